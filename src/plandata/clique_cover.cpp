/*
 * Covers the nodes 1..n of a graph greedily with groups of mutually adjacent nodes. Each round
 * starts a group at a free node and keeps adding the free neighbour that shares the most
 * neighbours with it, cutting the edges that no longer fit the group. Degrees count free
 * neighbours only, so they depend on the group numbers and are recomputed after each join. The
 * neighbour sets are used up on the way, so another partition needs them filled again.
 */
#include "plandata/clique_cover.h"

#include <algorithm>
#include <bit>

namespace korva {

namespace {

std::int32_t countWords(const TKnotenMenge& set)
{
    std::int32_t n = 0;
    for (std::uint32_t w : set.words)
        n += std::popcount(w);
    return n;
}

} // namespace

void TMyGraph::SetSize(std::size_t nodeCount, std::size_t secondDimension)
{
    // Number 0 stands for no node, so 2048 members leave room for 2047 nodes; a request for 3000
    // is cut to 2047.
    nodeCount = std::min<std::size_t>(nodeCount, TKnotenMenge::kMembers - 1);
    m_knotenZahl = static_cast<std::uint16_t>(nodeCount);
    m_zweiteDimension = static_cast<std::uint16_t>(secondDimension);
    m_knoten.assign(nodeCount + 1, TKnoten{});
    m_gruppenZahl = 0;
    ClearNodes();
}

void TMyGraph::ClearNodes()
{
    for (std::size_t k = 1; k <= m_knotenZahl; ++k) {
        ClearNodeSet(m_knoten[k].Nachbarn);
        m_knoten[k].Grad = 0;
        m_knoten[k].Gruppe = 0;
    }
}

TKnotenMenge TMyGraph::ungroupedNodes() const
{
    TKnotenMenge free;
    for (std::size_t i = 1; i <= m_knotenZahl; ++i)
        if (m_knoten[i].Gruppe == 0)
            IncludeSetMember(i, free);
    return free;
}

std::int32_t TMyGraph::ComputeDegree(std::size_t k)
{
    TKnotenMenge m;
    IntersectSets(m_knoten[k].Nachbarn, ungroupedNodes(), m);
    // A node entered as its own neighbour must not count towards its degree.
    ExcludeSetMember(k, m);
    m_knoten[k].Grad = countWords(m);
    return m_knoten[k].Grad;
}

void TMyGraph::ComputeAllDegrees()
{
    // One set of free nodes for the whole pass instead of one per node.
    TKnotenMenge free = ungroupedNodes();
    TKnotenMenge m;
    for (std::size_t k = 1; k <= m_knotenZahl; ++k) {
        IntersectSets(m_knoten[k].Nachbarn, free, m);
        ExcludeSetMember(k, m);
        m_knoten[k].Grad = countWords(m);
    }
}

// Path 1-2-3 with limit 3: node 1 (degree 1) starts and takes 2, node 3 is no common neighbour and
// loses its edge to 2, and the closing loop gives it group 2.
void TMyGraph::PartitionIntoCliques(std::int32_t limit)
{
    const std::size_t n = m_knotenZahl;
    std::int32_t g = 0;
    ComputeAllDegrees();
    for (;;) {
        // Start node: the free node of least degree, the lowest number on a tie.
        std::size_t s = 0;
        for (std::size_t i = 1; i <= n; ++i)
            if (m_knoten[i].Gruppe == 0 && (s == 0 || m_knoten[i].Grad < m_knoten[s].Grad))
                s = i;
        if (s == 0)
            break;
        m_knoten[s].Gruppe = ++g;
        std::int32_t size = 1;
        if (m_knoten[s].Grad > 0) {
            bool grown = false;
            do {
                std::size_t k = 0;
                // Lies below any count, so the first candidate wins even without a common
                // neighbour and the tie test never reads entry 0.
                std::int32_t bestC = -1;
                TKnotenMenge keptCommon;
                TKnotenMenge common;
                for (std::size_t i = 1; i <= n; ++i) {
                    if (i == s || m_knoten[i].Gruppe != 0 || !IsSetMember(i, m_knoten[s].Nachbarn))
                        continue;
                    IntersectSets(m_knoten[s].Nachbarn, m_knoten[i].Nachbarn, common);
                    ExcludeSetMember(s, common);
                    ExcludeSetMember(i, common);
                    const std::int32_t c = static_cast<std::int32_t>(CountSetMembers(common, 1, n));
                    if (c > bestC || (c == bestC && m_knoten[i].Grad < m_knoten[k].Grad)) {
                        bestC = c;
                        k = i;
                        keptCommon = common;
                    }
                }
                grown = k != 0;
                if (grown) {
                    // Must precede the cut and the degrees: both go by the free nodes, and k is no
                    // longer one.
                    m_knoten[k].Gruppe = g;
                    ++size;
                    // Free nodes outside the common neighbourhood lose their edges to s and k,
                    // so that s's free neighbours stay adjacent to every member.
                    TKnotenMenge cut;
                    SubtractSets(ungroupedNodes(), keptCommon, cut);
                    ExcludeSetMember(s, cut);
                    ExcludeSetMember(k, cut);
                    SubtractSets(m_knoten[s].Nachbarn, cut, m_knoten[s].Nachbarn);
                    SubtractSets(m_knoten[k].Nachbarn, cut, m_knoten[k].Nachbarn);
                    for (std::size_t i = 1; i <= n; ++i) {
                        if (!IsSetMember(i, cut))
                            continue;
                        ExcludeSetMember(k, m_knoten[i].Nachbarn);
                        ExcludeSetMember(s, m_knoten[i].Nachbarn);
                    }
                    // The loop condition reads the new degree of s, and the next tie is decided by
                    // the new degrees of the candidates.
                    ComputeAllDegrees();
                }
            } while (grown && m_knoten[s].Grad != 0 && size < limit);
        }
        // Stop when no free node has any neighbour left (grouped neighbours count).
        bool more = false;
        for (std::size_t i = 1; i <= n && !more; ++i)
            more = m_knoten[i].Gruppe == 0 && CountNodeSetMembers(m_knoten[i].Nachbarn, 1, n) != 0;
        if (!more)
            break;
    }
    // Nodes still free here have no neighbours at all, so each becomes a group of its own.
    for (std::size_t i = 1; i <= n; ++i)
        if (m_knoten[i].Gruppe == 0)
            m_knoten[i].Gruppe = ++g;
    m_gruppenZahl = g;
}

} // namespace korva
