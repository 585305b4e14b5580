#pragma once
// What the automatic placement is given when it is made: the weights of its choices and the
// switches of its slot tests. The pool engine and the search read these and no program-wide
// setting while they run, so a run depends on this value, the plan and the seed alone; the
// commands that build a pool and the headless tool take it from the settings.

#include <cstdint>

namespace korva {

struct ProgramState;

struct AutomaticRules {
    // Section "Pool": spreading a unit over the week, the ratings of teacher plans and of the
    // distribution, the lunch break test.
    std::uint8_t ZweiTage = 5;      // key "2Tage"
    std::uint8_t ZweiTagestufe = 3; // key "2Tagestufe"
    bool mitvbew = true;
    bool mitlbew = true;
    bool Mittagstest = true;
    // Section "Parameter": the first period of a long afternoon.
    std::uint16_t LangerNachmittag = 11;

    // Section "Bewtest": the weights of the slot and unit choice.
    std::uint8_t bewdifffaktor = 2;
    std::uint8_t spaetfaktor = 1;
    std::int32_t verdr_faktor = 1;
    std::int32_t dring_faktor = 3;
    std::int32_t Lbew_divisor = 3;
    std::int32_t Fachfolge_faktor = 2;
    std::int32_t Tagefw_faktor = 2;
    std::int32_t Tagmuss_faktor = 6;
    std::int32_t Stunde6_faktor = 3;
    std::int32_t RP_Stunde6 = 10;
    std::int32_t RP_Stunde5 = 5;
    std::int32_t RP_Pflichtue = 15;
    std::int32_t RP_kp_verplant = 10;
    std::int32_t RP_doppel = 10;
    std::int32_t RP_bewdiff = 1;
    std::int32_t RP_vormbonus = 5;
    std::uint8_t divZWunsch = 5; // at least 1
    std::uint8_t FakZWunsch = 1;
    std::int32_t Konfl_std = 1;
    std::int32_t Konfl_tag = 1;
    std::int32_t Konfl_ue = 1;
    std::int32_t RP_Zeit_Pflicht1 = 500;
    std::int32_t RP_Zeit_Pflicht2 = 10;
    std::int32_t RP_LZahl = 10;

    // The slot tests of placing by hand and of an open pool, and the earliest period that may
    // stay free in a class plan.
    std::uint32_t SetzTests = 0x0F7BFFFE;
    std::uint32_t PoolSetzTests = 0x00237F3F;
    std::uint8_t Kernstundengrenze = 5;

    bool operator==(const AutomaticRules&) const = default;
};

// The rules as the settings of `state` hold them now.
AutomaticRules AutomaticRulesOf(const ProgramState& state);

} // namespace korva
