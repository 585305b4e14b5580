/*
 * Builds and runs the window for supervision duties and standby hours, seven tabbed pages that
 * edit one shared plan in place. Edits go through the plan functions; the tables are then rebuilt
 * from the plan, for duties by afterDutyChange and for standby hours by RefreshPresencePage.
 * Because a rebuild sends the same cellChanged signal as typing, m_refreshing must be set around
 * it. Duties are addressed by position, so m_marks is passed to each insertion, move or deletion
 * of a duty to keep the marks on theirs. Settings are loaded before the pages are built and saved
 * once on closing.
 */
#include "rooms/qt_kn_auf.h"

#include "rooms/kn_auf0.h"
#include "rooms/presence_assignment.h"
#include "rooms/presence_hours.h"
#include "rooms/qt_kn_aufl.h"
#include "rooms/supervision_pickers_logic.h"

#include "planviews/qt_grid_export.h"
#include "planviews/qt_klr_ein.h"
#include "planviews/qt_manual_window.h"
#include "planviews/qt_week_plan_grid.h"

#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/form_placement.h"
#include "plandata/inidatei.h"
#include "plandata/kn_basis.h"
#include "plandata/kn_io.h"
#include "plandata/program_settings.h"
#include "plandata/selection_sets.h"
#include "plandata/supervision_duties.h"
#include "plandata/tdaten2.h"
#include "plandata/week_grid.h"

#include "platform/dialog_service.h"
#include "platform/qt_column_widths.h"
#include "platform/qt_text.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <algorithm>

using platform::fromQString;
using platform::toQString;

namespace korva {

namespace {

// The slot helpers of plandata clash with Qt's keyword macro; these few suffice here.
int dayOfSlot(const tdaten2& plan, std::size_t slot)
{
    // A slot beyond the table gives day 0, which callers read as "no day": they show an empty cell
    // or fall back to day 1.
    return slot <= kMaxSlots ? plan.SlotTag[slot] : 0;
}
int periodOfSlot(const tdaten2& plan, std::size_t slot)
{
    // Same bound as for the day; the resulting period 0 makes slotOf return 0, so an invalid slot
    // stays invalid through both helpers.
    return slot <= kMaxSlots ? plan.SlotStunde[slot] : 0;
}
std::size_t slotOf(const tdaten2& plan, std::size_t day, int period)
{
    // The period is checked while still signed, since a negative value would turn into a huge
    // index when converted. The result 0 stands for "no such slot" and callers test it before
    // writing to a duty or to SlotVorgaben. A click on row 0, column 0 of the demand grid arrives
    // here as day 1, period 1.
    if (period < 1 || period > static_cast<int>(kMaxStunden))
        return 0;
    const std::size_t s = plan.slotAt(day, static_cast<std::size_t>(period));
    return plan.isValidSlot(s) ? s : 0;
}

} // namespace

namespace {

constexpr const char* kSection = "Aufsichten";
// These values carry red in the lowest byte and blue in the highest, the reverse of the usual
// RRGGBB notation, so 0x0000FF is red and 0x800000 is navy.
constexpr Color kRed{0x0000FF}, kBlue{0xFF0000}, kMaroon{0x000080}, kNavy{0x800000};
// The umlauts are Latin-1 escapes. A literal is split after an escape when the next letter is a
// hex digit: without the break in "\xE4" "fte", the f would be read as part of the escape.
constexpr const char* kPresenceInfoText =
    "F\xFCr den Notfall sollen eine oder mehrere Lehrkr\xE4" "fte pr\xE4sent sein, was in deren Stundenpl\xE4nen vermerkt ist.\n\n"
    "Es wird empfohlen, als Sonderstunde hierf\xFCr die VERF\xDCGUNGSSTUNDE zu verwenden.\n\n"
    "Legen Sie f\xFCr jede Planstunde die Zahl der n\xF6tigen Pr\xE4senzlehrkr\xE4" "fte und die Gewichtung der "
    "Verf\xFCgungsstunde fest.\n"
    "Die Gewichtung richtet sich nach der vermutlichen Belastung der eingesetzten Lehrkraft.\n"
    "(W\xE4hlen Sie die entspr. Darstellungsart in obigerm Plan und bearbeiten Sie die Zellen )\n\n"
    "Geben Sie dann die maximale Zahl der Verf\xFCgungsstunden f\xFCr jede Lehrkraft ein.\n"
    "(2. Spalte in der rechten Lehrerliste)\n\n"
    "Lassen Sie die Verf\xFCgungsstunden automatisch vergeben.\n\n"
    "Verbessern Sie die Verteilung manuell.";
// Indexed by the current tab, so the order here must follow the order of the addPage calls in the
// constructor. Seven pages need seven entries.
constexpr const char* kHelpPages[] = {"k_aufsichten_liste.html#ort", "k_aufsichten_liste.html#zeit",
                                      "k_aufsichten_liste.html#aufsicht", "k_aufsichten_gitter.html",
                                      "k_aufsichten_lehrerliste.html", "k_aufsichten_parameter.html",
                                      "k_praesenzen.html"};

// Ties a caption to a member of SupervisionRules through a member pointer, so one loop can build
// the spin boxes and another can write them back without naming the fields again.
struct WeightField {
    const char* caption;
    int SupervisionRules::*field;
};
// The position in this table is also the position in WeightEdits: takeParameters pairs box i with
// entry i. A new criterion needs just a line here, as both loops follow the table.
const WeightField kWeightFields[] = {
    {"Anzahl der weiteren Aufsichten", &SupervisionRules::dutyCount},
    {"Anzahl weiterer Aufsichten am gleichen Tag", &SupervisionRules::dutyCountDay},
    {"Stundenzahl am gleichen Tag (5 und mehr)", &SupervisionRules::lessonCount},
    {"Hat davor oder danach Unterricht", &SupervisionRules::beforeOrAfter},
    {"Hat au\xDF" "erdem davor und danach Unterricht", &SupervisionRules::beforeAndAfter},
    {"Entfernung der Aufsicht vom Unterrichtsort", &SupervisionRules::distance},
    {"\xDC" "berschreitung der vorgesehenen Maximalzahl", &SupervisionRules::tooMany},
    {"Lehrkraft hat Klassenleitung", &SupervisionRules::classLeader},
    {"Lehrkraft ist Direktoratsmitglied", &SupervisionRules::management},
    {"Aufsicht bisher ohne Lehrkraft", &SupervisionRules::noTeacher},
};

// The weights of a presence hour, with the ranges the rating stays sensible in.
struct PresenceWeightField {
    const char* caption;
    int PresenceWeights::*field;
    // min and max become the range of the spin box. A stored weight outside it appears limited to
    // the range, and the limited value enters the rating with the next edit, because
    // takePresenceWeights writes all the boxes back.
    int min;
    int max;
};
// As with the supervision weights, entry i belongs to PresenceWeightEdits[i]; both
// takePresenceWeights and SetPresenceWeightDefaults rely on this order.
const PresenceWeightField kPresenceWeightFields[] = {
    {"Abstand zur ersten Stunde", &PresenceWeights::before, -100, 10},
    {"Abstand zur letzten Stunde (vormittag)", &PresenceWeights::afterMorning, -100, 0},
    {"Abstand zur letzten Stunde (nachmittag)", &PresenceWeights::afterLate, -100, 0},
    {"Verf.st. lieber in kleine L\xFC" "cke", &PresenceWeights::gap, -100, 50},
    {"wenig Stunden am Tag", &PresenceWeights::fewLessons, -10, 50},
    {"viele Stunden am Tag", &PresenceWeights::manyLessons, -100, 0},
    {"zu viele Verf\xFCgungsstunden", &PresenceWeights::overMaximum, -200, 0},
    {"Mehrere Verf.std. am Tag", &PresenceWeights::sameDay, -100, 0},
};

// A new table item is editable by default, so the flag has to be removed for cells that merely
// display something. The table takes ownership once setItem is called.
QTableWidgetItem* item(const std::string& text, bool editable = false)
{
    auto* i = new QTableWidgetItem(toQString(text));
    if (!editable)
        i->setFlags(i->flags() & ~Qt::ItemIsEditable);
    return i;
}

QTableWidget* makeTable(QWidget* parent, const std::vector<const char*>& headers)
{
    // The table belongs to its Qt parent, so callers keep plain pointers and do not delete it. The
    // number of headers fixes the number of columns, which the column handlers address by index.
    auto* t = new QTableWidget(parent);
    t->setColumnCount(static_cast<int>(headers.size()));
    QStringList labels;
    for (const char* h : headers)
        labels << toQString(h);
    t->setHorizontalHeaderLabels(labels);
    t->verticalHeader()->setVisible(false);
    return t;
}

std::string clockText(int minutes)
{
    // Minutes since midnight become hours and two-digit minutes: 485 gives 8 and 5, shown as
    // "8:05". The end of the day, 1440, appears as "24:00".
    const int h = minutes / 60, m = minutes % 60;
    return std::to_string(h) + ":" + (m < 10 ? "0" : "") + std::to_string(m);
}

std::string periodName(const tdaten2& plan, std::size_t period)
{
    // Period 0 and numbers above kMaxStunden give an empty name instead of reading outside the
    // table, so a time without a period shows a blank cell.
    return period >= 1 && period <= kMaxStunden ? plan.Stunden[period].Name.str() : std::string{};
}

std::string shortName(const tdaten2& plan, std::size_t teacher)
{
    // A number for which the plan has no teacher gives empty text, which leaves the teacher cell
    // of an unfilled duty blank.
    const TLehrer* t = plan.teacher(teacher);
    return t ? t->Kuerzel.str() : std::string{};
}

} // namespace

// The order of the steps matters. The plan is repaired and checked before a widget shows it,
// settings are read before the pages that take their start values from them, and event filters and
// column widths follow once the tables exist. The first page is chosen last, because pageChanged
// touches menus, status labels and tables alike.
TAufform::TAufform(QWidget* owner, tdaten2& plan) : FormWindow<QDialog>(owner), m_plan(plan)
{
    setObjectName(kSupervisionWindowName);
    setWindowTitle(toQString("Aufsichten u. Verf\xFCgungsstunden"));
    RepairSupervisionTimeCollisions(m_plan);
    askTimeGridQuestion();
    ClearSet(m_marks);
    // Matches the first radio button of the standby page, which is preselected there. The two must
    // agree, because the handler that changes this value runs when the second button is switched,
    // not when the page is built.
    PresenceSpecialHour = -12;
    // Must come before the pages are built: the spin boxes are filled from the loaded rules,
    // weights and swap limit, and the grid page computes its splitter sizes from the window size
    // restored here.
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
    // A second menu with the same caption as the one for duties. pageChanged shows this one on the
    // teacher list and the other on the duties page, so the user sees one at a time.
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
    // The order of these calls defines the page indexes. The Page constants, kHelpPages and the
    // stored "Seite" value, which is the index plus one, depend on it.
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
    // The drag panel appears after the button has been held for half a second. A shorter press
    // remains a click, which on the duty list toggles the mark.
    m_dragTimer->setSingleShot(true);
    m_dragTimer->setInterval(500);
    connect(m_dragTimer, &QTimer::timeout, this, [this] { dragShown(); });
    // This timer repeats while the pointer rests near the top of the list of places, scrolling
    // back by one row every 300 ms.
    m_scrollTimer = new QTimer(this);
    m_scrollTimer->setInterval(300);
    connect(m_scrollTimer, &QTimer::timeout, this, [this] { dragScroll(); });
    for (QTableWidget* grid : {PlaceGrid, TimeGrid, DutyList}) {
        // Two filters per table are needed because Qt delivers key presses to the table itself but
        // mouse events to its viewport. The filter on the table serves the Delete key, the one on
        // the viewport serves dragging.
        grid->installEventFilter(this);
        grid->viewport()->installEventFilter(this);
        // The hint depends on the column alone, so moving up or down within a column leaves the
        // status line as it is.
        connect(grid, &QTableWidget::currentCellChanged, this,
                [this, grid](int, int col, int, int previousCol) {
                    if (col != previousCol)
                        showColumnHint(grid, col);
                });
    }
    applyColumnWidths();

    RecountPresences(m_plan);
    // Filled here even if the teacher page is not opened, because afterDutyChange refreshes that
    // list from m_ranking on each duty change, whichever page is showing.
    m_ranking = RankSupervisionTeachers(m_plan);
    // The stored page counts from 1. A page that could show nothing useful falls back to the one
    // where work has to begin: in an empty plan 4 becomes 3 for lack of duties and then 1 for lack
    // of places. With places but no times, 3 becomes 2.
    int page = MainIniFile ? MainIniFile->ReadInteger(kSection, "Seite", 4) : 4;
    if (page == 4 && m_plan.AufsichtenZahl == 0)
        page = 3;
    if (page == 3 && m_plan.AufsichtsorteZahl == 0)
        page = 1;
    else if (page == 3 && m_plan.AufsichtszeitenZahl == 0)
        page = 2;
    // Guards against a stored number outside the seven tabs, which would select no page below.
    if (page < 1 || page > 7)
        page = 4;
    connect(Pages, &QTabWidget::currentChanged, this, [this](int index) { pageChanged(index); });
    Pages->setCurrentIndex(page - 1);
    // Called explicitly because Qt sends currentChanged only for an actual change: when page 1 is
    // chosen, the index is already 0 and the page would otherwise remain unfilled.
    pageChanged(page - 1);
    // The question about clashes is otherwise asked on leaving the duties page, which closing the
    // window would bypass. Saving here happens while the widgets still exist; m_saved then turns
    // the destructor's call into a no-op.
    connect(this, &QDialog::finished, this, [this] {
        // Closing leaves the page like any page change.
        if (Pages->currentIndex() == PageDuties)
            askTimeGridQuestion();
        saveSettings();
    });
}

// Works in two passes. The first, with false, just gathers a line for each clash; the second, with
// true, runs after the user has agreed to remove the teachers. After a No the clashes remain, so
// the question returns at the next check.
void TAufform::askTimeGridQuestion()
{
    std::vector<std::string> clashes;
    CheckAllSupervisions(m_plan, false, &clashes);
    if (clashes.empty())
        return;
    std::string text = "Folgende Aufsichten kollidieren mit den Zeitrastern:\r\n";
    for (const std::string& line : clashes)
        text += line + "\r\n";
    if (ConfirmYesNo(text + "\r\nSollen die Lehrkr\xE4" "fte entfernt werden?"))
        CheckAllSupervisions(m_plan, true, nullptr);
}

// Covers a window that is destroyed without having sent finished, for example one that was built
// but not executed. In the usual case m_saved is already set and nothing is written twice.
TAufform::~TAufform()
{
    saveSettings();
}

void TAufform::buildMenus(QMenu* edit, QMenu* mark, QMenu* sort)
{
    // The menus and some actions are kept in members because pageChanged shows, hides and renames
    // them to suit the current page.
    EditMenu = edit;
    MarkMenu = mark;
    SortMenu = sort;
    edit->addAction(toQString("&Einf\xFCgen"), this, [this] { insertElement(); });
    edit->addAction(toQString("&L\xF6schen"), this, [this] { deleteElement(); });
    // Takes the teacher off each duty but keeps the duties with their place, time and day. It acts
    // on the whole plan, regardless of marks or of the current page.
    AllTeachersAction = edit->addAction(toQString("Alle Lehrkr\xE4" "fte l\xF6schen"), this, [this] {
        if (!ConfirmYesNo("Sollen in allen Aufsichten die Lehrkr\xE4" "fte gel\xF6scht werden?"))
            return;
        for (std::size_t d = 1; d <= m_plan.AufsichtenZahl && d <= kMaxAufsichten; ++d)
            UnassignSupervision(m_plan, d);
        afterDutyChange();
    });
    // The caption is a start value. pageChanged replaces it with the text for times or marked
    // duties, and deleteAll chooses its action by the same page index.
    DeleteAllAction = edit->addAction(toQString("Alle Orte l\xF6schen"), this, [this] { deleteAll(); });
    mark->addAction(toQString("Aufsicht markieren"), this, [this] { ToggleCellMark(); });
    mark->addAction(toQString("&Alle Aufsichten markieren"), this, [this] { markAll(); });
    mark->addAction(toQString("Markierte Aufsichten &kopieren"), this, [this] { copyMarked(); });
    SwapAction = mark->addAction(toQString("Lehrertausch"), this, [this] { SwapMarkedTeachers(); });
    WarningAction = mark->addAction(toQString("Unpassende Aufsichten hervorheben"));
    WarningAction->setCheckable(true);
    // The action's check mark is the state itself. SetWarnings may set it and is then re-entered
    // through this signal; the inner call finds the state already right and does not set it again.
    connect(WarningAction, &QAction::toggled, this, [this](bool on) { SetWarnings(on); });
    // The numbers select the sort key in sortDuties: 0 for day and period, 1 for the teacher
    // number, 2 for the place number.
    sort->addAction(toQString("nach &Tag und Stunde"), this, [this] { sortDuties(0); });
    sort->addAction(toQString("nach &Lehrkr\xE4" "ften"), this, [this] { sortDuties(1); });
    sort->addAction(toQString("nach &Orten"), this, [this] { sortDuties(2); });
}

// --- places, times, duties ---

QWidget* TAufform::buildPlacesPage()
{
    PlaceGrid = makeTable(this, {"Nr", "Ortsbezeichnung", "Lage"});
    // cellChanged fires for setItem as well as for typing. placeEdited tells the two apart by
    // m_refreshing.
    connect(PlaceGrid, &QTableWidget::cellChanged, this, [this](int row, int col) { placeEdited(row, col); });
    return PlaceGrid;
}

QWidget* TAufform::buildTimesPage()
{
    TimeGrid = makeTable(this, {"Nr", "Zeitbezeichnung", "Vor/Nach", "Stunde", "Von", "Bis"});
    // Double click is left out of the edit triggers on purpose: the handler below sends it to the
    // period selection in column 3 and opens the editor itself in the other editable columns.
    TimeGrid->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed |
                              QAbstractItemView::SelectedClicked);
    connect(TimeGrid, &QTableWidget::cellChanged, this, [this](int row, int col) { timeEdited(row, col); });
    connect(TimeGrid, &QTableWidget::cellDoubleClicked, this, [this](int row, int col) {
        if (col == 3)
            ChooseTimePeriod(row);
        else if (QTableWidgetItem* i = TimeGrid->item(row, col); i && (i->flags() & Qt::ItemIsEditable))
            TimeGrid->editItem(i);
    });
    return TimeGrid;
}

QWidget* TAufform::buildDutiesPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    DutyList = makeTable(page, {"Nr", "Ort", "Zeit", "Tag", "Lehrkraft", "Gewicht", "Info"});
    layout->addWidget(DutyList);
    DutyList->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::AnyKeyPressed);
    connect(DutyList, &QTableWidget::cellChanged, this, [this](int row, int col) {
        // Day, teacher and weight are the columns typed directly. Place and time are chosen from
        // the option list, and number and info are derived from the duty.
        if (!m_refreshing && col >= 3 && col <= 5)
            EditDutyCell(row, col, fromQString(DutyList->item(row, col)->text()));
    });
    connect(DutyList, &QTableWidget::cellDoubleClicked, this, [this](int row, int col) {
        const std::size_t d = static_cast<std::size_t>(row + 1);
        // Place and time may be chosen in the empty last row too, which creates a duty. Day and
        // teacher need a duty that already has both, because its slot follows from the period of
        // its time.
        if (col == 1 || col == 2)
            OpenOptionList(row, col);
        else if (col == 3 && d <= m_plan.AufsichtenZahl && IsSupervisionDutyComplete(m_plan, d))
            ChooseDutyDay(row);
        else if (col == 4 && d <= m_plan.AufsichtenZahl && IsSupervisionDutyComplete(m_plan, d)) {
            DutyList->closePersistentEditor(DutyList->item(row, col));
            ShowTeacherPicker(this, m_plan, d);
            afterDutyChange();
        }
    });
    // The list is not part of the layout. It floats hidden over the page until OpenOptionList
    // gives it a position beside the clicked cell; the event filter lets Enter choose and Escape
    // close it.
    OptionList = new QListWidget(page);
    OptionList->setObjectName("olistbox");
    OptionList->setVisible(false);
    OptionList->installEventFilter(this);
    connect(OptionList, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* i) { ChooseOption(OptionList->row(i)); });
    return page;
}

void TAufform::refreshPlaces()
{
    // Without this flag, setItem would reach placeEdited for each cell, which would take the
    // redraw for typing and call this method again.
    m_refreshing = true;
    PlaceGrid->setRowCount(m_plan.AufsichtsorteZahl + 1);
    // The loop runs one past the last place. There the lookup yields no place, so the row is blank
    // and just its name can be typed, which is how a new place is made.
    for (std::size_t n = 1; n <= std::size_t{m_plan.AufsichtsorteZahl} + 1; ++n) {
        const TAufsichtsort* place = m_plan.supervisionPlace(n);
        const int row = static_cast<int>(n - 1);
        PlaceGrid->setItem(row, 0, item(place ? std::to_string(n) : std::string{}));
        PlaceGrid->setItem(row, 1, item(place ? place->Name.str() : std::string{}, true));
        PlaceGrid->setItem(row, 2, item(place ? std::to_string(place->Wert) : std::string{}, place != nullptr));
    }
    m_refreshing = false;
}

void TAufform::placeEdited(int row, int col)
{
    if (m_refreshing)
        return;
    std::size_t n = static_cast<std::size_t>(row + 1);
    const std::string text = fromQString(PlaceGrid->item(row, col)->text());
    // Typing in the blank last row creates the place first and then treats the text as an ordinary
    // edit. Empty text creates nothing, and a failed insertion is reported as the maximum being
    // reached.
    if (n > m_plan.AufsichtsorteZahl) {
        if (text.empty() || !InsertSupervisionPlace(m_plan, n)) {
            if (!text.empty())
                ShowWarning("Maximalzahl \xFC" "berschritten");
            refreshPlaces();
            return;
        }
    }
    TAufsichtsort& place = *m_plan.Aufsichtsorte[n];
    if (col == 1) {
        // Names are cut to 31 characters and must be non-empty and unique. Otherwise a numbered
        // name is tried until a free one is found: an empty entry while "Ort1" exists becomes
        // "Ort2".
        std::string name = text.substr(0, 31);
        for (int k = 1; name.empty() || SupervisionPlaceNameExists(m_plan, name, n); ++k)
            name = "Ort" + std::to_string(k);
        place.Name = name;
    } else if (col == 2) {
        char* end = nullptr;
        // The number must fill the whole text, so "12a" is refused because parsing stops before
        // the end. Values outside 0 to 255 are refused as well; the refresh afterwards brings the
        // old value back.
        const long v = std::strtol(text.c_str(), &end, 10);
        if (!text.empty() && *end == 0 && v >= 0 && v <= 255)
            place.Wert = static_cast<std::uint16_t>(v);
        else
            QApplication::beep();
    }
    refreshPlaces();
}

void TAufform::refreshTimes()
{
    m_refreshing = true;
    TimeGrid->setRowCount(m_plan.AufsichtszeitenZahl + 1);
    for (std::size_t n = 1; n <= std::size_t{m_plan.AufsichtszeitenZahl} + 1; ++n) {
        const TAufsichtszeit* time = m_plan.supervisionTime(n);
        const int row = static_cast<int>(n - 1);
        TimeGrid->setItem(row, 0, item(time ? std::to_string(n) : std::string{}));
        TimeGrid->setItem(row, 1, item(time ? time->Name.str() : std::string{}, true));
        // Position, period and clock times stay locked in the blank row. A time has to exist,
        // through its name, before these can be changed.
        TimeGrid->setItem(row, 2, item(time ? GetSupervisionPositionText(time->Lage) : std::string{}, time != nullptr));
        TimeGrid->setItem(row, 3, item(time ? periodName(m_plan, time->Stunde) : std::string{}, time != nullptr));
        TimeGrid->setItem(row, 4, item(time ? clockText(time->Beginn) : std::string{}, time != nullptr));
        TimeGrid->setItem(row, 5, item(time ? clockText(time->Ende) : std::string{}, time != nullptr));
    }
    m_refreshing = false;
}

void TAufform::timeEdited(int row, int col)
{
    // The columns follow two paths. Position and period set recompute, which derives the clock
    // times anew and moves the duties of this time; typed clock times are instead tested against
    // the teachers already assigned. A name change affects neither.
    if (m_refreshing)
        return;
    const std::size_t n = static_cast<std::size_t>(row + 1);
    const std::string text = fromQString(TimeGrid->item(row, col)->text());
    if (n > m_plan.AufsichtszeitenZahl) {
        // A new time arises from the name column alone. Text in another column of the blank row
        // just causes a redraw, without the warning about the maximum.
        if (text.empty() || col != 1 || !InsertSupervisionTime(m_plan, n)) {
            if (!text.empty() && col == 1)
                ShowWarning("Maximalzahl \xFC" "berschritten");
            refreshTimes();
            return;
        }
    }
    TAufsichtszeit& time = *m_plan.Aufsichtszeiten[n];
    bool recompute = false;
    if (col == 1) {
        std::string name = text.substr(0, 31);
        for (int k = 1; name.empty() || SupervisionTimeNameExists(m_plan, name, n); ++k)
            name = "Zeit" + std::to_string(k);
        time.Name = name;
    } else if (col == 2) {
        const char c = text.empty() ? 'I' : static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
        const int position = c == 'V' ? kAufsichtVor : c == 'N' ? kAufsichtNach : (c == 'I' || c == 'W') ? kAufsichtIn : -1;
        if (position < 0)
            QApplication::beep();
        else if (position != time.Lage) {
            time.Lage = static_cast<std::uint8_t>(position);
            recompute = true;
        }
    } else if (col == 3) {
        // The text is tried as a short name first, and the selection window opens when nothing
        // matches. Cancelling it leaves 0, which ends in the beep below with the period unchanged.
        std::uint16_t period = FindEntityByShortName(m_plan, EntityKind::PeriodLookup, text);
        if (period == 0 && !SelectOneEntity(m_plan, EntityKind::Periods, period))
            period = 0;
        if (period == 0 || period > kMaxStunden)
            QApplication::beep();
        else if (period != time.Stunde) {
            time.Stunde = static_cast<std::uint8_t>(period);
            recompute = true;
        }
    }
    if (col == 4 || col == 5) {
        if (!IsValidClockTime(text)) {
            refreshTimes();
            return;
        }
        // The new clock times are written into the plan at once, because the clash search reads
        // them from there. This copy lets a No restore the start and end together.
        const TAufsichtszeit before = time;
        const int minutes = ParseClockTime(text);
        if (col == 4) {
            time.Beginn = static_cast<std::uint16_t>(minutes);
            // The end must stay after the start. Moving the start to 10:00 (600) while the end is
            // 9:45 (585) sets the end to 10:15 (615). Near midnight it stops at 1440, so a start
            // of 1435 does not give 1450.
            if (time.Beginn >= time.Ende)
                time.Ende = static_cast<std::uint16_t>(std::min(time.Beginn + 15, 1440));
        } else {
            // An end at or before the start becomes one minute after it: with a start of 600,
            // typing 9:00 stores 601.
            time.Ende = static_cast<std::uint16_t>(std::max(minutes, time.Beginn + 1));
        }
        // Teachers whose lessons or other duties now overlap the new clock times.
        std::vector<std::size_t> clashing;
        std::string names;
        for (std::size_t d = 1; d <= m_plan.AufsichtenZahl && d <= kMaxAufsichten; ++d) {
            const TAufsicht& a = m_plan.Aufsichten[d];
            // Looks just at filled duties of this time. The clash test sees the new clock times,
            // so it finds teachers who fitted before and no longer do.
            if (a.Zeit == n && m_plan.teacher(a.Lehrer) && FindSupervisionTimeClash(m_plan, a.Lehrer, d) != 0) {
                clashing.push_back(d);
                names += GetTeacherFullName(m_plan, a.Lehrer) + "\r\n";
            }
        }
        if (!clashing.empty()) {
            // Two questions in sequence: a No to the first takes the change back. After a Yes, the
            // second decides whether the clashing teachers lose these duties or keep them despite
            // the overlap.
            if (!ConfirmYesNo("Die Lehrkr\xE4" "fte\r\n" + names + "\r\n" + "w\xFCrden nicht mehr in die Aufsicht passen." +
                              "\r\n" + "Soll die \xC4nderung dennoch \xFC" "bernommen werden?"))
                time = before;
            else if (ConfirmYesNo("Sollen die Lehrkr\xE4" "fte\r\n" + names + "\r\n" + "aus der jeweiligen Aufsicht entfernt werden?"))
                for (std::size_t d : clashing)
                    UnassignSupervision(m_plan, d);
        }
    }
    if (recompute) {
        // Duties of this time follow its new position and period; a teacher who no longer fits
        // loses the duty rather than keeping one the rule would refuse.
        SetSupervisionTimeFromPeriod(m_plan, n);
        for (std::size_t d = 1; d <= m_plan.AufsichtenZahl && d <= kMaxAufsichten; ++d) {
            TAufsicht& a = m_plan.Aufsichten[d];
            if (a.Zeit != n)
                continue;
            // The teacher is remembered and taken off while the duty still has its old position
            // and slot, then tried again at the new ones, so the assignment rule judges the duty
            // as it will be.
            const std::size_t teacher = a.Lehrer;
            UnassignSupervision(m_plan, d);
            a.Lage = time.Lage;
            // The duty keeps its day and takes the slot of the new period there. If that day has
            // no such period, the old slot stays.
            if (const std::size_t s = slotOf(m_plan, dayOfSlot(m_plan, a.Slot), time.Stunde); s != 0)
                a.Slot = static_cast<std::uint8_t>(s);
            if (teacher && !TryAssignSupervision(m_plan, d, teacher))
                ShowWarning("Lehrkraft " + GetTeacherFullName(m_plan, teacher) +
                            " passt nicht mehr in Aufsicht und wird gel\xF6scht.");
        }
    }
    refreshTimes();
}

void TAufform::refreshDuties()
{
    m_refreshing = true;
    // One empty row below the duties takes a new one, unless the last duty still lacks its
    // place or time: that one is completed first.
    const std::size_t count = m_plan.AufsichtenZahl;
    const bool emptyRow = count == 0 || (count < kMaxAufsichten && IsSupervisionDutyComplete(m_plan, count));
    DutyList->setRowCount(static_cast<int>(count + (emptyRow ? 1 : 0)));
    for (std::size_t d = 1; d <= count && d <= kMaxAufsichten; ++d) {
        const TAufsicht& a = m_plan.Aufsichten[d];
        const TAufsichtszeit* time = m_plan.supervisionTime(a.Zeit);
        const TAufsichtsort* place = m_plan.supervisionPlace(a.Ort);
        const bool complete = IsSupervisionDutyComplete(m_plan, d);
        const int row = static_cast<int>(d - 1);
        DutyList->setItem(row, 0, item(std::to_string(d)));
        // A duty can exist without a place or time, since a new one gets them one after the other.
        // Such a gap is shown as invalid, and the complete flag keeps the columns for day, teacher
        // and weight locked until both are set.
        DutyList->setItem(row, 1, item(place ? place->Name.str() : "-ung\xFCltig-"));
        DutyList->setItem(row, 2, item(time ? time->Name.str() : "-ung\xFCltig-"));
        const int day = dayOfSlot(m_plan, a.Slot);
        DutyList->setItem(row, 3, item(time && day >= 1 ? m_plan.Tage[day].Name.str() : std::string{}, complete));
        DutyList->setItem(row, 4, item(shortName(m_plan, a.Lehrer), complete));
        DutyList->setItem(row, 5, item(std::to_string(a.Anzahl), complete));
        DutyList->setItem(row, 6, item(time ? GetSupervisionPositionText(time->Lage) + " " + periodName(m_plan, time->Stunde) +
                                                  "  " + clockText(time->Beginn) + "-" + clockText(time->Ende)
                                            : std::string{}));
        if (IsSetMember(d, m_marks))
            for (int c = 0; c < 7; ++c)
                DutyList->item(row, c)->setBackground(QColor(255, 0, 255));
    }
    if (emptyRow)
        for (int c = 0; c < 7; ++c)
            DutyList->setItem(static_cast<int>(count), c, item(std::string{}));
    m_refreshing = false;
}

void TAufform::OpenOptionList(int row, int col)
{
    // Accepts just the place and time columns of an existing row; the row below the last duty is
    // included when it is shown, because choosing there adds a duty.
    if (row < 0 || row >= DutyList->rowCount() || (col != 1 && col != 2))
        return;
    const std::size_t d = static_cast<std::size_t>(row + 1);
    // The current choice is preselected. In the row for a new duty there is none, so 0 is used and
    // the first entry is selected below.
    const std::size_t current = d <= m_plan.AufsichtenZahl ? (col == 1 ? m_plan.Aufsichten[d].Ort : m_plan.Aufsichten[d].Zeit) : 0;
    OptionList->clear();
    const std::size_t count = col == 1 ? m_plan.AufsichtsorteZahl : m_plan.AufsichtszeitenZahl;
    for (std::size_t n = 1; n <= count; ++n)
        OptionList->addItem(toQString(col == 1 ? m_plan.supervisionPlace(n)->Name.str() : m_plan.supervisionTime(n)->Name.str()));
    // Without places or times there is nothing to choose. Returning before m_optionRow is set
    // leaves the list hidden and the stored row untouched.
    if (count == 0)
        return;
    OptionList->setCurrentRow(current >= 1 && current <= count ? static_cast<int>(current - 1) : 0);
    m_optionRow = row;
    m_optionCol = col;
    // Below the cell, or above it when there is more room there, with half the remaining height.
    const QRect cell = DutyList->visualRect(DutyList->model()->index(row, col));
    // The cell rectangle is relative to the table's viewport while the list is a child of the
    // page, so the position is converted before it is used.
    const QPoint top = DutyList->viewport()->mapTo(OptionList->parentWidget(), cell.topLeft());
    const int pageHeight = OptionList->parentWidget()->height();
    const int below = pageHeight - (top.y() + cell.height());
    const int above = top.y();
    const int width = std::max(cell.width(), 120);
    // With a page 400 high and a cell 30 high at 100, there are 270 below and 100 above, so the
    // list opens below with a height of 135. With the cell at 300 there are 70 below and 300
    // above: it opens at 150 and ends at the cell's top edge.
    if (below >= above)
        OptionList->setGeometry(top.x(), top.y() + cell.height(), width, std::max(below / 2, 40));
    else
        OptionList->setGeometry(top.x(), top.y() - std::max(above / 2, 40), width, std::max(above / 2, 40));
    OptionList->setVisible(true);
    OptionList->raise();
    OptionList->setFocus();
}

void TAufform::CloseOptionList()
{
    OptionList->setVisible(false);
    // Marks the list as having no target row, so that a choice arriving after closing is ignored
    // by ChooseOption.
    m_optionRow = -1;
    DutyList->setFocus();
}

void TAufform::ChooseOption(int index)
{
    // Both values are copied first, because CloseOptionList resets the row to -1.
    const int row = m_optionRow, col = m_optionCol;
    CloseOptionList();
    const std::size_t count = col == 1 ? m_plan.AufsichtsorteZahl : m_plan.AufsichtszeitenZahl;
    if (row < 0 || index < 0 || static_cast<std::size_t>(index) >= count)
        return;
    std::size_t d = static_cast<std::size_t>(row + 1);
    // A choice in the empty row appends a duty at the end. m_marks is passed along so that the
    // marks stay in step with the numbering.
    if (d > m_plan.AufsichtenZahl) {
        d = std::size_t{m_plan.AufsichtenZahl} + 1;
        if (!InsertSupervisionDuty(m_plan, d, &m_marks)) {
            QApplication::beep();
            ShowWarning("Maximalzahl \xFC" "berschritten");
            refreshDuties();
            return;
        }
    }
    TAufsicht& a = m_plan.Aufsichten[d];
    const auto chosen = static_cast<std::uint16_t>(index + 1);
    // A new place affects neither slot nor clock times, so it is simply stored. A new time may
    // mean another period, and the teacher has to be tested again through retimeDuty.
    if (col == 1) {
        a.Ort = chosen;
    } else if (chosen != a.Zeit) {
        a.Zeit = chosen;
        retimeDuty(d, "Lehrkraft ");
    }
    afterDutyChange();
    // Set after the tables have been rebuilt, so that the user stands on the same duty and can go
    // on from place to time.
    DutyList->setCurrentCell(static_cast<int>(d - 1), col);
}

// The duty takes its time's position and the slot of the time's period on its own day (day 1
// for a new duty); a teacher who no longer fits there loses it with a warning.
void TAufform::retimeDuty(std::size_t d, const char* warningStart)
{
    TAufsicht& a = m_plan.Aufsichten[d];
    const TAufsichtszeit* time = m_plan.supervisionTime(a.Zeit);
    if (!time)
        return;
    const std::size_t teacher = a.Lehrer;
    UnassignSupervision(m_plan, d);
    a.Lage = time->Lage;
    // A duty without a valid slot has day 0 and is put on day 1. One that already has a day stays
    // on it.
    const int day = std::max(dayOfSlot(m_plan, a.Slot), 1);
    if (const std::size_t s = slotOf(m_plan, static_cast<std::size_t>(day), time->Stunde); s != 0)
        a.Slot = static_cast<std::uint8_t>(s);
    if (teacher && !TryAssignSupervision(m_plan, d, teacher))
        ShowWarning(std::string(warningStart) + GetTeacherFullName(m_plan, teacher) +
                    " passt nicht mehr in Aufsicht und wird gel\xF6scht.");
}

namespace {

// Moves the duty to the slot of its time's period on the day; false (a beep for the caller)
// when that day has no such period.
bool moveDutyToDay(tdaten2& plan, std::size_t d, std::size_t day)
{
    TAufsicht& a = plan.Aufsichten[d];
    const TAufsichtszeit* time = plan.supervisionTime(a.Zeit);
    // Day 0, which stands for a cancelled or failed selection, and a duty without a time both lead
    // to slot 0 and so to false. The duty and its teacher are untouched in that case.
    const std::size_t s = day && time ? slotOf(plan, day, time->Stunde) : 0;
    if (s == 0)
        return false;
    // Choosing the day the duty is already on succeeds without taking the teacher off, so no rule
    // can cost the teacher the duty then.
    if (s != a.Slot) {
        const std::size_t teacher = a.Lehrer;
        UnassignSupervision(plan, d);
        a.Slot = static_cast<std::uint8_t>(s);
        if (teacher && !TryAssignSupervision(plan, d, teacher))
            ShowWarning("Lehrkraft passt nicht mehr in Aufsicht und wird gel\xF6scht.");
    }
    return true;
}

} // namespace

void TAufform::ChooseTimePeriod(int row)
{
    const std::size_t n = static_cast<std::size_t>(row + 1);
    TAufsichtszeit* time = m_plan.supervisionTime(n);
    if (!time)
        return;
    // The variable serves both ways: it preselects the current period in the window and receives
    // the chosen one. Picking the same period again changes nothing.
    std::uint16_t period = time->Stunde;
    if (SelectOneEntity(m_plan, EntityKind::Periods, period) && period >= 1 && period <= kMaxStunden &&
        period != time->Stunde)
        periodChosen(n, period);
    refreshTimes();
}

// A period picked in the selection window keeps the time's clock times; every duty of the time
// moves to that period on its own day and is dropped where the day has no such period.
void TAufform::periodChosen(std::size_t n, std::uint16_t period)
{
    m_plan.Aufsichtszeiten[n]->Stunde = static_cast<std::uint8_t>(period);
    // Runs from the last duty down because duties may be deleted on the way. Deleting duty 5 moves
    // the former 6 to position 5, which has already been handled; the next one looked at is 4.
    for (std::size_t d = m_plan.AufsichtenZahl; d >= 1; --d) {
        TAufsicht& a = m_plan.Aufsichten[d];
        if (a.Zeit != n)
            continue;
        const std::size_t teacher = a.Lehrer;
        UnassignSupervision(m_plan, d);
        const std::size_t s = slotOf(m_plan, static_cast<std::size_t>(std::max(dayOfSlot(m_plan, a.Slot), 1)), period);
        if (s == 0) {
            DeleteSupervisionDuty(m_plan, d, &m_marks);
            continue;
        }
        a.Slot = static_cast<std::uint8_t>(s);
        if (teacher && !TryAssignSupervision(m_plan, d, teacher))
            ShowWarning("Lehrkraft " + GetTeacherFullName(m_plan, teacher) +
                        " passt nicht mehr in Aufsicht und wird gel\xF6scht.");
    }
}

void TAufform::showColumnHint(QTableWidget* grid, int col)
{
    // A column without a hint leaves this null, and the status line then keeps its previous text
    // instead of being cleared.
    const char* hint = nullptr;
    if (grid == DutyList) {
        static const char* hints[] = {nullptr, "Ortsbezeichnung, Doppelklick \xF6" "ffnet Auswahl",
                                      "Zeitbezeichnung, Doppelklick \xF6" "ffnet Auswahl", "Wochentag",
                                      "Lehrkraftk\xFCrzel, Doppelklick \xF6" "ffnet Auswahl", "Gewichtung der Aufsicht"};
        hint = col >= 0 && col < 6 ? hints[col] : nullptr;
    } else if (grid == PlaceGrid) {
        hint = col == 1 ? "Ortsbezeichnung f\xFCr Aufsicht" : col == 2 ? "Lage der Aufsicht (z.B. Stockwerk)" : nullptr;
    } else if (grid == TimeGrid) {
        hint = col == 1 ? "Zeitbezeichnung f\xFCr Aufsicht" : nullptr;
    }
    if (hint)
        StatusHint->setText(toQString(hint));
}

// Delete outside the editor empties an editable cell and opens the editor on it.
void TAufform::clearCellForEditing(QTableWidget* grid, int row, int col)
{
    QTableWidgetItem* i = grid->item(row, col);
    if (!i || !(i->flags() & Qt::ItemIsEditable))
        return;
    // Emptying the cell must not count as an edit: on the teacher column of the duty list,
    // EditDutyCell would take the empty text as an order to remove the teacher before the user has
    // typed anything.
    m_refreshing = true;
    i->setText(QString());
    m_refreshing = false;
    grid->editItem(i);
}

bool TAufform::MoveListRow(Page page, std::size_t source, std::size_t target)
{
    const std::size_t count = page == PagePlaces ? m_plan.AufsichtsorteZahl
                            : page == PageTimes  ? m_plan.AufsichtszeitenZahl
                                                 : m_plan.AufsichtenZahl;
    if (page != PagePlaces && page != PageTimes && page != PageDuties)
        return false;
    // The target is the position before which the element is to stand, so count + 1 means the end.
    // Dropping element 3 at 3 or at 4 leaves the order as it is and is refused without a message.
    if (source < 1 || source > count || target < 1 || target > count + 1 || target == source || target == source + 1)
        return false;
    // An empty element at the target takes the source; the gap left behind is closed again.
    const bool inserted = page == PagePlaces ? InsertSupervisionPlace(m_plan, target)
                        : page == PageTimes  ? InsertSupervisionTime(m_plan, target)
                                             : InsertSupervisionDuty(m_plan, target, &m_marks);
    if (!inserted) {
        QApplication::beep();
        ShowWarning("Neueinordnung unm\xF6glich!");
        return false;
    }
    // The inserted element pushes later ones up. Moving 5 to 2 inserts at 2, so the source is now
    // at 6; it is moved to 2 and position 6 is deleted. Moving 2 to 5 leaves the source at 2;
    // after its deletion the element stands at 4, directly before the former 5.
    if (target <= source)
        ++source;
    if (page == PagePlaces) {
        MoveSupervisionPlace(m_plan, source, target);
        DeleteSupervisionPlace(m_plan, source);
    } else if (page == PageTimes) {
        MoveSupervisionTime(m_plan, source, target);
        DeleteSupervisionTime(m_plan, source);
    } else {
        MoveSupervisionDuty(m_plan, source, target, &m_marks);
        // The vacated position is blanked before it is deleted, so the deletion works on an empty
        // record and not on remains of the duty that now stands at the target.
        m_plan.Aufsichten[source] = TAufsicht{};
        DeleteSupervisionDuty(m_plan, source, &m_marks);
    }
    return true;
}

void TAufform::dragShown()
{
    // The timer fires half a second after the press; if the drag has ended by then, no panel may
    // appear.
    if (!m_dragPressed || !m_dragGrid)
        return;
    MovePanel->adjustSize();
    MovePanel->setVisible(true);
    MovePanel->raise();
    StatusOpen->clear();
    StatusHint->setText(toQString(m_dragGrid == PlaceGrid ? "Ortsbezeichnung wird verschoben"
                                  : m_dragGrid == TimeGrid ? "Zeitbezeichnung wird verschoben"
                                                           : "Aufsicht wird verschoben"));
}

// The target is the row under the pointer moved down by half a row; the panel's centre sits on
// that row's top edge.
void TAufform::dragMoved(int y)
{
    const int rowHeight = std::max(m_dragGrid->verticalHeader()->defaultSectionSize(), 1);
    // Adding half a row makes the nearer row edge the target. With rows 30 high, a pointer at 10
    // gives 25 and aims before the first row, while one at 20 gives 35 and aims before the second.
    int row = m_dragGrid->rowAt(y + rowHeight / 2);
    // Above the list the target is its first row shown, not the end.
    if (row < 0 && y + rowHeight / 2 < 0)
        row = m_dragGrid->rowAt(0);
    m_dragTarget = row < 0 ? static_cast<std::size_t>(m_dragGrid->rowCount()) + 1 : static_cast<std::size_t>(row + 1);
    const int top = row < 0 ? m_dragGrid->rowViewportPosition(m_dragGrid->rowCount() - 1) + rowHeight
                            : m_dragGrid->rowViewportPosition(row);
    // The panel is a child of the window, not of the table, so that it can lie over the table's
    // edge; the point is converted to window coordinates for that.
    const QPoint at = m_dragGrid->viewport()->mapTo(this, QPoint(m_dragGrid->columnWidth(0), top));
    MovePanel->move(at.x(), at.y() - MovePanel->height() / 2);
    // Remembered for dragScroll, which has to work out the target again although the resting
    // pointer sends no further events.
    m_dragY = y;
    // A long list of places would otherwise keep its upper rows out of reach: the pointer in
    // the top half row aims at the first row shown (or the next, when that one is cut).
    const bool atTop = m_dragGrid == PlaceGrid && y < rowHeight / 2 && m_dragGrid->rowAt(0) > 0;
    // Started just when it is not yet running. Restarting it on each mouse movement would begin
    // the 300 ms again and again, and the list would not scroll while the pointer trembles.
    if (atTop && !m_scrollTimer->isActive())
        m_scrollTimer->start();
    else if (!atTop)
        m_scrollTimer->stop();
}

void TAufform::dragScroll()
{
    // Ends the scrolling when the first row is in view or the panel is gone. The latter also stops
    // a timer that the last dragMoved on release has started again.
    const int top = m_dragGrid == PlaceGrid && MovePanel->isVisible() ? PlaceGrid->rowAt(0) : -1;
    if (top <= 0) {
        m_scrollTimer->stop();
        return;
    }
    // Goes back one row and then aims again from the same pointer height, since a different row
    // now lies under it.
    PlaceGrid->scrollTo(PlaceGrid->model()->index(top - 1, 0), QAbstractItemView::PositionAtTop);
    dragMoved(m_dragY);
}

bool TAufform::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove ||
        event->type() == QEvent::MouseButtonRelease) {
        // The filter serves three purposes: mouse events on the three list viewports for dragging,
        // keys in the option list, and the Delete key in the tables. This first part finds out
        // whether the event concerns one of the lists at all.
        QTableWidget* grid = watched == PlaceGrid->viewport() ? PlaceGrid
                           : watched == TimeGrid->viewport()  ? TimeGrid
                           : watched == DutyList->viewport()  ? DutyList
                                                              : nullptr;
        if (grid) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const QPoint pos = mouse->position().toPoint();
            // A drag starts in the number column with the left button. The other columns keep
            // their usual behaviour of selecting and editing.
            if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton &&
                grid->columnAt(pos.x()) == 0) {
                const int row = grid->rowAt(pos.y());
                const auto n = static_cast<std::size_t>(row + 1);
                std::string text;
                if (grid == PlaceGrid && row >= 0 && n <= m_plan.AufsichtsorteZahl)
                    text = m_plan.supervisionPlace(n)->Name.str();
                else if (grid == TimeGrid && row >= 0 && n <= m_plan.AufsichtszeitenZahl)
                    text = m_plan.supervisionTime(n)->Name.str();
                else if (grid == DutyList && row >= 0 && IsSupervisionDutyComplete(m_plan, n)) {
                    const TAufsicht& a = m_plan.Aufsichten[n];
                    text = m_plan.supervisionPlace(a.Ort)->Name.str().substr(0, 12) + " " +
                           m_plan.supervisionTime(a.Zeit)->Name.str().substr(0, 12) + " " + shortName(m_plan, a.Lehrer);
                }
                // Empty text means that no element lies under the pointer, as in the blank last
                // row, so neither a drag nor a click on a number begins there.
                if (!text.empty()) {
                    m_dragGrid = grid;
                    m_dragSource = n;
                    m_dragTarget = 0;
                    m_dragPressed = true;
                    MovePanel->setText(toQString(text));
                    m_dragTimer->start();
                }
            } else if (event->type() == QEvent::MouseMove && m_dragGrid == grid && MovePanel->isVisible()) {
                dragMoved(pos.y());
                // Movement during a drag is kept from the table, which would otherwise change its
                // selection along with it.
                return true;
            } else if (event->type() == QEvent::MouseButtonRelease && m_dragGrid == grid) {
                m_dragTimer->stop();
                m_scrollTimer->stop();
                m_dragPressed = false;
                // Whether the panel was visible separates a drag from a click, so it is read
                // before the panel is hidden.
                const bool shown = MovePanel->isVisible();
                MovePanel->setVisible(false);
                // Computes the final target from the point of release. It reads m_dragGrid and
                // therefore has to run before that pointer is cleared.
                if (shown)
                    dragMoved(pos.y());
                m_dragGrid = nullptr;
                if (shown) {
                    const Page page = grid == PlaceGrid ? PagePlaces : grid == TimeGrid ? PageTimes : PageDuties;
                    // Just a real change of order refills the page. Refused targets leave the list
                    // as it was.
                    if (MoveListRow(page, m_dragSource, m_dragTarget))
                        pageChanged(page);
                    updateStatus();
                    return true;
                }
                if (grid == DutyList && grid->columnAt(pos.x()) == 0) {
                    // A click on the number toggles the duty's mark.
                    if (m_dragSource >= 1 && m_dragSource <= m_plan.AufsichtenZahl) {
                        AssignSetMember(m_dragSource, m_marks, !IsSetMember(m_dragSource, m_marks));
                        refreshDuties();
                    }
                }
            }
        }
        return FormWindow<QDialog>::eventFilter(watched, event);
    }
    if (event->type() != QEvent::KeyPress)
        return FormWindow<QDialog>::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (watched == OptionList) {
        // The choice is made here because the list handler is connected to double clicks alone.
        // Other keys return false, so the arrow keys still move the selection.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ChooseOption(OptionList->currentRow());
            return true;
        }
        if (key == Qt::Key_Escape) {
            CloseOptionList();
            return true;
        }
        return false;
    }
    auto* grid = qobject_cast<QTableWidget*>(watched);
    // While the editor is open the keys go to it, not to the grid.
    if (grid && key == Qt::Key_Delete) {
        const int row = grid->currentRow(), col = grid->currentColumn();
        // Columns whose content can sensibly start empty react to Delete: name and level of a
        // place, name of a time, teacher and weight of a duty. Elsewhere the key is passed on to
        // the table.
        const bool allowed = grid == PlaceGrid ? (col == 1 || col == 2)
                           : grid == TimeGrid  ? col == 1
                           : grid == DutyList  ? (col == 4 || col == 5)
                                               : false;
        if (allowed && row >= 0)
            clearCellForEditing(grid, row, col);
        return allowed;
    }
    return FormWindow<QDialog>::eventFilter(watched, event);
}

void TAufform::ChooseDutyDay(int row)
{
    const std::size_t d = static_cast<std::size_t>(row + 1);
    if (d > m_plan.AufsichtenZahl || !IsSupervisionDutyComplete(m_plan, d))
        return;
    // Preselects the day the duty is on. Cancelling keeps the duty; the beep tells that the chosen
    // day has no slot for the period of the duty's time.
    std::uint16_t day = static_cast<std::uint16_t>(std::max(dayOfSlot(m_plan, m_plan.Aufsichten[d].Slot), 0));
    if (SelectOneEntity(m_plan, EntityKind::Days, day) && !moveDutyToDay(m_plan, d, day))
        QApplication::beep();
    afterDutyChange();
}

void TAufform::EditDutyCell(int row, int col, const std::string& text)
{
    const std::size_t d = static_cast<std::size_t>(row + 1);
    // Typing into a row without a complete duty is undone by redrawing the list from the plan.
    if (d > m_plan.AufsichtenZahl || !IsSupervisionDutyComplete(m_plan, d)) {
        refreshDuties();
        return;
    }
    TAufsicht& a = m_plan.Aufsichten[d];
    if (col == 3) {
        // Text that matches no short name opens the selection window. Cancelling that leaves day
        // 0, which moveDutyToDay refuses, so the duty stays and a beep sounds.
        std::uint16_t day = FindEntityByShortName(m_plan, EntityKind::Days, text);
        if (day == 0 && !SelectOneEntity(m_plan, EntityKind::Days, day))
            day = 0;
        if (!moveDutyToDay(m_plan, d, day))
            QApplication::beep();
    } else if (col == 4) {
        std::uint16_t teacher = text.empty() ? 0 : FindEntityByShortName(m_plan, EntityKind::Teachers, text);
        // Empty text is a request to remove the teacher, so the selection window opens just for
        // text that matches no short name.
        if (teacher == 0 && !text.empty() && !SelectOneEntity(m_plan, EntityKind::Teachers, teacher))
            teacher = 0;
        const std::size_t old = a.Lehrer;
        if (text.empty()) {
            UnassignSupervision(m_plan, d);
        } else if (teacher != 0 && teacher != old) {
            // The new teacher is tried with the old one off the duty; a refusal gives the duty
            // back to the old teacher instead of leaving it empty.
            UnassignSupervision(m_plan, d);
            bool taken = false;
            // A result with bit 0x8000 counts as a refusal, and no assignment is tried. The
            // warning below belongs to the other case, in which the rule passed but the check of
            // the clock times failed.
            if (!(CheckSupervisionTeacher(m_plan, d, teacher, true) & 0x8000)) {
                taken = AssignSupervisionWithTimeCheck(m_plan, d, teacher);
                if (!taken)
                    ShowWarning("Lehrkraft kann nicht eingesetzt werden.");
            }
            if (!taken && old)
                AssignSupervision(m_plan, d, old);
        }
    } else if (col == 5) {
        char* end = nullptr;
        const long v = std::strtol(text.c_str(), &end, 10);
        // The weight must be a whole number from 0 to 5 with nothing after it; the refresh at the
        // end restores the old value otherwise.
        if (!text.empty() && *end == 0 && v >= 0 && v <= 5)
            a.Anzahl = static_cast<std::uint8_t>(v);
        else
            QApplication::beep();
    }
    afterDutyChange();
}

void TAufform::insertElement()
{
    switch (Pages->currentIndex()) {
    case PagePlaces:
        // Inserts before the current row. Without a current row, which Qt reports as -1, the new
        // element goes to position 1.
        if (!InsertSupervisionPlace(m_plan, static_cast<std::size_t>(std::max(PlaceGrid->currentRow(), 0)) + 1))
            ShowWarning("Maximalzahl \xFC" "berschritten");
        refreshPlaces();
        break;
    case PageTimes:
        if (!InsertSupervisionTime(m_plan, static_cast<std::size_t>(std::max(TimeGrid->currentRow(), 0)) + 1))
            ShowWarning("Maximalzahl \xFC" "berschritten");
        refreshTimes();
        break;
    case PageDuties:
        // A full table refuses silently, as the other menu insertions of this page.
        if (m_plan.AufsichtsorteZahl > 0 && m_plan.AufsichtszeitenZahl > 0 &&
            InsertSupervisionDuty(m_plan, static_cast<std::size_t>(std::max(DutyList->currentRow(), 0)) + 1, &m_marks))
            afterDutyChange();
        break;
    case PageGrid:
        // Rows 0 and 1 of the grid hold the day and time names, and column 0 the places, so cells
        // start at row 2, column 1. A cell that already shows a duty gets no second one here.
        if (m_col >= 1 && m_row >= 2 && CurrentCellDuty() == 0) {
            if (CreateDutyGridDuty(m_plan, m_columns[static_cast<std::size_t>(m_col - 1)], gridColumnPlace(m_row)) == 0)
                ShowWarning("Maximalzahl an Aufsichten erreicht");
            afterDutyChange();
        }
        break;
    default:
        break;
    }
}

void TAufform::deleteElement()
{
    switch (Pages->currentIndex()) {
    case PagePlaces:
        DeleteSupervisionPlace(m_plan, static_cast<std::size_t>(PlaceGrid->currentRow() + 1));
        refreshPlaces();
        break;
    case PageTimes:
        DeleteSupervisionTime(m_plan, static_cast<std::size_t>(TimeGrid->currentRow() + 1));
        refreshTimes();
        break;
    case PageDuties:
        DeleteSupervisionDuty(m_plan, static_cast<std::size_t>(DutyList->currentRow() + 1), &m_marks);
        afterDutyChange();
        break;
    case PageGrid:
        // Asks for confirmation and refreshes by itself, unlike the direct deletions of the other
        // pages.
        RemoveCellDuty();
        break;
    default:
        break;
    }
}

void TAufform::deleteAll()
{
    switch (Pages->currentIndex()) {
    case PagePlaces:
        // Deletes from the last one down, so that the numbers still to come do not shift.
        for (std::size_t n = m_plan.AufsichtsorteZahl; n >= 1; --n)
            DeleteSupervisionPlace(m_plan, n);
        refreshPlaces();
        break;
    case PageTimes:
        for (std::size_t n = m_plan.AufsichtszeitenZahl; n >= 1; --n)
            DeleteSupervisionTime(m_plan, n);
        refreshTimes();
        break;
    case PageDuties:
    case PageGrid:
        // On both duty pages just the marked duties go, as the menu text says. The downward order
        // matters twice: a deletion shifts the later duties and, through m_marks, their marks as
        // well.
        for (std::size_t d = std::min<std::size_t>(m_plan.AufsichtenZahl, kMaxAufsichten); d >= 1; --d)
            if (IsSetMember(d, m_marks))
                DeleteSupervisionDuty(m_plan, d, &m_marks);
        afterDutyChange();
        break;
    default:
        break;
    }
}

void TAufform::markAll()
{
    // Member 0 remembers whether the last use marked or unmarked.
    const bool on = !IsSetMember(0, m_marks);
    // Inverts each duty's mark on its own. If 2 is the one marked duty of three, then 1 and 3 are
    // marked afterwards and 2 is not.
    for (std::size_t d = 1; d <= m_plan.AufsichtenZahl && d <= kMaxAufsichten; ++d)
        AssignSetMember(d, m_marks, !IsSetMember(d, m_marks));
    AssignSetMember(0, m_marks, on);
    afterDutyChange();
}

void TAufform::copyMarked()
{
    // The marked duties are collected first, because the loop below appends duties while it runs.
    std::vector<std::size_t> marked;
    for (std::size_t d = 1; d <= m_plan.AufsichtenZahl && d <= kMaxAufsichten; ++d)
        if (IsSetMember(d, m_marks))
            marked.push_back(d);
    for (std::size_t day = 1; day <= m_plan.TageZahl && day <= kMaxTage; ++day)
        for (std::size_t d : marked) {
            const TAufsicht source = m_plan.Aufsichten[d];
            // The copy keeps the period of the source and changes the day. Days on which that
            // period has no slot are left out.
            const std::size_t slot = slotOf(m_plan, day, periodOfSlot(m_plan, source.Slot));
            if (slot == 0)
                continue;
            bool exists = false;
            for (std::size_t e = 1; e <= m_plan.AufsichtenZahl && !exists; ++e) {
                const TAufsicht& a = m_plan.Aufsichten[e];
                // A duty with the same place, time, position and slot counts as already there.
                // This also covers the source on its own day: a duty marked on day 1 of a five-day
                // plan yields at most four copies.
                exists = a.Ort == source.Ort && a.Zeit == source.Zeit && a.Lage == source.Lage && a.Slot == slot;
            }
            const std::size_t n = std::size_t{m_plan.AufsichtenZahl} + 1;
            if (exists || !InsertSupervisionDuty(m_plan, n, &m_marks))
                continue;
            TAufsicht& copy = m_plan.Aufsichten[n];
            // Takes place, time, position and weight from the source. Teacher and warning state
            // are cleared, since they hold for the original day and not for the new one.
            copy = source;
            copy.Lehrer = 0;
            copy.Slot = static_cast<std::uint8_t>(slot);
            copy.Markierung = 0;
        }
    afterDutyChange();
}

void TAufform::sortDuties(int order)
{
    const std::size_t n = m_plan.AufsichtenZahl;
    if (n >= kMaxAufsichten)
        return; // the exchange needs the spare position after the last duty
    // For order 0 the key starts with 0 for an invalid slot and 1 for a valid one, so duties
    // without a usable slot come first; day, period and position decide among the others.
    auto key = [this, order](std::size_t d) {
        const TAufsicht& a = m_plan.Aufsichten[d];
        if (order == 1)
            return std::tuple<int, int, int, int>{a.Lehrer, 0, 0, 0};
        if (order == 2)
            return std::tuple<int, int, int, int>{a.Ort, 0, 0, 0};
        const bool slot = m_plan.isValidSlot(a.Slot);
        return std::tuple<int, int, int, int>{slot ? 1 : 0, dayOfSlot(m_plan, a.Slot), periodOfSlot(m_plan, a.Slot), a.Lage};
    };
    const std::size_t spare = n + 1;
    for (std::size_t i = 1; i <= n; ++i) {
        // A selection sort that exchanges two duties by way of the spare position, using
        // MoveSupervisionDuty so that the marks travel along. Duties with equal keys may change
        // places: teachers 2a, 2b, 1 become 1, 2b, 2a.
        std::size_t best = i;
        for (std::size_t j = i + 1; j <= n; ++j)
            if (key(j) < key(best))
                best = j;
        if (best == i)
            continue;
        MoveSupervisionDuty(m_plan, i, spare, &m_marks);
        MoveSupervisionDuty(m_plan, best, i, &m_marks);
        MoveSupervisionDuty(m_plan, spare, best, &m_marks);
    }
    // Clears the spare position, which still holds traces of the last exchange and lies beyond the
    // counted duties.
    InitSupervision(m_plan, spare);
    afterDutyChange();
}

// --- duty grid ---

QWidget* TAufform::buildGridPage()
{
    auto* page = new QSplitter(Qt::Horizontal, this);
    DutyGrid = new QTableWidget(page);
    DutyGrid->horizontalHeader()->setVisible(false);
    DutyGrid->verticalHeader()->setVisible(false);
    // The signal gives row and column, while SelectGridCell takes column and row; the exchange is
    // intended.
    connect(DutyGrid, &QTableWidget::cellClicked, this, [this](int row, int col) { SelectGridCell(col, row); });
    connect(DutyGrid, &QTableWidget::cellDoubleClicked, this, [this](int row, int col) {
        SelectGridCell(col, row);
        SearchTeacher();
    });
    connect(DutyGrid, &QTableWidget::cellChanged, this, [this](int row, int col) {
        // Leaves out redraws and the headings. The cell is then selected first because
        // TypeShortName works on m_col and m_row, not on the cell that was typed in.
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
        // The menu is built anew on each opening, so its check mark follows m_sideMode without
        // having to be kept up to date.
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
        // Row 0 is skipped here and gets no tooltip in showSideList either. The meaning of the
        // numbers depends on the mode: teachers in the teacher list, duties in the two others,
        // where the teacher is looked up through the duty.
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
        // Changing the display mode selects the same cell again, which redraws the plan with the
        // new mode.
        menu.addAction(toQString("Klasse Fach"), this, [this] { m_planMode = 1; SelectGridCell(m_col, m_row); });
        menu.addAction(toQString("Fach Raum"), this, [this] { m_planMode = 2; SelectGridCell(m_col, m_row); });
        menu.exec(DutyPlan->mapToGlobal(at));
    });
    DutyPlan->setVisible(false);
    sideSplit->setStretchFactor(0, 1);
    const int buttonWidth = MainIniFile ? MainIniFile->ReadInteger(kSection, "Split1", 180) : 180;
    const int planHeight = MainIniFile ? MainIniFile->ReadInteger(kSection, "Split2", 160) : 160;
    // Split1 is the width of the panel and Split2 the height of the plan; the other part gets the
    // rest. The lower limits keep both parts visible when the window is small or a stored value is
    // 0.
    page->setSizes({std::max(width() - buttonWidth, 200), std::max(buttonWidth, 40)});
    sideSplit->setSizes({std::max(height() - planHeight, 200), std::max(planHeight, 40)});
    return page;
}

void TAufform::RefreshDutyGrid()
{
    m_refreshing = true;
    // Column c + 1 of the table belongs to m_columns[c]. Because this list is built anew from the
    // plan, m_col can stand for another day or time after a change of times or duties.
    m_columns = BuildDutyGridColumns(m_plan);
    // The warning states are brought up to date before the cells are coloured, as the colours are
    // read from them.
    if (WarningAction && WarningAction->isChecked())
        UpdateSupervisionWarningMarks(m_plan, true);
    DutyGrid->clear();
    DutyGrid->setColumnCount(static_cast<int>(m_columns.size()) + 1);
    // Two heading rows stand above the places, so place 1 is in row 2.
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
                // The warning outranks the mark: 2 gives full red, 1 light red, and a marked duty
                // shows magenta just when it has no warning. Other duties are light grey, and
                // cells without a duty keep the default colour.
                const int warning = m_plan.Aufsichten[d].Markierung;
                cell->setBackground(warning == 2 ? QColor(255, 0, 0)
                                    : warning == 1 ? QColor(255, 136, 136)
                                    : IsSetMember(d, m_marks) ? QColor(255, 0, 255)
                                                              : QColor(230, 230, 230));
            }
            DutyGrid->setItem(row, static_cast<int>(c + 1), cell);
        }
    }
    // Comes after the cells are filled, since the widths follow from their texts. The 36 pixels
    // set above are just the starting point.
    platform::WidenColumnsToContents(*DutyGrid);
    m_refreshing = false;
    updateStatus();
}

void TAufform::showDutyGridDays()
{
    // Each day is named once over the columns of its times.
    DutyGrid->clearSpans();
    // Goes through runs of neighbouring columns with the same day name; first and end enclose a
    // run, with end one past it. This relies on the columns of a day standing side by side.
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
        // The missing width is spread over the run and rounded up. If the name needs 101 and two
        // columns of 36 give 72, each grows by (29 + 1) / 2 = 15 to 51, together 102.
        if (width < need)
            for (int c = col; c < col + count; ++c)
                DutyGrid->setColumnWidth(c, DutyGrid->columnWidth(c) + (need - width + count - 1) / count);
        first = end;
    }
}

std::size_t TAufform::CurrentCellDuty() const
{
    // Returns 0 for headings, for no selection and for a column that no longer exists, so callers
    // can treat 0 as "no duty here" without checking the position again.
    if (m_col < 1 || m_row < 2 || static_cast<std::size_t>(m_col) > m_columns.size())
        return 0;
    return FindDutyGridDuty(m_plan, m_columns[static_cast<std::size_t>(m_col - 1)], gridColumnPlace(m_row));
}

void TAufform::showTeacherPlan(std::size_t teacher, std::size_t markDuty)
{
    // Without a teacher the plan is hidden, so that the plan of the cell selected before does not
    // remain on view.
    if (!m_plan.teacher(teacher)) {
        DutyPlan->setVisible(false);
        return;
    }
    DutyPlan->setVisible(true);
    DutyPlan->SetKLR(static_cast<int>(teacher));
    DutyPlan->SetModus(m_planMode);
    DutyPlan->UpdateView(refresh::Everything);
    // The duty is marked after the view has been rebuilt for this teacher; the range check admits
    // 0 as "mark nothing".
    if (markDuty >= 1 && markDuty <= m_plan.AufsichtenZahl)
        DutyPlan->MarkSupervisionSlot(m_plan.Aufsichten[markDuty].Slot, m_plan.Aufsichten[markDuty].Lage, 1);
}

void TAufform::SelectGridCell(int col, int row)
{
    // Buttons and menu items act on this stored position. It survives a rebuild of the table,
    // which is why afterDutyChange can return to the same cell.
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
    // The list of poor duties concerns the whole plan and is shown without a selected duty. The
    // other two lists refer to one duty and disappear with it.
    const bool shown = duty != 0 || m_sideMode == DutySideList::PoorDuties;
    SideCaption->setVisible(shown);
    SideListBox->setVisible(shown);
    SideCaption->setText(toQString(m_side.caption));
    // Filling the list changes its current row, and the handler would then show the plan of that
    // candidate in place of the teacher of the selected duty.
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
    // A teacher who is not among the candidates gives an index past the end, which falls back to
    // the first line.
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
    // The function reports whether the choice was carried out. A message appears for the teacher
    // list alone; in the other modes a double click without effect stays silent.
    if (!ApplyDutySideListItem(m_plan, m_sideMode, duty, m_side, static_cast<std::size_t>(row)) &&
        m_sideMode == DutySideList::Teachers)
        ShowWarning("Lehrkraft passt nicht.");
    afterDutyChange();
}

void TAufform::afterDutyChange()
{
    // The common end of the duty edits. The grid comes first because it rebuilds m_columns, which
    // the reselection below uses to find the duty of the cell.
    RefreshDutyGrid();
    refreshDuties();
    // Selecting the cell again brings plan and side list up to date. It is done just on the grid
    // page, and when the cell still exists after places, times or days have changed.
    if (Pages && Pages->currentIndex() == PageGrid && m_col >= 1 && m_row >= 2 &&
        m_col < DutyGrid->columnCount() && m_row < DutyGrid->rowCount())
        SelectGridCell(m_col, m_row);
    RefreshTeacherList();
}

void TAufform::updateStatus()
{
    bool open = false;
    StatusOpen->setText(toQString(DutyGridStatusText(m_plan, open)));
    // The text function also reports whether duties are still open; without open ones there is
    // nothing to propose.
    ProposalButton->setEnabled(open);
}

void TAufform::SearchTeacher()
{
    if (m_col < 1 || m_row < 2 || static_cast<std::size_t>(m_col) > m_columns.size())
        return;
    std::size_t duty = CurrentCellDuty();
    const bool created = duty == 0;
    // The picker needs an existing duty, so one is created for an empty cell beforehand. The flag
    // remembers this, because a duty that existed before must not be offered for deletion.
    if (created) {
        duty = CreateDutyGridDuty(m_plan, m_columns[static_cast<std::size_t>(m_col - 1)], gridColumnPlace(m_row));
        if (duty == 0) {
            ShowWarning("Weitere Aufsicht unm\xF6glich. Maximalzahl erreicht");
            return;
        }
    }
    ShowTeacherPicker(this, m_plan, duty);
    // If no teacher was chosen, the user decides about the new duty. Keeping it is a valid choice:
    // it then stands in the plan as an open duty.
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
    // As in SearchTeacher, an empty cell gets its duty first. Here it is removed again without a
    // question if no teacher results in the end.
    const bool created = duty == 0;
    if (created) {
        duty = CreateDutyGridDuty(m_plan, m_columns[static_cast<std::size_t>(m_col - 1)], gridColumnPlace(m_row));
        if (duty == 0) {
            ShowWarning("Maximalzahl an Aufsichten erreicht");
            afterDutyChange();
            return;
        }
    }
    // Typing the name that is already there changes nothing. An unknown name is 0 and goes on to
    // the picker, even when the duty is also without a teacher.
    if (teacher == 0 || teacher != m_plan.Aufsichten[duty].Lehrer) {
        // The rule's question decides; a refused or unknown name opens the picker instead, and
        // the duty keeps its teacher until another one is given.
        if (teacher != 0 && !(CheckSupervisionTeacher(m_plan, duty, teacher, true) & 0x8000)) {
            // SetDutyTeacher can still fail after the rule has agreed; the picker then offers
            // other teachers.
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
    // The grid is rebuilt first so that m_columns fits the plan after the assignment. The loop
    // then finds the column with the duty's time and day, and afterDutyChange selects the cell,
    // showing the user what was proposed.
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
    // Needs a column but no row: the action concerns the whole point in time, with the places
    // below it, not the one selected cell.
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
    // The menu item is shared by two pages. On the grid it means the selected cell, on the duty
    // list the current row.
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
    // Also needed for switching off: RefreshDutyGrid updates the states just while the menu item
    // is checked, so the old warning colours would remain without this call.
    UpdateSupervisionWarningMarks(m_plan, on);
    RefreshDutyGrid();
}

// --- teacher list ---

QWidget* TAufform::buildTeachersPage()
{
    // Three fixed columns and ten for duties make 13, the count that kColumnSettings gives for
    // this table. The duty position is the column minus 2, so column 3 is the first duty.
    std::vector<const char*> headers{"Name", "Bewertung", "Maximalzahl"};
    static const char* positions[] = {"1. Aufsicht", "2. Aufsicht", "3. Aufsicht", "4. Aufsicht", "5. Aufsicht",
                                      "6. Aufsicht", "7. Aufsicht", "8. Aufsicht", "9. Aufsicht", "10. Aufsicht"};
    headers.insert(headers.end(), std::begin(positions), std::end(positions));
    TeacherGrid = makeTable(this, headers);
    // Only "Maximalzahl" takes typing; the duty columns open the duty picker.
    TeacherGrid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                 QAbstractItemView::AnyKeyPressed);
    connect(TeacherGrid, &QTableWidget::cellDoubleClicked, this, [this](int row, int col) {
        if (col >= 3 && row >= 0 && static_cast<std::size_t>(row) < m_ranking.size())
            OpenDutyPicker(m_ranking[static_cast<std::size_t>(row)].teacher, static_cast<std::size_t>(col - 2));
    });
    connect(TeacherGrid, &QTableWidget::cellChanged, this, [this](int row, int col) {
        if (!m_refreshing && col == 2)
            EditTeacherMaximum(row, fromQString(TeacherGrid->item(row, col)->text()));
    });
    TeacherGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(TeacherGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        menu.addAction(toQString("Export nach Excel"), this, [this] { ExportTeacherList(); });
        menu.exec(TeacherGrid->viewport()->mapToGlobal(at));
    });
    return TeacherGrid;
}

void TAufform::RefreshTeacherList()
{
    m_refreshing = true;
    TeacherGrid->setRowCount(static_cast<int>(m_ranking.size()));
    for (std::size_t r = 0; r < m_ranking.size(); ++r) {
        // The order stays until the user sorts again; the ratings follow every change.
        m_ranking[r].rating = RateTeacherSupervisionTotals(m_plan, m_ranking[r].teacher);
        // The line is built from the plan with the rating just computed. The position in m_ranking
        // equals the table row, which the handlers use to get from a row to its teacher.
        const SupervisionTeacherRow line = BuildSupervisionTeacherRow(m_plan, m_ranking[r]);
        const int row = static_cast<int>(r);
        TeacherGrid->setItem(row, 0, item(line.name));
        TeacherGrid->setItem(row, 1, item(line.rating));
        TeacherGrid->setItem(row, 2, item(line.held, true));
        for (std::size_t k = 0; k < line.duties.size(); ++k)
            TeacherGrid->setItem(row, static_cast<int>(k + 3), item(line.duties[k]));
    }
    m_refreshing = false;
}

void TAufform::SortTeachersByNumber()
{
    m_ranking = RankSupervisionTeachers(m_plan);
    RefreshTeacherList();
}

void TAufform::SortTeachersByRating()
{
    // Ranks anew before sorting, so that ratings and teachers come from the current plan and not
    // from the order shown before.
    m_ranking = RankSupervisionTeachers(m_plan);
    SortSupervisionRankingByRating(m_ranking, m_random);
    RefreshTeacherList();
}

void TAufform::EditTeacherMaximum(int row, const std::string& text)
{
    if (row < 0 || static_cast<std::size_t>(row) >= m_ranking.size())
        return;
    SupervisionTeacherRank& rank = m_ranking[static_cast<std::size_t>(row)];
    // Any other text is ignored: the row shows the maximum as it was.
    SetSupervisionMaximumFromText(m_plan, rank.teacher, text);
    RefreshTeacherList();
    updateStatus();
}

void TAufform::ExportTeacherList()
{
    ExportGridToExcel(this, SnapshotOfTable(*TeacherGrid), "Aufsichten", "Aufsichten");
}

void TAufform::OpenDutyPicker(std::size_t teacher, std::size_t position)
{
    // Refuses a row without a teacher and positions beyond the number of duties a teacher can
    // hold.
    if (!m_plan.teacher(teacher) || position < 1 || position > kMaxTeacherDuties)
        return;
    ShowDutyPicker(this, m_plan, teacher, position);
    afterDutyChange();
}

// --- parameters ---

QWidget* TAufform::buildParametersPage()
{
    auto* page = new QWidget(this);
    auto* grid = new QGridLayout(page);
    grid->addWidget(new QLabel(toQString("Gewichtung der Kriterien f\xFCr die Vergabe von Aufsichten"), page), 0, 0, 1, 2);
    grid->addWidget(new QLabel(toQString("Gewichtung der Kriterien f\xFCr die Vergabe von Verf\xFCgungsstunden"), page), 0,
                    3, 1, 2);
    grid->setColumnMinimumWidth(2, 24);
    int presenceRow = 1;
    for (const PresenceWeightField& f : kPresenceWeightFields) {
        auto* edit = new QSpinBox(page);
        edit->setRange(f.min, f.max);
        // The value is set before the signal is connected. Otherwise filling the boxes would
        // already write back weights while the later boxes do not exist yet.
        edit->setValue(PresenceRating.*f.field);
        connect(edit, &QSpinBox::valueChanged, this, [this] { takePresenceWeights(); });
        grid->addWidget(new QLabel(toQString(f.caption), page), presenceRow, 3);
        grid->addWidget(edit, presenceRow++, 4);
        PresenceWeightEdits.push_back(edit);
    }
    PresenceDefaultsButton = new QPushButton(toQString("Standardwerte f\xFCr Verf\xFCgungsstunden-Gewichte"), page);
    connect(PresenceDefaultsButton, &QPushButton::clicked, this, [this] { SetPresenceWeightDefaults(); });
    grid->addWidget(PresenceDefaultsButton, presenceRow++, 3, 1, 2);
    int row = 1;
    for (const WeightField& f : kWeightFields) {
        auto* edit = new QSpinBox(page);
        edit->setRange(-99, 99);
        // Here, too, setting comes before connecting: takeParameters reads the swap limit and both
        // check boxes, which are created further down.
        edit->setValue(SupervisionSettings.*f.field);
        connect(edit, &QSpinBox::valueChanged, this, [this] { takeParameters(); });
        grid->addWidget(new QLabel(toQString(f.caption), page), row, 0);
        grid->addWidget(edit, row++, 1);
        WeightEdits.push_back(edit);
    }
    SwapLimitEdit = new QSpinBox(page);
    SwapLimitEdit->setRange(-99, 99);
    SwapLimitEdit->setValue(m_swapLimit);
    connect(SwapLimitEdit, &QSpinBox::valueChanged, this, [this] { takeParameters(); });
    grid->addWidget(new QLabel(toQString("Untere Bewertungsgrenze bei Tauschvorschlag"), page), row, 0);
    grid->addWidget(SwapLimitEdit, row++, 1);
    ZeroMaximumBox = new QCheckBox(toQString("Auch Lehrkr\xE4" "fte mit Aufsichtzahl 0 anzeigen"), page);
    ZeroMaximumBox->setChecked(SupervisionSettings.withZeroMaximum);
    TogetherBox = new QCheckBox(toQString("Aufsichten und Verf\xFCgungsstunden gemeinsam bewerten"), page);
    TogetherBox->setChecked(SupervisionSettings.together);
    connect(ZeroMaximumBox, &QCheckBox::toggled, this, [this] { takeParameters(); });
    connect(TogetherBox, &QCheckBox::toggled, this, [this] { takeParameters(); });
    grid->addWidget(ZeroMaximumBox, row++, 0, 1, 2);
    grid->addWidget(TogetherBox, row++, 0, 1, 2);
    // The two halves have different numbers of rows. The stretch goes below the longer one and
    // keeps both at the top.
    grid->setRowStretch(std::max(row, presenceRow), 1);
    return page;
}

void TAufform::takePresenceWeights()
{
    // Every edit writes all eight, so that the rating never mixes old and new values.
    for (std::size_t i = 0; i < PresenceWeightEdits.size(); ++i)
        PresenceRating.*kPresenceWeightFields[i].field = PresenceWeightEdits[i]->value();
}

void TAufform::SetPresenceWeightDefaults()
{
    // A default-constructed PresenceWeights carries the standard values.
    PresenceRating = PresenceWeights{};
    for (std::size_t i = 0; i < PresenceWeightEdits.size(); ++i) {
        // The signal must stay blocked. Otherwise the first setValue would call
        // takePresenceWeights, which writes the old values of the remaining boxes over the
        // defaults just set.
        const QSignalBlocker quiet(PresenceWeightEdits[i]);
        PresenceWeightEdits[i]->setValue(PresenceRating.*kPresenceWeightFields[i].field);
    }
}

void TAufform::takeParameters()
{
    for (std::size_t i = 0; i < WeightEdits.size(); ++i)
        SupervisionSettings.*kWeightFields[i].field = WeightEdits[i]->value();
    m_swapLimit = SwapLimitEdit->value();
    SupervisionSettings.withZeroMaximum = ZeroMaximumBox->isChecked();
    SupervisionSettings.together = TogetherBox->isChecked();
    // The common rating is held in two places, and both are set here so that they agree after each
    // change.
    Settings.Gemeinsam = SupervisionSettings.together;
}

// --- standby hours ---

QWidget* TAufform::buildPresencePage()
{
    auto* page = new QWidget(this);
    auto* layout = new QHBoxLayout(page);
    auto* left = new QVBoxLayout;
    auto* displayGroup = new QGroupBox(toQString("Was wird angezeigt und bearbeitet?"), page);
    auto* displayLayout = new QVBoxLayout(displayGroup);
    const char* displays[] = {"Zahl der Pr\xE4senzlehrkr\xE4" "fte pro Stunde", "Gewicht einer Verf\xFCgungsstunde (1x, 2x,..)",
                              "Aktuelle Verf\xFCgungsstundenverteilung", "Weitere m\xF6gliche Lehrkraft", "Dringlichkeit"};
    for (int i = 0; i < 5; ++i) {
        auto* r = new QRadioButton(toQString(displays[i]), displayGroup);
        displayLayout->addWidget(r);
        DemandDisplays.push_back(r);
        // A change sends toggled twice, from the button going off and from the one going on; just
        // the latter names the new display. The loop index is the number that SetDemandDisplay
        // expects.
        connect(r, &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                SetDemandDisplay(i);
        });
    }
    DemandGrid = new QTableWidget(page);
    // This table uses real headers, so its cells start at 0: column plus 1 is the day and row plus
    // 1 the period. The duty grid, by contrast, has two heading rows among its cells.
    connect(DemandGrid, &QTableWidget::cellClicked, this, [this](int row, int col) {
        SelectPresenceSlot(slotOf(m_plan, static_cast<std::size_t>(col + 1), row + 1));
    });
    connect(DemandGrid, &QTableWidget::cellDoubleClicked, this, [this](int row, int col) {
        ListSlotCandidates(slotOf(m_plan, static_cast<std::size_t>(col + 1), row + 1));
    });
    connect(DemandGrid, &QTableWidget::cellChanged, this, [this](int row, int col) {
        if (!m_refreshing)
            EditDemandCell(col, row, fromQString(DemandGrid->item(row, col)->text()));
    });
    left->addWidget(displayGroup);
    left->addWidget(new QLabel(toQString("Durch einen Dopplelklick auf eine Stunde wird eine Liste m\xF6glicher "
                                         "Lehrkr\xE4" "fte f\xFCr diese Verf\xFCgungsstunde erstellt"), page));
    left->addWidget(DemandGrid, 1);
    auto* balance = new QGroupBox(toQString("Bilanz"), page);
    auto* balanceLayout = new QGridLayout(balance);
    BalanceDemand = new QLabel(balance);
    BalanceCapacity = new QLabel(balance);
    balanceLayout->addWidget(new QLabel(toQString("Noch ben\xF6tigte Verf\xFCgungsstunden:"), balance), 0, 0);
    balanceLayout->addWidget(BalanceDemand, 0, 1);
    balanceLayout->addWidget(new QLabel(toQString("Offene Kapazit\xE4ten:"), balance), 1, 0);
    balanceLayout->addWidget(BalanceCapacity, 1, 1);
    auto* refreshButton = new QPushButton(toQString("Aktualisieren"), balance);
    connect(refreshButton, &QPushButton::clicked, this, [this] { updateBalance(); });
    balanceLayout->addWidget(refreshButton, 2, 0, 1, 2);
    left->addWidget(balance);
    AutomaticButton = new QPushButton(toQString("Automatische Vergabe starten"), page);
    connect(AutomaticButton, &QPushButton::clicked, this, [this] {
        AssignPresencesAutomatically(m_plan);
        // Afterwards the first slot is selected and display 2 shows the distribution just made.
        m_presenceSlot = 1;
        SetDemandDisplay(2);
        updateStatus();
    });
    left->addWidget(AutomaticButton);
    auto* clearButton = new QPushButton(toQString("Alle Verf\xFCgungsstunden l\xF6schen"), page);
    connect(clearButton, &QPushButton::clicked, this, [this] {
        if (!ConfirmYesNo("Wirklich alle Pr\xE4senzen l\xF6schen?"))
            return;
        for (std::size_t t = 1; t <= m_plan.LehrerZahl; ++t)
            for (std::size_t s = 1; s <= m_plan.SlotZahl && s <= kMaxSlots; ++s)
                RemovePresence(m_plan, t, s);
        m_presenceSlot = 1;
        RefreshPresencePage();
    });
    left->addWidget(clearButton);
    auto* special = new QGroupBox(toQString("Welche Sonderstunde wird verwendet?"), page);
    auto* specialLayout = new QVBoxLayout(special);
    for (const char* caption : {"Verf\xFCgungsstunde (empfohlen)", "Pr\xE4senz"}) {
        auto* r = new QRadioButton(toQString(caption), special);
        specialLayout->addWidget(r);
        SpecialHourChoice.push_back(r);
    }
    SpecialHourChoice[0]->setChecked(true);
    // One connection is enough: the two buttons exclude each other, so this one reports on when it
    // is chosen and off when the other is. Hours are then counted anew for the other special hour,
    // and candidates worked out for the previous one are dropped.
    connect(SpecialHourChoice[1], &QRadioButton::toggled, this, [this](bool on) {
        PresenceSpecialHour = on ? kEintragPraesenz : -12;
        RecountPresences(m_plan);
        m_slotCandidates.clear();
        CandidateList->clear();
        RefreshPresencePage();
    });
    left->addWidget(special);
    auto* other = new QGroupBox(toQString("Sonstiges"), page);
    auto* otherLayout = new QVBoxLayout(other);
    OtherTabs = new QTabWidget(other);
    otherLayout->addWidget(OtherTabs);
    auto* infos = new QLabel(toQString(kPresenceInfoText), OtherTabs);
    infos->setWordWrap(true);
    infos->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    OtherTabs->addTab(infos, toQString("Infos"));
    auto* defaults = new QWidget(OtherTabs);
    auto* defaultsLayout = new QGridLayout(defaults);
    DefaultDemandEdit = new QSpinBox(defaults);
    DefaultDemandEdit->setRange(0, 8);
    DefaultMaximumEdit = new QSpinBox(defaults);
    DefaultMaximumEdit->setRange(0, 30);
    auto* demandButton = new QPushButton(toQString("Pr\xE4senzlehrkr\xE4" "fte pro Stunde als Standardwert vorgeben"), defaults);
    auto* maximumButton = new QPushButton(toQString("Verf\xFCgungsstunden pro Lehrkraft als Standardwert vorgeben"), defaults);
    defaultsLayout->addWidget(DefaultDemandEdit, 0, 0);
    defaultsLayout->addWidget(demandButton, 0, 1);
    defaultsLayout->addWidget(DefaultMaximumEdit, 1, 0);
    defaultsLayout->addWidget(maximumButton, 1, 1);
    connect(demandButton, &QPushButton::clicked, this, [this] {
        for (std::size_t slot = 1; slot <= m_plan.SlotZahl && slot <= kMaxSlots; ++slot) {
            // The default overwrites the demand of each slot and also sets its weight back to 1,
            // so individual entries made before are lost.
            m_plan.SlotVorgaben[slot].Bedarf = static_cast<std::uint16_t>(DefaultDemandEdit->value());
            m_plan.SlotVorgaben[slot].Gewicht = 1;
        }
        RefreshPresencePage();
    });
    connect(maximumButton, &QPushButton::clicked, this, [this] {
        for (std::size_t t = 1; t <= m_plan.LehrerZahl; ++t)
            if (TLehrer* l = m_plan.teacher(t))
                l->MaxVerfuegungsstunden = static_cast<std::uint8_t>(DefaultMaximumEdit->value());
        RefreshPresencePage();
    });
    OtherTabs->addTab(defaults, toQString("Vorgaben"));
    left->addWidget(other);
    layout->addLayout(left, 2);

    // Row r stands for teacher r + 1. The handlers below depend on this, and the table is
    // therefore not sorted.
    PresenceTeachers = makeTable(page, {"Lehrkraft", "max", "hat", "1.", "2.", "3.", "4."});
    connect(PresenceTeachers, &QTableWidget::cellChanged, this, [this](int row, int col) {
        if (m_refreshing || col != 1)
            return;
        EditPresenceMaximum(static_cast<std::size_t>(row + 1), fromQString(PresenceTeachers->item(row, col)->text()));
    });
    connect(PresenceTeachers, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        ListTeacherSlots(static_cast<std::size_t>(row + 1));
    });
    connect(PresenceTeachers, &QTableWidget::cellClicked, this, [this](int row, int) {
        showPresencePlan(0, static_cast<std::size_t>(row + 1), {});
    });
    // The teacher list and the panel of holders, candidates and plans share one splitter
    // whose two widths the settings keep.
    m_presenceSplitter = new QSplitter(Qt::Horizontal, page);
    m_presenceSplitter->addWidget(PresenceTeachers);
    PresencePlanPanel = new QWidget(m_presenceSplitter);
    m_presenceSplitter->addWidget(PresencePlanPanel);
    layout->addWidget(m_presenceSplitter, 3);

    auto* right = new QVBoxLayout(PresencePlanPanel);
    right->setContentsMargins(0, 0, 0, 0);
    HolderCaption = new QLabel(toQString("Verplante Lehrkr\xE4" "fte:"), page);
    HolderList = new QListWidget(page);
    right->addWidget(HolderCaption);
    right->addWidget(HolderList, 1);
    auto* holderButtons = new QHBoxLayout;
    auto* swapButton = new QPushButton(toQString("Tausch suchen"), page);
    auto* removeButton = new QPushButton(toQString("Entfernen"), page);
    auto* otherButton = new QPushButton(toQString("Andere Lehrkraft"), page);
    holderButtons->addWidget(swapButton);
    holderButtons->addWidget(removeButton);
    holderButtons->addWidget(otherButton);
    right->addLayout(holderButtons);
    connect(swapButton, &QPushButton::clicked, this, [this] { ListHolderExchanges(); });
    connect(removeButton, &QPushButton::clicked, this, [this] { RemoveSelectedHolder(); });
    connect(otherButton, &QPushButton::clicked, this, [this] { ListSlotCandidates(m_presenceSlot); });
    CandidateCaption = new QLabel(toQString("Lehrkr. f\xFCr die Verf\xFCgunsstd. .."), page);
    CandidateList = new QListWidget(page);
    CandidateList->setToolTip(toQString("Mit Doppelklick verplanen"));
    connect(CandidateList, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* i) { TakeSlotCandidate(CandidateList->row(i)); });
    // A candidate's plan shows the slot in question framed in blue.
    connect(CandidateList, &QListWidget::currentRowChanged, this, [this](int row) {
        // Clearing the list reports row -1, which shows nothing new.
        if (row < 0)
            return;
        const auto r = static_cast<std::size_t>(row);
        // The list has two uses. If it holds teachers for a slot, the plan of the teacher in the
        // row is shown with that slot framed; if it holds slots of one teacher, the teacher stays
        // the same and the frame moves.
        if (r < m_slotCandidates.size())
            showPresencePlan(0, m_slotCandidates[r].teacher, {{m_presenceSlot, kBlue}});
        else if (r < m_teacherSlots.size())
            showPresencePlan(0, m_slotsTeacher, {{m_teacherSlots[r].slot, kBlue}});
    });
    connect(HolderList, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && static_cast<std::size_t>(row) < m_holders.size())
            showPresencePlan(0, m_holders[static_cast<std::size_t>(row)], {});
    });
    right->addWidget(CandidateCaption);
    right->addWidget(CandidateList, 1);
    PresencePlan = new teinfachplan3(page);
    PresencePlan->setObjectName("pplan");
    PresencePlan->AttachPlanData(&m_plan, EntityKind::Teachers, nullptr, nullptr, 2, 1);
    PresencePlan->setMinimumHeight(140);
    PresencePlan->setVisible(false);
    right->addWidget(PresencePlan, 1);
    ExchangeList = new QListWidget(page);
    ExchangeList->setToolTip(toQString("Mit Doppelklick Tausch ausf\xFChren"));
    connect(ExchangeList, &QListWidget::itemDoubleClicked, this, [this] { PerformSelectedExchange(); });
    connect(ExchangeList, &QListWidget::currentRowChanged, this, [this](int row) { showExchange(row); });
    right->addWidget(ExchangeList, 1);
    PresencePlan2 = new teinfachplan3(page);
    PresencePlan2->setObjectName("pplan2");
    PresencePlan2->AttachPlanData(&m_plan, EntityKind::Teachers, nullptr, nullptr, 2, 1);
    PresencePlan2->setMinimumHeight(140);
    PresencePlan2->setVisible(false);
    right->addWidget(PresencePlan2, 1);
    auto* doSwap = new QPushButton(toQString("Tausch ausf\xFChren"), page);
    connect(doSwap, &QPushButton::clicked, this, [this] { PerformSelectedExchange(); });
    right->addWidget(doSwap);
    const int listWidth = MainIniFile ? MainIniFile->ReadInteger(kSection, "P11_W", 200) : 200;
    const int planWidth = MainIniFile ? MainIniFile->ReadInteger(kSection, "P1_W", 200) : 200;
    m_presenceSplitter->setSizes({std::max(listWidth, 40), std::max(planWidth, 40)});
    return page;
}

void TAufform::SetDemandDisplay(int display)
{
    m_demandDisplay = std::clamp(display, 0, 4);
    // When the call comes from code and not from the button, checking the button sends toggled and
    // so enters this method once more. The inner call finds the button checked, so it goes no
    // deeper.
    if (!DemandDisplays[static_cast<std::size_t>(m_demandDisplay)]->isChecked())
        DemandDisplays[static_cast<std::size_t>(m_demandDisplay)]->setChecked(true);
    RefreshPresencePage();
}

void TAufform::RefreshPresencePage()
{
    m_refreshing = true;
    RecountPresences(m_plan);
    const int days = m_plan.TageZahl, periods = m_plan.StundenProTag;
    PresencePlanningLists lists;
    // The planning lists cover the whole plan and are needed just by displays 3 and 4, so the
    // other displays do without the work.
    if (m_demandDisplay >= 3)
        BuildAllPresenceLists(m_plan, lists);
    DemandGrid->setColumnCount(days);
    DemandGrid->setRowCount(periods);
    QStringList dayNames, periodNames;
    for (int d = 1; d <= days; ++d)
        dayNames << toQString(m_plan.Tage[d].Kuerzel.str());
    for (int p = 1; p <= periods; ++p)
        periodNames << toQString(periodName(m_plan, p));
    DemandGrid->setHorizontalHeaderLabels(dayNames);
    DemandGrid->setVerticalHeaderLabels(periodNames);
    for (int d = 1; d <= days; ++d)
        for (int p = 1; p <= periods; ++p) {
            const std::size_t s = slotOf(m_plan, d, p);
            std::string text;
            QColor background = Qt::white;
            if (m_demandDisplay == 0)
                text = std::to_string(s ? GetPresenceDemand(m_plan, s) : 0);
            else if (m_demandDisplay == 1)
                text = std::to_string(s ? GetPresenceWeight(m_plan, s) : 0);
            else if (s && m_demandDisplay == 3) {
                if (!lists.bySlot[s].empty())
                    text = shortName(m_plan, lists.bySlot[s][0].teacher) + "(" +
                           std::to_string(lists.bySlot[s][0].rating) + ")";
            } else if (s && m_demandDisplay == 4) {
                const PresenceUrgency u = RatePresenceSlotUrgency(m_plan, lists, s, -200);
                // Shows the total urgency with its three parts in brackets, in the order scarcity,
                // best share, few candidates.
                text = std::to_string(u.urgency) + "(" + std::to_string(u.scarcity) + "|" + std::to_string(u.bestShare) +
                       "|" + std::to_string(u.fewCandidates) + ")";
            } else if (s) {
                text = ListPresenceTeachers(m_plan, s);
                const std::size_t held = ListPresenceHolders(m_plan, s).size();
                const std::size_t demand = static_cast<std::size_t>(GetPresenceDemand(m_plan, s));
                // Compares the number of holders with the demand: too few colours the cell red,
                // too many cyan, and an exact match leaves it white.
                if (held < demand)
                    background = Qt::red;
                else if (held > demand)
                    background = Qt::cyan;
            }
            // Demand and weight can be typed; the other three displays are computed. A day without
            // this period gives no slot and thus nothing to edit.
            QTableWidgetItem* cell = item(text, s != 0 && m_demandDisplay < 2);
            cell->setForeground(m_demandDisplay == 0 ? Qt::red : m_demandDisplay == 1 ? Qt::darkGreen : Qt::black);
            cell->setBackground(background);
            DemandGrid->setItem(p - 1, d - 1, cell);
        }
    m_refreshing = false;
    refreshPresenceTeachers();
    // Selecting the slot again renews the list of its holders, which may have changed through the
    // edit that led here.
    SelectPresenceSlot(m_presenceSlot);
    updateBalance();
}

void TAufform::refreshPresenceTeachers()
{
    m_refreshing = true;
    const bool together = SupervisionSettings.together;
    const int minWeight = GetMinPresenceWeight(m_plan);
    PresenceTeachers->setRowCount(m_plan.LehrerZahl);
    for (std::size_t t = 1; t <= m_plan.LehrerZahl; ++t) {
        const TLehrer* l = m_plan.teacher(t);
        if (!l)
            continue;
        const int row = static_cast<int>(t - 1);
        // With common rating, the limits for duties and standby hours are added, and the duties
        // already held count as used. Otherwise the standby hours are considered on their own.
        const int maximum = l->MaxVerfuegungsstunden + (together ? l->MaxAufsichten : 0);
        int held = together ? SumTeacherSupervisionCount(m_plan, t, 0) : 0;
        int col = 3;
        // The hour cells are emptied first, because a teacher may now have fewer hours than at the
        // last display.
        for (int c = 3; c < PresenceTeachers->columnCount(); ++c)
            PresenceTeachers->setItem(row, c, item({}));
        for (std::size_t s = 1; s <= m_plan.SlotZahl && s <= kMaxSlots; ++s) {
            if (l->Plan[s] != PresenceSpecialHour)
                continue;
            const int weight = GetPresenceWeight(m_plan, s);
            held += weight;
            // A teacher with more than four hours makes the table wider. The fifth hour falls in
            // column 7 and gets the heading 7 - 2 = 5.
            if (col >= PresenceTeachers->columnCount()) {
                PresenceTeachers->setColumnCount(col + 1);
                PresenceTeachers->setHorizontalHeaderItem(col, new QTableWidgetItem(QString::number(col - 2) + QLatin1Char('.')));
            }
            QTableWidgetItem* cell = item(FormatSlotShortLabel(m_plan, s) + (weight != 1 ? " (" + std::to_string(weight) + ")" : ""));
            const int rating = RatePresence(m_plan, t, s);
            if (rating < -20)
                cell->setBackground(Qt::red);
            else if (rating < -8)
                cell->setBackground(QColor(255, 0, 255));
            PresenceTeachers->setItem(row, col++, cell);
        }
        QTableWidgetItem* name = item(GetTeacherFullName(m_plan, t));
        // Room for another hour: lime when some are held, green when none; red when over.
        if (maximum >= minWeight + held)
            name->setBackground(held > 0 ? QColor(0, 255, 0) : QColor(0, 128, 0));
        else if (maximum < held)
            name->setBackground(Qt::red);
        PresenceTeachers->setItem(row, 0, name);
        PresenceTeachers->setItem(row, 1, item(std::to_string(maximum), true));
        PresenceTeachers->setItem(row, 2, item(std::to_string(held)));
    }
    m_refreshing = false;
}

void TAufform::EditPresenceMaximum(std::size_t teacher, const std::string& text)
{
    TLehrer* l = m_plan.teacher(teacher);
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (l && !text.empty() && *end == 0 && v >= 0 && v <= 255) {
        long value = v;
        // With common rating the cell shows the sum of both limits, so the duty limit is taken off
        // again before storing. With 2 duties allowed, typing 5 stores 3 and typing 1 stores 0.
        if (SupervisionSettings.together)
            value = std::max(0L, v - l->MaxAufsichten);
        l->MaxVerfuegungsstunden = static_cast<std::uint8_t>(std::min(value, 255L));
    }
    refreshPresenceTeachers();
    updateBalance();
}

void TAufform::ListTeacherSlots(std::size_t teacher)
{
    if (!m_plan.teacher(teacher))
        return;
    // The candidate list can hold teachers or slots, and an empty m_slotCandidates is the sign for
    // slots. It must be cleared here, or TakeSlotCandidate would read the wrong list.
    m_slotCandidates.clear();
    m_teacherSlots = CollectTeacherPresenceSlots(m_plan, teacher);
    m_slotsTeacher = teacher;
    CandidateCaption->setText(toQString("Verf.std. f\xFCr " + GetTeacherFullName(m_plan, teacher)));
    CandidateList->clear();
    for (const PresenceCandidate& c : m_teacherSlots)
        CandidateList->addItem(toQString(FormatSlotShortLabel(m_plan, c.slot) + " (" + std::to_string(c.rating) + ")"));
}

void TAufform::EditDemandCell(int col, int row, const std::string& text)
{
    const std::size_t s = slotOf(m_plan, static_cast<std::size_t>(col + 1), row + 1);
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    // Takes a whole number from 0 to 8 and writes it to demand or weight, whichever is displayed.
    // In the other displays nothing is stored.
    if (s != 0 && !text.empty() && *end == 0 && v >= 0 && v <= 8) {
        if (m_demandDisplay == 0)
            m_plan.SlotVorgaben[s].Bedarf = static_cast<std::uint16_t>(v);
        else if (m_demandDisplay == 1)
            m_plan.SlotVorgaben[s].Gewicht = static_cast<std::uint16_t>(v);
    }
    // Anything else puts the old value back.
    RefreshPresencePage();
    updateStatus();
}

void TAufform::SelectPresenceSlot(std::size_t slot)
{
    if (slot == 0)
        return;
    m_presenceSlot = slot;
    // Kept in the same order as the lines of the list, so a row leads directly to the teacher.
    m_holders = ListPresenceHolders(m_plan, slot);
    HolderList->clear();
    for (std::size_t t : m_holders)
        HolderList->addItem(toQString(shortName(m_plan, t)));
    HolderCaption->setText(toQString("Verplante Pr\xE4senzen: " + FormatSlotShortLabel(m_plan, slot)));
    // Selecting the first holder also shows that teacher's plan through the list's handler.
    if (!m_holders.empty())
        HolderList->setCurrentRow(0);
}

void TAufform::ListSlotCandidates(std::size_t slot)
{
    if (slot == 0)
        return;
    m_presenceSlot = slot;
    ExchangeList->clear();
    m_exchanges.clear();
    // Counterpart to ListTeacherSlots: the list now holds teachers for one slot, so the slots of a
    // single teacher are dropped. Old exchange proposals go too, since they may belong to another
    // slot.
    m_teacherSlots.clear();
    m_slotCandidates = CollectPresenceCandidates(m_plan, slot, -1000);
    CandidateCaption->setText(toQString("Lehrerliste f\xFCr " + FormatSlotLabel(m_plan, slot)));
    CandidateList->clear();
    for (const PresenceCandidate& c : m_slotCandidates)
        CandidateList->addItem(toQString(GetTeacherFullName(m_plan, c.teacher) + " (" + std::to_string(c.rating) + ")"));
}

void TAufform::TakeSlotCandidate(int row)
{
    // The list holds either the teachers for one slot or the slots for one teacher.
    const std::vector<PresenceCandidate>& list = m_slotCandidates.empty() ? m_teacherSlots : m_slotCandidates;
    if (row < 0 || static_cast<std::size_t>(row) >= list.size())
        return;
    // Copied because the reference points into one of the two lists, and both are cleared below.
    const PresenceCandidate chosen = list[static_cast<std::size_t>(row)];
    SetPresence(m_plan, chosen.teacher, chosen.slot);
    m_presenceSlot = chosen.slot;
    m_slotCandidates.clear();
    m_teacherSlots.clear();
    CandidateList->clear();
    RefreshPresencePage();
    updateStatus();
}

void TAufform::RemoveSelectedHolder()
{
    const int row = HolderList->currentRow();
    if (row < 0 || static_cast<std::size_t>(row) >= m_holders.size())
        return;
    // The teacher is taken from m_holders and the hour from m_presenceSlot; the two belong
    // together because SelectPresenceSlot sets both.
    const std::size_t teacher = m_holders[static_cast<std::size_t>(row)];
    if (!ConfirmYesNo("Die Pr\xE4senz von " + GetTeacherFullName(m_plan, teacher) + " " +
                      FormatSlotShortLabel(m_plan, m_presenceSlot) + " l\xF6schen?"))
        return;
    RemovePresence(m_plan, teacher, m_presenceSlot);
    RefreshPresencePage();
    updateStatus();
}

void TAufform::ListHolderExchanges()
{
    const int row = HolderList->currentRow();
    if (row < 0 || static_cast<std::size_t>(row) >= m_holders.size())
        return;
    const std::size_t teacher = m_holders[static_cast<std::size_t>(row)];
    m_exchanges = CollectPresenceExchanges(m_plan, teacher, m_presenceSlot);
    HolderCaption->setText(toQString("Tauschm\xF6glichkeiten " + shortName(m_plan, teacher) + " " +
                                     FormatSlotShortLabel(m_plan, m_presenceSlot)));
    ExchangeList->clear();
    for (const PresenceExchange& e : m_exchanges) {
        const std::string text = shortName(m_plan, e.teacherA) + " " + FormatSlotShortLabel(m_plan, e.slotS) + " (" +
                                 std::to_string(e.aAtS) + "->" + std::to_string(e.aAtT) + ") <-> " +
                                 shortName(m_plan, e.teacherB) + " " + FormatSlotShortLabel(m_plan, e.slotT) + " (" +
                                 std::to_string(e.bAtT) + "->" + std::to_string(e.bAtS) + ") " + std::to_string(e.gain);
        auto* line = new QListWidgetItem(toQString(text), ExchangeList);
        // An exchange helps a teacher whose rating rises. If A goes from -5 to -2 and B from -3 to
        // -6, just A gains and the line is dark green; yellow means that B alone gains, lime that
        // both do. Without a gain for either, the line stays uncoloured.
        const bool a = e.aAtT > e.aAtS, b = e.bAtS > e.bAtT;
        if (a || b)
            line->setBackground(a && b ? QColor(0, 255, 0) : a ? QColor(0, 128, 0) : QColor(255, 255, 0));
    }
    PresencePlan2->setVisible(!m_exchanges.empty());
    // Selecting the first line shows both plans at once through showExchange.
    if (!m_exchanges.empty())
        ExchangeList->setCurrentRow(0);
}

// A (row's first teacher) in the first plan with S framed maroon and T navy; B in the second
// plan the other way round.
void TAufform::showExchange(int row)
{
    if (row < 0 || static_cast<std::size_t>(row) >= m_exchanges.size())
        return;
    const PresenceExchange& e = m_exchanges[static_cast<std::size_t>(row)];
    showPresencePlan(0, e.teacherA, {{e.slotS, kMaroon}, {e.slotT, kNavy}});
    showPresencePlan(1, e.teacherB, {{e.slotT, kMaroon}, {e.slotS, kNavy}});
}

void TAufform::showPresencePlan(int which, std::size_t teacher, std::vector<std::pair<std::size_t, Color>> extra)
{
    teinfachplan3* view = which == 0 ? PresencePlan : PresencePlan2;
    std::vector<std::pair<std::size_t, Color>>& frames = m_presenceFrames[which];
    // The list of frames is kept per plan view and starts empty, so frames of the teacher shown
    // before do not reappear.
    frames.clear();
    const TLehrer* l = m_plan.teacher(teacher);
    if (!l) {
        view->setVisible(false);
        return;
    }
    view->setVisible(true);
    view->SetKLR(static_cast<int>(teacher));
    view->UpdateView(refresh::Everything);
    for (std::size_t slot = 1; slot <= m_plan.SlotZahl && slot <= kMaxSlots; ++slot)
        if (l->Plan[slot] == PresenceSpecialHour)
            frames.emplace_back(slot, kRed);
    // The extra frames come after the red ones of the hours held. If a slot has both, the extra
    // colour is drawn last and is the one seen.
    frames.insert(frames.end(), extra.begin(), extra.end());
    for (const auto& [slot, colour] : frames)
        view->DrawSlotFrame(static_cast<int>(slot), colour, 2);
}

void TAufform::PerformSelectedExchange()
{
    const int row = ExchangeList->currentRow();
    if (row < 0 || static_cast<std::size_t>(row) >= m_exchanges.size())
        return;
    // A copy, because m_exchanges is cleared before the slot is used again below.
    const PresenceExchange e = m_exchanges[static_cast<std::size_t>(row)];
    PerformPresenceExchange(m_plan, e);
    m_exchanges.clear();
    ExchangeList->clear();
    PresencePlan2->setVisible(false);
    m_presenceSlot = e.slotS;
    RefreshPresencePage();
    updateStatus();
}

void TAufform::updateBalance()
{
    const PresenceBalance b = GetPresenceDemandAndCapacity(m_plan);
    BalanceDemand->setText(QString::number(b.openDemand));
    BalanceCapacity->setText(QString::number(b.capacity));
}

// --- frame ---

void TAufform::pageChanged(int index)
{
    // m_page still holds the page being left. Moving a row within the duty list also calls this
    // method, but with the same index, so no question is asked then.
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
    DeleteAllAction->setText(toQString(places  ? "Alle Orte l\xF6schen"
                                       : times ? "Alle Zeiten l\xF6schen"
                                               : "Alle markierten Aufsichten l\xF6schen"));
    MarkMenu->menuAction()->setVisible((duties && listReady) || grid);
    SwapAction->setVisible(grid);
    SortMenu->menuAction()->setVisible(duties && listReady);
    TeacherSortMenu->menuAction()->setVisible(index == PageTeachers);
    // Without at least one place and one time no duty can be entered, so the list is hidden along
    // with its menus.
    DutyList->setVisible(listReady);
    // Pages are refilled on entering because edits on one page change what another shows: a
    // renamed place, for instance, appears in the duty list and in the grid. The parameters page
    // holds its own widgets and needs no refill.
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
        SortTeachersByNumber();
        break;
    case PagePresence:
        // The automatic assignment rates standby hours on their own only.
        AutomaticButton->setEnabled(!SupervisionSettings.together);
        AutomaticButton->setToolTip(SupervisionSettings.together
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
    // A default size that holds when there is no settings file; otherwise the stored placement may
    // replace it.
    resize(1000, 640);
    if (!MainIniFile)
        return;
    LoadSupervisionRules(*MainIniFile);
    LoadPresenceWeights(*MainIniFile);
    RestoreFormPlacement(*MainIniFile, *this, kSection);
    m_swapLimit = MainIniFile->ReadInteger(kSection, "Tauschgrenze", -5);
    m_planMode = PickerPlanMode(MainIniFile->ReadInteger(kSection, "Planmodus", 2));
    DecodeSelectionSet(m_plan, MainIniFile->ReadString(kSection, "OhneTausch", ""), EntityKind::SupervisionTimes,
                       m_swapExcludedTimes);
}

namespace {

// One entry per table, in the order of the table arrays in applyColumnWidths and saveSettings.
// count has to match the number of default widths in the text.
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

void TAufform::applyColumnWidths()
{
    QTableWidget* grids[] = {PlaceGrid, TimeGrid, DutyList, TeacherGrid, PresenceTeachers};
    for (std::size_t g = 0; g < std::size(kColumnSettings); ++g) {
        const ColumnSetting& c = kColumnSettings[g];
        // The array gets its length from count, not from the stored text, so the widths fit the
        // table whatever the text contains.
        std::vector<std::int16_t> widths(c.count);
        const std::string text = MainIniFile ? MainIniFile->ReadString(c.section, c.key, c.defaults) : c.defaults;
        ParseIntegerListDefaultTen(text, widths);
        m_columnWidths[g] = widths;
        // Lowers the header's smallest width so that narrow columns, such as the 20 pixels of the
        // duty columns, are not widened by Qt.
        grids[g]->horizontalHeader()->setMinimumSectionSize(4);
        for (std::size_t col = 0; col < c.count && static_cast<int>(col) < grids[g]->columnCount(); ++col)
            if (widths[col] > 0)
                grids[g]->setColumnWidth(static_cast<int>(col), widths[col]);
    }
}

void TAufform::saveSettings()
{
    // Called from finished and again from the destructor; the flag makes sure that the file is
    // written once.
    if (m_saved || !MainIniFile)
        return;
    m_saved = true;
    SaveSupervisionRules(*MainIniFile);
    SavePresenceWeights(*MainIniFile);
    SaveFormPlacement(*MainIniFile, *this, kSection);
    MainIniFile->WriteInteger(kSection, "Seite", Pages->currentIndex() + 1);
    // The teacher list keeps the widths it was given; the other grids store what the user set.
    QTableWidget* grids[] = {PlaceGrid, TimeGrid, DutyList, nullptr, PresenceTeachers};
    for (std::size_t g = 0; g < std::size(kColumnSettings); ++g) {
        std::vector<std::int16_t>& widths = m_columnWidths[g];
        if (grids[g])
            for (std::size_t col = 0; col < widths.size() && static_cast<int>(col) < grids[g]->columnCount(); ++col)
                widths[col] = static_cast<std::int16_t>(std::clamp(grids[g]->columnWidth(static_cast<int>(col)), 0, 32767));
        MainIniFile->WriteString(kColumnSettings[g].section, kColumnSettings[g].key, FormatIntegerList(widths));
    }
    // A size of 0 means a collapsed or not yet laid out part. It is not stored, so the part does
    // not come back invisible the next time.
    if (const QList<int> sizes = m_gridSplitter->sizes(); sizes.size() == 2 && sizes[1] > 0)
        MainIniFile->WriteInteger(kSection, "Split1", sizes[1]);
    if (const QList<int> sizes = m_planSplitter->sizes(); sizes.size() == 2 && sizes[1] > 0)
        MainIniFile->WriteInteger(kSection, "Split2", sizes[1]);
    if (const QList<int> sizes = m_presenceSplitter->sizes(); sizes.size() == 2 && sizes[0] > 0 && sizes[1] > 0) {
        MainIniFile->WriteInteger(kSection, "P11_W", sizes[0]);
        MainIniFile->WriteInteger(kSection, "P1_W", sizes[1]);
    }
    MainIniFile->WriteInteger(kSection, "Tauschgrenze", m_swapLimit);
    MainIniFile->WriteInteger(kSection, "Planmodus", m_planMode);
    MainIniFile->WriteString(kSection, "OhneTausch",
                             EncodeSelectionSet(m_plan, m_swapExcludedTimes, EntityKind::SupervisionTimes));
}

void ShowSupervisionWindow(QWidget* owner, tdaten2& plan)
{
    // The window lives on the stack and is passed by address, so the dialog has to be finished
    // before this function returns; its destructor then runs here.
    TAufform window(owner, plan);
    platform::dialogs().modal({kSupervisionWindowName, &window, [&window] { return window.exec(); }});
}

} // namespace korva
