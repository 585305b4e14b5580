/*
 * Checks the layout model on small layouts built in memory: the values a new element or root
 * starts with, what clearing and freeing leave behind, font copying, and which kind may stand
 * under which mother. A layout is a numbered list of elements with the root at index 0, and a
 * child names its mother by index, which is what the second number in the MakeLayout lists gives.
 * New roots read their size from the page metrics in printingServices(), which the tests share, so
 * a test that changes them puts the defaults back. The last test concerns the subjects of a plan
 * rather than a layout.
 */
#include "layout_fixture.h"

#include "plandata/tdaten2.h"
#include "printing/printing_services.h"

using namespace korva;
using namespace layout_fixture;

namespace {

// One row of expected defaults per kind. A single width and height are enough because a new
// element has equal minimum and maximum sizes. The Dokument kind has no row here, since its size
// comes from the page metrics and is checked with the new root.
struct KindDefaultsCase {
    std::uint8_t kind;
    std::uint16_t wart;
    int width;
    int height;
    int xBezug;
    int yBezug;
    int posBezug;
    // True expects every member in the filter, false expects none; a new element does not start
    // with a partly filled set.
    bool fullFilter;
};

TEST(PrintLayoutModel, NewElementsTakeTheDefaultsOfTheirKind)
{
    SetDefaultPageMetrics();
    const KindDefaultsCase cases[] = {
        {kArtSeite, 11, 1000, 1000, 0, 1, 0, false},
        {kArtSortierung, 7, 1000, 1000, 0, 1, 0, true},
        {kArtListe, 7, 200, 60, 0, 1, 0, false},
        {kArtTabelle, 7, 200, 60, 0, 1, 0, false},
        {kArtSpaltenkopf, 0, 200, 60, 1, 0, 2, false},
        {kArtZeilenkopf, 0, 200, 60, 0, 1, 8, false},
        {kArtTabellenfeld, 0, 200, 60, 0, 0, 10, false},
        {kArtTextfeld, 3, 200, 60, 1, 0, 10, false},
        {kArtFilter, 5, 0, 0, 0, 1, 0, true},
        {kArtZeilenSpaltenfilter, 4, 0, 0, 0, 0, 0, false},
    };
    for (const KindDefaultsCase& c : cases) {
        // The expectations below do not name their row, so the trace adds the kind to a failure
        // message.
        SCOPED_TRACE(ElementKindName(c.kind));
        tvformatelement2 e;
        // The element is given a state and a text first, so that the test fails if
        // InitFormatElement only fills in missing values instead of resetting what an element held
        // before.
        e.Zustand = 5;
        e.Inhalt = "alt";
        InitFormatElement(e, c.kind);
        EXPECT_EQ(e.W_art, c.wart);
        EXPECT_EQ(e.XSizeMin, c.width);
        EXPECT_EQ(e.XSizeMax, c.width);
        EXPECT_EQ(e.YSizeMin, c.height);
        EXPECT_EQ(e.YSizeMax, c.height);
        EXPECT_EQ(e.XPos, 0);
        EXPECT_EQ(e.YPos, 0);
        EXPECT_EQ(e.XBezug, c.xBezug);
        EXPECT_EQ(e.YBezug, c.yBezug);
        EXPECT_EQ(e.PosBezug, c.posBezug);
        // Both checks are needed: a partly filled set is neither full nor empty, so testing one
        // side alone would let it pass for one of the two expectations.
        EXPECT_EQ(IsSetFull(e.Filter), c.fullFilter);
        EXPECT_EQ(IsSetEmpty(e.Filter), !c.fullFilter);
        // Common to every kind.
        EXPECT_EQ(e.Sort, '-');
        EXPECT_TRUE(e.Aufsteigend);
        EXPECT_EQ(e.FontName, "Arial");
        EXPECT_EQ(e.FontSize, 12);
        EXPECT_EQ(e.FontStyle, 0);
        EXPECT_EQ(e.BackStyle, 1);
        EXPECT_EQ(e.BackColor, 0xFFFFFFu);
        EXPECT_EQ(e.Zustand, 0);
        EXPECT_TRUE(e.Inhalt.empty());
        EXPECT_EQ(e.Unten, Rahmenlinie{});
    }
}

// The root takes its position from the offsets and its size from the whole paper, 2100 by 2970,
// without subtracting the offsets. Count stays 0 because it does not include the root.
TEST(PrintLayoutModel, NewRootTakesThePageMetrics)
{
    SetDefaultPageMetrics();
    tdruckformat2 layout;
    ASSERT_TRUE(NewPrintLayout(layout));
    const tvformatelement2& root = *layout.element(0);
    EXPECT_EQ(root.Art, kArtDokument);
    EXPECT_EQ(root.W_art, 128);
    EXPECT_EQ(root.XPos, 50);
    EXPECT_EQ(root.YPos, 100);
    EXPECT_EQ(root.XSizeMax, 2100);
    EXPECT_EQ(root.YSizeMax, 2970);
    EXPECT_EQ(root.XSizeMin, 2100);
    EXPECT_EQ(layout.Count, 0);

    // The metrics are read when NewPrintLayout runs, so the change shows only in a root made
    // afterwards. Calling it again on the same layout replaces the old root's values, here with
    // 2970 by 2100 and an offset of 42.
    printingServices().PageMetrics.PaperWidth = 2970;
    printingServices().PageMetrics.PaperHeight = 2100;
    printingServices().PageMetrics.OffsetX = 42;
    ASSERT_TRUE(NewPrintLayout(layout));
    EXPECT_EQ(layout.element(0)->XSizeMax, 2970);
    EXPECT_EQ(layout.element(0)->YSizeMax, 2100);
    EXPECT_EQ(layout.element(0)->XPos, 42);
    // The metrics outlive this test, and another one reading them would otherwise get the
    // landscape paper.
    SetDefaultPageMetrics();
}

TEST(PrintLayoutModel, FreeingAndClearingLayouts)
{
    tdruckformat2 layout = MakeLayout({{kArtSeite, 0}, {kArtTextfeld, 1}});
    layout.Name = "a.ft";
    // Clearing drops the name and the elements from 1 upwards but keeps the root, so the layout
    // can be filled again; FreePrintLayout removes the root as well, after which element(0) is
    // null.
    ClearPrintLayoutKeepRoot(layout);
    EXPECT_EQ(layout.Count, 0);
    EXPECT_TRUE(layout.Name.empty());
    EXPECT_NE(layout.element(0), nullptr);
    EXPECT_EQ(layout.element(1), nullptr);
    FreePrintLayout(layout);
    EXPECT_EQ(layout.element(0), nullptr);
}

TEST(PrintLayoutModel, CopyElementFontCopiesOnlyTheFont)
{
    tdruckformat2 layout = MakeLayout({{kArtTextfeld, 0}, {kArtTextfeld, 0}});
    tvformatelement2& source = *layout.element(1);
    source.FontName = "Courier";
    source.FontSize = 9;
    source.FontStyle = kFontBold | kFontItalic;
    source.FontColor = 0xFF;
    source.Inhalt = "Quelle";
    // The source index comes first, the target second. The target's text stays empty, which shows
    // that "Quelle" was not carried over with the font.
    CopyElementFont(1, 2, layout);
    const tvformatelement2& target = *layout.element(2);
    EXPECT_EQ(target.FontName, "Courier");
    EXPECT_EQ(target.FontSize, 9);
    EXPECT_EQ(target.FontStyle, kFontBold | kFontItalic);
    EXPECT_EQ(target.FontColor, 0xFFu);
    EXPECT_TRUE(target.Inhalt.empty());

    // The root is never a font source.
    layout.element(0)->FontName = "Root";
    // The call with source 0 is ignored without an error: element 2 keeps the Courier it received
    // from element 1.
    CopyElementFont(0, 2, layout);
    EXPECT_EQ(layout.element(2)->FontName, "Courier");
}

// Permission depends on more than the mother's own kind. Elements 5 and 7 are both column heads,
// but 5 belongs to a list and 7 to a table: a cell may stay under 5 and not under 7, while a
// row/column filter may be added under 7 and not under 5.
TEST(PrintLayoutModel, NestingRules)
{
    // 1 Seite, 2 Sortierung under it, 3 Filter under the sorting, 4 Liste under the root,
    // 5 Spaltenkopf of the list, 6 Tabelle, 7 Spaltenkopf of the table, 8 Zeilenkopf of the
    // table, 9 Textfeld, 10 Filter under the text field, 11 Zeilen/Spaltenfilter under 8.
    const tdruckformat2 layout = MakeLayout({{kArtSeite, 0},
                                             {kArtSortierung, 1},
                                             {kArtFilter, 2},
                                             {kArtListe, 0},
                                             {kArtSpaltenkopf, 4},
                                             {kArtTabelle, 0},
                                             {kArtSpaltenkopf, 6},
                                             {kArtZeilenkopf, 6},
                                             {kArtTextfeld, 0},
                                             {kArtFilter, 9},
                                             {kArtZeilenSpaltenfilter, 8}});
    struct Case {
        // An index into the layout above, whereas kind is an element kind. The last row's 11 is
        // therefore an unknown kind and has nothing to do with element 11.
        int mother;
        std::uint8_t kind;
        // True asks whether a new element may be added, false whether an existing one may stay
        // there. Table column heads, row heads and cells are refused as new in these rows but
        // accepted as existing ones under a suitable mother.
        bool anew;
        bool allowed;
        const char* what;
    };
    const Case cases[] = {
        {0, kArtDokument, true, false, "never a second Dokument"},
        {0, kArtSeite, true, true, "page under the root"},
        {3, kArtListe, true, true, "list under a filter under a sorting"},
        {5, kArtListe, true, false, "list under a column head"},
        {4, kArtSpaltenkopf, true, true, "column head added to a list"},
        {6, kArtSpaltenkopf, true, false, "column head of a table only by the wizard"},
        {6, kArtSpaltenkopf, false, true, "column head of a table may stay"},
        {4, kArtZeilenkopf, true, false, "row heads are never added by hand"},
        {4, kArtZeilenkopf, false, true, "row head may stay in its list"},
        {6, kArtTabellenfeld, true, false, "no cell is added anew"},
        {6, kArtTabellenfeld, false, true, "cell may stay in its table"},
        {5, kArtTabellenfeld, false, true, "cell may stay under a list's column head"},
        {7, kArtTabellenfeld, false, false, "not under a table's column head"},
        {11, kArtTextfeld, true, false, "no text under a row/column filter"},
        {8, kArtTextfeld, true, true, "text under a row head"},
        {9, kArtFilter, true, true, "filter under a text field"},
        {4, kArtFilter, true, false, "no plain filter under a list"},
        {10, kArtFilter, true, true, "filter under a filter under a text field"},
        {8, kArtZeilenSpaltenfilter, true, true, "row/column filter under a row head"},
        {7, kArtZeilenSpaltenfilter, true, true, "row/column filter under a table's column head"},
        {5, kArtZeilenSpaltenfilter, true, false, "not under a list's column head"},
        {0, 11, true, false, "unknown kind"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CanPlaceElementKind(layout, c.mother, c.kind, c.anew), c.allowed) << c.what;
}

TEST(PrintLayoutModel, SubjectGroups)
{
    tdaten2 plan;
    ASSERT_TRUE(AddSubject(plan, "Ph"));
    ASSERT_TRUE(AddSubject(plan, "NW"));
    // Subject 1 is put into group 2 and reports it. The test sets no group for subject 2, which
    // comes out as its own number, also 2, so both count as the same group. Number 0 stands for no
    // subject and gives 0.
    plan.subject(1)->Fachgruppe = 2;
    EXPECT_EQ(GetSubjectGroup(plan, 1), 2u);
    EXPECT_EQ(GetSubjectGroup(plan, 2), 2u);
    EXPECT_EQ(GetSubjectGroup(plan, 0), 0u);
}

} // namespace
