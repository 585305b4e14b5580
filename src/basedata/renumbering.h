#pragma once
// Deleting and inserting base data. The tables of the plan record are dense, so deleting an
// entity moves others into new numbers, and every reference to them anywhere in the record
// follows: lesson units (the last unit moves into the gap) and classes, teachers, subjects, rooms
// and special hours (every following entry moves down by one, keeping the order).
//
// The operations work in place, ask nothing and broadcast nothing; the caller refreshes.

#include <cstddef>

namespace korva {

struct tdaten2;

// Special hours 0..20 are built in (blocked cell, free-period mark, presence, lunch break ...).
inline constexpr std::size_t kFirstUserSpecialHour = 21;

// Deletes unit n; the last unit takes its number. Its lessons should already be out of the
// plans; whatever is left of them is taken out here, so that no entry names the moved unit
// by mistake. With recount the planned hours of its class and teacher are recounted.
void DeleteLessonUnit(tdaten2& plan, std::size_t n, bool recount);
// Entity n goes and every following entity moves down by one. Lesson units should no longer
// use it (callers delete or change them first); a unit that still does loses the reference
// instead of pointing at the entity that moves into the number.
void DeleteClass(tdaten2& plan, std::size_t n);
void DeleteTeacher(tdaten2& plan, std::size_t n);
void DeleteSubject(tdaten2& plan, std::size_t n);
void DeleteRoom(tdaten2& plan, std::size_t n);
// Empties every plan entry of special hour n, moves the later ones down and empties the
// highest. The built-in special hours (below 21) are never deleted.
void DeleteSpecialHour(tdaten2& plan, std::size_t n);

// Inserts an empty class at the position (1..count + 1); the classes from there on move up by
// one. False, with nothing changed, when 400 classes exist or memory runs out.
bool InsertClass(tdaten2& plan, std::size_t position);

// Some teacher entry, class entry or recorded room occupant is special hour n.
bool IsSpecialHourUsed(const tdaten2& plan, std::size_t n);

// Every reference to number `from` becomes `to`, and table entry `to` takes the record of
// `from`. The records are owned by their tables, so entry `from` receives what entry `to`
// held (nothing, as the caller has vacated it); number `to` is not tested.
void RenumberLessonUnit(tdaten2& plan, std::size_t from, std::size_t to);
void RenumberClass(tdaten2& plan, std::size_t from, std::size_t to);
void RenumberTeacher(tdaten2& plan, std::size_t from, std::size_t to);
// The curriculum values of the subject move as well; those of `from` become 0.
void RenumberSubject(tdaten2& plan, std::size_t from, std::size_t to);
void RenumberRoom(tdaten2& plan, std::size_t from, std::size_t to);
// Plan entries -from become -to and the record is copied; the room special-hour set is rebuilt.
void MoveSpecialHour(tdaten2& plan, std::size_t from, std::size_t to);
// Empty short name, name and flags.
void ClearSpecialHour(tdaten2& plan, std::size_t n);

// Takes the unit out of its coupling ring (dropping its supervision links); a partner left
// alone loses the coupling, whose record is deleted.
void UnlinkUnitFromCoupling(tdaten2& plan, std::size_t unit);
// Groups of kind 1 classes, 2 teachers, 3 rooms.
void RemoveFromAllGroups(tdaten2& plan, std::size_t value, int kind);
void RenumberInAllGroups(tdaten2& plan, int kind, std::size_t from, std::size_t to);

} // namespace korva
