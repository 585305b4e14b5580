/*
 * Lets the user pick the kind of a new layout element and inserts it. The constructor fills the
 * list with the kinds InsertableKinds returns for the mother and stores each kind number with its
 * item. BitBtn1Click reads that number back and calls InsertNewElement on the caller's layout,
 * whose result decides between accept and reject.
 */
#include "printing/qt_new_element_dialog.h"

#include "printing/layout_editor_logic.h"
#include "platform/dialog_service.h"
#include "platform/qt_text.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace korva {

// The layout is held by reference and changed directly on OK, so it must outlive the dialog.
Tdfneu::Tdfneu(QWidget* owner, int position, int mother, tdruckformat2& layout)
    : FormWindow<QDialog>(owner), m_position(position), m_mother(mother), m_layout(layout)
{
    setObjectName(QString::fromLatin1(kNewElementFormName));
    setWindowTitle(QStringLiteral("Neues Druckformatelement"));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setMaxVisibleItems(9);
    for (std::uint8_t kind : InsertableKinds(layout, mother))
        ComboBox1->addItem(platform::toQString(ElementKindName(kind)), int(kind));
    // Undoes the automatic choice of the first item, so OK without a choice is told apart from
    // choosing that item.
    ComboBox1->setCurrentIndex(-1);
    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("Abbruch"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    connect(BitBtn1, &QPushButton::clicked, this, &Tdfneu::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    auto* box = new QVBoxLayout(this);
    box->addWidget(ComboBox1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    box->addLayout(buttons);
    resize(320, sizeHint().height());
    platform::centreBelowStrip(*this);
    // The dialog is not shown yet while the constructor runs, so the list opens from the event
    // loop 10 ms later. Passing this as context drops the call if the dialog is gone by then.
    QTimer::singleShot(10, this, [this] {
        if (isVisible() && ComboBox1->count() > 0)
            ComboBox1->showPopup();
    });
}

bool Tdfneu::chooseKind(const std::string& name)
{
    // findText gives -1 for an unknown name, which also clears an earlier choice.
    const int index = ComboBox1->findText(platform::toQString(name), Qt::MatchExactly);
    ComboBox1->setCurrentIndex(index);
    return index >= 0;
}

void Tdfneu::BitBtn1Click()
{
    // Kind 0 stands for no choice.
    const int kind = ComboBox1->currentIndex() >= 0 ? ComboBox1->currentData().toInt() : 0;
    // Nothing chosen, or a full layout: the dialog ends without a new element.
    if (!InsertNewElement(m_layout, m_position, m_mother, static_cast<std::uint8_t>(kind))) {
        reject();
        return;
    }
    accept();
}

bool AskNewElement(QWidget* owner, int position, int mother, tdruckformat2& layout)
{
    Tdfneu dialog(owner, position, mother, layout);
    return platform::dialogs().modal({kNewElementFormName, &dialog, [&dialog] { return dialog.exec(); }})
           == QDialog::Accepted;
}

} // namespace korva
