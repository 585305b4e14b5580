/*
 * Checks the model of the extra work page on the example Monday: which cells are locked for which
 * kind of record, how the blank row behind the records is filled and adopted, and how the plus
 * hours in the statistics follow. Two of the tests enter text with CommitExtraWorkCell and then
 * let AdoptSpareExtraWorkRecord count the row in. The ExtraWorkAsk callbacks stand in for dialogs,
 * so refusals can be read from a list.
 */
#include "substdialogs/extra_work_page_model.h"

#include "dialog_fixture.h"

#include "substdata/extra_work.h"
#include "substdata/statistics.h"
#include "substdata/subst_context.h"
#include "substdata/timetables.h"

#include <gtest/gtest.h>

using namespace korva;
using namespace subst_dialog_tests;

namespace {

class ExtraWorkRows : public ::testing::Test, public ExampleDay {
protected:
    // The teacher's plus hours of the whole statistics (column 0 sums the months).
    int plusOf(std::size_t teacherIndex)
    {
        // The statistics have rows of their own, so the teacher's number is first mapped through
        // Lehrerzeilen. A result of -1 means there is no figure to compare, and callers must test
        // for it.
        const tstundenplaninfo* info = ctx().timetable(day().PlanIndex);
        if (!ctx().Statistik || !info || teacherIndex >= info->Lehrerzeilen.size())
            return -1;
        const std::size_t row = info->Lehrerzeilen[teacherIndex];
        return row ? ctx().Statistik->Lehrer[row].Plus[0] : -1;
    }
    // Moves on by one with each adopted record, so a test keeps the index in a variable before
    // adopting.
    std::size_t spare() { return day().MehrarbeitZahl + 1u; }
    ExtraWorkAsk ask;
    std::vector<std::string> warnings;
    void SetUp() override
    {
        ask.warn = [this](const std::string& text) { warnings.push_back(text); };
        // Answers each choice with 0, which counts as cancelled.
        ask.choose = [](int, std::size_t) { return std::size_t{0}; };
    }
};

} // namespace

TEST_F(ExtraWorkRows, GeneratedRecordsKeepOnlyTheirOpenColumn)
{
    TTagesplan& d = day();
    const std::size_t r = spare();
    ASSERT_LT(r, d.Mehrarbeit.size());
    struct Case {
        std::uint32_t kind;
        std::array<int, 6> locks; // per column
    };
    // A 0 marks an open column. A substitute record leaves only column 4 open and a lost lesson
    // only column 3, while a manual one opens columns 0 to 4.
    const Case cases[] = {
        {ExtraWorkFlag::KindManual, {0, 0, 0, 0, 0, 2}},
        {ExtraWorkFlag::KindSubstitute, {1, 1, 1, 1, 0, 2}},
        {ExtraWorkFlag::KindLostLesson, {1, 1, 1, 0, 1, 2}},
    };
    for (const Case& c : cases) {
        d.Mehrarbeit[r].Flags = c.kind;
        for (int col = 0; col < 6; ++col)
            EXPECT_EQ(ExtraWorkCellLock(d, col, r), c.locks[static_cast<std::size_t>(col)]) << c.kind << " " << col;
    }
    EXPECT_EQ(ExtraWorkCellLock(d, 1, 0), 9) << "the header row";
    d.Mehrarbeit[r] = {};
}

TEST_F(ExtraWorkRows, TheSpareRowBecomesARecordAndTheTeacherChangeMovesTheHour)
{
    TTagesplan& d = day();
    const std::size_t before = d.MehrarbeitZahl;
    const std::size_t r = spare();
    const std::size_t mey = teacher("Mey");
    const std::size_t bau = teacher("Bau");
    const int meyBefore = plusOf(mey);
    const int bauBefore = plusOf(bau);
    EXPECT_TRUE(CommitExtraWorkCell(ctx(), d, r, ExtraWorkColumn::Teacher, "Mey", ask));
    EXPECT_FALSE(AdoptSpareExtraWorkRecord(ctx(), d)) << "a record needs a period too";
    EXPECT_TRUE(CommitExtraWorkCell(ctx(), d, r, ExtraWorkColumn::Period, "2", ask));
    ASSERT_TRUE(AdoptSpareExtraWorkRecord(ctx(), d));
    EXPECT_EQ(d.MehrarbeitZahl, before + 1);
    // The adopted record and a new blank row: 3 records before give 4 records and 5 rows.
    EXPECT_EQ(ExtraWorkRowCount(d), before + 2);
    EXPECT_EQ(ExtraWorkCellText(d, r, ExtraWorkColumn::Teacher), "Mey");
    EXPECT_TRUE(ToggleExtraWorkCell(ctx(), d, r, ExtraWorkColumn::Plus, ask));
    EXPECT_EQ(ExtraWorkCellText(d, r, ExtraWorkColumn::Plus), "+");
    if (meyBefore >= 0) {
        EXPECT_EQ(plusOf(mey), meyBefore + 1);
    }
    // The hour moves with the name: Mey at 4 went to 5 by the toggle and returns to 4, while Bau
    // gains one.
    EXPECT_TRUE(CommitExtraWorkCell(ctx(), d, r, ExtraWorkColumn::Teacher, "Bau", ask));
    if (meyBefore >= 0 && bauBefore >= 0) {
        EXPECT_EQ(plusOf(mey), meyBefore);
        EXPECT_EQ(plusOf(bau), bauBefore + 1);
    }
    // An unknown name asks for a choice; cancelled, nothing changes.
    EXPECT_FALSE(CommitExtraWorkCell(ctx(), d, r, ExtraWorkColumn::Teacher, "Niemand", ask));
    EXPECT_EQ(ExtraWorkCellText(d, r, ExtraWorkColumn::Teacher), "Bau");
    EXPECT_TRUE(warnings.empty());
}

TEST_F(ExtraWorkRows, ASecondRecordOfTheTeacherInTheSamePeriodIsRefused)
{
    TTagesplan& d = day();
    const std::size_t first = spare();
    CommitExtraWorkCell(ctx(), d, first, ExtraWorkColumn::Teacher, "Mey", ask);
    CommitExtraWorkCell(ctx(), d, first, ExtraWorkColumn::Period, "2", ask);
    ASSERT_TRUE(AdoptSpareExtraWorkRecord(ctx(), d));
    const std::size_t second = spare();
    // With the period entered first, the teacher's name is what completes the duplicate, so that
    // commit is refused although the row is not adopted yet.
    CommitExtraWorkCell(ctx(), d, second, ExtraWorkColumn::Period, "2", ask);
    EXPECT_FALSE(CommitExtraWorkCell(ctx(), d, second, ExtraWorkColumn::Teacher, "Mey", ask));
    EXPECT_EQ(warnings, std::vector<std::string>{"Lehrkraft schon vorhanden"});
}
