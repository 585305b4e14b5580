/*
 * Merges several units of one teacher in one class into a single unit of a chosen subject and
 * checks the result. CombineUnitsLogic works on a copy of the plan: setSubject names the target
 * subject, combine changes the copy, and accept brings the result into the plan. Ticks go by
 * position in units(), so the fixture turns subject names into a list of flags. Refusals are
 * answered through scripted dialogs and must leave the copy as it was.
 */
#include "distribution_fixture.h"

#include "distribution/combine_units_logic.h"

#include "plandata/entity_kinds.h"

#include "plandata/coupling_rings.h"
#include "plandata/predicates.h"

namespace distribution_testing {
namespace {

using platform::Button;
using testing_support::PlanDifferences;

// Teacher A in class 7a: M (3 hours, from the fixture), then D, E and Ek of 1, 2 and 2 hours.
class CombineUnitsLogicTest : public DistributionTest {
protected:
    void SetUp() override
    {
        // Unit 1, which supplies the teacher and the class, exists only after the base SetUp.
        DistributionTest::SetUp();
        a = unit(1).Lehrer;
        k = unit(1).Klasse;
        for (const auto& [name, hours] : {std::pair{"D", 1}, std::pair{"E", 2}, std::pair{"Ek", 2}})
            f.unit(a, k, f.subject(name), hours);
        x = f.subject("X");
        // Reordering can give units new numbers, so the tests find them again by teacher, class
        // and subject through unitOf.
        ReorderUnitsByCoupling(plan());
    }
    std::size_t unitOf(std::size_t subject) const { return FindNextLessonUnit(f.plan(), a, k, subject, 1); }
    // Ticks the offered units with these subjects.
    std::vector<bool> tick(const CombineUnitsLogic& logic, std::initializer_list<const char*> names)
    {
        std::vector<bool> ticked;
        // One flag is made for each offered unit, in the order of units(). A name whose unit is
        // not offered sets no flag and raises no error.
        for (std::size_t u : logic.units()) {
            bool on = false;
            for (const char* n : names)
                on = on || u == unitOf(FindEntityByShortName(plan(), EntityKind::Subjects, n));
            ticked.push_back(on);
        }
        return ticked;
    }
    std::size_t a = 0, k = 0, x = 0;
};

TEST_F(CombineUnitsLogicTest, ThreeUnitsBecomeOneWithTheirLessonsAtTheSameSlots)
{
    const std::size_t d = unitOf(FindEntityByShortName(plan(), EntityKind::Subjects, "D"));
    const std::size_t e = unitOf(FindEntityByShortName(plan(), EntityKind::Subjects, "E"));
    place(d, 1, 1);
    place(e, 2, 3);
    const auto before = testing_support::CopyOf(plan());
    CombineUnitsLogic logic(plan(), k, a);
    ASSERT_EQ(logic.units().size(), 4u);
    logic.setSubject(x);
    const std::vector<bool> ticked = tick(logic, {"D", "E", "Ek"});
    // D, E and Ek have 1, 2 and 2 hours, which makes 5.
    EXPECT_EQ(logic.sumOfHours(ticked), 5);
    ASSERT_TRUE(logic.combine(ticked, {}));
    const tdaten2& c = *logic.copy();
    const std::size_t r = logic.replacement();
    ASSERT_NE(r, 0u);
    EXPECT_EQ(c.unit(r)->Fach, x);
    EXPECT_EQ(c.unit(r)->Wochenstunden, 5);
    // The two placed lessons, one of D and one of E, pass to the new unit and keep their slots.
    EXPECT_EQ(c.unit(r)->Verplant, 2);
    // The empty braces leave the options at their defaults, which appear here as 5 and 6.
    EXPECT_EQ(c.unit(r)->MaxDoppelstunden, 5);
    EXPECT_EQ(c.unit(r)->MaxProTag, 6);
    EXPECT_EQ(c.teacher(a)->Plan[f.slot(1, 1)], static_cast<std::int16_t>(r));
    EXPECT_EQ(c.schoolClass(k)->Plan[f.slot(2, 3)], static_cast<std::int16_t>(r));
    // Three units go and one comes, so the count falls by 2.
    EXPECT_EQ(c.EinheitenZahl, before->EinheitenZahl - 2);
    // Until accept is called the plan itself has to stay as it was.
    EXPECT_EQ(PlanDifferences(*before, plan()), "");
    ASSERT_TRUE(logic.accept());
    EXPECT_EQ(plan().EinheitenZahl, before->EinheitenZahl - 2);
}

TEST_F(CombineUnitsLogicTest, AnExistingReplacementUnitGrows)
{
    const std::size_t existingHours = 2;
    f.unit(a, k, x, static_cast<int>(existingHours));
    ReorderUnitsByCoupling(plan());
    struct Case {
        bool existingTicked;
        int hours;
    };
    // Without a tick X keeps its 2 hours and gains D's 1 and Ek's 2, which makes 5. With a tick
    // its own 2 hours count once beside E's 2 and Ek's 2, which makes 6. accept is not called, so
    // both cases start from the same plan.
    for (const Case c : {Case{false, 2 + 3}, Case{true, 6}}) {
        CombineUnitsLogic logic(plan(), k, a);
        logic.setSubject(x);
        std::vector<bool> ticked = c.existingTicked ? tick(logic, {"E", "Ek", "X"}) : tick(logic, {"D", "Ek"});
        ASSERT_TRUE(logic.combine(ticked, {3, 2, true}));
        EXPECT_EQ(logic.copy()->unit(logic.replacement())->Wochenstunden, c.hours) << c.existingTicked;
    }
}

TEST_F(CombineUnitsLogicTest, KeepingTheOldUnitsLeavesThemWithoutTheirLessons)
{
    const std::size_t d = unitOf(FindEntityByShortName(plan(), EntityKind::Subjects, "D"));
    place(d, 1, 1);
    CombineUnitsLogic logic(plan(), k, a);
    logic.setSubject(x);
    ASSERT_TRUE(logic.combine(tick(logic, {"D"}), {5, 6, false}));
    const tdaten2& c = *logic.copy();
    // The unit is looked up in the copy, where the third option, false, has kept it. Its placed
    // lesson has gone to the replacement, so no planned hour remains.
    const std::size_t old = FindNextLessonUnit(c, a, k, FindEntityByShortName(c, EntityKind::Subjects, "D"), 1);
    ASSERT_NE(old, 0u);
    EXPECT_EQ(c.unit(old)->Verplant, 0);
}

TEST_F(CombineUnitsLogicTest, RefusalsChangeNothing)
{
    // A coupled unit of the subject X for A in 7a.
    const std::size_t other = f.unit(f.teacher("Z"), k, x, 2);
    const std::size_t coupledX = f.unit(a, k, x, 2);
    f.couple({other, coupledX});
    ReorderUnitsByCoupling(plan());
    CombineUnitsLogic logic(plan(), k, a);
    // The dialogs come in the order of the three refusals: no subject chosen, nothing ticked, and
    // a unit of X that is already coupled. Each answer has to be queued before the combine call
    // that asks for it.
    const auto before = testing_support::CopyOf(*logic.copy());
    dialogs.answer(Button::Ok, "Legen Sie zun");
    EXPECT_FALSE(logic.combine(tick(logic, {"D"}), {}));
    logic.setSubject(x);
    dialogs.answer(Button::Ok, "keine Einheiten ausgew");
    EXPECT_FALSE(logic.combine(tick(logic, {}), {}));
    dialogs.answer(Button::Ok, "existiert schon und ist gekoppelt");
    EXPECT_FALSE(logic.combine(tick(logic, {"D"}), {}));
    EXPECT_EQ(PlanDifferences(*before, *logic.copy()), "");
}

TEST_F(CombineUnitsLogicTest, UnitsWithRoomsOrTimeSettingsAreNotOffered)
{
    unit(unitOf(FindEntityByShortName(plan(), EntityKind::Subjects, "D"))).Raum = static_cast<std::uint16_t>(f.room("R"));
    unit(unitOf(FindEntityByShortName(plan(), EntityKind::Subjects, "E"))).Zeitvorgabe = kZeitMorgens;
    CombineUnitsLogic logic(plan(), k, a);
    // D has a room and E a time setting, so of the four units only M and Ek remain.
    EXPECT_EQ(logic.units().size(), 2u);
    // Class 0 stands for no class and gives an empty list.
    CombineUnitsLogic none(plan(), 0, a);
    EXPECT_TRUE(none.units().empty());
}

} // namespace
} // namespace distribution_testing
