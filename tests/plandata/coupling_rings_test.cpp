/*
 * Exercises coupled lesson units: walking a ring, renumbering units and couplings, naming,
 * comparing settings, summing up a coupling, and finding its kind and colour. Units, teachers,
 * classes and couplings count from 1, and 0 means none. A unit holds its coupling number in
 * Kopplung and the next unit of its ring in Ringnachfolger, so code that edits one by hand has to
 * keep the other in step, unless a broken ring is the point. The fixture supplies a small plan
 * without units; the table-driven tests build a new plan per case. Expected dialogs have to be
 * scripted before the call that raises them.
 */
#include "plandata/coupling_rings.h"

#include "plandata/program_state.h"
#include "plandata/display_colors.h"
#include "plandata/program_settings.h"
#include "plandata/tdaten2.h"

#include "plan_fixtures.h"
#include "ring_fixtures.h"
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace korva;
using plan_fixtures::AddUnit;
using platform::Button;
using ring_fixtures::Couple;
using ring_fixtures::Place;
using ring_fixtures::RingsAreConsistent;

namespace {

// The four classes, four teachers and three subjects get the numbers 1 upwards in the order of the
// lists. Units are left to the tests, and they too are numbered in the order of the AddUnit calls,
// which is why the tests can name them by plain numbers.
class CouplingRings : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Program state is global and outlives a test, so it is reset before the plan is filled;
        // the settings are then assigned default values explicitly.
        ResetProgramState();
        programState().Settings = ProgramSettings{};
        plan_fixtures::AddClasses(p, {"5a", "5b", "6a", "7a"});
        plan_fixtures::AddTeachers(p, {"T1", "T2", "T3", "T4"});
        plan_fixtures::AddSubjects(p, {"Mathe", "D", "E"});
    }
    void TearDown() override
    {
        // Tests here switch settings such as ZweifachErlaubt and Kopplungsfarbe. Resetting again
        // on the way out keeps those values from reaching tests that run later in the same
        // program.
        ResetProgramState();
        programState().Settings = ProgramSettings{};
    }
    // Returns the unit numbers in walking order, beginning with the given unit, so a comparison
    // checks the order as well as the membership. An uncoupled unit gives a list holding just
    // itself.
    std::vector<std::uint16_t> ring(std::uint16_t unit) const
    {
        std::vector<std::uint16_t> units;
        ForEachRingUnit(p, unit, [&](std::size_t u) { units.push_back(static_cast<std::uint16_t>(u)); });
        return units;
    }
    std::unique_ptr<tdaten2> plan = std::make_unique<tdaten2>();
    // Must stay declared after plan: members are initialised in declaration order, and this
    // reference binds to the object that plan already owns.
    tdaten2& p = *plan;
};

} // namespace

TEST_F(CouplingRings, RingQueriesFollowTheRingAndTreatReferencesBeyondTheTablesAsNone)
{
    AddUnit(p, 1, 1, 1);
    AddUnit(p, 2, 2, 1);
    AddUnit(p, 3, 3, 2);
    Couple(p, {1, 2});
    EXPECT_TRUE(AreInSameCoupling(p, 1, 2));
    // A unit counts as being in the same coupling as itself, even when it is uncoupled like unit
    // 3.
    EXPECT_TRUE(AreInSameCoupling(p, 3, 3));
    EXPECT_FALSE(AreInSameCoupling(p, 1, 3));
    EXPECT_FALSE(AreInSameCoupling(p, 1, 4)); // no unit 4
    // The search starts at unit 2 but finds class 1 at unit 1: the answer covers the whole ring,
    // not just the unit that is passed in.
    EXPECT_TRUE(DoesRingContainClass(p, 2, 1));
    EXPECT_TRUE(DoesRingContainTeacher(p, 1, 2));
    EXPECT_FALSE(DoesRingContainTeacher(p, 3, 1));
    EXPECT_FALSE(DoesRingContainClass(p, 1, 9));

    // A coupling number beyond the couplings counts as none; a successor beyond the units ends
    // the walk instead of being followed.
    p.Einheiten[3]->Kopplung = 7;
    p.Einheiten[3]->Ringnachfolger = 2000;
    // Units 1 and 3 now carry the same number 7. Equal numbers must not join them, because the
    // plan has only one coupling.
    p.Einheiten[1]->Kopplung = 7;
    EXPECT_FALSE(AreInSameCoupling(p, 1, 3));
    EXPECT_EQ(CouplingOfUnit(p, 3), 0);
    EXPECT_EQ(ring(3), (std::vector<std::uint16_t>{3}));
    // A ring that never comes back to its start is walked at most once per unit.
    p.Einheiten[1]->Ringnachfolger = 2;
    // Unit 1 leads into the loop 2 -> 3 -> 2, so the start is never met again. The walk has to
    // stop by count, after the three units the plan has.
    p.Einheiten[2]->Ringnachfolger = 3;
    p.Einheiten[3]->Ringnachfolger = 2;
    EXPECT_EQ(ring(1).size(), 3u);
}

// After the reorder the numbers 1 to LeiteinheitenZahl belong to lead units: one per coupling,
// plus the uncoupled units. Two couplings and two uncoupled units give 4 here, so the uncoupled
// unit 6 has to move forward and the ring member 3 makes room for it. Everything that stores a
// unit number must follow: rings, plans, supervised pairs and conditions.
TEST_F(CouplingRings, ReorderingPutsOneLeadUnitPerCouplingFirstAndRenumbersEveryReference)
{
    // Units 1 and 3 in coupling 1, 2 and 5 in coupling 2, 4 and 6 uncoupled.
    for (auto [t, k] : {std::pair{1, 1}, {2, 2}, {3, 3}, {1, 4}, {4, 2}, {2, 1}})
        AddUnit(p, static_cast<std::uint16_t>(t), static_cast<std::uint16_t>(k), 1);
    Couple(p, {1, 3});
    Couple(p, {2, 5});
    Place(p, 1, 4);  // ring 1-3 at slot 4
    Place(p, 6, 9);  // unit 6 at slot 9
    p.Einheiten[3]->Betreut[1] = 6; // supervised-lesson pair 3 / 6
    p.Einheiten[6]->Betreut[1] = 3;
    TBedingung* condition = p.Bedingungen.append(p.BedingungenZahl);
    // Units 3 and 6 are the two that trade numbers, so the condition shows whether its references
    // are rewritten. Index 0 of the list is not used.
    condition->Einheiten = {0, 3, 6, 0, 0, 0, 0};
    // A marker that travels with the record: wherever 66 turns up after the reorder is where old
    // unit 6 went.
    p.Einheiten[6]->Fremdnummer = 66;

    ReorderUnitsByCoupling(p);

    EXPECT_EQ(p.LeiteinheitenZahl, 4);
    EXPECT_TRUE(RingsAreConsistent(p));
    // Old unit 6 is now unit 3, old unit 3 is unit 6; the rest keep their numbers.
    EXPECT_EQ(p.Einheiten[3]->Fremdnummer, 66);
    EXPECT_EQ(p.Einheiten[3]->Kopplung, 0);
    EXPECT_EQ(ring(1), (std::vector<std::uint16_t>{1, 6}));
    EXPECT_EQ(ring(2), (std::vector<std::uint16_t>{2, 5}));
    // The plans store unit numbers per slot. Ring 1-3 sits at slot 4, so the entries of teacher 3
    // and class 3 turn from 3 into 6, while those of unit 1 stay as they are.
    EXPECT_EQ(p.Lehrer[3]->Plan[4], 6);
    EXPECT_EQ(p.Klassen[3]->Plan[4], 6);
    EXPECT_EQ(p.Lehrer[1]->Plan[4], 1);
    // Old unit 6 joins teacher 2 and class 1, so slot 9 has to change from 6 to 3 in both of their
    // plans.
    EXPECT_EQ(p.Lehrer[2]->Plan[9], 3);
    EXPECT_EQ(p.Klassen[1]->Plan[9], 3);
    // Record and content both change here: old unit 3 pointed to 6, and now, as unit 6, it points
    // to 3. If only the records moved, both would end up pointing to themselves.
    EXPECT_EQ(p.Einheiten[6]->Betreut[1], 3);
    EXPECT_EQ(p.Einheiten[3]->Betreut[1], 6);
    EXPECT_EQ(condition->Einheiten[1], 6);
    EXPECT_EQ(condition->Einheiten[2], 3);
    // Every non-lead unit reaches its lead unit on the ring.
    EXPECT_EQ(FindCouplingLeadUnit(p, 6), 1u);
    EXPECT_EQ(FindCouplingLeadUnit(p, 5), 2u);
    // Unit 4 is uncoupled and is therefore its own lead unit.
    EXPECT_EQ(FindCouplingLeadUnit(p, 4), 4u);
}

// Three units in each case. Without couplings all three are leads and unit 3 stays where it is.
// With 1 and 2 coupled there are two leads, one for the ring and unit 3, so unit 3 has to move
// down to number 2 to keep the leads together at the front.
TEST_F(CouplingRings, ReorderingTheSmallestCasesOfTheRule)
{
    struct Case {
        const char* name;
        bool coupleFirstTwo;
        std::uint16_t leads;
        std::uint16_t uncoupledAfter; // the number the uncoupled unit has afterwards
    };
    const Case cases[] = {
        {"no couplings", false, 3, 3},
        {"units 1 and 2 coupled, 3 alone", true, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tdaten2 q;
        plan_fixtures::AddClasses(q, {"5a", "5b", "6a"});
        plan_fixtures::AddTeachers(q, {"T1", "T2", "T3"});
        plan_fixtures::AddSubjects(q, {"M"});
        for (std::uint16_t u = 1; u <= 3; ++u)
            AddUnit(q, u, u, 1);
        q.Einheiten[3]->Fremdnummer = 33;
        if (c.coupleFirstTwo)
            Couple(q, {1, 2});
        ReorderUnitsByCoupling(q);
        EXPECT_EQ(q.LeiteinheitenZahl, c.leads);
        EXPECT_EQ(q.Einheiten[c.uncoupledAfter]->Fremdnummer, 33);
        EXPECT_TRUE(RingsAreConsistent(q));
    }
}

// The swap is turned down with a warning, returns false and leaves the ring in its order. A unit
// paired with itself is treated the same way.
TEST_F(CouplingRings, SwappingTwoUnitsOfOneCouplingIsRefused)
{
    AddUnit(p, 1, 1, 1);
    AddUnit(p, 2, 2, 1);
    Couple(p, {1, 2});
    testing_support::ScriptedDialogs dialogs;
    // Two answers, one for each of the two refused calls below.
    dialogs.answer(Button::Cancel, "Gleich").answer(Button::Cancel, "Gleich");
    EXPECT_FALSE(SwapUnits(p, 1, 2));
    EXPECT_FALSE(SwapUnits(p, 1, 1));
    EXPECT_EQ(dialogs.messages()[0].icon, platform::MessageIcon::Warning);
    EXPECT_EQ(ring(1), (std::vector<std::uint16_t>{1, 2}));
}

// Coupling numbers stay free of gaps: the last coupling takes over the deleted number, and its
// units are rewritten to match. Of three couplings, deleting 1 turns coupling 3 into 1, so units 5
// and 6 carry 1 afterwards and the name "letzte" moves along.
TEST_F(CouplingRings, DeletingACouplingMovesTheLastCouplingIntoItsNumber)
{
    // The remainder keeps teacher and class within the fixture's four: unit 4 gets number 4, unit
    // 5 starts again at 1.
    for (std::uint16_t u = 1; u <= 6; ++u)
        AddUnit(p, static_cast<std::uint16_t>((u - 1) % 4 + 1), static_cast<std::uint16_t>((u - 1) % 4 + 1), 1);
    Couple(p, {1, 2});
    Couple(p, {3, 4});
    const std::uint16_t last = Couple(p, {5, 6});
    SetCouplingName(p, last, "letzte");
    SetCouplingName(p, 1, "erste");

    // Coupling 1 is deleted while its units still carry it: they become uncoupled.
    DeleteCoupling(p, 1);
    EXPECT_EQ(p.KopplungenZahl, 2);
    EXPECT_EQ(GetCouplingName(p, 1), "letzte");
    EXPECT_EQ(p.Einheiten[5]->Kopplung, 1);
    EXPECT_EQ(p.Einheiten[6]->Kopplung, 1);
    EXPECT_EQ(p.Einheiten[1]->Kopplung, 0);
    EXPECT_EQ(ring(1), (std::vector<std::uint16_t>{1}));
    // The place the last coupling came from must be null, so that the moved coupling is not
    // reachable under two numbers.
    EXPECT_EQ(p.Kopplungen[3], nullptr);
    EXPECT_TRUE(RingsAreConsistent(p));

    // Deleting the last coupling only frees it.
    for (std::uint16_t u : {3, 4}) {
        // Uncoupling by hand takes both fields: no coupling number, and a successor that is the
        // unit itself, which makes it a ring of one.
        p.Einheiten[u]->Kopplung = 0;
        p.Einheiten[u]->Ringnachfolger = u;
    }
    DeleteCoupling(p, 2);
    EXPECT_EQ(p.KopplungenZahl, 1);
    EXPECT_EQ(p.Kopplungen[2], nullptr);
    EXPECT_EQ(p.Einheiten[5]->Kopplung, 1);

    // Number 0 and a number beyond the count are ignored. The record at index 0 exists but is no
    // coupling, and it has to survive the call.
    DeleteCoupling(p, 0);
    DeleteCoupling(p, 5);
    EXPECT_EQ(p.KopplungenZahl, 1);
    EXPECT_NE(p.Kopplungen[0], nullptr);
}

// A coupling needs at least two units to be kept. Number 1 has none and number 2 has one, so both
// go, and the third coupling slides down to number 1 together with its name and the references of
// its units.
TEST_F(CouplingRings, UnusedCouplingsAreRemovedAndTheirSingleUnitsUncoupled)
{
    for (std::uint16_t u = 1; u <= 3; ++u)
        AddUnit(p, u, u, 1);
    std::uint16_t empty = 0;
    // The new coupling's number comes back through the second argument.
    AddCoupling(p, empty);                 // coupling 1: no unit
    Couple(p, {1});                        // coupling 2: one unit
    const std::uint16_t kept = Couple(p, {2, 3}); // coupling 3
    SetCouplingName(p, kept, "bleibt");

    RemoveUnusedCouplings(p);

    EXPECT_EQ(p.KopplungenZahl, 1);
    EXPECT_EQ(GetCouplingName(p, 1), "bleibt");
    EXPECT_EQ(p.Einheiten[1]->Kopplung, 0);
    EXPECT_EQ(p.Einheiten[2]->Kopplung, 1);
    EXPECT_TRUE(RingsAreConsistent(p));
}

// Mode 1 counts p1 to p99 and then goes on with k1. Mode 2 builds on the subject and the year
// level, Ma11 for Mathe in year 11, and counts on from there. Any name another coupling already
// has is skipped, and a mode without a rule gives an empty name.
TEST_F(CouplingRings, GeneratedNamesTakeTheFirstFreeIdentifier)
{
    AddUnit(p, 1, 1, 1);
    p.Klassen[1]->Jahrgangsstufe = 11;
    struct Case {
        const char* name;
        std::vector<std::string> taken;
        int mode;
        std::string expected;
    };
    // Takes the complete p series, which is what forces mode 1 on to the next letter.
    std::vector<std::string> allP;
    for (int n = 1; n <= 99; ++n)
        allP.push_back("p" + std::to_string(n));
    // The case with "ma12" shows that upper and lower case count as different: Ma11 is taken and
    // is skipped, but "ma12" does not block Ma12.
    const Case cases[] = {
        {"mode 1 without couplings", {}, 1, "p1"},
        {"mode 1 with p1 taken", {"p1"}, 1, "p2"},
        {"mode 1 with every p taken", allP, 1, "k1"},
        {"mode 2 subject and year digit", {}, 2, "Ma11"},
        {"mode 2 with Ma11 taken", {"Ma11", "ma12"}, 2, "Ma12"},
        {"another mode", {}, 3, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tdaten2 q;
        plan_fixtures::AddClasses(q, {"11a"});
        plan_fixtures::AddTeachers(q, {"T1"});
        plan_fixtures::AddSubjects(q, {"Mathe"});
        AddUnit(q, 1, 1, 1);
        q.Klassen[1]->Jahrgangsstufe = 11;
        // Names belong to couplings, so a taken name needs a coupling of its own to hold it.
        for (const std::string& name : c.taken) {
            std::uint16_t k = 0;
            AddCoupling(q, k);
            SetCouplingName(q, k, name);
        }
        EXPECT_EQ(GenerateCouplingName(q, 1, c.mode), c.expected);
    }
    std::uint16_t k = 0;
    AddCoupling(p, k);
    // The arguments run mode, coupling, unit, whereas GenerateCouplingName takes the unit before
    // the mode.
    EXPECT_TRUE(AssignGeneratedCouplingName(p, 2, k, 1));
    EXPECT_EQ(GetCouplingName(p, k), "Ma11");
    // Names are cut to seven characters, the space included: "zu lang" is what remains.
    SetCouplingName(p, k, "zu langer Name");
    EXPECT_EQ(GetCouplingName(p, k), "zu lang");
    // Mode 3 yields no name, so the assignment reports false.
    EXPECT_FALSE(AssignGeneratedCouplingName(p, 3, k, 1));
    EXPECT_EQ(GetCouplingName(p, 0), "");
}

// The result is a set of bits, one per kind of difference. Both units start with like settings and
// the case changes the second one, so the expected value is the bit of that setting.
TEST_F(CouplingRings, ComparingUnitSettingsNamesEachDifference)
{
    struct Case {
        const char* name;
        void (*change)(TEinheit& second);
        bool sameTeacherAndClass;
        std::uint16_t expected;
    };
    // Value 4 in Setzflags is left out of the comparison, while value 2 is reported as 0x4. Bits
    // add up: the repeated teacher and class give 0x400, and the flag 0x40 on one unit adds 0x100,
    // which makes 0x500.
    const Case cases[] = {
        {"equal units", [](TEinheit&) {}, false, 0},
        {"weekly hours", [](TEinheit& e) { e.Wochenstunden = 3; }, false, 0x8000},
        {"minimal doubles", [](TEinheit& e) { e.MinDoppelstunden = 1; }, false, 0x1},
        {"placing flags but block-only", [](TEinheit& e) { e.Setzflags = 4; }, false, 0},
        {"placing flags", [](TEinheit& e) { e.Setzflags = 2; }, false, 0x4},
        {"time setting value", [](TEinheit& e) { e.ZeitvorgabeWert = 5; }, false, 0x1000},
        {"condition on one side only", [](TEinheit& e) { e.Bedingung = 1; }, false, 0},
        {"same teacher and class", [](TEinheit&) {}, true, 0x400},
        {"same teacher, teacher deputat by hand", [](TEinheit& e) { e.Flags = 0x40; }, true, 0x500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tdaten2 q;
        plan_fixtures::AddClasses(q, {"5a", "5b"});
        plan_fixtures::AddTeachers(q, {"T1", "T2"});
        plan_fixtures::AddSubjects(q, {"M"});
        AddUnit(q, 1, 1, 1);
        AddUnit(q, c.sameTeacherAndClass ? 1 : 2, c.sameTeacherAndClass ? 1 : 2, 1);
        c.change(*q.Einheiten[2]);
        TAuswahlMenge both;
        IncludeSetMember(1, both);
        IncludeSetMember(2, both);
        EXPECT_EQ(CompareUnitSettings(q, both, programState().Settings), c.expected);
    }
    // With a single unit in the set there is nothing to compare it with, so the result is 0.
    TAuswahlMenge one;
    IncludeSetMember(1, one);
    AddUnit(p, 1, 1, 1);
    EXPECT_EQ(CompareUnitSettings(p, one, programState().Settings), 0);

    // With the setting on, the same teacher and class twice is no difference.
    programState().Settings.ZweifachErlaubt = true;
    // Repeats teacher 1 and class 1, which gave 0x400 under the default settings in the cases
    // above.
    AddUnit(p, 1, 1, 1);
    IncludeSetMember(2, one);
    EXPECT_EQ(CompareUnitSettings(p, one, programState().Settings), 0);
}

// Checks one coupling and then the whole plan. The fourth argument of CheckCouplingSettings is the
// settings, the third decides whether a difference is also shown in a dialog; the returned bits
// are the same either way.
TEST_F(CouplingRings, CouplingSettingDifferencesAreReportedOnRequest)
{
    for (std::uint16_t u = 1; u <= 14; ++u)
        AddUnit(p, static_cast<std::uint16_t>(u % 2 + 1), static_cast<std::uint16_t>(u % 2 + 1), 1);
    for (std::uint16_t k = 0; k < 7; ++k) {
        // k = 0 joins units 1 and 2, k = 6 joins 13 and 14, so the couplings K1 to K7 are pairs of
        // neighbouring units.
        const std::uint16_t c = Couple(p, {static_cast<std::uint16_t>(2 * k + 1), static_cast<std::uint16_t>(2 * k + 2)});
        SetCouplingName(p, c, "K" + std::to_string(c));
        p.Einheiten[2 * k + 2]->Blockgroesse = 2; // every coupling differs in block size
    }
    // Gives K1 a second difference next to the block size. Its result therefore has two bits set,
    // 0x0A, and its message two lines.
    p.Einheiten[2]->MaxDoppelstunden = 1;

    EXPECT_EQ(CheckCouplingSettings(p, 1, false, programState().Settings), 0x0A);
    // Coupling 0 stands for none: the result is 0 and no dialog may appear, although reporting is
    // switched on.
    EXPECT_EQ(CheckCouplingSettings(p, 0, true, programState().Settings), 0);
    testing_support::ScriptedDialogs dialogs;
    dialogs.answer(Button::Ok, "Innerhalb der Kopplung        K1\r\ngibt es unterschiedliche Einstellungen f\xFCr:");
    EXPECT_EQ(CheckCouplingSettings(p, 1, true, programState().Settings), 0x0A);
    const std::string& text = dialogs.messages()[0].text;
    // The literal is split after \xDF because the following e would otherwise be read as another
    // hex digit.
    EXPECT_NE(text.find(" - die Maximalzahl an Doppelstunden\r\n - die Blockgr\xF6\xDF" "en\r\n"), std::string::npos);
    // The minimum of double lessons is equal in both units, so the message must not mention it.
    EXPECT_EQ(text.find("Mindestzahl"), std::string::npos);
    EXPECT_EQ(dialogs.messages()[0].icon, platform::MessageIcon::None);

    // Names are padded to six characters and the line breaks after five of them, so seven
    // couplings fill one line and start a second.
    dialogs.answer(Button::Ok, "K1    K2    K3    K4    K5\r\nK6    K7\r\n");
    EXPECT_FALSE(CheckAllCouplingSettings(p, programState().Settings));
    for (std::uint16_t u = 1; u <= 14; ++u)
        p.Einheiten[u]->Blockgroesse = 1;
    p.Einheiten[2]->MaxDoppelstunden = 0;
    EXPECT_TRUE(CheckAllCouplingSettings(p, programState().Settings));
}

// The walk starts at info.Einheit, so it runs 2, 3, 4, 1, and the lists keep the order of first
// appearance: teachers 2, 1, 3 and classes 2, 1, 3. Unit 1 adds no new teacher or class.
TEST_F(CouplingRings, TheCouplingSummaryListsTeachersClassesAndGroupsOnce)
{
    // Ring 1 -> 2 -> 3 -> 4: teachers T1, T2, T1, T3; classes 5a, 5b, 5a, 6a; groups 1, 2, -, 1.
    AddUnit(p, 1, 1, 1);
    AddUnit(p, 2, 2, 1);
    AddUnit(p, 1, 1, 2);
    AddUnit(p, 3, 3, 1);
    Couple(p, {1, 2, 3, 4});
    p.Einheiten[1]->Fachraumgruppe = 1;
    p.Einheiten[2]->Fachraumgruppe = 2;
    p.Einheiten[4]->Fachraumgruppe = 1;
    p.Lehrer[3]->Lehrerraum = 2;
    TKopplungsInfo info;
    info.Einheit = 2;
    BuildCouplingInfo(p, info);
    EXPECT_EQ(info.Lehrerzahl, 3);
    // Entries begin at index 1, and the 0 in fourth place shows that nothing follows the third.
    EXPECT_EQ((std::vector<std::uint16_t>(info.Lehrer.begin() + 1, info.Lehrer.begin() + 5)),
              (std::vector<std::uint16_t>{2, 1, 3, 0}));
    EXPECT_EQ((std::vector<std::uint16_t>(info.Klassen.begin() + 1, info.Klassen.begin() + 5)),
              (std::vector<std::uint16_t>{2, 1, 3, 0}));
    EXPECT_EQ(info.LehrerEinheit[2], 3); // T1 was found through unit 3, without group
    EXPECT_EQ(info.LehrerGruppe[2], 0);
    EXPECT_EQ(info.Gruppenzahl, 2);
    EXPECT_EQ(info.Gruppen[1].Gruppe, 2);
    EXPECT_EQ(info.Gruppen[2].Gruppe, 1);
    // Units 4 and 1 both carry group 1, yet the count is 1: teacher T1 of unit 1 is already listed
    // through unit 3.
    EXPECT_EQ(info.Gruppen[2].Anzahl, 1);
    // T3 is the one teacher of the ring that was given a Lehrerraum.
    EXPECT_EQ(info.Raumlehrerzahl, 1);

    // 3 classes, 3 teachers, 2 groups, 2 hours: 30 + 30 + 10 + 2 - 20; a condition of three
    // units adds 15, a double-only unit 3.
    EXPECT_EQ(ComputeUnitPlacementWeight(p, 2), 52);
    TBedingung* condition = p.Bedingungen.append(p.BedingungenZahl);
    condition->Einheiten = {0, 1, 2, 0, 3, 4, 0};
    p.Einheiten[2]->Bedingung = 1;
    p.Einheiten[2]->MaxDoppelstunden = 1;
    EXPECT_EQ(ComputeUnitPlacementWeight(p, 2), 70);
    // A number beyond the units weighs 0 instead of being looked up.
    EXPECT_EQ(ComputeUnitPlacementWeight(p, 99), 0);
    // 250 hours in place of 2 lift the sum above 300, and the weight stops at 255.
    p.Einheiten[2]->Wochenstunden = 250;
    EXPECT_EQ(ComputeUnitPlacementWeight(p, 2), 255);
}

// One teacher more than the summary can hold. It then gives a warning and reports 0 teachers
// rather than a list cut off at forty.
TEST_F(CouplingRings, TheSummaryStopsAtFortyTeachersWithAWarning)
{
    tdaten2 q;
    plan_fixtures::AddClasses(q, {"5a"});
    plan_fixtures::AddSubjects(q, {"M"});
    std::vector<std::uint16_t> units;
    for (int t = 1; t <= 41; ++t) {
        // Stops the test if a teacher cannot be added, since the unit made next refers to that
        // teacher by number.
        ASSERT_TRUE(AddTeacher(q, "L" + std::to_string(t)));
        units.push_back(AddUnit(q, static_cast<std::uint16_t>(t), 1, 1));
    }
    std::uint16_t k = 0;
    AddCoupling(q, k);
    for (std::size_t i = 0; i < units.size(); ++i) {
        q.Einheiten[units[i]]->Kopplung = k;
        // Closes the ring by hand: the last unit has i = 40, and (40 + 1) % 41 = 0 leads back to
        // the first.
        q.Einheiten[units[i]]->Ringnachfolger = units[(i + 1) % units.size()];
    }
    testing_support::ScriptedDialogs dialogs;
    // The message names the coupling by teacher and class of unit 1, where the summary starts.
    dialogs.answer(Button::Ok, "Max. Zahl von Einheiten pro Kopplung\r\nist bei L1 5a \xFC" "berschritten");
    TKopplungsInfo info;
    info.Einheit = 1;
    BuildCouplingInfo(q, info);
    EXPECT_EQ(info.Lehrerzahl, 0);
    EXPECT_EQ(dialogs.messages()[0].icon, platform::MessageIcon::Warning);
}

TEST_F(CouplingRings, CouplingKindsByClassGroupsAndSupervisedUnits)
{
    // 5a and 5b are partial classes of 7a; 6a is unrelated.
    p.Klassen[1]->Stammklasse = 4;
    p.Klassen[2]->Stammklasse = 4;
    struct Case {
        const char* name;
        std::vector<std::uint16_t> classes;
        // Runs parallel to classes: entry i holds the flags of unit i + 1, so both lists need the
        // same length.
        std::vector<std::uint16_t> flags;
        int kind;
    };
    // Among related classes the flags decide: 0x100 beside 0x200 gives 2, 0x200 on both units
    // gives 1, and no flags give 4. Unrelated classes with plain units give 1 as well, so kind 1
    // alone does not tell which of the two applies.
    const Case cases[] = {
        {"uncoupled", {1}, {0}, 0},
        {"related classes, plain units", {1, 2}, {0, 0}, 4},
        {"related classes with a second unit", {1, 2}, {0x100, 0x200}, 2},
        {"related classes, only second units", {1, 2}, {0x200, 0x200}, 1},
        {"unrelated classes", {1, 3}, {0, 0}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tdaten2 q;
        plan_fixtures::AddClasses(q, {"5a", "5b", "6a", "7a"});
        plan_fixtures::AddTeachers(q, {"T1", "T2"});
        plan_fixtures::AddSubjects(q, {"M"});
        q.Klassen[1]->Stammklasse = 4;
        q.Klassen[2]->Stammklasse = 4;
        for (std::size_t i = 0; i < c.classes.size(); ++i)
            q.Einheiten[AddUnit(q, static_cast<std::uint16_t>(i + 1), c.classes[i], 1)]->Flags = c.flags[i];
        if (c.classes.size() > 1)
            Couple(q, {1, 2});
        EXPECT_EQ(GetCouplingKind(q, 1), c.kind);
    }
}

// Three sources, three different colours, so the result tells where it came from: 0xC0C0C0 is the
// general coupling colour, 0x0000FF the coupling's own and 0x808080 the one for supervised units.
TEST_F(CouplingRings, CouplingColours)
{
    programState().pcKopplung = 0xC0C0C0;
    // Kept so that the last line of the test can put the shared colour back.
    const Color savedBetreut = programState().Colors.pcPlBetreut;
    programState().Colors.pcPlBetreut = 0x808080;
    AddUnit(p, 1, 1, 1);
    AddUnit(p, 2, 2, 1);
    AddUnit(p, 3, 3, 1);
    const std::uint16_t k = Couple(p, {1, 2});
    p.Kopplungen[k]->Farbe = 0x0000FF;
    p.Einheiten[3]->Flags = 0x100;
    struct Case {
        const char* name;
        bool isCoupling;
        std::size_t number;
        bool useCouplingColour;
        bool settingOn;
        std::uint32_t expected;
    };
    // A unit shows its coupling's colour only if both the argument and the setting allow it. For a
    // coupling itself the argument alone decides, as the case with the setting off still gives
    // 0x0000FF. A number beyond the table falls back to the general colour.
    const Case cases[] = {
        {"coupled unit", false, 1, true, true, 0x0000FF},
        {"coupled unit without coupling colour", false, 1, false, true, 0xC0C0C0},
        {"coupled unit with the setting off", false, 1, true, false, 0xC0C0C0},
        {"supervised uncoupled unit", false, 3, true, true, 0x808080},
        {"coupling", true, k, true, false, 0x0000FF},
        {"coupling without its colour", true, k, false, true, 0xC0C0C0},
        {"coupling beyond the table", true, 9, true, true, 0xC0C0C0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        programState().Settings.Kopplungsfarbe = c.settingOn;
        EXPECT_EQ(GetCouplingColor(p, c.isCoupling, c.number, c.useCouplingColour), c.expected);
    }
    programState().Colors.pcPlBetreut = savedBetreut;
}
