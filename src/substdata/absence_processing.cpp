/*
 * Turns the absences of a day record into the entries that need a substitute or another room, and
 * takes such entries back once nothing explains them. GenerateAbsenceEntries does this for a
 * permanent plan by date ranges, RefreshDayFromAbsences for a single day by period masks. Both
 * mark part-class absences, generate slot by slot, free absent teachers and rooms, then test each
 * generated entry's cause. ApplyPermanentPlanToDay merges permanent entries into a day before such
 * a refresh. Absences must stand in front of the other entries. Entry indexes start at 1, and 0
 * means none, also after a removal call.
 */
#include "substdata/absence_processing.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_kinds.h"
#include "plandata/message_boxes.h"
#include "plandata/plan_entries.h"
#include "plandata/predicates.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/tdaten2.h"
#include "plandata/week_grid.h"
#include "substdata/day_numbers.h"
#include "substdata/day_records.h"
#include "substdata/entry_maintenance.h"
#include "substdata/entry_tests.h"
#include "substdata/extra_work.h"
#include "substdata/day_lessons.h"
#include "substdata/option_lists.h"
#include "substdata/presence_tests.h"
#include "substdata/slot_status.h"
#include "substdata/subst_context.h"
#include "substdata/timetables.h"

#include <algorithm>
#include <functional>

namespace korva {
namespace {

constexpr const char* kRoomChangeText = "Raum\xE4nderung";
constexpr const char* kClassTestText = "Schulaufgabe";
// A search that met an absence of the whole school in the slot: found, and nothing to do.
constexpr std::size_t kWholeSchoolAway = static_cast<std::size_t>(-1);

// A slot above kMaxSlots gives 0 here and in dayOf instead of a read past the table, so both take
// an entry's Slot unchecked.
std::size_t periodOf(const tdaten2& plan, std::size_t slot) { return slot <= kMaxSlots ? plan.SlotStunde[slot] : 0; }
std::size_t dayOf(const tdaten2& plan, std::size_t slot) { return slot <= kMaxSlots ? plan.SlotTag[slot] : 0; }
// Entries are stored from index 1. Index 0 and kWholeSchoolAway both fail this test, so a search
// result can be checked with it directly.
bool validIndex(const TTagesplan& day, std::size_t i) { return i >= 1 && i <= day.EintragZahl; }

// Kind and text are replaced together so that they cannot drift apart. All flags outside KindMask
// stay, and None with an empty text turns the entry back into one without a kind.
void setComment(TVertretungseintrag& e, EntryKind kind, const char* text)
{
    e.Flags = (e.Flags & ~EntryFlag::KindMask) | kindBits(kind);
    e.Kommentar = text;
}

// Supervision entries keep their duty number in Klasse. Null comes back for 0, for a number above
// the count and for one outside the vector, so callers must test the result before reading Lage or
// Slot.
const TAufsicht* duty(const tdaten2& plan, std::size_t n)
{
    return n >= 1 && n <= plan.AufsichtenZahl && n < plan.Aufsichten.size() ? &plan.Aufsichten[n] : nullptr;
}

// Index of the last absence in the leading block, 0 when the first entry is none. With absence,
// absence, lesson, absence the result is 2, so an absence behind a lesson is not reached by the
// loops that stop here. The bound is tested before entry n + 1 is read.
std::size_t absenceBlockEnd(const TTagesplan& day)
{
    std::size_t n = 0;
    while (n < day.EintragZahl && day.Eintraege[n + 1].isAbsence())
        ++n;
    return n;
}

// The first entry that fits the cause. In a permanent plan only entries of the absence's dates
// fit; generated entries with its start take over its end first, so that a lengthened or
// shortened absence carries them along.
std::size_t findGenerated(const SubstContext& ctx, TTagesplan& day, const TVertretungseintrag& a, std::size_t slot,
                          std::uint32_t carriedFlags, const std::function<bool(const TVertretungseintrag&)>& fits)
{
    // Permanent plans match by dates, day records by slot alone. A day without a timetable reads
    // period 0.
    const bool permanent = IsPermanentPlan(ctx, day);
    const std::size_t period = day.Plan ? periodOf(*day.Plan, slot) : 0;
    for (std::size_t i = 1; i <= day.EintragZahl; ++i) {
        TVertretungseintrag& e = day.Eintraege[i];
        // Absences stand first, so a whole-school absence is met before a lesson entry that would
        // fit. The bit test needs a period below 32, since a larger shift of the 32-bit mask is
        // undefined. With mask 12 (binary 1100), period 3 is covered and period 1 is not.
        if (!permanent && e.isAbsence() && e.has(EntryFlag::WholeSchool) && period < 32 &&
            (e.Stundenmaske >> period & 1u))
            return kWholeSchoolAway;
        if (!fits(e))
            continue;
        if (permanent) {
            // The end date is taken over before the comparison below. An entry for days 10 to 20
            // whose absence now runs from 10 to 25 becomes 10 to 25 and matches. In the other
            // order it would be rejected and a second entry appended. Callers passing 0 as
            // carriedFlags get exact matching only.
            if (carriedFlags != 0 && (e.Flags & carriedFlags) && e.VonDatum == a.VonDatum)
                e.BisDatum = a.BisDatum;
            if (e.VonDatum != a.VonDatum || e.BisDatum != a.BisDatum)
                continue;
        }
        return i;
    }
    return 0;
}

// Appends a generated entry with the absence's dates; 0 when the record is full.
std::size_t appendGenerated(SubstContext& ctx, TTagesplan& day, const TVertretungseintrag& a,
                            const std::function<void(TVertretungseintrag&)>& fill)
{
    if (!AppendDayEntry(ctx, day))
        return 0;
    // The reference is taken after the append, when the new last entry exists. Everything is reset
    // first, so the fill function sets just what differs from the defaults.
    TVertretungseintrag& e = day.Eintraege[day.EintragZahl];
    e = TVertretungseintrag{};
    e.Stundenmaske = 0;
    // Both dates must equal those of the absence. findGenerated and GetPermanentAbsenceCause
    // compare the two ends exactly in a permanent plan, and an entry with other dates would lose
    // its cause.
    e.VonDatum = a.VonDatum;
    e.BisDatum = a.BisDatum;
    fill(e);
    day.Geaendert = 1;
    return day.EintragZahl;
}

// The unit that supervises the supervised unit u (0 when none), and its teacher.
std::size_t supervisingUnit(const tdaten2& plan, std::size_t u)
{
    for (std::size_t w = 1; w <= plan.EinheitenZahl; ++w) {
        const TEinheit* unit = plan.unit(w);
        if (!unit || !(unit->Flags & UnitFlag::SupervisedFirst))
            continue;
        // Betreut is read from index 1 and ends at the first 0 or at the end of the array. When
        // several units supervise the same one, the lowest unit number wins.
        for (std::size_t k = 1; k < unit->Betreut.size() && unit->Betreut[k] != 0; ++k)
            if (unit->Betreut[k] == u)
                return w;
    }
    return 0;
}
std::size_t supervisingTeacher(const tdaten2& plan, std::size_t u)
{
    const TEinheit* w = plan.unit(supervisingUnit(plan, u));
    return w ? w->Lehrer : 0;
}

// Treats the teacher's duties first and then what he does in slot s, where FindTeacherLessonInSlot
// answers with a negative number for a special hour, 0 for nothing and a positive unit number for
// a lesson. Each part looks for an entry to reuse and appends one only when none fits, so repeated
// runs do not double entries. The absence must be a copy, because entries are appended meanwhile.
void teacherAbsenceAtSlot(SubstContext& ctx, TTagesplan& day, const TVertretungseintrag& a, std::size_t s)
{
    const tdaten2& plan = *day.Plan;
    const std::size_t t = a.Lehrer;
    const TLehrer* teacher = plan.teacher(t);
    if (!teacher)
        return;
    const bool permanent = IsPermanentPlan(ctx, day);

    // Duties of the absent teacher.
    for (std::size_t k = 1; k <= 10; ++k) {
        // The duties are gone through again for each slot of the absence. In a day record with
        // three absent periods, the first call appends the entry of a covered duty and the next
        // two find it and update it.
        const std::size_t n = teacher->Aufsichten[k];
        const TAufsicht* d = duty(plan, n);
        if (!d)
            continue;
        // This temporary entry describes the duty as if it were already recorded, so that
        // IsEntryCoveredByAbsence can judge it like a stored one. A permanent plan skips that and
        // compares just the weekday of the duty with that of slot s.
        TVertretungseintrag probe;
        probe.Flags = EntryFlag::Supervision;
        probe.Klasse = static_cast<std::uint16_t>(n);
        probe.Slot = d->Slot;
        if (permanent ? dayOf(plan, d->Slot) != dayOf(plan, s) : !IsEntryCoveredByAbsence(ctx, day, a, probe))
            continue;
        // The flags argument is 0, so a duty entry does not take over a changed end date. Klasse 0
        // also fits: such an entry has no duty number yet and receives it below, marked with
        // Nachtrag.
        const std::size_t found = findGenerated(ctx, day, a, d->Slot, 0, [&](const TVertretungseintrag& e) {
            return e.has(EntryFlag::Supervision) && !e.isAbsence() && e.Slot == d->Slot && e.Lehrer == t &&
                   (e.Klasse == 0 || e.Klasse == n);
        });
        if (found == kWholeSchoolAway)
            continue;
        if (found != 0) {
            TVertretungseintrag& e = day.Eintraege[found];
            e.Flags |= EntryFlag::TeacherAbsent;
            if (e.Klasse == 0) {
                e.Klasse = static_cast<std::uint16_t>(n);
                e.Flags |= EntryFlag::Nachtrag;
            }
            // A duty entry carries neither room nor unit, so values left in a reused entry are
            // cleared.
            e.Raum = e.Vertretungsraum = e.Einheit = 0;
            day.Geaendert = 1;
        } else {
            appendGenerated(ctx, day, a, [&](TVertretungseintrag& e) {
                e.Flags = EntryFlag::Supervision | EntryFlag::Nachtrag | EntryFlag::TeacherAbsent;
                e.Lehrer = static_cast<std::uint16_t>(t);
                e.Klasse = static_cast<std::uint16_t>(n);
                e.Slot = d->Slot;
            });
        }
    }

    const int u = FindTeacherLessonInSlot(ctx, day, t, s);
    const tstundenplaninfo* info = ctx.timetable(day.PlanIndex);
    // A special hour is returned as its negated number: -3 is special hour 3, which the list
    // Sonderstunden holds as member 4. Special hours outside the list need no substitute and get
    // no entry, nor does one when the timetable information is missing.
    if (u < 0) {
        // Only special hours that themselves need a substitute.
        if (!info || !IsSetMember(static_cast<std::size_t>(-u) + 1, info->Listen[ListSet::Sonderstunden]))
            return;
        const std::size_t found =
            findGenerated(ctx, day, a, s, EntryFlag::TeacherAbsent | EntryFlag::RoomAbsent,
                          [&](const TVertretungseintrag& e) {
                              if (e.Slot != s || e.Lehrer != t || e.isAbsence())
                                  return false;
                              if (e.has(EntryFlag::SpecialHour))
                                  return e.Klasse == static_cast<std::uint16_t>(-u);
                              return e.has(EntryFlag::Supervision) && duty(plan, e.Klasse) &&
                                     duty(plan, e.Klasse)->Lage == 1;
                          });
        if (found == kWholeSchoolAway)
            return;
        if (found != 0) {
            TVertretungseintrag& e = day.Eintraege[found];
            // The match was a duty with Lage 1 in the same slot. It already occupies the teacher
            // there, so it is left alone and no special-hour entry is added.
            if (!e.has(EntryFlag::SpecialHour))
                return;
            e.Flags |= EntryFlag::TeacherAbsent;
            if (e.Klasse == 0)
                e.Klasse = static_cast<std::uint16_t>(-u);
            e.Raum = static_cast<std::uint16_t>(GetTeacherRoom(plan, t, s, 1));
            // A substitute room the user chose stays.
            if (e.Vertretungsraum == 0 && e.Raum != 0 && GetRoomStatusForEntry(ctx, day, e.Raum, found) == 0)
                e.Vertretungsraum = e.Raum;
            e.Einheit = 0;
            day.Geaendert = 1;
        } else {
            appendGenerated(ctx, day, a, [&](TVertretungseintrag& e) {
                e.Flags = EntryFlag::SpecialHour | EntryFlag::Nachtrag | EntryFlag::TeacherAbsent;
                e.Lehrer = static_cast<std::uint16_t>(t);
                e.Klasse = static_cast<std::uint16_t>(-u);
                e.Slot = static_cast<std::uint16_t>(s);
            });
        }
        return;
    }
    if (u == 0)
        return;

    // A negative answer becomes 0, meaning no room. Cast directly to an unsigned type it would
    // turn into a huge room number.
    const std::size_t room = static_cast<std::size_t>(std::max(GetTeacherRoom(plan, t, s, 1), 0));
    std::size_t cls = 0, first = 0;
    // Looks through the coupling for the first class of this teacher that is still there, and
    // stops at it. The absence's own class is passed over. If the teacher has classes 3 and 4 and
    // class 3 is away, the entry is made for class 4 with that class's unit. IsClassAbsentInSlot
    // takes the end date before the start date.
    ForEachRingUnit(plan, static_cast<std::size_t>(u), [&](std::size_t v) {
        const TEinheit& e = *plan.unit(v);
        if (e.Lehrer == t && e.Klasse != a.Klasse && !IsClassAbsentInSlot(ctx, day, e.Klasse, s, a.BisDatum, a.VonDatum)) {
            cls = e.Klasse;
            first = v;
            return false;
        }
        return true;
    });
    if (first == 0)
        return; // the lesson takes place for nobody
    const bool classTest = a.kind() == EntryKind::Schulaufgabe;
    const std::size_t found =
        findGenerated(ctx, day, a, s, EntryFlag::TeacherAbsent | EntryFlag::RoomAbsent,
                      [&](const TVertretungseintrag& e) {
                          if (e.Slot != s || e.Lehrer != t ||
                              (e.Flags & (EntryFlag::Absence | EntryFlag::Supervision | EntryFlag::SpecialHour)))
                              return false;
                          // An ordinary absence accepts any plain lesson entry of the teacher in
                          // this slot. A class test also demands the remaining class or its
                          // coupling, so that an entry for another lesson is not rewritten.
                          return !classTest || cls == 0 || e.Klasse == cls ||
                                 IsTeacherClassInCoupling(plan, cls, t, e.Einheit);
                      });
    if (found == kWholeSchoolAway)
        return;
    // A supervised lesson goes to the teacher of its supervising unit when he is there anyway.
    const std::size_t supervising = (plan.unit(static_cast<std::size_t>(u))->Flags & UnitFlag::SupervisedSecond)
                                        ? supervisingUnit(plan, static_cast<std::size_t>(u))
                                        : 0;
    // Stays 0 unless the lesson is a supervised one, and offerSupervisor then returns at once.
    const std::size_t supervisor = supervising ? plan.unit(supervising)->Lehrer : 0;
    // Fills in a substitute only where none is entered and the kind is not among those listed. The
    // supervising teacher must have exactly the status SupervisingUnit, judged in the time grid of
    // his own unit's class. The subject comes from the supervised lesson, not from the supervising
    // one.
    auto offerSupervisor = [&](std::size_t i) {
        TVertretungseintrag& e = day.Eintraege[i];
        const EntryKind kind = e.kind();
        if (supervisor == 0 || e.Vertreter != 0 || kind == EntryKind::Selbstbeschaeftigung ||
            kind == EntryKind::VerlegtAuf || kind == EntryKind::Hitzefrei || kind == EntryKind::Entfaellt ||
            kind == EntryKind::EntfaelltInfo)
            return;
        std::size_t other = 0;
        const tkla2* c = plan.schoolClass(plan.unit(supervising)->Klasse);
        const int grid = c ? c->Zeitraster : 0;
        if (GetTeacherStatusByTimes(ctx, day, grid, supervisor, other, e.VonDatum, e.BisDatum, e.Slot) ==
            TeacherStatus::SupervisingUnit) {
            e.Vertreter = static_cast<std::uint16_t>(supervisor);
            e.Fach = plan.unit(static_cast<std::size_t>(u))->Fach;
        }
    };
    // Offers the lesson's own room as substitute room, leaving a room already entered untouched.
    // Room statuses up to 2 are accepted here, while the special-hour branch above insists on 0.
    auto offerRoom = [&](std::size_t i) {
        TVertretungseintrag& e = day.Eintraege[i];
        const EntryKind kind = e.kind();
        const bool kindTakesRoom = kind == EntryKind::None || kind == EntryKind::AnstelleKlasse ||
                                   kind == EntryKind::Statt || kind == EntryKind::Schulaufgabe ||
                                   kind == EntryKind::FindetStatt || kind == EntryKind::ZusammenMit ||
                                   kind == EntryKind::Bibliotheksarbeit;
        if (room != 0 && e.Vertretungsraum == 0 && kindTakesRoom && GetRoomStatusForEntry(ctx, day, room, i) <= 2)
            e.Vertretungsraum = static_cast<std::uint16_t>(room);
    };
    if (found != 0) {
        std::vector<std::size_t> entries{found};
        // The other parts of a lesson split by its classes; splitting again first gives a class
        // that is back from its absence its entry.
        if (day.Eintraege[found].has(EntryFlag::SplitLesson)) {
            SplitEntryByCoupling(ctx, day, found, false);
            // Copied after the split, because splitting may rewrite the entry. The ring walk then
            // compares with this fixed state.
            const TVertretungseintrag j = day.Eintraege[found];
            ForEachRingUnit(plan, static_cast<std::size_t>(u), [&](std::size_t v) {
                const TEinheit& unit = *plan.unit(v);
                if (unit.Lehrer != j.Lehrer || IsClassAbsentInSlot(ctx, day, unit.Klasse, s, j.BisDatum, j.VonDatum))
                    return;
                // The sibling entry is found by searching for the same entry with the other class
                // and unit put in. The check against the list keeps an entry from being handled
                // twice when two units lead to it.
                TVertretungseintrag copy = j;
                copy.Klasse = unit.Klasse;
                copy.Einheit = static_cast<std::uint16_t>(v);
                const std::size_t i = FindMatchingEntry(day, copy);
                if (i != 0 && std::find(entries.begin(), entries.end(), i) == entries.end())
                    entries.push_back(i);
            });
        }
        for (std::size_t i : entries) {
            TVertretungseintrag& e = day.Eintraege[i];
            e.Flags |= EntryFlag::TeacherAbsent;
            if (!classTest || IsTeacherClassInCoupling(plan, a.Klasse, e.Lehrer, static_cast<std::size_t>(u))) {
                e.Raum = static_cast<std::uint16_t>(room);
                // A split entry stands for exactly one class, so its class and unit must stay.
                // Other entries are moved to the first class still present, which may have changed
                // since the last run.
                if (!e.has(EntryFlag::SplitLesson)) {
                    e.Klasse = static_cast<std::uint16_t>(cls);
                    e.Einheit = static_cast<std::uint16_t>(first);
                }
            }
            offerSupervisor(i);
            offerRoom(i);
        }
        day.Geaendert = 1;
        return;
    }
    // A supervising unit gets no new entry, and hasNoCause would drop it again. The test stands
    // after the reuse branch, so an entry that already exists is still updated.
    if (plan.unit(static_cast<std::size_t>(u))->Flags & UnitFlag::SupervisedFirst)
        return;
    const std::size_t added = appendGenerated(ctx, day, a, [&](TVertretungseintrag& e) {
        e.Flags = EntryFlag::Nachtrag | EntryFlag::TeacherAbsent;
        e.Lehrer = static_cast<std::uint16_t>(t);
        e.Klasse = static_cast<std::uint16_t>(cls);
        e.Raum = static_cast<std::uint16_t>(room);
        e.Slot = static_cast<std::uint16_t>(s);
        e.Einheit = static_cast<std::uint16_t>(first);
        e.Fehlgrund = a.Fehlgrund;
        e.Feingrund = a.Feingrund;
    });
    // The offers come after the append because GetRoomStatusForEntry needs the index of a stored
    // entry. A full record gives 0 and leaves nothing to fill.
    if (added != 0) {
        offerSupervisor(added);
        offerRoom(added);
    }
}

// A room can have several teachers in one slot, so the walk restarts at t + 1 until no occupant is
// left, and each gets an entry of his own. Teachers with nothing in the slot, or whose classes are
// all away, are skipped.
void roomAbsenceAtSlot(SubstContext& ctx, TTagesplan& day, const TVertretungseintrag& a, std::size_t s)
{
    const tdaten2& plan = *day.Plan;
    const std::size_t r = a.Raum;
    for (std::size_t t = FindNextRoomOccupant(plan, r, s, 1); t != 0; t = FindNextRoomOccupant(plan, r, s, t + 1)) {
        const int u = FindTeacherLessonInSlot(ctx, day, t, s);
        if (u == 0)
            continue;
        std::uint32_t group = 0;
        std::size_t cls = 0;
        // Becomes true just for a lesson with a class present. A special hour leaves it false, and
        // the later adjustment of room, kind and flag is then skipped.
        bool present = false;
        if (u < 0) {
            group = EntryFlag::SpecialHour;
            cls = static_cast<std::size_t>(-u);
        } else {
            ForEachRingUnit(plan, static_cast<std::size_t>(u), [&](std::size_t v) {
                const TEinheit& e = *plan.unit(v);
                if (e.Lehrer == t && e.Klasse != a.Klasse &&
                    IsClassPresentInSlot(ctx, day, e.Klasse, s, a.BisDatum, a.VonDatum)) {
                    cls = e.Klasse;
                    present = true;
                    return false;
                }
                return true;
            });
            if (!present)
                continue;
        }
        const std::uint32_t groupMask =
            EntryFlag::SpecialHour | EntryFlag::Supervision | EntryFlag::Absence; // 0x2880
        // The flag comparison is an equality over all three bits: a lesson matches only an entry
        // with none of them, a special hour only one with SpecialHour alone. Absences and duties
        // never match, even in the same room.
        const std::size_t found = findGenerated(ctx, day, a, s, EntryFlag::RoomAbsent, [&](const TVertretungseintrag& e) {
            return (e.Flags & groupMask) == group && e.Slot == s && e.Raum == r && e.Lehrer == t;
        });
        if (found == kWholeSchoolAway)
            continue;
        if (found == 0) {
            const std::size_t added = appendGenerated(ctx, day, a, [&](TVertretungseintrag& e) {
                e.Flags = EntryFlag::RoomAbsent | EntryFlag::Nachtrag | 11 | group;
                e.Lehrer = static_cast<std::uint16_t>(t);
                e.Klasse = static_cast<std::uint16_t>(cls);
                e.Raum = static_cast<std::uint16_t>(r);
                e.Slot = static_cast<std::uint16_t>(s);
                e.Kommentar = kRoomChangeText;
            });
            if (added == 0)
                continue;
            TVertretungseintrag& e = day.Eintraege[added];
            // The unit can be looked up only now that the entry stands at its index with teacher,
            // class and slot.
            e.Einheit = static_cast<std::uint16_t>(FindEntryLessonUnit(ctx, day, added));
            std::size_t other = 0;
            const int status = GetTeacherStatusByTimes(ctx, day, GetEntryTimeGrid(day, added), t, other, e.VonDatum,
                                                       e.BisDatum, s);
            // A teacher who is his own substitute means that the lesson takes place with him and
            // just the room is missing. That is entered when his status is below 2, or when the
            // substitution reported for him is one he already covers himself. Otherwise Vertreter
            // stays 0.
            if (status < 2 || (status == TeacherStatus::Substitutes && validIndex(day, other) &&
                               day.Eintraege[other].Vertreter == t))
                e.Vertreter = static_cast<std::uint16_t>(t);
            continue;
        }
        TVertretungseintrag& e = day.Eintraege[found];
        if (!e.has(EntryFlag::TeacherAbsent) && e.kind() == EntryKind::Raumaenderung && e.Lehrer != t) {
            e.Lehrer = e.Vertreter = static_cast<std::uint16_t>(t);
            e.Flags |= EntryFlag::Nachtrag;
        }
        if (present) {
            e.Flags |= EntryFlag::RoomAbsent;
            // The absent room must not remain as its own replacement, so it is cleared and a new
            // one has to be found. Class tests are exempt because their room is booked by the test
            // itself.
            if (e.Vertretungsraum == r && e.kind() != EntryKind::Schulaufgabe) {
                e.Vertretungsraum = 0;
                e.Flags |= EntryFlag::Nachtrag;
            }
            // No kind and the teacher as his own substitute leave the room as the one thing that
            // changes, so the entry gets the room-change kind and text.
            if (e.kind() == EntryKind::None && e.Vertreter == e.Lehrer) {
                setComment(e, EntryKind::Raumaenderung, kRoomChangeText);
                e.Flags |= EntryFlag::Nachtrag;
            } else if (e.kind() == EntryKind::Raumaenderung && e.Raum == e.Vertretungsraum) {
                setComment(e, EntryKind::None, "");
                e.Flags |= EntryFlag::Nachtrag;
            }
        }
        day.Geaendert = 1;
    }
}

// In these entries Klasse holds a duty or special-hour number instead of a class, so the lesson
// tests must not be applied to them.
bool isSupervisionOrSpecial(const TVertretungseintrag& e)
{
    return (e.Flags & (EntryFlag::Supervision | EntryFlag::SpecialHour)) != 0;
}

// The reasons shared by both cause tests for an entry that has no cause at all.
bool hasNoCause(const SubstContext& ctx, const TTagesplan& day, const TVertretungseintrag& e, bool dayForm)
{
    const tdaten2& plan = *day.Plan;
    // With dayForm, class-test entries are not checked against the teacher's lesson, because
    // ApplyClassTestAtSlot also makes them for classes without a lesson of their own.
    const bool lessonEntry = !isSupervisionOrSpecial(e) && (!dayForm || e.kind() != EntryKind::Schulaufgabe);
    // A room change has lost its reason when the timetable puts nobody into that room in this slot
    // any more.
    if (e.Raum != 0 && !isSupervisionOrSpecial(e) && e.kind() == EntryKind::Raumaenderung &&
        GetRoomOccupant(plan, e.Raum, e.Slot, 1) == 0)
        return true;
    if (e.Lehrer != 0 && lessonEntry) {
        // A day record asks for the lesson held on that day, a permanent plan for the unit in the
        // timetable.
        const int u = dayForm ? FindTeacherLessonInSlot(ctx, day, e.Lehrer, e.Slot)
                              : GetTeacherUnitAt(plan, e.Lehrer, e.Slot);
        if (u > 0) {
            const TEinheit* unit = plan.unit(static_cast<std::size_t>(u));
            // Nothing needs a substitute when the unit merely supervises another or when every
            // class of the lesson is away. This undoes entries generated before the classes became
            // absent.
            if ((unit && (unit->Flags & UnitFlag::SupervisedFirst)) ||
                AreAllLessonClassesAbsent(ctx, day, static_cast<std::size_t>(u), e.Slot, e.VonDatum, e.BisDatum))
                return true;
        } else if (GetTeacherRoom(plan, e.Lehrer, e.Slot, 1) == 0) {
            // There is no unit here, and no room of the teacher in that slot either, so nothing is
            // left that the entry could be about.
            return true;
        }
    }
    if (e.has(EntryFlag::Supervision) && e.Lehrer != 0) {
        const TLehrer* t = plan.teacher(e.Lehrer);
        bool own = false;
        // The duty number in the entry must still be among the teacher's ten. A duty handed to a
        // colleague in the timetable makes the old entry causeless.
        for (std::size_t k = 1; t && k <= 10; ++k)
            own = own || (t->Aufsichten[k] != 0 && t->Aufsichten[k] == e.Klasse);
        if (!own)
            return true;
    }
    if (e.has(EntryFlag::SpecialHour) && e.Lehrer != 0) {
        const int u = FindTeacherLessonInSlot(ctx, day, e.Lehrer, e.Slot);
        const tstundenplaninfo* info = ctx.timetable(day.PlanIndex);
        // An entry for special hour 5 needs exactly the answer -5. An answer of 0, a real lesson
        // or another special hour means that it no longer belongs to this slot.
        if (u != -static_cast<int>(e.Klasse))
            return true;
        // A special hour must still be on the list of those needing a substitute. An entry in
        // which the teacher stands in for himself is exempt, since it concerns only the room.
        if (e.Lehrer != e.Vertreter &&
            !(info && IsSetMember(std::size_t{e.Klasse} + 1, info->Listen[ListSet::Sonderstunden])))
            return true;
    }
    return false;
}

// Recomputes NoClassAbsence for each lesson entry in both directions, so an old mark does not
// outlive its reason. Only then does it cancel lessons of the classes chosen for automatic
// cancelling.
void applyAutoCancel(SubstContext& ctx, TTagesplan& day)
{
    for (std::size_t i = 1; i <= day.EintragZahl; ++i) {
        TVertretungseintrag& e = day.Eintraege[i];
        if (e.Flags & (EntryFlag::Absence | EntryFlag::Supervision | EntryFlag::SpecialHour))
            continue;
        if (!CanLessonBeCancelled(ctx, day, i)) {
            e.Flags &= ~EntryFlag::NoClassAbsence;
            continue;
        }
        e.Flags |= EntryFlag::NoClassAbsence;
        // Cancels an entry only while it is untouched: no substitute, no kind, no text. Anything a
        // user has entered therefore survives each refresh.
        if (e.Vertreter == 0 && e.kind() == EntryKind::None && e.Kommentar.empty() && e.Klasse != 0 &&
            IsAutoCancelClass(ctx, day.PlanIndex, e.Klasse)) {
            setComment(e, EntryKind::Entfaellt, "entf\xE4llt");
            e.Flags |= EntryFlag::Nachtrag;
            SetEntrySubstitutionType(day, i, 'e', true);
            // The call changes the index it is given, so it works on a copy and the loop counter
            // stays where it is.
            std::size_t k = i;
            RemoveSubstituteRoom(ctx, day, k, false);
        }
    }
}

} // namespace

// Start 0 is treated as 1, and 0 comes back after the last teacher. To go through all occupants,
// call it again with the result plus 1.
std::size_t FindNextRoomOccupant(const tdaten2& plan, std::size_t room, std::size_t slot, std::size_t start)
{
    for (std::size_t t = std::max<std::size_t>(start, 1); t <= plan.LehrerZahl; ++t)
        if (IsRoomOfTeacherAtSlot(plan, t, slot, room))
            return t;
    return 0;
}

// Collects the weekdays touched by a date range, both ends included. A start after the end leaves
// the set empty.
void CollectRangeWeekdays(const SubstContext& ctx, const tdaten2& plan, std::int32_t from, std::int32_t to,
                          TAuswahlMenge& weekdays)
{
    ClearSet(weekdays);
    std::int32_t date = from;
    // Long ranges need no full walk, since the weekdays repeat: with 5 timetable days at most 6
    // dates are looked at, even for a whole year. The break below ends the loop if the date fails
    // to move forward.
    for (std::size_t n = 0; n <= plan.TageZahl && date <= to; ++n) {
        IncludeSetMember(static_cast<std::size_t>(DayOfWeek(date)), weekdays);
        const std::int32_t before = date;
        NextTimetableWeekday(ctx, plan, date);
        if (date <= before)
            break;
    }
}

// Looks at class-test absences of exactly this class. A period of 32 or more cannot be in a mask
// and gives false.
bool HasClassTestAbsence(const TTagesplan& day, std::size_t klasse, std::size_t period)
{
    for (std::size_t i = 1; i <= day.EintragZahl; ++i) {
        const TVertretungseintrag& e = day.Eintraege[i];
        if (e.isAbsence() && e.kind() == EntryKind::Schulaufgabe && e.Klasse == klasse && period < 32 &&
            (e.Stundenmaske >> period & 1u))
            return true;
    }
    return false;
}

// Tells whether an absence belongs to the class test of a class in this period, so that a refresh
// does not take away a teacher or room that is busy because of that very test. It holds if the
// absence names the class itself, if another test absence shares its teacher or room, or if a test
// entry in the period uses its room. Class 0 skips the first of these ways.
bool IsClassTestLinked(const TTagesplan& day, std::size_t absence, std::size_t klasse, std::size_t period)
{
    if (!validIndex(day, absence) || !day.Plan)
        return false;
    const TVertretungseintrag& a = day.Eintraege[absence];
    const bool inMask = period < 32 && (a.Stundenmaske >> period & 1u);
    if (klasse > 0 && a.Klasse == klasse && inMask)
        return true;
    for (std::size_t j = 1; j <= day.EintragZahl; ++j) {
        const TVertretungseintrag& x = day.Eintraege[j];
        if (j == absence || x.kind() != EntryKind::Schulaufgabe)
            continue;
        if (x.isAbsence()) {
            if (period < 32 && (x.Stundenmaske >> period & 1u) &&
                ((a.Lehrer != 0 && x.Lehrer == a.Lehrer) || (a.Raum != 0 && x.Raum == a.Raum)))
                return true;
        } else if (periodOf(*day.Plan, x.Slot) == period && a.Raum != 0 && x.Vertretungsraum == a.Raum) {
            return true;
        }
    }
    return false;
}

// Sets or clears NoClassAbsence on each absence anew, so it can be repeated after any edit. The
// mark says that the absence does not take the class as a whole away. Absences without both class
// and teacher, and those of the whole school, always have it cleared.
void MarkPartialClassAbsences(const SubstContext& ctx, TTagesplan& day)
{
    if (!day.Plan || day.Wochentag > day.Plan->TageZahl)
        return;
    const tdaten2& plan = *day.Plan;
    const bool permanent = IsPermanentPlan(ctx, day);
    for (std::size_t i = 1; i <= day.EintragZahl; ++i) {
        TVertretungseintrag& a = day.Eintraege[i];
        if (!a.isAbsence())
            continue;
        if (a.Klasse == 0 || a.Lehrer == 0 || a.has(EntryFlag::WholeSchool)) {
            a.Flags &= ~EntryFlag::NoClassAbsence;
            continue;
        }
        const tkla2* c = plan.schoolClass(a.Klasse);
        if (c && (c->Klassenflags & ClassFlag::Pseudo)) {
            a.Flags |= EntryFlag::NoClassAbsence;
            continue;
        }
        if (permanent || a.kind() != EntryKind::Schulaufgabe) {
            a.Flags &= ~EntryFlag::NoClassAbsence;
            continue;
        }
        // A class test written by part of the class: the teacher's lesson with that class is
        // coupled with another teacher's lesson of the same class.
        std::size_t unit = 0;
        for (std::size_t p = 1; p <= plan.StundenProTag && p < 32; ++p) {
            // Once a unit outside any coupling is found the search ends. A coupled unit may still
            // be replaced by that of a later test period.
            if (unit != 0 && CouplingOfUnit(plan, unit) == 0)
                break;
            const std::size_t s = plan.slotAt(day.Wochentag, p);
            if (s == 0 || !(a.Stundenmaske >> p & 1u))
                continue;
            const int tu = GetTeacherUnitAt(plan, a.Lehrer, s);
            const int cu = FindClassLessonInSlot(ctx, day, a.Klasse, s);
            if (tu > 0 && cu > 0 && AreInSameCoupling(plan, static_cast<std::size_t>(tu), static_cast<std::size_t>(cu)))
                unit = static_cast<std::size_t>(tu);
        }
        // No period of the test holds a lesson of this teacher with the class, so a unit of the
        // two from elsewhere in the timetable is used to judge the coupling.
        if (unit == 0)
            unit = FindNextLessonUnit(plan, a.Lehrer, a.Klasse, 0, 1);
        bool shared = false;
        ForEachRingUnit(plan, unit, [&](std::size_t v) {
            const TEinheit& e = *plan.unit(v);
            shared = shared || (e.Klasse == a.Klasse && e.Lehrer != a.Lehrer);
        });
        if (shared)
            a.Flags |= EntryFlag::NoClassAbsence;
        else
            a.Flags &= ~EntryFlag::NoClassAbsence;
    }
}

void GenerateEntriesForAbsenceAtSlot(SubstContext& ctx, TTagesplan& day, std::size_t absence, std::size_t slot)
{
    if (!validIndex(day, absence) || !day.Plan || !day.Plan->isValidSlot(slot))
        return;
    // The absence is copied: appending entries may not move it, but the copy keeps it simple.
    const TVertretungseintrag a = day.Eintraege[absence];
    // An absence with both teacher and room runs both parts, teacher first. For his lesson in that
    // room, the second part finds the entry just made and adds RoomAbsent to it instead of
    // appending another.
    if (a.Lehrer != 0)
        teacherAbsenceAtSlot(ctx, day, a, slot);
    if (a.Raum != 0)
        roomAbsenceAtSlot(ctx, day, a, slot);
}

// Puts the test's teacher and room into the entry for the class's lesson in this slot, or appends
// such an entry. It needs both class and teacher and must follow the generation for the slot,
// because it reuses entries carrying TeacherAbsent or RoomAbsent. A pseudo class has no lesson to
// look up, so the test teacher himself counts as the teacher concerned.
void ApplyClassTestAtSlot(SubstContext& ctx, TTagesplan& day, std::size_t absence, std::size_t slot)
{
    if (!validIndex(day, absence) || !day.Plan)
        return;
    const tdaten2& plan = *day.Plan;
    const TVertretungseintrag a = day.Eintraege[absence];
    const std::size_t k = a.Klasse, l = a.Lehrer, testRoom = a.Raum;
    if (k == 0 || l == 0)
        return;
    const tkla2* c = plan.schoolClass(k);
    const bool pseudo = c && (c->Klassenflags & ClassFlag::Pseudo);
    std::size_t t = l;
    bool alone = true;
    if (!pseudo) {
        const int b = FindClassLessonInSlot(ctx, day, k, slot);
        if (b <= 0)
            return;
        bool teaches = false;
        const std::size_t bTeacher = plan.unit(static_cast<std::size_t>(b))->Lehrer;
        const std::size_t period = periodOf(plan, slot);
        ForEachRingUnit(plan, static_cast<std::size_t>(b), [&](std::size_t v) {
            const TEinheit& e = *plan.unit(v);
            // A coupled class without a test keeps the regular teacher busy. If teacher 5 has
            // classes 3 and 4 together and only class 3 writes a test under teacher 9, alone
            // becomes false and a new entry gets teacher 0, so that teacher 5 is not shown as
            // replaced.
            if (e.Lehrer == bTeacher && !HasClassTestAbsence(day, e.Klasse, period))
                alone = false;
            if (e.Lehrer == l && e.Klasse == k) {
                teaches = true;
                return false;
            }
            return true;
        });
        // If the test teacher gives this class a lesson in the coupling, his own lesson is the one
        // affected. Otherwise it is that of the teacher found for the class.
        t = teaches ? l : bTeacher;
    }
    std::size_t found = 0;
    for (std::size_t i = 1; i <= day.EintragZahl && found == 0; ++i) {
        const TVertretungseintrag& e = day.Eintraege[i];
        if (e.isAbsence() || !(e.has(EntryFlag::TeacherAbsent) || e.has(EntryFlag::RoomAbsent)) || e.Slot != slot)
            continue;
        // Teacher 0 is accepted because this function itself appends entries without a teacher.
        // Without that, the next refresh would append the same test again.
        if (e.Lehrer != t && e.Lehrer != 0)
            continue;
        if (e.Klasse == k || IsTeacherClassInCoupling(plan, k, t, e.Einheit))
            found = i;
    }
    if (found != 0) {
        TVertretungseintrag& e = day.Eintraege[found];
        // The test room takes the place of another substitute room only when the test teacher is
        // already the substitute. A room booked for someone else's substitution is left.
        if (testRoom != 0 && e.Vertretungsraum != testRoom && (l == 0 || e.Vertreter == l)) {
            std::size_t i = found;
            RemoveSubstituteRoom(ctx, day, i, false);
            // An index of 0 says that the entry went away with its room, so there is nothing left
            // to turn into a test.
            if (i == 0)
                return;
            found = i;
            day.Eintraege[found].Vertretungsraum = static_cast<std::uint16_t>(testRoom);
            day.Eintraege[found].Flags |= EntryFlag::RoomAbsent | EntryFlag::Nachtrag;
        }
        // Fetched again through found, which the room removal may have changed.
        TVertretungseintrag& f = day.Eintraege[found];
        if (f.Vertreter == 0) {
            f.Vertreter = static_cast<std::uint16_t>(l);
            f.Flags |= EntryFlag::Nachtrag;
            if (IsPlannedExtraHour(ctx, day, l, slot))
                f.Flags |= EntryFlag::ExtraWork;
        }
        // These kinds, with None among them, give way to the test. An entry with another kind, for
        // instance a relocated lesson, keeps its kind and text and gains at most the substitute
        // and room set above.
        switch (f.kind()) {
        case EntryKind::None:
        case EntryKind::Selbstbeschaeftigung:
        case EntryKind::Hitzefrei:
        case EntryKind::Entfaellt:
        case EntryKind::Raumaenderung:
        case EntryKind::EntfaelltInfo:
        case EntryKind::Bibliotheksarbeit:
            setComment(f, EntryKind::Schulaufgabe, kClassTestText);
            f.Flags |= EntryFlag::Nachtrag;
            break;
        default: break;
        }
        day.Geaendert = 1;
        return;
    }
    const std::size_t added = appendGenerated(ctx, day, a, [&](TVertretungseintrag& e) {
        e.Flags = EntryFlag::Nachtrag | EntryFlag::TeacherAbsent | kindBits(EntryKind::Schulaufgabe);
        e.Lehrer = static_cast<std::uint16_t>(alone ? t : 0);
        e.Klasse = static_cast<std::uint16_t>(k);
        e.Raum = pseudo ? 0 : static_cast<std::uint16_t>(std::max(GetTeacherRoom(plan, t, slot, 1), 0));
        e.Slot = static_cast<std::uint16_t>(slot);
        e.Vertretungsraum = static_cast<std::uint16_t>(testRoom);
        e.Vertreter = static_cast<std::uint16_t>(l);
        e.Kommentar = kClassTestText;
        if (IsPlannedExtraHour(ctx, day, l, slot))
            e.Flags |= EntryFlag::ExtraWork;
        if (testRoom != 0)
            e.Flags |= EntryFlag::RoomAbsent;
    });
    if (added == 0)
        return;
    TVertretungseintrag& e = day.Eintraege[added];
    // The unit lookup needs the finished entry. A result whose coupling does not join the class
    // with the entry's teacher is dropped again, so that the entry does not point to a foreign
    // lesson.
    e.Einheit = static_cast<std::uint16_t>(FindEntryLessonUnit(ctx, day, added));
    if (e.Einheit != 0 && !IsTeacherClassInCoupling(plan, k, e.Lehrer, e.Einheit))
        e.Einheit = 0;
}

// Returns the causes as combined bits, 0 for none. In a permanent plan both dates must be equal
// for another entry to count; an overlap is not enough, which is why generated entries copy the
// dates of their absence.
int GetPermanentAbsenceCause(const SubstContext& ctx, const TTagesplan& day, std::size_t entry)
{
    if (!validIndex(day, entry) || !day.Plan)
        return 0;
    const TVertretungseintrag& e = day.Eintraege[entry];
    if (hasNoCause(ctx, day, e, false))
        return 0;
    const tdaten2& plan = *day.Plan;
    int cause = 0;
    for (std::size_t i = 1; i <= day.EintragZahl; ++i) {
        const TVertretungseintrag& x = day.Eintraege[i];
        if (i == entry || x.VonDatum != e.VonDatum || x.BisDatum != e.BisDatum)
            continue;
        if (x.isAbsence()) {
            if (e.Lehrer != 0 && x.Lehrer == e.Lehrer)
                cause |= AbsenceCause::Teacher;
            if (e.Raum != 0 && x.Raum == e.Raum)
                cause |= AbsenceCause::Room;
            continue;
        }
        if (x.Slot != e.Slot || (x.has(EntryFlag::Supervision) && !(duty(plan, x.Klasse) && duty(plan, x.Klasse)->Lage == 1)))
            continue;
        // A teacher who substitutes elsewhere in the same slot leaves his own lesson open. If one
        // entry has teacher 5 and substitute 7, an entry with teacher 7 in that slot gets the
        // Teacher cause. Entries of the same teacher are left out, so a mere room change does not
        // count as its own cause. Rooms work alike.
        if (e.Lehrer != 0 && x.Vertreter == e.Lehrer && x.Lehrer != e.Lehrer)
            cause |= AbsenceCause::Teacher;
        if (e.Raum != 0 && x.Vertretungsraum == e.Raum && x.Raum != e.Raum)
            cause |= AbsenceCause::Room;
    }
    return cause;
}

// The counterpart for a single day: absences count when they cover the entry's time, whatever
// their dates, unless they are marked Excluded. It also reports class tests and the breaks lost to
// substitutions.
int GetDayAbsenceCause(const SubstContext& ctx, const TTagesplan& day, std::size_t entry)
{
    if (!validIndex(day, entry) || !day.Plan)
        return 0;
    const TVertretungseintrag& e = day.Eintraege[entry];
    if (hasNoCause(ctx, day, e, true))
        return 0;
    const tdaten2& plan = *day.Plan;
    int cause = 0;
    for (std::size_t i = 1; i <= day.EintragZahl; ++i) {
        const TVertretungseintrag& a = day.Eintraege[i];
        if (!a.isAbsence() || a.has(EntryFlag::Excluded) || !IsEntryCoveredByAbsence(ctx, day, a, e))
            continue;
        if (e.Lehrer != 0 && a.Lehrer == e.Lehrer)
            cause |= AbsenceCause::Teacher;
        if (e.Raum != 0 && a.Raum == e.Raum)
            cause |= AbsenceCause::Room;
        if (e.kind() == EntryKind::Schulaufgabe && !isSupervisionOrSpecial(e) && e.Klasse != 0 && a.Klasse == e.Klasse)
            cause |= AbsenceCause::ClassTest;
    }
    const TAufsicht* d = e.has(EntryFlag::Supervision) ? duty(plan, e.Klasse) : nullptr;
    // Lessons, special hours and duties with Lage 1 fill a slot, so being needed elsewhere in the
    // same slot is enough. Other duties lie in a break and go through the time comparison below.
    if (!e.has(EntryFlag::Supervision) || (d && d->Lage == 1)) {
        for (std::size_t i = 1; i <= day.EintragZahl; ++i) {
            const TVertretungseintrag& x = day.Eintraege[i];
            if (i == entry || x.isAbsence() || x.Slot != e.Slot)
                continue;
            if (x.has(EntryFlag::Supervision) && !(duty(plan, x.Klasse) && duty(plan, x.Klasse)->Lage == 1))
                continue;
            if (e.Lehrer != 0 && x.Vertreter == e.Lehrer && x.Lehrer != e.Lehrer)
                cause |= AbsenceCause::Teacher;
            if (e.Raum != 0 && x.Vertretungsraum == e.Raum && x.Raum != e.Raum)
                cause |= AbsenceCause::Room;
        }
    } else if (d && e.Lehrer != 0) {
        // A break duty is bound when its teacher substitutes a lesson that takes the same break.
        for (std::size_t i = 1; i <= day.EintragZahl; ++i) {
            const TVertretungseintrag& x = day.Eintraege[i];
            if (i == entry || x.isAbsence() || x.Vertreter != e.Lehrer || x.Lehrer == e.Lehrer)
                continue;
            bool bound = false;
            if (plan.ZeitrasterAktiv) {
                // Each span packs two values, the low 16 bits passed as the start and the high 16
                // bits as the end: 0x003C000A gives 10 and 60. The weekday is compared separately
                // through the slots.
                const std::uint32_t a = GetEntryTimeSpan(day, entry), b = GetEntryTimeSpan(day, i);
                bound = dayOf(plan, x.Slot) == dayOf(plan, d->Slot) &&
                        DoIntervalsOverlap(static_cast<std::int32_t>(a & 0xFFFF), static_cast<std::int32_t>(a >> 16),
                                           static_cast<std::int32_t>(b & 0xFFFF), static_cast<std::int32_t>(b >> 16));
            } else if (d->Lage == 0) {
                // With Lage 0 the duty lies before its slot. For a duty at slot 12, a lesson in
                // slot 12 counts if it carries the flag for the break before, and one in slot 11
                // if it carries the flag for the break after. The day comparison keeps the last
                // slot of one day from touching the first of the next.
                bound = (x.Slot == d->Slot && x.has(EntryFlag::BreakBeforeExcluded)) ||
                        (x.Slot + 1u == d->Slot && dayOf(plan, x.Slot) == dayOf(plan, d->Slot) &&
                         x.has(EntryFlag::BreakAfterExcluded));
            } else {
                // The duty lies after its slot, so the neighbour is the following one: for slot
                // 12, the lesson in 12 with the break after or the one in 13 with the break
                // before.
                bound = (x.Slot == d->Slot && x.has(EntryFlag::BreakAfterExcluded)) ||
                        (x.Slot == d->Slot + 1u && dayOf(plan, x.Slot) == dayOf(plan, d->Slot) &&
                         x.has(EntryFlag::BreakBeforeExcluded));
            }
            if (bound)
                cause |= AbsenceCause::Teacher;
        }
    }
    return cause;
}

// Driver for permanent plans. It goes by the weekdays each absence's range touches and does not
// look at the period mask. Running it again updates the entries already generated, and the passes
// after generation undo what no longer applies.
void GenerateAbsenceEntries(SubstContext& ctx, TTagesplan& day)
{
    if (!day.Plan)
        return;
    const tdaten2& plan = *day.Plan;
    MarkPartialClassAbsences(ctx, day);
    // The block end is recomputed each round because entries are added and removed inside the
    // loop. The absence is copied for the same reason.
    for (std::size_t i = 1; i <= absenceBlockEnd(day); ++i) {
        const TVertretungseintrag a = day.Eintraege[i];
        if (!a.has(EntryFlag::WholeSchool)) {
            TAuswahlMenge weekdays;
            CollectRangeWeekdays(ctx, plan, a.VonDatum, a.BisDatum, weekdays);
            for (std::size_t s = 1; s <= plan.SlotZahl; ++s)
                if (IsSetMember(dayOf(plan, s), weekdays))
                    GenerateEntriesForAbsenceAtSlot(ctx, day, i, s);
        }
        for (std::size_t j = 1; j <= day.EintragZahl; ++j) {
            TVertretungseintrag& e = day.Eintraege[j];
            if (e.isAbsence() || AreRangesDisjoint(e.VonDatum, e.BisDatum, a.VonDatum, a.BisDatum))
                continue;
            // An absent teacher cannot substitute in an overlapping range. He is taken out
            // together with kind, text and extra work, unless the user kept him in spite of the
            // conflict.
            if (a.Lehrer != 0 && e.Vertreter == a.Lehrer && !e.has(EntryFlag::KeptDespiteConflict)) {
                e.Vertreter = 0;
                setComment(e, EntryKind::None, "");
                e.Flags = (e.Flags & ~EntryFlag::ExtraWork) | EntryFlag::Nachtrag;
                day.Geaendert = 1;
            }
            if (a.Raum != 0 && e.Vertretungsraum == a.Raum) {
                std::size_t k = j;
                RemoveSubstituteRoom(ctx, day, k, false);
                day.Geaendert = 1;
            }
        }
    }
    // Checks generated entries after all absences have been worked through, because the substitute
    // of one entry can be the cause of another. The index moves on only past entries that stay.
    for (std::size_t i = absenceBlockEnd(day) + 1; i <= day.EintragZahl;) {
        TVertretungseintrag& e = day.Eintraege[i];
        if (!(e.has(EntryFlag::TeacherAbsent) || e.has(EntryFlag::RoomAbsent))) {
            ++i;
            continue;
        }
        const int cause = GetPermanentAbsenceCause(ctx, day, i);
        // Relocated lessons and exams stay without a cause, since they have a meaning of their
        // own. For the rest the substitute is taken out before the entry, so that what hangs on
        // him is undone while it still exists.
        if (cause == 0 && e.kind() != EntryKind::VerlegtAuf && !e.has(EntryFlag::Exam)) {
            std::size_t k = i;
            RemoveSubstituteTeacher(ctx, day, k, false);
            if (k != 0)
                RemoveDayEntry(ctx, day, k);
            // The following entry has moved into the gap, so the same position is looked at again.
            i = k != 0 ? k : i;
            continue;
        }
        std::size_t k = i;
        // The room is available again but the teacher still absent: the flag goes, and after the
        // removal the lesson's own room is entered as substitute room. The removal must come
        // first, as it would take out the new value too.
        if (e.has(EntryFlag::RoomAbsent) && !(cause & AbsenceCause::Room)) {
            e.Flags &= ~EntryFlag::RoomAbsent;
            RemoveSubstituteRoom(ctx, day, k, false);
            if (k != 0)
                day.Eintraege[k].Vertretungsraum = day.Eintraege[k].Raum;
        }
        // The teacher is back and only the room is missing, so he becomes his own substitute and
        // the entry turns into a room change. The index is tested again after the removal because
        // the entry may have gone.
        if (k != 0 && day.Eintraege[k].has(EntryFlag::TeacherAbsent) && !(cause & AbsenceCause::Teacher)) {
            day.Eintraege[k].Flags &= ~EntryFlag::TeacherAbsent;
            RemoveSubstituteTeacher(ctx, day, k, false);
            if (k != 0) {
                day.Eintraege[k].Vertreter = day.Eintraege[k].Lehrer;
                setComment(day.Eintraege[k], EntryKind::Raumaenderung, kRoomChangeText);
            }
        }
        day.Geaendert = 1;
        i = k != 0 ? k + 1 : i;
    }
    // This pass only sets the mark. Clearing it for lesson entries happens in applyAutoCancel
    // during a day's refresh.
    for (std::size_t i = 1; i <= day.EintragZahl; ++i)
        if (!day.Eintraege[i].isAbsence() && CanLessonBeCancelled(ctx, day, i))
            day.Eintraege[i].Flags |= EntryFlag::NoClassAbsence;
}

// Driver for one day. It generates entries, frees absent teachers and rooms, checks causes and
// double bookings, cancels automatically and rebuilds the extra work, in that order. The message
// is emptied even when nothing else happens, and then gathers a text for each substitute or room
// freed by an absence and each double booking resolved; show decides whether it also pops up.
void RefreshDayFromAbsences(SubstContext& ctx, TTagesplan& day, std::string& message, bool show)
{
    message.clear();
    if (!day.Plan)
        return;
    const tdaten2& plan = *day.Plan;
    MarkPartialClassAbsences(ctx, day);
    if (day.Wochentag < 1 || day.Wochentag > plan.TageZahl)
        return;

    for (std::size_t i = 1; i <= absenceBlockEnd(day); ++i) {
        const TVertretungseintrag a = day.Eintraege[i];
        if (!a.has(EntryFlag::WholeSchool)) {
            std::vector<std::size_t> slots;
            // Translates the period mask into slots of this weekday: mask 6 (binary 110) stands
            // for periods 1 and 2. Periods without a slot on this day are left out.
            for (std::size_t p = 1; p <= plan.StundenProTag && p < 32; ++p)
                if ((a.Stundenmaske >> p & 1u))
                    if (const std::size_t s = plan.slotAt(day.Wochentag, p); s != 0)
                        slots.push_back(s);
            for (std::size_t s : slots)
                GenerateEntriesForAbsenceAtSlot(ctx, day, i, s);
            // A second loop over the same slots, since ApplyClassTestAtSlot builds on the entries
            // that generation has just made.
            if (a.kind() == EntryKind::Schulaufgabe)
                for (std::size_t s : slots)
                    ApplyClassTestAtSlot(ctx, day, i, s);
        }
        if (a.Lehrer != 0) {
            for (std::size_t j = 1; j <= day.EintragZahl; ++j) {
                const TVertretungseintrag& e = day.Eintraege[j];
                if (e.isAbsence() || e.Vertreter != a.Lehrer || e.has(EntryFlag::KeptDespiteConflict) ||
                    !IsEntryCoveredByAbsence(ctx, day, a, e))
                    continue;
                const std::size_t period = periodOf(plan, e.Slot);
                bool keep = false;
                // The absent teacher may be away precisely because he holds this test. Then he is
                // the right substitute and must not be taken out.
                if (e.kind() == EntryKind::Schulaufgabe && a.kind() == EntryKind::Schulaufgabe) {
                    keep = IsClassTestLinked(day, i, e.Klasse, period);
                } else if (a.kind() == EntryKind::Schulaufgabe) {
                    // The absence is a test but the entry an ordinary lesson. The teacher keeps it
                    // when a linked test entry in the same slot is held by somebody else, because
                    // the test then does not need him in that slot.
                    for (std::size_t k = 1; k <= day.EintragZahl && !keep; ++k) {
                        const TVertretungseintrag& x = day.Eintraege[k];
                        keep = x.kind() == EntryKind::Schulaufgabe && !x.isAbsence() && x.Slot == e.Slot &&
                               IsClassTestLinked(day, i, x.Klasse, periodOf(plan, x.Slot)) && x.Vertreter != a.Lehrer;
                    }
                }
                if (keep)
                    continue;
                // The text is put together before the removal, since it reads the substitution
                // that is about to be erased. The same goes for the relocation chain below.
                message += DescribeSubstitutionEntry(ctx, day, j) + " :\r\n   " + FormatTeacherName(day, a.Lehrer, 2) +
                           " wurde aus Vertretung entfernt.\r\n";
                if (e.VerlegtNach != 0)
                    message += "   Die Vertretung war Teil folgender Vertretungskette:\r\n   " +
                               FormatSubstitutionChainText(ctx, day, j) + "\r\n   \xDC" "berpr\xFC" "fen Sie den Rest!\r\n";
                std::size_t k = j;
                RemoveSubstituteTeacher(ctx, day, k, false);
                if (k != 0)
                    day.Eintraege[k].Flags &= ~EntryFlag::ExtraWork;
                day.Geaendert = 1;
            }
        }
        if (a.Raum != 0) {
            for (std::size_t j = 1; j <= day.EintragZahl; ++j) {
                const TVertretungseintrag& e = day.Eintraege[j];
                if (e.isAbsence() || e.Vertretungsraum != a.Raum)
                    continue;
                const std::size_t period = periodOf(plan, e.Slot);
                // The room stays if it was booked for the linked test, if entry and absence both
                // belong to an exam, or if the absence does not cover the period. The bound on
                // period stands before the shift and protects it.
                if ((a.kind() == EntryKind::Schulaufgabe && IsClassTestLinked(day, i, e.Klasse, period)) ||
                    (e.has(EntryFlag::Exam) && a.has(EntryFlag::Exam)) || period >= 32 ||
                    !(a.Stundenmaske >> period & 1u))
                    continue;
                const TRaum* room = plan.room(a.Raum);
                message += DescribeSubstitutionEntry(ctx, day, j) + " :\r\n   " + (room ? room->Kuerzel.str() : "") +
                           " war als Vertretungsraum eingesetzt und wurde entfernt.\r\n";
                std::size_t k = j;
                RemoveSubstituteRoom(ctx, day, k, false);
                day.Geaendert = 1;
            }
        }
    }

    for (std::size_t i = absenceBlockEnd(day) + 1; i <= day.EintragZahl;) {
        // Names the entry to be tested for a double booking at the end of this round. An entry
        // without absence flags is tested as well, although its cause is not.
        std::size_t current = i;
        TVertretungseintrag& e = day.Eintraege[i];
        if (e.has(EntryFlag::TeacherAbsent) || e.has(EntryFlag::RoomAbsent)) {
            const int cause = GetDayAbsenceCause(ctx, day, i);
            if (cause == 0 && e.kind() != EntryKind::VerlegtAuf && !e.has(EntryFlag::Exam)) {
                std::size_t k = i;
                RemoveSubstituteTeacher(ctx, day, k, false);
                RemoveSubstituteRoom(ctx, day, k, false);
                if (k != 0)
                    RemoveDayEntry(ctx, day, k);
                day.Geaendert = 1;
                i = k != 0 ? k : i;
                // After a removal the entry before the gap is checked for a double booking.
                current = i > absenceBlockEnd(day) + 1 ? i - 1 : 0;
            } else {
                std::size_t k = i;
                if (e.kind() == EntryKind::Schulaufgabe && (cause & 5) == AbsenceCause::Teacher) {
                    e.Flags |= EntryFlag::TeacherAbsent;
                    // With Teacher the only cause left under the mask, a test entry in which the
                    // teacher stands in for himself cannot stay: substitute, kind and text go, and
                    // the lesson is open again.
                    if (e.Vertreter == e.Lehrer) {
                        RemoveSubstituteTeacher(ctx, day, k, false);
                        if (k != 0)
                            setComment(day.Eintraege[k], EntryKind::None, "");
                    }
                }
                // Same step back as in the permanent plan, first the room and then the teacher.
                // The index is tested before each step and after each removal, as it is 0 once the
                // entry is gone.
                if (k != 0 && day.Eintraege[k].has(EntryFlag::RoomAbsent) && (cause & 6) == 0) {
                    day.Eintraege[k].Flags &= ~EntryFlag::RoomAbsent;
                    RemoveSubstituteRoom(ctx, day, k, false);
                    if (k != 0)
                        day.Eintraege[k].Vertretungsraum = day.Eintraege[k].Raum;
                }
                if (k != 0 && day.Eintraege[k].has(EntryFlag::TeacherAbsent) && (cause & 5) == 0) {
                    day.Eintraege[k].Flags &= ~EntryFlag::TeacherAbsent;
                    RemoveSubstituteTeacher(ctx, day, k, false);
                    if (k != 0) {
                        day.Eintraege[k].Vertreter = day.Eintraege[k].Lehrer;
                        setComment(day.Eintraege[k], EntryKind::Raumaenderung, kRoomChangeText);
                    }
                }
                day.Geaendert = 1;
                i = k != 0 ? k + 1 : i;
                current = k;
            }
        } else {
            ++i;
        }
        if (!validIndex(day, current))
            continue;
        TVertretungseintrag& x = day.Eintraege[current];
        // Exams may share a room, so they are not tested, nor are absences and entries without a
        // substitute room.
        if (x.isAbsence() || x.has(EntryFlag::Exam) || x.Vertretungsraum == 0)
            continue;
        const int status = GetRoomStatusForEntry(ctx, day, x.Vertretungsraum, current);
        // Only statuses 3 to 6 count as a room taken by someone else. All others leave the booking
        // as it is.
        if (status < 3 || status > 6)
            continue;
        if (x.kind() == EntryKind::Schulaufgabe) {
            std::size_t responsible = 0;
            // A test may report its own room as occupied through the absence that books it. If
            // that absence is linked to the class, this is one use of the room and not two.
            if (GetRoomSlotStatusByTimes(ctx, day, GetEntryTimeGrid(day, current), x.Vertretungsraum, responsible,
                                         x.VonDatum, x.BisDatum, x.Slot, x.Einheit) == RoomStatus::WrittenTest &&
                IsClassTestLinked(day, responsible, x.Klasse, periodOf(plan, x.Slot)))
                continue;
        }
        const TRaum* room = plan.room(x.Vertretungsraum);
        message += DescribeSubstitutionEntry(ctx, day, current) + " :\r\nMehrfache Raumbelegung " +
                   (room ? room->Kuerzel.str() : "") + " wurde entfernt.\r\n";
        x.Vertretungsraum = 0;
        x.Flags |= EntryFlag::Nachtrag;
        day.Geaendert = 1;
    }

    applyAutoCancel(ctx, day);
    // The extra work follows the entries at once: a day refreshed while it is not open (the
    // view back from the permanent plan, the exam planner) is saved with what it earns now.
    RebuildDayExtraWork(ctx, day, true);
    if (show && !message.empty())
        ShowWarning(message);
}

namespace {

// Flags that must be equal for two entries to be of the same sort. Others, such as Nachtrag or the
// marks for permanent origin, may differ without preventing a match.
constexpr std::uint32_t kMatchFlags = EntryFlag::Absence | EntryFlag::WholeSchool | EntryFlag::Supervision |
                                      EntryFlag::SpecialHour | EntryFlag::Excluded;

// Two classes of one coupling count as the same lesson, because each entry may name a different
// one of them. Unit 0 never matches through the coupling.
bool sameLesson(const tdaten2& plan, const TVertretungseintrag& p, const TVertretungseintrag& q)
{
    return p.Klasse == q.Klasse || (p.Einheit != 0 && q.Einheit != 0 && AreInSameCoupling(plan, p.Einheit, q.Einheit));
}

} // namespace

// Tells whether a day entry is still backed by the permanent plan on this date, both range ends
// included. The teacher must always agree; the slot matters only for entries that are no absences.
bool IsEntryInPermanentPlan(const TTagesplan& permanent, const TVertretungseintrag& e, std::int32_t date)
{
    for (std::size_t i = 1; i <= permanent.EintragZahl; ++i) {
        const TVertretungseintrag& p = permanent.Eintraege[i];
        if (p.Lehrer != e.Lehrer)
            continue;
        // A different class is tolerated only for a plain lesson with a teacher, whose entry can
        // name another class of the coupling. For duties and special hours the field is the number
        // of what is held, so it has to agree. The room test below is looser and tolerates a
        // difference for any non-absence with a teacher.
        if (p.Klasse != e.Klasse &&
            !(!(e.Flags & (EntryFlag::SpecialHour | EntryFlag::Supervision | EntryFlag::Absence)) && p.Lehrer != 0))
            continue;
        if (p.Raum != e.Raum && !(!e.isAbsence() && p.Lehrer != 0))
            continue;
        if ((p.Flags & kMatchFlags) != (e.Flags & kMatchFlags) || date < p.VonDatum || date > p.BisDatum)
            continue;
        if (!e.isAbsence() && p.Slot != e.Slot)
            continue;
        return true;
    }
    return false;
}

// Looks for the day's entry corresponding to a permanent one and, with apply, carries the
// permanent values over. The result tells only whether there was a match, so it is also true when
// the entry disappears on the way. The caller then must not add it a second time.
bool MergePermanentEntry(SubstContext& ctx, TTagesplan& day, const TVertretungseintrag& p, bool apply)
{
    if (!day.Plan)
        return false;
    const tdaten2& plan = *day.Plan;
    std::size_t match = 0;
    for (std::size_t i = 1; i <= day.EintragZahl && match == 0; ++i) {
        const TVertretungseintrag& q = day.Eintraege[i];
        // A teacher, class or room of 0 in the permanent entry matches anything at first. For
        // entries other than absences, the slot test below additionally demands the same teacher,
        // even if that is 0.
        if (p.Lehrer != 0 && p.Lehrer != q.Lehrer)
            continue;
        const bool plainP =
            !(p.Flags & (EntryFlag::SplitLesson | EntryFlag::SpecialHour | EntryFlag::Supervision | EntryFlag::Absence));
        if (p.Klasse != 0 && p.Klasse != q.Klasse && !(plainP && q.Lehrer != 0))
            continue;
        if (p.Raum != 0 && p.Raum != q.Raum)
            continue;
        if ((p.Flags & kMatchFlags) != (q.Flags & kMatchFlags))
            continue;
        if (!p.isAbsence() && (p.Slot != q.Slot || p.Lehrer != q.Lehrer || !sameLesson(plan, p, q)))
            continue;
        match = i;
    }
    if (match == 0)
        return false;
    if (!apply)
        return true;

    std::size_t k = match;
    TVertretungseintrag* q = &day.Eintraege[k];
    q->Flags |= EntryFlag::FromPermanentPlan;
    // The day already has the same substitute. Marking him as permanent lets a later change in the
    // permanent plan replace him.
    if (!q->isAbsence() && p.Vertreter != 0 && q->Vertreter == p.Vertreter)
        q->Flags |= EntryFlag::SubstituteFromPermanent;
    // Values entered for the day win, and the permanent plan only fills gaps.
    if (q->Fehlgrund == 0)
        q->Fehlgrund = p.Fehlgrund;
    if (q->Art == 0)
        q->Art = p.Art;
    if (q->Kategorie == 0)
        q->Kategorie = p.Kategorie;
    // An absence taken from the permanent plan covers all periods of the day, so each bit is set.
    if (q->isAbsence())
        q->Stundenmaske = 0xFFFFFFFFu;
    day.Geaendert = 1;

    const std::uint16_t cancelled = CodeIndexOfLetter(Vertretungsarten.data(), Vertretungsarten.size(), 'e');
    const EntryKind kind = q->kind();
    const bool kindTakesSubstitute =
        kind == EntryKind::None || kind == EntryKind::Fortbildung || kind == EntryKind::VerlegtAuf ||
        kind == EntryKind::AnstelleKlasse || kind == EntryKind::Statt || kind == EntryKind::Schulaufgabe ||
        kind == EntryKind::FindetStatt || kind == EntryKind::Entfaellt || kind == EntryKind::Raumaenderung ||
        kind == EntryKind::EntfaelltInfo || kind == EntryKind::ZusammenMit;
    if (!q->isAbsence() && kindTakesSubstitute && p.Vertreter != 0 && q->Vertreter != p.Vertreter) {
        std::size_t other = 0;
        const int status = GetTeacherStatusForEntry(ctx, day, GetEntryTimeGrid(day, k), k, other, p.Vertreter);
        const bool together =
            (p.Flags & (EntryFlag::KindMask | EntryFlag::Absence)) == kindBits(EntryKind::ZusammenMit);
        // Statuses 3 and 5 are accepted only for a lesson held together with another, where the
        // teacher may be occupied at the same time.
        const bool free = status == 0 || status == 1 || status == 6 || (together && (status == 3 || status == 5));
        if (free) {
            // Only a substitute who came from the permanent plan is displaced. If 7 came from
            // there and the plan now says 9, 7 goes and 9 is entered. If 7 was entered for the
            // day, the mark is missing and he stays, because Vertreter is then not 0.
            if (q->has(EntryFlag::SubstituteFromPermanent))
                RemoveSubstituteTeacher(ctx, day, k, false);
            q = k != 0 ? &day.Eintraege[k] : nullptr;
            if (q && q->Vertreter == 0 && q->Art != cancelled) {
                // Read before the kind bits are cleared below. A cancelled lesson that gets a
                // substitute after all must take the permanent kind and text, so that it does not
                // keep the cancellation text.
                const EntryKind formerKind = q->kind();
                q->Vertreter = p.Vertreter;
                q->Art = p.Art;
                q->Kategorie = p.Kategorie;
                q->Flags = (q->Flags & ~EntryFlag::KindMask) | EntryFlag::Nachtrag | EntryFlag::FromPermanentPlan |
                           EntryFlag::SubstituteFromPermanent;
                const EntryKind pk = p.kind();
                if (pk == EntryKind::VerlegtAuf || pk == EntryKind::AnstelleKlasse || pk == EntryKind::Statt ||
                    pk == EntryKind::Schulaufgabe || pk == EntryKind::ZusammenMit ||
                    formerKind == EntryKind::Entfaellt || formerKind == EntryKind::EntfaelltInfo) {
                    q->Flags |= kindBits(pk);
                    q->Kommentar = p.Kommentar;
                }
                // A real substitution by another teacher counts as extra work with type letter m.
                // All others take their letter from the comment table, guarded against a kind
                // outside it.
                if (q->kind() == EntryKind::None && q->Vertreter != q->Lehrer) {
                    q->Flags |= EntryFlag::ExtraWork;
                    SetEntrySubstitutionType(day, k, 'm', true);
                } else {
                    q->Flags &= ~EntryFlag::ExtraWork;
                    const std::uint32_t ck = kindBits(q->kind());
                    if (ck < ctx.Listen.KommentarTabelle.size())
                        SetEntrySubstitutionType(day, k, ctx.Listen.KommentarTabelle[ck].Artzeichen, true);
                }
                if (pk == EntryKind::Statt) {
                    if (q->VerlegtVon == 0)
                        q->VerlegtVon = p.VerlegtVon;
                    // The lesson moved here is marked as moved away on its own day.
                    SyncRelocationCounterpart(ctx, day, k, true, false);
                }
            }
        }
    }
    // The entry vanished with its substitute or its relocation counterpart. True still stands,
    // since a match existed.
    if (k == 0)
        return true;
    q = &day.Eintraege[k];
    // The permanent plan no longer names a substitute. The one in the day remains and now counts
    // as the day's own.
    if (!q->isAbsence() && p.Vertreter == 0 && q->has(EntryFlag::SubstituteFromPermanent))
        q->Flags &= ~EntryFlag::SubstituteFromPermanent;
    // The text alone is carried over only when neither side has a substitute or room and the day
    // has no text yet.
    if (!q->isAbsence() && p.Vertreter == 0 && p.Vertretungsraum == 0 && q->Vertreter == 0 &&
        q->Vertretungsraum == 0 && q->Kommentar.empty() && !p.Kommentar.empty()) {
        q->Kommentar = p.Kommentar;
        q->Flags |= EntryFlag::Nachtrag;
    }
    // A match allows different rooms only when the permanent entry names none, so a difference
    // here means that the room is cleared.
    if (q->Raum != p.Raum)
        q->Raum = 0;
    // The permanent room is taken only for a lesson that has a substitute and when the room's
    // status is below 2. As with substitutes, a room entered for the day is not displaced.
    if (!(q->Flags & (EntryFlag::SpecialHour | EntryFlag::Supervision | EntryFlag::Absence)) && q->Vertreter != 0 &&
        p.Vertretungsraum != 0 && p.Vertretungsraum != q->Vertretungsraum &&
        GetRoomStatusForEntry(ctx, day, p.Vertretungsraum, k) < 2) {
        if (q->has(EntryFlag::RoomFromPermanent))
            RemoveSubstituteRoom(ctx, day, k, false);
        if (k != 0 && day.Eintraege[k].Vertretungsraum == 0) {
            day.Eintraege[k].Vertretungsraum = p.Vertretungsraum;
            day.Eintraege[k].Flags |= EntryFlag::RoomFromPermanent | EntryFlag::FromPermanentPlan | EntryFlag::Nachtrag;
        }
    }
    if (k != 0 && !day.Eintraege[k].isAbsence() && p.Vertretungsraum == 0 &&
        day.Eintraege[k].has(EntryFlag::RoomFromPermanent)) {
        // The permanent plan has withdrawn its room. The mark is cleared before the removal,
        // because the index may be 0 afterwards.
        day.Eintraege[k].Flags &= ~EntryFlag::RoomFromPermanent;
        RemoveSubstituteRoom(ctx, day, k, false);
    }
    return true;
}

// Adds a permanent entry for which the day has no match. The source marks are set here so that
// later runs can tell permanent values from those entered for the day.
void AddPermanentEntry(SubstContext& ctx, TTagesplan& day, const TVertretungseintrag& p)
{
    TVertretungseintrag copy = p;
    copy.Flags |= EntryFlag::FromPermanentPlan | EntryFlag::Nachtrag;
    if (copy.isAbsence())
        copy.Stundenmaske = 0xFFFFFFFFu;
    constexpr std::uint32_t kNoExtraWork =
        EntryFlag::KindMask | EntryFlag::Absence | EntryFlag::Supervision | EntryFlag::SpecialHour;
    // Extra work arises when another teacher takes a plain lesson that has no kind. If he
    // supervises that lesson anyway, the test below withdraws it.
    bool extraWork = !(p.Flags & kNoExtraWork) && p.Vertreter != 0 && p.Vertreter != p.Lehrer;
    if (extraWork && day.Plan) {
        const int u = FindTeacherLessonInSlot(ctx, day, p.Lehrer, p.Slot);
        const TEinheit* unit = u > 0 ? day.Plan->unit(static_cast<std::size_t>(u)) : nullptr;
        if (unit && (unit->Flags & UnitFlag::SupervisedSecond) &&
            supervisingTeacher(*day.Plan, static_cast<std::size_t>(u)) == p.Vertreter)
            extraWork = false;
    }
    if (extraWork)
        copy.Flags |= EntryFlag::ExtraWork;
    else
        copy.Flags &= ~EntryFlag::ExtraWork;
    if (p.Vertreter != 0)
        copy.Flags |= EntryFlag::SubstituteFromPermanent;
    if (p.Vertretungsraum != 0)
        copy.Flags |= EntryFlag::RoomFromPermanent;
    std::size_t index = 0;
    // An absence belongs in the front block, so its position is searched for afterwards. A
    // substitution entry is taken to be the last one. A failed insertion ends here, before
    // anything is booked.
    if (copy.isAbsence()) {
        if (!AddAbsenceEntry(ctx, day, copy, false))
            return;
        index = FindMatchingEntry(day, copy);
    } else {
        if (!AddSubstitutionEntry(ctx, day, copy))
            return;
        index = day.EintragZahl;
    }
    day.Geaendert = 1;
    if (index != 0)
        ctx.Hooks->BookEntryExtraWork(ctx, day, index, false);
}

// Brings the permanent plan into a day: pass 1 adds what is absent from the day, pass 2 merges
// values into the matches. When pass 2 asks whether a substitute or room is free, the permanent
// entries are therefore already in place. Entries of permanent origin that have lost their backing
// are removed afterwards, and a substitution planner finally refreshes the day.
void ApplyPermanentPlanToDay(SubstContext& ctx, const TTagesplan& permanent, TTagesplan& day, std::string& message,
                             bool show)
{
    message.clear();
    if (!day.Plan)
        return;
    const tdaten2& plan = *day.Plan;
    for (int pass = 1; pass <= 2; ++pass) {
        for (std::size_t i = 1; i <= permanent.EintragZahl; ++i) {
            const TVertretungseintrag& p = permanent.Eintraege[i];
            if (p.has(EntryFlag::Excluded) || day.Datum < p.VonDatum || day.Datum > p.BisDatum)
                continue;
            // A lesson is taken over only on its own weekday. Absences carry no slot to compare
            // and go by their dates alone.
            if (!p.isAbsence() && dayOf(plan, p.Slot) != day.Wochentag)
                continue;
            if (MergePermanentEntry(ctx, day, p, pass == 2))
                continue;
            // A lesson the teacher does not give on this day (another phase, another timetable).
            if (!p.isAbsence() && p.Lehrer != 0 && FindTeacherLessonInSlot(ctx, day, p.Lehrer, p.Slot) == 0)
                continue;
            AddPermanentEntry(ctx, day, p);
        }
    }
    // Runs from the end to the front so that a deletion shifts only entries already looked at.
    // Entries without permanent origin are never touched.
    for (std::size_t i = day.EintragZahl; i >= 1; --i) {
        const TVertretungseintrag& e = day.Eintraege[i];
        if (!e.has(EntryFlag::FromPermanentPlan))
            continue;
        bool stays = IsEntryInPermanentPlan(permanent, e, day.Datum);
        if (stays && !(e.Flags & (EntryFlag::Absence | EntryFlag::Supervision | EntryFlag::SpecialHour)) &&
            e.Lehrer != 0) {
            const int u = FindTeacherLessonInSlot(ctx, day, e.Lehrer, e.Slot);
            // A lesson also goes when its teacher has nothing in the slot that day or all its
            // classes are away. A negative answer, a special hour, is no reason to remove it.
            stays = u != 0 && !(u > 0 && AreAllLessonClassesAbsent(ctx, day, static_cast<std::size_t>(u), e.Slot,
                                                                    e.VonDatum, e.BisDatum));
        }
        if (!stays) {
            std::size_t k = i;
            if (e.kind() == EntryKind::Statt) {
                // Its lesson goes back to its own slot; a counterpart within the day may go with it.
                SyncRelocationCounterpart(ctx, day, k, false, false);
                if (k == 0)
                    continue;
            }
            // Counterpart of the booking in AddPermanentEntry, with the last argument reversed. It
            // must precede the deletion, after which the index would mean another entry.
            ctx.Hooks->BookEntryExtraWork(ctx, day, k, true);
            DeleteDayEntry(ctx, day, k);
            day.Geaendert = 1;
            i = k;
        }
    }
    if (ctx.isSubstitutionPlanner())
        RefreshDayFromAbsences(ctx, day, message, show);
}

namespace {

// Limits the whole chain, both directions and the starting entry together.
constexpr std::size_t kMaxChainLinks = 10;

// The next (or previous) link of a relocation chain seen from entry `index` of `day`: the
// record is fetched into `holder`; nullptr when there is no link.
TTagesplan* chainNeighbour(SubstContext& ctx, const TTagesplan& day, std::size_t index, bool forward,
                           DayHandle& holder, std::size_t& found)
{
    found = 0;
    if (!validIndex(day, index) || !day.Plan)
        return nullptr;
    // Copied before another day's record is fetched, so the comparison does not depend on what
    // loading does to this one.
    const TVertretungseintrag e = day.Eintraege[index];
    const std::uint16_t reference = forward ? e.VerlegtNach : e.VerlegtVon;
    if (reference == 0)
        return nullptr;
    std::int32_t date = day.Datum;
    ShiftDateBySchoolDays(ctx, *day.Plan, date, reference);
    DayHandle next = GetDayPlan(ctx, date);
    if (!next || !next->Plan)
        return nullptr;
    // The low byte of the reference is the slot: 0x0105 leads to slot 5. The whole reference goes
    // into the date shift above.
    const std::size_t slot = reference & 0xFF;
    for (std::size_t j = 1; j <= next->EintragZahl; ++j) {
        const TVertretungseintrag& x = next->Eintraege[j];
        if ((x.Flags & (EntryFlag::Absence | EntryFlag::WholeSchool | EntryFlag::Supervision | EntryFlag::SpecialHour)) ||
            x.Slot != slot)
            continue;
        // The same lesson: its teacher gives it there, and the class is in that lesson's coupling.
        const std::size_t teacher = forward ? x.Vertreter : x.Lehrer;
        // Going forward, the teacher whose lesson drops out must be the substitute at the target.
        // Going back, the substitute here must be the teacher of the lesson there. If teacher 7
        // moves a lesson, the entry at the old place has Lehrer 7 and the one at the new place
        // Vertreter 7.
        if (teacher == 0 || teacher != (forward ? e.Lehrer : e.Vertreter))
            continue;
        // The lesson is looked up at the slot it was moved away from, but the class comes from the
        // entry it was moved to.
        const std::size_t lessonSlot = forward ? e.Slot : x.Slot;
        const std::size_t klasse = forward ? x.Klasse : e.Klasse;
        const int u = FindTeacherLessonInSlot(ctx, *next, teacher, lessonSlot);
        if (u > 0 && DoesRingContainClass(*next->Plan, klasse, static_cast<std::size_t>(u))) {
            found = j;
            // The returned pointer is valid as long as the holder keeps the record, so the caller
            // must not let go of it earlier.
            holder = std::move(next);
            return holder.get();
        }
    }
    return nullptr;
}

} // namespace

// Steps to the next link. Day and index change only on success, and the new record replaces the
// old one only after the search has finished reading it.
bool FindChainSuccessor(SubstContext& ctx, DayHandle& day, std::size_t& index)
{
    if (!day)
        return false;
    DayHandle holder;
    std::size_t found = 0;
    if (!chainNeighbour(ctx, *day, index, true, holder, found))
        return false;
    day = std::move(holder);
    index = found;
    return true;
}

// The same step backwards, with the same promise to leave day and index alone when there is no
// link.
bool FindChainPredecessor(SubstContext& ctx, DayHandle& day, std::size_t& index)
{
    if (!day)
        return false;
    DayHandle holder;
    std::size_t found = 0;
    if (!chainNeighbour(ctx, *day, index, false, holder, found))
        return false;
    day = std::move(holder);
    index = found;
    return true;
}

// Lists the whole relocation chain around an entry. It is empty for an invalid index and for an
// entry moved neither to nor from anywhere.
std::string FormatSubstitutionChainText(SubstContext& ctx, const TTagesplan& day, std::size_t index)
{
    if (!validIndex(day, index) || !day.Plan)
        return {};
    const TVertretungseintrag& start = day.Eintraege[index];
    if (start.VerlegtNach == 0 && start.VerlegtVon == 0)
        return {};
    struct Link {
        std::int32_t date;
        std::size_t index;
        std::string text;
        bool moved;
    };
    auto describe = [](const TTagesplan& d, std::size_t i) {
        const TVertretungseintrag& e = d.Eintraege[i];
        const TLehrer* t = d.Plan->teacher(e.Lehrer);
        return "(" + (t ? t->Kuerzel.str() : std::string()) + "," + FormatSlotLabel(*d.Plan, e.Slot) + ")";
    };
    // The list starts with the entry itself. Later links go to the end, earlier ones to the front,
    // so it reads in order of relocation.
    std::vector<Link> links{{day.Datum, index, describe(day, index), start.VerlegtNach != 0}};
    auto listed = [&](std::int32_t date, std::size_t i) {
        return std::any_of(links.begin(), links.end(), [&](const Link& l) { return l.date == date && l.index == i; });
    };
    for (int forward = 1; forward >= 0; --forward) {
        const TTagesplan* current = &day;
        std::size_t at = index;
        DayHandle holder;
        while (links.size() < kMaxChainLinks) {
            DayHandle next;
            std::size_t found = 0;
            TTagesplan* reached = chainNeighbour(ctx, *current, at, forward != 0, next, found);
            // An entry already listed ends the walk. Two lessons exchanged with each other would
            // otherwise circle until the limit.
            if (!reached || listed(reached->Datum, found))
                break;
            Link link{reached->Datum, found, describe(*reached, found), reached->Eintraege[found].VerlegtNach != 0};
            if (forward)
                links.push_back(link);
            else
                links.insert(links.begin(), link);
            // Takes over the new record before current points into it, and lets go of the previous
            // one, which is no longer read.
            holder = std::move(next);
            current = holder.get();
            at = found;
        }
    }
    std::string text = "Klasse " + FormatLessonClassesText(ctx, day, start.Einheit != 0 ? start.Einheit
                                                                                         : FindEntryLessonUnit(ctx, day, index),
                                                           start.Slot, start.BisDatum, start.VonDatum) +
                       " :";
    // The arrow depends on the link's own reference and not on whether another one follows. An
    // arrow at the very end therefore shows that the lesson moves on although the next link was
    // not found or lies beyond the limit.
    for (const Link& l : links)
        text += l.text + (l.moved ? " -> " : "");
    return text;
}

} // namespace korva
