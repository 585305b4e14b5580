#pragma once
// Numbered form messages: after a change, the changing code broadcasts a number to every open
// window; the windows that handle it react, the others ignore it.

#include "platform/form_registry.h"

#include <cstdint>

namespace korva {

using FormMessage = platform::FormMessage;

constexpr std::uint32_t MsgPlaeneRefresh = 1025;          // wparam: refresh mask of the plan grids
constexpr std::uint32_t MsgSetzquelle = 1026;             // wparam: kind | sender << 8; lparam: index or -10000
constexpr std::uint32_t MsgEingabeEnde = 1029;
constexpr std::uint32_t MsgZiehenEnde = 1031;
constexpr std::uint32_t MsgVerschiebeMarke = 1032;        // wparam 0/2 mark slot lparam, 1 set cursor lparam
constexpr std::uint32_t MsgSchriftenRefresh = 1034;
constexpr std::uint32_t MsgStapelRefresh = 1036;          // wparam: cause 1..7; lparam: unit for cause 4
constexpr std::uint32_t MsgPoolSchritt = 1038;            // no window acts on it
constexpr std::uint32_t MsgPoolZustand = 1039;            // wparam 1; lparam 1 opened, 0 closed
constexpr std::uint32_t MsgPoolVorschlag = 1040;
constexpr std::uint32_t MsgPoolMoeglichkeiten = 1041;     // wparam: unit (low 12 bits) + 32768 active grid only
constexpr std::uint32_t MsgUeberblick = 1042;             // wparam 1 close, 2 show; lparam 1 enable, 2 disable
constexpr std::uint32_t MsgEinheitGewaehlt = 1043;        // wparam: unit; lparam: slot
constexpr std::uint32_t MsgSpeichern = 1044;              // wparam 1 save, 0 save under a new name
constexpr std::uint32_t MsgHauptplanGewechselt = 1046;    // wparam 4 class, 5 teacher; lparam: number
constexpr std::uint32_t MsgSetzverbote = 1047;
constexpr std::uint32_t MsgHauptplanModus = 1049;         // wparam: mode 0..3
constexpr std::uint32_t MsgKettenMarken = 1050;
constexpr std::uint32_t MsgSchuelerVorhanden = 1051;      // wparam 1 pupils present, 0 none
constexpr std::uint32_t MsgToolbarAn = 1052;
constexpr std::uint32_t MsgToolbarAus = 1053;
constexpr std::uint32_t MsgBefehlszustand = 1054;         // wparam bits: 4 plan usable, 2 input active, 1 pool open
constexpr std::uint32_t MsgEinheitenliste = 1055;         // wparam 1 also rebuild, 0 refresh only
constexpr std::uint32_t MsgTauschAusgefuehrt = 1056;
constexpr std::uint32_t MsgPlantabellenSchliessen = 1057;
constexpr std::uint32_t MsgPoolProtokoll = 1059;
constexpr std::uint32_t MsgEinheitZeigen = 1061;          // wparam: slot; lparam: unit
constexpr std::uint32_t MsgKLZeigen = 1062;               // wparam 256 + slot class, 512 + slot teacher
constexpr std::uint32_t MsgSammelplanSchliessen = 1063;
constexpr std::uint32_t MsgPlaneditorSetzen = 1064;
constexpr std::uint32_t MsgPlaneditorSchliessen = 1065;   // broadcast, or posted to the owner of the panel
constexpr std::uint32_t MsgVerschiebesucheStop = 1066;
constexpr std::uint32_t MsgVerschiebesucheNeu = 1067;     // wparam 1 show, 2 hide the search label
constexpr std::uint32_t MsgUVAnalyse = 1070;
constexpr std::uint32_t MsgLKopp = 1071;                  // wparam 1 subjects chosen, 252 cancel
constexpr std::uint32_t MsgDringendRefresh = 1072;
constexpr std::uint32_t MsgAutosaveErlaubt = 1073;        // wparam 0 suspend, 1 allow
constexpr std::uint32_t MsgStartZiel = 1074;              // wparam: start slot | target slot << 8
constexpr std::uint32_t MsgZusatzplan = 1152;             // posted by the substitution planner's dialogs
constexpr std::uint32_t MsgZusatzplanZu = 1153;           // posted; lparam: position 1..6

// Refresh masks of MsgPlaeneRefresh.
constexpr std::uint16_t RefreshEverything = 4095;
constexpr std::uint16_t RefreshAllButUnitList = 3839;

// Sends the message synchronously to every open form, from the last created to the first.
// A new number takes a value above 1074.
void BroadcastFormMessage(std::uint32_t number, std::uint16_t wparam, std::int32_t lparam);

// Bit 0: close the plan-entry editor panels (1065); bit 1: close the overview window (1042).
void NotifyPlanDataChanged(std::uint32_t flags);

// Queues the message for one window; the event loop delivers it later.
void PostFormMessage(platform::Form& target, std::uint32_t number, std::uint16_t wparam, std::int32_t lparam);

} // namespace korva
