/*
 * Checks how a week described by period kinds turns into numbered slots, and what is derived from
 * that numbering: morning ends, noon bounds, gap permissions, labels and neighbours on the same
 * day. The tests either take the week a fresh plan comes with or write period kinds through
 * setWeek, which renumbers at the end, and then compare the plan's tables. expectSlotsInverse
 * walks the numbering in both directions and can follow any renumbering. Days, periods and slots
 * count from 1, and 0 stands for none. The noon bounds land in program state outside the plan, so
 * that test resets it afterwards.
 */
#include "plandata/week_grid.h"

#include "plandata/program_state.h"
#include "plandata/slot_access.h"
#include "plandata/tdaten2.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>

using namespace korva;

namespace {

// Letters as the plan file writes the period kinds: V morning, N afternoon, v and n with the
// lunch-break bit, X not in use. One string per day, one letter per period.
void setWeek(tdaten2& plan, std::initializer_list<std::string> days)
{
    // A new plan already holds a five-day week, so the whole grid is cleared first; otherwise days
    // or periods the caller leaves out would keep their old kinds.
    for (std::size_t d = 1; d <= kMaxTage; ++d)
        for (std::size_t p = 1; p <= kMaxStunden; ++p)
            plan.Stundenart[d][p] = kStundenartUnbenutzt;
    std::size_t d = 1;
    for (const std::string& day : days) {
        for (std::size_t p = 1; p <= day.size(); ++p) {
            // An X matches no case and leaves the period at the unused kind set above.
            switch (day[p - 1]) {
            case 'V': plan.Stundenart[d][p] = kStundenartVormittag; break;
            case 'N': plan.Stundenart[d][p] = kStundenartNachmittag; break;
            case 'v': plan.Stundenart[d][p] = kStundenartVormittagMP; break;
            case 'n': plan.Stundenart[d][p] = kStundenartNachmittagMP; break;
            }
        }
        ++d;
    }
    // The kinds are just the input; the slot tables and counts match them again after this call.
    RenumberSlots(plan);
}

// Every slot has exactly one (day, period) and every numbered pair exactly one slot.
void expectSlotsInverse(const tdaten2& plan)
{
    std::set<std::pair<int, int>> pairs;
    for (std::size_t s = 1; s <= plan.SlotZahl; ++s) {
        const int day = plan.SlotTag[s];
        const int period = plan.SlotStunde[s];
        // These two must be fatal because day and period index SlotNummer in the next check.
        ASSERT_GE(day, 1);
        ASSERT_GE(period, 1);
        EXPECT_EQ(plan.SlotNummer[day][period], s) << "slot " << s;
        EXPECT_TRUE(pairs.insert({day, period}).second) << "slot " << s << " repeats a pair";
    }
    std::size_t numbered = 0;
    for (std::size_t d = 1; d <= kMaxTage; ++d)
        for (std::size_t p = 1; p <= kMaxStunden; ++p)
            if (plan.SlotNummer[d][p] != 0) {
                // Counting here closes the proof: the slots map to distinct pairs, and equal
                // totals leave no numbered pair without a slot.
                ++numbered;
            } else {
                EXPECT_EQ(plan.Stundenart[d][p], kStundenartUnbenutzt);
            }
    EXPECT_EQ(numbered, plan.SlotZahl);
    // Entries past the last slot must be cleared when a week shrinks, for instance from the
    // default 50 slots to 16.
    for (std::size_t s = plan.SlotZahl + 1; s <= kMaxSlots; ++s)
        EXPECT_EQ(plan.SlotTag[s], 0) << "no ghost slot " << s;
}

} // namespace

TEST(WeekGrid, TheDefaultWeekNumbersMorningsFirstThenAfternoons)
{
    auto plan = std::make_unique<tdaten2>();
    EXPECT_EQ(plan->SlotZahl, 50);
    EXPECT_EQ(plan->MorgenSlotZahl, 30);
    // Two thirds of the ten periods, rounded: (2 * 10 + 1) / 3 = 7.
    EXPECT_EQ(plan->MaxTagesspanne, 7);
    EXPECT_EQ(plan->slotAt(1, 1), 1);
    EXPECT_EQ(plan->slotAt(2, 1), 7) << "Tuesday period 1";
    EXPECT_EQ(plan->slotAt(5, 6), 30);
    EXPECT_EQ(plan->slotAt(1, 7), 31) << "Monday period 7";
    EXPECT_EQ(plan->slotAt(5, 10), 50);
    EXPECT_EQ(plan->slotAt(6, 1), 0);
    EXPECT_EQ(plan->slotAt(1, 11), 0);
    expectSlotsInverse(*plan);
    // This table leads from the position in time to the slot. Monday's ten periods take positions
    // 1 to 10 with slots 1 to 6 and 31 to 34, so position 11 is Tuesday period 1, slot 7.
    EXPECT_EQ(plan->SlotChronologisch[1], 1);
    EXPECT_EQ(plan->SlotChronologisch[7], 31) << "Monday period 7 follows Monday period 6";
    EXPECT_EQ(plan->SlotChronologisch[11], 7);
    EXPECT_EQ(plan->SlotChronologisch[51], 0);
    EXPECT_EQ(plan->Tage[3].Name, "Mittwoch");
    // Times are minutes since midnight: 14 * 60 + 45 = 885.
    EXPECT_EQ(plan->Stunden[10].Beginn, 885) << "14:45";
    EXPECT_EQ(plan->Stunden[10].Ende, 930);
    EXPECT_EQ(plan->SlotVorgaben[144].Gewicht, 1);
}

TEST(WeekGrid, EveryPairGetsExactlyOneSlot)
{
    struct Case {
        const char* name;
        std::initializer_list<std::string> days;
        int slots, morning, days_, periods, morningEnd1;
    };
    // The day and period counts reach to the last one in use, not to the number in use: an empty
    // Tuesday still gives 3 days, and a week of Saturday alone gives 6.
    const Case cases[] = {
        {"lunch-break morning periods", {"VVVVVvNN", "VVVVVvnN"}, 16, 12, 2, 8, 6},
        {"only a lunch-break morning", {"v"}, 1, 1, 1, 1, 1},
        {"only afternoons", {"XXXXXXNN", "XXXXXXNN"}, 4, 0, 2, 8, 0},
        {"an empty day in between", {"VVV", "XXX", "VVN"}, 6, 5, 3, 3, 3},
        {"Saturday only", {"", "", "", "", "", "VVVV"}, 4, 4, 6, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto plan = std::make_unique<tdaten2>();
        setWeek(*plan, c.days);
        EXPECT_EQ(plan->SlotZahl, c.slots);
        EXPECT_EQ(plan->MorgenSlotZahl, c.morning);
        EXPECT_EQ(plan->TageZahl, c.days_);
        EXPECT_EQ(plan->StundenProTag, c.periods);
        EXPECT_EQ(plan->Tage[1].Vormittagsende, c.morningEnd1);
        expectSlotsInverse(*plan);
    }
}

TEST(WeekGrid, ALunchBreakMorningPeriodIsAMorningSlot)
{
    auto plan = std::make_unique<tdaten2>();
    setWeek(*plan, {"VVVVVvNN", "VVVVVvnN"});
    EXPECT_EQ(plan->slotAt(1, 6), 6);
    EXPECT_EQ(plan->slotAt(2, 6), 12);
    // Both mornings take slots 1 to 12, so the afternoons start at 13: Monday has 13 and 14,
    // Tuesday 15 and 16.
    EXPECT_EQ(plan->slotAt(1, 7), 13);
    EXPECT_EQ(plan->slotAt(2, 7), 15);
    EXPECT_EQ(plan->Stundenart[1][6], kStundenartVormittagMP);
    EXPECT_EQ(plan->MaxTagesspanne, (2 * 8 + 1) / 3);
}

TEST(WeekGrid, MorningEndsFollowThePeriodKinds)
{
    auto plan = std::make_unique<tdaten2>();
    setWeek(*plan, {"VVVNN", "VVVVVN", "NNN"});
    UpdateMorningHours(*plan);
    EXPECT_EQ(plan->Tage[1].Vormittagsende, 3);
    EXPECT_EQ(plan->Tage[2].Vormittagsende, 5);
    // A day without morning periods ends its morning at 0, and the maximum is taken over the days:
    // 3, 5 and 0 give 5.
    EXPECT_EQ(plan->Tage[3].Vormittagsende, 0);
    EXPECT_EQ(plan->MorgenStundenMax, 5);
}

TEST(WeekGrid, HourTimesAreMadeConsistent)
{
    auto plan = std::make_unique<tdaten2>();
    for (auto& stunde : plan->Stunden)
        stunde.Beginn = stunde.Ende = 0;
    plan->Tage[1].Pausen = 1u << 2; // a break before period 3
    // Without times the day starts at 480 (8:00) with 45-minute periods. Ten of them end at 930,
    // and the 15-minute break makes it 945. Bit p - 1 of Pausen stands for a break before period
    // p.
    EXPECT_EQ(NormalizeHourTimes(*plan), 945);
    EXPECT_EQ(plan->Stunden[1].Beginn, 480);
    EXPECT_EQ(plan->Stunden[1].Ende, 525);
    EXPECT_EQ(plan->Stunden[2].Beginn, 525);
    EXPECT_EQ(plan->Stunden[3].Beginn, 585) << "15 minutes for the break";
    EXPECT_EQ(plan->Stunden[10].Ende, 945);

    // Period 3 ends at 630, so 700 is later than needed and is kept; period 5, which began at 675,
    // is pushed to 745.
    plan->Stunden[4].Beginn = 700; // a late start stays
    NormalizeHourTimes(*plan);
    EXPECT_EQ(plan->Stunden[4].Beginn, 700);
    EXPECT_EQ(plan->Stunden[4].Ende, 745);
    EXPECT_EQ(plan->Stunden[5].Beginn, 745);
}

TEST(WeekGrid, NoonBoundsComeFromTheLunchBreakOrTheMorningEnds)
{
    struct Case {
        // A lunch break of 0/0, or one whose minimum exceeds its maximum, gives way to the morning
        // end: last morning period 6, first afternoon period 7. A valid pair is taken as it
        // stands, even 5/5.
        int min, max, last, first;
    } cases[] = {{0, 0, 6, 7}, {6, 5, 6, 7}, {5, 7, 5, 7}, {5, 5, 5, 5}};
    for (const Case& c : cases) {
        auto plan = std::make_unique<tdaten2>();
        plan->MittagspauseMin = static_cast<std::uint16_t>(c.min);
        plan->MittagspauseMax = static_cast<std::uint16_t>(c.max);
        SetNoonBounds(*plan);
        EXPECT_EQ(programState().NoonLastMorning[5], c.last) << c.min << "/" << c.max;
        EXPECT_EQ(programState().NoonFirstAfternoon[5], c.first) << c.min << "/" << c.max;
        EXPECT_EQ(programState().NoonLastMorning[6], 0);
    }
    // SetNoonBounds writes outside the plan, so the values would otherwise outlive this test.
    ResetProgramState();
}

TEST(WeekGrid, AClassAllowsGapsByTheHalfOfTheWeek)
{
    auto plan = std::make_unique<tdaten2>();
    plan->KlassenZahl = 1;
    // 0x200 covers the morning slots 1 to 30 and 0x400 the afternoon slots 31 to 50; neither flag
    // reaches into the other half.
    plan->Klassen.alloc(1)->Klassenflags = 0x200;
    EXPECT_TRUE(TestClassHalfDayFlag(*plan, 1, 30));
    EXPECT_FALSE(TestClassHalfDayFlag(*plan, 1, 31));
    plan->Klassen[1]->Klassenflags = 0x400;
    EXPECT_FALSE(TestClassHalfDayFlag(*plan, 1, 1));
    EXPECT_TRUE(TestClassHalfDayFlag(*plan, 1, 50));
    EXPECT_FALSE(TestClassHalfDayFlag(*plan, 2, 50)) << "no such class";
}

TEST(WeekGrid, SlotLabelsJoinDayAndPeriodNames)
{
    auto plan = std::make_unique<tdaten2>();
    EXPECT_EQ(FormatSlotLabel(*plan, 7), "Di 1");
    EXPECT_EQ(FormatSlotShortLabel(*plan, 31), "Mo7");
    EXPECT_EQ(FormatSlotLabel(*plan, 0), "?");
    EXPECT_EQ(FormatSlotShortLabel(*plan, 51), "?");
    plan->Tage[1].Kuerzel = "Montag";
    plan->Stunden[1].Kuerzel = "Erste12";
    EXPECT_EQ(FormatSlotLabel(*plan, 1), "Montag Erste12");
    plan->Tage[1].Kuerzel = "Montag.";
    EXPECT_EQ(FormatSlotLabel(*plan, 1), "Montag. Erste12");
    EXPECT_EQ(FormatSlotShortLabel(*plan, 1), "Montag.Erste12");
}

TEST(WeekGrid, SlotsOfPeriodsAndTheirNeighboursOnTheSameDay)
{
    auto plan = std::make_unique<tdaten2>();
    struct Case {
        std::size_t day;
        int period;
        std::size_t slot;
    } slots[] = {{1, 1, 1}, {1, 7, 31}, {5, 10, 50}, {1, 0, 0}, {1, -1, 0}, {1, 11, 0}, {6, 1, 0}, {0, 1, 0}};
    // The local array named slots does not hide the namespace, because a name before :: is looked
    // up among namespaces and types, not variables.
    for (const Case& c : slots)
        EXPECT_EQ(slots::slotOf(*plan, c.day, c.period), c.slot) << c.day << "/" << c.period;

    struct Neighbour {
        std::size_t slot;
        int offset;
        // The offset counts periods of the day, not slot numbers. A start outside the week gives 0
        // even where the sum would be a slot, as with 51 - 1.
        std::size_t expected;
    } neighbours[] = {
        {6, 1, 31},  // Monday 6 -> Monday 7, not slot 7 (Tuesday 1)
        {31, -1, 6}, // and back
        {7, -1, 0},  // Tuesday 1 has no period before it
        {34, 1, 0},  // Monday 10 ends the day
        {1, 2, 3}, {0, 1, 0}, {51, -1, 0},
    };
    for (const Neighbour& n : neighbours)
        EXPECT_EQ(slots::sameDayNeighbour(*plan, n.slot, n.offset), n.expected) << n.slot << " " << n.offset;
}
