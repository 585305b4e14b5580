#include "substdata/exam_period.h"

#include "plandata/tdaten2.h"
#include "substdata/absence_processing.h"
#include "substdata/day_records.h"
#include "substdata/entry_maintenance.h"
#include "substdata/exam_days.h"
#include "substdata/exam_file.h"
#include "substdata/subst_context.h"
#include "substdata/timetables.h"

#include <algorithm>

namespace korva {

void ApplyExamPlanToDays(SubstContext& ctx, const tpruefung& plan, std::vector<std::string>* messages)
{
    if (plan.Von == 0 || plan.Bis == 0 || plan.Bis < plan.Von || !plan.Plan)
        return;
    for (std::int32_t date = plan.Von; date <= plan.Bis; ++date) {
        if (FindExamDay(plan, date) != 0) {
            ApplyExamDayToDayPlan(ctx, plan, date, messages);
            continue;
        }
        DayHandle held = GetDayPlan(ctx, date);
        if (!held || !held->Plan || held->Wochentag < 1 || held->Wochentag > plan.Plan->TageZahl)
            continue;
        std::string ignored;
        RefreshDayFromAbsences(ctx, *held, ignored, false);
        held.markChanged();
    }
}

void DeleteExamDay(SubstContext& ctx, tpruefung& plan, std::int32_t date)
{
    if (const std::size_t found = FindExamDay(plan, date); found != 0)
        plan.Tage.erase(plan.Tage.begin() + static_cast<std::ptrdiff_t>(found - 1));
    DayHandle held = GetDayPlan(ctx, date);
    if (!held)
        return;
    TTagesplan& day = *held;
    bool removed = false;
    for (std::size_t i = day.EintragZahl; i >= 1; --i) {
        if (i > day.EintragZahl || !day.Eintraege[i].has(EntryFlag::Exam))
            continue;
        std::size_t k = i;
        if (day.Eintraege[k].Vertreter != 0 && !day.Eintraege[k].isAbsence())
            RemoveSubstituteTeacher(ctx, day, k, true);
        if (k != 0 && k <= day.EintragZahl && day.Eintraege[k].has(EntryFlag::Exam))
            DeleteDayEntry(ctx, day, k);
        removed = true;
        i = std::min<std::size_t>(i, day.EintragZahl + 1);
    }
    // A day that never held exam entries stays as it was, so no empty day file is written.
    if (!removed)
        return;
    std::string ignored;
    RefreshDayFromAbsences(ctx, day, ignored, false);
    held.markChanged();
}

} // namespace korva
