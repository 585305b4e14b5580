#pragma once
// A modal window that lists text lines, such as the problems found while reading a plan file.

#include <string>
#include <vector>

class QWidget;

namespace korva {

// Shows the lines (Windows-1252) under the caption; the caption also names the window for
// the dialog service.
void ShowLinesWindow(QWidget* parent, const std::string& caption, const std::vector<std::string>& lines);

} // namespace korva
