// Copying and freeing a plan filled to its capacities, with the bytes it allocates.

#include "plandata/plan_lifecycle.h"
#include "plandata/tdaten2.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <new>

namespace {

// Counts requested sizes for the whole program, without the headers. Both counters start as
// constants, so allocations made by static initialisers before main are counted properly too.
std::size_t g_liveBytes = 0;
std::size_t g_peakBytes = 0;

// Each block remembers its size in front of it, so that freeing can count it back.
void* countedAllocate(std::size_t size)
{
    // The header is as large as the strictest fundamental alignment, not just a size_t, because
    // the pointer handed out must stay aligned for such types. Where that is 16 bytes, a request
    // for 100 takes 116 from malloc and counts as 100.
    auto* block = static_cast<std::size_t*>(std::malloc(size + sizeof(std::max_align_t)));
    if (!block)
        throw std::bad_alloc();
    *block = size;
    g_liveBytes += size;
    g_peakBytes = std::max(g_peakBytes, g_liveBytes);
    return reinterpret_cast<char*>(block) + sizeof(std::max_align_t);
}

void countedFree(void* p)
{
    // Deleting a null pointer is legal and has no header to read.
    if (!p)
        return;
    auto* block = reinterpret_cast<std::size_t*>(static_cast<char*>(p) - sizeof(std::max_align_t));
    g_liveBytes -= *block;
    std::free(block);
}

// Fills each table to its limit but places no hours, so what gets copied is the records with empty
// assignments. Names count from 0, while record numbers count from 1, hence the 1 + in the unit
// fields.
std::unique_ptr<korva::tdaten2> fullPlan()
{
    using namespace korva;
    auto plan = std::make_unique<tdaten2>();
    for (std::size_t i = 0; i < kMaxKlassen; ++i)
        AddClass(*plan, "K" + std::to_string(i));
    for (std::size_t i = 0; i < kMaxLehrer; ++i)
        AddTeacher(*plan, "L" + std::to_string(i));
    for (std::size_t i = 0; i < kMaxFaecher; ++i)
        AddSubject(*plan, "F" + std::to_string(i));
    for (std::size_t i = 0; i < kMaxRaeume; ++i)
        AddRoom(*plan, "R" + std::to_string(i));
    for (std::size_t i = 0; i < kMaxEinheiten; ++i) {
        const std::uint16_t n = AppendLessonUnit(*plan);
        plan->Einheiten[n]->Lehrer = static_cast<std::uint16_t>(1 + i % kMaxLehrer);
        plan->Einheiten[n]->Klasse = static_cast<std::uint16_t>(1 + i % kMaxKlassen);
        plan->Einheiten[n]->Fach = static_cast<std::uint16_t>(1 + i % kMaxFaecher);
    }
    return plan;
}

void BM_CopyPlanData(benchmark::State& state)
{
    const auto source = fullPlan();
    auto target = std::make_unique<korva::tdaten2>();
    std::size_t peak = 0;
    for (auto _ : state) {
        // Each copy starts from an emptied target. This release is inside the timed loop, so the
        // reported time covers freeing and copying together.
        korva::FreePlanData(*target);
        const std::size_t before = g_liveBytes;
        // Pulling the peak down to the current level makes it measure this copy alone. If 1000
        // bytes are live before, 1500 at the highest point and 1400 afterwards, peak_bytes is 500
        // and copy_bytes 400; the gap is temporary memory.
        g_peakBytes = before;
        benchmark::DoNotOptimize(korva::CopyPlanData(*source, *target));
        peak = g_peakBytes - before;
        state.counters["copy_bytes"] = static_cast<double>(g_liveBytes - before);
    }
    state.counters["peak_bytes"] = static_cast<double>(peak);
    state.counters["plan_bytes"] = static_cast<double>(sizeof(korva::tdaten2));
}
BENCHMARK(BM_CopyPlanData)->Unit(benchmark::kMillisecond);

void BM_FreePlanData(benchmark::State& state)
{
    const auto source = fullPlan();
    auto target = std::make_unique<korva::tdaten2>();
    for (auto _ : state) {
        // Refilling the target is left out of the timing, so only the release is measured.
        state.PauseTiming();
        korva::CopyPlanData(*source, *target);
        state.ResumeTiming();
        korva::FreePlanData(*target);
    }
}
BENCHMARK(BM_FreePlanData)->Unit(benchmark::kMillisecond);

} // namespace

// These replacements apply to the whole executable. All forms must go through the same pair of
// functions, because countedFree expects the header that countedAllocate wrote; the sized forms
// ignore their size argument and rely on that header.
void* operator new(std::size_t size) { return countedAllocate(size); }
void* operator new[](std::size_t size) { return countedAllocate(size); }
void operator delete(void* p) noexcept { countedFree(p); }
void operator delete[](void* p) noexcept { countedFree(p); }
void operator delete(void* p, std::size_t) noexcept { countedFree(p); }
void operator delete[](void* p, std::size_t) noexcept { countedFree(p); }

BENCHMARK_MAIN();
