/*
 * Rebuilds a timetable as it is really held once the substitution entries of one or more days are
 * applied, working on a copy of the plan. Each day takes two passes: the first takes the lessons,
 * special hours, duties and rooms its entries name out of their slots, the second puts the
 * substitutes in, using the lesson unit the first pass reported for the same entry. Both rest on
 * ring operations that split a lesson planned several times into a one-hour unit, cut units out of
 * couplings and join them again. Cells share one code: above 0 a unit, 0 free, kCancelledCell a
 * dropped hour, other negative values a special hour. A separate walk over the days refreshes the
 * unit number stored in each entry.
 */
#include "substdata/substituted_timetable.h"

#include "plandata/coupling_rings.h"
#include "plandata/plan_entries.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/supervision_duties.h"
#include "plandata/tdaten2.h"
#include "plandata/time_wishes.h"
#include "plandata/unit_counts.h"
#include "substdata/day_records.h"
#include "substdata/day_lessons.h"
#include "substdata/subst_context.h"
#include "substdata/timetables.h"

#include <algorithm>
#include <vector>

namespace korva {

namespace {

// Handed on as plain numbers to SetSlotMark and ClearEntityAtSlot, so they must agree with the
// kinds used there.
constexpr int kKindClass = 1, kKindTeacher = 2, kKindRoom = 3;

// A snapshot in ring order, beginning with the unit itself. Callers loop over it while they
// relink, retag or remove the units, which a walk along the live links would not survive.
std::vector<std::size_t> RingOf(const tdaten2& plan, std::size_t unit)
{
    std::vector<std::size_t> ring;
    ForEachRingUnit(plan, unit, [&](std::size_t u) { ring.push_back(u); });
    return ring;
}

// A successor of 0, the unit itself or a number without a unit all count as alone, and so does a
// missing unit.
bool IsAlone(const tdaten2& plan, std::size_t unit)
{
    const TEinheit* e = plan.unit(unit);
    return !e || e->Ringnachfolger == 0 || e->Ringnachfolger == unit || !plan.unit(e->Ringnachfolger);
}

// The unit whose successor is the unit; the unit itself when it is alone.
std::size_t Predecessor(const tdaten2& plan, std::size_t unit)
{
    // The ring starts at the unit, so its last member is the one pointing back to it.
    const std::vector<std::size_t> ring = RingOf(plan, unit);
    return ring.size() < 2 ? unit : ring.back();
}

// Closes the units into a ring in the given order: {4, 7, 9} gives 4 to 7, 7 to 9 and 9 back to 4.
// A single unit becomes its own successor and loses its coupling number, whatever number was
// passed. Every unit in the list must exist.
void LinkRing(tdaten2& plan, const std::vector<std::size_t>& units, std::uint16_t coupling)
{
    for (std::size_t i = 0; i < units.size(); ++i) {
        TEinheit& e = *plan.unit(units[i]);
        e.Ringnachfolger = static_cast<std::uint16_t>(units[(i + 1) % units.size()]);
        e.Kopplung = units.size() > 1 ? coupling : 0;
    }
}

// Slots count from 1, so slot 0, a slot past the table and an unknown class all give nullptr,
// which callers have to test. The teacher and room versions below follow the same rule.
std::int16_t* ClassCell(tdaten2& plan, std::size_t klasse, std::size_t slot)
{
    tkla2* k = plan.schoolClass(klasse);
    return k && slot >= 1 && slot < k->Plan.size() ? &k->Plan[slot] : nullptr;
}

std::int16_t* TeacherCell(tdaten2& plan, std::size_t teacher, std::size_t slot)
{
    TLehrer* t = plan.teacher(teacher);
    return t && slot >= 1 && slot < t->Plan.size() ? &t->Plan[slot] : nullptr;
}

TRaumbelegung* RoomCell(tdaten2& plan, std::size_t room, std::size_t slot)
{
    TRaum* r = plan.room(room);
    return r && slot >= 1 && slot < r->Belegung.size() ? &r->Belegung[slot] : nullptr;
}

// Sets marks but does not clear them. The slot is turned back into its period and day, because
// SetSlotMark addresses cells that way.
void Mark(tdaten2& plan, int kind, std::size_t index, std::size_t slot, bool mark)
{
    if (mark && plan.isValidSlot(slot))
        SetSlotMark(plan, kind, index, plan.SlotStunde[slot], plan.SlotTag[slot], true);
}

// Overwrites the cell whatever it holds, so a lesson has to be taken out first or its unit would
// still count the hour as planned. A room keeps the cancelled value in the teacher field of its
// occupation.
void Cancel(tdaten2& plan, int kind, std::size_t index, std::size_t slot, bool mark)
{
    if (kind == kKindRoom) {
        if (TRaumbelegung* occ = RoomCell(plan, index, slot))
            occ->Lehrer = kCancelledCell;
    } else if (std::int16_t* cell = kind == kKindClass ? ClassCell(plan, index, slot) : TeacherCell(plan, index, slot)) {
        *cell = kCancelledCell;
    }
    Mark(plan, kind, index, slot, mark);
}

// A missing cell is not free, so callers may write through the pointer after a true result.
bool IsFreeOrCancelled(const std::int16_t* cell) { return cell && (*cell == 0 || *cell == kCancelledCell); }

// Searches from the end and adds the subject when it is not there; the new one is then the last,
// hence the count as its number. 0 means it could not be added.
std::size_t FindVertSubject(tdaten2& plan)
{
    for (std::size_t f = plan.FaecherZahl; f >= 1; --f)
        if (const TFach* s = plan.subject(f); s && s->Kuerzel.str() == "Vert")
            return f;
    return AddSubject(plan, "Vert") ? plan.FaecherZahl : 0;
}

// Takes the lesson held in the cell out of the plan for the slot: split off, out of its ring
// (with `onlyUnit` just this unit, else every unit of its teacher) and out of the slot; the
// classes of the removed ring are cancelled. Repeats while the cell still holds a lesson.
std::size_t TakeLessonOut(tdaten2& plan, std::int16_t* cell, std::size_t slot, std::size_t knownUnit, bool onlyUnit,
                          bool mark)
{
    std::size_t firstTaken = 0;
    // One round may not empty the cell, since cutting one unit out of a ring can put another unit
    // of the same teacher into it. The guard limits the rounds to the size of the unit table.
    for (std::size_t guard = 0; cell && *cell > 0 && guard <= plan.EinheitenZahl; ++guard) {
        std::size_t unit = static_cast<std::size_t>(*cell);
        // The cell may name a different part of the coupling than the entry does. In the first
        // round the entry's own unit is preferred, so that the split, the cut and the returned
        // number follow the entry.
        if (guard == 0 && knownUnit != 0 && plan.unit(knownUnit) && AreInSameCoupling(plan, unit, knownUnit))
            unit = knownUnit;
        // Splitting comes first because the cuts below act on every slot of a unit; without it the
        // lesson would vanish from its other hours as well.
        const int split = SplitUnitForSlot(plan, unit, slot);
        if (split < 0)
            return firstTaken; // full tables: the lesson stays as planned
        unit = static_cast<std::size_t>(split);
        // Without a known unit the result stays 0. If the known unit was not in the coupling of
        // the cell, the unit found in the cell is reported instead.
        if (guard == 0 && knownUnit != 0)
            firstTaken = unit;
        if (onlyUnit)
            RemoveUnitFromCouplingRing(plan, unit);
        else
            RemoveTeacherUnitsFromRing(plan, unit);
        // Taken after the cut, so it covers just the detached units. A class that still has a
        // lesson in the slot through the remaining ring has a positive cell and is not cancelled.
        const std::vector<std::size_t> ring = RingOf(plan, unit);
        RemoveUnitFromSlot(plan, unit, slot);
        for (std::size_t u : ring)
            if (const TEinheit* e = plan.unit(u))
                if (std::int16_t* c = ClassCell(plan, e->Klasse, slot); c && *c <= 0)
                    Cancel(plan, kKindClass, e->Klasse, slot, mark);
        if (*cell == static_cast<std::int16_t>(unit))
            *cell = 0; // a damaged ring must not hold the loop
    }
    return firstTaken;
}

// Lessons, free hours and hours already cancelled are left as they are, so a second entry for the
// same teacher and slot changes nothing.
void CancelSpecialHour(tdaten2& plan, std::size_t teacher, std::size_t slot, bool mark)
{
    std::int16_t* cell = TeacherCell(plan, teacher, slot);
    if (cell && *cell < 0 && *cell != kCancelledCell) {
        ClearEntityAtSlot(plan, kKindTeacher, teacher, slot);
        Cancel(plan, kKindTeacher, teacher, slot, mark);
    }
}

// Places the unit for the substitute at the slot: beside a lesson he already has (split off
// and joined into one coupling) or into his free cell; then the room and the classes.
void PlaceForSubstitute(tdaten2& plan, std::size_t unit, std::size_t teacher, std::size_t room, std::size_t slot,
                        bool mark)
{
    std::int16_t* cell = TeacherCell(plan, teacher, slot);
    if (!cell || !plan.unit(unit))
        return;
    if (*cell > 0 && !AreInSameCoupling(plan, static_cast<std::size_t>(*cell), unit)) {
        // His own lesson is split first so that the joint coupling holds for this slot and not for
        // the other hours of that lesson. If the split or the join fails, the room and the classes
        // are left unset too.
        const int own = SplitUnitForSlot(plan, static_cast<std::size_t>(*cell), slot);
        if (own < 0 || !JoinCouplingRings(plan, static_cast<std::size_t>(own), unit))
            return;
    } else if (*cell <= 0) {
        *cell = static_cast<std::int16_t>(unit);
    }
    Mark(plan, kKindTeacher, teacher, slot, mark);
    if (room != 0 && AssignRoomAtSlot(plan, room, teacher, slot, 0, 0) > 0)
        Mark(plan, kKindRoom, room, slot, mark);
    // After a join the ring also contains his own units. Their classes already have positive cells
    // and keep them; the loop fills those without a lesson.
    for (std::size_t u : RingOf(plan, unit)) {
        const TEinheit* e = plan.unit(u);
        if (std::int16_t* c = e ? ClassCell(plan, e->Klasse, slot) : nullptr; c && *c <= 0) {
            *c = static_cast<std::int16_t>(u);
            Mark(plan, kKindClass, e->Klasse, slot, mark);
        }
    }
}

// Returns the unit the entry's lesson was split into, 0 when it named none or nothing was split.
std::size_t RemovalPass(tdaten2& plan, const TTagesplan& day, const TVertretungseintrag& e, bool mark)
{
    if (e.isAbsence()) {
        if (e.has(EntryFlag::WholeSchool))
            return 0;
        // Bit p of the mask stands for period p and bit 0 is not used: a mask of 12 means periods
        // 2 and 3. The limit of 31 keeps the shift within a 32-bit value.
        for (std::size_t p = 1; p < 32 && p <= kMaxStunden; ++p) {
            if (!(e.Stundenmaske >> p & 1u))
                continue;
            const std::size_t slot = plan.slotAt(day.Wochentag, p);
            if (slot == 0)
                continue;
            if (e.Klasse != 0) {
                if (std::int16_t* c = ClassCell(plan, e.Klasse, slot); c && *c < 0 && *c != kCancelledCell)
                    Cancel(plan, kKindClass, e.Klasse, slot, mark);
                // The class cell names one unit, yet several teachers may hold parts of the class
                // in the same slot, so all teacher cells are searched for a unit of this class.
                for (std::size_t t = 1; t <= plan.LehrerZahl; ++t) {
                    std::int16_t* tc = TeacherCell(plan, t, slot);
                    if (!tc || *tc <= 0)
                        continue;
                    const std::size_t own = FindCouplingUnit(plan, e.Klasse, t, static_cast<std::size_t>(*tc));
                    if (own == 0)
                        continue;
                    const int split = SplitUnitForSlot(plan, own, slot);
                    if (split < 0)
                        continue;
                    const auto u = static_cast<std::size_t>(split);
                    // Cuts the absent class alone out of the coupling. The teacher counts as
                    // cancelled only if his cell ends up empty; with other classes left in the
                    // ring he goes on teaching.
                    RemoveUnitFromCouplingRing(plan, u);
                    RemoveUnitFromSlot(plan, u, slot);
                    if (*tc == 0)
                        Cancel(plan, kKindTeacher, t, slot, mark);
                }
            }
            // An absent teacher loses special hours and supervision duties here. His lessons stay,
            // and come out through the entries that name him for a slot.
            if (e.Lehrer != 0) {
                CancelSpecialHour(plan, e.Lehrer, slot, mark);
                for (std::size_t d = 1; d <= plan.AufsichtenZahl; ++d)
                    if (plan.Aufsichten[d].Lehrer == e.Lehrer && plan.Aufsichten[d].Slot == slot)
                        UnassignSupervision(plan, d);
            }
            if (e.Raum != 0) {
                if (TRaumbelegung* occ = RoomCell(plan, e.Raum, slot); occ && occ->Lehrer != 0) {
                    ClearRoomAtSlot(plan, e.Raum, slot, true, 0);
                    Cancel(plan, kKindRoom, e.Raum, slot, mark);
                }
            }
        }
        return 0;
    }
    if (e.Slot == 0 || !plan.isValidSlot(e.Slot))
        return 0;
    const std::size_t slot = e.Slot;
    if (e.has(EntryFlag::Supervision)) {
        // In a supervision entry the class field holds the number of the duty. It is released only
        // while the absent teacher still has it, so a duty that has passed to someone else is
        // kept.
        if (e.Lehrer != 0 && e.Klasse >= 1 && e.Klasse <= plan.AufsichtenZahl && plan.Aufsichten[e.Klasse].Lehrer == e.Lehrer)
            UnassignSupervision(plan, e.Klasse);
        return 0;
    }
    if (e.has(EntryFlag::SpecialHour)) {
        if (e.Lehrer != 0)
            CancelSpecialHour(plan, e.Lehrer, slot, mark);
        return 0;
    }
    std::size_t taken = 0;
    const bool onlyUnit = e.has(EntryFlag::SplitLesson);
    // The teacher leads: the class cell is used only when the entry names no teacher.
    if (e.Lehrer != 0) {
        CancelSpecialHour(plan, e.Lehrer, slot, mark);
        std::int16_t* cell = TeacherCell(plan, e.Lehrer, slot);
        if (cell && *cell > 0) {
            taken = TakeLessonOut(plan, cell, slot, e.Einheit, onlyUnit, mark);
            // Still occupied means the lesson could not be split off and stays as planned, so the
            // hour must not be shown as cancelled.
            if (*cell == 0)
                Cancel(plan, kKindTeacher, e.Lehrer, slot, mark);
        }
    } else if (e.Klasse != 0) {
        std::int16_t* cell = ClassCell(plan, e.Klasse, slot);
        if (cell && *cell > 0) {
            taken = TakeLessonOut(plan, cell, slot, e.Einheit, onlyUnit, mark);
            if (*cell == 0)
                Cancel(plan, kKindClass, e.Klasse, slot, mark);
        }
    }
    if (e.Raum != 0) {
        if (TRaumbelegung* occ = RoomCell(plan, e.Raum, slot); occ && occ->Lehrer > 0) {
            ClearRoomAtSlot(plan, e.Raum, slot, true, 0);
            // The occupation is read again after clearing, and the room is cancelled only if it
            // really became empty.
            if (occ->Lehrer == 0)
                Cancel(plan, kKindRoom, e.Raum, slot, mark);
        }
    }
    return taken;
}

// `lessonUnit` is the entry's lesson unit as the removal left it (split off for the slot).
void AdditionPass(tdaten2& plan, const TVertretungseintrag& e, std::size_t lessonUnit, bool mark,
                  std::size_t& vertSubject)
{
    const std::size_t t = e.Vertreter;
    if (e.isAbsence() || t == 0 || !plan.teacher(t) || e.Slot == 0 || !plan.isValidSlot(e.Slot))
        return;
    const std::size_t slot = e.Slot;
    if (e.has(EntryFlag::SpecialHour)) {
        std::int16_t* cell = TeacherCell(plan, t, slot);
        // In a special-hour entry the class field holds the number of the special hour, stored
        // negated: number 3 becomes -3. A lesson or another special hour in the cell is not
        // overwritten.
        if (IsFreeOrCancelled(cell) && e.Klasse >= 1 && e.Klasse <= kMaxSonderstunden) {
            *cell = static_cast<std::int16_t>(-static_cast<int>(e.Klasse));
            Mark(plan, kKindTeacher, t, slot, mark);
        }
        if (e.Vertretungsraum != 0 && AssignRoomAtSlot(plan, e.Vertretungsraum, t, slot, 0, 0) > 0)
            Mark(plan, kKindRoom, e.Vertretungsraum, slot, mark);
        return;
    }
    if (e.has(EntryFlag::Supervision)) {
        if (e.Klasse >= 1 && e.Klasse <= plan.AufsichtenZahl)
            AssignSupervision(plan, e.Klasse, t);
        return;
    }
    if (lessonUnit != 0 && plan.unit(lessonUnit)) {
        // Every unit of the ring passes to the substitute, so all classes of the lesson follow
        // him. The subject changes only if the entry names an existing one.
        for (std::size_t u : RingOf(plan, lessonUnit)) {
            TEinheit& unit = *plan.unit(u);
            unit.Lehrer = static_cast<std::uint16_t>(t);
            if (e.Fach != 0 && plan.subject(e.Fach))
                unit.Fach = e.Fach;
        }
        PlaceForSubstitute(plan, lessonUnit, t, e.Vertretungsraum, slot, mark);
        return;
    }
    // With no lesson to take over, a one-hour unit is made up for the class; without a class or
    // room in the unit table nothing is added.
    if (e.Klasse == 0 || !plan.schoolClass(e.Klasse) || plan.EinheitenZahl >= kMaxEinheiten)
        return;
    // The number is handed back through the reference, so the subject is looked up once for all
    // entries of the day.
    if (vertSubject == 0)
        vertSubject = FindVertSubject(plan);
    const std::uint16_t n = AppendLessonUnit(plan);
    if (n == 0)
        return;
    TEinheit& unit = *plan.unit(n);
    unit.Lehrer = static_cast<std::uint16_t>(t);
    unit.Fach = static_cast<std::uint16_t>(e.Fach != 0 && plan.subject(e.Fach) ? e.Fach : vertSubject);
    unit.Klasse = e.Klasse;
    // One hour, planned once: SplitUnitForSlot then returns this unit as it is instead of copying
    // it.
    unit.Wochenstunden = 1;
    unit.Verplant = 1;
    unit.Flags = UnitFlag::Pseudo;
    unit.Ringnachfolger = n;
    std::int16_t* classCell = ClassCell(plan, e.Klasse, slot);
    // Must be read before the placement, which fills the class cell itself. The write afterwards
    // matters when the placement stopped early, as the class still shows its substitution then.
    const bool classFree = IsFreeOrCancelled(classCell);
    PlaceForSubstitute(plan, n, t, e.Vertretungsraum, slot, mark);
    if (classFree && classCell) {
        *classCell = static_cast<std::int16_t>(n);
        Mark(plan, kKindClass, e.Klasse, slot, mark);
    }
}

} // namespace

// The first such unit in ring order after the given one, or 0. It can take over the teacher's cell
// when the given unit leaves the ring.
std::size_t FindOtherUnitOfTeacherInRing(const tdaten2& plan, std::size_t unit)
{
    const TEinheit* e = plan.unit(unit);
    if (!e)
        return 0;
    for (std::size_t u : RingOf(plan, unit))
        if (u != unit && plan.unit(u)->Lehrer == e->Lehrer)
            return u;
    return 0;
}

// Finds who still teaches the class when the unit leaves the ring: the first other unit with the
// same class whose teacher is not the one passed in, or 0.
std::size_t FindUnitOfOtherTeacherWithSameClass(const tdaten2& plan, std::size_t unit, std::size_t teacher)
{
    const TEinheit* e = plan.unit(unit);
    if (!e)
        return 0;
    for (std::size_t u : RingOf(plan, unit)) {
        const TEinheit& r = *plan.unit(u);
        if (u != unit && r.Klasse == e->Klasse && r.Lehrer != teacher)
            return u;
    }
    return 0;
}

// Gives the slot a unit of its own and returns its number; a unit planned less than twice is
// returned unchanged, and -1 means it is missing or the tables are full. Example: units 4 and 7
// are coupled, each with 3 hours planned 3 times. Copies 20 and 21 get 1 and 1, the originals drop
// to 2 and 2, the cells of the slot change from 4 to 20 and from 7 to 21, and splitting 4 returns
// 20.
int SplitUnitForSlot(tdaten2& plan, std::size_t unit, std::size_t slot)
{
    const TEinheit* first = plan.unit(unit);
    if (!first)
        return -1;
    if (first->Verplant < 2)
        return static_cast<int>(unit);
    const std::vector<std::size_t> ring = RingOf(plan, unit);
    const std::size_t n = ring.size();
    // Room for the whole ring is tested before anything is written, as a ring copied halfway would
    // leave the hour counts wrong. Exactly filling the unit table is still allowed; a new coupling
    // is needed only for two or more units.
    if (plan.EinheitenZahl + n >= kMaxEinheiten + 1 || (n > 1 && plan.KopplungenZahl >= kMaxKopplungen))
        return -1;
    std::uint16_t coupling = 0;
    if (n > 1 && !AddCoupling(plan, coupling))
        return -1;
    std::vector<std::size_t> copies;
    for (std::size_t old : ring) {
        const std::uint16_t c = AppendLessonUnit(plan);
        if (c == 0)
            break; // cannot happen after the capacity test above
        TEinheit& copy = *plan.unit(c);
        TEinheit& original = *plan.unit(old);
        copy = original;
        copy.Wochenstunden = 1;
        copy.Verplant = 1;
        // A supervised-lesson partner knows only the original; the copy stands alone.
        copy.Betreut = {};
        copy.Flags = static_cast<std::uint16_t>(copy.Flags & ~(UnitFlag::SupervisedFirst | UnitFlag::SupervisedSecond));
        if (original.Wochenstunden > 0)
            --original.Wochenstunden;
        if (original.Verplant > 0)
            --original.Verplant;
        copies.push_back(c);
        // A cell moves to the copy only if it names the original; where it shows another unit of
        // the ring, that unit's own copy replaces it.
        if (std::int16_t* t = TeacherCell(plan, copy.Lehrer, slot); t && *t == static_cast<std::int16_t>(old))
            *t = static_cast<std::int16_t>(c);
        if (std::int16_t* k = ClassCell(plan, copy.Klasse, slot); k && *k == static_cast<std::int16_t>(old))
            *k = static_cast<std::int16_t>(c);
    }
    LinkRing(plan, copies, coupling);
    if (n > 1)
        AssignGeneratedCouplingName(plan, 1, coupling, copies.front());
    // The ring began with the requested unit, so the first copy is its counterpart.
    return static_cast<int>(copies.front());
}

// Merges two rings under one number: that of a, else that of b, else a new one. With couplings 3
// and 5 the result is 3 and 5 is deleted; with none and 5 it is 5 and nothing is deleted. Units
// already together count as success; false means a missing unit or no free coupling.
bool JoinCouplingRings(tdaten2& plan, std::size_t a, std::size_t b)
{
    if (!plan.unit(a) || !plan.unit(b))
        return false;
    if (AreInSameCoupling(plan, a, b))
        return true;
    const std::uint16_t ca = CouplingOfUnit(plan, a), cb = CouplingOfUnit(plan, b);
    std::uint16_t number = ca != 0 ? ca : cb;
    if (number == 0 && !AddCoupling(plan, number))
        return false;
    std::vector<std::size_t> ring = RingOf(plan, a);
    const std::vector<std::size_t> other = RingOf(plan, b);
    // Splicing the two rings keeps each ring's order: a's ring, then b's.
    ring.insert(ring.end(), other.begin(), other.end());
    LinkRing(plan, ring, number);
    // Deleted after relinking, when no unit of the joined ring carries the old number any more.
    if (cb != 0 && cb != number)
        DeleteCoupling(plan, cb);
    return true;
}

// Cuts one unit out and hands its cells to those who stay: the teacher's cell to another unit of
// his, the class cell to another teacher's unit of the same class. It acts on all slots of the
// unit, so callers who mean one slot split first. If nobody can take over, the unit keeps its
// cells and simply stands alone.
void RemoveUnitFromCouplingRing(tdaten2& plan, std::size_t unit)
{
    TEinheit* e = plan.unit(unit);
    if (!e || IsAlone(plan, unit))
        return;
    const std::size_t teacher = e->Lehrer, klasse = e->Klasse;
    const std::size_t c = FindUnitOfOtherTeacherWithSameClass(plan, unit, teacher);
    const std::size_t d = FindOtherUnitOfTeacherInRing(plan, unit);
    const bool pseudo = (e->Flags & UnitFlag::Pseudo) != 0;
    // A Pseudo unit does not give way merely because another teacher has the class; it needs a
    // second unit of its own teacher in the ring.
    if (d != 0 || (c != 0 && !pseudo)) {
        for (std::size_t s = 1; s <= plan.SlotZahl; ++s) {
            if (std::int16_t* t = TeacherCell(plan, teacher, s); t && *t == static_cast<std::int16_t>(unit)) {
                // Without a second unit the teacher is free afterwards, so the unit is unfixed and
                // his rooms are released while his cell still names it.
                if (d == 0) {
                    UnfixUnitAtSlot(plan, unit, s);
                    RemoveTeacherRoomsAtSlot(plan, teacher, s, 0);
                }
                *t = static_cast<std::int16_t>(d);
            }
            if (std::int16_t* k = ClassCell(plan, klasse, s); k && *k == static_cast<std::int16_t>(unit)) {
                *k = static_cast<std::int16_t>(c);
                // No other teacher of this ring has the class, so a unit for the cell is looked
                // for by the refill.
                if (c == 0)
                    RefillClassSlotFromRings(plan, klasse, unit, s);
            }
        }
    }
    UnlinkAllBetreutUnits(plan, unit);
    // Has to be found while the unit is still linked, as it is read from the ring.
    const std::size_t before = Predecessor(plan, unit);
    const std::uint16_t coupling = e->Kopplung;
    plan.unit(before)->Ringnachfolger = e->Ringnachfolger;
    e->Ringnachfolger = static_cast<std::uint16_t>(unit);
    e->Kopplung = 0;
    // A ring of two leaves one unit behind, and its coupling goes with it: from 4 and 7, removing
    // 7 makes 4 its own successor with coupling 0.
    if (IsAlone(plan, before)) {
        plan.unit(before)->Kopplung = 0;
        plan.unit(before)->Ringnachfolger = static_cast<std::uint16_t>(before);
        if (coupling != 0)
            DeleteCoupling(plan, coupling);
    }
    // Shared-teacher pupil sums changed on both sides of the cut.
    UpdateCouplingPupilSums(plan, unit);
    UpdateCouplingPupilSums(plan, before);
}

// Divides the ring in two, this teacher's units and the rest, without touching any cell. His part
// keeps the old coupling number; the rest gets a new one if it has two or more units. Nothing
// happens when the whole ring is his or no coupling number is free. A single unit of his goes the
// ordinary way, which does move cells.
void RemoveTeacherUnitsFromRing(tdaten2& plan, std::size_t unit)
{
    const TEinheit* e = plan.unit(unit);
    if (!e || IsAlone(plan, unit))
        return;
    const std::size_t teacher = e->Lehrer;
    std::vector<std::size_t> own, rest;
    for (std::size_t u : RingOf(plan, unit))
        (plan.unit(u)->Lehrer == teacher ? own : rest).push_back(u);
    if (rest.empty())
        return;
    if (own.size() == 1) {
        RemoveUnitFromCouplingRing(plan, unit);
        return;
    }
    const std::uint16_t coupling = e->Kopplung;
    std::uint16_t number = 0;
    if (rest.size() > 1 && !AddCoupling(plan, number))
        return;
    for (std::size_t u : own) {
        // The flag also makes a later cut of such a unit leave its cells alone, unless its teacher
        // has another unit in the ring.
        plan.unit(u)->Flags |= UnitFlag::Pseudo;
        UnlinkAllBetreutUnits(plan, u);
    }
    LinkRing(plan, own, coupling);
    LinkRing(plan, rest, number);
    UpdateCouplingPupilSums(plan, own.front());
    UpdateCouplingPupilSums(plan, rest.front());
}

void ApplyDayToTimetable(const SubstContext& ctx, tdaten2& copy, const TTagesplan& day, bool mark)
{
    (void)ctx;
    if (day.Wochentag < 1 || day.Wochentag > copy.TageZahl)
        return;
    const std::size_t count = std::min<std::size_t>(day.EintragZahl, day.Eintraege.empty() ? 0 : day.Eintraege.size() - 1);
    std::vector<std::size_t> lessonUnits(count + 1, 0);
    // All removals run before the first addition. A substitute may be freed by a later entry of
    // the same day; if he were placed earlier, his dropped lesson would be coupled with the new
    // one.
    for (std::size_t i = 1; i <= count; ++i) {
        const TVertretungseintrag& e = day.Eintraege[i];
        const std::size_t taken = RemovalPass(copy, day, e, mark);
        // The unit split off for the slot comes first, then the one stored in the entry if it
        // exists. With 0 the addition makes up a unit for the class.
        lessonUnits[i] = taken != 0 ? taken : (copy.unit(e.Einheit) ? e.Einheit : 0);
    }
    std::size_t vertSubject = 0;
    for (std::size_t i = 1; i <= count; ++i)
        AdditionPass(copy, day.Eintraege[i], lessonUnits[i], mark, vertSubject);
}

namespace {

// Visits the school days from first to last in date order; if first is not a school day, the walk
// starts at the next one.
template <class Visit>
void ForEachSchoolDay(SubstContext& ctx, const tdaten2& plan, std::int32_t first, std::int32_t last, Visit&& visit)
{
    std::int32_t date = first;
    if (!IsSchoolDayOfPlan(ctx, plan, date))
        NextSchoolDay(ctx, plan, date);
    while (date <= last && date > ctx.PlanZahlGrenze()) {
        visit(date);
        const std::int32_t before = date;
        NextSchoolDay(ctx, plan, date);
        // Ends the walk when no later school day is found, which would otherwise repeat the same
        // date forever.
        if (date <= before)
            break;
    }
}

} // namespace

// The source plan stays untouched and the caller owns the copy; nullptr means the timetable is
// missing or could not be copied. All days go into the same copy, so each starts from what the
// earlier ones left. Days without a record are skipped, and with last before first the result is
// the plain copy.
std::unique_ptr<tdaten2> BuildSubstitutedTimetable(SubstContext& ctx, std::size_t timetable, std::int32_t first,
                                                   bool mark, std::int32_t last)
{
    const tdaten2* source = ctx.planOf(timetable);
    if (!source)
        return nullptr;
    auto copy = std::make_unique<tdaten2>();
    InitPlanData(*copy);
    if (!CopyPlanData(*source, *copy))
        return nullptr;
    ForEachSchoolDay(ctx, *source, first, last, [&](std::int32_t date) {
        DayHandle day = GetDayPlan(ctx, date);
        if (day)
            ApplyDayToTimetable(ctx, *copy, *day, mark);
    });
    return copy;
}

// Overwrites the unit number of every entry in the range with a fresh search, also with 0 when
// none is found. The removal and addition of entries rely on this number to pick the right part of
// a coupling.
void ResolveEntryLessonUnits(SubstContext& ctx, std::size_t timetable, std::int32_t first, std::int32_t last)
{
    const tdaten2* plan = ctx.planOf(timetable);
    if (!plan)
        return;
    ForEachSchoolDay(ctx, *plan, first, last, [&](std::int32_t date) {
        DayHandle day = GetDayPlan(ctx, date);
        if (!day || !day->Plan)
            return;
        for (std::size_t i = 1; i <= day->EintragZahl; ++i) {
            TVertretungseintrag& e = day->entry(i);
            std::size_t unit = FindEntryLessonUnit(ctx, *day, i);
            // An entry of this kind keeps the unit only if its class and teacher really meet in
            // that coupling.
            if (e.kind() == EntryKind::Schulaufgabe && unit != 0 &&
                !IsTeacherClassInCoupling(*day->Plan, e.Klasse, e.Lehrer, unit))
                unit = 0;
            e.Einheit = static_cast<std::uint16_t>(unit);
        }
        day.markChanged();
    });
}

} // namespace korva
