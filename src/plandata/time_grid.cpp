/*
 * Gives the built-in colours of the time grids and fills a grid from the plan's period table and
 * day breaks, so both must hold their values before a grid is created.
 */
#include "plandata/time_grid.h"

#include "plandata/tdaten2.h"

#include <algorithm>

namespace korva {

std::uint32_t TimeGridColor(int grid)
{
    static constexpr std::uint32_t kColors[] = {15793151, 16711680, 32768, 128, 16711935, 32896};
    return grid >= 0 && grid <= static_cast<int>(kMaxZeitraster) ? kColors[grid] : 0;
}

bool CreateTimeGrid(tdaten2& plan, int grid)
{
    if (grid < 0 || grid > static_cast<int>(kMaxZeitraster))
        return false;
    const auto n = static_cast<std::size_t>(grid);
    TZeitraster* raster = plan.Zeitraster[n] ? plan.Zeitraster[n] : plan.Zeitraster.alloc(n);
    raster->Farbe = TimeGridColor(grid);
    // The maximum is only raised, so creating grid 3 first leaves 1 and 2 absent below it.
    plan.ZeitrasterMax = std::max(plan.ZeitrasterMax, static_cast<std::int32_t>(grid));
    for (std::size_t s = 1; s <= std::min<std::size_t>(plan.SlotZahl, kMaxSlots); ++s) {
        const TStunde& stunde = plan.Stunden[plan.SlotStunde[s]];
        // Replacing the whole slot also drops overlap results from earlier times;
        // ComputeTimeGridOverlaps has to run again to fill them.
        raster->Slots[s] = TZeitrasterSlot{};
        raster->Slots[s].Beginn = stunde.Beginn;
        raster->Slots[s].Ende = stunde.Ende;
    }
    for (std::size_t day = 1; day <= std::min<std::size_t>(plan.TageZahl, kMaxTage); ++day)
        raster->Pausen[day] = plan.Tage[day].Pausen;
    return true;
}

} // namespace korva
