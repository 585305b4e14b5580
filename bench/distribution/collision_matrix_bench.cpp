// The collision matrix of the pupil window on a school of 1500 pupils and 600 lesson units: the
// generated Gymnasium-size school of bench/automatic, cut to its first 600 units, with pupils
// spread over its classes and put into the units of their class as the bulk change does.

#include "distribution/pupil_window_logic.h"

#include "planfile/plan_loading.h"

#include "plandata/pupils.h"
#include "plandata/tdaten2.h"

#include "platform/dialog_service.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

using namespace korva;

// Closes every message and modal request without a choice, so that loading cannot stop at a
// question.
class QuietDialogs final : public platform::DialogService {
public:
    platform::Button message(const platform::Message& m) override { return platform::closeAnswer(m.buttons); }
    int modal(const platform::ModalRequest&) override { return 0; }
};

QuietDialogs gQuiet;

constexpr std::size_t kPupils = 1500;
constexpr std::size_t kUnits = 600;

// Each call reads the file again and returns a plan of its own, so the pupils added for one
// benchmark never show up in the other's.
std::unique_ptr<tdaten2> schoolWithPupils()
{
    platform::setDialogService(&gQuiet);
    auto plan = std::make_unique<tdaten2>();
    const std::filesystem::path file = std::filesystem::path(KORVA_SOURCE_DIR) / "bench/automatic/Gymnasium.BAL";
    std::vector<std::string> messages;
    if (!ReadPlanFile(*plan, file, &messages) || plan->KlassenZahl == 0) {
        std::fprintf(stderr, "%s could not be read\n", file.c_str());
        std::abort();
    }
    std::vector<std::size_t> classes;
    // Only classes with both flag bits 0x40 and 0x80 clear receive pupils; one set bit is enough
    // to leave a class out. At least one class must remain, because the pupils are dealt out
    // modulo the length of this list.
    for (std::size_t k = 1; k <= plan->KlassenZahl; ++k)
        if (const tkla2* c = plan->schoolClass(k); c && (c->Klassenflags & 0xC0) == 0)
            classes.push_back(k);
    std::vector<std::size_t> pupils;
    for (std::size_t i = 0; i < kPupils; ++i) {
        const std::size_t n = AppendPupil(*plan);
        TSchueler& p = *plan->pupil(n);
        p.Name = "P" + std::to_string(n);
        // Deals the pupils out in turn, which keeps the class sizes within one of each other. With
        // 30 classes, i = 0, 30, 60 and so on land in the first, giving 50 pupils each.
        const tkla2& c = *plan->schoolClass(classes[i % classes.size()]);
        // A pupil names the class by its short name, not by its number.
        p.Klasse = c.Kuerzel.view();
        p.Jahrgang = static_cast<std::uint8_t>(c.Jahrgangsstufe);
        pupils.push_back(n);
    }
    // Has to follow the loop, since the units are chosen by class and each pupil's class is set
    // there.
    AssignPupilsToClassUnits(*plan, pupils);
    return plan;
}

void CollisionMatrixOfSixHundredUnits(benchmark::State& state)
{
    const std::unique_ptr<tdaten2> plan = schoolWithPupils();
    std::vector<std::size_t> units;
    // Unit numbers start at 1. The smaller of the two limits counts, so a plan with 450 units
    // would give 450 and never a number past the end.
    for (std::size_t u = 1; u <= std::min<std::size_t>(plan->EinheitenZahl, kUnits); ++u)
        units.push_back(u);
    // Shows the number really used, which can be below kUnits.
    state.counters["units"] = static_cast<double>(units.size());
    state.counters["pupils"] = plan->SchuelerZahl;
    for (auto _ : state) {
        CollisionMatrix m = BuildCollisionMatrix(*plan, units);
        benchmark::DoNotOptimize(m.counts.data());
    }
}
BENCHMARK(CollisionMatrixOfSixHundredUnits)->Unit(benchmark::kMillisecond);

// The grid text the window shows, on top of the counts.
void CollisionMatrixCellsOfSixHundredUnits(benchmark::State& state)
{
    const std::unique_ptr<tdaten2> plan = schoolWithPupils();
    std::vector<std::size_t> units;
    for (std::size_t u = 1; u <= std::min<std::size_t>(plan->EinheitenZahl, kUnits); ++u)
        units.push_back(u);
    // Built once outside the loop, so the time covers only turning finished counts into text.
    const CollisionMatrix m = BuildCollisionMatrix(*plan, units);
    for (auto _ : state) {
        auto cells = CollisionMatrixCells(*plan, m);
        benchmark::DoNotOptimize(cells.data());
    }
}
BENCHMARK(CollisionMatrixCellsOfSixHundredUnits)->Unit(benchmark::kMillisecond);

} // namespace
