#pragma once
// Derived hour values of teachers and classes (weekly hours of their units, hours counted for
// the deputat, hours placed, a class's concentration load) and the hour sums over chosen sets
// of teachers, classes and subjects that the analyses show. A coupling ring counts once per
// teacher and once per class. All sums are 16-bit and wrap like the record fields they fill.

#include "plandata/auswahlmenge.h"

#include <cstddef>
#include <cstdint>

namespace korva {

struct tdaten2;

// The ring-once rule: a unit counts for its teacher (class) unless another unit of its coupling
// ring has the same teacher (class) and a smaller number. An uncoupled unit always counts.
bool CountsForTeacher(const tdaten2& plan, std::size_t unit);
bool CountsForClass(const tdaten2& plan, std::size_t unit);

// Recounts of one record; number 0 (or a number that is no record) does nothing.
void RecountTeacherPlannedHours(tdaten2& plan, std::size_t teacher); // Wochenstunden, Deputatstunden
void RecountClassPlannedHours(tdaten2& plan, std::size_t klasse);    // ... and Konzentrationslast
void RecountTeacherPlacedHours(tdaten2& plan, std::size_t teacher);  // VerplanteStunden: slots with a unit
// VerplanteStunden: (slot, coupling ring) pairs with a lesson of the class, found through the
// teachers' plans.
void RecountClassPlacedHours(tdaten2& plan, std::size_t klasse);
// Every teacher and class, with the results of the four recounts above, in one pass per side.
void RecountAllHours(tdaten2& plan);
void RecountAllPlacedHours(tdaten2& plan);

// Selection sums. countSupervised: second units of supervised-lesson pairs count in the teacher
// sums ("Betreuten Unterricht bei Lehrerstd. zählen"); the class sums always count them.
std::uint16_t SumPlacedHoursOfTeacher(const tdaten2& plan, std::size_t teacher, const TAuswahlMenge& classes,
                                      const TAuswahlMenge& subjects, bool countSupervised);
std::uint16_t SumPlacedHoursByTeacher(const tdaten2& plan, const TAuswahlMenge& teachers, const TAuswahlMenge& classes,
                                      const TAuswahlMenge& subjects, bool countSupervised);
std::uint16_t SumPlannedHoursByTeacher(const tdaten2& plan, const TAuswahlMenge& teachers, const TAuswahlMenge& classes,
                                       const TAuswahlMenge& subjects, bool countSupervised);
std::uint16_t SumPlacedHoursOfClass(const tdaten2& plan, std::size_t klasse, const TAuswahlMenge& teachers,
                                    const TAuswahlMenge& subjects);
std::uint16_t SumPlacedHoursByClass(const tdaten2& plan, const TAuswahlMenge& classes, const TAuswahlMenge& teachers,
                                    const TAuswahlMenge& subjects);
std::uint16_t SumPlannedHoursByClass(const tdaten2& plan, const TAuswahlMenge& teachers, const TAuswahlMenge& classes,
                                     const TAuswahlMenge& subjects);

// Mode 1 the planned ("L.Deputat"), mode 2 the placed ("Verplant") sum; 0 for other modes.
std::uint16_t SumHoursByTeacherSelection(const tdaten2& plan, int mode, const TAuswahlMenge& teachers,
                                         const TAuswahlMenge& classes, const TAuswahlMenge& subjects,
                                         bool countSupervised);
std::uint16_t SumHoursByClassSelection(const tdaten2& plan, int mode, const TAuswahlMenge& teachers,
                                       const TAuswahlMenge& classes, const TAuswahlMenge& subjects);

} // namespace korva
