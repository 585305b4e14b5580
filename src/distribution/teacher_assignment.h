#pragma once
// Moving lesson units between teachers while the teaching distribution is built: a unit goes to
// a real teacher or back to a placeholder teacher (short name beginning with "?"), and missing
// units of a class and subject are created for placeholders. A move always concerns the
// teacher's part of the unit's coupling.
//
// Each of these actions is one step of its own undo list: the plan as it was before is kept, so
// that `UndoLastTeacherAssignment` brings it back whole, and an action that fails half way puts
// it back at once instead of leaving a unit unplaced or a placeholder half made. The undo ring of
// the plan windows only knows placings, so it is emptied by every such action.

#include "plandata/auswahlmenge.h"

#include <cstddef>
#include <memory>

namespace korva {

struct tdaten2;

// Frames one action of the teaching distribution: the plan before it is kept; `commit` makes it
// a step of the undo list, `dismiss` forgets it (nothing changed), and an action that ends
// without either puts the plan back as it was. `ready` is false when no copy could be made
// ("Zu wenig Arbeitsspeicher!" was shown); the action must then change nothing.
class TeacherAssignmentAction {
public:
    explicit TeacherAssignmentAction(tdaten2& plan);
    TeacherAssignmentAction(const TeacherAssignmentAction&) = delete;
    TeacherAssignmentAction& operator=(const TeacherAssignmentAction&) = delete;
    ~TeacherAssignmentAction();
    bool ready() const;
    void commit();
    void dismiss();

    struct Step;

private:
    tdaten2& m_plan;
    std::unique_ptr<Step> m_step;
    bool m_committed = false;
};

// The most hours a placeholder teacher takes; the same limit as `PickSubstituteTeacher`.
inline constexpr int kPlaceholderTeacherHours = 200;

// Whether the teacher's plan is free at every slot of the set: no lesson, no block (-1) and no
// free day (-8); other special hours do not stand in the way.
bool IsTeacherFreeAtSlots(const tdaten2& plan, std::size_t teacher, const TSlotSet& slots);

// Gives the teacher's part of the unit's coupling to the first suitable placeholder, or a new
// one; with `unplace` its lessons leave the plan first. True when the unit moved.
bool ReleaseTeacherAssignment(tdaten2& plan, std::size_t unit, bool unplace);
// Asks before the unit is taken from a teacher who leads one of its classes; false on No.
bool ConfirmClassLeaderUnitMove(const tdaten2& plan, std::size_t unit);
// Gives the teacher's part of the unit's coupling to `teacher`. True when done.
bool AssignUnitToTeacher(tdaten2& plan, std::size_t unit, std::size_t teacher);
// The units with that class and subject.
std::size_t CountClassSubjectUnits(const tdaten2& plan, std::size_t klasse, std::size_t subject,
                                   TAuswahlMenge& units);
// Creates units up to `wanted` for the class and subject, each held by a placeholder teacher.
// When not all of them can be made, none is.
bool CreateMissingUnits(tdaten2& plan, std::size_t klasse, std::size_t subject, int hours, std::size_t wanted,
                        std::size_t& created, std::size_t& existing);

// The undo list of these actions (at most `kTeacherAssignmentUndoSteps`, newest last).
inline constexpr std::size_t kTeacherAssignmentUndoSteps = 10;
std::size_t TeacherAssignmentUndoSteps();
// Brings the plan back to where it was before the last action; false when there is none for
// this plan.
bool UndoLastTeacherAssignment(tdaten2& plan);
void ClearTeacherAssignmentUndo();

} // namespace korva
