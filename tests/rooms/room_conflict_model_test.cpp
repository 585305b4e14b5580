/*
 * Sets up a small plan and checks the texts and choices a room conflict dialog offers for one
 * teacher, one room and one slot. BuildRoomConflictContent turns the bookings made in SetUp into a
 * room side and a teacher side, and RoomConflictFlags turns the choices on both sides into a bit
 * value. A side with nothing to decide is disabled and adds no bit.
 */
#include "rooms/room_conflict_model.h"

#include "plandata/program_state.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/tdaten2.h"

#include <gtest/gtest.h>

#include <memory>

using namespace korva;

namespace {

// MUE in R1 at slot 1; SCH without room; R2 blocked by special hour 4 at slot 1; R3 free.
class RoomConflictContentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetProgramState();
        for (const char* t : {"MUE", "SCH"})
            ASSERT_TRUE(AddTeacher(p, t));
        ASSERT_TRUE(AddClass(p, "5a"));
        for (const char* r : {"R1", "R2", "R3"})
            ASSERT_TRUE(AddRoom(p, r));
        p.Sonderstunden[4].Kuerzel = "SPR";
        p.Lehrer[1]->Plan[1] = -4;
        AssignRoomAtSlot(p, 1, 1, 1, 0, 0);
        // A negative occupant is a block, not a teacher: -4 points to special hour 4, so its short
        // name SPR appears in the texts for R2.
        p.Raeume[2]->Belegung[1].Lehrer = -4;
    }
    void TearDown() override { ResetProgramState(); }
    std::unique_ptr<tdaten2> plan = std::make_unique<tdaten2>();
    // Must stay declared after plan: members are initialised in order of declaration, and this
    // binds to the object plan owns.
    tdaten2& p = *plan;
};

} // namespace

TEST_F(RoomConflictContentTest, NothingToDecideLeavesBothSidesDisabledAndTheResultZero)
{
    const RoomConflictContent c = BuildRoomConflictContent(p, "Kopf", "", "", "", 2, 3, 1);
    // An empty question argument is replaced by this default question.
    EXPECT_EQ(c.question, "Wie soll verfahren werden?");
    EXPECT_EQ(c.room.caption, "Raum R3  ist frei");
    EXPECT_EQ(c.teacher.caption, "Lehrkraft SCH belegt keinen Raum.");
    EXPECT_FALSE(c.room.enabled());
    EXPECT_FALSE(c.teacher.enabled());
    EXPECT_EQ(RoomConflictFlags(c, 1, 1), 0) << "a disabled side offers no choice";
}

TEST_F(RoomConflictContentTest, OccupiedRoomAndTeacherWithRoomDescribeThemselves)
{
    const RoomConflictContent c = BuildRoomConflictContent(p, "Kopf", "Frage?", "", "", 1, 1, 1);
    EXPECT_EQ(c.room.caption, "Raum R1");
    EXPECT_EQ(c.room.freeItem, "Bisher eingetragene Lehrkraft MUE l\xF6schen");
    ASSERT_EQ(c.room.lines.size(), 1u);
    EXPECT_NE(c.room.lines[0].find(" : R1 ist belegt durch MUE"), std::string::npos) << c.room.lines[0];
    EXPECT_EQ(c.teacher.caption, "Lehrkraft MUE");
    EXPECT_NE(c.teacher.freeItem.find("Bisherige Raumbelegung R1"), std::string::npos) << c.teacher.freeItem;
    ASSERT_EQ(c.teacher.lines.size(), 1u);
    EXPECT_NE(c.teacher.lines[0].find(" : MUE belegt R1"), std::string::npos) << c.teacher.lines[0];
    struct Case {
        int room, teacher, flags;
    };
    // Each side adds its own bit when its choice is 1: the room gives 1, the teacher 2, both
    // together 1 + 2 = 3.
    for (const Case k : {Case{0, 0, 0}, Case{1, 0, 1}, Case{0, 1, 2}, Case{1, 1, 3}})
        EXPECT_EQ(RoomConflictFlags(c, k.room, k.teacher), k.flags);
}

TEST_F(RoomConflictContentTest, BlockedRoomNamesItsSpecialHour)
{
    const RoomConflictContent c = BuildRoomConflictContent(p, "", "", "", "", 2, 2, 1);
    EXPECT_EQ(c.room.freeItem, "Bisher eingetragene Sonderstunde SPR l\xF6schen");
    ASSERT_EQ(c.room.lines.size(), 1u);
    EXPECT_NE(c.room.lines[0].find(" : In R2 ist die Sonderstunde SPR eingetragen"), std::string::npos);
    EXPECT_EQ(RoomConflictFlags(c, 1, 0), kConflictKeepRoomOccupants);
}

TEST_F(RoomConflictContentTest, GivenLinesReplaceTheDialogsOwnButNotItsCaptions)
{
    // The leading carriage return and the CR LF pair leave no empty entries, so this text gives
    // exactly two lines.
    const RoomConflictContent c = BuildRoomConflictContent(p, "", "", "\rMo1 a\r\nMo2 b", "", 0, 1, 1);
    EXPECT_EQ(c.room.lines, (std::vector<std::string>{"Mo1 a", "Mo2 b"}));
    EXPECT_EQ(c.room.caption, "Raum R1");
    EXPECT_EQ(c.room.freeItem, "Bisher eingetragene Lehrkraft MUE l\xF6schen");
    EXPECT_FALSE(c.teacher.enabled()) << "no teacher given";
    EXPECT_TRUE(SplitConflictLines("\r").empty());
}
