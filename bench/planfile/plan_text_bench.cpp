// Writing and reading a plan at the capacities of the record.
#include "../../tests/planfile/large_plan.h"

#include "planfile/plan_text_reader.h"
#include "planfile/plan_text_writer.h"

#include "plandata/tdaten2.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const korva::PlanFileSettings kSettings{false, false, true, 5};

void BM_WriteLargePlan(benchmark::State& state)
{
    // The record lives on the heap and is filled before the loop, so the timing covers
    // BuildPlanText alone.
    auto plan = std::make_unique<korva::tdaten2>();
    planfile_tests::BuildLargePlan(*plan);
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = korva::BuildPlanText(*plan, kSettings);
        // The text is gone after each pass, so its size is kept for the counter that is set once
        // the loop is over.
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_WriteLargePlan)->Unit(benchmark::kMillisecond);

void BM_ReadLargePlan(benchmark::State& state)
{
    auto plan = std::make_unique<korva::tdaten2>();
    planfile_tests::BuildLargePlan(*plan);
    // Written once before the loop with the settings of the write benchmark, so that only reading
    // is timed.
    const std::string text = korva::BuildPlanText(*plan, kSettings);
    auto target = std::make_unique<korva::tdaten2>();
    for (auto _ : state) {
        // The message list starts empty on each pass, while the target record is reused: from the
        // second pass on, reading goes over a record that is already filled.
        std::vector<std::string> messages;
        benchmark::DoNotOptimize(korva::ReadPlanText(*target, text, &messages));
    }
}
BENCHMARK(BM_ReadLargePlan)->Unit(benchmark::kMillisecond);

} // namespace
