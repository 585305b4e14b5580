/*
 * Works in steps: determineCouplings builds the records, computeAllChains or computeChainsThrough
 * fills the chain table from them, and the remaining functions format lines or list improvements
 * from both. Texts are made anew from the plan at each call, and the plan is held by reference, so
 * it has to outlive the object.
 */
#include "checks/coupling_chain_window_logic.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_texts.h"

namespace korva {

void CouplingChainAnalysis::determineCouplings(bool includeCourseClasses)
{
    CouplingRecordFilter filter;
    filter.includeCourseClasses = includeCourseClasses;
    filter.maxRecords = kMaxChainWindowCouplings;
    m_records = BuildCouplingRecords(m_plan, filter);
    // Chain members are record numbers, so chains found among the old records would now point at
    // other couplings.
    m_chains.assign(kChainPlaces, TKettenEintrag{});
    // Set even if no coupling was found: hasCouplings tells that this step has run, not that there
    // are records.
    m_determined = true;
}

std::vector<std::string> CouplingChainAnalysis::couplingLines() const
{
    std::vector<std::string> lines;
    for (std::size_t i = 1; i <= m_records.count(); ++i)
        lines.push_back(std::to_string(i) + " : " + "   " +
                        FormatUnitText(m_plan, static_cast<int>(m_records.records[i].unit)));
    return lines;
}

std::vector<std::string> CouplingChainAnalysis::membersOfCoupling(std::size_t record) const
{
    std::vector<std::string> lines;
    if (record < 1 || record > m_records.count())
        return lines;
    const TCCRec& rec = m_records.records[record];
    // Bounded by the plan's own count, because the class is dereferenced without a check.
    for (std::size_t k = 1; k <= m_plan.KlassenZahl && k < TAuswahlMenge::kMembers; ++k)
        if (IsSetMember(k, rec.classes))
            lines.emplace_back(m_plan.schoolClass(k)->Kuerzel.view());
    for (std::size_t t = 1; t <= m_plan.LehrerZahl && t < TAuswahlMenge::kMembers; ++t)
        if (IsSetMember(t, rec.teachers))
            lines.emplace_back(m_plan.teacher(t)->Kuerzel.view());
    return lines;
}

ChainSearchResult CouplingChainAnalysis::computeAllChains(const ChainSearchHooks& hooks)
{
    return FindLargestChains(m_records, AllCouplingRecords(m_records), kChainPlaces, m_chains, hooks);
}

ChainSearchResult CouplingChainAnalysis::computeChainsThrough(std::size_t record, const ChainSearchHooks& hooks)
{
    // A record out of range empties the table and reports a completed search, without calling the
    // hooks.
    if (record < 1 || record > m_records.count()) {
        m_chains.assign(kChainPlaces, TKettenEintrag{});
        return ChainSearchResult::Complete;
    }
    return FindLargestChains(m_records, m_records.records[record].collisionSet, kChainPlaces, m_chains, hooks);
}

std::vector<std::string> CouplingChainAnalysis::chainLines() const
{
    std::vector<std::string> lines;
    // An empty place still yields a line, so that a line's position remains its place number.
    for (const TKettenEintrag& chain : m_chains)
        lines.push_back(chain.hours > 0 ? FormatChainLine(chain) : std::string(" "));
    return lines;
}

bool CouplingChainAnalysis::isChain(std::size_t place) const
{
    // The range is tested first, as place 0 would wrap around in the subtraction. A place without
    // hours is not a chain.
    return place >= 1 && place <= m_chains.size() && m_chains[place - 1].hours > 0;
}

std::vector<std::string> CouplingChainAnalysis::couplingsOfChain(std::size_t place) const
{
    std::vector<std::string> lines;
    if (!isChain(place))
        return lines;
    const TKettenEintrag& chain = m_chains[place - 1];
    // Going through the records in order lists the members in ascending order.
    for (std::size_t i = 1; i <= m_records.count(); ++i) {
        if (!IsSetMember(i, chain.members))
            continue;
        const std::uint32_t unit = m_records.records[i].unit;
        lines.push_back(std::to_string(i) + " : " + GetCouplingName(m_plan, CouplingOfUnit(m_plan, unit)) + "  " +
                        FormatUnitText(m_plan, static_cast<int>(unit)));
    }
    return lines;
}

std::vector<std::string> CouplingChainAnalysis::improvements(std::size_t place) const
{
    if (!isChain(place))
        return {};
    return ListChainImprovements(m_plan, m_records, m_chains[place - 1]);
}

} // namespace korva
