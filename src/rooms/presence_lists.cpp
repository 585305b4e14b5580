/*
 * Builds sorted lists of who could take a standby hour, who holds one and which two holders could
 * exchange theirs, and sums up open demand against free capacity. The ratings and all changes to
 * the plan go through the presence-hour functions, which keep the counters in step. Collecting
 * exchanges takes hours out of the plan while it rates and puts them back before it returns,
 * whereas performing an exchange changes the plan for good.
 */
#include "rooms/presence_lists.h"

#include "rooms/supervisions.h"
#include "rooms/presence_hours.h"

#include "plandata/tdaten2.h"

#include <algorithm>

namespace korva {

namespace {

bool validListSlot(const tdaten2& plan, std::size_t slot)
{
    return slot >= 1 && slot <= plan.SlotZahl && slot <= kMaxSlots;
}

void sortByRating(std::vector<PresenceCandidate>& list)
{
    // Stable, so equal ratings keep the order of collection: by teacher number in a slot's list,
    // by slot number in a teacher's.
    std::stable_sort(list.begin(), list.end(),
                     [](const PresenceCandidate& a, const PresenceCandidate& b) { return a.rating > b.rating; });
}

} // namespace

std::vector<PresenceCandidate> CollectPresenceCandidates(tdaten2& plan, std::size_t slot, int minimum)
{
    std::vector<PresenceCandidate> list;
    if (!validListSlot(plan, slot))
        return list;
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t) {
        const TLehrer* l = plan.teacher(t);
        // Only an entry of exactly 0 counts as free, so lessons, standby hours and other marks
        // drop out before any rating.
        if (!l || l->Plan[slot] != 0)
            continue;
        if (const int r = RatePresenceSlot(plan, t, slot); r >= minimum)
            list.push_back({t, r, slot, 0});
    }
    sortByRating(list);
    return list;
}

std::vector<PresenceCandidate> CollectTeacherPresenceSlots(tdaten2& plan, std::size_t teacher)
{
    std::vector<PresenceCandidate> list;
    const TLehrer* l = plan.teacher(teacher);
    // No minimum applies here, so slots on days without lessons appear at the end with -10000. The
    // test is for demand as such, and a slot whose demand is already met is listed too.
    for (std::size_t s = 1; l && s <= plan.SlotZahl && s <= kMaxSlots; ++s)
        if (GetPresenceDemand(plan, s) > 0 && l->Plan[s] == 0)
            list.push_back({teacher, RatePresenceSlot(plan, teacher, s), s, 0});
    sortByRating(list);
    return list;
}

std::vector<std::size_t> ListPresenceHolders(const tdaten2& plan, std::size_t slot)
{
    std::vector<std::size_t> holders;
    for (std::size_t t = 1; validListSlot(plan, slot) && t <= plan.LehrerZahl; ++t)
        if (const TLehrer* l = plan.teacher(t); l && l->Plan[slot] == roomsServices().PresenceSpecialHour)
            holders.push_back(t);
    return holders;
}

std::string ListPresenceTeachers(const tdaten2& plan, std::size_t slot)
{
    std::string text;
    // The holders were checked to exist, so the teacher can be dereferenced here. Each name is
    // followed by a blank, the last one as well.
    for (std::size_t t : ListPresenceHolders(plan, slot))
        text += plan.teacher(t)->Kuerzel.str() + " ";
    return text;
}

int PresenceExchangeGain(const PresenceExchange& e)
{
    const int a = e.aAtT - e.aAtS;
    const int b = e.bAtS - e.bAtT;
    // Both sides moving the same way counts double; where one gains and the other loses, the
    // difference is damped unless a new place is outright bad.
    if (a * b >= 0)
        return 2 * (a + b);
    if (e.aAtT < 0 || e.bAtS < 0)
        return a + b;
    // Each side is divided on its own and truncated towards zero: 20 and -4 give 4+0 = 4. With a
    // negative rating at either new place the same figures give the full 16.
    return a / 5 + b / 5;
}

// Rates every exchange of A's hour with an hour of another teacher, best gain first. Gains of zero
// or below stay in the list, so the caller has to judge the entry it takes. The plan is the same
// on return as on entry.
std::vector<PresenceExchange> CollectPresenceExchanges(tdaten2& plan, std::size_t teacherA, std::size_t slotS)
{
    std::vector<PresenceExchange> list;
    TLehrer* a = plan.teacher(teacherA);
    if (!a)
        return list;
    const bool held = validListSlot(plan, slotS) && a->Plan[slotS] == roomsServices().PresenceSpecialHour;
    // A's ratings are taken without the hour A would give up, so that its weight and its same-day
    // effect do not count against the new slot.
    if (held)
        RemovePresence(plan, teacherA, slotS);
    std::vector<int> aRating(std::size_t{plan.SlotZahl} + 1, -10000);
    for (std::size_t s = 1; s <= plan.SlotZahl && s <= kMaxSlots; ++s)
        aRating[s] = RatePresence(plan, teacherA, s);
    if (held)
        SetPresence(plan, teacherA, slotS);
    for (std::size_t b = 1; validListSlot(plan, slotS) && b <= plan.LehrerZahl; ++b) {
        TLehrer* l = plan.teacher(b);
        if (!l || b == teacherA || l->Plan[slotS] != 0)
            continue;
        for (std::size_t t = 1; t <= plan.SlotZahl && t <= kMaxSlots; ++t) {
            // Both must be able to take the other's place: A is free at t, and B, who was found
            // free at slotS, holds a standby hour at t.
            if (a->Plan[t] != 0 || l->Plan[t] != roomsServices().PresenceSpecialHour)
                continue;
            // B's hour is likewise out of the plan for both ratings, so the old and the new place
            // are compared under the same load.
            RemovePresence(plan, b, t);
            PresenceExchange e{teacherA, slotS, b, t, aRating[slotS], aRating[t], 0, 0, 0};
            e.bAtT = RatePresence(plan, b, t);
            e.bAtS = RatePresence(plan, b, slotS);
            SetPresence(plan, b, t);
            e.gain = PresenceExchangeGain(e);
            list.push_back(e);
        }
    }
    std::stable_sort(list.begin(), list.end(),
                     [](const PresenceExchange& x, const PresenceExchange& y) { return x.gain > y.gain; });
    return list;
}

bool PerformPresenceExchange(tdaten2& plan, const PresenceExchange& e)
{
    const TLehrer* a = plan.teacher(e.teacherA);
    const TLehrer* b = plan.teacher(e.teacherB);
    // All conditions are tested again because the plan may have changed since the exchange was
    // collected. Nothing is altered before they all hold, so false means an untouched plan.
    if (!a || !b || e.teacherA == e.teacherB || !validListSlot(plan, e.slotS) || !validListSlot(plan, e.slotT) ||
        a->Plan[e.slotS] != roomsServices().PresenceSpecialHour || b->Plan[e.slotT] != roomsServices().PresenceSpecialHour ||
        a->Plan[e.slotT] != 0 || b->Plan[e.slotS] != 0)
        return false;
    RemovePresence(plan, e.teacherA, e.slotS);
    RemovePresence(plan, e.teacherB, e.slotT);
    SetPresence(plan, e.teacherA, e.slotT);
    SetPresence(plan, e.teacherB, e.slotS);
    return true;
}

PresenceBalance GetPresenceDemandAndCapacity(tdaten2& plan)
{
    // The open demand below relies on Zaehler and the capacities on the weight table, so both are
    // brought up to date first.
    RecountPresences(plan);
    if (roomsServices().SupervisionSettings.together) {
        const SupervisionDemand d = GetSupervisionDemandAndCapacity(plan);
        return {d.openDemand, d.capacity};
    }
    PresenceBalance balance;
    for (std::size_t s = 1; s <= plan.SlotZahl && s <= kMaxSlots; ++s) {
        const TSlotVorgabe& v = plan.SlotVorgaben[s];
        if (v.Zaehler < v.Bedarf)
            balance.openDemand += (v.Bedarf - v.Zaehler) * v.Gewicht;
    }
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t)
        if (plan.teacher(t))
            balance.capacity += std::max(0, GetPresenceCapacity(plan, t));
    return balance;
}

int GetMinPresenceWeight(const tdaten2& plan)
{
    // Remains the result when no slot has any demand, so callers must expect 10000 for that case.
    int minimum = 10000;
    for (std::size_t s = 1; s <= plan.SlotZahl && s <= kMaxSlots; ++s)
        if (plan.SlotVorgaben[s].Bedarf > 0)
            minimum = std::min<int>(minimum, plan.SlotVorgaben[s].Gewicht);
    return minimum;
}

} // namespace korva
