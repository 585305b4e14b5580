/*
 * Asks the user to edit one line of free text before printing goes on. AskFreeText() runs the
 * dialog modally on the caller's string; the edit works on its own copy, and only OK writes that
 * back.
 */
#include "printing/qt_free_text_prompt.h"

#include "platform/dialog_service.h"
#include "platform/qt_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace korva {

Teingtext::Teingtext(QWidget* owner, std::string& text) : FormWindow<QDialog>(owner), m_text(text)
{
    setObjectName(QString::fromLatin1(kFreeTextFormName));
    setWindowTitle(QStringLiteral("Frei eingebbarer Text"));
    // No close button: the dialog ends through its buttons (Escape still aborts).
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // The literal is split after \xDC because a hex escape takes in every hex digit that follows:
    // the b and e of the next word would become part of the number. After \xE4 comes an l, which
    // is no hex digit, so no split is needed there.
    auto* label1 = new QLabel(platform::toQString("Das Druckformat enth\xE4lt einen frei eingebbaren Text (z.B. \xDC" "berschrift)"), this);
    auto* label2 = new QLabel(QStringLiteral("Bearbeiten Sie diesen Text, bevor Sie fortfahren:"), this);
    Edit1 = new QLineEdit(platform::toQString(text), this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("Abbruch"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    connect(BitBtn1, &QPushButton::clicked, this, &Teingtext::BitBtn1Click);
    // Abbruch and Escape both end in reject(), which leaves m_text untouched.
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    auto* box = new QVBoxLayout(this);
    box->addWidget(label1);
    box->addWidget(label2);
    box->addWidget(Edit1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    box->addLayout(buttons);
    platform::centreBelowStrip(*this);
}

void Teingtext::BitBtn1Click()
{
    // m_text refers to the caller's string, so this changes it directly; an emptied edit gives an
    // empty string and still counts as OK.
    m_text = platform::fromQString(Edit1->text());
    accept();
}

bool AskFreeText(QWidget* owner, std::string& text)
{
    Teingtext dialog(owner, text);
    return platform::dialogs().modal({kFreeTextFormName, &dialog, [&dialog] { return dialog.exec(); }})
           == QDialog::Accepted;
}

} // namespace korva
