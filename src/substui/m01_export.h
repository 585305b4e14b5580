#pragma once
// The export of each teacher's extra and cancelled hours per month of the school year into a
// semicolon-separated file that the state's salary programs (MARB, M.01 module W) import. The
// settings live in section "M01" of the settings file; the save of all data writes the file
// again when the automatic export is on.

#include "platform/files.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace korva {

class SubstContext;
class tnewinifile;
struct tdaten2;
struct TMehrarbeitsstatistik;

struct M01ExportSettings {
    std::string Pfad = "M01.txt"; // relative names start from the program folder
    bool autosave = false;
};

M01ExportSettings LoadM01Settings(const tnewinifile& settings);
void SaveM01Settings(tnewinifile& settings, const M01ExportSettings& values);

// The first day of September of the school year holding `today`.
std::int32_t M01SchoolYearStart(std::int32_t today);
// The whole file text: the header and one line per teacher row of the table (short name, the
// family name when `plan` knows the short name, plus hours September..August, minus hours
// September..August; "0" for a month the table has no column for).
std::string BuildM01ExportText(const TMehrarbeitsstatistik& stat, const tdaten2* plan, std::int32_t today);
// Where the file goes: the settings' path, relative ones inside the program folder.
std::filesystem::path M01ExportPath(const SubstContext& ctx, const M01ExportSettings& values);
// Writes the file whole for the context's today; the cause in the result when it failed.
platform::FileResult WriteM01ExportFile(const SubstContext& ctx, const TMehrarbeitsstatistik& stat,
                                        const tdaten2* plan, const M01ExportSettings& values);
// The warning for a failed export.
std::string M01ExportFailureText(const std::filesystem::path& path, const platform::FileResult& result);

inline constexpr const char* kM01ExportDone = "Die Exportdatei nach MARB bzw. M.01 wurde erstellt.";

} // namespace korva
