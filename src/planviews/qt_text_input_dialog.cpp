/*
 * Asks the user for one line of text in a small modal dialog. AskForText fills in the caption,
 * prompt and start text, hands the dialog's exec to the platform's dialog service and afterwards
 * reads a flag that the two buttons set. That flag, not the result of exec or of the service,
 * decides whether the caller's string is overwritten.
 */
#include "planviews/qt_text_input_dialog.h"

#include "platform/dialog_service.h"
#include "platform/qt_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace korva {

TEingabeform::TEingabeform(QWidget* parent)
    : QDialog(parent), m_label(new QLabel(this)), m_edit(new QLineEdit(this)),
      m_ok(new QPushButton(QStringLiteral("OK"), this)), m_cancel(new QPushButton(QStringLiteral("Abbrechen"), this))
{
    setWindowTitle(QStringLiteral("Eingabe"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowContextHelpButtonHint | Qt::WindowCloseButtonHint);
    resize(330, 155);
    m_label->setObjectName(QStringLiteral("Label1"));
    m_edit->setObjectName(QStringLiteral("Edit1"));
    m_ok->setObjectName(QStringLiteral("BitBtn1"));
    m_cancel->setObjectName(QStringLiteral("BitBtn2"));
    m_ok->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(m_edit);
    layout->addStretch();
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    // The flag is set before accept() so that slots reacting to the dialog's end already see it.
    // Esc and the title bar's close button bypass both handlers, which leaves the flag false in a
    // freshly built dialog.
    connect(m_ok, &QPushButton::clicked, this, [this] {
        m_confirmed = true;
        accept();
    });
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        m_confirmed = false;
        reject();
    });
}

void TEingabeform::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_edit->setFocus(Qt::OtherFocusReason);
}

bool AskForText(const std::string& caption, const std::string& prompt, std::string& text)
{
    TEingabeform form;
    form.setWindowTitle(platform::toQString(caption));
    form.Label1()->setText(platform::toQString(prompt));
    form.Edit1()->setText(platform::toQString(text));
    platform::ModalRequest request;
    request.name = "TEingabeform";
    request.window = &form;
    request.run = [&form] { return form.exec(); };
    platform::dialogs().modal(request);
    if (!form.Confirmed())
        return false;
    // An emptied field confirmed with OK still gives true, with an empty text.
    text = platform::fromQString(form.Edit1()->text());
    return true;
}

} // namespace korva
