/*
 * Pins down when a planner command is enabled. A rule is a set of flags joined with |, the inputs
 * are booleans, and IsCommandEnabled weighs one against the other. One test runs a table of rules
 * and states; others check how the inputs are built, from separate values and from the bits of a
 * message. The tests create no plan and no window.
 */
#include "plannerui/command_state.h"

#include <gtest/gtest.h>

using namespace korva;

TEST(CommandState, RulesOverPlanSearchPoolAndAutomatic)
{
    // Joined flags must all hold: planCommand is refused as soon as a search or a pool is open,
    // even when usable is true.
    const CommandRule planCommand = kNeedsUsable | kNotSearch | kNotPool;
    const CommandRule poolStep = kNeedsUsable | kNeedsPool | kNotSearch | kNotAutomatic;
    struct Case {
        CommandRule rule;
        CommandInputs in; // U, S, O, A
        bool enabled;
    };
    const Case cases[] = {
        {kAlways, {false, true, true, true}, true},
        {kNeedsUsable, {false, false, false, false}, false},
        {kNeedsUsable, {true, true, true, false}, true},
        {planCommand, {true, false, false, false}, true},
        {planCommand, {true, true, false, false}, false},
        {planCommand, {true, false, true, false}, false},
        {kNotSearch | kNotAutomatic, {false, false, true, false}, true}, // "Stundenplan öffnen"
        {kNotSearch | kNotAutomatic, {false, false, true, true}, false},
        {poolStep, {true, false, true, false}, true},
        {poolStep, {true, false, false, false}, false},
        {poolStep, {true, false, true, true}, false},
        {kNeedsPool, {false, true, true, true}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsCommandEnabled(c.rule, c.in), c.enabled)
            << "rule " << int(c.rule) << " U" << c.in.usable << " S" << c.in.search << " O" << c.in.pool << " A"
            << c.in.automatic;
}

TEST(CommandState, TheAutomaticRunsOnlyInAnOpenPool)
{
    // The fourth argument asks for the automatic; it survives only when the third, the pool, is
    // true as well.
    EXPECT_FALSE(MakeCommandInputs(true, false, false, true).automatic);
    EXPECT_TRUE(MakeCommandInputs(true, false, true, true).automatic);
}

TEST(CommandState, MessageBitsAreUsableSearchAndPool)
{
    struct Case {
        std::uint32_t wparam;
        bool usable, search, pool;
    };
    // The bits are 4 for usable, 2 for search and 1 for pool, so 5 = 4 + 1 gives usable and pool
    // without search.
    const Case cases[] = {{0, false, false, false}, {4, true, false, false}, {6, true, true, false},
                          {5, true, false, true}, {3, false, true, true}, {7, true, true, true}};
    for (const Case& c : cases) {
        const CommandInputs in = CommandInputsFromMessage(c.wparam, false);
        EXPECT_EQ(in.usable, c.usable) << c.wparam;
        EXPECT_EQ(in.search, c.search) << c.wparam;
        EXPECT_EQ(in.pool, c.pool) << c.wparam;
    }
}

TEST(CommandState, TheOverviewButtonRestsWhileTheOverviewIsOpen)
{
    const CommandRule overviewButton = kNeedsUsable | kNotSearch | kNotPool | kNotOverview;
    CommandInputs in{true, false, false, false};
    EXPECT_TRUE(IsCommandEnabled(overviewButton, in));
    in.overview = true;
    EXPECT_FALSE(IsCommandEnabled(overviewButton, in));
    EXPECT_TRUE(IsCommandEnabled(kNeedsUsable, in)) << "other commands do not care";
    in = {true, false, true, false};
    // The assignment above also sets overview back to false, so the refusal now comes from
    // kNotPool alone.
    EXPECT_FALSE(IsCommandEnabled(overviewButton, in)) << "an open pool shows its own overview";
}
