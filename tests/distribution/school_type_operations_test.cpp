/*
 * Checks how typed text is matched to a school type: the answer is put in upper case and cut to
 * ten characters, so "gymnasium1 und mehr" still finds type 1.
 */
#include "distribution_fixture.h"

#include "distribution/school_type_operations.h"

#include <string>
#include <vector>

namespace distribution_testing {
namespace {

TEST_F(DistributionTest, ATypedAnswerNamesASchoolTypeByItsFirstTenLetters)
{
    ASSERT_TRUE(AddSchoolType(plan(), "Gymnasium1").empty());
    ASSERT_TRUE(AddSchoolType(plan(), "Real").empty());
    struct Case {
        const char* answer;
        bool found;
        const char* name;
        std::uint16_t number;
    };
    const std::vector<Case> cases = {
        {"real", true, "REAL", 2},
        {"gymnasium1 und mehr", true, "GYMNASIUM1", 1},
        {"Haupt", false, "HAUPT", 0},
        {"   ", false, "", 0},
        {"", false, "", 0},
    };
    for (const Case& c : cases) {
        // Stale values go in, so a row passes only if both outputs are overwritten, also when
        // nothing is found.
        std::string name = "alt";
        std::uint16_t number = 9;
        EXPECT_EQ(SchoolTypeOfAnswer(plan(), c.answer, name, number), c.found) << c.answer;
        EXPECT_EQ(name, c.name) << c.answer;
        EXPECT_EQ(number, c.number) << c.answer;
    }
}

} // namespace
} // namespace distribution_testing
