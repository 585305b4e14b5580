/*
 * Lets the user build a field or condition text from words picked in a combo box and expressions
 * typed into two edits. The choices are worked out in m_logic, and the widgets mirror it: a pick
 * changes the logic, then refresh() copies list, captions, visibility and texts back. Typed text
 * travels the other way, from the edits into the logic. The speed buttons run a nested dialog
 * through AskFieldText() and insert its text into an edit. OK ends the dialog only when the logic
 * agrees.
 */
#include "printing/qt_field_dialog.h"

#include "platform/dialog_service.h"
#include "platform/qt_text.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace korva {

namespace {

QString fieldQ(const std::string& text) { return platform::toQString(text); }

} // namespace

Tdfeldein::Tdfeldein(QWidget* owner, const std::string& allowedLetters, std::uint8_t mode, std::string& result)
    : FormWindow<QDialog>(owner), m_logic(allowedLetters, mode), m_result(result)
{
    setObjectName(QString::fromLatin1(kFieldDialogFormName));
    setWindowTitle(fieldQ(m_logic.caption()));
    QFont arial(QStringLiteral("Arial"));
    setFont(arial);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setMaxVisibleItems(10);
    // The list is used with the mouse only; keys would step through words without taking them.
    ComboBox1->installEventFilter(this);
    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    // As the default button it answers Return and Enter, two of the keys that eventFilter() lets
    // through.
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("Abbruch"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    connect(BitBtn1, &QPushButton::clicked, this, &Tdfeldein::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(ComboBox1, QOverload<int>::of(&QComboBox::activated), this, &Tdfeldein::takeListItem);

    // Hands the new widgets back through the reference parameters. With a button array it also
    // adds F and B, numbered firstButton and firstButton + 1: Panel2 passes 3 and so gets
    // SpeedButton3 and SpeedButton4.
    const auto panel = [this](QWidget*& p, QLabel*& label, QLineEdit*& edit, const char* name, QToolButton** buttons,
                              int firstButton) {
        p = new QWidget(this);
        auto* box = new QVBoxLayout(p);
        box->setContentsMargins(0, 0, 0, 0);
        label = new QLabel(p);
        edit = new QLineEdit(p);
        edit->setObjectName(QString::fromLatin1(name));
        box->addWidget(label);
        auto* line = new QHBoxLayout;
        line->addWidget(edit, 1);
        if (buttons) {
            for (int b = 0; b < 2; ++b) {
                auto* button = new QToolButton(p);
                const int number = firstButton + b;
                button->setObjectName(QStringLiteral("SpeedButton%1").arg(number));
                button->setText(b == 0 ? QStringLiteral("F") : QStringLiteral("B"));
                button->setToolTip(b == 0 ? fieldQ("Feld einf\xFCgen") : fieldQ("Bedingung einf\xFCgen"));
                // The number is captured by value because the click comes long after the loop has
                // ended; SpeedButtonClick() picks the edit and the nested mode by it.
                connect(button, &QToolButton::clicked, this, [this, number] { SpeedButtonClick(number); });
                line->addWidget(button);
                buttons[b] = button;
            }
        }
        box->addLayout(line);
    };
    panel(Panel0, Label0, Edit0, "Edit0", nullptr, 0);
    Edit0->setReadOnly(true);
    QToolButton* first[2] = {};
    QToolButton* second[2] = {};
    panel(Panel1, Label1, Edit1, "Edit1", first, 1);
    panel(Panel2, Label2, Edit2, "Edit2", second, 3);
    SpeedButton1 = first[0];
    SpeedButton2 = first[1];
    SpeedButton3 = second[0];
    SpeedButton4 = second[1];
    // textEdited reports the user's typing but not setText(), so the texts that refresh() writes
    // do not come back into the logic from here.
    connect(Edit1, &QLineEdit::textEdited, this, [this](const QString& t) { m_logic.edit1 = platform::fromQString(t); });
    connect(Edit2, &QLineEdit::textEdited, this, [this](const QString& t) { m_logic.edit2 = platform::fromQString(t); });

    auto* box = new QVBoxLayout(this);
    box->addWidget(ComboBox1);
    box->addWidget(Panel0);
    box->addWidget(Panel1);
    box->addWidget(Panel2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    box->addLayout(buttons);
    // Set once here; refresh() leaves this label alone.
    Label0->setText(fieldQ(m_logic.label0()));
    // Has to run before sizeHint() is asked, since it sets the captions and hides the panels not
    // in use, and both change the height.
    refresh();
    resize(420, sizeHint().height());
    platform::centreBelowStrip(*this);
    // The list opens by itself once the window is on the screen.
    QTimer::singleShot(10, this, [this] {
        // The window may have been closed or hidden during the 10 ms, and an empty list has
        // nothing to open.
        if (isVisible() && ComboBox1->isVisible() && ComboBox1->count() > 0)
            ComboBox1->showPopup();
    });
}

bool Tdfeldein::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true swallows the event, so turning the wheel over the box cannot move it to
    // another entry.
    if (watched == ComboBox1 && event->type() == QEvent::Wheel)
        return true;
    if (watched == ComboBox1 && event->type() == QEvent::KeyPress) {
        // Moving on and leaving the dialog stay with the keyboard.
        const int key = static_cast<QKeyEvent*>(event)->key();
        return key != Qt::Key_Tab && key != Qt::Key_Backtab && key != Qt::Key_Escape && key != Qt::Key_Return
               && key != Qt::Key_Enter;
    }
    return FormWindow<QDialog>::eventFilter(watched, event);
}

void Tdfeldein::refresh()
{
    // Keeps the clearing and refilling from being announced as index changes.
    ComboBox1->blockSignals(true);
    ComboBox1->clear();
    for (const std::string& item : m_logic.items())
        ComboBox1->addItem(fieldQ(item));
    // Adding to an empty box makes its first item current; -1 leaves no word chosen until one is
    // picked.
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->blockSignals(false);
    ComboBox1->setVisible(m_logic.listVisible());
    Edit0->setText(fieldQ(m_logic.built()));
    Panel1->setVisible(m_logic.panelsVisible());
    Panel2->setVisible(m_logic.panelsVisible());
    Label1->setText(fieldQ(m_logic.label1()));
    Label2->setText(fieldQ(m_logic.label2()));
    // Writes only a text that differs, because setText() would also move the cursor and drop the
    // selection.
    if (Edit1->text() != fieldQ(m_logic.edit1))
        Edit1->setText(fieldQ(m_logic.edit1));
    if (Edit2->text() != fieldQ(m_logic.edit2))
        Edit2->setText(fieldQ(m_logic.edit2));
    BitBtn1->setText(fieldQ(m_logic.okCaption()));
}

void Tdfeldein::takeListItem(int index)
{
    // Read before takeItem() changes the state, so that the pick which closes the list and brings
    // up the panels can be told apart and moves the focus to Edit1. While a list is still offered,
    // it opens again for the next word, but only from the event loop, after the current signal has
    // been handled.
    const bool wasListed = m_logic.listVisible();
    m_logic.takeItem(index);
    refresh();
    if (wasListed && !m_logic.listVisible() && m_logic.panelsVisible())
        Edit1->setFocus();
    else if (m_logic.listVisible() && ComboBox1->count() > 0 && isVisible())
        QTimer::singleShot(0, this, [this] {
            // Asked again because the box may have been hidden before the timer ran.
            if (ComboBox1->isVisible())
                ComboBox1->showPopup();
        });
}

bool Tdfeldein::chooseWord(const std::string& word)
{
    const int index = ComboBox1->findText(fieldQ(word), Qt::MatchExactly);
    // refresh() fills the box even while it is hidden, so finding the word is not enough; the list
    // must also be on offer.
    if (index < 0 || !m_logic.listVisible())
        return false;
    ComboBox1->setCurrentIndex(index);
    // setCurrentIndex() does not emit activated, so the pick has to be passed on by hand.
    takeListItem(index);
    return true;
}

void Tdfeldein::BitBtn1Click()
{
    // Both edits are read again so that the logic judges what they show now, however the text got
    // there.
    m_logic.edit1 = platform::fromQString(Edit1->text());
    m_logic.edit2 = platform::fromQString(Edit2->text());
    // At stage 0 OK counts as picking the box's current entry, with index -1 when none is current,
    // and the dialog stays open.
    if (m_logic.stage() == 0) {
        takeListItem(ComboBox1->currentIndex());
        return;
    }
    // The caller's string is written before accept(). When the logic declines, the dialog stays
    // open and refresh() shows its present state.
    if (m_logic.ok()) {
        m_result = m_logic.result();
        accept();
        return;
    }
    refresh();
}

void Tdfeldein::SpeedButtonClick(int button)
{
    std::string text;
    // Buttons 1 and 2 serve Edit1, 3 and 4 serve Edit2. The nested dialog writes to a local
    // string, so cancelling it leaves both edits as they were.
    QLineEdit* target = button <= 2 ? Edit1 : Edit2;
    if (AskFieldText(this, m_logic.allowedLetters(), m_logic.nestedMode(button), text)) {
        InsertAtCursor(*target, text);
        // The logic must hold the inserted text before the next refresh(), which would otherwise
        // overwrite the edit with the older string.
        m_logic.edit1 = platform::fromQString(Edit1->text());
        m_logic.edit2 = platform::fromQString(Edit2->text());
        target->setFocus();
    } else {
        Edit0->setFocus();
    }
}

void InsertAtCursor(QLineEdit& edit, const std::string& text)
{
    edit.insert(platform::toQString(text)); // replaces the selection, else goes in at the cursor
}

bool AskFieldText(QWidget* owner, const std::string& allowedLetters, std::uint8_t mode, std::string& result)
{
    Tdfeldein dialog(owner, allowedLetters, mode, result);
    // The lambda refers to the local dialog, which lasts only for this call. Every outcome other
    // than Accepted gives false, and result then keeps its old value.
    return platform::dialogs().modal({kFieldDialogFormName, &dialog, [&dialog] { return dialog.exec(); }})
           == QDialog::Accepted;
}

} // namespace korva
