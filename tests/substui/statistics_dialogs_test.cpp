/*
 * Checks the logic behind two statistics dialogs without opening a window: one deletes or rebuilds
 * month sums and day details, the other edits one teacher's months. Both test groups share a
 * fixture that writes a small statistics file and loads it into a table, so file and table start
 * out in agreement. Deletion and rebuilding are checked in both the file and the table. The editor
 * works on a copy of one table row, which reaches the table only through CopyBack and from there
 * the M01 export. In the table, column 0 of a row is the total and the months follow from column
 * 1.
 */
#include "subst_fixture.h"

#include "plandata/ini_file.h"
#include "platform/files.h"
#include "substdata/day_files.h"
#include "substdata/statistics.h"
#include "substdata/statistics_file.h"
#include "substdata/timetables.h"
#include "substui/m01_export.h"
#include "substui/statistics_deletion_logic.h"
#include "substui/teacher_month_editor_model.h"

#include <gtest/gtest.h>

using namespace korva;
using namespace subst_tests;

namespace {

// A statistics file of January to March 2024 (the working date in March) with the sums of each
// month and the details of three days.
class StatisticsDeletion : public SubstTest {
protected:
    // Each month's sum has 2 extra lessons, but its details hold only one entry. A later value of
    // 2 or 1 therefore shows whether it came from the stored sums or from a recount.
    StatisticsDeletion() : file(tnewinifile::CreateEmpty(folder.path() / "mehr.vt"))
    {
        file->WriteInteger("Statistik", "VonDatum", jan);
        file->WriteInteger("Statistik", "BisDatum", today);
        file->WriteInteger("Statistik", "Version", 23);
        for (std::int32_t m : {jan, feb, mar})
            file->WriteString("Mon" + std::to_string(m), "LMei", "2 1 0");
        for (std::int32_t d : {subst_tests::Date(2024, 1, 15), subst_tests::Date(2024, 2, 5), subst_tests::Date(2024, 3, 11)})
            file->WriteString(section(d), "1", "16|Mei|5a|Mo1");
        FillDayCache(ctx);
        ctx.Statistik = &stat; // the recount works on the program's table
        // Loading comes after the sections are written, so the table starts with three month
        // columns and Mei's totals are 6 extra and 3 cancelled lessons.
        LoadStatisticsMonths(ctx, stat, *file);
        LoadStatistics(ctx, stat, *file, 0);
    }
    // A day's details lie in a section named like that day's file, so the name is built by the
    // same function that names day files.
    std::string section(std::int32_t date) const { return korva::BuildDayFileName(ctx, 0, date); }
    // The row of the plan's teacher 1 in stat.Lehrer; rows of the table are not numbered like the
    // teachers of the plan, hence the lookup.
    std::size_t mei() const { return ctx.Stundenplaene[0].Lehrerzeilen[1]; }

    const std::int32_t jan = subst_tests::Date(2024, 1, 1);
    const std::int32_t feb = subst_tests::Date(2024, 2, 1);
    const std::int32_t mar = subst_tests::Date(2024, 3, 1);
    std::unique_ptr<tnewinifile> file;
    TMehrarbeitsstatistik stat;
};

TEST_F(StatisticsDeletion, TheScanShowsWhatTheFileHolds)
{
    StatisticsDeletionLogic logic(ctx, stat, *file, 0, 0);
    EXPECT_EQ(logic.detailLabel(), "Es sind Detailinformationen vom 15.01.2024 bis 11.03.2024 vorhanden.");
    EXPECT_EQ(logic.monthLabel(), "Es sind Monatssummen f\xFCr den Zeitraum von 1/24 bis 3/24 vorhanden.");
    EXPECT_EQ(logic.monthRangeText(), "von 1/24 bis 3/24");
    EXPECT_EQ(logic.detailFromText(), "15.01.2024");
    EXPECT_EQ(logic.detailToText(), "11.03.2024");
    EXPECT_FALSE(logic.restoreVisible());
}

// The range offered runs up to 3/24 and so includes the month of the working date, yet that month
// survives. March moves up to column 1 and the total drops from 6 to 2.
TEST_F(StatisticsDeletion, DeletingTheSumsOfMonthsSparesTheCurrentMonth)
{
    StatisticsDeletionLogic logic(ctx, stat, *file, 0, 0);
    EXPECT_EQ(logic.deleteMonthsQuestion(), "Die Summenstatistik zur Mehrarbeit\r\nf\xFCr die Monate 1/24 bis "
                                            "3/24\r\nwird unwiederbringlich gel\xF6scht.\r\n Wirklich fortsetzen?");
    logic.DeleteMonths();
    EXPECT_FALSE(file->SectionExists("Mon" + std::to_string(jan)));
    EXPECT_FALSE(file->SectionExists("Mon" + std::to_string(feb)));
    EXPECT_TRUE(file->SectionExists("Mon" + std::to_string(mar)));
    EXPECT_EQ(stat.MonatsZahl, 1u);
    EXPECT_EQ(stat.Monate[1], mar);
    EXPECT_EQ(stat.Lehrer[mei()].Plus[0], 2) << "the totals follow the months left";
    EXPECT_EQ(logic.monthLabel(), "Es sind Monatssummen f\xFCr den Zeitraum von 3/24 bis 3/24 vorhanden.");
    EXPECT_TRUE(file->SectionExists(section(subst_tests::Date(2024, 1, 15)))) << "the details stay";
}

// Both ends of the range count, and an entry that is no date or would cross the other end leaves
// the old value. With 15.01. to 29.02. the first two days go and 11.03. stays.
TEST_F(StatisticsDeletion, DeletingDetailsOfADateRange)
{
    StatisticsDeletionLogic logic(ctx, stat, *file, 0, 0);
    logic.typeDetailTo("01.01.2024"); // before the from date: not taken
    EXPECT_EQ(logic.detailToText(), "11.03.2024");
    logic.typeDetailTo("29.02.2024");
    logic.leaveDetailFrom("keins");
    logic.leaveDetailFrom("01.04.2024"); // after the to date: not taken
    EXPECT_EQ(logic.detailFromText(), "15.01.2024");
    logic.DeleteDetails();
    EXPECT_FALSE(file->SectionExists(section(subst_tests::Date(2024, 1, 15))));
    EXPECT_FALSE(file->SectionExists(section(subst_tests::Date(2024, 2, 5))));
    EXPECT_TRUE(file->SectionExists(section(subst_tests::Date(2024, 3, 11))));
    EXPECT_EQ(logic.detailLabel(), "Es sind Detailinformationen vom 11.03.2024 bis 11.03.2024 vorhanden.");
    EXPECT_TRUE(file->SectionExists("Mon" + std::to_string(jan))) << "the sums stay";

    // Nothing is typed before this second call: the first deletion set the range anew to what is
    // left, 11.03. to 11.03., so the last day goes now.
    logic.DeleteDetails();
    EXPECT_FALSE(logic.hasDetails());
    EXPECT_EQ(logic.detailLabel(), "Es sind keine Detailinformationen vorhanden");
}

TEST_F(StatisticsDeletion, TheMonthRangeMovesWithinWhatIsPresentUnlessRebuilding)
{
    StatisticsDeletionLogic logic(ctx, stat, *file, 0, 0);
    EXPECT_FALSE(logic.stepMonthFrom(false));
    EXPECT_FALSE(logic.stepMonthTo(true));
    EXPECT_TRUE(logic.stepMonthFrom(true));
    EXPECT_TRUE(logic.stepMonthFrom(true));
    EXPECT_FALSE(logic.stepMonthFrom(true)) << "the first month never passes the last";
    EXPECT_FALSE(logic.stepMonthTo(false));
    EXPECT_EQ(logic.monthRangeText(), "von 3/24 bis 3/24");

    // With 1 as the last argument the range may leave the months present: one step each way from
    // 1/24 and 3/24 gives 12/23 and 4/24.
    StatisticsDeletionLogic rebuild(ctx, stat, *file, 0, 1);
    EXPECT_TRUE(rebuild.restoreVisible());
    EXPECT_TRUE(rebuild.stepMonthFrom(false));
    EXPECT_TRUE(rebuild.stepMonthTo(true));
    EXPECT_EQ(rebuild.monthRangeText(), "von 12/23 bis 4/24");
}

// The table still holds three months here, so the labels show that the scan looks at the file and
// not at the table.
TEST_F(StatisticsDeletion, AFileWithoutSectionsTakesTheCurrentMonth)
{
    auto empty = tnewinifile::CreateEmpty(folder.path() / "leer.vt");
    StatisticsDeletionLogic logic(ctx, stat, *empty, 0, 0);
    EXPECT_EQ(logic.detailLabel(), "Es sind keine Detailinformationen vorhanden");
    EXPECT_EQ(logic.monthLabel(), "Es sind keine Monatssummenstatistiken vorhanden.");
    EXPECT_EQ(logic.monthRangeText(), "von 3/24 bis 3/24");
}

TEST_F(StatisticsDeletion, RebuildingAMonthFromItsDetailsAfterItsSumsWereDeleted)
{
    StatisticsDeletionLogic logic(ctx, stat, *file, 0, 2);
    logic.DeleteMonths();
    ASSERT_EQ(stat.MonatsZahl, 1u);
    // The first month has to go down before the last one. The last month cannot pass below the
    // first, and a refused step would keep the second loop running forever.
    while (logic.monthFrom() > feb)
        logic.stepMonthFrom(false);
    while (logic.monthTo() > feb)
        logic.stepMonthTo(false);
    logic.RestoreMonths();
    const std::size_t c = GetStatisticsMonthColumn(stat, feb, false);
    // Column 0 would be the total, so the check below needs a real month column.
    ASSERT_NE(c, 0u) << "the month is back in the table";
    EXPECT_EQ(stat.Lehrer[mei()].Plus[c], 1) << "one extra lesson in the details of 5.2.";
}

// Gives the editor tests a suite name of their own on the same data.
class TeacherMonthEditor : public StatisticsDeletion {};

TEST_F(TeacherMonthEditor, TheGridShowsTheMonthsOfTheRow)
{
    // Grid column 0 holds the row titles and column 1 the total, so a month's grid column is its
    // table column plus one: 2/24 is grid column 3 and table column 2.
    TeacherMonthEditorModel model(stat, mei(), &plan());
    EXPECT_EQ(model.caption(), "Mehrarbeit und ausfallender Unterricht f\xFCr Meier");
    ASSERT_EQ(model.columnCount(), 5);
    const char* const header[] = {"Meier", "Summe", "1/24", "2/24", "3/24"};
    const char* const plus[] = {"Mehrarbeit", "6", "2", "2", "2"};
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(model.cellText(c, 0), header[c]);
        EXPECT_EQ(model.cellText(c, 1), plus[c]);
    }
    EXPECT_EQ(model.cellText(0, 2), "Ausgefallener Unterricht");
    EXPECT_EQ(model.cellText(1, 2), "3");
    EXPECT_EQ(model.cellText(0, 3), "Aufsicht-Vertretungen");
    // Without a plan there is no full name to look up, and the short name from the table row is
    // shown.
    TeacherMonthEditorModel unknown(stat, mei(), nullptr);
    EXPECT_EQ(unknown.teacherName(), "Mei");
}

TEST_F(TeacherMonthEditor, TypedValuesChangeTheCopyAndItsTotal)
{
    TeacherMonthEditorModel model(stat, mei(), &plan());
    struct Case {
        int column, row;
        const char* text;
        const char* message;
        const char* cell;
        const char* total;
    };
    // The cases build on each other in one model: 5+2+2 gives 9, then 5+0+2 gives 7, and refused
    // texts keep both cell and total.
    const Case cases[] = {
        {2, 1, "5", "", "5", "9"},
        {3, 1, "", "", "0", "7"}, // empty counts 0
        {4, 1, "-1", kInvalidInputText, "2", "7"},
        {4, 1, "viele", kInvalidInputText, "2", "7"},
        {3, 3, "4", "", "4", "4"},
        {1, 1, "99", "", "7", "7"}, // the total is no input
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(model.ApplyCellText(c.column, c.row, c.text), c.message);
        EXPECT_EQ(model.cellText(c.column, c.row), c.cell);
        EXPECT_EQ(model.cellText(1, c.row), c.total);
    }
    EXPECT_EQ(stat.Lehrer[mei()].Plus[1], 2) << "nothing reaches the table before OK";
    model.CopyBack(stat);
    EXPECT_EQ(stat.Lehrer[mei()].Plus[1], 5);
    EXPECT_EQ(stat.Lehrer[mei()].Plus[0], 7);
    EXPECT_EQ(stat.Lehrer[mei()].Aufsichten[2], 4);
}

TEST_F(TeacherMonthEditor, AnEditedMonthReachesTheM01Export)
{
    ctx.Programmordner = folder.path();
    TeacherMonthEditorModel model(stat, mei(), &plan());
    ASSERT_EQ(model.ApplyCellText(3, 1, "4"), ""); // February's extra lessons
    ASSERT_EQ(model.ApplyCellText(4, 2, "0"), ""); // March's cancelled lessons
    model.CopyBack(stat);
    ASSERT_TRUE(WriteM01ExportFile(ctx, stat, &plan(), M01ExportSettings{}).ok);
    const std::string text = platform::readWholeFile(folder.path() / "M01.txt", 1 << 20).value_or("");
    // Twelve extra-lesson months are followed by twelve cancelled-lesson months, with January in
    // fifth place. The edits show as 2;4;2 and 1;1;0, and the line breaks around the text pin the
    // whole line.
    EXPECT_NE(text.find("\r\nMei;Meier;0;0;0;0;2;4;2;0;0;0;0;0;0;0;0;0;1;1;0;0;0;0;0;0\r\n"), std::string::npos)
        << text;
}

} // namespace
