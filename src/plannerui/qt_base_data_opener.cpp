#include "plannerui/qt_base_data_opener.h"

#include "plannerui/planner_state.h"

#include "basedata/qt_base_data_editor.h"

#include "plandata/form_messages.h"

namespace korva {

void OpenBaseDataEditor(tdaten2& plan, int mode, int index, QWidget* owner)
{
    GrundformOffen = true;
    BroadcastFormMessage(MsgAutosaveErlaubt, 0, 0);
    RunBaseDataEditor(plan, mode, index, owner);
    GrundformOffen = false;
    BroadcastFormMessage(MsgAutosaveErlaubt, 1, 0);
    BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);
}

} // namespace korva
