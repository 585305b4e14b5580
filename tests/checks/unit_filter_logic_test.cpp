/*
 * Tests how lesson units are picked by class, teacher, subject and weekly hours, and how a number
 * is held against an optional wish measure. A choice is filled by hand or taken from one unit with
 * PresetSingleChoice, and FilterLessonUnits turns it into the set of units that meet all its
 * conditions. ReadWishMeasure decides whether a measure applies at all before MeetsWishMeasure
 * compares with it.
 */
#include "checks_fixture.h"

#include "checks/unit_filter_logic.h"

namespace checks_testing {
namespace {

class UnitFilterTest : public ChecksTest {};

// Subject 1 alone gives units 1, 3 and 5, and exactly 4 hours on top leaves 1 and 3, so both hour
// limits are inclusive. Coupled units are judged one by one: teacher 1 finds 6 without its partner
// 7. An empty set lets nothing through and does not mean "no restriction".
TEST_F(UnitFilterTest, AUnitPassesOnlyWhenClassTeacherSubjectAndHoursAllMatch)
{
    // After renumbering, units 1..5 are the uncoupled ones in order, 6 and 7 the coupling.
    struct Case {
        const char* what;
        std::initializer_list<std::size_t> classes, teachers, subjects;
        int minHours, maxHours;
        std::vector<std::size_t> expected;
    } cases[] = {
        {"everything", {1, 2}, {1, 2, 3}, {1, 2, 3}, 0, 255, {1, 2, 3, 4, 5, 6, 7}},
        {"one teacher", {1, 2}, {1}, {1, 2, 3}, 0, 255, {1, 3, 6}},
        {"one class", {1}, {1, 2, 3}, {1, 2, 3}, 0, 255, {1, 2, 6}},
        {"one subject", {1, 2}, {1, 2, 3}, {1}, 0, 255, {1, 3, 5}},
        {"teacher and class", {2}, {1}, {1, 2, 3}, 0, 255, {3}},
        {"hours 2..3", {1, 2}, {1, 2, 3}, {1, 2, 3}, 2, 3, {2, 4, 6, 7}},
        {"exactly 4 hours of M", {1, 2}, {1, 2, 3}, {1}, 4, 4, {1, 3}},
        {"no subject", {1, 2}, {1, 2, 3}, {}, 0, 255, {}},
    };
    for (const Case& c : cases) {
        UnitFilterChoice filter;
        filter.classes = setOf(c.classes);
        filter.teachers = setOf(c.teachers);
        filter.subjects = setOf(c.subjects);
        filter.minHours = c.minHours;
        filter.maxHours = c.maxHours;
        EXPECT_EQ(membersOf(FilterLessonUnits(plan(), filter)), c.expected) << c.what;
    }
}

// All three sets are full, so units 2 and 4 can drop out only through the 0 they now hold, which
// stands for no teacher and no subject.
TEST_F(UnitFilterTest, AUnitWithoutClassTeacherOrSubjectNeverPasses)
{
    UnitFilterChoice filter;
    FillSet(filter.classes);
    FillSet(filter.teachers);
    FillSet(filter.subjects);
    unit(2).Lehrer = 0;
    unit(4).Fach = 0;
    EXPECT_EQ(membersOf(FilterLessonUnits(plan(), filter)), (std::vector<std::size_t>{1, 3, 5, 6, 7}));
}

// The class set is filled first to show that the preset replaces an earlier choice and does not
// add to it. Unit 0 empties all three sets; no unit passes then, and LowestUnitOf returns 0 for
// the empty result.
TEST_F(UnitFilterTest, TheSingleChoiceHoldsOnlyTheGivenUnitsEntities)
{
    UnitFilterChoice filter;
    FillSet(filter.classes);
    PresetSingleChoice(plan(), 4, filter);
    EXPECT_EQ(membersOf(filter.classes), std::vector<std::size_t>{k7b});
    EXPECT_EQ(membersOf(filter.teachers), std::vector<std::size_t>{tC});
    EXPECT_EQ(membersOf(filter.subjects), std::vector<std::size_t>{sD});
    EXPECT_EQ(membersOf(FilterLessonUnits(plan(), filter)), std::vector<std::size_t>{4});
    PresetSingleChoice(plan(), 0, filter);
    EXPECT_TRUE(IsSetEmpty(filter.classes) && IsSetEmpty(filter.teachers) && IsSetEmpty(filter.subjects));
    EXPECT_EQ(LowestUnitOf(plan(), FilterLessonUnits(plan(), filter)), 0u);
    EXPECT_EQ(LowestUnitOf(plan(), setOf({5, 3, 7})), 3u);
}

// Comparison 0 is equal, 1 less and 2 greater; -1 as comparison or value means that nothing is
// chosen. Less and greater are strict, so with the value 2 the numbers 1 and 3 pass but 2 itself
// does not. A measure not in use holds nothing back, as the -3 shows.
TEST_F(UnitFilterTest, TheWishMeasureCountsOnlyWhenTickedAndBothChoicesAreMade)
{
    struct Case {
        bool ticked;
        int comparison, value;
        bool use;
    } cases[] = {{true, 0, 2, true}, {false, 0, 2, false}, {true, -1, 2, false}, {true, 1, -1, false}, {true, 2, 3, true}};
    for (const Case& c : cases)
        EXPECT_EQ(ReadWishMeasure(c.ticked, c.comparison, c.value).use, c.use) << c.comparison << "/" << c.value;
    const WishMeasure less = ReadWishMeasure(true, 1, 2), greater = ReadWishMeasure(true, 2, 2),
                      equal = ReadWishMeasure(true, 0, 2);
    EXPECT_TRUE(MeetsWishMeasure(less, 1) && !MeetsWishMeasure(less, 2));
    EXPECT_TRUE(MeetsWishMeasure(greater, 3) && !MeetsWishMeasure(greater, 2));
    EXPECT_TRUE(MeetsWishMeasure(equal, 2) && !MeetsWishMeasure(equal, 3));
    EXPECT_TRUE(MeetsWishMeasure(WishMeasure{}, -3));
}

} // namespace
} // namespace checks_testing
