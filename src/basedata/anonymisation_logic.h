#pragma once
// Making a plan anonymous before it is passed on. Teachers become L1, L2 ... (by number, so a
// placeholder skipped for its "?" leaves a gap); their first names, salutations and remarks,
// the class remarks and the pupils' names always go, since a plan meant for others must keep
// no personal text. The options choose what else goes: qualifications, hour values,
// functions, class leaders.

#include <array>
#include <string>

namespace korva {

struct tdaten2;

// The items of the dialog's check list, in its order.
enum AnonymisationItem {
    kAnonQualifications = 0, // "Fakultas der Lehrer löschen"
    kAnonHourValues,         // "UPZ-Daten z.B.(Anrechnungen) löschen"
    kAnonFunctions,          // "Funktionen löschen"
    kAnonRemarks,            // "Eingetragene Bemerkungen löschen" (always done)
    kAnonClassLeaders,       // "Klassenleiter löschen"
    kAnonPupilNames,         // "Schülernamen anonymisieren" (always done)
    kAnonItemCount
};

using AnonymisationOptions = std::array<bool, kAnonItemCount>;

// The caption of an item (Windows-1252).
std::string AnonymisationItemText(int item);
// The items that are always carried out, whatever the check list says.
bool IsAnonymisationItemFixed(int item);

void AnonymisePlan(tdaten2& plan, const AnonymisationOptions& options);

} // namespace korva
