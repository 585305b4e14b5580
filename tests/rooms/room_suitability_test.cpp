/*
 * Checks the rules that decide whether a room suits a lesson, and the searches built on them.
 * GetRoomProblems returns a bit set of faults, DescribeRoomUnsuitability words a single fault, and
 * the searches propose or book other rooms. SearchUniformRoom only fills a proposal list, and
 * ApplyRoomSolution is what carries a proposal out. SearchDoubleHourRooms and
 * ImproveFollowHourHomeRooms change the plan at once and report what they did. All tests place
 * their lessons first, as the calls read the current plan.
 */
#include "rooms/room_suitability.h"

#include "plandata/program_state.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/program_settings.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/tdaten2.h"
#include "plandata/week_grid.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace korva;

namespace {

// Two teachers, two classes (5a home room R1, 5b home room R2) and four rooms; Monday period p
// is slot p.
class RoomLogic : public ::testing::Test {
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
            // An upper limit of 255 keeps the year test quiet until a test narrows the range.
            p.Raeume[r]->BisJahrgang = 255;
        }
        p.Klassen[1]->Klassenraum = 1;
        p.Klassen[2]->Klassenraum = 2;
        p.Klassen[1]->Jahrgangsstufe = p.Klassen[2]->Jahrgangsstufe = 5;
    }
    void TearDown() override { ResetProgramState(); }
    // Appends a unit that forms a ring of one; coupling tests relink it afterwards. The returned
    // number is what the plans store and what the room tests take as their unit argument.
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
        return n;
    }
    // Enters the unit in both plans, overwriting what stood there. With room 0 no booking call is
    // made, so the lesson has no room unless the teacher already had one in that slot.
    void place(std::uint16_t u, std::size_t slot, std::size_t room = 0)
    {
        const TEinheit& e = *p.Einheiten[u];
        p.Lehrer[e.Lehrer]->Plan[slot] = static_cast<std::int16_t>(u);
        p.Klassen[e.Klasse]->Plan[slot] = static_cast<std::int16_t>(u);
        if (room)
            AssignRoomAtSlot(p, room, e.Lehrer, slot, 0, 0);
    }
    int roomOf(std::size_t teacher, std::size_t slot) const { return GetTeacherRoom(p, teacher, slot, 1); }
    std::unique_ptr<tdaten2> plan = std::make_unique<tdaten2>();
    // Declared after plan because it refers to the object plan owns.
    tdaten2& p = *plan;
};

} // namespace

TEST_F(RoomLogic, ProblemsAreFoundInOrderAndStopAtTheFirst)
{
    const std::uint16_t a = unit(1, 1, 25);
    const std::uint16_t b = unit(2, 2);
    place(b, 1, 3);
    p.Raeume[3]->Platzzahl = 20;
    // Mask 33 is 32 + 1, seats and occupancy. R3 fails both, held by SCH and with 20 seats for 25
    // pupils, but the last argument stops the test at the first fault.
    EXPECT_EQ(GetRoomProblems(p, 33, 3, a, 1, true), rpBelegt);
    EXPECT_EQ(GetRoomProblems(p, 33, 3, a, 1, false), rpBelegt | rpZuKlein);
    EXPECT_EQ(GetRoomProblems(p, 33, 3, a, 0, false), rpZuKlein) << "slot 0 skips the slot tests";
    EXPECT_EQ(GetRoomProblems(p, 33, 3, 0, 1, false), rpBelegt) << "unit 0 skips the unit tests";
    EXPECT_EQ(DescribeRoomUnsuitability(p, 3, 1, a, rpZuKlein), "R3 hat zu wenig Pl\xE4tze (nur 20statt 25)");

    // A negative occupant marks the room as blocked. Mask 3 includes the test for blocks, while
    // mask 1 asks only for a real occupant and so finds nothing.
    p.Raeume[4]->Belegung[2].Lehrer = -1;
    EXPECT_EQ(GetRoomProblems(p, 3, 4, a, 2, false), rpGesperrt);
    EXPECT_EQ(GetRoomProblems(p, 1, 4, a, 2, false), 0u) << "a blocked room is no occupant";
}

TEST_F(RoomLogic, UnitTestsFollowTheMask)
{
    const std::uint16_t a = unit(1, 1);
    TEinheit& e = *p.Einheiten[a];
    // A unit with a fixed room accepts only that room, so R3 fails against R2. The tests further
    // down set it back to 0 because a fixed room would skip the upper-school test.
    e.Raum = 2;
    EXPECT_EQ(GetRoomProblems(p, 8, 3, a, 0, false), rpNichtFixraum);
    EXPECT_EQ(DescribeRoomUnsuitability(p, 3, 0, a, rpNichtFixraum), "R3 ist nicht gleich dem vorgegebenen FixraumR2");
    EXPECT_EQ(GetRoomProblems(p, 8 | 16, 3, a, 0, false), rpNichtFixraum) << "no upper-school test with a fixed room";
    e.Raum = 0;
    p.Raeume[3]->Verwendung = kRoomUpperSchool;
    EXPECT_EQ(GetRoomProblems(p, 16, 3, a, 0, false), rpOberstufe);
    EXPECT_EQ(DescribeRoomUnsuitability(p, 3, 0, a, rpOberstufe), "R3 ist f\xFCr die Oberstufe reserviert");
    // The class is in year 5, below the range 7 to 10.
    p.Raeume[3]->VonJahrgang = 7;
    p.Raeume[3]->BisJahrgang = 10;
    EXPECT_EQ(GetRoomProblems(p, 64, 3, a, 0, false), rpJahrgang);
    EXPECT_EQ(DescribeRoomUnsuitability(p, 3, 0, a, rpJahrgang), "R3 nur f\xFCr Jahrgangsstufen 7 bis 10 verwendbar");
}

TEST_F(RoomLogic, DistanceIsTestedWhateverTheMaskAndTheLimitCountsAsTooFar)
{
    const std::uint16_t a = unit(1, 1);
    p.Raeume[1]->Lage = 0;
    // The distance is measured from the home room R1 at position 0. R3 at 250 reaches the limit
    // and is already too far; R4 at 249 is just within it.
    programState().Settings.Raumlagegrenze = 250;
    p.Raeume[3]->Lage = 250;
    p.Raeume[4]->Lage = 249;
    EXPECT_EQ(GetRoomProblems(p, 4, 3, a, 0, false), rpZuWeit);
    EXPECT_EQ(GetRoomProblems(p, 4, 4, a, 0, false), 0u);
    EXPECT_EQ(DescribeRoomUnsuitability(p, 3, 0, a, rpZuWeit), "Zu weite Wege");
    EXPECT_EQ(DescribeRoomUnsuitability(p, 3, 0, 0, rpZuKlein), "") << "no size text without a unit";
    // The value 128 has no text of its own, so the description is empty.
    EXPECT_EQ(DescribeRoomUnsuitability(p, 3, 0, a, 128), "");
}

TEST_F(RoomLogic, SwapExchangesTheRoomsOfTwoTeachers)
{
    const std::uint16_t a = unit(1, 1);
    const std::uint16_t b = unit(2, 2);
    place(a, 1, 1);
    place(b, 1, 2);
    // The arguments after the plan are teacher A, teacher B, room A, room B and the slot. A
    // missing room B leaves both bookings alone.
    SwapRoomsAtSlot(p, 1, 2, 1, 0, 1, false);
    EXPECT_EQ(roomOf(1, 1), 1) << "room B = 0 changes nothing";
    SwapRoomsAtSlot(p, 1, 2, 1, 2, 1, false);
    EXPECT_EQ(roomOf(1, 1), 2);
    EXPECT_EQ(roomOf(2, 1), 1);
    // The swap has to reach the room's own occupancy as well as the teachers' entries.
    EXPECT_EQ(GetRoomOccupant(p, 1, 1, 1), 2);
}

TEST_F(RoomLogic, ReportShowsOnlyTheFaultsAsked)
{
    const std::uint16_t a = unit(1, 1);
    place(a, 1, 1);
    place(a, 2, 1);
    TAuswahlMenge none{};
    EXPECT_EQ(BuildRoomDistributionTest(p, 1 | 4 | 16, none), std::vector<std::string>{" K e i n    F e h l e r "});

    const std::uint16_t b = unit(2, 2);
    // 5b starts in R2, moves to R3 and returns to R2 within three successive hours, then has a
    // roomless hour in slot 5 after a gap. The first is the fault of a changing room, the second
    // that of a missing one.
    place(b, 1, 2);
    place(b, 2, 3);
    place(b, 3, 2);
    place(b, 5);
    const std::vector<std::string> uniform = BuildRoomDistributionTest(p, 4, none);
    // The room changes are gathered in one line, which shows dashes for the hour without a room
    // and the home room in brackets after the class.
    ASSERT_EQ(uniform.size(), 1u);
    EXPECT_NE(uniform[0].find(":R2    "), std::string::npos);
    EXPECT_NE(uniform[0].find(":---"), std::string::npos);
    EXPECT_NE(uniform[0].find("5b[R2] "), std::string::npos);
    EXPECT_EQ(BuildRoomDistributionTest(p, 1, none).size(), 1u) << "the missing room of the fifth slot";
    // The set now holds class 1 only. It takes effect through the 256 in the mask, so the faults
    // of 5b disappear from the report.
    IncludeSetMember(1, none);
    EXPECT_EQ(BuildRoomDistributionTest(p, 1 | 256, none).front(), " K e i n    F e h l e r ")
        << "the class filter leaves 5b out";
}

TEST_F(RoomLogic, UniformRoomDisplacesOnlySingleLessons)
{
    // MUE teaches 5a in slots 1-2 in R1 and R3; SCH has a single hour in R4 at slot 2.
    const std::uint16_t a = unit(1, 1);
    const std::uint16_t b = unit(2, 2);
    place(a, 1, 1);
    place(a, 2, 3);
    place(b, 2, 4);
    TRaumLoesungArr proposals;
    SearchUniformRoom(p, 1, a, 2, 0, proposals);
    // R2 is taken by nobody, R4 needs SCH moved: both may be proposed; R1 and R3 are MUE's own.
    ASSERT_GE(proposals.size(), 2u);
    bool r4 = false;
    // Proposals start at index 1. Entry 0 is not a proposal, so a list of size 1 means that
    // nothing was found.
    for (std::size_t i = 1; i < proposals.size(); ++i) {
        const TRaumLoesung& s = proposals[i];
        // One step for each hour of the block.
        ASSERT_EQ(s.Anzahl, 2);
        if (s.Schritte[1].Raum == 4) {
            r4 = true;
            // The second step carries the conflict: teacher 2 is displaced from R4 at slot 2 and
            // needs a real room other than R4 instead.
            EXPECT_EQ(s.Schritte[2].Verdraengt, 2);
            EXPECT_GT(s.Schritte[2].Alternative, 0);
            EXPECT_NE(s.Schritte[2].Alternative, 4);
        }
    }
    // Without this the loop would also pass if R4 had never been proposed.
    EXPECT_TRUE(r4);

    // SCH's lesson in R4 becomes a double period: R4 is no longer proposed.
    place(b, 3, 4);
    // The search starts from slot 1 this time, which belongs to the same block as slot 2.
    SearchUniformRoom(p, 1, a, 1, 0, proposals);
    for (std::size_t i = 1; i < proposals.size(); ++i)
        EXPECT_NE(proposals[i].Schritte[1].Raum, 4);
}

TEST_F(RoomLogic, AppliedProposalGivesTheBlockOneRoomAndMovesTheDisplaced)
{
    const std::uint16_t a = unit(1, 1);
    const std::uint16_t b = unit(2, 2);
    place(a, 1, 1);
    place(a, 2, 3);
    place(b, 2, 4);
    TRaumLoesung s;
    s.Anzahl = 2;
    s.Schritte[1] = {1, 1, 4, 0, 0};
    // In slot 2 MUE gets R4, and SCH, who sits there, is moved to R2. The first step has zeros
    // because R4 is free in slot 1.
    s.Schritte[2] = {1, 2, 4, 2, 2};
    EXPECT_EQ(FormatRoomSolution(p, s, "|").substr(0, 6), "MUE  M");
    ApplyRoomSolution(p, s, 0);
    EXPECT_EQ(roomOf(1, 1), 4);
    EXPECT_EQ(roomOf(1, 2), 4);
    EXPECT_EQ(roomOf(2, 2), 2);
    EXPECT_EQ(GetRoomOccupant(p, 3, 2, 1), 0) << "MUE's old room is free again";
}

TEST_F(RoomLogic, DoublePeriodSearchChangesNothingAndFindsTheClosestPair)
{
    const std::uint16_t a = unit(1, 1);
    const std::uint16_t b = unit(2, 2);
    place(a, 1, 1);
    place(a, 2, 1);
    // Positions 10, 20, 30 and 40 give any two different rooms a distance of at least 10, so only
    // a pair made of one room twice reaches 0.
    for (std::size_t r = 1; r <= 4; ++r)
        p.Raeume[r]->Lage = static_cast<std::uint16_t>(r * 10);
    // MUE's own room is the closest pair (distance 0 to itself).
    TRaumLoesungArr proposals;
    SearchUniformRoom(p, 2, a, 1, 0, proposals);
    ASSERT_EQ(proposals.size(), 2u);
    EXPECT_EQ(proposals[1].Schritte[1].Raum, 1) << "the teacher's own rooms count as free";
    EXPECT_EQ(proposals[1].Schritte[2].Raum, 1);

    // No pair: R1 is shared with SCH at the second slot, R2 is blocked, R3 and R4 are special
    // rooms. The failed search leaves every booking as it was.
    place(b, 2);
    // Add mode puts SCH into R1 beside MUE instead of replacing the booking, which is why the room
    // has two occupants in slot 2.
    AssignRoomAtSlot(p, 1, 2, 2, kRoomModeAdd, 0);
    p.Raeume[2]->Belegung[1].Lehrer = p.Raeume[2]->Belegung[2].Lehrer = -1;
    p.Raeume[3]->Verwendung = p.Raeume[4]->Verwendung = kRoomSpecial;
    SearchUniformRoom(p, 2, a, 1, 0, proposals);
    // Only the unused entry 0 is left, so no pair was proposed.
    EXPECT_EQ(proposals.size(), 1u);
    EXPECT_EQ(roomOf(1, 1), 1);
    EXPECT_EQ(roomOf(1, 2), 1);
    EXPECT_EQ(roomOf(2, 2), 1);
    EXPECT_EQ(GetRoomOccupantCount(p, 1, 2), 2);
}

TEST_F(RoomLogic, AlternativeRoomIsTheSmallestSuitable)
{
    const std::uint16_t b = unit(2, 2, 10);
    place(b, 1, 4);
    p.Raeume[2]->Platzzahl = 15;
    p.Raeume[3]->Platzzahl = 15;
    // Arguments are teacher, first slot, last slot, mask, a switch and the room to leave out. R2
    // and R3 both have 15 seats for 10 pupils, so the lower number wins over R3, and the 30 seats
    // of R1 lose.
    EXPECT_EQ(FindAlternativeRoom(p, 2, 1, 1, 32, false, 4), 2);
    // With R2 left out, the equally small R3 follows.
    EXPECT_EQ(FindAlternativeRoom(p, 2, 1, 1, 32, false, 2), 3);
    EXPECT_EQ(FindAlternativeRoom(p, 2, 2, 1, 32, false, 4), -1) << "last slot before the first";
    EXPECT_EQ(FindAlternativeRoom(p, 1, 1, 1, 32, false, 4), -1) << "no lesson";
}

TEST_F(RoomLogic, ARoomWithExactlyAsManySeatsAsPupilsIsLargeEnough)
{
    // SCH's 10 pupils of 5b sit in R4; R2 and R3 are free.
    const std::uint16_t b = unit(2, 2, 10);
    place(b, 1, 4);
    struct Case {
        std::uint16_t seats; // of R2
        bool tooSmall;
        int alternative;
    };
    // With 9 seats R2 is one short of the 10 pupils, so R3 with 15 is chosen. With 10 or 11 it
    // holds them and is smaller than R3.
    for (const Case c : {Case{9, true, 3}, Case{10, false, 2}, Case{11, false, 2}}) {
        SCOPED_TRACE(std::to_string(c.seats) + " seats");
        p.Raeume[2]->Platzzahl = c.seats;
        p.Raeume[3]->Platzzahl = 15;
        EXPECT_EQ(GetRoomProblems(p, 32, 2, b, 0, false), c.tooSmall ? rpZuKlein : 0u);
        EXPECT_EQ(FindAlternativeRoom(p, 2, 1, 1, 32, false, 4), c.alternative) << "the smallest that holds them";
    }
}

TEST_F(RoomLogic, RoomlessDoublePeriodsGetOneRoomEach)
{
    const std::uint16_t a = unit(1, 1, 28);
    const std::uint16_t b = unit(2, 2, 20);
    place(a, 1);
    place(a, 2);
    place(b, 1);
    place(b, 2);
    place(b, 4); // a single hour stays without room
    TAuswahlMenge classes{};
    IncludeSetMember(1, classes);
    IncludeSetMember(2, classes);
    std::vector<std::string> lines;
    SearchDoubleHourRooms(p, lines, classes);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].substr(0, 3), "MUE") << "the larger group first";
    // Which room is taken is left open; the test asks only that there is one and that it stays the
    // same for both hours.
    EXPECT_GT(roomOf(1, 1), 0);
    EXPECT_EQ(roomOf(1, 1), roomOf(1, 2));
    EXPECT_GT(roomOf(2, 1), 0);
    EXPECT_EQ(roomOf(2, 1), roomOf(2, 2));
    // Both double periods lie in slots 1 and 2, so a shared room would be a double booking.
    EXPECT_NE(roomOf(1, 1), roomOf(2, 1)) << "no room booked twice";
    EXPECT_EQ(roomOf(2, 4), 0);
}

namespace {

// MUE teaches 5a and SCH 5b as one coupling in period 1; in period 2 MUE has 5a alone in 5a's
// home room R1.
struct FollowHourCase {
    const char* name;
    int schRoomInPeriod1; // 0: SCH has no room in period 1
    int schRoomInPeriod2;
    bool classInSet;
    int mueRoomAfter;
    int schRoomAfter;
    const char* line;
};

// Joins the school of RoomLogic with the case parameter, so the parameterised test can use unit,
// place and roomOf.
class FollowHour : public RoomLogic, public ::testing::WithParamInterface<FollowHourCase> {};

} // namespace

// MUE starts in R3 and wants R1, where the next hour takes place. If SCH holds R1 but goes to R4
// afterwards, the two swap. If SCH stays in R1 for period 2 as well, a swap would only pass the
// room change on, so nothing happens. The last case leaves 5a out of the class set.
INSTANTIATE_TEST_SUITE_P(Cases, FollowHour,
                         ::testing::Values(FollowHourCase{"home room free: MUE moves in", 0, 4, true, 1, 0,
                                                          "MUE Mo1 -->R1"},
                                           FollowHourCase{"held by SCH who changes rooms: swap", 1, 4, true, 1, 3,
                                                          "Mo1 : MUE R3 <-->SCH R1"},
                                           FollowHourCase{"held by SCH who stays: no swap", 1, 1, true, 3, 1,
                                                          "Keine Verbesserung gefunden!"},
                                           FollowHourCase{"class outside the set", 0, 4, false, 3, 0,
                                                          "Keine Verbesserung gefunden!"}));

TEST_P(FollowHour, CoupledLessonsFollowTheirTeacherIntoTheHomeRoom)
{
    const FollowHourCase& c = GetParam();
    SCOPED_TRACE(c.name);
    {
        const std::uint16_t a = unit(1, 1);
        const std::uint16_t b = unit(2, 2);
        const std::uint16_t alone = unit(1, 1);
        const std::uint16_t other = unit(2, 2);
        p.KopplungenZahl = 1;
        p.Einheiten[a]->Kopplung = p.Einheiten[b]->Kopplung = 1;
        // The ring runs from a to b and back, which ties both lessons together as one coupling.
        p.Einheiten[a]->Ringnachfolger = b;
        p.Einheiten[b]->Ringnachfolger = a;
        place(a, 1, 3);
        place(b, 1, static_cast<std::size_t>(c.schRoomInPeriod1));
        place(alone, 2, 1);
        // SCH's lesson in period 2 is 5b's and never in 5b's home room, so it moves nothing.
        place(other, 2);
        // SCH shares R1 with MUE in period 2 (a team lesson) or sits in R4.
        AssignRoomAtSlot(p, static_cast<std::size_t>(c.schRoomInPeriod2), 2, 2, kRoomModeAdd, 0);
        TAuswahlMenge classes{};
        if (c.classInSet)
            IncludeSetMember(1, classes);
        IncludeSetMember(2, classes);
        // The expected texts hold Mo1 as a placeholder, replaced below by the label the plan
        // itself gives slot 1. The text for no improvement has no such label and stays as it is.
        const std::string slot1 = FormatSlotShortLabel(p, 1);
        std::vector<std::string> lines;
        ImproveFollowHourHomeRooms(p, lines, classes);
        // There is one line either way: the single change made, or the message that nothing was
        // found.
        ASSERT_EQ(lines.size(), 1u);
        std::string expected = c.line;
        if (const std::size_t at = expected.find("Mo1"); at != std::string::npos)
            expected.replace(at, 3, slot1);
        EXPECT_EQ(lines[0], expected);
        EXPECT_EQ(roomOf(1, 1), c.mueRoomAfter);
        EXPECT_EQ(roomOf(2, 1), c.schRoomAfter);
        EXPECT_EQ(roomOf(1, 2), 1) << "the neighbouring hour keeps its room";
        // R1 in slot 1 belongs to MUE after a move or swap and to SCH if SCH stayed; with 5a
        // outside the set it remains empty, which gives 0.
        EXPECT_EQ(GetRoomOccupant(p, 1, 1, 1), c.mueRoomAfter == 1 ? 1 : (c.schRoomAfter == 1 ? 2 : 0));
    }
}
