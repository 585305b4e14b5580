/*
 * Checks how print layouts travel between memory and disk: SavePrintLayout writes ini text, and
 * LoadPrintLayout reads that text or the older binary records into an element tree. Element 0 is
 * the root, Count is the index of the last element, and Mutter names an element's parent by index.
 * Most tests write a small file into a temporary directory, load it against a plan with three
 * classes and three teachers, and compare elements, messages or bytes. A ScriptedDialogs object
 * stands in for message boxes, so it has to exist before the call that may open one. Some tests go
 * on to OutputLayoutSheets, because a layout that loads may still be unable to print.
 */
#include "layout_fixture.h"

#include "printing/layout_file.h"
#include "printing/page_renderer.h"
#include "printing/print_run.h"
#include "printing/recording_canvas.h"
#include "printing/selection_types.h"
#include "support/scripted_dialogs.h"
#include "failing_new.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

#include <cstring>

using namespace korva;
using namespace layout_fixture;
using testing_support::readFile;
using testing_support::ScriptedDialogs;
using testing_support::TempDir;
using testing_support::writeFile;

namespace {

// Ends each line with CR LF, the last one too, so the result can be compared byte for byte with a
// saved file. An empty list gives an empty string.
std::string crlf(std::initializer_list<const char*> lines)
{
    std::string text;
    for (const char* line : lines)
        text += std::string(line) + "\r\n";
    return text;
}

class LayoutFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDefaultPageMetrics();
        // The order matters: filters store entity numbers counted from 1, so 5a, 5b and 6a are
        // members 1, 2 and 3 for Sort 'k', and Mai, Ott and Uhl are 1, 2 and 3 for Sort 'l'.
        // Reordering the names would change the expected filters below.
        AddClasses(plan, {"5a", "5b", "6a"});
        AddTeachers(plan, {"Mai", "Ott", "Uhl"});
    }
    tdaten2 plan;
    TempDir dir;
};

TEST_F(LayoutFileTest, NewLayoutSavesFormatAndRootKeys)
{
    tdruckformat2 layout;
    ASSERT_TRUE(NewPrintLayout(layout));
    ASSERT_TRUE(SavePrintLayout(plan, layout, dir / "neu.ft"));
    // Compares the whole file, so key order, line ends and the absence of other keys are all
    // fixed. The root writes no sort, font, border or filter keys. Sizes are in tenths of a
    // millimetre, 2100 by 2970 being an A4 sheet, and colours are decimal, 16777215 being
    // 0xFFFFFF.
    EXPECT_EQ(readFile(dir / "neu.ft"),
              crlf({"[Format]", "Zahl=0", "[DElem0]", "Art=0", "W_art=128", "XPos=50", "YPos=100", "XNach=0",
                    "YNach=0", "XSizeMin=2100", "XSizeMax=2100", "YSizeMin=2970", "YSizeMax=2970", "XBezug=0",
                    "YBezug=0", "PosBezug=0", "BackStyle=1", "BackColor=16777215", "Mutter=0"}));
    // Saving also records the path in the layout, which had no file before.
    EXPECT_EQ(layout.Name, (dir / "neu.ft").string());
}

TEST_F(LayoutFileTest, KeysWrittenForEachKind)
{
    // Each pair is a kind and its mother. The root is added as element 0, so the first pair
    // becomes element 1 and the second becomes its daughter, element 2.
    tdruckformat2 layout = MakeLayout({{kArtSortierung, 0}, {kArtTextfeld, 1}});
    layout.element(1)->Sort = 'k';
    ClearSet(layout.element(1)->Filter);
    IncludeSetMember(2, layout.element(1)->Filter);
    tvformatelement2& text = *layout.element(2);
    text.Inhalt = "Klasse \"{kk}\"";
    text.FontStyle = kFontBold | kFontStrikeOut;
    text.FontColor = 0x8000000;
    text.Links = {0xFF, 3, 2};
    ASSERT_TRUE(SavePrintLayout(plan, layout, dir / "a.ft"));
    const std::string file = readFile(dir / "a.ft");
    // Cuts out one section, so that a key found in the neighbouring section cannot satisfy or
    // spoil the checks on this one.
    const std::string sorting = file.substr(file.find("[DElem1]"), file.find("[DElem2]") - file.find("[DElem1]"));
    // Several keys are searched as one string, which fixes their order and that nothing stands
    // between them.
    EXPECT_NE(sorting.find("Sort=k\r\nAufsteigend=1\r\nW_art=7\r\n"), std::string::npos) << sorting;
    // The filter is stored by name and not by number: member 2 of the classes is 5b. A bar follows
    // each name, the last one included.
    EXPECT_NE(sorting.find("Filter=5b|\r\n"), std::string::npos);
    EXPECT_EQ(sorting.find("FontName"), std::string::npos);
    EXPECT_EQ(sorting.find("Inhalt"), std::string::npos);
    EXPECT_NE(sorting.find("UntenStyle=0"), std::string::npos);
    const std::string field = file.substr(file.find("[DElem2]"));
    EXPECT_EQ(field.find("Sort="), std::string::npos);
    EXPECT_EQ(field.find("Filter="), std::string::npos);
    // The style is written as letters, bold and strike-out giving "bs", and 0x8000000 appears in
    // decimal as 134217728.
    EXPECT_NE(field.find("FontName=\"Arial\"\r\nFontSize=12\r\nFontStyle=bs\r\nFontColor=134217728\r\n"),
              std::string::npos) << field;
    EXPECT_NE(field.find("LinksColor=255\r\nLinksWidth=3\r\nLinksStyle=2\r\n"), std::string::npos);
    EXPECT_NE(field.find("Inhalt=\"Klasse \"{kk}\"\"\r\n"), std::string::npos) << "inner quotes stay as they are";
    EXPECT_NE(file.find("[Format]\r\nZahl=2\r\n"), std::string::npos);
}

// What reading gives for an element: keys that its kind does not write take the read defaults.
tvformatelement2 asReadBack(const tvformatelement2& e)
{
    tvformatelement2 r = e;
    const int k = e.Art;
    // These three flags repeat which keys the writer emits for which kind number. A new kind or
    // key has to be entered here as well, or the round trip below compares against the wrong
    // expectation.
    const bool sortKeys = k == 2 || (k >= 5 && k <= 7) || k == 9 || k == 10;
    const bool fontKeys = k == 1 || (k >= 3 && k <= 8);
    const bool filterKey = k == 2 || k == 5 || k == 6 || k == 9 || k == 10;
    // A kind without sort keys loses whatever these fields held in memory, since reading finds no
    // key and falls back to '-' and ascending.
    if (!sortKeys) {
        r.Sort = '-';
        r.Aufsteigend = true;
    }
    // Inhalt belongs to the same group as the font keys, so a kind that writes no font loses its
    // text too.
    if (!fontKeys) {
        r.FontName = "";
        r.FontSize = 12;
        r.FontStyle = 0;
        r.FontColor = 0;
        r.Inhalt.clear();
    }
    // The root has no border keys, so its four lines come back as default ones.
    if (k == 0)
        r.Links = r.Rechts = r.Oben = r.Unten = Rahmenlinie{};
    if (!filterKey)
        ClearSet(r.Filter);
    return r;
}

TEST_F(LayoutFileTest, SavedLayoutReadsBackElementByElement)
{
    // Elements are numbered in list order from 1, so the text field is 8, its filter 9 and the
    // table 10. The mothers form branches several levels deep, which lets the comparison notice a
    // parent index that shifted.
    tdruckformat2 layout = MakeLayout({{kArtSeite, 0},
                                       {kArtSortierung, 1},
                                       {kArtListe, 2},
                                       {kArtSpaltenkopf, 3},
                                       {kArtTabellenfeld, 4},
                                       {kArtZeilenkopf, 3},
                                       {kArtZeilenSpaltenfilter, 6},
                                       {kArtTextfeld, 1},
                                       {kArtFilter, 8},
                                       {kArtTabelle, 1},
                                       {kArtTabellenfeld, 10}});
    layout.element(2)->Sort = 'l';
    layout.element(2)->Aufsteigend = false;
    ClearSet(layout.element(2)->Filter);
    IncludeSetMember(3, layout.element(2)->Filter); // few members: listed by name
    layout.element(4)->Sort = 'k';
    FillSet(layout.element(4)->Filter);
    layout.element(6)->Sort = 'k';
    FillSet(layout.element(6)->Filter);
    ExcludeSetMember(2, layout.element(6)->Filter); // all but one: the one left out is named
    layout.element(8)->Inhalt = "{kln} \"am\" {yzx}";
    layout.element(8)->FontName = "Times New Roman";
    layout.element(8)->FontStyle = kFontItalic | kFontUnderline;
    layout.element(8)->PosBezug = 10;
    // Values at the edges of 16 bits: the top bit of W_art is set and XPos is negative, so a slip
    // in sign or width during formatting or parsing would show up.
    layout.element(8)->W_art = 0xC0FF;
    layout.element(8)->XPos = -20;
    layout.element(8)->BackColor = kBackColorTeacher;
    layout.element(8)->Oben = {0x123456, 5, 4};
    layout.element(9)->YNach = kFilterPause | kFilterTageswechsel;
    // A page writes the font keys, so this text has to survive the round trip.
    layout.element(1)->Inhalt = "Seite";

    ASSERT_TRUE(SavePrintLayout(plan, layout, dir / "plan.ft"));
    tdruckformat2 loaded;
    ScriptedDialogs dialogs;
    ASSERT_TRUE(LoadPrintLayout(plan, loaded, dir / "plan.ft"));
    ASSERT_EQ(loaded.Count, layout.Count);
    EXPECT_EQ(loaded.Name, (dir / "plan.ft").string());
    // The loop starts at 0 to include the root. The saved elements are first passed through
    // asReadBack, because fields without a key for their kind are not in the file.
    for (int i = 0; i <= layout.Count; ++i)
        EXPECT_EQ(*loaded.element(i), asReadBack(*layout.element(i))) << "element " << i;
    // The prefix "@@-|" turns the list into an exclusion: a full filter without member 2 is
    // written as everything but 5b, which is far shorter than naming the rest.
    EXPECT_NE(readFile(dir / "plan.ft").find("Filter=@@-|5b|"), std::string::npos);

    // Saved again, the file is the same and reads back exactly.
    ASSERT_TRUE(SavePrintLayout(plan, loaded, dir / "again.ft"));
    EXPECT_EQ(readFile(dir / "again.ft"), readFile(dir / "plan.ft"));
    tdruckformat2 again;
    ASSERT_TRUE(LoadPrintLayout(plan, again, dir / "again.ft"));
    // Loading sets Name to the path it read, so the two layouts differ there by design. It is
    // levelled before the complete comparison, which no longer needs asReadBack because the
    // defaults are already in place.
    again.Name = loaded.Name;
    EXPECT_EQ(again, loaded);
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(LayoutFileTest, ReadingUsesTheKeyDefaults)
{
    // Section 2 is left out although Zahl is 3, and the last section has an unclosed quote, a font
    // name of 37 characters and a position that is not a number. None of this makes the load fail.
    writeFile(dir / "kurz.ft", crlf({"[Format]", "Zahl=3", "[DElem0]", "Art=0", "[DElem1]", "Art=2", "Sort=",
                                     "FontStyle=ub", "Filter=@@-|Ott|Xyz|", "[DElem3]", "Art=8", "Mutter=2",
                                     "Inhalt=\"ohne Ende", "FontName=\"" "0123456789012345678901234567890123456\"",
                                     "XPos=abc"}));
    tdruckformat2 layout;
    ScriptedDialogs dialogs;
    ASSERT_TRUE(LoadPrintLayout(plan, layout, dir / "kurz.ft"));
    // The missing section 2 read as a Dokument and was removed; its daughter went to the root.
    ASSERT_EQ(layout.Count, 2);
    const tvformatelement2& sorting = *layout.element(1);
    EXPECT_EQ(sorting.Sort, '-') << "an empty Sort value";
    EXPECT_EQ(sorting.FontStyle, kFontBold | kFontUnderline);
    EXPECT_TRUE(sorting.FontName.empty());
    // The section gives no sizes, so these are the reading defaults, 1 for the minimum and 100 for
    // the maximum. They differ from what a new layout writes for its root.
    EXPECT_EQ(sorting.XSizeMin, 1);
    EXPECT_EQ(sorting.XSizeMax, 100);
    EXPECT_EQ(sorting.BackStyle, 0);
    EXPECT_EQ(sorting.BackColor, 0xFFFFFFu);
    EXPECT_EQ(sorting.W_art, 0);
    EXPECT_TRUE(sorting.Aufsteigend);
    // Sort "-" has one entity with an empty name: the teacher names are unknown to it.
    EXPECT_EQ(CountSetMembers(sorting.Filter, 0, 2047), 2048u);
    // Section 3 is now element 2, because removing an element closes the gap in the numbering.
    const tvformatelement2& text = *layout.element(2);
    EXPECT_EQ(text.Art, kArtTextfeld);
    EXPECT_EQ(text.Mutter, 0);
    EXPECT_EQ(text.Inhalt, "ohne Ende");
    // Font names are cut to 32 characters, which is also the room that the binary record has for
    // them.
    EXPECT_EQ(text.FontName, "01234567890123456789012345678901");
    EXPECT_EQ(text.XPos, 0) << "not a number";
    EXPECT_TRUE(IsSetEmpty(text.Filter));
}

TEST_F(LayoutFileTest, FiltersLoseNamesThePlanDoesNotHave)
{
    writeFile(dir / "f.ft", crlf({"[Format]", "Zahl=2", "[DElem0]", "Art=0", "[DElem1]", "Art=2", "Sort=l",
                                  "Filter=Ott|Abc|Uhl|", "[DElem2]", "Art=2", "Sort=l", "Filter=@@-|Abc|Mai|"}));
    tdruckformat2 layout;
    ScriptedDialogs dialogs;
    ASSERT_TRUE(LoadPrintLayout(plan, layout, dir / "f.ft"));
    // Abc is not a teacher in this plan and is dropped, leaving Ott as member 2 and Uhl as member
    // 3.
    const TAuswahlMenge& listed = layout.element(1)->Filter;
    EXPECT_EQ(CountSetMembers(listed, 0, 2047), 2u);
    EXPECT_TRUE(IsSetMember(2, listed));
    EXPECT_TRUE(IsSetMember(3, listed));
    // The exclusion starts from all 2048 members, 0 to 2047. The unknown Abc removes nothing and
    // Mai removes member 1, so 2047 remain. Members beyond the plan's teachers therefore stay set.
    const TAuswahlMenge& excluded = layout.element(2)->Filter;
    EXPECT_FALSE(IsSetMember(1, excluded));
    EXPECT_EQ(CountSetMembers(excluded, 0, 2047), 2047u);
    // An empty filter of a sorting writes an empty value and reads back empty.
    ClearSet(layout.element(1)->Filter);
    ASSERT_TRUE(SavePrintLayout(plan, layout, dir / "g.ft"));
    // The key is written even for an empty set, so that "nothing selected" is stated in the file.
    EXPECT_NE(readFile(dir / "g.ft").find("Filter=\r\n"), std::string::npos);
    ASSERT_TRUE(LoadPrintLayout(plan, layout, dir / "g.ft"));
    EXPECT_TRUE(IsSetEmpty(layout.element(1)->Filter));
}

TEST_F(LayoutFileTest, HostileIniFilesGiveAWellFormedTree)
{
    struct Case {
        std::vector<const char*> lines;
        int count;
        std::vector<int> mothers;
        const char* what;
    };
    // The mothers listed are those expected for elements 1 to Count after repair. In the third
    // case element 1 points forward to 3 and element 2 points to -7, so both go to the root, while
    // element 3 keeps its valid mother 1. In the fourth, element 1 is removed: old element 2 moves
    // up to the root and becomes 1, and old element 3 follows it with mother 1.
    const Case cases[] = {
        {{"[Format]", "Zahl=9999"}, 0, {}, "a count beyond 400 with no sections"},
        {{"[Format]", "Zahl=-5", "[DElem0]", "Art=4"}, 0, {}, "a negative count and a root of another kind"},
        {{"[Format]", "Zahl=3", "[DElem1]", "Art=1", "Mutter=3", "[DElem2]", "Art=8", "Mutter=-7", "[DElem3]",
          "Art=8", "Mutter=1"},
         3, {0, 0, 1}, "mothers after or before the array"},
        {{"[Format]", "Zahl=3", "[DElem1]", "Art=77", "[DElem2]", "Art=8", "Mutter=1", "[DElem3]", "Art=8",
          "Mutter=2"},
         2, {0, 1}, "an unknown kind is removed, its daughter moves up"},
        {{"[Format]", "Zahl=2", "[DElem1]", "Art=1", "Mutter=1", "[DElem2]", "Art=1", "Mutter=1"}, 2, {0, 1},
         "an element that is its own mother"},
    };
    for (const Case& c : cases) {
        std::string text;
        // Joined by hand because crlf takes an initializer list and the lines of a case are held
        // in a vector.
        for (const char* line : c.lines)
            text += std::string(line) + "\r\n";
        writeFile(dir / "h.ft", text);
        tdruckformat2 layout;
        ScriptedDialogs dialogs;
        ASSERT_TRUE(LoadPrintLayout(plan, layout, dir / "h.ft")) << c.what;
        EXPECT_EQ(layout.Count, c.count) << c.what;
        EXPECT_EQ(Mothers(layout), c.mothers) << c.what;
        // The expected mothers cover only what each case is about; this applies the general tree
        // checks of the fixture to the result as well.
        ExpectWellFormed(layout);
    }
}

TEST_F(LayoutFileTest, NegativeSizesAreRaisedWithAMessageAndTheOutputNamesTheField)
{
    struct Case {
        std::vector<const char*> sizes; // of the text field, which repeats when too small
        bool message;
        int width, height; // after reading
        const char* what;
    };
    // Negative sizes are raised to 0 and reported, and -32768 is the lowest value of 16 bits. The
    // third case has a height of exactly 0, which is not negative: loading stays silent, yet the
    // output must still refuse the field.
    const Case cases[] = {
        {{"XSizeMin=-200", "XSizeMax=-200", "YSizeMin=60", "YSizeMax=60"}, true, 0, 60, "a width dragged past the left edge"},
        {{"XSizeMin=0", "XSizeMax=-5", "YSizeMin=-1", "YSizeMax=-32768"}, true, 0, 0, "neither"},
        {{"XSizeMin=200", "XSizeMax=200", "YSizeMin=0", "YSizeMax=0"}, false, 200, 0, "no height: nothing of its text would show"},
    };
    for (const Case& c : cases) {
        std::vector<const char*> lines = {"[Format]", "Zahl=2",
                                          "[DElem0]", "Art=0", "XSizeMin=2100", "XSizeMax=2100", "YSizeMin=2970", "YSizeMax=2970",
                                          "[DElem1]", "Art=1", "W_art=11", "XSizeMin=1000", "XSizeMax=1000", "YSizeMin=1000", "YSizeMax=1000",
                                          "[DElem2]", "Art=8", "Mutter=1", "W_art=3", "Inhalt=\"Vertretungsplan\""};
        // The sizes are appended last so that they fall into section DElem2, the text field.
        // Anything added after them would belong to that section too.
        lines.insert(lines.end(), c.sizes.begin(), c.sizes.end());
        std::string text;
        for (const char* line : lines)
            text += std::string(line) + "\r\n";
        writeFile(dir / "klein.ft", text);
        tdruckformat2 layout;
        ScriptedDialogs dialogs;
        // The message is expected in a single-byte encoding, \xF6 and \xDF being the two non-ASCII
        // letters. The literal is split before the "e" because a hex escape takes in every hex
        // digit that follows, and \xDFe would be a different value.
        if (c.message)
            dialogs.answer(platform::Button::Ok, "mit negativer Gr\xF6\xDF" "e");
        ASSERT_TRUE(LoadPrintLayout(plan, layout, dir / "klein.ft")) << c.what;
        // One message covers the whole file, even in the second case where both directions hold
        // negative sizes.
        ASSERT_EQ(dialogs.messages().size(), c.message ? 1u : 0u) << c.what;
        if (c.message) {
            EXPECT_NE(dialogs.messages()[0].text.find("klein.ft"), std::string::npos) << c.what;
            EXPECT_NE(dialogs.messages()[0].text.find("mit negativer Gr\xF6\xDF" "e"), std::string::npos) << c.what;
        }
        const tvformatelement2& field = *layout.element(2);
        EXPECT_EQ(field.XSizeMax, c.width) << c.what;
        EXPECT_EQ(field.YSizeMax, c.height) << c.what;
        EXPECT_GE(field.XSizeMin, 0) << c.what;
        EXPECT_GE(field.YSizeMin, 0) << c.what;
        PrintRun run{plan};
        RecordingCanvas canvas;
        const SheetOutputResult result = OutputLayoutSheets(run, canvas, layout, 50);
        // A text field left without extent shows nothing of its text: the output does not
        // begin and names the field, instead of a sheet that looks whole.
        EXPECT_LE(result.sheets, 1) << c.what;
        EXPECT_NE(result.message.find("Textfeld (2)"), std::string::npos) << c.what << ": " << result.message;
        EXPECT_TRUE(canvas.texts().empty()) << c.what;
    }
}

// Whatever way a box lost its extent, the output still ends.
TEST_F(LayoutFileTest, OutputOfABoxWithoutExtentEnds)
{
    tdruckformat2 layout = MakeLayout({{kArtSeite, 0}, {kArtTextfeld, 1}});
    tvformatelement2& field = *layout.element(2);
    field.Inhalt = "Vertretungsplan";
    field.W_art = kWartWiederholtFallsZuKlein;
    // The size is set in memory, so the correction made while loading never runs. The output has
    // to cope with a negative width by itself.
    field.XSizeMin = field.XSizeMax = -200;
    PrintRun run{plan};
    RecordingCanvas canvas;
    const SheetOutputResult result = OutputLayoutSheets(run, canvas, layout, 50);
    EXPECT_LE(result.sheets, 1);
    EXPECT_NE(result.message.find("Textfeld (2)"), std::string::npos) << result.message;
}

// A text that never fits its field, repeated when too small and printed only when whole, would
// give the same sheet again and again: the output stops at the first repetition and says why.
TEST_F(LayoutFileTest, ASheetThatOnlyRepeatsTheOneBeforeEndsTheOutput)
{
    tdruckformat2 layout = MakeLayout({{kArtSeite, 0}, {kArtTextfeld, 1}});
    tvformatelement2& field = *layout.element(2);
    field.Inhalt = "Vertretungsplan";
    // The two flags work against each other: the text may be printed only when it fits completely,
    // and it is asked for again as long as it does not fit. With a field 1 mm high and a line of
    // 12 points needing about 4 mm, no further sheet makes progress.
    field.W_art = kWartWiederholtFallsZuKlein | kWartNurFallsVollstaendig;
    field.XSizeMin = field.XSizeMax = 1000;
    field.YSizeMin = field.YSizeMax = 10; // 1 mm: no line of 12 points fits
    // The page must repeat as well, so that the unfinished field leads to another sheet. The flag
    // is added to the page's existing ones and does not replace them.
    layout.element(1)->W_art |= kWartWiederholtFallsZuKlein;
    PrintRun run{plan};
    RecordingCanvas canvas;
    const SheetOutputResult result = OutputLayoutSheets(run, canvas, layout, 50);
    EXPECT_FALSE(result.finished);
    // Two sheets at most: the repetition can be noticed only once there is an earlier sheet to
    // compare with.
    EXPECT_LE(result.sheets, 2);
    EXPECT_EQ(result.message, kRepeatedSheetMessage);
}

TEST_F(LayoutFileTest, TextFilesOfAnotherKindAreNoLayout)
{
    struct Case {
        std::string text;
        const char* what;
    };
    // A file counts as a layout only if Zahl stands in the section Format. The third case has Zahl
    // under another section and the fourth has the section without Zahl, so neither half is enough
    // alone.
    const Case cases[] = {
        {"", "an empty file"},
        {"Liebe Kolleginnen und Kollegen,\r\nbitte beachten Sie den neuen Plan.\r\n", "a plain note"},
        {crlf({"[Einstellungen]", "Schule=Lindenpark", "Zahl=3"}), "another program's ini"},
        {crlf({"[Format]", "Breite=3", "[DElem1]", "Art=8"}), "a Format section without the count"},
    };
    for (const Case& c : cases) {
        writeFile(dir / "kein.ft", c.text);
        // The layout starts out filled, so the check for a missing root proves that a refused file
        // clears what was there before.
        tdruckformat2 layout = MakeLayout({{kArtSeite, 0}});
        ScriptedDialogs dialogs;
        EXPECT_FALSE(LoadPrintLayout(plan, layout, dir / "kein.ft")) << c.what;
        EXPECT_EQ(layout.element(0), nullptr) << c.what;
        EXPECT_TRUE(dialogs.messages().empty()) << c.what << ": the caller words the refusal";
    }
}

TEST_F(LayoutFileTest, EveryShippedLayoutLoads)
{
    const std::filesystem::path examples = std::filesystem::path(testing_support::fixturesDir()) / ".." / ".." / "examples";
    int checked = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(examples)) {
        if (entry.path().extension() != ".ft")
            continue;
        tdruckformat2 layout;
        ScriptedDialogs dialogs;
        ASSERT_TRUE(LoadPrintLayout(plan, layout, entry.path())) << entry.path();
        EXPECT_GE(layout.Count, 1) << entry.path();
        ExpectWellFormed(layout);
        EXPECT_TRUE(dialogs.messages().empty()) << entry.path();
        ++checked;
    }
    // Guards against passing without testing anything: if the directory held no matching files,
    // the loop would check nothing and every expectation in it would hold.
    EXPECT_GE(checked, 6) << "the example layouts were not found";
}

TEST_F(LayoutFileTest, MissingFileAsksAndGivesAnEmptyLayout)
{
    tdruckformat2 layout = MakeLayout({{kArtSeite, 0}});
    ScriptedDialogs dialogs;
    // The question offers another try, and No ends it. Exactly one message is expected below, so
    // declining must not lead to a second one.
    dialogs.answer(platform::Button::No, "Wiederholen ??");
    EXPECT_FALSE(LoadPrintLayout(plan, layout, dir / "fehlt.ft"));
    EXPECT_EQ(layout.element(0), nullptr);
    EXPECT_EQ(layout.Count, 0);
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_NE(dialogs.messages()[0].text.find("fehlt.ft"), std::string::npos);
    EXPECT_NE(dialogs.messages()[0].text.find("Datei/Suchweg nicht gefunden!"), std::string::npos);
}

TEST_F(LayoutFileTest, FailedSaveIsReportedAndReturnsFalse)
{
    tdruckformat2 layout;
    ASSERT_TRUE(NewPrintLayout(layout));
    ScriptedDialogs dialogs;
    dialogs.answer(platform::Button::Ok, "konnte nicht gespeichert werden");
    // The folder is never created, so the file cannot be opened for writing. The message has to
    // carry both the file name and the cause, besides the text that the scripted answer matches.
    EXPECT_FALSE(SavePrintLayout(plan, layout, dir / "kein Ordner" / "x.ft"));
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_NE(dialogs.messages()[0].text.find("x.ft"), std::string::npos);
    EXPECT_NE(dialogs.messages()[0].text.find("existiert nicht"), std::string::npos);
}

// --- the older binary form ---

void put16(std::string& r, std::size_t at, int value)
{
    // Low byte first. Negative values come out in two's complement: -3 becomes FD FF, which reads
    // back as -3 in a signed 16-bit field.
    r[at] = static_cast<char>(value & 0xFF);
    r[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

// Low byte first as in put16; used for colours and for the words of a filter.
void put32(std::string& r, std::size_t at, std::uint32_t value)
{
    for (int b = 0; b < 4; ++b)
        r[at + static_cast<std::size_t>(b)] = static_cast<char>((value >> (8 * b)) & 0xFF);
}

// One 385-byte record of the binary form.
std::string oldRecord(const tvformatelement2& e)
{
    // Starting from zero bytes matters, because the gaps between the fields are never written and
    // the unused part of a short text must not vary between runs.
    std::string r(kOldFormatRecordSize, '\0');
    r[0] = static_cast<char>(e.Art);
    r[1] = e.Sort;
    put16(r, 2, e.W_art);
    put16(r, 4, 0x7777); // run-time words mean nothing in the file
    put16(r, 8, e.XPos);
    put16(r, 10, e.YPos);
    put16(r, 12, e.XNach);
    put16(r, 14, e.YNach);
    put16(r, 16, e.XSizeMin);
    put16(r, 18, e.YSizeMin);
    put16(r, 20, e.XSizeMax);
    put16(r, 22, e.YSizeMax);
    r[24] = static_cast<char>(e.XBezug);
    r[25] = static_cast<char>(e.YBezug);
    put16(r, 26, e.PosBezug);
    // A length byte followed by the characters, with no terminator. The name has bytes 29 to 60,
    // so callers must keep it to 32 characters or it would run into the font size at 61.
    r[28] = static_cast<char>(e.FontName.size());
    std::memcpy(r.data() + 29, e.FontName.data(), e.FontName.size());
    put16(r, 61, e.FontSize);
    r[63] = static_cast<char>(e.FontStyle);
    put32(r, 64, e.FontColor);
    r[68] = static_cast<char>(e.BackStyle);
    put32(r, 69, e.BackColor);
    put16(r, 73, e.Mutter);
    const Rahmenlinie* borders[] = {&e.Links, &e.Rechts, &e.Oben, &e.Unten};
    // Each border takes 7 bytes: 4 for the colour, 2 for the width and 1 for the style. The four
    // therefore start at 75, 82, 89 and 96.
    for (std::size_t b = 0; b < 4; ++b) {
        put32(r, 75 + 7 * b, borders[b]->Color);
        put16(r, 79 + 7 * b, borders[b]->Width);
        r[81 + 7 * b] = static_cast<char>(borders[b]->Style);
    }
    // The last 256 bytes have two uses, chosen by kind. These three kinds store a filter as 64
    // words of 4 bytes, which is 2048 bits; the others store a length byte and up to 255
    // characters. Either way the record ends at 129 + 256 = 385.
    if (e.Art == kArtSortierung || e.Art == kArtFilter || e.Art == kArtZeilenSpaltenfilter) {
        for (std::size_t w = 0; w < 64; ++w)
            put32(r, 129 + 4 * w, e.Filter.words[w]);
    } else {
        r[129] = static_cast<char>(e.Inhalt.size());
        std::memcpy(r.data() + 130, e.Inhalt.data(), e.Inhalt.size());
    }
    return r;
}

// Builds an element with the initial values of its kind, so that a test sets only the fields it is
// about. The mother is an index into the records as they will be written.
tvformatelement2 element(std::uint8_t kind, int mother)
{
    tvformatelement2 e;
    InitFormatElement(e, kind);
    e.Mutter = static_cast<std::int16_t>(mother);
    return e;
}

TEST_F(LayoutFileTest, OlderBinaryLayoutReads)
{
    tvformatelement2 root = element(kArtDokument, 0);
    tvformatelement2 page = element(kArtSeite, 0);
    page.FontName = "Arial";
    page.Links = {0xFF00, 4, 1};
    page.Inhalt = "{yN}";
    tvformatelement2 sorting = element(kArtSortierung, 1);
    sorting.Sort = 'k';
    ClearSet(sorting.Filter);
    IncludeSetMember(2, sorting.Filter);
    // Member 700 lies far beyond the three classes of the plan. It tests the later words of the
    // filter and matters again when the layout is saved by name.
    IncludeSetMember(700, sorting.Filter);
    tvformatelement2 text = element(kArtTextfeld, 2);
    // 255 characters is the most that the length byte can express and fills the record to its last
    // byte.
    text.Inhalt = std::string(255, 'x');
    text.FontName = "Courier New";
    text.FontStyle = kFontBold;
    text.XPos = -3;
    text.W_art = 0x8003;
    writeFile(dir / "alt.ft", oldRecord(root) + oldRecord(page) + oldRecord(sorting) + oldRecord(text));

    tdruckformat2 layout;
    ScriptedDialogs dialogs;
    ASSERT_TRUE(LoadPrintLayout(plan, layout, dir / "alt.ft"));
    ASSERT_EQ(layout.Count, 3);
    EXPECT_EQ(Mothers(layout), (std::vector<int>{0, 1, 2}));
    // Whole elements are compared, so every field of the record must land in its place. The filler
    // 0x7777 that oldRecord puts at byte 4 must leave no trace in the result.
    EXPECT_EQ(*layout.element(0), root);
    EXPECT_EQ(*layout.element(1), page);
    EXPECT_EQ(*layout.element(2), sorting);
    EXPECT_EQ(*layout.element(3), text);
    EXPECT_EQ(layout.element(3)->Zustand, 0);
    EXPECT_EQ(layout.Name, (dir / "alt.ft").string());

    // Saved, it is an ini file from then on, and the filter keeps what the plan names.
    ASSERT_TRUE(SavePrintLayout(plan, layout, dir / "alt.ft"));
    EXPECT_EQ(readFile(dir / "alt.ft").rfind("[Format]", 0), 0u);
    tdruckformat2 again;
    ASSERT_TRUE(LoadPrintLayout(plan, again, dir / "alt.ft"));
    EXPECT_EQ(again.element(3)->Inhalt, text.Inhalt);
    // The binary form stored numbers and kept 2 and 700. The ini form stores names, and as the
    // plan has no class 700 only 5b survives.
    EXPECT_EQ(CountSetMembers(again.element(2)->Filter, 0, 2047), 1u);
}

TEST_F(LayoutFileTest, OlderBinaryFileStartingBelowTheRootGetsANewRoot)
{
    tvformatelement2 page = element(kArtSeite, 0);
    tvformatelement2 text = element(kArtTextfeld, 0);
    text.Inhalt = "Titel";
    // The first record is a page and not a Dokument, so a root is put in front and both records
    // move up by one: the page from 0 to 1 and the text from 1 to 2.
    writeFile(dir / "seite.ft", oldRecord(page) + oldRecord(text));
    tdruckformat2 layout;
    ScriptedDialogs dialogs;
    ASSERT_TRUE(LoadPrintLayout(plan, layout, dir / "seite.ft"));
    ASSERT_EQ(layout.Count, 2);
    EXPECT_EQ(layout.element(0)->Art, kArtDokument);
    EXPECT_EQ(layout.element(0)->XSizeMax, 2100);
    EXPECT_EQ(layout.element(1)->Art, kArtSeite);
    EXPECT_EQ(layout.element(2)->Inhalt, "Titel");
}

TEST_F(LayoutFileTest, EarliestBinaryFilesAreBroughtUpToDate)
{
    tvformatelement2 root = element(kArtDokument, 0);
    // W_art 0 in the root is the state that loading must turn into 128, the value a new layout
    // has.
    root.W_art = 0;
    tvformatelement2 list = element(kArtListe, 0);
    list.BackStyle = 0;
    list.BackColor = 0xFF;
    tvformatelement2 head = element(kArtSpaltenkopf, 1);
    // Both filters are stored with the same kind and differ in their mother. The one below the
    // column head becomes kArtZeilenSpaltenfilter, while the one below the root stays kArtFilter,
    // so the conversion has to look at the parent.
    tvformatelement2 filter = element(kArtFilter, 2);
    tvformatelement2 plainFilter = element(kArtFilter, 0);
    writeFile(dir / "frueh.ft",
              oldRecord(root) + oldRecord(list) + oldRecord(head) + oldRecord(filter) + oldRecord(plainFilter));
    tdruckformat2 layout;
    ScriptedDialogs dialogs;
    ASSERT_TRUE(LoadPrintLayout(plan, layout, dir / "frueh.ft"));
    EXPECT_EQ(layout.element(0)->W_art, 128);
    EXPECT_EQ(layout.element(1)->BackStyle, 1);
    EXPECT_EQ(layout.element(1)->BackColor, 0xFFFFFFu);
    EXPECT_EQ(layout.element(3)->Art, kArtZeilenSpaltenfilter);
    EXPECT_EQ(layout.element(4)->Art, kArtFilter);
}

TEST_F(LayoutFileTest, BrokenBinaryFilesAreNoLayout)
{
    // Not a whole number of records: the binary reading keeps only a root, and the bytes are
    // no ini text either.
    const std::string whole = oldRecord(element(kArtDokument, 0)) + oldRecord(element(kArtSeite, 0));
    // Two records are 770 bytes; with 7 cut off, 763 is no multiple of 385.
    writeFile(dir / "kaputt.ft", whole.substr(0, whole.size() - 7));
    tdruckformat2 layout = MakeLayout({{kArtSeite, 0}});
    ScriptedDialogs dialogs;
    EXPECT_FALSE(LoadPrintLayout(plan, layout, dir / "kaputt.ft"));
    EXPECT_EQ(layout.element(0), nullptr);
    EXPECT_EQ(layout.Count, 0);
    EXPECT_TRUE(dialogs.messages().empty());

    // Text without any section has no layout count: no layout either.
    writeFile(dir / "text.ft", "irgendein Text\r\n");
    EXPECT_FALSE(LoadPrintLayout(plan, layout, dir / "text.ft"));
    EXPECT_EQ(layout.element(0), nullptr);

    OldFormatRecords old;
    // 500 bytes hold one full record and 115 bytes of a second. The first is not kept as a partial
    // result: count is 0, meaning that the root is the only entry, and records has one element
    // more than count.
    DecodeOldPrintLayout(whole.substr(0, 500), old);
    EXPECT_EQ(old.count, 0);
    ASSERT_EQ(old.records.size(), 1u);
    EXPECT_EQ(old.records[0].Art, kArtDokument);
}

TEST_F(LayoutFileTest, AtMostFourHundredRecordsAreRead)
{
    std::string bytes = oldRecord(element(kArtDokument, 0));
    for (int i = 1; i < 450; ++i)
        bytes += oldRecord(element(kArtTextfeld, 0));
    OldFormatRecords old;
    DecodeOldPrintLayout(bytes, old);
    // The root is one of the 400 records, so the highest index is 399.
    EXPECT_EQ(old.count, 399);
    // The extra byte makes the length 173251, no multiple of 385, yet the file loads. Once 400
    // full records are there, what follows them is not examined, unlike in the short broken file
    // above.
    writeFile(dir / "lang.ft", bytes + "x");
    tdruckformat2 layout;
    ScriptedDialogs dialogs;
    ASSERT_TRUE(LoadPrintLayout(plan, layout, dir / "lang.ft"));
    EXPECT_EQ(layout.Count, 399);
}

TEST(LayoutFileTexts, StyleLettersAndQuotes)
{
    EXPECT_EQ(FormatStyleLetters(0), "");
    // Writing uses the fixed order b, i, u, s whatever the order of the flags, while parsing takes
    // the letters in any order and skips unknown ones.
    EXPECT_EQ(FormatStyleLetters(kFontBold | kFontItalic | kFontUnderline | kFontStrikeOut), "bius");
    EXPECT_EQ(FormatStyleLetters(kFontUnderline | kFontBold), "bu");
    EXPECT_EQ(ParseStyleLetters("ub"), kFontBold | kFontUnderline);
    EXPECT_EQ(ParseStyleLetters("Bold"), 0) << "letters are case-sensitive";
    EXPECT_EQ(ParseStyleLetters("sxi"), kFontStrikeOut | kFontItalic);
    // At most one quote is taken from each end and inner ones stay. This is why text can be saved
    // with unescaped quotes and still read back unchanged. A lone quote gives an empty string and
    // does not count as both ends.
    EXPECT_EQ(StripQuotes("\"a\"b\""), "a\"b");
    EXPECT_EQ(StripQuotes("\""), "");
    EXPECT_EQ(StripQuotes("\"\""), "");
    EXPECT_EQ(StripQuotes("ab"), "ab");
}

} // namespace

namespace {

using testing_support::AllocationFailure;

// Whichever allocation fails, loading ends with a whole layout or with at most the root, and
// saving either writes the file or says that it could not.
TEST_F(LayoutFileTest, ShortageOfMemoryNeverLeavesAHalfLayout)
{
    tdruckformat2 layout = MakeLayout({{kArtSeite, 0}, {kArtSortierung, 1}, {kArtTextfeld, 2}});
    layout.element(3)->Inhalt = std::string(100, 'T');
    layout.element(2)->Sort = 'k';
    ASSERT_TRUE(SavePrintLayout(plan, layout, dir / "voll.ft"));
    ScriptedDialogs dialogs;
    int complete = 0;
    // Moves the point of failure forward in steps of 7 allocations, which samples the load without
    // trying each one. Three complete loads in a row of n show that the failure now lies behind
    // the last allocation; 4000 only keeps the loop from running on.
    for (std::size_t n = 0; n < 4000 && complete < 3; n += 7) {
        tdruckformat2 loaded;
        bool ok;
        {
            // The path is built before the failure is armed, since building it may allocate too.
            // The inner block ends the failure before the expectations run, as their messages need
            // memory.
            const std::filesystem::path file = dir / "voll.ft";
            AllocationFailure failure(n);
            try {
                ok = LoadPrintLayout(plan, loaded, file);
            } catch (const std::bad_alloc&) {
                ADD_FAILURE() << "escaped after " << n;
                ok = false;
            }
        }
        if (ok && loaded.Count == 3) {
            ++complete;
            continue;
        }
        // A load that did not give all three elements must have kept none of them; elements
        // without their daughters would look like a valid layout.
        EXPECT_LE(loaded.Count, 0) << "after " << n << " allocations";
        if (loaded.element(0) != nullptr)
            ExpectWellFormed(loaded);
    }
    EXPECT_EQ(complete, 3) << "the allocations of one load were all tried";
}

TEST_F(LayoutFileTest, ShortageOfMemoryWhileSavingIsReported)
{
    tdruckformat2 layout = MakeLayout({{kArtSeite, 0}});
    ScriptedDialogs dialogs;
    dialogs.answer(platform::Button::Ok, "Zu wenig Arbeitsspeicher!");
    bool ok;
    {
        const std::filesystem::path file = dir / "neu.ft";
        // Armed only around the save, with the path built beforehand, so the shortage falls inside
        // SavePrintLayout. The call has to return false and show the scripted message without
        // letting the exception out.
        AllocationFailure failure(3);
        ok = SavePrintLayout(plan, layout, file);
    }
    EXPECT_FALSE(ok);
    // A save that failed must not leave an empty or partial file behind, which a later load could
    // mistake for the layout.
    EXPECT_FALSE(std::filesystem::exists(dir / "neu.ft"));
}

} // namespace
