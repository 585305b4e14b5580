#pragma once
// The exam plan over its whole period: writing every exam day into its day record, and taking
// an exam day back out of the plan and of its day record.

#include <cstdint>
#include <string>
#include <vector>

namespace korva {

class SubstContext;
struct tpruefung;

// Writes every school day of the exam period into its day record (days without an exam day are
// revalidated, which takes out what an earlier exam day left there). Nothing for a period
// without a first or last day or one that ends before it begins.
void ApplyExamPlanToDays(SubstContext& ctx, const tpruefung& plan, std::vector<std::string>* messages);
// Removes the exam day of the date (if any) and every exam entry of the date's day record, the
// substitutes taken out first so that their extra work goes with them.
void DeleteExamDay(SubstContext& ctx, tpruefung& plan, std::int32_t date);
// Removes extra room n (1-based) from the exam plan and from the timetables of the exam days
// that know it. Refuses (false, nothing changed) a room that is no longer one of the last
// rooms of such a timetable, or that is still used: occupied in a slot, a home room, a fixed
// room, in a subject-room group (at or above its number) or an exam room of an exam day.
bool DeleteExtraRoom(SubstContext& ctx, tpruefung& plan, std::size_t n);

} // namespace korva
