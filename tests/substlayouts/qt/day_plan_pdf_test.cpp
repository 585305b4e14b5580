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
#include "substdata/day_lessons.h"
#include "substlayouts/subst_layout_sections.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace {

using namespace korva;
using day_plan_fixture::DayPlanTest;

// Builds a day of substitutions, prints it through a layout into a PDF with OutputLayoutSheets,
// and compares what pdftotext extracts with the expected texts. The layout is either assembled
// here element by element or a standard plan, and the day data reaches it through the source that
// ScopedDayDataSource installs for the length of a test. The page metrics sit in the shared
// printing services, so the fixture saves and restores them around each test. One reader gives the
// page as lines, for content and order, the other as words with boxes, for size and position. Both
// need the output finished before they open the file.
std::string DayPlanPdfText(const std::filesystem::path& pdf)
{
    // The option -layout keeps the columns of a table row on one text line, which the row checks
    // rely on. The final dash sends the text to standard output, where the pipe picks it up.
    const std::string command = "pdftotext -layout -enc UTF-8 '" + pdf.string() + "' -";
    std::string text;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        std::array<char, 4096> buffer{};
        std::size_t n;
        // The block is not zero-terminated, so it is appended by the length n that was read; 0
        // ends the loop at the end of the output.
        while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
            text.append(buffer.data(), n);
        ::pclose(pipe);
    }
    // If the pipe could not be opened the text is empty, and a caller's search for an expected
    // word then fails.
    return text;
}

// The words pdftotext finds on the first page, with their boxes in points.
struct PdfWord {
    std::string text;
    // pdftotext measures from the top left corner of the page: a smaller yMin is higher up, and
    // yMax - yMin is the height of the word's box.
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};
std::vector<PdfWord> DayPlanPdfWords(const std::filesystem::path& pdf)
{
    // With -bbox the output is markup with one word element per word, its four edges given as
    // attributes.
    const std::string command = "pdftotext -bbox -f 1 -l 1 -enc UTF-8 '" + pdf.string() + "' -";
    std::string text;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        std::array<char, 4096> buffer{};
        std::size_t n;
        while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
            text.append(buffer.data(), n);
        ::pclose(pipe);
    }
    // from_chars reads the points whatever locale the application set.
    const auto number = [](const std::ssub_match& m) {
        double value = 0;
        // The group is a contiguous piece of the text, and the pattern demands at least one
        // character, so the pointer to its first character is valid.
        std::from_chars(&*m.first, &*m.first + m.length(), value);
        return value;
    };
    std::vector<PdfWord> words;
    // Static, so that the costly compilation of the pattern happens once. Groups 1 to 4 are the
    // edges in the order pdftotext writes them, group 5 is the word.
    static const std::regex word(
        R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
    // The iterator refers into text, which therefore has to outlive the loop. The word is the last
    // group but the first field of PdfWord, hence the changed order.
    for (auto it = std::sregex_iterator(text.begin(), text.end(), word); it != std::sregex_iterator(); ++it)
        words.push_back({(*it)[5].str(), number((*it)[1]), number((*it)[2]), number((*it)[3]), number((*it)[4])});
    return words;
}

// Gives an element a fixed place and size in tenths of a millimetre: minimum and maximum are the
// same. It also clears the gaps, the W_art switches and the background, so anything special has to
// be set after this call, as W_art of element 2 is in DayPlanLayout.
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
    // The second number of each pair is the parent: the text field and the list hang on the page,
    // element 0, and the row heading hangs on the list, element 2.
    tdruckformat2 layout = layout_fixture::MakeLayout({{kArtTextfeld, 0}, {kArtListe, 0}, {kArtZeilenkopf, 2}});
    Size(*layout.element(0), 0, 0, 2800, 1900);
    Size(*layout.element(1), 0, 0, 2000, 100);
    layout.element(1)->Inhalt = "Vertretungsplan vom {yZx}";
    Size(*layout.element(2), 0, 200, 300, 100);
    layout.element(2)->Inhalt = "Stunde";
    layout.element(2)->W_art = kWartWiederholtFallsZuKlein | kWartWiederholtFallsMutter;
    Size(*layout.element(3), 0, 0, 300, 100);
    // The row heading runs over the periods, and its text prints their short names, which SetUp
    // has set to "1. Std" and so on.
    layout.element(3)->Sort = 'S';
    layout.element(3)->Inhalt = "{sk}";
    struct Column {
        const char* head;
        const char* cell;
        int width;
    };
    // With the row heading of 300 the widths add up to 300 + 3 * 400 + 300 + 900 = 2700, which
    // fits into the page element's 2800.
    const Column columns[] = {{"Klasse", "{Vkk}", 400}, {"fehlt", "{Vlk}", 400}, {"Vertretung", "{VLk}", 400},
                              {"Raum", "{VRk}", 300}, {"Hinweis", "{VT}", 900}};
    for (const auto& [head, cell, width] : columns) {
        // Read anew for each column, as Count has grown by two: the first column becomes elements
        // 4 and 5, the next one 6 and 7.
        const int h = layout.Count + 1;
        EXPECT_TRUE(InsertFormatElement(layout, h, kArtSpaltenkopf));
        layout.element(h)->Mutter = 2;
        Size(*layout.element(h), 0, 0, width, 100);
        layout.element(h)->Inhalt = head;
        EXPECT_TRUE(InsertFormatElement(layout, h + 1, kArtTabellenfeld));
        // The cell belongs to its column heading and not to the list, so the heading has to be
        // inserted first.
        layout.element(h + 1)->Mutter = static_cast<std::int16_t>(h);
        Size(*layout.element(h + 1), 0, 0, width, 100);
        layout.element(h + 1)->Inhalt = cell;
    }
    // Comes last, when the tree is complete and the columns added in the loop are part of it.
    ResetElementRunState(layout, 0);
    return layout;
}

// Puts page metrics of its own into the shared printing services for one test. A test may replace
// them again without restoring anything, because TearDown puts back what was there before SetUp.
class DayPlanPdf : public DayPlanTest {
protected:
    void SetUp() override
    {
        saved = printingServices().PageMetrics;
        PageMetricsRecord m;
        // A4 landscape in tenths of a millimetre with a margin of 5 mm on every side: 2970 - 2 *
        // 50 = 2870 and 2100 - 2 * 50 = 2000.
        m.PaperWidth = 2970;
        m.PaperHeight = 2100;
        m.OffsetX = m.OffsetY = 50;
        m.PrintableWidth = 2870;
        m.PrintableHeight = 2000;
        printingServices().PageMetrics = m;
        // Periods count from 1. The names give each row a start that can be searched for in the
        // extracted text.
        for (std::size_t p = 1; p <= plan().StundenProTag; ++p)
            plan().Stunden[p].Kuerzel = std::to_string(p) + ". Std";
    }
    void TearDown() override { printingServices().PageMetrics = saved; }
    PageMetricsRecord saved;
};

TEST_F(DayPlanPdf, SubstitutionsOfTheDayThroughALayout)
{
    // Has to be in place before the layout is printed, since the fields take their values from it.
    // The data is a member of the fixture and outlives this scope.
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
    // The output object is still alive when the text is read further down, so the file has to be
    // completed explicitly here.
    ASSERT_TRUE(pdf.finish()) << pdf.error();
    EXPECT_TRUE(result.finished) << result.message;
    EXPECT_EQ(result.sheets, 1);
    const std::string text = DayPlanPdfText(file);
    // pdftotext gives UTF-8; the plan's texts here are plain ASCII.
    for (const char* expected : {"Vertretungsplan vom 11.03.2024", "Klasse", "Vertretung", "Hinweis"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    // One line per period with a substitution, in the order of the day.
    const auto line = [&](const std::string& start) {
        // Takes the text from the first hit to the end of its line. A start that is not found
        // gives an empty string, so the word checks on that line fail and print the whole text.
        const std::size_t at = text.find(start);
        if (at == std::string::npos)
            return std::string();
        return text.substr(at, text.find('\n', at) - at);
    };
    const std::string first = line("1. Std"), second = line("2. Std"), fourth = line("4. Std");
    for (const char* word : {"5a", "Mei", "Sch", "R2", "Vertretung"})
        EXPECT_NE(first.find(word), std::string::npos) << word << " in '" << first << "'\n" << text;
    // Only the ASCII beginning "entf" is compared: the day holds the comment in Latin-1, while
    // pdftotext writes the umlaut in UTF-8.
    for (const char* word : {"5b", "Sch", "entf"})
        EXPECT_NE(second.find(word), std::string::npos) << word << " in '" << second << "'\n" << text;
    for (const char* word : {"5a", "Kra", "Zusatzstunde"})
        EXPECT_NE(fourth.find(word), std::string::npos) << word << " in '" << fourth << "'\n" << text;
    EXPECT_EQ(text.find("3. Std"), std::string::npos) << "a period without substitution has no row\n" << text;
    EXPECT_LT(text.find("1. Std"), text.find("2. Std"));
    EXPECT_LT(text.find("2. Std"), text.find("4. Std"));
}

// Kra's lesson of two classes, 5b and 5c, in period 3 on the three standard plans: the plans
// by period and by teacher name both classes in the line, as the mail does, and the plan by
// classes lists the lesson under each of them.
TEST_F(DayPlanPdf, ALessonOfTwoClassesShowsBothClassesOnEverySortedPlan)
{
    // The fixture's coupling of 5a, 5b, 5c loses 5a: units 4 and 5 are the lesson.
    plan().Einheiten[5]->Ringnachfolger = 4;
    // Ringnachfolger links the units of a coupling in a ring. Unit 5 now leads back to 4, and unit
    // 3 points to itself, so a walk through either ring ends without meeting the other.
    plan().Einheiten[3]->Ringnachfolger = 3;
    plan().Einheiten[3]->Kopplung = 0;
    // Teacher 3 (Kra) is absent in period 3 and teacher 1 (Mei) substitutes. The entry has room
    // for one class only, here 2 (5b); 5c comes in through the lesson unit.
    TVertretungseintrag shared = lesson(3, 2, 3, 1, 0, "Vertretung");
    add(shared, 0);
    const std::int32_t n = entryAt(3, 3);
    ASSERT_NE(n, 0);
    TVertretungseintrag& e = day->entry(static_cast<std::size_t>(n));
    // FormatLessonClassesText collects the classes from this unit, so it has to be stored in the
    // day's own entry, reached by reference, before anything is printed.
    e.Einheit = static_cast<std::uint16_t>(FindEntryLessonUnit(ctx, *day, static_cast<std::size_t>(n)));
    ASSERT_NE(e.Einheit, 0);
    const std::string classes = FormatLessonClassesText(ctx, *day, e.Einheit, e.Slot, e.BisDatum, e.VonDatum);
    ASSERT_EQ(classes, "5bc") << "the lesson's classes as the mail line names them";
    PageMetricsRecord portrait;
    portrait.PaperWidth = 2100;
    portrait.PaperHeight = 2970;
    portrait.OffsetX = portrait.OffsetY = 50;
    portrait.PrintableWidth = 2000;
    portrait.PrintableHeight = 2870;
    // Takes the place of the landscape metrics from SetUp; the same record is handed to the
    // outputs below, so layout and paper agree.
    printingServices().PageMetrics = portrait;
    ScopedDayDataSource installed(&data);
    testing_support::TempDir dir;
    struct Plan {
        char kind;
        const char* name;
    };
    for (const Plan& p : {Plan{'s', "stunden"}, Plan{'l', "lehrkraefte"}, Plan{'k', "klassen"}}) {
        SCOPED_TRACE(p.name);
        tdruckformat2 layout;
        ASSERT_TRUE(MakeStandardSubstitutionLayout(p.kind, layout));
        const auto file = dir / (std::string(p.name) + ".pdf");
        {
            // The output lives in this block only and is gone before the file is read and before
            // the picture output is opened.
            QtPdfOutput pdf(file, portrait, 300);
            ASSERT_TRUE(pdf.isOpen()) << pdf.error();
            PrintRun run{plan()};
            run.switches.dayData = LayoutUsesDayData(layout);
            const SheetOutputResult result = OutputLayoutSheets(run, pdf.canvas(), layout, 5);
            ASSERT_TRUE(pdf.finish()) << pdf.error();
            ASSERT_TRUE(result.finished) << result.message;
        }
        const std::string text = DayPlanPdfText(file);
        // Pictures are made only when the variable is set. The layout is printed a second time for
        // them, and the checks below do not depend on the result.
        if (const char* shots = std::getenv("KORVA_SCREENSHOT_DIR")) {
            // The page's upper part at 1280 pixels across, as the screen shows the preview.
            const auto png = dir / (std::string(p.name) + ".png");
            // 210 mm are about 8.27 inches, so 155 dots per inch give a page some 1280 pixels
            // wide.
            QtPngOutput out(png, portrait, 155);
            PrintRun run{plan()};
            run.switches.dayData = LayoutUsesDayData(layout);
            OutputLayoutSheets(run, out.canvas(), layout, 5);
            ASSERT_TRUE(out.finish()) << out.error();
            const QImage page(QString::fromStdString(png.string()));
            QImage shot(1280, 800, QImage::Format_RGB32);
            shot.fill(Qt::white);
            QPainter painter(&shot);
            // Copied without scaling. The minimum keeps the source rectangle inside a page that
            // comes out narrower than 1280; the rest then stays white.
            painter.drawImage(0, 0, page, 0, 0, std::min(1280, page.width()), 800);
            painter.end();
            shot.save(QString::fromLocal8Bit(shots) + QStringLiteral("/h103b-zwei-klassen-") +
                      QString::fromLatin1(p.name) + QStringLiteral(".png"));
        }
        // The lines of period 3: the lesson's line (on the plan by teachers under its absent
        // teacher and under its substitute).
        std::vector<std::string> lines;
        for (std::size_t at = text.find("3. Std"); at != std::string::npos; at = text.find("3. Std", at + 1)) {
            // Without a line break before the hit rfind returns npos, and npos + 1 wraps round to
            // 0, the start of the text.
            const std::size_t start = text.rfind('\n', at) + 1;
            lines.push_back(text.substr(start, text.find('\n', at) - start));
        }
        // By period the lesson has one line. By teacher it has two, for Kra and for Mei, and by
        // class two, for 5b and for 5c.
        ASSERT_EQ(lines.size(), p.kind == 's' ? 1u : 2u) << text;
        for (const std::string& line : lines) {
            if (p.kind == 'k') {
                // No class column: the class heads the group, the lesson stands under 5b and 5c.
                EXPECT_EQ(line.find(classes), std::string::npos) << line;
            } else {
                // The spaces on both sides demand the exact word: " 5abc " would not match " 5bc
                // ".
                EXPECT_NE(line.find(" " + classes + " "), std::string::npos) << line;
            }
        }
        if (p.kind == 'k') {
            EXPECT_NE(text.find("\n5b"), std::string::npos) << text;
            EXPECT_NE(text.find("\n5c"), std::string::npos) << text;
        }
    }
}

// The classes of a coupling of partial classes, 7aSm and 7dSm, give "7aSmdSm": wider than the
// class column of the standard plans at their font. On the plans by period and by teacher the
// text shrinks into its column, a word of its own that ends before the next column's heading,
// while the texts that fit keep their size.
TEST_F(DayPlanPdf, ClassesWiderThanTheirColumnStayInIt)
{
    // Class 1 gets a short name and takes no part in the coupling; its lessons in periods 1 and 4
    // supply the text that fits its column.
    plan().Klassen[1]->Kuerzel = "7a";
    plan().Klassen[2]->Kuerzel = "7aSm";
    plan().Klassen[3]->Kuerzel = "7dSm";
    // The fixture's coupling of 5a, 5b, 5c loses 5a: units 4 and 5 are the lesson.
    plan().Einheiten[5]->Ringnachfolger = 4;
    plan().Einheiten[3]->Ringnachfolger = 3;
    plan().Einheiten[3]->Kopplung = 0;
    add(lesson(3, 2, 3, 1, 0, "Vertretung"), 0);
    const std::int32_t n = entryAt(3, 3);
    ASSERT_NE(n, 0);
    TVertretungseintrag& e = day->entry(static_cast<std::size_t>(n));
    e.Einheit = static_cast<std::uint16_t>(FindEntryLessonUnit(ctx, *day, static_cast<std::size_t>(n)));
    // The common 7 is written once: 7aSm and 7dSm become 7aSm + dSm.
    ASSERT_EQ(FormatLessonClassesText(ctx, *day, e.Einheit, e.Slot, e.BisDatum, e.VonDatum), "7aSmdSm");
    PageMetricsRecord portrait;
    portrait.PaperWidth = 2100;
    portrait.PaperHeight = 2970;
    portrait.OffsetX = portrait.OffsetY = 50;
    portrait.PrintableWidth = 2000;
    portrait.PrintableHeight = 2870;
    printingServices().PageMetrics = portrait;
    ScopedDayDataSource installed(&data);
    testing_support::TempDir dir;
    struct Plan {
        char kind;
        const char* nextHeading; // the heading of the column right of the classes
    };
    // The plan by classes, 'k', is left out because it has no class column.
    for (const Plan& p : {Plan{'s', "fehlt"}, Plan{'l', "Vertretung"}}) {
        SCOPED_TRACE(p.kind);
        tdruckformat2 layout;
        ASSERT_TRUE(MakeStandardSubstitutionLayout(p.kind, layout));
        const auto file = dir / (std::string(1, p.kind) + ".pdf");
        {
            QtPdfOutput pdf(file, portrait, 300);
            ASSERT_TRUE(pdf.isOpen()) << pdf.error();
            PrintRun run{plan()};
            run.switches.dayData = LayoutUsesDayData(layout);
            const SheetOutputResult result = OutputLayoutSheets(run, pdf.canvas(), layout, 5);
            ASSERT_TRUE(pdf.finish()) << pdf.error();
            ASSERT_TRUE(result.finished) << result.message;
        }
        const std::vector<PdfWord> words = DayPlanPdfWords(file);
        // Compares whole words, so a text broken over two lines or run together with its neighbour
        // is not found, and the check for emptiness fails.
        const auto find = [&](const std::string& text) {
            std::vector<PdfWord> found;
            for (const PdfWord& w : words)
                if (w.text == text)
                    found.push_back(w);
            return found;
        };
        std::vector<PdfWord> heading = find(p.nextHeading);
        const std::vector<PdfWord> wide = find("7aSmdSm"), fits = find("7a");
        ASSERT_FALSE(heading.empty()) << DayPlanPdfText(file);
        // The word can also stand in a cell, as "Vertretung" does as a comment of the day. The
        // topmost hit is the column heading.
        std::sort(heading.begin(), heading.end(), [](const PdfWord& a, const PdfWord& b) { return a.yMin < b.yMin; });
        ASSERT_FALSE(wide.empty()) << "the classes a word of their own\n" << DayPlanPdfText(file);
        ASSERT_FALSE(fits.empty()) << DayPlanPdfText(file);
        // The heading's box is the measure for the full font size; the check on "7a" below
        // confirms that the cells use the same size.
        const double fullHeight = heading.front().yMax - heading.front().yMin;
        for (const PdfWord& w : wide) {
            EXPECT_LE(w.xMax, heading.front().xMin) << "ends before the next column";
            EXPECT_LT(w.yMax - w.yMin, fullHeight) << "shrunk";
            // The lower limit catches a text that is shrunk far beyond what the column asks for.
            EXPECT_GT(w.yMax - w.yMin, fullHeight / 2) << "no more than it needs";
        }
        for (const PdfWord& w : fits)
            EXPECT_NEAR(w.yMax - w.yMin, fullHeight, 0.01) << "a class that fits keeps its size";
    }
}

// The ministry statistics' totals of the week in a layout's text, read back from the PDF.
TEST_F(DayPlanPdf, TheWeeksLossStatisticsThroughALayout)
{
    auto file = tnewinifile::CreateEmpty({});
    // Two days of the same week have a count, Monday 20 and Wednesday 17, so the weekly total is
    // 37.
    file->WriteString(BuildDayFileName(ctx, 0, subst_tests::kMonday), "Stundenzahl", "p20|");
    file->WriteString(BuildDayFileName(ctx, 0, subst_tests::kMonday + 2), "Stundenzahl", "p17|");
    // A plain pointer: the file belongs to this test and has to live until the printing is done.
    data.StatisticsFile = file.get();
    ScopedDayDataSource installed(&data);
    tdruckformat2 layout = layout_fixture::MakeLayout({{kArtTextfeld, 0}});
    Size(*layout.element(0), 0, 0, 2800, 1900);
    Size(*layout.element(1), 0, 0, 2800, 100);
    // The three fields print the first day of the week, its last day and the total. The week ends
    // on Friday, 11.03. + 4 days = 15.03.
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
