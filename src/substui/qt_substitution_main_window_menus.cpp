// The main window's menus and its two tool bars: the commands they hold, the short captions,
// the print buttons and submenus that follow the print menu, printing through a layout and the
// about box.
#include "substui/qt_substitution_main_window.h"
#include "substui/qt_substitution_main_window_parts.h"

#include "plandata/message_boxes.h"
#include "planviews/qt_manual_window.h"
#include "platform/cp1252.h"
#include "platform/project_version.h"
#include "platform/qt_date_field.h"
#include "platform/dialog_service.h"
#include "platform/qt_text.h"
#include "substdata/day_numbers.h"
#include "substdata/day_records.h"
#include "substdialogs/coupling_panel_model.h"
#include "substdialogs/plan_window_logic.h"
#include "substui/qt_day_grids.h"
#include "substui/qt_day_layout_editor.h"
#include "substui/qt_day_print.h"
#include "substui/qt_subst_layout_assistant.h"
#include "printing/print_menu.h"
#include "printing/qt_print_menu_editor.h"
#include "printing/qt_print.h"
#include "substui/qt_subst_file_choice.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QDate>
#include <QDateEdit>
#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

namespace korva {

using namespace substitution_main_window;

namespace {

// `TABoutForm` of the substitution planner: its title and the date of the program file.
void showSubstitutionAboutBox(QWidget* owner)
{
    // The box lives on the stack and owns the labels, the layout and the button, which go with it
    // when the function returns. The text in the middle carries escaped UTF-8 bytes and therefore
    // goes through fromUtf8.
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
    // The date is the modification time of the running program file, read afresh each time the box
    // opens.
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
    // text() returns a copy, so taking out the '&' leaves the menu's own text and its access key
    // alone. "&Einfügen" thus gets the hint "Einfügen", while the tool button shows the "+" given
    // as its icon text.
    action->setToolTip(action->text().remove(QLatin1Char('&')));
    action->setIconText(caption);
}

} // namespace

// Builds the menus first and the tool bars last, and the order must stay: the tool bars reuse
// actions that the menu methods create, such as m_deleteRow, m_previousDay, m_onlyAdditions and
// m_diagnosisAction. buildStartMenu needs the list that buildFileMenu returns.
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
    // The main window has room for a single menu widget, so both menu bars sit in one container
    // and are shown or hidden there.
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
    // The literal is split after \x9F because the 'e' that follows is a hexadecimal digit and
    // would be read as part of the escape. Other captions in these menus are split for the same
    // reason.
    m_closeSandbox = file->addAction(QString::fromUtf8("Sandkasten schlie\xC3\x9F" "en"));
    m_closeSandbox->setEnabled(false);
    connect(m_closeSandbox, &QAction::triggered, this, [this] { runOrganisationCommand(Organisation::CloseSandbox); });
    file->addSeparator();
    // Leaving goes through close(), so the window's close handling runs as it does for the button
    // in the title bar.
    connect(file->addAction(QStringLiteral("&Beenden")), &QAction::triggered, this, &QWidget::close);
    // The export, the import into a separate folder and the closing of that sandbox are not in the
    // list, so they are not switched together with the commands that need the right to save.
    return {m_saveAll, newYear, schoolYear, m_timetableChange, m_backupImport};
}

// Undo and the rows of the absence and substitution grids.
void TDremola2Haupt::buildRowCommands(QMenu* edit)
{
    // The same action is put on the tool bar later, so its enabled state, shortcut and hint are
    // shared by both places.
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
            // A day keeps its absences before its substitutions, so the row number has to be
            // shifted by the absence rows. With 3 absences, row 2 of the grid is entry 3 + 2 + 1 =
            // 6.
            const std::size_t at = CountAbsenceRows(*day) + static_cast<std::size_t>(row) + 1;
            // The place is limited to one past the last entry, which appends. With 5 entries in
            // the day, a place of 8 becomes 6. If the insertion fails, neither the grid nor the
            // cursor is touched.
            if (InsertDayEntry(m_session->context(), *day, std::min<std::size_t>(at, day->EintragZahl + 1u))) {
                m_substitutionGrid->rebuild();
                // The row number stays the same because the blank entry has moved into the place
                // of the old row, which is now one further down.
                m_substitutionGrid->setCurrentCell(row, std::max(0, m_substitutionGrid->currentColumn()));
            }
            return;
        }
        if (m_pages->currentIndex() != MainPage::Absences)
            return;
        m_absenceGrid->finishEditing();
        const int row = std::max(0, m_absenceGrid->currentRow());
        // Gives the number of the new absence, or 0 if none was added. The number is turned into a
        // row only after the rebuild, since before it the grid doesn't know the entry.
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
        // Without a current row the first cell is chosen, so that the command has an entry to work
        // on.
        if (m_absenceGrid->currentRow() < 0)
            m_absenceGrid->setCurrentCell(0, 0);
        // The grid is rebuilt only on success, but the undo command is refreshed either way,
        // because finishing the cell editor may have recorded a step of its own.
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
        // The search goes through searchSubstitute and not straight to the dialog, so the category
        // and the undo step are handled as they are after a click in the grid.
        searchSubstitute(entry, m_substitutionGrid->cellRect(row, std::max(0, m_substitutionGrid->currentColumn())));
    });
    m_chooseRoom = edit->addAction(QString::fromUtf8("Vertretungsraum w\xC3\xA4hlen"));
    connect(m_chooseRoom, &QAction::triggered, this, [this] {
        const int row = m_substitutionGrid->currentRow();
        // No test of the day or the entry is needed here: vtr_fenster does it and merely refreshes
        // if there is nothing to choose for.
        vtr_fenster(currentSubstitutionEntry(), m_substitutionGrid->cellRect(row, std::max(0, m_substitutionGrid->currentColumn())));
    });
    m_supervision = edit->addAction(QStringLiteral("&Aufsicht einsetzen"));
    // Starts disabled. The handler still tests the page for itself, because the entry number makes
    // sense only for the substitution grid.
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
        // A false result means that no mark was changed, and the grid is left alone. After a
        // change the coupling panel is updated too, because the rebuild may have changed what it
        // stands beside.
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
    // The numbers are the sort orders handed to sortSubstitutions. The tool buttons built in
    // buildPageToolButtons use 1 to 3 with the same meaning, so both lists have to be changed
    // together.
    const std::pair<const char*, int> sortItems[] = {
        {"nach &Stunden", 1},
        {"nach &Klassen", 2},
        {"nach zu vertretenden &Lehrkr\xC3\xA4" "ften", 3},
        {"nach &Vertretungslehrkr\xC3\xA4" "ften", 4},
        {"nach zu vertretenden R\xC3\xA4umen", 5},
        {"nach Vertretungs&r\xC3\xA4umen", 6},
    };
    // The order is copied into the lambda under its own name; the loop variable is gone by the
    // time the item is clicked.
    for (const auto& [text, order] : sortItems)
        connect(sort->addAction(QString::fromUtf8(text)), &QAction::triggered, this,
                [this, order = order] { sortSubstitutions(order); });
    // Splitting a coupled lesson's entry by its classes and merging it back.
    m_split = edit->addAction(QStringLiteral("Einheit &splitten"));
    m_merge = edit->addAction(QString::fromUtf8("Einheit wieder &zusammenf\xC3\xBChren"));
    // Both items run the same command and don't tell it which of them was clicked, so the
    // direction has to come from the current entry.
    for (QAction* a : {m_split, m_merge}) {
        a->setEnabled(false);
        connect(a, &QAction::triggered, this, [this] { splitOrMergeCurrent(); });
    }
    m_resetAddenda = edit->addAction(QString::fromUtf8("&Nachtrag zur\xC3\xBC" "cksetzen"));
    connect(m_resetAddenda, &QAction::triggered, this, [this] {
        TTagesplan* day = m_session->openDay();
        if (!day)
            return;
        // Both editors are finished before the marks are reset. A value committed afterwards could
        // otherwise set a mark again that has just been removed.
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
        // Committed first, so that the summary covers what is still being typed.
        commitPage(m_pages->currentIndex());
        platform::dialogs().message({SubstituteWarningsSummary(m_session->context(), *day), {},
                                     platform::MessageIcon::Information});
    });
}

void TDremola2Haupt::buildDateAndPlanMenus()
{
    // The three steps and the date picker lead to the same goToDay; the steps differ just in the
    // DayStep they pass. "Datum ändern" gets its handler later, in buildPageToolButtons, because
    // the picker doesn't exist yet.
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
    // Each item passes its command to Plan1Click, which finds the cell itself. The button "Plan+"
    // on the tool bar takes the same path with PlanCommand::Button.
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
    // The window begins with the daily view, so the item leading there starts disabled.
    m_daily->setEnabled(false);
    connect(m_permanent, &QAction::triggered, this, [this] { switchView(true); });
    connect(m_daily, &QAction::triggered, this, [this] { switchView(false); });
}

void TDremola2Haupt::buildExtrasAndHelpMenus()
{
    QMenu* extras = m_fullMenu->addMenu(QStringLiteral("E&xtras"));
    m_options = extras->addAction(QStringLiteral("&Einstellungen"));
    // False opens the settings in the general way; the button "Gewichte" on the tool bar calls the
    // same method with true.
    connect(m_options, &QAction::triggered, this, [this] { runOptions(false); });
    m_wishList = extras->addAction(QStringLiteral("Wunschliste"));
    connect(m_wishList, &QAction::triggered, this, [this] { runWishList(0); });
    m_plannedWork = extras->addAction(QString::fromUtf8("Planm\xC3\xA4\xC3\x9Fige Mehrarbeit/Minderarbeit"));
    // The wish list and the planned extra work share one method and differ in the number passed to
    // it.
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
    // Called in the middle of this method because it adds to both menus: what it appends stands
    // below the items above and before "Druckformatdetails". The print switches it creates are
    // needed by buildDayToolBar.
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
    // The group is exclusive, so checking one browser unchecks the other.
    auto* browsers = new QActionGroup(help);
    m_internalBrowser = help->addAction(QStringLiteral("Interner Browser"));
    m_defaultBrowser = help->addAction(QStringLiteral("Standardbrowser"));
    for (QAction* a : {m_internalBrowser, m_defaultBrowser}) {
        a->setCheckable(true);
        browsers->addAction(a);
        // Whether the item is the internal browser is worked out once while connecting and kept in
        // the lambda. The signal is triggered, not toggled: setting the check mark from code
        // doesn't write the setting back.
        connect(a, &QAction::triggered, this, [this, internal = a == m_internalBrowser] {
            // Stored before applyBrowserChoice runs, which takes no argument and so depends on
            // what the settings hold.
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
    // These are actions of their own and not those of the full menu, although they run the same
    // commands. Enabling or disabling has to reach both sets.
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
    // Both bars are built visible; hiding the full one leaves the short menu as the one shown at
    // the start.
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
    // The same action objects as in the menu are used, so enabling and triggering are shared and
    // need no connection here.
    m_toolBar->addAction(m_deleteRow);
    m_toolBar->addAction(m_insertRow);
    // The captions are set on the shared actions. The menu goes on showing the full text because
    // it doesn't use the icon text.
    setShortCaption(m_deleteRow, QString::fromUtf8("\xE2\x88\x92"));
    setShortCaption(m_insertRow, QStringLiteral("+"));
    m_toolBar->addAction(m_previousDay);
    m_toolBar->addAction(m_today);
    m_toolBar->addAction(m_nextDay);
    setShortCaption(m_previousDay, QString::fromUtf8("\xE2\x97\x80"));
    setShortCaption(m_nextDay, QString::fromUtf8("\xE2\x96\xB6"));
    m_datePicker = new platform::DateField(m_toolBar);
    m_datePicker->setObjectName(QStringLiteral("datumpick"));
    m_datePicker->setCalendarPopup(true);
    m_datePicker->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    // Kept because a widget on a tool bar is shown and hidden through the action that addWidget
    // returns, not through the widget itself.
    m_datePickerAction = m_toolBar->addWidget(m_datePicker);
    QAction* morePlans = m_toolBar->addAction(QStringLiteral("weiteren Plan einblenden"));
    morePlans->setObjectName(QStringLiteral("pl_alt1"));
    setShortCaption(morePlans, QStringLiteral("Plan+"));
    connect(morePlans, &QAction::triggered, this, [this] { Plan1Click(PlanCommand::Button); });
    // Printer and preview of the first four print-menu entries; their hints name the entry.
    for (int k = 1; k <= kPrintButtonPairs; ++k) {
        // The first pair carries no number in its object name: "Druckbutton" is followed by
        // "Druckbutton2", "Druckbutton3" and so on.
        const QString suffix = k == 1 ? QString() : QString::number(k);
        QAction* print = m_outputBar->addAction(QStringLiteral("D%1").arg(k));
        print->setObjectName(QStringLiteral("Druckbutton") + suffix);
        // k is copied into the lambda, so each button keeps its own number after the loop has
        // ended.
        connect(print, &QAction::triggered, this, [this, k] { printMenuEntry(k, DayOutput::Printer); });
        QAction* preview = m_outputBar->addAction(QStringLiteral("V%1").arg(k));
        preview->setObjectName(QStringLiteral("Vorschaubutton") + suffix);
        connect(preview, &QAction::triggered, this, [this, k] { printMenuEntry(k, DayOutput::Preview); });
        // Printer first, then preview: updatePrintButtons relies on this order and finds pair k at
        // 2k - 2 and 2k - 1, so pair 3 at 4 and 5.
        m_printButtons << print << preview;
    }
    // "N" and "F" are the tool buttons of the two print switches of the menu "&Drucken".
    for (auto [text, menuAction] : {std::pair{"N", m_onlyAdditions}, std::pair{"F", m_highlightAdditions}}) {
        // The switches are created by buildAnalysisAndPrintCommands; if that has not run there is
        // nothing to couple the button to.
        if (!menuAction)
            continue;
        QAction* button = m_outputBar->addAction(QString::fromLatin1(text));
        button->setObjectName(QString::fromLatin1(text[0] == 'N' ? "Nachspeedbutton" : "NachfettSpeedButton"));
        button->setCheckable(true);
        // Takes over the hint that was set when the switch was created, since no toggled signal
        // has been sent yet.
        button->setToolTip(menuAction->toolTip());
        // Button and menu item follow each other in both directions, so the state can be changed
        // in either place, and the printing code needs to read just the menu action.
        connect(button, &QAction::toggled, menuAction, &QAction::setChecked);
        connect(menuAction, &QAction::toggled, button, [this, button, menuAction = menuAction](bool on) {
            // While the button is being set to match the menu its signals are blocked, so the
            // change is not sent back to the menu action it came from.
            const QSignalBlocker quiet(button);
            button->setChecked(on);
            // The connection that renews the menu action's hint was made earlier and runs first,
            // so the text copied here already fits the new state.
            button->setToolTip(menuAction->toolTip());
            Q_UNUSED(this);
        });
    }
    // "R" resets the "Neu" marks after asking.
    m_resetAddendaButton = m_outputBar->addAction(QStringLiteral("R"));
    m_resetAddendaButton->setToolTip(QString::fromUtf8("\"Neu\"markierungen werden zur\xC3\xBC" "ckgesetzt"));
    connect(m_resetAddendaButton, &QAction::triggered, this, [this] {
        // The day is tested before the question, so without an open day the user is not asked. The
        // work is left to the menu command, which also finishes the cell editors and rebuilds both
        // grids.
        if (m_session->openDay() &&
            ConfirmYesNo("Sollen wirklich alle \"N\" in der Spalte \"Neu\" zur\xFC" "ckgesetzt werden?"))
            m_resetAddenda->trigger();
    });
}

// The weights, the substitution page's sort buttons, the analyses and undo; the date picker's commands.
void TDremola2Haupt::buildPageToolButtons()
{
    // Opens the same settings as the menu item "Einstellungen", but with true, for the weights of
    // the criteria.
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
    // The long text becomes the hint and the short one the caption, so the text has to be set
    // before setShortCaption is called.
    for (const auto& [text, caption, order] : sortButtons) {
        QAction* a = m_toolBar->addAction(QString::fromUtf8(text));
        setShortCaption(a, QString::fromLatin1(caption));
        connect(a, &QAction::triggered, this, [this, order = order] { sortSubstitutions(order); });
        // Hidden at first and collected in m_sortButtons, so that they can be shown and hidden
        // together with the substitution page.
        a->setVisible(false);
        m_sortButtons << a;
    }
    m_toolBar->addAction(m_diagnosisAction);
    // Only the caption is set, as this action got its hint when it was created.
    m_diagnosisAction->setIconText(QStringLiteral("D"));
    m_toolBar->addAction(m_warnings);
    setShortCaption(m_warnings, QStringLiteral("Warn."));
    m_outputBar->addAction(m_allHtmlExports);
    // Its hint names the step it would take back.
    m_toolBar->addAction(m_undo);
    // setShortCaption is not used here: it would replace the hint with the plain menu text.
    m_undo->setIconText(QString::fromUtf8("\xE2\x86\xB6"));
    // The picker is the context of the connection, so the connection ends with it.
    connect(m_changeDate, &QAction::triggered, m_datePicker, [this] { m_datePicker->setFocus(); });
    // A picked date counts once the picker is left or its calendar closed.
    connect(m_datePicker, &QDateEdit::editingFinished, this, [this] {
        // The message about a refused date takes the focus from the picker, which then
        // finishes its editing once more with the same date: that is no second request.
        if (m_pickingDate)
            return;
        // The picker reports that editing is finished even if nothing was changed. The date is
        // therefore compared with that of the open day, and an equal one is ignored.
        const QDate picked = m_datePicker->date();
        const auto date = EncodeDayNumber(picked.year(), picked.month(), picked.day());
        TTagesplan* day = m_session->openDay();
        // The encoded date is tested before it is read, as the encoding may give no value. Without
        // an open day there is nothing to change from, and the picker has no effect.
        if (date && day && *date != day->Datum) {
            // The flag is set around the whole call because the message about a refused date
            // appears inside goToDay, and the second signal arrives before that call returns.
            m_pickingDate = true;
            goToDay(DayStep::Given, *date);
            m_pickingDate = false;
        }
    });
}

// Adds the analyses to the "Extras" menu and fills the print menu. It also creates actions that
// the tool bars pick up later, so it has to run before they are built.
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
    // Unlike the item above, this one opens no window: the list goes straight into the free text.
    connect(m_lastRoomsToFreeText, &QAction::triggered, this, [this] { lirnachfreitext1Click(); });
    m_chainsAction = extras->addAction(QStringLiteral("Verlegungs&ketten"));
    connect(m_chainsAction, &QAction::triggered, this, [this] { Verlegungsketten1Click(); });
    m_swapAction = extras->addAction(QStringLiteral("Stunden&tausch"));
    connect(m_swapAction, &QAction::triggered, this, [this] { Stundentausch1Click(); });

    m_printMenu = printing;
    // The output is carried as a number because it also forms the object name of the submenu.
    // PrintByLayout turns it back into a DayOutput.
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
    // Belongs to the window and is in no menu; buildPageToolButtons puts it on the second tool
    // bar.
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
    // The toggled signal comes only with a change, so the hints for the unchecked state have to be
    // set once by hand.
    m_onlyAdditions->setToolTip(platform::toQString(OnlyAddendaHint(false)));
    m_highlightAdditions->setToolTip(platform::toQString(HighlightAddendaHint(false)));
    printing->addSeparator();
    // The assistant gets the address of m_layoutFile, the same member that printing works with, so
    // a layout chosen there carries over.
    connect(printing->addAction(QStringLiteral("Druckformatassistent")), &QAction::triggered, this,
            [this] { ShowSubstLayoutAssistant(this, *m_session, &m_layoutFile); });
    // The print submenus read the entries again when they open.
    connect(printing->addAction(QString::fromUtf8("&Druckmenü-Anpassung")), &QAction::triggered, this, [this] {
        EditPrintMenu(this, m_session->settingsFile(), kPrintMenuSubstitution, m_session->context().Optionen.vtpfad,
                      [] { ShowManualTopic("v_druckmenue.html"); });
        // The tool buttons don't read the print menu by themselves, as the submenus do on opening,
        // so they are refreshed when the editor has closed.
        updatePrintButtons();
    });
    connect(printing->addAction(QStringLiteral("Drucker &einrichten")), &QAction::triggered, this,
            [this] { SetUpProgramPrinter(this); });
}

// Matches the tool buttons to the print menu as it is in the settings now. It may be called before
// there is a session and then leaves them unchanged.
void TDremola2Haupt::updatePrintButtons()
{
    if (!m_session)
        return;
    const std::vector<PrintMenuItem> items = PrintMenuItems(m_session->settingsFile(), kPrintMenuSubstitution);
    // The items end with "Weitere ..": the first pair shows with any item, pair k from k + 1 on.
    const std::size_t n = items.size();
    for (int k = 1; k <= kPrintButtonPairs; ++k) {
        const std::size_t i = static_cast<std::size_t>(k - 1);
        // With 3 items, pair 1 shows, pair 2 shows because 3 > 2, and pair 3 is hidden because 3
        // is not greater than 3. With a single item just the first pair is left.
        const bool visible = k == 1 ? n > 0 : n > static_cast<std::size_t>(k);
        // Pairs beyond the end of the list get an empty caption, so the index is checked before
        // the item is read.
        const QString caption = i < n ? platform::toQString(items[i].caption).remove(QLatin1Char('&')) : QString();
        QAction* print = m_printButtons[2 * k - 2];
        QAction* preview = m_printButtons[2 * k - 1];
        print->setToolTip(QStringLiteral("Drucken ") + caption);
        preview->setToolTip(QStringLiteral("Druckvorschau ") + caption);
        for (QAction* a : {print, preview}) {
            a->setVisible(visible);
            // Being visible and being usable are separate: an item without a value has no layout
            // to print. If it is the only one, the first pair is shown but disabled.
            a->setEnabled(i < n && !items[i].value.empty());
        }
    }
}

// Prints the k-th layout of the print menu from a tool button. The menu is read again at the
// click, so a changed entry takes effect at once.
void TDremola2Haupt::printMenuEntry(int k, DayOutput mode)
{
    std::vector<PrintMenuItem> entries = PrintMenuItems(m_session->settingsFile(), kPrintMenuSubstitution);
    // Items without a value are taken out of this local copy before counting, so k refers to real
    // layouts and a button doesn't end up asking for a file.
    std::erase_if(entries, [](const PrintMenuItem& item) { return item.value.empty(); });
    // A k outside the list is ignored; that can happen when the menu holds fewer layouts than
    // there are buttons.
    if (k >= 1 && static_cast<std::size_t>(k) <= entries.size())
        PrintByLayout(static_cast<int>(mode), entries[static_cast<std::size_t>(k - 1)].value);
}

void TDremola2Haupt::fillPrintSubmenu(QMenu* menu, int mode)
{
    // Clearing also deletes the actions the menu created for itself, so the entries don't pile up
    // when the submenu is opened again and again.
    menu->clear();
    if (!m_session)
        return;
    for (const PrintMenuItem& item : PrintMenuItems(m_session->settingsFile(), kPrintMenuSubstitution)) {
        // The caption goes in unchanged, '&' included, because a menu uses it for the access key.
        // updatePrintButtons removes it for the hints.
        QAction* action = menu->addAction(platform::toQString(item.caption));
        // "Weitere .." has no value: the command asks for the layout file itself.
        connect(action, &QAction::triggered, this, [this, mode, value = item.value] { PrintByLayout(mode, value); });
    }
}

// The common end of the print buttons and the print submenus. It commits the page, reads the two
// switches and hands over to the function of the same name in the namespace.
void TDremola2Haupt::PrintByLayout(int mode, const std::string& value)
{
    if (!m_session->openDay())
        return;
    // Committed before printing, so that the printout contains the cell that is still being
    // edited.
    commitPage(m_pages->currentIndex());
    DayPrintOptions options;
    // The switches are created while the menus are built; without them the option counts as off.
    options.onlyAdditions = m_onlyAdditions && m_onlyAdditions->isChecked();
    options.highlightAdditions = m_highlightAdditions && m_highlightAdditions->isChecked();
    // The namespace has to be written out: the plain name would find this member and not the free
    // function. m_layoutFile goes along so that printing works with the layout file the assistant
    // also uses.
    korva::PrintByLayout(this, *m_session, static_cast<DayOutput>(mode), value, options, m_layoutFile);
    // Refreshes grids, panel and undo as after a dialog, since committing the page may have
    // changed the day.
    afterDialog();
}

} // namespace korva
