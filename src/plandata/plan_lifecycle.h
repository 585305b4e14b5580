#pragma once
// Creating, emptying and deep-copying plan records, and allocating and appending their element
// records within the fixed capacities. Full tables are refused silently (false or 0) and
// nothing changes; the calling windows report them.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace korva {

struct tdaten2;
struct TZeitwunschtabelle;

// Empties the plan: no element records but the empty coupling 0, all counts 0, no time grid,
// the default week and the built-in special hours.
void InitPlanData(tdaten2& plan);
// Frees every element record and leaves the plan exactly as `InitPlanData` does.
void FreePlanData(tdaten2& plan);
// Replaces the target's contents by a deep copy of the source that shares nothing with it.
// False when memory ran out; the target is then unchanged.
bool CopyPlanData(const tdaten2& source, tdaten2& target);
// Hands the source's contents to the target without copying; the source is left empty.
void MovePlanData(tdaten2& source, tdaten2& target);
// How a dialog that edited a copy gives its changes back: the new state is built whole beside
// the plan and only then takes its place, so that the plan is never left half freed. False
// (plan unchanged) when memory ran out.
bool ReplacePlanWithCopy(tdaten2& plan, const tdaten2& source);

// A trial copy for a dialog that edits plan data. When memory runs out it shows
// "Zu wenig Arbeitsspeicher!" and returns nullptr.
std::unique_ptr<tdaten2> MakeTrialCopy(const tdaten2& plan);

// Allocators: a fresh record at element n of its table (replacing what was there), with the
// per-slot arrays sized by the plan's current `SlotZahl`. False when n lies outside the table.
// The table's count is left to the caller.
bool AllocTeacher(tdaten2& plan, std::size_t n);
bool AllocClass(tdaten2& plan, std::size_t n);
bool AllocRoom(tdaten2& plan, std::size_t n);
bool AllocSubject(tdaten2& plan, std::size_t n);
bool AllocUnit(tdaten2& plan, std::size_t n);
bool AllocSubjectRoomGroup(tdaten2& plan, std::size_t n);
bool AllocPersonList(tdaten2& plan, std::size_t n);
bool AllocCondition(tdaten2& plan, std::size_t n);
// The wish table's per-slot array, every value 3 (neutral).
bool AllocTimeWishGrid(const tdaten2& plan, TZeitwunschtabelle& table);
// False without allocating when 100 places (times) exist.
bool AllocSupervisionPlace(tdaten2& plan, std::size_t n);
bool AllocSupervisionTime(tdaten2& plan, std::size_t n);
// School type n with the first 10 characters of the name and all hours 0.
bool NewSchoolType(tdaten2& plan, std::size_t n, std::string_view name);

// Adders: append a record with its defaults, named from the text; false when the table is full.
bool AddTeacher(tdaten2& plan, std::string_view text);
bool AddClass(tdaten2& plan, std::string_view text);
bool AddSubject(tdaten2& plan, std::string_view text);
bool AddRoom(tdaten2& plan, std::string_view text);
// 1 and the new coupling's number, or 0 (number 0) when 511 couplings exist.
int AddCoupling(tdaten2& plan, std::uint16_t& number);
// Appends a lesson unit with its defaults; its number, or 0 when 2047 units exist.
std::uint16_t AppendLessonUnit(tdaten2& plan);

// Free one record with its per-slot arrays; the count is not changed.
void FreeTeacher(tdaten2& plan, std::size_t n);
void FreeClass(tdaten2& plan, std::size_t n);
void FreeRoom(tdaten2& plan, std::size_t n);

// The built-in special hours 0..20. With keepNames (after reading a plan file) the names and
// the user's choices are kept and `SonderstundenMax` stays.
void SetDefaultSpecialHours(tdaten2& plan, bool keepNames);

// Multiplies (mode other than -1) or divides (mode -1) the eight hour values of every teacher,
// `UPZ` .. `AbzugSumme`, by 1000, as the plan file holds them.
void ScaleTeacherValuesForFile(tdaten2& plan, int mode);

} // namespace korva
