#pragma once
// What the lesson-unit filter dialog decides: which units pass the class, teacher and subject
// filters (and, when narrowed, a range of weekly hours), the single-choice preset and the
// wish-measure choice read back from the dialog.

#include "distribution/teacher_wishes.h"
#include "plandata/auswahlmenge.h"

#include <cstddef>
#include <cstdint>

namespace korva {

struct tdaten2;

inline constexpr int kUnitFilterMaxHours = 255;

struct UnitFilterChoice {
    TAuswahlMenge classes{};
    TAuswahlMenge teachers{};
    TAuswahlMenge subjects{};
    // Weekly hours of the unit, both ends included; 0..255 lets every unit through.
    int minHours = 0;
    int maxHours = kUnitFilterMaxHours;
};

// Every unit 1..EinheitenZahl whose class, teacher and subject are members of the sets and whose
// weekly hours lie in the range. A unit without class, teacher or subject never passes.
TAuswahlMenge FilterLessonUnits(const tdaten2& plan, const UnitFilterChoice& filter);

// Single choice: the three sets hold only the unit's class, teacher and subject (all empty for
// unit 0 or a unit that is not there).
void PresetSingleChoice(const tdaten2& plan, std::size_t unit, UnitFilterChoice& filter);

// The lowest unit of the set, 0 when it holds none.
std::size_t LowestUnitOf(const tdaten2& plan, const TAuswahlMenge& units);

// The wish measure (`WishMeasure`, distribution/teacher_wishes) as the dialog's controls leave it:
// used only when the box is ticked and both a comparison (0 equal, 1 less, 2 greater) and a value
// (0..3) are chosen; -1 means none chosen.
WishMeasure ReadWishMeasure(bool ticked, int comparison, int value);

} // namespace korva
