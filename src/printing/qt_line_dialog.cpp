/*
 * Edits the colour, width and style of one border line in a modal dialog. The constructor loads
 * three controls from the border and connects each to a handler that keeps m_working, a private
 * copy, up to date. BitBtn1Click copies m_working back into the caller's border, and
 * EditBorderLine runs the dialog and reports whether it was accepted.
 */
#include "printing/qt_line_dialog.h"

#include "planviews/qt_colour_controls.h"
#include "planviews/qt_real_spin_edit.h"
#include "printing/layout_editor_logic.h"
#include "printing/qt_line_style_box.h"
#include "platform/dialog_service.h"
#include "platform/qt_text.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace korva {

// Holds a reference to the caller's border, which must therefore outlive the dialog. m_working
// starts as a full copy, so a field the user leaves alone goes back unchanged.
Tpenedit::Tpenedit(QWidget* owner, Rahmenlinie& border) : FormWindow<QDialog>(owner), m_border(border), m_working(border)
{
    setObjectName(QString::fromLatin1(kLineDialogFormName));
    setWindowTitle(QStringLiteral("Linienart"));
    SpinrEdit1 = new TSpinrEdit(this);
    SpinrEdit1->setObjectName(QStringLiteral("SpinrEdit1"));
    SpinrEdit1->SetDezimalen(2);
    SpinrEdit1->SetIncrement(0.01);
    SpinrEdit1->SetMaxLength(4);
    SpinrEdit1->SetMinValue(0);
    SpinrEdit1->SetMaxValue(1);
    // The stored width counts hundredths of what the field shows: 25 appears as 0.25. The handlers
    // are connected further down, so loading the controls does not write to m_working.
    SpinrEdit1->SetValue(border.Width / 100.0);
    LTypComboBox1 = new TLTypComboBox(this);
    LTypComboBox1->setObjectName(QStringLiteral("LTypComboBox1"));
    LTypComboBox1->SetPictureWidth(40);
    LTypComboBox1->SetSelectedLTyp(border.Style);
    ColorComboBox1 = new TColorComboBox(this);
    ColorComboBox1->setObjectName(QStringLiteral("ColorComboBox1"));
    ColorComboBox1->SetPictureWidth(20);
    ColorComboBox1->setMaxVisibleItems(10);
    ColorComboBox1->SetSelectedColor(border.Color);
    // A typed width is taken as typed, beyond the buttons' range too, but never wraps round.
    connect(SpinrEdit1, &TSpinrEdit::changed, this, [this] {
        // Rounding keeps binary fractions from losing a step: 0.29 * 100 comes out just below 29,
        // and the cast alone would cut it to 28.
        const double tenths = std::round(SpinrEdit1->Value() * 100);
        // A value that is not finite leaves the last width in place. The upper limit is the
        // largest int16_t: 400 gives 40000 and is stored as 32767.
        if (std::isfinite(tenths))
            m_working.Width = static_cast<std::int16_t>(std::clamp(tenths, 0.0, 32767.0));
    });
    connect(LTypComboBox1, &TCustomLTypComboBox::lineStyleChosen, this,
            [this](int style) { m_working.Style = static_cast<std::uint8_t>(style); });
    connect(ColorComboBox1, &TCustomColorComboBox::clicked, this,
            [this] { m_working.Color = static_cast<std::uint32_t>(ColorComboBox1->SelectedColor()); });
    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("Abbrechen"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    connect(BitBtn1, &QPushButton::clicked, this, &Tpenedit::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Linienbreite"), SpinrEdit1);
    form->addRow(QStringLiteral("Linienart"), LTypComboBox1);
    form->addRow(QStringLiteral("Farbe"), ColorComboBox1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* box = new QVBoxLayout(this);
    box->addLayout(form);
    box->addLayout(buttons);
    setFixedSize(sizeHint());
    platform::centreBelowStrip(*this);
}

void Tpenedit::BitBtn1Click()
{
    m_border = m_working;
    accept();
}

bool EditBorderLine(QWidget* owner, Rahmenlinie& border)
{
    Tpenedit dialog(owner, border);
    return platform::dialogs().modal({kLineDialogFormName, &dialog, [&dialog] { return dialog.exec(); }})
           == QDialog::Accepted;
}

} // namespace korva
