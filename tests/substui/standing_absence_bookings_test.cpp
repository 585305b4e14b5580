// A standing absence of the permanent plan books its extra work once: however often a day it
// covers is opened, saved and read again (a new start, the day cache dropping it), the month
// counters stay as after its first save; a day only looked into for another day's counts is
// neither booked nor written.

#include "session_fixture.h"

#include "plandata/ini_file.h"
#include "substdata/day_files.h"
#include "substdata/statistics.h"
#include "substdata/statistics_file.h"
#include "substdata/substitute_candidates.h"
#include "substdata/timetables.h"

#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

using namespace korva;
using namespace subst_ui_tests;
namespace fs = std::filesystem;

namespace {

// The permanent plan: class 5a away over the dates, its lessons counted against the teachers
// who would have given them (mode "g").
std::string standingClassAbsence(const char* from, const char* to)
{
    return std::string("-Vertretungen-\r\n128|") + from + "|" + to + "|||5a|||||g|||\r\n";
}

struct DecemberCounts {
    int plus = 0;
    int minus = 0;
    bool operator==(const DecemberCounts&) const = default;
};

DecemberCounts decemberCountsOf(const TMehrarbeitsstatistik& stat, std::int32_t date)
{
    DecemberCounts counts;
    TMehrarbeitsstatistik& table = const_cast<TMehrarbeitsstatistik&>(stat);
    const std::size_t column = GetStatisticsMonthColumn(table, date, false);
    if (column == 0)
        return counts;
    for (std::size_t r = 1; r <= stat.LehrerZahl; ++r) {
        counts.plus += stat.Lehrer[r].Plus[column];
        counts.minus += stat.Lehrer[r].Minus[column];
    }
    return counts;
}

class StandingAbsenceBookings : public ::testing::Test {
protected:
    StandingAbsenceBookings()
    {
        CopyExampleData(folder.path());
        standFrom("15.12.26", "18.12.26");
    }
    void standFrom(const char* from, const char* to)
    {
        testing_support::writeFile(data() / "yv0000000.vt", standingClassAbsence(from, to));
    }
    fs::path data() const { return folder / "daten"; }
    std::unique_ptr<Dremola2Session> start()
    {
        auto s = std::make_unique<Dremola2Session>(EnvironmentFor(folder.path(), subst_ui_tests::Date(2026, 12, 14), &clock));
        s->Start();
        return s;
    }
    // "Mon" + the first of December: the month counters as the statistics file keeps them.
    std::string savedDecember() const
    {
        const tnewinifile statistics(data() / "mehr.vt");
        std::vector<std::string> lines;
        statistics.ReadSectionValues("Mon" + std::to_string(subst_ui_tests::Date(2026, 12, 1)), lines);
        std::string text;
        for (const std::string& line : lines)
            text += line + "\n";
        return text;
    }
    // Start, open the day by its date, "Alles speichern", "Beenden".
    DecemberCounts openSaveQuit(std::int32_t date)
    {
        auto s = start();
        EXPECT_TRUE(s->GoToDay(DayStep::Given, date));
        EXPECT_TRUE(s->SaveAll());
        const DecemberCounts counts = decemberCountsOf(s->statistics(), date);
        s->Shutdown();
        return counts;
    }

    testing_support::TempDir folder;
    LockTime clock{46000, 30000};
};

TEST_F(StandingAbsenceBookings, ThreeRunsOverADayCoveredByIt)
{
    struct Case {
        const char* what;
        std::int32_t date;
    };
    const Case cases[] = {
        {"a day whose file was there before (16.12.26)", subst_ui_tests::Date(2026, 12, 16)},
        {"a day without a file before (17.12.26)", subst_ui_tests::Date(2026, 12, 17)},
        {"the standing absence's last day (18.12.26)", subst_ui_tests::Date(2026, 12, 18)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::writeFile(data() / "mehr.vt", "[Statistik]\r\nVersion=23\r\n");
        const DecemberCounts first = openSaveQuit(c.date);
        const std::string firstSaved = savedDecember();
        // The lessons of 5a that fall away are minus hours of their teachers.
        EXPECT_GT(first.minus, 0);
        EXPECT_FALSE(firstSaved.empty());
        for (int run = 2; run <= 3; ++run) {
            EXPECT_EQ(openSaveQuit(c.date), first) << "run " << run;
            EXPECT_EQ(savedDecember(), firstSaved) << "run " << run;
        }
        // The day's file holds what the permanent plan brought in, so reading it books nothing.
        const std::string dayFile = testing_support::readFile(data() / ("y" + std::string("v0") +
                                                                        FormatDdMmYy(c.date) + ".vt"));
        EXPECT_NE(dayFile.find("|5a|"), std::string::npos);
    }
}

TEST_F(StandingAbsenceBookings, ReadingTheDayAgainAfterTheCacheDroppedIt)
{
    // Only the one day is covered, so that the days passed on the way book nothing.
    standFrom("16.12.26", "16.12.26");
    const std::int32_t covered = subst_ui_tests::Date(2026, 12, 16);
    auto s = start();
    ASSERT_TRUE(s->GoToDay(DayStep::Given, covered));
    ASSERT_TRUE(s->SaveAll());
    const DecemberCounts saved = decemberCountsOf(s->statistics(), covered);
    ASSERT_GT(saved.minus, 0);
    // 45 school days forward and back again: the cache holds 32 days, so 16.12. is read anew.
    for (int i = 0; i < 45; ++i)
        ASSERT_TRUE(s->GoToDay(DayStep::Next));
    EXPECT_FALSE(IsDayInCache(s->context(), covered));
    for (int i = 0; i < 45; ++i)
        ASSERT_TRUE(s->GoToDay(DayStep::Previous));
    ASSERT_EQ(s->openDay()->Datum, covered);
    EXPECT_EQ(decemberCountsOf(s->statistics(), covered), saved);
    ASSERT_TRUE(s->SaveAll());
    EXPECT_EQ(decemberCountsOf(s->statistics(), covered), saved);
    s->Shutdown();
}

TEST_F(StandingAbsenceBookings, ADroppedDayNeverSavedIsNotBookedTwice)
{
    // Opened and left before any save: the cache writes the day when it drops it, and its
    // next read finds the records in its file.
    standFrom("16.12.26", "16.12.26");
    const std::int32_t covered = subst_ui_tests::Date(2026, 12, 16);
    auto s = start();
    ASSERT_TRUE(s->GoToDay(DayStep::Given, covered));
    const DecemberCounts opened = decemberCountsOf(s->statistics(), covered);
    ASSERT_GT(opened.minus, 0);
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(s->GoToDay(DayStep::Next));
    ASSERT_TRUE(s->GoToDay(DayStep::Given, covered));
    EXPECT_EQ(decemberCountsOf(s->statistics(), covered), opened);
    s->Shutdown();
}

TEST_F(StandingAbsenceBookings, ReadingEveryCachedDayAgainBooksNothingTwice)
{
    // As after another workstation gave the lock over: the cached days are read again while
    // the covered one is not saved yet.
    standFrom("16.12.26", "16.12.26");
    const std::int32_t covered = subst_ui_tests::Date(2026, 12, 16);
    auto s = start();
    ASSERT_TRUE(s->GoToDay(DayStep::Given, covered));
    const DecemberCounts opened = decemberCountsOf(s->statistics(), covered);
    ASSERT_GT(opened.minus, 0);
    ReloadAllDayPlans(s->context());
    ReloadAllDayPlans(s->context());
    EXPECT_EQ(decemberCountsOf(s->statistics(), covered), opened);
    ASSERT_TRUE(s->SaveAll());
    EXPECT_EQ(decemberCountsOf(s->statistics(), covered), opened);
    s->Shutdown();
}

TEST_F(StandingAbsenceBookings, RecountingTheMonthCountsADayReadForItOnce)
{
    // The month is counted again from the day files (the statistics window's recount); 16.12.
    // is read for it, and what reading it books is what the recount counts.
    standFrom("16.12.26", "16.12.26");
    const std::int32_t covered = subst_ui_tests::Date(2026, 12, 16);
    auto s = start();
    ASSERT_TRUE(s->GoToDay(DayStep::Given, covered));
    const DecemberCounts opened = decemberCountsOf(s->statistics(), covered);
    ASSERT_GT(opened.minus, 0);
    s->Shutdown();
    s.reset();
    const std::string exampleFile =
        testing_support::readFile(fs::path(testing_support::examplesDir()) / "vertretung" / "daten" / "yv0161226.vt");

    const std::pair<bool, bool> cases[] = {{false, false}, {false, true}, {true, false}, {true, true}};
    for (const auto& [fromDetails, readForCounts] : cases) {
        SCOPED_TRACE(fromDetails ? "from the details" : "from the day files");
        SCOPED_TRACE(readForCounts ? "the day read for a candidate's week before" : "the day not read before");
        // The day's file as shipped, without what the permanent plan brings in, and no details.
        testing_support::writeFile(data() / "yv0161226.vt", exampleFile);
        testing_support::writeFile(data() / "mehr.vt", "[Statistik]\r\nVersion=23\r\n");
        auto again = start();
        if (readForCounts)
            CountTeacherWeekSubstitutions(again->context(), *again->openDay(), 0, 1, 5);
        RecountMonthStatistics(again->context(), again->statisticsFile(), 0, covered, fromDetails, false);
        EXPECT_EQ(decemberCountsOf(again->statistics(), covered).minus, opened.minus);
        ASSERT_TRUE(again->GoToDay(DayStep::Given, covered));
        EXPECT_EQ(decemberCountsOf(again->statistics(), covered).minus, opened.minus);
        again->Shutdown();
    }
}

TEST_F(StandingAbsenceBookings, TheCandidatesWeekIsReadWithoutBookingOrWriting)
{
    // The week of Monday 14.12. holds the covered days 15.-18.12.; they are read only for what
    // a candidate has substituted that week.
    auto s = start();
    ASSERT_NE(s->openDay(), nullptr);
    const std::int32_t monday = s->openDay()->Datum;
    const DecemberCounts before = decemberCountsOf(s->statistics(), monday);
    for (std::size_t t = 1; t <= s->openDay()->Plan->LehrerZahl; ++t)
        CountTeacherWeekSubstitutions(s->context(), *s->openDay(), 0, t, 5);
    EXPECT_EQ(decemberCountsOf(s->statistics(), monday), before);
    ASSERT_TRUE(s->SaveAll());
    EXPECT_EQ(decemberCountsOf(s->statistics(), monday), before);
    EXPECT_FALSE(fs::exists(data() / "yv0171226.vt"));
    EXPECT_FALSE(fs::exists(data() / "yv0181226.vt"));
    // A backup holds those days as their files hold them: 16.12. as shipped, 17.12. not at all.
    const fs::path backup = folder / "sicherung.txt";
    ASSERT_TRUE(s->ExportBackup(backup));
    const std::string held = testing_support::readFile(backup);
    EXPECT_EQ(held.find("---Tagesplan171226---"), std::string::npos);
    const std::string wednesday = testing_support::readFile(data() / "yv0161226.vt");
    EXPECT_NE(held.find("---Tagesplan161226---\r\n" + wednesday), std::string::npos);
    EXPECT_EQ(wednesday.find("|5a|"), std::string::npos) << "the file stays as shipped";
    // Opened for work afterwards, the day books what it brings in, once.
    ASSERT_TRUE(s->GoToDay(DayStep::Given, subst_ui_tests::Date(2026, 12, 17)));
    const DecemberCounts opened = decemberCountsOf(s->statistics(), monday);
    EXPECT_GT(opened.minus, before.minus);
    ASSERT_TRUE(s->SaveAll());
    EXPECT_TRUE(fs::exists(data() / "yv0171226.vt"));
    EXPECT_EQ(decemberCountsOf(s->statistics(), monday), opened);
    s->Shutdown();
}

TEST_F(StandingAbsenceBookings, TheCurrentMonthCountsOnlyWhatWasBooked)
{
    // Friday 18.12. open: the week before it is read for the candidates' counts, and the
    // counters of the month so far take in what was booked, not what those reads derived.
    auto s = start();
    const std::int32_t friday = subst_ui_tests::Date(2026, 12, 18);
    ASSERT_TRUE(s->GoToDay(DayStep::Given, friday));
    for (std::size_t t = 1; t <= s->openDay()->Plan->LehrerZahl; ++t)
        CountTeacherWeekSubstitutions(s->context(), *s->openDay(), 0, t, 5);
    ASSERT_TRUE(IsDayInCache(s->context(), subst_ui_tests::Date(2026, 12, 16)));
    RecountCurrentMonth(s->context(), s->statistics(), s->statisticsFile());
    int current = 0;
    for (std::size_t r = 1; r <= s->statistics().LehrerZahl; ++r)
        current += s->statistics().Lehrer[r].MinusAktuell;
    EXPECT_EQ(current, decemberCountsOf(s->statistics(), friday).minus);
    s->Shutdown();
}

} // namespace
