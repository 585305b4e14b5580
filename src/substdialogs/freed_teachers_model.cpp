/*
 * Lists, period by period, the teachers whom absent classes leave free, by computing one table for
 * the day and reading out the teachers marked 1 in it, and decides from three conditions whether
 * that list is shown.
 */
#include "substdialogs/freed_teachers_model.h"

#include "plandata/entity_kinds.h"
#include "plandata/tdaten2.h"
#include "substdata/day_records.h"
#include "substdata/entry_tests.h"

#include <algorithm>

namespace korva {

std::vector<std::pair<std::string, std::string>> FreedTeacherRows(const SubstContext& ctx, const TTagesplan& day)
{
    std::vector<std::pair<std::string, std::string>> rows;
    if (!day.Plan)
        return rows;
    const tdaten2& plan = *day.Plan;
    FreedTeacherTable table;
    ComputeTeachersFreedByClassAbsence(ctx, day, 0, table);
    // Both counts are capped at the table's own limits, because the loops index Werte directly
    // with numbers starting at 1.
    const std::size_t periods = std::min<std::size_t>(plan.StundenProTag, FreedTeacherTable::kPeriods);
    const std::size_t teachers = std::min<std::size_t>(plan.LehrerZahl, FreedTeacherTable::kTeachers);
    for (std::size_t p = 1; p <= periods; ++p) {
        std::string names;
        for (std::size_t t = 1; t <= teachers; ++t)
            if (table.Werte[t][p] == 1)
                names += GetEntityShortName(plan, EntityKind::Teachers, t) + "  ";
        const std::string period = p < plan.Stunden.size() ? std::string(plan.Stunden[p].Kuerzel.view()) : "";
        // A period without a short name shows its number, and one without freed teachers still
        // gets a row with empty names.
        rows.emplace_back(period.empty() ? std::to_string(p) : period, names);
    }
    return rows;
}

bool ShowsFreedTeachers(bool option, bool substitutionPage, bool permanentPlan)
{
    return option && substitutionPage && !permanentPlan;
}

} // namespace korva
