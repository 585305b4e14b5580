/*
 * Shows the anonymisation options as a list of ticks and changes the plan when the user confirms.
 * The list is filled by item index and the button reads the ticks back by the same index, so a
 * row's position is its option number. The entry function runs the dialog through the dialog
 * service and turns the result into a yes or no.
 */
#include "basedata/qt_anonymisation_dialog.h"

#include "basedata/anonymisation_logic.h"

#include "platform/dialog_service.h"
#include "platform/qt_form_window.h"
#include "platform/qt_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace korva {

TAno_form::TAno_form(QWidget* owner, tdaten2& plan) : QDialog(owner), m_plan(plan)
{
    setObjectName(QStringLiteral("Ano_form"));
    setWindowTitle(QStringLiteral("Anonymisieren"));
    auto* layout = new QVBoxLayout(this);
    auto* memo = new QPlainTextEdit(this);
    memo->setObjectName(QStringLiteral("Memo1"));
    memo->setReadOnly(true);
    memo->setPlainText(platform::toQString(
        "Die Datei kann hier f\xFCr die Weitergabe anonymisiert werden.\n\n"
        "Die Lehrer werden durch L1, L2 ... ersetzt.\n\n"
        "Lehrer, deren K\xFCrzel ein \"?\" enthalten (z.B bei  Deputatsverteilung)\n"
        "werden nicht anonymisiert.\n\n"
        "Vornamen und Anreden der ersetzten Lehrer werden immer entfernt."));
    memo->setMinimumHeight(150);
    layout->addWidget(memo);
    layout->addWidget(new QLabel(QStringLiteral("Optionen"), this));
    m_items = new QListWidget(this);
    m_items->setObjectName(QStringLiteral("CheckListBox1"));
    for (int i = 0; i < kAnonItemCount; ++i) {
        auto* item = new QListWidgetItem(platform::toQString(AnonymisationItemText(i)), m_items);
        // The options start ticked, so confirming at once applies the whole list.
        item->setCheckState(Qt::Checked);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    }
    layout->addWidget(m_items, 1);
    auto* buttons = new QHBoxLayout;
    m_ok = new QPushButton(QStringLiteral("Anonymisieren"), this);
    m_ok->setObjectName(QStringLiteral("BitBtn1"));
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    cancel->setObjectName(QStringLiteral("BitBtn2"));
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, &TAno_form::BitBtn1Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(460, 420);
    platform::centreBelowStrip(*this);
}

void TAno_form::BitBtn1Click()
{
    AnonymisationOptions options{};
    for (int i = 0; i < kAnonItemCount; ++i)
        options[static_cast<std::size_t>(i)] = m_items->item(i)->checkState() == Qt::Checked;
    // The plan is changed before accept() closes the dialog. Cancelling is wired to reject() and
    // does not come through here, so it leaves the plan untouched.
    AnonymisePlan(m_plan, options);
    accept();
}

bool ShowAnonymisationDialog(QWidget* owner, tdaten2& plan)
{
    TAno_form dialog(owner, plan);
    // The request holds the address of a dialog on this stack frame, and the lambda captures it by
    // reference, so neither may be used after this function returns.
    platform::ModalRequest request;
    request.name = "TAno_form";
    request.window = &dialog;
    request.run = [&dialog] { return dialog.exec(); };
    return platform::dialogs().modal(request) == QDialog::Accepted;
}

} // namespace korva
