/*
 * Fills element records of the plan with their starting values, copies group records and keeps the
 * numbered person lists free of gaps. The initialisers for teachers, classes and rooms replace the
 * whole record but carry its slot arrays over and then refill them, so those arrays must have been
 * sized beforehand. Person lists are referred to by number: DetachPersonList first drops the
 * references and then calls DeletePersonList, which moves the last list into the freed number and
 * redirects its users.
 */
#include "plandata/record_defaults.h"

#include "plandata/program_state.h"
#include "plandata/tdaten2.h"

#include <algorithm>

namespace korva {

namespace {

constexpr std::uint32_t kNoWish = 3;

void setNoWishes(TZeitwuensche& wishes)
{
    for (std::size_t day = 1; day <= kMaxTage; ++day)
        for (std::size_t period = 1; period <= kMaxStunden; ++period)
            wishes[day][period] = kNoWish;
}

// Slots 1..SlotZahl that the array really holds.
template <class T>
std::size_t slotsOf(const tdaten2& plan, const SlotArray<T>& array)
{
    // Index 0 of a slot array is unused, hence size() - 1; the empty test keeps that subtraction
    // from wrapping around. With SlotZahl 50 and an array of 41 elements the result is 40, so the
    // helpers stay inside the array.
    return array.empty() ? 0 : std::min<std::size_t>(plan.SlotZahl, array.size() - 1);
}

bool unitUsesList(const tdaten2& plan, std::size_t unit, std::size_t list)
{
    const TEinheit* e = plan.unit(unit);
    return e && e->Schuelerliste == list;
}

bool subjectUsesList(const tdaten2& plan, std::size_t subject, std::size_t list)
{
    const TFach* f = plan.subject(subject);
    return f && f->Fakultas == list;
}

// Every user of the list's kind that refers to `from` refers to `to` afterwards.
void redirectListUsers(tdaten2& plan, std::uint8_t art, std::size_t from, std::size_t to)
{
    // The kind of the list decides which table is searched, because pupil lists (1) hang on lesson
    // units and teacher lists (2) on subjects. For other kinds nothing is redirected.
    if (art == 1) {
        for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u)
            if (TEinheit* e = plan.unit(u); e && e->Schuelerliste == from)
                e->Schuelerliste = static_cast<std::uint16_t>(to);
    } else if (art == 2) {
        for (std::size_t f = 1; f <= plan.FaecherZahl; ++f)
            if (TFach* s = plan.subject(f); s && s->Fakultas == from)
                s->Fakultas = static_cast<std::uint16_t>(to);
    }
}

} // namespace

void InitTeacherWeights(tdaten2& plan, std::size_t teacher)
{
    TLehrer* t = plan.Lehrer[teacher];
    if (!t)
        return;
    // Only the low byte is reset to 1; the high byte survives, so 0x0A7F becomes 0x0A01. When
    // called from InitTeacher the flags are already those of a fresh record.
    t->Flags = static_cast<std::uint16_t>((t->Flags & 0xFF00) | 1);
    t->Lueckengewicht = 3;
    t->Doppellueckengewicht = -1;
    t->Zusatzgewicht = 0;
    t->Fruehgewicht = 0;
    t->Spaetgewicht = 0;
    t->Blockgewicht = 1;
    t->Verteilungsgewicht = 0;
    t->MaxHohlstunden = 5;
    t->MaxAufsichten = 3;
    t->MaxVerfuegungsstunden = 2;
}

void InitTeacher(tdaten2& plan, std::size_t teacher)
{
    TLehrer* t = plan.Lehrer[teacher];
    if (!t)
        return;
    // The slot arrays are moved into the fresh record and back with it, so they keep their size
    // while every other field returns to its default. The weights have to be set after this
    // assignment, which would otherwise overwrite them.
    TLehrer fresh;
    fresh.Plan = std::move(t->Plan);
    fresh.Raeume = std::move(t->Raeume);
    *t = std::move(fresh);
    InitTeacherWeights(plan, teacher);
    t->MaxStundenProTag = 6;
    t->MaxNachmittage = 3;
    // Unlike the per-slot helpers this fills the whole array, index 0 and slots beyond SlotZahl
    // included.
    std::fill(t->Plan.begin(), t->Plan.end(), kEintragFrei);
    ClearTeacherSlotRooms(plan, teacher);
    setNoWishes(t->Zeitwuensche);
    t->Schulen = 255;
    for (std::size_t i = 1; i <= 4; ++i)
        t->Infos[i].Wert = -100001;
}

void InitClass(tdaten2& plan, std::size_t klasse)
{
    tkla2* k = plan.Klassen[klasse];
    if (!k)
        return;
    tkla2 fresh;
    fresh.Plan = std::move(k->Plan);
    fresh.Slotflags = std::move(k->Slotflags);
    *k = std::move(fresh);
    k->Schuelerzahl = programState().Def_KlStaerke;
    // Halving rounds down and the male count takes the remainder, so both always add up to the
    // total: 25 pupils give 12 and 13.
    k->SchuelerzahlWeiblich = static_cast<std::uint16_t>(k->Schuelerzahl / 2);
    k->SchuelerzahlMaennlich = static_cast<std::uint16_t>(k->Schuelerzahl - k->SchuelerzahlWeiblich);
    k->MittagspauseMin = 1;
    k->MittagspauseMax = 1;
    k->MaxNachmittage = 1;
    InitClassSlotEntries(plan, klasse);
    ClearSlotFlags(plan, klasse);
    setNoWishes(k->Zeitwuensche);
    k->Schulen = 255;
}

void InitRoom(tdaten2& plan, std::size_t room)
{
    TRaum* r = plan.Raeume[room];
    if (!r)
        return;
    // Belegung keeps its allocation through the reset; ClearRoomSlotOccupation below empties its
    // contents.
    TRaum fresh;
    fresh.Belegung = std::move(r->Belegung);
    *r = std::move(fresh);
    r->Platzzahl = programState().Def_Raumgr;
    r->BisJahrgang = 255;
    ClearRoomSlotOccupation(plan, room);
    setNoWishes(r->Zeitwuensche);
    r->Schulen = 255;
}

void InitSubject(tdaten2& plan, std::size_t subject)
{
    TFach* f = plan.Faecher[subject];
    if (!f)
        return;
    *f = TFach{};
    f->Wissenschaftlich = 1;
    setNoWishes(f->Zeitwuensche);
}

void InitLessonUnit(tdaten2& plan, std::size_t unit)
{
    TEinheit* e = plan.Einheiten[unit];
    if (!e)
        return;
    *e = TEinheit{};
    e->Schuelersumme = 30;
    e->Wochenstunden = 2;
    e->Schuelerzahl = 30;
    e->Blockgroesse = 1;
    e->MaxProTag = 1;
    e->Folgetage = 1;
    e->KlassenDeputat = 2;
    e->LehrerDeputat = 2;
    e->ASVUntart = 'p';
    e->Ringnachfolger = static_cast<std::uint16_t>(unit); // an uncoupled unit is its own ring
}

void ClearTeacherSlotRooms(tdaten2& plan, std::size_t teacher)
{
    TLehrer* t = plan.Lehrer[teacher];
    if (!t)
        return;
    for (std::size_t s = 1; s <= slotsOf(plan, t->Raeume); ++s)
        t->Raeume[s] = TRaumliste{};
}

void ClearRoomSlotOccupation(tdaten2& plan, std::size_t room)
{
    TRaum* r = plan.Raeume[room];
    if (!r)
        return;
    for (std::size_t s = 1; s <= slotsOf(plan, r->Belegung); ++s)
        r->Belegung[s] = TRaumbelegung{};
}

void InitClassSlotEntries(tdaten2& plan, std::size_t klasse)
{
    tkla2* k = plan.Klassen[klasse];
    if (!k)
        return;
    // With MorgenSlotZahl 30 and SlotZahl 50, slots 1..30 become free and 31..50 blocked. Array
    // elements beyond SlotZahl are left as they are.
    for (std::size_t s = 1; s <= slotsOf(plan, k->Plan); ++s)
        k->Plan[s] = s <= plan.MorgenSlotZahl ? kEintragFrei : kEintragBlockiert;
}

void ClearSlotFlags(tdaten2& plan, std::size_t klasse)
{
    tkla2* k = plan.Klassen[klasse];
    if (!k)
        return;
    for (std::size_t s = 1; s <= slotsOf(plan, k->Slotflags); ++s)
        k->Slotflags[s] = 0;
}

void ClearSchoolEntry(tdaten2& plan, std::size_t school)
{
    if (school >= 1 && school <= kMaxSchulen)
        plan.Schulen[school] = TSchule{};
}

void CopyGroupRecord(const TKLRGruppe& source, TKLRGruppe& target)
{
    // Copying a group onto itself must stop here, since the assign below would zero the members
    // before they are read.
    if (&source == &target)
        return;
    target.Anzahl = source.Anzahl;
    target.Art = source.Art;
    target.Flags = source.Flags;
    target.Wert = source.Wert;
    target.Name = source.Name;
    target.Menge = source.Menge;
    // One element more than the count, because members are numbered from 1; the count is widened
    // first so that adding 1 cannot overflow its own type.
    target.Mitglieder.assign(std::size_t{source.Anzahl} + 1, 0);
    // The source array may hold fewer members than Anzahl says. With Anzahl 5 and an array of 4
    // elements, 3 members are copied and members 4 and 5 stay 0.
    const std::size_t held = std::min<std::size_t>(source.Anzahl, source.Mitglieder.empty() ? 0 : source.Mitglieder.size() - 1);
    // With nothing to copy the source iterator stays at begin(), because stepping past it would be
    // invalid for an empty array.
    std::copy_n(source.Mitglieder.begin() + (held ? 1 : 0), held, target.Mitglieder.begin() + 1);
}

// References to the deleted list must be gone before the call: one that remained would point to
// the list moved into its number. With 5 lists, deleting list 2 turns list 5 into list 2, changes
// its users from 5 to 2 and leaves a count of 4.
void DeletePersonList(tdaten2& plan, std::size_t list)
{
    const std::size_t last = plan.PersonenlistenZahl;
    if (list == 0 || list > last)
        return;
    plan.Personenlisten.reset(list);
    if (list < last) {
        plan.Personenlisten.swapElements(list, last);
        if (const TPersonenliste* moved = plan.Personenlisten[list])
            redirectListUsers(plan, moved->Art, last, list);
    }
    --plan.PersonenlistenZahl;
}

void DetachPersonList(tdaten2& plan, std::size_t list, std::size_t user)
{
    const TPersonenliste* l = plan.personList(list);
    if (!l || (l->Art != 1 && l->Art != 2))
        return;
    const bool pupils = l->Art == 1;
    const std::size_t users = pupils ? plan.EinheitenZahl : plan.FaecherZahl;
    auto uses = [&](std::size_t u) { return pupils ? unitUsesList(plan, u, list) : subjectUsesList(plan, u, list); };
    auto drop = [&](std::size_t u) {
        if (pupils)
            plan.Einheiten[u]->Schuelerliste = 0;
        else
            plan.Faecher[u]->Fakultas = 0;
    };
    // For a single user the list survives as long as another user is found. A user that does not
    // refer to the list changes nothing, even when nobody else does.
    if (user != 0) {
        if (!uses(user))
            return;
        drop(user);
        for (std::size_t u = 1; u <= users; ++u)
            if (uses(u))
                return;
    } else {
        // With user 0 the list is deleted in any case, also when no reference was found;
        // DeleteUnusedTeacherLists relies on this.
        for (std::size_t u = 1; u <= users; ++u)
            if (uses(u))
                drop(u);
    }
    DeletePersonList(plan, list);
}

void DeleteUnusedTeacherLists(tdaten2& plan)
{
    // Runs from the highest number down because a deletion moves the last list into the freed
    // number. That list has already been examined, so none is skipped: if list 3 of 4 goes, the
    // old list 4 becomes 3 and the loop continues with 2.
    for (std::size_t list = plan.PersonenlistenZahl; list >= 1; --list) {
        const TPersonenliste* l = plan.personList(list);
        if (!l || l->Art != 2)
            continue;
        bool used = false;
        for (std::size_t f = 1; f <= plan.FaecherZahl && !used; ++f)
            used = subjectUsesList(plan, f, list);
        if (!used)
            DetachPersonList(plan, list, 0);
    }
}

} // namespace korva
