// The main window: construction with its pages and grids, the start step, showing the open
// day and committing its pages, day navigation, the permanent plan, saving, the lock panel and
// timer, and closing.
#include "substui/qt_substitution_main_window.h"

#include "plandata/form_placement.h"
#include "plandata/message_boxes.h"
#include "plandata/program_settings.h"
#include "planviews/qt_plan_fonts.h"
#include "platform/cp1252.h"
#include "platform/dialog_service.h"
#include "platform/qt_folder_dialog.h"
#include "platform/qt_text.h"
#include "substdata/day_numbers.h"
#include "substdata/day_records.h"
#include "substdata/extra_work.h"
#include "substdialogs/qt_freed_teachers_window.h"
#include "substdialogs/qt_coupling_panel.h"
#include "substdialogs/extra_work_page_model.h"
#include "substdialogs/qt_extra_work_page.h"
#include "substdialogs/qt_extra_plan_window.h"
#include "substui/qt_day_grids.h"
#include "substdialogs/qt_relocation_chain_window.h"
#include "printing/page_metrics.h"
#include "printing/printing_services.h"
#include "printing/qt_print.h"
#include "printing/qt_protocol_print.h"
#include "planviews/view_services.h"
#include "substui/qt_options_dialog.h"
#include "substui/qt_plan_organisation.h"
#include "substui/qt_subst_file_choice.h"
#include "substpublish/html_export_logic.h"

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
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace korva {

namespace {

ScreenSize screenSize()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    const QRect area = screen->availableGeometry();
    return {area.width(), area.height()};
}

} // namespace

TDremola2Haupt::TDremola2Haupt(const std::filesystem::path& programFolder, SessionEnvironment environment)
{
    setWindowTitle(QStringLiteral("Dremola2"));
    resize(1000, 680);
    // Every window's "Drucken" of its protocol lines goes to the program's printer.
    viewServices().printProtocol = [](const std::vector<std::string>& lines) { PrintProtocol(lines); };
    // The chain window's "Gewichte ..." opens the options on their weights.
    SetChainWeightsEditor([this](QWidget* owner) {
        if (m_session)
            ShowOptionsDialog(owner, *m_session, true);
    });
    // A print into a PDF file proposes the data folder, where the day's files lie.
    printingServices().documentFolder = [this] {
        return m_session ? m_session->context().Optionen.vtpfad : std::filesystem::path();
    };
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
    m_freeText = new QPlainTextEdit(m_pages);
    m_freeText->setObjectName(QStringLiteral("freitext"));
    m_pages->addTab(m_freeText, QStringLiteral("&Freier Text"));
    m_extraWork = new ExtraWorkPage(m_pages);
    m_pages->addTab(m_extraWork, QStringLiteral("&Mehrarbeit"));
    m_secondText = new QPlainTextEdit(m_pages);
    m_secondText->setObjectName(QStringLiteral("freitext2"));
    m_pages->addTab(m_secondText, QStringLiteral("&Zweiter Text"));
    const auto open = [this](std::size_t entry, char code, const QRect& cell) {
        return openDialogFromGrid(entry, code, cell);
    };
    m_substitutionGrid->openDialog = open;
    m_absenceGrid->multipleChoice = [this] { return m_session->settings().flag("Optionen", "Mehrfach"); };
    // A dragged column is kept in the layout of the view in force.
    const auto keepLayout = [this](bool absences) {
        return [this, absences](const std::string& codes, const std::vector<std::int16_t>& widths) {
            TTagesplan* day = m_session->openDay();
            const bool permanent = day && IsPermanentPlan(m_session->context(), *day);
            const std::size_t kind = absences ? (permanent ? LayoutKind::PermanentAbsences : LayoutKind::DailyAbsences)
                                              : (permanent ? LayoutKind::PermanentSubstitutions
                                                           : LayoutKind::DailySubstitutions);
            m_session->settings().layouts[kind] = {codes, widths};
        };
    };
    m_absenceGrid->layoutChanged = keepLayout(true);
    m_substitutionGrid->layoutChanged = keepLayout(false);
    m_coupling = new CouplingPanelWidget(m_substitutionGrid);
    m_coupling->changed = [this] {
        m_substitutionGrid->rebuild();
        updateCouplingPanel();
        updateUndo();
    };
    m_coupling->searchSubstitute = [this](std::size_t entry, const QRect& cell) {
        searchSubstitute(entry, cell);
        updateCouplingPanel();
    };
    m_coupling->hidePanel = [this] {
        m_session->settings().setValue("Optionen", "Kopplungspanel", 0);
        updateCouplingPanel();
    };
    m_coupling->showWarnings = [](const SubstitutionWarnings& warnings) {
        const std::string text = FormatSubstitutionWarnings(warnings);
        if (!text.empty())
            platform::dialogs().message({text, {}, platform::MessageIcon::Warning});
    };
    connect(m_substitutionGrid, &QTableWidget::currentCellChanged, this, [this] {
        updateCouplingPanel();
        updateEntryCommands();
    });
    // "&Ganze Schule" makes sense only on a row that names nobody yet.
    connect(m_absenceGrid, &QTableWidget::currentCellChanged, this, [this] { updateWholeSchool(); });
    m_substitutionGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_substitutionGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const QModelIndex index = m_substitutionGrid->indexAt(at);
        if (index.isValid())
            m_substitutionGrid->setCurrentCell(index.row(), index.column());
        if (QMenu* menu = substitutionPopup())
            menu->popup(m_substitutionGrid->viewport()->mapToGlobal(at));
    });
    m_absenceGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_absenceGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const QModelIndex index = m_absenceGrid->indexAt(at);
        if (index.isValid())
            m_absenceGrid->setCurrentCell(index.row(), index.column());
        if (QMenu* menu = absencePopup())
            menu->popup(m_absenceGrid->viewport()->mapToGlobal(at));
    });
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int page) { pageChanged(page); });
    m_pages->hide();
    layout->addWidget(m_pages, 1);
    setCentralWidget(central);

    m_toolBar = addToolBar(QStringLiteral("Werkzeuge"));
    m_toolBar->setMovable(false);
    // The output buttons get a row of their own, so that both rows fit a small screen.
    addToolBarBreak();
    m_outputBar = addToolBar(QStringLiteral("Ausgabe"));
    m_outputBar->setMovable(false);
    buildMenus();
    // The printer is there from the start, so that the first print already takes the layout's
    // page and orientation.
    ProgramPrinter();
    ReadPrinterMetrics();
    m_toolBar->hide();
    m_outputBar->hide();
    // The status bar's panels: the absences and the substitutions of the day (each grid counts
    // its own rows), then the timetable file.
    m_absenceCount = new QLabel(statusBar());
    m_absenceCount->setObjectName(QStringLiteral("abwzahl"));
    m_substitutionCount = new QLabel(statusBar());
    m_substitutionCount->setObjectName(QStringLiteral("vertzahl"));
    m_planFileLabel = new QLabel(statusBar());
    statusBar()->addWidget(m_absenceCount);
    statusBar()->addWidget(m_substitutionCount);
    statusBar()->addWidget(m_planFileLabel, 1);
    statusBar()->hide();

    environment.programFolder = programFolder;
    environment.screen = screenSize();
    environment.modalOpen = [] { return QApplication::activeModalWidget() != nullptr; };
    environment.showLockState = [this](int state) { showLockState(state); };
    environment.dataReloaded = [this] {
        // The page in front stays; it shows the data read again.
        m_session->setPage(m_pages->currentIndex());
        showDay();
    };
    environment.retrySaveElsewhere = [this](const std::string& failureText) { return retrySaveElsewhere(failureText); };
    environment.chooseDataFolder = [](std::string& folder) { return platform::SelectFolderOrProgramFolder(folder); };
    environment.chooseTimetableFile = [this](std::string& file) {
        const QString chosen = ChooseSubstFile(this, "Stundenplanwahl", QStringLiteral("Stundenplandatei"),
                                               QStringLiteral("Stundenplandatei (*.bal)"), platform::toQString(file),
                                               false, "bal", true);
        if (chosen.isEmpty())
            return false;
        file = platform::fromQString(chosen);
        return true;
    };
    environment.commitEdits = [this] {
        if (m_session && m_session->openDay())
            commitTyping(m_pages->currentIndex());
    };
    m_session = std::make_unique<Dremola2Session>(std::move(environment));
    // A scrambled FTP password of an older settings file leaves it at once for the keychain.
    if (const std::string refused = MoveScrambledFtpPasswords(m_session->settingsFile()); !refused.empty())
        ShowWarning(refused);
    RestoreFormPlacement(m_session->settingsFile(), *this, "Haupt");
    applyBrowserChoice();
    updatePrintButtons();

    m_lockTimer = new QTimer(this);
    m_lockTimer->setInterval(kLockHeartbeatSeconds * 1000);
    connect(m_lockTimer, &QTimer::timeout, this, [this] { LockTimerTick(); });
    m_lockTimer->start();
    // A takeover that waits for a modal dialog is tried again soon after it closed.
    m_takeoverRetry = new QTimer(this);
    m_takeoverRetry->setInterval(1000);
    connect(m_takeoverRetry, &QTimer::timeout, this, [this] {
        m_session->lock().RetryTakeover();
        if (!m_session->lock().takeoverPending())
            m_takeoverRetry->stop();
    });
    showLockState(m_session->lock().state());
    m_freed = new Tvertanst(this, &m_session->settingsFile());
    m_freed->hide();
    QTimer::singleShot(10, this, [this] {
        if (!m_started)
            RunStartStep();
    });
}

TDremola2Haupt::~TDremola2Haupt()
{
    SetChainWeightsEditor({});
    printingServices().documentFolder = {};
}

void TDremola2Haupt::RunStartStep()
{
    m_started = true;
    m_startPanel->setText(QStringLiteral("Vertretungsplan DREMOLA2"));
    m_startPanel->repaint();
    m_session->Start([this] { ShowPlanOrganisation(this, *m_session, OrganisationMode::AtStart); });
    showDay();
    showLockState(m_session->lock().state());
    // Without a usable data folder nothing can be saved until another one is chosen.
    if (m_session->dataFolderUnusable())
        runOptions(false);
}

void TDremola2Haupt::showDay()
{
    const bool open = m_session->openDay() != nullptr;
    m_startPanel->setVisible(!open);
    m_pages->setVisible(open);
    m_toolBar->setVisible(open);
    m_outputBar->setVisible(open);
    if (open && !m_fittedToToolBar)
        fitToToolBar();
    statusBar()->setVisible(open);
    m_fullMenu->setVisible(open);
    m_startMenu->setVisible(!open);
    if (open) {
        // Opening a day shows its page; nothing of the day is committed by that.
        const QSignalBlocker quiet(m_pages);
        const int page = std::clamp(m_session->page(), 0, m_pages->count() - 1);
        m_pages->setCurrentIndex(m_pages->isTabEnabled(page) ? page : MainPage::Absences);
        m_planFileLabel->setText(platform::toQString(m_session->planFileName()));
    }
    setWindowTitle(platform::toQString(m_session->Caption()));
    showGrids();
    updateFreedTeachers();
}

void TDremola2Haupt::fitToToolBar()
{
    // Wide enough for the whole tool bar, the sort buttons of the substitution page included,
    // as far as the screen allows.
    m_fittedToToolBar = true;
    for (QAction* a : m_sortButtons)
        a->setVisible(true);
    // The bar spans the window; a little more than its hint covers the window's frame.
    const int frame = m_toolBar->style()->pixelMetric(QStyle::PM_ToolBarFrameWidth);
    const int wanted = std::max(m_toolBar->sizeHint().width(), m_outputBar->sizeHint().width()) + 2 * frame + 8;
    for (QAction* a : m_sortButtons)
        a->setVisible(m_pages->currentIndex() == MainPage::Substitutions);
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const int room = screen ? screen->availableGeometry().width() : wanted;
    if (width() < wanted)
        resize(std::min(wanted, room), height());
}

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
        m_absenceCount->setText(text);
        updateUndo();
        updateWholeSchool();
    };
    m_substitutionGrid->statusChanged = [this](const QString& text) {
        m_substitutionCount->setText(text);
        updateUndo();
    };
    m_absenceGrid->setDay(ctx, day, absences.codes, absences.widths);
    m_substitutionGrid->setDay(ctx, day, substitutions.codes, substitutions.widths);
    m_extraWork->setDay(ctx, day);
    // Extra work is counted on school days only.
    m_pages->setTabVisible(MainPage::ExtraWork, !permanent);
    if (day && m_datePicker && !permanent) {
        if (const auto civil = DecodeDayNumber(day->Datum)) {
            const QSignalBlocker quiet(m_datePicker);
            m_datePicker->setDate(QDate(civil->year, civil->month, civil->day));
        }
    }
    m_shownPage = m_pages->currentIndex();
    if (m_shownPage == MainPage::FreeText || m_shownPage == MainPage::SecondText)
        showFreeText(m_shownPage);
    // A day opened on a page shows that page's tools, as entering it does.
    if (day)
        showPageTools(m_shownPage);
}

void TDremola2Haupt::commitPage(int page)
{
    TTagesplan* day = m_session->openDay();
    if (!day)
        return;
    commitTyping(page);
    // The column widths the planner set are kept in the layout of the view in force.
    if (page == MainPage::Absences || page == MainPage::Substitutions) {
        const bool absences = page == MainPage::Absences;
        const bool permanent = IsPermanentPlan(m_session->context(), *day);
        const std::size_t kind = absences ? (permanent ? LayoutKind::PermanentAbsences : LayoutKind::DailyAbsences)
                                          : (permanent ? LayoutKind::PermanentSubstitutions
                                                       : LayoutKind::DailySubstitutions);
        GridLayout& layout = m_session->settings().layouts[kind];
        const DayGrid* grid = absences ? m_absenceGrid : m_substitutionGrid;
        if (static_cast<int>(layout.codes.size()) == grid->columnCount())
            layout.widths = grid->columnWidths();
    }
    if (page == MainPage::Absences) {
        TakeOverAbsences(m_session->context(), *day);
        // A new absence may have taken a chosen substitute away from his entry.
        if (!IsPermanentPlan(m_session->context(), *day))
            m_substitutionGrid->checkSubstitutes();
    } else if (page == MainPage::ExtraWork) {
        // A row the planner typed but gave no plus or minus is dropped by the tidying; say so.
        if (const std::string lost = DescribeExtraWorkRecordsWithoutValue(*day); !lost.empty())
            ShowWarning("Zeilen ohne \"Mehr\" oder \"Minder\" werden entfernt:" + lost);
    }
    TidyDay(m_session->context(), *day);
    // Whatever was edited on the page (on the absence page also the conflicts solved after it)
    // may have earned or cost extra work.
    if (!IsPermanentPlan(m_session->context(), *day))
        RebuildDayExtraWork(m_session->context(), *day, true);
}

void TDremola2Haupt::commitTyping(int page)
{
    TTagesplan* day = m_session->openDay();
    if (!day)
        return;
    // A cell still being edited is taken over first.
    m_absenceGrid->finishEditing();
    m_substitutionGrid->finishEditing();
    if (page == MainPage::FreeText || page == MainPage::SecondText) {
        QPlainTextEdit* memo = page == MainPage::FreeText ? m_freeText : m_secondText;
        std::vector<std::string> lines;
        const QString text = memo->toPlainText();
        if (!text.isEmpty())
            for (const QString& line : text.split(QLatin1Char('\n')))
                lines.push_back(platform::fromQString(line));
        StoreFreeText(*day, page == MainPage::FreeText ? 1 : 2, lines);
    }
}

void TDremola2Haupt::showFreeText(int page)
{
    TTagesplan* day = m_session->openDay();
    QPlainTextEdit* memo = page == MainPage::FreeText ? m_freeText : m_secondText;
    QStringList lines;
    if (day)
        for (const std::string& line : FreeTextLines(*day, page == MainPage::FreeText ? 1 : 2))
            lines << platform::toQString(line);
    // The screen font of the free text; its tables line up with blanks.
    memo->setFont(FixedPitchDisplayFont(programState().Fonts.freitextF));
    memo->setPlainText(lines.join(QLatin1Char('\n')));
    memo->setFocus();
}

void TDremola2Haupt::showPageTools(int page)
{
    if (m_copyAbsences)
        m_copyAbsences->setEnabled(page == MainPage::Absences && !m_session->permanentView());
    m_insertRow->setEnabled(page == MainPage::Absences || page == MainPage::Substitutions);
    m_deleteRow->setEnabled(page == MainPage::Absences || page == MainPage::Substitutions || page == MainPage::ExtraWork);
    const bool substitutions = page == MainPage::Substitutions;
    m_sortMenu->setEnabled(substitutions);
    for (QAction* a : m_sortButtons)
        a->setVisible(substitutions);
    m_split->setVisible(substitutions);
    m_merge->setVisible(substitutions);
}

void TDremola2Haupt::pageChanged(int page)
{
    commitPage(m_shownPage);
    m_shownPage = page;
    if (page == MainPage::FreeText || page == MainPage::SecondText)
        showFreeText(page);
    m_absenceGrid->rebuild();
    m_substitutionGrid->rebuild();
    showPageTools(page);
    // Showing the substitutions checks the substitutes against what the day holds now.
    if (page == MainPage::Substitutions)
        m_substitutionGrid->checkSubstitutes();
    updateEntryCommands();
    m_wholeSchool->setEnabled(page == MainPage::Absences);
    if (page == MainPage::ExtraWork)
        if (TTagesplan* day = m_session->openDay()) {
            // The page lists what the day's entries earn now, period by period.
            RebuildDayExtraWork(m_session->context(), *day, true);
            SortExtraWorkRecords(*day);
        }
    m_extraWork->rebuild();
    updateFreedTeachers();
    updateCouplingPanel();
}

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
    if (!switched)
        return;
    const bool now = m_session->permanentView();
    m_permanent->setEnabled(!now);
    m_daily->setEnabled(now);
    m_dateMenu->setEnabled(!now);
    for (QAction* a : {m_nextDay, m_previousDay, m_today, m_changeDate})
        a->setVisible(!now);
    m_datePickerAction->setVisible(!now);
    // The last room bookings belong to a dated day; the permanent plan has none.
    if (m_lastRoomsAction)
        m_lastRoomsAction->setVisible(!now);
    m_copyAbsences->setEnabled(!now && m_pages->currentIndex() == MainPage::Absences);
    showDay();
}

void TDremola2Haupt::updateUndo()
{
    if (!m_undo)
        return;
    m_undo->setEnabled(m_session->canUndo());
    m_undo->setToolTip(platform::toQString(m_session->undoHint()));
}

void TDremola2Haupt::showLockState(int state)
{
    if (!m_readOnlyPanel)
        return;
    const bool owner = state == LockState::Owner;
    if (!owner) {
        QString text;
        // The lock names the cause of a failed write; before the session exists only the state.
        const std::vector<std::string> lines =
            m_session && m_session->lock().state() == state ? m_session->lock().StateLines() : LockStateLines(state);
        for (const std::string& line : lines)
            text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + platform::toQString(line);
        m_readOnlyPanel->setPlainText(text);
    }
    m_readOnlyPanel->setVisible(!owner);
    const bool canSave = owner && !(m_session && m_session->context().Sandkastenmodus);
    if (m_saveAllButton)
        m_saveAllButton->setVisible(canSave);
    for (QAction* command : m_writingCommands)
        command->setEnabled(canSave);
}

void TDremola2Haupt::saveAll()
{
    commitPage(m_pages->currentIndex());
    runAutomaticHtmlExports();
    m_session->SaveAll();
    showGrids();
}

bool TDremola2Haupt::retrySaveElsewhere(const std::string& failureText)
{
    // The failure and the question in one box.
    if (!m_session || !ConfirmYesNo(failureText + "\r\nWollen Sie die Speicherung auf einem anderen Pfad versuchen?"))
        return false;
    SubstContext& ctx = m_session->context();
    std::string chosen = platform::cp1252::fromUtf8(m_session->settings().configuredDataFolder.string());
    if (!platform::SelectFolderOrProgramFolder(chosen))
        return true; // the same folder once more
    const std::filesystem::path target = std::filesystem::path(platform::cp1252::toUtf8(chosen)) / "";
    // The lock moves with the data: the other folder is claimed before this one is left.
    const int state = m_session->lock().MoveToFolder(target);
    if (state != LockState::Owner) {
        ShowWarning(m_session->lock().ClaimRefusalText(state));
        return true;
    }
    m_session->settings().configuredDataFolder = target;
    ctx.Optionen.vtpfad = target;
    return true;
}

void TDremola2Haupt::applyBrowserChoice()
{
    // The manual code reads the program-wide flag; the substitution planner keeps it among its
    // options.
    programState().Settings.BrowserIntern = m_session->settings().flag("Optionen", "BrowserIntern");
    m_internalBrowser->setChecked(programState().Settings.BrowserIntern);
    m_defaultBrowser->setChecked(!programState().Settings.BrowserIntern);
}

void TDremola2Haupt::LockTimerTick()
{
    m_session->LockTick();
    if (m_session->lock().takeoverPending() && !m_takeoverRetry->isActive())
        m_takeoverRetry->start();
}

void TDremola2Haupt::closeEvent(QCloseEvent* event)
{
    if (!m_closed) {
        m_closed = true;
        m_freed->SavePlacement();
        m_freed->hide();
        // The plan windows hold day records; they go before the data does.
        for (Tplan_v*& window : m_planWindows) {
            delete window;
            window = nullptr;
        }
        m_lockTimer->stop();
        m_takeoverRetry->stop();
        commitPage(m_pages->currentIndex());
        if (m_session->context().MayWriteSharedData())
            runAutomaticHtmlExports();
        m_session->setPage(m_pages->currentIndex());
        SaveFormPlacement(m_session->settingsFile(), *this, "Haupt");
        hide();
        m_session->Shutdown();
    }
    event->accept();
}

const char* TDremola2Haupt::currentHelpPage() const
{
    if (!m_session->openDay())
        return kStartHelpPage;
    switch (m_pages->currentIndex()) {
    case MainPage::Absences: return "v_abwesende.html";
    case MainPage::Substitutions: return "v_vertretungen_seite.html";
    case MainPage::ExtraWork: return "v_vertretung_mehrarbeit.html";
    default: return "v_freier_text.html";
    }
}

} // namespace korva
