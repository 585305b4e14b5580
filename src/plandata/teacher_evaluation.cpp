/*
 * Rates a teacher's timetable as one number, where higher is worse. EvaluateTeacherPlan picks the
 * current or the old formula by a setting. Both take the teacher's figures from figuresOf, let
 * scanWeek count gaps, blocks and half days into a WeekScan, condense the gaps with gapFigures,
 * and add up measures multiplied by the teacher's weights. The measures also go to the caller's
 * component struct. The current formula adds time wishes and limits for days, spans and
 * afternoons, which the old one leaves out.
 */
#include "plandata/teacher_evaluation.h"

#include "plandata/program_settings.h"
#include "plandata/slot_access.h"
#include "plandata/tdaten2.h"
#include "plandata/time_wishes.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace korva {

using slots::slotOf;

namespace {

using i64 = std::int64_t;

constexpr int kTimeWishKindTeacher = 2;
constexpr int kHistogramSize = static_cast<int>(kMaxStunden) + 1; // lengths 1..24
constexpr int kLongestCountedBlock = 6;
constexpr int kNoonPauseMinutes = 30; // a shorter lunch pause joins morning and afternoon blocks

// A lesson extends the block and closes the gap, a gap-like period does the reverse, and a neutral
// one ends the block but leaves the gap run as it is.
enum class SlotClass { Lesson, GapLike, Neutral };

// Counts gathered over the days of the teacher's week.
struct WeekScan {
    std::array<int, kHistogramSize + 1> gaps{};   // G[length]
    std::array<int, kHistogramSize + 1> blocks{}; // C[length], 1..6; longer blocks count as 6
    std::array<int, kMaxTage + 1> lessons{};      // B[day]
    std::array<int, kMaxTage + 1> middayExcess{}; // E[day]
    // Free periods among the first three before the first morning lesson, taken only from mornings
    // with a lesson.
    int lateStarts = 0;
    int earlyFinishes = 0;
    int teachingMornings = 0;
    // The old version counts whole afternoons. The current one counts 1 for a short and 2 for a
    // full afternoon until RateTeacherPlan halves the sum.
    int teachingAfternoons = 0;
    int middayDays = 0;
    i64 spanMeasure = 0;
};

struct TeacherFigures {
    int H = 0;  // Wochenstunden
    int P = 0;  // VerplanteStunden, taken as 8 bits
    int W = 0;  // sum of the weights
    int Dg = 0; // double-gap weight minus the extra weight
    int M = 0;  // distribution multiplier
};

// The early and late weights may be negative. Their absolute values go into W so that they cannot
// cancel the other weights.
TeacherFigures figuresOf(const TLehrer& t)
{
    TeacherFigures f;
    f.H = t.Wochenstunden;
    f.P = t.VerplanteStunden & 0xFF;
    f.W = std::abs(int{t.Fruehgewicht}) + t.Lueckengewicht + t.Blockgewicht + t.Verteilungsgewicht +
          std::abs(int{t.Spaetgewicht});
    f.Dg = int{t.Doppellueckengewicht} - int{t.Zusatzgewicht};
    f.M = 10 * t.Verteilungsgewicht + 60;
    return f;
}

// Special hours are gaps here, and units with BewertungIgnorieren still count as lessons, unlike
// in classifyCurrent.
SlotClass classifyOld(int entry) { return entry > 0 ? SlotClass::Lesson : SlotClass::GapLike; }

inline SlotClass classifyCurrent(const tdaten2& plan, int entry)
{
    if (entry == 0)
        return SlotClass::GapLike;
    if (entry > 0) {
        const TEinheit* u = plan.unit(static_cast<std::size_t>(entry));
        return u && u->BewertungIgnorieren ? SlotClass::GapLike : SlotClass::Lesson;
    }
    // Special-hour numbers beyond the plan's count read as free.
    if (entry < -std::min<int>(plan.SonderstundenMax, static_cast<int>(kMaxSonderstunden)))
        return SlotClass::GapLike;
    const std::uint16_t flags = plan.Sonderstunden[static_cast<std::size_t>(-entry)].Flags;
    const bool h = flags & kSonderH;
    const bool u = flags & kSonderU;
    if (u && !h)
        return SlotClass::Lesson;
    if (h && !u)
        return SlotClass::GapLike;
    return SlotClass::Neutral;
}

// A slot beyond the teacher's table reads as free.
int entryAt(const TLehrer& t, std::size_t slot)
{
    return slot < t.Plan.size() ? t.Plan[slot] : 0;
}

// The slot of (day, period) when it is one of this plan's slots, else 0.
// Periods at the end of a teaching morning without a lesson, counted down to period 4.
int earlyFinishPeriods(const tdaten2& plan, const TLehrer& t, std::size_t day, int morningEnd)
{
    int count = 0;
    // With a morning of 6 periods and the last lesson in 4, periods 6 and 5 count and the result
    // is 2. Special hours do not stop the count, but any unit does, even one that classifyCurrent
    // treats as a gap.
    for (int q = morningEnd; q > 3; --q) {
        const std::size_t s = slotOf(plan, day, static_cast<std::size_t>(q));
        if (s != 0 && entryAt(t, s) > 0)
            break;
        ++count;
    }
    return count;
}

void scanWeek(const tdaten2& plan, const TLehrer& t, const TeacherFigures& fig, bool oldVersion, WeekScan& w,
              const ProgramSettings& settings)
{
    const int periodsPerDay = std::min<int>(plan.StundenProTag, static_cast<int>(kMaxStunden));
    const int days = std::min<int>(plan.TageZahl, static_cast<int>(kMaxTage));
    const bool noonRule = (t.Flags & 1) != 0;

    // Lives outside the halves of the day so that a block can run on over a short lunch pause. The
    // closeBlock at the end of each day keeps it from reaching into the next.
    int lessonRun = 0;
    auto closeBlock = [&] {
        if (lessonRun > 0)
            ++w.blocks[static_cast<std::size_t>(std::min(lessonRun, kLongestCountedBlock))];
        lessonRun = 0;
    };

    for (int d = 1; d <= days; ++d) {
        const std::size_t day = static_cast<std::size_t>(d);
        const int morningEnd = std::min<int>(plan.Tage[day].Vormittagsende, static_cast<int>(kMaxStunden));
        // Starts above the largest length accepted below, so free periods before the first lesson
        // are not booked as a gap.
        int gapRun = static_cast<int>(kMaxStunden);
        int lateStartsToday = 0;
        int lastMorningLesson = 0;
        int firstAfternoonLesson = 0;
        int firstLesson = 0;
        int lastLesson = 0;
        bool morningLesson = false;
        bool afternoonLesson = false;

        auto visit = [&](int p, bool morning) {
            const std::size_t s = slotOf(plan, day, static_cast<std::size_t>(p));
            if (s == 0)
                return;
            const int entry = entryAt(t, s);
            const SlotClass kind = oldVersion ? classifyOld(entry) : classifyCurrent(plan, entry);
            switch (kind) {
            case SlotClass::Lesson:
                ++lessonRun;
                ++w.lessons[day];
                // Books the gap that this lesson ends. Lessons in 2 and 5 with free periods
                // between them add one to gaps[2]; directly following lessons have a run of 0 and
                // add nothing.
                if (gapRun >= 1 && gapRun <= periodsPerDay - 1)
                    ++w.gaps[static_cast<std::size_t>(gapRun)];
                gapRun = 0;
                if (morning) {
                    lastMorningLesson = p;
                    morningLesson = true;
                } else {
                    if (firstAfternoonLesson == 0)
                        firstAfternoonLesson = p;
                    afternoonLesson = true;
                }
                if (firstLesson == 0)
                    firstLesson = plan.SlotStunde[s];
                lastLesson = plan.SlotStunde[s];
                break;
            case SlotClass::GapLike:
                if (morning && !morningLesson && p <= 3)
                    ++lateStartsToday;
                ++gapRun;
                closeBlock();
                break;
            case SlotClass::Neutral:
                closeBlock();
                break;
            }
        };

        for (int p = 1; p <= morningEnd; ++p)
            visit(p, true);

        // A free morning takes back the late-start periods it counted (those are no late start).
        if (morningLesson)
            w.lateStarts += lateStartsToday;
        // The old version always ends blocks at noon and counts early finishes even when afternoon
        // lessons follow. The current one counts them further down, only for days without an
        // afternoon lesson.
        if (oldVersion) {
            closeBlock();
            if (morningLesson)
                w.earlyFinishes += earlyFinishPeriods(plan, t, day, morningEnd);
        } else {
            if (morningLesson)
                ++w.teachingMornings;
            // When the morning fills the whole period table there is no next period to read, so a
            // value just over the limit stands in and closes the block. A pause of exactly 30
            // still joins the halves.
            const int pause = morningEnd >= static_cast<int>(kMaxStunden)
                                  ? kNoonPauseMinutes + 1
                                  : int{plan.Stunden[static_cast<std::size_t>(morningEnd) + 1].Beginn} -
                                        int{plan.Stunden[static_cast<std::size_t>(morningEnd)].Ende};
            if (pause > kNoonPauseMinutes)
                closeBlock();
        }

        // Makes the run too long to count again, which keeps the noon gap out of the gaps
        // histogram. It is weighed by middayExcess or the span below instead.
        gapRun = periodsPerDay;
        for (int p = morningEnd + 1; p <= periodsPerDay; ++p)
            visit(p, false);

        if (oldVersion) {
            if (afternoonLesson)
                ++w.teachingAfternoons;
            closeBlock();
            continue;
        }

        if (afternoonLesson) {
            // An afternoon is short when its last lesson lies at most two periods after the
            // morning and is marked as lunch break.
            const bool shortAfternoon =
                lastLesson <= morningEnd + 2 &&
                (plan.Stundenart[day][static_cast<std::size_t>(lastLesson)] & kStundenartMittagspause) != 0;
            w.teachingAfternoons += shortAfternoon ? 1 : 2;
            // A morning whose first lesson is its last period is not counted beside the afternoon.
            if (firstLesson == morningEnd && morningLesson)
                --w.teachingMornings;
        } else if (morningLesson) {
            w.earlyFinishes += earlyFinishPeriods(plan, t, day, morningEnd);
        }
        closeBlock();

        const bool bothHalves = lastMorningLesson != 0 && firstAfternoonLesson != 0;
        // One free period over noon costs nothing: last morning lesson 5 and first afternoon
        // lesson 9 leave three free and give an excess of 2.
        if (settings.LB_nachmittag && noonRule && bothHalves && firstAfternoonLesson - lastMorningLesson - 2 > 0) {
            w.middayExcess[day] = firstAfternoonLesson - lastMorningLesson - 2;
            ++w.middayDays;
        }

        i64 span = 0;
        if (lastLesson - firstLesson > plan.MaxTagesspanne)
            span = i64{lastLesson - firstLesson - plan.MaxTagesspanne} * 100;
        const int g = firstAfternoonLesson - lastMorningLesson;
        // Where noon does not count for the teacher, a long noon gap is taken off the span, less
        // so the more hours are still unplaced. With lessons in 1 to 4 and 9, MaxTagesspanne 6 and
        // no open hours, the span is 200 and the relief (5 - 3) * 100 = 200, which leaves 0. The
        // max(1, ...) keeps the divisors positive.
        if (!noonRule && bothHalves && g > 3) {
            const i64 open = fig.H - fig.P;
            const i64 t1 = i64{g - 3} * 100 -
                           open * 100 * (g - 1) / std::max(1, int{plan.SlotZahl} - fig.P - int{plan.TageZahl});
            const i64 u1 = i64{morningEnd - lastMorningLesson} * 100 * open / std::max(1, int{plan.MorgenSlotZahl});
            span -= std::max<i64>(0, t1 - u1);
        }
        w.spanMeasure += 4 * std::max<i64>(0, span);
    }
}

// Gap figures of both versions: X and the one-lesson days.
struct GapFigures {
    i64 single = 0; // G[1]
    i64 x = 0;      // weighted longer gaps
    int oneLessonDays = 0;
};

// Changes w.gaps, so call it once per scan; a second call would add the long gaps again.
GapFigures gapFigures(const tdaten2& plan, WeekScan& w, const TeacherFigures& fig)
{
    const int periodsPerDay = std::min<int>(plan.StundenProTag, static_cast<int>(kMaxStunden));
    // Gaps of 7 or more periods join length 6 and weigh 6 each. One gap of 2 and one of 8 give x =
    // 2 + 6 = 8.
    for (int j = 7; j <= periodsPerDay - 1; ++j)
        w.gaps[6] += w.gaps[static_cast<std::size_t>(j)];
    GapFigures g;
    g.single = w.gaps[1];
    for (std::size_t j = 2; j <= 6; ++j)
        g.x += static_cast<i64>(j) * w.gaps[j];
    // One-lesson days count only when fewer than 4 hours are still unplaced, because such a day
    // may otherwise still fill up.
    if (fig.H - fig.P < 4) {
        const int days = std::min<int>(plan.TageZahl, static_cast<int>(kMaxTage));
        for (int d = 1; d <= days; ++d)
            g.oneLessonDays += w.lessons[static_cast<std::size_t>(d)] == 1 ? 1 : 0;
    }
    return g;
}

std::int32_t clampTo32(i64 v)
{
    return static_cast<std::int32_t>(std::clamp<i64>(v, INT32_MIN, INT32_MAX));
}

} // namespace

// Positive points are broken wishes. A lesson on a -2 period adds 50, leaving it empty takes off
// 4. Special hours count as no lesson.
std::int32_t TeacherWishScore(const tdaten2& plan, std::size_t teacher)
{
    const TLehrer* t = plan.teacher(teacher);
    if (!t)
        return 0;
    // Rows: wish -3..+3; columns: lesson there, no lesson there.
    static constexpr int kScore[7][2] = {{500, -8}, {50, -4}, {30, -2}, {0, 0}, {-5, 5}, {-10, 10}, {-20, 15}};
    const int periodsPerDay = std::min<int>(plan.StundenProTag, static_cast<int>(kMaxStunden));
    const int days = std::min<int>(plan.TageZahl, static_cast<int>(kMaxTage));
    int score = 0;
    for (int d = 1; d <= days; ++d) {
        for (int p = 1; p <= periodsPerDay; ++p) {
            const std::size_t s = slotOf(plan, static_cast<std::size_t>(d), static_cast<std::size_t>(p));
            if (s == 0)
                continue;
            const int wish = GetTimeWish(plan, kTimeWishKindTeacher, teacher, static_cast<std::size_t>(p),
                                         static_cast<std::size_t>(d));
            if (wish == 0)
                continue;
            // Stored wishes above +3 are taken as the strongest wish.
            const int row = std::clamp(wish, -3, 3) + 3;
            score += kScore[row][entryAt(*t, s) > 0 ? 0 : 1];
        }
    }
    // Limits the credit for fulfilled wishes to 90, which is 9 points of the final rating; broken
    // wishes have no such limit.
    return std::max(score, -90);
}

std::int32_t RateTeacherPlan(const tdaten2& plan, std::size_t teacher, const ProgramSettings& settings)
{
    TeacherPlanComponents ignored;
    return RateTeacherPlan(plan, teacher, ignored, settings);
}

std::int32_t RateTeacherPlan(const tdaten2& plan, std::size_t teacher, TeacherPlanComponents& c,
                             const ProgramSettings& settings)
{
    c = TeacherPlanComponents{};
    const TLehrer* t = plan.teacher(teacher);
    if (!t)
        return 0;
    // Set before the next return, so the caller gets the wish score even when the plan is not
    // rated.
    c.wishScore = TeacherWishScore(plan, teacher);
    const TeacherFigures fig = figuresOf(*t);
    if (fig.H > 170 || fig.H == 0)
        return 0;
    const int availableDays = int{plan.TageZahl} - int{t->FreieTage};

    WeekScan w;
    i64 T = 0;
    // P > 1 and H > 1 also guard the divisions inside. When the block is skipped, w stays empty
    // and only the wish score can reach the result.
    if (fig.W != 0 && fig.P > 1 && fig.H > 1) {
        scanWeek(plan, *t, fig, false, w, settings);
        // Turns the half units into whole afternoons, rounding down (5 becomes 2). It has to come
        // before the uses below, which expect whole afternoons.
        w.teachingAfternoons /= 2;
        const GapFigures g = gapFigures(plan, w, fig);
        const i64 H = fig.H;
        const i64 P = fig.P;

        // Falls as late starts increase: with P = 26, four free early periods give 200 - 80 = 120.
        // A positive weight thus punishes early starts and a negative one rewards them.
        c.earlyStartMeasure = clampTo32(std::max<i64>(0, 200 - i64{w.lateStarts} * 520 / P));
        c.lateEndMeasure = clampTo32(std::max<i64>(0, 190 - i64{w.earlyFinishes - w.teachingAfternoons} * 520 / P));

        // Unplaced hours excuse gaps above the maximum, half of them in excess1 and all of them in
        // excess2. Four gaps too many with four open hours leave 2 and 0.
        const i64 gapsOverMax = g.single + g.x - t->MaxHohlstunden;
        const i64 excess1 = std::max<i64>(0, gapsOverMax - (H - P) / 2);
        const i64 excess2 = std::max<i64>(0, gapsOverMax - (H - P));

        // Dg shifts the load between single and longer gaps; at 0 both weigh 20. One single gap
        // with Dg = 0 and H = P = 21 gives (20 - 16) * 14 * 63 / 441 = 8.
        const i64 gapSum = g.single * (fig.Dg + 20) + (20 - 3 * i64{fig.Dg}) * g.x;
        c.gapMeasure = clampTo32(std::max<i64>(0, (gapSum - 16) * 14 * (H + 2 * P) / (H * H)));

        // Only a block weight above 1 makes three-lesson blocks count and triples those of four.
        // One block of 4 and one of 6 give 330 or, with the higher weight, 390.
        const bool heavyBlocks = t->Blockgewicht > 1;
        c.blockMeasure = clampTo32(30 * ((heavyBlocks ? w.blocks[3] : 0) + (heavyBlocks ? 3 : 1) * w.blocks[4] +
                                         4 * w.blocks[5] + 10 * w.blocks[6]));

        // The second test keeps the divisor from being 0. A day adds what it holds above the
        // average: with 5 days and H = P = 20, a day of 6 lessons adds 30 - 20 = 10.
        if (availableDays != 0 && availableDays != g.oneLessonDays) {
            i64 sum = 0;
            for (int d = 1; d <= std::min<int>(plan.TageZahl, static_cast<int>(kMaxTage)); ++d)
                sum += std::max<i64>(0, i64{availableDays} * w.lessons[static_cast<std::size_t>(d)] - (H + P) / 2);
            c.distributionMeasure = clampTo32(std::max<i64>(0, sum * fig.M / (availableDays - g.oneLessonDays)));
        }

        T = i64{t->Lueckengewicht} * c.gapMeasure + i64{t->Blockgewicht} * c.blockMeasure +
            i64{t->Verteilungsgewicht} * c.distributionMeasure + i64{t->Fruehgewicht} * c.earlyStartMeasure +
            i64{t->Spaetgewicht} * c.lateEndMeasure + 150 * i64{g.oneLessonDays};

        // f is 0 until 70 percent of the hours are placed and reaches 7 when all are. Two gaps too
        // many in a complete plan cost 10 * 2 * 7 + 40 * 4 = 300, times the gap weight.
        if (t->Lueckengewicht > 0 && excess1 > 0) {
            const i64 f = std::max<i64>(0, 20 * P / H - 13);
            const i64 penalty = 10 * excess1 * f + 40 * excess2 * excess2;
            c.gapExcessPenalty = clampTo32(penalty);
            T += i64{t->Lueckengewicht} * penalty;
        }
        // Excesses of 2 and 1 on two days add 150 + 40 = 190; the first such day is free of the
        // extra 40.
        if (w.middayDays > 0) {
            i64 excess = 0;
            for (int e : w.middayExcess)
                excess += e;
            T += 50 * excess + 40 * i64{w.middayDays - 1};
        }
        // Scales weight sums above 5 back to 5, so that raising all weights together does not
        // inflate the rating.
        if (fig.W > 5)
            T = 5 * T / fig.W;
    }

    T = std::max<i64>(0, T + c.wishScore);

    i64 dayMaximum = 0;
    for (int d = 1; d <= std::min<int>(plan.TageZahl, static_cast<int>(kMaxTage)); ++d) {
        // Squared, so one day with two lessons too many costs more than two days with one each.
        const int over = w.lessons[static_cast<std::size_t>(d)] - t->MaxStundenProTag;
        if (over > 0)
            dayMaximum += i64{over} * over;
    }
    i64 afternoons = std::max(0, w.teachingAfternoons - int{t->MaxNachmittage});

    // These limits are added after the scaling by W, so the teacher's weights do not change them.
    // Two lessons too many on one day of a complete plan cost 50 * 4 = 200, two afternoons too
    // many 800.
    if (fig.P > 0) {
        dayMaximum = i64{fig.H} * 50 * dayMaximum / fig.P;
        w.spanMeasure = w.spanMeasure * 4 / 20;
        afternoons = 200 * afternoons * afternoons;
        const i64 halfDays = w.teachingMornings + w.teachingAfternoons;
        // With 5 available days and H = 20 the allowance is 400, so 8 half days give 480 - 400 =
        // 80, which enters T three times.
        const i64 halfDayExcess = std::max<i64>(0, 60 * halfDays - std::max<i64>(80 * i64{availableDays}, 17 * i64{fig.H}));
        T += 3 * halfDayExcess + dayMaximum + w.spanMeasure + afternoons;
    } else {
        // A teacher with nothing placed is rated 0, and the wish score is dropped as well.
        T = 0;
    }
    c.dayMaximumMeasure = clampTo32(dayMaximum);
    c.spanMeasure = clampTo32(w.spanMeasure);
    c.afternoonMeasure = clampTo32(afternoons);

    return T > 50000 ? 5000 : static_cast<std::int32_t>(T / 10);
}

std::int32_t RateTeacherPlanOld(const tdaten2& plan, std::size_t teacher, const ProgramSettings& settings)
{
    TeacherPlanComponentsOld ignored;
    return RateTeacherPlanOld(plan, teacher, ignored, settings);
}

// Returns 0 with empty components when all weights are 0, while the current version still counts
// the wishes then.
std::int32_t RateTeacherPlanOld(const tdaten2& plan, std::size_t teacher, TeacherPlanComponentsOld& c,
                                const ProgramSettings& settings)
{
    c = TeacherPlanComponentsOld{};
    const TLehrer* t = plan.teacher(teacher);
    if (!t)
        return 0;
    const TeacherFigures fig = figuresOf(*t);
    if (fig.H > 170 || fig.W == 0 || fig.P <= 1 || fig.H <= 1)
        return 0;

    WeekScan w;
    scanWeek(plan, *t, fig, true, w, settings);
    const GapFigures g = gapFigures(plan, w, fig);
    const i64 H = fig.H;
    const i64 P = fig.P;
    // Here lessons are spread over the days actually taught; the current version uses the days
    // available to the teacher.
    int teachingDays = 0;
    for (int d = 1; d <= std::min<int>(plan.TageZahl, static_cast<int>(kMaxTage)); ++d)
        teachingDays += w.lessons[static_cast<std::size_t>(d)] > 0 ? 1 : 0;

    c.earlyStartMeasure = clampTo32(std::max<i64>(0, 200 - i64{w.lateStarts} * 520 / P));
    c.lateEndMeasure = clampTo32(std::max<i64>(0, 190 - i64{w.earlyFinishes - w.teachingAfternoons} * 520 / P));

    // Has no lower limit, so a Dg above 6 can make longer gaps count as a credit.
    c.gapMeasure = clampTo32((g.single * (fig.Dg + 20) + (20 - 3 * i64{fig.Dg}) * g.x) * 32 / P);
    const i64 excess = std::max<i64>(0, g.single + g.x - t->MaxHohlstunden);

    c.blockMeasure = clampTo32(((t->Blockgewicht > 2 ? w.blocks[3] : 0) + (t->Blockgewicht > 1 ? 2 * w.blocks[4] : 0) +
                                4 * i64{w.blocks[5]} + 8 * i64{w.blocks[6]}) *
                               300 / P);

    if (teachingDays != 0 && teachingDays != g.oneLessonDays) {
        i64 sum = 0;
        for (int d = 1; d <= std::min<int>(plan.TageZahl, static_cast<int>(kMaxTage)); ++d)
            sum += std::max<i64>(0, i64{w.lessons[static_cast<std::size_t>(d)]} * teachingDays - P);
        c.distributionMeasure = clampTo32(std::max<i64>(0, sum * fig.M / (teachingDays - g.oneLessonDays)));
    }

    i64 T = i64{t->Lueckengewicht} * c.gapMeasure + i64{t->Blockgewicht} * c.blockMeasure +
            i64{t->Verteilungsgewicht} * c.distributionMeasure + i64{t->Fruehgewicht} * c.earlyStartMeasure +
            i64{t->Spaetgewicht} * c.lateEndMeasure + 150 * i64{g.oneLessonDays};

    // Applies only once more than three quarters of the hours are placed. The factor is squared:
    // two gaps too many in a complete plan cost 2 * 10 * 49 = 980, times the gap weight.
    if (t->Lueckengewicht > 0 && excess > 0 && 3 * H < 4 * P) {
        const i64 f = std::max<i64>(0, 20 * P / H - 13);
        c.growthFactor = clampTo32(f);
        T += i64{t->Lueckengewicht} * excess * 10 * f * f;
    }
    if (fig.W > 5)
        T = 5 * T / fig.W;
    if (T > 2550)
        return 255;
    // Negative weights may push the sum below 0; the version's range starts at 0.
    return static_cast<std::int32_t>(std::max<i64>(0, T / 10));
}

// The old formula ends at 255 and the current one at 5000, so ratings taken under different
// settings cannot be compared.
std::int32_t EvaluateTeacherPlan(const tdaten2& plan, std::size_t teacher, const ProgramSettings& settings)
{
    return settings.AlteLPlanbewertung ? RateTeacherPlanOld(plan, teacher, settings)
                                       : RateTeacherPlan(plan, teacher, settings);
}

} // namespace korva
