/*
 * Checks the translation of layout fields between short codes such as {kk} and readable words, and
 * the tables and loop rules behind it. One table lists code and word forms side by side and runs
 * them through TranslateFieldCodes in the directions that apply. The word tables are then walked
 * directly, since both the sizes and the prefix matching depend on their end mark. The remaining
 * tests build small layouts, set sort letters on their elements and compare the letters and
 * context code the loops give; that context code then decides which standard contents fit.
 */
#include "layout_fixture.h"

#include "printing/field_codes.h"

using namespace korva;
using namespace layout_fixture;

namespace {

// Which way a case is checked: code form to word form, back, or both.
enum class Way { Both, ToWords, ToCodes };

// Cases marked with a single direction lose text on the way, so the reverse call could not restore
// the input. For example, {kkx} becomes {Klasse:Kürzel}, and translating that back yields {kk}
// without the x.
TEST(FieldCodes, ConversionBetweenCodesAndWords)
{
    struct Case {
        Way way;
        const char* code;
        const char* words;
        const char* what;
    };
    // Umlauts are single bytes written as hex escapes. Where the next character is itself a hex
    // digit, the literal is split, because "\xDC3" would be read as one longer escape; hence
    // "\xDC" "3n".
    const Case cases[] = {
        {Way::Both, "{kln}", "{Klasse:Klassenleiter:Name}", "a path of three steps"},
        {Way::Both, "Text {kk} mehr", "Text {Klasse:K\xFCrzel} mehr", "plain text around a field"},
        {Way::Both, "{l\xDC" "3n}", "{Lehrer:Schl\xFCssel:3:Name}", "a key number"},
        {Way::Both, "{lwabc}", "{Lehrer:Schl\xFCsselwert:abc}", "a key name keeps the rest"},
        {Way::Both, "{?=}", "{Wenn:Gleich:}", "a comparison"},
        {Way::Both, "{?*}a{~}b{|}x{/}y{!}", "{Wenn:Und:}a{2.Term}b{Bed.Ende}x{Sonst}y{Ende}", "condition words"},
        {Way::Both, "{k}", "{Klasse:}", "a field that stops early"},
        {Way::Both, "{yEBitte Datum eingeben}", "{System:Eingebbarer TextBitte Datum eingeben}", "a prompt"},
        {Way::Both, "{yzt}", "{System:Datum:Wochentag:}", "nested tables"},
        {Way::Both, "{VlX}", "{Vertretung:Abw. Lehrer:Abwesenheit:}", "substitution words"},
        {Way::Both, "{k\xFC}", "{Klasse:istL\xFC" "ckenklasse}", "a letter beyond ASCII"},
        {Way::Both, "{l\xE4}", "{Lehrer:Gewicht-Sp\xE4t-}", "another one"},
        {Way::Both, "{rg}", "{Raum:Gr\xF6\xDF" "e}", "umlauts in words"},
        {Way::Both, "a}b", "a}b", "a closing brace alone stays"},
        {Way::Both, "ohne Felder", "ohne Felder", "no field"},
        {Way::Both, "{}", "{}", "an empty field"},
        {Way::ToCodes, "{}", "{Unbekannt}", "a word no table holds"},
        {Way::ToWords, "{q}", "{}", "a letter no table holds"},
        {Way::ToWords, "{kq}", "{}", "an unknown step empties the whole field"},
        {Way::ToCodes, "{kk}", "{Klasse:K\xFCrzelx}", "the rest after a final word is dropped"},
        {Way::ToWords, "{kkx}", "{Klasse:K\xFCrzel}", "the rest after a final letter is dropped"},
        {Way::ToWords, "a{b", "ab", "an unbalanced brace disappears"},
        {Way::ToCodes, "ab", "a{b", "an unbalanced brace disappears (to codes)"},
        {Way::ToWords, "{kk}{", "{Klasse:K\xFCrzel}", "a brace at the end disappears"},
        {Way::ToWords, "{k{k}", "{}", "the first closing brace ends the field"},
        {Way::ToWords, "}{kk}", "}{Klasse:K\xFCrzel}", "a closing brace before a field"},
        {Way::ToWords, "{l\xDC" "12}", "{Lehrer:Schl\xFCssel:12:}", "a key number without its word"},
        {Way::ToCodes, "{l\xDC" "12n}", "{Lehrer:Schl\xFCssel:12Name}", "the colon after the number may be missing"},
    };
    for (const Case& c : cases) {
        if (c.way != Way::ToCodes) {
            // The second argument picks the direction: true turns codes into words, false turns
            // words into codes.
            EXPECT_EQ(TranslateFieldCodes(c.code, true), c.words) << c.what;
        }
        if (c.way != Way::ToWords) {
            EXPECT_EQ(TranslateFieldCodes(c.words, false), c.code) << c.what;
        }
    }
}

TEST(FieldCodes, WordTablesHaveTheirSizes)
{
    // Pairs of a state and the number of words its table holds, not counting the end entry. The
    // states have gaps, for instance between 15 and 22.
    const std::pair<int, int> sizes[] = {{0, 31}, {1, 30}, {2, 54}, {3, 7},  {4, 14},  {5, 23},  {6, 7},  {7, 18},
                                         {8, 7},  {9, 33}, {10, 9}, {11, 8}, {12, 7},  {13, 2},  {14, 14}, {15, 4},
                                         {22, 7}, {23, 4}, {26, 3}, {27, 3}, {28, 4},  {29, 2},  {43, 3}, {44, 2}};
    for (const auto& [state, size] : sizes) {
        const SelectionWord* table = FieldWordTable(state);
        // Has to stop the test on null, because the loop below reads through the pointer.
        ASSERT_NE(table, nullptr) << state;
        int n = 0;
        // The table carries no length; the entry with kTableEndLetter is the only stop.
        while (table[n].letter != kTableEndLetter)
            ++n;
        EXPECT_EQ(n, size) << "state " << state;
    }
    // States without a table, including negative ones, must give null and not a neighbouring
    // table.
    for (int state : {16, 17, 21, 200, 254, 255, -1})
        EXPECT_EQ(FieldWordTable(state), nullptr) << state;
}

TEST(FieldCodes, MatchWordPrefixRemovesTheMatchedWord)
{
    std::string text = "Klassenleiter2:Name";
    // The result counts from 1 so that 0 can mean no match; the table entry is therefore at
    // position - 1. The matched word, here "Klassenleiter2:", is cut from the text in place, and
    // without a match the text stays as it was.
    const int position = MatchWordPrefix(FieldWordTable(1), text);
    ASSERT_EQ(position, 6);
    EXPECT_EQ(FieldWordTable(1)[position - 1].letter, 'L'); // "Klassenleiter:" does not start the text
    EXPECT_EQ(text, "Name");
    std::string other = "Xyz";
    EXPECT_EQ(MatchWordPrefix(FieldWordTable(1), other), 0);
    EXPECT_EQ(other, "Xyz");
    EXPECT_EQ(MatchWordPrefix(nullptr, other), 0);
}

class LoopLettersTest : public ::testing::Test {
protected:
    // Elements count from 1 in the order given to MakeLayout, where the second number of a pair is
    // the parent's index and 0 means top level. Sort letters belong to the current layout, so they
    // must be set again after it is replaced.
    void setSort(int index, char sort) { layout.element(index)->Sort = sort; }
    tdruckformat2 layout;
};

TEST_F(LoopLettersTest, TextUnderNestedSortings)
{
    layout = MakeLayout({{kArtSortierung, 0}, {kArtSortierung, 1}, {kArtTextfeld, 2}});
    setSort(1, 't');
    setSort(2, 'r');
    // The inner sorting's r comes before the outer t, and l is added although neither sorting runs
    // over it. The context code below names just the innermost sorting, r.
    EXPECT_EQ(GetAllowedFieldLetters(layout, 3, false), "=<>*+yrtl");
    EXPECT_EQ(GetLoopContextCode(layout, 3), "0r");
}

TEST_F(LoopLettersTest, CellOfATable)
{
    // 1 Tabelle, 2 Zeilenkopf over days, 3 Spaltenkopf over classes, 4 Tabellenfeld, 5 text in it.
    layout = MakeLayout({{kArtTabelle, 0}, {kArtZeilenkopf, 1}, {kArtSpaltenkopf, 1}, {kArtTabellenfeld, 1},
                         {kArtTextfeld, 4}});
    setSort(2, 't');
    setSort(3, 'k');
    EXPECT_EQ(GetAllowedFieldLetters(layout, 4, false), "=<>*+vrxtsyatkl");
    // With the last argument true the list shrinks to the two heads' own letters t and k beside
    // the fixed ones, and V replaces v.
    EXPECT_EQ(GetAllowedFieldLetters(layout, 4, true), "=<>*+Vytk");
    EXPECT_EQ(GetLoopContextCode(layout, 5), "v");
    // A sorting above the table makes the cell's context "v" and its letter.
    layout = MakeLayout({{kArtSortierung, 0}, {kArtTabelle, 1}, {kArtTabellenfeld, 2}});
    setSort(1, 'l');
    EXPECT_EQ(GetLoopContextCode(layout, 3), "vl");
}

TEST_F(LoopLettersTest, CellUnderAListColumnHead)
{
    // 1 Liste, 2 Zeilenkopf over teachers, 3 Spaltenkopf over periods, 4 its Tabellenfeld.
    layout = MakeLayout({{kArtListe, 0}, {kArtZeilenkopf, 1}, {kArtSpaltenkopf, 1}, {kArtTabellenfeld, 3}});
    setSort(2, 'l');
    setSort(3, 's');
    EXPECT_EQ(GetAllowedFieldLetters(layout, 4, false), "=<>*+vxtsyls");
    EXPECT_EQ(GetAllowedFieldLetters(layout, 4, true), "=<>*+VyTls");
    // The cell takes its context from the row head (l), although its parent is the column head;
    // the column head itself reports its own letter s.
    EXPECT_EQ(GetLoopContextCode(layout, 4), "0l");
    EXPECT_EQ(GetLoopContextCode(layout, 3), "0s");
}

TEST_F(LoopLettersTest, NoLoopGivesSystemWordsOnly)
{
    layout = MakeLayout({{kArtSeite, 0}, {kArtTextfeld, 1}});
    EXPECT_EQ(GetAllowedFieldLetters(layout, 2, false), "=<>*+y");
    EXPECT_EQ(GetLoopContextCode(layout, 2), "y");
    // Context "y" means no loop at all, which rules out the whole list of standard contents. An
    // empty context does the opposite: the test below accepts "Fach" for it.
    for (int i = 1; i <= kStandardContentCount; ++i)
        EXPECT_FALSE(StandardContentFits(StandardContentAt(i), "y")) << StandardContentAt(i).name;
}

TEST(StandardContents, LookupAndFit)
{
    // Positions count from 1 and 0 means not found. The & is part of the stored name and has to be
    // given in its exact place.
    EXPECT_EQ(FindStandardContent("&Klassenleiter"), 16);
    EXPECT_EQ(std::string(StandardContentAt(16).content), "{kln}");
    EXPECT_EQ(FindStandardContent("Klassen&k\xFCrzel"), 15);
    EXPECT_EQ(FindStandardContent("Unbekannt"), 0);
    const StandardContent& subject = StandardContentAt(FindStandardContent("Fach"));
    // The first character of the context matters as well as the letter: "Fach" fits a class
    // context in a table cell (vk) but not under a plain class loop (0k).
    EXPECT_TRUE(StandardContentFits(subject, "vk"));
    EXPECT_TRUE(StandardContentFits(subject, ""));
    EXPECT_FALSE(StandardContentFits(subject, "0k"));
    EXPECT_TRUE(StandardContentFits(StandardContentAt(FindStandardContent("Tag-kurz")), "0t"));
}

} // namespace
