#include "plannerui/plan_change_state.h"

#include "plannerui/plannerui_services.h"

#include "planfile/plan_text_writer.h"

#include <cstddef>
#include <functional>
#include <string>

namespace korva {

namespace {

struct Fingerprint {
    std::size_t size = 0;
    std::size_t hash = 0;
    bool operator==(const Fingerprint&) const = default;
};

Fingerprint fingerprintOf(const tdaten2& plan)
{
    // Veiled names and remarks come out different at every writing; the plan is compared by
    // what it holds, so the fingerprint is taken of their plain form.
    PlanFileSettings settings = CurrentPlanFileSettings();
    settings.scrambleRemarks = settings.scramblePupilNames = false;
    const std::string text = BuildPlanText(plan, settings);
    return {text.size(), std::hash<std::string>{}(text)};
}

} // namespace

void MarkPlanUnchanged(const tdaten2& plan)
{
    const Fingerprint saved = fingerprintOf(plan);
    plannerServices().savedPlanSize = saved.size;
    plannerServices().savedPlanHash = saved.hash;
}

bool PlanHasChanges(const tdaten2& plan)
{
    return !(fingerprintOf(plan) == Fingerprint{plannerServices().savedPlanSize, plannerServices().savedPlanHash});
}

} // namespace korva
