/*
 * Keeps a ring of records about placements and removals and takes them back, newest first.
 * UndoPosition names the newest record; StartUndoRecord moves it on and hands out a cleared record
 * for the caller to fill, and Uinfo 0 marks a record as free. An action may span several records,
 * and the boundary flag on its first record is where the backward walk of an undo stops. On that
 * walk takeBack reverses each record in the plan before the record is freed. Ring and position
 * live in the shared programState, and recording does nothing while the ring pointer is null.
 */
#include "plandata/undo_ring.h"

#include "plandata/duty_links.h"
#include "plandata/plan_entries.h"
#include "plandata/predicates.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/slot_access.h"
#include "plandata/supervision_duties.h"

#include <algorithm>
#include <new>

namespace korva {

namespace {

// Positions wrap 1000 -> 1 forwards and 1 -> 1000 backwards; a damaged value is brought
// into 1..1000 first.
std::int32_t normalized(std::int32_t p) { return ((p - 1) % kUndoRingSize + kUndoRingSize) % kUndoRingSize + 1; }
// A damaged position 0 is normalized to 1000, so its successor is 1.
std::int32_t nextPosition(std::int32_t p) { return normalized(p) % kUndoRingSize + 1; }
std::int32_t previousPosition(std::int32_t p)
{
    const std::int32_t n = normalized(p);
    return n == 1 ? kUndoRingSize : n - 1;
}

} // namespace

std::int32_t NextUndoPosition(std::int32_t p) { return nextPosition(p); }

std::int32_t UndoRecordsBetween(std::int32_t from, std::int32_t to)
{
    // Counts forwards from one position to the other across the wrap: from 998 to 3 gives -995,
    // then 5 after adding the ring size. Equal positions give 0, so a full circle cannot be told
    // from no records.
    return ((to - from) % kUndoRingSize + kUndoRingSize) % kUndoRingSize;
}

bool CreateUndoRing()
{
    // An existing ring is reused, and nothrow turns a failed allocation into the return value
    // false.
    if (!programState().UndoRing)
        programState().UndoRing = new (std::nothrow) TUndoRing();
    ClearUndoRing();
    return programState().UndoRing != nullptr;
}

// With the ring pointer null, the recording functions return early, so changes made during the
// pause leave no records. Pauses may be nested: an inner one saves null and puts null back.
UndoRecordingPause::UndoRecordingPause() : m_ring(programState().UndoRing), m_position(programState().UndoPosition)
{
    programState().UndoRing = nullptr;
}

UndoRecordingPause::~UndoRecordingPause()
{
    // Overwrites whatever pointer stands there, so a ring must not be created during a pause. The
    // position is restored too, because ClearUndoRing moves it even without a ring.
    programState().UndoRing = m_ring;
    programState().UndoPosition = m_position;
}

void FreeUndoRing()
{
    delete programState().UndoRing;
    programState().UndoRing = nullptr;
}

void ClearUndoRing()
{
    if (programState().UndoRing)
        for (std::int32_t n = 1; n <= kUndoRingSize; ++n)
            programState().UndoRing->record(n).Uinfo = 0;
    // The next advance wraps from the last position to 1, so a cleared ring fills from its first
    // record.
    programState().UndoPosition = kUndoRingSize;
}

void AdvanceUndoRing()
{
    if (!programState().UndoRing)
        return;
    programState().UndoPosition = nextPosition(programState().UndoPosition);
    TUndoEintrag& first = programState().UndoRing->record(programState().UndoPosition);
    // A free record displaces nothing. Otherwise the whole action has to go, since a remainder
    // could only be undone in part: if it covers records 1 to 3 and the new record falls on 1, all
    // three are freed and the walk stops at 4.
    if (first.Uinfo == 0)
        return;
    // The oldest action leaves the ring whole: its first record and every record up to the
    // next action's first record (or a free one).
    first.Uinfo = 0;
    std::int32_t p = nextPosition(programState().UndoPosition);
    for (std::int32_t i = 1; i < kUndoRingSize; ++i, p = nextPosition(p)) {
        TUndoEintrag& r = programState().UndoRing->record(p);
        if (IsUndoActionBoundary(r.Uinfo))
            break;
        r.Uinfo = 0;
    }
}

void MarkUndoGroupEnd(std::int32_t position)
{
    // The flag goes on the record after the given position. Passing the position from before a
    // group therefore marks the group's first record, where a backward undo stops. Call it after
    // that record has been started, because StartUndoRecord overwrites Uinfo.
    if (programState().UndoRing)
        programState().UndoRing->record(nextPosition(position)).Uinfo |= kUndoAbschluss;
}

void ClearUndoEntry(TUndoEintrag& entry) { entry = TUndoEintrag{}; }

TUndoEintrag* StartUndoRecord(std::uint16_t uinfo)
{
    // Callers must expect null, which means that nothing is being recorded.
    if (!programState().UndoRing)
        return nullptr;
    AdvanceUndoRing();
    TUndoEintrag& r = programState().UndoRing->record(programState().UndoPosition);
    // Freeing a record resets only Uinfo, so the other fields may still hold data of an earlier
    // action.
    ClearUndoEntry(r);
    r.Uinfo = uinfo;
    return &r;
}

TUndoEintrag* CurrentUndoRecord() { return programState().UndoRing ? &programState().UndoRing->record(programState().UndoPosition) : nullptr; }

int CountUndoActionRecords()
{
    if (!programState().UndoRing)
        return 0;
    int n = 0;
    std::int32_t p = programState().UndoPosition;
    for (std::int32_t i = 0; i < kUndoRingSize; ++i, p = previousPosition(p)) {
        const std::uint16_t u = programState().UndoRing->record(p).Uinfo;
        // A free record ends the count, while the record with the closing flag is still counted:
        // with the flag on 5 and the position at 7, the result is 3.
        if (u == 0)
            break;
        ++n;
        if (u >= kUndoAbschluss)
            break;
    }
    return n;
}

// --- taking records back ---

namespace {

// Values of un_rr[1] in the record of a special entry. There un_rr[2] holds the number of the
// class, teacher or room, and un_rr[3] that of a duty.
constexpr int kKindClass = 1, kKindTeacher = 2, kKindRoom = 3, kKindDuty = 4;
constexpr std::int16_t kStaffCouncil = -6, kDirectorate = -7;

// Other codes give 0, a mask that matches no teacher.
std::uint16_t functionBitOf(std::int32_t code) { return code == kStaffCouncil ? 2 : code == kDirectorate ? 1 : 0; }

// Stops at 0, because an unsigned count would wrap to its largest value.
void decrement(std::uint16_t& count)
{
    if (count > 0)
        --count;
}
void decrement(std::uint8_t& count)
{
    if (count > 0)
        --count;
}
// Stops at 255, where one more would wrap the byte to 0.
void increment(std::uint8_t& count)
{
    if (count < 255)
        ++count;
}

// Puts the directorate or staff-council hour back for the members of that function. A member
// whose slot holds something else meanwhile keeps it: undo never overwrites a lesson.
void restoreFlaggedTeachersHour(tdaten2& plan, std::size_t slot, std::int32_t code)
{
    const std::uint16_t bit = functionBitOf(code);
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t) {
        const TLehrer* teacher = plan.teacher(t);
        std::int16_t* e = slots::teacherEntry(plan, t, slot);
        if (teacher && e && (teacher->Funktion & bit) && *e == 0)
            *e = static_cast<std::int16_t>(code);
    }
}

void clearFlaggedTeachersHour(tdaten2& plan, std::size_t slot, std::int32_t code)
{
    // Counterpart of restoreFlaggedTeachersHour: only slots that still hold this code are emptied,
    // so a lesson placed there meanwhile stays.
    const std::uint16_t bit = functionBitOf(code);
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t) {
        const TLehrer* teacher = plan.teacher(t);
        std::int16_t* e = slots::teacherEntry(plan, t, slot);
        if (teacher && e && (teacher->Funktion & bit) && *e == code)
            *e = 0;
    }
}

void putBackSpecialEntry(tdaten2& plan, const TUndoEintrag& r)
{
    const std::size_t slot = r.ts;
    const std::int32_t code = r.un_eintrag;
    // A negative number becomes 0 first, since the cast would turn it into a huge index.
    const auto index = static_cast<std::size_t>(r.un_rr[2] > 0 ? r.un_rr[2] : 0);
    switch (r.un_rr[1]) {
    case kKindClass:
        if (std::int16_t* e = slots::classEntry(plan, index, slot))
            *e = static_cast<std::int16_t>(code);
        break;
    case kKindTeacher:
        // One record stands for all members of the function, so un_rr[2] is not used here.
        if (code == kStaffCouncil || code == kDirectorate) {
            restoreFlaggedTeachersHour(plan, slot, code);
            break;
        }
        // The duty is assigned first and the recorded entry and rooms are written afterwards, so
        // the slot ends up with the recorded state.
        if ((r.Uinfo & kUndoMitAufsicht) && r.un_rr[3] > 0)
            AssignSupervision(plan, static_cast<std::size_t>(r.un_rr[3]), index);
        if (std::int16_t* e = slots::teacherEntry(plan, index, slot))
            *e = static_cast<std::int16_t>(code);
        if (TRaumliste* rooms = slots::teacherRooms(plan, index, slot))
            *rooms = r.un_Lrarr[2];
        // Place 4 pairs a room number in un_rr with the earlier occupation of that room in
        // un_ararr.
        if (r.un_rr[4] > 0)
            if (TRaumbelegung* occ = slots::roomOccupation(plan, static_cast<std::size_t>(r.un_rr[4]), slot))
                *occ = r.un_ararr[4];
        break;
    case kKindRoom:
        if (TRaumbelegung* occ = slots::roomOccupation(plan, index, slot))
            *occ = r.un_ararr[2];
        break;
    case kKindDuty:
        if (r.un_rr[3] > 0)
            AssignSupervision(plan, static_cast<std::size_t>(r.un_rr[3]), index);
        break;
    default:
        break;
    }
}

void takeOutSpecialEntry(tdaten2& plan, const TUndoEintrag& r)
{
    const std::size_t slot = r.ts;
    const std::int32_t code = r.un_eintrag;
    const auto index = static_cast<std::size_t>(r.un_rr[2] > 0 ? r.un_rr[2] : 0);
    switch (r.un_rr[1]) {
    case kKindClass:
        if (std::int16_t* e = slots::classEntry(plan, index, slot))
            *e = 0;
        break;
    case kKindTeacher:
        // This code was entered for all members of the function, so it is removed from all of them
        // rather than from one teacher.
        if (code == kStaffCouncil || code == kDirectorate) {
            clearFlaggedTeachersHour(plan, slot, code);
            break;
        }
        if (std::int16_t* e = slots::teacherEntry(plan, index, slot)) {
            *e = 0;
            RemoveTeacherRoomsAtSlot(plan, index, slot, 0);
        }
        break;
    case kKindRoom:
        if (TRaumbelegung* occ = slots::roomOccupation(plan, index, slot))
            occ->Lehrer = 0;
        break;
    case kKindDuty:
        if (r.un_rr[3] > 0)
            UnassignSupervision(plan, static_cast<std::size_t>(r.un_rr[3]));
        break;
    default:
        break;
    }
}

// Here i is the teacher's place, from 1, among the teachers put back; it selects the first room,
// the room list and the occupation kept for that teacher in the record.
void restoreTeacherRooms(tdaten2& plan, const TUndoEintrag& r, std::size_t teacher, std::size_t i, std::size_t slot)
{
    TRaumliste* list = slots::teacherRooms(plan, teacher, slot);
    if (!list)
        return;
    // Without a recorded first room only the head of the list is set to 0; otherwise the whole
    // list and the occupation of that room come back from the record.
    const std::int32_t first = r.un_rr[i];
    list->Raum[1] = static_cast<std::uint16_t>(first > 0 ? first : 0);
    if (first > 0) {
        *list = r.un_Lrarr[i];
        if (TRaumbelegung* occ = slots::roomOccupation(plan, static_cast<std::size_t>(first), slot))
            *occ = r.un_ararr[i];
    }
    // The place was counted while putting the lesson back and can differ from the recorded order,
    // for instance when an occupied teacher was skipped. The remaining rooms are handled only if
    // the record names this teacher at that place.
    if (r.un_lr[i] != teacher)
        return;
    const TRaumliste& before = r.un_Lrarr[i];
    for (std::size_t pos = 1; pos <= slots::roomCount(before); ++pos) {
        const std::size_t room = before.Raum[pos];
        TRaumbelegung* occ = slots::roomOccupation(plan, room, slot);
        if (!occ)
            continue;
        if (occ->Lehrer == 0)
            occ->Lehrer = static_cast<std::int16_t>(teacher);
        // The first room's snapshot already contains its count, so only the further rooms are
        // raised.
        if (static_cast<std::int32_t>(room) != first)
            ++occ->Anzahl;
    }
}

void putBackLesson(tdaten2& plan, const TUndoEintrag& r, UndoResult& result)
{
    const std::size_t slot = r.ts;
    struct Found {
        std::size_t teacher;
        std::size_t index;
    };
    std::array<Found, kUndoLehrerMax> found{};
    std::size_t foundCount = 0;
    std::size_t i = 0;
    slots::forEachRingUnit(plan, static_cast<std::size_t>(r.un_eintrag), [&](std::size_t u, TEinheit& v) {
        if (std::int16_t* ce = slots::classEntry(plan, v.Klasse, slot)) {
            tkla2* k = plan.schoolClass(v.Klasse);
            // Only a free or special entry raises the class hours. If two ring units share a
            // class, the first finds 0 and counts the hour, the second finds the first one's
            // number and does not.
            const bool freeOrSpecial = *ce <= 0;
            if (freeOrSpecial && !(v.Flags & UnitFlag::NotCountedForClass))
                ++k->VerplanteStunden;
            // A real lesson already in the slot stays; a pseudo unit gives way.
            if (freeOrSpecial || IsPseudoUnit(plan, static_cast<std::size_t>(*ce)))
                *ce = static_cast<std::int16_t>(u);
            if (IsPseudoUnit(plan, u))
                if (std::uint8_t* f = slots::classSlotFlags(plan, v.Klasse, slot))
                    *f |= kSlotflagPseudo;
        }
        // A teacher who has something else in the slot by now keeps it, and neither the hours nor
        // the rooms of that teacher are touched.
        if (std::int16_t* te = slots::teacherEntry(plan, v.Lehrer, slot); te && *te == 0) {
            *te = static_cast<std::int16_t>(u);
            ++i;
            // The record has only kUndoLehrerMax places, so later teachers get their entry back
            // but no rooms.
            if (i <= kUndoLehrerMax)
                found[foundCount++] = {v.Lehrer, i};
            if (!(v.Flags & UnitFlag::NotCountedForTeacher))
                ++plan.teacher(v.Lehrer)->VerplanteStunden;
        }
        // Every ring unit counts as placed again, even where its class or teacher entry was left
        // alone.
        increment(v.Verplant);
        IncludeSetMember(u, result.unitsPutBack);
        return true;
    });
    // A room shared by several teachers of the coupling was recorded once per teacher, each
    // time after the earlier teachers had left it: the first snapshot is the one to keep.
    for (std::size_t j = foundCount; j-- > 0;)
        restoreTeacherRooms(plan, r, found[j].teacher, found[j].index, slot);
    // The ring walk may have entered a different unit of the coupling than the class showed
    // before. The recorded one replaces it, but only if both the present and the recorded unit
    // belong to this coupling. Element 0 holds the number of recorded classes and is capped to the
    // array.
    for (std::size_t j = 1; j <= std::min<std::size_t>(r.un_kl[0], kUndoLehrerMax); ++j) {
        std::int16_t* ce = slots::classEntry(plan, r.un_kl[j], slot);
        if (ce && *ce > 0 && slots::sameCoupling(plan, static_cast<std::size_t>(*ce), static_cast<std::size_t>(r.un_eintrag)) &&
            slots::sameCoupling(plan, static_cast<std::size_t>(r.un_ke[j] > 0 ? r.un_ke[j] : 0),
                                static_cast<std::size_t>(r.un_eintrag)))
            *ce = r.un_ke[j];
    }
    // The same correction for teachers with several units in the coupling.
    for (std::size_t j = 1; j <= std::min<std::size_t>(r.un_lr[0], kUndoLehrerMax); ++j) {
        std::int16_t* te = slots::teacherEntry(plan, r.un_lr[j], slot);
        if (te && *te > 0 && r.un_le[j] > 0 &&
            slots::sameCoupling(plan, static_cast<std::size_t>(*te), static_cast<std::size_t>(r.un_eintrag)) &&
            slots::sameCoupling(plan, static_cast<std::size_t>(r.un_le[j]), static_cast<std::size_t>(r.un_eintrag)))
            *te = r.un_le[j];
    }
    if (r.Uinfo & kUndoFixiert)
        FixUnitAtSlot(plan, static_cast<std::size_t>(r.un_eintrag), slot);
    IncludeSetMember(slot, result.slotsPutBack);
}

void takeOutLesson(tdaten2& plan, const TUndoEintrag& r, UndoResult& result)
{
    const std::size_t slot = r.ts;
    const auto unit = static_cast<std::size_t>(r.un_eintrag);
    // Unfixing comes before the removal, mirroring putBackLesson, which fixes the unit only after
    // the entries are back.
    if (r.Uinfo & kUndoFixiert)
        UnfixUnitAtSlot(plan, unit, slot);
    slots::forEachRingUnit(plan, unit, [&](std::size_t u, TEinheit& v) {
        if (std::int16_t* ce = slots::classEntry(plan, v.Klasse, slot);
            ce && *ce > 0 && slots::sameCoupling(plan, static_cast<std::size_t>(*ce), unit)) {
            tkla2* k = plan.schoolClass(v.Klasse);
            // The entry may name another unit of the coupling, and its flags decide whether the
            // hour was counted, so it is looked up before the entry is emptied.
            const TEinheit* held = plan.unit(static_cast<std::size_t>(*ce));
            *ce = 0;
            if (!(held->Flags & UnitFlag::NotCountedForClass))
                decrement(k->VerplanteStunden);
            std::uint8_t* f = slots::classSlotFlags(plan, v.Klasse, slot);
            // In a pseudo class or a slot flagged as pseudo, another ring may still have a lesson
            // there. The slot is refilled without this unit, and the flag is then set again from
            // the entry found.
            if ((k->Klassenflags & ClassFlag::Pseudo) || (f && (*f & kSlotflagPseudo))) {
                RefillClassSlotFromRings(plan, v.Klasse, unit, slot);
                if (f) {
                    if (IsPseudoUnit(plan, static_cast<std::size_t>(*ce > 0 ? *ce : 0)))
                        *f |= kSlotflagPseudo;
                    else
                        *f &= static_cast<std::uint8_t>(~kSlotflagPseudo);
                }
            }
        }
        // Only this coupling's lessons leave the teacher plans: an entry that the placement did
        // not write stays.
        if (std::int16_t* te = slots::teacherEntry(plan, v.Lehrer, slot);
            te && *te > 0 && slots::sameCoupling(plan, static_cast<std::size_t>(*te), unit)) {
            const TEinheit* held = plan.unit(static_cast<std::size_t>(*te));
            *te = 0;
            // The teacher's rooms are released together with the lesson, or they would stay
            // occupied by a teacher with no lesson there.
            RemoveTeacherRoomsAtSlot(plan, v.Lehrer, slot, 0);
            if (!(held->Flags & UnitFlag::NotCountedForTeacher))
                decrement(plan.teacher(v.Lehrer)->VerplanteStunden);
            std::int16_t ce = slots::classEntryValue(plan, v.Klasse, slot);
            std::uint8_t* f = slots::classSlotFlags(plan, v.Klasse, slot);
            // Once this teacher entry is gone, the pseudo flag goes too if the class slot shows a
            // real unit and no parallel lesson remains.
            if (f && ce > 0 && !IsPseudoUnit(plan, static_cast<std::size_t>(ce)) &&
                !HasClassParallelLessonAtSlot(plan, v.Klasse, slot))
                *f &= static_cast<std::uint8_t>(~kSlotflagPseudo);
        }
        decrement(v.Verplant);
        IncludeSetMember(u, result.unitsTakenOut);
        return true;
    });
    IncludeSetMember(slot, result.slotsTakenOut);
}

void takeBack(tdaten2& plan, const TUndoEintrag& r, UndoResult& result)
{
    // The low two bits tell removal from placement; a record with neither value changes nothing in
    // the plan.
    const std::uint16_t kind = r.Uinfo & 3;
    if (kind != kUndoGeloescht && kind != kUndoVerplant)
        return;
    const bool removal = kind == kUndoGeloescht;
    // Zero and negative entries are special hours and have to be sorted out first, because a
    // positive entry is a teacher number in a room record and a unit number in a lesson record.
    if (r.un_eintrag <= 0) {
        removal ? putBackSpecialEntry(plan, r) : takeOutSpecialEntry(plan, r);
    } else if (r.Uinfo & kUndoRaum) {
        const auto teacher = static_cast<std::size_t>(r.un_eintrag);
        const auto room = static_cast<std::size_t>(r.un_rr[1] > 0 ? r.un_rr[1] : 0);
        if (removal) {
            if (TRaumbelegung* occ = slots::roomOccupation(plan, room, r.ts))
                *occ = r.un_ararr[1];
            if (TRaumliste* list = slots::teacherRooms(plan, teacher, r.ts))
                *list = r.un_Lrarr[1];
        } else {
            // Undoing a room assignment takes away only this room, while undoing a removal
            // restores the whole recorded list and occupation.
            RemoveTeacherRoomAtSlot(plan, teacher, r.ts, room, true, 0);
        }
    } else {
        removal ? putBackLesson(plan, r, result) : takeOutLesson(plan, r, result);
    }
}

} // namespace

void UndoLastStepCollect(tdaten2& plan, std::int32_t stopPos, UndoResult& result)
{
    // Reset before the early return, so a caller never sees the sets of an earlier undo.
    result = UndoResult{};
    if (!programState().UndoRing || programState().UndoPosition == 0 || programState().UndoPosition == stopPos)
        return;
    // Bounded by the ring size, so the walk ends even if no record carries a boundary.
    for (std::int32_t i = 0; i < kUndoRingSize; ++i) {
        TUndoEintrag& r = programState().UndoRing->record(programState().UndoPosition);
        takeBack(plan, r, result);
        // Read before Uinfo is cleared, since clearing erases the flag that marks the action's
        // first record.
        const bool end = IsUndoActionBoundary(r.Uinfo);
        r.Uinfo = 0;
        programState().UndoPosition = previousPosition(programState().UndoPosition);
        // The record at stopPos itself is not taken back; reaching it ends the step even in the
        // middle of an action.
        if (end || programState().UndoPosition == stopPos)
            break;
    }
}

void UndoLastStep(tdaten2& plan, std::int32_t stopPos)
{
    UndoResult ignored;
    UndoLastStepCollect(plan, stopPos, ignored);
}

bool UndoBackTo(tdaten2& plan, std::int32_t mark)
{
    // Each pass takes back one action. The mark has to be a position within the ring, usually an
    // earlier UndoPosition, because the loop ends by reaching it; without a ring the result is
    // true at once.
    while (programState().UndoRing && programState().UndoPosition != mark) {
        const std::int32_t before = programState().UndoPosition;
        UndoLastStep(plan, mark);
        // If a step leaves the position where it was, another would do the same, so the failure is
        // reported instead of looping on.
        if (programState().UndoPosition == before)
            return false;
    }
    return true;
}

} // namespace korva
