/*
 * Prints a grid snapshot through TStringGridPrinter, either on a QPrinter or into an A4 PDF. Each
 * way first settles the page metrics, then opens an output, lets the grid printer draw on its
 * canvas and finishes the output; a failure to open or to finish comes back as a German text.
 * PrintStringGrid wraps the printer way with the preparation of the program's printer.
 */
#include "printing/qt_string_grid_print.h"

#include "printing/qt_print.h"
#include "printing/qt_print_canvas.h"
#include "printing/string_grid_printer.h"

#include "platform/cp1252.h"

#include <QPageLayout>
#include <QPrinter>

namespace korva {

namespace {

// Millimetres from Qt become tenths of a millimetre: a paper width of 210 mm is stored as 2100.
// The offsets are the distance of the printable area from the paper's left and top edges.
PageMetricsRecord metricsOf(QPrinter& printer)
{
    const QRectF paper = printer.paperRect(QPrinter::Millimeter);
    const QRectF page = printer.pageRect(QPrinter::Millimeter);
    PageMetricsRecord m;
    m.PaperWidth = static_cast<std::int16_t>(qRound(paper.width() * 10));
    m.PaperHeight = static_cast<std::int16_t>(qRound(paper.height() * 10));
    m.OffsetX = static_cast<std::int16_t>(qRound(page.left() * 10));
    m.OffsetY = static_cast<std::int16_t>(qRound(page.top() * 10));
    m.PrintableWidth = static_cast<std::int16_t>(qRound(page.width() * 10));
    m.PrintableHeight = static_cast<std::int16_t>(qRound(page.height() * 10));
    return m;
}

PageMetricsRecord a4(int orientation)
{
    // The record's default values are the portrait page; for any other orientation than 0 each
    // pair of width and height changes places.
    PageMetricsRecord m; // A4 portrait with the usual printer offsets
    if (orientation != 0) {
        std::swap(m.PaperWidth, m.PaperHeight);
        std::swap(m.OffsetX, m.OffsetY);
        std::swap(m.PrintableWidth, m.PrintableHeight);
    }
    return m;
}

} // namespace

platform::FileResult PrintStringGridOn(QPrinter& printer, const platform::GridSnapshot& grid, int orientation)
{
    // The orientation must be set before metricsOf reads the printer, because Qt turns the paper
    // and page rectangles with it.
    if (orientation == 0)
        printer.setPageOrientation(QPageLayout::Portrait);
    else if (orientation == 1)
        printer.setPageOrientation(QPageLayout::Landscape);
    TStringGridPrinter gridPrinter;
    gridPrinter.LoadGrid(grid);
    const PageMetricsRecord metrics = metricsOf(printer);
    QtPrinterOutput output(printer);
    if (!output.isOpen())
        return platform::FileResult::failure("Der Drucker kann nicht angesprochen werden.");
    gridPrinter.Print(output.canvas(), metrics);
    if (!output.finish())
        return platform::FileResult::failure("Der Druck konnte nicht abgeschlossen werden.");
    return {};
}

platform::FileResult PrintStringGrid(const platform::GridSnapshot& grid, int orientation)
{
    bool asked = false;
    // When no printer is made ready, the default result goes back without a failure text.
    if (!PrepareProgramPrinter(nullptr, "Liste", asked))
        return {};
    platform::FileResult result = PrintStringGridOn(ProgramPrinter(), grid, orientation);
    ForgetAskedPdfFile(asked);
    return result;
}

platform::FileResult PrintStringGridToPdf(const platform::GridSnapshot& grid, int orientation,
                                          const std::filesystem::path& file)
{
    const PageMetricsRecord metrics = a4(orientation);
    TStringGridPrinter gridPrinter;
    gridPrinter.LoadGrid(grid);
    // The device reports its causes in English; the user gets the file's name in German.
    const std::string refused = "Die PDF-Datei " + platform::cp1252::fromUtf8(file.string()) +
                                " kann nicht geschrieben werden.";
    QtPdfOutput output(file, metrics, 300);
    if (!output.isOpen())
        return platform::FileResult::failure(refused);
    gridPrinter.Print(output.canvas(), metrics);
    // finish() is checked as well as isOpen(), since writing can still fail after the pages are
    // drawn.
    if (!output.finish())
        return platform::FileResult::failure(refused);
    return {};
}

} // namespace korva
