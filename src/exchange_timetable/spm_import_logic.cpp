/*
 * Keeps the SPM folder and timetable file in the settings, checks a folder for the files it needs,
 * and hands the finished import to the adoption the UNTIS window uses too. ReadSpmLocation and
 * WriteSpmLocation are a pair: the folder is stored relative to the program folder and resolved
 * against it again.
 */
#include "exchange_timetable/spm_import_logic.h"

#include "platform/files.h"
#include "exchange_timetable/untis_conversion_logic.h"
#include "plandata/ini_file.h"
#include "plandata/basic_helpers.h"
#include "plandata/program_settings.h"

#include <system_error>

namespace korva::exchange {

namespace {

// Empty text stays empty, since a lone "/" would name the root.
std::string withSeparator(std::string text)
{
    if (!text.empty() && text.back() != '/' && text.back() != '\\')
        text += '/';
    return text;
}

} // namespace

SpmLocation ReadSpmLocation(const tnewinifile& ini, const std::filesystem::path& programFolder)
{
    SpmLocation location;
    const std::string stored = ini.ReadString(kSpmSection, "pfad", "");
    if (stored.empty()) {
        location.folder = programFolder;
    } else {
        const std::filesystem::path path = PathFromSettingsText(stored);
        location.folder = (path.is_absolute() ? path : programFolder / path).lexically_normal();
        // A trailing separator leaves an empty file name after normalizing: "spm/" under "/k"
        // gives "/k/spm/", which is cut to "/k/spm".
        if (location.folder.has_parent_path() && location.folder.filename().empty())
            location.folder = location.folder.parent_path();
    }
    const std::string file = ini.ReadString(kSpmSection, "zuorddatei", "");
    // Only a name in the folder counts; a path in the setting would lead elsewhere.
    const std::string name = PathFromSettingsText(file).filename().string();
    if (!name.empty())
        location.timetableFile = name;
    return location;
}

void WriteSpmLocation(tnewinifile& ini, const SpmLocation& location, const std::filesystem::path& programFolder)
{
    ini.WriteString(kSpmSection, "pfad",
                    MakeRelativePath(withSeparator(SettingsTextFromPath(location.folder)),
                                     withSeparator(SettingsTextFromPath(programFolder))));
    ini.WriteString(kSpmSection, "zuorddatei", location.timetableFile);
}

std::vector<std::string> SpmMissingFileLines(const std::filesystem::path& folder)
{
    std::vector<std::string> lines;
    for (const char* name : {"Lehrer.spm", "Klasse.spm", "Fach.spm"}) {
        // With the error code, a folder that cannot be read counts as lacking the file instead of
        // throwing.
        std::error_code ec;
        if (!std::filesystem::is_regular_file(platform::findFileIgnoringCase(folder, name), ec))
            lines.push_back(std::string(name) + " fehlt");
    }
    if (!lines.empty())
        lines.push_back("Suchen Sie den Ordner mit den SPM-Daten und w\xE4hlen Sie dort die gew\xFCnschte Zuord*.spm");
    return lines;
}

bool AdoptSpmPlan(tdaten2& openPlan, tdaten2& imported)
{
    return AdoptUntisPlan(openPlan, imported);
}

} // namespace korva::exchange
