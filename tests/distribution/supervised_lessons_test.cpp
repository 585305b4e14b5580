// Supervised lessons: adding a trainee's copy into the lesson's coupling with its rooms,
// removing and converting it, the list of a teacher's units, and an addition that fails
// leaving the plan as it was.

#include "distribution_fixture.h"

#include "distribution/supervised_lessons.h"
#include "distribution/teacher_assignment.h"
#include "plandata/entity_kinds.h"
#include "plandata/hour_counts.h"
#include "plandata/plan_entries.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/unit_counts.h"

namespace distribution_testing {
namespace {

// Sets up a supervising teacher A with two placed lessons in a room, and a trainee H who has no
// units yet. The undo steps are kept apart from the plan, so they are cleared before and after
// each test.
class SupervisedLessons : public DistributionTest {
protected:
    void SetUp() override
    {
        DistributionTest::SetUp();
        ClearTeacherAssignmentUndo();
        a = unit(1).Lehrer;
        trainee = f.teacher("H");
        room = f.room("R1");
        // Unit 1 (A, 7a M, 3 hours) on Monday 1 and 2, A in room R1.
        place(1, 1, 1);
        place(1, 1, 2);
        for (int p : {1, 2})
            AssignRoomAtSlot(plan(), room, a, f.slot(1, p), kRoomModeAdd, 0);
        RecountAllHours(plan());
    }
    void TearDown() override { ClearTeacherAssignmentUndo(); }

    // Returns 0 if the trainee has no such unit. Class 0 and subject 0 leave that part open, so
    // traineeUnit(0, 0) asks for any unit at all.
    std::size_t traineeUnit(std::size_t klasse, std::size_t subject)
    {
        return FindNextLessonUnit(plan(), trainee, klasse, subject, 1);
    }

    std::size_t a = 0, trainee = 0, room = 0;
};

TEST_F(SupervisedLessons, AddingCouplesACopyWithTheRoomsAndRemovingGivesThemBack)
{
    // Both rounds run on the same plan; the two undo calls at the end of a round bring the lessons
    // back for the next one.
    for (bool keepRooms : {false, true}) {
        ClearTeacherAssignmentUndo();
        const auto before = testing_support::CopyOf(plan());
        ASSERT_TRUE(AddSupervisedLesson(plan(), 1, trainee, keepRooms)) << keepRooms;
        const std::size_t copy = traineeUnit(unit(1).Klasse, unit(1).Fach);
        ASSERT_NE(copy, 0u);
        EXPECT_TRUE(AreInSameCoupling(plan(), 1, copy));
        EXPECT_TRUE(unit(1).Flags & UnitFlag::SupervisedFirst);
        EXPECT_TRUE(unit(copy).Flags & UnitFlag::SupervisedSecond);
        // The link goes both ways: the copy names unit 1, and unit 1 names the copy.
        EXPECT_EQ(unit(copy).Betreut[1], 1);
        EXPECT_EQ(unit(1).Betreut[1], copy);
        EXPECT_EQ(unit(copy).Wochenstunden, 3);
        // The copy stands in both slots of unit 1 and the trainee has the room there. A keeps the
        // room only with keepRooms; otherwise it passes from A to the trainee.
        for (int p : {1, 2}) {
            const std::size_t s = f.slot(1, p);
            EXPECT_TRUE(IsUnitPlacedAt(plan(), copy, s)) << p;
            EXPECT_TRUE(IsRoomOfTeacherAtSlot(plan(), trainee, s, room)) << p;
            EXPECT_EQ(IsRoomOfTeacherAtSlot(plan(), a, s, room), keepRooms) << p;
        }
        const auto lines = ListTeacherUnits(plan(), trainee);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].text.find(" ( <=A )"), std::string::npos) << lines[0].text;

        ASSERT_TRUE(RemoveSupervisedLesson(plan(), copy));
        EXPECT_EQ(traineeUnit(0, 0), 0u);
        EXPECT_FALSE(unit(1).Flags & UnitFlag::SupervisedFirst);
        // After the removal A has the room again in both rounds, also where it had been handed
        // over.
        for (int p : {1, 2}) {
            EXPECT_EQ(plan().teacher(a)->Plan[f.slot(1, p)], 1) << "the supervising lesson stays placed";
            EXPECT_TRUE(IsRoomOfTeacherAtSlot(plan(), a, f.slot(1, p), room));
            EXPECT_EQ(plan().teacher(trainee)->Plan[f.slot(1, p)], 0);
        }
        EXPECT_EQ(plan().EinheitenZahl, before->EinheitenZahl);

        // Both steps are undone whole.
        ASSERT_TRUE(UndoLastTeacherAssignment(plan()));
        // The first undo took back the removal, this one takes back the addition.
        ASSERT_TRUE(UndoLastTeacherAssignment(plan()));
        EXPECT_EQ(testing_support::SlotDifferences(*before, plan()), "");
    }
}

TEST_F(SupervisedLessons, ConvertingKeepsTheCouplingAndDropsOnlyTheMarks)
{
    ASSERT_TRUE(AddSupervisedLesson(plan(), 1, trainee, false));
    const std::size_t copy = traineeUnit(unit(1).Klasse, unit(1).Fach);
    ASSERT_TRUE(ConvertSupervisedToIndependent(plan(), copy));
    EXPECT_TRUE(AreInSameCoupling(plan(), 1, copy));
    EXPECT_FALSE(unit(copy).Flags & (UnitFlag::SupervisedFirst | UnitFlag::SupervisedSecond));
    EXPECT_FALSE(unit(1).Flags & (UnitFlag::SupervisedFirst | UnitFlag::SupervisedSecond));
    // The copy is still coupled with unit 1, but without the marks it no longer counts as
    // supervised, so removing it is refused with a message.
    dialogs.answer(platform::Button::Ok, " ist kein betreuter Unterricht!");
    EXPECT_FALSE(RemoveSupervisedLesson(plan(), copy));
    EXPECT_NE(dialogs.messages().back().text.find(" ist kein betreuter Unterricht!"), std::string::npos);
}

TEST_F(SupervisedLessons, ASupervisedUnitCannotGetASupervisorOfItsOwn)
{
    ASSERT_TRUE(AddSupervisedLesson(plan(), 1, trainee, false));
    const std::size_t copy = traineeUnit(unit(1).Klasse, unit(1).Fach);
    const std::size_t other = f.teacher("J");
    // Copied after the trainee's unit was added, so the comparison covers just the two refused
    // calls.
    const auto before = testing_support::CopyOf(plan());
    dialogs.answer(platform::Button::Ok, "ist selber eine betreute Einheit");
    EXPECT_FALSE(ConfirmAddSupervisedLesson(plan(), copy, other, false));
    EXPECT_NE(dialogs.messages().back().text.find("ist selber eine betreute Einheit"), std::string::npos);
    // Unit 2 is an ordinary unit, so here the question itself is asked, and declining it is what
    // stops the addition.
    dialogs.answer(platform::Button::No, "als betreuten Unterricht");
    EXPECT_FALSE(ConfirmAddSupervisedLesson(plan(), 2, other, false));
    EXPECT_EQ(testing_support::PlanDifferences(*before, plan()), "");
}

TEST_F(SupervisedLessons, TwoUnitsOfTheRegularTeacherInACouplingGetTwoCopies)
{
    // E teaches unit 5 (7a Sp) and a music unit of 7b in the coupling with G's unit 6.
    const std::size_t e = unit(5).Lehrer;
    const std::size_t music = f.unit(e, unit(6).Klasse, f.subject("Mu"), 2);
    // Splices the music unit into the ring behind unit 6: 5, 6, 5 becomes 5, 6, music, 5. The
    // successor of unit 6 has to be read before it is overwritten; in the other order the music
    // unit would point to itself and the ring would never get back to unit 5.
    unit(music).Ringnachfolger = unit(6).Ringnachfolger;
    unit(6).Ringnachfolger = static_cast<std::uint16_t>(music);
    unit(music).Kopplung = unit(5).Kopplung;
    // Only unit 5 is named, but E's second unit in the ring gets a copy as well.
    ASSERT_TRUE(AddSupervisedLesson(plan(), 5, trainee, false));
    const std::size_t c1 = traineeUnit(unit(5).Klasse, unit(5).Fach);
    const std::size_t c2 = traineeUnit(unit(music).Klasse, unit(music).Fach);
    ASSERT_NE(c1, 0u);
    ASSERT_NE(c2, 0u);
    // Each copy names its own original, not the unit the call was made for.
    EXPECT_EQ(unit(c1).Betreut[1], 5);
    EXPECT_EQ(unit(c2).Betreut[1], music);
    EXPECT_TRUE(AreInSameCoupling(plan(), c1, 6));
    EXPECT_TRUE(AreInSameCoupling(plan(), c2, 6));
}

TEST_F(SupervisedLessons, ARefusedCouplingLeavesNoCopyBehind)
{
    // As above, but the trainee already teaches 7a Sp for 5 hours: that unit joins, its hours
    // differ, and the coupling is refused after the copy of the music unit was made.
    const std::size_t e = unit(5).Lehrer;
    const std::size_t music = f.unit(e, unit(6).Klasse, f.subject("Mu"), 2);
    unit(music).Ringnachfolger = unit(6).Ringnachfolger;
    unit(6).Ringnachfolger = static_cast<std::uint16_t>(music);
    unit(music).Kopplung = unit(5).Kopplung;
    // 5 hours against the 2 of unit 5. The trainee's own unit is used instead of a fresh copy,
    // which is why the hours can differ at all.
    f.unit(trainee, unit(5).Klasse, unit(5).Fach, 5);
    RecountAllHours(plan());
    const auto before = testing_support::CopyOf(plan());
    // Two messages come in this order: first the reason, then the failed coupling.
    dialogs.answer(platform::Button::Ok, "Verschiedene Stundenzahlen").answer(platform::Button::Ok, "Ankopplung");
    EXPECT_FALSE(AddSupervisedLesson(plan(), 5, trainee, false));
    EXPECT_NE(dialogs.messages().back().text.find("Ankopplung unm\xF6glich"), std::string::npos);
    // The copy of the music unit had already been made, so an equal plan shows that it was taken
    // out again and that the ring was closed without it.
    EXPECT_EQ(testing_support::PlanDifferences(*before, plan()), "");
    // A failed addition leaves no step behind, or the next undo would take back something that
    // never happened.
    EXPECT_EQ(TeacherAssignmentUndoSteps(), 0u);
}

} // namespace
} // namespace distribution_testing
