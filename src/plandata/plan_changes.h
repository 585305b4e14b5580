#pragma once
// Journalled changes of the per-slot plans: a coupling written into or taken out of a slot for
// every teacher and class of its ring, special entries written and removed, rooms freed, each
// change recorded in the undo ring (while it exists) so that `UndoLastStep` restores the plan.
// None of them asks the user; none marks an action except `PlaceCouplingBlockWithUndo`, which
// is one action of its own. The placing and deleting commands build on these.

#include <cstddef>
#include <cstdint>

namespace korva {

struct tdaten2;

// Writes the coupling of the unit into the slot for every ring unit whose teacher is free,
// with one placement record, when the unit's own teacher is free there; false otherwise.
// isFirst and isLast mark the first and last period of a block.
bool PlaceCouplingAtSlot(tdaten2& plan, std::size_t unit, std::size_t slot, bool isFirst, bool isLast);
// Takes the coupling out of the slot with one removal record holding every ring teacher's
// rooms there; a fixed lesson loses its mark and undo fixes it again. Nothing happens (and
// nothing is recorded) when the coupling does not stand at the slot.
void RemoveCouplingAtSlot(tdaten2& plan, std::size_t unit, std::size_t slot, bool isLast, bool isFirst);
// The block around the slot: the run of consecutive periods holding the unit, or for a block
// unit the block of its block size within that run.
void RemoveCouplingBlock(tdaten2& plan, std::size_t unit, std::size_t slot);
// The block for block units and units placed in one block, else this period only.
void RemoveLessonAtSlot(tdaten2& plan, std::size_t unit, std::size_t slot);

enum class ClearOutcome { Cleared, WasFree, Fixed };
// Empties the slot of a class (kind 1), teacher (2) or room (3) plan: a lesson with its whole
// coupling (refused for a fixed lesson), a special entry or block, a room's occupation.
ClearOutcome ClearPlanEntryWithUndo(tdaten2& plan, int kind, std::size_t index, std::size_t slot);
// Writes a special entry or block (code below 0; not -6, -7, -8, which concern several teachers
// or a whole day) after emptying the slot; false when refused.
bool WriteSpecialEntryWithUndo(tdaten2& plan, int kind, std::size_t index, std::size_t slot, int code);

// Takes the duty from its teacher (`UnassignSupervision`) with a removal record, so that undo
// gives it back to him.
void UnassignSupervisionWithUndo(tdaten2& plan, std::size_t duty);

// One action: for every period of the block, clears what stands in the way in the plans of
// the ring's teachers and classes, then writes the coupling. A fixed lesson in the way refuses
// the whole action and takes back what it had changed. True when placed.
bool PlaceCouplingBlockWithUndo(tdaten2& plan, std::size_t unit, std::size_t slot, int length);

} // namespace korva
