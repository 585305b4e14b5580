// Recording and undoing placements on a plan of full capacity: 250 teachers, 400 classes,
// 250 rooms, 2047 lesson units (600 of them in couplings of three) and 144 slots. The undo
// ring is one fixed block of 1000 trivially copyable records, so writing and taking back
// records allocates nothing.

#include "plandata/plan_changes.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/tdaten2.h"
#include "plandata/undo_ring.h"
#include "plandata/week_grid.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using namespace korva;

// Far more actions than the ring has records, so a run goes well past the point where the ring is
// full.
constexpr int kPlacements = 10000;

std::unique_ptr<tdaten2> buildCapacityPlan()
{
    auto plan = std::make_unique<tdaten2>();
    for (std::size_t day = 1; day <= kMaxTage; ++day)
        for (std::size_t p = 1; p <= kMaxStunden; ++p) {
            plan->Stundenart[day][p] = p <= 12 ? kStundenartVormittag : kStundenartNachmittag;
            // The periods follow each other without a break: period 1 runs from 420 to 465, and
            // period 24 ends at 1500. The values do not depend on the day, so each further day
            // writes the same ones again.
            plan->Stunden[p].Beginn = static_cast<std::uint16_t>(420 + 45 * (p - 1));
            plan->Stunden[p].Ende = static_cast<std::uint16_t>(plan->Stunden[p].Beginn + 45);
        }
    RenumberSlots(*plan);
    for (std::size_t i = 1; i <= kMaxLehrer; ++i)
        AddTeacher(*plan, "L" + std::to_string(i));
    for (std::size_t i = 1; i <= kMaxKlassen; ++i) {
        AddClass(*plan, "K" + std::to_string(i));
        for (auto& entry : plan->schoolClass(i)->Plan)
            entry = 0;
    }
    for (std::size_t i = 1; i <= kMaxRaeume; ++i)
        AddRoom(*plan, "R" + std::to_string(i));
    for (std::size_t i = 1; i <= kMaxFaecher; ++i)
        AddSubject(*plan, "F" + std::to_string(i));
    for (std::size_t i = 1; i <= kMaxEinheiten; ++i) {
        const std::uint16_t n = AppendLessonUnit(*plan);
        TEinheit& e = *plan->unit(n);
        e.Lehrer = static_cast<std::uint16_t>((i - 1) % kMaxLehrer + 1);
        e.Klasse = static_cast<std::uint16_t>((i - 1) % kMaxKlassen + 1);
        e.Fach = static_cast<std::uint16_t>((i - 1) % kMaxFaecher + 1);
        e.Wochenstunden = 6;
    }
    // The last group starts at unit 598, which gives 200 rings over units 1 to 600. All units
    // already have 6 weekly hours, so the members need no adjustment.
    for (std::size_t first = 1; first + 2 <= 600; first += 3) {
        std::uint16_t number = 0;
        AddCoupling(*plan, number);
        for (std::size_t k = 0; k < 3; ++k) {
            TEinheit& e = *plan->unit(first + k);
            e.Kopplung = number;
            e.Ringnachfolger = static_cast<std::uint16_t>(first + (k + 1) % 3);
        }
    }
    return plan;
}

// Built once and handed out as const; the benchmarks change copies of it only.
const tdaten2& basePlan()
{
    static const std::unique_ptr<tdaten2> plan = buildCapacityPlan();
    return *plan;
}

// Placing lessons alters the plan, so each measurement needs its own copy to start from the same
// state.
std::unique_ptr<tdaten2> freshCopy()
{
    auto copy = std::make_unique<tdaten2>();
    CopyPlanData(basePlan(), *copy);
    return copy;
}

// Passes through all units in order and then starts again: k = 0 gives unit 1, and with 2047 units
// k = 2047 gives unit 1 again.
std::size_t unitOf(int k) { return static_cast<std::size_t>(k % kMaxEinheiten) + 1; }
// Neighbouring actions lie 7 slots apart, and each new round over the units adds another 31. With
// 2047 units and 144 slots, unit 1 gets slot 1 in the first round and slot 105 in the second. The
// integer division must come before the multiplication, as it yields the round.
std::size_t slotOf(int k) { return static_cast<std::size_t>((k / kMaxEinheiten * 31 + k * 7) % kMaxSlots) + 1; }

// One placement as a user action: the lesson and a room for its teacher.
void placeWithRoom(tdaten2& plan, int k)
{
    // Opened before the first change and committed after the last, so that lesson and room form a
    // single action for undo.
    const UndoAction action;
    const std::size_t unit = unitOf(k), slot = slotOf(k);
    // A room is assigned only when the placement reports success. It goes to the teacher of this
    // unit, not to those of the other ring members.
    if (PlaceCouplingBlockWithUndo(plan, unit, slot, 1))
        AssignRoomAtSlot(plan, unit % kMaxRaeume + 1, plan.unit(unit)->Lehrer, slot, 0,
                         kRoomUndoRecord | kRoomUndoAdvance);
    action.commit();
}

void BM_RecordPlacements(benchmark::State& state)
{
    CreateUndoRing();
    for (auto _ : state) {
        state.PauseTiming();
        auto plan = freshCopy();
        // Records of the previous copy must not remain, because that plan no longer exists.
        ClearUndoRing();
        state.ResumeTiming();
        for (int k = 0; k < kPlacements; ++k)
            placeWithRoom(*plan, k);
        benchmark::DoNotOptimize(plan.get());
        state.PauseTiming();
        // Destroyed while the clock is stopped, so that freeing the plan does not count as
        // recording.
        plan.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kPlacements);
    FreeUndoRing();
}
BENCHMARK(BM_RecordPlacements)->Unit(benchmark::kMillisecond);

void BM_UndoKeptActions(benchmark::State& state)
{
    CreateUndoRing();
    long undone = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto plan = freshCopy();
        ClearUndoRing();
        for (int k = 0; k < kPlacements; ++k)
            placeWithRoom(*plan, k);
        state.ResumeTiming();
        // The ring holds only the latest records, so the number of actions that can be taken back
        // is not known beforehand. The loop runs until none is left and counts the steps, and that
        // count, not kPlacements, is the item total.
        while (CountUndoActionRecords() > 0) {
            UndoLastStep(*plan, -1);
            ++undone;
        }
        state.PauseTiming();
        plan.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(undone);
    FreeUndoRing();
}
BENCHMARK(BM_UndoKeptActions)->Unit(benchmark::kMillisecond);

// Places and takes back 10,000 lessons in turn.
void BM_PlaceAndUndo(benchmark::State& state)
{
    CreateUndoRing();
    // One copy lasts for the whole run, because each action is taken back before the next one
    // begins and the plan does not fill up.
    auto plan = freshCopy();
    ClearUndoRing();
    for (auto _ : state) {
        for (int k = 0; k < kPlacements; ++k) {
            placeWithRoom(*plan, k);
            UndoLastStep(*plan, -1);
        }
    }
    // One item is a placement together with its undo.
    state.SetItemsProcessed(state.iterations() * kPlacements);
    state.counters["ring_bytes"] = benchmark::Counter(static_cast<double>(sizeof(TUndoRing)));
    FreeUndoRing();
}
BENCHMARK(BM_PlaceAndUndo)->Unit(benchmark::kMillisecond);

} // namespace
