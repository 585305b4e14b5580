#pragma once
// The short texts by which plan cells, lists, hints, protocols and printouts show lesson units,
// plan entries and teachers, so that every window shows the same unit the same way. (The slot
// labels are with the week grid.)

#include "plandata/auswahlmenge.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace korva {

struct tdaten2;

// Entries: a unit number above 0, 0 free, -k special hour k. Outside -(highest special hour)
// .. unit count the texts are "--".
std::string FormatUnitText(const tdaten2& plan, int entry);
std::string FormatUnitShortText(const tdaten2& plan, int entry);
std::string FormatUnitShortTextWithSubject(const tdaten2& plan, int entry);
// As FormatUnitText, with the teacher's short name before a free or special entry.
std::string FormatTeacherPlanEntry(const tdaten2& plan, std::size_t teacher, int entry);
std::string FormatUnitFixedWidth(const tdaten2& plan, int entry);

std::string GetUnitTeacherPrintName(const tdaten2& plan, std::size_t unit);
std::string GetUnitSubjectPrintName(const tdaten2& plan, std::size_t unit);
std::string GetUnitClassPrintName(const tdaten2& plan, std::size_t unit);
std::string GetUnitClassPrintNameForPeriods(const tdaten2& plan, std::size_t unit, std::uint16_t weeks);
// The classes of the unit's ring that its own teacher teaches, condensed ("5abc6a"); for a
// special hour its name in brackets.
std::string FormatUnitClasses(const tdaten2& plan, int entry);
std::string FormatUnitClassesForPeriods(const tdaten2& plan, int entry, std::uint16_t weeks);
// Classes of one year level share their common prefix: 5a, 5b, 5c, 6a give "5abc6a".
std::string FormatClassSet(const tdaten2& plan, const TAuswahlMenge& classes);
// "Name, Vorname", the name alone, or the short name when there is no name.
std::string GetTeacherFullName(const tdaten2& plan, std::size_t teacher);

// Which colour setting of section "Farben" a plan cell is painted with.
enum class PlanCellBackground { Rand, BackM, BackN, BackV }; // "pcRand", "pcBackM", "pcBackN", "pcBackV"
PlanCellBackground GetPlanCellBackground(const tdaten2& plan, std::size_t day, std::size_t period);
struct PlanCellColors {
    std::uint32_t pcRand = 0;
    std::uint32_t pcBackM = 0;
    std::uint32_t pcBackN = 0;
    std::uint32_t pcBackV = 0;
};
std::uint32_t GetPlanCellBackColor(const tdaten2& plan, std::size_t day, std::size_t period,
                                   const PlanCellColors& colors);

} // namespace korva
