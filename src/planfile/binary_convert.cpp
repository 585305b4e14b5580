/*
 * Carries week data, slot-indexed values, coupling rings and room groups from a file's layout into
 * the plan's. ApplyWeekKinds has to run before the mapping functions, because it numbers the
 * plan's slots and planSlot looks those numbers up. A file slot is translated by way of the day
 * and period it stands for, so the two numberings may differ. RepairRings works on plain vectors
 * and needs no plan.
 */
#include "planfile/binary_convert.h"

#include "plandata/week_grid.h"
#include "platform/dialog_service.h"

#include <algorithm>

namespace korva::binary_convert {

FileSlotMap::FileSlotMap(const WeekBytes& slotNumbers, std::size_t fileSlots) : m_fileSlots(fileSlots)
{
    for (std::uint8_t day = 1; day <= kMaxTage; ++day)
        for (std::uint8_t period = 1; period <= kMaxStunden; ++period) {
            // A pair without a slot writes to element 0, which planSlot refuses. If number 5
            // stands at both (1,5) and (2,1), slot 5 ends as day 2, period 1.
            const std::uint8_t s = slotNumbers[day][period];
            m_day[s] = day;
            m_period[s] = period;
        }
}

std::size_t FileSlotMap::planSlot(const tdaten2& plan, std::size_t fileSlot) const
{
    if (fileSlot == 0 || fileSlot > m_fileSlots)
        return 0;
    return plan.slotAt(dayOf(fileSlot), periodOf(fileSlot));
}

void ApplyWeekKinds(tdaten2& plan, const WeekBytes& kinds)
{
    for (std::size_t day = 1; day <= kMaxTage; ++day)
        for (std::size_t period = 1; period <= kMaxStunden; ++period) {
            std::uint8_t kind = kinds[day][period];
            if (kind == 4)
                kind = kStundenartNachmittagMP;
            if (kind != kStundenartVormittag && kind != kStundenartNachmittag && kind != kStundenartVormittagMP &&
                kind != kStundenartNachmittagMP)
                kind = kStundenartUnbenutzt;
            plan.Stundenart[day][period] = kind;
        }
    RenumberSlots(plan);
}

TSlotSet MapSlotSet(const tdaten2& plan, const FileSlotMap& map, const TSlotSet& fileSet)
{
    TSlotSet result;
    for (std::size_t s = 1; s <= map.fileSlots(); ++s)
        if (IsSetMember(s, fileSet))
            if (const std::size_t target = map.planSlot(plan, s))
                IncludeSetMember(target, result);
    return result;
}

bool RepairRings(std::vector<std::uint16_t>& next, const std::vector<std::uint16_t>& coupling)
{
    // Element 0 has to exist even when there are no units, otherwise the subtraction wraps.
    const std::size_t units = next.size() - 1;
    std::size_t highest = 0;
    for (std::size_t u = 1; u <= units; ++u)
        highest = std::max<std::size_t>(highest, coupling[u]);
    std::vector<std::size_t> members(highest + 1, 0);
    for (std::size_t u = 1; u <= units; ++u)
        if (coupling[u] != 0)
            ++members[coupling[u]];

    bool intact = true;
    for (std::size_t u = 1; u <= units && intact; ++u) {
        if (coupling[u] == 0) {
            intact = next[u] == u;
            continue;
        }
        // Walk the ring: it must come back to u through units of u's coupling only, and
        // visit every unit of the coupling.
        std::size_t steps = 0;
        std::size_t v = u;
        do {
            v = next[v];
            ++steps;
            // The limit on steps ends a walk caught in a loop that misses u: with links 1 to 2, 2
            // to 3 and 3 to 2, the fourth step exceeds the 3 members.
            if (v == 0 || v > units || coupling[v] != coupling[u] || steps > members[coupling[u]]) {
                intact = false;
                break;
            }
        } while (v != u);
        // A ring that closes too early fails as well: a coupling of 4 units split into two rings
        // of 2 returns to u after 2 steps.
        if (intact && steps != members[coupling[u]])
            intact = false;
    }
    if (intact)
        return true;

    // Units 2, 5 and 7 of one coupling are linked 2 to 5 and 5 to 7 in the first pass; the second
    // closes the ring from 7 to 2. A coupling with a single unit points to itself.
    std::vector<std::size_t> first(highest + 1, 0), last(highest + 1, 0);
    for (std::size_t u = 1; u <= units; ++u) {
        const std::uint16_t k = coupling[u];
        if (k == 0) {
            next[u] = static_cast<std::uint16_t>(u);
            continue;
        }
        if (first[k] == 0)
            first[k] = u;
        else
            next[last[k]] = static_cast<std::uint16_t>(u);
        last[k] = u;
    }
    for (std::size_t k = 1; k < first.size(); ++k)
        if (first[k] != 0)
            next[last[k]] = static_cast<std::uint16_t>(first[k]);
    return false;
}

void ConvertRoomGroupMembers(TFachraumgruppe& group, const BinaryItem& item, std::size_t rooms, bool allSixteen)
{
    group.Anzahl = item.byte(0);
    group.Raeume = {};
    const std::size_t members = allSixteen ? 16 : group.Anzahl;
    for (std::size_t i = 1; i <= members && i < group.Raeume.size(); ++i)
        group.Raeume[i] = validOr0(item.uword(1 + 2 * (i - 1)), rooms);
}

void ShowAbortWarning(std::string_view text)
{
    platform::Message message;
    message.text = std::string(text);
    message.icon = platform::MessageIcon::Warning;
    message.buttons = {platform::Button::Cancel};
    platform::dialogs().message(message);
}

} // namespace korva::binary_convert
