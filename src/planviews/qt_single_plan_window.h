#pragma once
// The single-plan window: the week plan of one class, teacher or room in an interactive plan
// grid, with a row of tabs for further plans. Lessons are placed, deleted, blocked and fixed in
// it as in the main plan window, since all editing goes through the grid's own commands.

#include "planviews/qt_interactive_plan_grid.h"
#include "planviews/qt_plan_base_form.h"

#include "plandata/auswahlmenge.h"

#include <QLabel>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class QAction;
class QComboBox;
class QDropEvent;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabBar;

namespace korva {

struct tdaten2;
class TKNPopupmenu;
class TEinzelplan;

// The panel that shows the pending placing source; it can be dragged onto the grid and takes
// drops meant for the grid beneath it.
class TSourcePanel : public QLabel {
    Q_OBJECT
public:
    explicit TSourcePanel(TEinzelplan& owner, QWidget* parent);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    TEinzelplan& m_owner;
    QPoint m_pressAt;
    bool m_mayDrag = false;
};

class TEinzelplan : public TKNForm {
    Q_OBJECT
public:
    // A window without tabs that its owner keeps and reuses (closing only hides it).
    static TEinzelplan* CreateForPlan(QWidget* owner, tdaten2& plan);
    // Windows that free themselves on close, switched to input mode.
    static TEinzelplan* CreateWithSet(QWidget* owner, tdaten2& plan, int kind, int index, const TAuswahlMenge& set,
                                      bool modal);
    static TEinzelplan* CreateWithThreeSets(QWidget* owner, tdaten2& plan, int kind, int index,
                                            const TAuswahlMenge& classes, const TAuswahlMenge& teachers,
                                            const TAuswahlMenge& rooms, bool modal);
    ~TEinzelplan() override;

    void Init1(tdaten2& plan, int kind, int index, const TAuswahlMenge& set, bool modal);
    void Init3(tdaten2& plan, int kind, int index, const TAuswahlMenge& classes, const TAuswahlMenge& teachers,
               const TAuswahlMenge& rooms, bool modal);
    void init(tdaten2& plan, int kind, int index);
    void ZusatzTab(int kind, const TAuswahlMenge& set);
    void ZusatzTabFeld(int kind);
    void TabPlanAnwahl();
    void AndererEintrag0(int kind, int index);
    void TabFeldEntfernen();
    void Nextplan();
    void PrevPlan();
    void PlanModusAendern();
    void ShowSourcePanel();
    void DeakBtnClick();
    void EinaktivBtnClick();
    // The name typed into the name field, as on Enter.
    void JumpToTypedName();

    // Items of the place menu for the selected slot (texts), and placing item i of them.
    std::vector<std::string> PlaceMenuItems();
    void PlaceMenuItemChosen(int index);
    // Shows and hides the popup's room items as the selection asks; done before it opens.
    void PreparePopup();
    // The room-occupancy hint of a room plan's slot; empty when fewer than two teachers.
    std::string RoomOccupancyHint(int slot) const;

    bool FreesOnClose() const { return m_freeOnClose; }
    void SetFreesOnClose(bool on);
    const std::vector<std::pair<int, int>>& TabEntries() const { return m_tabs; }

    // Controls
    tstundenplan* plan0 = nullptr;
    QTabBar* TabSet1 = nullptr;
    QPushButton* k_Button = nullptr;
    QPushButton* L_Button = nullptr;
    QPushButton* R_Button = nullptr;
    QPushButton* EntfButton = nullptr;
    QPushButton* NeuButton = nullptr;
    QLineEdit* klr_edit = nullptr;
    QPushButton* PrevButton = nullptr;
    QPushButton* NextButton = nullptr;
    QPushButton* ModusButton = nullptr;
    QComboBox* cb_modus = nullptr;
    QPushButton* EinaktivBtn = nullptr;
    QPushButton* DeakBtn = nullptr;
    TSourcePanel* VPanel = nullptr;
    QMenu* PopupMenu1 = nullptr;
    // Menu items other code and tests reach by name
    QAction* Luecken1 = nullptr;
    QAction* WelcheTests1 = nullptr;
    QAction* Hilfe1 = nullptr;
    QAction* RaumAendern1 = nullptr;
    QAction* GezeigteRaumbelegung1 = nullptr;
    QAction* GesamteRaumbelegung1 = nullptr;

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A lesson of this plan dropped with Shift on another slot: the move-chain search runs.
    bool shiftDropSearches(QDropEvent* drop);

private:
    friend class TSourcePanel;
    explicit TEinzelplan(QWidget* owner, tdaten2& plan);
    void buildControls();
    void buildMenus();
    void connectMessages();
    void restoreGeometry();
    void saveGeometry();
    void showWindow(bool modal);
    void growToShowEveryPeriod();
    tdaten2& plan() const { return *m_plan; }
    // Switches the grid to the entity, keeping the selected slot.
    void showEntity(int kind, int index);
    void followEntity();
    void refreshModeControls();
    void setCaptionFor(int kind, int index);
    void openEntityPopup(QPoint globalPosition);
    void openPlaceMenu();
    void clearShownRoomOccupant(bool allOccupants);
    void dropOnPanel(QDropEvent* event);
    void followDrag(QPoint gridPosition);
    void updateRoomHint(QPoint gridPosition, QPoint globalPosition);
    bool isActiveInputPlan() const { return plan0 && plan0->IsActive(); }

    tdaten2* m_plan;
    std::vector<std::pair<int, int>> m_tabs; // (kind, entity) per tab, in tab order
    bool m_freeOnClose = false;
    std::vector<std::string> m_entityNames;
    std::vector<int> m_placeMenu; // units or teachers behind the place menu's items
    QPoint m_lastPress;
    int m_lastHintCol = -1, m_lastHintRow = -1;
    TKNPopupmenu* m_entityPopup = nullptr;
    TKNPopupmenu* m_placePopup = nullptr;
};

// Opens a window on the first member of the set (nothing when it has none), the members as
// tabs; the window frees itself on close.
TEinzelplan* OpenSinglePlanWindow(QWidget* owner, tdaten2& plan, int kind, const TAuswahlMenge& set, bool modal);
TEinzelplan* OpenSinglePlanWindowSets(QWidget* owner, tdaten2& plan, int kind, int index, const TAuswahlMenge& classes,
                                      const TAuswahlMenge& teachers, const TAuswahlMenge& rooms, bool modal);
// Lets the user choose entities of the kind and opens a window on them; nullptr when cancelled.
TEinzelplan* SelectAndOpenSinglePlans(QWidget* owner, tdaten2& plan, int kind, bool modal);

} // namespace korva
