#include "checks/statistics_window_logic.h"

#include "checks_fixture.h"

#include <gmock/gmock.h>

namespace checks_testing {
namespace {

class SportsIndexTest : public ChecksTest {
protected:
    // Units 6 and 7 (A/7a/Sp and C/7b/Sp, 2 h) are one coupling; which of them is the lead unit
    // depends on the reordering.
    std::size_t sportsLead() const { return FindCouplingLeadUnit(f.plan(), 6); }
    std::size_t sportsOther() const { return sportsLead() == 6 ? 7 : 6; }
};

TEST_F(SportsIndexTest, ACoupledUnitStandsForItsWholeCoupling)
{
    ASSERT_LE(sportsLead(), plan().LeiteinheitenZahl);
    ASSERT_GT(sportsOther(), plan().LeiteinheitenZahl);
    // Choosing only the second unit of the coupling still counts both of its teachers.
    const TAuswahlMenge leads = LeadUnitsOfChoice(plan(), setOf({sportsOther()}));
    EXPECT_EQ(membersOf(leads), std::vector<std::size_t>{sportsLead()});
    // Both units chosen: the coupling is counted once.
    const SportsGroups both = CountSportsGroups(plan(), LeadUnitsOfChoice(plan(), setOf({6, 7})));
    EXPECT_EQ(both.groups, 2u) << "a coupling with two sports teachers is two groups";
    EXPECT_EQ(both.hours, 4u);
}

TEST_F(SportsIndexTest, ATeacherTwiceInOneRingIsOneGroup)
{
    // A second coupling where A teaches two of the three groups.
    const std::size_t x = f.unit(tA, k7a, sSp, 2);
    const std::size_t y = f.unit(tA, k7b, sSp, 2);
    const std::size_t z = f.unit(tB, k7a, sSp, 2);
    f.couple({x, y, z});
    ReorderUnitsByCoupling(plan());
    std::size_t lead = 0;
    for (std::size_t u = 1; u <= plan().LeiteinheitenZahl; ++u) {
        std::size_t ring = 0;
        ForEachRingUnit(plan(), u, [&](std::size_t) { ++ring; });
        if (ring == 3)
            lead = u;
    }
    ASSERT_NE(lead, 0u);
    const SportsGroups g = CountSportsGroups(plan(), setOf({lead}));
    EXPECT_EQ(g.groups, 2u);
    EXPECT_EQ(g.hours, 4u) << "A's hours count once, with the unit A was first met with";
}

TEST_F(SportsIndexTest, TextsOfTheRunsAndTheIndex)
{
    SportsIndex index;
    // Additional hours before any basic run: no groups, so no index.
    index.setAdditional(plan(), setOf({1}));
    EXPECT_EQ(index.additionalText(), "4 zus\xE4tzliche Sportstunden");
    EXPECT_EQ(index.indexAfterAdditional(), "---");
    // A cancelled basic choice: zero of both, and the index label keeps what it showed.
    index.setBasic(plan(), TAuswahlMenge{});
    EXPECT_EQ(index.basicText(), "0 Sportklassen  0 Stunden");
    EXPECT_FALSE(index.indexAfterBasic().has_value());
    index.setBasic(plan(), setOf({sportsLead()}));
    EXPECT_EQ(index.basicText(), "2 Sportklassen  4 Stunden");
    EXPECT_EQ(index.indexAfterBasic(), std::optional<std::string>("4,00")); // (4 + 4) / 2
    index.setAdditional(plan(), setOf({2}));
    EXPECT_EQ(index.indexAfterAdditional(), "3,50"); // (4 + 3) / 2

    struct Case {
        unsigned basic, additional, groups;
        const char* text;
    };
    for (const Case& c : {Case{0, 0, 0, "---"}, Case{7, 0, 3, "2,33"}, Case{2, 0, 3, "0,67"}, Case{10, 5, 5, "3,00"}})
        EXPECT_EQ(FormatSportsIndex(c.basic, c.additional, c.groups), c.text) << c.basic << "/" << c.groups;
}

TEST(StatisticsWindowLogic, PagesPrintAndExportTheirOwnGrid)
{
    struct Case {
        StatisticsPage page;
        bool grid;
        int orientation;
        std::string file;
    };
    for (const Case& c : {Case{StatisticsPage::TeacherHours, true, 0, "korvauvstatistik.xls"},
                          Case{StatisticsPage::ClassHours, false, 0, ""},
                          Case{StatisticsPage::LessonsPerSlot, true, 0, "korvastatistik.xls"},
                          Case{StatisticsPage::SportsIndex, false, 0, ""},
                          Case{StatisticsPage::Rooms, true, 1, "korvaraumstatistik.xls"}}) {
        const StatisticsGridOutput out = GridOutputOfPage(c.page);
        EXPECT_EQ(out.hasGrid, c.grid) << static_cast<int>(c.page);
        EXPECT_EQ(out.orientation, c.orientation) << static_cast<int>(c.page);
        EXPECT_EQ(out.file, c.file) << static_cast<int>(c.page);
    }
    TAuswahlMenge rooms{};
    IncludeSetMember(2, rooms);
    IncludeSetMember(5, rooms);
    EXPECT_EQ(RoomChoiceCaption(rooms), "Raumauswahl  (2 R\xE4ume ausgew\xE4hlt )");
}

} // namespace
} // namespace checks_testing
