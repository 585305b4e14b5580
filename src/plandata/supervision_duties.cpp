/*
 * Links supervision duties with teachers and answers questions about them. A link is held in up to
 * three places: the duty's Lehrer, the teacher's Aufsichten list and, for a duty during a period,
 * a presence entry in the teacher's plan. assign writes them and UnassignSupervision takes them
 * out again. The list uses positions 1 to 10 and ends at its first 0, so it must stay without gaps
 * for the searches that walk it. FindSupervisionTimeClash serves the assignment with time check.
 */
#include "plandata/supervision_duties.h"

#include "plandata/plan_entries.h"
#include "plandata/slot_access.h"
#include "plandata/slot_access_detail.h"
#include "plandata/tdaten2.h"
#include "plandata/time_grid_overlaps.h"
#include "plandata/undo_ring.h"
#include "plandata/week_grid.h"

#include <algorithm>

namespace korva {

namespace {

TAufsicht* dutyOf(tdaten2& plan, std::size_t duty)
{
    // The number must lie within both the plan's count and the array, so a damaged count cannot
    // lead past the end.
    return duty >= 1 && duty <= plan.AufsichtenZahl && duty <= kMaxAufsichten ? &plan.Aufsichten[duty] : nullptr;
}

const TAufsicht* dutyOf(const tdaten2& plan, std::size_t duty)
{
    // The cast only lets both overloads share one range check; the called function takes an
    // address and changes nothing.
    return dutyOf(const_cast<tdaten2&>(plan), duty);
}

// The teacher's plan entry at the duty's slot when the duty lies during a period; nullptr when
// it does not or its slot is none of the plan's.
std::int16_t* presenceEntry(tdaten2& plan, const TAufsicht& a, std::size_t teacher)
{
    if (a.Lage != kAufsichtIn || !plan.isValidSlot(a.Slot))
        return nullptr;
    TLehrer* t = plan.teacher(teacher);
    return t && a.Slot < t->Plan.size() ? &t->Plan[a.Slot] : nullptr;
}

std::uint32_t dutyTimeRange(const tdaten2& plan, const TAufsicht& a)
{
    const TAufsichtszeit* z = plan.supervisionTime(a.Zeit);
    // A duty without a supervision time gets the free range, which callers rule out beforehand by
    // testing the time themselves.
    return z ? PackTimeRange(z->Beginn, z->Ende) : kFreeTimeRange;
}

// Does the work of both public assignments and returns false on refusal. A clash in time refuses
// only with timeCheck, but a full list or another entry in the teacher's plan refuses in either
// case.
bool assign(tdaten2& plan, std::size_t duty, std::size_t teacher, bool timeCheck)
{
    // Teacher 0 resets only the duty's own field. The list and the presence entry of the former
    // teacher are cleared by UnassignSupervision.
    if (teacher == 0) {
        if (TAufsicht* a = dutyOf(plan, duty))
            a->Lehrer = 0;
        return true;
    }
    TLehrer* t = plan.teacher(teacher);
    TAufsicht* a = dutyOf(plan, duty);
    // Duty 0 is let through with a valid teacher: nothing is written then, and the result tells
    // whether the list has a free position.
    if (!t || (duty != 0 && !a))
        return false;
    // Stops at the duty itself or at the first free position. In a list 4, 9, 0 duty 9 gives
    // position 2 and duty 7 position 3; 11 means that the list is full.
    std::size_t pos = 1;
    while (pos <= 10 && t->Aufsichten[pos] != 0 && t->Aufsichten[pos] != duty)
        ++pos;
    // The duty is already listed and its presence entry is set, so there is nothing left to enter
    // or check.
    if (timeCheck && a && pos <= 10 && t->Aufsichten[pos] == duty) {
        const std::int16_t* entry = presenceEntry(plan, *a, teacher);
        if (entry && *entry == kEintragPraesenz)
            return true;
    }
    if (pos > 10)
        return false;
    if (!a)
        return true;
    // A refusal puts back what the position held, so a duty already listed stays listed.
    const std::uint16_t previous = t->Aufsichten[pos];
    t->Aufsichten[pos] = static_cast<std::uint16_t>(duty);
    // The duty already stands in the list here, but the clash search skips it, so it cannot clash
    // with itself.
    if (timeCheck && plan.ZeitrasterAktiv && FindSupervisionTimeClash(plan, teacher, duty) > 0) {
        t->Aufsichten[pos] = previous;
        return false;
    }
    // There is no entry to test for duties before or after a period. Otherwise the slot must be
    // empty or already hold a presence entry.
    if (std::int16_t* entry = presenceEntry(plan, *a, teacher)) {
        if (*entry != 0 && *entry != kEintragPraesenz) {
            t->Aufsichten[pos] = previous;
            return false;
        }
        *entry = kEintragPraesenz;
    }
    // Written last, so a refusal above leaves the duty's teacher unchanged.
    a->Lehrer = static_cast<std::uint16_t>(teacher);
    return true;
}

} // namespace

void InitSupervision(tdaten2& plan, std::size_t duty)
{
    // Checks against the array size and not the plan's count, so a record beyond the current count
    // can be reset too.
    if (duty >= 1 && duty <= kMaxAufsichten)
        plan.Aufsichten[duty] = TAufsicht{};
}

std::string GetSupervisionPlaceName(const tdaten2& plan, std::size_t duty)
{
    const TAufsicht* a = dutyOf(plan, duty);
    const TAufsichtsort* place = a ? plan.supervisionPlace(a->Ort) : nullptr;
    return place ? place->Name.str() : std::string();
}

std::string GetSupervisionPositionText(int position)
{
    switch (position) {
    case kAufsichtVor: return "Vor";
    case kAufsichtIn: return "In";
    case kAufsichtNach: return "Nach";
    default: return {};
    }
}

std::string FormatSupervisionTime(const tdaten2& plan, std::size_t duty)
{
    const TAufsicht* a = dutyOf(plan, duty);
    if (!a)
        return {};
    // A named supervision time takes precedence; position and slot label are used only when there
    // is none.
    if (const TAufsichtszeit* z = plan.supervisionTime(a->Zeit))
        return z->Name.str();
    if (a->Slot != 0)
        return GetSupervisionPositionText(a->Lage) + " " + FormatSlotLabel(plan, a->Slot);
    return {};
}

std::string FormatSupervisionText(const tdaten2& plan, std::size_t duty)
{
    return FormatSupervisionTime(plan, duty) + " " + GetSupervisionPlaceName(plan, duty);
}

bool AssignSupervision(tdaten2& plan, std::size_t duty, std::size_t teacher)
{
    return assign(plan, duty, teacher, false);
}

bool AssignSupervisionWithTimeCheck(tdaten2& plan, std::size_t duty, std::size_t teacher)
{
    return assign(plan, duty, teacher, true);
}

void UnassignSupervision(tdaten2& plan, std::size_t duty)
{
    TAufsicht* a = dutyOf(plan, duty);
    if (!a)
        return;
    const std::size_t teacher = a->Lehrer;
    if (TLehrer* t = plan.teacher(teacher)) {
        auto& list = t->Aufsichten;
        // Position 0 is not part of the list, so the search starts at 1. Removing 7 from 4, 7, 9,
        // 0 gives 4, 9, 0, 0: the gap must close because readers stop at the first 0.
        const auto kept = std::remove(list.begin() + 1, list.end(), static_cast<std::uint16_t>(duty));
        std::fill(kept, list.end(), std::uint16_t{0});
        // Only a presence entry is cleared; whatever else stands at the slot stays. This needs the
        // duty's slot and position, which remain unchanged here.
        if (const std::int16_t* entry = presenceEntry(plan, *a, teacher); entry && *entry == kEintragPraesenz)
            ClearEntityAtSlot(plan, 2, teacher, a->Slot);
    }
    a->Lehrer = 0;
}

// Returns the first matching duty in list order, or 0. The break between two periods can be named
// from either side, so a duty after period 2 is also found when asked for one before period 3 of
// the same day.
std::size_t FindTeacherSupervision(const tdaten2& plan, std::size_t teacher, std::size_t slot, int position)
{
    const TLehrer* t = plan.teacher(teacher);
    if (!t || !plan.isValidSlot(slot))
        return 0;
    const std::size_t day = detail::slotDay(plan, slot);
    const std::size_t period = detail::slotPeriod(plan, slot);
    const std::size_t before = period > 1 ? detail::validSlotAt(plan, day, period - 1) : 0;
    const std::size_t after = period < plan.StundenProTag ? detail::validSlotAt(plan, day, period + 1) : 0;
    for (std::size_t pos = 1; pos <= 10 && t->Aufsichten[pos] != 0; ++pos) {
        const std::size_t d = t->Aufsichten[pos];
        const TAufsicht* a = dutyOf(plan, d);
        if (!a)
            continue;
        if (a->Lage == position && a->Slot == slot)
            return d;
        if (position == kAufsichtVor && a->Lage == kAufsichtNach && before != 0 && a->Slot == before)
            return d;
        if (position == kAufsichtNach && a->Lage == kAufsichtVor && after != 0 && a->Slot == after)
            return d;
    }
    return 0;
}

// Returns 0 for no clash, the slot number for a clash with a lesson, or kClashingDuty plus the
// duty number for a clash with another duty. Lessons are tested first, so they win when both
// clash. A duty without a supervision time or a valid day gives 0.
int FindSupervisionTimeClash(const tdaten2& plan, std::size_t teacher, std::size_t duty)
{
    const TLehrer* t = plan.teacher(teacher);
    const TAufsicht* a = dutyOf(plan, duty);
    if (!t || !a || !plan.supervisionTime(a->Zeit))
        return 0;
    const std::uint32_t range = dutyTimeRange(plan, *a);
    const std::size_t day = detail::slotDay(plan, a->Slot);
    if (day == 0)
        return 0;
    for (std::size_t p = 1; p <= std::min<std::size_t>(plan.StundenProTag, kMaxStunden); ++p) {
        const std::size_t s = detail::validSlotAt(plan, day, p);
        if (s == 0)
            continue;
        const std::uint32_t lesson = GetTeacherSlotTimeRange(plan, teacher, s, true);
        if (lesson != kFreeTimeRange && RangesOverlap(lesson, range))
            return static_cast<int>(s);
    }
    for (std::size_t pos = 1; pos <= 10 && t->Aufsichten[pos] != 0; ++pos) {
        const std::size_t m = t->Aufsichten[pos];
        const TAufsicht* other = dutyOf(plan, m);
        // Only other duties on the same day that have a supervision time can be compared.
        if (m == duty || !other || !plan.supervisionTime(other->Zeit) || detail::slotDay(plan, other->Slot) != day)
            continue;
        if (RangesOverlap(dutyTimeRange(plan, *other), range))
            return kClashingDuty + static_cast<int>(m);
    }
    return 0;
}

// Returns the lowest-numbered teacher who has at least one of the given function bits and any
// entry other than 0 at the slot.
std::size_t FindBusyFlaggedTeacher(const tdaten2& plan, std::size_t slot, std::uint16_t functionBits)
{
    if (!plan.isValidSlot(slot))
        return 0;
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t)
        if (const TLehrer* l = plan.teacher(t);
            l && (l->Funktion & functionBits) != 0 && slots::teacherEntryValue(plan, t, slot) != 0)
            return t;
    return 0;
}

void SetFlaggedTeachersSpecialHour(tdaten2& plan, std::size_t slot, int entry, bool undo)
{
    // The entry decides whom it concerns: kEintragPersonalrat selects teachers with bit 2,
    // kEintragDirektorat those with bit 1. Other entries change nothing.
    const std::uint16_t function = entry == kEintragPersonalrat ? 2 : entry == kEintragDirektorat ? 1 : 0;
    if (function == 0 || !plan.isValidSlot(slot))
        return;
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t) {
        TLehrer* l = plan.teacher(t);
        if (!l || (l->Funktion & function) == 0 || slot >= l->Plan.size())
            continue;
        // A lesson stays: overwriting it here would leave it in the class plans and miscount it.
        if (l->Plan[slot] > 0)
            continue;
        l->Plan[slot] = static_cast<std::int16_t>(entry);
        if (undo && programState().UndoRing) {
            // Each changed teacher gets a separate record, holding the slot, the new entry, the
            // teacher's number and the rooms at that slot.
            TUndoEintrag* record = StartUndoRecord(programState().UndoSetzInfo);
            record->ts = static_cast<std::uint8_t>(slot);
            record->un_eintrag = entry;
            record->un_rr[1] = 2;
            record->un_rr[2] = static_cast<std::int32_t>(t);
            record->un_rr[3] = 0;
            if (slot < l->Raeume.size())
                record->un_Lrarr[2] = l->Raeume[slot];
        }
    }
}

// Returns the teacher's first listed duty on that day whose supervision time overlaps the window,
// or 0. Duties without a supervision time are passed over, even if their slot lies on the day.
std::size_t FindTeacherSupervisionInTimeWindow(const tdaten2& plan, std::size_t teacher, std::size_t day,
                                               std::uint32_t window)
{
    const TLehrer* t = plan.teacher(teacher);
    if (!t)
        return 0;
    for (std::size_t pos = 1; pos <= 10 && t->Aufsichten[pos] != 0; ++pos) {
        const std::size_t d = t->Aufsichten[pos];
        const TAufsicht* a = dutyOf(plan, d);
        if (a && plan.supervisionTime(a->Zeit) && detail::slotDay(plan, a->Slot) == day &&
            RangesOverlap(dutyTimeRange(plan, *a), window))
            return d;
    }
    return 0;
}

} // namespace korva
