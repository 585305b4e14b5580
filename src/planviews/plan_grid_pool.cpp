/*
 * Defines the global pointer to the pool, null at start.
 */
#include "planviews/plan_grid_pool.h"

namespace korva {

PlanGridPool* GridPool = nullptr;

} // namespace korva
