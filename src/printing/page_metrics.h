#pragma once
// The current printer's page in 1/10 mm (A4 whenever no printer answers), the choice of its
// orientation from a layout, and the mapping that the output canvas of a running print uses,
// kept so that it can be set on the canvas again after long output steps.

#include <cstdint>
#include <optional>

namespace korva {

struct tvformatelement2;
class PrintCanvas;

struct PageMetricsRecord {
    std::int16_t PaperHeight = 2970;
    std::int16_t PaperWidth = 2100;
    std::int16_t OffsetX = 50;  // left margin the printer cannot print
    std::int16_t OffsetY = 100; // top margin the printer cannot print
    std::int16_t PrintableWidth = 2000;
    std::int16_t PrintableHeight = 2740;
    bool operator==(const PageMetricsRecord&) const = default;
};

// The current page metrics are printingServices().PageMetrics (printing_services.h); A4
// portrait until a printer has been read.

// What a printer driver reports of its device, in device pixels and millimetres.
struct PrinterDeviceCaps {
    int PhysicalWidth = 0;  // pixels
    int PhysicalHeight = 0; // pixels
    int PhysicalOffsetX = 0;
    int PhysicalOffsetY = 0;
    int LogPixelsX = 0; // pixels per inch
    int LogPixelsY = 0;
    int HorzSize = 0; // printable width, mm
    int VertSize = 0; // printable height, mm
};

// The program's current printer. The Qt side supplies the real one; tests supply their own.
class PrinterDevice {
public:
    virtual ~PrinterDevice() = default;
    // False when nothing can print: no printer installed and no PDF file as the output.
    virtual bool HasPrinters() const = 0;
    // The device values in the current orientation; none when the driver fails.
    virtual std::optional<PrinterDeviceCaps> DeviceCaps() const = 0;
    // False when the driver refuses.
    virtual bool SetPortrait(bool portrait) = 0;
};

// Without a printer device (the default) the metrics are always A4.
void SetCurrentPrinter(PrinterDevice* printer);
PrinterDevice* CurrentPrinter();

void SetDefaultPageMetrics();
// Fills the metrics from the current printer, or with the A4 defaults when there is none or it fails.
void ReadPrinterMetrics();
// Portrait when the root is higher than wide, else landscape; then reads the metrics again.
// A refusing driver leaves orientation and metrics as they were.
void SetPrinterOrientationForLayout(const tvformatelement2& root);

// Windows mapping modes the output windows choose.
inline constexpr int kMapModeLoMetric = 2;    // printer: 0.1 mm per unit
inline constexpr int kMapModeAnisotropic = 8; // preview: page stretched to the bitmap

// The mapping of the canvas that output currently goes to. The window extent's y is negative
// (the page grows upwards in the device's logical units); the canvas backends turn it into
// their y-down drawing.
struct OutputMappingRecord {
    PrintCanvas* Canvas = nullptr; // none when no output runs
    int MapMode = kMapModeLoMetric;
    int WindowExtX = 0;
    int WindowExtY = 0;
    int ViewportExtX = 0;
    int ViewportExtY = 0;
    int WindowOrgX = 0;
    int WindowOrgY = 0;
};

// The current one is printingServices().OutputMapping.

// Sets the stored mapping on the stored canvas again; nothing without a canvas.
void ApplyCanvasMapping();

} // namespace korva
