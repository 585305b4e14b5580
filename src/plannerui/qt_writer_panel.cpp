/*
 * Shows the units at one plan cell in a table and turns typing and clicks into calls to the
 * writer_panel functions, which decide what happens to the plan. Each table cell carries a text
 * for the eye and a number in Qt::UserRole; the logic gets the numbers only, through rowValues. A
 * typed change runs through CheckCell, which resolves the text to a number, and then RefreshMarks,
 * which colours the row. Clicking a run cell either acts at once or opens the choices, which
 * ExecuteChoice carries out. ShowAtCell with reload 1 must come first, since it sets the plan and
 * cell that the rest relies on.
 */
#include "plannerui/qt_writer_panel.h"

#include "checks/plan_consistency.h"
#include "distribution/teacher_wishes.h"

#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/form_messages.h"
#include "plandata/message_boxes.h"
#include "plandata/plain_message.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/program_settings.h"
#include "plandata/program_state.h"
#include "plandata/tdaten2.h"
#include "plandata/week_grid.h"
#include "platform/form_registry.h"
#include "platform/qt_text.h"
#include "planviews/qt_info_window.h"
#include "planviews/qt_selection_window.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>

namespace korva {

using namespace writer_panel;

namespace {

QString panelQ(const std::string& text) { return platform::toQString(text); }

// The constants below keep blue in the high byte and red in the low one, the reverse of QColor's
// argument order. For example 0x6541E9 gives red 0xE9, green 0x41 and blue 0x65.
QColor colour(std::uint32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

constexpr std::uint32_t kCream = 0xF0FBFF;
constexpr std::uint32_t kGrey = 0xDDDDDD;
constexpr std::uint32_t kRed = 0x6541E9;
constexpr std::uint32_t kGreen = 0xA9F636;
constexpr std::uint32_t kEntryBack = 0xC0DCC0;
constexpr std::uint32_t kYellow = 0x00FFFF;
constexpr std::uint32_t kGreyText = 0x808080;
constexpr int kColumns = 7;
constexpr int kColumnWidth = 45;
constexpr int kRowHeight = 17;

// Cuts the text to five characters and turns text made of blanks alone into an empty string;
// "Mathematik" becomes "Mathe". Blanks around other text are kept.
std::string trimmed(std::string text)
{
    if (text.size() > 5)
        text.resize(5);
    if (text.find_first_not_of(' ') == std::string::npos)
        return {};
    return text;
}

// What CheckCell needs to look up a typed name and, if it is unknown, to offer a new entity. The
// table below is indexed by grid column, so its order must stay class, teacher, subject, room.
struct KindOfColumn {
    TKLRArt kind;
    const char* question;  // before and after the typed name
    const char* questionEnd;
    bool (*add)(tdaten2&, std::string_view);
    const char* failure;
};

const KindOfColumn kColumnKinds[4] = {
    {EntityKind::Classes, "Die Klasse ", " existiert noch nicht. Soll sie neu angelegt werden?", AddClass,
     "Die neue Klasse konnte nicht angelegt werden!"},
    {EntityKind::Teachers, "Die Lehrkraft ", " existiert noch nicht. Soll sie neu angelegt werden?", AddTeacher,
     "Die neue Lehrkraft konnte nicht angelegt werden!"},
    {EntityKind::Subjects, "Das Fach ", " existiert noch nicht. Soll es neu angelegt werden?", AddSubject,
     "Das neue Fach konnte nicht angelegt werden!"},
    {EntityKind::Rooms, "Der Raum ", " existiert noch nicht. Soll er neu angelegt werden?", AddRoom,
     "Der neue Raum konnte nicht angelegt werden!"},
};

// Number 0, or one for which the plan has no entity, gives an empty name, so callers can pass an
// unset value straight through.
std::string shortNameOf(const tdaten2& plan, int column, std::size_t n)
{
    switch (column) {
    case 0: return plan.schoolClass(n) ? plan.schoolClass(n)->Kuerzel.str() : std::string();
    case 1: return plan.teacher(n) ? plan.teacher(n)->Kuerzel.str() : std::string();
    case 2: return plan.subject(n) ? plan.subject(n)->Kuerzel.str() : std::string();
    case 3: return plan.room(n) ? plan.room(n)->Kuerzel.str() : std::string();
    default: return {};
    }
}

} // namespace

TWriterPanel::TWriterPanel(QWidget* parent, platform::Form& owner) : QFrame(parent), m_owner(owner)
{
    setObjectName(QStringLiteral("WPanel1000"));
    // The wishes are checked against new units only when they are at hand.
    if ((programState().Settings.LWuenschePruefen0 & kWishCheckPlanEditor) != 0 && programState().AktuellerPlan)
        LoadTeacherWishFileIfNeeded(*programState().AktuellerPlan);
    setAutoFillBackground(true);
    QPalette blue = palette();
    blue.setColor(QPalette::Window, Qt::blue);
    setPalette(blue);
    setFrameShape(QFrame::NoFrame);

    m_inner = new QWidget(this);
    m_inner->setObjectName(QStringLiteral("wr_panel0"));
    m_inner->setAutoFillBackground(true);
    QPalette face = m_inner->palette();
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    m_inner->setPalette(face);

    m_grid = new QTableWidget(2, kColumns, m_inner);
    m_grid->setObjectName(QStringLiteral("writergrid"));
    m_grid->horizontalHeader()->hide();
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setDefaultSectionSize(kColumnWidth);
    m_grid->verticalHeader()->setDefaultSectionSize(kRowHeight);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab moves from cell to cell, so a whole entry row can be typed without the mouse.
    m_grid->setTabKeyNavigation(true);
    m_grid->setFrameShape(QFrame::Box);
    // Editing starts on a plain click too; the item flags set in setCell keep the header and the
    // run column out of it.
    m_grid->setEditTriggers(QAbstractItemView::AllEditTriggers);

    m_choices = new QGroupBox(m_inner);
    m_choices->setObjectName(QStringLiteral("choices"));
    m_choiceLayout = new QVBoxLayout(m_choices);
    m_choiceLayout->setContentsMargins(4, 14, 4, 2);
    m_choiceLayout->setSpacing(0);
    m_choiceButtons = new QButtonGroup(this);
    m_choices->hide();

    m_hours = new QListWidget(m_inner);
    m_hours->setObjectName(QStringLiteral("hours"));
    m_hours->setFlow(QListView::TopToBottom);
    m_hours->setWrapping(true);
    m_hours->hide();

    auto label = [this](const char* name, const std::string& text) {
        auto* b = new QPushButton(panelQ(text), m_inner);
        b->setObjectName(QString::fromLatin1(name));
        b->setFlat(true);
        // A click on one of these buttons leaves the keyboard focus in the grid.
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    m_info = new QLabel(m_inner);
    m_info->setObjectName(QStringLiteral("info"));
    m_info->setFixedWidth(70);
    // The literal is split because the hex escape would otherwise take the following "e" as
    // another digit.
    m_close = label("close", "Schlie\xDF" "en");
    m_back = label("back", "<<<");
    m_run = label("run", "Ausf\xFChren");
    m_back->hide();
    m_run->hide();

    connect(m_grid, &QTableWidget::cellClicked, this, [this](int row, int column) { GridClick(row, column); });
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) { GridDblClick(row, column); });
    // The filter sees the grid's key events, which eventFilter uses to clear cells with Delete.
    m_grid->installEventFilter(this);
    // Qt emits itemChanged for writes by code as well as for typing, so changes made while
    // m_filling is set are passed over.
    connect(m_grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!m_filling)
            CheckCell(item->row(), item->column());
    });
    connect(m_choiceButtons, &QButtonGroup::idClicked, this, [this](int id) { ChoiceClick(id); });
    connect(m_close, &QPushButton::clicked, this, [this] { CloseClick(); });
    connect(m_back, &QPushButton::clicked, this, [this] { HideChoice(); });
    connect(m_run, &QPushButton::clicked, this, [this] { ExecuteChoice(); });

    // Writes the titles for the time before a cell is known; FillGrid clears the table and writes
    // its own header row.
    for (int c = 0; c < kColumns; ++c)
        setCell(0, c, c < 6 ? std::vector<std::string>{"Kl", "Lk", "Fa", "Ra", "Za", "Ps"}[c] : "\xBB", 0);
    hide();
    ArrangeControls();
}

// Writes text and number together, creating the item if the cell has none. It bypasses CheckCell,
// so a caller that changes a value outside a fill has to call RefreshMarks itself.
void TWriterPanel::setCell(int row, int column, const std::string& text, int value)
{
    QTableWidgetItem* item = m_grid->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        m_grid->setItem(row, column, item);
    }
    // The old state is restored at the end instead of being set to false, because FillGrid calls
    // this in the middle of its own fill and must stay guarded until it is done.
    const bool filling = m_filling;
    m_filling = true;
    item->setText(panelQ(text));
    item->setData(Qt::UserRole, value);
    // Listed units can be edited like the entry row; only the header row and the run column are
    // fixed.
    const bool editable = row >= kEntryRow && column < kRunColumn;
    item->setFlags(editable ? (Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable)
                            : (Qt::ItemIsEnabled | Qt::ItemIsSelectable));
    m_filling = filling;
}

// A cell without an item reads as 0, the same as an empty one.
int TWriterPanel::value(int row, int column) const
{
    const QTableWidgetItem* item = m_grid->item(row, column);
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

// Gathers one row's numbers for the logic, with 0 meaning that nothing is set. Negative entity
// numbers are raised to 0 first, since the conversion to size_t would turn -1 into a huge index.
RowValues TWriterPanel::rowValues(int row) const
{
    RowValues v;
    v.klasse = static_cast<std::size_t>(std::max(0, value(row, 0)));
    v.teacher = static_cast<std::size_t>(std::max(0, value(row, 1)));
    v.subject = static_cast<std::size_t>(std::max(0, value(row, 2)));
    v.room = static_cast<std::size_t>(std::max(0, value(row, 3)));
    v.hours = value(row, 4);
    v.pseudo = value(row, 5) == 1;
    return v;
}

void TWriterPanel::ShowAtCell(tdaten2& plan, int, int, int kind, std::size_t entity, std::size_t slot, int left,
                              int top, int reload)
{
    // The cell is stored before the caption and the rows are built from it, and the choices go
    // because they refer to rows about to be replaced. Any other reload value only moves the panel
    // and keeps what was typed. The plan is held by pointer, so it has to outlive the panel's use
    // of it.
    if (reload == 1) {
        m_plan = &plan;
        m_cell = {kind, entity, slot};
        m_info->setText(panelQ(PanelCaption(plan, m_cell)));
        hideChoices();
        FillGrid();
        ArrangeControls();
    }
    move(left, top);
    show();
    raise();
}

// Rebuilds the table from the stored cell. Without a plan, entity or slot it returns early and
// leaves both the rows and m_listed as they were.
void TWriterPanel::FillGrid()
{
    if (!m_plan || m_cell.entity == 0 || m_cell.slot == 0)
        return;
    const tdaten2& plan = *m_plan;
    // Table row r stands for m_listed[r - kFirstListedRow], so the list and the rows must be
    // changed together. Three units give five rows, with the first unit in row 2.
    m_listed = ListedUnits(plan, m_cell);
    // Keeps CheckCell out while the cells are written; otherwise it could ask about names the user
    // never typed.
    m_filling = true;
    m_grid->clearContents();
    m_grid->setRowCount(static_cast<int>(m_listed.size()) + kFirstListedRow);
    const char* header[] = {"Kl", "Lk", "Fa", "Ra", "Za", "Ps", ""};
    for (int c = 0; c < kColumns; ++c) {
        setCell(0, c, header[c], 0);
        m_grid->item(0, c)->setBackground(colour(kCream));
    }
    for (int c = 0; c < kColumns; ++c)
        setCell(kEntryRow, c, "", 0);
    int row = kFirstListedRow;
    for (std::size_t u : m_listed) {
        int rooms = 0;
        const RowValues v = UnitRow(plan, u, m_cell.slot, &rooms);
        setCell(row, 0, shortNameOf(plan, 0, v.klasse), static_cast<int>(v.klasse));
        setCell(row, 1, shortNameOf(plan, 1, v.teacher), static_cast<int>(v.teacher));
        setCell(row, 2, shortNameOf(plan, 2, v.subject), static_cast<int>(v.subject));
        // The "#" marks a unit with more than one room. It is part of the text only; the cell's
        // number remains that of the room UnitRow returned.
        setCell(row, 3, (rooms > 1 ? "#" : "") + shortNameOf(plan, 3, v.room), static_cast<int>(v.room));
        setCell(row, 4, std::to_string(v.hours), v.hours);
        setCell(row, 5, v.pseudo ? "P" : "", v.pseudo ? 1 : 0);
        // The run cell's number is the unit itself.
        setCell(row, kRunColumn, "   \xBB", static_cast<int>(u));
        m_grid->item(row, kRunColumn)->setBackground(colour(kGrey));
        for (int c = 0; c < 4; ++c)
            m_grid->item(row, c)->setForeground(colour(kGreyText));
        ++row;
    }
    // The panel's own class or teacher is entered beforehand, depending on the kind of plan it was
    // opened from.
    if (m_cell.kind == kClassPlan)
        setCell(kEntryRow, 0, shortNameOf(plan, 0, m_cell.entity), static_cast<int>(m_cell.entity));
    else
        setCell(kEntryRow, 1, shortNameOf(plan, 1, m_cell.entity), static_cast<int>(m_cell.entity));
    // These three columns are the ones RefreshMarks requires before the entry counts as complete.
    for (int c = 0; c < 3; ++c)
        m_grid->item(kEntryRow, c)->setBackground(colour(kEntryBack));
    // Starts red because clearing the row has left at least the subject unset.
    m_grid->item(kEntryRow, kRunColumn)->setBackground(colour(kRed));
    m_filling = false;
}

// Computes the geometry from the row count, the choices and the hour list, and sets visibility
// from m_choicesShown and m_hoursShown. Code that changes either flag has to call this for the
// widgets to follow. With five rows the grid takes 7 * 46 + 2 = 324 by 5 * 18 + 2 = 92 pixels.
void TWriterPanel::ArrangeControls()
{
    const int rows = m_grid->rowCount();
    const int gridWidth = kColumns * (kColumnWidth + 1) + 2;
    const int gridHeight = rows * (kRowHeight + 1) + 2;
    const int textHeight = fontMetrics().height();
    int groupWidth = 0, groupHeight = 0, listWidth = 0, listHeight = 0;
    if (m_choicesShown) {
        int widest = 50;
        for (QAbstractButton* b : m_choiceButtons->buttons())
            widest = std::max(widest, fontMetrics().horizontalAdvance(b->text()) + 20);
        groupWidth = widest + 30;
        groupHeight = (textHeight + 6) * static_cast<int>(m_choiceButtons->buttons().size()) + 20;
    }
    if (m_hoursShown) {
        const int items = m_hours->count();
        // Aims at eight hours per column: 20 items give (20 + 7) / 8 = 3 columns of (20 + 2) / 3 =
        // 7 lines. The minimum of 1 avoids a division by zero when the list is empty.
        const int columns = std::max(1, (items + 7) / 8);
        listWidth = 60 * columns;
        listHeight = ((items + columns - 1) / columns) * (textHeight + 1) + 4;
    }
    // Grid, choices and hour list share the tallest height, which puts the buttons below them on
    // one line.
    const int h = std::max({gridHeight, groupHeight, listHeight});
    m_grid->setGeometry(0, 0, gridWidth, h);
    m_choices->setGeometry(gridWidth + 4, 0, groupWidth, h);
    m_choices->setVisible(m_choicesShown);
    m_hours->setGeometry(gridWidth + 4 + groupWidth + 2, 0, listWidth, h);
    m_hours->setVisible(m_hoursShown);
    const int innerWidth = gridWidth + (m_choicesShown ? groupWidth + 4 : 0) + (m_hoursShown ? listWidth + 2 : 0) + 2;
    // The offset of 2 and the 4 extra pixels of the panel leave a blue border of two pixels around
    // the inner widget. The 24 pixels below the grid hold the caption and buttons.
    m_inner->setGeometry(2, 2, innerWidth, h + 24);
    resize(innerWidth + 4, h + 28);
    m_info->setGeometry(4, h + 3, 70, 20);
    const int closeWidth = m_close->sizeHint().width();
    m_close->setGeometry(gridWidth - closeWidth, h + 3, closeWidth, 20);
    m_back->setGeometry(gridWidth + 14, h + 3, m_back->sizeHint().width(), 20);
    m_run->setGeometry(gridWidth + 14 + m_back->sizeHint().width() + 20, h + 3, m_run->sizeHint().width(), 20);
    m_back->setVisible(m_choicesShown);
    m_run->setVisible(m_choicesShown);
}

// Positions outside the entry row, the listed rows and the six value columns are ignored.
void TWriterPanel::SetCellText(int row, int column, const std::string& text)
{
    if (row < kEntryRow || row >= m_grid->rowCount() || column < 0 || column >= kRunColumn)
        return;
    QTableWidgetItem* item = m_grid->item(row, column);
    // The missing item is created empty first, so that setting the text below has something to act
    // on.
    if (!item)
        setCell(row, column, "", 0);
    m_grid->item(row, column)->setText(panelQ(text)); // runs the check as typing does
}

// Turns the cell's text into its number: an entity number in columns 0 to 3, hours in column 4,
// and 1 or 0 in column 5. Results are written through setCell, whose guard keeps those writes from
// starting this check again.
void TWriterPanel::CheckCell(int row, int column)
{
    if (!m_plan || row < kEntryRow || column < 0 || column >= kRunColumn)
        return;
    tdaten2& plan = *m_plan;
    const std::string text = trimmed(platform::fromQString(m_grid->item(row, column)->text()));
    if (text.empty()) {
        setCell(row, column, "", 0);
    } else if (column <= 3) {
        const KindOfColumn& k = kColumnKinds[column];
        std::size_t n = FindEntityByShortName(plan, k.kind, text);
        // An unknown name is added to the plan only after the user agrees, and the plan then
        // changes at once, before any unit is placed.
        if (n == 0 && ConfirmYesNo(k.question + text + k.questionEnd)) {
            if (k.add(plan, text)) {
                // The new entity is taken to be the last of its kind, so the count after adding is
                // its number: with 12 classes before, the new one is 13.
                n = column == 0 ? plan.KlassenZahl : column == 1 ? plan.LehrerZahl : column == 2 ? plan.FaecherZahl
                                                                                                   : plan.RaeumeZahl;
                // The grade is derived from the class name, so it can only be set once the class
                // exists.
                if (column == 0)
                    plan.schoolClass(n)->Jahrgangsstufe = GetGradeFromClassName(plan, n);
            } else {
                ShowPlainMessage(k.failure);
            }
        }
        // If nothing was found or created, the text is cleared along with the number, so no name
        // stands there without an entity behind it.
        setCell(row, column, n ? text : "", static_cast<int>(n));
    } else if (column == 4) {
        // The whole text must be a number of at least 0. "3" gives 3 and "0" gives 0, while "2x",
        // "-1" and "abc" give 1; stoi throws for the last, hence the catch.
        int hours = 1;
        try {
            std::size_t used = 0;
            hours = std::stoi(text, &used);
            if (used != text.size() || hours < 0)
                hours = 1;
        } catch (...) {
            hours = 1;
        }
        setCell(row, column, text, hours);
    } else {
        // Either case of the letter sets the mark and is shown as "P"; other text clears the cell.
        const bool pseudo = text == "P" || text == "p";
        setCell(row, column, pseudo ? "P" : "", pseudo ? 1 : 0);
    }
    RefreshMarks(row, column);
}

// Recolours a row from its current numbers. A listed row is compared with its unit in the plan;
// the entry row shows in its run cell whether it is complete and whether a matching unit exists.
void TWriterPanel::RefreshMarks(int row, int editedColumn)
{
    if (!m_plan)
        return;
    const tdaten2& plan = *m_plan;
    if (row >= kFirstListedRow && row < m_grid->rowCount()) {
        const std::size_t u = m_listed[static_cast<std::size_t>(row - kFirstListedRow)];
        const int bits = RowChanges(plan, u, m_cell.slot, rowValues(row));
        // The order matches columns 0 to 5, so a result with only kChangedRoom set turns column 3
        // yellow. Other cells go back to the base colour, which removes the mark when an edit is
        // undone.
        const int flags[] = {kChangedClass, kChangedTeacher, kChangedSubject, kChangedRoom, kChangedHours, kChangedPseudo};
        for (int c = 0; c < 6; ++c)
            m_grid->item(row, c)->setBackground((bits & flags[c]) ? colour(kYellow) : palette().base().color());
        return;
    }
    if (row != kEntryRow)
        return;
    const RowValues v = rowValues(row);
    // Room, hours and the pseudo mark may stay empty, but without class, teacher and subject there
    // is no unit to look for.
    if (v.klasse == 0 || v.teacher == 0 || v.subject == 0) {
        setCell(row, kRunColumn, "", 0);
        m_grid->item(row, kRunColumn)->setBackground(colour(kRed));
        return;
    }
    // The search takes the teacher before the class, unlike the column order. A unit found makes
    // the run cell grey and is stored as its number; 0 makes it green, meaning none exists for
    // these three.
    const std::size_t u = FindNextLessonUnit(plan, v.teacher, v.klasse, v.subject, 1);
    setCell(row, kRunColumn, "   \xBB", static_cast<int>(u));
    m_grid->item(row, kRunColumn)->setBackground(colour(u ? kGrey : kGreen));
    // The hours follow the unit found only when class, teacher or subject was edited. Doing it for
    // other columns would overwrite hours the user has just typed.
    if (editedColumn <= 2)
        setCell(row, 4, u ? std::to_string(plan.unit(u)->Wochenstunden) : "", u ? plan.unit(u)->Wochenstunden : 0);
}

// A run cell starts an action; a click elsewhere closes open choices. The entry row is passed on
// even when its run cell is red, so judging incomplete values is left to the logic.
void TWriterPanel::GridClick(int row, int column)
{
    if (!m_plan)
        return;
    if (column == kRunColumn && row == kEntryRow) {
        ExecuteEntry();
    } else if (column == kRunColumn && row >= kFirstListedRow && row < m_grid->rowCount()) {
        const std::size_t u = m_listed[static_cast<std::size_t>(row - kFirstListedRow)];
        // Remembered because ExecuteChoice reads the row again and so picks up its values as they
        // are at that time.
        m_choiceRow = row;
        // Any difference between the row and its unit leads to the choices for a changed unit
        // instead of the plain ones.
        ShowChoice(RowChanges(*m_plan, u, m_cell.slot, rowValues(row)) ? kChoiceChangedUnit : kChoiceListedUnit, u);
    } else if (m_choicesShown) {
        hideChoices();
        layoutChanged();
    }
}

void TWriterPanel::GridDblClick(int row, int column)
{
    if (!m_plan || row < kEntryRow || row >= m_grid->rowCount() || column < 0 || column > 3)
        return;
    if (column == 3 && m_plan->RaeumeZahl == 0) {
        ShowPlainMessage("Es exisitiert noch kein Raum.\rDie Auswahl durch Doppelklick ist nicht m\xF6glich.");
    } else {
        std::uint16_t chosen = 0;
        // A choice of 0 means nothing was picked, and the cell keeps its content.
        if (SelectOneEntity(*m_plan, kColumnKinds[column].kind, chosen) && chosen != 0)
            setCell(row, column, shortNameOf(*m_plan, column, chosen), chosen);
    }
    RefreshMarks(row, column);
}

bool TWriterPanel::eventFilter(QObject* watched, QEvent* event)
{
    // Releasing Delete empties the current cell, the value with it.
    if (watched == m_grid && event->type() == QEvent::KeyRelease &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        // The key release is consumed even when the current cell cannot be cleared, such as one in
        // the run column.
        const int row = m_grid->currentRow(), column = m_grid->currentColumn();
        if (row >= kEntryRow && column >= 0 && column < kRunColumn) {
            setCell(row, column, "", 0);
            RefreshMarks(row, column);
        }
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

void TWriterPanel::ExecuteEntry()
{
    // The qualified name calls the free function; unqualified, it would be this method again.
    // GridClick has already checked m_plan, which is dereferenced here.
    const EntryResult r = writer_panel::ExecuteEntry(*m_plan, m_cell, rowValues(kEntryRow));
    switch (r.outcome) {
    // When the slot calls for a decision the choices open, and for an existing unit they are told
    // which one. Once placed, the change is announced; other outcomes need nothing more from the
    // panel.
    case EntryOutcome::ChoicesNewUnit: ShowChoice(kChoiceNewUnit, 0); break;
    case EntryOutcome::ChoicesOldUnit: ShowChoice(kChoiceOldUnit, r.unit); break;
    case EntryOutcome::Placed: NotifyChange(*m_plan, r.reorder); break;
    default: break;
    }
}

// Replaces the choices with those for the given mode and unit and announces the new layout. Mode
// and unit are kept until ExecuteChoice uses them.
void TWriterPanel::ShowChoice(int mode, std::size_t unit)
{
    m_choiceMode = mode;
    m_choiceUnit = unit;
    // buttons() returns a copy of the list, so removing and deleting inside the loop does not
    // disturb it.
    for (QAbstractButton* b : m_choiceButtons->buttons()) {
        m_choiceButtons->removeButton(b);
        delete b;
    }
    // Ids count from 0 in the order of ChoiceItems, and the logic receives that id as the chosen
    // item.
    int id = 0;
    for (const std::string& text : ChoiceItems(*m_plan, mode, unit, m_cell.slot)) {
        auto* b = new QRadioButton(panelQ(text), m_choices);
        m_choiceLayout->addWidget(b);
        m_choiceButtons->addButton(b, id++);
    }
    m_choices->setTitle(panelQ(ChoiceCaption(*m_plan, mode, unit, rowValues(kEntryRow))));
    m_choicesShown = true;
    ArrangeControls();
    BroadcastFormMessage(MsgPlaneditorSetzen, 0, 0);
}

// Selects a choice and decides whether the hour list is needed beside it.
void TWriterPanel::ChoiceClick(int item)
{
    // Needed when the method is called from code; after a real click the button is already
    // checked. setChecked does not emit idClicked, so this does not call itself.
    if (QAbstractButton* b = m_choiceButtons->button(item))
        b->setChecked(true);
    // Also drops earlier ticks, which ExecuteChoice would otherwise send along, since it reads the
    // list whether it is visible or not.
    m_hours->clear();
    const int t = CurrentEntry(*m_plan, m_cell);
    // Only the second choice for an entry works on single hours, and only when the cell already
    // holds a unit whose placed slots can be listed.
    if ((m_choiceMode == kChoiceNewUnit || m_choiceMode == kChoiceOldUnit) && item == 1 && t > 0) {
        for (std::size_t s : PlacedSlots(*m_plan, static_cast<std::size_t>(t))) {
            auto* hour = new QListWidgetItem(panelQ(FormatSlotShortLabel(*m_plan, s)), m_hours);
            hour->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            hour->setCheckState(Qt::Unchecked);
        }
        m_hoursShown = true;
    } else {
        m_hoursShown = false;
    }
    ArrangeControls();
    BroadcastFormMessage(MsgPlaneditorSetzen, 0, 0);
}

// QListWidget::item returns null for an index outside the list, so such calls do nothing.
void TWriterPanel::TickHour(int index, bool on)
{
    if (QListWidgetItem* item = m_hours->item(index))
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

void TWriterPanel::ExecuteChoice()
{
    if (!m_plan)
        return;
    ChoiceRequest request;
    request.mode = m_choiceMode;
    // This is -1 as long as no choice is selected.
    request.item = m_choiceButtons->checkedId();
    request.entry = rowValues(kEntryRow);
    // Only these two modes act on a listed row; the others get the entry row alone.
    if (m_choiceMode == kChoiceListedUnit || m_choiceMode == kChoiceChangedUnit) {
        request.rowUnit = m_choiceUnit;
        request.row = rowValues(m_choiceRow);
    }
    // One flag per hour in the order of PlacedSlots: with three hours and the second ticked the
    // logic gets false, true, false.
    for (int i = 0; i < m_hours->count(); ++i)
        request.ticked.push_back(m_hours->item(i)->checkState() == Qt::Checked);
    const ChoiceResult r = writer_panel::ExecuteChoice(*m_plan, m_cell, request);
    // The choices stay open after a stop, so the user can pick another one.
    if (r.stopped)
        return;
    // The choices couple, split and delete units: the plan check shows what that left broken.
    std::vector<std::string> problems;
    std::uint16_t findings = 0;
    if (!CheckPlanData(*m_plan, CheckReport{problems, findings, CheckMode::Interactive}) && !problems.empty())
        ShowInfoWindow(problems, "Fehler in den Plandaten");
    // The choices are closed and the layout settled before the change is announced, so receivers
    // find the panel in its final state.
    hideChoices();
    ArrangeControls();
    NotifyChange(*m_plan, r.reorder);
}

// Resets the state only. The widgets disappear with the next ArrangeControls, which callers have
// to run afterwards.
void TWriterPanel::hideChoices()
{
    m_choicesShown = false;
    m_hoursShown = false;
    m_hours->clear();
    m_choiceMode = 0;
}

void TWriterPanel::layoutChanged()
{
    ArrangeControls();
    BroadcastFormMessage(MsgPlaneditorSetzen, 0, 0);
}

void TWriterPanel::HideChoice()
{
    hideChoices();
    layoutChanged();
}

// The panel stays visible here; hiding it is left to the owner that receives the message.
void TWriterPanel::CloseClick() { PostFormMessage(m_owner, MsgPlaneditorSchliessen, 0, 0); }

} // namespace korva
