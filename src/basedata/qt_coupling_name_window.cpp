/*
 * Asks for the identifier of a coupling in a modal window whose texts, lists and checks come from
 * a TneukopLogic. OK passes the typed text to commit, and the window closes only when that
 * succeeds; the result code of done tells the caller of RunTneukopWindow whether a name was taken
 * or the naming aborted. The install functions register this window and the sound and refusal
 * handlers, so the operations that need them can do without Qt widgets.
 */
#include "basedata/qt_coupling_name_window.h"
#include "basedata/qt_refused_input.h"

#include "basedata/alert_beep.h"
#include "basedata/coupling_name_logic.h"

#include "platform/qt_text.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace korva {

Tneukop::Tneukop(TneukopLogic& logic, QWidget* parent)
    : QDialog(parent), m_logic(logic), m_units(new QListWidget(this)), m_editLabel(new QLabel(this)),
      m_edit(new QLineEdit(this)), m_taken(new QComboBox(this)), m_ok(new QPushButton(QStringLiteral("OK"), this)),
      m_cancel(new QPushButton(QStringLiteral("Abbrechen"), this)),
      m_modes(new QGroupBox(QStringLiteral("Eingabe der Kopplungsbezeichner"), this)),
      m_modeButtons(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("Tneukop"));
    setWindowTitle(platform::toQString(logic.caption()));
    m_edit->setObjectName(QStringLiteral("edit1"));
    m_units->setObjectName(QStringLiteral("ListBox1"));
    m_taken->setObjectName(QStringLiteral("ComboBox1"));

    auto* menu = new QMenuBar(this);
    menu->addAction(platform::toQString("Einstellungen \xE4ndern"), this, [this] { showSettings(); });

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menu);
    auto* prompt = new QLabel(platform::toQString(logic.prompt()), this);
    prompt->setWordWrap(true);
    layout->addWidget(prompt);
    for (const std::string& line : logic.unitLines())
        m_units->addItem(platform::toQString(line));
    layout->addWidget(m_units);
    m_editLabel->setText(platform::toQString(logic.editLabel()));
    m_edit->setText(platform::toQString(logic.initialText()));
    // Limits typing to seven characters; Qt also cuts a longer text that is already in the field,
    // such as the initial one.
    m_edit->setMaxLength(7);
    layout->addWidget(m_editLabel);
    layout->addWidget(m_edit);
    layout->addWidget(new QLabel(platform::toQString(logic.takenLabel()), this));
    for (const std::string& name : logic.takenIdentifiers())
        m_taken->addItem(platform::toQString(name));
    // A combo box selects its first entry by itself, so -1 clears that. The list is there to look
    // at: no signal of it is connected.
    m_taken->setCurrentIndex(-1);
    layout->addWidget(m_taken);

    auto* modes = new QVBoxLayout(m_modes);
    const auto& items = TneukopLogic::namingModeItems();
    for (std::size_t i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(platform::toQString(items[i]), m_modes);
        // The button id is the index of the item, and the same number goes to setNamingMode and
        // comes from namingMode. A mode without a button gives null below, and no button is
        // checked.
        m_modeButtons->addButton(button, static_cast<int>(i));
        modes->addWidget(button);
    }
    if (QAbstractButton* current = m_modeButtons->button(logic.namingMode()))
        current->setChecked(true);
    // A click changes the mode in the logic at once, so it holds even if the window is cancelled
    // afterwards.
    connect(m_modeButtons, &QButtonGroup::idClicked, this, [this](int id) { m_logic.setNamingMode(id); });
    m_modes->hide();
    layout->addWidget(m_modes);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    m_ok->setDefault(true);
    m_cancel->setVisible(logic.cancelAllowed());
    connect(m_ok, &QPushButton::clicked, this, [this] { tryAccept(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(TneukopLogic::kAbort); });
}

void Tneukop::showSettings()
{
    m_modes->show();
    adjustSize();
}

// If commit refuses, the window stays open with the typed text and the focus returns to the field.
void Tneukop::tryAccept()
{
    if (m_logic.commit(platform::fromQString(m_edit->text()))) {
        done(TneukopLogic::kOk);
        return;
    }
    m_edit->setFocus(Qt::OtherFocusReason);
}

// Escape and the close button: a cancel where cancelling is allowed, otherwise the same check as OK.
void Tneukop::reject()
{
    // Qt's close button also calls reject. If the name is refused, the window is still visible
    // afterwards, and Qt then ignores the closing.
    if (m_logic.cancelAllowed())
        done(TneukopLogic::kAbort);
    else
        tryAccept();
}

int RunTneukopWindow(TneukopLogic& logic)
{
    Tneukop window(logic);
    return window.exec();
}

void InstallTneukopWindow() { SetTneukopRunner(&RunTneukopWindow); }

void InstallBaseDataWindows()
{
    SetBeepHandler([] { QApplication::beep(); });
    SetRefusalHandler(&ShowRefusedInput);
    InstallTneukopWindow();
}

} // namespace korva
