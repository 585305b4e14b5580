/*
 * Answers whether teachers, rooms and classes are present or free in a slot of a day record, and
 * builds larger decisions on those answers: whether a lesson can be dropped, which lesson a
 * teacher was freed from, and where a lesson could be held instead. The tests scan the record's
 * entries, numbered from 1, so 0 can mean "none" for entries, slots and teachers. Absences are
 * judged through DoesAbsenceCoverSlot; IsClassFreeAtSlot feeds the edge-of-day test, which in turn
 * feeds cancellation and the stepping search. The date helpers compare dates for permanent plans
 * and let entries of dated records pass. Nothing is remembered between calls; searches that visit
 * other days hold the fetched record in a handle while reading it.
 */
#include "substdata/presence_tests.h"

#include "plandata/coupling_rings.h"
#include "plandata/plan_entries.h"
#include "plandata/predicates.h"
#include "plandata/tdaten2.h"
#include "substdata/day_records.h"
#include "substdata/day_lessons.h"
#include "substdata/subst_context.h"
#include "substdata/timetables.h"

#include <algorithm>
#include <string>
#include <vector>

namespace korva {
namespace {

// An entry with none of these bits is a plain lesson change. findSubstitution masks with this set
// and then compares for equality, so an entry carrying two of the bits qualifies as neither a
// special hour nor a duty.
constexpr std::uint32_t kNotPlainLesson =
    EntryFlag::Absence | EntryFlag::Supervision | EntryFlag::SpecialHour | EntryFlag::Excluded; // 0xA880

// A slot above kMaxSlots gives period 0 instead of an access beyond the table; callers can treat 0
// as "no period".
std::size_t slotPeriodOf(const tdaten2& plan, std::size_t slot)
{
    return slot <= kMaxSlots ? plan.SlotStunde[slot] : 0;
}
std::size_t slotDayOf(const tdaten2& plan, std::size_t slot) { return slot <= kMaxSlots ? plan.SlotTag[slot] : 0; }

// Excluded absences stay in the record but must not take anybody away, so the scans here ask this
// instead of isAbsence() alone.
bool isRealAbsence(const TVertretungseintrag& e) { return e.isAbsence() && !e.has(EntryFlag::Excluded); }

// Non-absence entries of a permanent plan belong to the asked dates when their own dates are
// the same; the tests that say so take overlapping dates instead.
bool sameDates(const SubstContext& ctx, const TTagesplan& day, const TVertretungseintrag& e, std::int32_t from,
               std::int32_t to)
{
    return !IsPermanentPlan(ctx, day) || (e.VonDatum == from && e.BisDatum == to);
}
bool overlappingDates(const SubstContext& ctx, const TTagesplan& day, const TVertretungseintrag& e,
                      std::int32_t from, std::int32_t to)
{
    return !IsPermanentPlan(ctx, day) || !AreRangesDisjoint(e.VonDatum, e.BisDatum, from, to);
}

// For a supervision entry the Klasse field is read as a 1-based index into the plan's duties, not
// as a class. The range check has to come first because it guards that access.
bool isDutyDuringPeriod(const tdaten2& plan, const TVertretungseintrag& e)
{
    return e.Klasse >= 1 && e.Klasse <= plan.AufsichtenZahl && plan.Aufsichten[e.Klasse].Lage == 1;
}

// The substitution search of the teacher and of the room: plain lessons, special hours and duties
// during the period; "zusammen mit" entries only as the last resort.
template <class Match>
std::size_t findSubstitution(const SubstContext& ctx, const TTagesplan& day, std::size_t slot, std::int32_t from,
                             std::int32_t to, bool withSpecial, Match match)
{
    // isDutyDuringPeriod dereferences the plan below, so a record without one ends here with
    // "nothing found".
    if (!day.Plan)
        return 0;
    std::size_t together = 0;
    for (std::size_t i = 1; i <= day.EintragZahl; ++i) {
        const TVertretungseintrag& e = day.Eintraege[i];
        if (e.Slot != slot || !match(e) || !overlappingDates(ctx, day, e, from, to))
            continue;
        // Reduces the flags to the deciding bits; other flags, such as Marked or Swap, do not
        // influence whether the entry qualifies.
        const std::uint32_t f = e.Flags & kNotPlainLesson;
        const bool qualifies = f == 0 || (withSpecial && f == EntryFlag::SpecialHour) ||
                               (withSpecial && f == EntryFlag::Supervision && isDutyDuringPeriod(*day.Plan, e));
        if (!qualifies)
            continue;
        // An entry of this kind is remembered and the scan goes on, because a later ordinary entry
        // takes precedence. If entries 3 and 8 are of this kind and 5 is ordinary, the result is
        // 5; without entry 5 it is 8, the last one remembered.
        if (e.kind() == EntryKind::ZusammenMit) {
            together = i;
            continue;
        }
        return i;
    }
    return together;
}

bool hasClassLessonAt(const SubstContext& ctx, const TTagesplan& day, std::size_t klasse, std::size_t slot)
{
    return FindClassLessonInSlot(ctx, day, klasse, slot) > 0;
}

// Slot numbers run on from one weekday to the next, so slot + 1 may already be another day. Both
// numbers must be valid before their days are compared; this also rejects a neighbour beyond the
// last slot.
bool sameDaySlot(const tdaten2& plan, std::size_t slot, std::size_t other)
{
    return plan.isValidSlot(slot) && plan.isValidSlot(other) && slotDayOf(plan, slot) == slotDayOf(plan, other);
}

} // namespace

// Decides in two different ways. In a permanent plan the absence applies to the whole date range,
// so the slot is not looked at, and absences of the whole school never count. In a dated record
// the date arguments are ignored and the absence's period mask decides for the slot's period.
bool DoesAbsenceCoverSlot(const SubstContext& ctx, const TTagesplan& day, const TVertretungseintrag& a,
                          std::size_t slot, std::int32_t from, std::int32_t to)
{
    if (!isRealAbsence(a) || !day.Plan)
        return false;
    if (IsPermanentPlan(ctx, day))
        return !a.has(EntryFlag::WholeSchool) && !AreRangesDisjoint(a.VonDatum, a.BisDatum, from, to);
    return IsMaskedPeriodOnDay(day, slotPeriodOf(*day.Plan, slot), a.Stundenmaske);
}

// --- presence ---

bool IsTeacherPresentInSlot(const SubstContext& ctx, const TTagesplan& day, std::size_t teacher, std::size_t slot,
                            std::int32_t from, std::int32_t to)
{
    // The entries are replayed in order and the last one that applies wins. An absence in entry 2
    // makes the teacher absent, a substitution by him in entry 6 makes him present again, and a
    // further absence in entry 9 would take him away once more. Reordering entries can therefore
    // change the answer.
    bool present = true;
    for (std::size_t i = 1; i <= day.EintragZahl; ++i) {
        const TVertretungseintrag& e = day.Eintraege[i];
        if (isRealAbsence(e)) {
            // An absence of the whole school also takes the teacher away, except in class absence
            // mode 3.
            const bool names = e.Lehrer == teacher || (e.has(EntryFlag::WholeSchool) && e.classAbsenceMode() != 3);
            if (names && DoesAbsenceCoverSlot(ctx, day, e, slot, from, to))
                present = false;
        } else if (!(e.Flags & (EntryFlag::Absence | EntryFlag::Supervision | EntryFlag::Excluded)) &&
                   e.Slot == slot && e.Vertreter == teacher && overlappingDates(ctx, day, e, from, to)) {
            present = true;
        }
    }
    return present;
}

// Stricter than IsTeacherPresentInSlot: a substitution elsewhere in the record does not cancel an
// absence, and absences of the whole school count only if they also name this teacher.
bool IsTeacherFreeOfAbsenceInSlot(const SubstContext& ctx, const TTagesplan& day, std::size_t teacher,
                                  std::size_t slot, std::int32_t from, std::int32_t to)
{
    for (std::size_t i = 1; i <= day.EintragZahl; ++i) {
        const TVertretungseintrag& a = day.Eintraege[i];
        if (a.Lehrer != teacher || !DoesAbsenceCoverSlot(ctx, day, a, slot, from, to))
            continue;
        if (a.kind() != EntryKind::Schulaufgabe)
            return false;
        // A written test keeps the teacher available unless he supervises it himself.
        for (std::size_t j = i + 1; j <= day.EintragZahl; ++j) {
            const TVertretungseintrag& t = day.Eintraege[j];
            if (t.kind() == EntryKind::Schulaufgabe && !t.isAbsence() && t.Slot == slot && t.Lehrer == teacher &&
                t.Vertreter == teacher)
                return false;
        }
    }
    return true;
}

std::size_t FindSubstitutionOfTeacherInSlot(const SubstContext& ctx, const TTagesplan& day, std::size_t teacher,
                                            std::size_t slot, std::int32_t from, std::int32_t to)
{
    // Entries without a substitute hold 0 in Vertreter, so asking for teacher 0 would match all of
    // them.
    if (teacher == 0)
        return 0;
    return findSubstitution(ctx, day, slot, from, to, true,
                            [&](const TVertretungseintrag& e) { return e.Vertreter == teacher; });
}

std::size_t FindEntryUsingRoomInSlot(const SubstContext& ctx, const TTagesplan& day, std::size_t room,
                                     std::size_t slot, std::int32_t from, std::int32_t to)
{
    if (room == 0)
        return 0;
    // Special hours and duties are left out for rooms, so a room is reported as used by plain
    // lesson entries alone.
    return findSubstitution(ctx, day, slot, from, to, false,
                            [&](const TVertretungseintrag& e) { return e.Vertretungsraum == room; });
}

// Looks at absences only. Whether a lesson occupies the room is a separate question, answered for
// substitutions by FindEntryUsingRoomInSlot.
bool IsRoomAvailableInSlot(const SubstContext& ctx, const TTagesplan& day, std::size_t room, std::size_t slot,
                           std::int32_t from, std::int32_t to)
{
    for (std::size_t i = 1; i <= day.EintragZahl; ++i) {
        const TVertretungseintrag& a = day.Eintraege[i];
        if ((a.Raum == room || a.has(EntryFlag::WholeSchool)) && DoesAbsenceCoverSlot(ctx, day, a, slot, from, to))
            return false;
    }
    return true;
}

// Returns 0 when no entry changes the teacher's own lesson in the slot, 2 when one does, and 3
// when that lesson is moved to another place. With several matching entries the last decides. The
// caller can exclude the entry being edited so that it does not count against itself.
int GetOwnLessonEntryState(const SubstContext& ctx, const TTagesplan& day, std::size_t excludedEntry,
                           std::size_t teacher, std::size_t slot, std::int32_t from, std::int32_t to)
{
    int state = 0;
    for (std::size_t i = 1; i <= day.EintragZahl; ++i) {
        const TVertretungseintrag& e = day.Eintraege[i];
        if (i == excludedEntry || e.Slot != slot || e.Lehrer != teacher || teacher == 0)
            continue;
        if (e.Flags & (EntryFlag::Absence | EntryFlag::WholeSchool | EntryFlag::Supervision | EntryFlag::Excluded))
            continue;
        // Requires the same dates, not merely overlapping ones: in a permanent plan an entry for
        // part of the asked range is ignored.
        if (!sameDates(ctx, day, e, from, to))
            continue;
        state = e.VerlegtNach != 0 ? 3 : 2;
    }
    return state;
}

// --- classes ---

bool AreAllLessonClassesAbsent(const SubstContext& ctx, const TTagesplan& day, std::size_t unit, std::size_t slot,
                               std::int32_t from, std::int32_t to)
{
    // A missing unit has no class that could be present, so the answer is true, as it is for an
    // empty class list.
    if (!day.Plan || !day.Plan->unit(unit))
        return true;
    // The list without a slot holds every class; the absence test below decides.
    TKlassenliste list;
    CollectLessonClasses(ctx, day, unit, list, false, to, from, 0);
    for (std::size_t k = 1; k <= list.Anzahl; ++k) {
        const std::size_t klasse = list.Klassen[k];
        // A class without a lesson in this slot can neither be present nor absent, so it must not
        // turn the answer to false.
        if (!hasClassLessonAt(ctx, day, klasse, slot))
            continue;
        if (!IsClassAbsentInSlot(ctx, day, klasse, slot, to, from))
            return false;
    }
    return true;
}

// Collects the teachers who hold the class in the slot and strikes out each one whose lesson is
// dropped; the class is free when none remains. With teachers 4 and 9 in one coupling, dropping
// the lesson of 4 leaves 9 and the class is still busy; dropping both frees it. An absence of the
// class or the whole school frees it at once.
bool IsClassFreeAtSlot(const SubstContext& ctx, const TTagesplan& day, std::size_t entry, std::size_t klasse,
                       std::size_t slot)
{
    if (!day.Plan)
        return true;
    const tdaten2& plan = *day.Plan;
    const int lesson = FindClassLessonInSlot(ctx, day, klasse, slot);
    if (lesson <= 0)
        return true;
    // The entry supplies nothing but its dates for the absence test. Entry 0 is allowed and gives
    // the dates 0 and 0, which callers use when the record is not the entry's own.
    const TVertretungseintrag* asked =
        entry >= 1 && entry < day.Eintraege.size() ? &day.Eintraege[entry] : nullptr;
    const std::int32_t from = asked ? asked->VonDatum : 0;
    const std::int32_t to = asked ? asked->BisDatum : 0;

    std::vector<std::size_t> teachers;
    // Duplicates are kept out because a teacher can have several units in one ring. Units without
    // a teacher, and those marked SupervisedFirst, do not keep the class busy.
    auto gather = [&](std::size_t start) {
        ForEachRingUnit(plan, start, [&](std::size_t u) {
            const TEinheit& e = *plan.unit(u);
            if (e.Klasse == klasse && !(e.Flags & UnitFlag::SupervisedFirst) && e.Lehrer != 0 &&
                std::find(teachers.begin(), teachers.end(), e.Lehrer) == teachers.end())
                teachers.push_back(e.Lehrer);
        });
    };
    gather(static_cast<std::size_t>(lesson));
    // Pseudo units of this class may lie outside the ring of the lesson found above, so they are
    // looked up through each teacher's unit in the slot.
    if (HasClassPseudoFlagAtSlot(plan, klasse, slot))
        for (std::size_t t = 1; t <= plan.LehrerZahl; ++t) {
            const int u = GetTeacherUnitAt(plan, t, slot);
            if (u > 0 && IsPseudoUnit(plan, static_cast<std::size_t>(u)))
                gather(static_cast<std::size_t>(u));
        }

    const tkla2* c = plan.schoolClass(klasse);
    const bool pseudoClass = c && (c->Klassenflags & ClassFlag::Pseudo);
    for (std::size_t i = 1; i <= day.EintragZahl; ++i) {
        const TVertretungseintrag& e = day.Eintraege[i];
        if (isRealAbsence(e)) {
            // A written test or class absence mode 3 leaves the class at school, so neither frees
            // it.
            const bool frees = e.has(EntryFlag::WholeSchool) ||
                               (e.Klasse == klasse && e.kind() != EntryKind::Schulaufgabe && e.classAbsenceMode() < 3);
            if (frees && DoesAbsenceCoverSlot(ctx, day, e, slot, from, to))
                return true;
            continue;
        }
        if (e.Slot != slot || (e.Flags & kNotPlainLesson))
            continue;
        const EntryKind kind = e.kind();
        // Among plain entries just these four kinds remove a lesson. All others replace it in some
        // way, and the class stays busy.
        if (kind != EntryKind::VerlegtAuf && kind != EntryKind::Hitzefrei && kind != EntryKind::Entfaellt &&
            kind != EntryKind::EntfaelltInfo)
            continue;
        // There is no teacher to strike out here, so the entry frees the class directly if it
        // names that class.
        if (e.Lehrer == 0) {
            if (e.Klasse == klasse)
                return true;
            continue;
        }
        // For a pseudo class, dropped lessons of single teachers are not enough. A split lesson
        // affects its own class alone, so the same teacher still counts for the others in the
        // coupling.
        if (pseudoClass || (e.has(EntryFlag::SplitLesson) && e.Klasse != klasse))
            continue;
        teachers.erase(std::remove(teachers.begin(), teachers.end(), e.Lehrer), teachers.end());
    }
    return teachers.empty();
}

// An empty list counts as free, and the first busy class ends the test.
bool AreListClassesFreeAtSlot(const SubstContext& ctx, const TTagesplan& day, std::size_t entry, std::size_t slot,
                              const TKlassenliste& list)
{
    for (std::size_t k = 1; k <= list.Anzahl; ++k)
        if (!IsClassFreeAtSlot(ctx, day, entry, list.Klassen[k], slot))
            return false;
    return true;
}

bool AreEntryClassesFreeAtSlot(const SubstContext& ctx, const TTagesplan& day, std::size_t entry, std::size_t slot)
{
    if (entry < 1 || entry > day.EintragZahl || !day.Plan)
        return false;
    const TVertretungseintrag& e = day.Eintraege[entry];
    // Absence entries are decided from the entry itself, without looking at the slot: one for the
    // whole school frees the classes, one for a class does so unless it is a written test. This
    // must come before the slot == 0 check so that such entries are answered even without a slot.
    if (e.has(EntryFlag::WholeSchool))
        return true;
    if (e.isAbsence())
        return e.Klasse != 0 && e.kind() != EntryKind::Schulaufgabe;
    if (e.Flags & (EntryFlag::Supervision | EntryFlag::SpecialHour))
        return false;
    if (slot == 0)
        return false;
    // A class is out of the way if it has no lesson in the slot or is absent there. Dates come
    // from the entry under test, since marked entries may each have their own.
    auto classFree = [&](const TVertretungseintrag& x, std::size_t klasse) {
        return !hasClassLessonAt(ctx, day, klasse, slot) ||
               IsClassAbsentInSlotExceptKind7(ctx, day, klasse, slot, x.BisDatum, x.VonDatum);
    };
    auto fits = [&](const TVertretungseintrag& x) {
        // A split lesson or one without a unit concerns the class named in the entry; otherwise
        // all classes taught in the unit have to be free.
        if (x.has(EntryFlag::SplitLesson) || x.Einheit == 0)
            return x.Klasse == 0 || classFree(x, x.Klasse);
        TKlassenliste list;
        CollectLessonClasses(ctx, day, x.Einheit, list, false, x.BisDatum, x.VonDatum, slot);
        for (std::size_t k = 1; k <= list.Anzahl; ++k)
            if (!classFree(x, list.Klassen[k]))
                return false;
        return true;
    };
    if (!fits(e))
        return false;
    // Marked entries are treated as one group: if one of the others does not fit, the asked entry
    // does not fit either.
    if (e.has(EntryFlag::Marked))
        for (std::size_t i = 1; i <= day.EintragZahl; ++i)
            if (i != entry && day.Eintraege[i].has(EntryFlag::Marked) && !fits(day.Eintraege[i]))
                return false;
    return true;
}

// True when the classes have nothing after the slot on that weekday, or nothing before it. Periods
// without a slot are skipped. otherDay is used only to choose between the weights for the same day
// (0) and for another day, and those weights can switch off parts of the test.
bool IsLessonAtEdgeOfClassDay(const SubstContext& ctx, const TTagesplan& day, std::size_t entry, std::size_t slot,
                              const TKlassenliste& list, int otherDay)
{
    if (!day.Plan || !day.Plan->isValidSlot(slot))
        return false;
    const tdaten2& plan = *day.Plan;
    const std::int32_t late = otherDay == 0 ? ctx.weight("G_STATT16", 8) : ctx.weight("G_STATT06", 4);
    const std::int32_t early = otherDay == 0 ? ctx.weight("G_STATT11", 1) : ctx.weight("G_STATT01", 1);
    const std::size_t d = slotDayOf(plan, slot);
    const std::size_t period = slotPeriodOf(plan, slot);
    // Even with the late weight at 0 the end of the day is still tested for periods 1 to 3.
    if (late != 0 || period < 4) {
        bool last = true;
        // For period 5 of 8, periods 6, 7 and 8 must all be free; in the last period the loop does
        // not run and the slot counts as the end of the day.
        for (std::size_t p = period + 1; p <= plan.StundenProTag && last; ++p)
            if (const std::size_t s = plan.slotAt(d, p); s != 0)
                last = AreListClassesFreeAtSlot(ctx, day, entry, s, list);
        if (last)
            return true;
    }
    // With the early weight at 0 a morning slot cannot count as the start of the day. An afternoon
    // slot may still pass if all earlier periods are free.
    if (slot <= plan.MorgenSlotZahl && early == 0)
        return false;
    for (std::size_t p = 1; p < period; ++p)
        if (const std::size_t s = plan.slotAt(d, p); s != 0 && !AreListClassesFreeAtSlot(ctx, day, entry, s, list))
            return false;
    return true;
}

// The checks run from certain answers to costly ones: excluded kinds first, then classes that may
// always be dropped, then compulsory mornings, and finally the position in the day. The order
// matters, because a class at or above the grade limit is accepted before the compulsory list can
// refuse it.
bool CanLessonBeCancelled(const SubstContext& ctx, const TTagesplan& day, std::size_t entry)
{
    if (entry < 1 || entry > day.EintragZahl || !day.Plan)
        return false;
    const tdaten2& plan = *day.Plan;
    const TVertretungseintrag& e = day.Eintraege[entry];
    const std::size_t slot = e.Slot;
    if (slot == 0 || (e.Flags & (EntryFlag::Exam | EntryFlag::SpecialHour | EntryFlag::Supervision)) ||
        e.kind() == EntryKind::Schulaufgabe)
        return false;
    if (e.Lehrer == 0 && !hasClassLessonAt(ctx, day, e.Klasse, slot))
        return true;
    if (e.Klasse != 0 && IsAutoCancelClass(ctx, day.PlanIndex, e.Klasse))
        return true;
    if (const tkla2* c = plan.schoolClass(e.Klasse); c && c->Jahrgangsstufe >= ctx.Optionen.Entfallgrenze)
        return true;
    // From here on the test needs the teacher's own lesson, so an entry without a teacher that was
    // not accepted above cannot be cancelled.
    if (e.Lehrer == 0)
        return false;

    // Entries may lack a unit; it is then looked up, so that the list below covers the classes of
    // the actual lesson.
    const std::size_t unit = e.Einheit != 0 ? e.Einheit : FindEntryLessonUnit(ctx, day, entry);
    TKlassenliste list;
    CollectLessonClasses(ctx, day, unit, list, e.has(EntryFlag::SplitLesson), e.BisDatum, e.VonDatum, slot);
    const tstundenplaninfo* info = ctx.timetable(day.PlanIndex);
    // One listed class is enough to keep a morning lesson. This has to precede the edge test,
    // which would otherwise let a first or last morning lesson go.
    if (info && slot <= plan.MorgenSlotZahl)
        for (std::size_t k = 1; k <= list.Anzahl; ++k)
            if (IsSetMember(list.Klassen[k], info->Listen[ListSet::VormittagPflicht]))
                return false;
    if (IsLessonAtEdgeOfClassDay(ctx, day, entry, slot, list, 0))
        return true;

    bool result = false;
    // A half of a double lesson whose other half is dropped too and lies at the edge of the day.
    auto neighbour = [&](std::size_t t) {
        const int a = FindTeacherLessonInSlot(ctx, day, e.Lehrer, slot);
        const int b = FindTeacherLessonInSlot(ctx, day, e.Lehrer, t);
        // Both slots must belong to the same coupling, the teacher must be away in the other half,
        // and that half must lie at the edge. Then this half becomes droppable although it is not
        // at the edge itself: with periods 5 and 6 as a pair, period 5 may go because 6 goes as
        // well.
        if (a > 0 && b > 0 && AreInSameCoupling(plan, static_cast<std::size_t>(a), static_cast<std::size_t>(b)) &&
            !IsTeacherPresentInSlot(ctx, day, e.Lehrer, t, e.VonDatum, e.BisDatum) &&
            IsLessonAtEdgeOfClassDay(ctx, day, entry, t, list, 0))
            return true;
        // If the pair does not qualify, the fallback is whether the entry's classes are free in
        // the neighbouring slot. It is returned at the end when no neighbour has succeeded.
        result = AreEntryClassesFreeAtSlot(ctx, day, entry, t);
        return false;
    };
    if (sameDaySlot(plan, slot, slot + 1) && neighbour(slot + 1))
        return true;
    // In the afternoon the preceding slot is always tried, in the morning only if the weight for
    // early lessons is not 0. Comparing the slot with 1 first keeps slot - 1 from becoming 0.
    if (slot > plan.MorgenSlotZahl && slot > 1 && sameDaySlot(plan, slot, slot - 1) && neighbour(slot - 1))
        return true;
    if (ctx.weight("G_STATT11", 1) != 0 && slot <= plan.MorgenSlotZahl && slot != 1 &&
        sameDaySlot(plan, slot, slot - 1) && neighbour(slot - 1))
        return true;
    return result;
}

namespace {

// Whether every class of the teacher's unit is absent at the slot, and whether all of them are
// away in mode 1 ("g", the dropped lessons count against extra work).
bool unitClassesAbsent(const SubstContext& ctx, const TTagesplan& day, std::size_t unit, std::size_t slot,
                       std::int32_t from, std::int32_t to, bool& offset)
{
    offset = false;
    TKlassenliste list;
    CollectLessonClasses(ctx, day, unit, list, false, to, from, 0);
    // Unlike AreAllLessonClassesAbsent, an empty list means "not absent" here, so a unit without
    // classes never frees its teacher.
    if (list.Anzahl == 0)
        return false;
    offset = true;
    for (std::size_t k = 1; k <= list.Anzahl; ++k) {
        const std::size_t klasse = list.Klassen[k];
        // One class still present keeps the lesson alive, and offset is reset so that callers
        // never see it set together with a false result.
        if (!IsClassAbsentInSlot(ctx, day, klasse, slot, to, from)) {
            offset = false;
            return false;
        }
        bool modeG = false;
        for (std::size_t i = 1; i <= day.EintragZahl && !modeG; ++i) {
            const TVertretungseintrag& a = day.Eintraege[i];
            modeG = (a.Klasse == klasse || a.has(EntryFlag::WholeSchool)) && !a.has(EntryFlag::NoClassAbsence) &&
                    a.classAbsenceMode() == 1 && DoesAbsenceCoverSlot(ctx, day, a, slot, from, to);
        }
        // One class away in another mode is enough to clear offset, while the lesson as a whole
        // still counts as freed.
        offset = offset && modeG;
    }
    return true;
}

} // namespace

// Walks through the teacher's weekday, weighing lessons he lost against lessons he took over.
// Returns a slot he was freed from, preferably that of the asked entry, or 0. balance receives the
// sum whenever the periods are walked, even if no slot is returned; the early exits leave it at 0.
// byBalance selects whether that sum or the plain count of lost lessons decides.
std::size_t FindFreedLessonOfTeacher(const SubstContext& ctx, const TTagesplan& day, std::size_t entry,
                                     std::size_t teacher, int& balance, bool byBalance)
{
    balance = 0;
    if (!day.Plan || teacher == 0)
        return 0;
    const tdaten2& plan = *day.Plan;
    const TVertretungseintrag* asked = entry >= 1 && entry <= day.EintragZahl ? &day.Eintraege[entry] : nullptr;
    // The teacher of the entry itself is the one being replaced, so he is no candidate.
    if (asked && asked->Lehrer == teacher)
        return 0;
    const std::int32_t from = asked ? asked->VonDatum : 0, to = asked ? asked->BisDatum : 0;
    // A permanent plan covers all weekdays, so the day is taken from the asked entry's slot, or is
    // 1 without an entry. A dated record has one weekday of its own.
    const std::size_t weekday =
        IsPermanentPlan(ctx, day) ? (asked ? slotDayOf(plan, asked->Slot) : 1) : day.Wochentag;
    if (weekday < 1 || weekday > plan.TageZahl)
        return 0;

    int given = 0, anstelleCount = 0;
    std::vector<std::size_t> freed;
    std::uint32_t anstellePeriods = 0;
    for (std::size_t p = 1; p <= plan.StundenProTag; ++p) {
        const std::size_t s = plan.slotAt(weekday, p);
        if (s == 0)
            continue;
        const int u = FindTeacherLessonInSlot(ctx, day, teacher, s);
        bool offset = false;
        bool free = u > 0 && unitClassesAbsent(ctx, day, static_cast<std::size_t>(u), s, from, to, offset);
        bool ownReplaced = false, ownMoved = false, substitutes = false, insteadGiven = false, anstelle = false,
             paid = false;
        if (IsTeacherFreeOfAbsenceInSlot(ctx, day, teacher, s, from, to)) {
            for (std::size_t j = 1; j <= day.EintragZahl; ++j) {
                const TVertretungseintrag& x = day.Eintraege[j];
                // The asked entry is skipped so that an assignment already written there does not
                // count against the teacher.
                if (j == entry || x.Slot != s || (x.Flags & (kNotPlainLesson | EntryFlag::WholeSchool)) ||
                    !sameDates(ctx, day, x, from, to))
                    continue;
                if (free && x.Lehrer == teacher && x.Vertreter == teacher) {
                    free = offset = false; // he holds that lesson after all
                    continue;
                }
                if (x.Lehrer == x.Vertreter)
                    continue;
                if (x.Lehrer == teacher) {
                    ownReplaced = true;
                    ownMoved = ownMoved || x.VerlegtNach != 0;
                }
                if (x.Vertreter == teacher) {
                    substitutes = true;
                    insteadGiven = insteadGiven || x.VerlegtVon != 0;
                    // The comment text of such an entry names the periods it makes up for. With
                    // the short name "3" for a period, the text "(3." marks it, and bit 3 is set
                    // in the mask. Periods from 32 on are left out because a shift by that much is
                    // undefined.
                    if (x.kind() == EntryKind::AnstelleKlasse) {
                        anstelle = true;
                        const std::string text = x.Kommentar.str();
                        for (std::size_t q = 1; q <= plan.StundenProTag && q < 32; ++q) {
                            const std::string mark = "(" + plan.Stunden[q].Kuerzel.str() + ".";
                            if (text.find(mark) != std::string::npos)
                                anstellePeriods |= 1u << q;
                        }
                    }
                    paid = paid || x.has(EntryFlag::ExtraWork);
                }
            }
        } else {
            // When the teacher is absent himself, a lesson dropped with its classes does not count
            // in his favour.
            offset = false;
        }
        // Paid extra work is not set against lost lessons, unless the caller asks for the balance,
        // where everything counts.
        const bool counts = byBalance || !paid;
        int r = 0;
        // In a period without an own lesson he can merely lose credit: a substitution costs 1,
        // unless it is a lesson moved here from elsewhere.
        if (u <= 0) {
            if (substitutes && !insteadGiven)
                r = -1;
            if (anstelle)
                ++anstelleCount;
        } else if (ownReplaced || free) {
            // A lost lesson gives 1. If the classes are away in mode 1 and he does nothing else,
            // it stays 1; if he also substitutes unpaid, the two cancel to 0. Classes away in
            // another mode bring the gain back to 0 when it counts.
            r = ownReplaced ? ((!ownMoved && !substitutes) ? 1 : 0) : 1;
            if (substitutes && !insteadGiven && counts)
                --r;
            if (!ownReplaced && !offset && counts)
                --r;
            if (paid || !anstelle)
                ++given;
        }
        balance += r;
        if ((free && offset) || ownReplaced)
            freed.push_back(s);
    }
    // Without byBalance the lost lessons must outnumber the entries of kind AnstelleKlasse held in
    // periods he would otherwise have had off.
    if (!((byBalance && balance > 0) || (!byBalance && given > anstelleCount)))
        return 0;
    // Slots whose period is already named as made up for are removed, so that the same lost lesson
    // is not offered twice.
    freed.erase(std::remove_if(freed.begin(), freed.end(),
                               [&](std::size_t s) {
                                   const std::size_t p = slotPeriodOf(plan, s);
                                   return p < 32 && (anstellePeriods >> p & 1u);
                               }),
                freed.end());
    // The asked slot is preferred because the teacher was meant to teach just then; otherwise the
    // lowest slot number makes the choice predictable.
    if (asked && std::find(freed.begin(), freed.end(), asked->Slot) != freed.end())
        return asked->Slot;
    return freed.empty() ? 0 : *std::min_element(freed.begin(), freed.end());
}

// --- class lists ---

bool IsClassInList(const TKlassenliste& list, std::size_t klasse)
{
    // The second limit keeps the loop inside the array even if Anzahl were larger than the
    // storage.
    for (std::size_t k = 1; k <= list.Anzahl && k < list.Klassen.size(); ++k)
        if (list.Klassen[k] == klasse)
            return true;
    return false;
}

bool IsClassListSubset(const TKlassenliste& a, const TKlassenliste& b)
{
    for (std::size_t k = 1; k <= a.Anzahl && k < a.Klassen.size(); ++k)
        if (!IsClassInList(b, a.Klassen[k]))
            return false;
    return true;
}

// Whole-class lists of equal length are compared by inclusion in one direction, which is enough as
// long as no class is listed twice. Otherwise the pupil group sets decide, if both lists have
// them; lists of different sorts are never equal.
bool AreClassListsEqual(const TKlassenliste& a, const TKlassenliste& b)
{
    if (a.GanzeKlassen && b.GanzeKlassen && a.Anzahl == b.Anzahl)
        return IsClassListSubset(b, a);
    if (a.Schuelergruppen && b.Schuelergruppen)
        return AreSetsEqual(a.Gruppenmenge, b.Gruppenmenge);
    return false;
}

// --- instead lessons ---

bool IsTeacherLessonMovedInSlot(const SubstContext& ctx, const TTagesplan& day, std::size_t teacher,
                                std::size_t slot, std::int32_t from, std::int32_t to)
{
    for (std::size_t i = 1; i <= day.EintragZahl; ++i) {
        const TVertretungseintrag& e = day.Eintraege[i];
        if (e.Slot != slot || e.Lehrer != teacher || !overlappingDates(ctx, day, e, from, to))
            continue;
        // A target for the move is enough even on an excluded entry, whereas a swap must not be
        // excluded.
        if (e.VerlegtNach != 0 || (e.has(EntryFlag::Swap) && !e.has(EntryFlag::Excluded)))
            return true;
    }
    return false;
}

// The classes must match exactly: a lesson with one more or one fewer class than the list does not
// count, nor does one that has already been moved or swapped away.
bool DoesTeacherTeachClassesInSlot(const SubstContext& ctx, const TTagesplan& day, std::size_t teacher,
                                   std::size_t slot, const TKlassenliste& list, std::int32_t from, std::int32_t to)
{
    const int lesson = FindTeacherLessonInSlot(ctx, day, teacher, slot);
    if (lesson <= 0)
        return false;
    TKlassenliste own;
    CollectLessonClasses(ctx, day, static_cast<std::size_t>(lesson), own, false, to, from, slot);
    return AreClassListsEqual(own, list) && !IsTeacherLessonMovedInSlot(ctx, day, teacher, slot, from, to);
}

} // namespace korva

namespace korva {
namespace {

// The last morning period of the weekday (0 when the day has none).
std::size_t lastMorningPeriod(const tdaten2& plan, std::size_t weekday)
{
    std::size_t last = 0;
    // Slots are split by number: those up to MorgenSlotZahl are morning slots, those above it
    // belong to the afternoon.
    for (std::size_t p = 1; p <= plan.StundenProTag; ++p)
        if (const std::size_t s = plan.slotAt(weekday, p); s != 0 && s <= plan.MorgenSlotZahl)
            last = p;
    return last;
}

// The record `offset` school days from the day: the day itself for 0, else fetched into `held`;
// nullptr when it is missing or belongs to an incompatible timetable.
TTagesplan* otherDay(SubstContext& ctx, const TTagesplan& day, int offset, DayHandle& held)
{
    // The handle is emptied on each call, so a pointer from an earlier call must not be used
    // afterwards. The caller has to keep the handle as long as it reads the returned record.
    held = DayHandle();
    // A permanent plan holds every weekday itself.
    if (offset == 0 || IsPermanentPlan(ctx, day))
        return const_cast<TTagesplan*>(&day);
    std::int32_t date = day.Datum;
    // The signed day count travels in the high byte: -1 becomes 0xFF and is passed as 0xFF00.
    // FindInsteadLessonOnDay unpacks its own offset argument in the same form.
    ShiftDateBySchoolDays(ctx, *day.Plan, date,
                          static_cast<std::uint16_t>(static_cast<std::uint8_t>(static_cast<std::int8_t>(offset)) << 8));
    held = GetDayPlanToRead(ctx, date);
    if (!held || !held->Plan || !ArePlansCompatible(ctx, held->PlanIndex, day.PlanIndex))
        return nullptr;
    return held.get();
}

} // namespace

bool LeavesNoGapForClasses(const SubstContext& ctx, const TTagesplan& day, const TKlassenliste& list,
                           std::size_t slot)
{
    if (!day.Plan || !day.Plan->isValidSlot(slot))
        return true;
    const tdaten2& plan = *day.Plan;
    const std::size_t period = slotPeriodOf(plan, slot);
    // Periods 1 to 3 are accepted without looking at later lessons, as is an invalid slot above.
    if (period >= 1 && period <= 3)
        return true;
    // If every class has reached the grade limit for dropped lessons, a gap does not matter. An
    // empty list also ends here with true.
    bool allDroppable = true;
    for (std::size_t k = 1; k <= list.Anzahl && allDroppable; ++k) {
        const tkla2* c = plan.schoolClass(list.Klassen[k]);
        allDroppable = c && c->Jahrgangsstufe >= ctx.Optionen.Entfallgrenze;
    }
    if (allDroppable)
        return true;
    const std::size_t d = slotDayOf(plan, slot);
    // Moving this lesson away leaves a hole if any later period of the day is still taught.
    for (std::size_t p = period + 1; p <= plan.StundenProTag; ++p)
        if (const std::size_t s = plan.slotAt(d, p); s != 0 && !AreListClassesFreeAtSlot(ctx, day, 0, s, list))
            return false;
    return true;
}

// Searches the day offset away for a lesson of this teacher with exactly these classes that lies
// at the edge of their day, so that it can be moved to the entry's slot. slot and gap are written
// only on success; gap then tells whether taking the lesson away would leave a hole for the
// classes.
bool FindInsteadLessonOnDay(SubstContext& ctx, const TTagesplan& day, std::size_t entry, std::uint16_t offset,
                            const TKlassenliste& list, int lastWeight, int firstWeight, std::size_t& slot,
                            std::size_t teacher, bool& gap)
{
    if (entry < 1 || entry > day.EintragZahl || !day.Plan)
        return false;
    const tdaten2& plan = *day.Plan;
    const TVertretungseintrag e = day.Eintraege[entry];
    if (teacher == 0 || e.Klasse == 0 || e.Slot == 0 || list.Anzahl == 0 || plan.TageZahl == 0)
        return false;
    bool ban = false;
    if (const tstundenplaninfo* info = ctx.timetable(day.PlanIndex))
        for (std::size_t k = 1; k <= list.Anzahl && !ban; ++k)
            ban = IsSetMember(list.Klassen[k], info->Listen[ListSet::VormittagPflicht]);
    const int k = static_cast<std::int8_t>(offset >> 8);
    const int days = plan.TageZahl;
    // Wraps the weekday in both directions. From weekday 1 with k = -1 and 5 days: (0 - 1) % 5 is
    // -1, plus 5 gives 4, and the result is weekday 5. The added days are needed because % keeps
    // the negative sign.
    const std::size_t weekday =
        static_cast<std::size_t>(((static_cast<int>(slotDayOf(plan, e.Slot)) - 1 + k) % days + days) % days + 1);
    DayHandle held;
    const TTagesplan* target = otherDay(ctx, day, k, held);
    if (!target)
        return false;
    const tdaten2& tplan = *target->Plan;
    // Dates of the entry only count in its own record.
    const std::size_t datesOf = target == &day ? entry : 0;
    // On the same day the entry's own period limits both searches; on other days 0 means that the
    // whole day is open.
    const std::size_t ownPeriod = k == 0 ? slotPeriodOf(plan, e.Slot) : 0;
    const std::size_t periods = tplan.StundenProTag;
    const std::size_t lastMorning = lastMorningPeriod(tplan, weekday);

    auto slotOf = [&](std::size_t p) { return tplan.slotAt(weekday, p); };
    auto occupied = [&](std::size_t p) {
        const std::size_t s = slotOf(p);
        return s != 0 && !AreListClassesFreeAtSlot(ctx, *target, datesOf, s, list);
    };
    auto teaches = [&](std::size_t p) {
        return DoesTeacherTeachClassesInSlot(ctx, *target, teacher, slotOf(p), list, e.VonDatum, e.BisDatum);
    };
    // The first period from `from` on (upwards or downwards) up to `to` in which the classes have
    // lessons; 0 if none or the range is empty.
    auto firstOccupied = [&](std::size_t from, std::size_t to, bool up) -> std::size_t {
        // Checks the range before the loop, which stops on p == to. With the bounds the wrong way
        // round it would never meet that end, and counting down from 0 would wrap.
        if (from == 0 || to == 0 || (up ? from > to : from < to))
            return 0;
        for (std::size_t p = from;; up ? ++p : --p) {
            if (occupied(p))
                return p;
            if (p == to)
                return 0;
        }
    };
    auto afternoon = [&](std::size_t p) { return slotOf(p) > tplan.MorgenSlotZahl; };

    std::size_t found = 0;
    auto searchFromEnd = [&] {
        const std::size_t p = firstOccupied(periods, k == 0 ? std::max<std::size_t>(ownPeriod, 1) : 1, false);
        if (p == 0)
            return;
        // The last lesson of the day is taken if this teacher gives it. A compulsory morning
        // forbids taking a morning lesson, but not an afternoon one.
        if ((afternoon(p) || !ban) && teaches(p)) {
            found = p;
            return;
        }
        if (!afternoon(p))
            return;
        // The afternoon's first lesson is an edge of the classes' day as well.
        const std::size_t a = firstOccupied(lastMorning + 1, k == 0 ? std::min(ownPeriod, periods) : periods, true);
        if (a != 0 && teaches(a)) {
            found = a;
            return;
        }
        if (ban || lastMorning == 0)
            return;
        // If the afternoon offers nothing, the last morning lesson is tried as the end of the
        // morning, again not going below the entry's own period on the same day.
        const std::size_t m = firstOccupied(lastMorning, k == 0 ? std::max<std::size_t>(ownPeriod, 1) : 1, false);
        if (m != 0 && teaches(m))
            found = m;
    };
    auto searchFromStart = [&] {
        const std::size_t to = k == 0 ? std::min(ownPeriod, lastMorning) : lastMorning;
        const std::size_t p = firstOccupied(1, to, true);
        if (p != 0 && teaches(p))
            found = p;
    };
    // The edge with the higher weight is searched first, and the end of the day wins a tie. A
    // weight of 0 or less switches its edge off, and the start of the day is never used for
    // classes with a compulsory morning.
    if (lastWeight >= firstWeight) {
        if (lastWeight > 0)
            searchFromEnd();
        if (found == 0 && firstWeight > 0 && !ban)
            searchFromStart();
    } else {
        if (firstWeight > 0 && !ban)
            searchFromStart();
        if (found == 0 && lastWeight > 0)
            searchFromEnd();
    }
    if (found == 0)
        return false;
    slot = slotOf(found);
    gap = !LeavesNoGapForClasses(ctx, *target, list, slot);
    return true;
}

// Moves from the given slot and day offset to the next or previous lesson that the entry's
// substitute gives to exactly these classes. slot and offset carry the position between calls;
// slot 0 starts again at the entry. On failure slot is set to 0, so a further call would start
// over.
bool StepToAdjacentClassLesson(SubstContext& ctx, const TTagesplan& day, std::size_t entry, bool forward,
                               const TKlassenliste& list, bool& atEdge, int& offset, std::size_t& slot)
{
    atEdge = false;
    if (entry < 1 || entry > day.EintragZahl || !day.Plan || day.Plan->TageZahl == 0) {
        slot = 0;
        return false;
    }
    const tdaten2& plan = *day.Plan;
    const TVertretungseintrag e = day.Eintraege[entry];
    if (slot == 0) {
        slot = e.Slot;
        offset = 0;
    }
    const int days = plan.TageZahl;
    // With 5 days a dated search runs forward up to offset 24 and a permanent plan up to 4, since
    // its weekdays repeat. Going back ends after offset -4 in both cases.
    const int forwardLimit = IsPermanentPlan(ctx, day) ? days : 5 * days;
    std::size_t weekday = slotDayOf(plan, slot);
    std::size_t period = slotPeriodOf(plan, slot);
    if (weekday == 0 || period == 0 || e.Vertreter == 0) {
        slot = 0;
        return false;
    }
    DayHandle held;
    // This may be null when the day cannot be used. The loop then passes over its periods and
    // fetches again at the next change of day.
    const TTagesplan* target = otherDay(ctx, day, offset, held);
    auto dateOk = [&] {
        if (IsPermanentPlan(ctx, day) || target == &day)
            return true;
        return IsSchoolDay(ctx, target->Datum);
    };
    while (true) {
        // The position is advanced before it is tested, so the starting lesson itself is not
        // returned. Weekday and offset change together, and the record is fetched anew at each
        // change of day.
        if (forward) {
            if (++period > plan.StundenProTag) {
                period = 1;
                weekday = weekday % static_cast<std::size_t>(days) + 1;
                if (++offset >= forwardLimit)
                    break;
                target = otherDay(ctx, day, offset, held);
            }
        } else {
            if (period <= 1) {
                period = plan.StundenProTag;
                weekday = weekday == 1 ? static_cast<std::size_t>(days) : weekday - 1;
                if (--offset <= -days)
                    break;
                target = otherDay(ctx, day, offset, held);
            } else {
                --period;
            }
        }
        const std::size_t s = plan.slotAt(weekday, period);
        // The null test must stay ahead of dateOk, which reads the date of the target.
        if (!target || s == 0 || !dateOk())
            continue;
        const int u = FindTeacherLessonInSlot(ctx, *target, e.Vertreter, s);
        // The ring test drops units without the entry's class; the second test then requires the
        // full class list and a lesson that has not been moved.
        if (u <= 0 || !DoesRingContainClass(*target->Plan, e.Klasse, static_cast<std::size_t>(u)) ||
            !DoesTeacherTeachClassesInSlot(ctx, *target, e.Vertreter, s, list, e.VonDatum, e.BisDatum))
            continue;
        slot = s;
        // The entry number is valid in its own record alone, so other days get 0. The offset
        // selects the weights for the same or another day in the edge test.
        atEdge = IsLessonAtEdgeOfClassDay(ctx, *target, target == &day ? entry : 0, s, list, offset);
        return true;
    }
    slot = 0;
    return false;
}

} // namespace korva
