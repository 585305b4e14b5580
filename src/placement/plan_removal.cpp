#include "placement/plan_removal.h"

#include "placement/placement_services.h"

#include "plandata/duty_links.h"
#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/message_boxes.h"
#include "plandata/plain_message.h"
#include "plandata/program_state.h"
#include "plandata/plan_changes.h"
#include "plandata/plan_entries.h"
#include "plandata/predicates.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/slot_access.h"
#include "plandata/supervision_duties.h"
#include "plandata/tdaten2.h"
#include "plandata/undo_ring.h"
#include "plandata/week_grid.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace korva {

namespace {

constexpr std::int32_t kLocked = -1;
constexpr std::int32_t kStaffCouncilHour = -6;
constexpr std::int32_t kDirectorateHour = -7;
constexpr std::int32_t kFreeDay = -8;
// Special-entry records of a deletion carry START and ENDE together.
constexpr std::uint16_t kSpecialEntryBlock = kUndoStart | kUndoEnde;
constexpr int kRoomRecords = kRoomUndoRecord | kRoomUndoAdvance;

bool isKnownEntity(const tdaten2& plan, std::uint8_t kind, std::size_t index)
{
    switch (kind) {
    case kPlanKindClass: return plan.schoolClass(index) != nullptr;
    case kPlanKindTeacher: return plan.teacher(index) != nullptr;
    case kPlanKindRoom: return plan.room(index) != nullptr;
    default: return false;
    }
}

// The class's or teacher's entry, or the room's recorded occupant.
int entryAt(const tdaten2& plan, std::uint8_t kind, std::size_t index, std::size_t slot)
{
    switch (kind) {
    case kPlanKindClass: return slots::classEntryValue(plan, index, slot);
    case kPlanKindTeacher: return GetTeacherUnitAt(plan, index, slot);
    case kPlanKindRoom: return GetRoomOccupant(plan, index, slot, 1);
    default: return 0;
    }
}

// Teacher function bit of the staff-council and directorate hours.
std::uint16_t functionBitOf(std::int32_t code)
{
    return code == kStaffCouncilHour ? 2 : code == kDirectorateHour ? 1 : 0;
}

bool isFunctionHourOf(const tdaten2& plan, std::size_t teacher, std::int32_t code)
{
    const TLehrer* t = plan.teacher(teacher);
    const std::uint16_t bit = functionBitOf(code);
    return t && bit != 0 && (t->Funktion & bit) != 0;
}

std::string specialHourShortName(const tdaten2& plan, std::int32_t code)
{
    const std::int64_t n = -static_cast<std::int64_t>(code);
    return n >= 0 && n <= static_cast<std::int64_t>(kMaxSonderstunden) ? plan.Sonderstunden[n].Kuerzel.str()
                                                                        : std::string();
}

bool isFixedFreeDay(const tdaten2& plan, std::size_t teacher, std::size_t day)
{
    const TLehrer* t = plan.teacher(teacher);
    return t && day >= 1 && day <= 8 && (t->FesteFreieTage >> (day - 1) & 1u) != 0;
}

std::string dayName(const tdaten2& plan, std::size_t day)
{
    return day >= 1 && day <= kMaxTage ? plan.Tage[day].Name.str() : std::string();
}

// The rooms a teacher holds at the slot, as the undo record keeps them.
struct TeacherRoomSnapshot {
    std::int32_t firstRoom = 0;
    TRaumliste rooms;
    TRaumbelegung firstRoomOccupation;
};

TeacherRoomSnapshot snapshotTeacherRooms(const tdaten2& plan, std::size_t teacher, std::size_t slot)
{
    TeacherRoomSnapshot snap;
    if (const TRaumliste* list = slots::teacherRooms(plan, teacher, slot)) {
        snap.rooms = *list;
        if (list->Anzahl > 0)
            snap.firstRoom = list->Raum[1];
    }
    if (snap.firstRoom > 0)
        if (const TRaumbelegung* occ = slots::roomOccupation(plan, static_cast<std::size_t>(snap.firstRoom), slot))
            snap.firstRoomOccupation = *occ;
    return snap;
}

// A record of a special entry (or lock) taken out of or put into a plan.
TUndoEintrag* startSpecialEntryRecord(std::uint16_t uinfo, std::int32_t code, std::size_t slot, std::uint8_t kind,
                                      std::size_t index)
{
    TUndoEintrag* r = StartUndoRecord(uinfo);
    if (!r)
        return nullptr;
    r->ts = static_cast<std::uint8_t>(slot);
    r->un_eintrag = code;
    r->un_rr[1] = kind;
    r->un_rr[2] = static_cast<std::int32_t>(index);
    return r;
}

void recordSpecialEntryRemoval(const tdaten2& plan, std::uint16_t uinfo, std::int32_t code, std::size_t slot,
                               std::uint8_t kind, std::size_t index, TUndoEintrag*& record)
{
    record = startSpecialEntryRecord(uinfo, code, slot, kind, index);
    if (!record)
        return;
    if (kind == kPlanKindTeacher) {
        const TeacherRoomSnapshot snap = snapshotTeacherRooms(plan, index, slot);
        record->un_rr[4] = snap.firstRoom;
        record->un_Lrarr[2] = snap.rooms;
        record->un_ararr[4] = snap.firstRoomOccupation;
    } else if (kind == kPlanKindRoom) {
        if (const TRaumbelegung* occ = slots::roomOccupation(plan, index, slot))
            record->un_ararr[2] = *occ;
    }
}

// The rooms that went with a special entry: the first (roomMode 1) or all (2). They are
// recorded, so that undo gives back every room, not only the first one the entry's record holds.
void removeSpecialEntryRooms(tdaten2& plan, std::size_t teacher, std::size_t slot, std::int16_t roomMode)
{
    if (roomMode == kRemoveOneRoom) {
        if (const int first = GetTeacherRoom(plan, teacher, slot, 1); first > 0 && GetTeacherRoomCount(plan, teacher, slot) > 0)
            RemoveTeacherRoomAtSlot(plan, teacher, slot, static_cast<std::size_t>(first), true, kRoomRecords);
    } else if (roomMode == kRemoveAllRooms) {
        RemoveTeacherRoomsAtSlot(plan, teacher, slot, kRoomRecords);
    }
}

void writeEntry(tdaten2& plan, std::uint8_t kind, std::size_t index, std::size_t slot, std::int32_t code)
{
    const auto value = static_cast<std::int16_t>(code);
    if (kind == kPlanKindClass) {
        if (std::int16_t* e = slots::classEntry(plan, index, slot))
            *e = value;
    } else if (kind == kPlanKindTeacher) {
        if (std::int16_t* e = slots::teacherEntry(plan, index, slot))
            *e = value;
    } else if (kind == kPlanKindRoom) {
        if (TRaumbelegung* occ = slots::roomOccupation(plan, index, slot)) {
            occ->Lehrer = value;
            if (value < 0)
                occ->Anzahl = 0;
        }
    }
}

// The lesson goes with its coupling and block; an open pool hears of it.
void removeLesson(tdaten2& plan, std::size_t unit, std::size_t slot)
{
    RemoveLessonAtSlot(plan, unit, slot);
    if (programState().PoolAktiv && placementServices().poolNotePlanChange)
        placementServices().poolNotePlanChange(plan, unit, slot);
}

std::string fixedLessonMessage(const tdaten2& plan, std::size_t slot, int unit)
{
    return FormatSlotLabel(plan, slot) + "      " + FormatUnitText(plan, unit) + "\rDie Stunde ist fixiert !" +
           "\rDas L\xF6schen ist nicht m\xF6glich";
}

std::int32_t ringIndex(std::int32_t position)
{
    return (position % kUndoRingSize + kUndoRingSize) % kUndoRingSize;
}

// Notes every record a removal the user agreed to writes, whichever way the removal returns.
class AgreedRemoval {
public:
    AgreedRemoval() : m_start(programState().UndoPosition) {}
    ~AgreedRemoval()
    {
        const std::int32_t count = ringIndex(programState().UndoPosition - m_start);
        for (std::int32_t i = 1; i <= count; ++i)
            placementServices().agreedRemovalRecords.push_back(ringIndex(m_start + i));
    }
    AgreedRemoval(const AgreedRemoval&) = delete;
    AgreedRemoval& operator=(const AgreedRemoval&) = delete;

private:
    std::int32_t m_start;
};

} // namespace

void ForgetAgreedRemovals()
{
    placementServices().agreedRemovalRecords.clear();
}

bool IsAgreedRemoval(std::int32_t undoPosition)
{
    return std::find(placementServices().agreedRemovalRecords.begin(), placementServices().agreedRemovalRecords.end(), ringIndex(undoPosition)) != placementServices().agreedRemovalRecords.end();
}

bool DeletePlanEntry(tdaten2& plan, std::uint8_t kind, std::int32_t index, std::int16_t roomMode, bool clear,
                     bool silent, std::uint8_t slot, std::int32_t newCode)
{
    if (index <= 0 || !plan.isValidSlot(slot) || !isKnownEntity(plan, kind, static_cast<std::size_t>(index)))
        return false;
    const auto ix = static_cast<std::size_t>(index);
    const int old = entryAt(plan, kind, ix, slot);
    const std::string planName = GetEntityShortName(plan, kind, ix);

    // A room is to go to teacher t: t must hold something there that can have a room.
    std::size_t t = 0;
    int tRoom = 0;
    if (kind == kPlanKindRoom && newCode > 0) {
        t = static_cast<std::size_t>(newCode);
        if (!plan.teacher(t))
            return false;
        if (GetTeacherRoomCount(plan, t, slot) > 0)
            tRoom = GetTeacherRoom(plan, t, slot, 1);
        const int own = GetTeacherUnitAt(plan, t, slot);
        if (own == 0 || (own < 0 && !IsSetMember(static_cast<std::size_t>(-own) + 1, programState().RoomableSpecialHours)))
            return false;
    }
    if (newCode == old)
        return false;
    if (kind != kPlanKindRoom && old > 0 && IsUnitFixedAtSlot(plan, static_cast<std::size_t>(old), slot)) {
        ShowPlainMessage(fixedLessonMessage(plan, slot, old));
        return false;
    }

    std::string reason;
    if (kind == kPlanKindRoom && !silent && old == kLocked && t > 0)
        reason = "Der Raum " + planName.substr(0, 14) + "  ist   g e s p e r r t !\r\n";
    if (kind == kPlanKindRoom && tRoom > 0) {
        if (!silent)
            reason += GetEntityShortName(plan, kPlanKindTeacher, t) + " bisher in " +
                      GetEntityShortName(plan, kPlanKindRoom, static_cast<std::size_t>(tRoom)) + "\r\n";
        ClearRoomAtSlot(plan, static_cast<std::size_t>(tRoom), slot, roomMode == kRemoveAllRooms, kRoomRecords);
    }
    const std::size_t day = slots::dayOfSlot(plan, slot);
    if (kind == kPlanKindTeacher && (old == kLocked || old == kFreeDay) && newCode != kLocked && newCode != kFreeDay &&
        isFixedFreeDay(plan, ix, day)) {
        reason = dayName(plan, day) + " ist als freier Tag eingetragen.";
    } else if (reason.empty() && old == kLocked && newCode != 0) {
        reason = "Sperrung " + planName;
    } else if (old < kLocked) {
        reason = specialHourShortName(plan, old) + " im Plan " + planName;
    } else if (old > 0) {
        if (kind == kPlanKindRoom) {
            reason += "\r\n" + planName + " belegt von " +
                      GetEntityShortName(plan, kPlanKindTeacher, static_cast<std::size_t>(old)) + " ,";
        } else {
            const auto lesson = static_cast<std::size_t>(old);
            reason = FormatUnitText(plan, old);
            if (IsRingFixedAtSlot(plan, lesson, slot))
                reason += "\r\nDie Stunde ist fixiert,";
            // Pseudo lessons share the class's slot with the lessons of other couplings.
            if (kind == kPlanKindClass && newCode > 0 &&
                (IsPseudoUnit(plan, static_cast<std::size_t>(newCode)) || IsPseudoUnit(plan, lesson)))
                return true;
        }
    }
    const bool asked = !silent && !reason.empty();
    if (asked && !ConfirmYesNo(FormatSlotLabel(plan, slot) + ":\r\n" + reason + "\r\nwirklich l\xF6schen (\xE4ndern)?"))
        return false;
    std::optional<AgreedRemoval> agreed;
    if (asked)
        agreed.emplace();

    if (old > 0) {
        if (kind == kPlanKindRoom)
            ClearRoomAtSlot(plan, ix, slot, roomMode == kRemoveAllRooms, kRoomRecords);
        else
            removeLesson(plan, static_cast<std::size_t>(old), slot);
        // An entry whose unit does not stand at the slot (a damaged plan) is emptied as it is.
        if (kind != kPlanKindRoom && entryAt(plan, kind, ix, slot) == old)
            writeEntry(plan, kind, ix, slot, 0);
        return true;
    }

    const std::int32_t next = clear ? 0 : std::min<std::int32_t>(0, newCode);
    TUndoEintrag* removal = nullptr;
    if (kind == kPlanKindTeacher && isFunctionHourOf(plan, ix, old)) {
        // The hour belongs to every member of the directorate or staff council.
        recordSpecialEntryRemoval(plan, programState().UndoLoeschInfo | kSpecialEntryBlock, old, slot, kind, ix, removal);
        for (std::size_t member = 1; member <= plan.LehrerZahl; ++member)
            if (isFunctionHourOf(plan, member, old) && GetTeacherUnitAt(plan, member, slot) == old)
                removeSpecialEntryRooms(plan, member, slot, roomMode);
        ClearFlaggedTeachersSpecialHour(plan, slot, old);
    } else if (old != 0) {
        recordSpecialEntryRemoval(plan, programState().UndoLoeschInfo | kSpecialEntryBlock, old, slot, kind, ix, removal);
        if (kind == kPlanKindTeacher) {
            if (const std::size_t duty = ReleaseTeacherDutiesAtSlot(plan, ix, slot); duty != 0 && removal) {
                removal->un_rr[3] = static_cast<std::int32_t>(duty);
                removal->Uinfo |= kUndoMitAufsicht;
            }
            removeSpecialEntryRooms(plan, ix, slot, roomMode);
        }
    }
    if (next != 0) {
        if (TUndoEintrag* r = startSpecialEntryRecord(programState().UndoSetzInfo | kSpecialEntryBlock, next, slot, kind, ix);
            r && kind == kPlanKindTeacher) {
            r->un_lr[0] = 1;
            r->un_lr[1] = static_cast<std::uint16_t>(ix);
            if (const TRaumliste* list = slots::teacherRooms(plan, ix, slot))
                r->un_Lrarr[1] = *list;
        }
    }
    writeEntry(plan, kind, ix, slot, next);
    return true;
}

bool SetSpecialEntry(tdaten2& plan, std::uint8_t slot, std::uint8_t kind, bool record, std::int32_t code,
                     std::int32_t index)
{
    if (slot == 0 || !plan.isValidSlot(slot))
        return false;
    if (code == kFreeDay) {
        MarkTeacherFreeDay(plan, static_cast<std::size_t>(std::max(0, index)), slots::dayOfSlot(plan, slot), false,
                           record);
        return true;
    }
    if (code == kStaffCouncilHour || code == kDirectorateHour) {
        SetFlaggedTeachersSpecialHour(plan, slot, code, record);
        return false;
    }
    if (code > 0 || index <= 0 || !isKnownEntity(plan, kind, static_cast<std::size_t>(index)))
        return false;
    const auto ix = static_cast<std::size_t>(index);
    const int old = entryAt(plan, kind, ix, slot);
    // A lesson is taken out first, through `DeletePlanEntry`: writing over it would leave it
    // counted and in the other plans of its coupling.
    if (old > 0)
        return false;
    if (record && programState().UndoRing && code < 0 && old != code) {
        // What the entry replaces is recorded, so that undo brings it back instead of a free slot.
        if (old < 0) {
            TUndoEintrag* removal = nullptr;
            recordSpecialEntryRemoval(plan, programState().UndoLoeschInfo, old, slot, kind, ix, removal);
        }
        if (TUndoEintrag* r = startSpecialEntryRecord(programState().UndoSetzInfo, code, slot, kind, ix); r && kind == kPlanKindTeacher)
            if (const TRaumliste* list = slots::teacherRooms(plan, ix, slot))
                r->un_Lrarr[2] = *list;
    }
    writeEntry(plan, kind, ix, slot, code);
    if (kind == kPlanKindRoom && code == 0)
        if (TRaumbelegung* occ = slots::roomOccupation(plan, ix, slot))
            occ->Anzahl = 0;
    return true;
}

void MarkTeacherFreeDay(tdaten2& plan, std::size_t teacher, std::size_t day, bool markGroup, bool record)
{
    if (!plan.teacher(teacher) || day < 1 || day > kMaxTage)
        return;
    const std::int32_t p0 = programState().UndoPosition;
    for (std::size_t p = 1; p <= kMaxStunden; ++p) {
        const std::size_t s = plan.slotAt(day, p);
        std::int16_t* e = s ? slots::teacherEntry(plan, teacher, s) : nullptr;
        if (!e || (*e != 0 && *e != kLocked))
            continue;
        if (record) {
            // A lock that becomes a free day is recorded as removed, so undo locks it again.
            if (*e == kLocked) {
                TUndoEintrag* removal = nullptr;
                recordSpecialEntryRemoval(plan, programState().UndoLoeschInfo, kLocked, s, kPlanKindTeacher, teacher, removal);
            }
            startSpecialEntryRecord(programState().UndoSetzInfo, kFreeDay, s, kPlanKindTeacher, teacher);
        }
        *e = kFreeDay;
    }
    if (markGroup && record && programState().UndoRing && programState().UndoPosition != p0)
        MarkUndoGroupEnd(p0);
}

void ClearFlaggedTeachersSpecialHour(tdaten2& plan, std::size_t slot, std::int32_t code)
{
    if (functionBitOf(code) == 0)
        return;
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t)
        if (std::int16_t* e = slots::teacherEntry(plan, t, slot); e && *e == code && isFunctionHourOf(plan, t, code))
            *e = 0;
}

void LockFreeSlotsOfDay(tdaten2& plan, std::size_t day, std::uint8_t kind, std::size_t index)
{
    if (index == 0 || !isKnownEntity(plan, kind, index) || day < 1 || day > kMaxTage)
        return;
    for (std::size_t p = 1; p <= kMaxStunden; ++p) {
        const std::size_t s = plan.slotAt(day, p);
        if (s == 0 || !plan.isValidSlot(s))
            continue;
        bool isFree = false;
        if (kind == kPlanKindRoom) {
            const TRaumbelegung* occ = slots::roomOccupation(plan, index, s);
            isFree = occ && occ->Lehrer == 0;
        } else {
            isFree = (kind == kPlanKindClass ? slots::classEntry(plan, index, s) : slots::teacherEntry(plan, index, s)) &&
                     entryAt(plan, kind, index, s) == 0;
        }
        if (!isFree)
            continue;
        startSpecialEntryRecord(programState().UndoSetzInfo, kLocked, s, kind, index);
        writeEntry(plan, kind, index, s, kLocked);
    }
}

void ClearPlanSlots(tdaten2& plan, std::uint8_t kind, std::size_t index, std::size_t firstSlot,
                    std::size_t lastSlot, std::size_t day, bool keepSpecial, bool lockMode)
{
    if (index == 0 || !isKnownEntity(plan, kind, index))
        return;
    const auto ix = static_cast<std::int32_t>(index);
    const std::size_t last = std::min<std::size_t>(lastSlot, plan.SlotZahl);
    for (std::size_t s = std::max<std::size_t>(1, firstSlot); s <= last; ++s) {
        if (day != 0 && slots::dayOfSlot(plan, s) != static_cast<int>(day))
            continue;
        const auto slot = static_cast<std::uint8_t>(s);
        if (lockMode) {
            if (entryAt(plan, kind, index, s) == 0)
                DeletePlanEntry(plan, kind, ix, kRemoveAllRooms, false, true, slot, kLocked);
            continue;
        }
        // Each deletion takes one entry (a pseudo lesson can uncover another); the bound only
        // guards against an entry that never goes.
        for (int round = 0; round < 32; ++round) {
            const int e = entryAt(plan, kind, index, s);
            if (e == 0 || (e < 0 && keepSpecial))
                break;
            if (!DeletePlanEntry(plan, kind, ix, kRemoveAllRooms, true, true, slot, 0))
                break;
        }
    }
}

} // namespace korva
