/*
 * Enters and removes lessons, special entries, rooms and duties in the per-slot plans and journals
 * what undo needs to put them back. Records are opened with StartUndoRecord while the old entries
 * still stand, because entries and rooms can only be copied before they are cleared; without a
 * record the change is made all the same. ClearPlanEntryWithUndo sorts an entry into room, special
 * entry or lesson, and lessons run through RemoveLessonAtSlot down to RemoveCouplingAtSlot, period
 * by period. WriteSpecialEntryWithUndo and PlaceCouplingBlockWithUndo clear first and enter
 * afterwards.
 */
#include "plandata/plan_changes.h"

#include "plandata/duty_links.h"
#include "plandata/plan_entries.h"
#include "plandata/predicates.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/slot_access.h"
#include "plandata/supervision_duties.h"
#include "plandata/tdaten2.h"
#include "plandata/undo_ring.h"

#include <algorithm>

namespace korva {

namespace {

// Carries both the start and the end flag, because removing a special entry is a step of a single
// record.
constexpr std::uint16_t kSpecialEntryRecord = kUndoStart | kUndoEnde;
constexpr int kStaffCouncil = -6, kDirectorate = -7, kFreeDay = -8;
constexpr int kDutyRecord = 4; // the plan kind of a special-entry record that holds a duty

// The sign test comes first: an entry of 0 or below is no unit, and cast to size_t a negative code
// would become a huge index.
bool ofCoupling(const tdaten2& plan, int entry, std::size_t unit)
{
    return entry > 0 && slots::sameCoupling(plan, static_cast<std::size_t>(entry), unit);
}

// Stops at 0, where the unsigned counter would otherwise wrap round to 65535.
void decrement(std::uint16_t& count)
{
    if (count > 0)
        --count;
}

// Asks the teacher plans and the class plans, so a coupling left in only one of them is still
// found and can be removed. The walk ends at the first hit.
bool couplingStandsAt(const tdaten2& plan, std::size_t unit, std::size_t slot)
{
    bool found = false;
    slots::forEachRingUnit(plan, unit, [&](std::size_t, const TEinheit& v) {
        found = ofCoupling(plan, slots::teacherEntryValue(plan, v.Lehrer, slot), unit) ||
                ofCoupling(plan, slots::classEntryValue(plan, v.Klasse, slot), unit);
        return !found;
    });
    return found;
}

// Run this after the class slot has been cleared and refilled, since it judges by the entry now
// there. The mark stays while that entry is a pseudo unit or another coupling runs in parallel for
// the class.
void clearPseudoMarkUnlessNeeded(tdaten2& plan, std::size_t klasse, std::size_t slot)
{
    std::uint8_t* f = slots::classSlotFlags(plan, klasse, slot);
    if (!f)
        return;
    const int entry = slots::classEntryValue(plan, klasse, slot);
    const bool pseudoThere = entry > 0 && IsPseudoUnit(plan, static_cast<std::size_t>(entry));
    if (!pseudoThere && !HasClassParallelLessonAtSlot(plan, klasse, slot))
        *f &= static_cast<std::uint8_t>(~kSlotflagPseudo);
}

// The teacher's first room and room list, and that room's occupation, into the special-entry
// fields of a record.
void recordTeacherRooms(const tdaten2& plan, TUndoEintrag& r, std::size_t teacher, std::size_t slot)
{
    const TRaumliste* list = slots::teacherRooms(plan, teacher, slot);
    if (!list)
        return;
    r.un_Lrarr[2] = *list;
    // Rooms are listed from index 1, so an empty list gives 0 for no room.
    const std::size_t first = list->Anzahl > 0 ? list->Raum[1] : 0;
    r.un_rr[4] = static_cast<std::int32_t>(first);
    if (const TRaumbelegung* occ = slots::roomOccupation(plan, first, slot))
        r.un_ararr[4] = *occ;
}

ClearOutcome clearSpecialEntry(tdaten2& plan, int kind, std::size_t index, std::size_t slot, std::int16_t& entry)
{
    // A copy is needed: entry refers into the plan, and the loop below may set it to 0 while it
    // still compares other teachers with the old code.
    const int old = entry;
    TUndoEintrag* r = StartUndoRecord(programState().UndoLoeschInfo | kSpecialEntryRecord);
    if (r) {
        r->ts = static_cast<std::uint8_t>(slot);
        r->un_eintrag = old;
        r->un_rr[1] = kind;
        r->un_rr[2] = static_cast<std::int32_t>(index);
        if (kind == 2)
            recordTeacherRooms(plan, *r, index, slot);
    }
    if (kind == 2 && (old == kStaffCouncil || old == kDirectorate)) {
        // The directorate and staff-council hours belong to every member of the function.
        const std::uint16_t bit = old == kStaffCouncil ? 2 : 1;
        for (std::size_t t = 1; t <= plan.LehrerZahl; ++t) {
            std::int16_t* e = slots::teacherEntry(plan, t, slot);
            if (e && *e == old && (plan.teacher(t)->Funktion & bit))
                *e = 0;
        }
        // Clears the named teacher's own entry even when he lacks the function bit and the loop
        // passed him over.
        entry = 0;
        return ClearOutcome::Cleared;
    }
    if (kind == 2) {
        // The release runs with or without a record; only the note of the released duty depends on
        // one. The flag tells undo that the record holds a duty.
        if (const std::size_t duty = ReleaseTeacherDutiesAtSlot(plan, index, slot); duty != 0 && r) {
            r->un_rr[3] = static_cast<std::int32_t>(duty);
            r->Uinfo |= kUndoMitAufsicht;
        }
        entry = 0;
        // The rooms go last, after recordTeacherRooms has copied the list and the occupation.
        RemoveTeacherRoomsAtSlot(plan, index, slot, 0);
    } else {
        entry = 0;
    }
    return ClearOutcome::Cleared;
}

} // namespace

void UnassignSupervisionWithUndo(tdaten2& plan, std::size_t duty)
{
    // The number is held against the plan's count and kMaxAufsichten before the duty is addressed;
    // outside them the pointer stays null and no record is made.
    const TAufsicht* a = duty >= 1 && duty <= plan.AufsichtenZahl && duty <= kMaxAufsichten ? &plan.Aufsichten[duty] : nullptr;
    if (a && a->Lehrer != 0)
        if (TUndoEintrag* r = StartUndoRecord(programState().UndoLoeschInfo | kSpecialEntryRecord | kUndoMitAufsicht)) {
            // Teacher and slot are read now, because the release below takes the teacher from the
            // duty.
            r->ts = a->Slot;
            r->un_eintrag = 0;
            r->un_rr[1] = kDutyRecord;
            r->un_rr[2] = a->Lehrer;
            r->un_rr[3] = static_cast<std::int32_t>(duty);
        }
    UnassignSupervision(plan, duty);
}

bool PlaceCouplingAtSlot(tdaten2& plan, std::size_t unit, std::size_t slot, bool isFirst, bool isLast)
{
    const TEinheit* u = plan.unit(unit);
    std::int16_t* own = u ? slots::teacherEntry(plan, u->Lehrer, slot) : nullptr;
    // Only the unit's own teacher decides about refusal. Another ring teacher who is busy does not
    // stop the placing; his entry is left as it is further down.
    if (!own || *own != 0 || !plan.isValidSlot(slot))
        return false;
    std::uint16_t uinfo = programState().UndoSetzInfo;
    if (isFirst)
        uinfo |= kUndoStart;
    if (isLast)
        uinfo |= kUndoEnde;
    if (TUndoEintrag* r = StartUndoRecord(uinfo)) {
        r->ts = static_cast<std::uint8_t>(slot);
        r->un_eintrag = static_cast<std::int32_t>(unit);
    }
    slots::forEachRingUnit(plan, unit, [&](std::size_t n, TEinheit& v) {
        if (v.Verplant < 255)
            ++v.Verplant;
        // A teacher with several ring units gets the first one entered and one hour counted. With
        // units 12 and 13 for the same teacher, 12 is written and the hour added, then 13 finds
        // the entry taken.
        if (std::int16_t* te = slots::teacherEntry(plan, v.Lehrer, slot); te && *te == 0) {
            *te = static_cast<std::int16_t>(n);
            if (!(v.Flags & UnitFlag::NotCountedForTeacher))
                ++plan.teacher(v.Lehrer)->VerplanteStunden;
        }
        tkla2* k = plan.schoolClass(v.Klasse);
        std::int16_t* ce = k ? slots::at(k->Plan, slot) : nullptr;
        // A unit without a valid class still lets the walk go on to the rest of the ring.
        if (!ce)
            return true;
        std::uint8_t* f = slots::at(k->Slotflags, slot);
        const bool pseudo = IsPseudoUnit(plan, n);
        if (pseudo && f)
            *f |= kSlotflagPseudo;
        // Entries of 0 and below both count as free, so a special entry in the class plan is
        // overwritten here.
        bool free = *ce <= 0;
        // The entry must belong to a different coupling: a pseudo unit of this same coupling
        // already represents it in the class slot and stays.
        if (*ce > 0 && !ofCoupling(plan, *ce, unit) && IsPseudoUnit(plan, static_cast<std::size_t>(*ce))) {
            // Another coupling's pseudo lesson stands aside: it stays in its teachers' plans.
            if (!(plan.unit(static_cast<std::size_t>(*ce))->Flags & UnitFlag::NotCountedForClass))
                decrement(k->VerplanteStunden);
            // The mark is the only trace in the class plan of the lesson that stood aside. Removal
            // and the week lookups read it to know that the teachers' plans must be searched.
            if (f)
                *f |= kSlotflagPseudo;
            free = true;
        }
        // An ordinary lesson of another coupling keeps the class slot, and the class's hours then
        // do not rise.
        if (free) {
            *ce = static_cast<std::int16_t>(n);
            if (!(v.Flags & UnitFlag::NotCountedForClass))
                ++k->VerplanteStunden;
        }
        return true;
    });
    return true;
}

void RemoveCouplingAtSlot(tdaten2& plan, std::size_t unit, std::size_t slot, bool isLast, bool isFirst)
{
    if (!plan.unit(unit) || !plan.isValidSlot(slot) || !couplingStandsAt(plan, unit, slot))
        return;
    // Asked before anything is cleared, because a unit counts as fixed only while it is placed at
    // the slot.
    const bool fixed = IsUnitFixedAtSlot(plan, unit, slot);
    std::uint16_t uinfo = programState().UndoLoeschInfo;
    if (isFirst)
        uinfo |= kUndoStart;
    if (isLast)
        uinfo |= kUndoEnde;
    if (fixed)
        uinfo |= kUndoFixiert;
    TUndoEintrag* r = StartUndoRecord(uinfo);
    if (r) {
        r->ts = static_cast<std::uint8_t>(slot);
        r->un_eintrag = static_cast<std::int32_t>(unit);
    }
    std::size_t i = 0;
    slots::forEachRingUnit(plan, unit, [&](std::size_t, TEinheit& v) {
        // A teacher with several units in the ring is handled once: after the first, his entry is
        // 0 and no longer matches the coupling.
        if (std::int16_t* te = slots::teacherEntry(plan, v.Lehrer, slot); te && ofCoupling(plan, *te, unit)) {
            TLehrer& l = *plan.teacher(v.Lehrer);
            if (!(v.Flags & UnitFlag::NotCountedForTeacher))
                decrement(l.VerplanteStunden);
            // Kept for the record, since the unit entered for the teacher may be another ring unit
            // than the one being visited.
            const std::int16_t held = *te;
            *te = 0;
            const TRaumliste* list = slots::at(l.Raeume, slot);
            const std::size_t first = list && list->Anzahl > 0 ? list->Raum[1] : 0;
            ++i;
            // The record's teacher arrays run from 1 to kUndoLehrerMax, and index 0 of un_lr holds
            // how many are filled.
            if (r && i <= kUndoLehrerMax) {
                r->un_rr[i] = static_cast<std::int32_t>(first);
                if (list)
                    r->un_Lrarr[i] = *list;
                r->un_lr[i] = v.Lehrer;
                r->un_lr[0] = static_cast<std::uint16_t>(i);
                r->un_le[i] = held;
                if (const TRaumbelegung* occ = slots::roomOccupation(plan, first, slot))
                    r->un_ararr[i] = *occ;
            }
            // Must follow the copying above, or the record would keep an empty room list.
            RemoveTeacherRoomsAtSlot(plan, v.Lehrer, slot, 0);
        }
        tkla2* k = plan.schoolClass(v.Klasse);
        std::int16_t* ce = k ? slots::at(k->Plan, slot) : nullptr;
        if (ce && ofCoupling(plan, *ce, unit)) {
            // Index 0 of un_kl counts the classes recorded. They have a counter of their own
            // because a ring can have fewer classes than teachers, or more.
            if (r && r->un_kl[0] < kUndoLehrerMax) {
                const std::size_t j = ++r->un_kl[0];
                r->un_kl[j] = v.Klasse;
                r->un_ke[j] = *ce;
            }
            // Uses the flag of the unit entered, not of the one visited, because placing counted
            // the hour by the entered unit.
            if (!(plan.unit(static_cast<std::size_t>(*ce))->Flags & UnitFlag::NotCountedForClass))
                decrement(k->VerplanteStunden);
            *ce = 0;
            // The order matters: the refill only writes into an empty slot, and the mark can be
            // judged only once it is known which lesson came back.
            if ((k->Klassenflags & ClassFlag::Pseudo) || HasClassPseudoFlagAtSlot(plan, v.Klasse, slot)) {
                RefillClassSlotFromRings(plan, v.Klasse, unit, slot);
                clearPseudoMarkUnlessNeeded(plan, v.Klasse, slot);
            }
        }
        // Falls for each ring unit, also for one whose teacher was busy, as placing raised it for
        // each.
        if (v.Verplant > 0)
            --v.Verplant;
        return true;
    });
    // A mark left behind would fix whatever lesson comes to the slot next.
    if (fixed)
        UnfixUnitAtSlot(plan, unit, slot);
}

void RemoveCouplingBlock(tdaten2& plan, std::size_t unit, std::size_t slot)
{
    if (!plan.unit(unit) || !plan.isValidSlot(slot))
        return;
    const std::size_t day = static_cast<std::size_t>(slots::dayOfSlot(plan, slot));
    const int p = slots::periodOfSlot(plan, slot);
    // Period 0 and periods without a slot count as not holding the unit, which ends the run at the
    // edges of the day.
    auto holds = [&](int period) {
        const std::size_t s = period >= 1 ? plan.slotAt(day, static_cast<std::size_t>(period)) : 0;
        return s != 0 && IsUnitPlacedAt(plan, unit, s);
    };
    int start = p;
    while (holds(start - 1))
        --start;
    int run = 0;
    while (holds(start + run))
        ++run;
    // The run may end just before the asked period. With the unit in periods 2 and 3 and p = 4,
    // start is 2 and run is 2, so 4 is outside and nothing is removed.
    if (run == 0 || p < start || p >= start + run)
        return;
    int first = start, last = start + run - 1;
    const int c = GetUnitBlockSize(plan, unit);
    // Blocks are counted from the start of the run. For periods 2 to 6, c = 2 and p = 5, first is
    // 2 + 3 / 2 * 2 = 4 and last is 5. For p = 6, first is 6 and last is cut to 6 by the end of
    // the run.
    if (IsBlockUnit(plan, unit) && c >= 1 && run > c) {
        first = start + (p - start) / c * c;
        last = std::min(first + c - 1, start + run - 1);
    }
    // The first period opens the undo step and the last closes it, so one undo brings back the
    // whole block.
    for (int q = first; q <= last; ++q)
        RemoveCouplingAtSlot(plan, unit, plan.slotAt(day, static_cast<std::size_t>(q)), q == last, q == first);
}

void RemoveLessonAtSlot(tdaten2& plan, std::size_t unit, std::size_t slot)
{
    // A single period passes true for both ends, which makes its record a complete step.
    if (IsBlockUnit(plan, unit) || IsUnitOneBlock(plan, unit))
        RemoveCouplingBlock(plan, unit, slot);
    else
        RemoveCouplingAtSlot(plan, unit, slot, true, true);
}

ClearOutcome ClearPlanEntryWithUndo(tdaten2& plan, int kind, std::size_t index, std::size_t slot)
{
    if (!plan.isValidSlot(slot))
        return ClearOutcome::WasFree;
    if (kind == 3) {
        const TRaumbelegung* occ = slots::roomOccupation(plan, index, slot);
        if (!occ || (occ->Lehrer == 0 && occ->Anzahl == 0))
            return ClearOutcome::WasFree;
        // A special code below 0 in Lehrer does not come here; it is cleared below like a
        // teacher's occupation.
        if (occ->Lehrer == 0) {
            // Users without a recorded occupant: every teacher naming the room gives it up.
            for (std::size_t t = 1; t <= plan.LehrerZahl; ++t)
                if (IsRoomOfTeacherAtSlot(plan, t, slot, index))
                    RemoveTeacherRoomAtSlot(plan, t, slot, index, true, kRoomUndoRecord | kRoomUndoAdvance);
            return ClearOutcome::Cleared;
        }
        ClearRoomAtSlot(plan, index, slot, true, kRoomUndoRecord | kRoomUndoAdvance);
        return ClearOutcome::Cleared;
    }
    // An unknown kind gives no entry and is reported as free.
    std::int16_t* entry = kind == 1 ? slots::classEntry(plan, index, slot)
                          : kind == 2 ? slots::teacherEntry(plan, index, slot)
                                      : nullptr;
    if (!entry || *entry == 0)
        return ClearOutcome::WasFree;
    if (*entry < 0)
        return clearSpecialEntry(plan, kind, index, slot, *entry);
    const auto unit = static_cast<std::size_t>(*entry);
    // Special entries have already left above, so the fixed mark protects lessons only.
    if (IsUnitFixedAtSlot(plan, unit, slot))
        return ClearOutcome::Fixed;
    // The comparison tells a failed removal from a refill: a slot with the pseudo mark may hold
    // another coupling afterwards, so Cleared does not promise an entry of 0.
    const std::int16_t before = *entry;
    RemoveLessonAtSlot(plan, unit, slot);
    // An entry whose unit does not stand at the slot (a damaged plan) is emptied as it is;
    // a record of it would put a lesson back that was never there.
    if (*entry == before)
        *entry = 0;
    return ClearOutcome::Cleared;
}

bool WriteSpecialEntryWithUndo(tdaten2& plan, int kind, std::size_t index, std::size_t slot, int code)
{
    // Leaves the codes from -1 down to -kMaxSonderstunden, without the three shared ones.
    if (code >= 0 || code == kStaffCouncil || code == kDirectorate || code == kFreeDay || code < -static_cast<int>(kMaxSonderstunden))
        return false;
    if (kind < 1 || kind > 3 || !plan.isValidSlot(slot))
        return false;
    if (kind == 1 && !slots::classEntry(plan, index, slot))
        return false;
    if (kind == 2 && !slots::teacherEntry(plan, index, slot))
        return false;
    if (kind == 3 && !slots::roomOccupation(plan, index, slot))
        return false;
    // Only a fixed lesson refuses; a slot that was already free is just as good. The clearing
    // makes its own record before the one for the new entry.
    if (ClearPlanEntryWithUndo(plan, kind, index, slot) == ClearOutcome::Fixed)
        return false;
    if (TUndoEintrag* r = StartUndoRecord(programState().UndoSetzInfo)) {
        r->ts = static_cast<std::uint8_t>(slot);
        r->un_eintrag = code;
        r->un_rr[1] = kind;
        r->un_rr[2] = static_cast<std::int32_t>(index);
        if (kind == 2)
            r->un_Lrarr[2] = *slots::teacherRooms(plan, index, slot);
    }
    if (kind == 1) {
        *slots::classEntry(plan, index, slot) = static_cast<std::int16_t>(code);
    } else if (kind == 2) {
        *slots::teacherEntry(plan, index, slot) = static_cast<std::int16_t>(code);
    } else {
        // A room has no plan entry of its own: the code takes the place of the occupying teacher,
        // and the number of users becomes 0.
        TRaumbelegung* occ = slots::roomOccupation(plan, index, slot);
        occ->Lehrer = static_cast<std::int16_t>(code);
        occ->Anzahl = 0;
    }
    return true;
}

bool PlaceCouplingBlockWithUndo(tdaten2& plan, std::size_t unit, std::size_t slot, int length)
{
    const TEinheit* u = plan.unit(unit);
    if (!u || !plan.teacher(u->Lehrer) || !plan.isValidSlot(slot))
        return false;
    const std::size_t day = static_cast<std::size_t>(slots::dayOfSlot(plan, slot));
    const int p = slots::periodOfSlot(plan, slot);
    const int periods = static_cast<int>(std::min<std::size_t>(plan.StundenProTag, kMaxStunden));
    // A length below 1 counts as 1, and the block is cut at the end of the day. From period 5 with
    // length 3 in a day of 6 periods, min(7, 6) gives 6.
    const int last = std::min(p + std::max(length, 1) - 1, periods);
    const UndoAction action;
    // All periods are cleared before the first is written, so a fixed lesson in a late period
    // refuses before any part of the block stands.
    for (int q = p; q <= last; ++q) {
        const std::size_t t = plan.slotAt(day, static_cast<std::size_t>(q));
        if (t == 0)
            continue;
        bool refused = false;
        slots::forEachRingUnit(plan, unit, [&](std::size_t, const TEinheit& v) {
            const int te = slots::teacherEntryValue(plan, v.Lehrer, t);
            // A lesson in the way goes with its whole coupling and, if it has one, its block.
            // Entries of the coupling being placed are left alone.
            if (te != 0 && !ofCoupling(plan, te, unit))
                refused = ClearPlanEntryWithUndo(plan, 2, v.Lehrer, t) == ClearOutcome::Fixed;
            const tkla2* k = plan.schoolClass(v.Klasse);
            const int ce = slots::classEntryValue(plan, v.Klasse, t);
            // A pseudo class may hold several couplings at a time, so its entry does not count as
            // being in the way.
            if (!refused && k && !(k->Klassenflags & ClassFlag::Pseudo) && ce != 0 && !ofCoupling(plan, ce, unit))
                refused = ClearPlanEntryWithUndo(plan, 1, v.Klasse, t) == ClearOutcome::Fixed;
            return !refused;
        });
        if (refused) {
            // Puts back the lessons cleared in earlier periods and for earlier ring units.
            action.rollback(plan);
            return false;
        }
    }
    bool placed = false;
    for (int q = p; q <= last; ++q) {
        const std::size_t t = plan.slotAt(day, static_cast<std::size_t>(q));
        // The call stands on the right of |=, so it runs for each period even after one has
        // succeeded.
        if (t != 0)
            placed |= PlaceCouplingAtSlot(plan, unit, t, q == p, q == last);
    }
    action.commit();
    return placed;
}

} // namespace korva
