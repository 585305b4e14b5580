/*
 * Checks how pupils get from a text file into a plan, both from semicolon-separated export lines
 * and from lines in the plan file's form. Every test starts with a new plan of three subjects and
 * an empty message list; ReadPupilFile fills the first and reports unusable lines in the second.
 * ReloadPupilFile and LoadChosenPupilFile are the user-facing ways in and return one text with the
 * number of pupils and the problems. They share the file name in the program settings, so the
 * fixture resets those around each test. Answers to questions have to be scripted before the call
 * that asks.
 */
#include "planfile_test_support.h"

#include "planfile/pupil_file.h"

#include "plandata/plan_lifecycle.h"
#include "plandata/program_settings.h"
#include "plandata/pupils.h"
#include "plandata/tdaten2.h"

#include "support/temp_dir.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <memory>

namespace planfile_tests {
namespace {

using namespace korva;
namespace fs = std::filesystem;
using platform::Button;
using testing_support::TempDir;
using testing_support::writeFile;

const fs::path kFixtures = fs::path(testing_support::fixturesDir()) / "planfile";

class PupilFileTest : public PlanFileTest {
protected:
    PupilFileTest()
    {
        // Settings are global. One test writes Schuelerdatei and another expects a failed load to
        // leave it empty, so it must not carry a path over from an earlier test.
        programState().Settings = ProgramSettings();
        InitPlanData(*plan);
        AddSubject(*plan, "M");
        AddSubject(*plan, "D");
        AddSubject(*plan, "Sp");
    }
    ~PupilFileTest() override { programState().Settings = ProgramSettings(); }

    // AppendPupil returns the new pupil's number, which is the index into Schueler. On the
    // fixture's empty plan the pupils take 1 to count, and the tests rely on that when they
    // provoke duplicates.
    void addPupils(int count)
    {
        for (int i = 0; i < count; ++i)
            plan->Schueler[AppendPupil(*plan)]->Name = "Vorhanden";
    }

    // Created by its member initialiser, so the plan already exists when the constructor body
    // hands it to InitPlanData.
    std::unique_ptr<tdaten2> plan = std::make_unique<tdaten2>();
    std::vector<std::string> messages;
};

TEST_F(PupilFileTest, ExportRecordsAreStoredAtTheirNumbersWithTheirCourses)
{
    ReadPupilFile(*plan, kFixtures / "pupil_file_export.txt", &messages);
    EXPECT_TRUE(messages.empty()) << testing::PrintToString(messages);
    ASSERT_EQ(plan->SchuelerZahl, 3);

    struct Expected {
        std::size_t number;
        const char* name;
        const char* firstName;
        // Kept shorter than the course text: the record with Q11abcdef in course 14 has the class
        // Q11ab.
        const char* klasse;
        // K12 gives 12 and K13 gives 13, but Q11ab gives 0: digits in a class name do not have to
        // yield a year.
        int jahrgang;
        // Goes with course 2 in this table: W stands beside 2, m beside 1.
        int geschlecht;
        std::vector<std::pair<std::size_t, const char*>> courses;
    };
    const Expected expected[] = {
        {3, "M\xFCller", "Anna", "K12", 12, 2, {{2, "W"}, {3, "ev"}, {5, "E"}, {14, "K12"}}},
        {1, "Schmidt", "Jonas", "Q11ab", 0, 1, {{2, "m"}, {12, "Informatik-K"}, {14, "Q11abcdef"}}},
        {2, "\xD6zt\xFCrk", "Elif", "K13", 13, 2, {{2, "W"}, {14, "K13"}}},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.number);
        const TSchueler* p = plan->pupil(e.number);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->Name, e.name);
        EXPECT_EQ(p->Vorname, e.firstName);
        EXPECT_EQ(p->Klasse, e.klasse);
        EXPECT_EQ(p->Jahrgang, e.jahrgang);
        EXPECT_EQ(p->Geschlecht, e.geschlecht);
        // Fifteen entries make index 14 valid. Courses the table does not list stay empty here, so
        // a value that slipped into a neighbouring course fails the comparison too.
        std::array<std::string, 15> courses{};
        for (const auto& [index, value] : e.courses)
            courses[index] = value;
        for (std::size_t i = 2; i <= 14; ++i)
            EXPECT_EQ(p->Kurse[i], courses[i]) << "course " << i;
    }
}

TEST_F(PupilFileTest, PlanFileLinesAreReadAsTheyStandAndProblemsAreListed)
{
    ReadPupilFile(*plan, kFixtures / "pupil_file_mixed.txt", &messages);
    // Two lines of the file fail and each adds its own message, while the lines around them are
    // still loaded.
    EXPECT_EQ(messages, (std::vector<std::string>{"Fehler beim Laden der Sch\xFCler", "Fehler beim Laden der Sch\xFCler"}));
    // D1, #S0 2 and D5; D5 moves down into the gap at 3.
    ASSERT_EQ(plan->SchuelerZahl, 3);
    const TSchueler& d1 = *plan->pupil(1);
    EXPECT_EQ(d1.Name, "Jkbc") << "names are never unscrambled";
    EXPECT_EQ(d1.Vorname, "Lmno");
    EXPECT_EQ(d1.Klasse, "5a");
    EXPECT_EQ(d1.Jahrgang, 5);
    EXPECT_EQ(d1.Geschlecht, 2);
    EXPECT_EQ(d1.Kurse[3], "ev");
    EXPECT_EQ(d1.Kurse[5], "E");
    EXPECT_EQ(d1.Kurse[7], "F");
    EXPECT_EQ(d1.Kurse[9], "P1x");
    EXPECT_EQ(d1.Kurse[12], "U1");
    EXPECT_EQ(d1.Kurse[13], "U2");
    // Subjects 1 and 3 are set and 2 is not, so a set read one place off would be noticed.
    EXPECT_TRUE(IsSetMember(1, d1.Faecher));
    EXPECT_FALSE(IsSetMember(2, d1.Faecher));
    EXPECT_TRUE(IsSetMember(3, d1.Faecher));
    EXPECT_EQ(plan->pupil(2)->Name, "Meier");
    EXPECT_EQ(plan->pupil(2)->Geschlecht, 1);
    EXPECT_EQ(plan->pupil(3)->Name, "Wagner");
    EXPECT_EQ(plan->pupil(3)->Klasse, "6b");
}

TEST_F(PupilFileTest, BadExportNumbersSkipTheLineWithTheirMessage)
{
    TempDir dir;
    const fs::path file = dir / "schueler.txt";
    // Four ways to fail and one good line: zero, text that is no number and so counts as 0, a
    // number that is too high, and a number used twice, where the first pupil stays.
    writeFile(file, "#S0;0;Null;Niemand\r\n#S0;x;Kein;Nummer\r\n#S0;2048;Zu;Gross\r\n#S0;1;Erster;Eins\r\n"
                    "#S0;1;Doppelt;Eins\r\n");
    ReadPupilFile(*plan, file, &messages);
    // Messages come in line order and end with the line itself. The literal is split after \xDF
    // because a hex escape would also swallow the following e.
    EXPECT_EQ(messages, (std::vector<std::string>{
                            "Sch\xFCler-Nummer=0 #S0;0;Null;Niemand",
                            "Sch\xFCler-Nummer=0 #S0;x;Kein;Nummer",
                            "Zu gro\xDF" "e Sch\xFClernummer #S0;2048;Zu;Gross",
                            "Doppelte Sch\xFCler Nr. #S0;1;Doppelt;Eins",
                        }));
    ASSERT_EQ(plan->SchuelerZahl, 1);
    EXPECT_EQ(plan->pupil(1)->Name, "Erster");

    messages.clear();
    ReadPupilFile(*plan, dir / "fehlt.txt", &messages);
    EXPECT_EQ(messages, std::vector<std::string>{SettingsTextFromPath(dir / "fehlt.txt") + ": Datei nicht gefunden"});
}

TEST_F(PupilFileTest, PupilsAreAddedAtFreeNumbersAndGapsCloseWithTheirLists)
{
    addPupils(2);
    TempDir dir;
    const fs::path file = dir / "schueler.txt";
    writeFile(file, "#S0;2;Schon;Belegt\r\n#S0;7;Neu;Sieben\r\n");
    plan->PersonenlistenZahl = 1;
    TPersonenliste& list = *plan->Personenlisten.alloc(1);
    list.Art = 1;
    // Number 7 enters the list before the read. The new pupil is first stored at 7, then moves to
    // 3 because 3 to 6 are empty, and the list has to follow from 7 to 3.
    IncludeSetMember(7, list.Menge);
    ReadPupilFile(*plan, file, &messages);
    EXPECT_EQ(messages, std::vector<std::string>{"Doppelte Sch\xFCler Nr. #S0;2;Schon;Belegt"});
    ASSERT_EQ(plan->SchuelerZahl, 3);
    EXPECT_EQ(plan->pupil(3)->Name, "Neu");
    EXPECT_FALSE(plan->Schueler[7]);
    EXPECT_TRUE(IsSetMember(3, list.Menge));
    EXPECT_FALSE(IsSetMember(7, list.Menge));
}

TEST_F(PupilFileTest, ReloadingAsksFirstAndReplacesThePupils)
{
    TempDir dir;
    programState().Settings.Schuelerdatei = SettingsTextFromPath(kFixtures / "pupil_file_mixed.txt");

    // Far more pupils than the 3 in the file, so a reload that added to them or left some behind
    // could not end at 3.
    addPupils(30);
    dialogs.answer(Button::No, "Es sind bereits 30 Sch\xFCler geladen.\rDennoch Sch\xFCler laden?");
    EXPECT_EQ(ReloadPupilFile(*plan, true), "");
    EXPECT_EQ(plan->SchuelerZahl, 30);

    dialogs.answer(Button::Yes, "Es sind bereits 30");
    const std::string expected = "Es wurden 3 Sch\xFCler geladen.\r\nFehler beim Laden der Sch\xFCler\r\n"
                                 "Fehler beim Laden der Sch\xFCler";
    dialogs.answer(Button::Ok, expected);
    EXPECT_EQ(ReloadPupilFile(*plan, true), expected);
    EXPECT_EQ(plan->SchuelerZahl, 3);
    EXPECT_EQ(plan->pupil(1)->Name, "Jkbc");
}

// The pupil window's load adds to the pupils there and names the file for the next reload; a
// file that cannot be read is never remembered.
TEST_F(PupilFileTest, AChosenPupilFileIsAddedAndBecomesTheFileToReload)
{
    TempDir dir;
    addPupils(1);
    EXPECT_EQ(LoadChosenPupilFile(*plan, dir / "fehlt.txt"),
              "Es wurden 0 Sch\xFCler geladen.\r\n" + SettingsTextFromPath(dir / "fehlt.txt") + ": Datei nicht gefunden");
    EXPECT_EQ(programState().Settings.Schuelerdatei, "");
    const fs::path file = kFixtures / "pupil_file_export.txt";
    // Number 1 is taken: the file's pupils 3 and 2 come in, its pupil 1 is named.
    const std::string result = LoadChosenPupilFile(*plan, file);
    // rfind with position 0 tests just the beginning, leaving the rest of the quoted line open.
    // The 2 counts the pupils added, not the 3 then in the plan.
    EXPECT_EQ(result.rfind("Es wurden 2 Sch\xFCler geladen.\r\nDoppelte Sch\xFCler Nr. #S0;1;Schmidt;", 0), 0u) << result;
    EXPECT_EQ(plan->SchuelerZahl, 3);
    EXPECT_EQ(programState().Settings.Schuelerdatei, SettingsTextFromPath(file));
}

TEST_F(PupilFileTest, AMissingPupilFileRemovesNoPupilAndGivesTheHints)
{
    TempDir dir;
    programState().Settings.Schuelerdatei = SettingsTextFromPath(dir / "fehlt.txt");
    addPupils(2);
    // The user agrees to the reload, yet both pupils must survive: the missing file has to be
    // noticed before the old pupils are removed.
    dialogs.answer(Button::Yes, "Es sind bereits 2");
    const std::string text = ReloadPupilFile(*plan, false);
    EXPECT_EQ(text, "Die Datei " + programState().Settings.Schuelerdatei +
                        " wurde nicht gefunden!\r\rLegen Sie unter EINSTELLUNGEN eine andere Datei fest oder "
                        "verwenden Sie\rden Men\xFCpunkt SCH\xDCLERDATEI LADEN UND BEARBEITEN !");
    EXPECT_EQ(plan->SchuelerZahl, 2);
}

} // namespace
} // namespace planfile_tests
