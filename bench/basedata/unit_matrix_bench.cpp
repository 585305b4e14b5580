// The matrix view of the teaching distribution at its largest (400 classes, 500 subjects,
// 2047 units: 801 x 1001 cells): the cells of one screen (about 40 rows of 60 columns) are
// asked for when the view opens, and again at every scroll step. Only the visible cells are
// computed, so both must stay far below a frame's time.

#include "basedata/unit_matrix_model.h"

#include "plandata/plan_lifecycle.h"
#include "plandata/tdaten2.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using namespace korva;

constexpr int kVisibleRows = 40;
constexpr int kVisibleColumns = 60;

tdaten2& largestPlan()
{
    static std::unique_ptr<tdaten2> built = [] {
        auto p = std::make_unique<tdaten2>();
        tdaten2& plan = *p;
        for (std::size_t i = 1; i <= kMaxKlassen; ++i)
            AddClass(plan, "k" + std::to_string(i));
        for (std::size_t i = 1; i <= kMaxLehrer; ++i)
            AddTeacher(plan, "t" + std::to_string(i));
        for (std::size_t i = 1; i <= kMaxFaecher; ++i)
            AddSubject(plan, "f" + std::to_string(i));
        for (std::size_t u = 1; u <= kMaxEinheiten; ++u) {
            TEinheit* e = plan.Einheiten.alloc(u);
            e->Klasse = static_cast<std::uint16_t>(1 + u % kMaxKlassen);
            e->Lehrer = static_cast<std::uint16_t>(1 + u % kMaxLehrer);
            e->Fach = static_cast<std::uint16_t>(1 + (u * 7) % kMaxFaecher);
            e->Wochenstunden = 2;
            e->Ringnachfolger = static_cast<std::uint16_t>(u);
            plan.EinheitenZahl = static_cast<std::uint16_t>(u);
        }
        return p;
    }();
    return *built;
}

std::size_t fillWindow(const UnitMatrixModel& model, int top, int left)
{
    std::size_t characters = 0;
    for (int r = top; r < top + kVisibleRows; ++r)
        for (int c = left; c < left + kVisibleColumns; ++c)
            characters += model.cellText(r, c).size();
    return characters;
}

// Opening the view: the index is built, then one screen is filled.
void BM_MatrixOpenVisiblePart(benchmark::State& state)
{
    UnitMatrixModel model(largestPlan());
    for (auto _ : state) {
        model.invalidate();
        benchmark::DoNotOptimize(fillWindow(model, 0, 0));
    }
}
BENCHMARK(BM_MatrixOpenVisiblePart)->Unit(benchmark::kMicrosecond);

// Scrolling down and across the whole matrix a screen at a time.
void BM_MatrixScrollThrough(benchmark::State& state)
{
    UnitMatrixModel model(largestPlan());
    for (auto _ : state) {
        std::size_t total = 0;
        for (int top = 0; top + kVisibleRows <= model.rowCount(); top += kVisibleRows / 2)
            total += fillWindow(model, top, (top * 3) % (model.columnCount() - kVisibleColumns));
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_MatrixScrollThrough)->Unit(benchmark::kMillisecond);

} // namespace
