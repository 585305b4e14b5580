/*
 * Shows the chain of lesson moves that the search proposes and lets the planner continue the
 * search, keep, recall, print or execute a chain, and ban or fix single steps. Shortly after the
 * window appears a timer calls WeiterBtnClick, which runs the search inside this window and then
 * has ShowProposal rebuild the grids. m_session holds the shown chain and the state of the search;
 * m_rows, m_teacherRows and m_level are derived from it for display and clicks. Bans and fixed
 * steps go into the shared moveChainSearch object. Closing passes through done, which during a
 * search only asks it to stop.
 */
#include "placement/qt_proposal_window.h"

#include "placement/move_chain_search.h"
#include "placement/placement_services.h"
#include "placement/qt_window_hooks.h"

#include "plandata/coupling_rings.h"
#include "plandata/display_colors.h"
#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/form_messages.h"
#include "plandata/form_placement.h"
#include "plandata/ini_file.h"
#include "plandata/plain_message.h"
#include "plandata/program_settings.h"
#include "plandata/tdaten2.h"
#include "plandata/week_grid.h"

#include "platform/dialog_service.h"
#include "platform/qt_colors.h"
#include "platform/qt_text.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTableWidget>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

namespace korva {

namespace {

constexpr const char* kProposalLayoutSection = "Vorschlagfenster";
constexpr const char* kProposalHelpPage = "k_verlegungsketten_anzeige.html";
constexpr std::uint32_t kFixedMarkColour = 0xffff00;
constexpr std::uint32_t kGreen = 0x008000;
constexpr std::uint32_t kRed = 0x0000FF;
constexpr std::uint32_t kWhite = 0xFFFFFF;

// The headers are hidden but still matter: the default section size of the vertical one sets the
// row height, from which ShowProposal works out how many rows fit.
QTableWidget* makeGrid(QWidget* parent, int columns, const char* name)
{
    auto* grid = new QTableWidget(0, columns, parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    return grid;
}

// Any answer other than Yes counts as a refusal.
bool askYesNo(const std::string& text)
{
    platform::Message m;
    m.text = text;
    m.icon = platform::MessageIcon::Question;
    m.buttons = {platform::Button::Yes, platform::Button::No};
    return platform::dialogs().message(m) == platform::Button::Yes;
}

// A negative unit number becomes 0 instead of wrapping round to a huge index; -1 gives 0, for
// instance. Callers that look the unit up still test the result for null.
std::size_t unitOf(std::int32_t unit)
{
    return static_cast<std::size_t>(std::max(unit, 0));
}

} // namespace

void InstallMoveProposalWindow()
{
    placementServices().moveProposalWindow = [](tdaten2& plan, std::int64_t timeLimitMs) {
        Tvorschlagform2 window(QApplication::activeWindow(), plan, timeLimitMs);
        // Init has to succeed before the window is shown. On failure the window goes away unseen,
        // and since neither showEvent nor done has run, no main plan mode has to be taken back.
        if (!window.session().Init(plan, TKettenknoten{}, 0, timeLimitMs))
            return;
        platform::dialogs().modal({kVorschlagFormName, &window, [&window] { return window.exec(); }});
    };
}

// The time limit is unnamed because it is not used here; it reaches the session through Init. The
// buttons are therefore first set for a session that has not been initialised.
Tvorschlagform2::Tvorschlagform2(QWidget* owner, tdaten2& plan, std::int64_t) : QDialog(owner), m_plan(plan)
{
    setObjectName(QStringLiteral("vorschlagform2"));
    setWindowTitle(QStringLiteral("Verschiebungsvorschlag"));
    auto* layout = new QVBoxLayout(this);

    // The chain in two grids side by side, the affected teachers beside them.
    auto* split = new QSplitter(Qt::Horizontal, this);
    // Panel2 must stay the first and LehrerGrid the second widget of the splitter, because
    // setSizes at the end assigns the two widths in this order.
    Panel2 = new QWidget(split);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto* grids = new QHBoxLayout(Panel2);
    grids->setContentsMargins(0, 0, 0, 0);
    // Both grids share one column layout. The second continues the first and stays hidden until a
    // chain has more rows than fit into one grid.
    Vergrid1 = makeGrid(Panel2, 10, "Vergrid1");
    Vergrid2 = makeGrid(Panel2, 10, "Vergrid2");
    grids->addWidget(Vergrid1);
    grids->addWidget(Vergrid2);
    Vergrid2->hide();
    LehrerGrid = makeGrid(split, 5, "LehrerGrid");
    split->addWidget(Panel2);
    split->addWidget(LehrerGrid);
    layout->addWidget(split, 1);

    const QFontMetrics fm(font());
    // Column widths are measured from sample texts in the window's font plus 6 pixels, so they
    // follow a change of font.
    const auto w = [&](const char* sample) { return fm.horizontalAdvance(QString::fromLatin1(sample)) + 6; };
    const int widths[10] = {w("22ww"), w("# "), w("Wwww"), w("Mo232"), w("-> "), w("Mo232"), w("Wwww"), w("> "), w("Wwww"), w(" S R ")};
    for (QTableWidget* g : {Vergrid1, Vergrid2}) {
        for (int c = 0; c < 10; ++c)
            g->setColumnWidth(c, widths[c]);
        g->verticalHeader()->setDefaultSectionSize(fm.height() + 4);
        g->setContextMenuPolicy(Qt::CustomContextMenu);
        g->setMouseTracking(true);
    }
    const int teacherWidths[5] = {w("Wwww"), w("(+++)"), w("333 "), w("> "), w("333 ")};
    for (int c = 0; c < 5; ++c)
        LehrerGrid->setColumnWidth(c, teacherWidths[c]);
    LehrerGrid->verticalHeader()->setDefaultSectionSize(fm.height() + 4);

    // The buttons in two rows: in one they made the window wider than a 1280 screen.
    auto* bottom = new QHBoxLayout;
    auto* second = new QHBoxLayout;
    auto* statusColumn = new QVBoxLayout;
    lb_status = new QLabel(this);
    lb_status->setObjectName(QStringLiteral("lb_status"));
    statusColumn->addWidget(lb_status);
    Fortschritt = new QProgressBar(this);
    Fortschritt->setObjectName(QStringLiteral("Fortschritt"));
    Fortschritt->setTextVisible(false);
    Fortschritt->setMaximumHeight(fm.height());
    Fortschritt->hide();
    statusColumn->addWidget(Fortschritt);
    bottom->addLayout(statusColumn, 1);
    // The group lambda captures this pointer by reference and adds each box to the row it points
    // to at that moment. Redirecting it to the second row further down moves the later boxes
    // there.
    QHBoxLayout* target = bottom;
    const auto group = [&](const QString& caption) {
        auto* box = new QGroupBox(caption, this);
        auto* row = new QHBoxLayout(box);
        target->addWidget(box);
        return std::make_pair(box, row);
    };
    // Adding the button to the row makes the group box its parent. Enabling or disabling VerbotBox
    // or ZusatzBox therefore acts on the buttons inside as well.
    const auto button = [&](QHBoxLayout* row, const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        row->addWidget(b);
        return b;
    };
    auto [suche, sucheRow] = group(QStringLiteral("Suche"));
    AbbrBtn = button(sucheRow, "AbbrBtn", QStringLiteral("Abbrechen"));
    WeiterBtn = button(sucheRow, "WeiterBtn", QStringLiteral("Fortsetzen"));
    auto [gezeigt, gezeigtRow] = group(QStringLiteral("gezeigte Verschiebung"));
    AusfBtn = button(gezeigtRow, "AusfBtn", QString::fromUtf8("Ausführen"));
    SpeicherBtn = button(gezeigtRow, "SpeicherBtn", QStringLiteral("Speichern"));
    DruckenBtn = button(gezeigtRow, "DruckenBtn", QStringLiteral("Drucken"));
    target = second;
    auto [gesp, gespRow] = group(QStringLiteral("gesp.Vor."));
    GespBox = gesp;
    BackBtn = button(gespRow, "BackBtn", QString::fromUtf8("Zurückholen"));
    BackBtn->setToolTip(QStringLiteral("Gespeicherten Vorchlag zur\u00fcckholen"));
    auto [verbot, verbotRow] = group(QString());
    VerbotBox = verbot;
    VerbotBox->setObjectName(QStringLiteral("VerbotBox"));
    VerbotBtn = button(verbotRow, "VerbotBtn", QStringLiteral("Sperren"));
    VerbotBtn->setToolTip(QStringLiteral("Markierte Stufe sperren"));
    Blockbtn = button(verbotRow, "Blockbtn", QStringLiteral("Ziel block."));
    Blockbtn->setToolTip(QStringLiteral("Zielstunde blockieren"));
    Lehrerverbot = button(verbotRow, "Lehrerverbot", QStringLiteral("-L"));
    Lehrerverbot->setToolTip(QStringLiteral("Lehrkraft verbieten"));
    Klassenverbot = button(verbotRow, "Klassenverbot", QStringLiteral("-K"));
    Klassenverbot->setToolTip(QStringLiteral("Klasse verbieten"));
    VerbotComboBox = new QComboBox(this);
    VerbotComboBox->setObjectName(QStringLiteral("VerbotComboBox"));
    VerbotComboBox->setToolTip(QStringLiteral("Gesperrte Verschiebungsstufen"));
    VerbotComboBox->setMinimumContentsLength(12);
    verbotRow->addWidget(VerbotComboBox);
    auto [zusatz, zusatzRow] = group(QString::fromUtf8("Zusatzpläne"));
    ZusatzBox = zusatz;
    KPlanBtn = button(zusatzRow, "KPlanBtn", QStringLiteral("+K"));
    LPlanBtn = button(zusatzRow, "LPlanBtn", QStringLiteral("+L"));
    RplanBtn = button(zusatzRow, "RplanBtn", QStringLiteral("+R"));
    second->addStretch(1);
    layout->addLayout(bottom);
    layout->addLayout(second);

    vor_popup = new QMenu(this);
    vor_popup->setObjectName(QStringLiteral("vor_popup"));
    connect(vor_popup->addAction(QStringLiteral("Bis zu dieser Stufe fixieren")), &QAction::triggered, this,
            [this] { FixUpToClickedRow(); });
    vor_popup->addAction(QStringLiteral("Diesen Schritt fixieren"))->setEnabled(false);
    connect(vor_popup->addAction(QString::fromUtf8("Alle Fixerungen löschen")), &QAction::triggered, this,
            [this] { ClearFixedLinks(); });
    // The slots are collected when the entry is chosen, as they depend on the clicked row and on
    // the chains queued at that time. exec returns only after the submenu has closed, so a local
    // menu is enough.
    connect(vor_popup->addAction(QStringLiteral("Zielstunde vorgeben")), &QAction::triggered, this, [this] {
        const std::vector<int> offered = TargetSlotsOfClickedRow();
        if (offered.empty())
            return;
        QMenu vortsPopup(this);
        vortsPopup.setObjectName(QStringLiteral("vortsPopup"));
        for (const int s : offered)
            connect(vortsPopup.addAction(platform::toQString(FormatSlotShortLabel(m_plan, static_cast<std::size_t>(s)))),
                    &QAction::triggered, this, [this, s] { ChooseTargetOfClickedRow(s); });
        vortsPopup.exec(QCursor::pos() + QPoint(150, 50));
    });
    QAction* verbotmp = vor_popup->addAction(QStringLiteral("Verbieten: "));
    QAction* zielblockenmp = vor_popup->addAction(QStringLiteral("Ziel blockieren: "));
    connect(verbotmp, &QAction::triggered, this, [this] { BanClickedRow(false); });
    connect(zielblockenmp, &QAction::triggered, this, [this] { BanClickedRow(true); });
    // The two captions name the clicked step and are rewritten each time the menu opens.
    connect(vor_popup, &QMenu::aboutToShow, this, [this, verbotmp, zielblockenmp] {
        // ShowProposal replaces m_rows without resetting m_clickedRow, so the index may belong to
        // a longer, earlier chain and is checked here. Link 0 stands for no valid row and leaves
        // the captions without a step.
        const std::size_t link = m_clickedRow >= 0 && m_clickedRow < static_cast<int>(m_rows.size())
                                     ? m_rows[static_cast<std::size_t>(m_clickedRow)].link
                                     : 0;
        const std::string text = link ? FormatChainLink(m_plan, m_session.shown(), link) : std::string();
        verbotmp->setText(QStringLiteral("Verbieten: ") + platform::toQString(text));
        zielblockenmp->setText(QStringLiteral("Ziel blockieren: ") + platform::toQString(text));
    });

    connect(AbbrBtn, &QPushButton::clicked, this, &Tvorschlagform2::AbbrBtnClick);
    connect(WeiterBtn, &QPushButton::clicked, this, &Tvorschlagform2::WeiterBtnClick);
    connect(AusfBtn, &QPushButton::clicked, this, &Tvorschlagform2::AusfBtnClick);
    connect(SpeicherBtn, &QPushButton::clicked, this, &Tvorschlagform2::SpeicherBtnClick);
    connect(BackBtn, &QPushButton::clicked, this, &Tvorschlagform2::BackBtnClick);
    connect(DruckenBtn, &QPushButton::clicked, this, &Tvorschlagform2::DruckenBtnClick);
    connect(VerbotBtn, &QPushButton::clicked, this, &Tvorschlagform2::VerbotBtnClick);
    connect(Blockbtn, &QPushButton::clicked, this, &Tvorschlagform2::BlockbtnClick);
    connect(Lehrerverbot, &QPushButton::clicked, this, &Tvorschlagform2::LehrerverbotClick);
    connect(Klassenverbot, &QPushButton::clicked, this, &Tvorschlagform2::KlassenverbotClick);
    // Kinds are 1 for classes, 2 for teachers and 3 for rooms. The lambda is copied into the three
    // connections, so it may outlive this constructor.
    const auto openPlans = [this](int kind) {
        if (placementWindowHooks().openSinglePlans)
            placementWindowHooks().openSinglePlans(this, m_plan, kind);
    };
    connect(KPlanBtn, &QPushButton::clicked, this, [openPlans] { openPlans(1); });
    connect(LPlanBtn, &QPushButton::clicked, this, [openPlans] { openPlans(2); });
    connect(RplanBtn, &QPushButton::clicked, this, [openPlans] { openPlans(3); });
    // The handlers expect a row of the whole chain, so clicks in the second grid are shifted. With
    // 9 rows per grid, row 3 of Vergrid2 is chain row 12; gridOf does the reverse.
    connect(Vergrid1, &QTableWidget::cellClicked, this, [this](int row, int column) { ChainGridClick(row, column); });
    connect(Vergrid2, &QTableWidget::cellClicked, this,
            [this](int row, int column) { ChainGridClick(row + m_rowsPerGrid, column); });
    connect(LehrerGrid, &QTableWidget::cellClicked, this, [this](int row, int) { TeacherGridClick(row); });
    for (QTableWidget* g : {Vergrid1, Vergrid2})
        connect(g, &QWidget::customContextMenuRequested, this, [this, g](const QPoint& at) {
            if (m_session.searching())
                return;
            // The position is relative to the viewport, as rowAt expects, and has to be mapped to
            // the screen from there too. Below the last row rowAt gives -1 and no menu appears.
            const int row = g->rowAt(at.y());
            if (row < 0)
                return;
            g->selectRow(row);
            SetClickedRow(g == Vergrid1 ? row : row + m_rowsPerGrid);
            vor_popup->popup(g->viewport()->mapToGlobal(at));
        });

    // WeiterBtnClick does not return until the search ends, so it is started from the event loop
    // after a short delay and not from within showEvent. A chain that is already there suppresses
    // the automatic search.
    starttimer = new QTimer(this);
    starttimer->setSingleShot(true);
    starttimer->setInterval(200);
    connect(starttimer, &QTimer::timeout, this, [this] {
        if (!m_session.hasLinks())
            WeiterBtnClick();
    });
    m_progressTimer = new QTimer(this);
    m_progressTimer->setInterval(100);
    // This can fire only while the search lets Qt process events. A maximum of 0 is the endless
    // indicator, which has no value to set; otherwise the elapsed ticks are capped at the maximum,
    // which also keeps the cast to int in range.
    connect(m_progressTimer, &QTimer::timeout, this, [this] {
        if (Fortschritt->maximum() > 0)
            Fortschritt->setValue(static_cast<int>(std::min<std::int64_t>(moveChainSearch().ChainTicks() - m_searchStart, Fortschritt->maximum())));
    });

    // The size of the last session; never larger than the screen.
    int width = 790, height = 250, panel = 600;
    if (programState().MainIniFile) {
        width = programState().MainIniFile->ReadInteger(kProposalLayoutSection, "VoF_w", 790);
        height = programState().MainIniFile->ReadInteger(kProposalLayoutSection, "VoF_h", 250);
        panel = programState().MainIniFile->ReadInteger(kProposalLayoutSection, "VoF_links", 600);
    }
    // A main window width of 100 or less is not used as a limit. With 1280, a stored width of 1500
    // is cut to 1278.
    if (programState().MainWindowWidth > 100)
        width = std::min(width, programState().MainWindowWidth - 2);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        height = std::min(height, screen->availableGeometry().height() - 50);
    // The minimum sizes come after the caps and so win over them: a main window of 300 would give
    // 298, which becomes 400.
    width = std::max(width, 400);
    height = std::max(height, 200);
    // std::clamp needs a lower bound that does not exceed the upper one. The minimum width of 400
    // ensures this, as the upper bound is then at least 310.
    panel = std::clamp(panel, 100, width - 90);
    resize(width, height);
    split->setSizes({panel, width - panel});
    UpdateButtons();
}

Tvorschlagform2::~Tvorschlagform2() = default;

// Mode 3 announced here is taken back with mode 0 in done, so the two must stay a pair.
void Tvorschlagform2::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    BroadcastFormMessage(MsgHauptplanModus, 3, 0);
    starttimer->start();
}

void Tvorschlagform2::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1 && placementWindowHooks().showManual) {
        placementWindowHooks().showManual(kProposalHelpPage);
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Writes the keys that the constructor reads. The width of Panel2 stands for the position of the
// splitter. Without an ini file nothing is kept.
void Tvorschlagform2::saveGeometry() const
{
    if (!programState().MainIniFile)
        return;
    programState().MainIniFile->WriteInteger(kProposalLayoutSection, "VoF_w", width());
    programState().MainIniFile->WriteInteger(kProposalLayoutSection, "VoF_h", height());
    programState().MainIniFile->WriteInteger(kProposalLayoutSection, "VoF_links", Panel2->width());
}

// Escape, the close button of the title bar and the window's own buttons all end up here, which
// makes it the one place for the closing steps.
void Tvorschlagform2::done(int result)
{
    // The search runs inside this window; it ends before the window may close.
    if (m_session.searching()) {
        // This only sets a flag. The window stays open until the search returns to WeiterBtnClick,
        // which then closes it or shows what was found.
        moveChainSearch().SucheAbbrechen = true;
        return;
    }
    // done may be called more than once; the flag makes sure that the layout is stored, the main
    // plan mode ended and the session closed a single time.
    if (!m_closed) {
        m_closed = true;
        saveGeometry();
        BroadcastFormMessage(MsgHauptplanModus, 0, 0);
        m_session.Close(m_plan);
    }
    QDialog::done(result);
}

// The start is taken from the same clock that the progress timer reads. With a limit of 30000 and
// 12000 ticks gone, the bar stands at 40 percent. The range 0 to 0 makes Qt show a busy indicator.
void Tvorschlagform2::startProgress()
{
    m_searchStart = moveChainSearch().ChainTicks();
    const std::int64_t limit = m_session.timeLimit();
    // A best-proposal search runs to its time limit; the first-proposal search has no end to show.
    Fortschritt->setRange(0, limit > 0 ? static_cast<int>(limit) : 0);
    Fortschritt->setValue(0);
    Fortschritt->show();
    m_progressTimer->start();
}

void Tvorschlagform2::WeiterBtnClick()
{
    // A click on the button before the start timer has fired would otherwise be followed by a
    // second, automatic start.
    starttimer->stop();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // While the search runs only "Abbrechen" acts.
    for (QWidget* w : std::initializer_list<QWidget*>{AusfBtn, SpeicherBtn, DruckenBtn, BackBtn, WeiterBtn, VerbotBox,
                                                      ZusatzBox, Vergrid1, Vergrid2})
        w->setEnabled(false);
    startProgress();
    lb_status->setText(platform::toQString(m_session.timeLimit() > 0 ? "Suche beste Vorschl\xE4ge ... " : "Suche ... "));
    // Blocks until the search has ended. AbbrBtn is left enabled, so its click can be handled in
    // between while the search processes events.
    const bool shown = m_session.Continue(m_plan);
    m_progressTimer->stop();
    Fortschritt->hide();
    // The grids are enabled by hand because UpdateButtons, which restores the buttons and boxes,
    // does not cover them.
    Vergrid1->setEnabled(true);
    Vergrid2->setEnabled(true);
    // Override cursors are stacked, so this must match the one call above on every path, also when
    // the window closes next.
    QApplication::restoreOverrideCursor();
    // Without a chain to show the window closes. For done to get past its first test, the session
    // must no longer report a running search here.
    if (!shown) {
        done(QDialog::Rejected);
        return;
    }
    ShowProposal();
}

void Tvorschlagform2::AbbrBtnClick()
{
    // The session decides what the click means; the window closes only if Cancel returns true.
    if (m_session.Cancel(m_plan, moveChainSearch().ChainTicks()))
        done(QDialog::Rejected);
}

void Tvorschlagform2::AusfBtnClick()
{
    // The plan is changed only after this test and a Yes to the question.
    if (!m_session.canExecute())
        return;
    if (!askYesNo("Wirklich ausf\xFChren?"))
        return;
    m_session.Execute(m_plan);
    // The optional hook runs after Execute so that it works on the changed plan, and before done
    // closes the session.
    if (placementServices().poolAfterChain)
        placementServices().poolAfterChain(m_plan);
    done(QDialog::Accepted);
}

void Tvorschlagform2::SpeicherBtnClick()
{
    m_session.Save();
    // Saving can change what canSave, canRecall and the caption of the kept chains report, so the
    // buttons are read afresh.
    UpdateButtons();
}

void Tvorschlagform2::BackBtnClick()
{
    if (!m_session.canRecall())
        return;
    // Recall makes a kept chain the shown one, so rows, marks and captions all have to be rebuilt
    // from it.
    m_session.Recall(m_plan);
    m_level = m_session.shown().links;
    ShowProposal();
}

void Tvorschlagform2::DruckenBtnClick()
{
    const PlacementWindowHooks& hooks = placementWindowHooks();
    // A missing canPrint hook counts as permission, a missing printLines hook does not.
    // UpdateButtons uses the same condition to enable the button.
    if (!m_session.canExecute() || !hooks.printLines || (hooks.canPrint && !hooks.canPrint()))
        return;
    const std::string date = platform::fromQString(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    const std::string time = platform::fromQString(QTime::currentTime().toString(QStringLiteral("hh:mm")));
    hooks.printLines(ProposalPrintLines(m_rows, m_teacherRows, date, time));
}

// Translates a row of the whole chain into a grid and a row within it: with 9 rows per grid, row
// 12 is row 3 of Vergrid2. The row is not checked against the length of the chain.
QTableWidget* Tvorschlagform2::gridOf(int row, int& inGrid) const
{
    if (row < m_rowsPerGrid) {
        inGrid = row;
        return Vergrid1;
    }
    inGrid = row - m_rowsPerGrid;
    return Vergrid2;
}

// A cell that was never filled has no item and reads as empty text.
QString Tvorschlagform2::cellText(int row, int column) const
{
    int r = 0;
    QTableWidget* g = gridOf(row, r);
    const QTableWidgetItem* item = g->item(r, column);
    return item ? item->text() : QString();
}

void Tvorschlagform2::ShowProposal()
{
    // A reference into the session, not a copy, so the shown chain must not be replaced while this
    // method runs.
    const TKettenknoten& node = m_session.shown();
    m_rows = ProposalRows(m_plan, node, &m_session.shownRooms());
    m_teacherRows = ProposalTeacherRows(m_plan, node);
    m_level = node.links;

    // As many rows per grid as its height shows, at most 20 and at least 3.
    const int rowHeight = Vergrid1->verticalHeader()->defaultSectionSize();
    // For a row height of 20 and a grid height of 200, the count falls from 20 to 9, as 9 * 21 + 3
    // = 192 fits and 10 * 21 + 3 = 213 does not. The value stays until the next call, so gridOf
    // and the click handlers agree with the filled grids even after a resize.
    m_rowsPerGrid = 20;
    while (Vergrid1->height() < m_rowsPerGrid * (rowHeight + 1) + 3 && m_rowsPerGrid > 3)
        --m_rowsPerGrid;

    const int total = static_cast<int>(m_rows.size());
    // 14 rows with 9 per grid are split into 9 and 5; a chain of 9 or fewer leaves the second grid
    // empty and hidden.
    Vergrid1->setRowCount(std::min(total, m_rowsPerGrid));
    Vergrid2->setRowCount(std::max(0, total - m_rowsPerGrid));
    Vergrid2->setVisible(total > m_rowsPerGrid);
    const QColor back = platform::toQColor(programState().Colors.vcBack);
    const QColor text = platform::toQColor(programState().Colors.vcText);
    const Color grades[5] = {programState().Colors.wc0, programState().Colors.wc1, programState().Colors.wc2, programState().Colors.wc3, programState().Colors.wc4};
    for (int r = 0; r < total; ++r) {
        const ProposalRow& row = m_rows[static_cast<std::size_t>(r)];
        int inGrid = 0;
        QTableWidget* g = gridOf(r, inGrid);
        // Grades 1 to 4 pick their colour; the table has five entries, so a grade above 4 would
        // read past its end. Without a positive grade, the plain background is used when quality
        // is shown as a fill, otherwise the colour wc0 for the text.
        const Color base = row.grade > 0 ? grades[row.grade] : (programState().Settings.QualDarst ? programState().Colors.vcBack : programState().Colors.wc0);
        for (int c = 0; c < 10; ++c) {
            auto* item = new QTableWidgetItem(platform::toQString(row.cells[static_cast<std::size_t>(c)]));
            if (c < 9) {
                // With QualDarst the grade fills the cell and the text turns white, except on the
                // plain background, where the normal text colour stays. Without it the grade
                // colours the text.
                if (programState().Settings.QualDarst) {
                    item->setBackground(platform::toQColor(base));
                    item->setForeground(base != programState().Colors.vcBack ? platform::toQColor(kWhite) : text);
                } else {
                    item->setBackground(back);
                    item->setForeground(platform::toQColor(base));
                }
            }
            // Has to follow the grade colouring, which would otherwise overwrite the colour of the
            // room problem.
            if (c == 8 && row.roomProblem)
                item->setForeground(platform::toQColor(programState().Colors.vcRaum));
            if (c == 9) {
                item->setForeground(platform::toQColor(row.remarksGreen ? kGreen : kRed));
                item->setToolTip(platform::toQString(ProposalRemarkHint(row.remarks)).trimmed());
            }
            // The grid takes ownership of the item and deletes the one that was in the cell
            // before.
            g->setItem(inGrid, c, item);
        }
    }
    MarkFixedLinks();
    if (total > 0)
        MarkRow(total - 1);

    LehrerGrid->setRowCount(static_cast<int>(m_teacherRows.size()));
    for (std::size_t r = 0; r < m_teacherRows.size(); ++r)
        for (std::size_t c = 0; c < 5; ++c) {
            auto* item = new QTableWidgetItem(platform::toQString(m_teacherRows[r][c]));
            if (c == 0) {
                // The row carries just the short name, so the teacher is looked up by it to offer
                // the full name as a tip. If no teacher is found, the cell has no tip.
                const std::size_t t = FindEntityByShortName(m_plan, EntityKind::Teachers, m_teacherRows[r][0]);
                if (const TLehrer* teacher = m_plan.teacher(t))
                    item->setToolTip(platform::toQString(teacher->Name.str()));
            }
            LehrerGrid->setItem(static_cast<int>(r), static_cast<int>(c), item);
        }
    Vergrid1->setVisible(m_session.hasLinks());
    LehrerGrid->setVisible(m_session.hasLinks());
    if (m_session.hasLinks())
        moveChainSearch().SuchErgebnis = 2;
    showLevelCaption();
    fillBanList();
    // Links are numbered from 1, so link[1] is the first move. 0 means that there is no start unit
    // and switches off the check in the two handlers that ban a teacher or a class.
    m_startUnit = node.placed > 0 ? node.link[1].unit : 0;
    ShowChainInPlans();
    UpdateButtons();
}

void Tvorschlagform2::ShowChainInPlans()
{
    if (!m_session.hasLinks() || m_rows.empty())
        return;
    const ProposalRow& first = m_rows.front();
    const std::uint8_t to = m_session.shown().link[first.link].to;
    BroadcastFormMessage(MsgPlaeneRefresh, 4095, 0);
    BroadcastFormMessage(MsgEinheitZeigen, 0, first.unit);
    // The high byte selects the plan kind, 2 for teachers and 1 for classes, and the low byte is
    // the target slot: slot 23 gives 0x217 and 0x117. As the slot is a byte, it cannot spill into
    // the kind.
    BroadcastFormMessage(MsgKettenMarken, static_cast<std::uint16_t>(0x200 + to), first.unit);
    BroadcastFormMessage(MsgKettenMarken, static_cast<std::uint16_t>(0x100 + to), first.unit);
}

// Puts "#" on the given row and clears it elsewhere. Cells with "!" are skipped, so a fixed step
// keeps its sign and cannot be marked.
void Tvorschlagform2::MarkRow(int row)
{
    for (int r = 0; r < static_cast<int>(m_rows.size()); ++r) {
        int inGrid = 0;
        QTableWidget* g = gridOf(r, inGrid);
        QTableWidgetItem* item = g->item(inGrid, 1);
        if (item && item->text() != QStringLiteral("!"))
            item->setText(r == row ? QStringLiteral("#") : QString());
    }
}

void Tvorschlagform2::MarkFixedLinks()
{
    for (int r = 0; r < static_cast<int>(m_rows.size()); ++r) {
        const ProposalRow& row = m_rows[static_cast<std::size_t>(r)];
        int inGrid = 0;
        QTableWidget* g = gridOf(r, inGrid);
        QTableWidgetItem* item = g->item(inGrid, 1);
        if (!item)
            continue;
        // Steps up to PflichtstufenZahl are fixed. The "!" in the cell is also the record that a
        // row was fixed before: when it no longer is, the sign goes and the background is copied
        // from column 0, which kept the colour of the row. Other rows, and with them the "#", are
        // left as they are.
        if (row.link <= moveChainSearch().PflichtstufenZahl) {
            item->setText(QStringLiteral("!"));
            item->setBackground(platform::toQColor(kFixedMarkColour));
        } else if (item->text() == QStringLiteral("!")) {
            item->setText(QString());
            item->setBackground(g->item(inGrid, 0) ? g->item(inGrid, 0)->background() : QBrush());
        }
    }
}

void Tvorschlagform2::showLevelCaption()
{
    // Level 0 means that no step is chosen and gives an empty title.
    VerbotBox->setTitle(m_level > 0 ? platform::toQString(FormatChainLink(m_plan, m_session.shown(), m_level)) : QString());
}

// Rebuilds the list from the shared search state: first the bans on steps, then banned teachers,
// then banned classes, each counted from 1. The box is for display; choosing an entry triggers
// nothing in this window.
void Tvorschlagform2::fillBanList()
{
    VerbotComboBox->clear();
    for (std::size_t i = 1; i <= moveChainSearch().KettenverboteZahl; ++i)
        VerbotComboBox->addItem(platform::toQString(FormatChainBan(m_plan, i)));
    for (std::size_t t = 1; t <= m_plan.LehrerZahl; ++t)
        if (IsSetMember(t, moveChainSearch().VerboteneLehrer))
            VerbotComboBox->addItem(platform::toQString(GetEntityShortName(m_plan, EntityKind::Teachers, t)));
    for (std::size_t k = 1; k <= m_plan.KlassenZahl; ++k)
        if (IsSetMember(k, moveChainSearch().VerboteneKlassen))
            VerbotComboBox->addItem(platform::toQString(GetEntityShortName(m_plan, EntityKind::Classes, k)));
    if (VerbotComboBox->count() > 0)
        VerbotComboBox->setCurrentIndex(0);
}

void Tvorschlagform2::addBanToList()
{
    // A new ban is the last one counted, so this is right only directly after AddChainBan has
    // returned true. The entry goes to the end, behind teachers and classes, until fillBanList
    // restores the usual order.
    VerbotComboBox->addItem(platform::toQString(FormatChainBan(m_plan, moveChainSearch().KettenverboteZahl)));
    VerbotComboBox->setCurrentIndex(VerbotComboBox->count() - 1);
}

void Tvorschlagform2::VerbotBtnClick()
{
    if (!m_session.canExecute() || m_level == 0)
        return;
    // The question comes first in the condition, so a No leaves the bans untouched. The list grows
    // only if AddChainBan accepted the ban.
    if (askYesNo(FormatChainLink(m_plan, m_session.shown(), m_level) + " wirklich sperren ?") &&
        AddChainBan(m_session.shown(), m_level, false))
        addBanToList();
}

void Tvorschlagform2::BlockbtnClick()
{
    if (!m_session.canExecute() || m_level == 0)
        return;
    const TKettenglied& link = m_session.shown().link[m_level];
    // Unlike the ban of a single step above, true asks for the target slot to be blocked for this
    // unit.
    if (askYesNo("Die Zielstunde " + FormatSlotShortLabel(m_plan, link.to) + " f\xFCr " + "\r" +
                 FormatUnitText(m_plan, link.unit) + "\r" + "wirklich blockieren?") &&
        AddChainBan(m_session.shown(), m_level, true))
        addBanToList();
}

void Tvorschlagform2::LehrerverbotClick()
{
    if (!m_session.canExecute() || m_level == 0)
        return;
    const TEinheit* e = m_plan.unit(unitOf(m_session.shown().link[m_level].unit));
    if (!e)
        return;
    // Banning a teacher of the start unit's coupling ring would rule out the very lesson that is
    // to be moved, so it is refused with a message.
    if (m_startUnit > 0 && DoesRingContainTeacher(m_plan, e->Lehrer, unitOf(m_startUnit))) {
        ShowPlainMessage(std::string("Klassen und Lehrkr\xE4" "fte der Starteinheit") + "\r" + "k\xF6nnen nicht gesperrt werden");
        return;
    }
    const TLehrer* t = m_plan.teacher(e->Lehrer);
    if (!askYesNo(std::string("Die Lehrkraft ") + "\r" + (t ? t->Name.str() : std::string()) + "\r" +
                  "f\xFCr Verschiebungen sperren?"))
        return;
    // The set of banned units is built from the banned teachers and classes, so it must be rebuilt
    // after each change here. The list is also rebuilt as a whole, because teachers stand before
    // the classes in it.
    IncludeSetMember(e->Lehrer, moveChainSearch().VerboteneLehrer);
    BuildBannedUnitSet(m_plan);
    fillBanList();
}

void Tvorschlagform2::KlassenverbotClick()
{
    if (!m_session.canExecute() || m_level == 0)
        return;
    const TEinheit* e = m_plan.unit(unitOf(m_session.shown().link[m_level].unit));
    if (!e)
        return;
    // The same protection as for teachers: each class in the coupling ring of the start unit is
    // exempt from a ban.
    if (m_startUnit > 0 && DoesRingContainClass(m_plan, e->Klasse, unitOf(m_startUnit))) {
        ShowPlainMessage(std::string("Klassen und Lehrkr\xE4" "fte der Starteinheit") + "\r" + "k\xF6nnen nicht gesperrt werden");
        return;
    }
    if (!askYesNo(std::string("Die Klasse ") + "\r" + GetEntityShortName(m_plan, EntityKind::Classes, e->Klasse) + "\r" +
                  "f\xFCr Verschiebungen sperren?"))
        return;
    // Adding to the set comes before BuildBannedUnitSet, which would otherwise work from the old
    // classes.
    IncludeSetMember(e->Klasse, moveChainSearch().VerboteneKlassen);
    BuildBannedUnitSet(m_plan);
    fillBanList();
}

void Tvorschlagform2::ChainGridClick(int row, int column)
{
    if (m_session.searching() || row < 0 || row >= static_cast<int>(m_rows.size()))
        return;
    const ProposalRow& r = m_rows[static_cast<std::size_t>(row)];
    const TEinheit* e = m_plan.unit(unitOf(r.unit));
    // Column 2 shows the plan of the step's teacher and column 0 that of its class; both leave the
    // chosen step alone. A click on the remaining columns chooses the step.
    if (column == 2) {
        if (e)
            BroadcastFormMessage(MsgKLZeigen, 0x200, e->Lehrer);
        return;
    }
    if (column == 0) {
        if (e)
            BroadcastFormMessage(MsgKLZeigen, 0x100, e->Klasse);
        return;
    }
    // Fixed steps cannot be chosen. With 3 steps fixed, a click on step 2 shows in the title that
    // 1 to 3 are fixed and sets the level to the last row's step.
    if (r.link > moveChainSearch().PflichtstufenZahl) {
        m_level = r.link;
        MarkRow(row);
        showLevelCaption();
    } else {
        VerbotBox->setTitle(platform::toQString("Die Stufen 1 bis " + std::to_string(moveChainSearch().PflichtstufenZahl) + "  sind fixiert"));
        m_level = m_rows.back().link;
    }
    moveChainSearch().VerglichenStufen = static_cast<std::uint8_t>(m_level);
}

void Tvorschlagform2::TeacherGridClick(int row)
{
    // The teachers are counted from 1 in the chain, so grid row 0 is teachers[1]. m_rows is tested
    // as well because its first row is needed for the marks.
    if (row < 0 || row >= static_cast<int>(m_session.shown().teacherCount) || m_rows.empty())
        return;
    BroadcastFormMessage(MsgKLZeigen, 0x200, m_session.shown().teachers[static_cast<std::size_t>(row) + 1].teacher);
    const ProposalRow& first = m_rows.front();
    BroadcastFormMessage(MsgKettenMarken, static_cast<std::uint16_t>(0x200 + m_session.shown().link[first.link].to),
                         first.unit);
}

void Tvorschlagform2::FixUpToClickedRow()
{
    if (m_clickedRow < 0 || m_clickedRow >= static_cast<int>(m_rows.size()))
        return;
    SetFixedLevels(m_session.shown(), m_rows[static_cast<std::size_t>(m_clickedRow)].link);
    // The order matters: MarkRow skips cells with "!". If the last step was fixed and no longer
    // is, its sign must be removed first, or the row would end up without any mark.
    MarkFixedLinks();
    MarkRow(static_cast<int>(m_rows.size()) - 1);
    m_level = m_rows.back().link;
    showLevelCaption();
}

void Tvorschlagform2::ClearFixedLinks()
{
    // Setting the count to 0 is enough; the stored steps stay in place but no longer count as
    // fixed.
    moveChainSearch().PflichtstufenZahl = 0;
    MarkFixedLinks();
}

// Works on the row under the context menu rather than on m_level, and without the question that
// the buttons ask.
void Tvorschlagform2::BanClickedRow(bool any)
{
    if (m_clickedRow < 0 || m_clickedRow >= static_cast<int>(m_rows.size()))
        return;
    if (AddChainBan(m_session.shown(), m_rows[static_cast<std::size_t>(m_clickedRow)].link, any))
        addBanToList();
}

std::vector<int> Tvorschlagform2::TargetSlotsOfClickedRow()
{
    std::vector<int> out;
    if (m_clickedRow < 0 || m_clickedRow >= static_cast<int>(m_rows.size()))
        return out;
    const std::size_t k = m_rows[static_cast<std::size_t>(m_clickedRow)].link;
    // Which slots do the queued chains that begin with the links before this one offer for it?
    const std::uint16_t savedCount = moveChainSearch().PflichtstufenZahl;
    // Makes a copy, not a reference, since SetFixedLevels is about to overwrite the original.
    // There must be no early return before both values are put back.
    const auto saved = moveChainSearch().Pflichtstufen;
    // For step 3 this fixes steps 1 and 2, so only chains with the same beginning pass
    // NodeKeepsFixedLevels. For step 1 nothing is fixed.
    SetFixedLevels(m_session.shown(), k - 1);
    std::set<int> seen;
    for (std::int32_t i = 1; i <= moveChainSearch().KnotenZahl; ++i) {
        const TKettenknoten& n = moveChainSearch().Kettenknoten[static_cast<std::size_t>(i)];
        // The length is tested first, so link[k] is read only from chains that reach step k. The
        // insert stands last, so a slot is noted only when the other tests have passed, and each
        // slot is offered once.
        if (n.placed >= k && NodeKeepsFixedLevels(m_plan, static_cast<std::size_t>(i)) && n.link[k].to != 0 &&
            seen.insert(n.link[k].to).second)
            out.push_back(n.link[k].to);
    }
    moveChainSearch().PflichtstufenZahl = savedCount;
    moveChainSearch().Pflichtstufen = saved;
    std::sort(out.begin(), out.end());
    return out;
}

void Tvorschlagform2::ChooseTargetOfClickedRow(int slot)
{
    if (m_clickedRow < 0 || m_clickedRow >= static_cast<int>(m_rows.size()))
        return;
    const std::size_t k = m_rows[static_cast<std::size_t>(m_clickedRow)].link;
    SetFixedLevels(m_session.shown(), k);
    // Steps 1 to k are fixed as shown, then the target of step k is exchanged: for step 2 and slot
    // 14, Pflichtstufen[2].to becomes 14. The test skips this if fewer than k steps were fixed.
    // The displayed chain itself does not change here.
    if (k >= 1 && k <= moveChainSearch().PflichtstufenZahl)
        moveChainSearch().Pflichtstufen[k].to = static_cast<std::uint8_t>(slot);
    MarkFixedLinks();
}

// Derives the state of the buttons from the session and the installed hooks, so it must be called
// after each change to either. It also undoes the locking done by WeiterBtnClick.
void Tvorschlagform2::UpdateButtons()
{
    const bool searching = m_session.searching();
    const bool links = m_session.canExecute();
    WeiterBtn->setEnabled(m_session.canContinue());
    // While there is no chain yet the button stays visible, whatever continueVisible says.
    WeiterBtn->setVisible(m_session.continueVisible() || !m_session.hasLinks());
    AusfBtn->setEnabled(links);
    SpeicherBtn->setEnabled(m_session.canSave());
    const PlacementWindowHooks& hooks = placementWindowHooks();
    DruckenBtn->setEnabled(links && hooks.printLines && (!hooks.canPrint || hooks.canPrint()));
    BackBtn->setEnabled(m_session.canRecall());
    // Uses the same test as the handlers of the buttons inside, which check it again themselves.
    VerbotBox->setEnabled(links);
    ZusatzBox->setEnabled(!searching && static_cast<bool>(hooks.openSinglePlans));
    lb_status->setText(platform::toQString(m_session.StatusText()));
    GespBox->setTitle(platform::toQString(m_session.KeptCaption()));
}

} // namespace korva
