/*
 * Checks the functions that rename, reorder and export plan data so that real names disappear. The
 * plan tests start from a small plan in which teacher, subject and room numbers match, call one or
 * more functions on it, then follow each unit's references back to short names. Reordering changes
 * numbers, so the tests look entries up by name and not by position. The later tests need no plan:
 * they pass file texts to the converters and compare the whole result, including quotes, line ends
 * and encoding.
 */
#include "exchange_admin/developer_anonymisation.h"

#include "coupled_plan_fixture.h"

#include "plandata/pupils.h"
#include "plandata/tdaten2.h"

#include <gtest/gtest.h>

#include <set>

using namespace korva;
using namespace korva::exchange;

namespace {

// Builds a fresh plan for each test: five teachers, four subjects, three rooms, one class and four
// units. Teacher 2 has the placeholder name "?1", and teacher 5 has no unit, so tests can cover
// both special cases.
class DeveloperAnonymisationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The order fixes the numbers the tests use: MUE is 1, ?1 is 2, SCH is 3, AB is 4 and KR
        // is 5.
        for (const char* name : {"MUE", "?1", "SCH", "AB", "KR"})
            f.teacher(name);
        for (const char* name : {"M", "D", "E", "Sp"})
            f.subject(name);
        for (const char* name : {"101", "102", "Turn"})
            f.room(name);
        f.klasse("5a");
        // Only teacher 1 gets a first name and a form of address, so a test can see that renaming
        // clears them.
        plan().teacher(1)->Vorname = "Anna";
        plan().teacher(1)->Anrede = 1;
        // Each teacher teaches the subject and uses the room of its own number, so that after a
        // shuffle every reference can be checked against the names.
        for (std::size_t t = 1; t <= 4; ++t) {
            const std::size_t u = f.unit(t, 1, t);
            // Unit 4 has room 0, meaning no room, because there are only three rooms. The
            // reordering tests can thus also check that 0 stays 0.
            plan().unit(u)->Raum = static_cast<std::uint16_t>(t <= 3 ? t : 0);
        }
    }
    tdaten2& plan() { return f.plan(); }
    // Turns a list of teacher numbers into the set type the functions take. Numbers count from 1,
    // as in the plan.
    TAuswahlMenge teachers(std::initializer_list<std::size_t> numbers)
    {
        TAuswahlMenge set{};
        for (std::size_t n : numbers)
            IncludeSetMember(n, set);
        return set;
    }
    testing_support::CoupledPlan f;
};

TEST_F(DeveloperAnonymisationTest, NumberingRenamesOnlyTheChosenTeachersAndRemembersTheirNames)
{
    // The new name carries the teacher's own number and not its position in the choice: teacher 4
    // is the second one chosen but becomes L4, not L2.
    const std::vector<Pseudonym> names = NumberTeachers(plan(), teachers({1, 4}));
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0].oldShortName, "MUE");
    EXPECT_EQ(names[0].newShortName, "L1");
    EXPECT_EQ(names[1].teacher, 4u);
    EXPECT_EQ(names[1].oldShortName, "AB");
    const TLehrer& first = *plan().teacher(1);
    EXPECT_EQ(first.Kuerzel.str(), "L1");
    EXPECT_EQ(first.Planname.str(), "L1");
    EXPECT_EQ(first.Name.str(), "Lehrer_1");
    EXPECT_TRUE(first.Vorname.empty());
    EXPECT_EQ(first.Anrede, 0);
    EXPECT_EQ(plan().teacher(4)->Kuerzel.str(), "L4");
    EXPECT_EQ(plan().teacher(3)->Kuerzel.str(), "SCH");

    // Subjects and rooms are numbered without a choice, with their own letters: F and Fach_ for
    // subjects, R and Raum_ for rooms.
    NumberSubjects(plan());
    NumberRooms(plan());
    EXPECT_EQ(plan().subject(4)->Kuerzel.str(), "F4");
    EXPECT_EQ(plan().subject(4)->Langname.str(), "Fach_4");
    EXPECT_EQ(plan().room(3)->Planname.str(), "R3");
    EXPECT_EQ(plan().room(3)->Langname.str(), "Raum_3");
}

TEST_F(DeveloperAnonymisationTest, ShufflingKeepsEveryReferenceWithItsEntry)
{
    // The fixed seed makes the generator repeat its sequence. The checks below compare relations
    // instead of one expected order, so they hold for whatever permutation comes out.
    std::mt19937 random{11};
    ASSERT_TRUE(ShuffleTeachers(plan(), teachers({1, 3, 4}), random));
    ASSERT_TRUE(ShuffleSubjects(plan(), random));
    ASSERT_TRUE(ShuffleRooms(plan(), random));
    // Unchosen teachers stay where they are.
    EXPECT_EQ(plan().teacher(2)->Kuerzel.str(), "?1");
    EXPECT_EQ(plan().teacher(5)->Kuerzel.str(), "KR");
    // Expected subject and room for each short name, taken from the state before the shuffle. KR
    // is absent, so a unit that wrongly pointed to teacher 5 would make at() throw.
    const std::map<std::string, std::pair<std::string, std::string>> taught = {
        {"MUE", {"M", "101"}}, {"?1", {"D", "102"}}, {"SCH", {"E", "Turn"}}, {"AB", {"Sp", ""}}};
    std::set<std::string> seen;
    for (std::size_t u = 1; u <= plan().EinheitenZahl; ++u) {
        const TEinheit& e = *plan().unit(u);
        const std::string teacher = plan().teacher(e.Lehrer)->Kuerzel.str();
        seen.insert(teacher);
        EXPECT_EQ(plan().subject(e.Fach)->Kuerzel.str(), taught.at(teacher).first) << teacher;
        // The room number is tested first because 0 refers to no entry; AB's unit must still come
        // out with an empty room name.
        EXPECT_EQ(e.Raum ? plan().room(e.Raum)->Kuerzel.str() : std::string(), taught.at(teacher).second) << teacher;
    }
    // Four different names over four units show that no two units ended up with the same teacher.
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_EQ(plan().LehrerZahl, 5u);
    // With five teachers, number 6 is the first free one. It must be empty again afterwards, and
    // the count must not have grown.
    EXPECT_EQ(plan().Lehrer[6], nullptr);
}

TEST_F(DeveloperAnonymisationTest, ShufflingNeedsTwoCandidatesAndAFreeNumber)
{
    std::mt19937 random{3};
    // With a single chosen teacher there is nothing to exchange, so the function reports false.
    EXPECT_FALSE(ShuffleTeachers(plan(), teachers({2}), random));
    // Fills the room table up to its limit. Rooms are plentiful then, so the refusal below comes
    // from the missing free number and not from too few candidates.
    while (plan().RaeumeZahl < kMaxRaeume)
        f.room("X" + std::to_string(plan().RaeumeZahl));
    EXPECT_FALSE(ShuffleRooms(plan(), random));
}

TEST_F(DeveloperAnonymisationTest, NameListSkipsItsHeadingAndPlaceholderTeachers)
{
    std::vector<Pseudonym> names;
    const std::size_t renamed = ApplyTeacherNameList(
        plan(), {"Kuerzel;Name;Vorname", "ABCDEFG;Meier-Westerhagen;Eva", "XX;Unused;U", ";Ohne;Kuerzel", "NEU"}, &names);
    EXPECT_EQ(renamed, 2u);
    // The short name is cut to five characters, while the plan name keeps all seven.
    EXPECT_EQ(plan().teacher(1)->Kuerzel.str(), "ABCDE");
    EXPECT_EQ(plan().teacher(1)->Planname.str(), "ABCDEFG");
    EXPECT_EQ(plan().teacher(1)->Name.str(), "Meier-Westerhagen");
    EXPECT_EQ(plan().teacher(1)->Vorname.str(), "Eva");
    EXPECT_EQ(plan().teacher(2)->Kuerzel.str(), "?1");
    EXPECT_EQ(plan().teacher(3)->Kuerzel.str(), "SCH"); // its line has no short name
    EXPECT_EQ(plan().teacher(4)->Kuerzel.str(), "NEU");
    // "NEU" has neither a family name nor a first name, and the missing fields leave the name
    // empty.
    EXPECT_TRUE(plan().teacher(4)->Name.empty());
    EXPECT_EQ(plan().teacher(5)->Kuerzel.str(), "KR"); // the file ends before it
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[1].oldShortName, "AB");
}

TEST_F(DeveloperAnonymisationTest, NewNamesGoToTheChosenTeachersInOrder)
{
    // Here lines are not tied to teacher numbers: an unusable line is passed over and the same
    // teacher tries the next. Teacher 4 skips the second "NEU1", which teacher 3 now has, and the
    // line without a short name, and gets "NEU2".
    const std::vector<Pseudonym> names = TransferTeacherNames(
        plan(), teachers({1, 3, 4, 5}),
        {"ohne Semikolon", "MUE;Schon vergeben", "NEU1;Erste Lehrkraft", "NEU1;Doppelt", ";Ohne Kuerzel", "NEU2;Zweite"});
    // Teacher 1 may take "MUE" (no smaller number carries it); 3 and 4 the next ones; 5 keeps its name.
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(plan().teacher(1)->Name.str(), "Schon vergeben");
    EXPECT_EQ(plan().teacher(3)->Kuerzel.str(), "NEU1");
    EXPECT_EQ(plan().teacher(3)->Name.str(), "Erste Lehrkraft");
    EXPECT_EQ(plan().teacher(4)->Kuerzel.str(), "NEU2");
    EXPECT_EQ(plan().teacher(5)->Kuerzel.str(), "KR");
    EXPECT_EQ(plan().teacher(2)->Kuerzel.str(), "?1");

    // A name carried by a teacher with a smaller number is passed over.
    TransferTeacherNames(plan(), teachers({5}), {"NEU1;x", "NEU9;Neunte"});
    EXPECT_EQ(plan().teacher(5)->Kuerzel.str(), "NEU9");

    // Teacher 3 received "NEU1" above, so that text must now replace the family name "Erste
    // Lehrkraft".
    UseShortNamesAsFamilyNames(plan(), teachers({3}));
    EXPECT_EQ(plan().teacher(3)->Name.str(), "NEU1");
    ClearTeacherLongNames(plan(), teachers({1}));
    EXPECT_TRUE(plan().teacher(1)->Name.empty());
    EXPECT_TRUE(plan().teacher(1)->Vorname.empty());
}

TEST_F(DeveloperAnonymisationTest, SortingByNameKeepsTheUnitsWithTheirTeachers)
{
    // "Adam" occurs twice, for ?1 and AB, so the result also shows how equal family names are
    // ordered.
    const char* families[] = {"Zuse", "Adam", "Meier", "Adam", "Bach"};
    for (std::size_t t = 1; t <= 5; ++t)
        plan().teacher(t)->Name = families[t - 1];
    ASSERT_TRUE(SortTeachersByName(plan()));
    std::vector<std::string> shortNames, familyNames;
    for (std::size_t t = 1; t <= 5; ++t) {
        shortNames.push_back(plan().teacher(t)->Kuerzel.str());
        familyNames.push_back(plan().teacher(t)->Name.str());
    }
    EXPECT_EQ(familyNames, (std::vector<std::string>{"Adam", "Adam", "Bach", "Meier", "Zuse"}));
    // Among the two Adams, ?1 stays before AB. That matches both their earlier order and the order
    // of their short names.
    EXPECT_EQ(shortNames, (std::vector<std::string>{"?1", "AB", "KR", "SCH", "MUE"}));
    for (std::size_t u = 1; u <= plan().EinheitenZahl; ++u) {
        const std::string teacher = plan().teacher(plan().unit(u)->Lehrer)->Kuerzel.str();
        // The units must follow their teachers to the new numbers: MUE moves from 1 to 5, and its
        // unit must still lead to subject M.
        EXPECT_EQ(plan().subject(plan().unit(u)->Fach)->Kuerzel.str(),
                  (std::map<std::string, std::string>{{"MUE", "M"}, {"?1", "D"}, {"SCH", "E"}, {"AB", "Sp"}}).at(teacher));
    }
}

TEST_F(DeveloperAnonymisationTest, SortingByShortNameKeepsTheUnitsWithTheirTeachers)
{
    // Records each teacher's subject under the old short name, because the renaming below would
    // otherwise cut the link between the two.
    std::map<std::string, std::string> subjectOf;
    for (std::size_t u = 1; u <= plan().EinheitenZahl; ++u)
        subjectOf[plan().teacher(plan().unit(u)->Lehrer)->Kuerzel.str()] = plan().subject(plan().unit(u)->Fach)->Kuerzel.str();
    const char* renamed[] = {"ZU", "AD", "ME", "BA", "AC"};
    std::map<std::string, std::string> subjectOfRenamed;
    for (std::size_t t = 1; t <= 5; ++t) {
        const std::string old = plan().teacher(t)->Kuerzel.str();
        // KR has no unit and therefore no subject. Without this check, operator[] would add an
        // empty entry for it.
        if (subjectOf.count(old))
            subjectOfRenamed[renamed[t - 1]] = subjectOf[old];
        plan().teacher(t)->Kuerzel = renamed[t - 1];
        // Equal family names for all ensure that only the short name can decide the order.
        plan().teacher(t)->Name = "Gleich";
    }
    ASSERT_TRUE(SortTeachersByShortName(plan()));
    std::vector<std::string> shortNames;
    for (std::size_t t = 1; t <= 5; ++t)
        shortNames.push_back(plan().teacher(t)->Kuerzel.str());
    EXPECT_EQ(shortNames, (std::vector<std::string>{"AC", "AD", "BA", "ME", "ZU"}));
    for (std::size_t u = 1; u <= plan().EinheitenZahl; ++u)
        EXPECT_EQ(plan().subject(plan().unit(u)->Fach)->Kuerzel.str(),
                  subjectOfRenamed.at(plan().teacher(plan().unit(u)->Lehrer)->Kuerzel.str()));
}

TEST_F(DeveloperAnonymisationTest, PupilListHoldsNoRealName)
{
    // The class contributes as many lines as its pupil count says, with made-up names from class
    // name and running number: Sch5a1, Sch5a2.
    plan().schoolClass(1)->Schuelerzahl = 2;
    f.klasse("Kurs");
    // A class with this flag adds no lines, although its count is 9.
    plan().schoolClass(2)->Klassenflags = 0x1000;
    plan().schoolClass(2)->Schuelerzahl = 9;
    const std::size_t p = AppendPupil(plan());
    // The test sets the pupil count itself to the number just appended, so that the list includes
    // this pupil.
    plan().SchuelerZahl = static_cast<std::uint16_t>(p);
    plan().pupil(p)->Name = "Huber";
    plan().pupil(p)->Vorname = "Lena";
    plan().pupil(p)->Jahrgang = 11;
    const std::string list = AnonymousPupilList(plan());
    // The key runs on from the class lines to the single pupils, while the number in the name
    // starts again: key 3 belongs to pupil 1. The year 11 takes the place of the class, and
    // neither Huber nor Lena appears.
    EXPECT_EQ(list, "Schluessel;Name;Vorname;Klasse\r\n"
                    "1;Sch5a1;Vorn1;5a\r\n"
                    "2;Sch5a2;Vorn2;5a\r\n"
                    "3;Sch\xFCler1;M;11\r\n");
}

TEST(PupilExportFiles, EveryOccurrenceIsReplacedAndTheEncodingKept)
{
    const std::string bom = "\xEF\xBB\xBF";
    const std::string pupils = bom +
                               "Nr,Vorname,Name,a,b,c,Geburt,Schluessel\r\n"
                               "1,\"J\xC3\xBCrgen\",\"M\xC3\xBCller\",x,\"J\xC3\xBCrgen\",\xC3\xA4,2008-03-04,K17\r\n"
                               "2,Eva,Roth,x,y,z,2007-12-01,K20\r\n";
    // Keys come in another order than in the pupil file. K20 and K17 must keep id2 and id1 from
    // there, while K99, unknown to the pupil file, gets the next number, id3.
    const std::string subjects = "Schluessel,Fach\nK20,M\nK17,D\nK99,E\nK17,\"K17\"\n";
    const PupilExportConversion out = AnonymisePupilExportFiles(pupils, subjects);
    EXPECT_EQ(out.pupils, bom +
                              "Nr,Vorname,Name,a,b,c,Geburt,Schluessel\r\n"
                              "1,\"V1\",\"Schueler1\",x,\"V1\",\xC3\xA4,2000-01-01,id1\r\n"
                              "2,V2,Schueler2,x,y,z,2000-01-01,id2\r\n");
    EXPECT_EQ(out.subjects, "Schluessel,Fach\nid2,M\nid1,D\nid3,E\nid1,\"id1\"\n");
    // Both counts leave out the heading line.
    EXPECT_EQ(out.pupilLines, 2u);
    EXPECT_EQ(out.subjectLines, 4u);
    // The comparison above already covers this, but here a failure names the very value that was
    // left in the file.
    for (const char* name : {"J\xC3\xBCrgen", "M\xC3\xBCller", "Roth", "K17", "K20", "2008"})
        EXPECT_EQ(out.pupils.find(name), std::string::npos) << name;
}

TEST(PupilExportFiles, AnsiFileStaysAnsi)
{
    // The single bytes FC and E4 are not valid UTF-8 here. The lone E4 must come back as one byte,
    // and empty fields must stay empty instead of getting a replacement.
    const PupilExportConversion out = AnonymisePupilExportFiles("h\r\n1,J\xFCrgen,M\xFCller,,,,d,K1\r\n", "h\r\nK1,M\xE4\r\n");
    EXPECT_EQ(out.pupils, "h\r\n1,V1,Schueler1,,,,2000-01-01,id1\r\n");
    EXPECT_EQ(out.subjects, "h\r\nid1,M\xE4\r\n");
}

TEST(ExchangeFileNumbering, HeadingStaysAndNumbersStartAtOne)
{
    // The first field is replaced whatever it holds, and the number is always quoted. The comma in
    // "x,y" belongs to the field, and a line with just one field becomes the number alone.
    EXPECT_EQ(RenumberExchangeFile("\"Nr\",\"L\"\n\"77\",\"MUE\"\n\"x,y\",A\nB\n"),
              "\"Nr\",\"L\"\n\"1\",\"MUE\"\n\"2\",A\n\"3\"\n");
}

TEST(WishFileConversion, FirstFieldFollowsTheTable)
{
    // MUE occurs twice, first without a new name, so the search must go on to the second row. Its
    // name L1234567 is cut to five characters, L1234.
    const std::vector<WishConversionRow> table = {{"MUE", ""}, {"MUE", "L1234567"}, {"SCH", "L2"}};
    std::string many = "SCH";
    // Together with the name this makes 61 fields, more than a converted line keeps.
    for (int i = 0; i < 60; ++i)
        many += "," + std::to_string(i);
    const struct {
        std::string line, expected;
        bool unknown;
    } cases[] = {
        {"MUE,1,2,3", "L1234,1,2,3", false}, // the row without a new name is passed over
        {"SCH,a,,b,", "L2,a,,b", false},     // a final empty field goes
        {"XY,1", "?,1", true},
        {"", "?", true},
    };
    for (const auto& c : cases) {
        const std::vector<ConvertedWishLine> out = ConvertWishLines({c.line}, table);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].text, c.expected) << c.line;
        EXPECT_EQ(out[0].unknown, c.unknown) << c.line;
    }
    const std::vector<ConvertedWishLine> cut = ConvertWishLines({many}, table);
    // 49 commas mean 50 fields: the short name and the first 49 of the 60 values.
    EXPECT_EQ(std::count(cut[0].text.begin(), cut[0].text.end(), ','), 49);
    EXPECT_EQ(FormatWishLines(cut, TextEncoding::Windows1252).substr(0, 5), "L2,0,");
}

} // namespace
