/*
 * Searches chains of lesson moves within the morning slots. The class search follows one class: a
 * lesson moves to another slot, the lesson standing there moves on, and so forth until the chain
 * returns to its start slot or ends in a free one. The teacher search moves a teacher's lesson
 * into a free slot by exchanging the lessons of the same two slots in one class after another. A
 * run starts with BeginSwapSearchRun and ComputeSwapBeforeValues, then searches, then needs
 * BuildSwapChainDetails, which the class search calls itself. Switches, found chains and stop
 * flags are shared through swapChainSearch.
 */
#include "placement/swap_chain_search.h"

#include "placement/move_chain_search.h"
#include "placement/placement_check.h"
#include "placement/placement_services.h"
#include "placement/pupil_slots.h"

#include "plandata/coupling_rings.h"
#include "plandata/groups_schools.h"
#include "plandata/lesson_forms.h"
#include "plandata/plain_message.h"
#include "plandata/placement_ratings.h"
#include "plandata/plan_entries.h"
#include "plandata/predicates.h"
#include "plandata/program_settings.h"
#include "plandata/slot_access.h"
#include "plandata/teacher_day.h"
#include "plandata/teacher_evaluation.h"
#include "plandata/time_grid_overlaps.h"
#include "plandata/week_distribution.h"

#include "platform/events.h"

#include <algorithm>

namespace korva {

SwapChainSearch& swapChainSearch()
{
    // Created at the first call and kept in the placement services, so the searches and the
    // evaluation of their chains work on the same object.
    std::shared_ptr<SwapChainSearch>& search = placementServices().swapChain;
    if (!search)
        search = std::make_shared<SwapChainSearch>();
    return *search;
}

namespace {

constexpr std::uint8_t kSetzflagP = 2;
// With this bit a unit with several periods on a day may move within that day without joining
// another of its periods.
constexpr std::uint8_t kSetzflagT = 8;

// The state of one class search: the class, the chain being built and its depth.
struct ClassSearch {
    tdaten2& plan;
    std::size_t klasse;
    // The step being filled, counted from 1; the steps below it are settled.
    std::size_t level = 0;
    bool pseudo = false;
    std::int32_t x = 0; // the allowed teacher-plan change, scaled
};

// Fetch this anew after a chain is stored: startNextSwapChain raises the count, and an older
// reference then still points to the finished chain.
TTauscheintrag& currentSwapChain() { return swapChainSearch().Tauschketten[swapChainSearch().TauschkettenZahl]; }

int teacherEntry(const tdaten2& plan, std::size_t teacher, std::size_t slot)
{
    return slots::teacherEntryValue(plan, teacher, slot);
}
int classEntry(const tdaten2& plan, std::size_t klasse, std::size_t slot)
{
    return slots::classEntryValue(plan, klasse, slot);
}

bool isPseudoClass(const tdaten2& plan, std::size_t klasse)
{
    const tkla2* k = plan.schoolClass(klasse);
    return k && (k->Klassenflags & ClassFlag::Pseudo);
}

std::size_t unitClass(const tdaten2& plan, std::size_t unit)
{
    const TEinheit* e = plan.unit(unit);
    return e ? e->Klasse : 0;
}

std::size_t unitTeacher(const tdaten2& plan, std::size_t unit)
{
    const TEinheit* e = plan.unit(unit);
    return e ? e->Lehrer : 0;
}

// Twelve tenths in whole numbers: 25 gives 30, and 7 gives 8.
std::int32_t scaledLimit() { return programState().Settings.LBmax * 12 / 10; }

// Calls visit(slot) for the morning periods of every day, day by day.
template <class Visit>
void forEachMorningSlot(const tdaten2& plan, Visit&& visit)
{
    for (std::size_t d = 1; d <= plan.TageZahl && d <= kMaxTage; ++d)
        for (std::size_t p = 1; p <= plan.Tage[d].Vormittagsende && p <= kMaxStunden; ++p) {
            // Slot 0 means that the grid has no such period. A false from visit ends the whole
            // walk, not just the day.
            const std::size_t s = plan.slotAt(d, p);
            if (s != 0 && !visit(s))
                return;
        }
}

// Distinct teachers of the ring, at most 40.
std::vector<std::size_t> ringTeachers(const tdaten2& plan, std::size_t unit)
{
    std::vector<std::size_t> out;
    ForEachRingUnit(plan, unit, [&](std::size_t u) {
        const std::size_t t = plan.unit(u)->Lehrer;
        if (t != 0 && std::find(out.begin(), out.end(), t) == out.end() && out.size() < 40)
            out.push_back(t);
    });
    return out;
}

// Goes by the teacher's cells over the whole day, not the morning alone, and counts a period of
// any unit of the same ring as one of this unit.
int unitPeriodsOfDay(const tdaten2& plan, std::size_t unit, std::size_t day)
{
    const std::size_t t = unitTeacher(plan, unit);
    int n = 0;
    for (std::size_t p = 1; p <= kMaxStunden; ++p) {
        const std::size_t s = plan.slotAt(day, p);
        const int e = s ? teacherEntry(plan, t, s) : 0;
        n += e > 0 && AreInSameCoupling(plan, static_cast<std::size_t>(e), unit);
    }
    return n;
}

int countOtherDoubleDays(const tdaten2& plan, std::size_t unit, std::size_t excludedDay)
{
    int n = 0;
    // A day counts from two periods on, whether they are adjacent or not: with 2, 1 and 2 periods
    // on days 1 to 3 and day 1 left out, the result is 1.
    for (std::size_t d = 1; d <= plan.TageZahl && d <= kMaxTage; ++d)
        n += d != excludedDay && unitPeriodsOfDay(plan, unit, d) >= 2;
    return n;
}

// Whether the moved period would stand next to another period of its ring. f must be an existing
// unit, which CheckSwapDayRules makes sure of before it calls this.
bool hasCouplingNeighbour(const tdaten2& plan, std::size_t f, std::size_t source, std::size_t target)
{
    const TEinheit* e = plan.unit(f);
    const std::size_t day = static_cast<std::size_t>(slots::dayOfSlot(plan, target));
    const int pt = slots::periodOfSlot(plan, target);
    const bool sameDay = slots::dayOfSlot(plan, source) == static_cast<int>(day);
    const int ps = slots::periodOfSlot(plan, source);
    // The source period is emptied by the move, so it never counts as the neighbour.
    int neighbour = 0;
    // The period before the target is taken first, the one after it when there is none before or
    // that one is the source: for target 3 and source 2 on the same day, period 4 is looked at.
    if (pt >= 2 && !(sameDay && pt - 1 == ps))
        neighbour = pt - 1;
    else if (pt + 1 <= static_cast<int>(plan.StundenProTag) && plan.slotAt(day, pt + 1) != 0 && !(sameDay && pt + 1 == ps))
        neighbour = pt + 1;
    if (neighbour == 0)
        return false;
    const int entry = teacherEntry(plan, e->Lehrer, plan.slotAt(day, static_cast<std::size_t>(neighbour)));
    if (entry <= 0 || !AreInSameCoupling(plan, static_cast<std::size_t>(entry), f))
        return false;
    // For a unit with this flag, a break between the two periods keeps them from counting as
    // neighbours.
    return !(e->Setzflags & kSetzflagP) || !HasBreakBetween(plan, day, std::min(pt, neighbour), std::max(pt, neighbour), 0, 0);
}

bool roomProblem(tdaten2& plan, std::size_t unit, std::size_t target, bool any)
{
    if (!(swapChainSearch().TauschTestFlags & kSwapRoomTests) || !HasCouplingRoomRequirement(plan, unit, 255, programState().Settings))
        return false;
    TSetzProbleme problems = 0;
    TDynIntArr2 entries;
    const TSetzProbleme found = CollectPlacementProblems(plan, kRoomCheckSwapTest, target, problems, entries, unit, programState().Settings);
    if (any)
        return found != 0;
    // 0x40000000 is the missing subject room, 0x82000000 joins the missing and the occupied
    // teacher's room, 0x1000000 is the occupied fixed room. Each counts when its switch is on;
    // other room problems do not stop a class chain.
    return (swapChainSearch().TauschFachraeume && (found & 0x40000000)) || (swapChainSearch().TauschLehrerraeume && (found & 0x82000000)) ||
           (swapChainSearch().TauschFixraeume && (found & 0x1000000));
}

// Exchanges the teacher's and the class's cells at two slots; a second call puts them back.
void exchangeCells(tdaten2& plan, std::size_t teacher, std::size_t klasse, std::size_t a, std::size_t b)
{
    // Teacher plan and class plan change together so that they agree while the move is judged. A
    // pair with a missing cell is left alone.
    std::int16_t* ta = slots::teacherEntry(plan, teacher, a);
    std::int16_t* tb = slots::teacherEntry(plan, teacher, b);
    if (ta && tb)
        std::swap(*ta, *tb);
    std::int16_t* ca = slots::classEntry(plan, klasse, a);
    std::int16_t* cb = slots::classEntry(plan, klasse, b);
    if (ca && cb)
        std::swap(*ca, *cb);
}

// The level of the earlier step that moved a lesson out of the slot, or 0. The start slot of a
// chain gives 1, because it is the source of the first step.
int findChainLevelOfSlot(const TTauscheintrag& chain, std::size_t level, std::size_t slot)
{
    for (std::size_t k = 1; k < level && k <= kSwapStepsMax; ++k)
        if (chain.step[k].source == slot)
            return static_cast<int>(k);
    return 0;
}

// The lessons of a pseudo class at the target that may give way to f.
bool collectPseudoClassOccupants(const tdaten2& plan, std::size_t klasse, std::size_t f, std::size_t target,
                                 TAuswahlMenge& set)
{
    ClearSet(set);
    TAuswahlMenge pupils{};
    CollectCouplingPupils(plan, f, pupils);
    if (IsSetEmpty(pupils))
        return false;
    // The lessons are gathered from the teachers' cells, since several lessons of a pseudo class
    // can stand in one slot. The teacher of f is left out.
    std::vector<std::size_t> lessons;
    const std::size_t own = unitTeacher(plan, f);
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t) {
        const int e = teacherEntry(plan, t, target);
        if (t != own && e > 0 && unitClass(plan, static_cast<std::size_t>(e)) == klasse)
            lessons.push_back(static_cast<std::size_t>(e));
    }
    // A lesson may give way when the lessons that stay share no pupil with f. If f shares pupils
    // with A but not with B, A qualifies and B does not; if f shares pupils with both, neither
    // does.
    for (const std::size_t d : lessons) {
        TAuswahlMenge others{};
        for (const std::size_t o : lessons)
            if (o != d) {
                TAuswahlMenge p{};
                CollectCouplingPupils(plan, o, p);
                UniteSets(others, p, others);
            }
        if (AreSetsDisjoint(others, pupils))
            IncludeSetMember(d, set);
    }
    return true;
}

// True when f may not go to the target. The limits come last because they need the cells exchanged
// in the plan itself; each exchange is put back before a result is returned, so the plan comes out
// unchanged. The comparison needs the values stored by ComputeSwapBeforeValues.
bool fMoveFails(ClassSearch& cs, std::size_t f, std::size_t source, std::size_t target)
{
    tdaten2& plan = cs.plan;
    // A chain may return to its start slot, which closes it, but not to a slot it passed in
    // between. In 3 to 7 to 12, the lesson at 12 may go to 3 (level 1) but not to 7 (level 2).
    if (findChainLevelOfSlot(currentSwapChain(), cs.level, target) >= 2 || target == source)
        return true;
    const std::vector<std::size_t> teachers = ringTeachers(plan, f);
    for (const std::size_t t : teachers)
        if (GetTeacherSlotState(plan, t, static_cast<int>(f), target) != 0)
            return true;
    if (!CheckSwapDayRules(plan, f, source, target))
        return true;
    if (roomProblem(plan, f, target, false))
        return true;
    if ((swapChainSearch().TauschTestFlags & kSwapTimeSetting) && !IsSlotAllowedByTimeSetting(plan, f, target))
        return true;
    if (CheckUnitLessonFormMarks(plan, f, target) != 0)
        return true;
    // The limits, tried with the cells exchanged and put back.
    const std::size_t klasse = cs.klasse;
    const std::int32_t gradeBefore = GetUnitGrade(plan, f);
    std::int32_t gradeAfter = gradeBefore;
    bool first = true;
    for (const std::size_t t : teachers) {
        exchangeCells(plan, t, klasse, source, target);
        // The grade belongs to the unit and not to a teacher, so it is taken once, while the cells
        // of the first teacher are exchanged.
        if (first)
            gradeAfter = GetUnitGrade(plan, f);
        const std::int32_t after = EvaluateTeacherPlan(plan, t, programState().Settings);
        exchangeCells(plan, t, klasse, source, target);
        first = false;
        const std::int32_t before = swapChainSearch().TauschLehrerVorher[t];
        // Higher evaluations and grades are worse. With x = 12, a teacher going from 50 to 38
        // passes, while 50 to 40 passes only if 40 is not above lbgrenze. A grade above vbmax is
        // accepted only when it is still better than the grade before.
        if ((before < after + cs.x && after > programState().Settings.lbgrenze) ||
            (gradeAfter >= gradeBefore && gradeAfter > programState().Settings.vbmax))
            return true;
    }
    return false;
}

// Decides whether f may move to the target and which lessons there would have to move on. A true
// result with an empty moveOn means that the target was free. occupant stays at -1000 when the
// step is refused before the target's lessons have been determined.
bool testSwapStep(ClassSearch& cs, std::size_t f, std::size_t source, std::size_t target, int& occupant,
                  TAuswahlMenge& moveOn)
{
    tdaten2& plan = cs.plan;
    const std::size_t klasse = cs.klasse;
    occupant = -1000;
    ClearSet(moveOn);
    const int cell = classEntry(plan, klasse, target);
    if (cell < 0)
        return false;
    const TTauscheintrag& chain = currentSwapChain();
    // That cycle is found from the earlier start slot.
    if (target < chain.startSlot && IsSetMember(target, swapChainSearch().TauschStartslots) && cell > 0)
        return false;
    bool freeMember = false;
    // A pseudo class needs a lesson at the target that can give way, so its chains do not end in a
    // slot without one.
    if (cs.pseudo) {
        if (!collectPseudoClassOccupants(plan, klasse, f, target, moveOn) || IsSetEmpty(moveOn))
            return false;
    } else if (cell == 0) {
        freeMember = true;
    } else {
        IncludeSetMember(static_cast<std::size_t>(cell), moveOn);
    }
    occupant = cell;
    const bool fixedTarget = !cs.pseudo && IsClassLessonFixed(plan, klasse, target);
    // Takes out the units that may not leave the target: those whose coupling does not fit, those
    // with all weekly hours in one block, and whatever stands there when the class's lesson is
    // fixed. If nobody is left, an occupied target is refused.
    for (std::size_t p = 1; p <= plan.EinheitenZahl; ++p) {
        if (!IsSetMember(p, moveOn))
            continue;
        const TEinheit* e = plan.unit(p);
        if (!IsSwapCouplingCompatible(plan, p, klasse) ||
            (e && e->MinDoppelstunden > 0 && e->Blockgroesse == e->Wochenstunden) || fixedTarget)
            ExcludeSetMember(p, moveOn);
    }
    if (!freeMember && IsSetEmpty(moveOn))
        return false;
    if (fMoveFails(cs, f, source, target))
        return false;
    return freeMember || !IsSetEmpty(moveOn);
}

// Opens the next record after a chain was stored. The steps below the level still hold for the
// branches to be tried next, and findChainLevelOfSlot reads them, so they are copied along with
// start slot and owner. The count must be below kSwapChainMax, because the record after it is
// written.
void startNextSwapChain(std::size_t level)
{
    const TTauscheintrag& done = swapChainSearch().Tauschketten[swapChainSearch().TauschkettenZahl];
    TTauscheintrag& next = swapChainSearch().Tauschketten[swapChainSearch().TauschkettenZahl + 1];
    next = TTauscheintrag{};
    next.startSlot = done.startSlot;
    next.owner = done.owner;
    for (std::size_t k = 1; k < level; ++k)
        next.step[k] = done.step[k];
    ++swapChainSearch().TauschkettenZahl;
}

// Depth-first search: each movable unit in the slot is tried at the morning slots, and the units
// it displaces are handed to the next level. The plan is not changed from level to level, so each
// step is judged against the plan as it stands, and the earlier steps are known from the record
// alone.
void extendSwapChain(ClassSearch& cs, std::size_t slot, const TAuswahlMenge& moving)
{
    if (SwapSearchCheckpoint())
        return;
    tdaten2& plan = cs.plan;
    const std::size_t klasse = cs.klasse;
    for (std::size_t i = 1; i <= plan.EinheitenZahl; ++i) {
        if (!IsSetMember(i, moving) || unitClass(plan, i) != klasse)
            continue;
        // The teacher's cell tells which unit of the ring stands in the slot; it may be another
        // one than i. A unit outside the ring is reported and passed over.
        const int fe = teacherEntry(plan, unitTeacher(plan, i), slot);
        if (fe <= 0)
            continue;
        const auto f = static_cast<std::size_t>(fe);
        if (!AreInSameCoupling(plan, f, i) && f != i) {
            ShowPlainMessage("Fehler");
            continue;
        }
        // A fixed lesson is not moved, except in a pseudo class.
        if (!DoesRingContainClass(plan, klasse, f) || !IsSwapCouplingCompatible(plan, f, klasse) ||
            (IsRingFixedAtSlot(plan, f, slot) && !cs.pseudo))
            continue;
        currentSwapChain().step[cs.level].source = static_cast<std::uint8_t>(slot);
        forEachMorningSlot(plan, [&](std::size_t t) {
            if (swapChainSearch().TauschSucheAbgebrochen)
                return false;
            if (t == slot)
                return true;
            int occupant = 0;
            TAuswahlMenge moveOn{};
            if (!testSwapStep(cs, f, slot, t, occupant, moveOn))
                return true;
            TTauscheintrag& chain = currentSwapChain();
            chain.step[cs.level] = TTauschSchritt{static_cast<std::int16_t>(f), static_cast<std::uint8_t>(slot),
                                                  static_cast<std::uint8_t>(t), 0, {}};
            const bool freeCell = classEntry(plan, klasse, t) == 0;
            // Back at the start slot the chain is a closed cycle. In a free slot it ends open,
            // which is accepted if gaps are allowed or if giving up the start slot for t leaves
            // the class without a gap.
            if (t == chain.startSlot ||
                (freeCell && (swapChainSearch().TauschLueckenErlaubt || CanMoveClassLessonWithoutGap(plan, klasse, chain.startSlot, t)))) {
                chain.steps = static_cast<std::uint8_t>(cs.level);
                // With the table full the finished chain is not kept, and its record is written
                // over by the next attempt.
                if (swapChainSearch().TauschkettenZahl < kSwapChainMax) {
                    chain.order = static_cast<std::int16_t>(swapChainSearch().TauschkettenZahl);
                    startNextSwapChain(cs.level);
                }
            } else if (!freeCell && cs.level < programState().Settings.Schritte && cs.level < kSwapStepsMax) {
                // The displaced lessons go on from t. With Schritte at 4, level 4 can still close
                // a chain but goes no deeper. The level must be set back, because the remaining
                // slots are tried for the same step.
                ++cs.level;
                extendSwapChain(cs, t, moveOn);
                --cs.level;
            }
            return true;
        });
        if (swapChainSearch().TauschSucheAbgebrochen)
            return;
    }
}

} // namespace

void ResetSwapChainTable()
{
    // Records count from 1, hence the extra one. A table of the right size keeps its old contents;
    // the count of 0 is what empties it.
    if (swapChainSearch().Tauschketten.size() != kSwapChainMax + 1)
        swapChainSearch().Tauschketten.assign(kSwapChainMax + 1, TTauscheintrag{});
    swapChainSearch().TauschkettenZahl = 0;
}

void BeginSwapSearchRun()
{
    ResetSwapChainTable();
    // TauschSucheAbbrechen is the request to stop, TauschSucheAbgebrochen the state the loops look
    // at. Both have to be cleared, or the new run would end at its first checkpoint.
    swapChainSearch().TauschSucheAbbrechen = false;
    swapChainSearch().TauschSucheAbgebrochen = false;
    swapChainSearch().TauschKnoten = 0;
    swapChainSearch().checkCounter = 0;
    swapChainSearch().runStart = moveChainSearch().ChainTicks();
}

bool SwapSearchCheckpoint()
{
    if (swapChainSearch().TauschSucheAbgebrochen)
        return true;
    ++swapChainSearch().TauschKnoten;
    // A setting of 0 or less counts as 1, which also keeps the modulo valid. With 50, events and
    // clock get their turn at calls 50, 100 and so on, so the search time can be overrun by the
    // work in between. A Suchzeit of 0 or less sets no limit.
    const auto period = static_cast<std::uint16_t>(std::max<std::int16_t>(swapChainSearch().TauschNachrichtenTakt, 1));
    swapChainSearch().checkCounter = static_cast<std::uint16_t>((swapChainSearch().checkCounter + 1) % period);
    if (swapChainSearch().checkCounter == 0) {
        platform::processPendingEvents();
        const std::int32_t limit = moveChainSearch().Verschiebeparameter.Suchzeit;
        if (limit > 0 && moveChainSearch().ChainTicks() - swapChainSearch().runStart >= limit)
            swapChainSearch().TauschSucheAbgebrochen = true;
    }
    // Looked at after the events, so a request raised while they are processed takes effect in the
    // same call. The stop then holds until BeginSwapSearchRun.
    if (swapChainSearch().TauschSucheAbbrechen)
        swapChainSearch().TauschSucheAbgebrochen = true;
    return swapChainSearch().TauschSucheAbgebrochen;
}

std::int32_t GetUnitGrade(const tdaten2& plan, std::size_t unit)
{
    return GradeUnitWeekDistribution(plan, unit, false, programState().Settings).grade;
}

// Records the state before the swaps, against which fMoveFails judges a step and from which
// BuildSwapChainDetails fills its entries. It has to run again after the plan changes. It also
// writes the evaluation into the teacher records, so the plan passed in is changed.
void ComputeSwapBeforeValues(tdaten2& plan)
{
    swapChainSearch().TauschLehrerVorher.fill(0);
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t) {
        const std::int32_t v = EvaluateTeacherPlan(plan, t, programState().Settings);
        plan.teacher(t)->Planbewertung = v;
        swapChainSearch().TauschLehrerVorher[t] = v;
    }
    swapChainSearch().TauschNotenVorher.assign(plan.EinheitenZahl + 1u, 0);
    // Grades are stored under the lead unit of a ring; other units keep 0, so a lookup has to go
    // by the lead.
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u)
        if (FindCouplingLeadUnit(plan, u) == u)
            swapChainSearch().TauschNotenVorher[u] = GetUnitGrade(plan, u);
}

bool CollectRelatedClasses(const tdaten2& plan, std::size_t klasse)
{
    swapChainSearch().VerwandteKlassenZahl = 0;
    for (std::size_t k = 1; k <= plan.KlassenZahl; ++k) {
        if (k == klasse || !AreClassesRelated(plan, klasse, k))
            continue;
        // With too many related classes the list is emptied rather than cut short, since a partial
        // list would make the comparisons with its count wrong. The class is then searched as if
        // it had none.
        if (swapChainSearch().VerwandteKlassenZahl >= kRelatedClassesMax) {
            const tkla2* c = plan.schoolClass(klasse);
            ShowPlainMessage("Zuviele Teilklassen in der Klasse " + std::string(c ? c->Kuerzel.view() : ""));
            swapChainSearch().VerwandteKlassenZahl = 0;
            return false;
        }
        swapChainSearch().VerwandteKlassen[++swapChainSearch().VerwandteKlassenZahl] = static_cast<std::uint16_t>(k);
    }
    return swapChainSearch().VerwandteKlassenZahl > 0;
}

// Whether the related classes take part in this lesson under the same teacher. The list must have
// been collected for this same class before.
bool IsSlotSharedWithPartialClasses(const tdaten2& plan, std::size_t klasse, std::size_t slot)
{
    const int entry = classEntry(plan, klasse, slot);
    if (entry <= 0 || swapChainSearch().VerwandteKlassenZahl == 0)
        return false;
    const std::size_t teacher = unitTeacher(plan, static_cast<std::size_t>(entry));
    std::size_t found = 0;
    ForEachRingUnit(plan, static_cast<std::size_t>(entry), [&](std::size_t u) {
        const TEinheit* e = plan.unit(u);
        for (std::size_t k = 1; k <= swapChainSearch().VerwandteKlassenZahl; ++k)
            if (e->Klasse == swapChainSearch().VerwandteKlassen[k] && e->Lehrer == teacher)
                ++found;
    });
    // With three related classes and units for two of them under this teacher, found is 2 and the
    // slot is not shared.
    return found == swapChainSearch().VerwandteKlassenZahl;
}

// Whether the unit's ring may be moved as part of a class chain. Normally the ring may contain no
// class other than the unit's own. In shared mode, units of related classes under the same teacher
// are accepted too, and their number must match the collected list, so that the partial classes
// move together.
bool IsSwapCouplingCompatible(const tdaten2& plan, std::size_t unit, std::size_t klasse)
{
    const TEinheit* e = plan.unit(unit);
    if (!e)
        return false;
    if (!swapChainSearch().TauschGemeinsam && e->Kopplung == 0 && e->Klasse == klasse)
        return true;
    bool compatible = true;
    std::size_t related = 0;
    ForEachRingUnit(plan, unit, [&](std::size_t u) {
        const TEinheit* v = plan.unit(u);
        if (v->Klasse == e->Klasse)
            return true;
        if (swapChainSearch().TauschGemeinsam && AreClassesRelated(plan, e->Klasse, v->Klasse) && v->Lehrer == e->Lehrer) {
            ++related;
            return true;
        }
        compatible = false;
        return false;
    });
    if (!compatible)
        return false;
    return !swapChainSearch().TauschGemeinsam || related == swapChainSearch().VerwandteKlassenZahl;
}

bool IsPlainSwapClass(const tdaten2& plan, std::size_t klasse)
{
    const tkla2* k = plan.schoolClass(klasse);
    return k && !(k->Klassenflags & (ClassFlag::CourseLevel | ClassFlag::Pseudo));
}

// Tests a step outside a running search. At level 1 no earlier steps are compared, but the start
// slot of the record at the count is still read, so the table must have been set up, and the
// values before must be filled.
bool TestSwapStep(tdaten2& plan, std::size_t klasse, std::size_t f, std::size_t source, std::size_t target,
                  int& occupant, TAuswahlMenge& moveOn)
{
    ClassSearch cs{plan, klasse, 1, isPseudoClass(plan, klasse), scaledLimit()};
    return testSwapStep(cs, f, source, target, occupant, moveOn);
}

// Whether the move keeps the unit's rules for periods per day and double periods. The counts are
// taken before the move, so the period being moved is still part of the source day.
bool CheckSwapDayRules(const tdaten2& plan, std::size_t f, std::size_t source, std::size_t target)
{
    const TEinheit* e = plan.unit(f);
    if (!e)
        return false;
    const auto dayT = static_cast<std::size_t>(slots::dayOfSlot(plan, target));
    const auto dayS = static_cast<std::size_t>(slots::dayOfSlot(plan, source));
    const int nt = unitPeriodsOfDay(plan, f, dayT);
    const int ns = unitPeriodsOfDay(plan, f, dayS);
    // On the same day nt includes the moved period, so 1 means that it stands alone and can go
    // anywhere that day.
    if (dayT == dayS)
        return nt <= 1 || (e->Setzflags & kSetzflagT) || hasCouplingNeighbour(plan, f, source, target);
    // A unit with all weekly hours in one block is not held to the rules below.
    if (e->MinDoppelstunden > 0 && e->Blockgroesse == e->Wochenstunden)
        return true;
    if (nt > 0) {
        if (nt >= e->MaxProTag)
            return false;
        // A second period on the target day makes a double there. At the maximum this is refused
        // unless the source day has two or more: with MaxDoppelstunden 1, periods 2 and 1 on
        // source and target day become 1 and 2, which is still one double.
        if (nt == 1 && countOtherDoubleDays(plan, f, dayT) == e->MaxDoppelstunden && ns < 2)
            return false;
    }
    if (ns > 1) {
        if (e->MinDoppelstunden > 0 && e->MinDoppelstunden >= countOtherDoubleDays(plan, f, dayS) && nt == 0)
            return false;
        // One period of a block may not be pulled away to another day.
        if (e->Blockgroesse > 1)
            return false;
        // A period taken out of a double must join a period on the target day if the unit already
        // has one there.
        if (nt > 0 && !hasCouplingNeighbour(plan, f, source, target))
            return false;
    }
    return true;
}

// Searches from each chosen start slot of one class. The caller must have raised the count so that
// there is a record to build in, and must have collected the related classes; the unfinished
// record is given back at the end.
void SearchSwapChainsForClass(tdaten2& plan, std::size_t klasse)
{
    ClassSearch cs{plan, klasse, 1, isPseudoClass(plan, klasse), scaledLimit()};
    forEachMorningSlot(plan, [&](std::size_t s) {
        if (swapChainSearch().TauschSucheAbgebrochen)
            return false;
        if (!IsSetMember(s, swapChainSearch().TauschStartslots))
            return true;
        TTauscheintrag& chain = currentSwapChain();
        chain = TTauscheintrag{};
        chain.startSlot = static_cast<std::uint8_t>(s);
        chain.owner = static_cast<std::int16_t>(klasse);
        cs.level = 1;
        // Decided anew for each start slot, because the class may share one lesson with its
        // partial classes and have another alone. IsSwapCouplingCompatible reads the flag during
        // the whole search from this slot.
        swapChainSearch().TauschGemeinsam = swapChainSearch().VerwandteKlassenZahl > 0 && IsSlotSharedWithPartialClasses(plan, klasse, s);
        TAuswahlMenge moving{};
        for (std::size_t t = 1; t <= plan.LehrerZahl; ++t) {
            const int e = teacherEntry(plan, t, s);
            if (e > 0 && unitClass(plan, static_cast<std::size_t>(e)) == klasse)
                IncludeSetMember(static_cast<std::size_t>(e), moving);
        }
        extendSwapChain(cs, s, moving);
        return true;
    });
    // Left set, the flag would change how IsSwapCouplingCompatible answers outside this search.
    swapChainSearch().TauschGemeinsam = false;
    // The record at the count is always the one being built.
    if (swapChainSearch().TauschkettenZahl > 0)
        --swapChainSearch().TauschkettenZahl;
}

void SearchClassSwapChains(tdaten2& plan, const TAuswahlMenge& classes)
{
    for (std::size_t k = 1; k <= plan.KlassenZahl && !swapChainSearch().TauschSucheAbgebrochen; ++k) {
        if (!IsSetMember(k, classes))
            continue;
        // A class search needs a free record besides the one it builds in.
        if (swapChainSearch().TauschkettenZahl + 1u >= kSwapChainMax)
            break;
        // Opens the record in which SearchSwapChainsForClass builds; it lowers the count again
        // when it is done.
        ++swapChainSearch().TauschkettenZahl;
        CollectRelatedClasses(plan, k);
        SearchSwapChainsForClass(plan, k);
    }
    // Runs after a stop as well, so the chains found up to then have their details.
    BuildSwapChainDetails(plan);
}

// The test of one lesson in a teacher chain: an uncoupled single period that may leave from and
// stand at to. It does not ask whether to is occupied, because the caller moves the lesson
// standing there in the opposite direction and tests that separately.
bool CanSwapSingleLesson(tdaten2& plan, std::size_t unit, std::size_t from, std::size_t to)
{
    const TEinheit* e = plan.unit(unit);
    if (!e || e->Kopplung != 0 || GetUnitBlockSize(plan, unit) > 1 || IsPseudoUnit(plan, unit))
        return false;
    if (HasClassPseudoFlagAtSlot(plan, e->Klasse, from) || HasClassPseudoFlagAtSlot(plan, e->Klasse, to))
        return false;
    if (IsUnitFixedAtSlot(plan, unit, from) && !isPseudoClass(plan, e->Klasse))
        return false;
    if ((swapChainSearch().TauschTestFlags & kSwapTimeSetting) && !IsSlotAllowedByTimeSetting(plan, unit, to))
        return false;
    // Unlike in the class search, any room problem found refuses the move here.
    if (roomProblem(plan, unit, to, true))
        return false;
    // Within one day the number of periods stays the same, so the daily maximum matters only when
    // the day changes.
    const auto dayTo = static_cast<std::size_t>(slots::dayOfSlot(plan, to));
    if (dayTo != static_cast<std::size_t>(slots::dayOfSlot(plan, from)) &&
        unitPeriodsOfDay(plan, unit, dayTo) + 1 > e->MaxProTag)
        return false;
    return true;
}

namespace {

// The grade rule of a teacher-mode move: the grade may not pass from below the worst allowed
// grade to above it. newGrade gets the grade after the move.
bool gradeStaysAllowed(tdaten2& plan, std::size_t unit, std::size_t from, std::size_t to, std::int32_t& newGrade)
{
    std::int32_t oldGrade = 0;
    RateUnitMoveDistribution(plan, unit, from, to, newGrade, oldGrade, programState().Settings);
    // With vbmax 4, a move from 3 to 5 is refused, while 3 to 4 passes and so does 5 to 6, which
    // was over the limit already.
    return !(oldGrade <= programState().Settings.vbmax && newGrade > programState().Settings.vbmax);
}

} // namespace

// Follows the exchange of slots a and b from class to class. The teacher's lesson at a goes to b,
// the lesson its class has at b goes to a, and if that lesson's teacher is busy at a, the lesson
// there has to go to b in turn. The chain succeeds at a teacher who is free at a. On success
// VerwandteKlassen holds the classes passed, in order, for the caller to turn into steps.
bool FindTeacherSwapChain(tdaten2& plan, std::size_t teacher, std::size_t a, std::size_t b)
{
    const std::int32_t x = scaledLimit();
    swapChainSearch().VerwandteKlassenZahl = 0;
    if (teacherEntry(plan, teacher, b) != 0)
        return false;
    // Too small a gain refuses the chain only while the teacher's present evaluation is above
    // lbgrenze.
    if (-RateTeacherMoveChange(plan, teacher, a, b, programState().Settings) < x &&
        EvaluateTeacherPlan(plan, teacher, programState().Settings) > programState().Settings.lbgrenze)
        return false;
    std::size_t c = teacher;
    for (std::size_t k = 1;; ++k) {
        if (k > kTeacherChainClassesMax)
            return false;
        if (ComputeSwapGapChange(plan, c, a, b) > programState().Settings.lueckaend)
            return false;
        const int g = teacherEntry(plan, c, a);
        if (g <= 0)
            return false;
        std::int32_t grade = 0;
        if (!CanSwapSingleLesson(plan, static_cast<std::size_t>(g), a, b) ||
            !gradeStaysAllowed(plan, static_cast<std::size_t>(g), a, b, grade))
            return false;
        const std::size_t m = unitClass(plan, static_cast<std::size_t>(g));
        if (!IsPlainSwapClass(plan, m))
            return false;
        swapChainSearch().VerwandteKlassen[k] = static_cast<std::uint16_t>(m);
        swapChainSearch().VerwandteKlassenZahl = static_cast<std::uint8_t>(k);
        const int o = classEntry(plan, m, b);
        // The class must have a lesson at b to give back, so it keeps the same occupied slots
        // after the exchange.
        if (o <= 0)
            return false;
        if (!CanSwapSingleLesson(plan, static_cast<std::size_t>(o), b, a) ||
            !gradeStaysAllowed(plan, static_cast<std::size_t>(o), b, a, grade))
            return false;
        const std::size_t c2 = unitTeacher(plan, static_cast<std::size_t>(o));
        if (ComputeSwapGapChange(plan, c2, b, a) > programState().Settings.lueckaend)
            return false;
        const int at = teacherEntry(plan, c2, a);
        // A busy teacher exchanges two lessons and keeps the same occupied slots, so the search
        // goes on with the lesson at a. A negative entry is no lesson that could be moved.
        if (at != 0) {
            if (at < 0)
                return false;
            c = c2;
            continue;
        }
        // The last teacher really moves from b to a, so the evaluation is tested again, here
        // without the exception for lbgrenze. grade still belongs to the lesson moved last and may
        // not be above vbmax, even if it was before.
        return !(-RateTeacherMoveChange(plan, c2, b, a, programState().Settings) < x || grade > programState().Settings.vbmax);
    }
}

// Looks for free slots that would make the teacher's day more compact and for lessons that could
// move there. Found chains are added behind those already in the table, and their details are left
// for BuildSwapChainDetails.
void SearchTeacherSwapChains(tdaten2& plan, std::size_t teacher)
{
    if (!plan.teacher(teacher))
        return;
    if (swapChainSearch().Tauschketten.size() != kSwapChainMax + 1)
        ResetSwapChainTable();
    const std::size_t morning = std::min<std::size_t>(plan.MorgenSlotZahl, plan.SlotZahl);
    for (std::size_t i = 1; i <= morning && !swapChainSearch().TauschSucheAbgebrochen; ++i) {
        if (teacherEntry(plan, teacher, i) != 0)
            continue;
        bool candidate = IsTeacherGapAtSlot(plan, teacher, i);
        if (!candidate) {
            const auto day = static_cast<std::size_t>(slots::dayOfSlot(plan, i));
            const int first = FindTeacherFirstPeriodOfDay(plan, teacher, day);
            const int last = FindTeacherLastPeriodOfDay(plan, teacher, day);
            const int p = slots::periodOfSlot(plan, i);
            // Besides gaps, the free periods right at the edge of the day are tried: with lessons
            // from period 3 to 5 these are 2 and 6.
            candidate = (first > 1 && first == p + 1) || (last > 0 && last + 1 == p);
        }
        if (!candidate)
            continue;
        for (std::size_t j = 1; j <= morning; ++j) {
            if (j == i || SwapSearchCheckpoint())
                continue;
            const int u = teacherEntry(plan, teacher, j);
            if (u <= 0 || swapChainSearch().TauschkettenZahl >= kSwapChainMax)
                continue;
            const TEinheit* e = plan.unit(static_cast<std::size_t>(u));
            if (!e || e->Kopplung != 0 || GetUnitBlockSize(plan, static_cast<std::size_t>(u)) > 1 ||
                !IsPlainSwapClass(plan, e->Klasse))
                continue;
            if (ComputeSwapGapChange(plan, teacher, i, j) >= programState().Settings.lueckaend)
                continue;
            if (!FindTeacherSwapChain(plan, teacher, j, i))
                continue;
            TTauscheintrag& chain = swapChainSearch().Tauschketten[++swapChainSearch().TauschkettenZahl];
            chain = TTauscheintrag{};
            chain.order = static_cast<std::int16_t>(swapChainSearch().TauschkettenZahl);
            std::size_t n = 0;
            // Each class gives two opposite steps, j to i and i to j. The test for n + 2 stops
            // before a pair that would not fit into the step array.
            for (std::size_t k = 1; k <= swapChainSearch().VerwandteKlassenZahl && n + 2 <= kSwapStepsMax; ++k) {
                const std::size_t d = swapChainSearch().VerwandteKlassen[k];
                if (const int l = classEntry(plan, d, j); l > 0)
                    chain.step[++n] = TTauschSchritt{static_cast<std::int16_t>(l), static_cast<std::uint8_t>(j),
                                                     static_cast<std::uint8_t>(i), 0, {}};
                if (const int l = classEntry(plan, d, i); l > 0)
                    chain.step[++n] = TTauschSchritt{static_cast<std::int16_t>(l), static_cast<std::uint8_t>(i),
                                                     static_cast<std::uint8_t>(j), 0, {}};
            }
            chain.steps = static_cast<std::uint8_t>(n);
            chain.startSlot = static_cast<std::uint8_t>(j);
            chain.owner = static_cast<std::int16_t>(n > 0 ? unitTeacher(plan, static_cast<std::size_t>(chain.step[1].unit)) : teacher);
        }
    }
    // The list served as the path of a chain here; a later test must not take it for the partial
    // classes of a class.
    swapChainSearch().VerwandteKlassenZahl = 0;
}

// Fills the entries that the evaluation works on, with the values before taken from
// ComputeSwapBeforeValues and the values after still 0. Existing entries are replaced, so results
// of an earlier evaluation are lost.
void BuildSwapChainDetails(const tdaten2& plan)
{
    for (std::size_t c = 1; c <= swapChainSearch().TauschkettenZahl; ++c) {
        TTauscheintrag& chain = swapChainSearch().Tauschketten[c];
        // Entry 0 is a placeholder, so the entries count from 1 as the loops over them expect.
        chain.units.assign(1, TTauschEinheit{});
        chain.teachers.assign(1, TTauschLehrer{});
        for (std::size_t k = 1; k <= chain.steps; ++k) {
            TTauschSchritt& st = chain.step[k];
            ClearSet(st.units);
            st.teacherCount = 0;
            std::vector<std::size_t> met;
            ForEachRingUnit(plan, static_cast<std::size_t>(std::max<std::int16_t>(st.unit, 0)), [&](std::size_t u) {
                const std::size_t t = plan.unit(u)->Lehrer;
                // A step keeps one unit per teacher, the first one met: if units 10 and 11 have
                // teacher 1 and unit 12 has teacher 2, two units are kept and teacherCount is 2.
                if (std::find(met.begin(), met.end(), t) != met.end())
                    return;
                met.push_back(t);
                IncludeSetMember(u, st.units);
                ++st.teacherCount;
                // A teacher who takes part in several steps gets one entry for the chain, or the
                // rating would count that teacher more than once.
                const bool known = std::any_of(chain.teachers.begin() + 1, chain.teachers.end(),
                                               [&](const TTauschLehrer& l) { return l.teacher == static_cast<std::int32_t>(t); });
                if (!known && t >= 1 && t <= kMaxLehrer)
                    chain.teachers.push_back({static_cast<std::int32_t>(t), swapChainSearch().TauschLehrerVorher[t], 0});
            });
            const auto lead = static_cast<std::int32_t>(FindCouplingLeadUnit(plan, static_cast<std::size_t>(std::max<std::int16_t>(st.unit, 0))));
            const bool known = std::any_of(chain.units.begin() + 1, chain.units.end(),
                                           [&](const TTauschEinheit& e) { return e.lead == lead; });
            if (lead > 0 && !known) {
                // Looked up by the lead unit, where the grades are stored; a lead beyond the
                // stored grades gets 0.
                const std::int32_t before =
                    static_cast<std::size_t>(lead) < swapChainSearch().TauschNotenVorher.size() ? swapChainSearch().TauschNotenVorher[static_cast<std::size_t>(lead)] : 0;
                chain.units.push_back({lead, before, 0, 0, 0});
            }
        }
    }
}

} // namespace korva
