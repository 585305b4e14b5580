#pragma once
// The pool engine of the automatic placement: the open lesson units a user chose (a class, a
// teacher, a subject group, every open unit or a filter's units) with one record per unit and
// one per class saying where each can still go, how urgent it is and which free class slot
// looks most pressing. Everything runs on the user-interface thread. Possible slots are kept as
// 160-member slot sets and recomputed per record only when a change reaches it; the ratings try
// a placement in the plan's own cells and put them back, so no plan is copied.

#include "automatic/automatic_rules.h"
#include "automatic/automatic_services.h"
#include "planviews/plan_grid_pool.h"

#include "plandata/auswahlmenge.h"
#include "plandata/clique_cover.h"
#include "plandata/week_grid.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace korva {

struct tdaten2;
class Tpool;

// One entry of a problem list: kind, unit, class, place (a slot, a day or a teacher by kind)
// and two values.
struct TPoolProblem {
    std::uint16_t Art = 0;
    std::uint16_t Einheit = 0;
    std::uint16_t Klasse = 0;
    std::uint16_t Ort = 0;
    std::uint16_t Wert1 = 0;
    std::uint16_t Wert2 = 0;
    bool operator==(const TPoolProblem&) const = default;
};

// The problems a unit or class record lists for the current state, and those the pool keeps
// across its runs.
inline constexpr std::size_t kCurrentPoolProblems = 30;
inline constexpr std::size_t kStoredPoolProblems = 50;

template <std::size_t N>
struct TPoolProblemListe {
    std::uint8_t Anzahl = 0;
    std::array<TPoolProblem, N + 1> Eintraege{}; // [1..Anzahl]
};

// The German text of a problem entry; empty for an unknown kind.
std::string FormatPoolProblem(const tdaten2& plan, const TPoolProblem& entry);

// The partitions of a class pool are numbered 1..500.
inline constexpr std::size_t kMaxPartitionen = 500;
inline constexpr std::size_t kMaxKlassengruppen = 200;
// Steps of the partition search before it gives up with the partitions found so far.
inline constexpr std::size_t kMaxPartitionSearchSteps = 2000000;
using TPartitionsMenge = WordSet<16>; // members 1..500

// Ratings of one unit at one slot.
namespace bew {
inline constexpr int Klassenfolge = 0;   // the unit's rating in its class's slot order
inline constexpr int Verteilung = 1;     // change of the distribution grade
inline constexpr int Lehrerplan = 2;     // change of the teacher plans
inline constexpr int Gesamt = 3;         // combined rating
inline constexpr int Flag = 4;           // the rating's long-afternoon flag
inline constexpr int Fachfolge = 5;      // neighbour-subject value
inline constexpr int Zwangsfolgen = 8;   // number of forced consequences
inline constexpr int Doppelwunsch = 9;   // 20 where the class asks for a double, else 0
inline constexpr int Doppelergaenzung = 10; // 15 where a single completes a needed double
} // namespace bew

struct TUeBewertung {
    std::array<std::int32_t, 11> Wert{};
};

struct TUeKandidat {
    std::int32_t Slot = 0;
    std::int32_t Bewertung = 0;
};

// Where one pool unit (a lead unit standing for its coupling) can still go.
class TUeRec {
public:
    TUeRec(Tpool& pool, tdaten2& plan, std::uint16_t unit);

    void ClearGrid();
    void Initialize();
    void CountPlacedHours();
    void ComputePossibilities();
    std::int32_t ComputeUrgency();
    void SortCandidateSlots();
    void CheckProblems(bool& found);
    void FindForcedSlots();
    // Possibilities, urgency, candidate order, optionally problems, forced slots.
    void Update(bool checkProblems, bool& problems);

    bool IsSlotPossible(std::size_t slot) const;
    bool IsPlacedAt(std::size_t slot) const;
    std::size_t FindOnlySlotOfDay(std::size_t day) const;
    std::size_t FindSlotIndex(std::size_t slot) const;
    // The pressure placing this unit at the slot puts on related units; text lists them.
    std::uint16_t RateDisplacement(std::size_t slot, std::string* text = nullptr) const;

    int BlockSize() const;
    int MaxPerDay() const;
    int PossibilitiesOnDay(std::size_t day) const { return MoeglichVorm[day] + MoeglichNachm[day]; }

    tdaten2* Plan;
    Tpool* Pool;
    std::uint16_t Einheit = 0;
    std::int32_t OffeneStunden = 0;
    std::int32_t Verteilungsnote = 0;
    std::uint8_t DoppelVerplant = 0;   // days with more than one placed hour
    std::uint8_t Problemzahl = 0;
    std::uint16_t MoeglicheStunden = 0;
    std::uint16_t DoppelTage = 0;      // days on which a double can still be formed
    std::int32_t Dringlichkeit = 0;
    std::int32_t FreiTerm = 0;
    std::int32_t LehrerTerm = 0;
    std::int32_t DoppelTerm = 0;
    std::int32_t NullTerm = 0;
    std::int32_t NichtsVerplantTerm = 0;
    std::int32_t Konflikte = 0;
    bool Verteilen = false;            // subject to the spreading rules
    bool LetzterBlock = false;
    std::uint16_t Gewicht = 0;
    std::uint16_t Verdraengung = 0;
    std::uint16_t Poolmarke = 0;       // 2 chosen, 4 dependent
    std::uint16_t Kandidatenzahl = 0;
    std::array<TUeKandidat, 145> Kandidaten{}; // [1..Kandidatenzahl]
    TSlotSet Moeglich;
    TSlotSet Verboten;
    std::array<std::uint32_t, 7> Stundenmaske{}; // per day; period p is bit p + 3
    // Row 0: placed hours per period over the week; rows 1..6: 0 impossible, 1 possible,
    // 2 possible as part of a double, 4 possible next to an own lesson.
    std::array<std::array<std::uint8_t, 25>, 7> Raster{};
    std::array<std::uint8_t, 7> VerplantAmTag{};
    std::array<std::uint8_t, 7> BesterSlot{};
    std::array<std::uint8_t, 7> FruehesterSlot{};
    std::array<std::uint8_t, 7> MoeglichVorm{};
    std::array<std::uint8_t, 7> MoeglichNachm{};
    std::array<std::uint8_t, 7> Pflicht{};        // hours that must go to the day
    std::array<std::uint8_t, 7> Tagesreservierung{}; // blocks reserved for the day by a same-day condition
    std::array<TUeBewertung, 145> Bew{};
    std::array<std::array<std::int32_t, 5>, 145> Wunsch{}; // summed wish, classes, teachers, subjects, 0
    TPoolProblemListe<kCurrentPoolProblems> Probleme;
    TSlotSet Zwang;
    std::uint8_t PeriodenFlags = 0;    // 2 a lesson in period 5, 4 a lesson after period 5
    TAuswahlMenge Verwandte;           // units that collide with this one
    TAuswahlMenge Kompatible;          // units that may run at the same time (upper-school pool)
    TAuswahlMenge Schueler;
    std::uint16_t Schuelerzahl = 0;
    std::uint16_t MehrfachTage = 0;    // days with more than one placed hour
    std::uint16_t Parallelgruppe = 0;
    std::uint16_t Klassengruppe = 0;
    TPartitionsMenge Partitionen;
};

struct TZwangseintrag {
    std::uint16_t Klasse = 0;
    std::uint8_t Slot = 0;
    std::uint16_t Einheit = 0;
    std::uint8_t Typ = 0;
};

// The engine's picture of one class's week.
class TKlRec {
public:
    TKlRec(Tpool& pool, tdaten2& plan, std::uint16_t klasse);

    void Initialize();
    void ComputeLunchWindow();
    void ComputePossibilities(bool showMessage, bool& problems);
    void MarkLongDays();
    void CollectTeachers();
    void CheckProblems(bool stopAtFirst, bool& found);
    void FindForcedSlots();

    void SetPossibleUnitAt(std::uint16_t unit, std::size_t slot, std::size_t position);
    std::uint16_t GetPossibleUnitAt(std::size_t slot, std::size_t position) const;
    void SetPossibleTeacherAt(std::uint16_t teacher, std::size_t slot, std::size_t position);

    // Slot choice and unit order.
    bool FindBestFreeSlot(std::uint8_t& slot, std::int32_t& value);
    std::int32_t RateFreeSlot(std::size_t slot);
    void SortUnitsAtSlot(std::size_t slot);
    void SortAllSlots();
    std::int32_t RateUnitAtSlot(std::size_t slot, std::size_t position);
    // Placements that putting the unit (at the position, or the given unit for position 0) at
    // the slot would force; count gets their number, entries (when given) the list.
    std::int32_t RateForcedConsequences(std::size_t slot, std::size_t position, bool show, std::uint16_t& count,
                                        std::uint16_t unit, std::vector<TZwangseintrag>* entries = nullptr);

    bool IsMorningSlot(std::size_t slot) const;
    bool HasGapFlagV() const;
    bool HasGapFlagN() const;

    tdaten2* Plan;
    Tpool* Pool;
    std::uint16_t Klasse = 0;
    std::int32_t ZuSetzen = 0;
    std::int32_t Zieldeputat = 0;
    std::uint8_t Ueberschuss = 0;
    std::uint8_t Randbudget = 0;
    std::uint8_t Pausenzahl = 0;
    std::uint8_t Freibleibzahl = 0;
    std::uint8_t Randzahl = 0;
    std::uint8_t RandProTag = 2;
    TSlotSet Rand;
    TSlotSet Freibleiben;
    TSlotSet Mittag;
    TSlotSet Weitere;
    std::uint16_t WeitereZaehler = 0;
    std::uint16_t Pflichtzahl = 0;
    TSlotSet Mittagsfenster;
    std::array<std::uint8_t, 7> RandAmTag{};
    std::array<std::uint8_t, 7> Spaet{};
    std::array<std::uint8_t, 7> LangerTag{};
    std::array<std::uint8_t, 7> Mittag1{};  // lunch-window periods free or a break
    std::array<std::uint8_t, 7> Mittag2{};  // those that are a break already
    TSlotSet Leer;
    TSlotSet Mittagspausen;               // cells holding the lunch break
    std::array<std::uint8_t, 7> PflichtAmTag{};
    std::array<std::uint8_t, 7> LetzteVorm{};
    std::array<std::uint8_t, 7> ErsteNachm{};
    std::uint8_t Frei = 0;
    std::uint8_t FreiVorm = 0;
    std::uint8_t FreiNachm = 0;
    std::uint8_t Nachmittage = 0;
    std::uint16_t Marke = 0;              // 2 chosen class, 8 and 16 the pool fills the class
    TAuswahlMenge Einheiten;
    std::array<std::uint8_t, 145> Anzahl{};
    std::array<std::uint8_t, 145> Blockanzahl{};
    std::array<std::array<std::uint16_t, 26>, 145> Liste{};      // [slot][1..25]
    std::array<std::array<std::uint16_t, 27>, 145> Blockliste{}; // [slot][1..26]
    std::array<std::array<std::uint16_t, 26>, 145> Lehrerliste{};
    std::array<std::uint8_t, 145> Lehrerzahl{};
    TPoolProblemListe<kCurrentPoolProblems> Probleme;
    std::array<std::uint8_t, 7> FreiVormTag{};
    std::array<std::uint8_t, 7> FreiNachmTag{};
    std::array<std::uint8_t, 7> Verplant{};
    std::array<std::uint16_t, 7> FuellbarVorm{};
    std::array<std::uint16_t, 7> FuellbarNachm{};
    TSlotSet Zwang;
    TSlotSet Pflichtmenge;
    TSlotSet Moeglich; // free slots at which at least one pool unit may start
    std::array<std::int32_t, 145> Konflikte{};

private:
    int lunchStart(std::size_t day) const; // L(d)
    int lunchEnd(std::size_t day) const;   // A(d)
};

struct TKlassengruppe {
    TAuswahlMenge Klassen;
    TAuswahlMenge Einheiten;
    std::uint16_t Stunden = 0;
    std::uint16_t Klassenzahl = 0;
    std::uint16_t Partitionszahl = 0;
    TPartitionsMenge Partitionen;
};

struct TPartition {
    WordSet<7> Gruppen; // members 1..200
    TAuswahlMenge Einheiten;
    std::uint16_t MinStunden = 0;
};

struct TParallelgruppe {
    TAuswahlMenge Einheiten;
    TSlotSet Slots1;
    TSlotSet Slots2;
};

struct TPoolVbed {
    std::uint16_t Art = 0;
    std::vector<std::uint16_t> Einheiten;
};

// The step stack: levels 1..500, each one placement and the placements it forced.
inline constexpr std::size_t kMaxStufen = 500;
inline constexpr std::size_t kMaxStufenZwang = 40;   // forced placements kept per level
// The message when the stack of levels is full: what stops and how to go on.
std::string FullStackText();
inline constexpr std::size_t kMaxSchrittZwang = 50;  // forced placements of the current step
inline constexpr std::size_t kMaxSchrittmarken = 40;
inline constexpr std::size_t kMaxSetzprotokoll = 500;
inline constexpr std::size_t kMaxVerbote = 49;

struct TZwangSetzung {
    std::uint16_t Einheit = 0;
    std::uint8_t Slot = 0;
    std::int32_t Bewertung = 0;
    bool operator==(const TZwangSetzung&) const = default;
};

struct TStufe {
    std::uint16_t Klasse = 0;
    std::int32_t Einheit = 0; // 0: the level only records forced placements
    std::int32_t UndoPosition = 0;
    std::uint8_t Slot = 0;
    std::uint8_t Position = 0; // of the step among its alternatives
    std::int32_t NaechsteEinheit = 0;
    std::uint8_t NaechsterSlot = 0;
    std::int32_t Bewertung = 0;
    std::int32_t ZwangSumme = 0;
    std::uint8_t Zwangzahl = 0;
    std::array<TZwangSetzung, kMaxStufenZwang + 1> Zwang{}; // [1..Zwangzahl]
    bool operator==(const TStufe&) const = default;
};
using TStufenStapel = std::array<TStufe, kMaxStufen + 1>; // [1..500]; level 0 stays empty

// A stored placement list: a copy of the step stack with a name and its depth (-1 empty).
struct TAblauf_Speicher {
    std::string Name;
    std::int32_t Anzahl = 0;
    TStufenStapel Eintraege{};
};

// A pair of steps tried one on top of the other: the step of a level and one placed above it.
struct TSetzFolgeEintrag {
    std::uint16_t SlotUnten = 0;
    std::uint16_t SlotNeu = 0;
    std::int32_t EinheitUnten = 0;
    std::int32_t EinheitNeu = 0;
};

struct TSchrittmarke {
    std::int32_t Einheit = 0;
    std::uint8_t Slot = 0;
    std::uint8_t Marke = 0; // 1 the step's unit, 2 a forced placement
    bool ErsteStunde = false;
};

struct TSetzprotokollEintrag {
    std::int32_t Einheit = 0;
    std::uint8_t Slot = 0;
    std::uint8_t Modus = 0;
    std::int32_t Bewertung = 0;
    std::int32_t Verdraengung = 0;
    TSlotSet Moeglich;
};

// One placement of a complete run that the automatic may run again, in step order.
struct TWiederholEintrag {
    std::int16_t Slot = 0;
    std::int32_t Einheit = 0;
    bool operator==(const TWiederholEintrag&) const = default;
};
inline constexpr std::size_t kMaxWiederholEintraege = 295;

struct TZwangsliste {
    std::vector<std::pair<std::uint16_t, std::uint8_t>> Eintraege; // (unit, slot)
};

// Modes of `Tpool::PlaceForPool`.
namespace poolmodus {
inline constexpr int Schritt = 1;
inline constexpr int ZwangEinheit = 2;
inline constexpr int ZwangKlasse = 4;
inline constexpr int Freistunde = 8;
inline constexpr int Mittagspause = 16;
inline constexpr int Zwangsliste = 32;
} // namespace poolmodus

// The class query and the problem windows are hooks of the automatic services
// (automatic_services.h).

class Tpool : public PlanGridPool {
public:
    Tpool();
    ~Tpool() override;

    // Opens a pool of the units (and, for a class pool, classes). True when the unit records
    // could be built; `PoolAktiv` follows the result. The pool weighs and tests by `rules`
    // and the plan's noon bounds as they are now until it is built again.
    bool BuildPool(tdaten2& plan, const TAuswahlMenge& units, bool& problems, std::uint16_t options,
                   std::uint8_t kind, const TAuswahlMenge& classes, const AutomaticRules& rules);
    const AutomaticRules& Rules() const { return m_rules; }
    // Open from a successful BuildPool to ClosePool. The engine goes by this flag alone; it
    // passes it on to the program's `PoolAktiv`, which the plan windows read.
    bool IsOpen() const { return m_open; }
    const NoonBounds& Noon() const { return m_noon; }
    // The open pool's answer when the unit carries mark 2 or 4, else the slot test by the
    // pool's rules.
    bool CanPlaceUnitForPool(const tdaten2& plan, std::uint32_t tests, std::size_t unit, std::size_t slot) const;
    // Settings changed while the pool is open hold from here on; the caller recalculates.
    void ChangeRules(const AutomaticRules& rules) { m_rules = rules; }
    // False while an automatic run is active ("Zuerst die Automatik beenden").
    bool ClosePool();

    bool IsClassInPool(std::size_t klasse, int bits) const;
    bool IsUnitInPool(int unit, int bits) const override;
    bool IsUnitInPoolViaCoupling(int unit, int bits) const;
    bool IsUnitInPoolViaCoupling(int unit) const override { return IsUnitInPoolViaCoupling(unit, 255); }
    bool IsTeacherInPool(std::size_t teacher) const;
    std::string FormatSlotPossibilityCount(const tdaten2& plan, int klasse, int slot) const override;
    std::string ListPossibleSubjectsAtSlot(const tdaten2& plan, int klasse, int teacher, int slot) const override;
    std::size_t CollectTeacherUnitsForSlot(const tdaten2& plan, std::size_t klasse, std::size_t limit,
                                           std::vector<std::uint16_t>& units, std::size_t slot,
                                           std::size_t teacher) const;
    bool IsCliquePlacedAtSlot(std::size_t group, std::size_t slot) const;
    bool IsSlotAllowedByPartitions(std::size_t unit, std::size_t slot) const;
    void RegradeTouchedUnits();
    std::int32_t RateClassDay(std::size_t klasse, std::size_t day, std::size_t unit) const;
    void ComputeClassDayLoads();
    void AddProtocolLine(const std::string& text);
    std::size_t CountOpenPoolUnits(std::int32_t& openHours) const;

    // Adds a problem to the list when it has room; once the records are built it also raises
    // the conflict counters of the unit or the class.
    template <std::size_t N>
    void AddPoolProblemEntry(TPoolProblemListe<N>& list, int kind, std::size_t unit, std::size_t klasse,
                             std::size_t place, int value1, int value2);

    // A problem found outside the records (a teacher's free days while placing: kind 18).
    void NoteProblem(int kind, std::size_t unit, std::size_t klasse, std::size_t place);

    // Keeping the pool current after a change of the plan.
    void NotePlanChange(std::size_t placedUnit, std::size_t removedUnit, int problemMask, bool& problems,
                        bool broadcast, std::size_t removedSlot, std::size_t placedSlot);
    void UpdateAfterPlanChange(const TAuswahlMenge& placed, const TAuswahlMenge& removed, int problemMask,
                               bool& problems, bool broadcast, const TAuswahlMenge& extraClasses,
                               const TSlotSet& removedSlots, const TSlotSet& placedSlots);
    // Undo of the newest action while the pool is open, then the pool follows the plan.
    void UndoStepAndRefresh(tdaten2& plan, std::uint16_t klasse);
    void UpdateUnitRecord(std::size_t unit, int mode, bool& problems, TAuswahlMenge& classes);
    void UpdateClassRecord(std::size_t klasse, int mode, bool& problems);
    void BuildUrgentList();

    // Step choice: the n-th alternative for the class (kind 0) or the most urgent unit.
    bool SelectNextPlacement(std::uint16_t& klasse, std::uint16_t& unit, std::size_t n, std::uint8_t& slot);
    void ProposeNextPlacement(std::uint16_t klasse);

    // Problems of the records and of the pool in the window "Probleme beim Setzen" (during a
    // run only logged); the user may store them so that they are not shown again.
    void ShowPlacementProblems();
    void ShowStoredProblems();
    void StoreProblem(const TPoolProblem& entry);
    bool IsProblemStored(const TPoolProblem& entry) const;
    void LogCurrentProblems();
    // With always, also when the protocol is off.
    void AppendProblemProtocol(const std::vector<std::string>& texts, bool always = false);

    // Steps, the step stack and backtracking.
    // Places the unit's block (unit > 0) or the special hour 2 or 13 (unit -2, -13) for the
    // pool; the number of periods placed, 0 on failure.
    int PlaceForPool(std::uint16_t klasse, int unit, int mode, bool withoutTest, std::size_t slot);
    bool PlaceAsAutomaticStep(std::uint16_t klasse, int unit, std::size_t slot);
    // A step of the automatic's search result: the unit's block at the slot as a level of its
    // own, without forced placements and without updating the records (the caller recalculates
    // once at the end). A full stack first commits its lowest level.
    bool PlaceCompletionStep(std::uint16_t klasse, int unit, std::size_t slot);
    // The lowest level leaves the stack; its placements stay in the plan. The undo ring keeps
    // only the newest records, so the oldest levels of a long run could not be taken back anyway.
    void CommitLowestLevel();
    // False when the stack is full (500 levels).
    bool PushStep(std::uint16_t klasse, std::int32_t unit, std::uint8_t nextSlot, std::int32_t nextUnit,
                  std::uint8_t slot, std::uint8_t position, std::int32_t undoPosition);
    std::size_t FindNextAlternative(std::uint16_t klasse, std::int32_t unit, std::int32_t& nextUnit,
                                    std::uint8_t& nextSlot, std::size_t slot) const;
    // Mode 0: the next alternative at the same level; -1: one level back first.
    bool Backtrack(int mode);
    bool IsPoolComplete(std::uint16_t klasse) const;
    // Takes back every placement since the undo mark and drops the levels above `level`; false
    // when the undo ring no longer reached the mark.
    bool TakeBackTo(std::int32_t mark, std::size_t level);
    // Takes back the levels above `level`, each level's placements with it.
    void TakeBackToLevel(std::size_t level);
    // Takes back every placement of the automatic run: its levels on the stack and those the
    // stack committed.
    void TakeBackRun();
    // Puts a level on top of the stack as it stands (a recalled list); false when full.
    bool RestoreLevel(const TStufe& entry);
    // The first replay entry whose unit the pool still allows at its slot.
    bool TakeProposalFromList(std::uint8_t& slot, std::uint16_t& unit) const;
    // Undoes back to the mark (asking unless told not to) and proposes for the class.
    void ResetPlacements(std::int32_t mark, bool withoutQuestion, std::uint16_t klasse);
    void BanUnitAtSlot(int unit, std::size_t slot, bool recalculate, bool ask);
    // Lifts a ban of a pool unit (reached through its coupling); the caller recalculates.
    void RemoveBan(int unit, std::size_t slot);
    void RemoveAllBans();
    void CollectBans();
    void LogPlacement(int unit, std::size_t slot, int mode);
    std::string FormatPlacementLog(std::size_t number) const;
    void KeepBestSequence();
    // Hours a stack places: each level's pool unit and forced pool units by block size, plus
    // each level's number of forced placements.
    std::int32_t CountStackPlacements(const TStufenStapel& stack, std::int32_t depth) const;

    // Pairs of steps already tried at a level (in either order).
    void AddSequenceEntry(std::size_t level, std::uint16_t slotBelow, std::int32_t newUnit, std::int32_t unitBelow,
                          std::uint16_t newSlot);
    void ClearSequenceLevel(std::size_t level);
    bool IsSequenceEntryKnown(std::size_t level, std::uint16_t slotBelow, std::int32_t newUnit,
                              std::int32_t unitBelow, std::uint16_t newSlot) const;
    std::string FormatSequenceEntry(std::size_t level, std::size_t index) const;

    // Forced placements after a step and on request.
    bool ApplyForcedPlacements();
    bool ApplyForcedPlacementsOnce(TAuswahlMenge& forcedUnits, TAuswahlMenge& changedClasses, bool& placed,
                                   TSlotSet& changedSlots);
    bool ExecuteForcedList(bool& placed, TSlotSet& changedSlots, TAuswahlMenge& forcedUnits, TZwangsliste& list);
    bool CanForcePlacement(std::size_t klasse, std::size_t unit, const TAuswahlMenge& forcedUnits,
                           std::size_t slot);
    void CollectConditionForcings(std::size_t unit, std::size_t slot);
    void ApplyConditionForcings(std::size_t unit, std::size_t slot, TSlotSet& changedSlots,
                                TAuswahlMenge& forcedUnits);
    void CollectAdjacencyForcings(std::size_t unit, std::size_t slot);
    void ApplyAdjacencyForcings(std::size_t unit, std::size_t slot, TSlotSet& changedSlots,
                                TAuswahlMenge& forcedUnits);

    // Undo marks and the run state the automatic keeps in the engine.
    std::int32_t PoolStartMark() const { return m_undoStart; }
    std::int32_t AutomaticStartMark() const { return m_undoAutomatik; }
    std::int32_t RestMark() const { return m_undoRest; }
    void SetAutomaticStartMark(std::int32_t mark) { m_undoAutomatik = mark; }
    void SetRestMark(std::int32_t mark) { m_undoRest = mark; }
    std::uint16_t RunMark() const { return m_laufmarke; }
    std::uint16_t StartLevel() const { return m_startstufe; }
    void SetRunMark(std::uint16_t level) { m_laufmarke = level; }
    void SetStartLevel(std::uint16_t level) { m_startstufe = level; }
    std::uint16_t StackDepth() const { return m_stapeltiefe; }
    const TStufe& StackEntry(std::size_t level) const { return m_stapel[level]; }
    TStufe& StackEntry(std::size_t level) { return m_stapel[level]; }
    const TStufenStapel& Stack() const { return m_stapel; }
    std::size_t CurrentStepForcedCount() const { return m_schrittZwangZahl; }
    const TZwangSetzung& CurrentStepForced(std::size_t n) const { return m_schrittZwang[n]; }
    std::size_t StepMarkCount() const { return m_schrittmarkenZahl; }
    const std::vector<std::string>& ProblemProtocol() const { return m_problemprotokoll; }
    void ClearProblemProtocol() { m_problemprotokoll.clear(); }
    const std::vector<std::string>& SequenceProtocol() const { return m_ablaufprotokoll; }
    // The levels a full stack committed, oldest first; their placements stay in the plan.
    const std::vector<std::pair<TStufe, bool>>& CommittedLevels() const { return m_festgeschrieben; }
    void ClearSequenceProtocol() { m_ablaufprotokoll.clear(); }
    std::size_t PlacementLogCount() const { return m_setzprotokoll.size(); }
    const std::vector<std::pair<std::uint16_t, std::uint8_t>>& BanList() const { return m_verbote; }
    TAblauf_Speicher* EmergencyList() const { return m_notfallliste; }
    void SetEmergencyList(TAblauf_Speicher* list) { m_notfallliste = list; }
    // Steps placed and backtracks taken since the counters were last cleared.
    std::size_t StepCount() const { return m_schrittzaehler; }
    std::size_t BacktrackCount() const { return m_rueckzaehler; }
    void ClearCounters() { m_schrittzaehler = m_rueckzaehler = 0; }
    // While set, a class pool takes its next step from the replay list.
    bool ReplaySwitch = false;
    std::vector<TWiederholEintrag> ReplayList;

    // What the plan grids ask (PlanGridPool).
    int Kind() const override { return m_art; }
    bool IsSlotAllowedForPoolUnit(int unit, int slot) const override;
    bool IsCombinatorialProblem(int unit, int slot) const override;
    bool IsSlotPossibleForUnit(int unit, int slot) const override;
    int FindSlotIndex(int unit, int slot) const override;
    int SlotPossibilityCount(int unit, int slot) const override;
    int GetLastStepMark(int unit, int slot) const override;
    bool PlaceAsStep(int klasse, int unit, int slot) override;
    void NotePlanChange(int removedUnit, int placedUnit, int newSlot, int oldSlot) override;
    void RecalculatePossibilities() override;
    void ClearStepStack() override;
    const TAuswahlMenge& Units() const override { return m_gepoolteEinheiten; }
    bool HasClassRecord(int klasse) const override;
    int PossibleUnitCount(int klasse, int slot) const override;
    int PossibleUnitAt(int klasse, int slot, int i) const override;
    // The hours the last step placed, from its step marks: state 1 the step's unit, 2 forced.
    std::vector<Placing> Placings() const override;

    // Read access for the windows, the tests and the benchmarks.
    tdaten2* Plan() const { return m_plan; }
    TUeRec* UnitRecord(std::size_t unit) const;
    TKlRec* ClassRecord(std::size_t klasse) const;
    std::size_t UnitRecordCount() const { return m_ueZahl; }
    std::size_t ClassRecordCount() const { return m_klZahl; }
    std::size_t ChosenClassCount() const { return m_gewaehlteKlassenZahl; }
    const TAuswahlMenge& ChosenClasses() const { return m_gewaehlteKlassen; }
    const TAuswahlMenge& ChosenUnits() const { return m_gewaehlteEinheiten; }
    const TAuswahlMenge& PooledUnits() const { return m_gepoolteEinheiten; }
    std::size_t PartitionCount() const { return m_partitionen.size(); }
    // More than 500 partitions (or a search too long): none are kept.
    bool PartitionSearchCut() const { return m_partitionenAbgebrochen; }
    std::size_t ClassGroupCount() const { return m_gruppen.size(); }
    const TKlassengruppe& ClassGroup(std::size_t n) const { return m_gruppen[n - 1]; }
    const TPartition& Partition(std::size_t n) const { return m_partitionen[n - 1]; }
    const TPartitionsMenge& SlotPartitions(std::size_t slot) const { return m_slotPartitionen[slot]; }
    std::uint16_t SlotLessonCount(std::size_t slot) const { return m_slotKlassenBelegt[slot]; }
    const std::array<std::uint16_t, 201>& UrgentList() const { return m_dringend; }
    std::uint16_t ProposedUnit() const { return m_vorschlagEinheit; }
    std::uint8_t ProposedSlot() const { return m_vorschlagSlot; }
    const std::vector<TParallelgruppe>& ParallelGroups() const { return m_parallelgruppen; }
    const TPoolProblemListe<kCurrentPoolProblems>& CurrentProblems() const { return m_probleme; }
    TPoolProblemListe<kStoredPoolProblems>& StoredProblems() { return m_gespeicherteProbleme; }
    const std::vector<std::string>& UpdateProtocol() const { return m_aktualisierungsprotokoll; }
    bool UnitRecordsBuilt() const { return m_ueStatistik; }
    std::uint16_t HoursAfterPool(std::size_t klasse) const { return klasse <= 400 ? m_stundenNachPool[klasse] : 0; }
    bool ClassRecordsBuilt() const { return m_klStatistik; }

    std::uint8_t Automatikzustand = 0; // 0 no automatic run; the run window sets the others
    bool Protokoll = false;

private:
    bool CreateUnitRecords(TAuswahlMenge& units, const TAuswahlMenge& classes, bool& problems, std::uint16_t options);
    void SumClassPoolHours();
    bool CreateClassRecords(const TAuswahlMenge& units, TAuswahlMenge classes, bool& problems, std::uint16_t options);
    void FindRelatedUnits();
    void BuildConditionLists();
    void ComputeUnitSlotWishes();
    void BuildParallelGroups();
    void BuildClassPartitions(const TAuswahlMenge& classes);
    void ComputeSlotPartitions();
    bool NarrowSlotPartitions();
    void ApplyDayConditions();
    void RefreshUnitRecords(bool& problems);
    void RefreshClassRecords(bool& problems);
    void FreeUnitRecords();
    void FreeClassRecords();
    void ReviewTeacherFreeDays();
    void ClearStepMarks() { m_schrittmarkenZahl = 0; }
    void RecordStepMarks(int unit, std::size_t slot, int mode, int block);
    void RecordForced(std::size_t unit, std::size_t slot, TAuswahlMenge& forcedUnits);
    void ClearClassForcedSlots(std::size_t unit, std::size_t slot);
    bool ApplyLunchBreaks();
    bool StepOnTop(std::uint16_t klasse, int unit, std::size_t slot, bool automatic);
    bool StepBackOneLevel(int& mode, std::size_t p, std::size_t count, const char* backLine,
                          std::size_t& alternative);
    // The level's placements that still stand go out of the plan, with removal records.
    void TakeOutLevelPlacements(const TStufe& level);
    // The committed levels' placements: those of the automatic run, or all of them.
    void TakeOutCommittedLevels(bool runOnly);
    bool BacktrackClassPool(int mode);
    bool BacktrackUnitPool(int mode);
    std::size_t leadUnit(std::size_t unit) const;
    bool isChosenUnit(std::size_t unit) const;

    friend class TUeRec;
    friend class TKlRec;

    tdaten2* m_plan = nullptr;
    TAuswahlMenge m_beruehrt;
    TPoolProblemListe<kStoredPoolProblems> m_gespeicherteProbleme;
    TAuswahlMenge m_gewaehlteKlassen;
    bool m_ueStatistik = false;
    bool m_klStatistik = false;
    std::uint16_t m_gewaehlteKlassenZahl = 0;
    std::int32_t m_undoStart = 0;
    std::int32_t m_undoAutomatik = 0;
    std::int32_t m_undoRest = 0;
    TPoolProblemListe<kCurrentPoolProblems> m_probleme;
    std::uint8_t m_art = 0;
    TAuswahlMenge m_gewaehlteEinheiten;
    TAuswahlMenge m_gepoolteEinheiten;
    std::vector<std::unique_ptr<TKlRec>> m_klassen; // by class number; empty without class list
    std::vector<std::unique_ptr<TUeRec>> m_einheiten; // by base unit number; empty without unit list
    bool m_klassenListe = false;
    bool m_einheitenListe = false;
    std::array<std::uint16_t, 201> m_dringend{}; // [1..200]
    std::vector<std::string> m_aktualisierungsprotokoll;
    std::vector<std::string> m_problemprotokoll;
    std::vector<std::string> m_ablaufprotokoll;
    std::uint16_t m_klZahl = 0;
    std::uint16_t m_ueZahl = 0;
    std::uint16_t m_schrittmarkenZahl = 0;
    std::array<TSchrittmarke, kMaxSchrittmarken + 1> m_schrittmarken{};
    std::uint16_t m_vorschlagEinheit = 0;
    std::uint8_t m_vorschlagSlot = 0;
    std::uint16_t m_stapeltiefe = 0;
    TStufenStapel m_stapel{};
    // Levels the full stack committed, oldest first, and whether each belonged to the run.
    std::vector<std::pair<TStufe, bool>> m_festgeschrieben;
    std::array<std::vector<TSetzFolgeEintrag>, kMaxStufen + 1> m_setzfolge;
    std::uint16_t m_laufmarke = 0;
    std::uint16_t m_startstufe = 0;
    std::uint8_t m_schrittZwangZahl = 0;
    std::array<TZwangSetzung, kMaxSchrittZwang + 1> m_schrittZwang{};
    std::vector<TSetzprotokollEintrag> m_setzprotokoll;
    std::vector<std::pair<std::uint16_t, std::uint8_t>> m_verbote;
    TZwangsliste m_zwangBedingungen;
    TZwangsliste m_zwangTagescodes;
    TAblauf_Speicher* m_notfallliste = nullptr;
    std::size_t m_schrittzaehler = 0;
    std::size_t m_rueckzaehler = 0;
    std::array<std::array<std::int32_t, 7>, 401> m_klassentage{};
    std::vector<TKlassengruppe> m_gruppen;
    std::vector<TPartition> m_partitionen;
    bool m_partitionenAbgebrochen = false;
    std::array<TPartitionsMenge, 145> m_slotPartitionen{};
    std::array<TAuswahlMenge, 145> m_slotEinheiten{};
    std::array<std::uint16_t, 145> m_slotKlassenBelegt{};
    std::vector<TPoolVbed> m_bedingungen;
    std::vector<TParallelgruppe> m_parallelgruppen;
    std::vector<TZwangseintrag> m_zwangsfolgen; // reused by the ratings, never shrunk
    std::array<TUeRec*, 2048> m_klassenEinheitenPuffer{};
    std::array<std::uint16_t, 401> m_stundenNachPool{}; // per class: placed hours plus the pool's open hours
    AutomaticRules m_rules; // of the pool being built or open
    NoonBounds m_noon;      // of the plan when the pool was built
    bool m_open = false;
};

// The engine while the program runs is `automaticServices().Pool`.

// Before a new pool: true when none is open; otherwise asks whether to drop it.
bool ConfirmDiscardPool();
// Units that could go to the slot for a class (1), teacher (2) or the pool's chosen units (4).
// list[0] gets the count.
void ListPossibleUnitsAtSlot(const tdaten2& plan, int kind, std::size_t entity, std::size_t limit,
                             std::vector<std::uint16_t>& list, std::size_t& extra, bool strict, std::size_t slot);
bool HasCollidingUnitInSet(const tdaten2& plan, std::size_t unit, const TAuswahlMenge& set);
// Slots from the earliest period that may stay free to each day's last morning period.
void BuildEdgeSlotSet(const tdaten2& plan, std::size_t firstFreePeriod);
const TSlotSet& EdgeSlots();
void RecountClassAfternoons(const tdaten2& plan, std::size_t klasse);
void RecountTeacherAfternoons(const tdaten2& plan, std::size_t teacher);
void RecountAllTeacherAfternoons(const tdaten2& plan);
bool ClassMayUseAfternoon(const tdaten2& plan, std::size_t klasse, std::size_t day);
bool TeacherMayUseAfternoon(const tdaten2& plan, std::size_t teacher, std::size_t day);
bool RingMayUseAfternoon(const tdaten2& plan, std::size_t unit, std::size_t day);
// With `rateTeachers` every teacher's plan rating is computed, else set to 0.
void PreparePoolTeacherData(tdaten2& plan, bool rateTeachers, const ProgramSettings& settings);
void ResetTimingCounters();

// Installs the engine as the placing layer's hooks (removed lessons, free-day problems); the
// program start calls it once with the engine it created, the shutdown with nullptr. The
// window layer sets the plan grids' `GridPool` itself.
void InstallPoolEngine(Tpool* engine);

} // namespace korva
