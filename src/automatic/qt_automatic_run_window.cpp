// The automatic run window.

#include "automatic/qt_automatic_run_window.h"

#include "automatic/placement_lists.h"
#include "automatic/qt_placement_list_comparison.h"
#include "automatic/qt_pool_ban_box.h"
#include "automatic/qt_pool_overview.h"

#include "planviews/qt_info_window.h"
#include "planviews/qt_manual_window.h"
#include "planviews/qt_placement_overview.h"
#include "planviews/view_services.h"

#include "plandata/form_placement.h"

#include "plandata/entity_texts.h"
#include "plandata/coupling_rings.h"
#include "plandata/form_messages.h"
#include "plandata/plain_message.h"
#include "plandata/program_settings.h"
#include "plandata/program_state.h"
#include "plandata/tdaten2.h"
#include "plandata/week_grid.h"

#include "placement/swap_chain_search.h"

#include "platform/dialog_service.h"
#include "platform/form_registry.h"
#include "platform/qt_text.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>
#include <QPointer>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>

#include <algorithm>
#include <cstdio>

namespace korva {

namespace {

// Runs the automatic search on an open pool and shows its steps, ratings, bans and stored lists in
// one window. ShowAutomatikDialog opens the window and starts the first run; each search goes
// through runSearch, which blocks until the search returns while Monitor::Report keeps the events
// flowing. Commands can therefore arrive in the middle of a search: most of them check for that,
// and the interrupting ones only ask the search to stop. afterRun then shows the outcome or closes
// the window, and closeEvent discards the run and closes the pool if that was chosen. One window
// at a time is registered in g_open.
std::chrono::milliseconds g_interval{50};
// Seconds of search time given to a run. The constructor hands it over, so a change reaches only
// windows opened afterwards.
double g_searchSeconds = 60;
// The window now open, or null; it does not own it. Both closeEvent and the destructor clear it.
TAutomatik* g_open = nullptr;

QString q(const std::string& text) { return platform::toQString(text); }

// The status panel of the protocol's last line: it takes the room the panels beside it leave
// and ends with an ellipsis where it is cut. Its size hint is its least width, so that the
// status bar lays it out beside the others instead of over them.
class ProtocolLinePanel : public QLabel {
public:
    using QLabel::QLabel;
    QSize sizeHint() const override { return {minimumWidth(), QLabel::sizeHint().height()}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    // The text is shortened only while painting. text() keeps the full line, so the tooltip and
    // statusText still give all of it.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QRect r = contentsRect();
        style()->drawItemText(&painter, r, QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                              isEnabled(), fontMetrics().elidedText(text(), Qt::ElideRight, r.width()),
                              foregroundRole());
    }
};

} // namespace

// Read once by the constructor when it creates the run, so set it before the window is opened.
void TAutomatik::SetEventInterval(std::chrono::milliseconds interval) { g_interval = interval; }
void TAutomatik::SetSearchSeconds(double seconds) { g_searchSeconds = seconds; }

// Keeps references to pool and plan, which must outlive the window. The order of building counts:
// buildMenus reads the visibility of the panels, and UpdateMenus needs the menus, the status
// labels and the run.
TAutomatik::TAutomatik(Tpool& pool, tdaten2& plan) : m_pool(pool), m_plan(plan)
{
    setObjectName(QString::fromLatin1(kAutomaticWindowName));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Automatik"));
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    Listbox1 = new QListWidget(splitter);
    Listbox1->setObjectName(QStringLiteral("Listbox1"));
    Listbox1->setFlow(QListView::TopToBottom);
    Listbox1->setWrapping(true);
    Listbox1->setResizeMode(QListView::Adjust);
    Listbox1->setContextMenuPolicy(Qt::CustomContextMenu);
    setCentralWidget(splitter);
    // m_rowTags has one entry per list row in the same order; the tag leads from a row to its
    // level on the pool's stack.
    connect(Listbox1, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && static_cast<std::size_t>(row) < m_rowTags.size())
            showStepInMainPlan(m_rowTags[static_cast<std::size_t>(row)].Stufe);
    });
    connect(Listbox1, &QListWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const int row = Listbox1->row(Listbox1->itemAt(at));
        // A click beside the entries gives row -1 and opens no menu.
        if (row < 0)
            return;
        // The menu's commands act on the marked row, so the clicked row is marked before the menu
        // appears.
        Listbox1->setCurrentRow(row);
        const TStufenZeile& tag = m_rowTags[static_cast<std::size_t>(row)];
        // The heading of the placements forced at the start carries unit 0 and slot 0, so the text
        // of the ban entry is not renewed for it.
        if (tag.Einheit > 0 && tag.Slot != 0)
            MoeglichkeitVerbieten->setText(q(FormatUnitShortText(m_plan, tag.Einheit) + " f\xFCr " +
                                             FormatSlotShortLabel(m_plan, tag.Slot) + " verbieten"));
        StufenMenu->popup(Listbox1->viewport()->mapToGlobal(at));
    });
    buildPanels();
    // Panel 1, the protocol's last line, gives way to the count beside it and takes the rest of
    // the line; its tooltip holds all of it.
    for (int i = 0; i < 3; ++i) {
        m_status[i] = i == 1 ? new ProtocolLinePanel(this) : new QLabel(this);
        m_status[i]->setMinimumWidth(i == 0 ? 180 : i == 1 ? 100 : 0);
        statusBar()->addWidget(m_status[i], i == 1 ? 1 : 0);
    }
    buildMenus();
    m_working.Name = "aktuelle Liste";
    m_pool.CollectBans();
    // The run reports to m_monitor at the given interval. That call is what keeps the window alive
    // during a search.
    m_run = std::make_unique<TAutomatikLauf>(m_pool, &m_monitor, g_interval);
    m_run->SetSearchLimits(1, g_searchSeconds);
    // A unit chosen elsewhere selects its step; the newest problem report shows below.
    onFormMessage(MsgEinheitGewaehlt, [this](FormMessage& msg) {
        if (msg.wparam == 0 || msg.lparam <= 0)
            return;
        // The message brings the unit in wparam and the slot in lparam. The step may have been
        // stored under another unit of the same coupling, so the coupling is compared and not the
        // unit number; the first matching row wins.
        for (std::size_t row = 0; row < m_rowTags.size(); ++row) {
            const TStufenZeile& tag = m_rowTags[row];
            if (tag.Einheit > 0 && tag.Slot == static_cast<std::size_t>(msg.lparam) &&
                AreInSameCoupling(m_plan, static_cast<std::size_t>(tag.Einheit), msg.wparam)) {
                Listbox1->setCurrentRow(static_cast<int>(row));
                Listbox1->setFocus();
                return;
            }
        }
    });
    onFormMessage(MsgSetzverbote, [this](FormMessage&) {
        // A hidden panel is not refreshed here, because its menu items refresh it when they show
        // it.
        if (BanPanel->isVisible())
            BanPanel->Refresh();
    });
    onFormMessage(MsgTauschAusgefuehrt, [this](FormMessage&) { takeOverSwapChain(); });
    onFormMessage(MsgPoolProtokoll, [this](FormMessage&) {
        // Each report ends with a separator line; the line before it says what happened.
        const std::vector<std::string>& protocol = m_pool.ProblemProtocol();
        // Searched from the end, so the newest report counts. A protocol that is empty or holds
        // separators only clears the panel.
        auto last = std::find_if(protocol.rbegin(), protocol.rend(), [](const std::string& line) {
            return line != "------";
        });
        setStatus(1, last == protocol.rend() ? std::string() : *last);
    });
    g_open = this;
    UpdateMenus();
    // The first value is a set of bits: 1 for an open pool, 2 while a search runs, 4 in each
    // message from this window. An open pool gives 7 during a search and 5 otherwise.
    BroadcastFormMessage(MsgBefehlszustand, (m_pool.IsOpen() ? 1u : 0u) | 4u, 0);
}

TAutomatik::~TAutomatik()
{
    // By the time Qt deletes this window another one may already be registered; its entry must
    // stay.
    if (g_open == this)
        g_open = nullptr;
}

// Must run after buildPanels, since the view items take the panels and their close buttons as they
// find them.
void TAutomatik::buildMenus()
{
    QMenuBar* bar = menuBar();
    Beenden = bar->addMenu(QStringLiteral("Automatik beenden    "));
    // Kept as a member because UpdateMenus leaves just this entry of the end menu usable during a
    // search.
    UebernehmenUndSchliessen = Beenden->addAction(QStringLiteral("Setzungen \u00FCbernehmen und Pool schlie\u00DF" "en"),
                                                  this, &TAutomatik::TakeOverAndClosePool);
    Beenden->addAction(QStringLiteral("Beenden mit \u00DC" "bernahme der Setzungen - R\u00FC" "ckkehr zum Pool"), this,
                       &TAutomatik::TakeOverAndReturnToPool);
    Beenden->addAction(QStringLiteral("Setzungen zur\u00FC" "cknehmen und Automatik beenden"), this,
                       &TAutomatik::TakeBackAndEnd);
    Unterbrechen = bar->addAction(QStringLiteral("    Unterbrechen     "), this, &TAutomatik::InterruptClick);
    Fortsetzen = bar->addAction(QStringLiteral("Suche fortsetzen"), this, &TAutomatik::ContinueClick);
    QMenu* search = bar->addMenu(QStringLiteral("Suche"));
    NeuAbStufe = search->addAction(QStringLiteral("Neu ab markierter Stufe "), this, &TAutomatik::RestartFromMarkedLevel);
    NeuStarten = search->addAction(QStringLiteral("Automatik neu starten"), this, &TAutomatik::RestartClick);
    Verbieten = search->addAction(QStringLiteral("M\u00F6glichkeiten verbieten"), this, &TAutomatik::BanMarkedStep);
    Veraenderungen = search->addAction(QStringLiteral("Ver\u00E4nderungen"), this, &TAutomatik::ShowChanges);
    Speichern = bar->addMenu(QStringLiteral("Speichern"));
    Speichern->addAction(QStringLiteral("Setzliste speichern"), this, [this] { OpenListPanel(listenmodus::Speichern); });
    Zurueckholen = Speichern->addAction(QStringLiteral("Setzliste zur\u00FC" "ckholen"), this,
                                        [this] { OpenListPanel(listenmodus::Zurueckholen); });
    Speichern->addAction(QStringLiteral("Setzlisten in Datei schreiben ..."), this, &TAutomatik::SaveListsToFile);
    Speichern->addAction(QStringLiteral("Setzlisten aus Datei lesen ..."), this, &TAutomatik::LoadListsFromFile);
    QMenu* remove = Speichern->addMenu(QStringLiteral("Gespeicherte Listen l\u00F6schen"));
    remove->addAction(QStringLiteral("Einzelne l\u00F6schen"), this, [this] { OpenListPanel(listenmodus::EineLoeschen); });
    remove->addAction(QStringLiteral("Alle l\u00F6schen"), this, [this] { OpenListPanel(listenmodus::AlleLoeschen); });
    Vergleich = bar->addAction(QStringLiteral("Vergleich von Setzlisten"), this, &TAutomatik::CompareLists);
    QMenu* quality = bar->addMenu(QStringLiteral("Verplanungsqualit\u00E4t "));
    quality->addAction(QStringLiteral("Verteilung der Einheiten"), this, [this] {
        // The service is a callback that may be unset; then no particular class is passed on. It
        // matters only for a pool of kind 0, as the other kinds ask for a different overview.
        const std::uint16_t shown = automaticServices().PoolShownClass ? automaticServices().PoolShownClass() : 0;
        if (m_pool.Kind() == 0)
            ShowPlacementOverview(this, m_plan, shown, 1);
        else
            ShowPlacementOverview(this, m_plan, 0, 2);
    });
    quality->addAction(QStringLiteral("Betroffene Lehrerpl\u00E4ne"), this, &TAutomatik::ShowTeacherRatings);
    // Complete early, the run stops at once unless this is ticked: then the rest of its time
    // goes to better teacher plans, and the protocol gives the ratings before and after.
    BesserePlaene = quality->addAction(QStringLiteral("Restliche Rechenzeit f\u00FCr bessere Lehrerpl\u00E4ne nutzen"));
    BesserePlaene->setCheckable(true);
    BesserePlaene->setStatusTip(QStringLiteral("Ist der Plan vor Ablauf der Zeit komplett, verlegt die Automatik "
                                               "Stunden, bis die Lehrerplanbewertungen nicht mehr sinken "
                                               "(\u201ESuche fortsetzen\u201C nutzt es nach einem kompletten Lauf)."));
    connect(BesserePlaene, &QAction::toggled, this, [this](bool on) {
        // The menu is built before the run exists, and closeEvent discards the run before the
        // window goes, hence the check.
        if (m_run)
            m_run->SetImproveTeacherPlans(on);
    });
    ProtokollMenu = bar->addMenu(QStringLiteral("Protokoll   "));
    ProtokollMenu->addAction(QStringLiteral("  L\u00F6schen"), this, &TAutomatik::ClearProtocol);
    QAction* activate = ProtokollMenu->addAction(QStringLiteral("  aktivieren"));
    activate->setObjectName(QStringLiteral("ProtokollAktivieren"));
    connect(activate, &QAction::triggered, this, [this, activate] {
        m_pool.Protokoll = !m_pool.Protokoll;
        // The caption names what the next click will do, so it changes together with the switch.
        activate->setText(m_pool.Protokoll ? QStringLiteral("  ausschalten") : QStringLiteral("  aktivieren"));
        m_status[0]->setText(m_pool.Protokoll ? QStringLiteral("Protokoll aktiv") : QString());
    });
    ProtokollMenu->addAction(QStringLiteral("  Anzeigen"), this, &TAutomatik::ShowProtocol);
    ProtokollMenu->addAction(QStringLiteral("  Speichern"), this, &TAutomatik::SaveProtocol);
    ProtokollDrucken = ProtokollMenu->addAction(QStringLiteral("Setzliste drucken"), this, &TAutomatik::PrintStepList);
    QMenu* view = bar->addMenu(QStringLiteral("Anzeige"));
    const auto panelItem = [this, view](const QString& text, QWidget* panel, std::function<void()> refresh) {
        QAction* item = view->addAction(text);
        item->setCheckable(true);
        // isVisibleTo is needed because the window itself is not shown yet and isVisible would be
        // false for each panel. The state is set before the signal is connected, so the start
        // triggers no refresh.
        item->setChecked(panel->isVisibleTo(this));
        connect(item, &QAction::toggled, this, [panel, refresh](bool on) {
            panel->setVisible(on);
            if (on && refresh)
                refresh();
        });
        return item;
    };
    QAction* ratings = panelItem(QStringLiteral("Lehrerplanbewertungen"), RatingPanel, [this] { ShowTeacherRatings(); });
    QAction* externals =
        panelItem(QStringLiteral("Externe Verplanungen"), ExternalPanel, [this] { RefreshExternalPlacements(); });
    QAction* bans = panelItem(QStringLiteral("Pool-Setzverbote"), BanPanel, [this] { BanPanel->Refresh(); });
    QAction* banList = panelItem(QStringLiteral("Verbotsliste zeigen"), BanPanel, [this] { BanPanel->Refresh(); });
    // Both ban items follow the panel, and every panel's own "Schließen" clears its items.
    connect(bans, &QAction::toggled, banList, &QAction::setChecked);
    // The two items switch each other without an endless loop, because setChecked emits toggled
    // only when the state really changes.
    connect(banList, &QAction::toggled, bans, &QAction::setChecked);
    // Without this a panel closed by its own button would leave its item ticked, and the next
    // click would only remove the tick instead of showing the panel.
    for (auto [panel, items] : {std::pair<QWidget*, std::vector<QAction*>>{RatingPanel, {ratings}},
                                {ExternalPanel, {externals}}, {BanPanel, {bans, banList}}})
        if (auto* close = panel->findChild<QPushButton*>(QStringLiteral("Schliessen")))
            connect(close, &QPushButton::clicked, this, [items] {
                for (QAction* item : items)
                    item->setChecked(false);
            });
    bar->addAction(QStringLiteral("Hilfe"), this, [] { ShowManualTopic("k_pool_automatik.html"); });

    StufenMenu = new QMenu(this);
    StufenMenu->setObjectName(QStringLiteral("StufenMenu"));
    MoeglichkeitVerbieten = StufenMenu->addAction(QStringLiteral("M\u00F6glichkeit verbieten"), this,
                                                  &TAutomatik::BanMarkedStep);
    NeuAbDieserStufe = StufenMenu->addAction(QStringLiteral("Neu ab dieser Stufe"), this,
                                             &TAutomatik::RestartFromMarkedLevel);
}

void TAutomatik::buildPanels()
{
    auto* column = new QWidget(centralWidget());
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    static_cast<QSplitter*>(centralWidget())->addWidget(column);
    // Creates a titled box with a list and stores the list in the member passed by reference, so
    // the member is usable as soon as the call returns.
    const auto box = [&](const QString& title, const char* name, QListWidget*& list) {
        auto* group = new QGroupBox(title, column);
        group->setObjectName(QString::fromLatin1(name));
        auto* inner = new QVBoxLayout(group);
        list = new QListWidget(group);
        inner->addWidget(list);
        layout->addWidget(group);
        return group;
    };
    const auto closeButton = [](QGroupBox* group) {
        auto* close = new QPushButton(QStringLiteral("Schlie\u00DF" "en"), group);
        close->setObjectName(QStringLiteral("Schliessen"));
        connect(close, &QPushButton::clicked, group, &QWidget::hide);
        group->layout()->addWidget(close);
    };

    RatingPanel = box(QStringLiteral("Lehrerplanbewertungen"), "RatingPanel", RatingList);
    closeButton(RatingPanel);
    connect(RatingList, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // The value 512 stands without a slot added, so the teacher's line is requested without a
        // slot; showLinesInMainPlan sends 512 plus the slot.
        BroadcastFormMessage(MsgKLZeigen, 512u, item->data(Qt::UserRole).toInt());
    });
    ExternalPanel = box(QStringLiteral("Externe Verplanungen"), "ExternalPanel", ExternalList);
    ExternalList->setToolTip(QStringLiteral("Erzwungene externe Verplanungen"));
    closeButton(ExternalPanel);
    connect(ExternalList, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // Undoes the packing of RefreshExternalPlacements. The value 786469 gives unit 786469 %
        // 65536 = 37 and slot 786469 / 65536 = 12.
        const int tag = item->data(Qt::UserRole).toInt();
        showLinesInMainPlan(tag % 65536, static_cast<std::size_t>(tag / 65536));
    });

    BanPanel = new TPoolBanBox(column, m_plan, [this] { return &m_pool; });
    layout->addWidget(BanPanel);
    connect(BanPanel->CloseButton, &QPushButton::clicked, BanPanel, &QWidget::hide);
    connect(BanPanel->CloseButton, &QPushButton::clicked, BanPanel->List, &QListWidget::clear);
    // With all bans lifted there is no banned row left that a restart would have to go back to.
    connect(BanPanel, &TPoolBanBox::allLifted, this, [this] { m_lowestBannedRow = kNoBannedRow; });
    BanPanel->hide();

    ReplayPanel = new QWidget(column);
    ReplayPanel->setObjectName(QStringLiteral("ReplayPanel"));
    auto* replay = new QVBoxLayout(ReplayPanel);
    ReplayList = new QListWidget(ReplayPanel);
    ReplayList->setObjectName(QStringLiteral("ReplayList"));
    replay->addWidget(ReplayList);
    auto* buttons = new QHBoxLayout;
    auto* swap = new QPushButton(QStringLiteral("Tauschen"), ReplayPanel);
    connect(swap, &QPushButton::clicked, this, &TAutomatik::SwapCheckedReplayEntries);
    ReplayButton = new QPushButton(QStringLiteral("Liste verplanen"), ReplayPanel);
    // The button stays disabled until there is something to replay: fillReplayList turns it off, a
    // swap or a best state found turns it on.
    ReplayButton->setToolTip(QStringLiteral("Die obige Liste soll - soweit m\u00F6glich - \u00FC" "bernommen werden"));
    connect(ReplayButton, &QPushButton::clicked, this, &TAutomatik::RunReplayList);
    buttons->addWidget(swap);
    buttons->addWidget(ReplayButton);
    replay->addLayout(buttons);
    layout->addWidget(ReplayPanel);
    ReplayPanel->hide();
    // The replay list and the external placements belong to a class pool.
    ExternalPanel->setVisible(m_pool.Kind() == 0);

    ListPanel = new QFrame(centralWidget());
    ListPanel->setObjectName(QStringLiteral("ListPanel"));
    static_cast<QFrame*>(ListPanel)->setFrameShape(QFrame::StyledPanel);
    ListPanel->setAutoFillBackground(true);
    auto* panel = new QVBoxLayout(ListPanel);
    ListPanelCaption = new QLabel(ListPanel);
    ListName = new QLineEdit(ListPanel);
    ListNames = new QListWidget(ListPanel);
    auto* row = new QHBoxLayout;
    ListButton = new QPushButton(ListPanel);
    ListButton->setObjectName(QStringLiteral("ListButton"));
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), ListPanel);
    row->addWidget(ListButton);
    row->addWidget(cancel);
    panel->addWidget(ListPanelCaption);
    panel->addWidget(ListName);
    panel->addWidget(ListNames);
    panel->addLayout(row);
    connect(ListButton, &QPushButton::clicked, this, &TAutomatik::ListPanelButtonClick);
    connect(cancel, &QPushButton::clicked, this, &TAutomatik::CloseListPanel);
    connect(ListNames, &QListWidget::currentRowChanged, this, [this](int r) {
        if (r < 0)
            return;
        ListName->setText(ListNames->item(r)->text());
        // In the modes that work on a stored list the button is off until a row is chosen here.
        ListButton->setEnabled(true);
    });
    ListPanel->hide();
}

QString TAutomatik::statusText(int panel) const
{
    return panel >= 0 && panel < 3 ? m_status[panel]->text() : QString();
}

void TAutomatik::StartRun(int kind)
{
    runSearch([this, kind] { m_run->StartRun(kind); });
}

// Common frame of all searches. It returns only when the search is over, yet user commands run in
// between through Monitor::Report, so a caller must not rely on the state from before the call.
void TAutomatik::runSearch(const std::function<void()>& search)
{
    // The menus and the main window show the search at work before its first step, not only
    // once it has returned; the window system runs in between, so "Unterbrechen" is at hand.
    m_searching = true;
    // A stop request left from an earlier search would otherwise end the new one at once.
    m_monitor.stop = false;
    // The search weighs and tests by the settings as they are when it starts.
    m_pool.ChangeRules(AutomaticRulesOf(programState()));
    UpdateMenus();
    BroadcastFormMessage(MsgBefehlszustand, (m_pool.IsOpen() ? 1u : 0u) | 2u | 4u, 0);
    search();
    // The flag falls before afterRun, because setStatus reads it and lets the count panel shrink
    // again only when no search runs.
    m_searching = false;
    afterRun();
    // Still allowed after afterRun has closed the window: WA_DeleteOnClose deletes it later from
    // the event loop, and the pool is not owned by it.
    BroadcastFormMessage(MsgBefehlszustand, (m_pool.IsOpen() ? 1u : 0u) | 4u, 0);
}

void TAutomatik::afterRun()
{
    // Closing comes before any display. close() leads to closeEvent, which discards m_run, so
    // nothing below may run afterwards and the function returns at once.
    if (m_run->ClosePoolRequested() || m_closeAfterRun) {
        m_closeAfterRun = false;
        m_closePool = true;
        close();
        return;
    }
    UpdateMenus();
    RefreshStepList();
    const std::uint8_t state = m_run->State();
    if (state == automatik::Komplett) {
        // Remembers the complete list as the working list, against which ShowChanges later
        // compares the pool.
        SnapshotCurrentList(m_pool, m_working);
        if (m_pool.StackDepth() > 0)
            showStepInMainPlan(m_pool.StackDepth());
        setWindowTitle(q(m_run->Caption() + CompleteRunCaption(OpenHoursOutsidePool(m_pool))));
        setStatus(1, {});
        setStatus(2, "Komplett");
        // Marking the last row also shows its step in the main plan, through the handler of
        // currentRowChanged.
        if (Listbox1->count() > 0)
            Listbox1->setCurrentRow(Listbox1->count() - 1);
        activateWindow();
        ShowTeacherRatings();
        if (m_pool.Kind() == 0) {
            // Fills the pool's replay list, which fillReplayList then displays; the order cannot
            // be turned round.
            m_run->BuildReplayList();
            fillReplayList();
        }
    } else if (state == automatik::Leerlauf) {
        // Once lists have been stored the caption says that no further complete plan was found,
        // otherwise that none was found.
        setWindowTitle(q(std::string("Keine ") + (m_stored.empty() ? "" : "weitere ") +
                         "vollst\xE4ndige Verplanung gefunden"));
        setStatus(2, {});
        ShowTeacherRatings();
        // The pool is back at its start; the best state found waits in the replay list, in
        // every kind of pool, and "Liste verplanen" puts it back.
        if (m_run->ReplayListIsBestState() && !m_pool.ReplayList.empty()) {
            fillReplayList();
            // Has to follow fillReplayList, which disables the button. Here the list can be
            // replayed as it is, without a swap first.
            ReplayButton->setEnabled(true);
        }
    } else {
        // The status counts what the run left, as the caption does (an interrupted search
        // places its best result only on its way out; "Suche läuft" is over).
        setWindowTitle(q(m_run->Caption()));
        setStatus(2, m_run->StatusText());
        ShowTeacherRatings();
    }
}

// Called by the run during a search. It updates caption and progress on each call but has the
// plans redrawn at most once a second, since that is the costly part.
void TAutomatik::Monitor::Report(const TAutomatikLauf& run)
{
    // The caption and the progress follow the search, and the plans show it at work once a
    // second; everything else is rebuilt when the run ends.
    m_window.setWindowTitle(q(run.Caption()));
    const CompletionProgress& p = run.Progress();
    std::string status = run.StatusText();
    // Without open hours there is no progress to count. Otherwise the text reads like "38 von 40
    // Stunden gesetzt, bisher am meisten 39, 12.3 s".
    if (p.openHours > 0) {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.1f", p.seconds);
        status += "  " + std::to_string(p.placedHours) + " von " + std::to_string(p.openHours) +
                  " Stunden gesetzt, bisher am meisten " + std::to_string(p.bestPlacedHours) + ", " + seconds + " s";
    }
    m_window.setStatus(2, status);
    const auto now = std::chrono::steady_clock::now();
    if (now - m_window.m_lastRedraw >= std::chrono::seconds(1)) {
        m_window.m_lastRedraw = now;
        BroadcastFormMessage(MsgPlaeneRefresh, RefreshAllButUnitList, 0);
    }
    // Lets waiting clicks and paint events through. Menu commands, and even the closing of the
    // window, can run inside this call, which is why the handlers test isSearching.
    QApplication::processEvents();
}

// During a search this only leaves a request, and the search is still on the call stack when the
// function returns. Without a search the run is interrupted directly.
void TAutomatik::interruptRun()
{
    if (isSearching())
        m_monitor.stop = true;
    else
        m_run->Interrupt();
}

void TAutomatik::InterruptClick()
{
    interruptRun();
    UpdateMenus();
    if (m_pool.StackDepth() > 0)
        showStepInMainPlan(m_pool.StackDepth());
    setStatus(2, m_run->StatusText());
}

// Refused after a ban was added, because the state Geaendert means the steps on the stack no
// longer fit the bans; a restart is the way on.
void TAutomatik::ContinueClick()
{
    if (isSearching() || m_run->State() == automatik::Geaendert)
        return;
    ReplayPanel->hide();
    // Keeps the list as it stands before the search changes it.
    SnapshotCurrentList(m_pool, m_working);
    runSearch([this] { m_run->Continue(); });
}

void TAutomatik::RestartClick()
{
    if (isSearching())
        return;
    runSearch([this] { m_run->Restart(); });
}

void TAutomatik::TakeOverAndClosePool()
{
    // Read by closeEvent, which closes the pool only when this is set.
    m_closePool = true;
    // A running search stops first; the window closes with the pool once the run has returned.
    if (isSearching()) {
        // The window cannot close while the search is still on the call stack. afterRun sees this
        // mark once the search has returned and closes then.
        m_closeAfterRun = true;
        interruptRun();
        return;
    }
    close();
}

void TAutomatik::TakeOverAndReturnToPool()
{
    // Set explicitly, since an earlier command may have left the wish to close the pool.
    m_closePool = false;
    close();
}

void TAutomatik::TakeBackAndEnd()
{
    // The engine asks before it takes anything back; the window closes whatever the answer.
    m_pool.ResetPlacements(m_pool.AutomaticStartMark(), false, m_run->Klasse());
    m_closePool = false;
    close();
}

// The proposed name counts from the lists at hand: with two stored lists the next is "Nr 3".
void TAutomatik::StoreCurrentList() { StoreCurrentList("Nr " + std::to_string(m_stored.size() + 1)); }

void TAutomatik::StoreCurrentList(const std::string& name)
{
    if (m_stored.size() >= kMaxGespeicherteListen) {
        ShowPlainMessage("Es sind schon " + std::to_string(kMaxGespeicherteListen) + " Setzlisten gespeichert; mehr "
                         "Zwischenst\xE4nde k\xF6nnen nicht gespeichert werden.\rUnter \"Speichern\" \x9B \"Gespeicherte "
                         "Listen l\xF6schen\" Listen l\xF6schen, vorher bei Bedarf mit \"Setzlisten in Datei schreiben "
                         "...\" sichern.");
        return;
    }
    // The qualified name is needed, because the member function of the same name hides the free
    // function that builds the record.
    m_stored.push_back(korva::StoreCurrentList(m_pool, name));
}

// Returns false when the dialog is cancelled or nothing was selected, and leaves the passed name
// as it was.
bool AskTextFileName(QWidget* owner, const char* dialogName, bool save, std::string& chosen)
{
    QFileDialog dialog(owner);
    dialog.setObjectName(QString::fromLatin1(dialogName));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("Text (*.txt)"));
    // A name typed without an ending gets one: "plan" becomes "plan.txt".
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    // The dialog goes through the dialog service, which gets its name and a callback that runs it,
    // instead of being executed here directly.
    const int result = platform::dialogs().modal({dialogName, &dialog, [&dialog] { return dialog.exec(); }});
    if (result != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    chosen = platform::fromQString(dialog.selectedFiles().first());
    return true;
}

void TAutomatik::SaveListsToFile()
{
    std::string file;
    std::string error;
    // The write is attempted only after a file was chosen, so cancelling gives no message and a
    // failed write shows its error text.
    if (AskTextFileName(this, kPlacementListFileDialogName, true, file) &&
        !WritePlacementListFile(PathFromSettingsText(file), m_stored, error))
        ShowPlainMessage(error);
}

void TAutomatik::LoadListsFromFile()
{
    std::string file;
    std::string error;
    std::vector<TAblauf_Speicher> lists;
    if (!AskTextFileName(this, kPlacementListFileDialogName, false, file))
        return;
    if (!ReadPlacementListFile(PathFromSettingsText(file), lists, error)) {
        ShowPlainMessage(error);
        return;
    }
    // The lists read are added behind those already stored, as far as the limit leaves room;
    // nothing stored is replaced.
    for (TAblauf_Speicher& list : lists)
        if (m_stored.size() < kMaxGespeicherteListen)
            m_stored.push_back(std::move(list));
}

void TAutomatik::SaveProtocol()
{
    std::string file;
    std::string error;
    if (AskTextFileName(this, kProtocolFileDialogName, true, file) &&
        !WriteProtocolFile(PathFromSettingsText(file), m_pool.ProblemProtocol(), error))
        ShowPlainMessage(error);
}

void TAutomatik::CompareLists()
{
    // Taken anew, so that the comparison shows the pool as it is now and not as the last run left
    // it.
    SnapshotCurrentList(m_pool, m_working);
    ShowPlacementListComparison(this, m_pool, m_working, m_stored);
}

// Called whenever a search starts or ends and after a ban. It derives all enabled states from the
// search and the run's state, so no command has to restore an item itself.
void TAutomatik::UpdateMenus()
{
    const bool running = isSearching();
    // While searching, the end menu offers only the way out that stops the search and keeps
    // what it placed, with the pool closed.
    for (QAction* end : Beenden->actions())
        end->setEnabled(!running || end == UebernehmenUndSchliessen);
    // Interrupt and continue take turns in the menu bar: exactly one of them is visible.
    Unterbrechen->setVisible(running);
    Fortsetzen->setVisible(!running);
    Fortsetzen->setEnabled(m_run->State() != automatik::Geaendert);
    NeuStarten->setEnabled(!running);
    NeuAbStufe->setEnabled(!running);
    NeuAbDieserStufe->setEnabled(!running);
    Verbieten->setEnabled(!running);
    MoeglichkeitVerbieten->setEnabled(!running);
    Veraenderungen->setEnabled(!running);
    Speichern->setEnabled(!running);
    Vergleich->setEnabled(!running);
    ReplayPanel->setEnabled(!running);
    BanPanel->setEnabled(!running);
    // Printing depends on a callback of the view services; without one the item is greyed out.
    ProtokollDrucken->setEnabled(static_cast<bool>(viewServices().printProtocol));
    if (running)
        setStatus(2, "Suche l\xE4uft ...");
}

// Rebuilds the rows from the pool's stack, beginning above the run mark, and writes one tag per
// row. The two lists must keep the same length and order, because rows are used as indices into
// the tags throughout.
void TAutomatik::RefreshStepList()
{
    // Clearing and filling would otherwise change the current row and send steps to the main plan
    // while rows and tags do not match yet.
    Listbox1->blockSignals(true);
    Listbox1->clear();
    m_rowTags.clear();
    for (std::size_t level = m_pool.RunMark() + 1u; level <= m_pool.StackDepth(); ++level) {
        const TStufe& s = m_pool.StackEntry(level);
        if (s.Einheit < 1)
            Listbox1->addItem(QStringLiteral("Beim Start erzwungen:"));
        else
            Listbox1->addItem(q(std::to_string(level) + ": " + FormatUnitText(m_plan, s.Einheit) + " " +
                                FormatSlotShortLabel(m_plan, s.Slot)));
        // A level without a unit only heads the placements forced at the start. Its slot 0 makes
        // markedRow treat it as no choice.
        m_rowTags.push_back({s.Einheit < 1 ? 0 : s.Einheit, level, s.Einheit < 1 ? std::uint8_t{0} : s.Slot});
        // The forced entries count from 1, and the count is limited to what the array holds.
        const std::size_t forced = std::min<std::size_t>(s.Zwangzahl, kMaxStufenZwang);
        for (std::size_t i = 1; i <= forced; ++i) {
            auto* item = new QListWidgetItem(q("    ++ " + FormatUnitText(m_plan, s.Zwang[i].Einheit) + " " +
                                               FormatSlotShortLabel(m_plan, s.Zwang[i].Slot) + "  zB:" +
                                               std::to_string(s.Zwang[i].Bewertung)));
            item->setForeground(Qt::gray);
            Listbox1->addItem(item);
            // Forced placements carry the level of their step, so choosing one restarts from that
            // step. With run mark 10 and two forced placements on level 11, rows 0 to 2 belong to
            // level 11 and row 3 to level 12.
            m_rowTags.push_back({s.Zwang[i].Einheit, level, s.Zwang[i].Slot});
        }
    }
    Listbox1->blockSignals(false);
    RefreshExternalPlacements();
}

void TAutomatik::RefreshExternalPlacements()
{
    ExternalList->clear();
    for (const auto& [unit, slot] : ExternalPlacements(m_pool)) {
        auto* item = new QListWidgetItem(q(FormatUnitText(m_plan, unit) + " " + FormatSlotShortLabel(m_plan, slot)));
        // Packs slot and unit into one number for the click handler: slot 12 and unit 37 give 12 *
        // 65536 + 37 = 786469. The unit has to stay below 65536.
        item->setData(Qt::UserRole, static_cast<int>(slot) * 65536 + unit);
        ExternalList->addItem(item);
    }
}

// Lists the affected teachers with their rating at the start of the run and now, and brings the
// panel up even if it was closed before.
void TAutomatik::ShowTeacherRatings()
{
    RatingList->clear();
    for (const TLehrerBewertung& r : m_run->TeacherRatings(AffectedTeachers(m_pool))) {
        auto* item = new QListWidgetItem(q(GetTeacherFullName(m_plan, r.Lehrer) + "  " + std::to_string(r.Start) +
                                           " -> " + std::to_string(r.Jetzt)));
        item->setData(Qt::UserRole, static_cast<int>(r.Lehrer));
        RatingList->addItem(item);
    }
    RatingPanel->show();
}

void TAutomatik::showStepInMainPlan(std::size_t level)
{
    // A row can be older than the stack, for instance after placements were taken back; such a
    // level is ignored.
    if (level > m_pool.StackDepth())
        return;
    const TStufe& s = m_pool.StackEntry(level);
    showLinesInMainPlan(s.Einheit, s.Slot);
}

// Sends two requests, first for the teacher's line with the slot (slot 14 gives 526), then for the
// class. An unknown unit or unit 0 sends 0 for both.
void TAutomatik::showLinesInMainPlan(std::int32_t unit, std::size_t slot)
{
    const TEinheit* e = unit > 0 ? m_plan.unit(static_cast<std::size_t>(unit)) : nullptr;
    BroadcastFormMessage(MsgKLZeigen, static_cast<std::uint32_t>(512u + slot), e ? e->Lehrer : 0);
    BroadcastFormMessage(MsgKLZeigen, 256u, e ? e->Klasse : 0);
}

// Null without a selection and for rows with slot 0. The pointer leads into m_rowTags and holds
// only until RefreshStepList builds the rows again.
const TStufenZeile* TAutomatik::markedRow() const
{
    const int row = Listbox1->currentRow();
    if (row < 0 || static_cast<std::size_t>(row) >= m_rowTags.size() || m_rowTags[static_cast<std::size_t>(row)].Slot == 0)
        return nullptr;
    return &m_rowTags[static_cast<std::size_t>(row)];
}

void TAutomatik::RestartFromMarkedLevel()
{
    if (isSearching())
        return;
    if (!markedRow()) {
        ShowPlainMessage("Zuerst Stufe ausw\xE4hlen");
        return;
    }
    // A ban two or more rows above the choice would be undone anyway: the search goes on from
    // the banned row.
    if (Listbox1->currentRow() > m_lowestBannedRow) {
        const std::size_t bannedLevel = m_rowTags[static_cast<std::size_t>(m_lowestBannedRow - 1)].Stufe;
        ShowPlainMessage("Auf Grund der angelegten Verbote wird die Verplanung\rbereits ab Stufe " +
                         std::to_string(bannedLevel) + " fortgesetzt");
        Listbox1->setCurrentRow(m_lowestBannedRow - 1);
        // Cleared because the restart goes on from the banned row itself, which settles the bans
        // below it too.
        m_lowestBannedRow = kNoBannedRow;
    }
    // Read from the current row again, since the step back above may have moved it.
    const std::size_t level = m_rowTags[static_cast<std::size_t>(Listbox1->currentRow())].Stufe;
    if (level > m_pool.StackDepth())
        return;
    ReplayPanel->hide();
    SnapshotCurrentList(m_pool, m_working);
    runSearch([this, level] { m_run->RestartFromLevel(level); });
}

void TAutomatik::BanMarkedStep()
{
    if (isSearching())
        return;
    const TStufenZeile* tag = markedRow();
    if (!tag || tag->Einheit < 1) {
        ShowPlainMessage("Zuerst Stufe ausw\xE4hlen");
        return;
    }
    // The ban may be declined in a question, so success is judged by whether the ban list grew.
    const std::size_t before = m_pool.BanList().size();
    m_pool.BanUnitAtSlot(tag->Einheit, tag->Slot, false, true);
    m_pool.CollectBans();
    // A question answered with No bans nothing and leaves the search as it was.
    if (m_pool.BanList().size() == before)
        return;
    // Stored one higher than the row, as RestartFromMarkedLevel expects. The minimum keeps the
    // uppermost of several bans.
    m_lowestBannedRow = std::min(m_lowestBannedRow, Listbox1->currentRow() + 1);
    BanPanel->Refresh();
    // The panel opens by itself with the first ban; later ones leave it as the user set it.
    if (BanPanel->List->count() == 1)
        BanPanel->show();
    // Marks the steps as outdated. UpdateMenus then disables continuing, so it has to be called
    // after this.
    m_pool.Automatikzustand = automatik::Geaendert;
    UpdateMenus();
}

// Colours the rows whose placement differs from the working list. The colour lasts until the rows
// are built again.
void TAutomatik::ShowChanges()
{
    for (const auto& [unit, slot] : ChangedPlacements(m_pool, m_working))
        for (std::size_t row = 0; row < m_rowTags.size(); ++row)
            if (m_rowTags[row].Einheit == unit && m_rowTags[row].Slot == slot) {
                Listbox1->item(static_cast<int>(row))->setForeground(Qt::blue);
                // One row per changed placement is enough, so the search stops at the first match.
                break;
            }
}

// One panel serves four tasks, and the mode decides captions and what can be used. Saving and
// deleting all need no choice from the list, so their button is ready at once.
void TAutomatik::OpenListPanel(int mode)
{
    m_listMode = mode;
    // The handler of the list copies a row's name and enables the button; it must not react while
    // the list is being filled.
    ListNames->blockSignals(true);
    ListNames->clear();
    for (const TAblauf_Speicher& list : m_stored)
        ListNames->addItem(q(list.Name));
    ListNames->blockSignals(false);
    ListName->clear();
    ListNames->setEnabled(mode != listenmodus::Speichern && mode != listenmodus::AlleLoeschen);
    ListButton->setEnabled(mode == listenmodus::Speichern || mode == listenmodus::AlleLoeschen);
    switch (mode) {
    case listenmodus::Speichern:
        ListPanelCaption->setText(QStringLiteral("Bezeichnung ausw\u00E4hlen"));
        ListButton->setText(QStringLiteral("Speichern"));
        ListName->setText(q("Nr " + std::to_string(m_stored.size() + 1)));
        break;
    case listenmodus::Zurueckholen:
        ListPanelCaption->setText(QStringLiteral("Gespeicherte Setzungen ausw\u00E4hlen"));
        ListButton->setText(QStringLiteral("Zur\u00FC" "ckholen"));
        // With nothing stored the list offers a single row for the run's emergency list.
        // ListPanelButtonClick recognises it because row 0 then lies beyond the stored lists.
        if (m_stored.empty())
            ListNames->addItem(QStringLiteral("Notfall-Liste"));
        break;
    case listenmodus::EineLoeschen:
        ListPanelCaption->setText(QStringLiteral("Gespeicherte Setzungen l\u00F6schen"));
        ListButton->setText(QStringLiteral("L\u00F6schen"));
        break;
    default:
        ListPanelCaption->setText(QStringLiteral("Alle gespeicherten Setzungen l\u00F6schen"));
        ListButton->setText(QStringLiteral("Alle l\u00F6schen"));
        break;
    }
    ListPanel->adjustSize();
    ListPanel->move((centralWidget()->width() - ListPanel->width()) / 2, 8);
    ListPanel->show();
    ListPanel->raise();
}

// The rows stand in the order of m_stored, so the row number is also the index of the list meant.
void TAutomatik::ListPanelButtonClick()
{
    const int row = ListNames->currentRow();
    switch (m_listMode) {
    case listenmodus::Speichern:
        CloseListPanel();
        // Closing only hides the panel, so the typed name can still be read. An empty name stores
        // nothing.
        if (!ListName->text().isEmpty())
            StoreCurrentList(platform::fromQString(ListName->text()));
        break;
    case listenmodus::Zurueckholen: {
        if (row < 0)
            return;
        CloseListPanel();
        const TAblauf_Speicher& list =
            static_cast<std::size_t>(row) < m_stored.size() ? m_stored[static_cast<std::size_t>(row)] : m_run->EmergencyList();
        // Gives back a line for each placement that could not be recalled; the rest is in the
        // pool, so the rows are rebuilt before the message appears.
        const std::vector<std::string> failed = m_run->RecallList(list);
        RefreshStepList();
        setWindowTitle(q(m_run->Caption()));
        if (!failed.empty()) {
            std::string text;
            for (const std::string& line : failed)
                text += (text.empty() ? "" : "\r") + line;
            ShowPlainMessage(text);
        }
        break;
    }
    case listenmodus::EineLoeschen:
        if (row < 0 || static_cast<std::size_t>(row) >= m_stored.size())
            return;
        m_stored.erase(m_stored.begin() + row);
        delete ListNames->takeItem(row);
        // Removing a row can move the selection to a neighbour, whose handler enables the button.
        // It is therefore switched off after the removal.
        ListButton->setEnabled(false);
        if (m_stored.empty())
            CloseListPanel();
        break;
    default:
        m_stored.clear();
        CloseListPanel();
        break;
    }
}

void TAutomatik::CloseListPanel()
{
    ListPanel->hide();
    m_listMode = 0;
}

// Numbers start at 1 for display. The colon marks untouched rows, "3: ", and its absence those
// changed by a swap, "3 ". A negative slot is shown as slot 0.
QString TAutomatik::replayRowText(std::size_t index, bool withColon) const
{
    const TWiederholEintrag& e = m_pool.ReplayList[index];
    return q(std::to_string(index + 1) + (withColon ? ": " : " ") +
             FormatSlotShortLabel(m_plan, static_cast<std::size_t>(std::max<std::int16_t>(e.Slot, 0))) + " " +
             FormatUnitText(m_plan, e.Einheit));
}

void TAutomatik::setStatus(int panel, const std::string& text)
{
    QLabel* label = m_status[panel];
    label->setText(q(text));
    label->setToolTip(label->text());
    if (panel == 2) {
        // The count keeps its whole text, and the protocol line beside it gets the rest. While
        // the search runs the panel does not narrow, so that its progress stays in place.
        const int needed =
            label->text().isEmpty() ? 0 : std::max(180, label->fontMetrics().horizontalAdvance(label->text()) + 8);
        label->setMinimumWidth(m_searching ? std::max(needed, label->minimumWidth()) : needed);
    }
}

// The rows follow the pool's replay list one to one, and the swap functions use the row as an
// index into it.
void TAutomatik::fillReplayList()
{
    ReplayList->clear();
    for (std::size_t i = 0; i < m_pool.ReplayList.size(); ++i) {
        auto* item = new QListWidgetItem(replayRowText(i, true));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        ReplayList->addItem(item);
    }
    ReplayButton->setEnabled(false);
    ReplayPanel->show();
}

void TAutomatik::SwapCheckedReplayEntries()
{
    std::vector<int> checked;
    // Takes the first two ticked rows from the top; further ticks are ignored.
    for (int i = 0; i < ReplayList->count() && checked.size() < 2; ++i)
        if (ReplayList->item(i)->checkState() == Qt::Checked)
            checked.push_back(i);
    // With fewer than two ticks, or when the run refuses the exchange, texts, ticks and button
    // stay unchanged.
    if (checked.size() < 2 ||
        !m_run->SwapReplayEntries(static_cast<std::size_t>(checked[0]), static_cast<std::size_t>(checked[1])))
        return;
    for (int i : checked) {
        ReplayList->item(i)->setText(replayRowText(static_cast<std::size_t>(i), false));
        ReplayList->item(i)->setCheckState(Qt::Unchecked);
    }
    // The list now differs from the one the last run produced, so replaying it makes sense.
    ReplayButton->setEnabled(true);
}

void TAutomatik::RunReplayList()
{
    if (isSearching())
        return;
    SnapshotCurrentList(m_pool, m_working);
    runSearch([this] { m_run->RunReplayList(); });
}

// Carries a swap chain found elsewhere over to the replay list. The run checks the moves and
// reports which replay entries they changed.
void TAutomatik::takeOverSwapChain()
{
    std::vector<TKettenzug> moves;
    // The handed-over steps count from 1, and their number is limited to the size of the array.
    for (std::size_t i = 1; i <= std::min<std::size_t>(swapChainSearch().TauschUebergabe.steps, kSwapStepsMax); ++i)
        moves.push_back({swapChainSearch().TauschUebergabe.step[i].unit, swapChainSearch().TauschUebergabe.step[i].source, swapChainSearch().TauschUebergabe.step[i].target});
    std::vector<std::size_t> moved;
    std::string message;
    if (!m_run->TakeOverSwapChain(moves, moved, message)) {
        ShowPlainMessage(message);
        return;
    }
    // Only the changed rows are relabelled and ticked. The list widget may not have been filled
    // yet, so a missing row is passed over.
    for (std::size_t i : moved)
        if (QListWidgetItem* item = ReplayList->item(static_cast<int>(i))) {
            item->setText(replayRowText(i, false));
            item->setCheckState(Qt::Checked);
        }
}

void TAutomatik::ShowProtocol() { ShowInfoWindow(m_pool.ProblemProtocol(), "Protokoll"); }

// Clearing also switches recording off, so the menu caption and the status panel are set back to
// match.
void TAutomatik::ClearProtocol()
{
    m_pool.ClearProblemProtocol();
    m_pool.Protokoll = false;
    // Looked up by its object name, because buildMenus keeps no member for this item.
    if (auto* activate = findChild<QAction*>(QStringLiteral("ProtokollAktivieren")))
        activate->setText(QStringLiteral("  aktivieren"));
    m_status[0]->clear();
}

void TAutomatik::PrintStepList()
{
    if (!viewServices().printProtocol)
        return;
    std::vector<std::string> lines;
    // Prints the rows as displayed, forced placements included.
    for (int i = 0; i < Listbox1->count(); ++i)
        lines.push_back(platform::fromQString(Listbox1->item(i)->text()));
    viewServices().printProtocol(lines);
}

void TAutomatik::keyPressEvent(QKeyEvent* event)
{
    // Escape would close the window in the middle of a search; the end commands do that.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void TAutomatik::closeEvent(QCloseEvent* event)
{
    // A running search is stopped first; the loop then ends and the planner closes again.
    if (isSearching()) {
        interruptRun();
        event->ignore();
        return;
    }
    // The messages sent below can lead to another close request. It is accepted without running
    // the clean-up twice.
    if (m_closing) {
        event->accept();
        return;
    }
    m_closing = true;
    // The run works on the pool, so it goes before the pool can be closed. From here on m_run is
    // null.
    m_run.reset();
    m_stored.clear();
    // ClosePool is called only when the user chose it, and its answer counts: a pool that did not
    // close is treated like one that stays.
    const bool poolClosed = m_closePool && m_pool.ClosePool();
    // The overview hidden for the run shows again, or goes with the pool it showed.
    if (CurrentPoolOverview())
        BroadcastFormMessage(MsgUeberblick, poolClosed ? 1 : 2, 0);
    BroadcastFormMessage(MsgBefehlszustand, (m_pool.IsOpen() ? 1u : 0u) | 4u, 0);
    BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);
    // Cleared here already, since the deletion follows later and a new window could not be opened
    // until then.
    if (g_open == this)
        g_open = nullptr;
    event->accept();
}

// True means that no window is in the way any more. During a search nothing is closed and the
// answer is false.
bool CloseAutomatikWindow()
{
    if (!g_open)
        return true;
    if (g_open->isSearching())
        return false;
    TAutomatik* window = g_open;
    window->TakeOverAndReturnToPool();
    // The saved pointer is only compared, not used, so it does not matter whether the window still
    // exists. An unchanged g_open means the closing was refused.
    return g_open != window;
}

// Null when a window is already open, the pool is closed or its automatic state is not 0.
// Otherwise it returns only after the first search has ended.
TAutomatik* ShowAutomatikDialog(Tpool& pool, tdaten2& plan)
{
    if (g_open || !pool.IsOpen() || pool.Automatikzustand != 0)
        return nullptr;
    auto* window = new TAutomatik(pool, plan);
    // Below the main plan window (and the strip), as wide as the main window, down to the end
    // of the screen: the plans above stay visible while the search runs.
    const platform::DesktopArea desktop = platform::desktopAreaOf(*window);
    // A main window width of 0 counts as unknown, and the usable area of the screen takes its
    // place.
    const int left = programState().MainWindowWidth > 0 ? programState().MainWindowLeft : desktop.availableLeft;
    const int width = programState().MainWindowWidth > 0 ? programState().MainWindowWidth : desktop.availableWidth;
    // Where the main plan window leaves too little room, the window lies over its lower part,
    // in front.
    const platform::WindowPlacement p = platform::PlacementBelow(
        viewServices().mainPlanWindowBottom + 2, left, std::max(width, 400), 240, desktop, platform::frameOf(*window));
    platform::moveFrameTo(*window, p.left, p.top, p.width, p.height);
    window->show();
    // The window can be closed during or right after the first search. The QPointer turns null
    // once it has been deleted, so the caller gets no dangling pointer.
    QPointer<TAutomatik> alive(window);
    window->StartRun(kErsterStart);
    return alive.data();
}

} // namespace korva
