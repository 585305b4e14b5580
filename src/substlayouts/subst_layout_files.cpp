/*
 * Turns the layout name a user gives into a file on disk, and words the message when there is
 * none. The lookup combines the candidate folders with the candidate spellings and records each
 * combination, whether or not it exists. The message function works from that record alone, so its
 * folder list follows the search.
 */
#include "substlayouts/subst_layout_files.h"

#include "plandata/program_settings.h"
#include "printing/print_menu.h"
#include "substdata/subst_context.h"

#include <algorithm>
#include <cctype>

namespace korva {

namespace {

bool EndsWithLayoutExtension(const std::string& name)
{
    if (name.size() < 3)
        return false;
    std::string tail = name.substr(name.size() - 3);
    std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return tail == ".ft";
}

} // namespace

// An empty name returns with `tried` empty, the case `LayoutNotFoundText` answers separately.
LayoutLookup FindSubstLayoutFile(const SubstContext& ctx, const std::string& name)
{
    LayoutLookup lookup;
    if (name.empty())
        return lookup;
    std::error_code ec;
    const std::filesystem::path given = PathFromSettingsText(name);
    std::vector<std::filesystem::path> names{given};
    if (!EndsWithLayoutExtension(name))
        names.push_back(PathFromSettingsText(name + ".ft"));
    std::vector<std::filesystem::path> folders;
    if (given.is_absolute()) {
        folders.push_back({});
    } else {
        folders.push_back(ctx.Optionen.vtpfad);
        if (!ctx.Programmordner.empty() && ctx.Programmordner != ctx.Optionen.vtpfad)
            folders.push_back(ctx.Programmordner);
    }
    // The first hit wins, and the data folder comes before the program folder. The loop runs on
    // after a hit so that `tried` stays complete.
    for (const std::filesystem::path& folder : folders)
        for (const std::filesystem::path& n : names) {
            const std::filesystem::path file = folder.empty() ? n : folder / n;
            lookup.tried.push_back(file);
            // The overload with an error code returns false for an unreadable path instead of
            // throwing.
            if (!lookup.found && std::filesystem::is_regular_file(file, ec)) {
                lookup.file = file;
                lookup.found = true;
            }
        }
    if (!lookup.found)
        lookup.file = lookup.tried.front();
    return lookup;
}

std::string LayoutNotFoundText(const LayoutLookup& lookup)
{
    if (lookup.tried.empty())
        return std::string(kLayoutNotFound) + ": es ist kein Druckformat angegeben.";
    std::string text = LayoutNotFoundMessage(lookup.tried.front());
    std::vector<std::filesystem::path> shown{lookup.tried.front().parent_path()};
    for (const std::filesystem::path& file : lookup.tried) {
        const std::filesystem::path folder = file.parent_path();
        if (std::find(shown.begin(), shown.end(), folder) != shown.end())
            continue;
        shown.push_back(folder);
        text += " und im Ordner " + folder.string();
    }
    // Without an added ending there is one try per folder. With it, two folders give four tries,
    // and 4 > 2 adds the remark.
    if (lookup.tried.size() > shown.size())
        text += " (auch mit der Endung .ft)";
    return text;
}

} // namespace korva
