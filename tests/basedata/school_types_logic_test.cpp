/*
 * Exercises the school type tables of a plan: writing and reading them as text, naming, inserting,
 * copying, moving and deleting types, and checking typed hours. Types are numbered from 1, with
 * the slots in Schultypen and their count in SchultypenZahl, and a test that empties the tables by
 * hand has to reset both. Classes point to a type by number, with 0 for none, so an operation that
 * shifts types must renumber the classes as well. The logic functions mostly answer with a message
 * that is empty on success. Dialog answers are queued before the call that asks for them.
 */
#include "school_fixture.h"

#include "basedata/school_types_logic.h"
#include "basedata/unit_settings.h"

#include "plandata/entity_kinds.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/tdaten2.h"

#include "platform/files.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace korva;
using platform::Button;

namespace {

class SchoolTypesTest : public basedata_testing::SchoolTest {
protected:
    void SetUp() override
    {
        buildSchool();
        // The test name keeps the folders of different tests apart, since tests of one run share
        // the seed.
        folder = std::filesystem::temp_directory_path() /
                 ("school_types_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    // Dereferences the slot, so the type number must exist; numbers start at 1.
    std::string name(std::size_t t) { return plan().schoolType(t)->Name.str(); }

    std::filesystem::path folder;
};

} // namespace

TEST_F(SchoolTypesTest, TheExportWritesOneCtLineAndOneLinePerSubjectWithHours)
{
    ASSERT_TRUE(AddSchoolType(plan(), "real").empty());
    // Index 6 is the seventh of sixteen fields, so the 3 stands after six zeros in the REAL line
    // below.
    plan().schoolType(2)->Stunden[fSp][6] = 3;
    const auto file = folder / "tafel.txt";
    ASSERT_EQ(WriteCurriculumFile(plan(), file), "");
    const auto text = platform::readWholeFile(file, 1 << 20);
    ASSERT_TRUE(text);
    // Subjects without hours get no line: GYM has none for Sp, and REAL has only Sp. The bar also
    // follows the last of the sixteen values.
    EXPECT_EQ(*text, "\"CT\",\"GYM\",\"REAL\"\r\n"
                     "\"C\",\"GYM\",\"M\",\"0|0|0|0|0|4|0|0|0|0|0|0|0|0|0|0|\"\r\n"
                     "\"C\",\"GYM\",\"D\",\"0|0|0|0|0|5|0|0|0|0|0|0|0|0|0|0|\"\r\n"
                     "\"C\",\"GYM\",\"E\",\"0|0|0|0|0|3|0|0|0|0|0|0|0|0|0|0|\"\r\n"
                     "\"C\",\"GYM\",\"Re\",\"0|0|0|0|0|0|0|2|0|0|0|0|0|0|0|0|\"\r\n"
                     "\"C\",\"REAL\",\"Sp\",\"0|0|0|0|0|0|3|0|0|0|0|0|0|0|0|0|\"\r\n");

    // Read back into a plan without school types: the same tables.
    const auto before = *plan().schoolType(1);
    // The copy in before is taken by value, so it outlives the cleared slots and can be compared
    // with what is read back.
    plan().Schultypen.clear();
    plan().SchultypenZahl = 0;
    const CurriculumLoadResult loaded = LoadCurriculumFile(plan(), file);
    EXPECT_TRUE(loaded.loaded);
    EXPECT_EQ(loaded.message, "");
    ASSERT_EQ(plan().SchultypenZahl, 2);
    EXPECT_EQ(*plan().schoolType(1), before);
    EXPECT_EQ(plan().schoolType(2)->Stunden[fSp][6], 3);

    // Without school types nothing is written.
    plan().Schultypen.clear();
    plan().SchultypenZahl = 0;
    EXPECT_EQ(CurriculumFileText(plan()), "");
}

TEST_F(SchoolTypesTest, ImportRefusesOtherFilesAndReportsUnreadableOnes)
{
    // A message does not mean failure: a file with no types or with a value above 255 still counts
    // as loaded. The texts are Latin-1, and a literal is split after \xFC where the next letter,
    // such as b, would otherwise be read as another hex digit.
    const struct {
        const char* text;
        const char* message;
        bool loaded;
    } cases[] = {
        {"\"W\",\"Plan\"\r\n", "Die ausgew\xE4hlte Datei ist keine g\xFCltige Stundentafeldatei", false},
        {"", "Die ausgew\xE4hlte Datei ist keine g\xFCltige Stundentafeldatei", false},
        {"\"CT\"\r\n", "Es sind keine Schultypen enthalten!", true},
        {"\r\n   \r\n \" C T\",\"HS\"\r\n", "", true},
        {"\"CT\",\"HS\"\r\n\"C\",\"HS\",\"M\",\"0|300|2|\"\r\n",
         "Stundenzahlen \xFC" "ber 255 sind in Stundentafeln nicht m\xF6glich und wurden nicht \xFC" "bernommen.", true},
    };
    for (const auto& c : cases) {
        // Puts a type back for each case, so that there are tables to lose and the load has to ask
        // first.
        NewSchoolType(plan(), 1, "GYM");
        plan().SchultypenZahl = 1;
        // Files of another kind are refused without the question, so no answer is queued for them.
        if (c.loaded)
            dialogs.answer(Button::Yes, "Das Nachladen fortsetzen?");
        const CurriculumLoadResult r = LoadCurriculumText(plan(), c.text);
        EXPECT_EQ(r.message, c.message) << c.text;
        EXPECT_EQ(r.loaded, c.loaded) << c.text;
    }
    // The value above 255 is left out, the others are read.
    ASSERT_EQ(plan().SchultypenZahl, 1);
    // From 0|300|2| the refused 300 leaves a 0 at index 1, and the 2 keeps its place at index 2
    // instead of moving up.
    EXPECT_EQ(plan().schoolType(1)->Stunden[fM][1], 0);
    EXPECT_EQ(plan().schoolType(1)->Stunden[fM][2], 2);

    const CurriculumLoadResult missing = LoadCurriculumFile(plan(), folder / "fehlt.txt");
    EXPECT_FALSE(missing.loaded);
    EXPECT_NE(missing.message.find("Die Stundentafeldatei konnte nicht gelesen werden"), std::string::npos);
    // The folder "kein" was never created, so the file cannot be opened for writing.
    EXPECT_NE(WriteCurriculumFile(plan(), folder / "kein" / "ordner.txt").find("nicht geschrieben"), std::string::npos);

    // A settings file without its list of school types says so and keeps the tables.
    const CurriculumLoadResult noList = LoadCurriculumText(plan(), "[HS]\r\nS=1\r\n");
    EXPECT_FALSE(noList.loaded);
    // Compares just the first line of the message; without a line break, find gives npos and the
    // whole text is compared.
    EXPECT_EQ(noList.message.substr(0, noList.message.find('\r')), "Die Schultypen konnten nicht geladen werden!");
    EXPECT_EQ(name(1), "HS");

    // Answering No keeps the tables.
    dialogs.answer(Button::No, "Das Nachladen fortsetzen?");
    EXPECT_FALSE(LoadCurriculumText(plan(), "\"CT\",\"X\"\r\n").loaded);
    EXPECT_EQ(name(1), "HS");
}

TEST_F(SchoolTypesTest, SubjectsAreMatchedByTheirWholeShortName)
{
    // "S" must not land on "Sp", whose name merely begins with it; "sp" in other case does.
    const std::size_t fS = f.subject("S");
    // The same table in the two accepted forms: quoted records with bars between the hours, and
    // sections with blanks between them. Both name the type HS and give S one hour and Sp two at
    // index 0.
    const char* lineForm = "\"CT\",\"HS\"\r\n\"C\",\"HS\",\"S\",\"1|\"\r\n\"C\",\"HS\",\"sp\",\"2|\"\r\n";
    const char* settingsForm = "[Schultypen]\r\n1=hs\r\n[HS]\r\nS=1\r\nsp=2 0 0\r\n";
    for (const char* text : {lineForm, settingsForm}) {
        dialogs.answer(Button::Yes, "Das Nachladen fortsetzen?");
        ASSERT_TRUE(LoadCurriculumText(plan(), text).loaded) << text;
        // Loading replaces the tables: the type from the fixture or from the previous round is
        // gone, not joined by a second one.
        ASSERT_EQ(plan().SchultypenZahl, 1) << text;
        EXPECT_EQ(name(1), "HS");
        EXPECT_EQ(plan().schoolType(1)->Stunden[fS][0], 1) << text;
        EXPECT_EQ(plan().schoolType(1)->Stunden[fSp][0], 2) << text;
    }
}

TEST_F(SchoolTypesTest, NamesInsertDeleteAndCopyKeepTheClassesOnTheirTypes)
{
    // Names are trimmed and put in capitals before they are compared, so " gym " collides with
    // GYM.
    EXPECT_EQ(AddSchoolType(plan(), " gym "), "Der Schultyp GYM exitistiert bereits");
    EXPECT_EQ(AddSchoolType(plan(), "   "), "Der Schultypbezeichner darf nicht leer sein");
    // Names are cut to ten characters: realschule12 becomes REALSCHULE.
    ASSERT_EQ(AddSchoolType(plan(), "realschule12"), "");
    EXPECT_EQ(name(2), "REALSCHULE");
    plan().schoolClass(k5a)->Schultyp = 1;
    plan().schoolClass(k6a)->Schultyp = 2;

    // Inserting at 1 moves GYM from 1 to 2 and REALSCHULE from 2 to 3. The classes follow, 5a from
    // 1 to 2 and 6a from 2 to 3, and the hours move with their type.
    ASSERT_EQ(InsertSchoolType(plan(), 1, "hs"), "");
    EXPECT_EQ(name(1), "HS");
    EXPECT_EQ(name(2), "GYM");
    EXPECT_EQ(plan().schoolClass(k5a)->Schultyp, 2);
    EXPECT_EQ(plan().schoolClass(k6a)->Schultyp, 3);
    EXPECT_EQ(plan().schoolType(2)->Stunden[fM][5], 4);

    EXPECT_EQ(RenameSchoolType(plan(), 1, "Gym"), "Die Typbezeichnung existiert bereits");
    EXPECT_EQ(RenameSchoolType(plan(), 1, "ms"), "");
    EXPECT_EQ(CopyCurriculum(plan(), 2, "xx"), "Ung\xFCltiger Schultyp");
    // The source is given by number and the target by name: the table of type 2 goes to MS, which
    // is type 1.
    EXPECT_EQ(CopyCurriculum(plan(), 2, "ms"), "");
    EXPECT_EQ(plan().schoolType(1)->Stunden[fM][5], 4);

    // A type counts as used when a class points to it; 5a is on type 2, while no class has been
    // put on the new type 1.
    EXPECT_TRUE(IsSetMember(2, ListUsedSchoolTypes(plan())));
    EXPECT_FALSE(IsSetMember(1, ListUsedSchoolTypes(plan())));
    // Deleting type 2 leaves 5a without a type (0) and pulls 6a down from 3 to 2 along with
    // REALSCHULE.
    DeleteSchoolType(plan(), 2);
    EXPECT_EQ(plan().SchultypenZahl, 2);
    EXPECT_EQ(plan().schoolClass(k5a)->Schultyp, 0);
    EXPECT_EQ(plan().schoolClass(k6a)->Schultyp, 2);
    EXPECT_EQ(name(2), "REALSCHULE");

    // The count grows with each addition, so the names T2, T3 and so on never repeat.
    while (plan().SchultypenZahl < kMaxSchultypen)
        ASSERT_EQ(AddSchoolType(plan(), "T" + std::to_string(plan().SchultypenZahl)), "");
    EXPECT_EQ(AddSchoolType(plan(), "NOCH"), "Es sind nur 31 Schultypen m\xF6glich!");
    EXPECT_EQ(InsertSchoolType(plan(), 1, "NOCH"), "Es sind nur 31 Schultypen m\xF6glich!");
}

TEST_F(SchoolTypesTest, TypedTableValuesAreCheckedBeforeTheyAreStored)
{
    // Blanks inside a number are dropped, so "1 2" becomes 12, and an empty text means 0. Refusal
    // and message are separate results: "-1" and "x" are refused silently, 256 with an
    // explanation.
    const struct {
        const char* text;
        int stored;
        bool refused;
        bool message;
    } cases[] = {
        {"1 2", 12, false, false}, {"", 0, false, false}, {"-1", 3, true, false},
        {"x", 3, true, false},     {"256", 3, true, true}, {"255", 255, false, false},
    };
    for (const auto& c : cases) {
        // The preset 3 makes a refusal visible, because the old value must still be there
        // afterwards.
        plan().schoolType(1)->Stunden[fM][6] = 3;
        bool refused = false;
        const std::string message = SetCurriculumValue(plan(), 1, fM, 6, c.text, refused);
        EXPECT_EQ(refused, c.refused) << c.text;
        EXPECT_EQ(!message.empty(), c.message) << c.text;
        EXPECT_EQ(plan().schoolType(1)->Stunden[fM][6], c.stored) << c.text;
    }
    // A value from an old file that a unit's hours cannot hold gives no curriculum hours.
    plan().schoolClass(k6a)->Schultyp = 1;
    // Written straight into the table, past the check above. Cut to one byte, 260 would become 4,
    // so the 0 shows that the value is dropped, not wrapped. The raw entry still counts as
    // present.
    plan().schoolType(1)->Stunden[fD][6] = 260;
    EXPECT_EQ(GetCurriculumHours(plan(), k6a, fD), 0);
    EXPECT_TRUE(HasCurriculumEntry(plan(), 1, fD));
    EXPECT_FALSE(HasCurriculumEntry(plan(), 1, fSp));
}

TEST_F(SchoolTypesTest, MovingATypeTakesItsClassesAndDeletingByNameRenumbers)
{
    ASSERT_TRUE(AddSchoolType(plan(), "real").empty());
    ASSERT_TRUE(AddSchoolType(plan(), "haupt").empty());
    plan().schoolType(3)->Stunden[fM][7] = 4;
    plan().schoolClass(k5a)->Schultyp = 3;
    plan().schoolClass(k5b)->Schultyp = 2;
    // Type 3 overwrites type 2 and slot 3 is left empty. 5a goes along from 3 to 2, while 5b,
    // whose type was overwritten, falls back to 0.
    MoveSchoolType(plan(), 3, 2);
    EXPECT_EQ(plan().SchultypenZahl, 3) << "the count is the caller's";
    EXPECT_EQ(name(2), "HAUPT");
    EXPECT_EQ(plan().schoolType(2)->Stunden[fM][7], 4);
    EXPECT_FALSE(plan().Schultypen[3]);
    EXPECT_EQ(plan().schoolClass(k5a)->Schultyp, 2);
    EXPECT_EQ(plan().schoolClass(k5b)->Schultyp, 0);

    // Completes the move: the count must be lowered by the caller before the types are numbered
    // on.
    plan().SchultypenZahl = 2;
    plan().schoolClass(k6a)->Schultyp = 1;
    // Removing GYM moves HAUPT from 2 to 1, so 5a follows to 1 and 6a, which was on GYM, gets 0.
    DeleteSchoolType(plan(), std::string_view("gym"));
    ASSERT_EQ(plan().SchultypenZahl, 1);
    EXPECT_EQ(name(1), "HAUPT");
    EXPECT_EQ(plan().schoolClass(k5a)->Schultyp, 1);
    EXPECT_EQ(plan().schoolClass(k6a)->Schultyp, 0);
    // An unknown name changes nothing.
    DeleteSchoolType(plan(), std::string_view("XYZ"));
    EXPECT_EQ(plan().SchultypenZahl, 1);
}
