/*
 * Checks that teachers whose pupil total in a coupling exceeds a maximum are listed, and that the
 * reduction brings them down to exactly that maximum. Each unit stores its own count in
 * Schuelerzahl and the teacher's total in Schuelersumme, so a reduction has to rewrite both on
 * every unit of the teacher. The cases build one coupling, list it, confirm the reduction and list
 * again.
 */
#include "distribution/coupling_pupil_reduction.h"

#include "distribution_fixture.h"

#include "plandata/entity_texts.h"

#include <vector>

namespace distribution_testing {
namespace {

// One coupling: teacher X with `units` units holding `total`, teacher Y with one unit of 20.
struct ReductionCase {
    int total;
    int units;
    int maximum;
    bool listed;
    std::vector<int> after; // pupil counts of X's units, lowest number first
};

class PupilReductionTest : public DistributionTest {
protected:
    // Returns X's units only. Each carries the full total, not a share, and Y's 20 stays below
    // every maximum used. The pairing below handles one to three units for X.
    std::vector<std::size_t> buildCoupling(const ReductionCase& c)
    {
        const std::size_t x = f.teacher("X"), y = f.teacher("Y"), sub = f.subject("Re");
        std::vector<std::size_t> xs;
        for (int i = 0; i < c.units; ++i)
            xs.push_back(f.unit(x, f.klasse("9" + std::string(1, char('a' + i)), 9), sub, 2));
        const std::size_t other = f.unit(y, f.klasse("9z", 9), sub, 2);
        std::vector<std::size_t> all = xs;
        all.push_back(other);
        // The fixture links an initializer list; chain the units through it by pairs.
        if (all.size() == 2)
            f.couple({all[0], all[1]});
        else if (all.size() == 3)
            f.couple({all[0], all[1], all[2]});
        else
            f.couple({all[0], all[1], all[2], all[3]});
        for (std::size_t u : xs)
            unit(u).Schuelersumme = static_cast<std::uint16_t>(c.total);
        unit(other).Schuelersumme = 20;
        unit(other).Schuelerzahl = 20;
        return xs;
    }
};

TEST_F(PupilReductionTest, ListsAndReducesOnlyTeachersAboveTheMaximum)
{
    // The maximum is spread evenly, with the remainder going to the lowest numbers: 33 over two
    // units gives 17 and 16, 25 over three gives 9, 8, 8.
    const ReductionCase cases[] = {
        {40, 3, 33, true, {11, 11, 11}},
        {40, 2, 33, true, {17, 16}},
        {34, 1, 33, true, {33}},
        {33, 2, 33, false, {5, 5}},   // at the maximum: untouched
        {100, 3, 25, true, {9, 8, 8}},
        {200, 2, 255, false, {5, 5}}, // the largest maximum lists nothing
    };
    for (const ReductionCase& c : cases) {
        SCOPED_TRACE("total " + std::to_string(c.total) + " over " + std::to_string(c.units) + ", maximum " +
                     std::to_string(c.maximum));
        // Each case needs a new plan, or the couplings of earlier cases would be listed too.
        testing_support::CoupledPlan fresh;
        std::swap(f, fresh);
        const std::vector<std::size_t> xs = buildCoupling(c);
        // A start value that no reduced row expects, so an untouched unit is told apart from a
        // rewritten one.
        for (std::size_t u : xs)
            unit(u).Schuelerzahl = 5;

        // Counts teachers, not units: X with three units still gives one line, which names the
        // lowest unit.
        const OversizedCouplings listed = ListOversizedCouplings(plan(), c.maximum);
        ASSERT_EQ(listed.count, c.listed ? 1u : 0u);
        ASSERT_EQ(listed.lines.size(), listed.count);
        if (c.listed) {
            EXPECT_EQ(listed.lines[0], FormatUnitText(plan(), static_cast<int>(xs[0])) + "  SZ:" + std::to_string(c.total));
        }

        dialogs.answer(platform::Button::Yes, "auf den\r Maximalwert " + std::to_string(c.maximum) + " reduziert");
        // Returns true even if no teacher is above the maximum.
        ASSERT_TRUE(ReduceCouplingPupilTotals(plan(), c.maximum));
        int sum = 0;
        for (std::size_t i = 0; i < xs.size(); ++i) {
            EXPECT_EQ(unit(xs[i]).Schuelerzahl, c.after[i]) << "unit " << i;
            sum += unit(xs[i]).Schuelerzahl;
            if (c.listed) {
                EXPECT_EQ(unit(xs[i]).Schuelersumme, c.maximum);
            }
        }
        if (c.listed) {
            EXPECT_EQ(sum, c.maximum);
        }
        EXPECT_EQ(ListOversizedCouplings(plan(), c.maximum).count, 0u);
    }
}

TEST_F(PupilReductionTest, UncoupledUnitsAreNeverListedAndNoLeavesEverything)
{
    // 90 is far above 33, but the unit is in no coupling, so its size does not count here.
    unit(1).Schuelerzahl = 90;
    unit(1).Schuelersumme = 90;
    EXPECT_EQ(ListOversizedCouplings(plan(), 33).count, 0u);

    const std::vector<std::size_t> xs = buildCoupling({60, 2, 33, true, {}});
    const auto before = testing_support::CopyOf(plan());
    // No makes the call return false, and the whole plan must then equal the copy taken just
    // before.
    dialogs.answer(platform::Button::No, "reduziert werden?");
    EXPECT_FALSE(ReduceCouplingPupilTotals(plan(), 33));
    EXPECT_EQ(testing_support::PlanDifferences(plan(), *before), "");
    EXPECT_EQ(unit(1).Schuelerzahl, 90);
    (void)xs;
}

} // namespace
} // namespace distribution_testing
