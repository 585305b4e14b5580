#pragma once
// The bulk deletions of the main window's menu "Löschen": lesson units with their lessons, the
// room assignments of chosen units, the supervision duties and remarks of teachers and the time
// wishes of classes, teachers, rooms or subjects. The window asks and confirms; these functions
// only change the plan.

#include "plandata/auswahlmenge.h"

#include <cstddef>
#include <string>

namespace korva {

struct tdaten2;

// Which units "Unterrichtseinheiten ... löschen" takes, and the word its question uses.
enum class UnitDeletionChoice { Chosen, All, Supervised };

// "Wirklich die ausgewählten / alle / die betreuten Unterrichtseinheiten löschen?"
std::string UnitDeletionQuestion(UnitDeletionChoice choice);
// The set for "alle" (every unit) or "die betreuten" (every unit with flag 0x200).
TAuswahlMenge UnitsForDeletion(const tdaten2& plan, UnitDeletionChoice choice);

// Takes every unit of the set out of its coupling and out of the plans and deletes it, from the
// highest number down (a deleted unit's number is taken by the last unit). Then the units are
// reordered with the lead units first, the undo ring is emptied, since its records name units
// that moved, and condition groups no longer needed are deleted.
void DeleteLessonUnits(tdaten2& plan, const TAuswahlMenge& units);

// "Die Raumbelegungen für die ausgewählten Unterrichtseinheiten\rwirklich löschen?"
std::string RoomAssignmentDeletionQuestion();
// Frees the room a teacher holds at a slot when every unit of that teacher in the lesson's
// coupling is chosen; a room shared with an unchosen unit of the same teacher stays. Each freed
// room is recorded in the undo ring. Returns how many rooms were freed.
std::size_t ClearRoomAssignments(tdaten2& plan, const TAuswahlMenge& units);

// "Sollen die Aufsichten für die ausgewählten Lehrkräfte gelöscht werden?"
std::string SupervisionDeletionQuestion();
// Every chosen teacher loses all supervision duties.
void RemoveSupervisionsOfTeachers(tdaten2& plan, const TAuswahlMenge& teachers);
// Both remark texts of every chosen teacher become empty.
void ClearTeacherRemarks(tdaten2& plan, const TAuswahlMenge& teachers);

// "Sollen die Zeitwunschraster für die ausgewählten Lehrkräfte gelöscht werden?" and the
// same for kinds 1 classes, 3 rooms and 4 subjects.
std::string TimeWishDeletionQuestion(int kind);
// Every chosen entity of the kind (1 class, 2 teacher, 3 room, 4 subject) gets no wish at any
// slot; blocked slots stay blocked.
void ClearTimeWishes(tdaten2& plan, int kind, const TAuswahlMenge& members);

} // namespace korva
