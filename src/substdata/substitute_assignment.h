#pragma once
// Recording a chosen candidate as the substitute of an entry, with what follows from it: the
// teacher taken out of another substitution he holds, an instead lesson with its counterpart on
// the source day, a lesson given in place of his own cancelled one, the entry's kind and
// substitution type, the extra work booked. Every change is journalled, so one undo takes the
// whole choice back.

#include <cstddef>
#include <cstdint>
#include <string>

namespace korva {

class SubstContext;
struct TTagesplan;
struct TVertretungskandidat;
struct TKettenliste;

// The warnings collected while substitutes are assigned, each a text of lines ended by "\r\n".
struct SubstitutionWarnings {
    std::string NoLessonBefore; // teachers without a lesson before the substitution
    std::string AwayDayBefore; // teachers away on the previous day
    std::string FreeBeforeAfternoon; // classes with a free period before afternoon lessons
};

// Records the candidate's teacher as substitute of entry `index` (found again by content when
// other entries had to go; 0 when it is gone). False when he stays busy in the slot after being
// taken out of his other substitutions; nothing is assigned then.
bool AssignSubstituteTeacher(SubstContext& ctx, TTagesplan& day, std::size_t& index,
                             const TVertretungskandidat& candidate, SubstitutionWarnings& warnings);
// The same with the room search of the choice window ("Raumsuche") and the chain list of the
// last chain search, from which a candidate's chain is carried out.
bool AssignSubstituteTeacher(SubstContext& ctx, TTagesplan& day, std::size_t& index,
                             const TVertretungskandidat& candidate, SubstitutionWarnings& warnings, bool searchRoom,
                             const TKettenliste* chains);

// A room for the entry held with lesson unit `unit`: for a joined lesson the substitute's own
// room (if it seats the pupils); the unit's, the substitute's, a room of the unit's subject-room
// group or of the substitute's room group, whichever is free first; else the class's home room.
// 0 when none is free.
std::size_t FindRoomForEntry(const SubstContext& ctx, const TTagesplan& day, std::size_t index, std::size_t unit);
// Puts the room found as the entry's substitute room; whether the entry has one afterwards.
bool AssignRoomToEntry(SubstContext& ctx, TTagesplan& day, std::size_t& index, std::size_t unit, bool journal);
// Whether the teacher has nothing before the entry's slot that day.
bool HasNoLessonBeforeSlot(const SubstContext& ctx, const TTagesplan& day, std::size_t teacher, std::size_t slot,
                           std::int32_t from, std::int32_t to);
// 0 the teacher is busy on the previous timetable day; else 1 in a permanent plan, 2 when that
// day is over (before today, or today from 13 o'clock), 3 otherwise.
int GetTeacherPreviousDayStatus(SubstContext& ctx, const TTagesplan& day, std::size_t index, std::size_t teacher);
// Whether the source slot of a moved-in lesson leaves its classes no gap on the source day.
bool LeavesNoGapAtRelocationSource(SubstContext& ctx, const TTagesplan& day, std::size_t index);
// Whether dropping the entry's lesson at its own slot leaves its classes no gap that day.
bool CheckEntryLessonClasses(const SubstContext& ctx, const TTagesplan& day, std::size_t index);

// Adds the teacher who now substitutes entry `index` to the warnings (with "MitWarnungen" on):
// when he has nothing before the entry that day, and when he was away the day before.
void CollectSubstituteWarnings(SubstContext& ctx, const TTagesplan& day, std::size_t index, std::size_t teacher,
                               SubstitutionWarnings& warnings);

// Adds the classes of instead entry `index` to the warnings (with "MitNachmittagsWarnung" on)
// when the lesson moved away leaves them a free period before their afternoon lessons.
void CollectAfternoonGapWarning(SubstContext& ctx, const TTagesplan& day, std::size_t index,
                                SubstitutionWarnings& warnings);

// The message of the collected warnings; empty when there is nothing to say.
std::string FormatSubstitutionWarnings(const SubstitutionWarnings& warnings);

} // namespace korva
