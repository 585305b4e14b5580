#include "placement/plan_deletion.h"

#include "plandata/entity_kinds.h"
#include "plandata/plain_message.h"
#include "plandata/plan_changes.h"
#include "plandata/plan_entries.h"
#include "plandata/predicates.h"
#include "plandata/slot_access.h"
#include "plandata/supervision_duties.h"
#include "plandata/tdaten2.h"
#include "plandata/undo_ring.h"

#include "platform/dialog_service.h"

#include <string>

namespace korva {

namespace {

bool subjectChosen(const tdaten2& plan, std::size_t unit, const TAuswahlMenge& subjects)
{
    return DoesRingMatchSelection(plan, unit, subjects, 4);
}

// A lesson may go when its coupling has a chosen subject and it is not fixed (or fixed ones go too).
bool lessonGoes(const tdaten2& plan, const PlanDeletionChoice& c, std::size_t unit, std::size_t slot)
{
    if (!(c.options & kDeleteLessons) || !plan.unit(unit) || !subjectChosen(plan, unit, c.subjects))
        return false;
    return !IsUnitFixedAtSlot(plan, unit, slot) || (c.options & kDeleteFixed);
}

bool clearSlot(tdaten2& plan, const PlanDeletionChoice& c, std::size_t e, std::size_t s)
{
    const int cell = GetEntityEntryAtSlot(plan, s, c.kind, e);
    if (cell == 0)
        return false;
    if (cell == kEintragBlockiert) {
        return (c.options & kDeleteLocks) && ClearPlanEntryWithUndo(plan, c.kind, e, s) == ClearOutcome::Cleared;
    }
    if (cell < 0) {
        return (c.options & kDeleteSpecialHours) && IsSetMember(static_cast<std::size_t>(-cell) + 1, c.specialHours) &&
               ClearPlanEntryWithUndo(plan, c.kind, e, s) == ClearOutcome::Cleared;
    }
    if (c.kind == 3) {
        // A room's occupant is a teacher: the booking goes with the lesson it was made for.
        const int lesson = slots::teacherEntryValue(plan, static_cast<std::size_t>(cell), s);
        return lesson > 0 && lessonGoes(plan, c, static_cast<std::size_t>(lesson), s) &&
               ClearPlanEntryWithUndo(plan, 3, e, s) == ClearOutcome::Cleared;
    }
    // A class may hold several couplings at a slot; each that goes makes room for the next.
    bool changed = false;
    for (std::size_t guard = 0; guard <= plan.EinheitenZahl; ++guard) {
        const int entry = GetEntityEntryAtSlot(plan, s, c.kind, e);
        if (entry <= 0 || !lessonGoes(plan, c, static_cast<std::size_t>(entry), s))
            break;
        RemoveCouplingAtSlot(plan, static_cast<std::size_t>(entry), s, true, true);
        if (GetEntityEntryAtSlot(plan, s, c.kind, e) == entry)
            break; // a damaged entry whose coupling does not stand there
        changed = true;
        if (c.kind != 1)
            break;
    }
    return changed;
}

} // namespace

PlanDeletionChoice PlanDeletionChoice::Defaults(std::uint8_t kind)
{
    PlanDeletionChoice c;
    c.kind = kind >= 1 && kind <= 3 ? kind : 1;
    FillSet(c.specialHours);
    FillSet(c.timeFilter);
    FillSet(c.subjects);
    c.SetOption(kDeleteLocks, false);
    c.removeSupervisions = c.kind == 2;
    return c;
}

void PlanDeletionChoice::SwitchKind(std::uint8_t newKind)
{
    if (newKind < 1 || newKind > 3)
        return;
    if (newKind != kind)
        ClearSet(plans);
    kind = newKind;
    removeSupervisions = kind == 2;
}

void PlanDeletionChoice::MorningOnly(const tdaten2& plan)
{
    ClearSet(timeFilter);
    for (std::size_t s = 1; s <= plan.MorgenSlotZahl && s <= plan.SlotZahl; ++s)
        IncludeSetMember(s, timeFilter);
}

void PlanDeletionChoice::AfternoonOnly(const tdaten2& plan)
{
    ClearSet(timeFilter);
    for (std::size_t s = plan.MorgenSlotZahl + 1u; s <= plan.SlotZahl; ++s)
        IncludeSetMember(s, timeFilter);
}

void PlanDeletionChoice::SetOption(std::uint16_t bit, bool on)
{
    options = static_cast<std::uint16_t>(on ? options | bit : options & ~bit);
    if (bit == kDeleteLocks)
        AssignSetMember(1, specialHours, on);
}

bool DeleteEntityPlan(tdaten2& plan, const PlanDeletionChoice& choice, std::size_t entity)
{
    if (entity == 0 || entity > CountEntitiesOfKind(plan, choice.kind))
        return false;
    const UndoAction action;
    bool changed = false;
    for (std::size_t s = 1; s <= plan.SlotZahl; ++s)
        if (IsSetMember(s, choice.timeFilter))
            changed = clearSlot(plan, choice, entity, s) || changed;
    if (choice.kind == 2 && choice.removeSupervisions) {
        TLehrer* t = plan.teacher(entity);
        for (std::size_t guard = 0; t && t->Aufsichten[1] != 0 && guard < t->Aufsichten.size(); ++guard) {
            UnassignSupervisionWithUndo(plan, t->Aufsichten[1]);
            changed = true;
        }
    }
    action.commit();
    return changed;
}

int RunPlanDeletion(tdaten2& plan, const PlanDeletionChoice& choice)
{
    int count = 0;
    const std::size_t n = CountEntitiesOfKind(plan, choice.kind);
    for (std::size_t e = 1; e <= n; ++e) {
        if (!IsSetMember(e, choice.plans))
            continue;
        if (choice.ask) {
            const platform::Button answer = platform::dialogs().message(
                {GetEntityName(plan, e, choice.kind) + " l\xF6schen?", "", platform::MessageIcon::Question,
                 {platform::Button::Yes, platform::Button::No, platform::Button::Cancel}, platform::Button::Yes});
            if (answer == platform::Button::Cancel)
                return -1;
            if (answer != platform::Button::Yes)
                continue;
        }
        DeleteEntityPlan(plan, choice, e);
        ++count;
    }
    ShowPlainMessage(std::to_string(count) + "  Pl\xE4ne wurden gel\xF6scht.");
    return count;
}

std::string DescribeChosenSpecialHours(const tdaten2& plan, const TAuswahlMenge& specialHours)
{
    std::string out;
    for (std::size_t k = 1; k <= plan.SonderstundenMax && k <= kMaxSonderstunden; ++k)
        if (IsSetMember(k + 1, specialHours)) {
            if (!out.empty())
                out += "\r\n";
            out += std::string(plan.Sonderstunden[k].Name.view());
        }
    return out;
}

} // namespace korva
