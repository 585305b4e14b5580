#pragma once
// The placement overview ("Überblick über die Verplanung der Einheiten"): a modeless window
// that lists lesson units one row each and shows how well each is placed, beside a small week
// plan of the selected unit's class or teacher with the unit's slots framed.

#include "planviews/placement_overview_model.h"

#include "platform/qt_form_window.h"

#include <QMainWindow>

#include <array>

class QAction;
class QLabel;
class QPushButton;
class QRadioButton;
class QSplitter;
class QGroupBox;

namespace korva {

class TALLListBox;
class TFarbGrid_dyn;
class teinfachplan3;

class TKlasseninfoform : public platform::FormWindow<QMainWindow> {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TKlasseninfoform)
public:
    // nullptr when the plan has no class.
    static TKlasseninfoform* CreateForPlan(QWidget* owner, tdaten2& plan, int klasse, int mode);

    void SetSelection(int klasse, int mode);
    // The unit of a row becomes the selected unit and is shown in the plan.
    void SelectRow(int row);
    void ShowSelectedUnit();
    // Radio buttons "Klasse" / "Lehrer".
    void PlanKindChosen();
    // "Einheit durchschalten".
    void StepThroughCoupling();
    // Extra colour mode 0 none, 1 subject feature, 2 concentration rating.
    void SetExtraColourMode(int mode);
    void CycleExtraColourMode();
    void ToggleFollow();
    // The status line of a press on a cell of the table.
    void ShowCellStatus(int col, int row);

    PlacementOverviewModel& Model() { return m_model; }
    int SelectedUnit() const { return m_selectedUnit; }
    bool Follows() const { return m_follow; }

    TFarbGrid_dyn* Vgrid = nullptr;
    teinfachplan3* pl0 = nullptr;
    TALLListBox* Klassenbox = nullptr;
    QRadioButton* KlasseRadio = nullptr;
    QRadioButton* LehrerRadio = nullptr;
    QPushButton* Button1 = nullptr;
    QLabel* ZusatzfarbenLabel = nullptr;
    QPushButton* Button2 = nullptr;
    std::array<QLabel*, 3> StatusPanels{};
    QAction* Klasseninfo1 = nullptr;
    QAction* Pooleinheiten1 = nullptr;
    QAction* Filterauswahl1 = nullptr;
    QAction* Merkmal1 = nullptr;
    QAction* Bewertung1 = nullptr;
    QAction* KeineFarben1 = nullptr;
    QAction* Drucken1 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TKlasseninfoform(QWidget* owner, tdaten2& plan);
    void buildControls();
    void buildMenus();
    void restoreGeometry();
    void saveGeometry();
    void refreshExtraColourControls();
    void applyExtraColours();

    PlacementOverviewModel m_model;
    int m_selectedUnit = 0;
    bool m_follow = false;
    QSplitter* m_splitter = nullptr;
    QGroupBox* m_planGroup = nullptr;
};

// Creates the window on the plan and shows it modeless: mode 1 with a class, mode 2 with class 0
// for the pool's units. nullptr when the plan has no class.
TKlasseninfoform* ShowPlacementOverview(QWidget* owner, tdaten2& plan, int klasse, int mode);

} // namespace korva
