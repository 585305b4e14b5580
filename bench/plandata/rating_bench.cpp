// The ratings that the automatic placement and the move-chain and swap-chain searches call in
// their inner loops, on a plan filled to its capacities (6 days of 24 periods, 250 teachers,
// 400 classes, 2047 units with couplings), with the allocations made per call.

#include "plandata/coupling_rings.h"
#include "plandata/hour_counts.h"
#include "plandata/placement_ratings.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/program_settings.h"
#include "plandata/record_defaults.h"
#include "plandata/tdaten2.h"
#include "plandata/teacher_evaluation.h"
#include "plandata/unit_counts.h"
#include "plandata/week_distribution.h"
#include "plandata/week_grid.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Every heap allocation of the program passes malloc, calloc or realloc (operator new of this
// executable calls malloc), so counting there counts them all.
extern "C" {
// These are the entry points of the glibc allocator itself. The replacements below forward to
// them, since calling malloc from inside malloc would recurse without end.
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void __libc_free(void*);
}

namespace {
// Counts calls, not bytes, and never goes down, so a benchmark must compare two readings of it.
std::size_t g_allocations = 0;
}

extern "C" void* malloc(std::size_t size)
{
    ++g_allocations;
    return __libc_malloc(size);
}
extern "C" void* calloc(std::size_t n, std::size_t size)
{
    ++g_allocations;
    return __libc_calloc(n, size);
}
extern "C" void* realloc(void* p, std::size_t size)
{
    // A realloc counts as one allocation even when the block could grow in place.
    ++g_allocations;
    return __libc_realloc(p, size);
}
// Not counted, but replaced along with the others so that the whole family goes to the same
// allocator.
extern "C" void free(void* p) { __libc_free(p); }

namespace {

using namespace korva;

// A small deterministic generator, so that every run rates the same plan.
struct Lcg {
    std::uint32_t state = 12345;
    std::uint32_t next(std::uint32_t bound)
    {
        // The product wraps at 2^32, which is well defined for unsigned values. The shift then
        // drops the low bits, whose pattern repeats soonest, and the modulo yields 0 to bound - 1
        // for a bound above 0.
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % bound;
    }
};

struct CapacityPlan {
    std::unique_ptr<tdaten2> plan = std::make_unique<tdaten2>();
    // Collected at the end of the build, so an entry stays true only while no benchmark changes
    // the timetables.
    std::vector<std::pair<std::size_t, std::size_t>> candidates; // (unit, free slot of its ring)
};

// Built on the first call and then shared, changeable, by the benchmarks. Callers must fetch it
// before they read the allocation counter, or the build would show up in their figures.
CapacityPlan& capacityPlan()
{
    static CapacityPlan built = [] {
        CapacityPlan c;
        tdaten2& plan = *c.plan;
        for (std::size_t d = 1; d <= kMaxTage; ++d)
            for (std::size_t p = 1; p <= kMaxStunden; ++p)
                plan.Stundenart[d][p] = p <= 12 ? kStundenartVormittag : kStundenartNachmittag;
        for (std::size_t p = 1; p <= kMaxStunden; ++p)
            plan.Stunden[p] = {std::to_string(p), std::to_string(p), 0, 0};
        RenumberSlots(plan);
        NormalizeHourTimes(plan);

        for (std::size_t i = 1; i <= kMaxKlassen; ++i) {
            AddClass(plan, "K" + std::to_string(i));
            // ringFree takes 0 as the mark of a free slot, so all class entries are set to it
            // first.
            std::fill(plan.Klassen[i]->Plan.begin(), plan.Klassen[i]->Plan.end(), std::int16_t{0});
        }
        for (std::size_t i = 1; i <= kMaxLehrer; ++i) {
            AddTeacher(plan, "L" + std::to_string(i));
            TLehrer& t = *plan.Lehrer[i];
            t.Verteilungsgewicht = 2;
            t.Fruehgewicht = 1;
            t.Spaetgewicht = 1;
            // Odd teacher numbers get the value 1 and even ones 0, so both cases occur in equal
            // parts.
            t.Flags = static_cast<std::uint16_t>(i % 2);
        }
        for (std::size_t i = 1; i <= kMaxFaecher; ++i) {
            AddSubject(plan, "F" + std::to_string(i));
            // The two fields cycle with lengths 4 and 3, so any twelve consecutive subjects show
            // each combination once.
            plan.Faecher[i]->Fachflags = static_cast<std::uint16_t>(i % 4);
            plan.Faecher[i]->Merkmal = static_cast<std::uint8_t>(i % 3);
        }
        Lcg rng;
        for (std::size_t i = 0; i < kMaxEinheiten; ++i) {
            const std::uint16_t n = AppendLessonUnit(plan);
            TEinheit& u = *plan.Einheiten[n];
            u.Lehrer = static_cast<std::uint16_t>(1 + i % kMaxLehrer);
            u.Klasse = static_cast<std::uint16_t>(1 + (i * 7) % kMaxKlassen);
            u.Fach = static_cast<std::uint16_t>(1 + i % kMaxFaecher);
            // Gives 1 to 5 weekly hours.
            u.Wochenstunden = static_cast<std::uint8_t>(1 + rng.next(5));
            u.LehrerDeputat = u.KlassenDeputat = u.Wochenstunden;
        }
        // Every tenth triple of units forms a coupling.
        for (std::size_t first = 1; first + 2 <= plan.EinheitenZahl; first += 30) {
            std::uint16_t k = 0;
            if (!AddCoupling(plan, k))
                break;
            // The successor wraps after the third member: with first = 1 the ring runs 1, 2, 3 and
            // back to 1. All three take over the hours of the first unit, because one count of
            // placed hours has to serve the whole ring.
            for (std::size_t j = 0; j < 3; ++j) {
                TEinheit& u = *plan.Einheiten[first + j];
                u.Kopplung = k;
                u.Ringnachfolger = static_cast<std::uint16_t>(first + (j + 1) % 3);
                u.Wochenstunden = plan.Einheiten[first]->Wochenstunden;
            }
        }

        // Teacher and class are dereferenced without a check, which holds because the loop above
        // gave each unit both. Returning false must end the walk, as the next member would
        // otherwise overwrite the result.
        auto ringFree = [&](std::size_t unit, std::size_t slot) {
            bool free = true;
            ForEachRingUnit(plan, unit, [&](std::size_t r) {
                const TEinheit& u = *plan.Einheiten[r];
                free = plan.Lehrer[u.Lehrer]->Plan[slot] == 0 && plan.Klassen[u.Klasse]->Plan[slot] == 0;
                return free;
            });
            return free;
        };
        // One element more than the number of couplings, because they are numbered from 1.
        std::vector<bool> couplingPlaced(kMaxKopplungen + 1, false);
        for (std::size_t n = 1; n <= plan.EinheitenZahl; ++n) {
            const std::uint16_t k = plan.Einheiten[n]->Kopplung;
            if (k != 0 && couplingPlaced[k])
                continue; // placed with the first unit of its ring
            // Units without a coupling have k = 0. Entry 0 stays false this way, so they are never
            // mistaken for members of a ring already placed.
            couplingPlaced[k] = k != 0;
            int placed = 0;
            // The limit of 200 random draws guarantees an end even when teacher or class has no
            // free slot left; such a unit keeps fewer hours than it wants.
            for (int tries = 0; tries < 200 && placed < plan.Einheiten[n]->Wochenstunden; ++tries) {
                const std::size_t s = 1 + rng.next(plan.SlotZahl);
                if (!ringFree(n, s))
                    continue;
                // Writes the unit number straight into both timetables. The members of a ring are
                // neighbouring units with different teachers and classes, so none overwrites
                // another's entry in the slot.
                ForEachRingUnit(plan, n, [&](std::size_t r) {
                    const TEinheit& u = *plan.Einheiten[r];
                    plan.Lehrer[u.Lehrer]->Plan[s] = static_cast<std::int16_t>(r);
                    plan.Klassen[u.Klasse]->Plan[s] = static_cast<std::int16_t>(r);
                });
                ++placed;
            }
        }
        // The direct writes above leave the stored hour counts untouched, so they are recomputed
        // here, before the teacher plans are rated and the rating is stored.
        RecountPlacedHours(plan);
        RecountAllHours(plan);
        for (std::size_t t = 1; t <= plan.LehrerZahl; ++t)
            plan.Lehrer[t]->Planbewertung = EvaluateTeacherPlan(plan, t, programState().Settings);
        // Takes every third unit and, from a start that shifts with the unit, every 37th slot:
        // unit 1 tries slots 2, 39, 76 and 113, unit 4 tries 5, 42, 79 and 116. This mixes days
        // and periods without testing all pairs.
        for (std::size_t n = 1; n <= plan.EinheitenZahl && c.candidates.size() < 4096; n += 3)
            for (std::size_t s = 1 + n % 7; s <= plan.SlotZahl; s += 37)
                if (ringFree(n, s))
                    c.candidates.emplace_back(n, s);
        return c;
    }();
    return built;
}

void reportAllocations(benchmark::State& state, std::size_t before)
{
    // The library divides the difference by the number of iterations, which gives the average per
    // call.
    state.counters["allocs_per_call"] = benchmark::Counter(static_cast<double>(g_allocations - before),
                                                           benchmark::Counter::kAvgIterations);
}

void BM_EvaluateTeacherPlan(benchmark::State& state)
{
    // Fetched before the option is switched, so that the ratings stored during the build do not
    // depend on which argument runs first.
    tdaten2& plan = *capacityPlan().plan;
    programState().Settings.AlteLPlanbewertung = state.range(0) != 0;
    std::size_t t = 0;
    const std::size_t before = g_allocations;
    for (auto _ : state) {
        // Runs through teachers 1 to LehrerZahl and starts again at 1, so the time is an average
        // over light and full timetables.
        t = t % plan.LehrerZahl + 1;
        benchmark::DoNotOptimize(EvaluateTeacherPlan(plan, t, programState().Settings));
    }
    reportAllocations(state, before);
    double placed = 0;
    for (std::size_t n = 1; n <= plan.LehrerZahl; ++n)
        placed += plan.Lehrer[n]->VerplanteStunden;
    // Shows how full the rated plans are, without which the time per call is hard to judge.
    state.counters["placed_per_teacher"] = placed / plan.LehrerZahl;
    // The settings are global, so the option is switched off again for the benchmarks that follow.
    programState().Settings.AlteLPlanbewertung = false;
}
BENCHMARK(BM_EvaluateTeacherPlan)->Arg(0)->Arg(1)->ArgName("old");

void BM_RateUnitPlacement(benchmark::State& state)
{
    CapacityPlan& c = capacityPlan();
    tdaten2& plan = *c.plan;
    std::size_t i = 0;
    const std::size_t before = g_allocations;
    for (auto _ : state) {
        // The index wraps, so any number of iterations works, but the list must not be empty
        // because its size is the divisor.
        const auto [unit, slot] = c.candidates[i++ % c.candidates.size()];
        // The four outputs start afresh for each call, so no result of one candidate leaks into
        // the next.
        std::int32_t v = 0;
        std::int32_t l = 0;
        bool neighbours = false;
        bool longAfternoon = false;
        benchmark::DoNotOptimize(
            RateUnitPlacement(plan, unit, slot, v, l, neighbours, longAfternoon, -5, true, true, programState().Settings));
    }
    reportAllocations(state, before);
}
BENCHMARK(BM_RateUnitPlacement);

void BM_ScoreTeacherPlanChange(benchmark::State& state)
{
    CapacityPlan& c = capacityPlan();
    std::size_t i = 0;
    const std::size_t before = g_allocations;
    // Walks the same candidate list in the same order as BM_RateUnitPlacement, so the two times
    // can be set side by side.
    for (auto _ : state) {
        const auto [unit, slot] = c.candidates[i++ % c.candidates.size()];
        benchmark::DoNotOptimize(ScoreTeacherPlanChange(*c.plan, unit, slot, programState().Settings));
    }
    reportAllocations(state, before);
}
BENCHMARK(BM_ScoreTeacherPlanChange);

void BM_GetUnitDistributionGrade(benchmark::State& state)
{
    tdaten2& plan = *capacityPlan().plan;
    std::size_t n = 0;
    const std::size_t before = g_allocations;
    for (auto _ : state) {
        // Visits coupled and single units in turn, so the figure averages over both kinds.
        n = n % plan.EinheitenZahl + 1;
        benchmark::DoNotOptimize(GetUnitDistributionGrade(plan, n, programState().Settings));
    }
    reportAllocations(state, before);
}
BENCHMARK(BM_GetUnitDistributionGrade);

void BM_RecountAllHours(benchmark::State& state)
{
    tdaten2& plan = *capacityPlan().plan;
    const std::size_t before = g_allocations;
    // One iteration covers the whole plan, so the allocations per call are also for all teachers,
    // classes and units together.
    for (auto _ : state)
        RecountAllHours(plan);
    reportAllocations(state, before);
}
BENCHMARK(BM_RecountAllHours)->Unit(benchmark::kMillisecond);

} // namespace
