// The collective plan of a large school: 900 plans (400 classes, 250 teachers, 250 rooms) over
// a week of 6 days with 24 periods, 150 grid lines. Building the grid, painting one screen of
// it, and the refresh after one placement, once by the changed slots and marks alone and once
// by a whole rebuild; one frame at 60 Hz is 16 ms.
#include "plannerui/collective_plan_model.h"

#include "placement/plan_commands.h"
#include "placement/placement_services.h"

#include "planviews/qt_colour_grid.h"

#include "plandata/coupling_rings.h"
#include "plandata/display_colors.h"
#include "plandata/plan_entries.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/program_settings.h"
#include "plandata/program_state.h"
#include "plandata/tdaten2.h"
#include "plandata/undo_ring.h"
#include "plandata/week_grid.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

using namespace korva;
using namespace korva::collective;

namespace {

constexpr int kDays = 6;
constexpr int kPeriods = 24;

// Each class gets five units of four hours with teachers in turn, placed at the first slots
// where class and teacher are free.
std::unique_ptr<tdaten2> makeLargeSchool()
{
    auto p = std::make_unique<tdaten2>();
    p->TageZahl = kDays;
    p->StundenProTag = kPeriods;
    // On each day periods 1 to 6 count as morning and 7 to 24 as afternoon.
    for (int d = 1; d <= kDays; ++d)
        for (int q = 1; q <= kPeriods; ++q)
            p->Stundenart[d][q] = q <= 6 ? kStundenartVormittag : kStundenartNachmittag;
    // Runs once day count, period count and period kinds are set; the placement loop below goes up
    // to SlotZahl.
    RenumberSlots(*p);
    for (int s = 1; s <= 10; ++s)
        AddSubject(*p, "F" + std::to_string(s));
    for (int t = 1; t <= 250; ++t)
        AddTeacher(*p, "L" + std::to_string(t));
    for (int r = 1; r <= 250; ++r)
        AddRoom(*p, "R" + std::to_string(r));
    for (int k = 1; k <= 400; ++k) {
        AddClass(*p, "K" + std::to_string(k));
        // The class just added is the last one, so KlassenZahl is its number. Its plan is zeroed
        // from index 1 because the placement loop takes 0 to mean a free slot.
        tkla2& c = *p->schoolClass(p->KlassenZahl);
        for (std::size_t s = 1; s < c.Plan.size(); ++s)
            c.Plan[s] = 0;
    }
    for (int k = 1; k <= 400; ++k)
        for (int i = 0; i < 5; ++i) {
            // A result of 0 means that no unit was added. The break leaves only this class's loop;
            // the next class tries again.
            const std::uint16_t n = AppendLessonUnit(*p);
            if (n == 0)
                break;
            TEinheit& e = *p->unit(n);
            e.Klasse = static_cast<std::uint16_t>(k);
            // Teachers run on from unit to unit: class 1 gets teachers 6 to 10, class 49 gets 246
            // to 250 and class 50 starts again at 1. Over 2000 units each of the 250 teachers
            // comes up eight times, and classes 50 apart share the same five.
            e.Lehrer = static_cast<std::uint16_t>((k * 5 + i) % 250 + 1);
            // The five units of a class take subjects 1, 3, 5, 7 and 9, all within the ten added
            // above.
            e.Fach = static_cast<std::uint16_t>(i * 2 + 1);
            e.Wochenstunden = 4;
        }
    // Plan entries refer to units by number, so the reordering has to come before the first
    // placement.
    ReorderUnitsByCoupling(*p);
    programState().AktuellerPlan = p.get();
    for (int u = 1; u <= p->EinheitenZahl; ++u) {
        const TEinheit& e = *p->unit(u);
        // At most three of the four weekly hours are placed, so each unit keeps at least one hour
        // open and the whole school holds at most 6000 lessons.
        int placed = 0;
        // The plain look at the class plan comes first and the search for the teacher only when
        // that slot is free. A placement that is refused is not counted, and the next slot is
        // tried.
        for (int s = 1; s <= p->SlotZahl && placed < 3; ++s)
            if (p->schoolClass(e.Klasse)->Plan[s] == 0 && GetTeacherUnitInWeek(*p, e.Lehrer, s, 0xFFFF) == 0 &&
                PlaceEntryFromList(*p, 1, e.Klasse, u, s, true))
                ++placed;
    }
    // The placements that built the school should not stay behind as steps to undo.
    ClearUndoRing();
    return p;
}

tdaten2& school()
{
    // Built on the first call only and then shared by all benchmarks of the program, including any
    // lesson that one of them has left at another slot. State, services and undo ring are set up
    // before the first unit is placed.
    static std::unique_ptr<tdaten2> plan = [] {
        ResetProgramState();
        ResetPlacementServices();
        CreateUndoRing();
        return makeLargeSchool();
    }();
    programState().AktuellerPlan = plan.get();
    return *plan;
}

void chooseEverything(CollectivePlanModel& m)
{
    m.auswahlart = KLR;
    m.ausrichtung = 1;
    // With all three selection sets full, nothing is filtered out and the grid reaches its full
    // size.
    for (int kind = 1; kind <= 3; ++kind)
        FillSet(m.selection(kind));
}

// The lesson that the refresh benchmarks move back and forth: class 1's first unit.
struct Move {
    int klasse = 1;
    // 0 means that class 1 has no lesson at all; in the same way a target slot of 0 means that no
    // free one was found. The caller checks both before moving.
    int unit = 0;
    int from = 0;
    int to = 0;
};

Move findMove(tdaten2& p)
{
    Move m;
    // The loop ends as soon as a unit is found, so the start is the earliest occupied slot of
    // class 1.
    for (int s = 1; s <= p.SlotZahl && m.unit == 0; ++s)
        if (p.schoolClass(1)->Plan[s] > 0) {
            m.unit = p.schoolClass(1)->Plan[s];
            m.from = s;
        }
    if (m.unit == 0)
        return m;
    const int teacher = p.unit(m.unit)->Lehrer;
    // The search runs backwards because the school was filled from the first slot on, so free
    // slots are likeliest at the end. Class and teacher must both be free there, or the move would
    // collide with another lesson.
    for (int s = p.SlotZahl; s >= 1; --s)
        if (p.schoolClass(1)->Plan[s] == 0 && GetTeacherUnitInWeek(p, teacher, s, 0xFFFF) == 0) {
            m.to = s;
            break;
        }
    return m;
}

int placedLessons(const tdaten2& p)
{
    // Counts occupied slots per class, so a lesson adds one for each class that has it in its
    // plan.
    int n = 0;
    for (int k = 1; k <= p.KlassenZahl; ++k)
        for (int s = 1; s <= p.SlotZahl; ++s)
            n += p.Klassen[k]->Plan[s] > 0 ? 1 : 0;
    return n;
}

void BM_BuildCollectivePlan(benchmark::State& state)
{
    // No widget is passed in, unlike in the painting benchmarks below; only the building of the
    // grid is timed.
    CollectivePlanModel m(school());
    chooseEverything(m);
    for (auto _ : state) {
        m.BuildGrid();
        benchmark::DoNotOptimize(m.grid().GetColCount());
    }
    state.counters["rows"] = m.grid().GetRowCount();
    state.counters["cols"] = m.grid().GetColCount();
    state.counters["lessons"] = placedLessons(school());
}
BENCHMARK(BM_BuildCollectivePlan)->Unit(benchmark::kMillisecond);

void BM_PaintOneScreenOfTheCollectivePlan(benchmark::State& state)
{
    TFarbGrid_dyn grid;
    grid.resize(1600, 900);
    CollectivePlanModel m(school(), &grid);
    chooseEverything(m);
    m.BuildGrid();
    // Sizes are adjusted to the grid just built, so this has to follow BuildGrid.
    m.AdjustSizes();
    grid.show();
    QImage image(grid.size(), QImage::Format_ARGB32_Premultiplied);
    int top = 1;
    for (auto _ : state) {
        grid.SetTopRow(top);
        // Each frame shows other rows: the top row goes 1, 38, 75 and so on up to 815, then back
        // to 1.
        top = top >= 800 ? 1 : top + 37;
        grid.render(&image);
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(BM_PaintOneScreenOfTheCollectivePlan)->Unit(benchmark::kMillisecond);

// One placement moved and back per two iterations; the grid then follows either by the
// changed slots and marks or by a rebuild, and one screen is painted.
void refreshAfterPlacement(benchmark::State& state, bool rebuild)
{
    tdaten2& p = school();
    TFarbGrid_dyn grid;
    grid.resize(1600, 900);
    CollectivePlanModel m(p, &grid);
    chooseEverything(m);
    m.BuildGrid();
    m.AdjustSizes();
    // Looked up anew on each run, because the plan is shared and an odd number of passes leaves
    // the lesson at its target slot.
    const Move mv = findMove(p);
    if (mv.unit == 0 || mv.to == 0) {
        state.SkipWithError("no lesson of class 1 to move");
        return;
    }
    // Names the unit whose possible slots are marked. RefreshPossibilities in the loop takes no
    // unit and relies on this call.
    m.ShowPlacementPossibilities(mv.unit, 1);
    grid.show();
    QImage image(grid.size(), QImage::Format_ARGB32_Premultiplied);
    bool there = false;
    for (auto _ : state) {
        // The direction alternates: with slots 1 and 140, the first pass moves from 1 to 140 and
        // the second from 140 to 1. Source and target are thus right on every pass without a new
        // search.
        const int from = there ? mv.to : mv.from, to = there ? mv.from : mv.to;
        MoveLesson(p, 1, static_cast<std::size_t>(mv.klasse), mv.unit, static_cast<std::size_t>(from),
                   static_cast<std::size_t>(to), false);
        there = !there;
        if (rebuild) {
            // A rebuild repeats the whole setup in the same order: grid, sizes, then the marks for
            // the unit.
            m.BuildGrid();
            m.AdjustSizes();
            m.ShowPlacementPossibilities(mv.unit, 1);
        } else {
            // Only the slot left and the slot entered have changed, so these two are redrawn
            // before the marks are brought up to date.
            m.RefreshSlots({from, to});
            m.RefreshPossibilities();
        }
        grid.render(&image);
        benchmark::DoNotOptimize(image.bits());
    }
    ClearUndoRing();
}

void BM_RefreshMarksAfterOnePlacement(benchmark::State& state) { refreshAfterPlacement(state, false); }
void BM_RebuildAfterOnePlacement(benchmark::State& state) { refreshAfterPlacement(state, true); }
BENCHMARK(BM_RefreshMarksAfterOnePlacement)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RebuildAfterOnePlacement)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Widgets need an application object before the first one is made. The platform is set before
    // it, and only if the environment does not name one already.
    QApplication app(argc, argv);
    ResetPlanColors();
    programState().Settings = ProgramSettings();
    benchmark::Initialize(&argc, argv);
    // Initialize takes the options it knows out of argv; whatever is left is reported and ends the
    // program with 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
