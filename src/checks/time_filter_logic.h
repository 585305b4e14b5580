#pragma once
// The plan's numbered time filters (slot sets a lesson unit may take as its time setting) and
// what the time-filter editor does with them: make, change and delete filters, give a filter to
// units and their coupling rings or take it away, and the texts the editor shows and asks.
// Everything works on the plan at once; a snapshot lets a cancelled dialog put it back.

#include "plandata/auswahlmenge.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace korva {

struct tdaten2;
struct TEinheit;

inline constexpr std::uint16_t kTimeFilterSetting = 0x400;

// The unit uses filter n: its time setting is exactly the filter flag with value n.
bool UsesTimeFilter(const TEinheit& unit, std::size_t n);
// The lead units 1..LeiteinheitenZahl that use filter n, in unit order.
std::vector<std::size_t> UnitsUsingTimeFilter(const tdaten2& plan, std::size_t n);
// " " + the unit text of each of them.
std::string TimeFilterUnitsText(const tdaten2& plan, std::size_t n);
// The filter's slotSet as compact labels; empty for a number that is no filter.
std::string TimeFilterSlotsText(const tdaten2& plan, std::size_t n);

// The number of the last filter with exactly these slotSet (compared over 1..SlotZahl), 0 when none.
std::size_t FindEqualTimeFilter(const tdaten2& plan, const TSlotSet& slotSet);
// Adds the filter as number count + 1 and returns it; 0 when 100 filters exist.
std::size_t AddTimeFilter(tdaten2& plan, const TSlotSet& slotSet);
void ChangeTimeFilter(tdaten2& plan, std::size_t n, const TSlotSet& slotSet);
// Units of filter n lose their time setting, units of higher filters follow their filter down,
// the filters above n move down one number.
void DeleteTimeFilter(tdaten2& plan, std::size_t n);
// Every unit of the set, each with its whole coupling ring, takes filter n as its time setting.
void AssignTimeFilter(tdaten2& plan, const TAuswahlMenge& units, std::size_t n);
// Every unit of the set that uses filter n loses its time setting, with its ring.
void RemoveTimeFilterFromUnits(tdaten2& plan, const TAuswahlMenge& units, std::size_t n);

// What the editor changes, kept to be put back when it is cancelled.
struct TimeFilterSnapshot {
    std::vector<TSlotSet> filters; // [0] unused
    std::uint16_t count = 0;
    std::vector<std::pair<std::uint16_t, std::uint16_t>> settings; // per unit, [0] unused
};
TimeFilterSnapshot TakeTimeFilterSnapshot(const tdaten2& plan);
void RestoreTimeFilterSnapshot(tdaten2& plan, const TimeFilterSnapshot& snapshot);

// The editor's texts.
std::string TimeFilterLimitText();
std::string TimeFilterCountText(std::size_t count);
std::string DuplicateTimeFilterQuestion(std::size_t n);
std::string DeleteTimeFilterQuestion(const tdaten2& plan, std::size_t n);
std::string AssignTimeFilterQuestion(const tdaten2& plan, const TAuswahlMenge& units, std::size_t n);
std::string RemoveTimeFilterQuestion(const tdaten2& plan, const TAuswahlMenge& units, std::size_t n);

} // namespace korva
