/*
 * Checks the search for teaching units that could be merged into one. The fixture builds a plan
 * with one teacher, one class and two subjects under a shared parent subject; the tests add units
 * and couplings, run FindWinLdMergeGroups and pass a found group to WinLdMergeGroupDetail for its
 * wording. A search result describes the plan at the time of the call, so the search is repeated
 * after a coupling is added.
 */
#include "exchange_admin/winld_merge_groups.h"

#include "coupled_plan_fixture.h"
#include "plandata/tdaten2.h"

#include <gtest/gtest.h>

using namespace korva;
using namespace korva::exchange;
using testing_support::CoupledPlan;

namespace {

struct MergeGroups : ::testing::Test {
    CoupledPlan f;
    std::size_t mue = f.teacher("M\xFC");
    std::size_t a7 = f.klasse("7a", 7);
    std::size_t ph = f.subject("Ph");
    std::size_t phu = f.subject("Ph\xDC");
    TAuswahlMenge subjects{};

    MergeGroups()
    {
        // Both subjects name ph as their parent, which is what lets a Ph unit and a PhÜ unit fall
        // into one group.
        f.plan().subject(ph)->Fachgruppe = static_cast<std::uint16_t>(ph);
        f.plan().subject(phu)->Fachgruppe = static_cast<std::uint16_t>(ph);
        IncludeSetMember(ph, subjects);
        IncludeSetMember(phu, subjects);
    }
};

TEST_F(MergeGroups, UnitsOfOneTeacherClassAndParentSubjectFormOneGroup)
{
    const std::size_t u1 = f.unit(mue, a7, ph, 2);
    const std::size_t u2 = f.unit(mue, a7, phu, 1);
    // The 7b pair shares teacher and subjects with the 7a pair but forms its own group, hence two
    // groups in total.
    const std::size_t b7 = f.klasse("7b", 7);
    f.unit(mue, b7, ph, 2);
    f.unit(mue, b7, phu, 2);
    const std::size_t zero = f.subject("X");
    f.unit(mue, a7, zero, 1);
    f.unit(mue, a7, zero, 1); // parent subject 0 never joins
    // X is selected as well, so its absence from the result comes from its parent subject and not
    // from the selection.
    IncludeSetMember(zero, subjects);
    const WinLdMergeSearch s = FindWinLdMergeGroups(f.plan(), subjects);
    ASSERT_EQ(s.groups.size(), 2u);
    EXPECT_EQ(s.groups[0].Mitglieder, (std::vector<std::uint16_t>{static_cast<std::uint16_t>(u1), static_cast<std::uint16_t>(u2)}));
    EXPECT_EQ(s.groups[0].Stundensumme, 3);
    EXPECT_TRUE(s.groups[0].GleicheKlassen);
    EXPECT_TRUE(s.lines[0].ends_with(" -> M\xFC 7a Ph(3)")) << s.lines[0];
    const auto detail = WinLdMergeGroupDetail(f.plan(), s.groups[0]);
    EXPECT_EQ(detail.back(), "7a Ph(3)");

    // Without PhÜ one unit per class remains, and a single unit is no group.
    TAuswahlMenge onlyPh{};
    IncludeSetMember(ph, onlyPh);
    EXPECT_TRUE(FindWinLdMergeGroups(f.plan(), onlyPh).groups.empty());
}

TEST_F(MergeGroups, CouplingsDecideWhetherTheGroupCanBeMerged)
{
    const std::size_t u1 = f.unit(mue, a7, ph, 2);
    const std::size_t u2 = f.unit(mue, a7, phu, 1);
    // The partner has another teacher, so it stays outside the group; its coupling to u2 only
    // calls for uncoupling before the merge.
    const std::size_t partner = f.unit(f.teacher("Hu"), a7, phu, 1);
    f.couple({u2, partner});
    WinLdMergeSearch s = FindWinLdMergeGroups(f.plan(), subjects);
    ASSERT_EQ(s.groups.size(), 1u);
    EXPECT_TRUE(s.groups[0].GleicheKlassen);
    const auto detail = WinLdMergeGroupDetail(f.plan(), s.groups[0]);
    ASSERT_GE(detail.size(), 4u);
    EXPECT_TRUE(detail[3].ends_with("  - abkoppeln n\xF6tig")) << detail[3];
    EXPECT_TRUE(detail[4].starts_with("         +"));

    // A coupling reaching another class through the same teacher makes the group red.
    const std::size_t other = f.unit(mue, f.klasse("7b", 7), ph, 2);
    f.couple({u1, other});
    s = FindWinLdMergeGroups(f.plan(), subjects);
    ASSERT_EQ(s.groups.size(), 1u);
    EXPECT_FALSE(s.groups[0].GleicheKlassen);
    EXPECT_EQ(WinLdMergeGroupDetail(f.plan(), s.groups[0]).back(), "Zusammenfassen nicht m\xF6glich!");
}

TEST_F(MergeGroups, AGroupHoldsAtMostFortyUnits)
{
    // The 45 units alternate between both subjects; those beyond 40 open a second group instead of
    // being dropped.
    for (int i = 0; i < 45; ++i)
        f.unit(mue, a7, i % 2 ? ph : phu, 1);
    const WinLdMergeSearch s = FindWinLdMergeGroups(f.plan(), subjects);
    ASSERT_EQ(s.groups.size(), 2u);
    EXPECT_EQ(s.groups[0].Mitglieder.size(), 40u);
    EXPECT_EQ(s.groups[1].Mitglieder.size(), 5u);
}

} // namespace
