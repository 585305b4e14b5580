#pragma once
// The swap-chain search: ways to improve a plan by exchanging lessons without placing anything
// new. In class mode a lesson of one class leaves a morning slot, the class's lesson at its
// target moves on, and so on, until a lesson moves into the start slot (a closed cycle) or into
// a free slot of the class (an open chain). In teacher mode a lesson of a teacher moves into a
// gap of that teacher and the class's lesson there takes its old slot, repeated through the
// other teachers met on the way. Found chains go into one fixed table of 250 records; the
// evaluation, rating, sorting and execution are in swap_chain_eval.h.
//
// The search only reads the plan: trial exchanges of single cells are put back before the next
// test. It calls the platform's pending-events hook every `TauschNachrichtenTakt` nodes, where
// an "Abbrechen" click may set `TauschSucheAbbrechen`, and stops once the time limit of the
// move-search settings (`Verschiebeparameter.Suchzeit`) has passed; the chains found by then
// stay in the table.

#include "placement/slot_test.h"
#include "plandata/auswahlmenge.h"
#include "plandata/tdaten2.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace korva {

inline constexpr std::size_t kSwapChainMax = 250;
inline constexpr std::size_t kSwapStepsMax = 40;
inline constexpr std::size_t kRelatedClassesMax = 10;
inline constexpr std::size_t kTeacherChainClassesMax = 20;
// Extra problem bit of the swap evaluation: the unit lies on two consecutive days.
inline constexpr TSetzProbleme kSwapConsecutiveDays = 0x800000;

struct TTauschSchritt {
    std::int16_t unit = 0;          // the lesson unit that moves
    std::uint8_t source = 0;
    std::uint8_t target = 0;
    std::uint8_t teacherCount = 0;  // distinct teachers of the unit's coupling ring
    TAuswahlMenge units;            // one ring unit per distinct teacher
};

struct TTauschEinheit {
    std::int32_t lead = 0;
    std::int32_t gradeBefore = 0;
    std::int32_t gradeAfter = 0;
    TSetzProbleme problemsBefore = 0;
    TSetzProbleme problemsAfter = 0;
};

struct TTauschLehrer {
    std::int32_t teacher = 0;
    std::int32_t before = 0;
    std::int32_t after = 0;
};

// One chain. `units` and `teachers` leave element 0 unused.
struct TTauscheintrag {
    std::uint8_t startSlot = 0;
    std::uint8_t steps = 0;
    std::int16_t owner = 0; // the class (class mode) or the teacher (teacher mode)
    std::array<TTauschSchritt, kSwapStepsMax + 1> step{};
    std::int32_t rating = 0;
    std::int16_t order = 0;
    std::vector<TTauschEinheit> units;
    std::vector<TTauschLehrer> teachers;
};

inline constexpr std::uint8_t kSwapClassMode = 1;
inline constexpr std::uint8_t kSwapTeacherMode = 2;
// Bits of `TauschTestFlags`.
inline constexpr std::int32_t kSwapRoomTests = 4;
inline constexpr std::int32_t kSwapTimeSetting = 8;

// The state of the program's swap-chain search: the chain table, the search's settings, what
// it found at the start and its responsiveness. One lives in the placement services
// (`swapChainSearch()`); a test starts from a fresh one with `swapChainSearch() = SwapChainSearch{}`.
struct SwapChainSearch {
    std::vector<TTauscheintrag> Tauschketten; // [1..250], element 0 unused
    std::uint16_t TauschkettenZahl = 0;
    TTauscheintrag TauschUebergabe;           // the chain handed to the unit pool
    std::uint8_t TauschModus = kSwapClassMode;
    std::int32_t TauschTestFlags = kSwapRoomTests + kSwapTimeSetting;
    bool TauschFixraeume = true;    // unit fixed rooms
    bool TauschFachraeume = true;   // subject rooms
    bool TauschLehrerraeume = true; // teacher fixed rooms
    bool TauschLueckenErlaubt = false;
    std::array<std::int32_t, kMaxLehrer + 1> TauschLehrerVorher{};
    std::vector<std::int32_t> TauschNotenVorher; // by lead unit
    TSlotSet TauschStartslots{};
    std::uint8_t VerwandteKlassenZahl = 0;
    std::array<std::uint16_t, kTeacherChainClassesMax + 1> VerwandteKlassen{}; // [1..]
    bool TauschGemeinsam = false;   // the start slot's lesson is shared by all related partial classes
    std::int32_t TauschUndoStart = 0;

    // --- responsiveness ---
    bool TauschSucheAbbrechen = false;   // set by an "Abbrechen" while pending events are handled
    bool TauschSucheAbgebrochen = false; // the last search stopped early (abort or time limit)
    std::int16_t TauschNachrichtenTakt = 20; // nodes between two calls of the pending-events hook
    std::uint64_t TauschKnoten = 0;          // nodes visited by the last search
    std::int64_t runStart = 0;               // the clock at the start of the run
    std::uint16_t checkCounter = 0;          // checkpoints since the last pending-events call
};

// The program's swap-chain search, held by the placement services.
SwapChainSearch& swapChainSearch();

// The chain table exists once; sizes it and clears the count.
void ResetSwapChainTable();
// Starts one search run (a class search over several classes, or a teacher search): clears the
// abort state, counts nodes from 0 and starts the time limit.
void BeginSwapSearchRun();
// True once the run must stop; handles pending events every `TauschNachrichtenTakt` calls.
bool SwapSearchCheckpoint();

// The per-teacher evaluations and per-lead-unit grades before a search.
void ComputeSwapBeforeValues(tdaten2& plan);

std::int32_t GetUnitGrade(const tdaten2& plan, std::size_t unit);
bool CollectRelatedClasses(const tdaten2& plan, std::size_t klasse);
bool IsSlotSharedWithPartialClasses(const tdaten2& plan, std::size_t klasse, std::size_t slot);
bool IsSwapCouplingCompatible(const tdaten2& plan, std::size_t unit, std::size_t klasse);
// A plain class is neither a course nor a pseudo class.
bool IsPlainSwapClass(const tdaten2& plan, std::size_t klasse);

// The caller has reserved a record (count + 1) and called `CollectRelatedClasses`.
void SearchSwapChainsForClass(tdaten2& plan, std::size_t klasse);
// All selected classes: reserves, searches and gives back, then completes the details.
void SearchClassSwapChains(tdaten2& plan, const TAuswahlMenge& classes);
void SearchTeacherSwapChains(tdaten2& plan, std::size_t teacher);
void BuildSwapChainDetails(const tdaten2& plan);

// Single tests, exposed for the tests of the search.
bool TestSwapStep(tdaten2& plan, std::size_t klasse, std::size_t f, std::size_t source, std::size_t target,
                  int& occupant, TAuswahlMenge& moveOn);
bool CheckSwapDayRules(const tdaten2& plan, std::size_t f, std::size_t source, std::size_t target);
bool FindTeacherSwapChain(tdaten2& plan, std::size_t teacher, std::size_t a, std::size_t b);
bool CanSwapSingleLesson(tdaten2& plan, std::size_t unit, std::size_t from, std::size_t to);

} // namespace korva
