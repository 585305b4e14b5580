/*
 * Exercises the preview without a window: zoom and page number, the place of the page image, the
 * ruler ticks, the caption, and going back and forth between drawn pages. Most tests only compare
 * numbers or texts, but the last one loads an example plan and renders a standard layout to a
 * recording canvas. Rendering moves the layout on to the next page, so a page's start has to be
 * stored before it is drawn and restored before it is drawn again.
 */
#include "printing/print_preview_logic.h"

#include "planfile/plan_loading.h"
#include "plandata/tdaten2.h"
#include "printing/page_metrics.h"
#include "printing/page_renderer.h"
#include "printing/recording_canvas.h"
#include "printing/standard_layouts.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

using namespace korva;

TEST(PrintPreviewLogic, ZoomSettingWholePageAndRoundTrips)
{
    PrintPreviewLogic logic;
    // The setting is the zoom times 10000, with 0 or less meaning the whole page; true size is
    // therefore 10000.
    logic.ReadZoomSetting(0);
    EXPECT_TRUE(logic.wholePage());
    EXPECT_FLOAT_EQ(logic.zoom(), 1.0f);
    EXPECT_EQ(logic.ZoomSetting(), 0);
    logic.ReadZoomSetting(-5);
    EXPECT_TRUE(logic.wholePage());

    logic.ReadZoomSetting(15000);
    EXPECT_FALSE(logic.wholePage());
    EXPECT_EQ(logic.ZoomSetting(), 15000);
    // Three steps up and three down must land on exactly 15000, so the steps may not lose anything
    // to rounding.
    for (int i = 0; i < 3; ++i)
        logic.Larger();
    for (int i = 0; i < 3; ++i)
        logic.Smaller();
    EXPECT_EQ(logic.ZoomSetting(), 15000);
    logic.WholePage();
    EXPECT_EQ(logic.ZoomSetting(), 0);
    logic.TrueSize();
    EXPECT_EQ(logic.ZoomSetting(), 10000);
}

TEST(PrintPreviewLogic, PagesFormARingOf200AndBackStopsAtOne)
{
    PrintPreviewLogic logic;
    EXPECT_FALSE(logic.PreviousPage());
    EXPECT_FALSE(logic.PreviousEnabled());
    // Starts at page 1, so 199 steps reach page 200 and the next one wraps to 1.
    for (int i = 1; i < kPreviewPages; ++i)
        logic.NextPage();
    EXPECT_EQ(logic.page(), kPreviewPages);
    logic.NextPage();
    EXPECT_EQ(logic.page(), 1);
}

TEST(PrintPreviewLogic, ImageFitsTheWindowOrFollowsTheZoom)
{
    PrintPreviewLogic logic;
    logic.WholePage();
    // A landscape page in a tall window: limited by the width.
    EXPECT_EQ(logic.ImageBox(2970, 2100, 602, 1000, 96), (PreviewImageBox{1, 289, 600, 424}));
    // A portrait page in a wide window: limited by the height.
    EXPECT_EQ(logic.ImageBox(2100, 2970, 1000, 596, 96), (PreviewImageBox{291, 1, 420, 594}));
    logic.TrueSize();
    // 21 cm at 96 pixels per inch, centred in a wider window, from the top in a lower one.
    const PreviewImageBox box = logic.ImageBox(2100, 2970, 1000, 500, 96);
    // 2100 * 96 / 254 = 793.7 and 2970 * 96 / 254 = 1122.5, both rounded up here. The left edge is
    // (1000 - 794) / 2 = 103.
    EXPECT_EQ(box.width, 794);
    EXPECT_EQ(box.height, 1123);
    EXPECT_EQ(box.left, 103);
    EXPECT_EQ(box.top, 1);
}

TEST(PrintPreviewLogic, TicksEveryCentimetreLongerEveryFifth)
{
    // The ticks for the heights come first, and y runs downwards as negative numbers. Ticks 14 and
    // 15 belong to the fifth centimetre of the width and are 40 long instead of 20.
    const std::vector<PreviewTick> ticks = PreviewTicks(520, 300);
    // 3 heights and 5 widths, each on two edges.
    ASSERT_EQ(ticks.size(), 16u);
    EXPECT_EQ(ticks[0], (PreviewTick{0, -100, 20, -100}));
    EXPECT_EQ(ticks[1], (PreviewTick{520, -100, 500, -100}));
    EXPECT_EQ(ticks[14], (PreviewTick{500, 0, 500, -40}));
    EXPECT_EQ(ticks[15], (PreviewTick{500, -300, 500, -260}));
}

TEST(PrintPreviewLogic, CaptionAndLayoutFiles)
{
    tdruckformat2 layout;
    EXPECT_EQ(PreviewCaption(nullptr), "Druckvorschau");
    EXPECT_EQ(PreviewCaption(&layout), "Druckvorschau");
    layout.Name = "Klassenpl\xE4ne";
    EXPECT_EQ(PreviewCaption(&layout), "Druckvorschau   Klassenpl\xE4ne");
    EXPECT_TRUE(IsLayoutFileName("Klassenplan.ft"));
    EXPECT_FALSE(IsLayoutFileName("Klassenplan.FT"));
    EXPECT_FALSE(IsLayoutFileName("Klassenplan.ftx"));
    // The ending alone is no file name, and the comparison is case-sensitive.
    EXPECT_FALSE(IsLayoutFileName(".ft"));
}

// Going back to a page draws it again exactly as the first time, from its stored start words.
TEST(PrintPreviewLogic, BackToAPageDrawsTheSamePage)
{
    tdaten2 plan;
    std::vector<std::string> messages;
    ASSERT_TRUE(ReadPlanFile(plan, std::filesystem::path(testing_support::fixturesDir()) / ".." / ".." / "examples" / "Lindenpark.BAL",
                             &messages));
    tdruckformat2 layout;
    ASSERT_TRUE(MakeStandardPlanLayout('k', layout));
    SetDefaultPageMetrics();
    PrintRun run{plan};
    PrintPreviewLogic logic;
    logic.Start(layout);
    auto draw = [&] {
        RecordingCanvas canvas;
        bool oversized = false;
        RenderPreviewPage(run, canvas, layout, oversized);
        EXPECT_FALSE(oversized);
        std::string texts;
        for (const std::string& t : canvas.texts())
            texts += t + "|";
        return texts;
    };
    logic.StoreStart(layout);
    const std::string first = draw();
    ASSERT_TRUE(PreviewHasAnotherPage(layout));
    logic.NextPage();
    logic.StoreStart(layout);
    const std::string second = draw();
    // Without two differing pages the comparisons below would prove nothing.
    EXPECT_NE(first, second);
    ASSERT_TRUE(logic.PreviousPage());
    // PreviousPage only changes the page number; the layout still stands behind page 2 until its
    // start words are put back.
    logic.RestoreStart(layout);
    EXPECT_EQ(draw(), first);
    logic.NextPage();
    logic.RestoreStart(layout);
    EXPECT_EQ(draw(), second);
}

} // namespace
