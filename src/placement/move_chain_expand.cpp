// How a move chain grows: the first node of a search, and one link placed at one slot, which
// makes every lesson and displaceable special hour in the way a new link (or a displaced
// special entry) of a child node, with the bookkeeping of gaps in class plans.

#include "placement/move_chain_search.h"

#include "plandata/coupling_rings.h"
#include "plandata/plan_entries.h"
#include "plandata/program_state.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/slot_access.h"
#include "plandata/supervision_duties.h"
#include "plandata/tdaten2.h"
#include "plandata/teacher_day.h"
#include "plandata/unit_counts.h"
#include "plandata/week_distribution.h"
#include "plandata/week_grid.h"

#include <algorithm>
#include <cstdlib>

namespace korva {

namespace {

std::size_t expandedUnitOf(std::int64_t u) { return u > 0 ? static_cast<std::size_t>(u) : 0; }

bool expandedNoBreakFlag(const tdaten2& plan, std::size_t unit)
{
    const TEinheit* e = plan.unit(unit);
    return e && (e->Setzflags & 2) != 0;
}


// False means the list is full. The steps that build a child then give it up, since a gap that is
// not recorded would be forgotten and the chain could end with a hole in the class plan.
bool addGap(std::size_t klasse, std::size_t s, TKettenknoten& node)
{
    if (node.gapCount >= kChainMaxGaps)
        return false;
    node.gaps[++node.gapCount] = {static_cast<std::int16_t>(klasse), static_cast<std::uint8_t>(s)};
    return true;
}

// The child being built in one step, with what "new in this step" means.
struct Step {
    const tdaten2& plan;
    TKettenknoten& child;
    std::size_t oldLinks;
    std::size_t movingUnit; // U, whose coupling takes the slots
    std::size_t slot;       // o

    // The lesson at the slot is already a link of this step. Judged by slot as well as by
    // coupling: two single lessons of one unit under a double are two links, or one of them
    // would be lost.
    bool isNew(int cell, std::size_t s) const
    {
        if (cell <= 0)
            return false;
        // Example: a link of unit 7 from slot 12 with partner slot 13 makes cell 7 at slot 13
        // known; without the partner, slot 13 gives a second link.
        for (std::size_t k = oldLinks + 1; k <= child.links; ++k) {
            const TKettenglied& link = child.link[k];
            if ((link.from == s || link.from2 == s) && AreInSameCoupling(plan, expandedUnitOf(link.unit), expandedUnitOf(cell)))
                return true;
        }
        return false;
    }

    // The order matters: a class of the moving coupling and a gap already open are passed first,
    // because CheckGapAtSlot may write a new gap into the child. The result is false only when the
    // gap list is full.
    bool accountedFor(std::size_t klasse, std::size_t s) const
    {
        return DoesRingContainClass(plan, klasse, movingUnit) || IsOpenGap(klasse, s, child) ||
               CheckGapAtSlot(plan, klasse, s, child);
    }

    // Turns what stands in one cell into part of the child: a lesson becomes an open link, a
    // displaceable special hour in a teacher's cell (kind 2) a special entry. A special hour in a
    // class cell (kind 1) adds nothing. False means the child must be dropped; it may then be half
    // built.
    bool addDisplaced(std::size_t owner, int kind, std::size_t s, int cell)
    {
        const TVerschiebeParameter& p = moveChainSearch().Verschiebeparameter;
        if (cell > 0) {
            // A coupled lesson is met again in the cells of its other classes and teachers, but
            // must become one link.
            if (isNew(cell, s))
                return true;
            if (std::size_t{child.links} + 1 > std::clamp<std::size_t>(p.MaxStufen, 1, kChainMaxLinks))
                return false;
            TKettenglied& link = child.link[++child.links];
            link = {static_cast<std::uint8_t>(s), 0, 0, 0, cell};
            const auto u = static_cast<std::size_t>(cell);
            // The plan still shows the lesson at its old place here, so a first entry is graded as
            // it was before this step.
            AddAffectedUnit(plan, child, u);
            std::size_t partner = 0;
            const bool noBreak = expandedNoBreakFlag(plan, u);
            if (IsDoubleAtSlot(plan, u, s, noBreak)) {
                partner = static_cast<std::size_t>(std::max(FindDoubleLessonPartnerSlot(plan, u, s, noBreak), 0));
                if (partner != 0) {
                    if (IsSlotUsedByRelatedLink(plan, child, u, partner))
                        return false;
                    link.from2 = static_cast<std::uint8_t>(partner);
                    // The earlier hour is kept in from: a lesson pushed out at period 4 whose
                    // partner lies in period 3 is stored as starting in period 3.
                    if (plan.SlotStunde[partner] < plan.SlotStunde[s])
                        std::swap(link.from, link.from2);
                }
            }
            if (!p.LueckenErlaubt) {
                bool ok = true;
                ForEachRingUnit(plan, u, [&](std::size_t r) {
                    const std::size_t k = plan.unit(r)->Klasse;
                    // Each ring unit overwrites ok, so the walk has to end at the first false; a
                    // later class would otherwise hide it.
                    ok = accountedFor(k, s) && (partner == 0 || accountedFor(k, partner));
                    return ok;
                });
                if (!ok)
                    return false;
            }
            return true;
        }
        if (cell < 0 && kind == 2 && IsDisplaceableSpecialHour(cell)) {
            if (child.specialCount >= kChainMaxSpecials)
                return false;
            TKettenSonderEintrag& sp = child.specials[++child.specialCount];
            sp = TKettenSonderEintrag{};
            sp.cell = cell;
            sp.teacher = static_cast<std::int16_t>(owner);
            sp.slot = static_cast<std::uint8_t>(s);
            sp.kind = kChainSpecialTeacher;
            // Rooms, room occupation and a supervision duty are copied now, while the plan still
            // carries the special hour.
            sp.room = static_cast<std::int16_t>(GetTeacherRoom(plan, owner, s, 1));
            if (const TRaumliste* rooms = slots::teacherRooms(plan, owner, s))
                sp.rooms = *rooms;
            if (sp.room > 0)
                if (const TRaumbelegung* occ = slots::roomOccupation(plan, static_cast<std::size_t>(sp.room), s))
                    sp.occupation = *occ;
            if (const std::size_t duty = FindTeacherSupervision(plan, owner, s, kAufsichtIn)) {
                sp.kind |= kChainSpecialDuty;
                sp.duty = static_cast<std::int16_t>(duty);
            }
        }
        return true;
    }
};

bool classHasLessonAt(const tdaten2& plan, std::size_t klasse, std::size_t s)
{
    return slots::classEntryValue(plan, klasse, s) >= 1;
}

} // namespace

bool IsDisplaceableSpecialHour(int cell)
{
    // Codes below the special hours (such as the kept-free start slot) are never displaced.
    return cell < 0 && -cell <= static_cast<int>(kMaxSonderstunden) &&
           IsSetMember(static_cast<std::size_t>(-cell) + 1, moveChainSearch().Verschiebeparameter.VerschiebbareSonderstunden);
}

// A free cell counts as displaceable, so callers need not test for it first. Lessons in blocks of
// 3 or more never are; a block of 2 needs AuchDoppel, and a Blockgroesse of 0 counts as 1.
bool IsDisplaceable(const tdaten2& plan, int cell)
{
    if (cell == 0)
        return true;
    if (cell < 0)
        return IsDisplaceableSpecialHour(cell);
    const TEinheit* e = plan.unit(static_cast<std::size_t>(cell));
    if (!e)
        return false;
    const int block = std::max<int>(1, e->Blockgroesse);
    return (block == 1 || (block == 2 && moveChainSearch().Verschiebeparameter.AuchDoppel)) &&
           IsSetMember(e->Klasse, moveChainSearch().Verschiebeparameter.ErlaubteKlassen) && !(e->Flags & 0x80);
}

// Asks whether taking the class's lesson out of the slot leaves a hole in its day, and records the
// hole. True covers both no hole and a recorded one; false means the list was full. Before
// Kernstundengrenze an emptied hour is a hole whatever surrounds it; from there on it needs a
// lesson both earlier and later that day. With the limit at 6 and lessons in periods 5 to 7,
// taking out 6 leaves a hole, taking out 7 does not.
bool CheckGapAtSlot(const tdaten2& plan, std::size_t klasse, std::size_t s, TKettenknoten& node)
{
    if (s == 0 || !classHasLessonAt(plan, klasse, s) || TestClassHalfDayFlag(plan, klasse, s) ||
        IsOpenGap(klasse, s, node))
        return true;
    if (plan.SlotStunde[s] < programState().Kernstundengrenze)
        return addGap(klasse, s, node);
    const std::size_t day = plan.SlotTag[s];
    const std::size_t period = plan.SlotStunde[s];
    bool later = false, earlier = false;
    for (std::size_t h = period + 1; h <= kMaxStunden && !later; ++h)
        if (const std::size_t t = plan.slotAt(day, h))
            later = classHasLessonAt(plan, klasse, t);
    for (std::size_t h = period - 1; h >= 1 && !earlier; --h)
        if (const std::size_t t = plan.slotAt(day, h))
            earlier = classHasLessonAt(plan, klasse, t);
    return later && earlier ? addGap(klasse, s, node) : true;
}

void RemoveChainGap(std::size_t klasse, std::size_t s, TKettenknoten& node)
{
    for (std::size_t g = 1; g <= node.gapCount; ++g)
        if (node.gaps[g].klasse == static_cast<std::int16_t>(klasse) && node.gaps[g].slot == s) {
            node.gaps[g] = node.gaps[node.gapCount];
            --node.gapCount;
            return;
        }
}

bool IsOpenGap(std::size_t klasse, std::size_t s, const TKettenknoten& node)
{
    for (std::size_t g = 1; g <= node.gapCount; ++g)
        if (node.gaps[g].klasse == static_cast<std::int16_t>(klasse) && node.gaps[g].slot == s)
            return true;
    return false;
}

// Gives the slot of the next period of the same day, or 0 if the two cannot form a double: the day
// ends, the kinds of hour differ or, with noBreak, a break lies between. The test against
// kMaxStunden comes before period + 1 is used as an index.
std::size_t GetDoubleSecondSlot(const tdaten2& plan, std::size_t s, bool noBreak)
{
    if (!plan.isValidSlot(s))
        return 0;
    const std::size_t day = plan.SlotTag[s];
    const std::size_t period = plan.SlotStunde[s];
    if (period >= kMaxStunden)
        return 0;
    const std::size_t next = plan.slotAt(day, period + 1);
    if (next == 0 || plan.Stundenart[day][period] != plan.Stundenart[day][period + 1])
        return 0;
    if (noBreak && HasMainGridBreakBetween(plan, day, static_cast<int>(period), static_cast<int>(period + 1)))
        return 0;
    return next;
}

bool IsDoubleAtSlot(const tdaten2& plan, std::size_t unit, std::size_t s, bool noBreak)
{
    const TEinheit* e = plan.unit(unit);
    if (s == 0 || !e)
        return false;
    if (e->Blockgroesse == 2)
        return true;
    // Without a block of 2, lessons count as a double only if the number of doubles is fixed and
    // not 0, bit 8 of Setzflags is clear, AuchDoppel is on and a partner slot is found.
    return e->MinDoppelstunden == e->MaxDoppelstunden && e->MinDoppelstunden != 0 && !(e->Setzflags & 8) &&
           moveChainSearch().Verschiebeparameter.AuchDoppel && FindDoubleLessonPartnerSlot(plan, unit, s, noBreak) > 0;
}

bool NeedsDoublePeriod(const tdaten2& plan, std::size_t unit)
{
    const TEinheit* e = plan.unit(unit);
    if (!e)
        return false;
    if (e->Blockgroesse == 2)
        return true;
    if (std::max<int>(1, e->Blockgroesse) != 1 || (e->Setzflags & 8))
        return false;
    UnitDistributionStats st;
    CollectUnitDistributionStats(plan, unit, st, programState().Settings);
    const int open = st.hours - st.lessonCount;
    // The left side is the number of singles the unit may have, the right side the singles already
    // placed. With 5 hours and MinDoppelstunden 2, one double and one single placed give 1 <= 1,
    // so the 2 open hours go in together. With 4 hours, MinDoppelstunden 1 and that double placed,
    // 2 <= 0 fails and a single lesson is placed.
    return open > 0 && open % 2 == 0 &&
           st.hours - 2 * e->MinDoppelstunden <= st.lessonCount - 2 * st.daysWithRepeats;
}

void InitMoveChainRoot(tdaten2& plan, std::int32_t i, std::size_t unit, std::size_t from, std::size_t from2,
                       std::size_t target)
{
    if (i < 1 || i > moveChainSearch().KnotenZahl || !plan.unit(unit))
        return;
    TKettenknoten& root = moveChainSearch().Kettenknoten[static_cast<std::size_t>(i)];
    const std::int32_t serial = root.serial;
    root = TKettenknoten{};
    root.serial = serial;
    root.links = 1;
    root.link[1] = {static_cast<std::uint8_t>(from), 0, static_cast<std::uint8_t>(from2), 0,
                    static_cast<std::int32_t>(unit)};
    AddAffectedUnit(plan, root, unit);
    // The result is not used: the root is the starting point and stays even if its rating fails.
    RateChainNode(plan, root, 0, 0);
    if (!moveChainSearch().Verschiebeparameter.LueckenErlaubt)
        ForEachRingUnit(plan, unit, [&](std::size_t r) {
            CheckGapAtSlot(plan, plan.unit(r)->Klasse, from, root);
            if (from2 != 0)
                CheckGapAtSlot(plan, plan.unit(r)->Klasse, from2, root);
        });
    if (target != 0 && target != from) {
        // With a fixed target, the child at that slot replaces the root, so the first link is
        // tried nowhere else. The copy lets applying and reverting see the same node while the
        // store changes. ExpandChainAtSlot reads plan cells, so the chain must be applied before
        // it and reverted after it.
        const TKettenknoten start = root;
        ApplyChainForExpansion(plan, start);
        ExpandChainAtSlot(plan, start, target);
        RevertChainExpansion(plan, start);
        RemoveChainNode(i);
    }
}

// Builds the child that places the next open link at slot o. The plan must already carry the
// node's chain, as the displaced lessons are read from its cells. A refusal returns with nothing
// queued; the half-built child is overwritten by the next one.
void ExpandChainAtSlot(tdaten2& plan, const TKettenknoten& node, std::size_t o)
{
    const TVerschiebeParameter& p = moveChainSearch().Verschiebeparameter;
    if (node.placed >= node.links || !plan.isValidSlot(o))
        return;
    static TKettenknoten child; // large; the search is single-threaded and never re-enters here
    child = node;
    const std::size_t m = std::size_t{node.placed} + 1;
    child.placed = static_cast<std::uint8_t>(m);
    TKettenglied& link = child.link[m];
    link.to = static_cast<std::uint8_t>(o);
    link.to2 = 0;
    const std::size_t oldLinks = child.links;
    const std::size_t oldSpecials = child.specialCount;
    const std::size_t U = expandedUnitOf(link.unit);
    const TEinheit* ue = plan.unit(U);
    if (!ue)
        return;
    const std::size_t f = link.from;
    const bool noBreak = expandedNoBreakFlag(plan, U);
    std::size_t t = 0;
    // A second slot is sought for a block of 2, for a link that left a double, and for an unplaced
    // unit whose open hours must be doubles.
    if (ue->Blockgroesse == 2 || link.from2 != 0 || (f == 0 && NeedsDoublePeriod(plan, U))) {
        t = GetDoubleSecondSlot(plan, o, noBreak);
        link.to2 = static_cast<std::uint8_t>(t);
    }
    if (IsChainMoveBanned(plan, U, f, o) || (t != 0 && IsChainMoveBanned(plan, U, link.from2, t)))
        return;
    // With two lessons placed and Folgetage 3, the slot may not lie on a day next to one the chain
    // has already given this coupling: after day 2, days 1 and 3 are refused.
    if (ue->Folgetage == 3 && CountUnitPlacements(plan, U) == 2)
        for (std::size_t k = 1; k < m; ++k) {
            const TKettenglied& earlier = child.link[k];
            if (earlier.to != 0 && AreInSameCoupling(plan, expandedUnitOf(earlier.unit), U) &&
                std::abs(int{plan.SlotTag[o]} - int{plan.SlotTag[earlier.to]}) == 1)
                return;
        }

    Step step{plan, child, oldLinks, U, o};
    const bool gapsTracked = !p.LueckenErlaubt;
    bool ok = true;
    ForEachRingUnit(plan, U, [&](std::size_t r) {
        const std::size_t c = plan.unit(r)->Klasse;
        const std::size_t l = plan.unit(r)->Lehrer;
        const int x = slots::classEntryValue(plan, c, o);
        const int y = t ? slots::classEntryValue(plan, c, t) : 0;
        // The coupling cannot push itself out, so a slot that already holds one of its lessons
        // ends the attempt.
        if ((x > 0 && AreInSameCoupling(plan, expandedUnitOf(x), r)) || (t && y > 0 && AreInSameCoupling(plan, expandedUnitOf(y), r)))
            return ok = false;
        if (!step.isNew(x, o) && !IsDisplaceable(plan, x))
            return ok = false;
        if (x != 0 && !step.addDisplaced(c, 1, o, x))
            return ok = false;
        if (x == 0 && gapsTracked)
            RemoveChainGap(c, o, child);
        if (t) {
            const bool partOfX = x > 0 && y > 0 && AreInSameCoupling(plan, expandedUnitOf(y), expandedUnitOf(x));
            if (!step.isNew(y, t) && !IsDisplaceable(plan, y))
                return ok = false;
            // The target pass looks at the second hour only for a double that moves; a double
            // placed anew must not push aside what is fixed there either.
            if (IsClassLessonFixed(plan, c, t) || IsTeacherLessonFixed(plan, l, t) || HasClassPseudoFlagAtSlot(plan, c, t))
                return ok = false;
            if (y == 0 && gapsTracked)
                RemoveChainGap(c, t, child);
            // If x and y are one double, the link made for x already covers this slot as its
            // partner; a separate link would move the second hour twice.
            if (y > 0 && !(partOfX && IsDoubleAtSlot(plan, expandedUnitOf(y), t, expandedNoBreakFlag(plan, expandedUnitOf(y)))) &&
                !step.addDisplaced(c, 1, t, y))
                return ok = false;
        }
        const bool late = plan.SlotStunde[o] >= programState().Kernstundengrenze || (t && plan.SlotStunde[t] >= programState().Kernstundengrenze);
        if (gapsTracked && late && !TestClassHalfDayFlag(plan, c, o)) {
            // The class's day must stay without holes around the lesson's new place.
            const std::size_t day = plan.SlotTag[o];
            const std::size_t period = plan.SlotStunde[o];
            std::size_t before = 0, after = 0;
            for (std::size_t h = period - 1; h >= 1 && before == 0; --h)
                if (const std::size_t s = plan.slotAt(day, h); s && s != t && classHasLessonAt(plan, c, s))
                    before = h;
            for (std::size_t h = period + 1; h <= kMaxStunden && after == 0; ++h)
                if (const std::size_t s = plan.slotAt(day, h); s && s != t && classHasLessonAt(plan, c, s))
                    after = h;
            // The hours between the nearest lessons and the new place become gaps the chain has to
            // fill: with a lesson in period 4, none later and the new place in period 7, these are
            // 5 and 6. On a day without another lesson nothing is added.
            const std::size_t low = before != 0 ? before : period;
            const std::size_t high = after != 0 ? after : period;
            if (before != 0 || after != 0)
                for (std::size_t h = low + 1; h < high; ++h) {
                    const std::size_t s = plan.slotAt(day, h);
                    if (s == 0 || s == o || s == t || IsOpenGap(c, s, child))
                        continue;
                    if (!addGap(c, s, child))
                        return ok = false;
                }
        }
        const int xt = slots::teacherEntryValue(plan, l, o);
        const int yt = t ? slots::teacherEntryValue(plan, l, t) : 0;
        // A teacher may stand in several ring units. Since isNew knows lessons only, a special
        // hour recorded earlier in this step is looked up here so that it is not entered twice.
        bool leftAlone = false;
        if (IsDisplaceableSpecialHour(xt))
            for (std::size_t i = oldSpecials + 1; i <= child.specialCount && !leftAlone; ++i)
                leftAlone = child.specials[i].teacher == static_cast<std::int16_t>(l) && child.specials[i].slot == o;
        if (!leftAlone) {
            if (!step.isNew(xt, o) && !IsDisplaceable(plan, xt))
                return ok = false;
            if (xt != 0 && !step.addDisplaced(l, 2, o, xt))
                return ok = false;
        }
        if (t) {
            if (!step.isNew(yt, t) && !IsDisplaceable(plan, yt))
                return ok = false;
            if (!leftAlone && yt != 0 && !step.addDisplaced(l, 2, t, yt))
                return ok = false;
        }
        return true;
    });
    if (!ok)
        return;
    if (RateChainNode(plan, child, oldLinks, oldSpecials)) {
        // Dropped children use up no number, so serials follow the order of queuing.
        child.serial = ++moveChainSearch().KnotenNummer;
        EnqueueChainNode(child);
    }
}

} // namespace korva
