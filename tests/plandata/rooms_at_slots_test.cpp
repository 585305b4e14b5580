/*
 * Checks how rooms are booked for teachers at a slot. A booking is stored twice: the teacher's
 * Raeume entry lists up to four rooms, and the room's Belegung entry holds one occupant and the
 * number of users. The tests assign or remove rooms and then look at both sides, since a change to
 * one alone makes the plan inconsistent. Other tests damage one side on purpose, to try the
 * repairs and the consistency check, or record changes in the undo ring and take them back.
 */
#include "plandata/rooms_at_slots.h"

#include "plandata/ini_file.h"
#include "plandata/undo_ring.h"

#include "coupled_plan_fixture.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

using namespace korva;
using testing_support::CoupledPlan;

namespace {

class RoomsAtSlotsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Names are added in order, so T1 to T3 and R1 to R5 have the numbers 1 to 3 and 1 to 5
        // used below.
        for (const char* name : {"T1", "T2", "T3"})
            f.teacher(name);
        for (const char* name : {"R1", "R2", "R3", "R4", "R5"})
            f.room(name);
    }
    tdaten2& plan() { return f.plan(); }
    // Both helpers return references into the plan, so each call shows the state after the latest
    // change. Raum is filled from index 1.
    const TRaumliste& rooms(std::size_t t) { return plan().teacher(t)->Raeume[s]; }
    const TRaumbelegung& occupation(std::size_t r) { return plan().room(r)->Belegung[s]; }

    CoupledPlan f;
    // Slot 7 is the first period on Tuesday, after six on Monday morning, and is therefore printed
    // as Di1.
    const std::size_t s = 7;
};

TEST_F(RoomsAtSlotsTest, AssigningAndRemovingKeepBothViewsInStep)
{
    // Mode 0 replaces the teacher's rooms, and the result is the number of rooms the teacher then
    // has. 0 means that nothing was assigned.
    EXPECT_EQ(AssignRoomAtSlot(plan(), 1, 1, s, 0, 0), 1);
    EXPECT_EQ(AssignRoomAtSlot(plan(), 2, 1, s, kRoomModeAdd, 0), 2) << "add mode gives the new count";
    EXPECT_EQ(AssignRoomAtSlot(plan(), 2, 1, s, kRoomModeAdd, 0), 0) << "a room the teacher uses already";
    EXPECT_EQ(AssignRoomAtSlot(plan(), 2, 2, s, kRoomModeAdd, 0), 1);
    // A room names only one occupant. Its second user raises Anzahl to 2 but can be found only
    // through the teachers' lists.
    EXPECT_EQ(occupation(2).Lehrer, 1);
    EXPECT_EQ(occupation(2).Anzahl, 2);
    EXPECT_EQ(GetRoomOccupant(plan(), 2, s, 2), 2) << "the second user, the occupant left out";
    EXPECT_EQ(CountTeachersUsingRoomAtSlot(plan(), 2, s), 2);
    EXPECT_EQ(FormatRoomOccupantsAtSlot(plan(), 2, s, ","), "T1,T2");
    EXPECT_EQ(FormatTeacherRoomsAtSlot(plan(), 1, s, true), "2: R1/R2");

    RemoveTeacherRoomAtSlot(plan(), 1, s, 1, true, 0);
    EXPECT_EQ(rooms(1).Anzahl, 1);
    EXPECT_EQ(rooms(1).Raum[1], 2) << "the second room moved up";
    EXPECT_EQ(occupation(1), TRaumbelegung{});

    // The departing teacher was the named occupant, so the entry must pass to the remaining user
    // and not just be counted down; otherwise it would name someone who no longer has the room.
    RemoveTeacherRoomAtSlot(plan(), 1, s, 2, true, 0);
    EXPECT_EQ(occupation(2).Lehrer, 2) << "the other user becomes the occupant";
    EXPECT_EQ(occupation(2).Anzahl, 1);
    EXPECT_EQ(GetRoomOccupant(plan(), 2, s, 2), 0);
    EXPECT_TRUE(CheckRoomConsistency(plan(), false, "", 1));
}

TEST_F(RoomsAtSlotsTest, ReplaceModeFreesTheOldBookingsUnlessToldToKeepThem)
{
    AssignRoomAtSlot(plan(), 1, 1, s, 0, 0);
    AssignRoomAtSlot(plan(), 3, 2, s, 0, 0);
    // Room 3 belongs to teacher 2. In this mode the call gives up before anything changes, so
    // teacher 1 keeps room 1.
    EXPECT_EQ(AssignRoomAtSlot(plan(), 3, 1, s, kRoomModeKeepUsed, 0), 0);
    EXPECT_EQ(rooms(1).Raum[1], 1);

    // Plain replacing frees on two sides: teacher 1 leaves room 1, and teacher 2 loses room 3.
    EXPECT_EQ(AssignRoomAtSlot(plan(), 3, 1, s, 0, 0), 1);
    EXPECT_EQ(rooms(1).Anzahl, 1);
    EXPECT_EQ(rooms(1).Raum[1], 3);
    EXPECT_EQ(rooms(2).Anzahl, 0) << "the room's former user lost it";
    EXPECT_EQ(occupation(1), TRaumbelegung{});
    EXPECT_EQ(occupation(3).Lehrer, 1);
    EXPECT_EQ(occupation(3).Anzahl, 1);
}

TEST_F(RoomsAtSlotsTest, AFifthRoomIsRefusedWithAMessage)
{
    for (std::size_t r = 1; r <= 4; ++r)
        AssignRoomAtSlot(plan(), r, 1, s, kRoomModeAdd, 0);
    // The refusal shows a dialog, so an answer has to be waiting before the fifth room is tried.
    testing_support::ScriptedDialogs dialogs;
    dialogs.answer(platform::Button::Ok, "Zuviele Raumbelegungen f\xFCr T1");
    EXPECT_EQ(AssignRoomAtSlot(plan(), 5, 1, s, kRoomModeAdd, 0), 0);
    EXPECT_EQ(rooms(1).Anzahl, 4);
}

TEST_F(RoomsAtSlotsTest, ClearingABlockedRoomEmptiesItAndUndoPutsTheBlockBack)
{
    // A blocked room has occupant -1 and a count of 0, so the count alone does not tell whether a
    // room is free.
    plan().room(4)->Belegung[s] = {0, -1};
    ClearRoomAtSlot(plan(), 4, s, true, 0);
    EXPECT_EQ(occupation(4), TRaumbelegung{});

    ASSERT_TRUE(CreateUndoRing());
    // The block is set again because the first clearing removed it. Written directly, it leaves no
    // undo record, so the clearing is the only step to take back.
    plan().room(4)->Belegung[s] = {0, -1};
    ClearRoomAtSlot(plan(), 4, s, true, kRoomUndoRecord | kRoomUndoAdvance | kRoomUndoClose);
    EXPECT_EQ(programState().UndoRing->record(1).Uinfo, kUndoRaumEntfernt | kUndoAbschluss);
    UndoLastStep(plan(), -1);
    EXPECT_EQ(occupation(4).Lehrer, -1);
    FreeUndoRing();
}

TEST_F(RoomsAtSlotsTest, AnAssignmentOfItsOwnIsOneActionThatUndoTakesBack)
{
    // This booking is made before the ring exists and before the copy is taken, so it belongs to
    // the state that undo must restore. Taking room 1 from teacher 2 and giving it to teacher 1
    // makes the two records.
    AssignRoomAtSlot(plan(), 1, 2, s, 0, 0);
    ASSERT_TRUE(CreateUndoRing());
    const auto before = testing_support::CopyOf(plan());
    // Replacing records the freed bookings first; the mark belongs on the first of them.
    AssignRoomAtSlot(plan(), 1, 1, s, 0, kRoomUndoRecord | kRoomUndoAdvance | kRoomUndoClose);
    EXPECT_EQ(CountUndoActionRecords(), 2);
    EXPECT_GE(programState().UndoRing->record(1).Uinfo, kUndoAbschluss);
    UndoLastStep(plan(), -1);
    EXPECT_EQ(testing_support::PlanDifferences(plan(), *before), "");
    // The ring hangs on the shared program state, so it is released here and not left to later
    // tests.
    FreeUndoRing();
}

TEST_F(RoomsAtSlotsTest, RepairsRebuildOneViewFromTheOther)
{
    // Only the room side is filled, with a count of 0, as if the teacher lists had been lost.
    plan().room(2)->Belegung[s] = {0, 3};
    plan().room(5)->Belegung[s] = {0, 3};
    RebuildTeacherRoomLists(plan());
    EXPECT_EQ(rooms(3).Anzahl, 1);
    EXPECT_EQ(rooms(3).Raum[1], 5) << "the highest-numbered room wins";

    // The counting relies on the teacher lists and so comes after their rebuilding. Room 5 is in
    // teacher 3's list and gets 1; room 2 was dropped there and gets 0.
    RecountRoomOccupancy(plan());
    EXPECT_EQ(occupation(5).Anzahl, 1);
    EXPECT_EQ(occupation(2).Anzahl, 0);
}

TEST_F(RoomsAtSlotsTest, TheConsistencyCheckReportsEachKindOfFinding)
{
    EXPECT_TRUE(CheckRoomConsistency(plan(), false, "x", 0)) << "inactive: nothing examined, nothing shown";
    plan().teacher(1)->Raeume[s] = {1, {0, 2, 0, 0, 0}}; // room 2 does not know the teacher
    plan().room(4)->Belegung[s] = {1, 2};                // teacher 2 does not know room 4
    // The script starts after the inactive call, which must not open a dialog.
    testing_support::ScriptedDialogs dialogs;
    dialogs.answer(platform::Button::Ok);
    EXPECT_FALSE(CheckRoomConsistency(plan(), false, "nach dem Laden", 1));
    const std::string report = dialogs.transcript();
    // The wrong teacher entry causes two findings: room 2 has one real user but a stored count of
    // 0, and it does not name the teacher.
    EXPECT_NE(report.find("R2  Di1   UraumAnz: echt=1 gesetzt:0"), std::string::npos) << report;
    EXPECT_NE(report.find("T1 Di1 Raumeintrag R2 Lehrer fehlt bei der Raumbelegung des Raumes"), std::string::npos);
    EXPECT_NE(report.find("RAUM R4Di1Eintrag=2 fehlt aber bei der Lehrkraft."), std::string::npos);
    EXPECT_NE(report.find("nach dem Laden"), std::string::npos);
}

TEST_F(RoomsAtSlotsTest, SpecialHoursWithRoomAreKeptInTheSettings)
{
    // Besides some built-in special hours, those flagged kSonderL can have a room, so 21 is in the
    // set and 22 is not. Hour h is stored as member h + 1.
    plan().SonderstundenMax = 22;
    plan().Sonderstunden[21].Flags = kSonderL;
    plan().Sonderstunden[22].Flags = kSonderK;
    const TAuswahlMenge roomable = BuildRoomSpecialHourSet(plan());
    for (std::size_t hour : {4u, 6u, 7u, 9u, 12u, 21u})
        EXPECT_TRUE(IsSetMember(hour + 1, roomable)) << hour;
    for (std::size_t hour : {0u, 1u, 5u, 8u, 20u, 22u})
        EXPECT_FALSE(IsSetMember(hour + 1, roomable)) << hour;

    testing_support::TempDir folder;
    auto file = tnewinifile::CreateEmpty(folder / "korva0.ini");
    tnewinifile& ini = *file;
    ClearSet(programState().SpecialHoursWithRoom);
    IncludeSetMember(5, programState().SpecialHoursWithRoom); // special hour 4
    SaveSpecialHoursWithRoom(plan(), ini);
    EXPECT_EQ(ini.ReadString("Verplanen", "SonderMitRaum", ""), "Spr.st|");
    // The set is emptied before loading, so the member found afterwards can only come from the
    // file. The file holds the name, not the number.
    ClearSet(programState().SpecialHoursWithRoom);
    LoadSpecialHoursWithRoom(plan(), ini);
    EXPECT_TRUE(IsSetMember(5, programState().SpecialHoursWithRoom));
    EXPECT_EQ(CountSetMembers(programState().SpecialHoursWithRoom, 0, 2047), 1u);
}

TEST_F(RoomsAtSlotsTest, NumbersOutsideThePlanChangeNothing)
{
    // Room 0, teacher 99 and slot 999 are each refused with 0 and without a message.
    EXPECT_EQ(AssignRoomAtSlot(plan(), 0, 1, s, 0, 0), 0);
    EXPECT_EQ(AssignRoomAtSlot(plan(), 1, 99, s, 0, 0), 0);
    EXPECT_EQ(AssignRoomAtSlot(plan(), 1, 1, 999, 0, 0), 0);
    RemoveTeacherRoomsAtSlot(plan(), 99, s, 3);
    ClearRoomAtSlot(plan(), 99, s, true, 3);
    EXPECT_FALSE(IsRoomOfTeacherAtSlot(plan(), 0, s, 1));
    EXPECT_EQ(GetTeacherRoom(plan(), 1, s, 9), 0);
    EXPECT_EQ(FormatTeacherRoomsAtSlot(plan(), 1, 0, true), "");
    // The final check shows that no refused call wrote just one of the two sides.
    EXPECT_TRUE(CheckRoomConsistency(plan(), false, "", 1));
}

} // namespace
