#pragma once
// What the extra plan windows "Stundenplan" decide: the slot (1..6) a requested plan goes to,
// the plan a cell of the main window's pages names for each command of the menu "&Plan", the
// further plans those commands add as tabs, and the tab row of one window (kind and number per
// tab, no two alike). The window qt_extra_plan_window shows the plans.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace korva {

class SubstContext;
struct TTagesplan;
struct tdaten2;

inline constexpr int kExtraPlanSlots = 6;

// What each slot holds.
enum class PlanSlotState { Empty, Visible, Hidden };
// The slot a plan goes to: without `further` the last used one; else (or when none was used)
// the first empty of 1..5, slot 6 when those are all taken.
int ChooseExtraPlanSlot(const std::array<PlanSlotState, kExtraPlanSlots + 1>& slots, int lastUsed, bool further);

// The commands of the menu "&Plan" and the tool button.
enum class PlanCommand {
    Previous, // "in &bisheriges Fenster" (pl_alt)
    Further, // "in &weiteres Fenster" (pl_neu)
    Coupling, // "Alle Pläne der betroffenen Kopplung" (pl_kop)
    TeachersOfClass, // "Alle Lehrkräfte der Klasse" (pl_leh)
    ClassesOfTeacher, // "Alle Klassen der Lehrkraft" (pl_kla)
    Button // "weiteren Plan einblenden" (pl_alt1)
};
bool OpensFurtherWindow(PlanCommand command);

struct PlanChoice {
    int kind = 0; // 0 ask, 1 class, 2 teacher, 3 room
    std::size_t number = 0;
    std::size_t entry = 0; // the entry highlighted
};
// The plan of a cell of the absence grid, the substitution grid (by column code) and the
// extra-work page (by column); kind 0 when the cell names none.
PlanChoice PlanOfAbsenceCell(const TTagesplan& day, std::size_t entry, char code);
PlanChoice PlanOfSubstitutionCell(const TTagesplan& day, std::size_t entry, char code, PlanCommand command);
PlanChoice PlanOfExtraWorkCell(const TTagesplan& day, std::size_t record, int column, PlanCommand command);
// The plans the command adds as tabs after the first: the teachers and classes of the entry's
// coupling ring, the teachers of a class, the classes of a teacher.
std::vector<std::pair<int, std::size_t>> FollowUpPlans(const SubstContext& ctx, const TTagesplan& day,
                                                       const PlanChoice& first, PlanCommand command);

struct PlanTab {
    int kind = 0;
    std::size_t number = 0;
    std::string text; // the short name
};

class PlanTabs {
public:
    explicit PlanTabs(const tdaten2& plan)
        : m_plan(&plan)
    {
    }
    const std::vector<PlanTab>& tabs() const { return m_tabs; }
    std::size_t size() const { return m_tabs.size(); }
    // The index of the tab with the same text and kind, -1 when none.
    int find(int kind, std::size_t number) const;
    // Adds a tab unless one of that plan exists; its index either way.
    int add(int kind, std::size_t number);
    // One tab per number in ascending order; the index of the tab of the highest number, -1 for none.
    int addSet(int kind, std::vector<std::size_t> numbers);
    // Only while more than one tab is left.
    bool remove(int index);
    void rewrite(int index, int kind, std::size_t number);
    void clear() { m_tabs.clear(); }
    void cutToOne()
    {
        if (m_tabs.size() > 1)
            m_tabs.resize(1);
    }

private:
    const tdaten2* m_plan;
    std::vector<PlanTab> m_tabs;
};

// The number after (or before) `number` among 1..count of the kind, wrapping round.
std::size_t StepPlanNumber(const tdaten2& plan, int kind, std::size_t number, bool forward);
// The window caption: the plan's name in its long form.
std::string PlanWindowCaption(const tdaten2& plan, int kind, std::size_t number);

} // namespace korva
