#pragma once
// Changing the week layout of a plan: inserting, deleting and appending days and periods,
// changing the kind of one period or dropping it, and the conversion that follows every such
// change. Everything that happens at a time of the week is stored by slot number, and the slot
// numbers follow from the period kinds, so after each change the conversion moves every
// per-slot table to the new numbers: each lesson, room occupation, supervision duty, time
// filter, fixed slot, wish table and time grid entry stays at its day and period. What is held
// per day and period (time wishes, lesson forms, masks of days and periods) moves with its day
// or period when one is inserted or deleted.
//
// The operations work on a trial plan; `WeekLayoutState` remembers under which slot numbers its
// per-slot data are stored between two operations.

#include "plandata/tdaten2.h"

#include <array>
#include <cstdint>
#include <string>

namespace korva {

// The kinds of a conversion; index is the day or period of the insertions and deletions.
enum WeekLayoutChange : int {
    kLayoutKindChanged = 0,
    kLayoutDayDeleted = 1,
    kLayoutPeriodDeleted = 2,
    kLayoutPeriodDropped = 3,
    kLayoutDayInserted = 11,
    kLayoutPeriodInserted = 12,
    kLayoutDayAppended = 15,
    kLayoutPeriodAppended = 16,
};

struct WeekLayoutState {
    // For each day and period the slot under which the trial plan's per-slot data are stored.
    DayPeriodGrid<std::uint8_t> AlteSlotNummer{};
    std::uint16_t AlteSlotZahl = 0;
    // The old-to-new map of the last conversion, 0 where a period vanished.
    std::array<std::uint8_t, kMaxSlots + 1> SlotZuordnung{};
    bool Converted = false;
};

// Takes the plan's present slot table as the one its per-slot data follow.
void StartWeekLayout(const tdaten2& plan, WeekLayoutState& state);

// A day mask (kinds 1 and 11, 6 positions) or period mask (kinds 2 and 12, 24 positions) after
// the day or period `index` was deleted or inserted; other kinds leave the mask as it is.
std::uint16_t ShiftWeekMask(std::uint16_t mask, int kind, int index);
// A day's pause mask (bit p: pause after period p) after period p was deleted or inserted:
// the pause after a deleted period becomes the pause after the period before it.
std::uint32_t ShiftPauseMask(std::uint32_t mask, int kind, int period);

// Teachers whose plan holds a lesson or a special hour at that day and period.
int CountSlotUses(const tdaten2& plan, std::size_t day, std::size_t period);
// True at once for count 0; otherwise asks whether the used periods (modes 1 and 2: several,
// mode 3: one) are to go all the same.
bool ConfirmPeriodRemoval(const tdaten2& plan, int mode, int count);

// Moves every per-slot table of the plan from the state's slot numbers to the plan's new ones
// after `Stundenart` and `AlteSlotNummer` were rearranged alike. False, after the message that
// the school data are left without taking anything over, when memory ran out; the plan is then
// not to be used any further.
bool ConvertPlanToNewLayout(tdaten2& plan, WeekLayoutState& state, int kind, int index);

// What an operation did.
enum class LayoutResult {
    Unchanged, // refused, answered No or nothing to change
    Changed,   // converted
    Failed,    // the conversion failed; the trial plan is lost
};

// Gives the period of the day the kind 1 (morning), 2 (afternoon) or 6 (midday counting with
// the afternoon); unchanged kinds convert nothing.
LayoutResult SetPeriodKind(tdaten2& plan, WeekLayoutState& state, std::size_t day, std::size_t period,
                           std::uint8_t kind);
// "Nicht verwenden": the period is no longer used on that day.
LayoutResult DropPeriod(tdaten2& plan, WeekLayoutState& state, std::size_t day, std::size_t period);
LayoutResult DeleteDay(tdaten2& plan, WeekLayoutState& state, std::size_t day);
LayoutResult DeletePeriod(tdaten2& plan, WeekLayoutState& state, std::size_t period);
// A new day before `day`, with that day's period kinds and "xx" as its names.
LayoutResult InsertDay(tdaten2& plan, WeekLayoutState& state, std::size_t day);
// A new period before `period` named "#" and its number, of the kind of the period before it.
LayoutResult InsertPeriod(tdaten2& plan, WeekLayoutState& state, std::size_t period);
LayoutResult AppendDay(tdaten2& plan, WeekLayoutState& state);
LayoutResult AppendPeriod(tdaten2& plan, WeekLayoutState& state);
// Sets or clears the pause after the period (0: before the first) on the day or, with day 0,
// on every day, in the days' masks and in time grid 0. True when a mask changed.
bool SetLayoutPause(tdaten2& plan, std::size_t day, std::size_t period, bool on);

// Deletes every additional time grid after the message that they go, each with the question of
// grid deletion. When one is refused, nothing is deleted at all and the result is false.
bool DropAdditionalTimeGrids(tdaten2& plan);

} // namespace korva
