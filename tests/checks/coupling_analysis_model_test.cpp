/*
 * Checks the model behind the page of coupling chains, and the tables and filter sets of the
 * analysis window. Couplings builds a school from name pairs; the page first determines the
 * couplings as numbered records, then computes chains of colliding records, and then fills a chain
 * grid and a conflict grid for the selected chain. Highlighting, clicking and asking for
 * improvements work on that state, so the order of calls matters, and determining the couplings
 * anew drops the chains. Since record numbers follow the lead units, the tests look records up by
 * class name instead of assuming a number.
 */
#include "checks/coupling_analysis_model.h"

#include "checks/analysis_window_logic.h"

#include "coupled_plan_fixture.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_texts.h"

#include <gmock/gmock.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace korva;
using ::testing::ElementsAre;

// Couplings of (teacher, class) pairs, each of one subject and the given hours, made in order
// so that record k is coupling k of the list.
class Couplings {
public:
    // Makes the units of each coupling and joins them when there are two; a list entry with
    // another number of units would stay uncoupled. Reordering comes last because it renumbers the
    // units that made refers to.
    explicit Couplings(const std::vector<std::pair<std::vector<std::pair<const char*, const char*>>, int>>& list)
    {
        const std::size_t sp = f.subject("Sp");
        for (const auto& [units, hours] : list) {
            std::vector<std::size_t> made;
            for (const auto& [t, k] : units)
                made.push_back(f.unit(id(m_teachers, t, true), id(m_classes, k, false), sp, hours));
            if (made.size() == 2)
                f.couple({made[0], made[1]});
        }
        ReorderUnitsByCoupling(f.plan());
        FillSet(all);
    }
    tdaten2& plan() { return f.plan(); }
    TAuswahlMenge all{};

private:
    // Creates a teacher or class the first time its name appears and returns the same number
    // afterwards. That is how two couplings naming B come to share one teacher and collide.
    std::size_t id(std::map<std::string, std::size_t>& names, const char* name, bool teacher)
    {
        auto it = names.find(name);
        if (it != names.end())
            return it->second;
        const std::size_t n = teacher ? f.teacher(name) : f.klasse(name, 7);
        names[name] = n;
        return n;
    }
    testing_support::CoupledPlan f;
    std::map<std::string, std::size_t> m_teachers, m_classes;
};

std::vector<std::string> row(const ChainGrid& grid, std::size_t r)
{
    std::vector<std::string> out;
    for (std::size_t c = 0; c < grid.cols; ++c)
        out.push_back(grid.at(r, c).text);
    return out;
}

// A path of three couplings: 1 and 2 share teacher B, 2 and 3 share teacher C.
const std::vector<std::pair<std::vector<std::pair<const char*, const char*>>, int>> kPath = {
    {{{"A", "5a"}, {"B", "5b"}}, 2}, {{{"B", "6a"}, {"C", "6b"}}, 3}, {{{"C", "7a"}, {"D", "7b"}}, 4}};

// The record whose classes hold the named class: the records follow the lead units, which the
// renumbering may order differently from the list above.
std::size_t recordOf(const CouplingChainPage& page, tdaten2& plan, const char* klasse)
{
    const std::size_t k = FindEntityByShortName(plan, EntityKind::Classes, klasse);
    for (std::size_t r = 1; r <= page.records().count(); ++r)
        if (IsSetMember(k, page.records().records[r].classes))
            return r;
    // Record numbers start at 1, so 0 can stand for not found; the tests assert on it before they
    // use the numbers.
    return 0;
}
std::string n(std::size_t a) { return std::to_string(a); }
std::size_t rowOf(const CouplingChainPage& page, std::size_t record)
{
    for (std::size_t r = 0; r < page.conflictGrid().rows; ++r)
        if (page.ConflictRowRecord(r) == record)
            return r;
    // A row number beyond the small grids used here, so a missing record fails the ASSERT_LT that
    // follows instead of reading a wrong row.
    return 99;
}

TEST(CouplingChainPage, ChainGridConflictGridAndImprovements)
{
    Couplings school(kPath);
    CouplingChainPage page;
    const std::vector<std::string> list = page.DetermineCouplings(school.plan(), school.all, school.all, false);
    // One blank line comes before the three couplings, which makes the line index equal to the
    // record number.
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0], "  ");
    const std::size_t lead1 = page.records().records[1].unit;
    EXPECT_EQ(list[1], "1 : " + FormatUnitText(school.plan(), static_cast<int>(lead1)) + " (" +
                           GetCouplingName(school.plan(), CouplingOfUnit(school.plan(), lead1)) + ")");
    const std::size_t r1 = recordOf(page, school.plan(), "5a"), r2 = recordOf(page, school.plan(), "6a"),
                      r3 = recordOf(page, school.plan(), "7a");
    ASSERT_TRUE(r1 && r2 && r3);
    EXPECT_THAT(page.CouplingMembers(school.plan(), r2), ElementsAre("6a", "6b", "B", "C"));

    ASSERT_TRUE(page.ComputeChains(school.plan(), 3));
    const ChainGrid& chains = page.chainGrid();
    ASSERT_EQ(chains.rows, 3u);
    // Chains are ordered by their hour sums: 3 + 4 = 7 for the pair sharing C, then 2 + 3 = 5 for
    // the pair sharing B. The first and last couplings share nothing, so the three never form one
    // chain.
    EXPECT_THAT(row(chains, 0), ElementsAre("7", n(std::min(r2, r3)), n(std::max(r2, r3))));
    EXPECT_THAT(row(chains, 1), ElementsAre("5", n(std::min(r1, r2)), n(std::max(r1, r2))));
    EXPECT_THAT(row(chains, 2), ElementsAre("0", "", "")) << "a place without a chain stays empty";
    EXPECT_EQ(chains.at(0, 0).background, colors::ButtonFace);
    EXPECT_EQ(chains.at(0, 2).value, static_cast<int>(std::max(r2, r3)));

    // Chain 1 with coupling r1 highlighted: it is no member, but shares teacher B with r2.
    page.Highlight(r1);
    // Kept as a reference on purpose: the checks after the second Highlight read the refreshed
    // grid through it.
    const ChainGrid& conflicts = page.conflictGrid();
    ASSERT_EQ(conflicts.rows, 2u);
    // The seven columns are record number, coupling name, hours, two classes and two teachers, so
    // column 5 holds the first teacher and column 6 the second.
    ASSERT_EQ(conflicts.cols, 7u);
    const std::size_t row2 = rowOf(page, r2), row3 = rowOf(page, r3);
    ASSERT_LT(row2, 2u);
    EXPECT_THAT(row(conflicts, row2),
                ElementsAre(n(r2), GetCouplingName(school.plan(), CouplingOfUnit(school.plan(), page.records().records[r2].unit)),
                            "3", "6a", "6b", "B", "C"));
    EXPECT_EQ(conflicts.at(row2, 5).background, colors::Red);
    EXPECT_EQ(conflicts.at(row2, 6).background, 0u);
    // Class cells carry the class number negated, while the member cells of the chain grid carry a
    // positive record number.
    EXPECT_EQ(conflicts.at(row2, 3).value,
              -static_cast<int>(FindEntityByShortName(school.plan(), EntityKind::Classes, "6a")));
    EXPECT_EQ(conflicts.at(row2, 0).background, 0u);

    // Highlighting member r2: its own row is marked, the shared teacher C framed, and C in r3's row.
    page.Highlight(r2);
    EXPECT_EQ(conflicts.at(row2, 0).background, colors::Yellow);
    EXPECT_EQ(conflicts.at(row2, 5).background, 0u) << "B is in no other row of this chain";
    EXPECT_EQ(conflicts.at(row2, 6).background, colors::Red);
    // In the highlighted coupling's own row the shared teacher gets a frame as well as the red
    // background; in the other row the background alone shows the conflict.
    EXPECT_EQ(conflicts.at(row2, 6).frameWidth, 2);
    EXPECT_EQ(conflicts.at(row3, 5).background, colors::Red);
    EXPECT_EQ(conflicts.at(row3, 5).frameWidth, 0);
    EXPECT_EQ(conflicts.at(row3, 3).background, 0u) << "no class is shared";

    // Taking C out of either coupling breaks the chain.
    EXPECT_THAT(page.Improvements(school.plan()),
                ::testing::UnorderedElementsAre(::testing::EndsWith(":  -3 \\ C"), ::testing::EndsWith(":  -4 \\ C")));

    // A click on chain 2's hour sum highlights the record numbered like the sum, if any.
    page.ChainCellClicked(school.plan(), 1, 0);
    EXPECT_EQ(page.selectedChain(), 2u);
    EXPECT_EQ(page.chainGrid().at(1, 0).background, colors::Yellow);
    EXPECT_EQ(page.chainGrid().at(0, 0).background, colors::ButtonFace);
    EXPECT_EQ(page.conflictGrid().rows, 2u);
    EXPECT_EQ(page.conflictGrid().at(0, 0).background, 0u) << "no record 5";
}

TEST(CouplingChainPage, EmptyFiltersAndChainsThroughOneCoupling)
{
    Couplings school(kPath);
    CouplingChainPage page;
    EXPECT_FALSE(page.ComputeChains(school.plan(), 2)) << "no couplings determined yet";
    TAuswahlMenge none{};
    EXPECT_THAT(page.DetermineCouplings(school.plan(), none, school.all, false), ElementsAre("  "));
    EXPECT_FALSE(page.ComputeChains(school.plan(), 2));
    EXPECT_TRUE(page.Improvements(school.plan()).empty());

    page.DetermineCouplings(school.plan(), school.all, school.all, false);
    const std::size_t r1 = recordOf(page, school.plan(), "5a"), r2 = recordOf(page, school.plan(), "6a");
    ASSERT_TRUE(page.ComputeChains(school.plan(), 2));
    // The chains through coupling r1: only {r1, r2}; the blank line starts from record 0.
    page.ChainsThrough(school.plan(), r1);
    EXPECT_THAT(row(page.chainGrid(), 0), ElementsAre("5", n(std::min(r1, r2)), n(std::max(r1, r2))));
    EXPECT_THAT(row(page.chainGrid(), 1), ElementsAre("0", "", ""));
    EXPECT_EQ(page.conflictGrid().at(rowOf(page, r1), 0).background, colors::Yellow);
    page.ChainsThrough(school.plan(), 0);
    // Record 0 collides with nothing, so no chain is found and the grid shrinks to the column of
    // hour sums.
    EXPECT_EQ(page.chainGrid().cols, 1u);
    EXPECT_EQ(page.chainGrid().at(0, 0).text, "0");
    EXPECT_EQ(page.conflictGrid().rows, 0u);

    // The records outlive the plan they came from: a plan that lost teachers shows blank names.
    const std::uint16_t teachers = school.plan().LehrerZahl;
    // Setting the count to 0 puts the teacher numbers kept in the records out of range without
    // touching the records. The count is restored below before the couplings are determined again.
    school.plan().LehrerZahl = 0;
    EXPECT_THAT(page.CouplingMembers(school.plan(), r2), ElementsAre("6a", "6b", "", ""));
    ASSERT_TRUE(page.ComputeChains(school.plan(), 2));
    page.ShowChain(school.plan(), 1, r2);
    ASSERT_LT(rowOf(page, r2), page.conflictGrid().rows);
    EXPECT_EQ(page.conflictGrid().at(rowOf(page, r2), 5).text, "");
    EXPECT_EQ(page.TeacherGroupGrid(school.plan()).at(1, 1).text, "");
    school.plan().LehrerZahl = teachers;

    // New couplings renumber the records: the old chains go.
    page.DetermineCouplings(school.plan(), school.all, school.all, false);
    EXPECT_EQ(page.selectedChain(), 0u);
    EXPECT_EQ(page.chainGrid().at(0, 0).text, "0");
}

TEST(CouplingChainPage, TeacherGroupsGatherCouplingsWithTheSameTeachers)
{
    // The third coupling names A and B in reverse order, so a group must be matched by its set of
    // teachers. The fourth has E twice, which counts as one teacher and makes no group.
    Couplings school({{{{"A", "5a"}, {"B", "5b"}}, 2},
                      {{{"C", "6a"}, {"D", "6b"}}, 2},
                      {{{"B", "7a"}, {"A", "7b"}}, 2},
                      {{{"E", "8a"}, {"E", "8b"}}, 2}});
    CouplingChainPage page;
    page.DetermineCouplings(school.plan(), school.all, school.all, false);
    const std::size_t ra = recordOf(page, school.plan(), "5a"), rc = recordOf(page, school.plan(), "6a"),
                      rb = recordOf(page, school.plan(), "7a"), re = recordOf(page, school.plan(), "8a");
    const ChainGrid grid = page.TeacherGroupGrid(school.plan());
    ASSERT_EQ(grid.rows, 3u) << "the coupling of E alone has no group";
    ASSERT_EQ(grid.cols, 6u);
    // Either pair may become group 1, depending on the lead units. The two group numbers add up to
    // 3, so one gives the other.
    const std::size_t ab = grid.at(1, 1).text == "A" ? 1 : 2, cd = 3 - ab;
    // A row holds the group number, the teachers, a blank cell and then the records. The pair C
    // and D has a single record, so its last cell is padding.
    EXPECT_THAT(row(grid, ab), ElementsAre(n(ab), "A", "B", "", n(std::min(ra, rb)), n(std::max(ra, rb))));
    EXPECT_THAT(row(grid, cd), ElementsAre(n(cd), "C", "D", "", n(rc), ""));
    EXPECT_EQ(grid.at(ab, 5).value, -static_cast<int>(std::max(ra, rb)));
    EXPECT_EQ(page.records().records[re].teacherGroup, 0);
    // The group's first record is the first of its couplings in lead-unit order.
    EXPECT_EQ(page.records().teacherGroups[ab], std::min(ra, rb));
}

TEST(AnalysisWindowLogic, PageTableAndTheSetsEachFilterEdits)
{
    // The names are given in all lower and all upper case, so the lookup must not depend on case;
    // an unknown name gives a null pointer.
    EXPECT_EQ(FindAnalysisPage("kopkettentab")->page, AnalysisPage::CouplingChains);
    EXPECT_EQ(FindAnalysisPage("SZSTATTAB")->page, AnalysisPage::LessonsPerSlot);
    EXPECT_EQ(FindAnalysisPage("NoSuchTab"), nullptr);
    EXPECT_EQ(AnalysisPageRecordOf(AnalysisPage::PossibleSubjects).planDisplay, 1);
    EXPECT_EQ(MainAnalysisPage(5), AnalysisPage::Statistics);
    EXPECT_EQ(MainAnalysisPage(9), AnalysisPage::Evaluations);

    AnalysisSets sets = InitialAnalysisSets();
    EXPECT_EQ(sets.sharedSubjects, nullptr);
    EXPECT_TRUE(IsSetFull(sets.chainClasses));
    // Without the editor's pair its page edits the defaults; with it, the editor's own sets.
    auto& d = sets.defaults;
    // The result is an array of pointers compared by address: what counts is which set a filter
    // would edit, not what the set contains.
    EXPECT_EQ(AnalysisFilterSets(sets, 10), (std::array<TAuswahlMenge*, 6>{&d[0], &d[1], &d[2], &d[3], &d[4], &d[5]}));
    TAuswahlMenge editorClasses{}, editorSubjects{};
    sets.sharedClasses = &editorClasses;
    sets.sharedSubjects = &editorSubjects;
    struct Case {
        int group;
        std::array<TAuswahlMenge*, 6> expected;
    };
    // A group replaces just the places its page filters by and leaves the defaults in the others.
    // Groups 5 and 7 share statTeachers, and 5 and 9 share statRooms, so a choice made for one
    // also applies to the other.
    const std::vector<Case> cases = {
        {1, {&sets.evalClasses, &sets.evalTeachers, &sets.evalSubjects, &d[3], &d[4], &d[5]}},
        {2, {&sets.plannabilityClasses, &d[1], &d[2], &d[3], &d[4], &d[5]}},
        {5, {&sets.statClasses, &sets.statTeachers, &d[2], &sets.statRooms, &d[4], &d[5]}},
        {7, {&d[0], &sets.statTeachers, &sets.statSubjects, &d[3], &d[4], &d[5]}},
        {9, {&d[0], &d[1], &d[2], &sets.statRooms, &sets.statSlots, &d[5]}},
        {10, {&editorClasses, &d[1], &editorSubjects, &d[3], &d[4], &d[5]}},
        {11, {&sets.chainClasses, &sets.chainTeachers, &sets.chainSubjects, &d[3], &d[4], &d[5]}},
        {3, {&d[0], &d[1], &d[2], &d[3], &d[4], &d[5]}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group);
        EXPECT_EQ(AnalysisFilterSets(sets, c.group), c.expected);
    }
    // A semicolon follows each cell, the last one included, so an empty cell still keeps its
    // column.
    EXPECT_THAT(GridTextLines({{"a", "b"}, {"", "c"}}), ElementsAre("a;b;", ";c;"));
    EXPECT_TRUE(GridTextLines({}).empty());
}

} // namespace
