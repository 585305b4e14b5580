/*
 * Runs the selection window: one grid, or two below each other, in which a single entry or a set
 * is picked. Init fills the grids for a kind; their mouse signals go to gridPressed, gridMoved and
 * gridReleased. A single choice ends in chooseIn, which stores kind and number, while a multiple
 * choice changes positions in m_workingSet, copied to the first grid for painting. The Select
 * functions run the window modally and hand out a choice only when it is accepted. The input
 * window stays open beside the plan and is tracked by Eingabefenster and EingabeModus, which
 * formClose and the destructor reset.
 */
#include "planviews/qt_selection_window.h"

#include "planviews/qt_manual_window.h"
#include "planviews/selection_window_logic.h"
#include "planviews/view_services.h"
#include "plandata/coupling_rings.h"
#include "plandata/display_colors.h"
#include "plandata/entity_texts.h"
#include "plandata/form_messages.h"
#include "plandata/plain_message.h"
#include "plandata/program_settings.h"
#include "plandata/program_state.h"
#include "plandata/tdaten2.h"
#include "platform/dialog_service.h"
#include "platform/qt_colors.h"
#include "platform/qt_text.h"

#include <QApplication>
#include <QDrag>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <new>

namespace korva {

// Returned by reference, because formClose stores the last width through it; the constructor of
// the next window reads it.
std::int32_t& KLRBreite()
{
    return programState().Settings.KLR_einBreite;
}

namespace {

constexpr int kButtonPanelWidth = 113;
// Stands for no choice. A small negative number would not do, since chooseIn sends the members of
// some second grids negated.
constexpr int kNoPlacingSource = -10000;
// Set on the input window only: it alone switches the input mode off.
constexpr const char* kInputWindowProperty = "korvaInputWindow";

int screenHeight()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().height() : 768;
}

void fillWith(QWidget* widget, Color color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, platform::toQColor(color));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

QPushButton* button(QWidget* parent, const char* name, const std::string& text, const std::string& hint = {})
{
    auto* b = new QPushButton(platform::toQString(text), parent);
    b->setObjectName(QString::fromLatin1(name));
    // In a QDialog a focused push button would otherwise take Enter for itself; buildWidgets makes
    // OK the default.
    b->setAutoDefault(false);
    if (!hint.empty())
        b->setToolTip(platform::toQString(hint));
    return b;
}

} // namespace

TKLR_ein::TKLR_ein(QWidget* owner, tdaten2* plan) : FormWindow<QDialog>(owner), m_plan(plan)
{
    setObjectName(QStringLiteral("KLR_ein"));
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                   | Qt::WindowContextHelpButtonHint);
    // The font is set before the widgets are built, because buildWidgets measures the legend in
    // it.
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
    buildWidgets();
    resize(std::max<int>(KLRBreite(), m_buttonPanel->maximumWidth() + 120), 348);
}

// Repeats the clean-up of formClose for a window deleted without being closed, for instance
// together with its owner. Eingabefenster is cleared only while it points to this window. The
// message is sent here in any case, so a window that was closed first sends it twice.
TKLR_ein::~TKLR_ein()
{
    if (property(kInputWindowProperty).toBool()) {
        programState().EingabeModus = false;
        if (viewServices().Eingabefenster == this)
            viewServices().Eingabefenster = nullptr;
    }
    BroadcastFormMessage(MsgEingabeEnde, 0, 0);
}

// Builds the parts for all kinds of selection; Init and SetRangeButtons then show and hide them.
// Texts with umlauts are written as Windows-1252 bytes and pass through toQString, whereas
// QStringLiteral is used for plain ASCII only.
void TKLR_ein::buildWidgets()
{
    auto* mainLayout = new QHBoxLayout(this);
    mainLayout->setContentsMargins(2, 2, 2, 2);
    mainLayout->setSpacing(2);

    auto* auswahlpanel = new QWidget(this);
    auswahlpanel->setObjectName(QStringLiteral("Auswahlpanel"));
    auto* auswahlLayout = new QVBoxLayout(auswahlpanel);
    auswahlLayout->setContentsMargins(0, 0, 0, 0);
    auswahlLayout->setSpacing(2);

    m_panel1 = new QWidget(auswahlpanel);
    m_panel1->setObjectName(QStringLiteral("Panel1"));
    m_panel1->setFixedHeight(31);
    auto* panel1Layout = new QHBoxLayout(m_panel1);
    panel1Layout->setContentsMargins(4, 0, 4, 0);
    m_eingabeLabel = new QLabel(platform::toQString(" Klasse  eingeben"), m_panel1);
    m_eingabeLabel->setObjectName(QStringLiteral("EingabeLabel"));
    QFont large = m_eingabeLabel->font();
    large.setPointSize(large.pointSize() + 2);
    m_eingabeLabel->setFont(large);
    m_klrEdit = new QLineEdit(m_panel1);
    m_klrEdit->setObjectName(QStringLiteral("Klr_edit"));
    m_klrEdit->setToolTip(QStringLiteral("Eingabefeld"));
    m_klrEdit->setVisible(false);
    m_klrEdit->setEnabled(false);
    panel1Layout->addWidget(m_eingabeLabel);
    panel1Layout->addWidget(m_klrEdit);
    panel1Layout->addStretch();

    m_groupBox1 = new QGroupBox(QStringLiteral("Auswahl"), auswahlpanel);
    m_groupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* groupLayout = new QHBoxLayout(m_groupBox1);
    groupLayout->setContentsMargins(4, 2, 4, 2);
    m_alleBtn = button(m_groupBox1, "AlleBtn", "Alle ausw\xE4hlen", "Alle Einheiten ausw\xE4hlen");
    m_keineBtn = button(m_groupBox1, "KeineBtn", "Keine ausw\xE4hlen", "Keine Einheit ausw\xE4hlen");
    m_button1 = button(m_groupBox1, "Button1", "Vormittag");
    m_button2 = button(m_groupBox1, "Button2", "Nachmittag");
    m_hinzuBtn = button(m_groupBox1, "HinzuBtn", "Markierte Felder hinzuf\xFCgen");
    m_entfernenBtn = button(m_groupBox1, "Entfernenbtn", "Markierte Felder entfernen");
    for (QPushButton* b : {m_alleBtn, m_keineBtn, m_button1, m_button2, m_hinzuBtn, m_entfernenBtn})
        groupLayout->addWidget(b);
    groupLayout->addStretch();
    m_button2->setVisible(false);
    m_hinzuBtn->setVisible(false);
    m_entfernenBtn->setVisible(false);

    m_panel2 = new QWidget(auswahlpanel);
    m_panel2->setObjectName(QStringLiteral("Panel2"));
    auto* panel2Layout = new QVBoxLayout(m_panel2);
    panel2Layout->setContentsMargins(2, 2, 2, 2);
    panel2Layout->setSpacing(5);
    m_grid1 = new TAuswahl(m_panel2);
    m_grid1->setObjectName(QStringLiteral("KLR_feld"));
    m_grid2 = new TAuswahl(m_panel2);
    m_grid2->setObjectName(QStringLiteral("KLR_feld2"));
    m_grid2->setVisible(false);
    panel2Layout->addWidget(m_grid1, 0, Qt::AlignLeft);
    panel2Layout->addWidget(m_grid2, 0, Qt::AlignLeft);
    panel2Layout->addStretch();

    auswahlLayout->addWidget(m_panel1);
    auswahlLayout->addWidget(m_groupBox1);
    auswahlLayout->addWidget(m_panel2, 1);

    m_buttonPanel = new QWidget(this);
    m_buttonPanel->setObjectName(QStringLiteral("Buttonpanel"));
    m_buttonPanel->setFixedWidth(kButtonPanelWidth);
    auto* buttonLayout = new QVBoxLayout(m_buttonPanel);
    buttonLayout->setContentsMargins(2, 2, 2, 2);
    m_panel3 = new QWidget(m_buttonPanel);
    m_panel3->setObjectName(QStringLiteral("Panel3"));
    auto* panel3Layout = new QVBoxLayout(m_panel3);
    panel3Layout->setContentsMargins(2, 2, 2, 2);
    m_okBtn = button(m_panel3, "OKBtn", "OK");
    m_okBtn->setDefault(true);
    m_cancelBtn = button(m_panel3, "CancelBtn", "Abbrechen");
    panel3Layout->addWidget(m_okBtn);
    panel3Layout->addWidget(m_cancelBtn);
    m_panel5 = new QWidget(m_buttonPanel);
    m_panel5->setObjectName(QStringLiteral("Panel5"));
    auto* panel5Layout = new QVBoxLayout(m_panel5);
    panel5Layout->setContentsMargins(2, 2, 2, 2);
    m_edit1 = new QLineEdit(platform::toQString("ausgew\xE4hlt"), m_panel5);
    m_edit1->setObjectName(QStringLiteral("Edit1"));
    m_edit1->setReadOnly(true);
    m_edit2 = new QLineEdit(platform::toQString("nicht ausgew\xE4hlt"), m_panel5);
    m_edit2->setObjectName(QStringLiteral("Edit2"));
    m_edit2->setReadOnly(true);
    panel5Layout->addWidget(m_edit1);
    panel5Layout->addWidget(m_edit2);
    // The legend shows its words from the start and whole: the panel is as wide as the longer
    // word needs in the window's bold font, and at least as wide as it always was.
    int legend = 0;
    for (QLineEdit* edit : {m_edit1, m_edit2}) {
        edit->setCursorPosition(0);
        legend = std::max(legend, edit->fontMetrics().horizontalAdvance(edit->text()));
    }
    const int lineEditPadding = 16; // frame and text margins of a line edit, both sides
    // A word 110 pixels wide gives 110 + 16 + 8 = 134, above the 113 of kButtonPanelWidth; one of
    // 80 stays at 113. The margins of the two layouts around the line edits, 2 on each side, make
    // up 8.
    m_buttonPanel->setFixedWidth(std::max(kButtonPanelWidth, legend + lineEditPadding + 8));
    m_panel4 = new QWidget(m_buttonPanel);
    m_panel4->setObjectName(QStringLiteral("Panel4"));
    auto* panel4Layout = new QVBoxLayout(m_panel4);
    panel4Layout->setContentsMargins(2, 2, 2, 2);
    m_deaktBtn = button(m_panel4, "DeaktBtn", "Einh. deakt.", "Einheitenauswahl deaktivieren");
    panel4Layout->addWidget(m_deaktBtn);
    buttonLayout->addWidget(m_panel3);
    buttonLayout->addWidget(m_panel5);
    buttonLayout->addWidget(m_panel4);
    buttonLayout->addStretch();

    mainLayout->addWidget(auswahlpanel, 1);
    mainLayout->addWidget(m_buttonPanel);

    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("klrpopup"));

    connect(m_okBtn, &QPushButton::clicked, this, [this] { confirm(); });
    connect(m_cancelBtn, &QPushButton::clicked, this, [this] { EingabeAbbr(); });
    connect(m_deaktBtn, &QPushButton::clicked, this, [this] { DeaktBtnClick(); });
    connect(m_alleBtn, &QPushButton::clicked, this, [this] { AlleBtnClick(); });
    connect(m_keineBtn, &QPushButton::clicked, this, [this] { KeineBtnClick(); });
    connect(m_button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(m_button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(m_hinzuBtn, &QPushButton::clicked, this, [this] { HinzuBtnClick(true); });
    connect(m_entfernenBtn, &QPushButton::clicked, this, [this] { HinzuBtnClick(false); });
    for (TAuswahl* grid : {m_grid1, m_grid2}) {
        connect(grid, &TAuswahl::cellPressed, this,
                [this, grid](int c, int r, Qt::MouseButton b, QPoint g) { gridPressed(grid, c, r, b, g); });
        connect(grid, &TAuswahl::cellMoved, this,
                [this, grid](int c, int r, Qt::MouseButtons b, QPoint p) { gridMoved(grid, c, r, b, p); });
        connect(grid, &TAuswahl::cellReleased, this,
                [this, grid](int c, int r, Qt::MouseButton b) { gridReleased(grid, c, r, b); });
        connect(grid, &TAuswahl::cellDoubleClicked, this, [this, grid](int c, int r) {
            grid->SelectCell(c, r);
            ZelleDBLClick();
        });
        // Takes away only the mark of the cell. The choice is kept in m_chosenNumber or in the
        // chosen set, so a click on OK, which moves the focus, loses nothing.
        connect(grid, &TAuswahl::gridLeft, this, [grid] {
            grid->ClearGridSelection();
            grid->viewport()->update();
        });
    }
}

// Can run again on an open window, as UpdateInputSelection does, and therefore sets back the
// choice, the range and the stored grid width. It also empties the working set, so SetWorkingSet
// has to follow Init and not precede it.
void TKLR_ein::Init(tdaten2* plan, TKLRArt kind, const TAuswahlMenge& filter, bool restricted, int slot, int room,
                    int teacher, int klasse, bool multiple, TKLRArt secondKind)
{
    m_plan = plan;
    fillWith(this, programState().Colors.vgcFenster);
    for (QWidget* panel : {m_panel1, m_panel2, m_panel3, static_cast<QWidget*>(m_groupBox1), m_panel4})
        fillWith(panel, programState().Colors.vgcFenster);
    QPalette p1 = m_edit1->palette();
    p1.setColor(QPalette::Text, platform::toQColor(programState().Colors.vgcGewaehlt));
    m_edit1->setPalette(p1);
    QPalette p2 = m_edit2->palette();
    p2.setColor(QPalette::Text, platform::toQColor(colors::WindowText));
    m_edit2->setPalette(p2);
    m_klrEdit->clear();

    m_kind = kind;
    m_secondKind = secondKind;
    // Both kinds in one word, the second in the high byte: 6 with 18 gives 18 * 256 + 6 = 4614,
    // one of the values gridMoved looks for.
    m_kindWord = static_cast<std::uint16_t>(secondKind * 256 + kind);
    m_class = klasse;
    m_teacher = teacher;
    m_room = room;
    m_slot = slot;
    m_popupCell = 0;
    m_lastGridWidth = 0;
    m_chosenKind = 0;
    m_chosenNumber = 0;
    ClearSet(m_workingSet);
    m_rangeStart = m_rangeEnd = 0;

    const bool toolKind = IsToolSelectionKind(kind);
    m_panel1->setVisible(!multiple && !toolKind);
    m_groupBox1->setVisible(multiple);
    m_panel5->setVisible(multiple);
    const bool dayHalves = kind == 120 || kind == 130 || kind == 140;
    m_button1->setVisible(dayHalves);
    m_button2->setVisible(dayHalves);
    m_alleBtn->setVisible(true);
    m_keineBtn->setVisible(true);
    m_hinzuBtn->setVisible(false);
    m_entfernenBtn->setVisible(false);
    m_okBtn->setEnabled(true);
    m_cancelBtn->setEnabled(true);

    // On a screen 1080 high one grid may take 900, two grids 490 each, so that both fit below each
    // other.
    const int maxHeight = screenHeight() * 5 / (secondKind ? 11 : 6);
    const int gridWidth = std::max(100, width() - m_buttonPanel->maximumWidth() - 12);
    // The font and the client width are set before Setup fills the model; ApplyClientSize comes
    // last, as it takes the widget's size from the finished model.
    m_grid1->UpdateFont();
    m_grid1->SetClientWidth(gridWidth);
    m_grid1->Setup(plan, kind, maxHeight, filter, restricted, slot, room, teacher, klasse, multiple);
    m_grid1->ApplyClientSize();
    m_count1 = m_grid1->MemberCount();
    if (secondKind) {
        m_grid2->UpdateFont();
        m_grid2->SetClientWidth(gridWidth);
        m_grid2->Setup(plan, secondKind, maxHeight, filter, restricted, slot, room, teacher, klasse, false);
        m_grid2->ApplyClientSize();
        m_grid2->setVisible(true);
        m_count2 = m_grid2->MemberCount();
    } else {
        m_grid2->setVisible(false);
        m_count2 = 0;
    }

    // For tool kinds other than 16 a pick is sent out at once by chooseIn, so there is nothing to
    // confirm: OK gives way to the button that withdraws the source.
    if (kind == 16 || !toolKind) {
        m_panel4->setVisible(false);
        m_okBtn->setVisible(true);
        m_cancelBtn->setText(QStringLiteral("Abbrechen"));
    } else {
        m_panel4->setVisible(true);
        m_okBtn->setVisible(false);
        // The literal is split because the e after \xDF would be read as a further hex digit.
        m_cancelBtn->setText(platform::toQString("Schlie\xDF" "en"));
    }

    std::string caption = SelectionLabelText(kind, secondKind);
    m_eingabeLabel->setText(platform::toQString(caption));
    if (plan) {
        if (kind % 10 == 6 && klasse)
            caption += GetEntityShortName(*plan, 1, static_cast<std::size_t>(klasse)) + "   ausgew\xE4hlt: ";
        if ((kind % 10 == 7 || kind == 42) && teacher)
            caption += GetEntityShortName(*plan, 2, static_cast<std::size_t>(teacher)) + "   ausgew\xE4hlt: ";
    }
    SetCaption(caption);
    // chooseIn appends the picked text to this prefix, so a second pick replaces the first in the
    // title instead of following it.
    m_captionPrefix = caption.substr(0, 40);
    if (toolKind)
        sendPlacingSource(kind, kNoPlacingSource);

    // The layout has to take in the parts just shown and hidden, otherwise sizeHint could still
    // give the old height.
    if (QLayout* l = layout())
        l->activate();
    resize(width(), std::max(140, sizeHint().height()));
}

std::string TKLR_ein::Caption() const
{
    return platform::fromQString(windowTitle());
}

void TKLR_ein::SetCaption(const std::string& caption)
{
    setWindowTitle(platform::toQString(caption));
}

// The set holds positions in the first grid, not member numbers. For a single choice it is stored
// but not shown.
void TKLR_ein::SetWorkingSet(const TAuswahlMenge& set)
{
    m_workingSet = set;
    if (m_grid1->MultiSelect())
        showWorkingSet();
}

void TKLR_ein::showWorkingSet()
{
    m_grid1->SetChosenSet(m_workingSet);
    m_grid1->viewport()->update();
}

void TKLR_ein::sendPlacingSource(TKLRArt kind, std::int32_t value)
{
    BroadcastFormMessage(MsgSetzquelle, static_cast<std::uint16_t>(2048 + kind), value);
}

// Takes the selected cell of one grid as the choice. On false, when nothing is selected or the
// cell has no member or no text, shownText and the earlier choice stay as they were. In a second
// grid whose kind ends in 8 the member is negated for the grid and the message, while
// m_chosenNumber keeps the plain number: member 5 is sent as -5 and reported as 5.
bool TKLR_ein::chooseIn(TAuswahl& grid, TKLRArt kind, bool second, std::string& shownText)
{
    const auto& selection = grid.Selection();
    if (selection.none())
        return false;
    const int p = grid.PositionOf(selection.left, selection.top);
    if (p < 1 || p > grid.MemberCount())
        return false;
    const std::string& text = grid.CellText(selection.left, selection.top);
    if (text.empty())
        return false;
    const std::int32_t member = grid.Member(p);
    m_chosenKind = kind;
    m_chosenNumber = member;
    if (second && kind % 10 == 8) {
        grid.SetChoice(-member);
        SetCaption(m_captionPrefix + text);
        sendPlacingSource(kind, -member);
    } else {
        grid.SetChoice(member);
        if (IsToolSelectionKind(kind)) {
            SetCaption(m_captionPrefix + text);
            sendPlacingSource(kind, member);
        }
    }
    shownText = text;
    return true;
}

// In a multiple choice a click only drops a marked range here; gridReleased changes the set.
// Otherwise both grids are asked, but gridPressed has cleared the selection of the other one, so
// after a click at most one answers.
void TKLR_ein::ZelleClick1()
{
    m_grid1->ResetBackgrounds();
    SetRangeButtons(false);
    if (m_grid1->MultiSelect()) {
        m_grid1->viewport()->update();
        return;
    }
    std::string shown;
    chooseIn(*m_grid1, m_kind, false, shown);
    if (m_grid2->isVisibleTo(this) && m_secondKind)
        chooseIn(*m_grid2, m_secondKind, true, shown);
    m_klrEdit->setText(platform::toQString(shown));
    m_grid1->viewport()->update();
    m_grid2->viewport()->update();
}

// A modal window takes the double click as pick and OK together; the input window only picks and
// stays open.
void TKLR_ein::ZelleDBLClick()
{
    ZelleClick1();
    if (m_modalRun)
        confirm();
}

// A single choice counts as made when its number is not 0. For a set, the second grid counts only
// if it is shown and takes several entries.
bool TKLR_ein::NothingChosen() const
{
    if (!m_grid1->MultiSelect())
        return m_chosenNumber == 0;
    return IsSetEmpty(m_grid1->ChosenSet()) && !(m_grid2->isVisibleTo(this) && m_grid2->MultiSelect() && !IsSetEmpty(m_grid2->ChosenSet()));
}

// With a message from RequireChoice an empty choice keeps the window open; without one it is
// accepted, and the caller gets the number 0 or an empty set.
void TKLR_ein::confirm()
{
    if (!m_emptyChoiceMessage.empty() && NothingChosen()) {
        ShowPlainMessage(m_emptyChoiceMessage);
        return;
    }
    done(QDialog::Accepted);
}

void TKLR_ein::EingabeAbbr()
{
    if (m_modalRun)
        done(QDialog::Rejected);
    else
        close();
}

void TKLR_ein::ClickCell(int grid, int col, int row)
{
    TAuswahl* g = grid == 2 ? m_grid2 : m_grid1;
    const QRect r = g->CellRect(col, row);
    gridPressed(g, col, row, Qt::LeftButton, g->viewport()->mapToGlobal(r.center()));
    gridReleased(g, col, row, Qt::LeftButton);
}

void TKLR_ein::DoubleClickCell(int grid, int col, int row)
{
    ClickCell(grid, col, row);
    TAuswahl* g = grid == 2 ? m_grid2 : m_grid1;
    g->SelectCell(col, row);
    ZelleDBLClick();
}

void TKLR_ein::ClickPosition(int grid, int position)
{
    // Counts the cells row by row from 1: with 4 columns position 6 is column 5 % 4 = 1 in row 5 /
    // 4 = 1.
    const TAuswahl* g = grid == 2 ? m_grid2 : m_grid1;
    const int cols = std::max(1, g->ColCount());
    ClickCell(grid, (position - 1) % cols, (position - 1) / cols);
}

void TKLR_ein::DoubleClickPosition(int grid, int position)
{
    const TAuswahl* g = grid == 2 ? m_grid2 : m_grid1;
    const int cols = std::max(1, g->ColCount());
    DoubleClickCell(grid, (position - 1) % cols, (position - 1) / cols);
}

// Goes on to ZelleClick1 so that the member is chosen and not just marked: OK without a click then
// returns it. 0 stands for no member; a member that is not in the list leaves the window without a
// choice.
void TKLR_ein::PreselectMember(std::int32_t member)
{
    if (m_grid1->MultiSelect() || member == 0)
        return;
    for (int p = 1; p <= m_grid1->MemberCount(); ++p) {
        if (m_grid1->Member(p) != member)
            continue;
        if (!selectPosition(*m_grid1, p))
            return;
        ZelleClick1();
        return;
    }
}

bool TKLR_ein::selectPosition(TAuswahl& grid, int position)
{
    for (int row = 0; row < grid.RowCount(); ++row)
        for (int col = 0; col < grid.ColCount(); ++col)
            if (grid.PositionOf(col, row) == position) {
                grid.SelectCell(col, row);
                return true;
            }
    return false;
}

// One move to the end is enough, because markRange marks the positions between. The points are
// left empty, since a multiple choice goes by cells only.
void TKLR_ein::DragPositions(int from, int to)
{
    const int cols = std::max(1, m_grid1->ColCount());
    auto colOf = [&](int p) { return (p - 1) % cols; };
    auto rowOf = [&](int p) { return (p - 1) / cols; };
    gridPressed(m_grid1, colOf(from), rowOf(from), Qt::LeftButton, QPoint());
    if (to != from)
        gridMoved(m_grid1, colOf(to), rowOf(to), Qt::LeftButton, QPoint());
    gridReleased(m_grid1, colOf(to), rowOf(to), Qt::LeftButton);
}

int TKLR_ein::positionUnder(int col, int row) const
{
    return m_grid1->PositionOf(col, row);
}

void TKLR_ein::gridPressed(TAuswahl* grid, int col, int row, Qt::MouseButton button, QPoint globalPos)
{
    TAuswahl* other = grid == m_grid1 ? m_grid2 : m_grid1;
    // Only one grid may hold a selection, since ZelleClick1 asks both and the later answer would
    // win.
    other->ClearGridSelection();
    other->viewport()->update();
    if (button == Qt::RightButton) {
        // The coupling menu is offered for the first kinds 6 and 7, on a cell with a member; a
        // right click does not change the stored choice.
        if (grid == m_grid1 && ((m_kindWord & 0xFF) == 6 || (m_kindWord & 0xFF) == 7) && grid->MemberAt(col, row) > 0)
            openCouplingPopup(col, row, globalPos);
        return;
    }
    if (col >= 0 && row >= 0)
        grid->SelectCell(col, row);
    m_pressPos = grid->viewport()->mapFromGlobal(globalPos);
    m_dragging = false;
    // Comes before the new range begins, because it removes the marks and buttons of a range left
    // undecided.
    ZelleClick1();
    if (grid == m_grid1 && grid->MultiSelect()) {
        grid->SetPressed(true);
        m_rangeStart = m_rangeEnd = positionUnder(col, row);
        grid->viewport()->update();
    }
}

void TKLR_ein::gridMoved(TAuswahl* grid, int col, int row, Qt::MouseButtons buttons, QPoint pos)
{
    if (grid != m_grid1)
        return;
    if (grid->MultiSelect()) {
        if (!grid->Pressed())
            return;
        const int index = positionUnder(col, row);
        if (index != m_rangeEnd) {
            m_rangeEnd = index;
            markRange();
            grid->viewport()->update();
        }
        return;
    }
    // In these two pairings, 6 with 18 and 7 with 28, an entry can be dragged out of the first
    // grid. The drag begins once the pointer has moved by the system's drag distance, so a shaky
    // click stays a click; m_dragging keeps it from starting twice.
    const bool unitDragKind = m_kindWord == 6 + 18 * 256 || m_kindWord == 7 + 28 * 256;
    if (unitDragKind && (buttons & Qt::LeftButton) && !m_dragging
        && (pos - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        m_dragging = true;
        startUnitDrag();
    }
}

// In a multiple choice, press and release on the same position toggle it, while a range over
// several waits for HinzuBtnClick. From 3 to 3 changes position 3 at once; from 3 to 7 shows the
// buttons and leaves the set alone. Positions behind the last member are not toggled.
void TKLR_ein::gridReleased(TAuswahl* grid, int, int, Qt::MouseButton button)
{
    m_dragging = false;
    if (button != Qt::LeftButton)
        return;
    if (grid == m_grid1 && grid->MultiSelect()) {
        if (!grid->Pressed())
            return;
        grid->SetPressed(false);
        if (m_rangeEnd <= 0) {
            m_rangeStart = 0;
        } else if (m_rangeEnd == m_rangeStart) {
            if (m_rangeStart >= 0 && m_rangeStart <= m_count1) {
                ToggleSetMember(static_cast<std::size_t>(m_rangeStart), m_workingSet);
                showWorkingSet();
            }
        } else {
            SetRangeButtons(true);
        }
        grid->viewport()->update();
    }
}

// Colours the range only; the working set does not change yet. The ends are ordered first, so
// dragging from 7 back to 3 marks 3 to 7, and returning to the start takes the marks away.
void TKLR_ein::markRange()
{
    m_grid1->ResetBackgrounds();
    if (m_rangeStart != m_rangeEnd) {
        const int low = std::min(m_rangeStart, m_rangeEnd);
        const int high = std::max(m_rangeStart, m_rangeEnd);
        for (int p = std::max(low, 1); p <= high; ++p)
            m_grid1->SetBackground(p, programState().Colors.vgcmarkiert);
    }
}

// While a range waits, OK and Abbrechen are disabled and the other set buttons hidden, so the
// range has to be added, removed or dropped by a new press before these buttons can be used again.
void TKLR_ein::SetRangeButtons(bool on)
{
    m_hinzuBtn->setVisible(on);
    m_entfernenBtn->setVisible(on);
    m_okBtn->setEnabled(!on);
    m_cancelBtn->setEnabled(!on);
    m_alleBtn->setVisible(!on);
    m_keineBtn->setVisible(!on);
    const bool dayHalves = m_kind == 120 || m_kind == 130 || m_kind == 140;
    m_button1->setVisible(!on && dayHalves);
    m_button2->setVisible(!on && dayHalves);
}

void TKLR_ein::HinzuBtnClick(bool add)
{
    ApplyPositionRange(m_workingSet, m_rangeStart, m_rangeEnd, add);
    m_grid1->ResetBackgrounds();
    showWorkingSet();
    SetRangeButtons(false);
}

// FillSet is not told the number of members, so the set may hold positions behind the last one;
// SelectEntitySetFiltered reads it only up to MemberCount.
void TKLR_ein::AlleBtnClick()
{
    FillSet(m_workingSet);
    showWorkingSet();
}

void TKLR_ein::KeineBtnClick()
{
    ClearSet(m_workingSet);
    showWorkingSet();
}

void TKLR_ein::Button1Click()
{
    if (m_plan && !FillDayHalfSelection(*m_plan, m_kind, true, m_workingSet))
        ShowPlainMessage("Programmfehler:TsOrdInv");
    showWorkingSet();
}

void TKLR_ein::Button2Click()
{
    if (m_plan && !FillDayHalfSelection(*m_plan, m_kind, false, m_workingSet))
        ShowPlainMessage("Programmfehler:TsOrdInv");
    showWorkingSet();
}

void TKLR_ein::DeaktBtnClick()
{
    sendPlacingSource(m_kind, kNoPlacingSource);
}

// Lists the units BuildCouplingInfo finds for the unit in the cell, from index 1 on. m_popupCell
// remembers the position, because the pick comes later, when the pointer is elsewhere.
void TKLR_ein::openCouplingPopup(int col, int row, QPoint globalPos)
{
    m_popupCell = positionUnder(col, row);
    m_popup->clear();
    if (!m_plan)
        return;
    TKopplungsInfo info;
    info.Einheit = static_cast<std::uint16_t>(m_grid1->MemberAt(col, row));
    BuildCouplingInfo(*m_plan, info);
    for (int i = 1; i <= info.Lehrerzahl && i < static_cast<int>(info.LehrerEinheit.size()); ++i) {
        const int unit = info.LehrerEinheit[static_cast<std::size_t>(i)];
        QAction* action = m_popup->addAction(platform::toQString(FormatUnitText(*m_plan, unit)));
        connect(action, &QAction::triggered, this, [this, unit] { PopupUnitClick(unit); });
    }
    const QRect cell = m_grid1->CellRect(col, row);
    (void)globalPos;
    m_popup->popup(m_grid1->viewport()->mapToGlobal(cell.bottomLeft() + QPoint(0, 3)));
}

// Replaces the member of the cell that was right-clicked and fills the cells anew. Init sets
// m_popupCell to 0, so a pick from a menu opened before it has no effect on the grid.
// m_chosenNumber changes only with the next click.
void TKLR_ein::PopupUnitClick(int unit)
{
    m_popup->clear();
    if (m_popupCell > 0) {
        m_grid1->SetMemberAt(m_popupCell, unit);
        m_grid1->FillCells();
        m_grid1->viewport()->update();
    }
}

// The choice goes out twice, as the placing source message and as the data of the drag. exec
// returns after the drop; Qt itself frees the QDrag, which owns its mime data.
void TKLR_ein::startUnitDrag()
{
    sendPlacingSource(m_kind, m_grid1->Choice());
    auto* drag = new QDrag(m_grid1);
    auto* data = new QMimeData();
    data->setData(QString::fromLatin1(PlacingSourceMimeType), QByteArray::number(m_grid1->Choice()));
    drag->setMimeData(data);
    drag->exec(Qt::MoveAction);
}

// m_closed lets the width be stored and the end be announced from here only once, even if done is
// called again.
void TKLR_ein::formClose()
{
    if (m_closed)
        return;
    m_closed = true;
    KLRBreite() = width();
    if (property(kInputWindowProperty).toBool()) {
        programState().EingabeModus = false;
        if (viewServices().Eingabefenster == this)
            viewServices().Eingabefenster = nullptr;
    }
    BroadcastFormMessage(MsgEingabeEnde, 0, 0);
}

// QDialog's accept and reject lead here too. formClose runs first, while the window still has its
// width and QDialog has not yet begun to close it.
void TKLR_ein::done(int result)
{
    formClose();
    QDialog::done(result);
}

void TKLR_ein::resizeEvent(QResizeEvent* event)
{
    FormWindow<QDialog>::resizeEvent(event);
    // Before Init there is nothing to arrange, and for a window not yet shown Init lays out the
    // grids itself. m_arranging stops a resize caused by ApplyClientSize from starting the work
    // again.
    if (!m_arranging && m_kind != 0 && isVisible())
        arrangeGrids();
}

void TKLR_ein::arrangeGrids()
{
    const int gridWidth = std::max(100, m_panel2->width() - 4);
    if (gridWidth == m_lastGridWidth)
        return;
    m_lastGridWidth = gridWidth;
    m_arranging = true;
    const int maxHeight = screenHeight() * 5 / (m_secondKind ? 11 : 6);
    // A single choice keeps its cell through the new layout (the columns may change).
    int kept[2] = {0, 0};
    // Positions are kept and not columns and rows: when 4 columns become 5, position 6 moves from
    // column 1 to column 0. The value 0 means that nothing was selected.
    for (int g = 0; g < 2; ++g) {
        const TAuswahl* grid = g == 0 ? m_grid1 : m_grid2;
        if (!grid->MultiSelect() && !grid->Selection().none())
            kept[g] = grid->PositionOf(grid->Selection().left, grid->Selection().top);
    }
    for (TAuswahl* grid : {m_grid1, m_grid2}) {
        if (grid == m_grid2 && !m_secondKind)
            continue;
        grid->SetClientWidth(gridWidth - 2 * grid->frameWidth());
        grid->ArrangeLayout(maxHeight);
        grid->FillCells();
        if (grid == m_grid1 && grid->MultiSelect())
            grid->SetChosenSet(m_workingSet);
        grid->ApplyClientSize();
    }
    // Only the mark is set again; without ZelleClick1 no choice is made and no message sent a
    // second time.
    if (kept[0])
        selectPosition(*m_grid1, kept[0]);
    if (kept[1] && m_secondKind)
        selectPosition(*m_grid2, kept[1]);
    m_arranging = false;
}

void TKLR_ein::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        OpenManualPage(programState().ProgrammArt, m_groupBox1->isVisibleTo(this) ? "k_fenster.html#mehrfach" : "k_fenster.html#einfach");
        return;
    }
    FormWindow<QDialog>::keyPressEvent(event);
}

// --- runners ---

namespace {

struct WindowSetup {
    QWidget* owner = nullptr;
    TKLRArt kind = 0;
    TKLRArt secondKind = 0;
    bool multiple = false;
    TAuswahlMenge filter{};
    bool restricted = false;
    std::string caption;
    std::string emptyChoiceMessage;
};

// The caption comes after Init, which sets its own; an empty one leaves that in place. A working
// set or a preselection can be put in only after this, since Init clears the choice.
std::unique_ptr<TKLR_ein> makeWindow(tdaten2& plan, const WindowSetup& setup)
{
    auto window = std::make_unique<TKLR_ein>(setup.owner, &plan);
    window->Init(&plan, setup.kind, setup.filter, setup.restricted, 0, 0, 0, 0, setup.multiple, setup.secondKind);
    if (!setup.caption.empty())
        window->SetCaption(setup.caption);
    window->RequireChoice(setup.emptyChoiceMessage);
    window->SetModalRun(true);
    return window;
}

// The request carries the run as a function, so the dialog service makes the call to exec. The
// window belongs to the caller and outlives the run, which lets the choice be read afterwards.
bool runModal(TKLR_ein& window)
{
    platform::centreBelowStrip(window);
    platform::ModalRequest request;
    request.name = "TKLR_ein";
    request.window = &window;
    request.run = [&window] { return window.exec(); };
    return platform::dialogs().modal(request) == QDialog::Accepted;
}

// When the window is cancelled, number, chosenKind and set stay untouched. Otherwise set receives
// the first grid's chosen positions, also after a single choice, and number the low 16 bits of the
// choice.
bool runSelection(tdaten2& plan, const WindowSetup& setup, std::uint16_t& number, TKLRArt& chosenKind,
                  TAuswahlMenge& set)
{
    auto window = makeWindow(plan, setup);
    window->SetWorkingSet(set);
    if (!runModal(*window))
        return false;
    chosenKind = window->ChosenKind();
    number = static_cast<std::uint16_t>(window->ChosenNumber() & 0xFFFF);
    set = window->FirstGrid()->ChosenSet();
    return true;
}

} // namespace

bool RunSelectionWindow(tdaten2& plan, TKLRArt kind, TKLRArt secondKind, bool multiple, std::uint16_t& number,
                        TKLRArt& chosenKind, TAuswahlMenge& set, const std::string& caption)
{
    chosenKind = 0;
    WindowSetup setup;
    setup.kind = kind;
    setup.secondKind = secondKind;
    setup.multiple = multiple;
    setup.caption = caption;
    return runSelection(plan, setup, number, chosenKind, set);
}

bool SelectEntities(tdaten2& plan, TKLRArt kind, TKLRArt secondKind, bool multiple, std::uint16_t& number,
                    TKLRArt& chosenKind, TAuswahlMenge& set)
{
    return RunSelectionWindow(plan, kind, secondKind, multiple, number, chosenKind, set, {});
}

bool SelectOneEntity(tdaten2& plan, TKLRArt kind, std::uint16_t& number)
{
    WindowSetup setup;
    setup.kind = kind;
    TKLRArt chosenKind = 0;
    TAuswahlMenge unused{};
    return runSelection(plan, setup, number, chosenKind, unused);
}

// Does not use runSelection, because the preselection has to come between building and running the
// window.
bool SelectOneEntityPreselected(tdaten2& plan, TKLRArt kind, std::uint16_t& number)
{
    WindowSetup setup;
    setup.kind = kind;
    auto window = makeWindow(plan, setup);
    window->PreselectMember(number);
    if (!runModal(*window))
        return false;
    number = static_cast<std::uint16_t>(window->ChosenNumber() & 0xFFFF);
    return true;
}

bool SelectEntitySetCaptioned(tdaten2& plan, TKLRArt kind, TAuswahlMenge& set, const std::string& caption)
{
    WindowSetup setup;
    setup.kind = kind;
    setup.multiple = true;
    setup.caption = caption;
    std::uint16_t number = 0;
    TKLRArt chosenKind = 0;
    return runSelection(plan, setup, number, chosenKind, set);
}

bool SelectEntitySet(tdaten2& plan, TKLRArt kind, TAuswahlMenge& set)
{
    return SelectEntitySetCaptioned(plan, kind, set, {});
}

bool SelectEntitySetOwned(QWidget* owner, tdaten2& plan, TAuswahlMenge& set, TKLRArt kind)
{
    WindowSetup setup;
    setup.owner = owner;
    setup.kind = kind;
    setup.multiple = true;
    std::uint16_t number = 0;
    TKLRArt chosenKind = 0;
    return runSelection(plan, setup, number, chosenKind, set);
}

bool SelectEntitiesToOpen(tdaten2& plan, TKLRArt kind, TKLRArt secondKind, std::uint16_t& number, TKLRArt& chosenKind)
{
    chosenKind = 0;
    WindowSetup setup;
    setup.kind = kind;
    setup.secondKind = secondKind;
    setup.emptyChoiceMessage = "Es ist nichts ausgew\xE4hlt.\rBitte den Eintrag anklicken, dessen Plan ge\xF6" "ffnet werden soll.";
    TAuswahlMenge unused{};
    return runSelection(plan, setup, number, chosenKind, unused);
}

bool SelectEntitySetToOpen(QWidget* owner, tdaten2& plan, TAuswahlMenge& set, TKLRArt kind)
{
    WindowSetup setup;
    setup.owner = owner;
    setup.kind = kind;
    setup.multiple = true;
    setup.emptyChoiceMessage = "Es ist nichts ausgew\xE4hlt.\rBitte die Eintr\xE4ge markieren, deren Pl\xE4ne ge\xF6" "ffnet werden sollen.";
    std::uint16_t number = 0;
    TKLRArt chosenKind = 0;
    return runSelection(plan, setup, number, chosenKind, set);
}

// For V the names offered come from dayRange and are passed through the global AdHocNameList;
// without a dayRange the list stays unfilled. The old pointer is put back before dates goes out of
// scope, on OK and on cancel alike, so that no pointer to a freed list remains.
bool SelectByLetterCode(QWidget* owner, tdaten2& plan, TAuswahlMenge& set, char letter)
{
    const TKLRArt kind = SelectionKindOfLetter(letter);
    if (letter != 'V')
        return SelectEntitySetOwned(owner, plan, set, kind);
    // The list is ours for this one selection; a list someone else holds comes back after it.
    std::unique_ptr<TAdHocNameList> dates(new (std::nothrow) TAdHocNameList());
    TAdHocNameList* previous = programState().AdHocNameList;
    programState().AdHocNameList = dates.get();
    if (dates && viewServices().dayRange)
        FillDateList(*dates, *viewServices().dayRange);
    const bool ok = SelectEntitySetOwned(owner, plan, set, kind);
    programState().AdHocNameList = previous;
    return ok;
}

bool SelectOneEntityFiltered(tdaten2& plan, TKLRArt kind, std::uint16_t& number, const TAuswahlMenge& filter)
{
    WindowSetup setup;
    setup.kind = kind;
    setup.filter = filter;
    setup.restricted = true;
    TKLRArt chosenKind = 0;
    TAuswahlMenge unused{};
    return runSelection(plan, setup, number, chosenKind, unused);
}

// The caller's set holds member numbers, the window's set positions, so it is converted on the way
// in and out. If the grid lists members 4, 9 and 12, a set with 9 goes in as position 2; adding
// position 3 brings back 9 and 12. Members the grid does not list drop out of the set, and on
// cancel it stays as it was. Negative members are passed over, as they would become huge indexes.
bool SelectEntitySetFiltered(QWidget* owner, tdaten2& plan, TAuswahlMenge& set, const TAuswahlMenge& filter,
                             TKLRArt kind)
{
    WindowSetup setup;
    setup.owner = owner;
    setup.kind = kind;
    setup.multiple = true;
    setup.filter = filter;
    setup.restricted = true;
    auto window = makeWindow(plan, setup);
    const TAuswahl& grid = *window->FirstGrid();
    TAuswahlMenge positions{};
    for (int p = 1; p <= grid.MemberCount(); ++p)
        if (grid.Member(p) >= 0 && IsSetMember(static_cast<std::size_t>(grid.Member(p)), set))
            IncludeSetMember(static_cast<std::size_t>(p), positions);
    window->SetWorkingSet(positions);
    if (!runModal(*window))
        return false;
    ClearSet(set);
    for (int p = 1; p <= grid.MemberCount(); ++p)
        if (IsSetMember(static_cast<std::size_t>(p), grid.ChosenSet()) && grid.Member(p) >= 0)
            IncludeSetMember(static_cast<std::size_t>(grid.Member(p)), set);
    return true;
}

void ShowSelectionInMemo(const tdaten2& plan, QPlainTextEdit& memo, TKLRArt kind, const TAuswahlMenge& set)
{
    memo.clear();
    memo.appendPlainText(platform::toQString(DescribeSelectionSet(plan, kind, set)));
    QTextCursor cursor = memo.textCursor();
    cursor.movePosition(QTextCursor::Start);
    memo.setTextCursor(cursor);
}

// --- input window ---

void OpenInputSelection(QWidget* owner, tdaten2& plan, int planKind, int top, int slot, int entity)
{
    // One input window at a time; a second call leaves the open one alone.
    if (programState().EingabeModus)
        return;
    if (!viewServices().inputPlan) {
        ShowPlainMessage("Es muss zuerst ein Plan durch Anklicken\raktiviert werden !");
        return;
    }
    // Plan kinds 1, 2 and 3 become selection kinds 6, 7 and 3, others 0; InputSelectionFor then
    // decides whether there is anything to offer before a window is built.
    const int kind = planKind == 1 ? 6 : planKind == 2 ? 7 : planKind == 3 ? 3 : 0;
    if (!InputSelectionFor(kind, entity, slot))
        return;
    auto* window = new TKLR_ein(owner, &plan);
    // The window deletes itself on closing, so the pointer must not be kept past that.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setProperty(kInputWindowProperty, true);
    // The pointer and the mode have to be set before UpdateInputSelection, which does nothing
    // without them.
    viewServices().Eingabefenster = window;
    programState().EingabeModus = true;
    UpdateInputSelection(plan, kind, entity, slot);
    window->adjustSize();
    window->move(window->x(), top + (planKind == 3 ? 50 : 3));
    window->show();
}

// If kinds, context and plan are the same, only the cells are filled anew and the window keeps its
// title; otherwise Init sets everything up again. The context is room and slot for kind 42, and
// class and teacher for the others. Where InputSelectionFor gives no setup the window stays as it
// is.
void UpdateInputSelection(tdaten2& plan, int kind, int entity, int slot)
{
    const std::optional<InputSelectionSetup> setup = InputSelectionFor(kind, entity, slot);
    if (!setup || !programState().EingabeModus || !viewServices().Eingabefenster)
        return;
    TKLR_ein& window = *viewServices().Eingabefenster;
    TAuswahl& grid = *window.FirstGrid();
    const bool samePair = window.Kind() == setup->kind && window.SecondKind() == setup->secondKind;
    const bool sameContext = setup->kind == 42 ? grid.Room() == setup->room && grid.Slot() == setup->slot
                                               : grid.Class() == setup->klasse && grid.Teacher() == setup->teacher;
    if (samePair && sameContext && grid.Plan() == &plan) {
        grid.FillCells();
        grid.ClearGridSelection();
        grid.viewport()->update();
        return;
    }
    window.Init(&plan, setup->kind, TAuswahlMenge{}, false, setup->slot, setup->room, setup->teacher, setup->klasse,
                false, setup->secondKind);
}

void CloseInputSelection()
{
    if (programState().EingabeModus && viewServices().Eingabefenster)
        viewServices().Eingabefenster->close();
}

} // namespace korva
