#pragma once
// The comparison of the open plan with a second plan file, typically an earlier state of the
// same timetable: new and missing base data and units, units with another teacher, other hours
// or other settings, and how the teachers' hours, obligations, assignments and plan ratings and
// the class leaderships changed. Every list only reads both plans.

#include "checks/test_report.h"

#include <cstdint>
#include <string>
#include <vector>

namespace korva {

struct tdaten2;

// The open plan P beside the comparison plan V and which entity of one is which of the other.
struct PlanComparison {
    const tdaten2* open = nullptr;       // P
    const tdaten2* comparison = nullptr; // V
    std::string currentFile;
    std::string comparisonFile;

    std::vector<std::int32_t> classesPV, classesVP, teachersPV, teachersVP;
    std::vector<std::int32_t> roomsPV, roomsVP, subjectsPV, subjectsVP;
    std::vector<std::int32_t> unitsPV, unitsVP; // partner in bits 0-15 and the difference marks
};

// Fills every map of the comparison from its two plans (again after the open plan changed).
void MatchComparisonPlan(PlanComparison& c);

// The commands of the comparison menu in menu order; each fills the result with its title and
// lines (the count is the number of listed entries).
enum class ComparisonList {
    NewBaseData = 1,
    MissingBaseData,
    NewUnits,
    MissingUnits,
    ChangedTeacher,
    ChangedHours,
    ChangedParameters,
    ChangedTeacherHours,
    ChangedObligations,
    ChangedAssignments,
    ChangedPlanRatings,
    ChangedClassLeaders,
};
inline constexpr int kComparisonListCount = 12;

// The menu caption of a list.
std::string ComparisonListCaption(ComparisonList list);
void RunComparisonList(const PlanComparison& c, ComparisonList list, TestResult& result);

// The mark of a change of a teacher's plan rating from old to new ("-  " for 20 worse).
std::string FormatRatingChangeMark(int difference);

} // namespace korva
