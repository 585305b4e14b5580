#pragma once
// Coupling rings: the lesson units of one coupling carry the same coupling number and are linked
// in a ring through `Ringnachfolger`; placing, removing and testing act on the whole ring. Also
// the order with one lead unit per coupling, deleting and naming couplings, comparing the unit
// settings within a coupling, the coupling summary, and the colour and kind of a coupling.

#include "plandata/auswahlmenge.h"
#include "plandata/tdaten2.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace korva {

struct ProgramSettings;

// Calls visit(unit) for every unit of the unit's ring, starting with the unit itself; a visitor
// that returns bool stops the walk by returning false. A broken ring (a successor outside the
// table, or a ring that does not come back) ends after at most `EinheitenZahl` units.
template <class Visit>
void ForEachRingUnit(const tdaten2& plan, std::size_t unit, Visit&& visit)
{
    if (!plan.unit(unit))
        return;
    std::size_t u = unit;
    for (std::size_t steps = 0; steps < plan.EinheitenZahl; ++steps) {
        if constexpr (std::is_same_v<std::invoke_result_t<Visit&, std::size_t>, bool>) {
            if (!visit(u))
                return;
        } else {
            visit(u);
        }
        const std::size_t next = plan.unit(u)->Ringnachfolger;
        if (next == unit || !plan.unit(next))
            return;
        u = next;
    }
}

// The unit's coupling number; 0 for an uncoupled or invalid unit and for a number beyond
// `KopplungenZahl`.
std::uint16_t CouplingOfUnit(const tdaten2& plan, std::size_t unit);

bool AreInSameCoupling(const tdaten2& plan, std::size_t a, std::size_t b);
bool DoesRingContainClass(const tdaten2& plan, std::size_t klasse, std::size_t unit);
bool DoesRingContainTeacher(const tdaten2& plan, std::size_t teacher, std::size_t unit);
// First unit of the ring, from the unit itself on, numbered at most `LeiteinheitenZahl`; the
// unit itself when there is none; 0 for an invalid unit.
std::size_t FindCouplingLeadUnit(const tdaten2& plan, std::size_t unit);
// What the plan tests count a unit's lessons under, so that a ring counts once: its coupling
// (above 10000) for a unit inside a ring, else the unit itself.
std::size_t RingCountKey(const tdaten2& plan, std::size_t unit);

// Renumbers the units so that 1..`LeiteinheitenZahl` are the uncoupled units and the first
// unit of every coupling.
void ReorderUnitsByCoupling(tdaten2& plan);
// Exchanges the numbers of units i and j with every ring link, supervised-lesson partner,
// condition and plan entry that names them. Refuses ("Gleich") two units of one coupling.
bool SwapUnits(tdaten2& plan, std::size_t i, std::size_t j);

std::string GetCouplingName(const tdaten2& plan, std::size_t coupling);
void SetCouplingName(tdaten2& plan, std::size_t coupling, std::string_view text);
// Mode 1: "p1", "p2", ... "k1", ...; mode 2: subject, year digit and number ("Ma11"); the
// first identifier no coupling has; "" when none is left or for another mode.
std::string GenerateCouplingName(const tdaten2& plan, std::size_t unit, int mode);
bool AssignGeneratedCouplingName(tdaten2& plan, int mode, std::size_t coupling, std::size_t unit);

// Deletes coupling n, moving the last coupling into its number. Units still carrying n are
// taken out of their ring first.
void DeleteCoupling(tdaten2& plan, std::size_t coupling);
// Deletes every coupling with fewer than two units.
void RemoveUnusedCouplings(tdaten2& plan);

// Differences of unit settings, compared with the first member and pairwise.
namespace SettingDifference {
inline constexpr std::uint16_t MinDoppelstunden = 0x0001;
inline constexpr std::uint16_t MaxDoppelstunden = 0x0002;
inline constexpr std::uint16_t Setzflags = 0x0004;
inline constexpr std::uint16_t Blockgroesse = 0x0008;
inline constexpr std::uint16_t TeacherDeputatFlag = 0x0100;
inline constexpr std::uint16_t ClassDeputatFlag = 0x0200;
inline constexpr std::uint16_t SameTeacherAndClass = 0x0400;
inline constexpr std::uint16_t Zeitvorgabe = 0x1000;
inline constexpr std::uint16_t Bedingung = 0x2000;
inline constexpr std::uint16_t PoolIgnorieren = 0x4000;
inline constexpr std::uint16_t Wochenstunden = 0x8000;
} // namespace SettingDifference

// Whether one teacher may teach one class twice in a ring is the settings' ZweifachErlaubt.
std::uint16_t CompareUnitSettings(const tdaten2& plan, const TAuswahlMenge& units, const ProgramSettings& settings);
// The differences within the coupling; with show set they are reported when there are any.
std::uint16_t CheckCouplingSettings(const tdaten2& plan, std::size_t coupling, bool show,
                                    const ProgramSettings& settings);
// Reports every coupling whose settings differ; true when none does.
bool CheckAllCouplingSettings(const tdaten2& plan, const ProgramSettings& settings);

// Summary of the ring of one unit.
struct TKopplungsInfo {
    struct Gruppeneintrag {
        std::uint16_t Gruppe = 0;
        std::uint16_t Anzahl = 0;
    };
    std::uint16_t Einheit = 0;     // set by the caller
    std::uint8_t Lehrerzahl = 0;   // distinct teachers; 0 after an overflow
    std::uint8_t Gruppenzahl = 0;  // distinct subject-room groups of those teachers' units
    std::uint8_t Raumlehrerzahl = 0; // teachers with a teacher room or a room group
    std::array<Gruppeneintrag, 41> Gruppen{}; // [1..40]
    std::array<std::uint16_t, 42> Lehrer{};   // [1..40], the unit's own teacher first, 0 after the last
    std::array<std::uint16_t, 82> Klassen{};  // [1..80], the unit's own class first, 0 after the last
    std::array<std::uint8_t, 41> LehrerGruppe{};   // group of the unit through which each teacher was found
    std::array<std::uint16_t, 41> LehrerEinheit{}; // that unit
};

void BuildCouplingInfo(const tdaten2& plan, TKopplungsInfo& info);

bool IsDoubleOnlyUnit(const tdaten2& plan, std::size_t unit);
// Difficulty of placing the unit, 0..255.
std::uint8_t ComputeUnitPlacementWeight(const tdaten2& plan, std::size_t unit);

// Display colour of a unit's (isCoupling false) or a coupling's cell.
std::uint32_t GetCouplingColor(const tdaten2& plan, bool isCoupling, std::size_t number, bool useCouplingColour);

// Ring statistics: the number of groups of related classes, whether second units of
// supervised-lesson pairs and whether other units are in the ring.
void CollectCouplingClassGroups(const tdaten2& plan, std::size_t unit, int& classGroups, bool& hasSecondUnits,
                                bool& hasPlainUnits);
// 0 uncoupled, 4 one class group of plain units, 2 one class group with second units of
// supervised-lesson pairs, 1 otherwise.
int GetCouplingKind(const tdaten2& plan, std::size_t unit);

} // namespace korva
