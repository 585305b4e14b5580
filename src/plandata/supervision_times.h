#pragma once
// The supervision times (`TAufsichtszeit`) as a table kept consistent with the duties that refer
// to them, and their repair after a plan is loaded. They sit with the plan data because the plan
// file reader finishes with that repair.

#include <cstddef>
#include <string_view>

namespace korva {

struct tdaten2;

// True when another time than `except` has exactly this name.
bool SupervisionTimeNameExists(const tdaten2& plan, std::string_view name, std::size_t except);
// Every duty on time `from` refers to `to`, and `to` takes the time record.
void MoveSupervisionTime(tdaten2& plan, std::size_t from, std::size_t to);
// A new time "Zeit<n>" (before period 1, the 15 minutes before it) at index 1..count+1; later
// times move up by one and their duties follow. False when 100 times exist.
bool InsertSupervisionTime(tdaten2& plan, std::size_t index);
// Start and end of the time from its period and position.
void SetSupervisionTimeFromPeriod(tdaten2& plan, std::size_t time);
// After loading: times without valid clock times get them from their periods, and every duty
// without a time gets the time named after its position and period, created when missing.
void ConvertSupervisionTimes(tdaten2& plan);

} // namespace korva
