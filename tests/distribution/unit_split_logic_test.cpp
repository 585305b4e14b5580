/*
 * Checks how units hand hours to new units of another subject. A UnitSplitLogic takes a set of
 * units, lists them with the rest of their couplings, is given a subject and hours for its rows,
 * and then splits on a copy of the plan; accept() brings the result into the plan itself. A
 * coupling splits as a whole or not at all, so several tests compare the copy with the earlier
 * plan to show that a refused split left nothing behind.
 */
#include "distribution_fixture.h"

#include "distribution/unit_split_logic.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_kinds.h"
#include "plandata/hour_counts.h"

namespace distribution_testing {
namespace {

using testing_support::PlanDifferences;

// Adds the subject Ph as the one to split into; the base SetUp() must have built the plan first.
class UnitSplitLogicTest : public DistributionTest {
protected:
    void SetUp() override
    {
        DistributionTest::SetUp();
        ph = f.subject("Ph");
    }
    static TAuswahlMenge setOf(std::initializer_list<std::size_t> units)
    {
        TAuswahlMenge set;
        for (std::size_t u : units)
            IncludeSetMember(u, set);
        return set;
    }
    // Every row gets the second subject and hours.
    static void fillRows(UnitSplitLogic& split, std::uint16_t subject, int hours)
    {
        for (std::size_t r = 0; r < split.rows().size(); ++r) {
            split.setRowSubject(r, subject);
            // Hours go in as typed text, so they must be in the range a row accepts; 11, for
            // example, would leave the old value in place.
            split.takeRowHoursText(r, std::to_string(hours));
        }
    }
    std::size_t ph = 0;
};

TEST_F(UnitSplitLogicTest, AUnitGivesHoursToANewUnitAndThePlanWaitsForTheTakeOver)
{
    const auto before = testing_support::CopyOf(plan());
    UnitSplitLogic split(plan());
    split.listUnits(setOf({1}));
    ASSERT_EQ(split.lines().size(), 1u);
    ASSERT_EQ(split.rows().size(), 1u);
    fillRows(split, static_cast<std::uint16_t>(ph), 1);
    const std::string report = split.split(true);
    EXPECT_NE(report.find("1 Unterrichtseinheit(en) wurde(n) angelegt"), std::string::npos) << report;
    const tdaten2& c = *split.copy();
    const std::size_t made = FindNextLessonUnit(c, unit(1).Lehrer, unit(1).Klasse, ph, 1);
    ASSERT_NE(made, 0u);
    EXPECT_EQ(c.unit(made)->Wochenstunden, 1);
    EXPECT_EQ(c.unit(made)->LehrerDeputat, 1);
    // Unit 1 had 3 hours: 1 went to the new unit and 2 are left.
    EXPECT_EQ(c.unit(FindNextLessonUnit(c, unit(1).Lehrer, unit(1).Klasse, unit(1).Fach, 1))->Wochenstunden, 2);
    EXPECT_EQ(PlanDifferences(*before, plan()), "");
    ASSERT_TRUE(split.accept());
    EXPECT_EQ(plan().EinheitenZahl, before->EinheitenZahl + 1);
}

TEST_F(UnitSplitLogicTest, ACouplingSplitsIntoANewCouplingOrUncoupledUnits)
{
    // Neither pass calls accept(), so the second starts from the same plan and unit 5 still
    // belongs to the coupling.
    for (const bool transfer : {true, false}) {
        UnitSplitLogic split(plan());
        split.listUnits(setOf({5}));
        ASSERT_EQ(split.lines().size(), 2u) << "the whole ring is listed";
        fillRows(split, static_cast<std::uint16_t>(ph), 1);
        const std::string report = split.split(transfer);
        EXPECT_EQ(report.find("Kopplung(en) wurde(n) angelegt") != std::string::npos, transfer) << report;
        const tdaten2& c = *split.copy();
        const std::size_t a = FindNextLessonUnit(c, unit(5).Lehrer, 0, ph, 1);
        const std::size_t b = FindNextLessonUnit(c, unit(6).Lehrer, 0, ph, 1);
        ASSERT_NE(a, 0u);
        ASSERT_NE(b, 0u);
        EXPECT_EQ(AreInSameCoupling(c, a, b), transfer);
        EXPECT_FALSE(AreInSameCoupling(c, a, FindNextLessonUnit(c, unit(5).Lehrer, 0, unit(5).Fach, 1)));
    }
}

TEST_F(UnitSplitLogicTest, ACouplingThatCannotSplitWholeIsLeftAsItWas)
{
    // G already teaches Ph in 7b: the coupling's other unit must not split alone.
    f.unit(unit(6).Lehrer, unit(6).Klasse, ph, 1);
    ReorderUnitsByCoupling(plan());
    // The split recounts the hours in any case.
    RecountAllHours(plan());
    // Copied after the reordering and recounting, so that their effects stay out of the comparison
    // and it shows just what the refused split changed.
    const auto before = testing_support::CopyOf(plan());
    UnitSplitLogic split(plan());
    split.listUnits(setOf({5}));
    fillRows(split, static_cast<std::uint16_t>(ph), 1);
    const std::string report = split.split(true);
    EXPECT_NE(report.find("Einheit <7b|G|Ph>  existiert schon!"), std::string::npos) << report;
    EXPECT_NE(report.find("0 Unterrichtseinheit(en) wurde(n) angelegt"), std::string::npos) << report;
    EXPECT_NE(report.find("1 Einheit(en) konnte(n) nicht geteilt werden"), std::string::npos) << report;
    EXPECT_EQ(PlanDifferences(*before, *split.copy()), "");
    // E's unit has no clash of its own, yet its line fails together with G's. The report counts
    // the two as one.
    for (const SplitLine& l : split.lines()) {
        EXPECT_TRUE(l.failed);
        EXPECT_FALSE(l.ticked);
    }
}

TEST_F(UnitSplitLogicTest, AFullUnitTableTakesBackTheHalfSplitCoupling)
{
    // Room for one more unit only: the coupling's first new unit is made, the second is not.
    const std::size_t k = f.klasse("9z", 9);
    const std::size_t t = f.teacher("Fill");
    // Stops one below the limit. The coupling needs two new units, so the second finds no room,
    // and the first must go again with its hours given back.
    while (plan().EinheitenZahl < kMaxEinheiten - 1)
        f.unit(t, k, ph, 1);
    ReorderUnitsByCoupling(plan());
    RecountAllHours(plan());
    const auto before = testing_support::CopyOf(plan());
    UnitSplitLogic split(plan());
    split.listUnits(setOf({5}));
    fillRows(split, unit(1).Fach, 1);
    const std::string report = split.split(true);
    EXPECT_NE(report.find("0 Unterrichtseinheit(en) wurde(n) angelegt"), std::string::npos) << report;
    EXPECT_NE(report.find("1 Einheit(en) konnte(n) nicht geteilt werden"), std::string::npos) << report;
    EXPECT_EQ(PlanDifferences(*before, *split.copy()), "");
}

TEST_F(UnitSplitLogicTest, RefusedSplits)
{
    struct Case {
        const char* what;
        std::size_t unit;
        int hours;
        int placed; // lessons placed before
    };
    // Unit 2 gives away 2 hours and would keep none; unit 3 would keep fewer hours than its two
    // placed lessons need.
    const Case cases[] = {
        {"nothing would remain", 2, 2, 0},
        {"more lessons placed than remain", 3, 1, 2},
    };
    // The cases share one plan, so lessons placed for one case stay there for those after it.
    for (const Case& c : cases) {
        for (int p = 0; p < c.placed; ++p)
            place(c.unit, 2, p + 1);
        RecountAllHours(plan());
        const auto before = testing_support::CopyOf(plan());
        UnitSplitLogic split(plan());
        split.listUnits(setOf({c.unit}));
        fillRows(split, static_cast<std::uint16_t>(ph), c.hours);
        const std::string report = split.split(true);
        EXPECT_NE(report.find("1 Einheit(en) konnte(n) nicht geteilt werden"), std::string::npos) << c.what << report;
        EXPECT_EQ(PlanDifferences(*before, *split.copy()), "") << c.what;
    }
}

TEST_F(UnitSplitLogicTest, IncompleteRowsAndTypedValues)
{
    UnitSplitLogic split(plan());
    split.listUnits(setOf({1, 5}));
    // The two units of the coupling have subjects of the same name: three rows.
    ASSERT_EQ(split.rows().size(), 3u);
    const auto before = testing_support::CopyOf(*split.copy());
    // The literal is cut after the escape, because the following c is a hex digit and would be
    // read as part of it.
    EXPECT_EQ(split.split(true), "F\xE4" "cher bzw. Stunden erg\xE4nzen!");
    EXPECT_EQ(PlanDifferences(*before, *split.copy()), "");
    EXPECT_EQ(split.takeRowHoursText(0, "3"), 3);
    // A number out of range is refused and the 3 stays, while text that is no number sets 1.
    EXPECT_EQ(split.takeRowHoursText(0, "11"), 3);
    EXPECT_EQ(split.takeRowHoursText(0, "x"), 1);
    // P is completed to Ph; Q matches no subject, so the row keeps Ph.
    EXPECT_EQ(split.takeRowSubjectText(0, "P"), "Ph");
    EXPECT_EQ(split.takeRowSubjectText(0, "Q"), "Ph");
    // Unticking one line of a coupling unticks the other.
    split.setTicked(1, false);
    EXPECT_FALSE(split.lines()[2].ticked);
    EXPECT_TRUE(split.lines()[0].ticked);
}

} // namespace
} // namespace distribution_testing
