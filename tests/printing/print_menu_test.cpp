// The print menus' entries in the settings and what an entry gives a print job.
#include "printing/element_tree.h"
#include "printing/print_layout.h"
#include "printing/print_menu.h"

#include "plandata/ini_file.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <memory>

using namespace korva;

namespace {

// The file is written when the object goes, so it lives in a folder of the test's own.
std::unique_ptr<tnewinifile> Settings(std::initializer_list<std::string> lines)
{
    // One folder serves every call and lasts until the program ends, so it outlives the returned
    // settings. CreateEmpty starts each object without entries, even though they share a file
    // name.
    static testing_support::TempDir dir;
    auto ini = tnewinifile::CreateEmpty(dir / "korva0.ini");
    // With an empty list the section is not created at all, the state in which the defaults are
    // expected to appear.
    if (lines.size() > 0)
        ini->ReplaceSection(kPrintMenuSection, std::vector<std::string>(lines));
    return ini;
}

const std::vector<std::string> kPlannerDefaults = {
    "Klassenpl\xE4ne", "Lehrerpl\xE4ne", "Raumpl\xE4ne", "Oberstufenpl\xE4ne", "Lehrersammelplan",
    "Klassensammelplan", "Raumsammelplan", "Aufsichten"};

std::vector<std::string> With(std::vector<std::string> list, std::initializer_list<std::string> more)
{
    list.insert(list.end(), more);
    return list;
}

TEST(PrintMenu, DefaultsComeBackOnlyWhenTheSectionIsNearlyEmpty)
{
    // The modes differ in when they refill. The planner adds its eight defaults after a single
    // user entry but leaves two entries alone, whereas substitution already leaves one alone; mode
    // 7 is unknown and yields nothing. The split literal "\xE4" "ften" is needed because f is a
    // hex digit and would be read as part of the escape.
    struct Case {
        std::initializer_list<std::string> lines;
        int mode;
        std::vector<std::string> captions;
    } cases[] = {
        {{}, kPrintMenuPlanner, With(kPlannerDefaults, {kMoreLayoutsCaption})},
        // One user entry: the eight defaults follow it.
        {{"Meine=mein.ft"}, kPrintMenuPlanner, {}}, // filled below
        {{"Eins=a.ft", "Zwei=b.ft~l"}, kPrintMenuPlanner, {"Eins", "Zwei", kMoreLayoutsCaption}},
        {{}, kPrintMenuSubstitution,
         {"Nach Stunden sortiert", "Nach Klassen sortiert", "Nach Lehrkr\xE4" "ften sortiert", kMoreLayoutsCaption}},
        {{"Eins=a.ft"}, kPrintMenuSubstitution, {"Eins", kMoreLayoutsCaption}},
        // The third set has no "Weitere .." unless its settings ask for it.
        {{}, kPrintMenuPlanSet, {"Klassenpl\xE4ne", "Lehrerpl\xE4ne", "Raumpl\xE4ne", "Oberstufenpl\xE4ne"}},
        {{"Eins=a.ft"}, 7, {}},
    };
    // The user's own entry stays in front, then come the eight defaults and the closing item, ten
    // captions in all.
    cases[1].captions = {"Meine"};
    cases[1].captions.insert(cases[1].captions.end(), kPlannerDefaults.begin(), kPlannerDefaults.end());
    cases[1].captions.push_back(kMoreLayoutsCaption);
    for (const Case& c : cases) {
        auto ini = Settings(c.lines);
        EXPECT_EQ(PrintMenuCaptions(*ini, c.mode), c.captions) << c.mode << " " << c.lines.size();
    }
}

TEST(PrintMenu, DefaultValuesNameTheLayoutAndItsLetter)
{
    auto ini = Settings({});
    // Called for its side effect: besides returning the captions it writes the missing defaults
    // into the section, each with its layout file and letter, and marks the settings as changed.
    PrintMenuCaptions(*ini, kPrintMenuPlanner);
    EXPECT_EQ(ini->ReadString(kPrintMenuSection, "Klassenpl\xE4ne", ""), "Kplan.ft~k");
    EXPECT_EQ(ini->ReadString(kPrintMenuSection, "Aufsichten", ""), "aufsicht.ft~-");
    EXPECT_TRUE(ini->changed());
}

TEST(PrintMenu, ThirdSetOffersMoreLayoutsWhenItsSettingSaysSo)
{
    auto ini = Settings({});
    // The switch sits in a settings section of its own, not among the menu entries. The four
    // defaults of this set plus the extra item make the five captions expected.
    ini->WriteBool(kPrintMenuSettingsSection, "Weitere", true);
    const std::vector<std::string> captions = PrintMenuCaptions(*ini, kPrintMenuPlanSet);
    // Stops the test on a wrong size, since back() on an empty vector is undefined.
    ASSERT_EQ(captions.size(), 5u);
    EXPECT_EQ(captions.back(), kMoreLayoutsCaption);
}

TEST(PrintMenu, EntryValuesAndAccelerators)
{
    // The "~" separates file name and letter. Without it, or with nothing after it, the letter
    // becomes '-', which asks for no selection. An unknown letter such as 'V' is still returned as
    // written; only SelectionLetterAsks turns it down.
    struct Case {
        const char* value;
        const char* name;
        char letter;
        bool asks;
    } cases[] = {
        {"Kplan.ft~k", "Kplan.ft", 'k', true},
        {"aufsicht.ft~-", "aufsicht.ft", '-', false},
        {"Kplan.ft", "Kplan.ft", '-', false},
        {"Kplan.ft~", "Kplan.ft", '-', false},
        {"x.ft~K", "x.ft", 'K', false}, // the letters are case-sensitive
        {"x.ft~M", "x.ft", 'M', true},
        {"x.ft~V", "x.ft", 'V', false},
    };
    for (const Case& c : cases) {
        const PrintMenuEntry entry = ParsePrintMenuValue(c.value);
        EXPECT_EQ(entry.layoutName, c.name) << c.value;
        EXPECT_EQ(entry.letter, c.letter) << c.value;
        EXPECT_EQ(SelectionLetterAsks(entry.letter), c.asks) << c.value;
    }
    EXPECT_EQ(StripFirstAccelerator("&Klassen"), "Klassen");
    // Only the first ampersand goes, so a doubled one leaves a single "&" in the text.
    EXPECT_EQ(StripFirstAccelerator("K&&R"), "K&R");
    EXPECT_EQ(StripFirstAccelerator(kMoreLayoutsCaption), kMoreLayoutsCaption);
}

TEST(PrintMenu, BareLayoutNamesAreInTheProgramFolder)
{
    EXPECT_EQ(ResolveLayoutPath("Kplan.ft", "/opt/korva"), std::filesystem::path("/opt/korva/Kplan.ft"));
    EXPECT_EQ(ResolveLayoutPath("/data/eigene/k.ft", "/opt/korva"), std::filesystem::path("/data/eigene/k.ft"));
    // A name that contains a folder is not joined to the program folder. Its backslash becomes a
    // slash, but the path stays relative.
    EXPECT_EQ(ResolveLayoutPath("formate\\k.ft", "/opt/korva"), std::filesystem::path("formate/k.ft"));
}

TEST(PrintMenu, SelectionGoesToTheFirstMatchingSortingOrFilter)
{
    tdruckformat2 layout;
    ASSERT_TRUE(NewPrintLayout(layout));
    // 1 Liste (k), 2 Filter (k) under the list: not a candidate; 3 Filter (l) under the root,
    // 4 Sortierung (k).
    ASSERT_TRUE(InsertFormatElement(layout, 1, kArtListe));
    ASSERT_TRUE(InsertFormatElement(layout, 2, kArtFilter));
    ASSERT_TRUE(InsertFormatElement(layout, 3, kArtFilter));
    ASSERT_TRUE(InsertFormatElement(layout, 4, kArtSortierung));
    layout.element(1)->Sort = 'k';
    layout.element(2)->Sort = 'k';
    // Moves the filter under the list, which rules it out. The search for 'k' then passes over 1,
    // a list, and 2, a filter with the wrong mother, and stops at 4.
    layout.element(2)->Mutter = 1;
    layout.element(3)->Sort = 'l';
    layout.element(4)->Sort = 'k';
    EXPECT_EQ(FindSelectionElement(layout, 'k'), 4);
    EXPECT_EQ(FindSelectionElement(layout, 'l'), 3);
    // Nothing over rooms: the root takes the letter and every member.
    EXPECT_EQ(FindSelectionElement(layout, 'r'), 0);
    EXPECT_EQ(layout.element(0)->Sort, 'r');
    EXPECT_TRUE(IsSetMember(1, layout.element(0)->Filter));
    EXPECT_TRUE(IsSetMember(200, layout.element(0)->Filter));
}

// The items a program builds its menus from: the same captions, the defaults' values, and the
// settings left unchanged until the program saves them.
TEST(PrintMenu, ItemsGiveTheCaptionsAndValuesWithoutWriting)
{
    for (const int mode : {kPrintMenuPlanner, kPrintMenuSubstitution, kPrintMenuPlanSet}) {
        for (const bool empty : {true, false}) {
            // Two equal settings are needed because PrintMenuCaptions writes defaults into the one
            // it reads. Taking the items from a separate object shows that PrintMenuItems arrives
            // at the same result while its own lines stay as they were.
            auto read = empty ? Settings({}) : Settings({"Aufsichten=eigene.ft", "Zwei=b.ft~l"});
            auto written = empty ? Settings({}) : Settings({"Aufsichten=eigene.ft", "Zwei=b.ft~l"});
            const std::vector<std::string> before = read->lines();
            const std::vector<PrintMenuItem> items = PrintMenuItems(*read, mode);
            EXPECT_EQ(read->lines(), before);
            const std::vector<std::string> captions = PrintMenuCaptions(*written, mode);
            // The loop indexes both lists by the same number, so a difference in length has to end
            // the test here.
            ASSERT_EQ(items.size(), captions.size()) << mode;
            for (std::size_t i = 0; i < items.size(); ++i) {
                EXPECT_EQ(items[i].caption, captions[i]) << mode;
                if (items[i].caption != kMoreLayoutsCaption) {
                    EXPECT_EQ(items[i].value, written->ReadString(kPrintMenuSection, captions[i], "")) << mode;
                }
            }
        }
    }
    const std::vector<PrintMenuItem> items = {{"Klassen", "Kplan.ft~k"}, {"&Lehrer", "Lplan.ft~l"}};
    // The accelerator does not count in the lookup: "&Klassen" finds the item stored as "Klassen".
    // A caption that is not in the list gives an empty value.
    EXPECT_EQ(PrintMenuValue(items, "&Klassen"), "Kplan.ft~k");
    EXPECT_EQ(PrintMenuValue(items, "&Lehrer"), "Lplan.ft~l");
    EXPECT_EQ(PrintMenuValue(items, "Fehlt"), "");
}

} // namespace
