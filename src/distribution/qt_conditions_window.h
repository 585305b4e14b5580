#pragma once
// The conditions window `TVBeding_form`, "Bedingungen zwischen Einheiten": condition groups
// between lesson units are made, filled, named, weighted, checked and deleted, each change on
// the plan at once (there is nothing to take back on closing). The decisions are
// distribution/conditions_window_logic.

#include "distribution/conditions_window_logic.h"

#include "plandata/auswahlmenge.h"

#include "platform/qt_form_window.h"

#include <QDialog>

#include <functional>
#include <memory>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSlider;
class QTableWidget;
class QWidget;

namespace korva {

struct tdaten2;

inline constexpr const char* kConditionsWindowName = "TVBeding_form";
inline constexpr const char* kConditionUnitPickerName = "Einheitenauswahl";

class TVBeding_form : public platform::FormWindow<QDialog> {
    Q_OBJECT
public:
    TVBeding_form(QWidget* owner, tdaten2& plan, int mode);

    ConditionsWindowLogic& logic() { return m_logic; }
    void showGroup(std::size_t g);

    // The controls a user (or a test) works with.
    QComboBox* ComboBox1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* NewButton = nullptr;
    QPushButton* DeleteButton = nullptr;
    QPushButton* UnneededButton = nullptr;
    QPushButton* CheckButton = nullptr;
    QWidget* GroupPanel = nullptr;
    QGroupBox* UnitsBox = nullptr;
    QListWidget* VB_LB = nullptr;
    QPushButton* AddUnitsButton = nullptr;
    QPushButton* RemoveUnitButton = nullptr;
    QButtonGroup* KindButtons = nullptr;
    QSlider* TrackBar1 = nullptr;
    QLabel* WeightLabel = nullptr;
    QTableWidget* vb_grid = nullptr;
    QWidget* DeletionPanel = nullptr;
    QGroupBox* DeletionBox = nullptr;
    QListWidget* DeletionList = nullptr;
    QPushButton* CloseButton = nullptr;

    // The commands, as the buttons and menu items run them.
    void addUnitsCommand();
    void removeUnitCommand();
    void checkCommand();
    void showUnneededGroups();
    void showAllGroupsForDeletion();
    void deleteTickedGroups();
    void deleteAllCommand();
    // The drop in the unit list: the line at `from` goes to `to` (0-based rows).
    void moveLine(int from, int to);

protected:
    void done(int result) override;

private:
    void rebuildOverview();
    void rebuildChoice();
    void showDeletionPanel(const char* caption, const std::vector<ConditionsWindowLogic::DeletionLine>& lines);

    ConditionsWindowLogic m_logic;
    bool m_filling = false;
    bool m_saved = false;
};

// Mode 1 on the group (0 none); returns when the window closed.
void ShowUnitConditions(QWidget* owner, tdaten2& plan, int mode, std::size_t group);
// Mode 3: a new group "Gleichzeitig" of the units, shown in the window.
void ShowUnitConditionsForNewGroup(QWidget* owner, tdaten2& plan, const TAuswahlMenge& units);

// Gives the base-data editor the condition groups and this window (its condition box and the
// double click on a unit's condition column). Called once at program start.
void InstallConditionWindows();

// The lesson units the user picks for a group: a modal list of every unit in which several may
// be marked. Returns false when the user cancelled.
bool PickLessonUnitsForCondition(QWidget* owner, const tdaten2& plan, TAuswahlMenge& units);

} // namespace korva
