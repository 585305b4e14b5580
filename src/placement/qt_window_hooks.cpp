/*
 * Holds the one hook set that callers share.
 */
#include "placement/qt_window_hooks.h"

namespace korva {

PlacementWindowHooks& placementWindowHooks()
{
    // Built on first call, every hook empty.
    static PlacementWindowHooks hooks;
    return hooks;
}

} // namespace korva
