// The move-search dialog's plain logic: stored settings shown clamped, the round trip back into
// the settings, and the start and target chosen by clicks in the plan grids.
#include <gtest/gtest.h>

#include "placement/move_search_dialog_logic.h"

namespace korva {
namespace {

// The limit is kept between 6 and 30 and odd values go down to the next even one: 17 becomes 16, 3
// becomes 6 and 255 becomes 30. Reading is not free of side effects, as it also writes the
// corrected limit back into the settings.
TEST(MoveSearchDialogLogic, StoredLevelLimitIsShownClampedAndEven)
{
    struct Case {
        int stored;
        int shown;
    };
    const Case cases[] = {{7, 6}, {40, 30}, {3, 6}, {0, 6}, {6, 6}, {16, 16}, {17, 16},
                          {29, 28}, {30, 30}, {31, 30}, {255, 30}};
    for (const Case& c : cases) {
        TVerschiebeParameter p;
        p.MaxStufen = static_cast<std::uint8_t>(c.stored);
        const MoveSearchDialogValues v = ReadMoveSearchSettings(p);
        EXPECT_EQ(v.maxStufen, c.shown) << "stored " << c.stored;
        EXPECT_EQ(p.MaxStufen, c.shown) << "the clamped limit is stored back, stored " << c.stored;
    }
}

TEST(MoveSearchDialogLogic, SpinValuesOutsideTheirRangesAreShownClamped)
{
    struct Case {
        std::int32_t suchzeitMs, lPlanAend, lPlanGrenze;
        std::uint8_t vBewMin, gewicht;
        int sekunden, aend, grenze, vbew, gew;
    };
    // The rows show the ranges: 1 to 30 seconds, -100 to 100, 0 to 255, -4 to 0 and 0 to 20.
    // Milliseconds are cut to whole seconds before clamping, so 1999 gives 1, while 500 gives 0
    // and is raised to 1. VBewMin is stored positive and shown negated, so 9 appears as -4.
    const Case cases[] = {
        {500, -300, -1, 9, 60, 1, -100, 0, -4, 20},
        {60000, 300, 400, 0, 0, 30, 100, 255, 0, 0},
        {5000, 30, 80, 3, 5, 5, 30, 80, -3, 5},
        {1999, -100, 255, 4, 20, 1, -100, 255, -4, 20},
    };
    for (const Case& c : cases) {
        TVerschiebeParameter p;
        p.Suchzeit = c.suchzeitMs;
        p.LPlanAend = c.lPlanAend;
        p.LPlanGrenze = c.lPlanGrenze;
        p.VBewMin = c.vBewMin;
        p.LPlanGewicht = p.VBewGewicht = p.KurzGewicht = p.SchnellGewicht = c.gewicht;
        const MoveSearchDialogValues v = ReadMoveSearchSettings(p);
        EXPECT_EQ(v.suchzeitSekunden, c.sekunden) << c.suchzeitMs;
        EXPECT_EQ(v.lPlanAend, c.aend);
        EXPECT_EQ(v.lPlanGrenze, c.grenze);
        EXPECT_EQ(v.vBewMin, c.vbew);
        EXPECT_EQ(v.lPlanGewicht, c.gew);
        EXPECT_EQ(v.schnellGewicht, c.gew);
    }
}

TEST(MoveSearchDialogLogic, DefaultsShowTheNegatedBoxesAndSurviveTheRoundTrip)
{
    TVerschiebeParameter p;
    const MoveSearchDialogValues v = ReadMoveSearchSettings(p);
    EXPECT_TRUE(v.verstoesseErlaubt);  // conditions are not tested by default
    EXPECT_FALSE(v.wegeNichtPruefen); // path lengths are tested by default
    EXPECT_EQ(v.vBewMin, -3);
    EXPECT_EQ(v.suchzeitSekunden, 5);
    // Both check settings start out opposite to the defaults, so the final comparison holds only
    // if taking the values really overwrites them.
    TVerschiebeParameter back;
    back.MaxStufen = 24;
    back.WegePruefen = 0;
    back.BedingungenPruefen = 1;
    TakeMoveSearchSettings(v, back);
    EXPECT_EQ(back, p);
}

TEST(MoveSearchDialogLogic, TakenValuesGoBackAsStored)
{
    TVerschiebeParameter p;
    MoveSearchDialogValues v = ReadMoveSearchSettings(p);
    v.maxStufen = 9; // kept as typed, lowered at the next reading
    v.vBewMin = -2;
    v.suchzeitSekunden = 12;
    v.verstoesseErlaubt = false;
    v.wegeNichtPruefen = true;
    // More than a byte can hold. Taking it must stop at 255; a plain conversion would wrap 300 to
    // 44.
    v.kurzGewicht = 300;
    TakeMoveSearchSettings(v, p);
    EXPECT_EQ(p.MaxStufen, 9);
    EXPECT_EQ(p.VBewMin, 2);
    EXPECT_EQ(p.Suchzeit, 12000);
    EXPECT_EQ(p.BedingungenPruefen, 1);
    EXPECT_EQ(p.WegePruefen, 0);
    EXPECT_EQ(p.KurzGewicht, 255);
    // The 9 passed through unchanged when taken; only this reading lowers it to 8.
    EXPECT_EQ(ReadMoveSearchSettings(p).maxStufen, 8);
}

TEST(MoveSearchDialogLogic, ClicksInThePlanGridsChooseStartAndTarget)
{
    // A start and target state lists plan kind, plan number, start, target and whether the next
    // click sets the start.
    struct Case {
        const char* what;
        MoveSearchStartTarget before;
        std::uint32_t wparam, lparam;
        bool taken;
        MoveSearchStartTarget after;
    };
    // The low byte of wparam is the clicked slot and the next byte a drag's target: (7 << 8) + 5
    // gives start 5 and target 7. In lparam the high word is the plan kind and the low word its
    // number, so (2 << 16) + 9 switches to plan 9 of kind 2, while 0 keeps the current plan.
    // 0x30000 would be kind 3 and is refused.
    const Case cases[] = {
        {"a click in start mode sets the start and asks for the target",
         {1, 3, 0, 0, true}, 12, 0, true, {1, 3, 12, 0, false}},
        {"a click in target mode sets the target",
         {1, 3, 12, 0, false}, 20, 0, true, {1, 3, 12, 20, false}},
        {"a target equal to the start is no target",
         {1, 3, 12, 20, false}, 12, 0, true, {1, 3, 12, 0, false}},
        {"a drag gives start and target at once",
         {1, 3, 0, 0, true}, (7u << 8) + 5u, 0, true, {1, 3, 5, 7, true}},
        {"a click in another plan changes the start plan",
         {1, 3, 0, 0, true}, 4, (2u << 16) + 9u, true, {2, 9, 4, 0, false}},
        {"a message beyond the plan kinds is ignored",
         {1, 3, 12, 0, false}, 4, 0x30000, false, {1, 3, 12, 0, false}},
    };
    for (const Case& c : cases) {
        MoveSearchStartTarget s = c.before;
        EXPECT_EQ(ApplyStartTargetClick(s, c.wparam, c.lparam), c.taken) << c.what;
        // Also checked for the refused message, which must leave the state untouched.
        EXPECT_EQ(s, c.after) << c.what;
    }
}

} // namespace
} // namespace korva
