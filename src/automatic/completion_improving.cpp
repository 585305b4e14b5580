// The improving of a complete placement: the lessons that stand where the plan tests find
// something move, change places or push the lessons in their way aside, and then teachers' free
// periods between their lessons close, each step kept only where no rule breaks and no class gap opens.

#include "automatic/completion_search_state.h"

#include "plandata/program_settings.h"
#include "plandata/program_state.h"
#include "plandata/slot_access.h"
#include "plandata/teacher_evaluation.h"

#include <algorithm>
#include <array>
#include <functional>
#include <tuple>
#include <utility>
#include <vector>

namespace korva::completion {

namespace {

// Improving the plan tests' findings once complete: at most so many rounds; sideways rounds
// (so many, each of so many steps, each costing at most so much more) where no step improves;
// a lesson moved does not return to its slot for so many tries.
constexpr int kFindingRounds = 60;
constexpr int kSidewaysRounds = 10;
constexpr int kSidewaysSteps = 25;
constexpr long kSidewaysAllowance = 60;
constexpr std::size_t kFindingTabu = 200;
constexpr std::size_t kChainTries = 2;
// Closing teachers' free periods once no step ends a finding more: they weigh so much more than
// in the teachers' ratings (see RatingFindings::setGapFactor).
constexpr long kGapWeight = 3;
// A teacher with no more free periods than this in a week is not one to relieve first.
constexpr std::size_t kFewFreePeriods = 5;

} // namespace

bool CompletionSearch::unitStandsClean(std::size_t unit)
{
    for (std::size_t id : m_unitLessons[unit]) {
        Lesson& lesson = m_lessons[id];
        if (lesson.slot == 0)
            continue;
        const std::uint8_t slot = lesson.slot;
        const std::uint32_t stamp = lesson.stamp;
        takeOut(id);
        const bool clean = test(id, slot, true) == 0;
        if (place(id, slot))
            lesson.stamp = stamp;
        if (!clean || lesson.slot == 0)
            return false;
    }
    return true;
}

long CompletionSearch::findingsCost(const RatingFindings& findings, const std::vector<std::size_t>& ids, FindingCounts* count) const
{
    m_work += 8; // a weighing about eight
    std::vector<std::size_t> teachers;
    std::vector<std::size_t> rings;
    std::vector<std::size_t> own; // the rings of the lessons themselves
    for (std::size_t id : ids) {
        for (std::size_t t : m_rings[id].teachers)
            addOnce(teachers, t);
        addOnce(own, findings.ringOf(m_lessons[id].unit));
        for (std::size_t k : m_rings[id].classes)
            for (std::size_t r : findings.ringsOfClass(k))
                addOnce(rings, r);
    }
    FindingCounts counts;
    long cost = 0;
    for (std::size_t t : teachers)
        cost += findings.teacherCost(t, &counts);
    for (std::size_t r : own)
        cost += findings.ringCost(r, true, &counts);
    for (std::size_t r : rings)
        if (std::find(own.begin(), own.end(), r) == own.end())
            cost += findings.ringCost(r, false, &counts);
    if (m_worstOnly) {
        std::vector<std::pair<std::size_t, int>> changed;
        for (std::size_t t : teachers) {
            changed.emplace_back(t, teacherFreePeriods(t));
            counts.freePeriods += changed.back().second;
        }
        counts.worst = worstKey(changed);
    }
    if (count)
        *count = counts;
    return cost;
}

bool CompletionSearch::takes(long before, const FindingCounts& beforeCount, long after, const FindingCounts& afterCount,
                             long allowance) const
{
    // Relieving the teachers with the most free periods: as closing them, and no free period more
    // (with m_plateau also a step that keeps them and lowers the ratings).
    if (m_worstOnly) {
        const bool same = afterCount.worst == beforeCount.worst && afterCount.freePeriods == beforeCount.freePeriods;
        return afterCount.teacherRules <= beforeCount.teacherRules && afterCount.consecutiveDays <= beforeCount.consecutiveDays &&
               afterCount.rating - beforeCount.rating <= m_ratingCredit &&
               (relieves(beforeCount, afterCount) || (m_plateau && same && afterCount.rating < beforeCount.rating) ||
                (m_sideways && afterCount.worst <= beforeCount.worst && afterCount.freePeriods <= beforeCount.freePeriods + 1));
    }
    // Closing free periods brings no finding more, and the teachers' ratings stay below their
    // sum when it began.
    if (m_gapsOnly && (afterCount.teacherRules > beforeCount.teacherRules ||
                       afterCount.consecutiveDays > beforeCount.consecutiveDays ||
                       afterCount.rating - beforeCount.rating > m_ratingCredit))
        return false;
    const auto total = [](const FindingCounts& c) { return c.teacherRules + c.consecutiveDays; };
    return allowance == 0 ? after < before : total(afterCount) <= total(beforeCount) && after < before + allowance;
}

std::vector<CompletionSearch::MovedDay> CompletionSearch::movedDays(const std::vector<std::pair<std::size_t, std::size_t>>& moves,
                                                                    bool ratedOnly) const
{
    std::vector<MovedDay> days;
    const auto at = [&](std::size_t t, std::size_t d) -> MovedDay& {
        for (MovedDay& x : days)
            if (x.teacher == t && x.day == d)
                return x;
        return days.emplace_back(MovedDay{t, d, 0, 0});
    };
    for (const auto& [id, to] : moves) {
        const Lesson& l = m_lessons[id];
        if (ratedOnly && m_plan.unit(l.unit)->BewertungIgnorieren != 0)
            continue;
        for (std::size_t t : m_rings[id].teachers) {
            at(t, m_plan.SlotTag[l.slot]).without |= blockPeriods(l.slot, l.length);
            at(t, m_plan.SlotTag[to]).extra |= blockPeriods(to, l.length);
        }
    }
    return days;
}

int CompletionSearch::teacherGapChange(const std::vector<std::pair<std::size_t, std::size_t>>& moves) const
{
    ++m_work; // about a slot test
    int change = 0;
    for (const MovedDay& x : movedDays(moves, false))
        change += teacherDayGaps(x.teacher, x.day, x.extra, x.without) - teacherDayGaps(x.teacher, x.day, 0);
    return change;
}

std::vector<int> CompletionSearch::teacherGapChangeBySlot(std::size_t id) const
{
    const Lesson& l = m_lessons[id];
    const std::size_t fromDay = m_plan.SlotTag[l.slot];
    const std::uint32_t held = blockPeriods(l.slot, l.length);
    const std::vector<std::size_t>& teachers = m_rings[id].teachers;
    // Its teachers' days as they stand, and its own day without it, once for every slot.
    const std::size_t days = std::min<std::size_t>(m_plan.TageZahl, kMaxTage);
    std::vector<std::array<int, kMaxTage + 1>> now(teachers.size());
    std::vector<int> left(teachers.size());
    for (std::size_t i = 0; i < teachers.size(); ++i) {
        for (std::size_t d = 1; d <= days; ++d)
            now[i][d] = teacherDayGaps(teachers[i], d, 0);
        left[i] = teacherDayGaps(teachers[i], fromDay, 0, held) - now[i][fromDay];
    }
    std::vector<int> change(kMaxSlots + 1, 0);
    for (std::size_t s : m_starts) {
        if (s == l.slot)
            continue;
        ++m_work; // about a slot test
        const std::size_t day = m_plan.SlotTag[s];
        const std::uint32_t extra = blockPeriods(s, l.length);
        for (std::size_t i = 0; i < teachers.size(); ++i)
            change[s] += (day == fromDay ? teacherDayGaps(teachers[i], day, extra, held)
                                         : left[i] + teacherDayGaps(teachers[i], day, extra)) - now[i][day];
    }
    return change;
}

std::vector<std::size_t> CompletionSearch::gapLessons()
{
    std::vector<bool> withGaps(m_plan.LehrerZahl + 1u, false);
    const std::size_t days = std::min<std::size_t>(m_plan.TageZahl, kMaxTage);
    for (std::size_t t = 1; t <= m_plan.LehrerZahl; ++t)
        for (std::size_t d = 1; d <= days && !withGaps[t]; ++d)
            withGaps[t] = teacherDayGaps(t, d, 0) > 0;
    std::vector<std::size_t> lessons;
    for (std::size_t id = 0; id < m_lessons.size(); ++id) {
        const Lesson& l = m_lessons[id];
        if (l.slot != 0 && std::any_of(m_rings[id].teachers.begin(), m_rings[id].teachers.end(),
                                       [&](std::size_t t) { return withGaps[t]; }))
            lessons.push_back(id);
    }
    std::shuffle(lessons.begin(), lessons.end(), m_rng);
    return lessons;
}

// The search's lessons that hold the lesson's teachers or classes at the block's slots, each of
// them with its whole block within the lesson's, so that they can take the same places in the
// lesson's block elsewhere; false when anything else holds them (a lesson placed before, a
// block reaching beyond).
bool CompletionSearch::blockersAt(std::size_t id, std::size_t slot, const std::vector<std::size_t>& ignore,
                                  std::vector<std::size_t>& blockers)
{
    blockers.clear();
    const std::vector<std::size_t> block = blockSlots(slot, m_lessons[id].length);
    if (block.size() != m_lessons[id].length)
        return false;
    const auto holder = [&](int entry, std::size_t s) {
        if (entry <= 0)
            return true;
        const std::size_t lead = leadOf(static_cast<std::size_t>(entry));
        const int owner = lead ? lessonAt(lead, s) : -1;
        if (owner < 0)
            return false;
        const std::size_t o = static_cast<std::size_t>(owner);
        if (std::find(ignore.begin(), ignore.end(), o) != ignore.end())
            return true;
        // Within the block, so that it can take the same place in the lesson's block there.
        const Lesson& b = m_lessons[o];
        if (b.slot == 0 || m_plan.SlotTag[b.slot] != m_plan.SlotTag[slot] || m_plan.SlotStunde[b.slot] < m_plan.SlotStunde[slot] ||
            m_plan.SlotStunde[b.slot] + b.length > m_plan.SlotStunde[slot] + m_lessons[id].length)
            return false;
        if (std::find(blockers.begin(), blockers.end(), o) == blockers.end())
            blockers.push_back(o);
        return true;
    };
    for (std::size_t s : block) {
        for (std::size_t t : m_rings[id].teachers)
            if (!holder(slots::teacherEntryValue(m_plan, t, s), s))
                return false;
        for (std::size_t k : m_rings[id].classes)
            if (!holder(slots::classEntryValue(m_plan, k, s), s))
                return false;
    }
    return true;
}

bool CompletionSearch::unitNearDay(std::size_t id, std::size_t day) const
{
    const Lesson& lesson = m_lessons[id];
    const std::size_t days = std::min<std::size_t>(m_plan.TageZahl, kMaxTage);
    const bool twoHours = m_plan.unit(lesson.unit)->Wochenstunden == 2 && days > 2;
    for (std::size_t other : m_unitLessons[lesson.unit]) {
        const Lesson& l = m_lessons[other];
        if (other == id || l.slot == 0)
            continue;
        const std::size_t d = m_plan.SlotTag[l.slot];
        if (d == day || (twoHours && (d % days + 1 == day || day % days + 1 == d)))
            return true;
    }
    return false;
}

bool CompletionSearch::ringFindsOnDay(const RatingFindings& findings, std::size_t id, std::size_t day) const
{
    const Lesson& lesson = m_lessons[id];
    const std::size_t ring = findings.ringOf(lesson.unit);
    if (ring == 0)
        return false;
    std::uint32_t days = findings.daysOf(ring);
    if (lesson.slot != 0) {
        const std::size_t from = m_plan.SlotTag[lesson.slot];
        if (findings.hoursOn(ring, from) <= lesson.length)
            days &= ~(1u << from);
    }
    return findings.findsOnDays(ring, days | 1u << day);
}

int CompletionSearch::classGaps(const std::vector<std::size_t>& ids) const
{
    const std::size_t days = std::min<std::size_t>(m_plan.TageZahl, kMaxTage);
    std::vector<std::size_t> classes;
    for (std::size_t id : ids)
        for (std::size_t k : m_rings[id].classes)
            addOnce(classes, k);
    int gaps = 0;
    for (std::size_t k : classes)
        if (m_gapFreeMorning[k] || m_gapFreeAfternoon[k])
            for (std::size_t d = 1; d <= days; ++d)
                gaps += classDayGapsNow(k, d);
    return gaps;
}

bool CompletionSearch::moveForFindings(std::size_t id, const RatingFindings& findings, long allowance)
{
    Lesson& lesson = m_lessons[id];
    const std::uint8_t from = lesson.slot;
    const std::uint32_t stamp = lesson.stamp;
    FindingCounts count;
    const long before = findingsCost(findings, {id}, &count);
    const int gapsBefore = classGaps({id});
    const bool findsNow = ringFindsOnDay(findings, id, m_plan.SlotTag[from]);
    long best = 0;
    // Closing free periods, only the slots that leave its teachers no more are worth a test
    // (where they keep as many, a lower rating leaves room for the next step).
    std::vector<bool> fewer(kMaxSlots + 1, true);
    if (m_worstOnly)
        for (std::size_t s : m_starts)
            fewer[s] = s != from && lowersWorst({{id, s}});
    else if (m_gapsOnly) {
        const std::vector<int> change = teacherGapChangeBySlot(id);
        for (std::size_t s : m_starts)
            fewer[s] = s != from && change[s] <= 0;
    }
    takeOut(id);
    const std::size_t days = std::min<std::size_t>(m_plan.TageZahl, kMaxTage);
    std::size_t bestSlot = 0;
    long bestRating = 0;
    std::uint64_t bestWorst = 0;
    int bestFree = 0;
    std::vector<std::size_t> blockers;
    for (std::size_t s : m_starts) {
        if (s == from || !fewer[s] || (lesson.tabuSlot == s && m_iteration < lesson.tabuUntil) ||
            (m_plan.SlotTag[s] != m_plan.SlotTag[from] &&
             (unitNearDay(id, m_plan.SlotTag[s]) || (!findsNow && ringFindsOnDay(findings, id, m_plan.SlotTag[s])))) ||
            !blockersAt(id, s, {}, blockers) || !blockers.empty())
            continue;
        // No gap more in its classes' plans than before.
        const std::uint32_t extra = blockPeriods(s, lesson.length);
        const std::size_t day = m_plan.SlotTag[s];
        int gaps = 0;
        for (std::size_t k : m_rings[id].classes)
            for (std::size_t d = 1; d <= days; ++d)
                gaps += classDayGaps(k, d, d == day ? extra : 0);
        if (gaps > gapsBefore || test(id, s, true) != 0 || !place(id, s))
            continue;
        FindingCounts afterCount;
        const long cost = findingsCost(findings, {id}, &afterCount);
        takeOut(id);
        // Relieving the teachers with the most free periods, the slot that relieves them most.
        const bool better = bestSlot == 0 || (m_worstOnly ? std::tie(afterCount.worst, afterCount.freePeriods, cost) <
                                                                std::tie(bestWorst, bestFree, best)
                                                          : cost < best);
        if (takes(before, count, cost, afterCount, allowance) && better) {
            best = cost;
            bestSlot = s;
            bestRating = afterCount.rating;
            bestWorst = afterCount.worst;
            bestFree = afterCount.freePeriods;
        }
    }
    if (bestSlot != 0 && place(id, bestSlot)) {
        if (lesson.slot == bestSlot && unitStandsClean(lesson.unit)) {
            banReturn(id, from);
            m_findingsMoved += best - before;
            m_ratingCredit -= bestRating - count.rating;
            return true;
        }
        if (lesson.slot != 0)
            takeOut(id);
    }
    if (place(id, from))
        lesson.stamp = stamp;
    return false;
}

CompletionSearch::HeldPlaces CompletionSearch::holdPlaces(const std::vector<std::size_t>& group) const
{
    HeldPlaces held;
    for (std::size_t g : group)
        held.emplace_back(m_lessons[g].slot, m_lessons[g].stamp);
    return held;
}

void CompletionSearch::takeOutGroup(const std::vector<std::size_t>& group)
{
    for (std::size_t g : group)
        if (m_lessons[g].slot != 0)
            takeOut(g);
}

bool CompletionSearch::putBack(const std::vector<std::size_t>& group, const HeldPlaces& held)
{
    takeOutGroup(group);
    // In the order they were placed first: a lesson placed earlier may have chosen its room
    // before the others, and in another order the room may be gone.
    std::vector<std::size_t> order(group.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return held[a].second < held[b].second; });
    bool all = true;
    for (std::size_t i : order) {
        if (place(group[i], held[i].first))
            m_lessons[group[i]].stamp = held[i].second;
        all = all && m_lessons[group[i]].slot != 0;
    }
    return all;
}

bool CompletionSearch::backTo(const std::vector<std::uint8_t>& slots)
{
    std::vector<std::size_t> back;
    HeldPlaces held;
    for (std::size_t i = 0; i < m_lessons.size(); ++i)
        if (m_lessons[i].slot != slots[i]) {
            back.push_back(i);
            held.emplace_back(slots[i], m_lessons[i].stamp);
        }
    return putBack(back, held);
}

void CompletionSearch::banReturn(std::size_t id, std::uint8_t from)
{
    m_lessons[id].tabuSlot = from;
    m_lessons[id].tabuUntil = m_iteration + kFindingTabu;
}

bool CompletionSearch::keepStep(const RatingFindings& findings, const std::vector<std::size_t>& group,
                                const HeldPlaces& held, long before, const FindingCounts& count, int gapsBefore, long allowance)
{
    FindingCounts afterCount;
    if (classGaps(group) > gapsBefore)
        return false;
    const long after = findingsCost(findings, group, &afterCount);
    if (!takes(before, count, after, afterCount, allowance))
        return false;
    for (std::size_t g : group)
        if (!unitStandsClean(m_lessons[g].unit))
            return false;
    for (std::size_t i = 0; i < group.size(); ++i)
        banReturn(group[i], held[i].first);
    m_findingsMoved += after - before;
    m_ratingCredit -= afterCount.rating - count.rating;
    return true;
}

std::vector<std::size_t> CompletionSearch::targetsForFindings(const RatingFindings& findings, std::size_t id, std::size_t& ending)
{
    const Lesson& lesson = m_lessons[id];
    const std::uint8_t here = lesson.slot;
    const std::size_t hereDay = m_plan.SlotTag[here];
    // Days where its own ring would stand in a finding it does not stand in now are left out,
    // and so are days that take one of its teachers above his daily maximum; the days that end
    // such a finding come first.
    const bool findsNow = ringFindsOnDay(findings, id, hereDay);
    const std::size_t days = std::min<std::size_t>(m_plan.TageZahl, kMaxTage);
    std::uint32_t overDays = 0; // days on which a teacher of the lesson would be above his maximum
    bool overHere = false;
    const bool rated = m_plan.unit(lesson.unit)->BewertungIgnorieren == 0;
    for (std::size_t t : m_rings[id].teachers) {
        const int most = m_plan.Lehrer[t]->MaxStundenProTag;
        if (most <= 0 || !rated)
            continue;
        for (std::size_t d = 1; d <= days; ++d) {
            const int lessons = findings.ratedLessonsOn(t, d);
            if (d == hereDay)
                overHere = overHere || lessons > most;
            else if (lessons + lesson.length > most)
                overDays |= 1u << d;
        }
    }
    // A teacher with more free periods than he allows: the slots where his free periods fall.
    std::vector<std::size_t> gapTeachers;
    for (std::size_t t : m_rings[id].teachers)
        if (findings.teacherOverGaps(t) || (m_gapsOnly && teacherDayGaps(t, hereDay, 0) > 0))
            gapTeachers.push_back(t);
    const std::uint32_t hereMask = blockPeriods(here, lesson.length);
    const auto fewerGaps = [&](std::size_t slot) {
        const std::size_t day = m_plan.SlotTag[slot];
        int delta = 0;
        for (std::size_t t : gapTeachers) {
            const int now = teacherDayGaps(t, hereDay, 0);
            if (day == hereDay) {
                delta += teacherDayGaps(t, day, blockPeriods(slot, lesson.length), hereMask) - now;
            } else {
                delta += teacherDayGaps(t, hereDay, 0, hereMask) - now;
                delta += teacherDayGaps(t, day, blockPeriods(slot, lesson.length)) - teacherDayGaps(t, day, 0);
            }
        }
        return delta < 0;
    };
    std::vector<std::size_t> first;
    std::vector<std::size_t> later;
    for (std::size_t s : m_starts) {
        const std::size_t day = m_plan.SlotTag[s];
        if (s == here || (lesson.tabuSlot == s && m_iteration < lesson.tabuUntil) || (day != hereDay && unitNearDay(id, day)))
            continue;
        const bool finds = day != hereDay && ringFindsOnDay(findings, id, day);
        const bool over = day != hereDay && (overDays >> day & 1u) != 0;
        if ((finds && !findsNow) || (over && !overHere))
            continue;
        const bool ends = (day != hereDay && ((findsNow && !finds) || (overHere && !over))) ||
                          (!gapTeachers.empty() && fewerGaps(s)) || (m_worstOnly && lowersWorst({{id, s}}));
        (ends ? first : later).push_back(s);
    }
    std::shuffle(first.begin(), first.end(), m_rng);
    std::shuffle(later.begin(), later.end(), m_rng);
    ending = first.size();
    first.insert(first.end(), later.begin(), later.end());
    return first;
}

bool CompletionSearch::chainForFindings(std::size_t id, const RatingFindings& findings, long allowance)
{
    std::size_t ending = 0;
    const std::vector<std::size_t> targets = targetsForFindings(findings, id, ending);
    std::vector<std::size_t> group;
    std::vector<std::size_t> none;
    // Few of these steps succeed and each costs many slot tests: two slots are tried at most, but
    // every one for the few lessons of the teachers with the most free periods.
    const std::size_t tries = m_worstOnly ? ending : kChainTries;
    for (std::size_t t = 0, tried = 0; t < ending && tried < tries; ++t) {
        const std::size_t there = targets[t];
        if (!blockersAt(id, there, {}, group) || group.empty())
            continue;
        ++tried;
        group.insert(group.begin(), id);
        const HeldPlaces old = holdPlaces(group);
        FindingCounts count;
        const long before = findingsCost(findings, group, &count);
        const int gapsBefore = classGaps(group);
        takeOutGroup(group);
        bool done = test(id, there, true) == 0 && place(id, there);
        // Each lesson in its way goes to a free slot of its own, where its ring stands no worse.
        for (std::size_t i = 1; i < group.size() && done; ++i) {
            const std::size_t g = group[i];
            const bool findsNow = ringFindsOnDay(findings, g, m_plan.SlotTag[old[i].first]);
            bool placed = false;
            std::vector<std::size_t> free = m_starts;
            std::shuffle(free.begin(), free.end(), m_rng);
            if (m_worstOnly) {
                // The slots that give its teachers the fewest free periods more and its classes
                // no gap first.
                std::vector<int> more(kMaxSlots + 1, 0);
                for (std::size_t c : free)
                    more[c] = freePeriodsMore(g, c);
                std::stable_sort(free.begin(), free.end(), [&](std::size_t a, std::size_t b) { return more[a] < more[b]; });
            }
            for (std::size_t c : free) {
                const std::size_t day = m_plan.SlotTag[c];
                if (c == old[i].first || unitNearDay(g, day) || (!findsNow && ringFindsOnDay(findings, g, day)) ||
                    !blockersAt(g, c, {}, none) || !none.empty() || test(g, c, true) != 0)
                    continue;
                placed = place(g, c);
                if (placed)
                    break;
            }
            done = placed;
        }
        if (done && keepStep(findings, group, old, before, count, gapsBefore, allowance))
            return true;
        if (!putBack(group, old))
            return false;
        group.clear();
    }
    return false;
}

bool CompletionSearch::swapForFindings(std::size_t id, const RatingFindings& findings, long allowance)
{
    Lesson& lesson = m_lessons[id];
    const std::uint8_t here = lesson.slot;
    std::size_t ending = 0;
    const std::vector<std::size_t> slotsToTry = targetsForFindings(findings, id, ending);
    std::vector<std::size_t> group;
    std::vector<std::size_t> back;
    for (std::size_t there : slotsToTry) {
        // The lessons in its way there take its place here, and nothing else may be in theirs.
        if (!blockersAt(id, there, {}, group) || group.empty())
            continue;
        // Each of them goes to the same place in the lesson's block here.
        std::vector<std::size_t> targets{there};
        bool fits = true;
        for (std::size_t other : group) {
            const int period = m_plan.SlotStunde[here] + (m_plan.SlotStunde[m_lessons[other].slot] - m_plan.SlotStunde[there]);
            const std::size_t to = slots::slotOf(m_plan, m_plan.SlotTag[here], period);
            targets.push_back(to);
            // Not onto a day its unit has already, or where its own ring would come to a finding.
            const std::size_t toDay = to != 0 ? m_plan.SlotTag[to] : 0;
            const std::size_t fromDay = m_plan.SlotTag[m_lessons[other].slot];
            fits = fits && to != 0 &&
                   (toDay == fromDay || (!unitNearDay(other, toDay) && (ringFindsOnDay(findings, other, fromDay) ||
                                                                       !ringFindsOnDay(findings, other, toDay)))) &&
                   blockersAt(other, to, {id}, back) && back.empty();
        }
        if (!fits)
            continue;
        if (m_gapsOnly || m_worstOnly) {
            std::vector<std::pair<std::size_t, std::size_t>> moves{{id, there}};
            for (std::size_t i = 0; i < group.size(); ++i)
                moves.emplace_back(group[i], targets[i + 1]);
            if (m_worstOnly ? !lowersWorst(moves) : teacherGapChange(moves) > 0)
                continue;
        }
        group.insert(group.begin(), id);
        const HeldPlaces old = holdPlaces(group);
        // The slot tests first, with all of them out of the way; only an exchange they all pass
        // is weighed.
        takeOutGroup(group);
        bool legal = true;
        for (std::size_t i = 0; i < group.size() && legal; ++i)
            legal = test(group[i], targets[i], true) == 0;
        if (!putBack(group, old))
            return false; // the old slots refused them again: the result names them
        if (!legal) {
            group.clear();
            continue;
        }
        FindingCounts count;
        const long before = findingsCost(findings, group, &count);
        const int gapsBefore = classGaps(group);
        takeOutGroup(group);
        bool done = true;
        for (std::size_t i = 0; i < group.size() && done; ++i)
            done = place(group[i], targets[i]) && m_lessons[group[i]].slot == targets[i];
        if (done && keepStep(findings, group, old, before, count, gapsBefore, allowance))
            return true;
        if (!putBack(group, old))
            return false;
        group.clear();
    }
    return false;
}

// The lessons that can mend a finding: those of a ring on its neighbouring days and those of its
// classes in the afternoon before, and every lesson of a teacher whose plan breaks his rules.
std::vector<std::size_t> CompletionSearch::findingLessons(const RatingFindings& findings)
{
    std::vector<bool> chosen(m_lessons.size(), false);
    std::vector<std::vector<std::size_t>> ofRing(m_plan.EinheitenZahl + 1u);
    std::vector<std::vector<std::size_t>> ofClass(m_plan.KlassenZahl + 1u);
    std::vector<std::vector<std::size_t>> ofTeacher(m_plan.LehrerZahl + 1u);
    for (std::size_t id = 0; id < m_lessons.size(); ++id) {
        if (m_lessons[id].slot == 0)
            continue;
        if (const std::size_t r = findings.ringOf(m_lessons[id].unit); r != 0)
            ofRing[r].push_back(id);
        for (std::size_t k : m_rings[id].classes)
            ofClass[k].push_back(id);
        for (std::size_t t : m_rings[id].teachers)
            ofTeacher[t].push_back(id);
    }
    const auto dayOf = [&](std::size_t id) { return std::uint32_t{1} << m_plan.SlotTag[m_lessons[id].slot]; };
    for (std::size_t r : findings.rings()) {
        std::uint32_t pairDays = 0;
        std::uint32_t afternoonDays = 0;
        findings.ringFindingDays(r, pairDays, afternoonDays);
        for (std::size_t id : ofRing[r])
            chosen[id] = chosen[id] || (dayOf(id) & pairDays) != 0;
        for (std::size_t k : findings.classesOfRing(r))
            for (std::size_t id : ofClass[k]) {
                const Lesson& l = m_lessons[id];
                const std::size_t day = m_plan.SlotTag[l.slot];
                chosen[id] = chosen[id] || ((dayOf(id) & afternoonDays) != 0 &&
                                            static_cast<int>(m_plan.SlotStunde[l.slot]) + l.length - 1 > m_plan.Tage[day].Vormittagsende);
            }
    }
    // A teacher above his daily maximum and nothing else: his lessons of those days.
    const std::size_t days = std::min<std::size_t>(m_plan.TageZahl, kMaxTage);
    for (std::size_t t = 1; t <= m_plan.LehrerZahl; ++t) {
        FindingCounts counts;
        if (ofTeacher[t].empty() || (findings.teacherCost(t, &counts), counts.teacherRules == 0))
            continue;
        std::uint32_t over = ~0u;
        if (findings.teacherOnlyOverDaily(t)) {
            over = 0;
            for (std::size_t d = 1; d <= days; ++d)
                if (findings.ratedLessonsOn(t, d) > m_plan.Lehrer[t]->MaxStundenProTag)
                    over |= 1u << d;
        }
        for (std::size_t id : ofTeacher[t])
            chosen[id] = chosen[id] || (dayOf(id) & over) != 0;
    }
    // The lessons of the rings' findings first, each group in an order of its own.
    std::vector<std::size_t> lessons;
    std::vector<std::size_t> others;
    for (std::size_t id = 0; id < chosen.size(); ++id)
        if (chosen[id])
            (ringFindsOnDay(findings, id, m_plan.SlotTag[m_lessons[id].slot]) ? lessons : others).push_back(id);
    std::shuffle(lessons.begin(), lessons.end(), m_rng);
    std::shuffle(others.begin(), others.end(), m_rng);
    lessons.insert(lessons.end(), others.begin(), others.end());
    return lessons;
}

bool CompletionSearch::stepFor(std::size_t id, const RatingFindings& findings, long allowance, FailedSteps& failedSteps,
                               bool& refused)
{
    failedSteps.hold(m_lessons);
    const int hoursBefore = placedHours();
    const bool moved = moveForFindings(id, findings, allowance) || swapForFindings(id, findings, allowance) ||
                       chainForFindings(id, findings, allowance);
    if (moved)
        failedSteps.moved(m_lessons, m_rings);
    else
        failedSteps.failed(id);
    refused = m_lessons[id].slot == 0 || placedHours() < hoursBefore;
    return moved;
}

// Rounds of moves and exchanges that lower the findings' cost. Where a round finds none, the
// next one takes a few that keep the number of findings and cost a little more (not back to
// where a lesson just came from), so that the search leaves a state no single step improves.
void CompletionSearch::improveFindings(const std::function<bool()>& timeUp)
{
    RatingFindings findings(m_plan, m_settings.rules,
                            m_settings.rules.ZweiTage >= 5 ? RatingFindings::kFinding : RatingFindings::kFinding / 4);
    m_findings = &findings;
    struct Forget {
        RatingFindings*& findings;
        ~Forget() { findings = nullptr; }
    } forget{m_findings};
    // The findings get at most two thirds of the work the placing did (slot tests, placings
    // and weighings, each by what it costs), so that the result stays the same for a seed
    // whatever the computer's speed.
    const std::size_t until = m_work + m_work * 2 / 3;
    // Once no step ends a finding more, the teachers' free periods between their lessons and
    // the teachers with the most of them get together as much work again as the run did so
    // far (a step of theirs takes up to one and a half times as long as one of the findings).
    // The free periods get two thirds of it and the teachers with the most the rest, unless no
    // teacher has more than a few: then the free periods get it all.
    std::size_t gapsShare = 3;
    const auto gapsUntil = [&] { return m_findingsWork + (m_extraUntil - m_findingsWork) * gapsShare / 3; };
    const auto over = [&] { return timeUp() || m_work >= (m_gapsOnly ? gapsUntil() : until); };
    bool sidewaysNext = false;
    int sidewaysRounds = 0;
    int gapSidewaysRounds = 0;
    FailedSteps failedSteps(m_lessons.size(), m_plan.KlassenZahl, m_plan.LehrerZahl);
    // Sideways steps may end above a plan seen before: the lightest plan is the one kept.
    std::vector<std::uint8_t> lightest(m_lessons.size());
    for (std::size_t i = 0; i < m_lessons.size(); ++i)
        lightest[i] = m_lessons[i].slot;
    m_findingsMoved = 0;
    long lightestCost = 0;
    long lightestCredit = 0;
    // Back to the lightest plan seen; false when an old slot refused a lesson again.
    const auto backToLightest = [&] {
        if (m_findingsMoved <= lightestCost)
            return true;
        m_findingsMoved = lightestCost;
        if (m_gapsOnly)
            m_ratingCredit = lightestCredit;
        return backTo(lightest);
    };
    // Where no step ends a finding more, the rest of the work closes teachers' free periods.
    m_gapsOnly = false;
    struct GapsOnly {
        bool& on;
        ~GapsOnly() { on = false; }
    } gapsOnly{m_gapsOnly};
    const auto toGaps = [&] {
        if (!backToLightest())
            return false;
        m_gapsOnly = true;
        m_findingsWork = m_work;
        m_extraUntil = m_work + m_work;
        countFreePeriods();
        gapsShare = m_mostFree > kFewFreePeriods ? 2 : 3;
        m_ratingCredit = 0;
        findings.setGapFactor(kGapWeight);
        sidewaysNext = false;
        failedSteps.forget();
        for (std::size_t i = 0; i < m_lessons.size(); ++i)
            lightest[i] = m_lessons[i].slot;
        lightestCost = m_findingsMoved;
        lightestCredit = m_ratingCredit;
        if (!report(true))
            m_stopped = true;
        return true;
    };
    for (int round = 0; !m_stopped; ++round) {
        if (!m_gapsOnly && (round >= kFindingRounds || over()) && !toGaps())
            return;
        if (over())
            break;
        const long allowance = sidewaysNext ? kSidewaysAllowance : 0;
        sidewaysNext = false;
        int moved = 0;
        std::vector<std::size_t> order = m_gapsOnly ? gapLessons() : findingLessons(findings);
        if (order.empty() && !m_gapsOnly) {
            if (!toGaps())
                return;
            order = gapLessons();
        }
        if (order.empty())
            break;
        for (std::size_t id : order) {
            if (m_stopped || over() || (allowance != 0 && moved >= kSidewaysSteps))
                break;
            ++m_iteration;
            if (m_lessons[id].slot == 0)
                continue;
            if (allowance == 0 && failedSteps.stale(m_rings[id], id))
                continue;
            FindingCounts count;
            if (!m_gapsOnly && (findingsCost(findings, {id}, &count), count.teacherRules + count.consecutiveDays == 0))
                continue;
            bool refused = false;
            if (stepFor(id, findings, allowance, failedSteps, refused)) {
                ++moved;
                if (m_findingsMoved < lightestCost) {
                    lightestCost = m_findingsMoved;
                    lightestCredit = m_ratingCredit;
                    for (std::size_t i = 0; i < m_lessons.size(); ++i)
                        lightest[i] = m_lessons[i].slot;
                }
            }
            if (refused)
                return; // the result names the lesson
            if (!report(false))
                m_stopped = true;
        }
        if (allowance == 0 && moved == 0) {
            // Closing free periods too: where no step closes one more, a few rounds of steps that
            // cost a little more open the way, and the lightest plan seen is the one kept.
            if (m_gapsOnly) {
                if (gapSidewaysRounds++ >= kSidewaysRounds)
                    break;
                sidewaysNext = true;
                continue;
            }
            if (sidewaysRounds++ >= kSidewaysRounds) {
                if (!toGaps())
                    return;
            } else {
                sidewaysNext = true;
            }
        }
    }
    if (backToLightest() && m_gapsOnly)
        improveWorstTeachers(findings, timeUp);
}

std::pair<long, long> CompletionSearch::improveTeacherPlans(const std::function<bool()>& timeUp)
{
    std::vector<std::size_t> teachers;
    for (const RingInfo& ring : m_rings)
        for (std::size_t t : ring.teachers)
            if (std::find(teachers.begin(), teachers.end(), t) == teachers.end())
                teachers.push_back(t);
    std::vector<long> rating(m_plan.LehrerZahl + 1u, 0);
    long before = 0;
    for (std::size_t t : teachers)
        before += rating[t] = EvaluateTeacherPlan(m_plan, t, m_settings.rules);
    long now = before;
    const auto ringRating = [&](std::size_t id) {
        long sum = 0;
        for (std::size_t t : m_rings[id].teachers)
            sum += EvaluateTeacherPlan(m_plan, t, m_settings.rules);
        return sum;
    };
    while (!m_stopped && !timeUp() && !m_lessons.empty()) {
        ++m_iteration;
        const std::size_t id = m_rng() % m_lessons.size();
        Lesson& lesson = m_lessons[id];
        if (lesson.slot == 0)
            continue;
        const std::uint8_t from = lesson.slot;
        const std::uint32_t stamp = lesson.stamp;
        long old = 0;
        for (std::size_t t : m_rings[id].teachers)
            old += rating[t];
        takeOut(id);
        long best = old;
        std::size_t bestSlot = 0;
        for (std::size_t s : m_starts) {
            if (s == from || test(id, s, true) != 0 || gapDelta(id, s) > 0)
                continue;
            if (!place(id, s))
                continue;
            const long r = ringRating(id);
            takeOut(id);
            if (r < best) {
                best = r;
                bestSlot = s;
            }
        }
        bool moved = false;
        if (bestSlot != 0 && place(id, bestSlot)) {
            // The unit's other lessons must still stand clean, and no class may have a gap now.
            moved = unitStandsClean(lesson.unit) && lesson.slot == bestSlot && totalGaps() == 0;
            if (!moved && lesson.slot != 0)
                takeOut(id);
        }
        if (moved) {
            for (std::size_t t : m_rings[id].teachers) {
                const long r = EvaluateTeacherPlan(m_plan, t, m_settings.rules);
                now += r - rating[t];
                rating[t] = r;
            }
        } else if (lesson.slot == 0 && place(id, from)) {
            lesson.stamp = stamp;
        }
        if (lesson.slot == 0) {
            // The old slot cannot take it again (nothing else changed, so this is not expected):
            // the search ends here and names it.
            break;
        }
        if (!report(false))
            m_stopped = true;
    }
    return {before, now};
}

} // namespace korva::completion
