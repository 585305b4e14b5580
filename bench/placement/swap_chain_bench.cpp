// The swap-chain search on the example school: for every lesson unit with hours still to
// place, the class search of its class over every morning slot, as the swap dialog runs it
// for that class. Reported in nodes per second; each search stops at the five seconds of the
// move-search settings at the latest.

#include "placement/move_chain_search.h"
#include "placement/swap_chain_search.h"

#include "planfile/plan_loading.h"

#include "plandata/predicates.h"
#include "plandata/program_settings.h"
#include "plandata/tdaten2.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace korva;

tdaten2& swapExamplePlan()
{
    static std::unique_ptr<tdaten2> plan = [] {
        auto p = std::make_unique<tdaten2>();
        std::vector<std::string> messages;
        if (!ReadPlanFile(*p, std::string(KORVA_EXAMPLES) + "/Lindenpark.BAL", &messages))
            p.reset();
        else
            BuildTimeSettingSlotSets(*p);
        return p;
    }();
    return *plan;
}

void BM_SwapChainsForUnplacedLessons(benchmark::State& state)
{
    tdaten2& plan = swapExamplePlan();
    std::vector<std::size_t> classes;
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u) {
        const TEinheit& e = *plan.unit(u);
        if (e.Verplant < e.Wochenstunden && e.Klasse != 0)
            classes.push_back(e.Klasse);
    }
    if (classes.empty()) {
        state.SkipWithError("no unplaced lesson in the example school");
        return;
    }
    programState().Settings = ProgramSettings{};
    moveChainSearch().Verschiebeparameter.Suchzeit = 5000;
    swapChainSearch().TauschModus = kSwapClassMode;
    FillSet(swapChainSearch().TauschStartslots);
    std::uint64_t nodes = 0;
    std::uint64_t chains = 0;
    for (auto _ : state) {
        for (const std::size_t k : classes) {
            BeginSwapSearchRun();
            ComputeSwapBeforeValues(plan);
            TAuswahlMenge set{};
            IncludeSetMember(k, set);
            SearchClassSwapChains(plan, set);
            nodes += swapChainSearch().TauschKnoten;
            chains += swapChainSearch().TauschkettenZahl;
        }
    }
    state.counters["nodes/s"] = benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsRate);
    state.counters["chains"] = benchmark::Counter(static_cast<double>(chains), benchmark::Counter::kAvgIterations);
    state.counters["searches"] = static_cast<double>(classes.size());
}
BENCHMARK(BM_SwapChainsForUnplacedLessons)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
