#pragma once
// What the WinLD export wizard decides: the hints of its six steps, the WinLD files and the
// comparison file read for the export, the units of a selection, the kinds of special lesson
// with their codes, and the preview and file, each made from a fresh prepared copy of the plan
// so that what was chosen after an earlier preview counts.

#include "exchange_admin/winld_import_file.h"

#include <filesystem>
#include <string>
#include <vector>

namespace korva {
struct tdaten2;
}

namespace korva::exchange {

inline constexpr int kWinLdExportSteps = 6;

std::vector<std::string> WinLdExportHints(int step);
// The item of a kind of special lesson as the tabs show it (kinds 1-9 and 11-19).
std::string WinLdKindItem(int kind);

// The export identifier table read from the comparison file; the memo line.
std::string LoadWinLdExportComparisonFile(TWinLdDaten& d, const std::string& file);
// stdplan.txt, stdfach.txt, stdlehr.txt and stdklas.txt of the folder, each when it exists.
void ReadWinLdFilesForExport(TWinLdDaten& d, const std::filesystem::path& folder);
// Each entry learns the number of its WinLD name; every plan name without entry gets one.
void CompleteWinLdExportMap(const tdaten2& plan, TWinLdDaten& d);

// Units and classes empty, teachers and subjects full.
void ResetWinLdSelection(WinLdSelection& s);
// The units whose class, teacher and subject all lie in the selection's sets.
TAuswahlMenge UnitsOfWinLdSelection(const tdaten2& plan, const WinLdSelection& s);

// Takes the working selection over into a kind: the unit leaves every other kind and gets the
// kind's code (kind 19: the first character of the symbol). The German refusal, or empty.
std::string TakeOverWinLdKind(WinLdExportState& state, int kind, const WinLdSelection& working,
                              const std::string& symbol);

// School 1 and 2 preset from the first WinLD class's code and the first WinLD subject's code.
void PresetWinLdSchoolData(const tdaten2& plan, const TWinLdDaten& d, WinLdSchoolData& school);

// The lines of the preview and the file, from a prepared copy of `plan`.
std::vector<std::string> WinLdExportPreview(const tdaten2& plan, const TWinLdDaten& d, const WinLdExportState& state);
bool WriteWinLdExport(const tdaten2& plan, const TWinLdDaten& d, const WinLdExportState& state,
                      const std::filesystem::path& file, std::string* message);

} // namespace korva::exchange
