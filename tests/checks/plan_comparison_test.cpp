/*
 * Compares a school plan in memory with an earlier copy of itself and pins the German lines,
 * counts and headings that the comparison lists give for the differences. SetUp takes the copy, a
 * test then changes the open plan, and run() pairs the two and fills one list. The runs of a test
 * share a single TestResult, so a result has to be read before the next run. Two free-standing
 * tests need no plan and pin the marks for rating changes and the closing summary line.
 */
#include "checks/plan_comparison.h"

#include "checks_fixture.h"

#include "plandata/entity_texts.h"
#include "plandata/hour_counts.h"

#include <gmock/gmock.h>

namespace checks_testing {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;

class PlanComparisonTest : public ChecksTest {
protected:
    void SetUp() override
    {
        ChecksTest::SetUp();
        // Recounting before the copy gives both plans the same hour totals, so a test that
        // recounts later sees only the totals its own change has moved.
        RecountAllHours(plan());
        old = testing_support::CopyOf(plan());
    }
    // Returns a reference to the member, which the next call refills. A test that holds two such
    // references, like the hours test, sees the newest list through both.
    const TestResult& run(ComparisonList list)
    {
        c.open = &plan();
        c.comparison = old.get();
        c.currentFile = "neu.bal";
        c.comparisonFile = "alt.bal";
        // The pairing has to precede the list and is repeated on each run, because a test may have
        // changed the open plan since the last one.
        MatchComparisonPlan(c);
        RunComparisonList(c, list, result);
        return result;
    }

    std::unique_ptr<tdaten2> old;
    PlanComparison c;
    TestResult result;
};

TEST_F(PlanComparisonTest, APlanComparedWithItselfHasNoDifferences)
{
    // List values start at 1, so 0 is not a list, and a list added later is covered as soon as
    // kComparisonListCount grows.
    for (int n = 1; n <= kComparisonListCount; ++n) {
        const auto list = static_cast<ComparisonList>(n);
        SCOPED_TRACE(ComparisonListCaption(list));
        const TestResult& r = run(list);
        EXPECT_EQ(r.count, 0u);
        EXPECT_FALSE(r.title.empty());
        EXPECT_EQ(ResultLinesWithSummary(r, ResultKind::Comparison).back(), "== keine Unterschiede gefunden ==");
    }
}

TEST_F(PlanComparisonTest, ChangedHoursAreListedWithTheirOldCount)
{
    // One edit shows up in three lists: the unit goes from 3 to 4 hours, and teacher B's total
    // therefore goes from 4 to 5.
    unit(2).Wochenstunden = 4; // B/7a/D, 3 hours before
    RecountAllHours(plan());
    const TestResult& hours = run(ComparisonList::ChangedHours);
    // The literal is split after \xFC because a hex escape takes in every hex digit that follows,
    // and the b of "ber" is one.
    EXPECT_THAT(hours.lines,
                ElementsAre("Unterrichtseinheiten in neu.bal, deren Stundenzahl gegen\xFC" "ber alt.bal ge\xE4ndert wurde:",
                            "7a   D    B       Neu: 4     (Alt: 3 )"));
    EXPECT_EQ(hours.count, 1u);

    const TestResult& load = run(ComparisonList::ChangedAssignments);
    EXPECT_EQ(load.count, 1u);
    EXPECT_THAT(load.lines, Contains("        Neue Stdzahl:7a   D    (Alt:3->Neu:4) | "));

    const TestResult& teacher = run(ComparisonList::ChangedTeacherHours);
    EXPECT_THAT(teacher.lines, Contains("B        Neu: 5        Alt: 4"));
}

TEST_F(PlanComparisonTest, ARenamedTeacherIsNewMissingAndChangesTheTeacherOfHerUnits)
{
    // Only the short name changes. C teaches two units of 7b, which gives the count of 2 further
    // down.
    plan().teacher(tC)->Kuerzel = "Cx";
    EXPECT_THAT(run(ComparisonList::NewBaseData).lines, ElementsAre("Neue Lehrkr\xE4" "fte:", "Cx"));
    EXPECT_THAT(run(ComparisonList::MissingBaseData).lines, ElementsAre("Fehlende Lehrkr\xE4" "fte:", "C"));
    const TestResult& changed = run(ComparisonList::ChangedTeacher);
    EXPECT_EQ(changed.count, 2u);
    EXPECT_THAT(changed.lines, Contains("7b   D       Neu: Cx       Alt: C"));
    // Paired by class and subject, so no unit counts as new; the closing line says why.
    EXPECT_THAT(run(ComparisonList::NewUnits).lines, ElementsAre("Es existieren Unterrichtseinheiten mit ge\xE4nderter Lehrkraft."));
}

TEST_F(PlanComparisonTest, ANewUnitAndChangedParametersAndLeaders)
{
    // The copy dates from SetUp, so this unit exists in the open plan alone.
    const std::size_t n = f.unit(tB, k7b, sD, 1);
    unit(1).MaxDoppelstunden = 2;
    plan().schoolClass(k7a)->Klassenleiter = static_cast<std::uint16_t>(tA);
    const TestResult& units = run(ComparisonList::NewUnits);
    EXPECT_EQ(units.count, 1u);
    EXPECT_EQ(units.lines[0], "Unterrichtseinheiten aus neu.bal, die in alt.bal nicht vorkommen:");
    EXPECT_EQ(units.lines[1], FormatUnitFixedWidth(plan(), static_cast<int>(n)));

    const TestResult& params = run(ComparisonList::ChangedParameters);
    // count is the number of differences, not of lines: one changed unit gives a heading, a line
    // with the values and an explanation.
    ASSERT_EQ(params.count, 1u);
    EXPECT_EQ(params.lines[1], "7a   M    A    Doppelst.   (Neu: min:0,max:2,maxpT:1,bl:1,G:N,P:N)    "
                               "(Alt: min:0,max:0,maxpT:1,bl:1,G:N,P:N) ");
    EXPECT_EQ(params.lines[2], "     Maximalzahl an Bl\xF6" "cken jetzt 2, vorher 0. Ist das "
                               "nicht gewollt, die Einheit in der Unterrichtsverteilung zur\xFC" "ck\xE4ndern.");

    const TestResult& leaders = run(ComparisonList::ChangedClassLeaders);
    EXPECT_THAT(leaders.lines, ElementsAre("7a   1.Klassleitung   neu: A  alt: ---",
                                           "     1. Klassenleitung jetzt A, vorher keine. Ist das nicht gewollt, die "
                                           "Klassenleitung in den Klassendaten zur\xFC" "ck\xE4ndern."));
    EXPECT_EQ(leaders.count, 1u);
}

TEST(RatingChangeMark, EachBandHasItsMark)
{
    // A rise gives minus marks and a fall plus marks. Each pair of values sits on a band's edges:
    // 10 is still "(-)", 11 is already "-  ", and from 4 down to -4 the mark stays blank but three
    // characters wide.
    const std::pair<int, const char*> cases[] = {{31, "---"}, {30, "-- "}, {21, "-- "}, {20, "-  "}, {11, "-  "},
                                                 {10, "(-)"}, {5, "(-)"},  {4, "   "},  {-4, "   "}, {-5, "(+)"},
                                                 {-11, "+  "}, {-21, "++ "}, {-31, "+++"}};
    for (auto [d, mark] : cases)
        EXPECT_EQ(FormatRatingChangeMark(d), mark) << d;
}

TEST(ResultSummary, CountsAndKinds)
{
    EXPECT_EQ(FormatResultSummary(0, ResultKind::TestList), "== kein Mangel gefunden ==");
    EXPECT_EQ(FormatResultSummary(0, ResultKind::Comparison), "== keine Unterschiede gefunden ==");
    EXPECT_EQ(FormatResultSummary(1, ResultKind::TestList), "== 1 Eintrag ==");
    EXPECT_EQ(FormatResultSummary(7, ResultKind::Comparison), "== 7 Eintr\xE4ge ==");
}

// Each kind of changed setting: the established line with the values now and before, and below
// it each changed setting in words and where to change it back.
TEST_F(PlanComparisonTest, ChangedSettingsAreNamedInWordsWithWhereToChangeThemBack)
{
    struct Case {
        const char* name;
        ComparisonList list;
        void (*change)(tdaten2&);
        std::string finding; // how the counted line starts
        std::string line;    // the explanation after it
    };
    const std::string unitEnd = ". Ist das nicht gewollt, die Einheit in der Unterrichtsverteilung zur\xFC" "ck\xE4ndern.";
    // The expected texts are built before a change runs, so LehrerDeputat and UPZ still read as
    // the old values here, and the new UPZ is written as the old one plus 2.
    const Case cases[] = {
        {"doubles", ComparisonList::ChangedParameters,
         [](tdaten2& p) {
             p.unit(1)->Blockgroesse = 3; // 1 before
             p.unit(1)->Setzflags |= 0x8;
         },
         "7a   M    A    Doppelst.   (Neu: min:0,max:0,maxpT:1,bl:3,G:J,P:N)",
         "     Blockgr\xF6\xDF" "e jetzt 3, vorher 1; getrennte Mehrfachverplanungen jetzt erlaubt, vorher nicht erlaubt"
             + unitEnd},
        {"time setting", ComparisonList::ChangedParameters, [](tdaten2& p) { p.unit(1)->Zeitvorgabe = 1; },
         "7a   M    A    Zeitvorgabe (Neu: V)", "     Zeitvorgabe jetzt Vormittag, vorher keine" + unitEnd},
        {"room", ComparisonList::ChangedParameters, [](tdaten2& p) { p.unit(1)->Flags |= 1; },
         "7a   M    A    Raumvorgabe (Neu: FRG:;R:---,keinR:J)", "     Kein Raumbedarf jetzt ja, vorher nein" + unitEnd},
        {"others", ComparisonList::ChangedParameters, [](tdaten2& p) { p.unit(1)->LehrerDeputat = 7; },
         "7a   M    A    Sonstiges   (Neu: Bed:-,Pha:,upzK:2,upzL:7)",
         "     Wertung im Lehrerdeputat jetzt 7, vorher " + std::to_string(unit(1).LehrerDeputat) + unitEnd},
        {"obligations", ComparisonList::ChangedObligations, [](tdaten2& p) { p.teacher(1)->UPZ += 2; },
         "A : Neu: UPZ=" + std::to_string(plan().teacher(1)->UPZ + 2) + " Anr=",
         "     UPZ jetzt " + std::to_string(plan().teacher(1)->UPZ + 2) + ", vorher "
             + std::to_string(plan().teacher(1)->UPZ) + ". Ist das nicht gewollt, die Sollwochenstunden der Lehrkraft in "
             "den Lehrerdaten zur\xFC" "ck\xE4ndern."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Earlier changes stay in the open plan. The fresh copy contains them too, so only this
        // case's change is a difference and the count stays at 1.
        old = testing_support::CopyOf(plan());
        c.change(plan());
        const TestResult& r = run(c.list);
        EXPECT_EQ(r.count, 1u);
        ASSERT_GE(r.lines.size(), 3u);
        EXPECT_EQ(r.lines[1].rfind(c.finding, 0), 0u) << r.lines[1];
        EXPECT_EQ(r.lines[2], c.line);
        c.change(*old); // the next case compares against this change
    }
}

} // namespace
} // namespace checks_testing
