#include "substlayouts/subst_layout_data.h"

#include "day_plan_fixture.h"
#include "layout_fixture.h"
#include "plandata/ini_file.h"
#include "printing/field_values.h"
#include "printing/html_output.h"
#include "printing/page_renderer.h"
#include "printing/print_menu.h"
#include "printing/record_collection.h"
#include "printing/recording_canvas.h"
#include "substdata/day_files.h"
#include "substdata/day_lessons.h"
#include "substdata/selection_statistics.h"
#include "substdata/statistics.h"
#include "substlayouts/subst_layout_sections.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace korva;
using day_plan_fixture::DayPlanTest;

class SubstLayoutFields : public DayPlanTest {
protected:
    TLoopRecord entryRecord(std::int32_t n) const
    {
        TLoopRecord r;
        r.Kind = kRecordDayData;
        r.Value = n;
        return r;
    }
    std::string field(const TLoopRecord& r, const std::string& code)
    {
        PrintRun run{plan()};
        return EvaluateFieldCode(run, r, code).text;
    }
    // The entry numbers collected for a loop over the letter, with their marks.
    std::vector<std::pair<std::int32_t, int>> collect(char letter, bool absences = false)
    {
        PrintRun run{plan()};
        TAuswahlMenge all;
        for (std::size_t i = 0; i <= 300; ++i)
            IncludeSetMember(i, all);
        run.push(letter, true, &all);
        SetLoopSourceSwitches(run);
        run.switches.dayData = true;
        run.switches.absences = absences;
        TLoopRecordList list;
        CollectLoopRecords(run, "{Vlk}{VLk}{Vkk}{Vs}{VT}", list);
        std::vector<std::pair<std::int32_t, int>> found;
        for (int i = 1; i <= list.Count; ++i)
            found.emplace_back(list.item(i).Value, list.item(i).Mark);
        return found;
    }
};

TEST_F(SubstLayoutFields, EntryFieldsOfTheDay)
{
    ScopedDayDataSource installed(&data);
    const TLoopRecord maths = entryRecord(entryAt(1, 1));
    const TLoopRecord german = entryRecord(entryAt(2, 2));
    const TLoopRecord extra = entryRecord(entryAt(4, 0));
    struct Case {
        const TLoopRecord* record;
        const char* code;
        const char* text;
    };
    const Case cases[] = {
        {&maths, "VLk", "Sch"},
        {&maths, "Vlk", "Mei"},
        {&maths, "VRk", "R2"},
        {&maths, "Vkk", "5a"},
        {&maths, "VQkk", "5a"}, // an unknown letter is skipped
        {&maths, "VT", "Vertretung"},
        {&maths, "Vn", kTextFalse},
        {&maths, "VU", ""}, // nothing after the unknown letter
        {&german, "VLk", ""},
        {&german, "VKk", "5b"}, // a text ends the code
        {&german, "VK", "5b"},
        {&german, "Vkk", "5b"},
        {&extra, "Vn", kTextTrue},
        {&extra, "VLk", "Kra"},
        {&maths, "yZx", "11.03.2024"},
        {&maths, "lk", "Sch"}, // the start letter on an entry prints the substitute
        {&maths, "rk", "R2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(field(*c.record, c.code), c.text) << c.code;
    // The free-text lines by their number; beyond the last nothing.
    TLoopRecord line;
    line.Letter = 'F';
    for (const auto& [n, text] : std::vector<std::pair<int, std::string>>{{1, "Konferenz um 14 Uhr"}, {3, ""}}) {
        line.Value = n;
        EXPECT_EQ(field(line, "yF"), text) << n;
    }
    // The code tables: a substitution type by number.
    TLoopRecord type;
    type.Value = 1;
    type.Letter = 'E';
    EXPECT_EQ(field(type, "EG"), "Verlegung");
    EXPECT_EQ(field(type, "Eg"), "v");
}

// The ministry statistics in a layout: the counts of the current school week (Monday 11.3. to
// Friday 15.3.2024) from the days' stored details.
TEST_F(SubstLayoutFields, ClassLossCountsOfTheCurrentWeek)
{
    auto file = tnewinifile::CreateEmpty({});
    const std::string monday = BuildDayFileName(ctx, 0, subst_tests::kMonday);
    const std::string tuesday = BuildDayFileName(ctx, 0, subst_tests::kMonday + 1);
    const std::string lastFriday = BuildDayFileName(ctx, 0, subst_tests::kMonday - 3);
    file->WriteString(monday, "Vertretungsartl", "m2|e1|");
    file->WriteString(monday, "Vertretungsartu", "k1|s2|");
    file->WriteString(monday, "Stundenzahl", "p20|w3|");
    file->WriteString(tuesday, "Vertretungsartl", "m1|");
    file->WriteString(tuesday, "Stundenzahl", "p10|");
    file->WriteString(lastFriday, "Vertretungsartl", "m9|"); // the week before
    ASSERT_GE(ctx.Listen.FehlgrundZahl, 1u);
    file->WriteString(monday, "Fehlgrund", std::string(1, AbsenceReasonLetter(ctx, 1)) + "4|");
    data.StatisticsFile = file.get();
    ScopedDayDataSource installed(&data);

    auto member = [](char letter, std::int32_t n) {
        TLoopRecord r;
        r.Letter = letter;
        r.Value = n;
        return r;
    };
    struct Case {
        TLoopRecord record;
        const char* code;
        const char* text;
    };
    const Case cases[] = {
        {member('E', 3), "EG", "Mehrarbeit"},
        {member('E', 3), "Ez", "3"}, // two on Monday, one on Tuesday
        {member('E', 7), "Ez", "1"},
        {member('E', 1), "Ez", "0"},
        {member('e', 1), "ez", "1"},
        {member('e', 3), "ez", "2"},
        {member('A', 1), "Az", "4"},
        {member('A', 40), "Az", "0"}, // beyond the reasons
        {TLoopRecord{}, "yMvx", "11.03.2024"},
        {TLoopRecord{}, "yMbx", "15.03.2024"},
        {TLoopRecord{}, "yMz", "30"},
        {TLoopRecord{}, "yMQz", "30"}, // an unknown letter is skipped
    };
    for (const Case& c : cases)
        EXPECT_EQ(field(c.record, c.code), c.text) << c.code << " " << c.record.Value;

    // A period collected before (the statistics window's) is what the layout prints.
    GetClassLossStatistics(ctx, false)->Tage[0].Stunden = 99;
    EXPECT_EQ(field(TLoopRecord{}, "yMz"), "99");
}

TEST_F(SubstLayoutFields, WithoutADayTheClassLossCountsStayEmpty)
{
    data.Day = nullptr;
    ScopedDayDataSource installed(&data);
    TLoopRecord type;
    type.Letter = 'E';
    type.Value = 3;
    EXPECT_EQ(field(type, "Ez"), "");
    EXPECT_EQ(field(TLoopRecord{}, "yMz"), "");
    EXPECT_EQ(GetClassLossStatistics(ctx, false), nullptr);
}

TEST_F(SubstLayoutFields, WithoutTheDayNothingPrints)
{
    const TLoopRecord maths = entryRecord(entryAt(1, 1));
    for (const char* code : {"VLk", "yZx"})
        EXPECT_EQ(field(maths, code), "") << code << " without a source";
    data.Day = nullptr;
    ScopedDayDataSource installed(&data);
    for (const char* code : {"VLk", "yZx"})
        EXPECT_EQ(field(maths, code), "") << code << " without a day";
    EXPECT_TRUE(collect('S').empty());
    EXPECT_EQ(field(entryRecord(99), "VLk"), "");
}

TEST_F(SubstLayoutFields, RecordsOfTheEntries)
{
    ScopedDayDataSource installed(&data);
    const std::int32_t maths = entryAt(1, 1), german = entryAt(2, 2), extra = entryAt(4, 0);
    using Found = std::vector<std::pair<std::int32_t, int>>;
    // The substitution lines, not the absence.
    Found all = collect('S');
    std::sort(all.begin(), all.end());
    Found expected{{maths, 0}, {german, 0}, {extra, 0}};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(all, expected);
    // Only the entries entered later; and those marked.
    data.NurNachtraege = true;
    EXPECT_EQ(collect('S'), (Found{{extra, 0}}));
    data.NurNachtraege = false;
    data.NachtraegeHervorheben = true;
    const Found marked = collect('S');
    EXPECT_EQ(std::count(marked.begin(), marked.end(), std::make_pair(extra, 1)), 1);
    // The absences of teachers: Mei's day.
    const Found absences = collect('L', true);
    ASSERT_EQ(absences.size(), 1u);
    EXPECT_TRUE(day->entry(static_cast<std::size_t>(absences[0].first)).isAbsence());
}

TEST_F(SubstLayoutFields, TeacherLevelAdmitsTheSubstitute)
{
    ScopedDayDataSource installed(&data);
    const std::size_t maths = static_cast<std::size_t>(entryAt(1, 1));
    struct Case {
        std::uint32_t kind;
        std::size_t member;
        bool passes;
    };
    // Mei is absent all day, so she is not in the lesson unless the comment kind says so.
    for (const Case& c : {Case{0, 2, true}, Case{0, 1, false}, Case{3, 1, true}, Case{0, 3, false}}) {
        day->entry(maths).Flags = (day->entry(maths).Flags & ~EntryFlag::KindMask) | c.kind;
        PrintRun run{plan()};
        TAuswahlMenge set;
        IncludeSetMember(c.member, set);
        run.push('l', false, &set);
        run.switches.dayData = true;
        EXPECT_EQ(MatchesLoopLevels(run, entryRecord(static_cast<std::int32_t>(maths)), 0, kNoLoopLetter), c.passes)
            << "kind " << c.kind << ", teacher " << c.member;
    }
}

TEST_F(SubstLayoutFields, RuleOfTheDayForLoopMembersAndSortKeys)
{
    ScopedDayDataSource installed(&data);
    PrintRun run{plan()};
    run.switches.dayData = true;
    TLoopRecord member;
    member.Kind = kRecordMember;
    // Periods with a substitution line pass, others not; classes with a lesson line pass.
    EXPECT_TRUE(MatchesLoopLevels(run, member, 1, 's'));
    EXPECT_FALSE(MatchesLoopLevels(run, member, 3, 's'));
    EXPECT_TRUE(MatchesLoopLevels(run, member, 2, 'k'));
    EXPECT_FALSE(MatchesLoopLevels(run, member, 3, 'k'));
    // An absence passes the weekday level by the day's weekday.
    TAuswahlMenge monday;
    IncludeSetMember(1, monday);
    run.push('t', false, &monday);
    for (std::size_t i = 1; i <= day->EintragZahl; ++i)
        EXPECT_TRUE(MatchesLoopLevels(run, entryRecord(static_cast<std::int32_t>(i)), 0, kNoLoopLetter)) << i;
    // Sorted by substitute: Sch (2) before Kra (3); the cancelled lesson sorts by its absent Sch.
    EXPECT_TRUE(LoopRecordLess(plan(), entryRecord(entryAt(1, 1)), entryRecord(entryAt(4, 0)), 'l'));
    EXPECT_FALSE(LoopRecordLess(plan(), entryRecord(entryAt(4, 0)), entryRecord(entryAt(2, 2)), 'l'));
}

// Within a class or a teacher the lines follow the periods, whatever order the day made them
// in: here Kra's lines for 5a in period 8 (Monday's afternoon slot 32) and period 5 were
// entered in that order.
TEST_F(SubstLayoutFields, PlansByClassAndByTeacherListTheirLinesByPeriod)
{
    add(lesson(3, 1, 32, 0, 10, "entf\xE4llt"), 0);
    add(lesson(3, 1, 5, 2, 0, "Vertretung"), 0);
    ScopedDayDataSource installed(&data);
    for (const char kind : {'k', 'l'}) {
        SCOPED_TRACE(kind);
        tdruckformat2 layout;
        ASSERT_TRUE(MakeStandardSubstitutionLayout(kind, layout));
        PrepareLayoutForTextOutput(layout);
        PrintRun run{plan()};
        run.switches.dayData = LayoutUsesDayData(layout);
        RecordingCanvas canvas;
        PageRenderer renderer(run, canvas, layout);
        HtmlOutput out;
        out.html = false;
        bool finished = false;
        ASSERT_TRUE(renderer.RenderFormatToHtml(out, false, finished));
        // Lines of a row after its first start with an empty row head: ";5;..." and ";8;...".
        const std::size_t eighth = out.text.find("\r\n;8;");
        ASSERT_NE(eighth, std::string::npos) << out.text;
        EXPECT_LT(out.text.rfind("\r\n;5;"), eighth) << out.text;
    }
}

// A coupled lesson of several classes names all its classes in the plans sorted by teachers and
// by hours, as the mail line does, whichever class its entry holds.
TEST_F(SubstLayoutFields, ACoupledLessonPrintsItsClassesOnThePlansByTeacherAndByPeriod)
{
    // Kra's coupling of 5a, 5b and 5c in slot 3, entered for 5b, gets a substitute.
    TVertretungseintrag shared = lesson(3, 2, 3, 2, 0, "Vertretung");
    add(shared, 0);
    const std::int32_t n = entryAt(3, 3);
    ASSERT_NE(n, 0);
    day->entry(static_cast<std::size_t>(n)).Einheit =
        static_cast<std::uint16_t>(FindEntryLessonUnit(ctx, *day, static_cast<std::size_t>(n)));
    ASSERT_NE(day->entry(static_cast<std::size_t>(n)).Einheit, 0);
    ScopedDayDataSource installed(&data);
    for (const char kind : {'l', 's'}) {
        SCOPED_TRACE(kind);
        tdruckformat2 layout;
        ASSERT_TRUE(MakeStandardSubstitutionLayout(kind, layout));
        PrepareLayoutForTextOutput(layout);
        PrintRun run{plan()};
        run.switches.dayData = LayoutUsesDayData(layout);
        RecordingCanvas canvas;
        PageRenderer renderer(run, canvas, layout);
        HtmlOutput out;
        out.html = false;
        bool finished = false;
        ASSERT_TRUE(renderer.RenderFormatToHtml(out, false, finished));
        std::size_t lines = 0;
        for (std::size_t at = out.text.find("Kra"); at != std::string::npos; at = out.text.find("Kra", at + 1)) {
            const std::size_t start = out.text.rfind("\r\n", at) + 2, end = out.text.find("\r\n", at);
            const std::string line = out.text.substr(start, end - start);
            if (line.find("Vertretung") == std::string::npos)
                continue;
            ++lines;
            EXPECT_NE(line.find(";5abc;"), std::string::npos) << line;
        }
        EXPECT_GT(lines, 0u) << out.text;
    }
}

// The standard plans list the day's absent classes and the rooms not available under their
// headings; a day without them prints neither heading.
TEST_F(SubstLayoutFields, StandardPlansShowAbsentClassesAndBlockedRooms)
{
    const auto plainText = [&](char kind) {
        tdruckformat2 layout;
        EXPECT_TRUE(MakeStandardSubstitutionLayout(kind, layout));
        PrepareLayoutForTextOutput(layout);
        PrintRun run{plan()};
        run.switches.dayData = LayoutUsesDayData(layout);
        RecordingCanvas canvas;
        PageRenderer renderer(run, canvas, layout);
        HtmlOutput out;
        out.html = false;
        bool finished = false;
        EXPECT_TRUE(renderer.RenderFormatToHtml(out, false, finished));
        return out.text;
    };
    const std::string classes = "Abwesende Klassen:", rooms = "Nicht verf\xFCgbare R\xE4ume:";
    {
        ScopedDayDataSource installed(&data);
        for (const char kind : {'s', 'k', 'l'}) {
            const std::string text = plainText(kind);
            EXPECT_EQ(text.find(classes), std::string::npos) << kind << "\n" << text;
            EXPECT_EQ(text.find(rooms), std::string::npos) << kind << "\n" << text;
        }
    }
    TVertretungseintrag away;
    ResetDayEntry(ctx, away);
    away.Klasse = 3; // 5c on its trip
    away.Flags = EntryFlag::Absence;
    ASSERT_TRUE(AddAbsenceEntry(ctx, *day, away, false));
    TVertretungseintrag blocked;
    ResetDayEntry(ctx, blocked);
    blocked.Raum = 2; // R2 under repair
    blocked.Flags = EntryFlag::Absence;
    ASSERT_TRUE(AddAbsenceEntry(ctx, *day, blocked, false));
    ScopedDayDataSource installed(&data);
    for (const char kind : {'s', 'k', 'l'}) {
        SCOPED_TRACE(kind);
        const std::string text = plainText(kind);
        const std::size_t c = text.find(classes), r = text.find(rooms);
        ASSERT_NE(c, std::string::npos) << text;
        ASSERT_NE(r, std::string::npos) << text;
        EXPECT_NE(text.find("5c", c), std::string::npos) << text;
        EXPECT_NE(text.find("R2", r), std::string::npos) << text;
        // In the order of the sections: classes, teachers, rooms, then the substitutions.
        EXPECT_LT(c, text.find("Abwesende Lehrkr\xE4" "fte:")) << text;
        EXPECT_LT(text.find("Abwesende Lehrkr\xE4" "fte:"), r) << text;
        EXPECT_LT(r, text.find("Vertretungen:")) << text;
    }
}

TEST(LayoutUsesDayData, ByLetterOrField)
{
    struct Case {
        char sort;
        const char* text;
        bool uses;
    };
    for (const Case& c : {Case{'k', "{kk}", false}, Case{'L', "", true}, Case{'-', "x {VLk}", true},
                          Case{'-', "{lj}", true}, Case{'-', "{lk} {yz}", false}, Case{'p', "", true}}) {
        tdruckformat2 layout = layout_fixture::MakeLayout({{kArtTextfeld, 0}});
        layout.element(1)->Sort = c.sort;
        layout.element(1)->Inhalt = c.text;
        EXPECT_EQ(LayoutUsesDayData(layout), c.uses) << c.sort << " " << c.text;
    }
}

} // namespace

namespace {

using namespace korva;

// Two statistics months, February and March 2024 (today is 12.3.2024): Mei gave 3 and 2 extra
// hours and lost 1 lesson in March; 5a lost 2 lessons in February and 1 in March with the
// class away.
class SubstLayoutStatistics : public day_plan_fixture::DayPlanTest {
protected:
    SubstLayoutStatistics()
    {
        stat.MonatsZahl = 2;
        stat.Monate[1] = subst_tests::Date(2024, 2, 1);
        stat.Monate[2] = subst_tests::Date(2024, 3, 1);
        stat.VonDatum = stat.Monate[1];
        stat.BisDatum = subst_tests::Date(2024, 7, 31);
        TStatistikLehrer& mei = stat.Lehrer[FindOrAddStatisticsTeacher(stat, "Mei")];
        mei.Plus = {5, 3, 2};
        mei.Minus[2] = 1;
        mei.Saldo[2] = 1;
        TStatistikKlasse& c = stat.Klassen[FindOrAddStatisticsClass(stat, "5a")];
        c.Werte[1][2] = 2;
        c.Werte[2][2] = 1;
        ctx.Statistik = &stat;
    }
    ~SubstLayoutStatistics() override { ctx.Statistik = nullptr; }
    std::string field(const TLoopRecord& r, const std::string& code)
    {
        PrintRun run{plan()};
        return EvaluateFieldCode(run, r, code).text;
    }
    TMehrarbeitsstatistik stat;
};

TEST_F(SubstLayoutStatistics, TeacherAndClassFields)
{
    ScopedDayDataSource installed(&data);
    TLoopRecord mei;
    mei.Kind = kRecordMember;
    mei.Letter = 'l';
    mei.Value = 1;
    struct Case {
        const char* code;
        const char* text;
    };
    for (const Case& c : {Case{"lj", "5"}, Case{"lm", "2"}, Case{"lM", "1"}, Case{"l1", "1"}, Case{"lT", kTextTrue},
                          Case{"yax", "01.02.2024"}, Case{"ybx", "31.07.2024"}})
        EXPECT_EQ(field(mei, c.code), c.text) << c.code;
    TLoopRecord fiveA;
    fiveA.Letter = 'k';
    fiveA.Value = 1;
    EXPECT_EQ(field(fiveA, "kaK"), "3");
    // A class not yet in the statistics gets its row; its sums are empty.
    TLoopRecord fiveC = fiveA;
    fiveC.Value = 3;
    const std::size_t rows = stat.KlassenZahl;
    EXPECT_EQ(field(fiveC, "kaK"), "");
    EXPECT_EQ(stat.KlassenZahl, rows + 1);
    EXPECT_NE(FindStatisticsClass(stat, "5c"), 0u);
    // Without the statistics the fields print nothing.
    ctx.Statistik = nullptr;
    EXPECT_EQ(field(mei, "lj"), "");
    EXPECT_EQ(field(fiveA, "kaK"), "");
}

TEST_F(SubstLayoutStatistics, TeacherMonthRecordsAndTheMonthMember)
{
    ScopedDayDataSource installed(&data);
    PrintRun run{plan()};
    TAuswahlMenge mei, months;
    IncludeSetMember(1, mei);
    IncludeSetMember(1, months);
    IncludeSetMember(2, months);
    run.push('l', true, &mei);
    run.push('T', true, &months);
    SetLoopSourceSwitches(run);
    run.switches.dayData = true;
    TLoopRecordList list;
    CollectLoopRecords(run, "{lk}{Tk}", list);
    ASSERT_EQ(list.Count, 2);
    EXPECT_EQ(EvaluateFieldCode(run, list.item(1), "Tk").text, "2/24");
    EXPECT_EQ(EvaluateFieldCode(run, list.item(2), "Tn").text, "M\xE4rz 2024");
    EXPECT_EQ(EvaluateFieldCode(run, list.item(1), "Tz").text, "5");
    // A member of the month loop sums the admitted teachers and joins their balance texts.
    TLoopRecord march;
    march.Kind = kRecordMember;
    march.Letter = 'T';
    march.Value = 2;
    EXPECT_EQ(EvaluateFieldCode(run, march, "lm").text, "2");
    const std::string joined = EvaluateFieldCode(run, march, "lG").text;
    ASSERT_FALSE(joined.empty());
    EXPECT_EQ(joined.back(), '|');
}

} // namespace

namespace {

using namespace korva;

// The statistics file holds Monday's section: Sch's extra hour in 5a in period 1 and Mei's
// absence in periods 1 and 2 for the first absence reason.
class SubstLayoutStatisticsLines : public day_plan_fixture::DayPlanTest {
protected:
    SubstLayoutStatisticsLines() : file(std::filesystem::path())
    {
        const std::string section = BuildDayFileName(ctx, 0, subst_tests::kMonday);
        TTagesplan scratch;
        scratch.Plan = &plan();
        scratch.Mehrarbeit.resize(2);
        scratch.Mehrarbeit[1] = TMehrarbeitseintrag{2, 1, 1, 0x10};
        file.WriteString(section, "1", FormatExtraWorkLine(scratch, 1));
        reason = ctx.Listen.Fehlgruende[1].Zeichen;
        file.WriteString(section, "AMei", std::string(1, reason) + "|" + FormatPeriodMaskText(ctx, *day, 0x6, false));
        file.WriteString(section, "AXyz", std::string(1, reason) + "|1"); // no such teacher
        file.WriteString("Mon01032024", "x", "1");
        data.StatisticsFile = &file;
    }
    TLoopRecordList collect(bool lines, bool absences)
    {
        PrintRun run{plan()};
        run.switches.dayData = true;
        run.switches.statistics = true;
        run.switches.statisticsLines = lines;
        run.switches.absenceLines = absences;
        TLoopRecordList list;
        CollectLoopRecords(run, "{TZx}{Tl}{TKk}{lk}", list);
        return list;
    }
    tnewinifile file;
    char reason = 0;
};

TEST_F(SubstLayoutStatisticsLines, ExtraWorkAndAbsenceLinesOfTheDays)
{
    ScopedDayDataSource installed(&data);
    EXPECT_EQ(data.LoadStatisticsDayList(), (std::vector<std::int32_t>{subst_tests::kMonday}));
    PrintRun run{plan()};
    const TLoopRecordList lines = collect(true, false);
    ASSERT_EQ(lines.Count, 1);
    const TLoopRecord& extra = lines.item(1);
    for (const auto& [code, text] : std::vector<std::pair<std::string, std::string>>{
             {"TZx", "11.03.2024"}, {"Tlk", "Sch"}, {"TKk", "5a"}, {"Tm", kTextTrue}, {"TM", kTextFalse}})
        EXPECT_EQ(EvaluateFieldCode(run, extra, code).text, text) << code;
    const TLoopRecordList absences = collect(false, true);
    ASSERT_EQ(absences.Count, 1) << "the line of an unknown teacher is skipped";
    const TLoopRecord& away = absences.item(1);
    EXPECT_EQ(away.Kind & 0x20, 0x20);
    EXPECT_EQ(EvaluateFieldCode(run, away, "lk").text, "Mei");
    EXPECT_EQ(EvaluateFieldCode(run, away, "lXg").text, std::string(1, reason));
    EXPECT_EQ(EvaluateFieldCode(run, away, "lXZx").text, "11.03.2024");
    EXPECT_EQ(EvaluateFieldCode(run, away, "lXS").text, FormatPeriodMaskText(ctx, *day, 0x6, false));
}

} // namespace
