/*
 * Checks the month balance of the teacher statistics: offsetting a surplus against later deficits,
 * the payable rest, the lookup of month columns, the sums to date and the recount from an ini
 * file. The balance tests build one teacher row in memory with table(), run
 * BalanceAllTeacherMonths, which fills Saldo and Verrechnung, and then read row 1. Rows and
 * columns count from 1; column 0 holds the sums over the months, and as a lookup result 0 means
 * that there is no such month.
 */
#include "subst_fixture.h"

#include "plandata/ini_file.h"
#include "substdata/statistics.h"
#include "substdata/timetables.h"

#include <gtest/gtest.h>

using namespace korva;
using namespace subst_tests;

namespace {

struct Month {
    int year, month;
    std::int16_t plus, minus;
};

// A table over the months given (columns in the order given) with one teacher row.
TMehrarbeitsstatistik table(std::initializer_list<Month> months, std::uint8_t threshold)
{
    TMehrarbeitsstatistik s;
    s.VonDatum = Date(2024, 8, 1);
    s.BisDatum = Date(2025, 7, 31);
    const std::size_t row = FindOrAddStatisticsTeacher(s, "Mei");
    s.Lehrer[row].Schwelle = threshold;
    for (const Month& m : months) {
        // Columns are created in list order, so a caller can put them out of date order. The 15th
        // stands for its whole month: the column itself is dated the first.
        const std::size_t c = GetStatisticsMonthColumn(s, Date(m.year, m.month, 15), true);
        s.Lehrer[row].Plus[c] = m.plus;
        s.Lehrer[row].Minus[c] = m.minus;
    }
    return s;
}

std::size_t col(TMehrarbeitsstatistik& s, int year, int month)
{
    return GetStatisticsMonthColumn(s, Date(year, month, 1), false);
}

} // namespace

// September has 10 - 2 = 8, above the threshold of 5, and October 0 - 3 = -3. Three hours move
// over, leaving 5 and 0. The 5 left is still payable although it no longer exceeds the threshold.
// With reversed columns the result must be the same, since months are paired by date and not by
// position.
TEST(Statistics, ASurplusIsOffsetAgainstTheDeficitOfTheNextMonth)
{
    for (bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "columns out of order" : "columns in order");
        auto s = reversed ? table({{2024, 10, 0, 3}, {2024, 9, 10, 2}}, 5) : table({{2024, 9, 10, 2}, {2024, 10, 0, 3}}, 5);
        BalanceAllTeacherMonths(s);
        const TStatistikLehrer& t = s.Lehrer[1];
        const std::size_t sep = col(s, 2024, 9), oct = col(s, 2024, 10);
        EXPECT_EQ(t.Saldo[oct], 0);
        EXPECT_EQ(t.Saldo[sep], 5);
        EXPECT_EQ(t.Verrechnung[sep][1], 3);
        EXPECT_EQ(t.Verrechnung[oct][1], -3);
        EXPECT_EQ(GetPayableMonthBalance(s, 1, sep), 5);
        EXPECT_EQ(GetPayableMonthBalance(s, 1, oct), 0);
        EXPECT_EQ(FormatBalanceText(s, 1, sep), "10/24: -3");
        EXPECT_EQ(FormatBalanceText(s, 1, oct), "9/24: 3");
        EXPECT_EQ(t.Plus[0], 10);
        EXPECT_EQ(t.Minus[0], 5);
        EXPECT_EQ(t.Saldo[0], 5);
    }
}

// 7 - 2 = 5 only equals the threshold, so nothing is offset and nothing is paid.
TEST(Statistics, OnlyASurplusAboveTheThresholdIsOffsetOrPaid)
{
    auto s = table({{2024, 9, 7, 2}, {2024, 10, 0, 3}}, 5);
    BalanceAllTeacherMonths(s);
    EXPECT_EQ(s.Lehrer[1].Saldo[col(s, 2024, 10)], -3);
    EXPECT_EQ(GetPayableMonthBalance(s, 1, col(s, 2024, 9)), 0);
    EXPECT_EQ(FormatBalanceText(s, 1, col(s, 2024, 9)), "");
}

// January stands only two columns after September but four calendar months, so its deficit stays;
// December takes 2 of the 20.
TEST(Statistics, DeficitsUpToThreeMonthsLaterAreOffset)
{
    auto s = table({{2024, 9, 20, 0}, {2024, 12, 0, 2}, {2025, 1, 0, 4}}, 0);
    BalanceAllTeacherMonths(s);
    const TStatistikLehrer& t = s.Lehrer[1];
    EXPECT_EQ(t.Saldo[col(s, 2024, 12)], 0) << "three months later";
    EXPECT_EQ(t.Saldo[col(s, 2025, 1)], -4) << "four months later";
    EXPECT_EQ(t.Saldo[col(s, 2024, 9)], 18);
    EXPECT_EQ(FormatBalanceText(s, 1, col(s, 2024, 9)), "12/24: -2");
}

TEST(Statistics, MonthColumnsAndShifts)
{
    auto s = table({{2024, 11, 0, 0}, {2024, 9, 0, 0}, {2025, 2, 0, 0}}, 0);
    EXPECT_EQ(s.Monate[FindFirstStatisticsMonth(s)], Date(2024, 9, 1));
    EXPECT_EQ(s.Monate[FindLastStatisticsMonth(s)], Date(2025, 2, 1));
    EXPECT_EQ(ShiftStatisticsMonth(s, col(s, 2024, 9), 2), col(s, 2024, 11));
    EXPECT_EQ(ShiftStatisticsMonth(s, col(s, 2025, 2), -3), col(s, 2024, 11));
    EXPECT_EQ(ShiftStatisticsMonth(s, col(s, 2024, 9), 1), 0u);
    EXPECT_EQ(FormatMonthYearText(Date(2025, 2, 17)), "2/25");
    // Two dates 31 days apart never share a month, so 30 new months are asked for on top of the
    // three.
    for (int i = 0; i < 30; ++i)
        GetStatisticsMonthColumn(s, Date(2026, 1, 1) + 31 * i, true);
    EXPECT_EQ(s.MonatsZahl, kStatisticsMonths) << "at most twenty months";
}

class StatisticsFile : public SubstTest { };

TEST_F(StatisticsFile, SumsToDateAndTheRecountOfMonthsWithDays)
{
    ctx.Schuljahr.von = Date(2024, 9, 9);
    ctx.Arbeitsdatum = Date(2024, 11, 20);
    auto s = table({{2024, 8, 9, 9}, {2024, 9, 3, 1}, {2024, 10, 4, 2}, {2024, 11, 5, 3}}, 0);
    s.Lehrer[1].PlusUebertrag = 1;
    // August lies before the school year and November is the working month, so neither counts.
    // September counts although the year starts on the 9th.
    EXPECT_EQ(SumPlusHoursToDate(ctx, s, 1), 1 + 3 + 4);
    EXPECT_EQ(SumMinusHoursToDate(ctx, s, 1), 1 + 2);

    auto ini = tnewinifile::CreateEmpty({});
    for (int m : {9, 10, 11, 12})
        ini->WriteInteger("Mon" + std::to_string(Date(2024, m, 1)), "x", 1);
    ini->WriteInteger("v0151024", "Stundenzahl", 1);
    ini->WriteInteger("v0031124", "Stundenzahl", 1);
    // Starts with "Mon" like the month sections but has no day number behind it, so the range must
    // pass over it.
    ini->WriteInteger("Monate", "x", 1);
    const auto r = FindStatisticsSectionRange(ctx, *ini);
    EXPECT_EQ(r.ErsterMonat, Date(2024, 9, 1));
    EXPECT_EQ(r.LetzterMonat, Date(2024, 12, 1));
    EXPECT_EQ(r.ErsterTag, Date(2024, 10, 15));
    EXPECT_EQ(r.LetzterTag, Date(2024, 11, 3));
    const auto months = RecountAllStatisticsMonths(ctx, *ini, 0);
    EXPECT_EQ(months, (std::vector<std::int32_t>{Date(2024, 10, 1), Date(2024, 11, 1)}));
    ini->EraseSection("v0151024");
    ini->EraseSection("v0031124");
    EXPECT_TRUE(RecountAllStatisticsMonths(ctx, *ini, 0).empty()) << "no day sections";
}

TEST_F(StatisticsFile, TeacherNamesAndPlannedMinusHours)
{
    auto s = table({}, 0);
    FindOrAddStatisticsTeacher(s, "Alt");
    // With statistics the index is a row, matched to a teacher by abbreviation; without them it is
    // the teacher's number in the timetable.
    EXPECT_EQ(FormatStatisticsTeacherName(ctx, &s, 0, 1), "Meier, Anna");
    EXPECT_EQ(FormatStatisticsTeacherName(ctx, &s, 0, 2), "Alt") << "no longer a teacher of the timetable";
    EXPECT_EQ(FormatStatisticsTeacherName(ctx, nullptr, 0, 2), "Schulz");

    auto d = newDay();
    TPlanMehrarbeit p;
    p.Lehrer = "Mei";
    p.VonDatum = kMonday;
    p.BisDatum = kMonday;
    p.Richtung = 0;
    ctx.Schuljahr.PlanMehrarbeitListe[1] = p;
    ctx.Schuljahr.PlanMehrarbeitZahl = 1;
    EXPECT_FALSE(HasPlannedExtraWork(ctx, *d, 1)) << "a planned plus hour";
    ctx.Schuljahr.PlanMehrarbeitListe[1].Richtung = 1;
    EXPECT_TRUE(HasPlannedExtraWork(ctx, *d, 1));
    EXPECT_FALSE(HasPlannedExtraWork(ctx, *d, 2));
    ctx.Schuljahr.PlanMehrarbeitListe[1].BisDatum = kMonday - 1;
    EXPECT_FALSE(HasPlannedExtraWork(ctx, *d, 1));
}
