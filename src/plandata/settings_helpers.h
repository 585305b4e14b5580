#pragma once
// Small routines of the settings module that many windows use.

#include <cstdint>
#include <string>

namespace korva {

// "Mo" .. "So" for 1..7, two blanks for 0, a shorter or empty text beyond.
std::string GetWeekdayAbbreviation(std::uint8_t day);

// 0 below 0, 255 above 255.
std::uint8_t ClampToByte(std::int32_t value);

// Short and long captions of the display modes 1..7 of a week-plan cell for plan kind 1 or 240
// (class), 2 (teacher) and 3 (room); "PM" for any other kind or mode.
std::string GetPlanModeShortText(std::uint8_t planKind, std::uint8_t mode);
std::string GetPlanModeText(std::uint8_t planKind, std::uint8_t mode);

} // namespace korva
