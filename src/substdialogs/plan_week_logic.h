#pragma once
// The week plans beside the substitution dialogs and in the extra plan windows: a copy of the
// day's timetable with the week's substitutions applied (the loaded plan is never touched), the
// Monday the plans start from, the steps the week buttons may take, and the week's caption.

#include <cstdint>
#include <memory>
#include <string>

namespace korva {

class SubstContext;
struct TTagesplan;
struct tdaten2;

// The timetable of the day as it is in the week from `weekStart` (the permanent plan's entries
// applied when `weekStart` is 0); empty when it cannot be copied.
std::unique_ptr<tdaten2> BuildPlanWeekCopy(SubstContext& ctx, const TTagesplan& day, std::int32_t weekStart);
// The Monday of the day's week; 0 in a permanent plan.
std::int32_t WeekStartOfDay(const SubstContext& ctx, const TTagesplan& day);
// One week back or forward, while the week start stays at most 20 days before and 35 days after
// the day; false (and nothing moved) beyond, and always in a permanent plan.
bool StepPlanWeek(const TTagesplan& day, std::int32_t& weekStart, bool forward);
// "14.12. bis 18.12." and the letters of the teaching phases active that week; empty in a
// permanent plan.
std::string FormatPlanWeek(SubstContext& ctx, const TTagesplan& day, std::int32_t weekStart);

} // namespace korva
