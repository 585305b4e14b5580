#pragma once
// Program-wide state of the plan data: the open plan, which program runs, and the few settings
// that the plan operations read. The settings module fills the settings from the ini file.

#include "plandata/short_string.h"

#include <array>
#include <cstdint>

namespace korva {

struct tdaten2;

// The open plan of the timetable planner; set when the main window is created.
extern tdaten2* AktuellerPlan;

// 1 the timetable planner, 2 the substitution planner.
extern int ProgrammArt;

// Setting "Grossklein" (section "Parameter"): short names are compared with regard to case.
extern bool Grossklein;
inline bool& CaseSensitiveNames = Grossklein;

// Settings "Def_KlStaerke" and "Def_Raumgr" (section "Parameter"): size of a new class, seats
// of a new room.
extern std::uint8_t Def_KlStaerke;
extern std::uint8_t Def_Raumgr;

// Colour setting pcKopplung (section "Farben"), the colour a new coupling gets.
extern std::uint32_t pcKopplung;

// Last morning period and first afternoon period of every day [1..6] (`SetNoonBounds`).
extern std::array<std::uint8_t, 7> NoonLastMorning;
extern std::array<std::uint8_t, 7> NoonFirstAfternoon;

// A list of arbitrary names offered by the selection window (kind 250); nil at other times.
struct TAdHocNameList {
    std::array<ShortStr<30>, 2048> Namen{}; // [1..2047]
    std::uint16_t Anzahl = 0;
};
extern TAdHocNameList* AdHocNameList;

// Puts every value above back to its start value (for tests).
void ResetPlanDataGlobals();

} // namespace korva
