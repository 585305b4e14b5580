#pragma once
// Judging and carrying out the chains of the swap-chain search: every chain is carried out on a
// trial copy of the plan, the problem sets, grades and teacher evaluations before and after are
// recorded in its entries, and a rating is computed from the differences. Carrying a chain out
// on the open plan is one undo action; a refused placement takes the whole chain back.

#include "placement/swap_chain_search.h"

#include <cstddef>
#include <cstdint>

namespace korva {

struct tdaten2;

// Trial evaluation of every stored chain (not while a unit pool is open). The undo ring is the
// same afterwards as before.
void EvaluateSwapChains(const tdaten2& plan);
void RateSwapChain(const tdaten2& plan, TTauscheintrag& chain);
// The rating term of one teacher: before b, after c (higher evaluations are worse); 0 for a
// teacher with no more placed lessons than a third of the weekly hours.
std::int32_t SwapTeacherTerm(const tdaten2& plan, std::size_t teacher, std::int32_t b, std::int32_t c);
// Order 0 by search order, 1 by rating (best first).
void SortSwapChains(std::uint8_t order);
// Carries chain n out. withoutQuestion skips the question about fixed lessons; trial places
// in test mode and ignores refusals. True when the chain stands; false leaves the plan as it
// was (the fixed marks of a refused chain stay removed only when the user agreed to that).
bool CarryOutSwapChain(tdaten2& plan, const TTauscheintrag& chain, bool withoutQuestion, bool trial);
bool IsUnitOnConsecutiveDays(const tdaten2& plan, std::size_t unit);

} // namespace korva
