/*
 * Reads the version the build wrote into the program and turns it into a number or a text, and
 * formats a file's modification date. The two public version functions both go through
 * GetProgramFileVersion() and fall back to 0 or an empty text when it returns false.
 */
#include "plannerui/program_version.h"

#include "platform/project_version.h"

#include <sys/stat.h>

#include <cstdio>
#include <ctime>

namespace korva {

bool GetProgramFileVersion(ProgramFileVersion& version)
{
    // Linux programs have no version resource; the build writes the project's version in.
    const platform::ProjectVersion project = platform::projectVersion();
    version = ProgramFileVersion{static_cast<std::uint16_t>(project.major), static_cast<std::uint16_t>(project.minor),
                                 static_cast<std::uint16_t>(project.patch), 0};
    return true;
}

std::uint16_t VersionNumberOf(const ProgramFileVersion& version)
{
    // Version 2.3.4 gives 2 * 1000 + 3 * 10 + 4 = 2034; build is left out.
    return static_cast<std::uint16_t>(version.major * 1000 + version.minor * 10 + version.release);
}

std::string VersionTextOf(const ProgramFileVersion& version)
{
    return std::to_string(version.major) + "." + std::to_string(version.minor) + "." + std::to_string(version.release);
}

std::uint16_t ProgramVersionNumber()
{
    ProgramFileVersion version;
    return GetProgramFileVersion(version) ? VersionNumberOf(version) : 0;
}

std::string ProgramVersionText()
{
    ProgramFileVersion version;
    return GetProgramFileVersion(version) ? VersionTextOf(version) : std::string();
}

std::string FileDateText(const std::filesystem::path& file)
{
    struct stat st {};
    if (file.empty() || ::stat(file.c_str(), &st) != 0)
        return {};
    std::tm local {};
    if (!::localtime_r(&st.st_mtime, &local))
        return {};
    char text[40];
    // tm_mon counts from 0 and tm_year from 1900: day 5, month 2, year 124 gives "05.03.2024".
    std::snprintf(text, sizeof text, "%02d.%02d.%04d", local.tm_mday, local.tm_mon + 1, local.tm_year + 1900);
    return text;
}

std::string ProgramFileDateText()
{
    // On Linux this link leads to the running program, and stat() follows it to the real file.
    return FileDateText("/proc/self/exe");
}

} // namespace korva
