/*
 * Builds a modeless window around a private copy of one week and keeps three things in step: the
 * pair m_kind and m_number that names the shown plan, the tab list m_tabs with its tab bar, and
 * the grid m_plan. The navigation handlers change the pair or the week, write the tabs or the date
 * label where these are affected, and end in RefreshPlan. That drops the week copy, has attach
 * build a new one and lays the day's substitutions over the grid. start sets up this state for the
 * constructor and for Reopen alike. Closing only hides the window and reports its slot through
 * closedNotice.
 */
#include "substdialogs/qt_extra_plan_window.h"

#include "plandata/entity_kinds.h"
#include "plandata/plan_entries.h"
#include "plandata/settings_helpers.h"
#include "plandata/tdaten2.h"
#include "planviews/qt_manual_key.h"
#include "planviews/qt_selection_window.h"
#include "planviews/qt_week_plan_grid.h"
#include "platform/qt_text.h"
#include "substdata/day_records.h"
#include "substdialogs/plan_week_logic.h"
#include "substdialogs/substitution_plan_overlay.h"
#include "substui/substitution_settings.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

namespace korva {

namespace {

// Settings section of the window size. start reads width and height from it and closeEvent writes
// them back, so both must use the same section and keys.
constexpr const char* kPlanSection = "Plan";

} // namespace

// day.Plan must exist, because m_tabs is built from it before the body runs. The widgets and
// connections are made first and start is called last, since start writes into the tab bar, the
// date label, the grid and the mode list.
Tplan_v::Tplan_v(QWidget* owner, SubstContext& ctx, TTagesplan& day, int kind, std::size_t number, std::size_t entry,
                 int slot, QPoint position, SubstitutionSettings& settings)
    : FormWindow<QDialog>(owner, Qt::Window)
    , m_ctx(ctx)
    , m_settings(settings)
    , m_slot(slot)
    , m_tabs(*day.Plan)
{
    setObjectName(QStringLiteral("Tplan_v"));
    setWindowTitle(QStringLiteral("Stundenplan"));
    BindManualKey(*this, "v_plaene.html");
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* bar = new QHBoxLayout;
    auto button = [&](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        // Push buttons in a QDialog are auto-default. Left so, Enter in the name field would also
        // click one of them besides sending returnPressed.
        b->setAutoDefault(false);
        bar->addWidget(b);
        return b;
    };
    QPushButton* addClasses = button("k_Button", QStringLiteral("+K"));
    QPushButton* addTeachers = button("L_Button", QStringLiteral("+L"));
    QPushButton* addRooms = button("R_Button", QStringLiteral("+R"));
    QPushButton* remove = button("Entf", QStringLiteral("Entf"));
    QPushButton* choose = button("NeuButton", QStringLiteral("Neu"));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("klr_edit"));
    // An empty field between the buttons looked like a button without a caption: it says what
    // it takes.
    m_name->setPlaceholderText(QString::fromUtf8("Kürzel"));
    m_name->setToolTip(QString::fromUtf8("Kürzel einer Klasse, Lehrkraft oder eines Raums, Enter zeigt den Plan"));
    m_name->setMinimumWidth(m_name->fontMetrics().horizontalAdvance(m_name->placeholderText()) + 16);
    m_name->setMaximumWidth(std::max(70, m_name->minimumWidth()));
    bar->addWidget(m_name);
    QPushButton* previous = button("PrevButton", QStringLiteral("<"));
    QPushButton* next = button("NextButton", QStringLiteral(">"));
    m_modeButton = button("ModusButton", QStringLiteral("Mod."));
    m_modes = new QComboBox(this);
    m_modes->setObjectName(QStringLiteral("cb_modus"));
    bar->addWidget(m_modes);
    bar->addStretch(1);
    QPushButton* close = button("Schliessen", QString::fromUtf8("Schließen"));
    // Escape clicks this button and so goes through close() to closeEvent, where the size is saved
    // and the owner is told.
    close->setShortcut(QKeySequence(Qt::Key_Escape));
    layout->addLayout(bar);
    m_tabBar = new QTabBar(this);
    m_tabBar->setObjectName(QStringLiteral("TabSet1"));
    layout->addWidget(m_tabBar);
    auto* week = new QHBoxLayout;
    m_weekBack = new QPushButton(QStringLiteral("<"), this);
    m_weekBack->setObjectName(QStringLiteral("datumrueckbt"));
    m_datePanel = new QLabel(this);
    m_datePanel->setObjectName(QStringLiteral("Datumpanel"));
    m_datePanel->setAlignment(Qt::AlignCenter);
    m_weekForward = new QPushButton(QStringLiteral(">"), this);
    m_weekForward->setObjectName(QStringLiteral("datumvorbt"));
    week->addWidget(m_weekBack);
    week->addWidget(m_datePanel, 1);
    week->addWidget(m_weekForward);
    layout->addLayout(week);
    m_plan = new teinfachplan3(this);
    m_plan->setObjectName(QStringLiteral("plan3"));
    layout->addWidget(m_plan, 1);

    // Kind 1 stands for classes, 2 for teachers and 3 for rooms. A cancelled choice returns before
    // the tabs are touched.
    const auto chooseSet = [this](int which) {
        if (!m_day || !m_day->Plan)
            return;
        TAuswahlMenge set;
        if (!SelectEntitySet(*m_day->Plan, static_cast<TKLRArt>(which), set))
            return;
        std::vector<std::size_t> numbers;
        const tdaten2& plan = *m_day->Plan;
        // Numbers run from 1 to the count of the kind, and 0 means no plan. With three rooms the
        // loop tests 1, 2 and 3 and keeps those in the set.
        const std::size_t count = which == 1 ? plan.KlassenZahl : which == 2 ? plan.LehrerZahl : plan.RaeumeZahl;
        for (std::size_t n = 1; n <= count; ++n)
            if (IsSetMember(n, set))
                numbers.push_back(n);
        AddTabsForSet(which, numbers);
    };
    connect(addClasses, &QPushButton::clicked, this, [chooseSet] { chooseSet(1); });
    connect(addTeachers, &QPushButton::clicked, this, [chooseSet] { chooseSet(2); });
    connect(addRooms, &QPushButton::clicked, this, [chooseSet] { chooseSet(3); });
    connect(remove, &QPushButton::clicked, this, [this] { TabFeldEntfernen(); });
    connect(choose, &QPushButton::clicked, this, [this] {
        // The shown plan is the preselection, and the same variable receives the choice.
        std::uint16_t number = static_cast<std::uint16_t>(m_number);
        if (m_day && SelectOneEntity(*m_day->Plan, static_cast<TKLRArt>(m_kind), number))
            ShowPlan(m_kind, number);
    });
    connect(m_name, &QLineEdit::returnPressed, this, [this] { typeName(m_name->text()); });
    connect(previous, &QPushButton::clicked, this, [this] { stepPlan(false); });
    connect(next, &QPushButton::clicked, this, [this] { stepPlan(true); });
    connect(m_modeButton, &QPushButton::clicked, this, [this] { ModusButtonClick(); });
    // activated comes only from the user's own choice, not from setCurrentIndex, so rebuildModes
    // can set the list without running this. List index 0 is mode 1.
    connect(m_modes, &QComboBox::activated, this, [this](int index) {
        m_plan->SetModus(index + 1);
        m_modes->setToolTip(platform::toQString("Planmodus: " + GetPlanModeText(static_cast<std::uint8_t>(m_kind),
                                                                                 m_plan->Modus())));
        RefreshPlan();
    });
    // The bar also sends currentChanged while writeTabs empties and refills it; the flag keeps
    // those signals out.
    connect(m_tabBar, &QTabBar::currentChanged, this, [this](int index) {
        if (!m_writingTabs)
            TabPlanAnwahl(index);
    });
    connect(m_weekBack, &QPushButton::clicked, this, [this] { stepWeek(false); });
    connect(m_weekForward, &QPushButton::clicked, this, [this] { stepWeek(true); });
    connect(close, &QPushButton::clicked, this, [this] { this->close(); });

    start(day, kind, number, entry, position);
}

// Members are destroyed before the base class deletes the child widgets. Without the explicit
// delete the grid would still exist when m_weekPlan is already freed.
Tplan_v::~Tplan_v()
{
    // The grid points into the week copy; it goes first.
    delete m_plan;
    // resizeEvent tests this pointer.
    m_plan = nullptr;
}

void Tplan_v::start(TTagesplan& day, int kind, std::size_t number, std::size_t entry, QPoint position)
{
    // The window keeps its own hold on the record, so the cache cannot reuse it meanwhile.
    m_held = GetDayPlan(m_ctx, day.Datum);
    // Without a handle the window works on the caller's record, which must then outlive its use
    // here.
    m_day = m_held ? m_held.get() : &day;
    m_entry = entry;
    m_weekStart = WeekStartOfDay(m_ctx, *m_day);
    // Position comes from the caller, size from the settings. The height key holds a Latin-1 byte
    // and must be spelled the same in closeEvent.
    setGeometry(position.x(), position.y(), m_settings.value(kPlanSection, "Breite"), m_settings.value(kPlanSection, "H\xF6he"));
    // A fresh list drops the tabs of an earlier opening, so the window begins with the one
    // requested plan.
    m_tabs = PlanTabs(*m_day->Plan);
    m_tabs.add(kind, number);
    m_kind = kind;
    m_number = number;
    m_weekPlan.reset();
    writeTabs();
    writeDatePanel();
    RefreshPlan();
    rebuildModes();
}

void Tplan_v::Reopen(TTagesplan& day, int kind, std::size_t number, std::size_t entry, QPoint position)
{
    start(day, kind, number, entry, position);
    show();
}

void Tplan_v::ShowExtraPlan(int kind, std::size_t number, std::size_t entry)
{
    m_entry = entry;
    // writeTabs still marks the old plan, as m_kind and m_number are unchanged here. TabPlanAnwahl
    // then moves the pair to the new tab and refreshes; a negative index leaves the shown plan.
    const int at = m_tabs.add(kind, number);
    writeTabs();
    if (at >= 0)
        TabPlanAnwahl(at);
}

// Builds the week copy only when none is held, so a caller that wants fresh data must reset
// m_weekPlan first. If no copy can be built, the grid is not attached.
void Tplan_v::attach(int kind, std::size_t number)
{
    m_kind = kind;
    m_number = number;
    if (!m_weekPlan)
        m_weekPlan = BuildPlanWeekCopy(m_ctx, *m_day, m_weekStart);
    if (!m_weekPlan)
        return;
    // The display mode is read before attaching and set again afterwards, so it survives whatever
    // AttachPlanData does to it.
    const int mode = m_plan->Modus();
    m_plan->AttachPlanData(m_weekPlan.get(), static_cast<std::uint8_t>(kind), nullptr, nullptr, 1,
                           static_cast<int>(number));
    m_plan->SetModus(mode);
}

// The order matters: attach supplies the data, UpdateView builds the view, and only then are the
// substitutions written into the grid, with m_entry passed along as the highlighted entry. Column
// fitting and repainting follow the finished content. Number 0 means nothing is shown yet.
void Tplan_v::RefreshPlan()
{
    if (!m_day || !m_day->Plan || m_number == 0)
        return;
    // Changes made meanwhile in the main window show: the week is copied again.
    m_weekPlan.reset();
    attach(m_kind, m_number);
    m_plan->UpdateView(refresh::Everything);
    FillPlanGridWithSubstitutions(m_ctx, *m_day, m_entry, m_kind, m_weekStart, *m_plan, m_number);
    m_plan->FitColumnsToWidth();
    m_plan->Repaint();
    setWindowTitle(platform::toQString(PlanWindowCaption(*m_day->Plan, m_kind, m_number)));
    m_modeButton->setText(platform::toQString(GetPlanModeShortText(static_cast<std::uint8_t>(m_kind), m_plan->Modus())));
}

void Tplan_v::writeTabs()
{
    // Removing and adding tabs changes the current index. Without the flag each change would call
    // TabPlanAnwahl, which calls writeTabs again.
    m_writingTabs = true;
    while (m_tabBar->count() > 0)
        m_tabBar->removeTab(0);
    for (const PlanTab& t : m_tabs.tabs())
        m_tabBar->addTab(platform::toQString(t.text));
    const int current = m_tabs.find(m_kind, m_number);
    if (current >= 0)
        m_tabBar->setCurrentIndex(current);
    m_writingTabs = false;
}

void Tplan_v::writeDatePanel()
{
    // A week start of 0 means there is no dated week, so the label and both week buttons
    // disappear.
    const bool daily = m_weekStart != 0;
    m_datePanel->setText(daily ? platform::toQString(FormatPlanWeek(m_ctx, *m_day, m_weekStart)) : QString());
    m_datePanel->setVisible(daily);
    m_weekBack->setVisible(daily);
    m_weekForward->setVisible(daily);
}

// Offers modes 1 to 7 for the kinds 1 to 3 and an empty list otherwise. The index is the mode less
// one, so mode 4 selects index 3. It runs after the kind or mode has changed, because the short
// texts depend on the kind.
void Tplan_v::rebuildModes()
{
    m_modes->clear();
    if (m_kind >= 1 && m_kind <= 3)
        for (int mode = 1; mode <= 7; ++mode)
            m_modes->addItem(platform::toQString(GetPlanModeShortText(static_cast<std::uint8_t>(m_kind),
                                                                      static_cast<std::uint8_t>(mode))));
    m_modes->setCurrentIndex(std::max(0, m_plan->Modus() - 1));
    m_modes->setToolTip(platform::toQString("Planmodus: " + GetPlanModeText(static_cast<std::uint8_t>(m_kind),
                                                                             m_plan->Modus())));
}

void Tplan_v::ShowPlan(int kind, std::size_t number)
{
    if (number == 0)
        return;
    // A plan that already has a tab is only selected. Otherwise it takes over the current tab:
    // with A and B open and B current, showing C gives A and C. Without a current tab the first
    // one is rewritten.
    const int at = m_tabs.find(kind, number);
    if (at < 0)
        m_tabs.rewrite(m_tabBar->currentIndex() >= 0 ? m_tabBar->currentIndex() : 0, kind, number);
    m_kind = kind;
    m_number = number;
    writeTabs();
    RefreshPlan();
    rebuildModes();
}

void Tplan_v::AddTabsForSet(int kind, const std::vector<std::size_t>& numbers)
{
    const int last = m_tabs.addSet(kind, numbers);
    // addSet returns the index of the tab to show. A negative one leaves the shown plan and the
    // bar as they are.
    if (last >= 0) {
        const PlanTab& t = m_tabs.tabs()[static_cast<std::size_t>(last)];
        m_kind = t.kind;
        m_number = t.number;
        writeTabs();
        RefreshPlan();
    }
    rebuildModes();
}

void Tplan_v::TabPlanAnwahl(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_tabs.size() || !m_day)
        return;
    const PlanTab& t = m_tabs.tabs()[static_cast<std::size_t>(index)];
    // The number is looked up again by the tab's short name. If the plan has no such name, m_kind
    // and m_number stay, and writeTabs selects the tab of the plan still shown.
    const std::size_t found = FindEntityByShortName(*m_day->Plan, static_cast<TKLRArt>(t.kind), t.text);
    if (found && (t.kind != m_kind || found != m_number)) {
        m_kind = t.kind;
        m_number = found;
    }
    writeTabs();
    RefreshPlan();
    rebuildModes();
}

void Tplan_v::TabFeldEntfernen()
{
    const int index = m_tabBar->currentIndex();
    // front() below needs a tab to be left, so a refused removal must return here. After a removal
    // the first tab is shown, not the neighbour of the removed one.
    if (!m_tabs.remove(index))
        return;
    const PlanTab& first = m_tabs.tabs().front();
    m_kind = first.kind;
    m_number = first.number;
    writeTabs();
    RefreshPlan();
    rebuildModes();
}

// Rewrites the current tab instead of adding one. The kind stays the same, so the mode list needs
// no rebuilding.
void Tplan_v::stepPlan(bool forward)
{
    if (!m_day)
        return;
    const std::size_t number = StepPlanNumber(*m_day->Plan, m_kind, m_number, forward);
    if (number == 0)
        return;
    m_tabs.rewrite(std::max(0, m_tabBar->currentIndex()), m_kind, number);
    m_number = number;
    writeTabs();
    RefreshPlan();
}

void Tplan_v::stepWeek(bool forward)
{
    // StepPlanWeek moves m_weekStart itself; when it refuses, the shown week stays. RefreshPlan
    // then builds the copy for the new week.
    if (!m_day || !StepPlanWeek(*m_day, m_weekStart, forward))
        return;
    RefreshPlan();
    writeDatePanel();
}

void Tplan_v::ModusButtonClick()
{
    // Cycles through modes 1, 2, 3 and back to 1. From a higher mode picked in the list it falls
    // back into that range: 5 % 3 + 1 gives 3, and 7 gives 2.
    m_plan->SetModus(m_plan->Modus() % 3 + 1);
    RefreshPlan();
    rebuildModes();
}

void Tplan_v::typeName(const QString& name)
{
    if (!m_day)
        return;
    // The search receives the shown kind and may return another, so a teacher's short name typed
    // over a class plan switches the kind too.
    TKLRArt kind = static_cast<TKLRArt>(m_kind);
    std::uint16_t number = 0;
    if (FindClassTeacherOrRoomByName(*m_day->Plan, platform::fromQString(name.trimmed()), kind, number) && number)
        ShowPlan(static_cast<int>(kind), number);
}

void Tplan_v::changeEvent(QEvent* event)
{
    FormWindow<QDialog>::changeEvent(event);
    // The event comes on gaining and on losing activation; only the gain refreshes.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        RefreshPlan();
}

void Tplan_v::resizeEvent(QResizeEvent* event)
{
    FormWindow<QDialog>::resizeEvent(event);
    // The grid is missing early in the constructor and after the destructor has deleted it.
    if (m_plan)
        m_plan->FitColumnsToWidth();
}

void Tplan_v::closeEvent(QCloseEvent* event)
{
    // The window is not destroyed by its close; the owner frees it once told.
    event->ignore();
    m_settings.setValue(kPlanSection, "Breite", width());
    m_settings.setValue(kPlanSection, "H\xF6he", height());
    hide();
    m_tabs.cutToOne();
    if (closedNotice) {
        // Slot and notice are copied because the owner may free this window inside the notice. The
        // zero timer lets closeEvent return first, and with the parent as context the call does
        // not depend on this window still existing.
        const int slot = m_slot;
        auto notice = closedNotice;
        QTimer::singleShot(0, parent() ? parent() : this, [notice, slot] { notice(slot); });
    }
}

} // namespace korva
