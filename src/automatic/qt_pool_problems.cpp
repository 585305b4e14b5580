#include "automatic/qt_pool_problems.h"

#include "planviews/qt_coloured_list_boxes.h"
#include "planviews/qt_info_window.h"
#include "platform/dialog_service.h"

#include <QCheckBox>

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
    for (const std::string& line : lines)
        list->AddColoredItem(line, colors::Red, colors::WindowBackground, colors::WindowBackground, 0);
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
