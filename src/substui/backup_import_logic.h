#pragma once
// What the import dialog ("Import-Information") shows and does after a backup was read: the
// day-file names as the user reads them, and deleting the listed files the user gave up.

#include <cstddef>
#include <string>
#include <vector>

namespace korva {

class SubstContext;

// "yv" + digit + ddmmyy + ".vt" as "Plan <digit> Tagesplan dd.mm.yy", "Plan <digit> Dauerplan"
// for the date part "000000"; other names as they are.
std::string DescribeDayFileName(const std::string& name);

// Deletes the named day files from the data folder, while this workstation may write and only
// names of day files (no path parts); the number deleted.
std::size_t DeleteListedDayFiles(SubstContext& ctx, const std::vector<std::string>& names);

} // namespace korva
