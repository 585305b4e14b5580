#pragma once
// The drawing surface of print output over QPainter: one canvas class that maps 1/10 mm with
// y downwards onto any paint device, and the outputs that own a device: the printer, a PDF
// file (QPdfWriter) and PNG files (QImage). The preview paints with the canvas on its own
// bitmap. Files are written whole to a temporary file and renamed when the output finishes.

#include "printing/page_metrics.h"
#include "printing/print_canvas.h"

#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QSize>
#include <QString>

#include <filesystem>
#include <functional>
#include <memory>

class QPdfWriter;
class QPrinter;
class QBuffer;

namespace korva {

class QtPainterCanvas final : public PrintCanvas {
public:
    // `dpiX`, `dpiY`: device pixels per inch. `originTenths`: where the printable area begins
    // on the device, in 1/10 mm (0 for a printer, whose device origin already is there).
    QtPainterCanvas(QPainter& painter, double dpiX, double dpiY, QPointF originTenths = {});

    void SetMapping(const OutputMappingRecord& mapping) override;
    void SetFont(const CanvasFont& font) override;
    CanvasSize TextExtent(const std::string& text) override;
    void DrawText(std::int32_t x, std::int32_t y, const std::string& text, const CanvasRect& clip) override;
    void FillRect(const CanvasRect& rect, std::uint32_t color, BrushStyle style) override;
    void DrawLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t width,
                  std::uint32_t color, PenStyle style) override;
    bool NewPage() override;

    // Called by NewPage; the outputs set it.
    void setNewPageHandler(std::function<bool()> handler) { m_newPage = std::move(handler); }

private:
    void applyTransform();

    QPainter& m_painter;
    double m_dpiX;
    double m_dpiY;
    QPointF m_origin;
    OutputMappingRecord m_mapping;
    std::function<bool()> m_newPage;
};

// 0x00BBGGRR as a Qt colour.
QColor QColorFromRgbValue(std::uint32_t color);

// A PDF file of sheets of the page metrics' paper size.
class QtPdfOutput {
public:
    QtPdfOutput(const std::filesystem::path& file, const PageMetricsRecord& metrics, int dpi = 600);
    ~QtPdfOutput();
    // False when the file could not be opened; `error` then says why (German).
    bool isOpen() const { return m_canvas != nullptr; }
    const std::string& error() const { return m_error; }
    PrintCanvas& canvas() { return *m_canvas; }
    // Ends the last sheet and puts the file in place.
    bool finish();

private:
    // The PDF is made in memory and then written through the platform's atomic write, which
    // gives the file no permission for other users.
    std::filesystem::path m_path;
    std::unique_ptr<QBuffer> m_file;
    std::unique_ptr<QPdfWriter> m_writer;
    std::unique_ptr<QPainter> m_painter;
    std::unique_ptr<QtPainterCanvas> m_canvas;
    std::string m_error;
};

// One PNG file per sheet: the first under the given name, the later ones with "-2", "-3" ...
// before the extension.
class QtPngOutput {
public:
    QtPngOutput(const std::filesystem::path& file, const PageMetricsRecord& metrics, int dpi = 150);
    ~QtPngOutput();
    PrintCanvas& canvas() { return *m_canvas; }
    bool finish();
    const std::string& error() const { return m_error; }
    // The file of sheet n (1-based).
    std::filesystem::path pageFile(int page) const;

private:
    bool savePage();
    void startPage();

    std::filesystem::path m_file;
    QImage m_image;
    std::unique_ptr<QPainter> m_painter;
    std::unique_ptr<QtPainterCanvas> m_canvas;
    PageMetricsRecord m_metrics;
    int m_dpi;
    int m_page = 1;
    bool m_ok = true;
    std::string m_error;
};

// One sheet of the preview as a bitmap of the given size: the whole paper stretched over it
// (anisotropic mapping, the printable area at the printer's offsets). NewPage starts the
// bitmap afresh.
class QtPreviewOutput {
public:
    QtPreviewOutput(QSize pixels, const PageMetricsRecord& metrics);
    ~QtPreviewOutput();
    PrintCanvas& canvas() { return *m_canvas; }
    // The mapping that was set on the canvas, for `OutputMapping`.
    const OutputMappingRecord& mapping() const { return m_mapping; }
    // Ends painting and hands over the sheet.
    QImage finish();

private:
    QImage m_image;
    std::unique_ptr<QPainter> m_painter;
    std::unique_ptr<QtPainterCanvas> m_canvas;
    OutputMappingRecord m_mapping;
};

// Sheets on a printer; the printer's device origin is the printable area.
class QtPrinterOutput {
public:
    explicit QtPrinterOutput(QPrinter& printer);
    ~QtPrinterOutput();
    bool isOpen() const { return m_canvas != nullptr; }
    PrintCanvas& canvas() { return *m_canvas; }
    bool finish();

private:
    QPrinter& m_printer;
    std::unique_ptr<QPainter> m_painter;
    std::unique_ptr<QtPainterCanvas> m_canvas;
};

// The program's printer for the page metrics.
class QtPrinterDevice final : public PrinterDevice {
public:
    explicit QtPrinterDevice(QPrinter& printer) : m_printer(printer) {}
    bool HasPrinters() const override;
    std::optional<PrinterDeviceCaps> DeviceCaps() const override;
    bool SetPortrait(bool portrait) override;

private:
    QPrinter& m_printer;
};

} // namespace korva
