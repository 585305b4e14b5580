/*
 * Checks the coupling list against a small plan: the rows it builds and how it renames, moves,
 * sorts, colours and splits couplings. SetUp fills the plan through f; a test hands that plan and
 * marks to a CouplingListModel, acts on the model and reads the plan back. Rows come from fill(),
 * so the tests call it again after changing the plan or the display set. Some operations renumber
 * couplings, which is why names are compared as well as numbers. Answers to dialogs are queued
 * before the call that asks.
 */
#include "coupled_plan_fixture.h"
#include "school_fixture.h"

#include "basedata/coupling_list_model.h"
#include "basedata/couplings.h"

#include "plandata/coupling_rings.h"
#include "plandata/tdaten2.h"

#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace korva;
using basedata_testing::BeepCounter;
using platform::Button;

namespace {

// Seven couplings of two units each; coupling c is named "K<c>" and coloured c.
class CouplingListTest : public ::testing::Test {
protected:
    // Coupling 1 differs from the rest: teacher A holds its first two units and teacher C a third,
    // so one teacher occurs twice in the ring. The classes alternate between years 6 and 5 (c = 1
    // gives 5 + 1, c = 2 gives 5 + 0), which the sort by year relies on.
    void SetUp() override
    {
        const std::size_t t1 = f.teacher("A"), t2 = f.teacher("B"), t3 = f.teacher("C");
        const std::size_t s = f.subject("D");
        for (int c = 1; c <= 7; ++c) {
            const std::size_t k = f.klasse("k" + std::to_string(c), 5 + c % 2);
            const std::size_t a = f.unit(t1, k, s), b = f.unit(c == 1 ? t1 : t2, k, s);
            const std::uint16_t n = c == 1 ? f.couple({a, b, f.unit(t3, k, s)}) : f.couple({a, b});
            SetCouplingName(plan(), n, "K" + std::to_string(c));
            // The colour equals the starting number, so it still tells where a record came from
            // after a move.
            plan().coupling(n)->Farbe = static_cast<std::uint32_t>(c);
        }
        plan().LeiteinheitenZahl = plan().EinheitenZahl;
    }
    tdaten2& plan() { return f.plan(); }
    std::vector<std::string> names()
    {
        std::vector<std::string> out;
        for (std::size_t c = 1; c <= plan().KopplungenZahl; ++c)
            out.push_back(GetCouplingName(plan(), c));
        return out;
    }
    // The name of each unit's coupling, so that a renumbering shows whether the units followed.
    std::vector<std::string> couplingNamesOfUnits()
    {
        std::vector<std::string> out;
        for (std::size_t u = 1; u <= plan().EinheitenZahl; ++u)
            out.push_back(GetCouplingName(plan(), plan().unit(u)->Kopplung));
        return out;
    }

    testing_support::CoupledPlan f;
    TAuswahlMenge marks{};
    BeepCounter beeps;
};

} // namespace

TEST_F(CouplingListTest, EachRowShowsTheCouplingAndTheFirstUnitOfEachTeacher)
{
    CouplingListModel model(plan(), marks);
    ASSERT_TRUE(model.fill());
    ASSERT_EQ(model.rows().size(), 7u);
    EXPECT_EQ(model.rows()[0].name, "K1");
    EXPECT_EQ(model.rows()[0].colour, 1u);
    // Coupling 1: teacher A twice and C once gives two cells.
    EXPECT_EQ(model.rows()[0].units.size(), 2u);
    EXPECT_EQ(model.rows()[1].units.size(), 2u);
    // Rows count from 0 but cells from 1; row 1 has two units, so cell 3 is past its end and
    // yields 0.
    EXPECT_EQ(model.unitAt(1, 3), 0u);

    model.showPupilCounts = true;
    plan().unit(model.unitAt(0, 1))->Schuelerzahl = 23;
    ASSERT_TRUE(model.fill());
    EXPECT_NE(model.rows()[0].texts[0].find(" (23)"), std::string::npos);

    ClearSet(model.displaySet());
    IncludeSetMember(3, model.displaySet());
    ASSERT_TRUE(model.fill());
    ASSERT_EQ(model.rows().size(), 1u);
    EXPECT_EQ(model.couplingOfRow(0), 3u);
    // Only row 0 is left, and a row past the end gives coupling 0.
    EXPECT_EQ(model.couplingOfRow(1), 0u);
}

TEST_F(CouplingListTest, ACouplingWithoutUnitsStopsTheListWithADataError)
{
    for (std::size_t u = 1; u <= plan().EinheitenZahl; ++u)
        if (plan().unit(u)->Kopplung == 4) {
            // An uncoupled unit has number 0 and is its own ring successor. The coupling record
            // itself stays, now without units.
            plan().unit(u)->Kopplung = 0;
            plan().unit(u)->Ringnachfolger = static_cast<std::uint16_t>(u);
        }
    testing_support::ScriptedDialogs dialogs;
    // Two answers, because both fill() and sortCouplings() meet the empty coupling 4 and report
    // it.
    dialogs.answer(Button::Ok, "Datenfehler").answer(Button::Ok, "Datenfehler");
    CouplingListModel model(plan(), marks);
    EXPECT_FALSE(model.fill());
    // Couplings 1 to 3 already have their rows when the fill stops at 4.
    EXPECT_EQ(model.rows().size(), 3u);
    const auto before = names();
    EXPECT_FALSE(model.sortCouplings(false, false));
    EXPECT_EQ(names(), before);
}

TEST_F(CouplingListTest, RenamingKeepsSevenCharactersAndRefusesANameInUse)
{
    CouplingListModel model(plan(), marks);
    ASSERT_TRUE(model.fill());
    // The row's own name and an empty text both count as no change, not as a duplicate or an
    // error.
    EXPECT_EQ(model.rename(0, "K1"), CouplingRename::Unchanged);
    EXPECT_EQ(model.rename(0, ""), CouplingRename::Unchanged);
    EXPECT_EQ(model.rename(0, "Englisch12"), CouplingRename::Renamed);
    EXPECT_EQ(GetCouplingName(plan(), 1), "Englisc");
    EXPECT_EQ(model.rows()[0].name, "Englisc");

    testing_support::ScriptedDialogs dialogs;
    dialogs.answer(Button::Ok, "Die eingegebene Bezeichnung existiert bereits!");
    // The new name is cut before it is compared: "Englisch" becomes "Englisc", which coupling 1
    // already has.
    EXPECT_EQ(model.rename(1, "Englisch"), CouplingRename::Duplicate);
    EXPECT_EQ(GetCouplingName(plan(), 2), "K2");
    EXPECT_EQ(beeps.beeps(), 1);
    // Names are compared with their case.
    EXPECT_EQ(model.rename(1, "englisc"), CouplingRename::Renamed);
}

TEST_F(CouplingListTest, MovingACouplingShiftsThoseInBetweenAndTheUnitsFollow)
{
    // The names are the order expected after the move. 7 to 3 pushes couplings 3 to 6 up by one, 2
    // to 5 pulls 3 to 5 down by one; an equal target or one outside 1 to 7 changes nothing.
    struct Case {
        std::size_t source, target;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {7, 3, {"K1", "K2", "K7", "K3", "K4", "K5", "K6"}},
        {2, 5, {"K1", "K3", "K4", "K5", "K2", "K6", "K7"}},
        {4, 4, {"K1", "K2", "K3", "K4", "K5", "K6", "K7"}},
        {4, 0, {"K1", "K2", "K3", "K4", "K5", "K6", "K7"}},
        {4, 8, {"K1", "K2", "K3", "K4", "K5", "K6", "K7"}},
    };
    for (const Case& c : cases) {
        auto saved = testing_support::CopyOf(plan());
        const auto unitsBefore = couplingNamesOfUnits();
        CouplingListModel model(plan(), marks);
        ClearSet(model.displaySet());
        IncludeSetMember(7, model.displaySet());
        model.moveCoupling(c.source, c.target);
        EXPECT_EQ(names(), c.names) << c.source << "->" << c.target;
        EXPECT_EQ(couplingNamesOfUnits(), unitsBefore) << c.source << "->" << c.target;
        // The colour travels with the record; the display set keeps the old numbers.
        const bool moved = c.target >= 1 && c.target <= 7;
        // After 7 to 3, coupling 3 must have colour 7. With a target out of range the record is
        // looked up at its old number.
        EXPECT_EQ(plan().coupling(moved ? c.target : c.source)->Farbe, c.source);
        EXPECT_TRUE(IsSetMember(7, model.displaySet()));
        EXPECT_FALSE(IsSetMember(3, model.displaySet()));
        // Back to the fixture's plan for the next case.
        model.moveCoupling(c.target, c.source);
        // The swapped move undoes the first one completely; with 0 or 8 as its source it again
        // does nothing.
        EXPECT_EQ(testing_support::PlanDifferences(plan(), *saved), "");
    }
}

TEST_F(CouplingListTest, SortingByNameOrByYearLevel)
{
    const char* shuffled[] = {"beta", "Alpha", "gamma", "Delta", "alpha2", "Echo", "charly"};
    for (std::size_t c = 1; c <= 7; ++c)
        SetCouplingName(plan(), c, shuffled[c - 1]);
    // The plan is not put back between cases, so each sorts the order the previous one left. With
    // case, capitals come before small letters, Echo before alpha2. By year, Alpha, Delta and Echo
    // of year 5 come before the four names of year 6.
    struct Case {
        bool byYear, caseSensitive;
        std::vector<std::string> names;
    };
    // Year levels: couplings 1, 3, 5, 7 are in year 6, couplings 2, 4, 6 in year 5.
    const Case cases[] = {
        {false, false, {"Alpha", "alpha2", "beta", "charly", "Delta", "Echo", "gamma"}},
        {false, true, {"Alpha", "Delta", "Echo", "alpha2", "beta", "charly", "gamma"}},
        {true, false, {"Alpha", "Delta", "Echo", "alpha2", "beta", "charly", "gamma"}},
    };
    for (const Case& c : cases) {
        const auto unitsBefore = couplingNamesOfUnits();
        CouplingListModel model(plan(), marks);
        ClearSet(model.displaySet());
        ASSERT_TRUE(model.sortCouplings(c.byYear, c.caseSensitive));
        EXPECT_EQ(names(), c.names);
        EXPECT_EQ(couplingNamesOfUnits(), unitsBefore);
        // The set was emptied before the sort, so finding 7 in it shows that sorting puts the
        // couplings back on display; a move leaves the set alone.
        EXPECT_TRUE(IsSetMember(7, model.displaySet()));
        ASSERT_TRUE(model.fill());
        EXPECT_EQ(model.rows().size(), 7u);
        for (std::size_t c2 = 1; c2 <= 7; ++c2) // every ring still carries one number
            ForEachRingUnit(plan(), FindFirstUnitOfCoupling(plan(), c2),
                            [&](std::size_t u) { EXPECT_EQ(plan().unit(u)->Kopplung, c2); });
    }
}

TEST_F(CouplingListTest, ColoursMarksAndTheSubjectChoice)
{
    CouplingListModel model(plan(), marks);
    model.resetColour(2);
    EXPECT_EQ(plan().coupling(2)->Farbe, 0u);
    EXPECT_EQ(plan().coupling(3)->Farbe, 3u);
    model.clearColours();
    for (std::size_t c = 1; c <= 7; ++c)
        EXPECT_EQ(plan().coupling(c)->Farbe, 0u);
    // Every coupling here has one class and plain units.
    model.determineColours(0xFFFFFF, 0x11, 0x22);
    EXPECT_EQ(plan().coupling(5)->Farbe, 0x22u);

    const std::size_t u1 = FindFirstUnitOfCoupling(plan(), 1), u2 = FindFirstUnitOfCoupling(plan(), 2);
    model.toggleMark(u1);
    // Swapping needs two marked units: one is too few, and marking the ring partner of u2 further
    // down makes three.
    EXPECT_FALSE(model.canSwapTeachers());
    model.toggleMark(u2);
    EXPECT_TRUE(model.canSwapTeachers());
    EXPECT_EQ(model.markedCouplings(), (std::vector<std::uint16_t>{1, 2}));
    model.toggleMark(plan().unit(u2)->Ringnachfolger);
    EXPECT_FALSE(model.canSwapTeachers());
    model.clearMarks();
    EXPECT_EQ(model.markedCount(), 0u);

    const std::size_t other = f.subject("E");
    // One unit with the chosen subject is enough to list its coupling; the partner in coupling 2
    // still has subject D.
    plan().unit(u2)->Fach = static_cast<std::uint16_t>(other);
    TAuswahlMenge subjects;
    IncludeSetMember(other, subjects);
    model.showCouplingsOfSubjects(subjects);
    ASSERT_TRUE(model.fill());
    ASSERT_EQ(model.rows().size(), 1u);
    EXPECT_EQ(model.couplingOfRow(0), 2u);
}

TEST_F(CouplingListTest, DecouplingATeacherAsksFirst)
{
    CouplingListModel model(plan(), marks);
    const std::size_t u = FindFirstUnitOfCoupling(plan(), 2);
    std::size_t teacherB = 0;
    ForEachRingUnit(plan(), u, [&](std::size_t r) {
        if (plan().teacher(plan().unit(r)->Lehrer)->Kuerzel.str() == "B")
            teacherB = r;
    });
    // 0 is no unit number, so it would mean that the ring has no unit of teacher B.
    ASSERT_NE(teacherB, 0u);
    testing_support::ScriptedDialogs dialogs;
    dialogs.answer(Button::No, " aus K2 abgekoppelt werden?");
    model.decoupleTeacher(teacherB);
    EXPECT_EQ(plan().unit(teacherB)->Kopplung, 2u);
    dialogs.answer(Button::Yes, " aus K2 abgekoppelt werden?");
    model.decoupleTeacher(teacherB);
    EXPECT_EQ(plan().unit(teacherB)->Kopplung, 0u);
}

TEST_F(CouplingListTest, ASplitCouplingLeavesTheListAndTheChosenCouplingsFollowTheirNames)
{
    CouplingListModel model(plan(), marks);
    ClearSet(model.displaySet());
    IncludeSetMember(7, model.displaySet());
    testing_support::ScriptedDialogs dialogs;
    dialogs.answer(Button::Yes, "wirklich vollst");
    model.splitCoupling(FindFirstUnitOfCoupling(plan(), 2));
    EXPECT_EQ(plan().KopplungenZahl, 6u);
    ASSERT_TRUE(model.fill());
    ASSERT_EQ(model.rows().size(), 1u);
    // Removing coupling 2 moves K7 from number 7 to 6; its row is still found because the display
    // set was renumbered too.
    EXPECT_EQ(model.rows()[0].name, "K7");
}
