#pragma once
// The weights and switches of the automatic placement's choices, as the settings file keeps them
// (sections "Pool", "Parameter" and "Bewtest"). The program settings hold them, and the rules
// of the automatic take a copy of this part when a pool is made: one list, never two apart.

#include <cstdint>

namespace korva {

struct AutomaticWeights {
    // Section "Pool": spreading a unit over the week, the ratings of teacher plans and of the
    // distribution, the lunch break test.
    std::uint8_t ZweiTage = 5;      // key "2Tage"
    std::uint8_t ZweiTagestufe = 3; // key "2Tagestufe"
    bool mitvbew = true;
    bool mitlbew = true;
    bool Mittagstest = true;
    // Section "Parameter": the first period of a long afternoon.
    std::uint16_t LangerNachmittag = 11;

    // Section "Bewtest" (read at start, never written): the weights of the slot and unit choice.
    std::uint8_t bewdifffaktor = 2; // "_bewdifffaktor"
    std::uint8_t spaetfaktor = 1;   // "_spaetfaktor"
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

    bool operator==(const AutomaticWeights&) const = default;
};

} // namespace korva
