/*
 * Forwards the reset of the placement state to the reset of the services.
 */
#include "placement/placement_state.h"

namespace korva {

void ResetPlacementState() { ResetPlacementServices(); }

} // namespace korva
