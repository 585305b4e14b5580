#pragma once
// The undo dialog's logic: the text of one undo record, the lines of the newest action, and the
// question before an undo. The same dialog, with other captions, lists the conflicts of a
// placement. The window itself (`TUndoDlg`) lives with the windows and is reached through a
// presenter, so that the logic shows it without knowing the window library.

#include "placement/placement_services.h"

#include <functional>
#include <string>
#include <vector>

namespace korva {

struct tdaten2;
struct TUndoEintrag;

// Name of the dialog in modal requests to the dialog service.
inline constexpr const char* kUndoDialogName = "TUndoDlg";
// The line whose width in the list's font is the standard column width.
inline constexpr const char* kUndoStandardLine = "L\xF6schen Mo 2 LLLL kkkk xxxxxxxxxxxxxxxxxx";
// More lines than this are shown in two columns.
inline constexpr int kUndoLinesPerColumn = 20;

// What one showing of the dialog lists and offers.
struct UndoDialogContent {
    std::string caption = "Undo";
    std::string okCaption = "R\xFC" "ckg\xE4ngig machen";
    std::string cancelCaption = "Abbrechen";
    int columnWidth = 0; // pixels; 0 = the width of `kUndoStandardLine` in the list's font
    int columns = 1;
    std::vector<std::string> lines;

    // Column width (or 0 for the standard width), one column or two for more than 20 lines,
    // and an empty list.
    void Prepare(int lineCount, int width);
};

// Shows the dialog modally and returns true when its OK button was chosen. The window library
// installs the presenter; without one the content itself goes to the dialog service as the
// modal window named `kUndoDialogName` (result 1 = OK).
// (The presenter is one of the installed services, placement_services.h.)
void SetUndoDialogPresenter(UndoDialogPresenter presenter);
bool ShowUndoDialog(UndoDialogContent& content);

// One line for an undo record: "Löschen"/"Setzen", the slot, and the lesson, entry or room.
std::string DescribeUndoEntry(const tdaten2& plan, const TUndoEintrag& record);
// The lines of the newest action in the undo ring, newest record first; empty without a ring or
// when the newest record is empty.
std::vector<std::string> DescribeLastUndoAction(const tdaten2& plan);

// Shows the newest action and asks; true when the user chose "Rückgängig machen". False
// without a ring or when the newest record is empty. The caller then takes the action back
// with `UndoLastStep`(plan, -1) of plandata/undo_ring.h; callers that also hold the lesson
// stack's open flag need not pass it, since undo reads only the records.
bool ConfirmUndoLastStep(const tdaten2& plan);

} // namespace korva
