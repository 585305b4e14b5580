/*
 * Checks two text exports of the statistics: the yearly M01 table, built from an extra-work table
 * in memory, and the record files per day, built from the detail sections of an ini file. Both
 * fixtures point ctx.Programmordner at a temporary folder, so the exports write there and the
 * tests read the files back through ReadText and Lines. Whole lines are compared where the order
 * of fields or records matters, with CRLF ends and single-byte umlauts. Failures are provoked with
 * a folder that was not created.
 */
#include "subst_fixture.h"

#include "plandata/ini_file.h"
#include "plandata/week_grid.h"
#include "platform/files.h"
#include "substdata/day_files.h"
#include "substdata/statistics.h"
#include "substui/m01_export.h"
#include "substui/teacher_statistics_export.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace korva;
using namespace subst_tests;

namespace {

std::string ReadText(const std::filesystem::path& path)
{
    // The marker keeps a file that could not be read apart from one that exists but is empty;
    // EveryDayOfTheRangeGetsItsFile depends on that difference.
    return platform::readWholeFile(path, 1 << 20).value_or("<missing>");
}

// Splits at CRLF and gives no empty entry after the last line end: two terminated lines give two
// entries and an empty text gives none, so size() counts real lines.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        lines.push_back(text.substr(start, end - start));
        // npos + 2 would wrap around to 1 and restart the scan, so the loop must end here. The
        // unterminated rest is already stored, since substr cuts a count that runs past the end.
        if (end == std::string::npos)
            break;
        start = end + 2;
    }
    return lines;
}

// The month columns of a table in an order of their own, as a table that grew over a year holds
// them.
class M01Export : public SubstTest {
protected:
    M01Export()
    {
        ctx.Programmordner = folder.path();
        stat.MonatsZahl = 3;
        // Columns are numbered from 1 and March 2024 stands before September and October 2023. An
        // export that copied them as they stand would put March first.
        stat.Monate[1] = subst_tests::Date(2024, 3, 1);
        stat.Monate[2] = subst_tests::Date(2023, 9, 1);
        stat.Monate[3] = subst_tests::Date(2023, 10, 1);
    }
    std::size_t teacher(const char* name) { return FindOrAddStatisticsTeacher(stat, name); }
    TMehrarbeitsstatistik stat;
};

TEST_F(M01Export, HeaderAndOneLinePerTeacherOverSeptemberToAugust)
{
    const std::size_t mei = teacher("Mei");
    // Each line has twelve plus fields from September to August, then twelve minus fields.
    // October's 2 goes from table column 3 to the second plus field, March's 3 from column 1 to
    // the seventh, and September's 1 opens the minus fields.
    stat.Lehrer[mei].Plus[3] = 2; // October
    stat.Lehrer[mei].Minus[2] = 1; // September
    stat.Lehrer[mei].Plus[1] = 3; // March
    const std::size_t old = teacher("Alt");
    // A negative count passes through with its sign, as -1 in the seventh minus field, March.
    stat.Lehrer[old].Minus[1] = -1;

    ASSERT_TRUE(WriteM01ExportFile(ctx, stat, &plan(), M01ExportSettings{}).ok);
    const std::vector<std::string> lines = Lines(ReadText(folder.path() / "M01.txt"));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "K\xFCrzel;Name;Plusstunden;;;;;;;;;;;;Minusstunden");
    EXPECT_EQ(lines[1], "Mei;Meier;0;2;0;0;0;0;3;0;0;0;0;0;1;0;0;0;0;0;0;0;0;0;0;0");
    EXPECT_EQ(lines[2], "Alt;;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;-1;0;0;0;0;0")
        << "a teacher the timetable no longer knows keeps his counts without a name";
    EXPECT_EQ(BuildM01ExportText(stat, nullptr, today).find("Meier"), std::string::npos)
        << "without a timetable the names stay empty";
}

TEST_F(M01Export, TheSchoolYearRunsFromSeptember)
{
    struct Case {
        std::int32_t today;
        std::int32_t start;
    };
    // The dates lie on both sides of the turning points: 31 August still belongs to the year begun
    // the September before, 1 September opens a new one, and the change from December to January
    // alters nothing.
    for (const Case& c : {Case{subst_tests::Date(2024, 9, 1), subst_tests::Date(2024, 9, 1)}, Case{subst_tests::Date(2024, 8, 31), subst_tests::Date(2023, 9, 1)},
                          Case{subst_tests::Date(2024, 1, 15), subst_tests::Date(2023, 9, 1)}, Case{subst_tests::Date(2023, 12, 31), subst_tests::Date(2023, 9, 1)}})
        EXPECT_EQ(M01SchoolYearStart(c.today), c.start) << c.today;

    // In the next school year none of the table's months is one of its twelve.
    const std::size_t mei = teacher("Mei");
    stat.Lehrer[mei].Plus[3] = 2;
    // This date asks for September 2024 to August 2025. October 2023 has a matching month but the
    // wrong year, so its 2 must not appear in the October field.
    const std::vector<std::string> lines = Lines(BuildM01ExportText(stat, &plan(), subst_tests::Date(2024, 9, 2)));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "Mei;Meier;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0");
}

TEST_F(M01Export, AnEmptyTableGivesTheHeaderOnly)
{
    // Rows come from the teachers, not from the months: three month columns are set up, yet only
    // the header with its line end remains.
    EXPECT_EQ(BuildM01ExportText(stat, &plan(), today), "K\xFCrzel;Name;Plusstunden;;;;;;;;;;;;Minusstunden\r\n");
}

TEST_F(M01Export, SettingsAndPathsAndAFailedWrite)
{
    auto ini = tnewinifile::CreateEmpty(folder.path() / "vertret0.ini");
    M01ExportSettings values = LoadM01Settings(*ini);
    EXPECT_EQ(values.Pfad, "M01.txt");
    EXPECT_FALSE(values.autosave);
    // A relative path is stored as typed; M01ExportPath resolves it against Programmordner.
    values.Pfad = "export/lehrer.txt";
    values.autosave = true;
    SaveM01Settings(*ini, values);
    const M01ExportSettings back = LoadM01Settings(*ini);
    EXPECT_EQ(back.Pfad, "export/lehrer.txt");
    EXPECT_TRUE(back.autosave);
    EXPECT_EQ(M01ExportPath(ctx, back), folder.path() / "export" / "lehrer.txt");

    // The folder does not exist: the export fails and says where.
    const platform::FileResult result = WriteM01ExportFile(ctx, stat, &plan(), back);
    EXPECT_FALSE(result.ok);
    const std::string text = M01ExportFailureText(M01ExportPath(ctx, back), result);
    EXPECT_NE(text.find("lehrer.txt"), std::string::npos);
    EXPECT_NE(text.find("konnte nicht geschrieben werden"), std::string::npos);
}

// Detail sections of the statistics file as the save of a day writes them.
class TeacherStatisticsExport : public SubstTest {
protected:
    TeacherStatisticsExport() : statistics(tnewinifile::CreateEmpty(folder.path() / "mehr.vt"))
    {
        ctx.Programmordner = folder.path();
    }
    // Sections are named through BuildDayFileName, so what a test writes stands under the name the
    // export looks up for that date.
    std::string section(std::int32_t date) const { return BuildDayFileName(ctx, 0, date); }
    std::string slot(std::size_t s) { return FormatSlotLabel(plan(), s); }
    std::unique_ptr<tnewinifile> statistics;
};

// An absence key is an A and the short name, with __+ appended for each further absence of that
// teacher on the day. The export drops the suffixes, so three keys give three records for Mei,
// ahead of the lesson records. The number of periods leaves no trace: 1.-3. and 5. both give FT=1
// and the same day in both date fields.
TEST_F(TeacherStatisticsExport, AbsencesAndLessonsOfADayBecomeRecords)
{
    const std::int32_t day = kMonday;
    const std::string s = section(day);
    statistics->WriteString(s, "AMei", "k|1.-3.");
    statistics->WriteString(s, "AMei__+", "h|5.");
    statistics->WriteString(s, "AMei__+__+", "k|7.");
    statistics->WriteString(s, "ASch", "k|1 x"); // periods no list: no record
    statistics->WriteString(s, "AAlt", "k|1."); // teacher gone from the timetable
    statistics->WriteString(s, "AKra", "q|1."); // no such reason
    // The leading number is a set of bits: 16 alone gives a #L+ record, 32 alone a #L- record. 64
    // contains neither, and 48 = 16 + 32 contains both, so those entries give no record.
    statistics->WriteString(s, "1", "16|Sch|5a|" + slot(1));
    statistics->WriteString(s, "2", "32|Mei||" + slot(2));
    statistics->WriteString(s, "3", "64|Kra|5b|" + slot(3)); // neither plus nor minus
    statistics->WriteString(s, "4", "48|Kra|5b|" + slot(3)); // both: neither
    // Counts share the section with absences and lessons and must be passed over.
    statistics->WriteString(s, "Fehlgrund", "k3|");
    // The slot labels were built before these names are set, so erste and zweite in the records
    // show that the export finds the slot for a label and writes the lesson name the timetable
    // holds now.
    plan().Stunden[plan().SlotStunde[1]].Name = "erste";
    plan().Stunden[plan().SlotStunde[2]].Name = "zweite";
    const std::string p1 = "erste", p2 = "zweite";

    std::string text;
    ASSERT_TRUE(BuildTeacherStatisticsDayText(ctx, *statistics, day, text));
    const std::vector<std::string> expected = {
        "#A,~LK=Mei,~FG=k,~FV=11.03.2024,~FB=11.03.2024,~FT=1,~FM=",
        "#A,~LK=Mei,~FG=h,~FV=11.03.2024,~FB=11.03.2024,~FT=1,~FM=",
        "#A,~LK=Mei,~FG=k,~FV=11.03.2024,~FB=11.03.2024,~FT=1,~FM=",
        "#L+,~LK=Sch,~MD=11.03.2024,~MS=" + p1 + ",~MK=5a",
        "#L-,~LK=Mei,~MD=11.03.2024,~MS=" + p2 + ",~MK=",
    };
    EXPECT_EQ(Lines(text), expected);
}

TEST_F(TeacherStatisticsExport, EveryDayOfTheRangeGetsItsFile)
{
    statistics->WriteString(section(kMonday), "AMei", "k|1.");
    // Both ends belong to the range and the weekend is not left out: 9 to 11 March makes three
    // files.
    const TeacherStatisticsExportResult result =
        ExportTeacherStatistics(ctx, *statistics, kMonday - 2, kMonday); // Saturday to Monday
    EXPECT_EQ(result.written, 3u);
    EXPECT_TRUE(result.skipped.empty());
    EXPECT_EQ(TeacherStatisticsSkippedText(result), "");
    EXPECT_EQ(ReadText(folder.path() / "Lstat240309.txt"), "") << "a day without a section gives an empty file";
    EXPECT_EQ(ReadText(folder.path() / "Lstat240311.txt"),
              "#A,~LK=Mei,~FG=k,~FV=11.03.2024,~FB=11.03.2024,~FT=1,~FM=\r\n");
}

TEST_F(TeacherStatisticsExport, RangesAreChecked)
{
    struct Case {
        std::int32_t from;
        std::int32_t to;
        const char* refusal;
    };
    // The limit applies to the difference: to - from may be 366, which is 367 days with both ends
    // counted. A single day is a valid range.
    const Case cases[] = {
        {kMonday, kMonday, ""},
        {kMonday, kMonday + 366, ""},
        {kMonday, kMonday + 367, kPeriodTooLongText},
        {kMonday, kMonday - 1, kInvalidPeriodText},
        {-1, kMonday, kInvalidPeriodText},
        {kMonday, -1, kInvalidPeriodText},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckTeacherStatisticsRange(c.from, c.to), c.refusal) << c.from << ".." << c.to;
    // The export checks the range itself before the first file; otherwise Monday's file would
    // already be there.
    EXPECT_EQ(ExportTeacherStatistics(ctx, *statistics, kMonday, kMonday + 367).written, 0u);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "Lstat240311.txt")) << "a refused range writes nothing";
}

// The wording follows the count: one file takes the singular, three are all named, and 21 are
// shortened to the first and last name joined by bis.
TEST_F(TeacherStatisticsExport, TheReportNamesTheFolderAndTheFiles)
{
    const std::string where = "\r\n" + folder.path().string() + "\r\ngeschrieben: ";
    struct Case {
        std::int32_t from;
        std::int32_t to;
        std::string expected;
    };
    const Case cases[] = {
        {kMonday, kMonday, "Eine Exportdatei wurde in den Ordner" + where + "Lstat240311.txt."},
        {kMonday, kMonday + 2,
         "3 Exportdateien wurden in den Ordner" + where + "Lstat240311.txt, Lstat240312.txt, Lstat240313.txt."},
        {kMonday, kMonday + 20, "21 Exportdateien wurden in den Ordner" + where + "Lstat240311.txt bis Lstat240331.txt."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TeacherStatisticsReportText(ExportTeacherStatistics(ctx, *statistics, c.from, c.to)), c.expected);

    ctx.Programmordner = folder.path() / "fehlt";
    const std::string none = TeacherStatisticsReportText(ExportTeacherStatistics(ctx, *statistics, kMonday, kMonday));
    // rfind from position 0 tests whether the report starts with this text; what follows the date
    // is left open.
    EXPECT_EQ(none.rfind("Es wurde keine Exportdatei geschrieben.\r\n\r\nF\xFCr diese Tage wurde keine Exportdatei "
                         "erzeugt:\r\n11.3.24: ", 0),
              0u)
        << none;
}

TEST_F(TeacherStatisticsExport, DaysThatCannotBeWrittenAreReported)
{
    ctx.Programmordner = folder.path() / "fehlt";
    // A failed day does not end the run: Monday and Tuesday are both tried and both listed.
    const TeacherStatisticsExportResult result = ExportTeacherStatistics(ctx, *statistics, kMonday, kMonday + 1);
    EXPECT_EQ(result.written, 0u);
    ASSERT_EQ(result.skipped.size(), 2u);
    const std::string text = TeacherStatisticsSkippedText(result);
    EXPECT_NE(text.find("11.3.24"), std::string::npos);
    EXPECT_NE(text.find("12.3.24"), std::string::npos);
}

} // namespace
