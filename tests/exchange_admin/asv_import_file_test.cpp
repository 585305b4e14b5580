/*
 * Checks the text file that tasvdaten::WriteExport makes from a plan. The fixture's helpers
 * register a class, subject or teacher both in the ASV data d and in the plan, so a test that
 * needs an entity unknown to ASV calls the plan fixture f directly. After the units are added,
 * write() exports them, splits the file into rows and fields, and hands these back for single
 * columns to be compared. Row 0 is the header, and the exported units follow in plan order.
 */
#include "exchange_admin/asv_data.h"

#include "coupled_plan_fixture.h"
#include "plandata/coupling_rings.h"
#include "platform/cp1252.h"
#include "support/failing_file_steps.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace korva;
using namespace korva::exchange;
using testing_support::CoupledPlan;
using testing_support::TempDir;

namespace {

// Column numbers (1-based) of the fields the tests look at.
enum Column { Kennung = 1, Schulnummer, Schulart, Klasse, Klassengruppe, Fach, Fachgruppe, Lehrkraft, Stunden,
              Unterrichtsart = 11, Koppel, Kursbezeichner, Wissenschaftlich, Schuelerzahl = 18,
              Parallelkursnummer = 20, Klassenverbund = 24 };

// The plan fixture f comes before d because d is built on the address of its plan.
struct ImportFile : ::testing::Test {
    CoupledPlan f;
    tasvdaten d{&f.plan()};
    TempDir dir;

    // A plan class and the ASV class group of the same short name.
    std::size_t klasse(std::string_view name, int grade, std::string_view school = "0815", std::string_view type = "GY")
    {
        d.FindOrAddClass(name, "", type, school, true);
        return f.klasse(name, grade);
    }
    std::size_t subject(std::string_view name)
    {
        d.FindOrAddSubject(name, "1", name, true);
        return f.subject(name);
    }
    std::size_t teacher(std::string_view name)
    {
        d.FindOrAddTeacher(name, true);
        return f.teacher(name);
    }
    // The lines of the written file, each split into its fields (without the quotes).
    std::vector<std::vector<std::string>> write(int expectedLines)
    {
        // -1 is no possible count, so a WriteExport that leaves the variable alone is noticed. The
        // count excludes the header: an expectedLines of 0 goes with one row.
        int lines = -1;
        EXPECT_TRUE(d.WriteExport((dir / "asv.txt").string(), lines));
        EXPECT_EQ(lines, expectedLines);
        std::vector<std::vector<std::string>> rows;
        const std::string text = testing_support::readFile(dir / "asv.txt");
        EXPECT_TRUE(text.ends_with("\r\n"));
        std::size_t start = 0;
        for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
            const std::string line = text.substr(start, end - start);
            std::vector<std::string> fields;
            // EXPECT instead of ASSERT: the fatal GoogleTest macros return without a value and so
            // do not compile in a function that returns the rows.
            EXPECT_TRUE(line.size() >= 2 && line.front() == '"' && line.back() == '"') << line;
            const std::string inner = line.substr(1, line.size() - 2);
            // The outer quotes are already off, so fields are parted by the three characters
            // quote, comma, quote, and the next field starts at b + 3. For two one-letter fields b
            // is 1 and the second field starts at 4. The last field has no separator after it and
            // ends the loop.
            for (std::size_t a = 0, b;; a = b + 3) {
                b = inner.find("\",\"", a);
                fields.push_back(inner.substr(a, b == std::string::npos ? std::string::npos : b - a));
                if (b == std::string::npos)
                    break;
            }
            EXPECT_EQ(fields.size(), 29u) << line;
            fields.insert(fields.begin(), std::string()); // column numbers from 1
            rows.push_back(std::move(fields));
        }
        return rows;
    }
};

} // namespace

TEST_F(ImportFile, EmptyPlanGivesTheHeaderAlone)
{
    const auto rows = write(0);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][1], "Kennung");
    EXPECT_EQ(rows[0][26], "SollAE Grund");
    EXPECT_EQ(rows[0][29], "Kursabschnitt");
    EXPECT_FALSE(testing_support::readFile(dir / "asv.txt").starts_with("\xEF\xBB\xBF")) << "no byte-order mark";
}

TEST_F(ImportFile, SubjectGroupsAndCourseIdentifiersCountPerClass)
{
    const std::size_t t = teacher("A"), k = klasse("5a", 5), k2 = klasse("5b", 5), m = subject("M");
    // 5a gets three units of M, so its groups run 1, 2, 3 in unit order, while 5b starts again at
    // 1. The number also goes into the course name (M_2/5a), but a coupled unit is named after its
    // coupling: the third unit of 5a is M/K1, just like its partner in 5b.
    f.unit(t, k, m, 4);
    f.unit(t, k, m, 1);
    const std::size_t c1 = f.unit(t, k2, m, 2), c2 = f.unit(teacher("B"), k, m, 2);
    SetCouplingName(f.plan(), f.couple({c1, c2}), "K1");
    f.plan().subject(m)->Wissenschaftlich = 0;

    const auto rows = write(4);
    ASSERT_EQ(rows.size(), 5u);
    struct Expect { const char* group; const char* course; const char* coupling; };
    const Expect expected[] = {{"1", "M/5a", ""}, {"2", "M_2/5a", ""}, {"1", "M/K1", "K1"}, {"3", "M/K1", "K1"}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(rows[i + 1][Fachgruppe], expected[i].group) << i;
        EXPECT_EQ(rows[i + 1][Kursbezeichner], expected[i].course) << i;
        EXPECT_EQ(rows[i + 1][Koppel], expected[i].coupling) << i;
        EXPECT_EQ(rows[i + 1][Unterrichtsart], "p");
        EXPECT_EQ(rows[i + 1][Klassenverbund], "1");
        EXPECT_EQ(rows[i + 1][Schulnummer], "0815");
    }
    EXPECT_EQ(rows[1][Stunden], "4");
    EXPECT_EQ(rows[1][Kennung], "1");
    EXPECT_EQ(rows[1][Wissenschaftlich], "0");
}

TEST_F(ImportFile, PseudoClassCarriesTheSchoolOfTheLastClassGroup)
{
    const std::size_t t = teacher("A"), s = subject("Ku");
    klasse("1a", 1, "9999", "GS"); // the first group only presets the school
    f.unit(t, klasse("7a", 7, "1234", "RS"), s);
    // Wku is created in the plan only, so no class group of its own supplies a school. Number and
    // type must then be those of 7a (1234, RS) and not those of 1a.
    const std::size_t wku = f.klasse("Wku", 0);
    f.unit(t, wku, s);
    const std::size_t own = f.unit(t, wku, s);
    f.plan().unit(own)->ASVUntart = 'x';

    const auto rows = write(3);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[2][Schulnummer], "1234");
    EXPECT_EQ(rows[2][Schulart], "RS");
    EXPECT_EQ(rows[2][Klasse], "");
    EXPECT_EQ(rows[2][Klassengruppe], "");
    EXPECT_EQ(rows[2][Unterrichtsart], "w");
    EXPECT_EQ(rows[3][Unterrichtsart], "x") << "the unit's own lesson kind wins";
}

TEST_F(ImportFile, UnknownEntitiesAreLeftOutExceptPlaceholderTeachers)
{
    const std::size_t k = klasse("6a", 6), s = subject("D");
    const std::size_t placeholder = f.teacher("??1");
    // Of five units only the first and the last are expected. Each of the three between them lacks
    // exactly one ASV entry, so every reason for leaving a unit out is tested alone.
    f.unit(placeholder, k, s);
    f.unit(f.teacher("NOASV"), k, s);                  // teacher ASV does not know
    f.unit(teacher("A"), f.klasse("6z", 6), s);        // class ASV does not know
    f.unit(teacher("B"), k, f.subject("Xy"));          // subject ASV does not know
    f.unit(teacher("C"), k, s);

    const auto rows = write(2);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1][Kennung], "1");
    EXPECT_EQ(rows[1][Lehrkraft], "");
    // Kennung is the number of the unit in the plan, not a line counter: units 2 to 4 are skipped
    // and leave a gap.
    EXPECT_EQ(rows[2][Kennung], "5");
    EXPECT_EQ(rows[2][Lehrkraft], "C");
}

TEST_F(ImportFile, LessonKindsByYearLevelAndSeminarClassesMapBack)
{
    const std::size_t t = teacher("A"), s = subject("Ph");
    f.unit(t, f.klasse("Xz", 0), s); // year level 0, no pseudo name: not exported (no ASV group)
    klasse("10a", 10);
    // 10aW has no ASV class group; its row must carry the group 10a registered above.
    const std::size_t seminar = f.klasse("10aW", 10);
    f.unit(t, seminar, s);
    // Year level 0 like Xz, but with an ASV group, so this unit is exported. Its lesson kind must
    // come out empty although the unit holds 'p'.
    const std::size_t zero = klasse("Vk", 0);
    f.unit(t, zero, s);
    for (std::size_t u = 1; u <= 3; ++u)
        f.plan().unit(u)->ASVUntart = 'p'; // as a new unit has it: no lesson kind of its own

    const auto rows = write(2);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1][Klasse], "10a");
    EXPECT_EQ(rows[1][Wissenschaftlich], "1") << "year level 10 and above";
    EXPECT_EQ(rows[1][Klassenverbund], "1");
    EXPECT_EQ(rows[2][Klassenverbund], "0");
    EXPECT_EQ(rows[2][Unterrichtsart], "");
}

TEST_F(ImportFile, UpperSchoolCourseIdentifiersAreMadeUnique)
{
    const std::size_t t = teacher("A"), s = subject("Chemie"), k = klasse("Q11", 11);
    f.unit(t, k, s);
    f.unit(t, k, s);
    f.plan().schoolClass(k)->Klassenflags |= 0x40; // course level: the print label is the identifier
    for (std::size_t u : {1u, 2u})
        f.plan().unit(u)->FachBezeichner = "ch1abc";

    const auto rows = write(2);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1][Unterrichtsart], "o");
    EXPECT_EQ(rows[1][Kursbezeichner], "ch1abc");
    EXPECT_EQ(rows[1][Fachgruppe], "1");
    EXPECT_EQ(rows[1][Parallelkursnummer], "1");
    EXPECT_EQ(rows[2][Parallelkursnummer], "2");
    // Both units bear the same label, and the second must give way: its first five characters stay
    // and a number takes the place of the rest.
    const std::string second = rows[2][Kursbezeichner];
    EXPECT_NE(second, "ch1abc");
    EXPECT_EQ(second.substr(0, 5), "ch1ab");
    EXPECT_FALSE(second.substr(5).empty());
    EXPECT_EQ(second.substr(5).find_first_not_of("0123456789"), std::string::npos) << second;
}

TEST_F(ImportFile, TextsAreWrittenInUtf8)
{
    // Names are held in Windows-1252 and converted to UTF-8 on export. The plan teacher is created
    // under the shortened Kuerzel of the ASV entry, yet the row must show the whole identifier.
    const std::string id = platform::cp1252::fromUtf8("Müller");
    const std::size_t t = f.teacher(d.Lehrer[d.FindOrAddTeacher(id, true)].Kuerzel.view());
    f.unit(t, klasse("8b", 8), subject("E"));
    const auto rows = write(1);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1][Lehrkraft], "Müller");
}

TEST_F(ImportFile, FailedWriteIsReportedAndLeavesNoFile)
{
    f.unit(teacher("A"), klasse("5a", 5), subject("M"));
    testing_support::FailingFileSteps failing{0};
    // Starts at -1 so that the 0 expected below proves that a failed export sets the count itself.
    int lines = -1;
    std::string error;
    EXPECT_FALSE(d.WriteExport((dir / "asv.txt").string(), lines, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(lines, 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "asv.txt"));
}
