#pragma once
// What the writer and the reader of the plan file share: the header line, the value notations
// (thousandths, break marks, time-grid times texts, time-setting letters) and the settings that
// decide how a file is written.

#include <cstdint>
#include <string>
#include <string_view>

namespace korva {

struct tdaten2;

// The first line: this text (50 characters), the version number, " ---------- ".
inline constexpr std::string_view kPlanFileHeader = "---------- KORVA2-Stundenplan ---------- Version: ";
inline constexpr std::string_view kPlanFileHeaderEnd = " ---------- ";
// Program version major * 1000 + minor * 10 + release, divided by 10.
int PlanFileVersionNumber();
std::string PlanFileHeaderLine();

// Clock times read from a file stay below this, so that the repairs after reading, which add
// minutes to times, never run over the 16 bits of a time.
inline constexpr int kMaxClockMinutes = 60000;

// How a plan is written; taken from the program settings by the file entry points.
struct PlanFileSettings {
    bool scrambleRemarks = true;    // "Crypt": remarks and extra info of teachers and classes
    bool scramblePupilNames = true; // "CryptS": family and first names of pupils
    bool writePupils = true;        // "schuelerabspeichern"
    int coreHourLimit = 5;          // `Kernstundengrenze`, travels with the plan (MP line)
};

// Thousandths: "12,500" for 12500. Read: "." counts as ",", the decimal number times 1000,
// rounded; a text that is no number gives 0.
std::int32_t ParseThousandths(std::string_view text);
// A decimal number with comma (or point); false when the text is no number.
bool ParseDecimalComma(std::string_view text, double& value);

// 24 characters: "P" where bit n-1 of the mask is set (a break before period n), "." elsewhere.
std::string FormatBreakMarks(std::uint32_t mask);
// Bit n-1 for every "P" at position n (at most 24 positions).
std::uint32_t ParseBreakMarks(std::string_view text);

// The times of one day in one time grid: for every period of the day "start-end|" when the
// period has a slot, "-|" when not; "" when no slot of the day differs from the period times
// or the grid does not exist.
std::string FormatTimeGridDayTimes(const tdaten2& plan, int day, int grid);
// Reads such a text into an existing grid up to `ZeitrasterMax`; empty parts change nothing.
void ApplyTimeGridDayTimes(tdaten2& plan, std::string_view text, int day, int grid);

// Time settings of subjects and lesson units (`Zeitvorgabe`, `ZeitvorgabeWert`).
namespace TimeSetting {
inline constexpr std::uint16_t Vormittag = 0x001;    // "V"
inline constexpr std::uint16_t Mittag = 0x002;       // "M"
inline constexpr std::uint16_t Nachmittag = 0x004;   // "N"
inline constexpr std::uint16_t E = 0x008;            // "E"
inline constexpr std::uint16_t Randstunde = 0x020;   // "R"
inline constexpr std::uint16_t RandMittag = 0x040;   // "r"
inline constexpr std::uint16_t Stunden = 0x080;      // "S": only certain periods
inline constexpr std::uint16_t Tage = 0x100;         // "T": only certain days
inline constexpr std::uint16_t Zeitfilter = 0x400;   // "F": a numbered time filter
} // namespace TimeSetting

std::string FormatTimeSettingLetters(std::uint16_t zeitvorgabe);
std::string FormatTimeSettingDetails(const tdaten2& plan, std::uint16_t zeitvorgabe, std::uint16_t wert);
// Reads the letters and details fields; a T, S or F mode whose details are missing or do not
// begin as they must is dropped (the whole setting becomes 0).
void ParseTimeSetting(const tdaten2& plan, std::string_view letters, std::string_view details,
                      std::uint16_t& zeitvorgabe, std::uint16_t& wert);

// Letters of flag words, each letter standing for its bit, written in table order.
struct FlagLetter {
    char letter;
    std::uint16_t bit;
};
std::string FormatFlagLetters(std::uint32_t flags, const FlagLetter* table, std::size_t count);
template <std::size_t N>
std::string FormatFlagLetters(std::uint32_t flags, const FlagLetter (&table)[N])
{
    return FormatFlagLetters(flags, table, N);
}
// The bits of the letters found anywhere in the text.
std::uint16_t ParseFlagLetters(std::string_view text, const FlagLetter* table, std::size_t count);
template <std::size_t N>
std::uint16_t ParseFlagLetters(std::string_view text, const FlagLetter (&table)[N])
{
    return ParseFlagLetters(text, table, N);
}

} // namespace korva
