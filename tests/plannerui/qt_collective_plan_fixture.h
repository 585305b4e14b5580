#pragma once
// The example school loaded for the collective-plan window tests, with a settings file of the
// test's own; the window is closed and the program state reset afterwards.

#include "plannerui/qt_collective_plan.h"

#include "placement/placement_services.h"
#include "planfile/plan_loading.h"
#include "plandata/ini_file.h"
#include "plandata/program_settings.h"
#include "plandata/program_state.h"
#include "plandata/tdaten2.h"
#include "plandata/undo_ring.h"

#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

#include <QCoreApplication>
#include <QEvent>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace korva::collective_tests {

inline const std::filesystem::path kExamplePlan =
    std::filesystem::path(testing_support::fixturesDir()) / ".." / ".." / "examples" / "Lindenpark.BAL";

class CollectivePlanFixture : public ::testing::Test {
protected:
    CollectivePlanFixture()
    {
        ResetProgramState();
        ResetPlacementServices();
        programState().Settings = ProgramSettings{};
        CreateUndoRing();
        plan = std::make_unique<tdaten2>();
        loaded = ReadPlanFile(*plan, kExamplePlan, nullptr);
        programState().AktuellerPlan = plan.get();
        ini = tnewinifile::CreateEmpty(dir / "korva0.ini");
        programState().MainIniFile = ini.get();
        // Windows are placed in the area of the main window's strip.
        programState().MainWindowLeft = 0;
        programState().MainWindowWidth = 1600;
    }
    ~CollectivePlanFixture() override
    {
        if (TSammelplan* w = CollectivePlanWindow())
            w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        programState().MainIniFile = nullptr;
        programState().MainWindowWidth = 0;
        programState().AktuellerPlan = nullptr;
        FreeUndoRing();
        ResetProgramState();
    }

    testing_support::TempDir dir;
    testing_support::ScriptedDialogs dialogs;
    std::unique_ptr<tdaten2> plan;
    std::unique_ptr<tnewinifile> ini;
    bool loaded = false;
};

} // namespace korva::collective_tests
