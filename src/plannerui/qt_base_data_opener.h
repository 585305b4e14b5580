#pragma once
// Opening the base-data editor from the planner's windows: while it is open the program knows
// it (GrundformOffen) and the autosave waits, and afterwards every view shows the changed base
// data.

class QWidget;

namespace korva {

struct tdaten2;

// Mode 0 opens the page stored last, mode 2 the teachers page on teacher `index`.
void OpenBaseDataEditor(tdaten2& plan, int mode, int index, QWidget* owner);

} // namespace korva
