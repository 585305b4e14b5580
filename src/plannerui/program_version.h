#pragma once
// The version of the program file, shown in the first caption and the about box, and its date.

#include <cstdint>
#include <filesystem>
#include <string>

namespace korva {

struct ProgramFileVersion {
    std::uint16_t major = 0;
    std::uint16_t minor = 0;
    std::uint16_t release = 0;
    std::uint16_t build = 0;
};

// False when the program carries no version; otherwise true with its four numbers.
bool GetProgramFileVersion(ProgramFileVersion& version);
// major * 1000 + minor * 10 + release; 0 without a version.
std::uint16_t ProgramVersionNumber();
// "major.minor.release"; empty without a version.
std::string ProgramVersionText();
// The program file's modification date as "dd.mm.yyyy"; empty when it cannot be read.
std::string ProgramFileDateText();

// The arithmetic behind the three above.
std::uint16_t VersionNumberOf(const ProgramFileVersion& version);
std::string VersionTextOf(const ProgramFileVersion& version);
// The file's modification date in local time as "dd.mm.yyyy"; empty when it cannot be read.
std::string FileDateText(const std::filesystem::path& file);

} // namespace korva
