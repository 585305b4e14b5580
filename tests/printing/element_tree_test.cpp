/*
 * Checks the editing, sizing and diagram placement of a print layout, a tree kept as a flat list
 * in which an element names its mother by index. MakeLayout turns pairs of kind and mother into
 * elements 1, 2, 3 and so on, with the root at 0. The editing tests compare the complete order and
 * the complete list of mothers, because an insert, delete, move or copy has to renumber the
 * references of elements it does not otherwise touch. The size tests often go on with the same
 * layout, so their steps depend on the order. The diagram tests share the zoom in
 * printingServices().
 */
#include "layout_fixture.h"

#include "printing/element_tree.h"
#include "printing/printing_services.h"

#include <utility>
#include <vector>

using namespace korva;
using namespace layout_fixture;

namespace {

// root; 1 Seite A; 2 Text a1 (under 1); 3 Seite B; 4 Sortierung b1 (under 3); 5 Text b11 (under 4)
tdruckformat2 twoPages()
{
    tdruckformat2 layout = MakeLayout(
        {{kArtSeite, 0}, {kArtTextfeld, 1}, {kArtSeite, 0}, {kArtSortierung, 3}, {kArtTextfeld, 4}});
    const char* tags[] = {"A", "a1", "B", "b1", "b11"};
    // Elements count from 1 because 0 is the root, which gets no tag here; the array counts from
    // 0.
    for (int i = 1; i <= 5; ++i)
        Tag(layout, i, tags[i - 1]);
    return layout;
}

TEST(ElementTree, InsertShiftsElementsAndRaisesMothers)
{
    tdruckformat2 layout = twoPages();
    ASSERT_TRUE(InsertFormatElement(layout, 3, kArtTextfeld));
    Tag(layout, 3, "neu");
    EXPECT_EQ(layout.Count, 6);
    EXPECT_EQ(Tags(layout), (std::vector<std::string>{"A", "a1", "neu", "B", "b1", "b11"}));
    // B moves from 3 to 4 and b1 from 4 to 5, so the mothers of b1 and b11 rise by one. The mother
    // of a1 lies before the gap and stays 1. The new element starts under the root.
    EXPECT_EQ(Mothers(layout), (std::vector<int>{0, 1, 0, 0, 4, 5}));
    ExpectWellFormed(layout);

    ASSERT_TRUE(InsertFormatElement(layout, layout.Count + 1, kArtSeite)); // at the end
    EXPECT_EQ(layout.Count, 7);
    // With 7 elements the position 8 would still append; 9 would leave a gap in the list.
    EXPECT_FALSE(InsertFormatElement(layout, layout.Count + 2, kArtSeite)) << "beyond the end";
    EXPECT_FALSE(InsertFormatElement(layout, 1, kArtDokument)) << "a second Dokument";
    EXPECT_FALSE(InsertFormatElement(layout, 0, kArtSeite)) << "the root is taken";
    EXPECT_FALSE(InsertFormatElement(layout, 1, 11)) << "an unknown kind";
    EXPECT_EQ(layout.Count, 7);
}

TEST(ElementTree, InsertIntoAFullLayoutIsRefused)
{
    tdruckformat2 layout = MakeLayout({});
    // Each round appends just behind the last element. The root does not count towards the limit,
    // so 400 elements fit beside it.
    for (int i = 1; i <= kMaxFormatElements; ++i)
        ASSERT_TRUE(InsertFormatElement(layout, i, kArtTextfeld));
    EXPECT_EQ(layout.Count, 400);
    EXPECT_FALSE(InsertFormatElement(layout, 1, kArtTextfeld));
    EXPECT_EQ(layout.Count, 400);
}

TEST(ElementTree, DeleteSubtreeLeavesNoStaleMother)
{
    tdruckformat2 layout = twoPages();
    // A new element comes in under the root, so b2 gets its mother by hand. It stands behind the
    // granddaughter b11, which makes the subtree of B run from 3 to 6 over two levels.
    InsertFormatElement(layout, 6, kArtTextfeld);
    layout.element(6)->Mutter = 3;
    Tag(layout, 6, "b2");
    InsertFormatElement(layout, 7, kArtTextfeld);
    layout.element(7)->Mutter = 0;
    Tag(layout, 7, "C");
    DeleteElementSubtree(layout, 3); // B with b1, b11 and b2
    EXPECT_EQ(Tags(layout), (std::vector<std::string>{"A", "a1", "C"}));
    // C moves from 7 to 3 and still hangs from the root; no reference to the removed places 3 to 6
    // may remain.
    EXPECT_EQ(Mothers(layout), (std::vector<int>{0, 1, 0}));
    ExpectWellFormed(layout);

    // The return value is the number of elements left. A refused delete returns it unchanged, as
    // the calls for the root and for the missing element 9 show.
    EXPECT_EQ(DeleteFormatElement(layout, 2), 2);
    EXPECT_EQ(Tags(layout), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(DeleteFormatElement(layout, 0), 2) << "the root stays";
    EXPECT_EQ(DeleteFormatElement(layout, 9), 2);

    // A single element with daughters hands them to its mother.
    layout = twoPages();
    // b11 moves from 5 to 4 and pointed at 4, its deleted mother. Left alone it would be its own
    // mother; it goes to B at 3 instead.
    EXPECT_EQ(DeleteFormatElement(layout, 4), 4);
    EXPECT_EQ(Tags(layout), (std::vector<std::string>{"A", "a1", "B", "b11"}));
    EXPECT_EQ(Mothers(layout), (std::vector<int>{0, 1, 0, 3}));
    ExpectWellFormed(layout);
}

TEST(ElementTree, DescendantsAndChildren)
{
    const tdruckformat2 layout = twoPages();
    // The possible ancestor comes first, the element in question second. 5 hangs from 3 by way of
    // 4, so the whole chain of mothers counts, and an element is not its own descendant.
    EXPECT_TRUE(IsElementDescendant(layout, 3, 5));
    EXPECT_TRUE(IsElementDescendant(layout, 0, 5));
    EXPECT_FALSE(IsElementDescendant(layout, 1, 5));
    EXPECT_FALSE(IsElementDescendant(layout, 3, 3));
    EXPECT_FALSE(IsElementDescendant(layout, 5, 3));
    // A subtree ends at its last descendant, which is the element itself without daughters.
    for (const auto& [element, end] : std::vector<std::pair<int, int>>{{0, 5}, {1, 2}, {2, 2}, {3, 5}, {4, 5}, {5, 5}})
        EXPECT_EQ(ElementSubtreeEnd(layout, element), end) << element;
    // The arguments are the mother, the element to search behind, and the kind. Passing the last
    // hit back in walks through the daughters: 0 finds 1, 1 finds 3, and 3 finds nothing more,
    // which is -1.
    EXPECT_EQ(FindChildElement(layout, 0, 0, kArtSeite), 1);
    EXPECT_EQ(FindChildElement(layout, 0, 1, kArtSeite), 3);
    EXPECT_EQ(FindChildElement(layout, 0, 3, kArtSeite), -1);
    // b11 is a text behind 3, but it hangs from 4; only direct daughters are found.
    EXPECT_EQ(FindChildElement(layout, 3, 3, kArtTextfeld), -1);
}

// The position goes in as a place in the old numbering, where Count + 1 means the end, and comes
// back as the index the element finally has. Mothers must stay in front of their daughters, so a
// move may take daughters along or cost an element its mother.
TEST(ElementTree, MoveKeepsDaughtersBehindTheirMother)
{
    struct Case {
        int element;
        int position;
        std::vector<std::string> order;
        std::vector<int> mothers;
        int newIndex;
        const char* what;
    };
    // Moving A to 6 takes a1 along: with both gone from the front, 6 becomes 6 - 2 = 4. The leaf
    // a1 alone lands at 6 - 1 = 5. B moved to 1 leaves b1 and b11 where they are, as they still
    // follow it. b11 moved to 3 stands before b1 and falls to the root.
    const Case cases[] = {
        {3, 1, {"B", "A", "a1", "b1", "b11"}, {0, 0, 2, 1, 4}, 1, "to the front: the daughters stay after it"},
        {1, 6, {"B", "b1", "b11", "A", "a1"}, {0, 1, 2, 0, 4}, 4, "a page with its daughter to the end"},
        {2, 6, {"A", "B", "b1", "b11", "a1"}, {0, 0, 2, 3, 1}, 5, "a leaf to the end keeps its mother"},
        {5, 3, {"A", "a1", "b11", "B", "b1"}, {0, 1, 0, 0, 4}, 3, "before its mother: no mother before it"},
    };
    for (const Case& c : cases) {
        tdruckformat2 layout = twoPages();
        // The call overwrites the position with the new index, so it needs a variable of its own
        // beside the constant case.
        int position = c.position;
        MoveFormatElement(layout, c.element, position);
        EXPECT_EQ(Tags(layout), c.order) << c.what;
        EXPECT_EQ(Mothers(layout), c.mothers) << c.what;
        EXPECT_EQ(position, c.newIndex) << c.what;
        ExpectWellFormed(layout);
    }
}

TEST(ElementTree, CopySubtreeIntoAnotherLayout)
{
    // A page with two texts, the second holding a filter.
    tdruckformat2 source =
        MakeLayout({{kArtSeite, 0}, {kArtTextfeld, 1}, {kArtTextfeld, 1}, {kArtFilter, 3}});
    Tag(source, 2, "eins");
    Tag(source, 3, "zwei");
    // The filled set marks the filter, so that the copy can be seen to carry contents and not only
    // kind and mother.
    FillSet(source.element(4)->Filter);
    tdruckformat2 target = MakeLayout({});
    // The arguments are the source and its element, then the target, the new mother and the
    // position there.
    ASSERT_TRUE(CopyElementSubtree(source, 1, target, 0, 1));
    EXPECT_EQ(target.Count, 4);
    EXPECT_EQ(Mothers(target), (std::vector<int>{0, 1, 1, 3}));
    EXPECT_EQ(target.element(1)->Art, kArtSeite);
    EXPECT_EQ(target.element(3)->Inhalt, "zwei");
    EXPECT_TRUE(IsSetFull(target.element(4)->Filter));
    ExpectWellFormed(target);

    // A position beyond the end appends; the mother may be any earlier element.
    ASSERT_TRUE(CopyElementSubtree(source, 3, target, 1, 99));
    // The copied text lands at 5 under the page at 1. Its filter pointed at 3 in the source and
    // must now point at 5, not at the equal-looking text that is at 3 in the target.
    EXPECT_EQ(Mothers(target), (std::vector<int>{0, 1, 1, 3, 1, 5}));

    // Into the layout itself: the copy goes in front, the original moves up by one, and the
    // copied daughters are appended under the copy.
    ASSERT_TRUE(CopyElementSubtree(source, 1, source, 0, 1));
    EXPECT_EQ(source.Count, 8);
    // 1 is the copied page and 2 the original. The original daughters at 3 to 5 now point at 2, 2
    // and 4; the copied ones at 6 to 8 point at 1, 1 and 7. Reading source while it grows must not
    // copy the copy again.
    EXPECT_EQ(Mothers(source), (std::vector<int>{0, 0, 2, 2, 4, 1, 1, 7}));
    EXPECT_EQ(source.element(7)->Inhalt, "zwei");
    ExpectWellFormed(source);
}

TEST(ElementTree, CopyStopsWhenTheTargetIsFull)
{
    tdruckformat2 source = MakeLayout({{kArtSeite, 0}, {kArtTextfeld, 1}, {kArtTextfeld, 1}});
    tdruckformat2 target = MakeLayout({});
    // This leaves two free places. The page with its two texts needs three and is refused; the
    // single text copied later fits and brings the count to 399.
    for (int i = 1; i <= kMaxFormatElements - 2; ++i)
        ASSERT_TRUE(InsertFormatElement(target, i, kArtSeite));
    Tag(target, 1, "erste");
    const tdruckformat2 before = target;
    EXPECT_FALSE(CopyElementSubtree(source, 1, target, 0, 1));
    EXPECT_EQ(target, before) << "a subtree that does not fit is not copied in part";
    ASSERT_TRUE(CopyElementSubtree(source, 2, target, 1, 2));
    EXPECT_EQ(target.Count, kMaxFormatElements - 1);
    EXPECT_EQ(target.element(1)->Inhalt, "erste");
    EXPECT_EQ(target.element(2)->Mutter, 1);
    ExpectWellFormed(target);
}

TEST(ElementTree, EffectiveMotherAndColumnHeads)
{
    const tdruckformat2 layout = MakeLayout({{kArtSortierung, 0},
                                             {kArtFilter, 1},
                                             {kArtFilter, 2},
                                             {kArtListe, 3},
                                             {kArtSpaltenkopf, 4},
                                             {kArtZeilenkopf, 4},
                                             {kArtSpaltenkopf, 4}});
    // The filters 3 and 2 are passed over on the way up, so the list at 4 belongs to the
    // Sortierung at 1. Without filters the direct mother is the answer, here the root.
    EXPECT_EQ(GetEffectiveMother(layout, 4), 1);
    EXPECT_EQ(GetEffectiveMother(layout, 1), 0);
    // The row head at 6 stands between the two column heads and must not end the search.
    EXPECT_EQ(CollectColumnHeaders(layout, 4), (std::vector<int>{5, 7}));
    EXPECT_TRUE(CollectColumnHeaders(layout, 1).empty());
}

TEST(ElementSizes, FitScalesTowardsTheFarEdge)
{
    tdruckformat2 layout = MakeLayout({{kArtSeite, 0}, {kArtTextfeld, 1}});
    tvformatelement2& text = *layout.element(2);
    text.XPos = 100;
    text.XSizeMax = 900;
    text.XSizeMin = 800;
    // The far edge is 100 + 900 = 1000 and has to come down to 500, a factor of 0.5. The size
    // becomes 450 and the position 50. The minimum of 800 is not halved to 400 but lowered to the
    // new maximum of 450.
    FitElementWidth(layout, 2, 500);
    EXPECT_EQ(text.XSizeMax, 450);
    EXPECT_EQ(text.XPos, 50);
    EXPECT_EQ(text.XSizeMin, 450);

    text.YPos = 0;
    text.YSizeMax = 5;
    FitElementHeight(layout, 2, 1);
    EXPECT_EQ(text.YSizeMax, 1) << "never below 1";
    EXPECT_EQ(text.YPos, 0);

    // Halves round to even: 3 * 0.5 = 1.5 -> 2, 5 * 0.5 = 2.5 -> 2.
    text.XPos = 3;
    text.XSizeMax = 3;
    FitElementWidth(layout, 2, 3);
    EXPECT_EQ(text.XSizeMax, 2);
    text.XPos = 5;
    text.XSizeMax = 5;
    FitElementWidth(layout, 2, 5);
    EXPECT_EQ(text.XSizeMax, 2);
    // The position is what the rounded size leaves over, 5 - 2 = 3, so the far edge meets the
    // limit exactly. Halving and rounding the position by itself would give 2.
    EXPECT_EQ(text.XPos, 3);
}

TEST(ElementSizes, FitRecursesIntoDaughters)
{
    tdruckformat2 layout = MakeLayout({{kArtSeite, 0}, {kArtSeite, 1}, {kArtTextfeld, 2}});
    layout.element(1)->XSizeMax = 1000;
    layout.element(2)->XSizeMax = 1000;
    layout.element(3)->XSizeMax = 1000;
    // The call names the inner page only; the text below it has to follow from 1000 to 600 without
    // a call of its own.
    FitElementWidth(layout, 2, 600);
    EXPECT_EQ(layout.element(2)->XSizeMax, 600);
    EXPECT_EQ(layout.element(3)->XSizeMax, 600) << "the text no longer fits its mother";
}

TEST(ElementSizes, IgnoringLimitsExemptsAnElement)
{
    tdruckformat2 layout = MakeLayout({{kArtSeite, 0}, {kArtTextfeld, 1}});
    tvformatelement2& text = *layout.element(2);
    // The flag is added to the bits already set. It lifts the limit in both directions, and
    // neither fitting the element itself nor constraining it through its mother may then change
    // its size.
    text.W_art |= kWartBegrenzungMissachten;
    text.XSizeMax = 5000;
    EXPECT_EQ(MaxElementWidth(layout, 2), 10000);
    EXPECT_EQ(MaxElementHeight(layout, 2), 10000);
    FitElementWidth(layout, 2, 100);
    EXPECT_EQ(text.XSizeMax, 5000);
    ConstrainElementWidths(layout, 1);
    EXPECT_EQ(text.XSizeMax, 5000);
}

TEST(ElementSizes, ConstrainKeepsDaughtersInsideAndSizesFilters)
{
    tdruckformat2 layout = MakeLayout({{kArtSeite, 0}, {kArtFilter, 1}, {kArtTextfeld, 1}});
    tvformatelement2& page = *layout.element(1);
    page.XSizeMax = 1000;
    page.YSizeMax = 800;
    // Position and trailing space get values other than 0 so that their reset shows. A filter
    // takes the full extent of its mother and keeps no offset of its own.
    layout.element(2)->XPos = 40;
    layout.element(2)->XNach = 7;
    layout.element(3)->XSizeMax = 1200;
    ConstrainElementWidths(layout, 2);
    EXPECT_EQ(layout.element(2)->XSizeMax, 1000);
    EXPECT_EQ(layout.element(2)->XSizeMin, 1000);
    EXPECT_EQ(layout.element(2)->XPos, 0);
    EXPECT_EQ(layout.element(2)->XNach, 0);
    ConstrainElementHeights(layout, 2);
    EXPECT_EQ(layout.element(2)->YSizeMax, 800);
    EXPECT_EQ(layout.element(2)->YPos, 0);
    // Called for the page, the function works on its daughters: the text of 1200 is cut to the
    // page's 1000.
    ConstrainElementWidths(layout, 1);
    EXPECT_EQ(layout.element(3)->XSizeMax, 1000);
}

TEST(ElementSizes, AMotherWithoutExtentKeepsItsDaughterInsideAtZero)
{
    tdruckformat2 layout = MakeLayout({{kArtSeite, 0}, {kArtTextfeld, 1}});
    tvformatelement2& text = *layout.element(2);
    // With position 5 and size 490 the far edge is 495. A mother of 300 gives 490 * 300 / 495 =
    // 296.97, rounded 297, and the position 300 - 297 = 3. A mother of 1 gives the size 1 at 0,
    // and a mother of 0 must end at zero for both.
    struct Case {
        int mother;
        int wantPos, wantSize;
    } const cases[] = {{0, 0, 0}, {1, 0, 1}, {300, 3, 297}}; // shrunk in proportion, right-aligned
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mother);
        // The call below changes position and sizes, so they are set again for each mother.
        text.XPos = 5;
        text.XSizeMin = text.XSizeMax = 490;
        layout.element(1)->XSizeMax = static_cast<std::int16_t>(c.mother);
        ConstrainElementWidths(layout, 1);
        EXPECT_EQ(text.XPos, c.wantPos);
        EXPECT_EQ(text.XSizeMax, c.wantSize);
        EXPECT_LE(text.XSizeMin, text.XSizeMax);
    }
}

// A box with content but no width or height is found wherever it stands, the layout's last
// element too, and the search from an element on starts there.
TEST(ElementSizes, ABoxWithoutRoomIsFoundAtEveryPlaceUpToTheLastElement)
{
    // The index 0 in found means that nothing was found; the direction is then not compared.
    // Element 2 without width is missed when the search starts at 3, and a start at 6, behind the
    // last element, finds nothing.
    struct Case {
        int narrow;   // the element given no width (0: none)
        int low;      // the element given no height (0: none)
        int from;
        int found;
        bool vertical;
    } const cases[] = {
        {0, 0, 1, 0, false}, {2, 0, 1, 2, false}, {3, 0, 1, 3, false}, {5, 0, 1, 5, false},
        {0, 5, 1, 5, true},  {2, 0, 3, 0, false}, {5, 0, 5, 5, false}, {5, 0, 6, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.narrow) + "/" + std::to_string(c.low) + " from " + std::to_string(c.from));
        tdruckformat2 layout = twoPages();
        // All boxes get room and the texts get content first, so that the one extent set to 0
        // below is the only thing to find.
        for (int i = 1; i <= layout.Count; ++i) {
            tvformatelement2& e = *layout.element(i);
            e.XSizeMin = e.XSizeMax = 500;
            e.YSizeMin = e.YSizeMax = 500;
            if (e.Art == kArtTextfeld)
                e.Inhalt = "Text";
        }
        if (c.narrow)
            layout.element(c.narrow)->XSizeMin = layout.element(c.narrow)->XSizeMax = 0;
        if (c.low)
            layout.element(c.low)->YSizeMin = layout.element(c.low)->YSizeMax = 0;
        const ElementWithoutRoom found = FindElementWithoutRoom(layout, c.from);
        EXPECT_EQ(found.index, c.found);
        if (c.found) {
            EXPECT_EQ(found.vertical, c.vertical);
        }
    }
}

TEST(ElementSizes, ListsShareTheirWidthWithTheirColumnHeads)
{
    // 1 Seite 1000 wide; 2 Liste 300 wide with 3 Spaltenkopf at 0, 400 wide, and its cell 4.
    tdruckformat2 layout =
        MakeLayout({{kArtSeite, 0}, {kArtListe, 1}, {kArtSpaltenkopf, 2}, {kArtTabellenfeld, 3}, {kArtZeilenkopf, 2}});
    layout.element(1)->XSizeMax = 1000;
    layout.element(2)->XPos = 100;
    layout.element(2)->XSizeMax = 300;
    layout.element(3)->XSizeMax = 400;
    layout.element(5)->YPos = 10;
    layout.element(5)->YSizeMax = 50;
    // The list and its column heads share what is available to the list's mother (the page
    // may grow to the root's 2100).
    EXPECT_EQ(MaxElementWidth(layout, 3), 2100 - 100 - 300);
    // Both widths come to 1700, so the terms are written out: the column head loses the position
    // and width of the list, 100 and 300, and the list those of the column head, 0 and 400.
    EXPECT_EQ(MaxElementWidth(layout, 2), 2100 - 0 - 400);
    EXPECT_EQ(MaxElementWidth(layout, 1), 2100);
    EXPECT_EQ(MaxElementHeight(layout, 4), 60) << "a list's cell is as high as its row head";

    // A column head narrowed makes its cell follow.
    layout.element(4)->XSizeMax = 400;
    FitElementWidth(layout, 3, 200);
    EXPECT_EQ(layout.element(3)->XSizeMax, 200);
    EXPECT_EQ(layout.element(4)->XSizeMax, 200);

    // A lower row head makes the cells under every column head follow.
    layout.element(4)->YSizeMax = 90;
    FitElementHeight(layout, 5, 40);
    // The far edge of the row head, 10 + 50 = 60, comes down to 40: 50 * 40 / 60 = 33.3, rounded
    // 33. The cell follows to 40, the edge of the row head and not its bare height.
    EXPECT_EQ(layout.element(5)->YSizeMax, 33);
    EXPECT_EQ(layout.element(4)->YSizeMax, 40);
}

TEST(ElementDiagram, BoxesNestAndDoNotOverlap)
{
    // The zoom is shared by whatever uses printingServices(), so it has to be set before the boxes
    // are computed and set back at the end.
    printingServices().DiagramZoom = 0.1;
    tdruckformat2 layout = MakeLayout({{kArtSeite, 0}, {kArtSeite, 0}, {kArtTextfeld, 1}});
    // Two fixed pages at the same spot: the second is moved off the first.
    for (int i : {1, 2}) {
        layout.element(i)->XBezug = 0;
        layout.element(i)->YBezug = 0;
        layout.element(i)->XPos = 100;
        layout.element(i)->YPos = 100;
    }
    int right = 0;
    int bottom = 0;
    LayoutDiagramSubtree(layout, 0, right, bottom);
    const tvformatelement2& first = *layout.element(1);
    const tvformatelement2& second = *layout.element(2);
    EXPECT_EQ(first.BildX, 10);
    EXPECT_EQ(first.BildY, 10);
    // Its own position would give 10 and 10 like the first page; it is moved by 8 to the right and
    // 10 down.
    EXPECT_EQ(second.BildX, 18);
    EXPECT_EQ(second.BildY, 20);
    EXPECT_EQ(first.BildBreite, 100); // 1000 * 0.1
    EXPECT_GE(layout.element(0)->BildBreite, 210);
    // The extent handed back must reach past the second page's right edge by at least 8.
    EXPECT_GE(right, second.BildX + second.BildBreite + 8);
    // A failed EXPECT does not leave the test, so the zoom is set back even then. An ASSERT above
    // this line could skip it.
    printingServices().DiagramZoom = 0.2;
}

TEST(ElementDiagram, TablePartsSitAroundTheCell)
{
    printingServices().DiagramZoom = 0.1;
    tdruckformat2 layout =
        MakeLayout({{kArtTabelle, 0}, {kArtZeilenkopf, 1}, {kArtSpaltenkopf, 1}, {kArtTabellenfeld, 1}});
    int right = 0;
    int bottom = 0;
    LayoutDiagramSubtree(layout, 0, right, bottom);
    const tvformatelement2& table = *layout.element(1);
    const tvformatelement2& rowHead = *layout.element(2);
    const tvformatelement2& columnHead = *layout.element(3);
    const tvformatelement2& cell = *layout.element(4);
    EXPECT_EQ(columnHead.BildX, cell.BildX) << "the cell stands under its column head";
    EXPECT_EQ(rowHead.BildY, cell.BildY) << "and beside its row head";
    EXPECT_GT(columnHead.BildX, rowHead.BildX);
    EXPECT_GT(rowHead.BildY, columnHead.BildY);
    // The table is sized from its parts: 30 beyond the right edge of the column head and 20 beyond
    // the lower edge of the row head.
    EXPECT_EQ(table.BildBreite, columnHead.BildX + columnHead.BildBreite + 30);
    EXPECT_EQ(table.BildHoehe, rowHead.BildY + rowHead.BildHoehe + 20);
    printingServices().DiagramZoom = 0.2;
}

} // namespace
