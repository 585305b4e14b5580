// The obligation after the upper-level reduction, the target hours and their deviation, the
// hours to distribute, the statistics of open lessons and the fixed teacher assignment.

#include "distribution_fixture.h"

#include "distribution/distribution_services.h"
#include "distribution/teaching_load_figures.h"
#include "plandata/hour_counts.h"
#include "plandata/program_settings.h"

namespace distribution_testing {
namespace {

// A teacher with `upper` counted hours in an upper-level class (year 11) and 2 hours in a
// year-7 class; his obligation fields as given.
std::size_t TeacherWith(testing_support::CoupledPlan& p, std::string_view name, int upz, bool reducible,
                        int reductions, int credits, int upper)
{
    const std::size_t t = p.teacher(name);
    TLehrer& l = *p.plan().teacher(t);
    l.UPZ = upz;
    l.Flags = static_cast<std::uint16_t>(reducible ? kTeacherReducible : 0);
    l.Ermaessigungen = reductions;
    l.Anrechnungen = credits;
    if (upper > 0) {
        const std::size_t u = p.unit(t, p.klasse(std::string(name) + "11", 11), p.subject(std::string(name) + "Ph"), upper);
        p.plan().unit(u)->LehrerDeputat = static_cast<std::uint8_t>(upper);
    }
    // New subjects count as upper-level ones; art in year 7 does not.
    const std::size_t art = p.subject(std::string(name) + "Ku");
    p.plan().subject(art)->Wissenschaftlich = 0;
    const std::size_t lower = p.unit(t, p.klasse(std::string(name) + "7", 7), art, 2);
    p.plan().unit(lower)->LehrerDeputat = 2;
    ReorderUnitsByCoupling(p.plan());
    RecountTeacherPlannedHours(p.plan(), t);
    return t;
}

class TeachingLoadFigures : public DistributionTest {
protected:
    void SetUp() override
    {
        DistributionTest::SetUp();
        saved = programState().Settings.WissJgst;
        programState().Settings.WissJgst = 10;
    }
    void TearDown() override { programState().Settings.WissJgst = saved; }
    std::uint16_t saved = 0;
};

TEST_F(TeachingLoadFigures, ObligationFollowsTheUpperLevelReductionRule)
{
    struct Case {
        int upz;
        bool reducible;
        int reductions, credits, upper;
        int obligation;
        bool refused; // "RegelUPZ" outside 26..28: computed as 27 after the message
    };
    const Case cases[] = {
        {27, true, 0, 0, 19, 24, false},  // q = 76 / 23 = 3.30: reduction 3
        {27, true, 0, 0, 23, 23, false},  // q = 4.0
        {27, true, 0, 0, 40, 23, false},  // never more than 4
        {27, true, 0, 0, 0, 27, false},   // no upper-level hours
        {26, true, 0, 0, 11, 24, false},  // q = 44 / 22 = 2.0
        {28, true, 0, 3, 9, 26, false},   // credits count as upper level: q = 48 / 24 = 2.0
        {26, true, 2, 0, 10, 24, false},  // q = 40 / 20 = 2.0
        {27, true, 3, 0, 10, 25, false},  // q = 40 / 20 = 2.0
        {24, true, 0, 0, 20, 24, false},  // 25 or less is never reduced
        {25, true, 0, 0, 20, 25, false},
        {27, false, 0, 0, 23, 27, false}, // not reducible
        {30, true, 0, 0, 23, 23, true},   // computed as 27
        {29, true, 0, 0, 0, 27, true},
        {0, true, 0, 0, 5, 0, false},
    };
    for (const Case& c : cases) {
        testing_support::CoupledPlan p;
        const std::size_t before = dialogs.messages().size();
        if (c.refused)
            dialogs.answer(platform::Button::Ok, "RegelUPZ");
        const std::size_t t = TeacherWith(p, "X", c.upz, c.reducible, c.reductions, c.credits, c.upper);
        const std::string label = "UPZ " + std::to_string(c.upz) + ", upper " + std::to_string(c.upper) +
                                  ", credits " + std::to_string(c.credits) + ", reductions " +
                                  std::to_string(c.reductions);
        EXPECT_EQ(IndividualObligation(p.plan(), t), c.obligation) << label;
        const bool refused = dialogs.messages().size() > before &&
                             dialogs.messages().back().text.find("RegelUPZ <26 oder >28") != std::string::npos;
        EXPECT_EQ(refused, c.refused) << label;
        EXPECT_EQ(p.plan().teacher(t)->UPZ, c.upz) << "the stored obligation stays: " << label;
    }
}

TEST_F(TeachingLoadFigures, AnExactHalfRoundsDown)
{
    // q = (5 + 0) * 4 / 8 = 2.5 with UPZ 26 and 14 hours of reductions.
    const std::size_t t = TeacherWith(f, "X", 26, true, 14, 0, 5);
    EXPECT_EQ(IndividualObligation(plan(), t), 24);
}

TEST_F(TeachingLoadFigures, NoRegularShareLeftGivesTheWholeReduction)
{
    const std::size_t t = TeacherWith(f, "X", 27, true, 23, 0, 1);
    EXPECT_EQ(IndividualObligation(plan(), t), 23);
    const std::size_t u = TeacherWith(f, "Y", 27, true, 30, 0, 0);
    EXPECT_EQ(IndividualObligation(plan(), u), 27);
}

TEST_F(TeachingLoadFigures, TargetDeviationAndColour)
{
    const std::size_t t = TeacherWith(f, "X", 27, true, 1, 2, 19);
    TLehrer& l = *plan().teacher(t);
    l.Arbeitszeitkonto = -1;
    l.Mehrung = 2;
    l.Minderung = 1;
    // Obligation: q = (2 + 19) * 4 / 22 = 3.82 -> 4, so 23; target 23 - 1 + 2 - 2 - 1 - 1 = 20.
    EXPECT_EQ(IndividualObligation(plan(), t), 23);
    EXPECT_EQ(TeacherTargetHours(plan(), t), 20);
    EXPECT_EQ(l.Deputatstunden, 21);
    EXPECT_EQ(TeacherLoadDeviation(plan(), t), 1);
    EXPECT_EQ(TeacherLoadColour(plan(), t), 0x0000FFu);
    l.Mehrung = 3;
    EXPECT_EQ(TeacherLoadColour(plan(), t), 0xC0C0C0u);
    l.Mehrung = 9;
    EXPECT_EQ(TeacherLoadColour(plan(), t), 0x00FF00u);

    // Without an obligation the stored target weekly hours are the measure.
    l.UPZ = 0;
    l.SollStunden = 25;
    EXPECT_EQ(TeacherTargetHours(plan(), t), 0);
    EXPECT_EQ(TeacherLoadDeviation(plan(), t), -4);
}

TEST_F(TeachingLoadFigures, HoursToDistributeCountEachTeacherOfACouplingOnce)
{
    // Units 1..4 single (3 + 2 + 2 + 2), the coupling 5/6 of two teachers with 2 hours each.
    int total = 0;
    TAuswahlMenge units;
    CollectRingUnitsAndHours(plan(), total, units);
    EXPECT_EQ(total, 13);
    for (std::size_t u = 1; u <= 6; ++u)
        EXPECT_TRUE(IsSetMember(u, units)) << u;

    // A second unit of E in the coupling is no new teacher; a unit outside the total is left out.
    const std::size_t e2 = f.unit(plan().unit(5)->Lehrer, 2, f.subject("Mu"), 2);
    unit(e2).Ringnachfolger = unit(6).Ringnachfolger;
    unit(6).Ringnachfolger = static_cast<std::uint16_t>(e2);
    unit(e2).Kopplung = unit(5).Kopplung;
    ReorderUnitsByCoupling(plan());
    CollectRingUnitsAndHours(plan(), total, units);
    EXPECT_EQ(total, 13);
    ASSERT_EQ(unit(1).Ringnachfolger, 1);
    unit(1).Flags |= UnitFlag::NotCountedForTeacher;
    CollectRingUnitsAndHours(plan(), total, units);
    EXPECT_EQ(total, 13 - unit(1).Wochenstunden);
}

TEST_F(TeachingLoadFigures, OpenSubjectStatisticsFollowPlaceholderUnits)
{
    // A coupling of three teachers, two of them placeholders, in subject "Re".
    const std::size_t re = f.subject("Re");
    const std::size_t p1 = f.teacher("??1");
    const std::size_t p2 = f.teacher("??2");
    const std::size_t a = f.unit(1, 1, re, 2);
    const std::size_t b = f.unit(p1, 2, re, 2);
    const std::size_t c = f.unit(p2, 2, re, 2);
    f.couple({a, b, c});
    const std::size_t chemistry = f.subject("Ch");
    f.unit(p1, 1, chemistry, 3);
    ReorderUnitsByCoupling(plan());
    BuildOpenSubjectStatistics(plan());
    const TOffeneFachStatistik& s = distributionServices().OffeneFachStatistik[re];
    EXPECT_EQ(s.Stunden, 4);
    EXPECT_EQ(s.OffeneZahl, 2);
    EXPECT_EQ(s.AlleNachStunden[2], 2);
    EXPECT_EQ(distributionServices().OffeneFachStatistik[chemistry].OffeneStunden, 3);

    std::size_t open = 0;
    for (std::size_t u = 1; u <= plan().EinheitenZahl; ++u)
        if (IsSetMember(u, s.Einheiten)) {
            ++open;
            UpdateOpenSubjectStatistics(plan(), u, false);
            UpdateOpenSubjectStatistics(plan(), u, false); // twice counts once
        }
    EXPECT_EQ(open, 2u);
    EXPECT_EQ(s.OffeneZahl, 0);
    EXPECT_EQ(s.OffeneStunden, 0);
    EXPECT_EQ(s.OffenNachStunden[2], 0);
    EXPECT_EQ(s.Stunden, 4) << "the units held when the table was built stay counted";
}

TEST_F(TeachingLoadFigures, FixedAssignmentMarksOnlyTheTeachersPartOfTheCoupling)
{
    // E teaches units 5 and a new one in the coupling, G unit 6.
    const std::size_t e2 = f.unit(unit(5).Lehrer, 2, f.subject("Mu"), 2);
    unit(e2).Ringnachfolger = unit(6).Ringnachfolger;
    unit(6).Ringnachfolger = static_cast<std::uint16_t>(e2);
    unit(e2).Kopplung = unit(5).Kopplung;
    ToggleTeacherAssignmentFixed(plan(), 5);
    EXPECT_TRUE(IsTeacherAssignmentFixed(plan(), 5));
    EXPECT_TRUE(IsTeacherAssignmentFixed(plan(), e2));
    EXPECT_FALSE(IsTeacherAssignmentFixed(plan(), 6));
    ToggleTeacherAssignmentFixed(plan(), e2);
    EXPECT_FALSE(IsTeacherAssignmentFixed(plan(), 5));
    SetTeacherAssignmentFixed(plan(), 0, true);
    SetTeacherAssignmentFixed(plan(), 999, true);
}

} // namespace
} // namespace distribution_testing
