/*
 * Builds small day plans in the day cache and checks what the selection statistics count in them,
 * first for a single day and then for a range of days. The fixture's helpers put absences and
 * covered lessons into a day, and collect() resets an accumulator for the chosen year levels and
 * runs the day's collection on it. Absences go in before lessons, because they join a block at the
 * front of the day and move what stands behind it. The range tests add an ini file of stored
 * counts, used for days that are not recounted.
 */
#include "subst_fixture.h"

#include "plandata/ini_file.h"
#include "plandata/tdaten2.h"
#include "substdata/day_files.h"
#include "substdata/day_records.h"
#include "substdata/selection_statistics.h"
#include "substdata/timetables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <vector>

using namespace korva;
using namespace subst_tests;

namespace {

using Field = std::int32_t TTagesStatistik::*;

// Gives classes 1 to 3 year level 5 and chooses just that level, so their entries are counted
// unless a test changes a class or the set.
class SelectionStatistics : public SubstTest {
protected:
    SelectionStatistics()
    {
        FillDayCache(ctx);
        for (std::size_t k = 1; k <= 3; ++k)
            plan().Klassen[k]->Jahrgangsstufe = 5;
        // Stufen holds the level plus one: level 5 is member 6 and level 0 is member 1.
        IncludeSetMember(6, levels.Stufen); // year level 5
    }
    // Adds an absence of a teacher or, with teacher 0, of a class. Bit p of the mask stands for
    // period p of the day, so 0x2 is period 1 and 0x8 is period 3.
    void away(TTagesplan& d, std::uint16_t teacher, std::uint16_t klasse, std::uint16_t mode, std::uint32_t mask,
              std::uint16_t reason = 1)
    {
        TVertretungseintrag e;
        ResetDayEntry(ctx, e);
        e.Flags = EntryFlag::Absence;
        e.Lehrer = teacher;
        e.Klasse = klasse;
        // In an absence the upper byte of Vertreter carries the mode: mode 2 is stored as 0x0200.
        e.Vertreter = static_cast<std::uint16_t>(mode << 8);
        e.Stundenmaske = mask;
        e.Fehlgrund = reason;
        AddAbsenceEntry(ctx, d, e, false);
    }
    // Adds an entry for a lesson of the unit, with substitute 0 for nobody. The returned reference
    // lets a case change one more field of the stored entry. Use it at once, since an absence
    // added later shifts the entries.
    TVertretungseintrag& lesson(TTagesplan& d, std::uint16_t unit, std::uint16_t slot, std::uint16_t substitute,
                                std::uint16_t type, std::uint16_t category = 0)
    {
        const TEinheit& u = *plan().unit(unit);
        TVertretungseintrag e;
        ResetDayEntry(ctx, e);
        e.Slot = slot;
        e.Lehrer = u.Lehrer;
        e.Klasse = u.Klasse;
        e.Fach = u.Fach;
        e.Einheit = unit;
        e.Vertreter = substitute;
        e.Art = type;
        e.Kategorie = category;
        e.Fehlgrund = 1;
        AddSubstitutionEntry(ctx, d, e);
        // The new entry is appended and entries count from 1, so EintragZahl is its index.
        return d.Eintraege[d.EintragZahl];
    }
    // Runs the collection of one day into a new accumulator. Without a slot set no period is left
    // out.
    TTagesStatistik collect(std::int32_t date = kMonday, const TSlotSet* slots = nullptr)
    {
        TTagesStatistik acc;
        // The reset keeps the date, so it may be set beforehand.
        acc.Datum = date;
        ResetSelectionStatistics(acc, levels);
        CollectDaySelectionStatistics(ctx, acc, slots);
        return acc;
    }

    // Only supplies the chosen year levels, through its Stufen set, to the resets.
    TTagesStatistik levels;
};

// Each case covers one lesson of an absent teacher and names the counters that must become 1. The
// others are checked for 0, so counting in the wrong place or twice fails as well.
TEST_F(SelectionStatistics, EachCoveredLessonLandsInItsCounters)
{
    struct Case {
        const char* what;
        std::function<void(TTagesplan&)> setup;
        std::size_t type; // the type counted, 0 none
        std::vector<Field> counted;
    };
    const Case cases[] = {
        {"cancelled", [&](TTagesplan& d) { lesson(d, 1, 1, 0, 7); }, 7,
         {&TTagesStatistik::Entfall, &TTagesStatistik::EntfallPflicht}},
        {"cancelled in year level 0",
         [&](TTagesplan& d) {
             // A cancellation in level 0 goes to EntfallSonstig instead of EntfallPflicht. The
             // loop below puts class and set back for the next case.
             plan().Klassen[1]->Jahrgangsstufe = 0;
             IncludeSetMember(1, levels.Stufen);
             lesson(d, 1, 1, 0, 7);
         },
         7, {&TTagesStatistik::Entfall, &TTagesStatistik::EntfallSonstig}},
        {"cancelled by force", [&](TTagesplan& d) { lesson(d, 1, 1, 0, 7).Fehlgrund = 4; }, 7,
         {&TTagesStatistik::Entfall, &TTagesStatistik::EntfallPflicht, &TTagesStatistik::EntfallHoehereGewalt}},
        {"a relocation never moved is cancelled", [&](TTagesplan& d) { lesson(d, 1, 1, 0, 1); }, 7,
         {&TTagesStatistik::Entfall, &TTagesStatistik::EntfallPflicht}},
        {"a cancelled lesson that was moved is a relocation", [&](TTagesplan& d) { lesson(d, 1, 1, 0, 7).VerlegtNach = 0x0105; },
         1, {}},
        {"extra work by a teacher of the class", [&](TTagesplan& d) { lesson(d, 1, 1, 3, 3, 1); }, 3,
         {&TTagesStatistik::DurchKlassenlehrkraft, &TTagesStatistik::PraesenzVertretung}},
        {"instead of another lesson by someone else", [&](TTagesplan& d) { lesson(d, 1, 1, 2, 4, 3); }, 4,
         {&TTagesStatistik::DurchKlassenfremde, &TTagesStatistik::PraesenzVertretung}},
        {"split lifted", [&](TTagesplan& d) { lesson(d, 1, 1, 2, 2); }, 2,
         {&TTagesStatistik::Zusammenlegung, &TTagesStatistik::PraesenzZusammen}},
        {"mobile reserve", [&](TTagesplan& d) { lesson(d, 1, 1, 2, 5); }, 5,
         {&TTagesStatistik::MobileReserve, &TTagesStatistik::PraesenzZusammen}},
        {"carried along", [&](TTagesplan& d) { lesson(d, 1, 1, 2, 6); }, 6,
         {&TTagesStatistik::Mitfuehrung, &TTagesStatistik::PraesenzZusammen}},
        {"the teacher as his own substitute", [&](TTagesplan& d) { lesson(d, 1, 1, 1, 3, 1); }, 0, {}},
        {"a class outside the chosen year levels",
         [&](TTagesplan& d) {
             // Level 7 would be member 8, which is not chosen, so neither the type nor the reason
             // is counted.
             plan().Klassen[1]->Jahrgangsstufe = 7;
             lesson(d, 1, 1, 3, 3, 1);
         },
         0, {}},
        {"a supervision", [&](TTagesplan& d) { lesson(d, 1, 1, 3, 3, 1).Flags |= EntryFlag::Supervision; }, 0, {}},
    };
    // A counter named in a case has to be listed here too, or its expectation is never checked.
    const Field all[] = {&TTagesStatistik::Zusammenlegung,     &TTagesStatistik::Mitfuehrung,
                         &TTagesStatistik::DurchKlassenlehrkraft, &TTagesStatistik::DurchKlassenfremde,
                         &TTagesStatistik::MobileReserve,      &TTagesStatistik::EntfallPflicht,
                         &TTagesStatistik::EntfallSonstig,     &TTagesStatistik::EntfallHoehereGewalt,
                         &TTagesStatistik::DistanzGanzFein,    &TTagesStatistik::DistanzTeilFein,
                         &TTagesStatistik::PraesenzVertretung, &TTagesStatistik::PraesenzZusammen,
                         &TTagesStatistik::DistanzTeil,        &TTagesStatistik::DistanzGanz,
                         &TTagesStatistik::Entfall};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cases change the level of class 1 and the chosen set, so both are restored before the
        // next one.
        for (std::size_t k = 1; k <= 3; ++k)
            plan().Klassen[k]->Jahrgangsstufe = 5;
        levels = {};
        IncludeSetMember(6, levels.Stufen);
        {
            // The changes are not saved; collect() finds them in the cached day once this handle
            // is gone.
            DayHandle d = GetDayPlan(ctx, kMonday);
            ASSERT_TRUE(d);
            // The same Monday serves every case. Without clearing it, the entries of earlier cases
            // would be counted again.
            ClearDayPlan(ctx, *d);
            // Teacher 1 is away in period 1, which is where the cases place their lesson.
            away(*d, 1, 0, 0, 0x2);
            c.setup(*d);
        }
        const TTagesStatistik s = collect();
        for (std::size_t t = 1; t <= 7; ++t)
            EXPECT_EQ(s.Arten[t], t == c.type ? 1 : 0) << "type " << t;
        // Summed over the whole array because one case uses reason 4 and the others reason 1.
        int reasons = 0;
        for (std::int32_t r : s.Fehlgruende)
            reasons += r;
        EXPECT_EQ(reasons, c.type != 0 ? 1 : 0);
        for (Field f : all) {
            const bool expected = std::find(c.counted.begin(), c.counted.end(), f) != c.counted.end();
            EXPECT_EQ(s.*f, expected ? 1 : 0) << "counter " << (&f - all);
        }
    }
}

TEST_F(SelectionStatistics, ATeacherPeriodCountsOnceAndEveryLessonOfTheSelectionIsDue)
{
    {
        DayHandle d = GetDayPlan(ctx, kMonday);
        away(*d, 1, 0, 0, 0x2);
        lesson(*d, 1, 1, 2, 5); // two entries of one teacher and period: the smaller type counts
        lesson(*d, 1, 1, 3, 3, 1);
    }
    const TTagesStatistik s = collect();
    EXPECT_EQ(s.Arten[3], 1);
    EXPECT_EQ(s.Arten[5], 0);
    // Category and reason come from the entry that counts, so the reason is 1 and not 2.
    EXPECT_EQ(s.Kategorien[1], 1);
    EXPECT_EQ(s.Fehlgruende[1], 1);
    EXPECT_EQ(s.Stunden, 3) << "Mei, Sch and Kra each teach one Monday lesson";

    // Members of a slot set are the slot numbers themselves, without the shift by one that the
    // level set has. Period 1 alone leaves Mei's lesson as the only one due.
    TSlotSet first;
    IncludeSetMember(1, first);
    const TTagesStatistik one = collect(kMonday, &first);
    EXPECT_EQ(one.Stunden, 1);
    EXPECT_EQ(one.Arten[3], 1);
    TSlotSet second;
    IncludeSetMember(2, second);
    EXPECT_EQ(collect(kMonday, &second).Arten[3], 0) << "the entry lies outside the periods chosen";

    TTagesStatistik permanent;
    permanent.Datum = 0;
    ResetSelectionStatistics(permanent, levels);
    CollectDaySelectionStatistics(ctx, permanent, nullptr);
    EXPECT_EQ(permanent.Stunden, 0) << "a permanent plan is no day";
}

// A class absence of mode 2 turns the lesson into distance teaching. If this holds for every class
// of the coupling the full counter is used, if only for some the partial one.
TEST_F(SelectionStatistics, LessonsOfAbsentClassesCountAsTaughtAtADistance)
{
    struct Case {
        const char* what;
        std::vector<std::pair<std::uint16_t, std::uint16_t>> absences; // class, mode
        bool substituted;
        // The counter expected with or without a substitute, and the one that is added only when
        // the lesson is substituted. A null pointer means none.
        Field fine, covered;
    };
    // Kra teaches 5a, 5b and 5c together in period 3.
    const Case cases[] = {
        {"all classes away", {{1, 2}, {2, 2}, {3, 2}}, false, &TTagesStatistik::DistanzGanzFein, nullptr},
        {"one class away", {{3, 2}}, false, &TTagesStatistik::DistanzTeilFein, nullptr},
        {"all away, one of them by mode 3", {{1, 2}, {2, 2}, {3, 3}}, false, &TTagesStatistik::DistanzTeilFein,
         nullptr},
        {"all away and substituted", {{1, 2}, {2, 2}, {3, 2}}, true, &TTagesStatistik::DistanzGanzFein,
         &TTagesStatistik::DistanzGanz},
        {"one away and substituted", {{2, 2}}, true, &TTagesStatistik::DistanzTeilFein, &TTagesStatistik::DistanzTeil},
        {"a class absence of mode 1 is no distance teaching", {{1, 1}, {2, 1}, {3, 1}}, false, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            DayHandle d = GetDayPlan(ctx, kMonday);
            ClearDayPlan(ctx, *d);
            // Teacher 0 and reason 0 make these pure class absences in period 3. In the mode 3
            // case only two of the three classes count as taught at a distance, hence the partial
            // counter.
            for (const auto& [klasse, mode] : c.absences)
                away(*d, 0, klasse, mode, 0x8, 0);
            if (c.substituted) {
                // The teacher's absence has to be there too before Mei can cover the coupling as
                // an entry of type 3.
                away(*d, 3, 0, 0, 0x8);
                lesson(*d, 3, 3, 1, 3, 2);
            }
        }
        const TTagesStatistik s = collect();
        for (Field f : {&TTagesStatistik::DistanzGanzFein, &TTagesStatistik::DistanzTeilFein,
                        &TTagesStatistik::DistanzGanz, &TTagesStatistik::DistanzTeil})
            EXPECT_EQ(s.*f, f == c.fine || f == c.covered ? 1 : 0);
        // Both substituted cases also expect a distance counter, so the expected value is 0
        // throughout: such a cover is counted under DistanzGanz or DistanzTeil instead.
        EXPECT_EQ(s.PraesenzVertretung, c.substituted && !c.fine ? 1 : 0);
    }
}

// The third field of a fine reason names its parent by key. An entry with KRKS therefore counts at
// index 3, then at 2 for KRK and at 1 for KR, while FB has no parent and counts only for itself.
TEST_F(SelectionStatistics, AFineReasonCountsForItsParentsToo)
{
    tfeingruende& f = ctx.Listen.Feingruende;
    f.Eintraege[1] = tfeingrund{"KR", "Krankheit", ""};
    f.Eintraege[2] = tfeingrund{"KRK", "Kind krank", "KR"};
    f.Eintraege[3] = tfeingrund{"KRKS", "Kind schwer krank", "KRK"};
    f.Eintraege[4] = tfeingrund{"FB", "Fortbildung", ""};
    f.Zahl = 4;
    {
        DayHandle d = GetDayPlan(ctx, kMonday);
        away(*d, 1, 0, 0, 0x2);
        away(*d, 2, 0, 0, 0x4);
        lesson(*d, 1, 1, 3, 3).Feingrund = "KRKS";
        lesson(*d, 2, 2, 0, 7).Feingrund = "FB";
    }
    const TTagesStatistik s = collect();
    EXPECT_EQ(s.Feingruende[3], 1);
    EXPECT_EQ(s.Feingruende[2], 1);
    EXPECT_EQ(s.Feingruende[1], 1) << "through both levels";
    EXPECT_EQ(s.Feingruende[4], 1);

    // Starts from filled counters to show that a reset clears them and takes over the levels of
    // its second argument, but leaves the date alone.
    TTagesStatistik reset = s;
    TTagesStatistik other;
    IncludeSetMember(9, other.Stufen);
    ResetSelectionStatistics(reset, other);
    EXPECT_EQ(reset.Feingruende[1], 0);
    EXPECT_EQ(reset.Arten[3], 0);
    EXPECT_EQ(reset.Stunden, 0);
    EXPECT_EQ(reset.Stufen, other.Stufen);
    EXPECT_EQ(reset.Datum, kMonday);
}

class ClassLossCollection : public SelectionStatistics {
protected:
    // The day file's name doubles as the section name for that day in the ini file.
    std::string section(std::int32_t date) { return BuildDayFileName(ctx, 0, date); }
    tnewinifile file{dataFile("mehr.vt")};
};

TEST_F(ClassLossCollection, DaysWithAFileAreRecountedTheOthersReadFromTheirDetails)
{
    const std::int32_t tuesday = kMonday + 1, wednesday = kMonday + 2;
    {
        // Tuesday is the only day of the range that gets a file, and that file is what makes it be
        // recounted.
        DayHandle d = GetDayPlan(ctx, tuesday);
        away(*d, 1, 0, 0, 0x4);
        // Slots run on through the week, so slot 8 is period 2 of Tuesday, while the absence mask
        // 0x4 counts the periods within the day.
        lesson(*d, 1, 8, 3, 3, 1); // Mei's Tuesday lesson
        ASSERT_EQ(SaveDayPlan(ctx, *d), 0);
    }
    // A letter picks the counter and the number is its value: m2 becomes Arten[3] = 2 and e1
    // becomes Arten[7] = 1. In Stundenzahl, p fills Stunden and w fills Stunden2.
    file.WriteString(section(kMonday), "Vertretungsartl", "m2|e1|");
    file.WriteString(section(kMonday), "Stundenzahl", "p20|w3|");
    file.WriteString(section(kMonday), "Vertretungsartlx", "m-1|");
    file.WriteString(section(kMonday), "J5", "1 0 2 0 0 4");
    // Contradicts the day file on purpose: if this 9 turns up in Arten[1], the stored line was
    // read instead of the day.
    file.WriteString(section(tuesday), "Vertretungsartl", "v9|");
    file.WriteString(section(tuesday), "J5", "0 0 0 1 0 0");

    TAuswahlMenge five;
    // In this set level 5 is member 5. The collection turns it into member 6 of Stufen, as checked
    // below.
    IncludeSetMember(5, five);
    EXPECT_FALSE(CollectClassLossStatistics(ctx, file, 0, kMonday, wednesday, nullptr, &five, nullptr))
        << "Monday and Wednesday have no day file";
    // The reference stays bound to the context's object, so the checks after the second collection
    // read the new result through it.
    const TKMStatistik& km = *GetClassLossStatistics(ctx, false);
    ASSERT_EQ(km.TageZahl, 3u);
    EXPECT_EQ(km.VonDatum, kMonday);
    EXPECT_EQ(km.BisDatum, wednesday);
    EXPECT_FALSE(km.Genommen[1]);
    EXPECT_TRUE(km.Genommen[2]);
    const TTagesStatistik& mon = km.Tage[1];
    const TTagesStatistik& tue = km.Tage[2];
    EXPECT_EQ(mon.Datum, kMonday);
    EXPECT_EQ(mon.Arten[3], 2) << "the stored count";
    EXPECT_EQ(mon.Arten[7], 1);
    EXPECT_EQ(mon.Stunden, 20);
    EXPECT_EQ(mon.Stunden2, 3);
    EXPECT_EQ(mon.ArtenKorr[3], -1);
    EXPECT_EQ(mon.Stufenzaehler[5], (StatisticsCounters{1, 0, 2, 0, 0, 4}));
    EXPECT_EQ(tue.Arten[3], 1) << "recounted from the day, not the stored v9";
    EXPECT_EQ(tue.Arten[1], 0);
    EXPECT_EQ(tue.DurchKlassenlehrkraft, 1);
    EXPECT_EQ(tue.Stufenzaehler[5], (StatisticsCounters{0, 0, 0, 1, 0, 0})) << "the J lines are read for every day";
    // Index 0 holds the total of the days, which start at 1: type 3 is 2 from Monday plus 1 from
    // Tuesday.
    const TTagesStatistik& sum = km.Tage[0];
    EXPECT_EQ(sum.Arten[3], 3);
    EXPECT_EQ(sum.ArtenKorr[3], -1);
    EXPECT_EQ(sum.Stufenzaehler[5], (StatisticsCounters{1, 0, 2, 1, 0, 4}));
    EXPECT_TRUE(IsSetMember(6, sum.Stufen));
    EXPECT_TRUE(IsSetMember(5, km.Stufenwahl));

    // Without chosen year levels every day is read from its details, and every day is taken.
    EXPECT_TRUE(CollectClassLossStatistics(ctx, file, 0, kMonday, wednesday, nullptr, nullptr, nullptr));
    EXPECT_EQ(km.Tage[2].Arten[1], 9);
    EXPECT_EQ(km.Tage[2].Arten[3], 0);
    EXPECT_TRUE(IsSetMember(10, km.Stufenwahl)) << "the window's default levels 0 to 10";
    EXPECT_FALSE(IsSetMember(11, km.Stufenwahl));
}

// A day whose file is there but cannot be read is not recounted as a day without losses: its
// stored counts are taken and it is reported as not taken.
TEST_F(ClassLossCollection, ADayFileThatCannotBeReadGivesTheStoredCountsAndIsNotTaken)
{
    const std::int32_t tuesday = kMonday + 1;
    // A directory under the day file's name exists but cannot be read as a file.
    std::filesystem::create_directories(ctx.Optionen.vtpfad / ("y" + section(tuesday)));
    file.WriteString(section(tuesday), "Vertretungsartl", "v9|");
    file.WriteString(section(tuesday), "Stundenzahl", "p20|w3|");
    {
        // The single-day collection reports the failure by returning false. The range collection
        // then falls back to the stored counts.
        TTagesStatistik acc;
        acc.Datum = tuesday;
        ResetSelectionStatistics(acc, levels);
        EXPECT_FALSE(CollectDaySelectionStatistics(ctx, acc, nullptr));
        EXPECT_EQ(acc.Stunden, 0) << "nothing counted";
    }
    TAuswahlMenge five;
    IncludeSetMember(5, five);
    EXPECT_FALSE(CollectClassLossStatistics(ctx, file, 0, tuesday, tuesday, nullptr, &five, nullptr));
    const TKMStatistik& km = *GetClassLossStatistics(ctx, false);
    ASSERT_EQ(km.TageZahl, 1u);
    EXPECT_FALSE(km.Genommen[1]);
    EXPECT_EQ(km.Tage[1].Arten[1], 9) << "the stored count";
    EXPECT_EQ(km.Tage[1].Stunden, 20);
    EXPECT_EQ(km.Tage[0].Arten[1], 9);
}

// Monday + 5 is a Saturday and Monday + 13 a Sunday, so the first range shrinks to the five days
// from + 7 to + 11, and BisDatum follows the last day taken.
TEST_F(ClassLossCollection, TheRangeSkipsWeekendsStopsAtThreeHundredDaysOrFollowsTheDaySet)
{
    // Saturday 16.3. moves to Monday 18.3.
    CollectClassLossStatistics(ctx, file, 0, kMonday + 5, kMonday + 13, nullptr, nullptr, nullptr);
    const TKMStatistik& km = *GetClassLossStatistics(ctx, false);
    ASSERT_EQ(km.TageZahl, 5u);
    EXPECT_EQ(km.Tage[1].Datum, kMonday + 7);
    EXPECT_EQ(km.Tage[5].Datum, kMonday + 11);
    EXPECT_EQ(km.BisDatum, kMonday + 11);

    // The range holds 430 weekdays, more than the limit, so the collection has to stop early.
    CollectClassLossStatistics(ctx, file, 0, kMonday, kMonday + 600, nullptr, nullptr, nullptr);
    EXPECT_EQ(km.TageZahl, kMaxStatisticsDays);

    ctx.Schuljahr.Phasenbeginn = kMonday;
    ctx.Schuljahr.Phasenende = kMonday + 100;
    TAuswahlMenge days;
    // Member n is the day n - 1 after Phasenbeginn: 2 gives + 1, 8 gives + 7, and 6 gives the
    // Saturday at + 5, which is dropped. The date arguments are 0 here, so the range comes from
    // the set.
    for (std::size_t n : {2, 6, 8}) // Tuesday, Saturday, the next Monday
        IncludeSetMember(n, days);
    CollectClassLossStatistics(ctx, file, 0, 0, 0, nullptr, nullptr, &days);
    ASSERT_EQ(km.TageZahl, 2u);
    EXPECT_EQ(km.Tage[1].Datum, kMonday + 1);
    EXPECT_EQ(km.Tage[2].Datum, kMonday + 7);
    EXPECT_EQ(km.VonDatum, kMonday + 1);
    EXPECT_EQ(km.BisDatum, kMonday + 7);
}

} // namespace
