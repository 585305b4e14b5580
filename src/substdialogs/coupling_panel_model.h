#pragma once
// The coupling display beside the substitution grid as plain logic: for a selected entry of a
// coupled lesson, the coupling's teachers as rows and its classes as columns, each cell with the
// subject, the substitute (red) or "----", the mark and the pupil count; the day entry behind a
// cell; the panel's menu (mark, split or merge, couple the marked entries to a teacher); and the
// context menu of the substitution grid. The widget qt_coupling_panel shows it.

#include "substdata/substitute_assignment.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace korva {

class SubstContext;
struct TTagesplan;

// Kinds that are never marked nor shown in the panel: absence, supervision, special hour.
inline constexpr std::uint32_t kUnmarkableEntry = 0x2880;

struct CouplingCell {
    std::string text;
    bool hasUnit = false;
    bool available = false; // the unit exists and its class is not absent in the slot
    bool substituted = false; // red text
    bool marked = false;
    bool greyText = false;
};

struct CouplingPanel {
    std::size_t entry = 0; // 0: the panel is hidden
    std::vector<std::size_t> classes; // columns
    std::vector<std::size_t> teachers; // rows
    std::string corner;
    std::vector<std::string> columnHeads;
    std::vector<std::string> rowHeads;
    std::vector<std::vector<CouplingCell>> cells; // [row][column]
};

// The panel for the entry (none when the option is off or the entry has no coupled lesson).
CouplingPanel BuildCouplingPanel(const SubstContext& ctx, const TTagesplan& day, std::size_t entry, bool option);
// The day entry of a body cell (row and column from 0), 0 when none.
std::size_t EntryForCouplingCell(const SubstContext& ctx, const TTagesplan& day, const CouplingPanel& panel, int row,
                                 int column);

struct CouplingMenu {
    std::size_t entry = 0; // of the cell
    bool markVisible = false;
    std::string markCaption; // "Markieren" or "Markierung aufheben"
    bool splitVisible = false;
    std::string splitCaption; // "Einheit splitten" or "Einheit wieder zusammenführen"
    std::size_t teacherToCouple = 0;
    bool coupleVisible = false; // "Markierte Einheiten ankoppeln"
};
CouplingMenu PrepareCouplingMenu(const SubstContext& ctx, const TTagesplan& day, const CouplingPanel& panel, int row,
                                 int column);
// Toggles the mark of an entry that may be marked; false when it may not.
bool ToggleEntryMark(TTagesplan& day, std::size_t entry);
// "Splitten": a split entry is merged again, any other split by its coupling's classes.
void SplitOrMergeEntry(SubstContext& ctx, TTagesplan& day, std::size_t entry);
// "Markierte Einheiten ankoppeln": the teacher becomes the substitute of every marked entry as
// one undo step; the marks are cleared afterwards. False when nothing was assigned.
bool CoupleMarkedEntries(SubstContext& ctx, TTagesplan& day, std::size_t teacher, bool cellHasEntry,
                         SubstitutionWarnings& warnings);

// The context menu of the substitution grid for an entry.
struct SubstitutionPopup {
    bool markVisible = false;
    bool unmarkVisible = false;
    bool splitVisible = false;
    bool mergeVisible = false;
    bool supervisionVisible = false;
    std::string supervisionCaption;
};
SubstitutionPopup PrepareSubstitutionPopup(const TTagesplan& day, std::size_t entry);

// The context menu of the absence grid: in a period column ('S') the two items "einschließlich
// Pause davor" and "einschließlich Pause danach", each checked while the absence takes in that
// break; in other columns (and outside them, code ' ') neither item.
struct AbsencePopup {
    bool breakItemsVisible = false;
    bool breakBeforeChecked = false;
    bool breakAfterChecked = false;
};
AbsencePopup PrepareAbsencePopup(const TTagesplan& day, std::size_t entry, char code);
// Toggles whether the absence takes in the break before (or after) its periods: one undo step,
// the entry marked new when it is used and the day changed.
void ToggleAbsenceBreak(SubstContext& ctx, TTagesplan& day, std::size_t entry, bool before);

} // namespace korva
