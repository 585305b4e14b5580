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

// Stands in for the planner window: it declines both file name questions, lets the pool close, and
// keeps each list of read errors so that a test can count and read them.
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
        // The program state outlives a single test, so the settings and state are put back to
        // their defaults before anything is loaded.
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
    // The example must be longer than 50000 bytes, or substr would return all of it and no message
    // would appear.
    testing_support::writeFile(cut, example.substr(0, 50000));

    ASSERT_TRUE(LoadPlanFile(*plan, SettingsTextFromPath(whole), host));
    EXPECT_TRUE(host.shown.empty());

    // A cut file still counts as loaded: the result is true, and the gap is told only through the
    // host.
    EXPECT_TRUE(LoadPlanFile(*plan, SettingsTextFromPath(cut), host));
    ASSERT_EQ(host.shown.size(), 1u);
    const std::vector<std::string>& lines = host.shown.front();
    ASSERT_FALSE(lines.empty());
    // With start position 0 rfind can match only at the beginning, so this is a prefix test that
    // leaves the line number open.
    EXPECT_EQ(lines.back().rfind("Die Plandatei ist unvollst\xE4ndig: Zeile ", 0), 0u) << lines.back();
}

// The warning of a plan that is not opened names why; the open plan stays when the file
// cannot even be read.
TEST_F(PlanFileLoadMessages, APlanThatIsNotOpenedIsNamedWithItsCause)
{
    const fs::path open = dir / "offen.BAL";
    testing_support::writeFile(open, example);
    ASSERT_TRUE(LoadPlanFile(*plan, SettingsTextFromPath(open), host));
    // Tells later whether the open plan survived: it must be above 0, since a dropped plan shows
    // 0.
    const std::size_t classes = plan->KlassenZahl;
    ASSERT_GT(classes, 0u);

    const fs::path utf16 = dir / "utf16.BAL";
    // The length 8 is passed because the text holds zero bytes, at which a plain C string would
    // end. FF FE is the byte order mark of little-endian UTF-16.
    testing_support::writeFile(utf16, std::string("\xFF\xFE-\0-\0-\0", 8));
    const fs::path large = dir / "gross.BAL";
    testing_support::writeFile(large, example);
    // 100u << 20 is 104857600 bytes, the 100 MB of the message, and is over the limit of 64 MB.
    fs::resize_file(large, 100u << 20);
    fs::create_directory(dir / "Ordner.BAL");
    struct Case {
        fs::path file;
        std::string cause;
        bool planStays;
    };
    // The order matters: the cases that keep the plan come first, because the too large file
    // empties it and the count could then no longer show that it stayed.
    const Case cases[] = {
        {dir / "Ordner.BAL", "Der Name bezeichnet einen Ordner", true},
        {dir / "fehlt.BAL", "Datei oder Ordner nicht gefunden", true},
        {large, "Sie ist 100 MB gro\xDF; eine Stundenplandatei darf h\xF6" "chstens 64 MB gro\xDF sein", false},
        {utf16, "Sie ist in UTF-16 gespeichert; eine Stundenplandatei muss in Windows-1252 (ANSI) oder UTF-8 "
                "gespeichert sein", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.string());
        const std::string name = SettingsTextFromPath(c.file);
        // The literals are split after \xF6 and \xD6 because a hex escape takes in every hex digit
        // that follows, and the f of "ffnet" is one.
        dialogs.answer(platform::Button::Ok, "Die Datei " + name + " konnte nicht ge\xF6" "ffnet werden. \xD6" "ffnen Sie "
                                             "eine andere Datei!\rUrsache: " + c.cause + ".");
        EXPECT_FALSE(LoadPlanFile(*plan, name, host));
        EXPECT_EQ(dialogs.pending(), 0u) << dialogs.transcript();
        EXPECT_EQ(plan->KlassenZahl, c.planStays ? classes : 0u);
    }
}

} // namespace
