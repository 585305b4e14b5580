#pragma once
// The entity sets behind the drop-down menus of the main window's class, teacher and room plan
// buttons: the teachers of a class, the teachers flagged for a function or gathered in teacher
// groups, and the subject rooms of a subject.

#include "plandata/auswahlmenge.h"

#include <cstddef>
#include <cstdint>

namespace korva {

struct tdaten2;

// Every teacher with a unit in the class.
TAuswahlMenge TeachersOfClass(const tdaten2& plan, std::size_t klasse);
// The union of the members of the chosen teacher groups.
TAuswahlMenge MembersOfTeacherGroups(const tdaten2& plan, const TAuswahlMenge& groups);
// The rooms of the subject's subject-room group; false when the subject belongs to none.
bool SubjectRoomsOfSubject(const tdaten2& plan, std::size_t subject, TAuswahlMenge& rooms);

} // namespace korva
