#pragma once
// The layout check of the window walks: a label, button or box that cuts its text, sticks out
// of its parent or lies over another text control of the same parent.

#include <string>
#include <vector>

class QWidget;

namespace testing_support {

// Every such fault among the visible controls of the window, in German words for the report.
std::vector<std::string> TextControlFaults(QWidget& window);
// The faults one per line, for a single assertion.
std::string JoinedFaults(const std::vector<std::string>& lines);

} // namespace testing_support
