/*
 * Checks what a day plan adds to the statistics: lost and substituted lessons for each class and
 * year level, short count texts for the teachers, and the detail section of the day in the
 * statistics file. The tests put absences and lesson entries into a day, then compute the counts
 * directly or through saving. Results are read from the day's counters, the month table and the
 * file. Where a month table or hooks are used, the context points at locals of the test, so they
 * are set before saving and taken out again at the end.
 */
#include "subst_fixture.h"

#include "plandata/ini_file.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/tdaten2.h"
#include "substdata/day_files.h"
#include "substdata/day_records.h"
#include "substdata/day_statistics.h"
#include "substdata/extra_work.h"
#include "substdata/day_lessons.h"
#include "substdata/statistics.h"
#include "substdata/statistics_file.h"

#include <gtest/gtest.h>

#include <functional>

using namespace korva;
using namespace subst_tests;

namespace {

using Counters = StatisticsCounters;

// Puts all three classes on year level 5, so that a single level counter collects whatever the
// cases do to any of them.
class DayStatistics : public SubstTest {
public:
    DayStatistics()
    {
        for (std::size_t k = 1; k <= 3; ++k)
            plan().Klassen[k]->Jahrgangsstufe = 5;
        // Mei also teaches German in 5c (not placed): she is a German teacher, but not of 5b.
        const std::uint16_t u = AppendLessonUnit(plan());
        plan().Einheiten[u]->Lehrer = 1;
        plan().Einheiten[u]->Klasse = 3;
        plan().Einheiten[u]->Fach = 2;
    }
    void away(TTagesplan& d, std::uint16_t teacher, std::uint16_t klasse, std::uint16_t mode, std::uint32_t mask,
              std::uint16_t reason = 0)
    {
        TVertretungseintrag e;
        ResetDayEntry(ctx, e);
        e.Flags = EntryFlag::Absence;
        e.Lehrer = teacher;
        e.Klasse = klasse;
        // The mode of an absence sits in the high byte of Vertreter: mode 1 is stored as 0x0100,
        // mode 3 as 0x0300.
        e.Vertreter = static_cast<std::uint16_t>(mode << 8);
        // Bit n is period n, so the masks 0x2, 0x4 and 0x8 used below are periods 1, 2 and 3.
        e.Stundenmaske = mask;
        e.Fehlgrund = reason;
        AddAbsenceEntry(ctx, d, e, false);
    }
    // The entry of a timetable lesson (unit in slot) with its substitute.
    std::size_t lesson(TTagesplan& d, std::uint16_t unit, std::uint16_t slot, std::uint16_t substitute,
                       std::uint16_t movedTo = 0)
    {
        // Teacher, class and subject are copied from the unit, so the entry fits the timetable;
        // the unit number has to exist in the plan.
        const TEinheit& u = *plan().unit(unit);
        TVertretungseintrag e;
        ResetDayEntry(ctx, e);
        e.Slot = slot;
        e.Lehrer = u.Lehrer;
        e.Klasse = u.Klasse;
        e.Fach = u.Fach;
        e.Einheit = unit;
        e.Vertreter = substitute;
        e.VerlegtNach = movedTo;
        e.Art = 1;
        e.Fehlgrund = 1;
        AddSubstitutionEntry(ctx, d, e);
        return d.EintragZahl;
    }
};

TEST_F(DayStatistics, ALostOrSubstitutedLessonLandsInOneCounterOfItsClassAndYearLevel)
{
    struct Case {
        const char* what;
        std::function<void(TTagesplan&)> setup;
        std::size_t klasse;
        int counter; // -1: nothing counted
    };
    // Counter 0 takes lessons that are cancelled or moved, 2 those whose class is away, 3 to 5 the
    // substituted ones. Kra teaches 5a through the coupling and gives 3. Mei replaces Sch's German
    // in 5b and knows the subject only from 5c, which gives 4. Sch has neither 5a nor its subject
    // and gives 5.
    const Case cases[] = {
        {"cancelled", [&](TTagesplan& d) { away(d, 1, 0, 0, 0x2); lesson(d, 1, 1, 0); }, 1, 0},
        {"moved away", [&](TTagesplan& d) { away(d, 1, 0, 0, 0x2); lesson(d, 1, 1, 0, 5); }, 1, 0},
        {"by a teacher of the class", [&](TTagesplan& d) { away(d, 1, 0, 0, 0x2); lesson(d, 1, 1, 3); }, 1, 3},
        {"by a teacher of the subject", [&](TTagesplan& d) { away(d, 2, 0, 0, 0x4); lesson(d, 2, 2, 1); }, 2, 4},
        {"by someone else", [&](TTagesplan& d) { away(d, 1, 0, 0, 0x2); lesson(d, 1, 1, 2); }, 1, 5},
        {"the class itself away", [&](TTagesplan& d) { away(d, 0, 1, 1, 0x2); }, 1, 2},
        {"a class absence in a period without lesson", [&](TTagesplan& d) { away(d, 0, 2, 1, 0x2); }, 2, -1},
        {"an absence of mode 3 is no class absence", [&](TTagesplan& d) { away(d, 0, 1, 3, 0x2); }, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto d = newDay();
        c.setup(*d);
        ComputeDayClassStatistics(ctx, *d);
        // Stays all zero for counter -1, so those cases demand that nothing at all is counted.
        Counters expected{};
        if (c.counter >= 0)
            expected[static_cast<std::size_t>(c.counter)] = 1;
        EXPECT_EQ(d->KlassenZaehler[c.klasse], expected);
        // Only one class is affected in each case, so its level has to show the same numbers as
        // the class.
        EXPECT_EQ(d->StufenZaehler[5], expected);
        for (std::size_t k = 1; k <= 3; ++k)
            if (k != c.klasse) {
                EXPECT_EQ(d->KlassenZaehler[k], Counters{}) << "class " << k;
            }
    }
}

TEST_F(DayStatistics, ACoupledLessonCountsForEveryClassButOnceForTheYearLevel)
{
    // Moves 5c off level 5. The coupled lesson then still hits two classes of that level, 5a and
    // 5b, yet may count there only once.
    plan().Klassen[3]->Jahrgangsstufe = 31;
    auto d = newDay();
    away(*d, 3, 0, 0, 0x8);
    lesson(*d, 3, 3, 0);
    ComputeDayClassStatistics(ctx, *d);
    for (std::size_t k = 1; k <= 3; ++k)
        EXPECT_EQ(d->KlassenZaehler[k], (Counters{1, 0, 0, 0, 0, 0})) << "class " << k;
    EXPECT_EQ(d->StufenZaehler[5], (Counters{1, 0, 0, 0, 0, 0})) << "one entry, one count";

    auto e = newDay();
    // A class absence of mode 1 for 5c in period 3, where the coupling gives it a lesson to lose.
    away(*e, 0, 3, 1, 0x8);
    ComputeDayClassStatistics(ctx, *e);
    EXPECT_EQ(e->KlassenZaehler[3], (Counters{0, 0, 1, 0, 0, 0})) << "year level 31 still counts for its class";
    for (std::size_t j = 0; j <= kStatisticsLevels; ++j)
        EXPECT_EQ(e->StufenZaehler[j], Counters{}) << "but for no year level";
}

TEST_F(DayStatistics, TeacherCountsTakeOneValuePerTeacherAndPeriod)
{
    auto d = newDay();
    away(*d, 1, 0, 0, 0x2);
    // Two entries for one lesson of Mei, given to two substitutes, make up a single teacher and
    // period.
    const std::size_t a = lesson(*d, 1, 1, 2);
    const std::size_t b = lesson(*d, 1, 1, 3);
    d->Eintraege[a].Art = 2;
    d->Eintraege[b].Art = 5; // the same teacher and period: the smaller type wins
    d->Eintraege[a].Kategorie = 1;
    lesson(*d, 2, 2, 0); // Sch's lesson, type 1
    const DayTeacherCountTexts texts = ComputeDayTeacherCounts(ctx, *d);
    // Mei's period counts with type 2, the smaller of 2 and 5, and appears as z1; Sch's type 1
    // appears as v1. The reason count is likewise 2 for three entries.
    EXPECT_EQ(texts.Vertretungsartl, "v1|z1|");
    EXPECT_EQ(texts.Vertretungsartu, "k1|");
    EXPECT_EQ(texts.Fehlgrund, std::string(1, AbsenceReasonLetter(ctx, 1)) + "2|");
    EXPECT_EQ(FormatDayLessonCount(*d), "p3|w0|") << "Mei, Sch and Kra teach one Monday lesson each";
    // A weekday without lessons gives an empty text, not one with zeros.
    d->Wochentag = 7;
    EXPECT_EQ(FormatDayLessonCount(*d), "");
}

TEST_F(DayStatistics, SavingADayRewritesItsDetailsAndMovesTheClassMonthCounts)
{
    TMehrarbeitsstatistik stat;
    ResetStatisticsTable(ctx, stat);
    ctx.Statistik = &stat;
    tnewinifile file(dataFile("mehr.vt"));
    LoadStatistics(ctx, stat, file, 0);
    auto d = newDay();
    // The section is named after the day file without the first character of that name.
    const std::string section = DayFileName(ctx, *d).substr(1);
    // The first two values must survive the save and the third must vanish. p9 differs on purpose
    // from the p3 that this Monday would give if counted anew.
    file.WriteString(section, "Stundenzahl", "p9|w0|");
    file.WriteString(section, "Fehlgrundx", "k1|");
    file.WriteString(section, "99", "stale");
    away(*d, 1, 0, 0, 0xFFFFFFFFu, 1);
    const std::size_t e = lesson(*d, 1, 1, 0);
    AddExtraWorkRecord(ctx, *d, TMehrarbeitseintrag{2, 1, 1, ExtraWorkFlag::Plus | ExtraWorkFlag::KindSubstitute}, false);

    UpdateDayStatistics(ctx, *d, file);
    const std::size_t column = GetStatisticsMonthColumn(stat, kMonday, false);
    // The table has its own row numbers, so the row of class 1 has to be looked up through the
    // timetable.
    const std::size_t row = ctx.Stundenplaene[0].Klassenzeilen[1];
    ASSERT_NE(column, 0u);
    EXPECT_EQ(stat.Klassen[row].Werte[column], (Counters{1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(file.ReadString(section, "K5a", ""), "1 0 0 0 0 0");
    EXPECT_EQ(file.ReadString(section, "J5", ""), "1 0 0 0 0 0");
    EXPECT_EQ(file.ReadString(section, "1", ""), FormatExtraWorkLine(*d, 1));
    EXPECT_EQ(file.ReadString(section, "99", "gone"), "gone") << "the section is written anew";
    // The key is an A followed by the teacher's name; the value is the reason letter, a bar and
    // the list of periods.
    EXPECT_EQ(file.ReadString(section, "AMei", ""),
              std::string(1, AbsenceReasonLetter(ctx, 1)) + "|" + FormatPeriodMaskText(ctx, *d, 0xFFFFFFFFu, true));
    EXPECT_EQ(file.ReadString(section, "Fehlgrundx", ""), "k1|") << "the statistics window's values stay";
    EXPECT_EQ(file.ReadString(section, "Stundenzahl", ""), "p9|w0|") << "the first lesson count stays";
    EXPECT_EQ(file.ReadString(section, "Vertretungsartl", ""), "v1|");

    // Saving again after the lesson got a substitute moves the month's count, not adds to it.
    d->Eintraege[e].Vertreter = 3;
    // Kra teaches 5a, so the lost lesson turns into one given by a teacher of the class: counter 0
    // falls back to 0 and counter 3 becomes 1. Adding without taking off the earlier share would
    // leave 1 in both.
    UpdateDayStatistics(ctx, *d, file);
    EXPECT_EQ(stat.Klassen[row].Werte[column], (Counters{0, 0, 0, 1, 0, 0}));
    ctx.Statistik = nullptr;
}

TEST_F(DayStatistics, ADayReadBackAndSavedAgainLeavesTheClassMonthCountsAlone)
{
    TMehrarbeitsstatistik stat;
    ResetStatisticsTable(ctx, stat);
    ctx.Statistik = &stat;
    tnewinifile file(dataFile("mehr.vt"));
    file.ForgetFileName();
    LoadStatistics(ctx, stat, file, 0);
    ExtraWorkHooks hooks;
    hooks.StatisticsFile = &file;
    // The hooks object lives on this test's stack, so the previous pointer is kept and put back
    // before the function ends.
    SubstDataHooks* const before = ctx.Hooks;
    ctx.Hooks = &hooks;

    auto d = newDay();
    away(*d, 1, 0, 0, 0x2);
    lesson(*d, 1, 1, 0); // 5a's lesson is lost
    ASSERT_EQ(SaveDayPlan(ctx, *d), 0);
    const std::size_t column = GetStatisticsMonthColumn(stat, kMonday, false);
    const std::size_t row = ctx.Stundenplaene[0].Klassenzeilen[1];
    ASSERT_NE(column, 0u);
    const Counters once{1, 0, 0, 0, 0, 0};
    ASSERT_EQ(stat.Klassen[row].Werte[column], once);
    const std::string section = DayFileName(ctx, *d).substr(1);
    // Releases the record, so that the rounds below start from the stored day and not from
    // counters still in memory.
    d.reset();

    // Each save takes off the share the day brought along and adds the new one: 1 - 1 + 1 stays 1.
    // If the counters did not come back with the day, the month would climb to 2, 3 and 4.
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        auto back = newDay();
        EXPECT_EQ(back->KlassenZaehler[1], once) << "the counters come back with the day";
        EXPECT_EQ(back->KlassenZaehler[2], Counters{});
        ASSERT_EQ(SaveDayPlan(ctx, *back), 0);
        EXPECT_EQ(stat.Klassen[row].Werte[column], once);
        EXPECT_EQ(file.ReadString(section, "K5a", ""), "1 0 0 0 0 0");
        EXPECT_EQ(file.ReadString(section, "J5", ""), "1 0 0 0 0 0");
    }

    // A day without a detail section starts from nothing, whatever the record held before.
    file.EraseSection(section);
    auto fresh = newDay();
    EXPECT_EQ(fresh->KlassenZaehler[1], Counters{});
    ctx.Hooks = before;
    ctx.Statistik = nullptr;
}

TEST_F(DayStatistics, AnAbsenceLineReadsTheSameAfterTheDayIsReadBack)
{
    TMehrarbeitsstatistik stat;
    ResetStatisticsTable(ctx, stat);
    ctx.Statistik = &stat;
    tnewinifile file(dataFile("mehr.vt"));
    file.ForgetFileName();
    LoadStatistics(ctx, stat, file, 0);
    ExtraWorkHooks hooks;
    hooks.StatisticsFile = &file;
    SubstDataHooks* const before = ctx.Hooks;
    ctx.Hooks = &hooks;

    struct Case {
        const char* key;
        std::uint16_t teacher;
        std::uint32_t mask;
        std::uint16_t reason;
    };
    // Covers both forms of a mask: all bits set for a whole day, and a list of single periods,
    // here 0x6 for periods 1 and 2. Each is paired with the key its line gets in the file.
    const Case cases[] = {
        {"AMei", 1, 0xFFFFFFFFu, 0}, // the whole day as typed, without a reason
        {"ASch", 2, 0xFFFFFFFFu, 1}, // the whole day with a reason
        {"AKra", 3, 0x6u, 1},        // periods 1 and 2
    };
    auto d = newDay();
    for (const Case& c : cases)
        away(*d, c.teacher, 0, 0, c.mask, c.reason);
    ASSERT_EQ(SaveDayPlan(ctx, *d), 0);
    const std::string section = DayFileName(ctx, *d).substr(1);
    std::vector<std::string> written;
    for (const Case& c : cases) {
        const std::string line = file.ReadString(section, c.key, "");
        SCOPED_TRACE(c.key + std::string("=") + line);
        // A blank stands for no reason; the periods are a list that reads back to the mask.
        ASSERT_GE(line.size(), 3u);
        // The letter takes exactly one character even without a reason, so the bar is always at
        // index 1 and the periods begin at index 2.
        EXPECT_EQ(line[0], c.reason ? AbsenceReasonLetter(ctx, c.reason) : ' ');
        EXPECT_EQ(line[1], '|');
        std::uint32_t mask = 0;
        ASSERT_TRUE(ParsePeriodMaskText(plan(), std::string_view(line).substr(2), mask));
        // The text lists only periods the plan has, so the bits beyond them are lost and the mask
        // cannot be compared with 0xFFFFFFFF directly.
        if (c.mask == 0xFFFFFFFFu)
            EXPECT_TRUE(IsFullDayMask(plan(), mask));
        else
            EXPECT_EQ(mask, c.mask);
        written.push_back(line);
    }
    d.reset();

    // Read back from its file (the whole day is a list of periods there) and saved again.
    auto back = newDay();
    // Nothing in the reread day was edited, so the change mark is set by hand before saving.
    back->Geaendert = 1;
    ASSERT_EQ(SaveDayPlan(ctx, *back), 0);
    // Compared with the lines of the first save: the whole day now comes from a list of periods,
    // not from a mask with all bits set, and must still give the same text.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(file.ReadString(section, cases[i].key, ""), written[i]) << cases[i].key;
    ctx.Hooks = before;
    ctx.Statistik = nullptr;
}

TEST_F(DayStatistics, AFrozenDayKeepsItsDetails)
{
    tnewinifile file(dataFile("mehr.vt"));
    auto d = newDay();
    const std::string section = DayFileName(ctx, *d).substr(1);
    file.WriteString(section, "1", "old");
    // Unfrozen, the lost lesson below would count 1 for 5a and replace the section, as the tests
    // above show. Frozen, both the old line and the zero counters have to stay.
    d->Zustand |= DayState::Frozen;
    away(*d, 1, 0, 0, 0x2);
    lesson(*d, 1, 1, 0);
    UpdateDayStatistics(ctx, *d, file);
    EXPECT_EQ(file.ReadString(section, "1", ""), "old");
    EXPECT_EQ(d->KlassenZaehler[1], Counters{});
}

} // namespace
