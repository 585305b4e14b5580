// The bulk commands of the teaching distribution: which units each fixing or releasing mode
// takes, what it does to them, the question before it, competing class wishes, fulfilling
// class wishes by strength, and the forced assignments.

#include "distribution_fixture.h"

#include "distribution/distribution_services.h"
#include "distribution/teacher_assignment.h"
#include "distribution/teacher_assignment_commands.h"
#include "distribution/teacher_wishes.h"
#include "distribution/teaching_load_figures.h"
#include "plandata/entity_kinds.h"
#include "plandata/hour_counts.h"
#include "plandata/pupils.h"

#include <algorithm>

namespace distribution_testing {
namespace {

// Undo steps, wish lines and the list of substitute teachers are kept outside the plan, so a fresh
// plan does not reset them. They are emptied before each test, and the undo steps and wishes once
// more after it.
class TeacherAssignmentCommands : public DistributionTest {
protected:
    void SetUp() override
    {
        DistributionTest::SetUp();
        ClearTeacherAssignmentUndo();
        ClearWishList();
        programState().SubstituteTeachers = TSubstituteTeachers{};
        RecountAllHours(plan());
    }
    void TearDown() override
    {
        ClearTeacherAssignmentUndo();
        ClearWishList();
    }
    // Creating the teacher is not enough: the list of substitute teachers is filled from the plan
    // by the collecting call, so it has to run after each new placeholder.
    std::size_t placeholder(std::string_view name)
    {
        const std::size_t t = f.teacher(name);
        CollectSubstituteTeachers(plan());
        return t;
    }
    std::string teacherOf(std::size_t u)
    {
        return GetEntityShortName(plan(), EntityKind::Teachers, unit(u).Lehrer);
    }
    // Gives entries such as "A/M", so the expected lists do not depend on unit numbers, which
    // reordering may change.
    std::vector<std::string> teachersOf(const std::vector<std::size_t>& units)
    {
        std::vector<std::string> names;
        for (std::size_t u : units)
            names.push_back(teacherOf(u) + "/" + GetEntityShortName(plan(), EntityKind::Subjects, unit(u).Fach));
        return names;
    }
    // Units are numbered from 1, so 0 means not found. If a teacher has several units in the
    // subject, the first one is returned.
    std::size_t unitOf(std::string_view teacher, std::string_view subject)
    {
        for (std::size_t u = 1; u <= plan().EinheitenZahl; ++u)
            if (teacherOf(u) == teacher && GetEntityShortName(plan(), EntityKind::Subjects, unit(u).Fach) == subject)
                return u;
        return 0;
    }
    // Adds a list of teachers and makes it the subject's qualification list. Fakultas holds the
    // list's number, which is the count after the append, so it has to be set after that. A second
    // call for the same subject replaces the link.
    void qualify(std::size_t subject, std::initializer_list<std::size_t> teachers)
    {
        TPersonenliste* list = plan().Personenlisten.append(plan().PersonenlistenZahl);
        list->Art = 2;
        for (std::size_t t : teachers)
            IncludeSetMember(t, list->Menge);
        plan().subject(subject)->Fakultas = plan().PersonenlistenZahl;
    }
};

TEST_F(TeacherAssignmentCommands, EachModeTakesItsUnits)
{
    // B and D fixed, D outside the matrix; A's unit is wished.
    SetTeacherAssignmentFixed(plan(), unitOf("B", "M"), true);
    SetTeacherAssignmentFixed(plan(), unitOf("D", "M"), true);
    // The placeholder's unit is fixed as well: only unfixing everything reaches it.
    SetTeacherAssignmentFixed(plan(), f.unit(placeholder("??1"), f.klasse("8a", 8), 1, 2), true);
    // The fields are strength, teacher, subject and class: strength 2 for A teaching M in 7a.
    AppendWishLine(plan(), "#K,2,A,M,7a");
    // All units but D's are in the matrix. That keeps D/M out of UnfixChosen, while UnfixAll still
    // takes it.
    TAuswahlMenge matrix;
    FillSet(matrix);
    ExcludeSetMember(unitOf("D", "M"), matrix);
    auto set = [](std::initializer_list<std::size_t> members) {
        TAuswahlMenge s;
        ClearSet(s);
        for (std::size_t m : members)
            IncludeSetMember(m, s);
        return s;
    };
    TAuswahlMenge all;
    FillSet(all);
    TAuswahlMenge none;
    ClearSet(none);
    // Holds subject numbers, not unit numbers, for the third part of a choice.
    const TAuswahlMenge sport = set({unit(unitOf("E", "Sp")).Fach, unit(unitOf("G", "Sp")).Fach});
    struct Case {
        // A choice starts with sets of teachers, classes and subjects. In the rows below, teachers
        // 1 and 3 leave A/M and C/M, and class 2 leaves G/Sp.
        int mode;
        FixChoice choice;
        std::vector<std::string> taken;
    };
    // The unfixing modes take fixed units, the fixing and releasing modes take unfixed ones, so
    // B/M appears only in the first two rows. Rows with three empty sets still find units, because
    // those modes do not look at the sets. In the rows with the wish flag on, A/M never comes
    // together with the three units that have no wish line.
    const Case cases[] = {
        {fixmode::UnfixAll, {none, none, none}, {"??1/M", "B/M", "D/M"}},
        {fixmode::UnfixChosen, {all, all, all}, {"B/M"}},
        {fixmode::FixChosen, {all, all, all}, {"A/M", "C/M", "E/Sp", "G/Sp"}},
        {fixmode::FixChosen, {set({1, 3}), all, all}, {"A/M", "C/M"}},
        {fixmode::FixChosen, {all, set({2}), all}, {"G/Sp"}},
        {fixmode::FixAllByWish, {none, none, none}, {"A/M", "C/M", "E/Sp", "G/Sp"}},
        {fixmode::FixAllByWish, {none, none, none, true, 2, 0}, {"A/M"}},
        {fixmode::FixAllByWish, {none, none, none, true, 0, 0}, {"C/M", "E/Sp", "G/Sp"}},
        {fixmode::FixAllByWish, {none, none, none, true, 1, 2}, {"C/M", "E/Sp", "G/Sp"}},
        {fixmode::ReleaseChosen, {all, all, sport}, {"E/Sp", "G/Sp"}},
        {fixmode::ReleaseAll, {none, none, none}, {"A/M", "C/M", "E/Sp", "G/Sp"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> taken = teachersOf(CollectFixModeUnits(plan(), c.mode, matrix, c.choice));
        std::sort(taken.begin(), taken.end());
        EXPECT_EQ(taken, c.taken) << "mode " << c.mode;
    }
    EXPECT_EQ(ApplyFixMode(plan(), fixmode::UnfixAll, CollectFixModeUnits(plan(), fixmode::UnfixAll, matrix, {}), false),
              3u);
    for (std::size_t u = 1; u <= plan().EinheitenZahl; ++u)
        EXPECT_FALSE(IsTeacherAssignmentFixed(plan(), u)) << teacherOf(u);
}

TEST_F(TeacherAssignmentCommands, FixingMarksAWholeCouplingPartOnceAndUnfixingClearsAll)
{
    // D teaches both units of one coupling: the second unit must not switch the mark back.
    const std::size_t en = f.subject("En");
    // Teacher 4 is D, with one unit each in classes 1 and 2.
    f.couple({f.unit(4, 1, en, 2), f.unit(4, 2, en, 2)});
    ReorderUnitsByCoupling(plan());
    // Reordering may have given the new units other numbers, so they are looked up again by
    // teacher and subject.
    std::vector<std::size_t> ds;
    for (std::size_t u = 1; u <= plan().EinheitenZahl; ++u)
        if (teacherOf(u) == "D" && unit(u).Fach == en)
            ds.push_back(u);
    ASSERT_EQ(ds.size(), 2u);
    // The result counts the changes made, not the units handed in: fixing the first unit marks the
    // second too, so two units give 1.
    EXPECT_EQ(ApplyFixMode(plan(), fixmode::FixChosen, ds, false), 1u);
    EXPECT_TRUE(IsTeacherAssignmentFixed(plan(), ds[0]));
    EXPECT_TRUE(IsTeacherAssignmentFixed(plan(), ds[1]));

    TAuswahlMenge matrix;
    FillSet(matrix);
    const std::vector<std::size_t> fixed = CollectFixModeUnits(plan(), fixmode::UnfixAll, matrix, FixChoice{});
    // Although fixed in one go, both units are listed for unfixing.
    EXPECT_EQ(fixed, ds);
    ApplyFixMode(plan(), fixmode::UnfixAll, fixed, false);
    for (std::size_t u = 1; u <= plan().EinheitenZahl; ++u)
        EXPECT_FALSE(IsTeacherAssignmentFixed(plan(), u)) << u;
}

TEST_F(TeacherAssignmentCommands, ReleasingAllLeavesFixedUnitsWithTheirTeachers)
{
    placeholder("??1");
    SetTeacherAssignmentFixed(plan(), unitOf("B", "M"), true);
    TAuswahlMenge matrix;
    FillSet(matrix);
    // Five of the six units: B's is fixed and stays out.
    const std::vector<std::size_t> units = CollectFixModeUnits(plan(), fixmode::ReleaseAll, matrix, FixChoice{});
    ASSERT_EQ(units.size(), 5u);
    // A, C and D's 7a M need three placeholders; E and G's parts of their coupling two more.
    EXPECT_EQ(ApplyFixMode(plan(), fixmode::ReleaseAll, units, false), 5u);
    // Compares two truth values: each unit but B's has to be with a placeholder, and B's must not
    // be.
    for (std::size_t u = 1; u <= plan().EinheitenZahl; ++u)
        EXPECT_EQ(IsPlaceholderTeacherUnit(plan(), u), u != unitOf("B", "M")) << teacherOf(u);
    // Teacher 1 is A, who gave away the only unit; teacher 2 is B, who keeps the 2 hours of the
    // fixed one.
    EXPECT_EQ(plan().teacher(1)->Wochenstunden, 0);
    EXPECT_EQ(plan().teacher(2)->Wochenstunden, 2);
    // Nothing is left to release, and releasing the same list again changes nothing.
    EXPECT_TRUE(CollectFixModeUnits(plan(), fixmode::ReleaseAll, matrix, FixChoice{}).empty());
    EXPECT_EQ(ApplyFixMode(plan(), fixmode::ReleaseAll, units, false), 0u);
}

TEST_F(TeacherAssignmentCommands, TheQuestionListsNineteenUnitsThenDots)
{
    struct Case {
        int mode;
        const char* head;
        std::size_t count;
        std::size_t lines;
        bool dots;
    };
    // The texts are in a single-byte encoding, hence escapes such as \xF6. An escape takes in all
    // hex digits that follow it, so a text where a letter from a to f comes next has to be split
    // into two literals.
    const Case cases[] = {
        {fixmode::UnfixAll, "Sollen die Fixierungen folgender Unterrichte gel\xF6scht werden?\r", 2, 2, false},
        {fixmode::FixAllByWish, "Sollen folgende Unterrichte fixiert werden?\r", 19, 19, false},
        {fixmode::ReleaseChosen, "Sollen die Lehrerzuteilungen folgender Unterrichte gel\xF6st werden?\r", 20, 19, true},
        {fixmode::ReleaseAll, "Sollen die Lehrerzuteilungen aller Unterrichte gel\xF6st werden?\r", 30, 19, true},
    };
    for (const Case& c : cases) {
        // The same unit is repeated, since only the length of the list matters here.
        const std::string text = FixModeQuestion(plan(), c.mode, std::vector<std::size_t>(c.count, 1));
        EXPECT_TRUE(text.starts_with(c.head)) << text;
        const std::string rest = text.substr(std::string(c.head).size());
        // The head ends in a line break of its own and is cut off first; after that each listed
        // unit accounts for one. With 20 units there are 19 breaks and then the dots.
        EXPECT_EQ(static_cast<std::size_t>(std::count(rest.begin(), rest.end(), '\r')), c.lines) << c.mode;
        EXPECT_EQ(rest.ends_with("..."), c.dots) << c.mode;
    }
}

TEST_F(TeacherAssignmentCommands, CompetingClassWishesAreReportedOnce)
{
    EXPECT_TRUE(ClassWishConflictLines(plan()).empty());
    EXPECT_EQ(ClassWishConflictMessage({}), "Keine Klassenwunschkonflikte");
    for (const char* line : {"#K,2,A,M,7a", "#K,1,B,M,7a", "#K,-1,C,M,7a", "#K,3,C,Sp,7a", "#K,1,D,M,7a",
                             "#K,2,E,M,7b", "#K,2,A,*,7b", "#K,1,G,*,7b"})
        AppendWishLine(plan(), line);
    ASSERT_EQ(WunschZahl(), 8u);
    // Wishes are numbered from 1 in the order they were added. Wish 2 is B's for M in 7a, and A's
    // (1) and D's (5) want the same. Wish 3 is negative and so a ban, 4 is for another subject, 6
    // for another class.
    EXPECT_EQ(FindCompetingClassWishes(2), (std::vector<std::size_t>{1, 5}));
    EXPECT_TRUE(FindCompetingClassWishes(3).empty()) << "a ban competes with nobody";
    EXPECT_TRUE(FindCompetingClassWishes(7).empty()) << "every subject is no subject to compete for";
    const std::vector<std::string> lines = ClassWishConflictLines(plan());
    // Three wishes compete, but the class and subject get a single line. The number after each
    // teacher is that of the wish.
    EXPECT_EQ(lines, (std::vector<std::string>{"7a  M :A/1 , B/2 , D/5"}));
    EXPECT_EQ(ClassWishConflictMessage(lines),
              "Klassenwunschkonflikte:\r\n\r\n7a  M :A/1 , B/2 , D/5\rVgl. auch die Auflistung in der Infobox rechts");
}

TEST_F(TeacherAssignmentCommands, ClassWishesAreMetStrongestFirst)
{
    const std::size_t p = placeholder("??1");
    // Class 2, subject 1, 2 hours, held by the placeholder and so free to be given away.
    const std::size_t open = f.unit(p, 2, 1, 2); // 7b M, open
    RecountAllHours(plan());
    for (const char* line : {"#K,1,A,M,7b", "#K,3,B,M,7b", "#K,2,C,M,7a", "#K,2,D,Sp,7b"})
        AppendWishLine(plan(), line);
    EXPECT_EQ(ClassWishOutcomeMessage({}), "");

    // By strength the order is B (3), then C and D (2), then A (1), though A's wish was added
    // first.
    const ClassWishOutcome outcome = FulfilClassWishes(plan());
    EXPECT_EQ(teacherOf(open), "B");
    // C already teaches 7a M; 7b Sp is held by a real teacher, and 7b M is gone when A's turn comes.
    EXPECT_EQ(outcome.done, (std::vector<std::string>{FormatWishLine(plan(), 2)}));
    // Collisions are listed in the order the wishes were tried, so wish 4 with strength 2 comes
    // before wish 1 with strength 1. C's wish was met from the start and stands in neither list.
    EXPECT_EQ(outcome.colliding, (std::vector<std::string>{FormatWishLine(plan(), 4), FormatWishLine(plan(), 1)}));
    EXPECT_EQ(ClassWishOutcomeMessage(outcome), "Ausgef\xFChrte Klassenw\xFCnsche:\r\n\r\n" + outcome.done[0] +
                                                    "\r\n\r\nFolgende Klassenw\xFCnsche kollidieren:\r\n\r\n" +
                                                    outcome.colliding[0] + "\r\n" + outcome.colliding[1]);
    // Run again, the met wish stays met and nothing moves.
    const ClassWishOutcome again = FulfilClassWishes(plan());
    // Only assignments made by this run are reported as done, so the wish met earlier does not
    // appear again.
    EXPECT_TRUE(again.done.empty());
    EXPECT_EQ(teacherOf(open), "B");
}

TEST_F(TeacherAssignmentCommands, ForcedAssignmentsNeedExactlyOneQualifiedTeacher)
{
    const std::size_t h = f.teacher("H");
    const std::size_t ch = f.subject("Ch");
    const std::size_t ph = f.subject("Ph");
    qualify(ch, {h});
    // H and teacher 1 both qualify for Ph, which leaves a choice and so forces nothing.
    qualify(ph, {h, 1});
    const std::size_t p = placeholder("??1");
    f.unit(p, 1, ch, 2);
    f.unit(p, 2, ch, 1);
    f.unit(p, 1, ph, 2);
    ReorderUnitsByCoupling(plan());
    RecountAllHours(plan());
    // The figures count open units, so they are built after the units have been added and
    // reordered.
    BuildOpenSubjectStatistics(plan());
    ASSERT_EQ(distributionServices().OffeneFachStatistik[ch].OffeneZahl, 2);

    const std::vector<std::string> given = ApplyForcedAssignments(plan());
    EXPECT_EQ(given.size(), 2u);
    // 2 hours in class 1 and 1 hour in class 2.
    EXPECT_EQ(plan().teacher(h)->Wochenstunden, 3);
    // The assignment itself brings the figures up to date; they are not built again in between.
    EXPECT_EQ(distributionServices().OffeneFachStatistik[ch].OffeneZahl, 0);
    EXPECT_NE(unitOf("??1", "Ph"), 0u) << "two teachers may teach it";
    // Only the Ph unit is still open, and it still has two candidates.
    EXPECT_TRUE(ApplyForcedAssignments(plan()).empty());
}

} // namespace
} // namespace distribution_testing
