// Hour counts on a plan with two couplings. Teachers T1-T3, classes K1-K2, subjects F1
// (rating 2), F2 (rating 0), F3 (rating 1).
//
//   unit  teacher class subject  WS  LD  KD   ring
//    1     T1     K1    F1        3   3   3   -
//    2     T1     K1    F2        2   2   2   A: 2 -> 4 -> 3 -> 2
//    3     T2     K2    F2        2   2   2   A
//    4     T1     K2    F3        2   1   2   A (T1 counted through unit 2, K2 through unit 3)
//    5     T3     K1    F3        3   2   3   -
//    6     T2     K1    F1        1   1   1   - (second unit of a supervised-lesson pair)
//    7     T3     K2    F1        2   2   2   B: 7 -> 8 -> 7
//    8     T3     K2    F2        2   2   0   B (neither T3 nor K2 counted again)
//    9     T2     K2    none      1   1   1   -
//
// Placed: slots 1, 2 unit 1; slots 3, 4 ring A (T1 holds 2, T2 holds 3); slots 5, 9, 10 unit 5;
// slot 6 unit 6; slot 7 ring B; slot 8 an office hour for T1 and a block for T2.

#include "plan_fixtures.h"

#include "plandata/hour_counts.h"
#include "plandata/tdaten2.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace korva;

struct UnitRow {
    std::uint16_t teacher, klasse, subject;
    std::uint8_t ws, ld, kd, placed;
    std::uint16_t flags = 0;
};

class HourCounts : public ::testing::Test {
protected:
    tdaten2 plan;
    TAuswahlMenge all;

    void SetUp() override
    {
        FillSet(all);
        plan_fixtures::AddTeachers(plan, {"T1", "T2", "T3"});
        plan_fixtures::AddClasses(plan, {"K1", "K2"});
        plan_fixtures::AddSubjects(plan, {"F1", "F2", "F3"});
        plan.Faecher[1]->Fachflags = 2;
        plan.Faecher[3]->Fachflags = 1;
        const std::vector<UnitRow> rows = {
            {1, 1, 1, 3, 3, 3, 2},        {1, 1, 2, 2, 2, 2, 2}, {2, 2, 2, 2, 2, 2, 2},
            {1, 2, 3, 2, 1, 2, 2},        {3, 1, 3, 3, 2, 3, 3}, {2, 1, 1, 1, 1, 1, 1, 0x200},
            {3, 2, 1, 2, 2, 2, 1},        {3, 2, 2, 2, 2, 0, 1}, {2, 2, 0, 1, 1, 1, 0},
        };
        for (const UnitRow& r : rows) {
            TEinheit& u = *plan.Einheiten[plan_fixtures::AddUnit(plan, r.teacher, r.klasse, r.subject)];
            u.Wochenstunden = r.ws;
            u.LehrerDeputat = r.ld;
            u.KlassenDeputat = r.kd;
            u.Verplant = r.placed;
            u.Flags = r.flags;
        }
        std::uint16_t a = 0;
        std::uint16_t b = 0;
        AddCoupling(plan, a);
        AddCoupling(plan, b);
        ring({2, 4, 3}, a);
        ring({7, 8}, b);

        auto put = [&](std::size_t slot, std::size_t teacher, int teacherEntry, std::size_t klasse, int classEntry) {
            plan.Lehrer[teacher]->Plan[slot] = static_cast<std::int16_t>(teacherEntry);
            if (klasse)
                plan.Klassen[klasse]->Plan[slot] = static_cast<std::int16_t>(classEntry);
        };
        for (std::size_t s : {1, 2})
            put(s, 1, 1, 1, 1);
        for (std::size_t s : {3, 4}) {
            put(s, 1, 2, 1, 2);
            put(s, 2, 3, 2, 3);
        }
        for (std::size_t s : {5, 9, 10})
            put(s, 3, 5, 1, 5);
        put(6, 2, 6, 1, 6);
        put(7, 3, 7, 2, 7);
        put(8, 1, -4, 0, 0);
        put(8, 2, -1, 0, 0);
    }

    void ring(std::vector<std::uint16_t> units, std::uint16_t coupling)
    {
        for (std::size_t i = 0; i < units.size(); ++i) {
            plan.Einheiten[units[i]]->Kopplung = coupling;
            plan.Einheiten[units[i]]->Ringnachfolger = units[(i + 1) % units.size()];
        }
    }

    void scramble()
    {
        for (std::size_t t = 1; t <= 3; ++t)
            plan.Lehrer[t]->Wochenstunden = plan.Lehrer[t]->Deputatstunden = plan.Lehrer[t]->VerplanteStunden = 77;
        for (std::size_t k = 1; k <= 2; ++k)
            plan.Klassen[k]->Wochenstunden = plan.Klassen[k]->Deputatstunden = plan.Klassen[k]->VerplanteStunden =
                plan.Klassen[k]->Konzentrationslast = 77;
    }

    static TAuswahlMenge only(std::initializer_list<std::size_t> members)
    {
        TAuswahlMenge set;
        for (std::size_t m : members)
            IncludeSetMember(m, set);
        return set;
    }

    void expectDerivedValues()
    {
        struct Teacher {
            std::uint16_t ws, dep, placed;
        };
        // T1: units 1 + 2 (4 is in ring A with 2): 3 + 2; placed at slots 1-4 (8 is an office hour).
        // T2: units 3 + 6 + 9: 2 + 1 + 1; placed 3, 4, 6 (the block at 8 does not count).
        // T3: units 5 + 7 (8 is in ring B with 7): WS 3 + 2, LD 2 + 2; placed 5, 7, 9, 10.
        const Teacher teachers[] = {{5, 5, 4}, {4, 4, 3}, {5, 4, 4}};
        for (std::size_t t = 1; t <= 3; ++t) {
            EXPECT_EQ(plan.Lehrer[t]->Wochenstunden, teachers[t - 1].ws) << "T" << t;
            EXPECT_EQ(plan.Lehrer[t]->Deputatstunden, teachers[t - 1].dep) << "T" << t;
            EXPECT_EQ(plan.Lehrer[t]->VerplanteStunden, teachers[t - 1].placed) << "T" << t;
        }
        struct Class {
            std::uint16_t ws, dep, load, placed;
        };
        // K1: units 1, 2, 5, 6: WS 3+2+3+1, load 2*3 + 0*2 + 1*3 + 2*1 = 11; placed at slots 1-6, 9, 10.
        // K2: units 3, 7, 9 (4 via 3, 8 via 7): WS 2+2+1, load 0 + 2*2 + nothing for unit 9 (no
        // subject) = 4; placed at slots 3, 4 (ring A) and 7 (ring B).
        const Class classes[] = {{9, 9, 11, 8}, {5, 5, 4, 3}};
        for (std::size_t k = 1; k <= 2; ++k) {
            EXPECT_EQ(plan.Klassen[k]->Wochenstunden, classes[k - 1].ws) << "K" << k;
            EXPECT_EQ(plan.Klassen[k]->Deputatstunden, classes[k - 1].dep) << "K" << k;
            EXPECT_EQ(plan.Klassen[k]->Konzentrationslast, classes[k - 1].load) << "K" << k;
            EXPECT_EQ(plan.Klassen[k]->VerplanteStunden, classes[k - 1].placed) << "K" << k;
        }
    }
};

TEST_F(HourCounts, RingCountsOncePerTeacherAndClass)
{
    const bool forTeacher[] = {true, true, true, false, true, true, true, false, true};
    const bool forClass[] = {true, true, true, false, true, true, true, false, true};
    for (std::size_t n = 1; n <= 9; ++n) {
        EXPECT_EQ(CountsForTeacher(plan, n), forTeacher[n - 1]) << "unit " << n;
        EXPECT_EQ(CountsForClass(plan, n), forClass[n - 1]) << "unit " << n;
    }
    // Unit 4 has a teacher of its own in ring A, so it counts for that teacher.
    plan.Einheiten[4]->Lehrer = 3;
    EXPECT_TRUE(CountsForTeacher(plan, 4));
    EXPECT_FALSE(CountsForClass(plan, 4));
}

TEST_F(HourCounts, FullRecountGivesTheHandCountedValues)
{
    scramble();
    RecountAllHours(plan);
    expectDerivedValues();
}

TEST_F(HourCounts, RecountsOfOneRecordAgreeWithTheFullRecount)
{
    scramble();
    for (std::size_t t = 1; t <= 3; ++t) {
        RecountTeacherPlannedHours(plan, t);
        RecountTeacherPlacedHours(plan, t);
    }
    for (std::size_t k = 1; k <= 2; ++k) {
        RecountClassPlannedHours(plan, k);
        RecountClassPlacedHours(plan, k);
    }
    expectDerivedValues();

    scramble();
    RecountAllHours(plan);
    RecountTeacherPlannedHours(plan, 0);
    RecountClassPlacedHours(plan, 0);
    RecountClassPlacedHours(plan, 99);
    expectDerivedValues();
}

TEST_F(HourCounts, PlacedRecountCountsEachRingOfAPseudoClass)
{
    // Units 1 and 5 (two rings of K1) at slot 11 count twice for K1, once each for T1 and T3.
    RecountAllHours(plan);
    plan.Lehrer[1]->Plan[11] = 1;
    plan.Lehrer[3]->Plan[11] = 5;
    RecountAllPlacedHours(plan);
    EXPECT_EQ(plan.Klassen[1]->VerplanteStunden, 10);
    EXPECT_EQ(plan.Lehrer[1]->VerplanteStunden, 5);
    EXPECT_EQ(plan.Lehrer[3]->VerplanteStunden, 5);
    RecountClassPlacedHours(plan, 1);
    EXPECT_EQ(plan.Klassen[1]->VerplanteStunden, 10);
}

TEST_F(HourCounts, TeacherSums)
{
    // T1: units 1 and 2 have LD = WS: one per placed slot, 2 + 2 = 4.
    // T2: unit 3 twice; unit 6 (supervised second unit) only with the option: 2 or 3.
    // T3: unit 5 (WS 3, LD 2) placed 3 times adds min(3, 2) = 2; unit 7 adds 1: 3.
    EXPECT_EQ(SumPlacedHoursOfTeacher(plan, 1, all, all, false), 4);
    EXPECT_EQ(SumPlacedHoursOfTeacher(plan, 2, all, all, false), 2);
    EXPECT_EQ(SumPlacedHoursOfTeacher(plan, 2, all, all, true), 3);
    EXPECT_EQ(SumPlacedHoursOfTeacher(plan, 3, all, all, false), 3);
    EXPECT_EQ(SumPlacedHoursOfTeacher(plan, 0, all, all, false), 0);
    EXPECT_EQ(SumPlacedHoursByTeacher(plan, all, all, all, false), 9);
    EXPECT_EQ(SumPlacedHoursByTeacher(plan, all, all, all, true), 10);
    // LD of units 1, 2, 3, 5, 7, 9 = 3+2+2+2+2+1 = 12 (4 and 8 are rings counted already); with
    // the option also unit 6: 13.
    EXPECT_EQ(SumPlannedHoursByTeacher(plan, all, all, all, false), 12);
    EXPECT_EQ(SumPlannedHoursByTeacher(plan, all, all, all, true), 13);
    // Unit 4 is T1's unit of K2, but ring A counted T1 through unit 2 already.
    EXPECT_EQ(SumPlannedHoursByTeacher(plan, only({1}), only({2}), all, false), 0);
    EXPECT_EQ(SumPlacedHoursByTeacher(plan, only({3}), only({1}), all, false), 2);

    // With LD 3 unit 5 counts every placed slot: 3 + 1.
    plan.Einheiten[5]->LehrerDeputat = 3;
    EXPECT_EQ(SumPlacedHoursOfTeacher(plan, 3, all, all, false), 4);
    // LD 0 adds nothing.
    plan.Einheiten[5]->LehrerDeputat = 0;
    EXPECT_EQ(SumPlacedHoursOfTeacher(plan, 3, all, all, false), 1);
}

TEST_F(HourCounts, ClassSums)
{
    // K1: unit 1 twice, ring A twice (unit 2), unit 5 three times, unit 6 once (class sums never
    // skip supervised units): 8. K2: ring A twice (found through unit 3), ring B once (unit 7): 3.
    EXPECT_EQ(SumPlacedHoursOfClass(plan, 1, all, all), 8);
    EXPECT_EQ(SumPlacedHoursOfClass(plan, 2, all, all), 3);
    EXPECT_EQ(SumPlacedHoursOfClass(plan, 0, all, all), 0);
    EXPECT_EQ(SumPlacedHoursByClass(plan, all, all, all), 11);
    // KD of units 1, 2, 3, 5, 6, 7, 9 = 3+2+2+3+1+2+1 = 14.
    EXPECT_EQ(SumPlannedHoursByClass(plan, all, all, all), 14);
    // Only T1's units: 1 (3) and 2 (2); unit 4 is counted for K2 through unit 3 of T2.
    EXPECT_EQ(SumPlannedHoursByClass(plan, only({1}), all, all), 5);
    // Through T1's plan alone K2 still has ring A at slots 3 and 4.
    EXPECT_EQ(SumPlacedHoursOfClass(plan, 2, only({1}), all), 2);
    // The subject is tested on the teacher's unit: F3 is in ring A only as unit 4, which no
    // teacher's plan holds.
    EXPECT_EQ(SumPlacedHoursOfClass(plan, 2, all, only({3})), 0);
    EXPECT_EQ(SumPlacedHoursOfClass(plan, 2, all, only({2})), 2);
}

TEST_F(HourCounts, SelectionModes)
{
    EXPECT_EQ(SumHoursByTeacherSelection(plan, 1, all, all, all, false), 12);
    EXPECT_EQ(SumHoursByTeacherSelection(plan, 2, all, all, all, false), 9);
    EXPECT_EQ(SumHoursByTeacherSelection(plan, 0, all, all, all, false), 0);
    EXPECT_EQ(SumHoursByClassSelection(plan, 1, all, all, all), 14);
    EXPECT_EQ(SumHoursByClassSelection(plan, 2, all, all, all), 11);
    EXPECT_EQ(SumHoursByClassSelection(plan, 3, all, all, all), 0);
}

TEST_F(HourCounts, BrokenRingEndsTheWalk)
{
    // Unit 3 points to a unit that does not exist: the walks stop and nothing crashes.
    plan.Einheiten[3]->Ringnachfolger = 1500;
    plan.Lehrer[2]->Plan[12] = 2000;
    RecountAllHours(plan);
    EXPECT_EQ(plan.Lehrer[2]->VerplanteStunden, 4);
    EXPECT_EQ(SumPlacedHoursByClass(plan, all, all, all), 11);
}

} // namespace
