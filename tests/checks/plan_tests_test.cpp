/*
 * Runs the plan tests on a small school and checks the findings they list, word for word in the
 * cases built by hand. A test first places lessons or changes settings, then runs one PlanTest
 * over a selection and reads lines, count or grid from the shared result. Two further fixtures
 * build on the first one: one for class leaders, and a parameterized one that walks a table of
 * prepared plans and checks how their findings are worded. Headings and blank lines appear among
 * the lines but are not part of the count.
 */
#include "checks/plan_tests.h"

#include "checks_fixture.h"

#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/basic_helpers.h"
#include "plandata/hour_counts.h"
#include "plandata/plan_entries.h"
#include "plandata/plan_changes.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/predicates.h"
#include "plandata/program_settings.h"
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
        // Members 1 to 99 go beyond the numbers used in the small school, so the same set can
        // serve as a selection of teachers, classes or subjects.
        for (std::size_t n = 1; n < 100; ++n)
            IncludeSetMember(n, all);
    }
    // Room 0 leaves the lesson without a room. Otherwise the room is given to the teacher of unit
    // u, so the second teacher of a coupling stays without one. The recount must follow the
    // placement because the completeness tests compare placed with planned hours.
    void place(std::size_t u, int day, int period, std::size_t room = 0)
    {
        ASSERT_TRUE(PlaceCouplingBlockWithUndo(plan(), u, f.slot(day, period), 1));
        if (room)
            AssignRoomAtSlot(plan(), room, unit(u).Lehrer, f.slot(day, period), 0, 0);
        RecountPlacedHours(plan());
    }
    // The reference points to the member that the next call overwrites, so a result must be read
    // before run is called again.
    const TestResult& run(PlanTest test)
    {
        RunPlanTest(plan(), test, all, result);
        return result;
    }
    std::string label(int d, int p) { return FormatSlotLabel(plan(), f.slot(d, p)); }
    // Expected lines use the program's own formatters for slots and units, which leaves the
    // wording around them as the thing compared.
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
    // The first line is the teacher's heading, so findings start at index 1. Unit 1 has 4 weekly
    // hours and none placed.
    EXPECT_EQ(teachers.lines[1], "Falsche Stundenzahl bei " + text(1) + " : 0 statt 4. "
              "Stunden im Plan setzen oder l\xF6schen oder die Wochenstunden der Einheit \xE4ndern.");
    EXPECT_EQ(teachers.count, 6u); // A: 3 units, B: 1, C: 2
    EXPECT_EQ(run(PlanTest::ClassPlanComplete).count, 6u);
    EXPECT_EQ(run(PlanTest::SubjectComplete).count, 6u);
    // Lead units only: the coupling counts once.
    const TestResult& units = run(PlanTest::AllUnitsComplete);
    // Short of hours are units 1 to 4 and the two units of the sports coupling. Counted by teacher
    // that makes 6, but the coupling enters here through its lead unit alone, so 5.
    EXPECT_EQ(units.count, 5u);
    EXPECT_EQ(units.lines[0], "Falsche Stundenzahl in :" + text(1) + ": Sollzahl: 4; gesetzt: 0 mal. "
              "Stunden im Plan setzen oder l\xF6schen oder die Wochenstunden der Einheit \xE4ndern.");

    // B also has unit 5, but its single hour was placed above, so unit 2 is the one finding left
    // for B.
    TAuswahlMenge onlyB{};
    IncludeSetMember(tB, onlyB);
    RunPlanTest(plan(), PlanTest::TeacherPlanComplete, onlyB, result);
    EXPECT_THAT(result.lines, ElementsAre("Lehrkraft B:", "Falsche Stundenzahl bei " + text(2) + " : 0 statt 3. "
              "Stunden im Plan setzen oder l\xF6schen oder die Wochenstunden der Einheit \xE4ndern."));
}

TEST_F(PlanTestsTest, RoomsOfLessons)
{
    place(1, 1, 1);           // no room
    place(2, 1, 2, r1);       // room R1, but D wants R2
    unit(2).Raum = static_cast<std::uint16_t>(r2);
    place(4, 1, 3, r1);
    // Units 2 and 4 both sit in the room with 20 seats. With 20 and 21 pupils they lie on either
    // side of the limit, and just unit 4 is listed.
    plan().room(r1)->Platzzahl = 20;
    unit(2).Schuelerzahl = 20;
    unit(4).Schuelerzahl = 21;
    EXPECT_THAT(run(PlanTest::NoRoom).lines,
                ElementsAre(label(1, 1) + ": " + FormatTeacherPlanEntry(plan(), tA, 1) + " belegt keinen Raum. Im "
                            "Raumvergabefenster einen Raum zuweisen oder bei der Einheit \"Kein Raumbedarf\" eintragen."));
    EXPECT_THAT(run(PlanTest::FixedRoom).lines,
                ElementsAre(label(1, 2) + ": " + text(2) + " belegt R1; vorgesehen: R2. Im Raumvergabefenster Raum R2 zuweisen "
                            "oder den festen Raum der Einheit \xE4ndern."));
    EXPECT_THAT(run(PlanTest::RoomTooSmall).lines,
                ElementsAre(label(1, 3) + ": " + text(4) + " (21) in R1 (20). "
                            "Im Raumvergabefenster einen gr\xF6\xDF" "eren Raum zuweisen oder die Platzzahl des Raums in den "
                            "Raumdaten \xE4ndern."));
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
    // The lesson without a room appears as --- and counts as a different room. The two lessons in
    // R1 alone would be no finding.
    EXPECT_THAT(run(PlanTest::MixedRooms).lines,
                ElementsAre(text(1) + ":  R1 R1 ---. Im Raumvergabefenster allen ihren Stunden denselben Raum zuweisen."));
}

TEST_F(PlanTestsTest, SeveralRoomsOfATeacherAndSharedRooms)
{
    place(1, 1, 1, r1);
    // Mode 0, as used by place, replaces the room the teacher has at the slot; kRoomModeAdd keeps
    // it and adds a second one.
    AssignRoomAtSlot(plan(), r2, tA, f.slot(1, 1), kRoomModeAdd, 0);
    EXPECT_THAT(run(PlanTest::TeacherSeveralRooms).lines,
                ElementsAre("A " + FormatSlotShortLabel(plan(), f.slot(1, 1)) + "  "
                            + FormatTeacherRoomsAtSlot(plan(), tA, f.slot(1, 1), true)
                            + ". Im Raumvergabefenster einen der R\xE4ume freigeben."));
    // C now teaches in the slot where A already holds R1, and adding R1 for C makes it a shared
    // room.
    place(4, 1, 1);
    AssignRoomAtSlot(plan(), r1, tC, f.slot(1, 1), kRoomModeAdd, 0);
    EXPECT_EQ(run(PlanTest::RoomSharedAtSlot).count, 1u);
    // Searching backwards from position 0 can match just at the start of the line, so a result of
    // 0 means that the line begins with this text.
    EXPECT_EQ(result.lines.at(0).rfind(plan().room(r1)->Kuerzel.str() + " " + FormatSlotShortLabel(plan(), f.slot(1, 1)) + "  ",
                                       0),
              0u);
}

TEST_F(PlanTestsTest, YearLevelsOfRooms)
{
    place(1, 1, 1, r1);
    // Class 7a is in year 7, one below the range from 8 to 10.
    plan().room(r1)->VonJahrgang = 8;
    plan().room(r1)->BisJahrgang = 10;
    EXPECT_THAT(run(PlanTest::WrongYearLevel).lines,
                ElementsAre(label(1, 1) + ": " + text(1) + " in R1. Der Raum ist "
                            "f\xFCr die Jahrgangsstufen 8 bis 10 vorgesehen, die Klasse hat 7; im Raumvergabefenster einen "
                            "anderen Raum zuweisen oder \"VonJGS\" und \"BisJGS\" des Raums in den Raumdaten \xE4ndern."));
    plan().schoolClass(k7a)->Jahrgangsstufe = 0; // no year level: never listed
    EXPECT_EQ(run(PlanTest::WrongYearLevel).count, 0u);
}

TEST_F(PlanTestsTest, BlockSettingsAndLongDays)
{
    // Setting 0x4 asks for blocks only, which contradicts a block size of 1.
    unit(2).Setzflags = 0x4;
    unit(2).Blockgroesse = 1;
    // Unit 5 has one weekly hour, so it cannot hold a double lesson.
    unit(5).MaxDoppelstunden = 1;
    EXPECT_THAT(run(PlanTest::BlockSettings).lines,
                ElementsAre(text(2) + ":  Nur Bl\xF6" "cke aktiv, aber Blockgr\xF6\xDF" "e=1. "
                            "Die Blockgr\xF6\xDF" "e auf 2 oder mehr setzen oder \"nur Bl\xF6" "cke\" ausschalten.",
                            text(5) + ":  Std.Zahl=1 aber Dopmax=1. Die Zahl der Doppelstunden der Einheit auf 0 setzen."));

    // Ten periods a day: lessons at periods 1 and 10 span 9, above the limit of 7.
    ASSERT_EQ(plan().StundenProTag, 10);
    // The tests that expect this finding set flag 0x1 of the teacher first. It is the flag shown
    // as N in the gap statistics.
    plan().teacher(tA)->Flags |= 0x1;
    place(1, 1, 1);
    place(1, 1, 10);
    EXPECT_THAT(run(PlanTest::LongTeachingDays).lines,
                ElementsAre(GetTeacherFullName(plan(), tA) + ": " + plan().Tage[1].Name.str() + " "
                            + plan().Stunden[1].Name.str() + "-" + plan().Stunden[10].Name.str()
                            + ". Zwischen erster und letzter Stunde liegen mehr als 7 Stunden; die Stunden dieser Tage enger "
                              "zusammenlegen oder auf andere Tage verteilen."));
}

TEST_F(PlanTestsTest, CollidingSubjectsOnOneDayUnlessCoupled)
{
    // M at period 1 is the fixed half of the expected line; the other subject is passed in and
    // stands at period 3.
    const auto collision = [&](const std::string& other) {
        return "Klasse 7a: Fach M(" + label(1, 1) + ")  und Fach " + other + "(" + label(1, 3) + ") am "
               "gleichen Tag. Eine der Stunden auf einen anderen Tag legen oder die Fach-Kollision in den "
               "F\xE4" "cherdaten \xE4ndern.";
    };
    // The collision is entered at M alone and not at D, and the pair is found all the same.
    IncludeSetMember(sD, plan().subject(sM)->Kollisionsfaecher);
    place(1, 1, 1); // 7a M
    place(2, 1, 3); // 7a D, its own unit
    EXPECT_THAT(run(PlanTest::SubjectGroup).lines,
                ElementsAre(collision("D")));
    // The same subjects inside one coupling do not count.
    const std::size_t x = plan().EinheitenZahl - 1;
    IncludeSetMember(sSp, plan().subject(sM)->Kollisionsfaecher);
    // Taking D out leaves Sp as the one subject that can collide with M. Unit 1 stands outside the
    // coupling, so M and Sp are listed for 7a. Class 7b has Sp in the same slot but no M that day,
    // which keeps it at one line.
    RemoveUnitFromSlot(plan(), 2, f.slot(1, 3));
    place(x, 1, 3);
    EXPECT_THAT(run(PlanTest::SubjectGroup).lines,
                ElementsAre(collision("Sp")));
}

TEST_F(PlanTestsTest, TwoHourSubjectOnConsecutiveDaysAcrossTheWeekend)
{
    const std::size_t x = plan().EinheitenZahl - 1; // the sports coupling, 2 hours
    const int lastDay = plan().TageZahl;
    // The last day of the week and the first one count as neighbours, so the check has to wrap
    // around at the end of the week.
    place(x, lastDay, 1);
    place(x, 1, 1);
    EXPECT_THAT(run(PlanTest::ConsecutiveDays).lines,
                ElementsAre("    " + text(x) + " aufeinanderfolgende Tage in zweist\xFCndigem Fach. Eine der "
                            "Stunden so verlegen, dass zwischen ihnen ein Tag frei bleibt."));
    // Both lessons lie in period 1, so there is no afternoon for the other test to report.
    EXPECT_EQ(run(PlanTest::DayAfterAfternoon).count, 0u);
}

TEST_F(PlanTestsTest, ALessonTheDayAfterAnAfternoon)
{
    const std::size_t x = plan().EinheitenZahl - 1;
    place(x, 1, 1);
    place(x, 2, 1);
    // The first period after the morning. With mornings ending at period 6 this is period 7.
    const int afternoon = plan().Tage[1].Vormittagsende + 1;
    place(4, 1, afternoon); // 7b, a class of the coupling, in the afternoon of Monday
    // The finding is about the coupling, which is taught on both days. Unit 4 merely supplies the
    // afternoon for class 7b.
    EXPECT_THAT(run(PlanTest::DayAfterAfternoon).lines,
                ElementsAre("!!! " + text(x) + " (2)   Unterricht am Tag nach NACHMITTAGSUNTERRICHT. Am "
                            + plan().Tage[1].Name.str() + " ist Nachmittagsunterricht, am " + plan().Tage[2].Name.str()
                            + " liegt die Einheit wieder; eine der Stunden so verlegen, dass zwischen ihnen ein Tag frei "
                              "bleibt."));
}

TEST_F(PlanTestsTest, NeighbouringLessonsOfOneCouplingInTwoRooms)
{
    const std::size_t x = plan().EinheitenZahl - 1;
    place(x, 1, 1, r1);
    place(x, 1, 2, r2);
    EXPECT_THAT(run(PlanTest::NeighbourRooms).lines,
                ElementsAre("A " + GetUnitClassPrintName(plan(), x) + ": " + label(1, 1) + ": Raum R1 , " + label(1, 2)
                            + ": Raum R2. Im Raumvergabefenster beiden Stunden denselben Raum zuweisen.")); // C has no room at either: the same
}

TEST_F(PlanTestsTest, RulesOfTeachersFreeDaysHoursPerDayAndDuties)
{
    TLehrer& a = *plan().teacher(tA);
    a.FreieTage = 1;
    // Bit 0 stands for day 1, so day 5 is bit 4.
    a.FesteFreieTage = 1u << 4; // Friday
    a.MaxStundenProTag = 1;
    place(1, 5, 1);
    place(1, 5, 2);
    const std::string name = GetTeacherFullName(plan(), tA);
    // Each group of findings opens with a blank line and a heading. The two lessons on Friday
    // cause both groups: they fall on the fixed free day, and 2 is above the limit of 1 hour.
    EXPECT_THAT(run(PlanTest::TeacherRules).lines,
                ElementsAre("", "Freie Tage:",
                            name + ": Gew\xFCnschte freie Tage nicht eingehalten: " + plan().Tage[5].Name.str() + ". Den "
                            "Unterricht der festen freien Tage verlegen oder sie in den Lehrerdaten \xE4ndern.", "",
                            "\xDC" "berschreitung der maximalen Stundenzahl am Tag:",
                            name + "    " + plan().Tage[5].Name.str() + ":2>1. Stunden auf andere "
                            "Tage legen oder die H\xF6" "chstzahl in den Lehrerdaten erh\xF6hen."));
    // Six lines, but two findings: blank lines and headings are left out of the count.
    EXPECT_EQ(result.count, 2u);

    // One duty more than allowed.
    const std::size_t duty = ++plan().AufsichtenZahl;
    plan().Aufsichten[duty] = TAufsicht{};
    plan().Aufsichten[duty].Lehrer = static_cast<std::uint16_t>(tB);
    plan().teacher(tB)->Aufsichten[1] = static_cast<std::uint16_t>(duty);
    plan().teacher(tB)->MaxAufsichten = 0;
    run(PlanTest::TeacherRules);
    // The findings about A are still in the result, so the line is looked for among the others.
    EXPECT_THAT(result.lines, ::testing::Contains(GetTeacherFullName(plan(), tB) + ": zu viele Aufsichten. 1 Aufsicht, erlaubt "
                                                  "sind 0. Aufsichten "
                                                  "oder Pr\xE4senzen einer anderen Lehrkraft geben oder die Aufsichten- oder "
                                                  "Verf\xFCgungsstundenzahl in den Lehrerdaten erh\xF6hen."));
}

TEST_F(PlanTestsTest, ChosenSpecialHoursThatMayHoldARoomAreTestedToo)
{
    // A negative entry in a teacher plan names a special hour, so -21 refers to Sonderstunden[21].
    // It is written directly because a special hour has no unit to place.
    plan().teacher(tA)->Plan[f.slot(2, 1)] = -21;
    plan().Sonderstunden[21].Kuerzel = "Konf";
    plan().Sonderstunden[21].Flags = kSonderR | kSonderL;
    // The maximum has to cover entry 21; a plan that already has a higher one keeps it.
    plan().SonderstundenMax = std::max<std::uint16_t>(plan().SonderstundenMax, 21);
    TAuswahlMenge chosen{};
    // The selection is shifted by one against the table: member 22 chooses special hour 21.
    IncludeSetMember(22, chosen);
    RunPlanTest(plan(), PlanTest::NoRoomWithSpecialHours, all, result, &chosen);
    EXPECT_THAT(result.lines, ElementsAre(label(2, 1) + ": " + FormatTeacherPlanEntry(plan(), tA, -21)
                                          + " belegt keinen Raum. Im Raumvergabefenster einen Raum zuweisen."));
    // The plain room test passes over special hours, and the extended one passes over those not
    // chosen. Both runs therefore find nothing, although the entry is still in the plan.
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
    // The two hour figures come from two passes that treat the afternoon differently. The last
    // three fields count gaps of one period, of two periods and of more.
    struct Case {
        std::vector<int> periods;
        int hours1, hours2, single, two, big;
    };
    // Lessons at periods 1 and 5 leave 2, 3 and 4 free: 3 gap hours in both passes and one big
    // gap. Lessons at 6 and 8 leave period 7 free, which the first pass skips and the second
    // counts as 1 hour.
    const Case cases[] = {
        {{1, 4}, 2, 2, 0, 1, 0},
        {{1, 5}, 3, 3, 0, 0, 1},
        {{1, 3}, 1, 1, 1, 0, 0},
        {{6, 8}, 0, 1, 0, 0, 0}, // the afternoon starts a run of its own in pass 1
        {{1}, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.periods));
        // The whole plan of the teacher is cleared, since lessons of the previous case would close
        // or open gaps in this one.
        for (std::size_t s = 1; s <= plan().SlotZahl; ++s)
            plan().teacher(tA)->Plan[s] = 0;
        for (int p : c.periods)
            plan().teacher(tA)->Plan[f.slot(1, p)] = 1;
        // The entries were written directly, without placing and without a recount; the gaps are
        // read from the teacher plan itself.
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
    // The plan still holds the last case, a single lesson at period 1, so there is no gap yet.
    EXPECT_EQ(CountTeacherGaps(plan(), tA).single, 0);
    // Periods 6 and 8 again, as in the fourth case. There the free period 7 gave no single gap;
    // with the flag set it does.
    plan().teacher(tA)->Plan[f.slot(1, 6)] = 1;
    plan().teacher(tA)->Plan[f.slot(1, 1)] = 0;
    plan().teacher(tA)->Plan[f.slot(1, 8)] = 1;
    EXPECT_EQ(CountTeacherGaps(plan(), tA).single, 1);
    EXPECT_EQ(CountTeacherGaps(plan(), tA).afternoons, 1);

    // This test fills the grid instead of listing lines, and the count is the number of teachers
    // rather than of findings.
    RunPlanTest(plan(), PlanTest::GapStatistics, all, result);
    ASSERT_EQ(result.grid.size(), 4u); // heading and three teachers
    EXPECT_EQ(result.count, 3u);
    EXPECT_EQ(result.grid[0][1], "L\xFC" "cken");
    EXPECT_EQ(result.grid[1][8], "N");
    EXPECT_EQ(result.grid[1][0], GetTeacherFullName(plan(), tA));
}

TEST_F(PlanTestsTest, ASoundPlanHasNoFindingsInTheReadOnlyTests)
{
    // Nothing is placed here. Tests that report on the bare school cannot stand in this list: the
    // completeness tests miss its hours, and the class leader tests miss its leaders.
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

// A lesson in any room of its unit's subject-room group, the last one too, is in the group;
// one in a room outside it is a finding. Groups of one, two and three rooms, the lesson in each.
TEST_F(PlanTestsTest, ALessonInAnyRoomOfItsSubjectRoomGroupIsInTheGroup)
{
    const std::size_t r3 = f.room("R3");
    const std::size_t outside = f.room("R4");
    // The three groups are run with 2, 3 and 4 rooms for the lesson, which makes nine runs, three
    // of them with a finding.
    const std::vector<std::vector<std::size_t>> groups = {{r1}, {r1, r2}, {r1, r2, r3}};
    place(1, 1, 1, r1);
    for (const std::vector<std::size_t>& rooms : groups) {
        // The number is raised first and the group allocated under it; afterwards it can be
        // fetched by that number and filled.
        ASSERT_TRUE(AllocSubjectRoomGroup(plan(), ++plan().FachraumgruppenZahl));
        TFachraumgruppe& g = *plan().subjectRoomGroup(plan().FachraumgruppenZahl);
        // Anzahl says how many entries of Raeume belong to the group. They start at index 1, hence
        // the shift in the loop.
        g.Anzahl = static_cast<std::uint8_t>(rooms.size());
        for (std::size_t i = 0; i < rooms.size(); ++i)
            g.Raeume[i + 1] = static_cast<std::uint16_t>(rooms[i]);
        unit(1).Fachraumgruppe = static_cast<std::uint8_t>(plan().FachraumgruppenZahl);
        std::string names;
        // The finding lists the rooms of the group in their stored order, separated by blanks.
        for (std::size_t room : rooms)
            names += (names.empty() ? "" : " ") + plan().room(room)->Kuerzel.str();
        // The loop runs one step past the end on purpose: the last round puts the lesson into R4,
        // outside the group.
        for (std::size_t i = 0; i <= rooms.size(); ++i) {
            const bool inGroup = i < rooms.size();
            const std::size_t room = inGroup ? rooms[i] : outside;
            SCOPED_TRACE(std::to_string(rooms.size()) + " rooms, lesson in " + plan().room(room)->Kuerzel.str());
            // Mode 0 moves the lesson, so the room of the previous round is gone and cannot
            // produce a finding of its own.
            AssignRoomAtSlot(plan(), room, tA, f.slot(1, 1), 0, 0);
            const TestResult& found = run(PlanTest::SubjectRoom);
            if (inGroup) {
                EXPECT_EQ(found.count, 0u);
            } else {
                ASSERT_EQ(found.count, 1u);
                EXPECT_EQ(found.lines.at(0), "Mo 1: A 7a M belegt R4 statt Fachraum: " + names
                                                 + ". Im Raumvergabefenster einen Raum der Fachraumgruppe zuweisen oder "
                                                   "die Fachraumgruppe der Einheit \xE4ndern.");
            }
        }
    }
}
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
    // Passing 0 for a leader leaves that place empty. The casts match the 16-bit fields.
    void lead(std::size_t k, std::size_t first, std::size_t second)
    {
        plan().schoolClass(k)->Klassenleiter = static_cast<std::uint16_t>(first);
        plan().schoolClass(k)->Klassenleiter2 = static_cast<std::uint16_t>(second);
    }
    // The classes as the selection window describes a set of them.
    std::string classes(std::initializer_list<std::size_t> members)
    {
        TAuswahlMenge set{};
        for (std::size_t k : members)
            IncludeSetMember(k, set);
        return TrimBlanks(DescribeSelectionSet(plan(), EntityKind::Classes, set));
    }
    std::size_t k8a = 0, k8b = 0;
};

TEST_F(ClassLeaderTest, FirstAndSecondLeadersAreCheckedPerClassAndPerTeacher)
{
    const TestResult& first = run(PlanTest::FirstClassLeader);
    EXPECT_EQ(first.title, "\xDC" "berpr\xFC" "fung der Klassenleiter");
    EXPECT_THAT(first.lines, ElementsAre("7b : B unterrichtet die Klasse nur in 1 Stunden. "
                                         "Einen Klassenleiter mit mehr Stunden in der Klasse eintragen.",
                                         "8a : A unterrichtet nicht die ganze Klasse. "
                                         "Einen anderen Klassenleiter eintragen oder ihm Unterricht der ganzen Klasse geben.",
                                         "8b : A unterrichtet nicht die ganze Klasse. "
                                         "Einen anderen Klassenleiter eintragen oder ihm Unterricht der ganzen Klasse geben.",
                                         // 8b shares its home room with 8a and is one class with it
                                         "A ist mehrfach als 1. Klassenleiter eingeteilt : " + classes({k7a, k8a})
                                             + ". In den Klassendaten f\xFCr eine dieser Klassen einen anderen 1. "
                                               "Klassenleiter eintragen.",
                                         "A ist als 1. und 2. Klassenleiter eingeteilt: " + classes({k7a, k8a}) + " / "
                                             + classes({k7b}) + ". In den Klassendaten eine dieser Klassenleitungen "
                                               "einer anderen Lehrkraft geben."));
    EXPECT_EQ(first.count, 5u);

    // Few hours matter only for the first leader; B teaching 7b at all is enough as second.
    lead(k7a, tA, tB);
    // With C leading 8a and 8b, A is first leader of 7a alone. A and B now each lead one class as
    // first and the other as second, which gives the two mirrored lines at the end.
    lead(k8a, tC, 0);
    lead(k8b, tC, 0);
    const TestResult& second = run(PlanTest::SecondClassLeader);
    EXPECT_THAT(second.lines, ElementsAre("8a : Kein 2. Klassenleiter. "
                                          "In den Klassendaten eine Lehrkraft als 2. Klassenleiter eintragen.",
                                          "8b : Kein 2. Klassenleiter. "
                                          "In den Klassendaten eine Lehrkraft als 2. Klassenleiter eintragen.",
                                          "A ist als 1. und 2. Klassenleiter eingeteilt: " + classes({k7a}) + " / "
                                              + classes({k7b}) + ". In den Klassendaten eine dieser Klassenleitungen "
                                                "einer anderen Lehrkraft geben.",
                                          "B ist als 1. und 2. Klassenleiter eingeteilt: " + classes({k7b}) + " / "
                                              + classes({k7a}) + ". In den Klassendaten eine dieser Klassenleitungen "
                                                "einer anderen Lehrkraft geben."));
}

TEST_F(ClassLeaderTest, AFirstLeaderWithOneOrTwoHoursIsNamed)
{
    // The border lies between 2 and 3 hours: up to 2 the leader is named, from 3 on not.
    const std::pair<int, bool> cases[] = {{1, true}, {2, true}, {3, false}};
    for (const auto& [hours, named] : cases) {
        unit(5).Wochenstunden = static_cast<std::uint8_t>(hours); // B/7b/M
        const std::string line = "7b : B unterrichtet die Klasse nur in " + std::to_string(hours)
                               + " Stunden. Einen Klassenleiter mit mehr Stunden in der Klasse eintragen.";
        // The matcher is turned into a yes or no answer, so one line can check both that the
        // finding is there and that it is absent.
        EXPECT_EQ(named, ::testing::Matches(::testing::Contains(line))(run(PlanTest::FirstClassLeader).lines)) << hours;
    }
}

} // namespace
} // namespace checks_testing

namespace checks_testing {
namespace {

// Declared ahead because the two types need each other: a case holds a function taking the
// fixture, and the fixture is parameterized with the case.
class PlanFindingsTest;

// One fault put into the small school and what each finding of the test must name: the unit,
// teacher, class or room it is about, and the setting or place where the user mends it.
struct FindingCase {
    // Becomes part of the test's name, so it must be unique in the table and free of blanks and
    // punctuation.
    const char* name;
    PlanTest test;
    // A lambda without captures, since it is stored as a plain function pointer. Everything it
    // changes is reached through the fixture it is given.
    void (*make)(PlanFindingsTest&);
    std::string finding; // how each finding line starts
    std::string change;  // where the user mends it, after the finding
};

// The using declarations make protected members of the base public. The functions in the table
// stand outside the class and could not reach them otherwise.
class PlanFindingsTest : public PlanTestsTest, public ::testing::WithParamInterface<FindingCase> {
public:
    using PlanTestsTest::f;
    using PlanTestsTest::place;
    using PlanTestsTest::plan;
    using PlanTestsTest::r1;
    using PlanTestsTest::r2;
    using PlanTestsTest::tA;
    using PlanTestsTest::tB;
    using PlanTestsTest::unit;

protected:
    void TearDown() override { programState().Settings = saved; }
    // Copied while the fixture object is built, before the case runs, and written back afterwards.
    // The settings are program-wide and would otherwise carry over into later tests.
    ProgramSettings saved = programState().Settings;
};

// Units: 1 A/7a/M 4h, 2 B/7a/D 3h, 3 A/7b/M 4h, 4 C/7b/D 2h, 5 B/7b/M 1h, 6 and 7 the sports coupling.
const FindingCase kFindingCases[] = {
    {"TeacherPlanComplete", PlanTest::TeacherPlanComplete, [](PlanFindingsTest&) {}, "Falsche Stundenzahl bei ",
     "Wochenstunden der Einheit"},
    {"AllUnitsComplete", PlanTest::AllUnitsComplete, [](PlanFindingsTest&) {}, "Falsche Stundenzahl in :", "Wochenstunden der Einheit"},
    {"CourseLevelComplete", PlanTest::CourseLevelComplete,
     [](PlanFindingsTest& t) { t.plan().schoolClass(1)->Klassenflags |= 0x40; }, "Falsche Stundenzahl bei ", "Wochenstunden der Einheit"},
    {"LongTeachingDays", PlanTest::LongTeachingDays,
     [](PlanFindingsTest& t) {
         t.plan().teacher(t.tA)->Flags |= 0x1;
         t.place(1, 1, 1);
         t.place(1, 1, 10);
     },
     "A: Montag 1-10. ", "enger zusammenlegen"},
    {"ClassGaps", PlanTest::ClassGaps,
     [](PlanFindingsTest& t) {
         // The two lessons have different teachers, A and B, so the free period 2 is a gap of
         // class 7a and not of a teacher.
         t.place(1, 1, 1);
         t.place(2, 1, 3);
     },
     "L\xFC" "cke im Plan der Klasse 7a: Mo 2. ", "in die L\xFC" "cke verlegen"},
    {"TimeSettings", PlanTest::TimeSettings,
     [](PlanFindingsTest& t) {
         // The unit is meant for the morning, which ends with period 6, but is placed in period 9.
         t.unit(1).Zeitvorgabe = kZeitMorgens;
         t.place(1, 1, 9);
     },
     "Mo 9: Falsche Stundenbelegung A 7a M. ", "Zeitvorgabe der Einheit \xE4ndern"},
    {"NoRoom", PlanTest::NoRoom, [](PlanFindingsTest& t) { t.place(1, 1, 1); }, "Mo 1: A 7a M belegt keinen Raum. ", "Raumvergabefenster"},
    {"ClassWithoutRoom", PlanTest::ClassWithoutRoom, [](PlanFindingsTest& t) { t.place(1, 1, 1); }, "Mo 1: A 7a M belegt keinen Raum. ",
     "Raumvergabefenster"},
    {"DoubleLessonsOutsideMinAndMax", PlanTest::DoublePeriodCount,
     [](PlanFindingsTest& t) {
         // Neighbouring lessons at periods 1 and 2 form one double lesson where none is allowed.
         // Two hours a day are permitted, so the daily limit adds no finding of its own.
         t.unit(1).MinDoppelstunden = 0;
         t.unit(1).MaxDoppelstunden = 0;
         t.unit(1).MaxProTag = 2;
         t.place(1, 1, 1);
         t.place(1, 1, 2);
     },
     "A 7a M falsche Zahl an Doppelstunden (1). ", "\"Min\" und \"Max\" der Einheit"},
    {"TooManyHoursOnOneDay", PlanTest::DoublePeriodCount,
     [](PlanFindingsTest& t) {
         // The reverse of the case above: the double lesson is allowed, but its two hours exceed
         // the limit of one per day.
         t.unit(1).MaxDoppelstunden = 1;
         t.unit(1).MaxProTag = 1;
         t.place(1, 1, 1);
         t.place(1, 1, 2);
     },
     "A 7a M zuviele Stunden am Tag (2). ", "\"MaxproTag\" der Einheit"},
    {"SeparatedHoursOnOneDay", PlanTest::DoublePeriodCount,
     [](PlanFindingsTest& t) {
         // Number of doubles and hours per day both stay within their limits. What remains is that
         // periods 1 and 3 do not adjoin.
         t.unit(1).MaxDoppelstunden = 1;
         t.unit(1).MaxProTag = 2;
         t.place(1, 1, 1);
         t.place(1, 1, 3);
     },
     "A 7a M getrennte Doppelstunden. ", "nebeneinander legen"},
    {"NotAllHoursOnOneDay", PlanTest::DoublePeriodCount,
     [](PlanFindingsTest& t) {
         // The limit of 4 a day leaves room for the unit's 4 weekly hours on one day; the lessons
         // are spread over two days instead.
         t.unit(1).Zeitvorgabe = kZeitGleicherTag;
         t.unit(1).MaxProTag = 4;
         t.place(1, 1, 1);
         t.place(1, 2, 1);
     },
     "A 7a M nicht alle Stunden am gleichen Tag. ", "\"Alle am gleichen Tag\""},
    {"FixedRoom", PlanTest::FixedRoom,
     [](PlanFindingsTest& t) {
         t.unit(1).Raum = static_cast<std::uint16_t>(t.r2);
         t.place(1, 1, 1, t.r1);
     },
     "Mo 1: A 7a M belegt R1; vorgesehen: R2. ", "festen Raum der Einheit"},
    {"SubjectRoom", PlanTest::SubjectRoom,
     [](PlanFindingsTest& t) {
         // The group must be allocated before it is filled. It holds R2 alone, while the lesson is
         // placed in R1.
         ASSERT_TRUE(AllocSubjectRoomGroup(t.plan(), ++t.plan().FachraumgruppenZahl));
         TFachraumgruppe& g = *t.plan().subjectRoomGroup(t.plan().FachraumgruppenZahl);
         g.Anzahl = 1;
         g.Raeume[1] = static_cast<std::uint16_t>(t.r2);
         t.unit(1).Fachraumgruppe = static_cast<std::uint8_t>(t.plan().FachraumgruppenZahl);
         t.place(1, 1, 1, t.r1);
     },
     "Mo 1: A 7a M belegt R1 statt Fachraum: R2. ", "Fachraumgruppe der Einheit \xE4ndern"},
    {"RoomTooSmall", PlanTest::RoomTooSmall,
     [](PlanFindingsTest& t) {
         // One pupil more than there are seats, the smallest excess that is reported.
         t.plan().room(t.r1)->Platzzahl = 10;
         t.unit(1).Schuelerzahl = 11;
         t.place(1, 1, 1, t.r1);
     },
     "Mo 1: A 7a M (11) in R1 (10). ", "Platzzahl des Raums"},
    {"MixedRooms", PlanTest::MixedRooms,
     [](PlanFindingsTest& t) {
         t.place(1, 1, 1, t.r1);
         t.place(1, 2, 1, t.r2);
     },
     "A 7a M:  R1 R2. ", "denselben Raum zuweisen"},
    {"WrongYearLevel", PlanTest::WrongYearLevel,
     [](PlanFindingsTest& t) {
         t.plan().room(t.r1)->VonJahrgang = 11;
         t.plan().room(t.r1)->BisJahrgang = 12;
         t.place(1, 1, 1, t.r1);
     },
     "Mo 1: A 7a M in R1. ", "\"VonJGS\" und \"BisJGS\""},
    {"TeacherSeveralRooms", PlanTest::TeacherSeveralRooms,
     [](PlanFindingsTest& t) {
         t.place(1, 1, 1, t.r1);
         // Adding keeps R1, so A holds two rooms in one slot. The finding shows them joined by a
         // slash.
         AssignRoomAtSlot(t.plan(), t.r2, t.tA, t.f.slot(1, 1), kRoomModeAdd, 0);
     },
     "A Mo1  2: R1/R2. ", "einen der R\xE4ume freigeben"},
    {"RoomSharedAtSlot", PlanTest::RoomSharedAtSlot,
     [](PlanFindingsTest& t) {
         t.place(1, 1, 1, t.r1);
         t.place(4, 1, 1);
         // The room goes to the teacher of unit 4, which is C, while A already holds it in the
         // same slot.
         AssignRoomAtSlot(t.plan(), t.r1, t.unit(4).Lehrer, t.f.slot(1, 1), kRoomModeAdd, 0);
     },
     "R1 Mo1  A | C. ", "einen anderen Raum geben"},
    {"FarWays", PlanTest::FarWays,
     [](PlanFindingsTest& t) {
         // The positions differ by exactly the limit from the settings, and that already counts as
         // too far. Units 1 and 3 both belong to A and follow each other directly, so A has to
         // change rooms between them.
         t.plan().room(t.r1)->Lage = 10;
         t.plan().room(t.r2)->Lage = 10 + programState().Settings.Lagegrenze3;
         t.place(1, 1, 1, t.r1);
         t.place(3, 1, 2, t.r2);
     },
     "A:Zu weiter Weg  Mo1 in R1    Mo2 in R2. ", "Lagegrenzen in den Programmoptionen"},
    {"SubjectGroup", PlanTest::SubjectGroup,
     [](PlanFindingsTest& t) {
         // The subject numbers are taken from the units, M from unit 1 and D from unit 2, because
         // the fixture does not open its subject members to this table.
         IncludeSetMember(t.unit(2).Fach, t.plan().subject(t.unit(1).Fach)->Kollisionsfaecher);
         t.place(1, 1, 1);
         t.place(2, 1, 3);
     },
     "Klasse 7a: Fach M(Mo 1)  und Fach D(Mo 3) am gleichen Tag. ", "Fach-Kollision in den F\xE4" "cherdaten"},
    {"ConsecutiveDays", PlanTest::ConsecutiveDays,
     [](PlanFindingsTest& t) {
         // Unit 6 leads the sports coupling with 2 weekly hours, so Monday and Tuesday use up both
         // on neighbouring days.
         t.place(6, 1, 1);
         t.place(6, 2, 1);
     },
     "    A 7a Sp aufeinanderfolgende Tage in zweist\xFCndigem Fach. ", "ein Tag frei bleibt"},
    {"DayAfterAfternoon", PlanTest::DayAfterAfternoon,
     [](PlanFindingsTest& t) {
         t.place(6, 1, 1);
         t.place(6, 2, 1);
         // Class 7b of unit 4 also belongs to the coupling, which makes its Monday afternoon count
         // for the lesson on Tuesday.
         t.place(4, 1, t.plan().Tage[1].Vormittagsende + 1);
     },
     "!!! A 7a Sp (2)   Unterricht am Tag nach NACHMITTAGSUNTERRICHT. ", "ein Tag frei bleibt"},
    {"NeighbourRooms", PlanTest::NeighbourRooms,
     [](PlanFindingsTest& t) {
         // The room changes between two directly following lessons of the same coupling. The
         // lessons of C have no room in either slot and add no line.
         t.place(6, 1, 1, t.r1);
         t.place(6, 1, 2, t.r2);
     },
     "A 7a: Mo 1: Raum R1 , Mo 2: Raum R2. ", "denselben Raum zuweisen"},
    {"BlockSize", PlanTest::BlockSettings,
     [](PlanFindingsTest& t) {
         t.unit(2).Setzflags = 0x4;
         t.unit(2).Blockgroesse = 1;
     },
     "B 7a D:  Nur Bl\xF6" "cke aktiv, aber Blockgr\xF6\xDF" "e=1. ", "Blockgr\xF6\xDF" "e auf 2 oder mehr"},
    {"FreeDaysTooFew", PlanTest::TeacherRules,
     [](PlanFindingsTest& t) {
         // As many free days are wanted as the week has days, so a single lesson already breaks
         // the wish.
         t.plan().teacher(t.tA)->FreieTage = static_cast<std::uint8_t>(t.plan().TageZahl);
         t.place(1, 1, 1);
     },
     "A: Zu wenig freie Tage. ", "Lehrerdaten"},
    {"FixedFreeDay", PlanTest::TeacherRules,
     [](PlanFindingsTest& t) {
         t.plan().teacher(t.tA)->FreieTage = 1;
         // Bit 0 is Monday, the day on which the lesson is placed.
         t.plan().teacher(t.tA)->FesteFreieTage = 1;
         t.place(1, 1, 1);
     },
     "A: Gew\xFCnschte freie Tage nicht eingehalten: Montag. ", "festen freien Tage in den Lehrerdaten"},
    {"Afternoons", PlanTest::TeacherRules,
     [](PlanFindingsTest& t) {
         t.plan().teacher(t.tA)->MaxNachmittage = 0;
         // A plan is rated with a weight, its hours known and from two placed hours on.
         t.plan().teacher(t.tA)->Lueckengewicht = 1;
         t.plan().teacher(t.tA)->Wochenstunden = 10;
         // Period 9 lies after the morning, so the two lessons make two afternoons against a
         // permitted 0.
         t.place(1, 1, 9);
         t.place(1, 2, 9);
     },
     "A. ", "Zahl der Nachmittage in den Lehrerdaten"},
    {"Gaps", PlanTest::TeacherRules,
     [](PlanFindingsTest& t) {
         // Lessons at periods 1, 3, 5 and 7 leave 2, 4 and 6 free, while no gap hour is permitted.
         // Weight and weekly hours are set because the plan is not rated without them.
         t.plan().teacher(t.tA)->MaxHohlstunden = 0;
         t.plan().teacher(t.tA)->Lueckengewicht = 5;
         t.plan().teacher(t.tA)->Wochenstunden = 4;
         for (int period : {1, 3, 5, 7})
             t.place(1, 1, period);
     },
     "A. ", "Hohlstundenzahl in den Lehrerdaten"},
    {"HoursADay", PlanTest::TeacherRules,
     [](PlanFindingsTest& t) {
         // Two lessons on Monday against a limit of 1, shown as 2>1 in the finding.
         t.plan().teacher(t.tA)->MaxStundenProTag = 1;
         t.place(1, 1, 1);
         t.place(1, 1, 2);
     },
     "A    Montag:2>1. ", "H\xF6" "chstzahl in den Lehrerdaten"},
    {"FirstClassLeaderMissing", PlanTest::FirstClassLeader, [](PlanFindingsTest&) {}, "7", "Klassendaten"},
    {"FirstClassLeaderTwice", PlanTest::FirstClassLeader,
     [](PlanFindingsTest& t) {
         // Classes 1 and 2 are 7a and 7b. A teaches M for 4 hours in both, so the double
         // leadership is the one thing to report.
         t.plan().schoolClass(1)->Klassenleiter = static_cast<std::uint16_t>(t.tA);
         t.plan().schoolClass(2)->Klassenleiter = static_cast<std::uint16_t>(t.tA);
     },
     "A ist mehrfach als 1. Klassenleiter eingeteilt : ", "Klassendaten"},
};

TEST_P(PlanFindingsTest, EveryFindingKeepsItsWordsAndSaysWhatToChange)
{
    const FindingCase& c = GetParam();
    c.make(*this);
    RunPlanTest(plan(), c.test, all, result);
    // Without this the loop below would have no lines to look at and the test would pass on an
    // empty result.
    ASSERT_GT(result.count, 0u) << "no finding";
    std::size_t checked = 0;
    for (const std::string& line : result.lines) {
        // Headings end with a colon and blank lines separate groups; neither has to carry the
        // wording of a finding.
        if (line.empty() || line.back() == ':') // headings
            continue;
        ++checked;
        // The finding in its established words opens the line; the advice follows it.
        EXPECT_EQ(line.rfind(c.finding, 0), 0u) << line;
        EXPECT_GT(line.find(c.change), c.finding.size() - 1) << line;
    }
    // Ties the lines to the count: a finding spread over two lines, or a heading counted as a
    // finding, would show up here.
    EXPECT_EQ(checked, result.count);
}

// Makes one test per table row and names it after the row, so a failure shows directly which
// finding is concerned.
INSTANTIATE_TEST_SUITE_P(AllTests, PlanFindingsTest, ::testing::ValuesIn(kFindingCases),
                         [](const ::testing::TestParamInfo<FindingCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace checks_testing
