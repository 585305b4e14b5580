#pragma once
// A small school written as a binary plan of either generation, and the plan record it must
// convert into. The files number their slots day by day (as old files may), while the plan
// numbers the morning periods first, so a lesson found at the right (day, period) proves
// the per-slot values were moved to the plan's numbering.

#include "binary_plan_encoder.h"

#include <string>

namespace korva {
struct tdaten2;
}

namespace binary_sample_school {

// 5 days, periods 1-6 in the morning and 7-8 in the afternoon, breaks before periods 3 and 5.
inline constexpr int kDays = 5;
inline constexpr int kMorning = 6;
inline constexpr int kPeriods = 8;
inline constexpr std::uint32_t kBreaks = (1u << 2) | (1u << 4);

// The slot number a file of this school gives (day, period): day by day.
int FileSlot(int day, int period);

binary_plan_encoder::Gen1File Gen1(unsigned version = 150);
binary_plan_encoder::Gen2File Gen2(unsigned version = 2520);

// The plan a reader must produce from the files above (generation 1 or 2).
void BuildExpectedPlan(korva::tdaten2& plan, int generation);

} // namespace binary_sample_school
