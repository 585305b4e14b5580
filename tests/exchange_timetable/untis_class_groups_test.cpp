// Class groups of a GPN file: found through the role digit of the class records and turned
// into a master class with partial classes.

#include "exchange_timetable/untis_import.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_kinds.h"
#include "plandata/slot_access.h"
#include "plandata/tdaten2.h"
#include "plandata/week_grid.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace korva;
using namespace korva::exchange;
using testing_support::TempDir;
using testing_support::writeFile;

namespace {

// Two days of six periods.
const std::string kTwoDayWeek = "AA11   06 0606\nAA12   06 0606\n"
                          "AA510800 0845 0850 0935 0950 1035 1040 1125 1135 1220 1225 1310 \n";

// The order of the records gives the numbers: subjects D, M, E, Mu and teachers AB, CD, EF, GH are
// 1 to 4 each. The tests below pass these bare numbers to FindNextLessonUnit, so new records
// belong at the end of their kind.
const std::string kTeachersAndSubjects = "00F  ,D,\"Deutsch\",,D,,,,,,\n"
                                         "00F  ,M,\"Mathe\",,M,,,,,,\n"
                                         "00F  ,E,\"Englisch\",,E,,,,,,\n"
                                         "00F  ,Mu,\"Musik\",,Mu,,,,,,\n"
                                         "00L  ,AB,\"Abel\",,AB,,,,,,\n"
                                         "00L  ,CD,\"Cedel\",,CD,,,,,,\n"
                                         "00L  ,EF,\"Efner\",,EF,,,,,,\n"
                                         "00L  ,GH,\"Gehr\",,GH,,,,,,\n";

// A class record whose KL line carries the role digit at position 13.
std::string klass(const std::string& name, char role)
{
    // "KL 10 12" and the four blanks are twelve characters, which puts the role digit in column
    // 13. The columns are fixed, so a blank more or less would make the importer read another
    // character as the role.
    return "00K  ," + name + ",\"" + name + "\",,,,,,,,\nKL 10 12    " + std::string(1, role) + "05\n";
}

// One lesson with one class, subject and teacher. time is day and period, both from 1: "1/3" is
// the third period of the first day.
std::string lesson(int number, const std::string& subject, const std::string& klasse, const std::string& teacher,
                   const std::string& time)
{
    return "0U ," + std::to_string(number) + ",\nUN01000001\nUf ,," + subject + ",\nUk ,," + klasse + ",\nUl ,," +
           teacher + ",\nUz01010101\nUZ  ," + time + ",\n";
}

// What is left of an import after the importer and its file are gone; the groups are copied out
// for that reason.
struct ImportRun {
    std::unique_ptr<tdaten2> plan = std::make_unique<tdaten2>();
    std::vector<std::string> protocol;
    std::vector<UntisClassGroup> groups;
};

ImportRun runGroupImport(const std::string& body)
{
    TempDir dir;
    writeFile(dir / "plan.gpn", kTwoDayWeek + kTeachersAndSubjects + body);
    ImportRun r;
    UntisImport im;
    // The last argument switches the conversion of class groups on;
    // WithoutTheFlagNothingIsConverted passes false there.
    EXPECT_TRUE(im.run(*r.plan, (dir / "plan.gpn").string(), &r.protocol, kUntisFormatGpn, false, true));
    r.groups = im.classGroups();
    return r;
}

bool hasLine(const std::vector<std::string>& lines, const std::string& text)
{
    return std::find(lines.begin(), lines.end(), text) != lines.end();
}

std::string joinedLines(const std::vector<std::string>& lines)
{
    std::string all;
    // The bar makes blanks at the end of a line visible, which matters because hasLine compares
    // whole lines.
    for (const std::string& l : lines)
        all += l + "|\n";
    return all;
}

std::uint16_t classNamed(const tdaten2& plan, const std::string& name)
{
    for (std::uint16_t k = 1; k <= plan.KlassenZahl; ++k)
        if (plan.schoolClass(k)->Kuerzel.view() == name)
            return k;
    // Class numbers start at 1, so 0 can stand for a name that is not there.
    return 0;
}

struct RoleCase {
    std::string roles; // one role digit per class 5a, 5b, 5c, 5d
    std::vector<std::vector<int>> groups;
    int masters; // of the first group
};

TEST(UntisClassGroups, RolesFormGroups)
{
    // A group goes on while the role stays equal or rises. "1220" gives one group of three, and
    // the last class, with role 0, belongs to none. "3210" falls at each step and gives three
    // groups of one class, the first of them without a master. In "1120" both classes with role 1
    // count as masters.
    const std::vector<RoleCase> cases = {
        {"1220", {{1, 2, 2}}, 1},
        {"3210", {{3}, {2}, {1}}, 0}, // a falling role starts a new group
        {"1012", {{1}, {1, 2}}, 1},   // role 0 ends the group
        {"1120", {{1, 1, 2}}, 2},
    };
    for (const RoleCase& c : cases) {
        std::string body;
        for (std::size_t i = 0; i < c.roles.size(); ++i)
            body += klass(std::string("5") + char('a' + i), c.roles[i]);
        const ImportRun r = runGroupImport(body);
        SCOPED_TRACE(c.roles + "\n" + joinedLines(r.protocol));
        // Must stop the test on a mismatch, because the groups are indexed below.
        ASSERT_EQ(r.groups.size(), c.groups.size());
        for (std::size_t g = 0; g < c.groups.size(); ++g) {
            std::vector<int> roles;
            for (const auto& m : r.groups[g].members)
                roles.push_back(m.role);
            EXPECT_EQ(roles, c.groups[g]);
        }
        EXPECT_EQ(r.groups[0].masters, c.masters);
    }
}

TEST(UntisClassGroups, ProtocolListsEveryGroupAndTwoMastersConvertNothing)
{
    const ImportRun r = runGroupImport(klass("5a", '1') + klass("5b", '1') + lesson(1, "E", "5b", "EF", "1/3"));
    SCOPED_TRACE(joinedLines(r.protocol));
    // The separator after the last class belongs to the line, blanks included.
    EXPECT_TRUE(hasLine(r.protocol, "  Gruppe 1  [5a/1]  , [5b/1]  , "));
    EXPECT_TRUE(hasLine(r.protocol, "     Hinweis:  Gruppe 1: Mehr als eine Masterklasse. Die Gruppe (5a, 5b) wird nicht "
                                    "umgewandelt. In UNTIS nur einer Klasse der Gruppe die Rolle der Masterklasse geben "
                                    "oder die Teilung nach dem Einlesen von Hand anlegen."));
    // With two masters it is not decided which class should take the lessons, so the lesson stays
    // with 5b, whereas with one master it would move.
    EXPECT_EQ(r.plan->unit(1)->Klasse, classNamed(*r.plan, "5b"));
}

TEST(UntisClassGroups, UnknownClassIsReportedAndTheSearchGoesOn)
{
    // A class record without a name got a replacement name, so the search cannot find it.
    const ImportRun r = runGroupImport(klass("", '1') + klass("5a", '1') + klass("5b", '2'));
    SCOPED_TRACE(joinedLines(r.protocol));
    // The message is checked in two pieces because the text between them is not fixed by this
    // test.
    EXPECT_TRUE(std::any_of(r.protocol.begin(), r.protocol.end(), [](const std::string& l) {
        return l.starts_with("!!! FEHLER !!! ") && l.find("Klassengruppensuche:  nicht gefunden. Die Klasse ist nicht "
                                                           "unter den eingelesenen Klassen") != std::string::npos;
    }));
    ASSERT_EQ(r.groups.size(), 1u);
    // The nameless class had role 1 and would have been a second master. Left out of the search,
    // it neither joins the group nor stops it from forming with 5a and 5b.
    EXPECT_EQ(r.groups[0].members.size(), 2u);
}

TEST(UntisClassGroups, ThreeClassesBecomeMasterWithPartialClass)
{
    testing_support::ScriptedDialogs dialogs;
    // 5a is the master. 5b, the first class with role 2, is merged into it, and 5c becomes a
    // partial class that needs its own copies of the master's lessons. The four lessons cover one
    // case each.
    const std::string body = klass("5a", '1') + klass("5b", '2') + klass("5c", '2') +
                             lesson(1, "D", "5a", "AB", "1/1") + // copied for 5c
                             lesson(2, "M", "5a", "CD", "1/2") + // meets 5c's own lesson: not copied
                             lesson(3, "E", "5b", "EF", "1/3") + // moves into 5a
                             lesson(4, "Mu", "5c", "GH", "1/2");
    const ImportRun r = runGroupImport(body);
    SCOPED_TRACE(joinedLines(r.protocol));
    const tdaten2& plan = *r.plan;
    const std::uint16_t a = classNamed(plan, "5a"), b = classNamed(plan, "5b"), c = classNamed(plan, "5c");
    const std::size_t s1 = slots::slotOf(plan, 1, 1), s2 = slots::slotOf(plan, 1, 2), s3 = slots::slotOf(plan, 1, 3);
    // Number 1 is the clash between a partial class and the master; number 2, in the next test, is
    // the one between the second class and the master. The slot label follows the number without a
    // blank.
    EXPECT_TRUE(hasLine(r.protocol, "     Hinweis:  Gruppe 1: Stundenplan\xFC" "berschneidung 1" + FormatSlotLabel(plan, s2)
                                    + " (5a, 5b, 5c): die Klasse 5c hat dort eigenen Unterricht, wo ein Unterricht der Masterklasse 5a "
                                      "liegt; er wird f\xFCr sie nicht kopiert. Die Einheiten der Klasse nach dem Einlesen "
                                      "pr\xFC" "fen."));

    // Four lessons from the file and one copy, that of German for 5c.
    ASSERT_EQ(plan.EinheitenZahl, 5);
    const std::uint16_t german = FindNextLessonUnit(plan, 1, a, 1, 1);
    const std::uint16_t copy = FindNextLessonUnit(plan, 1, c, 1, 1);
    ASSERT_NE(german, 0);
    ASSERT_NE(copy, 0);
    // The copy is the same lesson with the same teacher at the same time, which a plan can hold
    // just as a coupling.
    EXPECT_TRUE(AreInSameCoupling(plan, german, copy));
    EXPECT_NE(plan.unit(german)->Kopplung, 0);
    EXPECT_EQ(slots::classEntryValue(plan, c, s1), copy);
    EXPECT_EQ(FindNextLessonUnit(plan, 2, c, 2, 1), 0); // no copy of the colliding lesson
    EXPECT_EQ(slots::classEntryValue(plan, c, s2), FindNextLessonUnit(plan, 4, c, 4, 1));

    // The second class's lesson now belongs to the master, in its unit and in the plans.
    const std::uint16_t english = FindNextLessonUnit(plan, 3, 0, 3, 1);
    ASSERT_NE(english, 0);
    EXPECT_EQ(plan.unit(english)->Klasse, a);
    EXPECT_EQ(slots::classEntryValue(plan, a, s3), english);
    EXPECT_EQ(slots::classEntryValue(plan, b, s3), 0);

    // 5c points to the master and is listed among its partial classes. 5b has no master entry: it
    // gave its lessons to 5a and is no partial class.
    EXPECT_EQ(plan.schoolClass(c)->Stammklasse, a);
    EXPECT_EQ(plan.schoolClass(b)->Stammklasse, 0);
    EXPECT_EQ(plan.schoolClass(a)->Teilklassen[1], c);
    EXPECT_EQ(dialogs.messages().size(), 0u) << dialogs.transcript();
}

TEST(UntisClassGroups, SecondClassLessonAtTheMastersTimeStaysWithIt)
{
    testing_support::ScriptedDialogs dialogs;
    const std::string body = klass("5a", '1') + klass("5b", '2') + lesson(1, "D", "5a", "AB", "1/1") +
                             lesson(2, "E", "5b", "EF", "1/1");
    const ImportRun r = runGroupImport(body);
    SCOPED_TRACE(joinedLines(r.protocol));
    const tdaten2& plan = *r.plan;
    const std::size_t s1 = slots::slotOf(plan, 1, 1);
    EXPECT_TRUE(hasLine(r.protocol, "     Hinweis:  Gruppe 1: Stundenplan\xFC" "berschneidung 2" + FormatSlotLabel(plan, s1)
                                    + " (5a, 5b): die Klasse 5b und die Masterklasse 5a haben dort beide Unterricht; der Unterricht "
                                      "der Klasse dort bleibt bei ihr und kommt nicht in die Masterklasse. Die Einheiten "
                                      "nach dem Einlesen pr\xFC" "fen."));
    const std::uint16_t b = classNamed(plan, "5b");
    // Both classes have a lesson in the first period, so moving English into 5a would put two
    // lessons in one slot of the master. It therefore stays with 5b, in its unit and in the plan.
    const std::uint16_t english = FindNextLessonUnit(plan, 3, 0, 3, 1);
    ASSERT_NE(english, 0);
    EXPECT_EQ(plan.unit(english)->Klasse, b);
    EXPECT_GT(slots::classEntryValue(plan, b, s1), 0);
}

// The unit table has room for one more unit when the master's two units are to be copied into
// two partial classes: the first copy is made, each of the three others is reported.
TEST(UntisClassGroups, EveryCopyThatFailsIsReportedAndTheOthersAreMade)
{
    // Two units of the master times the two partial classes 5c and 5d make four copies; 5b is
    // merged and needs none. With room for one, three fail, and each failure opens a dialog that
    // needs an answer prepared here.
    testing_support::ScriptedDialogs dialogs;
    for (int i = 0; i < 3; ++i)
        dialogs.answer(platform::Button::Ok, "Fehler beim Erzeugen der Unterrichtseinheiten");
    std::string body = klass("5a", '1') + klass("5b", '2') + klass("5c", '2') + klass("5d", '2') +
                       lesson(1, "D", "5a", "AB", "1/1") + lesson(2, "M", "5a", "CD", "1/2");
    // Filler lessons of other classes, each of its own teacher, class and subject.
    const char* teachers[] = {"AB", "CD", "EF", "GH"};
    const char* subjects[] = {"D", "M", "E", "Mu"};
    std::string classes, fillers;
    // Lessons 1 and 2 exist already, so counting starts at 3 and stops before kMaxEinheiten. That
    // makes kMaxEinheiten - 1 units and leaves exactly one place free.
    for (int n = 3, k = 0; n < static_cast<int>(kMaxEinheiten); ++k) {
        const std::string name = "F" + std::to_string(k);
        classes += klass(name, '0');
        // Sixteen lessons a class, as four teachers times four subjects give sixteen different
        // pairs; a repeated pair might not count as a unit of its own. The fillers have no time,
        // so they cannot clash with anything.
        for (int i = 0; i < 16 && n < static_cast<int>(kMaxEinheiten); ++i, ++n)
            fillers += "0U ," + std::to_string(n) + ",\nUN01000001\nUf ,," + subjects[i % 4] + ",\nUk ,," + name +
                       ",\nUl ,," + teachers[i / 4] + ",\nUz01010101\n";
    }
    // Puts the filler classes in front, so the class records all come before the first lesson that
    // refers to them. Their role 0 keeps them out of the group.
    body = classes + body + fillers;
    const ImportRun r = runGroupImport(body);
    const tdaten2& plan = *r.plan;
    EXPECT_EQ(plan.EinheitenZahl, kMaxEinheiten);
    const std::uint16_t c = classNamed(plan, "5c"), d = classNamed(plan, "5d");
    // The one free place goes to German for 5c. Its mathematics and the copies for 5d find the
    // table full, and the import has to try each of them instead of giving up at the first
    // failure.
    EXPECT_NE(FindNextLessonUnit(plan, 1, c, 1, 1), 0) << "the first copy is made";
    EXPECT_EQ(FindNextLessonUnit(plan, 2, c, 2, 1), 0);
    EXPECT_EQ(FindNextLessonUnit(plan, 1, d, 1, 1), 0);
    int failures = 0;
    for (const platform::Message& m : dialogs.messages())
        if (m.text.starts_with("Fehler beim Erzeugen der Unterrichtseinheiten"))
            ++failures;
    EXPECT_EQ(failures, 3) << dialogs.transcript();
}

TEST(UntisClassGroups, WithoutTheFlagNothingIsConverted)
{
    TempDir dir;
    writeFile(dir / "plan.gpn", kTwoDayWeek + kTeachersAndSubjects + klass("5a", '1') + klass("5b", '2') +
                                    lesson(1, "E", "5b", "EF", "1/3"));
    tdaten2 plan;
    std::vector<std::string> protocol;
    UntisImport im;
    // Calls the importer directly, because runGroupImport always asks for the conversion.
    ASSERT_TRUE(im.run(plan, (dir / "plan.gpn").string(), &protocol, kUntisFormatGpn, false, false));
    EXPECT_TRUE(im.classGroups().empty());
    // Same lesson as the one that moves into 5a in ThreeClassesBecomeMasterWithPartialClass; here
    // it must still belong to 5b.
    EXPECT_EQ(plan.unit(1)->Klasse, classNamed(plan, "5b"));
}

} // namespace
