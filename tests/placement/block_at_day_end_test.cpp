// A block must fit into its day: starting too late in the afternoon, it has no periods left
// that day; starting too late in the morning, it runs over the midday.
#include "placement/slot_test.h"

#include "plandata/week_grid.h"

#include "placing_fixture.h"

#include <vector>

using namespace korva;
using placing_testing::TwoClassSchoolTest;

namespace {

// Two days of three morning and two afternoon periods; Mr A's maths in 5a.
class BlockAtDayEnd : public TwoClassSchoolTest {
protected:
    void SetUp() override
    {
        TwoClassSchoolTest::SetUp();
        tdaten2& p = plan();
        for (std::size_t d = 1; d <= kMaxTage; ++d)
            for (std::size_t per = 1; per <= kMaxStunden; ++per)
                p.Stundenart[d][per] = d > 2 || per > 5 ? kStundenartUnbenutzt
                                       : per <= 3       ? kStundenartVormittag
                                                        : kStundenartNachmittag;
        RenumberSlots(p);
        maths = f.unit(a, k5a, f.subject("M"), 6);
    }
    std::size_t maths = 0;
};

} // namespace

TEST_F(BlockAtDayEnd, ABlockIsRefusedWhereItWouldRunPastTheDaysLastPeriod)
{
    ASSERT_NE(slot(1, 5), 0u);
    ASSERT_EQ(slot(1, 6), 0u);
    struct Case {
        int length;
        int day, period;
        bool fits;
    };
    const std::vector<Case> cases = {
        {2, 1, 5, false}, {2, 1, 4, true},  {2, 2, 5, false}, {3, 1, 4, false}, {3, 2, 4, false},
        {3, 1, 1, true},  {2, 1, 3, false}, {2, 1, 2, true},  {2, 2, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "block of " << c.length << " from day " << c.day << " period " << c.period);
        unit(maths).Blockgroesse = static_cast<std::uint8_t>(c.length);
        TProblemFeld feld;
        const TSetzProbleme problems = TestUnitAtSlot(plan(), false, 0, static_cast<std::int32_t>(maths),
                                                      static_cast<std::uint8_t>(slot(c.day, c.period)), feld, false, programState().Settings);
        EXPECT_EQ((problems & SetzTest::Block) != 0, !c.fits);
    }
}
