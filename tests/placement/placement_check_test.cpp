/*
 * Checks how placement problems are found and put into words. The first tests turn problem bits
 * into text, with or without subtracting those known before. The room tests then ask whether a
 * coupled lesson gets rooms from its subject-room group, first as a trial that books nothing and
 * later in a mode that books them with undo records. Seat counts matter only as far as the
 * settings passed in say so. The last test covers the rules on doubles and hours per day for a
 * unit already placed.
 */
#include "placement/placement_check.h"
#include "placement/problem_texts.h"

#include "plandata/entity_texts.h"
#include "plandata/plan_changes.h"
#include "plandata/rooms_at_slots.h"

#include "placing_fixture.h"

#include <string>
#include <vector>

using namespace korva;
using placing_testing::PlacingTest;

namespace {

TEST(ProblemTextsTest, RuleProblemsAreNamedInTheirOrderJoinedWithCR)
{
    // The names are separated by CR, with none after the last. Bits that only stand for a test,
    // such as Lehrer or Block, add no text.
    struct Case {
        TSetzProbleme problems;
        const char* expected;
    };
    // The literals are split after some escapes because a hex escape swallows every hex digit that
    // follows: without the gap in "\xFC" "ber", the letters b and e would become part of the
    // number.
    const std::vector<Case> cases = {
        {0x280010, "Zuviele Stunden am Tag\rBedingungen verletzt\rSch\xFC" "lerkollisionen"},
        {0, ""},
        {SetzTest::Lehrer | SetzTest::Block, ""}, // no rule problems
        {SetzProblem::Folgetag | SetzTest::DoppelUeberPause, "Doppelst \xFC" "ber Pause\rFolgetag,nach Nachmittag"},
        {SetzProblem::Lage | SetzTest::Ausschlussfaecher | SetzTest::ZuwenigDoppel,
         "Zu wenig Doppelst.\rSich ausschl. F\xE4" "cher\rGeb\xE4" "ude (Lageparameter)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DescribeProblemBits(c.problems), c.expected) << std::hex << c.problems;
}

TEST(ProblemTextsTest, SubtractingLeavesOnlyTheNewProblems)
{
    tdaten2 plan;
    std::vector<std::string> lines{"earlier"};
    // Starts with a leftover value, to show that the text is replaced even when no problem
    // remains. The list, in contrast, is added to and keeps its earlier lines.
    std::string text = "x";
    DescribeProblemBits(plan, true, &lines, text, 0x200010, 0x200010);
    EXPECT_EQ(text, "");
    // 0x201010 without the bits of 0x200010 leaves 0x1000, so a single name is written to the text
    // and the list.
    DescribeProblemBits(plan, true, &lines, text, 0x201010, 0x200010);
    EXPECT_EQ(text, "Zuviele Doppelst");
    EXPECT_EQ(lines, (std::vector<std::string>{"earlier", "Zuviele Doppelst"}));
    // With false the earlier problems are not subtracted, so the same two equal values now give
    // both names. The list may be null.
    DescribeProblemBits(plan, false, nullptr, text, 0x200010, 0x200010);
    EXPECT_EQ(text, "Zuviele Stunden am Tag\rBedingungen verletzt");
}

// Teachers A and B teach the coupled chemistry of 5a and 5b; the subject-room group holds the
// chemistry rooms C1 and C2.
class RoomCheckTest : public PlacingTest {
protected:
    // The group's rooms count from 1. The units refer to it as group 1, which relies on the plan
    // having no group before this one. 5b brings 25 pupils and 5a 20, a difference that decides
    // who is served first.
    void SetUp() override
    {
        PlacingTest::SetUp();
        a = f.teacher("A");
        b = f.teacher("B");
        k5a = f.klasse("5a", 5);
        k5b = f.klasse("5b", 5);
        c1 = f.room("C1");
        c2 = f.room("C2");
        other = f.room("X");
        const std::size_t chemistry = f.subject("Ch");
        ua = f.unit(a, k5a, chemistry);
        ub = f.unit(b, k5b, chemistry);
        f.couple({ua, ub});
        TFachraumgruppe* group = plan().Fachraumgruppen.append(plan().FachraumgruppenZahl);
        group->Anzahl = 2;
        group->Raeume[1] = static_cast<std::uint16_t>(c1);
        group->Raeume[2] = static_cast<std::uint16_t>(c2);
        unit(ua).Fachraumgruppe = unit(ub).Fachraumgruppe = 1;
        unit(ua).Schuelerzahl = 20;
        unit(ub).Schuelerzahl = 25;
    }
    // Takes a room by placing a lesson of a new teacher and a new class there. Their names contain
    // the current counts, so repeated calls do not collide. A failed ASSERT leaves this helper but
    // not the test that called it.
    void occupy(std::size_t room, std::size_t s)
    {
        const std::size_t t = f.teacher("Z" + std::to_string(plan().LehrerZahl));
        const std::size_t u = f.unit(t, f.klasse("K" + std::to_string(plan().KlassenZahl)), 1);
        ASSERT_TRUE(PlaceCouplingBlockWithUndo(plan(), u, s, 1));
        AssignRoomAtSlot(plan(), room, t, s, 0, 0);
    }

    std::size_t a = 0, b = 0, k5a = 0, k5b = 0, c1 = 0, c2 = 0, other = 0, ua = 0, ub = 0;
};

TEST_F(RoomCheckTest, EntriesOfOneTestSeeEachOthersRooms)
{
    occupy(c2, slot(1, 1));
    TDynIntArr2 entries;
    // C2 is taken, so one room is left for two teachers. B is served first and gets C1; A then
    // finds none, although C1 is still free in the plan, because the trial keeps track of what it
    // has given out.
    EXPECT_FALSE(TestPlacementRooms(plan(), ua, slot(1, 1), entries, 1, programState().Settings));
    ASSERT_EQ(entries.size(), 2u) << "one entry per teacher";
    EXPECT_EQ(entries[0], (TProblemEintrag{static_cast<std::int64_t>(ub), 0})) << "more pupils: served first, with C1";
    EXPECT_EQ(entries[1], (TProblemEintrag{static_cast<std::int64_t>(ua), SetzProblem::KeinFachraum}));
    EXPECT_EQ(plan().room(c1)->Belegung[slot(1, 1)].Lehrer, 0) << "a test books nothing";

    TSetzProbleme problems = 0;
    // The const plan shows that this way of checking cannot write to it. The problem bits come
    // back both as the result and in the reference argument.
    EXPECT_EQ(CollectPlacementProblems(static_cast<const tdaten2&>(plan()), kRoomCheckTest, slot(1, 1), problems,
                                       entries, ua, programState().Settings),
              SetzProblem::KeinFachraum);
    EXPECT_EQ(problems, SetzProblem::KeinFachraum);
    TProblemFeld feld;
    // The result combines the bit of the failed test with the bit of the problem, while the
    // entries in feld must equal those found directly.
    EXPECT_EQ(TestUnitAtSlot(plan(), false, SetzTest::Raeume, static_cast<std::int32_t>(ua), slot8(1, 1), feld, false, programState().Settings),
              SetzTest::Raeume | SetzProblem::KeinFachraum);
    EXPECT_EQ(feld.Eintraege, entries);
    EXPECT_TRUE(TestPlacementRooms(plan(), ua, slot(1, 2), entries, 1, programState().Settings)) << "both rooms free";
}

TEST_F(RoomCheckTest, RoomsTooSmallForThePupilsAreNamed)
{
    plan().room(c1)->Platzzahl = 22;
    plan().room(c2)->Platzzahl = 22;
    TDynIntArr2 entries;
    EXPECT_FALSE(TestPlacementRooms(plan(), ua, slot(1, 1), entries, 1, programState().Settings));
    ASSERT_EQ(entries.size(), 2u);
    // 22 seats are too few for 25 pupils, so the entry of 5b carries two bits: no subject room,
    // and a group whose rooms are too small.
    EXPECT_EQ(entries[0].Probleme, SetzProblem::KeinFachraum | SetzProblem::GruppeZuKlein) << "25 pupils";
    std::string text;
    DescribeRoomProblems(plan(), entries, nullptr, text);
    EXPECT_EQ(text, FormatUnitText(plan(), static_cast<int>(ub)) +
                        " (25 Sch.)\r Kein Fachraum! \r  (Sch\xFClerzahl,alle zugeh. Fachr\xE4" "ume)");

    // The same plan passes once sizes are switched off, so the seats were the sole obstacle.
    programState().Settings.MitSchuelerzahl = false;
    EXPECT_TRUE(TestPlacementRooms(plan(), ua, slot(1, 1), entries, 1, programState().Settings)) << "room sizes are not respected";
}

TEST_F(RoomCheckTest, RoomSizesCountAsTheSettingsGivenSay)
{
    plan().room(c1)->Platzzahl = 22;
    plan().room(c2)->Platzzahl = 22;
    TDynIntArr2 entries;
    // Two copies of the settings differ in MitSchuelerzahl alone. Each is used while the program's
    // own setting says the opposite, so a check that read the global value would give the wrong
    // answer both times.
    ProgramSettings sizesIgnored = programState().Settings;
    sizesIgnored.MitSchuelerzahl = false;
    EXPECT_TRUE(TestPlacementRooms(plan(), ua, slot(1, 1), entries, 1, sizesIgnored));
    TSetzProbleme problems = 0;
    EXPECT_EQ(CollectPlacementProblems(static_cast<const tdaten2&>(plan()), kRoomCheckTest, slot(1, 1), problems, entries,
                                       ua, sizesIgnored),
              0u);

    ProgramSettings sizesCount = sizesIgnored;
    sizesCount.MitSchuelerzahl = true;
    programState().Settings.MitSchuelerzahl = false;
    EXPECT_FALSE(TestPlacementRooms(plan(), ua, slot(1, 1), entries, 1, sizesCount)) << "the program's own setting is not asked";
    // Masks the result, since here just the size problem is of interest and other bits may be set
    // beside it.
    EXPECT_NE(CollectPlacementProblems(static_cast<const tdaten2&>(plan()), kRoomCheckTest, slot(1, 1), problems, entries,
                                       ua, sizesCount) & SetzProblem::GruppeZuKlein,
              0u);
}

TEST_F(RoomCheckTest, ARoomWithExactlyAsManySeatsAsPupilsTakesThem)
{
    // 5b brings 25 pupils, 5a 20; both chemistry rooms get the same number of seats.
    struct Case {
        int seats;
        bool served;
    };
    // Tests both sides of the limit: 24 seats fail for 25 pupils, while 25 and 26 are enough.
    for (const Case c : {Case{24, false}, Case{25, true}, Case{26, true}}) {
        SCOPED_TRACE(std::to_string(c.seats) + " seats");
        plan().room(c1)->Platzzahl = static_cast<std::uint16_t>(c.seats);
        plan().room(c2)->Platzzahl = static_cast<std::uint16_t>(c.seats);
        TDynIntArr2 entries;
        EXPECT_EQ(TestPlacementRooms(plan(), ua, slot(1, 1), entries, 1, programState().Settings), c.served);
        ASSERT_EQ(entries.size(), 2u);
        // Entry 0 belongs to 5b, the larger group. The | binds tighter than the conditional, so
        // the failing case expects both bits together.
        EXPECT_EQ(entries[0].Probleme, c.served ? 0 : SetzProblem::KeinFachraum | SetzProblem::GruppeZuKlein);
        EXPECT_EQ(entries[1].Probleme, 0) << "20 pupils always fit";
        EXPECT_EQ(IsSubjectRoomGroupTooSmall(plan(), ub), c.served ? 0 : 1);
        EXPECT_EQ(IsSubjectRoomGroupTooSmall(plan(), ua), 0);
    }
}

TEST_F(RoomCheckTest, PlacingModesBookTheRoomsWithUndoRecords)
{
    ASSERT_TRUE(PlaceCouplingBlockWithUndo(plan(), ua, slot(1, 1), 1));
    const auto before = testing_support::CopyOf(plan());
    // Remembers the position after the lesson was placed, so that the room records can be told
    // apart from it.
    const std::int32_t p0 = programState().UndoPosition;
    TDynIntArr2 entries;
    std::string text;
    EXPECT_TRUE(CheckPlacementRooms(plan(), ua, slot(1, 1), entries, text, 2, 1, programState().Settings));
    EXPECT_EQ(text, "");
    EXPECT_EQ(plan().teacher(b)->Raeume[slot(1, 1)].Raum[1], c1);
    EXPECT_EQ(plan().teacher(a)->Raeume[slot(1, 1)].Raum[1], c2);
    EXPECT_EQ(placing_testing::PlanInconsistencies(plan()), "");

    // Joins the records written since p0 into one action. The undo then takes back the rooms and
    // leaves the lesson, which is the state held in the copy.
    MarkUndoGroupEnd(p0);
    UndoLastStep(plan(), -1);
    EXPECT_EQ(testing_support::PlanDifferences(plan(), *before), "");
}

TEST_F(RoomCheckTest, AOnePeriodLessonNextToItsOtherHourKeepsThatRoom)
{
    ASSERT_TRUE(PlaceCouplingBlockWithUndo(plan(), ua, slot(1, 1), 1));
    AssignRoomAtSlot(plan(), c2, a, slot(1, 1), 0, 0);
    AssignRoomAtSlot(plan(), c1, b, slot(1, 1), 0, 0);
    // The second hour is placed without rooms. The check that follows has to give A the room C2
    // and B the room C1, as in the period before.
    ASSERT_TRUE(PlaceCouplingBlockWithUndo(plan(), ua, slot(1, 2), 1));
    TDynIntArr2 entries;
    std::string text;
    EXPECT_TRUE(CheckPlacementRooms(plan(), ua, slot(1, 2), entries, text, 2, 1, programState().Settings));
    EXPECT_EQ(plan().teacher(a)->Raeume[slot(1, 2)].Raum[1], c2) << "the double gets one room";
    EXPECT_EQ(plan().teacher(b)->Raeume[slot(1, 2)].Raum[1], c1);
}

TEST_F(RoomCheckTest, WeeklyRulesOfAPlacedUnit)
{
    // Three weekly hours leave one open after the two placings. Periods 1 and 3 of the same day
    // have a gap between them, which makes them a separated double.
    unit(ua).Wochenstunden = 3;
    ASSERT_TRUE(PlaceCouplingBlockWithUndo(plan(), ua, slot(1, 1), 1));
    ASSERT_TRUE(PlaceCouplingBlockWithUndo(plan(), ua, slot(1, 3), 1));
    unit(ua).MaxProTag = unit(ub).MaxProTag = 2;
    EXPECT_EQ(CheckUnitDistributionRules(plan(), ua, slot(1, 3), programState().Settings), SetzTest::ZuvieleDoppel | SetzTest::GetrennteDoppel)
        << "a separated double, and no double allowed";
    // The steps build on each other: with a double allowed and the flag set, the same two lessons
    // pass. Lowering the daily limit to 1 afterwards leaves that limit as the sole problem, since
    // two lessons lie on day 1.
    unit(ua).MaxDoppelstunden = 1;
    unit(ua).Setzflags = 8;
    EXPECT_EQ(CheckUnitDistributionRules(plan(), ua, 0, programState().Settings), 0);
    unit(ua).MaxProTag = 1;
    EXPECT_EQ(CheckUnitDistributionRules(plan(), ua, 0, programState().Settings), SetzTest::StundenProTag);
}

} // namespace
