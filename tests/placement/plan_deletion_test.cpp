/*
 * Deletes whole class, teacher and room plans from a small two-class timetable and checks single
 * cells, then compares the plan with a snapshot after undo. The fixture builds lessons, a
 * coupling, a room booking, locks and special hours and then empties the undo ring, so an undo in
 * a test reaches that test's deletion and not the setup. A PlanDeletionChoice goes either to
 * RunPlanDeletion, which shows dialogs and returns a count, or straight to DeleteEntityPlan for
 * one plan. The snapshot has to be taken before the deletion, and each deleted plan needs its own
 * UndoLastStep.
 */
#include "placement/plan_deletion.h"

#include "plandata/plan_changes.h"
#include "plandata/plan_entries.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/supervision_duties.h"
#include "plandata/rooms_at_slots.h"

#include "placing_fixture.h"
#include "support/scripted_dialogs.h"

#include <string>
#include <vector>

using namespace korva;
using placing_testing::PlacingTest;
using placing_testing::PlanInconsistencies;
using testing_support::CopyOf;
using testing_support::PlanDifferences;
using testing_support::ScriptedDialogs;

namespace {

// Classes 5a and 5b; A teaches maths in 5a at Monday 1 and 2 (fixed at 2) in room R1, B teaches
// German in 5b at Monday 1, C and D teach sport coupled across both classes at Monday 3. 5a is
// locked at Monday 5 and at an afternoon slot, and has special hour 2 at Monday 4 and in the
// afternoon.
class PlanDeletionTest : public PlacingTest {
protected:
    void SetUp() override
    {
        PlacingTest::SetUp();
        a = f.teacher("A");
        b = f.teacher("B");
        c = f.teacher("C");
        d = f.teacher("D");
        k5a = f.klasse("5a", 5);
        k5b = f.klasse("5b", 5);
        r1 = f.room("R1");
        maths = f.subject("M");
        german = f.subject("D");
        sport = f.subject("Sp");
        // The last argument is the number of hours. Maths gets two, so that one can be fixed below
        // while the other stays free to be deleted.
        m = f.unit(a, k5a, maths, 2);
        g = f.unit(b, k5b, german, 1);
        sa = f.unit(c, k5a, sport, 1);
        sb = f.unit(d, k5b, sport, 1);
        // Because of the coupling, the single place(sa, ...) below also puts sb into 5b at Monday
        // 3.
        f.couple({sa, sb});
        plan().SonderstundenMax = 2;
        // Cells hold a unit number for a lesson and a negative code otherwise: special hour 2
        // appears as -2, a lock as -1, a free slot as 0.
        plan().Sonderstunden[2].Name = "Konferenz";
        afternoon = slot(1, 8);
        // The time filter test needs this slot to be numbered above the morning range; otherwise
        // its afternoon entries would be deleted with the morning ones.
        ASSERT_GT(afternoon, plan().MorgenSlotZahl);
        place(m, slot(1, 1));
        place(m, slot(1, 2));
        FixUnitAtSlot(plan(), m, slot(1, 2));
        AssignRoomAtSlot(plan(), r1, a, slot(1, 1), 0, 0);
        place(g, slot(1, 1));
        place(sa, slot(1, 3));
        ASSERT_TRUE(WriteSpecialEntryWithUndo(plan(), 1, k5a, slot(1, 4), -2));
        ASSERT_TRUE(WriteSpecialEntryWithUndo(plan(), 1, k5a, afternoon + 1, -2));
        ASSERT_TRUE(WriteSpecialEntryWithUndo(plan(), 1, k5a, slot(1, 5), -1));
        ASSERT_TRUE(WriteSpecialEntryWithUndo(plan(), 1, k5a, afternoon, -1));
        // Placing and writing above left undo records. Dropping them keeps an undo in a test from
        // taking the fixture apart.
        ClearUndoRing();
        ASSERT_EQ(PlanInconsistencies(plan()), "");
    }
    // The helper has to stay void, because ASSERT_TRUE returns from the function it stands in.
    void place(std::size_t u, std::size_t s) { ASSERT_TRUE(PlaceCouplingBlockWithUndo(plan(), u, s, 1)); }
    // Starts from the defaults of the kind (1 class, 2 teacher, 3 room), adds the given numbers
    // and turns the question per plan off. The numbers mean something only together with that
    // kind.
    PlanDeletionChoice choose(std::uint8_t kind, std::initializer_list<std::size_t> plans)
    {
        PlanDeletionChoice choice = PlanDeletionChoice::Defaults(kind);
        for (const std::size_t p : plans)
            IncludeSetMember(p, choice.plans);
        choice.ask = false;
        return choice;
    }

    // Numbers into the plan's tables, filled by SetUp. A class cell stores the unit number as an
    // int, hence the casts in the expectations.
    std::size_t a = 0, b = 0, c = 0, d = 0, k5a = 0, k5b = 0, r1 = 0, maths = 0, german = 0, sport = 0;
    std::size_t m = 0, g = 0, sa = 0, sb = 0, afternoon = 0;
};

// The cases share one plan that is not rebuilt between them, so each relies on the undo of the one
// before.
TEST_F(PlanDeletionTest, RemovesExactlyTheChosenPlansAndOneUndoRestoresEach)
{
    struct Case {
        const char* what;
        std::uint8_t kind;
        std::vector<std::size_t> plans;
        std::uint16_t extraOptions;
        // (class, slot, entry after the deletion)
        std::vector<std::tuple<std::size_t, std::size_t, int>> cells;
    };
    // Deleting 5a also empties 5b at Monday 3, since sa and sb are coupled, but leaves German in
    // 5b at Monday 1. Under the defaults the maths hour fixed at Monday 2 and the lock at Monday 5
    // survive; the second case adds the options that remove them.
    const std::vector<Case> cases = {
        {"class 5a with its defaults", 1, {k5a}, 0,
         {{k5a, slot(1, 1), 0}, {k5a, slot(1, 2), static_cast<int>(m)}, {k5a, slot(1, 3), 0}, {k5b, slot(1, 3), 0},
          {k5a, slot(1, 4), 0}, {k5a, slot(1, 5), -1}, {k5b, slot(1, 1), static_cast<int>(g)}}},
        {"class 5a with locks and fixed lessons", 1, {k5a}, kDeleteLocks | kDeleteFixed,
         {{k5a, slot(1, 2), 0}, {k5a, slot(1, 5), 0}, {k5a, afternoon, 0}, {k5b, slot(1, 1), static_cast<int>(g)}}},
        {"teacher B", 2, {b}, 0,
         {{k5b, slot(1, 1), 0}, {k5a, slot(1, 1), static_cast<int>(m)}, {k5b, slot(1, 3), static_cast<int>(sb)}}},
        {"teachers A and D", 2, {a, d}, 0,
         {{k5a, slot(1, 1), 0}, {k5a, slot(1, 2), static_cast<int>(m)}, {k5a, slot(1, 3), 0}, {k5b, slot(1, 1), static_cast<int>(g)}}},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.what);
        const auto before = CopyOf(plan());
        PlanDeletionChoice choice = PlanDeletionChoice::Defaults(tc.kind);
        for (const std::size_t p : tc.plans)
            IncludeSetMember(p, choice.plans);
        choice.ask = false;
        choice.options |= tc.extraOptions;
        // The |= above changes the options field alone, so the lock bit is handed over again
        // through SetOption, with the value it already has.
        choice.SetOption(kDeleteLocks, (choice.options & kDeleteLocks) != 0);
        ScriptedDialogs dialogs;
        // The fragment omits the number in front, so one script fits cases with one plan and with
        // two; the return value checks the count.
        dialogs.answer(platform::Button::Ok, "  Pl\xE4ne wurden gel\xF6scht.");
        EXPECT_EQ(RunPlanDeletion(plan(), choice), static_cast<int>(tc.plans.size()));
        for (const auto& [k, s, entry] : tc.cells)
            EXPECT_EQ(classEntry(k, s), entry) << "class " << k << " slot " << s;
        EXPECT_EQ(PlanInconsistencies(plan()), "");
        for (std::size_t i = 0; i < tc.plans.size(); ++i)
            UndoLastStep(plan(), -1);
        EXPECT_EQ(PlanDifferences(plan(), *before), "") << "one undo per deleted plan restores it";
        EXPECT_TRUE(IsUnitFixedAtSlot(plan(), m, slot(1, 2)));
    }
}

// B keeps the yard before Monday 2 and the hall during Monday 6 (a period he is present in):
// deleting his plan with his duties takes both, and one undo brings lessons and duties back.
TEST_F(PlanDeletionTest, DutiesGoWithTheTeachersPlanAndComeBackWithOneUndo)
{
    ASSERT_TRUE(AllocSupervisionPlace(plan(), 1));
    plan().AufsichtsorteZahl = 1;
    const std::pair<int, std::size_t> duties[] = {{kAufsichtVor, slot(1, 2)}, {kAufsichtIn, slot(1, 6)}};
    for (const auto& [position, at] : duties) {
        // Duties are numbered from 1, which leaves 0 to mean no duty in a teacher's list and no
        // teacher in a duty.
        const std::size_t duty = ++plan().AufsichtenZahl;
        InitSupervision(plan(), duty);
        plan().Aufsichten[duty].Ort = 1;
        plan().Aufsichten[duty].Lage = static_cast<std::uint8_t>(position);
        plan().Aufsichten[duty].Slot = static_cast<std::uint8_t>(at);
        // Position and slot are set first, because assigning a duty during a period also writes a
        // presence entry into the teacher's plan at that slot.
        ASSERT_TRUE(AssignSupervision(plan(), duty, b));
    }
    ASSERT_EQ(plan().teacher(b)->Plan[slot(1, 6)], kEintragPraesenz);
    ClearUndoRing();
    const auto before = CopyOf(plan());
    PlanDeletionChoice choice = choose(2, {b});
    ASSERT_TRUE(choice.removeSupervisions);
    ScriptedDialogs dialogs;
    dialogs.answer(platform::Button::Ok, "  Pl\xE4ne wurden gel\xF6scht.");
    EXPECT_EQ(RunPlanDeletion(plan(), choice), 1);
    // The link is stored on both sides, in the teacher's list and in the duty, and both have to be
    // cleared.
    EXPECT_EQ(plan().teacher(b)->Aufsichten[1], 0);
    EXPECT_EQ(plan().Aufsichten[1].Lehrer, 0);
    EXPECT_EQ(plan().Aufsichten[2].Lehrer, 0);
    EXPECT_EQ(classEntry(k5b, slot(1, 1)), 0);
    UndoLastStep(plan(), -1);
    EXPECT_EQ(PlanDifferences(plan(), *before), "");
    EXPECT_EQ(plan().teacher(b)->Aufsichten[1], 1);
    EXPECT_EQ(plan().teacher(b)->Aufsichten[2], 2);
    EXPECT_EQ(classEntry(k5b, slot(1, 1)), static_cast<int>(g));
}

TEST_F(PlanDeletionTest, ARoomPlanLosesItsBookingsButTheLessonsStay)
{
    const PlanDeletionChoice choice = choose(3, {r1});
    EXPECT_TRUE(DeleteEntityPlan(plan(), choice, r1));
    // A booking is held twice, in the room's occupation and in the teacher's room list, so both
    // are checked.
    EXPECT_EQ(plan().room(r1)->Belegung[slot(1, 1)].Anzahl, 0);
    EXPECT_EQ(plan().teacher(a)->Raeume[slot(1, 1)].Anzahl, 0);
    EXPECT_EQ(classEntry(k5a, slot(1, 1)), static_cast<int>(m));
    UndoLastStep(plan(), -1);
    EXPECT_EQ(plan().teacher(a)->Raeume[slot(1, 1)].Raum[1], r1);
}

TEST_F(PlanDeletionTest, TimeFilterSubjectsAndSpecialHoursLimitTheDeletion)
{
    PlanDeletionChoice choice = choose(1, {k5a});
    // Locks are included on purpose: the afternoon lock then survives because of the time filter
    // and not because of the default.
    choice.SetOption(kDeleteLocks, true);
    choice.MorningOnly(plan());
    DeleteEntityPlan(plan(), choice, k5a);
    EXPECT_EQ(classEntry(k5a, slot(1, 5)), 0);
    EXPECT_EQ(classEntry(k5a, afternoon), -1) << "afternoon locks stay";
    EXPECT_EQ(classEntry(k5a, afternoon + 1), -2) << "afternoon special hours stay";
    UndoLastStep(plan(), -1);

    choice = choose(1, {k5a});
    // The defaults take in maths too, so the set is emptied before sport goes in.
    ClearSet(choice.subjects);
    IncludeSetMember(sport, choice.subjects);
    ExcludeSetMember(3, choice.specialHours); // special hour 2
    DeleteEntityPlan(plan(), choice, k5a);
    EXPECT_EQ(classEntry(k5a, slot(1, 1)), static_cast<int>(m)) << "maths is not chosen";
    EXPECT_EQ(classEntry(k5a, slot(1, 3)), 0) << "the coupling has a chosen subject";
    EXPECT_EQ(classEntry(k5a, slot(1, 4)), -2) << "the special hour is not chosen";
}

TEST_F(PlanDeletionTest, AnswersDecidePlanByPlanAndTheCountIsReported)
{
    const auto before = CopyOf(plan());
    PlanDeletionChoice choice = choose(1, {k5a, k5b});
    choice.ask = true;
    {
        ScriptedDialogs dialogs;
        // Plans are asked about in the order 5a, 5b, and the count is reported even when it is 0.
        dialogs.answer(platform::Button::No, "5a l\xF6schen?")
            .answer(platform::Button::No, "5b l\xF6schen?")
            .answer(platform::Button::Ok, "0  Pl\xE4ne wurden gel\xF6scht.");
        EXPECT_EQ(RunPlanDeletion(plan(), choice), 0);
        EXPECT_EQ(PlanDifferences(plan(), *before), "");
    }
    {
        ScriptedDialogs dialogs;
        // No third answer is scripted, since a cancel ends the run with -1 instead of the count
        // message.
        dialogs.answer(platform::Button::Yes, "5a").answer(platform::Button::Cancel, "5b");
        EXPECT_EQ(RunPlanDeletion(plan(), choice), -1) << "no count after a cancel";
        EXPECT_EQ(classEntry(k5a, slot(1, 1)), 0) << "what was deleted before the cancel stays deleted";
        EXPECT_EQ(classEntry(k5b, slot(1, 1)), static_cast<int>(g));
    }
}

TEST_F(PlanDeletionTest, SwitchingThePlanKindDropsTheChosenNumbers)
{
    PlanDeletionChoice choice = choose(1, {k5a});
    choice.SwitchKind(2);
    EXPECT_TRUE(IsSetEmpty(choice.plans)) << "class 1 is not teacher 1";
    EXPECT_TRUE(choice.removeSupervisions);
    IncludeSetMember(b, choice.plans);
    choice.SwitchKind(2);
    EXPECT_TRUE(IsSetMember(b, choice.plans)) << "the same kind keeps its choice";
    choice.SwitchKind(3);
    EXPECT_FALSE(choice.removeSupervisions);
    EXPECT_EQ(PlanDeletionChoice::Defaults(1).options, kDeleteLessons | kDeleteSpecialHours);
    EXPECT_FALSE(IsSetMember(1, PlanDeletionChoice::Defaults(1).specialHours)) << "locks are kept by default";
}

} // namespace
