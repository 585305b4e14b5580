#pragma once
// The state shared by the interactive plan grids and the windows that hold them (`StapelQuelle`,
// `VPanelAktiv`, `AnalyseModus`) is held by the view services.

#include "planviews/view_services.h"
