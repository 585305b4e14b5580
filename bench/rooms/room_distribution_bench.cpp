// The automatic room assignment on the example school and on the generated Gymnasium-size school
// of bench/automatic: every stage in the window's order on a copy of the plan with its rooms
// taken away, and the improvement searches afterwards.

#include "rooms/automatic_rooms_logic.h"
#include "rooms/room_suitability.h"

#include "planfile/plan_loading.h"

#include "plandata/hour_counts.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/tdaten2.h"
#include "plandata/undo_ring.h"

#include "platform/dialog_service.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

using namespace korva;

// Answers every dialog at once, so that no stage stops to wait for a user: a message gets the
// answer that closing it would give, a modal window returns 0.
class QuietDialogs final : public platform::DialogService {
public:
    platform::Button message(const platform::Message& m) override { return platform::closeAnswer(m.buttons); }
    int modal(const platform::ModalRequest&) override { return 0; }
};

// Lives as long as the program, because the dialog service is handed over as a pointer.
QuietDialogs gQuiet;

const std::filesystem::path kSource = KORVA_SOURCE_DIR;

// The plan with every room booking taken away.
std::unique_ptr<tdaten2> loadWithoutRooms(const std::filesystem::path& file)
{
    // Set before the file is read, so that questions during loading are answered too.
    platform::setDialogService(&gQuiet);
    auto plan = std::make_unique<tdaten2>();
    std::vector<std::string> messages;
    if (!ReadPlanFile(*plan, file, &messages)) {
        std::fprintf(stderr, "%s could not be read\n", file.c_str());
        // There is no benchmark state here to report the failure to, so the program ends instead
        // of measuring an empty plan.
        std::abort();
    }
    RecountAllHours(*plan);
    // Rooms are released by teacher and slot, over every teacher and every slot of the week.
    for (std::size_t t = 1; t <= plan->LehrerZahl; ++t)
        for (std::size_t s = 1; s <= plan->SlotZahl; ++s)
            RemoveTeacherRoomsAtSlot(*plan, t, s, 0);
    CreateUndoRing();
    return plan;
}

void runAllStages(benchmark::State& state, const std::filesystem::path& file)
{
    // Loaded and cleared of rooms once; each pass works on its own copy, because the stages fill
    // the plan they are given.
    const std::unique_ptr<tdaten2> original = loadWithoutRooms(file);
    const RoomStageChoices choices = DefaultRoomStageChoices(*original);
    std::size_t booked = 0;
    for (auto _ : state) {
        // Creating and copying the plan is left out of the time. Its destruction at the end of the
        // pass is not.
        state.PauseTiming();
        auto plan = std::make_unique<tdaten2>();
        CopyPlanData(*original, *plan);
        state.ResumeTiming();
        // Reset on each pass, so the counter shows the bookings of one run and not the sum of all.
        booked = 0;
        for (const int stage : kRoomStageButtonOrder) {
            std::vector<std::string> lines;
            // Each line a stage reports counts as one booking, and only if the stage returns true.
            if (RunRoomStage(*plan, stage, choices, lines))
                booked += lines.size();
        }
        // The improvement searches come last because they work on the rooms booked by the stages.
        // Their lines go into a separate list and are not added to the count.
        std::vector<std::string> lines;
        SearchDoubleHourRooms(*plan, lines, choices.classes);
        ImproveFollowHourHomeRooms(*plan, lines, choices.classes);
        benchmark::DoNotOptimize(lines.data());
    }
    state.counters["booked"] = static_cast<double>(booked);
}

void BM_RoomStagesExampleSchool(benchmark::State& state) { runAllStages(state, kSource / "examples" / "Lindenpark.BAL"); }
void BM_RoomStagesGymnasium(benchmark::State& state)
{
    runAllStages(state, kSource / "bench" / "automatic" / "Gymnasium.BAL");
}

BENCHMARK(BM_RoomStagesExampleSchool)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoomStagesGymnasium)->Unit(benchmark::kMillisecond);

} // namespace
