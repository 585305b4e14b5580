/*
 * Fills a plan in the order its parts depend on each other: week and time grid, then teachers,
 * rooms, subjects and classes, then units that refer to them by number, then couplings, a greedy
 * placement and last the recounted values. Of all the calls only the placement has its result
 * looked at, and there a refused slot is simply passed over.
 */
#pragma once
// A plan at the capacities of the record, for the round-trip test and the benchmarks:
// 250 teachers, 400 classes, 500 subjects, 250 rooms, 2047 lesson units in a week of 6 days
// of 24 periods, every unit placed as often as teachers and classes leave room, with rooms.

#include "planfile/plan_text_reader.h"

#include "plandata/coupling_rings.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/tdaten2.h"
#include "plandata/time_grid.h"
#include "plandata/time_grid_overlaps.h"
#include "plandata/unit_counts.h"
#include "plandata/week_grid.h"

#include <string>

namespace planfile_tests {

inline void BuildLargePlan(korva::tdaten2& plan)
{
    using namespace korva;
    InitPlanData(plan);
    for (std::size_t d = 1; d <= kMaxTage; ++d)
        for (std::size_t p = 1; p <= kMaxStunden; ++p)
            plan.Stundenart[d][p] = kStundenartVormittag;
    for (std::size_t d = 1; d <= kMaxTage; ++d) {
        plan.Tage[d].Kuerzel = "T" + std::to_string(d);
        plan.Tage[d].Name = "Tag " + std::to_string(d);
    }
    for (std::size_t p = 1; p <= kMaxStunden; ++p) {
        plan.Stunden[p].Kuerzel = std::to_string(p);
        // In minutes: period 1 runs from 420 to 455 and period 24 from 1340 to 1375, still inside
        // a day of 1440.
        plan.Stunden[p].Beginn = static_cast<std::uint16_t>(420 + 40 * (p - 1));
        plan.Stunden[p].Ende = static_cast<std::uint16_t>(plan.Stunden[p].Beginn + 35);
    }
    RenumberSlots(plan);
    UpdateMorningHours(plan);
    CreateTimeGrid(plan, 0);

    for (std::size_t n = 1; n <= kMaxLehrer; ++n)
        AddTeacher(plan, "L" + std::to_string(n));
    for (std::size_t n = 1; n <= kMaxRaeume; ++n)
        AddRoom(plan, "R" + std::to_string(n));
    for (std::size_t n = 1; n <= kMaxFaecher; ++n)
        AddSubject(plan, "F" + std::to_string(n));
    for (std::size_t n = 1; n <= kMaxKlassen; ++n)
        AddClass(plan, "K" + std::to_string(n));
    for (std::size_t n = 0; n < kMaxEinheiten; ++n) {
        const std::uint16_t u = AppendLessonUnit(plan);
        TEinheit& e = *plan.Einheiten[u];
        // Unit 1 gets teacher 1, class 1 and subject 1; unit 251 gets teacher 1, class 251 and
        // subject 2. The last unit (n = 2046) reaches subject 9, so the later subjects stay
        // without lessons.
        e.Lehrer = static_cast<std::uint16_t>(n % kMaxLehrer + 1);
        e.Klasse = static_cast<std::uint16_t>(n % kMaxKlassen + 1);
        e.Fach = static_cast<std::uint16_t>(n / kMaxLehrer + 1);
        e.Wochenstunden = 18;
        e.KlassenDeputat = e.LehrerDeputat = 18;
    }
    // Pairs of units coupled, as the reader links them.
    for (std::uint16_t k = 1; k <= 200; ++k) {
        std::uint16_t c = 0;
        AddCoupling(plan, c);
        plan.Kopplungen[c]->Name = "k" + std::to_string(k);
        const std::uint16_t a = static_cast<std::uint16_t>(2 * k - 1), b = static_cast<std::uint16_t>(2 * k);
        plan.Einheiten[a]->Kopplung = plan.Einheiten[b]->Kopplung = c;
        plan.Einheiten[a]->Ringnachfolger = b;
        plan.Einheiten[b]->Ringnachfolger = a;
    }
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u) {
        int placed = 0;
        // Eight units of 18 hours already fill a teacher's 144 slots, and teachers 1 to 47 have
        // nine, so the slots can run out before 18 are placed.
        for (std::size_t s = 1; s <= plan.SlotZahl && placed < 18; ++s) {
            if (PlacePlanEntryFromFile(plan, static_cast<int>(u), s, 0, 1) != 0)
                continue;
            ++placed;
            ForEachRingUnit(plan, u, [&](std::size_t r) {
                const std::size_t t = plan.Einheiten[r]->Lehrer;
                // The teacher's number doubles as the room's, so no two teachers compete for a
                // room; this needs at least as many rooms as teachers.
                AssignRoomAtSlot(plan, t, t, s, kRoomModeAdd, 0);
            });
        }
    }
    RecountPlacedHours(plan);
    RecountRoomOccupancy(plan);
    SetNoonBounds(plan);
    ComputeTimeGridOverlaps(plan);
}

} // namespace planfile_tests
