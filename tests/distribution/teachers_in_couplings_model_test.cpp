/*
 * Checks how a plan and a choice of subjects and classes become a table with one column per
 * teacher and one row per coupling, or per uncoupled lesson if the options ask for it. The helpers
 * find units and subjects by short name and build the sets the table functions take. Further tests
 * ask for slots, a week view and pupil numbers through one unit of a coupling and expect answers
 * for the coupling as a whole. The rule for dropping cells is tested on a table filled by hand,
 * without the plan.
 */
#include "distribution/teachers_in_couplings_model.h"

#include "distribution_fixture.h"

#include <gmock/gmock.h>

#include <algorithm>

namespace distribution_testing {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;

class TeachersInCouplingsTest : public DistributionTest {
protected:
    TAuswahlMenge setOf(std::initializer_list<std::size_t> members)
    {
        TAuswahlMenge set{};
        for (std::size_t m : members)
            IncludeSetMember(m, set);
        return set;
    }
    // First match only, 0 if there is none; subject numbers start at 1. Two subjects are called
    // Sp, so the sports tests use sports() instead.
    std::size_t subjectNamed(const char* name)
    {
        for (std::size_t s = 1; s <= plan().FaecherZahl; ++s)
            if (plan().subject(s)->Kuerzel.view() == name)
                return s;
        return 0;
    }
    // Gives the lowest unit number of a teacher, or 0. Looking units up this way keeps the tests
    // independent of the unit order.
    std::size_t unitOf(const char* teacher)
    {
        for (std::size_t u = 1; u <= plan().EinheitenZahl; ++u)
            if (plan().teacher(unit(u).Lehrer)->Kuerzel.view() == teacher)
                return u;
        return 0;
    }
    TAuswahlMenge bothClasses() { return setOf({1, 2}); }
    // The fixture gives each of the two sports units a subject "Sp" of its own.
    TAuswahlMenge sports()
    {
        TAuswahlMenge set{};
        for (std::size_t s = 1; s <= plan().FaecherZahl; ++s)
            if (plan().subject(s)->Kuerzel.view() == "Sp")
                IncludeSetMember(s, set);
        return set;
    }
};

TEST_F(TeachersInCouplingsTest, AtMostSixSubjects)
{
    TAuswahlMenge subjects{};
    for (std::size_t s = 1; s <= 6; ++s)
        IncludeSetMember(s, subjects);
    EXPECT_FALSE(SubjectChoiceError(subjects).has_value());
    IncludeSetMember(7, subjects);
    // The literal is split after \xE4 because the c of the next part is a hex digit and would
    // otherwise be read into the escape.
    EXPECT_EQ(SubjectChoiceError(subjects), std::optional<std::string>("Es d\xFCrfen maximal 6 F\xE4" "cher ausgew\xE4hlt werden."));
}

TEST_F(TeachersInCouplingsTest, ACouplingRowNamesEachTeachersLesson)
{
    const TeacherCouplingTable table = BuildTeacherCouplingTable(plan(), sports(), bothClasses(), {});
    ASSERT_EQ(table.teachers.size(), 2u);
    EXPECT_EQ(plan().teacher(table.teachers[0])->Kuerzel.view(), "E");
    EXPECT_EQ(plan().teacher(table.teachers[1])->Kuerzel.view(), "G");
    ASSERT_EQ(table.rows.size(), 1u);
    const TeacherCouplingRow& row = table.rows[0];
    EXPECT_TRUE(row.coupling);
    EXPECT_THAT(row.label, HasSubstr("(0/2)"));
    EXPECT_THAT(row.label, EndsWith(" : 7a 7b "));
    EXPECT_EQ(row.cellTexts, (std::vector<std::string>{"Sp", "Sp"}));
    EXPECT_EQ(row.cellUnits[0], unitOf("E"));
    EXPECT_EQ(row.cellUnits[1], unitOf("G"));
    EXPECT_THAT(row.countText, ::testing::StartsWith("ges:"));
    EXPECT_THAT(row.countText, EndsWith(" Tg: 5"));

    // Only 7b chosen: the coupling still has a unit of a chosen class, and G's lesson stands for it.
    const TeacherCouplingTable only7b = BuildTeacherCouplingTable(plan(), sports(), setOf({2}), {});
    ASSERT_EQ(only7b.rows.size(), 1u);
    EXPECT_EQ(only7b.rows[0].unit, unitOf("G"));
    // A subject nobody couples lists nothing, unless uncoupled lessons are asked for.
    const std::size_t m = subjectNamed("M");
    EXPECT_TRUE(BuildTeacherCouplingTable(plan(), setOf({m}), bothClasses(), {}).rows.empty());
    TeacherCouplingOptions uncoupled;
    uncoupled.uncoupled = true;
    const TeacherCouplingTable lessons = BuildTeacherCouplingTable(plan(), setOf({m}), bothClasses(), uncoupled);
    EXPECT_EQ(lessons.rows.size(), 4u);
    EXPECT_EQ(lessons.teachers.size(), 4u);
    EXPECT_FALSE(lessons.rows[0].coupling);
    EXPECT_EQ(lessons.rows[0].label, "7a (0/3)M");
}

TEST_F(TeachersInCouplingsTest, AOneTeacherCouplingOfTwoClassesIsListedOnlyWithUncoupledLessons)
{
    const std::size_t ku = f.subject("Ku");
    const std::size_t a = plan().unit(1)->Lehrer;
    // Both units belong to teacher A, so no second teacher is involved and the default options
    // skip the coupling. With uncoupled set it becomes one row, not two: the label joins both
    // classes and A is the only column.
    f.couple({f.unit(a, 1, ku, 2), f.unit(a, 2, ku, 2)});
    ReorderUnitsByCoupling(plan());
    EXPECT_TRUE(BuildTeacherCouplingTable(plan(), setOf({ku}), bothClasses(), {}).rows.empty());
    TeacherCouplingOptions uncoupled;
    uncoupled.uncoupled = true;
    const TeacherCouplingTable table = BuildTeacherCouplingTable(plan(), setOf({ku}), bothClasses(), uncoupled);
    ASSERT_EQ(table.rows.size(), 1u);
    EXPECT_EQ(table.rows[0].label, "7a (0/2)7b (0/2)Ku");
    EXPECT_EQ(table.teachers, std::vector<std::size_t>{a});
}

TEST_F(TeachersInCouplingsTest, PlacedAndPossibleSlotsAndTheMorningLimit)
{
    const std::size_t e = unitOf("E");
    place(e, 1, 1);
    // The lesson was placed through E's unit, yet asking through G's unit finds the slot, because
    // the answer covers the whole coupling.
    const TSlotSet placed = PlacedSlotsOfCoupling(plan(), unitOf("G"));
    EXPECT_TRUE(IsSetMember(f.slot(1, 1), placed));
    EXPECT_EQ(CountSlotSetMembers(placed, 1, plan().SlotZahl), 1u);

    const TSlotSet all = PossibleSlotsOfUnit(plan(), e, false);
    // Slot numbers up to MorgenSlotZahl are the mornings. The limit must empty the range above and
    // leave the number of morning slots unchanged.
    const TSlotSet mornings = PossibleSlotsOfUnit(plan(), e, true);
    EXPECT_GT(CountSlotSetMembers(all, plan().MorgenSlotZahl + 1, plan().SlotZahl), 0u);
    EXPECT_EQ(CountSlotSetMembers(mornings, plan().MorgenSlotZahl + 1, plan().SlotZahl), 0u);
    EXPECT_EQ(CountSlotSetMembers(mornings, 1, plan().MorgenSlotZahl), CountSlotSetMembers(all, 1, plan().MorgenSlotZahl));
}

TEST_F(TeachersInCouplingsTest, DropsStayInTheirRowAndAskForSwapsOnTakenCells)
{
    TeacherCouplingTable table;
    table.teachers = {1, 2, 3};
    TeacherCouplingRow row;
    row.cellUnits = {5, 6, 0};
    table.rows = {row, row};
    struct Case {
        int fromRow, fromColumn, toRow, toColumn;
        CellDrop expected;
    };
    // Column 2 is free in both rows, so it takes a move, while the taken column 1 asks for a swap.
    // Refused are, in turn, a drop into another row, onto the cell itself, from an empty cell,
    // into column 3 of three columns, and in row 2 of two rows.
    for (const Case& c : {Case{0, 0, 0, 2, CellDrop::Move}, Case{0, 0, 0, 1, CellDrop::AskForSwap},
                          Case{0, 0, 1, 2, CellDrop::Refused}, Case{0, 0, 0, 0, CellDrop::Refused},
                          Case{0, 2, 0, 1, CellDrop::Refused}, Case{0, 0, 0, 3, CellDrop::Refused},
                          Case{2, 0, 2, 2, CellDrop::Refused}})
        EXPECT_EQ(DecideCellDrop(table, c.fromRow, c.fromColumn, c.toRow, c.toColumn), c.expected)
            << c.fromRow << "," << c.fromColumn << " -> " << c.toRow << "," << c.toColumn;
}

TEST_F(TeachersInCouplingsTest, WeekTableOfACoupling)
{
    const std::size_t e = unitOf("E");
    place(e, 1, 1);
    // Negative plan entries stand for special hours: as symbols -1 shows a dash and -2 an s, while
    // the form with names looks -1 up as Sonderstunden[1].
    plan().teacher(unit(e).Lehrer)->Plan[f.slot(2, 1)] = -1;
    plan().teacher(unit(e).Lehrer)->Plan[f.slot(2, 2)] = -2;
    const CouplingWeekTable symbols = BuildCouplingWeekTable(plan(), e, false, true);
    EXPECT_EQ(symbols.rowLabels, (std::vector<std::string>{"7a", "7b", "E", "G"}));
    ASSERT_EQ(symbols.slotColumns.size(), plan().SlotZahl);
    // Turns day and period into a column index. A slot missing from slotColumns would give its
    // size, one past the last cell, so ask only for slots the table shows.
    const auto column = [&](int day, int period) {
        return static_cast<std::size_t>(std::find(symbols.slotColumns.begin(), symbols.slotColumns.end(), f.slot(day, period)) -
                                        symbols.slotColumns.begin());
    };
    EXPECT_EQ(symbols.cells[0][column(1, 1)], "x");
    EXPECT_EQ(symbols.cells[2][column(2, 1)], "-");
    EXPECT_EQ(symbols.cells[2][column(2, 2)], "s");
    EXPECT_EQ(symbols.cells[2][column(3, 3)], "");
    EXPECT_TRUE(symbols.placedColumns[column(1, 1)]);
    EXPECT_FALSE(symbols.placedColumns[column(1, 2)]);
    EXPECT_FALSE(symbols.possibleColumns[column(1, 1)]) << "the coupling's own slot is taken";
    const CouplingWeekTable names = BuildCouplingWeekTable(plan(), e, false, false);
    EXPECT_EQ(names.cells[0][column(1, 1)], "Sp");
    EXPECT_EQ(names.cells[2][column(2, 1)], std::string(plan().Sonderstunden[1].Kuerzel.view()));

    // Mornings only: every day ends with the last morning period.
    const CouplingWeekTable mornings = BuildCouplingWeekTable(plan(), e, true, true);
    EXPECT_EQ(mornings.slotColumns.size(), plan().TageZahl * plan().MorgenStundenMax);
    EXPECT_EQ(mornings.dayStarts.size(), plan().TageZahl);
    // Columns count from 0 and each day takes MorgenStundenMax of them, so the second day begins
    // at exactly that index.
    EXPECT_EQ(mornings.dayStarts[1], plan().MorgenStundenMax);
}

TEST_F(TeachersInCouplingsTest, TheCellHintCountsTheTeachersPupilsInTheCoupling)
{
    const std::size_t e = unitOf("E");
    unit(e).Schuelerzahl = 12;
    unit(unitOf("G")).Schuelerzahl = 9;
    // Asked through G's unit for teacher E, the sum is 12 and not 21: only the units of the given
    // teacher count.
    EXPECT_EQ(TeacherPupilsInCoupling(plan(), unitOf("G"), unit(e).Lehrer), 12u);
    EXPECT_THAT(TeacherCellHint(plan(), e, unit(e).Lehrer), EndsWith(" (12)"));
}

} // namespace
} // namespace distribution_testing
