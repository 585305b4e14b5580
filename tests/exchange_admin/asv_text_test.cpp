/*
 * Checks how the text tables of an ASV export are read into tasvdaten and linked with each other.
 * A table comes either from a file, through a reader that takes a path, or straight from a list of
 * lines. Lessons refer to classes, teachers, subjects and couplings by index counted from 1, while
 * pupils and course rails are tied to lessons through sets of such indexes, so lessons and pupils
 * must be read before the links. Text arrives as UTF-8 and is kept as Windows-1252. What a reader
 * cannot take is reported in Meldungen with its line number, and the tests compare those texts as
 * well as the tables.
 */
#include "exchange_admin/asv_data.h"
#include "exchange_admin/exchange_encoding.h"
#include "platform/cp1252.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace korva;
using namespace korva::exchange;

namespace {

// Ends in a slash because the tests simply append the file name.
const std::string kFixtures = testing_support::fixturesDir() + "/exchange_admin/";

// Texts in the tables are Windows-1252; the expectations are written in UTF-8.
std::string w(const char* utf8) { return platform::cp1252::fromUtf8(utf8); }

// base is declared before d because d is given its address and must not outlive it. Each test
// starts with the lessons of stdplan.txt already read, so the tables are not empty when a test
// reads a further file.
struct AsvTextRead : ::testing::Test {
    tdaten2 base;
    tasvdaten d{&base};
    // A fatal failure in SetUp makes the test framework skip the test body, so no test runs on a
    // plan that was not read.
    void SetUp() override { ASSERT_TRUE(d.ReadPlan(kFixtures + "stdplan.txt")); }
    // The last argument false means look up without adding; 0 comes back if the class is missing.
    // With true, asking for a class would create it and the checks below would prove nothing.
    std::int32_t classNamed(const std::string& name) { return d.FindOrAddClass(name, "", "-", "", false); }
};

} // namespace

TEST_F(AsvTextRead, LessonDistributionPutsEveryFieldInPlace)
{
    // The header line is not counted, and the elements run from 1 to 7, so Elemente[3] is the
    // third lesson row.
    ASSERT_EQ(d.Elemente.count, 7);
    const tuelement& sem = d.Elemente[3];
    EXPECT_EQ(d.Klassen[sem.Klasse].Name, "11AW"); // a seminar row gets a class of its own
    EXPECT_EQ(d.Lehrer[sem.Lehrer].Kennung, w("Özkan"));
    EXPECT_EQ(d.Faecher[sem.Fach].Kennung, "Sem");
    EXPECT_EQ(sem.Stunden, 2);
    EXPECT_EQ(sem.Kurs, w("W-Sem Ökologie"));
    EXPECT_EQ(sem.Wissenschaftlich, "1");
    EXPECT_EQ(sem.Bereich, "WS");
    EXPECT_EQ(sem.Art, "p");
    EXPECT_EQ(sem.Schuelerzahl, 14);
    EXPECT_EQ(sem.Parallelkurs, 3);
    // The number of pupils in the seminar row is also passed on to the class made for it.
    EXPECT_EQ(d.Klassen[sem.Klasse].Schuelerzahl, 14);

    const tuelement& ph = d.Elemente[7];
    EXPECT_EQ(ph.Stunden, 2) << "hours that are no number default to 2";
    EXPECT_EQ(d.Koppeln[ph.Koppel].Name, "PhK");
    EXPECT_EQ(ph.Art, "o");

    // The short code has five letters. They are counted in Windows-1252, where ü is one byte; five
    // bytes of UTF-8 would stop at "Müll".
    EXPECT_EQ(d.Lehrer[d.Elemente[1].Lehrer].Kuerzel, w("Mülle"));
    EXPECT_EQ(d.Klassen[d.Elemente[1].Klasse].Schulart, "GY");
    EXPECT_EQ(d.Klassen[d.Elemente[1].Klasse].Schulnummer, "0815");
}

TEST_F(AsvTextRead, RowsWithoutClassGoToPseudoClassesByKind)
{
    EXPECT_EQ(d.Klassen[d.Elemente[4].Klasse].Name, "Plus");
    EXPECT_EQ(d.Klassen[d.Elemente[5].Klasse].Name, "Int");
    EXPECT_EQ(d.Klassen[d.Elemente[6].Klasse].Name, "Sons");
    EXPECT_EQ(d.Lehrer[d.Elemente[4].Lehrer].Kennung, "??1");
    EXPECT_EQ(d.OhneLehrkraftZahl, 1);
    EXPECT_EQ(d.OhneLehrkraftStunden, 3);
}

TEST_F(AsvTextRead, OptionsOffDropRowsWithoutFallingBack)
{
    // The options take effect while rows are read, so changing them calls for reading the file
    // again.
    d.OptIntensivierung = false;
    d.OptSonstiges = false;
    // The second read replaces the lessons from SetUp instead of adding to them: 7 rows less the 2
    // dropped make 5.
    ASSERT_TRUE(d.ReadPlan(kFixtures + "stdplan.txt"));
    EXPECT_EQ(d.Elemente.count, 5); // the IF row and the "x" row are gone, "+" stays
    for (std::int32_t e = 1; e <= d.Elemente.count; ++e)
        EXPECT_NE(d.Klassen[d.Elemente[e].Klasse].Name, "Int");
}

TEST_F(AsvTextRead, TeachersCompleteEntriesAndCollectSchoolNumbers)
{
    // The false here limits the file to completing teachers already known from the lessons. Read
    // with true into an empty table, as further down, the same file adds its teachers.
    ASSERT_TRUE(d.ReadTeachers(kFixtures + "stdlehr.txt", false));
    EXPECT_EQ(d.Lehrer.count, 4) << "without adding, a teacher without lessons stays out";
    const tulehrer& m = d.Lehrer[d.FindOrAddTeacher(w("Müller"), false)];
    // Title, name prefix and family name are joined with spaces, and a missing part leaves no gap:
    // this teacher has no prefix, the next one no title.
    EXPECT_EQ(m.Name, w("Dr. Müller"));
    EXPECT_EQ(m.Rufname, w("Jürgen"));
    // A teacher found at two schools stays one entry, and the school numbers are gathered in a
    // list with a separator between them.
    EXPECT_EQ(m.Schulnummern, std::string("0815") + kListSeparator + "0816");
    EXPECT_EQ(m.Geschlecht, 2);
    EXPECT_EQ(m.Sollwochenstunden, 23);
    const tulehrer& o = d.Lehrer[d.FindOrAddTeacher(w("Özkan"), false)];
    EXPECT_EQ(o.Name, w("von Özkan"));
    EXPECT_EQ(o.Rufname, "Ayse") << "a letter Windows-1252 lacks becomes its nearest letter";
    EXPECT_EQ(o.Geschlecht, 1);
}

TEST_F(AsvTextRead, Cp1252ClassFileLosesOnlyTheLinesWithUmlauts)
{
    // The reader expects UTF-8. Pure ASCII lines are the same bytes in both encodings and are read
    // normally; a line with a Windows-1252 umlaut is not valid UTF-8 and reads as empty.
    ASSERT_TRUE(d.ReadClasses(kFixtures + "stdklas_cp1252.txt", true));
    const std::int32_t k11 = d.FindOrAddClass("11A", "", "GY", "0815", false);
    ASSERT_NE(k11, 0);
    EXPECT_EQ(d.Klassen[k11].Jahrgang, 11);
    EXPECT_EQ(d.Klassen[k11].Klassenleitung, "Lang");
    EXPECT_EQ(d.Klassen[k11].Klassenart, 85);
    EXPECT_EQ(d.Klassen[classNamed("11AW")].Jahrgang, 11) << "the seminar class takes the grade";
    // The class itself exists because the lessons named it, but its grade would have come from the
    // lost line and so stays 0.
    EXPECT_EQ(d.Klassen[classNamed("5A")].Jahrgang, 0) << "the 5A line was no UTF-8";
    EXPECT_NE(classNamed(""), 0) << "the empty line gave a class group without name";
}

TEST(AsvTextFiles, ExtensionPicksTheFormAndCaseDoesNotMatter)
{
    testing_support::TempDir dir;
    // The file has a header, a full row, and a row that ends before the ID column. The row without
    // an ID is left out, so one pupil remains.
    testing_support::writeFile(dir / "STDSCHU.TXT", "\"Kuerzel\"\n\"x\",\"Jörg\",\"Häberle\",\"10A\",\"1\",\"1\",\"\",\"P1\"\n"
                                                    "\"x\",\"Ohne\",\"Id\",\"10A\"\n");
    testing_support::writeFile(dir / "stdschu.csv", "\"x\",\"A\",\"B\",\"10A\",\"\",\"1\",\"\",\"P2\"\n");
    tdaten2 base;
    tasvdaten d(&base);
    EXPECT_TRUE(d.ReadPupils((dir / "STDSCHU.TXT").string()));
    // The row inside would fit the text form, but the extension .csv selects a different form, in
    // which this content is refused. A file that does not exist gives false as well.
    EXPECT_FALSE(d.ReadPupils((dir / "stdschu.csv").string()));
    EXPECT_FALSE(d.ReadPupils((dir / "fehlt.txt").string()));
    // The pupil of the first read is still there, so the two failed reads have not cleared the
    // table.
    ASSERT_EQ(d.Schueler.count, 1);
    EXPECT_EQ(d.Schueler[1].Familienname, w("Häberle"));
    EXPECT_EQ(d.Schueler[1].ID, "P1");
    EXPECT_EQ(d.Schueler[1].Geschlecht, 1);
}

TEST(AsvTextFiles, PupilCoursesAndRailsLinkByIdAndCourse)
{
    tdaten2 base;
    tasvdaten d(&base);
    // The course name ph1 occurs in Q11 and in Q12, so a link made by name alone could land on the
    // wrong lesson. The first line is skipped as the header.
    d.ReadPlanLines({"header", "\"1\",\"1\",\"GY\",\"Q11\",\"\",\"Ph\",\"1\",\"La\",\"3\",\"\",\"o\",\"\",\"ph1\"",
                     "\"1\",\"1\",\"GY\",\"Q12\",\"\",\"Ch\",\"1\",\"La\",\"3\",\"\",\"o\",\"\",\"ph1\""});
    // This list has no header, and its first row is taken as a pupil all the same.
    d.ReadPupilsText({"\"\",\"Ina\",\"Neu\",\"Q12\",\"\",\"2\",\"\",\"ID7\""});
    // ID7 is the pupil read above and has index 1. ID9 belongs to nobody, so its row makes no
    // link.
    d.ReadPupilCoursesText({"\"ID7\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"ph1\"",
                            "\"ID9\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"ph1\""});
    EXPECT_FALSE(IsSetMember(1, d.Elemente[1].Teilnehmer));
    EXPECT_TRUE(IsSetMember(1, d.Elemente[2].Teilnehmer)) << "the course is looked for in the pupil's class";

    // Three rows follow the header and one becomes a rail: the second has 0 hours and the third
    // has no rail number. The key joins number and year, 3 and 2027 giving "3|2027", since a
    // number alone could recur in another year.
    d.ReadCourseRailsText({"\"Kennung\"", "\"1\",\"\",\"\",\"3\",\"Schiene 3\",\"3\",\"2027\"",
                           "\"1\",\"\",\"\",\"4\",\"leer\",\"0\",\"2027\"", "\"1\",\"\",\"\",\"\",\"ohne\",\"3\",\"2027\""});
    ASSERT_EQ(d.Schienen.count, 1);
    EXPECT_EQ(d.Schienen[1].Schluessel, "3|2027");
    // The row finds its rail through 3 and 2027 and its lesson through Q12 and ph1. That is
    // element 2; element 1 has the same course name but belongs to Q11.
    d.ReadCourseRailLinksText({"\"1\",\"\",\"GY\",\"3\",\"Q12\",\"\",\"\",\"\",\"\",\"ph1\",\"2027\""});
    EXPECT_TRUE(IsSetMember(2, d.Schienen[1].Elemente));
    EXPECT_FALSE(IsSetMember(1, d.Schienen[1].Elemente));
}

TEST(ExchangeEncoding, LinesDecodeByPolicy)
{
    // The literal is split after the byte order mark because a hex escape runs on over every hex
    // digit that follows, and "a" is one. The lines end in CR LF, a lone CR and a lone LF, and all
    // three must separate.
    const std::string bytes = "\xEF\xBB\xBF" "a\xC3\xA4\r\nb\xE4\rc\n";
    const auto utf8 = DecodeLines(bytes, TextEncoding::Utf8);
    // The line break at the very end does not open a fourth, empty line.
    ASSERT_EQ(utf8.size(), 3u);
    EXPECT_EQ(utf8[0], "a\xE4");
    EXPECT_EQ(utf8[1], "") << "a line that is no UTF-8 reads as empty";
    EXPECT_EQ(utf8[2], "c");
    // In Windows-1252 the byte E4 is simply ä, so the kind of line that was lost above comes
    // through unchanged.
    const auto ansi = DecodeLines("b\xE4\n", TextEncoding::Windows1252);
    EXPECT_EQ(ansi, std::vector<std::string>{"b\xE4"});
    // The third argument puts the byte order mark EF BB BF in front; the next call leaves it out
    // and gets none.
    EXPECT_EQ(EncodeText("\xE4", TextEncoding::Utf8, true), "\xEF\xBB\xBF\xC3\xA4");
    EXPECT_EQ(EncodeText("\xE4", TextEncoding::Windows1252), "\xE4");
    // In order: an overlong form of the slash, a surrogate, a three-byte character cut after two
    // bytes, and a code point beyond U+10FFFF. A check that only looked at lead and continuation
    // bytes would let some of them through.
    for (const char* bad : {"\xC0\xAF", "\xED\xA0\x80", "\xE2\x82", "\xF5\x80\x80\x80"})
        EXPECT_FALSE(IsValidUtf8(bad)) << bad;
    // A four-byte character is valid UTF-8 even though Windows-1252 has no place for it; validity
    // and convertibility are separate questions.
    EXPECT_TRUE(IsValidUtf8("\xF0\x9F\x98\x80"));
}

// A full table is named once, at the first line whose entry it cannot take, instead of the entry
// and every later one going missing without a word.
TEST(AsvTextFiles, AFullTableIsNamedOnceAtTheFirstEntryLeftOut)
{
    struct Case {
        const char* what;
        std::size_t max;
        std::function<void(tasvdaten&, const std::vector<std::string>&)> read;
        // The singular comes with its German article because the gender differs between the
        // tables, while the rest of the sentence is the same for all three.
        std::string entry, plural;
    };
    const Case cases[] = {
        {"teachers", kAsvMaxLehrer, [](tasvdaten& d, const std::vector<std::string>& l) { d.ReadTeachersText(l, true); },
         "die Lehrkraft", "Lehrkr\xE4" "fte"},
        {"subjects", kAsvMaxFaecher, [](tasvdaten& d, const std::vector<std::string>& l) { d.ReadSubjectsText(l, true); },
         "das Fach", "F\xE4" "cher"},
        {"classes", kAsvMaxKlassen, [](tasvdaten& d, const std::vector<std::string>& l) { d.ReadClassesText(l, true); },
         "die Klasse", "Klassen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tdaten2 base;
        // A fresh object per case, so that tables and messages start empty and the comparison
        // below sees the messages of this case alone.
        auto d = std::make_unique<tasvdaten>(&base);
        std::vector<std::string> lines;
        // Three lines more than the table holds. One line layout serves all three readers because
        // the name stands in the fourth column of each table. Without a header, entry n is on line
        // n, so the first one left out is both line max + 1 and X followed by max + 1.
        for (std::size_t n = 1; n <= c.max + 3; ++n)
            lines.push_back("\"1\",\"\",\"\",\"X" + std::to_string(n) + "\",\"\",\"5\"");
        c.read(*d, lines);
        const std::string first = std::to_string(c.max + 1);
        // Comparing the whole list, not just searching it, proves that the second and third
        // surplus line add no further message.
        EXPECT_EQ(d->Meldungen, (std::vector<std::string>{
                                    "Zeile " + first + ": Kein Platz f\xFCr " + c.entry + " X" + first + ": es gibt h\xF6" "chstens "
                                    + std::to_string(c.max) + " " + c.plural + "; dieser Eintrag und alle weiteren " + c.plural
                                    + " werden nicht \xFC" "bernommen, und was auf sie verweist, fehlt. Den Export in der ASV "
                                      "auf die Schule des Stundenplans beschr\xE4nken."}));
    }
}

TEST(AsvTextFiles, NumbersOutOfRangeAreReportedWithTheirLine)
{
    tdaten2 base;
    tasvdaten d(&base);
    d.ReadClassesText({"\"Kennung\"", "\"1\",\"\",\"\",\"5A\",\"\",\"5\"", "\"1\",\"\",\"\",\"6A\",\"\",\"-3\""}, true);
    ASSERT_EQ(d.Meldungen.size(), 1u);
    EXPECT_EQ(d.Meldungen[0], "Zeile 3: Jahrgang \"-3\" liegt nicht zwischen 0 und 254; stattdessen gilt 0. Den Wert in der "
                              "ASV berichtigen und neu exportieren.");
    EXPECT_EQ(d.Klassen[2].Jahrgang, 0);
    d.ReadPlanLines({"kopf", "\"1\",\"\",\"\",\"5A\",\"\",\"M\",\"\",\"La\",\"70000\""});
    // Messages pile up across the readers of one object, so the new one stands at index 1 behind
    // the one about the grade.
    ASSERT_EQ(d.Meldungen.size(), 2u);
    EXPECT_NE(d.Meldungen[1].find("Zeile 2: Stunden"), std::string::npos);
    // Hours that are too large fall back to 2, the same default as for hours that are no number.
    EXPECT_EQ(d.Elemente[1].Stunden, 2);
}

// One row of each text table with a value of its own in every column: each value must arrive
// in its field, so a column read into the wrong field or dropped shows here.
TEST(AsvTextFiles, EveryColumnOfTheTextTablesReachesItsField)
{
    // The plan object is shared, but each block below makes its own tasvdaten, so every table is
    // counted from 1 again.
    tdaten2 base;
    {
        SCOPED_TRACE("Unterrichtsverteilung");
        tasvdaten d(&base);
        d.ReadPlanLines({"header", "\"1\",\"0815\",\"RS\",\"7B\",\"G1\",\"Ch\",\"NW\",\"Lang\",\"3\",\"\",\"p\",\"K7\","
                                   "\"Kurs7\",\"wiss\",\"\",\"\",\"XY\",\"21\",\"\",\"2\""});
        ASSERT_EQ(d.Elemente.count, 1);
        const tuelement& e = d.Elemente[1];
        const tuklasse& k = d.Klassen[e.Klasse];
        EXPECT_EQ(k.Schulnummer, "0815");
        EXPECT_EQ(k.Schulart, "RS");
        EXPECT_EQ(k.Name, "7B");
        EXPECT_EQ(k.Gruppe, "G1");
        EXPECT_EQ(d.Faecher[e.Fach].Kennung, "Ch");
        EXPECT_EQ(d.Faecher[e.Fach].Fachgruppe, "NW");
        EXPECT_EQ(d.Lehrer[e.Lehrer].Kennung, "Lang");
        EXPECT_EQ(e.Stunden, 3);
        EXPECT_EQ(e.Art, "p");
        // Has to be fatal, because the index is used on the next line and 0 would mean that the
        // lesson has no coupling.
        ASSERT_GT(e.Koppel, 0);
        EXPECT_EQ(d.Koppeln[e.Koppel].Name, "K7");
        EXPECT_EQ(e.Kurs, "Kurs7");
        EXPECT_EQ(e.Wissenschaftlich, "wiss");
        EXPECT_EQ(e.Bereich, "XY");
        EXPECT_EQ(e.Schuelerzahl, 21);
        EXPECT_EQ(e.Parallelkurs, 2);
    }
    {
        SCOPED_TRACE("Faecher");
        tasvdaten d(&base);
        d.ReadSubjectsText({"\"Kennung\"", "\"1\",\"0815\",\"RS\",\"Ch\",\"NW\",\"Chemie\",\"\",\"\",\"KM-Chemie\"",
                            "\"1\",\"0816\",\"GY\",\"Ph\",\"NW\",\"\",\"\",\"\",\"KM-Physik\""}, true);
        ASSERT_EQ(d.Faecher.count, 2);
        const tufach& f = d.Faecher[1];
        EXPECT_EQ(f.Schulnummern, "0815");
        EXPECT_EQ(f.Schularten, "RS");
        EXPECT_EQ(f.Kennung, "Ch");
        // The row has no value for this field alone: it is filled with the code, while the full
        // name goes to Name.
        EXPECT_EQ(f.Bezeichnung, "Ch");
        EXPECT_EQ(f.Fachgruppe, "NW");
        EXPECT_EQ(f.Name, "Chemie");
        EXPECT_EQ(d.Faecher[2].Name, "KM-Physik") << "without a name of its own the official name is taken";
    }
    {
        SCOPED_TRACE("Klassen");
        tasvdaten d(&base);
        d.ReadClassesText({"\"Kennung\"", "\"1\",\"0815\",\"RS\",\"9C\",\"G2\",\"9\",\"\",\"Kla\",\"Ste\",\"x\""}, true);
        ASSERT_EQ(d.Klassen.count, 1);
        const tuklasse& k = d.Klassen[1];
        EXPECT_EQ(k.Schulnummer, "0815");
        EXPECT_EQ(k.Schulart, "RS");
        EXPECT_EQ(k.Name, "9C");
        EXPECT_EQ(k.Gruppe, "G2");
        EXPECT_EQ(k.Jahrgang, 9);
        EXPECT_EQ(k.Klassenleitung, "Kla");
        EXPECT_EQ(k.Stellvertretung, "Ste");
        EXPECT_EQ(k.Klassenart, 85);
    }
    {
        SCOPED_TRACE("Lehrkraefte");
        tasvdaten d(&base);
        d.ReadTeachersText({"\"Kennung\"", "\"1\",\"0815\",\"RS\",\"Lang\",\"Langer\",\"Lena\",\"\",\"Dr.\",\"von\","
                                           "\"W\",\"23\""}, true);
        ASSERT_EQ(d.Lehrer.count, 1);
        const tulehrer& l = d.Lehrer[1];
        EXPECT_EQ(l.Schulnummern, "0815");
        EXPECT_EQ(l.Schularten, "RS");
        EXPECT_EQ(l.Kennung, "Lang");
        EXPECT_EQ(l.Name, "Dr. von Langer");
        EXPECT_EQ(l.Rufname, "Lena");
        // The letter W becomes 1 for teachers, whereas the pupil table further down already brings
        // its gender as a number.
        EXPECT_EQ(l.Geschlecht, 1);
        EXPECT_EQ(l.Sollwochenstunden, 23);
    }
    {
        SCOPED_TRACE("Schueler");
        tasvdaten d(&base);
        d.ReadPupilsText({"\"Kuerzel\"", "\"x\",\"Ina\",\"Neu\",\"Q12\",\"G3\",\"2\",\"\",\"ID7\""});
        ASSERT_EQ(d.Schueler.count, 1);
        const tuschueler& p = d.Schueler[1];
        EXPECT_EQ(p.Vornamen, "Ina");
        EXPECT_EQ(p.Familienname, "Neu");
        EXPECT_EQ(p.Klasse, "Q12");
        EXPECT_EQ(p.Gruppe, "G3");
        EXPECT_EQ(p.Geschlecht, 2);
        EXPECT_EQ(p.ID, "ID7");
    }
    {
        SCOPED_TRACE("Kursschienen");
        tasvdaten d(&base);
        d.ReadCourseRailsText({"\"Kennung\"", "\"1\",\"\",\"\",\"5\",\"Schiene 5\",\"4\",\"2028\""});
        ASSERT_EQ(d.Schienen.count, 1);
        // The rail number and the year have no separate check here: the key is built from both, so
        // a mix-up of either column would show in it.
        EXPECT_EQ(d.Schienen[1].Schluessel, "5|2028");
        EXPECT_EQ(d.Schienen[1].Bezeichnung, "Schiene 5");
        EXPECT_EQ(d.Schienen[1].Stunden, 4);
    }
}

// An export saved with semicolons or tabs would lose every row and the conversion would still
// report success: it is refused with its first line and the fields expected.
TEST_F(AsvTextRead, AFileCutByAnotherSeparatorIsRefusedWithItsLineAndTheFieldsExpected)
{
    // said is the end of the sentence that names the separator found, the one part of the message
    // that differs between the cases.
    struct Case {
        const char* separator;
        const char* said;
    };
    const Case cases[] = {{";", "; die Datei ist mit Semikolons getrennt."}, {"\t", "; die Datei ist mit Tabulatoren getrennt."}};
    for (const Case& c : cases) {
        testing_support::TempDir dir;
        std::string line;
        // Twelve quoted fields, joined by the separator of the case. Without a comma in it the
        // line counts as a single field, which is the "1 Feld" in the message.
        for (int f = 1; f <= 12; ++f)
            line += (f == 1 ? "" : c.separator) + std::string("\"x") + std::to_string(f) + "\"";
        testing_support::writeFile(dir / "stdplan.txt", "\n" + line + "\n" + line + "\n");
        d.Meldungen.clear();
        EXPECT_FALSE(d.ReadPlan((dir / "stdplan.txt").string()));
        // SetUp had filled this table with seven lessons. A refused file leaves it empty, so old
        // rows cannot pass for the content of the new file.
        EXPECT_EQ(d.Elemente.count, 0);
        ASSERT_FALSE(d.Meldungen.empty());
        EXPECT_EQ(d.Meldungen.back(), std::string("Die Datei stdplan.txt hat keine Zeile mit den erwarteten Feldern: Zeile 2 hat "
                                                  "1 Feld, erwartet werden mindestens 3 durch Kommas getrennte Felder")
                                          + c.said + " Sie wird nicht eingelesen; exportieren Sie sie aus der ASV erneut, "
                                                     "mit Kommas getrennt.");
    }
}

// An export cut while it was copied ends in the middle of its last row: that row is named with
// its file and line and left out, the rows before it are read; a whole file says nothing.
TEST(AsvTextFiles, ARowCutInTheMiddleIsNamedAndLeftOut)
{
    // The whole files are cut by a number of bytes taken off the end, so these cases depend on how
    // the last rows of the fixtures are written.
    const std::string plan = testing_support::readFile(kFixtures + "stdplan.txt");
    const std::string teachers = testing_support::readFile(kFixtures + "stdlehr.txt");
    struct Case {
        const char* what;
        const char* file;
        std::string text;
        const char* said; // empty: nothing of the kind
        // Rows expected after reading: cutting the last row takes one away, 7 lessons becoming 6
        // and 3 teachers becoming 2.
        int rows;
    } const cases[] = {
        {"a lesson row cut after a field", "stdplan.txt", plan.substr(0, plan.size() - 20), "Zeile 8: die Zeile endet ohne "
         "Zeilenende mitten in ihren Feldern (", 6},
        {"a lesson row cut inside a quoted field", "stdplan.txt", plan.substr(0, plan.size() - 4), "Zeile 8: die Zeile endet "
         "ohne Zeilenende mitten in ihren Feldern (ein Anf\xFChrungszeichen wird nicht geschlossen)", 6},
        {"a teacher row cut", "stdlehr.txt", teachers.substr(0, teachers.size() - 12), "Zeile 5: die Zeile endet ohne "
         "Zeilenende mitten in ihren Feldern (", 2},
        {"the lessons whole", "stdplan.txt", plan, "", 7},
        {"the teachers whole", "stdlehr.txt", teachers, "", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::TempDir dir;
        // The copy keeps the original file name because the message quotes it.
        testing_support::writeFile(dir / c.file, c.text);
        tdaten2 base;
        tasvdaten d{&base};
        const bool lessons = std::string(c.file) == "stdplan.txt";
        // A cut last row does not make the read fail: it returns true, and the loss shows in the
        // messages alone. Teachers are read with true, since no lessons have put any into the
        // table here.
        ASSERT_TRUE(lessons ? d.ReadPlan((dir / c.file).string()) : d.ReadTeachers((dir / c.file).string(), true));
        EXPECT_EQ(lessons ? d.Elemente.count : d.Lehrer.count, c.rows);
        std::string all;
        for (const std::string& m : d.Meldungen)
            all += m + "\n";
        // For a whole file only the text about the missing line end must be absent; messages on
        // other matters are allowed.
        if (*c.said == '\0') {
            EXPECT_EQ(all.find("ohne Zeilenende"), std::string::npos) << all;
        } else {
            EXPECT_NE(all.find(std::string("Die Datei ") + c.file + ", " + c.said), std::string::npos) << all;
        }
    }
}
