// The wish page without its controls: entering from the sets, typed lines, the display
// filter and the edit of one line, all on the shared wish list.
#include "distribution_fixture.h"

#include "distribution/distribution_services.h"
#include "distribution/teacher_wishes.h"
#include "distribution/teacher_wishes_page_model.h"

#include "support/temp_dir.h"

namespace distribution_testing {
namespace {

// The wish list is shared by the whole program, so it is emptied before and after each test.
class WishesPage : public DistributionTest {
protected:
    void SetUp() override
    {
        DistributionTest::SetUp();
        ClearWishList();
    }
    void TearDown() override { ClearWishList(); }
    // ShownWishes yields positions in the shared list, not texts. A default filter shows every
    // wish, which the tests use to read the whole list.
    std::vector<std::string> lines(const WishDisplayFilter& filter)
    {
        std::vector<std::string> out;
        for (std::size_t i : ShownWishes(plan(), filter))
            out.push_back(distributionServices().Wunschliste[i].Zeile);
        return out;
    }
};

TEST_F(WishesPage, EnteringFromTheSetsMakesOneWishPerTeacherSubjectAndTarget)
{
    WishEntryInput in;
    IncludeSetMember(1, in.teachers); // A
    IncludeSetMember(2, in.teachers); // B
    IncludeSetMember(1, in.subjects); // M
    IncludeSetMember(1, in.classes);  // 7a
    IncludeSetMember(2, in.classes);  // 7b
    // Year levels are stored one higher than their number, so member 8 is level 7 and appears as 7
    // in the lines.
    IncludeSetMember(8, in.years);    // year level 7
    struct Case {
        WishEntryKind kind;
        bool all;
        int item;
        std::vector<std::string> expected;
    };
    // Items 0, 1 and 2 give the values 3, 2 and 1, item 3 gives -1 and item 5 gives -3. Two
    // teachers, one subject and two classes make 2 * 1 * 2 = 4 lines. With all subjects a "*"
    // stands in for the chosen one, and leadership lines carry no subject.
    const Case cases[] = {
        {WishEntryKind::Classes, false, 0, {"#K,3,A,M,7a", "#K,3,A,M,7b", "#K,3,B,M,7a", "#K,3,B,M,7b"}},
        {WishEntryKind::Classes, true, 5, {"#K,-3,A,*,7a", "#K,-3,A,*,7b", "#K,-3,B,*,7a", "#K,-3,B,*,7b"}},
        {WishEntryKind::YearLevels, false, 3, {"#J,-1,A,M,7,-", "#J,-1,B,M,7,-"}},
        {WishEntryKind::Leadership, false, 1, {"#L,2,A,7a", "#L,2,A,7b", "#L,2,B,7a", "#L,2,B,7b"}},
        {WishEntryKind::LeadershipYears, false, 2, {"#L,1,A,7", "#L,1,B,7"}},
        {WishEntryKind::Classes, false, -1, {}}, // no value chosen adds nothing
    };
    for (const Case& c : cases) {
        // Without this the wishes of the previous case would be listed too.
        ClearWishList();
        in.kind = c.kind;
        in.allSubjects = c.all;
        in.valueItem = c.item;
        EXPECT_EQ(EnterWishesFromFilters(plan(), in), c.expected.size());
        EXPECT_EQ(lines({}), c.expected) << static_cast<int>(c.kind);
    }
}

TEST_F(WishesPage, TheDisplayFilterShowsOnlyItsKindOfWish)
{
    // A wish for the unknown teacher Zz is still taken into the list; only the teacher filter
    // hides it.
    for (const char* line : {"#K,1,A,M,7a", "#L,2,A,7a", "#K,1,B,Sp,7b", "#J,1,B,*,7,-", "#K,1,Zz,M,7a"})
        AppendWishLine(plan(), line);
    WishDisplayFilter filter;
    filter.mode = 1;
    IncludeSetMember(1, filter.set); // 7a
    EXPECT_EQ(lines(filter), (std::vector<std::string>{"#K,1,A,M,7a", "#K,1,Zz,M,7a"}))
        << "leadership wishes of the class stay hidden";
    // The set is read according to the mode: member 1 was class 7a and now means teacher A.
    filter.mode = 2; // teacher 1: A; an unknown teacher is hidden
    EXPECT_EQ(lines(filter), (std::vector<std::string>{"#K,1,A,M,7a", "#L,2,A,7a"}));
    // Even a full set leaves out the lines with "*", so only the three wishes naming a subject
    // remain.
    filter.mode = 4;
    ClearSet(filter.set);
    FillSet(filter.set);
    EXPECT_EQ(lines(filter).size(), 3u) << "\"*\" (also of a leadership wish) is never in the subject filter";
    // Mode 150 filters by year level, again with member 8 for level 7.
    filter.mode = 150;
    ClearSet(filter.set);
    IncludeSetMember(8, filter.set);
    EXPECT_EQ(lines(filter), (std::vector<std::string>{"#J,1,B,*,7,-"}));
}

TEST_F(WishesPage, TypedLinesWithErrorsStayAndAreReportedInFull)
{
    std::vector<std::string> errors;
    // The empty line is skipped without an error. A bad line does not stop the ones after it, and
    // the errors come in the same order as the refused lines.
    const auto refused = AddTypedWishLines(plan(), {"#K,1,A,M,7a", "", "#J,2,A,M,x,-", "#K,1,A,M,7a", "#K,9,A,M,7a"}, errors);
    EXPECT_EQ(refused, (std::vector<std::string>{"#J,2,A,M,x,-", "#K,9,A,M,7a"}));
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "Fehlerhafte Wunscheingabe #J,2,A,M,x,-\r\n\r\n\r\nFalsche Jahrgangsstufe");
    EXPECT_NE(errors[1].find("Falscher Wunschwert"), std::string::npos);
    EXPECT_EQ(lines({}), (std::vector<std::string>{"#K,1,A,M,7a", "#K,1,A,M,7a"})) << "a line typed twice comes twice";
}

TEST_F(WishesPage, AnEditedLineReplacesTheWishOnlyWhenValid)
{
    AppendWishLine(plan(), "#K,1,A,M,7a");
    // An invalid line returns the error text and leaves the old wish untouched; an empty result
    // means that the change was made.
    EXPECT_NE(ChangeWishLine(plan(), 1, "#J,1,A,M,x,-").find("Falsche Jahrgangsstufe"), std::string::npos);
    EXPECT_EQ(distributionServices().Wunschliste[1].Zeile, "#K,1,A,M,7a");
    EXPECT_EQ(ChangeWishLine(plan(), 1, "#K,-2,B,Sp,7b"), "");
    EXPECT_EQ(distributionServices().Wunschliste[1].Zeile, "#K,-2,B,Sp,7b");
    // The value is read anew from the line, so text and number stay in step. Positions in the list
    // count from 1.
    EXPECT_EQ(distributionServices().Wunschliste[1].Wert, -2);
    EXPECT_EQ(FindWishByLine("#K,-2,B,Sp,7b"), 1);
    EXPECT_EQ(WishStatusText("w.txt"), "w.txt  1 Eintr\xE4ge");
}

} // namespace
} // namespace distribution_testing

namespace distribution_testing {
namespace {

TEST_F(WishesPage, SavingWritesTheShownLinesAndLeavesTheListAsItIs)
{
    for (const char* line : {"#K,2,A,M,7a", "#K,-1,B,M,7a", "#L,1,A,7a"})
        AppendWishLine(plan(), line);
    const testing_support::TempDir dir;
    const std::filesystem::path file = dir / "wuensche.txt";
    ASSERT_TRUE(SaveShownWishes(plan(), TeacherDisplayFilter(1), file));
    // Teacher B's line is filtered out. Every line ends in CR LF, the last one too.
    EXPECT_EQ(testing_support::readFile(file), "#K,2,A,M,7a\r\n#L,1,A,7a\r\n");
    EXPECT_EQ(WunschZahl(), 3u);
    // Loading the saved file gives exactly the shown wishes.
    ASSERT_TRUE(LoadTeacherWishFile(plan(), file, false, false));
    EXPECT_EQ(lines({}), (std::vector<std::string>{"#K,2,A,M,7a", "#L,1,A,7a"}));
    // A folder that does not exist is reported, not taken for a save.
    EXPECT_FALSE(SaveShownWishes(plan(), {}, dir / "fehlt" / "w.txt"));
}

TEST_F(WishesPage, DisplayChoicesAndThePopupDeleteTheFirstOfEqualLines)
{
    // Items 1 and 2 are crossed over: the second choice is mode 2, teacher, and the third mode 1,
    // class. An unknown item such as 7 falls back to 0, which shows everything.
    EXPECT_EQ((std::vector<int>{WishDisplayModeOfItem(0), WishDisplayModeOfItem(1), WishDisplayModeOfItem(2),
                                WishDisplayModeOfItem(3), WishDisplayModeOfItem(4), WishDisplayModeOfItem(7)}),
              (std::vector<int>{0, 2, 1, 4, 150, 0}));
    for (const char* line : {"#K,2,A,M,7a", "#K,-1,B,M,7a", "#K,2,A,M,7a"})
        AppendWishLine(plan(), line);
    // Only the number is changed, so both lines still read the same. After the first is deleted
    // the marked twin moves from position 3 to 2.
    distributionServices().Wunschliste[3].Wert = 3; // tells the twin apart
    EXPECT_EQ(WishPopupCaption("#K,2,A,M,7a"), "#K,2,A,M,7a l\xF6schen");
    EXPECT_TRUE(DeleteFirstWishWithLine("#K,2,A,M,7a"));
    ASSERT_EQ(WunschZahl(), 2u);
    EXPECT_EQ(distributionServices().Wunschliste[2].Wert, 3);
    // Without a matching line the call returns false and the list stays as it is.
    EXPECT_FALSE(DeleteFirstWishWithLine("#K,1,C,M,7a"));
    EXPECT_EQ(WunschZahl(), 2u);
}

} // namespace
} // namespace distribution_testing
