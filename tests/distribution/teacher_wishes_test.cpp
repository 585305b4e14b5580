// The teachers' wish list: reading and checking wish lines, writing them back, evaluating wishes
// against the plan, the wishes of a teacher change over a coupling, and the wish file.

#include "distribution_fixture.h"

#include "distribution/distribution_services.h"
#include "distribution/teacher_wishes.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/program_settings.h"
#include "support/temp_dir.h"

namespace distribution_testing {
namespace {

// The wish list and the program settings are reached through global functions, so each test begins
// with an empty list and hands the settings back as it found them. Otherwise wish numbers used in
// a test would depend on the tests before it.
class TeacherWishes : public DistributionTest {
protected:
    void SetUp() override
    {
        DistributionTest::SetUp();
        ClearWishList();
        saved = programState().Settings;
    }
    void TearDown() override
    {
        ResetDistributionServices();
        programState().Settings = saved;
    }
    // Wishes are numbered from 1, so the count after appending is the number of the new wish. A
    // dropped line leaves the count as it was: the result is then the number of the wish before
    // it, or 0 while the list is empty.
    std::size_t add(std::string_view line)
    {
        AppendWishLine(plan(), line);
        return WunschZahl();
    }
    ProgramSettings saved;
};

TEST_F(TeacherWishes, LinesAreCheckedAndWrittenBack)
{
    struct Case {
        const char* line;
        // Bit mask with one bit for each faulty field: 1 is the code, 0x10 the year level and 0x20
        // the weight; 4 is the subject, and 2 and 8 cover teacher and class. #K,0,Zz,Qq,9z fails
        // in four fields and gives 0x2E.
        std::uint16_t errors;
        const char* formatted; // nullptr: dropped on reading
    };
    // Only a wrong code costs a line its place in the list. Lines with other faults are stored and
    // written back, the unreadable year x as -1. Weights 0 and 4 are both refused.
    const Case cases[] = {
        {"#K,-3,A,M,7a", 0, "#K,-3,A,M,7a"},
        {"#K,2,A,*,7b", 0, "#K,2,A,*,7b"},
        {"\"#K\",\"1\",\"B\",\"M\",\"7a\"", 0, "#K,1,B,M,7a"},
        {"#J,-1,A,M,7,-", 0, "#J,-1,A,M,7,-"},
        {"#J,2,A,M,x,-", 0x10, "#J,2,A,M,-1,-"},
        {"#L,2,A,7a", 0, "#L,2,A,7a"},
        {"#L,-2,A,5", 0, "#L,-2,A,5"},
        {"#K,0,Zz,Qq,9z", 0x20 | 2 | 4 | 8, "#K,0,Zz,Qq,9z"},
        {"#K,4,A,M,7a", 0x20, "#K,4,A,M,7a"},
        {"#k,1,A,M,7a", 1, nullptr}, // a code in lower case
    };
    for (const Case& c : cases) {
        ClearWishList();
        EXPECT_EQ(CheckWishLine(plan(), c.line), c.errors) << c.line;
        AppendWishLine(plan(), c.line);
        if (!c.formatted) {
            EXPECT_EQ(WunschZahl(), 0u) << c.line;
            continue;
        }
        ASSERT_EQ(WunschZahl(), 1u) << c.line;
        EXPECT_EQ(FormatWishLine(plan(), 1), c.formatted) << c.line;
        EXPECT_EQ(distributionServices().Wunschliste[1].Zeile, c.line);
    }
    EXPECT_EQ(DescribeWishLineErrors("#K,0,Zz,Qq,9z", 0x20 | 8 | 2, false), " (ung\xFCltig: Lehr. Klas. Gew. )");
    EXPECT_EQ(DescribeWishLineErrors("x", 1, true), "Fehlerhafte Wunscheingabe x\r\n\r\n\r\nFalscher Code");
    EXPECT_EQ(DescribeWishLineErrors("x", 0, true), "");
}

TEST_F(TeacherWishes, WishesAreEvaluatedAgainstThePlan)
{
    struct Case {
        const char* line;
        int loose, strict;
    };
    const Case cases[] = {
        {"#K,2,A,M,7a", 2, 2},   // A teaches 7a M
        {"#K,2,A,M,7b", 0, -2},  // an open wish is neutral unless strict
        {"#K,-3,A,M,7b", 3, 3},  // a respected ban counts positive
        {"#K,-3,A,*,7a", -3, -3},
        {"#J,1,A,M,7,-", 1, 1},
        {"#J,1,A,M,8,-", 0, -1},
        {"#J,2,A,M,x,-", 0, 0},  // no year level
        {"#L,2,A,7a", 0, -2},
        {"#L,2,B,7a", 2, 2},     // B leads 7a
        {"#L,2,B,7", 2, 2},      // by year level
    };
    // Makes B the leader of 7a before the loop; the two #L wishes for B rate 2 only through this
    // entry, and A's #L wish stays unmet.
    plan().schoolClass(1)->Klassenleiter = unit(2).Lehrer;
    for (const Case& c : cases) {
        // The list is not cleared between cases, so wish i is case i; the colour checks below rely
        // on this when they ask for wishes 7 and 4.
        const std::size_t i = add(c.line);
        ASSERT_NE(i, 0u) << c.line;
        EXPECT_EQ(EvaluateWish(plan(), i, false), c.loose) << c.line;
        EXPECT_EQ(EvaluateWish(plan(), i, true), c.strict) << c.line;
    }
    // 99 is a value none of the cases returns. Wish 7 has no valid year level and leaves it
    // untouched; wish 4 can be rated and overwrites it with -3.
    int outcome = 99;
    EXPECT_EQ(GetWishStatusColour(plan(), 7, false, outcome), 0xF0CAA6u) << "invalid: sky blue";
    EXPECT_EQ(outcome, 99);
    EXPECT_EQ(GetWishStatusColour(plan(), 4, false, outcome), 0x0000FFu);
    EXPECT_EQ(outcome, -3);
}

// A year-group wish naming a school type looks only at the classes of that type: 7a (type GYM)
// has A's maths unit, 7b (type RS) of the same year has none.
TEST_F(TeacherWishes, AYearGroupWishWithASchoolTypeLooksOnlyAtClassesOfThatType)
{
    NewSchoolType(plan(), 1, "GYM");
    NewSchoolType(plan(), 2, "RS");
    plan().SchultypenZahl = 2;
    plan().schoolClass(1)->Schultyp = 1;
    plan().schoolClass(2)->Schultyp = 2;
    struct Case {
        const char* line;
        int loose;
    };
    const Case cases[] = {
        {"#J,1,A,M,7,GYM", 1},
        {"#J,1,A,M,7,RS", 0},
        {"#J,1,A,M,7,-", 1},
        {"#J,-2,A,M,7,RS", 2}, // a ban on the other type is kept
        {"#J,-2,A,M,7,GYM", -2},
    };
    for (const Case& c : cases) {
        ClearWishList();
        const std::size_t i = add(c.line);
        ASSERT_NE(i, 0u) << c.line;
        EXPECT_EQ(EvaluateWish(plan(), i, false), c.loose) << c.line;
    }
}

TEST_F(TeacherWishes, AddingClampsAndDropsNonsense)
{
    // A weight of 0 is no wish, so nothing is added. In the next call weight 5 is cut to 3 and
    // subject 0 becomes the asterisk.
    AddWish(plan(), 1, 0, 1, 1, 1, 0, 0);
    EXPECT_EQ(WunschZahl(), 0u);
    AddWish(plan(), 1, 5, 1, 0, 1, 0, 0);
    ASSERT_EQ(WunschZahl(), 1u);
    EXPECT_EQ(distributionServices().Wunschliste[1].Zeile, "#K,3,A,*,7a");
    AddWish(plan(), 2, -1, 1, 1, 0, 14, 0);
    EXPECT_EQ(WunschZahl(), 1u) << "year outside 0..13";
    AddWish(plan(), 3, 2, 2, 0, 0, 7, 0);
    ASSERT_EQ(WunschZahl(), 2u);
    EXPECT_EQ(distributionServices().Wunschliste[2].Zeile, "#L,2,B,7");
    EXPECT_EQ(FindWishByLine("#L,2,B,7"), 2);
    // Deleting closes the gap: the later wish moves from number 2 to 1, so numbers held from
    // before a deletion no longer fit.
    DeleteWish(1);
    EXPECT_EQ(FindWishByLine("#L,2,B,7"), 1);
    EXPECT_EQ(FindWishByLine("#K,3,A,*,7a"), -1);
}

TEST_F(TeacherWishes, ATeacherChangeIsRatedOverTheCoupling)
{
    // Unit 5 (E, 7a Sp) and unit 6 (G, 7b Sp) are one coupling.
    add("#K,-3,G,Sp,7a"); // G must not teach 7a Sp
    add("#K,2,E,Sp,7a");  // E wants it
    const std::size_t e = unit(5).Lehrer;
    const std::size_t g = unit(6).Lehrer;
    // Rates the handover of unit 5 from E to G. curMax is E's met wish of 2, and newMin is the ban
    // of -3 that G would break.
    const CouplingWishRating r = RateCouplingWishes(plan(), 5, e, g);
    EXPECT_EQ(r.curMax, 2);
    EXPECT_EQ(r.newMin, -3);
    EXPECT_EQ(unit(5).Lehrer, e) << "the unit's teacher is back";
    const std::string text = DescribeWishConflicts(plan(), 5, e, g);
    EXPECT_NE(text.find("!! Verbot der Stufe 3 f\xFCr G !!"), std::string::npos) << text;
    EXPECT_NE(text.find(" ist ein Klassen-Wunsch der Stufe 2 von E"), std::string::npos) << text;
    dialogs.answer(platform::Button::No, "Dennoch ausf\xFChren?");
    EXPECT_FALSE(ConfirmWishConflicts(plan(), 5, e, g));
    EXPECT_TRUE(ConfirmWishConflicts(plan(), 5, e, 0));
    std::size_t index = 0;
    // Unit 5 is still E's, so G's ban does not match although class and subject do; E's wish was
    // added second and gives index 2.
    EXPECT_EQ(FindWishForUnit(plan(), 5, index), 2);
    EXPECT_EQ(index, 2u);
}

TEST_F(TeacherWishes, TheWishFileIsReadWholeAndWrittenBack)
{
    testing_support::TempDir folder;
    const auto file = folder / "wuensche.txt";
    // The second line has an unknown code and is dropped, the third names an unknown teacher but
    // is kept and reported, so three of the four lines count.
    ASSERT_TRUE(WriteLinesToTextFile(file, {"#K,2,A,M,7a", "#x,1,A,M,7a", "#K,1,Zz,M,7a", "#L,1,B,7a"}));
    dialogs.answer(platform::Button::Ok, "nicht korrekt").answer(platform::Button::Ok, "wurde nicht gefunden!").answer(platform::Button::Ok, "keine Wunschlistendatei");
    EXPECT_TRUE(LoadTeacherWishFile(plan(), file, true, true));
    EXPECT_EQ(WunschZahl(), 3u);
    ASSERT_FALSE(dialogs.messages().empty());
    EXPECT_NE(dialogs.messages().back().text.find("Folgende Wunscheintr\xE4ge sind nicht korrekt:\r\n\r\n\r\n#K,1,Zz,M,7a "
                                                  "(ung\xFCltig: Lehr. )"),
              std::string::npos);
    EXPECT_FALSE(LoadTeacherWishFile(plan(), folder / "fehlt.txt", true, false));
    EXPECT_NE(dialogs.messages().back().text.find("wurde nicht gefunden!"), std::string::npos);
    EXPECT_EQ(WunschZahl(), 3u) << "a missing file keeps the list";
    EXPECT_FALSE(LoadTeacherWishFile(plan(), "", true, false));

    ClearWishList();
    programState().Settings.Wunschdatei = file.string();
    programState().Settings.LWuenscheLaden0 = 1;
    EXPECT_TRUE(LoadTeacherWishFileIfNeeded(plan()));
    EXPECT_FALSE(LoadTeacherWishFileIfNeeded(plan())) << "only while the list is empty";
}

} // namespace
} // namespace distribution_testing
