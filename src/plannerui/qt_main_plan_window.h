#pragma once
// `THauptplan`, "Hauptpläne": the window in which lessons are placed by hand. The week plan of
// one class and of one teacher side by side, joined by a middle column with the command box,
// the unit list, the info list and the lower list. One instance lives for the whole run; the
// main window creates it hidden and shows it whenever the planner opens it.

#include "planviews/qt_plan_base_form.h"
#include "planviews/qt_plan_drag.h"

#include <QLabel>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;
class QTabBar;

namespace korva {

struct tdaten2;
class TALLListBox;
class TFListbox;
class TKNPopupmenu;
class THauptplan;
class TStapelform;
class TWriterPanel;
class tstundenplan;

// The one main plan window and its list and problem switches are members of plannerServices()
// (plannerui_services.h).

// The drag panel over a plan: it carries the placing source's text, can be dragged onto the
// plan and passes drops meant for the cell beneath it to the window.
class TDragPanel : public QLabel {
    Q_OBJECT
public:
    TDragPanel(THauptplan& owner, QWidget* parent, const char* name);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    THauptplan& m_owner;
    QPoint m_pressAt;
    bool m_mayDrag = false;
};

class THauptplan : public TKNForm {
    Q_OBJECT
public:
    THauptplan(QWidget* owner, tdaten2& plan);
    ~THauptplan() override;

    // --- opening and switching ---
    // Brings a visible window to the front, else asks for a class or teacher and opens on it.
    void OpenWithSelection();
    // The window on the class (kind 1) or teacher (kind 2) chosen in the selection.
    void OpenOn(int kind, int number);
    // Kind 1 a class, 2 a teacher.
    void OpenPlansOf(int kind, int number);
    // Shows class or teacher `number` in the active plan, keeping its slot.
    void SelectSlotAndRefresh(int number);
    void SetClassPlanActive(bool classPlan);
    // A click in the class plan (true) or the teacher plan.
    void PlanClicked(bool classPlan);
    // A click on the window itself: cancels the placing sources.
    void FormClicked();
    void NextPlan();
    void PreviousPlan();
    // Keys "l" and "k": the other plan steps to the next teacher of the class / class of the teacher.
    void StepOtherPlanToRelated();
    // Kind 1 the class plan follows the unit, kind 2 the teacher plan.
    void Plan2_anpassen(int kind, int unit, bool copyMarks, int slot);
    void BuildClassTabs();
    void ClassTabChanged(int index);
    void SetDisplayMode(int mode);
    void PopupEntityList(bool classPlan, QPoint globalPosition);

    // --- placing ---
    // A click (or double click) on line `line` of the unit list or the info list.
    void ListClicked(TALLListBox* list, int line, bool doubleClick);
    void VPanelPlatzieren(int kind, int slot);
    // Whether the plan takes a drag from this source now.
    bool AcceptsDrag(const tstundenplan* plan, const PlanDragSource& source) const;
    // A drop at viewport point `at` of the plan; `onPanel` when it landed on the drag panel.
    // False when the plan's own drop should run (an ordinary drop on the plan itself).
    bool HandleDrop(tstundenplan* plan, const PlanDragSource& source, QPoint at, Qt::KeyboardModifiers keys,
                    bool onPanel);
    // A lesson of a plan dropped back on the unit list: it is taken out of the plan.
    void RemoveByDropOnUnitList(const PlanDragSource& source);

    // --- commands on the active plan ---
    void DeleteActiveLesson();
    // Opens the room window for the active lesson, at its slot.
    void ChangeRoomOfActiveLesson();
    // "Einfache Vertauschungen für die Klasse suchen": the swap search for the shown class,
    // handed to the pool while one is open.
    void SearchSwapsForClass();
    // "Klassenpool anlegen": a pool of the class shown, or, with a pool open, closing it.
    void ClassPoolCommand();
    // A unit of the open pool and the selected slot of the active plan that "Verplanung im Pool
    // verbieten" would ban; unit 0 when there is none.
    std::pair<int, std::size_t> GetPoolBanCandidate() const;
    void BanInPoolCommand();
    // A double click on the teacher plan while a pool is open: the one pool unit of the shown
    // class and teacher still possible at the slot is placed there; several are listed.
    void PlaceFromPoolAtTeacherSlot(int slot);
    // "A": a pool of the class shown, placed by the automatic at once.
    void AutomaticClassPoolCommand();
    // Set by the main window: the overview and the class shown once a pool of this window is
    // built. Without it the pool only proposes its first placement for the class.
    std::function<void(std::size_t klasse)> PoolAfterBuild;
    // "P": closes the pool after asking.
    void ClosePoolCommand();
    // "Einfache Vertauschung": the swap search from the class plan's selected slot.
    void SearchSwapsFromSlot();
    // "Verschiebungsvorschlag": the move-search panel on the active plan's selected lesson, with
    // the search started at once.
    void SearchMoveFromSlot();
    // "Planverbesserungen": single moves that improve the class plan's selected unit or, with the
    // teacher side active, the shown teacher's plan.
    void SearchPlanImprovements();
    void LockActiveSlot();
    void FixActiveLesson();
    void CopyLocksToClasses();
    void EditTests();
    void TestCheckToggled(bool on);
    // "Stapelbetrieb aktivieren" / "Stapel deaktivieren": opens the lesson stack, or closes it.
    void ToggleStack();
    TStapelform* stackWindow() const { return m_stack; }
    // "+" / "-": the planner panel at the active plan's current cell, or closing it.
    void TogglePlanEditor();
    void OpenPlanEditor();
    void ClosePlanEditor();
    // Kind 1 the class plan, 2 the teacher plan; a column or row of 0 or less means the plan's
    // current cell. Reload 1 refills the panel for that cell.
    void ShowPlanEditorAt(int kind, int column, int reload, int row);
    TWriterPanel* Planeditor = nullptr;

    // --- lists and analyses ---
    // The popup of the unit list and the info list; the chosen item fills `list`.
    void ShowListMenu(TALLListBox* list, QPoint globalPosition);
    // `list` shows list kind `kind` for the shown class, teacher, slot and unit.
    void FillListOfKind(TALLListBox* list, int kind);
    // "D": the units hardest to place; "E": the class slots with fewest possibilities.
    void BuildUrgentList();
    void BuildBottleneckList();
    // "Tauschmgl.": the slots the selected lesson could be swapped with.
    void ShowSwapPossibilities();
    // "Q-Tausch suchen": course swaps of the shown teacher's upper-school lesson.
    void SearchCourseSwaps();
    // "Analyse": while on, the info list explains for the cell under the mouse why the last
    // chosen unit cannot go there and which units could.
    void SetAnalysisMode(bool on);
    void AnalyseSlot(int slot);
    // The mouse at viewport point `at` of the active plan in analysis mode.
    void AnalyseCellAt(tstundenplan* grid, QPoint at);
    void LowerListClicked(int line);
    // "Lösung suchen" for a line of the lower list.
    void SolveLowerLine(int line);
    void ShowLowerList(bool on);
    void EditLowerFilter(bool classes);
    void RaiseLowerCount();
    void LowerLowerCount();
    // "Schüler in der Einheit": the pupils of the selected unit.
    void ShowUnitPupils();
    // "Bedingung bearbeiten / anlegen": the conditions window on the active unit's group, or on a
    // new group of the unit when it has none.
    void EditUnitCondition();
    // "Lehrertausch bzw. Ersatzlehrer suchen": the teacher exchange window for the active unit,
    // looking for a replacement teacher.
    void SearchReplacementTeacher();
    // The coupling assistant in split mode on the unit of the active lesson.
    void SplitActiveUnit();
    void EditActiveUnitCoupling();
    void EditActiveUnitTimeWishes();
    // The index card of the selected unit; the views refresh after OK.
    void EditActiveUnitCard();
    // "In ausführlicher Unterrichtsliste anzeigen", "G": the base-data editor's lesson units
    // filtered to the selected unit's class, teacher and subject.
    void ShowActiveUnitInBaseData();
    // The new-unit dialog for the shown class (class plan active) or teacher (teacher plan).
    void NewLessonUnitCommand();
    // "Lehrerliste der Grunddaten öffnen", "G" under the teacher plan: the base-data editor's
    // teacher list on the shown teacher.
    void OpenTeacherListCommand();
    // "Deputatsrechnung öffnen": the teaching-obligation window of the shown teacher.
    void OpenObligationCommand();
    // A double click on the teacher remark field: the remark dialog of the shown teacher.
    void EditTeacherRemarksCommand();
    // Extra plan windows: kind 1 all plans of the unit, 2 the teachers of the class or the
    // classes of the teacher, 3 the teachers of the unit's subject, 4 its subject rooms.
    // The extra plans of the popup and menu items, as single-plan windows or as a plan table.
    void OpenExtraPlans(int which, bool asTable = false);
    // "Export nach Excel": the class plan with its colours into a workbook the user names.
    void ExportClassPlanToExcel();
    // The info list on the subject rooms of the selected unit and slot.
    void ShowRoomOccupationList();

    // --- layout, remarks and colours ---
    void LayoutPanels();
    void LayoutButtons();
    void LayoutRemarkPanels();
    // Bit 0 the class remark field, bit 1 the teacher remark field.
    void RefreshRemarks(int bits);
    void StoreRemark(bool teacher);
    void ToggleRemark(bool teacher);
    std::string RemarkHint(bool teacher) const;
    void UpdateColourChecks();
    void FillModeBox(int kind);
    // The hint over a cell of the active plan at viewport point `at`; empty for none.
    std::string PlanCellHint(const tstundenplan* plan, QPoint at) const;

    // --- state ---
    tdaten2& plan() const { return *m_plan; }
    tstundenplan* activePlan() const;
    tstundenplan* otherPlan() const;
    bool ownsPlan(const QObject* object) const;
    void placeBelowStrip();
    int shownClass() const;
    int shownTeacher() const;

    bool KlassenplanAktiv = true;
    bool Kettenansicht = false;
    int NavBreite = 80;
    int PlanBreite = 0;
    bool HatTeilklassen = false;
    int DringendEinheit = 0;
    std::int16_t TauschStunde = 0;
    bool KltestSperre = false;
    int LetzteEinheit = 0;
    std::uint8_t VPanelStunde = 0;
    std::uint16_t Listenmodus = 0;
    int DisplayMode = 0;

    // --- controls ---
    QWidget* klplanpanel = nullptr;
    QTabBar* TabControl1 = nullptr;
    tstundenplan* kplan1 = nullptr;
    TDragPanel* vPanel_k = nullptr;
    QWidget* Panel6 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* kbemerk_edit = nullptr;
    QPushButton* klokbitbtn = nullptr;
    QPushButton* einftauschbtn = nullptr;
    QPushButton* hpautopoolbtn = nullptr;
    QPushButton* hppoolausbtn = nullptr;
    QPushButton* BitBtn2 = nullptr;

    QWidget* lepanel = nullptr;
    tstundenplan* lplan1 = nullptr;
    TDragPanel* vpanel_l = nullptr;
    QWidget* LBemerk_panel = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* LBemerk_edit = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* SpeedButton6 = nullptr;
    QPushButton* SpeedButton7 = nullptr;

    QWidget* nav_panel = nullptr;
    QWidget* Panel2 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QPushButton* SpeedButton4 = nullptr;
    QPushButton* SpeedButton5 = nullptr;
    QComboBox* cb_modus = nullptr;
    QPushButton* MoeglBtn = nullptr;
    QPushButton* StapelBtn = nullptr;
    QPushButton* BitBtn8 = nullptr;
    QPushButton* BitBtn5 = nullptr;
    QPushButton* BitBtn6 = nullptr;
    QPushButton* BitBtn7 = nullptr;
    QPushButton* AnalyseBtn = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* SpeedButton3 = nullptr;
    QPushButton* SpeedButton2 = nullptr;
    QPushButton* SpeedButton1 = nullptr;
    QPushButton* TauschMoeglBtn = nullptr;
    QPushButton* PlaneditorBtn = nullptr;
    QPushButton* BitBtn4 = nullptr;
    QPushButton* BitBtn3 = nullptr;
    QCheckBox* kltestcb = nullptr;
    QCheckBox* DragKontrolleCB = nullptr;
    QWidget* vboxpanel = nullptr;
    QSplitter* Splitter1 = nullptr;
    QSplitter* Splitter2 = nullptr;
    TALLListBox* vbox1 = nullptr;
    TALLListBox* vinfolistbox = nullptr;
    TFListbox* DringendLB = nullptr;
    QWidget* panel1 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QGroupBox* GroupBox3 = nullptr;

    QMenu* HPPopupMenu = nullptr;
    QMenu* LDepumenu = nullptr; // the context menu of SpeedButton7
    TKNPopupmenu* PopUpAnzeige = nullptr;
    // Menu items that other code and tests reach by name.
    QAction* LueckenItem = nullptr;
    QAction* HinweisItem = nullptr;
    QAction* StapelItem = nullptr;
    QAction* FixPopupItem = nullptr;
    QAction* lehrertab = nullptr;
    QAction* VerschPopupItem = nullptr;
    QAction* SwapPopupItem = nullptr; // "Einfache Vertauschung"
    QAction* VerbesserungPopupItem = nullptr;
    QMenu* vboxmenu = nullptr;
    QMenu* dringendpopup = nullptr;
    QAction* LoesungItem = nullptr;
    QAction* PoolItem = nullptr; // "Klassenpool anlegen": its caption names the class
    QAction* PoolBanItem = nullptr; // "Verplanung im Pool verbieten", shown with a candidate
    QAction* PoolUnitsItem = nullptr;
    QAction* PoolRelatedItem = nullptr;
    // The commands that need a selected unit, enabled before the plan popup opens.
    std::vector<QAction*> UnitCommandItems;
    std::vector<QAction*> ColourItems; // class subject, class teacher, teacher subject, teacher class

signals:
    void hidden();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TDragPanel;
    void buildControls();
    void showPoolAfterBuild(int klasse);
    void buildCommandBox(QWidget* parent);
    void buildMenus();
    void connectControls();
    void connectFormMessages();
    void stepEntity(bool forward);
    // The plan grids read the class and teacher the window shows.
    void rememberShown();
    void handleRefresh(std::uint32_t wparam);
    void showKL(std::uint32_t wparam, std::int32_t lparam);
    void handleChainMarks(std::uint32_t wparam, std::int32_t lparam);
    void handleSource(std::uint32_t wparam, std::int32_t lparam);
    void setPoolState(bool open);
    void applyPoolState();
    void showProblems();
    void attachPlan(tstundenplan* grid, int kind, int number);
    void refillUnitList(int kind = -1);
    void refreshInfoList();
    void sideChanged(tstundenplan* clicked);
    void reportMoveSearchSlot(const tstundenplan* grid, int slot);
    void sendPlanChanged();
    void hideDragPanels();
    void moveDragPanel(tstundenplan* grid, QPoint at);
    void placePanelAtCell(tstundenplan* grid, QPoint at);
    void startListDrag(TALLListBox* list);
    void dragPanelPressed();
    void planReleased(tstundenplan* grid, QMouseEvent* event);
    void planDropFinished();
    void planDragFinished();
    void remarkFocusChanged(bool inField);
    bool planKeyPressed(tstundenplan* grid, QKeyEvent* event);
    void planMouseMoved(tstundenplan* grid, QMouseEvent* event);
    void applyColourMode(bool classPlan, int value);
    void openPlanPopup(tstundenplan* grid, QPoint globalPosition);
    TDragPanel* panelOf(const tstundenplan* grid) const;

    tdaten2* m_plan;
    TDragPanel* VPanel = nullptr;
    std::vector<std::string> Namensliste;
    std::vector<int> m_tabClasses;
    std::vector<QAction*> m_remarkShortcutItems; // lose their keys while a remark field has the focus
    std::vector<QWidget*> m_poolControls;
    std::vector<QAction*> m_poolActions;
    std::vector<QAction*> m_poolHiddenActions;
    std::vector<QMenu*> m_poolMenus; // off with all their items while a pool is open
    bool m_poolOpen = false;
    int m_teacherRemark = 1;
    int m_classRemark = 1;
    // Drag from the unit list or the lower list.
    QObject* m_armedList = nullptr;
    QPoint m_listPressAt;
    QFont m_planFont;
    QFont m_smallFont;
    TStapelform* m_stack = nullptr;
    // Lists and analyses.
    void buildListCommands();
    // Lines of the unit list whose unit could go to the active slot get the placing colour.
    void colourUnitList();
    void enableUnitCommands(const tstundenplan* grid);
    TALLListBox* m_menuList = nullptr;
    int m_lowerPressedLine = -1;
    int m_analysedSlot = -1;
};

} // namespace korva
