#pragma once
// The computations of the teaching-distribution analysis that are not tied to a window: the
// tags that link a result line to a class, teacher or coupling; what a class could still get on
// a day; the days a unit is forced onto; the text builders of the evaluation lists; the ten
// evaluations; the urgent units; the parameter tests and the subject hours of each teacher.
// Everything here reads the plan it is given and never changes it.

#include "plandata/auswahlmenge.h"
#include "plandata/display_colors.h"
#include "plandata/tdaten2.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korva {

// --- list tags: bits 0-11 first index, 24-27 first kind, 12-23 second index, 28-31 second kind
namespace ListTagKind {
inline constexpr int None = 0;
inline constexpr int Class = 1;
inline constexpr int Teacher = 2;
inline constexpr int Coupling = 5;
} // namespace ListTagKind

std::uint32_t MakeListTag(int kind, std::size_t index);
std::uint32_t EncodeListTag(int kind1, std::size_t index1, int kind2, std::size_t index2);

struct ListTagRefs {
    int kind1 = 0;
    std::size_t index1 = 0;
    int kind2 = 0;
    std::size_t index2 = 0;
};
// False (and all zeros) for a zero tag or a line that is blank; true when one reference is whole.
bool DecodeListTag(std::string_view text, std::uint32_t tag, ListTagRefs& refs);

// --- per-day tests

// Every period of the day that has a slot is blocked (-1) in the teacher's plan; a day
// without any slot counts as blocked.
bool IsTeacherBlockedAllDay(const tdaten2& plan, std::size_t day, std::size_t teacher);
// The subjects (teachers) of the units that could still be placed for the class on the day:
// their number, and their short names each after a blank.
std::uint8_t ListPossibleSubjectsOfDay(const tdaten2& plan, std::size_t klasse, std::size_t day, std::string& text);
std::uint8_t ListPossibleTeachersOfDay(const tdaten2& plan, std::size_t klasse, std::size_t day, std::string& text);
// Bit d (1 << d): the days the unit must use because its open hours fill every placeable day.
std::uint8_t GetForcedDays(const tdaten2& plan, std::size_t unit);

// --- text builders

// The teacher's units in the class whose subject is in the set: "   7a/M" (long) or "  M".
std::size_t ListTeacherUnitsInClass(const tdaten2& plan, std::size_t teacher, std::size_t klasse, bool longForm,
                                    std::string& text, const TAuswahlMenge& subjects);
// "  M (4)   " per unit of the teacher in the class; `hours` gets their sum.
std::string ListClassLeaderSubjects(const tdaten2& plan, std::size_t klasse, std::size_t teacher, int& hours,
                                    const TAuswahlMenge& subjects);

// --- result lines

// Colour 0 keeps the list's own colour.
struct AnalysisLine {
    std::string text;
    std::uint32_t tag = 0;
    Color background = 0;
    Color textColour = 0;
    bool operator==(const AnalysisLine&) const = default;
};
using AnalysisLines = std::vector<AnalysisLine>;

inline constexpr Color kLightOrange = 12903679; // red 255, green 228, blue 196

struct EvaluationSets {
    TAuswahlMenge teachers, classes, subjects;
};
EvaluationSets AllEvaluationSets(const tdaten2& plan);

// The evaluations by their command numbers 10..19; any other number gives no lines. The
// wish evaluations (11, 12) load the wish file first when no wish is loaded; `wishesMissing`
// tells that loading failed (the loader has reported why).
AnalysisLines RunEvaluation(const tdaten2& plan, int command, const EvaluationSets& sets, bool* wishesMissing = nullptr);

// --- plannability

struct CellOptions {
    bool subjectCount = true, subjectNames = false, teacherCount = false, teacherNames = false, forcedSubjects = false,
         freeDays = false;
};
// The short form for the grid cell, the long form for the memo beside it.
std::string PlannabilityCellText(const tdaten2& plan, std::size_t klasse, std::size_t day, const CellOptions& options,
                                 bool longForm);
// The rows of the grid: the classes of the set with a year level that are no course classes.
std::vector<std::size_t> PlannabilityRows(const tdaten2& plan, const TAuswahlMenge& classes);

struct UrgentUnit {
    std::size_t unit = 0;
    std::int32_t value = 0;
    TSlotSet mustUse;
};
// Lead units of the class set with open hours and a rating whose low 16 bits are not 0, the
// most urgent first.
std::vector<UrgentUnit> FindUrgentUnits(const tdaten2& plan, const TAuswahlMenge& classes);
AnalysisLines UrgentUnitLines(const tdaten2& plan, const std::vector<UrgentUnit>& units);
// The classes and teachers of the unit's ring, each once, in ring order.
void RingClassesAndTeachers(const tdaten2& plan, std::size_t unit, std::vector<std::size_t>& classes,
                            std::vector<std::size_t>& teachers);

// --- parameter tests: 0 double periods, 1 rooms, 2 pupil counts above `limit`

// The limit typed beside the third test; not a number counts as 33.
int PupilLimitFromText(std::string_view text);
// Every finding carries its unit as tag; no finding gives "--- Ende der Auswertung ---".
AnalysisLines RunParameterTest(const tdaten2& plan, int test, int limit, const TAuswahlMenge& classes);

// --- statistics

// One line per teacher of the set: "A    |M    :4 |D    :2 |", tagged with the teacher.
AnalysisLines SubjectHoursOfTeachers(const tdaten2& plan, const TAuswahlMenge& teachers, const TAuswahlMenge& subjects);

} // namespace korva
