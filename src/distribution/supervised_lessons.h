#pragma once
// Supervised lessons: a teacher in training teaches a lesson under the supervision of its
// regular teacher. In the plan that is a pair of units in one coupling, the regular teacher's
// (supervising) unit and the trainee's copy (the supervised unit), linked as a pair. Adding,
// removing and converting such pairs; each is one step of the teaching distribution's undo
// list, and an addition that fails half way leaves the plan as it was.

#include <cstddef>
#include <string>
#include <vector>

namespace korva {

struct tdaten2;

struct TeacherUnitLine {
    std::string text;
    std::size_t unit = 0;
};
// The teacher's units in unit order, one per coupling ring, with the partners of a pair
// (" ( <=" supervised, " ( =>" supervising).
std::vector<TeacherUnitLine> ListTeacherUnits(const tdaten2& plan, std::size_t teacher);

// Refuses a unit that is itself supervised, asks, then adds. True when added.
bool ConfirmAddSupervisedLesson(tdaten2& plan, std::size_t unit, std::size_t trainee, bool keepRooms);
// Makes the trainee the supervised teacher of the unit's lesson: a copy of each of the regular
// teacher's units of the coupling (or the trainee's own unit of that class and subject, with its
// coupling) joins the coupling and is linked with it; the rooms go to the trainee, and unless
// keepRooms the regular teacher gives them up. True when done.
bool AddSupervisedLesson(tdaten2& plan, std::size_t unit, std::size_t trainee, bool keepRooms);
// Deletes the supervised unit(s) of its teacher in the coupling; the rooms go back to the
// supervising teacher. False (with the message) for a unit that is not supervised.
bool RemoveSupervisedLesson(tdaten2& plan, std::size_t supervised);
// Dissolves the pairs of the supervised unit's teacher in the coupling; the units stay coupled.
bool ConvertSupervisedToIndependent(tdaten2& plan, std::size_t supervised);
// Deletes an incomplete last unit, as the changing commands do before they start.
void DropIncompleteLastUnit(tdaten2& plan);

} // namespace korva
