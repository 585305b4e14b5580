#pragma once
// The time-wish editor `Tzeitwunsch`, "Zeitwünsche": the week grid of one class, teacher, room,
// subject or lesson unit, painted with the chosen wish value or a lock; the transfer to other
// entities, a teacher's free days and a class's single/double marks. It changes the plan at
// once. The decisions and the cell looks are checks/time_wish_editor_model.

#include "checks/time_wish_editor_model.h"

#include "platform/qt_form_window.h"

#include <QDialog>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QListWidget;
class QLabel;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class QToolButton;

namespace korva {

struct tdaten2;

inline constexpr const char* kTimeWishWindowName = "Tzeitwunsch";

class Tzeitwunsch : public platform::FormWindow<QDialog> {
    Q_OBJECT
public:
    Tzeitwunsch(QWidget* owner, tdaten2& plan, int kind, int index);

    TimeWishEditorModel& model() { return m_model; }

    // The commands, as the controls run them.
    void setKind(int kind, std::size_t index = 0);
    void setEntityRow(int row);
    void setTool(int value);
    // The tool bar's button of a value (-10 the lock).
    QAbstractButton* toolButton(int value) const;
    void clickCell(std::size_t day, std::size_t period);
    void clearGridCommand();
    void transferCommand();
    void freeDaysEntered(int days);
    void listCouplingsCommand();
    void chooseUnitsCommand();
    void lessonFormCommand(std::uint32_t code);
    void copyLessonFormsCommand();
    void deleteTeacherGridsCommand();
    // "Löschen von Zeitwunschrastern" for kind 1 classes, 2 teachers, 3 rooms, 4 subjects, 5 units.
    void deleteGridsCommand(int kind);
    // The side panel of units that share the current unit's table.
    void ownGridsCommand();
    void newGroupCommand();

    QComboBox* KindBox = nullptr;
    QComboBox* EntityBox = nullptr;
    QToolButton* UpButton = nullptr;
    QToolButton* DownButton = nullptr;
    QLabel* ToolLabel = nullptr;
    QButtonGroup* Tools = nullptr;
    QTabWidget* Pages = nullptr;
    QTableWidget* wunschgrid = nullptr;
    QCheckBox* ShowPlacedBox = nullptr;
    QPushButton* ClearButton = nullptr;
    QPushButton* TransferButton = nullptr;
    QPushButton* TimeSettingButton = nullptr;
    QSpinBox* FreeDaysBox = nullptr;
    QLabel* FreeDaysLabel = nullptr;
    QPushButton* CouplingsButton = nullptr;
    QPushButton* ChooseUnitsButton = nullptr;
    QPushButton* CopyFormsButton = nullptr;
    QPushButton* CloseButton = nullptr;
    QGroupBox* SharedPanel = nullptr;
    QListWidget* SharedList = nullptr;
    QPushButton* OwnGridsButton = nullptr;
    QPushButton* NewGroupButton = nullptr;

protected:
    void done(int result) override;

private:
    void refillEntities();
    void refillSharedPanel();
    TAuswahlMenge checkedSharedUnits() const;
    void paintGrid();
    void updateToolLabel();
    bool lessonFormMode() const;

    TimeWishEditorModel m_model;
    bool m_filling = false;
    bool m_saved = false;
};

// Kind 1 classes, 2 teachers, 3 rooms, 4 subjects, 5 lesson units; index 0 or less: the first.
void ShowTimeWishes(QWidget* owner, tdaten2& plan, int kind, int index);

// Gives the windows below this one (the base-data editor) the time-wish editor. Called once at
// program start.
void InstallTimeWishEditor();

} // namespace korva
