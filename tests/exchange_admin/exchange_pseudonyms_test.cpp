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
    EXPECT_EQ(names.size(), 2u);
    EXPECT_EQ(pseudonyms[0].oldShortName, "MUE");
    // Another run gives other names: they follow no rule that could be undone.
    testing_support::CoupledPlan other;
    for (const char* name : {"MUE", "?1", "SCH", "AB"})
        other.teacher(name);
    std::mt19937 otherRandom{8};
    const auto again = AssignTeacherPseudonyms(other.plan(), chosen, otherRandom);
    EXPECT_NE(again[0].newShortName, pseudonyms[0].newShortName);
}

TEST_F(PseudonymTest, ExchangeFilesChangeEveryFieldAndKeepTheirEncoding)
{
    const std::vector<Pseudonym> names = {{1, "MUE", "QX27"}, {3, "M\xDCL", "ZK55"}};
    struct Case {
        const char* what;
        std::string in, out;
        std::size_t replaced;
    };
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

TEST_F(PseudonymTest, TheTableIsWrittenOnlyAfterTheWarningIsConfirmed)
{
    const std::vector<Pseudonym> names = {{1, "MUE", "QX27"}};
    testing_support::TempDir dir;
    const auto file = dir / "zuordnung.txt";
    testing_support::ScriptedDialogs dialogs;
    dialogs.answer(platform::Button::No, "macht die Lehrkr\xE4" "fte wieder erkennbar");
    EXPECT_FALSE(SavePseudonymTable(file, names));
    EXPECT_FALSE(std::filesystem::exists(file));
    dialogs.answer(platform::Button::Yes, "nicht zusammen mit den anonymisierten Dateien");
    ASSERT_TRUE(SavePseudonymTable(file, names));
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "1;MUE;QX27\r\n");
}

} // namespace
