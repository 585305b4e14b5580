#include "planfile/plan_loading.h"
#include "plandata/coupling_rings.h"
#include "plandata/tdaten2.h"
#include "printing/page_metrics.h"
#include "printing/page_renderer.h"
#include "printing/printing_services.h"
#include "printing/qt_print_canvas.h"
#include "printing/selection_types.h"
#include "printing/standard_layouts.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

#include <QImage>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

using namespace korva;
using testing_support::TempDir;

namespace {

std::string LayoutPdfText(const std::filesystem::path& pdf)
{
    const std::string command = "pdftotext -layout -enc UTF-8 '" + pdf.string() + "' -";
    std::string text;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        std::array<char, 4096> buffer{};
        std::size_t n;
        while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
            text.append(buffer.data(), n);
        ::pclose(pipe);
    }
    return text;
}

// A4 landscape with 5 mm that the printer cannot print on every side.
PageMetricsRecord Landscape()
{
    PageMetricsRecord m;
    m.PaperWidth = 2970;
    m.PaperHeight = 2100;
    m.OffsetX = 50;
    m.OffsetY = 50;
    m.PrintableWidth = 2870;
    m.PrintableHeight = 2000;
    return m;
}

class ClassPlanOutput : public ::testing::Test {
protected:
    void SetUp() override
    {
        plan = std::make_unique<tdaten2>();
        std::vector<std::string> messages;
        ASSERT_TRUE(ReadPlanFile(*plan, std::filesystem::path(testing_support::fixturesDir()) / ".." / ".." / "examples" / "Lindenpark.BAL", &messages));
        ASSERT_TRUE(MakeStandardPlanLayout('k', layout));
        cls = FindSelectionEntry(*plan, 'k', "5a");
        ASSERT_GE(cls, 1);
        ClearSet(layout.element(1)->Filter); // the sorting over the classes: 5a only
        IncludeSetMember(static_cast<std::size_t>(cls), layout.element(1)->Filter);
        saved = printingServices().PageMetrics;
        printingServices().PageMetrics = Landscape();
    }
    void TearDown() override { printingServices().PageMetrics = saved; }

    std::unique_ptr<tdaten2> plan;
    tdruckformat2 layout;
    int cls = 0;
    PageMetricsRecord saved;
};

// The class plan of 5a as a PDF: its name, the days and its lessons with subject and teacher.
TEST_F(ClassPlanOutput, PdfShowsTheClassItsSubjectsAndTeachers)
{
    TempDir dir;
    const auto file = dir / "5a.pdf";
    QtPdfOutput pdf(file, printingServices().PageMetrics, 300);
    ASSERT_TRUE(pdf.isOpen()) << pdf.error();
    PrintRun run{*plan};
    const SheetOutputResult result = OutputLayoutSheets(run, pdf.canvas(), layout, 20);
    ASSERT_TRUE(pdf.finish()) << pdf.error();
    EXPECT_TRUE(result.finished);
    EXPECT_EQ(result.sheets, 1);
    const std::string text = LayoutPdfText(file);
    EXPECT_NE(text.find("Klasse 5a"), std::string::npos) << text;
    EXPECT_NE(text.find(plan->Tage[1].Kuerzel.str()), std::string::npos) << text;
    // Every lesson of 5a prints subject and teacher together, also where three or more units
    // of the class share a period (religion and ethics): none is left out.
    const tkla2& k = *plan->schoolClass(static_cast<std::size_t>(cls));
    int checked = 0;
    int crowded = 0;
    for (std::size_t s = 1; s <= plan->SlotZahl; ++s) {
        if (k.Plan[s] <= 0)
            continue;
        int here = 0;
        ForEachRingUnit(*plan, static_cast<std::size_t>(k.Plan[s]), [&](std::size_t r) {
            const TEinheit& u = *plan->unit(r);
            if (u.Klasse != static_cast<std::size_t>(cls))
                return;
            const std::string pair = plan->subject(u.Fach)->Kuerzel.str() + " " + plan->teacher(u.Lehrer)->Kuerzel.str();
            EXPECT_NE(text.find(pair), std::string::npos) << pair << "\n" << text;
            ++checked;
            ++here;
        });
        crowded += here >= 3 ? 1 : 0;
    }
    EXPECT_GT(checked, 20);
    EXPECT_GT(crowded, 0) << "the example's 5a has periods of three lessons";
}

// The same plan as a PNG in the build folder, for a look at it.
TEST_F(ClassPlanOutput, PngOfTheClassPlan)
{
    const std::filesystem::path file = std::filesystem::path(testing_support::buildDir()) / "klassenplan-5a.png";
    std::filesystem::remove(file);
    QtPngOutput png(file, printingServices().PageMetrics, 100);
    PrintRun run{*plan};
    const SheetOutputResult result = OutputLayoutSheets(run, png.canvas(), layout, 20);
    ASSERT_TRUE(png.finish()) << png.error();
    EXPECT_TRUE(result.finished);
    QImage image(QString::fromStdString(file.string()));
    ASSERT_FALSE(image.isNull());
    EXPECT_GT(image.width(), image.height()); // landscape
    // Something dark was drawn: the table's lines and texts.
    int dark = 0;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4)
            dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    EXPECT_GT(dark, 100);
}

} // namespace
