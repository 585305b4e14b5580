#pragma once
// The window `Tuesammelform`, "Sammeländerungen": one kind of setting for many lesson units at
// once, on a trial copy that goes back on "Änderungen übernehmen". The decisions are
// distribution/bulk_changes_logic.

#include "distribution/bulk_changes_logic.h"

#include "platform/qt_form_window.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;

namespace korva {

struct tdaten2;

inline constexpr const char* kBulkChangesWindowName = "Tuesammelform";

class Tuesammelform : public platform::FormWindow<QDialog> {
    Q_OBJECT
public:
    Tuesammelform(QWidget* owner, tdaten2& plan);

    BulkChangesLogic& logic() { return m_logic; }

    QPushButton* ChooseButton = nullptr;
    QListWidget* UnitList = nullptr;
    QButtonGroup* Kinds = nullptr;
    QStackedWidget* Pages = nullptr;
    QPushButton* ApplyButton = nullptr;
    // Double periods
    QListWidget* DoubleOptions = nullptr;
    QSpinBox* BlockSizeSpin = nullptr;
    QSpinBox* MinDoubleSpin = nullptr;
    QSpinBox* MaxDoubleSpin = nullptr;
    QSpinBox* MaxPerDaySpin = nullptr;
    QComboBox* SeparatedChoice = nullptr;
    QComboBox* BreakChoice = nullptr;
    // Time setting
    QPushButton* TimeButton = nullptr;
    QLabel* TimeLabel1 = nullptr;
    QLabel* TimeLabel2 = nullptr;
    // Rooms, following days, pupils
    QComboBox* RoomChoice = nullptr;
    QComboBox* WeightChoice = nullptr;
    QSpinBox* PupilSpin = nullptr;
    QPushButton* PupilsFromEntriesButton = nullptr;

    QPushButton* TakeOverButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* HelpButton = nullptr;

    void chooseUnits();
    void addUnits(const TAuswahlMenge& units);
    // kind 1..5
    void chooseKind(int kind);
    void chooseTimeSetting();
    void applyCommand();

protected:
    void done(int result) override;

private:
    void rebuildList();

    BulkChangesLogic m_logic;
    QWidget* m_unitsBox = nullptr;
    int m_kind = 0;
    TimeSetting m_time;
    bool m_filling = false;
    bool m_saved = false;
};

// Opens the window on the plan, modally; true when the changes were taken over.
bool ShowBulkUnitChanges(QWidget* owner, tdaten2& plan);

} // namespace korva
