/*
 * Keeps the current plan file and the list of recent files in step, so that a file becoming
 * current leaves the list. The former current file moves to entry 1 only if it still exists on
 * disk.
 */
#include "plandata/recent_files.h"

#include "plandata/program_settings.h"

#include <filesystem>
#include <system_error>

namespace korva {

void ClearRecentFiles()
{
    for (std::string& entry : programState().Settings.Datei)
        entry.clear();
}

void AddRecentFile(const std::string& fileName)
{
    if (fileName == programState().Settings.aktplan)
        return;
    auto& list = programState().Settings.Datei;
    bool listed = false;
    for (int n = 1; n <= RecentFileCount; ++n) {
        if (list[n] != fileName)
            continue;
        // Moves the entries before the hit down over it. With A current and B, C, D listed,
        // opening C gives A, B, D.
        for (int k = n; k >= 2; --k)
            list[k] = list[k - 1];
        listed = true;
    }
    if (!listed) {
        for (int k = RecentFileCount; k >= 2; --k)
            list[k] = list[k - 1];
    }
    list[1] = programState().Settings.aktplan;
    programState().Settings.aktplan = fileName;
}

void MakeCurrentPlanFile(const std::string& fileName)
{
    std::error_code ec;
    const std::string& current = programState().Settings.aktplan;
    if (!current.empty() && std::filesystem::is_regular_file(PathFromSettingsText(current), ec)) {
        AddRecentFile(fileName);
        return;
    }
    auto& list = programState().Settings.Datei;
    // Closes the gap in place: `kept` never passes n, so no unread entry is overwritten, and the
    // freed tail is cleared afterwards.
    std::size_t kept = 1;
    for (std::size_t n = 1; n <= RecentFileCount; ++n)
        if (list[n] != fileName)
            list[kept++] = list[n];
    for (; kept <= RecentFileCount; ++kept)
        list[kept].clear();
    programState().Settings.aktplan = fileName;
}

} // namespace korva
