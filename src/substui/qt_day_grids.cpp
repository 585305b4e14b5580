/*
 * Shows one day's absences or substitutions as an editable table and turns typing, keys, double
 * clicks and menu picks into calls on the day's data. Data flows in through setDay and rebuild,
 * which fill the cells and keep in m_entries the entry number behind each row, 0 standing for no
 * entry. It flows back through commit, which queues the store; the rebuild that follows replaces
 * the items, so an item pointer must not be used after it. While m_filling is set, commit ignores
 * the cell changes the grid makes itself. The popups note their target when shown and store
 * through it when something is picked. Storing may ask back through AskByDialog, which runs the
 * two conflict dialogs defined at the end.
 */
#include "substui/qt_day_grids.h"

#include "planviews/qt_selection_window.h"
#include "planviews/qt_plan_fonts.h"
#include "platform/dialog_service.h"
#include "plandata/display_colors.h"
#include "platform/qt_colors.h"
#include "platform/qt_text.h"
#include "substdata/day_numbers.h"
#include "substdata/day_records.h"
#include "substdata/grid_columns.h"
#include "substdialogs/qt_grid_cell_texts.h"

#include <QBrush>
#include <QCalendarWidget>
#include <QMenu>
#include <QCoreApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDate>
#include <QSignalBlocker>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QMouseEvent>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QStyle>
#include <QVBoxLayout>

namespace korva {

namespace {

// The window's part of a busy substitute: the conflict dialog, answered through the dialog
// service so that a script can play the planner.
class AskByDialog final : public SubstituteAsk {
public:
    // Neither pointer is owned. Each handler makes this object on its stack, so owner and plan
    // need only outlive that one call. A null plan is allowed: canChoose then answers false and
    // both selection functions decline.
    AskByDialog(QWidget* owner, tdaten2* plan)
        : m_owner(owner)
        , m_plan(plan)
    {
    }
    // Returns the index of the chosen solution. A dialog that is closed without OK yields 0, the
    // same as choosing the first solution, so leaving it with Escape means declining.
    int chooseConflictSolution(const TeacherConflict& conflict) override
    {
        Tvertkonflikt dialog(m_owner, conflict);
        // The dialog lives on this stack and the lambda refers to it, so it must be run within
        // this call. The choice is read from it afterwards, while it still exists.
        const int result = platform::dialogs().modal({"Tvertkonflikt", &dialog, [&dialog] { return dialog.exec(); }});
        return result == QDialog::Accepted ? dialog.chosenItem() : 0;
    }
    // Follows the same rule as the teacher conflict: anything but an accepted dialog counts as
    // solution 0.
    int chooseRoomConflictSolution(const RoomConflict& conflict) override
    {
        Traumkonflikt dialog(m_owner, conflict);
        const int result = platform::dialogs().modal({"Traumkonflikt", &dialog, [&dialog] { return dialog.exec(); }});
        return result == QDialog::Accepted ? dialog.chosenItem() : 0;
    }
    bool canChoose() const override { return m_plan != nullptr; }
    bool chooseOne(TKLRArt kind, std::uint16_t& number) override
    {
        // The test of m_plan comes first because the selection takes the plan by reference. The
        // number is passed by reference too, so the result comes back in the caller's variable.
        return m_plan && SelectOneEntity(*m_plan, kind, number);
    }
    bool chooseSet(TKLRArt kind, TAuswahlMenge& set) override
    {
        return m_plan && SelectEntitySetOwned(m_owner, *m_plan, set, kind);
    }

private:
    QWidget* m_owner;
    tdaten2* m_plan;
};

// The conflict dialogs share their look: the text, the solutions as radio buttons (the first,
// which declines, preselected) and OK.
QButtonGroup* buildConflictDialog(QDialog& dialog, QLabel*& label, const std::string& text, const std::string& caption,
                                  const std::vector<std::string>& items)
{
    // The widgets and the button group are parented to the dialog, directly or through the box,
    // and are deleted with it. The caller gets the label through the reference and the group as
    // the result, and owns neither.
    auto* layout = new QVBoxLayout(&dialog);
    label = new QLabel(platform::toQString(text), &dialog);
    label->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(label);
    auto* box = new QGroupBox(platform::toQString(caption), &dialog);
    box->setObjectName(QStringLiteral("RadioGroup1"));
    auto* boxLayout = new QVBoxLayout(box);
    auto* group = new QButtonGroup(&dialog);
    for (std::size_t i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(platform::toQString(items[i]), box);
        // The button's id is its index in items, so the group's checkedId is already the solution
        // number: three items get the ids 0, 1 and 2.
        group->addButton(button, static_cast<int>(i));
        boxLayout->addWidget(button);
    }
    // With no items there is no button 0 and nothing is checked. checkedId is then -1, which
    // chosenItem turns into 0.
    if (QAbstractButton* first = group->button(0))
        first->setChecked(true);
    layout->addWidget(box);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("BitBtn1"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    layout->addWidget(buttons);
    return group;
}

// Down in an open editor takes the text over first and then moves on, also in the last row,
// where the cursor cannot move by itself and the text would otherwise stay in the editor.
class CommitOnDownDelegate final : public QStyledItemDelegate {
public:
    // The callback runs after the editor's text was handed over and its closing requested. It is
    // called from inside the event filter, so it should queue anything that depends on the stored
    // text.
    CommitOnDownDelegate(QObject* parent, std::function<void()> movedDown)
        : QStyledItemDelegate(parent)
        , m_movedDown(std::move(movedDown))
    {
    }
    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* editor = qobject_cast<QWidget*>(object);
        if (editor && event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Down with Ctrl or Alt is left to the base class. Shift is not tested, so Shift+Down
            // commits and moves like a plain Down.
            if (key->key() == Qt::Key_Down && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                // The order matters. commitData writes the text into the item, which triggers
                // commit and queues the store; only then does the callback queue the move, so the
                // move finds the rebuilt rows.
                emit commitData(editor);
                // NoHint keeps the view from picking the next cell itself; the callback alone
                // decides where the cursor goes.
                emit closeEditor(editor, QAbstractItemDelegate::NoHint);
                m_movedDown();
                // The key is used up here, otherwise the editor or the view would handle it a
                // second time.
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    std::function<void()> m_movedDown;
};

QStringList groupItems(const QButtonGroup* group)
{
    QStringList out;
    for (QAbstractButton* b : group->buttons())
        out << b->text();
    return out;
}

} // namespace

// The kind is fixed for the life of the grid and selects which functions of the model are called,
// the object name and whether there is a context menu. The grid stays empty until setDay gives it
// a layout and a day.
DayGrid::DayGrid(Kind kind, QWidget* parent)
    : QTableWidget(parent)
    , m_kind(kind)
{
    setObjectName(kind == Kind::Absences ? QStringLiteral("Abwesgrid") : QStringLiteral("vertgrid"));
    verticalHeader()->hide();
    horizontalHeader()->setSectionsMovable(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // A double click opens the comment list in a comment cell and the editor elsewhere.
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    // itemChanged also fires when code sets a text, so the Delete key, Ctrl+letter and
    // typeIntoCell store through the same path as an editor does.
    connect(this, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) { commit(item); });
    // The move waits for the commit, which is queued and may add the next blank row.
    setItemDelegate(new CommitOnDownDelegate(this, [this] {
        // Queued calls to one object run in the order they were posted, so this one follows the
        // store and its rebuild. In row 4 of five rows the target is row 5: it exists only if the
        // store added a row, and otherwise the cursor stays where it is.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Without a current cell currentRow is -1 and the target becomes 0, which the test
                // row > 0 rejects.
                const int row = currentRow() + 1;
                if (row > 0 && row < rowCount())
                    setCurrentCell(row, currentColumn());
            },
            Qt::QueuedConnection);
    }));
    connect(this, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) { answerDoubleClick(row, column); });
    // A dragged column changes the layout itself; the grid is then set up anew from it.
    horizontalHeader()->setSectionsMovable(true);
    // The logical index, the first argument, is not needed: columnMoved undoes each drag, so
    // logical and visual positions agree between drags.
    connect(horizontalHeader(), &QHeaderView::sectionMoved, this,
            [this](int, int oldVisual, int newVisual) { columnMoved(oldVisual, newVisual); });
    // Stored or dragged widths never cut a column's title.
    KeepColumnsAsWideAsHeaders(*this);
    if (kind == Kind::Absences) {
        setContextMenuPolicy(Qt::CustomContextMenu);
        connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
            const QModelIndex index = indexAt(at);
            if (!index.isValid())
                return;
            // The cell under the mouse becomes the current one first, so that the cursor stands on
            // the entry the menu acts on.
            setCurrentCell(index.row(), index.column());
            if (QMenu* menu = absencePopup(index.row(), index.column()))
                menu->popup(viewport()->mapToGlobal(at));
        });
    }
}

// A missing context, day or entry counts as locked, so a caller that gets false may dereference
// both pointers. In the substitution grid lock 5 counts as open here although rebuild paints it
// grey; lock 3, for example, stays locked.
bool DayGrid::lockedAt(std::size_t entry, char code) const
{
    if (!m_ctx || !m_day || !entry)
        return true;
    const int lock = m_kind == Kind::Absences ? AbsenceCellLock(*m_ctx, *m_day, entry, code)
                                              : SubstitutionCellLock(*m_ctx, *m_day, entry, code);
    // Supervisions and special hours still open their dialogs from their grey cells.
    return m_kind == Kind::Absences ? lock != 0 : lock != 0 && lock != 5;
}

void DayGrid::columnMoved(int oldVisual, int newVisual)
{
    QHeaderView* header = horizontalHeader();
    {
        // The layout string decides the order; the header's own move is taken back.
        const QSignalBlocker quiet(header);
        // Blocking the header's signals keeps this second move from calling columnMoved again. A
        // drag from 1 to 3 arrives as old 1 and new 3, and moving 3 back to 1 restores the order
        // that m_codes describes.
        header->moveSection(newVisual, oldVisual);
    }
    // The move is worked out on copies. m_codes keeps the old layout for the comparison below and
    // takes the new one only in setDay.
    std::string codes = m_codes;
    std::vector<std::int16_t> widths = columnWidths();
    MoveLayoutColumn(codes, widths, oldVisual, newVisual);
    // If the order of the codes did not change there is nothing to report, and the grid is not set
    // up again.
    if (codes == m_codes)
        return;
    if (layoutChanged)
        layoutChanged(codes, widths);
    setDay(m_ctx, m_day, codes, widths);
}

std::vector<std::int16_t> DayGrid::columnWidths() const
{
    std::vector<std::int16_t> widths;
    // Widths are stored in 16 bits, so each is limited to 0 to 32767 before the cast; a width of
    // 40000 becomes 32767 instead of wrapping to a negative number.
    for (int c = 0; c < columnCount(); ++c)
        widths.push_back(static_cast<std::int16_t>(std::clamp(columnWidth(c), 0, 32767)));
    return widths;
}

// Prepares the menu for one entry without showing it, and returns null where there is no entry to
// act on. The menu object is made once and kept, but its actions are made anew on each call
// because their check marks depend on the entry.
QMenu* DayGrid::absencePopup(int row, int column)
{
    if (m_kind != Kind::Absences || !m_ctx || !m_day)
        return nullptr;
    const std::size_t e = entryOfRow(row);
    if (!e)
        return nullptr;
    if (m_grundbox)
        m_grundbox->hide();
    if (!m_absenceMenu) {
        m_absenceMenu = new QMenu(this);
        m_absenceMenu->setObjectName(QStringLiteral("abwgridpopup"));
    }
    // Clearing deletes the actions the menu owns and with them their connections, so no earlier
    // action can still act on the entry of a previous call.
    m_absenceMenu->clear();
    const bool periods = codeOfColumn(column) == 'S';
    const std::pair<const char*, bool> items[] = {{"pauvor1", true}, {"paunach1", false}};
    for (const auto& [name, before] : items) {
        QAction* a = m_absenceMenu->addAction(before ? QString::fromUtf8("einschlie\xC3\x9F" "lich Pause davor")
                                                     : QString::fromUtf8("einschlie\xC3\x9F" "lich Pause danach"));
        a->setObjectName(QString::fromLatin1(name));
        a->setCheckable(true);
        a->setChecked(IncludesBreak(*m_day, e, before));
        // In a column other than the periods both actions are still created, only hidden, so they
        // can be found by name in either case.
        a->setVisible(periods);
        // The entry number is captured by value, while the day is read from m_day when the action
        // fires. The init capture copies before because a structured binding cannot be captured by
        // name prior to C++20.
        connect(a, &QAction::triggered, this, [this, e, before = before] {
            ToggleBreakMark(*m_day, e, before);
            rebuild();
        });
    }
    return m_absenceMenu;
}

// Answers given in the dialogs may change entries, so the rows are written again whatever the
// check did.
void DayGrid::checkSubstitutes()
{
    if (!m_ctx || !m_day)
        return;
    AskByDialog ask(window(), m_day->Plan);
    CheckSubstituteConflicts(*m_ctx, *m_day, ask);
    rebuild();
}

// The context and the day are kept as plain pointers and not owned; they must stay valid until
// another setDay replaces them. Passing null for either leaves the headers in place and shows no
// rows.
void DayGrid::setDay(SubstContext* ctx, TTagesplan* day, const std::string& codes,
                     const std::vector<std::int16_t>& widths)
{
    m_ctx = ctx;
    m_day = day;
    m_codes = codes;
    m_filling = true;
    setColumnCount(static_cast<int>(codes.size()));
    // The short header names the column; the mouse over it shows the long name, so that a
    // planner need not guess what "Vert.art" or a one-letter column holds.
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const TSpaltencode& kind = Spaltencodes[FindColumnByCode(codes[i])];
        // The table takes ownership of the header item and deletes the one it replaces.
        auto* header = new QTableWidgetItem(platform::toQString(kind.Kurztitel.view()));
        header->setToolTip(platform::toQString(kind.Titel.view()));
        setHorizontalHeaderItem(static_cast<int>(i), header);
    }
    // The list of widths may be shorter than the codes, and a width of 0 or less is skipped. With
    // five codes and three widths, columns 3 and 4 keep the width they have.
    for (std::size_t i = 0; i < codes.size() && i < widths.size(); ++i)
        if (widths[i] > 0)
            setColumnWidth(static_cast<int>(i), widths[i]);
    // Layouts stored before a title or the font grew would cut it.
    WidenColumnsToHeaders(*this);
    m_filling = false;
    rebuild();
}

// Reads the rows from the day again and replaces every item, which deletes the old ones. m_entries
// has to be filled before the row count is set, because row r shows the entry m_entries[r].
void DayGrid::rebuild()
{
    m_filling = true;
    m_entries.clear();
    // Without a context or a day the list stays empty, so there are no rows and the loops below
    // never reach the two null pointers.
    if (m_ctx && m_day)
        m_entries = m_kind == Kind::Absences ? AbsenceRows(*m_ctx, *m_day) : SubstitutionRows(*m_ctx, *m_day);
    setRowCount(static_cast<int>(m_entries.size()));
    // The colours of "Farben": grey text for locked cells, and a permanent plan on its own
    // background so that it is never taken for a day.
    const QBrush grey(platform::toQColor(programState().SubstColors.Edittext2));
    const QBrush black(platform::toQColor(programState().SubstColors.Edittext));
    const QBrush marked(platform::toQColor(programState().SubstColors.Markiert));
    const bool permanent = m_ctx && m_day && IsPermanentPlan(*m_ctx, *m_day);
    const QBrush background(platform::toQColor(permanent ? programState().SubstColors.Editbackd : programState().SubstColors.Editback));
    for (int r = 0; r < rowCount(); ++r) {
        const std::size_t e = m_entries[static_cast<std::size_t>(r)];
        for (int c = 0; c < columnCount(); ++c) {
            const char code = m_codes[static_cast<std::size_t>(c)];
            const bool absences = m_kind == Kind::Absences;
            const std::string text = absences ? AbsenceCellText(*m_ctx, *m_day, e, code)
                                              : SubstitutionCellText(*m_ctx, *m_day, e, code);
            const int lock = absences ? AbsenceCellLock(*m_ctx, *m_day, e, code)
                                      : SubstitutionCellLock(*m_ctx, *m_day, e, code);
            // A text wider than its column shows whole under the mouse.
            auto* item = new WholeTextItem(platform::toQString(text));
            Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
            // The absence's fine reason is only picked from its list.
            if (lock == 0 && !(absences && code == 'F'))
                flags |= Qt::ItemIsEditable;
            item->setFlags(flags);
            item->setForeground(lock == 0 ? black : grey);
            item->setBackground(background);
            // Marked entries stand out until the marks are used or cleared.
            if (!absences && IsEntryMarked(*m_day, e))
                item->setBackground(marked);
            setItem(r, c, item);
        }
    }
    // Classes of coupled lessons ("8b1(...)", "2PH...") are told apart only by their whole text:
    // the class column of the substitutions is as wide as its widest text. So is the column of
    // the kind, whose "1. Prüfungsaufsicht" would break onto a line that the row cuts.
    for (const char code : {'k', 'K', 'X'})
        if (const int c = m_kind == Kind::Substitutions ? columnOfCode(code) : -1; c >= 0) {
            // The need starts at the title's width and grows to the widest cell. With a title of
            // 40, a widest cell of 95 and a column of 60 pixels the column becomes 95. It is never
            // narrowed, and a column dragged too narrow grows back at the next rebuild.
            int need = HeaderTextWidth(*this, c);
            for (int r = 0; r < rowCount(); ++r)
                if (const QTableWidgetItem* it = item(r, c))
                    need = std::max(need, CellTextWidth(*this, *it));
            if (columnWidth(c) < need)
                setColumnWidth(c, need);
        }
    // Edits count again before the callback runs, so a cell changed from within it would be
    // stored.
    m_filling = false;
    if (statusChanged) {
        // One row is taken off for the blank line, so three rows report 2 entries. An empty grid
        // reports 0, not -1.
        const int used = std::max(0, rowCount() - 1);
        statusChanged(QString::number(used) +
                      (m_kind == Kind::Absences ? QStringLiteral(" Abw.") : QStringLiteral(" Vert.")));
    }
}

// Row -1, which Qt gives for no current cell, and rows past the end yield 0, so callers may pass
// currentRow unchecked and test only the result.
std::size_t DayGrid::entryOfRow(int row) const
{
    return row >= 0 && static_cast<std::size_t>(row) < m_entries.size() ? m_entries[static_cast<std::size_t>(row)] : 0;
}

int DayGrid::rowOfEntry(std::size_t entry) const
{
    for (std::size_t r = 0; r < m_entries.size(); ++r)
        if (m_entries[r] == entry)
            return static_cast<int>(r);
    return -1;
}

// The result is the index in the layout string, which is the column number because setDay creates
// one column per code.
int DayGrid::columnOfCode(char code) const
{
    const std::size_t at = m_codes.find(code);
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

// On return the text is not only taken from the editor but stored, and the rows are rebuilt. Call
// it before switching the day: a queued store writes to the day that is set when it runs. It may
// open a conflict dialog, and item pointers taken earlier are no longer valid.
void DayGrid::finishEditing()
{
    if (state() == QAbstractItemView::EditingState)
        setCurrentIndex(QModelIndex()); // leaving the cell commits its editor
    // commit only queues the store. This delivers the calls waiting for the grid at once instead
    // of at the next turn of the event loop.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

// Setting the text queues the store as an editor would, so the entry changes only once the event
// loop runs or finishEditing is called. An unknown code, a row out of range or a cell that is not
// editable is silently ignored.
void DayGrid::typeIntoCell(int row, char code, const QString& text)
{
    const int column = columnOfCode(code);
    if (row < 0 || row >= rowCount() || column < 0)
        return;
    QTableWidgetItem* cell = item(row, column);
    if (cell && (cell->flags() & Qt::ItemIsEditable))
        cell->setText(text);
}

QRect DayGrid::cellRect(int row, int column) const
{
    const QTableWidgetItem* cell = item(row, column);
    if (!cell)
        return {};
    const QRect rect = visualItemRect(cell);
    return QRect(viewport()->mapToGlobal(rect.topLeft()), rect.size());
}

void DayGrid::doubleClickCell(int row, char code, int offsetInCell)
{
    const int column = columnOfCode(code);
    if (row >= 0 && row < rowCount() && column >= 0) {
        setCurrentCell(row, column);
        m_releaseRow = row;
        m_releaseColumn = column;
        // A negative offset stands for the last pixel of the cell: 79 in a column 80 pixels wide.
        // The position is set before the click is answered, because a dialog handler may ask
        // releasedRightOfText.
        m_releaseOffset = offsetInCell < 0 ? columnWidth(column) - 1 : offsetInCell;
        answerDoubleClick(row, column);
    }
}

// Answers false if the last release was in another cell. With a margin of 3 and a text of 40
// pixels the text ends at 43, so an offset of 43 lies right of it and 42 does not. In an empty
// cell only the margin counts.
bool DayGrid::releasedRightOfText(int row, int column) const
{
    if (row != m_releaseRow || column != m_releaseColumn)
        return false;
    const QTableWidgetItem* cell = item(row, column);
    // The text starts after the cell's margin, as the style draws it.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    const int textEnd = cell ? margin + fontMetrics().horizontalAdvance(cell->text()) : 0;
    return m_releaseOffset >= textEnd;
}

// The cases are tried in a fixed order and the first that fits wins. Absences are decided by the
// model alone. For substitutions come the codes the model handles, then the reason lists, then
// openDialog, and last the comment list or the editor. So a 'T' cell goes to openDialog first and
// shows its comment list only if that declines and the cell is editable.
void DayGrid::answerDoubleClick(int row, int column)
{
    if (column < 0 || static_cast<std::size_t>(column) >= m_codes.size())
        return;
    const char code = m_codes[static_cast<std::size_t>(column)];
    // This pointer is good only until a rebuild. Both branches that may rebuild return on their
    // own and never reach the later uses of it.
    QTableWidgetItem* cell = item(row, column);
    const std::size_t entry = entryOfRow(row);
    if (m_calendar)
        m_calendar->hide();
    if (m_kind == Kind::Absences) {
        // Besides the lock this turns away a missing day and an entry of 0, which the dereferences
        // below rely on.
        if (lockedAt(entry, code))
            return;
        AskByDialog ask(window(), m_day->Plan);
        const DoubleClickResult r =
            DoubleClickAbsenceCell(*m_ctx, *m_day, entry, code, multipleChoice ? multipleChoice() : true, ask);
        // The rebuild must come before a popup is opened, because the popup takes its place from
        // the cell items, which the rebuild replaces.
        if (r.changed)
            rebuild();
        if (r.popup == CellPopup::DropDown)
            showReasonList(row, code);
        else if (r.popup == CellPopup::Calendar)
            showCalendar(row, code);
        else if (r.popup == CellPopup::Comments)
            showCommentPickList(row, code);
        return;
    }
    // The search is case-sensitive: 'K' and 'k' are different columns. A row without an entry
    // skips this block.
    if (entry && std::string_view("KkLRstfdinvb").find(code) != std::string_view::npos) {
        if (lockedAt(entry, code))
            return;
        AskByDialog ask(window(), m_day->Plan);
        const DoubleClickResult r = DoubleClickSubstitutionCell(*m_ctx, *m_day, entry, code, ask);
        if (r.changed)
            rebuild();
        if (r.popup == CellPopup::Calendar)
            showCalendar(row, code);
        return;
    }
    // A grey cell takes no double click; a supervision's comment cells open its dialog all the same.
    const bool editable = cell && (cell->flags() & Qt::ItemIsEditable);
    if (m_kind == Kind::Substitutions && editable && std::string_view("guaF").find(code) != std::string_view::npos) {
        showReasonList(row, code);
        return;
    }
    // The handler gets the cell's place on the screen and returns true if it took the click; false
    // lets the click go on to the comment list or the editor. Grey cells are offered to it only in
    // the columns 'T' and 'X'.
    if (openDialog && entryOfRow(row) && (editable || code == 'T' || code == 'X') &&
        openDialog(entryOfRow(row), code, cellRect(row, column)))
        return;
    if (!cell || !(cell->flags() & Qt::ItemIsEditable))
        return;
    if (code == 'T' || code == 'Z')
        showCommentPickList(row, code);
    else
        editItem(cell);
}

void DayGrid::showCommentPickList(int row, char code)
{
    const std::size_t e = entryOfRow(row);
    const int column = columnOfCode(code);
    if (!m_ctx || !m_day || !e || column < 0)
        return;
    const bool used = m_kind == Kind::Absences ? IsAbsenceEntryUsed(*m_day, e) : IsSubstitutionEntryUsed(*m_day, e);
    if (!used)
        return;
    QWidget* host = window();
    // The list is a child of the window, not of the grid, so it can reach beyond the grid's edges.
    // It is made on first use and then refilled.
    if (!m_kombox) {
        m_kombox = new QListWidget(host);
        m_kombox->setObjectName(QStringLiteral("kombox"));
        m_kombox->installEventFilter(this);
        connect(m_kombox, &QListWidget::itemActivated, this, [this] { pickComment(); });
    }
    // Entry and code are noted now because the pick comes later, when the current cell may be
    // another one.
    m_komboxEntry = e;
    m_komboxCode = code;
    m_kombox->clear();
    const CommentChoices choices = CommentPickList(*m_ctx, *m_day, e, code);
    for (const std::string& text : choices.texts)
        m_kombox->addItem(platform::toQString(text));
    if (choices.selected >= 0)
        m_kombox->setCurrentRow(choices.selected);
    const QRect rect = visualItemRect(item(row, column));
    // The cell's rectangle is in viewport coordinates and has to be mapped to the window the list
    // belongs to. The list is at least 220 wide and 60 high, so a cell 90 pixels wide still gets a
    // list of 220.
    const QPoint topLeft = viewport()->mapTo(host, rect.topLeft());
    const ListPlace place = PlaceCommentList(topLeft.y(), rect.height(), host->height());
    m_kombox->setGeometry(topLeft.x(), place.top, std::max(rect.width(), 220), std::max(place.height, 60));
    m_kombox->show();
    m_kombox->raise();
    m_kombox->setFocus();
}

// Both kinds share one combo box. An absence list comes with a tag that pickReason hands back when
// storing, while a substitution list is stored by its column code and leaves the tag at 0. If
// there is nothing to choose from, no box opens.
void DayGrid::showReasonList(int row, char code)
{
    const std::size_t e = entryOfRow(row);
    const int column = columnOfCode(code);
    if (!m_ctx || !m_day || !e || column < 0)
        return;
    ReasonChoices choices;
    m_grundboxTag = 0;
    if (m_kind == Kind::Absences) {
        AbsenceDropDown d = AbsenceDropDownFor(*m_ctx, *m_day, e, code);
        choices.texts = std::move(d.texts);
        choices.selected = d.selected;
        m_grundboxTag = d.tag;
    } else {
        choices = ReasonPickList(*m_ctx, *m_day, e, code);
    }
    if (choices.texts.empty())
        return;
    if (!m_grundbox) {
        m_grundbox = new QComboBox(viewport());
        m_grundbox->setObjectName(m_kind == Kind::Absences ? QStringLiteral("Grundbox") : QStringLiteral("Grundboxv"));
        m_grundbox->installEventFilter(this);
        connect(m_grundbox, qOverload<int>(&QComboBox::activated), this, [this](int index) { pickReason(index); });
    }
    m_grundboxEntry = e;
    m_grundboxCode = code;
    // Refilling changes the current index several times; signals stay blocked until the items and
    // the selection belong together.
    m_grundbox->blockSignals(true);
    m_grundbox->clear();
    for (const std::string& text : choices.texts)
        m_grundbox->addItem(platform::toQString(text));
    m_grundbox->setCurrentIndex(choices.selected);
    m_grundbox->blockSignals(false);
    // The list hangs from the cell: in the absence grid at its left edge, in the substitution
    // grid with its right edge at the cell's right edge.
    const QRect rect = visualItemRect(item(row, column));
    const int width = std::max(rect.width(), m_grundbox->sizeHint().width());
    // QRect::right is left + width - 1, hence the + 1. A cell from 100 to 149 with a box 80 wide
    // gives 149 + 1 - 80 = 70, so the box covers 70 to 149.
    const int left = m_kind == Kind::Absences ? rect.left() : rect.right() + 1 - width;
    m_grundbox->setGeometry(left, rect.top(), width, std::max(rect.height(), 20));
    m_grundbox->show();
    m_grundbox->raise();
    m_grundbox->setFocus();
    m_grundbox->showPopup();
}

void DayGrid::showCalendar(int row, char code)
{
    const std::size_t e = entryOfRow(row);
    const int column = columnOfCode(code);
    if (!m_ctx || !m_day || !e || column < 0 || (code != 'v' && code != 'b'))
        return;
    if (!m_calendar) {
        m_calendar = new QCalendarWidget(viewport());
        m_calendar->setObjectName(QStringLiteral("Kalender"));
        m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader); // no week numbers
        m_calendar->installEventFilter(this);
        connect(m_calendar, &QCalendarWidget::activated, this, [this] { pickDate(); });
    }
    const bool absences = m_kind == Kind::Absences;
    // The tag combines the row counted from 1 with a column number: 1 and 2 for 'v' and 'b' of the
    // absences, 5 and 6 for those of the substitutions. Grid row 2 with 'b' in the substitutions
    // gives CalendarTag(3, 6). Unlike the two lists, the calendar notes the row and not the entry.
    m_calendarTag = CalendarTag(row + 1, (absences ? 1 : 5) + (code == 'b' ? 1 : 0));
    const TVertretungseintrag& entry = m_day->Eintraege[e];
    const std::int32_t date = code == 'v' ? entry.VonDatum : entry.BisDatum;
    // A date that cannot be decoded leaves the calendar on the day it had selected before.
    if (const auto civil = DecodeDayNumber(date))
        m_calendar->setSelectedDate(QDate(civil->year, civil->month, civil->day));
    // The size has to be settled first, since the calendar's height goes into the position below.
    m_calendar->adjustSize();
    // At the cell, raised so that it stays inside the grid.
    const QRect rect = visualItemRect(item(row, column));
    // With a viewport of 300, a calendar of 180 and a cell at 250 the top becomes 120. If the
    // viewport is lower than the calendar the difference is negative and the top stays at 0.
    const int top = std::max(0, std::min(rect.top(), viewport()->height() - m_calendar->height()));
    m_calendar->move(rect.left(), top);
    m_calendar->show();
    m_calendar->raise();
    m_calendar->setFocus();
}

void DayGrid::pickDate()
{
    if (!m_calendar || !m_ctx || !m_day)
        return;
    const QDate d = m_calendar->selectedDate();
    // A date that has no day number is not stored; the calendar closes all the same.
    if (const auto date = EncodeDayNumber(d.year(), d.month(), d.day()))
        ApplyCalendarDate(*m_ctx, *m_day, m_calendarTag, *date);
    m_calendar->hide();
    setFocus();
    rebuild();
}

// Reached both from the box's activated signal and from Enter in eventFilter. The choice goes to
// the entry noted when the list was shown, not to the current cell.
void DayGrid::pickReason(int index)
{
    if (!m_grundbox || !m_ctx || !m_day)
        return;
    if (m_kind == Kind::Absences)
        ApplyAbsenceDropDown(*m_ctx, *m_day, m_grundboxEntry, m_grundboxTag, index);
    else
        ApplyReasonChoice(*m_ctx, *m_day, m_grundboxEntry, m_grundboxCode, index);
    m_grundbox->hide();
    setFocus();
    rebuild();
}

void DayGrid::pickComment()
{
    if (!m_kombox || !m_ctx || !m_day)
        return;
    const QListWidgetItem* picked = m_kombox->currentItem();
    // A picked comment is stored as a typed one: a busy substitute it puts back is asked about.
    AskByDialog ask(window(), m_day->Plan);
    // Without a current item nothing is stored and the list just closes.
    if (picked)
        StoreComment(*m_ctx, *m_day, m_komboxEntry, platform::fromQString(picked->text()), m_komboxCode, &ask);
    m_kombox->hide();
    setFocus();
    rebuild();
}

// Sees the events of the three popups before they do. Escape closes a popup without storing and
// gives the focus back to the grid. Returning true keeps the key from the popup. A popup not yet
// created is null and cannot match the watched object.
bool DayGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_kombox && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        m_kombox->hide();
        setFocus();
        return true;
    }
    if (watched == m_calendar && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        m_calendar->hide();
        setFocus();
        return true;
    }
    if (watched == m_grundbox && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape) {
            m_grundbox->hide();
            setFocus();
            return true;
        }
        // With its list folded in, the box itself has the focus; Enter then takes the item it
        // shows.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            pickReason(m_grundbox->currentIndex());
            return true;
        }
    }
    return QTableWidget::eventFilter(watched, event);
}

void DayGrid::mousePressEvent(QMouseEvent* event)
{
    // A click elsewhere in the grid closes the drop-down and the calendar.
    if (m_grundbox && m_grundbox->isVisible())
        m_grundbox->hide();
    if (m_calendar && m_calendar->isVisible())
        m_calendar->hide();
    QTableWidget::mousePressEvent(event);
}

// Notes the cell and the distance from its left edge: with the cell starting at 120 and a release
// at 155 that is 35. Qt sends the first release before the double click, so the position is known
// when the double click is answered. A release outside the cells sets -1, which matches no cell.
void DayGrid::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    const QModelIndex index = indexAt(at);
    m_releaseRow = index.isValid() ? index.row() : -1;
    m_releaseColumn = index.isValid() ? index.column() : -1;
    m_releaseOffset = index.isValid() ? at.x() - visualRect(index).left() : 0;
    if (m_kind == Kind::Substitutions && m_grundbox && m_grundbox->isVisible())
        m_grundbox->hide();
    QTableWidget::mouseReleaseEvent(event);
}

void DayGrid::changeEvent(QEvent* event)
{
    QTableWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        WidenColumnsToHeaders(*this);
}

void DayGrid::keyPressEvent(QKeyEvent* event)
{
    const int row = currentRow();
    const int column = currentColumn();
    const std::size_t e = entryOfRow(row);
    QTableWidgetItem* cell = row >= 0 && column >= 0 ? item(row, column) : nullptr;
    const bool editing = state() == QAbstractItemView::EditingState;
    const bool editable = cell && (cell->flags() & Qt::ItemIsEditable);
    const Qt::KeyboardModifiers mods = event->modifiers();
    // Only an editable cell with an entry is emptied, and only while no editor is open, so that
    // Delete inside an editor still removes a character. The empty text is stored through commit.
    if (!editing && editable && e && event->key() == Qt::Key_Delete && !(mods & (Qt::ControlModifier | Qt::AltModifier))) {
        cell->setText(QString());
        return;
    }
    // Works from whichever column is current: the list opens at the row's 'T' cell, provided the
    // layout has that column and the entry is in use and is no supervision.
    if (mods & Qt::AltModifier && event->key() == Qt::Key_K && e && m_ctx && m_day) {
        const bool used = m_kind == Kind::Absences ? IsAbsenceEntryUsed(*m_day, e) : IsSubstitutionEntryUsed(*m_day, e);
        const bool supervision = m_kind == Kind::Substitutions && m_day->Eintraege[e].has(EntryFlag::Supervision);
        if (used && !supervision && columnOfCode('T') >= 0) {
            showCommentPickList(row, 'T');
            return;
        }
    }
    const char code = codeOfColumn(column);
    if (m_kind == Kind::Substitutions && !editing && editable && e && (code == 'T' || code == 'Z') &&
        (mods & Qt::ControlModifier) && !(mods & Qt::AltModifier) && event->key() >= Qt::Key_A &&
        event->key() <= Qt::Key_Z) {
        // The letter in the case the Shift key gives it.
        const char letter = static_cast<char>((mods & Qt::ShiftModifier ? 'A' : 'a') + (event->key() - Qt::Key_A));
        // The pointers need no test here: e is not 0 only if the last rebuild had both a context
        // and a day.
        const CommentChoices choices = CommentPickList(*m_ctx, *m_day, e, code);
        for (const std::string& text : choices.texts)
            if (!text.empty() && text.front() == letter) {
                if (m_kombox)
                    m_kombox->hide();
                cell->setText(platform::toQString(text));
                return;
            }
        // The key is used up even if no comment fits. Passed on, Ctrl+C would reach the view's own
        // copy function.
        return;
    }
    QTableWidget::keyPressEvent(event);
}

// Runs inside itemChanged, while Qt is still working with the item. It therefore copies the entry
// number, the code and the trimmed text and leaves the storing to a queued call that needs neither
// the item nor its row.
void DayGrid::commit(QTableWidgetItem* item)
{
    if (m_filling || !m_ctx || !m_day || !item)
        return;
    const std::size_t e = entryOfRow(item->row());
    const int column = item->column();
    if (!e || column < 0 || static_cast<std::size_t>(column) >= m_codes.size())
        return;
    const char code = m_codes[static_cast<std::size_t>(column)];
    const std::string text = platform::fromQString(item->text().trimmed());
    // The item is rebuilt below; the commit must not run on a deleted cell.
    QMetaObject::invokeMethod(
        this,
        [this, e, code, text] {
            // Tested again because setDay may have taken the day away between posting and running.
            if (!m_ctx || !m_day)
                return;
            AskByDialog ask(window(), m_day->Plan);
            if (m_kind == Kind::Absences)
                CommitAbsenceCell(*m_ctx, *m_day, e, code, text, &ask);
            else
                CommitSubstitutionCell(*m_ctx, *m_day, e, code, text, ask);
            // Rebuilding in any case makes the cell show what the entry now holds, even if the
            // typed text was changed or not taken over.
            rebuild();
        },
        Qt::QueuedConnection);
}

// The texts are copied into the widgets, so the conflict is not needed after construction. m_label
// is set through the reference that buildConflictDialog takes.
Tvertkonflikt::Tvertkonflikt(QWidget* owner, const TeacherConflict& conflict)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("Tvertkonflikt"));
    ApplyLabelFont(*this);
    setWindowTitle(QStringLiteral("Konflikt bei Lehrkraftauswahl"));
    m_group = buildConflictDialog(*this, m_label, conflict.text, conflict.caption, conflict.items);
}

// checkedId is -1 when no button is checked; raising it to 0 makes that the declining answer.
int Tvertkonflikt::chosenItem() const { return std::max(0, m_group->checkedId()); }

// Checking one button unchecks the others, as the group is exclusive. A number without a button
// leaves the choice as it was.
void Tvertkonflikt::choose(int item)
{
    if (QAbstractButton* b = m_group->button(item))
        b->setChecked(true);
}

QString Tvertkonflikt::text() const { return m_label->text(); }

QStringList Tvertkonflikt::items() const { return groupItems(m_group); }

// Built by the same helper as the teacher dialog, so button ids, preselection and the single OK
// button follow the same rules.
Traumkonflikt::Traumkonflikt(QWidget* owner, const RoomConflict& conflict)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("Traumkonflikt"));
    setWindowTitle(QStringLiteral("Konflikt bei Raumauswahl"));
    m_group = buildConflictDialog(*this, m_label, conflict.text, conflict.caption, conflict.items);
}

// The value is the index into the conflict's items, with 0 also standing for no choice.
int Traumkonflikt::chosenItem() const { return std::max(0, m_group->checkedId()); }

void Traumkonflikt::choose(int item)
{
    if (QAbstractButton* b = m_group->button(item))
        b->setChecked(true);
}

QString Traumkonflikt::text() const { return m_label->text(); }

QStringList Traumkonflikt::items() const { return groupItems(m_group); }

} // namespace korva
