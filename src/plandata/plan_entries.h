#pragma once
// Plan entries at slots: every class and teacher holds one 16-bit entry per week slot (above 0
// a lesson unit, 0 free, -k special hour k, -1 blocked, -8 a teacher's free day). Reading a
// lesson for given week types, taking a unit and its whole coupling out of a slot, emptying or
// blocking entries, the fixed marks of lessons, and the normalisation of coupled entries.
// Nothing here writes undo records; the journalled changes are in plan_changes.h.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace korva {

struct tdaten2;

inline constexpr std::uint8_t kSlotflagPseudo = 0x40; // a pseudo unit of the class occupies the slot

// --- reading ---
// The teacher's entry; 0 for numbers outside the plan.
int GetTeacherUnitAt(const tdaten2& plan, std::size_t teacher, std::size_t slot);
// The teacher's lesson in the given week types: the first unit of the entry's ring taught by
// the teacher whose week types are 0 or meet the mask.
int GetTeacherUnitInWeek(const tdaten2& plan, std::size_t teacher, std::size_t slot, std::uint16_t weeks);
int GetClassUnitInWeek(const tdaten2& plan, std::size_t klasse, std::size_t slot, std::uint16_t weeks);
// Kind 1 the class's entry, 2 the teacher's, 3 the room's recorded occupant; 0 otherwise.
int GetEntityEntryAtSlot(const tdaten2& plan, std::size_t slot, int kind, std::size_t index);
// The first slot whose entry is above 0; 1 when there is none.
int FindFirstOccupiedSlot(const tdaten2& plan, int kind, std::size_t index);
// Within the plan and with a class, a teacher and a subject.
bool IsUnitComplete(const tdaten2& plan, std::size_t unit);
// Complete, and its teacher's entry at the slot is the unit or a unit of its coupling.
bool IsUnitPlacedAt(const tdaten2& plan, std::size_t unit, std::size_t slot);
int FindFirstSlotOfUnit(const tdaten2& plan, std::size_t unit);
bool HasClassPseudoFlagAtSlot(const tdaten2& plan, std::size_t klasse, std::size_t slot);
bool IsPseudoUnitOfClassAtSlot(const tdaten2& plan, std::size_t klasse, std::size_t slot);
bool HasClassParallelLessonAtSlot(const tdaten2& plan, std::size_t klasse, std::size_t slot);

// --- changing (no undo records) ---
// Takes the unit's whole coupling out of the slot, in the plans of all its teachers and classes.
void RemoveUnitFromSlot(tdaten2& plan, std::size_t unit, std::size_t slot);
// Puts another coupling's lesson of the class back into its free entry.
void RefillClassSlotFromRings(tdaten2& plan, std::size_t klasse, std::size_t removedUnit, std::size_t slot);
// Empties the slot in a class (1), teacher (2) or room (3) plan.
void ClearEntityAtSlot(tdaten2& plan, int kind, std::size_t index, std::size_t slot);
// Sets every non-lesson entry of the day to 0, -1 or -8 (a -1 stays unless overwriteBlocks),
// asking first when ask is set; false when refused or for another value.
bool SetTeacherDayBlock(tdaten2& plan, std::size_t teacher, std::size_t day, int value, bool ask,
                        bool overwriteBlocks);
// Sets the entries of slots 1..SlotZahl to 0.
void ClearSlotEntries(const tdaten2& plan, std::vector<std::int16_t>& entries);
// Every coupled entry points to the preferred unit of its ring for that class or teacher.
void NormalizeSlotEntries(tdaten2& plan);
// mode 1 class, 2 teacher; 0 when no unit of the ring has that class or teacher.
int PickPreferredRingUnit(const tdaten2& plan, int mode, std::size_t index, std::size_t unit);

// --- fixed marks ---
void FixUnitAtSlot(tdaten2& plan, std::size_t unit, std::size_t slot);
void UnfixUnitAtSlot(tdaten2& plan, std::size_t unit, std::size_t slot);
void FixTeacherLessonAtSlot(tdaten2& plan, std::size_t teacher, std::size_t slot);
void UnfixTeacherLessonAtSlot(tdaten2& plan, std::size_t teacher, std::size_t slot);
// Also the other hour of a double lesson without a break between.
void FixClassLessonAtSlot(tdaten2& plan, std::size_t klasse, std::size_t slot);
void UnfixClassLessonAtSlot(tdaten2& plan, std::size_t klasse, std::size_t slot);
void FixClassPlan(tdaten2& plan, std::size_t klasse);
void UnfixClassPlan(tdaten2& plan, std::size_t klasse);
void FixTeacherPlan(tdaten2& plan, std::size_t teacher);
void UnfixTeacherPlan(tdaten2& plan, std::size_t teacher);
void UnfixAllLessons(tdaten2& plan);
bool IsTeacherLessonFixed(const tdaten2& plan, std::size_t teacher, std::size_t slot);
bool IsClassLessonFixed(const tdaten2& plan, std::size_t klasse, std::size_t slot);
bool IsUnitFixedAtSlot(const tdaten2& plan, std::size_t unit, std::size_t slot);
bool IsRingFixedAtSlot(const tdaten2& plan, std::size_t unit, std::size_t slot);

} // namespace korva
