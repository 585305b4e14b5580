// Writing a chain into the open plan and taking it out again: the light level for expanding a
// node (plan cells only) and the full level for a finished chain (rooms chosen and booked,
// displaced special hours and supervisions given up), and carrying a chain out as one undo
// action.

#include "placement/move_chain_journal.h"
#include "placement/move_chain_search.h"

#include "plandata/coupling_rings.h"
#include "plandata/hour_counts.h"
#include "plandata/plain_message.h"
#include "plandata/program_settings.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/slot_access.h"
#include "plandata/supervision_duties.h"
#include "plandata/tdaten2.h"
#include "plandata/undo_ring.h"
#include "plandata/unit_counts.h"

#include <algorithm>

namespace korva {

namespace chain_journal {
// One journal serves both the light and the full level. Callers remember a mark and roll back to
// it, so nested changes have to be undone in the reverse order of their marks.
Journal& current()
{
    static Journal journal = [] {
        Journal j;
        j.reserve(1u << 17);
        return j;
    }();
    return journal;
}
} // namespace chain_journal

namespace {

using chain_journal::current;

// Negative unit numbers become 0 instead of wrapping round to a huge index.
std::size_t unitOf(std::int32_t u) { return static_cast<std::size_t>(std::max(u, 0)); }



// Journals a teacher's room list at a slot together with the occupation record of each room on it.
// It finds those rooms by reading the list, so it must run before anything changes the list.
void saveTeacherRooms(tdaten2& plan, std::size_t teacher, std::size_t slot)
{
    TRaumliste* list = slots::teacherRooms(plan, teacher, slot);
    if (!list)
        return;
    current().save(list);
    for (std::size_t pos = 1; pos <= slots::roomCount(*list); ++pos)
        current().save(slots::roomOccupation(plan, list->Raum[pos], slot));
}

// Tests one slot, or both hours of a double when s2 is not 0. A room without an occupation record
// counts as not free.
bool roomFree(const tdaten2& plan, std::size_t room, std::size_t s, std::size_t s2)
{
    const TRaumbelegung* a = slots::roomOccupation(plan, room, s);
    const TRaumbelegung* b = s2 ? slots::roomOccupation(plan, room, s2) : nullptr;
    return a && a->Lehrer == 0 && (s2 == 0 || (b && b->Lehrer == 0));
}

bool roomExists(const tdaten2& plan, std::size_t room) { return plan.room(room) != nullptr; }

// The room for ring unit r of teacher l at the to-slot(s), or a problem code.
std::int32_t chooseRoom(const tdaten2& plan, std::size_t linkUnit, std::size_t r, std::size_t l, std::size_t s,
                        std::size_t s2)
{
    // The sources are tried in a fixed order: fixed room, subject room group, the teacher's own
    // room, the teacher's room group, class room. The first source that applies decides alone, so
    // a taken fixed room gives a problem code and does not fall through to the next source.
    // Callers book only values above 0.
    const TEinheit& e = *plan.unit(r);
    const TLehrer* teacher = plan.teacher(l);
    // Units marked to need no room, and the first units of supervised pairs, get none.
    if (e.Flags & (UnitFlag::NoRoom | UnitFlag::SupervisedFirst))
        return 0;
    if (e.Raum != 0)
        return roomFree(plan, e.Raum, s, s2) ? static_cast<std::int32_t>(e.Raum) : kChainFixedRoomTaken;
    if (const TFachraumgruppe* g = plan.subjectRoomGroup(e.Fachraumgruppe)) {
        // The first free room with enough seats wins. For 25 pupils and free rooms of 20 and 30
        // seats in that order, the second is taken. At most 16 entries are read.
        for (std::size_t i = 1; i <= std::min<std::size_t>(g->Anzahl, 16); ++i) {
            const std::size_t room = g->Raeume[i];
            if (roomExists(plan, room) && roomFree(plan, room, s, s2) && plan.room(room)->Platzzahl >= e.Schuelerzahl)
                return static_cast<std::int32_t>(room);
        }
        return kChainNoSubjectRoom;
    }
    if ((programState().Settings.LRaumfix & 1) && teacher && teacher->Lehrerraum != 0 && TestUnitClassFlagR(plan, r))
        return roomFree(plan, teacher->Lehrerraum, s, s2) ? static_cast<std::int32_t>(teacher->Lehrerraum)
                                                          : kChainTeacherRoomTaken;
    if ((programState().Settings.LRaumfix & 2) && teacher && teacher->Raumgruppe != 0 && TestUnitClassFlagR(plan, r)) {
        if (const TKLRGruppe* g = plan.roomGroup(teacher->Raumgruppe)) {
            // Index 0 of Mitglieder is unused, so a vector of 5 elements holds at most 4 members,
            // whatever Anzahl says.
            const std::size_t members = g->Mitglieder.empty() ? 0 : std::min<std::size_t>(g->Anzahl, g->Mitglieder.size() - 1);
            // Searched from the last member down to the first. The index is unsigned, so the loop
            // has to end at 1 and never step below 0.
            for (std::size_t i = members; i >= 1; --i)
                if (roomFree(plan, g->Mitglieder[i], s, s2))
                    return g->Mitglieder[i];
        }
        return kChainTeacherRoomTaken;
    }
    if (moveChainSearch().Verschiebeparameter.NurFachraeume)
        return 0;
    std::int32_t found = kChainNoClassRoom;
    // A teacher may take several classes of the ring, so each ring unit taught by this teacher
    // offers its class room until one is free and large enough. Returning false ends the walk;
    // true goes on to the next unit.
    ForEachRingUnit(plan, linkUnit, [&](std::size_t v) {
        const TEinheit& ve = *plan.unit(v);
        if (ve.Lehrer != l)
            return true;
        const tkla2* k = plan.schoolClass(ve.Klasse);
        if (k && k->Klassenraum != 0 && roomExists(plan, k->Klassenraum) && roomFree(plan, k->Klassenraum, s, s2) &&
            plan.room(k->Klassenraum)->Platzzahl >= ve.Schuelerzahl) {
            found = k->Klassenraum;
            return false;
        }
        return true;
    });
    return found;
}

void bookRoom(tdaten2& plan, std::int32_t room, std::size_t l, std::size_t s)
{
    if (room <= 0)
        return;
    // AssignRoomAtSlot changes the records directly, so they are journalled first. The new room
    // need not be on the teacher's list yet, which is why its occupation is saved separately.
    saveTeacherRooms(plan, l, s);
    current().save(slots::roomOccupation(plan, static_cast<std::size_t>(room), s));
    AssignRoomAtSlot(plan, static_cast<std::size_t>(room), l, s, kRoomModeAdd, 0);
}

// Takes the lessons of a link's ring out of one from-slot, remembering what stood there.
void liftFromSlot(tdaten2& plan, const TKettenglied& link, std::size_t s, bool second, TKettenRaumBlock& b)
{
    if (s == 0)
        return;
    ForEachRingUnit(plan, unitOf(link.unit), [&](std::size_t r) {
        const TEinheit& e = *plan.unit(r);
        if (std::int16_t* ce = slots::classEntry(plan, e.Klasse, s)) {
            auto& count = second ? b.classFrom2Count : b.classFromCount;
            // The class cell is recorded only if it holds a unit of this coupling, but it is
            // cleared in either case. The count is raised before it is used, so block entries
            // start at 1.
            if (*ce > 0 && AreInSameCoupling(plan, static_cast<std::size_t>(*ce), r) && count < kChainMaxRingUnits) {
                ++count;
                (second ? b.classFrom2 : b.classFrom)[count] = e.Klasse;
                (second ? b.classUnitFrom2 : b.classUnitFrom)[count] = *ce;
            }
            current().set(ce, 0);
        }
        std::int16_t* te = slots::teacherEntry(plan, e.Lehrer, s);
        if (!te)
            return;
        // Clearing the cell further down also keeps the record unique: a second ring unit with the
        // same teacher finds 0 here and adds no further entry.
        if (*te > 0) {
            auto& count = second ? b.from2Count : b.fromCount;
            if (count < kChainMaxRingUnits) {
                ++count;
                (second ? b.teacherFrom2 : b.teacherFrom)[count] = static_cast<std::int16_t>(e.Lehrer);
                // The first room, the whole room list and the occupation have to be copied before
                // RemoveTeacherRoomsAtSlot, because the undo records are later filled from these
                // copies.
                const int first = GetTeacherRoom(plan, e.Lehrer, s, 1);
                (second ? b.oldRoom2 : b.oldRoom)[count] = first;
                (second ? b.roomsFrom2 : b.roomsFrom)[count] = *slots::teacherRooms(plan, e.Lehrer, s);
                if (const TRaumbelegung* occ = slots::roomOccupation(plan, static_cast<std::size_t>(std::max(first, 0)), s))
                    (second ? b.occFrom2 : b.occFrom)[count] = *occ;
            }
            // Journalled before the removal, which works on the plan directly; without this a
            // rollback would bring back the cell but not its rooms.
            saveTeacherRooms(plan, e.Lehrer, s);
            RemoveTeacherRoomsAtSlot(plan, e.Lehrer, s, 0);
            current().set(te, 0);
        } else if (IsDisplaceableSpecialHour(*te)) {
            current().set(te, 0);
        }
    });
}

void placeAtSlot(tdaten2& plan, const TKettenglied& link, std::size_t s, std::size_t s2, bool second,
                 TKettenRaumBlock& b)
{
    if (s == 0)
        return;
    ForEachRingUnit(plan, unitOf(link.unit), [&](std::size_t r) {
        const TEinheit& e = *plan.unit(r);
        current().set(slots::classEntry(plan, e.Klasse, s), r);
        std::int16_t* te = slots::teacherEntry(plan, e.Lehrer, s);
        // Once the first ring unit has taken the teacher's cell, further units of the same teacher
        // stop here. The teacher thus gets one room and one block entry per slot, while the class
        // cells of all these units are still written.
        if (!te || !(*te == 0 || IsDisplaceableSpecialHour(*te)))
            return;
        current().set(te, r);
        // The room is chosen for both hours of a double at once, when the first is placed.
        std::int32_t room = 0;
        if (!second)
            room = chooseRoom(plan, unitOf(link.unit), r, e.Lehrer, s, s2);
        else {
            // The second hour reuses the room found for this teacher in the first hour, so the
            // call for the first hour must come before this one.
            for (std::size_t i = 1; i <= b.toCount; ++i)
                if (b.teacherTo[i] == e.Lehrer)
                    room = b.newRoom[i];
        }
        auto& count = second ? b.to2Count : b.toCount;
        if (count < kChainMaxRingUnits) {
            // The entry is filled before bookRoom runs, so roomsTo and occTo show the state before
            // the booking. A problem code is stored in newRoom as well, where CheckChainRooms
            // reads it.
            ++count;
            (second ? b.teacherTo2 : b.teacherTo)[count] = static_cast<std::int16_t>(e.Lehrer);
            (second ? b.newRoom2 : b.newRoom)[count] = room;
            (second ? b.roomsTo2 : b.roomsTo)[count] = *slots::teacherRooms(plan, e.Lehrer, s);
            if (room > 0)
                (second ? b.occTo2 : b.occTo)[count] = *slots::roomOccupation(plan, static_cast<std::size_t>(room), s);
        }
        bookRoom(plan, room, e.Lehrer, s);
    });
}

} // namespace

// Writes only teacher and class cells, with no rooms. The journal mark goes onto a stack indexed
// by expansionDepth, so each call needs a matching RevertChainExpansion, the last one applied
// being reverted first.
void ApplyChainForExpansion(tdaten2& plan, const TKettenknoten& node)
{
    const std::size_t mark = current().mark();
    MoveChainSearch& search = moveChainSearch();
    // Past the end of the array no mark is stored, but the depth still rises so that applying and
    // reverting stay paired.
    if (search.expansionDepth < search.expansionMarks.size())
        search.expansionMarks[search.expansionDepth] = mark;
    ++search.expansionDepth;
    const TVerschiebeParameter& p = moveChainSearch().Verschiebeparameter;
    // All links are lifted before any is placed. If link 1 moves to slot 7 and link 2 comes from
    // slot 7, clearing link 2 afterwards would wipe out the lesson just placed there.
    for (std::size_t k = 1; k <= node.links; ++k) {
        const TKettenglied& link = node.link[k];
        ForEachRingUnit(plan, unitOf(link.unit), [&](std::size_t r) {
            const TEinheit& e = *plan.unit(r);
            for (const std::size_t s : {std::size_t{link.from}, std::size_t{link.from2}}) {
                if (s == 0)
                    continue;
                const bool keepFree = k == 1;
                // Only the cells left by the first link can get -200 instead of 0, and the teacher
                // and class settings decide this separately.
                current().set(slots::teacherEntry(plan, e.Lehrer, s), keepFree && p.LStartFrei ? -200 : 0);
                current().set(slots::classEntry(plan, e.Klasse, s), keepFree && p.KStartFrei ? -200 : 0);
            }
        });
    }
    // Links beyond node.placed have been lifted but are given no target here.
    for (std::size_t k = 1; k <= node.placed; ++k) {
        const TKettenglied& link = node.link[k];
        ForEachRingUnit(plan, unitOf(link.unit), [&](std::size_t r) {
            const TEinheit& e = *plan.unit(r);
            for (const std::size_t s : {std::size_t{link.to}, std::size_t{link.to2}}) {
                if (s == 0)
                    continue;
                current().set(slots::teacherEntry(plan, e.Lehrer, s), r);
                current().set(slots::classEntry(plan, e.Klasse, s), r);
            }
        });
    }
}

void RevertChainExpansion(tdaten2& plan, const TKettenknoten& node)
{
    MoveChainSearch& search = moveChainSearch();
    if (search.expansionDepth > 0) {
        --search.expansionDepth;
        // The depth is lowered first, so it now indexes the mark stored by the matching apply. A
        // depth beyond the array has no mark and falls through to the rebuild.
        if (search.expansionDepth < search.expansionMarks.size()) {
            current().rollback(search.expansionMarks[search.expansionDepth]);
            return;
        }
    }
    // Not written by ApplyChainForExpansion: rebuild the cells from the chain itself.
    for (std::size_t k = node.links; k >= 1; --k) {
        const TKettenglied& link = node.link[k];
        ForEachRingUnit(plan, unitOf(link.unit), [&](std::size_t r) {
            const TEinheit& e = *plan.unit(r);
            if (k <= node.placed)
                for (const std::size_t s : {std::size_t{link.to}, std::size_t{link.to2}})
                    if (s != 0) {
                        if (std::int16_t* c = slots::teacherEntry(plan, e.Lehrer, s))
                            *c = 0;
                        if (std::int16_t* c = slots::classEntry(plan, e.Klasse, s))
                            *c = 0;
                    }
        });
    }
    // Runs as a second pass because one link's target may be another link's from-slot; clearing
    // targets after this would remove lessons just put back.
    for (std::size_t k = node.links; k >= 1; --k) {
        const TKettenglied& link = node.link[k];
        ForEachRingUnit(plan, unitOf(link.unit), [&](std::size_t r) {
            const TEinheit& e = *plan.unit(r);
            for (const std::size_t s : {std::size_t{link.from}, std::size_t{link.from2}})
                if (s != 0) {
                    if (std::int16_t* c = slots::teacherEntry(plan, e.Lehrer, s))
                        *c = static_cast<std::int16_t>(r);
                    if (std::int16_t* c = slots::classEntry(plan, e.Klasse, s))
                        *c = static_cast<std::int16_t>(r);
                }
        });
    }
    // Special hours come last, since the clearing of the targets above would otherwise overwrite
    // the cells they were displaced from.
    for (std::size_t i = 1; i <= node.specialCount; ++i) {
        const TKettenSonderEintrag& sp = node.specials[i];
        if (std::int16_t* c = slots::teacherEntry(plan, static_cast<std::size_t>(sp.teacher), sp.slot))
            *c = static_cast<std::int16_t>(sp.cell);
    }
}

// Works in three passes: special hours and supervisions out, all links lifted, then the placed
// links set. By the time rooms are chosen, those given up by the whole chain are free again. The
// mark is taken before the first write, so a rollback covers all three passes.
void ApplyChainWithRooms(tdaten2& plan, const TKettenknoten& node, TKettenRaumErgebnis& results)
{
    results = TKettenRaumErgebnis{};
    results.journalMark = current().mark();
    results.applied = true;
    for (std::size_t i = 1; i <= node.specialCount; ++i) {
        const TKettenSonderEintrag& sp = node.specials[i];
        const auto l = static_cast<std::size_t>(std::max<std::int16_t>(sp.teacher, 0));
        if ((sp.kind & kChainSpecialDuty) && sp.duty > 0 && static_cast<std::size_t>(sp.duty) <= kMaxAufsichten) {
            const auto duty = static_cast<std::size_t>(sp.duty);
            // UnassignSupervision works on the plan directly, so the duty, the teacher's
            // Aufsichten, the cell and the rooms are journalled first. The slot is read from the
            // duty while it is still assigned.
            current().save(&plan.Aufsichten[duty]);
            if (TLehrer* t = plan.teacher(l))
                current().save(&t->Aufsichten);
            current().save(slots::teacherEntry(plan, l, plan.Aufsichten[duty].Slot));
            saveTeacherRooms(plan, l, plan.Aufsichten[duty].Slot);
            UnassignSupervision(plan, duty);
        }
        // The kind is a set of bits, so one entry can pass through both this branch and the one
        // above.
        if (sp.kind & kChainSpecialTeacher) {
            current().set(slots::teacherEntry(plan, l, sp.slot), 0);
            if (TRaumliste* list = slots::teacherRooms(plan, l, sp.slot))
                current().set(list, TRaumliste{});
            if (TRaumbelegung* occ = slots::roomOccupation(plan, static_cast<std::size_t>(std::max<std::int16_t>(sp.room, 0)), sp.slot)) {
                current().save(occ);
                if (occ->Anzahl < 1) {
                    // A special hour that holds a room is always counted there; say so, go on.
                    ShowPlainMessage("Programmfehler:do_v_r");
                } else {
                    --occ->Anzahl;
                }
                // The room's teacher is cleared only if it is this one; another teacher entered
                // there stays.
                if (occ->Lehrer == sp.teacher)
                    occ->Lehrer = 0;
            }
        }
    }
    for (std::size_t k = 1; k <= node.links; ++k) {
        const TKettenglied& link = node.link[k];
        liftFromSlot(plan, link, link.from, false, results.block[k]);
        liftFromSlot(plan, link, link.from2, true, results.block[k]);
    }
    for (std::size_t k = 1; k <= node.placed; ++k) {
        const TKettenglied& link = node.link[k];
        // The first hour is given both slots, so the chosen room is free for the whole double. The
        // second call reads that choice from the same block.
        placeAtSlot(plan, link, link.to, link.to2, false, results.block[k]);
        placeAtSlot(plan, link, link.to2, 0, true, results.block[k]);
    }
}

void RevertChainFromPlan(tdaten2&, const TKettenknoten&, TKettenRaumErgebnis& results)
{
    // The flag makes a second call harmless: once the chain is out, or has been handed to the undo
    // ring, nothing is rolled back.
    if (results.applied)
        current().rollback(results.journalMark);
    results.applied = false;
}

// Applies the chain in order to test it. On failure it is always taken out again; on success it
// stays in the plan unless takeOut is set, ready for ApplyChainProposal.
bool CheckChainRooms(tdaten2& plan, const TKettenknoten& node, TKettenRaumErgebnis& results, bool takeOut)
{
    ApplyChainWithRooms(plan, node, results);
    const TVerschiebeParameter& p = moveChainSearch().Verschiebeparameter;
    // Every unit of the ring is looked at, and a taken fixed room counts whatever the other
    // two allowances say: a proposal must not silently break a unit's fixed room.
    for (std::size_t k = 1; k <= node.links; ++k) {
        const TKettenRaumBlock& b = results.block[k];
        const std::size_t unit = unitOf(node.link[k].unit);
        const std::size_t n = std::max(b.toCount, b.to2Count);
        for (std::size_t i = 1; i <= n; ++i) {
            bool fails = false;
            // Looks at the first and the second hour. An hour with no entry at this index gives 0,
            // which matches no problem.
            for (const std::int32_t code : {i <= b.toCount ? b.newRoom[i] : 0, i <= b.to2Count ? b.newRoom2[i] : 0}) {
                const std::size_t teacher = static_cast<std::size_t>(std::max<std::int16_t>(i <= b.toCount ? b.teacherTo[i] : b.teacherTo2[i], 0));
                std::size_t ringUnit = unit;
                // The block stores teachers, not units, so the first ring unit taught by this
                // teacher is looked up for the unit tests below.
                ForEachRingUnit(plan, unit, [&](std::size_t r) {
                    if (plan.unit(r)->Lehrer == teacher) {
                        ringUnit = r;
                        return false;
                    }
                    return true;
                });
                // Each problem has its own allowance. A missing class room has no test here, so it
                // does not reject the chain.
                if (code == kChainNoSubjectRoom && !p.FachraumFehlerErlaubt)
                    fails = true;
                if (code == kChainTeacherRoomTaken && !p.LehrerraumFehlerErlaubt && TestUnitClassFlagR(plan, ringUnit))
                    fails = true;
                if (code == kChainFixedRoomTaken && !p.FixraumFehlerErlaubt && plan.unit(ringUnit)->Raum != 0)
                    fails = true;
            }
            if (fails) {
                // Records the number of the link that failed before the chain is taken out.
                moveChainSearch().VerglichenStufen = static_cast<std::uint8_t>(k);
                RevertChainFromPlan(plan, node, results);
                return false;
            }
        }
    }
    if (takeOut)
        RevertChainFromPlan(plan, node, results);
    return true;
}

// Turns an applied chain into undo records: one for each vacated slot, then one for each special
// entry, then one for each filled slot. Everything is read from the results block and the node,
// since the plan already shows the new state.
void ApplyChainProposal(tdaten2& plan, const TKettenknoten& node, TKettenRaumErgebnis& results)
{
    // Only a chain that stands in the plan can be journalled; from here on the undo ring owns it.
    if (!results.applied)
        return;
    current().keep(results.journalMark);
    results.applied = false;
    bool first = true;
    auto start = [&](std::uint16_t uinfo) -> TUndoEintrag* {
        // Only the first record of the chain carries kUndoAbschluss, so the records form one undo
        // action.
        TUndoEintrag* r = StartUndoRecord(first ? static_cast<std::uint16_t>(uinfo | kUndoAbschluss) : uinfo);
        first = false;
        return r;
    };
    auto removal = [&](const TKettenglied& link, std::size_t s, const TKettenRaumBlock& b, bool second) {
        TUndoEintrag* r = start(programState().UndoLoeschInfo);
        if (!r)
            return;
        r->ts = static_cast<std::uint8_t>(s);
        r->un_eintrag = link.unit;
        const std::size_t n = second ? b.from2Count : b.fromCount;
        // Index 0 holds the number of teachers and the entries follow from 1; un_kl is laid out
        // the same way for classes.
        r->un_lr[0] = static_cast<std::uint16_t>(n);
        for (std::size_t i = 1; i <= n && i <= kUndoLehrerMax; ++i) {
            r->un_rr[i] = second ? b.oldRoom2[i] : b.oldRoom[i];
            r->un_Lrarr[i] = second ? b.roomsFrom2[i] : b.roomsFrom[i];
            r->un_lr[i] = static_cast<std::uint16_t>(second ? b.teacherFrom2[i] : b.teacherFrom[i]);
            r->un_ararr[i] = second ? b.occFrom2[i] : b.occFrom[i];
        }
        const std::size_t c = second ? b.classFrom2Count : b.classFromCount;
        r->un_kl[0] = static_cast<std::uint16_t>(c);
        for (std::size_t j = 1; j <= c && j <= kUndoLehrerMax; ++j) {
            r->un_kl[j] = second ? b.classFrom2[j] : b.classFrom[j];
            r->un_ke[j] = second ? b.classUnitFrom2[j] : b.classUnitFrom[j];
        }
    };
    for (std::size_t k = 1; k <= node.links; ++k) {
        const TKettenglied& link = node.link[k];
        if (link.from != 0)
            removal(link, link.from, results.block[k], false);
        if (link.from2 != 0)
            removal(link, link.from2, results.block[k], true);
    }
    for (std::size_t i = 1; i <= node.specialCount; ++i) {
        const TKettenSonderEintrag& sp = node.specials[i];
        const bool duty = (sp.kind & kChainSpecialDuty) != 0;
        std::uint16_t uinfo = programState().UndoLoeschInfo;
        if (duty)
            uinfo |= kUndoMitAufsicht;
        TUndoEintrag* r = start(uinfo);
        if (!r)
            continue;
        r->ts = sp.slot;
        r->un_eintrag = sp.cell;
        // In a special-hour record un_rr holds single values instead of rooms per teacher: kind
        // bits, teacher, duty and room. The room list at index 2 and the occupation at index 4
        // match the teacher and room positions.
        r->un_rr[1] = sp.kind & 3;
        r->un_rr[2] = sp.teacher;
        r->un_rr[3] = duty ? sp.duty : 0;
        r->un_rr[4] = sp.room;
        r->un_Lrarr[2] = sp.rooms;
        r->un_ararr[4] = sp.occupation;
    }
    auto placement = [&](const TKettenglied& link, std::size_t s, const TKettenRaumBlock& b, bool second) {
        TUndoEintrag* r = start(programState().UndoSetzInfo);
        if (!r)
            return;
        r->ts = static_cast<std::uint8_t>(s);
        r->un_eintrag = link.unit;
        const std::size_t n = second ? b.to2Count : b.toCount;
        r->un_lr[0] = static_cast<std::uint16_t>(n);
        for (std::size_t i = 1; i <= n && i <= kUndoLehrerMax; ++i) {
            // This can be 0 or an allowed problem code if no room was booked.
            r->un_rr[i] = second ? b.newRoom2[i] : b.newRoom[i];
            r->un_lr[i] = static_cast<std::uint16_t>(second ? b.teacherTo2[i] : b.teacherTo[i]);
        }
    };
    for (std::size_t k = 1; k <= node.placed; ++k) {
        const TKettenglied& link = node.link[k];
        if (link.to != 0)
            placement(link, link.to, results.block[k], false);
        if (link.to2 != 0)
            placement(link, link.to2, results.block[k], true);
    }
    RecountRoomOccupancy(plan);
    // A first link without a from-slot sets a lesson that had no place before, so the placed hours
    // change. Moving it from slot 3 to slot 7 would leave its count as it was.
    if (node.links >= 1 && node.link[1].from == 0) {
        RecountUnitPlacedHours(plan, unitOf(node.link[1].unit));
        RecountAllPlacedHours(plan);
    }
}

} // namespace korva
