/*
 * Exercises splitting a class into parts, duplicating a class and merging several classes into
 * one. New classes are inserted directly behind their source and merged ones disappear, so later
 * classes and units change number; the tests therefore check that names, plan entries and
 * couplings follow. A split takes the table from CollectClassUnits, whose marks decide what is
 * copied and coupled. A merge goes through tzusammenlegung: BuildRows first, then replacement
 * subjects and the pseudo mark, then DescribeProblems, and Execute last.
 */
#include "school_fixture.h"

#include "basedata/class_duplicate.h"
#include "basedata/class_merge_logic.h"
#include "basedata/class_split_logic.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_kinds.h"
#include "plandata/plan_lifecycle.h"

#include <string>
#include <tuple>
#include <vector>

namespace basedata_testing {
namespace {

// Class 7b gets number 1 and 8a number 2, so a class inserted behind 7b visibly pushes 8a along.
// The pupil counts are chosen to leave a remainder when divided by three.
class ClassSplitTest : public SchoolTest {
protected:
    void SetUp() override
    {
        a = f.teacher("A");
        b = f.teacher("B");
        k7b = f.klasse("7b", 7);
        k8a = f.klasse("8a", 8);
        sM = f.subject("M");
        sD = f.subject("D");
        tkla2& c = *plan().schoolClass(k7b);
        c.Schuelerzahl = 28;
        c.SchuelerzahlWeiblich = 13;
        c.SchuelerzahlMaennlich = 15;
        c.Klassenleiter = a;
    }
    std::string className(std::size_t k) { return plan().schoolClass(k)->Kuerzel.str(); }
    std::size_t k7b = 0, k8a = 0, sM = 0, sD = 0;
};

TEST_F(ClassSplitTest, ThreePartsShareThePupilsAndFollowTheClass)
{
    const std::size_t maths = addUnit(a, k7b, sM, 4);
    addUnit(b, k8a, sD, 3);
    plan().unit(maths)->Schuelerzahl = 28;
    place(maths, 1);
    // A locked slot beyond the morning slots shows that the whole plan is carried over to the
    // parts, not just its morning section.
    const std::size_t afternoon = plan().MorgenSlotZahl + 2u;
    plan().schoolClass(k7b)->Plan[afternoon] = kEintragBlockiert;

    // The table is passed on unchanged, which copies the unit into both new parts and couples the
    // copies.
    ASSERT_TRUE(SplitClass(plan(), k7b, 3, CollectClassUnits(plan(), k7b)));

    ASSERT_EQ(plan().KlassenZahl, 4);
    struct Expected {
        std::size_t number;
        const char* name;
        int pupils, female, male;
    };
    // The remainder goes to the first part: 28 pupils give 10, 9 and 9, and 13 girls give 5, 4 and
    // 4. The 15 boys divide evenly, so girls and boys still add up to the total in each part.
    for (const Expected& x : {Expected{1, "7b", 10, 5, 5}, Expected{2, "7b_2", 9, 4, 5}, Expected{3, "7b_3", 9, 4, 5}}) {
        SCOPED_TRACE(x.name);
        const tkla2& c = *plan().schoolClass(x.number);
        EXPECT_EQ(c.Kuerzel, x.name);
        EXPECT_EQ(c.Schuelerzahl, x.pupils);
        EXPECT_EQ(c.SchuelerzahlWeiblich, x.female);
        EXPECT_EQ(c.SchuelerzahlMaennlich, x.male);
        EXPECT_EQ(c.Klassenleiter, a);
        EXPECT_EQ(c.Jahrgangsstufe, 7);
        EXPECT_EQ(c.Plan[afternoon], kEintragBlockiert);
        if (x.number > 1) {
            // The link runs both ways: a part names its source in Stammklasse, and the source
            // lists its parts in Teilklassen from index 1.
            EXPECT_EQ(c.Stammklasse, 1);
            // The coupled copy joins the placed lesson of its source.
            ASSERT_GT(c.Plan[1], 0);
            EXPECT_TRUE(AreInSameCoupling(plan(), static_cast<std::size_t>(c.Plan[1]), plan().schoolClass(1)->Plan[1]));
        }
    }
    // The two new parts take numbers 2 and 3, which moves 8a from 2 to 4.
    EXPECT_EQ(className(4), "8a");
    EXPECT_EQ(plan().schoolClass(1)->Teilklassen[1], 2);
    EXPECT_EQ(plan().schoolClass(1)->Teilklassen[2], 3);

    // One maths unit per part, all in one coupling, the pupils shared out.
    std::vector<std::size_t> mathsUnits;
    for (std::size_t u = 1; u <= plan().EinheitenZahl; ++u)
        if (plan().unit(u)->Fach == sM)
            mathsUnits.push_back(u);
    // Stops here on a wrong count, since front() below needs a non-empty vector.
    ASSERT_EQ(mathsUnits.size(), 3u);
    int pupils = 0;
    for (std::size_t u : mathsUnits) {
        EXPECT_TRUE(AreInSameCoupling(plan(), u, mathsUnits.front()));
        // The first unit is compared with itself above, so this check is what proves that it
        // belongs to a coupling at all.
        EXPECT_NE(plan().unit(u)->Kopplung, 0);
        pupils += plan().unit(u)->Schuelerzahl;
    }
    EXPECT_EQ(pupils, 28);
}

TEST_F(ClassSplitTest, MarksChooseWhatIsCopiedAndCoupled)
{
    const std::size_t maths = addUnit(a, k7b, sM);
    const std::size_t german = addUnit(b, k7b, sD);
    auto table = CollectClassUnits(plan(), k7b);
    // The marks below are set by row index, so both rows have to exist: maths in row 0, German in
    // row 1.
    ASSERT_EQ(table.size(), 2u);
    table[1].copy[1] = false;   // German stays out of 7b_2
    table[0].couple[1] = false; // maths is copied on its own

    ASSERT_TRUE(SplitClass(plan(), k7b, 2, table));
    std::size_t copies = 0;
    for (std::size_t u = 1; u <= plan().EinheitenZahl; ++u) {
        const TEinheit& e = *plan().unit(u);
        // Number 2 is the new class 7b_2, because it is inserted right behind 7b.
        if (e.Klasse != 2)
            continue;
        ++copies;
        EXPECT_EQ(e.Fach, sM);
        EXPECT_EQ(e.Kopplung, 0);
    }
    EXPECT_EQ(copies, 1u);
    (void)maths;
    (void)german;
}

TEST_F(ClassSplitTest, AFailedSplitLeavesThePlanAsItWas)
{
    testing_support::ScriptedDialogs dialogs;
    // The split reports its failure in a dialog, and the scripted answer stands in for the user.
    dialogs.answer(platform::Button::Ok, "Fehler beim Erzeugen der Unterrichtseinheiten");
    addUnit(a, k7b, sM);
    addUnit(b, k7b, sD);
    // Room for the first copy only: the second fails half way through.
    while (plan().EinheitenZahl < kMaxEinheiten - 1)
        addUnit(b, k8a, sD);
    // Taken after the filling loop, so the comparison covers exactly what the split changes.
    const auto before = testing_support::CopyOf(plan());

    EXPECT_FALSE(SplitClass(plan(), k7b, 2, CollectClassUnits(plan(), k7b)));
    // The new class and the first copied unit existed by the time the second copy failed. An empty
    // difference means that both were taken back and the numbering restored.
    EXPECT_EQ(testing_support::PlanDifferences(*before, plan()), "");
}

TEST_F(ClassSplitTest, PartialClassNamesSkipTakenPrefixes)
{
    f.klasse("7b_2");
    EXPECT_EQ(MakePartialClassName(plan(), k7b), "7b_3");
    const std::size_t long_ = f.klasse("10abc");
    // The name stays within five characters: "10abc" is cut to "10a" to make room for the two
    // characters of "_2".
    EXPECT_EQ(MakePartialClassName(plan(), long_), "10a_2");
}

// Short names get an underscore and a number. Where that would exceed five characters the
// underscore is dropped: "abcd" becomes "abcd1", and "10abc" first loses its last letter and
// becomes "10ab1".
TEST_F(ClassSplitTest, DuplicateNamesGetTheirSuffixes)
{
    struct Case {
        const char* name;
        std::vector<const char*> taken;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"5a", {}, "5a_1"},
        {"5a", {"5a_1"}, "5a_2"},
        {"10abc", {}, "10ab1"},
        {"ABCDE", {"ABCD1", "ABCD2", "ABCD3", "ABCD4", "ABCD5", "ABCD6", "ABCD7", "ABCD8"}, "ABC10"},
        {"ABCDE", {"ABCD1", "ABCD2", "ABCD3", "ABCD4", "ABCD5", "ABCD6", "ABCD7", "ABCD8", "ABCD9"}, "ABC11"},
        {"abcd", {}, "abcd1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " -> " + c.expected);
        // A plan of its own per case keeps the taken names of one case from influencing the next.
        testing_support::CoupledPlan school;
        const std::size_t k = school.klasse(c.name);
        for (const char* t : c.taken)
            school.klasse(t);
        EXPECT_EQ(GenerateDuplicateClassName(school.plan(), k), c.expected);
    }
}

TEST_F(ClassSplitTest, ADuplicateKeepsLocksButNoLessons)
{
    const std::size_t maths = addUnit(a, k7b, sM);
    place(maths, 3);
    plan().schoolClass(k7b)->Plan[4] = kEintragBlockiert;
    // Starts as false so that a true value can only come from the call.
    bool named = false;
    const std::size_t copy = DuplicateClass(plan(), k7b, named);
    ASSERT_TRUE(named);
    ASSERT_EQ(copy, k7b + 1);
    EXPECT_EQ(className(copy), "7b_1");
    // The lesson at slot 3 belongs to a unit that stays with 7b, so the copy has the slot free,
    // whereas the lock at slot 4 is carried over.
    EXPECT_EQ(plan().schoolClass(copy)->Plan[3], kEintragFrei);
    EXPECT_EQ(plan().schoolClass(copy)->Plan[4], kEintragBlockiert);
    EXPECT_EQ(plan().schoolClass(copy)->Jahrgangsstufe, 7);
    EXPECT_EQ(className(copy + 1), "8a");
    EXPECT_EQ(plan().unit(maths)->Klasse, k7b);
}

// Sets up two classes of the same year with different pupil counts. M0 and M1 exist so that a
// replacement for subject M can be found. The class teacher is set on 5b alone, which shows
// whether the merged class takes it over.
class ClassMergeTest : public SchoolTest {
protected:
    void SetUp() override
    {
        a = f.teacher("A");
        b = f.teacher("B");
        k5a = f.klasse("5a", 5);
        k5b = f.klasse("5b", 5);
        sM = f.subject("M");
        sM0 = f.subject("M0");
        sM1 = f.subject("M1");
        sD = f.subject("D");
        plan().schoolClass(k5a)->Schuelerzahl = 20;
        plan().schoolClass(k5a)->SchuelerzahlWeiblich = 10;
        plan().schoolClass(k5b)->Schuelerzahl = 22;
        plan().schoolClass(k5b)->SchuelerzahlWeiblich = 12;
        plan().schoolClass(k5b)->Klassenleiter = b;
    }
    TAuswahlMenge bothClasses()
    {
        TAuswahlMenge set;
        IncludeSetMember(k5a, set);
        IncludeSetMember(k5b, set);
        return set;
    }
    std::size_t sM = 0, sM0 = 0, sM1 = 0, sD = 0;
};

TEST_F(ClassMergeTest, MergingMovesUnitsPlansAndPupils)
{
    const std::size_t m5a = addUnit(a, k5a, sM);
    const std::size_t m5b = addUnit(a, k5b, sM);
    f.couple({m5a, m5b});
    plan().unit(m5a)->Schuelerzahl = 20;
    plan().unit(m5b)->Schuelerzahl = 22;
    const std::size_t german = addUnit(b, k5b, sD);
    place(m5a, 1);
    place(german, 2);
    // Pupils refer to their class by name, not by number, so a merge has to rewrite this text.
    plan().Schueler.append(plan().SchuelerZahl)->Klasse = "5b";

    tzusammenlegung merge(plan());
    merge.BuildRows(bothClasses());
    // Three units give two rows, because the coupled maths pair is handled as one.
    ASSERT_EQ(merge.rows().size(), 2u);
    // True also when nothing needs replacing: the two maths units are already coupled, so the
    // teacher does not end up with the same subject twice.
    EXPECT_TRUE(merge.ProposeReplacementSubjects());
    EXPECT_EQ(merge.DescribeProblems(), "");
    merge.Execute();

    ASSERT_EQ(plan().KlassenZahl, 1);
    ASSERT_EQ(plan().EinheitenZahl, 2);
    // The merge drops one maths unit and renumbers the rest, so the survivors are looked up by
    // subject and the earlier unit numbers are no longer used.
    std::size_t maths = 0, germanNow = 0;
    for (std::size_t u = 1; u <= 2; ++u) {
        EXPECT_EQ(plan().unit(u)->Klasse, k5a);
        (plan().unit(u)->Fach == sM ? maths : germanNow) = u;
    }
    ASSERT_NE(maths, 0u);
    ASSERT_NE(germanNow, 0u);
    // The coupled pair collapses into one unit with the pupils of both: 20 + 22 = 42.
    EXPECT_EQ(plan().unit(maths)->Schuelerzahl, 42);
    EXPECT_EQ(plan().unit(maths)->Kopplung, 0) << "a coupling of one unit is none";
    EXPECT_EQ(classEntry(k5a, 1), static_cast<int>(maths));
    // The German lesson came from the plan of 5b and lands in the free slot 2 of 5a, and the
    // teacher's entry below must show the same new unit number.
    EXPECT_EQ(classEntry(k5a, 2), static_cast<int>(germanNow));
    EXPECT_EQ(teacherEntry(b, 2), static_cast<int>(germanNow));
    const tkla2& merged = *plan().schoolClass(k5a);
    EXPECT_EQ(merged.Schuelerzahl, 42);
    EXPECT_EQ(merged.SchuelerzahlWeiblich, 22);
    // SetUp gives no count of boys; 20 is the total of 42 less 22 girls.
    EXPECT_EQ(merged.SchuelerzahlMaennlich, 20);
    EXPECT_EQ(merged.Klassenleiter, b);
    EXPECT_EQ(plan().Schueler[1]->Klasse, "5a");
}

TEST_F(ClassMergeTest, SeparateUnitsOfOneTeacherGetAReplacementSubject)
{
    addUnit(a, k5a, sM);
    const std::size_t second = addUnit(a, k5b, sM);
    tzusammenlegung merge(plan());
    merge.BuildRows(bothClasses());
    ASSERT_EQ(merge.rows().size(), 2u);
    EXPECT_TRUE(merge.ProposeReplacementSubjects());
    // Uncoupled units would leave teacher A with maths twice in the merged class, so the second
    // row is offered M0.
    EXPECT_EQ(merge.rows()[1].newSubject, static_cast<int>(sM0));
    // A subject that the teacher's first row already has is refused.
    EXPECT_FALSE(merge.SetReplacementSubject(1, static_cast<int>(sM)));
    EXPECT_TRUE(merge.SetReplacementSubject(1, static_cast<int>(sM1)));
    merge.Execute();
    EXPECT_EQ(plan().KlassenZahl, 1);
    // No unit is removed in this merge, so the number stored in second is still valid.
    EXPECT_EQ(plan().unit(second)->Fach, sM1);
    EXPECT_EQ(plan().unit(second)->Klasse, k5a);
}

TEST_F(ClassMergeTest, WithoutAFreeReplacementTheRowWaits)
{
    // This plan holds Ph and no other subject, so no replacement can be proposed. The subjects of
    // the fixture do not count here.
    testing_support::CoupledPlan school;
    const std::size_t t = school.teacher("A");
    const std::size_t x = school.klasse("5a"), y = school.klasse("5b");
    const std::size_t s = school.subject("Ph");
    school.unit(t, x, s);
    school.unit(t, y, s);
    tzusammenlegung merge(school.plan());
    TAuswahlMenge set;
    IncludeSetMember(x, set);
    IncludeSetMember(y, set);
    merge.BuildRows(set);
    EXPECT_FALSE(merge.ProposeReplacementSubjects());
    EXPECT_FALSE(merge.AllReplacementsChosen());
    // The message names the teacher and the subject and ends in CRLF.
    EXPECT_EQ(merge.DescribeProblems(), "F\xFCr Lehrkraft A muss noch ein Ersatzfach f\xFCr Ph gew\xE4hlt werden.\r\n");
}

// Both classes have a lesson at slot 5. A normal merge keeps the lesson of 5a and removes the
// other from its teacher's plan; with the pseudo mark teacher B keeps it, although the class plan
// still shows just the unit of 5a.
TEST_F(ClassMergeTest, AClashingLessonIsListedAndDroppedUnlessThePseudoMarkTakesIt)
{
    for (const bool pseudo : {false, true}) {
        SCOPED_TRACE(pseudo ? "pseudo class" : "normal class");
        testing_support::CoupledPlan school;
        tdaten2& p = school.plan();
        const std::size_t ta = school.teacher("A"), tb = school.teacher("B");
        const std::size_t x = school.klasse("5a"), y = school.klasse("5b");
        const std::size_t sd = school.subject("D"), se = school.subject("E");
        const std::size_t ua = school.unit(ta, x, sd), ub = school.unit(tb, y, se);
        for (auto [u, teacher, klasse] : {std::tuple{ua, ta, x}, std::tuple{ub, tb, y}}) {
            // Teacher plan, class plan and Verplant are written by hand and must agree, as they
            // together describe one placed lesson.
            p.teacher(teacher)->Plan[5] = static_cast<std::int16_t>(u);
            p.schoolClass(klasse)->Plan[5] = static_cast<std::int16_t>(u);
            p.unit(u)->Verplant = 1;
        }
        tzusammenlegung merge(p);
        TAuswahlMenge set;
        IncludeSetMember(x, set);
        IncludeSetMember(y, set);
        merge.BuildRows(set);
        // Has to precede DescribeProblems, because the mark decides whether the clash is reported.
        merge.SetPseudo(pseudo);
        const std::string problems = merge.DescribeProblems();
        if (pseudo) {
            EXPECT_EQ(problems, "");
        } else {
            EXPECT_NE(problems.find(" kann nicht in Klassenplan 5a integriert werden und muss gel\xF6scht werden."),
                      std::string::npos)
                << problems;
        }
        merge.Execute();
        EXPECT_EQ(p.schoolClass(x)->Plan[5], static_cast<int>(ua));
        EXPECT_EQ(p.teacher(tb)->Plan[5], pseudo ? static_cast<int>(ub) : 0);
        // The slot and the class carry their own marks, and both must be set for a pseudo merge
        // and clear for a normal one.
        EXPECT_EQ((p.schoolClass(x)->Slotflags[5] & 0x40) != 0, pseudo);
        EXPECT_EQ((p.schoolClass(x)->Klassenflags & 0x80) != 0, pseudo);
    }
}

TEST_F(ClassMergeTest, AtMostTenClassesLowestFirst)
{
    TAuswahlMenge set;
    // SetUp already uses numbers 1 and 2, so these twelve classes get 3 to 14. The limit of ten
    // keeps 3 to 12 and leaves out 13 and 14.
    for (int i = 0; i < 12; ++i)
        IncludeSetMember(f.klasse("k" + std::to_string(i)), set);
    tzusammenlegung merge(plan());
    merge.BuildRows(set);
    ASSERT_EQ(merge.classes().size(), 10u);
    EXPECT_EQ(merge.classes().front(), 3u);
    EXPECT_EQ(merge.classes().back(), 12u);
}

TEST_F(ClassMergeTest, ANewReplacementSubjectCopiesItsModel)
{
    plan().subject(sM)->Langname = "Mathematik";
    // A return value of 0 means that no subject was added, here for an empty name and next for one
    // already in use.
    EXPECT_EQ(AddMergeReplacementSubject(plan(), "", sM), 0u);
    EXPECT_EQ(AddMergeReplacementSubject(plan(), "M0", sM), 0u) << "taken";
    const std::size_t added = AddMergeReplacementSubject(plan(), "Mathe2", sM);
    ASSERT_NE(added, 0u);
    // The short name is cut to five characters, so "Mathe2" is stored as "Mathe", while the long
    // name comes from the model subject.
    EXPECT_EQ(plan().subject(added)->Kuerzel, "Mathe");
    EXPECT_EQ(plan().subject(added)->Langname, "Mathematik");
}

} // namespace
} // namespace basedata_testing
