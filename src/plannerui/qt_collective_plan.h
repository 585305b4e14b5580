#pragma once
// The collective plan: the week plans of many classes, teachers and rooms in one grid, with a
// settings bar above it, the selection commands in a tool strip, the list of open lessons of
// the clicked plan beside the grid and the description of the clicked cell. What it shows is
// computed by collective_plan_model; the window holds the controls and answers the messages.

#include "plannerui/collective_plan_logic.h"
#include "plannerui/collective_plan_model.h"

#include "planviews/qt_plan_base_form.h"
#include "platform/qt_form_window.h"

#include <QMainWindow>
#include <QMenu>
#include <QPoint>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QSplitter;
class QToolBar;
class QToolButton;
class QWidget;

namespace korva {

class TFarbGrid_dyn;
class TWriterPanel;
struct tdaten2;

// The context menu of a grid cell; F1 in it opens the manual's page on editing the plan.
class TSammelplanPopup : public QMenu {
    Q_OBJECT
public:
    using QMenu::QMenu;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

class TSammelplan : public TKNForm {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TSammelplan)
public:
    TSammelplan(QWidget* owner, tdaten2& plan);
    ~TSammelplan() override;

    collective::CollectivePlanModel& Model() { return *m_model; }

    // Rebuilds the grid, sizes it, refills the open-units list and draws the period lines.
    void Refresh();
    void InitForPlan();
    // The click on a grid cell: status text, open units, placement possibilities.
    void TabelleClick();
    // Fills the open-units list of the current layout for a plan and slot.
    void FillUnitList(int kind, int entity, int slot);
    void RefreshUnitList();
    // Makes a cell current as the user's click does.
    void ClickCell(int col, int row);

    // Selection commands.
    void SwapSelection();
    void ChooseSet(int kind);
    void SelectAll(int kind, bool all);
    void ChooseGroups(int kind);
    void ChooseTeachersOfSubject();
    void ChooseRoomsOfSubject();
    void ChooseCouplings();
    void ChooseClassesWithTeachers();
    void ChooseOneClass(int klasse);
    void ChooseIncompleteTeachers();
    // Sets the kind of choice and its radio button without the refresh of a user's change.
    void SetAuswahlartQuiet(int mode, bool ready);

    void SetOrientation(int ausrichtung);
    void ShowKeyCombinations();
    void EditTestCriteria();
    // "L.wünsche prüfen" clicked: the wish file of the settings is loaded when no wishes are,
    // and the wish check of teacher changes here follows the box (off when nothing loads).
    void CheckTeacherWishes(bool on);
    // The hint over the box: how many wishes and bans are loaded.
    QString WishHint() const;

    // Editing by drag and drop. The keys held now (AltGr counts as Ctrl and Alt, F5 as the
    // window saw it pressed).
    collective::DropKeys CurrentDropKeys() const;
    // A drag from the grid cell; false when the cell holds nothing to drag.
    bool StartDrag(int col, int row);
    // The drop of the running drag on a grid cell or on the open-units list; true when the
    // plan changed.
    bool DropOnCell(int col, int row, const collective::DropKeys& keys);
    bool DropOnUnitList(const collective::DropKeys& keys);
    // A drag that ended nowhere: the source is current again.
    void CancelDrag();
    bool DragActive() const { return m_dragActive; }
    // A drag of the open-units list's item under the cell; false for an empty item.
    bool StartListDrag(TFarbGrid_dyn* list, int col, int row);
    // The drop of the list's item on a grid cell; true when the plan changed.
    bool DropListOnCell(int col, int row, const collective::DropKeys& keys);
    bool ListDragActive() const { return m_listDragActive; }
    // The list's popup for a special hour: "... für alle angezeigten ... verplanen" at the
    // active slot; nullptr (after the message) when no slot is active.
    QMenu* BuildListPopup(int code);
    // The special hour at the slot in every shown plan of the kind.
    bool PlaceSpecialHourForAllShown(int code, int slot, int kind);
    // The shown plans of a kind, in grid order.
    std::vector<int> ShownEntities(int kind) const;

    // Cell commands on the current cell.
    void DeleteCurrent();
    void LockCurrent();
    void ToggleFixCurrent();
    void UndoStep();
    void UpdateUndoButton();
    // The planner panel: "+" / "-" (and Ctrl+Y), placed below the current cell; mode 1 refills it.
    void TogglePlanEditor();
    void OpenPlanEditor();
    void PositionPlanEditor(int column, int row, int mode);
    void ClosePlanEditor();
    TWriterPanel* Planeditor = nullptr;
    void ToggleMarkOfCurrentCell();
    void ClearMarks();
    void CarryOutMarks();
    const std::vector<collective::TMarkEntry>& Marks() const { return m_marks; }
    // The context menu of a plan cell, filled but not shown; its items run PopupItemClick.
    QMenu* BuildCellPopup(int kind, int entity, int slot);
    void PopupItemClick(int index);
    // Where the lesson of the current class cell could trade places, coloured in the grid.
    void ShowSwapPossibilities();
    const std::vector<int>& SwapSlots() const { return m_swapSlots; }
    // Free teachers who are not shown and could take the current lesson over; offered for
    // showing, then the slots of the lesson's coupling are coloured by who is free.
    void ShowSubstituteTeachers();
    // The manual room assignment for the lesson of the current cell.
    void ChangeRoomCurrent();
    // Shows the classes and teachers of the unit's coupling.
    void ShowCouplingPlans(int unit);
    // Takes the unit's teacher out of its coupling (after the question).
    bool DecoupleUnitTeacher(int unit);
    const std::vector<collective::TPopupItemInfo>& PopupItems() const { return m_popupItems; }
    // Editing is off while a unit pool is open.
    void SetEditingEnabled(bool on);
    // Gives the window its editing side (qt_collective_plan_editing): the cell commands' buttons, the
    // popups and the hooks through which the frame reaches it. The opener calls it once.
    void AttachEditing();

    QToolButton* DeleteButton = nullptr;
    QToolButton* LockButton = nullptr;
    QToolButton* FixButton = nullptr;
    QToolButton* UndoButton = nullptr;
    QToolButton* SwapPossibilitiesButton = nullptr;
    QToolButton* MarkButton = nullptr;
    QToolButton* ClearMarksButton = nullptr;
    QToolButton* MarkActionButton = nullptr;
    QToolButton* SubstituteButton = nullptr;
    QToolButton* EditorButton = nullptr;
    TSammelplanPopup* CellPopup = nullptr;
    QMenu* ListPopup = nullptr;

    // Widgets the tests reach.
    TFarbGrid_dyn* Tabelle = nullptr;
    TFarbGrid_dyn* UnitListTop = nullptr;
    TFarbGrid_dyn* UnitListLeft = nullptr;
    QLabel* UnitListCaption = nullptr;
    QLabel* StatusPanel = nullptr;
    QWidget* Einstellungsleiste = nullptr;
    QToolBar* Symbolleiste = nullptr;
    QButtonGroup* AuswahlartGroup = nullptr;
    QButtonGroup* FarbmodusGroup = nullptr;
    QButtonGroup* VariantGroup = nullptr;
    QButtonGroup* AnzeigefelderGroup = nullptr;
    QButtonGroup* ZeitGroup = nullptr;
    QGroupBox* VariantBox = nullptr;
    QCheckBox* Hervorhebung[4]{};
    QCheckBox* Linie[3]{};
    QSpinBox* StundenEdit = nullptr;
    QWidget* StundenStrip = nullptr;
    QSpinBox* SchriftEdit = nullptr;
    QSpinBox* SpaltenEdit = nullptr;
    QSpinBox* ZeilenEdit = nullptr;
    QCheckBox* AutoBreite = nullptr;
    QCheckBox* GleicheBreite = nullptr;
    QCheckBox* AutoHoehe = nullptr;
    QCheckBox* Unterrichte = nullptr;
    QCheckBox* Verlegungsmgl = nullptr;
    QCheckBox* LWuensche = nullptr;
    QToolButton* KlassenLehrerButton = nullptr;
    QMenu* KlassenMenu = nullptr;
    QAction* Vertikal = nullptr;
    QAction* Horizontal = nullptr;
    QAction* UnitsShown = nullptr;
    QAction* PossibilitiesShown = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    // Escape that no field or popup took closes the window, as its "Schließen" does.
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildSettingsBar();
    void buildToolStrip();
    void buildMenus();
    void putSettingsIntoControls();
    void rebuildClassMenu();
    void layoutSettingsBar();
    void applyFonts();
    void setUnitListVisible();
    void showHint(QObject* watched, QEvent* event);
    void buildEditButtons();
    bool editingEvent(QObject* watched, QEvent* event);
    bool listMouseEvent(TFarbGrid_dyn* list, QEvent* event);
    void showMarks();
    void updateMarkButtons();
    void afterChange(bool changed, const collective::TCellRef& select);
    void selectCell(const collective::TCellRef& ref);
    void resetDrag();
    void resetListDrag(bool showAgain);
    void frameCell(int kind, int entity, int slot, Color colour, int width);
    void backgroundCell(int kind, int entity, int slot, Color colour);
    void resetHighlights();
    std::vector<std::pair<int, int>> shownPlans() const;

    // What the frame asks of the editing side; nothing until AttachEditing.
    struct EditingHooks {
        std::function<void()> redrawMarks = [] {};
        std::function<void()> refreshUndo = [] {};
        std::function<void(bool)> enable = [](bool) {};
        std::function<bool(QObject*, QEvent*)> filterEvent = [](QObject*, QEvent*) { return false; };
    };
    EditingHooks m_editing;

    tdaten2* m_plan;
    std::unique_ptr<collective::CollectivePlanModel> m_model;
    bool m_ready = false;
    bool m_selectGuard = false;
    int m_lastArrowKey = 0;
    collective::TCellRef m_clicked{};
    int m_listKind = 0;
    QScrollArea* m_barScroll = nullptr;
    QSplitter* m_outer = nullptr;
    QSplitter* m_inner = nullptr;
    QWidget* m_topPanel = nullptr;
    QWidget* m_leftPanel = nullptr;
    // The groups of the settings bar and the row each stands in.
    static constexpr int kSettingsGroups = 7;
    QGroupBox* m_groups[9]{};
    std::vector<int> m_barRows;
    collective::TCellRef m_dragSource{};
    collective::TCellRef m_dragged{};
    bool m_dragActive = false;
    bool m_pressed = false;
    bool m_f5Down = false;
    // The press in an open-units list and the item dragged from it.
    TFarbGrid_dyn* m_listPressed = nullptr;
    QPoint m_listPressAt;
    collective::ListItem m_listItem{};
    bool m_listDragActive = false;
    std::vector<int> m_swapSlots;
    bool m_editingEnabled = true;
    std::vector<collective::TMarkEntry> m_marks;
    std::vector<collective::TPopupItemInfo> m_popupItems;
};

// Brings the window to the front when it is open, else opens it on the plan.
TSammelplan* OpenCollectivePlan(tdaten2& plan);
// The open window, or nullptr.
TSammelplan* CollectivePlanWindow();

} // namespace korva
