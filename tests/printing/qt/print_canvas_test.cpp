/*
 * Draws through the same canvas interface onto PDF, PNG and preview outputs, then reads the
 * results back as text or as single pixels. An output is built from page metrics, drawn on through
 * canvas(), moved on with NewPage() and closed with finish() before its file or image is examined.
 * Canvas coordinates are tenths of a millimetre from the corner of the printable area, so expected
 * pixels are those coordinates plus the page offsets, scaled to the device. The mapping and
 * printer tests also write to the shared printingServices() record and the current printer, and
 * reset both at their end.
 */
#include "printing/page_metrics.h"
#include "printing/printing_services.h"
#include "printing/qt_print_canvas.h"
#include "support/temp_dir.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPrinter>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

using namespace korva;
using testing_support::TempDir;

namespace {

// Text of a PDF as pdftotext reads it; sheets are separated by form feeds.
std::string canvasPdfText(const std::filesystem::path& pdf)
{
    // The quotes keep a path with spaces as one shell argument, and the final dash sends the text
    // to standard output. If the pipe cannot be opened, the result is an empty string.
    const std::string command = "pdftotext -enc UTF-8 '" + pdf.string() + "' -";
    std::string text;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        std::array<char, 4096> buffer{};
        std::size_t n;
        // The buffer has no terminating zero, so exactly the n bytes read are appended; a count of
        // 0 ends the loop.
        while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
            text.append(buffer.data(), n);
        ::pclose(pipe);
    }
    return text;
}

CanvasFont font(int size, std::uint32_t color = 0)
{
    CanvasFont f;
    f.Name = "DejaVu Sans";
    f.Size = size;
    f.Color = color;
    return f;
}

// A4 is 2100 by 2970 units, so this clip reaches past the sheet on every side and cuts nothing
// off.
const CanvasRect kWholeSheet{-1000, -1000, 30000, 30000};

TEST(QtPrintOutput, PdfHoldsTheTextOfEverySheet)
{
    TempDir dir;
    const std::filesystem::path file = dir / "plan.pdf";
    QtPdfOutput pdf(file, PageMetricsRecord{});
    ASSERT_TRUE(pdf.isOpen()) << pdf.error();
    PrintCanvas& canvas = pdf.canvas();
    canvas.SetFont(font(14));
    canvas.DrawText(100, 100, "Stundenplan der Klasse 5a", kWholeSheet);
    // The bytes are single-byte characters, while the text read back is UTF-8. The literal is
    // split before the "e" because a hex escape would otherwise take that letter as a further
    // digit.
    canvas.DrawText(100, 300, "Gr\xFC\xDF" "e aus M\xFCnchen", kWholeSheet);
    canvas.FillRect({100, 500, 900, 600}, 0x00FF00, BrushStyle::Solid);
    canvas.DrawLine(100, 700, 1900, 700, 5, 0, PenStyle::Solid);
    ASSERT_TRUE(canvas.NewPage());
    canvas.DrawText(100, 100, "Zweite Seite", kWholeSheet);
    ASSERT_TRUE(pdf.finish()) << pdf.error();

    ASSERT_TRUE(std::filesystem::exists(file));
    const std::string text = canvasPdfText(file);
    EXPECT_NE(text.find("Stundenplan der Klasse 5a"), std::string::npos) << text;
    EXPECT_NE(text.find("Grüße aus München"), std::string::npos) << text;
    const std::size_t sheetBreak = text.find('\f');
    ASSERT_NE(sheetBreak, std::string::npos);
    EXPECT_GT(text.find("Zweite Seite"), sheetBreak);
}

TEST(QtPrintOutput, PdfIntoAMissingFolderReportsWhy)
{
    TempDir dir;
    // The subfolder is never created, so opening fails in the constructor. The object stays usable
    // for asking: error() has a reason and finish() returns false.
    QtPdfOutput pdf(dir / "fehlt" / "x.pdf", PageMetricsRecord{});
    EXPECT_FALSE(pdf.isOpen());
    EXPECT_FALSE(pdf.error().empty());
    EXPECT_FALSE(pdf.finish());
}

// At 254 dots per inch one pixel is 0.1 mm, so canvas units and pixels can be compared.
TEST(QtPrintOutput, PngSheetsPlaceTheCanvasOnThePrintableArea)
{
    TempDir dir;
    PageMetricsRecord metrics; // offsets 50 and 100
    QtPngOutput png(dir / "blatt.png", metrics, 254);
    PrintCanvas& canvas = png.canvas();
    // With the offsets added, the square covers pixels 50 to 150 across and 100 to 200 down. That
    // puts (60, 110) inside it, (40, 110) left of it and (60, 90) above it.
    canvas.FillRect({0, 0, 100, 100}, 0x0000FF, BrushStyle::Solid); // red (0x00BBGGRR)
    canvas.FillRect({300, 0, 400, 100}, 0x0000FF, BrushStyle::Clear);
    // A text cut off at a box 2 mm wide.
    canvas.SetFont(font(40));
    // The clip box becomes pixel columns 1050 to 1070 and rows 1100 to 1200, the area counted as
    // inside below.
    canvas.DrawText(1000, 1000, "MMMMMMMM", {1000, 1000, 1020, 1100});
    ASSERT_TRUE(canvas.NewPage());
    // Centred on y = 50 + 100 = 150 and 10 pixels thick, the line covers about rows 145 to 155, so
    // row 170 must stay white.
    canvas.DrawLine(0, 50, 500, 50, 10, 0xFF0000, PenStyle::Solid); // blue, 1 mm wide
    ASSERT_TRUE(png.finish()) << png.error();

    QImage first(QString::fromStdString(png.pageFile(1).string()));
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.width(), 2100);
    EXPECT_EQ(first.height(), 2970);
    EXPECT_EQ(first.pixelColor(60, 110), QColor(255, 0, 0));
    EXPECT_EQ(first.pixelColor(40, 110), QColor(Qt::white)) << "left of the printable area";
    EXPECT_EQ(first.pixelColor(60, 90), QColor(Qt::white)) << "above the printable area";
    EXPECT_EQ(first.pixelColor(400, 150), QColor(Qt::white)) << "no fill without a brush";

    int inside = 0;
    int outside = 0;
    for (int y = 1100; y < 1200; ++y) {
        for (int x = 1050; x < 1070; ++x)
            inside += first.pixelColor(x, y) != QColor(Qt::white) ? 1 : 0;
        // Columns 1070 to 1074, right at the clip edge, are counted neither as inside nor as
        // outside.
        for (int x = 1075; x < 1300; ++x)
            outside += first.pixelColor(x, y) != QColor(Qt::white) ? 1 : 0;
    }
    EXPECT_GT(inside, 0);
    EXPECT_EQ(outside, 0) << "text beyond its clip";

    EXPECT_EQ(png.pageFile(2).filename(), "blatt-2.png");
    QImage second(QString::fromStdString(png.pageFile(2).string()));
    ASSERT_FALSE(second.isNull());
    EXPECT_EQ(second.pixelColor(300, 150), QColor(0, 0, 255));
    EXPECT_EQ(second.pixelColor(300, 170), QColor(Qt::white));
}

TEST(QtPrintOutput, PreviewMappingStretchesThePageOverTheBitmap)
{
    QImage image(210, 297, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QtPainterCanvas canvas(painter, 96, 96);
    OutputMappingRecord mapping;
    mapping.Canvas = &canvas;
    mapping.MapMode = kMapModeAnisotropic;
    mapping.ViewportExtX = 210;
    mapping.ViewportExtY = 297;
    mapping.WindowExtX = 2100;
    mapping.WindowExtY = -2970;
    // The window is ten times the viewport, so ten units make one pixel. With the negative y
    // extent, a canvas y of 1000 is expected at (-1000 - 100) / -10 = row 110.
    mapping.WindowOrgX = -50;
    mapping.WindowOrgY = 100;
    // ApplyCanvasMapping() takes no arguments and works from this shared record, so the record has
    // to be stored first.
    printingServices().OutputMapping = mapping;
    ApplyCanvasMapping();
    canvas.FillRect({1000, 1000, 1100, 1100}, 0, BrushStyle::Solid);
    painter.end();
    // The record holds a pointer to the local canvas and must be cleared before that canvas goes
    // out of scope.
    printingServices().OutputMapping = {};
    // (1000 + 50) / 10 and (1000 + 100) / 10.
    EXPECT_EQ(image.pixelColor(107, 112), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(103, 112), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(107, 108), QColor(Qt::white));
}

TEST(QtPrintOutput, PreviewSheetShowsThePaperWithItsMargins)
{
    QtPreviewOutput preview(QSize(210, 297), PageMetricsRecord{});
    EXPECT_EQ(preview.mapping().MapMode, kMapModeAnisotropic);
    EXPECT_EQ(preview.mapping().WindowExtY, -2970);
    // One pixel is one millimetre here, so the square fills columns 5 to 15 and rows 10 to 20 once
    // the offsets are added.
    preview.canvas().FillRect({0, 0, 100, 100}, 0x000000, BrushStyle::Solid);
    QImage sheet = preview.finish();
    EXPECT_EQ(sheet.pixelColor(10, 15), QColor(Qt::black));
    EXPECT_EQ(sheet.pixelColor(3, 15), QColor(Qt::white)) << "within the left margin";

    QtPreviewOutput next(QSize(210, 297), PageMetricsRecord{});
    next.canvas().FillRect({0, 0, 100, 100}, 0x000000, BrushStyle::Solid);
    ASSERT_TRUE(next.canvas().NewPage());
    next.canvas().FillRect({500, 500, 600, 600}, 0x000000, BrushStyle::Solid);
    sheet = next.finish();
    EXPECT_EQ(sheet.pixelColor(10, 15), QColor(Qt::white)) << "a new sheet starts empty";
    EXPECT_EQ(sheet.pixelColor(60, 65), QColor(Qt::black)) << "and keeps the mapping";
}

TEST(QtPrintOutput, TextIsMeasuredInTenthsOfAMillimetre)
{
    QImage image(100, 100, QImage::Format_RGB32);
    QPainter painter(&image);
    QtPainterCanvas canvas(painter, 300, 300);
    canvas.SetFont(font(10));
    const CanvasSize small = canvas.TextExtent("Mathematik");
    canvas.SetFont(font(20));
    const CanvasSize large = canvas.TextExtent("Mathematik");
    // A 10-point line is about 3.5 mm high whatever the device's resolution.
    EXPECT_GE(small.Height, 33);
    EXPECT_LE(small.Height, 50);
    EXPECT_NEAR(large.Width, 2 * small.Width, small.Width / 10);
    EXPECT_GT(small.Width, small.Height);
    EXPECT_EQ(canvas.TextExtent("").Width, 0);
}

TEST(QtPrintOutput, WithoutAPrinterTheMetricsStayA4)
{
    QPrinter printer;
    QtPrinterDevice device(printer);
    SetCurrentPrinter(&device);
    // An impossible width, so that metrics left untouched by ReadPrinterMetrics() would fail
    // either branch below.
    printingServices().PageMetrics.PaperWidth = 1;
    ReadPrinterMetrics();
    if (!device.HasPrinters()) {
        EXPECT_EQ(printingServices().PageMetrics, PageMetricsRecord{});
    } else {
        EXPECT_GT(printingServices().PageMetrics.PaperWidth, 1000);
    }
    // The current printer is a pointer to the local device, so it is taken back before the device
    // is destroyed.
    SetCurrentPrinter(nullptr);
    SetDefaultPageMetrics();
}

} // namespace
