/*
 * Picks the folder a file dialog opens in, falling back from the one last used for that kind of
 * file to the plan's folder, then HOME, then the working directory. The remembered folders live in
 * one static map for the run; nothing here writes them to disk. File system queries take an error
 * code, so a failed lookup leads to the next choice instead of an exception.
 */
#include "plandata/dialog_folders.h"

#include "plandata/program_settings.h"

#include <cstdlib>
#include <map>
#include <string>
#include <system_error>

namespace korva {

namespace {

std::map<std::string, std::filesystem::path, std::less<>>& rememberedFolders()
{
    static std::map<std::string, std::filesystem::path, std::less<>> folders;
    return folders;
}

bool isFolder(const std::filesystem::path& folder)
{
    std::error_code ec;
    return !folder.empty() && std::filesystem::is_directory(folder, ec);
}

} // namespace

std::filesystem::path DialogStartFolder(std::string_view kind, const std::filesystem::path& planFile)
{
    const auto& folders = rememberedFolders();
    // The remembered folder may have been deleted since, so it is tested again before use.
    if (const auto it = folders.find(kind); it != folders.end() && isFolder(it->second))
        return it->second;
    if (!planFile.empty()) {
        std::error_code ec;
        // Made absolute first, since a bare file name has an empty parent path.
        const std::filesystem::path folder = std::filesystem::absolute(planFile, ec).parent_path();
        if (!ec && isFolder(folder))
            return folder;
    }
    const char* home = std::getenv("HOME");
    if (home && isFolder(home))
        return home;
    std::error_code ec;
    return std::filesystem::current_path(ec);
}

void RememberDialogFolder(std::string_view kind, const std::filesystem::path& chosenFile)
{
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::absolute(chosenFile, ec).parent_path();
    if (!ec && !folder.empty())
        rememberedFolders()[std::string(kind)] = folder;
}

std::filesystem::path OpenPlanFile()
{
    const std::filesystem::path file = PathFromSettingsText(programState().Settings.aktplan);
    std::error_code ec;
    return !programState().Settings.aktplan.empty() && std::filesystem::is_regular_file(file, ec) ? file : std::filesystem::path();
}

void ForgetDialogFolders()
{
    rememberedFolders().clear();
}

} // namespace korva
