#pragma once
// The state of printing that outlives one call: the current printer's page and the mapping of
// the running output, the change-highlight setting, the layout editor's zoom, the layout file
// last used, and what the program installs for printing (the printer device, the day data of
// substitution layouts, the entity names of the substitution side). One object holds them;
// ResetPrintingServices() puts every one back to its start value.

#include "printing/page_metrics.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace korva {

class DayDataSource;
class DayDataOutput;
class SubstitutionSelectionData;

// The change highlight every new output starts from: bold.
inline constexpr std::uint32_t kHighlightDefault = 0x4000000;

struct PrintingServices {
    // The current page metrics; A4 portrait until a printer has been read.
    PageMetricsRecord PageMetrics;
    // The mapping of the canvas that output currently goes to.
    OutputMappingRecord OutputMapping;
    // The program's change-highlight setting, which every new output starts from.
    std::uint32_t ChangeHighlight = kHighlightDefault;
    // Pixels per 1/10 mm in the layout editor's diagram.
    double DiagramZoom = 0.2;
    // The layout file last opened or saved; the open and save dialogs start with it.
    std::string CurrentLayoutFileName;
    // SetCurrentPrinter, SetDayDataSource, SetDayDataOpener, SetSubstitutionSelectionData.
    PrinterDevice* printer = nullptr;
    DayDataSource* dayDataSource = nullptr;
    std::function<std::unique_ptr<DayDataOutput>()> dayDataOpener;
    const SubstitutionSelectionData* substitutionSelection = nullptr;
    // Where a PDF file of a print starts when none was chosen yet: the substitution planner's
    // data folder; empty (or not installed) is beside the open plan.
    std::function<std::filesystem::path()> documentFolder;
};

PrintingServices& printingServices();
// Every value back to its start value (for tests).
void ResetPrintingServices();

} // namespace korva
