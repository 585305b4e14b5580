// The import of pupils and their courses from a small grade export (two pupils of class 10A,
// year level 11) into a plan that has that class beside a class of year level 7.
#include "exchange_admin/pupil_grade_import.h"
#include "exchange_admin/qt_xml_loader.h"

#include "coupled_plan_fixture.h"

#include "distribution/pupil_data.h"
#include "distribution/pupil_window_logic.h"

#include "plandata/pupils.h"
#include "plandata/tdaten2.h"

#include "platform/cp1252.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

using namespace korva;

namespace {

const std::string kExport = testing_support::fixturesDir() + "/exchange_admin/export.xml";

struct PupilGradeImport : ::testing::Test {
    testing_support::CoupledPlan f;
    // Unit indexes, filled in by SetUp for the tests to look up the members.
    std::size_t math = 0, seventh = 0;
    void SetUp() override
    {
        exchange::InstallXmlLoader();
        const std::size_t k10 = f.klasse("10A", 11);
        const std::size_t k7 = f.klasse("7a", 7);
        // Teacher, class and subject carry the short names used in the export, so its mathematics
        // course finds this unit. The unit of 7a has no counterpart there.
        math = f.unit(f.teacher(platform::cp1252::fromUtf8("Mü")), k10, f.subject("M"), 4);
        seventh = f.unit(f.teacher("X"), k7, f.subject("D"), 4);
        // An earlier pupil of 7a, and a pupil of 10A the export does not list for mathematics.
        for (const char* name : {"Sieben", "Weg"}) {
            const std::size_t n = AppendPupil(f.plan());
            f.plan().pupil(n)->Name = name;
            f.plan().pupil(n)->Vorname = "X";
        }
        f.plan().pupil(1)->Klasse = "7a";
        f.plan().pupil(2)->Klasse = "10A";
        f.plan().pupil(2)->Jahrgang = 11;
        // Sieben goes into the unit of 7a and Weg into that of 10A. The first must survive an
        // import for year level 11, the second must be taken out of his unit.
        SetPupilInUnit(f.plan(), 1, seventh, true);
        SetPupilInUnit(f.plan(), 2, math, true);
    }
    TAuswahlMenge grades(std::initializer_list<int> gs)
    {
        // Year level g is stored as member g + 1, so {11} sets member 12 and {5, 6} sets members 6
        // and 7.
        TAuswahlMenge set;
        for (int g : gs)
            IncludeSetMember(std::size_t(g) + 1, set);
        return set;
    }
    std::vector<std::string> namesIn(std::size_t unit)
    {
        // Names in the order PupilsOfUnit delivers them, and the tests compare that order too.
        std::vector<std::string> out;
        for (std::size_t p : PupilsOfUnit(f.plan(), unit))
            out.push_back(f.plan().pupil(p)->Name);
        return out;
    }
};

TEST_F(PupilGradeImport, ReplacesTheMembersOfTheChosenYearLevelsOnly)
{
    // An empty text means success; otherwise the function returns the message for the user.
    ASSERT_EQ(exchange::ImportPupilsFromGradeExport(f.plan(), kExport, grades({11})), "");
    // Two pupils from SetUp and two from the export. Weg loses his place in the unit but remains a
    // pupil of the plan.
    EXPECT_EQ(f.plan().SchuelerZahl, 4) << "both pupils of the export appended";
    const std::vector<std::string> expected = {platform::cp1252::fromUtf8("Häberle"),
                                               platform::cp1252::fromUtf8("Groß")};
    EXPECT_EQ(namesIn(math), expected) << "the pupil the export does not list left the unit";
    EXPECT_EQ(namesIn(seventh), std::vector<std::string>{"Sieben"}) << "another year level is untouched";
    // The new pupils are appended, so the first of them has number 3, after the two that were
    // there.
    EXPECT_EQ(f.plan().pupil(3)->Klasse.str(), "10A");

    // Importing again finds the pupils instead of appending them twice.
    ASSERT_EQ(exchange::ImportPupilsFromGradeExport(f.plan(), kExport, grades({11})), "");
    EXPECT_EQ(f.plan().SchuelerZahl, 4);
}

TEST_F(PupilGradeImport, OtherYearLevelsOrAMissingFileChangeNothing)
{
    // No chosen year level matches the export's class, and this still counts as success. Weg
    // therefore keeps his place in mathematics.
    ASSERT_EQ(exchange::ImportPupilsFromGradeExport(f.plan(), kExport, grades({5, 6})), "");
    EXPECT_EQ(namesIn(math), std::vector<std::string>{"Weg"});
    // Taken once, ahead of both failing reads, so the comparison at the end shows a change made by
    // either of them.
    const auto before = testing_support::CopyOf(f.plan());
    // The reader's reason follows the general text.
    const struct {
        std::string file, reason;
    } unreadable[] = {
        {kExport + ".fehlt", "export.xml.fehlt kann nicht gelesen werden: "},
        {testing_support::fixturesDir() + "/exchange_admin/doctype.xml",
         "doctype.xml: Die XML-Datei enth\xE4lt eine Dokumenttyp-Deklaration und wird nicht gelesen (Zeile 2)."},
    };
    for (const auto& u : unreadable) {
        const std::string text = exchange::ImportPupilsFromGradeExport(f.plan(), u.file, grades({11}));
        EXPECT_TRUE(text.starts_with("Datei exisitert nicht oder kann nicht gelesen werden\r\n")) << text;
        EXPECT_NE(text.find(u.reason), std::string::npos) << text;
    }
    EXPECT_EQ(testing_support::PlanDifferences(*before, f.plan()), "");
}

} // namespace
