// The single/double marks of every class of a coupling count, not only those of its first.
#include "placement/slot_test.h"

#include "plandata/lesson_forms.h"

#include "placing_fixture.h"

#include <vector>

using namespace korva;
using placing_testing::TwoClassSchoolTest;

namespace {

// The sport units of C (5a) and D (5b) are coupled and placed as singles.
class CoupledLessonForms : public TwoClassSchoolTest {
protected:
    void SetUp() override
    {
        TwoClassSchoolTest::SetUp();
        const std::size_t sport = f.subject("Sp");
        s5a = f.unit(c, k5a, sport, 2);
        s5b = f.unit(d, k5b, sport, 2);
        // Coupling needs both units to exist. From here on a test of either unit has to look at
        // the classes of both.
        f.couple({s5a, s5b});
    }
    TSetzProbleme test(std::size_t u, std::size_t s)
    {
        // The problem field is filled anew for each call, so nothing carries over between the two
        // tested units.
        TProblemFeld feld;
        return TestUnitAtSlot(plan(), false, 0, static_cast<std::int32_t>(u), static_cast<std::uint8_t>(s), feld, false, programState().Settings);
    }
    std::size_t s5a = 0, s5b = 0;
};

} // namespace

TEST_F(CoupledLessonForms, ADoubleDemandedByEitherClassRefusesASingleOfTheCoupling)
{
    struct Case {
        const char* name;
        bool mark5a, mark5b;
        TSetzProbleme single;
    };
    const std::vector<Case> cases = {
        {"no class demands a double", false, false, 0},
        {"only 5a demands a double", true, false, SetzProblem::EinzelDoppel},
        {"only 5b demands a double", false, true, SetzProblem::EinzelDoppel},
        {"both demand a double", true, true, SetzProblem::EinzelDoppel},
    };
    // Each row is tested from both sides of the coupling, because a mark of 5b alone must also
    // refuse the unit of 5a, and the other way round.
    for (const Case& k : cases) {
        for (const std::size_t tested : {s5a, s5b}) {
            SCOPED_TRACE(testing::Message() << k.name << ", tested unit " << tested);
            plan().schoolClass(k5a)->Stundenformen[1][3] = k.mark5a ? kFormDoppel : 0;
            plan().schoolClass(k5b)->Stundenformen[1][3] = k.mark5b ? kFormDoppel : 0;
            // The flags are derived from the marks just written; without this call a row would be
            // tested with those of the row before.
            UpdateClassLessonFormFlags(plan());
            // Masking leaves other placement problems out of the comparison.
            EXPECT_EQ(test(tested, slot(1, 3)) & SetzProblem::EinzelDoppel, k.single);
        }
    }
}
