#pragma once
// Pupils (`TSchueler`) and placeholder teachers. Pupils make it possible to find, for a pupil and
// a slot, the lesson unit whose pupil list holds the pupil. Placeholder teachers have short
// names beginning with "?"; units without a real teacher are attached to them, up to 200 hours
// each.

#include "plandata/program_state.h"
#include "plandata/auswahlmenge.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace korva {

struct tdaten2;
struct TSchueler;

// The pupil course codes in table order 0..19; `Kurse` holds the values of codes 2..14.
inline constexpr std::array<std::string_view, 20> kPupilCourseCodes = {
    "*0", "SZ", "GS", "RU", "AR", "F1", "F2", "F3", "F4", "P1",
    "P2", "P3", "U1", "U2", "KN", "KA", "GK", "OT", "SN", "ES"};

// Both names, the class and the courses empty, year level 0, male, no subjects.
void InitPupil(TSchueler& pupil);
// A fresh initialised pupil at element n (the count is left to the caller); false when n lies
// outside the table or memory ran out.
bool NewPupil(tdaten2& plan, std::size_t n);
// Appends an initialised pupil; its number, or 0 when 2047 pupils exist.
std::uint16_t AppendPupil(tdaten2& plan);
void FreeAllPupils(tdaten2& plan);
// Index 2..19 of the two-letter code (exact comparison); 0 when it is none of them.
int LookupPupilCourseCode(std::string_view code);
// The unit the pupil attends at the slot in those teaching periods; a unit whose teacher has a
// room there wins. 0 if none.
std::size_t FindPupilUnitAt(const tdaten2& plan, std::size_t pupil, std::size_t slot, std::uint16_t weeks);

// The placeholder teachers of the plan, positions 1..40.
struct TSubstituteTeachers {
    std::array<std::uint16_t, 41> Lehrer{};
    std::uint16_t Anzahl = 0;
    TAuswahlMenge Menge;
};

// Lists the teachers whose short name begins with "?" (more than 40: "Zuviele Ersatzlehrer").
void CollectSubstituteTeachers(const tdaten2& plan);
// Creates the next placeholder teacher "??n" and lists it.
bool AddSubstituteTeacher(tdaten2& plan);
// List position (from `first` on) of a placeholder teacher that can take the unit within 200
// hours, creating one when needed; 0 on failure. The teachers' `Wochenstunden` must be current.
int PickSubstituteTeacher(tdaten2& plan, std::size_t unit, std::size_t first);

} // namespace korva
