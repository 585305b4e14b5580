/*
 * Reads and writes time wishes and slot marks, and manages the numbered wish tables of lesson
 * units. A day and period pair is first checked by wishSlot; kinds 1 to 4 then use the grid inside
 * the entity, indexed by day and period, while kind 5 goes through the unit's table number to
 * Werte, indexed by slot. Units hold only that number, and the tables in use are numbered 1 to
 * ZeitwunschtabellenZahl. Creating, moving or deleting a table therefore has to keep the count and
 * the units' numbers in step.
 */
#include "plandata/time_wishes.h"

#include "plandata/coupling_rings.h"
#include "plandata/plain_message.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/predicates.h"
#include "plandata/slot_access.h"
#include "plandata/slot_access_detail.h"
#include "plandata/tdaten2.h"

#include <algorithm>

namespace korva {

namespace {

// The stored form of wish 0. A zeroed entry would decode as -3, so a new table has to be filled
// with this value before it is read.
constexpr std::uint8_t kNeutral = 3;

// The tables in use; a count beyond the capacity is not followed.
std::size_t tableCount(const tdaten2& plan)
{
    return std::min<std::size_t>(plan.ZeitwunschtabellenZahl, kMaxZeitwunschtabellen);
}

// An unknown kind counts 0 entities, which makes every index fail the callers' range check.
std::size_t kindCount(const tdaten2& plan, int kind)
{
    switch (kind) {
    case 1: return plan.KlassenZahl;
    case 2: return plan.LehrerZahl;
    case 3: return plan.RaeumeZahl;
    case 4: return plan.FaecherZahl;
    case 5: return plan.EinheitenZahl;
    default: return 0;
    }
}

// The wish entries of a class, teacher, room or subject; nullptr for other kinds and invalid numbers.
TZeitwuensche* wishGrid(tdaten2& plan, int kind, std::size_t index)
{
    switch (kind) {
    case 1: if (tkla2* c = plan.schoolClass(index)) return &c->Zeitwuensche; break;
    case 2: if (TLehrer* t = plan.teacher(index)) return &t->Zeitwuensche; break;
    case 3: if (TRaum* r = plan.room(index)) return &r->Zeitwuensche; break;
    case 4: if (TFach* f = plan.subject(index)) return &f->Zeitwuensche; break;
    default: break;
    }
    return nullptr;
}

const TZeitwuensche* wishGrid(const tdaten2& plan, int kind, std::size_t index)
{
    // The cast lets both overloads share one lookup; that lookup changes nothing, and the result
    // is const again.
    return wishGrid(const_cast<tdaten2&>(plan), kind, index);
}

// The slot of the pair when it lies in the week in use and is a slot; 0 otherwise.
std::size_t wishSlot(const tdaten2& plan, std::size_t period, std::size_t day)
{
    if (day < 1 || day > plan.TageZahl || period < 1 || period > plan.StundenProTag)
        return 0;
    return detail::validSlotAt(plan, day, period);
}

TZeitwunschtabelle* unitTable(tdaten2& plan, std::size_t unit)
{
    const TEinheit* e = plan.unit(unit);
    // Number 0 means that the unit has no table, and a number beyond the tables in use is treated
    // the same way.
    if (!e || e->Zeitwunschtabelle == 0 || e->Zeitwunschtabelle > tableCount(plan))
        return nullptr;
    return &plan.Zeitwunschtabellen[e->Zeitwunschtabelle];
}

const TZeitwunschtabelle* unitTable(const tdaten2& plan, std::size_t unit)
{
    return unitTable(const_cast<tdaten2&>(plan), unit);
}

bool hasValidTable(const tdaten2& plan, const TEinheit& e)
{
    return e.Zeitwunschtabelle != 0 && e.Zeitwunschtabelle <= tableCount(plan);
}

bool isBlockedAt(const tdaten2& plan, int kind, std::size_t index, std::size_t slot)
{
    // Blocking is read from the plan entry of the class, teacher or room. Subjects and units are
    // never blocked here; GetEffectiveTimeWish asks the time setting for units instead.
    switch (kind) {
    case 1: return slots::classEntryValue(plan, index, slot) == kEintragBlockiert;
    case 2: return slots::teacherEntryValue(plan, index, slot) == kEintragBlockiert;
    case 3:
        if (const TRaumbelegung* occupation = slots::roomOccupation(plan, index, slot))
            return occupation->Lehrer == kEintragBlockiert;
        return false;
    default: return false;
    }
}

std::uint8_t encodeWish(int wish)
{
    // Clamping keeps the result within 0..15, the four bits that decodeWish reads: -3 becomes 0,
    // 12 becomes 15, and a wish of 20 is stored as 15 too.
    return static_cast<std::uint8_t>(std::clamp(wish, -3, 12) + kNeutral);
}

int decodeWish(std::uint32_t stored)
{
    // The mask removes the slot mark that may share the entry: 0x105 gives 5 and so wish 2.
    return static_cast<int>(stored & 15) - kNeutral;
}

} // namespace

int GetTimeWish(const tdaten2& plan, int kind, std::size_t index, std::size_t period, std::size_t day)
{
    if (index == 0 || index > kindCount(plan, kind))
        return 0;
    const std::size_t slot = wishSlot(plan, period, day);
    if (slot == 0)
        return 0;
    if (kind == 5) {
        const TZeitwunschtabelle* table = unitTable(plan, index);
        if (!table || slot >= table->Werte.size())
            return 0;
        return decodeWish(table->Werte[slot]);
    }
    const TZeitwuensche* grid = wishGrid(plan, kind, index);
    return grid ? decodeWish((*grid)[day][period]) : 0;
}

int GetEffectiveTimeWish(const tdaten2& plan, int kind, std::size_t index, std::size_t period, std::size_t day)
{
    const std::size_t slot = wishSlot(plan, period, day);
    // An invalid slot or index is not reported as blocked; it falls through to GetTimeWish, which
    // returns 0.
    if (slot != 0 && index != 0 && index <= kindCount(plan, kind)) {
        if (kind == 5 ? !IsSlotAllowedByTimeSetting(plan, index, slot) : isBlockedAt(plan, kind, index, slot))
            return kTimeWishBlocked;
    }
    return GetTimeWish(plan, kind, index, period, day);
}

void SetTimeWish(tdaten2& plan, int kind, std::size_t index, std::size_t period, std::size_t day, int wish)
{
    const std::size_t slot = wishSlot(plan, period, day);
    if (slot == 0 || index == 0 || index > kindCount(plan, kind))
        return;
    if (kind == 5) {
        TEinheit* e = plan.unit(index);
        if (!e)
            return;
        // The table is created only when the first wish is stored, so units without wishes need
        // none.
        if (!hasValidTable(plan, *e)) {
            const std::size_t n = std::size_t{plan.ZeitwunschtabellenZahl} + 1;
            // The count is raised only after the allocation has succeeded, so a failure leaves the
            // count and the units' numbers as they were.
            if (n > kMaxZeitwunschtabellen || !AllocTimeWishGrid(plan, plan.Zeitwunschtabellen[n])) {
                ShowPlainMessage("Zuviele Zeitwunschraster!");
                return;
            }
            plan.ZeitwunschtabellenZahl = static_cast<std::uint16_t>(n);
            ResetTimeWishGrid(plan, n);
            e->Zeitwunschtabelle = static_cast<std::uint16_t>(n);
            // Ring units that already have a valid table keep it; only those without one join the
            // new table.
            ForEachRingUnit(plan, index, [&](std::size_t u) {
                if (TEinheit* r = plan.unit(u); !hasValidTable(plan, *r))
                    r->Zeitwunschtabelle = static_cast<std::uint16_t>(n);
            });
        }
        TZeitwunschtabelle* table = unitTable(plan, index);
        // The write goes into the table itself, so the wish changes for all units that carry its
        // number, not only for this one.
        if (table && slot < table->Werte.size())
            table->Werte[slot] = encodeWish(wish);
        return;
    }
    TZeitwuensche* grid = wishGrid(plan, kind, index);
    // A blocked slot keeps its earlier wish. Elsewhere the whole entry is replaced, which also
    // drops a slot mark standing there.
    if (!grid || isBlockedAt(plan, kind, index, slot))
        return;
    (*grid)[day][period] = encodeWish(wish);
}

void SetTimeWishForSet(tdaten2& plan, int kind, const TAuswahlMenge& members, std::size_t period, std::size_t day,
                       int wish, std::size_t extraIndex)
{
    // Works on a copy, so adding the extra index does not alter the caller's set.
    TAuswahlMenge chosen = members;
    if (extraIndex > 0)
        IncludeSetMember(extraIndex, chosen);
    if (wishSlot(plan, period, day) == 0)
        return;
    for (std::size_t n = 1; n <= kindCount(plan, kind); ++n)
        if (IsSetMember(n, chosen))
            SetTimeWish(plan, kind, n, period, day, wish);
}

bool IsSlotMarked(const tdaten2& plan, int kind, std::size_t index, std::size_t period, std::size_t day)
{
    // Units have no grid of their own, so kind 5 gives a null grid and the answer false.
    const TZeitwuensche* grid = wishGrid(plan, kind, index);
    return grid && wishSlot(plan, period, day) != 0 && ((*grid)[day][period] & kSlotMark) != 0;
}

void SetSlotMark(tdaten2& plan, int kind, std::size_t index, std::size_t period, std::size_t day, bool on)
{
    TZeitwuensche* grid = wishGrid(plan, kind, index);
    if (!grid || wishSlot(plan, period, day) == 0)
        return;
    // Only the mark bit changes and the wish in the low bits survives: 3 becomes 0x103 and goes
    // back to 3.
    if (on)
        (*grid)[day][period] |= kSlotMark;
    else
        (*grid)[day][period] &= ~kSlotMark;
}

void ClearSlotMarks(tdaten2& plan)
{
    constexpr std::int16_t kTemporaryMark = kTemporaryMarkEntry;
    const std::size_t days = std::min<std::size_t>(plan.TageZahl, kMaxTage);
    const std::size_t periods = std::min<std::size_t>(plan.StundenProTag, kMaxStunden);
    auto clearMarks = [&](TZeitwuensche& grid) {
        for (std::size_t d = 1; d <= days; ++d)
            for (std::size_t p = 1; p <= periods; ++p)
                grid[d][p] &= ~kSlotMark;
    };
    // Only entries equal to the temporary mark are emptied; lessons and other special entries
    // stay.
    auto clearEntries = [&](SlotArray<std::int16_t>& entries) {
        for (std::size_t s = 1; s <= plan.SlotZahl && s < entries.size(); ++s)
            if (entries[s] == kTemporaryMark)
                entries[s] = 0;
    };
    for (std::size_t c = 1; c <= plan.KlassenZahl; ++c)
        if (tkla2* k = plan.schoolClass(c)) {
            clearMarks(k->Zeitwuensche);
            clearEntries(k->Plan);
        }
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t)
        if (TLehrer* l = plan.teacher(t)) {
            clearMarks(l->Zeitwuensche);
            clearEntries(l->Plan);
        }
    for (std::size_t r = 1; r <= plan.RaeumeZahl; ++r)
        if (TRaum* room = plan.room(r)) {
            clearMarks(room->Zeitwuensche);
            // A room carries the temporary mark in the Lehrer field of its occupation, and only
            // that field is reset.
            for (std::size_t s = 1; s <= plan.SlotZahl && s < room->Belegung.size(); ++s)
                if (room->Belegung[s].Lehrer == kTemporaryMark)
                    room->Belegung[s].Lehrer = 0;
        }
}

void ResetTimeWishGrid(tdaten2& plan, std::size_t table)
{
    // Checked against the capacity rather than the count, so a table beyond those in use can be
    // reset as well.
    if (table == 0 || table > kMaxZeitwunschtabellen)
        return;
    TZeitwunschtabelle& t = plan.Zeitwunschtabellen[table];
    t.Name.clear();
    // A table without storage gets it here; filling an empty range would do nothing.
    if (t.Werte.empty())
        AllocTimeWishGrid(plan, t);
    std::fill(t.Werte.begin(), t.Werte.end(), kNeutral);
}

void DeleteTimeWishGrid(tdaten2& plan, std::size_t table)
{
    if (table == 0 || table > tableCount(plan))
        return;
    const std::size_t last = tableCount(plan);
    // A unit still on the deleted table would otherwise read the moved table's wishes.
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u)
        if (TEinheit* e = plan.unit(u); e && e->Zeitwunschtabelle == table)
            e->Zeitwunschtabelle = 0;
    // The last table closes the gap so that the numbers stay contiguous. With five tables,
    // deleting 2 first sets units on 2 to 0, then units on 5 to 2, moves table 5 into place 2 and
    // leaves a count of 4. Detaching has to come before renumbering, or the units coming from 5
    // would lose their table as well.
    if (table != last) {
        for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u)
            if (TEinheit* e = plan.unit(u); e && e->Zeitwunschtabelle == last)
                e->Zeitwunschtabelle = static_cast<std::uint16_t>(table);
        plan.Zeitwunschtabellen[table] = std::move(plan.Zeitwunschtabellen[last]);
    }
    // The vacated place is emptied before it drops out of the count, so SetTimeWish finds no old
    // values when it uses the number again.
    plan.Zeitwunschtabellen[last] = TZeitwunschtabelle{};
    plan.ZeitwunschtabellenZahl = static_cast<std::uint16_t>(last - 1);
}

bool IsTimeWishGridUnused(const tdaten2& plan, std::size_t table)
{
    // An invalid number is reported as not unused, so a caller does not go on to delete it.
    if (table == 0 || table > tableCount(plan))
        return false;
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u)
        if (const TEinheit* e = plan.unit(u); e && e->Zeitwunschtabelle == table)
            return false;
    return true;
}

bool IsTimeWishGridNonNeutral(const tdaten2& plan, std::size_t table)
{
    if (table == 0 || table > tableCount(plan))
        return false;
    // Slot 0 is not a slot of the week and is ignored; a table without values counts as neutral.
    const SlotArray<std::uint8_t>& values = plan.Zeitwunschtabellen[table].Werte;
    for (std::size_t s = 1; s <= plan.SlotZahl && s < values.size(); ++s)
        if (values[s] != kNeutral)
            return true;
    return false;
}

void PurgeTimeWishGrids(tdaten2& plan)
{
    // Detaching comes first because it is what makes neutral tables unused for the second pass.
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u) {
        const TEinheit* e = plan.unit(u);
        if (!e || !hasValidTable(plan, *e) || IsTimeWishGridNonNeutral(plan, e->Zeitwunschtabelle))
            continue;
        ForEachRingUnit(plan, u, [&](std::size_t r) { plan.unit(r)->Zeitwunschtabelle = 0; });
    }
    // Runs downwards because a deletion moves the last table into place t. From above, that table
    // has already been checked. With tables 2 and 4 of four unused, an upward run would move 4
    // into place 2 and step past it.
    for (std::size_t t = tableCount(plan); t >= 1; --t)
        if (IsTimeWishGridUnused(plan, t))
            DeleteTimeWishGrid(plan, t);
}

void AssignTimeWishGrid(tdaten2& plan, const TAuswahlMenge& units, std::size_t extraUnit, std::size_t table)
{
    // Table 0 passes this check and detaches the units. The table they leave stays in the plan,
    // even if unused, until it is purged or deleted.
    if (table > tableCount(plan))
        return;
    TAuswahlMenge chosen = units;
    if (extraUnit > 0)
        IncludeSetMember(extraUnit, chosen);
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u)
        if (IsSetMember(u, chosen))
            ForEachRingUnit(plan, u, [&](std::size_t r) {
                plan.unit(r)->Zeitwunschtabelle = static_cast<std::uint16_t>(table);
            });
}

bool IsTimeWishGridShared(const tdaten2& plan, std::size_t unit)
{
    const TEinheit* e = plan.unit(unit);
    if (!e || !hasValidTable(plan, *e))
        return false;
    // Sharing within a coupling is the normal case and does not count. A hit means that a wish
    // stored for this unit also changes the wishes of another coupling.
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u)
        if (const TEinheit* other = plan.unit(u);
            other && other->Zeitwunschtabelle == e->Zeitwunschtabelle && !AreInSameCoupling(plan, unit, u))
            return true;
    return false;
}

void CollectUsedWeekTypes(tdaten2& plan)
{
    // Built afresh from 0, so week types that no unit uses any more disappear: Perioden 1 and 4
    // give 5.
    std::uint16_t used = 0;
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u)
        if (const TEinheit* e = plan.unit(u))
            used |= e->Perioden;
    plan.BenutzteWochentypen = used;
}

} // namespace korva
