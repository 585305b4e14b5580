/*
 * Ties the main window of the substitution planner to one Dremola2Session, which owns the day
 * plans, the lock and the files, while the window holds the two grids, the menus and the timers.
 * The open day is fetched from the session for each operation, because changing the day, undoing
 * or a modal dialog can replace it. An operation first calls commitPage, so that typed cells reach
 * the day records, then lets the session or a dialog work, and finally refreshes through showDay
 * or showGrids. Two timers keep the lock alive and repeat a postponed takeover. Closing commits,
 * stores the placement and shuts the session down once.
 */
#include "substui/qt_kv_haupt.h"

#include "plandata/form_placement.h"
#include "plandata/inidatei.h"
#include "plandata/kn_io.h"
#include "planviews/qt_manual_window.h"
#include "platform/dialog_service.h"
#include "platform/qt_text.h"
#include "substdata/day_numbers.h"
#include "substdata/day_files.h"
#include "substdata/day_records.h"
#include "substdata/extra_work.h"
#include "substdata/timetables.h"
#include "substui/qt_absence_copy.h"
#include "substui/qt_day_grids.h"
#include "substui/qt_day_layout_editor.h"
#include "substui/qt_lstat_export.h"
#include "substui/qt_mehr_edit.h"
#include "substui/qt_fehltagestatistik.h"
#include "substui/qt_prauf.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QDateEdit>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace korva {

namespace {

// Size of the primary screen without the areas the desktop reserves, such as a task bar. Without a
// screen the result is a default ScreenSize.
ScreenSize screenSize()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    const QRect area = screen->availableGeometry();
    return {area.width(), area.height()};
}

} // namespace

// Builds the widgets and menus first and the session last, because the session's callbacks reach
// into the widgets. The real start is left to RunStartStep, so the constructor ends with just the
// start panel and the short menu prepared.
TDremola2Haupt::TDremola2Haupt(const std::filesystem::path& programFolder, SessionEnvironment environment)
{
    setWindowTitle(QStringLiteral("Dremola2"));
    resize(1000, 680);
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    m_readOnlyPanel = new QPlainTextEdit(central);
    m_readOnlyPanel->setReadOnly(true);
    m_readOnlyPanel->setObjectName(QStringLiteral("ReadonlyPanel"));
    m_readOnlyPanel->setStyleSheet(QStringLiteral("background: #ffff80; color: black;"));
    m_readOnlyPanel->setMaximumHeight(84);
    m_readOnlyPanel->hide();
    layout->addWidget(m_readOnlyPanel);
    m_startPanel = new QLabel(central);
    m_startPanel->setAlignment(Qt::AlignCenter);
    QFont big = m_startPanel->font();
    big.setPointSize(big.pointSize() * 2);
    big.setBold(true);
    m_startPanel->setFont(big);
    layout->addWidget(m_startPanel, 1);
    m_pages = new QTabWidget(central);
    m_absenceGrid = new DayGrid(DayGrid::Kind::Absences, m_pages);
    m_substitutionGrid = new DayGrid(DayGrid::Kind::Substitutions, m_pages);
    m_pages->addTab(m_absenceGrid, QStringLiteral("&Abwesende"));
    m_pages->addTab(m_substitutionGrid, QStringLiteral("&Vertretungen"));
    // The free texts and the extra-work page come with their own editors; until then they
    // cannot be chosen.
    for (const char* caption : {"&Freier Text", "&Mehrarbeit", "&Zweiter Text"}) {
        const int index = m_pages->addTab(new QWidget(m_pages), QString::fromUtf8(caption));
        m_pages->setTabEnabled(index, false);
    }
    // Connected only after the tabs were added: inserting the first tab already emits
    // currentChanged, and pageChanged would then use m_session and menu actions that do not exist
    // yet.
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int page) { pageChanged(page); });
    m_pages->hide();
    layout->addWidget(m_pages, 1);
    setCentralWidget(central);

    m_toolBar = addToolBar(QStringLiteral("Werkzeuge"));
    m_toolBar->setMovable(false);
    // Needs the tool bar made just above, since it also fills that, but not the session: the
    // handlers look at m_session only when they are triggered.
    buildMenus();
    m_toolBar->hide();
    statusBar()->hide();

    environment.programFolder = programFolder;
    environment.screen = screenSize();
    // Lets the session find out whether a modal dialog is running, in which case a takeover of the
    // lock has to wait.
    environment.modalOpen = [] { return QApplication::activeModalWidget() != nullptr; };
    // This may be called while the session is still being constructed and m_session is null;
    // showLockState checks for that.
    environment.showLockState = [this](int state) { showLockState(state); };
    environment.dataReloaded = [this] { showDay(); };
    m_session = std::make_unique<Dremola2Session>(std::move(environment));
    // Comes after the default size set above, so that a stored placement can replace it, and after
    // the session, which provides the settings file. closeEvent saves under the same name.
    RestoreFormPlacement(m_session->settingsFile(), *this, "Haupt");

    m_lockTimer = new QTimer(this);
    m_lockTimer->setInterval(kLockHeartbeatSeconds * 1000);
    connect(m_lockTimer, &QTimer::timeout, this, [this] { LockTimerTick(); });
    m_lockTimer->start();
    // A takeover that waits for a modal dialog is tried again soon after it closed.
    m_takeoverRetry = new QTimer(this);
    m_takeoverRetry->setInterval(1000);
    // Runs once a second only while a takeover is pending. LockTimerTick starts it, and it stops
    // itself as soon as the lock no longer reports one.
    connect(m_takeoverRetry, &QTimer::timeout, this, [this] {
        m_session->lock().RetryTakeover();
        if (!m_session->lock().takeoverPending())
            m_takeoverRetry->stop();
    });
    // Repeats the display now that m_session is set, so that the sandbox mode is also taken into
    // account for the save actions.
    showLockState(m_session->lock().state());
    // Gives the event loop a moment to show the window before the start begins. The flag prevents
    // a second start if RunStartStep was called directly in the meantime.
    QTimer::singleShot(10, this, [this] {
        if (!m_started)
            RunStartStep();
    });
}

TDremola2Haupt::~TDremola2Haupt() = default;

// Adds a menu entry that is visible but cannot be chosen and has no handler. The menu owns the
// returned action.
QAction* TDremola2Haupt::disabledAction(QMenu* menu, const QString& text)
{
    QAction* action = menu->addAction(text);
    action->setEnabled(false);
    return action;
}

// Places two menu bars into one menu widget: the full one for an open day and a short one for the
// time without a day. showDay makes exactly one of them visible.
void TDremola2Haupt::buildMenus()
{
    auto* bars = new QWidget(this);
    auto* barsLayout = new QVBoxLayout(bars);
    barsLayout->setContentsMargins(0, 0, 0, 0);
    barsLayout->setSpacing(0);
    m_fullMenu = new QMenuBar(bars);
    m_startMenu = new QMenuBar(bars);
    barsLayout->addWidget(m_fullMenu);
    barsLayout->addWidget(m_startMenu);
    setMenuWidget(bars);

    QMenu* file = m_fullMenu->addMenu(QStringLiteral("&Datei"));
    m_saveAll = file->addAction(QStringLiteral("Alles &speichern"));
    connect(m_saveAll, &QAction::triggered, this, [this] { saveAll(); });
    file->addSeparator();
    // The literal with \x9F is split before "en" because a hex escape takes in as many hex digits
    // as follow, and "e" is one. The other captions are split for the same reason before "c" and
    // "f"; before "n" no split is needed.
    for (const char* text : {"Neues Schuljahr", "Schuljahr/Stundenplanorganisation", "Stundenplanwechsel",
                             "Sicherung importieren", "Sicherung exportieren", "Sandkasten schlie\xC3\x9F" "en"})
        disabledAction(file, QString::fromUtf8(text));
    file->addSeparator();
    connect(file->addAction(QStringLiteral("&Beenden")), &QAction::triggered, this, &QWidget::close);

    QMenu* edit = m_fullMenu->addMenu(QStringLiteral("&Bearbeiten"));
    m_undo = edit->addAction(QString::fromUtf8("R\xC3\xBC" "ckg\xC3\xA4ngig"));
    m_undo->setShortcut(QKeySequence(Qt::ALT | Qt::Key_U));
    connect(m_undo, &QAction::triggered, this, [this] { undo(); });
    m_insertRow = edit->addAction(QString::fromUtf8("&Einf\xC3\xBCgen"));
    connect(m_insertRow, &QAction::triggered, this, [this] {
        TTagesplan* day = m_session->openDay();
        if (!day || m_pages->currentIndex() != MainPage::Absences)
            return;
        m_absenceGrid->finishEditing();
        // Without a current cell currentRow is -1, which becomes row 0 here.
        const int row = std::max(0, m_absenceGrid->currentRow());
        const std::size_t at = InsertBlankAbsence(m_session->context(), *day, m_absenceGrid->entryOfRow(row));
        // The rebuild must come before rowOfEntry, which can find the new record only once the
        // grid shows it. An entry number of 0 means that nothing was inserted, and the current
        // cell is then left alone.
        m_absenceGrid->rebuild();
        if (at)
            m_absenceGrid->setCurrentCell(m_absenceGrid->rowOfEntry(at), std::max(0, m_absenceGrid->currentColumn()));
    });
    m_deleteRow = edit->addAction(QString::fromUtf8("&L\xC3\xB6schen"));
    connect(m_deleteRow, &QAction::triggered, this, [this] { deleteCurrentRow(); });
    m_wholeSchool = edit->addAction(QStringLiteral("&Ganze Schule"));
    connect(m_wholeSchool, &QAction::triggered, this, [this] {
        TTagesplan* day = m_session->openDay();
        if (!day || m_pages->currentIndex() != MainPage::Absences)
            return;
        m_absenceGrid->finishEditing();
        // Without a current row the first one is used, so that entryOfRow is not asked about row
        // -1.
        if (m_absenceGrid->currentRow() < 0)
            m_absenceGrid->setCurrentCell(0, 0);
        if (MakeWholeSchoolAbsence(m_session->context(), *day, m_absenceGrid->entryOfRow(m_absenceGrid->currentRow())))
            m_absenceGrid->rebuild();
        updateUndo();
    });
    m_copyAbsences = edit->addAction(QStringLiteral("Abwesende vom Vortag kopieren "));
    connect(m_copyAbsences, &QAction::triggered, this, [this] { copyAbsencesFromPreviousDay(); });
    edit->addSeparator();
    // The substitution dialogs opened from the grids.
    for (const char* text : {"Vertretungslehrkraft w\xC3\xA4hlen", "Vertretungsraum w\xC3\xA4hlen", "&Aufsicht einsetzen",
                             "Verlegungs&ketten", "Stunden&tausch", "&Warnungen"})
        disabledAction(edit, QString::fromUtf8(text));

    QMenu* date = m_fullMenu->addMenu(QStringLiteral("Da&tum"));
    m_dateMenu = date;
    m_nextDay = date->addAction(QString::fromUtf8("N\xC3\xA4" "chster Tag"));
    m_previousDay = date->addAction(QStringLiteral("Vortag"));
    m_today = date->addAction(QStringLiteral("Heute"));
    m_changeDate = date->addAction(QString::fromUtf8("Datum \xC3\xA4ndern"));
    connect(m_nextDay, &QAction::triggered, this, [this] { goToDay(DayStep::Next); });
    connect(m_previousDay, &QAction::triggered, this, [this] { goToDay(DayStep::Previous); });
    connect(m_today, &QAction::triggered, this, [this] { goToDay(DayStep::Today); });
    QMenu* switchTo = m_fullMenu->addMenu(QStringLiteral("&Wechseln zu"));
    m_permanent = switchTo->addAction(QStringLiteral("Dauervertretungen"));
    m_daily = switchTo->addAction(QStringLiteral("Tagesvertretungen"));
    // Only the view not shown can be chosen; switchView swaps the two entries after a successful
    // change.
    m_daily->setEnabled(false);
    connect(m_permanent, &QAction::triggered, this, [this] { switchView(true); });
    connect(m_daily, &QAction::triggered, this, [this] { switchView(false); });
    QMenu* extras = m_fullMenu->addMenu(QStringLiteral("E&xtras"));
    disabledAction(extras, QStringLiteral("Einstellungen"));
    m_statistics = extras->addAction(QStringLiteral("&Statistik"));
    connect(m_statistics, &QAction::triggered, this, [this] { openStatistics(); });
    m_teacherStatistics = extras->addAction(QStringLiteral("Export Lehrerstatistik"));
    connect(m_teacherStatistics, &QAction::triggered, this, [this] { exportTeacherStatistics(); });
    m_examPlanner = extras->addAction(QString::fromUtf8("&Pr\xC3\xBC" "fungsaufsichten"));
    connect(m_examPlanner, &QAction::triggered, this, [this] { openExamPlanner(); });
    m_absenceStatistics = extras->addAction(QStringLiteral("Fehltagestatistik"));
    connect(m_absenceStatistics, &QAction::triggered, this, [this] { openAbsenceStatistics(); });
    QMenu* printing = m_fullMenu->addMenu(QStringLiteral("&Drucken"));
    connect(printing->addAction(QStringLiteral("Druckformatdetails")), &QAction::triggered, this,
            [this] { ShowDayLayoutEditor(this, *m_session); });
    QMenu* help = m_fullMenu->addMenu(QStringLiteral("&Hilfe"));
    QAction* manual = help->addAction(QStringLiteral("&Handbuch"));
    manual->setShortcut(QKeySequence(Qt::Key_F1));
    connect(manual, &QAction::triggered, this, [] { ShowManualTopic(kStartHelpPage); });

    QMenu* start = m_startMenu->addMenu(QStringLiteral("&Datei"));
    for (const char* text : {"&Neues Schuljahr", "Schuljahr/Stundenplanorganisation", "Sicherung importieren"})
        disabledAction(start, QString::fromUtf8(text));
    start->addSeparator();
    connect(start->addAction(QStringLiteral("&Beenden")), &QAction::triggered, this, &QWidget::close);
    m_fullMenu->hide();

    // A separate action rather than m_saveAll, because showLockState hides the button but only
    // greys the menu entry. The actions added after it are shared with the menus, so enabling or
    // hiding them once takes effect in both places.
    m_saveAllButton = m_toolBar->addAction(QStringLiteral("Alles speichern"));
    connect(m_saveAllButton, &QAction::triggered, this, [this] { saveAll(); });
    m_toolBar->addAction(m_undo);
    m_toolBar->addAction(m_previousDay);
    m_toolBar->addAction(m_nextDay);
    m_toolBar->addAction(m_today);
    m_datePicker = new QDateEdit(m_toolBar);
    m_datePicker->setObjectName(QStringLiteral("datumpick"));
    m_datePicker->setCalendarPopup(true);
    m_datePicker->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    // A widget in a tool bar is shown and hidden through the action returned here, not through the
    // widget itself; switchView relies on it.
    m_datePickerAction = m_toolBar->addWidget(m_datePicker);
    connect(m_changeDate, &QAction::triggered, m_datePicker, [this] { m_datePicker->setFocus(); });
    // A picked date counts once the picker is left or its calendar closed.
    connect(m_datePicker, &QDateEdit::editingFinished, this, [this] {
        const QDate picked = m_datePicker->date();
        const auto date = EncodeDayNumber(picked.year(), picked.month(), picked.day());
        TTagesplan* day = m_session->openDay();
        // The signal also comes when the picker is left unchanged. Comparing with the date of the
        // open day avoids committing and loading the same day again.
        if (date && day && *date != day->Datum)
            goToDay(DayStep::Given, *date);
    });
}

// Sets m_started before anything else, so that the delayed call from the constructor finds the
// start already done. The lock state is shown once more at the end because Start may have changed
// it.
void TDremola2Haupt::RunStartStep()
{
    m_started = true;
    m_startPanel->setText(QStringLiteral("Vertretungsplan DREMOLA2"));
    // Draws the text at once; an ordinary update would wait for the event loop, which does not run
    // during Start.
    m_startPanel->repaint();
    m_session->Start();
    showDay();
    showLockState(m_session->lock().state());
}

// Switches the whole window between the start panel and the day view, depending on whether the
// session has an open day, then lets showGrids fill the grids. Use this after the day or the view
// changed; showGrids alone is enough if only the contents did.
void TDremola2Haupt::showDay()
{
    const bool open = m_session->openDay() != nullptr;
    m_startPanel->setVisible(!open);
    m_pages->setVisible(open);
    m_toolBar->setVisible(open);
    statusBar()->setVisible(open);
    m_fullMenu->setVisible(open);
    m_startMenu->setVisible(!open);
    if (open) {
        // Opening a day shows its page; nothing of the day is committed by that.
        const QSignalBlocker quiet(m_pages);
        // The stored page may be out of range or name a disabled tab. With the five tabs a stored
        // 7 is clamped to 4, which is one of the disabled pages, so the absences are shown
        // instead.
        const int page = std::clamp(m_session->page(), 0, m_pages->count() - 1);
        m_pages->setCurrentIndex(m_pages->isTabEnabled(page) ? page : MainPage::Absences);
        statusBar()->showMessage(platform::toQString(m_session->planFileName()));
    }
    setWindowTitle(platform::toQString(m_session->Caption()));
    showGrids();
}

// Hands the open day and its column layout to both grids. Without a day they get null pointers and
// the daily layouts. Because the day pointer is fetched anew, this must follow whatever may have
// replaced the open day, or the grids would keep pointing to the old one.
void TDremola2Haupt::showGrids()
{
    TTagesplan* day = m_session->openDay();
    SubstContext* ctx = day ? &m_session->context() : nullptr;
    const bool permanent = day && IsPermanentPlan(m_session->context(), *day);
    const GridLayout& absences =
        m_session->settings().layouts[permanent ? LayoutKind::PermanentAbsences : LayoutKind::DailyAbsences];
    const GridLayout& substitutions =
        m_session->settings().layouts[permanent ? LayoutKind::PermanentSubstitutions : LayoutKind::DailySubstitutions];
    m_absenceGrid->statusChanged = [this](const QString& text) {
        statusBar()->showMessage(text);
        updateUndo();
    };
    // Only the absence grid writes to the status bar; from this one just the occasion is used, to
    // refresh the undo entry.
    m_substitutionGrid->statusChanged = [this](const QString&) { updateUndo(); };
    m_absenceGrid->setDay(ctx, day, absences.codes, absences.widths);
    m_substitutionGrid->setDay(ctx, day, substitutions.codes, substitutions.widths);
    // A permanent plan leaves the picker as it is, since switchView hides it in that view.
    if (day && m_datePicker && !permanent) {
        if (const auto civil = DecodeDayNumber(day->Datum)) {
            const QSignalBlocker quiet(m_datePicker);
            m_datePicker->setDate(QDate(civil->year, civil->month, civil->day));
        }
    }
    // The signal of the tabs may have been blocked in showDay, so the page is recorded here;
    // otherwise the next pageChanged would commit the wrong one.
    m_shownPage = m_pages->currentIndex();
}

// Brings the open day up to date with what was typed on the given page: absences are taken over
// into the plan, on any other page the day is tidied. Does nothing without an open day. Call it
// before the day is left, saved or handed to a dialog.
void TDremola2Haupt::commitPage(int page)
{
    TTagesplan* day = m_session->openDay();
    if (!day)
        return;
    // A cell still being edited is taken over first.
    m_absenceGrid->finishEditing();
    m_substitutionGrid->finishEditing();
    if (page == MainPage::Absences)
        TakeOverAbsences(m_session->context(), *day);
    else
        TidyDay(m_session->context(), *day);
}

// Qt reports the new page when the old one is already gone, so m_shownPage supplies the page to
// commit. Going from the absences to the substitutions first takes over the absences, then records
// the new page and rebuilds both grids, so that the substitutions already show the result.
void TDremola2Haupt::pageChanged(int page)
{
    commitPage(m_shownPage);
    m_shownPage = page;
    m_absenceGrid->rebuild();
    m_substitutionGrid->rebuild();
    if (m_copyAbsences)
        m_copyAbsences->setEnabled(page == MainPage::Absences && !m_session->permanentView());
    // Inserting rows in the middle of the substitutions needs the typing of new lessons.
    m_insertRow->setEnabled(page == MainPage::Absences);
    m_wholeSchool->setEnabled(page == MainPage::Absences);
}

// Commits while the old day is still open, and stores the page so that showDay returns to it with
// the new day. The argument given is passed along for DayStep::Given, where it carries the day
// number.
void TDremola2Haupt::goToDay(DayStep step, std::int32_t given)
{
    commitPage(m_pages->currentIndex());
    m_session->setPage(m_pages->currentIndex());
    m_session->GoToDay(step, given);
    showDay();
}

void TDremola2Haupt::switchView(bool permanent)
{
    commitPage(m_pages->currentIndex());
    const bool switched = permanent ? m_session->ShowPermanentPlan() : m_session->ShowDailyPlan();
    // If the session did not switch, menus and grids stay as they were; only the commit has taken
    // place.
    if (!switched)
        return;
    // Reads the view back from the session instead of trusting the argument, so the menus match
    // what is really shown.
    const bool now = m_session->permanentView();
    m_permanent->setEnabled(!now);
    m_daily->setEnabled(now);
    m_dateMenu->setEnabled(!now);
    for (QAction* a : {m_nextDay, m_previousDay, m_today, m_changeDate})
        a->setVisible(!now);
    m_datePickerAction->setVisible(!now);
    m_copyAbsences->setEnabled(!now && m_pages->currentIndex() == MainPage::Absences);
    showDay();
}

// Called from the grids' callbacks as well as after undo and "Ganze Schule"; the entry's state and
// tool tip come from the session.
void TDremola2Haupt::updateUndo()
{
    if (!m_undo)
        return;
    m_undo->setEnabled(m_session->canUndo());
    m_undo->setToolTip(platform::toQString(m_session->undoHint()));
}

void TDremola2Haupt::undo()
{
    // An open cell editor is closed first, so that its text is part of the data before a step is
    // taken back and cannot be written over the restored state afterwards.
    m_absenceGrid->finishEditing();
    m_substitutionGrid->finishEditing();
    if (m_session->Undo()) {
        m_absenceGrid->rebuild();
        m_substitutionGrid->rebuild();
    }
    updateUndo();
}

// Deletes the current record of the active grid in three steps: PrepareRowDeletion examines it, a
// refusal ends the matter with a warning, and a question must be answered with yes. Only then does
// DeleteDayRow change the day.
void TDremola2Haupt::deleteCurrentRow()
{
    TTagesplan* day = m_session->openDay();
    const int page = m_pages->currentIndex();
    if (!day || (page != MainPage::Absences && page != MainPage::Substitutions))
        return;
    DayGrid* grid = page == MainPage::Absences ? m_absenceGrid : m_substitutionGrid;
    grid->finishEditing();
    // Looked up after the editing has ended, so that the number fits the records as they are now.
    // 0 stands for a row without a record.
    const std::size_t entry = grid->entryOfRow(grid->currentRow());
    if (!entry)
        return;
    SubstContext& ctx = m_session->context();
    const RowDeletion deletion = PrepareRowDeletion(ctx, *day, entry);
    if (!deletion.refusal.empty()) {
        ShowWarning(deletion.refusal);
        return;
    }
    if (!deletion.question.empty() && !ConfirmYesNo(deletion.question))
        return;
    DeleteDayRow(ctx, *day, entry);
    grid->rebuild();
}

// Offers the absences of the preceding school day for copying. It needs a daily plan with a
// timetable, because the timetable determines which day counts as the previous school day; a date
// of 0 means there is none.
void TDremola2Haupt::copyAbsencesFromPreviousDay()
{
    TTagesplan* day = m_session->openDay();
    SubstContext& ctx = m_session->context();
    if (!day || !day->Plan || IsPermanentPlan(ctx, *day))
        return;
    const std::int32_t sourceDate = PreviousSchoolDayFor(ctx, *day->Plan, day->Datum);
    if (!sourceDate)
        return;
    // The handle keeps the source day available while the dialog works with it. The inner block
    // destroys the dialog before the handle is released.
    DayHandle source = GetDayPlan(ctx, sourceDate);
    if (!source)
        return;
    TidyDay(ctx, *day);
    {
        Tkopierform dialog(this, ctx, *day, *source, m_session->settingsFile());
        platform::dialogs().modal({"Tkopierform", &dialog, [&dialog] { return dialog.exec(); }});
    }
    source.release();
    m_absenceGrid->rebuild();
}

// Shows the yellow panel with the explaining lines for every state but Owner and sets the save
// actions accordingly. The null checks allow calls before the session is complete.
void TDremola2Haupt::showLockState(int state)
{
    if (!m_readOnlyPanel)
        return;
    const bool owner = state == LockState::Owner;
    if (!owner) {
        QString text;
        for (const std::string& line : LockStateLines(state))
            text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + platform::toQString(line);
        m_readOnlyPanel->setPlainText(text);
    }
    m_readOnlyPanel->setVisible(!owner);
    // Saving needs both the lock and a session outside the sandbox mode. While the session is
    // still being built, only the lock counts.
    const bool canSave = owner && !(m_session && m_session->context().Sandkastenmodus);
    if (m_saveAllButton)
        m_saveAllButton->setVisible(canSave);
    if (m_saveAll)
        m_saveAll->setEnabled(canSave);
}

void TDremola2Haupt::saveAll()
{
    commitPage(m_pages->currentIndex());
    m_session->SaveAll();
    showGrids();
}

// Runs the statistics window on the tidied day and afterwards repairs what it may have changed:
// the limit date of the extra work and the open day itself.
void TDremola2Haupt::openStatistics()
{
    TTagesplan* day = m_session->openDay();
    if (!day)
        return;
    SubstContext& ctx = m_session->context();
    commitPage(m_pages->currentIndex());
    // commitPage tidies the day only when another page than the absences is active, so it is done
    // here for either case.
    TidyDay(ctx, *day);
    // Kept by value, because the day behind the pointer may have been replaced when the window
    // closes.
    const std::int32_t date = day->Datum;
    // The statistics window reads the detail sections: the changed days go there first.
    SaveChangedDaysStatistics(ctx);
    {
        Tmehr_edit window(this, ctx, m_session->statistics(), m_session->statisticsFile(), m_session->settingsFile(),
                          *day);
        platform::dialogs().modal({"Tmehr_edit", &window, [&window] { return window.exec(); }});
    }
    day = m_session->openDay();
    if (day && !IsPermanentPlan(ctx, *day)) {
        TMehrarbeitsstatistik& stat = m_session->statistics();
        // The limit must lie after the working date. With a working date of 45000 a limit of 44990
        // or 45000 becomes 45001, while 45001 stays. The new limit is set before the day's extra
        // work is rebuilt, and a permanent plan is left out.
        if (stat.BisDatum <= ctx.Arbeitsdatum) {
            stat.BisDatum = ctx.Arbeitsdatum + 1;
            RebuildDayExtraWork(ctx, *day, true);
        }
    }
    // If the window left no day or a different one open, the current day is opened again before
    // the grids take up its pointer.
    if (!day || day->Datum != date)
        m_session->OpenCurrentDay();
    showGrids();
}

void TDremola2Haupt::exportTeacherStatistics()
{
    TTagesplan* day = m_session->openDay();
    if (!day)
        return;
    commitPage(m_pages->currentIndex());
    // The files come from the detail sections, which the save of all data brings up to date.
    m_session->SaveAll();
    {
        TFormLStatExport dialog(this, m_session->context(), m_session->statisticsFile(), m_session->settingsFile(),
                                m_session->context().Arbeitsdatum);
        platform::dialogs().modal({"TFormLStatExport", &dialog, [&dialog] { return dialog.exec(); }});
    }
    // The grids are set up only here, after the dialog, which also covers a change of the open day
    // by the save.
    showGrids();
}

void TDremola2Haupt::openExamPlanner()
{
    TTagesplan* day = m_session->openDay();
    if (!day)
        return;
    SubstContext& ctx = m_session->context();
    commitPage(m_pages->currentIndex());
    // The date is compared after the dialog to notice that another day is open; the old pointer
    // must not be used for that.
    const std::int32_t date = day->Datum;
    {
        TPrauf window(this, ctx, m_session->settings(), m_session->settingsFile(), *day);
        platform::dialogs().modal({"TPrauf", &window, [&window] { return window.exec(); }});
    }
    // The planner wrote into the day records of the exam dates, perhaps into the open one.
    day = m_session->openDay();
    if (!day || day->Datum != date)
        m_session->OpenCurrentDay();
    showGrids();
}

void TDremola2Haupt::openAbsenceStatistics()
{
    TTagesplan* day = m_session->openDay();
    if (!day)
        return;
    SubstContext& ctx = m_session->context();
    commitPage(m_pages->currentIndex());
    TidyDay(ctx, *day);
    const std::int32_t date = day->Datum;
    {
        TFehltagestatistik window(this, ctx, m_session->settingsFile(), m_session->startDate());
        platform::dialogs().modal({"TFehltagestatistik", &window, [&window] { return window.exec(); }});
    }
    // Collecting went through the day cache; the open day is taken up again.
    day = m_session->openDay();
    if (!day || day->Datum != date)
        m_session->OpenCurrentDay();
    showGrids();
}

// Heartbeat of the lock. If it leaves a takeover pending, the faster retry timer is started; the
// check for a running timer keeps its interval from beginning anew. Modal dialogs run an event
// loop of their own, so both timers go on during them.
void TDremola2Haupt::LockTimerTick()
{
    m_session->LockTick();
    if (m_session->lock().takeoverPending() && !m_takeoverRetry->isActive())
        m_takeoverRetry->start();
}

// Never refuses to close. The work is done for the first close event only, since m_closed is set
// before anything else, and later events are merely accepted.
void TDremola2Haupt::closeEvent(QCloseEvent* event)
{
    if (!m_closed) {
        m_closed = true;
        // Both timers stop first, so that no tick reaches the session during or after Shutdown.
        m_lockTimer->stop();
        m_takeoverRetry->stop();
        // Cells, page and placement have to be stored before Shutdown, which ends the session they
        // are written to. The window is hidden before that call, so it does not stand there
        // unresponsive while the session finishes.
        commitPage(m_pages->currentIndex());
        m_session->setPage(m_pages->currentIndex());
        SaveFormPlacement(m_session->settingsFile(), *this, "Haupt");
        hide();
        m_session->Shutdown();
    }
    event->accept();
}

} // namespace korva
