#pragma once
// The services that higher layers install into lesson placement: the room-conflict question
// and the undo dialog (windows), and the open pool's problem list and its note of lessons
// taken out (the pool engine); beside them the switches of placing that the windows set, the
// pool settings, the proposal chain on show and the states of the move-chain and swap-chain
// searches. One object holds them all; the program installs them at start, and tests put every
// one back with a single ResetPlacementServices().
// The settings behind the placing rules are read from `Settings` (program_settings.h):
//   UeberplanenErlaubt = Settings.Zuoft, SchuelerzahlBeachten = Settings.MitSchuelerzahl,
//   KlassenraeumePruefen = Settings.auchklzpruefen, LehrerraumVergabe = Settings.LRaumfix,
//   FachraumVergabe = Settings.mitfachraum, SchuelerKollisionenTesten = Settings.Schuelerkoll.
// The tests of placing by hand are `SetzTests` (program_state.h; called ManuelleTests in the
// placing texts), the open pool is `PoolAktiv` (PoolOffen), the ring position `UndoPosition` (upo).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace korva {

struct tdaten2;
struct UndoDialogContent;
struct MoveChainSearch;
struct SwapChainSearch;
struct TKettenknoten;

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

    // The lesson stack window is open: displaced lessons raise no dialog and undo records carry
    // 0x80.
    bool StapelAktiv = false;
    // Weekly rules are checked after each placement by hand; how they are reported (0 the main
    // plan window lists them, 1 not at all, 2 in the conflict dialog); only new problems count.
    bool RegelnNachSetzen = false;
    std::uint8_t RegelMeldung = 0;
    bool RegelnNurNeue = false;
    // Rule problems before the drop (set by the plan grid) and after the placement.
    std::uint64_t RegelnVorher = 0;
    std::uint64_t RegelnNachher = 0;
    // Room requirement mask of the swap searches (1 unit fixed rooms, 2 subject rooms, 4 teacher
    // rooms).
    std::uint32_t TauschTests = 7;
    // The pool's automatic run is active: no questions about free days.
    bool PoolAutomatikAktiv = false;

    // The pool's option word, handed to the pool when it is built (kPoolOption... of
    // pool_settings.h).
    std::uint16_t PoolOptionen = 0;
    // A slot stays possible for a pool unit only while its distribution change is at most this
    // limit in absolute value (-6..0).
    std::int32_t PoolBewertungsgrenze = -3;

    // The chain the proposal window shows while it is open (null otherwise), for the plan
    // windows that mark its moves.
    const TKettenknoten* ShownProposalChain = nullptr;

    // The undo records written by removals the user agreed to (ring indices), until
    // ForgetAgreedRemovals (plan_removal.h).
    std::vector<std::int32_t> agreedRemovalRecords;
};

// The installed services of the program.
PlacementServices& placementServices();
// Every service back to none, every value back to its start value.
void ResetPlacementServices();

} // namespace korva
