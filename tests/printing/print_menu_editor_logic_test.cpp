// The print-menu editor's working list: rows, edits, refusals and the section written back.
#include "printing/print_menu_editor_logic.h"

#include "printing/print_menu.h"

#include "plandata/ini_file.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace korva;

namespace {

class PrintMenuEditorTest : public ::testing::Test {
protected:
    PrintMenuEditorTest()
    {
        testing_support::writeFile(dir / "Kplan.ft", "x");
        std::filesystem::create_directories(dir / "eigene");
        testing_support::writeFile(dir / "eigene" / "Liste.ft", "x");
        ini = tnewinifile::CreateEmpty(dir / "korva0.ini");
        ini->ReplaceSection(kPrintMenuSection, {"Klassenpl\xE4ne=Kplan.ft~k", "Lehrerpl\xE4ne=Lplan.ft"});
    }
    // Reads the section back from the settings, so the tests see what Save wrote and not the
    // editor's working list.
    std::vector<std::string> section() const
    {
        std::vector<std::string> lines;
        ini->ReadSectionValues(kPrintMenuSection, lines);
        return lines;
    }
    std::string folder() const { return dir.path().string() + "/"; }

    // Declared before ini so that it is destroyed after it: the settings may still write their
    // file when they go, and the folder has to exist then.
    testing_support::TempDir dir;
    std::unique_ptr<tnewinifile> ini;
};

bool contains(const std::vector<std::string>& list, const std::string& s)
{
    return std::find(list.begin(), list.end(), s) != list.end();
}

} // namespace

TEST_F(PrintMenuEditorTest, RowsShowTheEntriesAndAMissingLetterIsSavedAsNone)
{
    PrintMenuEditorLogic logic(0, dir.path());
    logic.Load(*ini);
    ASSERT_EQ(logic.Count(), 2);
    // Rows are counted from 1, while Lines() is a plain vector counted from 0, so row 2 is
    // Lines()[1].
    const PrintMenuEditorRow first = logic.Row(1);
    EXPECT_EQ(first.number, "1");
    EXPECT_EQ(first.caption, "Klassenpl\xE4ne");
    EXPECT_EQ(first.layoutFile, "Kplan.ft");
    EXPECT_FALSE(first.selectionName.empty());
    EXPECT_EQ(logic.Row(2).selectionName, "(-----)");
    logic.Save(*ini);
    EXPECT_EQ(section(), (std::vector<std::string>{"Klassenpl\xE4ne=Kplan.ft~k", "Lehrerpl\xE4ne=Lplan.ft~-"}));
}

TEST_F(PrintMenuEditorTest, ACaptionTakenInAnyLetterCaseIsRefused)
{
    PrintMenuEditorLogic logic(0, dir.path());
    logic.Load(*ini);
    // The comparison also folds umlauts: \xC4 is the capital of \xE4 in the single-byte text used
    // here.
    for (const char* taken : {"Klassenpl\xE4ne", "KLASSENPL\xC4NE", "klassenpl\xE4ne"})
        EXPECT_EQ(logic.SetCaption(2, taken), kCaptionExists) << taken;
    EXPECT_EQ(logic.SetCaption(1, "KLASSENPL\xC4NE"), "") << "its own caption in other letters";
    EXPECT_EQ(logic.SetCaption(2, "Lehrer"), "");
    logic.Save(*ini);
    EXPECT_EQ(section(), (std::vector<std::string>{"KLASSENPL\xC4NE=Kplan.ft~k", "Lehrer=Lplan.ft~-"}));
}

TEST_F(PrintMenuEditorTest, LayoutFilesAreStoredRelativeToTheProgramFolder)
{
    PrintMenuEditorLogic logic(0, dir.path());
    logic.Load(*ini);
    EXPECT_EQ(logic.ChosenFileText(dir / "Kplan.ft"), "Kplan.ft");
    // A file directly in the program folder is shown by its bare name, one in a subfolder by its
    // full path. SetLayoutFile then cuts off the program folder, which leaves eigene/Liste.ft in
    // the saved entry.
    EXPECT_EQ(logic.ChosenFileText(dir / "eigene" / "Liste.ft"), (dir / "eigene" / "Liste.ft").string());
    EXPECT_EQ(logic.SetLayoutFile(1, logic.ChosenFileText(dir / "eigene" / "Liste.ft")), "");
    // The message does not stop the edit: Fehlt.ft is stored and saved all the same.
    EXPECT_EQ(logic.SetLayoutFile(2, "Fehlt.ft"), kLayoutFileMissing);
    logic.Save(*ini);
    EXPECT_EQ(section(), (std::vector<std::string>{"Klassenpl\xE4ne=eigene/Liste.ft~k", "Lehrerpl\xE4ne=Fehlt.ft~-"}));
}

TEST_F(PrintMenuEditorTest, TheTypeListFollowsTheProgramAndSetsTheLetter)
{
    // The first argument selects the program whose types are offered, 0 for the planner and 1 for
    // substitution.
    PrintMenuEditorLogic planner(0, dir.path());
    PrintMenuEditorLogic substitution(1, dir.path());
    const auto p = planner.SelectionNames();
    const auto s = substitution.SelectionNames();
    ASSERT_FALSE(p.empty());
    EXPECT_EQ(p.front(), "(-----)");
    EXPECT_TRUE(contains(p, "Fach"));
    EXPECT_FALSE(contains(p, "Abw. Klasse"));
    EXPECT_TRUE(contains(s, "Abw. Klasse"));
    EXPECT_FALSE(contains(s, "Fach"));

    planner.Load(*ini);
    planner.SetSelectionByName(2, "Fach");
    EXPECT_EQ(planner.Row(2).selectionName, "Fach");
    // Choosing the dashes again is how a letter is taken back; the entry then ends in "~-".
    planner.SetSelectionByName(2, "(-----)");
    EXPECT_EQ(planner.Lines()[1], "Lehrerpl\xE4ne=Lplan.ft~-");
}

TEST_F(PrintMenuEditorTest, RowCommandsKeepCaptionsApart)
{
    PrintMenuEditorLogic logic(0, dir.path());
    logic.Load(*ini);
    // Insert puts the new row in front of row 1, which makes three rows, and Append returns 4. As
    // the plain caption is taken by then, the appended row gets the suffix 2.
    EXPECT_EQ(logic.Insert(1), 1);
    EXPECT_EQ(logic.Lines()[0], kNewPrintMenuEntry);
    EXPECT_EQ(logic.Append(), 4);
    EXPECT_EQ(logic.Row(4).caption, "Neuer Men\xFCpunkt 2");
    logic.Delete(2);
    // Only three rows are left after the first Delete, so row 9 does not exist and the call
    // changes nothing.
    logic.Delete(9);
    logic.Save(*ini);
    EXPECT_EQ(section(), (std::vector<std::string>{"Neuer Men\xFCpunkt=*.ft~-", "Lehrerpl\xE4ne=Lplan.ft~-",
                                                   "Neuer Men\xFCpunkt 2=*.ft~-"}));
    // The menu shows what the editor saved.
    const auto items = PrintMenuItems(*ini, kPrintMenuPlanner);
    EXPECT_EQ(PrintMenuValue(items, "Neuer Men\xFCpunkt 2"), "*.ft~-");
}
