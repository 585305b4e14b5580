// Painting the coloured grid and a week plan offscreen, per frame.
#include "planviews/qt_colour_grid.h"
#include "planviews/qt_week_plan_grid.h"
#include "plandata/display_colors.h"
#include "plandata/plan_changes.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/program_settings.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/tdaten2.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

using namespace korva;

namespace {

// A collective-plan sized grid: 900 rows of 150 columns with two-part texts, colours and a
// marker in every tenth cell.
void fillLargeGrid(TFarbGrid_dyn& grid)
{
    // 150 columns by 900 rows. The loops start at 1 and leave row 0 and column 0 without text, so
    // 149 by 899 cells are filled.
    grid.ResizeAndClear(150, 900, true);
    // Two parts to match the \xFE that separates the two halves of each text below.
    grid.SetTextParts(2);
    grid.SetDefaultColWidth(46);
    grid.SetDefaultRowHeight(18);
    for (int c = 1; c < 150; ++c)
        for (int r = 1; r < 900; ++r) {
            // Column 7, row 43 gives K3, the separator and R7, since 43 % 40 is 3. Row numbers
            // repeat every 40 rows, column numbers do not.
            std::string text = std::to_string(r % 40);
            text.insert(0, 1, 'K');
            text += "\xFE" "R";
            text += std::to_string(c);
            grid.SetCells(c, r, std::move(text));
            // The remainders spread the colours over the grid: column 7, row 10 gets the value 2
            // because the sum is 17, and every row or column divisible by three is 0xE0FFFF
            // throughout.
            grid.SetCellColors(c, r, (c + r) % 17 == 0 ? 2 : 0, 0xFF0000, (c * r) % 3 == 0 ? 0xE0FFFF : 0xFFFFFF,
                               0);
            if ((c + r) % 10 == 0)
                grid.AddCellMarker(c, r, false, 0x0000FF, -1, -1, 0, 0, 0, marker::TopLeft, marker::Layer4);
        }
}

void paint(QWidget& widget, QImage& image)
{
    // Renders straight into the image, so the whole frame is painted within the timed pass and
    // does not wait for the event loop.
    widget.render(&image);
    benchmark::DoNotOptimize(image.bits());
}

void BM_PaintLargeColourGrid(benchmark::State& state)
{
    TFarbGrid_dyn grid;
    grid.resize(1280, 900);
    fillLargeGrid(grid);
    grid.show();
    QImage image(grid.size(), QImage::Format_ARGB32_Premultiplied);
    int top = 1;
    for (auto _ : state) {
        grid.SetTopRow(top);
        // Steps of 37 rows bring other cells into view each frame; after row 815 it starts again
        // at 1.
        top = top >= 800 ? 1 : top + 37;
        paint(grid, image);
    }
}
BENCHMARK(BM_PaintLargeColourGrid)->Unit(benchmark::kMillisecond);

// Every cell changes colour, then the grid is painted: the collective plan on each change.
void BM_RecolourAndPaintLargeColourGrid(benchmark::State& state)
{
    TFarbGrid_dyn grid;
    grid.resize(1280, 900);
    fillLargeGrid(grid);
    grid.show();
    QImage image(grid.size(), QImage::Format_ARGB32_Premultiplied);
    Color back = 0xFFFFFF;
    for (auto _ : state) {
        // Flips between 0xFFE0FF and 0xFFFFFF, so every pass sets a colour that differs from the
        // one before and no cell is left unchanged.
        back ^= 0x001F00;
        for (int c = 1; c < 150; ++c)
            for (int r = 1; r < 900; ++r)
                grid.SetCellColors(c, r, 0, -1, back, -1);
        grid.Repaint();
        paint(grid, image);
    }
}
BENCHMARK(BM_RecolourAndPaintLargeColourGrid)->Unit(benchmark::kMillisecond);

// Builds a week for one class with a one-hour unit made for every slot, so that the week plan has
// as much to draw as possible. Ten teachers, subjects and rooms take turns.
std::unique_ptr<tdaten2> fullWeekPlan()
{
    auto plan = std::make_unique<tdaten2>();
    InitPlanData(*plan);
    // Periods 7 to 10 of the first five days are made morning periods as well.
    for (int d = 1; d <= 5; ++d)
        for (int p = 7; p <= 10; ++p)
            plan->Stundenart[d][p] = kStundenartVormittag;
    AddClass(*plan, "5a");
    for (int t = 1; t <= 10; ++t) {
        const std::string number = std::to_string(t);
        AddTeacher(*plan, std::string(1, 'L').append(number));
        AddSubject(*plan, std::string(1, 'F').append(number));
        AddRoom(*plan, std::string(1, 'R').append(number));
    }
    for (std::size_t slot = 1; slot <= plan->SlotZahl; ++slot) {
        const std::uint16_t u = AppendLessonUnit(*plan);
        TEinheit& unit = *plan->unit(u);
        // Slot 1 gives number 2, slot 9 gives 10 and slot 10 gives 1. Teacher, subject and room
        // use the same formula, so L2, F2 and R2 always appear together.
        unit.Lehrer = static_cast<std::uint16_t>(1 + slot % 10);
        unit.Fach = static_cast<std::uint16_t>(1 + slot % 10);
        unit.Klasse = 1;
        unit.Wochenstunden = 1;
        // The lesson is placed first; the room is then booked for the same teacher and slot.
        PlaceCouplingAtSlot(*plan, u, slot, true, true);
        AssignRoomAtSlot(*plan, 1 + slot % 10, unit.Lehrer, slot, 0, 0);
    }
    return plan;
}

void BM_PaintWeekPlan(benchmark::State& state)
{
    auto plan = fullWeekPlan();
    teinfachplan3 grid;
    grid.resize(620, 330);
    // The grid gets a bare pointer. The plan is declared before the grid and therefore destroyed
    // after it, an order that has to stay.
    grid.AttachPlanData(plan.get(), plankind::Class, nullptr, nullptr, 1, 1);
    grid.SetModus(4);
    grid.show();
    QImage image(grid.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        paint(grid, image);
}
BENCHMARK(BM_PaintWeekPlan)->Unit(benchmark::kMicrosecond);

// What a plan change costs a week plan: entries, texts, colours and markers, then painting.
void BM_RefreshAndPaintWeekPlan(benchmark::State& state)
{
    auto plan = fullWeekPlan();
    teinfachplan3 grid;
    grid.resize(620, 330);
    grid.AttachPlanData(plan.get(), plankind::Class, nullptr, nullptr, 1, 1);
    grid.SetModus(4);
    grid.show();
    QImage image(grid.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // The setup matches BM_PaintWeekPlan, so the difference between the two results is the
        // cost of this refresh.
        grid.UpdateView(refresh::Everything);
        paint(grid, image);
    }
}
BENCHMARK(BM_RefreshAndPaintWeekPlan)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Has to exist before a benchmark creates its first widget, and therefore before the
    // benchmarks run.
    QApplication app(argc, argv);
    // Colours and settings are put to their defaults once, before any grid is painted.
    ResetPlanColors();
    programState().Settings = ProgramSettings();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
