// The cost of a node of the move-chain search: how the teachers' plans and the week
// distribution of the units get worse, how long the chain is and how many links still lack a
// slot. Only the teachers and units a step touches are rated, on plan cells written directly.

#include "placement/move_chain_journal.h"
#include "placement/move_chain_search.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_texts.h"
#include "plandata/plan_entries.h"
#include "plandata/slot_access.h"
#include "plandata/program_settings.h"
#include "plandata/tdaten2.h"
#include "plandata/teacher_evaluation.h"
#include "plandata/week_distribution.h"

#include <algorithm>

namespace korva {

namespace {

// Unit numbers in the records are signed; a negative one becomes 0, because the plain cast would
// turn it into a huge index.
std::size_t ratedUnitOf(std::int32_t u) { return static_cast<std::size_t>(std::max(u, 0)); }

// The set of classes and of teachers of a unit's coupling ring.
void ringMembers(const tdaten2& plan, std::size_t unit, TAuswahlMenge& classes, TAuswahlMenge& teachers)
{
    ClearSet(classes);
    ClearSet(teachers);
    ForEachRingUnit(plan, unit, [&](std::size_t r) {
        IncludeSetMember(plan.unit(r)->Klasse, classes);
        IncludeSetMember(plan.unit(r)->Lehrer, teachers);
    });
}

} // namespace

// Packs a unit's week grade and its warning bits into one number, which RateChainNode compares
// before and after a step. The grade is held to 0..4 so that it fits the three low bits read there
// with a mask of 7. A missing unit gives 0.
std::int16_t GradeUnitForChain(const tdaten2& plan, std::size_t unit)
{
    const TEinheit* e = plan.unit(unit);
    if (!e)
        return 0;
    const UnitDistributionGrade g = GradeUnitWeekDistribution(plan, unit, true, programState().Settings);
    auto flags = static_cast<std::int16_t>(std::clamp(g.grade, 0, 4));
    // Too few doubles count once all hours are placed, since open hours could still form one; too
    // many count at once. With MinDoppelstunden 1 and 4 hours, 3 placed lessons without a repeat
    // raise nothing yet.
    const bool complete = g.hours > 0 && g.lessonCount >= g.hours;
    if ((complete && g.daysWithRepeats < e->MinDoppelstunden) || g.daysWithRepeats > e->MaxDoppelstunden)
        flags |= kChainWrongDoubles;
    if (g.neighbourDays && complete && e->Folgetage > 0)
        flags |= kChainNeighbourDays;
    if (g.longAfternoon)
        flags |= kChainAfterAfternoon;
    return flags;
}

// The list runs from 1 and holds up to 20 distinct teachers. A teacher found in several ring units
// is entered with the first of them, so the class text and the unit belong to that one.
void SplitCouplingTeachers(const tdaten2& plan, std::size_t unit, tzerl& list)
{
    list = tzerl{};
    ForEachRingUnit(plan, unit, [&](std::size_t r) {
        const auto t = static_cast<std::int16_t>(plan.unit(r)->Lehrer);
        for (std::size_t i = 1; i <= list.count; ++i)
            if (list.teacher[i] == t)
                return true;
        if (list.count < 20) {
            ++list.count;
            list.teacher[list.count] = t;
            list.classes[list.count] = FormatUnitClasses(plan, static_cast<int>(r));
            list.unit[list.count] = static_cast<std::int32_t>(r);
        }
        return true;
    });
}

// Returns the 1-based index of the coupling's entry, or 0 when the list is full or the unit does
// not exist. The grade taken at the first entry stays the reference, so a coupling must be entered
// before its lessons move.
std::size_t AddAffectedUnit(const tdaten2& plan, TKettenknoten& node, std::size_t unit)
{
    for (std::size_t i = 1; i <= node.unitCount; ++i)
        if (AreInSameCoupling(plan, ratedUnitOf(node.units[i].unit), unit))
            return i;
    if (node.unitCount >= kChainMaxUnits || !plan.unit(unit))
        return 0;
    // Counted without the class texts of SplitCouplingTeachers: this runs for every child.
    TAuswahlMenge teachers{};
    std::int16_t teacherCount = 0;
    ForEachRingUnit(plan, unit, [&](std::size_t r) {
        const std::size_t t = plan.unit(r)->Lehrer;
        if (!IsSetMember(t, teachers) && teacherCount < 20) {
            IncludeSetMember(t, teachers);
            ++teacherCount;
        }
    });
    const std::int16_t flags = GradeUnitForChain(plan, unit);
    node.units[++node.unitCount] = {static_cast<std::int32_t>(unit), flags, flags, teacherCount};
    return node.unitCount;
}

// For coupled units the class set and the teacher set are compared separately, so who teaches
// which class does not matter: A with 5a and B with 5b equals A with 5b and B with 5a.
bool HaveSameTeachersAndClasses(const tdaten2& plan, std::size_t u1, std::size_t u2)
{
    const TEinheit* a = plan.unit(u1);
    const TEinheit* b = plan.unit(u2);
    if (!a || !b)
        return false;
    if (a->Kopplung == 0 && b->Kopplung == 0)
        return a->Klasse == b->Klasse && a->Lehrer == b->Lehrer;
    TAuswahlMenge ca, ta, cb, tb;
    ringMembers(plan, u1, ca, ta);
    ringMembers(plan, u2, cb, tb);
    return ca == cb && ta == tb;
}

// Rates the step that took the node from oldLinks and oldSpecials to its present counts. The plan
// must already carry the earlier links; this step's cells are written through the journal and
// rolled back before the return. False means the node is to be dropped: the teacher list was full,
// and then no cost is computed, or a hard rule on doubles or neighbouring days is broken.
bool RateChainNode(tdaten2& plan, TKettenknoten& node, std::size_t oldLinks, std::size_t oldSpecials)
{
    const TVerschiebeParameter& p = moveChainSearch().Verschiebeparameter;
    const auto maxLinks = static_cast<std::uint8_t>(std::clamp<int>(p.MaxStufen, 1, kChainMaxLinks));
    chain_journal::Journal& journal = chain_journal::current();
    const std::size_t mark = journal.mark();
    TAuswahlMenge rated{};
    bool ok = true;
    auto rateTeacher = [&](std::size_t teacher) {
        if (teacher == 0 || IsSetMember(teacher, rated))
            return;
        IncludeSetMember(teacher, rated);
        std::size_t i = 1;
        while (i <= node.teacherCount && node.teachers[i].teacher != static_cast<std::int32_t>(teacher))
            ++i;
        if (i > node.teacherCount) {
            if (node.teacherCount >= kChainMaxTeachers) {
                ok = false;
                return;
            }
            node.teachers[++node.teacherCount].teacher = static_cast<std::int32_t>(teacher);
        }
        // Teachers this step does not touch keep the rating copied from the parent node, so the
        // evaluation runs for the touched ones alone.
        node.teachers[i].rating = EvaluateTeacherPlan(plan, teacher, programState().Settings);
    };
    auto rateRing = [&](std::size_t unit) {
        ForEachRingUnit(plan, unit, [&](std::size_t r) { rateTeacher(plan.unit(r)->Lehrer); });
    };

    if (node.placed >= 1) {
        // The plan as the child sees it: what this step displaced is lifted, the new link stands.
        for (std::size_t k = oldLinks + 1; k <= node.links; ++k) {
            const TKettenglied& link = node.link[k];
            ForEachRingUnit(plan, ratedUnitOf(link.unit), [&](std::size_t r) {
                const TEinheit& e = *plan.unit(r);
                for (const std::size_t s : {std::size_t{link.from}, std::size_t{link.from2}}) {
                    if (s == 0)
                        continue;
                    std::int16_t* te = slots::teacherEntry(plan, e.Lehrer, s);
                    // A cell is cleared only while it still holds a lesson of this coupling;
                    // another lesson or a special hour there stays.
                    if (te && *te > 0 && AreInSameCoupling(plan, static_cast<std::size_t>(*te), r))
                        journal.set(te, 0);
                    std::int16_t* ce = slots::classEntry(plan, e.Klasse, s);
                    if (ce && *ce > 0 && AreInSameCoupling(plan, static_cast<std::size_t>(*ce), r))
                        journal.set(ce, 0);
                }
            });
        }
        // These cells are cleared without looking at their content, so this must come before the
        // new link is written, which can take the same teacher cells and would be wiped out.
        for (std::size_t i = oldSpecials + 1; i <= node.specialCount; ++i)
            journal.set(slots::teacherEntry(plan, static_cast<std::size_t>(node.specials[i].teacher), node.specials[i].slot), 0);
        const TKettenglied& last = node.link[node.placed];
        ForEachRingUnit(plan, ratedUnitOf(last.unit), [&](std::size_t r) {
            const TEinheit& e = *plan.unit(r);
            for (const std::size_t s : {std::size_t{last.to}, std::size_t{last.to2}}) {
                if (s == 0)
                    continue;
                journal.set(slots::teacherEntry(plan, e.Lehrer, s), r);
                journal.set(slots::classEntry(plan, e.Klasse, s), r);
            }
        });
        rateRing(ratedUnitOf(last.unit));
        if (const std::size_t a = AddAffectedUnit(plan, node, ratedUnitOf(last.unit))) {
            TKettenEinheit& au = node.units[a];
            // Only the unit just placed is graded anew; units newly displaced keep equal grades
            // and add nothing until they get a slot. The worse mark needs both conditions: with
            // VBewMin 2, a change from 2 to 3 sets it, from 1 to 2 does not.
            au.flagsAfter = GradeUnitForChain(plan, ratedUnitOf(last.unit));
            const int after = au.flagsAfter & kChainGradeMask;
            if (after > p.VBewMin && after > (au.flagsBefore & kChainGradeMask))
                au.flagsAfter |= kChainGradeWorse;
        }
    }
    for (std::size_t k = oldLinks + 1; k <= node.links; ++k)
        rateRing(ratedUnitOf(node.link[k].unit));
    // An exchange of equivalent lessons: the teacher gets the same teachers and classes back
    // at the slot the link left.
    std::int64_t exchanges = 0;
    // The comparison needs the child's cells and so runs before the rollback.
    for (std::size_t k = 1; k <= node.placed; ++k) {
        const TKettenglied& link = node.link[k];
        if (link.from == 0)
            continue;
        const TEinheit* e = plan.unit(ratedUnitOf(link.unit));
        const int there = e ? GetTeacherUnitAt(plan, e->Lehrer, link.from) : 0;
        if (there > 0 && HaveSameTeachersAndClasses(plan, static_cast<std::size_t>(there), ratedUnitOf(link.unit)))
            ++exchanges;
    }
    journal.rollback(mark);
    if (!ok)
        return false;

    std::int64_t D = 0, M = 0;
    for (std::size_t i = 1; i <= node.unitCount; ++i) {
        const TKettenEinheit& au = node.units[i];
        const int a = au.flagsAfter, b = au.flagsBefore;
        // Squares make bad grades weigh more: from 2 to 4 gives 16 - 4 = 12. With two teachers
        // that adds 24, the maximum M adds 12 once more, and without surcharges 36 * 800 / 256
        // gives a term of 112.
        const std::int64_t v = (a & 7) * (a & 7) - (b & 7) * (b & 7);
        M = std::max(M, v);
        if (a & kChainGradeWorse)
            D += 40;
        // Wrong doubles that were there before the chain cost nothing; new ones cost 40 and drop
        // the node.
        if (p.DoppelZahl && (a & kChainWrongDoubles) && !(b & kChainWrongDoubles)) {
            D += 40;
            ok = false;
        }
        if (p.ZweiTage) {
            const TEinheit* e = plan.unit(ratedUnitOf(au.unit));
            const int w = e ? e->Folgetage : 0;
            if ((a & kChainNeighbourDays) && !(b & kChainNeighbourDays)) {
                // Folgetage weighs by its square: 1 costs 4, 2 costs 16, and 3 costs 36 and drops
                // the node. Leaving neighbouring days earns the same amount back.
                D += 4 * w * w;
                if (w == 3)
                    ok = false;
            } else if ((b & kChainNeighbourDays) && !(a & kChainNeighbourDays)) {
                D -= 4 * w * w;
            }
        }
        if ((a & kChainAfterAfternoon) && !(b & kChainAfterAfternoon))
            D += 3;
        else if ((b & kChainAfterAfternoon) && !(a & kChainAfterAfternoon))
            D -= 3;
        D += au.teacherCount * v;
    }
    D += M;
    node.distributionTerm = static_cast<std::int32_t>(D * 800 / 256);

    std::int64_t T = 0, N = 0;
    for (std::size_t i = 1; i <= node.teacherCount; ++i) {
        const std::int64_t r = node.teachers[i].rating;
        const std::int64_t s = ChainStartRating(static_cast<std::size_t>(node.teachers[i].teacher));
        // This is r*r - s*s. N starts at 0, so the worst teacher counts twice while an improvement
        // counts once: leaving the surcharges below aside, a single teacher going from 20 to 30
        // gives 500 and a term of 7, from 30 to 20 gives -500 and a term of -3.
        const std::int64_t v = (r - s) * (r + s);
        T += v;
        N = std::max(N, v);
        if (r > p.LPlanGrenze && r > s)
            T += 8000;
        if (r > s + p.LPlanAend)
            T += r * p.LPlanAend;
    }
    node.teacherTerm = static_cast<std::int32_t>((T + N) * 2 / 256);

    // Open links weigh more the fewer further links the limit allows: with a limit of 5, two open
    // links give 26 in a chain of 3 (20000 / 3 / 256) and 78 in a chain of 5 (20000 / 1 / 256).
    if (node.finished())
        node.openTerm = -50;
    else
        node.openTerm = (node.links - node.placed) * 10000 / std::max(1, int{maxLinks} + 1 - node.links) / 256;

    std::int64_t cost = static_cast<std::int64_t>(node.teacherTerm) * p.LPlanGewicht +
                        static_cast<std::int64_t>(node.distributionTerm) * p.VBewGewicht +
                        static_cast<std::int64_t>(node.links) * p.KurzGewicht +
                        static_cast<std::int64_t>(node.openTerm) * p.SchnellGewicht;
    // A chain that brings an unplaced lesson into the plan keeps this bonus as it grows, because
    // its first link no longer changes.
    if (node.links >= 1 && node.link[1].from == 0 && node.link[1].to != 0)
        cost -= 200;
    // An exchange costs as much as two further links.
    cost += 2 * p.KurzGewicht * exchanges;
    node.cost = static_cast<std::int32_t>(std::clamp<std::int64_t>(cost, -2147483647, 2147483646));
    return ok;
}

} // namespace korva
