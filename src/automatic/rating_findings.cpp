/*
 * Turns a plan's rule findings into costs and weighs again only what a reported move can have
 * touched. The constructor groups units into rings once; after that teacherCost and ringCost
 * answer from kept results and fall back on teacherCostNow and ringCostNow when a result is stale.
 * The kept results are mutable and filled inside const methods, so even queries write to the
 * object and must not run on it from two threads at once. A caller that moves a lesson has to call
 * changed() before it asks again, or it gets the old cost.
 */
#include "automatic/rating_findings.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_kinds.h"
#include "plandata/slot_access.h"
#include "plandata/tdaten2.h"
#include "plandata/teacher_day.h"
#include "plandata/teacher_evaluation.h"
#include "plandata/week_distribution.h"

#include <algorithm>
#include <bit>
#include <map>

namespace korva {

namespace {

// Below a finding: each hour above a daily maximum, each day of a ring on neighbouring days.
constexpr long kOverHour = 60;
constexpr long kNeighbourDay = 30;
constexpr long kDistributionGrade = 15;

// The cap keeps day numbers within the arrays of kMaxTage + 1 entries in teacherCostNow.
std::size_t dayCount(const tdaten2& plan) { return std::min<std::size_t>(plan.TageZahl, kMaxTage); }

int teacherLessonAt(const tdaten2& plan, std::size_t teacher, std::size_t slot)
{
    // Entries of 0 or below and numbers past the last unit come back as 0, so a positive result
    // can index m_ringOf directly.
    const int e = slots::teacherEntryValue(plan, teacher, slot);
    return e > 0 && e <= static_cast<int>(plan.EinheitenZahl) ? e : 0;
}

} // namespace

RatingFindings::RatingFindings(const tdaten2& plan, const ProgramSettings& settings, long ringFinding)
    : m_plan(plan), m_settings(settings), m_ringFinding(ringFinding)
{
    m_ringOf.assign(plan.EinheitenZahl + 1u, 0);
    m_classRings.assign(plan.KlassenZahl + 1u, {});
    // As the plan test: a ring is keyed by its coupling, and its first unit of a grade class stands for it.
    std::map<std::size_t, std::size_t> byKey;
    // emplace succeeds for the first unit of a key, so the lowest-numbered grade-class unit
    // becomes the ring: with units 4 and 7 under one key the ring is 4.
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u)
        if (plan.unit(u) && IsGradeClass(plan, plan.unit(u)->Klasse) && byKey.emplace(RingCountKey(plan, u), u).second)
            m_rings.push_back(u);
    m_ringClasses.assign(plan.EinheitenZahl + 1u, {});
    // A second pass is needed because a unit outside the grade classes can share the key and have
    // a lower number than the ring's first unit; it gets the ring too.
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u)
        if (plan.unit(u))
            if (const auto it = byKey.find(RingCountKey(plan, u)); it != byKey.end())
                m_ringOf[u] = it->second;
    for (std::size_t ring : m_rings) {
        std::vector<std::size_t>& classes = m_ringClasses[ring];
        slots::forEachRingUnit(plan, ring, [&](std::size_t, const TEinheit& e) {
            // Each class is entered once however many of its units the ring has, so the ring also
            // appears once in that class's m_classRings.
            if (plan.schoolClass(e.Klasse) && std::find(classes.begin(), classes.end(), e.Klasse) == classes.end())
                classes.push_back(e.Klasse);
            return true;
        });
        for (std::size_t k : classes)
            m_classRings[k].push_back(ring);
    }
    m_teacherKept.assign(plan.LehrerZahl + 1u, Kept{});
    // Ring results are indexed by the ring's unit number, not by its position in m_rings.
    m_ringKept.assign(plan.EinheitenZahl + 1u, Kept{});
    m_ringDaysKept.assign(plan.EinheitenZahl + 1u, -1);
}

void RatingFindings::setGapFactor(long factor)
{
    if (factor == m_gapFactor)
        return;
    m_gapFactor = factor;
    // The cost itself is dropped, not just flagged as changed: the teacher's lessons are the same,
    // so his plan key would match and the cost under the old factor would stay.
    for (Kept& kept : m_teacherKept)
        kept.cost = -1;
}

const std::vector<std::size_t>& RatingFindings::ringsOfClass(std::size_t klasse) const
{
    static const std::vector<std::size_t> none;
    return klasse < m_classRings.size() ? m_classRings[klasse] : none;
}

void RatingFindings::changed(const std::vector<std::size_t>& teachers, const std::vector<std::size_t>& classes,
                             std::size_t unit)
{
    for (std::size_t t : teachers)
        if (t < m_teacherKept.size())
            m_teacherKept[t].changed = true;
    // A ring's cost depends on the afternoons of its classes, so a lesson of another unit can
    // alter it. The ring's own days stay valid here; they are read again below for the moved
    // unit's ring.
    for (std::size_t k : classes)
        for (std::size_t r : ringsOfClass(k))
            m_ringKept[r].cost = -1;
    if (const std::size_t r = ringOf(unit); r != 0) {
        m_ringKept[r].cost = -1;
        m_ringDaysKept[r] = -1;
    }
}

const std::vector<std::size_t>& RatingFindings::classesOfRing(std::size_t ring) const
{
    static const std::vector<std::size_t> none;
    return ring < m_ringClasses.size() ? m_ringClasses[ring] : none;
}

// Adds to counts and never resets it, so one FindingCounts can collect several teachers. An
// unknown teacher number costs 0 and adds nothing.
long RatingFindings::teacherCost(std::size_t teacher, FindingCounts* counts) const
{
    if (teacher >= m_teacherKept.size())
        return 0;
    Kept& kept = m_teacherKept[teacher];
    // A lesson tried elsewhere and put back leaves the plan as it was: its weight stays.
    if (kept.changed || kept.cost < 0) {
        const std::uint64_t key = teacherPlanKey(teacher);
        if (kept.cost < 0 || key != kept.planKey) {
            kept.cost = teacherCostNow(teacher, kept);
            kept.planKey = key;
        }
        // Cleared even when the key matched, so further queries skip the walk over the slots until
        // the next reported change.
        kept.changed = false;
    }
    if (counts) {
        counts->teacherRules += kept.findings;
        counts->rating += kept.rating;
    }
    return kept.cost;
}

int RatingFindings::ratedLessonsOn(std::size_t teacher, std::size_t day) const
{
    int lessons = 0;
    for (std::size_t s = 1; s <= m_plan.SlotZahl && s <= kMaxSlots; ++s)
        if (m_plan.SlotTag[s] == day)
            if (const int e = teacherLessonAt(m_plan, teacher, s); e > 0)
                lessons += m_plan.unit(static_cast<std::size_t>(e))->BewertungIgnorieren == 0 ? 1 : 0;
    return lessons;
}

// Multiplying after each xor makes the key depend on the slot as well as the unit, so swapping two
// different lessons changes it. It covers slot entries alone: a changed limit or weight of the
// teacher does not show in it.
std::uint64_t RatingFindings::teacherPlanKey(std::size_t teacher) const
{
    std::uint64_t key = 14695981039346656037ull;
    for (std::size_t s = 1; s <= m_plan.SlotZahl && s <= kMaxSlots; ++s) {
        key ^= static_cast<std::uint16_t>(slots::teacherEntryValue(m_plan, teacher, s));
        key *= 1099511628211ull;
    }
    return key;
}

bool RatingFindings::teacherOverGaps(std::size_t teacher) const
{
    // Called for its side effect: it brings the kept flags up to date before they are read.
    teacherCost(teacher);
    return teacher < m_teacherKept.size() && m_teacherKept[teacher].overGaps;
}

bool RatingFindings::teacherOnlyOverDaily(std::size_t teacher) const
{
    teacherCost(teacher);
    if (teacher >= m_teacherKept.size())
        return false;
    const Kept& k = m_teacherKept[teacher];
    return k.overDaily && !k.overGaps && !k.freeDays && !k.afternoons;
}

long RatingFindings::teacherCostNow(std::size_t teacher, Kept& kept) const
{
    const TLehrer* l = m_plan.teacher(teacher);
    // Results are reset before the null test, so a number without a teacher keeps no findings or
    // flags from earlier.
    kept.findings = 0;
    kept.rating = 0;
    kept.overGaps = kept.overDaily = kept.freeDays = kept.afternoons = false;
    if (!l)
        return 0;
    const std::size_t days = dayCount(m_plan);
    int findings = 0;
    long cost = 0;
    // Lessons of each day, all of them and those that count for the rating.
    int all[kMaxTage + 1] = {};
    int rated[kMaxTage + 1] = {};
    for (std::size_t s = 1; s <= m_plan.SlotZahl && s <= kMaxSlots; ++s) {
        const std::size_t d = m_plan.SlotTag[s];
        // The day is checked before it is used as an index; slots outside 1..days are passed over.
        const int e = d >= 1 && d <= days ? teacherLessonAt(m_plan, teacher, s) : 0;
        if (e == 0)
            continue;
        ++all[d];
        rated[d] += m_plan.unit(static_cast<std::size_t>(e))->BewertungIgnorieren == 0 ? 1 : 0;
    }
    // Too few free days and a lesson on a fixed free day make one finding together. Bit d - 1
    // stands for day d: with FreieTage 1 and bit 4 set, a teacher free on day 3 but teaching on
    // day 5 has enough free days and still gets the finding. Lessons ignored by the rating count
    // as well.
    if (l->FreieTage > 0) {
        int free = 0;
        bool broken = false;
        for (std::size_t d = 1; d <= days; ++d) {
            free += all[d] == 0 ? 1 : 0;
            broken = broken || (all[d] > 0 && (l->FesteFreieTage >> (d - 1) & 1u) != 0);
        }
        findings += free < l->FreieTage || broken ? 1 : 0;
        kept.freeDays = free < l->FreieTage || broken;
    }
    // However many days exceed the maximum, it is one finding; the hours add up below it. With a
    // maximum of 6 and days of 8 and 7 rated lessons, over is 3, which adds 180 to the finding's
    // 1000.
    if (l->MaxStundenProTag > 0) {
        int over = 0;
        for (std::size_t d = 1; d <= days; ++d)
            over += std::max(0, rated[d] - l->MaxStundenProTag);
        findings += over > 0 ? 1 : 0;
        kept.overDaily = over > 0;
        cost += kOverHour * over;
    }
    if (m_gapFactor != 0)
        cost += gapCostNow(teacher);
    TeacherPlanComponents parts;
    // The rating itself ranks plans with the same findings (it is at most 5000).
    kept.rating = RateTeacherPlan(m_plan, teacher, parts, m_settings);
    // Integer division drops the remainder, so a rating of 100 adds 66. The full rating stays in
    // kept.rating for the counts.
    cost += kept.rating * 2 / 3;
    kept.overGaps = parts.gapExcessPenalty > 0;
    findings += kept.overGaps ? 1 : 0;
    findings += parts.afternoonMeasure > 0 ? 1 : 0;
    kept.afternoons = parts.afternoonMeasure > 0;
    kept.findings = findings;
    return cost + kFinding * findings;
}

// The free periods as the plan tests' statistics count them (a free run between two lessons of
// the morning or of the afternoon, of the whole day with the teacher's N flag); a single one
// weighs Doppellueckengewicht + 20 and each period of a longer one 20 - 3 x that weight, times
// Lueckengewicht, as in the teacher's rating.
long RatingFindings::gapCostNow(std::size_t teacher) const
{
    const TLehrer& l = *m_plan.teacher(teacher);
    const int perDay = std::min<int>(m_plan.StundenProTag, static_cast<int>(kMaxStunden));
    // Zusatzgewicht is taken off first. With weights 5 and 3, dg is 2: a single free period weighs
    // 22, and a run of three weighs 3 x 14 = 42. From dg 7 upwards longer runs weigh nothing.
    const int dg = int{l.Doppellueckengewicht} - int{l.Zusatzgewicht};
    const long single = std::max(0, dg + 20);
    const long longer = std::max(0, 20 - 3 * dg);
    long weight = 0;
    const auto scan = [&](std::size_t day, int from, int to) {
        // Starting at perDay marks that no lesson has come yet: free periods before the first
        // lesson give a run of perDay or more, a length no gap between two lessons reaches.
        int run = perDay;
        for (int p = from; p <= to; ++p) {
            const TeacherPeriodKind kind = KindOfTeacherPeriod(m_plan, teacher, m_plan.slotAt(day, static_cast<std::size_t>(p)));
            if (kind == TeacherPeriodKind::Free) {
                ++run;
            } else if (kind == TeacherPeriodKind::Occupied) {
                // A run is weighed when a lesson closes it, so free periods after the last lesson
                // add nothing. Periods of other kinds neither lengthen nor end a run.
                if (CountsAsFreeRun(run, perDay))
                    weight += run == 1 ? single : longer * run;
                run = 0;
            }
        }
    };
    for (std::size_t d = 1; d <= dayCount(m_plan); ++d) {
        const int morningEnd = std::min<int>(m_plan.Tage[d].Vormittagsende, perDay);
        // Scanning the halves separately starts a new run after the morning. With the morning
        // ending at period 6 and lessons in 5 and 8, free periods 6 and 7 form a run of two in the
        // whole-day scan and none in the split one.
        if (l.Flags & 0x1) {
            scan(d, 1, perDay);
        } else {
            scan(d, 1, morningEnd);
            scan(d, morningEnd + 1, perDay);
        }
    }
    return weight * l.Lueckengewicht * m_gapFactor;
}

std::uint32_t RatingFindings::ringDays(std::size_t ring) const
{
    // The mask is kept in a wider signed type, so -1 cannot be mistaken for a mask, and 0 remains
    // a valid result for a ring without lessons.
    if (m_ringDaysKept[ring] >= 0)
        return static_cast<std::uint32_t>(m_ringDaysKept[ring]);
    const TEinheit* e = m_plan.unit(ring);
    std::uint32_t days = 0;
    for (std::size_t s = 1; s <= m_plan.SlotZahl && s <= kMaxSlots; ++s) {
        const int entry = teacherLessonAt(m_plan, e->Lehrer, s);
        // The days are read from the plan of the first unit's teacher. Bit d stands for day d, so
        // lessons on days 1 and 3 give 2 + 8 = 10.
        if (entry > 0 && m_ringOf[static_cast<std::size_t>(entry)] == ring)
            days |= 1u << m_plan.SlotTag[s];
    }
    m_ringDaysKept[ring] = days;
    return days;
}

// One lesson after the morning's end in one of the ring's classes is enough, whatever unit it
// belongs to.
bool RatingFindings::ringHasAfternoon(std::size_t ring, std::size_t day) const
{
    const int periods = std::min<int>(m_plan.StundenProTag, static_cast<int>(kMaxStunden));
    for (std::size_t k : m_ringClasses[ring])
        for (int p = m_plan.Tage[day].Vormittagsende + 1; p <= periods; ++p)
            if (const std::size_t s = m_plan.slotAt(day, static_cast<std::size_t>(p)); s && slots::classEntryValue(m_plan, k, s) > 0)
                return true;
    return false;
}

long RatingFindings::ringCost(std::size_t ring, bool withSpread, FindingCounts* counts) const
{
    const TEinheit* e = m_plan.unit(ring);
    if (!e || ring >= m_ringKept.size())
        return 0;
    Kept& kept = m_ringKept[ring];
    if (kept.cost < 0)
        kept.cost = ringCostNow(ring, kept.findings);
    if (counts)
        counts->consecutiveDays += kept.findings;
    long cost = kept.cost;
    // The spread is graded anew on each call and stays out of kept.cost, so calls with and without
    // it can share the kept result.
    if (withSpread && e->Wochenstunden >= 2 && e->Wochenstunden <= 6)
        cost += kDistributionGrade * GradeUnitWeekDistribution(m_plan, ring, true, m_settings).grade;
    return cost;
}

void RatingFindings::ringFindingDays(std::size_t ring, std::uint32_t& pairDays, std::uint32_t& afternoonDays) const
{
    pairDays = afternoonDays = 0;
    if (m_plan.unit(ring) && ring < m_ringClasses.size())
        findingDaysFor(ring, ringDays(ring), pairDays, afternoonDays);
}

bool RatingFindings::findsOnDays(std::size_t ring, std::uint32_t days) const
{
    std::uint32_t pairDays = 0;
    std::uint32_t afternoonDays = 0;
    if (m_plan.unit(ring) && ring < m_ringClasses.size())
        findingDaysFor(ring, days, pairDays, afternoonDays);
    // Testing pairDays is enough, because findingDaysFor sets afternoon bits only together with a
    // pair.
    return pairDays != 0;
}

int RatingFindings::hoursOn(std::size_t ring, std::size_t day) const
{
    const TEinheit* e = m_plan.unit(ring);
    const int periods = std::min<int>(m_plan.StundenProTag, static_cast<int>(kMaxStunden));
    int hours = 0;
    for (int p = 1; e && p <= periods; ++p)
        if (const std::size_t s = slots::slotOf(m_plan, day, p); s != 0) {
            const int entry = teacherLessonAt(m_plan, e->Lehrer, s);
            hours += entry > 0 && m_ringOf[static_cast<std::size_t>(entry)] == ring ? 1 : 0;
        }
    return hours;
}

void RatingFindings::findingDaysFor(std::size_t ring, std::uint32_t placed, std::uint32_t& pairDays,
                                    std::uint32_t& afternoonDays) const
{
    pairDays = afternoonDays = 0;
    const TEinheit* e = m_plan.unit(ring);
    const std::size_t days = dayCount(m_plan);
    const auto on = [&](std::size_t d) { return (placed >> d & 1u) != 0; };
    for (std::size_t d = 1; d + 1 <= days; ++d) {
        if (!on(d) || !on(d + 1))
            continue;
        // For a three-hour unit on days 2 and 3, an afternoon on day 2 gives pairDays 4 + 8 = 12
        // and afternoonDays 4; without that afternoon there is no finding. A two-hour unit is
        // found either way.
        const bool afternoon = e->Wochenstunden <= 3 && ringHasAfternoon(ring, d);
        if (afternoon || e->Wochenstunden == 2)
            pairDays |= 1u << d | 1u << (d + 1);
        if (afternoon)
            afternoonDays |= 1u << d;
    }
    // For two-hour units the week closes in a circle: with five days, lessons on days 5 and 1
    // count as neighbours. The test for more than one day stops a single day from pairing with
    // itself.
    if (e->Wochenstunden == 2 && days > 1 && on(days) && on(1))
        pairDays |= 1u << days | 1u << 1;
}

long RatingFindings::ringCostNow(std::size_t ring, int& findings) const
{
    std::uint32_t pairDays = 0;
    std::uint32_t afternoonDays = 0;
    ringFindingDays(ring, pairDays, afternoonDays);
    // Below the finding, each day of the ring that stands in it.
    findings = pairDays != 0 ? 1 : 0;
    // A plain pair costs 2 x 30 plus the ring finding, 1060 with the default weight.
    return kNeighbourDay * std::popcount(pairDays) + (pairDays != 0 ? m_ringFinding : 0);
}

FindingCounts RatingFindings::total() const
{
    FindingCounts counts;
    // The returned costs are dropped; the calls serve to fill counts. The spread is left out
    // because it adds nothing to them.
    for (std::size_t t = 1; t <= m_plan.LehrerZahl; ++t)
        teacherCost(t, &counts);
    for (std::size_t ring : m_rings)
        ringCost(ring, false, &counts);
    return counts;
}

} // namespace korva
