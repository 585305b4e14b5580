#pragma once
// What the new-unit dialog `TDepuform` decides: the typed class, teacher and subject with their
// hours become a lesson unit of the plan it is given (classes, teachers and subjects not there
// yet are made on the way, after asking), and in its choosing mode which classes, teachers and
// subjects still fit the choices made so far.

#include "plandata/auswahlmenge.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace korva {

struct tdaten2;

// The name a combo box stands for: its first 5 characters; blanks only count as empty.
std::string ChoiceName(std::string_view text);

struct NewUnitRequest {
    std::string klasse, teacher, subject; // as typed
    int hours = 2;
};

// Creates the unit in the plan and says "Die Einheit wurde angelegt"; returns its number
// (after reordering), or 0 with the message said: "Falsche Stundenzahl" / "Die Einträge sind
// nicht vollständig oder korrekt", "Die Einheit existiert bereits", "Zuviele Einheiten".
// Clears the undo ring after a unit was made, since unit numbers moved.
std::uint16_t CreateLessonUnitFromRequest(tdaten2& plan, const NewUnitRequest& request);

// The classes, teachers and subjects that occur in some unit together with the other two
// choices (0 matches any).
struct OfferedEntities {
    TAuswahlMenge classes, teachers, subjects;
};
OfferedEntities OfferedForChoice(const tdaten2& plan, std::size_t klasse, std::size_t teacher, std::size_t subject);

} // namespace korva
