/*
 * Ties lesson units into groups with a condition between them and keeps the membership in two
 * places. The field `Bedingung` of a unit holds its group number and decides who belongs, while
 * the six entries of the group record name one unit per coupling, so a large group has members
 * without an entry. Joining and leaving write the field for the whole coupling ring and then
 * adjust the entries, which can be rebuilt from the fields. The state bits come from the test of
 * the placed lessons and the hours of the lead units.
 */
#include "distribution/condition_groups.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_texts.h"
#include "plandata/message_boxes.h"
#include "plandata/plain_message.h"
#include "plandata/tdaten2.h"

#include <array>
#include <cstdlib>
#include <new>

namespace korva {

namespace {

struct KindTexts {
    const char* window;
    const char* brief;
};
// Kind k stands at index k. Index 0 holds the texts for a kind out of range, which is why there is
// one row more than there are kinds.
constexpr std::array<KindTexts, kConditionKinds + 1> kKinds = {{
    {"", "??"},
    {"Gleichzeitig", "gl.zeitig"},
    {"Feste Folge     (max 5)", "fixe Folge"},
    {"Variable Folge (max 4)", "var. Folge"},
    {"Am gleichen Tag", "gl. Tag"},
    {"Nicht gleichzeitig", "nicht gl.zeitig"},
    {"Nicht aufeinanderfolgende Stunden", "nicht in Folge"},
    {"Verschiedene Tage", "nicht gl. Tag"},
    {"Keine Folgetage (2 Einh.)", "keine Folgetage"},
}};

bool validKind(int kind) { return kind >= 1 && kind <= kConditionKinds; }

void setRingGroup(tdaten2& plan, std::size_t unit, std::uint16_t group)
{
    ForEachRingUnit(plan, unit, [&](std::size_t u) { plan.unit(u)->Bedingung = group; });
}

} // namespace

std::string ConditionKindText(int kind) { return validKind(kind) ? kKinds[static_cast<std::size_t>(kind)].window : ""; }

std::string ConditionKindShortText(int kind)
{
    return kKinds[validKind(kind) ? static_cast<std::size_t>(kind) : 0].brief;
}

// Only the magnitude counts, so -2 reads like 2, and from 3 upwards the text stays the same.
std::string ConditionWeightText(int weight)
{
    switch (std::abs(weight)) {
    case 0: return "Nicht beachten";
    case 1: return "Erw\xFCnscht";
    case 2: return "Sehr erw\xFCnscht";
    default: return "Muss erf\xFCllt werden";
    }
}

// Units enter through `AddUnitToConditionGroup`, which takes the whole ring along, so a coupled
// partner met later in the loop already carries g and raises no question. A refusal skips only
// that unit; the group stays even if it ends up empty.
bool CreateConditionGroup(tdaten2& plan, const TAuswahlMenge& units, int kind, int weight)
{
    if (plan.BedingungenZahl >= kMaxConditionGroups) {
        ShowPlainMessage("Zu viele Bedingungen f\xFCr U-Einheiten");
        return false;
    }
    TBedingung* c = nullptr;
    try {
        c = plan.Bedingungen.append(plan.BedingungenZahl);
    } catch (const std::bad_alloc&) {
        c = nullptr;
    }
    if (!c) {
        ShowPlainMessage("Fehler beim Anlegen einer Einheitengruppe");
        return false;
    }
    // Read after the append, when the count is the number of the new last record.
    const std::size_t g = plan.BedingungenZahl;
    c->Einheiten.fill(0);
    c->Art = static_cast<std::uint16_t>(kind);
    c->Gewicht = weight;
    c->Zustand = 0;
    c->Name = ("B" + std::to_string(g)).substr(0, 7);
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u) {
        const TEinheit* e = plan.unit(u);
        if (!e || !IsSetMember(u, units))
            continue;
        if (e->Bedingung != 0 && e->Bedingung != g) {
            const TBedingung* other = plan.condition(e->Bedingung);
            if (!ConfirmYesNo(FormatUnitText(plan, static_cast<int>(u)) + "ist bereits in der Gruppe " +
                              (other ? other->Name.str() : std::to_string(e->Bedingung)) +
                              " enhtalten!\rDennoch in die neue Gruppe aufnehmen?"))
                continue;
        }
        AddUnitToConditionGroup(plan, u, g);
    }
    return true;
}

bool CreateEmptyConditionGroup(tdaten2& plan) { return CreateConditionGroup(plan, TAuswahlMenge{}, 1, 3); }

// The unit leaves its old group before the new number is written, because the removal finds that
// group through `Bedingung` and resets the ring to 0. In the other order the new number would be
// wiped out again.
void AddUnitToConditionGroup(tdaten2& plan, std::size_t unit, std::size_t group)
{
    TBedingung* c = plan.condition(group);
    const TEinheit* e = plan.unit(unit);
    if (!c || !e)
        return;
    if (e->Bedingung != 0 && e->Bedingung != group)
        RemoveUnitFromConditionGroup(plan, unit);
    setRingGroup(plan, unit, static_cast<std::uint16_t>(group));
    // Stops at the first free entry or at 6: with entries 1 to 3 taken, i ends at 4. A coupling
    // that already holds one of the entries passed needs no second one.
    std::size_t i = 1;
    for (; c->Einheiten[i] != 0 && i < 6; ++i)
        if (AreInSameCoupling(plan, unit, c->Einheiten[i]))
            return;
    // With five other couplings in the list, entry 6 gives way; its coupling stays a member.
    c->Einheiten[i] = static_cast<std::uint16_t>(unit);
}

void RemoveUnitFromConditionGroup(tdaten2& plan, std::size_t unit)
{
    const TEinheit* e = plan.unit(unit);
    if (!e)
        return;
    // Read before the ring is reset, which sets this very field to 0. The rebuild then drops the
    // entry because its unit no longer names the group.
    const std::size_t h = e->Bedingung;
    setRingGroup(plan, unit, 0);
    if (h != 0)
        RebuildConditionGroupEntries(plan, h);
}

void RebuildConditionGroupEntries(tdaten2& plan, std::size_t group)
{
    TBedingung* c = plan.condition(group);
    if (!c)
        return;
    // A copy is needed because the list is cleared and refilled in place. The survivors close up,
    // so 4, 7, 9 with 7 gone become 4, 9, and lead units of couplings not yet represented follow
    // in number order while there is room.
    const auto old = c->Einheiten;
    c->Einheiten.fill(0);
    std::size_t count = 0;
    auto coupledWithKept = [&](std::size_t u) {
        for (std::size_t k = 1; k <= count; ++k)
            if (AreInSameCoupling(plan, u, c->Einheiten[k]))
                return true;
        return false;
    };
    for (std::size_t i = 1; i <= 6; ++i) {
        const std::size_t u = old[i];
        const TEinheit* e = plan.unit(u);
        if (u != 0 && e && e->Bedingung == group && !coupledWithKept(u))
            c->Einheiten[++count] = static_cast<std::uint16_t>(u);
    }
    for (std::size_t j = 1; j <= plan.LeiteinheitenZahl && count < 6; ++j) {
        const TEinheit* e = plan.unit(j);
        if (e && e->Bedingung == group && !coupledWithKept(j))
            c->Einheiten[++count] = static_cast<std::uint16_t>(j);
    }
}

bool IsCoupledWithGroupEntry(const tdaten2& plan, std::size_t group, std::size_t unit, std::size_t n)
{
    const TBedingung* c = plan.condition(group);
    if (!c)
        return false;
    for (std::size_t i = 1; i <= std::min<std::size_t>(n, 6); ++i)
        if (c->Einheiten[i] != 0 && (c->Einheiten[i] == unit || AreInSameCoupling(plan, unit, c->Einheiten[i])))
            return true;
    return false;
}

// The unit fields are reset together with the records, since a number left behind would refer to
// whichever group received it later.
void DeleteAllConditionGroups(tdaten2& plan)
{
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u)
        if (TEinheit* e = plan.unit(u))
            e->Bedingung = 0;
    plan.Bedingungen.clear();
    plan.BedingungenZahl = 0;
}

// A member with 0 of 2 hours sets both `SomeUnplaced` and `SomePartial`. Together with one at 3 of
// 3 in a satisfied group this gives 0x01 | 0x40 | 0x20 | 0x10 = 0x71. A group without lead units
// gets only `Satisfied` or `Broken`.
std::uint16_t ComputeConditionGroupState(tdaten2& plan, std::size_t group, bool store)
{
    TBedingung* c = plan.condition(group);
    if (!c)
        return 0;
    using namespace condition_state;
    std::uint16_t state = IsConditionGroupSatisfied(plan, group) ? Satisfied : Broken;
    for (std::size_t u = 1; u <= plan.LeiteinheitenZahl; ++u) {
        const TEinheit* e = plan.unit(u);
        if (!e || e->Bedingung != group)
            continue;
        if (e->Verplant == 0)
            state |= SomeUnplaced;
        if (e->Verplant < e->Wochenstunden)
            state |= SomePartial;
        else
            state |= SomeComplete;
    }
    if (store)
        c->Zustand = state;
    return state;
}

void UpdateConditionGroupStates(tdaten2& plan)
{
    for (std::size_t g = 1; g <= plan.BedingungenZahl; ++g)
        ComputeConditionGroupState(plan, g, true);
}

} // namespace korva
