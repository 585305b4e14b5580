#pragma once
// The week grid of a plan: up to 6 days of up to 24 periods, the pairs in use numbered as
// slots 1..SlotZahl (first all morning periods day by day, then the afternoon and lunch-break
// periods), and the tables derived from it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace korva {

struct tdaten2;

// 5 days of 10 periods (6 in the morning) from 8:00, 45 minutes each; numbers the slots and
// resets `SlotVorgaben`.
void SetDefaultWeek(tdaten2& plan);

// Numbers the slots from `Stundenart`: fills `SlotNummer`, `SlotTag`, `SlotStunde`,
// `SlotChronologisch`, the counts, every day's `Vormittagsende` and `MaxTagesspanne`.
// Does not resize the per-slot arrays of the plan.
void RenumberSlots(tdaten2& plan);

// Sets every day's `Vormittagsende` and `MorgenStundenMax` from the period kinds.
void UpdateMorningHours(tdaten2& plan);

// Fills `SlotChronologisch` with the slots in day/period order.
void BuildSlotSequence(tdaten2& plan);

// Makes the period times consistent; returns the end of the last period.
std::uint16_t NormalizeHourTimes(tdaten2& plan);

// The last morning period and the first afternoon period of every day [1..6] (0 beyond the
// plan's days): the plan's fixed lunch break where it has a sound one, else each day's morning
// end and the period after it.
struct NoonBounds {
    std::array<std::uint8_t, 7> lastMorning{};
    std::array<std::uint8_t, 7> firstAfternoon{};
};
NoonBounds NoonBoundsOf(const tdaten2& plan);

// Fills `NoonLastMorning` and `NoonFirstAfternoon` from NoonBoundsOf.
void SetNoonBounds(tdaten2& plan);

// True when the class allows gaps in the half of the week the slot belongs to.
bool TestClassHalfDayFlag(const tdaten2& plan, std::size_t klasse, std::size_t slot);

// "Mo 1": day name and blank (at most 8) and period name, at most 15; "?" for no slot.
std::string FormatSlotLabel(const tdaten2& plan, std::size_t slot);
// "Mo1": day name directly followed by the period name, at most 14; "?" for no slot.
std::string FormatSlotShortLabel(const tdaten2& plan, std::size_t slot);

} // namespace korva
