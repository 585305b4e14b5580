#pragma once
// The move-chain search: how can a lesson be moved to a wanted slot, or be placed at all, when
// the slot is taken? The lesson moves, every lesson it displaces gets a new slot, and so on,
// level by level, until nothing is left without a slot. Best-first over partial chains kept in
// one fixed store of nodes; mode 0 stops at the first acceptable chain, mode 1 keeps the best
// chains found within a time limit.
//
// The search writes trial states into the open plan and takes them out again, so the plan is
// the same after every step; only a chain carried out with `ApplyChainProposal` stays, as one
// undo action. Pending window messages are handled every `NachrichtenTakt` nodes through the
// platform's pending-events hook, where an abort click may set `SucheAbbrechen`.

#include "placement/move_chain_types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace korva {

struct tdaten2;

// --- settings, bans and fixed links ---

// The settings record from the program settings (section "Verschieben") and the options that
// have no key (`VerschiebeOptionen`), and back.
void MoveSearchParametersFromSettings();
void MoveSearchParametersToSettings();
// Reads the displaceable special hours and the allowed classes (section "Verschieben" of the
// main settings file) and clears the bans. No allowed class given: every graded class.
void LoadMoveSearchSets(const tdaten2& plan);
// Writes both sets back under the same keys.
void SaveMoveSearchSets(const tdaten2& plan);
void ClearChainBans();
// Bans link k of the node (with any, from every slot); false when 30 bans exist.
bool AddChainBan(const TKettenknoten& node, std::size_t k, bool any);
void BuildBannedUnitSet(const tdaten2& plan);
bool IsChainMoveBanned(const tdaten2& plan, std::size_t unit, std::size_t from, std::size_t to);
bool NodeHasBannedMove(const tdaten2& plan, std::size_t i);
void SetFixedLevels(const TKettenknoten& node, std::size_t n);
bool NodeKeepsFixedLevels(const tdaten2& plan, std::size_t i);
bool NodeContainsFixedLevels(const tdaten2& plan, std::size_t i);
void DropNodesWithoutFixedLevels(const tdaten2& plan);
void BuildTargetSlotSet(const tdaten2& plan, bool morningOnly);
bool IsTargetSlotAllowed(const tdaten2& plan, std::size_t slot);
std::string FormatChainBan(const tdaten2& plan, std::size_t i);
std::string FormatFixedLevel(const tdaten2& plan, std::size_t i);
std::string FormatChainLink(const tdaten2& plan, const TKettenknoten& node, std::size_t k);

// --- the store and the loop ---

// Milliseconds of a steady clock; tests replace `ChainTicks` to drive the time limit.
using ChainTickSource = std::int64_t (*)();
std::int64_t SteadyChainTicks(); // the source in force unless replaced

// The state of the program's move-chain search: its settings, bans and fixed links, the node
// store and the loop's counters. One lives in the placement services (`moveChainSearch()`); a
// test starts from a fresh one with `moveChainSearch() = MoveChainSearch{}`.
struct MoveChainSearch {
    TVerschiebeParameter Verschiebeparameter;
    std::uint8_t KettenverboteZahl = 0;
    std::array<TKettenVerbot, 31> Kettenverbote{}; // [1..30]
    std::uint16_t PflichtstufenZahl = 0;
    std::array<TKettenVerbot, 31> Pflichtstufen{}; // [1..30]
    TAuswahlMenge VerboteneLehrer{};
    TAuswahlMenge VerboteneKlassen{};
    TAuswahlMenge VerboteneEinheiten{};
    TSlotSet Zielslots{};

    // Node records 1..KnotenMax, allocated once per search.
    std::vector<TKettenknoten> Kettenknoten;
    std::int32_t KnotenMax = 0;
    std::int32_t KnotenZahl = 0;        // the queue: records 1..KnotenZahl, unordered
    std::int32_t KnotenUntergrenze = 0; // kept proposals: records KnotenUntergrenze+1..KnotenMax
    std::int32_t KnotenNummer = 0;
    std::uint8_t SuchErgebnis = 0;      // 0 not started, 1 started, 2 a proposal was kept or shown
    bool SucheAbbrechen = false;
    std::int16_t NachrichtenTakt = 20;
    std::uint16_t NachrichtenZaehler = 0;
    std::uint8_t VerglichenStufen = 0;
    bool SucheLaeuft = false;
    bool VorschlagAusgefuehrt = false;

    ChainTickSource ChainTicks = SteadyChainTicks;

    // Start ratings of the teachers (`EvaluateTeacherPlan` at search start) and the condition
    // group states at search start, kept beside the plan so that a search leaves every table of
    // it as it found it.
    std::array<std::int32_t, kMaxLehrer + 1> ChainStartRatings{};
    std::array<bool, kMaxBedingungen + 1> ConditionSatisfiedAtStart{};

    // Journal marks of the chains written into the plan while growing them, innermost last.
    std::array<std::size_t, 8> expansionMarks{};
    std::size_t expansionDepth = 0;
};

// The program's move-chain search, held by the placement services.
MoveChainSearch& moveChainSearch();

std::int32_t ChainStartRating(std::size_t teacher);
bool ChainConditionSatisfiedAtStart(std::size_t group);

// Sets up a search: start ratings, condition states, fixed links cleared, and the store with
// up to `capacity` (at most 3000) records.
void InitMoveChainSearch(const tdaten2& plan, std::size_t capacity = kChainStoreMax);
void FreeMoveChainSearch();
void RemoveChainNode(std::int32_t i);
std::int32_t FindWorstChainNode();
std::int32_t FindBestChainNode();
// The n (at most 10) cheapest queued nodes in rising cost; places not filled stay 0.
void SelectBestChainNodes(std::size_t n, std::array<std::int32_t, 11>& list);
void EnqueueChainNode(const TKettenknoten& node);
// Keeps the node (the proposal window's "Speichern"); false after the warning that nothing more
// can be kept.
bool SaveChainProposal(const TKettenknoten& node);
void InsertBestChainProposal(const TKettenknoten& node, std::size_t n);
// Number of kept proposals, and kept proposal k (1 the first).
std::int32_t KeptProposalCount();
const TKettenknoten& KeptProposal(std::int32_t k);
void ExpandBestChainNodes(tdaten2& plan, int mode, std::int32_t threshold, std::size_t keep);
bool StepMoveChainSearch(tdaten2& plan, TKettenknoten& work, int mode, std::size_t keep, std::int32_t threshold);
bool RunMoveChainLoop(tdaten2& plan, TKettenknoten& work, int mode, std::size_t keep, std::int32_t threshold,
                      std::int64_t timeLimitMs);
void DropNodesLikeProposal(const tdaten2& plan, const TKettenknoten& node);
void MarkNodesLikeProposal(const tdaten2& plan, const TKettenknoten& node);

// --- cost ---

// Distribution flags of a unit for the chain cost.
inline constexpr std::int16_t kChainGradeMask = 7;
inline constexpr std::int16_t kChainWrongDoubles = 8;
inline constexpr std::int16_t kChainNeighbourDays = 0x10;
inline constexpr std::int16_t kChainGradeWorse = 0x20;
inline constexpr std::int16_t kChainAfterAfternoon = 0x40;

std::int16_t GradeUnitForChain(const tdaten2& plan, std::size_t unit);
// The distinct teachers of a coupling ring (at most 20), each with the classes and the number
// of the ring unit through which it was found; entries 1..count.
struct tzerl {
    std::uint8_t count = 0;
    std::array<std::int16_t, 21> teacher{};
    std::array<std::string, 21> classes{};
    std::array<std::int32_t, 21> unit{};
};
void SplitCouplingTeachers(const tdaten2& plan, std::size_t unit, tzerl& list);
std::size_t AddAffectedUnit(const tdaten2& plan, TKettenknoten& node, std::size_t unit);
bool HaveSameTeachersAndClasses(const tdaten2& plan, std::size_t u1, std::size_t u2);
// Rates the node after one link was placed; false when a hard rule is broken. The plan holds
// the parent's state for expansion and is left as it was.
bool RateChainNode(tdaten2& plan, TKettenknoten& node, std::size_t oldLinks, std::size_t oldSpecials);

// --- writing chains into the plan ---

void ApplyChainForExpansion(tdaten2& plan, const TKettenknoten& node);
void RevertChainExpansion(tdaten2& plan, const TKettenknoten& node);
void ApplyChainWithRooms(tdaten2& plan, const TKettenknoten& node, TKettenRaumErgebnis& results);
// Takes out exactly what ApplyChainWithRooms wrote with these results; a second call does nothing.
void RevertChainFromPlan(tdaten2& plan, const TKettenknoten& node, TKettenRaumErgebnis& results);
// Writes the chain with rooms and judges the rooms by the "Auch Vorschläge mit ..." settings;
// with takeOut (or on failure) the chain is taken out again.
bool CheckChainRooms(tdaten2& plan, const TKettenknoten& node, TKettenRaumErgebnis& results, bool takeOut);
// The chain stands in the plan (CheckChainRooms without take-out): records it as one undo action.
void ApplyChainProposal(tdaten2& plan, const TKettenknoten& node, TKettenRaumErgebnis& results);

// --- target slots and the move-request check ---

inline constexpr std::uint8_t kChainSlotOccupied = 2;
inline constexpr std::uint8_t kChainSlotImpossible = 255;
using TKettenZielpuffer = std::array<std::uint8_t, kMaxSlots + 1>;

void MarkChainTargetSlots(const tdaten2& plan, const TKettenknoten& node, TKettenZielpuffer& buffer);
bool IsSlotUsedByRelatedLink(const tdaten2& plan, const TKettenknoten& node, std::size_t unit, std::size_t s);
bool CheckChainCondition(const tdaten2& plan, std::size_t unit, std::size_t from, std::size_t s);
bool ClassHasFreeSlot(const tdaten2& plan, std::size_t klasse);

// Problem bits of `CheckMoveRequest`.
namespace MoveRequest {
inline constexpr std::uint32_t KeineEinheit = 0x40000000;
inline constexpr std::uint32_t Blockeinheit = 0x1;
inline constexpr std::uint32_t StartDoppel = 0x2;
inline constexpr std::uint32_t ZielDoppel = 0x4;
inline constexpr std::uint32_t StartFixiert = 0x8;
inline constexpr std::uint32_t Pseudoklasse = 0x10;
inline constexpr std::uint32_t Verboten = 0x20;
inline constexpr std::uint32_t Pseudoeinheit = 0x40;
inline constexpr std::uint32_t Zeitvorgabe = 0x80;
inline constexpr std::uint32_t Nachmittag = 0x100;
inline constexpr std::uint32_t Stundenform = 0x200;
inline constexpr std::uint32_t KlasseVoll = 0x400;
inline constexpr std::uint32_t KeinRaum = 0x800;
inline constexpr std::uint32_t SchonAmZiel = 0x1000;
inline constexpr std::uint32_t Zeitraster = 0x2000;
inline constexpr std::uint32_t Wege = 0x4000;
inline constexpr std::uint32_t KlasseAusgeschlossen = 0x8000;
inline constexpr std::uint32_t LehrerBlock = 0x10000;
inline constexpr std::uint32_t LehrerPseudo = 0x20000;
inline constexpr std::uint32_t LehrerFixiert = 0x40000;
inline constexpr std::uint32_t KlasseBlock = 0x100000;
inline constexpr std::uint32_t KlassePseudo = 0x200000;
inline constexpr std::uint32_t KlasseFixiert = 0x400000;
inline constexpr std::uint32_t KlasseGesperrt = 0x800000;
inline constexpr std::uint32_t TagVoll = 0x1000000;
inline constexpr std::uint32_t ZielProbleme = 0x10000 | 0x20000 | 0x40000 | 0x100000 | 0x200000 | 0x400000 |
                                              0x800000 | 0x1000000;
} // namespace MoveRequest

std::uint32_t CheckMoveRequest(tdaten2& plan, std::size_t unit, std::size_t from, std::string& texts,
                               std::string& classNames, std::uint8_t& from2, std::uint8_t& to2, std::size_t target);
std::uint32_t CheckMoveTarget(const tdaten2& plan, std::size_t unit, std::size_t from, std::string& text,
                              std::size_t target2, std::size_t target);

// --- expansion ---

void InitMoveChainRoot(tdaten2& plan, std::int32_t i, std::size_t unit, std::size_t from, std::size_t from2,
                       std::size_t target);
void ExpandChainAtSlot(tdaten2& plan, const TKettenknoten& node, std::size_t slot);
bool IsDisplaceable(const tdaten2& plan, int cell);
// A special hour (a negative plan entry) that a chain may displace.
bool IsDisplaceableSpecialHour(int cell);
bool CheckGapAtSlot(const tdaten2& plan, std::size_t klasse, std::size_t s, TKettenknoten& node);
void RemoveChainGap(std::size_t klasse, std::size_t s, TKettenknoten& node);
bool IsOpenGap(std::size_t klasse, std::size_t s, const TKettenknoten& node);
std::size_t GetDoubleSecondSlot(const tdaten2& plan, std::size_t s, bool noBreak);
bool IsDoubleAtSlot(const tdaten2& plan, std::size_t unit, std::size_t s, bool noBreak);
bool NeedsDoublePeriod(const tdaten2& plan, std::size_t unit);

} // namespace korva
