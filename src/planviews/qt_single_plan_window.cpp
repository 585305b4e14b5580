/*
 * Implements the window that shows the timetable of one class, teacher or room in a grid, with
 * tabs for switching between several of them. Tab clicks, the name field, the arrow buttons,
 * popups and form messages end in calls on the grid plan0, which holds the shown entity, the
 * selected slot and the current placing source. The tab bar and m_tabs are parallel lists, so they
 * must change together, with tab signals blocked meanwhile. A floating panel displays the source
 * being placed and follows the mouse during a drag. Controls must exist before menus and message
 * handlers are connected, and tabs must be filled before a modal window is shown, since showing it
 * blocks until it closes.
 */
#include "planviews/qt_single_plan_window.h"

#include "planviews/view_services.h"
#include "planviews/qt_selection_window.h"
#include "planviews/qt_manual_window.h"
#include "planviews/qt_plan_cursors.h"
#include "planviews/qt_plan_drag.h"
#include "planviews/qt_plan_fonts.h"
#include "planviews/qt_plan_popup_menu.h"
#include "planviews/window_sections.h"

#include "placement/move_chain_driver.h"
#include "placement/place_unit.h"
#include "placement/plan_commands.h"
#include "placement/qt_slot_test_settings_dialog.h"

#include "plandata/coupling_rings.h"
#include "plandata/display_colors.h"
#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/form_messages.h"
#include "plandata/message_boxes.h"
#include "plandata/plain_message.h"
#include "plandata/plan_entries.h"
#include "plandata/predicates.h"
#include "plandata/program_settings.h"
#include "plandata/program_state.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/settings_helpers.h"
#include "plandata/tdaten2.h"
#include "plandata/undo_ring.h"
#include "plandata/week_grid.h"

#include "platform/dialog_service.h"
#include "platform/qt_colors.h"
#include "platform/qt_text.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

namespace korva {

namespace {

// Used for both restoring and saving the window placement, so the two must keep sharing this one
// key.
constexpr const char* SinglePlanSection = "Zusatzplan";
// Form message: the input selection closed its source; the active grid drops its cursor.
constexpr std::uint32_t MsgEingabeQuelleEnde = 1030;

// Buttons refuse the focus so that a click leaves it on the grid, whose key presses eventFilter
// reads for plus, minus and full stop.
QPushButton* singlePlanButton(const char* name, const QString& text, const QString& hint, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QString singlePlanQ(const std::string& text)
{
    return platform::toQString(text);
}

// An empty font name means that no font is configured; the caller's fallback is then returned
// unchanged.
QFont singlePlanFont(const DisplayFont& font, const QFont& fallback)
{
    return font.name.empty() ? fallback : PlanDisplayFont(font);
}

} // namespace

// --- the source panel ---

TSourcePanel::TSourcePanel(TEinzelplan& owner, QWidget* parent) : QLabel(parent), m_owner(owner)
{
    setObjectName("VPanel");
    setProperty("planSourcePanel", true);
    // While it follows a drag the panel can lie under the pointer and receive the drop in place of
    // the grid, so it must accept drops and pass them on.
    setAcceptDrops(true);
    setAlignment(Qt::AlignCenter);
    setAutoFillBackground(true);
    hide();
}

// Only arms a possible drag: the left button must be down, and either the StapelQuelle service is
// set or input mode is on. The drag itself starts in mouseMoveEvent once the pointer has travelled
// far enough.
void TSourcePanel::mousePressEvent(QMouseEvent* event)
{
    m_pressAt = event->position().toPoint();
    m_mayDrag = event->button() == Qt::LeftButton && (viewServices().StapelQuelle || programState().EingabeModus);
    QLabel::mousePressEvent(event);
}

void TSourcePanel::mouseMoveEvent(QMouseEvent* event)
{
    QLabel::mouseMoveEvent(event);
    // The distance is measured from the press point, so a click with a slight tremble does not
    // become a drag.
    if (!m_mayDrag || !(event->buttons() & Qt::LeftButton) ||
        (event->position().toPoint() - m_pressAt).manhattanLength() < QApplication::startDragDistance())
        return;
    // Disarmed before exec, which runs until the drag has ended, so one press starts at most one
    // drag.
    m_mayDrag = false;
    auto* drag = new QDrag(this);
    drag->setMimeData(MakePlanDragData(this, PlanDragSourceKind::Panel));
    drag->setDragCursor(PlanCursorPixmap(kCursorMoveLesson), Qt::MoveAction);
    drag->exec(Qt::MoveAction);
    drag->deleteLater();
}

void TSourcePanel::dragEnterEvent(QDragEnterEvent* event)
{
    // A drag that began on this panel is accepted even when the window is not the active input
    // plan; drags from elsewhere need that state.
    const PlanDragSource source = ReadPlanDragData(event->mimeData(), event->source());
    if (m_owner.isActiveInputPlan() || source.isFrom(this))
        event->acceptProposedAction();
    else
        event->ignore();
}

// The pointer position is relative to the panel, so it goes through global coordinates into those
// of the grid viewport. Over column 0 or row 0, or outside the cells, the panel stays where it is.
void TSourcePanel::dragMoveEvent(QDragMoveEvent* event)
{
    event->acceptProposedAction();
    const QPoint inGrid = m_owner.plan0->viewport()->mapFromGlobal(mapToGlobal(event->position().toPoint()));
    int col = 0, row = 0;
    if (m_owner.plan0->MouseToCell(inGrid.x(), inGrid.y(), col, row) && col >= 1 && row >= 1)
        m_owner.followDrag(inGrid);
}

void TSourcePanel::dropEvent(QDropEvent* event)
{
    m_owner.dropOnPanel(event);
}

// --- creating ---

TEinzelplan::TEinzelplan(QWidget* owner, tdaten2& plan) : TKNForm(owner), m_plan(&plan)
{
    // The order matters: buildMenus adds shortcut actions to plan0 and the message handlers use
    // plan0 and VPanel, which buildControls creates.
    setObjectName("TEinzelplan");
    setWindowFlag(Qt::Window, true);
    buildControls();
    buildMenus();
    connectMessages();
    restoreGeometry();
    // Qt then no longer clears the viewport before a paint event, which avoids flicker but obliges
    // the grid to paint its whole area itself.
    plan0->viewport()->setAttribute(Qt::WA_OpaquePaintEvent, true);
}

// Covers windows that are destroyed without a close event; after a normal close the grid is
// already inactive and nothing happens here.
TEinzelplan::~TEinzelplan()
{
    if (plan0 && plan0->IsActive())
        plan0->SetActive(false);
}

// Makes a window bound to the plan as a class plan with index 0, so no entity is chosen yet. It is
// neither shown nor set to free itself on close, and the caller has to do both if wanted.
TEinzelplan* TEinzelplan::CreateForPlan(QWidget* owner, tdaten2& plan)
{
    auto* window = new TEinzelplan(owner, plan);
    window->plan0->AttachPlanData(&plan, plankind::Class, nullptr, nullptr, 0);
    return window;
}

// Opens a window with one tab for each member of the set. In the modal case Init1 returns only
// after the window was closed, and delete on close may have destroyed it by then; the guarded
// pointer turns null in that case, so the caller must expect a null result.
TEinzelplan* TEinzelplan::CreateWithSet(QWidget* owner, tdaten2& plan, int kind, int index, const TAuswahlMenge& set,
                                        bool modal)
{
    auto* window = new TEinzelplan(owner, plan);
    window->SetFreesOnClose(true);
    QPointer<TEinzelplan> guard(window);
    window->Init1(plan, kind, index, set, modal);
    if (guard && !modal)
        guard->plan0->SetActive(true);
    return guard;
}

// Works like CreateWithSet, with the same possible null result after a modal run, but takes its
// tabs from three sets of different kinds.
TEinzelplan* TEinzelplan::CreateWithThreeSets(QWidget* owner, tdaten2& plan, int kind, int index,
                                              const TAuswahlMenge& classes, const TAuswahlMenge& teachers,
                                              const TAuswahlMenge& rooms, bool modal)
{
    auto* window = new TEinzelplan(owner, plan);
    window->SetFreesOnClose(true);
    QPointer<TEinzelplan> guard(window);
    window->Init3(plan, kind, index, classes, teachers, rooms, modal);
    if (guard && !modal)
        guard->plan0->SetActive(true);
    return guard;
}

// Sets two things that must agree: the Qt attribute that deletes the window after closing, and
// m_freeOnClose, by which closeEvent drops the tab and name lists.
void TEinzelplan::SetFreesOnClose(bool on)
{
    m_freeOnClose = on;
    setAttribute(Qt::WA_DeleteOnClose, on);
}

void TEinzelplan::buildControls()
{
    auto* central = new QWidget(this);
    // Without mouse tracking Qt reports moves only while a button is held. eventFilter needs the
    // plain moves over this widget to hide the source panel once the pointer has left the grid.
    central->setMouseTracking(true);
    // From here on eventFilter can be called while plan0 and VPanel are still null, which is why
    // it checks both first.
    central->installEventFilter(this);
    setCentralWidget(central);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(1);

    auto* bar = new QHBoxLayout;
    auto* tabsGroup = new QGroupBox("Register", central);
    auto* tabsRow = new QHBoxLayout(tabsGroup);
    tabsRow->setContentsMargins(2, 2, 2, 2);
    k_Button = singlePlanButton("k_Button", "+K", "Zus\u00E4tzliche Klassenpl\u00E4ne", tabsGroup);
    L_Button = singlePlanButton("L_Button", "+L", "Zus\u00E4tzliche Lehrerpl\u00E4ne", tabsGroup);
    R_Button = singlePlanButton("R_Button", "+R", "Zus\u00E4tzliche Raumpl\u00E4ne", tabsGroup);
    EntfButton = singlePlanButton("EntfButton", "Entf", "Registereintrag entfernen", tabsGroup);
    for (QPushButton* b : {k_Button, L_Button, R_Button, EntfButton})
        tabsRow->addWidget(b);
    auto* planGroup = new QGroupBox("Aktueller Plan", central);
    auto* planRow = new QHBoxLayout(planGroup);
    planRow->setContentsMargins(2, 2, 2, 2);
    NeuButton = singlePlanButton("NeuButton", "Neu", "Anderen Plan", planGroup);
    klr_edit = new QLineEdit(planGroup);
    klr_edit->setObjectName("klr_edit");
    klr_edit->setMaximumWidth(60);
    PrevButton = singlePlanButton("PrevButton", "<", "Vorhergehenden Plan", planGroup);
    NextButton = singlePlanButton("NextButton", ">", "Nachfolgenden Plan", planGroup);
    ModusButton = singlePlanButton("ModusButton", "Mod.", "Plandarstellung durchschalten", planGroup);
    // The button stays hidden, as the mode is picked in the combo box beside it, yet its text is
    // still kept up to date with the mode.
    ModusButton->hide();
    cb_modus = new QComboBox(planGroup);
    cb_modus->setObjectName("cb_modus");
    EinaktivBtn = singlePlanButton("EinaktivBtn", "Eing.", "Eingabe aktivieren/deaktivieren", planGroup);
    DeakBtn = singlePlanButton("DeakBtn", "Deak", "Aktive Verplanungseinheit deaktivieren", planGroup);
    for (QWidget* w : std::initializer_list<QWidget*>{NeuButton, klr_edit, PrevButton, NextButton, ModusButton, cb_modus,
                                                      EinaktivBtn, DeakBtn})
        planRow->addWidget(w);
    bar->addWidget(tabsGroup);
    bar->addWidget(planGroup);
    bar->addStretch();
    layout->addLayout(bar);

    plan0 = new tstundenplan(central);
    plan0->setObjectName("plan0");
    plan0->setContextMenuPolicy(Qt::CustomContextMenu);
    plan0->installEventFilter(this);
    // The grid is a scroll area: mouse and drop events reach its viewport, while key and resize
    // events are watched on plan0 itself, so both need the filter.
    plan0->viewport()->installEventFilter(this);
    layout->addWidget(plan0, 1);

    TabSet1 = new QTabBar(central);
    TabSet1->setObjectName("TabSet1");
    TabSet1->setShape(QTabBar::RoundedSouth);
    TabSet1->setExpanding(false);
    layout->addWidget(TabSet1);

    // Deliberately kept out of the layout, so that it can be moved freely over the grid, which has
    // the same parent.
    VPanel = new TSourcePanel(*this, central);
    setMinimumWidth(150);

    // Enabled only once a source has been announced by MsgSetzquelle; until then there is nothing
    // to release.
    DeakBtn->setEnabled(false);

    connect(k_Button, &QPushButton::clicked, this, [this] { ZusatzTabFeld(1); });
    connect(L_Button, &QPushButton::clicked, this, [this] { ZusatzTabFeld(2); });
    connect(R_Button, &QPushButton::clicked, this, [this] { ZusatzTabFeld(3); });
    connect(EntfButton, &QPushButton::clicked, this, [this] { TabFeldEntfernen(); });
    // Offers entities of the kind now shown; the choice replaces the content of the current tab
    // instead of adding one.
    connect(NeuButton, &QPushButton::clicked, this, [this] {
        std::uint16_t chosen = 0;
        TKLRArt chosenKind = 0;
        if (SelectEntitiesToOpen(plan(), plan0->art(), 0, chosen, chosenKind))
            AndererEintrag0(plan0->art(), chosen);
    });
    klr_edit->installEventFilter(this);
    connect(PrevButton, &QPushButton::clicked, this, [this] { PrevPlan(); });
    connect(NextButton, &QPushButton::clicked, this, [this] { Nextplan(); });
    connect(ModusButton, &QPushButton::clicked, this, [this] { PlanModusAendern(); });
    // Combo items count from 0 and modes from 1, so item 2 selects mode 3. The activated signal
    // comes only from a user's choice, so filling the box in code does not end up here.
    connect(cb_modus, &QComboBox::activated, this, [this](int i) {
        plan0->SetModus(i + 1);
        ModusButton->setText(singlePlanQ(GetPlanModeShortText(plan0->art(), plan0->Modus())));
    });
    connect(EinaktivBtn, &QPushButton::clicked, this, [this] { EinaktivBtnClick(); });
    connect(DeakBtn, &QPushButton::clicked, this, [this] { DeakBtnClick(); });
    // Qt also emits this when code adds, removes or selects tabs. The methods that do so block the
    // signals and call TabPlanAnwahl themselves where it is needed.
    connect(TabSet1, &QTabBar::currentChanged, this, [this](int) { TabPlanAnwahl(); });

    // A finished drop uses up the source, so it is released before the grid is redrawn.
    connect(plan0, &tstundenplan::planDropped, this, [this] {
        DeakBtnClick();
        plan0->UpdateView(refresh::AllButFonts);
    });
    connect(plan0, &tstundenplan::dragFinished, this, [this] {
        VPanel->hide();
        plan0->setFocus();
    });
    connect(plan0, &tstundenplan::dragMovedOver, this, [this](QPoint p) { followDrag(p); });
    connect(plan0, &tstundenplan::cornerPressed, this, [this](QPoint p) { openEntityPopup(p); });
    // Selects the double-clicked slot and its entry. The entry is always set together with tsakt,
    // because the popup commands act on the pair; a cell without a slot gives 0 for both.
    connect(plan0, &TFarbGrid_dyn::doubleClicked, this, [this] {
        if (plan0->art() < 1 || plan0->art() > 3 || plan0->KLR() == 0)
            return;
        if (plan0->Col() < 1 || plan0->Row() < 1) {
            ShowWarning("0/0");
            return;
        }
        const int slot = plan0->SlotOfCell(plan0->Col(), plan0->Row());
        plan0->tsakt = static_cast<std::uint8_t>(slot);
        plan0->Setvakt(slot ? GetEntityEntryAtSlot(plan(), static_cast<std::size_t>(slot), plan0->art(), plan0->KLR()) : 0);
    });
    // The entries are adapted first, because their visibility depends on the plan kind and the
    // selected entry at this moment.
    connect(plan0, &QWidget::customContextMenuRequested, this, [this](QPoint p) {
        PreparePopup();
        PopupMenu1->popup(plan0->mapToGlobal(p));
    });
}

void TEinzelplan::buildMenus()
{
    QMenuBar* bar = menuBar();
    QAction* close = bar->addAction("&Schlie\u00DFen");
    close->setShortcut(Qt::Key_Escape);
    connect(close, &QAction::triggered, this, &QWidget::close);

    QMenu* planMenu = bar->addMenu("&Plan");
    // The literal is split because a hex escape takes in all following hex digits, and the c after
    // it would count as one.
    connect(planMenu->addAction(singlePlanQ("&N\xE4" "chster")), &QAction::triggered, this, [this] { Nextplan(); });
    connect(planMenu->addAction("&Vorheriger"), &QAction::triggered, this, [this] { PrevPlan(); });
    planMenu->addAction("&Auswahl");

    QMenu* view = bar->addMenu("&Anzeige");
    connect(view->addAction("&Modus"), &QAction::triggered, this, [this] { PlanModusAendern(); });
    Luecken1 = view->addAction("&L\u00FC" "cken");
    Luecken1->setCheckable(true);
    // The setting is shared by the whole program, so the check mark is set again from it and not
    // left to the action's own toggling.
    connect(Luecken1, &QAction::triggered, this, [this] {
        programState().Settings.MitLueckenmarkierung = !programState().Settings.MitLueckenmarkierung;
        Luecken1->setChecked(programState().Settings.MitLueckenmarkierung);
        plan0->UpdateView(141);
    });

    QMenu* marks = bar->addMenu("&Setzm\u00F6glichkeiten");
    connect(marks->addAction("Tauschm\u00F6glichkeiten"), &QAction::triggered, this, [this] {
        TSlotSet result;
        plan0->ShowSwapPossibilities(result);
    });
    connect(marks->addAction("Setzm\u00F6glichkeiten"), &QAction::triggered, this,
            [this] { plan0->ShowPlacePossibilities(); });
    WelcheTests1 = marks->addAction("Welche Tests?");
    // The place marks depend on the chosen tests, so they are worked out again as soon as the
    // dialog returns.
    connect(WelcheTests1, &QAction::triggered, this, [this] {
        std::uint16_t options = 0;
        ShowPlacementTestSettings(this, programState().SetzTests, options, 1);
        plan0->ShowPlacePossibilities();
    });
    Hilfe1 = bar->addAction("Hilfe");
    Hilfe1->setShortcut(Qt::Key_F1);
    connect(Hilfe1, &QAction::triggered, this, [] { ShowManualTopic("k_einzelplan.html"); });

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    // Adds one popup entry. A shortcut is bound to the grid with widget scope, so Delete removes a
    // lesson only while the grid has the focus, and in the name field it still edits text.
    auto add = [this](QMenu* menu, const std::string& text, QKeySequence shortcut, auto handler) {
        QAction* a = menu->addAction(singlePlanQ(text));
        if (!shortcut.isEmpty()) {
            a->setShortcut(shortcut);
            a->setShortcutContext(Qt::WidgetShortcut);
            plan0->addAction(a);
        }
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    QMenu* del = PopupMenu1->addMenu("L\u00F6schen");
    add(del, "Aktuelle Stunde l\xF6schen", Qt::Key_Delete, [this] {
        if (plan0->tsakt)
            plan0->DeleteSelectedLesson(false);
    });
    add(del, "Gesamten Plan l\xF6schen", QKeySequence(Qt::CTRL | Qt::Key_Delete), [this] { plan0->DeleteLessonsInRange(128); });
    add(del, "Vormittag l\xF6schen", {}, [this] { plan0->DeleteLessonsInRange(129); });
    add(del, "Nachmittag l\xF6schen", {}, [this] { plan0->DeleteLessonsInRange(130); });
    // The argument here is a day number looked up through SlotTag, while the entries above pass
    // fixed codes in the same parameter. tsakt must not be 0, as it is the index of the lookup.
    add(del, "Tag l\xF6schen", {}, [this] {
        if (plan0->tsakt)
            plan0->DeleteLessonsInRange(plan().SlotTag[plan0->tsakt]);
    });
    // The afternoon starts right after the morning slots: with 30 morning slots this begins at
    // slot 31. The last argument tells locking (true) from unlocking (false).
    add(del, "Nachmittagssperrungen l\xF6schen", {}, [this] { plan0->LockFreeSlotsFrom(plan().MorgenSlotZahl + 1, false); });
    QMenu* lock = PopupMenu1->addMenu("Sperren");
    add(lock, "Aktuelle Stunde sperren", Qt::Key_Insert, [this] { plan0->BlockSelectedSlot(false); });
    add(lock, "Nachmittag sperren", QKeySequence(Qt::CTRL | Qt::Key_Insert),
        [this] { plan0->LockFreeSlotsFrom(plan().MorgenSlotZahl + 1, true); });
    add(lock, "Tag sperren", {}, [this] { plan0->LockDay(); });
    add(lock, "Gesamten Plan sperren", {}, [this] { plan0->LockFreeSlotsFrom(1, true); });
    QMenu* fix = PopupMenu1->addMenu("Fixieren");
    add(fix, "Aktuelle Stunde fixieren", QKeySequence(Qt::CTRL | Qt::Key_F), [this] { plan0->FixLessons(1); });
    add(fix, "Gesamten Plan fixieren", {}, [this] { plan0->FixLessons(2); });
    add(fix, "Aktuelle Fixierung aufheben", {}, [this] { plan0->UnfixLessons(1); });
    add(fix, "Alle Planfixierungen aufheben", {}, [this] { plan0->UnfixLessons(2); });
    // PreparePopup finds the separator by this object name, so both places must use the same text.
    PopupMenu1->addSeparator()->setObjectName("RaumSeparator");
    // The room window belongs to the room planning above this library; it is reached through
    // the view services.
    RaumAendern1 = PopupMenu1->addAction("Raum \u00E4ndern");
    // Without a room window service the entry stays disabled; PreparePopup asks again before each
    // popup, so a service set later is picked up.
    RaumAendern1->setEnabled(static_cast<bool>(viewServices().roomWindow));
    connect(RaumAendern1, &QAction::triggered, this, [this] {
        if (!viewServices().roomWindow || !plan0 || plan0->Getvakt() == 0 || plan0->tsakt == 0)
            return;
        const std::int32_t entry = plan0->Getvakt();
        // The teacher is passed along only for a negative entry on a teacher plan; in all other
        // cases the service receives 0.
        const std::size_t teacher = entry < 0 && plan0->art() == 2 ? plan0->KLR() : 0;
        viewServices().roomWindow(this, plan(), entry, teacher, plan0->tsakt);
        plan0->UpdateView(RefreshEverything);
    });
    GezeigteRaumbelegung1 = add(PopupMenu1, "Gezeigte Raumbelegung l\xF6schen", {}, [this] { clearShownRoomOccupant(false); });
    GesamteRaumbelegung1 =
        add(PopupMenu1, "Gesamte Raumbelegung der Stunde l\xF6schen", {}, [this] { clearShownRoomOccupant(true); });
    add(PopupMenu1, "Setzen", {}, [this] { openPlaceMenu(); });
}

// Registers the handlers through which this window reacts to the rest of the program. Those about
// the placing source and the end of input act only while this window is the active input plan, so
// other open windows leave them alone.
void TEinzelplan::connectMessages()
{
    // The low 16 bits of wparam hold the refresh flags and 0x81 is always added, so 0x10002
    // becomes 0x83. The refresh is skipped if no entity is shown or its number is beyond the
    // current count, as after a deletion.
    onFormMessage(MsgPlaeneRefresh, [this](FormMessage& m) {
        if (plan0->KLR() != 0 && plan0->KLR() <= CountEntitiesOfKind(plan(), plan0->art()))
            plan0->UpdateView((m.wparam & 0xFFFF) | 0x81);
    });
    // wparam packs two bytes: 0x0106 passes 6 as the source kind and 1 as the last argument, while
    // lparam is the source itself.
    onFormMessage(MsgSetzquelle, [this](FormMessage& m) {
        if (!isActiveInputPlan())
            return;
        plan0->Vsetzaendern(static_cast<int>(m.wparam & 0xFF), m.lparam, static_cast<int>((m.wparam >> 8) & 0xFF));
        // Tested before the sign, so that the marker for no source is not taken for an entry.
        // Positive sources, and negative ones down to minus SonderstundenMax, bring up the panel.
        if (m.lparam == kNoSource) {
            VPanel->hide();
        } else if (m.lparam > 0 || (m.lparam < 0 && -m.lparam <= plan().SonderstundenMax)) {
            ShowSourcePanel();
            DeakBtn->setEnabled(true);
        }
    });
    onFormMessage(MsgEingabeEnde, [this](FormMessage&) {
        if (!isActiveInputPlan())
            return;
        plan0->SetActive(true);
        plan0->UpdateView(168);
    });
    onFormMessage(MsgEingabeQuelleEnde, [this](FormMessage&) {
        if (!isActiveInputPlan())
            return;
        plan0->SetCursorNow(kCursorDefault);
        plan0->UpdateView(168);
    });
    onFormMessage(MsgZiehenEnde, [this](FormMessage&) { VPanel->hide(); });
    // Only a message whose low word is 0 carries a cursor for the grid in lparam; others are
    // ignored.
    onFormMessage(MsgVerschiebeMarke, [this](FormMessage& m) {
        if ((m.wparam & 0xFFFF) == 0)
            plan0->SetCursorNow(m.lparam);
    });
    // Without a configured font the grid's present normal font is set again, so the following
    // refresh works in both cases.
    onFormMessage(MsgSchriftenRefresh, [this](FormMessage&) {
        const QFont font = singlePlanFont(programState().Fonts.EplF, plan0->NormalFont());
        plan0->SetFonts(&font, nullptr);
        plan0->UpdateView(0x1080);
    });
}

// A stored size may come from a larger screen, so it is cut to the present one, less 30 pixels in
// height: 1100 stored on 1080 available gives 1050.
void TEinzelplan::restoreGeometry()
{
    RestoreWindowPlacement(*this, SinglePlanSection);
    if (const QScreen* s = screen()) {
        const QRect area = s->availableGeometry();
        resize(std::min(width(), area.width()), std::min(height(), area.height() - 30));
    }
}

void TEinzelplan::saveGeometry()
{
    SaveWindowPlacement(*this, SinglePlanSection);
}

// Shows the window at once or, if modal, runs it inside a request to the dialog service and
// returns after it was closed. Tabs and grid must be filled before, as nothing after this call
// runs while a modal window is open.
void TEinzelplan::showWindow(bool modal)
{
    growToShowEveryPeriod();
    if (!modal) {
        show();
        return;
    }
    platform::ModalRequest request;
    request.name = "TEinzelplan";
    request.window = this;
    request.run = [this] {
        setWindowModality(Qt::ApplicationModal);
        QEventLoop loop;
        // The local loop ends only through closed, which closeEvent emits; the connection is made
        // before show so that an early close is not missed.
        connect(this, &TEinzelplan::closed, &loop, &QEventLoop::quit);
        show();
        loop.exec();
        return 0;
    };
    platform::dialogs().modal(request);
}

// A window of the stored or default size may be lower than the school's day: the grid asks
// for the height that shows the last period without scrolling, as far as the screen allows,
// and the window grows to it.
void TEinzelplan::growToShowEveryPeriod()
{
    if (!plan0->GetPlanData())
        return;
    // Adds what the grid needs around its viewport, such as the frame: cells of 400 with a widget
    // of 310 and a viewport of 300 need 410. On a screen with 900 available the limit is 600.
    int need = plan0->SmallestWholeHeight() + plan0->height() - plan0->viewport()->height();
    if (const QScreen* s = screen())
        need = std::min(need, s->availableGeometry().height() * 2 / 3);
    plan0->setMinimumHeight(std::max(0, need));
}

// --- filling ---

void TEinzelplan::init(tdaten2& plan, int kind, int index)
{
    // Resets the window for another plan or entity. The plan pointer is replaced first, because
    // the methods called later read the plan through it.
    m_plan = &plan;
    {
        // Removing tabs changes the current one, and TabPlanAnwahl would otherwise run for tabs
        // that are about to vanish.
        const QSignalBlocker block(TabSet1);
        while (TabSet1->count() > 0)
            TabSet1->removeTab(TabSet1->count() - 1);
    }
    m_tabs.clear();
    VPanel->hide();
    DeakBtn->setEnabled(false);
    Luecken1->setChecked(programState().Settings.MitLueckenmarkierung);
    plan0->SetPlanTyp({TPlanTypen::PlStandard, TPlanTypen::PlEinzel});
    const QFont normal = singlePlanFont(programState().Fonts.EplF, plan0->font());
    const QFont small = singlePlanFont(programState().Fonts.aufF, plan0->SmallFont());
    plan0->AttachPlanData(&plan, static_cast<std::uint8_t>(kind), &small, &normal, index);
    // Starts at the first occupied slot, so that a lesson is selected where there is one. A
    // negative index is looked up as 0.
    const int first = FindFirstOccupiedSlot(plan, kind, static_cast<std::size_t>(std::max(index, 0)));
    plan0->tsakt = static_cast<std::uint8_t>(first);
    // Column 0 means that the slot has no cell; the grid's current cell is then left alone.
    if (const GridCell cell = plan0->CellOfSlot(first); cell.col)
        plan0->SetCurrentCell(cell.col, cell.row);
    // The selected entry must belong to the slot set above, because later commands use both
    // together.
    plan0->Setvakt(GetEntityEntryAtSlot(plan, static_cast<std::size_t>(first), kind, static_cast<std::size_t>(index)));
    plan0->Vsetzaendern(0, kNoSource, 0);
    // Classes and rooms are titled with their short name, teachers with their full one. An index
    // without an entity leaves the title empty.
    std::string caption;
    if (kind == plankind::Class && plan.schoolClass(index))
        caption = plan.schoolClass(index)->Kuerzel;
    else if (kind == plankind::Teacher && plan.teacher(index))
        caption = plan.teacher(index)->Name;
    else if (kind == plankind::Room && plan.room(index))
        caption = plan.room(index)->Kuerzel;
    setWindowTitle(singlePlanQ(caption));
    // Gap marking is offered for teacher plans only; on others the mark is cleared here while the
    // shared setting keeps its value.
    Luecken1->setEnabled(kind == plankind::Teacher);
    Luecken1->setChecked(kind == plankind::Teacher && programState().Settings.MitLueckenmarkierung);
}

// Tabs come before showWindow, which in the modal case returns only after the window was closed.
void TEinzelplan::Init1(tdaten2& plan, int kind, int index, const TAuswahlMenge& set, bool modal)
{
    init(plan, kind, index);
    ZusatzTab(kind, set);
    showWindow(modal);
}

// Each set that is not empty shows its own last member, so the later kind wins: classes {3},
// teachers {2, 5} and no rooms give the tabs 3, 2, 5 with teacher 5 shown. If all sets are empty,
// index stays on view without tabs.
void TEinzelplan::Init3(tdaten2& plan, int kind, int index, const TAuswahlMenge& classes, const TAuswahlMenge& teachers,
                        const TAuswahlMenge& rooms, bool modal)
{
    init(plan, kind, index);
    ZusatzTab(plankind::Class, classes);
    ZusatzTab(plankind::Teacher, teachers);
    ZusatzTab(plankind::Room, rooms);
    showWindow(modal);
}

// Switches the grid to an entity. The slot is saved around Setart, so the same time stays selected
// when going from, say, a class to a teacher; the caller still has to set the entry for that slot.
void TEinzelplan::showEntity(int kind, int index)
{
    if (plan0->art() != kind) {
        const std::uint8_t slot = plan0->tsakt;
        plan0->Setart(static_cast<std::uint8_t>(kind));
        plan0->tsakt = slot;
    }
    plan0->SetKLR(index);
}

// Adds a tab for each member of the set and shows the last one. Members that already have a tab
// get no second one: with tab 2 present and the set {2, 4}, only 4 is added and then shown.
void TEinzelplan::ZusatzTab(int kind, const TAuswahlMenge& set)
{
    const int count = CountEntitiesOfKind(plan(), static_cast<TKLRArt>(kind));
    int last = 0;
    {
        // The first tab added to an empty bar becomes current at once, and the signal would reach
        // TabPlanAnwahl before m_tabs holds its entry.
        const QSignalBlocker block(TabSet1);
        for (int i = 1; i <= count; ++i) {
            if (!IsSetMember(static_cast<std::size_t>(i), set))
                continue;
            // Noted before the check for duplicates, so a member that already has a tab can still
            // become the one shown.
            last = i;
            if (std::find(m_tabs.begin(), m_tabs.end(), std::pair{kind, i}) != m_tabs.end())
                continue;
            TabSet1->addTab(singlePlanQ(GetEntityShortName(plan(), static_cast<TKLRArt>(kind), static_cast<std::size_t>(i))));
            m_tabs.emplace_back(kind, i);
        }
    }
    if (last != 0) {
        if (plan0->art() != kind || plan0->KLR() != last)
            showEntity(kind, last);
        const QString name = singlePlanQ(GetEntityShortName(plan(), static_cast<TKLRArt>(kind), static_cast<std::size_t>(last)));
        // Searches from the right by label and kind, since a class and a room may share a short
        // name. This relies on setCaptionFor keeping the labels in step with m_tabs.
        for (int t = TabSet1->count() - 1; t >= 0; --t) {
            if (TabSet1->tabText(t) == name && m_tabs[static_cast<std::size_t>(t)].first == kind) {
                const QSignalBlocker block(TabSet1);
                TabSet1->setCurrentIndex(t);
                break;
            }
        }
        // The selection above was silent, so the change of tab is carried out by hand here.
        TabPlanAnwahl();
    }
    plan0->UpdateView(refresh::Repaint);
}

void TEinzelplan::ZusatzTabFeld(int kind)
{
    TAuswahlMenge chosen;
    if (SelectEntitySetToOpen(nullptr, plan(), chosen, static_cast<TKLRArt>(kind)))
        ZusatzTab(kind, chosen);
}

// Puts the entity's name in the title and on the current tab. The tab must be relabelled too,
// because paging and AndererEintrag0 give an existing tab a new entity.
void TEinzelplan::setCaptionFor(int kind, int index)
{
    setWindowTitle(singlePlanQ(GetEntityShortName(plan(), static_cast<TKLRArt>(kind), static_cast<std::size_t>(index), true)));
    const int tab = TabSet1->currentIndex();
    if (tab >= 0)
        TabSet1->setTabText(tab, singlePlanQ(GetEntityShortName(plan(), static_cast<TKLRArt>(kind), static_cast<std::size_t>(index))));
}

// Brings the mode button and the combo box in line with the grid after a change of kind or mode.
// For kinds other than those listed the box keeps its old content.
void TEinzelplan::refreshModeControls()
{
    const int kind = plan0->art();
    ModusButton->setText(singlePlanQ(GetPlanModeShortText(static_cast<std::uint8_t>(kind), plan0->Modus())));
    if (kind != 1 && kind != 2 && kind != 3 && kind != 240)
        return;
    const QSignalBlocker block(cb_modus);
    cb_modus->clear();
    // The seven modes become items 0 to 6, hence the subtraction below: mode 3 selects item 2.
    for (int mode = 1; mode <= 7; ++mode)
        cb_modus->addItem(singlePlanQ(GetPlanModeText(static_cast<std::uint8_t>(kind), static_cast<std::uint8_t>(mode))));
    cb_modus->setCurrentIndex(plan0->Modus() - 1);
}

// Makes the grid show the entity of the current tab. It runs on a user's click and is called
// directly after silent tab changes; an entity number beyond the plan's count is not shown, but
// the mode controls are refreshed all the same.
void TEinzelplan::TabPlanAnwahl()
{
    const int tab = TabSet1->currentIndex();
    if (tab < 0 || tab >= static_cast<int>(m_tabs.size()))
        return;
    const auto [kind, index] = m_tabs[static_cast<std::size_t>(tab)];
    if (kind != 0 && index != 0 && index <= CountEntitiesOfKind(plan(), static_cast<TKLRArt>(kind))) {
        plan0->SetActive(true);
        // Reloads only if the tab leads to another entity, so a repeated call for the one on view
        // leaves the selected entry untouched.
        if (plan0->art() != kind || plan0->KLR() != index) {
            showEntity(kind, index);
            plan0->Setvakt(GetEntityEntryAtSlot(plan(), plan0->tsakt, kind, static_cast<std::size_t>(index)));
            plan0->UpdateView(refresh::AllButFonts);
            // The heading of the last day column is written after the refresh, so that the refresh
            // cannot replace it again.
            if (programState().Settings.HabSoll2 && kind == plankind::Room && plan().TageZahl >= 1)
                plan0->SetCells(plan().TageZahl, 0, plan().Tage[plan().TageZahl].Kuerzel);
        }
        // The input selection gets 6 for a class (1 + 5), 7 for a teacher and 3 for a room;
        // AndererEintrag0 uses the same mapping.
        UpdateInputSelection(plan(), kind == plankind::Room ? 3 : kind + 5, index, plan0->tsakt);
        setCaptionFor(kind, index);
    }
    refreshModeControls();
}

// Shows another entity within the current tab, without adding one: with (1,2) and (2,4) and the
// first tab current, a call with 3 and 7 leaves (3,7) and (2,4). Index 0 means that nothing was
// chosen and changes nothing.
void TEinzelplan::AndererEintrag0(int kind, int index)
{
    if (index == 0)
        return;
    showEntity(kind, index);
    plan0->Setvakt(GetEntityEntryAtSlot(plan(), plan0->tsakt, kind, static_cast<std::size_t>(index)));
    plan0->SetActive(true);
    plan0->Repaint();
    UpdateInputSelection(plan(), kind == plankind::Room ? 3 : kind + 5, index, plan0->tsakt);
    // A window without tabs gets its first one here, so that the label and the entry in m_tabs
    // have a place to go.
    if (TabSet1->count() == 0) {
        const QSignalBlocker block(TabSet1);
        TabSet1->addTab(QString());
        m_tabs.emplace_back(kind, index);
    }
    setCaptionFor(kind, index);
    const int tab = TabSet1->currentIndex();
    if (tab >= 0 && tab < static_cast<int>(m_tabs.size()))
        m_tabs[static_cast<std::size_t>(tab)] = {kind, index};
    refreshModeControls();
}

// The search sets the kind as well, so typing a teacher's name on a class plan switches to
// teachers. If nothing is found, the plan on view stays.
void TEinzelplan::JumpToTypedName()
{
    TKLRArt kind = 1;
    std::uint16_t index = 0;
    if (FindClassTeacherOrRoomByName(plan(), platform::fromQString(klr_edit->text()), kind, index))
        AndererEintrag0(kind, index);
}

// Closes the current tab and goes to the first one. The last remaining tab cannot be removed, so
// the window keeps something to show.
void TEinzelplan::TabFeldEntfernen()
{
    if (TabSet1->count() < 2)
        return;
    const int tab = TabSet1->currentIndex();
    if (tab < 0 || tab >= static_cast<int>(m_tabs.size()))
        return;
    // Both lists lose the same position before signals are allowed again; otherwise later tabs
    // would lead to the wrong entities.
    m_tabs.erase(m_tabs.begin() + tab);
    {
        const QSignalBlocker block(TabSet1);
        TabSet1->removeTab(tab);
        TabSet1->setCurrentIndex(0);
    }
    TabPlanAnwahl();
}

// Called after the grid has moved by itself; it writes the new entity back into the title, the tab
// label and m_tabs, so that returning to this tab finds it again.
void TEinzelplan::followEntity()
{
    const int kind = plan0->art();
    const int index = plan0->KLR();
    setCaptionFor(kind, index);
    const int tab = TabSet1->currentIndex();
    if (tab >= 0 && tab < static_cast<int>(m_tabs.size()))
        m_tabs[static_cast<std::size_t>(tab)] = {kind, index};
}

void TEinzelplan::Nextplan()
{
    plan0->ShowNextEntity();
    followEntity();
}

void TEinzelplan::PrevPlan()
{
    plan0->ShowPreviousEntity();
    followEntity();
}

// Steps to the next mode and then updates the controls, since setting the mode on the grid does
// not reach the combo box.
void TEinzelplan::PlanModusAendern()
{
    plan0->SetModus(NextCellDisplayMode(plan0->Modus()));
    refreshModeControls();
}

// --- the placing source ---

void TEinzelplan::ShowSourcePanel()
{
    // Presents the grid's current source as a red panel, parked over the heading of the last
    // column until a drag moves it.
    const std::int32_t source = plan0->Source();
    int height = plan0->DefaultRowHeight() - 1;
    // Only a real unit on a class or teacher plan makes the grid jump to its owner; room and
    // teacher sources leave the shown plan as it is.
    if (source > 0 && plan().unit(static_cast<std::size_t>(source)) && (plan0->art() == 1 || plan0->art() == 2) &&
        !sourcekind::isRoom(plan0->SourceKind()) && plan0->SourceKind() != sourcekind::Teacher) {
        const TEinheit& unit = *plan().unit(static_cast<std::size_t>(source));
        showEntity(plan0->art(), plan0->art() == plankind::Class ? unit.Klasse : unit.Lehrer);
        plan0->Setvakt(source);
        // What is selected now is a unit waiting to be placed and not a lesson in the grid, so no
        // slot is selected.
        plan0->tsakt = 0;
        // The panel becomes as tall as the block it stands for: a row height of 21 and a block of
        // 2 give (21 - 1) * 2 = 40.
        height *= std::max(1, GetUnitBlockSize(plan(), static_cast<std::size_t>(source)));
    }
    VPanel->setText(singlePlanQ(plan0->SourceText()));
    QPalette palette = VPanel->palette();
    palette.setColor(QPalette::Window, Qt::red);
    VPanel->setPalette(palette);
    VPanel->resize(std::max(8, plan0->ColWidth(1) - 2), std::max(8, height));
    const GridRect header = plan0->CellRect(std::max(1, plan0->GetColCount() - 1), 0);
    // The cell position is relative to the viewport, but the panel is moved in the coordinates of
    // its parent.
    VPanel->move(plan0->viewport()->mapTo(VPanel->parentWidget(), QPoint(header.left, header.top)));
    VPanel->show();
    VPanel->raise();
    show();
}

// Lets go of the source while keeping its kind, and returns button, panel and cursor to the idle
// state. It also runs after a successful drop.
void TEinzelplan::DeakBtnClick()
{
    plan0->Vsetzaendern(plan0->SourceKind(), kNoSource, 0);
    DeakBtn->setEnabled(false);
    VPanel->hide();
    plan0->SetCursorNow(kCursorDefault);
}

// Acts as a switch: with input mode on it ends the input, otherwise it opens the input window for
// the entity on view. Kinds outside 1 to 3 have no input.
void TEinzelplan::EinaktivBtnClick()
{
    if (plan0->art() < 1 || plan0->art() > 3)
        return;
    if (programState().EingabeModus) {
        VPanel->hide();
        CloseInputSelection();
        return;
    }
    // The input window opens below the grid.
    OpenInputSelection(this, plan(), plan0->art(), plan0->mapToGlobal(QPoint(0, plan0->height())).y(), plan0->tsakt,
                       plan0->KLR());
}

// Moves the panel along with a drag, using a grid position. Nothing happens unless this is the
// active input plan, drag and drop is enabled and there is a source.
void TEinzelplan::followDrag(QPoint gridPosition)
{
    const std::int32_t source = plan0->Source();
    if (!isActiveInputPlan() || !programState().Settings.MitDragDrop || source == 0 || source == kNoSource)
        return;
    QPalette palette = VPanel->palette();
    palette.setColor(QPalette::Window,
                     platform::toQColor(plan0->DragMode() == 1 ? programState().Colors.pcVPanelBack2 : programState().Colors.pcVPanelBack));
    palette.setColor(QPalette::WindowText, platform::toQColor(programState().Colors.pcVPanelText));
    VPanel->setPalette(palette);
    VPanel->setText(singlePlanQ(plan0->SourceText()));
    const QPoint at = plan0->viewport()->mapTo(VPanel->parentWidget(), gridPosition);
    // Centred above the pointer with a gap of 7 pixels: a pointer at 200, 150 and a panel of 80 by
    // 20 give 160, 123. The pointer thus stays over the grid, which keeps receiving the drag.
    VPanel->move(at.x() - VPanel->width() / 2, at.y() - 7 - VPanel->height());
    VPanel->show();
    VPanel->raise();
}

// Handles a drop that landed on the panel as if it had hit the grid beneath. Only drags from this
// grid, this panel or the selection grid count; others are ignored.
void TEinzelplan::dropOnPanel(QDropEvent* event)
{
    const PlanDragSource source = ReadPlanDragData(event->mimeData(), event->source());
    const bool fromKnown = source.isFrom(plan0) || source.isFrom(VPanel) ||
                           source.kind == PlanDragSourceKind::SelectionGrid;
    if (!isActiveInputPlan() || !fromKnown) {
        event->ignore();
        return;
    }
    const QPoint inGrid = plan0->viewport()->mapFromGlobal(VPanel->mapToGlobal(event->position().toPoint()));
    plan0->DropOnPlan(source, inGrid.x(), inGrid.y());
    event->acceptProposedAction();
    int col = 0, row = 0;
    // If the drop hit a cell, the panel is centred on it.
    if (plan0->MouseToCell(inGrid.x(), inGrid.y(), col, row)) {
        const GridRect r = plan0->CellRect(col, row);
        const QPoint centre = plan0->viewport()->mapTo(VPanel->parentWidget(),
                                                       QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
        VPanel->move(centre - QPoint(VPanel->width() / 2, VPanel->height() / 2));
    }
}

// --- popups ---

void TEinzelplan::PreparePopup()
{
    // Changing the room and clearing a room's occupancy exclude each other: the first needs a
    // positive entry on a class or teacher plan, and in all other cases the two clearing entries
    // are shown.
    const bool roomChange = (plan0->art() == 1 || plan0->art() == 2) && plan0->Getvakt() > 0;
    RaumAendern1->setVisible(roomChange);
    RaumAendern1->setEnabled(static_cast<bool>(viewServices().roomWindow));
    for (QAction* a : PopupMenu1->actions())
        if (a->objectName() == "RaumSeparator")
            a->setVisible(roomChange);
    GezeigteRaumbelegung1->setVisible(!roomChange);
    GesamteRaumbelegung1->setVisible(!roomChange);
}

void TEinzelplan::clearShownRoomOccupant(bool allOccupants)
{
    // The menu shows these entries on class and teacher plans too when no positive entry is
    // selected, so the kind is checked again here.
    if (plan0->art() != plankind::Room || plan0->KLR() == 0 || plan0->tsakt == 0)
        return;
    const PlanCommandResult result = ClearRoomOccupant(plan(), plan0->KLR(), plan0->tsakt, allOccupants);
    // This window redraws in any case, while the other plans are told only if something really
    // changed.
    plan0->UpdateView(refresh::AllButFonts);
    if (result.changed)
        BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);
}

// Lists all entities of the shown kind by short name, in order of their numbers. The chosen
// position counts from 0 and entity numbers from 1, hence the plus one in the handler.
void TEinzelplan::openEntityPopup(QPoint globalPosition)
{
    const int kind = plan0->art();
    if (kind < 1 || kind > 3)
        return;
    m_entityNames.clear();
    for (int i = 1, n = CountEntitiesOfKind(plan(), static_cast<TKLRArt>(kind)); i <= n; ++i)
        m_entityNames.push_back(GetEntityShortName(plan(), static_cast<TKLRArt>(kind), static_cast<std::size_t>(i)));
    // The popup is created once and refilled each time; its handler reads the plan kind when an
    // item is chosen, so it fits later kinds too.
    if (!m_entityPopup) {
        m_entityPopup = new TKNPopupmenu(this);
        connect(m_entityPopup, &TKNPopupmenu::itemChosen, this, [this](int n) {
            plan0->SetActive(true);
            AndererEintrag0(plan0->art(), n + 1);
        });
    }
    m_entityPopup->FillFromList(m_entityNames, kind == plankind::Class ? 10 : 15, true);
    m_entityPopup->PopupFitted(globalPosition + QPoint(3, 3));
}

// Builds the texts for the place menu and, in step with them, m_placeMenu with the number behind
// each text. Both must grow together, as PlaceMenuItemChosen looks up by position.
std::vector<std::string> TEinzelplan::PlaceMenuItems()
{
    // Cleared even before the early return, so that numbers of an earlier menu cannot be chosen
    // for another slot.
    m_placeMenu.clear();
    std::vector<std::string> items;
    const tdaten2& p = plan();
    const int kind = plan0->art();
    const std::size_t shown = plan0->KLR();
    if (plan0->tsakt == 0 || shown == 0)
        return items;
    if (kind == plankind::Class || kind == plankind::Teacher) {
        // On class and teacher plans the menu holds the lead units whose ring contains the shown
        // entity, up to kMaxEinheiten.
        for (std::size_t u = 1; u <= p.LeiteinheitenZahl && m_placeMenu.size() < kMaxEinheiten; ++u) {
            const bool inRing = kind == plankind::Class ? DoesRingContainClass(p, shown, u) : DoesRingContainTeacher(p, shown, u);
            if (!inRing)
                continue;
            const TEinheit& unit = *p.unit(u);
            // Behind the unit stand the hours placed and the hours per week, so (2/5) means two of
            // five are placed.
            items.push_back(FormatUnitText(p, static_cast<int>(u)) + " (" + std::to_string(unit.Verplant) + "/" +
                            std::to_string(unit.Wochenstunden) + ")");
            m_placeMenu.push_back(static_cast<int>(u));
        }
    } else if (kind == plankind::Room) {
        // On a room plan the numbers are teachers and not units: those who have a unit in the
        // selected slot and could be given this room.
        for (std::size_t t = 1; t <= p.LehrerZahl; ++t) {
            if (GetTeacherUnitAt(p, t, plan0->tsakt) <= 0)
                continue;
            items.push_back(p.teacher(t)->Kuerzel);
            m_placeMenu.push_back(static_cast<int>(t));
        }
    }
    return items;
}

void TEinzelplan::openPlaceMenu()
{
    if (plan0->tsakt == 0)
        return;
    const std::vector<std::string> items = PlaceMenuItems();
    if (!m_placePopup) {
        m_placePopup = new TKNPopupmenu(this);
        connect(m_placePopup, &TKNPopupmenu::itemChosen, this, [this](int i) { PlaceMenuItemChosen(i); });
    }
    m_placePopup->FillFromList(items, 10, true);
    // Opens beside the last mouse press in the viewport, which eventFilter keeps in global
    // coordinates.
    m_placePopup->popup(m_lastPress + QPoint(10, 0));
}

// Both the position and the slot are checked again, as the selection may have changed since the
// menu was opened.
void TEinzelplan::PlaceMenuItemChosen(int index)
{
    if (index < 0 || index >= static_cast<int>(m_placeMenu.size()) || plan0->tsakt == 0)
        return;
    const int chosen = m_placeMenu[static_cast<std::size_t>(index)];
    // The chosen number is a unit or a teacher depending on the plan kind, so the kind must be
    // passed along with it.
    const PlanCommandResult result = PlaceMenuChoice(plan(), plan0->art(), plan0->KLR(), chosen, plan0->tsakt);
    plan0->UpdateView(129);
    if (result.changed)
        BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);
}

// Gives a text only for a room slot with at least two occupants; the result starts with, for
// example, "2 Belegungen", followed by one occupant per line. An empty text tells the caller to
// show no hint.
std::string TEinzelplan::RoomOccupancyHint(int slot) const
{
    if (plan0->art() != plankind::Room || plan0->KLR() == 0 || slot == 0)
        return {};
    const int count = GetRoomOccupantCount(plan(), plan0->KLR(), static_cast<std::size_t>(slot));
    if (count < 2)
        return {};
    return std::to_string(count) + " Belegungen\n" +
           FormatRoomOccupantsAtSlot(plan(), plan0->KLR(), static_cast<std::size_t>(slot), "\n");
}

// Called on each mouse move over the grid, but works only when the pointer enters another cell;
// the last cell is remembered so that the occupants are not looked up again for every pixel.
void TEinzelplan::updateRoomHint(QPoint gridPosition, QPoint globalPosition)
{
    int col = 0, row = 0;
    if (plan0->art() != plankind::Room || !plan0->MouseToCell(gridPosition.x(), gridPosition.y(), col, row) || col < 1 ||
        row < 1 || (col == m_lastHintCol && row == m_lastHintRow))
        return;
    m_lastHintCol = col;
    m_lastHintRow = row;
    const std::string hint = RoomOccupancyHint(plan0->SlotOfCell(col, row));
    if (hint.empty())
        QToolTip::hideText();
    else
        QToolTip::showText(globalPosition + QPoint(5, 5), singlePlanQ(hint), plan0);
}

// --- events ---

bool TEinzelplan::shiftDropSearches(QDropEvent* drop)
{
    // Turns a drop with Shift into a search for a chain of moves. Returning false leaves the drop
    // to the grid's normal handling, as happens without Shift or while such a search is already
    // running.
    if (!(drop->modifiers() & Qt::ShiftModifier) || programState().MoveSearchActive)
        return false;
    const PlanDragSource source = ReadPlanDragData(drop->mimeData(), drop->source());
    tdaten2* data = plan0->GetPlanData();
    const int kind = plan0->art();
    const std::int32_t unit = plan0->Source();
    const int from = plan0->tsakt;
    int col = 0, row = 0;
    const QPoint at = drop->position().toPoint();
    // Headings and points outside the cells give target 0, which is rejected below.
    const int target = plan0->MouseToCell(at.x(), at.y(), col, row) && col >= 1 && row >= 1 ? plan0->SlotOfCell(col, row) : 0;
    // The search needs a real unit dragged from this grid, on a class or teacher plan, and two
    // different slots; if one condition fails, it is an ordinary drop.
    if (!data || !source.isFrom(plan0) || (kind != plankind::Class && kind != plankind::Teacher) || unit <= 0 ||
        unit > data->EinheitenZahl || sourcekind::isRoom(plan0->SourceKind()) || from == 0 || target == 0 ||
        from == target)
        return false;
    // The drop is settled and the drag panels are hidden before the search starts, since it may
    // take a while.
    drop->acceptProposedAction();
    BroadcastFormMessage(MsgZiehenEnde, 0, 0);
    // Start and target are framed and painted first, so that they can be seen during the search.
    plan0->SetSlotFrame(from, programState().Colors.vcStart, 3);
    plan0->SetSlotFrame(target, programState().Colors.vcZiel, 3);
    plan0->UpdateView(refresh::Repaint);
    // As in the main plan window: a drop with Shift asks for a chain of moves that frees the target.
    RunMoveChainSearch(*data, static_cast<std::size_t>(unit), static_cast<std::size_t>(from),
                       static_cast<std::size_t>(target));
    // The source is released only now, after the search has used it; kind + 5 gives 6 for a class
    // and 7 for a teacher.
    plan0->Vsetzaendern(kind + 5, kNoSource, 0);
    plan0->UpdateView(refresh::Everything);
    return true;
}

// Catches events of the grid, its viewport, the name field and the central widget. Returning true
// ends the handling, so the grid no longer sees that drop or key; all else goes on to the base
// class.
bool TEinzelplan::eventFilter(QObject* watched, QEvent* event)
{
    // Events already arrive while buildControls is still creating these two.
    if (!plan0 || !VPanel)
        return TKNForm::eventFilter(watched, event);
    if (watched == plan0->viewport()) {
        if (event->type() == QEvent::MouseButtonPress)
            m_lastPress = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        else if (event->type() == QEvent::Drop && shiftDropSearches(static_cast<QDropEvent*>(event)))
            return true;
        else if (event->type() == QEvent::MouseMove) {
            auto* move = static_cast<QMouseEvent*>(event);
            updateRoomHint(move->position().toPoint(), move->globalPosition().toPoint());
        }
    } else if (watched == plan0) {
        // Fitting columns and rows needs plan data, and the first resize can come before a plan is
        // attached.
        if (event->type() == QEvent::Resize && plan0->GetPlanData()) {
            plan0->FitColumnsToWidth();
            plan0->FitRowsToHeight();
        } else if (event->type() == QEvent::KeyPress && isActiveInputPlan()) {
            // The typed character is compared and not the key code, so the number pad and the main
            // keyboard work alike.
            const QString text = static_cast<QKeyEvent*>(event)->text();
            if (text == "+") {
                Nextplan();
                return true;
            }
            if (text == "-") {
                PrevPlan();
                return true;
            }
            if (text == ".") {
                PlanModusAendern();
                return true;
            }
        }
    } else if (watched == klr_edit && event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            JumpToTypedName();
    } else if (watched == centralWidget() && event->type() == QEvent::MouseMove) {
        // The pointer is beside the grid, so the floating panel has nothing left to point at.
        VPanel->hide();
    }
    return TKNForm::eventFilter(watched, event);
}

void TEinzelplan::changeEvent(QEvent* event)
{
    TKNForm::changeEvent(event);
    // A held source does not outlive the window's activation: when another window becomes active,
    // it is released and the panel disappears.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible() && plan0->Source() != kNoSource) {
        plan0->Vsetzaendern(plan0->SourceKind(), kNoSource, 0);
        plan0->UpdateView(188);
        VPanel->hide();
    }
}

// Saves the placement while the window still has it, then deactivates the grid. The closed signal
// comes last and ends the modal loop of showWindow; the object still exists then, as Qt deletes it
// only after this handler.
void TEinzelplan::closeEvent(QCloseEvent* event)
{
    saveGeometry();
    if (plan0->IsActive())
        plan0->SetActive(false);
    if (m_freeOnClose) {
        m_tabs.clear();
        m_entityNames.clear();
    }
    TKNForm::closeEvent(event);
    emit closed();
}

// --- opening ---

TEinzelplan* OpenSinglePlanWindow(QWidget* owner, tdaten2& plan, int kind, const TAuswahlMenge& set, bool modal)
{
    // Opens with the first member of the set, but ZusatzTab then moves on to the last: {3, 5}
    // starts with 3 and ends up showing 5. If the set has no member within the plan's count, no
    // window is made and the result is null.
    const int count = CountEntitiesOfKind(plan, static_cast<TKLRArt>(kind));
    for (int i = 1; i <= count; ++i)
        if (IsSetMember(static_cast<std::size_t>(i), set))
            return TEinzelplan::CreateWithSet(owner, plan, kind, i, set, modal);
    return nullptr;
}

// Unlike OpenSinglePlanWindow it does not look for a first member: the caller names the starting
// entity, and a window is created even if all three sets are empty.
TEinzelplan* OpenSinglePlanWindowSets(QWidget* owner, tdaten2& plan, int kind, int index, const TAuswahlMenge& classes,
                                      const TAuswahlMenge& teachers, const TAuswahlMenge& rooms, bool modal)
{
    return TEinzelplan::CreateWithThreeSets(owner, plan, kind, index, classes, teachers, rooms, modal);
}

// Asks for the entities first; a cancelled selection gives null, as does one without members.
TEinzelplan* SelectAndOpenSinglePlans(QWidget* owner, tdaten2& plan, int kind, bool modal)
{
    TAuswahlMenge chosen;
    if (!SelectEntitySetToOpen(owner, plan, chosen, static_cast<TKLRArt>(kind)))
        return nullptr;
    return OpenSinglePlanWindow(owner, plan, kind, chosen, modal);
}

} // namespace korva
