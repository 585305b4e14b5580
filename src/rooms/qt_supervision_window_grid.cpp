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

#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

using platform::fromQString;
using platform::toQString;

namespace korva {

using namespace supervision_window;

// --- duty grid ---

QWidget* TAufform::buildGridPage()
{
    auto* page = new QSplitter(Qt::Horizontal, this);
    DutyGrid = new QTableWidget(page);
    DutyGrid->horizontalHeader()->setVisible(false);
    DutyGrid->verticalHeader()->setVisible(false);
    connect(DutyGrid, &QTableWidget::cellClicked, this, [this](int row, int col) { SelectGridCell(col, row); });
    connect(DutyGrid, &QTableWidget::cellDoubleClicked, this, [this](int row, int col) {
        SelectGridCell(col, row);
        SearchTeacher();
    });
    connect(DutyGrid, &QTableWidget::cellChanged, this, [this](int row, int col) {
        if (m_refreshing || col < 1 || row < 2)
            return;
        SelectGridCell(col, row);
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
            QAction* a = menu.addAction(toQString(caption), this, [this, m = mode] { SetSideListMode(m); });
            a->setCheckable(true);
            a->setChecked(m_sideMode == mode);
        }
        menu.exec(SideListBox->mapToGlobal(at));
    });
    connect(SideListBox, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* i) { SideListDoubleClick(SideListBox->row(i)); });
    connect(SideListBox, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row <= 0 || static_cast<std::size_t>(row) >= m_side.numbers.size())
            return;
        if (m_sideMode == DutySideList::Teachers)
            showTeacherPlan(m_side.numbers[row], CurrentCellDuty());
        else
            showTeacherPlan(m_plan.Aufsichten[m_side.numbers[row]].Lehrer, m_side.numbers[row]);
    });
    sideLayout->addWidget(SideCaption);
    sideLayout->addWidget(SideListBox, 1);
    DutyPlan = new teinfachplan3(sideSplit);
    DutyPlan->AttachPlanData(&m_plan, EntityKind::Teachers, nullptr, nullptr, 2, 1);
    DutyPlan->setMinimumHeight(160);
    DutyPlan->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DutyPlan, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        menu.addAction(toQString("Klasse Fach"), this, [this] { m_planMode = 1; SelectGridCell(m_col, m_row); });
        menu.addAction(toQString("Fach Raum"), this, [this] { m_planMode = 2; SelectGridCell(m_col, m_row); });
        menu.exec(DutyPlan->mapToGlobal(at));
    });
    DutyPlan->setVisible(false);
    sideSplit->setStretchFactor(0, 1);
    const int buttonWidth = programState().MainIniFile ? programState().MainIniFile->ReadInteger(kSection, "Split1", 180) : 180;
    const int planHeight = programState().MainIniFile ? programState().MainIniFile->ReadInteger(kSection, "Split2", 160) : 160;
    page->setSizes({std::max(width() - buttonWidth, 200), std::max(buttonWidth, 40)});
    sideSplit->setSizes({std::max(height() - planHeight, 200), std::max(planHeight, 40)});
    return page;
}

void TAufform::RefreshDutyGrid()
{
    m_refreshing = true;
    m_columns = BuildDutyGridColumns(m_plan);
    if (WarningAction && WarningAction->isChecked())
        UpdateSupervisionWarningMarks(m_plan, true);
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
        DutyGrid->setItem(1, col, item(time ? time->Name.str() : std::string{}));
    }
    DutyGrid->setRowHeight(1, DutyGrid->verticalHeader()->defaultSectionSize() * 2);
    showDutyGridDays();
    for (std::size_t place = 1; place <= m_plan.AufsichtsorteZahl; ++place) {
        const int row = static_cast<int>(place + 1);
        DutyGrid->setItem(row, 0, item(m_plan.Aufsichtsorte[place]->Name.str()));
        for (std::size_t c = 0; c < m_columns.size(); ++c) {
            QTableWidgetItem* cell = item(DutyGridCellText(m_plan, m_columns[c], place), true);
            // The frame duty's state colours the cell: unsuitable, doubtful, marked.
            if (const std::size_t d = FindDutyGridFrameDuty(m_plan, m_columns[c], place); d != 0) {
                const int warning = m_plan.Aufsichten[d].Markierung;
                cell->setBackground(warning == 2 ? QColor(255, 0, 0)
                                    : warning == 1 ? QColor(255, 136, 136)
                                    : IsSetMember(d, m_marks) ? QColor(255, 0, 255)
                                                              : QColor(230, 230, 230));
            }
            DutyGrid->setItem(row, static_cast<int>(c + 1), cell);
        }
    }
    platform::WidenColumnsToContents(*DutyGrid);
    m_refreshing = false;
    updateStatus();
}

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
        if (count > 1)
            DutyGrid->setSpan(0, col, 1, count);
        // A day with few times widens its columns until its name fits over them.
        int width = 0;
        for (int c = col; c < col + count; ++c)
            width += DutyGrid->columnWidth(c);
        const int need = platform::CellTextWidth(*DutyGrid, DutyGrid->model()->index(0, col));
        if (width < need)
            for (int c = col; c < col + count; ++c)
                DutyGrid->setColumnWidth(c, DutyGrid->columnWidth(c) + (need - width + count - 1) / count);
        first = end;
    }
}

std::size_t TAufform::CurrentCellDuty() const
{
    if (m_col < 1 || m_row < 2 || static_cast<std::size_t>(m_col) > m_columns.size())
        return 0;
    return FindDutyGridDuty(m_plan, m_columns[static_cast<std::size_t>(m_col - 1)], gridColumnPlace(m_row));
}

void TAufform::showTeacherPlan(std::size_t teacher, std::size_t markDuty)
{
    if (!m_plan.teacher(teacher)) {
        DutyPlan->setVisible(false);
        return;
    }
    DutyPlan->setVisible(true);
    DutyPlan->SetKLR(static_cast<int>(teacher));
    DutyPlan->SetModus(m_planMode);
    DutyPlan->UpdateView(refresh::Everything);
    if (markDuty >= 1 && markDuty <= m_plan.AufsichtenZahl)
        DutyPlan->MarkSupervisionSlot(m_plan.Aufsichten[markDuty].Slot, m_plan.Aufsichten[markDuty].Lage, 1);
}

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
    const bool shown = duty != 0 || m_sideMode == DutySideList::PoorDuties;
    SideCaption->setVisible(shown);
    SideListBox->setVisible(shown);
    SideCaption->setText(toQString(m_side.caption));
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
    bool open = false;
    StatusOpen->setText(toQString(DutyGridStatusText(m_plan, open)));
    ProposalButton->setEnabled(open);
}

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

void TAufform::RemoveCellTeacher()
{
    if (const std::size_t duty = CurrentCellDuty())
        UnassignSupervision(m_plan, duty);
    afterDutyChange();
}

void TAufform::RemoveCellDuty()
{
    const std::size_t duty = CurrentCellDuty();
    if (duty && ConfirmYesNo("Soll die Aufsicht <<  " + FormatSupervisionText(m_plan, duty) +
                             ">>   wirklich aus der Aufsichtenliste gel\xF6scht werden?"))
        DeleteSupervisionDuty(m_plan, duty, &m_marks);
    afterDutyChange();
}

void TAufform::TypeShortName(const std::string& text)
{
    if (m_col < 1 || m_row < 2 || static_cast<std::size_t>(m_col) > m_columns.size())
        return;
    const std::size_t teacher = text.empty() ? 0 : FindEntityByShortName(m_plan, EntityKind::Teachers, text);
    std::size_t duty = CurrentCellDuty();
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
            afterDutyChange();
            return;
        }
    }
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
    RefreshDutyGrid();
    const TAufsicht& a = m_plan.Aufsichten[pick.duty];
    for (std::size_t c = 0; c < m_columns.size(); ++c)
        if (m_columns[c].time == a.Zeit && static_cast<int>(m_columns[c].day) == dayOfSlot(m_plan, a.Slot) && a.Ort) {
            m_col = static_cast<int>(c + 1);
            m_row = static_cast<int>(a.Ort + 1);
        }
    afterDutyChange();
}

void TAufform::FillCurrentBreak()
{
    if (m_col < 1 || static_cast<std::size_t>(m_col) > m_columns.size())
        return;
    const DutyGridColumn column = m_columns[static_cast<std::size_t>(m_col - 1)];
    const std::size_t slot = DutyGridColumnSlot(m_plan, column);
    if (slot == 0)
        return;
    FillSupervisionBreak(m_plan, slot, m_plan.supervisionTime(column.time)->Lage);
    afterDutyChange();
}

void TAufform::SwapMarkedTeachers()
{
    SwapMarkedSupervisions(m_plan, m_marks);
    afterDutyChange();
}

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
    if (WarningAction->isChecked() != on)
        WarningAction->setChecked(on); // comes back here through toggled
    UpdateSupervisionWarningMarks(m_plan, on);
    RefreshDutyGrid();
}

} // namespace korva
