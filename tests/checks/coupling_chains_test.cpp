/*
 * Checks the search for chains, groups of couplings that all collide with one another through
 * shared teachers or classes, ranked by their summed weekly hours. SmallSchool turns a table of
 * named couplings into a plan, BuildCouplingRecords makes numbered records with collision sets
 * from it, and FindLargestChains fills a fixed number of places with the largest chains. The tests
 * compare hand-worked cases and random graphs with an exhaustive search, and cover filters,
 * teacher groups, improvements and aborting. The last two drive the same steps through
 * CouplingChainAnalysis, where couplings must be determined before chains are computed.
 */
#include "checks/coupling_chains.h"
#include "checks/coupling_chain_window_logic.h"

#include "coupled_plan_fixture.h"

#include "plandata/coupling_rings.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace korva;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// A coupling of a small school: its (teacher, class) units by name and its weekly hours.
struct CouplingSpec {
    std::vector<std::pair<std::string, std::string>> units;
    int hours = 2;
};

class SmallSchool {
public:
    // Builds the units and couplings in table order and renumbers the units at the end. Couplings
    // of two or three units are supported; courseClasses should name classes that the couplings
    // already use, since an unknown name would add a new class.
    explicit SmallSchool(const std::vector<CouplingSpec>& couplings, std::vector<std::string> courseClasses = {})
    {
        const std::size_t subject = f.subject("Sp");
        // An uncoupled unit first: records must only be made for couplings.
        f.unit(teacher("X"), klasse("9z"), subject, 3);
        for (const CouplingSpec& c : couplings) {
            std::vector<std::size_t> units;
            for (const auto& [t, k] : c.units)
                units.push_back(f.unit(teacher(t), klasse(k), subject, c.hours));
            if (units.size() == 2)
                f.couple({units[0], units[1]});
            else if (units.size() == 3)
                f.couple({units[0], units[1], units[2]});
        }
        // The course flag must be set before any records are built, because the record filter
        // decides by it.
        for (const std::string& k : courseClasses)
            f.plan().schoolClass(klasse(k))->Klassenflags |= 0x40;
        ReorderUnitsByCoupling(f.plan());
    }
    // The position in m_teachers plus 1 is taken as the teacher's number. This holds as long as
    // the plan numbers teachers from 1 in order of creation and this method alone creates them.
    // The method klasse relies on the same rule.
    std::size_t teacher(const std::string& name)
    {
        auto it = std::find(m_teachers.begin(), m_teachers.end(), name);
        if (it != m_teachers.end())
            return static_cast<std::size_t>(it - m_teachers.begin()) + 1;
        m_teachers.push_back(name);
        return f.teacher(name);
    }
    std::size_t klasse(const std::string& name)
    {
        auto it = std::find(m_classes.begin(), m_classes.end(), name);
        if (it != m_classes.end())
            return static_cast<std::size_t>(it - m_classes.begin()) + 1;
        m_classes.push_back(name);
        return f.klasse(name, 7);
    }
    tdaten2& plan() { return f.plan(); }

private:
    testing_support::CoupledPlan f;
    std::vector<std::string> m_teachers, m_classes;
};

// Starts at 0 although records count from 1, so a stray member 0 would show up in the comparisons.
std::vector<std::size_t> membersOf(const TAuswahlMenge& set)
{
    std::vector<std::size_t> out;
    for (std::size_t n = 0; n < TAuswahlMenge::kMembers; ++n)
        if (IsSetMember(n, set))
            out.push_back(n);
    return out;
}

// Records follow the lead units, which the reordering may sort differently from the order the
// couplings were made in; this names each record by its coupling in the table (1-based).
std::vector<std::size_t> couplingsOf(tdaten2& plan, const CouplingRecords& records, const TAuswahlMenge& members,
                                     const std::vector<CouplingSpec>& specs)
{
    std::vector<std::size_t> out;
    for (std::size_t r : membersOf(members)) {
        // A record is recognised by the teacher and class of its lead unit. Such a pair must
        // therefore occur in one coupling of the table only; a repeated pair would add a second
        // number for the same record.
        const TEinheit& lead = *plan.unit(records.records[r].unit);
        const std::string t(plan.teacher(lead.Lehrer)->Kuerzel.view());
        const std::string k(plan.schoolClass(lead.Klasse)->Kuerzel.view());
        for (std::size_t i = 0; i < specs.size(); ++i)
            for (const auto& unit : specs[i].units)
                if (unit.first == t && unit.second == k)
                    out.push_back(i + 1);
    }
    std::sort(out.begin(), out.end());
    return out;
}

struct ExpectedChain {
    int hours;
    std::vector<std::size_t> members;
};

struct ChainCase {
    const char* name;
    std::vector<CouplingSpec> couplings;
    std::size_t places;
    std::vector<ExpectedChain> chains; // the filled places, largest first
};

TEST(CouplingChains, FindsTheBottlenecksOfSmallDistributions)
{
    // In the triangle, 1 and 2 share class 5a, 2 and 3 share teacher D, and 1 and 3 share class
    // 5b, so all three form one chain of 2 + 2 + 3 = 7 hours. In the path the two ends share
    // nothing, so the middle coupling belongs to two chains, 3 + 4 = 7 and 2 + 3 = 5. With two
    // places, the chain of 2 hours is the one that drops out.
    const std::vector<ChainCase> cases = {
        {"no couplings", {}, 10, {}},
        {"common teacher, plus a lonely coupling",
         {{{{"A", "5a"}, {"B", "5b"}}, 2}, {{{"A", "6a"}, {"C", "6b"}}, 3}, {{{"D", "7a"}, {"E", "7b"}}, 4}},
         10,
         {{5, {1, 2}}, {4, {3}}}},
        {"triangle through classes and a teacher",
         {{{{"A", "5a"}, {"B", "5b"}}, 2}, {{{"C", "5a"}, {"D", "6a"}}, 2}, {{{"D", "7a"}, {"E", "5b"}}, 3}},
         10,
         {{7, {1, 2, 3}}}},
        {"path of three: two overlapping chains",
         {{{{"A", "5a"}, {"B", "5b"}}, 2}, {{{"B", "6a"}, {"C", "6b"}}, 3}, {{{"C", "7a"}, {"D", "7b"}}, 4}},
         10,
         {{7, {2, 3}}, {5, {1, 2}}}},
        {"two places keep the two largest",
         {{{{"A", "5a"}, {"B", "5b"}}, 2}, {{{"C", "6a"}, {"D", "6b"}}, 3}, {{{"E", "7a"}, {"F", "7b"}}, 4}},
         2,
         {{4, {3}}, {3, {2}}}},
        {"hours 0 never make a chain", {{{{"A", "5a"}, {"B", "5b"}}, 0}}, 10, {}},
    };
    for (const ChainCase& c : cases) {
        SCOPED_TRACE(c.name);
        SmallSchool school(c.couplings);
        const CouplingRecords records = BuildCouplingRecords(school.plan(), {});
        ASSERT_EQ(records.count(), c.couplings.size());
        std::vector<TKettenEintrag> chains;
        EXPECT_EQ(FindLargestChains(records, AllCouplingRecords(records), c.places, chains),
                  ChainSearchResult::Complete);
        // The table has the requested size even when fewer chains exist; a free place is known by
        // its 0 hours and empty member set.
        ASSERT_EQ(chains.size(), c.places);
        for (std::size_t i = 0; i < c.places; ++i) {
            if (i < c.chains.size()) {
                EXPECT_EQ(chains[i].hours, c.chains[i].hours) << "place " << i + 1;
                EXPECT_EQ(couplingsOf(school.plan(), records, chains[i].members, c.couplings), c.chains[i].members)
                    << "place " << i + 1;
                EXPECT_EQ(chains[i].count, c.chains[i].members.size());
            } else {
                EXPECT_EQ(chains[i].hours, 0) << "place " << i + 1;
                EXPECT_TRUE(IsSetEmpty(chains[i].members));
            }
        }
    }
}

TEST(CouplingChains, ChainsThroughOneCouplingComeFromItsCollisionSet)
{
    SmallSchool school({{{{"A", "5a"}, {"B", "5b"}}, 2}, {{{"B", "6a"}, {"C", "6b"}}, 3}, {{{"C", "7a"}, {"D", "7b"}}, 4}});
    const CouplingRecords records = BuildCouplingRecords(school.plan(), {});
    const std::vector<CouplingSpec> specs = {{{{"A", "5a"}, {"B", "5b"}}, 2}, {{{"B", "6a"}, {"C", "6b"}}, 3}, {{{"C", "7a"}, {"D", "7b"}}, 4}};
    std::size_t first = 0, middle = 0;
    // Translates one record at a time through a set of one member, to learn which record numbers
    // the first and the middle coupling received.
    for (std::size_t r = 1; r <= records.count(); ++r) {
        TAuswahlMenge one{};
        IncludeSetMember(r, one);
        const auto c = couplingsOf(school.plan(), records, one, specs);
        if (c == std::vector<std::size_t>{1})
            first = r;
        if (c == std::vector<std::size_t>{2})
            middle = r;
    }
    ASSERT_NE(first, 0u);
    EXPECT_EQ(couplingsOf(school.plan(), records, records.records[first].collisionSet, specs), (std::vector<std::size_t>{1, 2}));
    // A coupling counts itself as a collision: the middle one collides with both neighbours and
    // itself, which makes 3.
    EXPECT_EQ(records.records[middle].collisions, 3);
    EXPECT_TRUE(IsSetEmpty(records.records[0].collisionSet)) << "record 0 collides with nothing";
    std::vector<TKettenEintrag> chains;
    // Restricting the candidates to a coupling's collision set, which includes the coupling, gives
    // the chains through it. Here just the first and middle couplings remain, so there is one
    // chain of 2 + 3 = 5 hours.
    FindLargestChains(records, records.records[first].collisionSet, 10, chains);
    EXPECT_EQ(chains[0].hours, 5);
    EXPECT_EQ(chains[1].hours, 0);
    EXPECT_EQ(FormatChainLine(chains[0]),
              "5: " + std::to_string(std::min(first, middle)) + " " + std::to_string(std::max(first, middle)));
}

TEST(CouplingChains, OfEqualSumsTheLaterChainRanksFirst)
{
    SmallSchool school({{{{"A", "5a"}, {"B", "5b"}}, 2}, {{{"C", "6a"}, {"D", "6b"}}, 2}});
    const CouplingRecords records = BuildCouplingRecords(school.plan(), {});
    std::vector<TKettenEintrag> chains;
    FindLargestChains(records, AllCouplingRecords(records), 10, chains);
    // Both chains have 2 hours. Record 2 comes out ahead of record 1, so the order among equal
    // sums is part of the expected behaviour.
    EXPECT_THAT(membersOf(chains[0].members), ElementsAre(2));
    EXPECT_THAT(membersOf(chains[1].members), ElementsAre(1));
}

TEST(CouplingChains, RecordsFilterCourseClassesAndShareTeacherGroups)
{
    SmallSchool school({{{{"A", "5a"}, {"B", "5b"}}, 2},
                        {{{"A", "6a"}, {"B", "6b"}}, 2},
                        {{{"C", "Q1"}, {"D", "5a"}}, 2},
                        {{{"E", "7a"}, {"E", "7b"}}, 2},
                        {{{"F", "8a"}, {"G", "8b"}, {"F", "8c"}}, 1}},
                       {"Q1"});
    const CouplingRecords without = BuildCouplingRecords(school.plan(), {});
    // Five couplings are made and the default filter drops the one with the flagged class Q1.
    ASSERT_EQ(without.count(), 4u) << "the coupling led by a course class is left out";
    CouplingRecordFilter all;
    all.includeCourseClasses = true;
    const CouplingRecords with = BuildCouplingRecords(school.plan(), all);
    ASSERT_EQ(with.count(), 5u);

    // Records follow the lead units; find them by what they hold.
    std::vector<std::size_t> pair, single, three;
    for (std::size_t i = 1; i <= without.count(); ++i) {
        const TCCRec& r = without.records[i];
        // Sorts the records by their shape: the coupling with E twice has one teacher, the one
        // with F and G has three classes, and what remains are the two couplings of A and B.
        if (r.teacherCount == 1)
            single.push_back(i);
        else if (r.classCount == 3)
            three.push_back(i);
        else
            pair.push_back(i);
    }
    ASSERT_EQ(pair.size(), 2u);
    ASSERT_EQ(single.size(), 1u);
    ASSERT_EQ(three.size(), 1u);
    const auto& r = without.records;
    EXPECT_EQ(r[single[0]].teacherGroup, 0) << "one teacher only";
    EXPECT_NE(r[pair[0]].teacherGroup, 0);
    EXPECT_EQ(r[pair[0]].teacherGroup, r[pair[1]].teacherGroup) << "same teachers, same group";
    EXPECT_NE(r[three[0]].teacherGroup, 0);
    EXPECT_NE(r[three[0]].teacherGroup, r[pair[0]].teacherGroup);
    // F teaches two of the three units but is counted once, so the count is of different teachers
    // and not of units.
    EXPECT_EQ(r[three[0]].teacherCount, 2);
    ASSERT_EQ(without.groupCount(), 2u);
    EXPECT_EQ(without.teacherGroups[r[pair[0]].teacherGroup], pair[0]) << "a group starts at its first record";
    EXPECT_EQ(without.teacherGroups[r[three[0]].teacherGroup], three[0]);

    CouplingRecordFilter limited;
    limited.maxRecords = 2;
    EXPECT_EQ(BuildCouplingRecords(school.plan(), limited).count(), 2u);
    // A pointer to an empty set admits no class and so yields no records, whereas the default
    // filter leaves the classes unrestricted.
    TAuswahlMenge noClass{};
    CouplingRecordFilter classes;
    classes.classes = &noClass;
    EXPECT_EQ(BuildCouplingRecords(school.plan(), classes).count(), 0u);
}

TEST(CouplingChains, ImprovementsNameTheTeachersThatHoldAChainTogether)
{
    // Both couplings meet only in teacher B; taking B out of either one splits the chain.
    SmallSchool school({{{{"A", "5a"}, {"B", "5b"}}, 2}, {{{"B", "6a"}, {"C", "6b"}}, 3}});
    const CouplingRecords records = BuildCouplingRecords(school.plan(), {});
    std::vector<TKettenEintrag> chains;
    FindLargestChains(records, AllCouplingRecords(records), 10, chains);
    const std::vector<std::string> lines = ListChainImprovements(school.plan(), records, chains[0]);
    ASSERT_EQ(lines.size(), 2u);
    // The number is the weekly hours of the coupling that would lose the teacher: -2 for the first
    // coupling and -3 for the second.
    EXPECT_THAT(lines[0], HasSubstr(":  -2 \\ B"));
    EXPECT_THAT(lines[1], HasSubstr(":  -3 \\ B"));

    // Sharing a class as well, no single teacher holds the chain together.
    SmallSchool tight({{{{"A", "5a"}, {"B", "5b"}}, 2}, {{{"B", "5a"}, {"C", "6b"}}, 3}});
    const CouplingRecords tr = BuildCouplingRecords(tight.plan(), {});
    FindLargestChains(tr, AllCouplingRecords(tr), 10, chains);
    EXPECT_TRUE(ListChainImprovements(tight.plan(), tr, chains[0]).empty());
}

TEST(CouplingChains, TheHooksLetMessagesThroughAndAbort)
{
    SmallSchool school({{{{"A", "5a"}, {"B", "5b"}}, 2}, {{{"B", "6a"}, {"C", "6b"}}, 3}});
    const CouplingRecords records = BuildCouplingRecords(school.plan(), {});
    int pending = 0;
    ChainSearchHooks hooks;
    hooks.pending = [&] { ++pending; };
    hooks.aborted = [] { return true; };
    hooks.stepsBetweenCalls = 1;
    std::vector<TKettenEintrag> chains;
    EXPECT_EQ(FindLargestChains(records, AllCouplingRecords(records), 10, chains, hooks), ChainSearchResult::Aborted);
    // With one step between calls the hooks run at once. The abort is obeyed after the first
    // pending call, before any chain is entered, yet the table already has its places.
    EXPECT_EQ(pending, 1);
    EXPECT_EQ(chains[0].hours, 0);
}

// The search's cuts must not change what it finds: on random collision graphs the hour sums of
// the places equal those of every maximal clique found by trying every subset.
TEST(CouplingChains, AgreesWithTryingEverySubset)
{
    // The fixed seed and plain remainders, instead of a library distribution, give the same graphs
    // on each run and platform, so a failing round can be repeated.
    std::mt19937 random(4711);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        // Between 4 and 12 records, which keeps the subsets to try at 4095 or fewer per round.
        const std::size_t n = 4 + random() % 9;
        CouplingRecords records;
        for (std::size_t i = 1; i <= n; ++i) {
            TCCRec rec;
            rec.unit = static_cast<std::uint32_t>(i);
            // Hours run from 0 to 3, so records without hours take part in the collisions and must
            // not upset the ranking.
            rec.hours = static_cast<std::uint8_t>(random() % 4);
            for (int k = 0; k < 2; ++k)
                IncludeSetMember(1 + random() % 7, rec.classes);
            // Record i has to land at index i, which works because a fresh CouplingRecords already
            // holds record 0.
            records.records.push_back(rec);
        }
        // Must run after the last record is added, since the collision sets relate the records to
        // one another.
        BuildCCRecCollisionSets(records);
        std::vector<int> sums;
        // Bit i - 1 of the mask stands for record i; mask 0, the empty subset, is skipped.
        for (std::uint32_t mask = 1; mask < (1u << n); ++mask) {
            auto in = [&](std::size_t i) { return (mask >> (i - 1)) & 1u; };
            bool clique = true, maximal = true;
            int sum = 0;
            for (std::size_t i = 1; i <= n; ++i) {
                if (!in(i))
                    continue;
                sum += records.records[i].hours;
                // The loop also pairs a record with itself. That pair collides because each record
                // was given at least one class.
                for (std::size_t j = 1; j <= n; ++j)
                    if (in(j) && !DoCouplingsCollide(records, i, j))
                        clique = false;
            }
            // The subset is not maximal if some record outside it collides with all its members,
            // because that record could still be added.
            for (std::size_t o = 1; o <= n && clique; ++o) {
                bool all = !in(o);
                for (std::size_t i = 1; i <= n && all; ++i)
                    if (in(i) && !DoCouplingsCollide(records, i, o))
                        all = false;
                if (all)
                    maximal = false;
            }
            // Cliques whose records all have 0 hours are dropped, as a place with 0 hours counts
            // as free in the table.
            if (clique && maximal && sum > 0)
                sums.push_back(sum);
        }
        // Sorting through reverse iterators puts the largest sum first, the order of the places.
        std::sort(sums.rbegin(), sums.rend());
        const std::size_t places = 5;
        std::vector<TKettenEintrag> chains;
        FindLargestChains(records, AllCouplingRecords(records), places, chains);
        std::vector<int> found;
        for (const TKettenEintrag& c : chains) {
            if (c.hours == 0)
                continue;
            found.push_back(c.hours);
            int sum = 0;
            for (std::size_t i : membersOf(c.members))
                sum += records.records[i].hours;
            // Besides the ranking, the stored sum has to match the hours of the members that the
            // place names.
            EXPECT_EQ(sum, c.hours);
        }
        // A sum equal to the last place is refused, but the table then holds that sum already.
        sums.resize(std::min(places, sums.size()));
        EXPECT_EQ(found, sums);
    }
}


// The chain window's three steps on a school of three couplings: 1 and 2 share teacher A, 3
// stands alone; 3 is an upper-school course.
TEST(CouplingChainWindow, StepsListCouplingsChainsTheirMembersAndImprovements)
{
    const std::vector<CouplingSpec> specs = {
        {{{"A", "5a"}, {"B", "5b"}}, 2}, {{{"A", "6a"}, {"C", "6b"}}, 3}, {{{"D", "K1"}, {"E", "K2"}}, 4}};
    SmallSchool school(specs, {"K1"});
    CouplingChainAnalysis analysis(school.plan());
    EXPECT_FALSE(analysis.hasCouplings());

    analysis.determineCouplings(false);
    ASSERT_TRUE(analysis.hasCouplings());
    ASSERT_EQ(analysis.records().count(), 2u) << "the course coupling is left out";
    const std::vector<std::string> lines = analysis.couplingLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_THAT(lines[0], ::testing::StartsWith("1 :    "));
    EXPECT_THAT(analysis.membersOfCoupling(1), ::testing::Contains("A"));
    // Only two records exist at this point, so number 3 is out of range and gives an empty list.
    EXPECT_TRUE(analysis.membersOfCoupling(3).empty());

    analysis.determineCouplings(true);
    ASSERT_EQ(analysis.records().count(), 3u);
    EXPECT_EQ(analysis.computeAllChains(), ChainSearchResult::Complete);
    const std::vector<std::string> chainLines = analysis.chainLines();
    ASSERT_EQ(chainLines.size(), kChainPlaces);
    // The two couplings of A add up to 2 + 3 = 5 hours and rank before the lone course coupling
    // with 4.
    EXPECT_EQ(chainLines[0].substr(0, 3), "5: ");
    EXPECT_EQ(chainLines[1].substr(0, 3), "4: ");
    EXPECT_EQ(chainLines[2], " ") << "empty places are blank lines";
    EXPECT_TRUE(analysis.isChain(1));
    EXPECT_FALSE(analysis.isChain(3));
    // Chains are numbered from 1 like the places, so 0 is no chain; place 3 exists but is free.
    EXPECT_FALSE(analysis.isChain(0));

    // The chain of the two A couplings: both listed, and taking A out of either splits it.
    const std::vector<std::string> members = analysis.couplingsOfChain(1);
    ASSERT_EQ(members.size(), 2u);
    const std::vector<std::string> better = analysis.improvements(1);
    ASSERT_EQ(better.size(), 2u);
    for (const std::string& line : better)
        EXPECT_THAT(line, HasSubstr(" \\ A"));
    EXPECT_TRUE(analysis.improvements(5).empty());

    // The chains through the lonely coupling hold only itself.
    std::size_t lonely = 0;
    // Only the lone coupling has 4 hours, so the hours identify its record whatever number the
    // reordering gave it.
    for (std::size_t r = 1; r <= 3; ++r)
        if (analysis.records().records[r].hours == 4)
            lonely = r;
    ASSERT_NE(lonely, 0u);
    analysis.computeChainsThrough(lonely);
    EXPECT_EQ(analysis.chainLines()[0], "4: " + std::to_string(lonely));
    // Chain 2 was filled by the full search; the new search replaced the whole table and found a
    // single chain.
    EXPECT_FALSE(analysis.isChain(2));

    // A fresh determination forgets the chains of the last one.
    analysis.determineCouplings(true);
    EXPECT_FALSE(analysis.isChain(1));
}

// The abort hook ends the search; what was found so far stays in the table.
TEST(CouplingChainWindow, AnAbortedSearchReportsItself)
{
    std::vector<CouplingSpec> specs;
    // All twelve couplings share class 5a and so collide with one another, which gives the search
    // enough steps to reach a second hook call.
    for (int i = 0; i < 12; ++i)
        specs.push_back({{{"T" + std::to_string(i), "5a"}, {"U" + std::to_string(i), "C" + std::to_string(i)}}, 1});
    SmallSchool school(specs);
    CouplingChainAnalysis analysis(school.plan());
    analysis.determineCouplings(false);
    ChainSearchHooks hooks;
    int asked = 0;
    hooks.stepsBetweenCalls = 1;
    hooks.pending = [&] { ++asked; };
    // The first call lets the search go on and the second stops it. That asked ends at exactly 2
    // shows that no hook call follows the abort.
    hooks.aborted = [&] { return asked >= 2; };
    EXPECT_EQ(analysis.computeAllChains(hooks), ChainSearchResult::Aborted);
    EXPECT_EQ(asked, 2);
}

} // namespace
