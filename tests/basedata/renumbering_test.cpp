/*
 * Checks that deleting, inserting, moving and renumbering the entries of a plan's tables carries
 * the references along. The broad tests take a Snapshot with the affected entity left out, make
 * the change and require an equal Snapshot afterwards; the narrower ones pin exact numbers in
 * cells, rings, groups, rooms and counts. RenumberingTest works on a small school, FilledPlanTest
 * on a plan with something in each table. Loops that run several changes on one plan copy it first
 * and copy it back at the end of each pass, so that no case starts from the leftovers of another.
 */
#include "reference_snapshot.h"
#include "ring_fixtures.h"
#include "school_fixture.h"

#include "basedata/renumbering.h"

#include "failing_new.h"

#include "plandata/program_state.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/rooms_at_slots.h"

#include <functional>

namespace basedata_testing {
namespace {

// Builds the school anew for each test, so a test may delete and rewire as it likes. Literal
// numbers in the tests, such as room 2 or class 5, depend on the order in which this school's
// entries are created.
class RenumberingTest : public SchoolTest {
protected:
    void SetUp() override { buildSchool(); }
};

// One row of the deletion table. The victim must name the same entity that remove deletes, because
// the expected snapshot leaves out exactly that one. Both callbacks take the fixture and not the
// plan, since the entity numbers are members of the fixture.
struct DeletionCase {
    const char* what;
    Excluded victim;
    std::function<void(RenumberingTest&)> remove;
    // What the caller does first (taking the unit's lessons out).
    std::function<void(RenumberingTest&)> prepare = [](RenumberingTest&) {};
};

// Deleting any entity leaves every other reference pointing at the element it pointed at, and
// references to the deleted one read as none.
TEST_F(RenumberingTest, EveryReferenceFollowsADeletion)
{
    // Units are named by foreign number: "u105" is unit 5 before the deletion, and the name stays
    // unambiguous when unit 10 takes over number 5. The rows cover a first, a middle and a last
    // entry, because each makes a different set of numbers change.
    const std::vector<DeletionCase> cases = {
        {"unit 5 (unit 10 moves in)", {'U', "u105"}, [](RenumberingTest& t) { DeleteLessonUnit(t.plan(), t.u5, true); }},
        {"last unit", {'U', "u110"}, [](RenumberingTest& t) { DeleteLessonUnit(t.plan(), t.u10, false); },
         [](RenumberingTest& t) { RemoveUnitFromSlot(t.plan(), t.u10, 20); }},
        {"class 6a", {'K', "6a"}, [](RenumberingTest& t) { DeleteClass(t.plan(), t.k6a); }},
        {"first class", {'K', "5a"}, [](RenumberingTest& t) { DeleteClass(t.plan(), t.k5a); }},
        {"teacher C", {'T', "C"}, [](RenumberingTest& t) { DeleteTeacher(t.plan(), t.c); }},
        {"subject D", {'F', "D"}, [](RenumberingTest& t) { DeleteSubject(t.plan(), t.fD); }},
        {"subject M", {'F', "M"}, [](RenumberingTest& t) { DeleteSubject(t.plan(), t.fM); }},
        {"room R2", {'R', "R2"}, [](RenumberingTest& t) { DeleteRoom(t.plan(), 2); }},
        {"special hour AG2", {'S', "AG2"}, [](RenumberingTest& t) { DeleteSpecialHour(t.plan(), t.ag2); }},
    };
    for (const DeletionCase& test : cases) {
        SCOPED_TRACE(test.what);
        auto original = testing_support::CopyOf(plan());
        test.prepare(*this);
        // Taken after prepare, so that lessons the caller takes out are missing on both sides, and
        // before remove, while the victim still exists and can be left out by name.
        const std::vector<std::string> expected = Snapshot(plan(), test.victim);
        test.remove(*this);
        // No exclusion on this side: references to the deleted entity must read as none by
        // themselves. One left on its old number would show whichever element has moved there, and
        // the comparison fails.
        const std::vector<std::string> actual = Snapshot(plan());
        EXPECT_TRUE(expected == actual) << SnapshotDifference(expected, actual);
        EXPECT_TRUE(ring_fixtures::RingsAreConsistent(plan()));
        // An ASSERT, because the remaining rows would give meaningless results on a plan that was
        // not restored.
        ASSERT_TRUE(CopyPlanData(*original, plan()));
    }
}

TEST_F(RenumberingTest, DeletionShrinksTheTableByOne)
{
    const tdaten2& p = plan();
    // make_tuple copies the counts, while p is a reference and sees the deletions below; that is
    // why the same fields can be compared with themselves later.
    const auto before = std::make_tuple(p.EinheitenZahl, p.KlassenZahl, p.LehrerZahl, p.FaecherZahl, p.RaeumeZahl,
                                        p.SonderstundenMax);
    DeleteLessonUnit(plan(), u5, true);
    DeleteClass(plan(), k6a);
    DeleteTeacher(plan(), c);
    DeleteSubject(plan(), fD);
    DeleteRoom(plan(), 2);
    DeleteSpecialHour(plan(), ag2);
    EXPECT_EQ(std::make_tuple(p.EinheitenZahl, p.KlassenZahl, p.LehrerZahl, p.FaecherZahl, p.RaeumeZahl, p.SonderstundenMax),
              std::make_tuple(std::get<0>(before) - 1, std::get<1>(before) - 1, std::get<2>(before) - 1,
                              std::get<3>(before) - 1, std::get<4>(before) - 1, std::get<5>(before) - 1));
    // The old count is the number that must have become free: with ten units before, has(10) must
    // now be false.
    EXPECT_FALSE(p.Einheiten.has(std::get<0>(before)));
    EXPECT_FALSE(p.Klassen.has(std::get<1>(before)));
    EXPECT_FALSE(p.Lehrer.has(std::get<2>(before)));
    EXPECT_FALSE(p.Faecher.has(std::get<3>(before)));
    EXPECT_FALSE(p.Raeume.has(std::get<4>(before)));
    // Special hours have no has() test here: the vacated entry can still be read and must equal an
    // empty record.
    EXPECT_TRUE(p.Sonderstunden[std::get<5>(before)] == TSonderstunde{});
}

TEST_F(RenumberingTest, DeletingUnitThreeOfTenMovesUnitTenIntoPlaceThree)
{
    // Unit 10 joins unit 4's coupling for this case, so that a ring link follows as well.
    unit(u10).Ringnachfolger = static_cast<std::uint16_t>(u4);
    // Units 4 and 10 now form a closed ring of two. When 10 becomes 3, the link inside unit 4 has
    // to change, while the one inside the moved unit must still say 4.
    unit(u4).Ringnachfolger = static_cast<std::uint16_t>(u10);
    std::uint16_t coupling = 0;
    AddCoupling(plan(), coupling);
    unit(u4).Kopplung = unit(u10).Kopplung = coupling;
    // One Betreut entry in each direction. The entry in unit 10 names unit 7, which keeps its
    // number; the entry in unit 7 names unit 10 and has to become 3.
    unit(u10).Betreut[1] = static_cast<std::uint16_t>(u7);
    unit(u7).Betreut[2] = static_cast<std::uint16_t>(u10);
    // Unit 3 leaves its coupling and its lessons first, as the editor does before deleting.
    RemoveUnitFromSlot(plan(), u3, 2);
    RemoveUnitFromSlot(plan(), u3, 3);
    // A unit without a coupling is its own successor and has coupling 0. Both former partners get
    // this state, so that the deletion below has no coupling to dissolve.
    unit(u2).Ringnachfolger = static_cast<std::uint16_t>(u2);
    unit(u3).Ringnachfolger = static_cast<std::uint16_t>(u3);
    unit(u2).Kopplung = unit(u3).Kopplung = 0;
    // Condition 1 now names the victim and condition 2 names the unit that moves, so one deletion
    // shows both outcomes: 0 for the first, 3 for the second.
    plan().Bedingungen[1]->Einheiten[4] = static_cast<std::uint16_t>(u3);

    DeleteLessonUnit(plan(), 3, true);

    ASSERT_EQ(plan().EinheitenZahl, 9);
    // The foreign number proves which unit sits in place 3, since 110 belonged to unit 10.
    const TEinheit& moved = unit(3);
    EXPECT_EQ(moved.Fremdnummer, 110);
    EXPECT_EQ(moved.Ringnachfolger, 4);
    EXPECT_EQ(unit(4).Ringnachfolger, 3);
    EXPECT_EQ(moved.Kopplung, unit(4).Kopplung);
    EXPECT_EQ(plan().Bedingungen[2]->Einheiten[1], 3);  // B2 named unit 10
    EXPECT_EQ(plan().Bedingungen[1]->Einheiten[4], 0);  // B1 named the deleted unit
    EXPECT_EQ(unit(u7).Betreut[2], 3);
    // Unit 10's lesson at slot 20 is recorded in the teacher's and the class's plan, and both
    // cells must carry the new number.
    EXPECT_EQ(teacherEntry(e, 20), 3);
    EXPECT_EQ(classEntry(k7a, 20), 3);
    EXPECT_FALSE(plan().Einheiten.has(10));
}

TEST_F(RenumberingTest, DeletingTheLastUnitOfATwoUnitCouplingUncouplesThePartner)
{
    // A second coupling that must keep its units when the first one's record goes.
    std::uint16_t other = 0;
    // AddCoupling hands the new number back through its second argument.
    AddCoupling(plan(), other);
    SetCouplingName(plan(), other, "K2");
    unit(u5).Ringnachfolger = static_cast<std::uint16_t>(u6);
    unit(u6).Ringnachfolger = static_cast<std::uint16_t>(u5);
    unit(u5).Kopplung = unit(u6).Kopplung = other;
    // Counted after the second coupling was added, so the expected drop of one is the first
    // coupling's record alone.
    const std::uint16_t couplings = plan().KopplungenZahl;
    RemoveUnitFromSlot(plan(), u3, 2);
    RemoveUnitFromSlot(plan(), u3, 3);

    DeleteLessonUnit(plan(), u3, true);

    // A coupling needs at least two units. With unit 3 gone, unit 2 is alone and must return to
    // the uncoupled state, coupling 0 and itself as successor.
    EXPECT_EQ(unit(u2).Kopplung, 0);
    EXPECT_EQ(unit(u2).Ringnachfolger, u2);
    EXPECT_EQ(plan().KopplungenZahl, couplings - 1);
    // The second coupling may get another number when the first record goes. The test therefore
    // compares the two units with each other and finds the coupling by its name, not by the
    // variable other.
    EXPECT_EQ(unit(u5).Kopplung, unit(u6).Kopplung);
    EXPECT_EQ(GetCouplingName(plan(), unit(u5).Kopplung), "K2");
    EXPECT_TRUE(ring_fixtures::RingsAreConsistent(plan()));
}

TEST_F(RenumberingTest, LessonsLeftInThePlansGoWithTheDeletedUnit)
{
    DeleteLessonUnit(plan(), u1, true);
    // Unit 10 now has number 1; the cell that held the old unit 1 must not show it.
    EXPECT_EQ(teacherEntry(a, 1), 0);
    EXPECT_EQ(classEntry(k5a, 1), 0);
    EXPECT_EQ(GetTeacherRoomCount(plan(), a, 1), 0);
    // Unit 10's own lesson must read 1 as well. Old cells of unit 1 therefore have to be emptied
    // before unit 10 is renumbered; afterwards both would hold 1 and could not be told apart.
    EXPECT_EQ(teacherEntry(e, 20), 1);
}

TEST_F(RenumberingTest, InsertingAClassMovesTheFollowingClassesUp)
{
    const std::vector<std::string> before = Snapshot(plan());
    // The new class takes number 2, and the old classes 2 to 5 become 3 to 6.
    ASSERT_TRUE(InsertClass(plan(), 2));
    EXPECT_EQ(plan().KlassenZahl, 6);
    // The name gives the new class an identity by which the second snapshot can leave it out.
    plan().schoolClass(2)->Kuerzel = "neu";
    EXPECT_TRUE(before == Snapshot(plan(), {'K', "neu"})) << SnapshotDifference(before, Snapshot(plan(), {'K', "neu"}));
    EXPECT_EQ(plan().schoolClass(3)->Kuerzel, "5b");
    EXPECT_EQ(unit(u2).Klasse, 3);
    EXPECT_EQ(plan().Klassengruppen[1]->Mitglieder[1], 3);
    // The new class needs a cell for each slot at once. The size is one more than the slot count,
    // so that a slot number can serve directly as index.
    EXPECT_EQ(plan().schoolClass(2)->Plan.size(), plan().SlotZahl + 1u);
    // With six classes, 7 is the highest position accepted, and inserting there appends.
    ASSERT_TRUE(InsertClass(plan(), 7));
    EXPECT_EQ(plan().KlassenZahl, 7);
}

TEST_F(RenumberingTest, InsertingAClassIsRefusedWithoutChangeWhenFullOrOutOfMemory)
{
    auto original = testing_support::CopyOf(plan());
    // Valid positions run from 1 to KlassenZahl + 1; these two are the nearest wrong ones on
    // either side.
    EXPECT_FALSE(InsertClass(plan(), 0));
    EXPECT_FALSE(InsertClass(plan(), plan().KlassenZahl + 2));
    {
        // Confined to this block, because the copies and added classes further down need memory
        // again.
        const testing_support::AllocationFailure failure(0);
        EXPECT_FALSE(InsertClass(plan(), 1));
    }
    EXPECT_EQ(testing_support::PlanDifferences(*original, plan()), "");
    while (plan().KlassenZahl < kMaxKlassen)
        ASSERT_TRUE(AddClass(plan(), "x" + std::to_string(plan().KlassenZahl)));
    // A fresh copy is needed, as the first one was taken before the table was filled to
    // kMaxKlassen.
    auto full = testing_support::CopyOf(plan());
    EXPECT_FALSE(InsertClass(plan(), 1));
    EXPECT_EQ(testing_support::PlanDifferences(*full, plan()), "");
}

TEST_F(RenumberingTest, DeletingClassFiveOfEightKeepsTheOrder)
{
    for (const char* name : {"8a", "8b", "9a"})
        f.klasse(name);
    // Classes close up in order, unlike units, where the last one fills the gap: 8a goes from 6 to
    // 5, 8b from 7 to 6 and 9a from 8 to 7.
    DeleteClass(plan(), 5);
    ASSERT_EQ(plan().KlassenZahl, 7);
    const char* order[] = {"5a", "5b", "6a", "6b", "8a", "8b", "9a"};
    for (std::size_t k = 1; k <= 7; ++k)
        EXPECT_EQ(plan().schoolClass(k)->Kuerzel, order[k - 1]);
    EXPECT_EQ(unit(u4).Klasse, 0);  // a unit still of the deleted class points nowhere
    // Group 1 held 5b, 6a and 7a, so losing 7a leaves two members.
    EXPECT_EQ(plan().Klassengruppen[1]->Anzahl, 2);
}

TEST_F(RenumberingTest, DeletingRoomsOfSubjectRoomGroups)
{
    // The first of three rooms goes: the other two keep their order.
    DeleteRoom(plan(), 2);
    // The group stores room numbers, so two things happen to it: the list closes its gap, and the
    // numbers of R3 and R4 fall by one. Looking the rooms up by name checks both.
    const TFachraumgruppe& first = *plan().subjectRoomGroup(1);
    ASSERT_EQ(first.Anzahl, 2);
    EXPECT_EQ(plan().room(first.Raeume[1])->Kuerzel, "R3");
    EXPECT_EQ(plan().room(first.Raeume[2])->Kuerzel, "R4");
    EXPECT_EQ(first.Raeume[3], 0);
    // The only room of group 2 goes: the group goes and the subject that used it has none.
    unit(u5).Fachraumgruppe = 2;
    DeleteRoom(plan(), 4); // R5 is now number 4
    // A group without rooms is not kept. Its record goes, and both the subject and the unit that
    // named it are set to 0.
    EXPECT_EQ(plan().FachraumgruppenZahl, 1);
    EXPECT_EQ(plan().subject(fSp)->Fachraumgruppe, 0);
    EXPECT_EQ(unit(u5).Fachraumgruppe, 0);
    EXPECT_EQ(unit(u4).Raum, 0);
}

TEST_F(RenumberingTest, DeletingATeacherFreesItsRoomsAndLeaderships)
{
    DeleteTeacher(plan(), b);
    EXPECT_EQ(plan().schoolClass(k5a)->Klassenleiter2, 0);
    EXPECT_EQ(plan().schoolClass(k5a)->Klassenleiter, a);
    // The whole occupation record is reset, not just its teacher field.
    EXPECT_EQ(plan().room(2)->Belegung[2], TRaumbelegung{});
    // Teacher d stood behind b, so its number falls by one, here in the leadership and below in a
    // room's occupation.
    EXPECT_EQ(plan().schoolClass(k7a)->Klassenleiter, d - 1);
    EXPECT_EQ(plan().room(5)->Belegung[4].Lehrer, static_cast<std::int16_t>(d - 1));
}

TEST_F(RenumberingTest, DeletingSpecialHour22Of25)
{
    const std::size_t ag5 = addSpecialHour("AG5"); // 25
    ASSERT_EQ(ag2, 22u);
    // Plan cells hold special hours as negative numbers and lesson units as positive ones, so this
    // cell reads -25.
    plan().teacher(c)->Plan[14] = -static_cast<std::int16_t>(ag5);
    DeleteSpecialHour(plan(), 22);
    EXPECT_EQ(plan().SonderstundenMax, 24);
    // The entry of hour 22 itself becomes empty, and those behind it come one closer to zero: -23
    // becomes -22, -24 becomes -23 and -25 becomes -24. Room occupations carry the same negative
    // number in their Lehrer field.
    EXPECT_EQ(teacherEntry(b, 10), 0);
    EXPECT_EQ(teacherEntry(a, 11), -22);
    EXPECT_EQ(classEntry(k6a, 11), -22);
    EXPECT_EQ(teacherEntry(e, 12), -23);
    EXPECT_EQ(plan().room(4)->Belegung[12].Lehrer, -23);
    EXPECT_EQ(teacherEntry(c, 14), -24);
    EXPECT_EQ(plan().Sonderstunden[24].Kuerzel, "AG5");
    EXPECT_TRUE(plan().Sonderstunden[25] == TSonderstunde{});
}

TEST_F(RenumberingTest, TheOpenPlansChoiceOfSpecialHoursWithRoomFollows)
{
    // This state is shared beyond the test, so both values are kept and put back at the end. The
    // checks in between are EXPECTs, so a failing one still reaches the restore.
    const TAuswahlMenge saved = programState().SpecialHoursWithRoom;
    tdaten2* const open = programState().AktuellerPlan;
    ClearSet(programState().SpecialHoursWithRoom);
    // A special hour is stored in this set as its number plus one: AG2, number 22, is member 23.
    IncludeSetMember(ag2 + 1, programState().SpecialHoursWithRoom);
    IncludeSetMember(ag4 + 1, programState().SpecialHoursWithRoom);
    programState().AktuellerPlan = &plan();
    // A trial copy is not the open plan: the choice stays.
    auto trial = testing_support::CopyOf(plan());
    DeleteSpecialHour(*trial, ag1);
    EXPECT_TRUE(IsSetMember(ag2 + 1, programState().SpecialHoursWithRoom));
    EXPECT_TRUE(IsSetMember(ag4 + 1, programState().SpecialHoursWithRoom));
    DeleteSpecialHour(plan(), ag1); // AG2 is now ag1, AG4 now ag3
    EXPECT_TRUE(IsSetMember(ag1 + 1, programState().SpecialHoursWithRoom));
    EXPECT_TRUE(IsSetMember(ag3 + 1, programState().SpecialHoursWithRoom));
    // The set held 23 and 25 and must now hold 22 and 24. The old members have to go, or hours
    // that nobody chose would appear in the choice.
    EXPECT_FALSE(IsSetMember(ag2 + 1, programState().SpecialHoursWithRoom));
    EXPECT_FALSE(IsSetMember(ag4 + 1, programState().SpecialHoursWithRoom));
    programState().AktuellerPlan = open;
    programState().SpecialHoursWithRoom = saved;
}

TEST_F(RenumberingTest, BuiltInSpecialHoursAreNeverDeleted)
{
    auto original = testing_support::CopyOf(plan());
    // 20 is the highest protected number; AG1, number 21, is the first that can be deleted.
    for (std::size_t n : {0, 1, 2, 13, 20})
        DeleteSpecialHour(plan(), n);
    DeleteSpecialHour(plan(), plan().SonderstundenMax + 1);
    EXPECT_EQ(testing_support::PlanDifferences(*original, plan()), "");
}

TEST_F(RenumberingTest, SpecialHourIsUsedInAnyPlan)
{
    // The row with 19 is the negative case, an hour that no plan of this school contains.
    struct Case {
        std::size_t hour;
        bool used;
    } cases[] = {{ag1, true}, {ag2, true}, {ag3, true}, {ag4, true}, {19, false}};
    for (const Case& test : cases)
        EXPECT_EQ(IsSpecialHourUsed(plan(), test.hour), test.used) << test.hour;
    plan().teacher(e)->Plan[12] = 0; // AG4 now only occupies room R4
    EXPECT_TRUE(IsSpecialHourUsed(plan(), ag4));
}

TEST_F(RenumberingTest, InvalidNumbersChangeNothing)
{
    auto original = testing_support::CopyOf(plan());
    // The numbers used here lie one step outside the valid range, which runs from 1 to the table's
    // count. Comparing the whole plan also catches a changed count or a stray reference.
    DeleteLessonUnit(plan(), 0, true);
    DeleteLessonUnit(plan(), plan().EinheitenZahl + 1, true);
    DeleteClass(plan(), 0);
    DeleteClass(plan(), plan().KlassenZahl + 1);
    DeleteTeacher(plan(), plan().LehrerZahl + 1);
    DeleteSubject(plan(), 0);
    DeleteRoom(plan(), plan().RaeumeZahl + 1);
    EXPECT_EQ(testing_support::PlanDifferences(*original, plan()), "");
}

// The editor reorders a table through a free number: swapping the first two entries that way
// moves every reference along.
TEST_F(RenumberingTest, RenumberingThroughAParkingNumberSwapsTwoEntries)
{
    struct Case {
        const char* what;
        std::function<void(tdaten2&, std::size_t, std::size_t)> renumber;
        std::function<std::size_t(const tdaten2&)> count;
    };
    const Case cases[] = {
        {"classes", RenumberClass, [](const tdaten2& p) { return std::size_t{p.KlassenZahl}; }},
        {"teachers", RenumberTeacher, [](const tdaten2& p) { return std::size_t{p.LehrerZahl}; }},
        {"subjects", RenumberSubject, [](const tdaten2& p) { return std::size_t{p.FaecherZahl}; }},
        {"rooms", RenumberRoom, [](const tdaten2& p) { return std::size_t{p.RaeumeZahl}; }},
        {"units", RenumberLessonUnit, [](const tdaten2& p) { return std::size_t{p.EinheitenZahl}; }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        auto original = testing_support::CopyOf(plan());
        const std::vector<std::string> before = Snapshot(plan());
        // The first number behind the table is free. With five classes, 1 goes to 6, 2 to 1 and 6
        // to 2. Moving 1 straight onto 2 would leave the references of both entries with the same
        // number.
        const std::size_t parking = test.count(plan()) + 1;
        test.renumber(plan(), 1, parking);
        test.renumber(plan(), 2, 1);
        test.renumber(plan(), parking, 2);
        const std::vector<std::string> after = Snapshot(plan());
        EXPECT_TRUE(before == after) << SnapshotDifference(before, after);
        ASSERT_TRUE(CopyPlanData(*original, plan()));
    }
    // Equal snapshots cannot show that anything moved, since a renumbering that did nothing would
    // pass the loop too. This repeats the swap for classes and looks at the numbers themselves.
    RenumberClass(plan(), 1, 6);
    RenumberClass(plan(), 2, 1);
    RenumberClass(plan(), 6, 2);
    EXPECT_EQ(plan().schoolClass(1)->Kuerzel, "5b");
    EXPECT_EQ(plan().schoolClass(2)->Kuerzel, "5a");
    EXPECT_FALSE(plan().Klassen.has(6));
}

TEST_F(RenumberingTest, MovingASpecialHourRenamesItsEntries)
{
    // Inserting a special hour before AG3: the later ones move up from the last down.
    ++plan().SonderstundenMax;
    // Going down keeps each target free: 24 moves to 25, then 23 to 24. Going up would overwrite
    // 24 before it had moved.
    for (std::size_t k = plan().SonderstundenMax; k > ag3; --k)
        MoveSpecialHour(plan(), k - 1, k);
    ClearSpecialHour(plan(), ag3);
    EXPECT_EQ(teacherEntry(a, 11), -static_cast<int>(ag3 + 1));
    EXPECT_EQ(teacherEntry(e, 12), -static_cast<int>(ag4 + 1));
    EXPECT_EQ(plan().Sonderstunden[ag4 + 1].Kuerzel, "AG4");
    EXPECT_TRUE(plan().Sonderstunden[ag3] == TSonderstunde{});
}

TEST_F(RenumberingTest, GroupsLoseTheirMemberAndCloseTheGap)
{
    RemoveFromAllGroups(plan(), k6a, 1);
    const TKLRGruppe& g = *plan().Klassengruppen[1];
    EXPECT_EQ(g.Anzahl, 2);
    // Index 0 is a filler and members start at 1, so two members make a vector of three.
    EXPECT_EQ(g.Mitglieder, (std::vector<std::uint16_t>{0, static_cast<std::uint16_t>(k5b), static_cast<std::uint16_t>(k7a)}));
    // Menge holds the same membership a second time as a set, and has to stay in step with the
    // list.
    EXPECT_FALSE(IsSetMember(k6a, g.Menge));
    RemoveFromAllGroups(plan(), 99, 1); // not a member: nothing changes
    EXPECT_EQ(plan().Klassengruppen[1]->Anzahl, 2);
}

} // namespace
} // namespace basedata_testing

#include "plan_fixtures.h"

namespace basedata_testing {
namespace {

// The plan with something in every table of the record.
class FilledPlanTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        plan_fixtures::FillEveryTable(plan);
        // The snapshot identifies units by foreign number, so each needs its own: unit 1 gets 101,
        // which is the "u101" of the first case below.
        for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u)
            plan.Einheiten[u]->Fremdnummer = static_cast<std::uint16_t>(100 + u);
    }
    tdaten2 plan;
};

TEST_F(FilledPlanTest, EveryReferenceFollowsDeletingAndInserting)
{
    struct Case {
        const char* what;
        Excluded victim;
        std::function<void(tdaten2&)> change;
    };
    const Case cases[] = {
        {"first unit", {'U', "u101"}, [](tdaten2& p) {
             RemoveUnitFromSlot(p, 1, 1);
             DeleteLessonUnit(p, 1, true);
         }},
        {"first class", {'K', "5a"}, [](tdaten2& p) { DeleteClass(p, 1); }},
        {"first teacher", {'T', "MUE"}, [](tdaten2& p) { DeleteTeacher(p, 1); }},
        {"first subject", {'F', "M"}, [](tdaten2& p) { DeleteSubject(p, 1); }},
        {"first room", {'R', "R101"}, [](tdaten2& p) { DeleteRoom(p, 1); }},
        {"a class inserted first", {'K', "neu"}, [](tdaten2& p) {
             // Inside a lambda ASSERT_TRUE leaves only the lambda. A refused insertion is still
             // reported, and the loop goes on to its comparison.
             ASSERT_TRUE(InsertClass(p, 1));
             p.Klassen[1]->Kuerzel = "neu";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto original = testing_support::CopyOf(plan);
        // The unit's lessons are taken out by the caller before the unit goes.
        tdaten2 prepared;
        ASSERT_TRUE(CopyPlanData(plan, prepared));
        // Repeats on the second plan what the unit's change does first, so that the expected
        // snapshot lacks the same lesson.
        if (c.victim.kind == 'U')
            RemoveUnitFromSlot(prepared, 1, 1);
        const std::vector<std::string> expected = Snapshot(prepared, c.victim);
        c.change(plan);
        // Left out on this side as well, because the inserted class exists only after the change.
        // In the deletion cases the victim is already gone by now.
        const std::vector<std::string> actual = Snapshot(plan, c.victim);
        EXPECT_TRUE(expected == actual) << SnapshotDifference(expected, actual);
        EXPECT_TRUE(ring_fixtures::RingsAreConsistent(plan));
        ASSERT_TRUE(CopyPlanData(*original, plan));
    }
}

} // namespace
} // namespace basedata_testing
