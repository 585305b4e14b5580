#pragma once
// Number and date formats of both programs. They are German whatever the machine is set to:
// decimal comma, thousands point, dates as day.month.year.

#include "plandata/program_state.h"
#include <string>
#include <string_view>

namespace korva {

struct FormatSettings {
    char ThousandSeparator = '.';
    char DecimalSeparator = ',';
    char DateSeparator = '.';
    char TimeSeparator = ':';
    std::string ShortDateFormat = "dd.mm.yyyy";
    std::string LongDateFormat = "dd. mmmm yyyy";
    std::string ShortTimeFormat = "hh:mm";
};

// Puts the German formats in force (the first step of the program start).
void SetGermanFormats();

// The value rounded to `decimals` places with the decimal separator, optionally with
// thousands separators ("1.234,50").
std::string FormatNumber(double value, int decimals, bool thousands = false);

// A date by a pattern of d, dd, m, mm, mmm, mmmm, yy, yyyy and literal characters; "/" stands
// for the date separator. Month names are German (Windows-1252).
std::string FormatDate(std::string_view pattern, int year, int month, int day);
std::string FormatShortDateText(int year, int month, int day); // by ShortDateFormat
std::string FormatLongDateText(int year, int month, int day);  // by LongDateFormat

} // namespace korva
