/*
 * Keeps the room list of a teacher at a slot and the occupation of a room at that slot in
 * agreement, and offers queries, repair, checks and texts on top of them. The occupation stores
 * just one occupant and a user count, so further users are found by scanning the teachers' lists.
 * Replacing an assignment first runs the removal operations, which maintain both sides themselves.
 * Composite operations note the undo position, pass the close flag to none of their nested steps
 * and close the group once at the end. When both sides have drifted apart, RebuildTeacherRoomLists
 * trusts the occupants and RecountRoomOccupancy the lists.
 */
#include "plandata/rooms_at_slots.h"

#include "plandata/entity_kinds.h"
#include "plandata/ini_file.h"
#include "plandata/plain_message.h"
#include "plandata/selection_sets.h"
#include "plandata/slot_access.h"
#include "plandata/undo_ring.h"
#include "plandata/week_grid.h"

#include <algorithm>

namespace korva {

namespace {

bool recording(int undoFlags) { return (undoFlags & kRoomUndoRecord) && programState().UndoRing; }

// The record this operation writes into: a new one with the advance flag, else the current.
TUndoEintrag* roomRecord(int undoFlags, std::uint16_t uinfo)
{
    // A null result means that nothing is recorded; callers test it and skip filling the record.
    if (!recording(undoFlags))
        return nullptr;
    if (undoFlags & kRoomUndoAdvance)
        return StartUndoRecord(uinfo);
    // Without the advance flag the current record is cleared and reused, so successive operations
    // that must each remain undoable need the advance flag.
    TUndoEintrag* r = CurrentUndoRecord();
    ClearUndoEntry(*r);
    r->Uinfo = uinfo;
    return r;
}

// An operation asked to stand as an action of its own marks its first record.
void closeGroup(int undoFlags, std::int32_t positionBefore)
{
    // An unchanged position means that no new record was started, so there is no group to mark.
    if ((undoFlags & kRoomUndoClose) && recording(undoFlags) && programState().UndoPosition != positionBefore)
        MarkUndoGroupEnd(positionBefore);
}

std::string roomName(const tdaten2& plan, std::size_t room)
{
    const TRaum* r = plan.room(room);
    return r ? r->Kuerzel.str() : std::string();
}

std::string teacherName(const tdaten2& plan, std::size_t teacher)
{
    const TLehrer* t = plan.teacher(teacher);
    return t ? t->Kuerzel.str() : std::string();
}

bool listNames(const TRaumliste& list, std::size_t room)
{
    for (std::size_t pos = 1; pos <= slots::roomCount(list); ++pos)
        if (list.Raum[pos] == room)
            return true;
    return false;
}

} // namespace

// --- accessors ---

int GetTeacherRoomCount(const tdaten2& plan, std::size_t teacher, std::size_t slot)
{
    const TRaumliste* list = slots::teacherRooms(plan, teacher, slot);
    return list ? list->Anzahl : 0;
}

int GetTeacherRoom(const tdaten2& plan, std::size_t teacher, std::size_t slot, int n)
{
    const TRaumliste* list = slots::teacherRooms(plan, teacher, slot);
    // A TRaumliste has room positions 1..4; numbers outside 0..4 give 0 instead of reading past
    // the array.
    if (!list || n < 0 || n > 4)
        return 0;
    return n == 0 ? list->Anzahl : list->Raum[static_cast<std::size_t>(n)];
}

int GetRoomOccupantCount(const tdaten2& plan, std::size_t room, std::size_t slot)
{
    const TRaumbelegung* occ = slots::roomOccupation(plan, room, slot);
    return occ ? occ->Anzahl : 0;
}

int GetRoomOccupant(const tdaten2& plan, std::size_t room, std::size_t slot, int n)
{
    const TRaumbelegung* occ = slots::roomOccupation(plan, room, slot);
    if (!occ || n < 0)
        return 0;
    if (n == 0)
        return occ->Anzahl;
    if (n == 1)
        return occ->Lehrer;
    // Zero means no occupant and negative values stand for special entries, so there are no
    // further teachers to look for.
    if (occ->Lehrer <= 0)
        return 0;
    int seen = 0;
    // The recorded occupant is skipped because it already answers n = 1. If teachers 3, 7 and 9
    // use the room and 7 is recorded, n = 2 gives 3, n = 3 gives 9 and n = 4 gives 0.
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t) {
        if (static_cast<int>(t) == occ->Lehrer)
            continue;
        const TRaumliste* list = slots::teacherRooms(plan, t, slot);
        // The counter rises only for teachers whose list names the room, because && stops at the
        // first false operand.
        if (list && listNames(*list, room) && ++seen == n - 1)
            return static_cast<int>(t);
    }
    return 0;
}

int GetTeacherSlotRoomPosition(const tdaten2& plan, std::size_t teacher, std::size_t room, std::size_t slot)
{
    const TRaumliste* list = slots::teacherRooms(plan, teacher, slot);
    int position = 0;
    // There is no early exit, so a later position replaces an earlier one.
    if (list)
        for (std::size_t pos = 1; pos <= slots::roomCount(*list); ++pos)
            if (list->Raum[pos] == room)
                position = static_cast<int>(pos);
    return position;
}

bool IsRoomOfTeacherAtSlot(const tdaten2& plan, std::size_t teacher, std::size_t slot, std::size_t room)
{
    if (!plan.isValidSlot(slot))
        return false;
    const TRaumliste* list = slots::teacherRooms(plan, teacher, slot);
    return list && listNames(*list, room);
}

int CountTeachersUsingRoomAtSlot(const tdaten2& plan, std::size_t room, std::size_t slot)
{
    // Counts from the teachers' lists and ignores the stored Anzahl, which lets
    // CheckRoomConsistency compare the two. A teacher counts once even if the list names the room
    // twice.
    int count = 0;
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t)
        if (IsRoomOfTeacherAtSlot(plan, t, slot, room))
            ++count;
    return count;
}

int FindOtherTeacherInRoomAtSlot(const tdaten2& plan, std::size_t room, std::size_t slot, std::size_t excludedTeacher)
{
    // The lowest-numbered match wins, which also decides who inherits a room in
    // RemoveTeacherRoomAtSlot.
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t)
        if (t != excludedTeacher && IsRoomOfTeacherAtSlot(plan, t, slot, room))
            return static_cast<int>(t);
    return 0;
}

// --- changing operations ---

int AssignRoomAtSlot(tdaten2& plan, std::size_t room, std::size_t teacher, std::size_t slot, int mode, int undoFlags)
{
    TRaumliste* list = slots::teacherRooms(plan, teacher, slot);
    TRaumbelegung* occ = slots::roomOccupation(plan, room, slot);
    if (room == 0 || teacher == 0 || slot == 0 || !list || !occ)
        return 0;
    // Taken before any nested removal, so that closeGroup can mark the group from its first record
    // onwards.
    const std::int32_t positionBefore = programState().UndoPosition;
    int result = 0;
    if (!(mode & (kRoomModeAdd | kRoomModeAdd2))) {
        if (list->Anzahl > 0 || occ->Lehrer != 0) {
            // Leaves before anything has been changed, so a refused assignment writes no undo
            // record either.
            if (mode & kRoomModeKeepUsed)
                return 0;
            // The close flag is taken off for nested steps; otherwise each would be marked as an
            // action of its own instead of belonging to this one.
            if (list->Anzahl > 0)
                RemoveTeacherRoomsAtSlot(plan, teacher, slot, undoFlags & ~kRoomUndoClose);
            // The occupant is read again because the removal above may have changed it. If the
            // teacher shared this very room with teacher 9, then 9 is now the occupant and has to
            // be cleared as well.
            if (occ->Lehrer != 0)
                ClearRoomAtSlot(plan, room, slot, true, undoFlags & ~kRoomUndoClose);
        }
        list->Raum[1] = static_cast<std::uint16_t>(room);
        list->Anzahl = 1;
        occ->Lehrer = static_cast<std::int16_t>(teacher);
        ++occ->Anzahl;
        result = 1;
    } else {
        // Checked before the limit, so assigning a room again at a teacher with four rooms returns
        // 0 without the message.
        if (listNames(*list, room))
            return 0;
        if (list->Anzahl > 3) {
            ShowPlainMessage("Zuviele Raumbelegungen f\xFCr " + teacherName(plan, teacher));
            return 0;
        }
        // A room without a teacher is taken over, and a special entry (negative occupant) is
        // emptied first. If another teacher is recorded, that one stays the occupant and only the
        // user count rises: occupant 7 with count 1 becomes occupant 7 with count 2.
        if (occ->Lehrer <= 0) {
            ClearRoomAtSlot(plan, room, slot, false, undoFlags & ~kRoomUndoClose);
            occ->Lehrer = static_cast<std::int16_t>(teacher);
        }
        ++list->Anzahl;
        list->Raum[list->Anzahl] = static_cast<std::uint16_t>(room);
        ++occ->Anzahl;
        result = list->Anzahl;
    }
    // Written after the change, so the record holds the new list and occupation, whereas
    // RemoveTeacherRoomAtSlot records the state before its change. With the advance flag the
    // records of the nested removals come before this one.
    if (TUndoEintrag* r = roomRecord(undoFlags, kUndoRaumBelegt)) {
        r->ts = static_cast<std::uint8_t>(slot);
        r->un_eintrag = static_cast<std::int32_t>(teacher);
        r->un_rr[1] = static_cast<std::int32_t>(room);
        r->un_lr[0] = 1;
        r->un_lr[1] = static_cast<std::uint16_t>(teacher);
        r->un_Lrarr[1] = *list;
        r->un_ararr[1] = *occ;
    }
    closeGroup(undoFlags, positionBefore);
    return result;
}

void AssignRoomsAtSlot(tdaten2& plan, std::size_t teacher, std::size_t slot, const TRaumliste& rooms, int mode,
                       int undoFlags)
{
    // The room count is read anew for each position because every call may change it. Rooms
    // accumulate only in an add mode; in replace mode a later call either replaces the earlier
    // room or, with kRoomModeKeepUsed, is refused.
    for (std::size_t pos = 1; pos <= 4; ++pos)
        if (rooms.Raum[pos] > 0 && GetTeacherRoomCount(plan, teacher, slot) < 4)
            AssignRoomAtSlot(plan, rooms.Raum[pos], teacher, slot, mode, undoFlags);
}

void RemoveTeacherRoomAtSlot(tdaten2& plan, std::size_t teacher, std::size_t slot, std::size_t room, bool passOn,
                             int undoFlags)
{
    TRaumliste* list = slots::teacherRooms(plan, teacher, slot);
    if (room == 0 || !list)
        return;
    std::size_t found = 0;
    for (std::size_t pos = 1; pos <= slots::roomCount(*list) && found == 0; ++pos)
        if (list->Raum[pos] == room)
            found = pos;
    if (found == 0)
        return;
    const std::int32_t positionBefore = programState().UndoPosition;
    TRaumbelegung* occ = slots::roomOccupation(plan, room, slot);
    // Must happen before the list is shortened below, because the record keeps the old list and
    // occupation.
    if (TUndoEintrag* r = roomRecord(undoFlags, kUndoRaumEntfernt)) {
        r->ts = static_cast<std::uint8_t>(slot);
        r->un_eintrag = static_cast<std::int32_t>(teacher);
        r->un_rr[1] = static_cast<std::int32_t>(room);
        r->un_lr[0] = 1;
        r->un_lr[1] = static_cast<std::uint16_t>(teacher);
        r->un_Lrarr[1] = *list;
        // Both occupation values, also without passing on: undo writes the pair back whole.
        if (occ)
            r->un_ararr[1] = *occ;
    }
    // Later rooms move up so that the list has no gap and keeps its order: removing 8 from 5, 8, 9
    // leaves 5, 9, 0 with a count of 2.
    const std::size_t count = slots::roomCount(*list);
    for (std::size_t pos = found; pos < count; ++pos)
        list->Raum[pos] = list->Raum[pos + 1];
    list->Raum[count] = 0;
    list->Anzahl = static_cast<std::uint16_t>(count - 1);
    // A different recorded occupant stays, but the count falls in both cases and never below 0. If
    // occupant 4 leaves a room that teacher 9 also uses, the occupation goes from 4 with count 2
    // to 9 with count 1; without a successor the occupant becomes 0.
    if (passOn && occ) {
        if (occ->Lehrer == static_cast<std::int32_t>(teacher))
            occ->Lehrer = static_cast<std::int16_t>(FindOtherTeacherInRoomAtSlot(plan, room, slot, teacher));
        if (occ->Anzahl > 0)
            --occ->Anzahl;
    }
    closeGroup(undoFlags, positionBefore);
}

void RemoveTeacherRoomsAtSlot(tdaten2& plan, std::size_t teacher, std::size_t slot, int undoFlags)
{
    TRaumliste* list = slots::teacherRooms(plan, teacher, slot);
    if (!list)
        return;
    const std::int32_t positionBefore = programState().UndoPosition;
    // Going backwards, each removal takes the last entry and shifts no position still to be
    // visited. The close flag is masked out below, since the group is closed once after the loop.
    for (std::size_t pos = slots::roomCount(*list); pos >= 1; --pos) {
        const std::size_t room = list->Raum[pos];
        // Numbers outside the room table have no occupation to update; they disappear with the
        // reset of the whole list after the loop.
        if (room >= 1 && room <= plan.RaeumeZahl)
            RemoveTeacherRoomAtSlot(plan, teacher, slot, room, true, undoFlags & (kRoomUndoRecord | kRoomUndoAdvance));
    }
    *list = TRaumliste{};
    closeGroup(undoFlags, positionBefore);
}

void ClearRoomAtSlot(tdaten2& plan, std::size_t room, std::size_t slot, bool allUsers, int undoFlags)
{
    TRaumbelegung* occ = slots::roomOccupation(plan, room, slot);
    // An occupant of 0 counts as free, so nothing is changed or recorded, whatever the user count
    // says.
    if (room == 0 || slot == 0 || !plan.isValidSlot(slot) || !occ || occ->Lehrer == 0)
        return;
    const std::int32_t positionBefore = programState().UndoPosition;
    if (occ->Lehrer > 0) {
        // Nested removals start their own records even if the caller did not ask to advance; with
        // several users each removal would otherwise clear the record of the one before.
        const int removalFlags = recording(undoFlags) ? kRoomUndoRecord | kRoomUndoAdvance : 0;
        if (allUsers) {
            // Each removal passes the room on to a remaining user, so the occupant may change
            // several times; after the last user it is 0.
            for (std::size_t t = 1; t <= plan.LehrerZahl; ++t)
                if (IsRoomOfTeacherAtSlot(plan, t, slot, room))
                    RemoveTeacherRoomAtSlot(plan, t, slot, room, true, removalFlags);
        } else {
            // Just the recorded occupant goes. If another teacher uses the room too, that one
            // becomes the occupant and the room stays in use.
            RemoveTeacherRoomAtSlot(plan, static_cast<std::size_t>(occ->Lehrer), slot, room, true, removalFlags);
        }
    } else {
        // A special entry has no teacher list to save, so its record is laid out differently: the
        // room is in un_rr[2] and the occupation in un_ararr[2], while teacher removals use index
        // 1 for both. un_eintrag keeps the negative occupant.
        if (TUndoEintrag* r = roomRecord(undoFlags, kUndoRaumEntfernt)) {
            r->ts = static_cast<std::uint8_t>(slot);
            r->un_eintrag = occ->Lehrer;
            r->un_rr[1] = 3;
            r->un_rr[2] = static_cast<std::int32_t>(room);
            r->un_ararr[2] = *occ;
        }
        *occ = TRaumbelegung{};
    }
    closeGroup(undoFlags, positionBefore);
}

// --- repair and diagnosis ---

void RecountRoomOccupancy(tdaten2& plan)
{
    // All counts have to be 0 before the second pass adds to them. The recorded occupants are not
    // touched.
    for (std::size_t s = 1; s <= plan.SlotZahl; ++s)
        for (std::size_t room = 1; room <= plan.RaeumeZahl; ++room)
            if (TRaumbelegung* occ = slots::roomOccupation(plan, room, s))
                occ->Anzahl = 0;
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t)
        for (std::size_t s = 1; s <= plan.SlotZahl; ++s) {
            const TRaumliste* list = slots::teacherRooms(plan, t, s);
            if (!list)
                continue;
            for (std::size_t pos = 1; pos <= slots::roomCount(*list); ++pos)
                if (TRaumbelegung* occ = slots::roomOccupation(plan, list->Raum[pos], s))
                    ++occ->Anzahl;
        }
}

void RebuildTeacherRoomLists(tdaten2& plan)
{
    // Every list is emptied first, so a teacher who shares a room without being its recorded
    // occupant ends up without it. User counts stay as they were; RecountRoomOccupancy must run
    // afterwards to match them to the new lists.
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t)
        for (std::size_t s = 1; s <= plan.SlotZahl; ++s)
            if (TRaumliste* list = slots::teacherRooms(plan, t, s))
                *list = TRaumliste{};
    for (std::size_t room = 1; room <= plan.RaeumeZahl; ++room)
        for (std::size_t s = 1; s <= plan.SlotZahl; ++s) {
            const TRaumbelegung* occ = slots::roomOccupation(plan, room, s);
            if (!occ || occ->Lehrer <= 0)
                continue;
            // The list is reset again for every hit. If a teacher is recorded in rooms 2 and 5 at
            // the same slot, room 5 remains, as rooms are visited in ascending order.
            if (TRaumliste* list = slots::teacherRooms(plan, static_cast<std::size_t>(occ->Lehrer), s)) {
                *list = TRaumliste{};
                list->Anzahl = 1;
                list->Raum[1] = static_cast<std::uint16_t>(room);
            }
        }
}

// Compares in three passes: stored user counts against the lists, each list entry against the
// occupation of its room, and each recorded teacher against that teacher's list. Findings are
// gathered in one text, and the plan is left unchanged.
bool CheckRoomConsistency(const tdaten2& plan, bool showResult, std::string_view context, int active)
{
    if (active == 0)
        return true;
    std::string report;
    for (std::size_t room = 1; room <= plan.RaeumeZahl; ++room)
        for (std::size_t s = 1; s <= plan.SlotZahl; ++s) {
            const TRaumbelegung* occ = slots::roomOccupation(plan, room, s);
            const int counted = CountTeachersUsingRoomAtSlot(plan, room, s);
            if (occ && occ->Anzahl != counted)
                report += roomName(plan, room) + "  " + FormatSlotShortLabel(plan, s) + "   UraumAnz: echt=" +
                          std::to_string(counted) + " gesetzt:" + std::to_string(occ->Anzahl) + "\r";
        }
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t)
        for (std::size_t s = 1; s <= plan.SlotZahl; ++s) {
            const TRaumliste* list = slots::teacherRooms(plan, t, s);
            if (!list)
                continue;
            for (std::size_t pos = 1; pos <= slots::roomCount(*list); ++pos) {
                const std::size_t room = list->Raum[pos];
                // A 0 inside the counted part of a list is reported by itself; there is no room
                // whose occupation could be compared.
                if (room == 0) {
                    report += teacherName(plan, t) + " " + FormatSlotShortLabel(plan, s) + "LRaumAnz=" +
                              std::to_string(list->Anzahl) + " aber LRAUM[" + std::to_string(pos) + "=0\r";
                    continue;
                }
                const TRaumbelegung* occ = slots::roomOccupation(plan, room, s);
                const int occupant = occ ? occ->Lehrer : 0;
                const int users = occ ? occ->Anzahl : 0;
                // An occupant other than this teacher is accepted only if the room has at least
                // two users. For teacher 3 in a room recorded for 7, a count of 2 passes and a
                // count of 1 is reported.
                if (occupant == 0 || (occupant != static_cast<int>(t) && users <= 1))
                    report += teacherName(plan, t) + " " + FormatSlotShortLabel(plan, s) + " Raumeintrag " +
                              roomName(plan, room) + " Lehrer fehlt bei der Raumbelegung des Raumes\r";
            }
        }
    for (std::size_t room = 1; room <= plan.RaeumeZahl; ++room)
        for (std::size_t s = 1; s <= plan.SlotZahl; ++s) {
            const TRaumbelegung* occ = slots::roomOccupation(plan, room, s);
            // Only positive occupants are teachers and have a list to check; special entries are
            // passed over.
            if (occ && occ->Lehrer > 0 && !IsRoomOfTeacherAtSlot(plan, static_cast<std::size_t>(occ->Lehrer), s, room))
                report += "RAUM " + roomName(plan, room) + FormatSlotShortLabel(plan, s) + "Eintrag=" +
                          std::to_string(occ->Lehrer) + " fehlt aber bei der Lehrkraft.\r";
        }
    // Has to be determined before the report receives the success text, after which it is no
    // longer empty.
    const bool clean = report.empty();
    if (clean)
        report = "Es wurde kein Fehler gefunden";
    if (showResult || !clean)
        ShowPlainMessage(report + "\r" + std::string(context));
    return clean;
}

// --- texts ---

std::string FormatTeacherRoomsAtSlot(const tdaten2& plan, std::size_t teacher, std::size_t slot, bool withCount)
{
    if (teacher == 0 || slot == 0 || !plan.isValidSlot(slot))
        return {};
    const TRaumliste* list = slots::teacherRooms(plan, teacher, slot);
    if (!list)
        return {};
    std::string text = FormatSlotRooms(plan, *list);
    // The number is the stored Anzahl, while FormatSlotRooms skips entries of 0, so it can exceed
    // the names listed. Two rooms A and B give "2: A/B".
    return withCount ? std::to_string(list->Anzahl) + ": " + text : text;
}

std::string FormatSlotRooms(const tdaten2& plan, const TRaumliste& rooms)
{
    std::string text;
    for (std::size_t pos = 1; pos <= slots::roomCount(rooms); ++pos) {
        if (rooms.Raum[pos] == 0)
            continue;
        // Testing the text rather than the position avoids a leading slash when the first entries
        // are 0 or have no name.
        if (!text.empty())
            text += "/";
        text += roomName(plan, rooms.Raum[pos]);
    }
    return text;
}

std::string FormatRoomOccupantsAtSlot(const tdaten2& plan, std::size_t room, std::size_t slot,
                                      std::string_view separator)
{
    const TRaumbelegung* occ = slots::roomOccupation(plan, room, slot);
    if (!occ)
        return {};
    // The recorded occupant comes first and the other users follow in ascending number: with 7
    // recorded and 3 and 9 sharing, the order is 7, 3, 9.
    if (occ->Lehrer > 0) {
        std::string text = teacherName(plan, static_cast<std::size_t>(occ->Lehrer));
        for (std::size_t t = 1; t <= plan.LehrerZahl; ++t)
            if (static_cast<int>(t) != occ->Lehrer && IsRoomOfTeacherAtSlot(plan, t, slot, room))
                text += std::string(separator) + teacherName(plan, t);
        return text;
    }
    // A negative occupant is the negated number of a special hour, so -5 names Sonderstunden[5].
    // The bound keeps the index inside that table; numbers beyond it give an empty text.
    if (occ->Lehrer < 0 && -occ->Lehrer <= static_cast<int>(kMaxSonderstunden))
        return plan.Sonderstunden[static_cast<std::size_t>(-occ->Lehrer)].Kuerzel.str();
    return {};
}

// --- special hours with room ---

TAuswahlMenge BuildRoomSpecialHourSet(const tdaten2& plan)
{
    // Set members are the special hour number plus 1, so excluding members 1..21 takes out hours
    // 0..20. The five listed hours have to be put back after that, as members 5, 13, 10, 7 and 8.
    TAuswahlMenge set;
    FillSet(set);
    for (std::size_t member = 1; member <= 21; ++member)
        ExcludeSetMember(member, set);
    for (std::size_t hour : {4u, 12u, 9u, 6u, 7u})
        IncludeSetMember(hour + 1, set);
    const std::size_t highest = std::min<std::size_t>(plan.SonderstundenMax, kMaxSonderstunden);
    // Starts at hour 21, the first one the loop above did not cover (member 22). Hours without the
    // kSonderL flag are taken out; members above highest + 1 stay as FillSet left them.
    for (std::size_t hour = 21; hour <= highest; ++hour)
        if (!(plan.Sonderstunden[hour].Flags & kSonderL))
            ExcludeSetMember(hour + 1, set);
    programState().RoomableSpecialHours = set;
    return set;
}

// Section, key and entity kind must stay the same as in SaveSpecialHoursWithRoom, or a saved
// selection is not found or is decoded as another kind. The result goes into the program state,
// not into the plan.
void LoadSpecialHoursWithRoom(const tdaten2& plan, tnewinifile& ini)
{
    const std::string text = ini.ReadString("Verplanen", "SonderMitRaum", "");
    DecodeSelectionSet(plan, text, EntityKind::SpecialHours, programState().SpecialHoursWithRoom);
}

void SaveSpecialHoursWithRoom(const tdaten2& plan, tnewinifile& ini)
{
    ini.WriteString("Verplanen", "SonderMitRaum", EncodeSelectionSet(plan, programState().SpecialHoursWithRoom, EntityKind::SpecialHours));
}

} // namespace korva
