/*
 * Checks the list of time filters in the plan and the units that refer to them. A filter is a set
 * of slots stored under a number from 1 up, and a unit points to it by that number in
 * ZeitvorgabeWert, with kTimeFilterSetting in Zeitvorgabe. Adding, deleting, assigning and
 * restoring must therefore keep numbers and units in step, above all when a deletion moves later
 * filters down. The last test covers the texts shown to the user.
 */
#include "checks_fixture.h"

#include "checks/time_filter_logic.h"

#include "plandata/entity_texts.h"
#include "plandata/predicates.h"

namespace checks_testing {
namespace {

using Setting = std::pair<std::uint16_t, std::uint16_t>;

class TimeFilterTest : public ChecksTest {
protected:
    // Both fields as one value, since the number means a filter just when the kind next to it says
    // so.
    Setting setting(std::size_t u) { return {unit(u).Zeitvorgabe, unit(u).ZeitvorgabeWert}; }
    // Writes the two fields directly: coupled units do not follow, and the number is not checked
    // against the existing filters. The test of the missing filter depends on that.
    void useFilter(std::size_t u, std::uint16_t n)
    {
        unit(u).Zeitvorgabe = kTimeFilterSetting;
        unit(u).ZeitvorgabeWert = n;
    }
};

TEST_F(TimeFilterTest, AddingNumbersFiltersOnAndStopsAtTheLimit)
{
    EXPECT_EQ(AddTimeFilter(plan(), slotsOf({{1, 1}})), 1u);
    EXPECT_EQ(AddTimeFilter(plan(), slotsOf({{2, 2}})), 2u);
    EXPECT_EQ(plan().ZeitfilterZahl, 2);
    // Raising the count alone is enough to reach the limit. The next add must return 0 and leave
    // the count as it is.
    plan().ZeitfilterZahl = kMaxZeitfilter;
    EXPECT_EQ(AddTimeFilter(plan(), slotsOf({{3, 3}})), 0u);
    EXPECT_EQ(plan().ZeitfilterZahl, kMaxZeitfilter);
    EXPECT_EQ(TimeFilterLimitText(), "Es k\xF6nnen nicht mehr als 100\r\nangelegt werden");
}

TEST_F(TimeFilterTest, TheDuplicateQuestionNamesTheLastEqualFilter)
{
    AddTimeFilter(plan(), slotsOf({{1, 1}, {1, 2}}));
    AddTimeFilter(plan(), slotsOf({{2, 1}}));
    AddTimeFilter(plan(), slotsOf({{1, 2}, {1, 1}}));
    // Filters 1 and 3 hold the same slots, entered in a different order; the higher number is the
    // one returned. 0 means that no equal filter exists.
    EXPECT_EQ(FindEqualTimeFilter(plan(), slotsOf({{1, 1}, {1, 2}})), 3u);
    EXPECT_EQ(FindEqualTimeFilter(plan(), slotsOf({{2, 1}})), 2u);
    EXPECT_EQ(FindEqualTimeFilter(plan(), slotsOf({{5, 1}})), 0u);
    // Members beyond the week's slots do not make two filters different.
    TSlotSet withStray = slotsOf({{2, 1}});
    IncludeSetMember(plan().SlotZahl + 1u, withStray);
    EXPECT_EQ(FindEqualTimeFilter(plan(), withStray), 2u);
}

TEST_F(TimeFilterTest, DeletingAFilterClearsItsUnitsAndMovesTheHigherOnesDown)
{
    // Filter n holds period 1 of day n, so each set shows where it came from after the move.
    for (int f = 1; f <= 4; ++f)
        AddTimeFilter(plan(), slotsOf({{f, 1}}));
    useFilter(1, 1);
    useFilter(2, 2);
    useFilter(3, 3);
    useFilter(4, 4);
    unit(5).Zeitvorgabe = kZeitTage; // a day setting with value 3 is no filter user
    unit(5).ZeitvorgabeWert = 3;
    // Filter 3 becomes 2 and filter 4 becomes 3, and the units follow with their numbers. Unit 2
    // loses its setting, unit 1 lies below the gap and keeps its own, and the last entry is
    // emptied.
    DeleteTimeFilter(plan(), 2);
    EXPECT_EQ(plan().ZeitfilterZahl, 3);
    EXPECT_EQ(setting(1), Setting(kTimeFilterSetting, 1));
    EXPECT_EQ(setting(2), Setting(0, 0));
    EXPECT_EQ(setting(3), Setting(kTimeFilterSetting, 2));
    EXPECT_EQ(setting(4), Setting(kTimeFilterSetting, 3));
    EXPECT_EQ(setting(5), Setting(kZeitTage, 3));
    EXPECT_EQ(plan().Zeitfilter[2], slotsOf({{3, 1}}));
    EXPECT_EQ(plan().Zeitfilter[3], slotsOf({{4, 1}}));
    EXPECT_EQ(plan().Zeitfilter[4], TSlotSet{});
    // The moved units may still be placed where their filter allows.
    EXPECT_TRUE(IsSlotAllowedByTimeSetting(plan(), 3, f.slot(3, 1)));
    // Day 2 belonged to the deleted filter. If the sets moved but not the numbers, or the other
    // way round, unit 3 would be tied to the wrong day.
    EXPECT_FALSE(IsSlotAllowedByTimeSetting(plan(), 3, f.slot(2, 1)));
}

TEST_F(TimeFilterTest, AssigningReachesTheWholeRingAndRemovingOnlyItsOwnFilter)
{
    AddTimeFilter(plan(), slotsOf({{1, 1}}));
    AddTimeFilter(plan(), slotsOf({{1, 2}}));
    AssignTimeFilter(plan(), setOf({2, 6}), 1);
    // Unit 7 has the filter too but is not listed beside 6, with which it is coupled.
    EXPECT_EQ(UnitsUsingTimeFilter(plan(), 1), (std::vector<std::size_t>{2, 6}));
    EXPECT_TRUE(UsesTimeFilter(unit(7), 1)) << "the coupled unit follows";
    EXPECT_EQ(TimeFilterUnitsText(plan(), 1), " " + FormatUnitText(plan(), 2) + " " + FormatUnitText(plan(), 6));
    useFilter(3, 2);
    // Unit 3 is chosen but uses filter 2, so it is skipped; 6 takes its partner 7 along, and 2 was
    // not chosen.
    RemoveTimeFilterFromUnits(plan(), setOf({3, 6}), 1);
    EXPECT_TRUE(UsesTimeFilter(unit(3), 2)) << "a unit of another filter keeps it";
    EXPECT_FALSE(UsesTimeFilter(unit(6), 1));
    EXPECT_FALSE(UsesTimeFilter(unit(7), 1));
    EXPECT_TRUE(UsesTimeFilter(unit(2), 1));
}

TEST_F(TimeFilterTest, AUnitWhoseFilterIsGoneCanBePlacedNowhere)
{
    AddTimeFilter(plan(), slotsOf({{1, 1}}));
    // Just filter 1 exists. A number without a filter must allow no slot at all, rather than count
    // as no restriction.
    useFilter(1, 2);
    for (std::size_t s = 1; s <= plan().SlotZahl; ++s)
        EXPECT_FALSE(IsSlotAllowedByTimeSetting(plan(), 1, s)) << s;
}

TEST_F(TimeFilterTest, ASnapshotPutsFiltersAndSettingsBack)
{
    AddTimeFilter(plan(), slotsOf({{1, 1}}));
    useFilter(4, 1);
    const auto before = testing_support::CopyOf(plan());
    const TimeFilterSnapshot snapshot = TakeTimeFilterSnapshot(plan());
    // The steps touch the count, the sets and the units: deleting filter 1 clears unit 4 and moves
    // units 1, 6 and 7 from filter 2 to 1. The restore has to undo all of it.
    AddTimeFilter(plan(), slotsOf({{2, 2}}));
    ChangeTimeFilter(plan(), 1, slotsOf({{5, 5}}));
    AssignTimeFilter(plan(), setOf({1, 6}), 2);
    DeleteTimeFilter(plan(), 1);
    RestoreTimeFilterSnapshot(plan(), snapshot);
    EXPECT_EQ(plan().ZeitfilterZahl, before->ZeitfilterZahl);
    EXPECT_EQ(plan().Zeitfilter, before->Zeitfilter);
    for (std::size_t u = 1; u <= plan().EinheitenZahl; ++u)
        EXPECT_EQ(unit(u), *before->unit(u)) << u;
}

TEST_F(TimeFilterTest, TheQuestionsNameFilterAndUnits)
{
    AddTimeFilter(plan(), slotsOf({{1, 1}}));
    useFilter(1, 1);
    EXPECT_EQ(DuplicateTimeFilterQuestion(3),
              "Der Filter existiert bereits als Zeitfilter Nr. 3\r\n\r\nwirklich nochmals als Filter anlegen?");
    // The unit list brings its own leading space, which is why one stands after the line breaks.
    EXPECT_EQ(DeleteTimeFilterQuestion(plan(), 1), "Der Zeitfilter Nr.1 wird verwendet bei:\r\n\r\n " +
                                                       FormatUnitText(plan(), 1) +
                                                       "\r\n\r\nDen Zeitfilter wirklich l\xF6schen ?");
    EXPECT_NE(AssignTimeFilterQuestion(plan(), setOf({1}), 1).find("den Zeitfilter 1  als Zeitvorgabe verwenden?"),
              std::string::npos);
    EXPECT_EQ(TimeFilterCountText(1), "Angelegte Zeitfilter     : 1\r\nMaximale Zeitfilterzahl: 100");
}

} // namespace
} // namespace checks_testing
