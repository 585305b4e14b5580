// The conference searches on 40 class conferences with the teacher overlaps of a real school:
// every class taught by eight teachers drawn from the year levels next to its own, so that
// neighbouring classes share teachers and distant ones seldom do. Four at a time.

#include "rooms/conference_engine.h"

#include "plandata/program_state.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/tdaten2.h"

#include "platform/dialog_service.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>

namespace {

using namespace korva;

class QuietConferenceDialogs final : public platform::DialogService {
public:
    platform::Button message(const platform::Message& m) override { return platform::closeAnswer(m.buttons); }
    int modal(const platform::ModalRequest&) override { return 0; }
};

QuietConferenceDialogs gQuietConference;

// 40 classes in eight year levels of five, 60 teachers; each teacher works in two or three
// neighbouring year levels.
std::unique_ptr<tdaten2> makeSchool()
{
    platform::setDialogService(&gQuietConference);
    auto plan = std::make_unique<tdaten2>();
    tdaten2& p = *plan;
    for (int k = 1; k <= 40; ++k)
        AddClass(p, std::to_string(5 + (k - 1) / 5) + static_cast<char>('a' + (k - 1) % 5));
    for (int t = 1; t <= 60; ++t)
        AddTeacher(p, "L" + std::to_string(t));
    AddSubject(p, "D");
    std::mt19937 random(7);
    for (int k = 1; k <= 40; ++k) {
        const int level = (k - 1) / 5;
        for (int i = 0; i < 8; ++i) {
            // Teachers of levels level-1 .. level+1, seven or eight per level.
            const int from = std::max(0, level - 1) * 7;
            const int to = std::min(59, (level + 2) * 7 + 3);
            const auto t = static_cast<std::uint16_t>(1 + std::uniform_int_distribution<int>(from, to)(random));
            const std::uint16_t n = AppendLessonUnit(p);
            p.Einheiten[n]->Lehrer = t;
            p.Einheiten[n]->Klasse = static_cast<std::uint16_t>(k);
            p.Einheiten[n]->Fach = 1;
        }
    }
    return plan;
}

std::unique_ptr<TKonferenz> prepared(const tdaten2& plan, std::int32_t& least)
{
    auto engine = std::make_unique<TKonferenz>(plan);
    engine->SelectDefaultClasses();
    AssignNodeSetMember(1, engine->FaecherWahl, true);
    engine->Parallel = 4;
    engine->VorsitzSpalten = 4;
    least = engine->Prepare();
    return engine;
}

void BM_SearchWithUpperBound(benchmark::State& state)
{
    const auto plan = makeSchool();
    std::int32_t least = 0;
    auto engine = prepared(*plan, least);
    // A bound with some room above the least number, as a planner would try first.
    engine->Obergrenze = least + static_cast<std::int32_t>(state.range(0));
    for (auto _ : state) {
        roomsServices().KonferenzAbbruch = false;
        engine->SearchWithUpperBound();
        roomsServices().KonferenzSuchlauf = false;
        benchmark::DoNotOptimize(engine->OffenZahl);
    }
    state.counters["meetings"] = engine->SitzungZahl;
    state.counters["open"] = engine->OffenZahl;
}
BENCHMARK(BM_SearchWithUpperBound)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_SearchPartition(benchmark::State& state)
{
    const auto plan = makeSchool();
    std::int32_t least = 0;
    auto engine = prepared(*plan, least);
    for (auto _ : state) {
        engine->SearchPartition();
        engine->DissolveSingleMeetings();
        benchmark::DoNotOptimize(engine->SitzungZahl);
    }
    state.counters["meetings"] = engine->SitzungZahl;
    state.counters["open"] = engine->OffenZahl;
}
BENCHMARK(BM_SearchPartition)->Unit(benchmark::kMillisecond);

void BM_PartitionByCliques(benchmark::State& state)
{
    const auto plan = makeSchool();
    std::int32_t least = 0;
    auto engine = prepared(*plan, least);
    for (auto _ : state) {
        engine->PartitionByCliques();
        benchmark::DoNotOptimize(engine->SitzungZahl);
    }
    state.counters["meetings"] = engine->SitzungZahl;
    state.counters["open"] = engine->OffenZahl;
}
BENCHMARK(BM_PartitionByCliques)->Unit(benchmark::kMillisecond);

void BM_AssignChairpersons(benchmark::State& state)
{
    const auto plan = makeSchool();
    std::int32_t least = 0;
    auto engine = prepared(*plan, least);
    for (std::size_t c = 1; c <= 4; ++c)
        engine->Vorsitzende[c] = static_cast<std::uint16_t>(c * 13);
    engine->SearchPartition();
    for (auto _ : state) {
        engine->RebuildChairColumns();
        engine->AssignChairpersons();
        benchmark::DoNotOptimize(engine->Sitzungen[1].Platz[1]);
    }
}
BENCHMARK(BM_AssignChairpersons)->Unit(benchmark::kMicrosecond);

} // namespace
