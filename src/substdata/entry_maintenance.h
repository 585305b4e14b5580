#pragma once
// Taking a substitute teacher or a substitute room out of an entry, together with the entries
// that existed only because of them: the substitute's own lesson that had to be given away while
// he substituted, and the room change another lesson got because its room was taken.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace korva {

struct TTagesplan;
struct TKlassenliste;
struct OptionLists;
class SubstContext;

// Problem bits of an entry, as the diagnosis shows them.
namespace EntryProblem {
inline constexpr std::uint32_t NoSlot = 0x1;
inline constexpr std::uint32_t NoTeacherLesson = 0x2;
inline constexpr std::uint32_t NoClass = 0x4; // an exam: no periods or no exam room
inline constexpr std::uint32_t ForeignClass = 0x8;
inline constexpr std::uint32_t NoSubstitute = 0x10;
inline constexpr std::uint32_t SubstituteOnDropped = 0x20;
inline constexpr std::uint32_t NoSubstituteRoom = 0x40;
inline constexpr std::uint32_t InsteadMissing = 0x80;
inline constexpr std::uint32_t WrongComment = 0x100;
inline constexpr std::uint32_t MayNotDrop = 0x200;
inline constexpr std::uint32_t RoomTooSmall = 0x400;
inline constexpr std::uint32_t BadSupervision = 0x1000;
inline constexpr std::uint32_t BadSpecialHour = 0x2000;
} // namespace EntryProblem

// `index` follows the entry when other entries are deleted before it, and is 0 when it is gone.
void RemoveSubstituteTeacher(SubstContext& ctx, TTagesplan& day, std::size_t& index, bool journal);
void RemoveSubstituteRoom(SubstContext& ctx, TTagesplan& day, std::size_t& index, bool journal);

// Turns a moved-away entry (one with `VerlegtNach`) and its instead entries on the target day back
// into plain entries; both keep their substitutes.
void DissolveRelocation(SubstContext& ctx, TTagesplan& day, std::size_t index, bool journal);
// Whether the moved-away entry's instead entry exists on the target day (a target more than 14
// days back counts as there: it is not loaded to check).
bool HasRelocationCounterpart(SubstContext& ctx, const TTagesplan& day, std::size_t index);
// For an instead entry ("statt "): with create, makes sure the lesson's own slot on the source
// day carries "verlegt auf " back to it; without, dissolves that counterpart.
void SyncRelocationCounterpart(SubstContext& ctx, TTagesplan& day, std::size_t& index, bool create, bool journal);
// Resets or deletes the moved-away entries whose instead entry is gone (nothing journalled).
void RemoveOrphanedRelocations(SubstContext& ctx, TTagesplan& day);

// The comment of the table whose text without its last character begins `text` (the last such
// one); -1 when none does.
int FindCommentKindByText(const OptionLists& lists, std::string_view text);
// EntryProblem bits; fills in the class of a lesson entry that has none.
std::uint32_t GetEntryProblemFlags(SubstContext& ctx, TTagesplan& day, std::size_t index);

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
