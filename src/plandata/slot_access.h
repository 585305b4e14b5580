#pragma once
// Guarded access to the per-slot arrays of a plan and the walk around a coupling ring, shared
// by the plan-entry, room, predicate and time-grid modules. Every accessor gives nullptr (or
// a neutral value) for a number outside the plan, so damaged references never crash.

#include "plandata/tdaten2.h"

#include <cstddef>
#include <cstdint>

// Qt's keyword macro `slots` would empty this namespace's name where a Qt header came first.
#pragma push_macro("slots")
#undef slots

namespace korva::slots {

// The slot of the day's period when it is a slot of this plan; 0 for periods outside the day
// (below 1 included), for days without it and for numbers beyond the plan.
inline std::size_t slotOf(const tdaten2& plan, std::size_t day, int period)
{
    if (period < 1 || period > static_cast<int>(kMaxStunden))
        return 0;
    const std::size_t s = plan.slotAt(day, static_cast<std::size_t>(period));
    return plan.isValidSlot(s) ? s : 0;
}

// The slot `offset` periods after (before, when negative) the slot on the same day; 0 when the
// day has no such period. Slot numbers are no guide here: the afternoons are numbered after
// all mornings, so slot + 1 of a morning's last period is the next day's first.
inline std::size_t sameDayNeighbour(const tdaten2& plan, std::size_t slot, int offset)
{
    if (!plan.isValidSlot(slot) || slot > kMaxSlots)
        return 0;
    return slotOf(plan, plan.SlotTag[slot], plan.SlotStunde[slot] + offset);
}

template <class T>
inline T* at(SlotArray<T>& array, std::size_t slot)
{
    return slot >= 1 && slot < array.size() ? &array[slot] : nullptr;
}

template <class T>
inline const T* at(const SlotArray<T>& array, std::size_t slot)
{
    return slot >= 1 && slot < array.size() ? &array[slot] : nullptr;
}

inline std::int16_t* teacherEntry(tdaten2& plan, std::size_t teacher, std::size_t slot)
{
    TLehrer* t = plan.teacher(teacher);
    return t ? at(t->Plan, slot) : nullptr;
}

inline std::int16_t teacherEntryValue(const tdaten2& plan, std::size_t teacher, std::size_t slot)
{
    const TLehrer* t = plan.teacher(teacher);
    const std::int16_t* e = t ? at(t->Plan, slot) : nullptr;
    return e ? *e : 0;
}

inline std::int16_t* classEntry(tdaten2& plan, std::size_t klasse, std::size_t slot)
{
    tkla2* k = plan.schoolClass(klasse);
    return k ? at(k->Plan, slot) : nullptr;
}

inline std::int16_t classEntryValue(const tdaten2& plan, std::size_t klasse, std::size_t slot)
{
    const tkla2* k = plan.schoolClass(klasse);
    const std::int16_t* e = k ? at(k->Plan, slot) : nullptr;
    return e ? *e : 0;
}

inline std::uint8_t* classSlotFlags(tdaten2& plan, std::size_t klasse, std::size_t slot)
{
    tkla2* k = plan.schoolClass(klasse);
    return k ? at(k->Slotflags, slot) : nullptr;
}

inline TRaumliste* teacherRooms(tdaten2& plan, std::size_t teacher, std::size_t slot)
{
    TLehrer* t = plan.teacher(teacher);
    return t ? at(t->Raeume, slot) : nullptr;
}

inline const TRaumliste* teacherRooms(const tdaten2& plan, std::size_t teacher, std::size_t slot)
{
    const TLehrer* t = plan.teacher(teacher);
    return t ? at(t->Raeume, slot) : nullptr;
}

inline TRaumbelegung* roomOccupation(tdaten2& plan, std::size_t room, std::size_t slot)
{
    TRaum* r = plan.room(room);
    return r ? at(r->Belegung, slot) : nullptr;
}

inline const TRaumbelegung* roomOccupation(const tdaten2& plan, std::size_t room, std::size_t slot)
{
    const TRaum* r = plan.room(room);
    return r ? at(r->Belegung, slot) : nullptr;
}

// The list's count as far as it can be read: at most 4.
inline std::size_t roomCount(const TRaumliste& list) { return list.Anzahl > 4 ? 4 : list.Anzahl; }

// Calls visit(unitNumber, unit) for the unit and then each successor on its ring, until the
// walk is back at the start. A broken ring (a successor outside the plan, or a loop that
// never returns) ends the walk after at most one visit per unit. visit returns false to stop.
template <class Plan, class Visit>
inline void forEachRingUnit(Plan& plan, std::size_t start, Visit visit)
{
    std::size_t u = start;
    for (std::size_t steps = 0; steps <= plan.EinheitenZahl; ++steps) {
        auto* e = plan.unit(u);
        if (!e)
            return;
        if (!visit(u, *e))
            return;
        u = e->Ringnachfolger;
        if (u == start)
            return;
    }
}

// Both valid units, and a = b or both carry the same coupling number other than 0.
inline bool sameCoupling(const tdaten2& plan, std::size_t a, std::size_t b)
{
    const TEinheit* ua = plan.unit(a);
    const TEinheit* ub = plan.unit(b);
    if (!ua || !ub)
        return false;
    return a == b || (ua->Kopplung != 0 && ua->Kopplung == ub->Kopplung);
}

inline int dayOfSlot(const tdaten2& plan, std::size_t slot) { return slot <= kMaxSlots ? plan.SlotTag[slot] : 0; }
inline int periodOfSlot(const tdaten2& plan, std::size_t slot) { return slot <= kMaxSlots ? plan.SlotStunde[slot] : 0; }

} // namespace korva::slots

#pragma pop_macro("slots")
