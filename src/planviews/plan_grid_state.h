#pragma once
// The state that the plan grids read and the windows set (`HauptplanKlasse`, `HauptplanLehrer`,
// `ZielstundenModus`) is held by the view services.

#include "planviews/view_services.h"
