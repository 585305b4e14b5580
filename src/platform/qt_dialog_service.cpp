/*
 * Answers messages with a modal Qt box and runs other dialogs through their request's callback.
 */
#include "platform/qt_dialog_service.h"

#include "platform/qt_message_dialog.h"

#include <QApplication>

namespace platform {

Button QtDialogService::message(const Message& m)
{
    QtMessageDialog box(m, QApplication::activeWindow());
    box.exec();
    return box.answer();
}

int QtDialogService::modal(const ModalRequest& request)
{
    // Without a callback the result is 0, which equals QDialog::Rejected.
    return request.run ? request.run() : 0;
}

void installQtDialogService()
{
    static QtDialogService service;
    setDialogService(&service);
}

} // namespace platform
