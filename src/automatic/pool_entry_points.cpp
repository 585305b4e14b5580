// The unit sets of the pool commands and the small pool commands of the main windows.

#include "automatic/pool_entry_points.h"

#include "placement/pool_settings.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_texts.h"
#include "plandata/plain_message.h"
#include "plandata/predicates.h"
#include "plandata/program_state.h"
#include "plandata/tdaten2.h"
#include "plandata/week_grid.h"

#include "platform/dialog_service.h"

#include <algorithm>

namespace korva {

namespace {

// Classes that never take part in a pool carry this flag.
constexpr std::uint16_t kClassOutsidePools = 0x8000;

// Unit numbers start at 1, and a number without a unit is skipped before wanted is asked. The
// conditions passed in may therefore use plan.Einheiten[u] without a check of their own.
template <typename Wanted>
TAuswahlMenge leadUnitsWhere(const tdaten2& plan, Wanted wanted)
{
    TAuswahlMenge set;
    // The smaller count is the limit, so the loop stays within the units even if the number of
    // lead units is larger.
    const std::size_t last = std::min<std::size_t>(plan.LeiteinheitenZahl, plan.EinheitenZahl);
    for (std::size_t u = 1; u <= last; ++u)
        if (plan.unit(u) && wanted(u))
            IncludeSetMember(u, set);
    return set;
}

std::string unitAtSlot(const tdaten2& plan, std::int32_t unit, std::size_t slot)
{
    return FormatUnitText(plan, unit) + "->" + FormatSlotShortLabel(plan, slot);
}

} // namespace

// The ignore flag is read from the lead unit alone; flags of the other units in its ring have no
// influence.
TAuswahlMenge ClassPoolUnits(const tdaten2& plan, const TAuswahlMenge& classes)
{
    return leadUnitsWhere(plan, [&](std::size_t u) {
        return plan.Einheiten[u]->PoolIgnorieren == 0 && DoesRingMatchSelection(plan, u, classes, 1);
    });
}

// Subjects and classes are tested separately over the ring, so one unit may supply the subject and
// another the class.
TAuswahlMenge SubjectGroupPoolUnits(const tdaten2& plan, const TAuswahlMenge& subjects, const TAuswahlMenge& classes)
{
    return leadUnitsWhere(plan, [&](std::size_t u) {
        return DoesRingMatchSelection(plan, u, subjects, 5) && DoesRingMatchSelection(plan, u, classes, 1);
    });
}

TAuswahlMenge TeacherPoolUnits(const tdaten2& plan, const TAuswahlMenge& teachers)
{
    return leadUnitsWhere(plan, [&](std::size_t u) {
        // Membership in the set is tested first, so the ring is searched only for chosen teachers;
        // the first match settles the unit.
        for (std::size_t t = 1; t <= plan.LehrerZahl; ++t)
            if (IsSetMember(t, teachers) && DoesRingContainTeacher(plan, t, u))
                return true;
        return false;
    });
}

TAuswahlMenge OpenPoolUnits(const tdaten2& plan)
{
    return leadUnitsWhere(plan, [&](std::size_t u) {
        const TEinheit& e = *plan.Einheiten[u];
        const tkla2* k = plan.schoolClass(e.Klasse);
        // A unit with 3 of 4 hours placed is open, one with 4 of 4 is not. A unit whose class
        // cannot be found is left out, and k is checked before its flags are read.
        return e.Verplant < e.Wochenstunden && !IsPseudoUnit(plan, u) && k &&
               (k->Klassenflags & kClassOutsidePools) == 0;
    });
}

TAuswahlMenge TeacherFilterPoolUnits(const tdaten2& plan, const TAuswahlMenge& teachers)
{
    TAuswahlMenge set = TeacherPoolUnits(plan, teachers);
    const std::size_t last = std::min<std::size_t>(plan.LeiteinheitenZahl, plan.EinheitenZahl);
    // Membership is checked first, so the pseudo test runs only for units the teacher choice has
    // brought in.
    for (std::size_t u = 1; u <= last; ++u)
        if (IsSetMember(u, set) && IsPseudoUnit(plan, u))
            ExcludeSetMember(u, set);
    return set;
}

TAuswahlMenge CouplingPoolUnits(const tdaten2& plan, const TAuswahlMenge& couplings)
{
    TAuswahlMenge set;
    const std::size_t last = std::min<std::size_t>(plan.LeiteinheitenZahl, plan.EinheitenZahl);
    for (std::size_t c = 1; c <= plan.KopplungenZahl; ++c) {
        if (!IsSetMember(c, couplings))
            continue;
        // Stops at the first match, because one lead unit stands for the whole coupling in the
        // pool. A coupling without a lead unit adds nothing.
        for (std::size_t u = 1; u <= last; ++u)
            if (const TEinheit* e = plan.unit(u); e && e->Kopplung == c) {
                IncludeSetMember(u, set);
                break;
            }
    }
    return set;
}

void AddLeadUnitsOfCoupledUnits(const tdaten2& plan, TAuswahlMenge& units)
{
    const std::size_t lead = std::min<std::size_t>(plan.LeiteinheitenZahl, plan.EinheitenZahl);
    // Only numbers above the lead units are read and only lead units are added, so the set can
    // grow during the loop without affecting it.
    for (std::size_t u = lead + 1; u <= plan.EinheitenZahl; ++u) {
        if (!IsSetMember(u, units) || !plan.unit(u))
            continue;
        // Runs on after a match: a coupling with several lead units brings in all of them.
        for (std::size_t l = 1; l <= lead; ++l)
            if (plan.unit(l) && AreInSameCoupling(plan, l, u))
                IncludeSetMember(l, units);
    }
}

TAuswahlMenge FilterPoolUnits(const tdaten2& plan, const TAuswahlMenge& chosen)
{
    TAuswahlMenge set = chosen;
    // Must come before the removal below, which would otherwise delete the units whose leads are
    // sought. With lead units 1 to 10, a choice of 3 and 14, and 14 coupled with 6, the result is
    // 3 and 6. A higher unit without a coupled lead unit is lost.
    AddLeadUnitsOfCoupledUnits(plan, set);
    const std::size_t lead = std::min<std::size_t>(plan.LeiteinheitenZahl, plan.EinheitenZahl);
    for (std::size_t u = lead + 1; u <= plan.EinheitenZahl; ++u)
        ExcludeSetMember(u, set);
    return set;
}

int OpenHoursOfUnits(const tdaten2& plan, const TAuswahlMenge& units)
{
    int hours = 0;
    const std::size_t last = std::min<std::size_t>(plan.LeiteinheitenZahl, plan.EinheitenZahl);
    // A unit placed beyond its weekly hours counts as 0 and does not reduce the sum: 4 hours with
    // 3 placed and 2 hours with 3 placed give 1 open hour, not 0.
    for (std::size_t u = 1; u <= last; ++u)
        if (IsSetMember(u, units) && plan.unit(u))
            hours += std::max(0, plan.Einheiten[u]->Wochenstunden - plan.Einheiten[u]->Verplant);
    return hours;
}

bool BuildPoolOfUnits(Tpool& pool, tdaten2& plan, const TAuswahlMenge& units, std::uint8_t kind,
                      const TAuswahlMenge& classes, const AutomaticRules& rules)
{
    // The option is changed in the shared placement settings, so it stays that way after the pool
    // is built.
    if (kind == poolart::Klassen)
        placementServices().PoolOptionen |= 1;
    else
        placementServices().PoolOptionen &= static_cast<std::uint16_t>(~1u);
    bool problems = false;
    // Only the low byte of the options is passed on. The classes matter for a class pool alone;
    // other kinds get an empty set. Problems met while building are not reported to the caller.
    return pool.BuildPool(plan, units, problems, static_cast<std::uint16_t>(placementServices().PoolOptionen & 0xFF), kind,
                          kind == poolart::Klassen ? classes : TAuswahlMenge{}, rules);
}

bool ClosePoolWithConfirmation(Tpool& pool)
{
    // Without an open pool the goal is already reached, so no question is asked.
    if (!pool.IsOpen())
        return true;
    // Checked before the question, so the planner does not confirm something that is then refused.
    if (pool.Automatikzustand != 0) {
        ShowPlainMessage("Zuerst die Automatik beenden");
        return false;
    }
    platform::Message question;
    question.text = "Den Einheiten-Pool wirklich leeren ?";
    question.icon = platform::MessageIcon::Question;
    question.buttons = {platform::Button::Yes, platform::Button::No};
    // Anything but Yes, including a dialog closed another way, keeps the pool.
    if (platform::dialogs().message(question) != platform::Button::Yes)
        return false;
    return pool.ClosePool();
}

// klasse is a copy which SelectNextPlacement may change. The step is then placed for the class the
// engine chose, and the caller's class stays as it was.
bool TakeNextProposal(Tpool& pool, std::uint16_t klasse)
{
    const tdaten2* plan = pool.Plan();
    if (klasse == 0 || !pool.IsOpen() || !plan)
        return false;
    if (pool.Kind() == poolart::Klassen && !pool.IsClassInPool(klasse, 2)) {
        std::string name = plan->schoolClass(klasse) ? std::string(plan->Klassen[klasse]->Kuerzel) : std::string();
        if (name.size() > 20)
            name.resize(20);
        // The literal is split after \xE4 because the following c is a hexadecimal digit and would
        // be read as part of the escape.
        ShowPlainMessage("F\xFCr die Klasse " + name + " ist kein Klassenpool angelegt!\r"
                         "Wechseln Sie zun\xE4" "chst zu einer Klasse des Pools");
        return false;
    }
    std::uint16_t unit = 0;
    std::uint8_t slot = 0;
    const bool found = pool.SelectNextPlacement(klasse, unit, 1, slot) && slot != 0 && unit != 0;
    // The possibilities of a unit placed meanwhile in full may still name it: it has no hour left.
    const TEinheit* e = found ? plan->unit(unit) : nullptr;
    // Finding nothing and finding a unit without open hours end in the same message; e is null in
    // the first case, so it has to be tested first.
    if (!e || e->Verplant >= e->Wochenstunden) {
        ShowPlainMessage("Kein Vorschlag: keine Einheit des Pools l\xE4sst sich noch setzen.");
        return false;
    }
    return pool.PlaceAsStep(klasse, unit, slot);
}

// Stack entries count from 1 and the depth is the top one. At depth 3 the hint for the same level
// describes entry 3 and the hint for going back entry 2.
PoolStepHints MakePoolStepHints(const Tpool& pool, const tdaten2& plan)
{
    PoolStepHints hints;
    hints.next = "N\xE4" "chster Vorschlag";
    if (pool.ProposedUnit() > 0 && pool.ProposedSlot() != 0)
        hints.next += "\r" + unitAtSlot(plan, pool.ProposedUnit(), pool.ProposedSlot());
    hints.sameLevel = "Weiterer Vorschlag auf gleicher Stufe";
    hints.back = "Weiterer Vorschlag auf vorhergehender Stufe";
    const std::size_t depth = pool.StackDepth();
    std::int32_t candidateUnit = 0;
    std::size_t candidateSlot = 0;
    if (depth > 0) {
        hints.backtrackingEnabled = true;
        const TStufe& top = pool.StackEntry(depth);
        hints.sameLevel += "\rstatt:" + unitAtSlot(plan, top.Einheit, top.Slot) + "\rneu: ";
        candidateUnit = top.NaechsteEinheit;
        candidateSlot = top.NaechsterSlot;
    } else {
        hints.sameLevel += "\rNicht m\xF6glich";
        hints.back += "\rNicht m\xF6glich";
    }
    // Shows what the step would try next. If the top entry has no further candidate, the hint
    // announces a step back instead; with an empty stack neither text is added.
    if (candidateUnit > 0 && candidateSlot != 0)
        hints.sameLevel += "\r" + unitAtSlot(plan, candidateUnit, candidateSlot);
    else if (depth > 0)
        hints.sameLevel += "\rEine Stufe zur\xFC" "ck";
    // Going back needs an entry below the top. At depth 1 the hint keeps its heading alone,
    // although the buttons are enabled.
    if (depth > 1) {
        const TStufe& below = pool.StackEntry(depth - 1);
        hints.back += "\rstatt:" + unitAtSlot(plan, below.Einheit, below.Slot);
        if (below.NaechsteEinheit > 0 && below.NaechsterSlot != 0)
            hints.back += "\rneu: " + unitAtSlot(plan, below.NaechsteEinheit, below.NaechsterSlot);
    }
    return hints;
}

} // namespace korva
