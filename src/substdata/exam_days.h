#pragma once
// The exam plan at work in the day records: the tests the exam supervision planner needs on the
// plan, and writing one exam day into its day record (class and room absences for the exam
// periods, one exam-supervision entry per supervisor position).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace korva {

struct tpruefung;
struct TTagesplan;
struct TVertretungseintrag;
class SubstContext;

// Whether all exam days' timetables have the same rooms and the same slot layout (true for
// fewer than two days).
bool AreExamDaysOnSamePlan(const SubstContext& ctx, const tpruefung& plan);
// Whether exam room `exam` of exam day `day` (1-based) has no supervisor position before (after)
// the period; false for indices outside the plan.
bool HasNoSupervisorsBeforePeriod(const tpruefung& plan, std::size_t day, std::size_t exam, std::size_t period);
bool HasNoSupervisorsAfterPeriod(const tpruefung& plan, std::size_t day, std::size_t exam, std::size_t period);
// Whether an exam day with supervisions lies before `from` or after `to`.
bool HasExamDaysOutsideRange(const tpruefung& plan, std::int32_t from, std::int32_t to);

// The first entry matching the pattern: slot, absent and substitute teacher, class and room
// equal where the pattern names them, the same kind of entry (absence, all classes,
// supervision, special hour, exam) and, unless an absence, the same position and substitute
// room where the pattern names them. 0 if none.
std::size_t FindEntryByPattern(const TTagesplan& day, const TVertretungseintrag& pattern);
// Writes the exam day of the date into its day record; room absences that had to be corrected
// are reported in `messages` when given.
void ApplyExamDayToDayPlan(SubstContext& ctx, const tpruefung& plan, std::int32_t date,
                           std::vector<std::string>* messages);

} // namespace korva
