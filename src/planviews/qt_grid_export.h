#pragma once
// Output of a coloured grid from its window: the copy with the grid's font, and the command
// that writes the grid into a workbook the user names.

#include "platform/grid_snapshot.h"

#include <string>

class QTableWidget;
class QWidget;

namespace korva {

class TFarbGrid_dyn;

platform::GridSnapshot SnapshotOfGrid(const TFarbGrid_dyn& grid, bool withColours);
// A table widget's cells with its header captions as the first row and column.
platform::GridSnapshot SnapshotOfTable(const QTableWidget& table);

// Asks for the file ("ExcelExportDatei" to a scripted test), writes the workbook and opens it
// with the desktop's program (unless told not to), naming the file when no program opens it. True
// when the file was written.
bool ExportGridToExcel(QWidget* parent, const platform::GridSnapshot& grid, const std::string& sheetName,
                       const std::string& suggestedFile, bool openAfterwards = true);
bool ExportGridToExcel(QWidget* parent, const TFarbGrid_dyn& grid, const std::string& sheetName,
                       const std::string& suggestedFile);

} // namespace korva
