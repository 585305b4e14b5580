// Rendering the plans of all classes of the example school to one PDF with the standard
// class-plan layout.
#include "planfile/plan_loading.h"
#include "plandata/tdaten2.h"
#include "printing/page_metrics.h"
#include "printing/page_renderer.h"
#include "printing/printing_services.h"
#include "printing/qt_print_canvas.h"
#include "printing/standard_layouts.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

using namespace korva;

void ClassPlansToOnePdf(benchmark::State& state)
{
    // The PDF writer needs the fonts of a GUI application; offscreen needs no display.
    static int argc = 1;
    static char name[] = "printing_bench";
    static char* argv[] = {name, nullptr};
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QGuiApplication app(argc, argv);

    tdaten2 plan;
    std::vector<std::string> messages;
    if (!ReadPlanFile(plan, std::filesystem::path(KORVA_EXAMPLES) / "Lindenpark.BAL", &messages)) {
        state.SkipWithError("example school not readable");
        return;
    }
    printingServices().PageMetrics.PaperWidth = 2970;
    printingServices().PageMetrics.PaperHeight = 2100;
    printingServices().PageMetrics.OffsetX = printingServices().PageMetrics.OffsetY = 50;
    const auto file = std::filesystem::temp_directory_path() / "korva-class-plans-bench.pdf";
    int sheets = 0;
    for (auto _ : state) {
        tdruckformat2 layout;
        MakeStandardPlanLayout('k', layout);
        QtPdfOutput pdf(file, printingServices().PageMetrics, 300);
        PrintRun run{plan};
        sheets = OutputLayoutSheets(run, pdf.canvas(), layout, 1000).sheets;
        pdf.finish();
    }
    state.counters["sheets"] = sheets;
    std::filesystem::remove(file);
}
BENCHMARK(ClassPlansToOnePdf)->Unit(benchmark::kMillisecond);

} // namespace
