/*
 * Renders small layouts onto a recording canvas and compares the recorded texts, positions, fonts,
 * colours and rectangles. A layout is built from pairs of element kind and parent index; element 0
 * is the root and the listed elements count from 1. Tests usually size the root with sheet(),
 * place children with box(), set special fields and then render. Progress from one sheet to the
 * next is kept in the layout and the PrintRun, not in the renderer.
 */
#include "printing/page_renderer.h"

#include "coupled_plan_fixture.h"
#include "layout_fixture.h"
#include "printing/element_tree.h"
#include "printing/layout_fitting.h"
#include "printing/recording_canvas.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace korva;
using layout_fixture::MakeLayout;

class PageRendering : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The sheet tests expect the classes in this order, and the colour test addresses 5b as
        // class 2.
        for (const char* k : {"5a", "5b", "5c"})
            f.klasse(k);
        f.teacher("MUE");
        f.subject("D");
    }

    // A root of 2000 x height at the sheet's corner.
    void sheet(tdruckformat2& layout, int height)
    {
        // Equal minimum and maximum sizes fix the sheet, so a test can work out exactly what fits.
        // The run state is reset last, once the root has its final size.
        tvformatelement2& root = *layout.element(0);
        root.XPos = root.YPos = 0;
        root.XSizeMin = root.XSizeMax = 2000;
        root.YSizeMin = root.YSizeMax = static_cast<std::int16_t>(height);
        ResetElementRunState(layout, 0);
    }

    // Without minHeight the height is fixed; with it the element may end up anywhere between
    // minHeight and height. Call this before setting flags, references or a background, because it
    // overwrites them.
    static void box(tvformatelement2& e, int x, int y, int width, int height, int minHeight = 0)
    {
        e.XPos = static_cast<std::int16_t>(x);
        e.YPos = static_cast<std::int16_t>(y);
        e.XSizeMin = e.XSizeMax = static_cast<std::int16_t>(width);
        e.YSizeMax = static_cast<std::int16_t>(height);
        e.YSizeMin = static_cast<std::int16_t>(minHeight ? minHeight : height);
        e.XNach = e.YNach = 0;
        e.XBezug = e.YBezug = kBezugVonAnfang;
        e.W_art = 0;
        e.BackStyle = kBackNone;
    }

    // The texts of each sheet until the layout is finished (at most `limit` sheets).
    std::vector<std::vector<std::string>> sheets(tdruckformat2& layout, int limit = 10)
    {
        std::vector<std::vector<std::string>> result;
        // One run serves all the sheets, while the canvas and renderer are new for each, so
        // texts() holds one sheet only. The limit stops a layout that never reports finished; the
        // caller's check of the sheet count then fails instead of the test hanging.
        PrintRun run{f.plan()};
        bool finished = false;
        while (!finished && static_cast<int>(result.size()) < limit) {
            RecordingCanvas canvas;
            PageRenderer renderer(run, canvas, layout);
            renderer.RenderFormatPage(finished);
            result.push_back(canvas.texts());
        }
        return result;
    }

    testing_support::CoupledPlan f;
};

// A heading on every sheet, then one text per class flowing down; the class that does not fit
// starts the next sheet.
TEST_F(PageRendering, SortingContinuesOnTheNextSheetUnderARepeatedHeading)
{
    tdruckformat2 layout = MakeLayout({{kArtTextfeld, 0}, {kArtSortierung, 0}, {kArtTextfeld, 2}});
    // The heading takes 0 to 100 and leaves 250 for the sorting. Two classes of 100 end at 300; a
    // third would end at 400, past 350, and moves to the next sheet.
    sheet(layout, 350);
    tvformatelement2& heading = *layout.element(1);
    box(heading, 0, 0, 1000, 100);
    heading.Inhalt = "Klassen";
    heading.W_art = kWartWiederholtFallsMutter;
    tvformatelement2& sorting = *layout.element(2);
    // May shrink from 400 to 100, so it can use the 250 left under the heading. With a fixed
    // height of 400 it could not fit on this sheet at all.
    box(sorting, 0, 0, 1000, 400, 100);
    sorting.Sort = 'k';
    sorting.YBezug = kBezugVorgaenger;
    sorting.W_art = kWartWiederholtFallsZuKlein;
    FillSet(sorting.Filter);
    tvformatelement2& name = *layout.element(3);
    box(name, 0, 0, 1000, 100);
    name.Inhalt = "Klasse {kk}";
    // Keeps a class name from being printed in part at the lower edge.
    name.W_art = kWartNurFallsVollstaendig;
    const auto got = sheets(layout);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], (std::vector<std::string>{"Klassen", "Klasse 5a", "Klasse 5b"}));
    EXPECT_EQ(got[1], (std::vector<std::string>{"Klassen", "Klasse 5c"}));
    EXPECT_EQ(layout.element(0)->Zustand, 2); // the sheets drawn
}

TEST_F(PageRendering, SortingWithoutMembersIsFinishedAtOnce)
{
    tdruckformat2 layout = MakeLayout({{kArtSortierung, 0}, {kArtTextfeld, 1}});
    sheet(layout, 2000);
    box(*layout.element(1), 0, 0, 1000, 400);
    layout.element(1)->Sort = 'r'; // the plan has no rooms
    layout.element(1)->YBezug = kBezugVorgaenger;
    layout.element(1)->W_art = kWartWiederholtFallsZuKlein;
    box(*layout.element(2), 0, 0, 1000, 100);
    layout.element(2)->Inhalt = "Raum";
    const auto got = sheets(layout);
    // One sheet is still produced, but it is empty: even the fixed text "Raum" is printed only for
    // a member of the sorting above it.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got[0].empty());
}

// Where a text lands: the references, the alignment in its box and its font.
TEST_F(PageRendering, TextsArePlacedAlignedAndSized)
{
    struct Case {
        const char* name;
        std::uint8_t xRef;
        std::uint16_t align, flags;
        int x, y, size;
        bool drawn;
    };
    // The text "ABCDEFGHIJ" at 12 points is 210 x 42 on the recording canvas.
    const Case cases[] = {
        {"from the right edge", kBezugVonEnde, 0, 0, 1900, 50, 12, true},
        {"right aligned", kBezugVonAnfang, 1, 0, 100 + 500 - 210, 50, 12, true},
        {"centred", kBezugVonAnfang, 2 | 8, 0, 100 + (500 - 210) / 2, 50 + (100 - 42) / 2, 12, true},
        {"at the bottom", kBezugVonAnfang, 4, 0, 100, 150 - 42, 12, true},
    };
    for (const Case& c : cases) {
        tdruckformat2 layout = MakeLayout({{kArtTextfeld, 0}});
        sheet(layout, 2000);
        tvformatelement2& t = *layout.element(1);
        box(t, 100, 50, 500, 100);
        t.XBezug = c.xRef;
        t.PosBezug = c.align;
        t.W_art = c.flags;
        t.FontSize = 12;
        t.Inhalt = "ABCDEFGHIJ";
        PrintRun run{f.plan()};
        RecordingCanvas canvas;
        PageRenderer renderer(run, canvas, layout);
        bool finished = false;
        EXPECT_TRUE(renderer.RenderFormatPage(finished)) << c.name;
        // Without this flag a canvas holding no text at all would pass, since the position checks
        // run only for text operations.
        bool found = false;
        for (const CanvasOperation& op : canvas.operations())
            if (op.kind == CanvasOperation::Kind::Text) {
                found = true;
                EXPECT_EQ(op.x, c.x) << c.name;
                EXPECT_EQ(op.y, c.y) << c.name;
                EXPECT_EQ(op.font.Size, c.size) << c.name;
            }
        EXPECT_EQ(found, c.drawn) << c.name;
    }
}

// A text too wide for its box: refused with "Nur, falls vollständig" (and its later sister
// waits for the next sheet), printed smaller with "Textgröße verringern".
TEST_F(PageRendering, TooWideTextIsRefusedOrShrunk)
{
    for (const std::uint16_t flag : {kWartNurFallsVollstaendig, kWartTextgroesseVerringern}) {
        tdruckformat2 layout = MakeLayout({{kArtTextfeld, 0}, {kArtTextfeld, 0}});
        sheet(layout, 2000);
        tvformatelement2& wide = *layout.element(1);
        box(wide, 0, 0, 100, 100);
        wide.Inhalt = "ABCDEFGHIJ"; // 210 wide at 12 points
        wide.W_art = flag;
        box(*layout.element(2), 0, 200, 500, 100);
        layout.element(2)->Inhalt = "danach";
        PrintRun run{f.plan()};
        RecordingCanvas canvas;
        PageRenderer renderer(run, canvas, layout);
        bool finished = false;
        renderer.RenderFormatPage(finished);
        if (flag == kWartNurFallsVollstaendig) {
            EXPECT_TRUE(canvas.texts().empty());
            // State 0 means the second text has not been started, although its own box has room:
            // the refused sister holds it back.
            EXPECT_EQ(layout.element(2)->Zustand, 0);
        } else {
            ASSERT_EQ(canvas.texts(), (std::vector<std::string>{"ABCDEFGHIJ", "danach"}));
            for (const CanvasOperation& op : canvas.operations())
                if (op.kind == CanvasOperation::Kind::Text && op.text == "ABCDEFGHIJ") {
                    // The quotient is 5.71 and is cut to 5; rounding up to 6 would make the text
                    // 105 wide in a box of 100.
                    EXPECT_EQ(op.font.Size, 5); // 12 x 100 / 210
                }
        }
    }
}

// Colours from the record: the subject colour as text colour (the element's own when the
// record names no subject), the class colour as background, borders along the box.
TEST_F(PageRendering, RecordColoursBackgroundsAndBorders)
{
    // These colours belong to the fixture's own plan, which is built anew for each test, so they
    // do not reach the others.
    f.plan().subject(1)->Farbe = 0x0000FF;
    f.plan().schoolClass(2)->Farbe = 0x00FF00;
    const std::size_t unit = f.unit(1, 2, 1);
    // Two kinds of record are compared. This one refers to a lesson unit, through which subject
    // and class are found; the member record below names class 2 directly and so has a class
    // colour but no subject colour.
    TLoopRecordList lesson(1);
    lesson.Count = 1;
    lesson.item(1).Value = static_cast<int>(unit);
    EXPECT_EQ(RecordSubjectColor(f.plan(), lesson), 0x0000FFu);
    EXPECT_EQ(RecordClassColor(f.plan(), lesson), 0x00FF00u);
    EXPECT_EQ(RecordTeacherColor(f.plan(), lesson), kNoColor); // colour 0: none
    TLoopRecordList member(1);
    member.Count = 1;
    member.item(1).Kind = kRecordMember;
    member.item(1).Letter = 'k';
    member.item(1).Value = 2;
    EXPECT_EQ(RecordClassColor(f.plan(), member), 0x00FF00u);
    EXPECT_EQ(RecordSubjectColor(f.plan(), member), kNoColor);

    tdruckformat2 layout = MakeLayout({{kArtTextfeld, 0}});
    sheet(layout, 2000);
    tvformatelement2& t = *layout.element(1);
    box(t, 100, 100, 500, 100);
    t.Inhalt = "Text";
    t.W_art = kWartSchriftfarbeFachfarbe;
    t.FontColor = 0x123456;
    t.BackStyle = kBackSolid;
    t.BackColor = kBackColorClass;
    t.Links.Width = 3;
    t.Links.Color = 0xABCDEF;
    PrintRun run{f.plan()};
    RecordingCanvas canvas;
    PageRenderer renderer(run, canvas, layout);
    EXPECT_TRUE(renderer.DrawElementText(1, CanvasRect{0, 0, 500, 100}, "x", lesson.item(1), 1.0, true));
    EXPECT_EQ(canvas.operations().back().font.Color, 0x0000FFu);
    EXPECT_TRUE(renderer.DrawElementText(1, CanvasRect{0, 0, 500, 100}, "x", member.item(1), 1.0, true));
    // The member has no subject, so the element's own FontColor is used although the flag asks for
    // the subject colour.
    EXPECT_EQ(canvas.operations().back().font.Color, 0x123456u);
    // A copy is marked because the fill below needs the lesson list unmarked to get the class
    // colour.
    TLoopRecord changed = lesson.item(1);
    changed.Mark = 1;
    renderer.DrawElementText(1, CanvasRect{0, 0, 500, 100}, "x", changed, 1.0, true);
    EXPECT_TRUE(canvas.operations().back().font.Style & kFontBold); // changed records print bold
    // Drops the text operations so that index 0 is the background fill.
    canvas.clear();
    renderer.FillElementBackground(1, CanvasRect{0, 0, 10, 10}, &lesson);
    ASSERT_EQ(canvas.operations().size(), 1u);
    EXPECT_EQ(canvas.operations()[0].color, 0x00FF00u);
    TLoopRecordList marked = lesson;
    marked.item(1).Mark = 1;
    // For a marked record the highlight replaces the class colour. Only the lower part, 0x00FFFF,
    // arrives on the canvas; the bit 0x2000000 is not part of the drawn colour.
    renderer.highlight = 0x2000000 | 0x00FFFF;
    canvas.clear();
    renderer.FillElementBackground(1, CanvasRect{0, 0, 10, 10}, &marked);
    EXPECT_EQ(canvas.operations()[0].color, 0x00FFFFu);
    canvas.clear();
    renderer.DrawElementBorders(1, CanvasRect{10, 20, 30, 40}, 15);
    ASSERT_EQ(canvas.operations().size(), 1u); // only the left border has a width
    // The left border is a vertical line, so the right edge collapses onto the left one: x stays
    // 10 while y runs from 20 to 40.
    EXPECT_EQ(canvas.operations()[0].rect, (CanvasRect{10, 20, 10, 40}));
    EXPECT_EQ(canvas.operations()[0].width, 3);
}

// A text waiting for its earlier sister, and a list left out without a grid output.
TEST_F(PageRendering, WaitingForThePredecessorAndGridsLeftOut)
{
    tdruckformat2 layout = MakeLayout({{kArtSortierung, 0}, {kArtTextfeld, 1}, {kArtTextfeld, 0}, {kArtListe, 0}});
    sheet(layout, 2000);
    tvformatelement2& sorting = *layout.element(1);
    // Minimum and maximum height are both 100, the height of one class text, so three classes need
    // three sheets.
    box(sorting, 0, 0, 1000, 100);
    sorting.Sort = 'k';
    sorting.W_art = kWartWiederholtFallsZuKlein; // one class per sheet: it does not flow
    FillSet(sorting.Filter);
    box(*layout.element(2), 0, 0, 1000, 100);
    layout.element(2)->Inhalt = "{kk}";
    box(*layout.element(3), 0, 500, 1000, 100);
    layout.element(3)->Inhalt = "Ende";
    // Holds "Ende" back until the sorting has printed its last class. It is therefore absent from
    // the first sheet and follows "5c" on the third.
    layout.element(3)->W_art = kWartNurFallsVorgaengerFertig;
    const auto got = sheets(layout);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0], (std::vector<std::string>{"5a"}));
    EXPECT_EQ(got[2], (std::vector<std::string>{"5c", "Ende"}));

    tdruckformat2 withGrid = MakeLayout({{kArtListe, 0}});
    sheet(withGrid, 2000);
    PrintRun run{f.plan()};
    RecordingCanvas canvas;
    PageRenderer renderer(run, canvas, withGrid);
    // With no grid output the list is counted in skippedGrids and passed over, and the page still
    // succeeds.
    renderer.SetGridOutput(nullptr);
    bool finished = false;
    EXPECT_TRUE(renderer.RenderFormatPage(finished));
    EXPECT_EQ(renderer.skippedGrids, 1);
}

} // namespace
