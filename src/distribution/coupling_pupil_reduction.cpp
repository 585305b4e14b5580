/*
 * Finds teachers whose pupil total within a coupling is above a maximum, and cuts those totals
 * down. Both functions walk the units in number order and treat one teacher of one ring as a unit
 * of work, handled at the first oversized unit met. Listing leaves the plan alone; reducing asks
 * first and then writes to it directly.
 */
#include "distribution/coupling_pupil_reduction.h"

#include "plandata/auswahlmenge.h"
#include "plandata/coupling_rings.h"
#include "plandata/entity_texts.h"
#include "plandata/tdaten2.h"
#include "plandata/unit_counts.h"

#include "platform/dialog_service.h"

#include <algorithm>

namespace korva {

namespace {

bool isOversized(const TEinheit& e, int maximum) { return e.Kopplung != 0 && e.Schuelersumme > maximum; }

} // namespace

OversizedCouplings ListOversizedCouplings(const tdaten2& plan, int maximum)
{
    OversizedCouplings result;
    TAuswahlMenge seen{};
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u) {
        const TEinheit* e = plan.unit(u);
        if (!e || IsSetMember(u, seen) || !isOversized(*e, maximum))
            continue;
        ++result.count;
        // Marks just this teacher's units, so a second oversized teacher of the same ring still
        // gets a line and is counted.
        ForEachRingUnit(plan, u, [&](std::size_t r) {
            if (plan.unit(r)->Lehrer == e->Lehrer)
                IncludeSetMember(r, seen);
        });
        result.lines.push_back(FormatUnitText(plan, static_cast<int>(u)) + "  SZ:" + std::to_string(e->Schuelersumme));
    }
    return result;
}

bool ReduceCouplingPupilTotals(tdaten2& plan, int maximum)
{
    platform::Message question;
    question.text = "Sollen die Sch\xFClerzahlen in Kopplungen auf den\r Maximalwert " + std::to_string(maximum) +
                    " reduziert werden?";
    question.icon = platform::MessageIcon::Question;
    question.buttons = {platform::Button::Yes, platform::Button::No};
    if (platform::dialogs().message(question) != platform::Button::Yes)
        return false;
    // Clamped before the cast, so a negative maximum becomes 0.
    const auto total = static_cast<std::uint16_t>(std::clamp(maximum, 0, 255));
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u) {
        TEinheit* e = plan.unit(u);
        // Later units of a reduced teacher already hold the maximum and are passed by.
        if (!e || !isOversized(*e, maximum))
            continue;
        const std::uint16_t teacher = e->Lehrer;
        // The total must stand in all the teacher's units before the split: with maximum 30, units
        // 5 and 9 at 45 both get 30.
        ForEachRingUnit(plan, u, [&](std::size_t r) {
            if (plan.unit(r)->Lehrer == teacher)
                plan.unit(r)->Schuelersumme = total;
        });
        DistributeStudentCount(plan, u);
    }
    return true;
}

} // namespace korva
