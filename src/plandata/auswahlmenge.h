#pragma once
// Fixed-size bit sets that carry choices of classes, teachers, rooms, units, slots ... between
// windows and computations. Member n is bit (n mod 32) of word (n div 32). The sets are plain
// values: records embed them and assignment copies them. Member numbers outside a set are
// ignored by the changing operations and never members.

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace korva {

template <std::size_t Words>
struct WordSet {
    static constexpr std::size_t kWords = Words;
    static constexpr std::size_t kMembers = Words * 32;
    std::array<std::uint32_t, Words> words{};

    bool operator==(const WordSet&) const = default;
};

// 2048 members (0..2047): classes, teachers, rooms, subjects, units, ... by number.
using TAuswahlMenge = WordSet<64>;
// 160 members: member n is week slot n (1..144); member 0 is never used.
using TSlotSet = WordSet<5>;

// The member operations have one body for every set size, working on the words and the number
// of members; with a body per size gcc folded the sizes' copies into one and then measured a
// small set against the largest size's bounds.
namespace wordset {

inline bool isMember(const std::uint32_t* words, std::size_t members, std::size_t n)
{
    return n < members && (words[n / 32] >> (n % 32) & 1u) != 0;
}

inline void assignMember(std::uint32_t* words, std::size_t members, std::size_t n, bool value)
{
    if (n >= members)
        return;
    const std::uint32_t bit = 1u << (n % 32);
    if (value)
        words[n / 32] |= bit;
    else
        words[n / 32] &= ~bit;
}

} // namespace wordset

template <std::size_t W>
bool IsSetMember(std::size_t n, const WordSet<W>& set)
{
    return wordset::isMember(set.words.data(), WordSet<W>::kMembers, n);
}

template <std::size_t W>
void AssignSetMember(std::size_t n, WordSet<W>& set, bool value)
{
    wordset::assignMember(set.words.data(), WordSet<W>::kMembers, n, value);
}

template <std::size_t W>
void IncludeSetMember(std::size_t n, WordSet<W>& set) { AssignSetMember(n, set, true); }

template <std::size_t W>
void ExcludeSetMember(std::size_t n, WordSet<W>& set) { AssignSetMember(n, set, false); }

// Member 0 stands for "none" in most uses and is never toggled.
template <std::size_t W>
void ToggleSetMember(std::size_t n, WordSet<W>& set)
{
    if (n != 0)
        AssignSetMember(n, set, !IsSetMember(n, set));
}

// All members, member 0 and members beyond any table included.
template <std::size_t W>
void FillSet(WordSet<W>& set) { set.words.fill(~0u); }

template <std::size_t W>
void ClearSet(WordSet<W>& set) { set.words.fill(0u); }

template <std::size_t W>
void IntersectSets(const WordSet<W>& a, const WordSet<W>& b, WordSet<W>& result)
{
    for (std::size_t i = 0; i < W; ++i)
        result.words[i] = a.words[i] & b.words[i];
}

template <std::size_t W>
void UniteSets(const WordSet<W>& a, const WordSet<W>& b, WordSet<W>& result)
{
    for (std::size_t i = 0; i < W; ++i)
        result.words[i] = a.words[i] | b.words[i];
}

template <std::size_t W>
void SubtractSets(const WordSet<W>& a, const WordSet<W>& b, WordSet<W>& result)
{
    for (std::size_t i = 0; i < W; ++i)
        result.words[i] = a.words[i] & ~b.words[i];
}

template <std::size_t W>
bool IsSetEmpty(const WordSet<W>& set)
{
    return std::all_of(set.words.begin(), set.words.end(), [](std::uint32_t w) { return w == 0; });
}

template <std::size_t W>
bool IsSetFull(const WordSet<W>& set)
{
    return std::all_of(set.words.begin(), set.words.end(), [](std::uint32_t w) { return w == ~0u; });
}

// Compares the words both sets have (a selection set against a slot set: the first five).
template <std::size_t W1, std::size_t W2>
bool AreSetsEqual(const WordSet<W1>& a, const WordSet<W2>& b)
{
    for (std::size_t i = 0; i < std::min(W1, W2); ++i)
        if (a.words[i] != b.words[i])
            return false;
    return true;
}

template <std::size_t W1, std::size_t W2>
bool AreSetsDisjoint(const WordSet<W1>& a, const WordSet<W2>& b)
{
    for (std::size_t i = 0; i < std::min(W1, W2); ++i)
        if ((a.words[i] & b.words[i]) != 0)
            return false;
    return true;
}

// Number of members n with from <= n <= to; 0 when to < from.
template <std::size_t W>
std::size_t CountSetMembers(const WordSet<W>& set, std::size_t from, std::size_t to)
{
    if (to < from || from >= WordSet<W>::kMembers)
        return 0;
    to = std::min(to, WordSet<W>::kMembers - 1);
    std::size_t count = 0;
    for (std::size_t n = from; n <= to;) {
        if (n % 32 == 0 && n + 31 <= to) {
            count += static_cast<std::size_t>(std::popcount(set.words[n / 32]));
            n += 32;
        } else {
            count += IsSetMember(n, set) ? 1 : 0;
            ++n;
        }
    }
    return count;
}

inline std::size_t CountSlotSetMembers(const TSlotSet& set, std::size_t from, std::size_t to)
{
    return CountSetMembers(set, from, to);
}

} // namespace korva
