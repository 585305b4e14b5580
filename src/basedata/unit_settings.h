#pragma once
// Planning parameters of one lesson unit and their agreement within its coupling: the
// double-period defaults derived from the hours, the setters of hours, block size, double
// periods and hours per day, the copies that make the units of a ring agree, the print names,
// the pseudo flag, and the curriculum and grade lookups.
//
// Everything works in place on the plan it is given (the open plan or a trial copy) and
// broadcasts nothing. A unit number of 0 or beyond the count is accepted and changes nothing.
// An `anchor` names the unit whose coupling receives the change (0 or less: none).

#include "basedata/basedata_services.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace korva {

struct tdaten2;

// Double-period flags (`Setzflags`).
inline constexpr std::uint8_t kDoubleProtected = 0x01;     // "Vor dem Überschreiben mit Defaultwerten schützen"
inline constexpr std::uint8_t kDoubleNotAcrossBreaks = 0x02; // "Nicht über Pausen hinweg"
inline constexpr std::uint8_t kDoubleOnlyBlocks = 0x04;    // "Nur in Blöcken verplanen"
inline constexpr std::uint8_t kDoubleSeparatedAllowed = 0x08; // "Getrennte Mehrfachstunden erlaubt"
// Subject flag: a double-period subject.
inline constexpr std::uint16_t kSubjectDoublePeriods = 0x40;

// "D-Bezeichner einheitlich" is `basedataServices().UniformPrintNames`.

// The double-period model of the settings ("Doppelstundenmodell"), clamped to 0..2.
int CurrentDoublePeriodModel();

// Derives block size, minimum and maximum double periods and hours per day from the hours.
void SetDefaultDoublePeriodParameters(tdaten2& plan, std::size_t unit, int model);

// True when accepted (also for an unchanged value); false when the value is refused, the unit
// then unchanged.
bool SetUnitMaxDoublePeriods(tdaten2& plan, std::size_t unit, int anchor, int value);
bool SetUnitMinDoublePeriods(tdaten2& plan, std::size_t unit, int anchor, int value);
// A refused block size says "Die Blockgröße hat einen ungeeigneten Wert!".
bool SetUnitBlockSize(tdaten2& plan, std::size_t unit, int anchor, int value);
bool SetUnitMaxHoursPerDay(tdaten2& plan, std::size_t unit, int anchor, int value);
// The most weekly hours a unit may have: the slots of the week, at most 255.
int MaxUnitHours(const tdaten2& plan);
// False (refused with a beep and its reason, RefuseNumber) only for 0 or more hours than the
// week has slots; lowering the hours below the placed lessons asks first, and No keeps the
// unit as it was (still true).
bool SetUnitHours(tdaten2& plan, std::size_t unit, int hours);

// The ring of the unit, the unit itself included, takes over its values.
void CopyHoursAndBlocksToCoupling(tdaten2& plan, std::size_t unit);
void CopyTimeSettingToCoupling(tdaten2& plan, std::size_t unit);
void CopyIgnoreFlagsToCoupling(tdaten2& plan, std::size_t unit);
// Only the ring units with the unit's teacher: fixed room, subject-room group, room byte and
// the protection of the subject-room group.
void CopyRoomSettingsToCoupledUnits(tdaten2& plan, std::size_t unit);
// Flags under the mask come from the unit. Mode 0 every ring unit, 1 those of the same
// teacher, 2 those of the same class.
void CopyUnitFlagsToCoupling(tdaten2& plan, std::size_t unit, int mode, std::uint16_t mask);

// A text that differs from the unit's effective print name becomes its own (7 characters) and,
// while print names are uniform, that of the ring units with the same teacher.
void SetUnitPrintClassName(tdaten2& plan, std::size_t unit, std::string_view text);
void SetUnitPrintTeacherName(tdaten2& plan, std::size_t unit, std::string_view text);
void SetUnitPrintSubjectName(tdaten2& plan, std::size_t unit, std::string_view text);
bool IsPrintNameUniform(const tdaten2& plan, std::size_t unit);

// Clearing the flag takes the unit out of the slots where its class has no place for it and
// lists them ("Folgende Stunden mussten entfernt werden:").
void SetUnitPseudoFlag(tdaten2& plan, std::size_t unit, bool on);
// Some teacher's entry at the slot is a pseudo unit of the class.
bool ClassHasPseudoLessonAtSlot(const tdaten2& plan, std::size_t klasse, std::size_t slot);

// The hours of the class's school-type curriculum for the subject at its grade; 0 for none.
std::uint8_t GetCurriculumHours(const tdaten2& plan, std::size_t klasse, std::size_t subject);
// Lowest and highest year level of the classes (pseudo classes only when asked); both 0 when
// no class counts. Returns the lowest.
int GetGradeLevelRange(const tdaten2& plan, bool includePseudoClasses, int& lowest, int& highest);

} // namespace korva
