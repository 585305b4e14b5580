#pragma once
// Where the substitution planner finds a print layout that the user names: the print commands of
// the main window and the export profiles look alike, so that "vert_kl" means the same file in
// both.

#include <filesystem>
#include <string>
#include <vector>

namespace korva {

class SubstContext;

struct LayoutLookup {
    std::filesystem::path file; // the layout found, else the first place it was looked for
    bool found = false;
    std::vector<std::filesystem::path> tried; // every file looked for, in order
};

// A full path is taken as it is. Any other name (".ft" may be left off) is looked for in the
// data folder, then beside the program, where the standard layouts lie.
LayoutLookup FindSubstLayoutFile(const SubstContext& ctx, const std::string& name);

// "Das Druckformat wurde nicht gefunden: <name>" with every folder it was looked for in.
std::string LayoutNotFoundText(const LayoutLookup& lookup);

} // namespace korva
