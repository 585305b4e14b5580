/*
 * Drives a ManualRoomSession, which gives rooms to the placed hours of one lesson unit. A session
 * is opened on a unit, collects its hours and groups adjacent ones into blocks; the current hour
 * and current room then decide what a booking or deletion changes in the plan. The tests compare
 * the session's own view with the rooms stored in the plan. Settings, placement services and the
 * undo ring are global, so the fixture sets them up before a session is opened and clears them
 * afterwards.
 */
#include "rooms/manual_rooms_logic.h"

#include "placement/placement_services.h"
#include "placement/undo_dialog_logic.h"
#include "plandata/program_state.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/program_settings.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/tdaten2.h"
#include "plandata/undo_ring.h"
#include "plandata/week_grid.h"

#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace korva;

namespace {

// MUE teaches 5a (home room R1) at Mon 1, Mon 2 and Tue 5; SCH teaches 5b (home room R2).
class ManualRooms : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetProgramState();
        ResetPlacementServices();
        programState().Settings = ProgramSettings{};
        for (const char* t : {"MUE", "SCH"})
            ASSERT_TRUE(AddTeacher(p, t));
        for (const char* k : {"5a", "5b"})
            ASSERT_TRUE(AddClass(p, k));
        for (const char* r : {"R1", "R2", "R3"})
            ASSERT_TRUE(AddRoom(p, r));
        ASSERT_TRUE(AddSubject(p, "M"));
        // With 30 places for the 25 pupils of a unit, the seats criterion rules out no room until
        // a test lowers the number.
        for (std::size_t r = 1; r <= 3; ++r) {
            p.Raeume[r]->Platzzahl = 30;
            p.Raeume[r]->BisJahrgang = 255;
        }
        p.Klassen[1]->Klassenraum = 1;
        p.Klassen[2]->Klassenraum = 2;
        // The bookings are taken back through this ring, so it exists before any session; TearDown
        // frees it before the program state is reset.
        ASSERT_TRUE(CreateUndoRing());
        // Only unit a gets hours here. Unit b stays unplaced so that a test can put it exactly
        // where it should block a room.
        a = unit(1, 1);
        b = unit(2, 2);
        for (std::size_t s : {mon1, mon2, tue5})
            place(a, s);
    }
    void TearDown() override
    {
        FreeUndoRing();
        ResetPlacementServices();
        ResetProgramState();
    }
    std::uint16_t unit(std::uint16_t teacher, std::uint16_t klasse)
    {
        const std::uint16_t n = AppendLessonUnit(p);
        TEinheit& e = *p.Einheiten[n];
        e.Lehrer = teacher;
        e.Klasse = klasse;
        e.Fach = 1;
        e.Schuelerzahl = 25;
        // The unit is its own successor, a ring of one, so following the ring from it leads
        // straight back.
        e.Ringnachfolger = n;
        return n;
    }
    // Enters the unit in both the teacher's and the class's plan, which have to agree, and counts
    // the hour as placed. Room 0 means no room. The slots are overwritten without a check, so
    // callers pick free ones.
    void place(std::uint16_t u, std::size_t s, std::size_t room = 0)
    {
        TEinheit& e = *p.Einheiten[u];
        p.Lehrer[e.Lehrer]->Plan[s] = static_cast<std::int16_t>(u);
        p.Klassen[e.Klasse]->Plan[s] = static_cast<std::int16_t>(u);
        ++e.Verplant;
        if (room)
            AssignRoomAtSlot(p, room, e.Lehrer, s, 0, 0);
    }
    int roomOf(std::size_t teacher, std::size_t s) const { return GetTeacherRoom(p, teacher, s, 1); }
    ManualRoomSession openOnA()
    {
        ManualRoomSession session(p, kDefaultRoomCriteria);
        // An EXPECT is used because the fatal ASSERT macros return without a value and cannot
        // stand in a function that returns a session.
        EXPECT_TRUE(session.open(a, 0, 0, {}, false));
        return session;
    }

    testing_support::ScriptedDialogs dialogs;
    std::unique_ptr<tdaten2> plan = std::make_unique<tdaten2>();
    tdaten2& p = *plan;
    // These initialisers read the plan through p, so they have to stay below it. The arguments are
    // day and period.
    std::size_t mon1 = p.slotAt(1, 1), mon2 = p.slotAt(1, 2), tue5 = p.slotAt(2, 5);
    std::uint16_t a = 0, b = 0;
};

} // namespace

TEST_F(ManualRooms, HoursFormBlocksAndABookingCoversTheBlock)
{
    ManualRoomSession s = openOnA();
    ASSERT_EQ(s.hours().size(), 3u);
    // Block limits are indexes into hours(), not slots: Monday 1 and 2 form the block 0 to 1, and
    // Tuesday 5 is a block of its own at 2.
    EXPECT_EQ(s.hours()[1].blockStart, 0u);
    EXPECT_EQ(s.hours()[0].blockEnd, 1u);
    EXPECT_EQ(s.hours()[2].blockStart, 2u);
    EXPECT_EQ(s.currentRoom(), 1u) << "the class's home room is preselected";
    EXPECT_EQ(s.hourCellText(0).substr(s.hourCellText(0).size() - 3), "---");
    EXPECT_NE(s.searchCaption().find("Einheitlichen Raum f\xFCr "), std::string::npos);

    // The current hour is Monday 1, so the booking fills its whole block and leaves Tuesday alone.
    // No question callback is needed because R1 is free.
    s.book(BookingMode::Replace, false, {});
    EXPECT_EQ(roomOf(1, mon1), 1);
    EXPECT_EQ(roomOf(1, mon2), 1);
    EXPECT_EQ(roomOf(1, tue5), 0);

    // From here a booking no longer extends to the rest of the block, so R3 replaces R1 at Monday
    // 1 only.
    s.setSameRoomForFollowing(false);
    s.setCurrentRoom(3);
    s.book(BookingMode::Replace, false, {});
    EXPECT_EQ(roomOf(1, mon1), 3) << "without following hours only the current hour changes";
    EXPECT_EQ(roomOf(1, mon2), 1);
    EXPECT_EQ(GetRoomOccupant(p, 1, mon1, 1), 0) << "the previous room is freed";
}

TEST_F(ManualRooms, AdditionalBookingKeepsThePreviousRoom)
{
    // Wednesday 1 comes after Tuesday 5, so this hour has index 3 in the session.
    place(a, p.slotAt(3, 1), 2); // an hour that already has a room
    ManualRoomSession s = openOnA();
    s.setCurrentHour(3);
    s.setCurrentRoom(3);
    EXPECT_TRUE(s.canBookAdditional());
    s.book(BookingMode::Additional, false, {});
    EXPECT_EQ(GetTeacherRoomCount(p, 1, p.slotAt(3, 1)), 2);
    EXPECT_NE(s.hourCellText(3).find('*'), std::string::npos) << "two rooms show a star";
    EXPECT_TRUE(s.canCycleRoom());
    // One of the two rooms is shown at a time. The test leaves open which comes first and checks
    // only that cycling changes it.
    const int shown = s.hours()[3].room;
    s.cycleShownRoom();
    EXPECT_NE(s.hours()[3].room, shown);
}

TEST_F(ManualRooms, ColoursTellForWhichHoursARoomSuits)
{
    ManualRoomSession s = openOnA();
    EXPECT_EQ(s.roomLook(3).fit, RoomFit::AllHours);
    // R2 taken at Tue 5, which has no room: it suits the current block but not the open hours.
    place(b, tue5, 2);
    EXPECT_EQ(s.roomLook(2).fit, RoomFit::CurrentHour);
    // Once Tue 5 has a room, R2 suits the two open hours.
    s.setCurrentHour(2);
    s.setCurrentRoom(3);
    s.book(BookingMode::Replace, false, {});
    // Back on the Monday block, the open hours are Monday 1 and 2, where R2 is free; its booking
    // by SCH on Tuesday no longer matters.
    s.setCurrentHour(0);
    EXPECT_EQ(s.roomLook(2).fit, RoomFit::OpenHours);
    p.Raeume[1]->Platzzahl = 10;
    EXPECT_EQ(s.roomLook(1).fit, RoomFit::Plain) << "too small with the seats criterion";
}

TEST_F(ManualRooms, ConflictCancelChangesNothingAndKeepingBooksTwice)
{
    place(b, mon1, 1); // SCH holds 5a's home room at Mon 1
    ManualRoomSession s = openOnA();
    std::string asked;
    // The callback is asked when a room is already taken, and its answer decides what happens. A
    // negative answer cancels the whole booking, so nothing is left to undo either.
    s.book(BookingMode::Replace, false, [&](const std::string& headline, const std::string& lines) {
        asked = headline + lines;
        return -1;
    });
    EXPECT_NE(asked.find("Belegen von R1 durch MUE"), std::string::npos) << asked;
    EXPECT_NE(asked.find("R1 ist belegt durch SCH"), std::string::npos) << asked;
    EXPECT_EQ(roomOf(1, mon1), 0);
    EXPECT_EQ(roomOf(2, mon1), 1);
    EXPECT_FALSE(s.canUndo());

    s.book(BookingMode::Replace, false, [](const std::string&, const std::string&) { return 1; });
    EXPECT_EQ(roomOf(1, mon1), 1);
    EXPECT_EQ(roomOf(2, mon1), 1) << "bit 1 keeps the room's occupant";
}

TEST_F(ManualRooms, UndoTakesBackOneActionAndCancelEverything)
{
    ManualRoomSession s = openOnA();
    s.book(BookingMode::Replace, false, {});
    s.setCurrentHour(2);
    s.setCurrentRoom(3);
    s.book(BookingMode::Replace, false, {});
    ASSERT_EQ(roomOf(1, tue5), 3);
    // Undoing asks for confirmation through this global hook, so it is replaced by one that agrees
    // before undoLast is called.
    placementServices().undoDialog = [](UndoDialogContent&) { return true; };
    s.undoLast();
    EXPECT_EQ(roomOf(1, tue5), 0);
    EXPECT_EQ(roomOf(1, mon1), 1);
    // One booking has been undone, but the Monday block is still booked; cancelling also takes
    // back that earlier action.
    s.cancelAll();
    EXPECT_EQ(roomOf(1, mon1), 0);
    EXPECT_EQ(roomOf(1, mon2), 0);
    EXPECT_FALSE(s.canUndo());
}

TEST_F(ManualRooms, RefusalsAndRemovals)
{
    ManualRoomSession s = openOnA();
    EXPECT_FALSE(s.selectRoomByName("XYZ"));
    EXPECT_EQ(s.currentRoom(), 1u);
    s.setCurrentRoom(0);
    // The expected message is scripted before the call that shows it: booking with room 0 asks for
    // a room to be chosen first.
    dialogs.answer(platform::Button::Ok, "Zuerst einen Raum ausw\xE4hlen!");
    s.book(BookingMode::Replace, false, {});

    EXPECT_TRUE(s.selectRoomByName("R3"));
    // The second argument extends the booking to all hours of the unit, so Tuesday 5 gets R3 as
    // well as the Monday block.
    s.book(BookingMode::Replace, true, {});
    for (std::size_t slot : {mon1, mon2, tue5})
        EXPECT_EQ(roomOf(1, slot), 3);
    TRaumLoesungArr proposals;
    // Every hour has a room by now, so the search refuses and says that rooms must be deleted
    // first. It works once the deletions below have emptied the hours.
    EXPECT_FALSE(s.search(proposals));
    EXPECT_NE(s.message().find("gel\xF6scht werden"), std::string::npos);
    s.deleteCurrent();
    EXPECT_EQ(roomOf(1, mon1), 0);
    EXPECT_EQ(roomOf(1, mon2), 0);
    EXPECT_EQ(roomOf(1, tue5), 3);
    s.deleteAll();
    EXPECT_EQ(roomOf(1, tue5), 0);
    EXPECT_TRUE(s.search(proposals));
    EXPECT_GE(proposals.size(), 2u);
    s.applyProposal(proposals[1]);
    EXPECT_NE(roomOf(1, mon1), 0);
    // Which room is proposed does not matter here, only that both hours of the block get the same
    // one.
    EXPECT_EQ(roomOf(1, mon1), roomOf(1, mon2));
}

TEST_F(ManualRooms, UnitWithoutPlacedHoursIsAnnounced)
{
    const std::uint16_t c = unit(2, 2);
    ManualRoomSession s(p, kDefaultRoomCriteria);
    // Opening succeeds even without hours; the lack is told through the message and an empty list,
    // not through the return value.
    EXPECT_TRUE(s.open(c, 0, 0, {}, false));
    EXPECT_EQ(s.message(), kNoPlacedHoursText);
    EXPECT_TRUE(s.hours().empty());
}
