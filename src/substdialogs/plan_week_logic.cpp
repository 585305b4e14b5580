/*
 * Builds the timetable of one week with the substitutions worked in, and moves and labels the week
 * shown. A week is named by its starting day number; 0 stands for a permanent plan, for which
 * stepping and labelling do nothing. WeekStartOfDay supplies the first value, which the other
 * functions take over.
 */
#include "substdialogs/plan_week_logic.h"

#include "plandata/basic_helpers.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/tdaten2.h"
#include "substdata/day_numbers.h"
#include "substdata/day_records.h"
#include "substdata/day_lessons.h"
#include "substdata/subst_context.h"
#include "substdata/substituted_timetable.h"
#include "substdata/timetables.h"

#include <chrono>

namespace korva {

std::unique_ptr<tdaten2> BuildPlanWeekCopy(SubstContext& ctx, const TTagesplan& day, std::int32_t weekStart)
{
    if (!day.Plan)
        return nullptr;
    if (weekStart == 0) {
        // A permanent plan holds every weekday in itself.
        auto copy = std::make_unique<tdaten2>();
        InitPlanData(*copy);
        if (!CopyPlanData(*day.Plan, *copy))
            return nullptr;
        ApplyDayToTimetable(ctx, *copy, day, true);
        return copy;
    }
    std::int32_t last = weekStart;
    // The start is already the first day, so a plan of 5 days takes 4 steps to its last.
    for (int i = 1; i < day.Plan->TageZahl; ++i)
        NextTimetableWeekday(ctx, *day.Plan, last);
    return BuildSubstitutedTimetable(ctx, day.PlanIndex, weekStart, true, last);
}

std::int32_t WeekStartOfDay(const SubstContext& ctx, const TTagesplan& day)
{
    return IsPermanentPlan(ctx, day) ? 0 : GetWeekMonday(day.Datum);
}

bool StepPlanWeek(const TTagesplan& day, std::int32_t& weekStart, bool forward)
{
    if (weekStart == 0)
        return false;
    // The distance is measured before the step. For a day that is itself the week's start, forward
    // still works at 35 and ends at 42, while backward works at -14 and ends at -21, where it
    // stops.
    if (forward ? weekStart - day.Datum > 35 : weekStart - day.Datum < -20)
        return false;
    weekStart += forward ? 7 : -7;
    return true;
}

std::string FormatPlanWeek(SubstContext& ctx, const TTagesplan& day, std::int32_t weekStart)
{
    if (weekStart == 0 || !day.Plan)
        return {};
    std::int32_t last = weekStart;
    for (int i = 1; i < day.Plan->TageZahl; ++i)
        NextTimetableWeekday(ctx, *day.Plan, last);
    auto dayMonth = [](std::int32_t date) {
        const auto civil = DecodeDayNumber(date);
        if (!civil)
            return std::string();
        return FormatDayMonth(std::chrono::year_month_day{std::chrono::year(civil->year),
                                                          std::chrono::month(static_cast<unsigned>(civil->month)),
                                                          std::chrono::day(static_cast<unsigned>(civil->day))});
    };
    std::string text = dayMonth(weekStart) + " bis " + dayMonth(last);
    // The phase letters come from the first day's record; without that record the date range
    // stands alone.
    if (const DayHandle first = GetDayPlanToRead(ctx, weekStart)) {
        const std::string letters = GetActivePhaseLetters(ctx, *first);
        if (!letters.empty())
            text += " " + letters;
    }
    return text;
}

} // namespace korva
