// Printing to a PDF file, as on a desktop without an installed printer: the file is asked for,
// the pages take the layout's orientation, and the next job asks again.

#include "planfile/plan_loading.h"
#include "plandata/auswahlmenge.h"
#include "plandata/tdaten2.h"
#include "printing/page_metrics.h"
#include "printing/print_layout.h"
#include "printing/printing_services.h"
#include "printing/qt_print.h"
#include "printing/selection_types.h"
#include "printing/standard_layouts.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

#include <QDialog>
#include <QFileDialog>
#include <QPrinter>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinterInfo>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>

using namespace korva;

namespace {

// Width and height of the first page's media box, in points.
std::pair<double, double> FirstPageSize(const std::filesystem::path& pdf)
{
    std::ifstream in(pdf, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    std::smatch m;
    if (!std::regex_search(s, m, std::regex(R"(/MediaBox\s*\[\s*([0-9.]+)\s+([0-9.]+)\s+([0-9.]+)\s+([0-9.]+))")))
        return {0, 0};
    return {std::stod(m[3].str()) - std::stod(m[1].str()), std::stod(m[4].str()) - std::stod(m[2].str())};
}

TEST(PdfPrintTarget, ALandscapeLayoutGoesToTheNamedPdfInLandscapeAndACancelPrintsNothing)
{
    // Without an installed printer the program's printer prints to PDF from the start.
    QPrinter& printer = ProgramPrinter();
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        EXPECT_EQ(printer.outputFormat(), QPrinter::PdfFormat);
    }
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName({});

    auto plan = std::make_unique<tdaten2>();
    std::vector<std::string> messages;
    ASSERT_TRUE(ReadPlanFile(*plan, std::filesystem::path(testing_support::examplesDir()) / "Lindenpark.BAL", &messages));
    tdruckformat2 layout;
    ASSERT_TRUE(MakeStandardPlanLayout('k', layout));
    const int cls = FindSelectionEntry(*plan, 'k', "5a");
    ASSERT_GE(cls, 1);
    ClearSet(layout.element(1)->Filter);
    IncludeSetMember(static_cast<std::size_t>(cls), layout.element(1)->Filter);
    const tvformatelement2& root = *layout.element(0);
    ASSERT_GT(root.XPos + root.XSizeMax, root.YPos + root.YSizeMax) << "the class plan is a landscape layout";

    testing_support::TempDir dir;
    testing_support::ScriptedDialogs dialogs;
    // "Abbrechen" in the file dialog: no job, no message.
    dialogs.answerModal(kPdfPrintFileDialogName, [](void*) { return int(QDialog::Rejected); });
    SetPrinterOrientationForLayout(root);
    EXPECT_TRUE(PrintLayoutWithDialog(nullptr, layout, "Kplan.ft", *plan).aborted);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));

    // A file named: the job writes it, in landscape, and the printer forgets it again.
    std::string suggested;
    dialogs.answerModal(kPdfPrintFileDialogName, [&](void* w) {
        auto* dialog = static_cast<QFileDialog*>(w);
        suggested = dialog->selectedFiles().value(0).toStdString();
        dialog->setDirectory(QString::fromStdString(dir.path().string()));
        dialog->selectFile(QStringLiteral("klassenplan.pdf"));
        return int(QDialog::Accepted);
    });
    dialogs.answerModal(kPrintJobFormName, [](void* w) { return static_cast<Tprint*>(w)->exec(); });
    SetPrinterOrientationForLayout(root);
    const SheetOutputResult result = PrintLayoutWithDialog(nullptr, layout, "Kplan.ft", *plan);
    EXPECT_FALSE(result.aborted);
    EXPECT_TRUE(result.message.empty()) << result.message;
    EXPECT_TRUE(suggested.ends_with("Kplan.pdf")) << suggested;
    const std::filesystem::path pdf = dir / "klassenplan.pdf";
    ASSERT_TRUE(std::filesystem::exists(pdf));
    const auto [width, height] = FirstPageSize(pdf);
    EXPECT_GT(width, height) << width << " x " << height;
    EXPECT_NEAR(width, 842, 2); // A4 landscape
    EXPECT_TRUE(printer.outputFileName().isEmpty());
    EXPECT_GT(printingServices().PageMetrics.PaperWidth, printingServices().PageMetrics.PaperHeight);
    printer.setPageOrientation(QPageLayout::Portrait);
    SetDefaultPageMetrics();
}

TEST(PdfPrintTarget, AJobThatCannotBeginLeavesThePrinterUsableForTheNextFile)
{
    auto plan = std::make_unique<tdaten2>();
    std::vector<std::string> messages;
    ASSERT_TRUE(ReadPlanFile(*plan, std::filesystem::path(testing_support::examplesDir()) / "Lindenpark.BAL", &messages));
    tdruckformat2 layout;
    ASSERT_TRUE(MakeStandardPlanLayout('r', layout));
    testing_support::TempDir dir;
    testing_support::ScriptedDialogs dialogs;

    // A PDF file in a folder that does not exist: the job says so and names the file.
    ProgramPrinter().setOutputFormat(QPrinter::PdfFormat);
    const std::string unwritable = (dir / "fehlt" / "raumplan.pdf").string();
    ProgramPrinter().setOutputFileName(QString::fromStdString(unwritable));
    dialogs.answerModal(kPrintJobFormName, [](void* w) { return static_cast<Tprint*>(w)->exec(); });
    dialogs.answer(platform::Button::Ok, "Der Drucker konnte nicht ge\xF6""ffnet werden.");
    EXPECT_FALSE(PrintLayoutWithDialog(nullptr, layout, "Rplan.ft", *plan).message.empty());
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_NE(dialogs.messages()[0].text.find(unwritable), std::string::npos) << dialogs.transcript();

    // A job begun without a file leaves the printer stuck in its job; choosing a PDF file in
    // "Drucker einrichten" afterwards must still take, and the next job must write it.
    ProgramPrinter().setOutputFileName({});
    {
        QPainter painter;
        EXPECT_FALSE(painter.begin(&ProgramPrinter()));
    }
    ASSERT_EQ(ProgramPrinter().printerState(), QPrinter::Active) << "the stuck state this guards against";
    const std::filesystem::path pdf = dir / "raumplan.pdf";
    dialogs.answerModal("PrinterSetupDialog1", [&](void* w) {
        QPrinter* printer = static_cast<QPrintDialog*>(w)->printer();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(QString::fromStdString(pdf.string()));
        return int(QDialog::Accepted);
    });
    EXPECT_TRUE(SetUpProgramPrinter(nullptr));
    EXPECT_EQ(ProgramPrinter().outputFileName().toStdString(), pdf.string());
    dialogs.answerModal(kPrintJobFormName, [](void* w) { return static_cast<Tprint*>(w)->exec(); });
    const SheetOutputResult result = PrintLayoutWithDialog(nullptr, layout, "Rplan.ft", *plan);
    EXPECT_TRUE(result.message.empty()) << result.message;
    EXPECT_TRUE(std::filesystem::exists(pdf));
    EXPECT_GT(std::filesystem::file_size(pdf), 1000u);
    ProgramPrinter().setOutputFileName({});
    SetDefaultPageMetrics();
}

} // namespace
