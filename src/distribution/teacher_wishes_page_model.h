#pragma once
// The page "Lehrerwünsche" of the teaching-load window without its controls: wishes entered
// for many teachers at once from the chosen sets, typed wish lines, the display filter of the
// list and the edit of one line. It works on the shared wish list.

#include "plandata/auswahlmenge.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace korva {

struct tdaten2;

// The choices of "Wunschart".
enum class WishEntryKind { Classes = 0, YearLevels = 1, Leadership = 2, LeadershipYears = 3 };

struct WishEntryInput {
    WishEntryKind kind = WishEntryKind::Classes;
    TAuswahlMenge teachers;
    TAuswahlMenge subjects;
    TAuswahlMenge classes;
    TAuswahlMenge years; // member y + 1 stands for year level y
    bool allSubjects = false;
    int valueItem = 2;   // item of the value choice, -1 none
    int schoolType = 0;  // 0 every school type
};

// The wish value of an item of the value choice: 3, 2, 1, -1, -2, -3; 0 for no item.
int WishValueOfItem(int item);
// Adds the wishes for every chosen teacher; returns how many were added.
std::size_t EnterWishesFromFilters(const tdaten2& plan, const WishEntryInput& input);

// Display modes: 0 all, 2 teachers, 1 classes, 4 subjects, 150 year levels.
struct WishDisplayFilter {
    int mode = 0;
    TAuswahlMenge set;
};
bool IsWishShown(const tdaten2& plan, std::size_t wish, const WishDisplayFilter& filter);
std::vector<std::size_t> ShownWishes(const tdaten2& plan, const WishDisplayFilter& filter);

// The display mode of each choice of "Art des Anzeigefilters" in item order: 0, 2, 1, 4, 150.
int WishDisplayModeOfItem(int item);
// A click on a teacher of the page's teacher list: only that teacher is shown.
WishDisplayFilter TeacherDisplayFilter(std::size_t teacher);
// The lines the list shows under the filter, in list order.
std::vector<std::string> ShownWishLines(const tdaten2& plan, const WishDisplayFilter& filter);
// Writes the shown lines whole to the file; the list in memory stays as it is. False when the
// file could not be written.
bool SaveShownWishes(const tdaten2& plan, const WishDisplayFilter& filter, const std::filesystem::path& file);
// The popup entry on the list: the line followed by " löschen".
std::string WishPopupCaption(const std::string& line);
// Deletes the first wish whose line is exactly `line`; false when there is none.
bool DeleteFirstWishWithLine(const std::string& line);

// Appends the valid lines (empty ones dropped); returns the refused lines in their order and
// puts the long German error text of each into `errors`.
std::vector<std::string> AddTypedWishLines(const tdaten2& plan, const std::vector<std::string>& lines,
                                           std::vector<std::string>& errors);
// The edited line replaces the wish; an empty result when done, else the German error text
// (and the wish is left as it was).
std::string ChangeWishLine(const tdaten2& plan, std::size_t wish, std::string_view line);

// The status bar text: the wish file, two blanks, the count and " Einträge".
std::string WishStatusText(const std::string& wishFile);

} // namespace korva
