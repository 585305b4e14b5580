// The completion search counts the gaps of a class's morning and afternoon by the class's own
// flags "gaps allowed in the morning" (0x200) and "in the afternoon" (0x400).
#include "pool_fixture.h"

#include "automatic/automatic_rules.h"
#include "automatic/completion_search.h"

#include "plandata/plan_changes.h"
#include "plandata/plan_entries.h"

#include <vector>

using namespace korva;
using namespace pool_testing;

namespace {

// One day of three morning and three afternoon periods; Ahr's maths in 5a stands in two of
// them with a free period between, in the morning or in the afternoon.
class GapFlags : public PoolTest {
protected:
    void makePlan()
    {
        f = testing_support::CoupledPlan();
        tdaten2& p = f.plan();
        for (std::size_t d = 1; d <= kMaxTage; ++d)
            for (std::size_t per = 1; per <= kMaxStunden; ++per)
                p.Stundenart[d][per] = d > 1 || per > 6 ? kStundenartUnbenutzt
                                       : per <= 3     ? kStundenartVormittag
                                                      : kStundenartNachmittag;
        RenumberSlots(p);
        klasse = f.klasse("5a", 5);
        maths = f.unit(f.teacher("Ahr"), klasse, f.subject("M"), 2);
        RecountAllHours(p);
    }

    int gapsFound(std::uint16_t flags, int first, int last)
    {
        tdaten2& p = f.plan();
        p.Klassen[klasse]->Klassenflags = static_cast<std::uint16_t>((p.Klassen[klasse]->Klassenflags & ~0x600) | flags);
        EXPECT_TRUE(PlaceCouplingBlockWithUndo(p, maths, f.slot(1, first), 1));
        EXPECT_TRUE(PlaceCouplingBlockWithUndo(p, maths, f.slot(1, last), 1));
        CompletionSettings settings;
        settings.maxIterations = 50;
        settings.tests = CompletionTests(AutomaticRulesOf(programState()));
        const CompletionResult result = SearchCompletion(p, TAuswahlMenge{}, settings);
        return result.gaps;
    }

    testing_support::CoupledPlan f;
    std::size_t klasse = 0;
    std::size_t maths = 0;
};

} // namespace

TEST_F(GapFlags, AGapCountsOnlyWhereTheClassMayHaveNone)
{
    struct Case {
        std::uint16_t flags;
        int first, last; // periods of the two lessons
        int gaps;
    };
    const std::vector<Case> cases = {
        {0, 1, 3, 1},     {0, 4, 6, 1},     {0x200, 1, 3, 0}, {0x200, 4, 6, 1},
        {0x400, 1, 3, 1}, {0x400, 4, 6, 0}, {0x600, 1, 3, 0}, {0x600, 4, 6, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << std::hex << c.flags << std::dec << ", periods " << c.first
                                        << " and " << c.last);
        makePlan();
        EXPECT_EQ(gapsFound(c.flags, c.first, c.last), c.gaps);
    }
}

// The window lets the user work in the plans while it shows the search's progress: a gap he
// makes then is in the result's count, though the search keeps its counts between its steps.
TEST_F(GapFlags, AGapMadeWhileTheProgressShowsIsCounted)
{
    makePlan();
    tdaten2& p = f.plan();
    const std::size_t german = f.unit(f.teacher("Bor"), klasse, f.subject("D"), 1);
    RecountAllHours(p);
    ASSERT_TRUE(PlaceCouplingBlockWithUndo(p, maths, f.slot(1, 1), 1));
    ASSERT_TRUE(PlaceCouplingBlockWithUndo(p, maths, f.slot(1, 2), 1));
    ASSERT_TRUE(PlaceCouplingBlockWithUndo(p, german, f.slot(1, 3), 1));
    CompletionSettings settings;
    settings.maxIterations = 50;
    settings.tests = CompletionTests(AutomaticRulesOf(programState()));
    std::vector<int> shown;
    settings.progress = [&](const CompletionProgress& progress) {
        shown.push_back(progress.gaps);
        if (shown.size() == 1)
            RemoveUnitFromSlot(p, maths, f.slot(1, 2));
        return true;
    };
    const CompletionResult result = SearchCompletion(p, TAuswahlMenge{}, settings);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), 0);
    EXPECT_EQ(result.gaps, 1);
}
