#pragma once
// Services that the placement windows use but whose windows live in libraries built on top of
// this one (the selection window, protocol printing, the manual). The program installs them;
// without one the command that needs it is disabled.

#include "plandata/auswahlmenge.h"
#include "plandata/entity_kinds.h"

#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace korva {

struct tdaten2;

struct PlacementWindowHooks {
    // Lets the user edit a set of entities of the kind; true on OK.
    std::function<bool(QWidget* owner, tdaten2& plan, TKLRArt kind, TAuswahlMenge& set)> chooseSet;
    // The set in words, for the selection memos.
    std::function<std::string(const tdaten2& plan, TKLRArt kind, const TAuswahlMenge& set)> describeSet;
    std::function<void(const std::vector<std::string>& lines)> printLines;
    // Whether printing is available now.
    std::function<bool()> canPrint;
    std::function<void(const std::string& page)> showManual;
    // As chooseSet, with the caption of the selection window.
    std::function<bool(QWidget* owner, tdaten2& plan, TKLRArt kind, TAuswahlMenge& set, const std::string& caption)>
        chooseSetCaptioned;
    // Lets the user choose classes, teachers or rooms (kind 1, 2, 3) and opens their single plans.
    std::function<void(QWidget* owner, tdaten2& plan, int kind)> openSinglePlans;
    // The consistency check of the plan data, mending what it finds; true when the plan was
    // sound. Its findings are appended to `findings`. Without it no check runs after a search.
    std::function<bool(tdaten2& plan, std::vector<std::string>& findings)> checkPlanData;
};

PlacementWindowHooks& placementWindowHooks();

} // namespace korva
