#pragma once
// What the plan views ask of an open unit pool: the interactive plan grids, the placement
// overview and the entity lists. The pool engine of the automatic placement sits above the
// plan views; it implements this one interface and installs itself in the view services
// (`viewServices().pool`) while it exists, so the views reach it without knowing it. Every
// question has an answer for a pool that offers nothing, so an engine answers only what it
// keeps.

#include "plandata/auswahlmenge.h"

#include <string>
#include <vector>

namespace korva {

struct tdaten2;

class PlanGridPool {
public:
    struct Placing {
        int unit = 0;
        int slot = 0;
        int state = 0; // 2 forced
        bool inUse = false;
    };

    virtual ~PlanGridPool() = default;

    // 0 class pool, 1 teacher, 2 all open units, 3 chosen units, 4 partitions.
    virtual int Kind() const { return 0; }
    // The pool holds a record for the unit whose pool mark word has one of the bits.
    virtual bool IsUnitInPool(int unit, int bits) const { return false; }
    // The same for any unit, a coupled unit counted as its lead unit.
    virtual bool IsUnitInPoolViaCoupling(int unit) const { return false; }
    // The open pool still allows the slot for the unit.
    virtual bool IsSlotAllowedForPoolUnit(int unit, int slot) const { return false; }
    // The slot is still possible for the unit in its pool record.
    virtual bool IsSlotPossibleForUnit(int unit, int slot) const { return false; }
    // A class pool split into partitions keeps, per slot, the units that may go there: true when
    // the unit is a chosen pool unit that the slot's set leaves out.
    virtual bool IsCombinatorialProblem(int unit, int slot) const { return false; }
    // 1-based position of the slot in the unit's ordered candidate slots, 0 when absent.
    virtual int FindSlotIndex(int unit, int slot) const { return 0; }
    // The unit record's count of possibilities at the slot.
    virtual int SlotPossibilityCount(int unit, int slot) const { return 0; }
    // 1 or 2 when the last step placed the unit's coupling at the slot with that mark, else 0.
    virtual int GetLastStepMark(int unit, int slot) const { return 0; }
    // Cell texts: a class grid's number of pool units possible at the slot; a teacher grid's
    // subjects of the class's pool units of that teacher possible at the slot.
    virtual std::string FormatSlotPossibilityCount(const tdaten2& plan, int klasse, int slot) const { return {}; }
    virtual std::string ListPossibleSubjectsAtSlot(const tdaten2& plan, int klasse, int teacher, int slot) const
    {
        return {};
    }

    // The units of the pool.
    virtual const TAuswahlMenge& Units() const
    {
        static const TAuswahlMenge none{};
        return none;
    }
    virtual bool HasClassRecord(int klasse) const { return false; }
    // The i-th (1-based) unit that may go to the slot for the class, 0 beyond the count.
    virtual int PossibleUnitCount(int klasse, int slot) const { return 0; }
    virtual int PossibleUnitAt(int klasse, int slot, int i) const { return 0; }
    // The pool's own copy of the plan (texts of pool units); nullptr = the open plan.
    virtual const tdaten2* PlanCopy() const { return nullptr; }
    virtual std::vector<Placing> Placings() const { return {}; }

    // Places the unit at the slot as one pool step and proposes the next; true when placed.
    virtual bool PlaceAsStep(int klasse, int unit, int slot) { return false; }
    // A lesson of the pool was moved by hand.
    virtual void NotePlanChange(int removedUnit, int placedUnit, int newSlot, int oldSlot) {}
    virtual void RecalculatePossibilities() {}
    virtual void ClearStepStack() {}
};

// The name under which the entity lists knew the pool.
using UnitPoolView = PlanGridPool;

} // namespace korva
