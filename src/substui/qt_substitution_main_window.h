#pragma once
// The main window `TDremola2Haupt` of the substitution planner: the start panel while the
// program starts or no timetable is loaded, then tool bar, pages and status bar of the open
// day; the read-only panel of the multi-user lock; the 30-second lock timer; the substitution
// dialogs opened from the grids and the freed-teacher window. What it shows and decides comes
// from Dremola2Session.

#include "platform/qt_form_window.h"
#include "substui/dremola2_session.h"

#include <functional>
#include <QMainWindow>

#include <array>
#include <memory>
#include <string>

class QAction;
class QDateEdit;
class QMenu;
class QPlainTextEdit;
class QLabel;
class QMenuBar;
class QPlainTextEdit;
class QTabWidget;
class QTimer;
class QToolBar;

namespace korva {

class DayGrid;
class ExtraWorkPage;
class Tplan_v;
class CouplingPanelWidget;
struct ExtraPlanRequest;
struct HtmlFrame;
class Tvertanst;
enum class PlanCommand;
enum class DayOutput;

class TDremola2Haupt : public platform::FormWindow<QMainWindow> {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TDremola2Haupt)
public:
    // `programFolder` holds vertret0.ini. The start step runs 10 ms after the window exists.
    explicit TDremola2Haupt(const std::filesystem::path& programFolder, SessionEnvironment environment = {});
    ~TDremola2Haupt() override;

    Dremola2Session& session() { return *m_session; }
    // Runs the start step now (tests call it instead of waiting for the timer).
    void RunStartStep();
    // The lock timer's tick.
    void LockTimerTick();
    bool started() const { return m_started; }

    QAction* saveAllAction() const { return m_saveAll; }
    QPlainTextEdit* readOnlyPanel() const { return m_readOnlyPanel; }
    QTabWidget* pages() const { return m_pages; }
    QMenuBar* fullMenu() const { return m_fullMenu; }
    QMenuBar* startMenu() const { return m_startMenu; }
    DayGrid* absenceGrid() const { return m_absenceGrid; }
    DayGrid* substitutionGrid() const { return m_substitutionGrid; }
    QDateEdit* datePicker() const { return m_datePicker; }
    // The status bar's panels: "N Abw." and "N Vert.".
    QLabel* absenceCountPanel() const { return m_absenceCount; }
    QLabel* substitutionCountPanel() const { return m_substitutionCount; }
    QAction* nextDayAction() const { return m_nextDay; }
    QAction* previousDayAction() const { return m_previousDay; }
    QAction* todayAction() const { return m_today; }
    QAction* copyAbsencesAction() const { return m_copyAbsences; }
    QAction* deleteRowAction() const { return m_deleteRow; }
    QAction* permanentAction() const { return m_permanent; }
    QAction* wholeSchoolAction() const { return m_wholeSchool; }
    QAction* insertRowAction() const { return m_insertRow; }
    QAction* dailyAction() const { return m_daily; }
    // The three sort buttons (periods, classes, absent teachers), shown on the substitution page.
    QList<QAction*> sortButtons() const { return m_sortButtons; }
    // Tool button "R": the "Neu" marks reset after asking.
    QAction* resetAddendaButton() const { return m_resetAddendaButton; }
    QAction* splitAction() const { return m_split; }
    QAction* mergeAction() const { return m_merge; }
    QAction* warningsAction() const { return m_warnings; }
    // Switches between the days and the permanent plan of the timetable.
    void switchView(bool permanent);
    void sortSubstitutions(int order);
    void splitOrMergeCurrent();
    void updateEntryCommands();
    void updateWholeSchool();
    QAction* undoAction() const { return m_undo; }
    // The organisation and backup commands of menu "Datei".
    enum class Organisation { SchoolYear, NewYear, Change, Export, Import, Sandbox, CloseSandbox };
    void runOrganisationCommand(Organisation command);
    QAction* timetableChangeAction() const { return m_timetableChange; }
    QAction* backupExportAction() const { return m_backupExport; }
    QAction* backupImportAction() const { return m_backupImport; }
    QAction* sandboxImportAction() const { return m_sandboxImport; }
    QAction* closeSandboxAction() const { return m_closeSandbox; }
    // "Einstellungen" (the weights alone from the tool bar), "Wunschliste" and the planned work.
    void runOptions(bool weightsOnly);
    void runWishList(int page);
    QAction* optionsAction() const { return m_options; }
    // "Hilfe": "&Inhalt", "zur &aktuellen Seite" (F1), "Interner Browser", "Standardbrowser"
    // and "Version".
    QAction* contentsAction() const { return m_contents; }
    QAction* currentPageHelpAction() const { return m_currentPageHelp; }
    QAction* internalBrowserAction() const { return m_internalBrowser; }
    QAction* defaultBrowserAction() const { return m_defaultBrowser; }
    QAction* versionAction() const { return m_version; }
    // The manual page of the page in front (the start page while no day is open).
    const char* currentHelpPage() const;
    // The tool bar's printer and preview buttons of print-menu entries 1 to 4, in pairs.
    static constexpr int kPrintButtonPairs = 4;
    QList<QAction*> printButtons() const { return m_printButtons; }
    // Shows the pairs the print menu has entries for, their hints naming the entries.
    void updatePrintButtons();
    QAction* weightsAction() const { return m_weightsButton; }
    QAction* wishListAction() const { return m_wishList; }
    QAction* plannedWorkAction() const { return m_plannedWork; }

    ExtraWorkPage* extraWorkPage() const { return m_extraWork; }
    Tvertanst* freedTeachersWindow() const { return m_freed; }
    QAction* chooseTeacherAction() const { return m_chooseTeacher; }
    QAction* chooseRoomAction() const { return m_chooseRoom; }
    QAction* supervisionAction() const { return m_supervision; }
    QAction* markAction() const { return m_mark; }
    QAction* unmarkAllAction() const { return m_unmarkAll; }
    QMenu* sortMenu() const { return m_sortMenu; }
    // The memos of the pages "&Freier Text" and "&Zweiter Text".
    QPlainTextEdit* freeTextEdit() const { return m_freeText; }
    QPlainTextEdit* secondTextEdit() const { return m_secondText; }
    QAction* resetAddendaAction() const { return m_resetAddenda; }

    // The substitution dialogs of an entry of the open day, placed beside the cell (screen
    // coordinates); each ends with the grids written anew.
    void vtl_fenster(std::size_t entry, const QRect& cell = {});
    void vtr_fenster(std::size_t entry, const QRect& cell = {});
    void vta_fenster(std::size_t entry, const QRect& cell = {});
    void vtstatt_fenster(std::size_t entry, const QRect& cell = {});
    // The lesson-swap window for a swap row, after the day is tidied.
    void stdtausch_fenster(std::size_t entry, const QRect& cell = {});
    // The substitute of a row chosen: the swap window for a swap row, else the teacher choice;
    // then the row's category follows the new substitute and the undo step is closed.
    void searchSubstitute(std::size_t entry, const QRect& cell = {});
    // Shows or hides the freed-teacher window as the option, the page and the day ask.
    void updateFreedTeachers();
    // Opens the plan in an extra plan window (kind 0: the selection window asks), with
    // `further` in a window of its own while slots are free.
    void Zusatzplan(int kind, std::size_t entry, std::size_t number, QPoint position, bool further);
    // The commands of the menu "&Plan" and the tool button, on the selected cell of the page.
    void Plan1Click(PlanCommand command);
    // The extra plan window of slot 1..6, nullptr when the slot is empty.
    Tplan_v* planWindow(int slot) const;
    int lastPlanSlot() const { return m_lastPlanSlot; }
    CouplingPanelWidget* couplingPanel() const { return m_coupling; }
    // Builds, places or hides the coupling panel for the selected substitution row.
    void updateCouplingPanel();
    // The context menu of the substitution grid for the current row, as it would open.
    QMenu* substitutionPopup();
    // The context menu of the absence grid for the current cell; nullptr when it has no item there.
    QMenu* absencePopup();

    // Moves to another school day, committing the page first ("Nächster Tag", "Vortag",
    // "Heute", a date of the picker).
    void goToDay(DayStep step, std::int32_t given = 0);
    // "&Löschen": the current row of the active grid, after the refusal or question it needs.
    void deleteCurrentRow();
    void undo();
    // "Abwesende vom Vortag kopieren ".
    void copyAbsencesFromPreviousDay();
    // "&Statistik": the statistics window over the open day.
    void openStatistics();
    // A modal window over the open day: the page committed (and the day tidied) first, the
    // open day taken up again afterwards.
    void runDayWindow(bool tidy, const std::function<void(TTagesplan&)>& run,
                      const std::function<void(TTagesplan&)>& afterwards = {});
    // "Export Lehrerstatistik": saves everything, then the export dialog for the current date.
    void exportTeacherStatistics();
    // "&Prüfungsaufsichten": the exam supervision planner on the open day.
    void openExamPlanner();
    QAction* examPlannerAction() const { return m_examPlanner; }
    // "Fehltagestatistik": the absence-day statistics window.
    void openAbsenceStatistics();
    QAction* absenceStatisticsAction() const { return m_absenceStatistics; }
    // "HTML-Export / FTP-Transfer": the export window on the open day's timetable.
    void openHtmlExport();
    // The tool-bar command "Erzeugen aller HTML-Exporte": every due profile without the window.
    void runAllHtmlExports();
    // With "AutoFtp": every due export profile, run before saving all data and at the end.
    void runAutomaticHtmlExports();
    // "Mailversand" of "E&xtras": the mail dialog on the open day.
    void openDayMail();
    // "Mailversand" of the substitution grid's popup: the teacher of the cell's column.
    void mailFromSubstitutionRow();
    // The teacher the popup's "Mailversand" would mail (0: the item is hidden).
    int mailTeacherOfCurrentCell() const;
    QAction* htmlExportAction() const { return m_htmlExport; }
    QAction* dayMailAction() const { return m_dayMail; }
    QAction* statisticsAction() const { return m_statistics; }
    QAction* teacherStatisticsAction() const { return m_teacherStatistics; }
    // Takes over what the page being left holds (the absences become the day's entries).
    // The day analysis of "E&xtras" and the output of "&Drucken".
    void Diagnose1Click();
    void Verlegungsketten1Click();
    void Stundentausch1Click();
    void letzraum1Click();
    void lirnachfreitext1Click();
    // `value` is a print-menu entry's value ("vert_st.ft"); empty: the last layout used.
    void PrintByLayout(int mode, const std::string& value = {});
    QAction* diagnosisAction() const { return m_diagnosisAction; }
    QAction* chainsAction() const { return m_chainsAction; }
    QAction* swapAction() const { return m_swapAction; }
    QAction* lastRoomsAction() const { return m_lastRoomsAction; }
    QAction* lastRoomsToFreeTextAction() const { return m_lastRoomsToFreeText; }
    QAction* onlyAdditionsAction() const { return m_onlyAdditions; }
    QAction* highlightAdditionsAction() const { return m_highlightAdditions; }
    QMenu* printMenu() const { return m_printMenu; }
    const std::string& layoutFileName() const { return m_layoutFile; }
    void commitPage(int page);
    // Only what is being typed: an open cell editor and the memo of a text page.
    void commitTyping(int page);
    void showFreeText(int page);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The frame of exported HTML pages from the settings of "Optionen".
    HtmlFrame htmlFrame();
    void buildMenus();
    QList<QAction*> buildFileMenu();
    void buildRowCommands(QMenu* edit);
    void buildSubstitutionCommands(QMenu* edit);
    void buildDateAndPlanMenus();
    void buildExtrasAndHelpMenus();
    void buildStartMenu(const QList<QAction*>& fileWriting);
    void buildDayToolBar();
    void buildPageToolButtons();
    void showLockState(int state);
    void applyBrowserChoice();
    void fitToToolBar();
    void showDay();
    void saveAll();
    // Every save of all data asks here when files could not be written: the failure with the
    // question whether to try another folder, which the data and the lock then move to.
    bool retrySaveElsewhere(const std::string& failureText);
    // "&Löschen" on the page "&Mehrarbeit": a record entered by hand, after asking.
    void deleteExtraWorkRecord(TTagesplan& day);
    // Tool-bar pair k: the k-th entry of the print menu to `mode`.
    void printMenuEntry(int k, DayOutput mode);
    void showGrids();
    // The tool buttons and commands that belong to the page.
    void showPageTools(int page);
    void pageChanged(int page);
    void updateUndo();
    bool openDialogFromGrid(std::size_t entry, char code, const QRect& cell);
    // The substitution entry of the current row of the substitution grid, 0 when none.
    std::size_t currentSubstitutionEntry() const;
    QPoint dialogPosition(const QRect& cell, int width, int height) const;
    void afterDialog();
    void requestExtraPlan(const ExtraPlanRequest& request);

    std::unique_ptr<Dremola2Session> m_session;
    QAction* m_diagnosisAction = nullptr;
    QAction* m_chainsAction = nullptr;
    QAction* m_swapAction = nullptr;
    QAction* m_lastRoomsAction = nullptr;
    QAction* m_lastRoomsToFreeText = nullptr;
    QAction* m_onlyAdditions = nullptr;
    QAction* m_highlightAdditions = nullptr;
    QMenu* m_printMenu = nullptr;
    std::string m_layoutFile = "testv.ft";
    void buildAnalysisAndPrintCommands(QMenu* extras, QMenu* printing);
    void fillPrintSubmenu(QMenu* menu, int mode);
    QLabel* m_startPanel = nullptr;
    QLabel* m_absenceCount = nullptr;
    QLabel* m_substitutionCount = nullptr;
    QLabel* m_planFileLabel = nullptr;
    QPlainTextEdit* m_readOnlyPanel = nullptr;
    QTabWidget* m_pages = nullptr;
    QToolBar* m_toolBar = nullptr;
    QToolBar* m_outputBar = nullptr;
    QMenuBar* m_fullMenu = nullptr;
    QMenuBar* m_startMenu = nullptr;
    QAction* m_saveAll = nullptr;
    QMenu* m_sortMenu = nullptr;
    QPlainTextEdit* m_freeText = nullptr;
    QPlainTextEdit* m_secondText = nullptr;
    QAction* m_resetAddenda = nullptr;
    QAction* m_resetAddendaButton = nullptr;
    QList<QAction*> m_sortButtons;
    QAction* m_split = nullptr;
    QAction* m_merge = nullptr;
    QAction* m_warnings = nullptr;
    QAction* m_saveAllButton = nullptr;
    QAction* m_internalBrowser = nullptr;
    QAction* m_defaultBrowser = nullptr;
    QAction* m_contents = nullptr;
    QAction* m_currentPageHelp = nullptr;
    QAction* m_version = nullptr;
    QList<QAction*> m_printButtons;
    // "Alles speichern" and the commands enabled exactly with it (both menus).
    QList<QAction*> m_writingCommands;
    QAction* m_nextDay = nullptr;
    QAction* m_previousDay = nullptr;
    QAction* m_today = nullptr;
    QAction* m_changeDate = nullptr;
    QAction* m_copyAbsences = nullptr;
    QAction* m_deleteRow = nullptr;
    QAction* m_undo = nullptr;
    QAction* m_timetableChange = nullptr;
    QAction* m_backupExport = nullptr;
    QAction* m_backupImport = nullptr;
    QAction* m_sandboxImport = nullptr;
    QAction* m_closeSandbox = nullptr;
    QAction* m_options = nullptr;
    QAction* m_weightsButton = nullptr;
    QAction* m_wishList = nullptr;
    QAction* m_plannedWork = nullptr;
    QAction* m_permanent = nullptr;
    QAction* m_wholeSchool = nullptr;
    QAction* m_insertRow = nullptr;
    QAction* m_daily = nullptr;
    QAction* m_statistics = nullptr;
    QAction* m_teacherStatistics = nullptr;
    QAction* m_examPlanner = nullptr;
    QAction* m_absenceStatistics = nullptr;
    QAction* m_htmlExport = nullptr;
    QAction* m_allHtmlExports = nullptr;
    QAction* m_dayMail = nullptr;
    QMenu* m_dateMenu = nullptr;
    QAction* m_datePickerAction = nullptr;
    QDateEdit* m_datePicker = nullptr;
    DayGrid* m_absenceGrid = nullptr;
    DayGrid* m_substitutionGrid = nullptr;
    ExtraWorkPage* m_extraWork = nullptr;
    Tvertanst* m_freed = nullptr;
    QAction* m_chooseTeacher = nullptr;
    QAction* m_chooseRoom = nullptr;
    QAction* m_supervision = nullptr;
    QAction* m_mark = nullptr;
    QAction* m_unmarkAll = nullptr;
    std::array<Tplan_v*, 7> m_planWindows{};
    CouplingPanelWidget* m_coupling = nullptr;
    QMenu* m_substitutionMenu = nullptr;
    QMenu* m_absenceMenu = nullptr;
    int m_lastPlanSlot = 0;
    int m_shownPage = 0;
    QTimer* m_lockTimer = nullptr;
    QTimer* m_takeoverRetry = nullptr;
    bool m_started = false;
    bool m_fittedToToolBar = false;
    bool m_pickingDate = false; // a picked date is being opened
    bool m_closed = false;
};

} // namespace korva
