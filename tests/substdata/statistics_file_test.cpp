/*
 * Checks the statistics of extra work per teacher and class: reading them from an ini file into a
 * table of rows by month columns, changing them there and writing them back. Where a file is
 * involved, the test writes it as text, loads first the months and then the counts of a timetable,
 * and finds a teacher through the row number kept in that timetable. Month columns count from 1,
 * column 0 holds the totals, and 0 as the result of a column search means that there is no such
 * month. Other tests work on the table alone or on the parsers for count texts.
 */
#include "subst_fixture.h"

#include "plandata/ini_file.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/tdaten2.h"
#include "substdata/day_records.h"
#include "substdata/extra_work.h"
#include "substdata/statistics.h"
#include "substdata/statistics_file.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>

using namespace korva;
using namespace subst_tests;

namespace {

class StatisticsFileRoundTrip : public SubstTest {
public:
    // Binary mode keeps each \r\n as given; in text mode Windows would write \r\r\n. The stream is
    // a temporary, so it is closed and the file complete before the path is returned.
    std::filesystem::path write(const std::string& text)
    {
        const auto path = dataFile("mehr.vt");
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Teachers count from 1. The number is read from the timetable at each call, so it means
    // something only after LoadStatistics has filled the rows or the test has set them itself.
    std::size_t row(std::size_t teacher) const { return ctx.Stundenplaene[0].Lehrerzeilen[teacher]; }
    const std::int32_t march = Date(2024, 3, 1);
    const std::int32_t february = Date(2024, 2, 1);
};

TEST_F(StatisticsFileRoundTrip, SavedCountsReadBackAndForeignLinesSurvive)
{
    const std::string mon = "[Mon" + std::to_string(march) + "]\r\n";
    // The period covers February and March 2024 but only March has a section: a month without
    // lines still gets a column.
    const auto path = write("[Statistik]\r\nVonDatum=" + std::to_string(february) + "\r\nBisDatum=" +
                            std::to_string(today) + "\r\nVersion=23\r\n" + mon +
                            "LMei=2 1 0\r\nLAlt=5 0 0\r\nKAlt=1 0 0 0 0 0\r\n[unbezahlt]\r\nSch=4\r\n");
    TMehrarbeitsstatistik stat;
    // Has to be set before the load, which works out the mean from it: (2 - 1) / 4 = 0.25.
    plan().Lehrer[1]->Wochenstunden = 4;
    {
        tnewinifile file(path);
        // The months come first because they set up the columns that LoadStatistics then fills.
        ASSERT_EQ(LoadStatisticsMonths(ctx, stat, file), 2);
        ASSERT_TRUE(LoadStatistics(ctx, stat, file, 0));
        // With false as the last argument a missing month gives 0 and no column is added.
        const std::size_t c = GetStatisticsMonthColumn(stat, march, false);
        ASSERT_NE(c, 0u);
        EXPECT_EQ(stat.Lehrer[row(1)].Plus[c], 2);
        EXPECT_EQ(stat.Lehrer[row(1)].Minus[c], 1);
        EXPECT_EQ(stat.Lehrer[row(2)].Schwelle, 4);
        EXPECT_EQ(stat.Lehrer[row(3)].Schwelle, kDefaultUnpaidThreshold);
        EXPECT_DOUBLE_EQ(stat.MehrarbeitMittel, 0.25) << "one teacher with 2 - 1 hours at 4 weekly hours";
        // Kra had no line and has to get one. Mei's supervisions are 0 already, so clearing plus
        // and minus leaves all three counts at 0 and the existing line has to go. Sch goes back to
        // the default threshold, which must remove the stored 4.
        stat.Lehrer[row(3)].Plus[c] = 7;
        stat.Lehrer[row(1)].Plus[c] = 0;
        stat.Lehrer[row(1)].Minus[c] = 0;
        stat.Lehrer[row(2)].Schwelle = kDefaultUnpaidThreshold;
        SaveStatistics(stat, file);
        ASSERT_TRUE(file.Save().ok);
    }
    // A second object reads the file from disk, so the checks see what was really saved and not
    // what the first object held in memory.
    tnewinifile again(path);
    const std::string section = "Mon" + std::to_string(march);
    EXPECT_EQ(again.ReadString(section, "LAlt", ""), "5 0 0") << "a teacher of no loaded timetable keeps his line";
    EXPECT_EQ(again.ReadString(section, "KAlt", ""), "1 0 0 0 0 0");
    EXPECT_EQ(again.ReadString(section, "LMei", "none"), "none") << "all counts 0: no line";
    EXPECT_EQ(again.ReadString(section, "LKra", ""), "7 0 0");
    EXPECT_FALSE(again.SectionExists("Mon" + std::to_string(february))) << "a month without lines has no section";
    EXPECT_EQ(again.ReadString("unbezahlt", "Sch", "none"), "none") << "threshold 3 is never written";
    EXPECT_EQ(again.ReadInteger("Statistik", "Version", 0), 23);
}

TEST_F(StatisticsFileRoundTrip, ASecondTimetableLeavesRowsAlreadyLoadedAlone)
{
    const auto path = write("[Statistik]\r\nVonDatum=" + std::to_string(march) + "\r\n[Mon" +
                            std::to_string(march) + "]\r\nLMei=2 0 0\r\n");
    TMehrarbeitsstatistik stat;
    tnewinifile file(path);
    LoadStatisticsMonths(ctx, stat, file);
    LoadStatistics(ctx, stat, file, 0);
    const std::size_t c = GetStatisticsMonthColumn(stat, march, false);
    stat.Lehrer[row(1)].Plus[c] = 9; // counted since the load
    // The second timetable has a teacher of the same short name at index 1. The file still says 2
    // for that row, so a 9 after the next load shows that counts already in the table were not
    // read over.
    ctx.Stundenplaene[1].Plan = MakeSchoolPlan();
    LoadStatistics(ctx, stat, file, 1);
    EXPECT_EQ(ctx.Stundenplaene[1].Lehrerzeilen[1], row(1)) << "rows are shared by short name";
    EXPECT_EQ(stat.Lehrer[row(1)].Plus[c], 9);
}

TEST_F(StatisticsFileRoundTrip, BadValuesReadAsZeroOrTheirAbsoluteValue)
{
    struct Case {
        const char* text;
        std::int16_t plus, minus, supervisions;
    };
    // A minus sign is dropped, so -2 reads as 2. An unreadable field gives 0 but keeps its place,
    // so in "x 4" the 4 is still the second count. Numbers too large stop at 32767, the most an
    // int16 holds. Runs of blanks separate like one, and a fourth number is ignored when three are
    // asked for.
    for (const Case c : {Case{"3 -2 1", 3, 2, 1}, Case{"x 4", 0, 4, 0}, Case{"", 0, 0, 0}, Case{"99999999 1 1", 32767, 1, 1},
                         Case{"  5   6  7 8", 5, 6, 7}}) {
        SCOPED_TRACE(c.text);
        // Starts at -1 so that a place the parser leaves unwritten shows up; even an empty text
        // has to set all three to 0.
        std::int16_t v[3] = {-1, -1, -1};
        ParseStatisticsCounts(c.text, v, 3);
        EXPECT_EQ(v[0], c.plus);
        EXPECT_EQ(v[1], c.minus);
        EXPECT_EQ(v[2], c.supervisions);
    }
}

TEST_F(StatisticsFileRoundTrip, APeriodLongerThanTheTableIsReported)
{
    // April 2023 to December 2024 is 21 months with both ends, more than the table has columns.
    // The result is then -1 in place of the number of months, and the columns in use must still
    // stay within the table.
    const auto path = write("[Statistik]\r\nVonDatum=" + std::to_string(Date(2023, 4, 1)) + "\r\nBisDatum=" +
                            std::to_string(Date(2024, 12, 1)) + "\r\n");
    TMehrarbeitsstatistik stat;
    tnewinifile file(path);
    EXPECT_EQ(LoadStatisticsMonths(ctx, stat, file), -1);
    EXPECT_LE(stat.MonatsZahl, kStatisticsMonths);
}

TEST_F(StatisticsFileRoundTrip, CountTextsKeepKnownLettersOnly)
{
    std::int32_t counts[3] = {};
    // A letter's position in "kfd" is the index of its count: k is 0, f is 1, d is 2. The x is not
    // among them, so its 5 is dropped without shifting the d that follows.
    ParseCountText("k3|x5|d2", "kfd", counts);
    EXPECT_EQ(counts[0], 3);
    EXPECT_EQ(counts[1], 0);
    EXPECT_EQ(counts[2], 2) << "a last field without its closing bar is read as well";
    // The array still holds the 3 from the first call, so 0 here shows that a letter without a
    // number does not leave the old count standing.
    ParseCountText("k|", "kfd", counts);
    EXPECT_EQ(counts[0], 0);
    // The f has a count of 0 and is left out, and the last field gets its closing bar too.
    const std::int32_t out[3] = {3, 0, 2};
    EXPECT_EQ(FormatCountText("kfd", out), "k3|d2|");
}

TEST_F(StatisticsFileRoundTrip, ClassRowsAndExamCountersTravelThroughTheFile)
{
    const std::string mon = "[Mon" + std::to_string(march) + "]\r\n";
    // K lines carry six counts per class within a month. The exam counters stand in a section of
    // their own with two numbers per teacher and belong to no month.
    const auto path = write("[Statistik]\r\nVonDatum=" + std::to_string(march) + "\r\nVersion=23\r\n" + mon +
                            "K5a=1 0 2 0 0 3\r\nK9z=4 0 0 0 0 0\r\n[PrStat]\r\nLMei=2 1\r\nLAlt=7 0\r\n");
    TMehrarbeitsstatistik stat;
    {
        tnewinifile file(path);
        LoadStatisticsMonths(ctx, stat, file);
        LoadStatistics(ctx, stat, file, 0);
        const std::size_t c = GetStatisticsMonthColumn(stat, march, false);
        // Class rows are found like teacher rows, through numbers that loading stores in the
        // timetable; 0 would mean that the class has no row.
        const std::size_t a = ctx.Stundenplaene[0].Klassenzeilen[1], b = ctx.Stundenplaene[0].Klassenzeilen[2];
        ASSERT_NE(a, 0u);
        EXPECT_EQ(stat.Klassen[a].Name.view(), "5a");
        EXPECT_EQ(stat.Klassen[a].Werte[c], (std::array<std::int16_t, 6>{1, 0, 2, 0, 0, 3}));
        EXPECT_EQ(stat.Lehrer[row(1)].Pruefung1, 2);
        EXPECT_EQ(stat.Lehrer[row(1)].Pruefung2, 1);
        // Class 5a and teacher Mei drop to zero counts and must lose their lines, while 5b and Sch
        // had none and must gain one.
        stat.Klassen[a].Werte[c] = {};
        stat.Klassen[b].Werte[c][5] = 6;
        stat.Lehrer[row(1)].Pruefung1 = 0;
        stat.Lehrer[row(1)].Pruefung2 = 0;
        stat.Lehrer[row(2)].Pruefung1 = 1;
        SaveStatistics(stat, file);
        ASSERT_TRUE(file.Save().ok);
    }
    tnewinifile again(path);
    const std::string section = "Mon" + std::to_string(march);
    EXPECT_EQ(again.ReadString(section, "K5a", "none"), "none") << "a class without counts has no line";
    EXPECT_EQ(again.ReadString(section, "K5b", ""), "0 0 0 0 0 6");
    EXPECT_EQ(again.ReadString(section, "K9z", ""), "4 0 0 0 0 0") << "a class of no loaded timetable stays";
    EXPECT_EQ(again.ReadString("PrStat", "LMei", "none"), "none");
    EXPECT_EQ(again.ReadString("PrStat", "LSch", ""), "1 0");
    EXPECT_EQ(again.ReadString("PrStat", "LAlt", ""), "7 0");
}

TEST_F(StatisticsFileRoundTrip, MonthColumnsAreDeletedAndPurgedButNeverTheCurrentMonth)
{
    TMehrarbeitsstatistik stat;
    ResetStatisticsTable(ctx, stat); // column 1: March, the working date's month
    const std::size_t teacher = FindOrAddStatisticsTeacher(stat, "Mei");
    const std::size_t klasse = FindOrAddStatisticsClass(stat, "5a");
    // Columns follow the order in which months are added, not the calendar: March is 1, January 2,
    // February 3 and April 4.
    const std::size_t jan = GetStatisticsMonthColumn(stat, Date(2024, 1, 10), true);
    const std::size_t feb = GetStatisticsMonthColumn(stat, february, true);
    const std::size_t apr = GetStatisticsMonthColumn(stat, Date(2024, 4, 2), true);
    ASSERT_EQ(stat.MonatsZahl, 4u);
    stat.Lehrer[teacher].Plus[apr] = 3;
    stat.Klassen[klasse].Werte[feb][0] = 1;
    EXPECT_TRUE(IsStatisticsMonthUsed(stat, feb));
    EXPECT_FALSE(IsStatisticsMonthUsed(stat, jan));

    DeleteStatisticsMonthColumn(ctx, stat, 1);
    EXPECT_EQ(stat.MonatsZahl, 4u) << "the current month stays";
    // January leaves column 2, so February moves from 3 to 2 and April from 4 to 3. Column numbers
    // fetched before this call no longer fit, which is why the checks below look the month up
    // again or use the new numbers.
    PurgeUnusedStatisticsMonths(ctx, stat);
    ASSERT_EQ(stat.MonatsZahl, 3u) << "only January had no counts";
    EXPECT_EQ(GetStatisticsMonthColumn(stat, february, false), 2u);
    EXPECT_EQ(stat.Klassen[klasse].Werte[2][0], 1) << "the later columns moved down with their counts";
    EXPECT_EQ(stat.Lehrer[teacher].Plus[3], 3);

    // April, with its count of 3, is now the last column. May gets the same number, so the old 3
    // would show up under May if the column were not cleared.
    DeleteStatisticsMonthColumn(ctx, stat, 3);
    const std::size_t may = GetStatisticsMonthColumn(stat, Date(2024, 5, 6), true);
    EXPECT_EQ(may, 3u);
    EXPECT_EQ(stat.Lehrer[teacher].Plus[may], 0) << "a reused column starts empty";
}

TEST_F(StatisticsFileRoundTrip, AnExamSupervisionCountsInItsOwnCounter)
{
    TMehrarbeitsstatistik stat;
    ResetStatisticsTable(ctx, stat);
    // Booking reaches the table through this pointer. It is set back to null at the end because
    // stat is local to the test.
    ctx.Statistik = &stat;
    // No file is loaded here, so the test sets the row numbers itself; without them row() would
    // not lead to the teachers' rows.
    for (std::size_t t = 1; t <= plan().LehrerZahl; ++t)
        ctx.Stundenplaene[0].Lehrerzeilen[t] =
            static_cast<std::uint16_t>(FindOrAddStatisticsTeacher(stat, plan().teacher(t)->Kuerzel.view()));
    auto d = newDay();
    TVertretungseintrag e;
    ResetDayEntry(ctx, e);
    e.Slot = 2;
    e.Vertreter = 3;
    e.Flags = EntryFlag::Exam;
    AddSubstitutionEntry(ctx, *d, e);
    // EintragZahl is the number of the entry just added, as entries count from 1. The first true
    // books the entry, and false in the same place below takes it back.
    BookEntryExtraWork(ctx, *d, d->EintragZahl, true, true);
    EXPECT_EQ(stat.Lehrer[row(3)].Pruefung1, 1);
    EXPECT_EQ(d->MehrarbeitZahl, 0);
    EXPECT_EQ(stat.Lehrer[row(3)].Aufsichten[GetStatisticsMonthColumn(stat, kMonday, false)], 0);
    BookEntryExtraWork(ctx, *d, d->EintragZahl, false, true);
    EXPECT_EQ(stat.Lehrer[row(3)].Pruefung1, 0);
    ctx.Statistik = nullptr;
}

TEST_F(StatisticsFileRoundTrip, OldMonthsAndDetailsAreDeletedUpToTheCurrentMonth)
{
    const std::int32_t jan = Date(2024, 1, 1);
    std::string text = "[Statistik]\r\nVonDatum=" + std::to_string(jan) + "\r\nBisDatum=" + std::to_string(today) +
                       "\r\nVersion=23\r\n";
    for (const std::int32_t m : {jan, february, march})
        text += "[Mon" + std::to_string(m) + "]\r\nLMei=1 0 0\r\n";
    // The section names end in day, month and two-digit year: v0150124.vt is 15.1.2024. 2024 is a
    // leap year, so 29.2. lies just behind a range that ends on 28.2.
    text += "[v0150124.vt]\r\n1=16|Mei\r\n[v0010324.vt]\r\n1=16|Mei\r\n[v0290224.vt]\r\n1=16|Mei\r\n";
    const auto path = write(text);
    TMehrarbeitsstatistik stat;
    tnewinifile file(path);
    ASSERT_EQ(LoadStatisticsMonths(ctx, stat, file), 3);
    LoadStatistics(ctx, stat, file, 0);

    DeleteStatisticsDetails(ctx, file, Date(2024, 1, 1), Date(2024, 2, 28));
    EXPECT_FALSE(file.SectionExists("v0150124.vt"));
    EXPECT_TRUE(file.SectionExists("v0290224.vt")) << "after the range";
    EXPECT_TRUE(file.SectionExists("v0010324.vt"));

    // Everything up to the end of March asked for: the current month stays.
    DeleteStatisticsMonths(ctx, stat, file, 100, Date(2024, 3, 31));
    EXPECT_FALSE(file.SectionExists("Mon" + std::to_string(jan)));
    EXPECT_FALSE(file.SectionExists("Mon" + std::to_string(february)));
    EXPECT_TRUE(file.SectionExists("Mon" + std::to_string(march)));
    ASSERT_EQ(stat.MonatsZahl, 1u);
    EXPECT_EQ(stat.Monate[1], march);
    // Three months with one plus each gave a total of 3; with January and February gone, column 0
    // has to be 1.
    EXPECT_EQ(stat.Lehrer[row(1)].Plus[0], 1) << "the totals follow the columns left";
    EXPECT_GE(stat.VonDatum, march);
    EXPECT_LE(stat.VonDatum, stat.BisDatum);
}

TEST_F(StatisticsFileRoundTrip, AFullTableMakesRoomWithAMonthWithoutCounts)
{
    TMehrarbeitsstatistik stat;
    ResetStatisticsTable(ctx, stat);
    const std::size_t teacher = FindOrAddStatisticsTeacher(stat, "Mei");
    std::int32_t month = Date(2022, 9, 1);
    // Each month gets a count so that none is free to be dropped. Adding 31 days to the first of a
    // month lands in the next month whatever its length, and GetFirstOfMonth brings it back to the
    // first.
    while (stat.MonatsZahl < kStatisticsMonths) {
        const std::size_t c = GetStatisticsMonthColumn(stat, month, true);
        stat.Lehrer[teacher].Plus[c] = 1;
        month = GetFirstOfMonth(month + 31);
    }
    const std::int32_t later = Date(2025, 1, 1);
    EXPECT_EQ(GetStatisticsMonthColumn(ctx, stat, later, true), 0u) << "every month holds counts";
    stat.Lehrer[teacher].Plus[5] = 0;
    // Kept now because making room moves the later columns down and puts another month at index 5.
    // The new month then takes the last column.
    const std::int32_t emptied = stat.Monate[5];
    const std::size_t c = GetStatisticsMonthColumn(ctx, stat, later, true);
    ASSERT_EQ(c, kStatisticsMonths);
    EXPECT_EQ(stat.Monate[c], later);
    EXPECT_EQ(GetStatisticsMonthColumn(stat, emptied, false), 0u) << "the month without counts made room";
    EXPECT_NE(GetStatisticsMonthColumn(stat, march, false), 0u) << "the current month stays";
}

} // namespace
