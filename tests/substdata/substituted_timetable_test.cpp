#include "subst_fixture.h"

#include "plandata/coupling_rings.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/tdaten2.h"
#include "plandata/time_wishes.h"
#include "plandata/unit_counts.h"
#include "substdata/day_records.h"
#include "substdata/substituted_timetable.h"
#include "substdata/timetables.h"

#include <gtest/gtest.h>

using namespace korva;
using namespace subst_tests;

namespace {

class SubstitutedTimetable : public SubstTest {
protected:
    SubstitutedTimetable()
    {
        // Mei's maths in 5a is a double-hour unit: Monday 1 and Tuesday 2.
        plan().Einheiten[1]->Verplant = 2;
        plan().Einheiten[1]->Wochenstunden = 2;
        for (std::size_t u = 2; u <= 5; ++u)
            plan().Einheiten[u]->Verplant = 1;
    }

    TVertretungseintrag lesson(std::uint16_t absent, std::uint16_t klasse, std::uint16_t slot, std::uint16_t substitute)
    {
        TVertretungseintrag e;
        ResetDayEntry(ctx, e);
        e.Lehrer = absent;
        e.Klasse = klasse;
        e.Slot = slot;
        e.Vertreter = substitute;
        return e;
    }
    TVertretungseintrag classAbsence(std::uint16_t klasse, std::size_t period)
    {
        TVertretungseintrag e;
        ResetDayEntry(ctx, e);
        e.Klasse = klasse;
        e.Flags = EntryFlag::Absence;
        e.Stundenmaske = 1u << period;
        return e;
    }
    void addToMonday(std::initializer_list<TVertretungseintrag> entries)
    {
        DayHandle day = GetDayPlan(ctx, kMonday);
        ASSERT_TRUE(day);
        for (const TVertretungseintrag& e : entries)
            ASSERT_TRUE(e.isAbsence() ? AddAbsenceEntry(ctx, *day, e, false) : AddSubstitutionEntry(ctx, *day, e));
        day.markChanged();
    }
    static int teacherCell(const tdaten2& p, std::size_t t, std::size_t slot) { return p.Lehrer[t]->Plan[slot]; }
    static int classCell(const tdaten2& p, std::size_t k, std::size_t slot) { return p.Klassen[k]->Plan[slot]; }
};

// A class's day with two substitutions and a cancelled lesson, printed as the classes and
// teachers see it; the loaded plan stays as it was.
TEST_F(SubstitutedTimetable, ClassDayWithTwoSubstitutionsAndACancelledLesson)
{
    auto before = std::make_unique<tdaten2>();
    ASSERT_TRUE(CopyPlanData(plan(), *before));

    TVertretungseintrag maths = lesson(1, 1, 1, 2); // Sch takes Mei's maths in 5a
    maths.Einheit = 1;
    maths.Vertretungsraum = 2;
    TVertretungseintrag extra = lesson(0, 1, 4, 3); // Kra gives 5a a lesson in its free fourth period
    TVertretungseintrag german = lesson(2, 2, 2, 0); // Sch's German in 5b is cancelled
    german.Einheit = 2;
    addToMonday({maths, extra, german});

    auto copy = BuildSubstitutedTimetable(ctx, 0, kMonday, true, kMonday);
    ASSERT_TRUE(copy);
    const tdaten2& p = *copy;

    // Monday 1: the substituted hour is a new one-hour unit of Sch; Tuesday's stays with Mei.
    EXPECT_EQ(teacherCell(p, 1, 1), kCancelledCell);
    const int taken = teacherCell(p, 2, 1);
    ASSERT_GT(taken, 5);
    EXPECT_EQ(classCell(p, 1, 1), taken);
    const TEinheit& split = *p.Einheiten[static_cast<std::size_t>(taken)];
    EXPECT_EQ(split.Lehrer, 2);
    EXPECT_EQ(split.Fach, 1);
    EXPECT_EQ(split.Wochenstunden, 1);
    EXPECT_EQ(p.Einheiten[1]->Lehrer, 1);
    EXPECT_EQ(p.Einheiten[1]->Verplant, 1);
    EXPECT_EQ(teacherCell(p, 1, 8), 1);
    EXPECT_EQ(p.Raeume[2]->Belegung[1].Lehrer, 2);
    EXPECT_TRUE(IsSlotMarked(p, 2, 2, 1, 1));
    EXPECT_FALSE(IsSlotMarked(p, 2, 1, 2, 2));

    // Monday 4: a lesson of the subject "Vert" for 5a with Kra.
    const int added = classCell(p, 1, 4);
    ASSERT_GT(added, 0);
    EXPECT_EQ(teacherCell(p, 3, 4), added);
    const TEinheit& vert = *p.Einheiten[static_cast<std::size_t>(added)];
    EXPECT_EQ(p.Faecher[vert.Fach]->Kuerzel.str(), "Vert");
    EXPECT_EQ(vert.Flags & 0x80, 0x80);

    // Monday 2: Sch's German and 5b's lesson are cancelled.
    EXPECT_EQ(teacherCell(p, 2, 2), kCancelledCell);
    EXPECT_EQ(classCell(p, 2, 2), kCancelledCell);

    // The timetable itself is untouched.
    EXPECT_TRUE(static_cast<const PlanRecordFields&>(plan()) == static_cast<const PlanRecordFields&>(*before));
}

TEST_F(SubstitutedTimetable, AbsentClassLeavesItsCoupledLessonButNotTheOthers)
{
    // 5b is away in period 3, where Kra teaches the coupled English of 5a, 5b and 5c.
    addToMonday({classAbsence(2, 3)});
    auto copy = BuildSubstitutedTimetable(ctx, 0, kMonday, false, kMonday);
    ASSERT_TRUE(copy);
    const tdaten2& p = *copy;
    EXPECT_LE(classCell(p, 2, 3), 0);
    const int kra = teacherCell(p, 3, 3);
    ASSERT_GT(kra, 0);
    EXPECT_FALSE(DoesRingContainClass(p, 2, static_cast<std::size_t>(kra)));
    EXPECT_TRUE(DoesRingContainClass(p, 1, static_cast<std::size_t>(kra)));
    EXPECT_TRUE(DoesRingContainClass(p, 3, static_cast<std::size_t>(kra)));
    EXPECT_GT(classCell(p, 1, 3), 0);
    EXPECT_GT(classCell(p, 3, 3), 0);
}

TEST_F(SubstitutedTimetable, AbsentClassCancelsTheLessonOfItsOnlyTeacher)
{
    addToMonday({classAbsence(2, 2)});
    auto copy = BuildSubstitutedTimetable(ctx, 0, kMonday, false, kMonday);
    ASSERT_TRUE(copy);
    EXPECT_EQ(teacherCell(*copy, 2, 2), kCancelledCell);
    EXPECT_EQ(classCell(*copy, 2, 2), 0);
}

TEST_F(SubstitutedTimetable, RangeWithoutSchoolDayCopiesThePlan)
{
    addToMonday({lesson(2, 2, 2, 0)});
    // Saturday and Sunday are no days of the five-day week.
    auto copy = BuildSubstitutedTimetable(ctx, 0, kMonday + 5, true, kMonday + 6);
    ASSERT_TRUE(copy);
    EXPECT_TRUE(static_cast<const PlanRecordFields&>(plan()) == static_cast<const PlanRecordFields&>(*copy));
    EXPECT_FALSE(BuildSubstitutedTimetable(ctx, 7, kMonday, true, kMonday));
}

TEST_F(SubstitutedTimetable, SplittingRefusesFullTablesAndKeepsSingleLessons)
{
    tdaten2& p = plan();
    EXPECT_EQ(SplitUnitForSlot(p, 2, 2), 2); // one placed lesson: nothing to split
    // A coupling cannot be split off when every coupling number is taken.
    for (std::size_t u = 3; u <= 5; ++u)
        p.Einheiten[u]->Verplant = 2;
    std::uint16_t number = 0;
    while (p.KopplungenZahl < kMaxKopplungen)
        AddCoupling(p, number);
    EXPECT_EQ(SplitUnitForSlot(p, 3, 3), -1);
    EXPECT_EQ(p.Einheiten[3]->Verplant, 2);
}

TEST_F(SubstitutedTimetable, SplittingACouplingMakesANewRingForTheSlot)
{
    tdaten2& p = plan();
    for (std::size_t u = 3; u <= 5; ++u)
        p.Einheiten[u]->Verplant = 2;
    const std::size_t couplings = p.KopplungenZahl;
    const int first = SplitUnitForSlot(p, 4, 3);
    ASSERT_GT(first, 5);
    EXPECT_EQ(p.KopplungenZahl, couplings + 1);
    EXPECT_EQ(p.EinheitenZahl, 8);
    for (std::size_t u = 6; u <= 8; ++u) {
        EXPECT_TRUE(AreInSameCoupling(p, static_cast<std::size_t>(first), u));
        EXPECT_FALSE(AreInSameCoupling(p, 3, u));
        EXPECT_EQ(p.Einheiten[u]->Verplant, 1);
    }
    for (std::size_t k = 1; k <= 3; ++k)
        EXPECT_GT(classCell(p, k, 3), 5);
    EXPECT_GT(teacherCell(p, 3, 3), 5);
    EXPECT_EQ(p.Einheiten[3]->Verplant, 1);
}

TEST_F(SubstitutedTimetable, RingOperations)
{
    tdaten2& p = plan();
    EXPECT_EQ(FindOtherUnitOfTeacherInRing(p, 3), 4u);
    EXPECT_EQ(FindUnitOfOtherTeacherWithSameClass(p, 3, 3), 0u);
    // Joining Mei's maths into the English coupling gives one ring of four.
    ASSERT_TRUE(JoinCouplingRings(p, 3, 1));
    EXPECT_TRUE(AreInSameCoupling(p, 1, 5));
    EXPECT_EQ(FindUnitOfOtherTeacherWithSameClass(p, 3, 3), 1u);
    // Taking Kra's units out leaves Mei's unit alone and uncoupled.
    RemoveTeacherUnitsFromRing(p, 4);
    EXPECT_FALSE(AreInSameCoupling(p, 1, 3));
    EXPECT_TRUE(AreInSameCoupling(p, 3, 5));
    EXPECT_EQ(CouplingOfUnit(p, 1), 0);
    // One unit leaves its ring; the rest stays coupled.
    RemoveUnitFromCouplingRing(p, 5);
    EXPECT_EQ(CouplingOfUnit(p, 5), 0);
    EXPECT_TRUE(AreInSameCoupling(p, 3, 4));
}

} // namespace

namespace {

// A teacher's pupils in a coupling are summed over her ring units; leaving the ring
// must leave each side with its own sum.
TEST_F(SubstitutedTimetable, LeavingARingRecountsThePupilSums)
{
    tdaten2& p = plan();
    p.Einheiten[3]->Schuelerzahl = 10;
    p.Einheiten[4]->Schuelerzahl = 12;
    p.Einheiten[5]->Schuelerzahl = 7;
    UpdateAllPupilSums(p);
    ASSERT_EQ(p.Einheiten[3]->Schuelersumme, 29);
    RemoveUnitFromCouplingRing(p, 4);
    EXPECT_EQ(p.Einheiten[4]->Schuelersumme, 12);
    EXPECT_EQ(p.Einheiten[3]->Schuelersumme, 17);
    EXPECT_EQ(p.Einheiten[5]->Schuelersumme, 17);
}

TEST_F(SubstitutedTimetable, EntriesLearnTheirLessonUnits)
{
    TVertretungseintrag maths = lesson(1, 1, 1, 2);
    TVertretungseintrag test = lesson(1, 0, 8, 0); // a class test without class on Tuesday
    test.Flags = kindBits(EntryKind::Schulaufgabe);
    addToMonday({maths});
    {
        DayHandle tuesday = GetDayPlan(ctx, kMonday + 1);
        ASSERT_TRUE(tuesday);
        ASSERT_TRUE(AddSubstitutionEntry(ctx, *tuesday, test));
        tuesday.markChanged();
    }
    ResolveEntryLessonUnits(ctx, 0, kMonday, kMonday + 1);
    DayHandle monday = GetDayPlan(ctx, kMonday);
    ASSERT_EQ(monday->EintragZahl, 1);
    EXPECT_EQ(monday->entry(1).Einheit, 1);
    DayHandle tuesday = GetDayPlan(ctx, kMonday + 1);
    ASSERT_EQ(tuesday->EintragZahl, 1);
    EXPECT_EQ(tuesday->entry(1).Einheit, 0) << "a class test names the lesson only with its class";
    tuesday->entry(1).Flags = 0;
    tuesday.release(true);
    ResolveEntryLessonUnits(ctx, 0, kMonday + 1, kMonday + 1);
    EXPECT_EQ(GetDayPlan(ctx, kMonday + 1)->entry(1).Einheit, 1) << "the same lesson without the class test";
}

} // namespace
