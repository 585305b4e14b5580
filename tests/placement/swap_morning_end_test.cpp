// The swap search moves lessons within the mornings, the last morning period included; the
// afternoons are no target.
#include "placement/move_chain_search.h"
#include "placement/swap_chain_search.h"

#include "plandata/plan_changes.h"
#include "plandata/program_settings.h"

#include "placing_fixture.h"

#include <algorithm>
#include <tuple>
#include <vector>

using namespace korva;
using placing_testing::PlacingTest;

namespace {

// Mornings of six periods: 5a has lessons on Monday 1 to 6 and on Tuesday 1 to 5, each of
// another teacher; the rest of the week is free.
class SwapMorningEnd : public PlacingTest {
protected:
    void SetUp() override
    {
        PlacingTest::SetUp();
        tdaten2& p = plan();
        programState().Settings.Schritte = 1;
        programState().Settings.LBmax = -80;
        programState().Settings.lbgrenze = 200;
        programState().Settings.vbmax = 4;
        swapChainSearch() = SwapChainSearch{};
        moveChainSearch().Verschiebeparameter.Suchzeit = 0;
        k5a = f.klasse("5a", 5);
        const std::size_t subject = f.subject("M");
        const char* names[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K"};
        for (std::size_t i = 0; i < 11; ++i) {
            const std::size_t u = f.unit(f.teacher(names[i]), k5a, subject, 1);
            ASSERT_TRUE(PlaceCouplingBlockWithUndo(p, u, i < 6 ? slot(1, static_cast<int>(i) + 1) : slot(2, static_cast<int>(i) - 5), 1));
            units.push_back(u);
        }
        ClearUndoRing();
    }
    // The one-step chains found from the start slot, as (unit, source, target).
    std::vector<std::tuple<int, int, int>> chainsFrom(std::size_t start)
    {
        ClearSet(swapChainSearch().TauschStartslots);
        IncludeSetMember(start, swapChainSearch().TauschStartslots);
        BeginSwapSearchRun();
        ComputeSwapBeforeValues(plan());
        TAuswahlMenge classes{};
        IncludeSetMember(k5a, classes);
        SearchClassSwapChains(plan(), classes);
        std::vector<std::tuple<int, int, int>> out;
        for (std::size_t i = 1; i <= swapChainSearch().TauschkettenZahl; ++i) {
            const TTauscheintrag& chain = swapChainSearch().Tauschketten[i];
            if (chain.steps == 1)
                out.emplace_back(chain.step[1].unit, chain.step[1].source, chain.step[1].target);
        }
        return out;
    }

    std::size_t k5a = 0;
    std::vector<std::size_t> units;
};

} // namespace

TEST_F(SwapMorningEnd, TheLastMorningPeriodIsATargetAndTheAfternoonIsNot)
{
    ASSERT_EQ(plan().Tage[2].Vormittagsende, 6);
    // Monday's last lesson can go to Tuesday 6, the day's last morning period, or to Wednesday
    // 1 and the later days' first periods; not into the afternoons.
    const int last = static_cast<int>(units[5]);
    const auto chains = chainsFrom(slot(1, 6));
    const std::tuple<int, int, int> toTuesday6{last, static_cast<int>(slot(1, 6)), static_cast<int>(slot(2, 6))};
    EXPECT_EQ(std::count(chains.begin(), chains.end(), toTuesday6), 1);
    for (const auto& [unit, source, target] : chains)
        EXPECT_LE(plan().SlotStunde[target], plan().Tage[plan().SlotTag[target]].Vormittagsende) << target;
}
