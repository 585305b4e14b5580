/*
 * Tests the checks that report a teacher's lessons, a room's bookings and a teacher's duties when
 * their clock times overlap. The fixture builds a small plan with three time grids, two classes
 * and one teacher, and derives the overlaps once the times and the classes' grids are set. Each
 * test places lessons, rooms or duties, sends a check through run() and compares the German report
 * lines or the number of findings. Two colliding lessons, bookings or duties are reported from
 * both sides and so give two lines, while a special hour is reported only from the lesson's side.
 */
#include "checks/time_grid_collisions.h"

#include "plandata/entity_texts.h"
#include "plandata/plan_changes.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/time_grid.h"
#include "plandata/time_grid_overlaps.h"
#include "plandata/week_grid.h"

#include "coupled_plan_fixture.h"
#include "support/scripted_dialogs.h"

#include <gmock/gmock.h>

namespace {

using namespace korva;
using ::testing::ElementsAre;

// Monday of grid 2 runs late in period 2 (9:10-9:55) and so overlaps period 3 (9:30-10:15) of
// the other grids. Teacher T teaches 5a (grid 1) at Mo3 in room R1.
class TimeGridCollisionsTest : public ::testing::Test {
protected:
    // The order matters: grid 2 must exist before its slot is changed, and the classes must have
    // their grids and the late period its times before ComputeTimeGridOverlaps works out what
    // overlaps. The units come last and stay unplaced, so each test chooses its own slots.
    void SetUp() override
    {
        t = f.teacher("T");
        k1 = f.klasse("5a");
        k2 = f.klasse("6a");
        room = f.room("R1");
        for (int g = 0; g <= 2; ++g)
            ASSERT_TRUE(CreateTimeGrid(plan(), g));
        // Times are minutes after midnight: 550 is 9:10 and 595 is 9:55. Period 3 of the other
        // grids starts at 570, so the two share the 25 minutes from 570 to 595.
        TZeitrasterSlot& late = plan().timeGrid(2)->Slots[f.slot(1, 2)];
        late.Beginn = 550;
        late.Ende = 595;
        plan().schoolClass(k1)->Zeitraster = 1;
        plan().schoolClass(k2)->Zeitraster = 2;
        CheckClassTimeGrids(plan());
        ComputeTimeGridOverlaps(plan());
        u1 = f.unit(t, k1, f.subject("M"));
        u2 = f.unit(t, k2, f.subject("D"));
    }
    tdaten2& plan() { return f.plan(); }
    std::string at(int d, int p) { return FormatSlotShortLabel(plan(), f.slot(d, p)); }
    // Teacher T's lesson at one slot against another one; room R1's bookings likewise.
    static std::string overlap(const std::string& slot, const std::string& lesson, const std::string& other,
                               const std::string& otherLesson)
    {
        // A name that ends with its own full stop ("Semin.") ends the sentence itself.
        const char* stop = otherLesson.ends_with('.') ? " " : ". ";
        // The literal is split after \xFC because a hex escape takes in every hex digit that
        // follows, and the "b" of "berschneiden" is one. Before letters such as "r" or "u" no
        // split is needed.
        return "Lehrer T Zeitraster-Kollision    " + slot + " " + lesson + "  mit " + other + " " + otherLesson
             + stop + "Die Stunden \xFC" "berschneiden sich zeitlich, weil ihre Zeitraster verschieden sind; eine der Stunden "
             "verlegen oder die Zeitraster der Klassen in den Klassendaten (Spalte \"Zeitraster\") angleichen.";
    }
    static std::string roomOverlap(const std::string& slot, const std::string& other)
    {
        // The blanks are part of the expected text: two stand on each side of "mit" here, but two
        // before and one after it in the teacher's line. Whole lines are compared, so a changed
        // blank in either message fails the tests.
        return "Raum R1 Zeitraster-Kollision " + slot + "  mit  " + other
             + ". Einer der Stunden einen anderen Raum geben oder die Zeitraster der Klassen in den Klassendaten "
             "(Spalte \"Zeitraster\") angleichen.";
    }
    // Clearing both members first lets a test run several checks without adding up their results.
    // The returned lines are a copy and survive the next run, but findings holds the last run only
    // and has to be read before another one starts.
    std::vector<std::string> run(void (*test)(const tdaten2&, const CheckReport&))
    {
        lines.clear();
        findings = 0;
        test(plan(), CheckReport{lines, findings, CheckMode::Quiet});
        return lines;
    }

    // Declared before f, so it is in place while the plan is built and is destroyed after it.
    testing_support::ScriptedDialogs dialogs;
    testing_support::CoupledPlan f;
    std::vector<std::string> lines;
    std::uint16_t findings = 0;
    std::size_t t = 0, k1 = 0, k2 = 0, room = 0, u1 = 0, u2 = 0;
};

// Monday's period 5 keeps the times it was created with, so the lesson of grid 2 there does not
// overlap the one of grid 1 in period 3. The headings are written even when nothing is found, and
// they do not count as findings.
TEST_F(TimeGridCollisionsTest, OnlyHeadingsWithoutOverlaps)
{
    ASSERT_TRUE(PlaceCouplingBlockWithUndo(plan(), u1, f.slot(1, 3), 1));
    ASSERT_TRUE(PlaceCouplingBlockWithUndo(plan(), u2, f.slot(1, 5), 1));
    EXPECT_THAT(run(TestAllTimeGridCollisions),
                ElementsAre("Zeitraster-Kollisionstests f\xFCr Unterrichte", "Zeitraster-Kollisiontest f\xFCr R\xE4ume",
                            "Zeitraster-Kollisionstests f\xFCr Aufsichten"));
    EXPECT_EQ(findings, 0);
}

// Both lessons belong to T: u1 in grid 1 at Mo3 (9:30-10:15) and u2 in grid 2 at Mo2 (9:10-9:55).
// The lines follow the order of the slots, so the one for Mo2 comes first, and the single pair
// counts as two findings.
TEST_F(TimeGridCollisionsTest, LessonsOfTwoGridsAreListedFromBothSides)
{
    ASSERT_TRUE(PlaceCouplingBlockWithUndo(plan(), u1, f.slot(1, 3), 1));
    ASSERT_TRUE(PlaceCouplingBlockWithUndo(plan(), u2, f.slot(1, 2), 1));
    const std::string a = FormatUnitText(plan(), static_cast<int>(u1));
    const std::string b = FormatUnitText(plan(), static_cast<int>(u2));
    EXPECT_THAT(run(TestTimeGridCollisionsUnits),
                ElementsAre("Zeitraster-Kollisionstests f\xFCr Unterrichte", overlap(at(1, 2), b, at(1, 3), a),
                            overlap(at(1, 3), a, at(1, 2), b)));
    EXPECT_EQ(findings, 2);
}

// A negative plan entry is not a unit. With -1 the slot is blocked and has no time to compare, so
// only the heading is left. With -9 it holds special hour 9, which belongs to no class and is
// timed by the main grid, where Mo3 overlaps the lesson at Mo2. That gives one line, written from
// the lesson's side.
TEST_F(TimeGridCollisionsTest, ASpecialHourLiesInTheMainGridAndABlockedSlotNowhere)
{
    ASSERT_TRUE(PlaceCouplingBlockWithUndo(plan(), u2, f.slot(1, 2), 1));
    const std::string b = FormatUnitText(plan(), static_cast<int>(u2));
    plan().teacher(t)->Plan[f.slot(1, 3)] = -1;
    EXPECT_EQ(run(TestTimeGridCollisionsUnits).size(), 1u);
    // Overwrites the same entry, so the two runs differ only in what Mo3 holds.
    plan().teacher(t)->Plan[f.slot(1, 3)] = -9;
    EXPECT_THAT(run(TestTimeGridCollisionsUnits),
                ElementsAre("Zeitraster-Kollisionstests f\xFCr Unterrichte",
                            overlap(at(1, 2), b, at(1, 3), plan().Sonderstunden[9].Kuerzel.str())));
}

// Class 5a uses grid 1 and 6a grid 2, so coupling u1 with v makes one block run at two different
// times. Moving a single lesson cannot cure that, which is why this message asks for the same grid
// in the class data or for moving the whole coupling.
TEST_F(TimeGridCollisionsTest, ACouplingOfClassesWithDifferentGridsNamesWhereToAlignThem)
{
    const std::size_t v = f.unit(f.teacher("U"), k2, f.subject("Sp"));
    f.couple({u1, v});
    ReorderUnitsByCoupling(plan());
    // Reordering renumbers the units, so u1 and v can no longer be used as numbers. An uncoupled
    // unit is its own Ringnachfolger: if unit 1 follows itself, it is the single unit and the
    // coupling begins at 2, otherwise the coupling begins at 1.
    const std::size_t lead = plan().unit(1)->Ringnachfolger != 1 ? 1 : 2;
    ASSERT_TRUE(PlaceCouplingBlockWithUndo(plan(), lead, f.slot(1, 2), 1));
    const std::vector<std::string> lines = run(TestTimeGridCollisionsUnits);
    ASSERT_GE(lines.size(), 2u);
    // Starts at 1 to skip the heading. The first line with the coupling text decides the test, and
    // the return then bypasses the failure below, which is reached only when no line matches.
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (lines[i].find(" !!! Innerhalb Kopplung: Zeitraster-Kollision    ") == std::string::npos)
            continue;
        EXPECT_EQ(lines[i].rfind("Lehrer ", 0), 0u) << lines[i];
        EXPECT_NE(lines[i].find("Zeitraster-Kollision    " + at(1, 2) + " "), std::string::npos) << lines[i];
        EXPECT_NE(lines[i].find("ihnen in den Klassendaten dasselbe Zeitraster geben (Spalte "
                                "\"Zeitraster\") oder die Kopplung verlegen."),
                  std::string::npos)
            << lines[i];
        return;
    }
    ADD_FAILURE() << "no line about the coupling";
}

// A booking is given by teacher and slot, not by unit, so the lessons are placed first. R1 is then
// in use at Mo2 until 9:55 and at Mo3 from 9:30, and the pair is listed once from each slot.
TEST_F(TimeGridCollisionsTest, ARoomUsedInOverlappingPeriodsOfTwoGrids)
{
    ASSERT_TRUE(PlaceCouplingBlockWithUndo(plan(), u1, f.slot(1, 3), 1));
    ASSERT_TRUE(PlaceCouplingBlockWithUndo(plan(), u2, f.slot(1, 2), 1));
    AssignRoomAtSlot(plan(), room, t, f.slot(1, 3), 0, 0);
    AssignRoomAtSlot(plan(), room, t, f.slot(1, 2), 0, 0);
    EXPECT_THAT(run(TestTimeGridCollisionsRooms),
                ElementsAre("Zeitraster-Kollisiontest f\xFCr R\xE4ume",
                            roomOverlap(at(1, 2), at(1, 3)), roomOverlap(at(1, 3), at(1, 2))));
}

// Period 3 of grid 1 runs 9:30-10:15; Monday's period 2 of grid 2 is moved around it. Only
// times that really overlap collide: periods that touch or lie apart do not.
TEST_F(TimeGridCollisionsTest, OnlyTimesThatReallyOverlapCollide)
{
    struct Case {
        const char* what;
        int begin, end;
        bool collides;
    };
    // Period 3 runs from minute 570 to 615. The range 525-570 ends just as it starts and 615-640
    // starts just as it ends, so a comparison that counted equal limits as an overlap would fail
    // on these two. The range 580-600 lies wholly inside and must collide.
    const Case cases[] = {
        {"apart before", 520, 565, false},  {"touching its start", 525, 570, false},
        {"overlapping", 550, 595, true},    {"contained", 580, 600, true},
        {"touching its end", 615, 640, false}, {"apart after", 620, 660, false},
    };
    ASSERT_TRUE(PlaceCouplingBlockWithUndo(plan(), u1, f.slot(1, 3), 1));
    ASSERT_TRUE(PlaceCouplingBlockWithUndo(plan(), u2, f.slot(1, 2), 1));
    AssignRoomAtSlot(plan(), room, t, f.slot(1, 3), 0, 0);
    AssignRoomAtSlot(plan(), room, t, f.slot(1, 2), 0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TZeitrasterSlot& moved = plan().timeGrid(2)->Slots[f.slot(1, 2)];
        moved.Beginn = static_cast<std::uint16_t>(c.begin);
        moved.Ende = static_cast<std::uint16_t>(c.end);
        // The overlaps are derived from the slot times, so they are computed again after each
        // move. Without this the checks would still work from the times of the case before.
        ComputeTimeGridOverlaps(plan());
        run(TestTimeGridCollisionsRooms);
        EXPECT_EQ(findings, c.collides ? 2 : 0) << "rooms";
        run(TestTimeGridCollisionsUnits);
        // run() has reset the count, so the lessons are held to their own 2 findings and do not
        // reach 4 together with the rooms.
        EXPECT_EQ(findings, c.collides ? 2 : 0) << "lessons";
    }
}

// Two duties of T on Monday whose times overlap: listed once from each duty, counted twice.
TEST_F(TimeGridCollisionsTest, OverlappingDutiesOfOneTeacherAreListedFromBothSides)
{
    // The count is read after the append, when it has become the number of the new entry.
    const auto place = [&](const char* name) {
        TAufsichtsort* o = plan().Aufsichtsorte.append(plan().AufsichtsorteZahl);
        o->Name = name;
        return plan().AufsichtsorteZahl;
    };
    // Begin and end are minutes after midnight: the duties 600-620 and 610-630 below share the ten
    // minutes from 610 to 620.
    const auto time = [&](const char* name, int begin, int end) {
        TAufsichtszeit* z = plan().Aufsichtszeiten.append(plan().AufsichtszeitenZahl);
        z->Name = name;
        z->Beginn = static_cast<std::uint16_t>(begin);
        z->Ende = static_cast<std::uint16_t>(end);
        return plan().AufsichtszeitenZahl;
    };
    const std::uint16_t hof = static_cast<std::uint16_t>(place("Hof"));
    const std::uint16_t halle = static_cast<std::uint16_t>(place("Halle"));
    const std::uint16_t early = static_cast<std::uint16_t>(time("Pause1", 600, 620));
    const std::uint16_t late = static_cast<std::uint16_t>(time("Pause1b", 610, 630));
    // Duty numbers start at 1, as the count is raised before it serves as the index. The teacher's
    // own list is given the same numbers, so duty and teacher refer to each other.
    for (auto [where, when] : {std::pair{hof, early}, std::pair{halle, late}}) {
        const std::size_t n = ++plan().AufsichtenZahl;
        plan().Aufsichten[n] = TAufsicht{};
        plan().Aufsichten[n].Ort = where;
        plan().Aufsichten[n].Zeit = when;
        plan().Aufsichten[n].Lehrer = static_cast<std::uint16_t>(t);
        plan().Aufsichten[n].Slot = static_cast<std::uint8_t>(f.slot(1, 3));
        plan().teacher(t)->Aufsichten[n] = static_cast<std::uint16_t>(n);
    }
    // Each line names the duty it is written from first, place before time, and then the other
    // one. The second line is therefore the first with the two duties swapped.
    EXPECT_THAT(run(TestTimeGridCollisionsSupervisions),
                ElementsAre("Zeitraster-Kollisionstests f\xFCr Aufsichten",
                            "Lehrkraft T  Aufsicht-Aufsicht-Zeitrasterkollision  Aufsicht Hof  Pause1 kollidiert mit der "
                            "Aufsicht Halle  Pause1b. Eine der Aufsichten im Fenster \"Aufsichten u. Verf\xFCgungsstunden\" einer "
                            "anderen Lehrkraft geben.",
                            "Lehrkraft T  Aufsicht-Aufsicht-Zeitrasterkollision  Aufsicht Halle  Pause1b kollidiert mit "
                            "der Aufsicht Hof  Pause1. Eine der Aufsichten im Fenster \"Aufsichten u. Verf\xFCgungsstunden\" einer "
                            "anderen Lehrkraft geben."));
    EXPECT_EQ(findings, 2);
}

} // namespace
