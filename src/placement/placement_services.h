#pragma once
// The services that higher layers install into lesson placement: the room-conflict question
// and the undo dialog (windows), and the open pool's problem list and its note of lessons
// taken out (the pool engine); beside them the states of the move-chain and swap-chain
// searches. One object holds them all; the program installs them at start, and tests put every
// one back with a single ResetPlacementServices().

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace korva {

struct tdaten2;
struct UndoDialogContent;
struct MoveChainSearch;
struct SwapChainSearch;

// The room-conflict question before a room is booked for a teacher (headline, question,
// teacher, room, slot); bit 1 keeps the room's occupants, bit 2 the teacher's rooms, -1
// cancels. Without it nothing is kept: both sides are freed as the dialog's first choices
// would do.
using RoomConflictAsker = int (*)(const tdaten2& plan, const std::string& headline, const std::string& question,
                                  std::size_t teacher, std::size_t room, std::size_t slot);
// An open pool's list of problems: a teacher whose free days can no longer be kept (kind 18).
using PoolProblemReporter = void (*)(tdaten2& plan, int kind, std::size_t teacher);
// The open pool's note of a lesson taken out of the plan.
using PoolPlanChangeHook = void (*)(tdaten2& plan, std::size_t unit, std::size_t slot);
// Shows the undo dialog modally; true when its OK button was chosen.
using UndoDialogPresenter = std::function<bool(UndoDialogContent&)>;
// Runs the move-chain proposal window modally on the prepared node store (an empty proposal,
// the time limit in ms: 0 first proposal, above 0 best proposals); returns when it closes.
using MoveProposalPresenter = std::function<void(tdaten2&, std::int64_t timeLimitMs)>;

struct PlacementServices {
    RoomConflictAsker roomConflictQuestion = nullptr;
    PoolProblemReporter reportPoolProblem = nullptr;
    PoolPlanChangeHook poolNotePlanChange = nullptr;
    UndoDialogPresenter undoDialog;
    MoveProposalPresenter moveProposalWindow;
    // After a chain was carried out beside an open pool: the pool brings its possibilities up
    // to date.
    std::function<void(tdaten2&)> poolAfterChain;
    // The states of the move-chain and swap-chain searches, made on first use
    // (moveChainSearch(), swapChainSearch() of move_chain_search.h and swap_chain_search.h).
    std::shared_ptr<MoveChainSearch> moveChain;
    std::shared_ptr<SwapChainSearch> swapChain;
};

// The installed services of the program.
PlacementServices& placementServices();
// Every service back to none.
void ResetPlacementServices();

} // namespace korva
