/*
 * Turns what the current printer reports into page metrics in 1/10 mm and keeps them in
 * printingServices(), where the sheet output takes its page offsets from. The root of a layout
 * decides the orientation, and the metrics are read again afterwards because the device values
 * depend on it. Without a usable printer the A4 defaults are stored instead.
 */
#include "printing/page_metrics.h"

#include "printing/print_canvas.h"
#include "printing/print_layout.h"
#include "printing/printing_services.h"

#include <cmath>

namespace korva {

namespace {

// Device pixels to 1/10 mm at 254 tenths per inch.
std::int16_t truncatedTenths(int pixels, int perInch)
{
    // Widened before multiplying, so large pixel counts cannot overflow: 7016 pixels at 600 per
    // inch give 2970.
    return static_cast<std::int16_t>(static_cast<long long>(pixels) * 254 / perInch);
}

std::int16_t roundedTenths(int pixels, int perInch)
{
    // Halves go to the even neighbour, as the printer code always rounded.
    return static_cast<std::int16_t>(std::nearbyint(static_cast<double>(pixels) * 254.0 / perInch));
}

} // namespace

void SetCurrentPrinter(PrinterDevice* printer) { printingServices().printer = printer; }
PrinterDevice* CurrentPrinter() { return printingServices().printer; }

void SetDefaultPageMetrics() { printingServices().PageMetrics = PageMetricsRecord{}; }

void ReadPrinterMetrics()
{
    if (printingServices().printer == nullptr || !printingServices().printer->HasPrinters()) {
        SetDefaultPageMetrics();
        return;
    }
    const std::optional<PrinterDeviceCaps> caps = printingServices().printer->DeviceCaps();
    // A resolution of 0 would be a division by zero in the conversions below.
    if (!caps || caps->LogPixelsX <= 0 || caps->LogPixelsY <= 0) {
        SetDefaultPageMetrics();
        return;
    }
    PageMetricsRecord m;
    m.PaperHeight = truncatedTenths(caps->PhysicalHeight, caps->LogPixelsY);
    m.PaperWidth = truncatedTenths(caps->PhysicalWidth, caps->LogPixelsX);
    m.OffsetX = roundedTenths(caps->PhysicalOffsetX, caps->LogPixelsX);
    m.OffsetY = roundedTenths(caps->PhysicalOffsetY, caps->LogPixelsY);
    // The device gives the printable size in whole millimetres, hence the factor 10.
    m.PrintableWidth = static_cast<std::int16_t>(caps->HorzSize * 10);
    m.PrintableHeight = static_cast<std::int16_t>(caps->VertSize * 10);
    printingServices().PageMetrics = m;
}

void SetPrinterOrientationForLayout(const tvformatelement2& root)
{
    if (printingServices().printer == nullptr || !printingServices().printer->HasPrinters()) {
        ReadPrinterMetrics(); // A4 portrait
        return;
    }
    const int width = root.XPos + root.XSizeMax;
    const int height = root.YPos + root.YSizeMax;
    // A square root counts as landscape, since the comparison is strict.
    if (!printingServices().printer->SetPortrait(width < height))
        return;
    ReadPrinterMetrics();
}

void ApplyCanvasMapping()
{
    if (printingServices().OutputMapping.Canvas != nullptr)
        printingServices().OutputMapping.Canvas->SetMapping(printingServices().OutputMapping);
}

} // namespace korva
