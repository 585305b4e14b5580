#pragma once
// Changing who teaches a lesson unit, which class it is for or its subject, and exchanging the
// teachers of two units, without losing the plan: placed lessons move with the unit where the
// new teacher or class is free; what cannot move is listed and confirmed first. The teacher and
// class replacements and the exchange between couplings work on a trial copy that is adopted
// only when complete and confirmed; when no copy can be made they change nothing and return
// false. Nothing here broadcasts; the caller refreshes.

#include "basedata/basedata_services.h"
#include "plandata/auswahlmenge.h"

#include <cstddef>
#include <string>

namespace korva {

struct tdaten2;

// The wish checks of the teaching distribution are `basedataServices().TeacherWishes`.

bool IsWishCheckingActive();

// With wholeCoupling every unit of the ring taught by the old teacher gets the new one. Special
// hour n of the new teacher may be overwritten when member n + 1 is in the set.
bool ReplaceUnitTeacher(tdaten2& plan, std::size_t unit, std::size_t newTeacher,
                        const TAuswahlMenge& overwritableSpecialHours, bool wholeCoupling);
bool ReplaceUnitTeacherKeepingSpecialHours(tdaten2& plan, std::size_t unit, std::size_t newTeacher, bool wholeCoupling);
// `lessonsUnit` is the unit whose lessons move with the class (the callers pass the unit itself).
bool ReplaceUnitClass(tdaten2& plan, std::size_t unit, std::size_t lessonsUnit, std::size_t newClass);
// In place: only the unit's own settings change.
bool ReplaceUnitSubject(tdaten2& plan, std::size_t unit, std::size_t newSubject);
// Exchanges the teachers of the lowest and the highest unit of the set and empties the set.
bool SwapTeachersOfTwoUnits(tdaten2& plan, TAuswahlMenge& units);

// The wish warning for the unit taught by `teacher` instead of `oldTeacher`. A unit that gets its
// first teacher and is banned by the wishes asks "Die Einheit dennoch anlegen ?" (mode 4 only
// shows the text). True unless the user declines.
bool CheckUnitWishes(tdaten2& plan, std::size_t unit, std::size_t oldTeacher, int mode, std::string& text,
                     std::size_t teacher);

// The classes of the unit (or of its whole ring) that the teacher leads as first or second class
// leader, as text and as sets.
void DescribeClassLeaderships(const tdaten2& plan, std::size_t teacher, std::size_t unit, std::string& text,
                              TAuswahlMenge& secondLeaderClasses, TAuswahlMenge& firstLeaderClasses, bool wholeRing);
// Asks whether the teacher should lose those leaderships and removes them on Yes.
void AskDeleteClassLeaderships(tdaten2& plan, std::size_t teacher, const TAuswahlMenge& firstLeaderClasses,
                               const TAuswahlMenge& secondLeaderClasses);

// Exchanging within one coupling swaps the two teachers' plan entries and, with rooms, their
// rooms at the coupling's slots. Always true.
bool SwapTeachersInsideCoupling(tdaten2& plan, std::size_t b, std::size_t a, bool withRooms);
bool SwapTeachersBetweenCouplings(tdaten2& plan, std::size_t b, std::size_t a);
bool CheckTeacherSwapBetweenCouplings(const tdaten2& plan, std::size_t b, std::size_t a);

} // namespace korva
