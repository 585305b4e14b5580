/*
 * Checks the automatic distribution of rooms on a tiny plan: which rooms and lesson units each
 * stage considers, what a run books and reports, and the lists of missing, contradictory and
 * doubly used rooms. The fixture books one roomless unit for each of the two classes in slot 1,
 * and the tests then change limits, options or bookings and compare the result. Program state and
 * undo ring are shared beyond the plan, so they are set up before each test and released after it.
 */
#include "rooms/automatic_rooms_logic.h"

#include "rooms/room_distribution.h"

#include "plandata/program_state.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/program_settings.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/tdaten2.h"
#include "plandata/undo_ring.h"

#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <memory>

using namespace korva;

namespace {

// 5a (home room R1), the course class Q11 and the rooms R1, R2, the upper-school room K1, the
// subject room F1 and the special room S1.
class AutomaticRooms : public ::testing::Test {
protected:
    // The program state is reset first, since settings left by another test would affect the run.
    // Rooms get 30 seats and a wide range of years, so that only their use tells them apart.
    void SetUp() override
    {
        ResetProgramState();
        programState().Settings = ProgramSettings{};
        for (const char* t : {"MUE", "SCH"})
            ASSERT_TRUE(AddTeacher(p, t));
        for (const char* k : {"5a", "Q11"})
            ASSERT_TRUE(AddClass(p, k));
        for (const char* r : {"R1", "R2", "K1", "F1", "S1"})
            ASSERT_TRUE(AddRoom(p, r));
        ASSERT_TRUE(AddSubject(p, "M"));
        for (std::size_t r = 1; r <= 5; ++r) {
            p.Raeume[r]->Platzzahl = 30;
            p.Raeume[r]->BisJahrgang = 255;
        }
        p.Raeume[3]->Verwendung = kRoomUpperSchool;
        p.Raeume[4]->Verwendung = kRoomSubject;
        p.Raeume[5]->Verwendung = kRoomSpecial;
        p.Klassen[1]->Klassenraum = 1;
        p.Klassen[1]->Jahrgangsstufe = 5;
        p.Klassen[2]->Jahrgangsstufe = 11;
        p.Klassen[2]->Klassenflags = 0x40;
        classUnit = unit(1, 1);
        courseUnit = unit(2, 2);
        ASSERT_TRUE(CreateUndoRing());
    }
    void TearDown() override
    {
        FreeUndoRing();
        ResetProgramState();
    }
    // Appends a unit and enters it in slot 1 of its teacher's and its class's plan. It is its own
    // successor, a ring of one, and has no room yet, which gives the stages something to do.
    std::uint16_t unit(std::uint16_t teacher, std::uint16_t klasse)
    {
        const std::uint16_t n = AppendLessonUnit(p);
        TEinheit& e = *p.Einheiten[n];
        e.Lehrer = teacher;
        e.Klasse = klasse;
        e.Fach = 1;
        e.Schuelerzahl = 20;
        e.Ringnachfolger = n;
        p.Lehrer[teacher]->Plan[1] = static_cast<std::int16_t>(n);
        p.Klassen[klasse]->Plan[1] = static_cast<std::int16_t>(n);
        e.Verplant = 1;
        return n;
    }
    static bool has(const TAuswahlMenge& set, std::size_t n) { return IsSetMember(n, set); }

    testing_support::ScriptedDialogs dialogs;
    std::unique_ptr<tdaten2> plan = std::make_unique<tdaten2>();
    // Must be declared after plan, as members are initialised in the order of their declaration.
    tdaten2& p = *plan;
    std::uint16_t classUnit = 0, courseUnit = 0;
};

} // namespace

TEST_F(AutomaticRooms, EachStageTakesItsRoomsAndUnits)
{
    RoomStageChoices c = DefaultRoomStageChoices(p);
    EXPECT_TRUE(has(c.excludedRooms, 5)) << "special rooms are excluded at first";
    struct Case {
        int stage;
        std::vector<std::size_t> rooms;
        std::size_t unit;
    };
    // Stage 1 takes only the home room, stage 4 only the upper-school room, stages 3 and 5 rooms 1
    // to 3. The subject room and the excluded special room appear in none of them.
    for (const Case& k : {Case{1, {1}, classUnit}, Case{3, {1, 2, 3}, classUnit}, Case{4, {3}, courseUnit},
                          Case{5, {1, 2, 3}, courseUnit}}) {
        const RoomStageSets sets = CollectStageSets(p, k.stage, c);
        for (std::size_t r = 1; r <= 5; ++r)
            EXPECT_EQ(has(sets.rooms, r), std::find(k.rooms.begin(), k.rooms.end(), r) != k.rooms.end())
                << "stage " << k.stage << " room " << r;
        EXPECT_TRUE(has(sets.units, k.unit)) << "stage " << k.stage;
        // Exactly one member means that the other class's unit is not in the set.
        EXPECT_EQ(CountSetMembers(sets.units, 1, 10), 1u) << "stage " << k.stage;
    }
    c.options &= static_cast<std::uint16_t>(~kDistClassesInUpperSchool);
    EXPECT_FALSE(has(CollectStageSets(p, 3, c).rooms, 3)) << "classes use upper-school rooms only when asked";

    // With no class chosen the stage refuses to run, which differs from a run that finds nothing
    // to book.
    ClearSet(c.classes);
    std::vector<std::string> lines;
    EXPECT_FALSE(RunRoomStage(p, 1, c, lines)) << "no class chosen";
}

TEST_F(AutomaticRooms, StageRunReportsItsBookingsOrThatThereWereNone)
{
    const RoomStageChoices c = DefaultRoomStageChoices(p);
    std::vector<std::string> lines;
    ASSERT_TRUE(RunRoomStage(p, 1, c, lines));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(" --> R1"), std::string::npos);
    // The unit got R1 in the first run, so the second has nothing left to do. It still succeeds,
    // and its notice replaces the earlier lines.
    ASSERT_TRUE(RunRoomStage(p, 1, c, lines));
    EXPECT_EQ(lines, std::vector<std::string>{"Keine Verplanung durchgef\xFChrt"});

    const std::vector<TaggedLine> missing = ListMissingRooms(p, c.classes, true);
    ASSERT_EQ(missing.size(), 2u) << "the course still lacks a room";
    EXPECT_EQ(missing[0].tag, kMissingRoomsHeadTag);
    // The tag carries the unit's number raised by 10000, so the unit can be found again from the
    // line.
    EXPECT_EQ(missing[1].tag, courseUnit + 10000);
}

TEST_F(AutomaticRooms, HomeRoomCheckAndDoubleBookings)
{
    // 35 pupils exceed the 30 seats and year 5 lies below 7, so both lines are expected for the
    // same class.
    p.Klassen[1]->Schuelerzahl = 35;
    p.Raeume[1]->VonJahrgang = 7;
    EXPECT_EQ(CheckHomeRooms(p), (std::vector<std::string>{"5a  Widerspruch bei Jgst",
                                                           "5a  Klassenst\xE4rke > Pl\xE4tze im Stammraum"}));
    // Teacher 1 and teacher 2 both get R2 in slot 1, and teacher 2 also gets F1. So only R2 is
    // booked twice and only SCH has two rooms.
    AssignRoomAtSlot(p, 2, 1, 1, 0, 0);
    AssignRoomAtSlot(p, 2, 2, 1, kRoomModeAdd, 0);
    AssignRoomAtSlot(p, 4, 2, 1, kRoomModeAdd, 0);
    ASSERT_EQ(ListMultiplyBookedRooms(p).size(), 1u);
    EXPECT_EQ(ListMultiplyBookedRooms(p)[0].substr(0, 3), "R2 ");
    ASSERT_EQ(ListTeachersWithSeveralRooms(p).size(), 1u);
    EXPECT_EQ(ListTeachersWithSeveralRooms(p)[0].substr(0, 4), "SCH ");
}

TEST_F(AutomaticRooms, AHomeRoomAtItsLimitsIsNoProblem)
{
    // 5a (year 5) in R1 with 30 seats.
    struct Case {
        int pupils;
        int fromYear, toYear;
        std::vector<std::string> lines;
    };
    // Both limits are inclusive: 30 pupils fit 30 seats, and year 5 fits 5 to 5. The other cases
    // go one beyond a limit, with 31 pupils, a first year of 6 or a last year of 4.
    const Case cases[] = {
        {30, 5, 5, {}},
        {31, 5, 5, {"5a  Klassenst\xE4rke > Pl\xE4tze im Stammraum"}},
        {30, 6, 255, {"5a  Widerspruch bei Jgst"}},
        {30, 0, 4, {"5a  Widerspruch bei Jgst"}},
    };
    for (const Case& c : cases) {
        p.Klassen[1]->Schuelerzahl = static_cast<std::uint16_t>(c.pupils);
        p.Raeume[1]->VonJahrgang = static_cast<std::uint8_t>(c.fromYear);
        p.Raeume[1]->BisJahrgang = static_cast<std::uint8_t>(c.toYear);
        EXPECT_EQ(CheckHomeRooms(p), c.lines) << c.pupils << " pupils, years " << c.fromYear << ".." << c.toYear;
    }
}
