#pragma once
// The operations behind the base-data editor's sheets: inserting empty entries, moving an entry
// to another number, sorting the tables, and the changes of one field that reach further than
// the field (a teacher's room, a subject's subject-room group, double-period and ignore
// properties, a class's grade and pseudo flag). They work in place; the questions they ask go
// through the dialog service.

#include "plandata/entity_kinds.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace korva {

struct tdaten2;

// An empty teacher, subject or room at number n (1..count + 1); the entries from n on move up
// by one with every reference. False, with nothing changed, when the table is full (250, 500,
// 250) or memory runs out.
bool InsertTeacher(tdaten2& plan, std::size_t n);
bool InsertSubject(tdaten2& plan, std::size_t n);
bool InsertRoom(tdaten2& plan, std::size_t n);
// An empty subject-room group at number n; false when 31 groups exist.
bool InsertSubjectRoomGroup(tdaten2& plan, std::size_t n);
// An empty special hour at number n (21..highest + 1); false when the highest number would
// pass 100.
bool InsertSpecialHour(tdaten2& plan, std::size_t n);

// Classes, teachers, subjects and rooms (kinds 1, 2, 4, 3).
std::size_t EntityCount(const tdaten2& plan, TKLRArt kind);
std::size_t EntityCapacity(TKLRArt kind);
std::string EntityShortName(const tdaten2& plan, TKLRArt kind, std::size_t n);
bool InsertEntity(tdaten2& plan, TKLRArt kind, std::size_t n);
void DeleteEntity(tdaten2& plan, TKLRArt kind, std::size_t n);
void RenumberEntity(tdaten2& plan, TKLRArt kind, std::size_t from, std::size_t to);

// Entry s takes number t with all its references, the entries between following. When entry t
// has a short name an empty entry is inserted there first; when that fails, a beep and
// "Neueinordnung unmöglich!" and nothing moves. False when nothing moved.
bool MoveEntity(tdaten2& plan, TKLRArt kind, std::size_t s, std::size_t t);

// Deletes the entries without a short name, from the last to the first.
void DeleteEntitiesWithoutShortName(tdaten2& plan, TKLRArt kind);

// Teachers by family name, classes by grade level (grade 0 last) and then short name, subjects
// by short name. Nothing happens when the table is full, since the sort needs a spare number.
void SortTeachersByName(tdaten2& plan);
void SortClassesByGrade(tdaten2& plan);
void SortSubjectsByShortName(tdaten2& plan);

// Changes a teacher's room, asking before an existing one is replaced or removed; the
// teacher's units without subject-room group that had the old room as fixed room get the new
// one. False when the user said No.
bool SetTeacherRoom(tdaten2& plan, std::size_t teacher, std::size_t room);

// The subject's subject-room group, and that of every unit of the subject whose group is not
// protected (unit flag 0x10).
void SetSubjectRoomGroup(tdaten2& plan, std::size_t subject, std::size_t group);

// Switches the double-period property of a subject; on a change asks whether the units of the
// subject follow and adapts those whose double periods are not protected.
void SetSubjectDoublePeriod(tdaten2& plan, std::size_t subject, bool on);
// Switches the ignore property of a subject; on a change asks whether the units follow.
void SetSubjectIgnore(tdaten2& plan, std::size_t subject, bool on);

// The pupils whose class text is the old short name take the class's current one, and its
// current grade when theirs was the old grade.
void RenamePupilClassText(tdaten2& plan, std::size_t klasse, const std::string& oldName, int oldGrade);

// After the pseudo flag of a class was cleared: the lessons that teachers hold at a slot for a
// unit of the class that is not the class's own entry there are taken out of the plan. Returns
// one line per removed lesson (slot label, ":", unit text).
std::vector<std::string> RemoveParallelLessonsOfClass(tdaten2& plan, std::size_t klasse);

} // namespace korva
