/*
 * Tests the exchange of lesson data in both directions through comma separated files with quoted
 * fields. On the way in, lines are split, checked and entered in the tables of TWinLdDaten, where
 * a lesson line refers to its class, subject, teacher and room by 1-based index; the class,
 * subject and teacher files then complete these entries. Between the directions stands the table
 * of name translations, which is kept in an ini file. On the way out, the pseudo class sets are
 * prepared first, then exclusions and merges are applied to the plan copy, and then the lines are
 * written from it.
 */
#include "exchange_admin/exchange_encoding.h"
#include "exchange_admin/winld_data.h"
#include "exchange_admin/winld_import_file.h"

#include "coupled_plan_fixture.h"
#include "plandata/coupling_rings.h"
#include "plandata/program_state.h"
#include "support/failing_file_steps.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

using namespace korva;
using namespace korva::exchange;
using testing_support::CoupledPlan;
using testing_support::TempDir;

namespace {

// A stdplan.txt line with the given fields (1-based) and all other 20 fields empty.
std::string planLine(const std::map<int, std::string>& fields)
{
    std::string line;
    // Twenty fields are written even when the later ones are empty, so a field keeps its number by
    // its position.
    for (int k = 1; k <= 20; ++k) {
        auto it = fields.find(k);
        line += (k > 1 ? "," : "") + std::string("\"") + (it == fields.end() ? "" : it->second) + "\"";
    }
    return line;
}

// Class, subject, teacher, hours as the most common line.
std::string assignment(const std::string& klasse, const std::string& fach, const std::string& lehrer,
                       const std::string& hours = "2", std::map<int, std::string> more = {})
{
    // The named values win over the same keys in more. Of the other fields the tests use 6 for the
    // coupling, 7 for the room, 8 for the lesson kind, 11 for the class key and 14 for the pupils.
    more[2] = klasse;
    more[3] = fach;
    more[4] = lehrer;
    more[5] = hours;
    return planLine(more);
}

// Gives each test fresh tables and resolves a lesson line to the names behind its indexes. The
// argument counts the lines kept, from 1, and not the lines of the input. Checks through these
// helpers also see a name that changed because the line was pointed to another entry.
struct WinLd : ::testing::Test {
    std::unique_ptr<TWinLdDaten> d = std::make_unique<TWinLdDaten>();

    std::string teacherOf(std::uint16_t line) const { return d->Lehrer[d->Zeilen[line].Lehrer].Kuerzel.str(); }
    std::string subjectOf(std::uint16_t line) const { return d->Faecher[d->Zeilen[line].Fach].Kuerzel.str(); }
    std::string classOf(std::uint16_t line) const { return d->Klassen[d->Zeilen[line].Klasse].Name.str(); }
};

// A field is what stands between an opening and a closing quote; the result is indexed from 1.
// Characters outside the quotes do not count, as the x before "c", and a text whose quote is not
// closed gives no field.
TEST(WinLdSplit, FieldsAreTheTextsBetweenQuotePairs)
{
    struct Case { std::string line; std::map<int, std::string> expected; };
    const std::vector<Case> cases = {
        {"", {}},
        {"no quotes at all", {}},
        {"\"a\",\"b\",x\"c\"", {{1, "a"}, {2, "b"}, {3, "c"}}},
        {"\"a\",\"unclosed", {{1, "a"}}},
        {"\"\",\"\",\"3\"", {{3, "3"}}},
        {"\"" + std::string(50, 'x') + "\"", {{1, std::string(40, 'x')}}},
    };
    // All 20 fields are compared and not just the expected ones, so a text that lands in a wrong
    // field is noticed. The text of 50 characters has to come back cut to 40.
    for (const Case& c : cases) {
        const auto f = SplitWinLdLine(c.line);
        for (int k = 1; k <= 20; ++k) {
            auto it = c.expected.find(k);
            EXPECT_EQ(f[k], it == c.expected.end() ? "" : it->second) << c.line << " field " << k;
        }
    }
    std::string many;
    // Five fields more than the result holds; they must be ignored without disturbing field 20.
    for (int k = 1; k <= 25; ++k)
        many += "\"" + std::to_string(k) + "\",";
    EXPECT_EQ(SplitWinLdLine(many)[20], "20");
}

// Two lines without a teacher belong to different lessons, so they share one placeholder. It
// counts as a teacher, which makes three together with the two real ones.
TEST_F(WinLd, ClassesWithoutTeachersAreCountedInTheStatusLine)
{
    ReadWinLdPlanLines(*d, {
        assignment("5a", "M", "M\xFC", "4", {{7, "R101"}}),
        assignment("5a", "D", "", "5"),
        assignment("6b", "E", "", "3"),
        assignment("6b", "Sp", "Hu", "x"),
    });
    // The hours at the end belong to the lines without a teacher: 5 + 3 = 8, not the 14 of the
    // whole input.
    EXPECT_EQ(WinLdPlanFileStatus(*d, "C:\\ld\\stdplan.txt", true),
              "C:\\ld\\stdplan.txt enth\xE4lt\r\n2 Klassen\r\n3 Lehrkr\xE4" "fte\r\n1 R\xE4ume\r\n4 F\xE4" "cher\r\n"
              "4 Unterrichtseinheiten\r\ndavon 2 ohne Lehrkraft\r\nmit 8 Wochenstunden");
    // The choice of another file reports the counts alone.
    EXPECT_EQ(WinLdPlanFileStatus(*d, "a.txt", false),
              "a.txt enth\xE4lt\r\n2 Klassen\r\n3 Lehrkr\xE4" "fte\r\n1 R\xE4ume\r\n4 F\xE4" "cher\r\n4 Unterrichtseinheiten");
    // Both lines lead to the same entry, as no other line has the same class and subject.
    EXPECT_EQ(teacherOf(2), "??1");
    EXPECT_EQ(teacherOf(3), "??1");
    EXPECT_EQ(d->Zeilen[4].Wochenstunden, 2); // not a number
    EXPECT_EQ(d->Zeilen[1].Raum, 1);
}

// A line needs a subject and either a class or a known lesson kind in field 8, from which a pseudo
// class is made. The kind is one exact character: "f" is known, "F" and "12" are not. A suffix
// such as "_2" is taken off the class name.
TEST_F(WinLd, LinesAreKeptOrSkippedByClassSubjectAndHours)
{
    struct Case { std::string line; bool kept; std::string klasse; };
    const std::vector<Case> cases = {
        {planLine({{3, "M"}, {4, "A"}, {5, "2"}, {8, "f"}}), true, "WF\xF6"},
        {planLine({{3, "M"}, {4, "A"}, {5, "2"}, {8, "3"}}), true, "WP3"},
        {planLine({{3, "M"}, {4, "A"}, {5, "2"}, {8, "n"}}), true, "WAr"},
        {planLine({{3, "M"}, {4, "A"}, {5, "2"}, {8, "F"}}), false, ""},
        {planLine({{3, "M"}, {4, "A"}, {5, "2"}, {8, "12"}}), false, ""},
        {planLine({{2, "5a"}, {4, "A"}, {5, "2"}}), false, ""},
        {assignment("7c_2", "M", "A"), true, "7c"},
        {assignment("7c", "M", "A", "-3"), false, ""},
        {assignment("7c", "M", "A", "999"), true, "7c"},
    };
    for (const Case& c : cases) {
        // The same tables serve all cases: each call starts them afresh, so the count is 1 or 0
        // and does not grow from case to case.
        ReadWinLdPlanLines(*d, {c.line});
        ASSERT_EQ(d->Zeilen.count, c.kept ? 1 : 0) << c.line;
        if (c.kept) {
            EXPECT_EQ(classOf(1), c.klasse) << c.line;
        }
    }
    EXPECT_EQ(d->Zeilen[1].Wochenstunden, 255); // too many hours are kept at the most the line holds
    // A line of 0 hours leaves its names in the tables but is no lesson line.
    ReadWinLdPlanLines(*d, {assignment("8a", "Ch", "Xy", "0", {{6, "K1"}, {7, "R2"}})});
    // Hours of 0 differ from negative hours in the messages too: the line is left out as a lesson,
    // but its names have already been entered, as the counts below show.
    EXPECT_EQ(d->Zeilen.count, 0);
    EXPECT_EQ(d->Klassen.count, 1);
    EXPECT_EQ(d->Lehrer.count, 1);
    EXPECT_EQ(d->Kopplungen.count, 1);
    EXPECT_EQ(d->Raeume.count, 1);
}

TEST_F(WinLd, EveryLessonKindWithoutAClassHasItsPseudoClass)
{
    // Several kinds may share one class: f, g and h lead to the same name, and so do n and a. The
    // digits 1 to 7 give WP with that digit; 0 and 8 are tried as the neighbours on both sides,
    // and 11 shows that the first digit alone is not enough.
    struct Case { const char* kind; const char* klasse; } const cases[] = {
        {"1", "WP1"}, {"2", "WP2"}, {"3", "WP3"}, {"4", "WP4"}, {"5", "WP5"}, {"6", "WP6"}, {"7", "WP7"},
        {"w", "Wku"}, {"e", "WEr"}, {"f", "WF\xF6"}, {"g", "WF\xF6"}, {"h", "WF\xF6"}, {"n", "WAr"}, {"a", "WAr"},
        // beyond the ends and unknown kinds: no lesson line
        {"0", nullptr}, {"8", nullptr}, {"", nullptr}, {"11", nullptr}, {"W", nullptr}, {"b", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Field 2 stays empty, because the kind is asked for only when the class is absent in
        // these cases.
        ReadWinLdPlanLines(*d, {planLine({{3, "M"}, {4, "A"}, {5, "2"}, {8, c.kind}})});
        ASSERT_EQ(d->Zeilen.count, c.klasse ? 1 : 0);
        if (c.klasse) {
            EXPECT_EQ(classOf(1), c.klasse);
        }
    }
}

// A full table of the file keeps the lines that need a new entry out and says so once, at the
// first such line, instead of dropping them without a word.
TEST_F(WinLd, AFullTableIsNamedOnceAtItsFirstLineLeftOut)
{
    struct Case {
        const char* what;
        std::size_t max;
        // Makes a line that brings one new entry of the table under test while its other names
        // stay the same, so that no other table fills up first.
        std::function<std::string(std::size_t)> line; // the line for entry n
        std::string entry, plural;
    };
    const Case cases[] = {
        {"classes", kWinLdMaxKlassen, [](std::size_t n) { return assignment("K" + std::to_string(n), "M", "Ab", "2"); },
         "die Klasse K", "Klassen"},
        {"teachers", kWinLdMaxLehrer, [](std::size_t n) { return assignment("5a", "M", "L" + std::to_string(n), "2"); },
         "die Lehrkraft L", "Lehrkr\xE4" "fte"},
        {"rooms", kWinLdMaxRaeume,
         [](std::size_t n) { return assignment("5a", "M", "Ab", "2", {{7, "R" + std::to_string(n)}}); }, "den Raum R",
         "R\xE4ume"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> lines;
        // Three entries more than fit. The exact comparison below then fails if the message is
        // repeated for the second or third of them.
        for (std::size_t n = 1; n <= c.max + 3; ++n)
            lines.push_back(c.line(n));
        ReadWinLdPlanLines(*d, lines);
        // As each line brings one entry, the number of the first line left out is also the number
        // in the name of the first entry without a place; the expected text uses it for both.
        const std::string first = std::to_string(c.max + 1);
        EXPECT_EQ(d->Meldungen, (std::vector<std::string>{
                                    "Zeile " + first + ": Kein Platz f\xFCr " + c.entry + first + ": es gibt h\xF6" "chstens "
                                    + std::to_string(c.max) + " " + c.plural + "; diese und alle weiteren Zeilen, die neue "
                                    + c.plural + " nennen, werden nicht \xFC" "bernommen. Den Export in WinLD auf die Klassen des "
                                    "Stundenplans beschr\xE4nken."}));
    }
}

// Separates what is corrected from what is refused. Too many hours or pupils are set to 255 and
// the line stays; negative hours or a control character in a name cost the whole line. Either way
// one message says which line it was and what became of it.
TEST_F(WinLd, ClampedValuesAndControlCharactersAreReported)
{
    using namespace std::string_literals;
    struct Case {
        const char* what;
        std::string line;
        int kept;
        int hours;
        std::string message;
    };
    // The name with the NUL needs the s suffix: it takes the length from the literal and keeps all
    // three characters, whereas a plain character pointer would end at the NUL and give "A".
    const Case cases[] = {
        {"hours above 255", assignment("5a", "M", "Ab", "300"), 1, 255,
         "Zeile 1: Wochenstunden \"300\" sind mehr als 255; stattdessen gelten 255. Die Stundenzahl in WinLD berichtigen."},
        {"negative hours", assignment("5a", "M", "Ab", "-2"), 0, 0,
         "Zeile 1: Wochenstunden \"-2\" sind negativ; die Zeile wird nicht \xFC" "bernommen. Die Stundenzahl in WinLD "
         "berichtigen."},
        {"more pupils than a unit holds", assignment("5a", "M", "Ab", "4", {{14, "300"}}), 1, 4,
         "Zeile 1: Sch\xFClerzahl \"300\" ist gr\xF6\xDF" "er als 255; die Unterrichtseinheit erh\xE4lt 255. Die Gruppe in "
         "WinLD teilen, wenn die Zahl stimmt."},
        {"a NUL in the teacher", assignment("5a", "M", "A\0b"s), 0, 0,
         "Zeile 1: Lehrkraft \"A?b\" enth\xE4lt an Stelle 2 ein Steuerzeichen (Code 0); die Zeile wird nicht "
         "\xFC" "bernommen. Den Namen in WinLD berichtigen und neu exportieren."},
        {"a tab in the room", assignment("5a", "M", "Ab", "2", {{7, "R\t1"}}), 0, 0,
         "Zeile 1: Raum \"R?1\" enth\xE4lt an Stelle 2 ein Steuerzeichen (Code 9); die Zeile wird nicht \xFC" "bernommen. "
         "Den Namen in WinLD berichtigen und neu exportieren."},
        {"a plain line", assignment("5a", "M", "Ab", "4"), 1, 4, ""},
    };
    // The cases run on the same tables, so the comparison of the messages also shows that a new
    // reading drops those of the one before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReadWinLdPlanLines(*d, {c.line});
        ASSERT_EQ(d->Zeilen.count, c.kept);
        // A refused line has no entry to look at, so its 0 hours in the table of cases are not
        // compared.
        if (c.kept) {
            EXPECT_EQ(d->Zeilen[1].Wochenstunden, c.hours);
        }
        EXPECT_EQ(d->Meldungen, c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
        // A refused line must not leave its name behind either, so the tables are searched as well
        // and not just the lesson lines counted.
        for (std::uint16_t t = 1; t <= d->Lehrer.count; ++t)
            EXPECT_EQ(FindControlCharacter(d->Lehrer[t].Kuerzel.view()), std::string_view::npos);
        for (std::uint16_t r = 1; r <= d->Raeume.count; ++r)
            EXPECT_EQ(FindControlCharacter(d->Raeume[r].Kuerzel.view()), std::string_view::npos);
    }
    // The teacher file goes through the same check. Its second line is refused although new
    // teachers may be added, so the count stays 1; the line number counts within the teacher
    // lines.
    ReadWinLdPlanLines(*d, {assignment("5a", "M", "Ab")});
    ReadWinLdTeacherLines(*d, {"\"Ab\",\"Eva\",\"Abel\"", "\"X\x1B\",\"Xaver\",\"Esc\""}, true);
    EXPECT_EQ(d->Lehrer.count, 1);
    EXPECT_EQ(d->Meldungen, std::vector<std::string>{"Zeile 2: Lehrerk\xFCrzel \"X?\" enth\xE4lt an Stelle 2 ein "
                                                     "Steuerzeichen (Code 27); die Zeile wird nicht \xFC" "bernommen. Den Namen "
                                                     "in WinLD berichtigen und neu exportieren."});
}

TEST_F(WinLd, PlaceholderTeachersAreSplitOnEveryLine)
{
    ReadWinLdPlanLines(*d, {
        assignment("5a", "M", ""),
        assignment("5a", "M", ""),
        assignment("5b", "D", "Hu"),
        // After a line with a real teacher the pass still splits the next placeholders.
        assignment("6b", "E", ""),
        assignment("6b", "E", ""),
        assignment("6b", "E", ""),
    });
    EXPECT_EQ(teacherOf(1), "??1");
    EXPECT_EQ(teacherOf(2), "??2");
    EXPECT_EQ(teacherOf(4), "??1");
    EXPECT_EQ(teacherOf(5), "??2");
    EXPECT_EQ(teacherOf(6), "??3");
    EXPECT_EQ(subjectOf(5), "E"); // the teachers differ now, the subject stays
}

// Equal lines with a real teacher are told apart by the subject. The first keeps its name; a later
// one gets at most three letters of it and its number, so "Mathe" becomes Mat2 and Mat3 while "D"
// becomes D2.
TEST_F(WinLd, RepeatedAssignmentsGetSubjectsOfTheirOwn)
{
    ReadWinLdPlanLines(*d, {assignment("5a", "Mathe", "A"), assignment("5a", "Mathe", "A"),
                            assignment("5a", "Mathe", "A"), assignment("5a", "D", "A"), assignment("5a", "D", "A")});
    // The subject file comes after the plan lines, because it fills in entries that are already
    // there. Its field 1 is the short name, 2 the long one and 4 the code; with false as the last
    // argument an unknown subject would not be added.
    ReadWinLdSubjectLines(*d, {planLine({{1, "Mathe"}, {2, "Mathematik"}, {4, "GYM"}})}, false);
    EXPECT_EQ(subjectOf(1), "Mathe");
    EXPECT_EQ(subjectOf(2), "Mat2");
    EXPECT_EQ(subjectOf(3), "Mat3");
    EXPECT_EQ(subjectOf(5), "D2");
    EXPECT_EQ(d->Faecher[1].Langname, "Mathematik");
    EXPECT_EQ(d->Faecher[1].Code, "GYM");
}

// Lines of one class with different keys in field 11 become classes of their own. The last key
// keeps the plain name and the earlier ones get a suffix with a number; a long name is shortened
// for it, so 10abc gives 10a_1.
TEST_F(WinLd, ClassKeysMakeClassesAndTheClassFileFindsThem)
{
    ReadWinLdPlanLines(*d, {
        assignment("5a", "M", "A", "2", {{11, "x"}}),
        assignment("5a", "D", "A", "2", {{11, "y"}}),
        assignment("7b", "M", "A", "2", {{11, "1"}}),
        assignment("7b", "D", "A", "2", {{11, "2"}}),
        assignment("7b", "E", "A", "2", {{11, "3"}}),
        assignment("10abc", "M", "A", "2", {{11, "1"}}),
        assignment("10abc", "D", "A", "2", {{11, "2"}}),
    });
    std::vector<std::string> names;
    for (std::uint16_t i = 1; i <= d->Klassen.count; ++i)
        names.push_back(d->Klassen[i].Name.str());
    EXPECT_EQ(names, (std::vector<std::string>{"5a_1", "5a", "7b_1", "7b__2", "7b", "10a_1", "10abc"}));

    // Reads a smaller set again, so that the indexes 1 to 5 used below are known. The renaming
    // that follows leaves 5a with a plain class beside its split one, and 7b with split classes
    // alone.
    ReadWinLdPlanLines(*d, {assignment("5a", "M", "A", "2", {{11, "x"}}), assignment("5a", "D", "A", "2", {{11, "y"}}),
                            assignment("7b", "M", "A", "2", {{11, "1"}}), assignment("7b", "D", "A", "2", {{11, "2"}}),
                            assignment("7b", "E", "A", "2", {{11, "3"}})});
    // Now 5a_1, 5a, 7b_1, 7b__2, 7b: rename the last 7b away to leave only split classes.
    d->Klassen[5].Name = "7c";
    // Field 1 is looked for as a plain class name first. For 5a that finds entry 2, so entry 1
    // stays empty; 7b has no plain entry any more, so both of its split classes, 3 and 4, are
    // filled.
    ReadWinLdClassLines(*d, {planLine({{1, "5a"}, {2, "Le1"}, {3, "Le2"}, {4, "4711"}, {5, "c2"}, {6, "R5"}}),
                             planLine({{1, "7b"}, {2, "Hu"}, {6, "R7"}}),
                             planLine({{1, "9z"}, {2, "Neu"}})},
                        false);
    EXPECT_EQ(d->Klassen[2].Klassenleiter1, "Le1");
    EXPECT_EQ(d->Klassen[2].Code1, "4711");
    EXPECT_EQ(d->Klassen[2].Code2, "c2");
    EXPECT_EQ(d->Klassen[2].Klassenraum, "R5");
    // The class room was not in the lesson lines. That the number is not 0 shows that the room was
    // entered in the room table and linked.
    EXPECT_NE(d->Klassen[2].Raumnummer, 0);
    EXPECT_TRUE(d->Klassen[1].Klassenleiter1.empty());
    EXPECT_EQ(d->Klassen[3].Klassenleiter1, "Hu");
    EXPECT_EQ(d->Klassen[4].Klassenleiter1, "Hu");
    EXPECT_EQ(d->Klassen.count, 5); // 9z is not added without addNew
    // The same unknown class again, now with leave to add it: it is appended as entry 6 and takes
    // the data of its line.
    ReadWinLdClassLines(*d, {planLine({{1, "9z"}, {2, "Neu"}})}, true);
    EXPECT_EQ(d->Klassen.count, 6);
    EXPECT_EQ(d->Klassen[6].Klassenleiter1, "Neu");
}

// The full name is put together from title, first name and last name, which are fields 5, 2 and 3.
// Without a title no blank may be left in front. As with classes, an unknown teacher is added only
// when the last argument allows it.
TEST_F(WinLd, TeacherFileBuildsFullNames)
{
    ReadWinLdPlanLines(*d, {assignment("5a", "M", "Mue")});
    ReadWinLdTeacherLines(*d, {planLine({{1, "Mue"}, {2, "Hans"}, {3, "M\xFCller"}, {5, "Dr."}}),
                               planLine({{1, "Neu"}, {2, "Eva"}, {3, "Neu"}})},
                          false);
    EXPECT_EQ(d->Lehrer[1].Name, "Dr. Hans M\xFCller");
    EXPECT_EQ(d->Lehrer.count, 1);
    ReadWinLdTeacherLines(*d, {planLine({{1, "Neu"}, {2, "Eva"}, {3, "Neu"}})}, true);
    EXPECT_EQ(d->Lehrer.count, 2);
    EXPECT_EQ(d->Lehrer[2].Name, "Eva Neu");
}

TEST_F(WinLd, TablesRefuseBeyondTheirCapacity)
{
    std::vector<std::string> lines;
    // Goes through 400 subjects for each of the teachers T0 to T5, so no pair of subject and
    // teacher comes twice. Otherwise the renaming of repeated lines would mix with the limit on
    // the lines.
    for (int i = 0; i < 2050; ++i)
        lines.push_back(assignment("5a", "S" + std::to_string(i % 400), "T" + std::to_string(i / 400)));
    ReadWinLdPlanLines(*d, lines);
    EXPECT_EQ(d->Zeilen.count, kWinLdMaxZeilen);
    // A name longer than its field finds the entry it made instead of adding one each time.
    ReadWinLdPlanLines(*d, {assignment("5a", "Mathematik", "A"), assignment("5b", "Mathematik", "A")});
    EXPECT_EQ(d->Faecher.count, 1);
}

// An empty path and an absent file are refused alike. The file written afterwards has no line end
// behind its last line, which still has to be read.
TEST_F(WinLd, FilesThatCannotBeReadReturnFalse)
{
    TempDir dir;
    EXPECT_FALSE(ReadWinLdPlanFile(*d, ""));
    EXPECT_FALSE(ReadWinLdPlanFile(*d, dir / "missing.txt"));
    EXPECT_FALSE(ReadWinLdTeacherFile(*d, dir / "missing.txt", true));
    testing_support::writeFile(dir / "stdplan.txt", assignment("5a", "M", "M\xFC") + "\r\n" + assignment("5b", "D", "X"));
    ASSERT_TRUE(ReadWinLdPlanFile(*d, dir / "stdplan.txt"));
    EXPECT_EQ(d->Zeilen.count, 2);
    EXPECT_EQ(teacherOf(1), "M\xFC");
}

// A file cut while it was copied ends inside a quoted field: the line is named with its file,
// whichever of the four files it is, and the whole lines before it are read as they stand.
TEST_F(WinLd, ALineCutInAFieldIsNamedWithItsFile)
{
    TempDir dir;
    const std::string cutPlan = assignment("5b", "D", "Cd").substr(0, 14); // ends after the quote opening field 4
    // Couples each of the four files with its reader, so the check below is the same for all. The
    // generic lambdas bring the readers, of which three take a flag as well, to one signature.
    struct Case {
        const char* file;
        std::string text;
        std::function<bool(TWinLdDaten&, const std::filesystem::path&)> read;
        int line;
    } const cases[] = {
        {"stdplan.txt", assignment("5a", "M", "Ab") + "\r\n" + cutPlan, [](auto& data, auto& p) { return ReadWinLdPlanFile(data, p); }, 2},
        {"stdlehr.txt", "\"Ab\",\"Eva\",\"Abel\"\r\n\"Cd\",\"Cle", [](auto& data, auto& p) { return ReadWinLdTeacherFile(data, p, true); }, 2},
        {"stdfach.txt", "\"M\",\"Mathemat", [](auto& data, auto& p) { return ReadWinLdSubjectFile(data, p, true); }, 1},
        {"stdklas.txt", "\"5a\",\"5\"\r\n\"5b\",\"5\"\r\n\"5c", [](auto& data, auto& p) { return ReadWinLdClassFile(data, p, true); }, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Fresh tables for each file, since the readers add to what is there and old messages
        // could hide that one is missing.
        auto data = std::make_unique<TWinLdDaten>();
        testing_support::writeFile(dir / c.file, c.text);
        // A cut line is no reason to refuse the file, not even when it is its only line, as in the
        // subject file. The reader returns true and leaves the finding in the messages.
        ASSERT_TRUE(c.read(*data, dir / c.file));
        const std::string named = std::string(c.file) + ", Zeile " + std::to_string(c.line) + ": die Zeile ist mitten in "
                                  "einem Feld abgeschnitten";
        // Searches all messages for the beginning of the text, so the advice behind it and further
        // messages on the same line may vary.
        EXPECT_TRUE(std::any_of(data->Meldungen.begin(), data->Meldungen.end(),
                                [&](const std::string& m) { return m.starts_with(named); }))
            << (data->Meldungen.empty() ? std::string("(nothing said)") : data->Meldungen.front());
    }
    // A whole file says nothing of the kind.
    auto whole = std::make_unique<TWinLdDaten>();
    // The same two lessons with both lines complete; the file name is the one used before, so the
    // shorter content is replaced.
    testing_support::writeFile(dir / "stdplan.txt", assignment("5a", "M", "Ab") + "\r\n" + assignment("5b", "D", "Cd") + "\r\n");
    ASSERT_TRUE(ReadWinLdPlanFile(*whole, dir / "stdplan.txt"));
    EXPECT_EQ(whole->Zeilen.count, 2);
    EXPECT_TRUE(whole->Meldungen.empty());
}

TEST_F(WinLd, RepeatedLinesWithoutAFreeNameStopWithAMessage)
{
    // Four-letter subjects are renamed Inf2 .. Inf99; the 101st equal line has no name left.
    std::vector<std::string> lines(400, assignment("5a", "Info", "A"));
    // The first line keeps "Info" and line n becomes Inf with n up to 99. From the hundredth on
    // the numbers are used up, and that line keeps the original name.
    ReadWinLdPlanLines(*d, lines);
    EXPECT_EQ(d->Zeilen.count, 400);
    EXPECT_EQ(subjectOf(99), "Inf99");
    EXPECT_EQ(subjectOf(100), "Info");
    // One message stands for all the lines without a new name, and none of the 400 lines is lost
    // for it.
    ASSERT_EQ(d->Meldungen.size(), 1u);
    EXPECT_NE(d->Meldungen[0].find("Kein freier Fachname mehr"), std::string::npos) << d->Meldungen[0];
    EXPECT_NE(d->Meldungen[0].find("Inf2 bis Inf99"), std::string::npos) << d->Meldungen[0];

    // Placeholder teachers end with the teacher table.
    lines.assign(300, assignment("5b", "M", ""));
    ReadWinLdPlanLines(*d, lines);
    // Placeholders alone fill the teacher table here, so the one numbered just above the capacity
    // is the first without a place, and the message has to name it.
    EXPECT_EQ(d->Lehrer.count, kWinLdMaxLehrer);
    bool told = false;
    for (const std::string& m : d->Meldungen)
        told = told || m.find("Kein Platz f\xFCr die Lehrkraft ??251") != std::string::npos;
    EXPECT_TRUE(told);
}

TEST_F(WinLd, AFullSubjectTableEndsTheRenamingWithAMessage)
{
    std::vector<std::string> lines;
    // Leaves exactly one place free, as the loop ends one below the maximum. The first M takes it,
    // so the repeated M needs a new subject M2 for which there is no room.
    for (std::size_t i = 1; i < kWinLdMaxFaecher; ++i)
        lines.push_back(assignment("5a", "S" + std::to_string(i), "A"));
    lines.push_back(assignment("5a", "M", "A"));
    lines.push_back(assignment("5a", "M", "A"));
    lines.push_back(assignment("5a", "M", "A"));
    ReadWinLdPlanLines(*d, lines);
    EXPECT_EQ(d->Faecher.count, kWinLdMaxFaecher);
    ASSERT_FALSE(d->Meldungen.empty());
    // The last message is the one looked at, because the renaming runs after the lines were
    // entered.
    EXPECT_NE(d->Meldungen.back().find("Kein Platz f\xFCr das Fach M2"), std::string::npos) << d->Meldungen.back();
}

// A wrong file must be recognised before anything is cleared: after each refusal the one lesson
// and the one teacher of the good file are still there. The web page and the picture contain
// quoted texts, so quotes alone do not make a file acceptable.
TEST_F(WinLd, FilesOfAnotherKindAreRefusedAndKeepTheTables)
{
    TempDir dir;
    testing_support::writeFile(dir / "stdplan.txt", assignment("5a", "M", "A") + "\r\n");
    ASSERT_TRUE(ReadWinLdPlanFile(*d, dir / "stdplan.txt"));
    struct Case { const char* name; std::string content; };
    const std::vector<Case> cases = {
        {"seite.txt", "<!DOCTYPE html>\n<html lang=\"de\">\n<head><meta charset=\"utf-8\"><title>x</title></head>\n"
                      "<body><a href=\"a.html\" class=\"b\" id=\"c\">Link</a></body></html>\n"},
        {"bild.txt", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\x10", 24) + "\"x\",\"y\""},
        {"leer.txt", ""},
    };
    for (const Case& c : cases) {
        testing_support::writeFile(dir / c.name, c.content);
        EXPECT_FALSE(ReadWinLdPlanFile(*d, dir / c.name)) << c.name;
        // Lesefehler holds the reason for the refusal and names the kind of file that was
        // expected, here that of the plan reader called just before.
        EXPECT_NE(d->Lesefehler.find("ist keine WinLD-Exportdatei (stdplan.txt)"), std::string::npos) << c.name;
        EXPECT_FALSE(ReadWinLdTeacherFile(*d, dir / c.name, true)) << c.name;
        EXPECT_EQ(d->Zeilen.count, 1) << c.name;
        EXPECT_EQ(d->Lehrer.count, 1) << c.name;
    }
}

// ---- identifier table ----

struct NameMap : WinLd {
    // Adds a plan and a folder to the tables, since translations are checked against the plan's
    // own names and stored in a file.
    CoupledPlan f;
    TempDir dir;

    void add(const std::string& winld, const std::string& plan, std::uint8_t kind)
    {
        // append() gives the index of the new entry, which is then filled field by field. The plan
        // number is not set here; reading the file against a plan finds it.
        const std::uint16_t n = d->Bezeichner.append();
        d->Bezeichner[n].WinLdName = winld;
        d->Bezeichner[n].Planname = plan;
        d->Bezeichner[n].Art = kind;
    }
};

// Writing replaces the sections of the import and must leave the others alone, both the export
// section and one the program does not know. Reading then gives back what was written, with the
// names brought to the plan's spelling.
TEST_F(NameMap, ImportSectionsRoundTripAndKeepTheRestOfTheFile)
{
    f.teacher("Mue");
    testing_support::writeFile(dir / "vergleich.ini", "[Klassen_exp]\r\n5a=05a\r\n[Eigenes]\r\nx=1\r\n");
    add("M\xFC", "mue", kWinLdLehrer);
    add("5A", "5a", kWinLdKlassen);
    add("D", "D", kWinLdFaecher);      // equal names are implied and not written
    add("R1", "", kWinLdRaeume);       // an open translation
    // Four entries are in the table but three reach the file: a name that is equal on both sides
    // says nothing new, while an empty plan name is kept as an open question.
    ASSERT_TRUE(WriteWinLdNameMap(*d, dir / "vergleich.ini"));
    const std::string text = testing_support::readFile(dir / "vergleich.ini");
    EXPECT_NE(text.find("[Klassen_exp]\r\n5a=05a"), std::string::npos);
    EXPECT_NE(text.find("[Eigenes]\r\nx=1"), std::string::npos);
    EXPECT_NE(text.find("[Klassen]\r\n5A=5a\r\n"), std::string::npos);
    EXPECT_NE(text.find("[Lehrer]\r\nM\xFC=mue\r\n"), std::string::npos);
    EXPECT_NE(text.find("[R\xE4ume]\r\nR1=\r\n"), std::string::npos);
    EXPECT_EQ(text.find("D=D"), std::string::npos);

    auto back = std::make_unique<TWinLdDaten>();
    // With the case setting off the file's "mue" finds the plan's teacher Mue.
    const bool savedCase = programState().Grossklein;
    // Puts the setting back right after the reading, because it belongs to the shared program
    // state and would change later tests.
    programState().Grossklein = false;
    ASSERT_TRUE(ReadWinLdNameMap(f.plan(), *back, dir / "vergleich.ini"));
    programState().Grossklein = savedCase;
    ASSERT_EQ(back->Bezeichner.count, 3);
    // The plan's own writing of the teacher replaces the file's, and its number is kept.
    const std::uint16_t t = FindWinLdMapEntry(*back, "M\xFC", kWinLdLehrer);
    ASSERT_NE(t, 0);
    EXPECT_EQ(back->Bezeichner[t].Planname, "Mue");
    EXPECT_EQ(back->Bezeichner[t].Nummer, 1);
    EXPECT_EQ(TranslateWinLdName(*back, "M\xFC", kWinLdLehrer), "Mue");
    EXPECT_EQ(TranslateWinLdName(*back, "R1", kWinLdRaeume), "R1"); // empty plan name is passed over
    EXPECT_EQ(TranslateWinLdName(*back, "M\xFC", kWinLdKlassen), "M\xFC");
    // Neither the added 16 nor the other letter case changes the result: both calls lead to the
    // same entry.
    EXPECT_EQ(FindWinLdMapEntry(*back, "5a", kWinLdKlassen + 16), FindWinLdMapEntry(*back, "5A", kWinLdKlassen));
    EXPECT_EQ(FindWinLdMapEntry(*back, "", kWinLdKlassen), 0);

    // The identity entry comes back only by completing the table from the import.
    back->Faecher.count = 1;
    // The subject D was dropped in writing, so the table read back does not have it. Completing
    // adds an entry for an imported name that has none.
    back->Faecher[1].Kuerzel = "D";
    CompleteWinLdNameMap(*back);
    EXPECT_NE(FindWinLdMapEntry(*back, "D", kWinLdFaecher), 0);
}

// The export section is written the other way round, plan name first: the entry with 05a for the
// plan's 5a gives "5a=05a". Reading has to put both names back into their own fields.
TEST_F(NameMap, ExportSectionsAndPlanNames)
{
    f.klasse("5a", 5);
    f.teacher("Mue");
    add("05a", "5a", kWinLdKlassen);
    ASSERT_TRUE(WriteWinLdExportNameMap(*d, dir / "v.ini"));
    EXPECT_EQ(testing_support::readFile(dir / "v.ini"), "[Klassen_exp]\r\n5a=05a\r\n");
    auto back = std::make_unique<TWinLdDaten>();
    back->Lehrer.count = 1;
    back->Lehrer[1].Kuerzel = "Mue";
    ASSERT_TRUE(ReadWinLdExportNameMap(*back, dir / "v.ini"));
    AddPlanNamesToExportMap(f.plan(), *back);
    // The class was already translated by the file and is not added a second time; the teacher is
    // new and comes behind it with the plan number.
    ASSERT_EQ(back->Bezeichner.count, 2);
    EXPECT_EQ(back->Bezeichner[1].WinLdName, "05a");
    EXPECT_EQ(back->Bezeichner[2].Planname, "Mue");
    EXPECT_EQ(back->Bezeichner[2].Nummer, 1);
    EXPECT_FALSE(ReadWinLdExportNameMap(*back, dir / "none.ini"));
}

// The error has to reach the caller as a text, and the old file must keep its content to the byte.
TEST_F(NameMap, AFailedWriteIsReportedAndLeavesTheFile)
{
    testing_support::writeFile(dir / "vergleich.ini", "[Klassen]\r\na=b\r\n");
    add("x", "y", kWinLdKlassen);
    std::string error;
    {
        // File steps fail as long as this object lives. The inner block ends that before the file
        // is read back for the comparison.
        testing_support::FailingFileSteps failing(0);
        EXPECT_FALSE(WriteWinLdNameMap(*d, dir / "vergleich.ini", &error));
    }
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(testing_support::readFile(dir / "vergleich.ini"), "[Klassen]\r\na=b\r\n");
}

// ---- the import file ----

struct ExportFile : ::testing::Test {
    // The plan, the translation table and the export state are what the writing functions take
    // together; each test fills them anew.
    CoupledPlan f;
    std::unique_ptr<TWinLdDaten> d = std::make_unique<TWinLdDaten>();
    WinLdExportState state;

    // Sets number and type of the first school and the classes that belong to it. A class outside
    // this set is exported with the values of the second school.
    void school1(std::string number, std::string type, std::initializer_list<std::size_t> classes)
    {
        state.Schulen.Schule1 = {std::move(number), std::move(type)};
        for (std::size_t k : classes)
            IncludeSetMember(k, state.Schulen.KlassenSchule1);
    }
};

TEST_F(ExportFile, ALineCarriesEveryField)
{
    const std::size_t b7 = f.klasse("7b", 7);
    const std::size_t m = f.subject("M");
    const std::size_t mue = f.teacher("M\xFC");
    // Eleven filler units, so that the unit under test gets number 12. The line then shows the
    // padding to six digits, "000012".
    for (int i = 0; i < 11; ++i)
        f.unit(mue, b7, f.subject("F" + std::to_string(i)), 1);
    const std::size_t u = f.unit(mue, b7, m, 4);
    ASSERT_EQ(u, 12u);
    f.plan().Einheiten[u]->Schuelerzahl = 27;
    school1("4711", "GYM", {b7});
    // Has to come before the lines are built, as it sorts units of pseudo classes into the
    // selection sets of the state.
    PrepareWinLdPseudoClassSets(f.plan(), state);
    // The year 7 appears twice: as the band code 3 for this school type and as the two-digit year
    // "07". The hours also stand twice, plain as "4" and with four decimals.
    EXPECT_EQ(BuildWinLdExportLine(f.plan(), *d, state, u),
              "\"000012\",\"7b\",\"M\",\"M\xFC\",\"4\",\"\",\"\",\"3\",\"07\",\"4711\",\"GYM\",\"4.0000\",\"\",\"27\"");
    // Unit number 0 stands for no unit and gives an empty line.
    EXPECT_EQ(BuildWinLdExportLine(f.plan(), *d, state, 0), "");

    // Names go out under the WinLD name of the export table; a coupled unit names its coupling.
    const std::size_t other = f.unit(f.teacher("Hu"), b7, m, 2);
    const std::uint16_t k = f.couple({u, other});
    SetCouplingName(f.plan(), k, "7bM");
    const std::uint16_t n = d->Bezeichner.append();
    d->Bezeichner[n].Planname = "7b";
    d->Bezeichner[n].WinLdName = "07B";
    d->Bezeichner[n].Art = kWinLdKlassen;
    // Splitting the line again lets the test look at single fields; the translated class and the
    // coupling were empty or different before.
    const auto fields = SplitWinLdLine(BuildWinLdExportLine(f.plan(), *d, state, u));
    EXPECT_EQ(fields[2], "07B");
    EXPECT_EQ(fields[6], "7bM");
}

// The code in field 8 depends on the type of school and the year. The cases sit at the edges of
// the bands: RS_ has a code at 5 but none at 4 or 11, and the type is compared with its case, so
// "gym" gives none. VSF falls back to 5 for years such as 0 and 14.
TEST_F(ExportFile, LessonKindCodesFollowSchoolTypeAndYear)
{
    struct Case { std::string type; int year; std::string code; };
    const std::vector<Case> cases = {
        {"GYM", 1, "1"}, {"GYM", 6, "2"}, {"GYM", 9, "3"}, {"GYM", 10, "4"}, {"GYM", 11, "5"}, {"GYM", 13, "6"},
        {"GYM", 0, ""}, {"gym", 7, ""}, {"RS_", 4, ""}, {"RS_", 5, "2"}, {"RS_", 11, ""}, {"VS_", 3, "1"},
        {"VS_", 10, "4"}, {"FOS", 11, "1"}, {"FOS", 12, "2"}, {"FOS", 13, ""}, {"VSF", 10, "3"}, {"VSF", 0, "5"},
        {"VSF", 14, "5"}, {"", 7, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WinLdGradeBandCode(c.type, c.year), c.code) << c.type << " " << c.year;

    // A special-lesson class of year 0 writes no class and the unit's own code.
    const std::size_t wp3 = f.klasse("WP3", 0);
    const std::size_t a5 = f.klasse("5a", 5);
    const std::size_t t = f.teacher("A");
    const std::size_t u1 = f.unit(t, wp3, f.subject("Inf"), 2);
    const std::size_t u2 = f.unit(t, a5, f.subject("D"), 0);
    // Puts the unit of class WP3 into selection 3, the set of its pseudo class. The unit's code
    // below is then set by the caller and not by this step.
    PrepareWinLdPseudoClassSets(f.plan(), state);
    EXPECT_TRUE(IsSetMember(u1, state.Auswahl[3].Einheiten));
    state.Einheitencodes[u1] = WinLdKindSymbol(3);
    // Classes outside school 1 take school 2's values, empty ones too.
    state.Schulen.Schule2 = {"", "RS_"};
    const auto f1 = SplitWinLdLine(BuildWinLdExportLine(f.plan(), *d, state, u1));
    EXPECT_EQ(f1[2], "");
    EXPECT_EQ(f1[8], "3");
    EXPECT_EQ(f1[9], "00");
    // This class belongs to no first school, so the type RS_ with year 5 gives the code 2. The
    // school number goes out empty, as the second school has none, and is not taken from the
    // first.
    const auto f2 = SplitWinLdLine(BuildWinLdExportLine(f.plan(), *d, state, u2));
    EXPECT_EQ(f2[5], "0");
    EXPECT_EQ(f2[12], "0.0000");
    EXPECT_EQ(f2[8], "2");
    EXPECT_EQ(f2[10], "");
    EXPECT_EQ(f2[11], "RS_");
}

// Four units go in and two come out: one is excluded and two are merged into the first of them.
// The preview text and the file are then compared to the byte, since both have to show the same
// prepared plan.
TEST_F(ExportFile, PreparationExcludesAndMergesOnceAndTheFileMatchesThePreview)
{
    const std::size_t a7 = f.klasse("7a", 7);
    const std::size_t mue = f.teacher("M\xFC");
    const std::size_t ph = f.subject("Ph");
    const std::size_t phu = f.subject("Ph\xDC");
    const std::size_t u1 = f.unit(mue, a7, ph, 2);
    const std::size_t gone = f.unit(mue, a7, f.subject("Mu"), 1);
    const std::size_t u3 = f.unit(mue, a7, phu, 3);
    const std::size_t u4 = f.unit(f.teacher("Hu"), a7, f.subject("E"), 4);
    PrepareWinLdPseudoClassSets(f.plan(), state);
    state.Einheitencodes[u4] = "w";
    // Selection 0 is the set of units to leave out; the sets behind it belong to the lesson kinds.
    IncludeSetMember(gone, state.Auswahl[0].Einheiten);
    // The merge names the unit that stays, its members and the new hours, 2 + 3 = 5. The casts are
    // needed because a braced list does not accept a wider number for a 16-bit one.
    state.Zusammenfassungen.push_back({static_cast<std::uint16_t>(u1), {static_cast<std::uint16_t>(u1), static_cast<std::uint16_t>(u3)}, 5, true, true});
    PrepareWinLdExportCopy(f.plan(), state);
    const std::string preview = BuildWinLdExportText(f.plan(), *d, state);
    // A second call on the prepared plan must change nothing. Otherwise the exclusion would hit
    // whatever unit has meanwhile moved into the freed number.
    PrepareWinLdExportCopy(f.plan(), state);
    ASSERT_EQ(f.plan().EinheitenZahl, 2);
    const auto l1 = SplitWinLdLine(BuildWinLdExportLine(f.plan(), *d, state, 1));
    EXPECT_EQ(l1[3], "Ph");
    EXPECT_EQ(l1[5], "5");
    EXPECT_EQ(l1[12], "5.0000");
    // The unit of Hu moved into the freed number and took its code along.
    const auto l2 = SplitWinLdLine(BuildWinLdExportLine(f.plan(), *d, state, 2));
    EXPECT_EQ(l2[1], "000002");
    EXPECT_EQ(l2[4], "Hu");
    EXPECT_EQ(l2[8], "w");

    TempDir dir;
    std::string message;
    ASSERT_TRUE(WriteWinLdExportFile(f.plan(), *d, state, dir / "stdplan.txt", &message));
    EXPECT_EQ(testing_support::readFile(dir / "stdplan.txt"), preview);
    // The folder "no" does not exist, so opening fails, which has a message of its own; an error
    // during the writing is reported differently below.
    EXPECT_FALSE(WriteWinLdExportFile(f.plan(), *d, state, dir / "no" / "stdplan.txt", &message));
    EXPECT_EQ(message, "Datei kann nicht ge\xF6" "ffnet werden!");
    {
        testing_support::FailingFileSteps failing(0);
        EXPECT_FALSE(WriteWinLdExportFile(f.plan(), *d, state, dir / "stdplan.txt", &message));
    }
    EXPECT_TRUE(message.starts_with("Schreibfehler"));
    // The failed attempt went to the same path as the good one, so this shows that the earlier
    // file is still whole.
    EXPECT_EQ(testing_support::readFile(dir / "stdplan.txt"), preview);
}

// With its single unit excluded the plan has no lines left. The text must then be empty, without a
// stray line end.
TEST_F(ExportFile, EveryUnitExcludedGivesAnEmptyFile)
{
    const std::size_t u = f.unit(f.teacher("A"), f.klasse("5a", 5), f.subject("M"), 2);
    PrepareWinLdPseudoClassSets(f.plan(), state);
    IncludeSetMember(u, state.Auswahl[0].Einheiten);
    PrepareWinLdExportCopy(f.plan(), state);
    EXPECT_EQ(BuildWinLdExportText(f.plan(), *d, state), "");
}

} // namespace
