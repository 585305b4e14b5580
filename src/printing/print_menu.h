#pragma once
// The print menus of both programs: their entries live in section "Druckmenu" of the program's
// main settings file (caption = key, value = layout file with an optional "~" and selection
// letter), so the user can add layouts of their own. This module writes the default entries,
// lists the captions a menu shows and turns an entry into what a print job needs.

#include <filesystem>
#include <string>
#include <vector>

namespace korva {

class tnewinifile;
struct tdruckformat2;

inline constexpr const char* kPrintMenuSection = "Druckmenu";
inline constexpr const char* kPrintMenuSettingsSection = "DruckmenuEinstell";
// The last item of every menu, not stored: it lets the user pick any layout file.
inline constexpr const char* kMoreLayoutsCaption = "Weitere ..";
inline constexpr const char* kLayoutNotFound = "Das Druckformat wurde nicht gefunden";
// The message with the file and the folder that were looked in, so that the user can put the
// layout there.
std::string LayoutNotFoundMessage(const std::filesystem::path& file);

// Which settings file a menu is built from.
inline constexpr int kPrintMenuPlanner = 0;
inline constexpr int kPrintMenuSubstitution = 1;
inline constexpr int kPrintMenuPlanSet = 2;

// The timetable planner's entries, written when the section has fewer than two.
void WriteDefaultPrintMenu(tnewinifile& ini);
// The substitution planner's entries, written when the section has none.
void WriteDefaultSubstitutionPrintMenu(tnewinifile& ini);
// The first four timetable entries, written when the section has none (the third menu set).
void WriteDefaultPlanPrintMenu(tnewinifile& ini);

// The captions of a menu in order, after writing the mode's defaults where the section is
// (nearly) empty; the last is "Weitere .." (in the third set only when "DruckmenuEinstell" /
// "Weitere" says so). An unknown mode gives nothing and changes nothing.
std::vector<std::string> PrintMenuCaptions(tnewinifile& ini, int mode);

// One menu item: its caption and the stored value ("Kplan.ft~k"); "Weitere .." has no value.
struct PrintMenuItem {
    std::string caption;
    std::string value;
    bool operator==(const PrintMenuItem&) const = default;
};
// The items a menu shows, as PrintMenuCaptions gives them, without writing the defaults into
// the settings: a program writes them (WriteDefaultPrintMenu) when it saves its settings.
std::vector<PrintMenuItem> PrintMenuItems(const tnewinifile& ini, int mode);
// The value of the item with the caption, looked up without its "&" first; empty when none.
std::string PrintMenuValue(const std::vector<PrintMenuItem>& items, const std::string& caption);

// One stored entry: the layout file and the letter of the records asked for ('-' none).
struct PrintMenuEntry {
    std::string layoutName;
    char letter = '-';
};
PrintMenuEntry ParsePrintMenuValue(const std::string& value);

// A caption with its first "&" (the accelerator mark) removed.
std::string StripFirstAccelerator(const std::string& caption);

// Whether a print job asks which records to print before output.
bool SelectionLetterAsks(char letter);
// The same in the substitution planner, whose menus also ask for statistics months ("T") and
// days ("V") and have no pupils to ask for.
bool SubstitutionSelectionLetterAsks(char letter);

// A name with a folder (a "\" or "/") stands as it is; a bare name is in the program folder.
// The file is found whatever the case of its name; a missing one keeps the name as given.
std::filesystem::path ResolveLayoutPath(const std::string& name, const std::filesystem::path& programFolder);

// The element whose filter set the user's choice of records goes into: the first sorting, or
// the first filter directly under the root, a page, a sorting or another filter, whose letter
// is `letter`. When there is none the root takes the letter and a full filter set and is used.
int FindSelectionElement(tdruckformat2& layout, char letter);

// Readies every element for a whole text output: running values cleared, maxima raised to
// the minimums.
void PrepareLayoutForTextOutput(tdruckformat2& layout);

} // namespace korva
