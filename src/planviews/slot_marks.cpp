/*
 * Works out a number per slot that tells the plan grid how to mark it, by asking the plan data
 * about swaps, rooms and teacher lessons. ComputeSwapMarks starts from an empty array, whereas the
 * room and occupied marks are written over what the caller passes in. Slots above 144 are left out
 * throughout, since SlotMarks ends there.
 */
#include "planviews/slot_marks.h"

#include "placement/swap_units.h"

#include "plandata/coupling_rings.h"
#include "plandata/plan_entries.h"
#include "plandata/predicates.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/slot_access.h"
#include "plandata/tdaten2.h"

#include <algorithm>

namespace korva {

namespace {

constexpr std::uint32_t SwapTestsLeftOut = 0x1 | 0x100 | 0x800 | 0x1000 | 0x4000 | 0x800000;
constexpr std::uint32_t SwapTestsAdded = 0x2;

int lastMarkedSlot(const tdaten2& plan)
{
    return std::min<int>(plan.SlotZahl, 144);
}

} // namespace

void MarkFollowingPeriods(const tdaten2& plan, SlotMarks& marks, int slot, int count, std::int16_t mark)
{
    if (slot < 1 || slot > lastMarkedSlot(plan))
        return;
    // Offsets 1 to count - 1 are tried; a neighbour outside 1 to 144 is passed over, which also
    // covers the end of the day.
    for (int i = 1; i < count; ++i)
        if (const std::size_t next = slots::sameDayNeighbour(plan, static_cast<std::size_t>(slot), i); next >= 1 && next <= 144)
            marks[next] = mark;
}

std::uint32_t SwapMarkTests(std::uint32_t setzTests)
{
    // Bits are removed before the extra one is added, so 0x101 becomes 0x2 and an unrelated bit
    // such as 0x10 survives.
    return (setzTests & ~SwapTestsLeftOut) | SwapTestsAdded;
}

void ComputeSwapMarks(tdaten2& plan, std::uint8_t kind, std::size_t index, std::int32_t unit, int slot,
                      std::uint32_t setzTests, SlotMarks& marks, TSlotSet& result)
{
    // Both outputs are emptied before the kind is checked, so an unsupported kind yields no marks
    // instead of old ones.
    ClearSet(result);
    marks.fill(0);
    if (kind != 1 && kind != 2)
        return;
    TAuswahlMenge classes;
    // A coupled unit brings in the classes of its whole ring, because the swap test is run for all
    // of them together. For an empty slot of a class plan the shown class stands alone.
    if (unit > 0)
        ForEachRingUnit(plan, static_cast<std::size_t>(unit),
                        [&](std::size_t v) { IncludeSetMember(plan.unit(v)->Klasse, classes); });
    else if (unit == 0 && kind == 1)
        IncludeSetMember(index, classes);
    const std::uint32_t tests = SwapMarkTests(setzTests);
    const int block = unit > 0 ? GetUnitBlockSize(plan, static_cast<std::size_t>(unit)) : 0;
    for (int s = 1; s <= lastMarkedSlot(plan); ++s) {
        // A negative unit blocks the whole grid with -1.
        if (unit < 0 || s == slot) {
            marks[static_cast<std::size_t>(s)] = -1;
            continue;
        }
        if (!CanSwapClassSlots(plan, static_cast<std::size_t>(slot), tests, classes, static_cast<std::size_t>(s)))
            continue;
        marks[static_cast<std::size_t>(s)] = 5;
        // If the loop reaches the following period later, a 5 or -1 replaces this 8.
        if (block == 2)
            MarkFollowingPeriods(plan, marks, s, 2, 8);
        // With a unit, each swappable slot joins the result. Without one, a class plan needs a
        // lesson at the target slot, and a teacher plan adds nothing.
        const bool member =
            kind == 1 ? unit > 0 || GetEntityEntryAtSlot(plan, static_cast<std::size_t>(s), 1, index) > 0 : unit > 0;
        if (member)
            IncludeSetMember(static_cast<std::size_t>(s), result);
    }
}

void ComputeRoomMarks(const tdaten2& plan, std::int32_t unit, SlotMarks& marks)
{
    const TEinheit* u = unit > 0 ? plan.unit(static_cast<std::size_t>(unit)) : nullptr;
    const TFachraumgruppe* group = u ? plan.subjectRoomGroup(u->Fachraumgruppe) : nullptr;
    // Without a unit or a room group the marks stay as the caller left them.
    if (!group)
        return;
    for (int s = 1; s <= lastMarkedSlot(plan); ++s) {
        for (int i = 1; i <= group->Anzahl && i <= 16; ++i) {
            const TRaum* room = plan.room(group->Raeume[i]);
            if (!room || GetRoomOccupant(plan, group->Raeume[i], static_cast<std::size_t>(s), 1) != 0)
                continue;
            marks[static_cast<std::size_t>(s)] = room->Platzzahl >= u->Schuelersumme ? 7 : 6;
            break;
        }
    }
}

void MarkOccupiedSlots(const tdaten2& plan, int teacher, std::int32_t unitFilter, SlotMarks& marks)
{
    for (int s = 1; s <= lastMarkedSlot(plan); ++s) {
        const int entry = GetTeacherUnitAt(plan, static_cast<std::size_t>(teacher), static_cast<std::size_t>(s));
        bool mark = false;
        if (entry > 0)
            mark = unitFilter <= 0 || entry == unitFilter ||
                   AreInSameCoupling(plan, static_cast<std::size_t>(entry), static_cast<std::size_t>(unitFilter));
        else if (entry < 0)
            mark = IsSetMember(static_cast<std::size_t>(-entry) + 1, programState().RoomableSpecialHours);
        if (mark)
            marks[static_cast<std::size_t>(s)] = 1;
    }
}

} // namespace korva
