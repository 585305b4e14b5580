// The other program's timetable placed into the import plan: every placed period recorded,
// every clash with what is already there kept as a problem, the problems resolved by coupling,
// by splitting a class into its parts or by pseudo units, and the rest listed.

#include "exchange_timetable/spm_import.h"

#include "placement/plan_removal.h"
#include "plandata/coupling_rings.h"
#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/plan_entries.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/record_defaults.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/slot_access.h"
#include "plandata/tdaten2.h"
#include "plandata/week_grid.h"

#include <algorithm>

namespace korva::exchange {

namespace {

// Bit 0x80 of a lesson unit's Flags marks it as pseudo; the last step of resolveProblems sets the
// same bit. A unit number without a record gives false.
bool isPseudoUnit(const tdaten2& plan, std::size_t u)
{
    const TEinheit* e = plan.unit(u);
    return e && (e->Flags & 0x80) != 0;
}

bool isPseudoClass(const tdaten2& plan, std::size_t k)
{
    const tkla2* c = plan.schoolClass(k);
    return c && (c->Klassenflags & ClassFlag::Pseudo) != 0;
}

// A room number without a record counts as not free, so callers need no check of their own before
// they assign.
bool roomFree(const tdaten2& plan, std::size_t room, std::size_t slot)
{
    return plan.room(room) && GetRoomOccupantCount(plan, room, slot) == 0 && GetRoomOccupant(plan, room, slot, 1) == 0;
}

} // namespace

// Fremdnummer leads from a lesson unit back to the planning unit it was made from, as a 1-based
// number for unit(). Copies made by splitClassIntoParts carry it too, so several lesson units can
// share one source.
int SpmImport::planningUnitOf(std::size_t lessonUnit) const
{
    const TEinheit* e = m_plan.unit(lessonUnit);
    return e ? e->Fremdnummer : 0;
}

// The lesson unit behind a placement, or 0 for a number out of range, for a special entry and for
// a planning unit without a lesson unit. The callers take 0 as nothing to place.
int SpmImport::lessonUnitOfPlacement(int placement) const
{
    if (placement < 1 || static_cast<std::size_t>(placement) > placements.size())
        return 0;
    const TSpmUnit* u = unit(placements[placement - 1].unit);
    if (!u || (u->flags & kSpmSpecial) || u->specialOrUnit <= 0 || !m_plan.unit(static_cast<std::size_t>(u->specialOrUnit)))
        return 0;
    return u->specialOrUnit;
}

// Returns the planning unit of the first placement in the slot whose lesson unit is coupled with
// the given one, not the number of the placement as findUnitPlacement does. The two results index
// different tables and must not be mixed up.
int SpmImport::findPlacementOfCoupling(std::size_t lessonUnit, int slot) const
{
    for (std::size_t p = 1; p <= placements.size(); ++p) {
        if (placements[p - 1].slot != slot)
            continue;
        const int u = lessonUnitOfPlacement(static_cast<int>(p));
        if (u != 0 && AreInSameCoupling(m_plan, static_cast<std::size_t>(u), lessonUnit))
            return placements[p - 1].unit;
    }
    return 0;
}

// Returns the 1-based number of a placement. Planning units merged into another have placements
// under their own number, so mergedInto is compared as well; without it their periods and rooms
// would not be found.
int SpmImport::findUnitPlacement(std::size_t lessonUnit, int slot) const
{
    const int source = planningUnitOf(lessonUnit);
    if (source == 0)
        return 0;
    for (std::size_t p = 1; p <= placements.size(); ++p) {
        const TSpmPlacement& pl = placements[p - 1];
        const TSpmUnit* u = unit(pl.unit);
        if (pl.slot == slot && u && (pl.unit == source || u->mergedInto == source))
            return static_cast<int>(p);
    }
    return 0;
}

// Adds to what the set already holds, so callers can gather several rings in one set.
void SpmImport::addRingToSet(std::size_t lessonUnit, std::set<int>& set) const
{
    ForEachRingUnit(m_plan, lessonUnit, [&](std::size_t w) { set.insert(static_cast<int>(w)); });
}

// Special hours are written into plan cells as negative numbers, so the entry with index n comes
// back as -n: entry 4 gives -4. When the table is full the result is -1, the number the caller
// starts from.
int SpmImport::findOrAddSpecialHour(std::string_view shortName)
{
    tdaten2& plan = m_plan;
    for (std::size_t n = 1; n <= plan.SonderstundenMax && n < plan.Sonderstunden.size(); ++n)
        if (plan.Sonderstunden[n].Kuerzel.view() == shortName)
            return -static_cast<int>(n);
    if (plan.SonderstundenMax + 1u >= kMaxSonderstunden)
        return -1;
    const std::size_t n = ++plan.SonderstundenMax;
    plan.Sonderstunden[n].Kuerzel = shortName;
    plan.Sonderstunden[n].Name = shortName;
    plan.Sonderstunden[n].Flags = kSonderL;
    return -static_cast<int>(n);
}

// Without replace the first assignment wins: a teacher who already has a room in the slot keeps
// it, and an occupied room is left alone. With replace those tests are skipped; coupleAtProblem
// needs that once a slot gets a different unit.
void SpmImport::assignRoom(std::size_t room, std::size_t teacher, std::size_t slot, bool replace)
{
    if (!m_plan.room(room) || !m_plan.teacher(teacher))
        return;
    if (replace) {
        AssignRoomAtSlot(m_plan, room, teacher, slot, 0, 0);
        return;
    }
    if (GetTeacherRoomCount(m_plan, teacher, slot) == 0 && roomFree(m_plan, room, slot))
        AssignRoomAtSlot(m_plan, room, teacher, slot, kRoomModeAdd, 0);
}

// Points the problem at the placement recorded last, so it may only be called right after that
// placement was pushed. placeTimetableLine guards this with its recorded flag.
void SpmImport::newProblem(int flag)
{
    TSpmProblem p;
    p.placement = static_cast<int>(placements.size());
    p.flags = flag;
    problems.push_back(std::move(p));
}

// Both tables are emptied first because problems refer to placements by number. A line needs at
// least three tokens: the unit, a day and a period. False means that the file could not be read;
// lines that name nothing known are passed over without changing the result.
bool SpmImport::readTimetable()
{
    placements.clear();
    problems.clear();
    const auto lines = readLines(timetableFile);
    if (!lines)
        return false;
    for (const std::string& l : *lines) {
        const TSpmLine line = TokenizeSpmLine(l);
        if (line.count() >= 3)
            placeTimetableLine(line);
    }
    return true;
}

// Places one line of the timetable: the first token names the planning unit, the others give day,
// period and room in any order. Each period of the unit's length is placed on its own, either as a
// special entry or as a lesson with its whole coupling ring. A return inside the loop gives up the
// remaining periods of the line too.
void SpmImport::placeTimetableLine(const TSpmLine& line)
{
    tdaten2& plan = m_plan;
    const int pu = findUnit(line.token(1));
    if (pu == 0)
        return;
    int day = 0, period = 0, room = 0;
    // Each token is tried as day, then period, then room, and a kind already found is not tried
    // again. With a day "Mo", a period "3" and a room "3", the tokens "Mo 3 3" therefore give all
    // three: the second "3" finds the period taken and goes on to the rooms.
    for (std::size_t t = 2; t <= line.count(); ++t) {
        const std::string& tok = line.token(t);
        if (day == 0)
            if (const int d = FindEntityByShortName(plan, EntityKind::Days, tok)) {
                day = d;
                continue;
            }
        if (period == 0)
            if (const int p = FindEntityByShortName(plan, EntityKind::Periods, tok)) {
                period = p;
                continue;
            }
        if (room == 0)
            if (const int r = findRoomName(tok))
                room = r;
    }
    if (day == 0 || period == 0 || day > static_cast<int>(kMaxTage))
        return;
    const TSpmUnit u = *unit(pu);
    const std::size_t roomPlan = room ? static_cast<std::size_t>(roomNames[room - 1].plan) : 0;
    const std::size_t teacher = u.teacher ? static_cast<std::size_t>(teacherNames[u.teacher - 1].plan) : 0;
    // A unit of length 2 at period 5 takes periods 5 and 6. Periods that would run past the end of
    // the day are dropped.
    for (int k = 0; k < u.length; ++k) {
        const int p = period + k;
        if (p > static_cast<int>(kMaxStunden) || p > plan.StundenProTag)
            return;
        const std::size_t slot = plan.SlotNummer[day][p];
        if (slot == 0 || slot > plan.SlotZahl)
            return;
        // Beyond the table's size the periods are still placed, only not recorded.
        bool recorded = false;
        if (placements.size() < kSpmPlacementsMax) {
            placements.push_back({pu, static_cast<int>(slot), room});
            recorded = true;
        }

        // A special entry goes into one place only: the teacher's cell if there is a teacher, else
        // the class's, else the room. An occupied cell is never overwritten, and such an entry
        // never becomes a problem.
        if (u.flags & kSpmSpecial) {
            int f = u.specialOrUnit;
            if (f >= 0)
                return;
            if (teacher != 0) {
                std::int16_t* cell = slots::teacherEntry(plan, teacher, slot);
                if (!cell || *cell != 0)
                    return;
                // Only numbers below -1 get a room in the next step. A plain -1 that comes with a
                // room is therefore turned into the special hour "- - -" first; if the table is
                // full it stays -1 and no room is assigned.
                if (f == -1 && room != 0)
                    f = findOrAddSpecialHour("- - -");
                *cell = static_cast<std::int16_t>(f);
                if (f < -1 && roomPlan != 0)
                    assignRoom(roomPlan, teacher, slot, false);
            } else if (u.klasse != 0 && !(u.flags & kSpmClassGroupRef)) {
                std::int16_t* cell = slots::classEntry(plan, static_cast<std::size_t>(classNames[u.klasse - 1].plan), slot);
                if (!cell || *cell != 0)
                    return;
                *cell = static_cast<std::int16_t>(f);
            } else if (u.klasse != 0) {
                // For a class group no cell is written; the period is only kept in placements.
                continue;
            } else if (roomPlan != 0 && !(u.flags & kSpmRoomGroupRef)) {
                if (!roomFree(plan, roomPlan, slot))
                    return;
                SetSpecialEntry(plan, static_cast<std::uint8_t>(slot), 3, false, f, static_cast<std::int32_t>(roomPlan));
            }
            continue;
        }

        const int u0 = u.specialOrUnit;
        if (u0 <= 0 || !plan.unit(static_cast<std::size_t>(u0)))
            return;
        // The whole ring is tested before a cell is written, so a coupling is placed completely or
        // not at all. An occupant of the same coupling is no clash, because coupled units are
        // meant to share the time.
        int conflict = 0;
        bool blocked = false;
        ForEachRingUnit(plan, static_cast<std::size_t>(u0), [&](std::size_t w) {
            const TEinheit& e = *plan.unit(w);
            const std::int16_t t = slots::teacherEntryValue(plan, e.Lehrer, slot);
            // A negative cell is a special entry of the teacher. It ends the walk, since false
            // stops ForEachRingUnit, and then the line, without a problem being recorded.
            if (t < 0) {
                blocked = true;
                return false;
            }
            if (t > 0 && !AreInSameCoupling(plan, static_cast<std::size_t>(t), w))
                conflict |= kSpmTeacherConflict;
            // Pseudo classes and pseudo units are exempt from the class test, and a pseudo
            // occupant does not count either. The last step of resolveProblems relies on this
            // exemption. A special entry of the class, unlike one of the teacher, counts as a
            // clash.
            if (!isPseudoClass(plan, e.Klasse) && !isPseudoUnit(plan, w)) {
                const std::int16_t c = slots::classEntryValue(plan, e.Klasse, slot);
                if (c < 0 || (c > 0 && !isPseudoUnit(plan, static_cast<std::size_t>(c)) &&
                              !AreInSameCoupling(plan, static_cast<std::size_t>(c), w)))
                    conflict |= kSpmClassConflict;
            }
            return true;
        });
        if (blocked)
            return;
        if (conflict != 0) {
            // A problem needs its own placement to point at; a period that found no room in the
            // table must not be tied to an older one.
            if (recorded)
                newProblem(conflict);
        } else {
            ForEachRingUnit(plan, static_cast<std::size_t>(u0), [&](std::size_t w) {
                const TEinheit& e = *plan.unit(w);
                if (std::int16_t* t = slots::teacherEntry(plan, e.Lehrer, slot); t && *t == 0)
                    *t = static_cast<std::int16_t>(w);
                std::int16_t* c = slots::classEntry(plan, e.Klasse, slot);
                if (!c)
                    return;
                // With the test passed, an occupant from another coupling can only stand here when
                // a pseudo unit or pseudo class is involved. A pseudo occupant gives way to the
                // new unit, any other stays visible, and in both cases the slot is marked with
                // 0x40 because uncoupled units share it.
                if (*c == 0) {
                    *c = static_cast<std::int16_t>(w);
                } else if (*c > 0 && !AreInSameCoupling(plan, static_cast<std::size_t>(*c), w)) {
                    if (isPseudoUnit(plan, static_cast<std::size_t>(*c)))
                        *c = static_cast<std::int16_t>(w);
                    if (std::uint8_t* flags = slots::classSlotFlags(plan, e.Klasse, slot))
                        *flags |= 0x40;
                }
            });
        }
        const TEinheit& first = *plan.unit(static_cast<std::size_t>(u0));
        if (slots::teacherEntryValue(plan, first.Lehrer, slot) > 0) {
            // The room on the line goes before the unit's own: no room on the line and Raum 12
            // give room 12. It is booked for the teacher of the unit the planning unit refers to,
            // not for the rest of the ring.
            const std::size_t r = roomPlan != 0 ? roomPlan : first.Raum;
            if (r != 0)
                assignRoom(r, first.Lehrer, slot, false);
        }
    }
}

// Repeats the clash test for a recorded placement after a class was split or units became pseudo,
// and writes the ring when nothing stands in the way any more. True means that the problem is
// settled. The rules must stay in step with those in placeTimetableLine, or a retry would judge
// the same cells differently.
bool SpmImport::retryPlacement(int placement)
{
    tdaten2& plan = m_plan;
    if (placement < 1 || static_cast<std::size_t>(placement) > placements.size())
        return false;
    const TSpmPlacement& pl = placements[placement - 1];
    const TSpmUnit* pu = unit(pl.unit);
    if (!pu)
        return false;
    if (pu->flags & kSpmSpecial)
        return true;
    const int u0 = lessonUnitOfPlacement(placement);
    if (u0 == 0)
        return false;
    const auto slot = static_cast<std::size_t>(pl.slot);
    bool ok = true;
    // Kept apart from ok because a special entry of the teacher ends the retry at once, before the
    // room is looked at.
    bool blocked = false;
    ForEachRingUnit(plan, static_cast<std::size_t>(u0), [&](std::size_t w) {
        const TEinheit& e = *plan.unit(w);
        const std::int16_t t = slots::teacherEntryValue(plan, e.Lehrer, slot);
        if (t < 0) {
            blocked = true;
            return false;
        }
        if (t > 0 && !AreInSameCoupling(plan, static_cast<std::size_t>(t), w))
            ok = false;
        if (!isPseudoClass(plan, e.Klasse) && !isPseudoUnit(plan, w)) {
            const std::int16_t c = slots::classEntryValue(plan, e.Klasse, slot);
            if (c < 0 || (c > 0 && !isPseudoUnit(plan, static_cast<std::size_t>(c)) &&
                          !AreInSameCoupling(plan, static_cast<std::size_t>(c), w)))
                ok = false;
        }
        return true;
    });
    if (blocked)
        return false;
    if (ok)
        ForEachRingUnit(plan, static_cast<std::size_t>(u0), [&](std::size_t w) {
            const TEinheit& e = *plan.unit(w);
            if (std::int16_t* t = slots::teacherEntry(plan, e.Lehrer, slot); t && *t == 0)
                *t = static_cast<std::int16_t>(w);
            std::int16_t* c = slots::classEntry(plan, e.Klasse, slot);
            if (!c)
                return;
            // Here a special entry gives way as well. After a passed test a negative cell can only
            // be met by a pseudo unit or in a pseudo class, as others would have failed on it.
            if (*c <= 0) {
                *c = static_cast<std::int16_t>(w);
            } else if (!AreInSameCoupling(plan, static_cast<std::size_t>(*c), w)) {
                if (isPseudoUnit(plan, static_cast<std::size_t>(*c)))
                    *c = static_cast<std::int16_t>(w);
                if (std::uint8_t* flags = slots::classSlotFlags(plan, e.Klasse, slot))
                    *flags |= 0x40;
            }
        });
    const TEinheit& first = *plan.unit(static_cast<std::size_t>(u0));
    // Only the room named on the timetable line is used here, not the unit's own Raum.
    if (pl.room != 0 && slots::teacherEntryValue(plan, first.Lehrer, slot) > 0)
        assignRoom(static_cast<std::size_t>(roomNames[pl.room - 1].plan), first.Lehrer, slot, false);
    return ok;
}

// Joins the unit that could not be placed and the units occupying its classes into one coupling,
// then enters all of them in the slots of this problem and of those linked to it. Being in one
// coupling, they no longer clash by the tests of placeTimetableLine and retryPlacement.
void SpmImport::coupleAtProblem(int problem)
{
    tdaten2& plan = m_plan;
    TSpmProblem& pr = problems[problem - 1];
    const int u0 = lessonUnitOfPlacement(pr.placement);
    if (u0 == 0)
        return;
    // A coupling the unit already has is kept and the others are drawn into it. Otherwise a new
    // one is made and named with the running counter, "K1", "K2" and so on.
    std::uint16_t coupling = plan.unit(static_cast<std::size_t>(u0))->Kopplung;
    if (coupling == 0) {
        if (AddCoupling(plan, coupling) == 0)
            return;
        SetCouplingName(plan, coupling, "K" + std::to_string(++groupCounter));
    }
    std::set<int> set;
    addRingToSet(static_cast<std::size_t>(u0), set);
    for (const int o : pr.occupantUnits)
        addRingToSet(static_cast<std::size_t>(o), set);
    // Passes repeat until no ring adds a unit. The successors are rewritten below, so a ring only
    // partly in the set would be torn, leaving units that point into the new ring without
    // belonging to it. The inner loop walks a copy because the set grows meanwhile.
    for (bool grown = true; grown;) {
        const std::size_t before = set.size();
        for (const int w : std::set<int>(set))
            addRingToSet(static_cast<std::size_t>(w), set);
        grown = set.size() != before;
    }
    const std::vector<int> members(set.begin(), set.end());
    // Each unit points to the one before it and the first to the last, which closes the ring:
    // members 4, 7 and 9 become 4 to 9, 7 to 4 and 9 to 7.
    for (std::size_t k = 0; k < members.size(); ++k) {
        TEinheit& e = *plan.unit(static_cast<std::size_t>(members[k]));
        e.Kopplung = coupling;
        e.Ringnachfolger = static_cast<std::uint16_t>(members[k == 0 ? members.size() - 1 : k - 1]);
    }
    // Linked problems are the same clash at other times, so one coupling has to be entered in all
    // of their slots.
    std::vector<int> slotsOf;
    for (std::size_t q = 1; q <= problems.size(); ++q)
        if (static_cast<int>(q) == problem || problems[q - 1].link == problem)
            slotsOf.push_back(placements[problems[q - 1].placement - 1].slot);
    for (const int s : slotsOf) {
        const auto slot = static_cast<std::size_t>(s);
        for (const int c : members) {
            const TEinheit& e = *plan.unit(static_cast<std::size_t>(c));
            // Only free cells and special entries are taken. A unit already shown there is kept,
            // since it now belongs to the same coupling.
            if (std::int16_t* k = slots::classEntry(plan, e.Klasse, slot); k && *k <= 0)
                *k = static_cast<std::int16_t>(c);
            std::int16_t* t = slots::teacherEntry(plan, e.Lehrer, slot);
            if (!t || *t > 0)
                continue;
            *t = static_cast<std::int16_t>(c);
            // Each teacher entered anew gets the room of that unit's own placement at this time.
            // Where there is none, rooms the teacher still holds in the slot are removed, as they
            // belonged to the earlier entry.
            const int placement = findUnitPlacement(static_cast<std::size_t>(c), s);
            const int room = placement ? placements[placement - 1].room : 0;
            if (room == 0)
                RemoveTeacherRoomsAtSlot(plan, e.Lehrer, slot, 0);
            else
                assignRoom(static_cast<std::size_t>(roomNames[room - 1].plan), e.Lehrer, slot, true);
        }
    }
}

// Turns one class record into a class per part. The base record becomes the first part and each
// further entry gets a new class; then every lesson unit of the base class is moved to, or copied
// for, the parts it concerns. Name entries, class cells, rings and couplings all change together,
// so problems have to be tried again afterwards.
void SpmImport::splitClassIntoParts(int split)
{
    tdaten2& plan = m_plan;
    if (split < 1 || static_cast<std::size_t>(split) > classSplits.size())
        return;
    TSpmClassSplit& group = classSplits[split - 1];
    const int base = group.baseClass;
    tkla2* baseClass = plan.schoolClass(static_cast<std::size_t>(base));
    // Bit 1 of Klassenflags marks a class that is already a part; it is not split again, and a
    // group with fewer than two parts has nothing to split.
    if (!baseClass || (baseClass->Klassenflags & 1) || group.entries.size() < 2)
        return;
    // Cuts the name to the lengths used for the plan and long names: "10a-Franz" gives the plan
    // name "10a-Fra". The short name is made unique separately because cut names could coincide.
    const auto naming = [&](tkla2& k, std::size_t n, const std::string& name) {
        k.Planname = name.substr(0, std::min<std::size_t>(7, name.size()));
        k.Langname = name.substr(0, std::min<std::size_t>(30, name.size()));
        k.Kuerzel = uniqueShortName(EntityKind::Classes, name, n);
        k.ASVName = k.Kuerzel.str();
    };
    std::vector<int> made;
    for (std::size_t i = 1; i < group.entries.size(); ++i) {
        if (plan.KlassenZahl >= kMaxKlassen || !AllocClass(plan, plan.KlassenZahl + 1u))
            return;
        const std::size_t n = ++plan.KlassenZahl;
        // Fetched again so that no pointer to a class is held across the allocation.
        baseClass = plan.schoolClass(static_cast<std::size_t>(base));
        InitClass(plan, n);
        tkla2& k = *plan.schoolClass(n);
        std::fill(k.Plan.begin(), k.Plan.end(), std::int16_t{0});
        const TSpmName& entry = classNames[group.entries[i] - 1];
        naming(k, n, entry.name);
        // Works on the class record, so the naming has to come first.
        k.Jahrgangsstufe = GetGradeFromClassName(plan, n);
        k.Klassenleiter = baseClass->Klassenleiter;
        k.Klassenraum = baseClass->Klassenraum;
        k.Klassenflags |= 1;
        // From here on the name entry leads to the new class. The distribution of units below
        // depends on it.
        classNames.setPlan(static_cast<std::size_t>(group.entries[i] - 1), static_cast<int>(n));
        // Special entries hold for the whole class, so each part gets them. Lessons are left out
        // here because it depends on the unit which parts have them.
        for (std::size_t s = 1; s < k.Plan.size() && s < baseClass->Plan.size(); ++s)
            if (baseClass->Plan[s] < 0)
                k.Plan[s] = baseClass->Plan[s];
        made.push_back(static_cast<int>(n));
    }
    naming(*baseClass, static_cast<std::size_t>(base), classNames[group.entries[0] - 1].name);
    baseClass->Klassenflags |= 1;

    const auto inGroup = [&](int entry) {
        return std::find(group.entries.begin(), group.entries.end(), entry) != group.entries.end();
    };
    // The limit grows as copies are appended, but a copy always belongs to one of the new classes
    // and is skipped by the test on the base class.
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u) {
        TEinheit* e = plan.unit(u);
        if (!e || e->Klasse != base)
            continue;
        const TSpmUnit* source = unit(e->Fremdnummer);
        if (!source)
            continue;
        // The class name entries the source planning unit refers to: the members of its class
        // group, or its single class.
        std::vector<int> refs;
        if (source->flags & kSpmClassGroupRef) {
            if (static_cast<std::size_t>(source->klasse) <= classGroups.size())
                refs = classGroups[source->klasse - 1].entries;
        } else if (source->klasse != 0) {
            refs.push_back(source->klasse);
        }
        std::vector<int> targets;
        bool partNamed = false;
        for (const int r : refs) {
            const int c = classNames[r - 1].plan;
            if (inGroup(r))
                partNamed = true;
            if ((c == base || std::find(made.begin(), made.end(), c) != made.end()) &&
                std::find(targets.begin(), targets.end(), c) == targets.end())
                targets.push_back(c);
        }
        // A unit that names parts goes to exactly those parts; one that names only the undivided
        // class goes to all. With base 3 and new classes 41 and 42, a unit for the second part
        // gets the target 41, and one for the whole class gets 3, 41 and 42.
        if (partNamed) {
            std::vector<int> only;
            for (const int r : refs)
                if (inGroup(r) && std::find(only.begin(), only.end(), classNames[r - 1].plan) == only.end())
                    only.push_back(classNames[r - 1].plan);
            targets = only;
        } else {
            for (const int c : made)
                if (std::find(targets.begin(), targets.end(), c) == targets.end())
                    targets.push_back(c);
        }
        // New classes have higher numbers than the base, so if the unit stays with the base, the
        // base comes first and nothing has to be moved.
        std::sort(targets.begin(), targets.end());
        if (targets.empty())
            continue;
        const int first = targets.front();
        if (first != base) {
            for (std::size_t s = 1; s <= plan.SlotZahl; ++s) {
                std::int16_t* from = slots::classEntry(plan, static_cast<std::size_t>(base), s);
                std::int16_t* to = slots::classEntry(plan, static_cast<std::size_t>(first), s);
                if (!from || !to)
                    continue;
                // Where the base class shows this unit, the entry moves to its new class. Where it
                // shows another unit of the same coupling, that entry stays and the unit is only
                // added in the new class, since both are taught at that time.
                if (*from == static_cast<std::int16_t>(u)) {
                    *from = 0;
                    *to = static_cast<std::int16_t>(u);
                    // A later unit of the ring that stays with the base class shows there instead.
                    ForEachRingUnit(plan, u, [&](std::size_t w) {
                        if (w <= u || plan.unit(w)->Klasse != base)
                            return true;
                        const TSpmUnit* ws = unit(plan.unit(w)->Fremdnummer);
                        if (!ws || (ws->flags & kSpmClassGroupRef) || classNames[ws->klasse - 1].plan != base)
                            return true;
                        *from = static_cast<std::int16_t>(w);
                        return false;
                    });
                } else if (*from > 0 && AreInSameCoupling(plan, static_cast<std::size_t>(*from), u)) {
                    *to = static_cast<std::int16_t>(u);
                }
            }
            plan.unit(u)->Klasse = static_cast<std::uint16_t>(first);
        }
        // The first target has the unit itself; each further one gets a copy. Copies are held
        // together by a coupling, which is created when the unit has none, because the lesson is
        // still given to all parts at once.
        for (std::size_t t = 1; t < targets.size(); ++t) {
            if (plan.EinheitenZahl >= kMaxEinheiten)
                break;
            std::uint16_t coupling = plan.unit(u)->Kopplung;
            if (coupling == 0) {
                if (AddCoupling(plan, coupling) == 0)
                    break;
                SetCouplingName(plan, coupling, "K" + std::to_string(++groupCounter));
                plan.unit(u)->Kopplung = coupling;
            }
            const std::uint16_t copy = AppendLessonUnit(plan);
            if (copy == 0)
                break;
            TEinheit& c = *plan.unit(copy);
            c = *plan.unit(u);
            c.Klasse = static_cast<std::uint16_t>(targets[t]);
            // Puts the copy into the ring right behind the unit: 5 to 8 with copy 60 becomes 5 to
            // 60 to 8.
            c.Ringnachfolger = plan.unit(u)->Ringnachfolger;
            plan.unit(u)->Ringnachfolger = copy;
            const std::size_t now = plan.unit(u)->Klasse;
            // The copy appears wherever the unit is shown in its own class, so its class cells
            // must have been moved before this step.
            for (std::size_t s = 1; s <= plan.SlotZahl; ++s)
                if (slots::classEntryValue(plan, now, s) == static_cast<std::int16_t>(u))
                    if (std::int16_t* to = slots::classEntry(plan, static_cast<std::size_t>(targets[t]), s))
                        *to = static_cast<std::int16_t>(copy);
        }
    }
    // Marks the split as done; resolveProblems does not split a group whose base is 0.
    group.baseClass = 0;
}

// Settles the recorded clashes in seven steps that build on each other: gather who is involved,
// judge what could help, then couple, split and at last make pseudo units. In each grouping, link
// is 0 for a problem that stands for itself and otherwise the number of the earlier problem that
// represents it.
void SpmImport::resolveProblems()
{
    const int n = static_cast<int>(problems.size());
    const auto slotOf = [&](const TSpmProblem& p) { return placements[p.placement - 1].slot; };
    // 1. Who takes part in each clash.
    for (int i = 1; i <= n; ++i) {
        TSpmProblem& p = problems[i - 1];
        p.link = 0;
        p.count = 1;
        const int u0 = lessonUnitOfPlacement(p.placement);
        if (u0 == 0)
            continue;
        const int slot = slotOf(p);
        ForEachRingUnit(m_plan, static_cast<std::size_t>(u0), [&](std::size_t u) {
            // Without a match the lookup gives 0, for which unit() returns null, so no separate
            // test is needed.
            if (const TSpmUnit* own = unit(findPlacementOfCoupling(u, slot)))
                classEntriesOf(*own, p.ownClasses);
            const TEinheit& e = *m_plan.unit(u);
            if (isPseudoClass(m_plan, e.Klasse))
                return;
            const std::int16_t v = slots::classEntryValue(m_plan, e.Klasse, static_cast<std::size_t>(slot));
            if (v <= 0 || isPseudoUnit(m_plan, static_cast<std::size_t>(v)))
                return;
            addRingToSet(static_cast<std::size_t>(v), p.occupantUnits);
            if (const TSpmUnit* occ = unit(findPlacementOfCoupling(static_cast<std::size_t>(v), slot))) {
                if (occ->flags & kSpmClassGroupRef) {
                    std::set<int> entries;
                    // Of an occupant's class group only the entries standing for this very class
                    // matter; the other classes of the group are not part of the clash.
                    classEntriesOf(*occ, entries);
                    for (const int en : entries)
                        if (classNames[en - 1].plan == e.Klasse)
                            p.occupantClasses.insert(en);
                } else if (occ->klasse != 0) {
                    p.occupantClasses.insert(occ->klasse);
                }
            }
        });
        // The search runs upwards, so a link always leads to the first problem of its kind and
        // never to one that is linked itself. If problems 1, 3 and 6 are the same clash, 3 and 6
        // link to 1, whose count becomes 3.
        for (int j = 1; j < i; ++j) {
            TSpmProblem& q = problems[j - 1];
            if (lessonUnitOfPlacement(q.placement) == u0 && q.occupantUnits == p.occupantUnits) {
                p.link = j;
                ++q.count;
                break;
            }
        }
    }
    // 2. A clash at every lesson of all units involved: coupling them is possible.
    for (int i = 1; i <= n; ++i) {
        TSpmProblem& p = problems[i - 1];
        const int u0 = lessonUnitOfPlacement(p.placement);
        if (p.link != 0 || u0 == 0)
            continue;
        // Units that clash in every weekly lesson of both sides are evidently taught together: a
        // unit of 3 hours against an occupant of 3 hours with a count of 3 qualifies. With an
        // occupant of 4 hours it does not, as coupling would tie an hour that stands alone.
        bool all = m_plan.unit(static_cast<std::size_t>(u0))->Wochenstunden == p.count;
        for (const int o : p.occupantUnits)
            all = all && m_plan.unit(static_cast<std::size_t>(o))->Wochenstunden == p.count;
        if (!all)
            continue;
        p.flags |= kSpmCouplingPossible;
        for (TSpmProblem& q : problems)
            if (q.link == i)
                q.flags |= kSpmCouplingPossible;
    }
    // The links of clashes that cannot be coupled are given up, because step 4 uses link again to
    // group problems by their class parts.
    for (TSpmProblem& p : problems)
        if (!(p.flags & kSpmCouplingPossible))
            p.link = 0;
    // 3. Different parts of one class meet: splitting the class is possible.
    for (TSpmProblem& p : problems) {
        // Splitting a class cannot help a teacher who is needed twice, and without known occupant
        // classes there is nothing to compare.
        if (p.link != 0 || (p.flags & kSpmTeacherConflict) || p.occupantClasses.empty())
            continue;
        bool common = false;
        // If the same class entry is on both sides, these pupils themselves are booked twice and
        // separate parts would still clash.
        for (const int c : p.occupantClasses)
            common = common || p.ownClasses.count(c) != 0;
        if (common)
            continue;
        // Each occupant class must belong to a split group that also contains one of the unit's
        // own classes; otherwise the two sides are not parts of one class.
        bool parts = true;
        for (const int c : p.occupantClasses) {
            const int split = findClassSplit(c);
            bool own = false;
            if (split != 0)
                for (const int e : classSplits[split - 1].entries)
                    own = own || p.ownClasses.count(e) != 0;
            parts = parts && own;
        }
        if (parts)
            p.flags |= kSpmSplitPossible;
    }
    // 4. Splitting is recommended when the same parts meet often and in several units.
    const auto splitOnly = [](const TSpmProblem& p) {
        // Tests link as well, so a problem already gathered under an earlier one is not counted
        // again as the head of its own group.
        return p.link == 0 && (p.flags & kSpmSplitPossible) && !(p.flags & kSpmCouplingPossible);
    };
    for (int j = 1; j <= n; ++j) {
        TSpmProblem& pj = problems[j - 1];
        if (!splitOnly(pj))
            continue;
        const int uj = lessonUnitOfPlacement(pj.placement);
        pj.ringUnits.clear();
        int rings = 0;
        // Counts how many separate rings are involved. A later unit already in ringUnits belongs
        // to a ring that was counted and adds nothing.
        if (uj != 0) {
            addRingToSet(static_cast<std::size_t>(uj), pj.ringUnits);
            rings = 1;
        }
        int members = 1;
        for (int a = j + 1; a <= n; ++a) {
            TSpmProblem& pa = problems[a - 1];
            if (!splitOnly(pa) || pa.ownClasses != pj.ownClasses)
                continue;
            pa.link = j;
            ++members;
            const int ua = lessonUnitOfPlacement(pa.placement);
            if (ua != 0 && pj.ringUnits.count(ua) == 0) {
                addRingToSet(static_cast<std::size_t>(ua), pj.ringUnits);
                ++rings;
            }
        }
        // Three clashes from two different rings lead to a split. Three from one ring, or two from
        // two rings, do not: that is too little to divide a whole class for.
        if (members > 2 && rings > 1) {
            pj.flags |= kSpmSplitRecommended;
            for (TSpmProblem& q : problems)
                if (q.link == j)
                    q.flags |= kSpmSplitRecommended;
        }
    }
    // 5. Coupling.
    for (int i = 1; i <= n; ++i) {
        TSpmProblem& p = problems[i - 1];
        if (p.link != 0 || !(p.flags & kSpmCouplingPossible) || (p.flags & kSpmResolved))
            continue;
        coupleAtProblem(i);
        p.flags |= kSpmResolved;
        // The linked problems are marked along with it because coupleAtProblem handles their slots
        // too.
        for (TSpmProblem& q : problems)
            if (q.link == i)
                q.flags |= kSpmResolved;
    }
    // 6. Splitting.
    for (int j = 1; j <= n; ++j) {
        TSpmProblem& pj = problems[j - 1];
        if (pj.link != 0 || !(pj.flags & kSpmSplitRecommended) || (pj.flags & kSpmTeacherConflict) ||
            (pj.flags & kSpmResolved))
            continue;
        // The head takes over the occupant classes of its linked problems, so that the splits of
        // the whole group are known before the first is made.
        for (const TSpmProblem& q : problems)
            if (q.link == j)
                pj.occupantClasses.insert(q.occupantClasses.begin(), q.occupantClasses.end());
        std::set<int> splits;
        bool all = true;
        // All groups needed must still be unsplit. If one is missing or done already, none is
        // split for this problem, and its clash is left to the next step.
        for (const int c : pj.occupantClasses) {
            const int s = findClassSplit(c);
            if (s == 0 || classSplits[s - 1].baseClass == 0)
                all = false;
            else
                splits.insert(s);
        }
        if (!all || splits.empty())
            continue;
        for (const int s : splits)
            splitClassIntoParts(s);
        // Tries every open problem, not only those of this group, because a split can also clear
        // the way for others of the same class.
        for (int q = 1; q <= n; ++q)
            if (!(problems[q - 1].flags & kSpmResolved) && retryPlacement(problems[q - 1].placement))
                problems[q - 1].flags |= kSpmResolved;
    }
    // 7. Pseudo units for the class clashes that are left.
    for (TSpmProblem& p : problems) {
        if ((p.flags & kSpmResolved) || (p.flags & kSpmTeacherConflict))
            continue;
        const int u0 = lessonUnitOfPlacement(p.placement);
        if (u0 == 0)
            continue;
        // The whole ring is marked, as the class test is made for each of its units. Marked units
        // pass that test while the teacher test stays in force, which is why problems with a
        // teacher clash are left out above.
        ForEachRingUnit(m_plan, static_cast<std::size_t>(u0), [&](std::size_t w) { m_plan.unit(w)->Flags |= 0x80; });
        if (retryPlacement(p.placement))
            p.flags |= kSpmResolved;
    }
}

// Lists what resolveProblems left open: a line for the lesson with the kind of clash and what the
// user can do, then an indented line per class with the unit that holds the time now. Those class
// lines come from ownClasses, which resolveProblems fills, so it has to run first.
std::vector<std::string> SpmImport::reportProblems() const
{
    std::vector<std::string> lines;
    for (const TSpmProblem& p : problems) {
        if (p.flags & kSpmResolved)
            continue;
        const TSpmPlacement& pl = placements[p.placement - 1];
        const TSpmUnit& u = *unit(pl.unit);
        std::string line = FormatSlotLabel(m_plan, static_cast<std::size_t>(pl.slot)) + "  " + u.id;
        // The same number indexes either the class groups or the class names, depending on the
        // flag; reading it without the flag would give an unrelated name.
        if (u.klasse != 0)
            line += "  " + ((u.flags & kSpmClassGroupRef) ? classGroups[u.klasse - 1].name : classNames[u.klasse - 1].name);
        if (u.teacher != 0)
            line += "  " + teacherNames[u.teacher - 1].name;
        if (u.subject != 0)
            line += "  " + subjectNames[u.subject - 1].name;
        if (p.flags & kSpmTeacherConflict)
            line += "  Lehrerkonflikt";
        if (p.flags & kSpmClassConflict)
            line += "  Klassenkonflikt";
        if (p.flags & kSpmCouplingPossible)
            line += "  Koppeln m\xF6glich";
        if (p.flags & kSpmSplitPossible)
            line += "  Splitten m\xF6glich";
        if (p.flags & kSpmSplitRecommended)
            line += " und empfohlen";
        // What the user can do with the lesson the import could not place.
        line += ". Die Stunde ist nicht gesetzt; sie nach dem Einlesen im Plan setzen";
        if (p.flags & kSpmCouplingPossible)
            line += " oder die Einheiten zu dieser Zeit koppeln";
        if (p.flags & kSpmSplitPossible)
            line += " oder die Klasse teilen";
        // Ends the sentence begun above, with the advice on the double booking when a teacher
        // clash is involved and with the full stop alone otherwise.
        lines.push_back(line + (p.flags & kSpmTeacherConflict ? " oder die Doppelbelegung der Lehrkraft in den SPM-Daten aufl\xF6sen."
                                                              : "."));
        for (const int c : p.ownClasses) {
            const TSpmName& name = classNames[c - 1];
            lines.push_back("      " + name.name + "  " +
                            FormatUnitFixedWidth(m_plan, slots::classEntryValue(m_plan, static_cast<std::size_t>(name.plan),
                                                                                static_cast<std::size_t>(pl.slot))));
        }
    }
    return lines;
}

} // namespace korva::exchange
