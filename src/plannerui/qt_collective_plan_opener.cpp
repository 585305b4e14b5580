// Opening the collective plan: one window at a time, its frame with the editing side attached.
// The frame (qt_collective_plan) knows the editing side only through the hooks attached here.

#include "plannerui/qt_collective_plan.h"

#include "planviews/qt_colour_grid.h"

#include <QPointer>

namespace korva {

namespace {

QPointer<TSammelplan> g_collectivePlan;

} // namespace

TSammelplan* CollectivePlanWindow() { return g_collectivePlan.data(); }

TSammelplan* OpenCollectivePlan(tdaten2& plan)
{
    if (!g_collectivePlan) {
        g_collectivePlan = new TSammelplan(nullptr, plan);
        g_collectivePlan->AttachEditing();
    } else {
        g_collectivePlan->raise();
        g_collectivePlan->activateWindow();
    }
    g_collectivePlan->Tabelle->viewport()->update();
    return g_collectivePlan.data();
}

} // namespace korva
