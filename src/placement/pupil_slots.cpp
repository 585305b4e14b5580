/*
 * Gathers pupils as sets: those of a whole coupling, and those busy at a slot, found by going
 * through the teachers' entries there and uniting the pupils of each coupling met.
 */
#include "placement/pupil_slots.h"

#include "plandata/slot_access.h"
#include "plandata/tdaten2.h"

namespace korva {

namespace {

constexpr std::uint8_t kPupilList = 1;

void addUnitPupils(const tdaten2& plan, const TEinheit& unit, TAuswahlMenge& pupils)
{
    const TPersonenliste* list = plan.personList(unit.Schuelerliste);
    // Lists of another kind add nothing.
    if (list && list->Art == kPupilList)
        UniteSets(pupils, list->Menge, pupils);
}

} // namespace

void CollectCouplingPupils(const tdaten2& plan, std::size_t unit, TAuswahlMenge& pupils)
{
    ClearSet(pupils);
    slots::forEachRingUnit(plan, unit, [&](std::size_t, const TEinheit& v) {
        addUnitPupils(plan, v, pupils);
        return true;
    });
}

void CollectPupilsBusyAtSlot(const tdaten2& plan, std::size_t slot, TAuswahlMenge& pupils, std::uint16_t yearLevel,
                             std::size_t leftOutUnit)
{
    ClearSet(pupils);
    if (!plan.isValidSlot(slot) || plan.PersonenlistenZahl == 0)
        return;
    // CollectCouplingPupils clears its target, so each coupling needs a set of its own before
    // joining `pupils`. A coupling met through several teachers is united again without effect.
    TAuswahlMenge ring;
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t) {
        const int entry = slots::teacherEntryValue(plan, t, slot);
        const TEinheit* e = entry > 0 ? plan.unit(static_cast<std::size_t>(entry)) : nullptr;
        if (!e || (leftOutUnit != 0 && slots::sameCoupling(plan, static_cast<std::size_t>(entry), leftOutUnit)))
            continue;
        // The year is tested on the teacher's own unit; once it matches, the pupils of the whole
        // coupling count.
        if (yearLevel != 0) {
            const tkla2* k = plan.schoolClass(e->Klasse);
            if (!k || k->Jahrgangsstufe != yearLevel)
                continue;
        }
        CollectCouplingPupils(plan, static_cast<std::size_t>(entry), ring);
        UniteSets(pupils, ring, pupils);
    }
}

} // namespace korva
