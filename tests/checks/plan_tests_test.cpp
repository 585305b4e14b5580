#include "checks/plan_tests.h"

#include "checks_fixture.h"

#include "plandata/entity_texts.h"
#include "plandata/hour_counts.h"
#include "plandata/plan_entries.h"
#include "plandata/plan_changes.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/unit_counts.h"
#include "plandata/week_grid.h"

#include <gmock/gmock.h>

namespace checks_testing {
namespace {

using ::testing::ElementsAre;

class PlanTestsTest : public ChecksTest {
protected:
    void SetUp() override
    {
        ChecksTest::SetUp();
        r1 = f.room("R1");
        r2 = f.room("R2");
        for (std::size_t n = 1; n < 100; ++n)
            IncludeSetMember(n, all);
    }
    void place(std::size_t u, int day, int period, std::size_t room = 0)
    {
        ASSERT_TRUE(PlaceCouplingBlockWithUndo(plan(), u, f.slot(day, period), 1));
        if (room)
            AssignRoomAtSlot(plan(), room, unit(u).Lehrer, f.slot(day, period), 0, 0);
        RecountPlacedHours(plan());
    }
    const TestResult& run(PlanTest test)
    {
        RunPlanTest(plan(), test, all, result);
        return result;
    }
    std::string label(int d, int p) { return FormatSlotLabel(plan(), f.slot(d, p)); }
    std::string text(std::size_t u) { return FormatUnitText(plan(), static_cast<int>(u)); }

    TAuswahlMenge all{};
    TestResult result;
    std::size_t r1 = 0, r2 = 0;
};

TEST_F(PlanTestsTest, CompletenessOfTeachersClassesSubjectsAndAllUnits)
{
    // Every unit but B/7b/M (1 hour) is short of hours; place that one.
    place(5, 1, 1, r1);
    const TestResult& teachers = run(PlanTest::TeacherPlanComplete);
    EXPECT_EQ(teachers.lines[0], "Lehrkraft A:");
    EXPECT_EQ(teachers.lines[1], "Die Einheit " + text(1) + " ist 0-mal gesetzt, hat aber 4 Wochenstunden. "
              "Stunden im Plan setzen oder l\xF6schen oder die Wochenstunden der Einheit \xE4ndern.");
    EXPECT_EQ(teachers.count, 6u); // A: 3 units, B: 1, C: 2
    EXPECT_EQ(run(PlanTest::ClassPlanComplete).count, 6u);
    EXPECT_EQ(run(PlanTest::SubjectComplete).count, 6u);
    // Lead units only: the coupling counts once.
    const TestResult& units = run(PlanTest::AllUnitsComplete);
    EXPECT_EQ(units.count, 5u);
    EXPECT_EQ(units.lines[0], "Die Einheit " + text(1) + " ist 0-mal gesetzt, hat aber 4 Wochenstunden. "
              "Stunden im Plan setzen oder l\xF6schen oder die Wochenstunden der Einheit \xE4ndern.");

    TAuswahlMenge onlyB{};
    IncludeSetMember(tB, onlyB);
    RunPlanTest(plan(), PlanTest::TeacherPlanComplete, onlyB, result);
    EXPECT_THAT(result.lines, ElementsAre("Lehrkraft B:", "Die Einheit " + text(2) + " ist 0-mal gesetzt, hat aber 3 Wochenstunden. "
              "Stunden im Plan setzen oder l\xF6schen oder die Wochenstunden der Einheit \xE4ndern."));
}

TEST_F(PlanTestsTest, RoomsOfLessons)
{
    place(1, 1, 1);           // no room
    place(2, 1, 2, r1);       // room R1, but D wants R2
    unit(2).Raum = static_cast<std::uint16_t>(r2);
    place(4, 1, 3, r1);
    plan().room(r1)->Platzzahl = 20;
    unit(2).Schuelerzahl = 20;
    unit(4).Schuelerzahl = 21;
    EXPECT_THAT(run(PlanTest::NoRoom).lines,
                ElementsAre(label(1, 1) + ": " + FormatTeacherPlanEntry(plan(), tA, 1) + " belegt keinen Raum"));
    EXPECT_THAT(run(PlanTest::FixedRoom).lines, ElementsAre(label(1, 2) + ": " + text(2) + " belegt R1; vorgesehen: R2"));
    EXPECT_THAT(run(PlanTest::RoomTooSmall).lines, ElementsAre(label(1, 3) + ": " + text(4) + " (21) in R1 (20)"));
    unit(4).Schuelerzahl = 20; // as many pupils as seats fit
    EXPECT_EQ(run(PlanTest::RoomTooSmall).count, 0u);
    unit(1).Flags |= 0x1; // a unit without room is fine without one
    EXPECT_EQ(run(PlanTest::NoRoom).count, 0u);
}

TEST_F(PlanTestsTest, AUnitInDifferentRoomsListsThemInSlotOrder)
{
    place(1, 1, 1, r1);
    place(1, 2, 1, r1);
    place(1, 3, 1);
    EXPECT_THAT(run(PlanTest::MixedRooms).lines, ElementsAre(text(1) + ":  R1 R1 ---"));
}

TEST_F(PlanTestsTest, SeveralRoomsOfATeacherAndSharedRooms)
{
    place(1, 1, 1, r1);
    AssignRoomAtSlot(plan(), r2, tA, f.slot(1, 1), kRoomModeAdd, 0);
    EXPECT_THAT(run(PlanTest::TeacherSeveralRooms).lines,
                ElementsAre("Lehrkraft A hat in der Stunde " + FormatSlotShortLabel(plan(), f.slot(1, 1)) + " mehrere R\xE4ume: "
                            + FormatTeacherRoomsAtSlot(plan(), tA, f.slot(1, 1), true)
                            + ". Im Raumvergabefenster einen der R\xE4ume freigeben."));
    place(4, 1, 1);
    AssignRoomAtSlot(plan(), r1, tC, f.slot(1, 1), kRoomModeAdd, 0);
    EXPECT_EQ(run(PlanTest::RoomSharedAtSlot).count, 1u);
    EXPECT_EQ(result.lines.at(0).rfind("Raum " + plan().room(r1)->Kuerzel.str() + " ist in der Stunde "
                                       + FormatSlotShortLabel(plan(), f.slot(1, 1)) + " mehrfach belegt: ", 0), 0u);
}

TEST_F(PlanTestsTest, YearLevelsOfRooms)
{
    place(1, 1, 1, r1);
    plan().room(r1)->VonJahrgang = 8;
    plan().room(r1)->BisJahrgang = 10;
    EXPECT_THAT(run(PlanTest::WrongYearLevel).lines, ElementsAre(label(1, 1) + ": " + text(1) + " in R1"));
    plan().schoolClass(k7a)->Jahrgangsstufe = 0; // no year level: never listed
    EXPECT_EQ(run(PlanTest::WrongYearLevel).count, 0u);
}

TEST_F(PlanTestsTest, BlockSettingsAndLongDays)
{
    unit(2).Setzflags = 0x4;
    unit(2).Blockgroesse = 1;
    unit(5).MaxDoppelstunden = 1;
    EXPECT_THAT(run(PlanTest::BlockSettings).lines,
                ElementsAre("Die Einheit " + text(2) + " darf nur in Bl\xF6" "cken gesetzt werden, ihre Blockgr\xF6\xDF" "e ist aber 1. "
                            "Die Blockgr\xF6\xDF" "e auf 2 oder mehr setzen oder \"nur Bl\xF6" "cke\" ausschalten.",
                            "Die Einheit " + text(5) + " hat 1 Wochenstunde, erlaubt aber 1 Doppelstunden. Die Zahl der "
                            "Doppelstunden der Einheit auf 0 setzen."));

    // Ten periods a day: lessons at periods 1 and 10 span 9, above the limit of 7.
    ASSERT_EQ(plan().StundenProTag, 10);
    plan().teacher(tA)->Flags |= 0x1;
    place(1, 1, 1);
    place(1, 1, 10);
    EXPECT_THAT(run(PlanTest::LongTeachingDays).lines,
                ElementsAre(GetTeacherFullName(plan(), tA) + ": " + plan().Tage[1].Name.str() + " "
                            + plan().Stunden[1].Name.str() + "-" + plan().Stunden[10].Name.str()));
}

TEST_F(PlanTestsTest, CollidingSubjectsOnOneDayUnlessCoupled)
{
    IncludeSetMember(sD, plan().subject(sM)->Kollisionsfaecher);
    place(1, 1, 1); // 7a M
    place(2, 1, 3); // 7a D, its own unit
    EXPECT_THAT(run(PlanTest::SubjectGroup).lines,
                ElementsAre("Klasse 7a: Fach M(" + label(1, 1) + ")  und Fach D(" + label(1, 3) + ") am gleichen Tag"));
    // The same subjects inside one coupling do not count.
    const std::size_t x = plan().EinheitenZahl - 1;
    IncludeSetMember(sSp, plan().subject(sM)->Kollisionsfaecher);
    RemoveUnitFromSlot(plan(), 2, f.slot(1, 3));
    place(x, 1, 3);
    EXPECT_THAT(run(PlanTest::SubjectGroup).lines,
                ElementsAre("Klasse 7a: Fach M(" + label(1, 1) + ")  und Fach Sp(" + label(1, 3) + ") am gleichen Tag"));
}

TEST_F(PlanTestsTest, TwoHourSubjectOnConsecutiveDaysAcrossTheWeekend)
{
    const std::size_t x = plan().EinheitenZahl - 1; // the sports coupling, 2 hours
    const int lastDay = plan().TageZahl;
    place(x, lastDay, 1);
    place(x, 1, 1);
    EXPECT_THAT(run(PlanTest::ConsecutiveDays).lines,
                ElementsAre("    " + text(x) + " aufeinanderfolgende Tage in zweist\xFCndigem Fach"));
    EXPECT_EQ(run(PlanTest::DayAfterAfternoon).count, 0u);
}

TEST_F(PlanTestsTest, ALessonTheDayAfterAnAfternoon)
{
    const std::size_t x = plan().EinheitenZahl - 1;
    place(x, 1, 1);
    place(x, 2, 1);
    const int afternoon = plan().Tage[1].Vormittagsende + 1;
    place(4, 1, afternoon); // 7b, a class of the coupling, in the afternoon of Monday
    EXPECT_THAT(run(PlanTest::DayAfterAfternoon).lines,
                ElementsAre("!!! " + text(x) + " (2)   Unterricht am Tag nach NACHMITTAGSUNTERRICHT"));
}

TEST_F(PlanTestsTest, NeighbouringLessonsOfOneCouplingInTwoRooms)
{
    const std::size_t x = plan().EinheitenZahl - 1;
    place(x, 1, 1, r1);
    place(x, 1, 2, r2);
    EXPECT_THAT(run(PlanTest::NeighbourRooms).lines,
                ElementsAre("A " + GetUnitClassPrintName(plan(), x) + ": " + label(1, 1) + ": Raum R1 , " + label(1, 2)
                            + ": Raum R2")); // C has no room at either: the same
}

TEST_F(PlanTestsTest, RulesOfTeachersFreeDaysHoursPerDayAndDuties)
{
    TLehrer& a = *plan().teacher(tA);
    a.FreieTage = 1;
    a.FesteFreieTage = 1u << 4; // Friday
    a.MaxStundenProTag = 1;
    place(1, 5, 1);
    place(1, 5, 2);
    const std::string name = GetTeacherFullName(plan(), tA);
    EXPECT_THAT(run(PlanTest::TeacherRules).lines,
                ElementsAre("", "Freie Tage:",
                            name + ": Gew\xFCnschte freie Tage nicht eingehalten: " + plan().Tage[5].Name.str() + " ", "",
                            "\xDC" "berschreitung der maximalen Stundenzahl am Tag:",
                            name + ": Am " + plan().Tage[5].Name.str() + " 2 Stunden, erlaubt sind 1 am Tag. Stunden auf andere "
                            "Tage legen oder die H\xF6" "chstzahl in den Lehrerdaten erh\xF6hen."));
    EXPECT_EQ(result.count, 2u);

    // One duty more than allowed.
    const std::size_t duty = ++plan().AufsichtenZahl;
    plan().Aufsichten[duty] = TAufsicht{};
    plan().Aufsichten[duty].Lehrer = static_cast<std::uint16_t>(tB);
    plan().teacher(tB)->Aufsichten[1] = static_cast<std::uint16_t>(duty);
    plan().teacher(tB)->MaxAufsichten = 0;
    run(PlanTest::TeacherRules);
    EXPECT_THAT(result.lines, ::testing::Contains(GetTeacherFullName(plan(), tB) + ": zu viele Aufsichten"));
}

TEST_F(PlanTestsTest, ChosenSpecialHoursThatMayHoldARoomAreTestedToo)
{
    plan().teacher(tA)->Plan[f.slot(2, 1)] = -21;
    plan().Sonderstunden[21].Kuerzel = "Konf";
    plan().Sonderstunden[21].Flags = kSonderR | kSonderL;
    plan().SonderstundenMax = std::max<std::uint16_t>(plan().SonderstundenMax, 21);
    TAuswahlMenge chosen{};
    IncludeSetMember(22, chosen);
    RunPlanTest(plan(), PlanTest::NoRoomWithSpecialHours, all, result, &chosen);
    EXPECT_THAT(result.lines, ElementsAre(label(2, 1) + ": " + FormatTeacherPlanEntry(plan(), tA, -21) + " belegt keinen Raum"));
    EXPECT_EQ(run(PlanTest::NoRoom).count, 0u);
    TAuswahlMenge none{};
    RunPlanTest(plan(), PlanTest::NoRoomWithSpecialHours, all, result, &none);
    EXPECT_EQ(result.count, 0u);
}

// Ten periods a day, mornings ending with period 6.
TEST_F(PlanTestsTest, GapsOfATeacherDay)
{
    ASSERT_EQ(plan().Tage[1].Vormittagsende, 6);
    plan().teacher(tA)->Flags &= static_cast<std::uint16_t>(~0x1);
    struct Case {
        std::vector<int> periods;
        int hours1, hours2, single, two, big;
    };
    const Case cases[] = {
        {{1, 4}, 2, 2, 0, 1, 0},
        {{1, 5}, 3, 3, 0, 0, 1},
        {{1, 3}, 1, 1, 1, 0, 0},
        {{6, 8}, 0, 1, 0, 0, 0}, // the afternoon starts a run of its own in pass 1
        {{1}, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.periods));
        for (std::size_t s = 1; s <= plan().SlotZahl; ++s)
            plan().teacher(tA)->Plan[s] = 0;
        for (int p : c.periods)
            plan().teacher(tA)->Plan[f.slot(1, p)] = 1;
        const TeacherGapCount g = CountTeacherGaps(plan(), tA);
        EXPECT_EQ(g.gapHours1, c.hours1);
        EXPECT_EQ(g.gapHours2, c.hours2);
        EXPECT_EQ(g.single, c.single);
        EXPECT_EQ(g.twoPeriods, c.two);
        EXPECT_EQ(g.big, c.big);
        EXPECT_EQ(g.days, 1);
    }
    // With the N flag the kinds of gaps come from the whole day.
    plan().teacher(tA)->Flags |= 0x1;
    EXPECT_EQ(CountTeacherGaps(plan(), tA).single, 0);
    plan().teacher(tA)->Plan[f.slot(1, 6)] = 1;
    plan().teacher(tA)->Plan[f.slot(1, 1)] = 0;
    plan().teacher(tA)->Plan[f.slot(1, 8)] = 1;
    EXPECT_EQ(CountTeacherGaps(plan(), tA).single, 1);
    EXPECT_EQ(CountTeacherGaps(plan(), tA).afternoons, 1);

    RunPlanTest(plan(), PlanTest::GapStatistics, all, result);
    ASSERT_EQ(result.grid.size(), 4u); // heading and three teachers
    EXPECT_EQ(result.count, 3u);
    EXPECT_EQ(result.grid[0][1], "L\xFC" "cken");
    EXPECT_EQ(result.grid[1][8], "N");
    EXPECT_EQ(result.grid[1][0], GetTeacherFullName(plan(), tA));
}

TEST_F(PlanTestsTest, ASoundPlanHasNoFindingsInTheReadOnlyTests)
{
    for (PlanTest t : {PlanTest::TeacherSeveralRooms, PlanTest::LongTeachingDays, PlanTest::ClassGaps, PlanTest::TimeSettings,
                       PlanTest::ClassWithoutRoom, PlanTest::FixedRoom, PlanTest::SubjectRoom, PlanTest::RoomSharedAtSlot,
                       PlanTest::BlockSettings, PlanTest::MixedRooms, PlanTest::FarWays, PlanTest::SubjectGroup,
                       PlanTest::ConsecutiveDays, PlanTest::NeighbourRooms, PlanTest::LessonQuality,
                       PlanTest::TeacherRules}) {
        EXPECT_EQ(run(t).count, 0u) << result.title;
        EXPECT_FALSE(result.title.empty());
    }
}

} // namespace
} // namespace checks_testing

namespace checks_testing {
namespace {

// 7a led by A (4 hours), 7b by B (1 hour) with A as second leader; 8a and 8b share a home room
// and are led by A, who teaches neither; the pseudo class is never checked.
class ClassLeaderTest : public PlanTestsTest {
protected:
    void SetUp() override
    {
        PlanTestsTest::SetUp();
        k8a = f.klasse("8a", 8);
        k8b = f.klasse("8b", 8);
        const std::size_t pseudo = f.klasse("Ps", 8);
        plan().schoolClass(pseudo)->Klassenflags |= 0x80;
        for (std::size_t k = 1; k <= plan().KlassenZahl; ++k)
            plan().schoolClass(k)->Wochenstunden = 30;
        plan().schoolClass(k8a)->Klassenraum = static_cast<std::uint16_t>(r1);
        plan().schoolClass(k8b)->Klassenraum = static_cast<std::uint16_t>(r1);
        lead(k7a, tA, 0);
        lead(k7b, tB, tA);
        lead(k8a, tA, 0);
        lead(k8b, tA, 0);
    }
    void lead(std::size_t k, std::size_t first, std::size_t second)
    {
        plan().schoolClass(k)->Klassenleiter = static_cast<std::uint16_t>(first);
        plan().schoolClass(k)->Klassenleiter2 = static_cast<std::uint16_t>(second);
    }
    std::size_t k8a = 0, k8b = 0;
};

TEST_F(ClassLeaderTest, FirstAndSecondLeadersAreCheckedPerClassAndPerTeacher)
{
    const TestResult& first = run(PlanTest::FirstClassLeader);
    EXPECT_EQ(first.title, "\xDC" "berpr\xFC" "fung der Klassenleiter");
    EXPECT_THAT(first.lines, ElementsAre("Die Klasse 7b: Klassenleiter B unterrichtet die Klasse nur 1 Stunde in der Woche. "
                                         "Einen Klassenleiter mit mehr Stunden in der Klasse eintragen.",
                                         "Die Klasse 8a: Klassenleiter A unterrichtet nicht die ganze Klasse. "
                                         "Einen anderen Klassenleiter eintragen oder ihm Unterricht der ganzen Klasse geben.",
                                         "Die Klasse 8b: Klassenleiter A unterrichtet nicht die ganze Klasse. "
                                         "Einen anderen Klassenleiter eintragen oder ihm Unterricht der ganzen Klasse geben.",
                                         // 8b shares its home room with 8a and is one class with it
                                         "A ist mehrfach als 1. Klassenleiter eingeteilt : 7a  8a  ",
                                         "A ist als 1. und 2. Klassenleiter eingeteilt: 7a  8a   / 7b  "));
    EXPECT_EQ(first.count, 5u);

    // Few hours matter only for the first leader; B teaching 7b at all is enough as second.
    lead(k7a, tA, tB);
    lead(k8a, tC, 0);
    lead(k8b, tC, 0);
    const TestResult& second = run(PlanTest::SecondClassLeader);
    EXPECT_THAT(second.lines, ElementsAre("Die Klasse 8a hat keinen 2. Klassenleiter. "
                                          "In den Klassendaten eine Lehrkraft als 2. Klassenleiter eintragen.",
                                          "Die Klasse 8b hat keinen 2. Klassenleiter. "
                                          "In den Klassendaten eine Lehrkraft als 2. Klassenleiter eintragen.",
                                          "A ist als 1. und 2. Klassenleiter eingeteilt: 7a   / 7b  ",
                                          "B ist als 1. und 2. Klassenleiter eingeteilt: 7b   / 7a  "));
}

TEST_F(ClassLeaderTest, AFirstLeaderWithOneOrTwoHoursIsNamed)
{
    const std::pair<int, bool> cases[] = {{1, true}, {2, true}, {3, false}};
    for (const auto& [hours, named] : cases) {
        unit(5).Wochenstunden = static_cast<std::uint8_t>(hours); // B/7b/M
        const std::string line = "Die Klasse 7b: Klassenleiter B unterrichtet die Klasse nur " + std::to_string(hours)
                               + (hours == 1 ? " Stunde" : " Stunden")
                               + " in der Woche. Einen Klassenleiter mit mehr Stunden in der Klasse eintragen.";
        EXPECT_EQ(named, ::testing::Matches(::testing::Contains(line))(run(PlanTest::FirstClassLeader).lines)) << hours;
    }
}

} // namespace
} // namespace checks_testing
