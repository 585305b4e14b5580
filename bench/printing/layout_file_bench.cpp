// Loading and saving a full print layout (400 elements beside the root, every loop with a
// filter of names) on a plan at its capacities.
#include "plandata/plan_lifecycle.h"
#include "plandata/tdaten2.h"
#include "printing/element_tree.h"
#include "printing/layout_file.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using namespace korva;

// Both loops run up to and including the capacity, so classes and teachers fill their tables
// completely.
std::unique_ptr<tdaten2> largePlan()
{
    auto plan = std::make_unique<tdaten2>();
    for (int k = 1; k <= static_cast<int>(kMaxKlassen); ++k)
        AddClass(*plan, "K" + std::to_string(k));
    for (int l = 1; l <= static_cast<int>(kMaxLehrer); ++l)
        AddTeacher(*plan, "L" + std::to_string(l));
    return plan;
}

tdruckformat2 fullLayout()
{
    tdruckformat2 layout;
    NewPrintLayout(layout);
    for (int i = 1; i <= kMaxFormatElements; ++i) {
        // Odd elements are loops directly under the root, even ones are text fields inside the
        // loop just before them: element 2 belongs to 1, element 4 to 3.
        const bool loop = i % 2 == 1;
        InsertFormatElement(layout, i, loop ? kArtSortierung : kArtTextfeld);
        tvformatelement2& e = *layout.element(i);
        e.Mutter = static_cast<std::int16_t>(loop ? 0 : i - 1);
        if (loop) {
            // Loops alternate between the two kinds: elements 1, 5 and 9 get 'k', elements 3, 7
            // and 11 get 'l'.
            e.Sort = i % 4 == 1 ? 'k' : 'l';
            ClearSet(e.Filter);
            // Members 1, 4, 7 and so on up to 199 give 67 entries per filter, with gaps between
            // them so that they form no single run.
            for (int m = 1; m < 200; m += 3)
                IncludeSetMember(static_cast<std::size_t>(m), e.Filter);
        } else {
            e.Inhalt = "{kk} {kln} {Wenn:Gleich:}{kz}{~}30{|}voll{/}frei{!}";
        }
    }
    return layout;
}

std::filesystem::path scratchFolder()
{
    // mkdtemp writes the final name into this array, so it must be writable and cannot be a
    // pointer to a literal.
    char pattern[] = "/tmp/korva-bench-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    return made ? std::filesystem::path(made) : std::filesystem::temp_directory_path();
}

void BM_SaveFullLayout(benchmark::State& state)
{
    const auto plan = largePlan();
    tdruckformat2 layout = fullLayout();
    const std::filesystem::path folder = scratchFolder();
    for (auto _ : state)
        benchmark::DoNotOptimize(SavePrintLayout(*plan, layout, folder / "voll.ft"));
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_SaveFullLayout)->Unit(benchmark::kMillisecond);

void BM_LoadFullLayout(benchmark::State& state)
{
    const auto plan = largePlan();
    tdruckformat2 layout = fullLayout();
    const std::filesystem::path folder = scratchFolder();
    // Saved once before the loop, so that only loading is timed.
    SavePrintLayout(*plan, layout, folder / "voll.ft");
    for (auto _ : state) {
        // A new layout on each pass, so nothing loaded earlier is carried over; making and
        // destroying it is part of the measured time.
        tdruckformat2 loaded;
        benchmark::DoNotOptimize(LoadPrintLayout(*plan, loaded, folder / "voll.ft"));
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_LoadFullLayout)->Unit(benchmark::kMillisecond);

} // namespace
