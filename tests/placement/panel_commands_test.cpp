/*
 * Checks the commands by which a panel changes rooms and lessons: swapping, adding and giving up a
 * teacher's room, placing a unit, replacing an entry, and placing after a unit was changed. The
 * usual path is to copy the plan, run one command, compare entries and room lists, undo a single
 * step and compare with the copy. The undo ring and its position sit in the shared program state,
 * so setup actions are cleared from it where a test needs an empty history. Placing after a unit
 * change departs from this path, because it empties the history itself.
 */
#include "placement/panel_commands.h"

#include "placement/plan_removal.h"
#include "placement/undo_commands.h"

#include "plandata/plan_changes.h"
#include "plandata/plan_entries.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/undo_ring.h"

#include "placing_fixture.h"
#include "support/scripted_dialogs.h"

#include <string>
#include <vector>

using namespace korva;
using placing_testing::PlanInconsistencies;
using testing_support::CopyOf;
using testing_support::PlanDifferences;
using testing_support::ScriptedDialogs;

namespace {

// Values for the kind argument of the commands: with 1 the entity number is a class, with 2 it is
// a teacher.
constexpr std::uint8_t PanelClassPlan = 1, PanelTeacherPlan = 2;

// C teaches maths in 5a (4 hours), D German in 5b (4 hours); the rooms R1, R2 and R3.
class PanelCommandsTest : public placing_testing::TwoClassSchoolTest {
protected:
    // The base setup has to run first, since the teachers c and d and the classes used here are
    // not created in this method.
    void SetUp() override
    {
        TwoClassSchoolTest::SetUp();
        r1 = f.room("R1");
        r2 = f.room("R2");
        r3 = f.room("R3");
        m = f.unit(c, k5a, f.subject("M"), 4);
        de = f.unit(d, k5b, f.subject("D"), 4);
    }

    // The flag words of the newest action, oldest first.
    std::vector<std::uint16_t> panelNewestAction() const
    {
        // Fills the vector from its end while walking back from the newest record, so the result
        // reads oldest first. Positions run from 1 to kUndoRingSize and wrap: with three records
        // and the position at 2, records 2, 1 and kUndoRingSize are read. Without records nothing
        // is read and the result is empty.
        std::vector<std::uint16_t> words(static_cast<std::size_t>(CountUndoActionRecords()));
        std::int32_t p = programState().UndoPosition;
        for (auto it = words.rbegin(); it != words.rend(); ++it, p = p <= 1 ? kUndoRingSize : p - 1)
            *it = programState().UndoRing->record(p).Uinfo;
        return words;
    }
    std::vector<int> roomsOf(std::size_t teacher, std::size_t s) const
    {
        // Rooms are numbered from 1 here, and their order is kept, so a comparison with the result
        // also checks which room comes first.
        std::vector<int> rooms;
        for (int i = 1; i <= GetTeacherRoomCount(f.plan(), teacher, s); ++i)
            rooms.push_back(GetTeacherRoom(f.plan(), teacher, s, i));
        return rooms;
    }

    std::size_t r1 = 0, r2 = 0, r3 = 0, m = 0, de = 0;
};

TEST_F(PanelCommandsTest, ARoomChangeIsOneActionThatUndoTakesBackToTheOldRoom)
{
    // C teaches at (1,1) in R1, at (1,2) in R1 and R3, at (1,3) without a room.
    for (int p : {1, 2, 3})
        place(m, slot(1, p));
    // Mode 0 books the first room of a slot, and kRoomModeAdd puts R3 beside R1 at (1,2) instead
    // of in its place.
    AssignRoomAtSlot(plan(), r1, c, slot(1, 1), 0, 0);
    AssignRoomAtSlot(plan(), r1, c, slot(1, 2), 0, 0);
    AssignRoomAtSlot(plan(), r3, c, slot(1, 2), kRoomModeAdd, 0);
    // Clears the records of the setup; otherwise the count of 0 expected after the undo could not
    // show that the room change left nothing behind.
    ClearUndoRing();
    struct Case {
        const char* name;
        int period;
        std::size_t room;
        std::vector<int> roomsAfter;
        // Giving up a room and booking one each write a record, so an exchange counts 2 and a lone
        // booking or release counts 1. At (1,2) the rooms R1, R3 become R3, R2: R1 goes, R3 moves
        // up and R2 is added at the end.
        std::size_t records;
    } cases[] = {
        {"one room for another", 1, r2, {static_cast<int>(r2)}, 2},
        {"the first of two rooms for another", 2, r2, {static_cast<int>(r3), static_cast<int>(r2)}, 2},
        {"a room where there was none", 3, r2, {static_cast<int>(r2)}, 1},
        {"the room given up", 1, 0, {}, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The copy is taken anew for each case. As a case ends with its undo, the next one starts
        // from the same plan.
        const auto before = CopyOf(plan());
        const PlanCommandResult result = ChangeTeacherRoomAtSlot(plan(), c, slot(1, k.period), k.room);
        EXPECT_TRUE(result.changed);
        EXPECT_EQ(roomsOf(c, slot(1, k.period)), k.roomsAfter);
        EXPECT_EQ(PlanInconsistencies(plan()), "");
        const std::vector<std::uint16_t> words = panelNewestAction();
        EXPECT_EQ(words.size(), k.records) << "every room change has a record of its own";
        UndoLastStep(plan(), -1);
        EXPECT_EQ(PlanDifferences(*before, plan()), "") << "one undo gives the old room back";
        EXPECT_EQ(CountUndoActionRecords(), 0) << "and nothing of it is left";
    }
}

TEST_F(PanelCommandsTest, PlacingFromThePanelWithItsRoomIsOneAction)
{
    struct Case {
        const char* name;
        std::uint8_t kind;
        std::size_t entity;
        std::size_t room;
    } cases[] = {
        {"into the class plan with a room", PanelClassPlan, 0, 0},
        {"into the teacher plan with a room", PanelTeacherPlan, 0, 0},
        {"without a room", PanelClassPlan, 0, 0},
    };
    // The entity and room numbers come from the fixture and replace the zeros of the table. The
    // third case keeps room 0, which means that no room is booked.
    cases[0].entity = k5a, cases[0].room = r2;
    cases[1].entity = c, cases[1].room = r1;
    cases[2].entity = k5a;
    // An action before, which the panel's undo must leave alone.
    place(de, slot(2, 1));
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const auto before = CopyOf(plan());
        ASSERT_TRUE(PlaceFromPanel(plan(), k.kind, k.entity, m, slot(1, 4), k.room, c));
        EXPECT_EQ(classEntry(k5a, slot(1, 4)), static_cast<int>(m));
        EXPECT_EQ(roomsOf(c, slot(1, 4)), k.room ? std::vector<int>{static_cast<int>(k.room)} : std::vector<int>{});
        const std::vector<std::uint16_t> words = panelNewestAction();
        // The lesson writes one record and the room a second one. Both must belong to the same
        // action, or the single undo below would leave the lesson standing.
        ASSERT_EQ(words.size(), k.room ? 2u : 1u);
        // The mask picks out three flags of the oldest record and ignores whatever else is set in
        // the word. All three have to be there.
        EXPECT_EQ(words.front() & (kUndoVerplant | kUndoAbschluss | kUndoWiederverplant),
                  kUndoVerplant | kUndoAbschluss | kUndoWiederverplant);
        UndoLastStep(plan(), -1);
        EXPECT_EQ(PlanDifferences(*before, plan()), "") << "one undo takes lesson and room back";
    }
    // Three placings have been undone by now, and the lesson placed before them must still stand.
    EXPECT_EQ(classEntry(k5b, slot(2, 1)), static_cast<int>(de));

    // A placing refused (a lock the user keeps) books no room and writes nothing.
    ASSERT_TRUE(WriteSpecialEntryWithUndo(plan(), PanelClassPlan, k5a, slot(1, 5), kEintragBlockiert));
    // The lock was written with an undo record, so the ring is emptied before the refused placing;
    // a record found afterwards could then come only from PlaceFromPanel.
    ClearUndoRing();
    ScriptedDialogs dialogs;
    // Messages are answered with No and dialogs with 0, so whichever way the question about the
    // lock is put, the user keeps it.
    dialogs.otherwise([](const platform::Message&) { return platform::Button::No; },
                      [](const platform::ModalRequest&) { return 0; });
    const auto locked = CopyOf(plan());
    EXPECT_FALSE(PlaceFromPanel(plan(), PanelClassPlan, k5a, m, slot(1, 5), r1, c));
    EXPECT_EQ(PlanDifferences(*locked, plan()), "");
    EXPECT_FALSE(UndoWrittenSince(kUndoRingSize));
}

TEST_F(PanelCommandsTest, ReplacingTheEntryAtASlotIsOneAction)
{
    place(de, slot(1, 1));
    place(m, slot(1, 2));
    struct Case {
        const char* name;
        std::size_t unit;
        int entryAfter;
    } cases[] = {{"by another unit", 0, 0}, {"by nothing", 0, 0}};
    // The second case stays at unit 0, which empties the slot without putting anything in.
    cases[0].unit = de, cases[0].entryAfter = static_cast<int>(de);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const auto before = CopyOf(plan());
        const PlanCommandResult result = ReplaceEntryAtSlot(plan(), PanelTeacherPlan, c, slot(1, 2), k.unit);
        EXPECT_TRUE(result.done);
        EXPECT_TRUE(result.changed);
        // The slot is picked in C's plan, but the new unit belongs to D and 5b. So C and 5a are
        // left free there, and the new lesson appears in the plan of 5b.
        EXPECT_EQ(classEntry(k5a, slot(1, 2)), 0);
        EXPECT_EQ(teacherEntry(c, slot(1, 2)), 0);
        EXPECT_EQ(classEntry(k5b, slot(1, 2)), k.entryAfter);
        EXPECT_EQ(PlanInconsistencies(plan()), "");
        UndoLastStep(plan(), -1);
        EXPECT_EQ(PlanDifferences(*before, plan()), "") << "one undo puts the old lesson back";
    }
}

TEST_F(PanelCommandsTest, PlacingAfterAUnitChangeLeavesNothingToUndo)
{
    place(de, slot(1, 1));
    // Remembers the position before the placing. The undo further down looks for an action newer
    // than this and must find none, although a lesson and a room were added since.
    const std::int32_t start = UndoPositionNow();
    EXPECT_TRUE(PlaceAfterUnitChange(plan(), PanelClassPlan, k5a, m, slot(1, 3), r1, c));
    EXPECT_EQ(classEntry(k5a, slot(1, 3)), static_cast<int>(m));
    EXPECT_EQ(roomsOf(c, slot(1, 3)), std::vector<int>{static_cast<int>(r1)});
    EXPECT_EQ(PlanInconsistencies(plan()), "");
    // The count of 0 covers the earlier placing at (1,1) as well: the whole history goes, not just
    // the records of this command.
    EXPECT_EQ(CountUndoActionRecords(), 0);
    const auto placed = CopyOf(plan());
    UndoNewestActionSince(plan(), start);
    EXPECT_EQ(PlanDifferences(*placed, plan()), "") << "an undo finds nothing to take back";
    // Without a unit only the history goes.
    place(de, slot(1, 2));
    // Unit 0 places nothing and returns false, yet the history is still emptied. The lesson put at
    // (1,2) just before stays in the plan and can no longer be undone.
    EXPECT_FALSE(PlaceAfterUnitChange(plan(), PanelClassPlan, k5a, 0, slot(1, 4)));
    EXPECT_EQ(CountUndoActionRecords(), 0);
    EXPECT_EQ(classEntry(k5b, slot(1, 2)), static_cast<int>(de));
}

TEST_F(PanelCommandsTest, BookingAndGivingUpATeachersRoomAreOneActionEach)
{
    // C at (1,1) in R1; D at (1,1) in R2.
    place(m, slot(1, 1));
    place(de, slot(1, 1));
    AssignRoomAtSlot(plan(), r1, c, slot(1, 1), 0, 0);
    AssignRoomAtSlot(plan(), r2, d, slot(1, 1), 0, 0);
    ClearUndoRing();
    struct Case {
        const char* name;
        bool freeTeacher, freeRoom;
        // The lists use 1 for R1 and 2 for R2, as the real room numbers are known only at run
        // time; the lambda numbered translates them. Freeing the teacher drops R1 from C, freeing
        // the room takes R2 from D, and the two flags work independently.
        std::vector<int> roomsOfC, roomsOfD;
    } cases[] = {
        {"in addition, R2 shared", false, false, {1, 2}, {2}},
        {"instead of the teacher's rooms", true, false, {2}, {2}},
        {"the room taken from its user", false, true, {1, 2}, {}},
        {"both freed", true, true, {2}, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const auto before = CopyOf(plan());
        EXPECT_TRUE(AddTeacherRoomAtSlot(plan(), c, slot(1, 1), r2, k.freeTeacher, k.freeRoom).changed);
        auto numbered = [&](const std::vector<int>& rooms) {
            std::vector<int> out;
            for (int r : rooms)
                out.push_back(static_cast<int>(r == 1 ? r1 : r2));
            return out;
        };
        EXPECT_EQ(roomsOf(c, slot(1, 1)), numbered(k.roomsOfC));
        EXPECT_EQ(roomsOf(d, slot(1, 1)), numbered(k.roomsOfD));
        EXPECT_EQ(PlanInconsistencies(plan()), "");
        UndoLastStep(plan(), -1);
        EXPECT_EQ(PlanDifferences(*before, plan()), "");
    }

    const auto before = CopyOf(plan());
    // The undo in the last case has brought back the starting state, so C holds R1 alone and
    // giving it up leaves both the teacher's slot and the room empty.
    EXPECT_TRUE(RemoveTeacherRoomBooking(plan(), c, slot(1, 1), r1).changed);
    EXPECT_TRUE(roomsOf(c, slot(1, 1)).empty());
    EXPECT_EQ(GetRoomOccupantCount(plan(), r1, slot(1, 1)), 0);
    UndoLastStep(plan(), -1);
    EXPECT_EQ(PlanDifferences(*before, plan()), "");
    EXPECT_FALSE(RemoveTeacherRoomBooking(plan(), c, slot(1, 1), r3).changed) << "a room C does not hold";
}

} // namespace
