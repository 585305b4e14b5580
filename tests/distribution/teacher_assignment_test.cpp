// Moving lesson units between real and placeholder teachers: the choice of the placeholder, the
// plans and counts after the move, the refusals, the undo of a move, and putting the plan back
// when a move or the creation of units fails half way.

#include "distribution_fixture.h"

#include "distribution/teacher_assignment.h"
#include "distribution/teaching_load_figures.h"
#include "plandata/hour_counts.h"
#include "plandata/pupils.h"
#include "plandata/undo_ring.h"

namespace distribution_testing {
namespace {

// The undo steps and the list of substitute teachers are not part of the plan, so both are reset
// for each test. The hours are recounted to give the tests totals that match the units.
class TeacherAssignment : public DistributionTest {
protected:
    void SetUp() override
    {
        DistributionTest::SetUp();
        ClearTeacherAssignmentUndo();
        programState().SubstituteTeachers = TSubstituteTeachers{};
        RecountAllHours(plan());
    }
    void TearDown() override { ClearTeacherAssignmentUndo(); }

    // The new teacher enters the list of substitute teachers only with the collecting call, so
    // that call follows each creation.
    std::size_t placeholder(std::string_view name)
    {
        const std::size_t t = f.teacher(name);
        CollectSubstituteTeachers(plan());
        return t;
    }
    // A cell holds the unit number of a lesson, 0 if it is free, or a negative mark such as -1 for
    // blocked and -4 for an office hour.
    std::int16_t teacherCell(std::size_t teacher, int day, int period)
    {
        return plan().teacher(teacher)->Plan[f.slot(day, period)];
    }
    // A moved unit is looked up by its new teacher and subject, as the tests do not rely on it
    // keeping its number. Returns 0 if there is none.
    std::size_t unitOf(std::size_t teacher, std::size_t subject)
    {
        for (std::size_t u = 1; u <= plan().EinheitenZahl; ++u)
            if (unit(u).Lehrer == teacher && unit(u).Fach == subject)
                return u;
        return 0;
    }
};

TEST_F(TeacherAssignment, ReleaseSkipsUnsuitablePlaceholdersAndKeepsThePlacedLessons)
{
    // Unit 1 (A, 7a M, 3 hours) placed on Monday 1 and 2.
    place(1, 1, 1);
    place(1, 1, 2);
    const std::size_t a = unit(1).Lehrer;
    const std::size_t math = unit(1).Fach;
    const std::size_t sameSubject = placeholder("??1"); // already teaches 7a M
    f.unit(sameSubject, unit(1).Klasse, math, 1);
    const std::size_t busy = placeholder("??2"); // a lesson on Monday 2
    const std::size_t other = f.unit(busy, f.klasse("8a", 8), f.subject("En"), 1);
    plan().teacher(busy)->Plan[f.slot(1, 2)] = static_cast<std::int16_t>(other);
    const std::size_t blocked = placeholder("??3"); // blocked on Monday 1
    plan().teacher(blocked)->Plan[f.slot(1, 1)] = -1;
    const std::size_t office = placeholder("??4"); // an office hour is no obstacle
    plan().teacher(office)->Plan[f.slot(1, 1)] = -4;
    // Units and cells were written directly into the plan, so the totals are brought in line
    // before the copy is made; otherwise the comparison after the undo could show differences that
    // the move did not cause.
    RecountAllHours(plan());
    const auto before = testing_support::CopyOf(plan());

    // The lesson where ??4 has its office hour cannot stay; the replacement asks for it.
    dialogs.answer(platform::Button::Yes, "Mo 1: A 7a M");
    ASSERT_TRUE(ReleaseTeacherAssignment(plan(), 1, false));
    const std::size_t u = unitOf(office, math);
    ASSERT_NE(u, 0u) << "??4 holds the unit";
    EXPECT_EQ(unitOf(a, math), 0u);
    EXPECT_EQ(teacherCell(a, 1, 1), 0);
    EXPECT_EQ(teacherCell(a, 1, 2), 0);
    EXPECT_EQ(teacherCell(office, 1, 1), -4);
    EXPECT_EQ(teacherCell(office, 1, 2), static_cast<std::int16_t>(u));
    // The lesson dropped on Monday 1 leaves the class plan too, so teacher and class still agree.
    EXPECT_EQ(plan().schoolClass(unit(u).Klasse)->Plan[f.slot(1, 1)], 0);
    EXPECT_EQ(plan().schoolClass(unit(u).Klasse)->Plan[f.slot(1, 2)], static_cast<std::int16_t>(u));
    EXPECT_EQ(unit(u).Verplant, 1);
    EXPECT_EQ(plan().teacher(a)->Wochenstunden, 0);
    EXPECT_EQ(plan().teacher(office)->Wochenstunden, 3);
    EXPECT_EQ(TeacherAssignmentUndoSteps(), 1u);

    ASSERT_TRUE(UndoLastTeacherAssignment(plan()));
    EXPECT_EQ(testing_support::PlanDifferences(*before, plan()), "");
    // The undo keeps the list of substitute teachers as well: all four are still in it.
    EXPECT_EQ(programState().SubstituteTeachers.Anzahl, 4);
    EXPECT_FALSE(UndoLastTeacherAssignment(plan())) << "one step, undone once";
}

TEST_F(TeacherAssignment, AFullPlaceholderOrOneInTheCouplingMakesANewOne)
{
    // Unit 5 (E) is coupled with unit 6 (G); ??1 is G's neighbour in the ring, ??2 is full.
    const std::size_t inRing = placeholder("??1");
    unit(6).Lehrer = static_cast<std::uint16_t>(inRing);
    const std::size_t full = placeholder("??2");
    // A placeholder holds at most 200 hours: 199 + 2 for unit 5 makes 201.
    f.unit(full, f.klasse("9a", 9), f.subject("Bio"), 199);
    RecountAllHours(plan());
    ASSERT_TRUE(ReleaseTeacherAssignment(plan(), 5, false));
    ASSERT_EQ(programState().SubstituteTeachers.Anzahl, 3);
    const std::size_t made = programState().SubstituteTeachers.Lehrer[3];
    EXPECT_EQ(plan().teacher(made)->Kuerzel.view(), "??3");
    EXPECT_EQ(plan().teacher(made)->Wochenstunden, 2);
    ASSERT_TRUE(UndoLastTeacherAssignment(plan()));
    EXPECT_EQ(programState().SubstituteTeachers.Anzahl, 2) << "the new placeholder goes with the undo";
    EXPECT_EQ(plan().LehrerZahl, 8);
}

TEST_F(TeacherAssignment, ARefusedReleasePutsTheUnplacedLessonsBack)
{
    place(1, 2, 3);
    placeholder("??1");
    unit(1).DeputatFixiert = 1; // the replacement asks, and the user declines
    const auto before = testing_support::CopyOf(plan());
    dialogs.answer(platform::Button::No, "fortsetzen");
    BuildOpenSubjectStatistics(plan());
    EXPECT_FALSE(ReleaseTeacherAssignment(plan(), 1, true));
    // The placed lesson was already taken out when the question came, so it has to be put back
    // after the refusal.
    EXPECT_EQ(testing_support::PlanDifferences(*before, plan()), "");
    EXPECT_EQ(TeacherAssignmentUndoSteps(), 0u);
}

TEST_F(TeacherAssignment, AssigningMovesTheLessonsAndCountsAndIsUndoneWhole)
{
    // B's unit (unit 2, 7a M) goes back to a placeholder first, then to the new teacher H.
    place(2, 3, 1);
    place(2, 3, 2);
    const std::size_t math = unit(2).Fach;
    placeholder("??1");
    const std::size_t h = f.teacher("H");
    ASSERT_TRUE(ReleaseTeacherAssignment(plan(), 2, false));
    const std::size_t held = unitOf(programState().SubstituteTeachers.Lehrer[1], math);
    ASSERT_NE(held, 0u);
    // Copied between the two moves, so undoing the second one has to lead exactly here and not
    // back to B.
    const auto before = testing_support::CopyOf(plan());

    ASSERT_TRUE(AssignUnitToTeacher(plan(), held, h));
    const std::size_t u = unitOf(h, math);
    ASSERT_NE(u, 0u);
    EXPECT_EQ(teacherCell(h, 3, 1), static_cast<std::int16_t>(u));
    EXPECT_EQ(teacherCell(h, 3, 2), static_cast<std::int16_t>(u));
    EXPECT_EQ(teacherCell(programState().SubstituteTeachers.Lehrer[1], 3, 1), 0);
    EXPECT_EQ(plan().teacher(h)->Wochenstunden, 2);
    // The hours leave the placeholder as they reach H, so the 2 hours are not counted twice.
    EXPECT_EQ(plan().teacher(programState().SubstituteTeachers.Lehrer[1])->Wochenstunden, 0);
    EXPECT_EQ(unit(u).Verplant, 2);

    ASSERT_TRUE(UndoLastTeacherAssignment(plan()));
    EXPECT_EQ(testing_support::PlanDifferences(*before, plan()), "");
    // Two moves were made and one was undone.
    EXPECT_EQ(TeacherAssignmentUndoSteps(), 1u) << "the release is still there to undo";
}

TEST_F(TeacherAssignment, AssigningRefusesDuplicatesAndTeachersOfTheCoupling)
{
    const auto before = testing_support::CopyOf(plan());
    // C already teaches 7a M; G already teaches in unit 5's coupling.
    dialogs.answer(platform::Button::Ok, "gibt es bereits!").answer(platform::Button::Ok, "in der Kopplung");
    EXPECT_FALSE(AssignUnitToTeacher(plan(), 1, unit(3).Lehrer));
    EXPECT_NE(dialogs.messages().back().text.find(" / C / M gibt es bereits!"), std::string::npos);
    EXPECT_FALSE(AssignUnitToTeacher(plan(), 5, unit(6).Lehrer));
    EXPECT_NE(dialogs.messages().back().text.find("ist schon in der Kopplung enthalten."), std::string::npos);
    // Unit 0 and teacher 0 stand for none and are refused without a prepared message.
    EXPECT_FALSE(AssignUnitToTeacher(plan(), 0, 1));
    EXPECT_FALSE(AssignUnitToTeacher(plan(), 1, 0));
    EXPECT_EQ(testing_support::PlanDifferences(*before, plan()), "");
    EXPECT_EQ(TeacherAssignmentUndoSteps(), 0u);
}

TEST_F(TeacherAssignment, ClassLeadersAreAskedBeforeTheirUnitMoves)
{
    // Makes A, the teacher of unit 1, class leader of 7a, which is what raises the question.
    plan().schoolClass(unit(1).Klasse)->Klassenleiter = unit(1).Lehrer;
    dialogs.answer(platform::Button::No, "hat Klassenleitung");
    EXPECT_FALSE(ConfirmClassLeaderUnitMove(plan(), 1));
    EXPECT_NE(dialogs.messages().back().text.find("in der Klasse 7a\rDennoch die Einheit verschieben?"),
              std::string::npos);
    EXPECT_TRUE(ConfirmClassLeaderUnitMove(plan(), 2)) << "B leads no class";
    // No unit means nothing to ask, so the move is not held up.
    EXPECT_TRUE(ConfirmClassLeaderUnitMove(plan(), 0));
}

TEST_F(TeacherAssignment, MissingUnitsAreMadeForPlaceholdersOrNotAtAll)
{
    const std::size_t k = f.klasse("5a", 5);
    const std::size_t de = f.subject("De");
    // Both start at 9, a value no call here should give, so a result that is not written shows up.
    std::size_t created = 9, existing = 9;
    placeholder("??1");

    // Four units of 7a M exist already.
    ASSERT_TRUE(CreateMissingUnits(plan(), 1, unit(1).Fach, 4, 1, created, existing));
    EXPECT_EQ(created, 0u);
    EXPECT_EQ(existing, 4u);

    // Two units of 4 hours are wanted and none exist, so both are made.
    ASSERT_TRUE(CreateMissingUnits(plan(), k, de, 4, 2, created, existing));
    EXPECT_EQ(created, 2u);
    TAuswahlMenge units;
    ASSERT_EQ(CountClassSubjectUnits(plan(), k, de, units), 2u);
    for (std::size_t u = 1; u <= plan().EinheitenZahl; ++u)
        if (IsSetMember(u, units)) {
            EXPECT_EQ(plan().teacher(unit(u).Lehrer)->Kuerzel.view().substr(0, 1), "?");
            EXPECT_EQ(unit(u).Wochenstunden, 4);
            EXPECT_EQ(unit(u).LehrerDeputat, 4);
        }
    // Both units go with a single undo, because one call makes one step.
    EXPECT_TRUE(UndoLastTeacherAssignment(plan()));
    EXPECT_EQ(CountClassSubjectUnits(plan(), k, de, units), 0u);
}

TEST_F(TeacherAssignment, WhenPlaceholdersRunOutNoUnitIsLeftBehind)
{
    // 40 placeholders: the first can take 4 more hours, the others none.
    for (int i = 1; i <= 40; ++i) {
        const std::size_t p = f.teacher("??" + std::to_string(i));
        // With the limit of 200 hours, 196 + 4 just fills the first placeholder, and 200 leaves
        // the others no room.
        f.unit(p, f.klasse("x" + std::to_string(i), 0), f.subject("s" + std::to_string(i)), i == 1 ? 196 : 200);
    }
    ReorderUnitsByCoupling(plan());
    RecountAllHours(plan());
    CollectSubstituteTeachers(plan());
    ASSERT_EQ(programState().SubstituteTeachers.Anzahl, 40);
    // Created before the copy, so the new subject does not count as a difference.
    const std::size_t history = f.subject("Ge");
    const auto before = testing_support::CopyOf(plan());
    std::size_t created = 0, existing = 0;
    dialogs.answer(platform::Button::Ok, "Maximale Anzahl").answer(platform::Button::Ok, "Zuwenig Ersatzlehrer!");
    EXPECT_TRUE(CreateMissingUnits(plan(), 1, history, 4, 2, created, existing));
    EXPECT_EQ(created, 0u);
    EXPECT_NE(dialogs.messages().back().text.find("Zuwenig Ersatzlehrer!"), std::string::npos);
    EXPECT_EQ(testing_support::PlanDifferences(*before, plan()), "");
    EXPECT_EQ(TeacherAssignmentUndoSteps(), 0u);
}

} // namespace
} // namespace distribution_testing
