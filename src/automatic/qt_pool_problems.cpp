#include "automatic/qt_pool_problems.h"

#include "planviews/qt_coloured_list_boxes.h"
#include "planviews/qt_info_window.h"
#include "platform/dialog_service.h"

#include "platform/qt_text.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>

namespace korva {

PoolProblemChoice RunPoolProblemWindow(const std::vector<std::string>& lines)
{
    TInfoForm form;
    form.setWindowTitle(QStringLiteral("Probleme beim Setzen"));
    form.HideOnClose = false;
    form.SetModalRun(true);
    form.CheckBox1()->setText(QStringLiteral("Diese Probleme nicht mehr anzeigen."));
    form.CheckBox1()->setVisible(true);
    form.ShowStoredProblemsMenu(true);
    TFListbox* list = form.FListbox1();
    QFont font = list->font();
    font.setBold(true);
    list->setFont(font);
    list->ClearItems();
    // A problem names its units and classes: the lines are long and must be read whole. The
    // window widens to the longest (as far as the screen allows) and scrolls the rest; the
    // list sizes each line for itself, not all as its first.
    list->setUniformItemSizes(false);
    const QFontMetrics metrics(font);
    int widest = 0;
    for (const std::string& line : lines) {
        list->AddColoredItem(line, colors::Red, colors::WindowBackground, colors::WindowBackground, 0);
        widest = std::max(widest, metrics.horizontalAdvance(platform::toQString(line)));
    }
    int room = widest + 4 * list->frameWidth() + list->verticalScrollBar()->sizeHint().width() + 40;
    if (const QScreen* screen = form.screen())
        room = std::min(room, screen->availableGeometry().width());
    if (room > form.width())
        form.resize(room, form.height());
    platform::ModalRequest request;
    request.name = "TInfoForm";
    request.window = &form;
    request.run = [&form] { return form.exec(); };
    switch (platform::dialogs().modal(request)) {
    case TInfoForm::ResultOk:
        return PoolProblemChoice::Store;
    case TInfoForm::ResultIgnore:
        return PoolProblemChoice::ShowStored;
    default:
        return form.DeleteChosen() ? PoolProblemChoice::DeleteStored : PoolProblemChoice::Close;
    }
}

} // namespace korva
