#pragma once
// Couplings: lesson units taught at the same time, linked in a ring through `Ringnachfolger` and
// carrying one coupling number. Making a coupling of marked units (on a trial copy, adopted only
// when complete and confirmed), taking a unit or a teacher out of a coupling, splitting a
// coupling into single units, placing the units of a set together at a slot, and the lookups on
// the ring. Nothing here broadcasts; the caller refreshes.

#include "plandata/auswahlmenge.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace korva {

struct tdaten2;

// Conflict bits of the joint placement.
inline constexpr int kJointConflictEntry = 1; // a teacher or class cell is taken
inline constexpr int kJointConflictRoom = 2;  // no room could be found

// Makes the units of the set one coupling. The texts of a refusal: "Kopplung unmöglich:" with
// one line per differing setting, "Markieren Sie zunächst die zu koppelnden Einheiten!",
// "Keine weitere Kopplung möglich". Lessons that cannot stay are listed and confirmed first.
// True when the coupling was made.
bool CoupleUnits(tdaten2& plan, const TAuswahlMenge& units, bool roomTest, bool automaticIdentifier,
                 std::size_t currentUnit);

// Takes one unit out of its coupling. A teacher entry of 0 or more hands the unit's lessons in
// its teacher's plan to another unit of the same teacher in the coupling (else empties them); a
// negative one (a special hour such as -9) is written there instead. `remaining` receives a unit
// of the remaining coupling, 0 when nothing was done.
void DecoupleUnit(tdaten2& plan, std::size_t unit, std::size_t& remaining, int teacherEntry);
// Takes all units of the unit's teacher out of its coupling; when both parts keep two or more
// units the teacher's part becomes a new coupling whose identifier is asked for. Works on a
// trial copy: nothing changes when none can be made, no coupling record is left ("Eine weitere
// Kopplung kann nicht erzeugt werden.") or the new coupling gets no identifier.
void DecoupleTeacherFromCoupling(tdaten2& plan, std::size_t unit, bool automaticIdentifier, int teacherEntry,
                                 std::size_t& remaining);
// Asks, then takes every unit of the unit's coupling out of it.
void SplitCouplingIntoSingleUnits(tdaten2& plan, std::size_t unit);
// Deletes the incomplete lesson units (no teacher, subject or class) at the end of the unit
// table, from the last backwards, with the hours recounted; returns how many went.
std::size_t DeleteTrailingIncompleteUnits(tdaten2& plan);
// "Kopplungen auswählen und zerlegen": asks once, then takes every unit of each chosen coupling
// out of it. Returns the number of couplings split; 0 when declined or none of them has units.
std::size_t SplitChosenCouplings(tdaten2& plan, const TAuswahlMenge& couplings);

// Whether the settings of units a and b allow them in one coupling; when not, the reasons are
// shown under "Kopplung unmöglich:".
bool CheckCouplingCompatible(const tdaten2& plan, std::size_t a, std::size_t b);
// Joins the rings of a and b into one coupling (b decides the coupling number when it has one).
bool CoupleUnitRings(tdaten2& plan, std::size_t a, std::size_t b);
// Whether a teacher teaches in both rings.
bool RingsShareTeacher(const tdaten2& plan, std::size_t a, std::size_t b);

// Names the coupling of the unit: generated with the automatic option, else through the
// window `Tneukop`. True when named (or nothing to do).
bool AskCouplingIdentifier(tdaten2& plan, std::size_t unit, bool automatic, bool cancelAllowed);

// The unit of the set with the most placed lessons and the largest ring; ties go to the lowest.
std::size_t SelectCouplingMasterUnit(const tdaten2& plan, const TAuswahlMenge& units);
bool CanPlaceUnitsTogetherAtSlot(const tdaten2& plan, const TAuswahlMenge& units, std::size_t slot, bool roomTest,
                                 int& conflicts);
void PlaceUnitsTogetherAtSlot(tdaten2& plan, const TAuswahlMenge& units, std::size_t slot, bool roomTest,
                              int& conflicts);
void UnplaceUnitsAtSlot(tdaten2& plan, const TAuswahlMenge& units, std::size_t slot);

// Counts the slots of the unit's coupling into every ring unit and recounts the hours of their
// teachers and classes.
void UpdateCouplingPlacedCount(tdaten2& plan, std::size_t unit);

std::size_t FindCoupledUnitOfSameTeacher(const tdaten2& plan, std::size_t unit);
// Another ring unit of the unit's class whose teacher is not the given one (0: any teacher).
std::size_t FindCoupledUnitOfSameClass(const tdaten2& plan, std::size_t unit, std::size_t teacher);
std::size_t FindFirstUnitOfCoupling(const tdaten2& plan, std::size_t coupling);

// The ring takes one group condition, or none when its units had different ones.
void UnifyCouplingConditions(tdaten2& plan, std::size_t unit);
// The ring takes the wish table of its first unit that has one.
void UnifyCouplingWishTables(tdaten2& plan, std::size_t unit);
// A supervised unit that leaves its coupling hands its teacher's rooms to the supervising teacher.
void HandOverSupervisedUnitRooms(tdaten2& plan, std::size_t unit);

} // namespace korva
