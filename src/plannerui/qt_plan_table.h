#pragma once
// The plan table ("Plantabelle"): a tool window beside the main plan window that shows the
// week plans of chosen classes, teachers and rooms as one grid, one row each and one column
// per slot, and edits them in place. It reads the open plan through the numbers of its rows
// only and closes when the plan is replaced or one of its rows no longer exists.

#include "plannerui/plan_table_model.h"

#include "platform/qt_form_window.h"

#include <QMainWindow>

#include <array>

class QAction;
class QLabel;
class QMenu;
class QToolBar;

namespace korva {

class TFarbGrid_dyn;

class TPlanTabForm : public platform::FormWindow<QMainWindow> {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TPlanTabForm)
public:
    TPlanTabForm(QWidget* owner, tdaten2& plan);

    // Builds or rebuilds the table of the kind (1..6) for the three sets; `fresh` for a table
    // just opened (see PlanTableModel::Build).
    void BuildTable(int kind, const TAuswahlMenge& classes, const TAuswahlMenge& teachers, const TAuswahlMenge& rooms,
                    bool fresh);
    PlanTableModel& Model() { return m_model; }

    // The commands, as the tool bar and the menus call them.
    void ChooseAnew();
    void AddEntities(int kind);
    void RemoveMarkedRowCommand();
    void DeleteCommand();
    void LockCommand();
    // Shows the setting menu of the current cell at the point (global coordinates).
    void SetMenuCommand(const QPoint& at);
    void MarkCommand();
    // "Tausch": the two marked room cells of one slot exchange their rooms.
    void SwapCommand();
    // "Raummodus ändern": single or multiple occupancy of a room a booking is dragged to.
    void ToggleRoomMode();
    bool MultipleOccupancy() const { return m_multipleOccupancy; }
    // "Tests beim Raumtausch ausschalten / aktivieren", for every plan table.
    void ToggleRoomSwapTests();
    void ClearMarksCommand();
    void UndoCommand();
    void ResetCommand();
    void SetSymbolModeCommand(int mode);
    void SetBelowCommand(bool below);
    void MorePeriodsCommand();
    void FewerPeriodsCommand();
    void ToggleAdjusting();

    // A click on a grid cell: it becomes the current cell (grid column and row).
    void CellClicked(int col, int gridRow);
    // A right click on a cell: the row mark on the name column, else the context menu.
    void CellRightClicked(int col, int gridRow, const QPoint& globalAt);
    // A drag of a cell dropped on another; false when the drop is not accepted.
    bool DropCell(int fromCol, int fromRow, int toCol, int toRow);
    // The setting menu of the last SetMenuCommand: the value of each item.
    QMenu* SettingMenu() const { return m_setMenu; }
    QMenu* ContextMenu() const { return raumgridpopup; }

    TFarbGrid_dyn* raumgrid = nullptr;
    QToolBar* CoolBar1 = nullptr;
    QLabel* Label1 = nullptr;
    std::array<QLabel*, 3> StatusPanels{};
    QAction* NeuSpeedBtn = nullptr;
    QAction* NeuAuswaehlen = nullptr;
    QAction* PlusKBtn = nullptr;
    QAction* PLusLBtn = nullptr;
    QAction* PlusRBtn = nullptr;
    QAction* delspeedbtn = nullptr;
    QAction* SetSpeedbtn = nullptr;
    QAction* TauschSpeedbtn = nullptr;
    QAction* TauschItem = nullptr;
    QAction* Raumtausch = nullptr;
    QAction* MarkSpeedbtn = nullptr;
    QAction* MarkDelSpeedbtn = nullptr;
    QAction* UndoSpeedBtn = nullptr;
    QAction* ResetSpeedbtn = nullptr;
    QAction* SymbolPlusBtn = nullptr;
    QAction* SymbolMinusBtn = nullptr;
    QAction* StundenPLusBtn = nullptr;
    QAction* StundenMinusBtn = nullptr;
    QAction* SpeedButton1 = nullptr;
    QAction* AutomatischeAnpassung1 = nullptr;
    QAction* AnpassungSeparator = nullptr;
    QAction* Schalterleiste = nullptr;
    QAction* Nebeneinander = nullptr;
    QAction* Untereinander = nullptr;
    QMenu* raumgridpopup = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void buildMenus();
    void loadSettings();
    void printTable(int orientation);
    void saveSettings();
    void rebuildColumns();
    void fillCells(bool refresh);
    void exportTable();
    void showCurrentCell();
    void afterChange(bool changed);
    void showInMainPlan(int entity, int kind, int slot);
    void refreshFromPlan();
    void closeWithMessage();
    void updateSwapButton();
    void showRoomMode();
    void showRoomSwapTests();

    tdaten2* m_openPlan; // the open plan the table was opened on; another one closes it
    PlanTableModel m_model;
    QMenu* m_setMenu = nullptr;
    int m_pressCol = -1;
    int m_pressRow = -1;
    bool m_pressed = false;
    bool m_closing = false;
    bool m_multipleOccupancy = false; // a new table starts in single occupancy
    QAction* m_contextDelete = nullptr;
    QAction* m_contextLock = nullptr;
    QAction* m_contextSet = nullptr;
    QAction* m_contextMark = nullptr;
    QAction* m_contextRoomUser = nullptr;
    QAction* m_contextNext = nullptr;
    QAction* m_contextSpecial = nullptr;
    QAction* m_contextSpecialAll = nullptr;
};

// Opens a plan table of one kind (1 classes, 2 teachers, 3 rooms) for the set; nullptr when it
// could not be opened.
TPlanTabForm* ShowPlanTable(QWidget* owner, tdaten2& plan, int kind, const TAuswahlMenge& set, bool modal);
// The same for any kind 1..6 with its three sets.
TPlanTabForm* ShowPlanTableForSets(QWidget* owner, tdaten2& plan, int kind, const TAuswahlMenge& classes,
                                   const TAuswahlMenge& teachers, const TAuswahlMenge& rooms, bool modal);

// Lets the windows below the planner (the coupling assistant) open plan tables.
void InstallPlanTableOpener();

} // namespace korva
