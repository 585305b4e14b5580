#pragma once
// Recording a chosen candidate as the substitute of an entry, with what follows from it: the
// teacher taken out of another substitution he holds, an instead lesson with its counterpart on
// the source day, a lesson given in place of his own cancelled one, the entry's kind and
// substitution type, the extra work booked. Every change is journalled, so one undo takes the
// whole choice back.

#include <cstddef>
#include <string>

namespace korva {

class SubstContext;
struct TTagesplan;
struct TVertretungskandidat;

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

// The message of the collected warnings; empty when there is nothing to say.
std::string FormatSubstitutionWarnings(const SubstitutionWarnings& warnings);

} // namespace korva
