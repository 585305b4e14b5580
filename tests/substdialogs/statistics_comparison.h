#pragma once
// Statistics read back (from "mehr.vt" or at a new start) compared with those they were written
// from.

#include "substdata/day_numbers.h"
#include "substdata/statistics.h"

#include <gtest/gtest.h>

namespace subst_dialog_tests {

// The statistics read back against those written: per teacher (found by short name) the counts
// of every month, the threshold and the exam counters; per class its losses of every month.
inline void ExpectSameStatistics(const korva::TMehrarbeitsstatistik& counts, const korva::TMehrarbeitsstatistik& read,
                                 bool& anyCount, bool& anyExam)
{
    using namespace korva;
    EXPECT_EQ(read.VonDatum, counts.VonDatum);
    EXPECT_EQ(read.BisDatum, counts.BisDatum);
    auto columnOf = [](const TMehrarbeitsstatistik& s, std::int32_t month) {
        for (std::size_t m = 1; m <= s.MonatsZahl; ++m)
            if (s.Monate[m] == month)
                return m;
        return std::size_t{0};
    };
    // The row of the same name among `rows` 1..n, 0 when none.
    auto rowNamed = [](const auto& rows, std::size_t n, auto name) {
        for (std::size_t q = 1; q <= n; ++q)
            if (name(rows[q]))
                return q;
        return std::size_t{0};
    };
    for (std::size_t r = 1; r <= counts.LehrerZahl; ++r) {
        const TStatistikLehrer& was = counts.Lehrer[r];
        const std::size_t row =
            rowNamed(read.Lehrer, read.LehrerZahl, [&](const TStatistikLehrer& t) { return t.Kuerzel == was.Kuerzel; });
        ASSERT_NE(row, 0u) << was.Kuerzel.str();
        const TStatistikLehrer& now = read.Lehrer[row];
        EXPECT_EQ(now.Schwelle, was.Schwelle) << was.Kuerzel.str();
        EXPECT_EQ(now.Pruefung1, was.Pruefung1) << was.Kuerzel.str();
        EXPECT_EQ(now.Pruefung2, was.Pruefung2) << was.Kuerzel.str();
        anyExam = anyExam || was.Pruefung1 != 0;
        for (std::size_t m = 1; m <= counts.MonatsZahl; ++m) {
            const std::size_t c = columnOf(read, counts.Monate[m]);
            ASSERT_NE(c, 0u) << FormatMonthYearText(counts.Monate[m]);
            EXPECT_EQ(now.Plus[c], was.Plus[m]) << was.Kuerzel.str() << " " << FormatMonthYearText(counts.Monate[m]);
            EXPECT_EQ(now.Minus[c], was.Minus[m]) << was.Kuerzel.str() << " " << FormatMonthYearText(counts.Monate[m]);
            EXPECT_EQ(now.Aufsichten[c], was.Aufsichten[m]) << was.Kuerzel.str();
            anyCount = anyCount || was.Plus[m] || was.Minus[m] || was.Aufsichten[m];
        }
    }
    for (std::size_t k = 1; k <= counts.KlassenZahl; ++k) {
        const TStatistikKlasse& was = counts.Klassen[k];
        const std::size_t row =
            rowNamed(read.Klassen, read.KlassenZahl, [&](const TStatistikKlasse& c) { return c.Name == was.Name; });
        ASSERT_NE(row, 0u) << was.Name.str();
        for (std::size_t m = 1; m <= counts.MonatsZahl; ++m)
            EXPECT_EQ(read.Klassen[row].Werte[columnOf(read, counts.Monate[m])], was.Werte[m]) << was.Name.str();
    }
}

} // namespace subst_dialog_tests
