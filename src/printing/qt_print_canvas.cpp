/*
 * Draws print output through QPainter onto a printer, a PDF, PNG images or a preview bitmap.
 * Callers draw in tenths of a millimetre, and the canvas lets the painter's world transform turn
 * these into device pixels. An output class owns the device, the painter and the canvas, and gives
 * the canvas a handler that starts the next sheet. Drawing goes through the canvas until finish()
 * ends the painter and delivers the result; the canvas must not be used after that. A separate
 * adapter answers questions about the printer's paper and resolution.
 */
#include "printing/qt_print_canvas.h"

#include "platform/cp1252.h"
#include "platform/files.h"
#include "platform/qt_image_file.h"

#include <QFont>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QBuffer>
#include <QTransform>

namespace korva {

namespace {

// Program text is Windows-1252, so it passes through UTF-8 on its way to Qt.
QString toQString(const std::string& text) { return QString::fromStdString(platform::cp1252::toUtf8(text)); }

Qt::BrushStyle qtBrush(BrushStyle style)
{
    switch (style) {
    case BrushStyle::Solid: return Qt::SolidPattern;
    case BrushStyle::Clear: return Qt::NoBrush;
    case BrushStyle::Horizontal: return Qt::HorPattern;
    case BrushStyle::Vertical: return Qt::VerPattern;
    case BrushStyle::FDiagonal: return Qt::FDiagPattern;
    case BrushStyle::BDiagonal: return Qt::BDiagPattern;
    case BrushStyle::Cross: return Qt::CrossPattern;
    case BrushStyle::DiagCross: return Qt::DiagCrossPattern;
    }
    // Reached only by a value outside the enumeration; it paints solid.
    return Qt::SolidPattern;
}

Qt::PenStyle qtPen(PenStyle style)
{
    switch (style) {
    case PenStyle::Solid: return Qt::SolidLine;
    case PenStyle::Dash: return Qt::DashLine;
    case PenStyle::Dot: return Qt::DotLine;
    case PenStyle::DashDot: return Qt::DashDotLine;
    case PenStyle::DashDotDot: return Qt::DashDotDotLine;
    case PenStyle::Clear: return Qt::NoPen;
    // Qt has no pen style that keeps a line inside its frame, so a plain solid line stands in.
    case PenStyle::InsideFrame: return Qt::SolidLine;
    }
    return Qt::SolidLine;
}

// The metrics are in tenths of a millimetre: 2100 by 2970 becomes 210 by 297 mm. ExactMatch keeps
// an unusual size as it is instead of moving it to a nearby standard one.
QPageSize paperSize(const PageMetricsRecord& metrics)
{
    return QPageSize(QSizeF(metrics.PaperWidth / 10.0, metrics.PaperHeight / 10.0), QPageSize::Millimeter,
                     QString(), QPageSize::ExactMatch);
}

} // namespace

// Red is in the lowest byte: 0x00FF8040 gives red 64, green 128, blue 255. The top byte is
// ignored.
QColor QColorFromRgbValue(std::uint32_t color)
{
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}

// The painter must already be active, because the transform is set on it at once. It is kept by
// reference and must outlive the canvas.
QtPainterCanvas::QtPainterCanvas(QPainter& painter, double dpiX, double dpiY, QPointF originTenths)
    : m_painter(painter), m_dpiX(dpiX), m_dpiY(dpiY), m_origin(originTenths)
{
    m_mapping.MapMode = kMapModeLoMetric;
    applyTransform();
}

// Rebuilds the whole transform from the mapping. Normally the scale is pixels per tenth of a
// millimetre, about 2.36 at 600 dpi; in anisotropic mode it is viewport over window extent. A zero
// window extent keeps the dpi scale, which avoids a division by zero.
void QtPainterCanvas::applyTransform()
{
    double sx = m_dpiX / kUnitsPerInch;
    double sy = m_dpiY / kUnitsPerInch;
    if (m_mapping.MapMode == kMapModeAnisotropic && m_mapping.WindowExtX != 0 && m_mapping.WindowExtY != 0) {
        // The window extent's y is negative: the page's logical units grow upwards.
        sx = static_cast<double>(m_mapping.ViewportExtX) / m_mapping.WindowExtX;
        sy = static_cast<double>(m_mapping.ViewportExtY) / -m_mapping.WindowExtY;
    }
    QTransform t;
    t.scale(sx, sy);
    // Qt applies the translation to a point before the scale, so it is given in canvas units. With
    // a scale of 0.2 and WindowOrgX of -50, x = 0 lands on pixel 10.
    t.translate(m_origin.x() - m_mapping.WindowOrgX, m_origin.y() + m_mapping.WindowOrgY);
    // Replaces the painter's transform instead of adding to it, so repeated calls do not pile up.
    m_painter.setWorldTransform(t);
}

void QtPainterCanvas::SetMapping(const OutputMappingRecord& mapping)
{
    m_mapping = mapping;
    applyTransform();
}

void QtPainterCanvas::SetFont(const CanvasFont& font)
{
    QFont f(toQString(font.Name));
    // The size in canvas units, so that the world transform brings it to its points on paper.
    f.setPixelSize(std::max(1, static_cast<int>(font.Size * kUnitsPerInch / 72.0 + 0.5)));
    f.setBold((font.Style & 1) != 0);
    f.setItalic((font.Style & 2) != 0);
    f.setUnderline((font.Style & 4) != 0);
    f.setStrikeOut((font.Style & 8) != 0);
    m_painter.setFont(f);
    // QPainter draws text in the pen's colour, so the font's colour becomes the pen. DrawLine
    // restores the pen after its own use.
    m_painter.setPen(QPen(QColorFromRgbValue(font.Color)));
}

// The font's pixel size is in canvas units, so the extent is too, whatever the device's
// resolution. The height is that of a line in this font and does not depend on the text.
CanvasSize QtPainterCanvas::TextExtent(const std::string& text)
{
    const QFontMetrics metrics(m_painter.font());
    return {metrics.horizontalAdvance(toQString(text)), metrics.height()};
}

void QtPainterCanvas::DrawText(std::int32_t x, std::int32_t y, const std::string& text, const CanvasRect& clip)
{
    m_painter.save();
    m_painter.setClipRect(QRect(clip.Left, clip.Top, clip.width(), clip.height()));
    const QFontMetrics metrics(m_painter.font());
    // `y` is the top of the text, but Qt expects the baseline: with y = 100 and an ascent of 33
    // the text is drawn at 133.
    m_painter.drawText(QPointF(x, y + metrics.ascent()), toQString(text));
    m_painter.restore();
}

void QtPainterCanvas::FillRect(const CanvasRect& rect, std::uint32_t color, BrushStyle style)
{
    if (style == BrushStyle::Clear)
        return;
    m_painter.fillRect(QRect(rect.Left, rect.Top, rect.width(), rect.height()), QBrush(QColorFromRgbValue(color), qtBrush(style)));
}

void QtPainterCanvas::DrawLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t width,
                               std::uint32_t color, PenStyle style)
{
    if (style == PenStyle::Clear)
        return;
    // Saved so that the pen set by SetFont is still there for the next text.
    m_painter.save();
    QPen pen(QColorFromRgbValue(color));
    // A negative width is treated like 0.
    pen.setWidth(std::max(0, width)); // 0: a cosmetic hairline
    pen.setStyle(qtPen(style));
    m_painter.setPen(pen);
    m_painter.drawLine(x1, y1, x2, y2);
    m_painter.restore();
}

// Without a handler there is no further sheet and the result is false. A handler's failure is
// passed on, but font, pen and transform are put back in either case.
bool QtPainterCanvas::NewPage()
{
    if (!m_newPage)
        return false;
    // Read before the handler runs, because QPainter::begin() on a new image resets the painter's
    // state, the transform included.
    const QFont font = m_painter.font();
    const QPen pen = m_painter.pen();
    const bool ok = m_newPage();
    // A new page of a QPdfWriter or QPrinter keeps the painter; a new image brings a new one.
    m_painter.setFont(font);
    m_painter.setPen(pen);
    applyTransform();
    return ok;
}

// --- PDF ---

QtPdfOutput::QtPdfOutput(const std::filesystem::path& file, const PageMetricsRecord& metrics, int dpi)
    : m_path(file)
{
    // A folder that is not there is told at once, before anything is drawn.
    std::error_code ec;
    // A bare file name has no parent path and means the current folder.
    const std::filesystem::path folder = file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
    if (!std::filesystem::is_directory(folder, ec)) {
        m_error = "Der Ordner " + platform::cp1252::fromUtf8(folder.string()) + " existiert nicht";
        // Leaving here keeps m_canvas null, so isOpen() is false and finish() refuses; canvas()
        // must not be called then.
        return;
    }
    m_file = std::make_unique<QBuffer>();
    m_file->open(QIODevice::WriteOnly);
    m_writer = std::make_unique<QPdfWriter>(m_file.get());
    // Resolution and page layout are set before begin(), so that they hold from the first sheet
    // on.
    m_writer->setResolution(dpi);
    m_writer->setPageLayout(QPageLayout(paperSize(metrics), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    m_painter = std::make_unique<QPainter>();
    if (!m_painter->begin(m_writer.get())) {
        m_error = "Die PDF-Datei kann nicht beschrieben werden";
        // Released from the user to the used: the painter draws on the writer, and the writer
        // writes into the buffer.
        m_painter.reset();
        m_writer.reset();
        m_file.reset();
        return;
    }
    // A PDF sheet starts at the paper's corner; the printable area lies where the printer has it.
    m_canvas = std::make_unique<QtPainterCanvas>(*m_painter, dpi, dpi, QPointF(metrics.OffsetX, metrics.OffsetY));
    m_canvas->setNewPageHandler([this] { return m_writer->newPage(); });
}

// Without finish() the painting is only ended; the PDF in memory is dropped and nothing is written
// to the path.
QtPdfOutput::~QtPdfOutput()
{
    if (m_painter && m_painter->isActive())
        m_painter->end();
}

// Works once: a second call finds no painter and returns false. The canvas goes first because it
// refers to the painter; the writer goes before the buffer is read, so that the PDF is complete.
bool QtPdfOutput::finish()
{
    if (!m_painter || !m_file)
        return false;
    const bool ended = m_painter->end();
    m_canvas.reset();
    m_painter.reset();
    m_writer.reset();
    bool committed = false;
    if (!ended) {
        m_error = "Die PDF-Datei kann nicht beschrieben werden";
    } else {
        // The view passed to the write points into the buffer, which is therefore released only
        // afterwards.
        const QByteArray& data = m_file->data();
        const platform::FileResult written =
            platform::writeFileAtomically(m_path, std::string_view(data.constData(), static_cast<std::size_t>(data.size())));
        committed = written.ok;
        if (!committed)
            m_error = written.error;
    }
    m_file.reset();
    return committed;
}

// --- PNG ---

QtPngOutput::QtPngOutput(const std::filesystem::path& file, const PageMetricsRecord& metrics, int dpi)
    : m_file(file), m_metrics(metrics), m_dpi(dpi)
{
    startPage();
}

QtPngOutput::~QtPngOutput()
{
    if (m_painter && m_painter->isActive())
        m_painter->end();
}

void QtPngOutput::startPage()
{
    // Tenths of a millimetre to pixels, cut off: 2100 at 150 dpi gives 1240, 2970 gives 1753. At
    // least one pixel remains, since an image without size cannot be painted on.
    const int width = std::max(1, static_cast<int>(m_metrics.PaperWidth * m_dpi / 254.0));
    const int height = std::max(1, static_cast<int>(m_metrics.PaperHeight * m_dpi / 254.0));
    // Replaces the previous sheet's image, so no painter may be active on it; savePage has ended
    // it by then.
    m_image = QImage(width, height, QImage::Format_RGB32);
    m_image.setDotsPerMeterX(static_cast<int>(m_dpi / 0.0254));
    m_image.setDotsPerMeterY(static_cast<int>(m_dpi / 0.0254));
    m_image.fill(Qt::white);
    // The painter object is made once and reused, because the canvas holds a reference to it for
    // all sheets.
    if (!m_painter)
        m_painter = std::make_unique<QPainter>();
    m_painter->begin(&m_image);
    m_painter->setRenderHint(QPainter::Antialiasing);
    if (!m_canvas) {
        m_canvas = std::make_unique<QtPainterCanvas>(*m_painter, m_dpi, m_dpi, QPointF(m_metrics.OffsetX, m_metrics.OffsetY));
        // The sheet is saved under its own number before the counter moves on. If saving fails,
        // the next sheet is still started and only the return value tells.
        m_canvas->setNewPageHandler([this] {
            const bool saved = savePage();
            ++m_page;
            startPage();
            return saved;
        });
    }
}

// For "plan.png" sheet 1 is "plan.png" and sheet 2 is "plan-2.png". Numbers below 1 also give the
// plain name.
std::filesystem::path QtPngOutput::pageFile(int page) const
{
    if (page <= 1)
        return m_file;
    std::filesystem::path name = m_file;
    name.replace_filename(m_file.stem().string() + "-" + std::to_string(page) + m_file.extension().string());
    return name;
}

bool QtPngOutput::savePage()
{
    // Painting ends before the image is written, so that everything drawn is in it.
    m_painter->end();
    // Through the platform's write, so that the picture of a plan is closed to other users.
    const platform::FileResult written = platform::writePngFile(m_image, pageFile(m_page));
    // Only the first error is kept. m_ok stays false from then on, so finish() fails even when
    // later sheets were saved.
    if (!written && m_ok) {
        m_ok = false;
        m_error = written.error;
    }
    return written.ok;
}

// Saves the last sheet, which no NewPage has saved. A second call returns false, because the
// painter is no longer active.
bool QtPngOutput::finish()
{
    if (!m_painter || !m_painter->isActive())
        return false;
    const bool saved = savePage();
    return saved && m_ok;
}

// --- preview ---

QtPreviewOutput::QtPreviewOutput(QSize pixels, const PageMetricsRecord& metrics)
    : m_image(pixels.expandedTo(QSize(1, 1)), QImage::Format_RGB32)
{
    m_image.fill(Qt::white);
    m_painter = std::make_unique<QPainter>(&m_image);
    m_painter->setRenderHint(QPainter::Antialiasing);
    // The 96 dpi serve only until SetMapping below switches to the anisotropic scale.
    m_canvas = std::make_unique<QtPainterCanvas>(*m_painter, 96, 96);
    m_mapping.Canvas = m_canvas.get();
    m_mapping.MapMode = kMapModeAnisotropic;
    m_mapping.ViewportExtX = m_image.width();
    m_mapping.ViewportExtY = m_image.height();
    // At least 1, because a zero extent would make the canvas fall back to its dpi scale. The
    // height is negated, as applyTransform expects.
    m_mapping.WindowExtX = std::max<int>(1, metrics.PaperWidth);
    m_mapping.WindowExtY = -std::max<int>(1, metrics.PaperHeight);
    // The signs differ because applyTransform subtracts WindowOrgX but adds WindowOrgY; both shift
    // the drawing by the printer's offset, right and down.
    m_mapping.WindowOrgX = -metrics.OffsetX;
    m_mapping.WindowOrgY = metrics.OffsetY;
    m_canvas->SetMapping(m_mapping);
    m_canvas->setNewPageHandler([this] {
        m_painter->save();
        // The image's rectangle is in pixels, so it is filled without the transform; restore()
        // brings the mapping back for the next sheet.
        m_painter->resetTransform();
        m_painter->fillRect(m_image.rect(), Qt::white);
        m_painter->restore();
        return true;
    });
}

QtPreviewOutput::~QtPreviewOutput()
{
    if (m_painter && m_painter->isActive())
        m_painter->end();
}

// May be called again and returns the same image. As NewPage wipes the bitmap, it shows only the
// last sheet drawn.
QImage QtPreviewOutput::finish()
{
    if (m_painter && m_painter->isActive())
        m_painter->end();
    return m_image;
}

// --- printer ---

QtPrinterOutput::QtPrinterOutput(QPrinter& printer) : m_printer(printer)
{
    m_painter = std::make_unique<QPainter>();
    // begin() starts the print job. On failure no canvas is made, which isOpen() reports, and
    // canvas() must not be called.
    if (!m_painter->begin(&m_printer)) {
        m_painter.reset();
        return;
    }
    const int dpi = m_printer.resolution();
    m_canvas = std::make_unique<QtPainterCanvas>(*m_painter, dpi, dpi);
    m_canvas->setNewPageHandler([this] { return m_printer.newPage(); });
}

// An output dropped without finish() still ends its painter, and with it the print job.
QtPrinterOutput::~QtPrinterOutput()
{
    if (m_painter && m_painter->isActive())
        m_painter->end();
}

bool QtPrinterOutput::finish()
{
    if (!m_painter)
        return false;
    // The canvas refers to the painter and goes first. From here isOpen() is false and another
    // finish() returns false.
    m_canvas.reset();
    const bool ok = m_painter->end();
    m_painter.reset();
    return ok;
}

bool QtPrinterDevice::HasPrinters() const
{
    // A PDF file takes every paper size and orientation: it counts as a printer.
    return m_printer.outputFormat() == QPrinter::PdfFormat || !QPrinterInfo::availablePrinters().isEmpty();
}

// Mixes two areas: the physical size is the whole paper in pixels, while HorzSize and VertSize are
// the printable area in whole millimetres, cut off, so 203.9 becomes 203. An invalid printer gives
// no values at all.
std::optional<PrinterDeviceCaps> QtPrinterDevice::DeviceCaps() const
{
    if (!m_printer.isValid())
        return std::nullopt;
    const QRectF paper = m_printer.paperRect(QPrinter::DevicePixel);
    const QRectF page = m_printer.pageRect(QPrinter::DevicePixel);
    const QRectF pageMm = m_printer.pageRect(QPrinter::Millimeter);
    PrinterDeviceCaps caps;
    caps.LogPixelsX = m_printer.logicalDpiX();
    caps.LogPixelsY = m_printer.logicalDpiY();
    caps.PhysicalWidth = static_cast<int>(paper.width());
    caps.PhysicalHeight = static_cast<int>(paper.height());
    // The unprintable edge in pixels: where the printable area begins, measured from the paper's
    // corner.
    caps.PhysicalOffsetX = static_cast<int>(page.left() - paper.left());
    caps.PhysicalOffsetY = static_cast<int>(page.top() - paper.top());
    caps.HorzSize = static_cast<int>(pageMm.width());
    caps.VertSize = static_cast<int>(pageMm.height());
    return caps;
}

// Changes the shared printer itself, so the orientation stays for later jobs. The result is Qt's
// own answer, false when the orientation was not taken.
bool QtPrinterDevice::SetPortrait(bool portrait)
{
    return m_printer.setPageOrientation(portrait ? QPageLayout::Portrait : QPageLayout::Landscape);
}

} // namespace korva
