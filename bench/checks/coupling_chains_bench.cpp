// The coupling-chain search on the generated Gymnasium-size school of bench/automatic: building
// the records with their collision sets, and the ten largest chains among all couplings, with
// and without the upper-school course classes.

#include "checks/coupling_chains.h"

#include "planfile/plan_loading.h"

#include "plandata/tdaten2.h"

#include "platform/dialog_service.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

using namespace korva;

// Answers a message with the close answer for its buttons and a modal request with 0, so a run
// never waits for a user.
class QuietDialogs final : public platform::DialogService {
public:
    platform::Button message(const platform::Message& m) override { return platform::closeAnswer(m.buttons); }
    int modal(const platform::ModalRequest&) override { return 0; }
};

QuietDialogs gQuiet;

// Loaded on the first call and shared by both benchmarks afterwards, so neither may change it; the
// const reference guards that.
const tdaten2& school()
{
    static std::unique_ptr<tdaten2> plan = [] {
        // Comes before the reading, so that a message raised while loading already meets the
        // silent service.
        platform::setDialogService(&gQuiet);
        auto p = std::make_unique<tdaten2>();
        const std::filesystem::path file = std::filesystem::path(KORVA_SOURCE_DIR) / "bench/automatic/Gymnasium.BAL";
        std::vector<std::string> messages;
        // A file that reads well but yields no class also ends the run, since figures for an empty
        // school would say nothing.
        if (!ReadPlanFile(*p, file, &messages) || p->KlassenZahl == 0) {
            std::fprintf(stderr, "%s could not be read\n", file.c_str());
            std::abort();
        }
        return p;
    }();
    return *plan;
}

void BM_BuildCouplingRecords(benchmark::State& state)
{
    CouplingRecordFilter filter;
    // The benchmark argument is the switch: Arg(0) leaves the course classes out, Arg(1) takes
    // them in.
    filter.includeCourseClasses = state.range(0) != 0;
    std::size_t count = 0;
    for (auto _ : state) {
        CouplingRecords records = BuildCouplingRecords(school(), filter);
        count = records.count();
        benchmark::DoNotOptimize(records);
    }
    state.counters["couplings"] = static_cast<double>(count);
}
BENCHMARK(BM_BuildCouplingRecords)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_FindTenLargestChains(benchmark::State& state)
{
    CouplingRecordFilter filter;
    filter.includeCourseClasses = state.range(0) != 0;
    // Records and selection are made once before the loop, so only the chain search is timed.
    const CouplingRecords records = BuildCouplingRecords(school(), filter);
    const TAuswahlMenge all = AllCouplingRecords(records);
    std::vector<TKettenEintrag> chains;
    for (auto _ : state) {
        FindLargestChains(records, all, 10, chains);
        benchmark::DoNotOptimize(chains);
    }
    state.counters["couplings"] = static_cast<double>(records.count());
    // The list is the one left by the last pass; when no chain was found it is empty and the
    // counter shows 0 instead of reading a first entry.
    state.counters["largest"] = chains.empty() ? 0.0 : chains[0].hours;
}
BENCHMARK(BM_FindTenLargestChains)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
