/*
 * A choice of lesson units is reduced to lead units, then the ring of each lead unit is walked
 * once to count groups and add up hours. SportsIndex keeps the result of the last basic and the
 * last additional run, and both index texts are formed from these two stored results. The
 * remaining functions are plain lookups and captions without state. Umlauts in the texts are
 * single bytes, not UTF-8.
 */
#include "checks/statistics_window_logic.h"

#include "plandata/coupling_rings.h"

#include <algorithm>
#include <cstdio>

namespace korva {

StatisticsGridOutput GridOutputOfPage(StatisticsPage page)
{
    switch (page) {
    case StatisticsPage::TeacherHours:
        return {true, 0, "korvauvstatistik.xls"};
    case StatisticsPage::LessonsPerSlot:
        return {true, 0, "korvastatistik.xls"};
    case StatisticsPage::Rooms:
        return {true, 1, "korvaraumstatistik.xls"};
    default:
        return {};
    }
}

TAuswahlMenge LeadUnitsOfChoice(const tdaten2& plan, const TAuswahlMenge& chosen)
{
    TAuswahlMenge leads{};
    // Higher unit numbers have no place in the set, so the walk ends at its last member.
    const std::size_t last = std::min<std::size_t>(plan.EinheitenZahl, TAuswahlMenge::kMembers - 1);
    for (std::size_t u = 1; u <= last; ++u) {
        if (!IsSetMember(u, chosen))
            continue;
        // Two chosen units of one ring give the same lead unit, and the set holds it once, so a
        // coupling is not counted twice.
        const std::size_t lead = u <= plan.LeiteinheitenZahl ? u : FindCouplingLeadUnit(plan, u);
        // A unit whose ring has no lead unit (a broken ring) stands for nothing.
        if (lead >= 1 && lead <= plan.LeiteinheitenZahl)
            IncludeSetMember(lead, leads);
    }
    return leads;
}

SportsGroups CountSportsGroups(const tdaten2& plan, const TAuswahlMenge& leadUnits)
{
    SportsGroups out;
    const std::size_t last = std::min<std::size_t>(plan.LeiteinheitenZahl, TAuswahlMenge::kMembers - 1);
    for (std::size_t u = 1; u <= last; ++u) {
        if (!IsSetMember(u, leadUnits) || !plan.unit(u))
            continue;
        // Starts empty for each ring: teachers 5, 5 and 7 with 2 hours each make 2 groups and 4
        // hours, but teacher 5 counts again in another ring.
        TAuswahlMenge met{};
        ForEachRingUnit(plan, u, [&](std::size_t member) {
            const TEinheit& e = *plan.unit(member);
            if (e.Lehrer < 1 || e.Lehrer >= TAuswahlMenge::kMembers || IsSetMember(e.Lehrer, met))
                return;
            IncludeSetMember(e.Lehrer, met);
            ++out.groups;
            out.hours += e.Wochenstunden;
        });
    }
    return out;
}

void SportsIndex::setBasic(const tdaten2& plan, const TAuswahlMenge& chosen)
{
    m_basic = CountSportsGroups(plan, LeadUnitsOfChoice(plan, chosen));
}

void SportsIndex::setAdditional(const tdaten2& plan, const TAuswahlMenge& chosen)
{
    // Only the hours are kept; the divisor of the index stays the basic groups.
    m_additional = CountSportsGroups(plan, LeadUnitsOfChoice(plan, chosen)).hours;
}

std::string SportsIndex::basicText() const
{
    return std::to_string(m_basic.groups) + " Sportklassen  " + std::to_string(m_basic.hours) + " Stunden";
}

std::string SportsIndex::additionalText() const
{
    return std::to_string(m_additional) + " zus\xE4tzliche Sportstunden";
}

std::optional<std::string> SportsIndex::indexAfterBasic() const
{
    if (m_basic.groups == 0)
        return std::nullopt;
    return FormatSportsIndex(m_basic.hours, m_additional, m_basic.groups);
}

std::string SportsIndex::indexAfterAdditional() const
{
    if (m_basic.groups == 0)
        return "---";
    return FormatSportsIndex(m_basic.hours, m_additional, m_basic.groups);
}

std::string FormatSportsIndex(unsigned basicHours, unsigned additionalHours, unsigned groups)
{
    if (groups == 0)
        return "---";
    char text[32];
    // 6 basic and 2 additional hours in 3 groups give 2.67, shown as "2,67".
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(basicHours + additionalHours) / groups);
    std::string out = text;
    for (char& c : out)
        if (c == '.')
            c = ',';
    return out;
}

std::string RoomChoiceCaption(const TAuswahlMenge& rooms)
{
    return "Raumauswahl  (" + std::to_string(CountSetMembers(rooms, 1, TAuswahlMenge::kMembers - 1)) + " R\xE4ume ausgew\xE4hlt )";
}

} // namespace korva
