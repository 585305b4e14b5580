/*
 * Rates how pressing the open lessons of a unit are by counting, for each day, the slots its
 * coupling already holds and the slots still possible. RateUnitPlannability sums these counts over
 * the week, compares them with the blocks still open and with the result of GetNeededDays, and
 * either gives up with kUnitNotPlaceable or adds up penalties. GetUnitPlannability runs the same
 * rating on slots tested here and drops the forced set.
 */
#include "placement/plannability.h"

#include "placement/slot_test.h"
#include "plandata/predicates.h"
#include "plandata/program_state.h"
#include "plandata/slot_access.h"
#include "plandata/tdaten2.h"

#include <algorithm>
#include <array>

namespace korva {

namespace {

// At least 1, since callers divide by the result.
int plannableBlockSizeOf(const tdaten2& plan, std::size_t unit) { return std::max(1, GetUnitBlockSize(plan, unit)); }

} // namespace

bool IsPeriodAllowedByConcentration(int rating, int period) { return rating == 0 || period <= 6 - rating; }

int GetNeededDays(const tdaten2& plan, std::size_t unit)
{
    const TEinheit* e = plan.unit(unit);
    if (!e)
        return 0;
    const int L = plannableBlockSizeOf(plan, unit);
    int needed = std::min<int>(plan.TageZahl, e->Wochenstunden / L);
    // Each allowed double saves a day: 5 single hours in a 5-day week with 1 double need 4 days.
    if (L == 1 && needed >= e->MaxDoppelstunden)
        needed -= e->MaxDoppelstunden;
    return needed;
}

std::int32_t RateUnitPlannability(const tdaten2& plan, std::size_t unit, bool useGivenSlots, TSlotSet& forced,
                                  TSlotSet& possible)
{
    ClearSet(forced);
    const TEinheit* e = plan.unit(unit);
    if (!useGivenSlots)
        ClearSet(possible);
    if (!e)
        return 0;
    const int L = plannableBlockSizeOf(plan, unit);
    const TFach* subject = plan.subject(e->Fach);
    const int rating = subject ? subject->Fachflags & 3 : 0;
    const int days = static_cast<int>(std::min<std::size_t>(plan.TageZahl, kMaxTage));
    std::array<int, kMaxTage + 1> placed{}, open{}, suited{};
    const TSetzTestFlags tests = programState().SetzTests | SetzTest::Klassen | SetzTest::Lehrer;

    for (std::size_t k = 1; k <= std::min<std::size_t>(plan.SlotZahl, kMaxSlots); ++k) {
        const std::size_t d = plan.SlotTag[k];
        if (d < 1 || static_cast<int>(d) > days)
            continue;
        // Slots held by the unit or a coupled one count as placed and skip the slot test, so they
        // are not added to `possible`.
        const int te = slots::teacherEntryValue(plan, e->Lehrer, k);
        if (te > 0 && slots::sameCoupling(plan, static_cast<std::size_t>(te), unit)) {
            ++placed[d];
        } else if (useGivenSlots ? IsSetMember(k, possible)
                                 : CanPlaceUnitAtSlot(plan, tests, static_cast<std::int32_t>(unit),
                                                      static_cast<std::uint8_t>(k), programState().Settings)) {
            ++open[d];
            if (!useGivenSlots)
                IncludeSetMember(k, possible);
        } else {
            continue;
        }
        // Placed and open slots both count here, capped at MaxProTag per day.
        if (IsPeriodAllowedByConcentration(rating, plan.SlotStunde[k]) && suited[d] < e->MaxProTag)
            ++suited[d];
    }

    const int needed = GetNeededDays(plan, unit);
    const int openBlocks = std::max(0, e->Wochenstunden - e->Verplant) / L;
    int used = 0, daysPossible = 0, usable = 0, suitedSum = 0, tightest = 0;
    for (int d = 1; d <= days; ++d) {
        used += placed[d] > 0;
        daysPossible += open[d] > 0;
        // A day takes no more than MaxProTag still leaves: with a limit of 2, one placed and three
        // open slots, it adds 1.
        usable += std::min(std::max(0, e->MaxProTag - placed[d]), open[d]);
        suitedSum += suited[d];
        if (open[d] > 0 && (tightest == 0 || open[d] < open[tightest]))
            tightest = d;
    }
    // Too few days or too little room in them ends the rating with `forced` still empty.
    if (daysPossible < needed - used || usable < openBlocks)
        return kUnitNotPlaceable;

    auto forceDay = [&](int d) {
        for (std::size_t k = 1; k <= std::min<std::size_t>(plan.SlotZahl, kMaxSlots); ++k)
            if (plan.SlotTag[k] == d && IsSetMember(k, possible))
                IncludeSetMember(k, forced);
    };
    std::int32_t result = 0;
    // No day to spare: every possible day must be used, and fewer days weigh more. With one day
    // left f is 3, so a single open slot there gives 150.
    if (needed - used == daysPossible) {
        const int f = std::max(1, 4 - daysPossible);
        for (int d = 1; d <= days; ++d) {
            if (open[d] == 1)
                result += 50 * f;
            else if (open[d] == 2)
                result += 4 * f;
            if (open[d] > 0 && (open[d] == e->MaxProTag || (L > 1 && openBlocks / L == open[d]) ||
                                (open[d] == openBlocks && e->MaxProTag >= openBlocks)))
                forceDay(d);
        }
    } else {
        int f = std::max(0, 2 - daysPossible);
        // The room just equals the need, so every day is forced. With two one-slot days the
        // earlier is the tightest and gives 80, the other 200.
        if (usable == openBlocks) {
            f = 40;
            for (int d = 1; d <= days; ++d)
                forceDay(d);
        } else if (usable == openBlocks + 1) {
            f = 15;
        }
        for (int d = 1; d <= days; ++d)
            if (open[d] == 1)
                result += d == tightest && daysPossible > 1 ? f * 2 : f * 5;
    }
    if (e->Wochenstunden > 3 * suitedSum)
        result += 200;
    else if (e->Wochenstunden > 2 * suitedSum)
        result += 50;
    return result;
}

std::int32_t GetUnitPlannability(const tdaten2& plan, std::size_t unit, TSlotSet& possible)
{
    TSlotSet forced;
    return RateUnitPlannability(plan, unit, false, forced, possible);
}

} // namespace korva
