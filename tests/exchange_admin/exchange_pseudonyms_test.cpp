/*
 * Checks how teachers' short names are replaced by pseudonyms, in the plan and in exchange files.
 * The list of old and new names links the steps: assigning or numbering fills it, file conversion
 * reads it, and saving writes it out as a table. Conversion may change only whole fields, so
 * quotes, line ends and encoding must survive. The table leads back to the real names, which is
 * why writing it requires a confirmed warning.
 */
#include "exchange_admin/exchange_pseudonyms.h"

#include "coupled_plan_fixture.h"

#include "plandata/tdaten2.h"

#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>

using namespace korva;
using namespace korva::exchange;

namespace {

// Four teachers, with number 2 as a placeholder, a set choosing all of them, and a generator with
// a fixed seed so that runs can be repeated.
class PseudonymTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"MUE", "?1", "SCH", "AB"})
            f.teacher(name);
        plan().teacher(1)->Vorname = "Anna";
        plan().teacher(1)->Anrede = 1;
        for (std::size_t t = 1; t <= 4; ++t)
            IncludeSetMember(t, all);
    }
    tdaten2& plan() { return f.plan(); }
    testing_support::CoupledPlan f;
    TAuswahlMenge all{};
    std::mt19937 random{7};
};

TEST_F(PseudonymTest, ChosenTeachersGetFreshRandomNamesThatRevealNothing)
{
    // Teachers 1, 2 and 3 remain chosen, but 2 is a placeholder, so only 1 and 3 get pseudonyms.
    TAuswahlMenge chosen = all;
    ExcludeSetMember(4, chosen);
    const auto pseudonyms = AssignTeacherPseudonyms(plan(), chosen, random);
    ASSERT_EQ(pseudonyms.size(), 2u) << "the placeholder and the unchosen teacher keep theirs";
    EXPECT_EQ(plan().teacher(2)->Kuerzel, "?1");
    EXPECT_EQ(plan().teacher(4)->Kuerzel, "AB");
    std::set<std::string> names;
    for (const Pseudonym& p : pseudonyms) {
        const TLehrer& t = *plan().teacher(p.teacher);
        EXPECT_EQ(t.Kuerzel, p.newShortName);
        EXPECT_EQ(t.Planname, p.newShortName);
        EXPECT_EQ(t.Name, "Lehrkraft " + p.newShortName);
        EXPECT_TRUE(t.Vorname.empty());
        EXPECT_EQ(t.Anrede, 0);
        EXPECT_EQ(p.newShortName.size(), 4u);
        EXPECT_NE(p.newShortName, p.oldShortName);
        names.insert(p.newShortName);
    }
    // A set drops duplicates, so two entries prove that the two new names differ.
    EXPECT_EQ(names.size(), 2u);
    EXPECT_EQ(pseudonyms[0].oldShortName, "MUE");
    // Another run gives other names: they follow no rule that could be undone.
    testing_support::CoupledPlan other;
    for (const char* name : {"MUE", "?1", "SCH", "AB"})
        other.teacher(name);
    // The same teachers with another seed: if the names were derived from number or short name,
    // both runs would agree.
    std::mt19937 otherRandom{8};
    const auto again = AssignTeacherPseudonyms(other.plan(), chosen, otherRandom);
    EXPECT_NE(again[0].newShortName, pseudonyms[0].newShortName);
}

TEST_F(PseudonymTest, ExchangeFilesChangeEveryFieldAndKeepTheirEncoding)
{
    // The old names are held in Windows-1252. The UTF-8 case below must find the second one too,
    // although its umlaut takes two bytes in that file.
    const std::vector<Pseudonym> names = {{1, "MUE", "QX27"}, {3, "M\xDCL", "ZK55"}};
    struct Case {
        const char* what;
        std::string in, out;
        std::size_t replaced;
    };
    // Without a school field, the first line is converted like any other. A field must match as a
    // whole, so "MUEX" and "MUE, Anna" stay, and the count covers fields, not lines: three in the
    // first case.
    const std::vector<Case> cases = {
        {"every occurrence, quoted or not",
         "\"Nr\",\"Lehrer\"\r\n\"1\",\"MUE\",\"MUE\",MUE,\"MUEX\"\r\n",
         "\"Nr\",\"Lehrer\"\r\n\"1\",\"QX27\",\"QX27\",QX27,\"MUEX\"\r\n", 3},
        {"a comma inside quotes is no separator",
         "\"MUE, Anna\",\"MUE\"\n", "\"MUE, Anna\",\"QX27\"\n", 1},
        {"Windows-1252 stays Windows-1252", "\"M\xDCL\"\r\n", "\"ZK55\"\r\n", 1},
        {"UTF-8 stays UTF-8", "\"M\xC3\x9CL\",\"\xC3\xA4\"\r\n", "\"ZK55\",\"\xC3\xA4\"\r\n", 1},
        {"the byte-order mark stays", "\xEF\xBB\xBF\"MUE\"", "\xEF\xBB\xBF\"QX27\"", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::size_t replaced = 0;
        EXPECT_EQ(ConvertExchangeFile(c.in, names, replaced), c.out);
        EXPECT_EQ(replaced, c.replaced);
    }
}

TEST_F(PseudonymTest, TheSchoolNumberOfALessonExportBecomesTheSchoolType)
{
    const std::vector<Pseudonym> names = {{1, "MUE", "QX27"}};
    struct Case {
        const char* what;
        std::string in, out;
    };
    // The position decides, not the content: 0815 changes only in field 3, and a short name there
    // becomes GY and not its pseudonym. A line that is too short gets no extra field.
    const std::vector<Case> cases = {
        {"quoted field 3 of every data line, the heading kept",
         "\"Nr\",\"Fach\",\"Schule\",\"Lehrer\"\r\n\"1\",\"D\",\"0815\",\"MUE\"\r\n\"2\",\"E\",\"0815\",\"AB\"\r\n",
         "\"Nr\",\"Fach\",\"Schule\",\"Lehrer\"\r\n\"1\",\"D\",\"GY\",\"QX27\"\r\n\"2\",\"E\",\"GY\",\"AB\"\r\n"},
        {"an unquoted number, the same text elsewhere kept", "K\r\n1,0815,0815,0815\r\n", "K\r\n1,0815,GY,0815\r\n"},
        {"a short name standing in field 3 is the school too", "K\r\n1,x,MUE,MUE\r\n", "K\r\n1,x,GY,QX27\r\n"},
        {"a line of two fields has no school", "K\r\n1,MUE\r\n", "K\r\n1,QX27\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::size_t replaced = 0;
        EXPECT_EQ(ConvertExchangeFile(c.in, names, replaced, kAnonymousSchoolField), c.out);
    }
}

// A lesson export: only field 8 holds the teacher; a short name not saved yet (a teacher who
// left, one never numbered) gets the next "L" number above the plan's teachers, never a name
// the plan or a saved pseudonym has; field 3 becomes the school type in every data line.
TEST_F(PseudonymTest, ALessonExportGetsTheNextNumberForANameNotSavedYet)
{
    // The plan has four teachers, so numbering starts at L5. L6 is now taken, which forces a gap:
    // WEG gets L5 and NEU gets L7.
    plan().teacher(4)->Kuerzel = "L6"; // a teacher already carrying the next number
    std::vector<Pseudonym> saved = {{1, "MUE", "L1"}, {3, "SCH", "L3"}};
    const std::string heading = "\"Nr\",\"Fach\",\"Schule\",\"a\",\"b\",\"c\",\"d\",\"Lehrer\"\r\n";
    const std::string in = heading +
                           "\"1\",\"MUE\",\"0815\",,,,,\"MUE\"\r\n"
                           "\"2\",\"D\",\"0815\",,,,\"WEG\",\"WEG\"\r\n"
                           "\"3\",\"D\",\"0815\",,,,,\"NEU\"\r\n"
                           "\"4\",\"D\",\"0815\",,,,,\"WEG\"\r\n"
                           "\"5\",\"D\",\"0815\",,,,,\"\"\r\n";
    const auto names = ExchangeFileFieldValues(in, kLessonExportTeacherField);
    // The values come in file order without the heading, with repeats and empty ones included.
    EXPECT_EQ(names, (std::vector<std::string>{"MUE", "WEG", "NEU", "WEG", ""}));
    // Only two are added: MUE is saved already, the second WEG finds the entry made for the first,
    // and the empty name is ignored.
    EXPECT_EQ(AddNumberedPseudonyms(plan(), names, saved), 2u);
    ASSERT_EQ(saved.size(), 4u);
    EXPECT_EQ(saved[2].oldShortName, "WEG");
    EXPECT_EQ(saved[2].newShortName, "L5");
    EXPECT_EQ(saved[3].oldShortName, "NEU");
    EXPECT_EQ(saved[3].newShortName, "L7");
    std::size_t replaced = 0;
    EXPECT_EQ(ConvertExchangeFile(in, saved, replaced, kAnonymousSchoolField, kLessonExportTeacherField),
              heading +
                  "\"1\",\"MUE\",\"GY\",,,,,\"L1\"\r\n"
                  "\"2\",\"D\",\"GY\",,,,\"WEG\",\"L5\"\r\n"
                  "\"3\",\"D\",\"GY\",,,,,\"L7\"\r\n"
                  "\"4\",\"D\",\"GY\",,,,,\"L5\"\r\n"
                  "\"5\",\"D\",\"GY\",,,,,\"\"\r\n");
    // The four teacher fields count; the five changed school fields do not.
    EXPECT_EQ(replaced, 4u);
    // Known names stay as they were saved.
    EXPECT_EQ(AddNumberedPseudonyms(plan(), names, saved), 0u);
}

TEST_F(PseudonymTest, TheTableIsWrittenOnlyAfterTheWarningIsConfirmed)
{
    const std::vector<Pseudonym> names = {{1, "MUE", "QX27"}};
    testing_support::TempDir dir;
    const auto file = dir / "zuordnung.txt";
    testing_support::ScriptedDialogs dialogs;
    // The first attempt is answered with No, and the file must not even be created empty.
    dialogs.answer(platform::Button::No, "macht die Lehrkr\xE4" "fte wieder erkennbar");
    EXPECT_FALSE(SavePseudonymTable(file, names));
    EXPECT_FALSE(std::filesystem::exists(file));
    dialogs.answer(platform::Button::Yes, "nicht zusammen mit den anonymisierten Dateien");
    ASSERT_TRUE(SavePseudonymTable(file, names));
    // Binary mode keeps the CR LF visible, which text mode would turn into LF on Windows.
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "1;MUE;QX27\r\n");
}

} // namespace
