#pragma once
// Fills a print menu with the entries of section "Druckmenu" of a settings file and the last
// item "Weitere ..": every item calls the same handler with its caption.

#include <QString>

#include <functional>
#include <string>
#include <vector>

class QMenu;

namespace korva {

class tnewinifile;

// `mode`: kPrintMenuPlanner, kPrintMenuSubstitution or kPrintMenuPlanSet (print_menu.h); any
// other value leaves the menu as it was.
void BuildPrintMenu(QMenu& menu, tnewinifile& ini, int mode, const std::function<void(const QString& caption)>& handler);
// The same from captions already read.
void BuildPrintMenu(QMenu& menu, const std::vector<std::string>& captions,
                    const std::function<void(const QString& caption)>& handler);

} // namespace korva
