// Teacher-plan evaluation of small weeks whose values are worked out by hand below each case.
// Unless a case says otherwise: H = P = 10, A = 5 days, MaxTagesspanne 7, MaxHohlstunden 5,
// MaxStundenProTag 6, MaxNachmittage 3, teacher flag N set, LB_nachmittag on, no wishes, and
// an hour's lunch pause after period 6 (so morning and afternoon blocks are separate).

#include "rating_fixtures.h"

#include "plandata/teacher_evaluation.h"
#include "plandata/time_wishes.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace korva;
using rating_fixtures::RatingPlan;
using rating_fixtures::Weights;

using Component = std::int32_t TeacherPlanComponents::*;

struct CurrentCase {
    const char* name;
    Weights weights;
    std::vector<std::string> week;
    std::int32_t expected;
    std::vector<std::pair<Component, std::int32_t>> components;
};

class TeacherEvaluation : public ::testing::Test {
protected:
    void SetUp() override { rating_fixtures::ResetRatingSettings(); }
    void TearDown() override { rating_fixtures::ResetRatingSettings(); }

    static void setWeek(RatingPlan& p, const std::vector<std::string>& week)
    {
        TLehrer& t = p.teacher();
        std::fill(t.Plan.begin(), t.Plan.end(), std::int16_t{0});
        for (std::size_t d = 0; d < week.size(); ++d)
            for (std::size_t i = 0; i < week[d].size(); ++i)
                t.Plan[p.plan.slotAt(d + 1, i + 1)] = RatingPlan::entryFor(week[d][i]);
    }

    static void expectCurrent(const CurrentCase& c, RatingPlan& p)
    {
        p.setWeights(c.weights);
        setWeek(p, c.week);
        TeacherPlanComponents parts;
        EXPECT_EQ(RateTeacherPlan(p.plan, 1, parts, programState().Settings), c.expected) << c.name;
        for (const auto& [member, value] : c.components)
            EXPECT_EQ(parts.*member, value) << c.name;
    }
};

Weights with(std::initializer_list<std::pair<int Weights::*, int>> values)
{
    Weights w;
    for (const auto& [member, value] : values)
        w.*member = value;
    return w;
}

using C = TeacherPlanComponents;
using W = Weights;

TEST_F(TeacherEvaluation, CurrentVersionMatchesHandComputedWeeks)
{
    const std::vector<CurrentCase> cases = {
        // Mon 1,2,_,4,5: G1 = 1, X = 0. gap = ((1*(0+20) + 20*0) - 16) * 14 * (10+20) div 100 = 16.
        // T = 5*16 = 80 -> 8. Late-start periods 0: early = 200. Early finishes Mon 1 + Tue 3 + Wed 3
        // = 7: late = max(0, 190 - 7*520 div 10) = 0. Distribution: sum max(0, 5*B - 10) =
        // 10+5+5 = 20, * 60 div 5 = 240 (weight 0).
        {"single gap", with({{&W::luecke, 5}}), {"LL.LL", "LLL", "LLL"}, 8,
         {{&C::gapMeasure, 16}, {&C::earlyStartMeasure, 200}, {&C::lateEndMeasure, 0}, {&C::distributionMeasure, 240}}},
        // Double gap at periods 3-4: G2 = 1, X = 2; Dg = 2. gap = (0 + (20-6)*2 - 16) * 420 div 100 = 50; T = 250.
        {"double gap", with({{&W::luecke, 5}, {&W::doppelluecke, 2}}), {"LL..LL", "LLL", "LLL"}, 25,
         {{&C::gapMeasure, 50}}},
        // Zusatzgewicht 2 takes Dg back to 0: gap = (20*2 - 16) * 420 div 100 = 100; T = 500.
        {"double gap, extra weight", with({{&W::luecke, 5}, {&W::doppelluecke, 2}, {&W::zusatz, 2}}),
         {"LL..LL", "LLL", "LLL"}, 50, {{&C::gapMeasure, 100}}},
        // One late-start period (Mon 1): early = 200 - 1*520 div 10 = 148; T = 5*148 = 740.
        {"late start", with({{&W::frueh, 5}}), {".LLLL", "LLL", "LLL"}, 74, {{&C::earlyStartMeasure, 148}}},
        // A negative weight rewards it: T = -740, then max(0, T) = 0.
        {"late start wanted", with({{&W::frueh, -5}}), {".LLLL", "LLL", "LLL"}, 0, {{&C::earlyStartMeasure, 148}}},
        // Early finishes Mon 1 (period 6) + Tue 1: late = 190 - 2*520 div 10 = 86; T = 430.
        {"early finish", with({{&W::spaet, 5}}), {"LLLLL", "LLLLL"}, 43, {{&C::lateEndMeasure, 86}}},
        // Mon ends its morning at 4 and teaches in period 8: no early finish on Mon; Tue 1. The
        // afternoon counts 2 (period 8 is no lunch-break kind), halved 1: late = 190 - 0 = 190.
        // Midday: 8 - 4 - 2 = 2 -> T += 50*2. T = 5*190 + 100 = 1050.
        {"afternoon lesson", with({{&W::spaet, 5}}), {"LLLL...L", "LLLLL"}, 105, {{&C::lateEndMeasure, 190}}},
        // C3 = 2, C4 = 1, Blockgewicht 2: block = 30*(2 + 3*1) = 150; T = 2*150 = 300.
        {"blocks, heavy weight", with({{&W::block, 2}}), {"LLLL", "LLL", "LLL"}, 30, {{&C::blockMeasure, 150}}},
        // Blockgewicht 1: three-blocks are free, C4 counts once: block = 30; T = 30.
        {"blocks, light weight", with({{&W::block, 1}}), {"LLLL", "LLL", "LLL"}, 3, {{&C::blockMeasure, 30}}},
        // Verteilungsgewicht 1, M = 70: sum max(0, 5*B - 10) = 15+5+0 = 20; 20*70 div 5 = 280.
        {"distribution", with({{&W::verteilung, 1}}), {"LLLLL", "LLL", "LL"}, 28, {{&C::distributionMeasure, 280}}},
        // One free day: A = 4; sum max(0, 4*B - 10) = 10+2+0 = 12; 12*70 div 4 = 210.
        {"distribution with a free day", with({{&W::verteilung, 1}, {&W::freieTage, 1}}), {"LLLLL", "LLL", "LL"}, 21,
         {{&C::distributionMeasure, 210}}},
        // Two one-lesson days (H - P < 4): sum = 10+10 = 20, 20*70 div (5-2) = 466; T = 466 + 150*2 = 766.
        {"one-lesson days", with({{&W::verteilung, 1}}), {"LLLL", "LLLL", "L", "L"}, 76,
         {{&C::distributionMeasure, 466}}},
        // MaxHohlstunden 0, G1 = 2: excess1 = excess2 = 2, f = 20*10 div 10 - 13 = 7, penalty =
        // 10*2*7 + 40*2*2 = 300. gap = (40 - 16)*14*30 div 100 = 100. T = 100 + 300 = 400.
        {"gap excess", with({{&W::luecke, 1}, {&W::maxHohlstunden, 0}}), {"L.L.L", "LLL", "LLLL"}, 40,
         {{&C::gapMeasure, 100}, {&C::gapExcessPenalty, 300}}},
        // H = 12: excess1 = 2 - 2 div 2 = 1, excess2 = 2 - 2 = 0, f = 200 div 12 - 13 = 3,
        // penalty = 10*1*3 = 30. gap = 24*14*(12+20) div 144 = 74. T = 104.
        {"gap excess with open hours", with({{&W::luecke, 1}, {&W::maxHohlstunden, 0}, {&W::H, 12}}),
         {"L.L.L", "LLL", "LLLL"}, 10, {{&C::gapMeasure, 74}, {&C::gapExcessPenalty, 30}}},
        // Mon 1-3 and 8-9 with flag N: midday excess 8 - 3 - 2 = 3 -> T += 150. Span 9 - 1 = 8 > 7:
        // S = 100, span = 4*100 = 400, then 400*4 div 20 = 80. T = 150 + 80 = 230.
        {"lunch-break gap", with({{&W::luecke, 1}}), {"LLL....LL", "LLL", "LL"}, 23, {{&C::spanMeasure, 80}}},
        // Without flag N the midday is no excess, and the long pause shortens the span: g = 5,
        // t = (5-3)*100 - 0 = 200, u = 3*100*0 div 30 = 0, S = 100 - 200 < 0 -> span 0.
        {"lunch-break gap without noon rule", with({{&W::luecke, 1}, {&W::noonRule, 0}}), {"LLL....LL", "LLL", "LL"},
         0, {{&C::spanMeasure, 0}}},
        // H = 40, Mon 1 and 8-10: S = (9-7)*100 = 200; g = 7, t = 400 - 30*100*6 div 35 = -114,
        // u = 5*100*30 div 30 = 500, t - u < 0: S stays 200, span 800 -> 800*4 div 20 = 160.
        {"long day without noon rule", with({{&W::luecke, 1}, {&W::noonRule, 0}, {&W::H, 40}}),
         {"L......LLL", "LLL", "LLL"}, 16, {{&C::spanMeasure, 160}}},
        // MaxStundenProTag 4, Mon 6 lessons: (6-4)^2 = 4 -> 10*50*4 div 10 = 200.
        {"day maximum", with({{&W::luecke, 1}, {&W::maxStundenProTag, 4}}), {"LLLLLL", "LLLL"}, 20,
         {{&C::dayMaximumMeasure, 200}}},
        // Three afternoons counting 2 each, halved 3; MaxNachmittage 1: 3 - 1 = 2 -> 200*2*2 = 800.
        {"afternoons", with({{&W::luecke, 1}, {&W::maxNachmittage, 1}, {&W::noonRule, 0}, {&W::H, 11}, {&W::P, 11}}),
         {"LL....LL", "LL....LL", "LL....L"}, 80, {{&C::afternoonMeasure, 800}}},
        // Five mornings and five afternoons (10 counts, halved 5), MaxNachmittage 5, H = P = 20:
        // 60*10 - max(80*5, 17*20) = 200 -> T = 3*200 = 600.
        {"half-day excess", with({{&W::luecke, 1}, {&W::maxNachmittage, 5}, {&W::noonRule, 0}, {&W::H, 20}, {&W::P, 20}}),
         {"LL....LL", "LL....LL", "LL....LL", "LL....LL", "LL....LL"}, 60, {}},
        // With a free day: 600 - max(320, 340) = 260 -> T = 780.
        {"half-day excess with a free day",
         with({{&W::luecke, 1}, {&W::maxNachmittage, 5}, {&W::freieTage, 1}, {&W::noonRule, 0}, {&W::H, 20}, {&W::P, 20}}),
         {"LL....LL", "LL....LL", "LL....LL", "LL....LL", "LL....LL"}, 78, {}},
        // H = 170 and MaxStundenProTag 0: 5 days of 10 lessons: 170*50*500 div 2 > 50000 -> 5000.
        {"limit", with({{&W::luecke, 1}, {&W::maxStundenProTag, 0}, {&W::H, 170}, {&W::P, 2}}),
         {"LLLLLLLLLL", "LLLLLLLLLL", "LLLLLLLLLL", "LLLLLLLLLL", "LLLLLLLLLL"}, 5000, {}},
        {"too many hours", with({{&W::luecke, 1}, {&W::H, 171}}), {"L.L.L"}, 0, {}},
        {"no hours", with({{&W::luecke, 1}, {&W::H, 0}}), {"L.L.L"}, 0, {}},
        {"no weights", with({}), {"L.L.L", "LLLLLL", "LL.....LLL"}, 0, {}},
    };
    for (const CurrentCase& c : cases) {
        RatingPlan p;
        expectCurrent(c, p);
    }
}

TEST_F(TeacherEvaluation, ShortLunchPauseJoinsMorningAndAfternoonBlocks)
{
    // Periods 5-8 with a pause of 30 minutes or less are one block of 4: 30*1 = 30 -> 3.
    for (const auto& [pause, expected] : std::vector<std::pair<int, int>>{{0, 3}, {30, 3}, {31, 0}, {60, 0}}) {
        RatingPlan p;
        p.setLunchPause(pause);
        expectCurrent({"lunch pause", with({{&W::block, 1}, {&W::H, 4}, {&W::P, 4}}), {"....LLLL"}, expected, {}}, p);
    }
}

TEST_F(TeacherEvaluation, EntriesCountAsLessonGapOrNeither)
{
    // Lückengewicht 1, Blockgewicht 1, Mon 1,2,x,4,5, Tue and Wed 1-3.
    struct Case {
        char entry;
        std::int32_t gap;
        std::int32_t block;
    };
    const std::vector<Case> cases = {
        {'.', 16, 0},  // free: G1 = 1 -> 16; blocks 2+2
        {'H', 16, 0},  // office hour (H): like a gap
        {'F', 16, 0},  // free-day mark (H): like a gap
        {'I', 16, 0},  // a unit left out of the rating: like a gap
        {'B', 0, 0},   // blocked: ends the block, no gap
        {'U', 0, 120}, // staff council (U): a lesson; one block of 5: 30*4 = 120
    };
    for (const Case& c : cases) {
        RatingPlan p;
        expectCurrent({"entry", with({{&W::luecke, 1}, {&W::block, 1}}), {std::string("LL") + c.entry + "LL", "LLL", "LLL"},
                       (c.gap + c.block) / 10, {{&C::gapMeasure, c.gap}, {&C::blockMeasure, c.block}}},
                      p);
    }
}

TEST_F(TeacherEvaluation, LunchBreakPeriodMakesAShortAfternoon)
{
    // As "afternoons", with period 7 of every day a lunch-break kind: Wed ends in period 7
    // (at most 2 after the morning's end) and counts 1: 2+2+1 = 5, halved 2; 2 - 1 = 1 -> 200.
    RatingPlan p;
    for (std::size_t d = 1; d <= 5; ++d)
        p.plan.Stundenart[d][7] = kStundenartNachmittagMP;
    expectCurrent({"lunch-break kind",
                   with({{&W::luecke, 1}, {&W::maxNachmittage, 1}, {&W::noonRule, 0}, {&W::H, 11}, {&W::P, 11}}),
                   {"LL....LL", "LL....LL", "LL....L"}, 20, {{&C::afternoonMeasure, 200}}},
                  p);
}

TEST_F(TeacherEvaluation, MiddayExcessOnlyWithTheSetting)
{
    // The lunch-break gap week without LB_nachmittag: only the span, 80 -> 8.
    programState().Settings.LB_nachmittag = false;
    RatingPlan p;
    expectCurrent({"no midday rule", with({{&W::luecke, 1}}), {"LLL....LL", "LLL", "LL"}, 8, {}}, p);
}

TEST_F(TeacherEvaluation, RatesByTheSettingsGiven)
{
    // The lunch-break gap week: its midday excess counts only with LB_nachmittag, and the
    // earlier version rates it otherwise.
    RatingPlan p;
    p.setWeights(with({{&W::luecke, 1}}));
    setWeek(p, {"LLL....LL", "LLL", "LL"});
    rating_fixtures::ExpectRatingsFollowTheSettingsGiven(
        {{"AlteLPlanbewertung", [](ProgramSettings& s) { s.AlteLPlanbewertung = !s.AlteLPlanbewertung; }},
         {"LB_nachmittag", [](ProgramSettings& s) { s.LB_nachmittag = !s.LB_nachmittag; }}},
        [&](const ProgramSettings& s) {
            TeacherPlanComponents parts;
            TeacherPlanComponentsOld oldParts;
            return std::vector<std::int32_t>{EvaluateTeacherPlan(p.plan, 1, s), RateTeacherPlan(p.plan, 1, s),
                                             RateTeacherPlan(p.plan, 1, parts, s), RateTeacherPlanOld(p.plan, 1, s),
                                             RateTeacherPlanOld(p.plan, 1, oldParts, s), parts.spanMeasure};
        });
}

TEST_F(TeacherEvaluation, WishScore)
{
    RatingPlan p;
    p.setWeights(with({{&W::H, 4}, {&W::P, 4}}));
    setWeek(p, {"LL", "..LL"});
    // Mon 1: -3 with a lesson 500; Mon 2: +2 with a lesson -10; Tue 1: +3 free 15; Tue 2: -1 free -2.
    SetTimeWish(p.plan, 2, 1, 1, 1, -3);
    SetTimeWish(p.plan, 2, 1, 2, 1, 2);
    SetTimeWish(p.plan, 2, 1, 1, 2, 3);
    SetTimeWish(p.plan, 2, 1, 2, 2, -1);
    EXPECT_EQ(TeacherWishScore(p.plan, 1), 503);
    // All weights 0: the day scan does not run and T is the wish score alone.
    TeacherPlanComponents parts;
    EXPECT_EQ(RateTeacherPlan(p.plan, 1, parts, programState().Settings), 50);
    EXPECT_EQ(parts.wishScore, 503);

    // Five lessons at +3 wishes: 5*(-20) = -100, held at -90; the rating stays 0.
    RatingPlan q;
    q.setWeights(with({{&W::H, 5}, {&W::P, 5}}));
    setWeek(q, {"LLLLL"});
    for (std::size_t period = 1; period <= 5; ++period)
        SetTimeWish(q.plan, 2, 1, period, 1, 3);
    EXPECT_EQ(TeacherWishScore(q.plan, 1), -90);
    EXPECT_EQ(RateTeacherPlan(q.plan, 1, programState().Settings), 0);
}

struct OldCase {
    const char* name;
    Weights weights;
    std::vector<std::string> week;
    std::int32_t expected;
    std::int32_t gap;
    std::int32_t growth;
};

TEST_F(TeacherEvaluation, EarlierVersionMatchesHandComputedWeeks)
{
    const std::vector<OldCase> cases = {
        // G1 = 1: gap = (1*20 + 0)*32 div 10 = 64; T = 5*64 = 320.
        {"single gap", with({{&W::luecke, 5}}), {"LL.LL", "LLL", "LLL"}, 32, 64, 0},
        // A blocked period counts as a gap here: the same 64; T = 64.
        {"blocked is a gap", with({{&W::luecke, 1}}), {"LLBLL", "LLL", "LLL"}, 6, 64, 0},
        // G1 = 2, MaxHohlstunden 0: excess 2, 3H = 30 < 4P = 40, f = 20 - 13 = 7: T += 1*2*10*49 = 980;
        // gap = 40*32 div 10 = 128. T = 1108.
        {"growth factor", with({{&W::luecke, 1}, {&W::maxHohlstunden, 0}}), {"L.L.L", "LLL", "LLLL"}, 110, 128, 7},
        // Blockgewicht 3: (C3 + 2*C4)*300 div 10 = (2 + 2)*30 = 120; T = 360, W = 3.
        {"blocks", with({{&W::block, 3}}), {"LLLL", "LLL", "LLL"}, 36, 0, 0},
        // D = 3: sum max(0, 3*B - 10) = 5; 5*70 div 3 = 116.
        {"distribution", with({{&W::verteilung, 1}}), {"LLLLL", "LLL", "LL"}, 11, 0, 0},
        // Early finishes Mon 2 (periods 6, 5) + Tue 1, one teaching afternoon: late = 190 - 2*520 div 10 = 86.
        {"early finish", with({{&W::spaet, 5}}), {"LLLL...L", "LLLLL"}, 43, 0, 0},
        // Two single gaps a day: G1 = 10, excess 10, f = 7, T += 5*10*10*49: above 2550 -> 255.
        {"limit", with({{&W::luecke, 5}, {&W::maxHohlstunden, 0}, {&W::H, 15}, {&W::P, 15}}),
         {"L.L.L", "L.L.L", "L.L.L", "L.L.L", "L.L.L"}, 255, 0, 7},
        {"no weights", with({}), {"L.L.L", "LLL"}, 0, 0, 0},
        {"one hour placed", with({{&W::luecke, 5}, {&W::P, 1}}), {"L.L.L"}, 0, 0, 0},
        {"one weekly hour", with({{&W::luecke, 5}, {&W::H, 1}}), {"L.L.L"}, 0, 0, 0},
        {"too many hours", with({{&W::luecke, 5}, {&W::H, 171}}), {"L.L.L"}, 0, 0, 0},
    };
    for (const OldCase& c : cases) {
        RatingPlan p;
        p.setWeights(c.weights);
        setWeek(p, c.week);
        TeacherPlanComponentsOld parts;
        EXPECT_EQ(RateTeacherPlanOld(p.plan, 1, parts, programState().Settings), c.expected) << c.name;
        if (c.expected != 255 && c.expected != 0) {
            EXPECT_EQ(parts.gapMeasure, c.gap) << c.name;
        }
        EXPECT_EQ(parts.growthFactor, c.growth) << c.name;
    }
}

TEST_F(TeacherEvaluation, SettingChoosesTheVersion)
{
    RatingPlan p;
    p.setWeights(with({{&W::luecke, 5}}));
    setWeek(p, {"LL.LL", "LLL", "LLL"});
    EXPECT_EQ(EvaluateTeacherPlan(p.plan, 1, programState().Settings), 8);
    programState().Settings.AlteLPlanbewertung = true;
    EXPECT_EQ(EvaluateTeacherPlan(p.plan, 1, programState().Settings), 32);
    EXPECT_EQ(EvaluateTeacherPlan(p.plan, 0, programState().Settings), 0);
    EXPECT_EQ(EvaluateTeacherPlan(p.plan, 99, programState().Settings), 0);
}

TEST_F(TeacherEvaluation, DamagedWeekNeverCrashes)
{
    // Entries beyond the units and the special hours, a week grid with no slots and a plan
    // array shorter than the week: every division is guarded and every index checked.
    RatingPlan p;
    p.setWeights(with({{&W::luecke, 5}, {&W::block, 3}, {&W::verteilung, 2}, {&W::freieTage, 5}, {&W::P, 200}}));
    TLehrer& t = p.teacher();
    t.Plan[1] = 30000;
    t.Plan[2] = -30000;
    t.Plan[3] = -100;
    for (bool old : {false, true}) {
        programState().Settings.AlteLPlanbewertung = old;
        const std::int32_t v = EvaluateTeacherPlan(p.plan, 1, programState().Settings);
        EXPECT_GE(v, 0);
        EXPECT_LE(v, old ? 255 : 5000);
    }
    t.Plan.resize(5);
    EXPECT_GE(EvaluateTeacherPlan(p.plan, 1, programState().Settings), 0);
    p.plan.SlotZahl = 0;
    p.plan.MorgenSlotZahl = 0;
    EXPECT_GE(EvaluateTeacherPlan(p.plan, 1, programState().Settings), 0);
}

} // namespace
