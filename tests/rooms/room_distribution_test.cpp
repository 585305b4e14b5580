/*
 * Runs single stages of the room distribution on a tiny school and checks which room each lesson
 * ends up with. A test creates units, places them in teacher and class plans, blocks or resizes
 * rooms, and then calls run, which hands the collected unit set to DistributeRoomsStaged and
 * returns the report. Units must be placed before the run, and a second run in the same test works
 * on the bookings the first one left. The last test covers the slot ordering alone and needs no
 * plan.
 */
#include "rooms/room_distribution.h"

#include "rooms/room_suitability.h"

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
#include <vector>

using namespace korva;

namespace {

// Two teachers, two classes of year 5 (5a home room R1, 5b home room R2), four rooms of 30 seats.
class StagedDistribution : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetProgramState();
        programState().Settings = ProgramSettings{};
        for (const char* t : {"MUE", "SCH"})
            ASSERT_TRUE(AddTeacher(p, t));
        for (const char* k : {"5a", "5b"})
            ASSERT_TRUE(AddClass(p, k));
        for (const char* r : {"R1", "R2", "R3", "R4"})
            ASSERT_TRUE(AddRoom(p, r));
        ASSERT_TRUE(AddSubject(p, "M"));
        for (std::size_t r = 1; r <= 4; ++r) {
            p.Raeume[r]->Platzzahl = 30;
            // The highest year is opened to 255, so the year range does not turn away the year 5
            // classes.
            p.Raeume[r]->BisJahrgang = 255;
        }
        p.Klassen[1]->Klassenraum = 1;
        p.Klassen[2]->Klassenraum = 2;
        p.Klassen[1]->Jahrgangsstufe = p.Klassen[2]->Jahrgangsstufe = 5;
        // The distribution is run with an undo ring in place, so a test can compare the ring
        // position before and after; TearDown frees it before the state is reset.
        ASSERT_TRUE(CreateUndoRing());
        FillSet(allRooms);
    }
    void TearDown() override
    {
        FreeUndoRing();
        ResetProgramState();
    }
    // Appends a lesson unit and puts it into units, so later runs serve it. Its ring successor is
    // itself, which makes it a ring of one until a test couples it. The number 0 means that
    // appending failed; that is checked with EXPECT because ASSERT cannot be used in a function
    // that returns a value.
    std::uint16_t unit(std::uint16_t teacher, std::uint16_t klasse, std::uint8_t pupils = 25)
    {
        const std::uint16_t n = AppendLessonUnit(p);
        EXPECT_NE(n, 0);
        TEinheit& e = *p.Einheiten[n];
        e.Lehrer = teacher;
        e.Klasse = klasse;
        e.Fach = 1;
        e.Schuelerzahl = pupils;
        e.Ringnachfolger = n;
        IncludeSetMember(n, units);
        return n;
    }
    std::size_t slot(std::size_t day, std::size_t period) const { return p.slotAt(day, period); }
    // Writes the unit into both the teacher's and the class's plan and counts the hour as placed,
    // so the three stay in step. Room 0 leaves the lesson without a room. Nothing checks whether
    // the slot is taken: an earlier entry is overwritten.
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
    TAuswahlMenge roomSet(std::initializer_list<std::size_t> rooms) const
    {
        TAuswahlMenge set{};
        for (std::size_t r : rooms)
            IncludeSetMember(r, set);
        return set;
    }
    std::vector<std::string> run(int stage, std::uint16_t options, const TAuswahlMenge& rooms)
    {
        std::vector<std::string> lines;
        DistributeRoomsStaged(p, units, rooms, none, none, options, stage, lines);
        return lines;
    }

    testing_support::ScriptedDialogs dialogs;
    std::unique_ptr<tdaten2> plan = std::make_unique<tdaten2>();
    // Binds to the object owned by plan, so it has to be declared after it.
    tdaten2& p = *plan;
    TAuswahlMenge units{};
    TAuswahlMenge allRooms{};
    TAuswahlMenge none{};
};

} // namespace

TEST_F(StagedDistribution, HomeRoomsGoToClassLessonsAndEachBookingIsReported)
{
    const std::uint16_t a = unit(1, 1);
    place(a, slot(1, 1));
    place(a, slot(1, 2));
    const std::int32_t ringBefore = programState().UndoPosition;
    const std::vector<std::string> lines = run(1, kDistAllOptions, allRooms);
    EXPECT_EQ(roomOf(1, slot(1, 1)), 1);
    EXPECT_EQ(roomOf(1, slot(1, 2)), 1);
    // One line is reported per hour, so the double period gives two.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find(" --> R1"), std::string::npos) << lines[0];
    EXPECT_EQ(programState().UndoPosition, ringBefore) << "the run leaves no undo step behind";
    EXPECT_EQ(CountUndoActionRecords(), 0);
}

TEST_F(StagedDistribution, ForeignLessonKeepsTheHomeRoomUnlessDisplacingIsAllowed)
{
    const std::uint16_t a = unit(1, 1);
    const std::uint16_t foreign = unit(2, 2);
    // A lesson counts as foreign here because its unit is outside the set handed to the run.
    ExcludeSetMember(foreign, units);
    place(a, slot(1, 1));
    place(foreign, slot(1, 1), 1);

    run(1, kDistAllOptions & ~kDistDisplaceForeign, allRooms);
    EXPECT_EQ(roomOf(1, slot(1, 1)), 0) << "the class's hour stays without room";
    EXPECT_EQ(roomOf(2, slot(1, 1)), 1);

    // Works on the plan the first run left: 5a is still without a room and SCH still holds R1.
    run(1, kDistAllOptions, allRooms);
    EXPECT_EQ(roomOf(1, slot(1, 1)), 1);
    // SCH ends with no room although R3 and R4 are free, so displacing does not include moving.
    EXPECT_EQ(roomOf(2, slot(1, 1)), 0) << "the displaced lesson's room is taken by the class";
}

TEST_F(StagedDistribution, RoomsTakenInVainAreGivenBack)
{
    // 5a sits in R3 at Mon 1 and Tue 1; its home room R1 is blocked on Tuesday. Taking the lesson
    // out of R3 serves Monday only; R3 must come back on Tuesday.
    const std::uint16_t a = unit(1, 1);
    place(a, slot(1, 1), 3);
    place(a, slot(2, 1), 3);
    p.Raeume[1]->Belegung[slot(2, 1)].Lehrer = -4;
    run(1, kDistAllOptions, allRooms);
    EXPECT_EQ(roomOf(1, slot(1, 1)), 1);
    EXPECT_EQ(roomOf(1, slot(2, 1)), 3);
    EXPECT_EQ(GetRoomOccupant(p, 3, slot(1, 1), 1), 0);
    EXPECT_EQ(GetRoomOccupant(p, 1, slot(2, 1), 1), -4) << "a blocked room stays blocked";
    // Rooms were taken out and partly given back, so the plan as a whole must still pass the room
    // check.
    EXPECT_TRUE(CheckRoomConsistency(p, false, "", 1));
}

TEST_F(StagedDistribution, BlocksAreServedWholeOrNotAtAll)
{
    const std::uint16_t a = unit(1, 1);
    place(a, slot(1, 1));
    place(a, slot(1, 2));
    // R1 is now free for only one of the block's two hours, and that is not enough to book even
    // the free one.
    p.Raeume[1]->Belegung[slot(1, 2)].Lehrer = -4;
    run(1, kDistAllOptions, allRooms);
    EXPECT_EQ(roomOf(1, slot(1, 1)), 0) << "a double period is not split between rooms";
}

TEST_F(StagedDistribution, FirstPassWantsAllHoursTheSecondMoreThanHalf)
{
    // Three roomless hours: a block Mon 1-2 and Tue 3. R1 is blocked at Tue 3.
    const std::uint16_t a = unit(1, 1);
    place(a, slot(1, 1));
    place(a, slot(1, 2));
    place(a, slot(2, 3));
    p.Raeume[1]->Belegung[slot(2, 3)].Lehrer = -4;
    // Pass 2 takes R1 for the block (2 > 3 / 2); the later passes find nothing for Tue 3 among
    // the home rooms.
    run(1, kDistAllOptions, allRooms);
    EXPECT_EQ(roomOf(1, slot(1, 1)), 1);
    EXPECT_EQ(roomOf(1, slot(1, 2)), 1);
    EXPECT_EQ(roomOf(1, slot(2, 3)), 0);
    // Stage 3 then finds a room near the home room for the single hour.
    run(3, kDistAllOptions, roomSet({3, 4}));
    // R3 and R4 are set up alike, so the lower number wins.
    EXPECT_EQ(roomOf(1, slot(2, 3)), 3);
}

TEST_F(StagedDistribution, EqualScoresGoToTheSmallerRoomOnlyWithTheSeatsOption)
{
    // R3 lies next to the home room, R4 far off but smaller.
    p.Raeume[1]->Lage = 10;
    // R3 shares position 10 with the home room R1, while R4 is 50 away. For 25 pupils R3 leaves 40
    // - 25 = 15 seats empty and R4 only 28 - 25 = 3, so the seats option can outweigh the
    // distance.
    p.Raeume[3]->Lage = 10;
    p.Raeume[3]->Platzzahl = 40;
    p.Raeume[4]->Lage = 60;
    p.Raeume[4]->Platzzahl = 28;
    const std::uint16_t a = unit(1, 1, 25);
    place(a, slot(1, 1));
    struct Case {
        std::uint16_t options;
        int room;
    };
    for (const Case c : {Case{kDistAllOptions & ~kDistSeats, 3}, Case{kDistAllOptions, 4}}) {
        // The second case needs a roomless lesson again, because the first one has already booked
        // R3.
        RemoveTeacherRoomsAtSlot(p, 1, slot(1, 1), 0);
        run(3, c.options, roomSet({3, 4}));
        EXPECT_EQ(roomOf(1, slot(1, 1)), c.room) << "options " << c.options;
    }
}

TEST_F(StagedDistribution, WithTheSeatsOptionARoomJustLargeEnoughIsTaken)
{
    // R4, the smaller room, wins with the seats option while it holds the 25 pupils.
    p.Raeume[1]->Lage = 10;
    p.Raeume[3]->Lage = 10;
    p.Raeume[3]->Platzzahl = 40;
    p.Raeume[4]->Lage = 60;
    const std::uint16_t a = unit(1, 1, 25);
    place(a, slot(1, 1));
    struct Case {
        std::uint16_t seats;
        int room;
    };
    // With 25 seats R4 just holds the 25 pupils and wins. With 24 it is one seat short, so R3 is
    // taken in spite of its 15 empty seats.
    for (const Case c : {Case{25, 4}, Case{24, 3}}) {
        p.Raeume[4]->Platzzahl = c.seats;
        RemoveTeacherRoomsAtSlot(p, 1, slot(1, 1), 0);
        run(3, kDistAllOptions, roomSet({3, 4}));
        EXPECT_EQ(roomOf(1, slot(1, 1)), c.room) << c.seats << " seats";
    }
}

TEST_F(StagedDistribution, SubjectRoomsPreferTheGroupOrderOrSmallRooms)
{
    TFachraumgruppe* group = p.Fachraumgruppen.append(p.FachraumgruppenZahl);
    ASSERT_NE(group, nullptr);
    TFachraumgruppe& g = *group;
    g.Anzahl = 2;
    // The list starts at index 1 and its order is the preference: R3 comes before R4 unless small
    // rooms are preferred. R4 then wins, as its 20 seats still hold the 18 pupils.
    g.Raeume[1] = 3;
    g.Raeume[2] = 4;
    p.Raeume[3]->Verwendung = p.Raeume[4]->Verwendung = kRoomSubject;
    p.Raeume[4]->Platzzahl = 20;
    const std::uint16_t a = unit(1, 1, 18);
    p.Einheiten[a]->Fachraumgruppe = 1;
    place(a, slot(1, 1));
    place(a, slot(1, 2));
    struct Case {
        std::uint16_t options;
        int room;
    };
    for (const Case c : {Case{kDistAllOptions & ~kDistSmallSubjectRooms, 3}, Case{kDistAllOptions, 4}}) {
        // Both hours of the block must lose their room, otherwise the second case would start half
        // booked.
        for (std::size_t s : {slot(1, 1), slot(1, 2)})
            RemoveTeacherRoomsAtSlot(p, 1, s, 0);
        run(6, c.options, allRooms);
        EXPECT_EQ(roomOf(1, slot(1, 1)), c.room) << "options " << c.options;
        EXPECT_EQ(roomOf(1, slot(1, 2)), c.room);
    }
}

TEST_F(StagedDistribution, CouplingGoesToTheHomeRoomOfItsLargerClass)
{
    // MUE teaches 5a (20 pupils) and 5b (28 pupils) together; the ring's first unit stands for both.
    const std::uint16_t a = unit(1, 1, 20);
    const std::uint16_t b = unit(1, 2, 28);
    // Only the first unit is handed to the run; the second is reached through the ring.
    ExcludeSetMember(b, units);
    ASSERT_NE(p.Kopplungen.append(p.KopplungenZahl), nullptr);
    p.Einheiten[a]->Kopplung = p.Einheiten[b]->Kopplung = 1;
    // The two successors close the ring: a leads to b and b back to a.
    p.Einheiten[a]->Ringnachfolger = b;
    p.Einheiten[b]->Ringnachfolger = a;
    place(a, slot(1, 1));
    // Calling place for b would overwrite a in MUE's plan, so only the class entry and the count
    // are set by hand.
    p.Klassen[2]->Plan[slot(1, 1)] = static_cast<std::int16_t>(b);
    ++p.Einheiten[b]->Verplant;
    run(2, kDistAllOptions, allRooms);
    // 5b has 28 pupils against 20 in 5a, so its home room R2 is chosen.
    EXPECT_EQ(roomOf(1, slot(1, 1)), 2);
}

TEST_F(StagedDistribution, NothingHappensWithoutUnitsOrRooms)
{
    const std::uint16_t a = unit(1, 1);
    place(a, slot(1, 1));
    EXPECT_TRUE(run(1, kDistAllOptions, none).empty());
    // With all rooms on offer, stage 7 still has nothing to book for this plain lesson.
    EXPECT_TRUE(run(7, kDistAllOptions, allRooms).empty());
    EXPECT_EQ(roomOf(1, slot(1, 1)), 0);
}

TEST(OrderSlotsByOpenHours, MostOpenHoursFirstAndLowerSlotAmongEqualCounts)
{
    // The index is the slot and the value its open hours: slot 3 has 3, slots 1 and 4 have 2 each,
    // slot 5 has 1. Slots 0 and 2 have none and are dropped.
    EXPECT_EQ(OrderSlotsByOpenHours({0, 2, 0, 3, 2, 1}), (std::vector<std::size_t>{3, 1, 4, 5}));
    EXPECT_TRUE(OrderSlotsByOpenHours({0, 0}).empty());
}
