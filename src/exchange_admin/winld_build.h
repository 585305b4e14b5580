#pragma once
// The WinLD teaching distribution turned into a plan: missing teachers, rooms, classes,
// subjects and couplings are created (names through the identifier table), one lesson unit per
// lesson line, then the coupling rings. And the comparison of such a plan with the open plan:
// what one side has and the other lacks, changed teachers and changed hours.

#include "exchange_admin/winld_data.h"

#include <cstdint>
#include <string>
#include <vector>

namespace korva {
struct tdaten2;
}

namespace korva::exchange {

// Builds into `plan`; false when a table of the plan is full (the plan keeps what was built).
// A line for a teacher, class and subject that already have a unit updates that unit; the
// texts of those units go to `repeated`.
bool BuildPlanFromWinLd(tdaten2& plan, TWinLdDaten& d, std::vector<std::string>* repeated = nullptr);
// The message about repeated units; empty when there were none.
std::string RepeatedUnitsMessage(const std::vector<std::string>& repeated);
// Recounts the hours; classes whose target hours and teachers whose weekly target hours are 0
// get the weekly hours of their units.
void FillZeroHourTotals(tdaten2& plan);

// The ten lists of the comparison between a plan built from WinLD data and the open plan.
enum class WinLdComparisonList {
    WinLdClasses, WinLdTeachers, WinLdSubjects,
    PlanClasses, PlanTeachers, PlanSubjects,
    WinLdUnits, PlanUnits, ChangedTeachers, ChangedHours,
};

class WinLdComparison {
public:
    // Maps classes, teachers, rooms, subjects and units of both plans onto each other.
    WinLdComparison(const tdaten2& winLdPlan, const tdaten2& openPlan);
    // The heading and one line per entry, or the closing sentence when there is none.
    std::vector<std::string> Lines(WinLdComparisonList list) const;

private:
    const tdaten2& m_winld;
    const tdaten2& m_plan;
    std::vector<std::int32_t> m_classesWP, m_teachersWP, m_roomsWP, m_subjectsWP;
    std::vector<std::int32_t> m_classesPW, m_teachersPW, m_roomsPW, m_subjectsPW;
    std::vector<std::int32_t> m_unitsWP, m_unitsPW;
};

} // namespace korva::exchange
