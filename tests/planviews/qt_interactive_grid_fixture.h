#pragma once
// The fixture plan with an undo ring, scripted dialogs and the start values of the program
// state, for the tests of the interactive grid and the windows that hold it.

#include "plan_fixture.h"

#include "planviews/view_services.h"
#include "planviews/qt_interactive_plan_grid.h"
#include "planviews/qt_plan_drag.h"
#include "planviews/plan_grid_pool.h"

#include "placement/placement_services.h"
#include "plandata/program_state.h"
#include "plandata/undo_ring.h"
#include "support/plan_drops.h"
#include "support/scripted_dialogs.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>

#include <gtest/gtest.h>

#include <memory>

namespace testing_support {

class InteractiveGridTest : public ::testing::Test {
protected:
    InteractiveGridTest() : plan(BuildFixturePlan())
    {
        korva::ResetProgramState();
        korva::CreateUndoRing();
        korva::ResetPlacementServices();
        korva::ResetViewServices();
        korva::programState().AktuellerPlan = plan.get();
    }
    ~InteractiveGridTest() override
    {
        korva::tstundenplan::DeactivateActivePlan();
        korva::FreeUndoRing();
        korva::viewServices().pool = nullptr;
        korva::programState().AktuellerPlan = nullptr;
        korva::ResetProgramState();
        korva::ResetViewServices();
    }

    int slot(int day, int period) const { return slotOf(*plan, day, period); }
    int classEntry(int klasse, int day, int period) const { return plan->schoolClass(klasse)->Plan[slot(day, period)]; }
    int teacherEntry(int teacher, int day, int period) const { return plan->teacher(teacher)->Plan[slot(day, period)]; }

    PlanViewEnvironment environment;
    ScriptedDialogs dialogs;
    std::unique_ptr<korva::tdaten2> plan;
};

} // namespace testing_support
