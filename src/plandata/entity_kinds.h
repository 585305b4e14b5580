#pragma once
// Entity kinds (`TKLRArt`): the one-byte code by which windows and computations choose a table
// of the plan at run time, to count it, name its entries, find an entry by name and describe a
// selection set. The codes are no consistent enumeration: each operation reads them its own way.

#include "plandata/auswahlmenge.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace korva {

struct tdaten2;

using TKLRArt = std::uint8_t;

namespace EntityKind {
inline constexpr TKLRArt Classes = 1;
inline constexpr TKLRArt Teachers = 2;
inline constexpr TKLRArt Rooms = 3;
inline constexpr TKLRArt Subjects = 4;
inline constexpr TKLRArt PeriodLookup = 5;      // periods, in lookups only
inline constexpr TKLRArt UnitsOrSlots = 6;      // lesson units when counting, slots in lookups
inline constexpr TKLRArt Units = 7;
inline constexpr TKLRArt SpecialHours = 8;      // member n = special hour n - 1
inline constexpr TKLRArt Units9 = 9;
inline constexpr TKLRArt UnitTexts = 10;        // lesson units described by their text
inline constexpr TKLRArt UnitsByNames = 16;     // class/teacher/subject
inline constexpr TKLRArt ClassGroups = 19;
inline constexpr TKLRArt TeacherGroups = 29;
inline constexpr TKLRArt RoomGroups = 39;
inline constexpr TKLRArt Days = 110;
inline constexpr TKLRArt Periods = 120;
inline constexpr TKLRArt Slots = 130;
inline constexpr TKLRArt SlotsChronological = 140;
inline constexpr TKLRArt Numbers = 150;         // member n = the number n - 1, 0..254
inline constexpr TKLRArt Couplings = 160;
inline constexpr TKLRArt Invalid165 = 165;
inline constexpr TKLRArt SupervisionDuties = 170;
inline constexpr TKLRArt SupervisionPlaces = 180;
inline constexpr TKLRArt SupervisionTimes = 190;
inline constexpr TKLRArt DaySupervisionTimes = 200;
inline constexpr TKLRArt SubjectRoomGroups = 210;
inline constexpr TKLRArt FixedList20 = 220;
inline constexpr TKLRArt TimeWishTables = 230;
inline constexpr TKLRArt Pupils = 240;          // conditions in the short-name lookup
inline constexpr TKLRArt SchoolTypes = 241;     // school types in the lookup, classes elsewhere
inline constexpr TKLRArt AdHocNames = 250;      // the `AdHocNameList`
} // namespace EntityKind

std::uint16_t CountEntitiesOfKind(const tdaten2& plan, TKLRArt kind);
// The name of entry n in the text form of selection sets; empty beyond the count.
std::string GetEntityName(const tdaten2& plan, std::size_t n, TKLRArt kind);
// Index of the entry whose short name is the text (case by `Grossklein`), passing over the
// entry `skip`; 0 when none.
std::uint16_t FindEntityByShortName(const tdaten2& plan, TKLRArt kind, std::string_view text, std::size_t skip = 0);
// First entry whose name (its first 10 characters) begins with the text; 0 when none.
std::uint16_t FindEntityByNamePrefix(const tdaten2& plan, TKLRArt kind, std::string_view text);
// Tries classes, teachers, rooms in this order; false with kind 1 and index 1 when none.
bool FindClassTeacherOrRoomByName(const tdaten2& plan, std::string_view text, TKLRArt& kind, std::uint16_t& index);
// School type 1..31 whose name equals the first 10 characters of the trimmed text, case
// ignored; 0 when none.
std::uint16_t FindSchoolTypeByName(const tdaten2& plan, std::string_view text);
// Short name of a class, teacher, room or subject (kind 1..4); for teachers with
// teacherName set their name when they have one.
std::string GetEntityShortName(const tdaten2& plan, TKLRArt kind, std::size_t index, bool teacherName = false);
// The members of the set in words; "K e i n e" for none, "A l l e" for all.
std::string DescribeSelectionSet(const tdaten2& plan, TKLRArt kind, const TAuswahlMenge& set);

std::uint16_t FindClassByHomeRoom(const tdaten2& plan, std::size_t room);
bool IsCourseLevelClass(const tdaten2& plan, std::size_t klasse);
bool IsGradeClass(const tdaten2& plan, std::size_t klasse);
// The year level the class's short name begins with ("10b" 10, "k12" 12, "a5" 0).
std::uint8_t GetGradeFromClassName(const tdaten2& plan, std::size_t klasse);
// First unit numbered from `start` on with that teacher, class and subject, 0 matching any.
std::uint16_t FindNextLessonUnit(const tdaten2& plan, std::size_t teacher, std::size_t klasse, std::size_t subject,
                                 std::size_t start);
bool DoesTeacherTeachClass(const tdaten2& plan, std::size_t teacher, std::size_t klasse);
bool IsClassTaughtByTeacher(const tdaten2& plan, std::size_t klasse, std::size_t teacher);

} // namespace korva
