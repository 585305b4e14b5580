/*
 * Copies the run's rules from the program state and the placing services into one value, which
 * later changes to either do not reach.
 */
#include "automatic/automatic_rules.h"

#include "placement/placement_services.h"
#include "plandata/program_state.h"

namespace korva {

AutomaticRules AutomaticRulesOf(const ProgramState& state)
{
    AutomaticRules r;
    // Assigns only the inherited settings; the struct's own fields keep their defaults until set
    // below.
    static_cast<ProgramSettings&>(r) = state.Settings;
    r.SetzTests = state.SetzTests;
    r.PoolSetzTests = state.PoolSetzTests;
    r.Kernstundengrenze = state.Kernstundengrenze;
    r.PoolBewertungsgrenze = placementServices().PoolBewertungsgrenze;
    return r;
}

} // namespace korva
