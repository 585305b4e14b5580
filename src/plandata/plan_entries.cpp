/*
 * Reads and changes the per-slot entries without opening undo records. In class and teacher plans
 * an entry above 0 is a unit standing for its whole coupling, one below 0 a special entry or
 * block, and 0 is free. A class slot names one unit, so further couplings there are looked for in
 * the teachers' plans when the pseudo mark is set. RemoveUnitFromSlot empties a slot along the
 * ring and has RefillClassSlotFromRings bring such a coupling back into view. Fixed marks live in
 * the teachers' FixierteSlots, and their setters all end in setFixed.
 */
#include "plandata/plan_entries.h"

#include "plandata/duty_links.h"
#include "plandata/message_boxes.h"
#include "plandata/predicates.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/slot_access.h"
#include "plandata/teacher_day.h"

namespace korva {

namespace {


// A unit without week types meets every week; otherwise one common bit is enough. Perioden 2
// matches weeks 3 but not weeks 1.
bool weekMatches(const TEinheit& u, std::uint16_t weeks) { return u.Perioden == 0 || (u.Perioden & weeks) != 0; }

// Looks at the whole ring, because the unit entered for a teacher may name another class of the
// same coupling.
bool ringContainsClass(const tdaten2& plan, std::size_t unit, std::size_t klasse)
{
    bool found = false;
    slots::forEachRingUnit(plan, unit, [&](std::size_t, const TEinheit& e) {
        found = e.Klasse == klasse;
        return !found;
    });
    return found;
}

bool isPseudoClass(const tdaten2& plan, std::size_t klasse)
{
    const tkla2* k = plan.schoolClass(klasse);
    return k && (k->Klassenflags & ClassFlag::Pseudo);
}

// The first unit of the entry's ring (from the entry) with the class or teacher and the week
// types; the entry itself when it has no week types.
int unitInWeek(const tdaten2& plan, int entry, std::uint16_t weeks, bool byClass, std::size_t index)
{
    // Free slots and special entries are handed back unchanged, so callers can get a code of 0 or
    // below.
    const TEinheit* e = entry > 0 ? plan.unit(static_cast<std::size_t>(entry)) : nullptr;
    if (!e || e->Perioden == 0)
        return entry;
    // Stays 0 when the coupling has no unit for this class or teacher in the weeks asked for.
    int result = 0;
    slots::forEachRingUnit(plan, static_cast<std::size_t>(entry), [&](std::size_t u, const TEinheit& v) {
        // Lets alternating units share one entry. If unit 12 has Perioden 1 and its ring unit 13
        // has Perioden 2, both for the same class, an entry of 12 asked with weeks 2 gives 13.
        if ((byClass ? v.Klasse : v.Lehrer) == index && weekMatches(v, weeks)) {
            result = static_cast<int>(u);
            return false;
        }
        return true;
    });
    return result;
}

void decrementPlanned(std::uint16_t& count)
{
    if (count > 0)
        --count;
}

// Marks the slot for each teacher of the ring, whatever stands there. It must not demand that the
// coupling is placed, because removal calls it after the entries have been emptied.
void setFixed(tdaten2& plan, std::size_t unit, std::size_t slot, bool fixed)
{
    if (!plan.unit(unit) || slot == 0)
        return;
    slots::forEachRingUnit(plan, unit, [&](std::size_t, const TEinheit& v) {
        if (TLehrer* t = plan.teacher(v.Lehrer))
            AssignSetMember(slot, t->FixierteSlots, fixed);
        return true;
    });
}

void setTeacherLessonFixed(tdaten2& plan, std::size_t teacher, std::size_t slot, bool fixed)
{
    // The teacher's entry leads to the ring, so the lesson is fixed or freed for his colleagues in
    // the coupling too.
    const int entry = slots::teacherEntryValue(plan, teacher, slot);
    if (entry > 0)
        setFixed(plan, static_cast<std::size_t>(entry), slot, fixed);
}

void setClassLessonFixed(tdaten2& plan, std::size_t klasse, std::size_t slot, bool fixed)
{
    if (!plan.schoolClass(klasse) || !plan.isValidSlot(slot))
        return;
    // A double lesson is marked in both of its periods, so that neither half can be moved without
    // the other.
    auto fixWithPartner = [&](std::size_t unit) {
        setFixed(plan, unit, slot, fixed);
        if (const int partner = FindDoubleLessonPartnerSlot(plan, unit, slot, true); partner > 0)
            setFixed(plan, unit, static_cast<std::size_t>(partner), fixed);
    };
    // An ordinary class is served by its single entry, even if that entry is 0 or a special code
    // and nothing is to be marked.
    if (!isPseudoClass(plan, klasse)) {
        const int entry = slots::classEntryValue(plan, klasse, slot);
        if (entry > 0)
            fixWithPartner(static_cast<std::size_t>(entry));
        return;
    }
    // The entry of a pseudo class shows just one of the couplings that may run there, so all
    // teachers are searched. A coupling with three teachers is met three times, which does no harm
    // because setting a mark twice changes nothing.
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t) {
        const int entry = slots::teacherEntryValue(plan, t, slot);
        if (entry > 0 && ringContainsClass(plan, static_cast<std::size_t>(entry), klasse))
            fixWithPartner(static_cast<std::size_t>(entry));
    }
}

} // namespace

// --- reading ---

int GetTeacherUnitAt(const tdaten2& plan, std::size_t teacher, std::size_t slot)
{
    return slots::teacherEntryValue(plan, teacher, slot);
}

int GetTeacherUnitInWeek(const tdaten2& plan, std::size_t teacher, std::size_t slot, std::uint16_t weeks)
{
    if (!plan.teacher(teacher) || !plan.isValidSlot(slot))
        return 0;
    return unitInWeek(plan, slots::teacherEntryValue(plan, teacher, slot), weeks, false, teacher);
}

int GetClassUnitInWeek(const tdaten2& plan, std::size_t klasse, std::size_t slot, std::uint16_t weeks)
{
    if (!plan.schoolClass(klasse) || !plan.isValidSlot(slot))
        return 0;
    const int result = unitInWeek(plan, slots::classEntryValue(plan, klasse, slot), weeks, true, klasse);
    // The teachers' plans are searched only when the class entry gives nothing for these weeks and
    // the mark says that pseudo lessons may stand behind it.
    if (result != 0 || !HasClassPseudoFlagAtSlot(plan, klasse, slot))
        return result;
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t) {
        const int entry = slots::teacherEntryValue(plan, t, slot);
        // The unit entered for the teacher must be a pseudo unit, while the class may belong to
        // any unit of its ring.
        if (entry <= 0 || !IsPseudoUnit(plan, static_cast<std::size_t>(entry)) ||
            !ringContainsClass(plan, static_cast<std::size_t>(entry), klasse))
            continue;
        if (const int hit = unitInWeek(plan, entry, weeks, true, klasse); hit != 0)
            return hit;
    }
    return 0;
}

int GetEntityEntryAtSlot(const tdaten2& plan, std::size_t slot, int kind, std::size_t index)
{
    if (!plan.isValidSlot(slot) || index == 0)
        return 0;
    switch (kind) {
    case 1:
        return slots::classEntryValue(plan, index, slot);
    case 2:
        return slots::teacherEntryValue(plan, index, slot);
    case 3: {
        // For a room the answer is the occupying teacher or a code below 0, not a unit. A caller
        // must not look it up among the units.
        const TRaumbelegung* occ = slots::roomOccupation(plan, index, slot);
        return occ ? occ->Lehrer : 0;
    }
    default:
        return 0;
    }
}

// Special entries do not count as occupied. An empty plan gives 1 and not 0, so the result is a
// usable slot but no proof of a lesson.
int FindFirstOccupiedSlot(const tdaten2& plan, int kind, std::size_t index)
{
    for (std::size_t s = 1; s <= plan.SlotZahl; ++s)
        if (GetEntityEntryAtSlot(plan, s, kind, index) > 0)
            return static_cast<int>(s);
    return 1;
}

bool IsUnitComplete(const tdaten2& plan, std::size_t unit)
{
    const TEinheit* e = plan.unit(unit);
    return e && e->Klasse != 0 && e->Lehrer != 0 && e->Fach != 0;
}

// Judged by the plan of the unit's own teacher alone; the class plan is not asked, since a pseudo
// lesson may be hidden there. Any unit of the coupling in that entry counts. A unit without class,
// teacher or subject is never placed.
bool IsUnitPlacedAt(const tdaten2& plan, std::size_t unit, std::size_t slot)
{
    if (!IsUnitComplete(plan, unit))
        return false;
    const int entry = slots::teacherEntryValue(plan, plan.unit(unit)->Lehrer, slot);
    return entry > 0 && slots::sameCoupling(plan, static_cast<std::size_t>(entry), unit);
}

// Gives 0 when the unit stands nowhere, unlike FindFirstOccupiedSlot.
int FindFirstSlotOfUnit(const tdaten2& plan, std::size_t unit)
{
    if (!plan.unit(unit))
        return 0;
    for (std::size_t s = 1; s <= plan.SlotZahl; ++s)
        if (IsUnitPlacedAt(plan, unit, s))
            return static_cast<int>(s);
    return 0;
}

bool HasClassPseudoFlagAtSlot(const tdaten2& plan, std::size_t klasse, std::size_t slot)
{
    const tkla2* k = plan.schoolClass(klasse);
    const std::uint8_t* f = k ? slots::at(k->Slotflags, slot) : nullptr;
    return f && (*f & kSlotflagPseudo);
}

bool IsPseudoUnitOfClassAtSlot(const tdaten2& plan, std::size_t klasse, std::size_t slot)
{
    if (klasse == 0 || slot == 0)
        return false;
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t) {
        const int entry = slots::teacherEntryValue(plan, t, slot);
        // Compares the class of the entered unit only, without walking its ring, so a class that
        // belongs to another unit of the coupling is not found.
        if (entry > 0 && IsPseudoUnit(plan, static_cast<std::size_t>(entry)) &&
            plan.unit(static_cast<std::size_t>(entry))->Klasse == klasse)
            return true;
    }
    return false;
}

bool HasClassParallelLessonAtSlot(const tdaten2& plan, std::size_t klasse, std::size_t slot)
{
    const int a = slots::classEntryValue(plan, klasse, slot);
    // Without a lesson in the class plan there is nothing to be parallel to, and the answer is
    // false.
    if (a <= 0 || !plan.unit(static_cast<std::size_t>(a)))
        return false;
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t) {
        const int c = slots::teacherEntryValue(plan, t, slot);
        // The other teachers of the class's own coupling also hold lessons here, so the same
        // coupling must be ruled out first.
        if (c > 0 && plan.unit(static_cast<std::size_t>(c)) &&
            !slots::sameCoupling(plan, static_cast<std::size_t>(c), static_cast<std::size_t>(a)) &&
            ringContainsClass(plan, static_cast<std::size_t>(c), klasse))
            return true;
    }
    return false;
}

// --- changing ---

void RemoveUnitFromSlot(tdaten2& plan, std::size_t unit, std::size_t slot)
{
    if (!plan.unit(unit))
        return;
    // Teacher and class are emptied together for one ring unit at a time, so later teachers of the
    // ring still hold the coupling while an earlier class is being refilled.
    slots::forEachRingUnit(plan, unit, [&](std::size_t, TEinheit& r) {
        if (std::int16_t* te = slots::teacherEntry(plan, r.Lehrer, slot);
            te && *te > 0 && slots::sameCoupling(plan, static_cast<std::size_t>(*te), unit)) {
            if (!(r.Flags & UnitFlag::NotCountedForTeacher))
                decrementPlanned(plan.teacher(r.Lehrer)->VerplanteStunden);
            *te = 0;
            RemoveTeacherRoomsAtSlot(plan, r.Lehrer, slot, 0);
        }
        tkla2* k = plan.schoolClass(r.Klasse);
        std::int16_t* ce = k ? slots::at(k->Plan, slot) : nullptr;
        if (!ce)
            return true;
        // Several ring units may share the class. The first of them empties the slot, and the
        // others then find another coupling or nothing.
        if (*ce > 0 && slots::sameCoupling(plan, static_cast<std::size_t>(*ce), unit)) {
            const auto held = static_cast<std::size_t>(*ce);
            if (!(r.Flags & UnitFlag::NotCountedForClass))
                decrementPlanned(k->VerplanteStunden);
            *ce = 0;
            // The teacher's entry is already empty here, so the mark is cleared by the unit.
            UnfixUnitAtSlot(plan, held, slot);
            // The removed unit is passed along so that the refill skips its coupling, which ring
            // teachers not yet visited still have in their plans.
            if ((k->Klassenflags & ClassFlag::Pseudo) || HasClassPseudoFlagAtSlot(plan, r.Klasse, slot))
                RefillClassSlotFromRings(plan, r.Klasse, unit, slot);
        }
        // Tested after the refill, because the mark must stay if the lesson now in the slot is a
        // pseudo unit or has another coupling beside it.
        if ((k->Klassenflags & ClassFlag::Pseudo) || HasClassPseudoFlagAtSlot(plan, r.Klasse, slot)) {
            const int now = *ce;
            const bool keep = (now > 0 && IsPseudoUnit(plan, static_cast<std::size_t>(now))) ||
                              HasClassParallelLessonAtSlot(plan, r.Klasse, slot);
            if (!keep)
                if (std::uint8_t* f = slots::at(k->Slotflags, slot))
                    *f &= static_cast<std::uint8_t>(~kSlotflagPseudo);
        }
        return true;
    });
    // Lowers the count of each ring unit by one, however much of the coupling was found at the
    // slot. Call the removal once per slot the coupling really holds, or the counts fall too far.
    slots::forEachRingUnit(plan, unit, [&](std::size_t, TEinheit& r) {
        if (r.Verplant > 0)
            --r.Verplant;
        return true;
    });
}

void RefillClassSlotFromRings(tdaten2& plan, std::size_t klasse, std::size_t removedUnit, std::size_t slot)
{
    tkla2* k = plan.schoolClass(klasse);
    std::int16_t* ce = k ? slots::at(k->Plan, slot) : nullptr;
    // Writes into an empty slot only, so a caller has to clear the old entry first.
    if (!ce || *ce != 0)
        return;
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t) {
        const int d = slots::teacherEntryValue(plan, t, slot);
        const TEinheit* de = d > 0 ? plan.unit(static_cast<std::size_t>(d)) : nullptr;
        if (!de || slots::sameCoupling(plan, static_cast<std::size_t>(d), removedUnit) ||
            !ringContainsClass(plan, static_cast<std::size_t>(d), klasse))
            continue;
        // The teacher's unit may name another class, so the ring is searched from its successor
        // for one with this class. In a ring 20, 21, 22 where only 22 has the class, a teacher's
        // entry of 20 gives 22. If the walk comes back to d without a hit, d itself is taken.
        std::size_t pick = static_cast<std::size_t>(d);
        slots::forEachRingUnit(plan, de->Ringnachfolger, [&](std::size_t u, const TEinheit& v) {
            if (u == static_cast<std::size_t>(d))
                return false;
            if (v.Klasse == klasse) {
                pick = u;
                return false;
            }
            return true;
        });
        *ce = static_cast<std::int16_t>(pick);
        // The hour follows the unit now shown, matching the one taken off when the previous entry
        // was cleared.
        if (!(plan.unit(pick)->Flags & UnitFlag::NotCountedForClass))
            ++k->VerplanteStunden;
        // The first teacher with a fitting coupling decides; couplings of later teachers stay in
        // their plans only.
        return;
    }
}

void ClearEntityAtSlot(tdaten2& plan, int kind, std::size_t index, std::size_t slot)
{
    // Fixed marks are not asked for here: a fixed lesson is removed like any other, in contrast to
    // ClearPlanEntryWithUndo.
    if (kind == 1) {
        std::int16_t* ce = slots::classEntry(plan, index, slot);
        if (!ce)
            return;
        if (*ce < 0) {
            *ce = 0;
            return;
        }
        // A damaged entry that the removal cannot take out must not hold the loop.
        for (std::size_t guard = 0; *ce > 0; ++guard) {
            // One removal may not be enough, since a slot with pseudo lessons is refilled from the
            // teachers' plans. The loop takes out one coupling after another until the slot is
            // empty.
            const std::int16_t before = *ce;
            RemoveUnitFromSlot(plan, static_cast<std::size_t>(before), slot);
            // An unchanged entry means the removal did not reach it, and more rounds than there
            // are units means the refill is going in circles. Both end by emptying the slot
            // directly.
            if (*ce == before || guard > plan.EinheitenZahl) {
                *ce = 0;
                break;
            }
        }
    } else if (kind == 2) {
        std::int16_t* te = slots::teacherEntry(plan, index, slot);
        if (!te)
            return;
        if (*te < 0) {
            // A special entry may stand for supervision, so the duties at the slot are released
            // along with it.
            ReleaseTeacherDutiesAtSlot(plan, index, slot);
            *te = 0;
            if (GetTeacherRoomCount(plan, index, slot) > 0)
                RemoveTeacherRoomsAtSlot(plan, index, slot, 0);
        } else if (*te > 0) {
            RemoveUnitFromSlot(plan, static_cast<std::size_t>(*te), slot);
        }
    } else if (kind == 3) {
        ClearRoomAtSlot(plan, index, slot, true, 0);
    }
}

bool SetTeacherDayBlock(tdaten2& plan, std::size_t teacher, std::size_t day, int value, bool ask, bool overwriteBlocks)
{
    // Takes only 0 to free the day, -1 to block it and -8 for a free day.
    if (value != 0 && value != -1 && value != -8)
        return false;
    if (!plan.teacher(teacher) || day < 1 || day > kMaxTage)
        return false;
    bool hasLesson = false, hasSpecial = false;
    for (std::size_t p = 1; p <= plan.StundenProTag; ++p) {
        const int e = slots::teacherEntryValue(plan, teacher, plan.slotAt(day, p));
        // A period without a slot says nothing about the day and is passed over.
        if (plan.slotAt(day, p) == 0)
            continue;
        hasLesson |= e > 0;
        hasSpecial |= e < 0;
    }
    const std::string dayName = plan.Tage[day].Name.str();
    // Both questions come before the first write, so a no leaves the day as it was.
    if (ask && value < 0 && hasLesson &&
        !ConfirmYesNo("Es sind am " + dayName + " schon Stunden gesetzt\r\nDennoch restliche Stunden sperren?"))
        return false;
    if (ask && value == 0 && hasSpecial &&
        !ConfirmYesNo("Sollen die am " + dayName + " gesperrten Stunden\r\nfreigegeben werden ?"))
        return false;
    for (std::size_t p = 1; p <= plan.StundenProTag; ++p) {
        std::int16_t* e = slots::teacherEntry(plan, teacher, plan.slotAt(day, p));
        // Lessons are kept whatever the value; only free periods and special entries change.
        if (!e || *e > 0)
            continue;
        // Keeps single blocks when setting and when freeing. With entries 12, -1, 0 and value -8
        // the day becomes 12, -1, -8; with overwriteBlocks it becomes 12, -8, -8.
        if (*e == -1 && !overwriteBlocks)
            continue;
        *e = static_cast<std::int16_t>(value);
    }
    return true;
}

void ClearSlotEntries(const tdaten2& plan, std::vector<std::int16_t>& entries)
{
    // Index 0 is left alone because slots count from 1, and the size test allows a vector shorter
    // than the plan.
    for (std::size_t s = 1; s <= plan.SlotZahl && s < entries.size(); ++s)
        entries[s] = 0;
}

// Chooses the unit that represents the ring in one plan, so the result does not hang on which unit
// happened to be entered. Mode 1 compares units of a class, any other mode those of a teacher; 0
// means that none in the ring belongs to the index.
int PickPreferredRingUnit(const tdaten2& plan, int mode, std::size_t index, std::size_t unit)
{
    int best = 0;
    slots::forEachRingUnit(plan, unit, [&](std::size_t u, const TEinheit& v) {
        if ((mode == 1 ? v.Klasse : v.Lehrer) != index)
            return true;
        if (best == 0) {
            best = static_cast<int>(u);
            return true;
        }
        const TEinheit& b = *plan.unit(static_cast<std::size_t>(best));
        bool better = false;
        if (mode == 1) {
            // A set SupervisedSecond flag outranks subject and teacher; these decide only when
            // both units agree on the flag.
            const bool vFlag = v.Flags & UnitFlag::SupervisedSecond, bFlag = b.Flags & UnitFlag::SupervisedSecond;
            if (vFlag != bFlag)
                better = vFlag;
            else
                better = v.Fach < b.Fach || (v.Fach == b.Fach && v.Lehrer < b.Lehrer);
        } else {
            // The smaller class wins, then the smaller subject: class 3 with subject 5 goes before
            // class 3 with subject 7. Equal units keep the one found first.
            better = v.Klasse < b.Klasse || (v.Klasse == b.Klasse && v.Fach < b.Fach);
        }
        if (better)
            best = static_cast<int>(u);
        return true;
    });
    return best;
}

void NormalizeSlotEntries(tdaten2& plan)
{
    // Swaps an entry only for another unit of the same ring, so the coupling stays where it is;
    // the hour counters are not touched. An entry whose ring has no unit for this class is left as
    // it is.
    for (std::size_t k = 1; k <= plan.KlassenZahl; ++k)
        for (std::size_t s = 1; s <= plan.SlotZahl; ++s)
            if (std::int16_t* e = slots::classEntry(plan, k, s); e && *e > 0)
                if (const int pick = PickPreferredRingUnit(plan, 1, k, static_cast<std::size_t>(*e)); pick != 0)
                    *e = static_cast<std::int16_t>(pick);
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t)
        for (std::size_t s = 1; s <= plan.SlotZahl; ++s)
            if (std::int16_t* e = slots::teacherEntry(plan, t, s); e && *e > 0)
                if (const int pick = PickPreferredRingUnit(plan, 2, t, static_cast<std::size_t>(*e)); pick != 0)
                    *e = static_cast<std::int16_t>(pick);
}

// --- fixed marks ---

void FixUnitAtSlot(tdaten2& plan, std::size_t unit, std::size_t slot) { setFixed(plan, unit, slot, true); }
void UnfixUnitAtSlot(tdaten2& plan, std::size_t unit, std::size_t slot) { setFixed(plan, unit, slot, false); }
void FixTeacherLessonAtSlot(tdaten2& plan, std::size_t teacher, std::size_t slot)
{
    setTeacherLessonFixed(plan, teacher, slot, true);
}
void UnfixTeacherLessonAtSlot(tdaten2& plan, std::size_t teacher, std::size_t slot)
{
    setTeacherLessonFixed(plan, teacher, slot, false);
}
void FixClassLessonAtSlot(tdaten2& plan, std::size_t klasse, std::size_t slot)
{
    setClassLessonFixed(plan, klasse, slot, true);
}
void UnfixClassLessonAtSlot(tdaten2& plan, std::size_t klasse, std::size_t slot)
{
    setClassLessonFixed(plan, klasse, slot, false);
}

void FixClassPlan(tdaten2& plan, std::size_t klasse)
{
    // A double lesson is reached from both of its slots, and the repeated marking changes nothing.
    for (std::size_t s = 1; s <= plan.SlotZahl; ++s)
        FixClassLessonAtSlot(plan, klasse, s);
}
void UnfixClassPlan(tdaten2& plan, std::size_t klasse)
{
    for (std::size_t s = 1; s <= plan.SlotZahl; ++s)
        UnfixClassLessonAtSlot(plan, klasse, s);
}
void FixTeacherPlan(tdaten2& plan, std::size_t teacher)
{
    for (std::size_t s = 1; s <= plan.SlotZahl; ++s)
        FixTeacherLessonAtSlot(plan, teacher, s);
}
void UnfixTeacherPlan(tdaten2& plan, std::size_t teacher)
{
    for (std::size_t s = 1; s <= plan.SlotZahl; ++s)
        UnfixTeacherLessonAtSlot(plan, teacher, s);
}
void UnfixAllLessons(tdaten2& plan)
{
    // Works through the lessons entered for the classes and frees each coupling for all its
    // teachers. A mark at a slot without a lesson is not reached.
    for (std::size_t k = 1; k <= plan.KlassenZahl; ++k)
        UnfixClassPlan(plan, k);
}

bool IsTeacherLessonFixed(const tdaten2& plan, std::size_t teacher, std::size_t slot)
{
    const int entry = slots::teacherEntryValue(plan, teacher, slot);
    // The entry is tested first: a mark counts only together with a lesson, not with a free slot
    // or special entry.
    return entry > 0 && plan.unit(static_cast<std::size_t>(entry)) &&
           IsSetMember(slot, plan.teacher(teacher)->FixierteSlots);
}

bool IsClassLessonFixed(const tdaten2& plan, std::size_t klasse, std::size_t slot)
{
    const int entry = slots::classEntryValue(plan, klasse, slot);
    // A class has no marks of its own, so the answer comes from the teacher of the unit it shows.
    return entry > 0 && IsUnitFixedAtSlot(plan, static_cast<std::size_t>(entry), slot);
}

bool IsUnitFixedAtSlot(const tdaten2& plan, std::size_t unit, std::size_t slot)
{
    if (!plan.unit(unit) || slot == 0 || !IsUnitPlacedAt(plan, unit, slot))
        return false;
    // Reads the mark of the unit's own teacher only; IsRingFixedAtSlot asks the other teachers as
    // well.
    const TLehrer* t = plan.teacher(plan.unit(unit)->Lehrer);
    return t && IsSetMember(slot, t->FixierteSlots);
}

bool IsRingFixedAtSlot(const tdaten2& plan, std::size_t unit, std::size_t slot)
{
    if (!plan.unit(unit) || slot == 0 || !IsUnitPlacedAt(plan, unit, slot))
        return false;
    bool fixed = false;
    slots::forEachRingUnit(plan, unit, [&](std::size_t, const TEinheit& v) {
        const TLehrer* t = plan.teacher(v.Lehrer);
        // One marked teacher fixes the whole ring, so the walk stops at the first. This also finds
        // a mark that the unit's own teacher does not carry.
        fixed = t && IsSetMember(slot, t->FixierteSlots);
        return !fixed;
    });
    return fixed;
}

} // namespace korva
