#pragma once
// Making a plan anonymous before it is passed on. Teachers become L1, L2 ... (by number, so a
// placeholder skipped for its "?" leaves a gap) and lose first name and salutation; a
// placeholder of the teaching-load planning keeps all its data. The options choose what else
// goes: qualifications, hour values, functions, remarks, class leaders, pupils' names.

#include <array>
#include <string>

namespace korva {

struct tdaten2;

// The items of the dialog's check list, in its order.
enum AnonymisationItem {
    kAnonQualifications = 0, // "Fakultas der Lehrer löschen"
    kAnonHourValues,         // "UPZ-Daten z.B.(Anrechnungen) löschen"
    kAnonFunctions,          // "Funktionen löschen"
    kAnonRemarks,            // "Eingetragene Bemerkungen löschen"
    kAnonClassLeaders,       // "Klassenleiter löschen"
    kAnonPupilNames,         // "Schülernamen anonymisieren"
    kAnonItemCount
};

using AnonymisationOptions = std::array<bool, kAnonItemCount>;

// The caption of an item (Windows-1252).
std::string AnonymisationItemText(int item);

void AnonymisePlan(tdaten2& plan, const AnonymisationOptions& options);

} // namespace korva
