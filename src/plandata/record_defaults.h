#pragma once
// Defaults of new element records, the deep copy of a group record, school entries, and the
// upkeep of person lists (pupil lists of lesson units, teacher lists of subjects).

#include <cstddef>

namespace korva {

struct tdaten2;
struct TKLRGruppe;

// The record must be allocated; a number outside its table does nothing.
void InitTeacher(tdaten2& plan, std::size_t teacher);
void InitTeacherWeights(tdaten2& plan, std::size_t teacher);
void InitClass(tdaten2& plan, std::size_t klasse);
void InitRoom(tdaten2& plan, std::size_t room);
void InitSubject(tdaten2& plan, std::size_t subject);
void InitLessonUnit(tdaten2& plan, std::size_t unit);

// Per-slot helpers of the initialisers, over slots 1..SlotZahl.
void ClearTeacherSlotRooms(tdaten2& plan, std::size_t teacher);
void ClearRoomSlotOccupation(tdaten2& plan, std::size_t room);
// Morning slots free, every other slot blocked.
void InitClassSlotEntries(tdaten2& plan, std::size_t klasse);
void ClearSlotFlags(tdaten2& plan, std::size_t klasse);

// Empties school 1..5; other numbers do nothing.
void ClearSchoolEntry(tdaten2& plan, std::size_t school);

// Copies the group with a member array of its own.
void CopyGroupRecord(const TKLRGruppe& source, TKLRGruppe& target);

// Person list `list` loses its user `user` (a lesson unit for a pupil list, a subject for a
// teacher list; 0 = every user); a list nobody uses any more is deleted.
void DetachPersonList(tdaten2& plan, std::size_t list, std::size_t user);
// Deletes list `list`; the last list moves into its number and its users follow it.
void DeletePersonList(tdaten2& plan, std::size_t list);
// Deletes every teacher list that no subject refers to.
void DeleteUnusedTeacherLists(tdaten2& plan);

} // namespace korva
