// A day's substitutions printed through a layout into a PDF, read back with pdftotext.

#include "day_plan_fixture.h"
#include "layout_fixture.h"
#include "printing/element_tree.h"
#include "printing/layout_fitting.h"
#include "printing/page_metrics.h"
#include "printing/page_renderer.h"
#include "printing/printing_services.h"
#include "printing/qt_print_canvas.h"
#include "plandata/ini_file.h"
#include "substdata/day_files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

using namespace korva;
using day_plan_fixture::DayPlanTest;

std::string DayPlanPdfText(const std::filesystem::path& pdf)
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

void Size(tvformatelement2& e, int x, int y, int w, int h)
{
    e.XPos = static_cast<std::int16_t>(x);
    e.YPos = static_cast<std::int16_t>(y);
    e.XSizeMin = e.XSizeMax = static_cast<std::int16_t>(w);
    e.YSizeMin = e.YSizeMax = static_cast<std::int16_t>(h);
    e.XNach = e.YNach = 0;
    e.XBezug = e.YBezug = kBezugVonAnfang;
    e.W_art = 0;
    e.BackStyle = kBackNone;
    e.PosBezug = 0;
    e.FontSize = 11;
}

// The day plan: a title with the date, then one row per period with substitutions and the
// columns class, absent teacher, substitute, room and comment.
tdruckformat2 DayPlanLayout()
{
    tdruckformat2 layout = layout_fixture::MakeLayout({{kArtTextfeld, 0}, {kArtListe, 0}, {kArtZeilenkopf, 2}});
    Size(*layout.element(0), 0, 0, 2800, 1900);
    Size(*layout.element(1), 0, 0, 2000, 100);
    layout.element(1)->Inhalt = "Vertretungsplan vom {yZx}";
    Size(*layout.element(2), 0, 200, 300, 100);
    layout.element(2)->Inhalt = "Stunde";
    layout.element(2)->W_art = kWartWiederholtFallsZuKlein | kWartWiederholtFallsMutter;
    Size(*layout.element(3), 0, 0, 300, 100);
    layout.element(3)->Sort = 'S';
    layout.element(3)->Inhalt = "{sk}";
    struct Column {
        const char* head;
        const char* cell;
        int width;
    };
    const Column columns[] = {{"Klasse", "{Vkk}", 400}, {"fehlt", "{Vlk}", 400}, {"Vertretung", "{VLk}", 400},
                              {"Raum", "{VRk}", 300}, {"Hinweis", "{VT}", 900}};
    for (const auto& [head, cell, width] : columns) {
        const int h = layout.Count + 1;
        EXPECT_TRUE(InsertFormatElement(layout, h, kArtSpaltenkopf));
        layout.element(h)->Mutter = 2;
        Size(*layout.element(h), 0, 0, width, 100);
        layout.element(h)->Inhalt = head;
        EXPECT_TRUE(InsertFormatElement(layout, h + 1, kArtTabellenfeld));
        layout.element(h + 1)->Mutter = static_cast<std::int16_t>(h);
        Size(*layout.element(h + 1), 0, 0, width, 100);
        layout.element(h + 1)->Inhalt = cell;
    }
    ResetElementRunState(layout, 0);
    return layout;
}

class DayPlanPdf : public DayPlanTest {
protected:
    void SetUp() override
    {
        saved = printingServices().PageMetrics;
        PageMetricsRecord m;
        m.PaperWidth = 2970;
        m.PaperHeight = 2100;
        m.OffsetX = m.OffsetY = 50;
        m.PrintableWidth = 2870;
        m.PrintableHeight = 2000;
        printingServices().PageMetrics = m;
        for (std::size_t p = 1; p <= plan().StundenProTag; ++p)
            plan().Stunden[p].Kuerzel = std::to_string(p) + ". Std";
    }
    void TearDown() override { printingServices().PageMetrics = saved; }
    PageMetricsRecord saved;
};

TEST_F(DayPlanPdf, SubstitutionsOfTheDayThroughALayout)
{
    ScopedDayDataSource installed(&data);
    tdruckformat2 layout = DayPlanLayout();
    ASSERT_TRUE(LayoutUsesDayData(layout));
    testing_support::TempDir dir;
    const auto file = dir / "vertretungen.pdf";
    QtPdfOutput pdf(file, printingServices().PageMetrics, 300);
    ASSERT_TRUE(pdf.isOpen()) << pdf.error();
    PrintRun run{plan()};
    run.switches.dayData = LayoutUsesDayData(layout);
    const SheetOutputResult result = OutputLayoutSheets(run, pdf.canvas(), layout, 5);
    ASSERT_TRUE(pdf.finish()) << pdf.error();
    EXPECT_TRUE(result.finished) << result.message;
    EXPECT_EQ(result.sheets, 1);
    const std::string text = DayPlanPdfText(file);
    // pdftotext gives UTF-8; the plan's texts here are plain ASCII.
    for (const char* expected : {"Vertretungsplan vom 11.03.2024", "Klasse", "Vertretung", "Hinweis"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    // One line per period with a substitution, in the order of the day.
    const auto line = [&](const std::string& start) {
        const std::size_t at = text.find(start);
        if (at == std::string::npos)
            return std::string();
        return text.substr(at, text.find('\n', at) - at);
    };
    const std::string first = line("1. Std"), second = line("2. Std"), fourth = line("4. Std");
    for (const char* word : {"5a", "Mei", "Sch", "R2", "Vertretung"})
        EXPECT_NE(first.find(word), std::string::npos) << word << " in '" << first << "'\n" << text;
    for (const char* word : {"5b", "Sch", "entf"})
        EXPECT_NE(second.find(word), std::string::npos) << word << " in '" << second << "'\n" << text;
    for (const char* word : {"5a", "Kra", "Zusatzstunde"})
        EXPECT_NE(fourth.find(word), std::string::npos) << word << " in '" << fourth << "'\n" << text;
    EXPECT_EQ(text.find("3. Std"), std::string::npos) << "a period without substitution has no row\n" << text;
    EXPECT_LT(text.find("1. Std"), text.find("2. Std"));
    EXPECT_LT(text.find("2. Std"), text.find("4. Std"));
}

// The ministry statistics' totals of the week in a layout's text, read back from the PDF.
TEST_F(DayPlanPdf, TheWeeksLossStatisticsThroughALayout)
{
    auto file = tnewinifile::CreateEmpty({});
    file->WriteString(BuildDayFileName(ctx, 0, subst_tests::kMonday), "Stundenzahl", "p20|");
    file->WriteString(BuildDayFileName(ctx, 0, subst_tests::kMonday + 2), "Stundenzahl", "p17|");
    data.StatisticsFile = file.get();
    ScopedDayDataSource installed(&data);
    tdruckformat2 layout = layout_fixture::MakeLayout({{kArtTextfeld, 0}});
    Size(*layout.element(0), 0, 0, 2800, 1900);
    Size(*layout.element(1), 0, 0, 2800, 100);
    layout.element(1)->Inhalt = "Woche vom {yMvx} bis {yMbx}: {yMz} Stunden";
    ResetElementRunState(layout, 0);
    testing_support::TempDir dir;
    const auto path = dir / "statistik.pdf";
    QtPdfOutput pdf(path, printingServices().PageMetrics, 300);
    ASSERT_TRUE(pdf.isOpen()) << pdf.error();
    PrintRun run{plan()};
    run.switches.dayData = true;
    const SheetOutputResult result = OutputLayoutSheets(run, pdf.canvas(), layout, 5);
    ASSERT_TRUE(pdf.finish()) << pdf.error();
    EXPECT_TRUE(result.finished) << result.message;
    const std::string text = DayPlanPdfText(path);
    EXPECT_NE(text.find("Woche vom 11.03.2024 bis 15.03.2024: 37 Stunden"), std::string::npos) << text;
}

} // namespace
