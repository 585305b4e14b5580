// The layout editor's decisions without its window: cut, copy and paste of units, navigation,
// new elements with their companions, the property setters, the diagram's mouse edits, and
// saving under the layout's own name.
#include "layout_fixture.h"

#include "printing/element_tree.h"
#include "printing/field_codes.h"
#include "printing/layout_diagram_logic.h"
#include "printing/layout_editor_logic.h"
#include "printing/layout_file.h"
#include "printing/page_renderer.h"
#include "printing/print_run.h"
#include "printing/recording_canvas.h"
#include "printing/printing_services.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace korva;
using namespace layout_fixture;
using testing_support::ScriptedDialogs;
using testing_support::TempDir;

namespace {

// The kinds of elements 1 to Count in their stored order. The root, element 0, is left out.
std::vector<int> Kinds(const tdruckformat2& layout)
{
    std::vector<int> kinds;
    for (int i = 1; i <= layout.Count; ++i)
        kinds.push_back(layout.element(i)->Art);
    return kinds;
}

// Gives each test the same ten-element layout, whose numbers the tests use directly. A change to
// the tree in SetUp shifts those numbers throughout.
class LayoutEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDefaultPageMetrics();
        // 1 Seite, 2 Liste (3 Zeilenkopf, 4 Spaltenkopf, 5 Tabellenfeld), 6 Tabelle (7 Spaltenkopf,
        // 8 Zeilenkopf, 9 Tabellenfeld), 10 Textfeld.
        editor.layout() = MakeLayout({{kArtSeite, 0},
                                      {kArtListe, 1},
                                      {kArtZeilenkopf, 2},
                                      {kArtSpaltenkopf, 2},
                                      {kArtTabellenfeld, 4},
                                      {kArtTabelle, 1},
                                      {kArtSpaltenkopf, 6},
                                      {kArtZeilenkopf, 6},
                                      {kArtTabellenfeld, 6},
                                      {kArtTextfeld, 1}});
    }
    // Declared before the editor because members are constructed in order and the editor is handed
    // the plan.
    tdaten2 plan;
    LayoutEditorLogic editor{plan, false};
};

} // namespace

TEST_F(LayoutEditorTest, ANewEditorHoldsARootAndNoClipboard)
{
    LayoutEditorLogic fresh(plan, false);
    ASSERT_NE(fresh.layout().element(0), nullptr);
    EXPECT_EQ(fresh.layout().Count, 0);
    EXPECT_EQ(fresh.clipboard().Count, 0);
    EXPECT_FALSE(fresh.modified());
    EXPECT_EQ(fresh.title(), "Bearbeitung des Druckformats  ");
    EXPECT_EQ(fresh.header(), "Eigenschaften von Dokument (0)");
    EXPECT_FALSE(fresh.canPasteDaughter());
    EXPECT_TRUE(fresh.needsFileName());
}

TEST_F(LayoutEditorTest, TablePartsAndListRowHeadsTravelWithTheirUnit)
{
    // A list's column head 4 forms a unit with its cell 5 and can travel alone, while its row head
    // 3 stands for the whole list 2. In a table each part stands for the table 6.
    const std::pair<int, int> cases[] = {{3, 2}, {4, 4}, {5, 4}, {7, 6}, {8, 6}, {9, 6}, {10, 10}, {0, 0}};
    for (const auto& [element, unit] : cases)
        EXPECT_EQ(editor.unitOf(element), unit) << element;
}

// Element 3 belongs to unit 2, so elements 2 to 5 leave together and six of the ten remain. The
// copied list hangs from the clipboard's own root, hence mother 0.
TEST_F(LayoutEditorTest, CuttingARowHeadTakesTheWholeList)
{
    editor.select(3);
    editor.cutOrCopy(true);
    EXPECT_TRUE(editor.modified());
    EXPECT_EQ(Kinds(editor.clipboard()), (std::vector<int>{kArtListe, kArtZeilenkopf, kArtSpaltenkopf, kArtTabellenfeld}));
    EXPECT_EQ(editor.clipboard().element(1)->Mutter, 0);
    EXPECT_EQ(Kinds(editor.layout()), (std::vector<int>{1, 4, 5, 6, 7, 8}));
    EXPECT_EQ(editor.current(), 2); // the Tabelle moved into the list's place
    ExpectWellFormed(editor.layout());
}

// Copying from cell 9 takes the table's four elements and moves the selection to the table itself.
// Pasting after 10 starts at 11, pasting before that one adds four more, and 10 + 4 + 4 gives 18.
// The clipboard keeps its four, so a paste does not use it up.
TEST_F(LayoutEditorTest, CopyLeavesTheLayoutAndPasteCanRepeat)
{
    const tdruckformat2 before = editor.layout();
    editor.select(9);
    editor.cutOrCopy(false);
    EXPECT_FALSE(editor.modified());
    EXPECT_EQ(editor.layout(), before);
    EXPECT_EQ(editor.current(), 6);
    EXPECT_EQ(editor.clipboard().Count, 4);
    editor.select(10);
    ASSERT_TRUE(editor.pasteSister(true));
    EXPECT_EQ(editor.current(), 11);
    ASSERT_TRUE(editor.pasteSister(false));
    EXPECT_EQ(editor.layout().Count, 18);
    EXPECT_EQ(editor.clipboard().Count, 4);
    EXPECT_TRUE(editor.modified());
    ExpectWellFormed(editor.layout());
}

TEST_F(LayoutEditorTest, PastesTheNestingRulesOrTheSizeRefuse)
{
    editor.select(4); // a column head of the list
    editor.cutOrCopy(false);
    // A sister of the page would hang from the root, which may not hold a column head.
    editor.select(1);
    EXPECT_FALSE(editor.pasteSister(true)); // a Spaltenkopf needs a Liste
    editor.select(0);
    EXPECT_FALSE(editor.pasteSister(true)); // no sister of the root
    EXPECT_FALSE(editor.modified());

    // 390 elements and a clipboard of 11 are refused; 10 pass the size check.
    for (int clip : {11, 10}) {
        LayoutEditorLogic big(plan, false);
        std::initializer_list<std::pair<std::uint8_t, int>> none{};
        big.layout() = MakeLayout(none);
        // The clipboard unit is one page with clip - 1 text fields below it, so that a single
        // selection copies exactly clip elements.
        ASSERT_TRUE(InsertFormatElement(big.layout(), 1, kArtSeite));
        for (int i = 2; i <= clip; ++i) {
            ASSERT_TRUE(InsertFormatElement(big.layout(), i, kArtTextfeld));
            big.layout().element(i)->Mutter = 1;
        }
        big.select(1);
        big.cutOrCopy(false);
        ASSERT_EQ(big.clipboard().Count, clip);
        // The filling pages are appended at the end with the root as their place, which leaves the
        // unit at the front untouched.
        while (big.layout().Count < 390)
            ASSERT_TRUE(InsertFormatElement(big.layout(), big.layout().Count + 1, kArtSeite));
        big.select(1);
        // A layout ends at 400 elements: 390 + 10 just fits, 390 + 11 does not. A refused paste
        // must leave the count at 390 and not insert the part that would fit.
        EXPECT_EQ(big.pasteSister(true), clip == 10) << clip;
        EXPECT_EQ(big.layout().Count, clip == 10 ? 400 : 390);
    }
}

TEST_F(LayoutEditorTest, StepButtonsFindMotherSistersAndFirstDaughter)
{
    struct Case {
        int from;
        EditorStep step;
        int to;
    };
    // HigherLevel goes down the tree to the first daughter and LowerLevel goes back to the mother,
    // so 2 leads to 3 and 5 to 4. Previous and Next stay among sisters: 6 has 2 before it and 10
    // after it, skipping the parts in between. The result is -1 where there is no such element.
    const Case cases[] = {
        {0, EditorStep::HigherLevel, 1}, {0, EditorStep::LowerLevel, -1}, {0, EditorStep::Next, -1},
        {6, EditorStep::Previous, 2},    {6, EditorStep::Next, 10},       {2, EditorStep::Previous, -1},
        {10, EditorStep::HigherLevel, -1}, {5, EditorStep::LowerLevel, 4}, {2, EditorStep::HigherLevel, 3},
    };
    for (const Case& c : cases) {
        editor.select(c.from);
        EXPECT_EQ(editor.stepTarget(c.step), c.to) << c.from << " step " << int(c.step);
    }
}

// The pair holds the new element's number and its mother. Before takes over the number of the
// selected element, After the number right behind it, and a daughter is appended at Count + 1,
// here 11. The root has no sisters, so Before gives an empty result.
TEST_F(LayoutEditorTest, NewElementsGoWhereTheMenuSays)
{
    editor.select(0);
    EXPECT_EQ(editor.newElementPlace(NewElementPlace::Daughter), (std::pair{11, 0}));
    EXPECT_FALSE(editor.newElementPlace(NewElementPlace::Before).has_value());
    editor.select(6);
    EXPECT_EQ(editor.newElementPlace(NewElementPlace::Before), (std::pair{6, 1}));
    EXPECT_EQ(editor.newElementPlace(NewElementPlace::After), (std::pair{7, 1}));
    EXPECT_EQ(editor.newElementPlace(NewElementPlace::Daughter), (std::pair{11, 6}));
}

TEST(NewElementDialog, OffersTheKindsTheMotherMayHold)
{
    const tdruckformat2 layout = MakeLayout({{kArtListe, 0}, {kArtZeilenkopf, 1}});
    const auto names = [&](int mother) {
        std::vector<std::string> result;
        for (auto k : InsertableKinds(layout, mother))
            result.push_back(ElementKindName(k));
        return result;
    };
    EXPECT_EQ(names(0), (std::vector<std::string>{"Seite", "Sortierung", "Liste", "Tabelle", "Textfeld", "Filter"}));
    EXPECT_EQ(names(2), (std::vector<std::string>{"Textfeld", "Zeilen/Spaltenfilter"}));
    // The list already has its row head, and no second one is offered.
    EXPECT_EQ(names(1), (std::vector<std::string>{"Spaltenkopf", "Textfeld"}));
}

TEST(NewElementDialog, ATableComesWithItsThreeCompanions)
{
    tdruckformat2 layout = MakeLayout({{kArtSeite, 0}, {kArtSortierung, 1}, {kArtTextfeld, 2}, {kArtTextfeld, 2}, {kArtTextfeld, 2}});
    layout.element(2)->FontSize = 17;
    // The table takes number 5 and its three parts 6 to 8 with mother 5. The text field that was 5
    // moves to 9 and keeps its mother 2. The font size 17 of mother 2 reaches the table and its
    // parts alike.
    ASSERT_TRUE(InsertNewElement(layout, 5, 2, kArtTabelle));
    EXPECT_EQ(Kinds(layout), (std::vector<int>{1, 2, 8, 8, 4, 5, 6, 7, 8}));
    EXPECT_EQ(Mothers(layout), (std::vector<int>{0, 1, 2, 2, 2, 5, 5, 5, 2}));
    for (int i = 5; i <= 8; ++i)
        EXPECT_EQ(layout.element(i)->FontSize, 17) << i;
    ExpectWellFormed(layout);
}

// At 398 elements the table alone would fit, but with its three parts it would reach 402. The
// insertion is refused as a whole, which the comparison with the earlier copy proves.
TEST(NewElementDialog, AFullLayoutTakesNoTableAndNoPartOfIt)
{
    tdruckformat2 layout = MakeLayout({{kArtSeite, 0}});
    while (layout.Count < 398)
        ASSERT_TRUE(InsertFormatElement(layout, layout.Count + 1, kArtSeite));
    const tdruckformat2 before = layout;
    EXPECT_FALSE(InsertNewElement(layout, 2, 1, kArtTabelle));
    EXPECT_EQ(layout, before);
    EXPECT_FALSE(InsertNewElement(layout, 2, 1, 0)); // nothing chosen
}

TEST(NewElementDialog, FiltersTakeTheirMothersSizeOrLetter)
{
    tdruckformat2 layout = MakeLayout({{kArtListe, 0}, {kArtZeilenkopf, 1}, {kArtSeite, 0}});
    layout.element(2)->Sort = 'k';
    layout.element(3)->XSizeMax = 1500;
    layout.element(3)->YSizeMax = 900;
    // A filter below a row head copies its letter and has no size of its own.
    ASSERT_TRUE(InsertNewElement(layout, 3, 2, kArtZeilenSpaltenfilter));
    EXPECT_EQ(layout.element(3)->Sort, 'k');
    EXPECT_EQ(layout.element(3)->XSizeMax, 0);
    EXPECT_EQ(layout.element(3)->YSizeMin, 0);
    // The first insertion pushed the page from 3 to 4, so the page is now the mother and 5 the new
    // place. The filter takes the page's extent of 1500 by 900, and the width goes into its
    // minimum too.
    ASSERT_TRUE(InsertNewElement(layout, 5, 4, kArtFilter));
    EXPECT_EQ(layout.element(5)->XSizeMin, 1500);
    EXPECT_EQ(layout.element(5)->YSizeMax, 900);
}

// The bound set last wins and pulls the other along: a minimum of 300 lifts the maximum from 200
// to 300, then a maximum of 50 lowers the minimum from 300 to 50.
TEST_F(LayoutEditorTest, SizeSettersKeepMinimumAndMaximumInOrder)
{
    editor.select(10); // Textfeld
    tvformatelement2& e = *editor.currentElement();
    e.XSizeMin = 100;
    e.XSizeMax = 200;
    editor.SetMinWidth(300);
    EXPECT_EQ(e.XSizeMax, 300);
    editor.SetMaxWidth(50);
    EXPECT_EQ(e.XSizeMin, 50);
    e.YSizeMin = 100;
    e.YSizeMax = 200;
    editor.SetMaxHeight(80);
    EXPECT_EQ(e.YSizeMin, 80);
    EXPECT_TRUE(editor.modified());
    // Values beyond the 16-bit fields stop at their end instead of wrapping.
    editor.SetXPos(40000);
    EXPECT_EQ(e.XPos, 32767);
    // One centimetre is 100 units, so 5000 cm would be 500000 and is held at the 16-bit end, while
    // 1.234 cm gives 123.
    EXPECT_EQ(TenthsFromCm(5000.0), 32767);
    EXPECT_EQ(TenthsFromCm(-5000.0), -32768);
    EXPECT_EQ(TenthsFromCm(1.234), 123);
}

TEST_F(LayoutEditorTest, ACellsHeightAndPositionHoldForTheWholeListRow)
{
    tdruckformat2& l = editor.layout();
    // A second column head with its cell under the list.
    ASSERT_TRUE(InsertFormatElement(l, 6, kArtSpaltenkopf));
    l.element(6)->Mutter = 2;
    ASSERT_TRUE(InsertFormatElement(l, 7, kArtTabellenfeld));
    l.element(7)->Mutter = 6;
    // Only cell 5 is selected, yet cell 7 under the other column head must follow, because the
    // cells of a list row share one height and position. The minimum height also sets the maximum.
    editor.select(5);
    editor.SetMinHeight(123);
    editor.SetYPos(45);
    for (int cell : {5, 7}) {
        EXPECT_EQ(l.element(cell)->YSizeMin, 123) << cell;
        EXPECT_EQ(l.element(cell)->YSizeMax, 123) << cell;
        EXPECT_EQ(l.element(cell)->YPos, 45) << cell;
    }
}

TEST_F(LayoutEditorTest, FieldsShownFollowKindAndReference)
{
    // The result is a snapshot, so it has to be fetched again after the reference of the element
    // changes.
    SizeFieldsShown text = SizeFieldsOf(editor.layout(), 10);
    EXPECT_TRUE(text.position && text.minWidth && text.maxWidth && text.maxHeight && text.references && text.alignment);
    SizeFieldsShown head = SizeFieldsOf(editor.layout(), 4);
    EXPECT_TRUE(head.position && head.maxWidth && head.alignment);
    EXPECT_FALSE(head.references || head.maxHeight || head.distances);
    editor.layout().element(10)->XBezug = kBezugGesamt;
    text = SizeFieldsOf(editor.layout(), 10);
    EXPECT_FALSE(text.minWidth || text.maxWidth);
    // With the width field hidden the minimum carries the maximum along.
    editor.select(10);
    editor.SetMinWidth(77);
    EXPECT_EQ(editor.currentElement()->XSizeMax, 77);
}

TEST_F(LayoutEditorTest, IgnoringTheBoundsAllowsNegativePositions)
{
    editor.select(10);
    EXPECT_EQ(ComputeEditLimits(editor.layout(), 10).xMin, 0);
    editor.setFlag(kWartBegrenzungMissachten, true);
    const EditLimits l = ComputeEditLimits(editor.layout(), 10);
    // Positions count in tenths of a millimetre, distances in centimetres: 10000 tenths are 1000
    // mm, which is 100 cm.
    EXPECT_EQ(l.xMin, -10000);
    EXPECT_EQ(l.distanceRightMax, 100); // 10000 tenths of a millimetre
    EXPECT_TRUE(FlagBoxShown(editor.layout(), 10, kWartBegrenzungMissachten));
    EXPECT_FALSE(FlagBoxShown(editor.layout(), 10, kWartMehrspaltig));
    EXPECT_TRUE(FlagBoxShown(editor.layout(), 9, kWartBreiteAnpassen));
    EXPECT_FALSE(FlagBoxShown(editor.layout(), 5, kWartBreiteAnpassen)); // a list's cell
}

TEST_F(LayoutEditorTest, TextIsStoredInCodeFormAndBordersAllAtOnce)
{
    editor.select(10);
    // The text is typed with readable field names but stored with short codes, and textWords turns
    // the codes back into names.
    editor.setText("Schule {System:Schulname}");
    EXPECT_EQ(editor.currentElement()->Inhalt, "Schule {yN}");
    EXPECT_EQ(editor.textWords(), "Schule {System:Schulname}");
    Rahmenlinie line{0x0000FF, 5, 2};
    // One side starts with a different line, so that a setter which skipped it would be noticed.
    editor.currentElement()->Rechts = Rahmenlinie{1, 9, 1};
    editor.setBorder(BorderSide::All, line);
    for (const Rahmenlinie* b : {&editor.currentElement()->Links, &editor.currentElement()->Rechts,
                                 &editor.currentElement()->Oben, &editor.currentElement()->Unten})
        EXPECT_EQ(*b, line);
    // A line of width 0 draws nothing, while width 1 still gets a full pixel.
    EXPECT_EQ(BorderPenPixels(96, 3), 2);
    EXPECT_EQ(BorderPenPixels(96, 0), 0);
    EXPECT_EQ(BorderPenPixels(96, 1), 1);
}

TEST_F(LayoutEditorTest, SaveWritesTheLayoutsOwnFileNotTheSharedName)
{
    TempDir dir;
    const auto own = dir / "eigenes.ft";
    const auto other = dir / "anderes.ft";
    ASSERT_TRUE(editor.saveAs(own));
    EXPECT_FALSE(editor.needsFileName());
    // A print command of the main window opens another layout meanwhile.
    printingServices().CurrentLayoutFileName = other.string();
    editor.select(10);
    editor.setText("Neu");
    ASSERT_TRUE(editor.save());
    EXPECT_FALSE(editor.modified());
    EXPECT_FALSE(std::filesystem::exists(other));
    LayoutEditorLogic reopened(plan, false);
    ASSERT_TRUE(reopened.open(own));
    EXPECT_EQ(reopened.layout().element(10)->Inhalt, "Neu");
    EXPECT_EQ(reopened.fileName(), own);
    EXPECT_NE(reopened.title().find("eigenes.ft"), std::string::npos);
}

// Answering No to the retry question makes the open fail for good. The comparison copy is taken
// after the text change, so it covers the unsaved edit, and a failed open must not take over the
// file name either.
TEST_F(LayoutEditorTest, AFileThatIsNoLayoutLeavesTheEditedOneAlone)
{
    TempDir dir;
    ScriptedDialogs dialogs;
    dialogs.answer(platform::Button::No, "Wiederholen ??");
    editor.select(10);
    editor.setText("ungespeichert");
    const tdruckformat2 before = editor.layout();
    EXPECT_FALSE(editor.open(dir / "fehlt.ft"));
    EXPECT_EQ(editor.layout(), before);
    EXPECT_TRUE(editor.modified());
    EXPECT_TRUE(editor.needsFileName());
}

// Adds computed boxes to the layout of the base fixture. The Bild fields hold the result of the
// last ComputeDiagramBoxes, so a test that replaces the layout or changes its geometry has to
// compute them again before it relies on them.
class DiagramTest : public LayoutEditorTest {
protected:
    void SetUp() override
    {
        // The base SetUp must come first because it builds the layout, and the zoom must be set
        // before the boxes are computed from it. At 0.1 one pixel stands for ten layout units.
        LayoutEditorTest::SetUp();
        printingServices().DiagramZoom = 0.1;
        ComputeDiagramBoxes(editor.layout());
    }
    const tvformatelement2& box(int i) { return *editor.layout().element(i); }
    int midX(int i) { return box(i).BildX + box(i).BildBreite / 2; }
    int midY(int i) { return box(i).BildY + box(i).BildHoehe / 2; }
};

TEST_F(DiagramTest, ClicksHitTheInnermostBox)
{
    EXPECT_EQ(DiagramElementAt(editor.layout(), midX(10), midY(10)), 10);
    // No box covers the corner of the diagram, so the click falls through to the root.
    EXPECT_EQ(DiagramElementAt(editor.layout(), 0, 0), 0);
    EXPECT_GE(DiagramImageWidth(editor.layout()), box(1).BildX + box(1).BildBreite);
}

TEST_F(DiagramTest, ZonesOfTheCurrentBox)
{
    editor.select(10);
    const tvformatelement2& b = box(10);
    EXPECT_EQ(DiagramHoverMode(editor.layout(), 0, midX(10), midY(10)), 0); // the root: no zones
    EXPECT_EQ(DiagramHoverMode(editor.layout(), 10, b.BildX, midY(10)), kDiagramLeft);
    // One pixel beyond the box still counts as its right edge, so the zones reach slightly past
    // the frame.
    EXPECT_EQ(DiagramHoverMode(editor.layout(), 10, b.BildX + b.BildBreite + 1, midY(10)), kDiagramRight);
    EXPECT_EQ(DiagramHoverMode(editor.layout(), 10, midX(10), b.BildY + 1), kDiagramTop);
    // With this reference the left edge no longer sets a position, so it stops being a zone that
    // can be dragged.
    editor.layout().element(10)->XBezug = kBezugGesamt;
    EXPECT_NE(DiagramHoverMode(editor.layout(), 10, b.BildX, midY(10)), kDiagramLeft);
}

TEST_F(DiagramTest, DraggingTheLeftEdgeSetsThePosition)
{
    editor.layout() = MakeLayout({{kArtSeite, 0}, {kArtTextfeld, 1}});
    tvformatelement2& e = *editor.layout().element(2);
    // Measured from the start of the mother, the left edge of the box is what XPos describes.
    e.XBezug = kBezugVonAnfang;
    ComputeDiagramBoxes(editor.layout());
    editor.select(2);
    const int start = e.BildX;
    const int y = e.BildY + e.BildHoehe / 2;
    // The drag receives just the layout, while the release receives the editor and can therefore
    // mark the layout as modified. A drag that ends with the old value must not mark it.
    DiagramDragTo(editor.layout(), 2, kDiagramDragging | kDiagramLeft, start - 3, y);
    DiagramRelease(editor, kDiagramDragging | kDiagramLeft, start - 3, y);
    EXPECT_EQ(e.XPos, 0); // a small drag of a box at 0 keeps it there
    EXPECT_FALSE(editor.modified());
    ComputeDiagramBoxes(editor.layout());
    const int mother = editor.layout().element(1)->BildX;
    // The position is relative to the mother's left edge: 30 pixels at zoom 0.1 are 300 units.
    DiagramDragTo(editor.layout(), 2, kDiagramDragging | kDiagramLeft, mother + 30, y);
    DiagramRelease(editor, kDiagramDragging | kDiagramLeft, mother + 30, y);
    EXPECT_EQ(e.XPos, 300);
    EXPECT_TRUE(editor.modified());
}

// The right edge of a text field of width 200 dragged past its left edge: the mouse stops at
// the left edge, the field keeps no negative width, and its output ends on one sheet.
TEST_F(DiagramTest, DraggingAnEdgePastTheOppositeOneStopsThereAndTheOutputNamesTheField)
{
    editor.layout() = MakeLayout({{kArtSeite, 0}, {kArtTextfeld, 1}});
    tvformatelement2& e = *editor.layout().element(2);
    e.Inhalt = "Vertretungsplan";
    ComputeDiagramBoxes(editor.layout());
    editor.select(2);
    const tvformatelement2& page = *editor.layout().element(1);
    struct Case {
        int mode;
        int x, y;         // where the mouse is taken
        int wantX, wantY; // where it is kept
    };
    const int left = e.BildX, top = e.BildY;
    // Each edge stops at the opposite edge of the box and leaves the other coordinate alone. The
    // position edge is held inside the mother's box in both directions, so a mouse 40 pixels below
    // the page comes back to its bottom.
    const Case cases[] = {
        {kDiagramRight, left - 50, top + 5, left, top + 5},
        {kDiagramBottom, left + 5, top - 50, left + 5, top},
        {kDiagramMinWidth, left - 1, top + 5, left, top + 5},
        {kDiagramLeft, -20, page.BildY + page.BildHoehe + 40, page.BildX, page.BildY + page.BildHoehe}, // the mother's box
        {kDiagramWhole, -20, -20, 0, 0}, // a box being dropped may go anywhere in the diagram
    };
    for (const Case& c : cases) {
        const DiagramBounds bounds = DiagramDragBounds(editor.layout(), 2, kDiagramDragging | c.mode);
        int x = c.x, y = c.y;
        bounds.confine(x, y);
        EXPECT_EQ(x, c.wantX) << c.mode;
        EXPECT_EQ(y, c.wantY) << c.mode;
    }
    int x = left - 50, y = top + 5;
    // confine changes x and y in place, so the drag below ends exactly on the left edge and gives
    // width 0. The minimum follows the maximum down to 0.
    DiagramDragBounds(editor.layout(), 2, kDiagramDragging | kDiagramRight).confine(x, y);
    DiagramDragTo(editor.layout(), 2, kDiagramDragging | kDiagramRight, x, y);
    DiagramRelease(editor, kDiagramDragging | kDiagramRight, x, y);
    EXPECT_EQ(e.XSizeMax, 0);
    EXPECT_EQ(e.XSizeMin, 0);
    // A size typed or handed over below 0 stops at 0 as well.
    editor.SetMaxWidth(-200);
    editor.SetMaxHeight(-60);
    editor.SetMinWidth(-1);
    EXPECT_EQ(e.XSizeMax, 0);
    EXPECT_EQ(e.YSizeMax, 0);
    EXPECT_EQ(e.XSizeMin, 0);
    // This flag asks for a repeat when the room is too small, which a field of width 0 could
    // request on sheet after sheet. The output has to stop by the first sheet and name the field
    // by kind and number.
    e.W_art = kWartWiederholtFallsZuKlein;
    PrintRun run{plan};
    RecordingCanvas canvas;
    const SheetOutputResult result = OutputLayoutSheets(run, canvas, editor.layout(), 50);
    EXPECT_LE(result.sheets, 1);
    EXPECT_NE(result.message.find("Textfeld (2)"), std::string::npos) << result.message;
}

TEST_F(DiagramTest, DroppingIntoABoxThatMayNotHoldItChangesNothing)
{
    // The Textfeld dropped onto the table's Spaltenkopf would be allowed; onto the list's
    // cell too; the list itself dropped onto its own cell is not.
    editor.select(2);
    // Cell 5 hangs from column head 4, which hangs from list 2, so the drop would make the list
    // its own ancestor.
    const tdruckformat2 before = editor.layout();
    DiagramRelease(editor, kDiagramDragging | kDiagramWhole, midX(5), midY(5));
    EXPECT_EQ(editor.layout(), before);
    EXPECT_FALSE(editor.modified());
}

TEST(LayoutEditorLists, SelectionTypesAndSpecialFiltersOfTheProgram)
{
    // Both programs offer 23 types beginning with the empty choice, but the texts differ by
    // program, as the entry at index 8 shows.
    const auto timetable = OfferedSelectionTypes(false);
    const auto substitution = OfferedSelectionTypes(true);
    ASSERT_EQ(timetable.size(), 23u);
    EXPECT_EQ(timetable.front(), "(-----)");
    EXPECT_EQ(timetable[2], "Stunde");
    EXPECT_EQ(timetable.back(), "Teilschule");
    ASSERT_EQ(substitution.size(), 23u);
    EXPECT_EQ(substitution[8], "Abw. Klasse");
    // What is shown and what is kept for a letter are separate answers: for 'Z' the two values
    // differ, and for 'l' nothing is shown.
    EXPECT_EQ(SpecialFiltersFor('k').kept, kFilterKlassenstufe);
    EXPECT_EQ(SpecialFiltersFor('Z').shown, kFilterTageswechsel);
    EXPECT_EQ(SpecialFiltersFor('Z').kept, 14);
    EXPECT_EQ(SpecialFiltersFor('l').shown, 0);
}
