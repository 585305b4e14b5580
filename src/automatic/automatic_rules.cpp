#include "automatic/automatic_rules.h"

#include "plandata/program_settings.h"
#include "plandata/program_state.h"

namespace korva {

AutomaticRules AutomaticRulesOf(const ProgramState& state)
{
    const ProgramSettings& s = state.Settings;
    AutomaticRules r;
    r.ZweiTage = s.ZweiTage;
    r.ZweiTagestufe = s.ZweiTagestufe;
    r.mitvbew = s.mitvbew;
    r.mitlbew = s.mitlbew;
    r.Mittagstest = s.Mittagstest;
    r.LangerNachmittag = s.LangerNachmittag;
    r.bewdifffaktor = s.bewdifffaktor;
    r.spaetfaktor = s.spaetfaktor;
    r.verdr_faktor = s.verdr_faktor;
    r.dring_faktor = s.dring_faktor;
    r.Lbew_divisor = s.Lbew_divisor;
    r.Fachfolge_faktor = s.Fachfolge_faktor;
    r.Tagefw_faktor = s.Tagefw_faktor;
    r.Tagmuss_faktor = s.Tagmuss_faktor;
    r.Stunde6_faktor = s.Stunde6_faktor;
    r.RP_Stunde6 = s.RP_Stunde6;
    r.RP_Stunde5 = s.RP_Stunde5;
    r.RP_Pflichtue = s.RP_Pflichtue;
    r.RP_kp_verplant = s.RP_kp_verplant;
    r.RP_doppel = s.RP_doppel;
    r.RP_bewdiff = s.RP_bewdiff;
    r.RP_vormbonus = s.RP_vormbonus;
    r.divZWunsch = s.divZWunsch;
    r.FakZWunsch = s.FakZWunsch;
    r.Konfl_std = s.Konfl_std;
    r.Konfl_tag = s.Konfl_tag;
    r.Konfl_ue = s.Konfl_ue;
    r.RP_Zeit_Pflicht1 = s.RP_Zeit_Pflicht1;
    r.RP_Zeit_Pflicht2 = s.RP_Zeit_Pflicht2;
    r.RP_LZahl = s.RP_LZahl;
    r.SetzTests = state.SetzTests;
    r.PoolSetzTests = state.PoolSetzTests;
    r.Kernstundengrenze = state.Kernstundengrenze;
    return r;
}

} // namespace korva
