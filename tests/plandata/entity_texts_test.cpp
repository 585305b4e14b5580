/*
 * Checks the texts that stand for class sets, lesson units and plan entries, and the background
 * color of plan cells. The tests build small plans through CoupledPlan. The unit tests share a
 * coupling of two teachers, so that the same entry can be run through several formatters and
 * compared. A plan entry is a signed number: above 0 a unit, 0 a free period, and below 0 the
 * blocked mark or a special hour.
 */
#include "plandata/entity_texts.h"

#include "coupled_plan_fixture.h"

#include <gtest/gtest.h>

using namespace korva;
using testing_support::CoupledPlan;

namespace {

// Merging depends on the year level stored with the class, not on the name alone. 5a, 5b and 5c
// share level 5 and become 5abc, then 6a starts anew with its full name, giving 5abc6a.
TEST(ClassTexts, ClassesOfOneYearLevelShareTheirCommonPrefix)
{
    struct Case {
        std::vector<std::pair<const char*, int>> classes; // name and year level, all in the set
        const char* text;
    };
    const std::vector<Case> cases = {
        {{{"5a", 5}, {"5b", 5}, {"5c", 5}, {"6a", 6}}, "5abc6a"},
        {{{"10a", 10}, {"10b", 10}}, "10ab"},
        {{{"10a", 10}, {"11a", 11}}, "10a11a"},
        {{{"5a", 5}, {"5b", 6}}, "5a5b"}, // same first letters, other level: not merged
        {{{"7a", 7}}, "7a"},
        {{}, ""},
    };
    for (const Case& c : cases) {
        // Each case needs its own plan, since classes left from an earlier case would shift the
        // numbers put into the set.
        CoupledPlan f;
        TAuswahlMenge set;
        for (const auto& [name, level] : c.classes)
            IncludeSetMember(f.klasse(name, level), set);
        EXPECT_EQ(FormatClassSet(f.plan(), set), c.text);
    }
}

// T1 teaches 7a and 7b in a coupling in which T2 teaches 7c.
class UnitTexts : public ::testing::Test {
protected:
    void SetUp() override
    {
        t1 = f.teacher("T1");
        t2 = f.teacher("T2");
        // Teacher and subject get a print label that differs from the short name, so the expected
        // text shows which of the two a formatter used: Mei against T1, Sport against Sp.
        f.plan().teacher(t1)->Planname = "Mei";
        k7a = f.klasse("7a", 7);
        k7b = f.klasse("7b", 7);
        k7c = f.klasse("7c", 7);
        sport = f.subject("Sp");
        f.plan().subject(sport)->Planname = "Sport";
        a = f.unit(t1, k7a, sport);
        b = f.unit(t1, k7b, sport);
        c = f.unit(t2, k7c, sport);
        // The other teacher's unit stands between the two of T1, so collecting 7a and 7b has to
        // step over 7c and go on.
        f.couple({a, c, b});
        // A class or subject number of 0 means the unit has none.
        plain = f.unit(t2, 0, sport);
        bare = f.unit(t2, k7a, 0);
    }
    CoupledPlan f;
    std::size_t t1 = 0, t2 = 0, k7a = 0, k7b = 0, k7c = 0, sport = 0, a = 0, b = 0, c = 0, plain = 0, bare = 0;
};

// The valid entries run from -20 to the unit count; the values just outside, -21 and units + 1,
// both give "--". The fixed width form pads teacher, class and subject to five characters each,
// and pads the words for free and special hours to the same 15, so that columns line up.
TEST_F(UnitTexts, EveryFormOfAUnitTextAsWindowsShowIt)
{
    const tdaten2& plan = f.plan();
    const int units = plan.EinheitenZahl;
    struct Case {
        const char* name;
        // All formatters share this signature, which lets one table drive them. Entries are
        // signed, hence the casts from the unsigned unit numbers.
        std::string (*format)(const tdaten2&, int);
        int entry;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"print labels, the teacher's classes condensed", FormatUnitText, static_cast<int>(a), "Mei 7ab Sport"},
        {"only the other teacher's class", FormatUnitText, static_cast<int>(c), "T2 7c Sport"},
        {"no class: two blanks", FormatUnitText, static_cast<int>(plain), "T2  Sport"},
        {"free", FormatUnitText, 0, "leer"},
        {"the blocked mark", FormatUnitText, -1, " ----"},
        {"one above the unit count", FormatUnitText, units + 1, "--"},
        {"below the highest special hour", FormatUnitText, -21, "--"},
        {"short names", FormatUnitShortText, static_cast<int>(a), "T1 7a Sp"},
        {"short, no subject: ends with a blank", FormatUnitShortText, static_cast<int>(bare), "T2 7a "},
        {"short with the differing subject label", FormatUnitShortTextWithSubject, static_cast<int>(a), "T1 7a Sp (Sport)"},
        {"fixed width", FormatUnitFixedWidth, static_cast<int>(a), "T1   7a   Sp   "},
        {"fixed width, free", FormatUnitFixedWidth, 0, "leer           "},
        {"fixed width, special hour", FormatUnitFixedWidth, -4, "Spr.st         "},
        {"classes of a special hour", FormatUnitClasses, -13, "(Mittagspause)"},
        {"classes of nothing", FormatUnitClasses, 0, ""},
    };
    for (const Case& test : cases)
        EXPECT_EQ(test.format(plan, test.entry), test.text) << test.name;
}

// Labels set on the unit replace those of teacher, class and subject, and the class label also
// replaces the condensed 7ab. An unknown unit number such as 999 gives an empty text.
TEST_F(UnitTexts, TheUnitsOwnLabelsComeFirst)
{
    TEinheit& unit = *f.plan().unit(a);
    unit.LehrerBezeichner = "Team";
    unit.KlassenBezeichner = "7er";
    unit.FachBezeichner = "Spo";
    EXPECT_EQ(FormatUnitText(f.plan(), static_cast<int>(a)), "Team 7er Spo");
    EXPECT_EQ(GetUnitClassPrintNameForPeriods(f.plan(), a, 1), "7er");
    EXPECT_EQ(GetUnitTeacherPrintName(f.plan(), 999), "");
}

// The last argument picks the week type. Asking for 1 drops 7b, which is limited to type 2, while
// 7a counts for both. 7c is missing from both texts because T2 teaches it.
TEST_F(UnitTexts, WeekTypesLimitTheClassesCounted)
{
    f.plan().unit(b)->Perioden = 2; // 7b only in week B
    EXPECT_EQ(FormatUnitClassesForPeriods(f.plan(), static_cast<int>(a), 1), "7a");
    EXPECT_EQ(FormatUnitClassesForPeriods(f.plan(), static_cast<int>(a), 2), "7ab");
}

TEST_F(UnitTexts, TeacherNamesAndTeacherPlanEntries)
{
    TLehrer& teacher = *f.plan().teacher(t1);
    teacher.Name = "Meier";
    teacher.Vorname = "";
    EXPECT_EQ(GetTeacherFullName(f.plan(), t1), "Meier") << "no comma without a first name";
    teacher.Vorname = "Eva";
    EXPECT_EQ(GetTeacherFullName(f.plan(), t1), "Meier, Eva");
    // The first name Eva is still set here, but without a last name the short name is used alone.
    teacher.Name = "";
    EXPECT_EQ(GetTeacherFullName(f.plan(), t1), "T1");
    EXPECT_EQ(GetTeacherFullName(f.plan(), 0), "");

    // For free and special hours the teacher's short name is put in front, because the entry
    // itself names no teacher. A unit text already starts with the teacher's label, so nothing is
    // added there. Teacher 0 adds no prefix.
    EXPECT_EQ(FormatTeacherPlanEntry(f.plan(), t1, 0), "T1 leer");
    EXPECT_EQ(FormatTeacherPlanEntry(f.plan(), t1, -4), "T1 Spr.st");
    EXPECT_EQ(FormatTeacherPlanEntry(f.plan(), t1, static_cast<int>(a)), "Mei 7ab Sport");
    EXPECT_EQ(FormatTeacherPlanEntry(f.plan(), 0, 0), "leer");
}

TEST(PlanCells, TheBackgroundFollowsThePeriodKind)
{
    CoupledPlan f;
    f.plan().Stundenart[2][7] = 6; // lunch-break period in the afternoon
    // Four different values make the result tell which color was picked. Day 0 or period 0 gives
    // the first, the lunch break the second, period 8 the third and period 3 the fourth.
    const PlanCellColors colors{1, 2, 3, 4};
    EXPECT_EQ(GetPlanCellBackColor(f.plan(), 0, 3, colors), 1u);
    EXPECT_EQ(GetPlanCellBackColor(f.plan(), 2, 0, colors), 1u);
    EXPECT_EQ(GetPlanCellBackColor(f.plan(), 2, 7, colors), 2u);
    EXPECT_EQ(GetPlanCellBackColor(f.plan(), 2, 8, colors), 3u);
    EXPECT_EQ(GetPlanCellBackColor(f.plan(), 2, 3, colors), 4u);
}

} // namespace
