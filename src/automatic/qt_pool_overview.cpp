// The pool overview window.

#include "automatic/qt_pool_overview.h"

#include "automatic/pool_engine.h"
#include "automatic/pool_entry_points.h"
#include "automatic/placement_lists.h"
#include "automatic/qt_automatic_run_window.h"
#include "automatic/qt_pool_ban_box.h"

#include "placement/place_unit.h"
#include "placement/plan_removal.h"

#include "plandata/coupling_rings.h"
#include "plandata/display_colors.h"
#include "plandata/form_placement.h"
#include "plandata/ini_file.h"
#include "plandata/entity_texts.h"
#include "plandata/form_messages.h"
#include "plandata/plain_message.h"
#include "plandata/plan_entries.h"
#include "plandata/predicates.h"
#include "plandata/program_settings.h"
#include "plandata/program_state.h"
#include "plandata/settings_helpers.h"
#include "plandata/tdaten2.h"
#include "plandata/week_grid.h"

#include "planviews/qt_grid_export.h"
#include "planviews/qt_info_window.h"
#include "planviews/qt_manual_window.h"
#include "planviews/qt_placement_overview.h"
#include "planviews/view_services.h"

#include "printing/qt_string_grid_print.h"

#include "platform/dialog_service.h"
#include "platform/qt_colors.h"
#include "platform/qt_text.h"
#include "platform/window_placement.h"

#include <QCloseEvent>
#include <QHelpEvent>
#include <QToolTip>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace korva {

namespace {

// Draws a week grid of the places still possible for one class, one teacher, one unit or the whole
// pool, and lets the user place or ban units from it. m_model holds the mode and the number shown;
// ShowMode sets both, then RecomputeAndDraw lets the model compute and draw fills the table.
// Beside the table, m_values keeps a number per cell, which clicks, menus and hints read back:
// positive for a unit, negative for one shown in brackets. The pool is looked up through openPool
// at each use, so the window works with and without one. Form messages from other windows keep it
// current, and this pointer tracks the single instance.
QPointer<TUeberblickForm> g_overview;

constexpr const char* kOverviewSection = "Ueberblick";
constexpr int kGridWidth = 600;

const QColor kForced(244, 164, 96);
const std::uint32_t kUrgent = 0x4763FF;       // tomato, stored as 0x00BBGGRR
const std::uint32_t kOnlyContinuation = 0x800080; // purple

QString text(std::string_view s) { return platform::toQString(s); }

// A missing unit or a subject number out of range gives an empty text, so the drawing code can
// call this helper and the two below without checks.
std::string subjectShort(const tdaten2& plan, std::size_t unit)
{
    const TEinheit* e = plan.unit(unit);
    return e && e->Fach >= 1 && e->Fach <= plan.FaecherZahl ? std::string(plan.Faecher[e->Fach]->Kuerzel) : "";
}
std::string teacherShort(const tdaten2& plan, std::size_t unit)
{
    const TEinheit* e = plan.unit(unit);
    return e && e->Lehrer >= 1 && e->Lehrer <= plan.LehrerZahl ? std::string(plan.Lehrer[e->Lehrer]->Kuerzel) : "";
}
std::string classShort(const tdaten2& plan, std::size_t unit)
{
    const TEinheit* e = plan.unit(unit);
    return e && plan.schoolClass(e->Klasse) ? std::string(plan.Klassen[e->Klasse]->Kuerzel) : "";
}
// Special lessons stand in a plan as negative numbers: entry -3 reads Sonderstunden[3]. A number
// past the end gives an empty text.
std::string specialShort(const tdaten2& plan, int entry)
{
    const auto n = static_cast<std::size_t>(-entry);
    return n < plan.Sonderstunden.size() ? std::string(plan.Sonderstunden[n].Kuerzel) : "";
}

} // namespace

TUeberblickForm::TUeberblickForm(tdaten2& plan) : m_plan(plan)
{
    setObjectName(QString::fromLatin1(kOverviewWindowName));
    // Closing deletes the window, and the QPointer g_overview then becomes null by itself, so the
    // next call of ShowPoolOverview builds a new one.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("\u00DC" "berblick"));
    auto* central = new QSplitter(Qt::Horizontal, this);
    central->setObjectName(QStringLiteral("Splitter1"));
    uebergrid = new QTableWidget(central);
    uebergrid->setObjectName(QStringLiteral("uebergrid"));
    uebergrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    uebergrid->horizontalHeader()->hide();
    uebergrid->verticalHeader()->hide();
    auto* rightPanel = new QWidget(central);
    auto* right = new QVBoxLayout(rightPanel);
    right->setContentsMargins(0, 0, 0, 0);
    auto* box = new QGroupBox(rightPanel);
    ModusBox = box;
    box->setObjectName(QStringLiteral("ModusBox"));
    auto* boxLayout = new QVBoxLayout(box);
    KlasseRadio = new QRadioButton(QStringLiteral("Klasse"), box);
    LehrerRadio = new QRadioButton(QStringLiteral("Lehrkraft"), box);
    EinheitRadio = new QRadioButton(QStringLiteral("Einzelne Einheit"), box);
    PoolRadio = new QRadioButton(QStringLiteral("\u00DC" "berblick \u00FC" "ber Pooleinheiten"), box);
    std::uint8_t m = 1;
    // The buttons get the modes 1 to 4 in this order, and updatePoolControls picks the button by
    // Modus - 1. Changing the order here means changing it there.
    for (QRadioButton* radio : {KlasseRadio, LehrerRadio, EinheitRadio, PoolRadio}) {
        boxLayout->addWidget(radio);
        // toggled also fires for the button that is switched off, hence the test of on. m_byCode
        // keeps changes made by the program from starting a mode switch. The mode is captured by
        // value, because m moves on in the loop.
        connect(radio, &QRadioButton::toggled, this, [this, radio, m](bool on) {
            if (on && !m_byCode)
                switchMode(m);
        });
        ++m;
    }
    F_L_btn = new QPushButton(QStringLiteral("F\u00E4" "cher anzeigen"), box);
    F_L_btn->setToolTip(QStringLiteral("Anzeige umschalten (Fach bzw. Lehrer)"));
    connect(F_L_btn, &QPushButton::clicked, this, [this] { ToggleTeacherDisplay(); });
    boxLayout->addWidget(F_L_btn);
    right->addWidget(box);
    VKLwertListbox = new QListWidget(rightPanel);
    VKLwertListbox->setObjectName(QStringLiteral("VKLwertListbox"));
    connect(VKLwertListbox, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_byCode)
            listClicked(row);
    });
    right->addWidget(VKLwertListbox, 1);
    // The box receives a function instead of a pointer, since the pool may open or close while
    // this window exists.
    verbotbox = new TPoolBanBox(rightPanel, m_plan, [this] { return openPool(); });
    verbotbox->setStyleSheet(QStringLiteral("QGroupBox#verbotbox { background: lime; }"));
    connect(verbotbox->CloseButton, &QPushButton::clicked, this, &TUeberblickForm::ToggleBanBox);
    verbotbox->hide();
    right->addWidget(verbotbox, 1);
    setCentralWidget(central);
    m_splitter = central;
    // Moving the splitter spreads the grid's width evenly over the day columns.
    connect(central, &QSplitter::splitterMoved, this, [this] { spreadColumns(); });
    connect(uebergrid, &QTableWidget::cellDoubleClicked, this, [this](int r, int c) { ExecuteCell(r, c); });
    // Shows the clicked unit with its placed and weekly hours, such as 3/5. Row 0 and column 0 are
    // excluded because their cells hold day and period numbers, which would otherwise be read as
    // units. The absolute value lets bracketed units through as well.
    connect(uebergrid, &QTableWidget::cellClicked, this, [this](int r, int c) {
        const int v = std::abs(cellValue(r, c));
        if (r > 0 && c > 0 && v > 0 && m_plan.unit(static_cast<std::size_t>(v))) {
            const TEinheit* e = m_plan.unit(static_cast<std::size_t>(v));
            m_panels[0]->setText(text(FormatUnitText(m_plan, v) + " " + std::to_string(e->Verplant) + "/" +
                                      std::to_string(e->Wochenstunden)));
        }
    });

    QMenuBar* bar = menuBar();
    bar->addAction(QStringLiteral("Schlie\u00DF" "en"), this, [this] { close(); });
    QMenu* view = bar->addMenu(QStringLiteral("Anzeige"));
    view->addAction(QStringLiteral("Setzm\u00F6" "glichkeiten in Klasse"), this, [this] { KlasseRadio->setChecked(true); });
    view->addAction(QStringLiteral("Setzm\u00F6" "glichkeiten einer Lehrkraft"), this, [this] { LehrerRadio->setChecked(true); });
    // The radio button carries the state, so the menu entry just checks it. isVisibleTo is also
    // false while the ban box hides the surrounding ModusBox, and the entry then has no effect.
    EinheitAnzeigen = view->addAction(QStringLiteral("Setzm\u00F6" "glichkeiten einer Einheit"), this, [this] {
        if (EinheitRadio->isVisibleTo(this) && EinheitRadio->isEnabled())
            EinheitRadio->setChecked(true);
    });
    PoolAnzeigen = view->addAction(QStringLiteral("\u00DC" "berblick: Alle Einheiten des Pools"), this, [this] {
        if (PoolRadio->isVisibleTo(this) && PoolRadio->isEnabled())
            PoolRadio->setChecked(true);
    });
    QMenu* options = view->addMenu(QStringLiteral("Optionen"));
    Sortieren = options->addAction(QStringLiteral("M\u00F6" "glichkeiten sortieren"));
    Sortieren->setCheckable(true);
    Sortieren->setChecked(true);
    connect(Sortieren, &QAction::triggered, this, [this](bool on) { SetSorting(on); });
    Bereinigen = options->addAction(QStringLiteral("M\u00F6" "glichkeiten automatisch bereinigen"));
    Bereinigen->setCheckable(true);
    connect(Bereinigen, &QAction::triggered, this, [this](bool on) { SetCleanUp(on); });
    NaechsterVorschlag = bar->addAction(QStringLiteral("N\u00E4" "chsten Vorschlag ausf\u00FC" "hren"), this,
                                        [this] { NextProposalClick(); });
    QMenu* automatic = bar->addMenu(QStringLiteral("Vorschl\u00E4" "ge automatisch ausf\u00FC" "hren"));
    AutomatikStarten = automatic->addAction(QStringLiteral("Automatische Ausf\u00FC" "hrung starten"), this, [this] {
        Tpool* pool = openPool();
        if (!pool)
            return;
        // The window hides while the run dialog is used; MsgUeberblick with wparam 2 is what
        // brings it back and redraws it.
        hide();
        ShowAutomatikDialog(*pool, m_plan);
    });
    automatic->addSeparator();
    ProtokollAktivieren = automatic->addAction(QStringLiteral("Protokoll aktivieren"), this, [this] {
        if (Tpool* pool = openPool())
            pool->Protokoll = !pool->Protokoll;
        updateProtocolCaption();
    });
    automatic->addAction(QStringLiteral("Protokoll anzeigen"), this, &TUeberblickForm::ShowProtocol);
    automatic->addAction(QStringLiteral("Protokoll l\u00F6schen"), this, &TUeberblickForm::ClearProtocol);
    ProtokollSpeichern = automatic->addAction(QStringLiteral("Protokoll speichern"), this, &TUeberblickForm::SaveProtocol);
    bar->addAction(QStringLiteral("Verplanungsinfo"), this, &TUeberblickForm::PlacementInfo);
    SetzverboteAnzeigen = bar->addAction(QStringLiteral("Setzverbote anzeigen"), this, &TUeberblickForm::ToggleBanBox);
    QMenu* print = bar->addMenu(QStringLiteral("Drucken"));
    print->addAction(QStringLiteral("Drucken"), this, &TUeberblickForm::PrintGrid);
    print->addAction(QStringLiteral("Excel"), this, &TUeberblickForm::ExportGrid);
    bar->addAction(QStringLiteral("Hilfe"), this, [this] { ShowManualTopic(manualTopic()); });

    GridMenu = new QMenu(this);
    GridMenu->setObjectName(QStringLiteral("GridMenu"));
    MoeglichkeitVerbieten = GridMenu->addAction(QStringLiteral("M\u00F6glichkeit verbieten"), this,
                                                &TUeberblickForm::BanCurrentCell);
    GrunddatenBearbeiten = GridMenu->addAction(QStringLiteral("Einheit in den Grunddaten bearbeiten"), this,
                                               &TUeberblickForm::EditCurrentUnitInBaseData);
    uebergrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(uebergrid, &QTableWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const QModelIndex cell = uebergrid->indexAt(at);
        if (!cell.isValid())
            return;
        // The menu actions work on the table's current cell, so the cell under the mouse has to
        // become current before the menu opens.
        uebergrid->setCurrentCell(cell.row(), cell.column());
        PrepareGridMenu(cell.row(), cell.column());
        GridMenu->popup(uebergrid->viewport()->mapToGlobal(at + QPoint(10, 5)));
    });

    for (int i = 0; i < 4; ++i) {
        m_panels[i] = new QLabel(this);
        statusBar()->addWidget(m_panels[i], i == 3 ? 1 : 0);
    }
    // A QLabel has no click signal, so clicks and hints of the status panels are picked up in
    // eventFilter.
    for (QLabel* panel : m_panels)
        panel->installEventFilter(this);
    uebergrid->viewport()->installEventFilter(this);
    m_panels[0]->setMinimumWidth(250);
    m_panels[1]->setMinimumWidth(180);
    m_panels[2]->setMinimumWidth(250);
    // Writes its state into panel 1 and therefore has to come after the panels are created.
    SetPlanAdaptation(true);

    onFormMessage(MsgPlaeneRefresh, [this](FormMessage&) { RecomputeAndDraw(); });
    onFormMessage(MsgPoolZustand, [this](FormMessage& msg) {
        // Just the two lowest bits count, and they must equal 1: values 1 and 5 pass, while 0, 2
        // and 3 are ignored.
        if ((msg.wparam & 3u) != 1u)
            return;
        // Opening or closing the pool changes what the units mean: back to the class.
        m_byCode = true;
        KlasseRadio->setChecked(true);
        m_byCode = false;
        // The radio button was set under m_byCode, which suppresses its handler, so the mode has
        // to be switched here. If the mode already was the class, the number shown is kept.
        if (m_model.Modus != ueberblick::Klasse)
            switchMode(ueberblick::Klasse);
        updatePoolControls();
        RecomputeAndDraw();
    });
    // The window follows the class or teacher the main plan window changes to.
    onFormMessage(MsgHauptplanGewechselt, [this](FormMessage& msg) {
        Tpool* pool = openPool();
        // The window does not follow while adaptation is off or an automatic run is in progress.
        if (!m_adaptation || (pool && pool->Automatikzustand != 0))
            return;
        // A change is followed if it concerns the kind already shown: wparam 4 for a class in
        // class mode, 5 for a teacher in teacher mode. In the unit and pool modes the display
        // stays.
        const bool toClass = m_model.Modus == ueberblick::Klasse && msg.wparam == 4 && m_plan.schoolClass(msg.lparam);
        const bool toTeacher = m_model.Modus == ueberblick::Lehrer && msg.wparam == 5 && msg.lparam >= 1 &&
                               msg.lparam <= m_plan.LehrerZahl;
        if (!toClass && !toTeacher)
            return;
        // The proposal must be made before ShowMode, because draw marks the proposed cells and
        // writes the proposal into the status bar.
        if (toClass && pool && pool->IsClassInPool(static_cast<std::size_t>(msg.lparam), 2))
            pool->ProposeNextPlacement(static_cast<std::uint16_t>(msg.lparam));
        ShowMode(m_model.Modus, static_cast<std::uint16_t>(msg.lparam), false);
    });
    onFormMessage(MsgEinheitGewaehlt, [this](FormMessage& msg) {
        // A unit chosen elsewhere matters just in unit mode, and its number is checked against the
        // plan before it is taken over.
        if (m_model.Modus == ueberblick::Einheit && msg.wparam > 0 && m_plan.unit(msg.wparam)) {
            m_model.Nummer = static_cast<std::uint16_t>(msg.wparam);
            RecomputeAndDraw();
        }
    });
    onFormMessage(MsgUeberblick, [this](FormMessage& msg) {
        if (msg.wparam == 1)
            close();
        else if (msg.wparam == 2) {
            // Plan and pool may have changed while the window was hidden, so caption and grid are
            // renewed on showing.
            show();
            updateProtocolCaption();
            RecomputeAndDraw();
        }
    });
    // A hidden box can be left out, since ToggleBanBox fills the list again when it opens.
    onFormMessage(MsgSetzverbote, [this](FormMessage&) {
        if (verbotbox->isVisible())
            verbotbox->Refresh();
    });
    resize(900, 420);
    int gridWidth = kGridWidth;
    if (tnewinifile* ini = programState().MainIniFile) {
        RestoreFormPlacement(*ini, *this, kOverviewSection);
        gridWidth = ini->ReadInteger(kOverviewSection, "UeF_links", kGridWidth);
    }
    // Each side asks for at least 40, so a stored width close to or above the window width cannot
    // collapse the right panel.
    m_splitter->setSizes({std::max(40, gridWidth), std::max(40, width() - gridWidth)});
}

TUeberblickForm::~TUeberblickForm() = default;

// Accepts the shared pool when it is open and belongs to this window's plan. In other cases the
// result is null and the window acts as if there were no pool. The pointer is fetched at each use
// and not stored, because the pool can be closed in between.
Tpool* TUeberblickForm::openPool() const
{
    Tpool* pool = automaticServices().Pool;
    return pool && pool->IsOpen() && pool->Plan() == &m_plan ? pool : nullptr;
}

void TUeberblickForm::SetPlanAdaptation(bool on)
{
    m_adaptation = on;
    m_panels[1]->setText(on ? QStringLiteral("Plananpassung aktiv") : QStringLiteral("Plananpassung deaktiviert"));
}

void TUeberblickForm::updatePoolControls()
{
    Tpool* pool = openPool();
    // Sorting and cleaning up are settings for the display without a pool; with one open, the
    // status panels ignore clicks on them too.
    Sortieren->setEnabled(!pool);
    Bereinigen->setEnabled(!pool);
    EinheitRadio->setVisible(pool != nullptr);
    PoolRadio->setVisible(pool != nullptr);
    // Pool mode needs chosen units. The button is shown with an open pool but stays disabled while
    // the set is empty, and the menu entry copies that state below.
    PoolRadio->setEnabled(pool && !IsSetEmpty(pool->ChosenUnits()));
    EinheitAnzeigen->setVisible(pool != nullptr);
    PoolAnzeigen->setVisible(pool != nullptr);
    PoolAnzeigen->setEnabled(PoolRadio->isEnabled());
    NaechsterVorschlag->setEnabled(pool != nullptr);
    AutomatikStarten->setEnabled(pool != nullptr);
    SetzverboteAnzeigen->setEnabled(pool != nullptr);
    ProtokollSpeichern->setEnabled(pool != nullptr);
    updateProtocolCaption();
    F_L_btn->setVisible(m_model.Modus == ueberblick::Klasse);
    // setChecked emits toggled. Without this flag the handler would call switchMode, then
    // ShowMode, and so come back into this method.
    m_byCode = true;
    QRadioButton* radios[] = {KlasseRadio, LehrerRadio, EinheitRadio, PoolRadio};
    if (m_model.Modus >= 1 && m_model.Modus <= 4)
        radios[m_model.Modus - 1]->setChecked(true);
    m_byCode = false;
}

// The one place where mode and number are set together. A number of 0 means "choose one": the
// first unit of the pool in the unit and pool modes, otherwise 1. Controls and list are renewed
// before drawing. The show flag brings the window to the front, which changes made inside the
// window do not need.
void TUeberblickForm::ShowMode(std::uint8_t mode, std::uint16_t number, bool show)
{
    Tpool* pool = openPool();
    // Units cannot be shown without a pool, so the mode falls back to the class. This also
    // guarantees that pool is not null in the search below.
    if ((mode == ueberblick::Einheit || mode == ueberblick::Pool) && !pool)
        mode = ueberblick::Klasse;
    m_model.Modus = mode;
    if ((mode == ueberblick::Einheit || mode == ueberblick::Pool) && number == 0) {
        // Stays 1 if the search finds no unit that belongs to the pool.
        number = 1;
        for (std::size_t u = 1; u <= m_plan.LeiteinheitenZahl; ++u)
            if (pool->IsUnitInPool(static_cast<int>(u), 2)) {
                number = static_cast<std::uint16_t>(u);
                break;
            }
    }
    if (number == 0)
        number = 1;
    m_model.Nummer = number;
    updatePoolControls();
    fillEntityList();
    RecomputeAndDraw();
    if (show) {
        this->show();
        raise();
        activateWindow();
    }
}

// Chooses a fitting number for the new mode. Leaving a unit leads to its own class or teacher:
// from unit 17 with Klasse 4, class mode opens class 4. Between unit mode and pool mode a valid
// unit number is kept.
void TUeberblickForm::switchMode(std::uint8_t mode)
{
    const std::uint8_t old = m_model.Modus;
    std::uint16_t number = m_model.Nummer;
    // From a unit to its class or teacher.
    if ((old == ueberblick::Einheit || old == ueberblick::Pool) && m_plan.unit(number)) {
        if (mode == ueberblick::Klasse)
            number = m_plan.Einheiten[number]->Klasse;
        else if (mode == ueberblick::Lehrer)
            number = m_plan.Einheiten[number]->Lehrer;
    } else if (old != mode && (mode == ueberblick::Einheit || mode == ueberblick::Pool)) {
        // With 0, ShowMode looks for the first unit of the pool.
        number = 0;
    } else if (old != mode) {
        // Class and teacher numbers have nothing to do with each other, so the new mode starts at
        // its first entry.
        number = 1;
    }
    ShowMode(mode, number, false);
}

// Fills the list at the right with classes, teachers or pool units, depending on the mode. Each
// item carries its plan number as user data, because in the unit list, where units outside the
// pool are left out, the row does not tell the number.
void TUeberblickForm::fillEntityList()
{
    // Clearing, adding and selecting rows emit currentRowChanged; the flag keeps listClicked from
    // reacting to them.
    m_byCode = true;
    VKLwertListbox->clear();
    Tpool* pool = openPool();
    const QColor poolColour = platform::toQColor(programState().Colors.PoolUe);
    int selected = 0;
    const auto add = [&](const std::string& label, int value, bool inPool) {
        auto* item = new QListWidgetItem(text(label), VKLwertListbox);
        item->setData(Qt::UserRole, value);
        if (inPool)
            item->setForeground(poolColour);
        // Remembers the row of the number now shown. If it is not in the list, selected stays 0
        // and the first row is highlighted, while m_model.Nummer is left alone.
        if (value == m_model.Nummer)
            selected = VKLwertListbox->count() - 1;
    };
    if (m_model.Modus == ueberblick::Klasse) {
        for (std::size_t k = 1; k <= m_plan.KlassenZahl; ++k)
            add(std::string(m_plan.Klassen[k]->Kuerzel), static_cast<int>(k), pool && pool->IsClassInPool(k, 2));
    } else if (m_model.Modus == ueberblick::Lehrer) {
        for (std::size_t t = 1; t <= m_plan.LehrerZahl; ++t)
            add(std::string(m_plan.Lehrer[t]->Kuerzel), static_cast<int>(t), false);
    } else {
        for (std::size_t u = 1; u <= m_plan.LeiteinheitenZahl; ++u)
            if (pool && pool->IsUnitInPool(static_cast<int>(u), 255))
                add(FormatUnitText(m_plan, static_cast<int>(u)), static_cast<int>(u), true);
    }
    if (VKLwertListbox->count() > 0)
        VKLwertListbox->setCurrentRow(selected);
    m_byCode = false;
}

void TUeberblickForm::listClicked(int row)
{
    // Row -1, sent when the list loses its current row, yields no item.
    QListWidgetItem* item = VKLwertListbox->item(row);
    if (!item)
        return;
    const int value = item->data(Qt::UserRole).toInt();
    if (value <= 0)
        return;
    m_model.Nummer = static_cast<std::uint16_t>(value);
    Tpool* pool = openPool();
    // For a class of the pool the next placement is proposed first, so that the following redraw
    // can mark it.
    if (m_model.Modus == ueberblick::Klasse && pool && pool->IsClassInPool(static_cast<std::size_t>(value), 2))
        pool->ProposeNextPlacement(static_cast<std::uint16_t>(value));
    RecomputeAndDraw();
}

// Sizes the table for the mode and resets m_values with it; the two must have the same shape,
// because cells are found in m_values by row * columns + column.
void TUeberblickForm::setupGrid()
{
    // Unit mode needs one column per day, the other modes five, so that up to five units fit side
    // by side in a slot. Five days then give 5 * 5 + 1 = 26 columns, the first one for the
    // periods.
    m_sub = m_model.Modus == ueberblick::Einheit ? 1 : 5;
    const int rows = m_plan.StundenProTag + 1;
    const int columns = m_plan.TageZahl * m_sub + 1;
    // Deletes the old items, so writeEntry creates new ones without leftover colours.
    uebergrid->clear();
    uebergrid->setRowCount(rows);
    uebergrid->setColumnCount(columns);
    m_values.assign(static_cast<std::size_t>(rows * columns), 0);
    uebergrid->setColumnWidth(0, 40);
    for (int c = 1; c < columns; ++c)
        uebergrid->setColumnWidth(c, m_sub == 1 ? 90 : 32);
}

// Returns 0, read as "no unit", for positions outside the table, including the -1 of a missing
// current cell.
int TUeberblickForm::cellValue(int row, int column) const
{
    const int columns = uebergrid->columnCount();
    if (row < 0 || column < 0 || row >= uebergrid->rowCount() || column >= columns)
        return 0;
    const auto index = static_cast<std::size_t>(row * columns + column);
    return index < m_values.size() ? m_values[index] : 0;
}

// Writes text and colour into the table and the number into m_values in one step, so that what is
// seen and what a click finds agree. The position is not checked here; callers have to stay inside
// the grid.
void TUeberblickForm::writeEntry(int row, int column, const QString& label, std::uint32_t textColor,
                                 const QColor* background, int value)
{
    auto* item = uebergrid->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        uebergrid->setItem(row, column, item);
    }
    item->setText(label);
    item->setForeground(platform::toQColor(textColor));
    // Without a background the cell keeps the one it has, so a later write can change the text
    // alone.
    if (background)
        item->setBackground(*background);
    m_values[static_cast<std::size_t>(row * uebergrid->columnCount() + column)] = value;
}

// Model first, then table: draw reads the slot and unit records that Recompute prepares for the
// current mode and number.
void TUeberblickForm::RecomputeAndDraw()
{
    Tpool* pool = openPool();
    m_model.Recompute(m_plan, pool);
    draw();
}

void TUeberblickForm::draw()
{
    setupGrid();
    const tdaten2& p = m_plan;
    Tpool* pool = openPool();
    const std::uint8_t mode = m_model.Modus;
    const std::uint16_t n = m_model.Nummer;
    const QColor face = palette().color(QPalette::Button);
    const DisplayColors& colours = programState().Colors;
    for (std::size_t d = 1; d <= p.TageZahl; ++d) {
        // The middle column of a day. With five columns, day 2 covers columns 6 to 10 and this
        // gives 1 * 5 + 2 + 1 = 8; with one column per day it gives the day's own column.
        const int mid = static_cast<int>(d - 1) * m_sub + m_sub / 2 + 1;
        writeEntry(0, mid, text(GetWeekdayAbbreviation(static_cast<std::uint8_t>(d))), 0, &face,
                   static_cast<int>(d));
    }
    for (std::size_t h = 1; h <= p.StundenProTag; ++h) {
        const std::string_view name = p.Stunden[h].Kuerzel;
        writeEntry(static_cast<int>(h), 0, name.empty() ? QString::number(h) : text(name), 0, &face,
                   static_cast<int>(h));
    }
    // These flags guard the direct accesses by n below, since the stored number may not exist in
    // the plan.
    const bool validClass = mode == ueberblick::Klasse && p.schoolClass(n);
    const bool validTeacher = mode == ueberblick::Lehrer && n >= 1 && n <= p.LehrerZahl;
    const bool validUnit = (mode == ueberblick::Einheit || mode == ueberblick::Pool) && p.unit(n);
    QString corner;
    QString caption = QStringLiteral("\u00DC" "berblick \u00FC" "ber Verplanungsm\u00F6" "glichkeiten der Pool-Einheiten");
    if (validClass) {
        corner = text(p.Klassen[n]->Kuerzel);
        caption = QStringLiteral("Verplanungsm\u00F6" "glichkeiten in der Klasse ") + corner;
    } else if (validTeacher) {
        corner = text(p.Lehrer[n]->Kuerzel);
        caption = QStringLiteral("Verplanungsm\u00F6" "glichkeiten bei der Lehrkraft ") + corner;
    } else if (mode == ueberblick::Einheit && validUnit) {
        corner = QString::number(n) + QLatin1Char('.');
        caption = QStringLiteral("Verplanungsm\u00F6" "glichkeiten der Einheit ") +
                  text(FormatUnitText(p, n)) + QStringLiteral("  (") + QString::number(n) + QLatin1Char(')');
    }
    // The corner carries the value 0, so nothing can be started from it.
    writeEntry(0, 0, corner, 0, &face, 0);
    setWindowTitle(caption);
    if (mode == ueberblick::Klasse)
        F_L_btn->setText(m_teachers ? QStringLiteral("F\u00E4" "cher anzeigen") : QStringLiteral("Lehrkr\u00E4" "fte anzeigen"));
    const QColor occupied = platform::toQColor(colours.ubcVerplantbc);
    const std::uint32_t listColour = pool ? colours.ubcPool : colours.ubcNichtPool;
    const auto& records = m_model.slotRecords();
    const auto& units = m_model.units();
    for (std::size_t s = 1; s <= p.SlotZahl && s < records.size(); ++s) {
        const int row = p.SlotStunde[s];
        const int first = static_cast<int>(p.SlotTag[s] - 1) * m_sub + 1;
        // Slots whose period or day does not fit into the table are passed over; this keeps the
        // later writeEntry calls inside m_values.
        if (row < 1 || row >= uebergrid->rowCount() || first < 1 || first + m_sub > uebergrid->columnCount())
            continue;
        const TUeberTsMgl& r = records[s];
        // Counts the columns already used in this slot. Each call of put takes one, and the loops
        // stop when k reaches m_sub.
        int k = 0;
        std::vector<std::size_t> shownTeachers;
        const auto put = [&](std::size_t u, const std::string& label, std::uint32_t colour, const QColor* back,
                             int value) {
            writeEntry(row, first + k, text(label), colour, back, value);
            ++k;
            (void)u;
        };
        if (mode == ueberblick::Klasse && validClass) {
            // The class plan holds a negative number for a special lesson, 0 for a free slot and a
            // positive number for a placed unit. Possibilities are listed for free slots; the
            // other two cases finish the slot with continue.
            const int e = p.Klassen[n]->Plan[s];
            if (e < 0) {
                writeEntry(row, first + 1, text(specialShort(p, e)), 0, nullptr, 0);
                continue;
            }
            if (e > 0) {
                // The whole slot is painted as occupied with value 0 first; then the second and
                // third cells get subject and teacher together with the unit number, so a click
                // there still finds the unit.
                for (int c = 0; c < m_sub; ++c)
                    writeEntry(row, first + c, QString(), colours.ubcverplanttc, &occupied, 0);
                writeEntry(row, first + 1, text(subjectShort(p, e)), colours.ubcverplanttc, &occupied, e);
                writeEntry(row, first + 2, text(teacherShort(p, e)), colours.ubcverplanttc, &occupied, e);
                continue;
            }
            // The units in a slot record count from 1. More than five possibilities do not fit,
            // and the rest are not drawn here.
            for (std::int32_t i = 1; i <= r.Anzahl && k < m_sub; ++i) {
                const auto u = static_cast<std::size_t>(r.Einheiten[static_cast<std::size_t>(i)]);
                const TEinheit* unit = p.unit(u);
                if (!unit)
                    continue;
                if (m_teachers) {
                    // In teacher display a teacher appears once per slot, even with several
                    // possible units there. PrepareGridMenu later offers that teacher's units one
                    // by one.
                    if (std::find(shownTeachers.begin(), shownTeachers.end(), unit->Lehrer) != shownTeachers.end())
                        continue;
                    shownTeachers.push_back(unit->Lehrer);
                }
                // A forced slot gets its own background and keeps the normal text colour. The
                // urgent colour is used if the slot is not forced and the urgency is above 80, so
                // 81 is coloured and 80 is not.
                const bool forced = u < units.size() && IsSetMember(s, units[u].Erzwungen);
                const bool urgent = u < units.size() && units[u].Dringlichkeit > 80;
                put(u, m_teachers ? teacherShort(p, u) : subjectShort(p, u), !forced && urgent ? kUrgent : listColour,
                    forced ? &kForced : nullptr, static_cast<int>(u));
            }
            // The count of further units appears if the slot has no possibility of its own or at
            // least two columns are still free: after three entries 5 - 3 = 2 is enough, after
            // four it is left out. Its value 0 keeps it from being clicked as a unit.
            if (pool && r.Weitere != 0 && (r.Anzahl == 0 || m_sub - k >= 2) && k < m_sub)
                put(0, "+" + std::to_string(r.Weitere), colours.ubcPool, nullptr, 0);
            // Without a pool, units of the Deckmenge follow in brackets. Those possible in this
            // slot in their own right were handled above and are skipped.
            if (!pool && r.Deckzahl > 0)
                for (std::size_t u = 1; u <= p.LeiteinheitenZahl && k < m_sub; ++u) {
                    if (!IsSetMember(u, r.Deckmenge) || (u < units.size() && IsSetMember(s, units[u].Moeglich)))
                        continue;
                    if (m_teachers) {
                        const std::size_t t = p.Einheiten[u]->Lehrer;
                        if (std::find(shownTeachers.begin(), shownTeachers.end(), t) != shownTeachers.end())
                            continue;
                        shownTeachers.push_back(t);
                    }
                    // The special colour marks a slot where a single bracketed unit is all there
                    // is. The negative value written with it tells ExecuteCell to look for the
                    // start of the block.
                    const bool only = r.Anzahl == 0 && r.Deckzahl == 1;
                    put(u, "(" + (m_teachers ? teacherShort(p, u) : subjectShort(p, u)) + ")",
                        only ? kOnlyContinuation : listColour, nullptr, -static_cast<int>(u));
                }
        } else if (mode == ueberblick::Lehrer && validTeacher) {
            const int e = GetTeacherUnitAt(p, n, s);
            if (e < 0) {
                writeEntry(row, first, text(specialShort(p, e)), 0, nullptr, 0);
                continue;
            }
            if (e > 0) {
                // Built like the occupied slot of a class, but with class and subject as the two
                // texts.
                for (int c = 0; c < m_sub; ++c)
                    writeEntry(row, first + c, QString(), colours.ubcverplanttc, &occupied, 0);
                writeEntry(row, first + 1, text(classShort(p, e)), colours.ubcverplanttc, &occupied, e);
                writeEntry(row, first + 2, text(subjectShort(p, e)), colours.ubcverplanttc, &occupied, e);
                continue;
            }
            for (std::int32_t i = 1; i <= r.Anzahl && k < m_sub; ++i) {
                const auto u = static_cast<std::size_t>(r.Einheiten[static_cast<std::size_t>(i)]);
                // A teacher's units may lie partly inside and partly outside the pool, so the
                // colour is decided per unit and not once for the grid.
                const bool inPool = pool && pool->IsUnitInPool(static_cast<int>(u), 255);
                put(u, classShort(p, u), inPool ? colours.ubcPool : colours.ubcNichtPool, nullptr, static_cast<int>(u));
            }
        } else if (mode == ueberblick::Einheit && validUnit && pool) {
            const TEinheit* unit = p.Einheiten[n];
            // The plan entry of the unit's teacher decides whether the slot holds the unit. The
            // coupling is compared instead of the number, because the entry may be another unit of
            // the same coupling. Otherwise a possible slot shows its index from the unit's record.
            const int e = GetTeacherUnitAt(p, unit->Lehrer, s);
            if (e > 0 && AreInSameCoupling(p, static_cast<std::size_t>(e), n))
                writeEntry(row, first, text(FormatUnitText(p, static_cast<int>(n))), colours.ubcverplanttc, &occupied,
                           static_cast<int>(n));
            else if (const TUeRec* rec = pool->UnitRecord(n); rec && pool->IsSlotPossibleForUnit(static_cast<int>(n), static_cast<int>(s)))
                writeEntry(row, first, QStringLiteral(" %1.").arg(rec->FindSlotIndex(s)), colours.ubcPool, nullptr, 0);
        } else if (mode == ueberblick::Pool && pool && !IsSetEmpty(pool->ChosenUnits())) {
            // A class pool labels its units by subject, other pools by class.
            const bool classPool = pool->Kind() == poolart::Klassen;
            for (std::int32_t i = 1; i <= r.Anzahl && k < m_sub; ++i) {
                const auto u = static_cast<std::size_t>(r.Einheiten[static_cast<std::size_t>(i)]);
                put(u, classPool ? subjectShort(p, u) : classShort(p, u), colours.ubcPool, nullptr, static_cast<int>(u));
            }
        }
    }
    // Day headings: the pool's fillable morning hours of a pool class, else how many subjects
    // or teachers have a possibility that day.
    if (mode == ueberblick::Klasse && validClass && m_sub >= 3)
        for (std::size_t d = 1; d <= p.TageZahl; ++d) {
            // The day name stands in the middle, and count and abbreviation go into the two
            // columns to its right. For day 1 these are columns 3, 4 and 5, which is why at least
            // three columns per day are required.
            const int mid = static_cast<int>(d - 1) * m_sub + m_sub / 2 + 1;
            if (pool) {
                const TKlRec* rec = pool->ClassRecord(n);
                if (pool->Kind() == poolart::Klassen && pool->IsClassInPool(n, 2) && rec) {
                    writeEntry(0, mid + 1, QString::number(rec->FuellbarVorm[d]), 0, &face, 0);
                    writeEntry(0, mid + 2, QStringLiteral("St."), 0, &face, 0);
                }
            } else {
                // The sets hold the teachers or subjects of the day, so one with several
                // possibilities on that day counts once.
                const TAuswahlMenge& set = m_teachers ? m_model.DayTeachers(d) : m_model.DaySubjects(d);
                const std::size_t count =
                    CountSetMembers(set, 1, m_teachers ? p.LehrerZahl : p.FaecherZahl);
                writeEntry(0, mid + 1, QString::number(count), 0, &face, 0);
                writeEntry(0, mid + 2, m_teachers ? QStringLiteral("L.") : QStringLiteral("F."), 0, &face, 0);
            }
        }
    m_panels[0]->clear();
    if (pool) {
        m_panels[2]->clear();
        m_panels[3]->clear();
        // The automatic run places units without proposing: a proposal it has placed meanwhile
        // gives way to the next one of that class.
        if (const int stale = pool->ProposedUnit(); stale > 0 && pool->Automatikzustand == 0) {
            // Applies while no automatic run is active. A proposal whose unit no longer exists or
            // whose slot is no longer allowed is replaced here, before unit and slot are read
            // again below for marking.
            const TEinheit* e = p.unit(static_cast<std::size_t>(stale));
            if (!e || !pool->IsSlotAllowedForPoolUnit(stale, pool->ProposedSlot()))
                pool->ProposeNextPlacement(e ? e->Klasse : 0);
        }
        const int proposed = pool->ProposedUnit();
        const std::size_t slot = pool->ProposedSlot();
        // Unit mode is left out, since its free cells carry no unit number that could be compared
        // with the proposal.
        if (proposed > 0 && slot != 0 && p.isValidSlot(slot) && mode != ueberblick::Einheit) {
            const QColor back = platform::toQColor(colours.ubcVorschlag);
            const int row = p.SlotStunde[slot];
            const int first = static_cast<int>(p.SlotTag[slot] - 1) * m_sub + 1;
            // Looks through the columns of the proposed slot and marks the units in the same
            // coupling as the proposal, because the cell may show a partner unit. Bracketed
            // entries are negative and stay unmarked.
            for (int c = first; c < first + m_sub; ++c) {
                const int v = cellValue(row, c);
                if (v > 0 && AreInSameCoupling(p, static_cast<std::size_t>(v), static_cast<std::size_t>(proposed)))
                    if (QTableWidgetItem* item = uebergrid->item(row, c))
                        item->setBackground(back);
            }
            m_panels[2]->setText(QStringLiteral("N\u00E4" "chster Vorschlag: ") + text(FormatUnitText(p, proposed)) +
                                 QStringLiteral(" --> ") + text(FormatSlotShortLabel(p, slot)));
        }
    } else {
        // Without a pool there are no proposals, and the two panels show the switches that a click
        // on them changes.
        m_panels[2]->setText(m_model.Sortieren ? QStringLiteral("M\u00F6" "glichkeitensortierung aktiviert")
                                               : QStringLiteral("M\u00F6" "glichkeitensortierung deaktiviert"));
        m_panels[3]->setText(m_model.Bereinigen ? QStringLiteral(" autom. M\u00F6" "gl.bereinigung aktiviert")
                                                : QStringLiteral(" autom. M\u00F6" "gl.bereinigung deaktiviert"));
    }
}

QString TUeberblickForm::statusText(int panel) const
{
    return panel >= 0 && panel < 4 ? m_panels[panel]->text() : QString();
}

// Places the unit in the double-clicked cell. Day and period come from the position, the unit from
// m_values; headings, empty cells and unit mode are refused. Afterwards the grid is redrawn even
// if the placement failed.
void TUeberblickForm::ExecuteCell(int row, int column)
{
    const tdaten2& p = m_plan;
    if (row < 1 || column < 1 || m_sub < 1 || m_model.Modus == ueberblick::Einheit)
        return;
    // The reverse of the column formula in draw: with five columns per day, column 8 gives 7 / 5 +
    // 1 = day 2.
    const std::size_t day = static_cast<std::size_t>((column - 1) / m_sub + 1);
    std::size_t period = static_cast<std::size_t>(row);
    std::size_t slot = p.slotAt(day, period);
    int v = cellValue(row, column);
    if (slot == 0 || v == 0 || day > p.TageZahl)
        return;
    // The cell of the current occupant is no possibility.
    if (m_model.slotRecords().size() > slot && m_model.slotRecords()[slot].Belegt)
        return;
    // A bracketed unit cannot start in the clicked slot itself, so the start of its block is
    // looked up and used as the slot. If there is none, nothing is placed.
    if (v < 0) {
        slot = m_model.FindBlockStartSlot(p, static_cast<std::size_t>(-v), day, period);
        if (slot == 0)
            return;
        v = -v;
    }
    const TEinheit* unit = p.unit(static_cast<std::size_t>(v));
    if (!unit)
        return;
    // With an open pool the placement goes through the pool as one of its steps. Without one the
    // unit is placed directly in the plan, and the other windows are told if that succeeded.
    if (Tpool* pool = openPool())
        pool->PlaceAsStep(static_cast<int>(unit->Klasse), v, static_cast<int>(slot));
    else if (PlaceUnit(m_plan, static_cast<std::int16_t>(unit->Klasse), kPlanKindClass, v,
                       static_cast<std::uint8_t>(slot), false, 0, programState().Settings))
        BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);
    RecomputeAndDraw();
}

void TUeberblickForm::NextProposalClick()
{
    // The proposal belongs to the class of the main plan window, whichever mode this window
    // shows; a class pool refuses a class outside it with its message.
    Tpool* pool = openPool();
    if (!pool)
        return;
    // The callback may be unset; that counts like class 0, and no proposal is carried out.
    const std::uint16_t shown = automaticServices().PoolShownClass ? automaticServices().PoolShownClass() : 0;
    if (shown == 0)
        return;
    TakeNextProposal(*pool, shown);
    RecomputeAndDraw();
}

std::string TUeberblickForm::manualTopic() const
{
    return openPool() ? "k_pool_anzeige.html" : "k_ueberblick.html";
}

// Switches class mode between subjects and teachers. Beyond the labels this changes what the
// context menu offers and which text the hints give.
void TUeberblickForm::ToggleTeacherDisplay()
{
    m_teachers = !m_teachers;
    RecomputeAndDraw();
}

// Also called by a click on the status panel, so the menu tick is set here. setChecked does not
// emit triggered, so this does not call itself again; SetCleanUp works the same way.
void TUeberblickForm::SetSorting(bool on)
{
    m_model.Sortieren = on;
    Sortieren->setChecked(on);
    RecomputeAndDraw();
}

void TUeberblickForm::SetCleanUp(bool on)
{
    m_model.Bereinigen = on;
    Bereinigen->setChecked(on);
    RecomputeAndDraw();
}

void TUeberblickForm::closeEvent(QCloseEvent* event)
{
    // With an open pool the user decides: Cancel keeps the window, No closes it and leaves the
    // pool open, Yes closes the pool too. The new pool state is announced only if ClosePool
    // succeeds.
    if (Tpool* pool = openPool()) {
        platform::Message question;
        question.text = "Auch den Pool schlie\xDF" "en?";
        question.icon = platform::MessageIcon::Question;
        question.buttons = {platform::Button::Yes, platform::Button::No, platform::Button::Cancel};
        const platform::Button answer = platform::dialogs().message(question);
        if (answer == platform::Button::Cancel) {
            event->ignore();
            return;
        }
        if (answer == platform::Button::Yes && pool->ClosePool())
            BroadcastFormMessage(MsgPoolZustand, 1, 0);
    }
    if (tnewinifile* ini = programState().MainIniFile) {
        // Position and splitter are stored here because the window is deleted once the close is
        // accepted. After a cancelled close nothing is stored.
        SaveFormPlacement(*ini, *this, kOverviewSection);
        ini->WriteInteger(kOverviewSection, "UeF_links", m_splitter->sizes().value(0, kGridWidth));
    }
    // This window's own handler reacts to wparam 1 and 2, so the value 0 reports the closing to
    // others without closing or showing it again.
    BroadcastFormMessage(MsgUeberblick, 0, 1);
    event->accept();
}

// Divides the width left of the splitter evenly, less the period column and 3 pixels. For 600
// pixels and 26 columns this is (600 - 40 - 3) / 25 = 22, and no column gets less than 12.
void TUeberblickForm::spreadColumns()
{
    const int columns = uebergrid->columnCount();
    // A table without day columns would lead to a division by zero below.
    if (columns < 2)
        return;
    const int each = (m_splitter->sizes().value(0) - uebergrid->columnWidth(0) - 3) / (columns - 1);
    for (int c = 1; c < columns; ++c)
        uebergrid->setColumnWidth(c, std::max(12, each));
}

// Opens the overview or reuses the existing one, so that there is one window at a time. The result
// is null for a plan without classes.
TUeberblickForm* ShowPoolOverview(tdaten2& plan, std::uint8_t mode, std::uint16_t number)
{
    if (plan.KlassenZahl == 0)
        return nullptr;
    // The main window enables its button again when the overview closes.
    BroadcastFormMessage(MsgUeberblick, 0, 2);
    // An overview left on another plan refers to data it cannot know is still there.
    if (g_overview && &g_overview->plan() != &plan)
        DiscardPoolOverviewOf(g_overview->plan());
    // An existing window keeps its position and just changes mode and number.
    if (g_overview) {
        g_overview->ShowMode(mode, number, true);
        return g_overview.data();
    }
    g_overview = new TUeberblickForm(plan);
    TUeberblickForm* window = g_overview.data();
    // Below the main plan window (and the strip), as wide as the main window, down to the end of
    // the screen, so that the plans it refers to stay in view.
    const platform::DesktopArea desktop = platform::desktopAreaOf(*window);
    // A stored main window width of 0 means that there is none to follow, and the available
    // desktop area is used.
    const int left = programState().MainWindowWidth > 0 ? programState().MainWindowLeft : desktop.availableLeft;
    const int width = programState().MainWindowWidth > 0 ? programState().MainWindowWidth : desktop.availableWidth;
    // Where the main plan window leaves too little room, the window lies over its lower part,
    // in front.
    const platform::WindowPlacement p = platform::PlacementBelow(
        viewServices().mainPlanWindowBottom + 2, left, std::max(width, 400), 240, desktop, platform::frameOf(*window));
    // The frame is moved before ShowMode makes the window visible, so it appears at its final
    // place.
    platform::moveFrameTo(*window, p.left, p.top, p.width, p.height);
    g_overview->ShowMode(mode, number, true);
    return g_overview.data();
}

// Decides what the overview opens with. An open pool goes first and its kind sets the mode;
// otherwise the main plan window decides, if it is visible. Where no fitting class or teacher is
// known, number 1 is used.
OverviewStart ChooseOverviewStart(const tdaten2& plan, const Tpool* pool, bool mainPlanVisible, bool classGridActive,
                                  std::uint16_t shownClass, std::uint16_t shownTeacher)
{
    if (pool && pool->IsOpen()) {
        // The partitions of the upper school are looked at class by class.
        if (pool->Kind() == poolart::Partitionen)
            return {ueberblick::Klasse, 1};
        // The number 0 leaves the choice to ShowMode, which takes the first unit of the pool.
        if (pool->Kind() != poolart::Klassen)
            return {ueberblick::Pool, 0};
        // A class pool starts with the first class that has a record in it, or with class 1 if
        // none has.
        for (std::size_t k = 1; k <= plan.KlassenZahl; ++k)
            if (pool->ClassRecord(k))
                return {ueberblick::Klasse, static_cast<std::uint16_t>(k)};
        return {ueberblick::Klasse, 1};
    }
    if (!mainPlanVisible)
        return {ueberblick::Klasse, 1};
    if (classGridActive)
        return {ueberblick::Klasse, plan.schoolClass(shownClass) ? shownClass : std::uint16_t{1}};
    // The teacher number is checked against the plan, so a shown teacher of 0 becomes teacher 1.
    return {ueberblick::Lehrer, shownTeacher >= 1 && shownTeacher <= plan.LehrerZahl ? shownTeacher : std::uint16_t{1}};
}

TUeberblickForm* CurrentPoolOverview() { return g_overview.data(); }

// Deletes the window directly instead of closing it, so closeEvent does not run: there is no
// question about the pool, and the window position is not stored. g_overview becomes null through
// the deletion.
void DiscardPoolOverviewOf(const tdaten2& plan)
{
    if (g_overview && &g_overview->plan() == &plan)
        delete g_overview.data();
}

// Reads the pool's own flag, so the caption is right even if the flag was changed elsewhere before
// the call. Without a pool it offers activation.
void TUeberblickForm::updateProtocolCaption()
{
    const Tpool* pool = openPool();
    ProtokollAktivieren->setText(pool && pool->Protokoll ? QStringLiteral("Protokoll ausschalten")
                                                         : QStringLiteral("Protokoll aktivieren"));
}

// Maps a cell back to its plan slot with the same arithmetic as draw: at five columns per day,
// column 11 belongs to day 3. Headings and positions outside the plan give 0.
std::size_t TUeberblickForm::slotOfCell(int row, int column) const
{
    if (row < 1 || column < 1 || m_sub < 1)
        return 0;
    const std::size_t day = static_cast<std::size_t>((column - 1) / m_sub + 1);
    if (day > m_plan.TageZahl || static_cast<std::size_t>(row) > m_plan.StundenProTag)
        return 0;
    return m_plan.slotAt(day, static_cast<std::size_t>(row));
}

void TUeberblickForm::BanCurrentCell()
{
    Tpool* pool = openPool();
    const int row = uebergrid->currentRow();
    const int column = uebergrid->currentColumn();
    // The absolute value allows a bracketed unit to be banned as well.
    const int unit = std::abs(cellValue(row, column));
    if (!pool || unit < 1 || !m_plan.unit(static_cast<std::size_t>(unit)))
        return;
    const TEinheit& e = *m_plan.Einheiten[static_cast<std::size_t>(unit)];
    BroadcastFormMessage(MsgKLZeigen, 512u, e.Lehrer);
    BroadcastFormMessage(MsgKLZeigen, 256u, e.Klasse);
    const std::size_t slot = slotOfCell(row, column);
    // The unit must belong to the pool itself or through its coupling, and the cell must be a real
    // slot, before a ban is set.
    if (slot == 0 || !pool->IsUnitInPoolViaCoupling(unit, 6))
        return;
    pool->BanUnitAtSlot(unit, slot, true, false);
    // The bans are collected before the broadcast, so that windows reacting to it already find the
    // new one.
    pool->CollectBans();
    BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);
}

// The ban box takes the place of the mode buttons and the list in the right panel, so their
// visibility is always switched in opposite directions.
void TUeberblickForm::ToggleBanBox()
{
    const bool show = !verbotbox->isVisible();
    verbotbox->setVisible(show);
    ModusBox->setVisible(!show);
    VKLwertListbox->setVisible(!show);
    SetzverboteAnzeigen->setText(show ? QStringLiteral("Setzverbotsliste schlie\u00DF" "en")
                                      : QStringLiteral("Setzverbotsliste anzeigen"));
    // The list is filled on opening, which catches up on changes that the MsgSetzverbote handler
    // ignored while the box was hidden.
    if (show)
        verbotbox->Refresh();
    else
        verbotbox->List->clear();
}

// Adapts the menu to the cell before it opens. A pool offers banning, its absence offers editing
// the base data, and in class mode with teachers shown there is an extra placement entry per
// matching unit.
void TUeberblickForm::PrepareGridMenu(int row, int column)
{
    // The placement entries of the last cell have to go first, or they would pile up with each
    // opening. deleteLater postpones the deletion in case such an action is still being handled.
    for (QAction* item : m_placeItems) {
        GridMenu->removeAction(item);
        item->deleteLater();
    }
    m_placeItems.clear();
    Tpool* pool = openPool();
    MoeglichkeitVerbieten->setVisible(pool != nullptr);
    GrunddatenBearbeiten->setVisible(pool == nullptr);
    GrunddatenBearbeiten->setEnabled(static_cast<bool>(viewServices().baseDataEditor));
    const int unit = cellValue(row, column);
    const std::size_t slot = slotOfCell(row, column);
    // Headings, empty cells and bracketed units get no entries for a specific unit.
    if (unit < 1 || slot == 0 || !m_plan.unit(static_cast<std::size_t>(unit)))
        return;
    const TEinheit& e = *m_plan.Einheiten[static_cast<std::size_t>(unit)];
    if (m_model.Modus == ueberblick::Klasse && m_teachers) {
        std::vector<std::uint16_t> list;
        std::size_t extra = 0;
        ListPossibleUnitsAtSlot(m_plan, 1, m_model.Nummer, 100, list, extra, false, slot);
        // The first element holds the count and the units follow from index 1: {2, 14, 20} stands
        // for the units 14 and 20.
        const std::size_t count = list.empty() ? 0 : list[0];
        // The loop also checks the real length of the list and stops after 39 entries, which
        // limits the size of the menu.
        for (std::size_t i = 1; i <= count && i < list.size() && m_placeItems.size() < 39; ++i) {
            const std::uint16_t w = list[i];
            const TEinheit* candidate = m_plan.unit(w);
            // In teacher display a cell stands for all possible units of that teacher in the slot,
            // so the menu lists that teacher's units and leaves out the others.
            if (!candidate || candidate->Lehrer != e.Lehrer)
                continue;
            QAction* item = GridMenu->addAction(text(FormatUnitText(m_plan, w) + " " + std::to_string(candidate->Verplant) +
                                                     "/" + std::to_string(candidate->Wochenstunden) + "  " +
                                                     FormatSlotLabel(m_plan, slot) + " verplanen"));
            // Unit and slot are copied into the handler, because the list is gone when the entry
            // is chosen. The unit is looked up again at that time.
            connect(item, &QAction::triggered, this, [this, w, slot] {
                const TEinheit* placed = m_plan.unit(w);
                if (placed && PlaceUnit(m_plan, static_cast<std::int16_t>(placed->Klasse), kPlanKindClass, w,
                                        static_cast<std::uint8_t>(slot), false, 0, programState().Settings))
                    BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);
                RecomputeAndDraw();
            });
            m_placeItems.push_back(item);
        }
    } else {
        MoeglichkeitVerbieten->setText(text(FormatUnitShortText(m_plan, unit) + " f\xFCr " +
                                            FormatSlotLabel(m_plan, slot) + " verbieten"));
    }
}

void TUeberblickForm::ShowProtocol()
{
    // Without a pool the window opens with an empty protocol.
    const Tpool* pool = openPool();
    ShowInfoWindow(pool ? pool->ProblemProtocol() : std::vector<std::string>{}, "Protokoll Poolverplanung");
}

void TUeberblickForm::ClearProtocol()
{
    if (Tpool* pool = openPool())
        pool->ClearProblemProtocol();
}

void TUeberblickForm::SaveProtocol()
{
    const Tpool* pool = openPool();
    std::string file;
    std::string error;
    // The conditions run from left to right: without a pool no file name is asked for, and a
    // cancelled question writes nothing. A message appears just when writing fails.
    if (pool && AskTextFileName(this, kProtocolFileDialogName, true, file) &&
        !WriteProtocolFile(PathFromSettingsText(file), pool->ProblemProtocol(), error))
        ShowPlainMessage(error);
}

void TUeberblickForm::PlacementInfo()
{
    const Tpool* pool = openPool();
    // A pool whose kind is not 0 opens the overview without a class number. Otherwise the class of
    // the main plan window is passed, or this window's own number if the callback is not set.
    if (pool && pool->Kind() != 0)
        ShowPlacementOverview(nullptr, m_plan, 0, 2);
    else
        ShowPlacementOverview(this, m_plan, automaticServices().PoolShownClass ? automaticServices().PoolShownClass() : m_model.Nummer, 1);
}

void TUeberblickForm::PrintGrid()
{
    // Prints a snapshot of the table as it stands, with the mode and labels now shown; the export
    // below uses the same snapshot.
    const platform::FileResult printed = PrintStringGrid(SnapshotOfTable(*uebergrid), 1);
    if (!printed.ok)
        ShowPlainMessage(printed.error);
}

void TUeberblickForm::ExportGrid() { ExportGridToExcel(this, SnapshotOfTable(*uebergrid), "Pool", "Pool"); }

// Panel 0 shows the proposal in the main plan, panel 1 switches the adaptation, and panels 2 and 3
// switch sorting and cleaning up. The last two react just without a pool, as their menu entries
// do.
void TUeberblickForm::StatusPanelClick(int panel)
{
    Tpool* pool = openPool();
    switch (panel) {
    case 0:
        if (pool && pool->ProposedUnit() > 0 && pool->ProposedSlot() != 0)
            if (const TEinheit* e = m_plan.unit(pool->ProposedUnit())) {
                // The slot is added to the 512 of the teacher message, so slot 14 is sent as 526.
                // The class message after it carries no slot.
                BroadcastFormMessage(MsgKLZeigen, 512u + pool->ProposedSlot(), e->Lehrer);
                BroadcastFormMessage(MsgKLZeigen, 256u, e->Klasse);
            }
        break;
    case 1:
        SetPlanAdaptation(!m_adaptation);
        break;
    case 2:
        if (!pool)
            SetSorting(!m_model.Sortieren);
        break;
    case 3:
        if (!pool)
            SetCleanUp(!m_model.Bereinigen);
        break;
    default:
        break;
    }
}

QString TUeberblickForm::StatusPanelHint(int panel) const
{
    // Panels 2 and 3 have no hint while a pool is open, since clicking them has no effect then. An
    // empty text makes eventFilter hide the tooltip.
    const bool pool = openPool() != nullptr;
    switch (panel) {
    case 1:
        return QStringLiteral("Automatische Anpassung der Klassen/Lehrer-Anzeige im Hauptplan\rDurch Anklicken umschalten.");
    case 2:
        return pool ? QString() : QStringLiteral("Die angezeigten M\u00F6glichkeiten k\u00F6nnen sortiert werden.\rDurch Anklicken umschalten.");
    case 3:
        return pool ? QString()
                    : QStringLiteral("Die Anzeige kann auf echte M\u00F6glichkeiten reduziert werden.\rDurch Anklicken umschalten.");
    default:
        return {};
    }
}

QString TUeberblickForm::CellHint(int row, int column)
{
    const int unit = cellValue(row, column);
    const std::size_t slot = slotOfCell(row, column);
    // Bracketed units have negative numbers and therefore get no hint; headings are excluded by
    // slot 0.
    if (unit <= 0 || slot == 0)
        return {};
    return text(m_model.CellHint(m_plan, openPool(), m_teachers, static_cast<std::size_t>(unit), slot));
}

// Handles the clicks and hints of the status panels and the hints of the grid. Tooltip events are
// answered with true, so Qt does not process them further; other events, mouse presses included,
// go on to the base class.
bool TUeberblickForm::eventFilter(QObject* watched, QEvent* event)
{
    for (int i = 0; i < 4; ++i)
        if (watched == m_panels[i]) {
            if (event->type() == QEvent::MouseButtonPress)
                StatusPanelClick(i);
            else if (event->type() == QEvent::ToolTip) {
                const QString hint = StatusPanelHint(i);
                const auto* help = static_cast<QHelpEvent*>(event);
                if (hint.isEmpty())
                    QToolTip::hideText();
                else
                    QToolTip::showText(help->globalPos() + QPoint(0, 5), hint, m_panels[i]);
                return true;
            }
            return FormWindow<QMainWindow>::eventFilter(watched, event);
        }
    if (watched == uebergrid->viewport() && event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        // The filter sits on the viewport, so the event position is already in the coordinates
        // that indexAt expects.
        const QModelIndex cell = uebergrid->indexAt(help->pos());
        const QString hint = cell.isValid() ? CellHint(cell.row(), cell.column()) : QString();
        if (hint.isEmpty())
            QToolTip::hideText();
        else // twice the usual time: the hints are long
            QToolTip::showText(help->globalPos() + QPoint(10, 1), hint, uebergrid->viewport(),
                               uebergrid->visualRect(cell), 20000);
        return true;
    }
    return FormWindow<QMainWindow>::eventFilter(watched, event);
}

void TUeberblickForm::EditCurrentUnitInBaseData()
{
    // Repeats the conditions under which PrepareGridMenu shows and enables the entry, so a direct
    // call with an open pool or without an editor does nothing.
    if (openPool() || !viewServices().baseDataEditor)
        return;
    // Empty cells and bracketed units give 0, so the editor is opened without a particular unit.
    const int unit = std::max(0, cellValue(uebergrid->currentRow(), uebergrid->currentColumn()));
    NotifyPlanDataChanged(1);
    viewServices().baseDataEditor(this, m_plan, m_teachers ? 11 : 1, unit);
    // The editor may have changed units, so the possibilities are computed again once it returns.
    RecomputeAndDraw();
}

} // namespace korva
