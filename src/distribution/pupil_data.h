#pragma once
// The pupils of a plan and their membership in lesson units: finding a pupil read from
// elsewhere, the texts of pupils and their courses, pupil lists of units, deleting pupils with
// the numbering kept dense, and the two collision checks. A pupil belongs to a unit when the
// unit's pupil list (a person list of kind 1) holds the pupil's number. Nothing here shows a
// window. Reading a pupil line is part of the pupil file (planfile/pupil_file), the pupils at a
// slot part of the slot test (placement/pupil_slots), dropping unused lists part of loading
// (planfile/pupil_lists); this header reaches them as well.

#include "placement/pupil_slots.h"
#include "planfile/pupil_file.h"
#include "planfile/pupil_lists.h"

#include "plandata/auswahlmenge.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace korva {

struct tdaten2;
struct TSchueler;

// The plan's pupil with the same family and first names: the one in the same (non-empty) class
// text at once, else the last of the same grade; mode 1 also takes one a grade apart, modes 2
// and above any; 0 when none.
std::uint16_t FindPupil(const tdaten2& plan, const TSchueler& sought, int mode);
// Mode 1 "Name Vorname 7a" (the grade for upper-school pupils), mode 3 "Name V 7a" or
// "Name V. 12", mode 2 empty, every other mode "Name Vorname". "??? n" for a number outside,
// "Schüler Nr. n" without a family name.
std::string FormatPupilName(const tdaten2& plan, std::size_t pupil, int mode);
// "class/teacher/subject," for every unit of the pupil; with labels each entry ends with the
// unit's three print labels ("/" for an empty one) and ";".
std::string FormatPupilCourses(const tdaten2& plan, std::size_t pupil, bool withLabels);
// The main window's pupil list: per pupil "#S,name,first names,class,grade" and "#U," with
// its courses, lines ended by CR LF. Not the layout the pupil file reader takes.
std::string PupilListText(const tdaten2& plan);

bool IsPupilInUnit(const tdaten2& plan, std::size_t pupil, std::size_t unit);
// The unit's pupil list, made (empty) when it has none; 0 when 2047 lists exist or memory ran out.
std::uint16_t GetUnitPupilList(tdaten2& plan, std::size_t unit);
// Adds the pupil to the unit (making its list) or takes it out.
void SetPupilInUnit(tdaten2& plan, std::size_t pupil, std::size_t unit, bool on);
TAuswahlMenge CollectAssignedPupils(const tdaten2& plan);
// The highest pupil number any pupil list holds; 0 when none.
std::size_t HighestAssignedPupil(const tdaten2& plan);
// Whether a unit of the coupling is in the pupil's class (or, when the class text names no
// class, in a class of the pupil's grade).
bool PupilMatchesCouplingClasses(const tdaten2& plan, std::size_t pupil, std::size_t unit);
// The unit's pupil count from its list; an empty list leaves the count, more than 255 gives 255.
void RecountUnitPupils(tdaten2& plan, std::size_t unit);

void ClearAllUnitPupilLists(tdaten2& plan);
// Grade sets hold grade g as member g + 1.
void ClearPupilListsOfGrades(tdaten2& plan, const TAuswahlMenge& grades);
// The pupils above the deleted one move down by one number, in the table and in every list.
void DeletePupil(tdaten2& plan, std::size_t pupil);
void DeletePupils(tdaten2& plan, const TAuswahlMenge& pupils);
void DeletePupilsOfGrades(tdaten2& plan, const TAuswahlMenge& grades);

// Pupils with two lessons at one slot, one line each slot ("Kein Fehler" when none); true when
// none was found.
bool CheckPupilSlotCollisions(const tdaten2& plan, std::vector<std::string>& lines);
// Pupils in two units of one coupling under different teachers ("Es wurde kein Fehler gefunden"
// when none); true when none was found.
bool CheckCouplingPupilCollisions(const tdaten2& plan, std::vector<std::string>& lines);

} // namespace korva
