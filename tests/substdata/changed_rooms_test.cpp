#include "subst_fixture.h"

#include "plandata/tdaten2.h"
#include "substdata/changed_rooms.h"
#include "substdata/day_records.h"

#include <gtest/gtest.h>

using namespace korva;
using namespace subst_tests;

namespace {

class ChangedRooms : public SubstTest {
protected:
    ChangedRooms()
    {
        tdaten2& p = plan();
        // Mei teaches 5a in R1 in periods 1 and 5 and in the afternoon (period 7, slot 31);
        // Sch teaches 5b in R2 in period 2.
        PlaceUnit(p, 1, 5);
        PlaceUnit(p, 1, 31);
        for (std::size_t s : {1, 5, 31})
            p.Raeume[1]->Belegung[s] = TRaumbelegung{1, 1};
        p.Raeume[2]->Belegung[2] = TRaumbelegung{1, 2};
    }
    void add(TTagesplan& d, const TVertretungseintrag& e)
    {
        if (e.isAbsence())
            AddAbsenceEntry(ctx, d, e, false);
        else
            AddSubstitutionEntry(ctx, d, e);
    }
    std::unique_ptr<TTagesplan> changedDay()
    {
        auto d = newDay();
        TVertretungseintrag away; // 5a away in periods 5 and 7
        ResetDayEntry(ctx, away);
        away.Flags = EntryFlag::Absence;
        away.Klasse = 1;
        away.Stundenmaske = 1u << 5 | 1u << 7;
        add(*d, away);
        TVertretungseintrag extra; // Mei gives a lesson in R1 in period 4 instead
        ResetDayEntry(ctx, extra);
        extra.Slot = 4;
        extra.Lehrer = 2;
        extra.Klasse = 2;
        extra.Vertreter = 1;
        extra.Vertretungsraum = 1;
        add(*d, extra);
        TVertretungseintrag sub; // Kra substitutes Sch in R2
        ResetDayEntry(ctx, sub);
        sub.Slot = 2;
        sub.Lehrer = 2;
        sub.Klasse = 2;
        sub.Einheit = 2;
        sub.Vertreter = 3;
        sub.Vertretungsraum = 2;
        add(*d, sub);
        return d;
    }
};

} // namespace

TEST_F(ChangedRooms, LastMorningAndAfternoonUses)
{
    auto d = changedDay();
    ChangedRoomList records;
    std::size_t count = 0;
    CollectChangedLastRooms(ctx, *d, records, count);
    ASSERT_EQ(count, 3u);
    // R1: last planned in period 5 (cancelled), really used in period 4 by the same teacher.
    EXPECT_EQ(records[1].Raum, 1);
    EXPECT_EQ(records[1].PlanSlot, 5);
    EXPECT_EQ(records[1].IstSlot, 4);
    EXPECT_EQ(records[1].Aenderung, ChangedRoom::OtherPeriod);
    // R2: used in its planned slot by the substitute.
    EXPECT_EQ(records[2].Raum, 2);
    EXPECT_EQ(records[2].IstLehrer, 3);
    EXPECT_EQ(records[2].Aenderung, ChangedRoom::OtherTeacher);
    // R1 in the afternoon: its only lesson is gone.
    EXPECT_EQ(records[3].Raum, 1);
    EXPECT_EQ(records[3].IstSlot, 0);
    EXPECT_EQ(records[3].Aenderung, ChangedRoom::NoAfternoonLesson);

    EXPECT_EQ(DescribeChangedLastRoom(ctx, *d, records[3]),
              (std::vector<std::string>{"R1", " ", " ", " ", "kein Nachmittagsunterricht"}));
    const std::vector<std::string> second = DescribeChangedLastRoom(ctx, *d, records[2]);
    EXPECT_EQ(second[0], "R2");
    EXPECT_EQ(second[2], "5b");
    EXPECT_EQ(second[4], "andere Lehrkraft  ");

    // A plain day has nothing to report; a permanent plan is not asked.
    auto plain = newDay();
    CollectChangedLastRooms(ctx, *plain, records, count);
    EXPECT_EQ(count, 0u);
    auto permanent = newPermanentPlan();
    CollectChangedLastRooms(ctx, *permanent, records, count);
    EXPECT_EQ(count, 0u);
}

TEST_F(ChangedRooms, ReportReplacesItsEarlierVersionInTheFreeText)
{
    auto d = changedDay();
    ChangedRoomList records;
    std::size_t count = 0;
    CollectChangedLastRooms(ctx, *d, records, count);
    std::vector<std::string> lines;
    BuildChangedLastRoomsReport(ctx, *d, records, count, lines);
    ASSERT_EQ(lines.size(), 3 + count + 1);
    EXPECT_EQ(lines[2], "Raum  Stunde  Klasse  Lehrkraft           Kommentar");
    EXPECT_EQ(lines[5].substr(0, 8), "R1      ");
    EXPECT_EQ(lines[5].size(), 8u + 6 + 8 + 20 + 31);
    EXPECT_EQ(lines.back(), "  ");

    d->Freitext = std::vector<std::string>{"Konferenz 14 Uhr"};
    AppendChangedRoomsToFreeText(ctx, *d, records, count);
    d->Freitext->push_back("Nachtrag");
    AppendChangedRoomsToFreeText(ctx, *d, records, count);
    const std::vector<std::string>& text = *d->Freitext;
    ASSERT_EQ(text.size(), 1 + lines.size() + 1);
    EXPECT_EQ(text.front(), "Konferenz 14 Uhr");
    EXPECT_EQ(std::vector<std::string>(text.begin() + 1, text.end() - 1), lines);
    EXPECT_EQ(text.back(), "Nachtrag");

    auto empty = newDay();
    AppendChangedRoomsToFreeText(ctx, *empty, records, 0);
    ASSERT_TRUE(empty->Freitext.has_value());
    EXPECT_EQ(empty->Freitext->size(), 4u);
}
