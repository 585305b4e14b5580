// The supervision window's duty grid: places by days and times, the teacher search and
// proposals, the side list and the duty plan.
#include "rooms/qt_supervision_window.h"
#include "rooms/qt_supervision_window_parts.h"

#include "rooms/qt_supervision_pickers.h"

#include "planviews/qt_week_plan_grid.h"

#include "plandata/ini_file.h"
#include "plandata/message_boxes.h"
#include "plandata/program_settings.h"
#include "plandata/selection_sets.h"

#include "platform/qt_column_widths.h"

#include <QFont>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

using platform::fromQString;
using platform::toQString;

namespace korva {

using namespace supervision_window;

// --- duty grid ---

namespace {

// What the duty grid draws over a data cell, kept in its item.
constexpr int kDutyFrameRole = Qt::UserRole + 1;  // 0 none, else the frame's DutyFrame
constexpr int kDayEndRole = Qt::UserRole + 2;     // the last column of a day before another day
// NoFrame has to stay 0: a cell for which no frame was set returns an empty QVariant, and toInt
// turns that into 0.
enum DutyFrame { NoFrame = 0, PlainFrame, MarkedFrame, DoubtfulFrame, UnsuitableFrame };

// A cell with a duty is framed in the colour of its state; navy lines part the days.
class DutyGridDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Draws the normal cell first and the frame and day line over it, so that background and
    // selection cannot cover them. The painter is shared with the other cells, hence the save and
    // restore around the changed pen and brush.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        painter->save();
        const int frame = index.data(kDutyFrameRole).toInt();
        if (frame != NoFrame) {
            const QColor colour = frame == UnsuitableFrame ? QColor(255, 0, 0)
                                  : frame == DoubtfulFrame ? QColor(255, 136, 136)
                                  : frame == MarkedFrame   ? QColor(255, 0, 255)
                                                           : QColor(0, 0, 0);
            const int width = frame == UnsuitableFrame ? 2 : 1;
            painter->setPen(QPen(colour, width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
            painter->setBrush(Qt::NoBrush);
            // Keeps the outline inside the cell. In a rectangle 36 wide, a 1-pixel pen gets a
            // rectangle of 35, whose outline covers 36 pixels. A 2-pixel pen starts at 1 with
            // width 34, and as it reaches one pixel to either side it again covers 0 to 36.
            const int inset = width / 2;
            painter->drawRect(option.rect.adjusted(inset, inset, -1 - inset + (width > 1 ? 1 : 0),
                                                   -1 - inset + (width > 1 ? 1 : 0)));
        }
        // Drawn last, so the navy line lies over the right edge of a duty's frame.
        if (index.data(kDayEndRole).toBool())
            painter->fillRect(QRect(option.rect.right() - 1, option.rect.top(), 2, option.rect.height()), QColor(0, 0, 128));
        painter->restore();
    }
};

// The time names in row 1: seven characters a line, four lines at most.
QString timeNameLines(const std::string& name)
{
    // "Mittagspause" becomes "Mittags" and "pause". Text after the 28th character is dropped, and
    // an empty name gives an empty cell.
    QStringList lines;
    for (std::size_t at = 0; at < name.size() && lines.size() < 4; at += 7)
        lines << toQString(name.substr(at, 7));
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// The page is a horizontal splitter with the grid on the left. On the right a second splitter
// holds the buttons and side list above the teacher's plan. Handlers here mostly pass on to public
// methods that work on the cell held in m_col and m_row, so a handler that gets a cell selects it
// first.
QWidget* TAufform::buildGridPage()
{
    auto* page = new QSplitter(Qt::Horizontal, this);
    DutyGrid = new QTableWidget(page);
    DutyGrid->horizontalHeader()->setVisible(false);
    DutyGrid->verticalHeader()->setVisible(false);
    DutyGrid->setItemDelegate(new DutyGridDelegate(DutyGrid));
    DutyGrid->installEventFilter(this);
    // Qt reports row before column while SelectGridCell takes column before row, so the arguments
    // change places here and in the handlers below.
    connect(DutyGrid, &QTableWidget::cellClicked, this, [this](int row, int col) { SelectGridCell(col, row); });
    connect(DutyGrid, &QTableWidget::cellDoubleClicked, this, [this](int row, int col) {
        SelectGridCell(col, row);
        SearchTeacher();
    });
    connect(DutyGrid, &QTableWidget::cellChanged, this, [this](int row, int col) {
        // cellChanged also fires when the program fills the grid. Without the m_refreshing test,
        // each cell written by RefreshDutyGrid would be taken for a typed short name. Column 0 and
        // rows 0 and 1 are headings.
        if (m_refreshing || col < 1 || row < 2)
            return;
        SelectGridCell(col, row);
        // At most the first five characters are looked up. The cell was selected just before
        // because TypeShortName takes its target from m_col and m_row.
        TypeShortName(fromQString(DutyGrid->item(row, col)->text()).substr(0, 5));
    });
    // The button panel beside the grid, split above its plan view; both sizes are stored.
    auto* sideSplit = new QSplitter(Qt::Vertical, page);
    m_gridSplitter = page;
    m_planSplitter = sideSplit;
    auto* side = new QWidget(sideSplit);
    auto* sideLayout = new QVBoxLayout(side);
    auto button = [side, sideLayout](const char* caption) {
        auto* b = new QPushButton(toQString(caption), side);
        sideLayout->addWidget(b);
        return b;
    };
    SearchButton = button("Lehrkraft suchen");
    RemoveTeacherButton = button("Lehrkraft entfernen");
    RemoveDutyButton = button("Aufsicht entfernen");
    ProposalButton = button("N\xE4" "chster Vorschlag");
    BreakButton = button("Gesamter Zeitpunkt");
    connect(SearchButton, &QPushButton::clicked, this, [this] { SearchTeacher(); });
    connect(RemoveTeacherButton, &QPushButton::clicked, this, [this] { RemoveCellTeacher(); });
    connect(RemoveDutyButton, &QPushButton::clicked, this, [this] { RemoveCellDuty(); });
    connect(ProposalButton, &QPushButton::clicked, this, [this] { NextProposal(); });
    connect(BreakButton, &QPushButton::clicked, this, [this] { FillCurrentBreak(); });
    SideCaption = new QLabel(toQString("Lehrer f\xFCr Aufsicht"), side);
    SideListBox = new QListWidget(side);
    SideListBox->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(SideListBox, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        const std::pair<const char*, DutySideList> items[] = {{"Lehrkr\xE4" "fte f\xFCr Aufsicht", DutySideList::Teachers},
                                                              {"Tauschm\xF6glichkeit f\xFCr Aufsicht", DutySideList::Swaps},
                                                              {"Schlechte Aufsichten", DutySideList::PoorDuties}};
        for (const auto& [caption, mode] : items) {
            // The mode is copied with an init capture, since a C++17 lambda cannot capture a
            // structured binding by its name.
            QAction* a = menu.addAction(toQString(caption), this, [this, m = mode] { SetSideListMode(m); });
            a->setCheckable(true);
            a->setChecked(m_sideMode == mode);
        }
        menu.exec(SideListBox->mapToGlobal(at));
    });
    connect(SideListBox, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* i) { SideListDoubleClick(SideListBox->row(i)); });
    // A click also on the line that is current already; the keys through the current line.
    connect(SideListBox, &QListWidget::itemClicked, this, [this](QListWidgetItem* i) { SideListClick(SideListBox->row(i)); });
    // A click on a new line arrives through both signals, so SideListClick runs twice. It only
    // shows a plan, so the second run repeats the same view.
    connect(SideListBox, &QListWidget::currentRowChanged, this, [this](int row) { SideListClick(row); });
    sideLayout->addWidget(SideCaption);
    sideLayout->addWidget(SideListBox, 1);
    DutyPlan = new teinfachplan3(sideSplit);
    DutyPlan->AttachPlanData(&m_plan, EntityKind::Teachers, nullptr, nullptr, 2, 1);
    DutyPlan->setMinimumHeight(160);
    DutyPlan->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DutyPlan, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        // Selecting the current cell again redraws its teacher's plan in the new mode. The mode is
        // kept in the ini file as "Planmodus".
        menu.addAction(toQString("Klasse Fach"), this, [this] { m_planMode = 1; SelectGridCell(m_col, m_row); });
        menu.addAction(toQString("Fach Raum"), this, [this] { m_planMode = 2; SelectGridCell(m_col, m_row); });
        menu.exec(DutyPlan->mapToGlobal(at));
    });
    // Stays hidden until showTeacherPlan is given an existing teacher.
    DutyPlan->setVisible(false);
    // Extra height goes to the upper pane with the buttons and the list, so the plan tends to keep
    // its stored height.
    sideSplit->setStretchFactor(0, 1);
    const int buttonWidth = programState().MainIniFile ? programState().MainIniFile->ReadInteger(kSection, "Split1", 180) : 180;
    const int planHeight = programState().MainIniFile ? programState().MainIniFile->ReadInteger(kSection, "Split2", 160) : 160;
    // With a window 1000 wide and 180 stored, the grid gets 820 and the panel 180. The lower
    // bounds keep both panes visible: a stored 10 is raised to 40, and the grid asks for at least
    // 200.
    page->setSizes({std::max(width() - buttonWidth, 200), std::max(buttonWidth, 40)});
    sideSplit->setSizes({std::max(height() - planHeight, 200), std::max(planHeight, 40)});
    return page;
}

// Rebuilds the whole grid from the plan. Row 0 names the days, row 1 the times, and place p stands
// in row p + 1; m_columns[c] belongs to grid column c + 1. The other methods here rely on this
// mapping. Because m_columns is replaced, no reference into it may be held across a call.
void TAufform::RefreshDutyGrid()
{
    m_refreshing = true;
    m_columns = BuildDutyGridColumns(m_plan);
    // The warning marks are recomputed before any cell is built, because the frames below read
    // them from Markierung. While highlighting is off they are left as SetWarnings set them.
    if (WarningAction && WarningAction->isChecked())
        UpdateSupervisionWarningMarks(m_plan, true);
    // Removes the items together with their role data, so frames and day lines from the previous
    // state cannot linger.
    DutyGrid->clear();
    DutyGrid->setColumnCount(static_cast<int>(m_columns.size()) + 1);
    DutyGrid->setRowCount(m_plan.AufsichtsorteZahl + 2);
    DutyGrid->setColumnWidth(0, 150);
    DutyGrid->setItem(0, 0, item({}));
    DutyGrid->setItem(1, 0, item({}));
    for (std::size_t c = 0; c < m_columns.size(); ++c) {
        const int col = static_cast<int>(c + 1);
        DutyGrid->setColumnWidth(col, 36);
        const TAufsichtszeit* time = m_plan.supervisionTime(m_columns[c].time);
        QTableWidgetItem* name = item({});
        name->setText(timeNameLines(time ? time->Name.str() : std::string{}));
        QFont small = name->font();
        small.setPointSize(6);
        name->setFont(small);
        DutyGrid->setItem(1, col, name);
    }
    // Time names may take several lines, so this row gets double height, and the names are set in
    // 6 point type.
    DutyGrid->setRowHeight(1, DutyGrid->verticalHeader()->defaultSectionSize() * 2);
    // Must follow the loop that sets the column widths, since the day names are measured against
    // them.
    showDutyGridDays();
    for (std::size_t place = 1; place <= m_plan.AufsichtsorteZahl; ++place) {
        const int row = static_cast<int>(place + 1);
        DutyGrid->setItem(row, 0, item(m_plan.Aufsichtsorte[place]->Name.str()));
        for (std::size_t c = 0; c < m_columns.size(); ++c) {
            QTableWidgetItem* cell = item(DutyGridCellText(m_plan, m_columns[c], place), true);
            // The frame duty's state frames the cell: unsuitable, doubtful, marked, plain; a
            // framed cell without a name is a duty without teacher.
            if (const std::size_t d = FindDutyGridFrameDuty(m_plan, m_columns[c], place); d != 0) {
                // The order of the tests is the order of priority: a marked duty that is also
                // doubtful shows the doubtful frame, not the frame for marked duties.
                const int warning = m_plan.Aufsichten[d].Markierung;
                cell->setData(kDutyFrameRole, warning == 2              ? UnsuitableFrame
                                              : warning == 1            ? DoubtfulFrame
                                              : IsSetMember(d, m_marks) ? MarkedFrame
                                                                        : PlainFrame);
            }
            DutyGrid->setItem(row, static_cast<int>(c + 1), cell);
        }
    }
    // Compares each column with its right neighbour, so the last column gets no line. This runs
    // after all rows are filled, as only an existing item can carry the flag.
    for (std::size_t c = 0; c + 1 < m_columns.size(); ++c) {
        if (m_columns[c].day == m_columns[c + 1].day)
            continue;
        for (int row = 0; row < DutyGrid->rowCount(); ++row)
            if (QTableWidgetItem* cell = DutyGrid->item(row, static_cast<int>(c + 1)))
                cell->setData(kDayEndRole, true);
    }
    platform::WidenColumnsToContents(*DutyGrid);
    // Cleared only after the last item change; from here on cellChanged again means input from the
    // user.
    m_refreshing = false;
    updateStatus();
}

// Walks through m_columns in runs of equal day names. If the first three columns are all Monday,
// the name goes into column 1 with a span of three, and the next run starts at index 3. The run
// ends at the first different name, so columns of one day have to stand side by side.
void TAufform::showDutyGridDays()
{
    // Each day is named once over the columns of its times.
    DutyGrid->clearSpans();
    for (std::size_t first = 0; first < m_columns.size();) {
        const std::string day = DutyGridColumnDayName(m_plan, m_columns[first]);
        std::size_t end = first + 1;
        while (end < m_columns.size() && DutyGridColumnDayName(m_plan, m_columns[end]) == day)
            ++end;
        const int col = static_cast<int>(first + 1), count = static_cast<int>(end - first);
        DutyGrid->setItem(0, col, item(day));
        for (int c = col + 1; c < col + count; ++c)
            DutyGrid->setItem(0, c, item({}));
        // A span of one cell has no effect and makes Qt print a warning, so a day with a single
        // time gets none.
        if (count > 1)
            DutyGrid->setSpan(0, col, 1, count);
        // A day with few times widens its columns until its name fits over them.
        int width = 0;
        for (int c = col; c < col + count; ++c)
            width += DutyGrid->columnWidth(c);
        // The missing width is shared out and rounded up, so the columns never end up too narrow
        // together. Three columns of 36 give 108; if the name needs 121, each gets (13 + 2) / 3 =
        // 5 more, which makes 123.
        const int need = platform::CellTextWidth(*DutyGrid, DutyGrid->model()->index(0, col));
        if (width < need)
            for (int c = col; c < col + count; ++c)
                DutyGrid->setColumnWidth(c, DutyGrid->columnWidth(c) + (need - width + count - 1) / count);
        first = end;
    }
}

// Returns 0 for a heading cell, for a column beyond the current ones and for a cell without a
// duty. The upper bound matters because m_col is kept while m_columns may have become shorter
// after a rebuild. Grid row 2 stands for place 1.
std::size_t TAufform::CurrentCellDuty() const
{
    if (m_col < 1 || m_row < 2 || static_cast<std::size_t>(m_col) > m_columns.size())
        return 0;
    return FindDutyGridDuty(m_plan, m_columns[static_cast<std::size_t>(m_col - 1)], gridColumnPlace(m_row));
}

// Teacher 0, as for a duty without a teacher, hides the plan. Otherwise the teacher and mode are
// set before the view is updated, and the marks come last, on the finished view. A duty number
// outside 1 to AufsichtenZahl or a kind of 0 adds no mark, which is how the default arguments
// leave out the second duty.
void TAufform::showTeacherPlan(std::size_t teacher, std::size_t markDuty, int kind, std::size_t second, int secondKind)
{
    if (!m_plan.teacher(teacher)) {
        DutyPlan->setVisible(false);
        return;
    }
    DutyPlan->setVisible(true);
    DutyPlan->SetKLR(static_cast<int>(teacher));
    DutyPlan->SetModus(m_planMode);
    DutyPlan->UpdateView(refresh::Everything);
    for (const auto& [duty, how] : {std::pair{markDuty, kind}, std::pair{second, secondKind}})
        if (duty >= 1 && duty <= m_plan.AufsichtenZahl && how > 0)
            DutyPlan->MarkSupervisionSlot(m_plan.Aufsichten[duty].Slot, m_plan.Aufsichten[duty].Lage, how);
}

void TAufform::SideListClick(int row)
{
    // The index must fit m_side.numbers, which runs parallel to the lines of the list. Row -1,
    // which Qt sends when no line is current, is turned away as well.
    if (row < 0 || static_cast<std::size_t>(row) >= m_side.numbers.size())
        return;
    // The cell's duty is looked up here, never made.
    const std::size_t cellDuty = CurrentCellDuty();
    const std::size_t listed = m_side.numbers[static_cast<std::size_t>(row)];
    switch (m_sideMode) {
    case DutySideList::Teachers:
        // The first line of this list leads to no plan, so a click on it leaves the plan as it is.
        if (row > 0)
            showTeacherPlan(listed, cellDuty);
        break;
    case DutySideList::Swaps:
        // The first line shows the plan of the teacher who holds the cell's duty now, for
        // comparison with the swap partners listed below it.
        if (row == 0) {
            if (cellDuty)
                showTeacherPlan(m_plan.Aufsichten[cellDuty].Lehrer, cellDuty);
        } else if (listed >= 1 && listed <= m_plan.AufsichtenZahl) {
            // The other duty's teacher: the duty he would give up and the one he would take.
            if (cellDuty && cellDuty != listed)
                showTeacherPlan(m_plan.Aufsichten[listed].Lehrer, listed, 2, cellDuty, 3);
            else
                showTeacherPlan(m_plan.Aufsichten[listed].Lehrer, listed);
        }
        break;
    case DutySideList::PoorDuties:
        if (row > 0 && listed >= 1 && listed <= m_plan.AufsichtenZahl)
            showTeacherPlan(m_plan.Aufsichten[listed].Lehrer, listed);
        break;
    }
}

void TAufform::ClearDutyCell(int col, int row)
{
    if (col < 1 || row < 2 || static_cast<std::size_t>(col) > m_columns.size() || row >= DutyGrid->rowCount())
        return;
    SelectGridCell(col, row);
    TypeShortName({});
    // The item is fetched only now, because TypeShortName rebuilds the grid and deletes the items
    // that were there before. A pointer taken earlier would dangle.
    if (QTableWidgetItem* cell = DutyGrid->item(row, col)) {
        DutyGrid->setCurrentCell(row, col);
        DutyGrid->editItem(cell);
    }
}

// Stores the position first, since CurrentCellDuty reads it, and then brings the plan and the side
// list into line with the cell. A cell without a duty passes teacher 0, which hides the plan.
void TAufform::SelectGridCell(int col, int row)
{
    m_col = col;
    m_row = row;
    if (DutyGrid->currentRow() != row || DutyGrid->currentColumn() != col)
        DutyGrid->setCurrentCell(row, col);
    const std::size_t duty = CurrentCellDuty();
    showTeacherPlan(duty ? m_plan.Aufsichten[duty].Lehrer : 0, duty);
    showSideList();
}

void TAufform::showSideList()
{
    const std::size_t duty = CurrentCellDuty();
    m_side = BuildDutySideList(m_plan, m_sideMode, duty, m_swapLimit, m_swapExcludedTimes);
    // The poor duties do not depend on a cell, so their list stays visible even when the cell has
    // no duty. The other two lists need one.
    const bool shown = duty != 0 || m_sideMode == DutySideList::PoorDuties;
    SideCaption->setVisible(shown);
    SideListBox->setVisible(shown);
    SideCaption->setText(toQString(m_side.caption));
    // Filling the list and setting its current line would emit currentRowChanged, and
    // SideListClick would then replace the plan that SelectGridCell has just shown.
    SideListBox->blockSignals(true);
    SideListBox->clear();
    for (std::size_t i = 0; i < m_side.items.size(); ++i) {
        auto* line = new QListWidgetItem(toQString(m_side.items[i]), SideListBox);
        // A candidate's name and load at a glance while the pointer rests on the line.
        if (m_sideMode == DutySideList::Teachers && i > 0)
            line->setToolTip(toQString(GetTeacherSupervisionInfo(m_plan, m_side.numbers[i])));
    }
    int current = 0;
    if (m_sideMode == DutySideList::Teachers && duty)
        current = static_cast<int>(std::find(m_side.numbers.begin(), m_side.numbers.end(),
                                             m_plan.Aufsichten[duty].Lehrer) - m_side.numbers.begin());
    if (current >= SideListBox->count())
        current = 0;
    SideListBox->setCurrentRow(current);
    SideListBox->blockSignals(false);
}

void TAufform::SetSideListMode(DutySideList mode)
{
    m_sideMode = mode;
    showSideList();
}

// Applies the line to the duty of the current cell, so without such a duty nothing happens, even
// in the list of poor duties. A refusal is reported only for the teacher list. The views are
// rebuilt in both cases.
void TAufform::SideListDoubleClick(int row)
{
    const std::size_t duty = CurrentCellDuty();
    if (duty == 0 || row < 0)
        return;
    if (!ApplyDutySideListItem(m_plan, m_sideMode, duty, m_side, static_cast<std::size_t>(row)) &&
        m_sideMode == DutySideList::Teachers)
        ShowWarning("Lehrkraft passt nicht.");
    afterDutyChange();
}

// Common last step of the commands that change duties. The grid comes first because it renews
// m_columns, on which the selection depends. A deletion can shrink the grid, so the old cell is
// selected again only if it still exists, and only while the grid page is open.
void TAufform::afterDutyChange()
{
    RefreshDutyGrid();
    refreshDuties();
    if (Pages && Pages->currentIndex() == PageGrid && m_col >= 1 && m_row >= 2 &&
        m_col < DutyGrid->columnCount() && m_row < DutyGrid->rowCount())
        SelectGridCell(m_col, m_row);
    RefreshTeacherList();
}

void TAufform::updateStatus()
{
    // DutyGridStatusText sets open through its reference parameter, and this decides whether the
    // proposal button can be pressed.
    bool open = false;
    StatusOpen->setText(toQString(DutyGridStatusText(m_plan, open)));
    ProposalButton->setEnabled(open);
}

// The picker works on a duty number, so an empty cell gets a duty before it opens. If no teacher
// is chosen, the user is asked whether to delete the new duty; after a no it stays in the plan
// without a teacher. A duty that existed before is never deleted here.
void TAufform::SearchTeacher()
{
    if (m_col < 1 || m_row < 2 || static_cast<std::size_t>(m_col) > m_columns.size())
        return;
    std::size_t duty = CurrentCellDuty();
    const bool created = duty == 0;
    if (created) {
        duty = CreateDutyGridDuty(m_plan, m_columns[static_cast<std::size_t>(m_col - 1)], gridColumnPlace(m_row));
        if (duty == 0) {
            ShowWarning("Weitere Aufsicht unm\xF6glich. Maximalzahl erreicht");
            return;
        }
    }
    ShowTeacherPicker(this, m_plan, duty);
    if (created && m_plan.Aufsichten[duty].Lehrer == 0 &&
        ConfirmYesNo("Es wurde eine neue Aufsicht angelegt, aber kein Lehrer eingetragen.\r\rSoll die neue Aufsicht " +
                     FormatSupervisionText(m_plan, duty) + " wieder gel\xF6scht werden?"))
        DeleteSupervisionDuty(m_plan, duty, &m_marks);
    afterDutyChange();
}

// The duty itself stays and is shown as a framed cell without a name. No question is asked, unlike
// in RemoveCellDuty.
void TAufform::RemoveCellTeacher()
{
    if (const std::size_t duty = CurrentCellDuty())
        UnassignSupervision(m_plan, duty);
    afterDutyChange();
}

void TAufform::RemoveCellDuty()
{
    const std::size_t duty = CurrentCellDuty();
    // A cell without a duty skips the question. The mark set is handed over with the deletion
    // because it holds duty numbers.
    if (duty && ConfirmYesNo("Soll die Aufsicht <<  " + FormatSupervisionText(m_plan, duty) +
                             ">>   wirklich aus der Aufsichtenliste gel\xF6scht werden?"))
        DeleteSupervisionDuty(m_plan, duty, &m_marks);
    afterDutyChange();
}

// Reads the text as a teacher's short name and ends with a rebuild, so the cell shows what the
// plan holds and not what was typed. A name that cannot be used leads to the picker.
void TAufform::TypeShortName(const std::string& text)
{
    if (m_col < 1 || m_row < 2 || static_cast<std::size_t>(m_col) > m_columns.size())
        return;
    const std::size_t teacher = text.empty() ? 0 : FindEntityByShortName(m_plan, EntityKind::Teachers, text);
    std::size_t duty = CurrentCellDuty();
    // Handled before any duty is created, so clearing an empty cell does not add a duty to the
    // plan.
    if (text.empty()) {
        UnassignSupervision(m_plan, duty);
        afterDutyChange();
        return;
    }
    const bool created = duty == 0;
    if (created) {
        duty = CreateDutyGridDuty(m_plan, m_columns[static_cast<std::size_t>(m_col - 1)], gridColumnPlace(m_row));
        if (duty == 0) {
            ShowWarning("Maximalzahl an Aufsichten erreicht");
            // The refresh removes the typed name from the cell, as no duty could be made for it.
            afterDutyChange();
            return;
        }
    }
    // Typing the name of the teacher who already holds the duty skips both the check and the
    // picker.
    if (teacher == 0 || teacher != m_plan.Aufsichten[duty].Lehrer) {
        // The rule's question decides; a refused or unknown name opens the picker instead, and
        // the duty keeps its teacher until another one is given.
        if (teacher != 0 && !(CheckSupervisionTeacher(m_plan, duty, teacher, true) & 0x8000)) {
            if (!SetDutyTeacher(m_plan, duty, teacher))
                ShowTeacherPicker(this, m_plan, duty);
        } else {
            ShowTeacherPicker(this, m_plan, duty);
        }
    }
    // A duty made only for this input is dropped without a question if it ends up without a
    // teacher; SearchTeacher asks in the same situation.
    if (created && m_plan.Aufsichten[duty].Lehrer == 0)
        DeleteSupervisionDuty(m_plan, duty, &m_marks);
    afterDutyChange();
}

void TAufform::NextProposal()
{
    SupervisionPick pick;
    if (!AssignNextSupervisionProposal(m_plan, pick)) {
        StatusHint->setText(toQString("Kein Vorschlag ausf\xFChrbar"));
        afterDutyChange();
        return;
    }
    StatusHint->clear();
    // The columns are rebuilt before the search below, so that it compares the assigned duty with
    // the current plan and not with older columns.
    RefreshDutyGrid();
    const TAufsicht& a = m_plan.Aufsichten[pick.duty];
    for (std::size_t c = 0; c < m_columns.size(); ++c)
        if (m_columns[c].time == a.Zeit && static_cast<int>(m_columns[c].day) == dayOfSlot(m_plan, a.Slot) && a.Ort) {
            // Moves the current cell to the assigned duty: place 3 stands in row 4. Only the
            // position is stored here; afterDutyChange does the selecting. If no column matches,
            // the cell stays where it was.
            m_col = static_cast<int>(c + 1);
            m_row = static_cast<int>(a.Ort + 1);
        }
    afterDutyChange();
}

void TAufform::FillCurrentBreak()
{
    // Only the column counts, since the command covers all of one break. It therefore also works
    // from a heading cell, while column 0 is excluded.
    if (m_col < 1 || static_cast<std::size_t>(m_col) > m_columns.size())
        return;
    const DutyGridColumn column = m_columns[static_cast<std::size_t>(m_col - 1)];
    const std::size_t slot = DutyGridColumnSlot(m_plan, column);
    if (slot == 0)
        return;
    FillSupervisionBreak(m_plan, slot, m_plan.supervisionTime(column.time)->Lage);
    afterDutyChange();
}

// Works on the marked duties, not on the current cell. The menu offers it on the grid page only.
void TAufform::SwapMarkedTeachers()
{
    SwapMarkedSupervisions(m_plan, m_marks);
    afterDutyChange();
}

// Serves two pages: on the grid page it takes the duty of the current cell, elsewhere the current
// line of the duty list, where row 0 is duty 1. Without a duty the number stays 0 and the range
// check skips the toggle.
void TAufform::ToggleCellMark()
{
    std::size_t duty = 0;
    if (Pages->currentIndex() == PageGrid)
        duty = CurrentCellDuty();
    else if (DutyList->currentRow() >= 0)
        duty = static_cast<std::size_t>(DutyList->currentRow() + 1);
    if (duty >= 1 && duty <= m_plan.AufsichtenZahl)
        ToggleSetMember(duty, m_marks);
    afterDutyChange();
}

void TAufform::SetWarnings(bool on)
{
    // The nested call finds the action already in the wanted state and goes straight on, so the
    // recursion ends after one step.
    if (WarningAction->isChecked() != on)
        WarningAction->setChecked(on); // comes back here through toggled
    // Needed here for switching off, because RefreshDutyGrid updates the marks only while the
    // action is checked.
    UpdateSupervisionWarningMarks(m_plan, on);
    RefreshDutyGrid();
}

} // namespace korva
