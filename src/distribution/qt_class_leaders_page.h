#pragma once
// The page "Klassenleiter" of the teaching-load window: the class grid with the leaders and the
// candidates of every chosen class, the teacher grid with the classes each teacher could lead,
// the popup that sets and deletes leaders, the automatic search and the exchange-chain panel.
// The decisions are distribution/class_leaders_page_model.

#include "distribution/class_leaders_page_model.h"

#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace korva {

class tnewinifile;

class ClassLeadersPage : public QWidget {
public:
    ClassLeadersPage(QWidget* parent, tdaten2& plan);
    // The panel of the sets and commands beside the grids; its width is kept in the settings.
    QWidget* SidePanel() const { return m_sidePanel; }

    ClassLeadersPageModel& model() { return m_model; }

    // The chosen classes, teachers and subjects in the section "Klassenleiter".
    void RestoreSets(const tnewinifile& ini);
    void SaveSets(tnewinifile& ini) const;

    // Rebuilds the candidates and both grids.
    void Refresh();
    void UpdateLabels();
    void SetLeadership(int kind);
    // A press on a cell of the class grid (row from 1 for the classes) or the teacher grid.
    void PressClassCell(int row, int col);
    void PressTeacherCell(int row, int col);
    // Fills the popup for the chosen class and teacher; its actions carry out the commands.
    void FillPopup(QMenu& menu);
    void StartOrStopAutomatic();
    void ShowChains(const std::string& title);
    void ApplyChosenChain();
    void HideChains();

    std::size_t ChosenClass = 0;   // KLAuswahl
    std::size_t ChosenTeacher = 0;

    QButtonGroup* LeadershipGroup = nullptr;
    QWidget* OptionPanel = nullptr;
    QSpinBox* MinimumSpin = nullptr;
    QCheckBox* BothBox = nullptr;
    QCheckBox* HideFirstBox = nullptr;
    QCheckBox* HideSecondBox = nullptr;
    QCheckBox* ShowAllBox = nullptr;
    QGroupBox* SubjectGroup = nullptr;
    QGroupBox* ClassGroup = nullptr;
    QGroupBox* TeacherGroup = nullptr;
    QLabel* SubjectLabel = nullptr;
    QLabel* ClassLabel = nullptr;
    QLabel* TeacherLabel = nullptr;
    QPushButton* HideClassesButton = nullptr;
    QPushButton* AllTeachersButton = nullptr;
    QPushButton* DeleteAllButton = nullptr;
    QPushButton* AutomaticButton = nullptr;
    QPushButton* ImproveButton = nullptr;
    QTableWidget* ClassGrid = nullptr;
    QTableWidget* TeacherGrid = nullptr;
    QLabel* UnitsStatus = nullptr;   // Label54
    QLabel* TeacherInfo = nullptr;   // Label56
    QWidget* ChainPanel = nullptr;
    QLabel* ChainTitle = nullptr;
    QListWidget* ChainList = nullptr;
    QPushButton* ApplyChainButton = nullptr;
    QPushButton* HideChainButton = nullptr;
    QPushButton* PrintChainButton = nullptr;

private:
    void fillClassGrid();
    void fillTeacherGrid();
    void showSearchView();
    void chooseSet(TAuswahlMenge& set, int kind);
    void leadersChanged();
    void searchChains(int kind, int depth, int minimumValue, const std::string& title);

    tdaten2& m_plan;
    ClassLeadersPageModel m_model;
    QWidget* m_sidePanel = nullptr;
    bool m_searchingChains = false;
};

} // namespace korva
