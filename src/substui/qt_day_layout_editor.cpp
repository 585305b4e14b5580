#include "substui/qt_day_layout_editor.h"

#include "platform/dialog_service.h"
#include "printing/qt_layout_editor.h"
#include "substui/day_layout_data.h"

namespace korva {

void ShowDayLayoutEditor(QWidget* owner, Dremola2Session& session)
{
    DayLayoutData data(session);
    tdaten2* plan = data.plan();
    if (!plan)
        return;
    // An unreadable exam file leaves only the exam fields empty; the editor opens anyway.
    if (!data.examError().empty())
        platform::dialogs().message({data.examError(), {}, platform::MessageIcon::Warning});
    // The preview and the print of the editor read the day through the installed source; the
    // previous source is back when the editor has closed.
    ScopedDayDataSource installed(&data.source());
    ShowLayoutEditor(owner, *plan, true);
}

} // namespace korva
