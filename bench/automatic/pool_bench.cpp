// The pool engine on the example school and on the larger generated school of
// bench/automatic/Gymnasium.BAL (30 classes in years 5-10 and the upper school, 80 teachers,
// couplings, blocked periods and double periods; written by make_example_school --gymnasium):
// building the pool of every open unit, building a class pool of every class after a third of
// the lessons were taken out, and one step choice in that class pool; and the search of the
// automatic run on the school of real size and on the hard one with every lesson open.

#include "automatic/automatic_rules.h"
#include "automatic/completion_search.h"
#include "automatic/pool_engine.h"

#include "planfile/plan_loading.h"

#include "plandata/hour_counts.h"
#include "plandata/plan_entries.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/predicates.h"
#include "plandata/program_state.h"
#include "plandata/tdaten2.h"
#include "plandata/undo_ring.h"

#include "platform/dialog_service.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>

namespace {

using namespace korva;

// Every question is closed without a choice; the pool's problem reports are only counted.
class QuietDialogs final : public platform::DialogService {
public:
    platform::Button message(const platform::Message& m) override { return platform::closeAnswer(m.buttons); }
    int modal(const platform::ModalRequest&) override { return 0; }
};

QuietDialogs gQuiet;

const std::filesystem::path kSource = KORVA_SOURCE_DIR;

std::unique_ptr<tdaten2> load(const std::filesystem::path& file)
{
    platform::setDialogService(&gQuiet);
    auto plan = std::make_unique<tdaten2>();
    std::vector<std::string> messages;
    if (!ReadPlanFile(*plan, file, &messages)) {
        std::fprintf(stderr, "%s could not be read\n", file.c_str());
        std::abort();
    }
    RecountAllHours(*plan);
    for (std::size_t k = 1; k <= plan->KlassenZahl; ++k)
        if (plan->Klassen[k]->Zieldeputat == 0 && (plan->Klassen[k]->Klassenflags & 0x80) == 0)
            plan->Klassen[k]->Zieldeputat = plan->Klassen[k]->Deputatstunden;
    CreateUndoRing();
    return plan;
}

tdaten2& examplePlan()
{
    static auto plan = load(kSource / "examples" / "Lindenpark.BAL");
    return *plan;
}

tdaten2& gymnasiumPlan()
{
    static auto plan = load(kSource / "bench" / "automatic" / "Gymnasium.BAL");
    return *plan;
}

// The same school with every third class's lessons taken out (couplings leave the other
// classes too): a class pool with work to do.
tdaten2& gymnasiumHalfOpen()
{
    static std::unique_ptr<tdaten2> plan = [] {
        auto p = load(kSource / "bench" / "automatic" / "Gymnasium.BAL");
        for (std::size_t k = 1; k <= p->KlassenZahl; k += 3)
            for (std::size_t s = 1; s <= p->SlotZahl; ++s)
                if (const std::int16_t e = p->Klassen[k]->Plan[s]; e > 0)
                    RemoveUnitFromSlot(*p, static_cast<std::size_t>(e), s);
        RecountAllHours(*p);
        return p;
    }();
    return *plan;
}

// The units of "Alle nicht verplanten Einheiten".
TAuswahlMenge openUnits(const tdaten2& plan)
{
    TAuswahlMenge set;
    for (std::size_t u = 1; u <= plan.LeiteinheitenZahl; ++u) {
        const TEinheit& e = *plan.Einheiten[u];
        const tkla2* k = plan.schoolClass(e.Klasse);
        if (e.Verplant < e.Wochenstunden && !IsPseudoUnit(plan, u) && k && (k->Klassenflags & 0x8000) == 0)
            IncludeSetMember(u, set);
    }
    return set;
}

TAuswahlMenge allClasses(const tdaten2& plan)
{
    TAuswahlMenge set;
    for (std::size_t k = 1; k <= plan.KlassenZahl; ++k)
        IncludeSetMember(k, set);
    return set;
}

TAuswahlMenge unitsOfClasses(const tdaten2& plan)
{
    TAuswahlMenge set;
    for (std::size_t u = 1; u <= plan.LeiteinheitenZahl; ++u)
        if (!IsPseudoUnit(plan, u))
            IncludeSetMember(u, set);
    return set;
}

void buildAndClose(benchmark::State& state, tdaten2& plan, std::uint8_t kind, const TAuswahlMenge& units,
                   const TAuswahlMenge& classes)
{
    Tpool pool;
    std::size_t records = 0;
    for (auto _ : state) {
        bool problems = false;
        pool.BuildPool(plan, units, problems, 0, kind, classes, AutomaticRulesOf(programState()));
        records = pool.UnitRecordCount();
        state.PauseTiming();
        pool.ClosePool();
        state.ResumeTiming();
    }
    state.counters["unit records"] = static_cast<double>(records);
}

void BM_BuildPoolOfOpenUnits_Example(benchmark::State& state)
{
    tdaten2& plan = examplePlan();
    buildAndClose(state, plan, 2, openUnits(plan), TAuswahlMenge{});
}
BENCHMARK(BM_BuildPoolOfOpenUnits_Example)->Unit(benchmark::kMillisecond);

void BM_BuildPoolOfOpenUnits_Gymnasium(benchmark::State& state)
{
    tdaten2& plan = gymnasiumPlan();
    buildAndClose(state, plan, 2, openUnits(plan), TAuswahlMenge{});
    // The size of the school, for the record.
    int hours = 0, blocked = 0, doubles = 0;
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u) {
        hours += plan.Einheiten[u]->Wochenstunden;
        doubles += plan.Einheiten[u]->MaxDoppelstunden > 0 ? 1 : 0;
    }
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t)
        for (std::size_t s = 1; s <= plan.SlotZahl; ++s)
            blocked += plan.Lehrer[t]->Plan[s] == -1 ? 1 : 0;
    state.counters["unit hours"] = hours;
    state.counters["units with doubles"] = doubles;
    state.counters["blocked teacher cells"] = blocked;
}
BENCHMARK(BM_BuildPoolOfOpenUnits_Gymnasium)->Unit(benchmark::kMillisecond);

void BM_BuildClassPoolOfAllClasses_Gymnasium(benchmark::State& state)
{
    tdaten2& plan = gymnasiumHalfOpen();
    buildAndClose(state, plan, 0, unitsOfClasses(plan), allClasses(plan));
}
BENCHMARK(BM_BuildClassPoolOfAllClasses_Gymnasium)->Unit(benchmark::kMillisecond);

void BM_StepChoice_Gymnasium(benchmark::State& state)
{
    tdaten2& plan = gymnasiumHalfOpen();
    Tpool pool;
    bool problems = false;
    pool.BuildPool(plan, unitsOfClasses(plan), problems, 0, 0, allClasses(plan), AutomaticRulesOf(programState()));
    std::uint16_t unit = 0;
    std::uint8_t slot = 0;
    for (auto _ : state) {
        std::uint16_t klasse = 0;
        benchmark::DoNotOptimize(pool.SelectNextPlacement(klasse, unit, 1, slot));
    }
    state.counters["chosen classes"] = static_cast<double>(pool.ChosenClassCount());
    state.counters["partitions"] = static_cast<double>(pool.PartitionCount());
    state.counters["partition search cut"] = pool.PartitionSearchCut() ? 1 : 0;
    std::size_t possibilities = 0;
    for (std::size_t u = 1; u <= plan.LeiteinheitenZahl; ++u)
        if (const TUeRec* r = pool.UnitRecord(u))
            possibilities += r->Kandidatenzahl;
    state.counters["unit slot possibilities"] = static_cast<double>(possibilities);
    pool.ClosePool();
}
BENCHMARK(BM_StepChoice_Gymnasium)->Unit(benchmark::kMicrosecond);

// One placement taken in: the records it reaches are recomputed, nothing else.
void BM_NoteRemoval_Gymnasium(benchmark::State& state)
{
    tdaten2& plan = gymnasiumHalfOpen();
    Tpool pool;
    bool problems = false;
    pool.BuildPool(plan, unitsOfClasses(plan), problems, 0, 0, allClasses(plan), AutomaticRulesOf(programState()));
    std::size_t slot = 0;
    std::size_t unit = 0;
    for (std::size_t s = 1; s <= plan.SlotZahl && unit == 0; ++s)
        for (std::size_t k = 2; k <= plan.KlassenZahl && unit == 0; ++k)
            if (plan.Klassen[k]->Plan[s] > 0 && pool.UnitRecord(static_cast<std::size_t>(plan.Klassen[k]->Plan[s]))) {
                unit = static_cast<std::size_t>(plan.Klassen[k]->Plan[s]);
                slot = s;
            }
    for (auto _ : state) {
        bool p = false;
        pool.NotePlanChange(0, unit, 0, p, false, slot, 0);
    }
    pool.ClosePool();
}
BENCHMARK(BM_NoteRemoval_Gymnasium)->Unit(benchmark::kMillisecond);

} // namespace

// The generated school with every placement taken out: the whole school is open.
std::unique_ptr<tdaten2> emptied(const char* name)
{
    auto p = load(kSource / "bench" / "automatic" / name);
    for (std::size_t s = 1; s <= p->SlotZahl; ++s)
        for (std::size_t t = 1; t <= p->LehrerZahl; ++t)
            if (const std::int16_t e = p->Lehrer[t]->Plan[s]; e > 0)
                RemoveUnitFromSlot(*p, static_cast<std::size_t>(e), s);
    RecountAllHours(*p);
    return p;
}

// The search of the automatic run on the whole school: how long, how much it places, how many
// lessons it takes out again to make room.
void searchWholeSchool(benchmark::State& state, tdaten2& plan)
{
    CompletionSettings settings;
    settings.tests = CompletionTests(AutomaticRules{});
    settings.seconds = 60;
    const TAuswahlMenge units = openUnits(plan);
    CompletionResult result;
    for (auto _ : state)
        result = SearchCompletion(plan, units, settings);
    state.counters["open hours"] = result.openHours;
    state.counters["placed hours"] = result.placedHours;
    state.counters["gaps"] = result.gaps;
    state.counters["iterations"] = static_cast<double>(result.iterations);
    state.counters["taken out"] = static_cast<double>(result.takenOut);
}

void BM_SearchWholeSchool_GymnasiumGross(benchmark::State& state)
{
    static auto plan = emptied("Gymnasium-gross.BAL");
    searchWholeSchool(state, *plan);
}
BENCHMARK(BM_SearchWholeSchool_GymnasiumGross)->Unit(benchmark::kMillisecond);

void BM_SearchWholeSchool_GymnasiumSchwer(benchmark::State& state)
{
    static auto plan = emptied("Gymnasium-schwer.BAL");
    searchWholeSchool(state, *plan);
}
BENCHMARK(BM_SearchWholeSchool_GymnasiumSchwer)->Unit(benchmark::kMillisecond)->Iterations(1);
