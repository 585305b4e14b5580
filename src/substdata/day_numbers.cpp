/*
 * Converts between day numbers and calendar dates with the C++20 calendar types and writes dates
 * as text. The text functions all go through DecodeDayNumber, so a number outside its range gives
 * an empty text or zeros.
 */
#include "substdata/day_numbers.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace korva {
namespace {

using namespace std::chrono;

// 30.12.1899 counted from 1.1.1970.
constexpr std::int32_t kEpochOffset = 25569;

} // namespace

std::optional<CivilDate> DecodeDayNumber(std::int32_t date)
{
    if (date < 1 || date > 2958465) // 31.12.9999
        return std::nullopt;
    // sys_days counts from 1.1.1970, so the offset comes off first: day 25569 becomes 0 and
    // decodes as 1.1.1970.
    const year_month_day ymd{sys_days{days{date - kEpochOffset}}};
    return CivilDate{static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
                     static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

std::optional<std::int32_t> EncodeDayNumber(int y, int m, int d)
{
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > 31)
        return std::nullopt;
    const year_month_day ymd{year{y}, month{static_cast<unsigned>(m)}, day{static_cast<unsigned>(d)}};
    // The range test above lets 31.4. through; ok() knows the month lengths and leap years and
    // turns it away.
    if (!ymd.ok())
        return std::nullopt;
    return static_cast<std::int32_t>(sys_days{ymd}.time_since_epoch().count()) + kEpochOffset;
}

int DayOfWeek(std::int32_t date)
{
    // Day 0 was a Saturday.
    const int r = static_cast<int>(((static_cast<std::int64_t>(date) % 7) + 7) % 7);
    // Day 2, 1.1.1900, gives r = 2 and (2 + 5) % 7 + 1 = 1, a Monday; day 0 gives 6.
    return (r + 5) % 7 + 1;
}

std::string FormatDdMmYy(std::int32_t date)
{
    const auto c = DecodeDayNumber(date);
    if (!c)
        return "000000";
    char text[16];
    std::snprintf(text, sizeof text, "%02d%02d%02d", c->day, c->month, c->year % 100);
    return text;
}

std::string FormatDottedDate(std::int32_t date)
{
    const auto c = DecodeDayNumber(date);
    if (!c)
        return {};
    char text[16];
    std::snprintf(text, sizeof text, "%02d.%02d.%02d", c->day, c->month, c->year % 100);
    return text;
}

std::string FormatLongDate(std::int32_t date)
{
    const auto c = DecodeDayNumber(date);
    if (!c)
        return {};
    char text[16];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d", c->day, c->month, c->year);
    return text;
}

std::string FormatShortDayDate(std::int32_t date)
{
    const auto c = DecodeDayNumber(date);
    if (!c)
        return {};
    char text[24];
    std::snprintf(text, sizeof text, "%d.%d.%02d", c->day, c->month, c->year % 100);
    return text;
}

std::int32_t SystemToday()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm counts years from 1900 and months from 0. A failed encoding gives 0, which
    // DecodeDayNumber rejects.
    return EncodeDayNumber(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday).value_or(0);
}

} // namespace korva
