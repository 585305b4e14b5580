// Deleting base data from the front of a plan filled to its capacities (6 days of 24 periods,
// 400 classes, 250 teachers, 500 subjects, 250 rooms, 2047 units in couplings of two, many of
// them placed with rooms): the worst case of the renumbering, in which every later entity and
// every reference to it moves. The deleting of unused base data does this many times in a row.

#include "basedata/renumbering.h"

#include "plandata/plan_lifecycle.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/tdaten2.h"
#include "plandata/time_grid.h"
#include "plandata/week_grid.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using namespace korva;

const tdaten2& capacityPlan()
{
    static std::unique_ptr<tdaten2> built = [] {
        auto p = std::make_unique<tdaten2>();
        tdaten2& plan = *p;
        for (std::size_t d = 1; d <= kMaxTage; ++d)
            for (std::size_t h = 1; h <= kMaxStunden; ++h)
                plan.Stundenart[d][h] = h <= 12 ? kStundenartVormittag : kStundenartNachmittag;
        RenumberSlots(plan);
        for (std::size_t i = 1; i <= kMaxKlassen; ++i)
            AddClass(plan, "k" + std::to_string(i));
        for (std::size_t i = 1; i <= kMaxLehrer; ++i)
            AddTeacher(plan, "t" + std::to_string(i));
        for (std::size_t i = 1; i <= kMaxFaecher; ++i)
            AddSubject(plan, "f" + std::to_string(i));
        for (std::size_t i = 1; i <= kMaxRaeume; ++i)
            AddRoom(plan, "r" + std::to_string(i));
        for (std::size_t u = 1; u <= kMaxEinheiten; ++u) {
            const std::uint16_t n = AppendLessonUnit(plan);
            TEinheit& e = *plan.unit(n);
            e.Lehrer = static_cast<std::uint16_t>(1 + u % kMaxLehrer);
            e.Klasse = static_cast<std::uint16_t>(1 + u % kMaxKlassen);
            e.Fach = static_cast<std::uint16_t>(1 + u % kMaxFaecher);
            e.Raum = static_cast<std::uint16_t>(1 + u % kMaxRaeume);
        }
        // Couplings of two, and one placed lesson per unit where its teacher and class are free.
        for (std::size_t u = 1; u + 1 <= kMaxEinheiten && plan.KopplungenZahl < kMaxKopplungen; u += 4) {
            std::uint16_t k = 0;
            AddCoupling(plan, k);
            plan.unit(u)->Ringnachfolger = static_cast<std::uint16_t>(u + 1);
            plan.unit(u + 1)->Ringnachfolger = static_cast<std::uint16_t>(u);
            plan.unit(u)->Kopplung = plan.unit(u + 1)->Kopplung = k;
        }
        for (std::size_t u = 1; u <= kMaxEinheiten; ++u) {
            const TEinheit& e = *plan.unit(u);
            const std::size_t slot = 1 + u % plan.SlotZahl;
            if (plan.teacher(e.Lehrer)->Plan[slot] != 0 || plan.schoolClass(e.Klasse)->Plan[slot] != 0)
                continue;
            plan.teacher(e.Lehrer)->Plan[slot] = static_cast<std::int16_t>(u);
            plan.schoolClass(e.Klasse)->Plan[slot] = static_cast<std::int16_t>(u);
            AssignRoomAtSlot(plan, e.Raum, e.Lehrer, slot, 0, 0);
        }
        return p;
    }();
    return *built;
}

template <class Delete>
void deleteFromTheFront(benchmark::State& state, Delete&& remove)
{
    const tdaten2& source = capacityPlan();
    tdaten2 plan;
    for (auto _ : state) {
        state.PauseTiming();
        CopyPlanData(source, plan);
        state.ResumeTiming();
        remove(plan);
        benchmark::DoNotOptimize(plan.EinheitenZahl);
    }
}

void BM_DeleteFirstClass(benchmark::State& state)
{
    deleteFromTheFront(state, [](tdaten2& plan) { DeleteClass(plan, 1); });
}
BENCHMARK(BM_DeleteFirstClass)->Unit(benchmark::kMillisecond);

void BM_DeleteFirstTeacher(benchmark::State& state)
{
    deleteFromTheFront(state, [](tdaten2& plan) { DeleteTeacher(plan, 1); });
}
BENCHMARK(BM_DeleteFirstTeacher)->Unit(benchmark::kMillisecond);

void BM_DeleteFirstSubject(benchmark::State& state)
{
    deleteFromTheFront(state, [](tdaten2& plan) { DeleteSubject(plan, 1); });
}
BENCHMARK(BM_DeleteFirstSubject)->Unit(benchmark::kMillisecond);

void BM_DeleteFirstRoom(benchmark::State& state)
{
    deleteFromTheFront(state, [](tdaten2& plan) { DeleteRoom(plan, 1); });
}
BENCHMARK(BM_DeleteFirstRoom)->Unit(benchmark::kMillisecond);

void BM_DeleteFirstUnit(benchmark::State& state)
{
    deleteFromTheFront(state, [](tdaten2& plan) { DeleteLessonUnit(plan, 1, true); });
}
BENCHMARK(BM_DeleteFirstUnit)->Unit(benchmark::kMillisecond);

void BM_InsertFirstClassIntoAlmostFullTable(benchmark::State& state)
{
    deleteFromTheFront(state, [](tdaten2& plan) {
        DeleteClass(plan, plan.KlassenZahl);
        InsertClass(plan, 1);
    });
}
BENCHMARK(BM_InsertFirstClassIntoAlmostFullTable)->Unit(benchmark::kMillisecond);

// Twenty teachers from the front, one after the other, as the deleting of unused base data does.
void BM_DeleteTwentyTeachers(benchmark::State& state)
{
    deleteFromTheFront(state, [](tdaten2& plan) {
        for (int i = 0; i < 20; ++i)
            DeleteTeacher(plan, 1);
    });
}
BENCHMARK(BM_DeleteTwentyTeachers)->Unit(benchmark::kMillisecond);

} // namespace
