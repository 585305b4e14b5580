// Windows that show the main window's plan must not outlive it: a later broadcast would make
// them draw freed data.
#include "plannerui/planner_state.h"
#include "plannerui/qt_korva_main.h"

#include "automatic/qt_pool_overview.h"

#include "plandata/form_messages.h"
#include "plandata/tdaten2.h"

#include "platform/files.h"
#include "platform/form_registry.h"

#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

#include <QApplication>
#include <QPointer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

using namespace korva;
namespace fs = std::filesystem;

namespace {

class PlanWindowLifetimeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = fs::current_path();
        platform::setProgramFolderForTests(dir.path());
        ResetPlannerState();
    }

    void TearDown() override
    {
        form.reset();
        platform::setProgramFolderForTests({});
        fs::current_path(m_folder);
    }

    void start(const char* name)
    {
        const fs::path target = dir / name;
        fs::copy_file(fs::path(testing_support::fixturesDir()) / ".." / ".." / "examples" / "Lindenpark.BAL", target,
                      fs::copy_options::overwrite_existing);
        form.reset();
        form = std::make_unique<TForm1>(target.string(), [] { return std::chrono::steady_clock::time_point{}; });
        form->starttimerTimer();
    }

    testing_support::TempDir dir;
    testing_support::ScriptedDialogs dialogs;
    std::unique_ptr<TForm1> form;

private:
    fs::path m_folder;
};

} // namespace

TEST_F(PlanWindowLifetimeTest, TheOverviewGoesWithTheMainWindowAndNeverDrawsItsFreedPlan)
{
    const std::size_t formsBefore = platform::formCount();
    start("Erster.BAL");
    form->toolButton(QStringLiteral("Ueberblickspeedbtn"))->click();
    QPointer<TUeberblickForm> overview = CurrentPoolOverview();
    ASSERT_FALSE(overview.isNull());
    ASSERT_TRUE(overview->isVisible());
    EXPECT_EQ(&overview->plan(), &form->plan());

    form.reset();
    EXPECT_TRUE(overview.isNull()) << "the overview outlived the plan it shows";
    EXPECT_EQ(CurrentPoolOverview(), nullptr);
    EXPECT_EQ(platform::formCount(), formsBefore);

    // The freed main window's memory is taken by other data, as it is when the next plan opens
    // elsewhere; the refresh after an edit of the next plan reaches every window left.
    std::vector<std::unique_ptr<char[]>> filler;
    for (int i = 0; i < 4; ++i) {
        filler.push_back(std::make_unique<char[]>(sizeof(TForm1)));
        std::memset(filler.back().get(), 0xA5, sizeof(TForm1));
    }
    start("Zweiter.BAL");
    BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);
    QApplication::processEvents();

    // The overview opened again shows the plan now open.
    form->toolButton(QStringLiteral("Ueberblickspeedbtn"))->click();
    ASSERT_NE(CurrentPoolOverview(), nullptr);
    EXPECT_EQ(&CurrentPoolOverview()->plan(), &form->plan());
    EXPECT_TRUE(CurrentPoolOverview()->isVisible());
}
