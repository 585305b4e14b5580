/*
 * Finds the heaviest groups of mutually colliding couplings in a plan and the teachers that hold
 * them together. BuildCouplingRecords turns each qualifying coupling ring into a numbered record
 * and fills the collision sets; these must be complete before FindLargestChains runs, because the
 * search works on them and does not look at teachers or classes again. ChainSearch recurses over
 * the candidates and writes into the caller's ranked list, whose last place doubles as the pruning
 * limit. ListChainImprovements goes back to the class and teacher sets, so it needs the same
 * records the chain was built from.
 */
#include "checks/coupling_chains.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_texts.h"

#include <algorithm>

namespace korva {

CouplingRecords BuildCouplingRecords(const tdaten2& plan, const CouplingRecordFilter& filter)
{
    CouplingRecords out;
    const std::size_t leads = std::min<std::size_t>(plan.LeiteinheitenZahl, plan.EinheitenZahl);
    for (std::size_t u = 1; u <= leads && out.count() < filter.maxRecords; ++u) {
        const TEinheit* lead = plan.unit(u);
        std::size_t ringSize = 0;
        ForEachRingUnit(plan, u, [&](std::size_t) { ++ringSize; });
        if (ringSize < 2)
            continue;
        const tkla2* klasse = plan.schoolClass(lead->Klasse);
        // A lead whose class has no record passes this test, since only an existing class can
        // carry the flag.
        if (!filter.includeCourseClasses && klasse && (klasse->Klassenflags & ClassFlag::CourseLevel))
            continue;
        if (filter.classes && !IsSetMember(lead->Klasse, *filter.classes))
            continue;
        if (filter.subjects && !IsSetMember(lead->Fach, *filter.subjects))
            continue;
        TCCRec rec;
        rec.unit = static_cast<std::uint32_t>(u);
        rec.hours = lead->Wochenstunden;
        ForEachRingUnit(plan, u, [&](std::size_t member) {
            const TEinheit& e = *plan.unit(member);
            // Numbers outside 1..kMembers-1 do not fit the set and are skipped. The counter rises
            // only on first inclusion, so it equals the set size: a ring with classes 3, 5, 3
            // gives classCount 2. The teachers below follow the same rule.
            if (e.Klasse >= 1 && e.Klasse < TAuswahlMenge::kMembers && !IsSetMember(e.Klasse, rec.classes)) {
                IncludeSetMember(e.Klasse, rec.classes);
                ++rec.classCount;
            }
            if (e.Lehrer >= 1 && e.Lehrer < TAuswahlMenge::kMembers && !IsSetMember(e.Lehrer, rec.teachers)) {
                IncludeSetMember(e.Lehrer, rec.teachers);
                ++rec.teacherCount;
            }
        });
        out.records.push_back(rec);
        // This reference lasts for the rest of the iteration because only teacherGroups grows
        // below; another push to records could move the element.
        TCCRec& added = out.records.back();
        if (added.teacherCount > 1) {
            std::size_t group = 0;
            // Compares with the first record of each known group. Teacher sets {3,5}, {4,6}, {3,5}
            // in records 1 to 3 give the groups 1, 2, 1, and teacherGroups ends as 0, 1, 2.
            for (std::size_t g = 1; g <= out.groupCount() && group == 0; ++g)
                if (AreSetsEqual(out.records[out.teacherGroups[g]].teachers, added.teachers))
                    group = g;
            if (group == 0) {
                out.teacherGroups.push_back(static_cast<std::uint16_t>(out.count()));
                group = out.groupCount();
            }
            added.teacherGroup = static_cast<std::uint16_t>(group);
        }
    }
    BuildCCRecCollisionSets(out);
    return out;
}

bool DoCouplingsCollide(const CouplingRecords& records, std::size_t a, std::size_t b)
{
    if (a >= records.records.size() || b >= records.records.size())
        return false;
    const TCCRec& x = records.records[a];
    const TCCRec& y = records.records[b];
    return !AreSetsDisjoint(x.classes, y.classes) || !AreSetsDisjoint(x.teachers, y.teachers);
}

void BuildCCRecCollisionSets(CouplingRecords& records)
{
    const std::size_t n = records.count();
    // Each set is cleared before it is filled, so the function can run again after records have
    // changed. Visiting every ordered pair enters a collision on both sides, which the
    // intersections in ChainSearch rely on.
    for (std::size_t i = 0; i <= n; ++i) {
        TCCRec& rec = records.records[i];
        ClearSet(rec.collisionSet);
        rec.collisions = 0;
        for (std::size_t k = 0; k <= n; ++k)
            if (DoCouplingsCollide(records, i, k)) {
                IncludeSetMember(k, rec.collisionSet);
                ++rec.collisions;
            }
    }
}

TAuswahlMenge AllCouplingRecords(const CouplingRecords& records)
{
    TAuswahlMenge all;
    for (std::size_t i = 1; i <= records.count(); ++i)
        IncludeSetMember(i, all);
    return all;
}

namespace {

// Enumerates the maximal cliques by taking members in ascending candidate order, so that every
// maximal chain is met exactly once. Two cuts leave the result unchanged: a branch whose hours
// cannot beat the last place can only offer chains that would be refused, and a branch holding
// an earlier, skipped candidate that collides with everything still to come can never become
// maximal.
class ChainSearch {
public:
    ChainSearch(const CouplingRecords& records, const TAuswahlMenge& start, std::vector<TKettenEintrag>& chains,
                const ChainSearchHooks& hooks)
        : m_records(records), m_chains(chains), m_hooks(hooks)
    {
        // Position 0 is the root of the search, where nothing has been taken yet; real candidates
        // start at 1.
        m_candidates.push_back(0);
        for (std::size_t i = 1; i <= records.count(); ++i)
            if (IsSetMember(i, start))
                m_candidates.push_back(static_cast<std::uint16_t>(i));
        m_start = TAuswahlMenge{};
        for (std::size_t q = 1; q < m_candidates.size(); ++q)
            IncludeSetMember(m_candidates[q], m_start);
    }

    bool run()
    {
        extend(m_start, 0, 0);
        return !m_aborted;
    }

private:
    // Hours of the last place, which stay 0 until every place is filled because the list is kept
    // in descending order.
    std::uint16_t threshold() const { return m_chains.back().hours; }

    // `open` holds the candidates that collide with everything on m_stack, including earlier ones
    // that were passed over; those stay in as witnesses that a chain is not maximal. With records
    // 1, 2, 3 all colliding, the path 1, 2, 3 empties `open` and is offered, while 1, 3 ends with
    // 2 still open and is dropped.
    void extend(TAuswahlMenge open, std::size_t position, unsigned sum)
    {
        if (m_aborted || stepAndAsk())
            return;
        // A candidate collides with itself and therefore survives its own intersection; left in,
        // it would keep `open` from ever becoming empty.
        if (position > 0)
            ExcludeSetMember(m_candidates[position], open);
        if (IsSetEmpty(open)) {
            offer(sum);
            return;
        }
        TAuswahlMenge later;
        unsigned reach = sum;
        for (std::size_t q = position + 1; q < m_candidates.size(); ++q)
            if (IsSetMember(m_candidates[q], open)) {
                IncludeSetMember(m_candidates[q], later);
                reach += m_records.records[m_candidates[q]].hours;
            }
        // An empty `later` with a non-empty `open` means that only a passed-over candidate could
        // still join, so the present stack is not maximal.
        if (reach <= threshold() || IsSetEmpty(later))
            return;
        for (std::size_t q = 1; q < position; ++q) {
            const std::uint16_t skipped = m_candidates[q];
            if (!IsSetMember(skipped, open))
                continue;
            TAuswahlMenge outside;
            // Example: 2 was taken after 1 was skipped, and only 3 is still to come. If 1 collides
            // with 3, nothing remains outside, and 1 could join whatever this branch yields.
            SubtractSets(later, m_records.records[skipped].collisionSet, outside);
            if (IsSetEmpty(outside))
                return;
        }
        for (std::size_t q = position + 1; q < m_candidates.size() && !m_aborted; ++q) {
            const std::uint16_t c = m_candidates[q];
            if (!IsSetMember(c, open))
                continue;
            TAuswahlMenge next;
            IntersectSets(open, m_records.records[c].collisionSet, next);
            m_stack.push_back(c);
            extend(next, q, sum + m_records.records[c].hours);
            m_stack.pop_back();
        }
    }

    bool stepAndAsk()
    {
        // The lower bound of 1 keeps a setting of 0 from causing a division by zero.
        if (++m_steps % std::max<std::size_t>(1, m_hooks.stepsBetweenCalls) != 0)
            return false;
        // Runs before the question below, so an abort triggered while messages are handled takes
        // effect at this same step.
        if (m_hooks.pending)
            m_hooks.pending();
        if (m_hooks.aborted && m_hooks.aborted())
            m_aborted = true;
        return m_aborted;
    }

    void offer(unsigned sum)
    {
        const auto hours = static_cast<std::uint16_t>(std::min<unsigned>(sum, 0xFFFF));
        if (hours <= threshold())
            return;
        std::size_t place = 0;
        // Stops inside the list because the last place is known to be smaller. A new 9 in 12, 9, 4
        // gets place 1, the old 9 moves to 2 and the 4 drops out.
        while (m_chains[place].hours > hours)
            ++place;
        for (std::size_t i = m_chains.size() - 1; i > place; --i)
            m_chains[i] = std::move(m_chains[i - 1]);
        TKettenEintrag& entry = m_chains[place];
        entry = TKettenEintrag{};
        entry.hours = hours;
        entry.count = static_cast<std::uint16_t>(m_stack.size());
        entry.order = m_stack;
        for (std::uint16_t member : m_stack)
            IncludeSetMember(member, entry.members);
    }

    const CouplingRecords& m_records;
    std::vector<TKettenEintrag>& m_chains;
    const ChainSearchHooks& m_hooks;
    std::vector<std::uint16_t> m_candidates; // element 0 unused
    TAuswahlMenge m_start;
    std::vector<std::uint16_t> m_stack;
    std::size_t m_steps = 0;
    bool m_aborted = false;
};

} // namespace

ChainSearchResult FindLargestChains(const CouplingRecords& records, const TAuswahlMenge& start, std::size_t places,
                                    std::vector<TKettenEintrag>& chains, const ChainSearchHooks& hooks)
{
    chains.assign(places, TKettenEintrag{});
    // The search reads the last place as its limit and so needs at least one.
    if (places == 0)
        return ChainSearchResult::Complete;
    ChainSearch search(records, start, chains, hooks);
    return search.run() ? ChainSearchResult::Complete : ChainSearchResult::Aborted;
}

std::vector<std::string> ListChainImprovements(const tdaten2& plan, const CouplingRecords& records,
                                               const TKettenEintrag& chain)
{
    std::vector<std::string> lines;
    const std::size_t n = records.count();
    for (std::size_t i = 1; i <= n; ++i) {
        if (!IsSetMember(i, chain.members))
            continue;
        const TCCRec& rec = records.records[i];
        for (std::size_t t = 1; t <= plan.LehrerZahl && t < TAuswahlMenge::kMembers; ++t) {
            if (!IsSetMember(t, rec.teachers))
                continue;
            TAuswahlMenge without = rec.teachers;
            ExcludeSetMember(t, without);
            bool breaks = false;
            for (std::size_t h = 1; h <= n && !breaks; ++h) {
                if (h == i || !IsSetMember(h, chain.members))
                    continue;
                const TCCRec& other = records.records[h];
                // Members of a chain collide pairwise, so being disjoint now means that t was
                // their only link. With teachers {3,5} here, {5} there and no common class,
                // removing 5 separates them, removing 3 does not.
                breaks = AreSetsDisjoint(rec.classes, other.classes) && AreSetsDisjoint(without, other.teachers);
            }
            if (!breaks)
                continue;
            const TLehrer* teacher = plan.teacher(t);
            lines.push_back(GetCouplingName(plan, CouplingOfUnit(plan, rec.unit)) + "  " +
                            FormatUnitText(plan, static_cast<int>(rec.unit)) + ":  -" + std::to_string(rec.hours) +
                            " \\ " + (teacher ? std::string(teacher->Kuerzel.view()) : std::string()));
        }
    }
    return lines;
}

std::string FormatChainLine(const TKettenEintrag& chain)
{
    std::string line = std::to_string(chain.hours) + ":";
    for (std::uint16_t member : chain.order)
        line += " " + std::to_string(member);
    return line;
}

} // namespace korva
