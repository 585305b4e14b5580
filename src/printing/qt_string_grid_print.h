#pragma once
// Printing a text grid on the program's printer or into a PDF file.

#include "platform/files.h"
#include "platform/grid_snapshot.h"

#include <filesystem>

class QPrinter;

namespace korva {

// Orientation 0 portrait, 1 landscape, anything else leaves the printer as it is. The result
// says in German why nothing was printed.
platform::FileResult PrintStringGrid(const platform::GridSnapshot& grid, int orientation);
platform::FileResult PrintStringGridOn(QPrinter& printer, const platform::GridSnapshot& grid, int orientation);
// A4 in the given orientation (0 portrait, otherwise landscape), written whole or not at all.
platform::FileResult PrintStringGridToPdf(const platform::GridSnapshot& grid, int orientation,
                                          const std::filesystem::path& file);

} // namespace korva
