#pragma once
// What the SPM window decides: where its folder and timetable file are kept in the settings,
// which of the needed files a folder lacks, and the taking over of the imported plan.

#include <filesystem>
#include <string>
#include <vector>

namespace korva {
class tnewinifile;
struct tdaten2;
}

namespace korva::exchange {

inline constexpr const char* kSpmSection = "SPM";

struct SpmLocation {
    std::filesystem::path folder;
    std::string timetableFile = "Zuord999.spm";
};

// "pfad" (relative to the program folder) and "zuorddatei"; the program folder and
// "Zuord999.spm" when they are missing.
SpmLocation ReadSpmLocation(const tnewinifile& ini, const std::filesystem::path& programFolder);
void WriteSpmLocation(tnewinifile& ini, const SpmLocation& location, const std::filesystem::path& programFolder);

// One memo line for each of "Lehrer.spm", "Klasse.spm", "Fach.spm" the folder lacks, and then
// the hint where to look; nothing when all are there.
std::vector<std::string> SpmMissingFileLines(const std::filesystem::path& folder);

// Replaces the open plan by the imported one. False, with both plans as they were, when the
// copy could not be made.
bool AdoptSpmPlan(tdaten2& openPlan, tdaten2& imported);

} // namespace korva::exchange
