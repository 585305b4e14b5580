/*
 * Inserts, moves, sorts and deletes records of the plan's numbered tables and carries changes of a
 * teacher, subject or class over to the lesson units, pupils and plans that depend on them.
 * Records are numbered from 1 without gaps, and since other data refers to these numbers, a record
 * changes place only through the renumber and move functions. MoveEntity and the sorts build on
 * the dispatchers by kind, which lead to the functions of the single tables. The setters change
 * the master record and then walk all units, some of them after asking the user.
 */
#include "basedata/base_data_operations.h"

#include "basedata/alert_beep.h"
#include "basedata/renumbering.h"
#include "basedata/unit_settings.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_texts.h"
#include "plandata/groups_schools.h"
#include "plandata/basic_helpers.h"
#include "plandata/message_boxes.h"
#include "plandata/plan_entries.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/program_settings.h"
#include "plandata/record_defaults.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/tdaten2.h"
#include "plandata/week_grid.h"

#include <algorithm>
#include <functional>
#include <new>

namespace korva {

namespace {

// Makes the new record at count + 1 before anything moves, so that a lack of memory changes
// nothing; it then travels down to n while the entries above it move up.
template <class Alloc, class Renumber, class Init>
bool insertAt(tdaten2& plan, std::uint16_t& count, std::size_t capacity, std::size_t n, Alloc alloc, Renumber renumber,
              Init init, std::function<void(std::size_t)> reset)
{
    // n may be count + 1, which appends without moving anything. With 5 records and n = 3, record
    // 6 is made, 5 goes to 6, 4 to 5 and 3 to 4, and number 3 is initialised.
    if (count >= capacity || n == 0 || n > static_cast<std::size_t>(count) + 1)
        return false;
    const std::size_t last = count + 1u;
    try {
        if (!alloc(plan, last))
            return false;
    } catch (const std::bad_alloc&) {
        // Drops whatever the failed allocation left at the new number; count has not been raised
        // yet, so the table is as before.
        reset(last);
        return false;
    }
    ++count;
    // Runs downwards so that the target k is the empty record each time; upwards, the first step
    // would hit a number still in use.
    for (std::size_t k = last; k > n; --k)
        renumber(plan, k - 1, k);
    init(plan, n);
    return true;
}

// Selection sort through the spare number count + 1: a swap of i and j is three renumberings,
// so that every reference follows.
template <class Less>
void sortTable(tdaten2& plan, TKLRArt kind, Less less)
{
    const std::size_t count = EntityCount(plan, kind);
    // The swap needs a free number behind the last record, so a full table is left unsorted
    // without a message. A kind without a table has count and capacity 0 and ends here too.
    if (count >= EntityCapacity(kind))
        return;
    const std::size_t spare = count + 1;
    for (std::size_t i = 1; i < count; ++i) {
        std::size_t best = i;
        // The strict comparison keeps the first of several equal records as best, yet the swap can
        // still change the order of equals: B1, B2, A becomes A, B2, B1.
        for (std::size_t j = i + 1; j <= count; ++j)
            if (less(j, best))
                best = j;
        if (best == i)
            continue;
        // With i = 2, best = 7 and 10 records, 7 goes to 11, 2 to 7 and 11 to 2. Any other order
        // would put a record on a number that is still taken.
        RenumberEntity(plan, kind, best, spare);
        RenumberEntity(plan, kind, i, best);
        RenumberEntity(plan, kind, spare, i);
    }
}

// Puts grade 0 behind all others: 0 gives 9999, 1 gives 0 and 5 gives 4. The class record must
// exist.
int gradeKey(const tdaten2& plan, std::size_t k)
{
    return (plan.schoolClass(k)->Jahrgangsstufe + 9999) % 10000;
}

} // namespace

// insertAt takes LehrerZahl by reference and raises it itself. The lambda tells it how to empty a
// slot of this table if memory runs out.
bool InsertTeacher(tdaten2& plan, std::size_t n)
{
    return insertAt(plan, plan.LehrerZahl, kMaxLehrer, n, AllocTeacher, RenumberTeacher, InitTeacher,
                    [&](std::size_t k) { plan.Lehrer.reset(k); });
}

bool InsertSubject(tdaten2& plan, std::size_t n)
{
    return insertAt(plan, plan.FaecherZahl, kMaxFaecher, n, AllocSubject, RenumberSubject, InitSubject,
                    [&](std::size_t k) { plan.Faecher.reset(k); });
}

bool InsertRoom(tdaten2& plan, std::size_t n)
{
    return insertAt(plan, plan.RaeumeZahl, kMaxRaeume, n, AllocRoom, RenumberRoom, InitRoom,
                    [&](std::size_t k) { plan.Raeume.reset(k); });
}

// Follows the same steps as insertAt. count is a copy of the old number, so count + 1 still names
// the new record after FachraumgruppenZahl was raised.
bool InsertSubjectRoomGroup(tdaten2& plan, std::size_t n)
{
    const std::size_t count = plan.FachraumgruppenZahl;
    if (count >= kMaxFachraumgruppen || n == 0 || n > count + 1)
        return false;
    try {
        if (!AllocSubjectRoomGroup(plan, count + 1))
            return false;
    } catch (const std::bad_alloc&) {
        plan.Fachraumgruppen.reset(count + 1);
        return false;
    }
    ++plan.FachraumgruppenZahl;
    for (std::size_t g = count + 1; g > n; --g)
        MoveSubjectRoomGroup(plan, g - 1, g);
    *plan.Fachraumgruppen[n] = TFachraumgruppe{};
    return true;
}

// Nothing is allocated here, so there is no failure once the range is checked. Numbers below
// kFirstUserSpecialHour are refused, which keeps those special hours in their places.
bool InsertSpecialHour(tdaten2& plan, std::size_t n)
{
    const std::size_t highest = plan.SonderstundenMax;
    if (highest + 1 > kMaxSonderstunden || n < kFirstUserSpecialHour || n > highest + 1)
        return false;
    ++plan.SonderstundenMax;
    for (std::size_t s = highest + 1; s > n; --s)
        MoveSpecialHour(plan, s - 1, s);
    ClearSpecialHour(plan, n);
    MoveSpecialHour(plan, n, n); // rebuilds the set of special hours that may get a room
    return true;
}

// An unknown kind counts as an empty table, which makes MoveEntity refuse and the deleting loop do
// nothing.
std::size_t EntityCount(const tdaten2& plan, TKLRArt kind)
{
    switch (kind) {
    case EntityKind::Classes: return plan.KlassenZahl;
    case EntityKind::Teachers: return plan.LehrerZahl;
    case EntityKind::Rooms: return plan.RaeumeZahl;
    case EntityKind::Subjects: return plan.FaecherZahl;
    default: return 0;
    }
}

std::size_t EntityCapacity(TKLRArt kind)
{
    switch (kind) {
    case EntityKind::Classes: return kMaxKlassen;
    case EntityKind::Teachers: return kMaxLehrer;
    case EntityKind::Rooms: return kMaxRaeume;
    case EntityKind::Subjects: return kMaxFaecher;
    default: return 0;
    }
}

// A missing record and one without a short name both give an empty text; MoveEntity and
// DeleteEntitiesWithoutShortName treat the two alike.
std::string EntityShortName(const tdaten2& plan, TKLRArt kind, std::size_t n)
{
    switch (kind) {
    case EntityKind::Classes: return plan.schoolClass(n) ? plan.schoolClass(n)->Kuerzel.str() : std::string();
    case EntityKind::Teachers: return plan.teacher(n) ? plan.teacher(n)->Kuerzel.str() : std::string();
    case EntityKind::Rooms: return plan.room(n) ? plan.room(n)->Kuerzel.str() : std::string();
    case EntityKind::Subjects: return plan.subject(n) ? plan.subject(n)->Kuerzel.str() : std::string();
    default: return {};
    }
}

bool InsertEntity(tdaten2& plan, TKLRArt kind, std::size_t n)
{
    switch (kind) {
    case EntityKind::Classes: return InsertClass(plan, n);
    case EntityKind::Teachers: return InsertTeacher(plan, n);
    case EntityKind::Rooms: return InsertRoom(plan, n);
    case EntityKind::Subjects: return InsertSubject(plan, n);
    default: return false;
    }
}

void DeleteEntity(tdaten2& plan, TKLRArt kind, std::size_t n)
{
    switch (kind) {
    case EntityKind::Classes: DeleteClass(plan, n); break;
    case EntityKind::Teachers: DeleteTeacher(plan, n); break;
    case EntityKind::Rooms: DeleteRoom(plan, n); break;
    case EntityKind::Subjects: DeleteSubject(plan, n); break;
    default: break;
    }
}

void RenumberEntity(tdaten2& plan, TKLRArt kind, std::size_t from, std::size_t to)
{
    switch (kind) {
    case EntityKind::Classes: RenumberClass(plan, from, to); break;
    case EntityKind::Teachers: RenumberTeacher(plan, from, to); break;
    case EntityKind::Rooms: RenumberRoom(plan, from, to); break;
    case EntityKind::Subjects: RenumberSubject(plan, from, to); break;
    default: break;
    }
}

// Moves entry s in front of the entry at t. For s = 5, t = 2, an empty record is made at 2, the
// entry, now 6, goes to 2, and 6 is deleted. For s = 2, t = 5, deleting record 2 pulls the moved
// entry back to 4, just before the former 5.
bool MoveEntity(tdaten2& plan, TKLRArt kind, std::size_t s, std::size_t t)
{
    const std::size_t count = EntityCount(plan, kind);
    if (t < 1 || s < 1 || s > count || s == t)
        return false;
    if (t > count)
        t = count;
    // Tested again because limiting t to count may have made the two equal.
    if (s == t)
        return false;
    // The entry always lands in an empty record at t; one is made when t is taken.
    if (!EntityShortName(plan, kind, t).empty()) {
        if (!InsertEntity(plan, kind, t)) {
            Beep();
            ShowWarning("Neueinordnung unm\xF6glich!");
            return false;
        }
        // The insertion at t pushed the entry up by one; without this step the wrong record would
        // be moved and then deleted.
        if (t < s)
            ++s;
    }
    // The empty record at t has no references, so s and t simply change numbers; then the
    // empty record goes, and the entries behind it close the gap.
    RenumberEntity(plan, kind, s, t);
    DeleteEntity(plan, kind, s);
    return true;
}

// Runs from the end because deleting n moves later entries down. Upwards, the second of two
// neighbouring empty records would slip into the number just handled and be skipped.
void DeleteEntitiesWithoutShortName(tdaten2& plan, TKLRArt kind)
{
    for (std::size_t n = EntityCount(plan, kind); n >= 1; --n)
        if (EntityShortName(plan, kind, n).empty())
            DeleteEntity(plan, kind, n);
}

void SortTeachersByName(tdaten2& plan)
{
    sortTable(plan, EntityKind::Teachers, [&](std::size_t a, std::size_t b) {
        return MakeNameSortKey(plan.teacher(a)->Name.view()) < MakeNameSortKey(plan.teacher(b)->Name.view());
    });
}

// Grades 0, 10 and 5 end up as 5, 10, 0; within a grade the sort key of the short name decides.
void SortClassesByGrade(tdaten2& plan)
{
    sortTable(plan, EntityKind::Classes, [&](std::size_t a, std::size_t b) {
        const int ga = gradeKey(plan, a), gb = gradeKey(plan, b);
        if (ga != gb)
            return ga < gb;
        return MakeNameSortKey(plan.schoolClass(a)->Kuerzel.view()) < MakeNameSortKey(plan.schoolClass(b)->Kuerzel.view());
    });
}

void SortSubjectsByShortName(tdaten2& plan)
{
    sortTable(plan, EntityKind::Subjects, [&](std::size_t a, std::size_t b) {
        return MakeNameSortKey(plan.subject(a)->Kuerzel.view()) < MakeNameSortKey(plan.subject(b)->Kuerzel.view());
    });
}

// Returns false only when the user declines, and then nothing has changed. A missing teacher or an
// unchanged room counts as done.
bool SetTeacherRoom(tdaten2& plan, std::size_t teacher, std::size_t room)
{
    TLehrer* t = plan.teacher(teacher);
    if (!t || t->Lehrerraum == room)
        return true;
    // Kept because the loop below still needs the old room after the teacher's record has been
    // overwritten.
    const std::size_t old = t->Lehrerraum;
    if (const TRaum* oldRoom = plan.room(old)) {
        const std::string question = room == 0 ? "Den bisherigen Lehrerraum " + oldRoom->Kuerzel + " wirklich l\xF6schen?"
                                               : "Den bisherigen Lehrerraum " + oldRoom->Kuerzel + " wirklich ersetzen?";
        if (!ConfirmYesNo(question))
            return false;
    }
    t->Lehrerraum = static_cast<std::uint16_t>(room);
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u) {
        TEinheit* e = plan.unit(u);
        // Only units that carried the old room follow. If it changes from 4 to 9, a unit in room 4
        // gets 9 and one in room 6 stays; if there was none, units without a room get the new one.
        // Units with a subject room group are left out.
        if (e && e->Lehrer == teacher && e->Fachraumgruppe == 0 && e->Raum == old)
            e->Raum = static_cast<std::uint16_t>(room);
    }
    return true;
}

void SetSubjectRoomGroup(tdaten2& plan, std::size_t subject, std::size_t group)
{
    TFach* f = plan.subject(subject);
    if (!f)
        return;
    f->Fachraumgruppe = static_cast<std::uint8_t>(group);
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u) {
        TEinheit* e = plan.unit(u);
        // A unit whose group is protected keeps its own; the others take the new group without a
        // question.
        if (e && e->Fach == subject && !(e->Flags & UnitFlag::RoomGroupProtected))
            e->Fachraumgruppe = static_cast<std::uint8_t>(group);
    }
}

void SetSubjectDoublePeriod(tdaten2& plan, std::size_t subject, bool on)
{
    TFach* f = plan.subject(subject);
    if (!f || ((f->Fachflags & kSubjectDoublePeriods) != 0) == on)
        return;
    if (on)
        f->Fachflags |= kSubjectDoublePeriods;
    else
        f->Fachflags &= static_cast<std::uint16_t>(~kSubjectDoublePeriods);
    // The subject keeps its new setting even if the answer is no; the question concerns the units
    // alone.
    if (!ConfirmYesNo("Doppelstunden und Blockeigenschaften der Unterrichtseinheiten anpassen?"))
        return;
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u) {
        TEinheit* e = plan.unit(u);
        // A single weekly hour cannot form a double period, and protected units keep their values.
        if (!e || e->Fach != subject || e->Wochenstunden <= 1 || (e->Setzflags & kDoubleProtected))
            continue;
        // A unit with 4 weekly hours, block size 1 and no doubles gets minimum 1, maximum at least
        // 1, block size 2 and 2 hours a day. With 3 hours the block size stays 1, and so does the
        // daily maximum.
        if (on) {
            if (e->MinDoppelstunden == 0)
                e->MinDoppelstunden = 1;
            if (e->MaxDoppelstunden < e->MinDoppelstunden)
                e->MaxDoppelstunden = e->MinDoppelstunden;
            if (e->Blockgroesse < 2 && e->Wochenstunden % 2 == 0)
                e->Blockgroesse = 2;
            if (e->Wochenstunden == 2)
                e->Setzflags |= kDoubleNotAcrossBreaks;
            e->MaxProTag = std::min<std::uint8_t>(2, e->Blockgroesse);
        } else {
            e->MinDoppelstunden = 0;
            e->Setzflags &= static_cast<std::uint8_t>(~(kDoubleNotAcrossBreaks | kDoubleOnlyBlocks));
            e->Blockgroesse = 1;
            SetDefaultDoublePeriodParameters(plan, u, programState().Settings.Doppelstundenmodell);
        }
        // Carries the result to the coupled units, so it has to come after both branches.
        CopyHoursAndBlocksToCoupling(plan, u);
    }
}

void SetSubjectIgnore(tdaten2& plan, std::size_t subject, bool on)
{
    TFach* f = plan.subject(subject);
    if (!f || (f->Ignorieren != 0) == on)
        return;
    f->Ignorieren = on ? 1 : 0;
    if (!ConfirmYesNo("Soll die IGNORE-Einstellung auf die Unterrichtseinheiten \xFC" "bertragen werden?"))
        return;
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u)
        if (TEinheit* e = plan.unit(u); e && e->Fach == subject)
            e->PoolIgnorieren = f->Ignorieren;
    // A second pass, so that copying starts only when all units of the subject have their new
    // value.
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u)
        CopyIgnoreFlagsToCoupling(plan, u);
}

// To be called after the class was changed: pupils hold the class as text, so they are found by
// the old name and given the current one. The grade follows only where it matched the old grade; a
// pupil with a different one keeps it.
void RenamePupilClassText(tdaten2& plan, std::size_t klasse, const std::string& oldName, int oldGrade)
{
    const tkla2* c = plan.schoolClass(klasse);
    if (!c)
        return;
    for (std::size_t p = 1; p <= plan.SchuelerZahl; ++p) {
        TSchueler* pupil = plan.pupil(p);
        if (!pupil || pupil->Klasse.view() != oldName)
            continue;
        pupil->Klasse = c->Kuerzel;
        if (pupil->Jahrgang == oldGrade)
            pupil->Jahrgang = static_cast<std::uint8_t>(c->Jahrgangsstufe);
    }
}

// Looks through the teachers' plans for lessons that involve the class but are not coupled with
// the unit in its own plan at that slot. If the class has unit 12 there, a teacher's unit 30 whose
// ring contains the class but not 12 is removed. If the class has none, any such lesson goes.
std::vector<std::string> RemoveParallelLessonsOfClass(tdaten2& plan, std::size_t klasse)
{
    std::vector<std::string> removed;
    const tkla2* c = plan.schoolClass(klasse);
    if (!c)
        return removed;
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t) {
        const TLehrer* teacher = plan.teacher(t);
        if (!teacher)
            continue;
        for (std::size_t slot = 1; slot <= plan.SlotZahl && slot < teacher->Plan.size(); ++slot) {
            const int entry = teacher->Plan[slot];
            if (entry <= 0 || !plan.unit(static_cast<std::size_t>(entry)))
                continue;
            bool hasClass = false;
            ForEachRingUnit(plan, static_cast<std::size_t>(entry), [&](std::size_t r) {
                if (plan.unit(r)->Klasse == klasse)
                    hasClass = true;
            });
            if (!hasClass)
                continue;
            const int own = slot < c->Plan.size() ? c->Plan[slot] : 0;
            bool coupledWithOwn = false;
            if (own > 0)
                ForEachRingUnit(plan, static_cast<std::size_t>(entry), [&](std::size_t r) {
                    if (r == static_cast<std::size_t>(own))
                        coupledWithOwn = true;
                });
            if (coupledWithOwn)
                continue;
            // The text is built before the removal, while the lesson is still in the plan; it ends
            // with a line break so that the caller can join the entries.
            removed.push_back(FormatSlotLabel(plan, slot) + ":" + FormatUnitText(plan, entry) + "\r\n");
            RemoveUnitFromSlot(plan, static_cast<std::size_t>(entry), slot);
        }
    }
    return removed;
}

} // namespace korva
