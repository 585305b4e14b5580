// The page "Verplanbarkeit" of the teaching analysis: the possible subjects per slot and the
// urgent units, classes and teachers.

#include "distribution/qt_analysis_window.h"
#include "distribution/qt_analysis_window_parts.h"

#include "distribution/qt_teachers_in_couplings_window.h"
#include "distribution/qt_oversized_couplings_dialog.h"
#include "distribution/qt_index_card.h"
#include "planviews/qt_coloured_list_boxes.h"
#include "planviews/qt_colour_grid.h"
#include "planviews/qt_grid_export.h"
#include "planviews/qt_selection_window.h"
#include "planviews/qt_week_plan_grid.h"
#include "planviews/view_services.h"
#include "plandata/tdaten2.h"
#include "platform/dialog_service.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace korva {

using namespace analysis_parts;

// Builds two sub-pages, a grid of classes by days and a list of urgent units, and fills them when
// they are activated. The two buttons go through SelectSubPage, which ends in
// RefreshPossibleSubjects or RefreshUrgentUnits. Grid rows and list rows are translated back into
// plan numbers through m_rowClasses, m_urgent, m_urgentClassNumbers and m_urgentTeacherNumbers, so
// each of these must be refilled together with its widget. Selecting an entry switches the class
// and teacher plans beside the page, and for urgent units the slots they must use are then
// coloured.
QWidget* TUvAnalyse::buildPlannabilityPage()
{
    auto [page, layout] = newPage<QVBoxLayout>("VerplanbarkeitTab");
    auto* buttons = new QHBoxLayout;
    QPushButton* refresh = makeButton("Anzeige aktualisieren", page, "MglFaecherButton");
    QPushButton* urgent = makeButton("Dringende Einheiten anzeigen", page, "DringendButton");
    buttons->addWidget(refresh);
    buttons->addWidget(urgent);
    // The order must match the pages of PlannabilityPages, since paintPageButtons highlights
    // button i when page i is shown: refresh belongs to page 0, urgent to page 1.
    m_plannabilityButtons = {refresh, urgent};
    buttons->addStretch();
    layout->addLayout(buttons);
    // Going through SelectSubPage instead of calling the refresh directly also sets the filter
    // strip, the plan panel and the button colours for the sub-page.
    connect(refresh, &QPushButton::clicked, this, [this] { SelectSubPage(AnalysisPage::PossibleSubjects); });
    connect(urgent, &QPushButton::clicked, this, [this] { SelectSubPage(AnalysisPage::UrgentUnits); });
    PlannabilityPages = new QStackedWidget(page);
    layout->addWidget(PlannabilityPages, 1);

    auto [possible, pl] = newPage<QVBoxLayout>("MglFaecherTab");
    auto* checks = new QHBoxLayout;
    const char* names[] = {"Anzahl der F\xE4" "cher", "Welche F\xE4" "cher?", "Anzahl der Lehrkr\xE4" "fte",
                           "Welche Lehrkr\xE4" "fte?", "Erzwungene F\xE4" "cher", "Freie Tage"};
    // cellOptions reads these boxes by position, so reordering the captions also needs a change
    // there.
    for (std::size_t i = 0; i < 6; ++i) {
        CellChecks[i] = new QCheckBox(analysisQ(names[i]), possible);
        CellChecks[i]->setObjectName(QStringLiteral("CellCheck%1").arg(i + 1));
        checks->addWidget(CellChecks[i]);
    }
    checks->addStretch();
    pl->addLayout(checks);
    auto* gridRow = new QHBoxLayout;
    PossibleGrid = new QTableWidget(possible);
    PossibleGrid->setObjectName(QStringLiteral("MglGrid"));
    PossibleGrid->verticalHeader()->hide();
    PossibleGrid->horizontalHeader()->hide();
    PossibleGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Resize events of the grid reach eventFilter, which then calls sizePossibleColumns to fit the
    // columns to the new width.
    PossibleGrid->installEventFilter(this);
    connect(PossibleGrid, &QTableWidget::cellClicked, this, [this](int r, int c) { PossibleCellClicked(r, c); });
    CellMemo = new QPlainTextEdit(possible);
    CellMemo->setObjectName(QStringLiteral("CellMemo"));
    CellMemo->setReadOnly(true);
    gridRow->addWidget(PossibleGrid, 3);
    gridRow->addWidget(CellMemo, 1);
    pl->addLayout(gridRow, 1);
    PlannabilityPages->addWidget(possible);

    auto [urgentPage, ul] = newPage<QHBoxLayout>("DringendTab");
    UrgentList = new TFListbox(urgentPage);
    UrgentList->setObjectName(QStringLiteral("DringendListe"));
    // This signal also follows the keyboard and reports -1 when no row is current, which
    // UrgentUnitClicked ignores.
    connect(UrgentList, &QListWidget::currentRowChanged, this, [this](int r) { UrgentUnitClicked(r); });
    UrgentClasses = makeList(urgentPage, "DringendKlassen");
    connect(UrgentClasses, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { UrgentClassClicked(UrgentClasses->row(item)); });
    UrgentTeachers = makeList(urgentPage, "DringendLehrer");
    connect(UrgentTeachers, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { UrgentTeacherClicked(UrgentTeachers->row(item)); });
    ul->addWidget(UrgentList, 3);
    ul->addWidget(UrgentClasses, 1);
    ul->addWidget(UrgentTeachers, 1);
    PlannabilityPages->addWidget(urgentPage);
    return page;
}

// --- plannability

void TUvAnalyse::RefreshPossibleSubjects()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The day count is capped at kMaxTage, and days are counted from 1 because column 0 holds the
    // class names.
    const std::size_t days = std::min<std::size_t>(m_plan.TageZahl, kMaxTage);
    // Grid row r + 1 shows the class m_rowClasses[r]; PossibleCellClicked relies on this shift.
    // With 12 classes and 5 days the grid gets 13 rows and 6 columns.
    m_rowClasses = PlannabilityRows(m_plan, m_sets.plannabilityClasses);
    const CellOptions options = cellOptions();
    // Keeps the grid's signals quiet until the method returns, which includes the setCurrentCell
    // at the end.
    const QSignalBlocker quiet(PossibleGrid);
    PossibleGrid->clear();
    PossibleGrid->setRowCount(static_cast<int>(m_rowClasses.size()) + 1);
    PossibleGrid->setColumnCount(static_cast<int>(days) + 1);
    auto cell = [this](int r, int c, const std::string& text) {
        auto* item = new QTableWidgetItem(analysisQ(text));
        PossibleGrid->setItem(r, c, item);
    };
    cell(0, 0, "");
    for (std::size_t d = 1; d <= days; ++d)
        cell(0, static_cast<int>(d), std::string(m_plan.Tage[d].Kuerzel.view()));
    for (std::size_t r = 0; r < m_rowClasses.size(); ++r) {
        const std::size_t k = m_rowClasses[r];
        cell(static_cast<int>(r + 1), 0, std::string(m_plan.schoolClass(k)->Kuerzel.view()));
        for (std::size_t d = 1; d <= days; ++d)
            cell(static_cast<int>(r + 1), static_cast<int>(d), PlannabilityCellText(m_plan, k, d, options, false));
    }
    sizePossibleColumns();
    QApplication::restoreOverrideCursor();
    CellMemo->clear();
    // Setting the current cell does not emit cellClicked, so the handler is called directly to
    // fill the memo and show the plan of the first class. Without classes there is no cell (1, 1),
    // and the memo stays empty.
    if (!m_rowClasses.empty()) {
        PossibleGrid->setCurrentCell(1, 1);
        PossibleCellClicked(1, 1);
    }
}

CellOptions TUvAnalyse::cellOptions() const
{
    CellOptions options;
    options.subjectCount = CellChecks[0]->isChecked();
    options.subjectNames = CellChecks[1]->isChecked();
    options.teacherCount = CellChecks[2]->isChecked();
    options.teacherNames = CellChecks[3]->isChecked();
    options.forcedSubjects = CellChecks[4]->isChecked();
    options.freeDays = CellChecks[5]->isChecked();
    return options;
}

// Each day column takes (width - 7) / (days + 1), the class column the rest minus 30.
void TUvAnalyse::sizePossibleColumns()
{
    // With a viewport of 607 and 5 days, width is 600, each day column gets 100 and the class
    // column 600 - 500 - 30 = 70. In a very narrow window width stays at 200: the days get 33
    // each, and the class column, left with 5, is raised to 40.
    const int days = PossibleGrid->columnCount() - 1;
    // A resize can arrive before the first refresh, when the grid has no columns; this also
    // prevents a division by zero below.
    if (days < 1)
        return;
    const int width = std::max(PossibleGrid->viewport()->width() - 7, 200);
    const int column = width / (days + 1);
    for (int d = 1; d <= days; ++d)
        PossibleGrid->setColumnWidth(d, column);
    PossibleGrid->setColumnWidth(0, std::max(width - column * days - 30, 40));
}

void TUvAnalyse::PossibleCellClicked(int row, int col)
{
    // Row 0 and column 0 hold the titles. The upper bound keeps the lookup in m_rowClasses within
    // range.
    if (row < 1 || col < 1 || static_cast<std::size_t>(row) > m_rowClasses.size())
        return;
    const std::size_t k = m_rowClasses[static_cast<std::size_t>(row - 1)];
    ShowPlan(1, static_cast<int>(k));
    // The boxes are read afresh on each click, so one ticked since the last refresh already counts
    // in the memo.
    const CellOptions options = cellOptions();
    CellMemo->setPlainText(analysisQ(PlannabilityCellText(m_plan, k, static_cast<std::size_t>(col), options, true)));
}

void TUvAnalyse::RefreshUrgentUnits()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // List row i stands for m_urgent[i], so the units and their lines are replaced together.
    m_urgent = FindUrgentUnits(m_plan, m_sets.plannabilityClasses);
    fillLines(*UrgentList, UrgentUnitLines(m_plan, m_urgent));
    QApplication::restoreOverrideCursor();
    // The entry is counted from 1, and 0 means none chosen. It is reset before anything can mark
    // slots from the new result.
    m_urgentEntry = 0;
    UrgentClasses->clear();
    UrgentTeachers->clear();
    if (UrgentList->count() > 0) {
        {
            // Blocks currentRowChanged so that the explicit call below is the one run of
            // UrgentUnitClicked for the first row.
            const QSignalBlocker quiet(UrgentList);
            UrgentList->setCurrentRow(0);
        }
        UrgentUnitClicked(0);
    }
}

void TUvAnalyse::UrgentUnitClicked(int row)
{
    if (row < 0 || static_cast<std::size_t>(row) >= m_urgent.size())
        return;
    m_urgentEntry = static_cast<std::size_t>(row) + 1;
    const std::size_t unit = m_urgent[static_cast<std::size_t>(row)].unit;
    // Fills the two number vectors in the order in which the names are added below; a click in
    // either list uses its row as index into them.
    RingClassesAndTeachers(m_plan, unit, m_urgentClassNumbers, m_urgentTeacherNumbers);
    UrgentClasses->clear();
    UrgentTeachers->clear();
    for (std::size_t k : m_urgentClassNumbers)
        UrgentClasses->addItem(analysisQ(std::string(m_plan.schoolClass(k)->Kuerzel.view())));
    for (std::size_t t : m_urgentTeacherNumbers)
        UrgentTeachers->addItem(analysisQ(std::string(m_plan.teacher(t)->Kuerzel.view())));
    ShowPlan(1, m_plan.unit(unit)->Klasse);
    ShowPlan(2, m_plan.unit(unit)->Lehrer);
    // Comes last, after both plans have been switched to the unit's class and teacher and updated.
    markUrgentSlots();
}

void TUvAnalyse::UrgentClassClicked(int row) { showUrgentPlan(1, m_urgentClassNumbers, row); }

void TUvAnalyse::UrgentTeacherClicked(int row) { showUrgentPlan(2, m_urgentTeacherNumbers, row); }

// Shared by both name lists: kind 1 shows a class, kind 2 a teacher. The chosen unit stays the
// same, so its slots are marked again on the newly shown plan.
void TUvAnalyse::showUrgentPlan(int kind, const std::vector<std::size_t>& numbers, int row)
{
    if (row < 0 || static_cast<std::size_t>(row) >= numbers.size())
        return;
    ShowPlan(kind, static_cast<int>(numbers[static_cast<std::size_t>(row)]));
    markUrgentSlots();
}

void TUvAnalyse::markUrgentSlots()
{
    // An entry of 0 or one beyond the current result marks nothing; entry 1 is m_urgent[0].
    if (m_urgentEntry == 0 || m_urgentEntry > m_urgent.size())
        return;
    const TSlotSet& mustUse = m_urgent[m_urgentEntry - 1].mustUse;
    for (teinfachplan3* view : {ClassPlan, TeacherPlan}) {
        // Slots count from 1 and are bounded by both the plan's slot count and kMaxSlots. The test
        // against mustUse picks those to be coloured yellow.
        for (std::size_t s = 1; s <= m_plan.SlotZahl && s <= kMaxSlots; ++s)
            if (IsSetMember(s, mustUse))
                view->SetSlotColors(static_cast<int>(s), KeepColor, 0, KeepColor, colors::Yellow);
        view->Repaint();
    }
}

} // namespace korva
