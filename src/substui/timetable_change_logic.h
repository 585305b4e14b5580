#pragma once
// "Stundenplanwechsel" as plain logic: from a date on, a new plan file takes over from the
// timetable valid on the working date. The old entry ends the day before, a new entry covers the
// rest of its period, the day files and statistics sections of the later dates move to the new
// timetable digit and the permanent plan is split between the two. The files of the data folder
// and the statistics move together or not at all: a rename that fails puts back those already
// made, and nothing of the timetable list or the statistics changes.
//
// Also the names of the backups written before a reorganisation.

#include "substdata/day_numbers.h"
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace korva {

class SubstContext;
class tnewinifile;
struct tstundenplaninfo;

// "yymmdd" of a day number ("000000" when it does not decode).
std::string FormatYyMmDd(std::int32_t date);

// Where the backups before a reorganisation go: the folder of the text-export file when that
// folder exists, else the data folder.
std::filesystem::path ReorganisationBackupFolder(const std::filesystem::path& exportFile,
                                                 const std::filesystem::path& dataFolder);
// stem + yymmdd + ".txt"; when that file exists in the folder, the first free stem + yymmdd +
// n + ".txt" (n = 1, 2, ...). The file name only.
std::string NumberedBackupName(const std::filesystem::path& folder, const std::string& stem, std::int32_t today);

inline constexpr const char* kBackupOldSchoolYear = "Sicherung_altes_Schuljahr_";
inline constexpr const char* kBackupBeforeReorganisation = "Sicherung_vor_Neuorganisation_";
inline constexpr const char* kBackupBeforeTimetableChange = "VorPlanwechsel_";

// "VorPlanwechsel_" + yymmdd + ".txt": one a day, a later one replaces it.
std::string TimetableChangeBackupName(std::int32_t today);

// The line under the old plan file: "gültig von <date> bis <date>", either part left out when
// not set, "gültig universell" when neither is.
std::string DescribeValidity(const tstundenplaninfo& entry);
// The label behind the date box: "bis " + the old end, empty for an open end.
std::string DescribeOldEnd(const tstundenplaninfo& entry);

// OK is offered only for a date strictly inside the old period and a named new plan file.
bool CanChangeTimetable(const tstundenplaninfo& old, std::int32_t date, const std::string& newFile);

// The lowest timetable index other than `old` whose file key in section "Stundenplaene" of the
// settings is missing or empty; -1 when all are taken.
int FindUnusedPlanKey(const SubstContext& ctx, const tnewinifile* settings, std::size_t old);

// Renames one file; false when it did not happen. Tests put a failing one in.
using FileRename = std::function<bool(const std::filesystem::path& from, const std::filesystem::path& to)>;
bool RenameFile(const std::filesystem::path& from, const std::filesystem::path& to);

struct TimetableChangeRequest {
    std::size_t oldIndex = 0;
    std::int32_t date = 0;
    std::string newFile;
    // Written before anything changes; empty writes none.
    std::filesystem::path backupFile;
};

struct TimetableChangeResult {
    bool done = false;
    std::size_t newIndex = 0;
    // Why it was refused, or what went wrong after the data had moved (in German).
    std::string message;
    // The day files moved, by their new names.
    std::vector<std::string> moved;
};

// Carries out the change on the timetable list of the context, the settings object
// (ctx.VertretIni), the day files of the data folder and the statistics file held in memory,
// which is written at once so that it matches the files. The caller has saved everything before
// and closes all timetables afterwards.
TimetableChangeResult ChangeTimetable(SubstContext& ctx, tnewinifile& statistics, const TimetableChangeRequest& request,
                                      const FileRename& rename = RenameFile);

} // namespace korva
