/*
 * Keeps the supervision times numbered without holes and in step with the duties that refer to
 * them by number. The repair after loading first fixes the clock times, then walks the duties: it
 * finds a time by its built name, appends a new one, or falls back to an existing one. Inserting
 * relies on the move, which rewrites `Zeit` in the duties; the table count changes only on
 * insertion.
 */
#include "plandata/supervision_times.h"

#include "plandata/entity_kinds.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/supervision_duties.h"
#include "plandata/tdaten2.h"

#include <string>

namespace korva {

namespace {

constexpr std::uint16_t kMinutesPerDay = 1440;
// Minutes given to a window that would otherwise be empty; a real break of 5 minutes keeps its 5.
constexpr std::uint16_t kShortestSupervision = 15;

bool isUsablePeriod(std::size_t period) { return period >= 1 && period <= kMaxStunden; }
// The second bound protects the fixed per-slot arrays, since `isValidSlot` checks only against
// `SlotZahl`.
bool isUsableSlot(const tdaten2& plan, std::size_t slot) { return plan.isValidSlot(slot) && slot <= kMaxSlots; }
std::size_t usablePeriodOfSlot(const tdaten2& plan, std::size_t slot)
{
    return isUsableSlot(plan, slot) && isUsablePeriod(plan.SlotStunde[slot]) ? plan.SlotStunde[slot] : 0;
}

// "Vor 3. Std.", "3. Std." or "Nach 3. Std." for the duty's position and its slot's period.
std::string supervisionTimeName(const tdaten2& plan, const TAufsicht& duty)
{
    const std::size_t period = usablePeriodOfSlot(plan, duty.Slot);
    // Seven characters of period label plus ". Std." make 13, and "Nach " makes 18, so the name
    // fits the 31 of a time's name uncut.
    std::string name = (plan.Stunden[period].Kuerzel + ". Std.").substr(0, 13);
    if (duty.Lage == kAufsichtVor)
        name = "Vor " + name;
    else if (duty.Lage == kAufsichtNach)
        name = "Nach " + name;
    return name;
}

// The slot of the period on the day of `slot`; slot 1 when that period has none.
std::uint8_t slotOfPeriodSameDay(const tdaten2& plan, std::size_t slot, std::size_t period)
{
    const std::uint8_t s = isUsableSlot(plan, slot) ? plan.slotAt(plan.SlotTag[slot], period) : 0;
    return isUsableSlot(plan, s) ? s : std::uint8_t{1};
}

} // namespace

bool SupervisionTimeNameExists(const tdaten2& plan, std::string_view name, std::size_t except)
{
    for (std::size_t z = 1; z <= plan.AufsichtszeitenZahl; ++z)
        if (const TAufsichtszeit* time = plan.supervisionTime(z); z != except && time && time->Name.view() == name)
            return true;
    return false;
}

void MoveSupervisionTime(tdaten2& plan, std::size_t from, std::size_t to)
{
    // Moving a time onto itself must stop here, as the final reset would wipe it.
    if (from == to || !decltype(plan.Aufsichtszeiten)::isValidNumber(from) ||
        !decltype(plan.Aufsichtszeiten)::isValidNumber(to))
        return;
    for (std::size_t d = 1; d <= plan.AufsichtenZahl && d <= kMaxAufsichten; ++d)
        if (plan.Aufsichten[d].Zeit == from)
            plan.Aufsichten[d].Zeit = static_cast<std::uint16_t>(to);
    plan.Aufsichtszeiten.swapElements(from, to);
    plan.Aufsichtszeiten.reset(from);
}

bool InsertSupervisionTime(tdaten2& plan, std::size_t index)
{
    const std::size_t count = plan.AufsichtszeitenZahl;
    if (count >= kMaxAufsichtszeiten || index < 1 || index > count + 1)
        return false;
    // Runs from the top so that each time moves into a number already vacated: with 3 times and
    // index 2, 3 goes to 4, then 2 to 3. Upwards, the duties of 2 and 3 would merge.
    for (std::size_t z = count; z >= index; --z)
        MoveSupervisionTime(plan, z, z + 1);
    if (!AllocSupervisionTime(plan, index)) {
        // Undoes the shift in the opposite order, lowest number first, so numbers and duties are
        // as before.
        for (std::size_t z = index; z <= count; ++z)
            MoveSupervisionTime(plan, z + 1, z);
        return false;
    }
    // Raised before the name search, which would otherwise miss the time shifted to the last
    // number.
    ++plan.AufsichtszeitenZahl;
    TAufsichtszeit& time = *plan.Aufsichtszeiten[index];
    for (int n = 1;; ++n) {
        const std::string name = "Zeit" + std::to_string(n);
        if (!SupervisionTimeNameExists(plan, name, index)) {
            time.Name = name;
            break;
        }
    }
    time.Lage = kAufsichtVor;
    time.Stunde = 1;
    time.Ende = plan.Stunden[1].Beginn;
    // A period starting at 480 gives 465 to 480; one starting at 10 gives 0 to 10 instead of
    // wrapping below zero.
    time.Beginn = time.Ende >= kShortestSupervision ? time.Ende - kShortestSupervision : 0;
    return true;
}

void SetSupervisionTimeFromPeriod(tdaten2& plan, std::size_t time)
{
    TAufsichtszeit* z = plan.supervisionTime(time);
    if (!z || !isUsablePeriod(z->Stunde))
        return;
    const std::size_t p = z->Stunde;
    const TStunde& period = plan.Stunden[p];
    switch (z->Lage) {
    case kAufsichtIn:
        z->Beginn = period.Beginn;
        z->Ende = period.Ende;
        break;
    case kAufsichtNach:
        z->Beginn = period.Ende;
        // The last period has no follower, so start and end coincide and the next check makes it
        // 15 minutes.
        z->Ende = p < plan.StundenProTag && p < kMaxStunden ? plan.Stunden[p + 1].Beginn : period.Ende;
        if (z->Ende <= z->Beginn)
            z->Ende = z->Beginn + kShortestSupervision;
        break;
    case kAufsichtVor:
        z->Ende = period.Beginn;
        // Period 1, or a period that directly follows the previous one, yields an empty window
        // here and gets the 15 minutes before its start.
        z->Beginn = p > 1 ? plan.Stunden[p - 1].Ende : period.Beginn;
        if (z->Beginn >= z->Ende)
            z->Beginn = z->Ende >= kShortestSupervision ? z->Ende - kShortestSupervision : 0;
        break;
    default:
        break;
    }
}

void ConvertSupervisionTimes(tdaten2& plan)
{
    for (std::size_t z = 1; z <= plan.AufsichtszeitenZahl; ++z) {
        TAufsichtszeit* time = plan.supervisionTime(z);
        if (!time)
            continue;
        // A clock time of 0 counts as missing, while 1440, the end of the day, is accepted.
        if (time->Beginn == 0 || time->Ende == 0 || time->Beginn > kMinutesPerDay || time->Ende > kMinutesPerDay)
            SetSupervisionTimeFromPeriod(plan, z);
        // Still needed after the call above, which changes nothing for a time without a usable
        // period: 0 to 0 becomes 0 to 15.
        if (time->Ende <= time->Beginn)
            time->Ende = time->Beginn + kShortestSupervision;
    }

    for (std::size_t d = 1; d <= plan.AufsichtenZahl && d <= kMaxAufsichten; ++d) {
        TAufsicht& duty = plan.Aufsichten[d];
        // A number pointing beyond the table or to an unallocated time counts as no time.
        if (plan.supervisionTime(duty.Zeit))
            continue;
        // A duty off the week is put to the first slot rather than named after no period.
        if (!isUsableSlot(plan, duty.Slot)) {
            if (plan.SlotZahl == 0)
                continue;
            duty.Slot = 1;
        }
        const std::string name = supervisionTimeName(plan, duty);
        const std::size_t period = usablePeriodOfSlot(plan, duty.Slot);
        if (const std::uint16_t found = FindEntityByShortName(plan, EntityKind::SupervisionTimes, name)) {
            const TAufsichtszeit& time = *plan.supervisionTime(found);
            duty.Zeit = found;
            // The found time decides: if its period is 4, a duty of period 3 moves to period 4 of
            // the same day, or to slot 1 if there is none.
            duty.Lage = time.Lage;
            duty.Slot = slotOfPeriodSameDay(plan, duty.Slot, time.Stunde);
            continue;
        }
        if (InsertSupervisionTime(plan, std::size_t{plan.AufsichtszeitenZahl} + 1)) {
            TAufsichtszeit& time = *plan.Aufsichtszeiten[plan.AufsichtszeitenZahl];
            time.Name = name;
            time.Lage = duty.Lage;
            time.Stunde = static_cast<std::uint8_t>(period);
            // Needs position and period set first; with period 0 the window from the insertion
            // stays.
            SetSupervisionTimeFromPeriod(plan, plan.AufsichtszeitenZahl);
            duty.Zeit = plan.AufsichtszeitenZahl;
            continue;
        }
        // No time could be added, so the duty takes one with the same position and period, else
        // the last one.
        std::uint16_t chosen = plan.AufsichtszeitenZahl;
        for (std::size_t z = 1; z <= plan.AufsichtszeitenZahl; ++z)
            if (const TAufsichtszeit* time = plan.supervisionTime(z);
                time && time->Lage == duty.Lage && time->Stunde == period) {
                chosen = static_cast<std::uint16_t>(z);
                break;
            }
        duty.Zeit = chosen;
    }
}


} // namespace korva
