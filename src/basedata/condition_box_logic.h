#pragma once
// What the base-data editor does with condition groups between lesson units: the condition box
// of the teaching-distribution sheet makes a group of the marked units, and a double click on a
// unit's condition column opens the conditions window on its group. The groups and their window
// live in a library above this one, so the program installs them here at start; until then the
// commands say they are not available.

#include "plandata/auswahlmenge.h"

#include <cstddef>
#include <string>

namespace korva {

struct tdaten2;

struct ConditionGroupHooks {
    // Appends an empty group (the last one); false when none can be made (it says why).
    bool (*createEmptyGroup)(tdaten2& plan) = nullptr;
    // The unit with its coupling ring joins the group.
    void (*addUnitToGroup)(tdaten2& plan, std::size_t unit, std::size_t group) = nullptr;
    // The conditions window on the group (0: none chosen), modal.
    void (*showGroup)(tdaten2& plan, std::size_t group) = nullptr;
};

// Returns the hooks installed before.
ConditionGroupHooks SetConditionGroupHooks(const ConditionGroupHooks& hooks);
const ConditionGroupHooks& conditionGroupHooks();
bool ConditionGroupsAvailable();

// The items of the condition box after its first ("Bedingung eingeben"), 1..7, and the kind of
// group each makes (1, 3, 4, 5, 6, 7, 8); 0 for the first item or one outside.
int ConditionKindOfBoxItem(int item);

struct ConditionBoxResult {
    std::size_t group = 0;  // the group made, 0 when none
    std::string message;    // shown to the user when not empty
};

// The marked units (all units of one coupling ring count once) become a group of the item's
// kind. Refused when a marked unit already belongs to a group or fewer than two rings are
// marked; a group the placed lessons already break is made, with a note saying so.
ConditionBoxResult MakeConditionGroupOfMarkedUnits(tdaten2& plan, const TAuswahlMenge& marks, int item);

// Opens the conditions window on the unit's group; false when the window is not installed or
// the unit does not exist.
bool ShowConditionsOfUnit(tdaten2& plan, std::size_t unit);

} // namespace korva
