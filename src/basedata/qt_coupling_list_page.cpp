/*
 * Turns clicks, keys, drags and side buttons on a table of couplings into calls on m_model and
 * shows the result. Row 0 of the table is the heading, so table row n stands for model row n - 1.
 * Apart from a rename, a command changes the model or the plan first and then rebuilds the whole
 * table through FillCouplingList, often by way of refill, which puts the current cell and the
 * scroll position back. m_clickedRow and m_clickedColumn hold the cell that the menu commands and
 * F7 act on.
 */
#include "basedata/qt_coupling_list_page.h"

#include "basedata/qt_base_data_grid.h"
#include "basedata/unit_dialog_hooks.h"

#include "planviews/qt_selection_window.h"

#include "plandata/coupling_rings.h"
#include "plandata/display_colors.h"
#include "plandata/entity_kinds.h"
#include "plandata/program_state.h"
#include "plandata/message_boxes.h"
#include "plandata/tdaten2.h"

#include "platform/qt_column_widths.h"
#include "platform/dialog_service.h"
#include "platform/qt_colors.h"
#include "platform/qt_text.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace korva {

namespace {

QString couplingListQ(const std::string& text)
{
    return platform::toQString(text);
}

// Without Qt::ItemIsEditable the cell can't be edited, whatever edit triggers the table has. The
// name cells are therefore made separately in FillCouplingList.
QTableWidgetItem* fixedItem(const QString& text, std::uint32_t colour)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setBackground(platform::toQColor(colour));
    return item;
}

// A click reaches the page through its event filter, as the page is passed as parent. Adding the
// label to the layout of a group box later gives it another parent widget, but the filter stays
// with the page.
QLabel* choiceLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(true);
    label->setCursor(Qt::PointingHandCursor);
    label->setStyleSheet(QStringLiteral("background: #FFFBF0; border: 1px solid gray;"));
    label->installEventFilter(parent);
    return label;
}

} // namespace

CouplingListPage::CouplingListPage(tdaten2& plan, TAuswahlMenge& marks, QWidget* parent)
    : QWidget(parent), m_plan(plan), m_model(plan, marks)
{
    setObjectName(QStringLiteral("Kopplungsliste"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_table = new QTableWidget(this);
    m_table->setObjectName(QStringLiteral("kopplist"));
    m_table->horizontalHeader()->hide();
    m_table->verticalHeader()->hide();
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed);
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    // A table gets mouse events at its viewport but key events at the table itself, so both need
    // the filter: the viewport for dragging, the table for the Delete key.
    m_table->viewport()->installEventFilter(this);
    m_table->installEventFilter(this);
    layout->addWidget(m_table, 1);
    // cellChanged fires for changes made by code as well as for typed ones, so FillCouplingList
    // and cellEdited block the signals while they write.
    connect(m_table, &QTableWidget::cellChanged, this, &CouplingListPage::cellEdited);
    // Keeps the clicked cell in step with the current one, so F7 also follows the arrow keys.
    // Without a current cell row and column are -1, which clickedUnit and clickedCoupling turn
    // into 0.
    connect(m_table, &QTableWidget::currentCellChanged, this, [this](int row, int column, int oldRow, int oldColumn) {
        if (m_filling)
            return;
        // The name cell with the selection stands out; the one it left gets its colour back.
        if (oldColumn == 0 && oldRow >= 1)
            if (QTableWidgetItem* item = m_table->item(oldRow, 0)) {
                const std::uint16_t c = m_model.couplingOfRow(static_cast<std::size_t>(oldRow - 1));
                item->setBackground(platform::toQColor(c ? GetCouplingColor(m_plan, true, c, true) : programState().pcKopplung));
            }
        if (column == 0 && row >= 1)
            if (QTableWidgetItem* item = m_table->item(row, 0))
                item->setBackground(platform::toQColor(colors::Yellow));
        m_clickedRow = row;
        m_clickedColumn = column;
    });
    connect(m_table, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const QModelIndex index = m_table->indexAt(at);
        if (!index.isValid())
            return;
        // Makes the cell under the pointer the current one, so the highlighted cell and the one
        // the menu acts on are the same.
        m_table->setCurrentCell(index.row(), index.column());
        preparePopup(index.row(), index.column());
        m_popup->popup(m_table->viewport()->mapToGlobal(at + QPoint(10, 10)));
    });

    auto* side = new QWidget(this);
    side->setObjectName(QStringLiteral("Panel6"));
    side->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    auto* sideLayout = new QVBoxLayout(side);
    auto* sortBox = new QGroupBox(QStringLiteral("Kopplungsliste neu sortieren"), side);
    auto* sortLayout = new QVBoxLayout(sortBox);
    auto* alphabetical = new QRadioButton(QStringLiteral("alphabetisch"), sortBox);
    alphabetical->setChecked(true);
    m_byYear = new QRadioButton(QStringLiteral("nach Jahrgangsstufen"), sortBox);
    m_byYear->setObjectName(QStringLiteral("nachJahrgang"));
    m_caseSensitive = new QCheckBox(couplingListQ("Gro\xDF- u. Kleinschr. beachten"), sortBox);
    m_caseSensitive->setObjectName(QStringLiteral("Grossklein"));
    auto* sort = new QPushButton(QStringLiteral("Sortieren"), sortBox);
    sort->setObjectName(QStringLiteral("Sortieren"));
    for (QWidget* w : std::initializer_list<QWidget*>{alphabetical, m_byYear, m_caseSensitive, sort})
        sortLayout->addWidget(w);
    connect(sort, &QPushButton::clicked, this, &CouplingListPage::sortList);
    sideLayout->addWidget(sortBox);

    auto* colourBox = new QGroupBox(side);
    auto* colourLayout = new QVBoxLayout(colourBox);
    auto* colourText = new QLabel(couplingListQ("Die Farbe des Kopplungssymbols kann aus der F\xE4" "cherfarbe abgeleitet werden."),
                                  colourBox);
    colourText->setWordWrap(true);
    auto* determine = new QPushButton(QStringLiteral("Kopplungsfarben bestimmen"), colourBox);
    determine->setObjectName(QStringLiteral("Farbenbestimmen"));
    auto* clear = new QPushButton(couplingListQ("Kopplungsfarben l\xF6schen"), colourBox);
    clear->setObjectName(QStringLiteral("Farbenloeschen"));
    for (QWidget* w : std::initializer_list<QWidget*>{colourText, determine, clear})
        colourLayout->addWidget(w);
    connect(determine, &QPushButton::clicked, this, [this] {
        m_model.determineColours(colors::WindowBackground, programState().Colors.pcPlBetreut, programState().pcKopplung);
        refill(true);
    });
    connect(clear, &QPushButton::clicked, this, [this] {
        m_model.clearColours();
        refill(true);
    });
    sideLayout->addWidget(colourBox);

    auto* showBox = new QGroupBox(QStringLiteral("Anzeige"), side);
    auto* showLayout = new QVBoxLayout(showBox);
    showLayout->addWidget(new QLabel(couplingListQ("Kopplungen ausw\xE4hlen"), showBox));
    m_couplingChoice = choiceLabel(this, "Kopplungsauswahl");
    showLayout->addWidget(m_couplingChoice);
    showLayout->addWidget(new QLabel(couplingListQ("F\xE4" "cherauswahl"), showBox));
    m_subjectChoice = choiceLabel(this, "Faecherauswahl");
    showLayout->addWidget(m_subjectChoice);
    m_pupilCounts = new QCheckBox(couplingListQ("Sch\xFClerzahlen anzeigen"), showBox);
    m_pupilCounts->setObjectName(QStringLiteral("Schuelerzahlen"));
    showLayout->addWidget(m_pupilCounts);
    connect(m_pupilCounts, &QCheckBox::toggled, this, [this](bool on) {
        m_model.showPupilCounts = on;
        refill(true);
    });
    sideLayout->addWidget(showBox);
    // The window that changes the teachers of the couplings of chosen subjects lives above this
    // library; the button works once the program installed it.
    auto* subjects = new QPushButton(QStringLiteral("Kopplungen ausgew\u00E4hlter F\u00E4cher bearbeiten"), side);
    subjects->setObjectName(QStringLiteral("KopplungenFaecher"));
    // The hook is read once, while the page is built, so the program has to install it before it
    // creates the page. The click handler tests it again before the call.
    subjects->setEnabled(unitDialogHooks().teachersInCouplings != nullptr);
    connect(subjects, &QPushButton::clicked, this, [this] {
        if (unitDialogHooks().teachersInCouplings && unitDialogHooks().teachersInCouplings(m_plan))
            refill(true);
    });
    sideLayout->addWidget(subjects);
    sideLayout->addStretch(1);
    layout->addWidget(side);
    m_couplingChoice->setText(couplingListQ(DescribeSelectionSet(m_plan, EntityKind::Couplings, m_model.displaySet())));
    // The subject choice starts with all subjects. The set is local: the page shows its
    // description but doesn't keep it, so chooseSubjects starts from a full set as well.
    TAuswahlMenge all{};
    FillSet(all);
    m_subjectChoice->setText(couplingListQ(DescribeSelectionSet(m_plan, EntityKind::Subjects, all)));

    // As a child of the viewport the panel shares the coordinates of the mouse events there, so
    // eventFilter can place it at the pointer without mapping.
    m_dragPanel = new QLabel(m_table->viewport());
    m_dragPanel->setObjectName(QStringLiteral("Verschiebepanel"));
    m_dragPanel->setStyleSheet(QStringLiteral("background: aqua; border: 1px solid black; padding: 2px;"));
    m_dragPanel->hide();

    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("Kopplungspopup"));
    // Adds a command under an object name. preparePopup finds the action again by that name, so
    // the names in both places have to agree. An empty run leaves the command disabled.
    auto item = [this](const char* name, const char* caption, std::function<void()> run) {
        QAction* a = m_popup->addAction(couplingListQ(caption));
        a->setObjectName(QString::fromLatin1(name));
        if (run)
            connect(a, &QAction::triggered, this, std::move(run));
        else
            a->setEnabled(false);
        return a;
    };
    item("Lehrerabkoppeln", "Lehrer abkoppeln", [this] {
        // The unit is asked for when the command runs, not when the menu is built; 0 means the
        // cell holds none and nothing happens.
        if (const std::size_t u = clickedUnit()) {
            m_model.decoupleTeacher(u);
            refill(true);
        }
    });
    item("Zerlegen", "Kopplung vollst\xE4ndig in Einzeleinheiten zerlegen", [this] {
        if (const std::size_t u = clickedUnit()) {
            m_model.splitCoupling(u);
            refill(true);
        }
    });
    item("Zusammensetzung", "Kopplungszusammensetzung bearbeiten", [this] {
        const std::size_t u = clickedUnit();
        if (u != 0 && unitDialogHooks().couplingAssistant && unitDialogHooks().couplingAssistant(m_plan, 2, u))
            refill(true);
    });
    item("Markieren", "Markieren", [this] { toggleMark(); })->setShortcut(QKeySequence(Qt::Key_F7));
    item("AlleMarkierungenloeschen", "Alle Markierungen l\xF6schen", [this] { clearMarks(); });
    item("Lehrkraeftetauschen", "Lehrkr\xE4" "fte tauschen", [this] {
        if (m_model.swapTeachers())
            refill(true);
    });
    item("Farbesetzen", "Kopplungsfarbe setzen", [this] { setCouplingColour(); });
    item("Farbezuruecksetzen", "Kopplungsfarbe zur\xFC" "cksetzen", [this] {
        // For the heading row m_clickedRow - 1 is -1, which the unsigned cast would turn into a
        // huge index; max makes it 0. preparePopup has the command disabled in that row.
        m_model.resetColour(m_model.couplingOfRow(static_cast<std::size_t>(std::max(0, m_clickedRow - 1))));
        refill(true);
    });
    // The page needs a shortcut of its own because the popup menu is closed while the user works
    // in the table. It reacts while the page or a widget inside it has the focus.
    auto* mark = new QShortcut(QKeySequence(Qt::Key_F7), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(mark, &QShortcut::activated, this, [this] { toggleMark(); });
}

// Gives 0 for the heading row, for the name column and when there is no current cell. Just the row
// is shifted: table row 3, column 2 asks for unitAt(2, 2), because column 0 holds the name and the
// units start at column 1.
std::size_t CouplingListPage::clickedUnit() const
{
    if (m_clickedRow < 1 || m_clickedColumn < 1)
        return 0;
    return m_model.unitAt(static_cast<std::size_t>(m_clickedRow - 1), static_cast<std::size_t>(m_clickedColumn));
}

// The column doesn't count here, so the colour commands work from any cell in the row of a
// coupling.
std::uint16_t CouplingListPage::clickedCoupling() const
{
    return m_clickedRow >= 1 ? m_model.couplingOfRow(static_cast<std::size_t>(m_clickedRow - 1)) : 0;
}

// Rebuilds the table from the model without keeping the current cell; refill wraps it where that
// cell should stay. Unit k of a row, counted from 0, goes to column k + 1.
void CouplingListPage::FillCouplingList()
{
    const QSignalBlocker block(m_table);
    m_filling = true;
    m_model.fill();
    const auto& rows = m_model.rows();
    // Six columns are the least: the name and five teachers. A row with eight units raises the
    // count to nine.
    std::size_t columns = 6;
    for (const CouplingListRow& r : rows)
        columns = std::max(columns, r.units.size() + 1);
    m_table->clear();
    m_table->setColumnCount(static_cast<int>(columns));
    // One row for the heading and at least one below it, so an empty list still has a row 1,
    // though without items.
    m_table->setRowCount(static_cast<int>(std::max<std::size_t>(rows.size() + 1, 2)));
    const QFontMetrics metrics(m_table->font());
    m_table->verticalHeader()->setDefaultSectionSize(metrics.height() + 4);
    for (int c = 0; c < static_cast<int>(columns); ++c)
        m_table->setItem(0, c, fixedItem(c == 0 ? QStringLiteral("Kopplung") : QStringLiteral("Lehrer %1").arg(c),
                                         colors::Silver));
    // Teacher columns start at 60 pixels and grow to their widest text, then 12 pixels are added:
    // a widest text of 90 gives 102, a column of short texts 72.
    std::vector<int> widths(columns, 60);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const CouplingListRow& row = rows[r];
        auto* name = new QTableWidgetItem(couplingListQ(row.name));
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
        name->setBackground(platform::toQColor(row.colour > 0 ? row.colour : colors::Silver));
        m_table->setItem(static_cast<int>(r + 1), 0, name);
        for (std::size_t k = 0; k < row.units.size(); ++k) {
            // units and texts run in parallel, so texts[k] belongs to units[k]. A unit in the set
            // of marks shows yellow.
            auto* cell = fixedItem(couplingListQ(row.texts[k]), IsSetMember(row.units[k], m_model.marks()) ? colors::Yellow
                                                                                                : colors::WindowBackground);
            m_table->setItem(static_cast<int>(r + 1), static_cast<int>(k + 1), cell);
            widths[k + 1] = std::max(widths[k + 1], metrics.horizontalAdvance(cell->text()));
        }
    }
    m_table->setColumnWidth(0, 60);
    for (std::size_t c = 1; c < columns; ++c)
        m_table->setColumnWidth(static_cast<int>(c), widths[c] + 4 + 8);
    // The names in the first column and a larger font can need more than these widths.
    platform::WidenColumnsToContents(*m_table);
    m_filling = false;
}

// Scroll position and current cell are read before the fill. The cell is set again only if the new
// table still has that row and column, as a command may have removed some.
void CouplingListPage::refill(bool keepTop)
{
    const int top = m_table->verticalScrollBar()->value();
    const int row = m_table->currentRow(), column = m_table->currentColumn();
    FillCouplingList();
    if (row >= 0 && row < m_table->rowCount() && column >= 0 && column < m_table->columnCount()) {
        // With the signals blocked the handler for the current cell doesn't run, so m_clickedRow
        // and m_clickedColumn stay as they were and the name cell keeps the colour from the fill.
        const QSignalBlocker block(m_table);
        m_table->setCurrentCell(row, column);
    }
    // Comes last because setCurrentCell may scroll to bring its cell into view.
    if (keepTop)
        m_table->verticalScrollBar()->setValue(top);
}

// Hands a typed name to the model and then writes back the name the plan holds, so the cell ends
// up with the stored name whatever the model made of the input.
void CouplingListPage::cellEdited(int row, int column)
{
    if (m_filling || column != 0 || row < 1)
        return;
    QTableWidgetItem* item = m_table->item(row, 0);
    if (!item)
        return;
    const std::size_t r = static_cast<std::size_t>(row - 1);
    const CouplingRename result = m_model.rename(r, platform::fromQString(item->text()));
    const std::uint16_t c = m_model.couplingOfRow(r);
    // Without this, setText would fire cellChanged and enter this method again.
    const QSignalBlocker block(m_table);
    if (c != 0)
        item->setText(couplingListQ(GetCouplingName(m_plan, c)));
    // For a duplicate name the editor opens again in the same cell, holding the stored name and
    // not the typed one.
    if (result == CouplingRename::Duplicate) {
        m_table->setCurrentCell(row, 0);
        m_table->editItem(item);
    }
}

// Rows below 1 end the drop: 0 is the heading, and rowAt gives -1 below the last row. A drop on
// the coupling's own row or on a row without a coupling changes nothing either.
void CouplingListPage::dropCoupling(int sourceRow, int targetRow)
{
    if (sourceRow < 1 || targetRow < 1)
        return;
    const std::uint16_t source = m_model.couplingOfRow(static_cast<std::size_t>(sourceRow - 1));
    const std::uint16_t target = m_model.couplingOfRow(static_cast<std::size_t>(targetRow - 1));
    if (source == 0 || target == 0 || source == target)
        return;
    m_model.moveCoupling(source, target);
    refill(true);
}

// Sets the clicked cell itself, so it needs no click beforehand. Commands on a unit need a unit in
// the cell; the colour commands are content with a coupling in the row.
void CouplingListPage::preparePopup(int row, int column)
{
    m_clickedRow = row;
    m_clickedColumn = column;
    const bool unit = clickedUnit() != 0;
    for (const char* name : {"Lehrerabkoppeln", "Zerlegen", "Markieren"})
        m_popup->findChild<QAction*>(QString::fromLatin1(name))->setEnabled(unit);
    // The coupling assistant is a window the program installs.
    m_popup->findChild<QAction*>(QStringLiteral("Zusammensetzung"))
        ->setEnabled(unit && unitDialogHooks().couplingAssistant != nullptr);
    m_popup->findChild<QAction*>(QStringLiteral("Lehrkraeftetauschen"))->setEnabled(m_model.canSwapTeachers());
    const bool coupling = clickedCoupling() != 0;
    for (const char* name : {"Farbesetzen", "Farbezuruecksetzen"})
        m_popup->findChild<QAction*>(QString::fromLatin1(name))->setEnabled(coupling);
}

// F7 comes here too, and preparePopup doesn't switch that shortcut off, so the test for a unit has
// to be made here.
void CouplingListPage::toggleMark()
{
    if (const std::size_t u = clickedUnit()) {
        m_model.toggleMark(u);
        refill(true);
    }
}

void CouplingListPage::clearMarks()
{
    m_model.clearMarks();
    refill(true);
}

// Uses FillCouplingList and not refill, because after sorting the old row number can belong to
// another coupling. The display set is described anew from the model once the sort is done.
void CouplingListPage::sortList()
{
    m_model.sortCouplings(m_byYear->isChecked(), m_caseSensitive->isChecked());
    m_couplingChoice->setText(couplingListQ(DescribeSelectionSet(m_plan, EntityKind::Couplings, m_model.displaySet())));
    FillCouplingList();
}

// The dialog works on a copy of the display set, so a cancelled choice leaves the model and its
// marks as they were. Marks are cleared along with an accepted change, as marked units may no
// longer be listed.
void CouplingListPage::chooseCouplings()
{
    TAuswahlMenge chosen = m_model.displaySet();
    if (!SelectEntitySet(m_plan, EntityKind::Couplings, chosen))
        return;
    m_model.displaySet() = chosen;
    m_couplingChoice->setText(couplingListQ(DescribeSelectionSet(m_plan, EntityKind::Couplings, chosen)));
    m_model.clearMarks();
    FillCouplingList();
}

void CouplingListPage::chooseSubjects()
{
    TAuswahlMenge chosen{};
    FillSet(chosen);
    if (!SelectEntitySet(m_plan, EntityKind::Subjects, chosen))
        return;
    m_subjectChoice->setText(couplingListQ(DescribeSelectionSet(m_plan, EntityKind::Subjects, chosen)));
    // Has to run before the next line, which describes the display set the model now has.
    m_model.showCouplingsOfSubjects(chosen);
    m_couplingChoice->setText(couplingListQ(DescribeSelectionSet(m_plan, EntityKind::Couplings, m_model.displaySet())));
    m_model.clearMarks();
    FillCouplingList();
}

// With fewer than two marked couplings the colour goes to the clicked one, even if another is
// marked. From two on it goes to the marked ones after a question, and to the clicked one just if
// it is among them: a click on coupling 5 with 2 and 7 marked recolours 2 and 7.
void CouplingListPage::setCouplingColour()
{
    const std::uint16_t c = clickedCoupling();
    if (c == 0)
        return;
    QColorDialog dialog(platform::toQColor(m_plan.coupling(c)->Farbe), this);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    platform::ModalRequest request;
    request.name = "Farbdialog";
    request.window = &dialog;
    request.run = [&dialog] { return dialog.exec(); };
    if (platform::dialogs().modal(request) != QDialog::Accepted)
        return;
    const std::uint32_t colour = platform::fromQColor(dialog.currentColor());
    const std::vector<std::uint16_t> marked = m_model.markedCouplings();
    if (marked.size() < 2) {
        m_plan.coupling(c)->Farbe = colour;
        refill(true);
        return;
    }
    platform::Message question;
    question.text = "Alle markierten Kopplungen umf\xE4rben?";
    question.icon = platform::MessageIcon::Question;
    question.buttons = {platform::Button::Yes, platform::Button::Cancel};
    if (platform::dialogs().message(question) != platform::Button::Yes)
        return;
    for (std::uint16_t k : marked)
        m_plan.coupling(k)->Farbe = colour;
    m_model.clearMarks();
    refill(true);
}

// Returning true swallows the event, false lets the watched widget handle it as usual. A drag has
// three stages: the press notes the row in m_dragRow, a move shows the panel, the release drops
// the coupling.
bool CouplingListPage::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == m_couplingChoice || watched == m_subjectChoice) && event->type() == QEvent::MouseButtonRelease) {
        watched == m_couplingChoice ? chooseCouplings() : chooseSubjects();
        return true;
    }
    if (watched == m_table && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const int row = m_table->currentRow();
        if (key->key() == Qt::Key_Delete && m_table->currentColumn() == 0 && row >= 1 &&
            m_model.couplingOfRow(static_cast<std::size_t>(row - 1)) != 0) {
            // A name is typed anew from an empty cell.
            QTableWidgetItem* item = m_table->item(row, 0);
            m_table->editItem(item);
            // The open editor is a child of the viewport. It is emptied there and not in the item,
            // so Escape still brings the old name back.
            if (auto* editor = m_table->viewport()->findChild<QLineEdit*>())
                editor->clear();
            return true;
        }
        return false;
    }
    if (watched != m_table->viewport())
        return false;
    // Half a row height is added, so the lower half of a row counts as the next one. With rows of
    // 20 pixels and no scrolling, y = 25 is looked up as 35 and gives row 1, while y = 35 is
    // looked up as 45 and gives row 2.
    auto rowAt = [this](const QPoint& at) { return m_table->rowAt(at.y() + m_table->rowHeight(0) / 2); };
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex index = m_table->indexAt(mouse->position().toPoint());
        // Cleared at each press, so a press outside the names can't go on with an older row. The
        // event still reaches the table, which selects the cell.
        m_dragRow = 0;
        if (mouse->button() == Qt::LeftButton && index.isValid() && index.column() == 0 && index.row() >= 1 &&
            m_model.couplingOfRow(static_cast<std::size_t>(index.row() - 1)) != 0)
            m_dragRow = index.row();
        break;
    }
    case QEvent::MouseMove:
        if (m_dragRow >= 1 && (static_cast<QMouseEvent*>(event)->buttons() & Qt::LeftButton)) {
            const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
            // The panel appears once rowAt gives a row other than the pressed one. When visible,
            // it follows the pointer, even back over its own row.
            if (!m_dragPanel->isVisible() && rowAt(at) == m_dragRow)
                break;
            const bool starting = !m_dragPanel->isVisible();
            m_dragPanel->setText(m_table->item(m_dragRow, 0)->text());
            m_dragPanel->adjustSize();
            m_dragPanel->move(at + QPoint(8, 0));
            m_dragPanel->show();
            m_dragPanel->raise();
            if (starting)
                emit dragStateChanged(true);
        }
        break;
    case QEvent::MouseButtonRelease:
        if (m_dragRow >= 1 && m_dragPanel->isVisible()) {
            m_dragPanel->hide();
            emit dragStateChanged(false);
            const int source = m_dragRow;
            // Cleared before the drop, which rebuilds the table; source keeps the row. The release
            // is then swallowed, so the table doesn't take it for a click.
            m_dragRow = 0;
            dropCoupling(source, rowAt(static_cast<QMouseEvent*>(event)->position().toPoint()));
            return true;
        }
        m_dragRow = 0;
        break;
    default: break;
    }
    return false;
}

} // namespace korva
