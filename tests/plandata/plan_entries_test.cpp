/*
 * Checks how lesson entries in the Plan arrays of teachers and classes are removed, blocked, read
 * by week, fixed and normalized. The tests build a small plan through CoupledPlan, put lessons in
 * with PlaceCouplingBlockWithUndo or write Plan values directly, call an operation and read the
 * arrays back. A positive entry is a unit number, 0 is a free slot, and negative values stand for
 * blocks, special hours and free days. Units have to be coupled before placing, because one
 * placement then enters the whole ring.
 */
#include "plandata/plan_entries.h"

#include "plandata/plan_changes.h"

#include "coupled_plan_fixture.h"
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

using namespace korva;
using testing_support::CoupledPlan;

namespace {

// Dereferences the teacher record unchecked, so t has to be the number of an existing teacher; the
// entry widens to int for comparison with unit numbers.
int teacherEntry(const tdaten2& plan, std::size_t t, std::size_t s) { return plan.teacher(t)->Plan[s]; }
int classEntry(const tdaten2& plan, std::size_t k, std::size_t s) { return plan.schoolClass(k)->Plan[s]; }

TEST(PlanEntries, RemovingOneUnitEmptiesTheWholeCouplingAtTheSlot)
{
    CoupledPlan f;
    const std::size_t t1 = f.teacher("A"), t2 = f.teacher("B"), t3 = f.teacher("C");
    const std::size_t k1 = f.klasse("7a"), k2 = f.klasse("7b");
    const std::size_t sub = f.subject("Sp");
    const std::size_t u1 = f.unit(t1, k1, sub), u2 = f.unit(t2, k2, sub), u3 = f.unit(t3, k1, sub);
    f.couple({u1, u2, u3});
    const std::size_t s = f.slot(2, 2);
    // Only u1 is named here, yet all three coupled units get the slot. Units u1 and u3 share class
    // 7a, whose single entry can name just one of them.
    ASSERT_TRUE(PlaceCouplingBlockWithUndo(f.plan(), u1, s, 1));
    FixUnitAtSlot(f.plan(), u1, s);

    // Removes by way of u2, neither the unit that was placed nor the one that was fixed, to show
    // that one member of the ring is enough to reach the others.
    RemoveUnitFromSlot(f.plan(), u2, s);
    for (std::size_t t : {t1, t2, t3})
        EXPECT_EQ(teacherEntry(f.plan(), t, s), 0);
    EXPECT_EQ(classEntry(f.plan(), k1, s), 0);
    EXPECT_EQ(classEntry(f.plan(), k2, s), 0);
    for (std::size_t u : {u1, u2, u3})
        EXPECT_EQ(f.plan().unit(u)->Verplant, 0);
    EXPECT_EQ(f.plan().teacher(t1)->VerplanteStunden, 0);
    EXPECT_FALSE(IsSetMember(s, f.plan().teacher(t1)->FixierteSlots)) << "the fixed mark went with the lesson";
}

TEST(PlanEntries, APseudoClassKeepsItsParallelLessonWhenOneIsRemoved)
{
    CoupledPlan f;
    const std::size_t t1 = f.teacher("A"), t2 = f.teacher("B");
    const std::size_t pseudo = f.klasse("Rel");
    // The flag has to be set before placing: both units want the same slot of the same class, and
    // the second placement must still succeed.
    f.plan().schoolClass(pseudo)->Klassenflags = 0x80;
    const std::size_t sub = f.subject("Rel");
    const std::size_t u1 = f.unit(t1, pseudo, sub), u2 = f.unit(t2, pseudo, sub);
    const std::size_t s = f.slot(1, 5);
    ASSERT_TRUE(PlaceCouplingBlockWithUndo(f.plan(), u1, s, 1));
    ASSERT_TRUE(PlaceCouplingBlockWithUndo(f.plan(), u2, s, 1));
    EXPECT_TRUE(HasClassPseudoFlagAtSlot(f.plan(), pseudo, s));
    EXPECT_TRUE(IsPseudoUnitOfClassAtSlot(f.plan(), pseudo, s));

    // The class has one entry per slot although two lessons stand there, so the test removes
    // whichever unit that entry names at the moment.
    RemoveUnitFromSlot(f.plan(), static_cast<std::size_t>(classEntry(f.plan(), pseudo, s)), s);
    const int left = classEntry(f.plan(), pseudo, s);
    // Which of the two units stays is left open; the teacher is then chosen to match the one
    // found.
    EXPECT_TRUE(left == static_cast<int>(u1) || left == static_cast<int>(u2));
    EXPECT_EQ(teacherEntry(f.plan(), left == static_cast<int>(u1) ? t1 : t2, s), left);
    EXPECT_TRUE(HasClassPseudoFlagAtSlot(f.plan(), pseudo, s)) << "a pseudo lesson still stands there";
    // Two lessons were counted and one was taken away, so the counter has to stand at 1, not 0.
    EXPECT_EQ(f.plan().schoolClass(pseudo)->VerplanteStunden, 1);
}

TEST(PlanEntries, BlockingADayFollowsTheValueAndTheOverwriteFlag)
{
    // The vectors hold periods 1 to 5 at indexes 0 to 4. With value 0 and no overwrite, 1, 0, -1,
    // -4, -8 becomes 1, 0, -1, 0, 0: the lesson and the block stay while the special hour and the
    // free day go. With overwrite the -1 turns to 0 as well, but the lesson still stays.
    struct Case {
        const char* name;
        int value;
        bool overwrite;
        std::vector<int> before;
        std::vector<int> after;
    };
    // Periods 1..5 of Monday: a lesson, free, blocked, special hour 4, free day.
    const std::vector<Case> cases = {
        {"block, keeping old blocks", -1, false, {1, 0, -1, -4, -8}, {1, -1, -1, -1, -1}},
        {"free, keeping blocks", 0, false, {1, 0, -1, -4, -8}, {1, 0, -1, 0, 0}},
        {"free, blocks too", 0, true, {1, 0, -1, -4, -8}, {1, 0, 0, 0, 0}},
        {"free day", -8, false, {0, 0, -1, 0, 0}, {-8, -8, -1, -8, -8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CoupledPlan f;
        const std::size_t t = f.teacher("A");
        f.unit(t, f.klasse("5a"), f.subject("M"));
        for (int p = 1; p <= 5; ++p)
            f.plan().teacher(t)->Plan[f.slot(1, p)] = static_cast<std::int16_t>(c.before[p - 1]);
        // The fifth argument is false, so the lesson in period 1 raises no question; the next test
        // passes true and gets one.
        EXPECT_TRUE(SetTeacherDayBlock(f.plan(), t, 1, c.value, false, c.overwrite));
        for (int p = 1; p <= 5; ++p)
            EXPECT_EQ(teacherEntry(f.plan(), t, f.slot(1, p)), c.after[p - 1]) << "period " << p;
    }
}

TEST(PlanEntries, BlockingADayWithLessonsAsksFirst)
{
    CoupledPlan f;
    const std::size_t t = f.teacher("A");
    f.plan().teacher(t)->Plan[f.slot(1, 1)] = 1;
    testing_support::ScriptedDialogs dialogs;
    // Answering No has to stop the whole operation: the call gives false and period 2, which was
    // free, stays free.
    dialogs.answer(platform::Button::No, "Es sind am Montag schon Stunden gesetzt\r\nDennoch restliche Stunden sperren?");
    EXPECT_FALSE(SetTeacherDayBlock(f.plan(), t, 1, -1, true, false));
    EXPECT_EQ(teacherEntry(f.plan(), t, f.slot(1, 2)), 0);
    EXPECT_FALSE(SetTeacherDayBlock(f.plan(), t, 1, -3, true, false)) << "only 0, -1 and -8";
}

TEST(PlanEntries, ReadingLessonsByWeekTypeAndFirstSlots)
{
    CoupledPlan f;
    const std::size_t t = f.teacher("A");
    const std::size_t k = f.klasse("5a");
    const std::size_t weekA = f.unit(t, k, f.subject("Ch")), weekB = f.unit(t, k, f.subject("Ph"));
    // Perioden works as a set of week bits: 1 and 2 do not overlap, and asking for week 4 matches
    // neither unit and gives 0.
    f.plan().unit(weekA)->Perioden = 1;
    f.plan().unit(weekB)->Perioden = 2;
    f.couple({weekA, weekB});
    const std::size_t s = f.slot(3, 3);
    ASSERT_TRUE(PlaceCouplingBlockWithUndo(f.plan(), weekA, s, 1));

    EXPECT_EQ(GetTeacherUnitInWeek(f.plan(), t, s, 2), static_cast<int>(weekB));
    EXPECT_EQ(GetTeacherUnitInWeek(f.plan(), t, s, 1), static_cast<int>(weekA));
    EXPECT_EQ(GetTeacherUnitInWeek(f.plan(), t, s, 4), 0);
    EXPECT_EQ(GetClassUnitInWeek(f.plan(), k, s, 2), static_cast<int>(weekB));
    // The stored entry names only weekA, the unit that was placed, so the query for week 2 above
    // has to find weekB through the coupling.
    EXPECT_EQ(GetEntityEntryAtSlot(f.plan(), s, 2, t), static_cast<int>(weekA));
    EXPECT_EQ(GetEntityEntryAtSlot(f.plan(), 0, 2, t), 0);
    EXPECT_EQ(FindFirstSlotOfUnit(f.plan(), weekB), static_cast<int>(s));
    EXPECT_EQ(FindFirstOccupiedSlot(f.plan(), 2, t), static_cast<int>(s));
    EXPECT_EQ(FindFirstOccupiedSlot(f.plan(), 2, 99), 1) << "none gives 1, not 0";
}

TEST(PlanEntries, FixingAClassLessonFixesBothHoursOfADoubleLesson)
{
    CoupledPlan f;
    const std::size_t t = f.teacher("A");
    const std::size_t k = f.klasse("5a");
    const std::size_t u = f.unit(t, k, f.subject("Ku"), 2);
    // A block of length 2 from period 3 fills periods 3 and 4; fixing period 3 must then reach
    // period 4 too.
    ASSERT_TRUE(PlaceCouplingBlockWithUndo(f.plan(), u, f.slot(2, 3), 2));

    FixClassLessonAtSlot(f.plan(), k, f.slot(2, 3));
    EXPECT_TRUE(IsClassLessonFixed(f.plan(), k, f.slot(2, 4)));
    EXPECT_TRUE(IsTeacherLessonFixed(f.plan(), t, f.slot(2, 3)));
    EXPECT_TRUE(IsRingFixedAtSlot(f.plan(), u, f.slot(2, 4)));

    // Clears the marks of the first half; otherwise period 4 would still be fixed when the case
    // with the break looks at it.
    UnfixAllLessons(f.plan());
    EXPECT_FALSE(IsUnitFixedAtSlot(f.plan(), u, f.slot(2, 3)));

    f.plan().Tage[2].Pausen = 1u << 3; // a break before period 4
    FixClassLessonAtSlot(f.plan(), k, f.slot(2, 3));
    EXPECT_FALSE(IsUnitFixedAtSlot(f.plan(), u, f.slot(2, 4))) << "the break parts the hours";
}

TEST(PlanEntries, NormalizingPointsEveryEntryToThePreferredUnitOfItsRing)
{
    CoupledPlan f;
    const std::size_t t1 = f.teacher("A"), t2 = f.teacher("B");
    const std::size_t k = f.klasse("5a");
    // Six subjects come first so that F7 gets number 7 and the bare 3 passed for the second unit
    // means F3.
    for (int i = 1; i <= 6; ++i)
        f.subject("F" + std::to_string(i));
    const std::size_t seven = f.subject("F7");
    const std::size_t u7 = f.unit(t1, k, seven), u3 = f.unit(t2, k, 3);
    f.couple({u7, u3});
    const std::size_t s = f.slot(1, 1);
    ASSERT_TRUE(PlaceCouplingBlockWithUndo(f.plan(), u7, s, 1));
    ASSERT_EQ(classEntry(f.plan(), k, s), static_cast<int>(u7));

    NormalizeSlotEntries(f.plan());
    EXPECT_EQ(classEntry(f.plan(), k, s), static_cast<int>(u3)) << "the lower subject number wins";
    // Teacher A takes part in the ring only with u7, so this entry must not move to u3 as the
    // class entry did.
    EXPECT_EQ(teacherEntry(f.plan(), t1, s), static_cast<int>(u7));
    EXPECT_EQ(PickPreferredRingUnit(f.plan(), 1, 99, u7), 0);
}

TEST(PlanEntries, ClearingDamagedEntriesEndsAndLeavesThemFree)
{
    CoupledPlan f;
    const std::size_t t = f.teacher("A");
    const std::size_t k = f.klasse("5a");
    // No unit was created at all, so there is no ring to follow from 1500 and clearing has to end
    // by itself.
    f.plan().schoolClass(k)->Plan[3] = 1500; // no such unit
    f.plan().teacher(t)->Plan[3] = 1500;
    ClearEntityAtSlot(f.plan(), 1, k, 3);
    EXPECT_EQ(classEntry(f.plan(), k, 3), 0);
    ClearEntityAtSlot(f.plan(), 2, t, 3);
    // Neither teacher 77 nor slot 999 exists; these calls have to return without touching
    // anything.
    ClearEntityAtSlot(f.plan(), 2, 77, 3);
    ClearEntityAtSlot(f.plan(), 1, k, 999);
    EXPECT_EQ(GetClassUnitInWeek(f.plan(), k, 999, 1), 0);
}

} // namespace
