/*
 * Tests changes made to several lesson units at once. The units are listed as lines that can be
 * ticked, the apply calls change the ticked ones in a working copy of the plan, and accept()
 * carries the result over to the plan itself. Some values spread to coupled units while others
 * stay with the listed one.
 */
#include "distribution_fixture.h"

#include "distribution/bulk_changes_logic.h"

#include "plandata/entity_kinds.h"

#include "basedata/unit_settings.h"

#include "plandata/predicates.h"

namespace distribution_testing {
namespace {

using platform::Button;

class BulkChangesLogicTest : public DistributionTest {
protected:
    static TAuswahlMenge setOf(std::initializer_list<std::size_t> units)
    {
        TAuswahlMenge set;
        for (std::size_t u : units)
            IncludeSetMember(u, set);
        return set;
    }
};

// Units 5 and 6 are coupled and have 4 weekly hours, room for two double periods. Only 5 is
// listed, yet 6 must receive the values too. A line turns to colour 1 on success and 2 on refusal.
TEST_F(BulkChangesLogicTest, DoublePeriodValuesReachTheCouplingAndRefusalsAreReported)
{
    unit(5).Wochenstunden = unit(6).Wochenstunden = 4;
    unit(1).Wochenstunden = 4;
    BulkChangesLogic bulk(plan());
    bulk.listUnits(setOf({1, 5}), false);
    BulkDoubleOptions o;
    o.minDouble = 1;
    o.maxDouble = 2;
    EXPECT_EQ(bulk.applyDoubles(o), "");
    EXPECT_EQ(bulk.copy()->unit(6)->MaxDoppelstunden, 2);
    EXPECT_EQ(bulk.copy()->unit(6)->MinDoppelstunden, 1);
    EXPECT_EQ(bulk.lines()[1].colour, 1);
    bulk.setTicked(1, false);
    BulkDoubleOptions block;
    block.blockSize = 3;
    dialogs.answer(Button::Ok, "ungeeigneten Wert");
    const std::string report = bulk.applyDoubles(block);
    EXPECT_NE(report.find("Fehler beim \xC4ndern der Werte:"), std::string::npos);
    EXPECT_NE(report.find(" Blockgr\xF6\xDF" "e gescheitert"), std::string::npos);
    EXPECT_EQ(bulk.lines()[0].colour, 2);
    BulkDoubleOptions wrong;
    wrong.minDouble = 3;
    wrong.maxDouble = 2;
    EXPECT_EQ(bulk.applyDoubles(wrong), "Fehlerhafte Werte f\xFCr die Minimal- bzww. Maximalzahl an Doppelstunden!");
}

// How far a change spreads depends on the value: the time setting and the following days reach the
// coupled unit 6, while the room and the number of pupils do not. A missing choice returns a
// request to the user.
TEST_F(BulkChangesLogicTest, TimeRoomAndFollowingDays)
{
    unit(5).Zeitvorgabe = unit(6).Zeitvorgabe = kZeitMorgens;
    // A second teacher of E's coupling in the same class.
    const std::size_t r = f.room("R1");
    BulkChangesLogic bulk(plan());
    bulk.listUnits(setOf({5}), false);
    EXPECT_EQ(bulk.applyTimeSetting({}), "");
    EXPECT_EQ(bulk.copy()->unit(6)->Zeitvorgabe, 0);
    EXPECT_EQ(bulk.applyFixedRoom(std::nullopt), "Zuerst einen Raumausw\xE4hlen");
    EXPECT_EQ(bulk.applyFixedRoom(r), "");
    EXPECT_EQ(bulk.copy()->unit(5)->Raum, r);
    EXPECT_EQ(bulk.copy()->unit(6)->Raum, 0) << "another teacher";
    EXPECT_NE(bulk.lines()[0].text.find("  R1"), std::string::npos);
    EXPECT_EQ(bulk.applyFollowingDays(std::nullopt), "Bitte eine Gewichtungsstufe ausw\xE4hlen");
    EXPECT_EQ(bulk.applyFollowingDays(3), "");
    EXPECT_EQ(bulk.copy()->unit(6)->Folgetage, 3);
    bulk.applyPupils(17);
    EXPECT_EQ(bulk.copy()->unit(5)->Schuelerzahl, 17);
    EXPECT_NE(bulk.copy()->unit(6)->Schuelerzahl, 17);
    // The plan still has no room here, because the changes so far went into the copy.
    EXPECT_EQ(unit(5).Raum, 0);
    ASSERT_TRUE(bulk.accept());
    EXPECT_EQ(unit(5).Raum, r);
}

TEST_F(BulkChangesLogicTest, TheFirstTickedLineAndTheTimeSettingTexts)
{
    BulkChangesLogic bulk(plan());
    bulk.listUnits(setOf({1, 2}), false);
    bulk.setTicked(0, false);
    EXPECT_EQ(bulk.firstTickedUnit(), 2u);
    using Texts = std::pair<std::string, std::string>;
    EXPECT_EQ(BulkChangesLogic::DescribeTimeSetting(plan(), {}), Texts("Keine Zeitvorgabe", ""));
    // The setting is a set of bits, so morning and afternoon can be joined, and their texts follow
    // one another, each with a leading blank.
    EXPECT_EQ(BulkChangesLogic::DescribeTimeSetting(plan(), {kZeitMorgens | kZeitNachmittags, 0}),
              Texts(" Vormittag Nachmittag", ""));
    EXPECT_EQ(BulkChangesLogic::DescribeTimeSetting(plan(), {kZeitRandstundeMittags, 0}), Texts("Rand Mittagspause", ""));
}

} // namespace
} // namespace distribution_testing
