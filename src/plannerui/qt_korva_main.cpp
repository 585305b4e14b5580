/*
 * Runs the planner's main window, a low strip with menus and a tool bar from which the other
 * windows are opened. The constructor builds the commands and reads the settings; a short timer
 * then loads the plan and creates the pool engine and the main plan window. Menus, items and
 * buttons are recorded in m_commands with a rule, and applyCommandState enables them from inputs
 * that form messages from other windows keep current. Closing passes through FormCloseQuery and
 * FormClose, and the destructor takes the pool's hooks back before it frees the plan.
 */
#include "plannerui/qt_korva_main.h"

#include "plandata/dialog_folders.h"

#include "checks/qt_coupling_chain_window.h"
#include "checks/qt_statistics_window.h"
#include "checks/qt_plan_test_window.h"
#include "checks/qt_unit_filter_dialog.h"
#include "checks/qt_time_wish_editor.h"
#include "checks/qt_time_filter_editor.h"

#include "distribution/qt_teacher_exchange_window.h"
#include "distribution/qt_teaching_load_window.h"
#include "exchange_admin/qt_obligation_import_window.h"
#include "distribution/qt_coupling_assistant.h"
#include "distribution/qt_analysis_window.h"
#include "rooms/qt_manual_room_window.h"
#include "rooms/qt_conference_planner.h"
#include "rooms/qt_automatic_room_window.h"
#include "rooms/qt_supervision_window.h"

#include "plannerui/help_topics.h"
#include "plannerui/planner_state.h"
#include "plannerui/plannerui_services.h"
#include "plannerui/qt_mail_window.h"
#include "plannerui/program_version.h"
#include "plannerui/qt_about_form.h"
#include "plannerui/qt_main_plan_window.h"
#include "plannerui/qt_background_window.h"
#include "plannerui/qt_print_commands.h"
#include "plannerui/qt_collective_plan.h"
#include "plannerui/qt_tool_icons.h"
#include "plannerui/screen_layout.h"

#include "automatic/pool_engine.h"
#include "basedata/qt_anonymisation_dialog.h"
#include "basedata/qt_developer_anonymisation_window.h"
#include "distribution/qt_pupil_window.h"
#include "planfile/plan_loading.h"

#include "planviews/qt_info_window.h"
#include "printing/page_metrics.h"
#include "printing/print_menu.h"
#include "printing/qt_layout_wizard.h"
#include "printing/qt_layout_editor.h"
#include "printing/qt_print_menu_editor.h"
#include "printing/qt_print_preview.h"
#include "printing/qt_print.h"
#include "printing/qt_print_menu.h"
#include "planviews/qt_interactive_plan_grid.h"
#include "planviews/qt_selection_window.h"
#include "planviews/qt_placement_overview.h"
#include "planviews/qt_single_plan_window.h"
#include "planviews/manual_window_logic.h"
#include "planviews/qt_manual_window.h"
#include "planviews/plan_grid_pool.h"

#include "automatic/qt_automatic_run_window.h"
#include "automatic/qt_pool_overview.h"
#include "automatic/qt_pool_problems.h"
#include "planviews/view_services.h"

#include "placement/move_chain_search.h"
#include "placement/placement_services.h"
#include "placement/qt_proposal_window.h"
#include "placement/undo_dialog_logic.h"

#include "plandata/display_colors.h"
#include "plandata/form_messages.h"
#include "plandata/form_placement.h"
#include "plandata/ini_file.h"
#include "plandata/plain_message.h"
#include "plandata/plan_entries.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/program_settings.h"
#include "plandata/program_state.h"
#include "plandata/recent_files.h"
#include "plandata/undo_ring.h"

#include "platform/dialog_service.h"
#include "platform/cp1252.h"
#include "platform/files.h"
#include "platform/qt_text.h"

#include <chrono>
#include <algorithm>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <system_error>

namespace korva {

namespace {

// Makes the lookup key for a caption by dropping the mnemonic mark and the blanks at both ends:
// "&Datei" becomes "Datei" and "Einlesen Untis " loses its last blank. Blanks inside the text
// stay, so a path given to command() or menu() must repeat them exactly.
QString stripped(const char* cp1252Caption)
{
    QString text = platform::toQString(cp1252Caption);
    text.remove(QChar('&'));
    return text.trimmed();
}

// Gives the whole screen area, task bar included, not just the free part. Without a screen of its
// own the widget gets the primary one, and without any screen a fixed 800 by 600, so callers never
// have to deal with an empty rectangle.
QRect screenRectOf(const QWidget& widget)
{
    const QScreen* screen = widget.screen() ? widget.screen() : QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 800, 600);
}

// Plan windows that must close before another plan replaces the open one.
bool isPlanWindow(const QWidget& widget)
{
    // The names are compared with the exact class name of the meta object, namespace included.
    // Renaming one of these classes, or giving a subclass its own Q_OBJECT, would leave its
    // windows open in ClosePlanWindows without any error.
    const QString name = QString::fromLatin1(widget.metaObject()->className());
    for (const char* cls : {"korva::THauptplan", "korva::TEinzelplan", "korva::TUeberblickForm", "korva::TPlanTabForm"})
        if (name == QLatin1String(cls))
            return true;
    return false;
}

// The tile colours group the letter buttons of the tool bar: plan windows, input and searches,
// pool commands, information windows.
const QColor kPlanTile(110, 160, 215);
const QColor kSearchTile(150, 200, 130);
const QColor kPoolTile(235, 190, 90);
const QColor kInfoTile(200, 160, 210);

} // namespace

// The order of the steps counts. The commands are built first, because the later steps look them
// up; then the settings are read, and only after them the print menus, the check marks and the
// window placement that depend on them. No plan is loaded here: the last line starts the timer
// whose handler does that.
TForm1::TForm1(const std::string& firstArgument, AutosaveSchedule::Clock clock) : m_autosave(std::move(clock))
{
    setObjectName(QStringLiteral("Form1"));
    // No maximise button is asked for, because starttimerTimer gives the strip a fixed height.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);
    setMinimumWidth(400);

    starttimer = new QTimer(this);
    starttimer->setObjectName(QStringLiteral("starttimer"));
    // A single shot after 10 ms fires only once the event loop is running, so the window with its
    // "wird gestartet" label can appear before the plan is loaded.
    starttimer->setInterval(10);
    starttimer->setSingleShot(true);
    connect(starttimer, &QTimer::timeout, this, &TForm1::starttimerTimer);
    // The timer only gets its interval here. It is started in starttimerTimer, and only if the
    // autosave setting is on.
    Autosavetimer = new QTimer(this);
    Autosavetimer->setObjectName(QStringLiteral("Autosavetimer"));
    Autosavetimer->setInterval(kAutosaveTimerIntervalMs);
    connect(Autosavetimer, &QTimer::timeout, this, &TForm1::AutosavetimerTimer);
    // The lock beside the open plan stays fresh, so other planners never take it for stale.
    m_lockRefresh = new QTimer(this);
    m_lockRefresh->setInterval(std::chrono::duration_cast<std::chrono::milliseconds>(kPlanLockRefresh));
    connect(m_lockRefresh, &QTimer::timeout, this, [this] { m_fileGuard.lock.Refresh(); });
    m_lockRefresh->start();

    startpanel1 = new QLabel(QStringLiteral("Korva wird gestartet ..."), this);
    startpanel1->setObjectName(QStringLiteral("startpanel1"));
    startpanel1->setAlignment(Qt::AlignCenter);
    setCentralWidget(startpanel1);
    buildMenus();
    buildToolBar();
    buildKeyCommands();
    // Must follow the three build calls, since it judges a menu by the commands recorded so far. A
    // menu whose items were added later would already be marked unavailable, and nothing sets that
    // mark back.
    disableMenusWithoutItems();
    connectFormMessages();
    // Installed on the application, the filter sees the events of all its objects and not only
    // those of the strip. That is how the F keys and control keys reach handleProgramKey from
    // other windows; the destructor removes the filter again.
    qApp->installEventFilter(this);

    // The steps of creation, in their order.
    plannerServices().Programmordner = platform::programFolder();
    std::error_code ec;
    // The overload with an error code does not throw, so a folder that cannot be entered does not
    // stop the start.
    std::filesystem::current_path(plannerServices().Programmordner, ec);
    m_ini = std::make_unique<tnewinifile>(platform::settingsFolder("korva2") / "korva0.ini");
    // m_ini owns the settings file and the program state only borrows the pointer. The destructor
    // therefore clears MainIniFile before it resets m_ini.
    programState().MainIniFile = m_ini.get();
    m_ini->warnIfLoadFailed();
    programState().ProgrammArt = 1;
    // The steps below read programState().Settings, among them the move search record and the two
    // browser check marks, so this call has to stay in front of them.
    InitProgramSettings(*m_ini, firstArgument, screenRectOf(*this).width());
    // The move searches work on their own settings record, taken from the settings once.
    MoveSearchParametersFromSettings();
    InstallMoveProposalWindow();
    // The hook looks the pool up when it is called and captures nothing. The engine does not exist
    // yet at this point, and the destructor sets the pointer back to null, so a pointer captured
    // here would be wrong at both ends.
    placementServices().poolAfterChain = [](tdaten2&) {
        if (programState().PoolAktiv && viewServices().pool) {
            viewServices().pool->RecalculatePossibilities();
            viewServices().pool->ClearStepStack();
        }
    };
    LoadManualSettings(*m_ini);
    // The printer is there from the start, so that the first print already takes the layout's
    // page and orientation.
    ProgramPrinter();
    ReadPrinterMetrics();
    // Needs m_ini, which is why the three print menus stay empty after buildMenus until this call
    // fills them.
    RebuildPrintMenus();
    programState().AktuellerPlan = &m_plan;
    // command() returns null for an unknown path and the result is used unchecked here, so both
    // paths must keep matching the captions in buildPupilsAndHelpMenus. setChecked does not emit
    // triggered, so the handlers that write the setting do not run.
    command(QStringLiteral("Hilfe/Interner Browser"))->setChecked(programState().Settings.BrowserIntern);
    command(QStringLiteral("Hilfe/Standardbrowser"))->setChecked(!programState().Settings.BrowserIntern);

    const QRect screen = screenRectOf(*this);
    move(screen.topLeft());
    resize(screen.size());
    // The full screen set just before is only the starting value; a stored placement is laid over
    // it. The width and left edge are published afterwards, so that other windows read the final
    // numbers.
    RestoreFormPlacement(*m_ini, *this, std::string(MainWindowSection));
    programState().MainWindowWidth = width();
    programState().MainWindowLeft = x();
    FreeUndoRing();
    // The menu starts hidden unless the developer tools are enabled; VersionCommand can still show
    // it later.
    Privat->menuAction()->setVisible(plannerServices().DeveloperToolsEnabled);
    FreePlanData(m_plan);
    setWindowTitle(platform::toQString("Korva " + ProgramVersionText()));
    starttimer->start();
}

// Takes things down in the order of their dependence: first the event filter and the windows that
// show the plan, then the settings, and the plan data last. Moving FreePlanData up would leave
// windows holding a plan whose data is gone.
TForm1::~TForm1()
{
    qApp->removeEventFilter(this);
    // The overview has no parent window; left behind, it would draw the plan freed below.
    DiscardPoolOverviewOf(m_plan);
    // Closing the window closed the pool; a window destroyed without closing frees the plan
    // below, so the pool's marks in it need no clearing.
    if (m_pool) {
        // Undoes the hooks set in starttimerTimer while the engine still exists, because the
        // services hold raw pointers to it. A hook added there needs its counterpart here, before
        // m_pool.reset().
        viewServices().pool = nullptr;
        automaticServices().PoolShownClass = nullptr;
        InstallPoolEngine(nullptr);
        automaticServices().ShowPoolProblemWindow = nullptr;
        automaticServices().ShowPoolLinesWindow = nullptr;
        programState().PoolAktiv = false;
        m_pool.reset();
    }
    // The strip is gone; windows of a later run must not align to it.
    platform::setMainStripBottom(0);
    programState().MainWindowLeft = 0;
    programState().MainWindowWidth = 0;
    // The main plan window works on m_plan and its PoolAfterBuild hook captures this window, so it
    // has to go before the plan data is freed and while this object is still whole.
    m_hauptplan.reset();
    m_background.reset();
    programState().MainIniFile = nullptr;
    m_ini.reset();
    FreeUndoRing();
    FreeDisplayFonts();
    FreePlanData(m_plan);
    // Cleared only if it still points to this window's plan; a pointer that was set to another
    // plan in the meantime is left alone.
    if (programState().AktuellerPlan == &m_plan)
        programState().AktuellerPlan = nullptr;
}

// The second half of the start, run from the event loop: loads the plan, creates the engine and
// its hooks, shrinks the strip, creates the windows and finally sets the command state. Read
// errors are collected at the top and shown at the end, when the strip already has its final
// shape.
void TForm1::starttimerTimer()
{
    starttimer->stop();
    if (m_started)
        return;
    // Set before the loading, so that a second call coming from a nested event loop, such as that
    // of a dialog, returns at once instead of loading again.
    m_started = true;

    std::vector<std::string> readErrors;
    // The guard passed here is the one whose readOnly flag UpdateCaption reads and whose lock
    // m_lockRefresh renews, so the caption has to be set after this call.
    LoadStartupPlan(m_plan, &readErrors, &m_fileGuard);
    UpdateCaption();
    CreateUndoRing();
    if (m_ini)
        LoadFontSettings(*m_ini);
    // The pool engine lives as long as the program; the grids and the placing layer reach it
    // through their hooks, and it starts its proposals at the class the main plan shows.
    m_pool = std::make_unique<Tpool>();
    // The engine is handed out as a raw pointer here and again through viewServices().pool, while
    // m_pool stays the only owner.
    InstallPoolEngine(m_pool.get());
    automaticServices().ShowPoolProblemWindow = RunPoolProblemWindow;
    automaticServices().ShowPoolLinesWindow = ShowInfoWindow;
    viewServices().pool = m_pool.get();
    // The class is read at each call and not copied, so the pool follows when the main plan shows
    // another class.
    automaticServices().PoolShownClass = [] { return viewServices().HauptplanKlasse; };

    startpanel1->hide();
    // The height is the sum of both bars; with hints of 22 and 36 pixels the strip becomes 58
    // high. Fixing it sets minimum and maximum alike, so only the width can still change. The
    // label is hidden first, since the strip leaves no room for a central widget.
    setFixedHeight(menuBar()->sizeHint().height() + ToolBar1->sizeHint().height());

    SetAutosaveAllowed(true);
    // The autosave runs from the start whenever the setting is on, not only after the
    // settings dialog was used.
    if (programState().Settings.Autosave)
        Autosavetimer->start();

    m_background = std::make_unique<Thintergrund>(this);
    m_hauptplan = std::make_unique<THauptplan>(this, m_plan);
    plannerServices().Hauptplan = m_hauptplan.get();
    // Capturing this is sound because m_hauptplan belongs to this window and is reset in its
    // destructor, so the hook cannot outlive the object it calls.
    m_hauptplan->PoolAfterBuild = [this](std::size_t klasse) { ShowPoolAfterBuild(klasse); };
    // Comes after m_background is created, because UpdateCommandState also passes the usable state
    // on to the background's hint.
    UpdateCommandState(IsPlanUsable(m_plan), false, false);
    raise();
    activateWindow();
    // A plan read short is told at once, before anything of it can be saved.
    if (!readErrors.empty())
        ShowReadErrors(readErrors);
}

// Publishes where the strip lies and how much work area is left below it, then lays the background
// window into that area. It runs after each move and each resize, so the values in programState
// and plannerServices follow the strip.
void TForm1::FormResize()
{
    const QRect screen = screenRectOf(*this);
    const StripLayout strip = LayoutBelowStrip(x(), y(), width(), screen.height(),
                                               Thintergrund::TaskbarTop(this->screen()), programState().Settings.Taskbar);
    programState().MainWindowLeft = strip.stripLeft;
    programState().MainWindowWidth = strip.stripWidth;
    plannerServices().ArbeitsflaecheUnten = strip.workAreaBottom;
    // Windows without a stored placement open below the strip; its frame counts.
    platform::setMainStripBottom(y() + frameGeometry().height());
    // The background exists only after starttimerTimer, while move and resize events already
    // arrive when the window is first shown.
    if (m_background) {
        const ScreenRect& r = strip.background;
        m_background->setGeometry(r.left, r.top, r.width, r.height);
    }
}

// Gives the client area, without the frame: the margins are taken off the available size. With
// 1920 pixels available and a frame of 8 on each side the width is 1904.
platform::WindowPlacement TForm1::defaultPlacement() const
{
    // The strip starts across the whole available screen; the start step shrinks it to its
    // menu and tool bar.
    const platform::DesktopArea desktop = placementDesktop();
    const platform::FrameMargins frame = placementFrame();
    platform::WindowPlacement p{desktop.availableLeft, desktop.availableTop,
                                desktop.availableWidth - frame.left - frame.right,
                                desktop.availableHeight - frame.top - frame.bottom};
    // Without a known desktop the subtraction would give a negative width, with the same frame 0 -
    // 16 = -16, so the current placement is used instead.
    if (desktop.availableWidth <= 0)
        p = currentPlacement();
    return p;
}

// The base class handles the event first; FormResize then works with the new position.
void TForm1::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    FormResize();
}

void TForm1::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    FormResize();
}

// Asks whether the window may close: first the automatic, then the pool, then unsaved changes. The
// save question comes last, so that it concerns the plan as it is after the pool has been closed.
// If it is cancelled the window stays, but the automatic and the pool are closed by then.
bool TForm1::FormCloseQuery()
{
    // An automatic that is not searching ends with its placements kept; the pool then closes.
    if (!CloseAutomatikWindow()) {
        ShowPlainMessage("Zuerst die Automatik beenden");
        return false;
    }
    // The pool is asked only while it is flagged open; if it refuses to close, the save question
    // is not reached.
    if (programState().PoolAktiv && !ClosePool())
        return false;
    return ConfirmCloseWithSave(m_plan, *this);
}

// Checks the automatic and the pool once more, since the save question ran in between, and then
// writes the settings. Only these two checks can stop the closing; a settings file that cannot be
// written is reported, and the method still returns true.
bool TForm1::FormClose()
{
    if (!CloseAutomatikWindow())
        return false;
    if (programState().PoolAktiv && !ClosePool())
        return false;
    if (m_ini) {
        // All values are first put into m_ini, and changed() then decides whether the file is
        // written at all. A group of settings added below that test would miss this save.
        SaveFormPlacement(*m_ini, *this, std::string(MainWindowSection));
        SaveColorSettings(*m_ini);
        // What the move-search dialog changed goes back into the settings before they are written.
        MoveSearchParametersToSettings();
        SavePlanFileSettings(*m_ini);
        SaveFontSettings(*m_ini);
        SaveManualSettings(*m_ini);
        WriteDefaultPrintMenu(*m_ini);
        // Written now, while the program still runs, so a failure is told before it ends.
        if (m_ini->changed()) {
            if (const platform::FileResult saved = m_ini->Save(); !saved) {
                ShowWarning("Die Einstellungsdatei " + platform::cp1252::fromUtf8(m_ini->fileName().string()) +
                            " konnte nicht gespeichert werden:\r" + saved.error +
                            "\rSie bleibt, wie sie zuletzt gespeichert wurde; die zuletzt ge\xF6" "ffneten Pl\xE4ne "
                            "und die Fensterpositionen dieser Sitzung fehlen in ihr.");
                m_ini->ForgetFileName(); // told once; nothing more is tried at the end
            }
        }
    }
    return true;
}

// m_closing is set once the questions have been answered with yes. A further close event then
// skips them and goes straight to the part that ends the program.
void TForm1::closeEvent(QCloseEvent* event)
{
    // A close request that comes while the save question of an earlier one is open (a second
    // "Beenden", the window manager's close button) asks nothing: the open question's answer
    // decides for both.
    if (m_closeQuestionOpen) {
        event->ignore();
        return;
    }
    if (!m_closing) {
        m_closeQuestionOpen = true;
        // FormClose runs only after FormCloseQuery has agreed, so a refused close writes no
        // settings.
        const bool mayClose = FormCloseQuery() && FormClose();
        m_closeQuestionOpen = false;
        if (!mayClose) {
            event->ignore();
            return;
        }
        m_closing = true;
    }
    // An autosave step may still be waiting further up the call stack; AutosavetimerTimer checks
    // m_closing before it starts the timer again, so the timer stays off.
    Autosavetimer->stop();
    if (m_background)
        m_background->hide();
    event->accept();
    // Quitting ends the program: every other window closes with the strip (the manual and
    // the plan windows would otherwise keep the process alive).
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window != this && window->isVisible())
            window->close();
    // The callback is optional and runs last, after the other visible windows have been asked to
    // close.
    if (m_endProgram)
        m_endProgram();
}

// Keeps track of whether P is held, for VersionCommand, and offers each key press to
// handleProgramKey. Returning true swallows the event, so the focused widget does not get a key
// that has already run a command.
bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Repeats are left out, because a held key can arrive as a series of releases and presses
        // that would switch the flag off and on.
        if (key->key() == Qt::Key_P && !key->isAutoRepeat())
            m_privateKeyDown = event->type() == QEvent::KeyPress;
        if (event->type() == QEvent::KeyPress && handleProgramKey(watched, *key))
            return true;
    } else if (event->type() == QEvent::ApplicationDeactivate) {
        // When the program loses the focus, the release of P goes to another program; without this
        // line the flag would stay set.
        m_privateKeyDown = false;
    }
    return QMainWindow::eventFilter(watched, event);
}

// --- plan-file commands ---

void TForm1::OpenCommand(int tag)
{
    // The tag is 0 for the plain open command, while an item of the recent files list passes the
    // tag of its entry. The third argument tells whether a usable plan is open, judged by the last
    // command state and not by looking at the plan again.
    OpenPlanCommand(m_plan, tag, IsCommandEnabled(kNeedsUsable, m_inputs), *this);
}

// With true the command saves as "Speichern" does, with false as "Speichern unter". MsgSpeichern
// reaches the same method and asks for the plain save with wparam 1.
bool TForm1::SaveCommand(bool plainSave)
{
    return SavePlanCommand(m_plan, plainSave, *this);
}

// The read-only note comes from m_fileGuard, so the caption has to be set again whenever another
// plan or guard is in place.
void TForm1::UpdateCaption()
{
    setWindowTitle(platform::toQString(PlanCaption() + (m_fileGuard.readOnly ? " (schreibgesch\xFCtzt)" : "")));
}

// Runs each time the file menu is about to open. clear() deletes the old actions, which is why
// these items are not recorded in m_commands: the entries there are kept for good and would point
// to deleted actions.
void TForm1::RebuildRecentFilesMenu()
{
    ZuletztGeoeffnet->clear();
    for (const RecentFileEntry& entry : RecentFileEntries()) {
        QAction* item = ZuletztGeoeffnet->addAction(platform::toQString(entry.caption));
        item->setData(entry.tag);
        // A copy for the lambda: the entry belongs to the loop and is gone by the time the item is
        // clicked.
        const int tag = entry.tag;
        connect(item, &QAction::triggered, this, [this, tag] { OpenCommand(tag); });
    }
    QAction* clear = ZuletztGeoeffnet->addAction(QStringLiteral("Historie l\u00F6schen"));
    clear->setData(0);
    connect(clear, &QAction::triggered, this, [] { ClearRecentFiles(); });
}

// Returns true with the path in chosen. On cancel or an empty selection it returns false and
// leaves chosen as it was.
bool TForm1::AskOpenFileName(const std::string& initialFile, const std::string& initialFolder, std::string& chosen)
{
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("OpenDialog1"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("KORVA (*.BAL *.bal *.Bal)"));
    dialog.setDefaultSuffix(QStringLiteral("bal"));
    if (!initialFolder.empty())
        dialog.setDirectory(platform::toQString(initialFolder));
    // Selected after the folder is set, because a bare file name is looked up in the dialog's
    // current folder.
    dialog.selectFile(platform::toQString(initialFile));
    const int result = platform::dialogs().modal({"OpenDialog1", &dialog, [&dialog] { return dialog.exec(); }});
    if (result != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    chosen = platform::fromQString(dialog.selectedFiles().first());
    return true;
}

// An empty name or kNoPlanFile gives an empty start path: the dialog then opens in the folder
// DialogStartFolder picks for "plan" and proposes no file name. As in AskOpenFileName, chosen
// changes only when the method returns true.
bool TForm1::AskSaveFileName(const std::string& initialFile, std::string& chosen)
{
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("SaveDialog1"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The command asks its own overwrite question.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("KORVA (*.BAL *.bal *.Bal)"));
    dialog.setDefaultSuffix(QStringLiteral("bal"));
    // Beside the open plan, or where the last plan was saved under a new name.
    const std::filesystem::path initial =
        initialFile != kNoPlanFile && !initialFile.empty() ? PathFromSettingsText(initialFile) : std::filesystem::path();
    dialog.setDirectory(platform::toQString(SettingsTextFromPath(DialogStartFolder("plan", initial))));
    if (!initial.empty())
        dialog.selectFile(platform::toQString(SettingsTextFromPath(initial.filename())));
    const int result = platform::dialogs().modal({"SaveDialog1", &dialog, [&dialog] { return dialog.exec(); }});
    if (result != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    chosen = platform::fromQString(dialog.selectedFiles().first());
    // Remembered only after an accepted choice, so a cancelled dialog does not move the start
    // folder of the next one.
    RememberDialogFolder("plan", PathFromSettingsText(chosen));
    return true;
}

void TForm1::ShowReadErrors(const std::vector<std::string>& lines)
{
    ShowInfoWindow(lines, "Fehler beim Einlesen");
}

// The windows that isPlanWindow knows are closed directly. The collective plan is not in that
// list, so it is reached by its own form message, as are the plan tables.
void TForm1::ClosePlanWindows()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window != this && isPlanWindow(*window))
            window->close();
    BroadcastFormMessage(MsgSammelplanSchliessen, 0, 0);
    BroadcastFormMessage(MsgPlantabellenSchliessen, 0, 0);
}

// State 0 means that no automatic is running; any other value counts as running. Before the engine
// exists the answer is no.
bool TForm1::PoolAutomaticRunning()
{
    return m_pool && m_pool->Automatikzustand != 0;
}

// True means that the caller may go on, either because no pool was flagged open or because the
// engine has closed it.
bool TForm1::ClosePool()
{
    // Without the engine a pool flagged open cannot be closed; refusing keeps the plan as
    // the pool left it.
    if (!programState().PoolAktiv)
        return true;
    return m_pool && m_pool->ClosePool();
}

// --- autosave ---

void TForm1::SetAutosaveAllowed(bool allowed)
{
    // With the setting on, only the permission changes: the timer goes on ticking, and
    // AutosavetimerTimer passes the permission to the step as a blocker. With the setting off, the
    // schedule is cleared and the timer stopped, whatever was asked for.
    if (programState().Settings.Autosave) {
        programState().AutosaveErlaubt = allowed;
    } else {
        m_autosave.clear();
        Autosavetimer->stop();
    }
}

void TForm1::AutosavetimerTimer()
{
    // The timer stays off while the step runs, so that the failure question cannot start a
    // second step from its own event loop.
    Autosavetimer->stop();
    // Collected anew on each tick, because a pool, a search or a dialog can begin or end between
    // two ticks.
    AutosaveBlockers blockers;
    blockers.poolOpen = programState().PoolAktiv;
    blockers.searchActive = programState().MoveSearchActive;
    blockers.allowed = programState().AutosaveErlaubt;
    // An open modal dialog or popup menu counts as input in progress.
    blockers.inputActive = QApplication::activeModalWidget() != nullptr || QApplication::activePopupWidget() != nullptr;
    const bool keepRunning = AutosaveStep(m_plan, m_autosave, blockers, [](const tdaten2& plan) {
        return WriteAutosaveFile(plan, PathFromSettingsText(programState().Settings.aktplan));
    });
    // Restarted only if the step wants to go on and the window is not closing; otherwise the timer
    // stays off until something else starts it.
    if (keepRunning && !m_closing)
        Autosavetimer->start();
}

// --- other commands ---

void TForm1::UndoCommand(bool shiftHeld)
{
    // Holding Shift skips the question. Without Shift a refusal ends the command before anything
    // has changed.
    if (!shiftHeld && !ConfirmUndoLastStep(m_plan))
        return;
    // An open pool takes the step back itself, so that its records follow the plan; without
    // the engine nothing is undone.
    if (programState().PoolAktiv) {
        if (!m_pool)
            return;
        m_pool->UndoStepAndRefresh(m_plan, viewServices().HauptplanKlasse);
    } else {
        UndoLastStep(m_plan, -1);
    }
    if (placementServices().StapelAktiv)
        BroadcastFormMessage(MsgStapelRefresh, 5, 0);
    // The messages go out after the step has been taken back, so the plan editor and the views
    // read the new state of the plan.
    BroadcastFormMessage(MsgPlaneditorSetzen, 0, 0);
    BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);
}

void TForm1::OpenMainPlanWindow()
{
    if (m_hauptplan)
        m_hauptplan->OpenWithSelection();
}

// Starts with the class of the main window's first grid if that window is visible; otherwise 0 is
// passed and no class is chosen here.
void TForm1::PlacementOverviewCommand()
{
    const int klasse = m_hauptplan && m_hauptplan->isVisible() ? m_hauptplan->kplan1->KLR() : 0;
    ShowPlacementOverview(this, m_plan, klasse, 1);
}

// One command switches the input mode both ways. If the mode is on, both panels of the main plan
// window are hidden and the selection is closed; if it is off, the selection opens for the active
// plan grid.
void TForm1::InputModeCommand()
{
    if (programState().EingabeModus) {
        if (m_hauptplan) {
            m_hauptplan->vPanel_k->hide();
            m_hauptplan->vpanel_l->hide();
        }
        CloseInputSelection();
        return;
    }
    // Only starting the input is refused while the stack is open; ending it, handled above, stays
    // possible.
    if (placementServices().StapelAktiv) {
        ShowPlainMessage("Vor dem Aktivieren der Eingabe muss \rzun\xE4" "chst der Stapel geschlossen werden.");
        return;
    }
    // Without an active grid, or with a grid that has no plan data, the command ends without a
    // message.
    tstundenplan* grid = tstundenplan::ActiveInputPlan();
    if (!grid || !grid->GetPlanData())
        return;
    // The selection also gets the lower edge of the grid in screen coordinates: a grid whose top
    // lies at y 200 and that is 300 high passes 500.
    OpenInputSelection(grid->window(), *grid->GetPlanData(), grid->art(), grid->mapToGlobal(QPoint(0, grid->height())).y(),
                       grid->tsakt, grid->KLR());
}

// With P held the "Privat" menu is shown before the version window opens. A later call without P
// does not hide it again.
void TForm1::VersionCommand(bool privateKeyHeld)
{
    if (privateKeyHeld)
        Privat->menuAction()->setVisible(true);
    TABoutForm::execute(this);
}

void TForm1::SortPlanEntriesCommand()
{
    NormalizeSlotEntries(m_plan);
    ShowPlainMessage("Die Planeintr\xE4ge wurden sortiert\r");
    BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);
}

// --- command state ---

void TForm1::UpdateCommandState(bool usable, bool search, bool pool)
{
    // The caller supplies three of the inputs; whether the automatic runs is asked from the engine
    // here, so that a caller cannot pass an outdated state.
    m_inputs = MakeCommandInputs(usable, search, pool, PoolAutomaticRunning());
    m_pupilsPresent = m_plan.SchuelerZahl > 0;
    // An overview freed without closing (another plan opened) never keeps its button disabled.
    m_overviewOpen = m_overviewOpen && CurrentPoolOverview() != nullptr;
    applyCommandState();
    if (m_background)
        m_background->ShowHintFor(usable);
}

// The overview and pupil states live in members of their own and are merged into a copy here.
// MsgBefehlszustand replaces m_inputs as a whole, and this way the two states survive it.
void TForm1::applyCommandState()
{
    CommandInputs inputs = m_inputs;
    inputs.overview = m_overviewOpen;
    inputs.pupils = m_pupilsPresent;
    for (const CommandEntry& entry : m_commands) {
        // An entry without a handler, or a menu without a working item, has available set to false
        // and stays disabled whatever its rule says.
        const bool enabled = entry.available && IsCommandEnabled(entry.rule, inputs);
        if (entry.action)
            entry.action->setEnabled(enabled);
        if (entry.button)
            entry.button->setEnabled(enabled);
    }
}

// Looks an item up by its full path, such as "Datei/Speichern". The menus of tool buttons begin
// with the button's object name, as in "SpeedBtn_KPlan/Als Plantabelle". An unknown path gives
// null.
QAction* TForm1::command(const QString& path) const
{
    auto it = m_actions.find(path);
    return it == m_actions.end() ? nullptr : it->second;
}

// The key is the full path for submenus, such as "Datei/Drucken", the bare caption for a menu of
// the menu bar, and the object name for the menu of a tool button.
QMenu* TForm1::menu(const QString& caption) const
{
    auto it = m_menus.find(caption);
    return it == m_menus.end() ? nullptr : it->second;
}

// A button's menu carries the same object name as the button; asking for the type QToolButton
// picks the right one of the two.
QToolButton* TForm1::toolButton(const QString& objectName) const
{
    return ToolBar1->findChild<QToolButton*>(objectName);
}

// Ties the form messages of other windows to this window's state. Most of these handlers only
// change one input of the command rules and then have the whole command state applied again.
void TForm1::connectFormMessages()
{
    onFormMessage(MsgPoolZustand, [this](platform::FormMessage& m) {
        // Only the two lowest bits of wparam choose the case, and just the value 1 is handled: 5 &
        // 3 is 1 and passes, 2 & 3 is 2 and is ignored.
        if ((m.wparam & 3) != 1)
            return;
        const bool open = m.lparam == 1;
        // Autosave is forbidden while a pool is open and allowed again when it closes.
        SetAutosaveAllowed(!open);
        UpdateCommandState(true, programState().MoveSearchActive, open);
    });
    onFormMessage(MsgPoolVorschlag, [this](platform::FormMessage&) { UpdatePoolStepHints(); });
    onFormMessage(MsgSpeichern, [this](platform::FormMessage& m) { SaveCommand(m.wparam == 1); });
    onFormMessage(MsgToolbarAn, [this](platform::FormMessage&) { ToolBar1->setEnabled(true); });
    onFormMessage(MsgToolbarAus, [this](platform::FormMessage&) { ToolBar1->setEnabled(false); });
    onFormMessage(MsgBefehlszustand, [this](platform::FormMessage& m) {
        m_inputs = CommandInputsFromMessage(m.wparam, PoolAutomaticRunning());
        applyCommandState();
    });
    onFormMessage(MsgSchuelerVorhanden, [this](platform::FormMessage& m) {
        m_pupilsPresent = m.wparam == 1;
        applyCommandState();
    });
    onFormMessage(MsgAutosaveErlaubt, [this](platform::FormMessage& m) { SetAutosaveAllowed(m.wparam > 0); });
    onFormMessage(MsgUeberblick, [this](platform::FormMessage& m) {
        // 2 stands for an opened and 1 for a closed overview. Other values are ignored, so they
        // cannot enable the button by mistake.
        if (m.lparam != 1 && m.lparam != 2)
            return;
        m_overviewOpen = m.lparam == 2;
        applyCommandState();
    });
}

// --- building the menu and the tool bar ---

void TForm1::buildKeyCommands()
{
    // The undo button has no menu item; the standard key reaches it through an action of the
    // window that follows the button's rule.
    auto* undo = new QAction(platform::toQString("Letzte Setzung oder L\xF6schung r\xFC" "ckg\xE4ngig machen"), this);
    undo->setObjectName(QStringLiteral("UndoKey"));
    undo->setShortcut(QKeySequence::Undo);
    connect(undo, &QAction::triggered, this,
            [this] { UndoCommand(QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier)); });
    addAction(undo);
    // Recorded with the same rule as the tool button SpeedBtn_undo, so both are enabled and
    // disabled together. The entry also lets handleProgramKey find the key from other windows.
    m_commands.push_back({undo, nullptr, kNeedsUsable | kNotSearch, true});
}

// A menu is only worth opening when one of its items works; items whose windows do not exist
// yet make a menu of nothing but disabled lines otherwise.
void TForm1::RebuildPrintMenus()
{
    if (!m_ini)
        return;
    // The defaults of a (nearly) empty section reach the settings when they are saved.
    m_printItems = PrintMenuItems(*m_ini, kPrintMenuPlanner);
    std::vector<std::string> captions;
    for (const PrintMenuItem& item : m_printItems)
        captions.push_back(item.caption);
    // The order must match the indices used in buildFileMenu: 0 prints, 1 shows the preview, 2
    // writes to a file. Swapping either side would send a print to the wrong target.
    const PrintMode modes[] = {PrintMode::Printer, PrintMode::Preview, PrintMode::File};
    for (std::size_t i = 0; i < m_printMenus.size(); ++i) {
        // Captured by value, so each menu keeps its own mode. The items are read from m_printItems
        // only when one is chosen, which is why that list is a member and not a local.
        const PrintMode mode = modes[i];
        BuildPrintMenu(*m_printMenus[i], captions,
                       [this, mode](const QString& caption) { PrintByFormat(this, m_plan, m_printItems, caption, mode); });
    }
}

void TForm1::disableMenusWithoutItems()
{
    // A std::function, because the lambda calls itself for submenus. A menu works if at least one
    // of its direct entries is available and is either a plain item or a submenu that works in
    // turn.
    std::function<bool(const QMenu*)> hasWorkingItem = [&](const QMenu* menu) {
        for (const CommandEntry& entry : m_commands) {
            if (!entry.action || !entry.available || entry.action == menu->menuAction())
                continue;
            if (!menu->actions().contains(entry.action))
                continue;
            if (!entry.action->menu() || hasWorkingItem(entry.action->menu()))
                return true;
        }
        return false;
    };
    // The recent files and the print menus are left out: their items are added later and are not
    // in m_commands, so they would look empty here and stay disabled for good.
    for (CommandEntry& entry : m_commands)
        if (entry.action && entry.action->menu() && entry.action->menu() != ZuletztGeoeffnet
            && std::find(m_printMenus.begin(), m_printMenus.end(), entry.action->menu()) == m_printMenus.end()
            && !hasWorkingItem(entry.action->menu()))
            entry.available = false;
    applyCommandState();
}

// Returns true if the key was used up, either by F1 for the help or by a command's shortcut. F1 is
// handled before the checks for the strip and for modal dialogs, so it works in those windows too.
bool TForm1::handleProgramKey(QObject* watched, const QKeyEvent& key)
{
    // The filter sees the event once for each widget it travels through; only the first
    // receiver counts.
    QWidget* first = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    if (watched != first || !first || key.isAutoRepeat())
        return false;
    QWidget* window = first->window();
    const QString windowClass = QString::fromLatin1(window->metaObject()->className());
    if (key.key() == Qt::Key_F1 && key.modifiers() == Qt::NoModifier) {
        // The selection window, the move-search panel, the base-data editor and the settings
        // dialog choose the page or anchor of their help themselves.
        if (windowClass == QLatin1String("korva::TKLR_ein") || windowClass == QLatin1String("korva::TVerschForm2") ||
            windowClass == QLatin1String("korva::TGrundform") || windowClass == QLatin1String("korva::TEinstellungenForm"))
            return false;
        ShowManualTopic(HelpTopicOfWindow(windowClass.toStdString()));
        return true;
    }
    // The strip's keys also work in the program's other windows, but never past a modal
    // dialog, and a text field keeps the control keys it edits with.
    if (window == this || QApplication::activeModalWidget())
        return false;
    // F2 to F12 pass from any field and without Ctrl, while all other keys need Ctrl and a focus
    // outside text fields. Ctrl+S in a plan grid therefore saves; the same key in a line edit is
    // left to the field, but F3 there still starts the search.
    const bool functionKey = key.key() >= Qt::Key_F2 && key.key() <= Qt::Key_F12;
    const bool textField = first->inherits("QLineEdit") || first->inherits("QTextEdit")
                           || first->inherits("QPlainTextEdit") || first->inherits("QAbstractSpinBox");
    if (!functionKey && (textField || !(key.modifiers() & Qt::ControlModifier)))
        return false;
    // The sequence contains the modifiers, so Ctrl+Shift+S does not match a shortcut on Ctrl+S.
    const QKeySequence pressed(key.keyCombination());
    // Disabled actions are skipped, so the command rules hold for keys pressed in other windows as
    // well. Entries that stand for a menu have nothing to trigger.
    for (const CommandEntry& entry : m_commands) {
        if (!entry.action || !entry.action->isEnabled() || entry.action->menu())
            continue;
        if (entry.action->shortcuts().contains(pressed)) {
            entry.action->trigger();
            return true;
        }
    }
    return false;
}

// Creates a menu in the menu bar or, with a parent, below it, and records it under its path. The
// rule is applied to the menu's own action, so one rule opens or locks the whole group.
QMenu* TForm1::addMenu(QMenu* parent, const QString& path, const char* caption, CommandRule rule)
{
    QMenu* menu = parent ? parent->addMenu(platform::toQString(caption))
                         : menuBar()->addMenu(platform::toQString(caption));
    // With the path "Datei" and the caption "Drucken" the key is "Datei/Drucken"; a menu without a
    // path has just its caption as key. The keys must be unique, since a second entry replaces the
    // first in both maps.
    const QString key = path.isEmpty() ? stripped(caption) : path + QChar('/') + stripped(caption);
    menu->setObjectName(key);
    m_menus[key] = menu;
    m_actions[key] = menu->menuAction();
    m_commands.push_back({menu->menuAction(), nullptr, rule, true});
    return menu;
}

// Adds an item and records it for applyCommandState. Passing an empty handler makes an item that
// is shown but stays disabled.
QAction* TForm1::addItem(QMenu* menu, const QString& path, const char* caption, CommandRule rule,
                         std::function<void()> handler)
{
    QAction* action = menu->addAction(platform::toQString(caption));
    // Noted first, because the handler is moved into the connection below and can no longer be
    // tested after that.
    const bool available = static_cast<bool>(handler);
    if (available)
        connect(action, &QAction::triggered, this, [handler = std::move(handler)] { handler(); });
    else
        action->setEnabled(false);
    m_actions[path + QChar('/') + stripped(caption)] = action;
    m_commands.push_back({action, nullptr, rule, available});
    return action;
}

// The counterpart of addItem for the tool bar: the entry holds a button and no action, so
// handleProgramKey passes over it and a button gets no key of its own.
QToolButton* TForm1::addButton(const char* objectName, const char* hint, const QIcon& icon, CommandRule rule,
                               std::function<void()> handler)
{
    auto* button = new QToolButton(ToolBar1);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setToolTip(platform::toQString(hint));
    button->setToolTipDuration(2000);
    button->setIcon(icon);
    button->setIconSize(QSize(24, 24));
    // 29 pixels leave a small border around the icon of 24; addButtonMenu widens the button when
    // it gets an arrow.
    button->setFixedSize(29, 29);
    button->setAutoRaise(true);
    const bool available = static_cast<bool>(handler);
    if (available)
        connect(button, &QToolButton::clicked, this, [handler = std::move(handler)] { handler(); });
    else
        button->setEnabled(false);
    ToolBar1->addWidget(button);
    m_commands.push_back({nullptr, button, rule, available});
    return button;
}

// The order of the calls is the order of the menus from left to right.
void TForm1::buildMenus()
{
    buildFileMenu();
    buildBaseDataMenu();
    buildPlansMenu();
    buildPoolMenu();
    buildMovesMenu();
    buildRoomsMenu();
    buildTestsMenu();
    buildDeleteMenu();
    buildExtrasMenu();
    buildPupilsAndHelpMenus();
}

void TForm1::buildFileMenu()
{
    // Datei
    QMenu* datei = addMenu(nullptr, {}, "&Datei", kAlways);
    const QString d = QStringLiteral("Datei");
    // The caption is split after \xF6 because a hex escape takes all hex digits that follow, and
    // the letters "ff" would become part of it. The other split captions have the same reason.
    addItem(datei, d, "Stundenplan \xF6" "ffnen", kNotSearch | kNotAutomatic, [this] { OpenCommand(0); })
        ->setShortcut(QKeySequence::Open);
    // Kept in a member, since RebuildRecentFilesMenu fills it and disableMenusWithoutItems has to
    // leave it out.
    ZuletztGeoeffnet = addMenu(datei, d, "Zuletzt ge\xF6" "ffnet", kAlways);
    addItem(datei, d, "Speichern", kAlways, [this] { SaveCommand(true); })->setShortcut(QKeySequence::Save);
    addItem(datei, d, "Speichern unter", kAlways, [this] { SaveCommand(false); });
    QMenu* text = addMenu(datei, d, "Schnittstelle Text / Importe", kAlways);
    const QString t = d + QStringLiteral("/Schnittstelle Text / Importe");
    addItem(text, t, "Datensatzbeschreibung", kAlways, [] { ShowManualTopic("k_dateistruktur.html"); });
    addItem(text, t, "Einlesen SPM", kAlways, [this] { SpmImportCommand(); });
    addItem(text, t, "Einlesen Untis ", kAlways, [this] { UntisConversionCommand(false); });
    // The print menus are filled from section "Druckmenu" once the settings are read.
    m_printMenus[2] = addMenu(text, t, "Drucken in Datei", kAlways);
    datei->addSeparator();
    addItem(datei, d, "Drucker einrichten", kAlways, [this] { SetUpProgramPrinter(this); });
    m_printMenus[0] = addMenu(datei, d, "Drucken", kAlways);
    m_printMenus[1] = addMenu(datei, d, "Druckvorschau", kAlways);
    datei->addSeparator();
    // Goes through closeEvent like the window's close button, so the same questions are asked.
    addItem(datei, d, "Beenden", kAlways, [this] { close(); })->setShortcut(QKeySequence::Quit);
    // Tied to the opening of the file menu and not of the submenu, so the list is ready before the
    // pointer reaches it.
    connect(datei, &QMenu::aboutToShow, this, &TForm1::RebuildRecentFilesMenu);
}

void TForm1::buildBaseDataMenu()
{
    // Grunddaten: every item opens a window of the base-data editing and the exchanges.
    QMenu* grund = addMenu(nullptr, {}, "&Grunddaten", kNotSearch | kNotPool);
    // The items below use kAlways because the rule of the menu already locks the whole group
    // during a search or while a pool is open.
    const QString g = QStringLiteral("Grunddaten");
    addItem(grund, g, "Grunddaten (Listen)", kAlways, [this] { BaseDataCommand(); });
    addItem(grund, g, "Schuldaten (z.B. Zeitraster), Planinformation", kAlways, [this] { SchoolDataCommand(); });
    QMenu* winld = addMenu(grund, g, "WinLd-Schnittstellen", kAlways);
    const QString wl = g + QStringLiteral("/WinLd-Schnittstellen");
    addItem(winld, wl, "\xDC" "bernahme von Daten aus WinLD", kAlways, [this] { WinLdImportCommand(); });
    addItem(winld, wl, "Vergleich mit Daten der WinLD", kAlways, [this] { WinLdComparisonCommand(); });
    addItem(winld, wl, "Export in die WinLD", kAlways, [this] { WinLdExportCommand(); });
    addItem(winld, wl, "Lehrer-UPZ aus WinLd", kAlways, [this] { WinLdUpzCommand(); });
    QMenu* winqd = addMenu(grund, g, "WinQd  / WinSd -Schnittstellen", kAlways);
    // The path repeats the caption with its double blank, because stripped() trims only the ends
    // and the lookup compares the full text.
    const QString wq = g + QStringLiteral("/WinQd  / WinSd -Schnittstellen");
    // The nine-year school's course overview is kept in the menu, but not shown.
    addItem(winqd, wq, "WinKD-Kurs\xFC" "bersicht (G9) auswerten", kAlways, [this] { CourseOverviewCommand(1); })
        ->setVisible(false);
    addItem(winqd, wq, "QD-Kurs\xFC" "bersicht (G8) auswerten", kAlways, [this] { CourseOverviewCommand(0); });
    addItem(winqd, wq, "Sch\xFC" "ler aus der Qd (G8)  laden", kAlways, [this] { PupilWindowCommand(4); });
    addItem(winqd, wq, "Sch\xFC" "ler aus WinSd laden", kAlways, [this] { PupilWindowCommand(2); });
    QMenu* asv = addMenu(grund, g, "ASV-Schnittstellen", kAlways);
    const QString as = g + QStringLiteral("/ASV-Schnittstellen");
    addItem(asv, as, "Import/Export der Unterrichtsdaten", kAlways, [this] { AsvInterfaceCommand(); });
    addItem(asv, as, "Sch\xFC" "lerzahlen und Sch\xFC" "leraufteilung", kAlways, [this] { AsvPupilNumbersCommand(); });
    addItem(asv, as, "UPZ-Daten aus ASV", kAlways, [this] { AsvUpzCommand(); });
    addItem(grund, g, "Zeitfilter bearbeiten", kAlways, [this] { ShowTimeFilterEditor(this, m_plan); });
    QMenu* koppl = addMenu(grund, g, "Kopplungsassistent", kAlways);
    const QString ka = g + QStringLiteral("/Kopplungsassistent");
    addItem(koppl, ka, "Neue Kopplung anlegen", kAlways, [this] { ShowCouplingAssistant(this, m_plan, 0, 0); });
    addItem(koppl, ka, "Zusammensetzung  der Kopplung bearbeiten", kAlways,
            [this] { ShowCouplingAssistant(this, m_plan, 2, 0); });
    addItem(koppl, ka, "Einheit (Kopplung) aufteilen", kAlways, [this] { ShowCouplingAssistant(this, m_plan, 1, 0); });
    addItem(grund, g, "Statistik", kAlways, [this] { ShowStatistics(this, m_plan); });
    addItem(grund, g, "Deputatsverteilung bearbeiten", kAlways, [this] {
        // The teacher data page imports obligations through the same dialog as the menu.
        TeachingLoadAsvImport() = [](tdaten2& plan, QWidget* owner) { exchange::ShowAsvUpzImport(plan, owner); };
        ShowTeachingLoadWindow(this, m_plan);
    });
    addItem(grund, g, "Bedingungen zwischen Unterrichtseinheiten", kAlways, [this] { ConditionsCommand(); });
    addItem(grund, g, "Zeitw\xFCnsche eingeben", kAlways, [this] {
        // The first teacher, or the first class of a school without teachers.
        if (m_plan.LehrerZahl > 0)
            ShowTimeWishes(this, m_plan, 2, 1);
        else
            ShowTimeWishes(this, m_plan, 1, 1);
    });
}

void TForm1::buildPlansMenu()
{
    // Stundenpläne: the plan windows.
    QMenu* plaene = addMenu(nullptr, {}, "&Stundenpl\xE4ne", kNeedsUsable);
    const QString s = QStringLiteral("Stundenpl\u00E4ne");
    addItem(plaene, s, "Haupt-Dialogfenster \xF6" "ffnen", kAlways, [this] { OpenMainPlanWindow(); });
    QMenu* extra = addMenu(plaene, s, "Zus\xE4tzliche Pl\xE4ne anzeigen", kAlways);
    const QString sz = s + QStringLiteral("/Zus\u00E4tzliche Pl\u00E4ne anzeigen");
    // The kinds 1, 2 and 3 stand for classes, teachers and rooms. The lambda copies the number, so
    // counting on does not change the items already made.
    int kind = 1;
    for (const char* item : {"Klassenplan", "Lehrerplan", "Raumplan"}) {
        addItem(extra, sz, item, kAlways, [this, kind] { SelectAndOpenSinglePlans(this, m_plan, kind, false); });
        ++kind;
    }
    QMenu* table = addMenu(plaene, s, "Pl\xE4ne als Tabelle", kAlways);
    const QString st = s + QStringLiteral("/Pl\u00E4ne als Tabelle");
    kind = 1;
    for (const char* item : {"Klassen", "Lehrer", "R\xE4ume"}) {
        addItem(table, st, item, kAlways, [this, kind] { PlanTableCommand(kind); });
        ++kind;
    }
    addItem(plaene, s, "Einstellungen ...", kAlways, [this] { SettingsCommand(); });
}

void TForm1::buildPoolMenu()
{
    // Pool-Verplanung: the automatic.
    QMenu* pool = addMenu(nullptr, {}, "&Pool-Verplanung", kNeedsUsable | kNotSearch);
    const QString p = QStringLiteral("Pool-Verplanung");
    // The pool commands build on the open plan; a pool may be replaced after asking.
    const CommandRule buildRule = kNeedsUsable | kNotSearch | kNotAutomatic;
    // Building a pool needs only a usable plan, while the steps also need an open pool. Both are
    // locked while a search or the automatic is running.
    const CommandRule stepRule = kNeedsUsable | kNeedsPool | kNotSearch | kNotAutomatic;
    addItem(pool, p, "Klassenpool anlegen", buildRule, [this] { BuildPoolCommand(PoolChoice::Classes); });
    addItem(pool, p, "Fachgruppenpool anlegen", buildRule, [this] { BuildPoolCommand(PoolChoice::SubjectGroups); });
    addItem(pool, p, "Lehrerpool anlegen", buildRule, [this] { BuildPoolCommand(PoolChoice::Teachers); });
    addItem(pool, p, "Alle nicht verplanten Einheiten", buildRule, [this] { BuildPoolCommand(PoolChoice::OpenUnits); });
    addItem(pool, p, "Einheiten durch Filter ausw\xE4hlen ", buildRule,
            [this] { BuildPoolCommand(PoolChoice::UnitFilter); });
    addItem(pool, p, "Erzwungene Verplanungen ausf\xFChren", stepRule,
            [this] { PoolStepCommand(PoolStep::Forced); });
    // The automatic run is the pool's main command: in the menu as well as on the tool button.
    addItem(pool, p, "Automatisches Setzen starten", stepRule, [this] { PoolStepCommand(PoolStep::Automatic); });
    QMenu* problems = addMenu(pool, p, "Gespeicherte Problemmeldungen", kNeedsPool);
    const QString pp = p + QStringLiteral("/Gespeicherte Problemmeldungen");
    addItem(problems, pp, "anzeigen", kNeedsPool, [this] { PoolStepCommand(PoolStep::ShowProblems); });
    addItem(problems, pp, "l\xF6schen", kNeedsPool, [this] { PoolStepCommand(PoolStep::ClearProblems); });
    addItem(pool, p, "M\xF6glichkeiten neu berechnen", stepRule, [this] { PoolStepCommand(PoolStep::Recalculate); });
    addItem(pool, p, "Resetmarke setzen", stepRule, [this] { PoolStepCommand(PoolStep::SetResetMark); });
    addItem(pool, p, "Bis zur Resetmarke l\xF6schen", stepRule, [this] { PoolStepCommand(PoolStep::ToResetMark); });
    addItem(pool, p, "Poolparameter neu einstellen", stepRule, [this] { PoolStepCommand(PoolStep::Options); });
    // Unlike the steps above, this rule does not exclude a running automatic, so the item stays
    // enabled then.
    addItem(pool, p, "Pool leeren", kNeedsPool, [this] { PoolStepCommand(PoolStep::Close); });
}

void TForm1::buildMovesMenu()
{
    const CommandRule planRule = kNeedsUsable | kNotSearch | kNotPool;
    // Verlegungen: the move and swap searches.
    QMenu* verl = addMenu(nullptr, {}, "&Verlegungen", planRule);
    const QString v = QStringLiteral("Verlegungen");
    // F3 works from other windows too, even from a text field, because handleProgramKey finds it
    // in m_commands.
    addItem(verl, v, "Verschiebungsvorschlag suchen", kAlways, [this] { MoveProposalCommand(); })->setShortcut(QKeySequence(Qt::Key_F3));
    addItem(verl, v, "Einfache Vertauschungen in einer Klasse", kAlways, [this] { SimpleSwapCommand(1); });
    addItem(verl, v, "Stundenpermutationen (Lehrerpl\xE4ne)", kAlways, [this] { SimpleSwapCommand(2); });
}

void TForm1::buildRoomsMenu()
{
    // Räume
    QMenu* raeume = addMenu(nullptr, {}, "&R\xE4ume", kNeedsUsable);
    const QString r = QStringLiteral("R\u00E4ume");
    addItem(raeume, r, "Raumpl\xE4ne anzeigen", kNeedsUsable, [this] { SelectAndOpenSinglePlans(this, m_plan, 3, false); });
    // The menu itself needs only a usable plan. Just the two items that assign rooms are locked
    // during a search or with a pool open, so room plans can still be viewed then.
    addItem(raeume, r, "Raumvergabefenster", kNotSearch | kNotPool, [this] { RoomWindowCommand(); });
    addItem(raeume, r, "Automatische Raumvergabe", kNotSearch | kNotPool, [this] { ShowAutomaticRoomWindow(this, m_plan); });
    addItem(raeume, r, "Raumtabelle", kNeedsUsable, [this] { PlanTableCommand(3); });
}

void TForm1::buildTestsMenu()
{
    // Tests
    QMenu* tests = addMenu(nullptr, {}, "&Tests", kNeedsUsable);
    const QString te = QStringLiteral("Tests");
    addItem(tests, te, "Plan testen", kAlways, [this] { ShowPlanTestWindow(this, m_plan); });
    addItem(tests, te, "Planvergleich", kAlways, [this] { ShowPlanTestWindow(this, m_plan); });
    addItem(tests, te, "Verplanungsinfo anzeigen", kAlways, [this] { PlacementOverviewCommand(); })->setShortcut(QKeySequence(Qt::Key_F2));
    addItem(tests, te, "Tests und Analysen zur Unterrichtsverteilung", kAlways,
            [this] { ShowTeachingAnalysis(this, m_plan, 1); });
    addItem(tests, te, "Kopplungs-Ketten", kAlways, [this] { ShowCouplingChains(this, m_plan); });
}

void TForm1::buildDeleteMenu()
{
    const CommandRule planRule = kNeedsUsable | kNotSearch | kNotPool;
    // Löschen
    QMenu* loeschen = addMenu(nullptr, {}, "&L\xF6schen", planRule);
    const QString l = QStringLiteral("L\u00F6schen");
    QMenu* plansDelete = addMenu(loeschen, l, "Pl\xE4ne l\xF6schen", kAlways);
    const QString lp = l + QStringLiteral("/Pl\u00E4ne l\u00F6schen");
    int deleteKind = 0;
    for (const char* item : {"Klassenpl\xE4ne ...", "Lehrerpl\xE4ne ...", "Raumpl\xE4ne ..."}) {
        // A constant of its own for each turn, so the lambdas get 1 for classes, 2 for teachers
        // and 3 for rooms.
        const int kind = ++deleteKind;
        addItem(plansDelete, lp, item, kAlways, [this, kind] { DeletePlansCommand(kind); });
    }
    addItem(loeschen, l, "Raumbelegungen l\xF6schen ...", kAlways, [this] { ClearRoomAssignmentsCommand(); });
    QMenu* units = addMenu(loeschen, l, "Unterrichtseinheiten aus den Grunddaten l\xF6schen", kAlways);
    const QString lu = l + QStringLiteral("/Unterrichtseinheiten aus den Grunddaten l\u00F6schen");
    addItem(units, lu, "Einheiten ausw\xE4hlen", kAlways, [this] { DeleteUnitsCommand(UnitDeletionChoice::Chosen); });
    addItem(units, lu, "Alle Einheiten l\xF6schen", kAlways, [this] { DeleteUnitsCommand(UnitDeletionChoice::All); });
    addItem(units, lu, "Alle betreuten Unterrichtseinheiten l\xF6schen", kAlways,
            [this] { DeleteUnitsCommand(UnitDeletionChoice::Supervised); });
    addItem(loeschen, l, "Lehrkr\xE4" "fte aus Aufsichten l\xF6schen ...", kAlways, [this] { RemoveSupervisionsCommand(); });
    addItem(loeschen, l, "Lehrerbemerkungen l\xF6schen", kAlways, [this] { ClearTeacherRemarksCommand(); });
    QMenu* wishes = addMenu(loeschen, l, "Zeitwunschraster l\xF6schen", kAlways);
    const QString lw = l + QStringLiteral("/Zeitwunschraster l\u00F6schen");
    // The menu order differs from the order of the numbers (teachers 2, classes 1), so each
    // caption carries its number and none is counted up. The init capture in the loop is needed
    // because C++17 does not let a lambda capture a structured binding directly.
    const std::pair<const char*, int> wishKinds[] = {{"Lehrer", 2}, {"Klassen", 1}, {"R\xE4ume", 3}, {"Faecher", 4}};
    for (const auto& [item, kind] : wishKinds)
        addItem(wishes, lw, item, kAlways, [this, kind = kind] { ClearTimeWishesCommand(kind); });
}

void TForm1::buildExtrasMenu()
{
    // Extras
    QMenu* extras = addMenu(nullptr, {}, "E&xtras", kNotSearch | kNotPool);
    const QString e = QStringLiteral("Extras");
    addItem(extras, e, "Einstellungen", kAlways, [this] { SettingsCommand(); });
    addItem(extras, e, "Druckformatassistent", kAlways, [this] { ShowLayoutWizard(this, m_plan); });
    // The timetable planner edits layouts on its open plan, without day data.
    addItem(extras, e, "Druckformatdetails", kAlways, [this] { ShowLayoutEditor(this, m_plan, false); });
    addItem(extras, e, "Druckmen\xFC bearbeiten", kAlways, [this] {
        // The menus are rebuilt only if the editor reports a change by returning true.
        if (m_ini && EditPrintMenu(this, *m_ini, 0, plannerServices().Programmordner, [] { ShowManualTopic("k_druckmenu.html"); }))
            RebuildPrintMenus();
    });
    // The preview with its own browser of layout files; it keeps the planner out while open.
    addItem(extras, e, "Druckvorschau", kAlways, [this] {
        auto* preview = new Tdvor(this, plan());
        preview->setWindowModality(Qt::ApplicationModal);
        preview->show();
    });
    addItem(extras, e, "Aufsichten u. Verf\xFCgungsstunden bearbeiten", kAlways, [this] { ShowSupervisionWindow(this, m_plan); });
    addItem(extras, e, "Seminar, Ersatzlehrkraft , Lehrertausch", kAlways, [this] {
        // The window opens for the first teacher, looking for lessons to supervise.
        ShowTeacherExchange(this, m_plan, 1, 2);
    });
    addItem(extras, e, "Konferenzen", kAlways, [this] { ShowConferencePlanner(this, m_plan); });
    addItem(extras, e, "Planeintr\xE4ge sortieren", kAlways, [this] { SortPlanEntriesCommand(); });
    addItem(extras, e, "Anonymisieren", kAlways, [this] {
        // The views show the new names at once.
        if (ShowAnonymisationDialog(this, plan()))
            BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);
    });
    addItem(extras, e, "Mailversand", kAlways, [this] {
        if (m_ini)
            ShowMailWindow(this, plan(), *m_ini, plannerServices().Programmordner);
    });
}

void TForm1::buildPupilsAndHelpMenus()
{
    const CommandRule planRule = kNeedsUsable | kNotSearch | kNotPool;
    // Schüler: the pupil list can be imported into any plan, also one just begun.
    QMenu* schueler = addMenu(nullptr, {}, "Sch\xFCler", kAlways);
    addItem(schueler, QStringLiteral("Sch\u00FCler"), "Sch\xFCler" "liste importieren bzw. bearbeiten", kAlways,
            [this] { PupilWindowCommand(0); });
    addItem(schueler, QStringLiteral("Sch\u00FCler"), "Sch\xFCler" "datei neu laden", kNotSearch | kNotPool,
            [this] { ReloadPupilFileCommand(); });
    addItem(schueler, QStringLiteral("Sch\u00FCler"), "Alle Sch\xFCler" "eintr\xE4ge aus den Einheiten l\xF6schen", planRule,
            [this] { ClearUnitPupilListsCommand(); });
    // Works while the plan holds pupils (form message 1051).
    addItem(schueler, QStringLiteral("Sch\u00FCler"), "Sch\xFCler" "liste speichern", kNeedsPupils,
            [this] { SavePupilListCommand(); });

    // Hilfe
    QMenu* hilfe = addMenu(nullptr, {}, "&Hilfe", kAlways);
    const QString h = QStringLiteral("Hilfe");
    addItem(hilfe, h, "&Inhalt", kAlways, [] { ShowManualTopic(kContentsPage); });
    addItem(hilfe, h, "zum Hauptdialog", kAlways, [] { ShowManualTopic("k_hauptdialog.html"); });
    // An action group is exclusive by default, so exactly one of the two browsers carries the
    // check mark. The handlers only store the choice; the constructor sets the first mark after
    // the settings have been read.
    auto* browsers = new QActionGroup(this);
    QAction* intern = addItem(hilfe, h, "Interner Browser", kAlways, [] { programState().Settings.BrowserIntern = true; });
    QAction* standard = addItem(hilfe, h, "Standardbrowser", kAlways, [] { programState().Settings.BrowserIntern = false; });
    for (QAction* a : {intern, standard}) {
        a->setCheckable(true);
        browsers->addAction(a);
    }
    addItem(hilfe, h, "Version", kAlways, [this] { VersionCommand(m_privateKeyDown); });

    // Privat, shown by "Version" with the key P held down.
    Privat = addMenu(nullptr, {}, "Privat", kAlways);
    // The developers' tool works only in a program started with --entwickler; otherwise the item
    // says so instead of doing nothing.
    addItem(Privat, QStringLiteral("Privat"), "Anonymisieren", kAlways, [this] {
        if (!plannerServices().DeveloperToolsEnabled) {
            ShowPlainMessage(std::string(kDeveloperToolsOffText));
            return;
        }
        ShowDeveloperAnonymisation(this, plan());
        BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);
    });
    addItem(Privat, QStringLiteral("Privat"), "Testfunktionen", kAlways, [] {});
    // The GPN export of the open plan: the conversion window with its hidden export page.
    addItem(Privat, QStringLiteral("Privat"), "UNTIS-TEST", kAlways, [this] { UntisConversionCommand(true); });
}

void TForm1::buildToolBar()
{
    using F = std::function<void()>;
    const F none;
    const CommandRule planRule = kNeedsUsable | kNotSearch | kNotPool;
    const CommandRule poolStep = kNeedsUsable | kNeedsPool | kNotSearch | kNotAutomatic;

    // Made here because addButton puts its buttons into ToolBar1, which therefore has to exist
    // before the first call.
    ToolBar1 = addToolBar(QStringLiteral("ToolBar1"));
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    // With the toggle action disabled and the context menu blocked, the user cannot hide the tool
    // bar through them. Its height is part of the strip's fixed height.
    ToolBar1->toggleViewAction()->setEnabled(false);
    ToolBar1->setContextMenuPolicy(Qt::PreventContextMenu);

    addButton("SpeedButton6", "Stundenplan laden", style()->standardIcon(QStyle::SP_DialogOpenButton), kNotSearch,
              [this] { OpenCommand(0); });
    addButton("SpeedButton5", "Speichern", style()->standardIcon(QStyle::SP_DialogSaveButton), kAlways,
              [this] { SaveCommand(true); });
    ToolBar1->addSeparator();
    addButton("SpeedBtn_Hauptplan", "Hauptpl\xE4ne", LabelIcon(QStringLiteral("H"), kPlanTile), kNeedsUsable,
              [this] { OpenMainPlanWindow(); });
    addButton("ToolButton7", "Sammelplan", LabelIcon(QStringLiteral("SP"), kPlanTile), kNeedsUsable,
              [this] { OpenCollectivePlan(m_plan); });
    // The three plan buttons are kept in variables because buildPlanButtonMenus attaches their
    // menus afterwards.
    QToolButton* classPlans = addButton("SpeedBtn_KPlan", "Zus\xE4tzlicher Klassenplan",
                                        LabelIcon(QStringLiteral("K"), kPlanTile), kNeedsUsable,
                                        [this] { SelectAndOpenSinglePlans(this, m_plan, 1, false); });
    QToolButton* teacherPlans = addButton("SpeedBtn_lplan", "Zus\xE4tzlicher Lehrerplan",
                                          LabelIcon(QStringLiteral("L"), kPlanTile), kNeedsUsable,
                                          [this] { SelectAndOpenSinglePlans(this, m_plan, 2, false); });
    QToolButton* roomPlans = addButton("SpeedBtn_rplan", "Zus\xE4tzlicher Raumplan",
                                       LabelIcon(QStringLiteral("R"), kPlanTile), kNeedsUsable,
                                       [this] { SelectAndOpenSinglePlans(this, m_plan, 3, false); });
    buildPlanButtonMenus(classPlans, teacherPlans, roomPlans);
    ToolBar1->addSeparator();
    addButton("Setzbutton", "Eingabe aktivieren  bzw. deaktivieren", LabelIcon(QStringLiteral("E"), kSearchTile),
              planRule, [this] { InputModeCommand(); });
    addButton("SpeedBtn_undo", "Letzte Setzung oder L\xF6schung r\xFC" "ckg\xE4ngig machen",
              style()->standardIcon(QStyle::SP_ArrowBack), kNeedsUsable | kNotSearch,
              [this] { UndoCommand(QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier)); });
    ToolBar1->addSeparator();
    addButton("VerschButton", "Verschiebungsvorschlag suchen", LabelIcon(QStringLiteral("V"), kSearchTile), planRule,
              [this] { MoveProposalCommand(); });
    addButton("EInfacheVertauschungenBtn", "Einfache Vertauschungen innerhalb einer Klasse",
              LabelIcon(QStringLiteral("VK"), kSearchTile), planRule, [this] { SimpleSwapCommand(1); });
    addButton("StdPermBtn", "Einfache Vertauschungen in Lehrerpl\xE4nen ", LabelIcon(QStringLiteral("VL"), kSearchTile),
              planRule, [this] { SimpleSwapCommand(2); });
    ToolBar1->addSeparator();
    addButton("KlinfoBtn", "Verplanungsinfo anzeigen (F2)", LabelIcon(QStringLiteral("i"), kInfoTile), kNeedsUsable,
              [this] { PlacementOverviewCommand(); });
    // kNotOverview disables the button while an overview window is open; MsgUeberblick reports
    // both its opening and its closing.
    addButton("Ueberblickspeedbtn", "\xDC" "berblicksfenster \xF6" "ffnen", LabelIcon(QStringLiteral("\u00DC"), kInfoTile),
              kNeedsUsable | kNotSearch | kNotPool | kNotOverview, [this] { OpenOverviewCommand(); });
    ToolBar1->addSeparator();
    const CommandRule buildRule = kNeedsUsable | kNotSearch | kNotAutomatic;
    addButton("KlassesetzenBtn", "Klassen-Pool anlegen", LabelIcon(QStringLiteral("PK"), kPoolTile), buildRule,
              [this] { BuildPoolCommand(PoolChoice::Classes); });
    buildPoolSelectionMenu(addButton("FachgruppesetzenBtn", "Fachgruppen-Pool anlegen",
                                     LabelIcon(QStringLiteral("PF"), kPoolTile), buildRule,
                                     [this] { BuildPoolCommand(PoolChoice::SubjectGroups); }));
    addButton("PoolLoeschBtn", "Einheiten-Pool leeren", LabelIcon(QStringLiteral("P0"), kPoolTile),
              kNeedsUsable | kNeedsPool, [this] { PoolStepCommand(PoolStep::Close); });
    addButton("ParameterNeuBtn", "Testkriterien neu einstellen", LabelIcon(QStringLiteral("T"), kPoolTile),
              kNeedsUsable | kNeedsPool | kNotAutomatic, [this] { PoolStepCommand(PoolStep::Options); });
    addButton("SetBtn", "N\xE4" "chster Vorschlag", LabelIcon(QStringLiteral(">"), kPoolTile), poolStep,
              [this] { PoolStepCommand(PoolStep::Next); });
    addButton("nextBtn", "N\xE4" "chster Vorschlag auf gleicher Stufe", LabelIcon(QStringLiteral(">>"), kPoolTile),
              poolStep, [this] { PoolStepCommand(PoolStep::SameLevel); });
    addButton("Backbtn", "Eine Stufe zur\xFC" "ckgehen", LabelIcon(QStringLiteral("<"), kPoolTile), poolStep,
              [this] { PoolStepCommand(PoolStep::Back); });
    addButton("ResetAutoBtn", "Reset der Vorschlagssetzungen", LabelIcon(QStringLiteral("R0"), kPoolTile), poolStep,
              [this] { PoolStepCommand(PoolStep::Reset); });
    addButton("ZwangBtn", "Erzwungene Verplanungen ausf\xFChren", LabelIcon(QStringLiteral("Z"), kPoolTile), poolStep,
              [this] { PoolStepCommand(PoolStep::Forced); });
    addButton("AutomatikBtn", "Automatisches Setzen starten", LabelIcon(QStringLiteral("A"), kPoolTile), poolStep,
              [this] { PoolStepCommand(PoolStep::Automatic); });
}

// Gives a tool button a drop-down menu that is filed in m_menus under the button's object name.
// The menu has no rule of its own: if the button is disabled, its arrow is too.
QMenu* TForm1::addButtonMenu(QToolButton* button)
{
    auto* menu = new QMenu(button);
    menu->setObjectName(button->objectName());
    m_menus[button->objectName()] = menu;
    button->setMenu(menu);
    // A click still runs the button's own command; the arrow beside it opens the menu.
    button->setPopupMode(QToolButton::MenuButtonPopup);
    // The 12 pixels added to the usual 29 make room for the arrow.
    button->setFixedSize(41, 29);
    return menu;
}

void TForm1::buildPlanButtonMenus(QToolButton* classes, QToolButton* teachers, QToolButton* rooms)
{
    const char* const single = "Als zus\xE4tzlicher Einzelplan";
    const char* const table = "Als Plantabelle";
    const char* const asSingles = "als Einzelpl\xE4ne";
    const char* const asTable = "als Plantabelle";

    QMenu* k = addButtonMenu(classes);
    // The object name is the first part of the path, so "Als Plantabelle" has a different key
    // under each of the three buttons and the entries do not replace one another.
    const QString kp = classes->objectName();
    addItem(k, kp, single, kNeedsUsable, [this] { SelectAndOpenSinglePlans(this, m_plan, 1, false); });
    addItem(k, kp, table, kNeedsUsable, [this] { PlanTableCommand(1); });

    QMenu* l = addButtonMenu(teachers);
    const QString lp = teachers->objectName();
    addItem(l, lp, single, kNeedsUsable, [this] { SelectAndOpenSinglePlans(this, m_plan, 2, false); });
    addItem(l, lp, table, kNeedsUsable, [this] { PlanTableCommand(2); });
    QMenu* ofSubject = addMenu(l, lp, "Alle Lehrkr\xE4" "fte eines Faches", kNeedsUsable);
    const QString ls = lp + QStringLiteral("/Alle Lehrkr\u00E4fte eines Faches");
    // For the subject, class and subject-room commands, false opens single plans and true opens a
    // table.
    addItem(ofSubject, ls, asSingles, kNeedsUsable, [this] { TeachersOfSubjectCommand(false); });
    addItem(ofSubject, ls, asTable, kNeedsUsable, [this] { TeachersOfSubjectCommand(true); });
    QMenu* ofClass = addMenu(l, lp, "Alle Lehrkr\xE4" "fte einer Klasse", kNeedsUsable);
    const QString lk = lp + QStringLiteral("/Alle Lehrkr\u00E4fte einer Klasse");
    addItem(ofClass, lk, asSingles, kNeedsUsable, [this] { TeachersOfClassCommand(false); });
    addItem(ofClass, lk, asTable, kNeedsUsable, [this] { TeachersOfClassCommand(true); });
    QMenu* special = addMenu(l, lp, "Besondere Lehrergruppen", kNeedsUsable);
    const QString lb = lp + QStringLiteral("/Besondere Lehrergruppen");
    // Each function has its own bit, so one 16-bit value can hold several of them: 1 and 4
    // together give 5. A new function needs the next free bit, 16, and not the next number.
    const std::pair<const char*, std::uint16_t> functions[] = {
        {"Direktorat", 1}, {"Personalrat", 2}, {"Seminarlehrer", 4}, {"Referendare", 8}};
    for (const auto& [item, mask] : functions)
        addItem(special, lb, item, kNeedsUsable, [this, mask = mask] { FlaggedTeachersCommand(mask); });
    addItem(special, lb, "Angelegte Lehrergruppen ..", kNeedsUsable, [this] { TeacherGroupsCommand(); });

    QMenu* r = addButtonMenu(rooms);
    const QString rp = rooms->objectName();
    addItem(r, rp, single, kNeedsUsable, [this] { SelectAndOpenSinglePlans(this, m_plan, 3, false); });
    addItem(r, rp, table, kNeedsUsable, [this] { PlanTableCommand(3); });
    QMenu* subjectRooms = addMenu(r, rp, "Alle Fachr\xE4ume eines Faches", kNeedsUsable);
    const QString rs = rp + QStringLiteral("/Alle Fachr\u00E4ume eines Faches");
    addItem(subjectRooms, rs, asSingles, kNeedsUsable, [this] { SubjectRoomsCommand(false); });
    addItem(subjectRooms, rs, asTable, kNeedsUsable, [this] { SubjectRoomsCommand(true); });
}

// Adds further ways of choosing units to the subject group button. The first item makes the same
// choice as a click on the button itself.
void TForm1::buildPoolSelectionMenu(QToolButton* button)
{
    QMenu* menu = addButtonMenu(button);
    const QString path = button->objectName();
    // The same rule as that of the button, so its items and the button are available at the same
    // times.
    const CommandRule buildRule = kNeedsUsable | kNotSearch | kNotAutomatic;
    const std::pair<const char*, PoolChoice> items[] = {
        {"Einheitenauswahl durch F\xE4" "cher/Klassen", PoolChoice::SubjectGroups},
        {"Einheitenauswahl durch Lehrerfilter", PoolChoice::TeacherFilter},
        {"Einheitenauswahl durch Kopplungen", PoolChoice::Couplings},
        {"Einheitenauswahl durch Einheitenfilter", PoolChoice::UnitFilterSelection},
        {"Kollegstufe", PoolChoice::Kollegstufe}};
    for (const auto& [caption, choice] : items)
        addItem(menu, path, caption, buildRule, [this, choice = choice] { BuildPoolCommand(choice); });
}

} // namespace korva
