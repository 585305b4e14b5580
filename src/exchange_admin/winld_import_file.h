#pragma once
// The file WinLD imports (stdplan.txt written by us): one line of 14 quoted fields per lesson
// unit of a prepared copy of the plan, the lesson-kind codes of special lessons, the merge of
// several units of one teacher in one class, and the writer.

#include "exchange_admin/winld_data.h"
#include "plandata/auswahlmenge.h"

#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace korva {
struct tdaten2;
}

namespace korva::exchange {

inline constexpr std::size_t kWinLdKindCount = 19;
inline constexpr std::size_t kWinLdMaxMergeMembers = 40;

struct WinLdSchool {
    std::string Schulnummer;
    std::string Schulart;
};

struct WinLdSchoolData {
    WinLdSchool Schule1;
    WinLdSchool Schule2;
    TAuswahlMenge KlassenSchule1; // every other class belongs to school 2
};

struct WinLdSelection {
    TAuswahlMenge Einheiten;
    TAuswahlMenge Klassen;
    TAuswahlMenge Lehrer;
    TAuswahlMenge Faecher;
};

struct WinLdMergeGroup {
    std::uint16_t ErsteEinheit = 0;
    std::vector<std::uint16_t> Mitglieder; // ascending, the first unit first
    std::uint16_t Stundensumme = 0;
    bool GleicheKlassen = false;
    bool Angehakt = false;
};

// Everything the export lines need besides the plan: group 0 holds the units not exported,
// groups 1..19 the kinds of special lesson; one code per unit (units 0..count).
struct WinLdExportState {
    WinLdSchoolData Schulen;
    std::array<WinLdSelection, kWinLdKindCount + 1> Auswahl{};
    std::vector<std::string> Einheitencodes;
    std::vector<WinLdMergeGroup> Zusammenfassungen;
    bool Vorbereitet = false;
};

// The code of each kind 1..19 ("1".."9", "?", "w", "a", "e", "f", "g", "h", "n", "p"; 19 is
// the user's symbol and has no fixed code).
std::string WinLdKindSymbol(int kind);
// The short names of the pseudo classes of groups 1..19.
std::string WinLdPseudoClassName(int group);
// Sizes the codes to the plan's units and empties them; presets groups 1..19 from the plan's
// classes named WP1 ... Erg (their units) with all teachers and subjects. Group 0 stays.
void PrepareWinLdPseudoClassSets(const tdaten2& plan, WinLdExportState& state);

// The grade-band code of a school type and year level (empty when none is given).
std::string WinLdGradeBandCode(std::string_view schoolType, int yearLevel);
std::string WinLdLessonKindCode(const tdaten2& plan, const WinLdExportState& state, std::size_t unit);
// The line of unit u of the prepared copy (without line end); empty for u below 1 or beyond.
std::string BuildWinLdExportLine(const tdaten2& plan, const TWinLdDaten& d, const WinLdExportState& state,
                                 std::size_t unit);
// The whole file text: every line followed by CR LF.
std::string BuildWinLdExportText(const tdaten2& plan, const TWinLdDaten& d, const WinLdExportState& state);
// Writes the file whole (temporary file, then renamed). On failure `message` gets
// "Datei kann nicht geöffnet werden!" or "Schreibfehler" with the cause.
bool WriteWinLdExportFile(const tdaten2& plan, const TWinLdDaten& d, const WinLdExportState& state,
                          const std::filesystem::path& path, std::string* message);

// Prepares the work copy once: placed lessons removed, the units of group 0 taken out of
// their couplings and deleted, ticked mergeable groups merged; the codes follow their units.
// Later calls change nothing, so a preview and the file hold the same lines.
void PrepareWinLdExportCopy(tdaten2& copy, WinLdExportState& state);

} // namespace korva::exchange
