#pragma once
// Node sets and the small graph whose clique cover groups the units of the upper-school pool
// and the classes of the conference planner. Node sets share the layout of the selection sets:
// member n is bit (n mod 32) of word (n div 32), so a 2048-member node set is a TAuswahlMenge
// and a 160-member slot set a TSlotSet.

#include "plandata/auswahlmenge.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace korva {

using TKnotenMenge = TAuswahlMenge;

template <std::size_t W>
bool IsNodeSetMember(std::size_t n, const WordSet<W>& set) { return IsSetMember(n, set); }

template <std::size_t W>
void AssignNodeSetMember(std::size_t n, WordSet<W>& set, bool value) { AssignSetMember(n, set, value); }

template <std::size_t W>
void FillNodeSet(WordSet<W>& set) { FillSet(set); }

template <std::size_t W>
void ClearNodeSet(WordSet<W>& set) { ClearSet(set); }

// The result may be one of the inputs.
template <std::size_t W>
void IntersectNodeSets(const WordSet<W>& a, const WordSet<W>& b, WordSet<W>& result) { IntersectSets(a, b, result); }

template <std::size_t W>
bool IsNodeSetEmpty(const WordSet<W>& set) { return IsSetEmpty(set); }

// Members first..last inclusive; 0 when last < first.
inline std::uint16_t CountNodeSetMembers(const TKnotenMenge& set, std::size_t first, std::size_t last)
{
    return static_cast<std::uint16_t>(CountSetMembers(set, first, last));
}

struct TKnoten {
    TKnotenMenge Nachbarn;           // filled by the caller; the partition changes it
    std::int32_t Grad = 0;           // neighbours not yet in a group
    std::int32_t Gruppe = 0;         // 0: in no group yet
};

// Usage: SetSize, fill the neighbour sets with AssignNodeSetMember (both directions for a
// symmetric relation), PartitionIntoCliques, read each node's group and the group count.
class TMyGraph {
public:
    // At most 2047 nodes (the members of a node set less member 0). The second dimension is
    // kept for the callers that pass it; nothing reads it.
    void SetSize(std::size_t nodeCount, std::size_t secondDimension);
    void ClearNodes();
    std::int32_t ComputeDegree(std::size_t k);
    void ComputeAllDegrees();
    // Greedy cover of the nodes by groups of pairwise adjacent nodes, each of at most `limit`
    // nodes once it has two (a start node with a free neighbour always takes one).
    void PartitionIntoCliques(std::int32_t limit);

    std::size_t NodeCount() const { return m_knotenZahl; }
    std::size_t SecondDimension() const { return m_zweiteDimension; }
    std::int32_t GroupCount() const { return m_gruppenZahl; }
    TKnoten& Node(std::size_t n) { return m_knoten[n]; }
    const TKnoten& Node(std::size_t n) const { return m_knoten[n]; }

private:
    // The nodes 1..n that are in no group yet.
    TKnotenMenge ungroupedNodes() const;

    std::vector<TKnoten> m_knoten; // [0..node count], entry 0 unused
    std::uint16_t m_knotenZahl = 0;
    std::uint16_t m_zweiteDimension = 0;
    std::int32_t m_gruppenZahl = 0;
};

} // namespace korva
