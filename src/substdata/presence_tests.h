#pragma once
// The questions the substitution planner keeps asking about one slot of a day: is a teacher
// there, whom does he substitute, is a room usable, are the classes of a lesson absent or
// without lessons, may a lesson be dropped without a substitute. They read the day's entries
// and its timetable and change nothing.
//
// Date pairs (from, to) are those of the entry asked for; they matter only in a permanent plan,
// where an absence counts when its own dates overlap them.

#include <cstddef>
#include <cstdint>

namespace korva {

struct TTagesplan;
struct TVertretungseintrag;
struct TKlassenliste;
class SubstContext;

// Whether a real absence (flag 0x80 without 0x8000) covers the slot: its period mask holds the
// slot's period in a dated day; in a permanent plan it is no all-classes absence and its dates
// overlap (from, to).
bool DoesAbsenceCoverSlot(const SubstContext& ctx, const TTagesplan& day, const TVertretungseintrag& absence,
                          std::size_t slot, std::int32_t from, std::int32_t to);

// --- presence ---
bool IsTeacherPresentInSlot(const SubstContext& ctx, const TTagesplan& day, std::size_t teacher, std::size_t slot,
                            std::int32_t from, std::int32_t to);
bool IsTeacherFreeOfAbsenceInSlot(const SubstContext& ctx, const TTagesplan& day, std::size_t teacher,
                                  std::size_t slot, std::int32_t from, std::int32_t to);
// The entry in which the teacher substitutes in the slot (a lesson, a special hour or a duty
// during the period); a "zusammen mit" entry only when nothing else qualifies. 0 if none.
std::size_t FindSubstitutionOfTeacherInSlot(const SubstContext& ctx, const TTagesplan& day, std::size_t teacher,
                                            std::size_t slot, std::int32_t from, std::int32_t to);
std::size_t FindEntryUsingRoomInSlot(const SubstContext& ctx, const TTagesplan& day, std::size_t room,
                                     std::size_t slot, std::int32_t from, std::int32_t to);
bool IsRoomAvailableInSlot(const SubstContext& ctx, const TTagesplan& day, std::size_t room, std::size_t slot,
                           std::int32_t from, std::int32_t to);
// 3 when the teacher's own lesson in the slot was moved away, 2 when an entry covers it
// otherwise, 0 when no entry covers it.
int GetOwnLessonEntryState(const SubstContext& ctx, const TTagesplan& day, std::size_t excludedEntry,
                           std::size_t teacher, std::size_t slot, std::int32_t from, std::int32_t to);

// --- classes ---
bool AreAllLessonClassesAbsent(const SubstContext& ctx, const TTagesplan& day, std::size_t unit, std::size_t slot,
                               std::int32_t from, std::int32_t to);
// Whether the class has no lesson that takes place at the slot (absent, or every teacher of its
// lesson there freed by a cancelling entry). `entry` gives the dates in a permanent plan.
bool IsClassFreeAtSlot(const SubstContext& ctx, const TTagesplan& day, std::size_t entry, std::size_t klasse,
                       std::size_t slot);
bool AreListClassesFreeAtSlot(const SubstContext& ctx, const TTagesplan& day, std::size_t entry, std::size_t slot,
                              const TKlassenliste& list);
// Whether the lesson of the entry (and of every marked entry with it) could move to the slot.
bool AreEntryClassesFreeAtSlot(const SubstContext& ctx, const TTagesplan& day, std::size_t entry, std::size_t slot);
// Whether the slot holds the last (or first) lesson of the classes' day. `otherDay` non-zero
// asks with the switches of lessons on another day.
bool IsLessonAtEdgeOfClassDay(const SubstContext& ctx, const TTagesplan& day, std::size_t entry, std::size_t slot,
                              const TKlassenliste& list, int otherDay);
// Whether the lesson of the entry may be dropped without a substitute.
bool CanLessonBeCancelled(const SubstContext& ctx, const TTagesplan& day, std::size_t entry);

// The slot of a lesson of the teacher that his absent classes freed on the day and that he may
// give instead of the entry (0 if none); `balance` counts those not given yet. `byBalance`
// decides by that count instead of by the paid and "anstelle" entries.
std::size_t FindFreedLessonOfTeacher(const SubstContext& ctx, const TTagesplan& day, std::size_t entry,
                                     std::size_t teacher, int& balance, bool byBalance);

// --- class lists ---
bool AreClassListsEqual(const TKlassenliste& a, const TKlassenliste& b);
bool IsClassInList(const TKlassenliste& list, std::size_t klasse);
// Every class of a is in b.
bool IsClassListSubset(const TKlassenliste& a, const TKlassenliste& b);

// --- instead lessons ---
bool IsTeacherLessonMovedInSlot(const SubstContext& ctx, const TTagesplan& day, std::size_t teacher,
                                std::size_t slot, std::int32_t from, std::int32_t to);
bool DoesTeacherTeachClassesInSlot(const SubstContext& ctx, const TTagesplan& day, std::size_t teacher,
                                   std::size_t slot, const TKlassenliste& list, std::int32_t from, std::int32_t to);
// Whether giving a lesson of the classes away at the slot leaves them no gap: early periods and
// classes whose lessons may always be dropped never count, otherwise nothing of theirs may follow.
bool LeavesNoGapForClasses(const SubstContext& ctx, const TTagesplan& day, const TKlassenliste& list,
                           std::size_t slot);
// A lesson of the teacher with exactly the classes of `list` at the edge of their day, on the
// school day `offset` (high byte, signed) days from the entry's day, that he could hold in the
// entry's place. The weights say whether the last or the first lesson is looked for first (0:
// not at all). `gap` tells whether taking it away leaves the classes a gap there.
bool FindInsteadLessonOnDay(SubstContext& ctx, const TTagesplan& day, std::size_t entry, std::uint16_t offset,
                            const TKlassenliste& list, int lastWeight, int firstWeight, std::size_t& slot,
                            std::size_t teacher, bool& gap);
// Steps period by period (over day ends) from `slot` on the day `offset` school days away (the
// entry's own slot and day when `slot` is 0) to the next lesson of the entry's substitute that
// his class shares with exactly the classes of `list` and that is not moved away. False, with
// `slot` 0, when there is none within a week; `atEdge` tells whether the lesson found is at the
// edge of the classes' day.
bool StepToAdjacentClassLesson(SubstContext& ctx, const TTagesplan& day, std::size_t entry, bool forward,
                               const TKlassenliste& list, bool& atEdge, int& offset, std::size_t& slot);

} // namespace korva
