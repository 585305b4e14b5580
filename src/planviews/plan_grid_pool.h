#pragma once
// What the interactive plan grids and the placement overview ask of an open unit pool. The
// pool engine of the automatic placement sits above the plan views; it implements this view
// and sets `GridPool` while it exists, so the grids reach it without knowing it.

#include <string>

namespace korva {

struct tdaten2;

class PlanGridPool {
public:
    virtual ~PlanGridPool() = default;

    // 0 class pool, 1 teacher, 2 all open units, 3 chosen units, 4 partitions.
    virtual int Kind() const = 0;
    // The pool holds a record for the unit whose pool mark word has one of the bits.
    virtual bool IsUnitInPool(int unit, int bits) const = 0;
    // The same for any unit, a coupled unit counted as its lead unit.
    virtual bool IsUnitInPoolViaCoupling(int unit) const = 0;
    // The open pool still allows the slot for the unit.
    virtual bool IsSlotAllowedForPoolUnit(int unit, int slot) const = 0;
    // The slot is still possible for the unit in its pool record.
    virtual bool IsSlotPossibleForUnit(int unit, int slot) const = 0;
    // 1-based position of the slot in the unit's ordered candidate slots, 0 when absent.
    virtual int FindSlotIndex(int unit, int slot) const = 0;
    // The unit record's count of possibilities at the slot.
    virtual int SlotPossibilityCount(int unit, int slot) const = 0;
    // 1 or 2 when the last step placed the unit's coupling at the slot with that mark, else 0.
    virtual int GetLastStepMark(int unit, int slot) const = 0;
    // Cell texts: a class grid's number of pool units possible at the slot; a teacher grid's
    // subjects of the class's pool units of that teacher possible at the slot.
    virtual std::string FormatSlotPossibilityCount(const tdaten2& plan, int klasse, int slot) const = 0;
    virtual std::string ListPossibleSubjectsAtSlot(const tdaten2& plan, int klasse, int teacher, int slot) const = 0;

    // Places the unit at the slot as one pool step and proposes the next; true when placed.
    virtual bool PlaceAsStep(int klasse, int unit, int slot) = 0;
    // A lesson of the pool was moved by hand.
    virtual void NotePlanChange(int removedUnit, int placedUnit, int newSlot, int oldSlot) = 0;
    virtual void RecalculatePossibilities() = 0;
    virtual void ClearStepStack() = 0;
};

// The pool engine while it exists; the grids read it only while `PoolAktiv` is set.
extern PlanGridPool* GridPool;

} // namespace korva
