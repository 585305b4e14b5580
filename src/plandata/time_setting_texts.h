#pragma once
// The two texts of a time setting (`Zeitvorgabe` flags and `Zeitvorgabewert` of a lesson unit or
// a subject): the short one of the base-data sheets ("VN", "Rand", "Fil3") and the long one of the
// index card and the status bar. Day and period names are those of the plan's week.

#include <cstdint>
#include <string>

namespace korva {

struct tdaten2;

// The flags that may be combined with each other (and with certain days, `kZeitTage`), and
// the exclusive kinds (flags of predicates.h).
inline constexpr std::uint16_t kZeitKombinierbar = 0x00F;
inline constexpr std::uint16_t kZeitAusschliessend = 0x7E0;

std::string FormatTimeSettingShort(const tdaten2& plan, std::uint16_t flags, std::uint16_t value);
std::string FormatTimeSetting(const tdaten2& plan, std::uint16_t flags, std::uint16_t value);

} // namespace korva
