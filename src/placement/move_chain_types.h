#pragma once
// The records of the move-chain search: a link (one lesson moved from one slot to another), a
// node (a partial chain with its bookkeeping and cost), a displaced special entry, the room
// results of a chain written into the plan, and the settings record that steers the search.
// Nodes are plain values without owned memory: the store copies them whole, so a search never
// allocates once its store exists.

#include "plandata/auswahlmenge.h"
#include "plandata/tdaten2.h"

#include <array>
#include <cstdint>
#include <type_traits>

namespace korva {

inline constexpr std::size_t kChainMaxLinks = 30;
inline constexpr std::size_t kChainMaxGaps = 60;
inline constexpr std::size_t kChainMaxTeachers = 30;
inline constexpr std::size_t kChainMaxSpecials = 40;
inline constexpr std::size_t kChainMaxUnits = 30;
inline constexpr std::size_t kChainMaxRingUnits = 20;
inline constexpr std::size_t kChainStoreMax = 3000;
inline constexpr std::int32_t kChainDiscarded = 2147483647;

// Room codes of a link's new room when no room could be found.
inline constexpr std::int32_t kChainNoSubjectRoom = -1; // "FR"
inline constexpr std::int32_t kChainNoClassRoom = -2;   // "oR"
inline constexpr std::int32_t kChainFixedRoomTaken = -3; // "UE-R"
inline constexpr std::int32_t kChainTeacherRoomTaken = -4; // "LR"

struct TKettenglied {
    std::uint8_t from = 0;  // 0: the lesson was not placed (first link only)
    std::uint8_t to = 0;    // 0: not placed yet
    std::uint8_t from2 = 0; // second hour of a double
    std::uint8_t to2 = 0;
    std::int32_t unit = 0;  // stands for its whole coupling ring
    bool operator==(const TKettenglied&) const = default;
};

struct TKettenLuecke {
    std::int16_t klasse = 0;
    std::uint8_t slot = 0;
};

struct TKettenLehrer {
    std::int32_t teacher = 0;
    std::int32_t rating = 0; // the teacher's plan rating with the chain
};

// Kinds of a displaced special entry.
inline constexpr std::uint8_t kChainSpecialTeacher = 2;
inline constexpr std::uint8_t kChainSpecialDuty = 8;

struct TKettenSonderEintrag {
    std::int32_t cell = 0;     // the special-hour code that stood in the teacher's plan
    std::int16_t teacher = 0;
    std::int16_t duty = 0;     // a supervision held during the slot, 0 none
    std::int16_t room = 0;     // the teacher's first room there, 0 none
    std::uint8_t slot = 0;
    std::uint8_t kind = 0;
    TRaumliste rooms;          // the teacher's room entry at the slot
    TRaumbelegung occupation;  // the room's occupancy entry, when a room was recorded
};

struct TKettenEinheit {
    std::int32_t unit = 0;
    std::int16_t flagsBefore = 0;
    std::int16_t flagsAfter = 0;
    std::int16_t teacherCount = 0; // distinct teachers of the coupling
};

struct TKettenknoten {
    std::int32_t serial = 0;
    std::uint8_t teacherCount = 0;
    std::uint8_t gapCount = 0;
    std::uint8_t placed = 0; // links 1..placed have a to-slot
    std::uint8_t links = 0;
    std::uint8_t specialCount = 0;
    std::uint8_t unitCount = 0;
    std::int32_t cost = 0;
    std::array<TKettenglied, kChainMaxLinks + 1> link{};          // [1..30]
    std::array<TKettenLuecke, kChainMaxGaps + 1> gaps{};          // [1..60]
    std::array<TKettenLehrer, kChainMaxTeachers + 1> teachers{};  // [1..30]
    std::array<TKettenSonderEintrag, kChainMaxSpecials + 1> specials{}; // [1..40]
    std::array<TKettenEinheit, kChainMaxUnits + 1> units{};       // [1..30]
    std::int32_t teacherTerm = 0;
    std::int32_t distributionTerm = 0;
    std::int32_t openTerm = 0;
    std::uint8_t saved = 0;

    bool finished() const { return placed == links; }
};
static_assert(std::is_trivially_copyable_v<TKettenknoten>);

// What writing one link into the plan with rooms changed, per unit of its coupling ring (ring
// order, index 1..20), so that it can be taken out again exactly.
struct TKettenRaumBlock {
    std::uint8_t fromCount = 0;  // entries 1..fromCount hold the teachers left at the from-slot
    std::uint8_t from2Count = 0;
    std::uint8_t toCount = 0;
    std::uint8_t to2Count = 0;
    std::array<std::int16_t, kChainMaxRingUnits + 1> teacherFrom{};
    std::array<std::int16_t, kChainMaxRingUnits + 1> teacherFrom2{};
    std::array<std::int16_t, kChainMaxRingUnits + 1> teacherTo{};
    std::array<std::int16_t, kChainMaxRingUnits + 1> teacherTo2{};
    std::array<std::int32_t, kChainMaxRingUnits + 1> oldRoom{};
    std::array<std::int32_t, kChainMaxRingUnits + 1> oldRoom2{};
    std::array<std::int32_t, kChainMaxRingUnits + 1> newRoom{};  // a room, 0 none needed, or a code
    std::array<std::int32_t, kChainMaxRingUnits + 1> newRoom2{};
    std::array<TRaumliste, kChainMaxRingUnits + 1> roomsFrom{};
    std::array<TRaumliste, kChainMaxRingUnits + 1> roomsFrom2{};
    std::array<TRaumliste, kChainMaxRingUnits + 1> roomsTo{};
    std::array<TRaumliste, kChainMaxRingUnits + 1> roomsTo2{};
    std::array<TRaumbelegung, kChainMaxRingUnits + 1> occFrom{};
    std::array<TRaumbelegung, kChainMaxRingUnits + 1> occFrom2{};
    std::array<TRaumbelegung, kChainMaxRingUnits + 1> occTo{};
    std::array<TRaumbelegung, kChainMaxRingUnits + 1> occTo2{};
    // The class entries at the from-slots: each class gets its own unit of the coupling back.
    std::uint8_t classFromCount = 0;
    std::uint8_t classFrom2Count = 0;
    std::array<std::uint16_t, kChainMaxRingUnits + 1> classFrom{};
    std::array<std::int16_t, kChainMaxRingUnits + 1> classUnitFrom{};
    std::array<std::uint16_t, kChainMaxRingUnits + 1> classFrom2{};
    std::array<std::int16_t, kChainMaxRingUnits + 1> classUnitFrom2{};
};

struct TKettenRaumErgebnis {
    std::array<TKettenRaumBlock, kChainMaxLinks + 1> block{}; // [1..30]
    // Where the chain's changes begin in the search's change journal.
    std::size_t journalMark = 0;
    bool applied = false;
};

// The settings of the move-chain search; saved and restored as a whole by its callers.
// The settings of the move-chain search; saved and restored as a whole by its callers. The
// start values are those the move-search dialog starts with.
struct TVerschiebeParameter {
    std::int32_t LPlanGrenze = 80;
    std::int32_t LPlanAend = 30;
    std::uint8_t VBewMin = 3;
    std::uint8_t MaxStufen = 16;
    std::int32_t Suchzeit = 5000;
    std::uint8_t LPlanGewicht = 5;
    std::uint8_t VBewGewicht = 5;
    std::uint8_t KurzGewicht = 5;
    std::uint8_t SchnellGewicht = 5;
    std::uint8_t KStartFrei = 0;
    std::uint8_t LStartFrei = 1;
    std::uint8_t NurVormittag = 0;
    std::uint8_t StartSperren = 1;
    std::uint8_t ZweiTage = 0;
    std::uint8_t DoppelZahl = 1;
    std::uint8_t DoppelGetrennt = 0;
    std::uint8_t NachmittagVerbot = 0;
    std::uint8_t AuchDoppel = 0;
    std::uint8_t LueckenErlaubt = 0;
    std::uint8_t BedingungenPruefen = 0;
    std::uint8_t WegePruefen = 1;
    std::uint8_t FixraumFehlerErlaubt = 0;
    std::uint8_t FachraumFehlerErlaubt = 0;
    std::uint8_t LehrerraumFehlerErlaubt = 0;
    std::uint8_t NurLPlanVerbesserung = 0;
    std::uint8_t NurFachraeume = 1;
    TAuswahlMenge VerschiebbareSonderstunden{}; // member n+1: special hour n
    TAuswahlMenge ErlaubteKlassen{};
    bool operator==(const TVerschiebeParameter&) const = default;
};

// A ban of one move, or a fixed leading link: unit (by coupling), from-slot (0 any), to-slot.
struct TKettenVerbot {
    std::int32_t unit = 0;
    std::uint8_t from = 0;
    std::uint8_t to = 0;
};

} // namespace korva
