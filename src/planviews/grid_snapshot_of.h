#pragma once
// The output copy of a coloured grid: texts with their parts joined by blanks and the cell
// colours as an exported sheet shows them (button face silver, window colours white).

#include "planviews/colour_grid_model.h"
#include "platform/grid_snapshot.h"

namespace korva {

// `withColours` false gives a plain text copy.
platform::GridSnapshot GridSnapshotOf(const ColourGridModel& grid, bool withColours);

// The background a sheet cell gets for a grid cell's background.
std::uint32_t ExportBackground(Color background);

} // namespace korva
