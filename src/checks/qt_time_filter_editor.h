#pragma once
// The time-filter editor `TZFilterform`: the plan's numbered time filters with their slotSet and
// the units that use them; filters are made, changed and deleted and given to units at once.
// Mode 0 edits the filters ("Schließen"); mode 1 chooses the filter of one lesson unit
// ("Zeitfilter übernehmen"), and its Cancel puts every filter and time setting back as they
// were when the window opened. The decisions are checks/time_filter_logic.

#include "checks/time_filter_logic.h"

#include "platform/qt_form_window.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace korva {

struct tdaten2;

inline constexpr const char* kTimeFilterWindowName = "TZFilterform";

class TZFilterform : public platform::FormWindow<QDialog> {
    Q_OBJECT
public:
    TZFilterform(QWidget* owner, tdaten2& plan, int mode, std::size_t unit);

    // The current filter, 0 none.
    std::size_t currentFilter() const { return m_current; }
    void setCurrentFilter(std::size_t n);

    void newFilterCommand();
    void editFilterCommand();
    void deleteFilterCommand();
    void addUnitsCommand();
    // The panel of the current filter's units (a double click on the units column).
    void showUsagePanel();
    void removeFromUnitsCommand();

    QTableWidget* FilterList = nullptr;
    QLabel* SelectedLabel = nullptr;
    QLabel* CountLabel = nullptr;
    QPushButton* NewButton = nullptr;
    QPushButton* EditButton = nullptr;
    QPushButton* DeleteButton = nullptr;
    QPushButton* AddUnitsButton = nullptr;
    QGroupBox* UsagePanel = nullptr;
    QListWidget* UsageList = nullptr;
    QPushButton* UsageDeleteButton = nullptr;
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;

protected:
    void done(int result) override;

private:
    void refill();
    bool chooseSlots(TSlotSet& slotSet);

    tdaten2& m_plan;
    int m_mode = 0;
    std::size_t m_unit = 0;
    std::size_t m_current = 0;
    TimeFilterSnapshot m_snapshot;
    bool m_saved = false;
};

// Mode 0, modal; the filters stay as the user left them.
void ShowTimeFilterEditor(QWidget* owner, tdaten2& plan);
// Mode 1 for the unit: true after "Zeitfilter übernehmen" with a current filter, which `filter`
// then names; after Cancel nothing the user did in the window remains.
bool ChooseTimeFilterForUnit(QWidget* owner, tdaten2& plan, std::size_t unit, std::size_t& filter);

} // namespace korva
