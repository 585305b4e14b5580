/*
 * Checks how printer data becomes the page metrics, in tenths of a millimetre, and how orientation
 * and canvas mapping are passed on. The tests work on the global record behind printingServices(),
 * with a fake printer in place of a device. They often put an impossible paper width there first,
 * so that a later value proves whether the record was written again.
 */
#include "printing/page_metrics.h"

#include "printing/print_layout.h"
#include "printing/printing_services.h"
#include "printing/recording_canvas.h"

#include <gtest/gtest.h>

using namespace korva;

namespace {

// The public fields are switches a test sets before the call: empty caps stand for a driver that
// reports nothing, and refuses makes SetPortrait fail. The call is counted before the refusal, so
// a refused attempt is still visible.
class FakePrinter final : public PrinterDevice {
public:
    bool installed = true;
    bool refuses = false;
    std::optional<PrinterDeviceCaps> caps;
    int orientationCalls = 0;
    bool portrait = true;

    bool HasPrinters() const override { return installed; }
    std::optional<PrinterDeviceCaps> DeviceCaps() const override { return caps; }
    bool SetPortrait(bool p) override
    {
        ++orientationCalls;
        if (refuses)
            return false;
        portrait = p;
        return true;
    }
};

// A 600-dpi A4 printer with its unprintable margins.
PrinterDeviceCaps a4At600()
{
    PrinterDeviceCaps caps;
    caps.PhysicalWidth = 4960;
    caps.PhysicalHeight = 7016;
    caps.PhysicalOffsetX = 100;
    caps.PhysicalOffsetY = 118;
    caps.LogPixelsX = 600;
    caps.LogPixelsY = 600;
    caps.HorzSize = 201;
    caps.VertSize = 286;
    return caps;
}

class PageMetricsTest : public ::testing::Test {
protected:
    void SetUp() override { SetDefaultPageMetrics(); }
    void TearDown() override
    {
        // The services hold a pointer to the fixture's printer, which is destroyed after TearDown,
        // so it must be unregistered here.
        SetCurrentPrinter(nullptr);
        SetDefaultPageMetrics();
    }
    FakePrinter printer;
};

TEST_F(PageMetricsTest, WithoutPrinterTheMetricsAreA4)
{
    printingServices().PageMetrics.PaperWidth = 1;
    ReadPrinterMetrics();
    EXPECT_EQ(printingServices().PageMetrics, PageMetricsRecord{});
    EXPECT_EQ(printingServices().PageMetrics.PaperWidth, 2100);
    EXPECT_EQ(printingServices().PageMetrics.PaperHeight, 2970);
    EXPECT_EQ(printingServices().PageMetrics.OffsetX, 50);
    EXPECT_EQ(printingServices().PageMetrics.OffsetY, 100);
    // Leaves 2100 - 50 - 2000 = 50 at the right and 2970 - 100 - 2740 = 130 at the bottom.
    EXPECT_EQ(printingServices().PageMetrics.PrintableWidth, 2000);
    EXPECT_EQ(printingServices().PageMetrics.PrintableHeight, 2740);

    // The second way to have no printer: a device is registered but reports none installed.
    printer.installed = false;
    SetCurrentPrinter(&printer);
    printingServices().PageMetrics.PaperWidth = 1;
    ReadPrinterMetrics();
    EXPECT_EQ(printingServices().PageMetrics, PageMetricsRecord{});
}

TEST_F(PageMetricsTest, DeviceValuesBecomeTenthsOfAMillimetre)
{
    printer.caps = a4At600();
    SetCurrentPrinter(&printer);
    ReadPrinterMetrics();
    EXPECT_EQ(printingServices().PageMetrics.PaperWidth, 2099);  // 4960 * 254 / 600 = 2099.7, truncated
    EXPECT_EQ(printingServices().PageMetrics.PaperHeight, 2970); // 2970.09
    EXPECT_EQ(printingServices().PageMetrics.OffsetX, 42);       // 42.33, rounded
    EXPECT_EQ(printingServices().PageMetrics.OffsetY, 50);       // 49.95, rounded
    // The printable size comes from HorzSize and VertSize, which are whole millimetres: 201 * 10 =
    // 2010 and 286 * 10 = 2860. The resolution plays no part.
    EXPECT_EQ(printingServices().PageMetrics.PrintableWidth, 2010);
    EXPECT_EQ(printingServices().PageMetrics.PrintableHeight, 2860);
}

TEST_F(PageMetricsTest, FailingDriverFallsBackToA4)
{
    SetCurrentPrinter(&printer);
    printingServices().PageMetrics.PaperWidth = 1;
    ReadPrinterMetrics(); // no device values at all
    EXPECT_EQ(printingServices().PageMetrics, PageMetricsRecord{});

    printer.caps = a4At600();
    // Only the vertical resolution is bad, yet the whole record must fall back; a width of 2099
    // beside A4 defaults would be a mixture of two sources.
    printer.caps->LogPixelsY = 0; // would divide by zero
    printingServices().PageMetrics.PaperWidth = 1;
    ReadPrinterMetrics();
    EXPECT_EQ(printingServices().PageMetrics, PageMetricsRecord{});
}

TEST_F(PageMetricsTest, OrientationFollowsTheRootElement)
{
    printer.caps = a4At600();
    SetCurrentPrinter(&printer);
    struct Case {
        int width;
        int height;
        bool portrait;
    };
    // A square sheet counts as landscape: portrait needs a height greater than the width.
    const Case cases[] = {{2100, 2970, true}, {2970, 2100, false}, {2000, 2000, false}};
    for (const Case& c : cases) {
        tvformatelement2 root;
        InitFormatElement(root, kArtDokument);
        root.XPos = 50;
        root.YPos = 50;
        root.XSizeMax = static_cast<std::int16_t>(c.width);
        root.YSizeMax = static_cast<std::int16_t>(c.height);
        // Starting from the opposite orientation makes the check fail if SetPortrait is not
        // called.
        printer.portrait = !c.portrait;
        printingServices().PageMetrics.PaperWidth = 1;
        SetPrinterOrientationForLayout(root);
        EXPECT_EQ(printer.portrait, c.portrait) << c.width << " x " << c.height;
        // The fake returns the same caps in both orientations, so 2099 is expected for landscape
        // too; it shows only that the metrics were read again.
        EXPECT_EQ(printingServices().PageMetrics.PaperWidth, 2099) << "metrics read again";
    }
}

TEST_F(PageMetricsTest, RefusedOrientationKeepsTheMetrics)
{
    printer.caps = a4At600();
    printer.refuses = true;
    SetCurrentPrinter(&printer);
    tvformatelement2 root;
    InitFormatElement(root, kArtDokument);
    // A new reading would replace 1234 with 2099, so the unchanged value shows that nothing is
    // read after a refusal.
    printingServices().PageMetrics.PaperWidth = 1234;
    SetPrinterOrientationForLayout(root);
    EXPECT_EQ(printer.orientationCalls, 1);
    EXPECT_EQ(printingServices().PageMetrics.PaperWidth, 1234);
}

TEST_F(PageMetricsTest, CanvasMappingIsSetAgainOnTheStoredCanvas)
{
    printingServices().OutputMapping = {};
    ApplyCanvasMapping(); // no canvas: nothing happens

    RecordingCanvas canvas;
    printingServices().OutputMapping.Canvas = &canvas;
    printingServices().OutputMapping.MapMode = kMapModeAnisotropic;
    printingServices().OutputMapping.ViewportExtX = 800;
    printingServices().OutputMapping.WindowExtY = -2970;
    printingServices().OutputMapping.WindowOrgX = -50;
    ApplyCanvasMapping();
    ASSERT_EQ(canvas.operations().size(), 1u);
    const CanvasOperation& op = canvas.operations()[0];
    EXPECT_EQ(op.kind, CanvasOperation::Kind::Mapping);
    EXPECT_EQ(op.mapping.MapMode, kMapModeAnisotropic);
    EXPECT_EQ(op.mapping.ViewportExtX, 800);
    EXPECT_EQ(op.mapping.WindowExtY, -2970);
    EXPECT_EQ(op.mapping.WindowOrgX, -50);
    // The record points to the local canvas, which ends with this test, and TearDown does not
    // reset the mapping.
    printingServices().OutputMapping = {};
}

} // namespace
