// Placement and move ratings. The rated teacher 1 has Lückengewicht 5, MaxHohlstunden 0 and the
// week Mon 1,3,5, Tue 1-3, Wed 1-4 (H = P = 10): G1 = 2, excess 2, f = 7, penalty 10*2*7 + 40*4
// = 300, gap (40 - 16)*14*30 div 100 = 100, T = 5*100 + 5*300 = 2000: evaluation 200. Teacher 2
// has no weights, 10 weekly hours, 2 placed, an empty week; its evaluation is its wish score.

#include "failing_new.h"
#include "rating_fixtures.h"

#include "plandata/coupling_rings.h"
#include "plandata/plan_entries.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/placement_ratings.h"
#include "plandata/predicates.h"
#include "plandata/teacher_evaluation.h"
#include "plandata/time_wishes.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace {

using namespace korva;
using rating_fixtures::RatingPlan;
using rating_fixtures::Weights;

class PlacementRatings : public ::testing::Test {
protected:
    RatingPlan p;
    std::uint16_t second = 0; // unit 3: teacher 2, class 1, subject 1

    void SetUp() override
    {
        rating_fixtures::ResetRatingSettings();
        Weights w;
        w.luecke = 5;
        w.maxHohlstunden = 0;
        p.setWeights(w);
        p.setWeek({"L.L.L", "LLL", "LLLL"});
        Weights none;
        none.P = 2;
        p.setWeights(none, 2);
        second = plan_fixtures::AddUnit(p.plan, 2, 1, 1);
        p.teacher(1).Planbewertung = EvaluateTeacherPlan(p.plan, 1, programState().Settings);
    }
    void TearDown() override { rating_fixtures::ResetRatingSettings(); }

    std::size_t slot(std::size_t day, std::size_t period) const { return p.plan.slotAt(day, period); }

    void couple(std::uint16_t a, std::uint16_t b)
    {
        std::uint16_t k = 0;
        AddCoupling(p.plan, k);
        p.plan.Einheiten[a]->Kopplung = p.plan.Einheiten[b]->Kopplung = k;
        p.plan.Einheiten[a]->Ringnachfolger = b;
        p.plan.Einheiten[b]->Ringnachfolger = a;
    }

    // A copy of the whole record, to see that a rating leaves no trace.
    std::unique_ptr<tdaten2> snapshot() const
    {
        auto copy = std::make_unique<tdaten2>();
        EXPECT_TRUE(CopyPlanData(p.plan, *copy));
        return copy;
    }
    static bool same(const tdaten2& a, const tdaten2& b)
    {
        return static_cast<const PlanRecordFields&>(a) == static_cast<const PlanRecordFields&>(b);
    }
};

TEST_F(PlacementRatings, StartingEvaluation) { EXPECT_EQ(p.teacher(1).Planbewertung, 200); }

TEST_F(PlacementRatings, CombinedRating)
{
    struct Case {
        int fv, fl, fd;
        std::int32_t v, l, expected;
    };
    const std::vector<Case> cases = {
        {2, 1, 3, -2, -10, -11}, // 2*(-2)*2 + (-10 div 3)*1 = -8 - 3
        {2, 1, 3, 3, 25, 26},    // 2*3*3 + 8
        {1, 2, 4, -3, 9, -5},    // -9 + 2*2
        {2, 1, 0, 0, 7, 7},      // faktor_d 0 divides by 1
    };
    for (const Case& c : cases) {
        programState().Settings.faktor_v = static_cast<std::uint8_t>(c.fv);
        programState().Settings.faktor_l = static_cast<std::uint8_t>(c.fl);
        programState().Settings.faktor_d = static_cast<std::uint8_t>(c.fd);
        EXPECT_EQ(CombinePlacementRatings(c.v, c.l, programState().Settings), c.expected) << c.v << " " << c.l;
    }
}

TEST_F(PlacementRatings, TeacherMoveChanges)
{
    struct Case {
        const char* name;
        std::size_t from, to;
        std::int32_t expected;
    };
    const std::vector<Case> cases = {
        // Mon "L...LL": G3 = 1, X = 3, excess 3: penalty 10*3*7 + 40*9 = 570, gap (60 - 16)*420 div
        // 100 = 184; T = 920 + 2850 = 3770 -> 377; 377 - 200.
        {"lesson moved into a triple gap", slot(1, 3), slot(1, 6), 177},
        // Mon "LL..L": G2 = 1, X = 2: penalty 140 + 160 = 300, gap (40 - 16)*420 div 100 = 100: 200 again.
        {"gaps traded", slot(1, 3), slot(1, 2), 0},
        // Mon p5 removed, P = 9: G1 = 1, excess1 = 1 - 1 div 2 = 1, excess2 = 0, f = 18 - 13 = 5:
        // penalty 50; gap 4*14*28 div 100 = 15; T = 75 + 250 = 325 -> 32; 32 - 200.
        {"lesson removed", slot(1, 5), 0, -168},
        // A new lesson at Mon p7, P = 11: G1 = 2, excess1 = 2, excess2 = 3, f = 22 - 13 = 9: penalty
        // 180 + 360 = 540; gap 24*14*32 div 100 = 107; T = 535 + 2700 = 3235 -> 323; 323 - 200.
        {"lesson added in the afternoon", 0, slot(1, 7), 123},
        // Mon p2 filled, P = 11: G1 = 1, excess1 = 1, excess2 = 2, f = 9: penalty 90 + 160 = 250;
        // gap 4*14*32 div 100 = 17; T = 85 + 1250 = 1335 -> 133; 133 - 200.
        {"gap filled", 0, slot(1, 2), -67},
        {"same slot", slot(1, 3), slot(1, 3), 0},
        {"nowhere", 0, 0, 0},
    };
    const auto before = snapshot();
    for (const Case& c : cases) {
        EXPECT_EQ(RateTeacherMoveChange(p.plan, 1, c.from, c.to, programState().Settings), c.expected) << c.name;
        EXPECT_TRUE(same(p.plan, *before)) << c.name;
    }
    p.teacher(1).Wochenstunden = 171;
    EXPECT_EQ(RateTeacherMoveChange(p.plan, 1, 0, slot(1, 7), programState().Settings), 0);
}

TEST_F(PlacementRatings, ColourScore)
{
    // Changes from TeacherMoveChanges: -67 -> 25 + min(4, 6) = 29; +123 -> 25 - min(5, 12) = 20.
    EXPECT_EQ(ScoreTeacherPlanChange(p.plan, 1, slot(1, 2), programState().Settings), 29);
    EXPECT_EQ(ScoreTeacherPlanChange(p.plan, 1, slot(1, 7), programState().Settings), 20);
    // Teacher 2 rates 0 before and after: unchanged.
    EXPECT_EQ(ScoreTeacherPlanChange(p.plan, second, slot(1, 7), programState().Settings), 25);
    EXPECT_EQ(ScoreTeacherPlanChange(p.plan, 0, slot(1, 7), programState().Settings), 25);
}

TEST_F(PlacementRatings, EvaluationWithTheUnitEntered)
{
    SetTimeWish(p.plan, 2, 2, 7, 1, -3);
    const auto before = snapshot();
    // The afternoon lesson of TeacherMoveChanges: 323. Planbewertung 200 and 2*(11 - 1) >= 10: unscaled.
    EXPECT_EQ(EvaluateTeacherPlanWithUnit(p.plan, 1, 1, true, slot(1, 7), programState().Settings), 323);
    EXPECT_EQ(EvaluateTeacherPlanWithUnit(p.plan, 1, 1, false, slot(1, 7), programState().Settings), 323);
    p.teacher(1).Planbewertung = 0;
    EXPECT_EQ(EvaluateTeacherPlanWithUnit(p.plan, 1, 1, false, slot(1, 7), programState().Settings), 80); // 323 div 4
    p.teacher(1).Planbewertung = 200;

    // Teacher 2 wishes Mon 7 away (-3): with the lesson there its evaluation is the wish score
    // 500 -> 50. Placed 3 of 10: 2*(3 - 1) < 10 -> 50 div 3 * 2 = 32.
    p.teacher(2).Planbewertung = 1;
    EXPECT_EQ(EvaluateTeacherPlanWithUnit(p.plan, 2, second, true, slot(1, 7), programState().Settings), 50);
    EXPECT_EQ(EvaluateTeacherPlanWithUnit(p.plan, 2, second, false, slot(1, 7), programState().Settings), 32);
    p.teacher(2).Planbewertung = 0;
    EXPECT_EQ(EvaluateTeacherPlanWithUnit(p.plan, 2, second, false, slot(1, 7), programState().Settings), 12);

    EXPECT_EQ(EvaluateTeacherPlanWithUnit(p.plan, 0, 1, true, slot(1, 7), programState().Settings), 0);
    EXPECT_EQ(EvaluateTeacherPlanWithUnit(p.plan, 1, 0, true, slot(1, 7), programState().Settings), 0);
    EXPECT_EQ(EvaluateTeacherPlanWithUnit(p.plan, 1, 1, true, 0, programState().Settings), 0);
    EXPECT_EQ(EvaluateTeacherPlanWithUnit(p.plan, 1, 1, true, 200, programState().Settings), 0);

    // A block of 3 from the last slot of the week stops at the end of the plan.
    p.plan.Einheiten[1]->Blockgroesse = 3;
    EvaluateTeacherPlanWithUnit(p.plan, 1, 1, true, p.plan.SlotZahl, programState().Settings);
    p.plan.Einheiten[1]->Blockgroesse = 1;
    p.teacher(2).Planbewertung = 0;
    EXPECT_TRUE(same(p.plan, *before));
}

TEST_F(PlacementRatings, WorstTeacherOfTheCoupling)
{
    // Teacher 1 alone: -(323 - 200).
    EXPECT_EQ(GetWorstTeacherPlanChange(p.plan, 1, slot(1, 7), true, programState().Settings), -123);
    EXPECT_EQ(GetWorstTeacherPlanChange(p.plan, 1, 0, true, programState().Settings), 0);
    EXPECT_EQ(GetWorstTeacherPlanChange(p.plan, 0, slot(1, 7), true, programState().Settings), 0);

    // Coupled with teacher 2 (stored -100): unscaled 50 - (-100) = 150 is the larger rise;
    // scaled 32 - (-100) = 132.
    couple(1, second);
    SetTimeWish(p.plan, 2, 2, 7, 1, -3);
    p.teacher(2).Planbewertung = -100;
    const auto before = snapshot();
    EXPECT_EQ(GetWorstTeacherPlanChange(p.plan, 1, slot(1, 7), true, programState().Settings), -150);
    EXPECT_EQ(GetWorstTeacherPlanChange(p.plan, second, slot(1, 7), false, programState().Settings), -132);
    EXPECT_TRUE(same(p.plan, *before));
}

TEST_F(PlacementRatings, RatingsAllocateNothing)
{
    // The placement searches rate thousands of candidates; none of them may reach the heap.
    couple(1, second);
    programState().Settings.mitvbew = true;
    programState().Settings.mitlbew = true;
    auto rateAll = [&] {
        std::int32_t sum = 0;
        for (std::size_t s = 1; s <= p.plan.SlotZahl; ++s) {
            std::int32_t distribution = 0, teacher = 0;
            bool neighbourDays = false, longAfternoon = false;
            sum += RateUnitPlacement(p.plan, 1, s, distribution, teacher, neighbourDays, longAfternoon, 0, true, true, programState().Settings);
            sum += GetWorstTeacherPlanChange(p.plan, 1, s, false, programState().Settings);
            sum += EvaluateTeacherPlanWithUnit(p.plan, 1, second, false, s, programState().Settings);
            sum += RateTeacherMoveChange(p.plan, 1, slot(1, 1), s, programState().Settings);
            sum += ScoreTeacherPlanChange(p.plan, second, s, programState().Settings);
            sum += RateAdjacentSubjects(p.plan, 1, s);
        }
        for (std::size_t d = 1; d <= 5; ++d)
            sum += RateClassDayLoad(p.plan, 1, d);
        return sum + TeacherFillLevel(p.plan, 1) + EvaluateTeacherPlan(p.plan, 1, programState().Settings);
    };
    const std::int32_t first = rateAll(); // anything built once on first use is built now
    const std::size_t before = testing_support::AllocationsSoFar();
    const std::int32_t again = rateAll();
    EXPECT_EQ(testing_support::AllocationsSoFar() - before, 0u);
    EXPECT_EQ(again, first);
}

TEST_F(PlacementRatings, FillLevel)
{
    // min(10, (3*placed - weekly)*10 div weekly), the largest over the ring, from -1.
    const std::vector<std::tuple<int, int, std::int32_t>> cases = {
        {12, 4, 0}, {12, 3, -1}, {12, 6, 5}, {12, 8, 10}, {12, 12, 10}, {0, 5, -1},
    };
    for (const auto& [weekly, placed, expected] : cases) {
        p.teacher(1).Wochenstunden = static_cast<std::uint16_t>(weekly);
        p.teacher(1).VerplanteStunden = static_cast<std::uint16_t>(placed);
        EXPECT_EQ(TeacherFillLevel(p.plan, 1), expected) << weekly << " " << placed;
    }
    p.teacher(1).Wochenstunden = 12;
    p.teacher(1).VerplanteStunden = 6;
    p.teacher(2).Wochenstunden = 12;
    p.teacher(2).VerplanteStunden = 8;
    couple(1, second);
    EXPECT_EQ(TeacherFillLevel(p.plan, 1), 10);
    EXPECT_EQ(TeacherFillLevel(p.plan, 0), -1);
}

TEST_F(PlacementRatings, PlacementRating)
{
    const auto before = snapshot();
    std::int32_t v = 3;
    std::int32_t l = -10;
    bool neighbours = true;
    bool longAfternoon = true;
    // Both parts off: faktor_v * 0 + (-10 div 3) * 1.
    programState().Settings.mitvbew = false;
    programState().Settings.mitlbew = false;
    EXPECT_EQ(RateUnitPlacement(p.plan, 1, slot(1, 7), v, l, neighbours, longAfternoon, 0, false, false, programState().Settings), -3);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(l, -10);
    EXPECT_FALSE(neighbours);

    // Both on. Subject 1 has no rating: v = 0. Fill level min(10, 20) = 10: l = -123 * 10 div 10;
    // result 0 + (-123 div 3) = -41. A slot wish of -25 lowers v by min(2, 2): 2*(-2)*2 - 41 = -49.
    programState().Settings.mitvbew = true;
    programState().Settings.mitlbew = true;
    v = 0;
    EXPECT_EQ(RateUnitPlacement(p.plan, 1, slot(1, 7), v, l, neighbours, longAfternoon, 0, false, false, programState().Settings), -41);
    EXPECT_EQ(l, -123);
    v = 0;
    EXPECT_EQ(RateUnitPlacement(p.plan, 1, slot(1, 7), v, l, neighbours, longAfternoon, -25, false, false, programState().Settings), -49);
    EXPECT_EQ(v, -2);

    // A teacher who has placed a third of the hours or less: no teacher value unless forced.
    p.teacher(1).VerplanteStunden = 3;
    v = 0;
    EXPECT_EQ(RateUnitPlacement(p.plan, 1, slot(1, 7), v, l, neighbours, longAfternoon, 0, false, false, programState().Settings), 0);
    EXPECT_EQ(l, 0);
    p.teacher(1).VerplanteStunden = 10;
    EXPECT_TRUE(same(p.plan, *before));

    // Distribution only: unit 3 (one hour, rating 1, nothing placed) at Mon 7 grades 4: v = 0 - 4,
    // 2*(-4)*4 = -32; with a wish of -15 v = -5: -50.
    programState().Settings.mitlbew = false;
    p.plan.Einheiten[second]->Wochenstunden = 1;
    p.plan.Faecher[1]->Fachflags = 1;
    l = 0;
    v = 0;
    EXPECT_EQ(RateUnitPlacement(p.plan, second, slot(1, 7), v, l, neighbours, longAfternoon, 0, false, true, programState().Settings), -32);
    v = 0;
    EXPECT_EQ(RateUnitPlacement(p.plan, second, slot(1, 7), v, l, neighbours, longAfternoon, -15, false, true, programState().Settings), -50);
}

TEST_F(PlacementRatings, RatesByTheSettingsGiven)
{
    // Unit 3 as in "distribution only" above, so that mitvbew changes its rating; teacher 1's
    // week rates otherwise in the earlier version.
    p.plan.Einheiten[second]->Wochenstunden = 1;
    p.plan.Faecher[1]->Fachflags = 1;
    ProgramSettings& own = programState().Settings;
    own.mitvbew = own.mitlbew = true;
    own.faktor_v = 2;
    own.faktor_l = 1;
    own.faktor_d = 3;
    rating_fixtures::ExpectRatingsFollowTheSettingsGiven(
        {{"faktor_v", [](ProgramSettings& s) { s.faktor_v = 1; }},
         {"faktor_l", [](ProgramSettings& s) { s.faktor_l = 2; }},
         {"faktor_d", [](ProgramSettings& s) { s.faktor_d = 4; }},
         {"mitvbew", [](ProgramSettings& s) { s.mitvbew = false; }},
         {"mitlbew", [](ProgramSettings& s) { s.mitlbew = false; }},
         {"AlteLPlanbewertung", [](ProgramSettings& s) { s.AlteLPlanbewertung = true; }}},
        [&](const ProgramSettings& s) {
            std::int32_t v = 0, l = 0, v2 = 0, l2 = 0;
            bool neighbours = false, longAfternoon = false;
            const std::int32_t first = RateUnitPlacement(p.plan, 1, slot(1, 7), v, l, neighbours, longAfternoon, 0,
                                                         false, false, s);
            const std::int32_t other = RateUnitPlacement(p.plan, second, slot(1, 7), v2, l2, neighbours, longAfternoon,
                                                         -15, false, true, s);
            return std::vector<std::int32_t>{CombinePlacementRatings(-3, 9, s),
                                             first,
                                             v,
                                             l,
                                             other,
                                             v2,
                                             l2,
                                             GetWorstTeacherPlanChange(p.plan, 1, slot(1, 7), false, s),
                                             EvaluateTeacherPlanWithUnit(p.plan, 1, 1, true, slot(1, 7), s),
                                             RateTeacherMoveChange(p.plan, 1, slot(1, 3), slot(1, 6), s),
                                             ScoreTeacherPlanChange(p.plan, 1, slot(1, 7), s)};
        });
}

TEST_F(PlacementRatings, AdjacentSubjects)
{
    // Subjects: 1 Merkmal 1 rating 1 (the rated unit's), 2 Merkmal 1 rating 2, 3 Merkmal 2 rating 1.
    plan_fixtures::AddSubjects(p.plan, {"S2", "S3"});
    p.plan.Faecher[1]->Merkmal = 1;
    p.plan.Faecher[1]->Fachflags = 1;
    p.plan.Faecher[2]->Merkmal = 1;
    p.plan.Faecher[2]->Fachflags = 2;
    p.plan.Faecher[3]->Merkmal = 2;
    p.plan.Faecher[3]->Fachflags = 1;
    const std::uint16_t a = plan_fixtures::AddUnit(p.plan, 2, 1, 2);
    const std::uint16_t b = plan_fixtures::AddUnit(p.plan, 2, 1, 3);
    tkla2& k = *p.plan.Klassen[1];
    k.Plan[slot(1, 1)] = static_cast<std::int16_t>(a);
    k.Plan[slot(1, 3)] = static_cast<std::int16_t>(b);

    // Mon 2: before it unit a, same Merkmal: -8; after it unit b, same rating 1: -(1 + 1).
    EXPECT_EQ(RateAdjacentSubjects(p.plan, 1, slot(1, 2)), -10);
    // Mon 4: b before it: -2; nothing after.
    EXPECT_EQ(RateAdjacentSubjects(p.plan, 1, slot(1, 4)), -2);
    // Mon 6 ends the morning: only period 5 (free) is looked at.
    EXPECT_EQ(RateAdjacentSubjects(p.plan, 1, slot(1, 6)), 0);
    // A neighbour of the same coupling does not count.
    couple(1, a);
    EXPECT_EQ(RateAdjacentSubjects(p.plan, 1, slot(1, 2)), -2);
    p.plan.Faecher[1]->Merkmal = 0;
    EXPECT_EQ(RateAdjacentSubjects(p.plan, 1, slot(1, 2)), 0);
}

TEST_F(PlacementRatings, ClassDayLoad)
{
    plan_fixtures::AddSubjects(p.plan, {"S2", "S3"});
    p.plan.Faecher[2]->Fachflags = 2;
    p.plan.Faecher[3]->Fachflags = 1;
    const std::uint16_t light = plan_fixtures::AddUnit(p.plan, 2, 1, 3);
    const std::uint16_t heavy = plan_fixtures::AddUnit(p.plan, 2, 1, 2);
    tkla2& k = *p.plan.Klassen[1];
    k.Wochenstunden = 20;
    k.Konzentrationslast = 20;
    for (std::size_t period = 1; period <= 4; ++period)
        k.Plan[slot(1, period)] = static_cast<std::int16_t>(light);
    k.Plan[slot(1, 7)] = static_cast<std::int16_t>(heavy);
    k.Plan[slot(1, 8)] = 0; // periods 9 and 10 stay blocked
    // a = 2 afternoon periods free or taught (7, 8) + ratings 4*1 + 2 = 8; b = 5:
    // (8*20 - 5*20)*100 div 20 = 300.
    EXPECT_EQ(RateClassDayLoad(p.plan, 1, 1), 300);
    EXPECT_EQ(RateClassDayLoad(p.plan, 0, 1), 0);
    k.Wochenstunden = 0;
    EXPECT_EQ(RateClassDayLoad(p.plan, 1, 1), -10000); // (0 - 100)*100 div max(1, 0)
}

TEST_F(PlacementRatings, TimeWishesOfTheCoupling)
{
    plan_fixtures::AddSubjects(p.plan, {"S2"});
    p.plan.Einheiten[second]->Fach = 2;
    couple(1, second);
    // Mon 2: class 1 +1 (once, though both units have it), teacher 1 -2, teacher 2 +3,
    // subject 1 +1, subject 2 -1: 2*1 + 2*(-2 + 3) + (1 - 1) = 4.
    SetTimeWish(p.plan, 1, 1, 2, 1, 1);
    SetTimeWish(p.plan, 2, 1, 2, 1, -2);
    SetTimeWish(p.plan, 2, 2, 2, 1, 3);
    SetTimeWish(p.plan, 4, 1, 2, 1, 1);
    SetTimeWish(p.plan, 4, 2, 2, 1, -1);
    CouplingTimeWishes sums;
    EXPECT_EQ(SumCouplingTimeWishes(p.plan, 1, slot(1, 2), sums), 4);
    EXPECT_EQ(sums.classes, 1);
    EXPECT_EQ(sums.teachers, 1);
    EXPECT_EQ(sums.subjects, 0);
    EXPECT_EQ(SumCouplingTimeWishes(p.plan, 1, 0, sums), 0);
}

TEST_F(PlacementRatings, ClassLessonMovesWithoutGaps)
{
    // Class 1: Mon 1-6 and Fri 1-6 taught, Mon 7-9 taught, the rest free (afternoons blocked).
    tkla2& k = *p.plan.Klassen[1];
    for (std::size_t period = 1; period <= 6; ++period) {
        k.Plan[slot(1, period)] = 1;
        k.Plan[slot(5, period)] = 1;
    }
    for (std::size_t period = 7; period <= 9; ++period)
        k.Plan[slot(1, period)] = 1;
    struct Case {
        const char* name;
        std::size_t from, to;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"last lesson of the morning", slot(1, 6), slot(2, 1), true},
        {"leaves a hole before period 6", slot(1, 5), slot(2, 1), false},
        {"core period", slot(1, 3), slot(2, 1), false},
        {"target after a free period", slot(1, 6), slot(2, 3), false},
        {"target taken", slot(1, 6), slot(1, 1), true},
        {"nothing to move", slot(2, 1), slot(2, 3), true},
        {"afternoon lesson between two", slot(1, 8), slot(2, 1), false},
        {"last afternoon lesson", slot(1, 9), slot(2, 1), true},
        {"last morning slot of the week", slot(5, 6), slot(2, 1), true},
        {"before the last morning slot", slot(5, 5), slot(2, 1), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CanMoveClassLessonWithoutGap(p.plan, 1, c.from, c.to), c.expected) << c.name;
    EXPECT_EQ(slot(5, 6), p.plan.MorgenSlotZahl);
    k.Klassenflags = 0x80;
    EXPECT_TRUE(CanMoveClassLessonWithoutGap(p.plan, 1, slot(1, 3), slot(2, 3)));
}

TEST_F(PlacementRatings, ClassGaps)
{
    tkla2& k = *p.plan.Klassen[1];
    const char* week[] = {"LL.LL.L", "LLLL", "LLLL", "LLLL", "LLLL"};
    for (std::size_t d = 1; d <= 5; ++d)
        for (std::size_t i = 0; week[d - 1][i]; ++i)
            k.Plan[slot(d, i + 1)] = RatingPlan::entryFor(week[d - 1][i]);
    EXPECT_TRUE(IsClassGapAt(p.plan, 1, slot(1, 3)));
    EXPECT_FALSE(IsClassGapAt(p.plan, 1, slot(1, 6))); // the afternoon is another run
    EXPECT_FALSE(IsClassGapAt(p.plan, 1, slot(1, 2)));
    EXPECT_FALSE(IsClassGapAt(p.plan, 1, slot(2, 5)));
    EXPECT_TRUE(HasClassGaps(p.plan, 1));
    k.Plan[slot(1, 3)] = 1;
    EXPECT_FALSE(HasClassGaps(p.plan, 1));
    k.Plan[slot(2, 4)] = 0; // a free core period
    EXPECT_TRUE(HasClassGaps(p.plan, 1));
    programState().Kernstundengrenze = 4;
    EXPECT_FALSE(HasClassGaps(p.plan, 1));
}

TEST_F(PlacementRatings, SingleHourMoves)
{
    BuildTimeSettingSlotSets(p.plan);
    const std::size_t from = slot(1, 1);
    const std::size_t to = slot(1, 2);
    TEinheit& u = *p.plan.Einheiten[1];
    EXPECT_TRUE(CanMoveSingleHourUnit(p.plan, 1, from, to));
    u.Zeitvorgabe = kZeitMorgens;
    EXPECT_TRUE(CanMoveSingleHourUnit(p.plan, 1, from, to));
    EXPECT_FALSE(CanMoveSingleHourUnit(p.plan, 1, from, slot(1, 7)));
    u.Zeitvorgabe = 0;
    u.Blockgroesse = 2;
    EXPECT_FALSE(CanMoveSingleHourUnit(p.plan, 1, from, to));
    u.Blockgroesse = 1;
    u.Flags = 0x80;
    EXPECT_FALSE(CanMoveSingleHourUnit(p.plan, 1, from, to));
    u.Flags = 0;
    p.plan.Klassen[1]->Slotflags[to] = kSlotflagPseudo;
    EXPECT_FALSE(CanMoveSingleHourUnit(p.plan, 1, from, to));
    p.plan.Klassen[1]->Slotflags[to] = 0;
    FixUnitAtSlot(p.plan, 1, from);
    EXPECT_FALSE(CanMoveSingleHourUnit(p.plan, 1, from, to));
    EXPECT_TRUE(CanMoveSingleHourUnit(p.plan, 1, slot(1, 3), to));
    p.plan.Klassen[1]->Klassenflags = 0x80;
    EXPECT_FALSE(CanMoveSingleHourUnit(p.plan, 1, slot(1, 3), to));
}

TEST_F(PlacementRatings, RoomRequirementsOfTheCoupling)
{
    couple(1, second);
    TEinheit& partner = *p.plan.Einheiten[second];
    EXPECT_FALSE(HasCouplingRoomRequirement(p.plan, 1, 7, programState().Settings));
    partner.Raum = 1;
    EXPECT_TRUE(HasCouplingRoomRequirement(p.plan, 1, 1, programState().Settings));
    EXPECT_FALSE(HasCouplingRoomRequirement(p.plan, 1, 2, programState().Settings));
    partner.Raum = 0;
    partner.Fachraumgruppe = 1;
    EXPECT_TRUE(HasCouplingRoomRequirement(p.plan, 1, 2, programState().Settings));
    partner.Fachraumgruppe = 0;
    // Teacher-room principle: class flag R and a teacher with a room of their own.
    p.plan.Klassen[1]->Klassenflags = 0x800;
    p.teacher(2).Lehrerraum = 1;
    EXPECT_TRUE(HasCouplingRoomRequirement(p.plan, 1, 4, programState().Settings));
    programState().Settings.LRaumfix = 0;
    EXPECT_FALSE(HasCouplingRoomRequirement(p.plan, 1, 4, programState().Settings));
    programState().Settings.LRaumfix = 1;
    p.plan.Klassen[1]->Klassenflags = 0;
    EXPECT_FALSE(HasCouplingRoomRequirement(p.plan, 1, 4, programState().Settings));
}

} // namespace
