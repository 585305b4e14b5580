/*
 * Reads ASV exports in XML into the tables of a tasvdaten and checks what arrives there. Lessons,
 * teachers, classes and a complete grade export are covered, then documents that have to be
 * refused. The tables count from 1 and refer to one another by index, so a lesson leads to its
 * teacher, class, subject or coupling through a number. A refused file makes the read return false
 * and leaves one message in Meldungen. The XML loader must be installed before the first read,
 * which the fixture does.
 */
#include "exchange_admin/asv_data.h"
#include "exchange_admin/qt_xml_loader.h"
#include "platform/cp1252.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

using namespace korva;
using namespace korva::exchange;

namespace {

const std::string kFixtures = testing_support::fixturesDir() + "/exchange_admin/";

// The tables hold Windows-1252 text while this source is UTF-8, so expected values with umlauts
// are converted before they are compared.
std::string w(const char* utf8) { return platform::cp1252::fromUtf8(utf8); }

struct AsvXml : ::testing::Test {
    tdaten2 base;
    // Takes the address of base, which is declared first so that it is constructed earlier and
    // destroyed later.
    tasvdaten d{&base};
    void SetUp() override { InstallXmlLoader(); }
};

} // namespace

TEST_F(AsvXml, LessonDistributionInUtf8)
{
    ASSERT_TRUE(d.ReadPlan(kFixtures + "stdplan.xml"));
    ASSERT_EQ(d.Elemente.count, 3) << "the row of another name is passed over";
    // The first lesson has index 1, and with three lessons the last is Elemente[3]. Its Lehrer and
    // Klasse are indexes into the other two tables.
    const tuelement& mu = d.Elemente[1];
    EXPECT_EQ(d.Lehrer[mu.Lehrer].Kennung, w("Wöhrl"));
    EXPECT_EQ(d.Klassen[mu.Klasse].Name, "6B");
    EXPECT_EQ(d.Klassen[mu.Klasse].Gruppe, "2");
    EXPECT_EQ(d.Klassen[mu.Klasse].Schulnummer, "0815");
    EXPECT_EQ(mu.Kurs, w("Musik Gruppe Süd"));
    EXPECT_EQ(mu.Schuelerzahl, 25);
    EXPECT_EQ(d.Klassen[d.Elemente[2].Klasse].Name, "Sons") << "\"+\" has no case of its own in XML";
    EXPECT_EQ(d.Elemente[2].Stunden, 2);
    // A lesson without a teacher is given a placeholder entry, so its index still points at a row
    // of the teacher table.
    EXPECT_EQ(d.Lehrer[d.Elemente[3].Lehrer].Kennung, "??1");
}

TEST_F(AsvXml, TeachersInWindows1252WithRowsNamedKlas)
{
    ASSERT_TRUE(d.ReadTeachers(kFixtures + "stdlehr_cp1252.xml", true));
    ASSERT_EQ(d.Lehrer.count, 1);
    // The file is encoded in Windows-1252, yet the name equals the one read from the UTF-8 lesson
    // file above: the encoding of the file does not reach the tables.
    EXPECT_EQ(d.Lehrer[1].Kennung, w("Wöhrl"));
    EXPECT_EQ(d.Lehrer[1].Name, w("Dr. Wöhrl"));
    EXPECT_EQ(d.Lehrer[1].Rufname, w("Bärbel"));
    EXPECT_EQ(d.Lehrer[1].Geschlecht, 1);
    EXPECT_EQ(d.Lehrer[1].Sollwochenstunden, 24);
}

// The class teacher and the deputy each come from their own field, in whatever order the
// row gives them, and a class with only one of them gets no second from the other field.
TEST_F(AsvXml, ClassTeacherAndDeputyEachComeFromTheirOwnField)
{
    ASSERT_TRUE(d.ReadClasses(kFixtures + "stdklas.xml", true)) << (d.Meldungen.empty() ? "" : d.Meldungen[0]);
    ASSERT_EQ(d.Klassen.count, 4);
    struct Expected {
        const char* name;
        std::string leader;
        std::string deputy;
    };
    // In the order of the file: both teachers given twice, then a class with just the deputy and
    // one with just the class teacher.
    const Expected expected[] = {
        {"6B", w("Wöhrl"), "Lang"}, {"7A", "Berg", "Kurz"}, {"8C", "", "Lang"}, {"9D", "Berg", ""}};
    for (int k = 1; k <= 4; ++k) {
        const tuklasse& c = d.Klassen[k];
        // The expected values count from 0 and the table from 1, hence k - 1. The year level runs
        // along with k: 6 for 6B at k = 1, up to 9 for 9D at k = 4.
        const Expected& e = expected[k - 1];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(c.Name, e.name);
        EXPECT_EQ(c.Klassenleitung, e.leader);
        EXPECT_EQ(c.Stellvertretung, e.deputy);
        EXPECT_EQ(c.Jahrgang, 5 + k);
    }
}

TEST_F(AsvXml, HostileDocumentsAreRefused)
{
    for (const char* file : {"doctype.xml", "entity.xml"}) {
        // Messages pile up in the object, so they are cleared to let the count of 1 below refer to
        // this file alone.
        d.Meldungen.clear();
        EXPECT_FALSE(d.ReadPlan(kFixtures + file)) << file;
        ASSERT_EQ(d.Meldungen.size(), 1u) << file;
        EXPECT_NE(d.Meldungen[0].find("Zeile"), std::string::npos) << d.Meldungen[0];
        EXPECT_EQ(d.Elemente.count, 0);
    }
    XmlElement root;
    std::string error;
    std::string deep;
    for (int i = 0; i < 100; ++i)
        deep += "<a>";
    EXPECT_FALSE(ParseXmlDocument(deep, root, error));
    XmlLimits small;
    // The document below has one a and three b, four elements in all, which is one more than
    // allowed.
    small.maxElements = 3;
    EXPECT_FALSE(ParseXmlDocument("<a><b/><b/><b/></a>", root, error, small));
    EXPECT_FALSE(ParseXmlDocument("<a>", root, error));
    EXPECT_FALSE(ParseXmlDocument("", root, error));
    EXPECT_TRUE(ParseXmlDocument("<a>x &amp; &#252;</a>", root, error)) << error;
    // The reference &#252; is code point 252, hex FC, and arrives as that single byte in the code
    // page.
    EXPECT_EQ(root.text, "x & \xFC");
}

TEST_F(AsvXml, RailsTextFormsDiffer)
{
    XmlElement root;
    std::string error;
    // Four rows, two of which make a rail. The hours "x" and "0" give no usable number and drop
    // their rows, while "3.5" is cut to 3. The last row has hours but no rail number.
    ASSERT_TRUE(ParseXmlDocument("<r><schie><Schienennummer>1</Schienennummer><Stunden>3.5</Stunden>"
                                 "<Schienenbezeichnung>S1</Schienenbezeichnung></schie>"
                                 "<schie><Stunden>x</Stunden></schie><schie><Stunden>0</Stunden></schie>"
                                 "<schie><Stunden>2</Stunden></schie></r>",
                                 root, error));
    d.ReadCourseRailsXml(root);
    ASSERT_EQ(d.Schienen.count, 2) << "a row without rail number still makes a rail";
    EXPECT_EQ(d.Schienen[1].Stunden, 3);
    EXPECT_EQ(d.Schienen[1].Schluessel, "1|");
}

TEST_F(AsvXml, GradeExportFillsTablesAndEnrolments)
{
    ASSERT_TRUE(d.ReadGradeExport(kFixtures + "export.xml", true));
    ASSERT_EQ(d.Lehrer.count, 2); // Mü and the placeholder
    const tulehrer& t = d.Lehrer[1];
    EXPECT_EQ(t.Kennung, w("Mü"));
    EXPECT_EQ(t.Name, w("Müller"));
    EXPECT_EQ(t.Rufname, w("Jürgen"));
    // The number is turned round for teachers: a 1 in the file becomes a 2 in the table. For
    // pupils, checked further down, it stays as it is.
    EXPECT_EQ(t.Geschlecht, 2) << "the person list counts 1 as male";
    EXPECT_EQ(t.PersonId, 901);

    const tuklasse& g = d.Klassen[1];
    EXPECT_EQ(g.Name, "10A");
    EXPECT_EQ(g.Gruppe, "1");
    // The year level is 11 although the name begins with 10, so it cannot have been derived from
    // the name.
    EXPECT_EQ(g.Jahrgang, 11);
    EXPECT_EQ(g.Klassenleitung, w("Mü"));
    EXPECT_EQ(g.Schulnummer, "0815");
    EXPECT_EQ(g.Klassenart, 3);
    EXPECT_EQ(g.Schuelerzahl, 2);
    EXPECT_EQ(d.Klassen[d.Elemente[3].Klasse].Name, "WP");

    ASSERT_EQ(d.Schueler.count, 2);
    EXPECT_EQ(d.Schueler[1].Familienname, w("Häberle"));
    EXPECT_EQ(d.Schueler[1].Geschlecht, 1) << "a pupil's sex stays as read";

    ASSERT_EQ(d.Elemente.count, 3);
    const tuelement& m = d.Elemente[1];
    EXPECT_EQ(m.Stunden, 4);
    EXPECT_EQ(m.Wissenschaftlich, "1");
    EXPECT_EQ(m.Art, "p");
    EXPECT_EQ(m.Schuelerzahl, 2);
    EXPECT_EQ(d.Faecher[d.Elemente[2].Fach].Fachgruppe, "2");
    // The second subject group of M becomes a subject of its own, with the group number appended
    // to the short name.
    EXPECT_EQ(d.Faecher[d.Elemente[2].Fach].Kuerzel, "M_2");
    EXPECT_EQ(d.Elemente[2].Schuelerzahl, 1);
    EXPECT_EQ(d.Koppeln[d.Elemente[3].Koppel].Name, "WPKu");
    EXPECT_EQ(d.Lehrer[d.Elemente[3].Lehrer].Kennung, "??1");
    EXPECT_EQ(d.OhneLehrkraftStunden, 2);

    ASSERT_EQ(d.Belegungen.count, 4) << "the id that is no number gives no enrolment";
    EXPECT_EQ(d.Belegungen[2].ElementXmlId, 999);
    // Since the tables count from 1, index 0 is free to mean that no element was found. The
    // enrolment is kept together with the id it was read with.
    EXPECT_EQ(d.Belegungen[2].Element, 0) << "an unknown element stays unresolved";
}

TEST_F(AsvXml, GradeExportUpdatingOnlyAttachesIds)
{
    ASSERT_TRUE(d.ReadGradeExport(kFixtures + "export.xml", true));
    tdaten2 other;
    tasvdaten u(&other);
    // Puts the one teacher in place that the file can match. Reading with false then adds nothing,
    // but gives this entry the id 11 from the file.
    u.FindOrAddTeacher(w("Mü"), true);
    ASSERT_TRUE(u.ReadGradeExport(kFixtures + "export.xml", false));
    EXPECT_EQ(u.Lehrer[1].XmlId, 11);
    EXPECT_EQ(u.Elemente.count, 0) << "an element without partner is not taken";
    EXPECT_EQ(u.Schueler.count, 0) << "pupils need a class group";
}

// An XHTML page parses as XML, and a picture is no XML at all: both are named as what they are.
TEST_F(AsvXml, AWebPageOrAPictureAsXmlExportIsRefusedByName)
{
    testing_support::TempDir dir;
    // An array and not a pointer, so that sizeof yields the number of bytes. The picture contains
    // zero bytes, at which a string built without a length would end. The 1 subtracted below is
    // the terminating zero.
    static const char kPng[] = "\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\x10\0\0\0\x10\x08\x02\0\0\0";
    // The first page is well-formed XML and is recognised by its content. The second begins with a
    // document type, yet the message speaks of a web page and not of the declaration.
    const std::pair<std::string, std::string> cases[] = {
        {"<?xml version=\"1.0\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><body><p>Export</p></body></html>\n",
         "stdplan.xml ist keine Exportdatei der ASV, sondern eine HTML-Seite."},
        {"<!DOCTYPE html>\n<html><body>Export</body></html>\n", "stdplan.xml ist keine XML-Datei, sondern eine HTML-Seite."},
        {std::string(kPng, sizeof kPng - 1), "stdplan.xml ist keine XML-Datei, sondern ein PNG-Bild."},
    };
    for (const auto& [bytes, said] : cases) {
        testing_support::writeFile(dir / "stdplan.xml", bytes);
        d.Meldungen.clear();
        EXPECT_FALSE(d.ReadPlan((dir / "stdplan.xml").string())) << said;
        ASSERT_EQ(d.Meldungen.size(), 1u) << said;
        EXPECT_NE(d.Meldungen[0].find(said), std::string::npos) << d.Meldungen[0];
        EXPECT_EQ(d.Elemente.count, 0);
    }
}
