/*
 * Keeps the numbers by which plan records name each other consistent when an entity is deleted,
 * inserted or moved. A Renumber function rewrites the references to one number and swaps the
 * record into its new slot; the target number must be free by then, because references to it are
 * not rewritten and would mix with the new ones. A Delete function first removes the references to
 * its entity, then closes the gap and lowers the count. Units fill the gap with the last one, the
 * others shift down one by one. Plan cells hold units as positive and special hours as negative
 * numbers.
 */
#include "basedata/renumbering.h"

#include "basedata/ring_helpers.h"

#include "plandata/auswahlmenge.h"
#include "plandata/coupling_rings.h"
#include "plandata/program_state.h"
#include "plandata/groups_schools.h"
#include "plandata/hour_counts.h"
#include "plandata/plan_entries.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/record_defaults.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/tdaten2.h"
#include "plandata/unit_counts.h"

#include <algorithm>
#include <cstdint>
#include <new>

namespace korva {

namespace {

template <class T>
void renameValue(T& value, std::size_t from, std::size_t to)
{
    if (value == from)
        value = static_cast<T>(to);
}

// A member set names entities by number: the member moves with its entity.
void moveMember(TAuswahlMenge& set, std::size_t from, std::size_t to)
{
    if (from == to)
        return;
    // Membership is read before it is removed and then written to the new number in both cases, so
    // a leftover member there cannot survive. Moving 7 to 6 turns {3, 7} into {3, 6}, and {3, 6}
    // without a 7 into {3}.
    const bool member = IsSetMember(from, set);
    ExcludeSetMember(from, set);
    AssignSetMember(to, set, member);
}


// Hands each cell of the teacher and class plans to the visitor by reference, so that it can
// rewrite it. Slots start at 1. Room occupancy is stored apart and is handled by the callers that
// need it.
template <class Visit>
void forEachPlanEntry(tdaten2& plan, Visit&& visit)
{
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t)
        if (TLehrer* l = plan.Lehrer[t])
            for (std::size_t s = 1; s < l->Plan.size(); ++s)
                visit(l->Plan[s]);
    for (std::size_t k = 1; k <= plan.KlassenZahl; ++k)
        if (tkla2* c = plan.Klassen[k])
            for (std::size_t s = 1; s < c->Plan.size(); ++s)
                visit(c->Plan[s]);
}

// Kinds are 1 for classes, 2 for teachers and 3 for rooms. Another kind gives null for table and
// count, so callers must test the table before they use the count.
FixedTable<TKLRGruppe, kMaxGruppen, true>* groupTable(tdaten2& plan, int kind, std::uint16_t*& count)
{
    switch (kind) {
    case 1:
        count = &plan.KlassengruppenZahl;
        return &plan.Klassengruppen;
    case 2:
        count = &plan.LehrergruppenZahl;
        return &plan.Lehrergruppen;
    case 3:
        count = &plan.RaumgruppenZahl;
        return &plan.Raumgruppen;
    default:
        count = nullptr;
        return nullptr;
    }
}


// Lessons of a unit that is about to lose its number must not stay in the plans, where they
// would name the unit that moves into the number.
void takeLeftoverLessonsOut(tdaten2& plan, std::size_t unit)
{
    const auto entry = static_cast<std::int16_t>(unit);
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t) {
        TLehrer* l = plan.Lehrer[t];
        for (std::size_t s = 1; l && s < l->Plan.size(); ++s)
            if (l->Plan[s] == entry) {
                // Unfixing comes before the cell is cleared, while the plan still names the unit
                // there; the rooms of the slot are released afterwards.
                UnfixTeacherLessonAtSlot(plan, t, s);
                l->Plan[s] = kEintragFrei;
                RemoveTeacherRoomsAtSlot(plan, t, s, 0);
            }
    }
    for (std::size_t k = 1; k <= plan.KlassenZahl; ++k) {
        tkla2* c = plan.Klassen[k];
        for (std::size_t s = 1; c && s < c->Plan.size(); ++s)
            if (c->Plan[s] == entry) {
                c->Plan[s] = kEintragFrei;
                RefillClassSlotFromRings(plan, k, unit, s);
            }
    }
}

void removePartialClassLink(tkla2& k, std::size_t klasse)
{
    // Index 0 carries no link. The remaining links close up in order and the freed tail becomes 0:
    // 4, 7, 9 without 7 becomes 4, 9, 0.
    auto& links = k.Teilklassen;
    auto end = std::remove(links.begin() + 1, links.end(), static_cast<std::uint16_t>(klasse));
    std::fill(end, links.end(), std::uint16_t{0});
}

} // namespace

// --- groups ---

void RemoveFromAllGroups(tdaten2& plan, std::size_t value, int kind)
{
    std::uint16_t* count = nullptr;
    auto* table = groupTable(plan, kind, count);
    if (!table)
        return;
    for (std::size_t g = 1; g <= *count; ++g) {
        TKLRGruppe* group = (*table)[g];
        if (!group)
            continue;
        // Membership is kept twice, as a set and as a numbered list, and both have to lose the
        // value.
        ExcludeSetMember(value, group->Menge);
        auto& members = group->Mitglieder;
        // The count is limited to what the vector holds beyond index 0, and an empty vector gives
        // 0, so the range below stays inside it.
        const std::size_t held = std::min<std::size_t>(group->Anzahl, members.empty() ? 0 : members.size() - 1);
        const auto first = members.begin() + (held ? 1 : 0);
        const auto last = first + static_cast<std::ptrdiff_t>(held);
        const auto it = std::find(first, last, static_cast<std::uint16_t>(value));
        if (it == last)
            continue;
        members.erase(it);
        --group->Anzahl;
        // The size is kept at the count plus the unused index 0: with members 4, 7, 9, removing 7
        // leaves a count of 2 and a size of 3.
        members.resize(std::size_t{group->Anzahl} + 1);
    }
}

void RenumberInAllGroups(tdaten2& plan, int kind, std::size_t from, std::size_t to)
{
    std::uint16_t* count = nullptr;
    auto* table = groupTable(plan, kind, count);
    if (!table)
        return;
    for (std::size_t g = 1; g <= *count; ++g) {
        TKLRGruppe* group = (*table)[g];
        if (!group)
            continue;
        for (std::size_t i = 1; i < group->Mitglieder.size() && i <= group->Anzahl; ++i)
            renameValue(group->Mitglieder[i], from, to);
        moveMember(group->Menge, from, to);
    }
}

// --- lesson units ---

void UnlinkUnitFromCoupling(tdaten2& plan, std::size_t unit)
{
    TEinheit* e = plan.unit(unit);
    // A unit that is its own successor is in no ring, so there is nothing to unlink.
    if (!e || e->Ringnachfolger == unit || !plan.unit(e->Ringnachfolger))
        return;
    UnlinkAllBetreutUnits(plan, unit);
    const std::uint16_t coupling = e->Kopplung;
    const std::size_t predecessor = ring::predecessor(plan, unit);
    TEinheit* p = plan.unit(predecessor);
    // The predecessor skips over the unit, and the unit then points to itself: the ring 3, 5, 8
    // without 5 leaves 3 and 8 pointing at each other.
    p->Ringnachfolger = e->Ringnachfolger;
    e->Ringnachfolger = static_cast<std::uint16_t>(unit);
    e->Kopplung = 0;
    // A partner that now points to itself is alone, and a ring of one is no coupling.
    if (p->Ringnachfolger == predecessor) {
        // Cleared first: the coupling's deletion would otherwise take the partner out once more.
        p->Kopplung = 0;
        if (coupling != 0)
            DeleteCoupling(plan, coupling);
    }
}

void RenumberLessonUnit(tdaten2& plan, std::size_t from, std::size_t to)
{
    if (from == to)
        return;
    // A caller that reorders a table parks entries beyond the count for a while, so the whole
    // table is visited.
    const std::size_t last = kMaxEinheiten;
    for (std::size_t u = 1; u <= last; ++u) {
        TEinheit* e = plan.Einheiten[u];
        if (!e)
            continue;
        // An uncoupled unit names itself as successor, so this also keeps it uncoupled under its
        // new number.
        renameValue(e->Ringnachfolger, from, to);
        for (std::size_t i = 1; i < e->Betreut.size(); ++i)
            renameValue(e->Betreut[i], from, to);
    }
    for (std::size_t c = 1; c <= plan.BedingungenZahl; ++c)
        if (TBedingung* b = plan.Bedingungen[c])
            for (std::size_t i = 1; i < b->Einheiten.size(); ++i)
                renameValue(b->Einheiten[i], from, to);
    // Every plan is searched, not only those of the unit's own teacher and class: a damaged or
    // unusual entry elsewhere must not go on naming a number that is about to be reused.
    const auto oldEntry = static_cast<std::int16_t>(from);
    const auto newEntry = static_cast<std::int16_t>(to);
    forEachPlanEntry(plan, [&](std::int16_t& entry) {
        if (entry == oldEntry)
            entry = newEntry;
    });
    // The swap puts the record formerly at the target into the old slot; DeleteLessonUnit relies
    // on this and resets that slot afterwards.
    plan.Einheiten.swapElements(from, to);
}

// Takes the unit out of its ring, the plans, its pupil list and the conditions while n still means
// this unit, then moves the last unit into the gap. Deleting 4 of 10 renames unit 10 to 4 and
// leaves 9 units. The last unit's number therefore changes, which a caller that deletes several
// units has to allow for.
void DeleteLessonUnit(tdaten2& plan, std::size_t n, bool recount)
{
    if (n == 0 || n > plan.EinheitenZahl || !plan.unit(n))
        return;
    UnlinkUnitFromCoupling(plan, n);
    // Supervision links of an uncoupled unit would otherwise name the unit that takes its number.
    UnlinkAllBetreutUnits(plan, n);
    takeLeftoverLessonsOut(plan, n);
    const TEinheit& e = *plan.unit(n);
    // Copied now, because the record is gone by the time the hours are recounted.
    const std::size_t teacher = e.Lehrer;
    const std::size_t klasse = e.Klasse;
    // A pupil list belongs to its units; one that nobody else uses goes with the unit.
    if (e.Schuelerliste != 0)
        DetachPersonList(plan, e.Schuelerliste, n);
    // A condition keeps its slot with 0 in it, so the positions of its other units do not change.
    for (std::size_t c = 1; c <= plan.BedingungenZahl; ++c)
        if (TBedingung* b = plan.Bedingungen[c])
            for (std::size_t i = 1; i < b->Einheiten.size(); ++i)
                if (b->Einheiten[i] == n)
                    b->Einheiten[i] = 0;
    const std::size_t last = plan.EinheitenZahl;
    RenumberLessonUnit(plan, last, n);
    plan.Einheiten.reset(last);
    --plan.EinheitenZahl;
    plan.LeiteinheitenZahl = std::min(plan.LeiteinheitenZahl, plan.EinheitenZahl);
    if (recount) {
        RecountClassPlannedHours(plan, klasse);
        RecountTeacherPlannedHours(plan, teacher);
    }
}

// --- classes ---

void RenumberClass(tdaten2& plan, std::size_t from, std::size_t to)
{
    if (from == to)
        return;
    // The plan cells need no change here: they name units, not classes, and the plan of the class
    // moves with its record in the swap.
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u)
        if (TEinheit* e = plan.Einheiten[u])
            renameValue(e->Klasse, from, to);
    const std::size_t last = kMaxKlassen; // parked entries too
    for (std::size_t k = 1; k <= last; ++k) {
        tkla2* c = plan.Klassen[k];
        if (!c)
            continue;
        renameValue(c->Stammklasse, from, to);
        for (std::size_t i = 1; i < c->Teilklassen.size(); ++i)
            renameValue(c->Teilklassen[i], from, to);
    }
    RenumberInAllGroups(plan, 1, from, to);
    plan.Klassen.swapElements(from, to);
}

void DeleteClass(tdaten2& plan, std::size_t n)
{
    const std::size_t count = plan.KlassenZahl;
    if (n == 0 || n > count)
        return;
    for (std::size_t k = 1; k <= count; ++k)
        if (tkla2* c = plan.Klassen[k]) {
            if (c->Stammklasse == n)
                c->Stammklasse = 0;
            removePartialClassLink(*c, n);
        }
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u)
        if (TEinheit* e = plan.Einheiten[u]; e && e->Klasse == n)
            e->Klasse = 0;
    RemoveFromAllGroups(plan, n, 1);
    FreeClass(plan, n);
    // Goes upwards so that each class moves into the slot just vacated: without 2 of 5, 3 becomes
    // 2, 4 becomes 3 and 5 becomes 4, and slot 5 is left over.
    for (std::size_t k = n + 1; k <= count; ++k)
        RenumberClass(plan, k, k - 1);
    plan.Klassen.reset(count);
    --plan.KlassenZahl;
}

bool InsertClass(tdaten2& plan, std::size_t position)
{
    const std::size_t count = plan.KlassenZahl;
    if (count >= kMaxKlassen || position == 0 || position > count + 1)
        return false;
    // The new record is made before anything moves, so that a lack of memory changes nothing;
    // it then travels down to its position as the classes above it move up.
    try {
        if (!AllocClass(plan, count + 1))
            return false;
    } catch (const std::bad_alloc&) {
        plan.Klassen.reset(count + 1);
        return false;
    }
    ++plan.KlassenZahl;
    // Goes downwards, because the free number starts at the top. Inserting at 2 among 4 classes
    // moves 4 to 5, 3 to 4 and 2 to 3, and each swap carries the new record one slot lower.
    for (std::size_t k = count + 1; k > position; --k)
        RenumberClass(plan, k - 1, k);
    InitClass(plan, position);
    return true;
}

// --- teachers ---

void RenumberTeacher(tdaten2& plan, std::size_t from, std::size_t to)
{
    if (from == to)
        return;
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u)
        if (TEinheit* e = plan.Einheiten[u])
            renameValue(e->Lehrer, from, to);
    for (std::size_t k = 1; k <= plan.KlassenZahl; ++k)
        if (tkla2* c = plan.Klassen[k]) {
            renameValue(c->Klassenleiter, from, to);
            renameValue(c->Klassenleiter2, from, to);
        }
    for (std::size_t d = 1; d <= plan.AufsichtenZahl && d <= kMaxAufsichten; ++d)
        renameValue(plan.Aufsichten[d].Lehrer, from, to);
    // A room cell holds a teacher as a positive number and a special hour as a negative one, so
    // special hours cannot match here.
    const auto oldOccupant = static_cast<std::int16_t>(from);
    for (std::size_t r = 1; r <= plan.RaeumeZahl; ++r)
        if (TRaum* room = plan.Raeume[r])
            for (std::size_t s = 1; s < room->Belegung.size(); ++s)
                if (room->Belegung[s].Lehrer == oldOccupant)
                    room->Belegung[s].Lehrer = static_cast<std::int16_t>(to);
    // Person lists of another kind are left alone, since an equal number there does not mean this
    // teacher.
    for (std::size_t p = 1; p <= plan.PersonenlistenZahl; ++p)
        if (TPersonenliste* list = plan.Personenlisten[p]; list && list->Art == 2)
            moveMember(list->Menge, from, to);
    RenumberInAllGroups(plan, 2, from, to);
    plan.Lehrer.swapElements(from, to);
}

void DeleteTeacher(tdaten2& plan, std::size_t n)
{
    const std::size_t count = plan.LehrerZahl;
    if (n == 0 || n > count)
        return;
    for (std::size_t k = 1; k <= plan.KlassenZahl; ++k)
        if (tkla2* c = plan.Klassen[k]) {
            if (c->Klassenleiter == n)
                c->Klassenleiter = 0;
            if (c->Klassenleiter2 == n)
                c->Klassenleiter2 = 0;
        }
    // Rooms are released slot by slot while the teacher's record and its room lists still exist,
    // so this has to come before FreeTeacher.
    if (const TLehrer* t = plan.teacher(n))
        for (std::size_t s = 1; s < t->Raeume.size(); ++s)
            RemoveTeacherRoomsAtSlot(plan, n, s, 0);
    // A room that records the teacher without the teacher's list naming it is freed as well.
    for (std::size_t r = 1; r <= plan.RaeumeZahl; ++r)
        if (TRaum* room = plan.Raeume[r])
            for (std::size_t s = 1; s < room->Belegung.size(); ++s)
                if (room->Belegung[s].Lehrer == static_cast<std::int16_t>(n))
                    room->Belegung[s] = TRaumbelegung{};
    for (std::size_t p = 1; p <= plan.PersonenlistenZahl; ++p)
        if (TPersonenliste* list = plan.Personenlisten[p]; list && list->Art == 2)
            ExcludeSetMember(n, list->Menge);
    RemoveFromAllGroups(plan, n, 2);
    for (std::size_t d = 1; d <= plan.AufsichtenZahl && d <= kMaxAufsichten; ++d)
        if (plan.Aufsichten[d].Lehrer == n)
            plan.Aufsichten[d].Lehrer = 0;
    // The unit is kept, like the Aufsichten above, and 0 stands for no teacher.
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u)
        if (TEinheit* e = plan.Einheiten[u]; e && e->Lehrer == n)
            e->Lehrer = 0;
    FreeTeacher(plan, n);
    // Upwards as in DeleteClass; in the other direction a move would target a number that is still
    // in use.
    for (std::size_t k = n + 1; k <= count; ++k)
        RenumberTeacher(plan, k, k - 1);
    plan.Lehrer.reset(count);
    --plan.LehrerZahl;
}

// --- subjects ---

void RenumberSubject(tdaten2& plan, std::size_t from, std::size_t to)
{
    if (from == to || from > kMaxFaecher || to > kMaxFaecher)
        return;
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u)
        if (TEinheit* e = plan.Einheiten[u])
            renameValue(e->Fach, from, to);
    plan.Faecher.swapElements(from, to);
    const std::size_t last = kMaxFaecher; // parked entries too
    for (std::size_t f = 1; f <= last; ++f) {
        TFach* s = plan.Faecher[f];
        if (!s)
            continue;
        renameValue(s->Fachgruppe, from, to);
        if (f != to)
            moveMember(s->Kollisionsfaecher, from, to);
    }
    for (std::size_t p = 1; p <= plan.SchuelerZahl; ++p)
        if (TSchueler* pupil = plan.Schueler[p])
            moveMember(pupil->Faecher, from, to);
    for (std::size_t t = 1; t <= plan.SchultypenZahl; ++t)
        if (TSchultyp* type = plan.Schultypen[t]) {
            // The hours are overwritten and not swapped, so the target row has to be free. The old
            // row is cleared so that the vacated number carries no hours.
            type->Stunden[to] = type->Stunden[from];
            type->Stunden[from].fill(0);
        }
}

void DeleteSubject(tdaten2& plan, std::size_t n)
{
    const std::size_t count = plan.FaecherZahl;
    if (n == 0 || n > count)
        return;
    for (std::size_t f = 1; f <= count; ++f)
        if (TFach* s = plan.Faecher[f]) {
            if (s->Fachgruppe == n)
                s->Fachgruppe = 0;
            ExcludeSetMember(n, s->Kollisionsfaecher);
        }
    for (std::size_t p = 1; p <= plan.SchuelerZahl; ++p)
        if (TSchueler* pupil = plan.Schueler[p])
            ExcludeSetMember(n, pupil->Faecher);
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u)
        if (TEinheit* e = plan.Einheiten[u]; e && e->Fach == n)
            e->Fach = 0;
    // The subject's list of qualified teachers goes with it unless another subject shares it.
    if (const TFach* s = plan.subject(n); s && s->Fakultas != 0)
        DetachPersonList(plan, s->Fakultas, n);
    // Needed above all when the last subject goes, since no later move then overwrites the row.
    for (std::size_t t = 1; t <= plan.SchultypenZahl; ++t)
        if (TSchultyp* type = plan.Schultypen[t])
            type->Stunden[n].fill(0);
    // Emptied before the shift, so the first swap moves an empty slot up and not the deleted
    // subject.
    plan.Faecher.reset(n);
    for (std::size_t k = n + 1; k <= count; ++k)
        RenumberSubject(plan, k, k - 1);
    plan.Faecher.reset(count);
    --plan.FaecherZahl;
}

// --- rooms ---

void RenumberRoom(tdaten2& plan, std::size_t from, std::size_t to)
{
    if (from == to)
        return;
    for (std::size_t k = 1; k <= plan.KlassenZahl; ++k)
        if (tkla2* c = plan.Klassen[k])
            renameValue(c->Klassenraum, from, to);
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u)
        if (TEinheit* e = plan.Einheiten[u])
            renameValue(e->Raum, from, to);
    for (std::size_t g = 1; g <= plan.FachraumgruppenZahl; ++g)
        if (TFachraumgruppe* group = plan.Fachraumgruppen[g])
            for (std::size_t i = 1; i <= group->Anzahl && i < group->Raeume.size(); ++i)
                renameValue(group->Raeume[i], from, to);
    RenumberInAllGroups(plan, 3, from, to);
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t)
        if (TLehrer* l = plan.Lehrer[t]) {
            renameValue(l->Lehrerraum, from, to);
            // The teacher's lists name rooms slot by slot and must be rewritten, while the room's
            // own occupancy travels with its record in the swap.
            for (std::size_t s = 1; s < l->Raeume.size(); ++s)
                for (std::size_t i = 1; i < l->Raeume[s].Raum.size(); ++i)
                    renameValue(l->Raeume[s].Raum[i], from, to);
        }
    plan.Raeume.swapElements(from, to);
}

void DeleteRoom(tdaten2& plan, std::size_t n)
{
    const std::size_t count = plan.RaeumeZahl;
    if (n == 0 || n > count)
        return;
    for (std::size_t k = 1; k <= plan.KlassenZahl; ++k)
        if (tkla2* c = plan.Klassen[k]; c && c->Klassenraum == n)
            c->Klassenraum = 0;
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u)
        if (TEinheit* e = plan.Einheiten[u]; e && e->Raum == n)
            e->Raum = 0;
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t)
        if (TLehrer* l = plan.Lehrer[t]; l && l->Lehrerraum == n)
            l->Lehrerraum = 0;
    // Compacting waits until the loop has ended, so that g runs over a table that keeps its order.
    bool emptied = false;
    for (std::size_t g = 1; g <= plan.FachraumgruppenZahl; ++g) {
        TFachraumgruppe* group = plan.Fachraumgruppen[g];
        if (!group)
            continue;
        const auto first = group->Raeume.begin() + 1;
        const auto last = first + std::min<std::ptrdiff_t>(group->Anzahl, 16);
        // Closes the gap and keeps the order: rooms 4, 7, 9 with a count of 3 become 4, 9 with a
        // count of 2. An unchanged end means the room was not in this group.
        const auto end = std::remove(first, last, static_cast<std::uint16_t>(n));
        if (end == last)
            continue;
        std::fill(end, group->Raeume.end(), std::uint16_t{0});
        group->Anzahl = static_cast<std::uint8_t>(end - first);
        emptied = emptied || group->Anzahl == 0;
    }
    if (emptied)
        CompactSubjectRoomGroups(plan);
    // Has to run while n still names this room; after the shift below the same number belongs to
    // the next one.
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t)
        if (const TLehrer* l = plan.Lehrer[t])
            for (std::size_t s = 1; s < l->Raeume.size(); ++s)
                if (IsRoomOfTeacherAtSlot(plan, t, s, n))
                    RemoveTeacherRoomAtSlot(plan, t, s, n, false, 0);
    RemoveFromAllGroups(plan, n, 3);
    FreeRoom(plan, n);
    for (std::size_t k = n + 1; k <= count; ++k)
        RenumberRoom(plan, k, k - 1);
    plan.Raeume.reset(count);
    --plan.RaeumeZahl;
}

// --- special hours ---

bool IsSpecialHourUsed(const tdaten2& plan, std::size_t n)
{
    // Plans and room cells store special hour n as -n, so hour 5 is looked for as -5.
    const auto entry = static_cast<std::int16_t>(-static_cast<int>(n));
    // The search skips slot 0, and for an empty plan it starts at the end so that the iterator is
    // not moved past it.
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t)
        if (const TLehrer* l = plan.Lehrer[t])
            if (std::find(l->Plan.begin() + (l->Plan.empty() ? 0 : 1), l->Plan.end(), entry) != l->Plan.end())
                return true;
    for (std::size_t k = 1; k <= plan.KlassenZahl; ++k)
        if (const tkla2* c = plan.Klassen[k])
            if (std::find(c->Plan.begin() + (c->Plan.empty() ? 0 : 1), c->Plan.end(), entry) != c->Plan.end())
                return true;
    for (std::size_t r = 1; r <= plan.RaeumeZahl; ++r)
        if (const TRaum* room = plan.Raeume[r])
            for (std::size_t s = 1; s < room->Belegung.size(); ++s)
                if (room->Belegung[s].Lehrer == entry)
                    return true;
    return false;
}

void ClearSpecialHour(tdaten2& plan, std::size_t n)
{
    if (n <= kMaxSonderstunden)
        plan.Sonderstunden[n] = TSonderstunde{};
}

// Unlike the records of the other tables, the definition is copied and not swapped, and the old
// one stays behind for the caller to overwrite or clear. Moving 12 to 11 turns entries of -12 into
// -11; entries that already hold -11 would merge with them, so the target must be unused.
void MoveSpecialHour(tdaten2& plan, std::size_t from, std::size_t to)
{
    if (from == to || from > kMaxSonderstunden || to > kMaxSonderstunden)
        return;
    const auto oldEntry = static_cast<std::int16_t>(-static_cast<int>(from));
    const auto newEntry = static_cast<std::int16_t>(-static_cast<int>(to));
    forEachPlanEntry(plan, [&](std::int16_t& entry) {
        if (entry == oldEntry)
            entry = newEntry;
    });
    for (std::size_t r = 1; r <= plan.RaeumeZahl; ++r)
        if (TRaum* room = plan.Raeume[r])
            for (std::size_t s = 1; s < room->Belegung.size(); ++s)
                if (room->Belegung[s].Lehrer == oldEntry)
                    room->Belegung[s].Lehrer = newEntry;
    plan.Sonderstunden[to] = plan.Sonderstunden[from];
    // The choice of special hours placed with a room names them by number (member = number + 1)
    // and belongs to the open plan.
    if (&plan == programState().AktuellerPlan)
        moveMember(programState().SpecialHoursWithRoom, from + 1, to + 1);
    BuildRoomSpecialHourSet(plan);
}

void DeleteSpecialHour(tdaten2& plan, std::size_t n)
{
    // Deleting a built-in one would turn blocked cells, free-period marks or lunch breaks into
    // something else in every plan.
    if (n < kFirstUserSpecialHour || n > plan.SonderstundenMax || n > kMaxSonderstunden)
        return;
    const auto entry = static_cast<std::int16_t>(-static_cast<int>(n));
    if (&plan == programState().AktuellerPlan)
        ExcludeSetMember(n + 1, programState().SpecialHoursWithRoom);
    // Cells are cleared before the shift, otherwise they would show the special hour that takes
    // over the number.
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t)
        if (const TLehrer* l = plan.Lehrer[t])
            for (std::size_t s = 1; s < l->Plan.size(); ++s)
                if (plan.Lehrer[t]->Plan[s] == entry)
                    ClearEntityAtSlot(plan, 2, t, s);
    for (std::size_t k = 1; k <= plan.KlassenZahl; ++k)
        if (tkla2* c = plan.Klassen[k])
            for (std::size_t s = 1; s < c->Plan.size(); ++s)
                if (c->Plan[s] == entry)
                    c->Plan[s] = kEintragFrei;
    for (std::size_t r = 1; r <= plan.RaeumeZahl; ++r)
        if (const TRaum* room = plan.Raeume[r])
            for (std::size_t s = 1; s < room->Belegung.size(); ++s)
                if (plan.Raeume[r]->Belegung[s].Lehrer == entry)
                    ClearRoomAtSlot(plan, r, s, false, 0);
    const std::size_t highest = std::min<std::size_t>(plan.SonderstundenMax, kMaxSonderstunden);
    for (std::size_t k = n + 1; k <= highest; ++k)
        MoveSpecialHour(plan, k, k - 1);
    // The last move left a copy of the highest special hour in its old place. When n is the
    // highest itself, no move runs and this clears it.
    ClearSpecialHour(plan, highest);
    --plan.SonderstundenMax;
    // Rebuilt once more because the rebuild inside MoveSpecialHour ran before the top entry was
    // cleared, or did not run at all.
    BuildRoomSpecialHourSet(plan);
}

} // namespace korva
