/*
 * Changes room bookings in the plan according to which teacher is present at a slot, and reports
 * each change as a line of text. Small helpers look up a teacher's lesson, room group or a room's
 * occupant; two walkers pass the chosen teachers and their slots to lambdas that remove or book
 * rooms. Nothing is stored between calls, so each step sees the occupancy left by the steps before
 * it. The order of teachers, slots and rooms therefore decides who gets a contested room, and
 * wrong bookings are cleared before the new one is tried.
 */
#include "rooms/teacher_rooms_logic.h"

#include "placement/place_unit.h"

#include "plandata/plan_entries.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/selection_sets.h"
#include "plandata/tdaten2.h"
#include "plandata/week_grid.h"

#include <algorithm>

namespace korva {

namespace {

// Passed with the removals and with the consultation booking; BookRoomForTeacherAtSlot is called
// without it.
constexpr int kTeacherRoomUndo = kRoomUndoRecord | kRoomUndoAdvance;

std::string roomShortName(const tdaten2& plan, std::size_t room)
{
    const TRaum* r = plan.room(room);
    return r ? r->Kuerzel.str() : std::string{};
}

std::string teacherShortName(const tdaten2& plan, std::size_t teacher)
{
    const TLehrer* t = plan.teacher(teacher);
    return t ? t->Kuerzel.str() : std::string{};
}

// The teacher's lesson at the slot when it is one the principle may touch (no subject-room group).
const TEinheit* principleLesson(const tdaten2& plan, std::size_t teacher, std::size_t slot)
{
    // The entry is signed: a positive value is a unit index, a negative one stands for a special
    // hour. The sign has to be tested before the cast, since -4 as a std::size_t would be a huge
    // index.
    const int entry = GetTeacherUnitAt(plan, teacher, slot);
    if (entry <= 0)
        return nullptr;
    const TEinheit* e = plan.unit(static_cast<std::size_t>(entry));
    return e && e->Fachraumgruppe == 0 ? e : nullptr;
}

// Null means that there is no group to apply. inGroup and groupRooms both accept null, so the
// result can be passed on unchecked.
const TKLRGruppe* teacherRoomGroup(const tdaten2& plan, std::size_t teacher)
{
    const TLehrer* t = plan.teacher(teacher);
    return t && t->Raumgruppe != 0 ? plan.roomGroup(t->Raumgruppe) : nullptr;
}

bool inGroup(const TKLRGruppe* g, std::size_t room)
{
    if (!g || room == 0)
        return false;
    // Members are read from index 1. With entries 0, 5, 7 the group holds rooms 5 and 7; rejecting
    // room 0 beforehand keeps a zero entry from matching.
    for (std::size_t i = 1; i < g->Mitglieder.size(); ++i)
        if (g->Mitglieder[i] == room)
            return true;
    return false;
}

// Unlike inGroup, this drops members the plan does not know. The group's order is kept and later
// settles ties between equally scarce rooms.
std::vector<std::size_t> groupRooms(const tdaten2& plan, const TKLRGruppe* g)
{
    std::vector<std::size_t> rooms;
    if (g)
        for (std::size_t i = 1; i < g->Mitglieder.size(); ++i)
            if (plan.room(g->Mitglieder[i]))
                rooms.push_back(g->Mitglieder[i]);
    return rooms;
}

// The teacher recorded as the room's occupant; 0 for none, a blocked room or a special hour.
std::size_t occupantTeacher(const tdaten2& plan, std::size_t room, std::size_t slot)
{
    const int o = GetRoomOccupant(plan, room, slot, 1);
    // A positive occupant is passed on only if the plan knows that teacher, so callers may
    // dereference plan.teacher() for a nonzero result.
    return o > 0 && plan.teacher(static_cast<std::size_t>(o)) ? static_cast<std::size_t>(o) : 0;
}

void removeRoom(tdaten2& plan, std::size_t teacher, std::size_t slot, std::size_t room, const char* between,
                std::vector<std::string>& lines)
{
    RemoveTeacherRoomAtSlot(plan, teacher, slot, room, true, kTeacherRoomUndo);
    lines.push_back(" --- " + teacherShortName(plan, teacher) + " " + FormatSlotShortLabel(plan, slot) + between +
                    roomShortName(plan, room));
}

// Another teacher holding the room loses it unless it is that teacher's own fixed teacher room
// or the fixed room of that teacher's lesson.
void takeFixedRoomFromOther(tdaten2& plan, std::size_t teacher, std::size_t slot, std::size_t room, const char* between,
                            std::vector<std::string>& lines)
{
    // Looks at occupant number 1, so one call takes the room from one teacher at most.
    const std::size_t other = occupantTeacher(plan, room, slot);
    if (other == 0 || other == teacher)
        return;
    const TEinheit* lesson = principleLesson(plan, other, slot);
    if (!lesson)
        return;
    const std::size_t own = plan.teacher(other)->Lehrerraum;
    const int first = GetTeacherRoom(plan, other, slot, 1);
    // The own-room test compares the holder's first room at the slot. A holder with fixed room 12
    // who sits in 12 keeps it; one without a fixed room, or with another first room, keeps it only
    // if the lesson itself is fixed to this room.
    if ((own == 0 || static_cast<std::size_t>(first) != own) && lesson->Raum != room)
        removeRoom(plan, other, slot, room, between, lines);
}

template <typename Fn>
void forChosenTeachers(const tdaten2& plan, const TAuswahlMenge& teachers, Fn fn)
{
    // Teachers run from 1 in ascending order, which also orders the result lines. Unknown indices
    // are skipped, so fn may dereference plan.teacher(t).
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t)
        if (plan.teacher(t) && IsSetMember(t, teachers))
            fn(t);
}

template <typename Fn>
void forSpecialHourSlots(const tdaten2& plan, const TAuswahlMenge& teachers, std::size_t specialHour, Fn fn)
{
    forChosenTeachers(plan, teachers, [&](std::size_t t) {
        // Special hour 9 is found as entry -9.
        for (std::size_t s = 1; s <= plan.SlotZahl; ++s)
            if (GetTeacherUnitAt(plan, t, s) == -static_cast<int>(specialHour))
                fn(t, s);
    });
}

} // namespace

std::vector<std::size_t> ConsultationSpecialHours(const tdaten2& plan)
{
    std::vector<std::size_t> hours{4, 9, 12};
    for (std::size_t k = 21; k <= kMaxSonderstunden; ++k)
        if (plan.Sonderstunden[k].Flags & kSonderL)
            hours.push_back(k);
    return hours;
}

std::vector<std::string> AssignConsultationRoom(tdaten2& plan, const TAuswahlMenge& teachers, std::size_t specialHour,
                                                std::size_t room)
{
    std::vector<std::string> lines;
    // Number 0 must not reach the scan: it would be compared as minus zero and match each slot
    // whose entry is 0.
    if (specialHour <= 1 || !plan.room(room))
        return lines;
    forSpecialHourSlots(plan, teachers, specialHour, [&](std::size_t t, std::size_t s) {
        // Skipping slots that already have the room makes a second run add neither bookings nor
        // lines.
        if (IsRoomOfTeacherAtSlot(plan, t, s, room))
            return;
        // A line is written only for a positive result, so a booking that did not succeed does not
        // show up in the list.
        if (AssignRoomAtSlot(plan, room, t, s, kRoomModeAdd, kTeacherRoomUndo) > 0)
            lines.push_back(teacherShortName(plan, t) + " " + FormatSlotShortLabel(plan, s) + " > " + roomShortName(plan, room));
    });
    return lines;
}

std::vector<std::string> RemoveConsultationRoom(tdaten2& plan, const TAuswahlMenge& teachers, std::size_t specialHour,
                                                std::size_t room)
{
    std::vector<std::string> lines;
    if (specialHour <= 1 || !plan.room(room))
        return lines;
    forSpecialHourSlots(plan, teachers, specialHour, [&](std::size_t t, std::size_t s) {
        // Touches just the given room; other rooms the teacher has at the slot stay.
        if (!IsRoomOfTeacherAtSlot(plan, t, s, room))
            return;
        RemoveTeacherRoomAtSlot(plan, t, s, room, true, kTeacherRoomUndo);
        // A hex escape runs on as long as hex digits follow. It ends here because s is not one; a
        // letter from a to f right after it would become part of the character code.
        lines.push_back(teacherShortName(plan, t) + " " + FormatSlotShortLabel(plan, s) + " gel\xF6scht " + roomShortName(plan, room));
    });
    return lines;
}

// Works in two passes, fixed rooms first and room groups second, and the second sees the plan as
// the first left it. The teachers who lose a room to a chosen teacher need not be chosen
// themselves.
std::vector<std::string> ClearWrongTeacherRooms(tdaten2& plan, const TAuswahlMenge& teachers)
{
    std::vector<std::string> lines;
    const char* between = " gel\xF6scht aus  ";
    forChosenTeachers(plan, teachers, [&](std::size_t t) {
        const std::size_t fixed = plan.teacher(t)->Lehrerraum;
        // A fixed room unknown to the plan counts as none. Otherwise each first room would differ
        // from it and be removed.
        if (fixed == 0 || !plan.room(fixed))
            return;
        for (std::size_t s = 1; s <= plan.SlotZahl; ++s) {
            const TEinheit* lesson = principleLesson(plan, t, s);
            if (!lesson)
                continue;
            const int first = GetTeacherRoom(plan, t, s, 1);
            // With fixed room 12 and first room 15, room 15 goes, unless the lesson itself is
            // fixed to 15. Testing first > 0 keeps zero and negative values out of the casts.
            if (first > 0 && static_cast<std::size_t>(first) != fixed && lesson->Raum != static_cast<std::size_t>(first))
                removeRoom(plan, t, s, static_cast<std::size_t>(first), between, lines);
            // Runs even when the teacher's own room was right. If the occupant is then the
            // teacher, the call returns without a change.
            takeFixedRoomFromOther(plan, t, s, fixed, between, lines);
        }
    });
    forChosenTeachers(plan, teachers, [&](std::size_t t) {
        const TKLRGruppe* g = teacherRoomGroup(plan, t);
        if (!g)
            return;
        const std::vector<std::size_t> rooms = groupRooms(plan, g);
        for (std::size_t s = 1; s <= plan.SlotZahl; ++s) {
            const TEinheit* lesson = principleLesson(plan, t, s);
            if (!lesson)
                continue;
            const int first = GetTeacherRoom(plan, t, s, 1);
            if (first > 0 && !inGroup(g, static_cast<std::size_t>(first)) && lesson->Raum != static_cast<std::size_t>(first))
                removeRoom(plan, t, s, static_cast<std::size_t>(first), between, lines);
            for (std::size_t room : rooms) {
                const std::size_t other = occupantTeacher(plan, room, s);
                if (other == 0 || other == t)
                    continue;
                const TEinheit* theirs = principleLesson(plan, other, s);
                // A holder whose own group also contains the room keeps it. inGroup is false for a
                // null group, so a holder without one loses the room unless the lesson is fixed to
                // it.
                if (theirs && !inGroup(teacherRoomGroup(plan, other), room) && theirs->Raum != room)
                    removeRoom(plan, other, s, room, between, lines);
            }
        }
    });
    return lines;
}

// For each slot the teacher's other room goes first, then a foreign holder, and only then is the
// occupant read to decide between booking and problem. If two teachers share fixed room 12, the
// one with the lower index books it; the other finds a holder sitting in their own fixed room and
// gets a problem line.
std::vector<std::string> AssignFixedTeacherRooms(tdaten2& plan, const TAuswahlMenge& teachers,
                                                 std::vector<std::string>& problems)
{
    std::vector<std::string> lines;
    problems.clear();
    const char* between = " gel\xF6scht aus ";
    forChosenTeachers(plan, teachers, [&](std::size_t t) {
        const std::size_t fixed = plan.teacher(t)->Lehrerraum;
        if (fixed == 0 || !plan.room(fixed))
            return;
        for (std::size_t s = 1; s <= plan.SlotZahl; ++s) {
            const TEinheit* lesson = principleLesson(plan, t, s);
            if (!lesson || IsRoomOfTeacherAtSlot(plan, t, s, fixed))
                continue;
            // A lesson with a fixed room of its own keeps it: booking the teacher room would replace it.
            if (lesson->Raum != 0 && lesson->Raum != fixed)
                continue;
            const int first = GetTeacherRoom(plan, t, s, 1);
            // Does not depend on the outcome below: a slot that ends in problems has given up its
            // former room too.
            if (first > 0 && static_cast<std::size_t>(first) != fixed)
                removeRoom(plan, t, s, static_cast<std::size_t>(first), between, lines);
            takeFixedRoomFromOther(plan, t, s, fixed, between, lines);
            // Has to be read after takeFixedRoomFromOther, which may just have emptied the room. A
            // positive value is a teacher who may stay, a negative one makes the room unavailable,
            // and 0 leads to the booking.
            const int holder = GetRoomOccupant(plan, fixed, s, 1);
            const std::string head = teacherShortName(plan, t) + "  " + FormatSlotShortLabel(plan, s) + " in " +
                                     roomShortName(plan, fixed) + " nicht m\xF6glich! ";
            if (holder > 0 && static_cast<std::size_t>(holder) != t)
                problems.push_back(head + " Von " + teacherShortName(plan, static_cast<std::size_t>(holder)) + " belegt.");
            else if (holder < 0)
                problems.push_back(head + " Raum nicht verf\xFCgbar!");
            else {
                BookRoomForTeacherAtSlot(plan, fixed, t, s);
                lines.push_back(teacherShortName(plan, t) + " " + FormatSlotShortLabel(plan, s) + " -> " + roomShortName(plan, fixed));
            }
        }
    });
    return lines;
}

// Collects the wanting teachers for each free group room, sorts both, then gives each room to the
// first candidate still without one. The choice is greedy: a booking made for one room is not
// revised for a later one.
void AssignTeacherRoomGroupsAtSlot(tdaten2& plan, const TAuswahlMenge& teachers, std::size_t slot,
                                   std::vector<std::string>& lines, std::vector<std::string>* report)
{
    struct Candidates {
        std::size_t room = 0;
        std::vector<std::size_t> teachers;
    };
    std::vector<Candidates> rooms;
    // Indexed by teacher number, hence one element more than there are teachers; element 0 stays
    // unused.
    std::vector<int> freeRooms(plan.LehrerZahl + 1, 0);
    // Both values must be zero, so a room with a negative occupant, such as a blocked one, is not
    // offered.
    auto roomFree = [&](std::size_t room) {
        return GetRoomOccupant(plan, room, slot, 1) == 0 && GetRoomOccupantCount(plan, room, slot) == 0;
    };
    forChosenTeachers(plan, teachers, [&](std::size_t t) {
        const TKLRGruppe* g = teacherRoomGroup(plan, t);
        if (!g)
            return;
        const bool wantsRoom = principleLesson(plan, t, slot) && GetTeacherRoomCount(plan, t, slot) == 0;
        for (std::size_t room : groupRooms(plan, g)) {
            if (!roomFree(room))
                continue;
            ++freeRooms[t];
            if (!wantsRoom)
                continue;
            // New rooms are appended in the order they are first met, which the stable sort keeps
            // for rooms with equally many candidates.
            auto it = std::find_if(rooms.begin(), rooms.end(), [&](const Candidates& c) { return c.room == room; });
            if (it == rooms.end())
                it = rooms.insert(rooms.end(), Candidates{room, {}});
            it->teachers.push_back(t);
        }
    });
    // Rooms with few candidates go first. If room A suits teachers 1, 2 and 3 but room B only
    // teacher 1, B takes teacher 1 and A still has 2 and 3; the other way round B could stay
    // empty.
    std::stable_sort(rooms.begin(), rooms.end(),
                     [](const Candidates& a, const Candidates& b) { return a.teachers.size() < b.teachers.size(); });
    // Teachers with fewer free rooms have fewer alternatives and come first; equal counts keep the
    // teacher order.
    for (Candidates& c : rooms)
        std::stable_sort(c.teachers.begin(), c.teachers.end(),
                         [&](std::size_t a, std::size_t b) { return freeRooms[a] < freeRooms[b]; });
    // Written after sorting and before booking, so it shows the order in which rooms and teachers
    // are tried. An empty line closes it.
    if (report) {
        report->push_back(std::to_string(rooms.size()));
        std::string names;
        for (const Candidates& c : rooms)
            names += roomShortName(plan, c.room) + "/";
        report->push_back(names);
        for (const Candidates& c : rooms) {
            std::string line = roomShortName(plan, c.room) + ": ";
            for (std::size_t t : c.teachers)
                line += teacherShortName(plan, t) + " (" + std::to_string(freeRooms[t]) + ") / ";
            report->push_back(line);
        }
        report->emplace_back();
    }
    for (const Candidates& c : rooms)
        for (std::size_t t : c.teachers)
            if (GetTeacherRoomCount(plan, t, slot) == 0) {
                BookRoomForTeacherAtSlot(plan, c.room, t, slot);
                lines.push_back(FormatSlotShortLabel(plan, slot) + "  " + teacherShortName(plan, t) + " -> " +
                                roomShortName(plan, c.room));
                break;
            }
}

std::vector<std::string> AssignTeacherRoomGroups(tdaten2& plan, const TAuswahlMenge& teachers,
                                                 std::vector<std::string>& problems)
{
    std::vector<std::string> lines;
    problems.clear();
    // Slot 1 alone receives the report pointer, which puts its candidate report ahead of the
    // heading below.
    for (std::size_t s = 1; s <= plan.SlotZahl; ++s)
        AssignTeacherRoomGroupsAtSlot(plan, teachers, s, lines, s == 1 ? &problems : nullptr);
    problems.emplace_back("Keine Raumzuweisung f\xFCr:");
    forChosenTeachers(plan, teachers, [&](std::size_t t) {
        if (!teacherRoomGroup(plan, t))
            return;
        std::string name = teacherShortName(plan, t);
        // Pads short names to eight characters so the slot labels line up; longer names are not
        // cut.
        if (name.size() < 8)
            name.resize(8, ' ');
        // Scans again after all bookings, so teachers whose group had no free room, and who were
        // never candidates, are listed as well.
        for (std::size_t s = 1; s <= plan.SlotZahl; ++s)
            if (principleLesson(plan, t, s) && GetTeacherRoomCount(plan, t, s) == 0)
                problems.push_back(name + FormatSlotShortLabel(plan, s));
    });
    return lines;
}

} // namespace korva
