#pragma once
// The timetable slots of the substitution planner beyond loading days: loading a slot's plan
// file with the user's help when it is missing or broken, finding a free slot, checking that
// the timetables cover the school year, validating the holidays, the sandbox (a scratch copy
// of the data folder to try things in), the current school week, and old window keys.

#include "plandata/auswahlmenge.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace korva {

struct tdaten2;
struct TSchuljahr;
class SubstContext;
class tnewinifile;

// Loads the plan file into the plan record; a missing or broken file lets the user choose a
// replacement (which becomes `name`); what failed is appended to `messages`. `incomplete`
// (when given) tells whether the file read was cut short or lost lines.
bool LoadTimetableFile(SubstContext& ctx, std::string& name, std::string& messages, tdaten2& plan,
                       bool* incomplete = nullptr);
// The main window's loading of a slot: as LoadPlanTimetable, but asking for a replacement file
// and collecting what failed in `messages`; an incomplete read is flagged as there. False for
// slots outside the table.
bool LoadPlanTimetable(SubstContext& ctx, std::size_t index, std::string& messages);
// Resolves the eight option lists of section "Optionen" against the slot's plan.
void ResolveTimetableLists(SubstContext& ctx, std::size_t index);

void CollectClassesWithoutYearLevel(const tdaten2& plan, TAuswahlMenge& classes);

// The first slot without a file; when all 32 are taken, the slot (never `spare`) whose newest
// day file is oldest, whose day files and statistics details are then deleted.
std::size_t FindFreePlanSlot(SubstContext& ctx, std::size_t spare);
// The slot of the mask with the smallest valid-from (largest valid-to); -1 for an empty mask.
int FindEarliestActivePlan(const SubstContext& ctx, std::uint32_t mask);
int FindLatestActivePlan(const SubstContext& ctx, std::uint32_t mask);
// Warns when no timetable is active and offers to widen the first and last one to the year.
void CheckPlanValidityAgainstSchoolYear(SubstContext& ctx, const TSchuljahr& year, std::uint32_t mask);
// True when all holiday periods are consistent; `messages` lists every fault found.
bool ValidateHolidays(const TSchuljahr& year, std::string& messages);

// The week of the program's current date: from its Monday (or the timetable day that starts
// it) over the timetable's days.
void GetCurrentSchoolWeek(const SubstContext& ctx, const tdaten2& plan, std::int32_t& first, std::int32_t& last);

bool CreateSandboxFolder(SubstContext& ctx);
bool DeleteFolderWithFiles(const std::filesystem::path& folder);
bool CloseSandbox(SubstContext& ctx);

// "Links", "Oben", "Breite", "Höhe" become "Left", "Top", "Width", "Height".
void MigrateWindowPosKeys(tnewinifile& settings, const std::string& section);

} // namespace korva
