/*
 * Checks how ASV pupil lines become class and subject rows, and how the pupil numbers reach the
 * classes and units of a plan. Load filters the lines and forms a key per class and group, which
 * is matched against the plan's class names; a transfer then writes the counts back into the same
 * plan. The tests build the plan first, then create the import on it, then load lines, since
 * matching needs the classes and subjects to exist. Plan classes, subjects, units and import rows
 * are numbered from 1, and 0 as a plan class means no match. The last tests share out a coupled
 * subject between teachers.
 */
#include "exchange_admin/asv_pupil_import_logic.h"
#include "exchange_admin/split_subject_distribution.h"

#include "coupled_plan_fixture.h"
#include "plandata/tdaten2.h"

#include <gtest/gtest.h>

using namespace korva;
using namespace korva::exchange;
using testing_support::CopyOf;
using testing_support::CoupledPlan;

namespace {

// A pupil line as the ASV report writes it.
std::string pupil(std::string name, std::string klasse, std::string group, std::string gender, std::string grade,
                  std::string subject1 = "", std::string subject2 = "", std::string from = "", std::string to = "")
{
    // Yields ten quoted fields, the omitted ones as empty quotes. Values go in unescaped, so an
    // argument holding a quote or semicolon would shift the fields after it.
    return "\"" + name + "\";\"Vorname\";\"" + klasse + "\";\"" + group + "\";\"" + gender + "\";\"" + grade +
           "\";\"" + subject1 + "\";\"" + subject2 + "\";\"" + from + "\";\"" + to + "\"";
}

// The import works on the fixture's own plan, so f is declared before it: members are destroyed in
// reverse order, and the import goes before the plan it changes.
struct PupilImport : ::testing::Test {
    CoupledPlan f;
    std::unique_ptr<AsvPupilImport> import;
    void open()
    {
        import = std::make_unique<AsvPupilImport>(f.plan());
    }
    void load(const std::vector<std::string>& lines)
    {
        // A failed ASSERT leaves just this helper, not the calling test, so the test goes on with
        // whatever the import holds then.
        std::string error;
        ASSERT_TRUE(import->Load(lines, error)) << error;
    }
    // Rows count from 1: after three rows are loaded, row(1) to row(3) are the valid ones.
    const AsvClassRow& row(std::size_t r) { return import->classRows[r]; }
};

TEST(PupilLines, FieldsAndEncodings)
{
    // Field numbers start at 1 and each semicolon cuts, so field 2 here is the piece up to the
    // semicolon inside the quotes, with its quote removed.
    EXPECT_EQ(PupilLineField("\"a\";\"b;c\";\"d\"", 2), "b") << "a separator inside quotes is not protected";
    EXPECT_EQ(PupilLineField("\"a\";\"b\"", 5), "");
    // The two UTF-8 bytes C3 BC become the single Windows-1252 byte FC, the form in which the
    // plan's names are compared.
    EXPECT_EQ(DecodePupilLine("M\xC3\xBCller"), "M\xFCller");
    EXPECT_EQ(DecodePupilLine("M\xFCller"), "M\xFCller") << "a line that is no UTF-8 stays as it is";
    // The empty place between two semicolons counts as a field, whereas the unquoted rest at the
    // end is dropped. Joining writes the empty field as a pair of quotes, so positions survive a
    // round trip.
    EXPECT_EQ(SplitQuotedFields("\"a\";;\"c\";rest"), (std::vector<std::string>{"a", "", "c"}));
    EXPECT_EQ(JoinQuotedFields({"a", "", "c"}), "\"a\";\"\";\"c\"");
}

TEST_F(PupilImport, HeaderGoesWithTheGradeFilterAndGroupsMakeKeys)
{
    f.klasse("8ca", 8);
    f.klasse("9b", 9);
    open();
    // Five lines go in and three stay: the header has no usable number in the grade column, and
    // level 12 lies outside the levels kept.
    load({"\"Name\";\"Vorname\";\"Klasse\";\"Gruppe\";\"Geschlecht\";\"Jahrgangsstufe\"",
          pupil("M\xC3\xBCller", "8c", "a", "M", "8"), pupil("Berg", "8c", "b", "m", "8"),
          pupil("Cem", "9b", "x", "W", "9"), pupil("Dora", "12q", "", "W", "12")});
    ASSERT_EQ(import->pupilCount(), 3u) << "the header and the pupil of level 12 are not kept";
    EXPECT_EQ(import->pupils[1].name, "M\xFCller");
    ASSERT_EQ(import->classRowCount(), 3u);
    // Class 8c has the groups a and b, so each gets its own row and the group is appended to the
    // key: 8c and a give 8ca.
    EXPECT_EQ(row(1).key, "8ca");
    EXPECT_EQ(row(2).key, "8cb");
    EXPECT_EQ(row(3).key, "9b") << "a class with one group keeps its name, whatever the group says";
    // The key decides the match: 8ca is plan class 1, 9b is plan class 2, and 8cb is not in the
    // plan and stays at 0.
    EXPECT_EQ(row(1).planClass, 1);
    EXPECT_EQ(row(2).planClass, 0);
    EXPECT_EQ(row(3).planClass, 2);
    EXPECT_EQ(row(1).boys, 1);
    EXPECT_EQ(row(2).girls, 1) << "only \"M\" counts as a boy";
    EXPECT_TRUE(import->HasClassesWithGroups());
    ASSERT_EQ(import->PartialClasses().size(), 1u);
    EXPECT_EQ(import->PartialClasses()[0].text, "8c (a,b )");
}

TEST_F(PupilImport, SubjectCodesFindPlanSubjects)
{
    // Subjects are numbered in the order they are added: Sp 1, SPM 2, SM 3, w 4 and ÄK 5. The
    // expected results below are these numbers.
    f.subject("Sp");
    f.subject("SPM");
    f.subject("SM");
    f.subject("w");
    f.subject("\xC4K");
    open();
    EXPECT_EQ(import->MatchPlanSubject("M"), 2) << "the first of SM and SPM by number";
    // An upper-case W does not fall back on the plan's w, although other codes are compared
    // without regard to case.
    EXPECT_EQ(import->MatchPlanSubject("W"), 0);
    EXPECT_EQ(import->MatchPlanSubject("w"), 4) << "a lower-case w is compared like any code";
    // E4 and C4 are ä and Ä in Windows-1252, so ignoring case has to cover the umlauts as well as
    // ASCII letters.
    EXPECT_EQ(import->MatchPlanSubject("\xE4k"), 5);
}

TEST_F(PupilImport, MergingPartialClasses)
{
    f.klasse("7a", 7);
    f.klasse("7ab", 7);
    open();
    // Three rows arise: 7a with group 1, 7a with group 2, and 7b. The merge below is asked for 7A
    // and still finds 7a.
    load({pupil("A", "7a", "1", "M", "7"), pupil("B", "7a", "2", "W", "7"), pupil("C", "7b", "1", "W", "7")});
    ASSERT_EQ(import->classRowCount(), 3u);
    import->MergeAllGroupsOf({"7A"});
    ASSERT_EQ(import->classRowCount(), 2u);
    EXPECT_EQ(row(1).klasse, "7a");
    // The merged row keeps the first group's name, but with one group left in the class the key is
    // the bare class name 7a.
    EXPECT_EQ(row(1).gruppe, "1");
    EXPECT_EQ(row(1).key, "7a");
    EXPECT_EQ(row(1).pupils, 2);

    import->RenameClassGroups({{1, "7ab"}, {2, "7ab"}});
    // Both rows now have class 7ab and group 1, so they fall together: 2 + 1 pupils give 3. The
    // plan class is looked up anew and is now number 2.
    ASSERT_EQ(import->classRowCount(), 1u);
    EXPECT_EQ(row(1).klasse, "7ab");
    EXPECT_EQ(row(1).pupils, 3);
    EXPECT_EQ(row(1).planClass, 2);
    // Renaming also rewrites the stored pupil lines, so text saved afterwards carries the new
    // class.
    EXPECT_NE(import->LinesText().find("\"C\";\"Vorname\";\"7ab\";\"1\""), std::string::npos);
}

TEST_F(PupilImport, TooManyPupilsAreRefused)
{
    open();
    // One line more than the limit. The lines are identical, which shows that equal lines count as
    // separate pupils.
    std::vector<std::string> lines(kMaxAsvPupils + 1, pupil("A", "7a", "1", "M", "7"));
    std::string error;
    EXPECT_FALSE(import->Load(lines, error));
    EXPECT_NE(error.find("2048 Sch\xFCler"), std::string::npos) << error;
    // A refused load leaves no pupils behind, not even the first 2048.
    EXPECT_EQ(import->pupilCount(), 0u);
}

TEST_F(PupilImport, PupilNumbersIntoClassesAndUnits)
{
    const auto k = f.klasse("7a", 7);
    const auto other = f.klasse("Q12", 12);
    const auto m = f.subject("M");
    const auto sp = f.subject("Ku");
    const auto eth = f.subject("Eth");
    const auto a = f.teacher("A"), b = f.teacher("B"), c = f.teacher("C");
    // Lead units first, as a loaded plan holds them: the uncoupled units and each ring's first.
    const auto plain = f.unit(a, k, m, 4);
    const auto otherClass = f.unit(a, other, m);
    const auto art = f.unit(a, k, sp);
    const auto ethics = f.unit(c, k, eth);
    // a coupling of one class: three units of an unmapped subject share the class
    f.couple({art, f.unit(b, k, sp), f.unit(c, k, sp)});
    // a coupling of one class with a subject the pupils choose
    f.couple({ethics, f.unit(b, k, m)});
    // Units 1 to 4 are plain, otherClass, art and ethics. The units created inside the two
    // couple() calls follow as 5, 6 and 7, which is why 5 and 6 can be named directly further
    // down.
    f.plan().LeiteinheitenZahl = 4;
    f.plan().schoolClass(k)->Schuelerzahl = 5;
    // The copy is taken after the old number 5 is set and before the transfer, so it holds the
    // state the protocol reports as "alt". The local name hides the fixture's open(), hence this->
    // in the next line.
    const auto open = CopyOf(f.plan());
    this->open();
    std::vector<std::string> lines;
    // Pupils 0 to 12 are W and 13 to 27 are M, which makes 13 and 15. The first four also chose
    // Eth.
    for (int i = 0; i < 28; ++i)
        lines.push_back(pupil("P" + std::to_string(100 + i), "7a", "", i < 13 ? "W" : "M", "7", i < 4 ? "Eth" : ""));
    load(lines);
    ASSERT_EQ(import->subjectRowCount(), 3u) << "W, M (gender codes) and Eth";
    EXPECT_EQ(import->AsvPupilCountOfUnit(ethics), 4u);
    EXPECT_EQ(import->CheckClassMappingUnique(), "");

    const auto protocol = import->TransferPupilNumbers(*open, true);
    const tkla2& cls = *f.plan().schoolClass(k);
    EXPECT_EQ(cls.Schuelerzahl, 28);
    EXPECT_EQ(cls.SchuelerzahlWeiblich, 13);
    EXPECT_EQ(cls.SchuelerzahlMaennlich, 15);
    EXPECT_EQ(protocol.front(), "SZ Klasse 7a neu: 28  alt:5");
    EXPECT_EQ(f.plan().unit(plain)->Schuelerzahl, 28);
    // Whole-number division: 28 / 3 gives 9 for each unit, and the pupil left over is not assigned
    // to any of them.
    for (std::size_t u : {art, std::size_t{5}, std::size_t{6}})
        EXPECT_EQ(f.plan().unit(u)->Schuelerzahl, 9) << "28 pupils over three units of the class";
    // Eth has a count of its own in the import, so the unit gets the 4 who chose it and not half
    // the class.
    EXPECT_EQ(f.plan().unit(ethics)->Schuelerzahl, 4);
    EXPECT_NE(std::find(protocol.begin(), protocol.end(), "Nicht ge\xE4nderte Einheiten"), protocol.end());
    EXPECT_EQ(f.plan().unit(otherClass)->Schuelerzahl, open->unit(otherClass)->Schuelerzahl)
        << "level 12 is not a chosen level";
}

TEST_F(PupilImport, TwoRowsForOnePlanClassAreRefused)
{
    f.klasse("7a", 7);
    open();
    // 7b has no class in the plan, so the next line maps it by hand to class 1, which 7a already
    // uses. The message names the plan class, not the two ASV classes.
    load({pupil("A", "7a", "", "M", "7"), pupil("B", "7b", "", "W", "7")});
    import->classRows[2].planClass = 1;
    EXPECT_EQ(import->CheckClassMappingUnique(),
              "7a  \r\nDiese Korva-Klassen werden in mehreren ASV-Klassen verwendet.\r\nDas ist unzul\xE4ssig.\r\n"
              "Legen Sie ggf. ASV-Klassen zusammen.");
}

TEST(SplitSubjects, BalancingTheTeachersLoads)
{
    struct Case {
        const char* what;
        // Row and column 0 stand for no class and no teacher. In a class row, column 0 holds its
        // pupils; a teacher's column holds -1 if that teacher cannot take the class and 0 if he
        // can.
        std::vector<TVerteilung> capacity;
        std::vector<TVerteilung> expected;
    };
    // First case: 20 + 12 pupils for two teachers make 16 each. The second teacher must take all
    // 12 of the second class, so he gets 4 of the first and the other teacher 16.
    const Case cases[] = {
        {"B goes to its only teacher, A evens the totals",
         {{0, 0, 0}, {20, 0, 0}, {12, -1, 0}},
         {{0, 0, 0}, {0, 16, 4}, {0, 0, 12}}},
        {"one pupil, two teachers: the first takes it", {{0, 0, 0}, {1, 0, 0}}, {{0, 0, 0}, {0, 1, 0}}},
        {"a class without a teacher keeps its pupils", {{0, 0}, {5, -1}}, {{0, 0}, {0, 0}}},
        {"three teachers share evenly", {{0, 0, 0, 0}, {10, 0, 0, 0}}, {{0, 0, 0, 0}, {0, 4, 3, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<TVerteilung> result;
        // The sizes passed are the highest indexes, hence one less than the vector sizes, because
        // row 0 and column 0 are not counted.
        BalancePupilDistribution(static_cast<int>(c.capacity.size() - 1), static_cast<int>(c.capacity[0].size() - 1),
                                 c.capacity, result);
        EXPECT_EQ(result, c.expected);
    }
}

// Units 1 and 2 are 7a with A and B, unit 3 is 7b with B. 20 pupils in 7a and 12 in 7b lead to the
// same 16 and 4 split as in the table above.
struct SplitCoupling : PupilImport {
    std::size_t k7a = 0, k7b = 0, sp = 0, lead = 0;
    void SetUp() override
    {
        k7a = f.klasse("7a", 7);
        k7b = f.klasse("7b", 7);
        sp = f.subject("Sp");
        f.plan().subject(sp)->Langname = "Sport";
        const auto a = f.teacher("A"), b = f.teacher("B");
        // 7a is split between A and B; 7b goes to B alone.
        lead = f.unit(a, k7a, sp);
        f.couple({lead, f.unit(b, k7a, sp), f.unit(b, k7b, sp)});
        open();
        std::vector<std::string> lines;
        // Starting at 10 keeps the numbers at two digits, so sorting the names as text gives the
        // same order as counting.
        for (int i = 0; i < 20; ++i)
            lines.push_back(pupil("N" + std::to_string(10 + i), "7a", "", "W", "7", "Sp"));
        for (int i = 0; i < 12; ++i)
            lines.push_back(pupil("Q" + std::to_string(10 + i), "7b", "", "W", "7", "Sp"));
        load(lines);
    }
};

TEST_F(SplitCoupling, ListsAndDistributesTheSplitSubject)
{
    EXPECT_TRUE(import->IsSplitSubjectUnit(lead));
    EXPECT_FALSE(import->IsSplitSubjectUnit(3)) << "7b's unit has no partner of its class";
    const auto entries = ListSplitSubjects(*import);
    // The two units of 7a give one entry that lists both teachers, not an entry per unit.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].text, "7a    Sp    (A,B)");

    std::vector<std::string> lines;
    ASSERT_TRUE(DistributeSplitSubject(*import, lead, lines, kSplitListText, true));
    ASSERT_EQ(lines.size(), 3u) << "7b has a single unit and gets no lines";
    EXPECT_EQ(lines[0], "7a  Sport  2 Gruppen  20 SuS");
    // The 20 pupils are dealt out in name order: N10 to N25 are the first 16, N26 to N29 the other
    // 4. The total in brackets spans the teacher's classes, for B 4 + 12 = 16.
    EXPECT_NE(lines[1].find("  16 Sch.  N10->N25  (gesamt:16 Sch.)"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find("  4 Sch.  N26->N29  (gesamt:16 Sch.)"), std::string::npos) << lines[2];
    EXPECT_EQ(f.plan().unit(lead)->Schuelerzahl, 16);
    EXPECT_EQ(f.plan().unit(2)->Schuelerzahl, 4);

    const auto csv = DistributeAllSplitSubjects(*import, kSplitListCsv, false);
    // One heading, two group lines and an empty line that closes the block of the subject.
    ASSERT_EQ(csv.size(), 4u);
    EXPECT_EQ(csv[0], "7a;Sport;2 Gruppen;20 SuS");
    EXPECT_EQ(csv[3], "");
}

TEST_F(SplitCoupling, WithoutAsvClassTheSubjectCannotBeSplit)
{
    import->classRows[1].planClass = 0; // 7a no longer mapped
    std::vector<std::string> lines;
    // A refusal still fills the list: its one line tells the reason, so a caller has to show the
    // lines on false too.
    EXPECT_FALSE(DistributeSplitSubject(*import, lead, lines, kSplitListText, true));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(" Aufteilung nicht m\xF6glich, da Klasse oder Fach nicht den ASV-Daten zugeordnet ist."),
              std::string::npos);
    // 16 is what the same call writes while 7a is mapped, so its absence shows that the unit was
    // not given the new number.
    EXPECT_NE(f.plan().unit(lead)->Schuelerzahl, 16) << "nothing changes";
}

} // namespace
