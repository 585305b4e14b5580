// The slot test on a plan filled to its capacities (6 days of 24 periods, 250 teachers, 400
// classes, 250 rooms, 2047 units with couplings and subject rooms, most hours placed): one call,
// and the marks of all 144 slots for every unit, which the collective plan computes on every
// repaint.

#include "placement/slot_test.h"

#include "plandata/plan_changes.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/predicates.h"
#include "plandata/program_state.h"
#include "plandata/record_defaults.h"
#include "plandata/slot_access.h"
#include "plandata/tdaten2.h"
#include "plandata/week_grid.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

namespace {

using namespace korva;

// The state starts from a fixed seed and advances by unsigned arithmetic that wraps at 2^32, so
// each program run draws the same numbers and fills the same plan. The multiplier, the increment
// and the order of the draws all shape the plan, so changing one of them makes timings
// incomparable with earlier ones.
struct Lcg {
    std::uint32_t state = 4711;
    std::uint32_t next(std::uint32_t bound)
    {
        state = state * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after short periods, so the lowest eight are
        // dropped before the modulo. The result lies in 0 to bound - 1, and bound must not be 0.
        return (state >> 8) % bound;
    }
};

// The flag is overwritten for each ring member, so the answer is right only because the callback
// returns false at the first occupied teacher or class and thereby ends the walk.
bool ringFreeAt(const tdaten2& plan, std::size_t unit, std::size_t slot)
{
    bool free = true;
    slots::forEachRingUnit(plan, unit, [&](std::size_t, const TEinheit& v) {
        free = slots::teacherEntryValue(plan, v.Lehrer, slot) == 0 && slots::classEntryValue(plan, v.Klasse, slot) == 0;
        return free;
    });
    return free;
}

// The static local runs its lambda on the first call only, and the benchmarks here share the one
// plan. Each of them fetches it before its timing loop, which keeps the long build out of the
// measured time.
tdaten2& capacityPlan()
{
    static std::unique_ptr<tdaten2> built = [] {
        auto p = std::make_unique<tdaten2>();
        tdaten2& plan = *p;
        // Periods 1 to 12 of each day count as morning and the rest as afternoon.
        for (std::size_t d = 1; d <= kMaxTage; ++d)
            for (std::size_t h = 1; h <= kMaxStunden; ++h)
                plan.Stundenart[d][h] = h <= 12 ? kStundenartVormittag : kStundenartNachmittag;
        for (std::size_t h = 1; h <= kMaxStunden; ++h)
            plan.Stunden[h] = {std::to_string(h), std::to_string(h), 0, 0};
        RenumberSlots(plan);
        NormalizeHourTimes(plan);
        BuildTimeSettingSlotSets(plan);
        for (std::size_t i = 1; i <= kMaxKlassen; ++i) {
            AddClass(plan, "K" + std::to_string(i));
            // Only entries equal to 0 count as free in ringFreeAt, so each class timetable is set
            // to 0 to open all its slots for the placing loop below.
            std::fill(plan.Klassen[i]->Plan.begin(), plan.Klassen[i]->Plan.end(), std::int16_t{0});
        }
        for (std::size_t i = 1; i <= kMaxLehrer; ++i)
            AddTeacher(plan, "L" + std::to_string(i));
        for (std::size_t i = 1; i <= kMaxFaecher; ++i)
            AddSubject(plan, "F" + std::to_string(i));
        for (std::size_t i = 1; i <= kMaxRaeume; ++i)
            AddRoom(plan, "R" + std::to_string(i));
        for (std::size_t g = 1; g <= kMaxFachraumgruppen; ++g) {
            TFachraumgruppe* group = plan.Fachraumgruppen.append(plan.FachraumgruppenZahl);
            group->Anzahl = 8;
            // Group 1 receives rooms 10 to 17 and group 2 rooms 18 to 25. The modulo wraps high
            // numbers round, so each entry stays a valid room number from 1 to kMaxRaeume.
            for (std::size_t k = 1; k <= 8; ++k)
                group->Raeume[k] = static_cast<std::uint16_t>(1 + (g * 8 + k) % kMaxRaeume);
        }
        Lcg rng;
        for (std::size_t i = 0; i < kMaxEinheiten; ++i) {
            const std::uint16_t n = AppendLessonUnit(plan);
            TEinheit& u = *plan.Einheiten[n];
            u.Lehrer = static_cast<std::uint16_t>(1 + i % kMaxLehrer);
            // The step of 7 shares no factor with 400 classes, so all classes are used once before
            // one repeats, and units of the same teacher are spread over different classes: i = 0
            // gives class 1 and i = 250 gives class 151, both with teacher 1.
            u.Klasse = static_cast<std::uint16_t>(1 + (i * 7) % kMaxKlassen);
            u.Fach = static_cast<std::uint16_t>(1 + i % kMaxFaecher);
            u.Wochenstunden = static_cast<std::uint8_t>(2 + rng.next(4));
            u.MaxProTag = 2;
            u.MaxDoppelstunden = 1;
            if (i % 5 == 0)
                u.Fachraumgruppe = static_cast<std::uint8_t>(1 + i % kMaxFachraumgruppen);
        }
        // Each coupling takes three neighbouring units and the next one starts 30 units later. The
        // bound first + 2 keeps the third member inside the unit table, and the loop ends early
        // when AddCoupling refuses.
        for (std::size_t first = 1; first + 2 <= plan.EinheitenZahl; first += 30) {
            std::uint16_t k = 0;
            if (!AddCoupling(plan, k))
                break;
            for (std::size_t j = 0; j < 3; ++j) {
                TEinheit& u = *plan.Einheiten[first + j];
                u.Kopplung = k;
                // Closes the ring: for first = 31 the successors are 32, 33 and again 31.
                u.Ringnachfolger = static_cast<std::uint16_t>(first + (j + 1) % 3);
                // The members share each placed slot, so they need the same number of weekly hours
                // as the first one.
                u.Wochenstunden = plan.Einheiten[first]->Wochenstunden;
            }
        }
        // Every unit but the last hour of every second one, each hour at the first slot free
        // for its whole ring.
        for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u) {
            const TEinheit& e = *plan.Einheiten[u];
            if (e.Kopplung != 0 && plan.Einheiten[u]->Ringnachfolger < u && (u - 1) % 30 != 0)
                continue; // the coupling is placed through its first unit
            // Units with an odd number leave one hour open: unit 1 with 4 weekly hours tries to
            // place 3. As weekly hours start at 2, at least one hour is attempted for each unit
            // handled here.
            const int hours = e.Wochenstunden - static_cast<int>(u % 2);
            std::size_t s = 1 + rng.next(plan.SlotZahl);
            // The slot s carries over from hour to hour, so each search goes on where the last one
            // stopped and wraps from the last slot to 1. After SlotZahl failed tries the hour
            // simply stays unplaced.
            for (int h = 0; h < hours; ++h)
                for (std::size_t tries = 0; tries < plan.SlotZahl; ++tries, s = s % plan.SlotZahl + 1)
                    if (ringFreeAt(plan, u, s)) {
                        PlaceCouplingAtSlot(plan, u, s, true, true);
                        break;
                    }
        }
        return p;
    }();
    return *built;
}

void BM_SlotTestPerCall(benchmark::State& state)
{
    tdaten2& plan = capacityPlan();
    ResetProgramState();
    std::size_t unit = 1, slot = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            CanPlaceUnitAtSlot(plan, programState().SetzTests, static_cast<std::int32_t>(unit), static_cast<std::uint8_t>(slot), programState().Settings));
        // Slots advance fastest: after the last slot the index returns to 1 and the next unit
        // follows, so with 144 slots the 145th call tests unit 2 at slot 1. A short run therefore
        // covers only the first units.
        slot = slot % plan.SlotZahl + 1;
        if (slot == 1)
            unit = unit % plan.EinheitenZahl + 1;
    }
}
BENCHMARK(BM_SlotTestPerCall);

void BM_SlotTestCollectingEveryProblem(benchmark::State& state)
{
    tdaten2& plan = capacityPlan();
    ResetProgramState();
    // One problem record serves all calls, so its construction is not part of the measured time.
    TProblemFeld feld;
    std::size_t unit = 1, slot = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(TestUnitAtSlot(plan, false, programState().SetzTests, static_cast<std::int32_t>(unit),
                                                static_cast<std::uint8_t>(slot), feld, false, programState().Settings));
        slot = slot % plan.SlotZahl + 1;
        if (slot == 1)
            unit = unit % plan.EinheitenZahl + 1;
    }
}
BENCHMARK(BM_SlotTestCollectingEveryProblem);

void BM_MarkAllSlotsOfEveryUnit(benchmark::State& state)
{
    tdaten2& plan = capacityPlan();
    ResetProgramState();
    std::size_t possible = 0;
    for (auto _ : state) {
        // Reset in each iteration, so the counter reports the possible slots of one pass and does
        // not grow with the iteration count.
        possible = 0;
        for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u)
            for (std::size_t s = 1; s <= plan.SlotZahl; ++s)
                possible += CanPlaceUnitAtSlot(plan, programState().SetzTests, static_cast<std::int32_t>(u), static_cast<std::uint8_t>(s), programState().Settings);
        benchmark::DoNotOptimize(possible);
    }
    // With 2047 units and 144 slots one iteration makes 294,768 calls; dividing the time by this
    // counter gives the cost per mark.
    state.counters["tests"] = static_cast<double>(plan.EinheitenZahl) * plan.SlotZahl;
    state.counters["possible"] = static_cast<double>(possible);
}
BENCHMARK(BM_MarkAllSlotsOfEveryUnit)->Unit(benchmark::kMillisecond);

} // namespace
