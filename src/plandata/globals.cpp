/*
 * Holds the program-wide plan state. The start values are written twice, in the definitions and in
 * ResetPlanDataGlobals, so a changed default has to be changed in both places; the reset frees
 * nothing.
 */
#include "plandata/globals.h"

namespace korva {

tdaten2* AktuellerPlan = nullptr;
int ProgrammArt = 1;
bool Grossklein = true;
std::uint8_t Def_KlStaerke = 32;
std::uint8_t Def_Raumgr = 33;
std::uint32_t pcKopplung = 0xC0C0C0; // silver
std::array<std::uint8_t, 7> NoonLastMorning{};
std::array<std::uint8_t, 7> NoonFirstAfternoon{};
TAdHocNameList* AdHocNameList = nullptr;

void ResetPlanDataGlobals()
{
    AktuellerPlan = nullptr;
    ProgrammArt = 1;
    Grossklein = true;
    Def_KlStaerke = 32;
    Def_Raumgr = 33;
    pcKopplung = 0xC0C0C0;
    NoonLastMorning.fill(0);
    NoonFirstAfternoon.fill(0);
    AdHocNameList = nullptr;
}

} // namespace korva
