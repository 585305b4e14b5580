#pragma once
// The list of timetables with their validity periods, the teaching phases and the school year
// with its holidays, kept in ini sections: "Stundenplaene" and "Unterrichtsphasen" in the
// settings file and in the timetable list file `planinfo.vt` of the data folder (which the
// timetable planner reads to know the timetables), "Schuljahr" in the settings file only.

#include "plandata/auswahlmenge.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace korva {

struct tdaten2;
struct TSchuljahr;
class SubstContext;
class tnewinifile;

inline constexpr const char* kPlanInfoFileName = "planinfo.vt";

// Reads "Stundenplaene" (file names expanded against the program folder) and the phases.
void LoadPlanListFromSettings(SubstContext& ctx);
// Writes both sections with file names relative to the program folder; nothing in sandbox mode.
void SavePlanListToSettings(SubstContext& ctx);
// Writes data folder + "planinfo.vt" (and the backup copy) while this workstation may write.
// A file that cannot be written is warned about; false then.
bool SavePlanInfoFile(SubstContext& ctx);
// The text of "planinfo.vt" (CR LF lines), built from memory.
std::string BuildPlanInfoText(SubstContext& ctx);
// Reads a timetable list file into the timetable table and the phases (file names as stored);
// false when it cannot be read.
bool ReadPlanInfoFile(SubstContext& ctx, const std::filesystem::path& file);
// The same from an ini object already loaded.
void ReadPlanListSections(SubstContext& ctx, const tnewinifile& ini, bool expandNames);

void LoadSchoolYear(SubstContext& ctx);
void SaveSchoolYear(SubstContext& ctx);
void LoadTeachingPhases(SubstContext& ctx);
void SaveTeachingPhases(SubstContext& ctx);

// "@" every day; "ddmmyy|" ... exactly these days; "@@-|" + such a list every day but these.
std::string FormatPhaseDaysText(const tdaten2* plan, const TSchuljahr& year, const TAuswahlMenge& days);
void ParsePhaseDaysText(const TSchuljahr& year, std::string_view text, TAuswahlMenge& days);

} // namespace korva
