/*
 * Tests the import of teachers' obligation hours from two text sources, a report with fixed
 * columns and a comma separated export with quoted fields. Both parsers hand back the same kind of
 * result, rows beside an error or a warning text, and the parsing tests compare these after
 * building the input in memory or in a temporary folder. The Transfer tests carry such rows on
 * into a plan: MatchPlanTeachers has to run first, since it fills Planlehrer, and TransferUpzRows
 * then writes the values into the teachers found. Umlauts stand as single Windows-1252 bytes,
 * hence the hex escapes in the texts.
 */
#include "exchange_admin/upz_import.h"

#include "coupled_plan_fixture.h"
#include "plandata/tdaten2.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace korva;
using namespace korva::exchange;
using testing_support::CoupledPlan;
using testing_support::TempDir;

namespace {

// LUNTE3.TXT with the heading "Kürzel" beginning in column x (after the blanks of the line are
// stripped, as the reports are loaded) and one block per teacher.
struct Lunte {
    // Counts from 1. With 10 the heading line below is "Nr" plus 7 dots, 9 characters, so the
    // heading starts in column 10. block() puts the running number at x - 4, so a much smaller x
    // would overwrite the leading "x" of the line or fall before its start.
    long x = 10;
    std::vector<std::string> lines;

    Lunte()
    {
        lines.push_back("Unterrichtseinsatz vollst\xE4ndig");
        lines.push_back("Nr" + std::string(x - 3, '.') + "K\xFCrzel  Name");
    }
    // Writes text over the line from the 1-based column on and keeps what stands before and behind
    // it. A line that is too short is first filled with blanks: at("x", 10, "Mue") gives "x", 8
    // blanks and "Mue". An empty text changes no character but still pads the line up to the
    // column.
    static std::string at(std::string line, long col, const std::string& text)
    {
        if (line.size() < static_cast<std::size_t>(col - 1 + text.size()))
            line.resize(col - 1 + text.size(), ' ');
        line.replace(col - 1, text.size(), text);
        return line;
    }
    // Obligation columns (6), Mehr (2), Mind (2); reduction line and credits.
    void block(int n, const std::string& name, const std::string& kurz, const std::string& upz,
               const std::string& mehr, const std::string& mind, const std::string& reduction,
               const std::string& credits)
    {
        // The running number and the name share line a; a leading "x" keeps the columns
        // where they are when the loader strips the line.
        std::string a = at("x", x - 4, (n < 10 ? "  " : " ") + std::to_string(n));
        // The number placed above ends in column x - 2 with one digit as with two, because the
        // blanks before it make up the difference; one blank column then separates it from the
        // name.
        lines.push_back(at(a, x, name));
        lines.push_back(at("x", x, kurz));
        std::string c = at("x", x, upz);
        // An empty value is not written at all, so the line may end before this column. The parser
        // has to take that as 0, which the second block of the first test relies on.
        if (!mehr.empty())
            c = at(c, x + 6, mehr);
        if (!mind.empty())
            c = at(c, x + 10, mind);
        lines.push_back(c);
        lines.push_back("x Stunden");
        // With x = 10 the reduction starts in column 16 and the credits in column 34; both are
        // texts of letters and digits from which the parser has to add up the numbers.
        std::string e = at("x", x + 6, reduction);
        if (!credits.empty())
            e = at(e, x + 24, credits);
        lines.push_back(e);
        lines.push_back("x");
    }
};

// Reads several blocks at once, with odd contents in each field, and compares the numbers made of
// them. Blocks are followed by their running number, so a gap in the numbering ends the reading.
TEST(UpzReports, TeacherBlocksGiveTheRows)
{
    Lunte l;
    // Brackets around the obligation are dropped, "(25)" gives 25. The digits behind the letters
    // are summed: "A2  B1" gives 2 + 1 = 3 and "Ab02 Cd01" also 3.
    l.block(1, "M\xFCller, Hans", "Mue", "(25)", " 1", "-2", "A2  B1", "Ab02 Cd01");
    l.block(2, "Huber, Eva", "Hu", "24", "", "", "", "Xyzz");
    // An opened bracket that is not closed makes the obligation 0 instead of 24, and a reduction
    // of letters without a digit counts 0.
    l.block(3, "Neu, Otto", "Neu", "24 (2", "", "", "A", "");
    l.block(5, "Skipped", "Sk", "20", "", "", "", ""); // 4 is missing: reading ends at 3
    const UpzReadResult r = ParseLunte3(l.lines, nullptr);
    ASSERT_TRUE(r.error.empty()) << r.error;
    // Stops the test on a wrong count, because the loop below indexes the rows by the expected
    // list.
    ASSERT_EQ(r.rows.size(), 3u);
    struct Expect { std::string kurz; int upz, mehr, mind, erm, anr; };
    const std::vector<Expect> expected = {{"Mue", 25, 1, -2, 3, 3}, {"Hu", 24, 0, 0, 0, 0}, {"Neu", 0, 0, 0, 0, 0}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const UpzImportRow& row = r.rows[i];
        EXPECT_EQ(row.Kuerzel, expected[i].kurz);
        EXPECT_EQ(row.UPZ, expected[i].upz) << i;
        EXPECT_EQ(row.Mehr, expected[i].mehr) << i;
        EXPECT_EQ(row.Mind, expected[i].mind) << i;
        EXPECT_EQ(row.Erm, expected[i].erm) << i;
        EXPECT_EQ(row.Anr, expected[i].anr) << i;
        // The sum is a value of its own in the row: 3 + 3 = 6 for the first teacher.
        EXPECT_EQ(row.ErmAnr, expected[i].erm + expected[i].anr) << i;
    }
    EXPECT_EQ(r.rows[0].Name, "M\xFCller, Hans");
}

// The account hours stand in the second report, which is joined to the teachers of the first. The
// short name alone does not decide: two lines carry "Hu", and the one whose full name agrees too
// has to win, so 7 is expected and not 9.
TEST(UpzReports, AccountHoursComeFromTheIndentedLupzLine)
{
    Lunte l;
    l.block(1, "Huber, Eva", "Hu", "24", "", "", "", "");
    auto lupzLine = [](const std::string& name, const std::string& azk, const std::string& kurz) {
        // Six characters stand before the name, so it starts in column 7. The two resize calls
        // then fix the next columns: the hours begin in column 42 and the short name in column 72,
        // counted without the indentation. A name of more than 35 characters would be cut here.
        std::string s = "123456" + name;
        s.resize(41, ' ');
        s += azk;
        s.resize(71, ' ');
        return "    " + s + kurz; // indented: columns count from the first non-blank
    };
    const std::vector<std::string> lupz = {"Kopf", lupzLine("Huber, Evi", "09", "Hu"), lupzLine("Huber, Eva", "07", "Hu")};
    const UpzReadResult r = ParseLunte3(l.lines, &lupz);
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.rows[0].AZK, 7);
}

// Covers the ways a report can fail as a whole, and the case where just the second file is absent.
// In "abK\xFCrzel" the heading starts in column 3, one too early, and is treated like no heading
// at all.
TEST(UpzReports, AHeadingTooFarLeftOrMissingIsRejected)
{
    const std::string noColumn = "Fehler im LD-Bericht: keine Spalte \"K\xFCrzel\" ab der 4. Stelle einer Zeile gefunden; der "
                                 "Bericht wird nicht eingelesen. Den Lehrerbericht LUNTE3.TXT in WinLD neu erstellen.";
    EXPECT_EQ(ParseLunte3({"x", "abK\xFCrzel"}, nullptr).error, noColumn);
    EXPECT_EQ(ParseLunte3({"nothing here"}, nullptr).error, noColumn);
    TempDir dir;
    // The folder holds no report yet. The same folder gets LUNTE3.TXT further down, so the second
    // call differs from this one by that file alone.
    EXPECT_EQ(ReadWinLdUpzReports(dir.path()).error, "Die Datei LUNTE3.TXT wurde nicht gefunden! Den Lehrerbericht aus WinLD "
                                                     "in den gew\xE4hlten Ordner exportieren oder den Ordner mit dem Bericht "
                                                     "w\xE4hlen.");
    Lunte l;
    l.block(1, "Huber, Eva", "Hu", "24", "", "", "", "");
    std::string text;
    for (const std::string& line : l.lines)
        text += line + "\r\n";
    testing_support::writeFile(dir / "LUNTE3.TXT", text);
    const UpzReadResult r = ReadWinLdUpzReports(dir.path());
    EXPECT_EQ(r.rows.size(), 1u);
    // The missing account report costs no rows: the teacher is read, and the gap is told as a
    // warning instead of an error.
    EXPECT_EQ(r.warning, "Die Arbeitszeitkontodaten konnten nicht geladen werden! LUPZ.TXT fehlt im Ordner von LUNTE3.TXT; "
                         "die Arbeitszeitkonten bleiben 0. Den Bericht LUPZ.TXT aus WinLD in denselben Ordner exportieren.");
}

// Builds one export line of the given number of quoted fields, numbered from 1. Callers choose the
// values under test; the others are fixed. Field 7 holds the teacher's own obligation, field 9 the
// full one, field 14 the full-time mark and field 20 the target hours.
std::string asvLine(int fields, const std::string& kurz, int upz, int upzmax, const std::string& full, int sollUs = 0,
                    int anr = 0)
{
    // At least 21 entries whatever the field count, since the assignments below reach index 14
    // even for a line of 13 fields; the surplus is not written. Entry 0 stays unused.
    std::vector<std::string> f(std::max(fields, 20) + 1);
    // The blanks inside the quotes show that the parser strips them: the tests expect "A", not " A
    // ".
    f[1] = " " + kurz + " ";
    f[2] = "Name " + kurz;
    f[4] = "1";
    f[5] = std::to_string(anr);
    f[6] = "2";
    f[7] = std::to_string(upz);
    f[9] = std::to_string(upzmax);
    f[11] = "-1";
    f[12] = "3";
    f[14] = full;
    if (fields >= 20)
        f[20] = std::to_string(sollUs);
    std::string s;
    // The std::string around the quote is needed, because the separator and a quote literal are
    // both plain character pointers and cannot be added.
    for (int i = 1; i <= fields; ++i)
        s += (i > 1 ? "," : "") + std::string("\"") + f[i] + "\"";
    return s;
}

// The first line's field count decides: 13 fields are refused, 16 are read with a warning and
// without target hours, 20 are read in full and silently.
TEST(UpzAsvExport, FieldCountsDecideFormatAndFields)
{
    const std::string tooFew = ParseAsvUpzExport({asvLine(13, "A", 1, 1, "")}).error;
    EXPECT_TRUE(tooFew.starts_with("Zuwenig Felder:")) << tooFew;
    EXPECT_TRUE(tooFew.ends_with("Sie verwenden vermutlich ein falsches Exportformat: die erste Zeile hat 13 Felder, der "
                                 "UPZ-Export hat mindestens 14. Die Datei wird nicht eingelesen; den UPZ-Export in der ASV neu "
                                 "erstellen."))
        << tooFew;
    // An old line has no field 20, so SollUs comes out as 0 while the row is still taken.
    const UpzReadResult old = ParseAsvUpzExport({asvLine(16, "A", 24, 27, "ja")});
    EXPECT_TRUE(old.warning.starts_with("Sie verwenden vermutlich das alte Exportformat."));
    ASSERT_EQ(old.rows.size(), 1u);
    EXPECT_EQ(old.rows[0].SollUs, 0);
    const UpzReadResult neu = ParseAsvUpzExport({asvLine(20, "A", 24, 27, "ja", 20, 3), asvLine(20, "B", 14, 27, "Ja")});
    EXPECT_TRUE(neu.warning.empty());
    ASSERT_EQ(neu.rows.size(), 2u);
    EXPECT_EQ(neu.rows[0].Kuerzel, "A");
    EXPECT_EQ(neu.rows[0].SollUs, 20);
    EXPECT_EQ(neu.rows[0].Mind, -1);
    EXPECT_TRUE(neu.rows[0].Vollzeit);
    EXPECT_FALSE(neu.rows[1].Vollzeit); // only "ja" in lower case is full time
}

// Writes real files, because the check for UTF-8 belongs to the file reader. A bad first line is
// an error and gives no rows, even though the second line is readable; a bad later line is skipped
// with a warning and the lines around it are kept.
TEST(UpzAsvExport, LinesThatAreNoUtf8AndRefusedShortNamesAreReported)
{
    struct Case {
        const char* what;
        std::vector<std::string> lines; // the file's lines, bytes as written
        std::size_t rows;
        std::string error, warning;
    };
    const std::string advice = "\rSpeichern Sie die Datei in UTF-8 oder exportieren Sie sie erneut aus der ASV.";
    const Case cases[] = {
        {"Windows-1252 from the first line on",
         {asvLine(20, "M\xFC", 24, 27, "ja"), asvLine(20, "B", 24, 27, "ja")}, 0,
         "Zeile 1 von upz.csv ist kein g\xFCltiges UTF-8 und wurde nicht gelesen. Die Datei ist vermutlich in "
         "Windows-1252 (ANSI) geschrieben." + advice,
         ""},
        {"one line in Windows-1252",
         {asvLine(20, "A", 24, 27, "ja"), asvLine(20, "B", 24, 27, "ja"), asvLine(20, "G\xF6", 24, 27, "ja")}, 2, "",
         "Zeile 3 von upz.csv ist kein g\xFCltiges UTF-8 und wurde nicht gelesen. Die Datei ist vermutlich in "
         "Windows-1252 (ANSI) geschrieben." + advice},
        {"a control character in a short name",
         {asvLine(20, "A", 24, 27, "ja"), asvLine(20, "B\x01", 24, 27, "ja")}, 1, "",
         "Zeile 2: K\xFCrzel \"B?\" enth\xE4lt an Stelle 2 ein Steuerzeichen (Code 1) und wird nicht \xFC" "bernommen. "
         "Das K\xFCrzel im anderen Programm berichtigen und neu exportieren."},
    };
    // The position in the control character message counts in the stripped short name: the
    // character is the 2nd of "B\x01", although a blank stands before the B in the file. In the
    // message itself it is shown as a question mark.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        std::string bytes;
        for (const std::string& line : c.lines)
            bytes += line + "\r\n";
        testing_support::writeFile(dir / "upz.csv", bytes);
        const UpzReadResult r = ReadAsvUpzExportFile(dir / "upz.csv");
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(r.warning, c.warning);
        ASSERT_EQ(r.rows.size(), c.rows);
        for (const UpzImportRow& row : r.rows)
            EXPECT_FALSE(row.Kuerzel.empty()) << "no row is made of a line that was lost";
    }
}

// Rows beyond the table are named with the first line left out, not dropped without a word.
TEST(UpzAsvExport, RowsBeyondTheTableAreNamedWithTheirFirstLine)
{
    std::vector<std::string> lines;
    // Three lines more than fit, to show that the warning comes once and not for each line left
    // out.
    for (std::size_t i = 1; i <= kUpzMaxRows + 3; ++i)
        lines.push_back(asvLine(20, "T" + std::to_string(i), 24, 27, "ja"));
    const UpzReadResult r = ParseAsvUpzExport(lines);
    EXPECT_EQ(r.rows.size(), kUpzMaxRows);
    // Each line makes one row, so the first line left out is the maximum plus 1. The literals are
    // split after some umlauts because a following c, b or f would be read as another digit of the
    // hex escape.
    EXPECT_EQ(r.warning, "Zeile " + std::to_string(kUpzMaxRows + 1) + ": Es werden h\xF6" "chstens " + std::to_string(kUpzMaxRows)
                             + " Lehrkr\xE4" "fte \xFC" "bernommen; diese und alle weiteren fehlen. Die Datei auf die "
                               "Lehrkr\xE4" "fte des Stundenplans beschr\xE4nken.");
}

// The file names are matched without regard to case. The second teacher's short name holds the
// byte 127, so that row is refused and the first one stays.
TEST(UpzReports, LowerCaseReportsAreFoundAndControlCharactersRefused)
{
    TempDir dir;
    Lunte l;
    l.block(1, "Huber, Eva", "Hu", "24", "", "", "", "");
    l.block(2, "Sauer, Ida", "S\x7F", "24", "", "", "", "");
    std::string text;
    for (const std::string& line : l.lines)
        text += line + "\r\n";
    testing_support::writeFile(dir / "lunte3.txt", text);
    testing_support::writeFile(dir / "Lupz.txt", "Kopf\r\n");
    const UpzReadResult r = ReadWinLdUpzReports(dir.path());
    EXPECT_EQ(r.error, "");
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.rows[0].Kuerzel, "Hu");
    EXPECT_EQ(r.warning, "Zeile 10: K\xFCrzel \"S?\" enth\xE4lt an Stelle 2 ein Steuerzeichen (Code 127) und wird nicht "
                         "\xFC" "bernommen. Das K\xFCrzel im anderen Programm berichtigen und neu exportieren.")
        << "LUPZ.TXT was found as well, so no word on the account hours";
}

// A plan with three teachers A, B and C for the transfer tests. The plan has to be declared before
// the numbers, as their initialisers add the teachers to it.
struct Transfer : ::testing::Test {
    CoupledPlan f;
    std::size_t a = f.teacher("A");
    std::size_t b = f.teacher("B");
    std::size_t c = f.teacher("C");
    TLehrer& t(std::size_t n) { return *f.plan().Lehrer[n]; }
};

// The options keep their default mode here. The report has no target hours, so SollStunden and
// SollUsNeu must survive the transfer with the values set first.
TEST_F(Transfer, WinLdModeKeepsWhatTheReportsDoNotCarry)
{
    t(a).SollStunden = 23;
    t(a).SollUsNeu = 27;
    std::vector<UpzImportRow> rows(2);
    rows[0].Kuerzel = "A";
    rows[0].UPZ = 28;
    // The report's reduction is negative while the plan keeps it positive, hence Minderung 2 from
    // -2.
    rows[0].Mind = -2;
    rows[0].Erm = 1;
    rows[0].Anr = 2;
    rows[0].ErmAnr = 3;
    rows[0].AZK = 4;
    rows[1].Kuerzel = "B";
    rows[1].UPZ = 26;
    MatchPlanTeachers(f.plan(), rows);
    ASSERT_EQ(rows[0].Planlehrer, a);
    UpzTransferOptions o;
    // Lets an obligation of 27 or 28 set bit 2 of the flags: the teacher with 28 gets it, the one
    // with 26 does not.
    o.reducibleAt27Or28 = true;
    EXPECT_EQ(TransferUpzRows(f.plan(), rows, o), 2);
    EXPECT_EQ(t(a).UPZ, 28);
    EXPECT_EQ(t(a).Minderung, 2);
    EXPECT_EQ(t(a).Ermaessigungen, 1);
    EXPECT_EQ(t(a).Anrechnungen, 2);
    EXPECT_EQ(t(a).AbzugSumme, 3);
    EXPECT_EQ(t(a).Arbeitszeitkonto, 4);
    EXPECT_TRUE(t(a).Flags & 2);
    EXPECT_EQ(t(a).SollStunden, 23);
    EXPECT_FLOAT_EQ(t(a).SollUsNeu, 27);
    EXPECT_EQ(t(b).UPZ, 26);
    EXPECT_FALSE(t(b).Flags & 2); // 26 leaves the flag as it was
}

// Takes three export rows against three teachers, of which two meet: X has no teacher and C has no
// row. Full time takes the full obligation from field 9, so A gets 27 and not 24; part time takes
// field 7, so B gets 14.
TEST_F(Transfer, AsvModeSetsFullAndPartTime)
{
    // B starts as full time, so the check for 4 below also proves that the old bit 2 is cleared
    // when bit 4 is set.
    t(b).Flags = 2;
    std::vector<UpzImportRow> rows =
        ParseAsvUpzExport({asvLine(20, "A", 24, 27, "ja", 20, 3), asvLine(20, "B", 14, 27, "nein", 0, 0),
                           asvLine(20, "X", 10, 27, "ja", 0, 0)})
            .rows;
    MatchPlanTeachers(f.plan(), rows);
    const UpzUnmatched u = CountUnmatched(f.plan(), rows);
    EXPECT_EQ(u.rowsWithoutTeacher, std::vector<std::string>{"X"});
    EXPECT_EQ(u.teachersWithoutRow, std::vector<std::string>{"C"});
    EXPECT_EQ(UpzTransferQuestion(u),
              "Hinweise:\r\r1 Lehrer des Exports existieren im Stundenplan noch nicht:\rX \rIhre Daten werden nicht "
              "\xFC" "bertragen; die Lehrkr\xE4" "fte in den Stammdaten anlegen oder ihre K\xFCrzel angleichen.\r\r"
              "F\xFCr 1 Lehrer der Stundenplandatei k\xF6nnen keine Daten aus der ASV importiert werden:\rC \rIhre Werte "
              "bleiben, wie sie sind; die K\xFCrzel im Export pr\xFC" "fen.\r\r"
              "Dennoch \xFC" "bertragen?");
    UpzTransferOptions o;
    o.mode = UpzMode::Asv;
    // Two and not three, because the row of X has no teacher number yet and is passed over.
    const int n = TransferUpzRows(f.plan(), rows, o);
    EXPECT_EQ(UpzTransferDoneMessage(n), "Die UPZ-Daten von 2 Lehrkr\xE4" "ften wurden \xFC" "bernommen.");
    EXPECT_EQ(t(a).UPZ, 27);
    EXPECT_EQ(t(a).Flags & 6, 2);
    // The target hours are written reduced: 20 less 3 gives 17.
    EXPECT_EQ(t(a).SollStunden, 17);
    EXPECT_EQ(t(b).UPZ, 14);
    EXPECT_EQ(t(b).Flags & 6, 4);
    EXPECT_EQ(t(b).SollStunden, 0);
    EXPECT_FLOAT_EQ(t(b).SollUsNeu, 27);

    // Adding the missing teacher lets its row be transferred; a selection limits the rows.
    EXPECT_EQ(AddMissingTeachers(f.plan(), rows), 1);
    // AddMissingTeachers also enters the new number in the row, so no second matching is needed
    // before the transfer.
    EXPECT_EQ(t(rows[2].Planlehrer).Name, "Name X");
    // The set holds row numbers counted from 1, so member 3 is rows[2]. The options keep a pointer
    // to it, so it has to live until the transfer is done.
    TAuswahlMenge only3{};
    IncludeSetMember(3, only3);
    o.selection = &only3;
    // A value no row would give; that it is still 1 afterwards proves that the unselected row was
    // not written.
    t(a).UPZ = 1;
    EXPECT_EQ(TransferUpzRows(f.plan(), rows, o), 1);
    EXPECT_EQ(t(rows[2].Planlehrer).UPZ, 27);
    EXPECT_EQ(t(a).UPZ, 1);
    EXPECT_TRUE(UpzTransferQuestion(CountUnmatched(f.plan(), rows)).find("C ") != std::string::npos);
}

// The row offers 20 target hours, but with the option off the plan's 9 must stay. The test before
// leaves the option at its default and gets the hours.
TEST_F(Transfer, TargetHoursOnlyWhenChosen)
{
    t(a).SollStunden = 9;
    std::vector<UpzImportRow> rows = ParseAsvUpzExport({asvLine(20, "A", 24, 27, "ja", 20, 3)}).rows;
    MatchPlanTeachers(f.plan(), rows);
    UpzTransferOptions o;
    o.mode = UpzMode::Asv;
    o.takeTargetHours = false;
    EXPECT_EQ(TransferUpzRows(f.plan(), rows, o), 1);
    EXPECT_EQ(t(a).SollStunden, 9);
}

} // namespace
