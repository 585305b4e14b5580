// The print preview and the print-job dialog, offscreen, on the class plans of the example school.
#include "planfile/plan_loading.h"
#include "plandata/tdaten2.h"
#include "printing/page_metrics.h"
#include "printing/qt_print_preview.h"
#include "printing/qt_print.h"
#include "printing/qt_protocol_print.h"
#include "printing/qt_page_setup_dialog.h"
#include "printing/recording_canvas.h"
#include "printing/page_renderer.h"
#include "printing/print_run.h"
#include "printing/standard_layouts.h"
#include "printing/layout_file.h"
#include "printing/printing_services.h"
#include "printing/selection_types.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QPrinter>
#include <QDoubleSpinBox>
#include "planviews/qt_real_spin_edit.h"
#include <QLabel>
#include <QPixmap>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

using namespace korva;
using testing_support::ScriptedDialogs;
using testing_support::TempDir;

namespace {

// Checks the preview window, the print job, the page setup dialog and the protocol print by what
// they produce: page images, PDF files, recorded drawing operations and values in the layout. The
// PrintWindows tests share one plan that is read once, while each gets a fresh layout and a fixed
// sheet size in the global printing services. A preview draws its page later, so RenderPending has
// to run before the image is read. DarkPixels looks at every second row and column and counts the
// points with a gray value below 100, which tells a printed page from an empty one.
int DarkPixels(const QImage& image)
{
    int dark = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            dark += qGray(image.pixel(x, y)) < 100 ? 1 : 0;
    return dark;
}

// Asks pdfinfo and reads the number from its "Pages:" line. Without the tool, the file or that
// line the result stays -1, so the comparison fails instead of passing by chance.
int PdfPages(const std::filesystem::path& pdf)
{
    const std::string command = "pdfinfo '" + pdf.string() + "' 2>/dev/null | grep '^Pages:'";
    int pages = -1;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char line[256] = {};
        if (std::fgets(line, sizeof line, pipe))
            std::sscanf(line, "Pages: %d", &pages);
        ::pclose(pipe);
    }
    return pages;
}

class PrintWindows : public ::testing::Test {
protected:
    // Runs once for the whole suite. The tests share this plan, so one that changed it would
    // affect those after it.
    static void SetUpTestSuite()
    {
        plan = std::make_unique<tdaten2>();
        std::vector<std::string> messages;
        ASSERT_TRUE(ReadPlanFile(*plan, examples() / "Lindenpark.BAL", &messages));
    }
    static void TearDownTestSuite() { plan.reset(); }
    // The example files are found from the fixtures folder, two levels up, so the result does not
    // depend on the working directory.
    static std::filesystem::path examples() { return std::filesystem::path(testing_support::fixturesDir()) / ".." / ".." / "examples"; }

    void SetUp() override
    {
        ASSERT_TRUE(MakeStandardPlanLayout('k', layout));
        // The page metrics are global. They are kept here and put back in TearDown, so tests
        // outside this fixture do not inherit the sheet set below.
        saved = printingServices().PageMetrics;
        // The landscape A4 sheet the plans are made for, as a printer would report it.
        printingServices().PageMetrics.PaperWidth = 2970;
        printingServices().PageMetrics.PaperHeight = 2100;
        // The values are tenths of a millimetre: a sheet of 297 by 210 mm, with 10 mm less to
        // print on in either direction.
        printingServices().PageMetrics.PrintableWidth = 2870;
        printingServices().PageMetrics.PrintableHeight = 2000;
    }
    void TearDown() override { printingServices().PageMetrics = saved; }

    // Only the classes given in the sorting over the classes.
    void OnlyClasses(std::initializer_list<const char*> names)
    {
        // The filter is emptied first, so that afterwards it holds the given classes and nothing
        // from the standard layout or an earlier call.
        ClearSet(layout.element(1)->Filter);
        // The set holds positions in the selection list for 'k' and not names, so each name must
        // be a class of the loaded plan.
        for (const char* name : names)
            IncludeSetMember(static_cast<std::size_t>(FindSelectionEntry(*plan, 'k', name)), layout.element(1)->Filter);
    }

    static inline std::unique_ptr<tdaten2> plan;
    tdruckformat2 layout;
    PageMetricsRecord saved;
    ScriptedDialogs dialogs;
};

TEST_F(PrintWindows, PreviewOfTheClassPlanOpensAndPagesBackAndForth)
{
    auto* preview = new Tdvor(nullptr, layout, *plan);
    preview->show();
    // Showing the window only starts the drawing; the image is complete once RenderPending has
    // returned.
    EXPECT_TRUE(preview->rendering());
    EXPECT_TRUE(preview->windowTitle().startsWith(QStringLiteral("Druckvorschau")));
    preview->RenderPending();
    ASSERT_FALSE(preview->rendering());
    const QImage first = preview->pageImage();
    ASSERT_FALSE(first.isNull());
    EXPECT_GT(first.width(), first.height()); // the plans are landscape
    EXPECT_GT(DarkPixels(first), 100);
    // The red frame at the edge.
    EXPECT_EQ(first.pixelColor(0, first.height() / 2), QColor(Qt::red));
    EXPECT_TRUE(preview->nextAction()->isEnabled());
    EXPECT_FALSE(preview->previousAction()->isEnabled());
    EXPECT_TRUE(preview->printAction()->isEnabled());
    // Leaves a picture in the build folder to look at; its result is not checked.
    first.save(QString::fromStdString(testing_support::buildDir() + "/druckvorschau-klassenplan.png"));

    // Paging starts a new drawing as opening does, so RenderPending is needed again before the
    // page is compared.
    preview->NextPage();
    preview->RenderPending();
    EXPECT_EQ(preview->logic().page(), 2);
    EXPECT_TRUE(preview->previousAction()->isEnabled());
    EXPECT_NE(preview->pageImage(), first);

    preview->PreviousPage();
    preview->RenderPending();
    EXPECT_EQ(preview->logic().page(), 1);
    EXPECT_FALSE(preview->previousAction()->isEnabled());
    // Going back must give the same image pixel for pixel, as page and zoom are those of the first
    // drawing.
    EXPECT_EQ(preview->pageImage(), first);

    // Larger makes a larger image of the same page.
    preview->Larger();
    preview->RenderPending();
    EXPECT_GT(preview->pageImage().width(), first.width());
    preview->close();
    QApplication::processEvents();
}

// A box of the layout left without width shows an empty page in the preview: the box is named
// once, however often the planner pages.
TEST_F(PrintWindows, PreviewNamesABoxWithoutRoomOnce)
{
    // Both limits are set to zero, so the box cannot get any width from its maximum either.
    layout.element(2)->XSizeMin = layout.element(2)->XSizeMax = 0;
    // \x84 and \x93 are the German quotation marks of the Windows-1252 character set, in which the
    // message is compared.
    dialogs.answer(platform::Button::Ok, "\x84Seite (2)\x93 des Druckformats ist 0 cm breit");
    auto* preview = new Tdvor(nullptr, layout, *plan);
    preview->show();
    preview->RenderPending();
    ASSERT_EQ(dialogs.messages().size(), 1u) << dialogs.transcript();
    // Enlarging draws the page with the faulty box a second time, and the count of messages must
    // still be one.
    preview->Larger();
    preview->RenderPending();
    EXPECT_EQ(dialogs.messages().size(), 1u) << dialogs.transcript();
    preview->close();
    QApplication::processEvents();
}

TEST_F(PrintWindows, ALayoutOfOnePageLeavesNextPageDisabled)
{
    // One class fills one sheet, so there is no page to go on to.
    OnlyClasses({"5a"});
    auto* preview = new Tdvor(nullptr, layout, *plan);
    preview->show();
    preview->RenderPending();
    EXPECT_FALSE(preview->nextAction()->isEnabled());
    EXPECT_TRUE(preview->viewMenu()->isEnabled());
    preview->close();
    QApplication::processEvents();
}

TEST_F(PrintWindows, BrowserListsLowerCaseLayoutFilesAndPreviewsOne)
{
    TempDir dir;
    ASSERT_TRUE(SavePrintLayout(*plan, layout, dir / "Klassen.ft"));
    // One file differs in the case of its extension and the other is empty. "Alt.FT" is left out
    // and "Leer.ft" is listed, so the list goes by the name and not by the content.
    std::ofstream(dir / "Alt.FT") << "x";
    std::ofstream(dir / "Leer.ft") << "";
    const std::string savedName = printingServices().CurrentLayoutFileName;
    // The browser lists the folder of the current layout file. The name is global, so the old one
    // is put back at the end.
    printingServices().CurrentLayoutFileName = (dir / "Klassen.ft").string();
    auto* preview = new Tdvor(nullptr, *plan);
    preview->show();
    EXPECT_FALSE(preview->rendering()); // nothing until a file is chosen
    QStringList names;
    for (int i = 0; i < preview->fileList()->count(); ++i)
        names << preview->fileList()->item(i)->text();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Klassen.ft"), QStringLiteral("Leer.ft")}));

    // Opening a missing file brings two messages, answered in this order: the one for the file not
    // found, then the one that the layout was not opened.
    dialogs.answer(platform::Button::Cancel, "nicht gefunden").answer(platform::Button::Ok, kPreviewLayoutNotOpened);
    EXPECT_FALSE(preview->OpenLayoutFile(dir / "Fehlt.ft"));
    // After the failure the title is the plain one, without a trace of the missing file.
    EXPECT_EQ(preview->windowTitle(), QStringLiteral("Druckvorschau"));

    ASSERT_TRUE(preview->OpenLayoutFile(dir / "Klassen.ft"));
    preview->RenderPending();
    EXPECT_GT(DarkPixels(preview->pageImage()), 100);
    preview->close();
    QApplication::processEvents();
    printingServices().CurrentLayoutFileName = savedName;
}

// The print job to a PDF printer: every sheet goes out, the page number is shown before each.
TEST_F(PrintWindows, PrintJobSendsEverySheetAndClosesItself)
{
    // Three classes give three sheets, the number expected from the callback and in the PDF.
    OnlyClasses({"5a", "5b", "6a"});
    TempDir dir;
    QPrinter printer(QPrinter::HighResolution);
    // PDF output goes to a file, so the test needs no installed printer.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString((dir / "job.pdf").string()));
    printer.setPageOrientation(QPageLayout::Landscape);
    Tprint dialog(nullptr, layout, "Klassenplan.ft", *plan, printer);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Korva-Druckauftrag an Standarddrucker"));
    std::vector<int> shown;
    // Reads the number from the dialog's field and ignores the argument, so the list shows what a
    // user would see at the moment of each call.
    dialog.onSheet = [&](int) { shown.push_back(dialog.pageEdit()->text().toInt()); };
    // Nothing clicks in this test: exec returns only because the dialog closes itself after the
    // last sheet.
    dialog.exec();
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(dialog.result().finished);
    EXPECT_EQ(PdfPages(dir / "job.pdf"), 3);
}

TEST_F(PrintWindows, CancelStopsTheJobBeforeTheNextSheet)
{
    OnlyClasses({"5a", "5b", "6a"});
    TempDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString((dir / "job.pdf").string()));
    Tprint dialog(nullptr, layout, "Klassenplan.ft", *plan, printer);
    int sheets = 0;
    // The click comes from inside the job, while sheet 2 is announced. Had the job gone on, the
    // callback would have set sheets to 3.
    dialog.onSheet = [&](int sheet) {
        sheets = sheet;
        if (sheet == 2)
            dialog.cancelButton()->click();
    };
    dialog.exec();
    EXPECT_EQ(sheets, 2);
    // An aborted job must not also count as finished, so both flags are checked.
    EXPECT_TRUE(dialog.result().aborted);
    EXPECT_FALSE(dialog.result().finished);
}

} // namespace

namespace {

// Has pdftotext write to standard output and collects the text in blocks. It comes back as UTF-8,
// unlike the single-byte strings given to the printing code. If nothing can be read the result is
// empty.
std::string PrintWindowPdfText(const std::filesystem::path& pdf)
{
    const std::string command = "pdftotext -layout -enc UTF-8 '" + pdf.string() + "' -";
    std::string text;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            text.append(buffer, n);
        ::pclose(pipe);
    }
    return text;
}

// The shell's "command -v" ends with 0 when it finds the program, so a missing tool can be
// reported by name instead of as missing text.
bool HavePdfTools()
{
    return std::system("command -v pdftotext > /dev/null 2>&1") == 0;
}

// OK writes the margins into the root; cancelling leaves it byte for byte as it was.
TEST(PageSetupDialog, OkWritesTheMarginsAndCancelLeavesTheElement)
{
    ScriptedDialogs dialogs;
    tvformatelement2 root;
    // Lengths are tenths of a millimetre. Across, 50 + 2000 leaves a right margin of 50 on a sheet
    // 2100 wide; down, 100 + 2740 leaves 130 of 2970.
    root.XPos = 50;
    root.YPos = 100;
    root.XSizeMin = root.XSizeMax = 2000;
    root.YSizeMin = root.YSizeMax = 2740;
    // A copy from before the dialog, against which the whole element is compared after cancelling.
    const tvformatelement2 before = root;
    dialogs.answerModal(kPageSetupFormName, [](void* w) {
        auto& d = *static_cast<Tseite*>(w);
        EXPECT_EQ(d.Edit1->text(), QStringLiteral("21,00 * 29,70"));
        // The values are changed before the cancel button is pressed, so the test shows that they
        // are dropped and not just that nothing was entered.
        d.SpinrEdit1->SetValue(3.0);
        d.SpinrEdit3->SetValue(3.0);
        d.BitBtn2->click();
        return d.result();
    });
    EXPECT_FALSE(EditPageSetup(nullptr, root));
    EXPECT_TRUE(root == before);

    dialogs.answerModal(kPageSetupFormName, [](void* w) {
        auto& d = *static_cast<Tseite*>(w);
        // The fields take centimetres: SpinrEdit1 is the left margin, SpinrEdit3 the right,
        // SpinrEdit2 the top and SpinrEdit4 the bottom one.
        d.SpinrEdit1->SetValue(2.5);
        d.SpinrEdit3->SetValue(2.0);
        d.SpinrEdit2->SetValue(1.5);
        d.SpinrEdit4->SetValue(1.5);
        EXPECT_FALSE(d.Image1->pixmap().isNull());
        d.BitBtn1->click();
        return d.result();
    });
    EXPECT_TRUE(EditPageSetup(nullptr, root));
    EXPECT_EQ(root.XPos, 250);
    EXPECT_EQ(root.YPos, 150);
    // The width is what the margins leave: 2100 - 250 - 200 = 1650. Minimum and maximum both get
    // this value.
    EXPECT_EQ(root.XSizeMax, 1650);
    EXPECT_EQ(root.XSizeMin, 1650);
    // Top and bottom margin are 150 each, so 300 is taken from the sheet's height of 2970.
    EXPECT_EQ(root.YSizeMax, 2970 - 300);
}

// The margins set in the dialog are kept in the layout file and move the printed text.
TEST_F(PrintWindows, PageSetupMarginsAreStoredAndMoveTheOutput)
{
    OnlyClasses({"5a"});
    TempDir dir;
    // Draws the layout onto a recording canvas and returns the smallest x of its text operations.
    // Without any text the result is the start value 1 << 30, which lies far beyond any sheet.
    const auto leftmostText = [&](tdruckformat2& l) {
        PrintRun run{*plan};
        RecordingCanvas canvas;
        OutputLayoutSheets(run, canvas, l, 1, {});
        int left = 1 << 30;
        for (const CanvasOperation& c : canvas.operations())
            if (c.kind == CanvasOperation::Kind::Text)
                left = std::min(left, c.x);
        return left;
    };
    const int before = leftmostText(layout);
    // The left margin must be below 8 cm, so that there is room to move it by another 3 cm.
    ASSERT_TRUE(layout.element(0)->XPos < 800);
    dialogs.answerModal(kPageSetupFormName, [](void* w) {
        auto& d = *static_cast<Tseite*>(w);
        // Adds to the present margin instead of setting a fixed one, so the expected shift does
        // not depend on the standard layout.
        d.SpinrEdit1->SetValue(d.SpinrEdit1->Value() + 3.0);
        d.BitBtn1->click();
        return d.result();
    });
    ASSERT_TRUE(EditPageSetup(nullptr, *layout.element(0)));
    ASSERT_TRUE(SavePrintLayout(*plan, layout, dir / "rand.ft"));
    tdruckformat2 loaded;
    ASSERT_TRUE(LoadPrintLayout(*plan, loaded, dir / "rand.ft"));
    EXPECT_EQ(loaded.element(0)->XPos, layout.element(0)->XPos);
    // Measured on the layout read back from the file, so the margin has to survive saving and
    // loading as well. 3.0 cm are 300 tenths of a millimetre.
    EXPECT_EQ(leftmostText(loaded), before + 300);
}

TEST(ProtocolPrinting, LinesAndTheClosingLineGoToThePrinter)
{
    ASSERT_TRUE(HavePdfTools()) << "pdftotext is missing (tools/setup installs it)";
    TempDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString((dir / "leer.pdf").string()));
    // Without any lines there is still one sheet, with the heading and a closing line that counts
    // 0.
    ASSERT_TRUE(PrintProtocolTo(printer, {}));
    const std::string empty = PrintWindowPdfText(dir / "leer.pdf");
    EXPECT_NE(empty.find("Protokoll"), std::string::npos) << empty;
    EXPECT_NE(empty.find("0 Zeilen"), std::string::npos) << empty;
    EXPECT_EQ(PdfPages(dir / "leer.pdf"), 1);

    // A line wider than the page wraps instead of being cut; many lines flow over sheets.
    std::vector<std::string> lines{"Lehrkraft M\xFCller: " + std::string(60, 'x') + " ENDE"};
    // Together with the wide line this makes 151 entries. The closing line counts entries and not
    // printed rows, so the wrapped line adds just one.
    for (int i = 1; i <= 150; ++i)
        lines.push_back("Zeile " + std::to_string(i));
    // The same printer is used again. It needs the new file name before the next job, or the
    // output would go to the first file.
    printer.setOutputFileName(QString::fromStdString((dir / "lang.pdf").string()));
    ASSERT_TRUE(PrintProtocolTo(printer, lines));
    const std::string text = PrintWindowPdfText(dir / "lang.pdf");
    // The line was given with the single byte \xFC; in the extracted text the same letter is the
    // UTF-8 pair \xC3\xBC.
    EXPECT_NE(text.find("M\xC3\xBCller"), std::string::npos);
    EXPECT_NE(text.find("ENDE"), std::string::npos) << "the end of the wide line is printed";
    EXPECT_NE(text.find("Zeile 150"), std::string::npos);
    EXPECT_NE(text.find("151 Zeilen"), std::string::npos);
    // Only a lower bound, as the exact number of sheets depends on the font and its line height.
    EXPECT_GE(PdfPages(dir / "lang.pdf"), 2);
}

} // namespace
