/*
 * Drives two models behind the statistics windows without opening a window: a survey of lesson
 * counts per day, and a billing table of extra work with a page of class losses. The tests put
 * their data into ini sections named after a day and into a TMehrarbeitsstatistik table, build a
 * model on them and compare the text, colour and editability it reports for a column and row. The
 * survey also writes back, turning typed counts into corrections in the ini file. Mode, month
 * range and class month are state kept in the billing model, so the order of calls within a test
 * matters.
 */
#include "subst_fixture.h"

#include "plandata/ini_file.h"
#include "substdata/day_files.h"
#include "substdata/selection_statistics.h"
#include "substdata/statistics.h"
#include "substdata/statistics_file.h"
#include "substdata/timetables.h"
#include "substui/extra_work_statistics_model.h"
#include "substui/km_statistics_page_model.h"

#include <gtest/gtest.h>

using namespace korva;
using namespace subst_tests;

namespace {

// Two school days whose counts stand in their detail sections (no day files).
class KMStatisticsPage : public SubstTest {
protected:
    KMStatisticsPage() : file(tnewinifile::CreateEmpty(folder.path() / "mehr.vt"))
    {
        FillDayCache(ctx);
        ctx.Arbeitsdatum = kMonday + 2; // Wednesday
        // An entry is a letter, a number and a bar. The key with an added x holds the corrections
        // to those counts: m2 together with m-1 is shown as 2-1 and adds 1 to the sum.
        file->WriteString(section(kMonday), "Stundenzahl", "p20|w3|");
        file->WriteString(section(kMonday), "Fehlgrund", "k2|");
        file->WriteString(section(kMonday), "Vertretungsartl", "m2|e1|");
        file->WriteString(section(kMonday), "Vertretungsartlx", "m-1|");
        file->WriteString(section(kMonday + 1), "Stundenzahl", "p10|w0|");
        file->WriteString(section(kMonday + 1), "Vertretungsartu", "k1|");
    }
    std::string section(std::int32_t date) const { return BuildDayFileName(ctx, 0, date); }
    std::unique_ptr<tnewinifile> file;
};

TEST_F(KMStatisticsPage, TheDefaultRangeIsTheWeekOfTheDayOrTheWeekBefore)
{
    struct Case {
        std::int32_t date;
        std::int32_t from;
    };
    // Wednesday and Sunday open the week they lie in, while Monday and Tuesday still open the one
    // before, seven days earlier. A date of 0 must give a usable week too.
    for (const Case& c : {Case{kMonday + 2, kMonday}, Case{kMonday + 6, kMonday}, Case{kMonday + 1, kMonday - 7},
                          Case{kMonday, kMonday - 7}, Case{0, kMonday}}) {
        KMStatisticsPageModel page(ctx, *file, 0, c.date);
        EXPECT_EQ(page.from(), c.from) << c.date;
        EXPECT_EQ(page.to(), c.from + 4) << "one week of the five-day timetable";
    }
}

TEST_F(KMStatisticsPage, TheStandardSurveyShowsCountsCorrectionsAndTheReportColumns)
{
    KMStatisticsPageModel page(ctx, *file, 0, kMonday + 2);
    // The default range would run to Friday. Cut to two days, the grid has four columns: labels,
    // Monday, Tuesday and the sum in column 3.
    ASSERT_TRUE(page.takeToText("12.03.2024"));
    ASSERT_EQ(page.dayCount(), 2);
    EXPECT_FALSE(page.allDaysRecounted()) << "no day file: the hint is shown";
    EXPECT_EQ(page.columnCount(), 4);
    EXPECT_EQ(page.cellText(1, 0), "11.3.");
    EXPECT_EQ(page.cellText(3, 0), "Summe");
    EXPECT_EQ(page.cellText(0, 1), "Gesamtzahl Stunden (Spalte A)");
    EXPECT_EQ(page.cellText(1, 1), "20");
    EXPECT_EQ(page.cellText(3, 1), "30");
    // Blocks are addressed from their heading row, so a count is named by its distance from the
    // heading and not by a fixed row number.
    const int reasons = page.rowReasons();
    EXPECT_EQ(page.cellText(0, reasons), "Gr\xFCnde der Abwesenheit");
    EXPECT_EQ(page.cellText(1, reasons + 1), "2");
    const int extraWork = page.rowTypes() + 3;
    EXPECT_EQ(page.cellText(0, extraWork), "Mehrarbeit");
    EXPECT_EQ(page.cellText(1, extraWork), "2-1") << "the stored correction is appended";
    // Tuesday has no such entry, so the sum is Monday's 2 - 1: corrections are included in the sum
    // column.
    EXPECT_EQ(page.cellText(3, extraWork), "1");
    EXPECT_EQ(page.cellText(2, page.rowCategories() + 1), "1");
    EXPECT_EQ(page.cellText(0, page.rowCategories() - 9), "Spalte B (Abweichungen)");
    EXPECT_EQ(page.cellText(1, page.rowCategories() - 9), "") << "report rows only in the sum column";
    EXPECT_EQ(page.cellColour(0, 1), 0x0000FFu);
    EXPECT_EQ(page.cellColour(3, page.rowCategories() - 9), 0x808080u);
    EXPECT_EQ(page.cellColour(1, page.rowTypes()), 0x008080u);
    EXPECT_TRUE(page.isFramed(3, 1));
    EXPECT_EQ(page.exportTitle(), "KM-Stat. 11.3.-12.3.");

    struct Edit {
        int column, row;
        bool editable;
    };
    // Only counts in a day column can be typed over. The label column, the sum column, the three
    // heading rows and a report row are refused.
    for (const Edit& e : {Edit{1, 1, true}, Edit{0, 1, false}, Edit{3, 1, false}, Edit{1, reasons, false},
                          Edit{1, page.rowTypes(), false}, Edit{1, page.rowCategories() - 5, false},
                          Edit{1, page.rowCategories(), false}, Edit{2, page.rowCategories() + 2, true}})
        EXPECT_EQ(page.isEditableCell(e.column, e.row), e.editable) << e.column << "/" << e.row;
}

// The user types the wanted total and the model keeps the difference from the count: 22 typed over
// 20 becomes +2, shown as 20+2, and the sum rises from 30 to 32.
TEST_F(KMStatisticsPage, ATypedCountBecomesACorrectionThatSurvivesTheRecount)
{
    KMStatisticsPageModel page(ctx, *file, 0, kMonday + 2);
    ASSERT_TRUE(page.takeToText("12.03.2024"));
    const int extraWork = page.rowTypes() + 3;
    page.ApplyCellEdit(1, 1, "22");
    page.ApplyCellEdit(1, extraWork, "2"); // the counted value: no correction left
    page.ApplyCellEdit(2, page.rowCategories() + 1, "20+1"); // no number: nothing changes
    EXPECT_EQ(page.cellText(1, 1), "20+2");
    EXPECT_EQ(page.cellText(3, 1), "32");
    EXPECT_EQ(page.cellText(1, extraWork), "2");
    page.setFineSurvey(true); // stores the corrections before the recount
    page.setFineSurvey(false);
    EXPECT_EQ(page.cellText(1, 1), "20+2");
    // As soon as one letter has a correction the key is written with its zeros as well. When no
    // correction is left the key is removed, and ReadString returns the default it was given.
    EXPECT_EQ(file->ReadString(section(kMonday), "Stundenzahlx", ""), "p2|w0|");
    EXPECT_EQ(file->ReadString(section(kMonday), "Vertretungsartlx", "gone"), "gone") << "no correction: key deleted";
}

TEST_F(KMStatisticsPage, TypedDatesAndRangeLimits)
{
    KMStatisticsPageModel page(ctx, *file, 0, kMonday + 2);
    EXPECT_TRUE(page.takeToText("16.03.2024")) << "a Saturday";
    EXPECT_EQ(page.toText(), "15.03.2024") << "moves back to the Friday";
    // A refused entry leaves the range as it was: after this date and the unreadable text the from
    // date is still 11.03.
    EXPECT_FALSE(page.takeToText("01.03.2024")) << "before the from date";
    EXPECT_FALSE(page.takeFromText("kein Datum"));
    EXPECT_EQ(page.fromText(), "11.03.2024");
    // Sixty weeks of five days make 300 weekdays, the longest range allowed; the Monday after them
    // would be the 301st.
    EXPECT_TRUE(page.IsRangeValid(kMonday, kMonday + 7 * 59 + 4)) << "299 weekdays after the first";
    EXPECT_FALSE(page.IsRangeValid(kMonday, kMonday + 7 * 60)) << "one weekday more";
    ASSERT_TRUE(page.takeToText("11.03.2024"));
    EXPECT_EQ(page.dayCount(), 1);
    // From and to are the same day here, so moving from forward or to back would put from after
    // to. Both steps are refused.
    EXPECT_FALSE(page.stepFrom(true)) << "a single day cannot shrink";
    EXPECT_FALSE(page.stepTo(false));
    EXPECT_TRUE(page.stepTo(true));
    EXPECT_EQ(page.dayCount(), 2);
}

TEST_F(KMStatisticsPage, TheFineSurveyFollowsTheReportRows)
{
    tfeingruende& f = ctx.Listen.Feingruende;
    // Entries are filled from index 1 and Zahl gives their number. KU names KR in its third field,
    // which is why its label is indented below Krankheit.
    f.Eintraege[1] = tfeingrund{"KR", "Krankheit", ""};
    f.Eintraege[2] = tfeingrund{"KU", "Kur", "KR"};
    f.Zahl = 2;
    KMStatisticsPageModel page(ctx, *file, 0, kMonday + 2);
    page.setFineSurvey(true);
    // 19 rows in all. The two reasons take rows 3 and 4, and the later blocks are found through
    // rowC() and rowE().
    EXPECT_EQ(page.rowCount(), 2 + 2 + 1 + 8 + 3 + 3);
    EXPECT_EQ(page.cellText(0, 1), "A: Unterrichtsstunden gesamt");
    EXPECT_EQ(page.cellText(0, 3), "Krankheit");
    EXPECT_EQ(page.cellText(0, 4), "   Kur");
    EXPECT_EQ(page.cellColour(1, 4), 0x6666FFu);
    EXPECT_EQ(page.cellText(0, page.rowC()), "C: Abgewendeter Unterrichtsausfall");
    EXPECT_EQ(page.cellText(0, page.rowE() + 2), "   Sonstiger Unterricht");
    EXPECT_FALSE(page.isEditableCell(1, 1)) << "the fine survey takes no corrections";
}

// A table of two months for the billing page.
class ExtraWorkStatisticsPage : public SubstTest {
protected:
    ExtraWorkStatisticsPage() : file(tnewinifile::CreateEmpty(folder.path() / "mehr.vt"))
    {
        stat.VonDatum = subst_tests::Date(2024, 2, 1);
        stat.BisDatum = today + 1; // the period ends before its to date
        stat.MonatsZahl = 2;
        stat.Monate[1] = subst_tests::Date(2024, 2, 1);
        stat.Monate[2] = subst_tests::Date(2024, 3, 1);
        mei = FindOrAddStatisticsTeacher(stat, "Mei");
        TStatistikLehrer& r = stat.Lehrer[mei];
        r.Schwelle = 3;
        // Index 0 holds the total and the months follow from 1. The fixture has to keep them in
        // step itself: 8 = 7 + 1, 3 = 0 + 3 and 1 = 1 + 0. The balances are 7 for February and 1 -
        // 3 = -2 for March.
        r.Plus = {8, 7, 1};
        r.Minus = {3, 0, 3};
        r.Aufsichten = {1, 1, 0};
        FindOrAddStatisticsTeacher(stat, "Alt");
        k = FindOrAddStatisticsClass(stat, "5a");
        stat.Klassen[k].Werte[1] = {3, 0, 1, 2, 0, 4};
        stat.Klassen[k].Werte[2] = {1, 0, 0, 0, 1, 0};
    }
    TMehrarbeitsstatistik stat;
    std::unique_ptr<tnewinifile> file;
    std::size_t mei = 0, k = 0;
};

// Mode 0 shows plus and minus as counted, mode 1 their balance, and mode 2 the balance after
// months have been offset against each other. Mode 2 also inserts the threshold as column 1, so
// February moves from column 2 to 3 and March from 3 to 4.
TEST_F(ExtraWorkStatisticsPage, TheThreeDisplaysOfTheBillingGrid)
{
    ExtraWorkStatisticsModel model(ctx, stat, *file, 0, today);
    ASSERT_EQ(model.billingColumnCount(), 4);
    EXPECT_EQ(model.billingRowCount(), 3);
    const char* const header[] = {"Lehrkraft", "Summe", "2/24", "3/24"};
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(model.billingText(c, 0), header[c]);
    EXPECT_EQ(model.billingText(0, 1), "Meier, Anna");
    EXPECT_EQ(model.billingText(0, 2), "Alt") << "a teacher the timetable does not know: short name";
    EXPECT_EQ(model.billingText(2, 1), "7-0");
    model.setWithSupervisions(true);
    // Supervisions follow after a slash and leave the two counts before it unchanged.
    EXPECT_EQ(model.billingText(2, 1), "7-0/1");
    EXPECT_EQ(model.billingColour(1, 1), 0x404040u);
    EXPECT_TRUE(model.billingTextWhite(1, 1));
    model.setBillingMode(1);
    EXPECT_EQ(model.billingText(3, 1), "-2");
    model.setBillingMode(2);
    ASSERT_EQ(model.billingColumnCount(), 5);
    EXPECT_EQ(model.headerValue(1), kBillingThresholdColumn);
    EXPECT_EQ(model.billingText(1, 0), "unbez.");
    EXPECT_EQ(model.billingText(1, 1), "3");
    // Only hours above the threshold can be handed on: 7 - 3 leaves 4, enough for the 2 that March
    // lacks. February keeps 5 and March rises to 0.
    EXPECT_EQ(model.billingText(3, 1), "5") << "February's surplus of 7 gives two hours to March";
    EXPECT_EQ(model.billingText(4, 1), "0");
    // The remaining 5 hours still lie above the threshold of 3, so February is marked; March with
    // 0 is not.
    EXPECT_EQ(model.billingColour(3, 1), 0x00FF00u) << "payable";
    EXPECT_EQ(model.billingColour(4, 1), 0xFFFFFFu);
    model.setBillingMode(0);
    EXPECT_EQ(model.billingColumnCount(), 4);
}

TEST_F(ExtraWorkStatisticsPage, ThresholdsAndTheCellDetails)
{
    ExtraWorkStatisticsModel model(ctx, stat, *file, 0, today);
    model.setBillingMode(2);
    struct Case {
        const char* text;
        bool taken;
        int threshold;
    };
    // The refused texts come first, so each is checked against the old threshold of 3. The
    // accepted 8 goes straight into the table the model was given.
    for (const Case& c : {Case{"x", false, 3}, Case{"201", false, 3}, Case{"-1", false, 3}, Case{"8", true, 8}}) {
        EXPECT_EQ(model.ApplyThresholdText(1, 1, c.text), c.taken) << c.text;
        EXPECT_EQ(stat.Lehrer[mei].Schwelle, c.threshold);
    }
    EXPECT_FALSE(model.ApplyThresholdText(2, 1, "5")) << "only the column unbez.";
    EXPECT_EQ(model.billingText(3, 1), "7") << "no surplus above 8 hours: nothing offset";
    // The details below need the offset again: Saldo 5 is 7 - 0 - 2, with the 2 hours listed under
    // the month that received them.
    model.ApplyThresholdText(1, 1, "3");
    const std::string info = model.billingInfo(3, 1);
    EXPECT_EQ(info, "Meier, Anna\r\nMonat 2/24\r\nPlus:    7\r\nMinus: 0\r\nAusgleich:\r\n  3/24: -2\r\nSaldo: 5"
                    "\r\nabrechenbar")
        << info;
    // The header row and the name column stand for no month and have no details.
    EXPECT_EQ(model.billingInfo(3, 0), "");
    EXPECT_EQ(model.billingInfo(0, 1), "");
}

TEST_F(ExtraWorkStatisticsPage, TheMonthRangeAndTheRebuildItems)
{
    ExtraWorkStatisticsModel model(ctx, stat, *file, 0, today);
    EXPECT_EQ(model.monthRangeText(), "von 2/24 bis 3/24");
    // The range can neither leave the table's two months nor become empty. Once from has moved up
    // to March, a further step of from and a step back of to are both refused.
    EXPECT_FALSE(model.stepLastMonth(true));
    EXPECT_FALSE(model.stepFirstMonth(false));
    EXPECT_TRUE(model.stepFirstMonth(true));
    EXPECT_EQ(model.billingColumnCount(), 3) << "one month column";
    EXPECT_FALSE(model.stepFirstMonth(true));
    EXPECT_FALSE(model.stepLastMonth(false));
    EXPECT_EQ(model.rebuildCaption(1), "Summenstatistik f\xFCr alle Monate rekonstruieren");
    EXPECT_EQ(model.rebuildCaption(2), "Summenstatistik f\xFCr 3/24 rekonstruieren");
    EXPECT_EQ(model.rebuildCaption(0), "");
    EXPECT_TRUE(model.offersSlowRebuild(2));
    EXPECT_FALSE(model.offersSlowRebuild(1));
    // The option is looked up when the caption is asked for, so a model built earlier reacts to
    // the change.
    ctx.Optionen.AutoLoeschMe = true;
    EXPECT_EQ(model.rebuildCaption(2), "") << "old details are deleted automatically";
}

TEST_F(ExtraWorkStatisticsPage, LastExtraLessonsAndClassLosses)
{
    file->WriteString(BuildDayFileName(ctx, 0, kMonday), "1", "16|Mei|5a|Mo1");
    file->WriteString(BuildDayFileName(ctx, 0, kMonday), "2", "32|Sch|5b|Mo2");
    file->WriteString(BuildDayFileName(ctx, 0, kMonday + 1), "1", "32|Mei||Di3");
    ExtraWorkStatisticsModel model(ctx, stat, *file, 0, today);
    // Gathered from the day sections, limited to the teacher of the row and ordered newest first,
    // so Tuesday stands above Monday and the entry for Sch is left out. 16 is shown as a plus, 32
    // as a minus; an empty class leaves two blanks before the sign.
    EXPECT_EQ(model.lastExtraWorkText(1), "Meier, Anna\r\n12.03.2024 : Di3  - \r\n11.03.2024 : Mo1 5a + ");

    // The literal is split because b and e are hex digits: in one piece the escape would swallow
    // them.
    EXPECT_EQ(model.classLossLabel(), "Summen \xFC" "ber alle Monate");
    EXPECT_EQ(model.classText(1, 1), "1") << "Abwesend over both months";
    // The grid columns do not follow the order of Werte: column 2 shows index 0, which is 3 + 1 =
    // 4 over both months and 1 for March alone.
    EXPECT_EQ(model.classText(2, 1), "4") << "Entfällt";
    EXPECT_EQ(model.sumButtonText(), "3/24");
    EXPECT_FALSE(model.previousEnabled());
    // Leads from the sum to the last month. The button names the view it switches to, not the one
    // on display.
    model.toggleClassSum();
    EXPECT_EQ(model.classLossLabel(), "Ausf\xE4lle in 3/24");
    EXPECT_EQ(model.sumButtonText(), "Alle Monate");
    EXPECT_EQ(model.classText(2, 1), "1");
    EXPECT_TRUE(model.previousEnabled());
    EXPECT_EQ(model.previousButtonText(), "2/24");
    EXPECT_FALSE(model.nextEnabled());
    model.previousClassMonth();
    EXPECT_EQ(model.classText(5, 1), "4") << "Vert. sonst in February";
    EXPECT_EQ(model.classText(3, 1), "2") << "Vert. Klassenlehrer in February";
}

TEST_F(ExtraWorkStatisticsPage, TheMonthButtonsOfTheLossPageAlwaysHaveACaption)
{
    file->WriteString(BuildDayFileName(ctx, 0, kMonday), "1", "16|Mei|5a|Mo1");
    ExtraWorkStatisticsModel model(ctx, stat, *file, 0, today);
    struct Step {
        void (ExtraWorkStatisticsModel::*action)();
        const char* shown;
        const char* previous;
        const char* next;
    };
    // The steps build on each other and must keep this order: all months, then March, then
    // February. A button that leads to a month shows that month; otherwise it falls back to
    // Vormonat or Folgemonat.
    const Step steps[] = {
        {nullptr, "3/24", "Vormonat", "Folgemonat"}, // all months: both disabled
        {&ExtraWorkStatisticsModel::toggleClassSum, "Alle Monate", "2/24", "Folgemonat"},
        {&ExtraWorkStatisticsModel::previousClassMonth, "Alle Monate", "Vormonat", "3/24"},
    };
    for (const Step& s : steps) {
        // The null action of the first step checks the state the model starts in.
        if (s.action)
            (model.*s.action)();
        // Puts the heading of the current view into a failure message, which tells the steps
        // apart.
        SCOPED_TRACE(model.classLossLabel());
        EXPECT_EQ(model.sumButtonText(), s.shown);
        EXPECT_EQ(model.previousButtonText(), s.previous);
        EXPECT_EQ(model.nextButtonText(), s.next);
    }
}

} // namespace
