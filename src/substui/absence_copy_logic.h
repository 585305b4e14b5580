#pragma once
// Copying absences from the previous school day: the whole-day absences of that day which the
// open day lacks, reduced to the kinds the planner ticked (teachers, classes, rooms), and the
// copy of the chosen ones into the open day's absences, one undo step each.

#include "substdata/day_records.h"

#include <cstdint>
#include <string>
#include <vector>

namespace korva {

class SubstContext;

struct AbsenceCopyKinds {
    bool teachers = true;
    bool classes = false;
    bool rooms = false;
};

// The previous school day of the date (at least the school year's first day); 0 when none.
std::int32_t PreviousSchoolDayFor(const SubstContext& ctx, const tdaten2& plan, std::int32_t date);

// The copies the target day may take over, in the source's order.
std::vector<TVertretungseintrag> CollectAbsenceCopies(const SubstContext& ctx, const TTagesplan& source,
                                                      const TTagesplan& target, const AbsenceCopyKinds& kinds);
// The list line of one copy: the ticked kinds' short names (or "---"), the periods, the comment.
std::string DescribeAbsenceCopy(const SubstContext& ctx, const TTagesplan& target, const TVertretungseintrag& copy,
                                const AbsenceCopyKinds& kinds);
// Adds the chosen copies to the target's absences; the number added.
std::size_t CopyAbsences(SubstContext& ctx, TTagesplan& target, const std::vector<TVertretungseintrag>& copies,
                         const std::vector<bool>& chosen);

// "Die folgenden Einträge vom ... können zum ... kopiert werden:"
std::string AbsenceCopyCaption(std::int32_t source, std::int32_t target);

} // namespace korva
