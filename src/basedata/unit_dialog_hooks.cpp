/*
 * Holds the one installed set of hooks; setting returns the previous set, so a caller can restore
 * it.
 */
#include "basedata/unit_dialog_hooks.h"

namespace korva {

namespace {
UnitDialogHooks installed;
} // namespace

UnitDialogHooks SetUnitDialogHooks(const UnitDialogHooks& hooks)
{
    const UnitDialogHooks before = installed;
    installed = hooks;
    return before;
}

const UnitDialogHooks& unitDialogHooks() { return installed; }

} // namespace korva
