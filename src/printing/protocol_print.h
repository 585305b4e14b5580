#pragma once
// The fixed parts of a printed protocol (a window's list of result lines printed as plain
// text): the closing line, the job title and the text rectangle on the printer's page.

#include "printing/page_metrics.h"

#include <string>

namespace korva {

inline constexpr const char* kProtocolWord = "Protokoll           "; // the word and eleven blanks

// "Protokoll           " date time, three blanks, the number of lines handed in, " Zeilen".
std::string ProtocolClosingLine(const std::string& dateTime, std::size_t lineCount);
// "Protokoll           " and the date.
std::string ProtocolJobTitle(const std::string& date);

// The text rectangle in printer pixels: 1 cm from the left and top edge of the printable area,
// as wide as the printable width less twice the left margin, as high as the printable height
// less the top margin.
struct ProtocolRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const ProtocolRect&) const = default;
};
ProtocolRect ProtocolPageRect(int dpiX, int dpiY, const PageMetricsRecord& metrics);

} // namespace korva
