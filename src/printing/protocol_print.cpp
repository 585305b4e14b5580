/*
 * Puts together the closing line and job title from a fixed word, and works out the page rectangle
 * in pixels.
 */
#include "printing/protocol_print.h"

namespace korva {

std::string ProtocolClosingLine(const std::string& dateTime, std::size_t lineCount)
{
    return std::string(kProtocolWord) + dateTime + "   " + std::to_string(lineCount) + " Zeilen";
}

std::string ProtocolJobTitle(const std::string& date)
{
    return std::string(kProtocolWord) + date;
}

ProtocolRect ProtocolPageRect(int dpiX, int dpiY, const PageMetricsRecord& metrics)
{
    ProtocolRect r;
    // Integer division by 254 tenths of a millimetre per inch: at 300 dpi this gives 30000 / 254 =
    // 118 pixels.
    r.left = dpiX * 100 / 254;
    r.top = dpiY * 100 / 254;
    r.right = dpiX * metrics.PrintableWidth / 254 - 2 * r.left;
    r.bottom = dpiY * metrics.PrintableHeight / 254 - r.top;
    return r;
}

} // namespace korva
