/*
 * Tests and carries out the exchange of the lessons in two slots of one class or teacher plan. The
 * test starts from the classes of the lesson that moves and widens that set with the classes
 * coupled to the lessons coming back, trying each lesson at its new slot against a plan from which
 * the departing lessons are briefly lifted. The exchange runs the same test first, then takes the
 * couplings out of both slots before it places them crosswise. Its writes go through the undo
 * records, so a step that fails halfway is taken back to the position noted at the start.
 */
#include "placement/swap_units.h"

#include "placement/place_unit.h"
#include "placement/plan_removal.h"
#include "plandata/plan_entries.h"
#include "plandata/predicates.h"
#include "plandata/program_state.h"
#include "plandata/slot_access.h"
#include "plandata/tdaten2.h"
#include "plandata/undo_ring.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace korva {

namespace {

// These tests are masked out of the set whatever the program settings say, so none of them can
// refuse an exchange.
constexpr TSetzTestFlags kNotForSwaps = SetzTest::Klassen | SetzTest::GetrennteDoppel | SetzTest::DoppelVormittagsende |
                                        SetzTest::ZuvieleDoppel | SetzTest::Wochenstunden | SetzTest::Folgetage;
constexpr std::int16_t kAllRooms = 2;

// Callers read 0 as "no following slot on this day".
std::size_t nextSlotOfDay(const tdaten2& plan, std::size_t slot)
{
    return slots::sameDayNeighbour(plan, slot, 1);
}

// The check for a positive value comes first because 0 and negative entries are not unit numbers
// and must not reach the cast to an unsigned index.
bool isDouble(const tdaten2& plan, int unit) { return unit > 0 && GetUnitBlockSize(plan, static_cast<std::size_t>(unit)) == 2; }

// The slot test of unit at target with the lessons that leave the target block in the tested
// classes set aside: their teachers are free there once the exchange is made. Without this two
// lessons of one teacher could never change places.
bool passesAfterExchange(tdaten2& plan, TSetzTestFlags tests, int unit, std::size_t target, const TAuswahlMenge& classes)
{
    // An empty entry has nothing to place and passes; a negative one is not a unit and can never
    // be exchanged.
    if (unit == 0)
        return true;
    if (unit < 0)
        return false;
    std::vector<std::pair<std::int16_t*, std::int16_t>> setAside;
    // A block is cleared over its whole length: a double tested at period 3 has the teachers of
    // periods 3 and 4 set aside.
    const int length = std::max(1, GetUnitBlockSize(plan, static_cast<std::size_t>(unit)));
    const std::size_t d = plan.SlotTag[target];
    for (int i = 0; i < length; ++i) {
        const int period = plan.SlotStunde[target] + i;
        // The period is compared with kMaxStunden before the lookup, so a block running past the
        // end of the day skips those periods here and leaves the verdict to the slot test.
        const std::size_t t = period <= static_cast<int>(kMaxStunden) ? plan.slotAt(d, static_cast<std::size_t>(period)) : 0;
        if (t == 0)
            continue;
        for (std::size_t c = 1; c <= plan.KlassenZahl; ++c) {
            // Only classes already in the set give up their lesson. A lesson of the same coupling
            // as the tested unit stays where it is.
            const int leaving = IsSetMember(c, classes) ? slots::classEntryValue(plan, c, t) : 0;
            if (leaving <= 0 || slots::sameCoupling(plan, static_cast<std::size_t>(leaving), static_cast<std::size_t>(unit)))
                continue;
            slots::forEachRingUnit(plan, static_cast<std::size_t>(leaving), [&](std::size_t, const TEinheit& w) {
                std::int16_t* te = slots::teacherEntry(plan, w.Lehrer, t);
                if (te && *te > 0 &&
                    slots::sameCoupling(plan, static_cast<std::size_t>(*te), static_cast<std::size_t>(leaving))) {
                    // Pointer and old value are kept together for the way back. The entry is
                    // zeroed at once, so a second class of the same coupling finds 0 and does not
                    // save it twice.
                    setAside.emplace_back(te, *te);
                    *te = 0;
                }
                return true;
            });
        }
    }
    TProblemFeld feld;
    const bool ok = TestUnitAtSlot(plan, true, tests, unit, static_cast<std::uint8_t>(target), feld, true, programState().Settings) == 0;
    // The entries go back before the result is returned, on success and on refusal alike, because
    // the plan must look untouched to the caller.
    for (auto it = setAside.rbegin(); it != setAside.rend(); ++it)
        *it->first = it->second;
    return ok;
}

int planEntry(const tdaten2& plan, std::uint8_t kind, std::size_t index, std::size_t slot)
{
    // Only kind 2 reads the teacher plan; any other kind is read as a class plan.
    return kind == 2 ? GetTeacherUnitAt(plan, index, slot) : slots::classEntryValue(plan, index, slot);
}

// The swap test; classes grows to the set closed over the couplings that move.
bool canSwapClassSlots(tdaten2& plan, std::size_t slotA, TSetzTestFlags tests, TAuswahlMenge& classes, std::size_t slotB)
{
    if (slotA == slotB || !plan.isValidSlot(slotA) || !plan.isValidSlot(slotB))
        return false;
    // Within one day the exchange does not change how many lessons the day holds, so the daily
    // limit has no say.
    if (plan.SlotTag[slotA] == plan.SlotTag[slotB])
        tests &= ~SetzTest::StundenProTag;
    const std::size_t nextA = nextSlotOfDay(plan, slotA);
    const std::size_t nextB = nextSlotOfDay(plan, slotB);
    TAuswahlMenge seen;
    // The passes repeat while classes are being added. If class 3 brings in class 1, the running
    // pass is already beyond 1, so a further pass tests it; a higher number is still reached in
    // the same pass.
    for (bool added = true; added;) {
        added = false;
        for (std::size_t c = 1; c <= plan.KlassenZahl; ++c) {
            if (!IsSetMember(c, classes) || IsSetMember(c, seen))
                continue;
            // Each class is tested once, which also bounds the loop, since the set can grow no
            // further than the existing classes.
            IncludeSetMember(c, seen);
            const int a = slots::classEntryValue(plan, c, slotA);
            if (a < 0 || (a > 0 && !passesAfterExchange(plan, tests, a, slotB, classes)))
                return false;
            const int b = slots::classEntryValue(plan, c, slotB);
            // A class with nothing in either slot has nothing to exchange, and that refuses the
            // whole swap.
            if (a == 0 && b == 0)
                return false;
            const bool doubleA = isDouble(plan, a);
            const bool doubleB = isDouble(plan, b);
            if (doubleA && (nextA == 0 || nextB == 0))
                return false;
            bool ok = false;
            // A single lesson at slotA cannot take the place of a double at slotB; a double
            // against singles is accepted only with the double at slotA.
            if (!doubleA) {
                if (doubleB)
                    return false;
                ok = passesAfterExchange(plan, tests, b, slotA, classes);
            } else if (doubleB) {
                ok = passesAfterExchange(plan, tests, b, slotA, classes);
            } else {
                // A double against singles also displaces the lesson after slotB. With the double
                // in periods 1 and 2 and singles in 5 and 6, first 5 to 1 and 6 to 2 is tried,
                // then 5 to 2 and 6 to 1.
                const int f = slots::classEntryValue(plan, c, nextB);
                ok = passesAfterExchange(plan, tests, b, slotA, classes) && passesAfterExchange(plan, tests, f, nextA, classes);
                if (!ok)
                    ok = passesAfterExchange(plan, tests, b, nextA, classes) && passesAfterExchange(plan, tests, f, slotA, classes);
            }
            if (!ok)
                return false;
            if (b > 0)
                slots::forEachRingUnit(plan, static_cast<std::size_t>(b), [&](std::size_t, const TEinheit& v) {
                    if (plan.schoolClass(v.Klasse) && !IsSetMember(v.Klasse, classes)) {
                        IncludeSetMember(v.Klasse, classes);
                        added = true;
                    }
                    return true;
                });
        }
    }
    return true;
}

bool swapClosure(tdaten2& plan, std::uint8_t planKind, std::size_t planIndex, std::size_t slotA, std::size_t slotB,
                 std::int32_t unitAtA, TAuswahlMenge& classes)
{
    ClearSet(classes);
    if (unitAtA < 0 || slotA == 0 || slotB == 0)
        return false;
    // An empty slot of a teacher plan takes its classes from the lesson that comes over, so
    // that lesson is tested too.
    int source = unitAtA;
    // A negative entry at slotB is clamped to 0 and so contributes no classes.
    if (source == 0 && planKind == 2)
        source = std::max(0, GetTeacherUnitAt(plan, planIndex, slotB));
    if (source > 0)
        slots::forEachRingUnit(plan, static_cast<std::size_t>(source), [&](std::size_t, const TEinheit& v) {
            IncludeSetMember(v.Klasse, classes);
            return true;
        });
    else if (planKind == 1)
        IncludeSetMember(planIndex, classes);
    // The teacher test is forced on even if the settings have it off.
    const TSetzTestFlags tests = (programState().SetzTests | SetzTest::Lehrer) & ~kNotForSwaps;
    return canSwapClassSlots(plan, slotA, tests, classes, slotB);
}

// The couplings standing at the slot in the classes, one unit each.
void collectCouplingsAt(const tdaten2& plan, const TAuswahlMenge& classes, std::size_t slot, std::vector<int>& units)
{
    // The list may arrive with the plan's own lesson in it. Comparing by coupling keeps that unit
    // as the representative, so no coupling is removed or placed twice.
    for (std::size_t c = 1; c <= plan.KlassenZahl; ++c) {
        const int e = IsSetMember(c, classes) ? slots::classEntryValue(plan, c, slot) : 0;
        if (e > 0 && std::none_of(units.begin(), units.end(), [&](int u) {
                return slots::sameCoupling(plan, static_cast<std::size_t>(u), static_cast<std::size_t>(e));
            }))
            units.push_back(e);
    }
}

bool removeCouplingAt(tdaten2& plan, int unit, std::size_t slot)
{
    // The removal is addressed through the plan of the unit's teacher, which works whichever class
    // the unit was found in. An unknown unit counts as failure.
    const TEinheit* e = plan.unit(static_cast<std::size_t>(unit));
    return e && DeletePlanEntry(plan, 2, e->Lehrer, kAllRooms, true, true, static_cast<std::uint8_t>(slot), 0);
}

} // namespace

bool CanSwapClassSlots(tdaten2& plan, std::size_t slotA, TSetzTestFlags tests, TAuswahlMenge classes, std::size_t slotB)
{
    // The set is passed by value, so the classes added during the test stay in this copy.
    return canSwapClassSlots(plan, slotA, tests, classes, slotB);
}

bool CanSwapLessons(tdaten2& plan, std::uint8_t planKind, std::size_t planIndex, std::size_t slotA, std::size_t slotB,
                    std::int32_t unitAtA)
{
    TAuswahlMenge classes;
    return swapClosure(plan, planKind, planIndex, slotA, slotB, unitAtA, classes);
}

bool PlaceSwappedLesson(tdaten2& plan, std::int32_t unit, std::size_t slot, bool closeGroup, std::size_t planIndex,
                        std::uint8_t planKind)
{
    if (unit == 0)
        return true;
    std::size_t index = planIndex;
    std::uint8_t kind = planKind;
    // A real unit is placed through its own class, because it may belong to a class other than the
    // plan being edited; a negative entry keeps the plan it was given.
    if (unit > 0) {
        const TEinheit* e = plan.unit(static_cast<std::size_t>(unit));
        if (!e)
            return false;
        kind = 1;
        index = e->Klasse;
    }
    const std::int32_t p0 = programState().UndoPosition;
    if (!PlaceUnit(plan, static_cast<std::int16_t>(index), kind, unit, static_cast<std::uint8_t>(slot), false, 0, programState().Settings))
        return false;
    // Without a ring, or when the placing wrote nothing, there is no record to mark. Otherwise the
    // first new record keeps its low eleven bits and gains the re-placement mark.
    if (programState().UndoRing && programState().UndoPosition != p0) {
        TUndoEintrag& first = programState().UndoRing->record(p0 + 1);
        first.Uinfo = static_cast<std::uint16_t>((first.Uinfo & 0x7FF) | kUndoWiederverplant);
        if (closeGroup)
            MarkUndoGroupEnd(p0);
    }
    return true;
}

bool SwapTwoLessons(tdaten2& plan, std::uint8_t planKind, std::size_t planIndex, std::size_t slotA, std::size_t slotB)
{
    if (!plan.isValidSlot(slotA) || !plan.isValidSlot(slotB))
        return false;
    const std::int32_t p0 = programState().UndoPosition;
    // Both entries are read before anything is removed, since later steps identify the lessons by
    // these numbers.
    const int x = planEntry(plan, planKind, planIndex, slotA);
    const int y = planEntry(plan, planKind, planIndex, slotB);
    TAuswahlMenge classes;
    if (!swapClosure(plan, planKind, planIndex, slotA, slotB, x, classes))
        return false;
    // Every coupling of the tested classes trades places, not only the two lessons of this plan:
    // the swap test has let them all through, and the placing would otherwise push them out.
    std::vector<int> fromA, fromB;
    if (x > 0)
        fromA.push_back(x);
    if (y > 0)
        fromB.push_back(y);
    collectCouplingsAt(plan, classes, slotA, fromA);
    collectCouplingsAt(plan, classes, slotB, fromB);
    // A double lesson meeting a single one also moves the lesson after the single one.
    const std::size_t nextA = nextSlotOfDay(plan, slotA);
    const std::size_t nextB = nextSlotOfDay(plan, slotB);
    int f = 0;
    // The following lesson is dropped if it belongs to a coupling that already moves. With a
    // double in periods 3 and 4 and slotB at period 2, the slot after slotB holds the double
    // itself, which must not be removed again.
    if (isDouble(plan, x) && !isDouble(plan, y) && nextB != 0) {
        f = planEntry(plan, planKind, planIndex, nextB);
        if (f < 0 || (f > 0 && (slots::sameCoupling(plan, static_cast<std::size_t>(f), static_cast<std::size_t>(x)) ||
                               (y > 0 && slots::sameCoupling(plan, static_cast<std::size_t>(f), static_cast<std::size_t>(y))))))
            f = 0;
    }
    auto fail = [&]() {
        UndoLastStep(plan, p0);
        return false;
    };
    const auto index = static_cast<std::int32_t>(planIndex);
    // Nothing has been written up to here, so these refusals return directly instead of going
    // through fail.
    if (x < 0 || y < 0)
        return false;
    // Two empty slots of a teacher plan give the test no class to object to, so they are turned
    // away here.
    if (x == 0 && y == 0)
        return false;
    if (x != 0 && !DeletePlanEntry(plan, planKind, index, kAllRooms, true, true, static_cast<std::uint8_t>(slotA), 0))
        return fail();
    if (y != 0 && !DeletePlanEntry(plan, planKind, index, kAllRooms, true, true, static_cast<std::uint8_t>(slotB), 0))
        return fail();
    // An earlier removal may already have taken a unit out, hence the look at the plan before each
    // removal. Both slots are emptied before the first placing so that no lesson meets one that is
    // about to leave.
    for (int u : fromA)
        if (u != x && IsUnitPlacedAt(plan, static_cast<std::size_t>(u), slotA) && !removeCouplingAt(plan, u, slotA))
            return fail();
    for (int u : fromB)
        if (u != y && IsUnitPlacedAt(plan, static_cast<std::size_t>(u), slotB) && !removeCouplingAt(plan, u, slotB))
            return fail();
    if (f != 0 && !removeCouplingAt(plan, f, nextB))
        return fail();
    // The group stays open on every single placing; it is closed once at the end.
    for (int u : fromA)
        if (!PlaceSwappedLesson(plan, u, slotB, false, planIndex, planKind))
            return fail();
    std::size_t toA = slotA, fTarget = nextA;
    if (f != 0 && y > 0) {
        // The order the swap test found: the single lesson first, else the other way round.
        TProblemFeld feld;
        // The double already stands at slotB and the singles are out, so the plan can be tested as
        // it is. If the single does not fit at slotA the targets change over: with the double from
        // periods 1 and 2, it goes to 2 and its follower to 1.
        if (TestUnitAtSlot(plan, true, (programState().SetzTests | SetzTest::Lehrer) & ~kNotForSwaps, y, static_cast<std::uint8_t>(slotA),
                           feld, false, programState().Settings) != 0)
            std::swap(toA, fTarget);
    }
    // Only the plan's own lesson follows the chosen order; the other couplings from slotB go to
    // slotA.
    for (int u : fromB)
        if (!PlaceSwappedLesson(plan, u, u == y ? toA : slotA, false, planIndex, planKind))
            return fail();
    if (f != 0 && !PlaceSwappedLesson(plan, f, fTarget, false, planIndex, planKind))
        return fail();
    // Closing the group from the starting position joins the removals and placings into one undo
    // action.
    if (programState().UndoRing && programState().UndoPosition != p0)
        MarkUndoGroupEnd(p0);
    return true;
}

} // namespace korva
