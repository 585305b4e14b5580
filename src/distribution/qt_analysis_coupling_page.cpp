// The page "Kopplungen" of the teaching analysis: the coupling chains, their conflicts and
// the teacher groups, and the teachers in couplings.

#include "distribution/qt_analysis_window.h"
#include "distribution/qt_analysis_window_parts.h"

#include "checks/coupling_analysis_model.h"
#include "distribution/qt_teachers_in_couplings_window.h"
#include "distribution/qt_oversized_couplings_dialog.h"
#include "distribution/qt_index_card.h"
#include "planviews/qt_colour_grid.h"
#include "planviews/qt_grid_export.h"
#include "planviews/qt_selection_window.h"
#include "planviews/view_services.h"
#include "plandata/entity_kinds.h"
#include "plandata/ini_file.h"
#include "plandata/plain_message.h"
#include "plandata/tdaten2.h"
#include "platform/dialog_service.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace korva {

using namespace analysis_parts;

// Builds the couplings page of the analysis window and carries out its commands. Two buttons
// switch a stack between the embedded teacher editor and the chain page. On the chain page the
// filters yield a list of couplings, a search turns them into chains, and the chain and conflict
// grids show the result. The records, chains and grids live in the object behind
// CouplingChainPageState(); the methods here pass row and cell numbers to it and copy its grids
// into the widgets. Couplings must be determined before groups are computed, and a chain must be
// selected before improvements are searched. Both chain searches go through runChainSearch, which
// locks the window meanwhile.
QWidget* TUvAnalyse::buildCouplingPage()
{
    auto [page, layout] = newPage<QVBoxLayout>("KopplungenTab");
    auto* buttons = new QHBoxLayout;
    // The literal is split after \xE4 because a hex escape takes in every hex digit that follows:
    // unsplit, the f of "fte" would become part of the character code.
    QPushButton* teachers = makeButton("Lehrkr\xE4" "fte in Kopplungen", page, "LKoppButton");
    QPushButton* chains = makeButton("Kopplungsketten analysieren", page, "KettenButton");
    buttons->addWidget(teachers);
    buttons->addWidget(chains);
    // The buttons stand in the order in which their pages join the stack below: the teacher editor
    // at index 0, the chains at index 1.
    m_couplingButtons = {teachers, chains};
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(teachers, &QPushButton::clicked, this, [this] { SelectSubPage(AnalysisPage::TeachersInCouplings); });
    connect(chains, &QPushButton::clicked, this, [this] { SelectSubPage(AnalysisPage::CouplingChains); });
    CouplingPages = new QStackedWidget(page);
    layout->addWidget(CouplingPages, 1);

    // Created without a parent, since addWidget on the stack takes ownership. The page holds only
    // the hidden note until embedTeachersInCouplings puts the editor into it.
    TeachersInCouplingsPage = new QWidget;
    TeachersInCouplingsPage->setObjectName(QStringLiteral("LKoppTab"));
    auto* tl = new QVBoxLayout(TeachersInCouplingsPage);
    tl->setContentsMargins(0, 0, 0, 0);
    TeachersInCouplingsNote =
        new QLabel(analysisQ("Der Editor \"Lehrkr\xE4" "fte in Kopplungen\" konnte nicht angelegt werden: zu wenig Arbeitsspeicher."),
                   TeachersInCouplingsPage);
    TeachersInCouplingsNote->setObjectName(QStringLiteral("LKoppHinweis"));
    // The fixed height keeps the note at its text size, so the rest of the page is left to the
    // editor.
    TeachersInCouplingsNote->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    TeachersInCouplingsNote->hide();
    tl->addWidget(TeachersInCouplingsNote);
    CouplingPages->addWidget(TeachersInCouplingsPage);

    auto [chainPage, cl] = newPage<QHBoxLayout>("KopKettenTab");
    auto* step = new QGroupBox(analysisQ("1.Schritt: Kopplungen"), chainPage);
    auto* sl = new QVBoxLayout(step);
    sl->addWidget(new QLabel(analysisQ("    Zuerst Filter festlegen"), step));
    QPushButton* determine = makeButton("Kopplungen bestimmen", step, "KopplungenBestimmenButton");
    connect(determine, &QPushButton::clicked, this, [this] { DetermineCouplingsCommand(); });
    sl->addWidget(determine);
    auto* lists = new QHBoxLayout;
    CouplingList = makeList(step, "KopplungsListe");
    // The row number is the only link between a list line and its coupling, so the list must keep
    // the order in which DetermineCouplings returned the lines.
    connect(CouplingList, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { CouplingLineClicked(CouplingList->row(item)); });
    // Qt reports the first click of a double click through itemClicked as well, so the member list
    // is already filled when the chain search starts.
    connect(CouplingList, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { CouplingLineDoubleClicked(CouplingList->row(item)); });
    CouplingMemberList = makeList(step, "KopplungsMitglieder");
    lists->addWidget(CouplingList, 3);
    lists->addWidget(CouplingMemberList, 1);
    sl->addLayout(lists, 1);
    cl->addWidget(step, 2);

    ChainTabs = new QTabWidget(chainPage);
    ChainTabs->setObjectName(QStringLiteral("KettenSeiten"));
    auto* colliding = new QWidget;
    auto* kl = new QVBoxLayout(colliding);
    auto* groups = new QGroupBox(analysisQ("Kopplungsgruppen bestimmen"), colliding);
    auto* gl = new QVBoxLayout(groups);
    auto* spinRow = new QHBoxLayout;
    spinRow->addWidget(new QLabel(analysisQ("Gruppenanzahl"), groups));
    GroupCount = new QSpinBox(groups);
    GroupCount->setObjectName(QStringLiteral("Gruppenanzahl"));
    // The lower bound of 2 also guarantees that the cast to an unsigned count in
    // ComputeGroupsCommand never meets a negative value.
    GroupCount->setRange(2, 50);
    GroupCount->setValue(2);
    spinRow->addWidget(GroupCount);
    QPushButton* compute = makeButton("Gruppen berechnen ", groups, "GruppenBerechnenButton");
    connect(compute, &QPushButton::clicked, this, [this] { ComputeGroupsCommand(); });
    spinRow->addWidget(compute);
    spinRow->addStretch();
    gl->addLayout(spinRow);
    gl->addWidget(new QLabel(analysisQ("Std.  |  Kopplungen"), groups));
    ChainGridView = makeColourGrid(groups, "KettenGitter");
    // The handler takes nothing from the signal itself and reads the clicked cell from the grid's
    // current row and column.
    connect(ChainGridView, &TFarbGrid_dyn::clicked, this,
            [this] { ChainCellClicked(ChainGridView->Row(), ChainGridView->Col()); });
    gl->addWidget(ChainGridView, 1);
    kl->addWidget(groups, 1);
    auto* conflicts = new QGroupBox(analysisQ("Widerspr\xFC" "che"), colliding);
    auto* wl = new QVBoxLayout(conflicts);
    wl->addWidget(new QLabel(analysisQ("Nr.  |  Bez.  |  WS  |  Klassen  |  Lehrkr\xE4" "fte"), conflicts));
    ConflictGridView = makeColourGrid(conflicts, "WiderspruchGitter");
    connect(ConflictGridView, &TFarbGrid_dyn::clicked, this, [this] { ConflictRowClicked(ConflictGridView->Row()); });
    wl->addWidget(ConflictGridView, 1);
    QPushButton* better = makeButton("Verbesserungen suchen", conflicts, "VerbesserungenButton");
    connect(better, &QPushButton::clicked, this, [this] { SearchImprovementsCommand(); });
    wl->addWidget(better);
    ImprovementList = makeList(conflicts, "VerbesserungsListe");
    wl->addWidget(ImprovementList);
    kl->addWidget(conflicts, 1);
    ChainTabs->addTab(colliding, analysisQ("Kollidierende Kopplungen"));

    auto* teacherGroups = new QWidget;
    auto* tg = new QVBoxLayout(teacherGroups);
    QPushButton* groupsButton = makeButton("Ermittle Lehrergruppen", teacherGroups, "LehrergruppenButton");
    connect(groupsButton, &QPushButton::clicked, this, [this] { TeacherGroupsCommand(); });
    tg->addWidget(groupsButton);
    TeacherGroupGridView = makeColourGrid(teacherGroups, "LehrergruppenGitter");
    tg->addWidget(TeacherGroupGridView, 1);
    ChainTabs->addTab(teacherGroups, analysisQ("Lehrergruppen"));
    cl->addWidget(ChainTabs, 3);
    CouplingPages->addWidget(chainPage);
    return page;
}

void TUvAnalyse::embedTeachersInCouplings()
{
    // The editor is created once. After a failed attempt the member stays null, so the next call
    // tries again and hides the note if it succeeds.
    if (m_embeddedEditor)
        return;
    // The editor starts on every class and no subject; the user picks subjects in the filter.
    TAuswahlMenge classes{};
    FillSet(classes);
    m_embeddedEditor = ShowTeachersInCouplings(m_plan, TeachersInCouplingsPage, 1, TAuswahlMenge{}, classes, false, false);
    TeachersInCouplingsNote->setVisible(!m_embeddedEditor);
}

// --- coupling chains

void TUvAnalyse::fillChainView(TFarbGrid_dyn& view, const ChainGrid& grid)
{
    // Columns come before rows here, as in the cell calls below, while grid.at takes the row
    // first. An empty grid still gets one blank cell: 0 rows and 0 columns become 1 by 1.
    view.ResizeAndClear(std::max<int>(1, static_cast<int>(grid.cols)), std::max<int>(1, static_cast<int>(grid.rows)),
                        true);
    // The loop sets colours only for cells that have a background or a frame, so colours of the
    // previous grid have to go first.
    view.ResetCellColors();
    for (std::size_t r = 0; r < grid.rows; ++r)
        for (std::size_t c = 0; c < grid.cols; ++c) {
            const ChainGridCell& cell = grid.at(r, c);
            view.SetCells(static_cast<int>(c), static_cast<int>(r), cell.text);
            view.SetCellValue(static_cast<int>(c), static_cast<int>(r), cell.value);
            // A colour of 0 counts as not set and is passed as KeepColor. A cell with frame width
            // 2 and background 0, for instance, gets its frame and keeps the background it has.
            if (cell.background || cell.frameWidth)
                view.SetCellColors(static_cast<int>(c), static_cast<int>(r), static_cast<std::uint8_t>(cell.frameWidth),
                                   cell.frame ? cell.frame : KeepColor, cell.background ? cell.background : KeepColor,
                                   KeepColor);
        }
    view.Repaint();
}

void TUvAnalyse::refreshChainViews()
{
    const CouplingChainPage& page = CouplingChainPageState();
    // A grid without rows is skipped, which leaves the blank cells of clearChainGrids standing.
    // showChainGrids has no such test and would shrink that view to a single cell.
    if (page.chainGrid().rows > 0)
        fillChainView(*ChainGridView, page.chainGrid());
    if (page.conflictGrid().rows > 0)
        fillChainView(*ConflictGridView, page.conflictGrid());
}

void TUvAnalyse::showChainGrids()
{
    const CouplingChainPage& page = CouplingChainPageState();
    fillChainView(*ChainGridView, page.chainGrid());
    fillChainView(*ConflictGridView, page.conflictGrid());
}

void TUvAnalyse::DetermineCouplingsCommand()
{
    CouplingChainPage& page = CouplingChainPageState();
    const std::vector<std::string> lines = page.DetermineCouplings(m_plan, m_sets.chainClasses, m_sets.chainSubjects,
                                                                   CellChecks[0]->isChecked());
    CouplingList->clear();
    for (const std::string& line : lines)
        CouplingList->addItem(analysisQ(line));
    // Members, improvements and grids still belong to the previous couplings, whose row numbers no
    // longer fit the new list.
    CouplingMemberList->clear();
    ImprovementList->clear();
    clearChainGrids();
}

void TUvAnalyse::clearChainGrids()
{
    // Only the widgets are blanked, to 5 by 5 and 4 by 4 cells; the grids held by the page state
    // are not touched here.
    ChainGridView->ResizeAndClear(5, 5, true);
    ConflictGridView->ResizeAndClear(4, 4, true);
}

void TUvAnalyse::CouplingLineClicked(int row)
{
    CouplingMemberList->clear();
    // A row of -1 is raised to 0, because the cast to an unsigned type would otherwise turn it
    // into a huge index.
    for (const std::string& name : CouplingChainPageState().CouplingMembers(m_plan, static_cast<std::size_t>(std::max(row, 0))))
        CouplingMemberList->addItem(analysisQ(name));
    ImprovementList->clear();
}

void TUvAnalyse::runChainSearch(const std::function<void(const ChainSearchHooks&)>& search)
{
    // The search runs on the window's own thread and processes events in between, so a second
    // search could be requested while the first is still on the call stack.
    if (m_searching)
        return;
    m_searching = true;
    // A flag left set by an earlier aborted search would end this one at its first check.
    m_abortSearch = false;
    // No click may reach the page while the search holds its records.
    setEnabled(false);
    ChainSearchHooks hooks;
    // Called by the search from time to time, this keeps the window painting and lets a request to
    // close arrive, which the aborted hook can then report.
    hooks.pending = [] { QApplication::processEvents(); };
    hooks.aborted = [this] { return m_abortSearch; };
    search(hooks);
    setEnabled(true);
    // Cleared before close(), so that the handling of the close no longer finds a search running.
    m_searching = false;
    if (m_closeAfterSearch)
        close();
}

void TUvAnalyse::CouplingLineDoubleClicked(int row)
{
    // runChainSearch would refuse a nested search by itself, but control would then go on to
    // redraw the grids from records the running search is still changing.
    if (row < 0 || m_searching)
        return;
    CouplingChainPage& page = CouplingChainPageState();
    runChainSearch([&](const ChainSearchHooks& hooks) { page.ChainsThrough(m_plan, static_cast<std::size_t>(row), hooks); });
    // runChainSearch has already called close() in this case, so the grids are not filled any
    // more.
    if (m_closeAfterSearch)
        return;
    showChainGrids();
}

void TUvAnalyse::ComputeGroupsCommand()
{
    if (m_searching)
        return;
    CouplingChainPage& page = CouplingChainPageState();
    // Without records there is nothing to build chains from, so the user is sent back to the first
    // step.
    if (page.records().count() == 0) {
        ShowPlainMessage("Zuerst die Kopplungen bestimmen!");
        return;
    }
    runChainSearch([&](const ChainSearchHooks& hooks) {
        page.ComputeChains(m_plan, static_cast<std::size_t>(GroupCount->value()), hooks);
    });
    if (m_closeAfterSearch)
        return;
    showChainGrids();
}

void TUvAnalyse::ChainCellClicked(int row, int col)
{
    CouplingChainPage& page = CouplingChainPageState();
    // The view can have more rows than the chain grid, since it shows at least one and has five
    // after clearing. With a grid of 3 rows, a click on row 3 or below it is ignored.
    if (row < 0 || col < 0 || static_cast<std::size_t>(row) >= page.chainGrid().rows)
        return;
    page.ChainCellClicked(m_plan, static_cast<std::size_t>(row), static_cast<std::size_t>(col));
    showChainGrids();
}

void TUvAnalyse::ConflictRowClicked(int row)
{
    CouplingChainPage& page = CouplingChainPageState();
    if (row < 0)
        return;
    // The view row is first translated into a record number, which is what Highlight expects. Only
    // the conflict view is refilled afterwards.
    page.Highlight(page.ConflictRowRecord(static_cast<std::size_t>(row)));
    fillChainView(*ConflictGridView, page.conflictGrid());
}

void TUvAnalyse::SearchImprovementsCommand()
{
    ImprovementList->clear();
    const CouplingChainPage& page = CouplingChainPageState();
    // Chains are numbered from 1 and 0 means none is selected: with 3 chains, 1 to 3 pass, while 0
    // and 4 lead to the message.
    if (page.selectedChain() == 0 || page.selectedChain() > page.chains().size()) {
        ShowPlainMessage("Es ist noch keine Kette ausgew\xE4hlt!");
        return;
    }
    for (const std::string& line : page.Improvements(m_plan))
        ImprovementList->addItem(analysisQ(line));
}

void TUvAnalyse::TeacherGroupsCommand()
{
    // This grid is fetched anew at each press. refreshChainViews and clearChainGrids leave its
    // view alone, so the contents outlast a new determination of couplings.
    fillChainView(*TeacherGroupGridView, CouplingChainPageState().TeacherGroupGrid(m_plan));
}

} // namespace korva
