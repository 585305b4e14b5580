/*
 * Exercises the timetable slots and the cache of day records: which timetable a date belongs to,
 * how days are held, evicted and written, and how school days and phases are worked out. A day is
 * reached through a counted handle; once no handle is left, its record stays cached until another
 * day needs the room, and a record marked changed is written first. Small numbers in place of a
 * date mean the permanent plan of that slot. The eviction tests depend on order, since the day
 * used longest ago goes first.
 */
#include "subst_fixture.h"

#include "plandata/ini_file.h"
#include "planfile/plan_loading.h"
#include "substdata/day_files.h"
#include "substdata/day_numbers.h"
#include "substdata/day_records.h"
#include "substdata/timetables.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

using namespace korva;
using namespace subst_tests;
using platform::Button;
using testing_support::readFile;
using testing_support::ScriptedDialogs;

namespace fs = std::filesystem;

namespace {

class Timetables : public SubstTest {
protected:
    // Activates the slot too, because the lookup by date passes over inactive ones.
    void setPeriod(std::size_t i, std::int32_t from, std::int32_t to)
    {
        ctx.Stundenplaene[i].Aktiv = 1;
        ctx.Stundenplaene[i].Von = from;
        ctx.Stundenplaene[i].Bis = to;
    }
    // The n-th school Monday .. Friday from kMonday on, weekends skipped.
    static std::int32_t weekday(int n) { return kMonday + n / 5 * 7 + n % 5; }
};

} // namespace

TEST_F(Timetables, TheTimetableValidOnADate)
{
    struct Case {
        const char* name;
        std::int32_t from0, to0, from1, to1, date;
        std::size_t index;
        std::int32_t widenedFrom, widenedTo; // of the result
    };
    const std::int32_t sep = Date(2023, 9, 1), jan = Date(2024, 1, 31), feb = Date(2024, 2, 1), jul = Date(2024, 7, 31);
    const std::int32_t nov = Date(2023, 11, 30), dec = Date(2023, 12, 15);
    // In the first gap 15 December lies between the periods, and slot 1 starts earlier to cover
    // it. With the periods swapped, slot 1 is the autumn one and ends later instead. Slot 0 keeps
    // its dates in both cases.
    const Case cases[] = {
        {"inside the first", sep, jan, feb, jul, Date(2024, 1, 15), 0, sep, jan},
        {"inside the second", sep, jan, feb, jul, Date(2024, 2, 10), 1, feb, jul},
        {"a gap: the later in index order", sep, nov, feb, jul, dec, 1, dec, jul},
        {"a gap, the other way round", feb, jul, sep, nov, dec, 1, sep, dec},
        {"before all", feb, jul, sep, nov, Date(2023, 8, 1), 1, Date(2023, 8, 1), nov},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The lookup itself widens Von or Bis of the slot it picks, so each case has to set both
        // periods anew.
        setPeriod(0, c.from0, c.to0);
        setPeriod(1, c.from1, c.to1);
        EXPECT_EQ(GetPlanIndexForDate(ctx, c.date), c.index);
        EXPECT_EQ(ctx.Stundenplaene[c.index].Von, c.widenedFrom);
        EXPECT_EQ(ctx.Stundenplaene[c.index].Bis, c.widenedTo);
    }
    for (auto& t : ctx.Stundenplaene)
        t.Aktiv = 0;
    EXPECT_EQ(GetPlanIndexForDate(ctx, dec), 0u) << "no active timetable";
}

TEST_F(Timetables, CompatibleTimetablesShareTheirNames)
{
    // Built by the same function, this is a separate record with equal names.
    ctx.Stundenplaene[1].Plan = MakeSchoolPlan();
    EXPECT_TRUE(ArePlansCompatible(ctx, 0, 1));
    EXPECT_EQ(CompareTimetableStructure(ctx, 0, 1), 0);
    ctx.Stundenplaene[1].Plan->Lehrer[2]->Kuerzel = "SCH";
    EXPECT_FALSE(ArePlansCompatible(ctx, 0, 1)) << "names compare exactly";
    EXPECT_FALSE(ArePlansCompatible(ctx, 0, 2)) << "timetable 2 is not loaded";
    // -1 means that no comparison was possible, while 0 above means the same structure.
    EXPECT_EQ(CompareTimetableStructure(ctx, 0, 2), -1);
    // A slot is compatible with itself even when nothing is loaded in it.
    EXPECT_TRUE(ArePlansCompatible(ctx, 2, 2));
}

TEST_F(Timetables, TheCacheHandsOutHandlesThatReleaseTheirDay)
{
    {
        DayHandle day = GetDayPlan(ctx, kMonday);
        ASSERT_TRUE(day);
        EXPECT_EQ(day->Referenzen, 1);
        DayHandle again = GetDayPlan(ctx, kMonday);
        EXPECT_EQ(again.get(), day.get()) << "one record per date";
        EXPECT_EQ(day->Referenzen, 2);
        again.markChanged();
    }
    // Peeking takes no reference, so the count of 0 left by the two handles can be seen.
    TTagesplan* day = PeekDayPlan(ctx, kMonday);
    ASSERT_NE(day, nullptr);
    EXPECT_EQ(day->Referenzen, 0);
    EXPECT_EQ(day->Geaendert, 1) << "a handle marked changed marks the record";
    EXPECT_TRUE(IsDayInCache(ctx, kMonday));
    EXPECT_FALSE(IsDayInCache(ctx, kMonday + 1));
}

TEST_F(Timetables, AThirtyThirdDayWhileAllAreHeldIsRefused)
{
    std::vector<DayHandle> held;
    // Each handle in the vector keeps its record in use, so after 32 days there is none left to
    // evict.
    for (int n = 0; n < 32; ++n) {
        held.push_back(GetDayPlan(ctx, weekday(n)));
        ASSERT_TRUE(held.back());
    }
    ScriptedDialogs dialogs;
    dialogs.answer(Button::Ok, "Speicherprobleme?");
    // The caller gets an empty handle after the warning, so a result has to be tested before use.
    EXPECT_FALSE(GetDayPlan(ctx, weekday(32)));
    held[5].release();
    EXPECT_TRUE(GetDayPlan(ctx, weekday(32))) << "a released record makes room";
}

TEST_F(Timetables, AChangedDayIsWrittenWhenItIsEvicted)
{
    {
        DayHandle first = GetDayPlan(ctx, kMonday);
        TVertretungseintrag e;
        e.Lehrer = 1;
        e.Slot = 1;
        e.Vertreter = 2;
        ASSERT_TRUE(AddSubstitutionEntry(ctx, *first, e));
        // Gives the record back and marks it changed in one call; without the mark its eviction
        // would write nothing.
        first.release(true);
    }
    // These handles are temporaries, released at once. With Monday the 31 days fill all 32
    // records, and Monday is the one used longest ago.
    for (int n = 1; n < 32; ++n)
        GetDayPlan(ctx, weekday(n));
    EXPECT_FALSE(fs::exists(dataFile("yv0110324.vt"))) << "nothing is written while the day is cached";
    // weekday(32) is 6 weeks and 2 days after kMonday, a new date that forces an eviction.
    GetDayPlan(ctx, weekday(32));
    EXPECT_FALSE(IsDayInCache(ctx, kMonday)) << "the least recently used day went";
    EXPECT_NE(readFile(dataFile("yv0110324.vt")).find("|Mo 1|Mei|"), std::string::npos);
}

TEST_F(Timetables, AChangedDayWhoseWritingFailsStaysInTheCache)
{
    {
        DayHandle first = GetDayPlan(ctx, kMonday);
        first.markChanged();
    }
    for (int n = 1; n < 32; ++n)
        GetDayPlan(ctx, weekday(n));
    // Changed only after the cache is full, so that the write during eviction is the one that
    // fails.
    ctx.Optionen.vtpfad = folder.path() / "fehlt";
    ScriptedDialogs dialogs;
    dialogs.answer(Button::Ok, "konnten nicht gespeichert werden");
    DayHandle next = GetDayPlan(ctx, weekday(32));
    EXPECT_TRUE(next) << "another record took the new day";
    EXPECT_TRUE(IsDayInCache(ctx, kMonday));
    // The next oldest day had no changes and could go without being written.
    EXPECT_FALSE(IsDayInCache(ctx, weekday(1)));
    // The mark survives the failed write, so the changes are still known to be unsaved.
    EXPECT_EQ(PeekDayPlan(ctx, kMonday)->Geaendert, 1);
}

TEST_F(Timetables, PermanentPlansComeFromTheirTimetable)
{
    DayHandle p = GetDayPlan(ctx, 5);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->Datum, 5);
    // The slot owns this record; it takes no place among the cached days.
    EXPECT_EQ(p.get(), ctx.Stundenplaene[5].Dauerplan.get());
    EXPECT_EQ(PeekDayPlan(ctx, 5), p.get());
    // All 16 phase bits are set, so the plan applies in every phase.
    EXPECT_EQ(p->Phasen, 0xFFFF);
    DayHandle zero = GetDayPlan(ctx, 0);
    EXPECT_EQ(zero->Plan, &plan());
    EXPECT_EQ(zero->Wochentag, 0);
}

TEST_F(Timetables, ReloadingReadsTheFilesAgain)
{
    DayHandle day = GetDayPlan(ctx, kMonday);
    TVertretungseintrag e;
    e.Lehrer = 1;
    e.Slot = 1;
    e.Vertreter = 2;
    ASSERT_TRUE(AddSubstitutionEntry(ctx, *day, e));
    // The record is refilled in place, which keeps the handle held here valid.
    ReloadAllDayPlans(ctx);
    EXPECT_EQ(day->EintragZahl, 0) << "unsaved changes are lost";
    EXPECT_EQ(day->Referenzen, 1) << "the holder still holds it";
}

TEST_F(Timetables, OpeningATimetableLoadsItsPermanentPlanAndTheCache)
{
    // One permanent entry: Sch takes Mei's lesson in 5a on Monday 1 from 1 March to 31 July 2024.
    testing_support::writeFile(dataFile("yv0000000.vt"),
                               "-Vertretungen-\r\n0|01.03.24|31.07.24|Mo 1|Mei|5a||Sch|||||||||\r\n");
    ASSERT_TRUE(OpenTimetableSlot(ctx, 0));
    ASSERT_TRUE(ctx.Stundenplaene[0].Dauerplan);
    EXPECT_EQ(ctx.Stundenplaene[0].Dauerplan->EintragZahl, 1);
    EXPECT_EQ(ctx.Tagescache.Tage.size(), kDayCacheSize);
    ctx.Stundenplaene[1].Dateiname = (folder / "fehlt.BAL").string();
    EXPECT_FALSE(OpenTimetableSlot(ctx, 1));
    CloseAllTimetables(ctx);
    EXPECT_FALSE(ctx.Stundenplaene[0].Plan);
    EXPECT_FALSE(ctx.Stundenplaene[0].Aktiv);
    EXPECT_TRUE(ctx.Tagescache.Tage.empty());
}

TEST_F(Timetables, SchoolDaysHolidaysAndStepping)
{
    TSchuljahr& s = ctx.Schuljahr;
    s.von = Date(2023, 9, 1);
    s.bis = Date(2024, 7, 31);
    s.Fvon[2] = Date(2024, 3, 18); // a week of holidays after kMonday's week
    s.Fbis[2] = Date(2024, 3, 22);
    // IsSchoolDay looks days up in a prepared set, so changed holiday dates count only after this
    // call.
    BuildHolidaySet(s);
    struct Case {
        std::int32_t date;
        bool school;
    };
    const Case cases[] = {
        {kMonday, true},
        {Date(2024, 3, 20), false},
        {Date(2023, 8, 31), false}, // before the school year
        {Date(2024, 8, 1), false}, // after it
        {s.von + 2048, true}, // beyond what the day set holds
        {7, true}, // a permanent plan
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsSchoolDay(ctx, c.date), c.school) << FormatShortDayDate(c.date);

    // Starts on Friday 15 March. The weekend, the holidays from 18 to 22 March and the next
    // weekend are skipped, which leads to Monday 25 March.
    std::int32_t date = kMonday + 4;
    NextSchoolDay(ctx, plan(), date);
    EXPECT_EQ(date, Date(2024, 3, 25)) << "over the weekend and the holiday week";
    PreviousSchoolDay(ctx, plan(), date);
    EXPECT_EQ(date, kMonday + 4);
    // The date is no holiday; it fails because the plan's week has five days.
    EXPECT_FALSE(IsSchoolDayOfPlan(ctx, plan(), kMonday + 5)) << "Saturday";
    EXPECT_TRUE(IsSchoolDayOfPlan(ctx, plan(), kMonday));
}

TEST_F(Timetables, GuessingTheSchoolYear)
{
    struct Case {
        std::int32_t today, from, to;
    };
    // In February the running year is meant, but in May already the next one, from 1 August. In
    // September the year starts on the current day, in November on 1 September.
    const Case cases[] = {
        {Date(2024, 2, 10), Date(2023, 9, 1), Date(2024, 7, 31)},
        {Date(2024, 5, 10), Date(2024, 8, 1), Date(2025, 7, 31)},
        {Date(2024, 9, 10), Date(2024, 9, 10), Date(2025, 7, 31)},
        {Date(2024, 11, 10), Date(2024, 9, 1), Date(2025, 7, 31)},
    };
    for (const Case& c : cases) {
        today = c.today;
        TSchuljahr s;
        // A leftover holiday, to show that guessing clears the old list.
        s.Fvon[3] = 5;
        GuessSchoolYear(ctx, s);
        EXPECT_EQ(s.von, c.from) << FormatShortDayDate(c.today);
        EXPECT_EQ(s.bis, c.to);
        EXPECT_EQ(s.Fvon[3], 0);
    }
}

TEST_F(Timetables, TeachingPhasesOfADate)
{
    TSchuljahr& s = ctx.Schuljahr;
    s.von = Date(2023, 8, 1);
    s.bis = Date(2024, 7, 31);
    ctx.Arbeitsdatum = kMonday;
    SetPhaseBaseDate(ctx, s);
    EXPECT_EQ(s.Phasenbeginn, s.von);
    EXPECT_EQ(s.Phasenende, s.bis);
    ClearSet(s.Phasentage[1]);
    // kMonday is 223 days after 1 August 2023, hence member 224.
    AssignSetMember(static_cast<std::size_t>(kMonday - s.Phasenbeginn + 1), s.Phasentage[1], true);
    EXPECT_EQ(GetDatePhases(ctx, kMonday), 0xFFFF);
    // Phase 1 now holds only kMonday, so its bit, value 2, is missing on Tuesday: 0xFFFF - 2 =
    // 0xFFFD.
    EXPECT_EQ(GetDatePhases(ctx, kMonday + 1), 0xFFFD);

    ctx.Arbeitsdatum = Date(2026, 3, 1); // long after the school year's start
    SetPhaseBaseDate(ctx, s);
    // The base moves to the last anniversary of the school year's start before the working date.
    EXPECT_EQ(s.Phasenbeginn, Date(2025, 8, 1));
    EXPECT_EQ(s.Phasenende, Date(2025, 8, 1) + 366);
}

TEST_F(Timetables, ALoadedTimetableResolvesTheOptionLists)
{
    const fs::path planFile = folder / "schule.BAL";
    ASSERT_TRUE(SavePlanFile(plan(), planFile));
    auto ini = tnewinifile::CreateEmpty({});
    ini->WriteString("Optionen", "AutoEntfaelltKlassen", "--");
    ini->WriteString("Optionen", "KeineAufsichten", "Mei|Sch");
    ini->WriteString("Optionen", "VertFach", "E|Unbekannt");
    // Must be set before loading, because the names in these lists are turned into numbers of the
    // loaded plan at that point.
    ctx.VertretIni = ini.get();
    ctx.Stundenplaene[2].Dateiname = planFile.string();
    ASSERT_TRUE(LoadPlanTimetable(ctx, 2));
    const tstundenplaninfo& t = ctx.Stundenplaene[2];
    ASSERT_TRUE(t.Plan);
    EXPECT_NE(t.Plan.get(), &plan()) << "a record of its own";
    EXPECT_TRUE(IsAutoCancelClass(ctx, 2, 3)) << "\"--\" stands for every class";
    EXPECT_EQ(CountSetMembers(t.Listen[ListSet::KeineAufsichten], 0, 2047), 2u);
    EXPECT_TRUE(IsSetMember(3, t.Listen[ListSet::VertFach]));
    // "Unbekannt" matches no subject and is dropped, which leaves E, subject 3.
    EXPECT_EQ(CountSetMembers(t.Listen[ListSet::VertFach], 0, 2047), 1u);
    // A list without a key in the settings stays empty.
    EXPECT_TRUE(IsSetEmpty(t.Listen[ListSet::NurEigene]));
}
