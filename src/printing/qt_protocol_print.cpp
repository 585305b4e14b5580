/*
 * Turns a list of text lines into one QTextDocument and paints it sheet by sheet on a QPrinter.
 * PrintProtocol gets the program's printer ready and hands over to PrintProtocolTo, which builds
 * the text, lays it out in device pixels and moves the painter up one page height per sheet. One
 * reading of the clock serves both the closing line and the job title, so the two cannot disagree
 * around midnight.
 */
#include "printing/qt_protocol_print.h"

#include "platform/qt_text.h"
#include "printing/page_metrics.h"
#include "printing/printing_services.h"
#include "printing/protocol_print.h"
#include "printing/qt_print.h"

#include <QAbstractTextDocumentLayout>
#include <QDateTime>
#include <QFont>
#include <QLocale>
#include <QPainter>
#include <QPrinter>
#include <QTextDocument>
#include <QTextOption>

namespace korva {

bool PrintProtocolTo(QPrinter& printer, const std::vector<std::string>& lines)
{
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale;
    const std::string dateTime = platform::fromQString(locale.toString(now.date(), QLocale::ShortFormat) + QChar(' ')
                                                       + locale.toString(now.time(), QLocale::LongFormat));
    QString text;
    for (const std::string& line : lines)
        text += platform::toQString(line) + QChar('\n');
    text += platform::toQString(ProtocolClosingLine(dateTime, lines.size()));

    // The title belongs to the job that begin() opens, so it has to be set before the painter
    // starts.
    printer.setDocName(platform::toQString(ProtocolJobTitle(platform::fromQString(locale.toString(now.date(), QLocale::ShortFormat)))));
    const ProtocolRect rect = ProtocolPageRect(printer.resolution(), printer.resolution(), printingServices().PageMetrics);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    QTextDocument document;
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::Monospace);
    font.setPointSizeF(10);
    document.setDefaultFont(font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document.setDefaultTextOption(option);
    // The rectangle already contains the margins; the document's own default margin would be added
    // to them.
    document.setDocumentMargin(0);
    document.setPlainText(text);
    // The document lays out in the printer's pixels, so a point is a point on paper.
    document.documentLayout()->setPaintDevice(&printer);
    // A rectangle without extent would give the document no usable page size, so each side is at
    // least one pixel.
    const int width = std::max(1, rect.right - rect.left);
    const int height = std::max(1, rect.bottom - rect.top);
    document.setPageSize(QSizeF(width, height));
    const int pages = std::max(1, document.pageCount());
    for (int page = 0; page < pages; ++page) {
        // begin() has opened the first sheet, so a new one is asked for from the second page on.
        if (page > 0 && !printer.newPage())
            break;
        painter.save();
        // The document is one tall strip. With a height of 1000, page 2 moves it up by 2000, so
        // that its row 2000 lands on rect.top; the clip keeps the neighbouring pages off the
        // sheet.
        painter.translate(rect.left, rect.top - page * height);
        const QRectF clip(0, page * height, width, height);
        document.drawContents(&painter, clip);
        painter.restore();
    }
    painter.end();
    return true;
}

void PrintProtocol(const std::vector<std::string>& lines)
{
    bool asked = false;
    if (!PrepareProgramPrinter(nullptr, "Protokoll", asked))
        return;
    QPrinter& printer = ProgramPrinter();
    // The margins are the protocol's own, counted from the printable area.
    printer.setFullPage(false);
    PrintProtocolTo(printer, lines);
    ForgetAskedPdfFile(asked);
}

} // namespace korva
