#pragma once
// Three small vocabularies of the substitution planner: the one-letter column codes that lay
// out its absence and substitution grids, the fine reasons of the ministry statistics looked
// up by code and depth, and the text lines of found relocation and swap chains.

#include "plandata/short_string.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korva {

struct TTagesplan;
struct tfeingruende;

// Grid bits of a column.
namespace GridBit {
inline constexpr std::uint8_t DailyAbsences = 1;
inline constexpr std::uint8_t PermanentAbsences = 2;
inline constexpr std::uint8_t DailySubstitutions = 4;
inline constexpr std::uint8_t PermanentSubstitutions = 8;
} // namespace GridBit

struct TSpaltencode {
    char Code = '-';
    std::uint8_t Raster = 0;
    ShortStr<15> Kurztitel;
    ShortStr<40> Titel;
    ShortStr<60> Hinweis;
};

inline constexpr std::size_t kSpaltencodes = 29;
extern const std::array<TSpaltencode, kSpaltencodes> Spaltencodes;

// Index 0..28 of the last row with the code; 0 when none has it.
std::size_t FindColumnByCode(char code);

// Adds the columns the grid kind (0 daily absences, 1 permanent absences, 2 daily
// substitutions, 3 permanent substitutions) cannot do without and splits the old combined
// column "G" into "M" and "g", both keeping its width. `widths[k]` is the width of the
// column of the layout's (k+1)-th code: a code put in front gets `kAddedColumnWidth` and the
// other columns keep theirs; an appended code takes the width its position already holds.
inline constexpr std::int16_t kAddedColumnWidth = 40;
void EnsureRequiredColumns(std::string& layout, std::vector<std::int16_t>& widths, int gridKind);

// 1-based index of the first fine reason with exactly that code; 0 if none.
std::size_t FindFineReason(const tfeingruende& reasons, std::string_view code);
// 0 for an invalid index; 1 at the top of the hierarchy (or a parent not found before it).
int GetFineReasonLevel(const tfeingruende& reasons, std::size_t index);

// Found chains of relocations or swaps.
struct TKettenschritt {
    std::uint16_t Lehrer = 0;
    // The source of the moved lesson: its slot, and in the high byte (signed) its school-day
    // offset from the day of the gap it fills.
    std::uint16_t Slot = 0;
    std::uint32_t Flags = 0; // candidate annotation flags
    std::uint16_t VorLehrer = 0; // the teacher of the previous step
};
struct TKette {
    std::uint8_t Schritte = 0; // 1..5
    std::int32_t Bewertung = 0;
    std::array<TKettenschritt, 6> Schritt{}; // [1..5]
};
struct TKettenliste {
    std::size_t Zahl = 0;
    std::vector<TKette> Ketten; // [1..Zahl]
};

// "n) (teacher,slot) -> ... slot (score)", steps from the last to the first.
std::string FormatChainText(const TTagesplan& day, std::size_t entry, const TKettenliste& chains, std::size_t chain);

} // namespace korva
