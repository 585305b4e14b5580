#pragma once
// The day's changes written over the cells of a week plan: for each day column the record of
// that day, and for each cell what the entries of that day make of it (a lesson that falls away
// in parentheses, the substitute's name in the class plan, the lesson he takes over in his own
// plan, a room change, a relocation "->" with its target, a lesson freed by absent classes), with
// the colours of section "Farben". The week plans beside the substitution dialogs and in the
// extra plan windows are filled by it.

#include <cstddef>
#include <cstdint>
#include <string>

namespace korva {

class SubstContext;
class WeekPlanModel;
struct TTagesplan;

namespace CellState {
inline constexpr std::uint32_t Cancelled = 0x1;
inline constexpr std::uint32_t InClass = 0x2; // free then and teaches the highlighted lesson's classes here
inline constexpr std::uint32_t Substituted = 0x4;
inline constexpr std::uint32_t RoomChange = 0x8;
inline constexpr std::uint32_t Relocated = 0x20;
inline constexpr std::uint32_t CouplingSwitch = 0x40; // with Replaced: his unit of the coupling for that day
inline constexpr std::uint32_t Freed = 0x80;
inline constexpr std::uint32_t Instead = 0x100; // could be given instead of the highlighted lesson
inline constexpr std::uint32_t Exam = 0x200;
inline constexpr std::uint32_t Replaced = 0x400; // the cell shows `replacement` instead of its unit
// Supervisions before (0), during (1) or after (2) the period: taken over, or cancelled.
inline constexpr std::uint32_t SupervisionTaken = 0x1000;
inline constexpr std::uint32_t SupervisionCancelled = 0x10000;
inline constexpr std::uint32_t supervisionTaken(int position) { return SupervisionTaken << position; }
inline constexpr std::uint32_t supervisionCancelled(int position) { return SupervisionCancelled << position; }
} // namespace CellState

struct SubstitutionCell {
    std::uint32_t state = 0; // 0: the cell stays as the timetable has it
    std::string text;
    std::int32_t replacement = 0; // with Replaced: a unit, or minus a special hour
    std::uint32_t duties = 0;     // the duties taken over, 10 bits per position (0 at the bottom)
    std::size_t duty(int position) const { return (duties >> (10 * position)) & 0x3FFu; }
};

// Joins the part (up to its first 0xFE) to the cell text as a further text part, in front or
// behind, unless it is empty, the whole text already or one of its parts.
void AddCellTextPart(const std::string& part, std::string& text, bool inFront);

// What the entries of day `day` make of the cell of plan `number` of `kind` (1 class, 2 teacher,
// 3 room) at `slot`; `reference` is the record the plan was opened on, `entry` its highlighted
// entry (0 none), `text` the cell's text as the timetable gives it.
SubstitutionCell DescribeSubstitutionCell(SubstContext& ctx, const TTagesplan& reference,
                                          const TTagesplan& day, std::size_t entry, int kind, std::size_t number,
                                          std::size_t slot, const std::string& text);

// Writes the changes of every school day of the week from `weekStart` (the reference record's
// own entries for a permanent plan, `weekStart` 0) over the grid's cells, with the supervision
// labels of a teacher plan, and frames the slot (or marks the duty) of the highlighted entry.
void FillPlanGridWithSubstitutions(SubstContext& ctx, const TTagesplan& reference, std::size_t entry, int kind,
                                   std::int32_t weekStart, WeekPlanModel& grid, std::size_t number);

} // namespace korva
