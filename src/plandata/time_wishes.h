#pragma once
// Time wishes: classes, teachers, rooms and subjects carry a wish for every (day, period); lesson
// units get theirs from a numbered wish table shared by the units of a coupling ring. Wishes are
// read and written only at pairs that are slots of the week. The same entries of classes,
// teachers, rooms and subjects carry the slot mark of the plan tests.
//
// Kinds: 1 class, 2 teacher, 3 room, 4 subject, 5 lesson unit. A wish w is stored as w + 3
// (3 = no wish), in the low four bits of an entry or in the byte of a wish table.

#include "plandata/auswahlmenge.h"

#include <cstddef>
#include <cstdint>

namespace korva {

struct tdaten2;

inline constexpr int kTimeWishBlocked = -10;
inline constexpr std::uint32_t kSlotMark = 0x100;
// The entry with which the changed-plans comparison shows an emptied slot in a printout. It is
// only a display aid: ClearSlotMarks removes it and the plan file never holds it.
inline constexpr std::int16_t kTemporaryMarkEntry = -14;

// The wish; 0 for an invalid index, a pair that is no slot, or a unit without wish table.
int GetTimeWish(const tdaten2& plan, int kind, std::size_t index, std::size_t period, std::size_t day);
// -10 when the entity is blocked at the slot, else the wish.
int GetEffectiveTimeWish(const tdaten2& plan, int kind, std::size_t index, std::size_t period, std::size_t day);
// Stores the wish (-3..12) unless the entity is blocked there. A unit without wish table gets a
// new one, shared with the units of its ring that have none ("Zuviele Zeitwunschraster!" when
// no table can be added).
void SetTimeWish(tdaten2& plan, int kind, std::size_t index, std::size_t period, std::size_t day, int wish);
// `SetTimeWish` for every member of the set and for the extra index (when above 0).
void SetTimeWishForSet(tdaten2& plan, int kind, const TAuswahlMenge& members, std::size_t period, std::size_t day,
                       int wish, std::size_t extraIndex);

// Slot marks of classes, teachers, rooms and subjects (kinds 1-4).
bool IsSlotMarked(const tdaten2& plan, int kind, std::size_t index, std::size_t period, std::size_t day);
void SetSlotMark(tdaten2& plan, int kind, std::size_t index, std::size_t period, std::size_t day, bool on);
// Clears every mark of classes, teachers and rooms and their entries of special hour 14.
void ClearSlotMarks(tdaten2& plan);

// Wish tables of lesson units.
void ResetTimeWishGrid(tdaten2& plan, std::size_t table);
// Removes table n, moving the last table into its number; units still on n lose their table.
void DeleteTimeWishGrid(tdaten2& plan, std::size_t table);
bool IsTimeWishGridUnused(const tdaten2& plan, std::size_t table);
bool IsTimeWishGridNonNeutral(const tdaten2& plan, std::size_t table);
// Detaches neutral tables from their units and deletes the tables no unit refers to.
void PurgeTimeWishGrids(tdaten2& plan);
// Every unit of the set and the extra unit, each with its whole ring, gets the table (0 detaches).
void AssignTimeWishGrid(tdaten2& plan, const TAuswahlMenge& units, std::size_t extraUnit, std::size_t table);
// The unit's table is also used by a unit outside its coupling.
bool IsTimeWishGridShared(const tdaten2& plan, std::size_t unit);

// `BenutzteWochentypen` = the union of every unit's `Perioden`.
void CollectUsedWeekTypes(tdaten2& plan);

} // namespace korva
