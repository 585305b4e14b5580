#pragma once
// The slot test: which conditions would be broken if a lesson unit (with every unit of its
// coupling ring) were placed with its first period at a slot. It reads the plan and changes
// nothing. Every plan grid marks possible slots with it, placing and the searches call it for
// every candidate, so it must stay cheap: no allocation, and with stopAtFirst it returns at the
// first problem.

#include "plandata/auswahlmenge.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace korva {

struct ProgramSettings;
struct tdaten2;

// Which tests run. The tests of placing by hand are `SetzTests`, those of the pool `PoolSetzTests`.
using TSetzTestFlags = std::uint32_t;
// What would be broken; 0 = possible, all bits (-1) = invalid call.
using TSetzProbleme = std::uint64_t;

inline constexpr TSetzProbleme kInvalidSlotTest = ~TSetzProbleme{0};

// Test bits, and the problem bits of the same value.
namespace SetzTest {
inline constexpr std::uint32_t Klassen = 0x1;             // classes free
inline constexpr std::uint32_t Lehrer = 0x2;              // teachers free
inline constexpr std::uint32_t Raeume = 0x4;              // rooms can be found
inline constexpr std::uint32_t Zeitvorgabe = 0x8;         // the unit's time setting
inline constexpr std::uint32_t StundenProTag = 0x10;      // hours per day
inline constexpr std::uint32_t Doppelstundeneinheiten = 0x20;
inline constexpr std::uint32_t GetrennteDoppel = 0x100;   // separated double periods
inline constexpr std::uint32_t Block = 0x200;             // block properties (always tested)
inline constexpr std::uint32_t DoppelUeberPause = 0x400;  // a double over a break
inline constexpr std::uint32_t DoppelVormittagsende = 0x800; // double in the last two morning periods
inline constexpr std::uint32_t ZuvieleDoppel = 0x1000;
inline constexpr std::uint32_t Ausschlussfaecher = 0x2000; // mutually exclusive subjects
inline constexpr std::uint32_t Wochenstunden = 0x4000;    // weekly hours not exceeded
inline constexpr std::uint32_t FreieTage = 0x10000;       // fixed free days of the teachers
inline constexpr std::uint32_t ZuwenigDoppel = 0x20000;
inline constexpr std::uint32_t PseudoBelegt = 0x40000;    // pseudo lessons occupy a class
inline constexpr std::uint32_t Bedingungen = 0x200000;    // conditions between units
inline constexpr std::uint32_t Folgetage = 0x800000;      // consecutive-days rule
inline constexpr std::uint32_t EinTag = 0x4000000;        // all hours on one day
} // namespace SetzTest

// Problem bits without a test bit of their own.
namespace SetzProblem {
inline constexpr TSetzProbleme Schueler = 0x80000;        // pupil collision
inline constexpr TSetzProbleme Lage = 0x100000;           // building locations
inline constexpr TSetzProbleme EinzelDoppel = 0x400000;   // single/double setting of a class
inline constexpr TSetzProbleme Echtzeit = 0x8000000;      // real-time overlap (with 0x2)
// Room problems of one problem entry.
inline constexpr TSetzProbleme FixraumBelegt = 0x1000000;
inline constexpr TSetzProbleme LehrerraumBelegt = 0x2000000;
inline constexpr TSetzProbleme FreierRaumZuKlein = 0x10000000;
inline constexpr TSetzProbleme GruppeZuKlein = 0x20000000;
inline constexpr TSetzProbleme KeinFachraum = 0x40000000;
inline constexpr TSetzProbleme KeinLehrerraum = 0x80000000;
inline constexpr TSetzProbleme StammraumBelegt = TSetzProbleme{0x1} << 32;
inline constexpr TSetzProbleme Folgetag = TSetzProbleme{0x2} << 32; // after a long afternoon
inline constexpr TSetzProbleme KeinEinheitlicherRaum = TSetzProbleme{0x100} << 32;
} // namespace SetzProblem

// One problem entry: a lesson unit (one per distinct teacher of the ring) and its problems.
struct TProblemEintrag {
    std::int64_t Einheit = 0;
    TSetzProbleme Probleme = 0;
    bool operator==(const TProblemEintrag&) const = default;
};
using TDynIntArr2 = std::vector<TProblemEintrag>;

// The involved classes, teachers and pupils of one slot test, and the room problems per teacher.
struct TProblemFeld {
    TDynIntArr2 Eintraege; // filled only by the room test
    TAuswahlMenge Klassen;
    TAuswahlMenge Lehrer;
    TAuswahlMenge Weitere; // cleared, not filled
    TAuswahlMenge Schueler;
};

// The problems of placing the unit with its first period at the slot, under the settings given
// (repeated placing, pupil collisions, rooms, building locations). With stopAtFirst the result
// holds the bits found up to the first problem. replacingClassEntry: the pupil test of course
// and pseudo classes leaves out the lesson the class now has at the slot.
TSetzProbleme TestUnitAtSlot(const tdaten2& plan, bool stopAtFirst, TSetzTestFlags tests, std::int32_t unit,
                             std::uint8_t slot, TProblemFeld& feld, bool replacingClassEntry,
                             const ProgramSettings& settings);
// TestUnitAtSlot for callers that pass plain numbers, such as the plan views' slot-test
// service: complete 0 stops at the first problem; -1 for a slot outside 0..255.
std::int64_t SlotTestProblems(const tdaten2& plan, int complete, std::uint32_t tests, int unit, int slot,
                              const ProgramSettings& settings);
// TestUnitAtSlot with stopAtFirst; true when nothing is in the way.
bool CanPlaceUnitAtSlot(const tdaten2& plan, TSetzTestFlags tests, std::int32_t unit, std::uint8_t slot,
                        const ProgramSettings& settings);
// The unit's condition alone, tested when its weight is at least minimumWeight (the slot test
// passes 3).
bool CheckUnitConditionAtSlot(const tdaten2& plan, TSetzTestFlags tests, std::int32_t unit, int minimumWeight,
                              std::uint8_t slot, const ProgramSettings& settings);
// The consecutive-days rule of the unit for a placement on the day.
bool CheckConsecutiveDays(const tdaten2& plan, std::size_t unit, std::size_t day);
// Hours per day, double periods and exclusive subjects on the slot's day.
TSetzProbleme TestUnitDayRules(const tdaten2& plan, bool stopAtFirst, TSetzTestFlags tests, std::size_t unit,
                               std::size_t slot, const ProgramSettings& settings);

} // namespace korva
