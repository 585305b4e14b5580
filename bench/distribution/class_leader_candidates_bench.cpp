// The class-leader candidate tables of "Deputatsverteilung bearbeiten" on the largest generated
// school of bench/automatic: every class, teacher and subject chosen, as the window opens.

#include "distribution/class_leader_candidates.h"
#include "distribution/distribution_services.h"

#include "planfile/plan_loading.h"

#include "plandata/auswahlmenge.h"
#include "plandata/tdaten2.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

using namespace korva;

void ClassLeaderCandidatesOfTheLargeSchool(benchmark::State& state)
{
    auto plan = std::make_unique<tdaten2>();
    const std::filesystem::path file = std::filesystem::path(KORVA_SOURCE_DIR) / "bench/automatic/Gymnasium-gross.BAL";
    std::vector<std::string> messages;
    // A plan without classes is refused like an unreadable one, because the candidate tables would
    // have nothing to work on.
    if (!ReadPlanFile(*plan, file, &messages) || plan->KlassenZahl == 0) {
        std::fprintf(stderr, "%s could not be read\n", file.c_str());
        std::abort();
    }
    // The choice of classes, teachers and subjects is not passed as an argument: it sits in the
    // shared distribution services, so it has to be filled before the first build.
    FillSet(distributionServices().K2Klassen);
    FillSet(distributionServices().K2LehrerFrei);
    FillSet(distributionServices().K2Faecher);
    for (auto _ : state) {
        // Build and sort are timed together. The order matters, as the sort works on the
        // candidates just built, and both leave their result in the shared services, from where
        // the line below reads it.
        BuildClassLeaderCandidates(*plan, 1);
        SortClassLeaderCandidates(*plan);
        benchmark::DoNotOptimize(distributionServices().ClassCandidates.data());
    }
    state.counters["classes"] = static_cast<double>(plan->KlassenZahl);
    state.counters["teachers"] = static_cast<double>(plan->LehrerZahl);
}
BENCHMARK(ClassLeaderCandidatesOfTheLargeSchool)->Unit(benchmark::kMillisecond);

} // namespace
