/*
 * Grades how the lessons of a unit are spread over the week, from 0 to 4, rising with late
 * periods, neighbouring days and lessons after long afternoons. Statistics are gathered from the
 * teacher's plan, adjusted, and turned into a grade by a table that depends on the weekly hours.
 * The insert and move ratings write a trial placement straight into the plan, grade again and
 * restore the old entries, so nothing else may read the plan meanwhile. Their results have
 * opposite signs: for an insertion a positive value means a better grade, for a move a worse one.
 */
#include "plandata/week_distribution.h"

#include "plandata/slot_access.h"

#include "plandata/coupling_rings.h"
#include "plandata/program_settings.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace korva {

using slots::slotOf;

DayPeriodGrid<std::int32_t> StartPeriodWeights()
{
    // Indexed by period, so element 0 is unused.
    constexpr std::int32_t kStartRow[] = {0, 4, 4, 2, -1, -3, -6, -6};
    DayPeriodGrid<std::int32_t> grid{};
    // The row covers periods 1 to 7 and later ones get -8; all days start with the same weights.
    for (std::size_t d = 1; d <= kMaxTage; ++d)
        for (std::size_t p = 1; p <= kMaxStunden; ++p)
            grid[d][p] = p < std::size(kStartRow) ? kStartRow[p] : -8;
    return grid;
}

// Overwrites the program-wide weights. They feed `hourWeightSum` only, so the grade does not
// change.
void ResetPeriodWeights() { programState().PeriodWeights = StartPeriodWeights(); }

namespace {

// The unit itself and at most two units of related subjects.
constexpr int kUnitListSize = 3;
constexpr int kNothingPlaced = 10;

int ratingOf(const tdaten2& plan, std::size_t subject)
{
    const TFach* f = plan.subject(subject);
    // The two lowest flag bits give 0 to 3, where 0 means unrated; a missing subject is unrated
    // too.
    return f ? f->Fachflags & 3 : 0;
}

bool couplingHasRatedSubject(const tdaten2& plan, std::size_t unit)
{
    bool rated = false;
    ForEachRingUnit(plan, unit, [&](std::size_t r) {
        // Each visit overwrites the result, so the walk has to end at the first rated subject,
        // which returning false does.
        rated = ratingOf(plan, plan.unit(r)->Fach) != 0;
        return !rated;
    });
    return rated;
}

template <class T>
T valueAt(const SlotArray<T>& values, std::size_t slot)
{
    // Slots beyond the array read as 0, that is, as no lesson.
    return slot < values.size() ? values[slot] : T{};
}

// Days on which a class of the unit's coupling still has a lesson at or after the period that
// makes an afternoon long.
std::array<bool, kMaxTage + 1> longAfternoonDays(const tdaten2& plan, std::size_t unit, const ProgramSettings& settings)
{
    std::array<bool, kMaxTage + 1> days{};
    const std::size_t dayCount = std::min<std::size_t>(plan.TageZahl, kMaxTage);
    const std::size_t periods = std::min<std::size_t>(plan.StundenProTag, kMaxStunden);
    // Periods start at 1, so a setting of 0 makes any lesson turn the day into a long one.
    const std::size_t from = std::max<std::size_t>(1, settings.LangerNachmittag);
    ForEachRingUnit(plan, unit, [&](std::size_t r) {
        const tkla2* k = plan.schoolClass(plan.unit(r)->Klasse);
        if (!k)
            return;
        for (std::size_t d = 1; d <= dayCount; ++d)
            for (std::size_t p = from; p <= periods && !days[d]; ++p)
                if (const std::size_t s = slotOf(plan, d, p); s != 0 && valueAt(k->Plan, s) > 0)
                    days[d] = true;
    });
    return days;
}

int gradeFromSpread(int x)
{
    // The value is ten times an average period, so 52 stands for 5.2 and gives 3. Up to 46 the
    // spread costs nothing.
    if (x > 55)
        return 4;
    if (x > 51)
        return 3;
    if (x > 49)
        return 2;
    if (x > 46)
        return 1;
    return 0;
}

// S is the sum of periods, each capped at 6, L the lessons found, H the weekly hours, E the
// earliest period and Lt the lessons after period 4. The struct is filled by position, so the
// field order must match the call.
struct GradeInputs {
    int S, L, H, E, Lt;
    bool neighbourDays, longAfternoon;
    int rating, folgetage;
};

int gradeTable(const tdaten2& plan, GradeInputs in)
{
    int S = in.S, L = in.L, H = in.H, E = in.E;
    // Nothing is graded until more than half of the hours are placed: 2 of 4 give 0, 3 of 4 are
    // graded.
    if (S == 0 || 2 * L <= H)
        return 0;
    // The latest period still acceptable for the earliest lesson. A higher rating pulls it
    // forward: `MorgenStundenMax` 6 with rating 2 gives 4. Unrated subjects may use the whole day.
    const int u = in.rating >= 1 && in.rating <= 3 ? int{plan.MorgenStundenMax} - in.rating : int{plan.StundenProTag};
    if (E > u + 1 && L == H)
        return 4;
    int grade = 0;
    switch (H) {
    case 1:
        // With u = 4, period 5 gives 3; period 6 has already returned 4 above.
        grade = u + 1 == S ? 3 : 0;
        break;
    case 2:
        // With u = 4, periods 5 and 5 give 3, and 5 and 6 give 4. Starting in period 4, a second
        // lesson in 6 gives 1 and one in 5 gives 0.
        if (E > u)
            grade = 2 * u + 2 < S ? 4 : 3;
        else if (E == u)
            grade = S >= u + 6 ? 1 : 0;
        if (in.neighbourDays)
            grade += in.folgetage;
        if (in.longAfternoon)
            grade += 1;
        break;
    case 3:
        if (L == 2) {
            // One hour is still missing, so only the two placed lessons are weighed: with u = 4,
            // periods 5 and 6 give 11 - 10 = 1.
            grade = std::max(0, S - u - 6);
        } else {
            // Compares the two later lessons with period u + 2: for u = 3, periods 3, 6 and 6 give
            // 15 - 3 - 10 = 2, and two late lessons add 2 more.
            if (E <= u)
                grade = std::max(0, S - E - 2 * (u + 2)) + (in.Lt > 1 ? 2 : 0);
            else
                grade = E == u + 1 && S == 3 * E ? 3 : 4;
            if (in.longAfternoon)
                grade += 2;
        }
        break;
    case 4:
        if (L < H) {
            E = std::min(E, u);
            // Only L = 3 gets here, as fewer lessons returned above, so the missing lesson is
            // simply counted as period u.
            S = S + 5 * (H - L - 1) + u;
        }
        // Average of the lessons besides the earliest, shifted by u. For u = 4, periods 3, 5, 5
        // and 6 give 160 / 3 = 53, minus 3 is 50, so 2; three late lessons out of four raise it to
        // 3.
        grade = gradeFromSpread((S - E) * 10 / (H - 1) + 9 - 3 * u) + (2 * in.Lt > H ? 1 : 0);
        if (E > u && L == H)
            grade = 4;
        break;
    case 5:
    case 6:
        if (L < H) {
            E = std::min(E, 4);
            // One missing lesson adds nothing, each further one counts as period 4: 4 lessons of 6
            // hours add 4.
            S = S + 4 * (H - L - 1);
        }
        // Periods 2, 4, 5, 5 and 6 of 5 hours give 200 / 4 = 50, so 2, and three late lessons
        // raise it to 3.
        grade = gradeFromSpread((S - E) * 10 / (H - 1)) + (in.Lt > L / 2 && in.Lt > 2 ? 1 : 0);
        // With this many hours, having no lesson before period 4 is the worst grade, even while
        // hours are still missing.
        if (E >= 4)
            grade = 4;
        break;
    // Other hour numbers stay at 0 here; only the late-start rule above can grade them.
    default:
        break;
    }
    // The additions can pass 4, for instance 4 for late lessons plus 1 for a long afternoon.
    return std::clamp(grade, 0, 4);
}

} // namespace

std::int32_t CollectUnitDistributionStats(const tdaten2& plan, std::size_t unit, UnitDistributionStats& st,
                                          const ProgramSettings& settings)
{
    st = UnitDistributionStats{};
    // Starting value for the minimum; it remains when no lesson is found.
    st.earliestPeriod = kNothingPlaced;
    const TEinheit* U = plan.unit(unit);
    if (!U)
        return 0;
    const TFach* subject = plan.subject(U->Fach);
    // Long afternoons matter only for 2 or 3 weekly hours and a value of at least 2 in the three
    // lowest flag bits, so the class plans are not searched otherwise.
    const bool demanding = (U->Wochenstunden == 2 || U->Wochenstunden == 3) && subject && (subject->Fachflags & 7) > 1;
    std::array<bool, kMaxTage + 1> longAfternoon{};
    if (demanding)
        longAfternoon = longAfternoonDays(plan, unit, settings);

    std::array<std::size_t, kUnitListSize> list{unit, 0, 0};
    int listSize = 1;
    st.hours = U->Wochenstunden;
    // Related subjects of one group, taught by the same teacher in the same class, are graded
    // together: 2 hours plus 1 hour are judged as 3. One unit is taken per subject.
    if (subject && subject->Fachgruppe != 0 && settings.FGBew && couplingHasRatedSubject(plan, unit)) {
        for (std::size_t k = 1; k <= plan.FaecherZahl && listSize < kUnitListSize; ++k) {
            const TFach* other = plan.subject(k);
            if (k == U->Fach || !other || other->Fachgruppe != subject->Fachgruppe)
                continue;
            for (std::size_t n = 1; n <= plan.EinheitenZahl; ++n) {
                const TEinheit* e = plan.unit(n);
                if (e && e->Lehrer == U->Lehrer && e->Klasse == U->Klasse && e->Fach == k) {
                    list[static_cast<std::size_t>(listSize++)] = n;
                    st.hours += e->Wochenstunden;
                    break;
                }
            }
        }
    }

    const TLehrer* teacher = plan.teacher(U->Lehrer);
    if (!teacher)
        return 0;
    const std::size_t dayCount = std::min<std::size_t>(plan.TageZahl, kMaxTage);
    const std::size_t periods = std::min<std::size_t>(plan.StundenProTag, kMaxStunden);
    std::array<bool, kMaxTage + 1> lessonDay{};
    std::size_t firstDay = 0;
    std::size_t lastNeighbourDay = 0;
    int run = 0;

    for (std::size_t d = 1; d <= dayCount; ++d) {
        int ownCount = 0;
        for (std::size_t p = 1; p <= periods; ++p) {
            const std::size_t s = slotOf(plan, d, p);
            if (s == 0)
                continue;
            const int entry = valueAt(teacher->Plan, s);
            if (entry <= 0)
                continue;
            const std::size_t e = static_cast<std::size_t>(entry);
            // An entry coupled with several listed units still counts as one lesson.
            bool counted = false;
            for (int i = 0; i < listSize && !counted; ++i)
                counted = AreInSameCoupling(plan, e, list[static_cast<std::size_t>(i)]);
            if (!counted)
                continue;
            ++st.lessonCount;
            // Repeats and long afternoons look at the unit's own coupling only, not at the related
            // subjects.
            if (AreInSameCoupling(plan, e, unit)) {
                ++ownCount;
                lessonDay[d] = true;
                // Days run upwards, so the previous day is complete when it is consulted; day 1
                // has none.
                if (demanding && d > 1 && lessonDay[d - 1] && longAfternoon[d - 1])
                    st.longAfternoon = true;
            }
            const int period = static_cast<int>(p);
            st.earliestPeriod = std::min(st.earliestPeriod, period);
            // Capped at 6, so very late lessons weigh alike in the sum; the earliest period is
            // kept uncapped.
            st.periodSum += std::min(period, 6);
            if (period > 4)
                ++st.lateCount;
            st.hourWeightSum += programState().PeriodWeights[d][p];
            if (firstDay == 0) {
                firstDay = d;
                lastNeighbourDay = d;
                run = 1;
            } else if (d > firstDay && d > lastNeighbourDay) {
                // Only two lesson days can be neighbours. In a five-day week days 1 and 2 qualify,
                // as do 1 and 5 across the weekend; days 1, 2 and 4 bring the run to 3 and clear
                // the flag.
                ++run;
                if (run > 2) {
                    st.neighbourDays = false;
                } else if (d - firstDay == 1 || d - firstDay + 1 == dayCount) {
                    st.neighbourDays = true;
                    lastNeighbourDay = d;
                }
            }
        }
        // Counts periods, so a double lesson also makes its day one with repeats.
        if (ownCount > 1)
            ++st.daysWithRepeats;
    }
    return st.periodSum;
}

UnitDistributionGrade GradeUnitWeekDistribution(const tdaten2& plan, std::size_t unit, bool force,
                                                const ProgramSettings& settings)
{
    UnitDistributionGrade g;
    const TEinheit* U = plan.unit(unit);
    if (!U)
        return g;
    const bool unrated = !couplingHasRatedSubject(plan, unit);
    UnitDistributionStats st;
    std::int32_t S = 0;
    // Without a rated subject the statistics are gathered only on request, and the grade stays 0.
    if (force || !unrated) {
        S = CollectUnitDistributionStats(plan, unit, st, settings);
        // While hours are missing or surplus, the days are not yet final and do not count as
        // neighbouring.
        if (st.lessonCount != st.hours)
            st.neighbourDays = false;
        g.neighbourDays = st.neighbourDays;
        g.longAfternoon = st.longAfternoon;
        g.daysWithRepeats = st.daysWithRepeats;
        g.hours = st.hours;
        g.lessonCount = st.lessonCount;
    }
    if (U->Wochenstunden > 3)
        g.longAfternoon = false;
    // Passes the adjusted flags from `g`, not the raw ones from `st`. The rating is the unit's own
    // and may be 0 when only a partner's subject is rated.
    if (!unrated && S != 0)
        g.grade = gradeTable(plan, {S, st.lessonCount, st.hours, st.earliestPeriod, st.lateCount, g.neighbourDays,
                                    g.longAfternoon, ratingOf(plan, U->Fach), U->Folgetage});
    return g;
}

std::int32_t GetUnitDistributionGrade(const tdaten2& plan, std::size_t unit, const ProgramSettings& settings)
{
    return GradeUnitWeekDistribution(plan, unit, false, settings).grade;
}

std::int32_t RateUnitInsertDistribution(tdaten2& plan, std::size_t unit, std::size_t slot, bool recompute,
                                        bool& newLongAfternoon, bool& newNeighbourDays, std::int32_t& oldGrade,
                                        const ProgramSettings& settings)
{
    newNeighbourDays = false;
    newLongAfternoon = false;
    TEinheit* U = plan.unit(unit);
    if (!U || slot == 0)
        return 0;
    bool oldLongAfternoon = false;
    bool oldNeighbourDays = false;
    // Without `recompute` the caller must supply `oldGrade`, and the old flags count as false, so
    // the new flags then report whatever holds after the insertion.
    if (recompute) {
        const UnitDistributionGrade old = GradeUnitWeekDistribution(plan, unit, false, settings);
        oldGrade = old.grade;
        oldLongAfternoon = old.longAfternoon;
        oldNeighbourDays = old.neighbourDays;
    }

    // Entered on the spot and put back, so that no copy of the plan is needed.
    TLehrer* teacher = plan.teacher(U->Lehrer);
    std::array<std::int16_t, kMaxSlots + 1> saved{};
    std::size_t first = 0;
    std::size_t last = 0;
    if (teacher && plan.isValidSlot(slot)) {
        first = slot;
        // A block of 2 at slot 7 fills 7 and 8; the end is cut at the last slot and at the end of
        // the array.
        last = std::min<std::size_t>({slot + std::max<std::size_t>(1, U->Blockgroesse) - 1, plan.SlotZahl,
                                      teacher->Plan.size() - 1});
        for (std::size_t s = first; s <= last; ++s) {
            saved[s] = teacher->Plan[s];
            teacher->Plan[s] = static_cast<std::int16_t>(unit);
        }
    }
    const UnitDistributionGrade now = GradeUnitWeekDistribution(plan, unit, false, settings);
    // `first` is still 0 when nothing was entered, and then nothing may be written back.
    if (first != 0)
        for (std::size_t s = first; s <= last; ++s)
            teacher->Plan[s] = saved[s];

    newNeighbourDays = now.neighbourDays && !oldNeighbourDays;
    newLongAfternoon = now.longAfternoon && !oldLongAfternoon;
    return oldGrade - now.grade;
}

std::int32_t RateUnitMoveDistribution(tdaten2& plan, std::size_t unit, std::size_t from, std::size_t to,
                                      std::int32_t& newGrade, std::int32_t& oldGrade, const ProgramSettings& settings)
{
    oldGrade = GetUnitDistributionGrade(plan, unit, settings);
    newGrade = oldGrade;
    const TEinheit* U = plan.unit(unit);
    if (!U)
        return 0;
    TLehrer* teacher = plan.teacher(U->Lehrer);
    tkla2* klasse = plan.schoolClass(U->Klasse);
    auto cell = [&](SlotArray<std::int16_t>* entries, std::size_t s) -> std::int16_t* {
        return entries && plan.isValidSlot(s) && s < entries->size() ? &(*entries)[s] : nullptr;
    };
    // Teacher and class are both changed because lessons are counted from the teacher's plan but
    // long afternoons from the class plans. One slot is moved, whatever the block size.
    std::int16_t* cells[4] = {cell(teacher ? &teacher->Plan : nullptr, from), cell(klasse ? &klasse->Plan : nullptr, from),
                              cell(teacher ? &teacher->Plan : nullptr, to), cell(klasse ? &klasse->Plan : nullptr, to)};
    std::int16_t saved[4] = {};
    for (int i = 0; i < 4; ++i)
        saved[i] = cells[i] ? *cells[i] : 0;
    // The first two cells are the source and are emptied before the target is filled, so with from
    // = to the unit stays entered.
    for (int i = 0; i < 4; ++i)
        if (cells[i])
            *cells[i] = i < 2 ? 0 : static_cast<std::int16_t>(unit);
    newGrade = GetUnitDistributionGrade(plan, unit, settings);
    // Put back in reverse order, so that from = to comes out as it was.
    for (int i = 3; i >= 0; --i)
        if (cells[i])
            *cells[i] = saved[i];
    return newGrade - oldGrade;
}

} // namespace korva
