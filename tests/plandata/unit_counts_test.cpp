/*
 * Checks the figures that are derived from a plan and stored in or computed for its units: placed
 * hours, pupil counts and sums, counted teacher hours, supervision links and condition references.
 * Each test builds units on a small plan of three classes, three teachers and two subjects,
 * couples some of them into rings, calls one group of functions and compares the result for the
 * units in order. Numbers of units, teachers, classes and subjects start at 1, and 0 stands for
 * none. Much of what is checked is how far a call reaches: the unit itself, the ring units of the
 * same teacher, or the whole ring.
 */
#include "plandata/unit_counts.h"

#include "plandata/program_state.h"
#include "plandata/plan_entries.h"
#include "plandata/program_settings.h"
#include "plandata/tdaten2.h"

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
using ring_fixtures::Place;

namespace {

class UnitCounts : public ::testing::Test {
protected:
    // Program state and settings are global, so they are reset both here and in TearDown; a test
    // may change them, as one does with WissJgst, without affecting the next.
    void SetUp() override
    {
        ResetProgramState();
        programState().Settings = ProgramSettings{};
        plan_fixtures::AddClasses(p, {"5a", "5b", "10a"});
        plan_fixtures::AddTeachers(p, {"T1", "T2", "T3"});
        plan_fixtures::AddSubjects(p, {"M", "Ku"});
    }
    void TearDown() override
    {
        ResetProgramState();
        programState().Settings = ProgramSettings{};
    }
    // Unit u stands at index u - 1 of the returned list, because the loop starts at unit 1. The
    // same holds for pupils() and sums().
    std::vector<int> placed() const
    {
        std::vector<int> counts;
        for (std::size_t u = 1; u <= p.EinheitenZahl; ++u)
            counts.push_back(p.Einheiten[u]->Verplant);
        return counts;
    }
    std::vector<int> pupils() const
    {
        std::vector<int> counts;
        for (std::size_t u = 1; u <= p.EinheitenZahl; ++u)
            counts.push_back(p.Einheiten[u]->Schuelerzahl);
        return counts;
    }
    std::vector<int> sums() const
    {
        std::vector<int> counts;
        for (std::size_t u = 1; u <= p.EinheitenZahl; ++u)
            counts.push_back(p.Einheiten[u]->Schuelersumme);
        return counts;
    }
    std::unique_ptr<tdaten2> plan = std::make_unique<tdaten2>();
    // Must stay below plan: members are initialised in the order of their declaration, and this
    // reference is bound to the object that plan owns.
    tdaten2& p = *plan;
};

} // namespace

TEST_F(UnitCounts, PlacedHoursAreRecountedFromTheTeacherPlans)
{
    AddUnit(p, 1, 1, 1); // 1 and 2 coupled, placed at slots 3 and 4
    AddUnit(p, 2, 2, 1);
    AddUnit(p, 3, 3, 1); // placed at 7 and 40
    AddUnit(p, 1, 3, 2); // not placed
    AddUnit(p, 0, 3, 2); // no teacher
    AddUnit(p, 2, 3, 0); // no subject: incomplete, never counts as placed
    Couple(p, {1, 2});
    for (std::size_t s : {3, 4})
        Place(p, 1, s);
    for (std::size_t s : {7, 40})
        Place(p, 3, s);
    // Unit 6 is written into the teacher plan by hand, so its count of 0 below comes from the
    // missing subject and not from an empty plan.
    p.Lehrer[2]->Plan[9] = 6;
    // 9 differs from each real count here, so a unit that the recount leaves alone can be
    // recognised: unit 5 has no teacher plan to count in and keeps its 9.
    for (std::size_t u = 1; u <= 6; ++u)
        p.Einheiten[u]->Verplant = 9;

    // The answer has to be scripted before the recount, which brings up this message.
    testing_support::ScriptedDialogs dialogs;
    dialogs.answer(Button::Ok, "Error lmax");
    RecountPlacedHours(p);
    EXPECT_EQ(placed(), (std::vector<int>{2, 2, 2, 0, 9, 0}));

    // Teacher 2 still has unit 2 at slots 3 and 4. The recount for unit 1 finds only slot 4 and
    // writes 1 to both units, so the plan of the unit passed in decides for the ring.
    p.Lehrer[1]->Plan[3] = 0; // unit 1 left slot 3 in its teacher's plan only
    RecountUnitPlacedHours(p, 1);
    EXPECT_EQ(placed(), (std::vector<int>{1, 1, 2, 0, 9, 0})) << "the unit's count is stored in its whole ring";
}

TEST_F(UnitCounts, UnplacingAUnitEverywhereTakesOutItsRing)
{
    AddUnit(p, 1, 1, 1);
    AddUnit(p, 2, 2, 1);
    AddUnit(p, 3, 3, 1);
    Couple(p, {1, 2});
    for (std::size_t s : {3, 4, 35})
        Place(p, 1, s);
    // Unit 3 shares slot 4 with the ring but is not coupled to it, so its placement must survive.
    Place(p, 3, 4);
    EXPECT_FALSE(HasFixedPlacement(p, 2));
    // The slot is fixed through unit 1 and queried through unit 2, which shows that the query
    // covers the ring.
    FixUnitAtSlot(p, 1, 35);
    EXPECT_TRUE(HasFixedPlacement(p, 2));

    UnplaceUnitEverywhere(p, 2);

    EXPECT_EQ(placed(), (std::vector<int>{0, 0, 1}));
    for (std::size_t s : {3, 4, 35}) {
        EXPECT_EQ(p.Lehrer[1]->Plan[s], 0);
        EXPECT_EQ(p.Lehrer[2]->Plan[s], 0);
        EXPECT_EQ(p.Klassen[1]->Plan[s], 0);
        EXPECT_EQ(p.Klassen[2]->Plan[s], 0);
    }
    EXPECT_EQ(p.Lehrer[3]->Plan[4], 3);
    EXPECT_FALSE(HasFixedPlacement(p, 2));
}

TEST_F(UnitCounts, PlacementsNeededByHoursBlockSizeAndDoubles)
{
    struct Case {
        int hours, block, minDoubles, placements;
    };
    // Doubles save one placement each: 5 hours with 2 doubles need 5 - 2 = 3. Blocks round up: 5
    // hours in blocks of 2 need 3, and 4 in blocks of 3 need 2. Block 0 works like 1, so 3 hours
    // with 1 double need 2. The result is at least 1, even for 0 hours or for 2 hours with 2
    // doubles.
    const Case cases[] = {
        {5, 1, 2, 3}, {5, 2, 0, 3}, {5, 5, 0, 1}, {4, 3, 0, 2}, {2, 1, 2, 1}, {3, 0, 1, 2}, {0, 1, 0, 1},
    };
    AddUnit(p, 1, 1, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hours) + " hours, block " + std::to_string(c.block));
        p.Einheiten[1]->Wochenstunden = static_cast<std::uint8_t>(c.hours);
        p.Einheiten[1]->Blockgroesse = static_cast<std::uint8_t>(c.block);
        p.Einheiten[1]->MinDoppelstunden = static_cast<std::uint8_t>(c.minDoubles);
        EXPECT_EQ(CountUnitPlacements(p, 1), c.placements);
    }
    // Unit 7 does not exist and still yields the minimum of 1.
    EXPECT_EQ(CountUnitPlacements(p, 7), 1);
    EXPECT_FALSE(TestUnitClassFlagR(p, 1));
    p.Klassen[1]->Klassenflags = 0x800;
    EXPECT_TRUE(TestUnitClassFlagR(p, 1));
    EXPECT_FALSE(TestUnitClassFlagR(p, 0));
}

TEST_F(UnitCounts, PupilSumsCountTheRingUnitsOfOneTeacher)
{
    // Ring 1-2-3-4: teachers T1, T2, T1, T3 with 10, 7, 5 and 3 pupils; unit 5 alone.
    for (auto [t, n] : {std::pair{1, 10}, {2, 7}, {1, 5}, {3, 3}, {2, 20}})
        p.Einheiten[AddUnit(p, static_cast<std::uint16_t>(t), 1, 1)]->Schuelerzahl = static_cast<std::uint8_t>(n);
    Couple(p, {1, 2, 3, 4});

    // Units 1 and 3 belong to T1, so both get 10 + 5 = 15, while the other units keep their 30. In
    // the full update unit 5 stays at 20 although T2 also has unit 2, because it is outside the
    // ring.
    SumCouplingPupilCounts(p, 3);
    EXPECT_EQ(sums(), (std::vector<int>{15, 30, 15, 30, 30})) << "new units start with 30";
    UpdateAllPupilSums(p);
    EXPECT_EQ(sums(), (std::vector<int>{15, 7, 15, 3, 20}));
    p.Einheiten[2]->Schuelerzahl = 1;
    // The call names unit 4 but refreshes the sum of unit 2 as well, so it covers each teacher of
    // the ring.
    UpdateCouplingPupilSums(p, 4);
    EXPECT_EQ(sums(), (std::vector<int>{15, 1, 15, 3, 20}));

    // 200 + 100 = 300 is above the limit, and 255 is stored.
    p.Einheiten[1]->Schuelerzahl = 200;
    p.Einheiten[3]->Schuelerzahl = 100;
    SumCouplingPupilCounts(p, 1);
    EXPECT_EQ(p.Einheiten[1]->Schuelersumme, 255);
    EXPECT_EQ(p.Einheiten[3]->Schuelersumme, 255);
}

TEST_F(UnitCounts, APupilSumIsSpreadOverTheTeachersRingUnits)
{
    for (int i = 0; i < 4; ++i)
        AddUnit(p, i < 3 ? 1 : 2, 1, 1);
    Couple(p, {1, 2, 3, 4});
    // 25 over the three units of T1 gives 8 each with 1 left over, which unit 2 receives. Unit 4
    // has another teacher and keeps 30.
    p.Einheiten[2]->Schuelersumme = 25;
    DistributeStudentCount(p, 2);
    EXPECT_EQ(pupils(), (std::vector<int>{8, 9, 8, 30})) << "the rest goes to the unit itself";

    // The sums of units 1 and 2 compete for the same three units, and the last one spread wins. 26
    // gives 8 each and 2 more for unit 1, hence 10, 8, 8; with unit 2 last it would be 8, 9, 8.
    p.Einheiten[1]->Schuelersumme = 26;
    p.Einheiten[4]->Schuelersumme = 4;
    DistributeAllStudentCounts(p);
    EXPECT_EQ(pupils(), (std::vector<int>{10, 8, 8, 4})) << "unit 1 spreads last";
}

TEST_F(UnitCounts, PupilCountsComeFromThePupilLists)
{
    for (int n = 0; n < 4; ++n)
        p.Schueler.append(p.SchuelerZahl);
    // Appending raises the count, so the count read afterwards is the number of the new list,
    // ready to be stored in Schuelerliste.
    auto list = [&](std::initializer_list<std::size_t> members) {
        TPersonenliste* l = p.Personenlisten.append(p.PersonenlistenZahl);
        l->Art = 1;
        for (std::size_t m : members)
            IncludeSetMember(m, l->Menge);
        return p.PersonenlistenZahl;
    };
    // Ring 1-2-3: units 1 and 3 of T1 with lists, unit 2 of T2; unit 4 of T3 alone.
    AddUnit(p, 1, 1, 1);
    AddUnit(p, 2, 2, 1);
    AddUnit(p, 1, 3, 1);
    AddUnit(p, 3, 3, 1);
    Couple(p, {1, 2, 3});
    p.Einheiten[1]->Schuelerliste = list({1, 2, 3, 9}); // pupil 9 does not exist
    p.Einheiten[3]->Schuelerliste = list({0, 7});       // none of the pupils
    p.Einheiten[4]->Schuelerliste = list({4});
    p.Einheiten[2]->Schuelerliste = 50;                 // a list that does not exist
    p.Einheiten[2]->Schuelerzahl = 12;

    // The call for unit 3 recounts the whole ring but sums only for T1. Unit 1 gets 3, unit 3 gets
    // the minimum of 1 as no listed pupil exists, and unit 2 keeps 12 for want of a list; 3 + 1 =
    // 4 goes to units 1 and 3.
    UpdateUnitPupilCounts(p, 3);
    EXPECT_EQ(pupils(), (std::vector<int>{3, 12, 1, 30}));
    EXPECT_EQ(sums(), (std::vector<int>{4, 30, 4, 30}));

    TAuswahlMenge set;
    for (std::size_t u : {2, 4})
        IncludeSetMember(u, set);
    UpdatePupilCountsForSet(p, set);
    EXPECT_EQ(pupils(), (std::vector<int>{3, 12, 1, 1}));
    EXPECT_EQ(sums(), (std::vector<int>{4, 12, 4, 1}));
}

TEST_F(UnitCounts, CountedHoursByLevelAndByOwnClassCountEachRingOncePerTeacher)
{
    p.Klassen[3]->Jahrgangsstufe = 10;
    p.Klassen[1]->Jahrgangsstufe = 5;
    p.Klassen[2]->Jahrgangsstufe = 5;
    p.Faecher[2]->Wissenschaftlich = 0;
    p.Klassen[3]->Klassenleiter = 1;
    // Ring of T1 in 10a (unit 1) and T1 in 5a (unit 2), subject Ku; T1 alone in 5b (unit 3).
    for (auto [k, d] : {std::pair{3, 3}, {1, 3}, {2, 2}})
        p.Einheiten[AddUnit(p, 1, static_cast<std::uint16_t>(k), 2)]->LehrerDeputat = static_cast<std::uint8_t>(d);
    p.Einheiten[AddUnit(p, 2, 1, 1)]->LehrerDeputat = 4; // T2, academic subject M
    // Both ring units belong to T1 with 3 hours each. They are one lesson for the teacher, so unit
    // 1 counts 3 and unit 2 counts 0.
    Couple(p, {1, 2});

    struct Case {
        const char* name;
        std::size_t unit;
        int level;
        int hours;
    };
    const Case byLevel[] = {
        {"year 10 counts as upper level", 1, 1, 3}, {"nor lower level", 1, 0, 0},
        {"second unit of the ring", 2, 0, 0},       {"lower level", 3, 0, 2},
        {"academic subject", 4, 1, 4},
    };
    for (const Case& c : byLevel) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CountedHoursByLevel(p, c.unit, c.level), c.hours);
    }
    EXPECT_EQ(SumTeacherHoursByLevel(p, 1, 1), 3);
    EXPECT_EQ(SumTeacherHoursByLevel(p, 1, 0), 2);
    // With the limit at 11, year 10 falls to the lower level, and the sum becomes 3 + 2 = 5.
    programState().Settings.WissJgst = 11;
    EXPECT_EQ(SumTeacherHoursByLevel(p, 1, 0), 5);

    EXPECT_EQ(SumTeacherHoursInOwnClasses(p, 1, 1), 0) << "T1 leads 10a but not 5a of the same ring";
    // A ring counts as own only if the teacher leads the classes of both units here. Until 5a is
    // led as well, its 3 hours stay on the other side with the 2 from 5b.
    EXPECT_EQ(SumTeacherHoursInOwnClasses(p, 1, 0), 5);
    p.Klassen[1]->Klassenleiter = 1;
    EXPECT_EQ(SumTeacherHoursInOwnClasses(p, 1, 1), 3);
    EXPECT_EQ(CountedHoursInOwnClass(p, 2, 1), 0);
    EXPECT_EQ(CountedHoursInOwnClass(p, 9, 0), 0);
}

TEST_F(UnitCounts, SupervisedLessonPairs)
{
    for (int i = 0; i < 7; ++i)
        AddUnit(p, 1, 1, 1);
    auto list = [&](std::size_t u) {
        const auto& b = p.Einheiten[u]->Betreut;
        return std::vector<std::uint16_t>(b.begin() + 1, b.end());
    };
    // The mode is the flag that the first argument receives: 256 is 0x100 for a first unit, 512 is
    // 0x200 for a second unit. The other argument gets the opposite flag, and each unit is entered
    // in the other's list.
    EXPECT_TRUE(LinkBetreutUnits(p, 1, 2, 256));
    EXPECT_TRUE(LinkBetreutUnits(p, 3, 1, 512)) << "512: the second argument is the first unit";
    EXPECT_EQ(list(1), (std::vector<std::uint16_t>{2, 3, 0, 0}));
    EXPECT_EQ(list(3), (std::vector<std::uint16_t>{1, 0, 0, 0}));
    EXPECT_EQ(p.Einheiten[1]->Flags & 0x300, 0x100);
    EXPECT_EQ(p.Einheiten[2]->Flags & 0x300, 0x200);

    struct Case {
        const char* name;
        std::size_t a, b;
        int mode;
    };
    const Case refused[] = {
        {"second unit of another pair", 4, 2, 256}, {"other mode", 4, 5, 1},
        {"unit 0", 0, 5, 256},                      {"itself", 4, 4, 256},
        {"beyond the units", 4, 99, 256},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(LinkBetreutUnits(p, c.a, c.b, c.mode));
    }
    EXPECT_EQ(p.Einheiten[4]->Flags & 0x300, 0);
    EXPECT_TRUE(LinkBetreutUnits(p, 1, 4, 256));
    EXPECT_TRUE(LinkBetreutUnits(p, 1, 5, 256));
    EXPECT_FALSE(LinkBetreutUnits(p, 1, 6, 256)) << "four second units at most";

    AddBetreutPartner(p, 6, 7);
    // The repeated call must not enter unit 7 twice.
    AddBetreutPartner(p, 6, 7);
    EXPECT_EQ(list(6), (std::vector<std::uint16_t>{7, 0, 0, 0}));

    // The remaining partners move up to close the gap. Unit 1 keeps its flag as long as it has a
    // partner, while unit 3 has none left and loses it.
    UnlinkBetreutUnits(p, 1, 3);
    EXPECT_EQ(list(1), (std::vector<std::uint16_t>{2, 4, 5, 0}));
    EXPECT_EQ(p.Einheiten[3]->Flags & 0x300, 0);
    EXPECT_EQ(p.Einheiten[1]->Flags & 0x300, 0x100);

    // Unlinking must clear this entry without looking up a unit 999.
    p.Einheiten[1]->Betreut[4] = 999; // a partner beyond the units
    UnlinkAllBetreutUnits(p, 1);
    EXPECT_EQ(list(1), (std::vector<std::uint16_t>{0, 0, 0, 0}));
    EXPECT_EQ(p.Einheiten[1]->Flags & 0x300, 0);
    for (std::size_t u : {2, 4, 5}) {
        EXPECT_EQ(list(u), (std::vector<std::uint16_t>{0, 0, 0, 0}));
        EXPECT_EQ(p.Einheiten[u]->Flags & 0x300, 0);
    }
}

TEST_F(UnitCounts, ConditionDefaultsAndReferencesBeyondTheConditions)
{
    TBedingung* b = p.Bedingungen.append(p.BedingungenZahl);
    b->Name = "X";
    b->Art = 5;
    b->Gewicht = 9;
    b->Einheiten[3] = 7;
    b->Zustand = 0;
    InitCondition(p, 1);
    EXPECT_EQ(b->Name, "");
    EXPECT_EQ(b->Art, 1);
    EXPECT_EQ(b->Gewicht, 0);
    EXPECT_EQ(b->Zustand, 2);
    EXPECT_EQ(b->Einheiten[3], 0);
    // There is only one condition, so the number is out of range; the call merely has to return.
    InitCondition(p, 3000);

    AddUnit(p, 1, 1, 1);
    AddUnit(p, 1, 1, 1);
    p.Einheiten[1]->Bedingung = 1;
    // Condition 2 does not exist, so this reference is reset to 0, while the valid reference of
    // unit 1 stays.
    p.Einheiten[2]->Bedingung = 2;
    DropInvalidUnitConditions(p);
    EXPECT_EQ(p.Einheiten[1]->Bedingung, 1);
    EXPECT_EQ(p.Einheiten[2]->Bedingung, 0);
}
