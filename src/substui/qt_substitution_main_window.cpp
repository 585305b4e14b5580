#include "substui/qt_substitution_main_window.h"

#include "plandata/form_placement.h"
#include "plandata/ini_file.h"
#include "plandata/message_boxes.h"
#include "plandata/program_settings.h"
#include "planviews/qt_manual_window.h"
#include "platform/cp1252.h"
#include "platform/project_version.h"
#include "platform/dialog_service.h"
#include "platform/qt_folder_dialog.h"
#include "platform/qt_text.h"
#include "substdata/day_numbers.h"
#include "substdata/day_files.h"
#include "substdata/day_records.h"
#include "substdata/exam_days.h"
#include "substdata/extra_work.h"
#include "substdata/statistics.h"
#include "substdata/timetables.h"
#include "substdata/day_lessons.h"
#include "substdata/presence_tests.h"
#include "substdialogs/qt_freed_teachers_window.h"
#include "substdialogs/qt_coupling_panel.h"
#include "substdialogs/qt_extra_work_page.h"
#include "substdialogs/qt_extra_plan_window.h"
#include "planviews/qt_selection_window.h"
#include "substdialogs/qt_instead_lesson_dialog.h"
#include "substdialogs/qt_supervision_choice.h"
#include "substdialogs/qt_substitute_teacher_choice.h"
#include "substdialogs/qt_substitute_room_choice.h"
#include "substui/qt_absence_copy.h"
#include "substui/qt_backup_import.h"
#include "substui/qt_day_grids.h"
#include "substui/qt_day_layout_editor.h"
#include "substui/qt_day_print.h"
#include "substui/qt_subst_layout_assistant.h"
#include "substdialogs/qt_diagnosis_window.h"
#include "substdialogs/qt_relocation_chain_window.h"
#include "substdialogs/qt_changed_rooms_window.h"
#include "printing/page_metrics.h"
#include "printing/print_menu.h"
#include "printing/qt_print_menu_editor.h"
#include "printing/qt_print.h"
#include "substui/qt_subst_file_choice.h"
#include "substui/qt_teacher_statistics_export.h"
#include "substui/qt_extra_work_statistics_window.h"
#include "substui/qt_options_dialog.h"
#include "substui/qt_plan_organisation.h"
#include "substui/qt_timetable_change.h"
#include "substui/qt_wish_list.h"
#include "substui/qt_absence_statistics_window.h"
#include "substui/qt_exam_planner.h"
#include "substpublish/html_export_logic.h"
#include "substpublish/qt_day_mail.h"
#include "substpublish/qt_html_export.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QDateEdit>
#include <QDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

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

// A row made by a lesson swap (and not taken from the permanent plan) is changed through the
// swap window, never by choosing its teacher.
bool isSwapRow(const TVertretungseintrag& e)
{
    return (e.Flags & (EntryFlag::Swap | EntryFlag::FromPermanentPlan)) == EntryFlag::Swap;
}

// The entry a dialog worked on, found again by its slot, absent teacher and class: the dialog
// may have added or removed rows before it.
std::size_t entryAgain(const TTagesplan& day, std::size_t index, const TVertretungseintrag& before)
{
    if (index >= 1 && index <= day.EintragZahl) {
        const TVertretungseintrag& e = day.Eintraege[index];
        if (e.Slot == before.Slot && e.Lehrer == before.Lehrer && e.Klasse == before.Klasse)
            return index;
    }
    TVertretungseintrag pattern;
    pattern.Slot = before.Slot;
    pattern.Lehrer = before.Lehrer;
    pattern.Klasse = before.Klasse;
    pattern.Raum = before.Raum;
    pattern.Flags = before.Flags & (EntryFlag::Absence | EntryFlag::WholeSchool | EntryFlag::Supervision |
                                    EntryFlag::SpecialHour | EntryFlag::Exam);
    pattern.Stundenmaske = before.Stundenmaske;
    return FindEntryByPattern(day, pattern);
}

// The spare row the substitution grid keeps for typing is no entry for a dialog: its searches
// and the rows it adds would see it. The grid adds it again when it is rebuilt.
void dropSpareRow(SubstContext& ctx, TTagesplan& day)
{
    const std::size_t last = day.EintragZahl;
    if (last == 0)
        return;
    const bool used = day.Eintraege[last].isAbsence() ? IsAbsenceEntryUsed(day, last) : IsSubstitutionEntryUsed(day, last);
    if (!used)
        RemoveLastDayEntry(ctx, day);
}

// `TABoutForm` of the substitution planner: its title and the date of the program file.
void showSubstitutionAboutBox(QWidget* owner)
{
    QDialog box(owner);
    box.setObjectName(QStringLiteral("ABoutForm"));
    box.setWindowTitle(QStringLiteral("Dremola2"));
    auto* layout = new QVBoxLayout(&box);
    auto* title = new QLabel(QStringLiteral("Dremola2"), &box);
    title->setObjectName(QStringLiteral("Label1"));
    QFont big = title->font();
    big.setPointSize(20);
    big.setBold(true);
    title->setFont(big);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    layout->addWidget(new QLabel(QString::fromUtf8("Vertretungsplanprogramm f\xC3\xBCr Schulen"), &box));
    const QFileInfo program(QCoreApplication::applicationFilePath());
    auto* date = new QLabel(QStringLiteral("vom  ") + program.lastModified().toString(QStringLiteral("dd.MM.yyyy")), &box);
    date->setObjectName(QStringLiteral("Label5"));
    layout->addWidget(date);
    // The version the program gives Qt, which is the project's.
    auto* version = new QLabel(QStringLiteral("Build-Version: ") + QString::fromStdString(platform::projectVersionText()), &box);
    version->setObjectName(QStringLiteral("Label7"));
    layout->addWidget(version);
    auto* ok = new QPushButton(QStringLiteral("&OK"), &box);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &box, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    platform::dialogs().modal({"TABoutForm", &box, [&box] { return box.exec(); }});
}

// Short captions keep the whole bar on a small screen; the hints give the full names (the
// menus keep them too).
void setShortCaption(QAction* action, const QString& caption)
{
    action->setToolTip(action->text().remove(QLatin1Char('&')));
    action->setIconText(caption);
}

} // namespace

TDremola2Haupt::TDremola2Haupt(const std::filesystem::path& programFolder, SessionEnvironment environment)
{
    setWindowTitle(QStringLiteral("Dremola2"));
    resize(1000, 680);
    // The chain window's "Gewichte ..." opens the options on their weights.
    SetChainWeightsEditor([this](QWidget* owner) {
        if (m_session)
            ShowOptionsDialog(owner, *m_session, true);
    });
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

TDremola2Haupt::~TDremola2Haupt() { SetChainWeightsEditor({}); }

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

    const QList<QAction*> fileWriting = buildFileMenu();
    QMenu* edit = m_fullMenu->addMenu(QStringLiteral("&Bearbeiten"));
    buildRowCommands(edit);
    buildSubstitutionCommands(edit);
    buildDateAndPlanMenus();
    buildExtrasAndHelpMenus();
    buildStartMenu(fileWriting);
    buildDayToolBar();
    buildPageToolButtons();
}

// The file menu; returns its commands that rewrite the data folder.
QList<QAction*> TDremola2Haupt::buildFileMenu()
{
    QMenu* file = m_fullMenu->addMenu(QStringLiteral("&Datei"));
    m_saveAll = file->addAction(QStringLiteral("Alles &speichern"));
    connect(m_saveAll, &QAction::triggered, this, [this] { saveAll(); });
    file->addSeparator();
    QAction* newYear = file->addAction(QStringLiteral("Neues Schuljahr"));
    connect(newYear, &QAction::triggered, this, [this] { runOrganisationCommand(Organisation::NewYear); });
    QAction* schoolYear = file->addAction(QStringLiteral("Schuljahr/Stundenplanorganisation"));
    connect(schoolYear, &QAction::triggered, this, [this] { runOrganisationCommand(Organisation::SchoolYear); });
    m_timetableChange = file->addAction(QStringLiteral("Stundenplanwechsel"));
    connect(m_timetableChange, &QAction::triggered, this, [this] { runOrganisationCommand(Organisation::Change); });
    file->addSeparator();
    m_backupExport = file->addAction(QStringLiteral("Sicherung zum Export"));
    connect(m_backupExport, &QAction::triggered, this, [this] { runOrganisationCommand(Organisation::Export); });
    m_backupImport = file->addAction(QStringLiteral("Sicherung importieren"));
    connect(m_backupImport, &QAction::triggered, this, [this] { runOrganisationCommand(Organisation::Import); });
    m_sandboxImport = file->addAction(QStringLiteral("Sicherung in separaten Ordner importieren (Sandkasten)"));
    connect(m_sandboxImport, &QAction::triggered, this, [this] { runOrganisationCommand(Organisation::Sandbox); });
    m_closeSandbox = file->addAction(QString::fromUtf8("Sandkasten schlie\xC3\x9F" "en"));
    m_closeSandbox->setEnabled(false);
    connect(m_closeSandbox, &QAction::triggered, this, [this] { runOrganisationCommand(Organisation::CloseSandbox); });
    file->addSeparator();
    connect(file->addAction(QStringLiteral("&Beenden")), &QAction::triggered, this, &QWidget::close);
    return {m_saveAll, newYear, schoolYear, m_timetableChange, m_backupImport};
}

// Undo and the rows of the absence and substitution grids.
void TDremola2Haupt::buildRowCommands(QMenu* edit)
{
    m_undo = edit->addAction(QString::fromUtf8("R\xC3\xBC" "ckg\xC3\xA4ngig"));
    m_undo->setShortcut(QKeySequence(Qt::ALT | Qt::Key_U));
    connect(m_undo, &QAction::triggered, this, [this] { undo(); });
    m_insertRow = edit->addAction(QString::fromUtf8("&Einf\xC3\xBCgen"));
    connect(m_insertRow, &QAction::triggered, this, [this] {
        TTagesplan* day = m_session->openDay();
        if (!day)
            return;
        if (m_pages->currentIndex() == MainPage::Substitutions) {
            // A blank entry before the current row for a lesson typed by hand; a full day says so.
            m_substitutionGrid->finishEditing();
            const int row = std::max(0, m_substitutionGrid->currentRow());
            const std::size_t at = CountAbsenceRows(*day) + static_cast<std::size_t>(row) + 1;
            if (InsertDayEntry(m_session->context(), *day, std::min<std::size_t>(at, day->EintragZahl + 1u))) {
                m_substitutionGrid->rebuild();
                m_substitutionGrid->setCurrentCell(row, std::max(0, m_substitutionGrid->currentColumn()));
            }
            return;
        }
        if (m_pages->currentIndex() != MainPage::Absences)
            return;
        m_absenceGrid->finishEditing();
        const int row = std::max(0, m_absenceGrid->currentRow());
        const std::size_t at = InsertBlankAbsence(m_session->context(), *day, m_absenceGrid->entryOfRow(row));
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
        if (m_absenceGrid->currentRow() < 0)
            m_absenceGrid->setCurrentCell(0, 0);
        if (MakeWholeSchoolAbsence(m_session->context(), *day, m_absenceGrid->entryOfRow(m_absenceGrid->currentRow())))
            m_absenceGrid->rebuild();
        updateUndo();
    });
    m_copyAbsences = edit->addAction(QStringLiteral("Abwesende vom Vortag kopieren "));
    connect(m_copyAbsences, &QAction::triggered, this, [this] { copyAbsencesFromPreviousDay(); });
}

void TDremola2Haupt::buildSubstitutionCommands(QMenu* edit)
{
    edit->addSeparator();
    // The substitution dialogs opened from the grids.
    m_chooseTeacher = edit->addAction(QString::fromUtf8("Vertretungslehrkraft w\xC3\xA4hlen"));
    m_chooseTeacher->setShortcut(QKeySequence(Qt::ALT | Qt::Key_L));
    connect(m_chooseTeacher, &QAction::triggered, this, [this] {
        // A swap row is changed in the swap window only (a double click in its teacher cell).
        TTagesplan* day = m_session->openDay();
        const std::size_t entry = currentSubstitutionEntry();
        if (!day || entry < 1 || entry > day->EintragZahl || isSwapRow(day->Eintraege[entry]))
            return;
        const int row = m_substitutionGrid->currentRow();
        searchSubstitute(entry, m_substitutionGrid->cellRect(row, std::max(0, m_substitutionGrid->currentColumn())));
    });
    m_chooseRoom = edit->addAction(QString::fromUtf8("Vertretungsraum w\xC3\xA4hlen"));
    connect(m_chooseRoom, &QAction::triggered, this, [this] {
        const int row = m_substitutionGrid->currentRow();
        vtr_fenster(currentSubstitutionEntry(), m_substitutionGrid->cellRect(row, std::max(0, m_substitutionGrid->currentColumn())));
    });
    m_supervision = edit->addAction(QStringLiteral("&Aufsicht einsetzen"));
    m_supervision->setEnabled(false);
    connect(m_supervision, &QAction::triggered, this, [this] {
        if (m_pages->currentIndex() != MainPage::Substitutions)
            return;
        const int row = m_substitutionGrid->currentRow();
        vta_fenster(currentSubstitutionEntry(), m_substitutionGrid->cellRect(row, std::max(0, m_substitutionGrid->currentColumn())));
    });
    m_mark = edit->addAction(QStringLiteral("Markieren"));
    connect(m_mark, &QAction::triggered, this, [this] {
        TTagesplan* day = m_session->openDay();
        if (day && ToggleEntryMark(*day, currentSubstitutionEntry())) {
            m_substitutionGrid->rebuild();
            updateCouplingPanel();
        }
    });
    m_mark->setShortcut(QKeySequence(Qt::Key_F7));
    m_unmarkAll = edit->addAction(QStringLiteral("Alle Markierungen aufheben"));
    m_unmarkAll->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F7));
    connect(m_unmarkAll, &QAction::triggered, this, [this] {
        if (TTagesplan* day = m_session->openDay()) {
            ClearEntryMarks(*day);
            m_substitutionGrid->rebuild();
            updateCouplingPanel();
        }
    });
    // In the substitution grid F7 marks the row and Shift+F7 takes all marks away.
    auto* markKey = new QShortcut(QKeySequence(Qt::Key_F7), m_substitutionGrid);
    markKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(markKey, &QShortcut::activated, m_mark, &QAction::trigger);
    auto* unmarkKey = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F7), m_substitutionGrid);
    unmarkKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(unmarkKey, &QShortcut::activated, m_unmarkAll, &QAction::trigger);
    // Sorting the substitutions and the addendum ("Neu") marks with their print switches.
    QMenu* sort = edit->addMenu(QStringLiteral("&Sortieren"));
    m_sortMenu = sort;
    const std::pair<const char*, int> sortItems[] = {
        {"nach &Stunden", 1},
        {"nach &Klassen", 2},
        {"nach zu vertretenden &Lehrkr\xC3\xA4" "ften", 3},
        {"nach &Vertretungslehrkr\xC3\xA4" "ften", 4},
        {"nach zu vertretenden R\xC3\xA4umen", 5},
        {"nach Vertretungs&r\xC3\xA4umen", 6},
    };
    for (const auto& [text, order] : sortItems)
        connect(sort->addAction(QString::fromUtf8(text)), &QAction::triggered, this,
                [this, order = order] { sortSubstitutions(order); });
    // Splitting a coupled lesson's entry by its classes and merging it back.
    m_split = edit->addAction(QStringLiteral("Einheit &splitten"));
    m_merge = edit->addAction(QString::fromUtf8("Einheit wieder &zusammenf\xC3\xBChren"));
    for (QAction* a : {m_split, m_merge}) {
        a->setEnabled(false);
        connect(a, &QAction::triggered, this, [this] { splitOrMergeCurrent(); });
    }
    m_resetAddenda = edit->addAction(QString::fromUtf8("&Nachtrag zur\xC3\xBC" "cksetzen"));
    connect(m_resetAddenda, &QAction::triggered, this, [this] {
        TTagesplan* day = m_session->openDay();
        if (!day)
            return;
        m_absenceGrid->finishEditing();
        m_substitutionGrid->finishEditing();
        ResetAddendumMarks(*day);
        m_absenceGrid->rebuild();
        m_substitutionGrid->rebuild();
    });
    m_warnings = edit->addAction(QStringLiteral("&Warnungen"));
    connect(m_warnings, &QAction::triggered, this, [this] {
        TTagesplan* day = m_session->openDay();
        if (!day)
            return;
        commitPage(m_pages->currentIndex());
        platform::dialogs().message({SubstituteWarningsSummary(m_session->context(), *day), {},
                                     platform::MessageIcon::Information});
    });
}

void TDremola2Haupt::buildDateAndPlanMenus()
{
    QMenu* date = m_fullMenu->addMenu(QStringLiteral("Da&tum"));
    m_dateMenu = date;
    m_nextDay = date->addAction(QString::fromUtf8("N\xC3\xA4" "chster Tag"));
    m_previousDay = date->addAction(QStringLiteral("Vortag"));
    m_today = date->addAction(QStringLiteral("Heute"));
    m_changeDate = date->addAction(QString::fromUtf8("Datum \xC3\xA4ndern"));
    connect(m_nextDay, &QAction::triggered, this, [this] { goToDay(DayStep::Next); });
    connect(m_previousDay, &QAction::triggered, this, [this] { goToDay(DayStep::Previous); });
    connect(m_today, &QAction::triggered, this, [this] { goToDay(DayStep::Today); });
    // The day keys work on every page, the grids and the text pages alike.
    m_previousDay->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Left));
    m_nextDay->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Right));
    m_today->setShortcut(QKeySequence(Qt::ALT | Qt::Key_0));
    for (QAction* a : {m_previousDay, m_nextDay, m_today})
        a->setShortcutContext(Qt::WindowShortcut);
    QMenu* plans = m_fullMenu->addMenu(QStringLiteral("&Plan"));
    const std::pair<const char*, PlanCommand> planItems[] = {
        {"in &bisheriges Fenster", PlanCommand::Previous},
        {"in &weiteres Fenster", PlanCommand::Further},
        {"Alle Pl\xC3\xA4ne der betroffenen Kopplung", PlanCommand::Coupling},
        {"Alle Lehrkr\xC3\xA4" "fte der Klasse", PlanCommand::TeachersOfClass},
        {"Alle Klassen der Lehrkraft", PlanCommand::ClassesOfTeacher},
    };
    for (const auto& [text, command] : planItems)
        connect(plans->addAction(QString::fromUtf8(text)), &QAction::triggered, this,
                [this, command = command] { Plan1Click(command); });
    QMenu* switchTo = m_fullMenu->addMenu(QStringLiteral("&Wechseln zu"));
    m_permanent = switchTo->addAction(QStringLiteral("Dauervertretungen"));
    m_daily = switchTo->addAction(QStringLiteral("Tagesvertretungen"));
    m_daily->setEnabled(false);
    connect(m_permanent, &QAction::triggered, this, [this] { switchView(true); });
    connect(m_daily, &QAction::triggered, this, [this] { switchView(false); });
}

void TDremola2Haupt::buildExtrasAndHelpMenus()
{
    QMenu* extras = m_fullMenu->addMenu(QStringLiteral("E&xtras"));
    m_options = extras->addAction(QStringLiteral("&Einstellungen"));
    connect(m_options, &QAction::triggered, this, [this] { runOptions(false); });
    m_wishList = extras->addAction(QStringLiteral("Wunschliste"));
    connect(m_wishList, &QAction::triggered, this, [this] { runWishList(0); });
    m_plannedWork = extras->addAction(QString::fromUtf8("Planm\xC3\xA4\xC3\x9Fige Mehrarbeit/Minderarbeit"));
    connect(m_plannedWork, &QAction::triggered, this, [this] { runWishList(1); });
    m_statistics = extras->addAction(QStringLiteral("&Statistik"));
    connect(m_statistics, &QAction::triggered, this, [this] { openStatistics(); });
    m_teacherStatistics = extras->addAction(QStringLiteral("Export Lehrerstatistik"));
    connect(m_teacherStatistics, &QAction::triggered, this, [this] { exportTeacherStatistics(); });
    m_examPlanner = extras->addAction(QString::fromUtf8("&Pr\xC3\xBC" "fungsaufsichten"));
    connect(m_examPlanner, &QAction::triggered, this, [this] { openExamPlanner(); });
    m_absenceStatistics = extras->addAction(QStringLiteral("Fehltagestatistik"));
    connect(m_absenceStatistics, &QAction::triggered, this, [this] { openAbsenceStatistics(); });
    m_dayMail = extras->addAction(QStringLiteral("Mailversand"));
    connect(m_dayMail, &QAction::triggered, this, [this] { openDayMail(); });
    QMenu* printing = m_fullMenu->addMenu(QStringLiteral("&Drucken"));
    buildAnalysisAndPrintCommands(extras, printing);
    connect(printing->addAction(QStringLiteral("Druckformatdetails")), &QAction::triggered, this,
            [this] { ShowDayLayoutEditor(this, *m_session); });
    QMenu* help = m_fullMenu->addMenu(QStringLiteral("&Hilfe"));
    m_contents = help->addAction(QStringLiteral("&Inhalt"));
    connect(m_contents, &QAction::triggered, this, [] { ShowManualTopic(kStartHelpPage); });
    // F1 explains the page in front.
    m_currentPageHelp = help->addAction(QStringLiteral("zur &aktuellen Seite"));
    m_currentPageHelp->setShortcut(QKeySequence(Qt::Key_F1));
    connect(m_currentPageHelp, &QAction::triggered, this, [this] { ShowManualTopic(currentHelpPage()); });
    // Where the manual is shown; the choice is kept in vertret0.ini.
    help->addSeparator();
    auto* browsers = new QActionGroup(help);
    m_internalBrowser = help->addAction(QStringLiteral("Interner Browser"));
    m_defaultBrowser = help->addAction(QStringLiteral("Standardbrowser"));
    for (QAction* a : {m_internalBrowser, m_defaultBrowser}) {
        a->setCheckable(true);
        browsers->addAction(a);
        connect(a, &QAction::triggered, this, [this, internal = a == m_internalBrowser] {
            m_session->settings().setValue("Optionen", "BrowserIntern", internal ? 1 : 0);
            applyBrowserChoice();
        });
    }
    help->addSeparator();
    m_version = help->addAction(QStringLiteral("Version"));
    connect(m_version, &QAction::triggered, this, [this] { showSubstitutionAboutBox(this); });
}

// The short menu shown before a day is open.
void TDremola2Haupt::buildStartMenu(const QList<QAction*>& fileWriting)
{
    QMenu* start = m_startMenu->addMenu(QStringLiteral("&Datei"));
    QAction* startNewYear = start->addAction(QStringLiteral("&Neues Schuljahr"));
    connect(startNewYear, &QAction::triggered, this, [this] { runOrganisationCommand(Organisation::NewYear); });
    QAction* startSchoolYear = start->addAction(QStringLiteral("Schuljahr/Stundenplanorganisation"));
    connect(startSchoolYear, &QAction::triggered, this, [this] { runOrganisationCommand(Organisation::SchoolYear); });
    QAction* startImport = start->addAction(QStringLiteral("Sicherung importieren"));
    connect(startImport, &QAction::triggered, this, [this] { runOrganisationCommand(Organisation::Import); });
    // These rewrite the data folder: they are offered only while this workstation may save.
    m_writingCommands = fileWriting;
    m_writingCommands << startNewYear << startSchoolYear << startImport;
    start->addSeparator();
    connect(start->addAction(QStringLiteral("&Beenden")), &QAction::triggered, this, &QWidget::close);
    m_fullMenu->hide();
}

void TDremola2Haupt::buildDayToolBar()
{
    // The tool bar in the order of the day's work: saving, rows, the day and its date, the
    // plans, then the analyses; the date comes early, so that a narrow window moves the
    // analyses into the overflow menu before it. Printing, its switches and the HTML exports
    // are the second row.
    m_saveAllButton = m_toolBar->addAction(QStringLiteral("Alles speichern"));
    connect(m_saveAllButton, &QAction::triggered, this, [this] { saveAll(); });
    m_toolBar->addAction(m_deleteRow);
    m_toolBar->addAction(m_insertRow);
    setShortCaption(m_deleteRow, QString::fromUtf8("\xE2\x88\x92"));
    setShortCaption(m_insertRow, QStringLiteral("+"));
    m_toolBar->addAction(m_previousDay);
    m_toolBar->addAction(m_today);
    m_toolBar->addAction(m_nextDay);
    setShortCaption(m_previousDay, QString::fromUtf8("\xE2\x97\x80"));
    setShortCaption(m_nextDay, QString::fromUtf8("\xE2\x96\xB6"));
    m_datePicker = new QDateEdit(m_toolBar);
    m_datePicker->setObjectName(QStringLiteral("datumpick"));
    m_datePicker->setCalendarPopup(true);
    m_datePicker->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    m_datePickerAction = m_toolBar->addWidget(m_datePicker);
    QAction* morePlans = m_toolBar->addAction(QStringLiteral("weiteren Plan einblenden"));
    morePlans->setObjectName(QStringLiteral("pl_alt1"));
    setShortCaption(morePlans, QStringLiteral("Plan+"));
    connect(morePlans, &QAction::triggered, this, [this] { Plan1Click(PlanCommand::Button); });
    // Printer and preview of the first four print-menu entries; their hints name the entry.
    for (int k = 1; k <= kPrintButtonPairs; ++k) {
        const QString suffix = k == 1 ? QString() : QString::number(k);
        QAction* print = m_outputBar->addAction(QStringLiteral("D%1").arg(k));
        print->setObjectName(QStringLiteral("Druckbutton") + suffix);
        connect(print, &QAction::triggered, this, [this, k] { printMenuEntry(k, DayOutput::Printer); });
        QAction* preview = m_outputBar->addAction(QStringLiteral("V%1").arg(k));
        preview->setObjectName(QStringLiteral("Vorschaubutton") + suffix);
        connect(preview, &QAction::triggered, this, [this, k] { printMenuEntry(k, DayOutput::Preview); });
        m_printButtons << print << preview;
    }
    // "N" and "F" are the tool buttons of the two print switches of the menu "&Drucken".
    for (auto [text, menuAction] : {std::pair{"N", m_onlyAdditions}, std::pair{"F", m_highlightAdditions}}) {
        if (!menuAction)
            continue;
        QAction* button = m_outputBar->addAction(QString::fromLatin1(text));
        button->setObjectName(QString::fromLatin1(text[0] == 'N' ? "Nachspeedbutton" : "NachfettSpeedButton"));
        button->setCheckable(true);
        button->setToolTip(menuAction->toolTip());
        connect(button, &QAction::toggled, menuAction, &QAction::setChecked);
        connect(menuAction, &QAction::toggled, button, [this, button, menuAction = menuAction](bool on) {
            const QSignalBlocker quiet(button);
            button->setChecked(on);
            button->setToolTip(menuAction->toolTip());
            Q_UNUSED(this);
        });
    }
    // "R" resets the "Neu" marks after asking.
    m_resetAddendaButton = m_outputBar->addAction(QStringLiteral("R"));
    m_resetAddendaButton->setToolTip(QString::fromUtf8("Nachtr\xC3\xA4ge zur\xC3\xBC" "cksetzen"));
    connect(m_resetAddendaButton, &QAction::triggered, this, [this] {
        if (m_session->openDay() &&
            ConfirmYesNo("Sollen wirklich alle \"N\" in der Spalte \"Neu\" zur\xFC" "ckgesetzt werden?"))
            m_resetAddenda->trigger();
    });
}

// The weights, the substitution page's sort buttons, the analyses and undo; the date picker's commands.
void TDremola2Haupt::buildPageToolButtons()
{
    m_weightsButton = m_toolBar->addAction(QStringLiteral("Gewichte"));
    m_weightsButton->setIconText(QStringLiteral("Gew."));
    m_weightsButton->setToolTip(QStringLiteral("Gewichtung der Kriterien"));
    connect(m_weightsButton, &QAction::triggered, this, [this] { runOptions(true); });
    // The sort buttons belong to the substitution page.
    const std::tuple<const char*, const char*, int> sortButtons[] = {
        {"Sortieren nach Stunden", "Std", 1},
        {"Sortieren nach Klassen", "Kl", 2},
        {"Sortieren nach Lehrkr\xC3\xA4" "ften", "Lk", 3},
    };
    for (const auto& [text, caption, order] : sortButtons) {
        QAction* a = m_toolBar->addAction(QString::fromUtf8(text));
        setShortCaption(a, QString::fromLatin1(caption));
        connect(a, &QAction::triggered, this, [this, order = order] { sortSubstitutions(order); });
        a->setVisible(false);
        m_sortButtons << a;
    }
    m_toolBar->addAction(m_diagnosisAction);
    m_diagnosisAction->setIconText(QStringLiteral("D"));
    m_toolBar->addAction(m_warnings);
    setShortCaption(m_warnings, QStringLiteral("Warn."));
    m_outputBar->addAction(m_allHtmlExports);
    // Its hint names the step it would take back.
    m_toolBar->addAction(m_undo);
    m_undo->setIconText(QString::fromUtf8("\xE2\x86\xB6"));
    connect(m_changeDate, &QAction::triggered, m_datePicker, [this] { m_datePicker->setFocus(); });
    // A picked date counts once the picker is left or its calendar closed.
    connect(m_datePicker, &QDateEdit::editingFinished, this, [this] {
        // The message about a refused date takes the focus from the picker, which then
        // finishes its editing once more with the same date: that is no second request.
        if (m_pickingDate)
            return;
        const QDate picked = m_datePicker->date();
        const auto date = EncodeDayNumber(picked.year(), picked.month(), picked.day());
        TTagesplan* day = m_session->openDay();
        if (date && day && *date != day->Datum) {
            m_pickingDate = true;
            goToDay(DayStep::Given, *date);
            m_pickingDate = false;
        }
    });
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
    } else {
        TidyDay(m_session->context(), *day);
    }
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
    memo->setPlainText(lines.join(QLatin1Char('\n')));
    memo->setFocus();
}

void TDremola2Haupt::pageChanged(int page)
{
    commitPage(m_shownPage);
    m_shownPage = page;
    if (page == MainPage::FreeText || page == MainPage::SecondText)
        showFreeText(page);
    m_absenceGrid->rebuild();
    m_substitutionGrid->rebuild();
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
    // Showing the substitutions checks the substitutes against what the day holds now.
    if (substitutions)
        m_substitutionGrid->checkSubstitutes();
    updateEntryCommands();
    m_wholeSchool->setEnabled(page == MainPage::Absences);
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

void TDremola2Haupt::undo()
{
    m_absenceGrid->finishEditing();
    m_substitutionGrid->finishEditing();
    const std::int32_t shown = m_session->openDay() ? m_session->openDay()->Datum : 0;
    if (m_session->Undo()) {
        if (m_session->openDay() && m_session->openDay()->Datum != shown)
            showDay();
        m_absenceGrid->rebuild();
        m_substitutionGrid->rebuild();
        m_extraWork->rebuild();
        // The page of the entry taken back comes to the front with its row.
        if (const std::size_t e = m_session->undoneEntry(); e && m_session->openDay()) {
            const bool absence = m_session->openDay()->Eintraege[e].isAbsence();
            DayGrid* grid = absence ? m_absenceGrid : m_substitutionGrid;
            m_pages->setCurrentIndex(absence ? MainPage::Absences : MainPage::Substitutions);
            if (const int row = grid->rowOfEntry(e); row >= 0)
                grid->setCurrentCell(row, std::max(0, grid->currentColumn()));
        }
    }
    updateUndo();
}

void TDremola2Haupt::deleteCurrentRow()
{
    TTagesplan* day = m_session->openDay();
    const int page = m_pages->currentIndex();
    if (day && page == MainPage::ExtraWork) {
        deleteExtraWorkRecord(*day);
        updateUndo();
        return;
    }
    if (!day || (page != MainPage::Absences && page != MainPage::Substitutions))
        return;
    DayGrid* grid = page == MainPage::Absences ? m_absenceGrid : m_substitutionGrid;
    grid->finishEditing();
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
    if (grid == m_substitutionGrid)
        m_substitutionGrid->checkSubstitutes();
    grid->rebuild();
}

void TDremola2Haupt::deleteExtraWorkRecord(TTagesplan& day)
{
    const int row = m_extraWork->currentRow();
    if (row < 0 || static_cast<std::size_t>(row) >= day.MehrarbeitZahl)
        return;
    const std::size_t index = static_cast<std::size_t>(row) + 1;
    const TMehrarbeitseintrag& record = day.Mehrarbeit[index];
    // Records made from the day's substitutions and cancelled lessons go with their entries.
    if ((record.Flags & ExtraWorkFlag::KindMask) != ExtraWorkFlag::KindManual) {
        ShowWarning("Kann nicht gel\xF6scht werden.");
        return;
    }
    std::string question;
    if (record.Lehrer)
        question += ExtraWorkCellText(day, index, ExtraWorkColumn::Teacher) + " ";
    if (record.Slot)
        question += ExtraWorkCellText(day, index, ExtraWorkColumn::Period) + ". Stunde ";
    if (record.Flags & ExtraWorkFlag::Plus)
        question += "Mehrarbeit ";
    if (record.Flags & ExtraWorkFlag::Minus)
        question += "Minderarbeit ";
    if (!ConfirmYesNo(question + "\r\nWirklich l\xF6schen?"))
        return;
    RemoveExtraWorkRecord(m_session->context(), day, index);
    m_extraWork->rebuild();
    m_extraWork->setCurrentCell(std::min(row, m_extraWork->rowCount() - 1), std::max(0, m_extraWork->currentColumn()));
}

void TDremola2Haupt::sortSubstitutions(int order)
{
    TTagesplan* day = m_session->openDay();
    if (!day || m_pages->currentIndex() != MainPage::Substitutions)
        return;
    m_substitutionGrid->finishEditing();
    const std::size_t found = SortSubstitutions(m_session->context(), *day, order, currentSubstitutionEntry());
    m_substitutionGrid->rebuild();
    const int row = found ? m_substitutionGrid->rowOfEntry(found) : m_substitutionGrid->rowCount() - 1;
    m_substitutionGrid->setCurrentCell(std::max(0, row), std::max(0, m_substitutionGrid->currentColumn()));
}

void TDremola2Haupt::splitOrMergeCurrent()
{
    TTagesplan* day = m_session->openDay();
    const std::size_t e = currentSubstitutionEntry();
    if (!day || !e || m_pages->currentIndex() != MainPage::Substitutions)
        return;
    // The page is committed first; tidying may move the entry, which is found again by content.
    const TVertretungseintrag wanted = day->Eintraege[e];
    commitPage(MainPage::Substitutions);
    const std::size_t at = FindMatchingEntry(*day, wanted);
    if (at)
        SplitOrMergeEntry(m_session->context(), *day, at);
    updateUndo();
    m_substitutionGrid->rebuild();
    updateCouplingPanel();
    updateEntryCommands();
}

void TDremola2Haupt::updateWholeSchool()
{
    TTagesplan* day = m_session->openDay();
    const std::size_t e = m_absenceGrid->entryOfRow(m_absenceGrid->currentRow());
    if (!day || !e || !m_wholeSchool || m_pages->currentIndex() != MainPage::Absences)
        return;
    const TVertretungseintrag& x = day->Eintraege[e];
    m_wholeSchool->setEnabled(!x.Lehrer && !x.Klasse && !x.Raum && !x.has(EntryFlag::WholeSchool));
}

void TDremola2Haupt::updateEntryCommands()
{
    // "&Aufsicht" names what it would do with the row; the split items follow the entry.
    TTagesplan* day = m_session->openDay();
    const bool substitutions = m_pages->currentIndex() == MainPage::Substitutions;
    const std::size_t e = substitutions ? currentSubstitutionEntry() : 0;
    const SubstitutionPopup state = day && e ? PrepareSubstitutionPopup(*day, e) : SubstitutionPopup{};
    m_supervision->setEnabled(state.supervisionVisible);
    if (state.supervisionVisible)
        m_supervision->setText(platform::toQString(state.supervisionCaption));
    m_split->setEnabled(state.splitVisible);
    m_merge->setEnabled(state.mergeVisible);
}

void TDremola2Haupt::copyAbsencesFromPreviousDay()
{
    TTagesplan* day = m_session->openDay();
    SubstContext& ctx = m_session->context();
    if (!day || !day->Plan || IsPermanentPlan(ctx, *day))
        return;
    const std::int32_t sourceDate = PreviousSchoolDayFor(ctx, *day->Plan, day->Datum);
    if (!sourceDate)
        return;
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
        ShowWarning(SaveRefusalText(state));
        return true;
    }
    m_session->settings().configuredDataFolder = target;
    ctx.Optionen.vtpfad = target;
    return true;
}

void TDremola2Haupt::runDayWindow(bool tidy, const std::function<void(TTagesplan&)>& run,
                                  const std::function<void(TTagesplan&)>& afterwards)
{
    TTagesplan* day = m_session->openDay();
    if (!day)
        return;
    SubstContext& ctx = m_session->context();
    commitPage(m_pages->currentIndex());
    if (tidy)
        TidyDay(ctx, *day);
    const std::int32_t date = day->Datum;
    run(*day);
    // The window may have gone through the day cache: the day that was open is taken up again.
    day = m_session->openDay();
    if (day && afterwards)
        afterwards(*day);
    if (!day || day->Datum != date)
        m_session->OpenCurrentDay();
    showGrids();
}

void TDremola2Haupt::openStatistics()
{
    SubstContext& ctx = m_session->context();
    runDayWindow(
        true,
        [&](TTagesplan& day) {
            // The statistics window reads the detail sections: the changed days go there first.
            SaveChangedDaysStatistics(ctx);
            Tmehr_edit window(this, ctx, m_session->statistics(), m_session->statisticsFile(),
                              m_session->settingsFile(), day);
            platform::dialogs().modal({"Tmehr_edit", &window, [&window] { return window.exec(); }});
        },
        [&](TTagesplan& day) {
            if (IsPermanentPlan(ctx, day))
                return;
            TMehrarbeitsstatistik& stat = m_session->statistics();
            if (stat.BisDatum <= ctx.Arbeitsdatum) {
                stat.BisDatum = ctx.Arbeitsdatum + 1;
                RebuildDayExtraWork(ctx, day, true);
            }
        });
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
    showGrids();
}

void TDremola2Haupt::runOrganisationCommand(Organisation command)
{
    if (m_session->openDay())
        commitPage(m_pages->currentIndex());
    switch (command) {
    case Organisation::Change: ShowTimetableChange(this, *m_session); break;
    case Organisation::SchoolYear: ShowPlanOrganisation(this, *m_session, OrganisationMode::Organisation); break;
    case Organisation::NewYear: ShowPlanOrganisation(this, *m_session, OrganisationMode::NewSchoolYear); break;
    case Organisation::Export: RunBackupExport(this, *m_session); break;
    case Organisation::Import: RunBackupImport(this, *m_session, false); break;
    case Organisation::Sandbox: RunBackupImport(this, *m_session, true); break;
    case Organisation::CloseSandbox: RunCloseSandbox(*m_session); break;
    }
    const bool sandbox = m_session->sandboxOpen();
    m_closeSandbox->setEnabled(sandbox);
    m_sandboxImport->setEnabled(!sandbox);
    showDay();
    showLockState(m_session->lock().state());
}

void TDremola2Haupt::runOptions(bool weightsOnly)
{
    if (m_session->openDay())
        commitPage(m_pages->currentIndex());
    ShowOptionsDialog(this, *m_session, weightsOnly);
    applyBrowserChoice();
    showDay();
}

void TDremola2Haupt::applyBrowserChoice()
{
    // The manual code reads the program-wide flag; the substitution planner keeps it among its
    // options.
    Settings.BrowserIntern = m_session->settings().flag("Optionen", "BrowserIntern");
    m_internalBrowser->setChecked(Settings.BrowserIntern);
    m_defaultBrowser->setChecked(!Settings.BrowserIntern);
}

void TDremola2Haupt::runWishList(int page)
{
    if (!m_session->openDay())
        return;
    commitPage(m_pages->currentIndex());
    ShowWishList(this, *m_session, page);
    showDay();
}

void TDremola2Haupt::openExamPlanner()
{
    // The planner writes into the day records of the exam dates, perhaps into the open one.
    runDayWindow(false, [this](TTagesplan& day) {
        TPrauf window(this, m_session->context(), m_session->settings(), m_session->settingsFile(), day);
        platform::dialogs().modal({"TPrauf", &window, [&window] { return window.exec(); }});
    });
}

void TDremola2Haupt::openAbsenceStatistics()
{
    runDayWindow(true, [this](TTagesplan&) {
        TFehltagestatistik window(this, m_session->context(), m_session->settingsFile(), m_session->startDate());
        platform::dialogs().modal({"TFehltagestatistik", &window, [&window] { return window.exec(); }});
    });
}

HtmlFrame TDremola2Haupt::htmlFrame()
{
    const SubstitutionSettings& settings = m_session->settings();
    HtmlFrame frame;
    frame.doctype = settings.htmlDoctype;
    frame.head = settings.htmlKopf;
    frame.body = settings.htmlBody;
    return frame;
}

void TDremola2Haupt::openHtmlExport()
{
    SubstContext& ctx = m_session->context();
    runDayWindow(true, [&](TTagesplan& day) {
        if (!day.Plan)
            return;
        // The month fields print the payable balances.
        BalanceAllTeacherMonths(m_session->statistics());
        Tftpclient window(this, ctx, *day.Plan, m_session->settingsFile(), htmlFrame(), &m_session->statisticsFile());
        platform::dialogs().modal({"Tftpclient", &window, [&window] { return window.exec(); }});
    });
}

void TDremola2Haupt::runAllHtmlExports()
{
    SubstContext& ctx = m_session->context();
    runDayWindow(true, [&](TTagesplan& day) {
        if (!day.Plan)
            return;
        BalanceAllTeacherMonths(m_session->statistics());
        const std::string failure =
            RunAllHtmlExports(this, ctx, *day.Plan, m_session->settingsFile(), htmlFrame(), &m_session->statisticsFile());
        // The button always reports, so that the planner knows the exports are out.
        platform::dialogs().message(
            {failure.empty() ? std::string("Die HTML-Datei(en) wurden erzeugt.\r\nDie n\xF6tigen FTP-\xDC" "bertragungen "
                                           "war erfolgreich.")
                             : "Beim Erstellen der HTML-Exporte wurde ein Fehler festgestellt.\r\n" + failure,
             {}, platform::MessageIcon::Warning});
    });
}

void TDremola2Haupt::runAutomaticHtmlExports()
{
    TTagesplan* day = m_session->openDay();
    if (!day || !day->Plan || !m_session->settings().flag("Optionen", "AutoFtp"))
        return;
    TidyDay(m_session->context(), *day);
    BalanceAllTeacherMonths(m_session->statistics());
    const std::string failure = RunAllHtmlExports(this, m_session->context(), *day->Plan, m_session->settingsFile(),
                                                  htmlFrame(), &m_session->statisticsFile());
    if (!failure.empty())
        platform::dialogs().message({"Beim Erstellen der HTML-Exporte wurde ein Fehler festgestellt.\r\n" + failure, {},
                                     platform::MessageIcon::Warning});
}

void TDremola2Haupt::openDayMail()
{
    runDayWindow(false, [this](TTagesplan& day) {
        TEPost2 dialog(this, m_session->context(), day, m_session->settingsFile());
        platform::dialogs().modal({"TEPost2", &dialog, [&dialog] { return dialog.exec(); }});
    });
}

int TDremola2Haupt::mailTeacherOfCurrentCell() const
{
    TTagesplan* day = m_session->openDay();
    const std::size_t e = currentSubstitutionEntry();
    if (!day || !e || !day->Plan || IsPermanentPlan(m_session->context(), *day))
        return 0;
    const char code = m_substitutionGrid->codeOfColumn(m_substitutionGrid->currentColumn());
    const TVertretungseintrag& entry = day->entry(e);
    const int teacher = code == 'L' ? entry.Lehrer : code == 'l' ? entry.Vertreter : 0;
    if (teacher <= 0)
        return 0;
    const std::vector<std::string> addresses = ReadDayMailAddresses(m_session->settingsFile(), *day->Plan);
    return static_cast<std::size_t>(teacher) < addresses.size() && !addresses[static_cast<std::size_t>(teacher)].empty()
               ? teacher
               : 0;
}

void TDremola2Haupt::mailFromSubstitutionRow()
{
    const int teacher = mailTeacherOfCurrentCell();
    TTagesplan* day = m_session->openDay();
    if (teacher <= 0 || !day)
        return;
    commitPage(m_pages->currentIndex());
    if (!MailDayPlanToTeachers(this, m_session->context(), *day, m_session->settingsFile(), teacher, false))
        MailDayPlanToTeachers(this, m_session->context(), *day, m_session->settingsFile(), teacher, true);
}

void TDremola2Haupt::LockTimerTick()
{
    m_session->LockTick();
    if (m_session->lock().takeoverPending() && !m_takeoverRetry->isActive())
        m_takeoverRetry->start();
}

std::size_t TDremola2Haupt::currentSubstitutionEntry() const
{
    return m_substitutionGrid->entryOfRow(m_substitutionGrid->currentRow());
}

QPoint TDremola2Haupt::dialogPosition(const QRect& cell, int width, int height) const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
    const QRect at = cell.isNull() ? QRect(geometry().center(), QSize(1, 1)) : cell;
    const ScreenPoint p = PlaceDialogBesideCell({at.left(), at.top(), at.right(), at.bottom()},
                                                {area.left(), area.top(), area.right(), area.bottom()}, width, height);
    return {p.x, p.y};
}

bool TDremola2Haupt::openDialogFromGrid(std::size_t entry, char code, const QRect& cell)
{
    TTagesplan* day = m_session->openDay();
    if (!day || entry < 1 || entry > day->EintragZahl)
        return false;
    const TVertretungseintrag& e = day->Eintraege[entry];
    const bool supervision = e.has(EntryFlag::Supervision);
    if (code == 'l') {
        searchSubstitute(entry, cell);
        return true;
    }
    if (code == 'r') {
        vtr_fenster(entry, cell);
        return true;
    }
    if ((code == 'T' || code == 'X') && supervision) {
        vta_fenster(entry, cell);
        return true;
    }
    // A swap's "statt" rows belong to the swap; they keep the comment list. A double click on
    // the comment's text itself still opens the list, so the text can be changed.
    const int row = m_substitutionGrid->rowOfEntry(entry);
    if (code == 'T' && e.kind() == EntryKind::Statt && e.Lehrer && e.Vertreter && !isSwapRow(e) &&
        m_substitutionGrid->releasedRightOfText(row, m_substitutionGrid->columnOfCode('T'))) {
        vtstatt_fenster(entry, cell);
        return true;
    }
    return false;
}

void TDremola2Haupt::searchSubstitute(std::size_t entry, const QRect& cell)
{
    TTagesplan* day = m_session->openDay();
    if (!day || entry < 1 || entry > day->EintragZahl || !IsSubstitutionEntryUsed(*day, entry))
        return;
    const TVertretungseintrag before = day->Eintraege[entry];
    if (isSwapRow(before))
        stdtausch_fenster(entry, cell);
    else
        vtl_fenster(entry, cell);
    // The category follows the substitute the dialog left; the dialog's changes are one step.
    // A swap derives its rows' categories itself when it records them.
    day = m_session->openDay();
    if (!day)
        return;
    SubstContext& ctx = m_session->context();
    const std::size_t again = isSwapRow(before) ? 0 : entryAgain(*day, entry, before);
    if (again) {
        DeriveSubstituteCategory(ctx, *day, again, true);
        m_substitutionGrid->rebuild();
    }
    if (ctx.Journal)
        ctx.Journal->CloseUndoGroup();
    updateUndo();
}

void TDremola2Haupt::stdtausch_fenster(std::size_t entry, const QRect& cell)
{
    TTagesplan* day = m_session->openDay();
    SubstContext& ctx = m_session->context();
    m_substitutionGrid->finishEditing();
    if (!day || entry < 1 || entry > day->EintragZahl || !isSwapRow(day->Eintraege[entry])) {
        afterDialog();
        return;
    }
    // Tidying removes empty rows, which may move the swap row.
    const TVertretungseintrag wanted = day->Eintraege[entry];
    TidyDay(ctx, *day);
    entry = FindMatchingEntry(*day, wanted);
    if (entry && isSwapRow(day->Eintraege[entry])) {
        TStdTausch dialog(this, ctx, *day, entry, &m_session->settingsFile());
        if (dialog.valid()) {
            dialog.move(dialogPosition(cell, dialog.width(), dialog.height()));
            platform::dialogs().modal({"TStdTausch", &dialog, [&dialog] { return dialog.exec(); }});
        }
    }
    // A swap moves teachers between periods; their other substitutions may now clash.
    m_substitutionGrid->checkSubstitutes();
    afterDialog();
}

void TDremola2Haupt::afterDialog()
{
    m_absenceGrid->rebuild();
    m_substitutionGrid->rebuild();
    updateCouplingPanel();
    m_extraWork->rebuild();
    updateUndo();
    updateFreedTeachers();
    m_substitutionGrid->setFocus();
}

void TDremola2Haupt::vtl_fenster(std::size_t entry, const QRect& cell)
{
    TTagesplan* day = m_session->openDay();
    SubstContext& ctx = m_session->context();
    m_substitutionGrid->finishEditing();
    if (!day || entry < 1 || entry > day->EintragZahl || !IsSubstitutionEntryUsed(*day, entry)) {
        afterDialog();
        return;
    }
    dropSpareRow(ctx, *day);
    const bool marked = IsEntryMarked(*day, entry);
    if (marked && !MarkedEntriesFitTogether(*day)) {
        ShowTimedWarning("Die markierten Vertretungseinheiten sind ungeeignet.");
        afterDialog();
        return;
    }
    const TVertretungseintrag& e = day->Eintraege[entry];
    if (FindEntryLessonUnit(ctx, *day, entry) && e.kind() != EntryKind::Schulaufgabe &&
        AreEntryClassesFreeAtSlot(ctx, *day, entry, e.Slot) &&
        !ConfirmYesNo("Die zu vertretende Klasse ist abwesend.\r\nSoll dennoch eine Vertretung gesucht werden?")) {
        afterDialog();
        return;
    }
    std::string warnings;
    {
        Tvertleh dialog(this, ctx, *day, entry, marked, m_session->settings(), &m_session->settingsFile());
        dialog.setPlanRequester([this](const ExtraPlanRequest& r) { requestExtraPlan(r); });
        if (dialog.valid()) {
            dialog.move(dialogPosition(cell, dialog.width(), dialog.height()));
            platform::dialogs().modal({"Tvertleh", &dialog, [&dialog] { return dialog.exec(); }});
            warnings = dialog.warningsText();
        }
    }
    if (!warnings.empty())
        platform::dialogs().message({warnings, {}, platform::MessageIcon::Warning});
    afterDialog();
}

void TDremola2Haupt::vtr_fenster(std::size_t entry, const QRect& cell)
{
    TTagesplan* day = m_session->openDay();
    m_substitutionGrid->finishEditing();
    if (day && entry >= 1 && entry <= day->EintragZahl && IsSubstitutionEntryUsed(*day, entry)) {
        dropSpareRow(m_session->context(), *day);
        Tvtraum dialog(this, m_session->context(), *day, entry, m_session->settings());
        dialog.setPlanRequester([this](const ExtraPlanRequest& r) { requestExtraPlan(r); });
        dialog.move(dialogPosition(cell, dialog.width(), dialog.height()));
        platform::dialogs().modal({"Tvtraum", &dialog, [&dialog] { return dialog.exec(); }});
    }
    afterDialog();
}

void TDremola2Haupt::vta_fenster(std::size_t entry, const QRect& cell)
{
    TTagesplan* day = m_session->openDay();
    m_substitutionGrid->finishEditing();
    if (!day || entry < 1 || entry > day->EintragZahl) {
        afterDialog();
        return;
    }
    const TVertretungseintrag& e = day->Eintraege[entry];
    // Generated lessons and absences stay what they are; an empty row may become a supervision.
    const bool refused = (e.Flags & (EntryFlag::TeacherAbsent | EntryFlag::Absence)) ||
                         (e.Slot != 0 && !e.has(EntryFlag::Supervision));
    if (!refused) {
        Tvaufsicht dialog(this, m_session->context(), *day, entry, m_session->settings());
        dialog.move(dialogPosition(cell, dialog.width(), dialog.height()));
        platform::dialogs().modal({"Tvaufsicht", &dialog, [&dialog] { return dialog.exec(); }});
    }
    afterDialog();
}

void TDremola2Haupt::vtstatt_fenster(std::size_t entry, const QRect& cell)
{
    TTagesplan* day = m_session->openDay();
    m_substitutionGrid->finishEditing();
    if (day && entry >= 1 && entry <= day->EintragZahl && IsSubstitutionEntryUsed(*day, entry)) {
        dropSpareRow(m_session->context(), *day);
        TStattstunde dialog(this, m_session->context(), *day, entry, m_session->settings());
        dialog.move(dialogPosition(cell, dialog.width(), dialog.height()));
        platform::dialogs().modal({"TStattstunde", &dialog, [&dialog] { return dialog.exec(); }});
    }
    afterDialog();
}

void TDremola2Haupt::requestExtraPlan(const ExtraPlanRequest& request)
{
    // Like a posted message: the plan window opens once the dialog's handler has returned.
    QTimer::singleShot(0, this, [this, request] {
        if (request.entry > 0 && request.kind >= 1 && request.kind <= 3 && request.number > 0)
            Zusatzplan(request.kind, request.entry, request.number, QPoint(request.x, request.y), true);
    });
}

void TDremola2Haupt::updateCouplingPanel()
{
    TTagesplan* day = m_session->openDay();
    const bool shown = day && m_pages->currentIndex() == MainPage::Substitutions;
    m_coupling->showFor(shown ? &m_session->context() : nullptr, day, shown ? currentSubstitutionEntry() : 0,
                        m_session->settings().flag("Optionen", "Kopplungspanel"));
    if (!m_coupling->isVisible())
        return;
    // At the right edge; away from the selected row.
    const QWidget* view = m_substitutionGrid->viewport();
    const QPoint origin = view->mapTo(m_substitutionGrid, QPoint(0, 0));
    const QRect rowRect = m_substitutionGrid->visualRect(m_substitutionGrid->currentIndex());
    const bool lowerHalf = rowRect.center().y() > view->height() / 2;
    const int x = origin.x() + view->width() - m_coupling->width();
    const int y = lowerHalf ? origin.y() : origin.y() + view->height() - m_coupling->height();
    m_coupling->move(std::max(0, x), std::max(0, y));
}

QMenu* TDremola2Haupt::absencePopup()
{
    TTagesplan* day = m_session->openDay();
    if (!day)
        return nullptr;
    m_absenceGrid->finishEditing();
    const std::size_t e = m_absenceGrid->entryOfRow(m_absenceGrid->currentRow());
    const AbsencePopup state = PrepareAbsencePopup(*day, e, m_absenceGrid->codeOfColumn(m_absenceGrid->currentColumn()));
    if (!state.breakItemsVisible)
        return nullptr;
    if (!m_absenceMenu)
        m_absenceMenu = new QMenu(this);
    m_absenceMenu->clear();
    const std::pair<const char*, bool> items[] = {{"einschlie\xC3\x9Flich Pause davor", true},
                                                  {"einschlie\xC3\x9Flich Pause danach", false}};
    for (const auto& [text, before] : items) {
        QAction* item = m_absenceMenu->addAction(QString::fromUtf8(text));
        item->setCheckable(true);
        item->setChecked(before ? state.breakBeforeChecked : state.breakAfterChecked);
        connect(item, &QAction::triggered, this, [this, e, before = before] {
            if (TTagesplan* open = m_session->openDay()) {
                ToggleAbsenceBreak(m_session->context(), *open, e, before);
                m_absenceGrid->rebuild();
                updateUndo();
            }
        });
    }
    return m_absenceMenu;
}

QMenu* TDremola2Haupt::substitutionPopup()
{
    TTagesplan* day = m_session->openDay();
    const std::size_t e = currentSubstitutionEntry();
    if (!day || !e)
        return nullptr;
    if (!m_substitutionMenu)
        m_substitutionMenu = new QMenu(this);
    QMenu* menu = m_substitutionMenu;
    menu->clear();
    const SubstitutionPopup state = PrepareSubstitutionPopup(*day, e);
    SubstitutionSettings& settings = m_session->settings();
    const auto refresh = [this] {
        m_substitutionGrid->rebuild();
        updateCouplingPanel();
        updateUndo();
    };
    if (state.markVisible)
        connect(menu->addAction(QStringLiteral("Markieren")), &QAction::triggered, this, [this, e, refresh] {
            ToggleEntryMark(*m_session->openDay(), e);
            refresh();
        });
    if (state.unmarkVisible)
        connect(menu->addAction(QStringLiteral("Markierung aufheben")), &QAction::triggered, this, [this, e, refresh] {
            SetEntryMarked(*m_session->openDay(), e, false);
            refresh();
        });
    connect(menu->addAction(QStringLiteral("Alle Markierungen aufheben")), &QAction::triggered, this, [this, refresh] {
        ClearEntryMarks(*m_session->openDay());
        refresh();
    });
    QAction* panel = menu->addAction(QStringLiteral("Kopplungsanzeige"));
    panel->setCheckable(true);
    panel->setChecked(settings.flag("Optionen", "Kopplungspanel"));
    connect(panel, &QAction::toggled, this, [this](bool on) {
        m_session->settings().setValue("Optionen", "Kopplungspanel", on ? 1 : 0);
        updateCouplingPanel();
    });
    QAction* freed = menu->addAction(QStringLiteral("Anstelle-Fenster anzeigen"));
    freed->setCheckable(true);
    freed->setChecked(settings.flag("Optionen", "AnstelleFenster"));
    connect(freed, &QAction::toggled, this, [this](bool on) {
        m_session->settings().setValue("Optionen", "AnstelleFenster", on ? 1 : 0);
        updateFreedTeachers();
    });
    if (state.splitVisible)
        connect(menu->addAction(QStringLiteral("Einheit splitten")), &QAction::triggered, this, [this, e, refresh] {
            SplitOrMergeEntry(m_session->context(), *m_session->openDay(), e);
            refresh();
        });
    if (state.mergeVisible)
        connect(menu->addAction(QString::fromUtf8("Einheit wieder zusammenführen")), &QAction::triggered, this,
                [this, e, refresh] {
                    SplitOrMergeEntry(m_session->context(), *m_session->openDay(), e);
                    refresh();
                });
    if (state.supervisionVisible) {
        menu->addSeparator();
        connect(menu->addAction(platform::toQString(state.supervisionCaption)), &QAction::triggered, this,
                [this, e] { vta_fenster(e); });
    }
    if (mailTeacherOfCurrentCell() > 0)
        connect(menu->addAction(QStringLiteral("Mailversand")), &QAction::triggered, this,
                [this] { mailFromSubstitutionRow(); });
    return menu;
}

Tplan_v* TDremola2Haupt::planWindow(int slot) const
{
    return slot >= 1 && slot <= kExtraPlanSlots ? m_planWindows[static_cast<std::size_t>(slot)] : nullptr;
}

void TDremola2Haupt::Zusatzplan(int kind, std::size_t entry, std::size_t number, QPoint position, bool further)
{
    TTagesplan* day = m_session->openDay();
    if (!day || !day->Plan)
        return;
    if (kind == 0) {
        std::uint16_t chosen = 0;
        TKLRArt chosenKind = 0;
        TAuswahlMenge set;
        if (!SelectEntities(*day->Plan, EntityKind::Classes, 0, false, chosen, chosenKind, set))
            return;
        kind = chosenKind;
        number = chosen;
    }
    if (kind < 1 || kind > 3 || number == 0)
        return;
    std::array<PlanSlotState, kExtraPlanSlots + 1> states{};
    for (int s = 1; s <= kExtraPlanSlots; ++s) {
        const Tplan_v* w = m_planWindows[static_cast<std::size_t>(s)];
        states[static_cast<std::size_t>(s)] =
            !w ? PlanSlotState::Empty : (w->isVisible() ? PlanSlotState::Visible : PlanSlotState::Hidden);
    }
    const int slot = ChooseExtraPlanSlot(states, m_lastPlanSlot, further);
    Tplan_v*& window = m_planWindows[static_cast<std::size_t>(slot)];
    if (!window) {
        window = new Tplan_v(this, m_session->context(), *day, kind, number, entry, slot, position,
                             m_session->settings());
        window->closedNotice = [this](int closed) {
            if (closed >= 1 && closed <= kExtraPlanSlots) {
                Tplan_v*& gone = m_planWindows[static_cast<std::size_t>(closed)];
                if (gone && !gone->isVisible()) {
                    gone->deleteLater();
                    gone = nullptr;
                }
            }
        };
        window->show();
    } else if (window->isVisible()) {
        window->ShowExtraPlan(kind, number, entry);
    } else {
        window->Reopen(*day, kind, number, entry, position);
    }
    window->raise();
    window->activateWindow();
    m_lastPlanSlot = slot;
}

void TDremola2Haupt::Plan1Click(PlanCommand command)
{
    TTagesplan* day = m_session->openDay();
    if (!day || !day->Plan)
        return;
    const int page = m_pages->currentIndex();
    PlanChoice choice;
    QRect cell;
    if (page == MainPage::Absences || page == MainPage::Substitutions) {
        DayGrid* grid = page == MainPage::Absences ? m_absenceGrid : m_substitutionGrid;
        const int row = grid->currentRow();
        const int column = std::max(0, grid->currentColumn());
        const std::size_t entry = grid->entryOfRow(row);
        if (!entry)
            return;
        const char code = grid->codeOfColumn(column);
        choice = page == MainPage::Absences ? PlanOfAbsenceCell(*day, entry, code)
                                            : PlanOfSubstitutionCell(*day, entry, code, command);
        cell = grid->cellRect(row, column);
    } else if (page == MainPage::ExtraWork) {
        const int row = m_extraWork->currentRow();
        if (row < 0 || static_cast<std::size_t>(row) >= day->MehrarbeitZahl)
            return;
        choice = PlanOfExtraWorkCell(*day, static_cast<std::size_t>(row) + 1, std::max(0, m_extraWork->currentColumn()),
                                     command);
        const QRect rect = m_extraWork->visualItemRect(m_extraWork->item(row, std::max(0, m_extraWork->currentColumn())));
        cell = QRect(m_extraWork->viewport()->mapToGlobal(rect.topLeft()), rect.size());
    } else {
        return;
    }
    SubstitutionSettings& settings = m_session->settings();
    const QPoint position = dialogPosition(cell, settings.value("Plan", "Breite"), settings.value("Plan", "H\xF6he"));
    Zusatzplan(choice.kind, choice.entry, choice.number, position, OpensFurtherWindow(command));
    if (choice.kind == 0)
        return;
    if (Tplan_v* window = planWindow(m_lastPlanSlot))
        for (const auto& [kind, number] : FollowUpPlans(m_session->context(), *day, choice, command))
            window->ShowExtraPlan(kind, number, choice.entry);
}

void TDremola2Haupt::updateFreedTeachers()
{
    if (!m_freed)
        return;
    TTagesplan* day = m_session->openDay();
    const bool permanent = day && IsPermanentPlan(m_session->context(), *day);
    const bool shown = day && ShowsFreedTeachers(m_session->settings().flag("Optionen", "AnstelleFenster"),
                                                 m_pages->currentIndex() == MainPage::Substitutions, permanent);
    if (shown) {
        m_freed->ShowFreedTeachers(m_session->context(), *day);
        m_freed->show();
        // Typing goes on in the substitution grid.
        m_substitutionGrid->setFocus();
    } else {
        // Only hidden: its place is kept when the program closes, and the extra plan windows
        // stay open across pages.
        m_freed->hide();
    }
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

void TDremola2Haupt::buildAnalysisAndPrintCommands(QMenu* extras, QMenu* printing)
{
    extras->addSeparator();
    m_diagnosisAction = extras->addAction(QStringLiteral("&Diagnose"));
    m_diagnosisAction->setShortcut(QKeySequence(Qt::ALT | Qt::Key_I));
    m_diagnosisAction->setToolTip(QStringLiteral("Diagnose"));
    connect(m_diagnosisAction, &QAction::triggered, this, [this] { Diagnose1Click(); });
    m_lastRoomsAction = extras->addAction(QString::fromUtf8("Geänderte letzte Raumbelegung"));
    connect(m_lastRoomsAction, &QAction::triggered, this, [this] { letzraum1Click(); });
    m_lastRoomsToFreeText = extras->addAction(QString::fromUtf8(" - in Freitext übertragen"));
    connect(m_lastRoomsToFreeText, &QAction::triggered, this, [this] { lirnachfreitext1Click(); });
    m_chainsAction = extras->addAction(QStringLiteral("Verlegungs&ketten"));
    connect(m_chainsAction, &QAction::triggered, this, [this] { Verlegungsketten1Click(); });
    m_swapAction = extras->addAction(QStringLiteral("Stunden&tausch"));
    connect(m_swapAction, &QAction::triggered, this, [this] { Stundentausch1Click(); });

    m_printMenu = printing;
    const std::pair<const char*, int> outputs[] = {
        {"&Vorschau", static_cast<int>(DayOutput::Preview)},
        {"&Drucker", static_cast<int>(DayOutput::Printer)},
        {"Druckausgabe in Datei", static_cast<int>(DayOutput::File)},
    };
    for (const auto& [text, mode] : outputs) {
        QMenu* sub = printing->addMenu(QString::fromUtf8(text));
        sub->setObjectName(QStringLiteral("druckmenu%1").arg(mode));
        // The entries are read when the menu opens; the print-menu editor may have changed them.
        connect(sub, &QMenu::aboutToShow, this, [this, sub, mode = mode] { fillPrintSubmenu(sub, mode); });
    }
    m_htmlExport = printing->addAction(QStringLiteral("HTML-Export / FTP-Transfer"));
    connect(m_htmlExport, &QAction::triggered, this, [this] { openHtmlExport(); });
    m_allHtmlExports = new QAction(QStringLiteral("html"), this);
    m_allHtmlExports->setToolTip(QStringLiteral("Erzeugen aller HTML-Exporte"));
    connect(m_allHtmlExports, &QAction::triggered, this, [this] { runAllHtmlExports(); });
    printing->addSeparator();
    m_onlyAdditions = printing->addAction(QString::fromUtf8("Nur Nachträge"));
    m_highlightAdditions = printing->addAction(QString::fromUtf8("Nachträge hervorheben"));
    // Each switch's hint says what the printouts do now.
    for (QAction* a : {m_onlyAdditions, m_highlightAdditions}) {
        a->setCheckable(true);
        connect(a, &QAction::toggled, this, [this] {
            m_onlyAdditions->setToolTip(platform::toQString(OnlyAddendaHint(m_onlyAdditions->isChecked())));
            m_highlightAdditions->setToolTip(platform::toQString(HighlightAddendaHint(m_highlightAdditions->isChecked())));
        });
    }
    m_onlyAdditions->setToolTip(platform::toQString(OnlyAddendaHint(false)));
    m_highlightAdditions->setToolTip(platform::toQString(HighlightAddendaHint(false)));
    printing->addSeparator();
    connect(printing->addAction(QStringLiteral("Druckformatassistent")), &QAction::triggered, this,
            [this] { ShowSubstLayoutAssistant(this, *m_session, &m_layoutFile); });
    // The print submenus read the entries again when they open.
    connect(printing->addAction(QString::fromUtf8("&Druckmenü-Anpassung")), &QAction::triggered, this, [this] {
        EditPrintMenu(this, m_session->settingsFile(), kPrintMenuSubstitution, m_session->context().Optionen.vtpfad);
        updatePrintButtons();
    });
    connect(printing->addAction(QStringLiteral("Drucker &einrichten")), &QAction::triggered, this,
            [this] { SetUpProgramPrinter(this); });
}

void TDremola2Haupt::updatePrintButtons()
{
    if (!m_session)
        return;
    const std::vector<PrintMenuItem> items = PrintMenuItems(m_session->settingsFile(), kPrintMenuSubstitution);
    // The items end with "Weitere ..": the first pair shows with any item, pair k from k + 1 on.
    const std::size_t n = items.size();
    for (int k = 1; k <= kPrintButtonPairs; ++k) {
        const std::size_t i = static_cast<std::size_t>(k - 1);
        const bool visible = k == 1 ? n > 0 : n > static_cast<std::size_t>(k);
        const QString caption = i < n ? platform::toQString(items[i].caption).remove(QLatin1Char('&')) : QString();
        QAction* print = m_printButtons[2 * k - 2];
        QAction* preview = m_printButtons[2 * k - 1];
        print->setToolTip(QStringLiteral("Drucken ") + caption);
        preview->setToolTip(QStringLiteral("Druckvorschau ") + caption);
        for (QAction* a : {print, preview}) {
            a->setVisible(visible);
            a->setEnabled(i < n && !items[i].value.empty());
        }
    }
}

void TDremola2Haupt::printMenuEntry(int k, DayOutput mode)
{
    std::vector<PrintMenuItem> entries = PrintMenuItems(m_session->settingsFile(), kPrintMenuSubstitution);
    std::erase_if(entries, [](const PrintMenuItem& item) { return item.value.empty(); });
    if (k >= 1 && static_cast<std::size_t>(k) <= entries.size())
        PrintByLayout(static_cast<int>(mode), entries[static_cast<std::size_t>(k - 1)].value);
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

void TDremola2Haupt::fillPrintSubmenu(QMenu* menu, int mode)
{
    menu->clear();
    if (!m_session)
        return;
    for (const PrintMenuItem& item : PrintMenuItems(m_session->settingsFile(), kPrintMenuSubstitution)) {
        QAction* action = menu->addAction(platform::toQString(item.caption));
        connect(action, &QAction::triggered, this, [this, mode, value = item.value] {
            if (!value.empty()) {
                PrintByLayout(mode, value);
                return;
            }
            // "Weitere ..": any layout file.
            const QString start =
                QString::fromStdString(DayLayoutFile(*m_session, m_layoutFile).string());
            const QString chosen = ChooseSubstFile(this, "OpenDialogLayout", QStringLiteral("Druckformat"),
                                                   QStringLiteral("Druckformate (*.ft)"), start, false, "ft", true);
            if (!chosen.isEmpty())
                PrintByLayout(mode, chosen.toStdString());
        });
    }
}

void TDremola2Haupt::PrintByLayout(int mode, const std::string& value)
{
    TTagesplan* day = m_session->openDay();
    if (!day)
        return;
    commitPage(m_pages->currentIndex());
    if (!value.empty())
        m_layoutFile = ParsePrintMenuValue(value).layoutName;
    DayPrintOptions options;
    options.onlyAdditions = m_onlyAdditions && m_onlyAdditions->isChecked();
    options.highlightAdditions = m_highlightAdditions && m_highlightAdditions->isChecked();
    PrintDayByLayout(this, *m_session, DayLayoutFile(*m_session, m_layoutFile), static_cast<DayOutput>(mode),
                     options);
    afterDialog();
}

void TDremola2Haupt::Diagnose1Click()
{
    TTagesplan* day = m_session->openDay();
    if (!day)
        return;
    commitPage(m_pages->currentIndex());
    std::string warnings;
    {
        TDiagnose dialog(this, m_session->context(), *day, &m_session->settingsFile());
        dialog.setChoiceOpener([this, day](std::size_t entry, bool room) {
            int result = QDialog::Rejected;
            if (room) {
                Tvtraum choice(this, m_session->context(), *day, entry, m_session->settings());
                result = platform::dialogs().modal({"Tvtraum", &choice, [&choice] { return choice.exec(); }});
            } else {
                Tvertleh choice(this, m_session->context(), *day, entry, false, m_session->settings(),
                                &m_session->settingsFile());
                if (choice.valid())
                    result = platform::dialogs().modal({"Tvertleh", &choice, [&choice] { return choice.exec(); }});
            }
            return result == QDialog::Accepted;
        });
        platform::dialogs().modal({"TDiagnose", &dialog, [&dialog] { return dialog.exec(); }});
        warnings = dialog.warningsText();
    }
    if (!warnings.empty())
        platform::dialogs().message({warnings, {}, platform::MessageIcon::Warning});
    afterDialog();
}

void TDremola2Haupt::Verlegungsketten1Click()
{
    TTagesplan* day = m_session->openDay();
    if (!day || m_pages->currentIndex() != MainPage::Substitutions)
        return;
    m_substitutionGrid->finishEditing();
    const std::size_t entry = currentSubstitutionEntry();
    if (entry >= 1 && entry <= day->EintragZahl && IsSubstitutionEntryUsed(*day, entry))
        dropSpareRow(m_session->context(), *day);
    Tkettenfenster dialog(this, m_session->context(), *day, entry, &m_session->settingsFile());
    // Beside the entry's cell, in the size the window had last.
    const int row = m_substitutionGrid->currentRow();
    if (row >= 0)
        dialog.move(dialogPosition(m_substitutionGrid->cellRect(row, std::max(0, m_substitutionGrid->currentColumn())),
                                   dialog.width(), dialog.height()));
    if (dialog.valid())
        platform::dialogs().modal({"Tkettenfenster", &dialog, [&dialog] { return dialog.exec(); }});
    afterDialog();
}

void TDremola2Haupt::Stundentausch1Click()
{
    TTagesplan* day = m_session->openDay();
    if (!day)
        return;
    commitPage(m_pages->currentIndex());
    // On a swap row the swap is opened again; anywhere else a new one starts.
    std::size_t entry = 0;
    if (m_pages->currentIndex() == MainPage::Substitutions) {
        const std::size_t current = currentSubstitutionEntry();
        if (current >= 1 && current <= day->EintragZahl && day->Eintraege[current].has(EntryFlag::Swap))
            entry = current;
    }
    {
        TStdTausch dialog(this, m_session->context(), *day, entry, &m_session->settingsFile());
        QRect cell;
        if (m_pages->currentIndex() == MainPage::Substitutions && m_substitutionGrid->currentRow() >= 0)
            cell = m_substitutionGrid->cellRect(m_substitutionGrid->currentRow(),
                                                std::max(0, m_substitutionGrid->currentColumn()));
        dialog.move(dialogPosition(cell, dialog.width(), dialog.height()));
        if (dialog.valid())
            platform::dialogs().modal({"TStdTausch", &dialog, [&dialog] { return dialog.exec(); }});
    }
    afterDialog();
}

void TDremola2Haupt::letzraum1Click()
{
    TTagesplan* day = m_session->openDay();
    if (!day)
        return;
    commitPage(m_pages->currentIndex());
    {
        Tletzterir dialog(this, m_session->context(), *day, &m_session->settingsFile());
        platform::dialogs().modal({"Tletzterir", &dialog, [&dialog] { return dialog.exec(); }});
    }
    afterDialog();
}

void TDremola2Haupt::lirnachfreitext1Click()
{
    TTagesplan* day = m_session->openDay();
    if (!day)
        return;
    commitPage(m_pages->currentIndex());
    ChangedLastRooms(m_session->context(), *day).writeToFreeText();
    afterDialog();
}

} // namespace korva
