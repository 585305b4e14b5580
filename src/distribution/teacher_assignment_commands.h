#pragma once
// The bulk commands of the teaching distribution: fixing, unfixing and releasing the teacher
// assignments of many units at once, the report of competing class wishes, giving open units to
// the teachers who wished them, and the forced assignments of subjects only one teacher may
// teach. Every move goes through `AssignUnitToTeacher` / `ReleaseTeacherAssignment`, so each one
// is a step of the distribution's undo list and is refused or asked about as a single drag is.

#include "plandata/auswahlmenge.h"

#include <cstddef>
#include <string>
#include <vector>

namespace korva {

struct tdaten2;

// The entries of the fixing and releasing commands.
namespace fixmode {
inline constexpr int UnfixAll = 1;
inline constexpr int UnfixChosen = 2;
inline constexpr int FixChosen = 3;
inline constexpr int FixAllByWish = 4;
inline constexpr int ReleaseChosen = 7;
inline constexpr int ReleaseAll = 8;
} // namespace fixmode

// What the unit choice dialog returned: the sets, and the wish measure (comparison 0 "=",
// 1 "<", 2 ">") when switched on.
struct FixChoice {
    TAuswahlMenge teachers{};
    TAuswahlMenge classes{};
    TAuswahlMenge subjects{};
    bool useMeasure = false;
    int comparison = 0;
    int value = 0;
};

// Whether the mode asks for a choice of units first.
bool FixModeNeedsChoice(int mode);
// The units the mode concerns, in number order. Units of placeholder teachers count only for
// mode 1, which takes every fixed mark off; the
// chosen modes take only units of `inMatrix` and, but for mode 4, of the chosen sets. `choice`
// is ignored by modes 1 and 8.
std::vector<std::size_t> CollectFixModeUnits(const tdaten2& plan, int mode, const TAuswahlMenge& inMatrix,
                                             const FixChoice& choice);
// The question before the change, with the first 19 units listed ("..." for more).
std::string FixModeQuestion(const tdaten2& plan, int mode, const std::vector<std::size_t>& units);
// Fixes (modes 3, 4), unfixes (1, 2) or releases (7, 8) the units; returns how many changed.
// A unit that an earlier step of the same run already changed (another unit of its coupling
// with the same teacher) is left alone.
std::size_t ApplyFixMode(tdaten2& plan, int mode, const std::vector<std::size_t>& units, bool unplace);

// The other positive class wishes for the same class and subject as wish i (a positive class
// wish with a named subject); empty otherwise.
std::vector<std::size_t> FindCompetingClassWishes(std::size_t i);
// One line per conflict: class, subject, the wish's teacher and number, then the competitors.
std::vector<std::string> ClassWishConflictLines(const tdaten2& plan);
std::string ClassWishConflictMessage(const std::vector<std::string>& lines);

// Gives open units to the teachers of valid class wishes, strongest wishes first.
struct ClassWishOutcome {
    std::vector<std::string> done;
    std::vector<std::string> colliding;
};
ClassWishOutcome FulfilClassWishes(tdaten2& plan);
// Empty when nothing was noted.
std::string ClassWishOutcomeMessage(const ClassWishOutcome& outcome);

// Gives every open unit of a subject with exactly one qualified teacher to him; the unit texts
// of the units given, subject by subject. The qualified teachers come from the open-subject
// statistics, which are updated for the units given.
std::vector<std::string> ApplyForcedAssignments(tdaten2& plan);

} // namespace korva
