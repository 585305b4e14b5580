// The substitute candidates of every lesson of one school day on the generated school of
// bench/automatic/Gymnasium.BAL, with ten teachers absent the whole day: what the planner's
// choice window computes once per lesson on a bad morning.

#include "substdata/absence_processing.h"
#include "substdata/day_files.h"
#include "substdata/day_numbers.h"
#include "substdata/day_records.h"
#include "substdata/subst_context.h"
#include "substdata/substitute_candidates.h"

#include "planfile/plan_loading.h"

#include "plandata/tdaten2.h"

#include "platform/dialog_service.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>

namespace {

using namespace korva;

// Answers each dialog at once without a window: a message gets the closing answer for its buttons,
// a modal request gets 0. The benchmark therefore never waits for a user.
class QuietDialogs final : public platform::DialogService {
public:
    platform::Button message(const platform::Message& m) override { return platform::closeAnswer(m.buttons); }
    int modal(const platform::ModalRequest&) override { return 0; }
};

QuietDialogs gQuiet;

void BM_CandidatesForEveryLessonOfADayWithTenAbsent(benchmark::State& state)
{
    platform::setDialogService(&gQuiet);
    const std::int32_t monday = EncodeDayNumber(2024, 3, 11).value();
    SubstContext ctx;
    // The clock is fixed to the same Monday as the working date, so the result does not depend on
    // the day the benchmark runs.
    ctx.clock = [monday] { return monday; };
    ctx.Arbeitsdatum = monday;
    ctx.Optionen.vtpfad = std::filesystem::temp_directory_path() / "korva-candidates-bench-none";
    tstundenplaninfo& t = ctx.Stundenplaene[0];
    t.Plan = std::make_unique<tdaten2>();
    t.Aktiv = 1;
    std::vector<std::string> messages;
    const std::filesystem::path file = std::filesystem::path(KORVA_SOURCE_DIR) / "bench" / "automatic" / "Gymnasium.BAL";
    // Without the plan there would be nothing to measure, so the program aborts instead of
    // reporting a time.
    if (!ReadPlanFile(*t.Plan, file, &messages)) {
        std::fprintf(stderr, "%s could not be read\n", file.c_str());
        std::abort();
    }
    auto day = AllocDayPlan(ctx, t.Plan.get(), false);
    day->Datum = monday;
    LoadDayPlan(ctx, *day, 0);
    // Teachers count from 1, and a plan with only six of them gets six absences.
    for (std::uint16_t teacher = 1; teacher <= 10 && teacher <= t.Plan->LehrerZahl; ++teacher) {
        TVertretungseintrag a;
        ResetDayEntry(ctx, a);
        a.Flags = EntryFlag::Absence;
        a.Lehrer = teacher;
        AddAbsenceEntry(ctx, *day, a, false);
    }
    std::string message;
    // One refresh follows after all absences are entered. The lesson indices below are gathered
    // only then, from the day as it is measured.
    RefreshDayFromAbsences(ctx, *day, message, false);
    std::vector<std::size_t> lessons;
    for (std::size_t i = 1; i <= day->EintragZahl; ++i)
        if (!day->entry(i).isAbsence() && day->entry(i).Slot != 0)
            lessons.push_back(i);
    CandidateList list;
    std::size_t count = 0;
    // Always choosing index 0 takes chance out, so the passes stay comparable.
    const CandidateRandom random = [](std::size_t) { return std::size_t{0}; };
    for (auto _ : state) {
        std::size_t total = 0;
        for (std::size_t i : lessons) {
            CollectEntryCandidates(ctx, *day, i, list, count, true, random);
            total += count;
        }
        benchmark::DoNotOptimize(total);
    }
    // One pass covers all lessons together: 20 ms with a counter of 40 means 0.5 ms per lesson.
    state.counters["lessons"] = static_cast<double>(lessons.size());
}
BENCHMARK(BM_CandidatesForEveryLessonOfADayWithTenAbsent)->Unit(benchmark::kMillisecond);

} // namespace
