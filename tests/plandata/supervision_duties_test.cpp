/*
 * Checks how duties are given to teachers and taken back, how their texts are built, and when they
 * clash with lessons or other duties. A test creates duties with addDuty and then hands them out.
 * AssignSupervision enters the teacher in the duty and the duty in the teacher's list, and for a
 * duty during a period it also writes a presence entry into the teacher's plan.
 * UnassignSupervision undoes these entries, so the tests compare the places that have to agree.
 * Program state and the undo ring live outside the fixture and are reset around the tests.
 */
#include "plandata/supervision_duties.h"

#include "plandata/program_state.h"
#include "plandata/tdaten2.h"
#include "plandata/time_grid_overlaps.h"
#include "plandata/undo_ring.h"

#include "plan_fixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace korva;
using plan_fixtures::AddUnit;

namespace {

// GoogleTest builds a new fixture object for each test, so duty numbers start again at 1 and no
// plan entry survives from the test before.
class SupervisionDuties : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetProgramState();
        plan_fixtures::AddClasses(p, {"5a"});
        plan_fixtures::AddTeachers(p, {"T1", "T2", "T3"});
        plan_fixtures::AddSubjects(p, {"M"});
        AllocSupervisionPlace(p, 1);
        p.Aufsichtsorte[1]->Name = "Hof";
        p.AufsichtsorteZahl = 1;
        // Times: 1 "Pause 2" 9:30-9:45, 2 "Mittag" 9:40-10:00.
        for (auto [name, begin, end] : {std::tuple{"Pause 2", 570, 585}, {"Mittag", 580, 600}}) {
            // The count is raised before the allocation, so the two times get the numbers 1 and 2.
            // Begin and end are minutes since midnight: 570 is 9*60 + 30, that is 9:30.
            AllocSupervisionTime(p, ++p.AufsichtszeitenZahl);
            TAufsichtszeit& z = *p.Aufsichtszeiten[p.AufsichtszeitenZahl];
            z.Name = name;
            z.Beginn = static_cast<std::uint16_t>(begin);
            z.Ende = static_cast<std::uint16_t>(end);
        }
    }
    void TearDown() override
    {
        // Runs after every test, including those that never create a ring.
        FreeUndoRing();
        ResetProgramState();
    }
    // A duty at the slot and position; its number.
    std::size_t addDuty(std::uint8_t slot, std::uint8_t position, std::uint16_t time = 0)
    {
        // The count goes up first because its new value is the number of the new duty. Time 0
        // means a duty without a real time, placed only by slot and position.
        ++p.AufsichtenZahl;
        InitSupervision(p, p.AufsichtenZahl);
        TAufsicht& a = p.Aufsichten[p.AufsichtenZahl];
        a.Ort = 1;
        a.Slot = slot;
        a.Lage = position;
        a.Zeit = time;
        return p.AufsichtenZahl;
    }
    std::vector<std::uint16_t> duties(std::size_t teacher) const
    {
        // Position 0 of the list is skipped because entries count from 1. The ten remaining
        // positions are returned with their zeros, so a comparison also shows gaps and order.
        const auto& list = p.Lehrer[teacher]->Aufsichten;
        return std::vector<std::uint16_t>(list.begin() + 1, list.end());
    }
    std::unique_ptr<tdaten2> plan = std::make_unique<tdaten2>();
    // Has to stay below plan: members are initialised in the order of declaration, and this
    // reference binds to the object plan owns.
    tdaten2& p = *plan;
};

} // namespace

// A timed duty shows the name of its time. An untimed one is described by position, weekday and
// period, so slot 3 gives "Vor Mo 3".
TEST_F(SupervisionDuties, TextsOfADuty)
{
    const std::size_t timed = addDuty(3, kAufsichtNach, 1);
    const std::size_t untimed = addDuty(3, kAufsichtVor);
    const std::size_t nowhere = addDuty(0, kAufsichtIn);
    p.Aufsichten[nowhere].Ort = 7; // no such place
    EXPECT_EQ(p.Aufsichten[untimed].Anzahl, 1);
    EXPECT_EQ(FormatSupervisionText(p, timed), "Pause 2 Hof");
    EXPECT_EQ(FormatSupervisionTime(p, untimed), "Vor Mo 3");
    EXPECT_EQ(FormatSupervisionTime(p, nowhere), "");
    EXPECT_EQ(GetSupervisionPlaceName(p, nowhere), "");
    EXPECT_EQ(GetSupervisionPlaceName(p, 0), "");
    // Duty 9 does not exist, so time and place are both empty and just the blank that joins them
    // is left.
    EXPECT_EQ(FormatSupervisionText(p, 9), " ");
    EXPECT_EQ(GetSupervisionPositionText(1), "In");
    EXPECT_EQ(GetSupervisionPositionText(3), "");
}

// A duty during a period needs the teacher's slot, while one before or after it does not. That is
// why duties 1 and 2 can both belong to slot 4 for the same teacher.
TEST_F(SupervisionDuties, AssigningADutyDuringAPeriodHoldsTheTeachersSlot)
{
    const std::size_t during = addDuty(4, kAufsichtIn);
    const std::size_t before = addDuty(4, kAufsichtVor);
    AddUnit(p, 2, 1, 1);
    // A positive plan entry is a unit number, so T2 now teaches unit 1 in slot 4.
    p.Lehrer[2]->Plan[4] = 1;

    EXPECT_TRUE(AssignSupervision(p, during, 1));
    EXPECT_EQ(p.Lehrer[1]->Plan[4], kEintragPraesenz);
    EXPECT_EQ(p.Aufsichten[during].Lehrer, 1);
    EXPECT_TRUE(AssignSupervision(p, during, 1)) << "again: still one entry";
    EXPECT_TRUE(AssignSupervision(p, before, 1));
    EXPECT_EQ(duties(1), (std::vector<std::uint16_t>{1, 2, 0, 0, 0, 0, 0, 0, 0, 0}));

    EXPECT_FALSE(AssignSupervision(p, during, 2)) << "T2 has a lesson there";
    EXPECT_EQ(duties(2), (std::vector<std::uint16_t>(10, 0)));
    EXPECT_EQ(p.Lehrer[2]->Plan[4], 1);
    EXPECT_EQ(p.Aufsichten[during].Lehrer, 1);

    // A refusal leaves a duty that was listed already where it was.
    p.Lehrer[1]->Plan[4] = -1;
    EXPECT_FALSE(AssignSupervision(p, during, 1));
    EXPECT_EQ(duties(1)[0], during);

    EXPECT_FALSE(AssignSupervision(p, during, 9)) << "no teacher 9";
    EXPECT_FALSE(AssignSupervision(p, 50, 1)) << "no duty 50";
    // Teacher 0 means nobody: the call succeeds and clears the teacher of the duty.
    EXPECT_TRUE(AssignSupervision(p, during, 0));
    EXPECT_EQ(p.Aufsichten[during].Lehrer, 0);

    // Duties before a period need no free slot, so the length of the list is the sole limit here.
    // Ten fill it and the eleventh is refused.
    for (int n = 0; n < 10; ++n)
        ASSERT_TRUE(AssignSupervision(p, addDuty(static_cast<std::uint8_t>(10 + n), kAufsichtVor), 3));
    EXPECT_FALSE(AssignSupervision(p, addDuty(30, kAufsichtVor), 3)) << "ten duties at most";
}

TEST_F(SupervisionDuties, UnassigningFreesThePresenceHourOnlyWhileItIsHeld)
{
    const std::size_t first = addDuty(4, kAufsichtIn);
    const std::size_t second = addDuty(5, kAufsichtIn);
    const std::size_t third = addDuty(6, kAufsichtNach);
    for (std::size_t d : {first, second, third})
        ASSERT_TRUE(AssignSupervision(p, d, 1));
    // Overwrites the presence entry that assigning the second duty put into slot 5.
    p.Lehrer[1]->Plan[5] = -6; // something else took the slot meanwhile

    UnassignSupervision(p, first);
    // The later duties move up, so the list 1, 2, 3 becomes 2, 3 with zeros behind it.
    EXPECT_EQ(duties(1), (std::vector<std::uint16_t>{2, 3, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(p.Lehrer[1]->Plan[4], 0);
    EXPECT_EQ(p.Aufsichten[first].Lehrer, 0);
    UnassignSupervision(p, second);
    // Just a presence entry is cleared on unassigning; the -6 that replaced it stays.
    EXPECT_EQ(p.Lehrer[1]->Plan[5], -6);
    EXPECT_EQ(duties(1), (std::vector<std::uint16_t>{3, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // Numbers without a duty have to be accepted quietly; the test passes if the calls return.
    UnassignSupervision(p, 0);
    UnassignSupervision(p, 77);
}

// One break can be named in two ways, and the search has to find the duty by either. The
// neighbouring period must be on the same day: Monday 2 and Tuesday 3 have fitting period numbers
// but share no break.
TEST_F(SupervisionDuties, TheBreakAfterOnePeriodIsTheBreakBeforeTheNext)
{
    // Default week: Monday periods 2, 3 are slots 2, 3; Tuesday period 3 is slot 9.
    const std::size_t afterTwo = addDuty(2, kAufsichtNach);
    const std::size_t beforeTuesdayThree = addDuty(9, kAufsichtVor);
    ASSERT_TRUE(AssignSupervision(p, afterTwo, 1));
    ASSERT_TRUE(AssignSupervision(p, beforeTuesdayThree, 2));
    // The first numbers are the query; found is the duty number expected, with 0 for none.
    struct Case {
        const char* name;
        std::size_t teacher, slot;
        int position;
        std::size_t found;
    };
    const Case cases[] = {
        {"the duty itself", 1, 2, kAufsichtNach, afterTwo},
        {"before Monday 3", 1, 3, kAufsichtVor, afterTwo},
        {"not before Tuesday 3", 1, 9, kAufsichtVor, 0},
        {"after Tuesday 2", 2, 8, kAufsichtNach, beforeTuesdayThree},
        {"not after Monday 2", 2, 2, kAufsichtNach, 0},
        {"during Monday 2", 1, 2, kAufsichtIn, 0},
        {"before Monday 1 has no period before", 1, 1, kAufsichtVor, 0},
        {"slot 0", 1, 0, kAufsichtVor, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindTeacherSupervision(p, c.teacher, c.slot, c.position), c.found);
    }
    EXPECT_EQ(FindTeacherSupervision(p, 0, 3, kAufsichtVor), 0u);
}

// The clash result has three forms: 0 for none, the slot number for a lesson, and kClashingDuty
// plus the duty number for another duty.
TEST_F(SupervisionDuties, RealTimeClashesWithLessonsAndOtherDuties)
{
    AddUnit(p, 1, 1, 1);
    const std::size_t pause = addDuty(2, kAufsichtNach, 1);  // 9:30-9:45
    const std::size_t lunch = addDuty(2, kAufsichtNach, 2);  // 9:40-10:00
    const std::size_t untimed = addDuty(2, kAufsichtNach);
    ASSERT_TRUE(AssignSupervision(p, pause, 2));

    EXPECT_EQ(FindSupervisionTimeClash(p, 1, pause), 0);
    p.Lehrer[1]->Plan[3] = 1; // Monday period 3, 9:30-10:15
    EXPECT_EQ(FindSupervisionTimeClash(p, 1, pause), 3);
    p.Lehrer[1]->Plan[3] = kEintragPraesenz; // presence counts as free
    EXPECT_EQ(FindSupervisionTimeClash(p, 1, pause), 0);
    // Lunch starts at 580 and the pause ends at 585, so the two overlap by five minutes.
    EXPECT_EQ(FindSupervisionTimeClash(p, 2, lunch), kClashingDuty + static_cast<int>(pause));
    EXPECT_EQ(FindSupervisionTimeClash(p, 2, untimed), 0);
    EXPECT_EQ(FindSupervisionTimeClash(p, 0, pause), 0);
    // The window 9:40-9:50 overlaps the pause on day 1. On day 2 the teacher has no duty, and a
    // window starting at 585 merely touches the end of the pause, which is no overlap.
    EXPECT_EQ(FindTeacherSupervisionInTimeWindow(p, 2, 1, PackTimeRange(580, 590)), pause);
    EXPECT_EQ(FindTeacherSupervisionInTimeWindow(p, 2, 2, PackTimeRange(580, 590)), 0u);
    EXPECT_EQ(FindTeacherSupervisionInTimeWindow(p, 2, 1, PackTimeRange(585, 590)), 0u);

    // With time grids in use the clash refuses the assignment; without, the time is not asked.
    EXPECT_TRUE(AssignSupervisionWithTimeCheck(p, lunch, 2));
    // The duty is taken back so that the next attempt is a new assignment and not one already
    // held.
    UnassignSupervision(p, lunch);
    p.ZeitrasterAktiv = 1;
    EXPECT_FALSE(AssignSupervisionWithTimeCheck(p, lunch, 2));
    EXPECT_EQ(duties(2), (std::vector<std::uint16_t>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    // A duty already held during a period is accepted at once.
    const std::size_t during = addDuty(6, kAufsichtIn, 1);
    ASSERT_TRUE(AssignSupervision(p, during, 3));
    p.Lehrer[3]->Plan[3] = 1; // Monday 9:30-10:15: would clash in real time if asked
    EXPECT_TRUE(AssignSupervisionWithTimeCheck(p, during, 3));
}

// Funktion is a set of bits, 1 for D and 2 for P, so T2 with 3 belongs to both groups.
TEST_F(SupervisionDuties, DirectorateAndStaffCouncilHours)
{
    p.Lehrer[1]->Funktion = 1; // D
    p.Lehrer[2]->Funktion = 3; // D and P
    p.Lehrer[3]->Funktion = 2; // P
    AddUnit(p, 3, 1, 1);
    p.Lehrer[3]->Plan[5] = 1;
    // T2 has the P bit too, but slot 5 is free there, so the search goes on to T3 and the lesson.
    EXPECT_EQ(FindBusyFlaggedTeacher(p, 5, 2), 3u);
    EXPECT_EQ(FindBusyFlaggedTeacher(p, 5, 1), 0u);

    ASSERT_TRUE(CreateUndoRing());
    const std::int32_t before = programState().UndoPosition;
    SetFlaggedTeachersSpecialHour(p, 5, kEintragPersonalrat, true);
    EXPECT_EQ(p.Lehrer[1]->Plan[5], 0);
    EXPECT_EQ(p.Lehrer[2]->Plan[5], kEintragPersonalrat);
    EXPECT_EQ(p.Lehrer[3]->Plan[5], 1) << "a lesson is not overwritten";
    // Ring positions run from 1 to kUndoRingSize; the modulo makes the position after the last one
    // 1 again.
    EXPECT_EQ(programState().UndoPosition, before % kUndoRingSize + 1) << "one record for the one change";
    MarkUndoGroupEnd(before);
    UndoLastStep(p, -1);
    EXPECT_EQ(p.Lehrer[2]->Plan[5], 0);
    EXPECT_EQ(p.Lehrer[3]->Plan[5], 1);

    SetFlaggedTeachersSpecialHour(p, 5, kEintragDirektorat, false);
    EXPECT_EQ(p.Lehrer[1]->Plan[5], kEintragDirektorat);
    EXPECT_EQ(p.Lehrer[2]->Plan[5], kEintragDirektorat);
    // The special hour just entered makes the slot busy, and T1 is the first teacher with the D
    // bit.
    EXPECT_EQ(FindBusyFlaggedTeacher(p, 5, 1), 1u);
    const std::int32_t now = programState().UndoPosition;
    SetFlaggedTeachersSpecialHour(p, 6, kEintragPraesenz, true);
    EXPECT_EQ(p.Lehrer[1]->Plan[6], 0) << "-5 belongs to no function";
    EXPECT_EQ(programState().UndoPosition, now);
}
