/*
 * Recognises day files by the pattern of their names, spells such names out for the user, and
 * deletes listed ones from the data folder.
 */
#include "substui/backup_import_logic.h"

#include "substdata/subst_context.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace korva {
namespace {

// The length is tested first, so the fixed positions after it exist; yv3010924.vt passes.
bool isDayFileName(const std::string& name)
{
    return name.size() == 12 && name[0] == 'y' && name[1] == 'v' && name.ends_with(".vt") &&
           std::all_of(name.begin() + 3, name.begin() + 9, [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

std::string DescribeDayFileName(const std::string& name)
{
    if (!isDayFileName(name))
        return name;
    const std::string digits = name.substr(3, 6);
    std::string text = "Plan ";
    text += name[2];
    text += ' ';
    if (digits == "000000")
        return text + "Dauerplan";
    // The name yv3010924.vt becomes "Plan 3 Tagesplan 01.09.24".
    return text + "Tagesplan " + digits.substr(0, 2) + "." + digits.substr(2, 2) + "." + digits.substr(4, 2);
}

std::size_t DeleteListedDayFiles(SubstContext& ctx, const std::vector<std::string>& names)
{
    std::size_t deleted = 0;
    for (const std::string& name : names) {
        // Names come from a listing of the data folder; anything else is not ours to delete.
        if (!isDayFileName(name) || !ctx.MayWriteSharedData())
            continue;
        // The error code keeps a failing deletion from throwing, so the remaining names still get
        // their turn; a file already gone is not counted.
        std::error_code ec;
        if (fs::remove(ctx.Optionen.vtpfad / name, ec))
            ++deleted;
    }
    return deleted;
}

} // namespace korva
