/*
 * Removes single entries from teacher, class and room plans, writes special entries and free days,
 * clears or locks ranges, and checks that undo reverses each of these. Most tests snapshot the
 * plan, remember UndoPosition as p0, act, check cells and rooms, call UndoActionSince with p0 and
 * compare with the snapshot. Entries that a test assigns directly leave no undo record, so they
 * have to be in place before the snapshot. Where a loop reuses a slot, it is cleared and the undo
 * ring emptied before the next case.
 */
#include "placement/plan_removal.h"

#include "placement/undo_ring_list.h"

#include "plandata/entity_texts.h"
#include "plandata/plan_entries.h"
#include "plandata/supervision_duties.h"
#include "plandata/week_grid.h"

#include "placement_fixture.h"
#include "support/scripted_dialogs.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace korva;
using placement_testing::PlacementPlanTest;
using placement_testing::UndoActionSince;
using testing_support::CopyOf;
using testing_support::PlanDifferences;
using testing_support::ScriptedDialogs;

namespace {

// Both fragments have to occur in the same line. This ties a record number to its own START or
// ENDE text; finding the two in different lines does not count.
bool anyLineHas(const std::vector<std::string>& lines, const std::string& a, const std::string& b)
{
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.find(a) != std::string::npos && l.find(b) != std::string::npos;
    });
}

class PlanRemovalTest : public PlacementPlanTest {};

} // namespace

// The unit is placed as doubles at Monday 1-2 and 3-4. Deletion is asked for at period 4 alone,
// yet period 3 has to go with it while 1 and 2 stay.
TEST_F(PlanRemovalTest, OneHourOfADoubleOfABlockUnitTakesTheWholeDoubleAndOneUndoBringsItBack)
{
    placeTwoDoubles();
    const auto before = CopyOf(plan());
    const std::int32_t p0 = programState().UndoPosition;
    ScriptedDialogs dialogs;
    dialogs.answer(platform::Button::Yes, "wirklich l\xF6schen (\xE4ndern)?");

    // The false after the clearing flag lets the question appear, so the scripted Yes is used;
    // tests that pass true there delete without being asked. The last two arguments are the slot
    // and the new code, 0 for an empty cell.
    ASSERT_TRUE(DeletePlanEntry(plan(), kPlanKindTeacher, static_cast<std::int32_t>(d), kRemoveAllRooms, true,
                                false, static_cast<std::uint8_t>(f.slot(1, 4)), 0));

    EXPECT_NE(dialogs.transcript().find(FormatUnitText(plan(), static_cast<int>(block))), std::string::npos);
    for (int period : {3, 4}) {
        EXPECT_EQ(teacherEntry(d, f.slot(1, period)), 0) << period;
        EXPECT_EQ(classEntry(k5b, f.slot(1, period)), 0) << period;
    }
    for (int period : {1, 2})
        EXPECT_EQ(teacherEntry(d, f.slot(1, period)), static_cast<int>(block)) << "the other double stays";
    // Four hours were placed and two are gone, and the counters of the unit, the teacher and the
    // class have to agree on the remaining 2.
    EXPECT_EQ(plan().unit(block)->Verplant, 2);
    EXPECT_EQ(plan().teacher(d)->VerplanteStunden, 2);
    EXPECT_EQ(plan().schoolClass(k5b)->VerplanteStunden, 2);

    // Two removal records, the first with START, the second with ENDE.
    ASSERT_EQ(programState().UndoPosition, p0 + 2);
    const std::vector<std::string> list = UndoRingDebugLines(plan());
    // The colon closes the number, so that record 1 is not found in the line of record 10.
    const std::string first = "unr=" + std::to_string(p0 + 1) + ":";
    const std::string second = "unr=" + std::to_string(p0 + 2) + ":";
    EXPECT_TRUE(anyLineHas(list, first, " START gel\xF6scht ts=" + FormatSlotShortLabel(plan(), f.slot(1, 3))));
    EXPECT_TRUE(anyLineHas(list, second, " ENDE gel\xF6scht ts=" + FormatSlotShortLabel(plan(), f.slot(1, 4))));

    // The two records form one action, so undoing it has to bring the position back by both of
    // them.
    UndoActionSince(plan(), p0);
    EXPECT_EQ(PlanDifferences(plan(), *before), "");
    EXPECT_EQ(programState().UndoPosition, p0);
}

TEST_F(PlanRemovalTest, ALessonLeavesEveryPlanOfItsCouplingWithItsRoomsFromWhicheverPlanItIsDeleted)
{
    struct Case {
        const char* name;
        std::uint8_t kind;
        std::size_t index;
    };
    const std::size_t s = f.slot(2, 3);
    // The same coupled lesson is deleted from two class plans and two teacher plans. The result
    // has to be the same whichever plan the deletion starts from.
    for (const Case& c : {Case{"class 5a", kPlanKindClass, k5a}, Case{"class 5b", kPlanKindClass, k5b},
                          Case{"teacher B", kPlanKindTeacher, b}, Case{"teacher C", kPlanKindTeacher, c}}) {
        SCOPED_TRACE(c.name);
        placeCouplingWithRooms(s);
        const auto before = CopyOf(plan());
        const std::int32_t p0 = programState().UndoPosition;

        ASSERT_TRUE(DeletePlanEntry(plan(), c.kind, static_cast<std::int32_t>(c.index), kRemoveAllRooms, true, true,
                                    static_cast<std::uint8_t>(s), 0));

        // Inside the loop plain c is the case, so teacher C needs this->. In the list of cases
        // above, c still means the teacher.
        for (std::size_t t : {a, b, this->c})
            EXPECT_EQ(teacherEntry(t, s), 0);
        for (std::size_t k : {k5a, k5b})
            EXPECT_EQ(classEntry(k, s), 0);
        for (std::size_t u : {u1, u2, u3})
            EXPECT_EQ(plan().unit(u)->Verplant, 0);
        // A default-constructed occupation stands for a free room, with neither a teacher nor a
        // lock.
        EXPECT_EQ(occupation(r1, s), TRaumbelegung{});
        EXPECT_EQ(occupation(r2, s), TRaumbelegung{});
        EXPECT_EQ(plan().teacher(a)->Raeume[s], TRaumliste{});

        UndoActionSince(plan(), p0);
        EXPECT_EQ(PlanDifferences(plan(), *before), "");
        // Back to the empty slot for the next case.
        ClearPlanSlots(plan(), kPlanKindTeacher, a, s, s, 0, false, false);
        // The clearing above writes undo records of its own; the next case is to start from an
        // empty ring.
        ClearUndoRing();
    }
}

TEST_F(PlanRemovalTest, RefusalsLeaveThePlanAsItWas)
{
    const std::size_t s = f.slot(1, 2);
    placeCouplingWithRooms(s);
    const std::int32_t p0 = programState().UndoPosition;
    const auto before = CopyOf(plan());

    {
        SCOPED_TRACE("fixed lesson");
        // u2 is one of three coupled units, and fixing it alone is enough to block the deletion of
        // the lesson.
        FixUnitAtSlot(plan(), u2, s);
        // This snapshot includes the fix, which the outer one lacks. For the same reason the unit
        // is unfixed again before the final comparison.
        const auto fixedBefore = CopyOf(plan());
        ScriptedDialogs dialogs;
        // The refusal is shown although the call below suppresses the question.
        dialogs.answer(platform::Button::Ok, "Die Stunde ist fixiert !\rDas L\xF6schen ist nicht m\xF6glich");
        EXPECT_FALSE(DeletePlanEntry(plan(), kPlanKindClass, static_cast<std::int32_t>(k5b), kRemoveAllRooms, true,
                                     true, static_cast<std::uint8_t>(s), 0));
        EXPECT_EQ(PlanDifferences(plan(), *fixedBefore), "");
        UnfixUnitAtSlot(plan(), u2, s);
    }
    {
        SCOPED_TRACE("No to the question");
        ScriptedDialogs dialogs;
        dialogs.answer(platform::Button::No, FormatUnitText(plan(), static_cast<int>(u2)));
        EXPECT_FALSE(DeletePlanEntry(plan(), kPlanKindTeacher, static_cast<std::int32_t>(b), kRemoveAllRooms, true,
                                     false, static_cast<std::uint8_t>(s), 0));
    }
    {
        SCOPED_TRACE("the slot already holds the new code");
        // D has no part in the coupling, so his cell is already 0, the code to be written. Nothing
        // changes, no dialog appears and the result is false.
        EXPECT_FALSE(DeletePlanEntry(plan(), kPlanKindTeacher, static_cast<std::int32_t>(d), kRemoveAllRooms, true,
                                     true, static_cast<std::uint8_t>(s), 0));
    }
    EXPECT_EQ(PlanDifferences(plan(), *before), "");
    // A refused deletion must not leave a record behind, or a later undo would take back a step
    // that never happened.
    EXPECT_EQ(programState().UndoPosition, p0);
}

TEST_F(PlanRemovalTest, SpecialEntriesGoWithTheirRoomsDutiesAndFellowMembersAndComeBackByUndo)
{
    const std::size_t s = f.slot(3, 2);
    struct Case {
        const char* name;
        // Runs before the snapshot, so that what it writes belongs to the state that undo has to
        // restore.
        std::function<void()> arrange;
        std::uint8_t kind;
        std::size_t index;
        std::function<void()> expectRemoved;
    };
    const std::vector<Case> cases = {
        {"lock in a class plan", [&] { plan().schoolClass(k5a)->Plan[s] = -1; }, kPlanKindClass, k5a,
         [&] { EXPECT_EQ(classEntry(k5a, s), 0); }},
        {"consultation hour with two rooms",
         [&] {
             plan().teacher(a)->Plan[s] = -4;
             AssignRoomAtSlot(plan(), r1, a, s, 0, 0);
             // The add mode puts R3 beside R1, so that the deletion has two rooms to free.
             AssignRoomAtSlot(plan(), r3, a, s, kRoomModeAdd, 0);
         },
         kPlanKindTeacher, a,
         [&] {
             EXPECT_EQ(teacherEntry(a, s), 0);
             EXPECT_EQ(occupation(r1, s), TRaumbelegung{});
             EXPECT_EQ(occupation(r3, s), TRaumbelegung{});
         }},
        {"presence of a supervision during the period",
         [&] {
             plan().AufsichtenZahl = 1;
             plan().Aufsichten[1].Lage = kAufsichtIn;
             plan().Aufsichten[1].Slot = static_cast<std::uint8_t>(s);
             // The presence entry comes from assigning the duty and is not written by hand.
             // Deleting the entry therefore has to release the duty as well, on the teacher's side
             // and on its own.
             ASSERT_TRUE(AssignSupervision(plan(), 1, b));
             ASSERT_EQ(teacherEntry(b, s), kEintragPraesenz);
         },
         kPlanKindTeacher, b,
         [&] {
             EXPECT_EQ(teacherEntry(b, s), 0);
             EXPECT_EQ(plan().Aufsichten[1].Lehrer, 0);
             EXPECT_EQ(plan().teacher(b)->Aufsichten[1], 0);
         }},
        {"directorate hour",
         [&] { SetFlaggedTeachersSpecialHour(plan(), s, kEintragDirektorat, false); }, kPlanKindTeacher, e,
         [&] {
             // The deletion starts from E's plan, yet D's entry has to go too, because the
             // directorate hour is set for the flagged teachers together.
             EXPECT_EQ(teacherEntry(d, s), 0);
             EXPECT_EQ(teacherEntry(e, s), 0);
         }},
        {"locked room", [&] { plan().room(r2)->Belegung[s] = {0, -1}; }, kPlanKindRoom, r2,
         [&] { EXPECT_EQ(occupation(r2, s), TRaumbelegung{}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        const auto before = CopyOf(plan());
        const std::int32_t p0 = programState().UndoPosition;

        ASSERT_TRUE(DeletePlanEntry(plan(), c.kind, static_cast<std::int32_t>(c.index), kRemoveAllRooms, true, true,
                                    static_cast<std::uint8_t>(s), 0));
        c.expectRemoved();

        UndoActionSince(plan(), p0);
        EXPECT_EQ(PlanDifferences(plan(), *before), "");
        // Undo has just restored the arranged entry, so it is removed again to free the slot for
        // the next case.
        ClearPlanSlots(plan(), c.kind, c.index, s, s, 0, false, false);
        ClearUndoRing();
    }
}

TEST_F(PlanRemovalTest, TheQuestionNamesWhatGoes)
{
    const std::size_t monday3 = f.slot(1, 3);
    plan().teacher(a)->FesteFreieTage = 1; // Monday
    // A and B hold the same lock, but Monday is a fixed free day for A alone. That lets the first
    // case expect the free-day sentence and the third the plain text for a lock.
    plan().teacher(a)->Plan[monday3] = -1;
    plan().teacher(b)->Plan[monday3] = -1;
    plan().schoolClass(k5a)->Plan[monday3] = -1;
    plan().teacher(c)->Plan[monday3] = -9;
    struct Case {
        const char* name;
        std::uint8_t kind;
        std::size_t index;
        bool clear;
        std::int32_t newCode;
        std::string expected;
    };
    const std::string label = FormatSlotLabel(plan(), monday3) + ":\r\n";
    // For B the whole message is the slot label with a colon, a line break, "Sperrung B", another
    // line break and the closing question. Every case is answered with No, so the entries stay and
    // need no cleaning up in between.
    for (const Case& c : {
             Case{"lock on a fixed free day", kPlanKindTeacher, a, true, 0, "Montag ist als freier Tag eingetragen."},
             Case{"lock replaced by a special hour", kPlanKindClass, k5a, false, -4, "Sperrung 5a"},
             Case{"lock replaced on an ordinary day", kPlanKindTeacher, b, false, -4, "Sperrung B"},
             Case{"special hour", kPlanKindTeacher, c, true, 0, "Semin. im Plan C"},
         }) {
        SCOPED_TRACE(c.name);
        const auto before = CopyOf(plan());
        ScriptedDialogs dialogs;
        // No expected text is given here, because the complete message is compared below.
        dialogs.answer(platform::Button::No);
        EXPECT_FALSE(DeletePlanEntry(plan(), c.kind, static_cast<std::int32_t>(c.index), kRemoveAllRooms, c.clear,
                                     false, static_cast<std::uint8_t>(monday3), c.newCode));
        ASSERT_EQ(dialogs.messages().size(), 1u);
        EXPECT_EQ(dialogs.messages()[0].text, label + c.expected + "\r\nwirklich l\xF6schen (\xE4ndern)?");
        EXPECT_EQ(PlanDifferences(plan(), *before), "");
    }
}

TEST_F(PlanRemovalTest, ARoomGoesToATeacherWhoseOtherRoomIsFreedFirst)
{
    const std::size_t s = f.slot(1, 5);
    placeCouplingWithRooms(s); // A in R1, C in R2
    const auto before = CopyOf(plan());
    const std::int32_t p0 = programState().UndoPosition;

    // For a room plan the last argument is not an entry code but the number of the teacher who is
    // to receive the room. C sits in R2 and A in R1, so both rooms have to be freed before C can
    // move into R1.
    ASSERT_TRUE(DeletePlanEntry(plan(), kPlanKindRoom, static_cast<std::int32_t>(r1), kRemoveOneRoom, true, true,
                                static_cast<std::uint8_t>(s), static_cast<std::int32_t>(c)));
    EXPECT_EQ(occupation(r2, s), TRaumbelegung{}) << "C's room";
    EXPECT_EQ(occupation(r1, s), TRaumbelegung{}) << "A leaves R1 for C";
    EXPECT_EQ(teacherEntry(a, s), static_cast<int>(u1)) << "the lessons stay";
    // The deletion only made room; the assignment is a separate call. Its undo flags make it leave
    // a record, so the undo below covers the freeing and the assignment together.
    AssignRoomAtSlot(plan(), r1, c, s, 0, kRoomUndoRecord | kRoomUndoAdvance);
    EXPECT_EQ(occupation(r1, s).Lehrer, static_cast<int>(c));

    UndoActionSince(plan(), p0);
    EXPECT_EQ(PlanDifferences(plan(), *before), "");

    // A teacher with nothing at the slot gets no room.
    EXPECT_FALSE(DeletePlanEntry(plan(), kPlanKindRoom, static_cast<std::int32_t>(r3), kRemoveOneRoom, true, true,
                                 static_cast<std::uint8_t>(s), static_cast<std::int32_t>(d)));
}

TEST_F(PlanRemovalTest, SpecialEntriesAreWrittenWithRecordsThatUndoTakesBack)
{
    const std::size_t s = f.slot(2, 1);
    // An existing lock is overwritten below, so that undo has a value other than 0 to bring back.
    plan().teacher(b)->Plan[s] = -1;
    const auto before = CopyOf(plan());
    const std::int32_t p0 = programState().UndoPosition;

    // The teacher number is 0 because this entry goes to the flagged teachers, here D and E, and
    // not to one chosen plan. The result is false all the same, so callers cannot read it as
    // "nothing written".
    EXPECT_FALSE(SetSpecialEntry(plan(), static_cast<std::uint8_t>(s), kPlanKindTeacher, true, kEintragDirektorat, 0))
        << "the directorate hour is written but reported as not set";
    EXPECT_EQ(teacherEntry(d, s), kEintragDirektorat);
    EXPECT_EQ(teacherEntry(e, s), kEintragDirektorat);
    EXPECT_TRUE(SetSpecialEntry(plan(), static_cast<std::uint8_t>(s), kPlanKindTeacher, true, -4,
                                static_cast<std::int32_t>(b)));
    EXPECT_EQ(teacherEntry(b, s), -4);
    EXPECT_TRUE(SetSpecialEntry(plan(), static_cast<std::uint8_t>(s), kPlanKindRoom, true, -1,
                                static_cast<std::int32_t>(r1)));
    // The extra parentheses keep the macro from splitting the braces at the comma.
    EXPECT_EQ(occupation(r1, s), (TRaumbelegung{0, -1}));
    // Slots are numbered from 1, so slot 0 is turned down.
    EXPECT_FALSE(SetSpecialEntry(plan(), 0, kPlanKindClass, true, -1, static_cast<std::int32_t>(k5a)));

    UndoActionSince(plan(), p0);
    EXPECT_EQ(PlanDifferences(plan(), *before), "") << "B's lock is back, not a free slot";
}

TEST_F(PlanRemovalTest, AFreeDayTakesTheFreeAndLockedPeriodsOfTheDayAndLeavesTheLessons)
{
    placeTwoDoubles(); // D on Monday 1-4
    // Two kinds of entry are set against each other: the lock at period 6 has to become the
    // free-day code -8, while the special hour -4 at period 7 has to survive.
    plan().teacher(d)->Plan[f.slot(1, 6)] = -1;
    plan().teacher(d)->Plan[f.slot(1, 7)] = -4;
    const auto before = CopyOf(plan());
    const std::int32_t p0 = programState().UndoPosition;

    MarkTeacherFreeDay(plan(), d, 1, true, true);

    for (int period : {1, 2, 3, 4})
        EXPECT_EQ(teacherEntry(d, f.slot(1, period)), static_cast<int>(block));
    for (int period : {5, 6, 8, 9, 10})
        EXPECT_EQ(teacherEntry(d, f.slot(1, period)), -8) << period;
    EXPECT_EQ(teacherEntry(d, f.slot(1, 7)), -4);
    EXPECT_EQ(teacherEntry(d, f.slot(2, 1)), 0);
    // The first record already carries the closing mark, which is why a plain UndoLastStep takes
    // back the whole day below.
    EXPECT_GE(programState().UndoRing->record(p0 + 1).Uinfo, kUndoAbschluss) << "one action of its own";

    UndoLastStep(plan(), -1);
    EXPECT_EQ(PlanDifferences(plan(), *before), "");
}

TEST_F(PlanRemovalTest, ClearingAndLockingRangesOfAPlan)
{
    const std::size_t tuesday = 2;
    placeCouplingWithRooms(f.slot(tuesday, 2));
    plan().teacher(a)->Plan[f.slot(tuesday, 4)] = -4;
    // A control outside Tuesday: the calls below pass the whole week as their range, so the day
    // argument alone protects this entry.
    plan().teacher(a)->Plan[f.slot(3, 1)] = -4;
    struct Case {
        const char* name;
        bool keepSpecial;
        bool lockMode;
        // Expected codes at Tuesday 2, 4 and 5, which hold a lesson, a special hour and nothing
        // before the call.
        int atLesson, atSpecial, atFree;
    };
    for (const Case& c : {Case{"clear everything", false, false, 0, 0, 0},
                          Case{"clear lessons, keep special hours", true, false, 0, -4, 0},
                          Case{"lock the free periods", false, true, static_cast<int>(u1), -4, -1}}) {
        SCOPED_TRACE(c.name);
        const auto before = CopyOf(plan());
        const std::int32_t p0 = programState().UndoPosition;

        // In lock mode nothing is removed: the free period 5 becomes -1, while u1 and the special
        // hour -4 stay. Without it the lessons go, and keepSpecial decides about the -4.
        ClearPlanSlots(plan(), kPlanKindTeacher, a, 1, plan().SlotZahl, tuesday, c.keepSpecial, c.lockMode);

        EXPECT_EQ(teacherEntry(a, f.slot(tuesday, 2)), c.atLesson);
        EXPECT_EQ(teacherEntry(a, f.slot(tuesday, 4)), c.atSpecial);
        EXPECT_EQ(teacherEntry(a, f.slot(tuesday, 5)), c.atFree);
        EXPECT_EQ(teacherEntry(a, f.slot(3, 1)), -4) << "other days stay";

        UndoActionSince(plan(), p0);
        EXPECT_EQ(PlanDifferences(plan(), *before), "");
    }

    const auto before = CopyOf(plan());
    const std::int32_t p0 = programState().UndoPosition;
    LockFreeSlotsOfDay(plan(), tuesday, kPlanKindRoom, r1);
    EXPECT_EQ(occupation(r1, f.slot(tuesday, 1)), (TRaumbelegung{0, -1}));
    EXPECT_EQ(occupation(r1, f.slot(tuesday, 2)).Lehrer, static_cast<int>(a)) << "occupied rooms stay";
    // One record is written per locked period. R1 is occupied at period 2, so the count is one
    // less than the periods of the day.
    EXPECT_EQ(programState().UndoPosition, p0 + static_cast<std::int32_t>(plan().StundenProTag) - 1);
    UndoActionSince(plan(), p0);
    EXPECT_EQ(PlanDifferences(plan(), *before), "");
}

TEST_F(PlanRemovalTest, AnOpenPoolHearsOfEveryRemovedLesson)
{
    struct Note {
        std::size_t unit, slot;
    };
    // Static, because the hook is a lambda without captures and could not reach a local vector.
    // The list therefore outlives a run of the test and is cleared first.
    static std::vector<Note> notes;
    notes.clear();
    placementServices().poolNotePlanChange = [](tdaten2&, std::size_t unit, std::size_t slot) { notes.push_back({unit, slot}); };
    const std::size_t s = f.slot(4, 1);
    placeCouplingWithRooms(s);
    const std::int32_t p0 = programState().UndoPosition;

    ASSERT_TRUE(DeletePlanEntry(plan(), kPlanKindTeacher, static_cast<std::int32_t>(a), kRemoveAllRooms, true, true,
                                static_cast<std::uint8_t>(s), 0));
    EXPECT_TRUE(notes.empty()) << "no pool is open";

    // The lesson is brought back while the pool is still closed, so the list is still empty when
    // the second deletion starts.
    UndoActionSince(plan(), p0);
    programState().PoolAktiv = true;
    ASSERT_TRUE(DeletePlanEntry(plan(), kPlanKindTeacher, static_cast<std::int32_t>(a), kRemoveAllRooms, true, true,
                                static_cast<std::uint8_t>(s), 0));
    // The coupling has three units, but a single note arrives, naming u1, the unit in A's own
    // plan.
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].unit, u1);
    EXPECT_EQ(notes[0].slot, s);
}
