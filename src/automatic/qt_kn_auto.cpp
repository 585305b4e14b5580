// The automatic run window.

#include "automatic/qt_kn_auto.h"

#include "automatic/placement_lists.h"
#include "automatic/qt_kn_pvgl.h"

#include "planviews/qt_manual_window.h"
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

#include "platform/dialog_service.h"
#include "platform/form_registry.h"
#include "platform/qt_text.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QStatusBar>

#include <algorithm>

namespace korva {

namespace {

// Runs an automatic search over the pool in its own window and shows its progress. The run object
// calls back into the window, which refreshes the caption and processes events, so menu clicks
// arrive while the search is still on the call stack. Starting, continuing and restarting each
// hand control to the run and then to afterRun, which turns the end state into menus, step list
// and status texts. The pool's stack above RunMark feeds both the step list and the main plan
// display. Ending goes through closeEvent, which destroys the run before the pool may be closed.
std::chrono::milliseconds g_interval{50};
// The one open run window, or null. ShowAutomatikDialog refuses a second window while this is set.
TAutomatik* g_open = nullptr;

QString q(const std::string& text) { return platform::toQString(text); }

} // namespace

// Call this before the window is opened: the constructor hands the value to its run, and nothing
// here passes on a later change.
void TAutomatik::SetEventInterval(std::chrono::milliseconds interval) { g_interval = interval; }

TAutomatik::TAutomatik(Tpool& pool, tdaten2& plan) : m_pool(pool), m_plan(plan)
{
    setObjectName(QString::fromLatin1(kAutomaticWindowName));
    // An accepted close also deletes the window, so code that calls close() must not rely on the
    // object afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Automatik"));
    Listbox1 = new QListWidget(this);
    Listbox1->setObjectName(QStringLiteral("Listbox1"));
    Listbox1->setFlow(QListView::TopToBottom);
    // With the top-to-bottom flow, wrapping continues a long step list in further columns instead
    // of one long scroll.
    Listbox1->setWrapping(true);
    Listbox1->setResizeMode(QListView::Adjust);
    setCentralWidget(Listbox1);
    connect(Listbox1, &QListWidget::currentRowChanged, this, [this](int row) {
        // The row is -1 when nothing is selected. m_rowLevels runs parallel to the list rows and
        // gives the stack level behind each one.
        if (row >= 0 && static_cast<std::size_t>(row) < m_rowLevels.size())
            showStepInMainPlan(m_rowLevels[static_cast<std::size_t>(row)]);
    });
    for (int i = 0; i < 3; ++i) {
        m_status[i] = new QLabel(this);
        // Only the third panel has a stretch factor, so it takes the width the other two leave
        // over.
        statusBar()->addWidget(m_status[i], i == 2 ? 1 : 0);
        m_status[i]->setMinimumWidth(180);
    }
    buildMenus();
    m_working.Name = "aktuelle Liste";
    m_run = std::make_unique<TAutomatikLauf>(
        m_pool,
        [this] {
            // The caption follows the search; everything else is rebuilt when the loop ends.
            setWindowTitle(q(m_run->Caption()));
            m_status[2]->setText(q(m_run->StatusText()));
            // Clicks and close requests are handled here, nested inside the running search. That
            // is why the handlers look at the run's state before they start or destroy anything.
            QApplication::processEvents();
        },
        g_interval);
    // A unit chosen elsewhere selects its step; the newest problem report shows below.
    onFormMessage(MsgEinheitGewaehlt, [this](FormMessage& msg) {
        // wparam carries the unit and lparam the slot; without both there is no step to look for.
        if (msg.wparam == 0 || msg.lparam <= 0)
            return;
        std::size_t row = 0;
        for (std::size_t level = m_pool.RunMark() + 1u; level <= m_pool.StackDepth(); ++level) {
            const TStufe& s = m_pool.StackEntry(level);
            // A step matches at the same slot if its unit is the chosen one or shares a coupling
            // with it. Forced placements under a step are not searched.
            if (s.Einheit > 0 && s.Slot == static_cast<std::size_t>(msg.lparam) &&
                AreInSameCoupling(m_plan, static_cast<std::size_t>(s.Einheit), msg.wparam)) {
                // Changing the current row also fires currentRowChanged, which shows the step in
                // the main plan.
                Listbox1->setCurrentRow(static_cast<int>(row));
                Listbox1->setFocus();
                return;
            }
            // Skips the step's own row and its forced rows, counted as in RefreshStepList. A first
            // step with two forced placements fills rows 0 to 2, so the next step is row 3.
            row += 1 + std::min<std::size_t>(s.Zwangzahl, kMaxStufenZwang);
        }
    });
    onFormMessage(MsgPoolProtokoll, [this](FormMessage&) {
        // Each report ends with a separator line; the line before it says what happened.
        const std::vector<std::string>& protocol = m_pool.ProblemProtocol();
        // Searching backwards finds the newest line that is not a separator; an empty protocol
        // clears the panel.
        auto last = std::find_if(protocol.rbegin(), protocol.rend(), [](const std::string& line) {
            return line != "------";
        });
        m_status[1]->setText(last == protocol.rend() ? QString() : q(*last));
    });
    g_open = this;
    // Needs m_run, since the menu states are read from the run.
    UpdateMenus();
    BroadcastFormMessage(MsgBefehlszustand, (PoolAktiv ? 1u : 0u) | 4u, 0);
}

TAutomatik::~TAutomatik()
{
    // The deletion comes later than the close, and another window may have been opened by then;
    // its entry must stay.
    if (g_open == this)
        g_open = nullptr;
}

void TAutomatik::buildMenus()
{
    QMenuBar* bar = menuBar();
    Beenden = bar->addMenu(QStringLiteral("Automatik beenden    "));
    Beenden->addAction(QStringLiteral("Setzungen \u00FCbernehmen und Pool schlie\u00DF" "en"), this,
                       &TAutomatik::TakeOverAndClosePool);
    Beenden->addAction(QStringLiteral("Beenden mit \u00DC" "bernahme der Setzungen - R\u00FC" "ckkehr zum Pool"), this,
                       &TAutomatik::TakeOverAndReturnToPool);
    Beenden->addAction(QStringLiteral("Setzungen zur\u00FC" "cknehmen und Automatik beenden"), this,
                       &TAutomatik::TakeBackAndEnd);
    // Sits directly on the menu bar, where UpdateMenus shows it only during a search and shows
    // "Suche fortsetzen" otherwise.
    Unterbrechen = bar->addAction(QStringLiteral("    Unterbrechen     "), this, &TAutomatik::InterruptClick);
    Fortsetzen = bar->addAction(QStringLiteral("Suche fortsetzen"), this, &TAutomatik::ContinueClick);
    QMenu* search = bar->addMenu(QStringLiteral("Suche"));
    NeuAbStufe = search->addAction(QStringLiteral("Neu ab markierter Stufe "));
    // Taking the stack back to a chosen level has no engine routine yet.
    NeuAbStufe->setEnabled(false);
    NeuStarten = search->addAction(QStringLiteral("Automatik neu starten"), this, &TAutomatik::RestartClick);
    Speichern = bar->addMenu(QStringLiteral("Speichern"));
    Speichern->addAction(QStringLiteral("Setzliste speichern"), this, &TAutomatik::StoreCurrentList);
    QAction* recall = Speichern->addAction(QStringLiteral("Setzliste zur\u00FC" "ckholen"));
    // Replaying a stored list into the plan is not built: the item stays visibly off.
    recall->setEnabled(false);
    Speichern->addAction(QStringLiteral("Setzlisten in Datei schreiben ..."), this, &TAutomatik::SaveListsToFile);
    Speichern->addAction(QStringLiteral("Setzlisten aus Datei lesen ..."), this, &TAutomatik::LoadListsFromFile);
    // Clearing the lists also restarts the default names at "Nr 1", because they are built from
    // the number of stored lists.
    Speichern->addAction(QStringLiteral("Gespeicherte Listen l\u00F6schen"), this, [this] { m_stored.clear(); });
    Vergleich = bar->addAction(QStringLiteral("Vergleich von Setzlisten"), this, &TAutomatik::CompareLists);
    ProtokollMenu = bar->addMenu(QStringLiteral("Protokoll   "));
    QAction* activate = ProtokollMenu->addAction(QStringLiteral("  aktivieren"));
    connect(activate, &QAction::triggered, this, [this, activate] {
        m_pool.Protokoll = !m_pool.Protokoll;
        // The item names what the next click will do, while the first status panel tells the
        // present state.
        activate->setText(m_pool.Protokoll ? QStringLiteral("  ausschalten") : QStringLiteral("  aktivieren"));
        m_status[0]->setText(m_pool.Protokoll ? QStringLiteral("Protokoll aktiv") : QString());
    });
    ProtokollMenu->addAction(QStringLiteral("  Speichern"), this, &TAutomatik::SaveProtocol);
    bar->addAction(QStringLiteral("Hilfe"), this, [] { ShowManualTopic("k_pool_automatik.html"); });
}

QString TAutomatik::statusText(int panel) const
{
    return panel >= 0 && panel < 3 ? m_status[panel]->text() : QString();
}

// Returns once the run has stopped. afterRun may have closed the window by then.
void TAutomatik::StartRun(int kind)
{
    m_run->StartRun(kind);
    afterRun();
}

void TAutomatik::afterRun()
{
    // Must come first: close() leads to closeEvent, which destroys m_run, so nothing below may run
    // after it.
    if (m_run->ClosePoolRequested()) {
        m_closePool = true;
        close();
        return;
    }
    UpdateMenus();
    RefreshStepList();
    const std::uint8_t state = m_run->State();
    if (state == automatik::Komplett) {
        // Keeps the finished placements as the working list.
        SnapshotCurrentList(m_pool, m_working);
        if (m_pool.StackDepth() > 0)
            showStepInMainPlan(m_pool.StackDepth());
        // Umlauts in these std::string texts are single bytes. A hex escape swallows all hex
        // digits after it, so the next letter must not be one of A to F; here N ends it.
        setWindowTitle(q(m_run->Caption() + "   ALLES WURDE VOLLST\xC4NDIG VERPLANT"));
        m_status[1]->clear();
        m_status[2]->setText(QStringLiteral("Komplett"));
        if (Listbox1->count() > 0)
            Listbox1->setCurrentRow(Listbox1->count() - 1);
        activateWindow();
    } else if (state == automatik::Leerlauf) {
        // With no stored list the title reads "Keine vollständige Verplanung gefunden", otherwise
        // "Keine weitere vollständige Verplanung gefunden".
        setWindowTitle(q(std::string("Keine ") + (m_stored.empty() ? "" : "weitere ") +
                         "vollst\xE4ndige Verplanung gefunden"));
        m_status[2]->clear();
    } else {
        setWindowTitle(q(m_run->Caption()));
    }
}

// Usually reached through processEvents inside the search, so the run's loop has yet to return and
// afterRun follows later.
void TAutomatik::InterruptClick()
{
    m_run->Interrupt();
    if (m_pool.StackDepth() > 0)
        showStepInMainPlan(m_pool.StackDepth());
    std::int32_t hours = 0;
    const std::size_t units = m_pool.CountOpenPoolUnits(hours);
    // This count outlasts a stop, because afterRun rewrites the third panel only for the complete
    // and idle states or while a search runs.
    m_status[2]->setText(q(std::to_string(units) + " offene Einheiten (" + std::to_string(hours) + " Stunden)"));
    UpdateMenus();
}

void TAutomatik::ContinueClick()
{
    // A changed run cannot be continued; RestartClick accepts that state.
    if (m_run->State() == automatik::Laeuft || m_run->State() == automatik::Geaendert)
        return;
    // Taken before the search moves on, so the working list holds the placements from which it
    // continued.
    SnapshotCurrentList(m_pool, m_working);
    m_run->Continue();
    afterRun();
}

void TAutomatik::RestartClick()
{
    if (m_run->State() == automatik::Laeuft)
        return;
    m_run->Restart();
    afterRun();
}

void TAutomatik::TakeOverAndClosePool()
{
    // The flag only records the choice; closeEvent carries it out.
    m_closePool = true;
    close();
}

void TAutomatik::TakeOverAndReturnToPool()
{
    m_closePool = false;
    close();
}

// The reset has to precede close(), as it asks the run for its Klasse and closeEvent destroys the
// run.
void TAutomatik::TakeBackAndEnd()
{
    // The engine asks before it takes anything back; the window closes whatever the answer.
    m_pool.ResetPlacements(m_pool.AutomaticStartMark(), false, m_run->Klasse());
    m_closePool = false;
    close();
}

void TAutomatik::StoreCurrentList()
{
    if (m_stored.size() >= kMaxGespeicherteListen) {
        ShowPlainMessage("Mehr Zwischenst\xE4nde k\xF6nnen nicht gespeichert werden");
        return;
    }
    // The new list is numbered by position: with two lists stored it becomes "Nr 3". The korva::
    // prefix is needed because the member function hides the free one of the same name.
    m_stored.push_back(korva::StoreCurrentList(m_pool, "Nr " + std::to_string(m_stored.size() + 1)));
}

// Returns false and leaves chosen untouched when the dialog is cancelled or yields no file.
bool TAutomatik::askFileName(const char* dialogName, bool save, std::string& chosen)
{
    QFileDialog dialog(this);
    dialog.setObjectName(QString::fromLatin1(dialogName));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving may name a new file, while reading requires one that exists.
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("Text (*.txt)"));
    dialog.setDefaultSuffix(QStringLiteral("txt"));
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
    // The file is written only after a name was chosen, so a cancel ends without a message and
    // only a failed write shows one.
    if (askFileName(kPlacementListFileDialogName, true, file) &&
        !WritePlacementListFile(PathFromSettingsText(file), m_stored, error))
        ShowPlainMessage(error);
}

void TAutomatik::LoadListsFromFile()
{
    std::string file;
    std::string error;
    // Reading into a local vector keeps the stored lists unchanged when the file cannot be read.
    std::vector<TAblauf_Speicher> lists;
    if (!askFileName(kPlacementListFileDialogName, false, file))
        return;
    if (!ReadPlacementListFile(PathFromSettingsText(file), lists, error)) {
        ShowPlainMessage(error);
        return;
    }
    // Loaded lists are added behind the present ones until the limit is reached; the rest are
    // dropped.
    for (TAblauf_Speicher& list : lists)
        if (m_stored.size() < kMaxGespeicherteListen)
            m_stored.push_back(std::move(list));
}

void TAutomatik::SaveProtocol()
{
    std::string file;
    std::string error;
    if (askFileName(kProtocolFileDialogName, true, file) &&
        !WriteProtocolFile(PathFromSettingsText(file), m_pool.ProblemProtocol(), error))
        ShowPlainMessage(error);
}

void TAutomatik::CompareLists()
{
    // Refreshes the working list so that the comparison starts from the pool's present placements.
    SnapshotCurrentList(m_pool, m_working);
    ShowPlacementListComparison(this, m_pool, m_working, m_stored);
}

void TAutomatik::UpdateMenus()
{
    const bool running = m_run->State() == automatik::Laeuft;
    Beenden->setEnabled(!running);
    Unterbrechen->setVisible(running);
    Fortsetzen->setVisible(!running);
    Fortsetzen->setEnabled(m_run->State() != automatik::Geaendert);
    NeuStarten->setEnabled(!running);
    Speichern->setEnabled(!running);
    Vergleich->setEnabled(!running);
    if (running)
        m_status[2]->setText(QStringLiteral("Suche l\u00E4uft ..."));
}

void TAutomatik::RefreshStepList()
{
    // Without the block, clearing and refilling would fire currentRowChanged while m_rowLevels
    // does not yet match the rows.
    Listbox1->blockSignals(true);
    Listbox1->clear();
    m_rowLevels.clear();
    for (std::size_t level = m_pool.RunMark() + 1u; level <= m_pool.StackDepth(); ++level) {
        const TStufe& s = m_pool.StackEntry(level);
        if (s.Einheit < 1)
            Listbox1->addItem(QStringLiteral("Beim Start erzwungen:"));
        else
            Listbox1->addItem(q(std::to_string(level) + ": " + FormatUnitText(m_plan, s.Einheit) + " " +
                                FormatSlotShortLabel(m_plan, s.Slot)));
        m_rowLevels.push_back(level);
        // Zwang is read from index 1, and the count is capped at kMaxStufenZwang. The row search
        // in the constructor uses the same cap, and both must change together.
        const std::size_t forced = std::min<std::size_t>(s.Zwangzahl, kMaxStufenZwang);
        for (std::size_t i = 1; i <= forced; ++i) {
            auto* item = new QListWidgetItem(q("    ++ " + FormatUnitText(m_plan, s.Zwang[i].Einheit) + " " +
                                               FormatSlotShortLabel(m_plan, s.Zwang[i].Slot) + "  zB:" +
                                               std::to_string(s.Zwang[i].Bewertung)));
            item->setForeground(Qt::gray);
            Listbox1->addItem(item);
            // Forced rows carry the level of the step that caused them: level 5 with two forced
            // placements adds 5 three times, so selecting any of these rows shows that step.
            m_rowLevels.push_back(level);
        }
    }
    Listbox1->blockSignals(false);
}

void TAutomatik::showStepInMainPlan(std::size_t level)
{
    // The stack may have shrunk since the rows were filled, so a row can name a level that is
    // gone.
    if (level > m_pool.StackDepth())
        return;
    const TStufe& s = m_pool.StackEntry(level);
    const TEinheit* unit = s.Einheit > 0 ? m_plan.unit(static_cast<std::size_t>(s.Einheit)) : nullptr;
    // The slot travels added to 512, so slot 7 is sent as 519. An entry without a unit sends 0 as
    // teacher and class.
    BroadcastFormMessage(MsgKLZeigen, 512u + s.Slot, unit ? unit->Lehrer : 0);
    BroadcastFormMessage(MsgKLZeigen, 256u, unit ? unit->Klasse : 0);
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
    if (m_run->State() == automatik::Laeuft) {
        m_run->Interrupt();
        event->ignore();
        return;
    }
    if (m_closing) {
        event->accept();
        return;
    }
    m_closing = true;
    m_run.reset();
    m_stored.clear();
    // PoolAktiv is cleared only if ClosePool reports success. The broadcast below passes the
    // result on, so it has to follow.
    if (m_closePool && m_pool.ClosePool())
        PoolAktiv = false;
    BroadcastFormMessage(MsgBefehlszustand, (PoolAktiv ? 1u : 0u) | 4u, 0);
    BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);
    // Cleared here and not left to the destructor, because CloseAutomatikWindow checks it as soon
    // as close() returns.
    if (g_open == this)
        g_open = nullptr;
    event->accept();
}

bool CloseAutomatikWindow()
{
    if (!g_open)
        return true;
    if (g_open->run().State() == automatik::Laeuft)
        return false;
    TAutomatik* window = g_open;
    window->TakeOverAndReturnToPool();
    // The old pointer is only compared, never followed, since the window may be on its way to
    // deletion.
    return g_open != window;
}

TAutomatik* ShowAutomatikDialog(Tpool& pool, tdaten2& plan)
{
    if (g_open || !PoolAktiv || pool.Automatikzustand != 0)
        return nullptr;
    auto* window = new TAutomatik(pool, plan);
    // Below the main plan window (and the strip), as wide as the main window, down to the end
    // of the screen: the plans above stay visible while the search runs.
    const QRect screen = window->screen() ? window->screen()->availableGeometry() : QRect(0, 0, 1024, 768);
    const platform::FrameMargins frame = platform::frameOf(*window);
    // The lowest of the three edges wins, and the frame is added because setGeometry places the
    // area inside it. With a plan bottom of 400, a strip bottom of 90, a screen top of 0 and a
    // frame top of 30, top is 432.
    const int top = std::max({MainPlanWindowBottom + 2, platform::mainStripBottom() + 2, screen.top()}) + frame.top;
    // A main window width of 0 means there is no main window position to follow, so the screen's
    // left edge and width are used.
    const int left = (MainWindowWidth > 0 ? MainWindowLeft : screen.left()) + frame.left;
    const int width = (MainWindowWidth > 0 ? MainWindowWidth : screen.width()) - frame.left - frame.right;
    const int height = std::max(160, screen.bottom() - top - frame.bottom);
    window->setGeometry(left, top, std::max(width, 400), height);
    window->show();
    // Events run during StartRun and can close the window; the guarded pointer turns null if it
    // has been deleted.
    QPointer<TAutomatik> alive(window);
    window->StartRun(kErsterStart);
    return alive.data();
}

} // namespace korva
