/*
 * Defines the plan-rule settings with their start values and a reset that repeats the same
 * literals, so a changed default has to be edited in both places.
 */
#include "plandata/plan_rule_settings.h"

namespace korva {

bool ZweifachErlaubt = false;
std::uint16_t WissJgst = 10;
std::uint16_t LangerNachmittag = 11;
std::uint16_t LangerNachmittagWS = 3;
std::uint16_t LangerNachmittagKonz = 1;
bool Kopplungsfarbe = true;
std::uint32_t pcPlBetreut = 0x808080; // grey

void ResetPlanRuleSettings()
{
    ZweifachErlaubt = false;
    WissJgst = 10;
    LangerNachmittag = 11;
    LangerNachmittagWS = 3;
    LangerNachmittagKonz = 1;
    Kopplungsfarbe = true;
    pcPlBetreut = 0x808080;
}

} // namespace korva
