#pragma once
// The rules of the main plan window that need no widget: how it divides its width and sizes its
// command box, which remark a remark field shows and hints at, the hints over plan cells, the
// partial-class tabs, the mapping of list kinds and test bits when the active side changes, the
// keys of a drop, and the stepping keys "l" and "k". The window applies them to its controls.

#include <cstdint>
#include <string>
#include <vector>

namespace korva {

struct tdaten2;

namespace mainplan {

// --- layout ---

// Widths of the middle column, of each plan column and of the unit list.
struct PanelWidths {
    int navBreite = 0;
    int planBreite = 0;
    int unitListWidth = 0;
};
// A quarter of the window width, 80..360, for the middle column; the plans share the rest.
// The unit list takes half the middle column (a third in analysis mode) less 4.
PanelWidths LayoutPanelWidths(int windowWidth, bool analysisMode);

// Widths of the command box and of its buttons, row by row, for a middle column whose client
// width is `navClientWidth`. The arrow and letter buttons are `letter` wide.
struct CommandBoxLayout {
    int boxWidth = 0;
    int letter = 0;
    // row 1 after the two arrow buttons
    int modeBox = 0, testButton = 0, stackButton = 0;
    // row 2 after the four letter buttons "R", "G", "S", "L"
    int analyse = 0, roomButton = 0;
    // row 3 after the three letter buttons (delete, fix, lock)
    int swapButton = 0, plannerButton = 0;
    // row 4 after the two letter buttons "E", "D"
    int testCheck = 0, problemsCheck = 0;
};
CommandBoxLayout LayoutCommandBox(int navClientWidth);

// The caption cut to what fits: `width` / `pixelsPerChar` characters (at least none).
std::string FitCaption(const std::string& caption, int width, int pixelsPerChar);

// Height of the teacher remark strip for a tab height.
int RemarkStripHeight(int tabHeight);
// The client height the teacher plan and its remark strip need; never less than `current`.
int MinimumClientHeight(int current, int rows, int rowHeight, int lineWidth, int stripHeight, int bevel);
// The window height at opening when the remark strips are shown: periods + 1 rows of the
// teacher plan, the strip and 60 pixels; never less than `current`.
int OpeningWindowHeight(int current, int periods, int rowHeight, int stripHeight);

// --- remark fields ---

enum class RemarkOwner { Teacher, Class };

// The remark number a field shows: 1 (`Bemerkung`, 255 characters) or 2 (`Zusatzinfo`, 100).
// The text typed into the field, cut to what the shown remark holds.
std::string CutRemark(const std::string& text, int remarkNumber);
// The hint of a remark field while it shows remark `shown`; `ownHint` when the other remark
// has nothing to say.
std::string RemarkFieldHint(RemarkOwner owner, int shown, const std::string& remark1, const std::string& remark2,
                            const std::string& ownHint);

// --- hints over plan cells ---

// Lines for the classes related to `klasse` whose entry at `slot` lies outside the shown
// class's coupling there, followed, for an unknown teacher ("?..."), by the teachers free at
// all slots of that unit. Empty when there is nothing to say.
std::string ClassCellHint(const tdaten2& plan, int klasse, int slot);
// The clock times of the teacher's entry at the slot in its class's time grid; empty without
// time grids or without an entry.
std::string TeacherCellHint(const tdaten2& plan, int teacher, int slot);

// --- partial-class tabs ---

struct ClassTabs {
    std::vector<int> classes; // class numbers, one per tab; empty: no tabs
    int selected = -1;        // index of the shown class's tab
};
// A main class with partial classes shows itself and them; a partial class shows its parent
// and the parent's partial classes with its own tab selected.
ClassTabs BuildClassTabs(const tdaten2& plan, int klasse);
// The classes the automatic pool of the main plan window places together: a main class with
// its partial classes, a partial class with its parent's partial classes (itself among them).
std::vector<int> AutomaticPoolClasses(const tdaten2& plan, int klasse);

// --- switching sides ---

// A list kind of the info or unit list mapped to the side now active (class side: teacher kinds
// to class kinds, teacher side the reverse); other kinds stay.
int MapListKind(int kind, bool classSideActive);
// With "Testanpassung" on and exactly one of the class (bit 0) and teacher (bit 1) tests set,
// both bits flip so that the active side's test stays on; otherwise the word is unchanged.
std::uint32_t TestsAfterSideChange(std::uint32_t tests, bool testanpassung);
// A colour-mode menu item: the mode becomes `value`, or 0 when it already was `value`.
int ToggleColourMode(int current, int value);

// --- drops ---

// The keys held at a drop as the placing rules name them. AltGr counts as Ctrl+Alt, as the key
// reports itself on the keyboards the rules were made for.
struct DropKeys {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
};
DropKeys MapDropKeys(bool shift, bool control, bool alt, bool altGr);

// The first slot of the entity's plan (kind 1 class, 2 teacher) holding a lesson of the unit's
// coupling; 0 when none.
int FindCouplingSlot(const tdaten2& plan, int kind, int entity, int unit);

// --- stepping keys ---

// Key "l": the next teacher after `teacher` in number order (continuing with 1) who teaches the
// class; 0 when the search comes back to `teacher` without one.
int NextTeacherOfClass(const tdaten2& plan, int klasse, int teacher);
// Key "k": the next class after `klasse` taught by the teacher; 0 when none.
int NextClassOfTeacher(const tdaten2& plan, int teacher, int klasse);

} // namespace mainplan
} // namespace korva
