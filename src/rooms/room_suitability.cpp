/*
 * Decides whether rooms suit lessons, and rebooks lessons into better rooms. Mask-driven tests
 * yield reason bits, which the text builder turns into German messages one at a time. The block of
 * hours around a slot feeds the uniform-room search, which filters a pool, looks for alternatives
 * for displaced lessons and returns proposals without touching the plan; booking a proposal is a
 * separate step. The two improvement passes at the end change the plan directly and work on their
 * own earlier bookings. Number 0 stands for no room, unit or teacher, and proposals and steps
 * count from 1.
 */
#include "rooms/room_suitability.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/plan_entries.h"
#include "plandata/predicates.h"
#include "plandata/program_settings.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/tdaten2.h"
#include "plandata/teacher_day.h"
#include "plandata/time_grid_overlaps.h"
#include "plandata/undo_ring.h"
#include "plandata/week_grid.h"

#include <cstdlib>
#include <utility>

namespace korva {

namespace {

// Plan entries are signed, so zero and negative numbers give null here instead of being cast to a
// huge index; callers then need only the null test.
const TEinheit* unitOf(const tdaten2& plan, std::int32_t unit)
{
    return unit > 0 ? plan.unit(static_cast<std::size_t>(unit)) : nullptr;
}

// The result is three-way: positive is the number of the teacher holding the room, negative means
// blocked, 0 means free. An unknown room or slot also gives 0, so a caller that must tell it from
// a free room has to check it first.
int occupantAt(const tdaten2& plan, std::size_t room, std::size_t slot)
{
    return plan.room(room) && plan.isValidSlot(slot) ? GetRoomOccupant(plan, room, slot, 1) : 0;
}

// A unit without a class record gets year 0, which fails every room range that starts at 1 or
// higher: for a room for years 5 to 7, 0 < 5 counts as outside.
int classYear(const tdaten2& plan, const TEinheit& e)
{
    const tkla2* k = plan.schoolClass(e.Klasse);
    return k ? k->Jahrgangsstufe : 0;
}

// Both bounds are inclusive: for a range of 5 to 7, years 5 and 7 are inside, 4 and 8 outside.
bool outsideYearRange(const TRaum& r, int year) { return year < r.VonJahrgang || year > r.BisJahrgang; }

// The teacher's lesson at the slot belongs to the unit's coupling (or is the unit).
bool teachesCouplingAt(const tdaten2& plan, std::size_t teacher, std::size_t unit, std::size_t slot)
{
    // The entry is signed, so the sign test has to come before the cast; a zero or negative entry
    // never counts as part of the coupling.
    const int entry = GetTeacherUnitAt(plan, teacher, slot);
    return entry > 0 && (static_cast<std::size_t>(entry) == unit ||
                         AreInSameCoupling(plan, static_cast<std::size_t>(entry), unit));
}

} // namespace

// Mask bits have the same values as the reasons they switch on (1 occupied, 2 blocked, 4 subject
// room, 8 fixed room, 16 upper school, 32 seats, 64 years); bit 1 also enables the time grid test.
// With stopAtFirst the result holds at most one bit, the first in test order; without it, all
// reasons that apply are collected.
std::uint32_t GetRoomProblems(const tdaten2& plan, std::uint16_t mask, std::size_t room, std::int32_t unit,
                              std::size_t slot, bool stopAtFirst)
{
    const TRaum* r = plan.room(room);
    // An unknown room returns 0, the same value as a suitable one, so the caller has to make sure
    // the room exists, as FindAlternativeRoom does.
    if (!r)
        return 0;
    const TEinheit* e = unitOf(plan, unit);
    const std::size_t u = e ? static_cast<std::size_t>(unit) : 0;
    std::uint32_t found = 0;
    // Records the reason and returns whether to stop. It stands last in each && chain, so it runs
    // only when the conditions before it have found the problem.
    auto add = [&](std::uint32_t bit) {
        found |= bit;
        return stopAtFirst;
    };
    if (e && GetMaxCouplingLocationDistance(plan, room, u) >= programState().Settings.Raumlagegrenze && add(rpZuWeit))
        return found;
    if (slot > 0 && plan.isValidSlot(slot)) {
        const int occupant = occupantAt(plan, room, slot);
        if ((mask & 1) && occupant > 0 && add(rpBelegt))
            return found;
        if ((mask & 2) && occupant < 0 && add(rpGesperrt))
            return found;
        // Bit 2 of the slot state, not the occupant, carries the time grid collision, so this
        // reason can come together with rpBelegt under the one mask bit 1.
        if ((mask & 1) && (GetRoomSlotState(plan, room, unit, slot) & 2) && add(rpZeitraster))
            return found;
    }
    if (!e)
        return found;
    if ((mask & 4) && e->Fachraumgruppe != 0 && !IsRoomInUnitRoomGroup(plan, room, u) && add(rpKeinFachraum))
        return found;
    if ((mask & 8) && e->Raum != 0 && e->Raum != room && add(rpNichtFixraum))
        return found;
    if ((mask & 64) && outsideYearRange(*r, classYear(plan, *e)) && add(rpJahrgang))
        return found;
    // Upper-school use matters only where the room is not already dictated: a fixed room or
    // subject group that the mask tests takes precedence. With mask 24 and a fixed room the block
    // is skipped; with mask 16 the same unit is tested.
    if ((mask & 16) && !((e->Raum != 0 && (mask & 8)) || (e->Fachraumgruppe != 0 && (mask & 4)))) {
        const bool course = IsCourseLevelClass(plan, e->Klasse);
        // Two opposite misfits: an ordinary class in a room with the upper-school flag, and a
        // course-level class in a room with no use flags at all. A course-level class in a subject
        // room (use 4) passes.
        if (((!course && (r->Verwendung & kRoomUpperSchool)) || (course && r->Verwendung == 0)) && add(rpOberstufe))
            return found;
    }
    // Exactly enough seats pass: 28 seats suit 28 pupils, 27 do not. As the last test it needs no
    // early return.
    if ((mask & 32) && r->Platzzahl < e->Schuelerzahl)
        add(rpZuKlein);
    return found;
}

// Takes one reason at a time: the switch compares whole values, so a collected result such as 5
// (occupied and no subject room) ends in the empty default. Split such a result into its bits
// before calling.
std::string DescribeRoomUnsuitability(const tdaten2& plan, std::size_t room, std::size_t slot, std::int32_t unit,
                                      std::uint32_t problem)
{
    const TRaum* r = plan.room(room);
    const std::string name = r ? r->Kuerzel.str() : std::string{};
    const TEinheit* e = unitOf(plan, unit);
    switch (problem) {
    case rpBelegt: {
        if (slot == 0)
            return {};
        // The plan is read afresh for the text, so if the room has become free or blocked since
        // the test, the result is empty. The occupant is a teacher; the text names the unit that
        // teacher has at the slot.
        const int occupant = occupantAt(plan, room, slot);
        if (occupant <= 0 || !plan.teacher(static_cast<std::size_t>(occupant)))
            return {};
        return name + " ist " + FormatSlotShortLabel(plan, slot) + " belegt durch " +
               FormatUnitText(plan, GetTeacherUnitAt(plan, static_cast<std::size_t>(occupant), slot));
    }
    case rpGesperrt:
        return name + " ist " + FormatSlotShortLabel(plan, slot) + " gesperrt.";
    case rpKeinFachraum:
        return name + " ist kein geeigneter Fachraum";
    case rpNichtFixraum: {
        const TRaum* fixed = e ? plan.room(e->Raum) : nullptr;
        return fixed ? name + " ist nicht gleich dem vorgegebenen Fixraum" + fixed->Kuerzel.str() : std::string{};
    }
    case rpOberstufe:
        // The umlaut is a single Latin-1 byte, so this text is not UTF-8. A hex escape takes in
        // every hex digit that follows it; it ends here because r is not one.
        return name + " ist f\xFCr die Oberstufe reserviert";
    case rpZuKlein:
        if (!e)
            return {};
        return name + " hat zu wenig Pl\xE4tze (nur " + std::to_string(r ? r->Platzzahl : 0) + "statt " +
               std::to_string(e->Schuelerzahl) + ")";
    case rpJahrgang:
        return name + " nur f\xFCr Jahrgangsstufen " + std::to_string(r ? r->VonJahrgang : 0) + " bis " +
               std::to_string(r ? r->BisJahrgang : 0) + " verwendbar";
    case rpZuWeit:
        return "Zu weite Wege";
    // GetRoomProblems sets neither this bit nor the two after it, so these texts appear only for a
    // value the caller passes in itself.
    case rpFachraum:
        return "Ist ein Fachraum";
    case rpSonderraum:
        return "Ist ein Sonderraum";
    case rpOberstufenraum:
        return "Ist in Oberstufenraum";
    case rpZeitraster:
        return slot == 0 ? std::string{} : "Zeitrasterkollision " + FormatSlotShortLabel(plan, slot);
    default:
        return {};
    }
}

// Both removals come before both bookings, so each room has lost its old holder when the other
// teacher is entered. With A in 5 and B in 9, both are taken out, then A goes to 9 and B to 5. A
// teacher number of 0 drops that half and leaves a one-way move; a room number of 0 cancels
// everything.
void SwapRoomsAtSlot(tdaten2& plan, std::size_t teacherA, std::size_t teacherB, std::size_t roomA, std::size_t roomB,
                     std::size_t slot, bool withUndo)
{
    if (roomA == 0 || roomB == 0 || !plan.isValidSlot(slot))
        return;
    const int undo = withUndo ? kRoomUndoRecord | kRoomUndoAdvance : 0;
    if (teacherA != 0)
        RemoveTeacherRoomAtSlot(plan, teacherA, slot, roomA, true, undo);
    if (teacherB != 0)
        RemoveTeacherRoomAtSlot(plan, teacherB, slot, roomB, true, undo);
    if (teacherA != 0)
        AssignRoomAtSlot(plan, roomB, teacherA, slot, kRoomModeAdd | kRoomModeAdd2, undo);
    if (teacherB != 0)
        AssignRoomAtSlot(plan, roomA, teacherB, slot, kRoomModeAdd | kRoomModeAdd2, undo);
}

// Goes from the room to its teacher, from the teacher to the lesson and from the lesson to its
// whole coupling: one coupled class with this room as Klassenraum is enough, even if another unit
// of the ring is the one entered at the slot. Free and blocked rooms give false.
bool IsRoomHomeRoomOfOccupant(const tdaten2& plan, std::size_t room, std::size_t slot)
{
    const int occupant = occupantAt(plan, room, slot);
    if (occupant <= 0)
        return false;
    const int entry = GetTeacherUnitAt(plan, static_cast<std::size_t>(occupant), slot);
    if (entry <= 0 || !plan.unit(static_cast<std::size_t>(entry)))
        return false;
    bool home = false;
    ForEachRingUnit(plan, static_cast<std::size_t>(entry), [&](std::size_t u) {
        const tkla2* k = plan.schoolClass(plan.unit(u)->Klasse);
        if (k && k->Klassenraum == room)
            home = true;
        return !home;
    });
    return home;
}

// Picks one representative per teacher in a ring, the lowest unit number, so that the report takes
// a teacher's coupled lessons once. In a ring of units 3, 7 and 9 where 3 and 9 share a teacher, 3
// and 7 give true and 9 false. A missing unit gives true, so check existence first.
bool IsFirstRingUnitOfTeacher(const tdaten2& plan, std::size_t unit)
{
    const TEinheit* e = plan.unit(unit);
    if (!e)
        return true;
    bool first = true;
    ForEachRingUnit(plan, unit, [&](std::size_t u) {
        if (u < unit && plan.unit(u)->Lehrer == e->Lehrer)
            first = false;
        return first;
    });
    return first;
}

// Several units of a ring can have the same class, and the set keeps it from counting twice: units
// of classes 4, 4 and 6 give 2. A missing unit gives 0.
int CountRingClasses(const tdaten2& plan, std::int32_t unit)
{
    if (!unitOf(plan, unit))
        return 0;
    TAuswahlMenge seen{};
    int count = 0;
    ForEachRingUnit(plan, static_cast<std::size_t>(unit), [&](std::size_t u) {
        const std::size_t k = plan.unit(u)->Klasse;
        if (!IsSetMember(k, seen)) {
            IncludeSetMember(k, seen);
            ++count;
        }
    });
    return count;
}

// Scans the week for the teacher's lessons of the coupling and stops at the first roomless hour or
// change of room. Rooms 12, 12, 14 give true at the third lesson. A unit without placed lessons
// gives false, a missing unit true. Just the teacher's first room at a slot is compared.
bool HasMissingOrMixedRooms(const tdaten2& plan, std::size_t unit)
{
    const TEinheit* e = plan.unit(unit);
    if (!e)
        return true;
    int shared = 0;
    for (std::size_t s = 1; s <= plan.SlotZahl; ++s) {
        if (!teachesCouplingAt(plan, e->Lehrer, unit, s))
            continue;
        const int room = GetTeacherRoom(plan, e->Lehrer, s, 1);
        // shared is 0 only before the first lesson, because a lesson without a room has already
        // returned.
        if (room <= 0 || (shared != 0 && room != shared))
            return true;
        shared = room;
    }
    return false;
}

// Takes only the ring units given by this unit's teacher. Classes 7a with home room R1 and 7b
// without one read "7a[R1] 7b[--] ", trailing blank included.
std::string FormatRingHomeRooms(const tdaten2& plan, std::size_t unit)
{
    const TEinheit* e = plan.unit(unit);
    if (!e)
        return {};
    std::string text;
    ForEachRingUnit(plan, unit, [&](std::size_t u) {
        const TEinheit& ru = *plan.unit(u);
        if (ru.Lehrer != e->Lehrer)
            return;
        const tkla2* k = plan.schoolClass(ru.Klasse);
        const TRaum* home = k ? plan.room(k->Klassenraum) : nullptr;
        text += (k ? k->Kuerzel.str() : std::string{}) + (home ? "[" + home->Kuerzel.str() + "] " : "[--] ");
    });
    return text;
}

// A missing room counts as location 0, so its distance to a room at location 7 is 7 and not an
// error. Locations 3 and 7 are 4 apart.
int GetRoomLocationDistance(const tdaten2& plan, std::size_t roomA, std::size_t roomB)
{
    const TRaum* a = plan.room(roomA);
    const TRaum* b = plan.room(roomB);
    return std::abs(int{a ? a->Lage : 0} - int{b ? b->Lage : 0});
}

// A line covers one teacher's lessons of a coupling over the whole week. It is built in full first
// and kept only if a test the caller asked for failed. The class set matters only with
// kTestClassFilter, and it is checked against the representative unit's class.
std::vector<std::string> BuildRoomDistributionTest(const tdaten2& plan, std::uint16_t flags,
                                                   const TAuswahlMenge& classes)
{
    std::vector<std::string> report;
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u) {
        const TEinheit* e = plan.unit(u);
        if (!e)
            continue;
        if (!(flags & kTestAllUnits) && (e->Flags & UnitFlag::WithoutOwnRoom))
            continue;
        if (!IsFirstRingUnitOfTeacher(plan, u))
            continue;
        if ((flags & kTestClassFilter) && !IsSetMember(e->Klasse, classes))
            continue;
        std::string line = FormatUnitText(plan, static_cast<int>(u)) + " ( " + std::to_string(e->Schuelerzahl) +
                           "Sch./St.raum=" + FormatRingHomeRooms(plan, u) + ") : ";
        TAuswahlMenge seen{};
        int hours = 0;
        std::size_t previousSlot = 0;
        int previousRoom = 0;
        std::uint16_t errors = 0;
        const bool grouped = e->Fachraumgruppe != 0;
        // kTestUniform by itself tests units without a subject room group; adding
        // kTestAlsoSubjectRooms tests both kinds, adding kTestOnlySubjectRooms just those with a
        // group.
        const bool uniformApplies =
            (flags & kTestUniform) &&
            (grouped ? (flags & (kTestOnlySubjectRooms | kTestAlsoSubjectRooms)) != 0 : !(flags & kTestOnlySubjectRooms));
        for (std::size_t s = 1; s <= plan.SlotZahl; ++s) {
            if (!teachesCouplingAt(plan, e->Lehrer, u, s))
                continue;
            ++hours;
            line += "    " + FormatSlotShortLabel(plan, s) + ":";
            const int room = GetTeacherRoom(plan, e->Lehrer, s, 1);
            if (room > 0) {
                const TRaum* r = plan.room(static_cast<std::size_t>(room));
                line += r ? r->Kuerzel.str() : std::string{};
                // A room seen at an earlier hour passes, a new one after the first hour is an
                // error: 12, 12, 14 fails at the third. A roomless first hour followed by room 12
                // fails too, since hours is 2 and seen is still empty.
                if (hours > 1 && uniformApplies && !IsSetMember(static_cast<std::size_t>(room), seen))
                    errors |= kTestUniform;
                IncludeSetMember(static_cast<std::size_t>(room), seen);
                // Only adjacent periods of one day count: periods 3 and 4 in rooms 12 and 14 are
                // an error, periods 3 and 5 are not. After a roomless hour previousRoom is 0, so
                // the next hour raises nothing here.
                if ((flags & kTestFollowing) && previousSlot != 0 && plan.SlotTag[previousSlot] == plan.SlotTag[s] &&
                    std::abs(int{plan.SlotStunde[previousSlot]} - int{plan.SlotStunde[s]}) == 1 &&
                    previousRoom != 0 && previousRoom != room)
                    errors |= kTestFollowing;
                // Both rules share one error bit, so the markers in the line are what tells a
                // wrong subject room from a wrong fixed room.
                if (flags & kTestSubjectAndFixed) {
                    if (grouped && !IsRoomInUnitRoomGroup(plan, static_cast<std::size_t>(room), u)) {
                        errors |= kTestSubjectAndFixed;
                        line += "(FrF)";
                    }
                    if (e->Raum != 0 && e->Raum != room) {
                        errors |= kTestSubjectAndFixed;
                        line += "(vRF)";
                    }
                }
            } else {
                errors |= kTestMissing;
                line += "---";
            }
            previousSlot = s;
            previousRoom = room > 0 ? room : 0;
        }
        // kTestMissing is the one bit set above without asking the flags, so the mask matters for
        // it: a roomless hour shows as "---" but brings the line into the report only when that
        // test was chosen or another one failed.
        if (errors & flags)
            report.push_back(line);
    }
    if (report.empty())
        report.emplace_back(" K e i n    F e h l e r ");
    return report;
}

// Grows the range outwards from the slot, period by period, until an hour does not belong to the
// coupling or the day has no slot there. With lessons in periods 2, 3, 4 and 6, a start in period
// 3 gives the slots of periods 2 and 4; period 5 ends the walk, so 6 stays out.
SlotRange GetCouplingBlockRange(const tdaten2& plan, std::size_t unit, std::size_t slot)
{
    const TEinheit* e = plan.unit(unit);
    if (!e || !plan.isValidSlot(slot) || !teachesCouplingAt(plan, e->Lehrer, unit, slot))
        return {};
    const std::size_t day = plan.SlotTag[slot];
    const int period = plan.SlotStunde[slot];
    SlotRange range{slot, slot};
    for (int p = period - 1; p >= 1; --p) {
        const std::size_t s = plan.slotAt(day, static_cast<std::size_t>(p));
        if (s == 0 || !teachesCouplingAt(plan, e->Lehrer, unit, s))
            break;
        range.first = s;
    }
    for (int p = period + 1; p <= plan.StundenProTag; ++p) {
        const std::size_t s = plan.slotAt(day, static_cast<std::size_t>(p));
        if (s == 0 || !teachesCouplingAt(plan, e->Lehrer, unit, s))
            break;
        range.last = s;
    }
    return range;
}

// The test for 0 is needed because {0, 0} also has equal ends but means that there is no such
// lesson.
bool IsSingleCouplingHour(const tdaten2& plan, std::size_t unit, std::size_t slot)
{
    const SlotRange range = GetCouplingBlockRange(plan, unit, slot);
    return range.first != 0 && range.first == range.last;
}

namespace {

// The block's slots in period order.
std::vector<std::size_t> blockSlots(const tdaten2& plan, SlotRange range)
{
    std::vector<std::size_t> slots;
    if (range.first == 0)
        return slots;
    const std::size_t day = plan.SlotTag[range.first];
    // Steps by period and maps each one back to its slot, so the order follows the day and does
    // not depend on how slots are numbered.
    for (int p = plan.SlotStunde[range.first]; p <= plan.SlotStunde[range.last]; ++p)
        if (const std::size_t s = plan.slotAt(day, static_cast<std::size_t>(p)))
            slots.push_back(s);
    return slots;
}

// The rooms a uniform room may be chosen from, in number order.
std::vector<std::size_t> uniformRoomPool(const tdaten2& plan, std::size_t unit, std::uint16_t criteria)
{
    // The unit must exist, since it is dereferenced untested; SearchUniformRoom checks it
    // beforehand. Occupation plays no part here, as it depends on the slots and is tested later
    // for each room.
    std::vector<std::size_t> pool;
    const TEinheit& e = *plan.unit(unit);
    const int year = classYear(plan, e);
    for (std::size_t room = 1; room <= plan.RaeumeZahl; ++room) {
        const TRaum* r = plan.room(room);
        // Special rooms are out whatever the criteria say, and so are subject rooms for units
        // without a subject room group. With criteria 0, these two rules and the distance limit
        // are the only filters left for existing rooms.
        if (!r || ((criteria & 32) && r->Platzzahl < e.Schuelerzahl) || (r->Verwendung & kRoomSpecial))
            continue;
        if (e.Fachraumgruppe == 0 && (r->Verwendung & kRoomSubject))
            continue;
        if (e.Fachraumgruppe != 0 && (criteria & 4) && !IsRoomInUnitRoomGroup(plan, room, unit))
            continue;
        if (e.Raum != 0 && (criteria & 8) && e.Raum != room)
            continue;
        if ((criteria & 64) && outsideYearRange(*r, year))
            continue;
        if (GetMaxCouplingLocationDistance(plan, room, unit) > programState().Settings.Raumlagegrenze)
            continue;
        pool.push_back(room);
    }
    return pool;
}

// Free at the slot once the teacher has given up every room there: nobody holds it, or only
// the teacher does.
bool freeForTeacher(const tdaten2& plan, std::size_t room, std::size_t slot, std::size_t teacher)
{
    // A blocked room has a negative occupant and fails both tests. The lookup names a single
    // occupant, so the count is needed to rule out a room the teacher shares.
    const int occupant = occupantAt(plan, room, slot);
    if (occupant == 0)
        return true;
    return occupant == static_cast<int>(teacher) && GetRoomOccupantCount(plan, room, slot) <= 1;
}

} // namespace

// Judges each room against the lesson once, by calling GetRoomProblems with slot 0, and then
// checks the slot state hour by hour. The unit comes from the first slot, and every later slot
// must belong to its coupling. Unusable arguments, such as slots on different days, give the same
// -1 as a search without success, so callers test for a positive number.
int FindAlternativeRoom(const tdaten2& plan, std::size_t teacher, std::size_t firstSlot, std::size_t lastSlot,
                        std::uint16_t mask, bool ignoreOccupation, std::size_t excludedRoom)
{
    if (!plan.teacher(teacher) || !plan.isValidSlot(firstSlot) || !plan.isValidSlot(lastSlot) ||
        lastSlot < firstSlot || plan.SlotTag[firstSlot] != plan.SlotTag[lastSlot])
        return -1;
    const int unit = GetTeacherUnitAt(plan, teacher, firstSlot);
    if (unit <= 0 || !plan.unit(static_cast<std::size_t>(unit)))
        return -1;
    for (std::size_t s = firstSlot + 1; s <= lastSlot; ++s)
        if (!teachesCouplingAt(plan, teacher, static_cast<std::size_t>(unit), s))
            return -1;
    int best = -1;
    int bestSeats = 0;
    for (std::size_t room = 1; room <= plan.RaeumeZahl; ++room) {
        const TRaum* r = plan.room(room);
        if (!r || room == excludedRoom || GetRoomProblems(plan, mask, room, unit, 0, true) != 0)
            continue;
        bool usable = true;
        // With ignoreOccupation the loop body never runs and usable stays true.
        for (std::size_t s = firstSlot; usable && s <= lastSlot && !ignoreOccupation; ++s)
            usable = GetRoomSlotState(plan, room, unit, s) == 0;
        // Only strictly fewer seats replace the best room: with 30, 25 and 25 seats the second
        // wins and the third does not.
        if (usable && (best < 0 || r->Platzzahl < bestSeats)) {
            best = static_cast<int>(room);
            bestSeats = r->Platzzahl;
        }
    }
    return best;
}

// Element 0 is put in before any early return, so a size of 1 means that nothing was found. Method
// 2 selects the pair search; any other value selects the one-room search, where a room must work
// at every slot of the block.
void SearchUniformRoom(const tdaten2& plan, int method, std::size_t unit, std::size_t slot, std::uint16_t criteria,
                       TRaumLoesungArr& proposals)
{
    proposals.assign(1, TRaumLoesung{});
    const TEinheit* e = plan.unit(unit);
    if (!e || !plan.isValidSlot(slot))
        return;
    const std::size_t teacher = e->Lehrer;
    std::vector<std::size_t> pool = uniformRoomPool(plan, unit, criteria);
    const std::vector<std::size_t> slots = blockSlots(plan, GetCouplingBlockRange(plan, unit, slot));
    if (pool.empty() || slots.empty())
        return;
    if (method == 2) {
        // The teacher's own rooms of the block count as free: they are given up when the
        // proposal is applied. The plan itself stays untouched, so a search without a pair
        // leaves every booking as it was.
        if (slots.size() < 2)
            return;
        // bestA of 0 means no pair yet, which works because room numbers start at 1. The smaller
        // location distance wins, then the smaller gap between room numbers: at equal distance, 4
        // and 6 beat 4 and 9.
        int bestA = 0, bestB = 0, bestDiff = 0, bestGap = 0;
        for (std::size_t a : pool) {
            if (!freeForTeacher(plan, a, slots[0], teacher))
                continue;
            for (std::size_t b : pool) {
                // Only a smaller b is skipped, so a room is also paired with itself. If it is free
                // at both slots, distance and gap are 0 and no other pair can beat it.
                if (b < a || !freeForTeacher(plan, b, slots[1], teacher))
                    continue;
                const int diff = GetRoomLocationDistance(plan, a, b);
                const int gap = static_cast<int>(b - a);
                if (diff >= 1000)
                    continue;
                if (bestA == 0 || diff < bestDiff || (diff == bestDiff && gap < bestGap)) {
                    bestA = static_cast<int>(a);
                    bestB = static_cast<int>(b);
                    bestDiff = diff;
                    bestGap = gap;
                }
            }
        }
        if (bestA == 0)
            return;
        TRaumLoesung p;
        p.Anzahl = 2;
        p.Schritte[1] = {static_cast<std::int32_t>(teacher), static_cast<std::int32_t>(slots[0]), bestA, 0, 0};
        p.Schritte[2] = {static_cast<std::int32_t>(teacher), static_cast<std::int32_t>(slots[1]), bestB, 0, 0};
        proposals.push_back(p);
        return;
    }
    // Displaced lessons are judged by the caller's criteria without bit 16: criteria 127 become
    // 108. Bits 1 and 2 would change nothing, since FindAlternativeRoom calls the room tests with
    // slot 0.
    const std::uint16_t altMask = criteria & (4 | 8 | 32 | 64);
    for (std::size_t room : pool) {
        TRaumLoesung p;
        bool usable = true;
        for (std::size_t s : slots) {
            const int occupant = occupantAt(plan, room, s);
            // Rejects a blocked room and one that another teacher's lesson uses as its home room.
            // The teacher's own booking is exempt, because nobody has to move for it.
            if (occupant < 0 || (occupant != static_cast<int>(teacher) && IsRoomHomeRoomOfOccupant(plan, room, s))) {
                usable = false;
                break;
            }
            TRaumSchritt step{static_cast<std::int32_t>(teacher), static_cast<std::int32_t>(s),
                              static_cast<std::int32_t>(room), 0, 0};
            if (occupant > 0 && occupant != static_cast<int>(teacher)) {
                const std::size_t other = static_cast<std::size_t>(occupant);
                const int otherUnit = GetTeacherUnitAt(plan, other, s);
                // Only a lone hour may be displaced; moving one hour out of a longer block would
                // split that block over two rooms.
                if (otherUnit <= 0 || !IsSingleCouplingHour(plan, static_cast<std::size_t>(otherUnit), s)) {
                    usable = false;
                    break;
                }
                // Searches for this one hour only, so a proposal can displace different teachers
                // at different slots. The wanted room is excluded, or it could be offered to the
                // very teacher who has to leave it.
                const int alternative = FindAlternativeRoom(plan, other, s, s, altMask, false, room);
                if (alternative <= 0) {
                    usable = false;
                    break;
                }
                step.Verdraengt = occupant;
                step.Alternative = alternative;
            }
            // The pre-increment fills places 1 to 6 and leaves 0 empty. From a seventh hour on,
            // slots are still tested but get no step.
            if (p.Anzahl < kMaxRoomSteps)
                p.Schritte[++p.Anzahl] = step;
        }
        if (!usable)
            continue;
        proposals.push_back(p);
        // Element 0 counts towards the size, so the loop ends at 101 elements, which are 100
        // proposals.
        if (proposals.size() > kMaxRoomProposals)
            break;
    }
}

// The order within a step matters: the teacher leaves the old rooms, the displaced holder is
// cleared out, the teacher is booked, and only then does the displaced teacher get the
// alternative. Steps without a valid room, slot or teacher are skipped. Steps are carried out as
// found, so apply a proposal to the plan state it was searched on.
void ApplyRoomSolution(tdaten2& plan, const TRaumLoesung& proposal, int undoFlags)
{
    const std::int32_t start = programState().UndoPosition;
    for (std::size_t i = 1; i <= proposal.Anzahl && i <= kMaxRoomSteps; ++i) {
        const TRaumSchritt& step = proposal.Schritte[i];
        const std::size_t slot = static_cast<std::size_t>(step.Slot);
        const std::size_t teacher = static_cast<std::size_t>(step.Lehrer);
        if (step.Raum <= 0 || !plan.isValidSlot(slot) || !plan.teacher(teacher))
            continue;
        const std::size_t room = static_cast<std::size_t>(step.Raum);
        if (GetTeacherRoomCount(plan, teacher, slot) > 0)
            RemoveTeacherRoomsAtSlot(plan, teacher, slot, undoFlags);
        if (step.Verdraengt > 0)
            ClearRoomAtSlot(plan, room, slot, true, undoFlags);
        AssignRoomAtSlot(plan, room, teacher, slot, 0, undoFlags);
        if (step.Verdraengt > 0 && step.Alternative > 0)
            AssignRoomAtSlot(plan, static_cast<std::size_t>(step.Alternative),
                             static_cast<std::size_t>(step.Verdraengt), slot, 0, undoFlags);
    }
    // Joins what was recorded since start into one undo group, unless the flags already ask for
    // closing. An unchanged position is taken to mean that nothing was recorded, so there is no
    // group to end.
    if (undoFlags != 0 && !(undoFlags & kRoomUndoClose) && programState().UndoRing && programState().UndoPosition != start)
        MarkUndoGroupEnd(start);
}

// Unknown numbers turn into empty names. A step into a free room ends in "frei"; one that
// displaces a teacher adds a second arrow with the alternative room, and nothing follows that
// arrow when there is none.
std::string FormatRoomSolution(const tdaten2& plan, const TRaumLoesung& proposal, const std::string& separator)
{
    auto teacherName = [&](std::int32_t t) {
        const TLehrer* l = t > 0 ? plan.teacher(static_cast<std::size_t>(t)) : nullptr;
        return l ? l->Kuerzel.str() : std::string{};
    };
    auto roomName = [&](std::int32_t r) {
        const TRaum* room = r > 0 ? plan.room(static_cast<std::size_t>(r)) : nullptr;
        return room ? room->Kuerzel.str() : std::string{};
    };
    std::string text;
    for (std::size_t i = 1; i <= proposal.Anzahl && i <= kMaxRoomSteps; ++i) {
        const TRaumSchritt& step = proposal.Schritte[i];
        text += teacherName(step.Lehrer) + "  " + FormatSlotShortLabel(plan, static_cast<std::size_t>(step.Slot)) +
                " --> " + roomName(step.Raum) + " ";
        if (step.Verdraengt > 0) {
            text += "   | " + roomName(step.Raum) + " " + teacherName(step.Verdraengt) + " --> ";
            if (step.Alternative > 0)
                text += roomName(step.Alternative) + " ";
        } else {
            text += " frei ";
        }
        text += separator;
    }
    return text;
}

// Collects the blocks from the unchanged plan first and then books them one by one, so a later
// block sees the rooms taken by earlier ones. One roomless hour in a block of two is enough for an
// entry; the room found then covers the whole block, including an hour that already had one.
void SearchDoubleHourRooms(tdaten2& plan, std::vector<std::string>& lines, const TAuswahlMenge& classes)
{
    struct Entry {
        std::size_t teacher, slot;
        int pupils;
    };
    std::vector<Entry> entries;
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t) {
        for (std::size_t s = 1; s <= plan.SlotZahl; ++s) {
            const int u = GetTeacherUnitAt(plan, t, s);
            const TEinheit* e = unitOf(plan, u);
            if (!e || GetTeacherRoomCount(plan, t, s) > 0 || (e->Flags & UnitFlag::WithoutOwnRoom) ||
                e->Fachraumgruppe != 0 || !IsSetMember(e->Klasse, classes))
                continue;
            const SlotRange range = GetCouplingBlockRange(plan, static_cast<std::size_t>(u), s);
            if (range.first == 0 || range.last == range.first || range.last < s)
                continue;
            entries.push_back({t, s, e->Schuelerzahl});
            // Jumps to the end of the block so that its remaining hours are not entered again; the
            // loop's own increment goes on behind it.
            s = range.last;
        }
    }
    // Larger groups first: they have the fewest rooms to choose from.
    for (std::size_t i = 0; i < entries.size(); ++i)
        for (std::size_t j = i + 1; j < entries.size(); ++j)
            if (entries[j].pupils > entries[i].pupils)
                std::swap(entries[i], entries[j]);
    TRaumLoesungArr proposals;
    for (const Entry& entry : entries) {
        // Each booking changes the plan, so room and unit are read again instead of being kept
        // from the collecting phase.
        if (GetTeacherRoomCount(plan, entry.teacher, entry.slot) > 0)
            continue;
        const int u = GetTeacherUnitAt(plan, entry.teacher, entry.slot);
        if (u <= 0)
            continue;
        // Criteria 0 leaves out seats, subject group, fixed room and years, for this lesson as
        // well as for the alternatives of displaced ones.
        SearchUniformRoom(plan, 1, static_cast<std::size_t>(u), entry.slot, 0, proposals);
        if (proposals.size() < 2)
            continue;
        // Proposals come in pool order, so element 1 is the usable room with the lowest number,
        // not the one with the fewest displacements.
        ApplyRoomSolution(plan, proposals[1], 0);
        lines.push_back(FormatRoomSolution(plan, proposals[1], "\n"));
    }
}

namespace {

// An unknown number gives an empty text, as in roomShort, so messages can be put together without
// testing first.
std::string teacherShort(const tdaten2& plan, std::size_t t)
{
    const TLehrer* l = plan.teacher(t);
    return l ? l->Kuerzel.str() : std::string{};
}

std::string roomShort(const tdaten2& plan, std::size_t r)
{
    const TRaum* room = plan.room(r);
    return room ? room->Kuerzel.str() : std::string{};
}

// Moves teacher t at slot s into the home room it uses at the neighbouring slot n, or swaps
// rooms with the teacher holding it at s; true when something changed.
bool moveIntoNeighbourHomeRoom(tdaten2& plan, std::size_t t, std::size_t s, std::size_t n, std::size_t u,
                               std::size_t r, const TAuswahlMenge& classes, std::vector<std::string>& lines)
{
    // The neighbouring slot must have a real unit and a room other than r; otherwise there is
    // nothing to move towards.
    const int v = GetTeacherUnitAt(plan, t, n);
    const TEinheit* ev = unitOf(plan, v);
    const int a = GetTeacherRoom(plan, t, n, 1);
    if (!ev || a <= 0 || static_cast<std::size_t>(a) == r)
        return false;
    const std::size_t room = static_cast<std::size_t>(a);
    // The room must be a home room of the lesson at n, and the class there must also belong to the
    // coupling at s and to the chosen set. Without the link between the couplings, the room at n
    // would say nothing about the classes taught at s.
    if (!IsRoomHomeRoomOfOccupant(plan, room, n) || !DoesRingContainClass(plan, ev->Klasse, u) ||
        !IsSetMember(ev->Klasse, classes))
        return false;
    const int d = occupantAt(plan, room, s);
    if (d == 0) {
        RemoveTeacherRoomsAtSlot(plan, t, s, 0);
        AssignRoomAtSlot(plan, room, t, s, 0, 0);
        lines.push_back((teacherShort(plan, t) + " ").substr(0, 6) + FormatSlotShortLabel(plan, s) + " -->" +
                        roomShort(plan, room));
        return true;
    }
    // A blocked room has no holder to swap with. Nor has one that the teacher already holds at s
    // as a further room besides r.
    if (d < 0 || static_cast<std::size_t>(d) == t || !plan.teacher(static_cast<std::size_t>(d)))
        return false;
    const std::size_t other = static_cast<std::size_t>(d);
    // A teacher who keeps the room over both hours would only trade one break of rooms for another.
    if (GetTeacherRoom(plan, other, s, 1) == GetTeacherRoom(plan, other, n, 1))
        return false;
    SwapRoomsAtSlot(plan, t, other, r, room, s, false);
    lines.push_back(FormatSlotShortLabel(plan, s) + " : " + teacherShort(plan, t) + " " + roomShort(plan, r) +
                    " <-->" + teacherShort(plan, other) + " " + roomShort(plan, room));
    return true;
}

} // namespace

// Changes take effect at once, so a move at one period is visible when the next is looked at, and
// an improved hour can draw the following one into the same room.
void ImproveFollowHourHomeRooms(tdaten2& plan, std::vector<std::string>& lines, const TAuswahlMenge& classes)
{
    bool moved = false;
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t) {
        if (!plan.teacher(t))
            continue;
        for (std::size_t day = 1; day <= plan.TageZahl; ++day) {
            for (int period = 1; period <= plan.StundenProTag; ++period) {
                const std::size_t s = plan.slotAt(day, static_cast<std::size_t>(period));
                if (s == 0)
                    continue;
                const int r = GetTeacherRoom(plan, t, s, 1);
                const int u = GetTeacherUnitAt(plan, t, s);
                const TEinheit* e = unitOf(plan, u);
                // Passes over hours without a room, uncoupled lessons, units with a subject room
                // group, and lessons already in a home room, which a move could only take away.
                if (!e || r <= 0 || CouplingOfUnit(plan, static_cast<std::size_t>(u)) == 0 || e->Fachraumgruppe != 0 ||
                    !IsSetMember(e->Klasse, classes) || IsRoomHomeRoomOfOccupant(plan, static_cast<std::size_t>(r), s))
                    continue;
                // At the last period there is no following hour; 0 keeps the search from reaching
                // beyond the day.
                const std::size_t next =
                    period < plan.StundenProTag ? plan.slotAt(day, static_cast<std::size_t>(period + 1)) : 0;
                const std::size_t previous = period > 1 ? plan.slotAt(day, static_cast<std::size_t>(period - 1)) : 0;
                // After a move the lesson sits in a home room; the other neighbour has nothing to add.
                if (next != 0 && moveIntoNeighbourHomeRoom(plan, t, s, next, static_cast<std::size_t>(u),
                                                           static_cast<std::size_t>(r), classes, lines)) {
                    moved = true;
                    continue;
                }
                // Reached only if the attempt with the following hour changed nothing, so the r
                // and u read above still hold.
                if (previous != 0 && moveIntoNeighbourHomeRoom(plan, t, s, previous, static_cast<std::size_t>(u),
                                                               static_cast<std::size_t>(r), classes, lines))
                    moved = true;
            }
        }
    }
    if (!moved)
        lines.push_back("Keine Verbesserung gefunden!");
}

} // namespace korva
