/*
 * Exercises the 32 timetable slots and the school year data around them, then the column layouts
 * of the grids. The slot tests work on real files in the fixture's data folder, where the name of
 * a day file carries the slot's digit and the date, so freeing a slot can be checked by which
 * files are left. Loading a plan fills its slot in ctx, sets its flags and resolves the lists that
 * depend on it. Questions to the planner are answered by scripted dialogs, whose answers have to
 * be queued before the call that asks. The grid tests at the end need no context.
 */
#include "subst_fixture.h"

#include "plandata/ini_file.h"
#include "planfile/plan_loading.h"
#include "substdata/day_lessons.h"
#include "substdata/grid_columns.h"
#include "substdata/option_lists.h"
#include "substdata/day_files.h"
#include "substdata/plan_slots.h"
#include "substdata/timetable_settings.h"
#include "substdata/timetables.h"

#include <gtest/gtest.h>

#include <functional>

namespace fs = std::filesystem;
using namespace korva;
using namespace subst_tests;

namespace {
class PlanSlots : public SubstTest { };
} // namespace

// ValidateHolidays collects its complaints in the text and returns true when there are none. A
// period is identified in the message by one character, digits first and then letters from a for
// 10, which makes period 31 "Ferienv".
TEST_F(PlanSlots, HolidayChecks)
{
    struct Case {
        std::int32_t from1, to1, from2, to2;
        const char* messages;
    };
    const std::int32_t d = Date(2024, 10, 28);
    // The limits are tried on both sides: a difference of 60 days passes and 61 fails, and two
    // periods sharing the day d + 4 overlap while one starting on d + 5 does not. In the last row
    // the second period has no start and is ignored, although it has an end. The strings are split
    // after \xFC because the b that follows would be read as a further hex digit.
    const Case cases[] = {
        {d, d + 60, 0, 0, ""},
        {d, d + 61, 0, 0, "Ferien1 l\xE4nger als 60 Tage\r\n"},
        {d, d - 1, 0, 0, "Ferien1: Ferienende vor Ferienbeginn\r\n"},
        {d, d + 4, d + 4, d + 6, "Ferien1 und Ferien2 \xFC" "berschneiden sich\r\n"},
        {d + 4, d + 6, d, d + 4, "Ferien1 und Ferien2 \xFC" "berschneiden sich\r\n"},
        {d, d + 4, d + 5, d + 6, ""},
        {d, d + 4, 0, d + 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.messages);
        TSchuljahr year;
        year.Fvon[1] = c.from1;
        year.Fbis[1] = c.to1;
        year.Fvon[2] = c.from2;
        year.Fbis[2] = c.to2;
        // Old content, to show that the text is replaced and not extended, even when there is
        // nothing to report.
        std::string text = "alt";
        EXPECT_EQ(ValidateHolidays(year, text), std::string(c.messages).empty());
        EXPECT_EQ(text, c.messages);
    }
    TSchuljahr unset;
    // An end left at its default is reported as too long a period, not as an end before the
    // beginning.
    unset.Fvon[31] = d; // no end set
    std::string text;
    EXPECT_FALSE(ValidateHolidays(unset, text));
    EXPECT_EQ(text, "Ferienv l\xE4nger als 60 Tage\r\n");
}

TEST_F(PlanSlots, AFreeSlotIsTheFirstWithoutFileElseTheOneWithTheOldestDays)
{
    for (std::size_t s = 0; s < 32; ++s)
        ctx.Stundenplaene[s].Dateiname = "plan" + std::to_string(s) + ".BAL";
    // A slot without a file name is taken at once, whatever its number, before the dates of the
    // day files matter.
    ctx.Stundenplaene[7].Dateiname.clear();
    EXPECT_EQ(FindFreePlanSlot(ctx, 0), 7u);
    ctx.Stundenplaene[7].Dateiname = "plan7.BAL";
    // Every slot has recent days; slot 4 has the oldest newest day, slot 9 older still but it
    // is the one to spare; slot 0 only counts as the starting candidate.
    for (std::size_t s = 0; s < 32; ++s)
        testing_support::writeFile(dataFile(std::string("yv") + EncodePlanDigit(static_cast<int>(s)) + "110324.vt"), "");
    // The date part is day, month and year with two digits each: 110324 is 11 March 2024. Slot 4
    // is given 1 March as its newest day and slot 9 is given 1 February. The file with the zero
    // date belongs to slot 4 too and has to go with it.
    testing_support::writeFile(dataFile("yv4000000.vt"), "");
    fs::remove(dataFile("yv4110324.vt"));
    testing_support::writeFile(dataFile("yv4010324.vt"), "");
    fs::remove(dataFile("yv9110324.vt"));
    testing_support::writeFile(dataFile("yv9010224.vt"), "");
    // The second argument is the slot that must not be taken. Without it slot 9 would be chosen
    // for its February day. The call does more than search: it deletes the day files of the slot
    // it returns, so it must not be used as a mere query.
    EXPECT_EQ(FindFreePlanSlot(ctx, 9), 4u);
    EXPECT_FALSE(fs::exists(dataFile("yv4010324.vt")));
    EXPECT_FALSE(fs::exists(dataFile("yv4000000.vt")));
    EXPECT_TRUE(fs::exists(dataFile("yv9010224.vt")));
    EXPECT_TRUE(fs::exists(dataFile("yv5110324.vt")));
}

// The run's statistics file in memory, written back whole on saving all data.
class HeldStatistics : public SubstDataHooks {
public:
    explicit HeldStatistics(tnewinifile& file)
        : m_file(file)
    {
    }
    // Hands out the test's own object without giving up ownership; the caller edits it in place.
    tnewinifile* HeldStatisticsFile() override { return &m_file; }

private:
    // Only a reference, so the statistics object must be declared before the hooks and outlive
    // them.
    tnewinifile& m_file;
};

// Statistics sections are named like the day files, with v, slot digit and date. They have to be
// erased in the held copy as well as on disk: the held copy is later written back whole and would
// bring back the sections of the freed slot.
TEST_F(PlanSlots, FreeingATimetableSlotErasesItsStatisticsDetailsInMemoryAndOnDisk)
{
    struct Case {
        const char* what;
        std::function<void()> free;
    };
    // Both ways of freeing a slot must clean up alike. In the second, slot 4 wins because its only
    // day is 1 March while the other slots have 11 March.
    const Case cases[] = {
        {"deleting the timetable's days", [&] { DeletePlanDayFiles(ctx, 4); }},
        {"taking the slot with the oldest days", [&] { EXPECT_EQ(FindFreePlanSlot(ctx, 9), 4u); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The folder is filled again for each case, since the case before has deleted the files of
        // slot 4.
        for (std::size_t s = 0; s < 32; ++s) {
            ctx.Stundenplaene[s].Dateiname = "plan" + std::to_string(s) + ".BAL";
            testing_support::writeFile(dataFile(std::string("yv") + EncodePlanDigit(static_cast<int>(s)) + "110324.vt"),
                                       "");
        }
        fs::remove(dataFile("yv4110324.vt"));
        testing_support::writeFile(dataFile("yv4010324.vt"), "");
        testing_support::writeFile(dataFile("mehr.vt"), "[v4010324]\r\nK5a=1 0 0 0 0 0\r\n[v5110324]\r\nK5a=2 0 0 0 0 0\r\n");
        auto held = tnewinifile::CreateEmpty(dataFile("mehr.vt"));
        held->LoadFromFile(dataFile("mehr.vt"));
        held->ForgetFileName();
        // This section exists in the held object alone, so its absence afterwards shows that the
        // held object itself was cleaned.
        held->WriteString("v4000000", "1", "permanent plan"); // not on disk yet
        HeldStatistics hooks(*held);
        SubstDataHooks* const before = ctx.Hooks;
        ctx.Hooks = &hooks;
        c.free();
        // The hooks object lives only for this pass of the loop; left in place, the pointer in ctx
        // would dangle.
        ctx.Hooks = before;
        EXPECT_FALSE(held->SectionExists("v4010324"));
        EXPECT_FALSE(held->SectionExists("v4000000"));
        EXPECT_TRUE(held->SectionExists("v5110324"));
        // Opened only after the slot was freed, so it shows what is on disk and not the held copy.
        // Slot 5 must keep its section in both.
        tnewinifile disk(dataFile("mehr.vt"));
        EXPECT_FALSE(disk.SectionExists("v4010324"));
        EXPECT_TRUE(disk.SectionExists("v5110324"));
        EXPECT_FALSE(fs::exists(dataFile("yv4010324.vt")));
    }
}

TEST_F(PlanSlots, TheTimetablesAreWidenedToTheSchoolYearOnRequest)
{
    testing_support::ScriptedDialogs dialogs;
    TSchuljahr year;
    year.von = Date(2024, 9, 10);
    year.bis = Date(2025, 7, 31);
    ctx.Stundenplaene[0].Dateiname = "/daten/herbst.BAL";
    ctx.Stundenplaene[0].Von = Date(2024, 9, 16);
    ctx.Stundenplaene[0].Bis = Date(2025, 1, 31);
    ctx.Stundenplaene[3].Dateiname = "/daten/fruehjahr.BAL";
    ctx.Stundenplaene[3].Von = Date(2025, 2, 1);
    ctx.Stundenplaene[3].Bis = Date(2025, 7, 1);
    // The last argument is a set of slots, one bit each: 0b1001 stands for slots 0 and 3. With no
    // bit set there is no plan to find and the result is -1.
    EXPECT_EQ(FindEarliestActivePlan(ctx, 0b1001), 0);
    EXPECT_EQ(FindLatestActivePlan(ctx, 0b1001), 3);
    EXPECT_EQ(FindLatestActivePlan(ctx, 0), -1);
    // The first plan starts on 16 September, six days after the school year, and the last ends on
    // 1 July, thirty days before its end, so both questions are asked. Yes moves the start to the
    // school year's; No leaves the end as it is.
    dialogs.answer(platform::Button::Yes, "ersten Stundenplans (herbst.BAL) beginnt nach Schuljahresbeginn.")
        .answer(platform::Button::No, "letzten Stundenplans (fruehjahr.BAL) endet vor Schuljahresende.");
    CheckPlanValidityAgainstSchoolYear(ctx, year, 0b1001);
    EXPECT_EQ(ctx.Stundenplaene[0].Von, year.von);
    EXPECT_EQ(ctx.Stundenplaene[3].Bis, Date(2025, 7, 1));
    // With no plan in the set there is nothing to widen, only a notice to confirm.
    dialogs.answer(platform::Button::Ok, "Kein Plan aktiv!!");
    CheckPlanValidityAgainstSchoolYear(ctx, year, 0);
}

TEST_F(PlanSlots, AMissingPlanFileAsksForAReplacement)
{
    testing_support::ScriptedDialogs dialogs;
    ctx.Stundenplaene[1].Dateiname = (folder.path() / "fehlt.BAL").string();
    std::string messages;
    dialogs.answer(platform::Button::Ok, "wurde nicht gefunden. W\xE4hlen Sie daf\xFCr einen Ersatzstundenplan aus.");
    // The failure is reported twice: in a dialog for the planner and as a line in the messages for
    // the caller. Slots run from 0 to 31, so 32 is refused.
    EXPECT_FALSE(LoadPlanTimetable(ctx, 1, messages));
    EXPECT_EQ(messages, ctx.Stundenplaene[1].Dateiname + " nicht vorhanden\r\n");
    EXPECT_FALSE(LoadPlanTimetable(ctx, 32, messages)) << "no such slot";
}

// A slot's plan read short is flagged, so that none of its days is written until the planner
// agrees; holding lesson units is not enough.
TEST_F(PlanSlots, ASlotsPlanCutAtALineEndIsFlaggedIncomplete)
{
    const fs::path file = folder.path() / "schule.BAL";
    ASSERT_TRUE(SavePlanFile(plan(), file));
    const std::string whole = testing_support::readFile(file);
    // Finds the start of the last line. The search begins at size - 3 to pass over the line end
    // that closes the file, and the 2 steps over the one before it. In "a\r\nb\r\n", six
    // characters long, it starts at 3, finds 1 and gives 3, the position of b. The cut text
    // therefore still ends in a complete line.
    const std::size_t lastLine = whole.rfind("\r\n", whole.size() - 3) + 2;
    const struct {
        const char* what;
        std::string text;
        bool incomplete;
    } cases[] = {
        {"the whole file", whole, false},
        {"without its last line", whole.substr(0, lastLine), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::writeFile(file, c.text);
        ctx.Stundenplaene[2] = {};
        ctx.Stundenplaene[2].Dateiname = file.string();
        // Stands for a consent given to an earlier reading; loading must withdraw it, or days
        // could be written on the strength of an answer about another file.
        ctx.Stundenplaene[2].incompleteAccepted = true;
        std::string messages;
        ASSERT_TRUE(LoadPlanTimetable(ctx, 2, messages));
        // A short plan still loads and leaves no message, so a caller has to look at the
        // incomplete flag to notice it.
        EXPECT_EQ(messages, "");
        EXPECT_EQ(ctx.Stundenplaene[2].StatistikVerknuepft, 1);
        EXPECT_EQ(ctx.Stundenplaene[2].incomplete, c.incomplete);
        EXPECT_FALSE(ctx.Stundenplaene[2].incompleteAccepted) << "asked again for the file read now";
    }
}

TEST_F(PlanSlots, AutoCancelledClassesDefaultToThoseWithoutYearLevel)
{
    // Set before saving, so that the level reaches the slot through the file. Class 1 is left
    // without one.
    plan().Klassen[2]->Jahrgangsstufe = 5;
    const fs::path file = folder.path() / "schule.BAL";
    ASSERT_TRUE(SavePlanFile(plan(), file));
    auto ini = tnewinifile::CreateEmpty({});
    ctx.VertretIni = ini.get();
    ctx.Stundenplaene[2].Dateiname = file.string();
    std::string messages;
    ASSERT_TRUE(LoadPlanTimetable(ctx, 2, messages));
    EXPECT_EQ(ctx.Stundenplaene[2].StatistikVerknuepft, 1) << "a plan with lesson units";
    EXPECT_TRUE(IsAutoCancelClass(ctx, 2, 1));
    EXPECT_FALSE(IsAutoCancelClass(ctx, 2, 2)) << "a class with a year level";
    // A missing key and an empty one differ: missing means the default, the classes without a year
    // level, while empty is a choice of no class. Resolving the lists again is enough to apply it;
    // the plan need not be reloaded.
    ini->WriteString("Optionen", "AutoEntfaelltKlassen", "");
    ResolveTimetableLists(ctx, 2);
    EXPECT_FALSE(IsAutoCancelClass(ctx, 2, 1)) << "an empty list names none";
}

TEST_F(PlanSlots, TheSandboxComesAndGoes)
{
    const fs::path data = ctx.Optionen.vtpfad;
    ctx.Schuljahr.von = Date(2024, 9, 10);
    // Sand1 is already taken, so the first sandbox has to become Sand2.
    fs::create_directory(data / "Sand1");
    ASSERT_TRUE(CreateSandboxFolder(ctx));
    EXPECT_EQ(ctx.Sandkastenpfad, data / "Sand2");
    EXPECT_EQ(ctx.Optionen.vtpfad, data / "Sand2");
    ctx.Sandkastenmodus = true;
    // The year is changed inside the first sandbox, before a second is made. Closing must bring
    // back 10 September, so the second call may not overwrite the remembered year with this one,
    // nor take the sandbox folder for the real data folder.
    ctx.Schuljahr.von = Date(2024, 9, 1);
    ASSERT_TRUE(CreateSandboxFolder(ctx));
    EXPECT_EQ(ctx.Sandkastenpfad, data / "Sand3") << "beside the real data, the next free number";
    testing_support::writeFile(ctx.Sandkastenpfad / "yv0110324.vt", "x");
    // A date from the sandbox, which closing must replace with today's.
    ctx.Arbeitsdatum = Date(2024, 1, 1);
    ASSERT_TRUE(CloseSandbox(ctx));
    EXPECT_FALSE(fs::exists(data / "Sand3"));
    EXPECT_EQ(ctx.Optionen.vtpfad, data);
    EXPECT_EQ(ctx.Schuljahr.von, Date(2024, 9, 10)) << "the school year of before the first sandbox";
    EXPECT_FALSE(ctx.Sandkastenmodus);
    EXPECT_EQ(ctx.Arbeitsdatum, today);
    EXPECT_FALSE(CloseSandbox(ctx)) << "none open";
    // A subfolder is something the sandbox did not put there, so the deletion is refused.
    fs::create_directories(data / "Sand1" / "eigen");
    EXPECT_FALSE(DeleteFolderWithFiles(data / "Sand1")) << "a folder of the user's stays";
}

TEST_F(PlanSlots, TheCurrentSchoolWeek)
{
    std::int32_t first = 0, last = 0;
    ctx.Arbeitsdatum = Date(2024, 3, 13); // a Wednesday
    GetCurrentSchoolWeek(ctx, plan(), first, last);
    EXPECT_EQ(first, kMonday);
    // Wednesday the 13th gives Monday the 11th to Friday the 15th.
    EXPECT_EQ(last, Date(2024, 3, 15));
    // Sunday counts as the end of its week: from the 17th the start is six days back, not the day
    // after.
    ctx.Arbeitsdatum = Date(2024, 3, 17); // a Sunday
    GetCurrentSchoolWeek(ctx, plan(), first, last);
    EXPECT_EQ(first, kMonday);
}

TEST_F(PlanSlots, ThePhaseBaseFollowsTheCurrentDate)
{
    struct Case {
        std::int32_t current, base;
    };
    const std::int32_t start = Date(2024, 8, 1);
    // Inside the configured school year the phases use its own dates. Beyond it the base is the
    // last 1 August on or before the current date: 31 July 2027 still gives 2026, the next day
    // gives 2027. The end is then 366 days after the base, so a whole year fits even with a leap
    // day.
    const Case cases[] = {
        {Date(2025, 3, 10), start},
        {Date(2027, 3, 10), Date(2026, 8, 1)},
        {Date(2027, 7, 31), Date(2026, 8, 1)},
        {Date(2027, 8, 1), Date(2027, 8, 1)},
    };
    for (const Case& c : cases) {
        TSchuljahr year;
        year.von = start;
        year.bis = Date(2025, 7, 31);
        ctx.Arbeitsdatum = c.current;
        SetPhaseBaseDate(ctx, year);
        EXPECT_EQ(year.Phasenbeginn, c.base);
        EXPECT_EQ(year.Phasenende, c.base == start ? year.bis : c.base + 366);
    }
}

TEST_F(PlanSlots, PhasesCoveringEveryDayAreNotStored)
{
    auto ini = tnewinifile::CreateEmpty({});
    ctx.VertretIni = ini.get();
    ctx.Schuljahr.von = Date(2024, 3, 4);
    ctx.Schuljahr.bis = Date(2024, 3, 29);
    // Must come before any phase is loaded or changed, because the days in a phase are counted
    // from Phasenbeginn, which is member 1. From 4 March, the 11th is member 11 - 4 + 1 = 8.
    SetPhaseBaseDate(ctx, ctx.Schuljahr);
    LoadTeachingPhases(ctx);
    EXPECT_TRUE(IsSetFull(ctx.Schuljahr.Phasentage[3])) << "a missing key is every day";
    ctx.Schuljahr.Phasentage[3] = {};
    AssignSetMember(kMonday - ctx.Schuljahr.Phasenbeginn + 1, ctx.Schuljahr.Phasentage[3], true);
    SaveTeachingPhases(ctx);
    // Listed days are written as day, month and year, each closed by a bar. Phase 0 still covers
    // every day, so it gets no key.
    EXPECT_EQ(ini->ReadString("Unterrichtsphasen", "Phase3", ""), "110324|");
    EXPECT_EQ(ini->ReadString("Unterrichtsphasen", "Phase0", "fehlt"), "fehlt");
    ctx.Sandkastenmodus = true;
    // Now full, the phase should lose its key, but saving in sandbox mode leaves the settings
    // alone; the same call removes it once the mode is off.
    FillSet(ctx.Schuljahr.Phasentage[3]);
    SaveTeachingPhases(ctx);
    EXPECT_EQ(ini->ReadString("Unterrichtsphasen", "Phase3", ""), "110324|") << "never from the sandbox";
    ctx.Sandkastenmodus = false;
    SaveTeachingPhases(ctx);
    EXPECT_EQ(ini->ReadString("Unterrichtsphasen", "Phase3", "fehlt"), "fehlt");
    // The prefix turns the list round: the days named are the ones left out, so the 11th is
    // missing from the phase and the 12th is in it.
    ini->WriteString("Unterrichtsphasen", "Phase5", "@@-|110324|");
    LoadTeachingPhases(ctx);
    EXPECT_FALSE(IsSetMember(kMonday - ctx.Schuljahr.Phasenbeginn + 1, ctx.Schuljahr.Phasentage[5]));
    EXPECT_TRUE(IsSetMember(kMonday - ctx.Schuljahr.Phasenbeginn + 2, ctx.Schuljahr.Phasentage[5]));
}

TEST_F(PlanSlots, OldWindowKeysAreRenamed)
{
    auto ini = tnewinifile::CreateEmpty({});
    ini->WriteString("Haupt", "Links", "12");
    ini->WriteString("Haupt", "H\xF6he", "300");
    ini->WriteString("Haupt", "Width", "500");
    // German keys are renamed with their values and the old ones removed. A key that already has
    // its new name is kept, and one that was never there, such as Top, is not invented.
    MigrateWindowPosKeys(*ini, "Haupt");
    EXPECT_EQ(ini->ReadInteger("Haupt", "Left", 0), 12);
    EXPECT_EQ(ini->ReadInteger("Haupt", "Height", 0), 300);
    EXPECT_EQ(ini->ReadInteger("Haupt", "Width", 0), 500);
    EXPECT_EQ(ini->ReadString("Haupt", "Links", "weg"), "weg");
    EXPECT_EQ(ini->ReadString("Haupt", "Top", "weg"), "weg");
}

TEST(GridColumns, MandatoryColumnsAreCompleted)
{
    struct Case {
        const char* layout;
        int grid;
        const char* result;
    };
    // Codes already present keep their order, so "EA" stays as it is. Missing ones go in front or
    // at the end: "G" in grid 2 gets s, K and L before it and T and l after it. A lower-case k
    // counts as the K column, and in grid 0 a G is replaced by M and g.
    const Case cases[] = {
        {"", 2, "sKLTl"},
        {"GT", 0, "AEMgTS"},
        {"k", 2, "sLkTl"},
        {"", 3, "tKLTlvb"},
        {"EA", 1, "EATvb"},
        {"G", 2, "sKLGTl"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        std::string layout = c.layout;
        std::vector<std::int16_t> widths;
        EnsureRequiredColumns(layout, widths, c.grid);
        EXPECT_EQ(layout, c.result);
    }
    std::string layout = "AEGTS";
    std::vector<std::int16_t> widths{10, 20, 30, 40, 50};
    EnsureRequiredColumns(layout, widths, 0);
    // "M" and "g" both take the width "G" had; the later widths move up.
    EXPECT_EQ(layout, "AEMgTS");
    EXPECT_EQ(widths, (std::vector<std::int16_t>{10, 20, 30, 30, 40, 50}));
    // Codes put in front push the widths on with their columns; an appended one takes the
    // width its position held.
    struct WidthCase {
        const char* layout;
        int grid;
        std::vector<std::int16_t> widths;
        const char* result;
        std::vector<std::int16_t> expected;
    };
    // In the first row s, K and L get the default width and push 70 and 180 on to R and T; l is
    // appended and has no width, so five widths serve six columns. In the second, G passes its 30
    // to both M and g, and the appended T takes the spare 99. With no widths at all, none are made
    // up.
    const WidthCase widthCases[] = {
        {"RT", 2, {70, 180}, "sKLRTl", {kAddedColumnWidth, kAddedColumnWidth, kAddedColumnWidth, 70, 180}},
        {"EUG", 0, {60, 40, 30, 99}, "AEUMgTS", {kAddedColumnWidth, 60, 40, 30, 30, 99}},
        {"kLRT", 3, {50, 40, 40, 180}, "tkLRTlvb", {kAddedColumnWidth, 50, 40, 40, 180}},
        {"AE", 1, {}, "AETvb", {}},
    };
    for (const WidthCase& c : widthCases) {
        SCOPED_TRACE(c.layout);
        std::string codes = c.layout;
        std::vector<std::int16_t> w = c.widths;
        EnsureRequiredColumns(codes, w, c.grid);
        EXPECT_EQ(codes, c.result);
        EXPECT_EQ(w, c.expected);
    }
    EXPECT_EQ(FindColumnByCode('X'), 28u);
    // Position 0 stands for an unknown code, so a result must be checked before it is used as an
    // index.
    EXPECT_EQ(FindColumnByCode('?'), 0u);
    EXPECT_EQ(Spaltencodes[FindColumnByCode('g')].Titel, "Abwesenheitsgrund");
}

TEST(GridColumns, FineReasonsByCodeAndLevel)
{
    tfeingruende r;
    auto add = [&](const char* code, const char* parent) {
        // Raised first, since entries count from 1: "(-)" is 1, B is 2, B1 is 3, B11 is 4, C1 is 5
        // and C is 6.
        ++r.Zahl;
        r.Eintraege[static_cast<std::size_t>(r.Zahl)].Code = code;
        r.Eintraege[static_cast<std::size_t>(r.Zahl)].Obercode = parent;
    };
    add("(-)", "");
    add("B", "");
    add("B1", "B");
    add("B11", "B1");
    add("C1", "C"); // its parent comes later
    add("C", "");
    EXPECT_EQ(FindFineReason(r, "B1"), 3u);
    EXPECT_EQ(FindFineReason(r, "B2"), 0u);
    // The level counts the steps up through the parents: B11, B1, B makes 3. A parent is only
    // followed if it stands earlier in the list, so C1 at 5 with C at 6 counts as level 1. Numbers
    // outside 1 to 6 give 0.
    EXPECT_EQ(GetFineReasonLevel(r, 4), 3);
    EXPECT_EQ(GetFineReasonLevel(r, 5), 1);
    EXPECT_EQ(GetFineReasonLevel(r, 0), 0);
    EXPECT_EQ(GetFineReasonLevel(r, 7), 0);
}
