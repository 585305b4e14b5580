/*
 * Splits graphs into groups of mutually adjacent nodes and checks the outcome in two ways: small
 * graphs against exact group numbers, and a grid against the rule that group members must be
 * neighbours. buildGraph turns a PartitionCase into a graph, PartitionIntoCliques gives the nodes
 * their group numbers, and the tests read them back. Nodes and groups count from 1. The last test
 * covers the sets that hold the neighbours.
 */
#include "plandata/clique_cover.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace korva;

namespace {

// An edge is listed once, in either direction; complete joins all pairs without listing them. The
// groups vector starts at 0, so node n is found at n - 1.
struct PartitionCase {
    const char* name;
    std::size_t nodes;
    std::vector<std::pair<int, int>> edges; // symmetric
    bool complete;
    int limit;
    std::vector<int> groups; // group of node 1..n
    int groupCount;
};

TMyGraph buildGraph(const PartitionCase& c)
{
    TMyGraph g;
    g.SetSize(c.nodes, 2);
    if (c.complete)
        for (std::size_t a = 1; a <= c.nodes; ++a)
            for (std::size_t b = 1; b <= c.nodes; ++b)
                if (a != b)
                    AssignNodeSetMember(b, g.Node(a).Nachbarn, true);
    // Each edge is entered at both ends, because a node's neighbour set knows only its own side.
    for (auto [a, b] : c.edges) {
        AssignNodeSetMember(static_cast<std::size_t>(b), g.Node(static_cast<std::size_t>(a)).Nachbarn, true);
        AssignNodeSetMember(static_cast<std::size_t>(a), g.Node(static_cast<std::size_t>(b)).Nachbarn, true);
    }
    return g;
}

} // namespace

TEST(GraphPartition, GroupsFollowTheGreedyCliqueCover)
{
    // In the triangle with pendant, node 4 opens group 1 and takes 3, its only neighbour; 1 and 2
    // are left for group 2, hence {2, 2, 1, 1}. The complete graph of five with limit 2 gives two
    // pairs and a single node.
    const std::vector<PartitionCase> cases = {
        {"empty graph", 0, {}, false, 3, {}, 0},
        {"no edges: one group per node in node order", 4, {}, false, 3, {1, 2, 3, 4}, 4},
        // The isolated node 1 has the least degree and starts; then 2 takes 3.
        {"single edge joins its two nodes", 3, {{2, 3}}, false, 5, {1, 2, 2}, 2},
        {"single edge with limit 1 still pairs", 2, {{1, 2}}, false, 1, {1, 1}, 1},
        {"complete 5 with limit 2", 5, {}, true, 2, {1, 1, 2, 2, 3}, 3},
        {"complete 7 with limit 3", 7, {}, true, 3, {1, 1, 1, 2, 2, 2, 3}, 3},
        {"complete 4 without effective limit", 4, {}, true, 2047, {1, 1, 1, 1}, 1},
        // Triangle 1-2-3 and a pendant 4 on 3: node 4 has the least degree and starts.
        {"triangle with pendant", 4, {{1, 2}, {2, 3}, {1, 3}, {3, 4}}, false, 10, {2, 2, 1, 1}, 2},
        // Path 1-2-3: start 1 (degree 1), takes 2; 3 then only sees a grouped neighbour.
        {"path of three", 3, {{1, 2}, {2, 3}}, false, 10, {1, 1, 2}, 2},
    };
    for (const PartitionCase& c : cases) {
        TMyGraph g = buildGraph(c);
        g.PartitionIntoCliques(c.limit);
        EXPECT_EQ(g.GroupCount(), c.groupCount) << c.name;
        for (std::size_t n = 1; n <= c.nodes; ++n)
            EXPECT_EQ(g.Node(n).Gruppe, c.groups[n - 1]) << c.name << ", node " << n;
    }
}

TEST(GraphPartition, GroupsAreCliquesOfTheCallersGraph)
{
    // A 3 x 3 grid graph with its diagonals on one side: the cover must keep every group
    // pairwise adjacent in the graph as built.
    PartitionCase c{"grid", 9, {}, false, 4, {}, 0};
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k) {
            const int n = r * 3 + k + 1;
            if (k < 2)
                c.edges.push_back({n, n + 1});
            if (r < 2)
                c.edges.push_back({n, n + 3});
            // The diagonal runs down to the right, so nodes 1, 2 and 5 form a triangle, while 2
            // and 4 are not joined.
            if (k < 2 && r < 2)
                c.edges.push_back({n, n + 4});
        }
    // The check reads a second graph built from the same edges, so it does not depend on what
    // partitioning does to the neighbour sets of g.
    TMyGraph original = buildGraph(c);
    TMyGraph g = buildGraph(c);
    g.PartitionIntoCliques(c.limit);
    for (std::size_t a = 1; a <= 9; ++a) {
        ASSERT_GE(g.Node(a).Gruppe, 1);
        ASSERT_LE(g.Node(a).Gruppe, g.GroupCount());
        for (std::size_t b = a + 1; b <= 9; ++b)
            if (g.Node(a).Gruppe == g.Node(b).Gruppe) {
                EXPECT_TRUE(IsNodeSetMember(b, original.Node(a).Nachbarn)) << a << " and " << b;
            }
    }
}

TEST(NodeSets, CountIntersectAndFill)
{
    TKnotenMenge a;
    FillNodeSet(a);
    // Both ends of the counted range are included, and a range whose start lies behind its end
    // counts 0.
    EXPECT_EQ(CountNodeSetMembers(a, 1, 2047), 2047);
    EXPECT_EQ(CountNodeSetMembers(a, 9, 8), 0);
    TKnotenMenge b;
    AssignNodeSetMember(5, b, true);
    AssignNodeSetMember(700, b, true);
    // The target may be one of the operands. The count of 2 afterwards also shows that b started
    // empty and holds only 5 and 700.
    IntersectNodeSets(a, b, a); // into one of its inputs
    EXPECT_EQ(CountNodeSetMembers(a, 0, 2047), 2);
    EXPECT_TRUE(IsNodeSetMember(700, a));
    AssignNodeSetMember(700, a, false);
    AssignNodeSetMember(5, a, false);
    EXPECT_TRUE(IsNodeSetEmpty(a));
    TSlotSet slots;
    FillNodeSet(slots);
    ClearNodeSet(slots);
    EXPECT_TRUE(IsNodeSetEmpty(slots));
}
