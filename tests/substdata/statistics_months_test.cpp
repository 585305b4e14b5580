/*
 * Checks how the statistics are counted anew and how files in an older form are taken over. The
 * first fixture keeps a table linked to the context and an ini file whose sections, named like day
 * files, hold the extra-work details of one day each; its tests put in details, cached days or
 * saved day files, recount, and compare. Two sets of counters matter there: the month columns, and
 * separate counters for the current month up to the working date. The second fixture writes the
 * old single-section form, loads it, and checks table, file and the questions asked on the way.
 */
#include "subst_fixture.h"

#include "plandata/ini_file.h"
#include "plandata/tdaten2.h"
#include "platform/dialog_service.h"
#include "substdata/day_files.h"
#include "substdata/day_records.h"
#include "substdata/extra_work.h"
#include "substdata/statistics.h"
#include "substdata/statistics_file.h"
#include "substdata/timetables.h"

#include <gtest/gtest.h>

#include <optional>

using namespace korva;
using namespace subst_tests;
using platform::Button;
using testing_support::ScriptedDialogs;

namespace {

class CurrentMonth : public SubstTest {
protected:
    // The members stat and file exist before this body runs. The table is reset before the load,
    // which gives the teachers of timetable 0 their row numbers; teacher() depends on these.
    CurrentMonth()
    {
        FillDayCache(ctx);
        ResetStatisticsTable(ctx, stat);
        ctx.Statistik = &stat;
        LoadStatistics(ctx, stat, file, 0);
    }
    // Runs before stat is destroyed, so the context is not left pointing at a table that no longer
    // exists.
    ~CurrentMonth() override { ctx.Statistik = nullptr; }
    // A day's details stand in a section that has the name of its day file.
    std::string section(std::int32_t date) { return BuildDayFileName(ctx, 0, date); }
    const TStatistikLehrer& teacher(std::size_t t) { return stat.Lehrer[ctx.Stundenplaene[0].Lehrerzeilen[t]]; }

    TMehrarbeitsstatistik stat;
    tnewinifile file{dataFile("mehr.vt")};
};

TEST_F(CurrentMonth, TheMonthUpToTheWorkingDateIsRecountedFromCacheAndDetails)
{
    // 12.3.2024 is the working date.
    file.WriteString(section(Date(2024, 3, 4)), "1", "80|Mei|5a|Mo1");
    // The first field decides what is counted: 80 gives the teacher a plus, 160 a minus.
    file.WriteString(section(Date(2024, 3, 4)), "2", "160|Sch|5b|Mo2");
    file.WriteString(section(Date(2024, 3, 4)), "K5a", "1 0 0 0 0 0"); // no extra-work line
    file.WriteString(section(Date(2024, 2, 28)), "1", "80|Kra|5a|Mi1"); // the month before
    file.WriteString(section(Date(2024, 3, 13)), "1", "80|Kra|5a|Mi1"); // after the working date
    // If both sources counted for this Monday, or the details won, Mei would end with 2 instead of
    // the 1 from 4.3.
    file.WriteString(section(kMonday), "1", "80|Mei|5a|Mo1"); // the cached day wins over its details
    {
        // The block gives the handle back before the recount. The record stays in the cached day
        // plan and is not written to the details.
        DayHandle d = GetDayPlan(ctx, kMonday);
        ASSERT_TRUE(d);
        AddExtraWorkRecord(ctx, *d, TMehrarbeitseintrag{3, 1, 3, ExtraWorkFlag::Plus | ExtraWorkFlag::KindSubstitute},
                           false);
    }
    // A recount that added to the old value would give 10; the expected 1 shows that the counter
    // starts again from 0.
    stat.Lehrer[ctx.Stundenplaene[0].Lehrerzeilen[1]].PlusAktuell = 9; // stale

    RecountCurrentMonth(ctx, stat, file);
    EXPECT_EQ(teacher(1).PlusAktuell, 1);
    EXPECT_EQ(teacher(2).MinusAktuell, 1);
    EXPECT_EQ(teacher(2).PlusAktuell, 0);
    EXPECT_EQ(teacher(3).PlusAktuell, 1) << "from the cached Monday";
    const std::size_t march = GetStatisticsMonthColumn(stat, today, false);
    EXPECT_EQ(teacher(1).Plus[march], 0) << "the month column stays as it was";

    // Bookings keep the current month in step, up to the working date only.
    auto day = newDay(Date(2024, 3, 5));
    // Both bookings go into the March column, which ends at 2. The one of 14.3. lies after the
    // working date, so the counter for the current month ends at 1.
    AdjustTeacherMonthCounter(ctx, *day, 2, MonthCounter::Plus, true);
    auto later = newDay(Date(2024, 3, 14));
    AdjustTeacherMonthCounter(ctx, *later, 2, MonthCounter::Plus, true);
    EXPECT_EQ(teacher(2).PlusAktuell, 1);
    EXPECT_EQ(teacher(2).Plus[march], 2);
}

TEST_F(CurrentMonth, BookingsCountInTheCurrentMonthFromItsFirstDayUpToTheWorkingDateItself)
{
    // 12.3.2024 is the working date.
    struct Case {
        const char* what;
        std::int32_t date;
        bool current;
    };
    // Both edges of the range are covered from inside and outside. The date a year later has the
    // same day and month, so it must be told apart by its year.
    const Case cases[] = {
        {"the working date itself", today, true},
        {"the first of the month", Date(2024, 3, 1), true},
        {"the day after the working date", Date(2024, 3, 13), false},
        {"the last day of the month before", Date(2024, 2, 29), false},
        {"the same day a year later", Date(2025, 3, 12), false},
    };
    // Picks the current-month counter that belongs to the kind, so that one loop can check all
    // three.
    auto current = [](const TStatistikLehrer& r, MonthCounter kind) {
        return kind == MonthCounter::Plus ? r.PlusAktuell : kind == MonthCounter::Minus ? r.MinusAktuell
                                                                                        : r.AufsichtenAktuell;
    };
    for (const Case& c : cases) {
        for (MonthCounter kind : {MonthCounter::Plus, MonthCounter::Minus, MonthCounter::Supervision}) {
            SCOPED_TRACE(std::string(c.what) + ", counter " + std::to_string(static_cast<int>(kind)));
            // A new day for each kind. The booking is taken back in the same round, and a date
            // outside the range must leave the counter alone both ways.
            auto day = newDay(c.date);
            const std::int16_t before = current(teacher(2), kind);
            AdjustTeacherMonthCounter(ctx, *day, 2, kind, true);
            EXPECT_EQ(current(teacher(2), kind), before + (c.current ? 1 : 0));
            AdjustTeacherMonthCounter(ctx, *day, 2, kind, false);
            EXPECT_EQ(current(teacher(2), kind), before) << "taking the booking back";
        }
    }
}

TEST_F(CurrentMonth, TheRecountTakesTheWorkingDatesOwnDetails)
{
    // The range includes both ends: the working date itself and, further down, the first of the
    // month. Sch gets a minus on one and a plus on the other, and the two are counted apart, not
    // set off against each other.
    file.WriteString(section(today), "1", "80|Mei|5a|Di1");
    file.WriteString(section(today), "2", "160|Sch|5b|Di2");
    file.WriteString(section(Date(2024, 3, 1)), "1", "80|Sch|5b|Fr1");
    RecountCurrentMonth(ctx, stat, file);
    EXPECT_EQ(teacher(1).PlusAktuell, 1);
    EXPECT_EQ(teacher(2).MinusAktuell, 1);
    EXPECT_EQ(teacher(2).PlusAktuell, 1) << "the first of the month";
}

// A timetable that begins within the month: the days before it belong to no timetable, and the
// recount leaves its period as it is.
TEST_F(CurrentMonth, TheRecountOfAMonthATimetableBeginsInKeepsTheTimetablesPeriod)
{
    ctx.Stundenplaene[0].Von = Date(2024, 3, 11);
    file.WriteString(section(today), "1", "80|Mei|5a|Di1");
    RecountCurrentMonth(ctx, stat, file);
    EXPECT_EQ(ctx.Stundenplaene[0].Von, Date(2024, 3, 11));
    EXPECT_EQ(teacher(1).PlusAktuell, 1) << "the working date itself still counts";
}

// A timetable that begins and ends within the month: the recount takes its first and its last
// day, and none of the days outside it.
TEST_F(CurrentMonth, TheRecountTakesTheFirstAndTheLastDayOfATimetableWithinTheMonth)
{
    ctx.Stundenplaene[0].Von = Date(2024, 3, 4);
    ctx.Stundenplaene[0].Bis = Date(2024, 3, 8);
    // Each day has one plus for Mei. 4.3. and 8.3. are the edges of the timetable, 1.3. and 11.3.
    // the nearest weekdays outside it, so an edge left out gives less than 2 and a day too many
    // gives more.
    for (const std::int32_t d : {Date(2024, 3, 1), Date(2024, 3, 4), Date(2024, 3, 8), Date(2024, 3, 11)})
        file.WriteString(section(d), "1", "80|Mei|5a|Mo1");
    RecountCurrentMonth(ctx, stat, file);
    EXPECT_EQ(teacher(1).PlusAktuell, 2) << "4.3. and 8.3.";
    EXPECT_EQ(ctx.Stundenplaene[0].Bis, Date(2024, 3, 8));
}

TEST_F(CurrentMonth, DetailsCountIntoTheirMonthAndBringInUnknownTeachers)
{
    file.WriteString(section(Date(2024, 2, 5)), "1", "48|Neu|5a|Mo1"); // plus and minus
    file.WriteString(section(Date(2024, 2, 5)), "2", "16||5a|Mo2"); // no teacher
    file.WriteString(section(Date(2024, 2, 5)), "x", "16|Mei|5a|Mo2"); // no record key
    // The table has only March so far, so counting has to add the February column itself. The line
    // without a teacher and the one with the key x are passed over.
    CountDayDetailsIntoStatistics(ctx, stat, file, Date(2024, 2, 5), false);
    const std::size_t feb = GetStatisticsMonthColumn(stat, Date(2024, 2, 5), false);
    ASSERT_NE(feb, 0u);
    // Would add an empty row if Neu were missing, so it is the counts checked next that prove the
    // teacher came in with the details.
    const std::size_t row = FindOrAddStatisticsTeacher(stat, "Neu");
    EXPECT_EQ(stat.Lehrer[row].Plus[feb], 1);
    EXPECT_EQ(stat.Lehrer[row].Minus[feb], 1);
    // Counting a day also raises the totals in column 0, not just the month.
    EXPECT_EQ(stat.Lehrer[row].Plus[0], 1);
    EXPECT_EQ(teacher(1).Plus[feb], 0);
}

TEST_F(CurrentMonth, AMonthIsRecountedFromDayFilesOrFromDetails)
{
    const std::int32_t monday = Date(2024, 3, 4), tuesday = Date(2024, 3, 5);
    file.WriteString(section(monday), "1", "80|Mei|5a|Mo1");
    {
        // Tuesday's file holds an extra-work substitution of Sch whose record was never made.
        DayHandle d = GetDayPlan(ctx, tuesday);
        ASSERT_TRUE(d);
        TVertretungseintrag e;
        ResetDayEntry(ctx, e);
        e.Slot = 8;
        e.Lehrer = 1;
        e.Klasse = 1;
        e.Einheit = 1;
        e.Vertreter = 2;
        // The kind is stored as an index into the table of kinds, so it is looked up by its
        // letter.
        e.Art = CodeIndexOfLetter(Vertretungsarten.data(), Vertretungsarten.size(), 'm');
        AddSubstitutionEntry(ctx, *d, e);
        // Saved without being booked: the entry is in the day file, but there is no extra-work
        // record for it yet. A result of 0 means that saving worked.
        ASSERT_EQ(SaveDayPlan(ctx, *d), 0);
    }
    const std::size_t march = GetStatisticsMonthColumn(stat, today, false);
    // teacher() returns a const reference, so the row is fetched directly to be changed.
    TStatistikLehrer& mei = stat.Lehrer[ctx.Stundenplaene[0].Lehrerzeilen[1]];
    // The month column and the total both start wrong. The recount has to replace the one and
    // bring the other into line, giving 1 and 1 instead of 10 or 9.
    mei.Plus[march] = 9; // stale
    mei.Plus[0] = 9;

    RecountMonthStatistics(ctx, file, 0, today, false, true);
    EXPECT_EQ(teacher(1).Plus[march], 1) << "Monday from its details";
    EXPECT_EQ(teacher(2).Plus[march], 1) << "Tuesday from its file, the missing record made";
    EXPECT_EQ(teacher(1).Plus[0], 1);
    // The recount has also marked the entry in the day plan, so later bookings can see that its
    // record exists.
    DayHandle d = GetDayPlan(ctx, tuesday);
    EXPECT_TRUE(d->entry(d->EintragZahl).has(EntryFlag::ExtraWork));

    // From the details only: Tuesday has none, so its file counts, without marking again.
    RecountMonthStatistics(ctx, file, 0, today, true, false);
    // Still 1 and not 2: a second recount replaces the first.
    EXPECT_EQ(teacher(1).Plus[march], 1);
    EXPECT_EQ(teacher(2).Plus[march], 1);
}

class OldStatisticsForm : public SubstTest {
protected:
    // The weekly hours are needed for the mean. The table is not linked to the context here, since
    // loading gets it as an argument.
    OldStatisticsForm()
    {
        plan().Lehrer[1]->Wochenstunden = 4;
        ResetStatisticsTable(ctx, stat);
    }
    // Takes the ini file as a parameter because one test puts the same section into the settings.
    void oldSection(tnewinifile& f, std::int32_t from, std::int32_t to)
    {
        f.WriteInteger("Statistik", "VonDatum", from);
        f.WriteInteger("Statistik", "BisDatum", to);
        // One line per teacher: twelve numbers for January to December, then the two exam
        // counters. A positive number is a plus and a negative one a minus, so the fourth, -4,
        // becomes 4 minus hours in April.
        f.WriteString("Statistik", "Mei", "1 2 3 -4 0 0 0 0 0 0 0 0 5 6");
    }
    const TStatistikLehrer& mei() { return stat.Lehrer[ctx.Stundenplaene[0].Lehrerzeilen[1]]; }

    TMehrarbeitsstatistik stat;
    tnewinifile file{dataFile("mehr.vt")};
};

TEST_F(OldStatisticsForm, ASchoolYearIsTakenOverMonthByMonth)
{
    oldSection(file, Date(2023, 9, 1), Date(2024, 7, 31));
    ASSERT_TRUE(IsOldStatisticsForm(file));
    ScriptedDialogs dialogs; // no question for a period inside one school year
    ASSERT_TRUE(LoadOldStatistics(ctx, stat, file, 0));
    // September 2023 to July 2024 is 11 months; August lies outside the period and gets no column.
    // The line names no years, so each month takes its year from the period: January is that of
    // 2024.
    EXPECT_EQ(stat.MonatsZahl, 11u);
    const std::size_t march = GetStatisticsMonthColumn(stat, Date(2024, 3, 1), false);
    const std::size_t april = GetStatisticsMonthColumn(stat, Date(2024, 4, 1), false);
    const std::size_t january = GetStatisticsMonthColumn(stat, Date(2024, 1, 1), false);
    EXPECT_EQ(mei().Plus[march], 3);
    EXPECT_EQ(mei().Minus[march], 0);
    EXPECT_EQ(mei().Minus[april], 4);
    EXPECT_EQ(mei().Plus[april], 0);
    EXPECT_EQ(mei().Plus[january], 1);
    EXPECT_EQ(mei().Pruefung1, 5);
    EXPECT_EQ(mei().Pruefung2, 6);
    // 1 + 2 + 3 = 6 plus and 4 minus, which leaves 2 hours; divided by 4 weekly hours that is the
    // mean of 0.5.
    EXPECT_EQ(mei().Plus[0], 6);
    EXPECT_EQ(mei().Minus[0], 4);
    EXPECT_DOUBLE_EQ(stat.MehrarbeitMittel, 0.5) << "2 hours over 12 months at 4 weekly hours";
    EXPECT_EQ(ctx.Stundenplaene[0].StatistikVerknuepft, 1);
    EXPECT_FALSE(IsOldStatisticsForm(file)) << "rewritten in the present form";
    EXPECT_EQ(file.ReadString("Statistik", "Mei", "gone"), "gone");
    EXPECT_EQ(file.ReadInteger("Statistik", "VonDatum", 0), Date(2023, 9, 1));
}

// The statistics of a timetable are read through one call whatever the form of the file.
TEST_F(OldStatisticsForm, LoadingTheStatisticsOfATimetableTakesTheOldFormOver)
{
    oldSection(file, Date(2023, 9, 1), Date(2024, 7, 31));
    ScriptedDialogs dialogs;
    ASSERT_TRUE(LoadStatistics(ctx, stat, file, 0));
    const std::size_t march = GetStatisticsMonthColumn(stat, Date(2024, 3, 1), false);
    ASSERT_NE(march, 0u);
    EXPECT_EQ(mei().Plus[march], 3);
    EXPECT_EQ(mei().Pruefung1, 5);
    EXPECT_FALSE(IsOldStatisticsForm(file));
    // Read again in its present form, the counts stay.
    TMehrarbeitsstatistik again;
    // A fresh table, so that the 3 found at the end can come from the file alone. As before, the
    // months are loaded ahead of the counts.
    ResetStatisticsTable(ctx, again);
    SaveStatistics(stat, file);
    LoadStatisticsMonths(ctx, again, file);
    ASSERT_TRUE(LoadStatistics(ctx, again, file, 0));
    // The second load has set the row numbers for this table, so they fit again and not
    // necessarily stat.
    EXPECT_EQ(again.Lehrer[ctx.Stundenplaene[0].Lehrerzeilen[1]].Plus[GetStatisticsMonthColumn(again, Date(2024, 3, 1), false)], 3);
}

TEST_F(OldStatisticsForm, DoubtfulPeriodsAreQuestionedAndBrokenOnesDropped)
{
    struct Case {
        const char* what;
        std::int32_t from, to;
        std::optional<Button> answer; // none: no question
        const char* question;
        bool taken;
    };
    // Yes drops the old counts and No keeps them. August 2023 to August 2024 holds August twice,
    // while a line has one number for it. A reversed period or one without an end is dropped
    // without a question.
    const Case cases[] = {
        {"across the change of school year, kept", Date(2024, 3, 1), Date(2024, 10, 15), Button::No, "Schuljahreswechsel",
         true},
        {"across the change of school year, dropped", Date(2024, 3, 1), Date(2024, 10, 15), Button::Yes,
         "Schuljahreswechsel", false},
        {"more than a year, dropped", Date(2023, 8, 1), Date(2024, 8, 15), Button::Yes, "mehr als ein Jahr", false},
        {"reversed", Date(2024, 3, 1), Date(2024, 2, 1), std::nullopt, "", false},
        {"no end", Date(2024, 3, 1), 0, std::nullopt, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case has its own file, so nothing carries over on disk. The number comes from the
        // address of c within the array, which works because c is a reference and not a copy.
        tnewinifile f(dataFile(std::string("old") + std::to_string(&c - cases) + ".vt"));
        oldSection(f, c.from, c.to);
        ScriptedDialogs dialogs;
        if (c.answer)
            dialogs.answer(*c.answer, c.question);
        EXPECT_EQ(LoadOldStatistics(ctx, stat, f, 0), c.taken);
        EXPECT_EQ(f.ReadString("Statistik", "Mei", "").empty(), true) << "taken over or erased";
        if (!c.taken) {
            EXPECT_FALSE(f.SectionExists("Statistik"));
            // The table is shared by all cases. The first case is taken over and leaves Mei's row
            // in it, so 0 in the second shows that a refused load also clears what was there
            // before.
            EXPECT_EQ(stat.LehrerZahl, 0u) << "the table starts anew";
        }
    }
}

TEST_F(OldStatisticsForm, OlderInstallationsKeptItInTheSettings)
{
    tnewinifile settings(dataFile("vertret0.ini"));
    oldSection(settings, Date(2023, 9, 1), Date(2024, 7, 31));
    // The file mehr.vt holds no statistics here, so loading has to find them through this pointer.
    // It goes back to null afterwards because settings is local to the test.
    ctx.VertretIni = &settings;
    ASSERT_TRUE(LoadOldStatistics(ctx, stat, file, 0));
    ctx.VertretIni = nullptr;
    EXPECT_EQ(mei().Plus[GetStatisticsMonthColumn(stat, Date(2024, 3, 1), false)], 3);
    EXPECT_FALSE(settings.SectionExists("Statistik")) << "moved out of the settings";
    // The counts end up in the statistics file in the present form, marked with the current
    // version.
    EXPECT_EQ(file.ReadInteger("Statistik", "Version", 0), kStatisticsFileVersion);
}

} // namespace
