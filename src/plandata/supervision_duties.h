#pragma once
// Supervision duties (`TAufsicht`): a break or lesson-time supervision at a place and a time
// relative to a slot, before the period ("Vor"), during it ("In") or after it ("Nach"). A
// teacher takes at most ten duties (`TLehrer::Aufsichten`); a duty during a period holds the
// teacher's slot with special hour 5 (presence). Also the directorate and staff-council hours.

#include <cstddef>
#include <cstdint>
#include <string>

namespace korva {

struct tdaten2;

inline constexpr int kAufsichtVor = 0;
inline constexpr int kAufsichtIn = 1;
inline constexpr int kAufsichtNach = 2;
inline constexpr std::int16_t kEintragPraesenz = -5;
inline constexpr std::int16_t kEintragPersonalrat = -6;
inline constexpr std::int16_t kEintragDirektorat = -7;
// `FindSupervisionTimeClash` adds this to the number of a clashing duty.
inline constexpr int kClashingDuty = 32768;

// Duty 1..400: no place, time or teacher, weight 1, before the period, slot 1.
void InitSupervision(tdaten2& plan, std::size_t duty);
std::string GetSupervisionPlaceName(const tdaten2& plan, std::size_t duty);
// 0 "Vor", 1 "In", 2 "Nach", else "".
std::string GetSupervisionPositionText(int position);
// The name of the duty's time; without a time the position and the slot ("Vor Mo 3").
std::string FormatSupervisionTime(const tdaten2& plan, std::size_t duty);
std::string FormatSupervisionText(const tdaten2& plan, std::size_t duty);

// Gives the duty to the teacher (teacher 0 only clears the duty's teacher). A duty during a
// period needs the teacher's slot free (or already presence) and marks it -5. False when the
// teacher has ten other duties or the slot is taken; then nothing changes.
bool AssignSupervision(tdaten2& plan, std::size_t duty, std::size_t teacher);
// The same, refused when time grids are in use and the duty clashes in real time; true at once
// when the teacher already holds the duty.
bool AssignSupervisionWithTimeCheck(tdaten2& plan, std::size_t duty, std::size_t teacher);
// Takes the duty away from its teacher, freeing the presence hour it held.
void UnassignSupervision(tdaten2& plan, std::size_t duty);
// The teacher's duty at the slot and position; the break after one period is the break before
// the next. 0 if none.
std::size_t FindTeacherSupervision(const tdaten2& plan, std::size_t teacher, std::size_t slot, int position);
// The slot of a lesson of the teacher that overlaps the duty's time, or 32768 + the number of an
// overlapping duty of the teacher, or 0.
int FindSupervisionTimeClash(const tdaten2& plan, std::size_t teacher, std::size_t duty);
// The first teacher with one of the function bits who has an entry at the slot; 0 if none.
std::size_t FindBusyFlaggedTeacher(const tdaten2& plan, std::size_t slot, std::uint16_t functionBits);
// Enters the staff-council (-6, function P) or directorate (-7, function D) hour at the slot for
// every teacher of that function whose slot holds no lesson; with `undo` each change is recorded.
void SetFlaggedTeachersSpecialHour(tdaten2& plan, std::size_t slot, int entry, bool undo);
// The first duty of the teacher on that day whose time overlaps the packed time window; 0 if none.
std::size_t FindTeacherSupervisionInTimeWindow(const tdaten2& plan, std::size_t teacher, std::size_t day,
                                               std::uint32_t window);

} // namespace korva
