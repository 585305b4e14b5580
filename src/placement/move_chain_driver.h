#pragma once
// Starting a move-chain search: the request is checked and every refusal or question is put to
// the planner, the node store gets its first node, and the proposal window runs the search on
// it. The window is reached through `placementServices().moveProposalWindow`; without one no
// search runs.

#include <cstddef>
#include <cstdint>
#include <string>

namespace korva {

struct tdaten2;

// The refusal text of the request bits (empty: nothing refuses), and the text of the bits that
// only call for a question (empty: no question).
std::string MoveRequestRefusals(const tdaten2& plan, std::uint32_t bits, std::size_t unit, std::size_t target,
                                const std::string& problemTexts);
std::string MoveRequestQuestions(std::uint32_t bits);

// A search of `unit` from slot `from` (0: not placed) to `target` (0: any slot), with
// `timeLimitMs` 0 for the first proposal or above 0 for the best proposals within that time.
// `SuchErgebnis` tells afterwards whether a search ran (1) and showed a proposal (2).
void StartMoveChainSearch(tdaten2& plan, std::size_t unit, std::size_t from, std::int64_t timeLimitMs,
                          std::size_t target);

// One search wrapped in the saved and restored settings, flags and autosave state, as a drop
// with Shift and "Lösung suchen" start it. Returns the previous value of MoveSearchActive.
bool RunMoveChainSearch(tdaten2& plan, std::size_t unit, std::size_t from, std::size_t target);

} // namespace korva
