#pragma once
// Taking a substitute teacher or a substitute room out of an entry, together with the entries
// that existed only because of them: the substitute's own lesson that had to be given away while
// he substituted, and the room change another lesson got because its room was taken.

#include <cstddef>
#include <string>

namespace korva {

struct TTagesplan;
struct TKlassenliste;
class SubstContext;

// `index` follows the entry when other entries are deleted before it, and is 0 when it is gone.
void RemoveSubstituteTeacher(SubstContext& ctx, TTagesplan& day, std::size_t& index, bool journal);
void RemoveSubstituteRoom(SubstContext& ctx, TTagesplan& day, std::size_t& index, bool journal);

// Turns a moved-away entry (one with `VerlegtNach`) and its instead entries on the target day back
// into plain entries; both keep their substitutes.
void DissolveRelocation(SubstContext& ctx, TTagesplan& day, std::size_t index, bool journal);
// Whether the moved-away entry's instead entry exists on the target day (a target more than 14
// days back counts as there: it is not loaded to check).
bool HasRelocationCounterpart(SubstContext& ctx, const TTagesplan& day, std::size_t index);

// Splits a coupled lesson's entry into one entry per class of the teacher's part of the
// coupling (a substitute of the first becomes "zusammen mit" for the others), and back.
void SplitEntryByCoupling(SubstContext& ctx, TTagesplan& day, std::size_t index, bool journal);
void MergeSplitEntries(SubstContext& ctx, TTagesplan& day, std::size_t index, bool journal);
// The classes of the marked entries (all at one slot; empty otherwise).
void CollectMarkedEntryClasses(const SubstContext& ctx, const TTagesplan& day, TKlassenliste& list);

// Pupils an entry concerns; pupils a teacher (a room) has at a slot after the day's changes.
int CountEntryPupils(const SubstContext& ctx, const TTagesplan& day, std::size_t index);
int CountTeacherPupilsInSlot(const SubstContext& ctx, const TTagesplan& day, std::size_t entry, std::size_t teacher,
                             std::size_t slot);
int CountRoomPupilsInSlot(const SubstContext& ctx, const TTagesplan& day, std::size_t room, std::size_t slot);

// "d.m. Mo 3 : Vertretung für Meier in 5a (Mathematik) " and the like: what a message about the
// entry calls it.
std::string DescribeSubstitutionEntry(const SubstContext& ctx, const TTagesplan& day, std::size_t index);

} // namespace korva
