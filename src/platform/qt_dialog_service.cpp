#include "platform/qt_dialog_service.h"

#include "platform/qt_text.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <map>

namespace platform {
namespace {

QMessageBox::Icon qtIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::Question: return QMessageBox::Question;
    case MessageIcon::Warning: return QMessageBox::Warning;
    case MessageIcon::Error: return QMessageBox::Critical;
    case MessageIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::ButtonRole role(Button b)
{
    switch (b) {
    case Button::Yes: return QMessageBox::YesRole;
    case Button::No: return QMessageBox::NoRole;
    case Button::Cancel: return QMessageBox::RejectRole;
    case Button::Ok: return QMessageBox::AcceptRole;
    case Button::Retry: return QMessageBox::AcceptRole;
    case Button::None: break;
    }
    return QMessageBox::InvalidRole;
}

QString normalizedLines(const std::string& text)
{
    QString s = toQString(text);
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QChar('\r'), QChar('\n'));
    return s;
}

} // namespace

Button QtDialogService::message(const Message& m)
{
    QMessageBox box(QApplication::activeWindow());
    box.setIcon(qtIcon(m.icon));
    box.setWindowTitle(m.caption.empty() ? QApplication::applicationDisplayName() : toQString(m.caption));
    box.setText(normalizedLines(m.text));
    std::map<QAbstractButton*, Button> buttons;
    for (Button b : m.buttons) {
        QPushButton* pb = box.addButton(toQString(buttonText(b)), role(b));
        buttons[pb] = b;
        if (b == m.defaultButton)
            box.setDefaultButton(pb);
    }
    box.exec();
    auto it = buttons.find(box.clickedButton());
    return it == buttons.end() ? closeAnswer(m.buttons) : it->second;
}

int QtDialogService::modal(const ModalRequest& request)
{
    return request.run ? request.run() : 0;
}

void installQtDialogService()
{
    static QtDialogService service;
    setDialogService(&service);
}

} // namespace platform
