#pragma once
// Settings read by the coupling, deputat and day-distribution rules of the plan data. They
// keep their defaults until the program settings are read from the settings file.

#include <cstdint>

namespace korva {

// "ZweifachErlaubt" (section "Parameter"): a coupling may hold the same teacher and class twice.
extern bool ZweifachErlaubt;
// "WissJgst" (section "Parameter"): year level from which a class's subjects count as upper level.
extern std::uint16_t WissJgst;
// "LangerNachmittag" (section "Parameter"): period from which an afternoon counts as long.
extern std::uint16_t LangerNachmittag;
// "LangerNachmittagWS": the long-afternoon rule applies to units of at most this many hours.
extern std::uint16_t LangerNachmittagWS;
// "LangerNachmittagKonz": ... and to subjects of at least this concentration rating.
extern std::uint16_t LangerNachmittagKonz;
// "Kopplungsfarbe" (section "Anzeige"): couplings are told apart by their own colour.
extern bool Kopplungsfarbe;
// Colour "pcPlBetreut" (section "Farben"): supervised-lesson units.
extern std::uint32_t pcPlBetreut;

// Puts every value above back to its default (for tests).
void ResetPlanRuleSettings();

} // namespace korva
