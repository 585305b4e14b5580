#pragma once
// The substitution planner's days as the timetable planner's print layouts read them: the
// settings file "vertret0.ini" beside the program (or in the substitution planner's settings
// folder), its data folder, timetables and school year, and the day files, opened for one output
// and only read. The print day is the day the clock gives. Loading a day's timetable makes it
// the open plan of the timetable planner for a moment; the open plan is put back at once and
// again when the output ends.

#include "printing/day_data_source.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

namespace korva {

// The day data for one output from the settings file in the folder; null when it has none.
std::unique_ptr<DayDataOutput> OpenPlannerDayData(const std::filesystem::path& folder, std::int32_t date);

// Installs the opener for the timetable planner's outputs: the substitution planner's settings
// beside the program, else in its settings folder.
void InstallPlannerDayData(std::filesystem::path programFolder, std::function<std::int32_t()> today);

} // namespace korva
