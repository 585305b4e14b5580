#pragma once
// The layout check of the window walks: a label, button or box that cuts its text, sticks out
// of its parent or lies over another text control of the same parent.

#include <span>
#include <string>
#include <vector>

class QWidget;

namespace testing_support {

// Every such fault among the visible controls of the window, in German words for the report.
std::vector<std::string> TextControlFaults(QWidget& window);
// Column headers and visible cells of the window's tables, trees and lists whose text is cut,
// where a wider column would show it or a tooltip with the full text is missing; and columns
// that run past the view's edge with no scroll bar to reach them.
std::vector<std::string> ItemViewFaults(QWidget& window);
// A view whose cut texts a walk knows of and only reports: its window lives in code that is
// mended on its own.
struct KnownCutView {
    const char* window; // class of the window, "korva::TGrundform"
    const char* view;   // object name of the view, "?" for one without
    const char* reason;
};
// The faults without those of the window's known views, which are printed instead.
std::vector<std::string> WithoutKnownCuts(const QWidget& window, std::vector<std::string> faults,
                                          std::span<const KnownCutView> known);
// The faults one per line, for a single assertion.
std::string JoinedFaults(const std::vector<std::string>& lines);

} // namespace testing_support
