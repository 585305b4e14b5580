/*
 * Runs the base-data editor with GrundformOffen set and the autosave held back. Both are put back
 * once RunBaseDataEditor() returns, and the refresh goes out last, when the editor already counts
 * as closed.
 */
#include "plannerui/qt_base_data_opener.h"

#include "plannerui/planner_state.h"
#include "plannerui/plannerui_services.h"

#include "basedata/qt_base_data_editor.h"

#include "plandata/form_messages.h"

namespace korva {

void OpenBaseDataEditor(tdaten2& plan, int mode, int index, QWidget* owner)
{
    plannerServices().GrundformOffen = true;
    BroadcastFormMessage(MsgAutosaveErlaubt, 0, 0);
    RunBaseDataEditor(plan, mode, index, owner);
    plannerServices().GrundformOffen = false;
    BroadcastFormMessage(MsgAutosaveErlaubt, 1, 0);
    BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);
}

} // namespace korva
