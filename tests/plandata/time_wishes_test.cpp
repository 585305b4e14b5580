/*
 * Exercises wishes for periods of the week, held per class, teacher, room and subject directly,
 * and for lesson units in numbered tables that several units can share. Cases start from a week
 * with one Monday period removed, so that period numbers and slot numbers differ. They cover
 * storing and reading back, the value reported for blocked slots, temporary marks, and the life of
 * the unit tables: creation on the first wish, sharing in a ring, assignment, deletion and
 * purging, where the references have to stay in step with the numbers.
 */
#include "plandata/time_wishes.h"

#include "plandata/program_state.h"
#include "plandata/predicates.h"
#include "plandata/tdaten2.h"
#include "plandata/week_grid.h"

#include "plan_fixtures.h"
#include "ring_fixtures.h"
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace korva;
using plan_fixtures::AddUnit;
using platform::Button;
using ring_fixtures::Couple;

namespace {

constexpr int kClass = 1, kTeacher = 2, kRoom = 3, kSubject = 4, kUnit = 5;

class TimeWishes : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetProgramState();
        // Monday period 3 is no lesson period: 49 slots; Monday period 4 is slot 3.
        p.Stundenart[1][3] = kStundenartUnbenutzt;
        // Slots have to be renumbered after the lesson period was dropped and before the slot sets
        // are built from them.
        RenumberSlots(p);
        BuildTimeSettingSlotSets(p);
        plan_fixtures::AddClasses(p, {"5a", "5b"});
        plan_fixtures::AddTeachers(p, {"T1", "T2", "T3"});
        plan_fixtures::AddSubjects(p, {"M"});
        plan_fixtures::AddRooms(p, {"R1"});
    }
    void TearDown() override { ResetProgramState(); }
    std::unique_ptr<tdaten2> plan = std::make_unique<tdaten2>();
    // Bound to *plan, so it must stay declared after it: members are initialised in declaration
    // order.
    tdaten2& p = *plan;
};

} // namespace

TEST_F(TimeWishes, WishesAreStoredPlusThreeAndOnlyAtSlots)
{
    // slotAt takes day before period, while the wish functions take period before day. Monday
    // periods 1, 2 and 4 become slots 1, 2 and 3.
    ASSERT_EQ(p.slotAt(1, 4), 3);
    struct Case {
        const char* name;
        int kind;
        std::size_t index, period, day;
        int wish;
        int readBack;
    };
    const Case cases[] = {
        {"class", kClass, 2, 4, 1, 3, 3},
        {"teacher, negative wish", kTeacher, 1, 1, 2, -3, -3},
        {"room", kRoom, 1, 10, 5, 2, 2},
        {"subject", kSubject, 1, 7, 3, -1, -1},
        {"lesson unit", kUnit, 1, 2, 2, 1, 1},
        {"pair without slot", kClass, 1, 3, 1, 2, 0},
        {"Saturday has no slots", kClass, 1, 1, 6, 2, 0},
        {"period beyond the day", kClass, 1, 11, 1, 2, 0},
        {"index 0", kClass, 0, 1, 1, 2, 0},
        {"index beyond the table", kTeacher, 4, 1, 1, 2, 0},
        {"unknown kind", 6, 1, 1, 1, 2, 0},
        {"wish above the range is cut", kSubject, 1, 1, 1, 20, 12},
    };
    AddUnit(p, 1, 1, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetTimeWish(p, c.kind, c.index, c.period, c.day, c.wish);
        EXPECT_EQ(GetTimeWish(p, c.kind, c.index, c.period, c.day), c.readBack);
    }
    // A wish of 3 is stored as 6, -3 as 0 and no wish as 3, so a stored 0 is the lowest wish and
    // not an empty field. The cut at 12 corresponds to a stored 15.
    EXPECT_EQ(p.Klassen[2]->Zeitwuensche[1][4], 6u);
    EXPECT_EQ(p.Lehrer[1]->Zeitwuensche[2][1], 0u);
    EXPECT_EQ(p.Klassen[1]->Zeitwuensche[1][3], 3u) << "nothing written at a pair without slot";

    // Whatever is stored at a pair without slot is never read.
    p.Klassen[1]->Zeitwuensche[1][3] = 9;
    EXPECT_EQ(GetTimeWish(p, kClass, 1, 3, 1), 0);
    // The mark does not change the wish; storing a wish clears it.
    SetSlotMark(p, kClass, 2, 4, 1, true);
    EXPECT_EQ(GetTimeWish(p, kClass, 2, 4, 1), 3);
    EXPECT_TRUE(IsSlotMarked(p, kClass, 2, 4, 1));
    SetTimeWish(p, kClass, 2, 4, 1, 0);
    EXPECT_FALSE(IsSlotMarked(p, kClass, 2, 4, 1));
    EXPECT_EQ(p.Klassen[2]->Zeitwuensche[1][4], 3u);
}

TEST_F(TimeWishes, BlockedEntitiesKeepTheirWishAndReadAsMinusTen)
{
    const std::size_t slot = p.slotAt(2, 2);
    p.Klassen[1]->Plan[slot] = -1;
    p.Lehrer[1]->Plan[slot] = -1;
    p.Raeume[1]->Belegung[slot].Lehrer = -1;
    for (int kind : {kClass, kTeacher, kRoom, kSubject}) {
        SCOPED_TRACE(kind);
        SetTimeWish(p, kind, 1, 2, 2, 2);
        EXPECT_EQ(GetEffectiveTimeWish(p, kind, 1, 2, 2), kind == kSubject ? 2 : -10);
        // A class, teacher or room with -1 at the slot takes no new wish, so the old 0 remains; a
        // subject has no such entry and accepts the 2.
        EXPECT_EQ(GetTimeWish(p, kind, 1, 2, 2), kind == kSubject ? 2 : 0);
    }
    // A unit is blocked where its time setting refuses the slot: mornings only.
    AddUnit(p, 1, 1, 1);
    p.Einheiten[1]->Zeitvorgabe = 1;
    SetTimeWish(p, kUnit, 1, 8, 1, 2);
    // Unlike the kinds above, a unit still stores its wish at a refused slot; the effective value
    // alone turns to -10.
    EXPECT_EQ(GetTimeWish(p, kUnit, 1, 8, 1), 2);
    EXPECT_EQ(GetEffectiveTimeWish(p, kUnit, 1, 8, 1), -10);
    EXPECT_EQ(GetEffectiveTimeWish(p, kUnit, 1, 2, 1), 0);
}

TEST_F(TimeWishes, AUnitWithoutTableGetsOneSharedWithTheRingUnitsThatHaveNone)
{
    for (std::uint16_t t = 1; t <= 3; ++t)
        AddUnit(p, t, 1, 1);
    AddUnit(p, 1, 2, 1);
    Couple(p, {1, 2, 3});
    SetTimeWish(p, kUnit, 3, 1, 1, 2); // unit 3 first: table 1 for the ring
    ASSERT_EQ(p.ZeitwunschtabellenZahl, 1);
    EXPECT_EQ(p.Einheiten[1]->Zeitwunschtabelle, 1);
    EXPECT_EQ(p.Einheiten[2]->Zeitwunschtabelle, 1);
    EXPECT_EQ(p.Einheiten[4]->Zeitwunschtabelle, 0);
    EXPECT_EQ(GetTimeWish(p, kUnit, 1, 1, 1), 2) << "the ring shares the table";

    // A ring unit with a table of its own keeps it; only the unit without one gets a new table.
    p.Einheiten[2]->Zeitwunschtabelle = 0;
    p.Einheiten[1]->Zeitwunschtabelle = 0;
    SetTimeWish(p, kUnit, 1, 2, 1, -2);
    EXPECT_EQ(p.ZeitwunschtabellenZahl, 2);
    EXPECT_EQ(p.Einheiten[1]->Zeitwunschtabelle, 2);
    EXPECT_EQ(p.Einheiten[2]->Zeitwunschtabelle, 2);
    EXPECT_EQ(p.Einheiten[3]->Zeitwunschtabelle, 1);
    // Unit tables are indexed by slot: Monday 2 is slot 2 and holds -2 + 3 = 1. The other 48 of
    // the 49 slots hold the neutral 3; index 0 is no slot and is skipped.
    EXPECT_EQ(p.Zeitwunschtabellen[2].Werte[2], 1);
    EXPECT_EQ(std::count(p.Zeitwunschtabellen[2].Werte.begin() + 1, p.Zeitwunschtabellen[2].Werte.end(), 3), 48);

    // A table number beyond the tables counts as none: the unit gets a new table.
    p.Einheiten[4]->Zeitwunschtabelle = 200;
    EXPECT_EQ(GetTimeWish(p, kUnit, 4, 1, 1), 0);
    SetTimeWish(p, kUnit, 4, 1, 1, 1);
    EXPECT_EQ(p.Einheiten[4]->Zeitwunschtabelle, 3);

    TAuswahlMenge units;
    IncludeSetMember(3, units);
    // Period 5, day 2, wish -1; the final 4 is one more unit besides the set. Unit 1 is on another
    // table and is unaffected.
    SetTimeWishForSet(p, kUnit, units, 5, 2, -1, 4);
    EXPECT_EQ(GetTimeWish(p, kUnit, 3, 5, 2), -1);
    EXPECT_EQ(GetTimeWish(p, kUnit, 4, 5, 2), -1);
    EXPECT_EQ(GetTimeWish(p, kUnit, 1, 5, 2), 0);
}

TEST_F(TimeWishes, NoTableBeyondTwoHundredFiftySix)
{
    AddUnit(p, 1, 1, 1);
    // Setting the count is enough to reach the limit; the request is then dropped and the unit
    // stays without a table.
    p.ZeitwunschtabellenZahl = 256;
    testing_support::ScriptedDialogs dialogs;
    dialogs.answer(Button::Ok, "Zuviele Zeitwunschraster!");
    SetTimeWish(p, kUnit, 1, 1, 1, 2);
    EXPECT_EQ(p.Einheiten[1]->Zeitwunschtabelle, 0);
    EXPECT_EQ(p.ZeitwunschtabellenZahl, 256);
}

TEST_F(TimeWishes, WishesForASetOfTeachers)
{
    TAuswahlMenge teachers;
    IncludeSetMember(1, teachers);
    IncludeSetMember(7, teachers); // no teacher 7
    // The number 7 is skipped, and teacher 3 is reached through the last argument although the set
    // lacks it.
    SetTimeWishForSet(p, kTeacher, teachers, 2, 3, 4, 3);
    EXPECT_EQ(GetTimeWish(p, kTeacher, 1, 2, 3), 4);
    EXPECT_EQ(GetTimeWish(p, kTeacher, 2, 2, 3), 0);
    EXPECT_EQ(GetTimeWish(p, kTeacher, 3, 2, 3), 4);
}

TEST_F(TimeWishes, ClearingSlotMarksAlsoRemovesTheTemporaryEntries)
{
    for (int kind : {kClass, kTeacher, kRoom, kSubject})
        SetSlotMark(p, kind, 1, 5, 4, true);
    SetSlotMark(p, kUnit, 1, 5, 4, true);
    EXPECT_FALSE(IsSlotMarked(p, kUnit, 1, 5, 4));
    SetSlotMark(p, kClass, 1, 3, 1, true); // no slot: nothing marked
    EXPECT_EQ(p.Klassen[1]->Zeitwuensche[1][3], 3u);
    const std::size_t slot = p.slotAt(4, 5);
    // -14 is the temporary entry that goes with the marks; -13 on teacher 3 has to survive the
    // clearing.
    p.Klassen[1]->Plan[slot] = -14;
    p.Lehrer[2]->Plan[slot] = -14;
    p.Lehrer[3]->Plan[slot] = -13;
    p.Raeume[1]->Belegung[slot].Lehrer = -14;

    ClearSlotMarks(p);

    for (int kind : {kClass, kTeacher, kRoom}) {
        SCOPED_TRACE(kind);
        EXPECT_FALSE(IsSlotMarked(p, kind, 1, 5, 4));
    }
    EXPECT_TRUE(IsSlotMarked(p, kSubject, 1, 5, 4)) << "subjects keep their marks";
    EXPECT_EQ(p.Klassen[1]->Plan[slot], 0);
    EXPECT_EQ(p.Lehrer[2]->Plan[slot], 0);
    EXPECT_EQ(p.Lehrer[3]->Plan[slot], -13);
    EXPECT_EQ(p.Raeume[1]->Belegung[slot].Lehrer, 0);
}

TEST_F(TimeWishes, DeletingAndPurgingTablesRenumbersEveryReference)
{
    for (std::uint16_t u = 1; u <= 4; ++u)
        AddUnit(p, 1, 1, 1);
    // Setting a wish of 0 also creates a table, so unit u gets table u.
    for (std::uint16_t u = 1; u <= 3; ++u)
        SetTimeWish(p, kUnit, u, 1, 1, u == 1 ? 0 : 2); // tables 1 (neutral), 2 and 3
    p.Einheiten[4]->Zeitwunschtabelle = 3;
    p.Zeitwunschtabellen[3].Name = "drei";
    EXPECT_FALSE(IsTimeWishGridNonNeutral(p, 1));
    EXPECT_TRUE(IsTimeWishGridNonNeutral(p, 2));

    DeleteTimeWishGrid(p, 2); // unit 2 still on it loses its table; table 3 becomes 2
    EXPECT_EQ(p.ZeitwunschtabellenZahl, 2);
    EXPECT_EQ(p.Einheiten[2]->Zeitwunschtabelle, 0);
    EXPECT_EQ(p.Einheiten[3]->Zeitwunschtabelle, 2);
    EXPECT_EQ(p.Einheiten[4]->Zeitwunschtabelle, 2);
    EXPECT_EQ(p.Zeitwunschtabellen[2].Name, "drei");
    EXPECT_EQ(GetTimeWish(p, kUnit, 3, 1, 1), 2);
    // The place freed at the end is emptied, so that a later table 3 does not inherit old values.
    EXPECT_TRUE(p.Zeitwunschtabellen[3].Werte.empty());

    // Tables 1 (used, neutral), 2 (used, not neutral), 3 (used by nobody).
    SetTimeWish(p, kUnit, 2, 1, 1, 0);
    p.Einheiten[2]->Zeitwunschtabelle = 0;
    ASSERT_EQ(p.ZeitwunschtabellenZahl, 3);
    EXPECT_TRUE(IsTimeWishGridUnused(p, 3));
    // Dropping the neutral table 1 changes no wish, since a unit without a table reads 0 as well.
    // Tables 1 and 3 go, so table 2 becomes 1.
    PurgeTimeWishGrids(p);
    EXPECT_EQ(p.ZeitwunschtabellenZahl, 1);
    EXPECT_EQ(p.Einheiten[1]->Zeitwunschtabelle, 0);
    EXPECT_EQ(p.Einheiten[3]->Zeitwunschtabelle, 1);
    EXPECT_EQ(p.Einheiten[4]->Zeitwunschtabelle, 1);
    EXPECT_EQ(p.Zeitwunschtabellen[1].Name, "drei");
    EXPECT_EQ(GetTimeWish(p, kUnit, 4, 1, 1), 2);
}

TEST_F(TimeWishes, AssigningATableToUnitsAndTheirRings)
{
    for (std::uint16_t u = 1; u <= 4; ++u)
        AddUnit(p, u <= 3 ? u : 1, 1, 1);
    Couple(p, {1, 2});
    SetTimeWish(p, kUnit, 3, 1, 1, 2);
    TAuswahlMenge units;
    IncludeSetMember(2, units);
    // Arguments are the set, one extra unit and the table number. Unit 1 is reached through its
    // coupling with unit 2.
    AssignTimeWishGrid(p, units, 0, 1);
    EXPECT_EQ(p.Einheiten[1]->Zeitwunschtabelle, 1);
    EXPECT_TRUE(IsTimeWishGridShared(p, 1)) << "unit 3 outside the coupling uses it too";
    AssignTimeWishGrid(p, TAuswahlMenge{}, 3, 0);
    // Units 1 and 2 still share table 1, but they are one coupling and count as a single user.
    EXPECT_FALSE(IsTimeWishGridShared(p, 1));
    EXPECT_FALSE(IsTimeWishGridShared(p, 3));
    AssignTimeWishGrid(p, units, 0, 5); // no table 5
    EXPECT_EQ(p.Einheiten[2]->Zeitwunschtabelle, 1);

    p.Einheiten[1]->Perioden = 1;
    p.Einheiten[4]->Perioden = 6;
    CollectUsedWeekTypes(p);
    // 1 and 6 have no bit in common and together fill the mask 7.
    EXPECT_EQ(p.BenutzteWochentypen, 7);
}
