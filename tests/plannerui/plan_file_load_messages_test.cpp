// Opening a plan file in the planner: what the reader finds reaches the window that lists the
// read errors, and a file cut short says so there.
#include "plannerui/plan_file_commands.h"
#include "plannerui/planner_state.h"

#include "plandata/program_settings.h"
#include "plandata/program_state.h"
#include "plandata/tdaten2.h"

#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

using namespace korva;
namespace fs = std::filesystem;

class RecordingPlanFileHost : public PlanFileHost {
public:
    void UpdateCaption() override {}
    void UpdateCommandState(bool, bool, bool) override {}
    bool AskOpenFileName(const std::string&, const std::string&, std::string&) override { return false; }
    bool AskSaveFileName(const std::string&, std::string&) override { return false; }
    void ShowReadErrors(const std::vector<std::string>& lines) override { shown.push_back(lines); }
    void ClosePlanWindows() override {}
    bool PoolAutomaticRunning() override { return false; }
    bool ClosePool() override { return true; }

    std::vector<std::vector<std::string>> shown;
};

class PlanFileLoadMessages : public ::testing::Test {
protected:
    PlanFileLoadMessages()
    {
        programState().Settings = ProgramSettings{};
        ResetProgramState();
        ResetPlannerState();
    }
    ~PlanFileLoadMessages() override
    {
        ResetProgramState();
    }
    testing_support::ScriptedDialogs dialogs;
    testing_support::TempDir dir;
    std::unique_ptr<tdaten2> plan = std::make_unique<tdaten2>();
    RecordingPlanFileHost host;
    std::string example = testing_support::readFile(fs::path(testing_support::examplesDir()) / "Lindenpark.BAL");
};

TEST_F(PlanFileLoadMessages, AFileCutShortIsNamedInTheReadErrorsAndTheWholeFileShowsNone)
{
    const fs::path whole = dir / "ganz.BAL";
    const fs::path cut = dir / "kurz.BAL";
    testing_support::writeFile(whole, example);
    testing_support::writeFile(cut, example.substr(0, 50000));

    ASSERT_TRUE(LoadPlanFile(*plan, SettingsTextFromPath(whole), host));
    EXPECT_TRUE(host.shown.empty());

    EXPECT_TRUE(LoadPlanFile(*plan, SettingsTextFromPath(cut), host));
    ASSERT_EQ(host.shown.size(), 1u);
    const std::vector<std::string>& lines = host.shown.front();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().rfind("Die Plandatei ist unvollst\xE4ndig: Zeile ", 0), 0u) << lines.back();
}

} // namespace
