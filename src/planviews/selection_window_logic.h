#pragma once
// The plain rules behind the selection window `TKLR_ein`: captions by kind, the selection
// letters of the print layouts, the morning and afternoon presets, ranges of positions, the
// date list of letter code "V" and what the input window shows for a plan grid.

#include "plandata/auswahlmenge.h"
#include "plandata/entity_kinds.h"

#include <cstdint>
#include <optional>
#include <string>

namespace korva {

struct tdaten2;
struct TAdHocNameList;
struct DayRange;

// Lesson-unit lists: kind mod 10 = 6 or 7.
bool IsUnitSelectionKind(TKLRArt kind);
// The window works as the input tool window (units and kind 42): no OK button, "Schließen".
bool IsToolSelectionKind(TKLRArt kind);

// The label and caption of the window for the kind pair.
std::string SelectionLabelText(TKLRArt kind, TKLRArt secondKind);

// The kind of a selection letter of the print layouts (case matters); 0 for any other.
TKLRArt SelectionKindOfLetter(char letter);

// Every number 1..count of the kind is in the set; true for a kind without entities.
bool IsWholeSelection(const tdaten2& plan, TKLRArt kind, const TAuswahlMenge& set);

// Position (1-based) of the slot in the plan's day order; 0 when the slot is not in it.
int ChronologicalPositionOfSlot(const tdaten2& plan, int slot);

// The positions "Vormittag" (morning) or "Nachmittag" selects for kinds 120, 130 and 140, put
// into the cleared set. False when a slot is missing from the day order (the set then holds
// the positions found).
bool FillDayHalfSelection(const tdaten2& plan, TKLRArt kind, bool morning, TAuswahlMenge& set);

// Puts every position between the two (in either order, inclusive) into the set, or takes
// them out.
void ApplyPositionRange(TAuswahlMenge& set, int from, int to, bool add);

// Appends "d.m." for every day of the range, at most as many as the list holds.
void FillDateList(TAdHocNameList& list, const DayRange& range);

// What the input window shows beside a plan grid: kind 6 class plan, 7 teacher plan, 3 room
// plan; nothing for any other kind.
struct InputSelectionSetup {
    TKLRArt kind = 0;
    TKLRArt secondKind = 0;
    int klasse = 0;
    int teacher = 0;
    int room = 0;
    int slot = 0;
};
std::optional<InputSelectionSetup> InputSelectionFor(int planKind, int entity, int slot);

} // namespace korva
