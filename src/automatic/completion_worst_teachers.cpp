// The last part of the improving of a complete placement: the teachers with the most free
// periods between their lessons lose some, where the others take none more in all and the
// teachers' ratings stay within what the closing of free periods saved before.

#include "automatic/completion_search_state.h"

#include "plandata/teacher_day.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace korva::completion {

namespace {

// Where no step is left: at most so many sideways rounds of so many steps each.
constexpr int kWorstSidewaysRounds = 5;
constexpr int kWorstSidewaysSteps = 10;

} // namespace

int CompletionSearch::teacherFreePeriods(std::size_t teacher, std::size_t day, std::uint32_t extra, std::uint32_t without) const
{
    const TLehrer* l = m_plan.teacher(teacher);
    if (!l)
        return 0;
    const int perDay = std::min<int>(m_plan.StundenProTag, static_cast<int>(kMaxStunden));
    using Kind = TeacherPeriodKind;
    // As the statistics count them, with the periods of `extra` taken and those of `without` left.
    const auto kindAt = [&](int period) {
        if (extra >> period & 1u)
            return Kind::Occupied;
        if (without >> period & 1u)
            return Kind::Free;
        return KindOfTeacherPeriod(m_plan, teacher, m_plan.slotAt(day, static_cast<std::size_t>(period)));
    };
    int free = 0;
    // A run of free periods counts between two lessons and below a whole day.
    const auto scan = [&](int from, int to) {
        int run = perDay;
        for (int p = from; p <= to; ++p) {
            const Kind k = kindAt(p);
            if (k == Kind::Free) {
                ++run;
            } else if (k == Kind::Occupied) {
                if (CountsAsFreeRun(run, perDay))
                    free += run;
                run = 0;
            }
        }
    };
    const int morningEnd = std::min<int>(m_plan.Tage[day].Vormittagsende, perDay);
    if (l->Flags & 0x1) {
        scan(1, perDay);
    } else {
        scan(1, morningEnd);
        scan(morningEnd + 1, perDay);
    }
    return free;
}

int CompletionSearch::teacherFreePeriods(std::size_t teacher) const
{
    int free = 0;
    const std::size_t days = std::min<std::size_t>(m_plan.TageZahl, kMaxTage);
    for (std::size_t d = 1; d <= days; ++d)
        free += teacherFreePeriods(teacher, d, 0, 0);
    return free;
}

void CompletionSearch::countFreePeriods()
{
    m_freePeriods.assign(m_plan.LehrerZahl + 1u, 0);
    m_freeTeachers.assign(kMaxTage * kMaxStunden + 1u, 0);
    m_mostFree = 0;
    for (std::size_t t = 1; t <= m_plan.LehrerZahl; ++t) {
        const int free = m_freePeriods[t] = teacherFreePeriods(t);
        ++m_freeTeachers[static_cast<std::size_t>(free)];
        m_mostFree = std::max(m_mostFree, static_cast<std::size_t>(free));
    }
    m_work += m_plan.LehrerZahl;
    m_worstNow = worstKey({});
}

void CompletionSearch::recountFreePeriods(const std::vector<std::size_t>& moved)
{
    std::vector<std::size_t> teachers;
    for (std::size_t id : moved)
        for (std::size_t t : m_rings[id].teachers)
            addOnce(teachers, t);
    for (std::size_t t : teachers) {
        --m_freeTeachers[static_cast<std::size_t>(m_freePeriods[t])];
        const int free = m_freePeriods[t] = teacherFreePeriods(t);
        ++m_freeTeachers[static_cast<std::size_t>(free)];
        m_mostFree = std::max(m_mostFree, static_cast<std::size_t>(free));
    }
    while (m_mostFree > 0 && m_freeTeachers[m_mostFree] == 0)
        --m_mostFree;
    // Weighed as the whole count, so that the work and with it the plan stay as they were.
    m_work += m_plan.LehrerZahl;
    m_worstNow = worstKey({});
}

std::uint64_t CompletionSearch::worstKey(const std::vector<std::pair<std::size_t, int>>& changed) const
{
    std::vector<int>& count = m_freeTeachers; // changed for the count and back
    for (const auto& [t, free] : changed) {
        --count[static_cast<std::size_t>(m_freePeriods[t])];
        ++count[static_cast<std::size_t>(free)];
    }
    std::size_t most = m_mostFree;
    for (const auto& [t, free] : changed)
        most = std::max(most, static_cast<std::size_t>(free));
    while (most > 0 && count[most] == 0)
        --most;
    // The most, then how many teachers have them.
    const std::uint64_t key = static_cast<std::uint64_t>(most) << 32 | static_cast<std::uint64_t>(count[most]);
    for (const auto& [t, free] : changed) {
        ++count[static_cast<std::size_t>(m_freePeriods[t])];
        --count[static_cast<std::size_t>(free)];
    }
    return key;
}

bool CompletionSearch::lowersWorst(const std::vector<std::pair<std::size_t, std::size_t>>& moves) const
{
    ++m_work; // about a slot test
    std::vector<std::pair<std::size_t, int>> changed;
    int change = 0;
    // A unit outside the rating leaves its periods free wherever it stands.
    for (const MovedDay& x : movedDays(moves, true)) {
        const int delta = teacherFreePeriods(x.teacher, x.day, x.extra, x.without) - teacherFreePeriods(x.teacher, x.day, 0, 0);
        change += delta;
        auto it = std::find_if(changed.begin(), changed.end(), [&](const auto& c) { return c.first == x.teacher; });
        if (it == changed.end())
            changed.emplace_back(x.teacher, m_freePeriods[x.teacher] + delta);
        else
            it->second += delta;
    }
    if (changed.empty())
        return false;
    FindingCounts before;
    before.worst = m_worstNow;
    FindingCounts after;
    after.worst = worstKey(changed);
    after.freePeriods = change;
    return relieves(before, after) || (m_plateau && after.worst == before.worst && change == 0) ||
           (m_sideways && after.worst <= before.worst && change <= 1);
}

int CompletionSearch::freePeriodsMore(std::size_t id, std::size_t slot) const
{
    ++m_work; // about a slot test
    const Lesson& l = m_lessons[id];
    const std::size_t day = m_plan.SlotTag[slot];
    const std::uint32_t extra = blockPeriods(slot, l.length);
    int more = 0;
    if (m_plan.unit(l.unit)->BewertungIgnorieren == 0)
        for (std::size_t t : m_rings[id].teachers)
            more += teacherFreePeriods(t, day, extra, 0) - teacherFreePeriods(t, day, 0, 0);
    for (std::size_t k : m_rings[id].classes)
        more += 100 * (classDayGaps(k, day, extra) - classDayGapsNow(k, day));
    return more;
}

void CompletionSearch::improveWorstTeachers(const RatingFindings& findings, const std::function<bool()>& timeUp)
{
    m_worstOnly = true;
    m_plateau = m_sideways = false;
    struct WorstOnly {
        CompletionSearch& search;
        ~WorstOnly() { search.m_worstOnly = search.m_plateau = search.m_sideways = false; }
    } worstOnly{*this};
    countFreePeriods();
    // What the closing of free periods left of the work after the findings; a school of a few
    // lessons, whose run takes no time, gets a few thousand slot tests in any case.
    constexpr std::size_t kLeastWork = 5000;
    const std::size_t until = std::max(m_extraUntil, m_work + kLeastWork);
    const auto over = [&] { return timeUp() || m_work >= until; };
    std::vector<std::size_t> order;
    bool everyone = false;
    // A lesson that found no step is tried again also when the most of a teacher has changed or
    // the kind of step has.
    FailedSteps failedSteps(m_lessons.size(), m_plan.KlassenZahl, m_plan.LehrerZahl);
    std::size_t mostBefore = m_mostFree;
    bool plateauBefore = false;
    // Sideways rounds may end above a plan seen before: the best one is the one kept.
    const auto freeSum = [&] {
        long sum = 0;
        for (int f : m_freePeriods)
            sum += f;
        return sum;
    };
    std::vector<std::uint8_t> best(m_lessons.size());
    std::uint64_t bestKey = 0;
    long bestFree = 0;
    long bestCredit = 0;
    const auto keepBest = [&] {
        for (std::size_t i = 0; i < m_lessons.size(); ++i)
            best[i] = m_lessons[i].slot;
        bestKey = m_worstNow;
        bestFree = freeSum();
        bestCredit = m_ratingCredit;
    };
    keepBest();
    int sidewaysRounds = 0;
    while (!m_stopped && !over()) {
        if (m_mostFree != mostBefore || m_plateau != plateauBefore)
            failedSteps.forget();
        mostBefore = m_mostFree;
        plateauBefore = m_plateau;
        // The lessons of the teachers with the most free periods.
        const std::size_t most = m_mostFree;
        if (most == 0)
            break;
        const auto level = [&](std::size_t id) {
            int top = 0;
            for (std::size_t t : m_rings[id].teachers)
                top = std::max(top, m_freePeriods[t]);
            return top;
        };
        // Where no lesson of theirs finds a step, those of every teacher with free periods.
        const int lowest = everyone ? 1 : static_cast<int>(most);
        order.clear();
        for (std::size_t id = 0; id < m_lessons.size(); ++id)
            if (m_lessons[id].slot != 0 && level(id) >= lowest)
                order.push_back(id);
        std::shuffle(order.begin(), order.end(), m_rng);
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return level(a) > level(b); });
        int moved = 0;
        for (std::size_t id : order) {
            if (m_stopped || over() || (m_sideways && moved >= kWorstSidewaysSteps))
                break;
            ++m_iteration;
            if (m_lessons[id].slot == 0 || level(id) < lowest || failedSteps.stale(m_rings[id], id))
                continue;
            bool refused = false;
            if (stepFor(id, findings, 0, failedSteps, refused)) {
                ++moved;
                recountFreePeriods(failedSteps.movedSinceHold(m_lessons));
                if (std::make_pair(m_worstNow, freeSum()) < std::make_pair(bestKey, bestFree))
                    keepBest();
                if (m_mostFree != mostBefore) {
                    failedSteps.forget();
                    mostBefore = m_mostFree;
                }
            }
            if (refused)
                return; // the result names the lesson
            if (!report(false))
                m_stopped = true;
        }
        // Where no lesson of any teacher finds a step either, steps that leave the free periods
        // as they are but lower the ratings, which may open the way for the next; where none
        // is left at all, a few steps that give one free period more (not back to where a
        // lesson just came from), so that the next rounds leave a state no single step
        // improves. Then the teachers with the most again.
        if (m_sideways) {
            m_sideways = false;
            m_plateau = everyone = false;
            failedSteps.forget();
            continue;
        }
        if (moved == 0 && m_plateau) {
            if (sidewaysRounds++ >= kWorstSidewaysRounds)
                break;
            m_sideways = true;
            failedSteps.forget();
            continue;
        }
        m_plateau = moved == 0 && everyone;
        everyone = moved == 0;
    }
    m_sideways = false;
    // Back to the best plan seen where sideways steps ended above it.
    if (std::make_pair(m_worstNow, freeSum()) <= std::make_pair(bestKey, bestFree))
        return;
    m_ratingCredit = bestCredit;
    backTo(best);
}

} // namespace korva::completion
