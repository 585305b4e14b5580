// The supervision window: its frame, menus, page changes and settings.
#include "rooms/qt_supervision_window.h"
#include "rooms/qt_supervision_window_parts.h"

#include "rooms/qt_supervision_pickers.h"

#include "planviews/qt_manual_window.h"

#include "plandata/form_placement.h"
#include "plandata/ini_file.h"
#include "plandata/message_boxes.h"
#include "plandata/program_settings.h"
#include "plandata/selection_sets.h"

#include "platform/dialog_service.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

using platform::fromQString;
using platform::toQString;

namespace korva {

using namespace supervision_window;

// Builds the supervision dialog around an open plan, switches its pages and carries its settings
// to and from the main ini file. The constructor first settles time clashes in the plan, then
// loads settings, builds menus and pages, restores column widths and opens the stored page. From
// then on each tab change runs through pageChanged, which sets menu visibility and refreshes the
// page being entered. Closing emits finished, which saves the settings; the destructor saves them
// if that has not happened. Settings must be loaded before the pages are built, because the grid
// page divides the window's current width and height.
TAufform::TAufform(QWidget* owner, tdaten2& plan) : FormWindow<QDialog>(owner), m_plan(plan)
{
    setObjectName(kSupervisionWindowName);
    setWindowTitle(toQString("Aufsichten u. Verf\xFCgungsstunden"));
    RepairSupervisionTimeCollisions(m_plan);
    askTimeGridQuestion();
    ClearSet(m_marks);
    roomsServices().PresenceSpecialHour = -12;
    loadSettings();

    auto* layout = new QVBoxLayout(this);
    auto* menuBar = new QMenuBar(this);
    layout->setMenuBar(menuBar);
    QMenu* file = menuBar->addMenu(toQString("&Datei"));
    file->addAction(toQString("&Beenden"), this, &QDialog::accept);
    QMenu* edit = menuBar->addMenu(toQString("&Bearbeiten"));
    QMenu* mark = menuBar->addMenu(toQString("&Markieren"));
    QMenu* sort = menuBar->addMenu(toQString("&Sortieren"));
    buildMenus(edit, mark, sort);
    // Two menus carry the caption "Sortieren": this one orders the teacher list, the other the
    // duties. They are shown on different pages, so the user sees at most one of them.
    TeacherSortMenu = menuBar->addMenu(toQString("&Sortieren"));
    TeacherSortMenu->addAction(toQString("nach &Vorgabe"), this, [this] { SortTeachersByNumber(); });
    TeacherSortMenu->addAction(toQString("nach &Bewertung"), this, [this] { SortTeachersByRating(); });
    menuBar->addAction(toQString("Hilfe"), this, [this] { ShowManualTopic(kHelpPages[Pages->currentIndex()]); });

    Pages = new QTabWidget(this);
    layout->addWidget(Pages, 1);
    // Each page scrolls inside the window, so that the window fits a small screen below the
    // strip although the standby-hours page needs more height than that.
    const auto addPage = [this](QWidget* page, const char* caption) {
        auto* scroll = new QScrollArea(Pages);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setWidget(page);
        Pages->addTab(scroll, toQString(caption));
    };
    // The tabs must be added in the order of the enum Page, since pageChanged compares the tab
    // index with its values and the help action uses the index to pick its topic.
    addPage(buildPlacesPage(), "Orte");
    addPage(buildTimesPage(), "Zeiten");
    addPage(buildDutiesPage(), "Aufsichten");
    addPage(buildGridPage(), "Aufsichtengitter");
    addPage(buildTeachersPage(), "Aufsichten-Lehrerliste");
    addPage(buildParametersPage(), "Aufsichten-Parameter");
    addPage(buildPresencePage(), "Verf\xFCgungsstunden");

    auto* status = new QHBoxLayout;
    StatusHint = new QLabel(this);
    StatusOpen = new QLabel(this);
    status->addWidget(StatusHint, 1);
    status->addWidget(StatusOpen, 1);
    layout->addLayout(status);

    MovePanel = new QLabel(this);
    MovePanel->setFrameShape(QFrame::Box);
    MovePanel->setAutoFillBackground(true);
    MovePanel->setVisible(false);
    m_dragTimer = new QTimer(this);
    m_dragTimer->setSingleShot(true);
    m_dragTimer->setInterval(500);
    connect(m_dragTimer, &QTimer::timeout, this, [this] { dragShown(); });
    m_scrollTimer = new QTimer(this);
    m_scrollTimer->setInterval(300);
    connect(m_scrollTimer, &QTimer::timeout, this, [this] { dragScroll(); });
    // Both the grid and its viewport need the filter: Qt delivers mouse events to the viewport of
    // a scroll area, while key events reach the grid itself.
    for (QTableWidget* grid : {PlaceGrid, TimeGrid, DutyList}) {
        grid->installEventFilter(this);
        grid->viewport()->installEventFilter(this);
        connect(grid, &QTableWidget::currentCellChanged, this,
                [this, grid](int, int col, int, int previousCol) {
                    if (col != previousCol)
                        showColumnHint(grid, col);
                });
    }
    applyColumnWidths();

    RecountPresences(m_plan);
    m_ranking = RankSupervisionTeachers(m_plan);
    // The ini file counts pages from 1, the tabs from 0. The checks below run as a chain, so a
    // page that still lacks its data falls back to the page where that data is entered. With 4
    // stored, no duties, five places and no times, page becomes 3 and then 2, which opens
    // "Zeiten".
    int page = programState().MainIniFile ? programState().MainIniFile->ReadInteger(kSection, "Seite", 4) : 4;
    if (page == 4 && m_plan.AufsichtenZahl == 0)
        page = 3;
    if (page == 3 && m_plan.AufsichtsorteZahl == 0)
        page = 1;
    else if (page == 3 && m_plan.AufsichtszeitenZahl == 0)
        page = 2;
    if (page < 1 || page > 7)
        page = 4;
    // The first tab added is already current, so setCurrentIndex emits nothing for index 0. The
    // explicit pageChanged call covers that case. For another index the page is refreshed twice,
    // but the time grid question is not asked, because m_page then equals the index.
    connect(Pages, &QTabWidget::currentChanged, this, [this](int index) { pageChanged(index); });
    Pages->setCurrentIndex(page - 1);
    pageChanged(page - 1);
    connect(this, &QDialog::finished, this, [this] {
        // Closing leaves the page like any page change.
        if (Pages->currentIndex() == PageDuties)
            askTimeGridQuestion();
        saveSettings();
    });
}

// Works in two passes: the first only collects one line per clash, the second runs after a yes and
// takes the teachers out. Without clashes no question appears. After a no the plan stays as it is,
// and the question returns the next time the duty page is left.
void TAufform::askTimeGridQuestion()
{
    std::vector<std::string> clashes;
    CheckAllSupervisions(m_plan, false, &clashes);
    if (clashes.empty())
        return;
    std::string text = "Folgende Aufsichten kollidieren mit den Zeitrastern:\r\n";
    for (const std::string& line : clashes)
        text += line + "\r\n";
    // The literal is split after \xE4 because the following f is a hex digit and would otherwise
    // be read as part of the escape.
    if (ConfirmYesNo(text + "\r\nSollen die Lehrkr\xE4" "fte entfernt werden?"))
        CheckAllSupervisions(m_plan, true, nullptr);
}

// Covers a window that is destroyed without having been finished; after a normal close m_saved
// turns this call into nothing. The child widgets still exist here, as Qt deletes them only in the
// base class destructor, so widths and splitter sizes can still be read.
TAufform::~TAufform()
{
    saveSettings();
}

// Runs before the pages exist. That works because the actions touch the page widgets only when
// they are triggered. The menu and action pointers are kept for pageChanged, which shows, hides
// and renames them.
void TAufform::buildMenus(QMenu* edit, QMenu* mark, QMenu* sort)
{
    EditMenu = edit;
    MarkMenu = mark;
    SortMenu = sort;
    edit->addAction(toQString("&Einf\xFCgen"), this, [this] { insertElement(); });
    edit->addAction(toQString("&L\xF6schen"), this, [this] { deleteElement(); });
    AllTeachersAction = edit->addAction(toQString("Alle Lehrkr\xE4" "fte l\xF6schen"), this, [this] {
        if (!ConfirmYesNo("Sollen in allen Aufsichten die Lehrkr\xE4" "fte gel\xF6scht werden?"))
            return;
        // Duties are numbered from 1. The views are rebuilt once after the loop, not for each
        // duty.
        for (std::size_t d = 1; d <= m_plan.AufsichtenZahl && d <= kMaxAufsichten; ++d)
            UnassignSupervision(m_plan, d);
        afterDutyChange();
    });
    DeleteAllAction = edit->addAction(toQString("Alle Orte l\xF6schen"), this, [this] { deleteAll(); });
    mark->addAction(toQString("Aufsicht markieren"), this, [this] { ToggleCellMark(); });
    mark->addAction(toQString("&Alle Aufsichten markieren"), this, [this] { markAll(); });
    mark->addAction(toQString("Markierte Aufsichten &kopieren"), this, [this] { copyMarked(); });
    SwapAction = mark->addAction(toQString("Lehrertausch"), this, [this] { SwapMarkedTeachers(); });
    WarningAction = mark->addAction(toQString("Unpassende Aufsichten hervorheben"));
    WarningAction->setCheckable(true);
    // Listening to toggled instead of triggered means that a setChecked call from code reaches
    // SetWarnings just as a click does.
    connect(WarningAction, &QAction::toggled, this, [this](bool on) { SetWarnings(on); });
    sort->addAction(toQString("nach &Tag und Stunde"), this, [this] { sortDuties(0); });
    sort->addAction(toQString("nach &Lehrkr\xE4" "ften"), this, [this] { sortDuties(1); });
    sort->addAction(toQString("nach &Orten"), this, [this] { sortDuties(2); });
}


// --- frame ---

void TAufform::pageChanged(int index)
{
    // m_page still holds the page being left, so this test must come before it is updated. It
    // starts at -1, so opening the window never counts as leaving the duty page.
    if (m_page == PageDuties && index != PageDuties)
        askTimeGridQuestion();
    m_page = index;
    // Each page shows only the menus and items that act on it.
    const bool listReady = m_plan.AufsichtsorteZahl > 0 && m_plan.AufsichtszeitenZahl > 0;
    const bool places = index == PagePlaces, times = index == PageTimes;
    const bool duties = index == PageDuties, grid = index == PageGrid;
    EditMenu->menuAction()->setVisible(places || times || (duties && listReady) || grid);
    AllTeachersAction->setVisible(duties || grid);
    DeleteAllAction->setVisible(places || times || duties || grid);
    // One action serves several pages, so its caption follows the page. On the duty and grid pages
    // it speaks of the marked duties.
    DeleteAllAction->setText(toQString(places  ? "Alle Orte l\xF6schen"
                                       : times ? "Alle Zeiten l\xF6schen"
                                               : "Alle markierten Aufsichten l\xF6schen"));
    MarkMenu->menuAction()->setVisible((duties && listReady) || grid);
    SwapAction->setVisible(grid);
    SortMenu->menuAction()->setVisible(duties && listReady);
    TeacherSortMenu->menuAction()->setVisible(index == PageTeachers);
    DutyList->setVisible(listReady);
    switch (index) {
    case PagePlaces:
        refreshPlaces();
        break;
    case PageTimes:
        refreshTimes();
        break;
    case PageDuties:
        refreshDuties();
        break;
    case PageGrid:
        RefreshDutyGrid();
        break;
    case PageTeachers:
        // Runs the same command as "nach Vorgabe" on every entry, so a ranking chosen with "nach
        // Bewertung" has to be chosen again after a page change.
        SortTeachersByNumber();
        break;
    case PagePresence:
        // The automatic assignment rates standby hours on their own only.
        AutomaticButton->setEnabled(!roomsServices().SupervisionSettings.together);
        AutomaticButton->setToolTip(roomsServices().SupervisionSettings.together
                                        ? toQString("Eine automatische Vergabe ist nur bei getrennter Bewertung von "
                                                    "Aufsichten und Pr\xE4senzen m\xF6glich.")
                                        : QString());
        RefreshPresencePage();
        break;
    default:
        break;
    }
    updateStatus();
}

void TAufform::loadSettings()
{
    // This default size stands when there is no ini file. In that case the members also keep their
    // initial values, and -5 and 2 are the same fallbacks as the ones used below.
    resize(1000, 640);
    if (!programState().MainIniFile)
        return;
    LoadSupervisionRules(*programState().MainIniFile);
    LoadPresenceWeights(*programState().MainIniFile);
    RestoreFormPlacement(*programState().MainIniFile, *this, kSection);
    m_swapLimit = programState().MainIniFile->ReadInteger(kSection, "Tauschgrenze", -5);
    m_planMode = PickerPlanMode(programState().MainIniFile->ReadInteger(kSection, "Planmodus", 2));
    DecodeSelectionSet(m_plan, programState().MainIniFile->ReadString(kSection, "OhneTausch", ""), EntityKind::SupervisionTimes,
                       m_swapExcludedTimes);
}

namespace {

// One row per grid. The position in the table matters: applyColumnWidths and saveSettings pair row
// g with entry g of their own grid arrays and with m_columnWidths[g]. The defaults string must
// hold as many numbers as count says.
struct ColumnSetting {
    const char* section;
    const char* key;
    const char* defaults;
    std::size_t count;
};
constexpr ColumnSetting kColumnSettings[] = {
    {"Aufsichten", "Ort_Spalten", "30 200 30", 3},
    {"Aufsichten", "Zeit_Spalten", "30 200 40 40 50 50", 6},
    {"Aufsichten", "Auf_Spalten", "30 100 100 30 40 30 80", 7},
    {"Aufsichten", "Lehrer_Spalten", "160 24 28 100 100 100 20 20 20 20 20 20 20", 13},
    {"Praesenzen", "PLehrer_Spalten", "100 24 24 36 36 36 36", 7},
};

} // namespace

// Needs all grids to exist, so it runs after the pages are built. The parsed widths are also kept
// in m_columnWidths, from where saveSettings writes them back for a grid it does not measure.
void TAufform::applyColumnWidths()
{
    QTableWidget* grids[] = {PlaceGrid, TimeGrid, DutyList, TeacherGrid, PresenceTeachers};
    for (std::size_t g = 0; g < std::size(kColumnSettings); ++g) {
        const ColumnSetting& c = kColumnSettings[g];
        std::vector<std::int16_t> widths(c.count);
        const std::string text = programState().MainIniFile ? programState().MainIniFile->ReadString(c.section, c.key, c.defaults) : c.defaults;
        ParseIntegerListDefaultTen(text, widths);
        m_columnWidths[g] = widths;
        // Qt does not make a section narrower than the header's minimum, so the minimum is lowered
        // first; otherwise widths such as 20 in the teacher list might not be reached.
        grids[g]->horizontalHeader()->setMinimumSectionSize(4);
        for (std::size_t col = 0; col < c.count && static_cast<int>(col) < grids[g]->columnCount(); ++col)
            if (widths[col] > 0)
                grids[g]->setColumnWidth(static_cast<int>(col), widths[col]);
    }
}

void TAufform::saveSettings()
{
    // The flag is set before writing, so of the two callers, finished and the destructor, only the
    // first one stores anything.
    if (m_saved || !programState().MainIniFile)
        return;
    m_saved = true;
    SaveSupervisionRules(*programState().MainIniFile);
    SavePresenceWeights(*programState().MainIniFile);
    SaveFormPlacement(*programState().MainIniFile, *this, kSection);
    programState().MainIniFile->WriteInteger(kSection, "Seite", Pages->currentIndex() + 1);
    // The teacher list keeps the widths it was given; the other grids store what the user set.
    QTableWidget* grids[] = {PlaceGrid, TimeGrid, DutyList, nullptr, PresenceTeachers};
    for (std::size_t g = 0; g < std::size(kColumnSettings); ++g) {
        // For the grid with a null entry the loaded widths pass through unchanged. For the others
        // the current width is clamped to 32767, the largest value a 16-bit entry can hold.
        std::vector<std::int16_t>& widths = m_columnWidths[g];
        if (grids[g])
            for (std::size_t col = 0; col < widths.size() && static_cast<int>(col) < grids[g]->columnCount(); ++col)
                widths[col] = static_cast<std::int16_t>(std::clamp(grids[g]->columnWidth(static_cast<int>(col)), 0, 32767));
        programState().MainIniFile->WriteString(kColumnSettings[g].section, kColumnSettings[g].key, FormatIntegerList(widths));
    }
    // A pane of size 0 is not stored, so the earlier value stays in the file and the pane does not
    // come back collapsed.
    if (const QList<int> sizes = m_gridSplitter->sizes(); sizes.size() == 2 && sizes[1] > 0)
        programState().MainIniFile->WriteInteger(kSection, "Split1", sizes[1]);
    if (const QList<int> sizes = m_planSplitter->sizes(); sizes.size() == 2 && sizes[1] > 0)
        programState().MainIniFile->WriteInteger(kSection, "Split2", sizes[1]);
    if (const QList<int> sizes = m_presenceSplitter->sizes(); sizes.size() == 2 && sizes[0] > 0 && sizes[1] > 0) {
        programState().MainIniFile->WriteInteger(kSection, "P11_W", sizes[0]);
        programState().MainIniFile->WriteInteger(kSection, "P1_W", sizes[1]);
    }
    programState().MainIniFile->WriteInteger(kSection, "Tauschgrenze", m_swapLimit);
    programState().MainIniFile->WriteInteger(kSection, "Planmodus", m_planMode);
    programState().MainIniFile->WriteString(kSection, "OhneTausch",
                             EncodeSelectionSet(m_plan, m_swapExcludedTimes, EntityKind::SupervisionTimes));
}

void ShowSupervisionWindow(QWidget* owner, tdaten2& plan)
{
    // The window lives on this stack frame and the lambda holds a reference to it, so the modal
    // call has to end before the function returns.
    TAufform window(owner, plan);
    platform::dialogs().modal({kSupervisionWindowName, &window, [&window] { return window.exec(); }});
}

} // namespace korva
