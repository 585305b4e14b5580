#pragma once
// `TForm1`: the timetable planner's main window, a strip of menu bar and tool bar at the top of
// the screen from which every other window is opened. It owns the open plan for the whole run,
// loads it from its start timer, keeps the recent files, autosaves, and writes the settings when
// the program ends.

#include "printing/print_menu.h"
#include "basedata/bulk_deletion.h"
#include "plannerui/autosave.h"
#include "plannerui/command_state.h"
#include "plannerui/plan_file_commands.h"

#include "plandata/tdaten2.h"

#include "platform/qt_form_window.h"

#include <array>
#include <QMainWindow>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QKeyEvent;
class QLabel;
class QMenu;
class QTimer;
class QToolBar;
class QToolButton;

namespace korva {

class tnewinifile;
class THauptplan;
class Thintergrund;
class Tpool;

inline constexpr const char* kPupilListDialogName = "SchuelerlisteSpeichern";

// What "Privat > Anonymisieren" says in a program started without --entwickler.
inline constexpr const char* kDeveloperToolsOffText =
    "Das Anonymisieren ist ein Werkzeug f\xFCr die Entwicklung.\r"
    "Es steht nur zur Verf\xFCgung, wenn das Programm mit der Option --entwickler gestartet wurde.";

class TForm1 : public platform::FormWindow<QMainWindow>, private PlanFileHost {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TForm1)
public:
    // Creation (`KorvaCreate`): `firstArgument` is the program's first command-line argument
    // (Windows-1252, empty for none). The autosave schedule reads `clock` when one is given.
    explicit TForm1(const std::string& firstArgument, AutosaveSchedule::Clock clock = {});
    // Destruction: the settings file is written when it changed, the plan is freed.
    ~TForm1() override;

    tdaten2& plan() { return m_plan; }
    const tdaten2& plan() const { return m_plan; }

    // The lifecycle steps.
    void starttimerTimer();
    void FormResize();
    bool FormCloseQuery();
    bool FormClose();
    bool started() const { return m_started; }
    // Run once the strip has agreed to close; the program entry ends the event loop with it,
    // so that no window left over keeps the program running.
    void setEndProgram(std::function<void()> endProgram) { m_endProgram = std::move(endProgram); }

    // Commands.
    void OpenCommand(int tag);
    bool SaveCommand(bool plainSave);
    void RebuildRecentFilesMenu();
    void UndoCommand(bool shiftHeld);
    void VersionCommand(bool privateKeyHeld);
    void SortPlanEntriesCommand();
    // "Hauptpläne": brings the main plan window to the front or opens it on a chosen plan.
    void OpenMainPlanWindow();
    // "Eingabe aktivieren bzw. deaktivieren": the input selection beside the active plan.
    void InputModeCommand();
    // "Verplanungsinfo anzeigen": the placement overview, on the main plan window's class.
    void PlacementOverviewCommand();
    // "Einfache Vertauschungen ...": the swap search, class mode 1 or teacher mode 2, for the
    // class or teacher the main plan window shows.
    void SimpleSwapCommand(int mode);
    // "Verschiebungsvorschlag suchen": the move-search panel on the main plan window's class.
    void MoveProposalCommand();
    // The pool building commands of the menu, the tool bar and the pool selection drop-down.
    enum class PoolChoice {
        Classes, SubjectGroups, Teachers, OpenUnits, UnitFilter,
        // the drop-down of "Fachgruppen-Pool anlegen"
        TeacherFilter, Couplings, UnitFilterSelection, Kollegstufe
    };
    void BuildPoolCommand(PoolChoice choice);
    enum class PoolStep {
        Next, SameLevel, Back, Reset, SetResetMark, ToResetMark, Forced, Recalculate,
        ShowProblems, ClearProblems, Options, Close, Automatic
    };
    void PoolStepCommand(PoolStep step);
    // "Überblicksfenster öffnen": the overview on the pool or on what the main plan window shows.
    void OpenOverviewCommand();
    // The main plan window on the pool's class, with the engine's proposal for it.
    void ShowPoolAfterBuild(std::size_t klasse);
    // The hints of the step buttons name the proposal and the alternatives.
    void UpdatePoolStepHints();
    // "Klassenpläne ...", "Lehrerpläne ...", "Raumpläne ..." of "Pläne löschen" (kind 1..3).
    void DeletePlansCommand(int kind);
    // "Einstellungen": the program settings dialog; the autosave timer follows its switch.
    void SettingsCommand();
    // "Grunddaten (Listen)": the base-data editor on the page stored last.
    void BaseDataCommand();
    // "Schuldaten (z.B. Zeitraster), Planinformation": the school data dialog on the open plan.
    void SchoolDataCommand();
    void AsvInterfaceCommand();
    void UntisConversionCommand(bool exportPage);
    void SpmImportCommand();
    void CourseOverviewCommand(int mode);
    void AsvPupilNumbersCommand();
    void WinLdImportCommand();
    void WinLdComparisonCommand();
    void WinLdExportCommand();
    void WinLdUpzCommand();
    void AsvUpzCommand();
    // "Bedingungen zwischen Unterrichtseinheiten": the conditions window on group 1, or on none.
    void ConditionsCommand();
    // Asks for classes (1), teachers (2) or rooms (3) and opens a plan table of them.
    void PlanTableCommand(int kind);
    // The drop-down menus of the extra plan buttons: teachers of a chosen subject or class,
    // teachers by function bits or by teacher groups, the subject rooms of a subject.
    void TeachersOfSubjectCommand(bool asTable);
    void TeachersOfClassCommand(bool asTable);
    void FlaggedTeachersCommand(std::uint16_t functionMask);
    void TeacherGroupsCommand();
    void SubjectRoomsCommand(bool asTable);
    // The pupil window, mode 0 the list, 2 from WinSd, 4 from the Qd; a take-over refreshes.
    void PupilWindowCommand(int mode);
    // "Alle Schülereinträge aus den Einheiten löschen": every unit's pupil list goes, after the question.
    void ClearUnitPupilListsCommand();
    // "Schülerdatei neu laden": the pupils of the file the setting `Schuelerdatei` names replace
    // the plan's, after the question and with the result shown.
    void ReloadPupilFileCommand();
    // "Schülerliste speichern": the plan's pupils with their courses into a text file.
    void SavePupilListCommand();
    // Menu "Löschen": each asks for what to remove and confirms before it changes the plan.
    void DeleteUnitsCommand(UnitDeletionChoice choice);
    void ClearRoomAssignmentsCommand();
    // "Räume › Raumvergabefenster": the units chosen by teacher (classes and subjects start
    // complete) go to the room window; a choice without units says so.
    void RoomWindowCommand();
    void RemoveSupervisionsCommand();
    void ClearTeacherRemarksCommand();
    void ClearTimeWishesCommand(int kind);

    void SetAutosaveAllowed(bool allowed);
    void AutosavetimerTimer();
    const AutosaveSchedule& autosaveSchedule() const { return m_autosave; }

    platform::WindowPlacement defaultPlacement() const override;

    void UpdateCaption() override;
    void UpdateCommandState(bool usable, bool search, bool pool) override;

    // A menu item by the captions on its way, without "&": "Datei/Speichern unter".
    QAction* command(const QString& path) const;
    QMenu* menu(const QString& caption) const;
    // The menus "Drucken", "Druckvorschau" and "Drucken in Datei" from section "Druckmenu".
    void RebuildPrintMenus();
    QToolButton* toolButton(const QString& objectName) const;
    Thintergrund* background() const { return m_background.get(); }
    THauptplan* mainPlanWindow() const { return m_hauptplan.get(); }
    const PlanFileGuard& fileGuard() const { return m_fileGuard; }

    QTimer* starttimer = nullptr;
    QTimer* Autosavetimer = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QMenu* ZuletztGeoeffnet = nullptr;
    QMenu* Privat = nullptr;
    QLabel* startpanel1 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // One item whose enabled state follows a rule; items without a handler in this program
    // stay disabled whatever the state.
    struct CommandEntry {
        QAction* action = nullptr;
        QToolButton* button = nullptr;
        CommandRule rule = kAlways;
        bool available = true;
    };

    void buildMenus();
    void buildFileMenu();
    void buildBaseDataMenu();
    void buildPlansMenu();
    void buildPoolMenu();
    void buildMovesMenu();
    void buildRoomsMenu();
    void buildTestsMenu();
    void buildDeleteMenu();
    void buildExtrasMenu();
    void buildPupilsAndHelpMenus();
    void buildToolBar();
    void buildKeyCommands();
    void disableMenusWithoutItems();
    // F1 opens the active window's manual page; the strip's keys work in the other windows.
    bool handleProgramKey(QObject* watched, const QKeyEvent& key);
    void connectFormMessages();
    QMenu* addMenu(QMenu* parent, const QString& path, const char* caption, CommandRule rule);
    QAction* addItem(QMenu* menu, const QString& path, const char* caption, CommandRule rule,
                     std::function<void()> handler);
    QToolButton* addButton(const char* objectName, const char* hint, const QIcon& icon, CommandRule rule,
                           std::function<void()> handler);
    void applyCommandState();
    // A drop-down menu on a tool button; its items follow their rules like the menu's.
    QMenu* addButtonMenu(QToolButton* button);
    void buildPlanButtonMenus(QToolButton* classes, QToolButton* teachers, QToolButton* rooms);
    void buildPoolSelectionMenu(QToolButton* button);
    void showPlansOf(int kind, const TAuswahlMenge& set, bool asTable);

    // PlanFileHost
    bool AskOpenFileName(const std::string& initialFile, const std::string& initialFolder,
                         std::string& chosen) override;
    bool AskSaveFileName(const std::string& initialFile, std::string& chosen) override;
    void ShowReadErrors(const std::vector<std::string>& lines) override;
    void ClosePlanWindows() override;
    bool PoolAutomaticRunning() override;
    bool ClosePool() override;
    PlanFileGuard* FileGuard() override { return &m_fileGuard; }

    tdaten2 m_plan;
    PlanFileGuard m_fileGuard;
    QTimer* m_lockRefresh = nullptr;
    std::unique_ptr<tnewinifile> m_ini;
    std::unique_ptr<Thintergrund> m_background;
    std::unique_ptr<THauptplan> m_hauptplan;
    std::unique_ptr<Tpool> m_pool; // the pool engine of the automatic placement
    AutosaveSchedule m_autosave;
    std::vector<CommandEntry> m_commands;
    std::map<QString, QAction*> m_actions;
    std::map<QString, QMenu*> m_menus;
    std::array<QMenu*, 3> m_printMenus{}; // printer, preview, file
    std::vector<PrintMenuItem> m_printItems;
    CommandInputs m_inputs;
    bool m_overviewOpen = false; // form message 1042
    bool m_pupilsPresent = false; // form message 1051, and the plan's count after each change of state
    bool m_started = false;
    bool m_closing = false;
    bool m_closeQuestionOpen = false;
    std::function<void()> m_endProgram;
    bool m_privateKeyDown = false;
};

} // namespace korva
