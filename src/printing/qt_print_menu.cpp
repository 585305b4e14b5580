#include "printing/qt_print_menu.h"

#include "platform/qt_text.h"
#include "printing/print_menu.h"

#include <QAction>
#include <QMenu>

namespace korva {

void BuildPrintMenu(QMenu& menu, tnewinifile& ini, int mode, const std::function<void(const QString& caption)>& handler)
{
    if (mode != kPrintMenuPlanner && mode != kPrintMenuSubstitution && mode != kPrintMenuPlanSet)
        return;
    BuildPrintMenu(menu, PrintMenuCaptions(ini, mode), handler);
}

void BuildPrintMenu(QMenu& menu, const std::vector<std::string>& captions,
                    const std::function<void(const QString& caption)>& handler)
{
    menu.clear();
    for (const std::string& caption : captions) {
        const QString text = platform::toQString(caption);
        QAction* item = menu.addAction(text);
        // Captions of user entries may hold "&" for an accelerator; the handler looks the entry
        // up again by the caption as stored.
        QObject::connect(item, &QAction::triggered, &menu, [handler, text] { handler(text); });
    }
}

} // namespace korva
