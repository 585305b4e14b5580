/*
 * Keeps the numbered time filters and the units that refer to them in step. A unit stores only a
 * filter number next to a flag, so removing a filter means renumbering both the filter table and
 * the units. Assigning and removing work on whole coupling rings, while the lookups for display go
 * over the lead units. The edits take effect in the plan at once; a snapshot taken before them is
 * what allows a restore.
 */
#include "checks/time_filter_logic.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/selection_sets.h"
#include "plandata/tdaten2.h"

#include <algorithm>

namespace korva {

namespace {

// The stored count is capped at the table size, so loops up to this number stay inside Zeitfilter.
std::size_t filterCount(const tdaten2& plan)
{
    return std::min<std::size_t>(plan.ZeitfilterZahl, kMaxZeitfilter);
}

std::size_t unitCount(const tdaten2& plan)
{
    return std::min<std::size_t>(plan.EinheitenZahl, kMaxEinheiten);
}

// Flag and value are written together because the value is read as a filter number only under the
// filter flag.
void setTimeSetting(TEinheit& e, std::uint16_t flags, std::uint16_t value)
{
    e.Zeitvorgabe = flags;
    e.ZeitvorgabeWert = value;
}

} // namespace

bool UsesTimeFilter(const TEinheit& unit, std::size_t n)
{
    // The flag is compared for equality, not tested as a bit: a setting that combines it with
    // other bits does not count as using the filter.
    return unit.Zeitvorgabe == kTimeFilterSetting && unit.ZeitvorgabeWert == n;
}

std::vector<std::size_t> UnitsUsingTimeFilter(const tdaten2& plan, std::size_t n)
{
    std::vector<std::size_t> units;
    const std::size_t leads = std::min<std::size_t>(plan.LeiteinheitenZahl, unitCount(plan));
    for (std::size_t u = 1; u <= leads; ++u)
        if (const TEinheit* e = plan.unit(u); e && UsesTimeFilter(*e, n))
            units.push_back(u);
    return units;
}

std::string TimeFilterUnitsText(const tdaten2& plan, std::size_t n)
{
    std::string text;
    for (std::size_t u : UnitsUsingTimeFilter(plan, n))
        text += " " + FormatUnitText(plan, static_cast<int>(u));
    return text;
}

std::string TimeFilterSlotsText(const tdaten2& plan, std::size_t n)
{
    if (n == 0 || n > filterCount(plan))
        return {};
    return FormatSlotSet(plan, plan.Zeitfilter[n]);
}

std::size_t FindEqualTimeFilter(const tdaten2& plan, const TSlotSet& slotSet)
{
    // Slots beyond the plan's last one are ignored, so two sets that differ only there are equal.
    // The cap keeps the slot number within the members of the set.
    const std::size_t slotCount = std::min<std::size_t>(plan.SlotZahl, TSlotSet::kMembers - 1);
    std::size_t found = 0;
    for (std::size_t f = 1; f <= filterCount(plan); ++f) {
        bool equal = true;
        for (std::size_t s = 1; s <= slotCount && equal; ++s)
            equal = IsSetMember(s, plan.Zeitfilter[f]) == IsSetMember(s, slotSet);
        // The search goes on after a match, so with filters 2 and 5 both equal the result is 5.
        if (equal)
            found = f;
    }
    return found;
}

std::size_t AddTimeFilter(tdaten2& plan, const TSlotSet& slotSet)
{
    // Filters are numbered from 1, which leaves 0 free to mean that the table is full; the plan is
    // then unchanged.
    const std::size_t n = filterCount(plan) + 1;
    if (n > kMaxZeitfilter)
        return 0;
    plan.Zeitfilter[n] = slotSet;
    plan.ZeitfilterZahl = static_cast<std::uint16_t>(n);
    return n;
}

void ChangeTimeFilter(tdaten2& plan, std::size_t n, const TSlotSet& slotSet)
{
    if (n >= 1 && n <= filterCount(plan))
        plan.Zeitfilter[n] = slotSet;
}

void DeleteTimeFilter(tdaten2& plan, std::size_t n)
{
    const std::size_t count = filterCount(plan);
    if (n == 0 || n > count)
        return;
    // This goes over all units, not just the lead units, because ring members carry a setting of
    // their own. Deleting filter 2 of 4 clears the units with 2 and turns 3 into 2 and 4 into 3,
    // matching the move of the table below.
    for (std::size_t u = 1; u <= unitCount(plan); ++u) {
        TEinheit* e = plan.unit(u);
        if (!e || e->Zeitvorgabe != kTimeFilterSetting)
            continue;
        if (e->ZeitvorgabeWert == n)
            setTimeSetting(*e, 0, 0);
        else if (e->ZeitvorgabeWert > n)
            --e->ZeitvorgabeWert;
    }
    // Copying upwards from n reads each entry before it is overwritten. The last entry is then a
    // duplicate, so it is emptied before the count drops.
    for (std::size_t f = n; f < count; ++f)
        plan.Zeitfilter[f] = plan.Zeitfilter[f + 1];
    plan.Zeitfilter[count] = TSlotSet{};
    plan.ZeitfilterZahl = static_cast<std::uint16_t>(count - 1);
}

void AssignTimeFilter(tdaten2& plan, const TAuswahlMenge& units, std::size_t n)
{
    // Selecting several units of one ring does no harm: the same setting is simply written again.
    for (std::size_t u = 1; u <= unitCount(plan); ++u)
        if (IsSetMember(u, units))
            ForEachRingUnit(plan, u, [&](std::size_t r) {
                if (TEinheit* e = plan.unit(r))
                    setTimeSetting(*e, kTimeFilterSetting, static_cast<std::uint16_t>(n));
            });
}

void RemoveTimeFilterFromUnits(tdaten2& plan, const TAuswahlMenge& units, std::size_t n)
{
    for (std::size_t u = 1; u <= unitCount(plan); ++u) {
        const TEinheit* lead = plan.unit(u);
        // Only the selected unit is tested for filter n; its ring members are then cleared
        // whatever their setting is. A second selected unit of the same ring no longer passes the
        // test and is skipped.
        if (!lead || !IsSetMember(u, units) || !UsesTimeFilter(*lead, n))
            continue;
        ForEachRingUnit(plan, u, [&](std::size_t r) {
            if (TEinheit* e = plan.unit(r))
                setTimeSetting(*e, 0, 0);
        });
    }
}

TimeFilterSnapshot TakeTimeFilterSnapshot(const tdaten2& plan)
{
    TimeFilterSnapshot s;
    s.filters.assign(plan.Zeitfilter.begin(), plan.Zeitfilter.end());
    s.count = plan.ZeitfilterZahl;
    // One extra entry lets the index be the unit number. A unit that cannot be looked up keeps the
    // pair 0, 0.
    s.settings.resize(unitCount(plan) + 1);
    for (std::size_t u = 1; u < s.settings.size(); ++u)
        if (const TEinheit* e = plan.unit(u))
            s.settings[u] = {e->Zeitvorgabe, e->ZeitvorgabeWert};
    return s;
}

void RestoreTimeFilterSnapshot(tdaten2& plan, const TimeFilterSnapshot& snapshot)
{
    std::copy_n(snapshot.filters.begin(), std::min(snapshot.filters.size(), plan.Zeitfilter.size()),
                plan.Zeitfilter.begin());
    plan.ZeitfilterZahl = snapshot.count;
    // Units numbered beyond the snapshot keep their present setting, and entries for units that no
    // longer exist are ignored.
    const std::size_t units = std::min(snapshot.settings.size(), unitCount(plan) + 1);
    for (std::size_t u = 1; u < units; ++u)
        if (TEinheit* e = plan.unit(u))
            setTimeSetting(*e, snapshot.settings[u].first, snapshot.settings[u].second);
}

std::string TimeFilterLimitText()
{
    return "Es k\xF6nnen nicht mehr als " + std::to_string(kMaxZeitfilter) + "\r\nangelegt werden";
}

std::string TimeFilterCountText(std::size_t count)
{
    return "Angelegte Zeitfilter     : " + std::to_string(count) + "\r\nMaximale Zeitfilterzahl: " +
           std::to_string(kMaxZeitfilter);
}

std::string DuplicateTimeFilterQuestion(std::size_t n)
{
    return "Der Filter existiert bereits als Zeitfilter Nr. " + std::to_string(n) +
           "\r\n\r\nwirklich nochmals als Filter anlegen?";
}

std::string DeleteTimeFilterQuestion(const tdaten2& plan, std::size_t n)
{
    // The units come from TimeFilterUnitsText, so lead units are named, each after a blank.
    return "Der Zeitfilter Nr." + std::to_string(n) + " wird verwendet bei:\r\n\r\n" + TimeFilterUnitsText(plan, n) +
           "\r\n\r\nDen Zeitfilter wirklich l\xF6schen ?";
}

std::string AssignTimeFilterQuestion(const tdaten2& plan, const TAuswahlMenge& units, std::size_t n)
{
    return "Wirklich f\xFCr die ausgew\xE4hlten Einheiten:\r\n\r\n" +
           DescribeSelectionSet(plan, EntityKind::UnitTexts, units) + "\r\n\r\nden Zeitfilter " + std::to_string(n) +
           "  als Zeitvorgabe verwenden?";
}

std::string RemoveTimeFilterQuestion(const tdaten2& plan, const TAuswahlMenge& units, std::size_t n)
{
    return DescribeSelectionSet(plan, EntityKind::UnitTexts, units) + "\r\n\r\nDen Zeitfilter Nr. " +
           std::to_string(n) + "  bei den ausgew\xE4hlten Einheiten l\xF6schen?";
}

} // namespace korva
