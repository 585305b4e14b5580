#pragma once
// Turns the absences of a day record into its entries: every lesson, special hour and duty an
// absent teacher would give gets an entry that needs a substitute, every lesson held in an
// absent room a room change, a class test its supervisor. Entries whose cause has gone are
// removed, absent teachers and rooms taken out of substitutions, double-booked rooms out of
// room changes, and the lessons that may be dropped are marked.

#include "plandata/auswahlmenge.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace korva {

struct tdaten2;
class DayHandle;
struct TTagesplan;
struct TVertretungseintrag;
class SubstContext;

namespace AbsenceCause {
inline constexpr int Teacher = 1;
inline constexpr int Room = 2;
inline constexpr int ClassTest = 4;
} // namespace AbsenceCause

// Derives the entries of a permanent plan from its absences.
void GenerateAbsenceEntries(SubstContext& ctx, TTagesplan& permanent);
// Derives the entries of a dated day from its absences and removes what they invalidate, then
// its extra work from the entries (counted). The removals are listed in `message` (and shown as
// a warning when `show`).
void RefreshDayFromAbsences(SubstContext& ctx, TTagesplan& day, std::string& message, bool show = true);

// Merges the permanent plan of the day's timetable into the day: its entries for the date are
// taken over or completed, taken-over entries it no longer holds leave; in the substitution
// planner the day is then refreshed from its absences.
void ApplyPermanentPlanToDay(SubstContext& ctx, const TTagesplan& permanent, TTagesplan& day, std::string& message,
                             bool show = true);
// Finds the day entry matching a permanent entry; with `apply` the permanent values go into it.
bool MergePermanentEntry(SubstContext& ctx, TTagesplan& day, const TVertretungseintrag& permanent, bool apply);
void AddPermanentEntry(SubstContext& ctx, TTagesplan& day, const TVertretungseintrag& permanent);
bool IsEntryInPermanentPlan(const TTagesplan& permanent, const TVertretungseintrag& entry, std::int32_t date);

// The chain of relocations an entry belongs to: "Klasse 5a :(Mei,Mo 1) -> (Sch,Di 2)". Empty
// for an entry that was neither moved nor moved to.
std::string FormatSubstitutionChainText(SubstContext& ctx, const TTagesplan& day, std::size_t index);
// Step along a chain: `day` is exchanged for the record of the next (previous) link and `index`
// set to its entry; false (nothing changed) when there is none.
bool FindChainSuccessor(SubstContext& ctx, DayHandle& day, std::size_t& index);
bool FindChainPredecessor(SubstContext& ctx, DayHandle& day, std::size_t& index);

void GenerateEntriesForAbsenceAtSlot(SubstContext& ctx, TTagesplan& day, std::size_t absence, std::size_t slot);
void ApplyClassTestAtSlot(SubstContext& ctx, TTagesplan& day, std::size_t absence, std::size_t slot);

int GetPermanentAbsenceCause(const SubstContext& ctx, const TTagesplan& permanent, std::size_t entry);
int GetDayAbsenceCause(const SubstContext& ctx, const TTagesplan& day, std::size_t entry);

void MarkPartialClassAbsences(const SubstContext& ctx, TTagesplan& day);
bool IsClassTestLinked(const TTagesplan& day, std::size_t absence, std::size_t klasse, std::size_t period);
bool HasClassTestAbsence(const TTagesplan& day, std::size_t klasse, std::size_t period);
// The first teacher numbered from `start` on who uses the room at the slot; 0 if none.
std::size_t FindNextRoomOccupant(const tdaten2& plan, std::size_t room, std::size_t slot, std::size_t start);
// The weekdays (1 Monday .. 7 Sunday) of the dates from `from` on, stepping over the timetable's
// weekdays up to `to`, at most one date more than the timetable has days.
void CollectRangeWeekdays(const SubstContext& ctx, const tdaten2& plan, std::int32_t from, std::int32_t to,
                          TAuswahlMenge& weekdays);

} // namespace korva
