/*
 * Carries swap chains out, either on a copy of the plan for judging or on the given plan for real,
 * and turns the values before and after into a rating. BuildSwapChainDetails must have filled the
 * unit and teacher entries first; EvaluateSwapChains then adds the problem sets and the values
 * after the chain, RateSwapChain condenses them and SortSwapChains orders the table. Trial and
 * real run share CarryOutSwapChain and the program's one undo ring, so the evaluation saves that
 * ring and its position and puts them back.
 */
#include "placement/swap_chain_eval.h"

#include "placement/place_unit.h"
#include "placement/placement_check.h"
#include "placement/plan_removal.h"

#include "plandata/coupling_rings.h"
#include "plandata/message_boxes.h"
#include "plandata/plan_entries.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/predicates.h"
#include "plandata/program_settings.h"
#include "plandata/program_state.h"
#include "plandata/teacher_evaluation.h"
#include "plandata/undo_ring.h"

#include <algorithm>
#include <memory>

namespace korva {

namespace {

constexpr TSetzProbleme kSingleDoubleMarks = 0x400000;
constexpr TSetzProbleme kConditions = 0x200000;
// Separated, too many and too few double periods together. change looks at the mask as a whole, so
// 0x1000 before and 0x100 after counts as unchanged.
constexpr TSetzProbleme kDoublePeriods = 0x21100;
constexpr TSetzProbleme kAfterLongAfternoon = TSetzProbleme{2} << 32;

TSetzProbleme unitProblems(const tdaten2& plan, std::size_t unit)
{
    TSetzProbleme p = CheckUnitDistributionRules(plan, unit, 0, programState().Settings);
    // The invalid-call value has all bits set and would read as every problem at once, so it
    // counts as none.
    if (p == kInvalidSlotTest)
        p = 0;
    if (IsUnitOnConsecutiveDays(plan, unit))
        p |= kSwapConsecutiveDays;
    return p;
}

// -1 new after the chain, +1 gone, 0 unchanged.
int change(TSetzProbleme before, TSetzProbleme after, TSetzProbleme mask)
{
    const bool b = (before & mask) != 0;
    const bool a = (after & mask) != 0;
    return a && !b ? -1 : b && !a ? 1 : 0;
}

int blockLength(const tdaten2& plan, std::size_t unit)
{
    const TEinheit* e = plan.unit(unit);
    return e && e->Blockgroesse > 1 ? e->Blockgroesse : 1;
}

} // namespace

bool IsUnitOnConsecutiveDays(const tdaten2& plan, std::size_t unit)
{
    // d + 1 must stay a valid day: with five days the pairs run from 1-2 to 4-5, and the last day
    // is not joined to the first.
    for (std::size_t d = 1; d < plan.TageZahl && d < kMaxTage; ++d)
        if (IsUnitPlacedOnDay(plan, unit, d) && IsUnitPlacedOnDay(plan, unit, d + 1))
            return true;
    return false;
}

void EvaluateSwapChains(const tdaten2& plan)
{
    if (programState().PoolAktiv || swapChainSearch().TauschkettenZahl == 0)
        return;
    auto copy = std::make_unique<tdaten2>();
    if (!CopyPlanData(plan, *copy)) {
        ShowWarning("Zu wenig Arbeitsspeicher!");
        return;
    }
    // The trial steps go through the program's one ring; what they overwrite is put back after.
    std::unique_ptr<TUndoRing> savedRing;
    if (programState().UndoRing)
        savedRing = std::make_unique<TUndoRing>(*programState().UndoRing);
    const std::int32_t savedPosition = programState().UndoPosition;
    for (std::size_t c = 1; c <= swapChainSearch().TauschkettenZahl; ++c) {
        TTauscheintrag& chain = swapChainSearch().Tauschketten[c];
        for (std::size_t i = 1; i < chain.units.size(); ++i)
            chain.units[i].problemsBefore = unitProblems(*copy, static_cast<std::size_t>(chain.units[i].lead));
        swapChainSearch().TauschUndoStart = programState().UndoPosition;
        CarryOutSwapChain(*copy, chain, true, true);
        for (std::size_t i = 1; i < chain.units.size(); ++i) {
            const auto lead = static_cast<std::size_t>(chain.units[i].lead);
            chain.units[i].problemsAfter = unitProblems(*copy, lead);
            chain.units[i].gradeAfter = GetUnitGrade(*copy, lead);
        }
        for (std::size_t i = 1; i < chain.teachers.size(); ++i)
            chain.teachers[i].after =
                EvaluateTeacherPlan(*copy, static_cast<std::size_t>(chain.teachers[i].teacher), programState().Settings);
        // A chain that recorded nothing leaves the position unmoved, and undoing then would take
        // back a step made before it. Otherwise one undo is enough, because CarryOutSwapChain
        // closes its steps into one group.
        if (programState().UndoPosition != swapChainSearch().TauschUndoStart)
            UndoLastStep(*copy, -1);
    }
    if (savedRing)
        *programState().UndoRing = *savedRing;
    programState().UndoPosition = savedPosition;
}

void RateSwapChain(const tdaten2& plan, TTauscheintrag& chain)
{
    std::int32_t rating = 0;
    for (std::size_t i = 1; i < chain.units.size(); ++i) {
        const TTauschEinheit& u = chain.units[i];
        rating += 5 * change(u.problemsBefore, u.problemsAfter, kSingleDoubleMarks);
        rating += 5 * change(u.problemsBefore, u.problemsAfter, kConditions);
        rating += 5 * change(u.problemsBefore, u.problemsAfter, kDoublePeriods);
        const int afternoon = change(u.problemsBefore, u.problemsAfter, kAfterLongAfternoon);
        rating += afternoon < 0 ? -10 : afternoon > 0 ? 7 : 0;
        rating += 3 * change(u.problemsBefore, u.problemsAfter, kSwapConsecutiveDays);
        // Lower grades are better. The cube keeps the sign and stresses large changes, and the
        // factor gives more weight to bad grades: 4 to 2 gives 8 * 4 = 32, 2 to 4 gives -32, 3 to
        // 2 gives 1 * 3 = 3.
        const std::int32_t d = u.gradeBefore - u.gradeAfter;
        rating += d * d * d * std::max(u.gradeBefore, u.gradeAfter);
    }
    for (std::size_t i = 1; i < chain.teachers.size(); ++i) {
        const TTauschLehrer& t = chain.teachers[i];
        rating += SwapTeacherTerm(plan, static_cast<std::size_t>(t.teacher), t.before, t.after);
    }
    chain.rating = rating;
}

std::int32_t SwapTeacherTerm(const tdaten2& plan, std::size_t teacher, std::int32_t b, std::int32_t c)
{
    const TLehrer* l = plan.teacher(teacher);
    if (!l || l->VerplanteStunden <= l->Wochenstunden / 3)
        return 0;
    // An improvement is positive and counts half as much for a teacher below 30 before the swap:
    // 40 to 28 gives 12 / 3 = 4, 24 to 12 gives 12 / 6 = 2. The division truncates, so a change
    // smaller than the divisor gives 0.
    std::int32_t term = b < 30 ? (b - c) / 6 : (b - c) / 3;
    if (b >= c)
        term -= std::max(0, (c - b - programState().Settings.LBmax) / 2);
    return term;
}

void SortSwapChains(std::uint8_t order)
{
    // Pairwise exchange over the records 1 to the count. It does not keep equal chains in order:
    // ratings 5, 5, 9 end with the two fives exchanged.
    for (std::size_t i = 1; i <= swapChainSearch().TauschkettenZahl; ++i)
        for (std::size_t j = i + 1; j <= swapChainSearch().TauschkettenZahl; ++j) {
            const bool before = order == 0 ? swapChainSearch().Tauschketten[j].order < swapChainSearch().Tauschketten[i].order
                                           : swapChainSearch().Tauschketten[j].rating > swapChainSearch().Tauschketten[i].rating;
            if (before)
                std::swap(swapChainSearch().Tauschketten[i], swapChainSearch().Tauschketten[j]);
        }
}

bool CarryOutSwapChain(tdaten2& plan, const TTauscheintrag& chain, bool withoutQuestion, bool trial)
{
    const std::int32_t start = programState().UndoPosition;
    bool fixed = false;
    for (std::size_t k = 1; k <= chain.steps; ++k) {
        const auto u = static_cast<std::size_t>(std::max<std::int16_t>(chain.step[k].unit, 0));
        if (u != 0 && (IsRingFixedAtSlot(plan, u, chain.step[k].source) || IsRingFixedAtSlot(plan, u, chain.step[k].target)))
            fixed = true;
    }
    if (fixed) {
        if (!withoutQuestion &&
            !ConfirmYesNo("Es sind Stunden der Tauschkette fixiert!\r\n"
                          "Sollen die Fixierungen gel\xF6scht und der Tausch ausgef\xFChrt werden?\r\n\r\n"
                          "Hinweis: bei einem UNDO werden die Fixierungen nicht wieder hergestellt!"))
            return false;
        for (std::size_t k = 1; k <= chain.steps; ++k) {
            const auto u = static_cast<std::size_t>(std::max<std::int16_t>(chain.step[k].unit, 0));
            ForEachRingUnit(plan, u, [&](std::size_t r) {
                UnfixUnitAtSlot(plan, r, chain.step[k].source);
                UnfixUnitAtSlot(plan, r, chain.step[k].target);
            });
        }
    }
    // The lessons leave their source slots before the first one is placed, since the target of one
    // step can be the source of another: with 3 to 7 and 7 to 3, each would find its target still
    // occupied.
    for (std::size_t k = 1; k <= chain.steps; ++k) {
        const TTauschSchritt& st = chain.step[k];
        const TEinheit* e = plan.unit(static_cast<std::size_t>(std::max<std::int16_t>(st.unit, 0)));
        if (!e)
            continue;
        // A pseudo class can have several lessons in one slot, and the teacher's cell picks out
        // the one to remove. The teacher search accepts plain classes only, so in its mode the
        // class cell is enough.
        if (swapChainSearch().TauschModus == kSwapTeacherMode)
            DeletePlanEntry(plan, kPlanKindClass, e->Klasse, kRemoveAllRooms, true, true, st.source, 0);
        else
            DeletePlanEntry(plan, kPlanKindTeacher, e->Lehrer, kRemoveAllRooms, true, true, st.source, 0);
    }
    for (std::size_t k = 1; k <= chain.steps; ++k) {
        const TTauschSchritt& st = chain.step[k];
        const auto u = static_cast<std::size_t>(std::max<std::int16_t>(st.unit, 0));
        if (!plan.unit(u))
            continue;
        const auto length = static_cast<std::uint8_t>(blockLength(plan, u));
        const bool placed = PlaceUnitBlock(plan, u, st.target, length, programState().UndoPosition,
                                           trial ? kPlaceSwapTest : kPlaceSwapStep, trial, programState().Settings);
        // A trial goes on after a refusal, so its values can describe a partly placed chain. On
        // the open plan the removals and placements made so far are closed into one group and
        // undone together.
        if (!placed && !trial) {
            if (programState().UndoPosition != start) {
                MarkUndoGroupEnd(start);
                UndoLastStep(plan, -1);
            }
            programState().UndoPosition = start;
            return false;
        }
    }
    if (programState().UndoPosition != start)
        MarkUndoGroupEnd(start);
    return true;
}

} // namespace korva
