#include "plannerui/plan_change_state.h"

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

Fingerprint g_saved;

Fingerprint fingerprintOf(const tdaten2& plan)
{
    const std::string text = BuildPlanText(plan, CurrentPlanFileSettings());
    return {text.size(), std::hash<std::string>{}(text)};
}

} // namespace

void MarkPlanUnchanged(const tdaten2& plan)
{
    g_saved = fingerprintOf(plan);
}

bool PlanHasChanges(const tdaten2& plan)
{
    return !(fingerprintOf(plan) == g_saved);
}

} // namespace korva
