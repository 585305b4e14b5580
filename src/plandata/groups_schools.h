#pragma once
// The structure of the base data: main classes and their partial classes, named groups of
// classes, teachers and rooms, membership in the schools that share a plan, subject-room
// groups, the teachers of a subject, short names that differ only in case, and the structural
// comparison of two plans.

#include "plandata/auswahlmenge.h"
#include "plandata/entity_kinds.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace korva {

struct tdaten2;
struct TKLRGruppe;

bool IsMainClass(const tdaten2& plan, std::size_t klasse);
// The class's `Stammklasse`, or the class itself when it is a main class; 0 for class 0.
std::size_t GetMainClass(const tdaten2& plan, std::size_t klasse);
// The next (previous) main class, cyclically; the class itself when there is no other.
std::size_t NextMainClass(const tdaten2& plan, std::size_t klasse);
std::size_t PrevMainClass(const tdaten2& plan, std::size_t klasse);
// Same main class, or the same home room.
bool AreClassesRelated(const tdaten2& plan, std::size_t a, std::size_t b);
// Fills every class's `Teilklassen`; more than six are reported and left out.
void RebuildPartialClassLists(tdaten2& plan);

// Groups: kind 1 classes, 2 teachers, 3 rooms.
bool IsGroupNameFree(const tdaten2& plan, std::size_t skip, int kind, std::string_view name);
// "Klassengruppe" (or "Lehrer...", "Raum...") with the first free number from `first` on.
std::string GenerateGroupName(const tdaten2& plan, std::size_t first, int kind);
// Appends an empty group; its number, or 0 when 100 groups of the kind exist or the kind is
// none of the three.
std::size_t AddGroup(tdaten2& plan, int kind, std::string_view name);
void SetGroupMembers(const tdaten2& plan, TKLRGruppe& group, const TAuswahlMenge& members);

// The teachers whose `Funktion` shares a bit with the mask.
void CollectFlaggedTeachers(const tdaten2& plan, std::uint16_t functionMask, TAuswahlMenge& teachers);

// Schools 1..5: bit n-1 of the `Schulen` of a class, teacher or room; other kinds belong to
// every school.
bool IsEntityInSchool(const tdaten2& plan, TKLRArt kind, std::size_t index, std::size_t school);
void SetEntitySchool(tdaten2& plan, TKLRArt kind, std::size_t index, bool member, std::size_t school);
std::string FormatSchoolSymbols(const tdaten2& plan, TKLRArt kind, std::size_t index);
void ParseSchoolSymbols(tdaten2& plan, std::string_view text, TKLRArt kind, std::size_t index);

// Subject-room groups.
void CompactSubjectRoomGroup(tdaten2& plan, std::size_t group);
void CompactSubjectRoomGroups(tdaten2& plan);
void MoveSubjectRoomGroup(tdaten2& plan, std::size_t from, std::size_t to);
void DeleteSubjectRoomGroup(tdaten2& plan, std::size_t group);
std::string FormatSubjectRoomGroup(const tdaten2& plan, std::size_t group);

void CollectTeachersOfSubject(const tdaten2& plan, std::size_t subject, TAuswahlMenge& teachers);
// The subject's qualified teachers; every teacher when it names none; empty for subject 0.
void GetSubjectTeacherSet(const tdaten2& plan, std::size_t subject, TAuswahlMenge& teachers);

bool FindNamesDifferingInCase(const tdaten2& plan, TAuswahlMenge& classes, TAuswahlMenge& teachers, bool withSubjects,
                              TAuswahlMenge& subjects, TAuswahlMenge& rooms);
// True when no such names exist; otherwise reports them (message modes 1 and 2) and is false.
bool CheckNamesDifferOnlyInCase(const tdaten2& plan, bool withSubjects, int messageMode);

namespace PlanDifference {
inline constexpr int ClassCount = 0x1;
inline constexpr int ClassName = 0x2;
inline constexpr int TeacherCount = 0x4;
inline constexpr int TeacherName = 0x8;
inline constexpr int RoomCount = 0x10;
inline constexpr int RoomName = 0x20;
inline constexpr int SpecialHourCount = 0x40;
inline constexpr int SpecialHourName = 0x80;
inline constexpr int SubjectCount = 0x100;
inline constexpr int SubjectName = 0x200;
inline constexpr int SlotCount = 0x400;
inline constexpr int SlotPlace = 0x800;
} // namespace PlanDifference

// 0 for the same record, -1 when either is missing, else the set of differences.
int ComparePlanStructure(const tdaten2* a, const tdaten2* b);

} // namespace korva
