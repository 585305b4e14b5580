#pragma once
// Dates of the substitution data are day numbers: day 0 is 30 December 1899, the usual
// calendar serial of the office programs whose files the schools exchange.

#include <cstdint>
#include <optional>
#include <string>

namespace korva {

struct CivilDate {
    int year = 0;
    int month = 0; // 1..12
    int day = 0; // 1..31
};

// The calendar date of a day number; none below day 1 (1.1.1900 is day 2) or beyond year 9999.
std::optional<CivilDate> DecodeDayNumber(std::int32_t date);
// The day number of a calendar date; none for an impossible date or a year outside 1..9999.
std::optional<std::int32_t> EncodeDayNumber(int year, int month, int day);

// Monday 1 ... Sunday 7.
int DayOfWeek(std::int32_t date);

// "ddmmyy"; "000000" when the number does not decode.
std::string FormatDdMmYy(std::int32_t date);
// "dd.mm.yy" (the date fields of permanent-plan lines).
std::string FormatDottedDate(std::int32_t date);
// "d.m.yy".
std::string FormatShortDayDate(std::int32_t date);
// "dd.mm.yyyy"; empty when the number does not decode.
std::string FormatLongDate(std::int32_t date);

// Today in local time, as a day number; the default clock of the substitution context.
std::int32_t SystemToday();

} // namespace korva
