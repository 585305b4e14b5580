/*
 * Answers what a teacher or a room is doing at a slot of a substitution day, and ranks rooms for
 * an entry. Each query starts from the timetable and then lets the day's entries change the
 * picture: absences, lessons moved out, duties handed over, rooms given away. With time grids
 * active, the queries by time walk the periods whose clock times meet the asked span and merge one
 * code per period into a single result; without them they look at one slot. The plan and the day
 * are read through const references, so results leave through return codes, output arguments and
 * the candidate list. Entries, rooms, teachers and duties are numbered from 1, and an outEntry of
 * 0 means no entry was named.
 */
#include "substdata/slot_status.h"

#include "rooms/supervisions.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_kinds.h"
#include "plandata/predicates.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/supervision_duties.h"
#include "plandata/tdaten2.h"
#include "plandata/time_grid_overlaps.h"
#include "substdata/day_records.h"
#include "substdata/entry_tests.h"
#include "substdata/day_lessons.h"
#include "substdata/presence_tests.h"
#include "substdata/subst_context.h"
#include "substdata/timetables.h"

#include <algorithm>
#include <cstdlib>

namespace korva {
namespace {

// These two are bits tested in TRaum::Verwendung when candidate rooms are scored, so a room can
// carry both.
constexpr std::uint16_t kRoomCourseLevel = 2;
constexpr std::uint16_t kRoomSubject = 4;
// An entry with any one of these bits does not count as a lesson, so the room checks skip it when
// they look for lessons moved into or out of a room.
constexpr std::uint32_t kNotLesson =
    EntryFlag::Absence | EntryFlag::WholeSchool | EntryFlag::Supervision | EntryFlag::Excluded;

// The end is exclusive. The default 0 to 0 stands for unknown times and overlaps no span that
// starts at 0 or later, so a failed lookup yields no hit.
struct Interval {
    std::int32_t start = 0;
    std::int32_t end = 0;
};

// Spans that merely touch do not overlap: 480 to 525 against 525 to 570 fails because 525 < 525 is
// false.
bool overlaps(Interval a, Interval b) { return a.start < b.end && b.start < a.end; }

// A slot above kMaxSlots gives 0 instead of reading past the table; slot 0 is still looked up like
// the others.
std::size_t periodIn(const tdaten2& plan, std::size_t slot) { return slot <= kMaxSlots ? plan.SlotStunde[slot] : 0; }
std::size_t dayIn(const tdaten2& plan, std::size_t slot) { return slot <= kMaxSlots ? plan.SlotTag[slot] : 0; }

// Times of a slot in a grid; a missing grid falls back to the main grid, then to the periods.
Interval slotTimes(const tdaten2& plan, int grid, std::size_t slot)
{
    if (slot < 1 || slot > kMaxSlots)
        return {};
    const TZeitraster* g = plan.timeGrid(grid);
    if (!g)
        g = plan.timeGrid(0);
    if (g)
        return {g->Slots[slot].Beginn, g->Slots[slot].Ende};
    // Without a grid the times depend on the period alone, so slots with the same period number on
    // different weekdays get the same times.
    const std::size_t p = periodIn(plan, slot);
    return p <= kMaxStunden ? Interval{plan.Stunden[p].Beginn, plan.Stunden[p].Ende} : Interval{};
}

const TAufsicht* dutyByNumber(const tdaten2& plan, std::size_t n)
{
    // The number must pass both the plan's count and the array's real size, so a count larger than
    // the array cannot cause a read past its end.
    return n >= 1 && n <= plan.AufsichtenZahl && n < plan.Aufsichten.size() ? &plan.Aufsichten[n] : nullptr;
}

// Goes from the duty number to the duty and from there to its time record. If either is missing,
// the empty interval comes back and matches nothing in the overlap tests.
Interval dutyTimes(const tdaten2& plan, std::size_t n)
{
    const TAufsicht* d = dutyByNumber(plan, n);
    const TAufsichtszeit* z = d ? plan.supervisionTime(d->Zeit) : nullptr;
    return z ? Interval{z->Beginn, z->Ende} : Interval{};
}

// An unknown duty gives day 0; otherwise the weekday is taken from the slot the duty is attached
// to.
std::size_t dutyDay(const tdaten2& plan, std::size_t n)
{
    const TAufsicht* d = dutyByNumber(plan, n);
    return d ? dayIn(plan, d->Slot) : 0;
}

// The code below compares positions with 0 (break before the slot), 2 (break after it) and 1. An
// unknown duty gives -1, which equals none of them but does pass tests written as "!= 1".
int dutyPosition(const tdaten2& plan, std::size_t n)
{
    const TAufsicht* d = dutyByNumber(plan, n);
    return d ? d->Lage : -1;
}

// An unknown class or a grid number above kMaxZeitraster falls back to main grid 0, so the result
// can go straight to slotTimes.
int classGrid(const tdaten2& plan, std::size_t klasse)
{
    const tkla2* c = plan.schoolClass(klasse);
    return c && c->Zeitraster <= kMaxZeitraster ? c->Zeitraster : 0;
}

// Lesson codes of zero or below are not units, so they are measured in main grid 0.
int unitGrid(const tdaten2& plan, int unit)
{
    const TEinheit* u = unit > 0 ? plan.unit(static_cast<std::size_t>(unit)) : nullptr;
    return u ? classGrid(plan, u->Klasse) : 0;
}

bool isTimeGridMode(const tdaten2& plan) { return plan.ZeitrasterAktiv != 0; }

bool inSpecialSet(const SubstContext& ctx, const TTagesplan& day, std::size_t list, int special)
{
    const tstundenplaninfo* t = ctx.timetable(day.PlanIndex);
    // The set holds special hours shifted up by one: lesson code -3 arrives here as 3 and is
    // looked up as member 4. Callers pass the negated code, so a special of 0 or below is never a
    // member.
    return t && special > 0 && IsSetMember(static_cast<std::size_t>(special) + 1, t->Listen[list]);
}

bool subjectInVertFach(const SubstContext& ctx, const TTagesplan& day, int unit)
{
    const tstundenplaninfo* t = ctx.timetable(day.PlanIndex);
    const TEinheit* u = unit > 0 && day.Plan ? day.Plan->unit(static_cast<std::size_t>(unit)) : nullptr;
    return t && u && IsSetMember(u->Fach, t->Listen[ListSet::VertFach]);
}

// These are negative lesson codes as returned by FindTeacherLessonInSlot. They are tested before
// the special hour sets, so a listed code does not reach those sets in GetTeacherSlotStatus.
bool isCallableSpecialHour(int u) { return u == -4 || u == -5 || u == -6 || u == -7 || u == -12; }

// Whether every unit of the lesson's coupling is another teacher's or has its class away: then
// the teacher's lesson takes place for nobody.
bool lessonTakesPlaceForNobody(const SubstContext& ctx, const TTagesplan& day, std::size_t teacher, int u,
                               std::size_t slot, std::int32_t from, std::int32_t to)
{
    // The flag is overwritten for each unit, so the answer relies on the walk ending when the
    // callback returns false. That happens at the first unit that is this teacher's and whose
    // class is not absent.
    bool free = true;
    ForEachRingUnit(*day.Plan, static_cast<std::size_t>(u), [&](std::size_t unit) {
        const TEinheit& e = *day.Plan->unit(unit);
        free = e.Lehrer != teacher || IsClassAbsentInSlot(ctx, day, e.Klasse, slot, to, from);
        return free;
    });
    return free;
}

bool permanentDatesOverlap(const SubstContext& ctx, const TTagesplan& day, const TVertretungseintrag& e,
                           std::int32_t from, std::int32_t to)
{
    // Dates matter just for a permanent plan, whose entries cover a range. In other plans each
    // entry counts as overlapping, whatever its dates say.
    return !IsPermanentPlan(ctx, day) || !AreRangesDisjoint(e.VonDatum, e.BisDatum, from, to);
}

// The lowest and highest period of the weekday whose slot overlaps the interval in some time
// grid, widened to the slot's own period.
void periodRange(const tdaten2& plan, std::size_t weekday, Interval interval, std::size_t ownPeriod,
                 std::size_t& first, std::size_t& last)
{
    // Zero serves as "no period found yet", which works because periods count from 1.
    first = 0;
    last = 0;
    for (std::size_t p = 1; p <= plan.StundenProTag; ++p) {
        const std::size_t s = plan.slotAt(weekday, p);
        if (s == 0)
            continue;
        bool hit = false;
        // Main grid 0 is tested even if ZeitrasterMax is negative.
        const int highest = std::max(plan.ZeitrasterMax, 0);
        for (int g = 0; g <= highest && !hit; ++g)
            hit = overlaps(slotTimes(plan, g, s), interval);
        if (!hit)
            continue;
        if (first == 0)
            first = p;
        last = p;
    }
    // The own period is merged in so that the range is not empty for a valid slot. Hits in periods
    // 3 to 4 with own period 5 give 3 to 5; no hits at all give 5 to 5.
    first = first == 0 ? ownPeriod : std::min(first, ownPeriod);
    last = std::max({last, first, ownPeriod});
}

} // namespace

// --- small tests ---

bool IsSlotInAllClassesAbsence(const TTagesplan& day, std::size_t slot)
{
    if (!day.Plan)
        return false;
    const std::size_t p = periodIn(*day.Plan, slot);
    for (std::size_t i = 1; i <= day.EintragZahl; ++i) {
        const TVertretungseintrag& e = day.Eintraege[i];
        // Bit p of the mask stands for period p, so a mask with bits 1 and 3 set covers periods 1
        // and 3. The p < 32 test must come first, as it bounds the shift count.
        if (e.has(EntryFlag::WholeSchool) && p < 32 && (e.Stundenmaske >> p & 1u))
            return true;
    }
    return false;
}

// In a supervision entry the Klasse field carries the duty number, not a class. An entry whose
// Vertreter is 0 also counts as handed over, since it differs from the teacher.
bool IsSupervisionHandedOver(const TTagesplan& day, std::size_t teacher, std::size_t dutyNumber, std::size_t& outEntry)
{
    outEntry = 0;
    for (std::size_t i = 1; i <= day.EintragZahl; ++i) {
        const TVertretungseintrag& e = day.Eintraege[i];
        if (e.has(EntryFlag::Supervision) && !e.isAbsence() && e.Lehrer == teacher && e.Vertreter != teacher &&
            e.Klasse == dutyNumber && dutyNumber != 0) {
            outEntry = i;
            return true;
        }
    }
    return false;
}

std::size_t FindTeacherSupervisionAtTime(const tdaten2& plan, std::size_t teacher, std::size_t weekday,
                                         std::int32_t start, std::int32_t end)
{
    const TLehrer* t = plan.teacher(teacher);
    if (!t)
        return 0;
    // The duty list runs from index 1 to 10 and ends at its first 0, so a number stored behind a
    // gap is not seen.
    for (std::size_t k = 1; k <= 10; ++k) {
        const std::size_t n = t->Aufsichten[k];
        if (n == 0)
            break;
        const Interval z = dutyTimes(plan, n);
        // Returns the first duty that meets the span, as a duty number and not as a list index. A
        // duty that ends exactly at start does not count.
        if (z.start < end && z.end > start && dutyDay(plan, n) == weekday)
            return n;
    }
    return 0;
}

bool IsBreakSupervisionHandedOver(const TTagesplan& day, std::size_t /*entry*/, std::size_t teacher,
                                  std::size_t slot, int position, std::size_t& outEntry)
{
    outEntry = 0;
    if (!day.Plan)
        return false;
    const tdaten2& plan = *day.Plan;
    // Only the duty of the break next to the slot answers: the break after the period before the
    // slot is the break before it, and the break before the next period the break after it.
    const std::size_t neighbour = position == 0 ? slot - 1 : slot + 1;
    // Comparing weekdays keeps the last slot of one day from being treated as the neighbour of the
    // first slot of the next.
    const bool neighbourOnDay = plan.isValidSlot(slot) && plan.isValidSlot(neighbour) &&
                                dayIn(plan, neighbour) == dayIn(plan, slot);
    for (std::size_t i = 1; i <= day.EintragZahl; ++i) {
        const TVertretungseintrag& e = day.Eintraege[i];
        if (!e.has(EntryFlag::Supervision) || e.isAbsence() || e.Lehrer != teacher || e.Vertreter == teacher)
            continue;
        const TAufsicht* d = dutyByNumber(plan, e.Klasse);
        if (!d)
            continue;
        // One break can be recorded from either side. For slot 12 and position 0 it matches Lage 0
        // at slot 12 or Lage 2 at slot 11; 2 - position supplies the mirrored value.
        const bool sameBreak = (d->Slot == slot && d->Lage == position) ||
                               (neighbourOnDay && d->Slot == neighbour && d->Lage == 2 - position);
        if (sameBreak) {
            outEntry = i;
            return true;
        }
    }
    return false;
}

// --- teachers ---

int GetTeacherSlotStatus(const SubstContext& ctx, const TTagesplan& day, std::size_t teacher, std::size_t slot,
                         std::size_t& outEntry, std::int32_t from, std::int32_t to)
{
    // The order of the steps below sets the ranking: a substituted duty or exam ends the query
    // first, then absence, then a lesson substitution, then the teacher's own lesson, with the
    // whole-school absence tested last.
    outEntry = 0;
    if (slot == 0 || teacher == 0 || !day.Plan)
        return TeacherStatus::NoSlot;
    const tdaten2& plan = *day.Plan;
    // A positive u is a unit, 0 means no lesson and a negative value is a special hour, except
    // that -11 is treated as free. A positive u starts out as Free here too and is sorted out
    // further down.
    const int u = FindTeacherLessonInSlot(ctx, day, teacher, slot);
    int c = 0;
    if (isCallableSpecialHour(u))
        c = TeacherStatus::CallableSpecialHour;
    else if (u >= 0 || u == -11)
        c = TeacherStatus::Free;
    else if (inSpecialSet(ctx, day, ListSet::Sonderstunden2, -u))
        c = TeacherStatus::SpecialHour2;
    else if (inSpecialSet(ctx, day, ListSet::Sonderstunden, -u))
        c = TeacherStatus::SpecialHourToSubstitute;
    else
        c = TeacherStatus::SpecialHour;

    const std::size_t e = FindSubstitutionOfTeacherInSlot(ctx, day, teacher, slot, from, to);
    outEntry = e;
    // Substituting a duty, special hour or exam returns at once, before the absence test. A lesson
    // substitution is just noted in c, so an absence can still replace it, and outEntry then keeps
    // naming the substitution.
    if (e != 0) {
        const TVertretungseintrag& s = day.Eintraege[e];
        if (s.Flags & (EntryFlag::Supervision | EntryFlag::SpecialHour))
            return TeacherStatus::SubstitutesDuty;
        if (s.has(EntryFlag::Exam))
            return TeacherStatus::ExamSupervision;
        c = TeacherStatus::Substitutes;
    }
    if (!IsTeacherFreeOfAbsenceInSlot(ctx, day, teacher, slot, from, to))
        return TeacherStatus::Absent;
    if (c != TeacherStatus::Substitutes) {
        bool freeAnyway = false;
        int g = c;
        // Without a unit the teacher is free only if the lesson code already said so; a special
        // hour keeps its code in g unless the own-entry state below frees it.
        if (u <= 0) {
            freeAnyway = c == TeacherStatus::Free;
        } else {
            freeAnyway = lessonTakesPlaceForNobody(ctx, day, teacher, u, slot, from, to);
            g = subjectInVertFach(ctx, day, u) ? TeacherStatus::TeachesVertFach : TeacherStatus::Teaches;
        }
        // States 2 and 3 free the teacher even where the timetable holds a lesson or a special
        // hour.
        const int own = GetOwnLessonEntryState(ctx, day, 0, teacher, slot, from, to);
        freeAnyway = freeAnyway || own == 2 || own == 3;
        if (freeAnyway)
            c = TeacherStatus::Free;
        else if (u > 0 && (plan.unit(static_cast<std::size_t>(u))->Flags & UnitFlag::SupervisedFirst))
            c = TeacherStatus::SupervisingUnit;
        else
            c = g;
    }
    // Just the codes listed here give way to a whole-school absence. Any other code, for instance
    // one for a substitution already assigned, stays although the period is covered.
    switch (c) {
    case 0: case 1: case 2: case 3: case 8: case 12: case 13:
        if (IsSlotInAllClassesAbsence(day, slot))
            return TeacherStatus::AllClassesAbsent;
        break;
    default: break;
    }
    return c;
}

int GetTeacherStatusByTimes(const SubstContext& ctx, const TTagesplan& day, int grid, std::size_t teacher,
                            std::size_t& outEntry, std::int32_t from, std::int32_t to, std::size_t slot)
{
    outEntry = 0;
    if (!day.Plan || !isTimeGridMode(*day.Plan))
        return GetTeacherSlotStatus(ctx, day, teacher, slot, outEntry, from, to);
    if (slot == 0 || teacher == 0)
        return TeacherStatus::NoSlot;
    const tdaten2& plan = *day.Plan;
    const std::size_t d = dayIn(plan, slot);
    const std::size_t ownPeriod = periodIn(plan, slot);
    // A negative grid is a duty number in disguise: -7 asks for the times of duty 7 instead of a
    // lesson's. The slot then still supplies the weekday and the own period.
    const Interval entry = grid >= 0 ? slotTimes(plan, grid, slot) : dutyTimes(plan, static_cast<std::size_t>(-grid));
    std::size_t first = 0, last = 0;
    periodRange(plan, d, entry, ownPeriod, first, last);
    // Absence is tested once, for the asked slot, and decides the whole query. The neighbouring
    // periods walked below are not tested for it.
    if (!IsTeacherFreeOfAbsenceInSlot(ctx, day, teacher, slot, from, to))
        return TeacherStatus::Absent;

    // This code is carried from period to period, so the result is the strongest state found
    // across the range and not that of the last period.
    int state = 0;
    for (std::size_t p = first; p <= last; ++p) {
        const std::size_t t = plan.slotAt(d, p);
        if (t == 0)
            continue;
        bool flexible = false, special = false, special2 = false, specialSubst = false, teaches = false,
             supervisingUnit = false, substitutes = false, vertFach = false, supervision = false,
             supervisesAlready = false, freeAnyway = false;
        const bool allAbsent = IsSlotInAllClassesAbsence(day, t);
        const int u = FindTeacherLessonInSlot(ctx, day, teacher, t);
        // The teacher's times follow the grid of the class being taught. A substitution replaces
        // it with the grid of the entry's class, while duties, special hours and exams are
        // measured in main grid 0.
        int teacherGrid = unitGrid(plan, u);
        std::size_t e = FindSubstitutionOfTeacherInSlot(ctx, day, teacher, t, from, to);
        if (e != 0) {
            const TVertretungseintrag& s = day.Eintraege[e];
            teacherGrid = (s.Flags & (EntryFlag::Supervision | EntryFlag::SpecialHour | EntryFlag::Exam))
                              ? 0
                              : classGrid(plan, s.Klasse);
        }
        // Different grids can make separate periods collide. With an asked span of 480 to 525 and
        // a next period starting at 520 in the teacher's grid, that next period counts as well.
        const Interval own = slotTimes(plan, teacherGrid, t);

        // The lookup uses the asked span and not period p, so just the test on u can change its
        // outcome between periods. Duties at position 1 are left out, and so are duties that
        // another teacher has taken over.
        if (const std::size_t k = FindTeacherSupervisionAtTime(plan, teacher, d, entry.start, entry.end);
            k != 0 && dutyPosition(plan, k) != 1 && u != -5) {
            std::size_t handed = 0;
            if (!IsSupervisionHandedOver(day, teacher, k, handed))
                supervision = true;
        }
        // A duty the teacher takes on replaces the lesson substitution in e. The last match stays
        // in e, while outEntry keeps the first one unless the overlap block below overwrites it.
        for (std::size_t j = 1; j <= day.EintragZahl; ++j) {
            const TVertretungseintrag& x = day.Eintraege[j];
            if (!x.has(EntryFlag::Supervision) || x.isAbsence() || x.Vertreter != teacher)
                continue;
            if (dutyDay(plan, x.Klasse) != d || !overlaps(dutyTimes(plan, x.Klasse), entry))
                continue;
            supervisesAlready = true;
            e = j;
            if (outEntry == 0)
                outEntry = j;
        }

        // A period whose own times miss the asked span adds no lesson or substitution. The duty
        // signals and the whole-school absence are still applied for it.
        if (overlaps(own, entry)) {
            // Special hours raise a signal at the asked slot alone. One in a neighbouring period
            // leaves both flags false, which makes freeAnyway true further down.
            if (!allAbsent && isCallableSpecialHour(u) && t == slot) {
                flexible = true;
            } else if (!allAbsent && u < 0 && u != -11 && t == slot) {
                special = true;
                if (inSpecialSet(ctx, day, ListSet::Sonderstunden2, -u))
                    special2 = true;
                else if (inSpecialSet(ctx, day, ListSet::Sonderstunden, -u))
                    specialSubst = true;
            }
            if (e != 0) {
                // An entry at the asked slot replaces one found in an earlier period, whereas an
                // entry from another period is reported only while outEntry is still empty.
                if (outEntry == 0 || t == slot)
                    outEntry = e;
                const TVertretungseintrag& s = day.Eintraege[e];
                // The break leaves the period loop, so a duty or exam is final: later periods are
                // not looked at and the ranking below is skipped.
                if (s.Flags & (EntryFlag::Supervision | EntryFlag::SpecialHour)) {
                    state = TeacherStatus::SubstitutesDuty;
                    break;
                }
                if (s.has(EntryFlag::Exam)) {
                    state = TeacherStatus::ExamSupervision;
                    break;
                }
                substitutes = true;
            } else if (!allAbsent) {
                freeAnyway = !(flexible || special);
                if (u > 0) {
                    if (subjectInVertFach(ctx, day, u))
                        vertFach = true;
                    else
                        teaches = true;
                    freeAnyway = lessonTakesPlaceForNobody(ctx, day, teacher, u, t, from, to);
                }
                const int ownState = GetOwnLessonEntryState(ctx, day, 0, teacher, t, from, to);
                freeAnyway = freeAnyway || ownState == 2 || ownState == 3;
                if (freeAnyway)
                    teaches = false;
                else if (u > 0 && (plan.unit(static_cast<std::size_t>(u))->Flags & UnitFlag::SupervisedFirst))
                    supervisingUnit = true;
            }
        }

        // Moves the state to next only from one of the listed states, which turns the lists into a
        // ranking. The calls run in sequence, each seeing the result of the one before: from 0,
        // teaches gives 3, and supervision then changes nothing because 3 is not in its list.
        auto apply = [&state](bool signal, int next, std::initializer_list<int> allowed) {
            if (signal && std::find(allowed.begin(), allowed.end(), state) != allowed.end())
                state = next;
        };
        apply(flexible && !freeAnyway, 1, {0, 14});
        apply(special && !freeAnyway, 2, {0, 1, 8, 11, 14});
        apply(allAbsent, 14, {0, 14});
        // This refines the code set two calls earlier: special lifts 0 to 2, and special2 then
        // takes 2 to 13, or specialSubst takes it to 15.
        apply(special2 && !freeAnyway, 13, {0, 2, 14});
        apply(specialSubst && !freeAnyway, 15, {0, 2, 8, 11, 14});
        apply(teaches && !supervisingUnit, 3, {0, 1, 2, 5, 6, 8, 11, 12, 13, 14, 15});
        apply(supervisingUnit, 6, {0, 1, 2, 5, 6, 11, 13, 14, 15});
        apply(substitutes, 5, {0, 1, 2, 5, 6, 8, 11, 12, 13, 14, 15});
        apply(vertFach, 12, {0, 1, 2, 5, 6, 8, 11, 12, 13, 14});
        apply(supervision, 8, {0, 1, 6});
        apply(supervisesAlready, 11, {0, 1, 8});
    }
    return state;
}

int GetTeacherSlotStatusForEntry(const SubstContext& ctx, const TTagesplan& day, std::size_t entry,
                                 std::size_t teacher, std::size_t& outEntry)
{
    outEntry = 0;
    if (!day.Plan || entry < 1 || entry > day.EintragZahl)
        return TeacherStatus::NoSlot;
    const tdaten2& plan = *day.Plan;
    const TVertretungseintrag& r = day.Eintraege[entry];
    // Klasse is the duty number here. Position 1 is handled like a lesson by the slot query below;
    // the other positions are compared duty against duty.
    const bool breakDuty = r.has(EntryFlag::Supervision) && dutyPosition(plan, r.Klasse) != 1;
    if (breakDuty) {
        if (!IsTeacherAvailableForEntry(ctx, day, teacher, entry))
            return TeacherStatus::Absent;
        int s = TeacherStatus::Free;
        if (const TLehrer* t = plan.teacher(teacher))
            for (std::size_t k = 1; k <= 10 && t->Aufsichten[k] != 0; ++k)
                if (SupervisionsCoincide(plan, t->Aufsichten[k], r.Klasse))
                    s = TeacherStatus::OwnDuty;
        // Runs after the teacher's own duties so that a duty taken over from someone else outranks
        // them. With several matches the last one is reported in outEntry.
        for (std::size_t j = 1; j <= day.EintragZahl; ++j) {
            const TVertretungseintrag& x = day.Eintraege[j];
            if (j != entry && x.has(EntryFlag::Supervision) && !x.isAbsence() && x.Vertreter == teacher &&
                SupervisionsCoincide(plan, x.Klasse, r.Klasse)) {
                s = TeacherStatus::SubstitutesDuty;
                outEntry = j;
            }
        }
        return s;
    }

    int s = GetTeacherSlotStatus(ctx, day, teacher, r.Slot, outEntry, r.VonDatum, r.BisDatum);
    auto breakCheck = [&](int position) {
        // Only codes 0 and 1 still leave room for a break duty; a higher code already says the
        // teacher is taken and must not be replaced.
        if (s > 1)
            return;
        std::size_t handed = 0;
        // An own duty that has been handed to someone else no longer ties the teacher, so both
        // conditions are needed.
        if (FindTeacherSupervision(plan, teacher, r.Slot, position) != 0 &&
            !IsBreakSupervisionHandedOver(day, entry, teacher, r.Slot, position, handed))
            s = TeacherStatus::OwnDuty;
        const bool before = position == 0;
        const std::size_t neighbour = before ? r.Slot - 1 : r.Slot + 1;
        const bool neighbourOnDay = plan.isValidSlot(neighbour) && dayIn(plan, neighbour) == dayIn(plan, r.Slot);
        // A taken-over break duty overwrites the own duty set just above. The entry being asked
        // about is skipped so that it cannot conflict with itself.
        for (std::size_t j = 1; j <= day.EintragZahl; ++j) {
            const TVertretungseintrag& x = day.Eintraege[j];
            if (j == entry || !x.has(EntryFlag::Supervision) || x.isAbsence() || x.Vertreter != teacher)
                continue;
            const int lage = dutyPosition(plan, x.Klasse);
            // The same break may be stored at the neighbouring slot with the mirrored position,
            // for example position 2 at slot 8 as Lage 0 at slot 9.
            if ((x.Slot == r.Slot && lage == position) ||
                (neighbourOnDay && x.Slot == neighbour && lage == 2 - position)) {
                s = TeacherStatus::SubstitutesBreakDuty;
                outEntry = j;
            }
        }
    };
    // The entry's flags decide which of the two breaks are checked; without a flag a duty in that
    // break does not affect the result.
    if (r.has(EntryFlag::BreakBeforeExcluded))
        breakCheck(0);
    if (r.has(EntryFlag::BreakAfterExcluded))
        breakCheck(2);
    return s;
}

int GetTeacherStatusForEntry(const SubstContext& ctx, const TTagesplan& day, int grid, std::size_t entry,
                             std::size_t& outEntry, std::size_t teacher)
{
    outEntry = 0;
    if (!day.Plan || !isTimeGridMode(*day.Plan))
        return GetTeacherSlotStatusForEntry(ctx, day, entry, teacher, outEntry);
    if (entry < 1 || entry > day.EintragZahl)
        return TeacherStatus::NoSlot;
    const tdaten2& plan = *day.Plan;
    const TVertretungseintrag& r = day.Eintraege[entry];
    // A break duty entry is judged by its times alone. The checks of the breaks around a lesson
    // below do not apply to it.
    if (r.has(EntryFlag::Supervision) && dutyPosition(plan, r.Klasse) != 1)
        return GetTeacherStatusByTimes(ctx, day, grid, teacher, outEntry, r.VonDatum, r.BisDatum, r.Slot);
    int s = GetTeacherStatusByTimes(ctx, day, grid, teacher, outEntry, r.VonDatum, r.BisDatum, r.Slot);
    const std::size_t d = dayIn(plan, r.Slot);
    auto window = [&](Interval w) {
        // Codes above 1 already mean the teacher is taken, and a negative grid names a duty, which
        // has no lesson times to lay a window around.
        if (s > 1 || grid < 0)
            return;
        if (const std::size_t k = FindTeacherSupervisionAtTime(plan, teacher, d, w.start, w.end); k != 0) {
            std::size_t handed = 0;
            if (!IsSupervisionHandedOver(day, teacher, k, handed))
                s = TeacherStatus::OwnDuty;
        }
        for (std::size_t j = 1; j <= day.EintragZahl; ++j) {
            const TVertretungseintrag& x = day.Eintraege[j];
            if (j == entry || !x.has(EntryFlag::Supervision) || x.isAbsence() || x.Vertreter != teacher)
                continue;
            if (dutyDay(plan, x.Klasse) == d && overlaps(dutyTimes(plan, x.Klasse), w)) {
                s = TeacherStatus::SubstitutesBreakDuty;
                outEntry = j;
            }
        }
    };
    const Interval own = slotTimes(plan, grid, r.Slot);
    // The window is the 5 units directly before the lesson. For a start of 480 it runs from 475 to
    // 480, so a duty ending at 480 is caught and one ending at 475 is not.
    if (r.has(EntryFlag::BreakBeforeExcluded))
        window({own.start - 5, own.start});
    // For an end of 525 this gives 525 to 530. A duty that begins right at the end of the lesson
    // is caught, one that begins at 530 is not.
    if (r.has(EntryFlag::BreakAfterExcluded))
        window({own.end, own.end + 5});
    return s;
}

// --- rooms ---

namespace {

// Bundles what the room helpers share. It holds references, so it must not outlive the arguments
// of the query that builds it.
struct RoomCheck {
    const SubstContext& ctx;
    const TTagesplan& day;
    const tdaten2& plan;
    std::size_t room;
};

bool classesFreeAt(const RoomCheck& c, int unit, std::size_t slot, std::int32_t from, std::int32_t to)
{
    // The dates and the slot shape which classes are collected; the test on the list afterwards
    // takes the slot but no dates.
    TKlassenliste list;
    CollectLessonClasses(c.ctx, c.day, static_cast<std::size_t>(unit), list, false, to, from, slot);
    return AreListClassesFreeAtSlot(c.ctx, c.day, 0, slot, list);
}

// An entry of the slot that moved its lesson out of the room (or keeps it for the same substitute).
bool lessonMovedOut(const RoomCheck& c, std::size_t slot, const TVertretungseintrag* r)
{
    // The entry r is recognised by its address, so it has to point into the day's own Eintraege
    // array. A null r exempts no entry and switches off the same-substitute case.
    for (std::size_t i = 1; i <= c.day.EintragZahl; ++i) {
        const TVertretungseintrag& e = c.day.Eintraege[i];
        if (&e == r || e.Slot != slot || (e.Flags & kNotLesson) || e.Raum != c.room)
            continue;
        if (e.Vertretungsraum != c.room || (r && e.Vertreter == r->Vertreter))
            return true;
    }
    return false;
}

// One room absence pass: 4 for a plain one, 8 for a written test, 6 (final) for an exam.
int roomAbsence(const RoomCheck& c, std::size_t slot, std::int32_t from, std::int32_t to, int s, bool& final,
                std::size_t* outEntry)
{
    // The code passed in as s comes back unchanged if no absence of the room covers the slot. With
    // outEntry given, the first written test is final and reported. Without it the scan goes on,
    // and a later plain absence replaces the written test. An exam is final either way but leaves
    // outEntry untouched.
    for (std::size_t i = 1; i <= c.day.EintragZahl; ++i) {
        const TVertretungseintrag& a = c.day.Eintraege[i];
        if (a.Raum != c.room || !DoesAbsenceCoverSlot(c.ctx, c.day, a, slot, from, to))
            continue;
        if (a.has(EntryFlag::Exam)) {
            final = true;
            return RoomStatus::ExamAbsence;
        }
        if (a.kind() == EntryKind::Schulaufgabe) {
            s = RoomStatus::WrittenTest;
            if (outEntry) {
                *outEntry = i;
                final = true;
                return s;
            }
        } else {
            s = RoomStatus::Absent;
        }
    }
    return s;
}

bool tooSmall(const tdaten2& plan, std::size_t room, std::size_t unit)
{
    const TRaum* r = plan.room(room);
    const TEinheit* u = plan.unit(unit);
    // Equal numbers fit: 30 seats for 30 pupils is not too small. An unknown room or unit counts
    // as fitting.
    return r && u && r->Platzzahl < u->Schuelerzahl;
}

int evaluateRoomForEntry(const RoomCheck& c, const TVertretungseintrag& r, std::size_t t, bool timeGrids)
{
    int s = 0;
    const std::int32_t from = r.VonDatum, to = r.BisDatum;
    const bool exam = r.has(EntryFlag::Exam);
    // A positive result is the teacher who occupies the room, 0 means nobody and a negative one a
    // blocked room. The block counts only at the entry's own slot, and not for an exam entry.
    int w = GetRoomOccupant(c.plan, c.room, t, 1);
    if (w < 0 && !exam && t == r.Slot)
        s = RoomStatus::Blocked;
    bool usable = true;
    if (w > 0) {
        int u = FindTeacherLessonInSlot(c.ctx, c.day, static_cast<std::size_t>(w), t);
        // The occupant gives the room up if there is no lesson or its classes are all free. A
        // special hour (u below 0) does not count as leaving here and is judged further down.
        bool leaves = u >= 0 && (u == 0 || classesFreeAt(c, u, t, from, to));
        // A room shared by several teachers is taken by the first of them whose lesson still
        // takes place there.
        if (leaves && GetRoomOccupantCount(c.plan, c.room, t) > 1) {
            // The search goes from the highest teacher number down, so the highest-numbered match
            // replaces the occupant. The unsigned counter ends safely because the loop stops at 0.
            for (std::size_t o = c.plan.LehrerZahl; o >= 1; --o) {
                if (static_cast<int>(o) == w || !IsRoomOfTeacherAtSlot(c.plan, o, t, c.room))
                    continue;
                const int ou = FindTeacherLessonInSlot(c.ctx, c.day, o, t);
                // A special hour takes over the room at once. The flag leaves stays true, which
                // does no harm because the test below uses it only together with u > 0.
                if (ou < 0) {
                    w = static_cast<int>(o);
                    u = ou;
                    break;
                }
                if (ou > 0 && !classesFreeAt(c, ou, t, from, to)) {
                    w = static_cast<int>(o);
                    u = ou;
                    leaves = false;
                    break;
                }
            }
        }
        // At the entry's own slot the occupant does not stand in the way if it is the entry's
        // teacher or its substitute.
        usable = u == 0 || (t == r.Slot && (w == r.Lehrer || w == r.Vertreter));
        if (!usable) {
            const bool wAbsent = !IsTeacherPresentInSlot(c.ctx, c.day, static_cast<std::size_t>(w), t, from, to);
            // An absent occupant frees the room if GetTeacherRoom names a different room for that
            // slot. The branches after it cover lessons without classes, special hours and lessons
            // moved elsewhere.
            if (GetTeacherRoom(c.plan, static_cast<std::size_t>(w), t, 1) != static_cast<int>(c.room) && wAbsent)
                usable = true;
            else if (u > 0 && leaves)
                usable = true;
            // Without time grids an absent occupant with a special hour frees the room at the
            // entry's own slot too.
            else if (u < 0 && wAbsent && (t != r.Slot || !timeGrids))
                usable = true;
            else if (lessonMovedOut(c, t, &r))
                usable = true;
        }
        if (!usable)
            s = u < 0 ? RoomStatus::SpecialHour : RoomStatus::Occupied;
    }
    // An exam entry goes through the absence test even in an occupied room, so an absence there
    // can replace Occupied or SpecialHour. A blocked room keeps its code.
    if ((usable || exam) && s != RoomStatus::Blocked) {
        bool final = false;
        s = roomAbsence(c, t, from, to, s, final, nullptr);
        if (final)
            return s;
    }
    // A blocked room is scanned too, because an entry of the same substitute in this room lifts
    // the block. Someone else's entry turns either case into GivenAway, and the last such entry
    // decides.
    if (usable || s == RoomStatus::Blocked) {
        for (std::size_t i = 1; i <= c.day.EintragZahl; ++i) {
            const TVertretungseintrag& e = c.day.Eintraege[i];
            if (&e == &r || e.Slot != t || (e.Flags & kNotLesson) || e.Vertretungsraum != c.room)
                continue;
            if (!permanentDatesOverlap(c.ctx, c.day, e, from, to))
                continue;
            if (e.Vertreter != 0 && e.Vertreter == r.Vertreter) {
                // The room is taken by the entry's own substitute.
                if (s == RoomStatus::Blocked)
                    s = RoomStatus::Free;
                continue;
            }
            s = RoomStatus::GivenAway;
        }
    }
    // Size is the weakest objection and shows only if nothing else was found. It needs an entry
    // with both a teacher and a unit, since the unit supplies the number of pupils.
    if (s == 0 && r.Lehrer != 0 && r.Einheit != 0 && tooSmall(c.plan, c.room, r.Einheit))
        s = RoomStatus::TooSmall;
    return s;
}

} // namespace

int GetRoomStatusForEntry(const SubstContext& ctx, const TTagesplan& day, std::size_t room, std::size_t entry)
{
    if (room == 0)
        return RoomStatus::NoRoom;
    if (!day.Plan || entry < 1 || entry > day.EintragZahl)
        return RoomStatus::NoRoom;
    const tdaten2& plan = *day.Plan;
    const TVertretungseintrag& r = day.Eintraege[entry];
    const RoomCheck c{ctx, day, plan, room};
    // Without time grids the entry's own slot is the only one that can clash.
    if (!isTimeGridMode(plan))
        return evaluateRoomForEntry(c, r, r.Slot, false);

    const int grid = GetEntryTimeGrid(day, entry);
    const Interval own = slotTimes(plan, grid, r.Slot);
    const std::size_t d = dayIn(plan, r.Slot);
    std::size_t first = 0, last = 0;
    periodRange(plan, d, own, periodIn(plan, r.Slot), first, last);
    int result = 0;
    for (std::size_t p = first; p <= last; ++p) {
        const std::size_t t = plan.slotAt(d, p);
        if (t == 0)
            continue;
        // The entry's own slot is evaluated without a time test. Another period counts only if the
        // room has a grid there, not a negative one, and its times meet the entry's.
        if (t != r.Slot) {
            const int occupantGrid = GetRoomSlotTimeGrid(plan, room, t);
            if (occupantGrid < 0 || !overlaps(slotTimes(plan, occupantGrid, t), own))
                continue;
        }
        const int s = evaluateRoomForEntry(c, r, t, true);
        if (s == 0)
            continue;
        // The first code other than 0 is kept until a stronger one arrives. The sequence 2, 1, 3,
        // 5 yields 2, then 1, then 3, and stays 3. Codes 4 and 8 replace whatever was there, while
        // 6 counts only if it comes first.
        if (result == 0)
            result = s;
        else if (s == 1 && result == 2)
            result = 1;
        else if (s == 3 && (result == 1 || result == 2 || result == 5 || result == 7))
            result = 3;
        else if (s == 4 || s == 8)
            result = s;
        else if (s == 5 && (result == 1 || result == 2 || result == 7))
            result = 5;
        else if (s == 7 && (result == 1 || result == 2))
            result = 7;
    }
    return result;
}

int GetRoomSlotStatus(const SubstContext& ctx, const TTagesplan& day, std::size_t room, std::size_t unit,
                      std::size_t& outEntry, std::int32_t from, std::int32_t to, std::size_t slot)
{
    outEntry = 0;
    if (room == 0 || !day.Plan)
        return RoomStatus::NoRoom;
    const tdaten2& plan = *day.Plan;
    const RoomCheck c{ctx, day, plan, room};
    const int w = GetRoomOccupant(plan, room, slot, 1);
    // A blocked room ends the query before absences and other entries are looked at, so outEntry
    // stays 0.
    if (w < 0)
        return RoomStatus::Blocked;
    int code = 0;
    const int u = w > 0 ? FindTeacherLessonInSlot(ctx, day, static_cast<std::size_t>(w), slot) : 0;
    if (w > 0 && u < 0) {
        code = RoomStatus::SpecialHour;
    } else if (w > 0) {
        // No entry is being placed here, so null is passed and every lesson entry that leaves this
        // room counts.
        const bool usable = (u > 0 && classesFreeAt(c, u, slot, from, to)) || lessonMovedOut(c, slot, nullptr);
        if (!usable)
            code = RoomStatus::Occupied;
    }
    bool final = false;
    code = roomAbsence(c, slot, from, to, code, final, &outEntry);
    if (final)
        return code;
    // A room given to another lesson outranks the codes found so far, absences included. The last
    // match is the one reported in outEntry.
    for (std::size_t i = 1; i <= day.EintragZahl; ++i) {
        const TVertretungseintrag& e = day.Eintraege[i];
        if (e.Slot != slot || (e.Flags & (kNotLesson | EntryFlag::SpecialHour)) || e.Vertretungsraum != room)
            continue;
        if (!permanentDatesOverlap(ctx, day, e, from, to))
            continue;
        code = RoomStatus::GivenAway;
        outEntry = i;
    }
    if (code == 0 && unit != 0 && tooSmall(plan, room, unit))
        code = RoomStatus::TooSmall;
    return code;
}

int GetRoomSlotStatusByTimes(const SubstContext& ctx, const TTagesplan& day, int grid, std::size_t room,
                             std::size_t& outEntry, std::int32_t from, std::int32_t to, std::size_t slot,
                             std::size_t unit)
{
    outEntry = 0;
    if (!day.Plan || !isTimeGridMode(*day.Plan))
        return GetRoomSlotStatus(ctx, day, room, unit, outEntry, from, to, slot);
    if (room == 0)
        return RoomStatus::NoRoom;
    const tdaten2& plan = *day.Plan;
    const RoomCheck c{ctx, day, plan, room};
    const std::size_t d = dayIn(plan, slot);
    const Interval asked = slotTimes(plan, grid, slot);
    std::size_t first = 0, last = 0;
    periodRange(plan, d, asked, periodIn(plan, slot), first, last);

    // The occupant at the slot itself fixes the grid the other periods are measured in.
    const int occupant = GetRoomOccupant(plan, room, slot, 1);
    const int lesson = occupant > 0 ? FindTeacherLessonInSlot(ctx, day, static_cast<std::size_t>(occupant), slot) : 0;
    const int h = lesson > 0 ? unitGrid(plan, lesson) : 0;

    int result = 0;
    for (std::size_t p = first; p <= last; ++p) {
        const std::size_t cs = plan.slotAt(d, p);
        // Periods are compared by time: the period in the occupant's grid h against the asked slot
        // in its own grid. A period that does not collide adds nothing.
        if (cs == 0 || !DoSlotsCollide(plan, cs, h, slot, grid))
            continue;
        int s = 0;
        const int x = GetRoomOccupant(plan, room, cs, 1);
        // A block at the asked slot ends the whole query. In the other periods a negative occupant
        // is simply not treated as one.
        if (x < 0 && cs == slot)
            return RoomStatus::Blocked;
        if (x > 0 && cs == slot && lesson < 0)
            s = RoomStatus::SpecialHour;
        if (x > 0) {
            // A special hour holds the room at the asked slot even if its teacher is away, unless
            // the lesson was moved out. In another colliding period the teacher's absence is
            // enough to free the room.
            bool usable = (lesson > 0 && classesFreeAt(c, lesson, cs, from, to)) ||
                          (lesson < 0 && cs != slot &&
                           !IsTeacherPresentInSlot(ctx, day, static_cast<std::size_t>(x), cs, from, to)) ||
                          lessonMovedOut(c, cs, nullptr);
            if (!usable)
                s = lesson < 0 ? RoomStatus::SpecialHour : RoomStatus::Occupied;
        }
        bool final = false;
        s = roomAbsence(c, cs, from, to, s, final, &outEntry);
        // A final absence in any colliding period ends the walk and overrides what earlier periods
        // gave.
        if (final)
            return s;
        for (std::size_t i = 1; i <= day.EintragZahl; ++i) {
            const TVertretungseintrag& e = day.Eintraege[i];
            if ((e.Flags & (kNotLesson | EntryFlag::SpecialHour)) || e.Vertretungsraum != room || e.Slot == 0)
                continue;
            // Entries are matched by colliding times and not by equal slots, each in its own grid,
            // so an entry from a neighbouring period can take the room too.
            if (!DoSlotsCollide(plan, e.Slot, GetEntryTimeGrid(day, i), cs, h))
                continue;
            if (!permanentDatesOverlap(ctx, day, e, from, to))
                continue;
            s = RoomStatus::GivenAway;
            outEntry = i;
        }
        if (s == 0 && unit != 0 && tooSmall(plan, room, unit))
            s = RoomStatus::TooSmall;
        if (s == 0)
            continue;
        // The ranking differs from the one in GetRoomStatusForEntry: here 4 replaces only 1, and
        // 3, 5 and 7 replace 4. A 4 followed by a 7 therefore ends as 7.
        if (result == 0)
            result = s;
        else if (s == 3 && (result == 1 || result == 4 || result == 5 || result == 7))
            result = 3;
        else if (s == 4 && result == 1)
            result = 4;
        else if (s == 5 && (result == 1 || result == 4 || result == 7))
            result = 5;
        else if (s == 7 && (result == 1 || result == 4))
            result = 7;
    }
    return result;
}

// Lists the rooms that are free for the entry and those that are merely too small, then scores and
// sorts them. The unit is passed separately and drives the scores, while the status check uses the
// unit stored in the entry.
void CollectRoomCandidates(const SubstContext& ctx, const TTagesplan& day, std::size_t entry, std::size_t unit,
                           std::size_t& total, std::size_t& freeCount, std::vector<RoomCandidate>& list)
{
    list.clear();
    total = 0;
    freeCount = 0;
    if (!day.Plan || entry < 1 || entry > day.EintragZahl)
        return;
    const tdaten2& plan = *day.Plan;
    const TVertretungseintrag& r = day.Eintraege[entry];
    // Indexed by room number, hence the extra element for the unused 0. Each status is worked out
    // once and then read by both passes below.
    std::vector<int> codes(plan.RaeumeZahl + 1, RoomStatus::NoRoom);
    for (std::size_t room = 1; room <= plan.RaeumeZahl; ++room)
        codes[room] = GetRoomStatusForEntry(ctx, day, room, entry);
    for (std::size_t room = 1; room <= plan.RaeumeZahl; ++room)
        if (codes[room] == RoomStatus::Free)
            list.push_back({static_cast<std::uint16_t>(room), 0});
    // Both counts are taken before sorting, so freeCount is a number of rooms and not a boundary
    // in the finished list. A too small room starts at -100, but with 50 for the room group and
    // 100 for being the unit's own room it reaches 50 and can pass free rooms.
    freeCount = list.size();
    for (std::size_t room = 1; room <= plan.RaeumeZahl; ++room)
        if (codes[room] == RoomStatus::TooSmall)
            list.push_back({static_cast<std::uint16_t>(room), -100});
    total = list.size();

    const TEinheit* u = plan.unit(unit);
    const TRaum* ownRoom = plan.room(r.Raum);
    const tkla2* klasse = plan.schoolClass(r.Klasse);
    const bool courseClass = r.Klasse != 0 && IsCourseLevelClass(plan, r.Klasse);
    const TLehrer* substitute = plan.teacher(r.Vertreter);
    const TKLRGruppe* substituteRooms = substitute ? plan.roomGroup(substitute->Raumgruppe) : nullptr;
    for (RoomCandidate& candidate : list) {
        // The dereference relies on plan.room giving a record for each number from 1 to
        // RaeumeZahl, the range the candidates were drawn from.
        const TRaum& room = *plan.room(candidate.room);
        int score = candidate.score;
        // A room marked with the kRoomSubject bit loses 15 points unless the unit's own room group
        // contains it, or if no unit is known.
        if (u && IsRoomInUnitRoomGroup(plan, candidate.room, unit))
            score += 50;
        else if (room.Verwendung & kRoomSubject)
            score -= 15;
        if (u && u->Raum == candidate.room)
            score += 100;
        const bool courseRoom = (room.Verwendung & kRoomCourseLevel) != 0;
        // A match of course class and course room earns 30 and an ordinary class in an ordinary
        // room 10; the two mixed cases earn nothing.
        if (courseClass && courseRoom)
            score += 30;
        else if (!courseClass && !courseRoom)
            score += 10;
        // Rooms far from the original one lose a point per step of Lage: 7 against 3 costs 4.
        if (ownRoom)
            score -= std::abs(static_cast<int>(ownRoom->Lage) - static_cast<int>(room.Lage));
        // For a grade class its home room gets a bonus, and other rooms pay for their distance to
        // it on top of the distance to the original room.
        if (klasse && IsGradeClass(plan, r.Klasse)) {
            if (klasse->Klassenraum == candidate.room)
                score += 30;
            else if (const TRaum* home = plan.room(klasse->Klassenraum))
                score -= std::abs(static_cast<int>(room.Lage) - static_cast<int>(home->Lage));
        }
        // Unused seats cost a quarter point each, rounded down: 60 seats for 28 pupils cost 32 / 4
        // = 8. The max with 0 keeps a too small room from gaining points.
        if (u)
            score -= std::max(0, static_cast<int>(room.Platzzahl) - static_cast<int>(u->Schuelerzahl)) / 4;
        if (substitute && substitute->Lehrerraum == candidate.room)
            score += 50;
        // The index is held within both the stated count and the real size of the member list. A
        // room listed twice collects the bonus twice.
        if (substituteRooms)
            for (std::size_t k = 1; k <= substituteRooms->Anzahl && k < substituteRooms->Mitglieder.size(); ++k)
                if (substituteRooms->Mitglieder[k] == candidate.room)
                    score += 30;
        // Clamping before the cast keeps an extreme score from wrapping round in 16 bits and
        // landing at the wrong end of the order.
        candidate.score = static_cast<std::int16_t>(std::clamp(score, -32768, 32767));
    }
    // Rooms of equal score keep their order.
    std::stable_sort(list.begin(), list.end(),
                     [](const RoomCandidate& a, const RoomCandidate& b) { return a.score > b.score; });
}

} // namespace korva
