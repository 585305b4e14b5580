#pragma once
// What the selection window, the entity lists and the info window need from subsystems that
// sit above the plan views: the active plan grid, the slot test, an open unit pool, the
// monthly statistics and day range of the substitution side, the main plan window's bottom
// edge and protocol printing. Those subsystems fill these hooks when they start; until then
// the views behave as if the service had nothing to offer (no grid, no pool, no table).

#include "plandata/auswahlmenge.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace korva {

struct tdaten2;

// The active interactive plan grid; set by that grid when the user clicks it, cleared when
// it goes. The input selection window opens only while there is one.
extern QWidget* Eingabeplan;

// The slot test of lesson placement: the set of problems placing the unit at the slot would
// cause (0 none, -1 for unit below 1 or slot 0). Unset means no unit can be placed.
using SlotTestFunction = std::function<std::int64_t(const tdaten2& plan, int complete, std::uint32_t tests,
                                                    int unit, int slot)>;
extern SlotTestFunction PlacingSlotTest;

// What the lists read of the open unit pool.
class UnitPoolView {
public:
    struct Placing {
        int unit = 0;
        int slot = 0;
        int state = 0; // 2 forced
        bool inUse = false;
    };
    virtual ~UnitPoolView() = default;
    virtual bool IsSlotPossibleForUnit(int unit, int slot) const = 0;
    virtual const TAuswahlMenge& Units() const = 0;
    virtual bool HasClassRecord(int klasse) const = 0;
    // The i-th (1-based) unit that may go to the slot for the class, 0 beyond the count.
    virtual int PossibleUnitCount(int klasse, int slot) const = 0;
    virtual int PossibleUnitAt(int klasse, int slot, int i) const = 0;
    // The pool's own copy of the plan (texts of pool units); nullptr = the open plan.
    virtual const tdaten2* PlanCopy() const = 0;
    virtual std::vector<Placing> Placings() const = 0;
};
// nullptr while the automatic placement has no pool object.
extern UnitPoolView* PlacingPool;

// The months of the extra-work statistics (kind 220 of the selection grid): how many, and the
// text of month n. Unset = there is no statistics table.
struct MonthTable {
    int count = 0; // at most 20
    std::function<std::string(int month)> text;
};
extern std::optional<MonthTable> SelectionMonthTable;

// The day range of the day sets that the school-year data keeps (letter code "V").
struct DayRange {
    std::chrono::sys_days first;
    std::chrono::sys_days last;
};
extern std::optional<DayRange> SelectionDayRange;

// The main plan window's top plus its height; 0 while there is none.
extern int MainPlanWindowBottom;

// Prints text lines as a protocol; unset while no printing is available.
using ProtocolPrinter = std::function<void(const std::vector<std::string>& lines)>;
extern ProtocolPrinter PrintProtocolLines;

// Every hook back to its start value (for tests).
void ResetViewServices();

} // namespace korva
