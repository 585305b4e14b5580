/*
 * Builds a read-only, unwrapped list of text lines with an OK button and runs it as a modal dialog
 * through the dialog service, so the caller goes on only after that call returns.
 */
#include "plannerui/qt_info_lines.h"

#include "platform/dialog_service.h"
#include "platform/qt_text.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace korva {

void ShowLinesWindow(QWidget* parent, const std::string& caption, const std::vector<std::string>& lines)
{
    QDialog window(parent);
    window.setObjectName(QStringLiteral("InfoLines"));
    window.setWindowTitle(platform::toQString(caption));
    auto* text = new QPlainTextEdit(&window);
    text->setObjectName(QStringLiteral("Lines"));
    text->setReadOnly(true);
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    for (const std::string& line : lines)
        text->appendPlainText(platform::toQString(line));
    auto* buttons = new QDialogButtonBox(&window);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    QObject::connect(ok, &QPushButton::clicked, &window, &QDialog::accept);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(text);
    layout->addWidget(buttons);
    window.resize(640, 400);
    // The callback borrows the window by reference, which holds because the window lives on this
    // stack frame until modal() returns; its child widgets are then deleted with it.
    platform::dialogs().modal({caption, &window, [&window] { return window.exec(); }});
}

} // namespace korva
