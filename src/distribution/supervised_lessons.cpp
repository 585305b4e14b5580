/*
 * Adds, removes and converts supervised lessons, where a trainee shares the lessons of a regular
 * teacher. Adding gives the trainee a unit for each of the teacher's units in the coupling,
 * couples them all, links the pairs through Betreut and hands over rooms. Removing gives the rooms
 * back and deletes the trainee's units, while converting only drops the links. Each of the three
 * runs inside a TeacherAssignmentAction: nothing may change before ready() holds, and a return
 * without commit() gives up the whole change.
 */
#include "distribution/supervised_lessons.h"

#include "basedata/couplings.h"
#include "basedata/renumbering.h"
#include "distribution/teacher_assignment.h"
#include "plandata/coupling_rings.h"
#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/message_boxes.h"
#include "plandata/plain_message.h"
#include "plandata/plan_entries.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/tdaten2.h"
#include "plandata/undo_ring.h"
#include "plandata/unit_counts.h"

#include <algorithm>

namespace korva {

namespace {

// Collects the ring's unit numbers before anything is done with them, because callers append or
// unlink units while going through the result.
std::vector<std::size_t> supervisionRingOf(const tdaten2& plan, std::size_t unit)
{
    std::vector<std::size_t> units;
    ForEachRingUnit(plan, unit, [&](std::size_t r) { units.push_back(r); });
    return units;
}

// Gives 0 for a missing unit as well as for one without a teacher, so callers can chain lookups
// and test afterwards.
std::size_t supervisionTeacherOf(const tdaten2& plan, std::size_t unit)
{
    const TEinheit* e = plan.unit(unit);
    return e ? e->Lehrer : 0;
}

std::string supervisionShortName(const tdaten2& plan, std::size_t teacher)
{
    const TLehrer* t = plan.teacher(teacher);
    return t ? std::string(t->Kuerzel.view()) : std::string();
}

// The slots at which the teacher's plan holds a unit of the unit's coupling.
std::vector<std::size_t> couplingSlotsOf(const tdaten2& plan, std::size_t teacher, std::size_t unit)
{
    std::vector<std::size_t> slots;
    for (std::size_t s = 1; s <= plan.SlotZahl; ++s)
        if (const int cell = GetTeacherUnitAt(plan, teacher, s);
            cell > 0 && AreInSameCoupling(plan, static_cast<std::size_t>(cell), unit))
            slots.push_back(s);
    return slots;
}

bool isSupervised(const tdaten2& plan, std::size_t unit)
{
    const TEinheit* e = plan.unit(unit);
    return e && (e->Flags & UnitFlag::SupervisedSecond) != 0;
}

} // namespace

void DropIncompleteLastUnit(tdaten2& plan)
{
    // Only the unit with the highest number is looked at, so no other unit changes its number.
    if (plan.EinheitenZahl > 0 && !IsUnitComplete(plan, plan.EinheitenZahl))
        DeleteLessonUnit(plan, plan.EinheitenZahl, false);
}

std::vector<TeacherUnitLine> ListTeacherUnits(const tdaten2& plan, std::size_t teacher)
{
    std::vector<TeacherUnitLine> lines;
    TAuswahlMenge listedRings;
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u) {
        const TEinheit& e = *plan.unit(u);
        // Teacher 0 gives an empty list; otherwise units without a teacher would count as matches.
        if (e.Lehrer != teacher || teacher == 0 || IsSetMember(u, listedRings))
            continue;
        // Marking the whole ring gives one line per coupling: if the teacher holds units 3 and 7
        // of the same ring, only 3 is listed.
        ForEachRingUnit(plan, u, [&](std::size_t r) { IncludeSetMember(r, listedRings); });
        std::string text = FormatUnitText(plan, static_cast<int>(u));
        const bool supervised = (e.Flags & UnitFlag::SupervisedSecond) != 0;
        const bool supervising = (e.Flags & UnitFlag::SupervisedFirst) != 0;
        if (supervised || supervising) {
            // A unit supervised by ABC ends in " ( <=ABC )", a supervising one in " ( =>ABC )". If
            // both flags are set, the supervised form wins.
            text += supervised ? " ( <=" : " ( =>";
            for (std::size_t p = 1; p <= 4; ++p)
                if (e.Betreut[p] != 0)
                    text += supervisionShortName(plan, supervisionTeacherOf(plan, e.Betreut[p])) + " ";
            text += ")";
        }
        lines.push_back({text, u});
    }
    return lines;
}

bool ConfirmAddSupervisedLesson(tdaten2& plan, std::size_t unit, std::size_t trainee, bool keepRooms)
{
    const TEinheit* e = plan.unit(unit);
    if (!e || !plan.teacher(trainee))
        return false;
    // A supervised unit cannot be supervised lessons' source in turn; the message names the unit
    // it is linked to first.
    if (e->Flags & UnitFlag::SupervisedSecond) {
        ShowPlainMessage(FormatUnitText(plan, static_cast<int>(unit)) + "\r" + "ist selber eine betreute Einheit " +
                         "\r" + "(betreut von " + FormatUnitText(plan, e->Betreut[1]) + " )");
        return false;
    }
    if (!ConfirmYesNo("Zu der Unterrichtseinheit \r" + FormatUnitText(plan, static_cast<int>(unit)) + "\r" +
                      "die Lehrkraft " + GetTeacherFullName(plan, trainee) + "\r" +
                      "als betreuten Unterricht hinzuf\xFCgen?"))
        return false;
    return AddSupervisedLesson(plan, unit, trainee, keepRooms);
}

bool AddSupervisedLesson(tdaten2& plan, std::size_t unit, std::size_t trainee, bool keepRooms)
{
    // The trainee cannot be the unit's own teacher, since the loops below tell the two sides apart
    // by teacher number.
    if (!plan.unit(unit) || !plan.teacher(trainee) || supervisionTeacherOf(plan, unit) == trainee)
        return false;
    TeacherAssignmentAction action(plan);
    if (!action.ready())
        return false;
    DropIncompleteLastUnit(plan);
    // The dropped last unit may have been this very one, so it is looked up again.
    if (!plan.unit(unit))
        return false;
    const std::size_t regular = supervisionTeacherOf(plan, unit);
    TAuswahlMenge toCouple;
    for (std::size_t r : supervisionRingOf(plan, unit)) {
        IncludeSetMember(r, toCouple);
        // Held by value, so its fields stay usable after AppendLessonUnit has changed the plan.
        const TEinheit source = *plan.unit(r);
        // Units of other teachers stay in the coupling but get no counterpart.
        if (source.Lehrer != regular)
            continue;
        // A unit the trainee already has for this class and subject is used instead of a new copy.
        // If it lies in another coupling, that whole ring joins, so none of its partners is left
        // behind.
        if (const std::size_t own = FindNextLessonUnit(plan, trainee, source.Klasse, source.Fach, 1); own != 0) {
            if (!AreInSameCoupling(plan, own, unit))
                for (std::size_t o : supervisionRingOf(plan, own))
                    IncludeSetMember(o, toCouple);
            continue;
        }
        const std::uint16_t n = AppendLessonUnit(plan);
        if (n == 0) {
            // The action puts every copy made so far back.
            ShowPlainMessage("Keine weitere Unterrichtseinheit m\xF6glich");
            return false;
        }
        TEinheit& copy = *plan.unit(n);
        // Class and subject come from the source, and the second pass finds the copy again by
        // them. What ties the source to others is reset: Ringnachfolger = n makes a ring of one,
        // and the links and both supervision flags are cleared so that the copy starts without
        // them.
        copy = source;
        copy.Verplant = 0;
        copy.Ringnachfolger = n;
        copy.Kopplung = 0;
        copy.LehrerBezeichner = "";
        copy.Lehrer = static_cast<std::uint16_t>(trainee);
        copy.Betreut = {};
        copy.Flags = static_cast<std::uint16_t>(copy.Flags & ~(UnitFlag::SupervisedFirst | UnitFlag::SupervisedSecond));
        IncludeSetMember(n, toCouple);
    }
    if (!CoupleUnits(plan, toCouple, false, true, unit)) {
        ShowPlainMessage("Ankopplung unm\xF6glich");
        return false;
    }
    // The ring is read anew and now holds the trainee's units too; the teacher test skips them, so
    // each regular unit is linked once to its counterpart.
    for (std::size_t r : supervisionRingOf(plan, unit)) {
        const TEinheit& source = *plan.unit(r);
        if (source.Lehrer != regular)
            continue;
        const std::size_t l = FindNextLessonUnit(plan, trainee, source.Klasse, source.Fach, 1);
        if (l == 0 || !LinkBetreutUnits(plan, r, l, 256)) {
            // A half-linked coupling would look supervised where it is not: all of it goes back.
            ShowPlainMessage("Fehlschlag!");
            return false;
        }
        plan.unit(l)->Schuelerzahl = source.Schuelerzahl;
        plan.unit(l)->Schuelersumme = source.Schuelersumme;
    }
    for (std::size_t s : couplingSlotsOf(plan, regular, unit)) {
        // Copied because removing a room below changes the teacher's own list during the loop.
        const TRaumliste rooms = plan.teacher(regular)->Raeume[s];
        // At most four rooms are read, from the last to the first: a count of 3 visits 3, 2, 1.
        // Index 0 is not used, so the unsigned counter can end there.
        for (std::size_t i = std::min<std::size_t>(rooms.Anzahl, 4); i >= 1; --i) {
            const std::size_t room = rooms.Raum[i];
            if (room == 0)
                continue;
            AssignRoomAtSlot(plan, room, trainee, s, kRoomModeAdd, 0);
            // With keepRooms both teachers have the room; without it the room passes from the
            // regular teacher to the trainee.
            if (!keepRooms)
                RemoveTeacherRoomAtSlot(plan, regular, s, room, false, 0);
        }
    }
    UpdateCouplingPlacedCount(plan, unit);
    action.commit();
    return true;
}

bool RemoveSupervisedLesson(tdaten2& plan, std::size_t supervised)
{
    // A unit that does not exist fails silently; one that exists but is not supervised gets a
    // message.
    if (!isSupervised(plan, supervised)) {
        if (plan.unit(supervised))
            ShowPlainMessage(FormatUnitText(plan, static_cast<int>(supervised)) + " ist kein betreuter Unterricht!");
        return false;
    }
    TeacherAssignmentAction action(plan);
    if (!action.ready())
        return false;
    const std::size_t trainee = supervisionTeacherOf(plan, supervised);
    const std::size_t supervising = plan.unit(supervised)->Betreut[1];
    const std::size_t regular = supervisionTeacherOf(plan, supervising);
    // Tested only now, which works because a missing supervising unit gave teacher 0 above.
    if (!plan.unit(supervising) || !plan.teacher(regular))
        return false;
    for (std::size_t s : couplingSlotsOf(plan, regular, supervising)) {
        // The list must be copied before the next call clears the trainee's rooms at this slot.
        const TRaumliste rooms = plan.teacher(trainee)->Raeume[s];
        RemoveTeacherRoomsAtSlot(plan, trainee, s, 0);
        for (std::size_t i = 1; i <= std::min<std::size_t>(rooms.Anzahl, 4); ++i) {
            const std::size_t room = rooms.Raum[i];
            // A room the regular teacher still has is not added twice, and none is added once he
            // has four at this slot.
            if (room != 0 && !IsRoomOfTeacherAtSlot(plan, regular, s, room) &&
                GetTeacherRoomCount(plan, regular, s) < 4)
                AssignRoomAtSlot(plan, room, regular, s, kRoomModeAdd, 0);
        }
    }
    std::vector<std::size_t> doomed;
    for (std::size_t r : supervisionRingOf(plan, supervising)) {
        if (supervisionTeacherOf(plan, r) != trainee)
            continue;
        const std::size_t klasse = plan.unit(r)->Klasse;
        for (std::size_t s = 1; s <= plan.SlotZahl; ++s) {
            // The class's cell is handed to another unit of the coupling. This has to happen while
            // r is still in the ring, as the replacement is looked for there.
            if (tkla2* k = plan.schoolClass(klasse); k && k->Plan[s] == static_cast<std::int16_t>(r))
                k->Plan[s] = static_cast<std::int16_t>(FindCoupledUnitOfSameClass(plan, r, trainee));
            if (TLehrer* t = plan.teacher(trainee); t && t->Plan[s] == static_cast<std::int16_t>(r))
                t->Plan[s] = 0;
        }
        doomed.push_back(r);
    }
    // All links and couplings are undone before the first deletion, while every number in doomed
    // still names its unit.
    for (std::size_t r : doomed) {
        UnlinkAllBetreutUnits(plan, r);
        std::size_t remaining = 0;
        DecoupleUnit(plan, r, remaining, 0);
    }
    // Sorting the reversed range puts the highest number first. With 5 and 9 doomed, 9 goes first,
    // so closing the gap it leaves cannot change what 5 stands for.
    std::sort(doomed.rbegin(), doomed.rend());
    for (std::size_t r : doomed)
        DeleteLessonUnit(plan, r, true);
    action.commit();
    return true;
}

bool ConvertSupervisedToIndependent(tdaten2& plan, std::size_t supervised)
{
    if (!isSupervised(plan, supervised))
        return false;
    TeacherAssignmentAction action(plan);
    if (!action.ready())
        return false;
    const std::size_t trainee = supervisionTeacherOf(plan, supervised);
    // Only the link is dropped: the units stay in the coupling and keep their teacher. Going
    // through the ring covers all of the trainee's linked units in it, not just the one passed in.
    for (std::size_t r : supervisionRingOf(plan, supervised))
        if (supervisionTeacherOf(plan, r) == trainee && plan.unit(r)->Betreut[1] != 0)
            UnlinkBetreutUnits(plan, r, plan.unit(r)->Betreut[1]);
    action.commit();
    return true;
}

} // namespace korva
