// The main window owns the pool engine: created by the start timer, reached by the plan grids
// and the placing layer, and asked to close the pool when the window closes.

#include "automatic/pool_engine.h"

#include "plannerui/planner_state.h"
#include "plannerui/qt_korva_main.h"

#include "placement/placement_services.h"
#include "planviews/plan_grid_pool.h"
#include "planviews/view_services.h"

#include "plandata/program_state.h"
#include "plandata/tdaten2.h"

#include "platform/files.h"

#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

using namespace korva;
namespace fs = std::filesystem;

TEST(MainWindowPoolEngine, StartInstallsTheEngineAndClosingClosesThePool)
{
    testing_support::TempDir dir;
    const fs::path folder = fs::current_path();
    platform::setProgramFolderForTests(dir.path());
    ResetPlannerState();
    const fs::path plan = dir / "Schule.BAL";
    fs::copy_file(fs::path(testing_support::fixturesDir()) / ".." / ".." / "examples" / "Lindenpark.BAL", plan);
    {
        auto form = std::make_unique<TForm1>(plan.string(), [] { return std::chrono::steady_clock::now(); });
        form->starttimerTimer();
        ASSERT_NE(automaticServices().Pool, nullptr);
        EXPECT_EQ(viewServices().pool, automaticServices().Pool);
        EXPECT_NE(placementServices().poolNotePlanChange, nullptr);
        ASSERT_NE(automaticServices().PoolShownClass, nullptr);
        viewServices().HauptplanKlasse = 4;
        EXPECT_EQ(automaticServices().PoolShownClass(), 4);

        // A pool of every open unit, then the window closes it.
        tdaten2& p = form->plan();
        TAuswahlMenge units;
        for (std::size_t u = 1; u <= p.LeiteinheitenZahl; ++u)
            if (p.Einheiten[u]->Verplant < p.Einheiten[u]->Wochenstunden)
                IncludeSetMember(u, units);
        // Every open lesson of the example has a legal place: the build shows no problem.
        testing_support::ScriptedDialogs dialogs;
        bool problems = false;
        ASSERT_TRUE(automaticServices().Pool->BuildPool(p, units, problems, 0, 2, TAuswahlMenge{}, AutomaticRulesOf(programState())));
        EXPECT_FALSE(problems);
        EXPECT_TRUE(programState().PoolAktiv);
        // While an automatic run is active the window refuses to close.
        automaticServices().Pool->Automatikzustand = 1;
        dialogs.answer(platform::Button::Ok, "Zuerst die Automatik beenden");
        EXPECT_FALSE(form->FormClose());
        automaticServices().Pool->Automatikzustand = 0;
        EXPECT_TRUE(form->FormClose());
        EXPECT_FALSE(programState().PoolAktiv);
        form.reset();
    }
    EXPECT_EQ(automaticServices().Pool, nullptr);
    EXPECT_EQ(viewServices().pool, nullptr);
    EXPECT_EQ(placementServices().poolNotePlanChange, nullptr);
    viewServices().HauptplanKlasse = 0;
    platform::setProgramFolderForTests({});
    fs::current_path(folder);
}
