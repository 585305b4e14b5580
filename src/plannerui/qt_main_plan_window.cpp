/*
 * Shows a class plan and a teacher plan side by side, with command buttons, a unit list, an info
 * list and a lower list between them. One side is active, as KlassenplanAktiv tells; after a
 * click, a step or a tab change the active plan moves first, then Plan2_anpassen brings the other
 * one to the class or teacher of the selected unit, and the lists, tabs and remark strips follow.
 * The shown numbers are mirrored into the view services by rememberShown, so it has to run after
 * each change of them. Other windows reach this one through form messages, whose handlers
 * connectFormMessages registers. OpenPlansOf sets up the whole state for an opening, and closing
 * merely hides the window.
 */
#include "plannerui/qt_main_plan_window.h"

#include "checks/qt_time_wish_editor.h"

#include "placement/move_proposal_logic.h"

#include "plannerui/main_plan_logic.h"
#include "plannerui/qt_base_data_opener.h"
#include "plannerui/planner_state.h"
#include "plannerui/plannerui_services.h"
#include "plannerui/qt_lesson_stack.h"

#include "basedata/qt_base_data_editor.h"

#include "planviews/qt_coloured_list_boxes.h"
#include "planviews/qt_entity_list_box.h"
#include "planviews/view_services.h"
#include "planviews/qt_interactive_plan_grid.h"
#include "planviews/qt_selection_window.h"
#include "planviews/qt_manual_window.h"
#include "planviews/qt_placement_overview.h"
#include "planviews/qt_plan_cursors.h"
#include "planviews/qt_plan_fonts.h"
#include "planviews/qt_plan_popup_menu.h"

#include "placement/move_proposal_logic.h"
#include "placement/placement_services.h"
#include "placement/problem_texts.h"

#include "plandata/display_colors.h"
#include "plandata/entity_kinds.h"
#include "plandata/form_messages.h"
#include "plandata/form_placement.h"
#include "plandata/plan_entries.h"
#include "plandata/program_settings.h"
#include "plandata/program_state.h"
#include "plandata/tdaten2.h"

#include "platform/qt_colors.h"
#include "platform/qt_form_window.h"
#include "platform/qt_menus.h"
#include "platform/qt_text.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

namespace korva {

namespace {

QString q(const std::string& text)
{
    return platform::toQString(text);
}

// The buttons take no keyboard focus, so a click on one leaves the focus in the plan or list where
// the planner was working.
QPushButton* button(const char* name, const std::string& caption, const std::string& hint, QWidget* parent)
{
    auto* b = new QPushButton(q(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(q(hint));
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// Unit-list kinds that the refresh after a plan change refills.
bool refillsOnRefresh(int kind)
{
    for (int k : {6, 7, 13, 16, 17, 21, 22, 31, 32, 33, 46, 47, 56, 57})
        if (k == kind)
            return true;
    return false;
}

// Unit-list kinds whose contents depend on the selected slot.
bool dependsOnSlot(int kind)
{
    // Kind 23 is missing from the list above: a click on another slot refills it, but the refresh
    // after a plan change leaves it alone.
    for (int k : {13, 21, 22, 23, 31, 32, 33})
        if (k == kind)
            return true;
    return false;
}

} // namespace

// --- creation ---

THauptplan::THauptplan(QWidget* owner, tdaten2& plan) : TKNForm(owner), m_plan(&plan)
{
    setObjectName(QStringLiteral("Hauptplan"));
    // With an owner given, the flag is what makes this a window of its own and not a widget inside
    // the owner.
    setWindowFlag(Qt::Window, true);
    setWindowTitle(QStringLiteral("Hauptpl\u00E4ne"));
    // The order matters: buildMenus puts buttons of buildControls into the pool lists, and
    // connectControls connects the popup menus that buildMenus creates.
    buildControls();
    buildMenus();
    connectControls();
    connectFormMessages();
    buildListCommands();

    placeBelowStrip();
    // Number 0 stands for no class and no teacher, here and throughout the window.
    viewServices().HauptplanKlasse = 0;
    viewServices().HauptplanLehrer = 0;
    for (tstundenplan* grid : {kplan1, lplan1}) {
        // The attribute tells Qt not to erase the viewport before painting, which avoids flicker;
        // in return the grid has to paint its whole area itself.
        grid->viewport()->setAttribute(Qt::WA_OpaquePaintEvent, true);
        grid->SetPlanTyp({TPlanTypen::PlStandard, TPlanTypen::PlHaupt});
        grid->ApplyColors(refresh::Everything);
    }
    kplan1->Setart(plankind::Class);
    lplan1->Setart(plankind::Teacher);
    lplan1->SetCenterText(true);
    UpdateColourChecks();
    LayoutRemarkPanels();
    LayoutPanels();
    // QRect::bottom() is the last row inside the frame, so 1 is added to get the first free one: a
    // frame at 100 with a height of 500 has its bottom at 599 and stores 600.
    viewServices().mainPlanWindowBottom = frameGeometry().bottom() + 1;
}

// Takes the window out of the shared state before its plans vanish: an active plan is switched off
// first, since the active input plan can be reached from everywhere.
THauptplan::~THauptplan()
{
    for (tstundenplan* grid : {kplan1, lplan1})
        if (grid && grid->IsActive())
            grid->SetActive(false);
    // The shared pointer is cleared only when it means this window; another one registered
    // meanwhile stays.
    if (plannerServices().Hauptplan == this)
        plannerServices().Hauptplan = nullptr;
    viewServices().mainPlanWindowBottom = 0;
}

// Creates the three columns from left to right, then the widgets that belong to no layout, and at
// the end installs the event filters. The object names equal the member names, so a widget can be
// found by name as well.
void THauptplan::buildControls()
{
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("central"));
    setCentralWidget(central);
    auto* columns = new QHBoxLayout(central);
    columns->setContentsMargins(2, 2, 2, 2);
    columns->setSpacing(2);

    // Left: the class plan over its remark strip.
    klplanpanel = new QWidget(central);
    klplanpanel->setObjectName(QStringLiteral("klplanpanel"));
    auto* left = new QVBoxLayout(klplanpanel);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(1);
    kplan1 = new tstundenplan(klplanpanel);
    kplan1->setObjectName(QStringLiteral("kplan1"));
    left->addWidget(kplan1, 1);
    TabControl1 = new QTabBar(klplanpanel);
    TabControl1->setObjectName(QStringLiteral("TabControl1"));
    TabControl1->setShape(QTabBar::RoundedSouth);
    TabControl1->setExpanding(false);
    TabControl1->setFont(QFont(QStringLiteral("Arial"), 12));
    left->addWidget(TabControl1);
    Panel6 = new QWidget(klplanpanel);
    Panel6->setObjectName(QStringLiteral("Panel6"));
    auto* classRemark = new QHBoxLayout(Panel6);
    classRemark->setContentsMargins(2, 2, 2, 2);
    Label2 = new QLabel(QStringLiteral("1"), Panel6);
    Label2->setObjectName(QStringLiteral("Label2"));
    kbemerk_edit = new QLineEdit(Panel6);
    kbemerk_edit->setObjectName(QStringLiteral("kbemerk_edit"));
    // The literal is broken after \xFC because "b" is a hex digit and would be read as part of the
    // escape.
    klokbitbtn = button("klokbitbtn", "OK", "Bemerkung \xFC" "bernehmen (auch mit ENTER m\xF6glich)", Panel6);
    einftauschbtn = button("einftauschbtn", "V", "Einfache Vertauschungen f\xFCr die Klasse suchen", Panel6);
    hpautopoolbtn = button("hpautopoolbtn", "A", "Klasse automatisch im Pool verplanen", Panel6);
    hppoolausbtn = button("hppoolausbtn", "P", "Pool schlie\xDF" "en", Panel6);
    BitBtn2 = button("BitBtn2", "Z", "Zeitw\xFCnsche f\xFCr die Klasse eingeben", Panel6);
    classRemark->addWidget(Label2);
    classRemark->addWidget(kbemerk_edit, 1);
    for (QPushButton* b : {klokbitbtn, einftauschbtn, hpautopoolbtn, hppoolausbtn, BitBtn2}) {
        b->setFixedWidth(b == klokbitbtn ? 36 : 26);
        classRemark->addWidget(b);
    }
    left->addWidget(Panel6);
    columns->addWidget(klplanpanel);

    // Middle: command box, unit list, info list over the lower list.
    nav_panel = new QWidget(central);
    nav_panel->setObjectName(QStringLiteral("nav_panel"));
    auto* middle = new QVBoxLayout(nav_panel);
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(1);
    Panel2 = new QWidget(nav_panel);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    // With a fixed height for the command box, the lists below, which have stretch 1, take up the
    // rest of the column.
    Panel2->setFixedHeight(120);
    buildCommandBox(Panel2);
    middle->addWidget(Panel2);
    vboxpanel = new QWidget(nav_panel);
    vboxpanel->setObjectName(QStringLiteral("vboxpanel"));
    auto* lists = new QHBoxLayout(vboxpanel);
    lists->setContentsMargins(0, 0, 0, 0);
    Splitter1 = new QSplitter(Qt::Horizontal, vboxpanel);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    // Without this, dragging the handle could shrink a list to nothing and hide it.
    Splitter1->setChildrenCollapsible(false);
    vbox1 = new TALLListBox(Splitter1);
    vbox1->setObjectName(QStringLiteral("vbox1"));
    vbox1->setMinimumWidth(20);
    Splitter2 = new QSplitter(Qt::Vertical, Splitter1);
    Splitter2->setObjectName(QStringLiteral("Splitter2"));
    Splitter2->setChildrenCollapsible(false);
    vinfolistbox = new TALLListBox(Splitter2);
    vinfolistbox->setObjectName(QStringLiteral("vinfolistbox"));
    vinfolistbox->setMinimumHeight(60);
    for (TALLListBox* list : {vbox1, vinfolistbox})
        list->SetHint("Zum Einstellen der Anzeige mit\rder rechten Maustaste anklicken!");
    DringendLB = new TFListbox(Splitter2);
    DringendLB->setObjectName(QStringLiteral("DringendLB"));
    lists->addWidget(Splitter1);
    middle->addWidget(vboxpanel, 1);
    columns->addWidget(nav_panel);

    // Right: the teacher plan over its remark strip.
    lepanel = new QWidget(central);
    lepanel->setObjectName(QStringLiteral("lepanel"));
    auto* right = new QVBoxLayout(lepanel);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(1);
    lplan1 = new tstundenplan(lepanel);
    lplan1->setObjectName(QStringLiteral("lplan1"));
    right->addWidget(lplan1, 1);
    LBemerk_panel = new QWidget(lepanel);
    LBemerk_panel->setObjectName(QStringLiteral("LBemerk_panel"));
    auto* teacherRemark = new QHBoxLayout(LBemerk_panel);
    teacherRemark->setContentsMargins(2, 2, 2, 2);
    Label1 = new QLabel(QStringLiteral("1"), LBemerk_panel);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setToolTip(q("Durch Anklicken wird zwischen den beiden Bemerkungen gewechselt"));
    LBemerk_edit = new QLineEdit(LBemerk_panel);
    LBemerk_edit->setObjectName(QStringLiteral("LBemerk_edit"));
    BitBtn1 = button("BitBtn1", "OK", "Bemerkung \xFC" "bernehmen (auch mit ENTER m\xF6glich)", LBemerk_panel);
    SpeedButton6 = button("SpeedButton6", "Zeitw\xFCnsche", "Zeitw\xFCnsche", LBemerk_panel);
    SpeedButton7 = button("SpeedButton7", "G",
                          "Eintr\xE4ge in der Lehrerliste (Grunddaten) bearbeiten, Deputatsrechnung mit Kontextmen\xFC",
                          LBemerk_panel);
    teacherRemark->addWidget(Label1);
    teacherRemark->addWidget(LBemerk_edit, 1);
    for (QPushButton* b : {BitBtn1, SpeedButton6, SpeedButton7}) {
        if (b != SpeedButton6)
            b->setFixedWidth(b == BitBtn1 ? 36 : 26);
        teacherRemark->addWidget(b);
    }
    right->addWidget(LBemerk_panel);
    columns->addWidget(lepanel);

    // The drag panels float over the plans.
    vPanel_k = new TDragPanel(*this, central, "vPanel_k");
    // Both panels are children of the central widget but in no layout, which is why they can be
    // moved freely over the plans.
    vpanel_l = new TDragPanel(*this, central, "vpanel_l");
    // VPanel owns nothing; it points to one of the two panels, and opening or clicking a plan sets
    // it to that side's.
    VPanel = vPanel_k;

    // The overlay of the display modes of the searches.
    panel1 = new QWidget(central);
    panel1->setObjectName(QStringLiteral("panel1"));
    panel1->setAutoFillBackground(true);
    auto* overlay = new QVBoxLayout(panel1);
    Label3 = new QLabel(QStringLiteral("  von "), panel1);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label4 = new QLabel(QStringLiteral(" nach "), panel1);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label5 = new QLabel(panel1);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setWordWrap(true);
    GroupBox2 = new QGroupBox(q("Qualit\xE4tsstufen"), panel1);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    auto* levels = new QVBoxLayout(GroupBox2);
    for (const char* text : {"-1", "-2", "-3", "-4"}) {
        auto* label = new QLabel(QString::fromLatin1(text), GroupBox2);
        label->setObjectName(QStringLiteral("Stufe") + QString::fromLatin1(text));
        levels->addWidget(label);
    }
    GroupBox3 = new QGroupBox(QStringLiteral("Rahmen"), panel1);
    GroupBox3->setObjectName(QStringLiteral("GroupBox3"));
    auto* frames = new QVBoxLayout(GroupBox3);
    for (const char* text : {"aufein.folg.Tage (T)", "Doppelst.prob. (D)"}) {
        auto* label = new QLabel(QString::fromLatin1(text), GroupBox3);
        // The name hangs on the first letter of the text: the one starting with "a" becomes
        // RahmenT, the other RahmenD. A new text in the list would need a name of its own.
        label->setObjectName(QString::fromLatin1(text).left(1) == QStringLiteral("a") ? QStringLiteral("RahmenT")
                                                                                    : QStringLiteral("RahmenD"));
        frames->addWidget(label);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{Label3, Label4, Label5, GroupBox3, GroupBox2})
        overlay->addWidget(w);
    overlay->addStretch();
    panel1->hide();

    // In a scroll area the mouse events arrive at the viewport and the keys at the widget itself,
    // so both get the filter.
    for (tstundenplan* grid : {kplan1, lplan1}) {
        grid->installEventFilter(this);
        grid->viewport()->installEventFilter(this);
        // Tracking delivers mouse moves without a pressed button too.
        grid->setMouseTracking(true);
    }
    for (TALLListBox* list : {vbox1, vinfolistbox}) {
        // Drops on a list arrive at its viewport, so the filter sits there and both the viewport
        // and the list accept them.
        list->viewport()->installEventFilter(this);
        list->viewport()->setAcceptDrops(true);
        list->setAcceptDrops(true);
    }
    // The filter lets this window see the keys of a remark field before the field handles them.
    for (QLineEdit* edit : {kbemerk_edit, LBemerk_edit})
        edit->installEventFilter(this);
    for (QLabel* label : {Label1, Label2}) {
        label->installEventFilter(this);
        label->setCursor(Qt::PointingHandCursor);
    }
    central->installEventFilter(this);
}

// Lays out the four button rows. A few commands are connected right here; the other buttons get
// theirs in connectControls.
void THauptplan::buildCommandBox(QWidget* parent)
{
    GroupBox1 = new QGroupBox(QStringLiteral("< < <"), parent);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* rows = new QVBoxLayout(GroupBox1);
    rows->setContentsMargins(2, 2, 2, 2);
    rows->setSpacing(1);
    // Each call appends one more row to the box. The stretch added after a row's last widget keeps
    // the row packed to the left.
    auto row = [&] {
        auto* r = new QHBoxLayout;
        r->setSpacing(1);
        rows->addLayout(r);
        return r;
    };
    QHBoxLayout* r1 = row();
    SpeedButton4 = button("SpeedButton4", "<", "Vorhergehenden Plan", GroupBox1);
    SpeedButton5 = button("SpeedButton5", ">", "Nachfolgenden Plan", GroupBox1);
    cb_modus = new QComboBox(GroupBox1);
    cb_modus->setObjectName(QStringLiteral("cb_modus"));
    cb_modus->setFocusPolicy(Qt::NoFocus);
    MoeglBtn = button("MoeglBtn", "Test.", "Testkriterien f\xFCr die Anzeige der Verplanungsm\xF6glichkeiten werden hier eingestellt",
                      GroupBox1);
    StapelBtn = button("StapelBtn", "+", "Stapelbetrieb aktivieren", GroupBox1);
    // The list type is spelled out because the widgets have different classes, from which a plain
    // braced list could not deduce a common one.
    for (QWidget* w : std::initializer_list<QWidget*>{SpeedButton4, SpeedButton5, cb_modus, MoeglBtn, StapelBtn})
        r1->addWidget(w);
    r1->addStretch();
    QHBoxLayout* r2 = row();
    BitBtn8 = button("BitBtn8", "R", "Raum \xE4ndern", GroupBox1);
    BitBtn5 = button("BitBtn5", "G", "In Grunddatenliste bearbeiten", GroupBox1);
    BitBtn6 = button("BitBtn6", "S", "Einheit splitten", GroupBox1);
    BitBtn7 = button("BitBtn7", "L", "Ersatzlehrkraft suchen", GroupBox1);
    AnalyseBtn = button("AnalyseBtn", "Analyse", "Analyse der Verf\xFC" "gbarkeit der aktiven Einheit", GroupBox1);
    Button2 = button("Button2", "F.raum", "Verf\xFC" "gbarkeit eines passsenden Fachraums anzeigen", GroupBox1);
    for (QWidget* w : std::initializer_list<QWidget*>{BitBtn8, BitBtn5, BitBtn6, BitBtn7, AnalyseBtn, Button2})
        r2->addWidget(w);
    r2->addStretch();
    QHBoxLayout* r3 = row();
    SpeedButton3 = button("SpeedButton3", "X", "Aktuelle Stunde l\xF6schen", GroupBox1);
    SpeedButton2 = button("SpeedButton2", "F", "Aktuelle Stunde fixieren", GroupBox1);
    SpeedButton1 = button("SpeedButton1", "#", "Aktuelle Stunde sperren", GroupBox1);
    TauschMoeglBtn = button("TauschMoeglBtn", "Tauschmgl.",
                            "Direkte Tauschm\xF6glichkeit der aktiven Stunde werden angezeigten", GroupBox1);
    PlaneditorBtn = button("PlaneditorBtn", "+", "Manuelle Eingabe aktivieren", GroupBox1);
    for (QWidget* w : std::initializer_list<QWidget*>{SpeedButton3, SpeedButton2, SpeedButton1, TauschMoeglBtn, PlaneditorBtn})
        r3->addWidget(w);
    r3->addStretch();
    QHBoxLayout* r4 = row();
    BitBtn4 = button("BitBtn4", "E", "Verplanungsengp\xE4sse f\xFCr Klassenstunden bestimmen", GroupBox1);
    BitBtn3 = button("BitBtn3", "D", "Dringend zu verplanende Unterrichtseinheiten bestimmen", GroupBox1);
    kltestcb = new QCheckBox(QStringLiteral("Kl.test"), GroupBox1);
    kltestcb->setObjectName(QStringLiteral("kltestcb"));
    kltestcb->setToolTip(q("Klassenverf\xFC" "gbarkeit bei der  Anzeige der Setzm\xF6glichkeiten testen"));
    kltestcb->setFocusPolicy(Qt::NoFocus);
    DragKontrolleCB = new QCheckBox(QStringLiteral("Probleme"), GroupBox1);
    DragKontrolleCB->setObjectName(QStringLiteral("DragKontrolleCB"));
    DragKontrolleCB->setToolTip(q("Beim manuellen Verplanen auf Probleme hinweisen"));
    DragKontrolleCB->setFocusPolicy(Qt::NoFocus);
    for (QWidget* w : std::initializer_list<QWidget*>{BitBtn4, BitBtn3, kltestcb, DragKontrolleCB})
        r4->addWidget(w);
    r4->addStretch();

    // Commands whose windows this program does not have yet stay visibly disabled.
    connect(BitBtn8, &QAbstractButton::clicked, this, [this] { ChangeRoomOfActiveLesson(); });
    connect(BitBtn7, &QAbstractButton::clicked, this, [this] { SearchReplacementTeacher(); });
    connect(BitBtn5, &QAbstractButton::clicked, this, [this] { ShowActiveUnitInBaseData(); });
    connect(BitBtn6, &QAbstractButton::clicked, this, [this] { SplitActiveUnit(); });
    connect(PlaneditorBtn, &QAbstractButton::clicked, this, [this] { TogglePlanEditor(); });
}

// Builds the menu bar, the plan popup and two smaller menus. On the way it sorts actions into
// groups (UnitCommandItems, ColourItems, m_remarkShortcutItems and the pool lists) that are later
// switched together, so a new item must be added to the groups it belongs to.
void THauptplan::buildMenus()
{
    QMenuBar* bar = menuBar();
    // Returns the action so that the caller can give it a shortcut or put it into a group.
    auto add = [this](QMenu* menu, const std::string& text, auto handler) {
        QAction* a = menu->addAction(q(text));
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    QAction* close = bar->addAction(q("Schlie\xDF" "en"));
    connect(close, &QAction::triggered, this, &QWidget::close);

    QMenu* del = bar->addMenu(q("L\xF6schen"));
    QAction* deleteLesson = add(del, "Aktuelle Stunde l\xF6schen", [this] { DeleteActiveLesson(); });
    deleteLesson->setShortcut(Qt::Key_Delete);
    // Collects the items with keys that also matter while typing in a remark field, such as
    // Delete, Insert and Home.
    m_remarkShortcutItems.push_back(deleteLesson);
    // The commands on the active plan, which do nothing while it is not the active input plan.
    auto onActive = [this](void (*command)(THauptplan&, tstundenplan&)) {
        // The plan is looked up when the item is chosen and not when the menu is built, so the
        // command works on the side active at that moment. The commands capture nothing, which
        // lets them convert to the plain function pointer.
        return [this, command] {
            if (tstundenplan* grid = activePlan(); grid && grid->IsActive())
                command(*this, *grid);
        };
    };
    add(del, "Gesamten Plan l\xF6schen", onActive([](THauptplan& w, tstundenplan& g) {
        // The argument is either a range code, 128 for the whole plan, 129 for the morning and 130
        // for the afternoon as the captions say, or a day number, as in the item "Tag".
        g.DeleteLessonsInRange(128);
        w.otherPlan()->UpdateView(refresh::AllButFonts);
    }));
    add(del, "Vormittag l\xF6schen", onActive([](THauptplan&, tstundenplan& g) {
        g.DeleteLessonsInRange(129);
        g.UpdateView(refresh::AllButFonts);
    }));
    add(del, "Nachmittag l\xF6schen", onActive([](THauptplan&, tstundenplan& g) {
        g.DeleteLessonsInRange(130);
        g.UpdateView(refresh::AllButFonts);
    }));
    add(del, "Tag l\xF6schen", onActive([](THauptplan& w, tstundenplan& g) {
        // Slot 0 means that no lesson is selected, so there is no day to delete.
        if (g.tsakt == 0)
            return;
        g.DeleteLessonsInRange(w.plan().SlotTag[g.tsakt]);
        w.otherPlan()->UpdateView(refresh::AllButFonts);
    }));
    add(del, "Nachmittagssperrungen l\xF6schen", onActive([](THauptplan& w, tstundenplan& g) {
        // Morning slots come first, so the afternoon starts one behind them: with 30 morning slots
        // at slot 31. The flag false releases the locks; the lock menu calls the same method with
        // true.
        g.LockFreeSlotsFrom(w.plan().MorgenSlotZahl + 1, false);
    }));

    QMenu* lock = bar->addMenu(QStringLiteral("Sperren"));
    QAction* lockSlot = add(lock, "Aktuelle Stunde sperren", [this] { LockActiveSlot(); });
    lockSlot->setShortcut(Qt::Key_Insert);
    m_remarkShortcutItems.push_back(lockSlot);
    add(lock, "Nachmittag sperren", onActive([](THauptplan& w, tstundenplan& g) {
        g.LockFreeSlotsFrom(w.plan().MorgenSlotZahl + 1, true);
    }));
    add(lock, "Tag sperren", onActive([](THauptplan&, tstundenplan& g) { g.LockDay(); }));
    // Starting at slot 1 covers the plan from its first slot on.
    add(lock, "Gesamten Plan sperren", onActive([](THauptplan&, tstundenplan& g) { g.LockFreeSlotsFrom(1, true); }));
    add(lock, "Klassenplan-Sperrungen \xFC" "bertragen auf ...", [this] { CopyLocksToClasses(); });

    QMenu* fix = bar->addMenu(QStringLiteral("Fixieren"));
    add(fix, "Aktuelle Stunde fixieren", [this] { FixActiveLesson(); });
    add(fix, "Gesamten Plan fixieren", onActive([](THauptplan&, tstundenplan& g) { g.FixLessons(2); }));
    // The number is the reach: 1 for the current lesson, 2 for the current plan and 3 for all
    // fixings, as the three captions tell. FixLessons(2) above likewise means the whole plan.
    add(fix, "Aktuelle Fixierung aufheben", onActive([](THauptplan&, tstundenplan& g) { g.UnfixLessons(1); }));
    add(fix, "Alle Fixierungen im aktuellen Plan aufheben",
        onActive([](THauptplan&, tstundenplan& g) { g.UnfixLessons(2); }));
    add(fix, "Alle Fixierungen aufheben", onActive([](THauptplan&, tstundenplan& g) { g.UnfixLessons(3); }));

    QAction* room = bar->addAction(q("Raum \xE4ndern"));
    connect(room, &QAction::triggered, this, [this] { ChangeRoomOfActiveLesson(); });
    QMenu* unit = bar->addMenu(q("Aktive Unterrichtseinheit"));
    QAction* card = add(unit, "Als Karteikarte bearbeiten", [this] { EditActiveUnitCard(); });
    card->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_U));
    m_remarkShortcutItems.push_back(card);
    // This group holds the commands that work on the selected unit. "Neue Unterrichtseinheit
    // anlegen" below stays out of it because it needs none.
    UnitCommandItems.push_back(card);
    add(unit, "Neue Unterrichtseinheit anlegen", [this] { NewLessonUnitCommand(); });
    UnitCommandItems.push_back(
        add(unit, "In ausf\xFChrlicher Unterrichtsliste anzeigen", [this] { ShowActiveUnitInBaseData(); }));
    UnitCommandItems.push_back(add(unit, "Bedingung bearbeiten / anlegen", [this] { EditUnitCondition(); }));
    UnitCommandItems.push_back(
        add(unit, "Lehrertausch bzw. Ersatzlehrer suchen", [this] { SearchReplacementTeacher(); }));
    UnitCommandItems.push_back(add(unit, "Zusammensetzung bearbeiten", [this] { EditActiveUnitCoupling(); }));
    UnitCommandItems.push_back(add(unit, "Einheit teilen", [this] { SplitActiveUnit(); }));
    UnitCommandItems.push_back(
        add(unit, "Zeitw\xFCnsche der Unterrichtseinheit bearbeiten", [this] { EditActiveUnitTimeWishes(); }));
    QMenu* more = bar->addMenu(q("Weitere Plananzeigen"));
    QMenu* allPlans = more->addMenu(q("Alle Pl\xE4ne der aktiven Einheit"));
    // The first argument picks the plans: 1 those of the unit, 2 those belonging to the class or
    // teacher, 3 the teachers of the subject, 4 the subject rooms. A second argument of true shows
    // them as a table.
    UnitCommandItems.push_back(add(allPlans, "Als Zusatzpl\xE4ne", [this] { OpenExtraPlans(1); }));
    UnitCommandItems.push_back(add(allPlans, "Als Tabelle", [this] { OpenExtraPlans(1, true); }));
    QMenu* roomPlans = more->addMenu(q("Zugeh\xF6rige Fachraumbelegungen"));
    UnitCommandItems.push_back(add(roomPlans, "Als Pl\xE4ne", [this] { OpenExtraPlans(4); }));
    UnitCommandItems.push_back(add(roomPlans, "Als Liste", [this] { ShowRoomOccupationList(); }));
    QAction* roomTable = add(roomPlans, "Als Tabelle", [this] { OpenExtraPlans(4, true); });
    roomTable->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    UnitCommandItems.push_back(roomTable);
    more->addSeparator();
    add(more, "Export nach Excel", [this] { ExportClassPlanToExcel(); });
    platform::EnableMenuByItems(unit);
    platform::EnableMenuByItems(more);
    StapelItem = bar->addAction(q("Stapelbetrieb aktivieren"));
    connect(StapelItem, &QAction::triggered, this, [this] { ToggleStack(); });
    connect(bar->addAction(q("Sch\xFCler der Einheit")), &QAction::triggered, this, [this] { ShowUnitPupils(); });

    // The class plan and the teacher plan each have a subject-colour item; the sections say
    // which plan an item colours.
    QMenu* view = bar->addMenu(QStringLiteral("Anzeige"));
    view->addSection(QStringLiteral("Klassenplan"));
    // The first argument says whether the class plan (true) or the teacher plan is coloured, the
    // second by what: 1 subjects, 2 teachers, 3 classes. The group keeps this order, with two
    // entries for the class plan and then two for the teacher plan.
    ColourItems.push_back(add(view, "Fachfarben als Hintergrund", [this] { applyColourMode(true, 1); }));
    ColourItems.push_back(add(view, "Lehrerfarben als Hintergrund", [this] { applyColourMode(true, 2); }));
    view->addSection(QStringLiteral("Lehrerplan"));
    ColourItems.push_back(add(view, "Fachfarben als Hintergrund", [this] { applyColourMode(false, 1); }));
    ColourItems.push_back(add(view, "Klassenfarben als Hintergrund", [this] { applyColourMode(false, 3); }));
    for (QAction* a : ColourItems)
        a->setCheckable(true);
    view->addSeparator();
    // The setting is flipped and the check mark then taken from it, so the two agree whatever the
    // checkable item did to itself on the click. The handler reads LueckenItem when it runs, by
    // which time the member is set.
    LueckenItem = add(view, "L\xFC" "cken im Lehrerplan hervorheben", [this] {
        programState().Settings.MitLueckenmarkierung = !programState().Settings.MitLueckenmarkierung;
        LueckenItem->setChecked(programState().Settings.MitLueckenmarkierung);
        // The gaps are marked in the teacher plan, so the class plan needs no redraw.
        lplan1->UpdateView(141);
    });
    LueckenItem->setCheckable(true);
    HinweisItem = add(view, "Hinweisanzeige aktivieren/deaktivieren", [this] {
        programState().Settings.Showhint = !programState().Settings.Showhint;
        HinweisItem->setChecked(programState().Settings.Showhint);
    });
    HinweisItem->setCheckable(true);
    // This mark is set once here, whereas the one for the gaps is set again at each opening in
    // OpenPlansOf.
    HinweisItem->setChecked(programState().Settings.Showhint);
    QMenu* urgent = bar->addMenu(QStringLiteral("Dringende Verplanungen"));
    add(urgent, "Unterrichtseinheiten mit wenig Setzm\xF6glichkeiten", [this] { BuildUrgentList(); });
    add(urgent, "Klassenstunden mit wenig M\xF6glichkeiten", [this] { BuildBottleneckList(); });

    // The plan popup, opened by a right click on a cell.
    HPPopupMenu = new QMenu(this);
    HPPopupMenu->setObjectName(QStringLiteral("HPPopupMenu"));
    add(HPPopupMenu, "Aktive Stunde l\xF6schen", [this] { DeleteActiveLesson(); });
    FixPopupItem = add(HPPopupMenu, "Aktive Stunde fixieren", [this] { FixActiveLesson(); });
    FixPopupItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    add(HPPopupMenu, "Aktuelle Stunde sperren", [this] { LockActiveSlot(); });
    HPPopupMenu->addSeparator();
    // The popup shows the very menus of the menu bar and no copies. Switching one of them off, as
    // an open pool does, therefore takes effect in both places.
    for (QMenu* sub : {del, lock, fix})
        HPPopupMenu->addMenu(sub);
    HPPopupMenu->addSeparator();
    QAction* popupRoom = add(HPPopupMenu, "Raum \xE4ndern", [this] { ChangeRoomOfActiveLesson(); });
    popupRoom->setShortcut(Qt::Key_Home);
    m_remarkShortcutItems.push_back(popupRoom);
    QMenu* editUnit = HPPopupMenu->addMenu(q("Unterrichtseinheit editieren"));
    editUnit->setObjectName(QStringLiteral("UnitEditMenu"));
    // The submenu's own entry goes into the group, so its items need not be listed one by one.
    UnitCommandItems.push_back(editUnit->menuAction());
    add(editUnit, "Zusammensetzung bearbeiten", [this] { EditActiveUnitCoupling(); });
    add(editUnit, "Einheit teilen", [this] { SplitActiveUnit(); });
    add(editUnit, "Ausf\xFChrliche Unterrichtsliste", [this] { ShowActiveUnitInBaseData(); });
    UnitCommandItems.push_back(
        add(HPPopupMenu, "Zeitw\xFCnsche der Unterrichtseinheit bearbeiten", [this] { EditActiveUnitTimeWishes(); }));
    UnitCommandItems.push_back(add(HPPopupMenu, "Karteikarte", [this] { EditActiveUnitCard(); }));
    QMenu* related = HPPopupMenu->addMenu(q("Alle Lehrerpl\xE4ne der Klasse"));
    lehrertab = related->menuAction();
    add(related, "als Zusatzpl\xE4ne", [this] { OpenExtraPlans(2); });
    add(related, "als Tabelle", [this] { OpenExtraPlans(2, true); })->setShortcut(Qt::Key_F4);
    QMenu* unitPlans = HPPopupMenu->addMenu(q("Alle Pl\xE4ne der Einheit"));
    UnitCommandItems.push_back(unitPlans->menuAction());
    add(unitPlans, "als Zusatzpl\xE4ne", [this] { OpenExtraPlans(1); });
    add(unitPlans, "als Tabelle", [this] { OpenExtraPlans(1, true); });
    QMenu* subjectPlans = HPPopupMenu->addMenu(q("Alle Lehrer des Fachs"));
    UnitCommandItems.push_back(subjectPlans->menuAction());
    add(subjectPlans, "als Zusatzpl\xE4ne", [this] { OpenExtraPlans(3); });
    add(subjectPlans, "als Plantabelle", [this] { OpenExtraPlans(3, true); });
    QMenu* popupRooms = HPPopupMenu->addMenu(q("Zugeh\xF6rige Fachraumbelegungen"));
    UnitCommandItems.push_back(popupRooms->menuAction());
    add(popupRooms, "Als Pl\xE4ne", [this] { OpenExtraPlans(4); });
    add(popupRooms, "In dynam. Auswahlliste", [this] { ShowRoomOccupationList(); });
    add(popupRooms, "Als Tabelle", [this] { OpenExtraPlans(4, true); });
    UnitCommandItems.push_back(add(HPPopupMenu, "Sch\xFCler in der Einheit", [this] { ShowUnitPupils(); }));
    add(HPPopupMenu, "Q-Tausch suchen", [this] { SearchCourseSwaps(); });
    SwapPopupItem = add(HPPopupMenu, "Einfache Vertauschung", [this] { SearchSwapsFromSlot(); });
    SwapPopupItem->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3));
    VerschPopupItem = add(HPPopupMenu, "Verschiebungsvorschlag", [this] { SearchMoveFromSlot(); });
    VerschPopupItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F3));
    VerbesserungPopupItem = add(HPPopupMenu, "Planverbesserungen", [this] { SearchPlanImprovements(); });
    add(HPPopupMenu, "Klassenpool anlegen", [this] { ClassPoolCommand(); })->setShortcut(Qt::Key_F8);
    // The popup opens by code only: its keys reach the items through the window.
    for (QMenu* menu : HPPopupMenu->findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
        for (QAction* a : menu->actions())
            if (!a->shortcut().isEmpty() && !a->menu() && !actions().contains(a))
                addAction(a);
    // Second pass, for the popup's own entries. The loop above walks the submenus created by the
    // popup; the deleting, locking and fixing menus belong to the menu bar as children and are not
    // found there.
    for (QAction* a : HPPopupMenu->actions())
        if (!a->shortcut().isEmpty() && !a->menu())
            addAction(a);

    LDepumenu = new QMenu(this);
    LDepumenu->setObjectName(QStringLiteral("LDepumenu"));
    add(LDepumenu, "Lehrerliste der Grunddaten \xF6" "ffnen", [this] { OpenTeacherListCommand(); });
    add(LDepumenu, "Deputatsrechnung \xF6" "ffnen", [this] { OpenObligationCommand(); });

    PopUpAnzeige = new TKNPopupmenu(this);
    PopUpAnzeige->setObjectName(QStringLiteral("PopUpAnzeige"));

    // What an open pool disables and hides: everything that edits the plan or the units beside
    // the pool (the base-data windows renumber units, which the pool's records name), the
    // menus with their keys included.
    m_poolControls = {StapelBtn, SpeedButton7, PlaneditorBtn, BitBtn5, BitBtn6, BitBtn7, BitBtn8,
                      SpeedButton1, SpeedButton2, SpeedButton3, einftauschbtn};
    m_poolActions = {StapelItem, room};
    // These menus are switched entry by entry in applyPoolState, so here the menus are named and
    // not their actions.
    m_poolMenus = {del, lock, fix, unit};
    {
        const QList<QAction*> items = HPPopupMenu->actions();
        // The three slot items and the separators after them.
        for (int i = 0, separators = 0; i < items.size() && separators < 2; ++i) {
            if (items[i]->isSeparator())
                ++separators;
            // The popup begins with three slot items, a separator, three submenus and a second
            // separator. The loop takes five of these eight, passing over the submenus, which stay
            // visible but disabled, and ends at the second separator.
            if (items[i]->isSeparator() || !items[i]->menu())
                m_poolHiddenActions.push_back(items[i]);
        }
    }
    m_poolHiddenActions.insert(m_poolHiddenActions.end(), {popupRoom, editUnit->menuAction(), SwapPopupItem,
                                                           VerschPopupItem, VerbesserungPopupItem});
    // Only an open pool offers it, so it is not among the items the pool hides.
    PoolBanItem = add(HPPopupMenu, "Verplanung im Pool verbieten", [this] { BanInPoolCommand(); });
    // Visible from the start it would offer a pool command without a pool.
    PoolBanItem->setVisible(false);
}

// Runs once, after the controls and menus exist. Most handlers are lambdas that hand on to a
// command method of the window, so buttons and menu items share the same code.
void THauptplan::connectControls()
{
    connect(SpeedButton4, &QPushButton::clicked, this, [this] { PreviousPlan(); });
    connect(SpeedButton5, &QPushButton::clicked, this, [this] { NextPlan(); });
    connect(cb_modus, &QComboBox::activated, this, [this](int index) {
        // The activated signal comes from the user's choice alone, so FillModeBox can change the
        // box without getting back here. Box rows count from 0 and modes from 1: the first row
        // sets mode 1, and both plans get it.
        for (tstundenplan* grid : {kplan1, lplan1}) {
            grid->SetModus(index + 1);
            grid->UpdateView(refresh::AllButFonts);
        }
        FillModeBox(KlassenplanAktiv ? 1 : 2);
    });
    connect(MoeglBtn, &QPushButton::clicked, this, [this] { EditTests(); });
    connect(StapelBtn, &QPushButton::clicked, this, [this] { ToggleStack(); });
    connect(Button2, &QPushButton::clicked, this, [this] {
        if (tstundenplan* grid = activePlan(); grid && grid->IsActive())
            grid->ShowRoomPossibilities();
    });
    connect(SpeedButton3, &QPushButton::clicked, this, [this] { DeleteActiveLesson(); });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { FixActiveLesson(); });
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { LockActiveSlot(); });
    connect(kltestcb, &QCheckBox::toggled, this, [this](bool on) { TestCheckToggled(on); });
    auto showProblems = [](bool on) {
        // Kept in the settings, so that the next start begins with the planner's choice.
        programState().Settings.ProblemeAnzeigen = on;
        plannerServices().ProblemeAnzeigen = on;
        // showProblems combines this value with the bits of the last placing; left standing, an
        // old problem would turn up again in the new list.
        plannerServices().LetzteProbleme = 0;
        // Placing by hand then checks the unit's weekly rules and sends MsgDringendRefresh,
        // on which the lower list shows what the placement broke.
        placementServices().RegelnNachSetzen = on;
        placementServices().RegelMeldung = 0;
    };
    // The check mark is set before the signal is connected, so the handler is called once by hand
    // to bring the services into line with the stored setting.
    DragKontrolleCB->setChecked(programState().Settings.ProblemeAnzeigen);
    showProblems(DragKontrolleCB->isChecked());
    connect(DragKontrolleCB, &QCheckBox::toggled, this, showProblems);
    connect(klokbitbtn, &QPushButton::clicked, this, [this] { StoreRemark(false); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { StoreRemark(true); });
    connect(TabControl1, &QTabBar::currentChanged, this, [this](int index) { ClassTabChanged(index); });

    connect(einftauschbtn, &QPushButton::clicked, this, [this] { SearchSwapsForClass(); });
    // The time wishes of the shown class and teacher; the plans show what the editor changed.
    connect(BitBtn2, &QPushButton::clicked, this, [this] {
        // Without a class there are no wishes to edit, and the editor stays closed; the remarks
        // are refreshed in both cases.
        if (kplan1->KLR() > 0)
            ShowTimeWishes(this, *m_plan, 1, kplan1->KLR());
        RefreshRemarks(3);
    });
    connect(SpeedButton6, &QPushButton::clicked, this, [this] {
        if (lplan1->KLR() > 0)
            ShowTimeWishes(this, *m_plan, 2, lplan1->KLR());
        RefreshRemarks(3);
    });
    connect(hpautopoolbtn, &QPushButton::clicked, this, [this] { AutomaticClassPoolCommand(); });
    connect(hppoolausbtn, &QPushButton::clicked, this, [this] { ClosePoolCommand(); });
    // There is no pool to close yet; applyPoolState and the opening of the window switch the
    // button later.
    hppoolausbtn->setEnabled(false);
    connect(SpeedButton7, &QPushButton::clicked, this, [this] { OpenTeacherListCommand(); });
    // With this policy a right click emits a signal instead of being handled by the button, and
    // the handler opens the menu at the mouse.
    SpeedButton7->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(SpeedButton7, &QWidget::customContextMenuRequested, this,
            [this](QPoint at) { LDepumenu->popup(SpeedButton7->mapToGlobal(at)); });

    for (tstundenplan* grid : {kplan1, lplan1}) {
        const bool classPlan = grid == kplan1;
        connect(grid, &TFarbGrid_dyn::clicked, this, [this, classPlan] { PlanClicked(classPlan); });
        connect(grid, &tstundenplan::planDropped, this, [this] { planDropFinished(); });
        connect(grid, &tstundenplan::dragFinished, this, [this] { planDragFinished(); });
        // The panel is the visible part of a drag, so it follows the mouse only while drag and
        // drop is switched on in the settings.
        connect(grid, &tstundenplan::dragMovedOver, this, [this, grid](QPoint at) {
            if (programState().Settings.MitDragDrop)
                moveDragPanel(grid, at);
        });
        connect(grid, &tstundenplan::cornerPressed, this,
                [this, classPlan](QPoint at) { PopupEntityList(classPlan, at); });
    }
    connect(lplan1, &tstundenplan::slotDoubleClicked, this, [this](int slot) { PlaceFromPoolAtTeacherSlot(slot); });
    // The popup counts its entries from 0 and the plan its classes and teachers from 1: a choice
    // of index 2 shows number 3.
    connect(PopUpAnzeige, &TKNPopupmenu::itemChosen, this, [this](int index) { SelectSlotAndRefresh(index + 1); });
    // Qt reports the first click of a double click as a single one too, so ListClicked is called
    // with false and then with true. The single click must therefore do nothing that spoils the
    // double click.
    connect(vbox1, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { ListClicked(vbox1, vbox1->row(item), false); });
    connect(vbox1, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { ListClicked(vbox1, vbox1->row(item), true); });
    connect(vinfolistbox, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { ListClicked(vinfolistbox, vinfolistbox->row(item), false); });
    connect(vinfolistbox, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { ListClicked(vinfolistbox, vinfolistbox->row(item), true); });
}

// Registers what the window does when other parts of the program broadcast a change. A message
// carries two numbers, and many handlers unpack several values from their bits, so sender and
// handler must agree on the layout.
void THauptplan::connectFormMessages()
{
    using platform::FormMessage;
    onFormMessage(MsgPlaeneRefresh, [this](FormMessage& m) { handleRefresh(m.wparam); });
    onFormMessage(MsgPlaneditorSetzen, [this](FormMessage& m) {
        if (Planeditor)
            ShowPlanEditorAt(KlassenplanAktiv ? 1 : 2, 0, m.wparam & 0xFFFF, 0);
    });
    onFormMessage(MsgPlaneditorSchliessen, [this](FormMessage&) { ClosePlanEditor(); });
    onFormMessage(MsgSetzquelle, [this](FormMessage& m) { handleSource(m.wparam, m.lparam); });
    onFormMessage(MsgEingabeEnde, [this](FormMessage&) {
        // The active input plan may belong to another window; then its cursor and marks are none
        // of this window's business.
        if (tstundenplan* grid = tstundenplan::ActiveInputPlan(); grid && ownsPlan(grid)) {
            grid->SetCursorNow(kCursorDefault);
            QToolTip::hideText();
            grid->UpdateView(168);
        }
    });
    onFormMessage(MsgZiehenEnde, [this](FormMessage&) {
        hideDragPanels();
        if (tstundenplan* grid = tstundenplan::ActiveInputPlan(); grid && ownsPlan(grid))
            grid->UpdateView(168);
    });
    onFormMessage(MsgVerschiebeMarke, [this](FormMessage& m) {
        // The plans draw their drags with their own cursors; only the immediate cursor applies.
        if ((m.wparam & 0xFFFF) == 0 || (m.wparam & 0xFFFF) == 2)
            for (tstundenplan* grid : {kplan1, lplan1})
                grid->SetCursorNow(m.lparam);
    });
    onFormMessage(MsgSchriftenRefresh, [this](FormMessage&) {
        vbox1->setFont(PlanDisplayFont(programState().Fonts.StatBoxF));
        vinfolistbox->setFont(PlanDisplayFont(programState().Fonts.DynamBoxF));
        DringendLB->setFont(PlanDisplayFont(programState().Fonts.DynamBoxF));
        for (TALLListBox* list : {vbox1, vinfolistbox})
            list->AdjustItemHeight();
        DringendLB->AdjustItemHeight();
        // The plans are given the addresses of these two members, so the fonts are replaced in
        // place and both plans attached again to take them up. attachPlan keeps the selected slot
        // and unit.
        m_planFont = PlanDisplayFont(programState().Fonts.plF);
        m_smallFont = PlanDisplayFont(programState().Fonts.aufF);
        attachPlan(kplan1, plankind::Class, kplan1->KLR());
        attachPlan(lplan1, plankind::Teacher, lplan1->KLR());
        update();
    });
    onFormMessage(MsgPoolZustand, [this](FormMessage& m) {
        // Only messages whose low two bits are 1 concern this state; lparam 1 then means open and
        // other values closed.
        if ((m.wparam & 3) == 1)
            setPoolState(m.lparam == 1);
    });
    onFormMessage(MsgPoolMoeglichkeiten, [this](FormMessage& m) {
        if (!isVisible())
            return;
        // The low 12 bits are the unit and bit 0x8000 limits the work to the active input plan:
        // 0x8005 tests unit 5 there, while 5 alone tests it in both plans of this window.
        const std::int32_t unit = static_cast<std::int32_t>(m.wparam & 0xFFF);
        const auto tests = static_cast<std::uint32_t>(m.lparam);
        if (m.wparam & 0x8000) {
            if (tstundenplan* grid = tstundenplan::ActiveInputPlan()) {
                grid->BestimmeMoegl(tests, unit);
                grid->UpdateView(refresh::Repaint);
            }
        } else {
            for (tstundenplan* grid : {kplan1, lplan1}) {
                grid->BestimmeMoegl(tests, unit);
                grid->UpdateView(refresh::Repaint);
            }
        }
    });
    onFormMessage(MsgHauptplanModus, [this](FormMessage& m) { SetDisplayMode(static_cast<int>(m.wparam & 0xFF)); });
    onFormMessage(MsgKettenMarken, [this](FormMessage& m) { handleChainMarks(m.wparam, m.lparam); });
    onFormMessage(MsgEinheitenliste, [this](FormMessage&) {
        if (isVisible())
            vbox1->Refresh();
    });
    onFormMessage(MsgEinheitZeigen, [this](FormMessage& m) {
        const int slot = static_cast<int>(m.wparam & 0xFFFF);
        // Zero, negative and unknown numbers name no unit, and the message is dropped before
        // anything has changed.
        const TEinheit* unit = m.lparam > 0 ? plan().unit(static_cast<std::size_t>(m.lparam)) : nullptr;
        if (!unit)
            return;
        // Noted before the plans move, since the comparison further down decides whether the unit
        // list has to be refilled.
        const int classBefore = shownClass(), teacherBefore = shownTeacher();
        kplan1->SetKLR(unit->Klasse);
        lplan1->SetKLR(unit->Lehrer);
        for (tstundenplan* grid : {kplan1, lplan1}) {
            // The slot is kept in one byte. Without the limit 300 would wrap round to 44 and
            // select a slot nobody asked for.
            grid->tsakt = static_cast<std::uint8_t>(std::clamp(slot, 0, 255));
            grid->Setvakt(m.lparam);
            grid->UpdateView(refresh::AllButFonts);
        }
        rememberShown();
        RefreshRemarks(3);
        // The unit list belongs to the class (teacher) shown: one kept from before would let a
        // drop place another class's unit.
        if (shownClass() != classBefore || shownTeacher() != teacherBefore)
            refillUnitList();
        // Kind 110 is a passing view: the next refreshInfoList goes back to the list shown before
        // it.
        vinfolistbox->ShowList(unit->Klasse, unit->Lehrer, m.lparam, slot, 110, KlassenplanAktiv);
    });
    onFormMessage(MsgKLZeigen, [this](FormMessage& m) { showKL(m.wparam, m.lparam); });
    onFormMessage(MsgDringendRefresh, [this](FormMessage&) { showProblems(); });
    onFormMessage(MsgStartZiel, [this](FormMessage& m) {
        // Only a high word of 4 concerns these frames. The window's own reports in
        // reportMoveSearchSlot carry the plan kind there, 1 or 2, and so have no effect here.
        if (((static_cast<std::uint32_t>(m.lparam) >> 16) & 0xFFFF) != 4)
            return;
        tstundenplan* grid = activePlan();
        // Frames of an earlier search go first, so that no more than one start and one target are
        // marked.
        grid->GridCells().ClearCellFrames();
        if (const int start = static_cast<int>(m.wparam & 0xFF); start != 0)
            grid->SetSlotFrame(start, programState().Colors.vcStart, 3);
        // Start and target share wparam, the start in the low byte and the target in the next. The
        // value 0x0C05 frames slot 5 as start and slot 12 as target; a value up to 255 has no
        // target.
        if (m.wparam > 255)
            grid->SetSlotFrame(static_cast<int>((m.wparam >> 8) & 0xFF), programState().Colors.vcZiel, 3);
        grid->UpdateView(refresh::Repaint);
    });
}

// --- state helpers ---

tstundenplan* THauptplan::activePlan() const
{
    return KlassenplanAktiv ? kplan1 : lplan1;
}

tstundenplan* THauptplan::otherPlan() const
{
    return KlassenplanAktiv ? lplan1 : kplan1;
}

// A null pointer gives false, so callers may pass the shared plan pointers without a check of
// their own.
bool THauptplan::ownsPlan(const QObject* object) const
{
    return object && (object == kplan1 || object == lplan1);
}

int THauptplan::shownClass() const
{
    return kplan1->KLR();
}

int THauptplan::shownTeacher() const
{
    return lplan1->KLR();
}

TDragPanel* THauptplan::panelOf(const tstundenplan* grid) const
{
    return grid == kplan1 ? vPanel_k : vpanel_l;
}

// Other windows learn from these two numbers what is shown here. A change through SetKLR without
// this call would leave them on the old class or teacher.
void THauptplan::rememberShown()
{
    viewServices().HauptplanKlasse = kplan1->KLR();
    viewServices().HauptplanLehrer = lplan1->KLR();
}

// Gives a plan its data, fonts and entity in one go and is used for opening and for new fonts
// alike. A number beyond the existing ones becomes 0, an empty plan: with 20 classes, 21 shows
// none.
void THauptplan::attachPlan(tstundenplan* grid, int kind, int number)
{
    // Slot and unit are saved before the data is attached and put back afterwards, so the
    // selection survives. A caller who wants a fresh start has to set both to 0 beforehand.
    const std::uint8_t slot = grid->tsakt;
    const std::int32_t unit = grid->Getvakt();
    const int count = CountEntitiesOfKind(plan(), static_cast<TKLRArt>(kind));
    grid->AttachPlanData(&plan(), static_cast<std::uint8_t>(kind), &m_smallFont, &m_planFont,
                         number >= 1 && number <= count ? number : 0);
    grid->SetPlanTyp({TPlanTypen::PlStandard, TPlanTypen::PlHaupt});
    grid->tsakt = slot;
    grid->Setvakt(unit);
    rememberShown();
}

// A negative kind keeps the list as it is and translates its kind for the active side. A list not
// filled so far, with kind 0, starts with the side's own one: kind 6 for a class, 7 for a teacher.
void THauptplan::refillUnitList(int kind)
{
    if (kind < 0)
        kind = vbox1->WahlArt() == 0 ? activePlan()->art() + 5 : mainplan::MapListKind(vbox1->WahlArt(), KlassenplanAktiv);
    vbox1->ShowList(shownClass(), shownTeacher(), 0, activePlan()->tsakt, static_cast<std::uint8_t>(kind),
                    KlassenplanAktiv);
}

// Refills the info list for the slot and unit selected in the active plan. Its kind is translated
// for the side, as a list may have been chosen while the other one was active.
void THauptplan::refreshInfoList()
{
    const tstundenplan* grid = activePlan();
    int kind = vinfolistbox->WahlArt();
    // An analysis or composition gives way to the list it replaced.
    if (kind == 99 || kind == 109 || kind == 110)
        kind = vinfolistbox->PreviousKind();
    // Nothing has been listed so far, so it starts with kind 100, the one OpenPlansOf opens with.
    if (kind == 0)
        kind = 100;
    vinfolistbox->ShowList(shownClass(), shownTeacher(), grid->Getvakt(), grid->tsakt,
                           static_cast<std::uint8_t>(mainplan::MapListKind(kind, KlassenplanAktiv)), KlassenplanAktiv);
    colourUnitList();
}

// Tells the other windows which entity the active side now shows, with 4 for a class and 5 for a
// teacher, followed by its number.
void THauptplan::sendPlanChanged()
{
    BroadcastFormMessage(MsgHauptplanGewechselt, KlassenplanAktiv ? 4 : 5, KlassenplanAktiv ? shownClass() : shownTeacher());
}

void THauptplan::reportMoveSearchSlot(const tstundenplan* grid, int slot)
{
    // The second value packs kind and number: teacher 7 gives 2 * 65536 + 7 = 131079, from which
    // the receiver reads the kind in the high word. Outside a move search nothing is sent.
    if (programState().MoveSearchActive)
        BroadcastFormMessage(MsgStartZiel, static_cast<std::uint16_t>(slot), grid->art() * 65536 + grid->KLR());
}

void THauptplan::hideDragPanels()
{
    vPanel_k->hide();
    vpanel_l->hide();
}

// --- opening ---

void THauptplan::OpenWithSelection()
{
    KltestSperre = false;
    // An open window is brought to the front with its plans as they are; the planner is not asked
    // for a selection.
    if (isVisible()) {
        raise();
        activateWindow();
        return;
    }
    TauschStunde = 0;
    std::uint16_t number = 0;
    TKLRArt chosenKind = 0;
    // A cancel, number 0 or a kind other than class (1) and teacher (2) ends the command with the
    // window still hidden.
    if (!SelectEntitiesToOpen(plan(), 1, 2, number, chosenKind) || number == 0 ||
        (chosenKind != 1 && chosenKind != 2))
        return;
    OpenOn(chosenKind, number);
}

// Empties the lower list and fits it to the settings before the plans are opened, so that nothing
// of the last session remains in it.
void THauptplan::OpenOn(int kind, int number)
{
    DringendLB->ClearAll();
    Listenmodus = 0;
    DringendLB->setFont(PlanDisplayFont(programState().Fonts.DynamBoxF));
    DringendLB->AdjustItemHeight();
    DringendLB->setVisible(programState().Settings.DringendAnzeige);
    OpenPlansOf(kind, number);
    // A pool may already be open when the window appears, so the button follows the program state
    // and not the last use of the window.
    hppoolausbtn->setEnabled(programState().PoolAktiv);
}

// Sets the window up from scratch for one class (kind 1) or teacher (kind 2). The chosen side is
// filled first, because its selected unit decides what the other side shows; tabs, remarks and
// lists come after both, as they read the shown class and teacher.
void THauptplan::OpenPlansOf(int kind, int number)
{
    tdaten2& p = plan();
    // 1-2: both plans empty, the lists with their fonts.
    viewServices().HauptplanKlasse = 0;
    viewServices().HauptplanLehrer = 0;
    DringendEinheit = 0;
    m_planFont = PlanDisplayFont(programState().Fonts.plF);
    m_smallFont = PlanDisplayFont(programState().Fonts.aufF);
    for (tstundenplan* grid : {lplan1, kplan1}) {
        // attachPlan carries slot and unit over, so both are cleared before the call; otherwise
        // the selection of the last opening would return.
        grid->tsakt = 0;
        grid->Setvakt(0);
        attachPlan(grid, grid == kplan1 ? plankind::Class : plankind::Teacher, 0);
    }
    hideDragPanels();
    VPanel = kind == 1 ? vPanel_k : vpanel_l;
    {
        // Removing tabs emits currentChanged, and ClassTabChanged would switch the plans in the
        // middle of the setup.
        const QSignalBlocker block(TabControl1);
        while (TabControl1->count() > 0)
            TabControl1->removeTab(0);
    }
    vbox1->setFont(PlanDisplayFont(programState().Fonts.StatBoxF));
    vinfolistbox->setFont(PlanDisplayFont(programState().Fonts.DynamBoxF));
    vbox1->AdjustItemHeight();
    vinfolistbox->AdjustItemHeight();

    // 3: the remark strips.
    Panel6->setVisible(programState().Settings.Lehrerbemerung);
    // With the remark strips shown, the window height is worked out anew from the periods per day,
    // the row height and the strip.
    LBemerk_panel->setVisible(programState().Settings.Lehrerbemerung);
    if (programState().Settings.Lehrerbemerung)
        resize(width(), mainplan::OpeningWindowHeight(height(), p.StundenProTag, lplan1->DefaultRowHeight(),
                                                      mainplan::RemarkStripHeight(TabControl1->sizeHint().height())));

    // 4: the plans as main plans.
    LayoutPanels();
    viewServices().AnalyseModus = false;
    AnalyseBtn->setStyleSheet(QString());
    LueckenItem->setChecked(programState().Settings.MitLueckenmarkierung);
    for (tstundenplan* grid : {kplan1, lplan1}) {
        grid->SetInteraction(true);
        grid->SetPlanTyp({TPlanTypen::PlStandard, TPlanTypen::PlHaupt});
    }

    // 5-7: the active side on its first lesson.
    SetClassPlanActive(kind == 1);
    tstundenplan* active = kind == 1 ? kplan1 : lplan1;
    tstundenplan* other = kind == 1 ? lplan1 : kplan1;
    for (tstundenplan* grid : {kplan1, lplan1})
        grid->UpdateView(refresh::PossibilityMarks);
    attachPlan(active, kind, number);
    // The lower limit of 0 keeps a negative number from turning into a huge unsigned index.
    int slot = FindFirstOccupiedSlot(p, kind, static_cast<std::size_t>(std::max(number, 0)));
    // An empty plan still gets a selected slot, the first one. Slot 0 remains only when the plan
    // has no slots at all.
    if (slot == 0 && p.SlotZahl > 0)
        slot = 1;
    active->tsakt = static_cast<std::uint8_t>(slot);
    active->Setvakt(slot ? GetEntityEntryAtSlot(p, static_cast<std::size_t>(slot), kind, static_cast<std::size_t>(number))
                         : 0);
    // A column of 0 means the slot has no cell in this grid, and the cursor stays where it is.
    if (const GridCell cell = active->CellOfSlot(slot); cell.col)
        active->SetCurrentCell(cell.col, cell.row);
    active->SetActive(true);

    // 8: the other plan on the selected unit's class or teacher.
    if (active->Getvakt() <= 0) {
        // The selected slot holds no unit, so the entity's first one is taken, for the other plan
        // to have something to follow. The teacher is the first of the two number arguments and
        // the class the second; the unused one is 0.
        const int first = kind == 1 ? FindNextLessonUnit(p, 0, static_cast<std::size_t>(number), 0, 1)
                                    : FindNextLessonUnit(p, static_cast<std::size_t>(number), 0, 0, 1);
        if (first > 0)
            active->Setvakt(first);
    }
    const TEinheit* unit = active->Getvakt() > 0 ? p.unit(static_cast<std::size_t>(active->Getvakt())) : nullptr;
    // The kinds are 1 and 2, so 3 - kind is always the opposite side: 3 - 1 = 2 and 3 - 2 = 1.
    const int otherKind = 3 - kind;
    int otherNumber = unit ? (otherKind == plankind::Class ? unit->Klasse : unit->Lehrer) : 0;
    // Without a unit, or with one that names nobody on the other side, that plan shows number 1 if
    // there is one, and otherwise stays empty.
    if (otherNumber == 0 && CountEntitiesOfKind(p, static_cast<TKLRArt>(otherKind)) > 0)
        otherNumber = 1;
    attachPlan(other, otherKind, otherNumber);
    lehrertab->setText(q(kind == 1 ? "Alle Lehrerpl\xE4ne der Klasse" : "Alle Klassenpl\xE4ne der Lehrkraft"));
    viewServices().inputPlan = active;
    {
        // The box is only made to show the current state; without the blocker its toggled signal
        // would run TestCheckToggled as if the planner had clicked. Bit 1 of the tests counts for
        // an active class plan, bit 2 for a teacher plan.
        const QSignalBlocker block(kltestcb);
        kltestcb->setChecked((programState().SetzTests & (kind == 1 ? 1u : 2u)) != 0);
    }

    // 9-10: refresh, follow, tabs, remarks and lists.
    active->UpdateView(140);
    Plan2_anpassen(otherKind, active->Getvakt(), false, active->tsakt);
    BuildClassTabs();
    RefreshRemarks(3);
    // An entry of a slot can be 0 or negative; only a positive one names a unit, so anything else
    // is stored as 0.
    LetzteEinheit = std::max(active->Getvakt(), 0);
    LayoutPanels();
    FillModeBox(kind);
    LayoutRemarkPanels();
    // The lists take the shown class and teacher from the plans, so they are filled after both are
    // in place.
    refillUnitList(kind + 5);
    vinfolistbox->ShowList(shownClass(), shownTeacher(), active->Getvakt(), active->tsakt, 100, KlassenplanAktiv);
    for (TALLListBox* list : {vbox1, vinfolistbox})
        list->setCursor(PlanCursor(kCursorMoveLesson));

    // 11
    viewServices().mainPlanWindowBottom = frameGeometry().bottom() + 1;
    show();
    raise();
    active->setFocus();
}

// Changes the flag, the arrows in the box title and the button layout, but not which grid is the
// active input plan. Callers that switch sides take care of that themselves.
void THauptplan::SetClassPlanActive(bool classPlan)
{
    KlassenplanAktiv = classPlan;
    GroupBox1->setTitle(classPlan ? QStringLiteral("< < <") : QStringLiteral("> > >"));
    LayoutButtons();
}

// Lets one plan follow the other. The first argument is the kind of the plan that follows, so
// callers pass 3 minus the kind of the active one. Slot and unit are taken over, and with
// copyMarks the leader's slot marks as well; these must have been worked out before the call.
void THauptplan::Plan2_anpassen(int kind, int unit, bool copyMarks, int slot)
{
    tstundenplan* follower = kind == plankind::Class ? kplan1 : lplan1;
    tstundenplan* leader = kind == plankind::Class ? lplan1 : kplan1;
    const TEinheit* u = unit > 0 ? plan().unit(static_cast<std::size_t>(unit)) : nullptr;
    // Without a unit there is nobody to follow: the plan keeps its class or teacher and is only
    // refreshed.
    if (!u) {
        follower->UpdateView(172);
        return;
    }
    follower->SetKLR(kind == plankind::Class ? u->Klasse : u->Lehrer);
    rememberShown();
    // A selection from and to the same cell drops a range left over from the previous entity.
    follower->SetSelection({follower->Col(), follower->Row(), follower->Col(), follower->Row()});
    follower->tsakt = static_cast<std::uint8_t>(std::clamp(slot, 0, 255));
    follower->UpdateView(44);
    follower->Setvakt(unit);
    if (copyMarks) {
        // Slots run from 1 to 144 and index 0 stays unused, hence 145 entries.
        std::array<std::int16_t, 145> marks{};
        for (int s = 1; s <= 144; ++s)
            marks[static_cast<std::size_t>(s)] = leader->SlotMark(s);
        follower->SetSlotMarks(marks);
        follower->PaintSlotMarks();
    }
    follower->UpdateView(refresh::Repaint);
    BuildClassTabs();
    RefreshRemarks(3);
}

// Shows the tabs that belong to the shown class, or hides the tab bar when there are none.
// m_tabClasses holds the class numbers in the order of the tabs.
void THauptplan::BuildClassTabs()
{
    const mainplan::ClassTabs tabs = mainplan::BuildClassTabs(plan(), shownClass());
    m_tabClasses = tabs.classes;
    {
        // Clearing and filling the bar changes its current tab several times; with the signal on,
        // ClassTabChanged would switch plans for each.
        const QSignalBlocker block(TabControl1);
        while (TabControl1->count() > 0)
            TabControl1->removeTab(0);
        for (int klasse : m_tabClasses)
            TabControl1->addTab(q(GetEntityShortName(plan(), 1, static_cast<std::size_t>(klasse))));
        if (tabs.selected >= 0)
            TabControl1->setCurrentIndex(tabs.selected);
    }
    HatTeilklassen = !m_tabClasses.empty();
    TabControl1->setVisible(HatTeilklassen);
    // The strips are laid out again because the tab bar above them has come or gone.
    LayoutRemarkPanels();
}

// Makes the class plan active and shows the class of the tab, found again by the tab's text.
// Without tabs the index is -1, which ends the method, as does a name that matches no class.
void THauptplan::ClassTabChanged(int index)
{
    if (index < 0 || index >= TabControl1->count())
        return;
    const int klasse = FindEntityByNamePrefix(plan(), 1, platform::fromQString(TabControl1->tabText(index)));
    if (klasse == 0)
        return;
    SetClassPlanActive(true);
    // The class is already shown, so activating the plan is enough; lists and teacher plan need no
    // change.
    if (kplan1->KLR() == klasse) {
        kplan1->SetActive(true);
        viewServices().inputPlan = kplan1;
        kplan1->UpdateView(refresh::Repaint);
    } else {
        // The slot comes from the plan that is active until now and must be read before kplan1
        // takes over below. The planner thus stays at the same time of the week; a value outside
        // the plan becomes slot 1.
        int slot = tstundenplan::ActiveInputPlan() ? tstundenplan::ActiveInputPlan()->tsakt : 0;
        if (slot < 1 || slot > plan().SlotZahl)
            slot = 1;
        kplan1->SetActive(true);
        kplan1->ShowOtherEntity(klasse);
        kplan1->tsakt = static_cast<std::uint8_t>(slot);
        kplan1->Setvakt(GetEntityEntryAtSlot(plan(), static_cast<std::size_t>(slot), 1, static_cast<std::size_t>(klasse)));
        rememberShown();
        refillUnitList();
        refreshInfoList();
        kplan1->UpdateView(refresh::AllButFonts);
        Plan2_anpassen(2, kplan1->Getvakt(), true, kplan1->tsakt);
    }
    sendPlanChanged();
}

// --- switching sides and entities ---

void THauptplan::FormClicked()
{
    // Withdraws a pending placing from both plans, since its source may have been set on either
    // side. When nothing is pending, only the drag panels are hidden.
    if (programState().EingabeModus || placementServices().StapelAktiv || plannerServices().ListenEingabe) {
        for (tstundenplan* grid : {kplan1, lplan1}) {
            grid->Vsetzaendern(grid->art() + 5, kNoSource, 0);
            grid->SetCursorNow(kCursorDefault);
        }
        plannerServices().ListenEingabe = false;
    }
    hideDragPanels();
}

// The path of each click on a plan: make its side active, refill what depends on side or slot,
// work out the possibilities of the selected unit, then bring the other plan, the info list and
// the other windows up to date.
void THauptplan::PlanClicked(bool classPlan)
{
    tstundenplan* clicked = classPlan ? kplan1 : lplan1;
    // Both values are read before the state changes, because the steps below decide by them what
    // has to be refilled and reported.
    const bool changed = KlassenplanAktiv != classPlan;
    const int shownBefore = clicked->KLR();
    (classPlan ? vpanel_l : vPanel_k)->hide();
    VPanel = panelOf(clicked);
    SetClassPlanActive(classPlan);
    if (changed) {
        if (!clicked->IsActive())
            clicked->SetActive(true);
        viewServices().inputPlan = clicked;
        // The tests differ between the sides, so a change of side may adapt them; the setting
        // Testanpassung goes into that decision.
        programState().SetzTests = mainplan::TestsAfterSideChange(programState().SetzTests, programState().Settings.Testanpassung);
        refillUnitList(clicked->art() + 5);
        lehrertab->setText(q(classPlan ? "Alle Lehrerpl\xE4ne der Klasse" : "Alle Klassenpl\xE4ne der Lehrkraft"));
    } else if (dependsOnSlot(vbox1->WahlArt())) {
        // On the same side a click can only have changed the slot, so lists that do not depend on
        // it are left as they are.
        refillUnitList(vbox1->WahlArt());
    }
    const std::int32_t unit = clicked->Getvakt();
    // The possibilities must stand before Plan2_anpassen, which copies their marks into the other
    // plan.
    clicked->BestimmeMoegl(programState().SetzTests, unit);
    clicked->UpdateView(refresh::Repaint);
    Plan2_anpassen(3 - clicked->art(), unit, true, clicked->tsakt);
    // An empty or locked slot leaves the last unit standing.
    if (unit > 0)
        LetzteEinheit = unit;
    refreshInfoList();
    if (unit > 0)
        BroadcastFormMessage(MsgEinheitGewaehlt, static_cast<std::uint16_t>(unit), clicked->tsakt);
    FillModeBox(clicked->art());
    // Other windows hear of it only when the side or the shown entity has really changed, not at
    // each click on a cell.
    if (changed || shownBefore != clicked->KLR())
        sendPlanChanged();
    if (Planeditor)
        ShowPlanEditorAt(clicked->art(), clicked->Col(), 1, clicked->Row());
}

// In spite of its name it takes the number of a class or teacher, not a slot, and shows that one
// in the active plan. A number outside the existing ones is ignored.
void THauptplan::SelectSlotAndRefresh(int number)
{
    tstundenplan* grid = activePlan();
    if (number < 1 || number > CountEntitiesOfKind(plan(), static_cast<TKLRArt>(grid->art())))
        return;
    hideDragPanels();
    grid->ShowOtherEntity(number);
    rememberShown();
    refillUnitList();
    refreshInfoList();
    Plan2_anpassen(3 - grid->art(), grid->Getvakt(), true, grid->tsakt);
    BuildClassTabs();
    RefreshRemarks(3);
    reportMoveSearchSlot(grid, grid->tsakt);
    sendPlanChanged();
}

void THauptplan::NextPlan()
{
    stepEntity(true);
}

void THauptplan::PreviousPlan()
{
    stepEntity(false);
}

// Moves the active plan one class or teacher on or back, then brings lists, other plan, tabs and
// remarks along in the manner of SelectSlotAndRefresh.
void THauptplan::stepEntity(bool forward)
{
    NotifyPlanDataChanged(1);
    hideDragPanels();
    tstundenplan* grid = activePlan();
    if (forward)
        grid->ShowNextEntity();
    else
        grid->ShowPreviousEntity();
    rememberShown();
    refillUnitList();
    // The slot stays selected, but the lesson in it is now another one. The unit is read again so
    // that the info list and the other plan follow the new entity.
    if (grid->tsakt != 0 && grid->KLR() != 0)
        grid->Setvakt(GetEntityEntryAtSlot(plan(), grid->tsakt, grid->art(), grid->KLR()));
    refreshInfoList();
    Plan2_anpassen(3 - grid->art(), grid->Getvakt(), true, grid->tsakt);
    reportMoveSearchSlot(grid, grid->tsakt);
    sendPlanChanged();
    grid->setFocus();
    BuildClassTabs();
    RefreshRemarks(3);
}

// Leaves the active plan alone and moves the other one on: to the next teacher of the shown class,
// or the next class of the shown teacher. A result of 0 means there is none, and nothing changes.
// With no class shown it does nothing on either side.
void THauptplan::StepOtherPlanToRelated()
{
    if (shownClass() == 0)
        return;
    if (KlassenplanAktiv) {
        const int next = mainplan::NextTeacherOfClass(plan(), shownClass(), shownTeacher());
        if (next != 0) {
            lplan1->SetKLR(next);
            rememberShown();
            lplan1->UpdateView(refresh::AllButFonts);
        }
    } else {
        const int next = mainplan::NextClassOfTeacher(plan(), shownTeacher(), shownClass());
        if (next != 0) {
            kplan1->SetKLR(next);
            rememberShown();
            kplan1->UpdateView(refresh::AllButFonts);
        }
    }
}

// A press on a plan's corner makes that side active first, since the choice made in the popup is
// applied to the active plan.
void THauptplan::PopupEntityList(bool classPlan, QPoint globalPosition)
{
    tstundenplan* grid = classPlan ? kplan1 : lplan1;
    const bool changed = KlassenplanAktiv != classPlan;
    SetClassPlanActive(classPlan);
    if (!grid->IsActive())
        grid->SetActive(true);
    viewServices().inputPlan = grid;
    if (changed)
        programState().SetzTests = mainplan::TestsAfterSideChange(programState().SetzTests, programState().Settings.Testanpassung);
    FillModeBox(grid->art());
    // The names are entered in the order of their numbers without gaps, which is what lets the
    // popup's index plus 1 serve as the number.
    Namensliste.clear();
    const int kind = classPlan ? 1 : 2;
    for (int i = 1, n = CountEntitiesOfKind(plan(), static_cast<TKLRArt>(kind)); i <= n; ++i)
        Namensliste.push_back(GetEntityShortName(plan(), static_cast<TKLRArt>(kind), static_cast<std::size_t>(i)));
    PopUpAnzeige->FillFromList(Namensliste, classPlan ? 10 : 15, true);
    PopUpAnzeige->PopupFitted(globalPosition + QPoint(3, 3));
}

// Shows a given class or teacher on request of another window. The high byte of wparam names the
// plan and the low one the slot, and lparam the number: 0x0205 with 12 shows teacher 12 at slot 5.
// Unknown plans and numbers are ignored.
void THauptplan::showKL(std::uint32_t wparam, std::int32_t lparam)
{
    if (!isVisible())
        return;
    const int which = static_cast<int>((wparam >> 8) & 0xFF);
    const int slot = static_cast<int>(wparam & 0xFF);
    if (which != 1 && which != 2)
        return;
    tstundenplan* shown = which == 1 ? kplan1 : lplan1;
    tstundenplan* follower = which == 1 ? lplan1 : kplan1;
    if (lparam < 1 || lparam > CountEntitiesOfKind(plan(), static_cast<TKLRArt>(which)))
        return;
    shown->SetKLR(lparam);
    rememberShown();
    // Slot 0 asks for the entity alone; the selected slot, the unit and the other plan then stay
    // as they were.
    if (slot != 0 && shown->KLR() != 0) {
        shown->tsakt = static_cast<std::uint8_t>(slot);
        follower->tsakt = static_cast<std::uint8_t>(slot);
        const int entry = GetEntityEntryAtSlot(plan(), static_cast<std::size_t>(slot), which, shown->KLR());
        shown->Setvakt(entry);
        follower->GridCells().ClearCellFrames();
        if (entry > 0)
            Plan2_anpassen(3 - which, entry, false, slot);
    }
    BuildClassTabs();
    shown->UpdateView(refresh::AllButFonts);
    RefreshRemarks(3);
    // The unit list belongs to the active side, so it is refilled only when that is the side that
    // changed.
    if ((which == 1) == KlassenplanAktiv)
        refillUnitList();
}

// Brings the window up to date after a change of the plan data. The low 16 bits of wparam say what
// to redraw, and bit 0x100 asks for the lists as well.
void THauptplan::handleRefresh(std::uint32_t wparam)
{
    if (!isVisible())
        return;
    // A class or teacher may have been removed meanwhile. With a number past the end there is
    // nothing left to show, so the window closes before any plan is drawn.
    if (shownClass() > plan().KlassenZahl || shownTeacher() > plan().LehrerZahl) {
        close();
        return;
    }
    // An empty plan has nothing to redraw. The bits 0x81 are added to whatever the sender asked
    // for.
    for (tstundenplan* grid : {kplan1, lplan1})
        if (grid->KLR() != 0)
            grid->UpdateView((wparam & 0xFFFF) | 0x81);
    RefreshRemarks(3);
    if ((wparam & 0x100) && refillsOnRefresh(vbox1->WahlArt())) {
        // Refilling loses the current row, so it is noted and set again, unless the list has
        // become too short for it.
        const int selected = vbox1->currentRow();
        vbox1->Refresh();
        if (selected >= 0 && selected < vbox1->count())
            vbox1->setCurrentRow(selected);
        if (tstundenplan* grid = tstundenplan::ActiveInputPlan(); grid && ownsPlan(grid))
            refreshInfoList();
    }
}

// The size of wparam tells two messages apart: below 1024 a whole chain is marked, from 1024 to
// 2047 a single step is drawn, and larger values are ignored. Bits 8 and 9 choose the plan: 0x0205
// marks the chain in the teacher plan, and 0x0603 draws a step to slot 3 there.
void THauptplan::handleChainMarks(std::uint32_t wparam, std::int32_t lparam)
{
    const int planBits = static_cast<int>((wparam >> 8) & 3);
    if (wparam < 1024) {
        // The chain the proposal window shows, marked in the class or the teacher plan.
        tstundenplan* grid = planBits == 1 ? kplan1 : planBits == 2 ? lplan1 : nullptr;
        // Plan bits 0 and 3 name neither plan, and without a shown proposal there is no chain to
        // mark.
        if (!grid || !placementServices().ShownProposalChain)
            return;
        const TKettenknoten& node = *placementServices().ShownProposalChain;
        ShownMoveChain chain;
        chain.sourceCount = node.links;
        chain.targetCount = node.placed;
        // The links are counted from 1 and their number stands in the node, so the loop includes
        // its end; the copied steps start at 0.
        for (std::size_t k = 1; k <= node.links; ++k)
            chain.steps.push_back({node.link[k].from, node.link[k].to, node.link[k].from2, node.link[k].to2,
                                   node.link[k].unit});
        grid->MarkSwapChain(chain, lparam, static_cast<int>(wparam & 0xFF));
        return;
    }
    if (wparam >= 2048)
        return;
    // The low byte of lparam is the slot the step starts from. The bits above it choose the look:
    // 0x100 another arrow colour in the class plan, 0x200 two frames instead of an arrow in the
    // teacher plan.
    const int from = lparam & 0xFF;
    const int to = static_cast<int>(wparam & 0xFF);
    if (planBits != 2) {
        if (lparam & 0x100)
            kplan1->DrawArrow(from, to, 1, 0, 2, 0x0000FF);
        else
            kplan1->DrawArrow(from, to, 1, 0, 1, programState().Colors.vcPfeil);
    } else if (lparam & 0x200) {
        lplan1->SetSlotFrame(from, programState().Colors.vcStart, 2);
        lplan1->SetSlotFrame(to, programState().Colors.vcZiel, 2);
        lplan1->Repaint();
    } else {
        lplan1->DrawArrow(from, to, 1, 0, 1, programState().Colors.vcPfeil);
    }
}

// Opening and closing a pool share this path. The state is stored first, since applyPoolState
// reads the member and can then be run again at other times without knowing the message.
void THauptplan::setPoolState(bool open)
{
    m_poolOpen = open;
    applyPoolState();
    // The unit items follow the selected lesson again.
    if (!open)
        enableUnitCommands(tstundenplan::ActiveInputPlan());
}

// Sets each listed control from m_poolOpen and not by toggling, so running it twice does no harm.
// Closing the pool switches the items on regardless of the selected unit, which is why
// setPoolState corrects the unit commands afterwards.
void THauptplan::applyPoolState()
{
    // An open pool keeps the plan and the units as they are: no editing beside it.
    const bool open = m_poolOpen;
    for (QWidget* w : m_poolControls)
        w->setEnabled(!open);
    // Buttons and actions are switched apart because a button here does not hang on its menu item;
    // both would otherwise lead to the same command.
    for (QAction* a : m_poolActions)
        a->setEnabled(!open);
    // A disabled menu entry still lets its items' keys through: the items go off too.
    for (QMenu* menu : m_poolMenus) {
        for (QAction* a : menu->actions())
            if (!a->isSeparator())
                a->setEnabled(!open);
        menu->menuAction()->setEnabled(!open);
    }
    for (QAction* a : m_poolHiddenActions)
        a->setVisible(!open);
    // The two pool buttons exclude each other: one starts automatic planning while no pool is
    // open, the other closes an open one.
    hpautopoolbtn->setEnabled(!open);
    hppoolausbtn->setEnabled(open);
}

// Replaces the contents of the lower list by the problems of the last placing. Listenmodus is set
// along with it, so that the list is known to hold problem lines now.
void THauptplan::showProblems()
{
    DringendLB->ClearItems();
    Listenmodus = 5;
    std::vector<std::string> lines;
    std::string text;
    // The state after the placing, joined with the problems noted last, is described against the
    // state before it; RegelnNurNeue decides whether only new ones are named.
    DescribeProblemBits(plan(), placementServices().RegelnNurNeue, &lines, text, placementServices().RegelnNachher | plannerServices().LetzteProbleme, placementServices().RegelnVorher);
    for (const std::string& line : lines)
        DringendLB->AddTaggedItem(line, 0, colors::WindowText, 0x7AA0FF, 0, 0);
}

// --- lifecycle ---

void THauptplan::placeBelowStrip()
{
    // A maximized window belongs to the window manager; moving it would break the state.
    if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    const platform::DesktopArea desktop = platform::desktopAreaOf(*this);
    const platform::FrameMargins frame = platform::frameOf(*this);
    // The window spans the strip and fills the working area below it, so that every period
    // and both remark fields are in reach.
    const int top = std::max(desktop.availableTop, desktop.stripBottom);
    platform::WindowPlacement p;
    p.left = programState().MainWindowLeft;
    p.top = top;
    // The stored width includes the frame and is at least 400, while the placement wants the
    // inside: 1200 with borders of 8 on each side gives 1184.
    p.width = std::max(programState().MainWindowWidth, 400) - frame.left - frame.right;
    // The height is what the working area leaves below the strip. With an area of 1040 from 0, a
    // strip down to 120 and a frame of 30 above and 8 below, 1040 - 120 - 30 - 8 = 882 remain.
    // Without a known area a fixed height is used.
    p.height = desktop.availableHeight > 0 ? desktop.availableTop + desktop.availableHeight - top - frame.top - frame.bottom
                                           : 278;
    // The minimum width or a stored left edge may reach beyond the screen, so the result is fitted
    // to the area before it is applied.
    p = platform::KeepOnAvailableArea(p, desktop, frame);
    platform::moveFrameTo(*this, p.left, p.top, p.width, p.height);
}

// The window is hidden and not destroyed on closing, so it is placed anew at each showing, before
// the base class handles the event.
void THauptplan::showEvent(QShowEvent* event)
{
    placeBelowStrip();
    TKNForm::showEvent(event);
}

void THauptplan::changeEvent(QEvent* event)
{
    TKNForm::changeEvent(event);
    // A drag panel left floating would look like a lesson still to be placed when the planner
    // comes back from another window.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        hideDragPanels();
}

// The stack is asked first, while nothing has been changed yet, so that a No leaves the window
// fully working. After that the shared state is cleared as at the start: no active plan, no input
// plan and number 0 for class and teacher.
void THauptplan::closeEvent(QCloseEvent* event)
{
    // The stack belongs to this window; a planner who keeps the stack keeps the window.
    if (m_stack && !m_stack->CloseStack()) {
        event->ignore();
        return;
    }
    for (tstundenplan* grid : {kplan1, lplan1})
        if (grid->IsActive())
            grid->SetActive(false);
    // The input plan may be that of another window, which must keep it.
    if (ownsPlan(viewServices().inputPlan))
        viewServices().inputPlan = nullptr;
    viewServices().AnalyseModus = false;
    viewServices().HauptplanKlasse = 0;
    viewServices().HauptplanLehrer = 0;
    hideDragPanels();
    // The window lives on and is shown again; closing only hides it.
    event->ignore();
    // The signal comes after hiding, so a receiver already finds the window invisible.
    hide();
    emit hidden();
}

} // namespace korva
