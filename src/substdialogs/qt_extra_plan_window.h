#pragma once
// The extra plan window `Tplan_v` ("Stundenplan"): the week plan of a class, teacher or room with
// the week's substitutions applied, further plans as tabs, stepping through the plans of a kind
// and through the weeks around the day it was opened for, the display modes. It keeps the day
// record it was opened with; every activation fills the plan anew. The logic is
// plan_window_logic and plan_week_logic.

#include "platform/qt_form_window.h"
#include "substdata/timetables.h"
#include "substdialogs/plan_window_logic.h"

#include <QDialog>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;

namespace korva {

class SubstitutionSettings;
class teinfachplan3;

class Tplan_v : public platform::FormWindow<QDialog> {
    Q_OBJECT
public:
    Tplan_v(QWidget* owner, SubstContext& ctx, TTagesplan& day, int kind, std::size_t number, std::size_t entry,
            int slot, QPoint position, SubstitutionSettings& settings);
    ~Tplan_v() override;

    int slot() const { return m_slot; }
    teinfachplan3* plan() const { return m_plan; }
    QTabBar* tabBar() const { return m_tabBar; }
    const PlanTabs& tabs() const { return m_tabs; }
    QLabel* datePanel() const { return m_datePanel; }
    QPushButton* modeButton() const { return m_modeButton; }
    std::int32_t weekStart() const { return m_weekStart; }
    const TTagesplan& day() const { return *m_day; }
    int shownKind() const { return m_kind; }
    std::size_t shownNumber() const { return m_number; }

    // A visible window takes a further plan as a tab and the request's entry as highlighted entry.
    void ShowExtraPlan(int kind, std::size_t number, std::size_t entry);
    // A hidden window starts again on the day with the one plan.
    void Reopen(TTagesplan& day, int kind, std::size_t number, std::size_t entry, QPoint position);
    // The plan filled from the day record and the week copy.
    void RefreshPlan();
    // Switches to the plan, selecting its tab or rewriting the current one.
    void ShowPlan(int kind, std::size_t number);
    // "+K", "+L", "+R" after the choice: one tab per plan, the last one shown.
    void AddTabsForSet(int kind, const std::vector<std::size_t>& numbers);
    void TabPlanAnwahl(int index);
    // "Entf".
    void TabFeldEntfernen();
    // "<" and ">".
    void stepPlan(bool forward);
    // The week buttons.
    void stepWeek(bool forward);
    // "Mod.".
    void ModusButtonClick();
    // A short name typed into the edit box and Enter.
    void typeName(const QString& name);

    // Told after the window closed (hidden), with its slot; the owner then frees it.
    std::function<void(int slot)> closedNotice;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void start(TTagesplan& day, int kind, std::size_t number, std::size_t entry, QPoint position);
    void attach(int kind, std::size_t number);
    void writeTabs();
    void writeDatePanel();
    void rebuildModes();

    SubstContext& m_ctx;
    SubstitutionSettings& m_settings;
    DayHandle m_held;
    TTagesplan* m_day = nullptr;
    int m_slot = 0;
    std::size_t m_entry = 0;
    std::int32_t m_weekStart = 0;
    int m_kind = 0;
    std::size_t m_number = 0;
    PlanTabs m_tabs;
    std::unique_ptr<tdaten2> m_weekPlan;
    teinfachplan3* m_plan = nullptr;
    QTabBar* m_tabBar = nullptr;
    QLabel* m_datePanel = nullptr;
    QPushButton* m_weekBack = nullptr;
    QPushButton* m_weekForward = nullptr;
    QPushButton* m_modeButton = nullptr;
    QComboBox* m_modes = nullptr;
    QLineEdit* m_name = nullptr;
    bool m_writingTabs = false;
};

} // namespace korva
