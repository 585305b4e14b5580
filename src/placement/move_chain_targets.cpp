// Which slots the next link of a chain may go to, and the check of a move request before a
// search starts.

#include "placement/move_chain_journal.h"
#include "placement/move_chain_search.h"

#include "placement/placement_check.h"
#include "placement/slot_test.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_texts.h"
#include "plandata/lesson_forms.h"
#include "plandata/placement_ratings.h"
#include "plandata/plan_entries.h"
#include "plandata/predicates.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/slot_access.h"
#include "plandata/tdaten2.h"
#include "plandata/teacher_day.h"
#include "plandata/time_grid_overlaps.h"
#include "plandata/undo_ring.h"
#include "plandata/week_grid.h"

#include <algorithm>

namespace korva {

namespace {

// Grid entries are signed: a positive one is a unit number, while zero and negative ones name no
// unit. Both of these become 0, so a negative entry cannot turn into a huge index.
std::size_t targetUnitOf(std::int64_t u) { return u > 0 ? static_cast<std::size_t>(u) : 0; }

// Raises the stored size to at least 1, so a unit with size 0 still passes the tests for "== 1"
// and counts as a single lesson.
int blockSize(const tdaten2& plan, std::size_t unit) { return std::max(1, GetUnitBlockSize(plan, unit)); }

// Reads the bit with value 2 from Setzflags; an unknown unit gives false. Callers pass the result
// on to the double lesson lookups, so both halves of a double are found under the same setting.
bool noBreakFlag(const tdaten2& plan, std::size_t unit)
{
    const TEinheit* e = plan.unit(unit);
    return e && (e->Setzflags & 2) != 0;
}


// Gives 0 for an empty or negative cell and for an unknown unit, so the callers can look up a
// neighbouring lesson without testing the cell first.
std::size_t classOfUnit(const tdaten2& plan, int cell)
{
    const TEinheit* e = cell > 0 ? plan.unit(static_cast<std::size_t>(cell)) : nullptr;
    return e ? e->Klasse : 0;
}

// Both conditions must hold. With Vormittagsende 6, period 7 counts only if its Stundenart also
// carries the afternoon bit, and period 6 never does. Day and period are used as indexes
// unchecked, so they must lie inside the grid.
bool isAfternoonPeriod(const tdaten2& plan, std::size_t day, std::size_t period)
{
    return period > plan.Tage[day].Vormittagsende && (plan.Stundenart[day][period] & kStundenartNachmittag);
}

} // namespace

// Looks only at links 1 to placed, those that already have a target. Slot s is taken if one of
// them moved the same coupling out of s, or if one of them goes to s and shares a class or teacher
// with the coupling of unit. Slot 0 stands for "no second half" and is never in use.
bool IsSlotUsedByRelatedLink(const tdaten2& plan, const TKettenknoten& node, std::size_t unit, std::size_t s)
{
    if (s == 0)
        return false;
    TAuswahlMenge classes{}, teachers{};
    ForEachRingUnit(plan, unit, [&](std::size_t r) {
        IncludeSetMember(plan.unit(r)->Klasse, classes);
        IncludeSetMember(plan.unit(r)->Lehrer, teachers);
    });
    for (std::size_t k = 1; k <= node.placed; ++k) {
        const TKettenglied& link = node.link[k];
        const std::size_t lu = targetUnitOf(link.unit);
        // Going back to a slot this coupling left earlier in the chain would undo that link and
        // let the search run in circles.
        if (AreInSameCoupling(plan, lu, unit) && (link.from == s || link.from2 == s))
            return true;
        if (link.to != s && link.to2 != s)
            continue;
        bool shares = false;
        ForEachRingUnit(plan, lu, [&](std::size_t r) {
            // The value is overwritten for each ring unit, not collected, so the walk has to end
            // at the first match; returning false asks for that.
            shares = IsSetMember(plan.unit(r)->Klasse, classes) || IsSetMember(plan.unit(r)->Lehrer, teachers);
            return !shares;
        });
        if (shares)
            return true;
    }
    return false;
}

// A condition is tested only if ChainConditionSatisfiedAtStart holds for it. A condition that
// fails this test does not block the move, and neither does a unit without one. The slot is
// narrowed to eight bits for the check, so slot numbers must stay below 256.
bool CheckChainCondition(const tdaten2& plan, std::size_t unit, std::size_t, std::size_t s)
{
    const TEinheit* e = plan.unit(unit);
    if (!e || e->Bedingung == 0 || !ChainConditionSatisfiedAtStart(e->Bedingung))
        return true;
    return CheckUnitConditionAtSlot(plan, 0x4000, static_cast<std::int32_t>(unit), 1, static_cast<std::uint8_t>(s), programState().Settings);
}

// Free means an entry of exactly 0: a negative entry is as unusable as a lesson. An unknown class
// has no free slot, so the result is false for it.
bool ClassHasFreeSlot(const tdaten2& plan, std::size_t klasse)
{
    for (std::size_t s = 1; s <= plan.SlotZahl; ++s)
        if (plan.schoolClass(klasse) && slots::classEntryValue(plan, klasse, s) == 0)
            return true;
    return false;
}

// Fills the buffer for the first link without a target: 0 for a free slot, kChainSlotOccupied
// where a lesson of the class has to give way, kChainSlotImpossible otherwise. Tests on the unit
// alone come first, then each ring unit removes further slots, and last the open gaps may narrow
// the free ones. A slot once impossible is not opened again, so the later steps can rely on the
// earlier ones.
void MarkChainTargetSlots(const tdaten2& plan, const TKettenknoten& node, TKettenZielpuffer& buffer)
{
    const TVerschiebeParameter& p = moveChainSearch().Verschiebeparameter;
    // Links 1 to placed are settled; with placed = 2, link 3 is the one to find slots for. Its
    // unit, from and from2 must already be filled in.
    const std::size_t m = std::size_t{node.placed} + 1;
    const TKettenglied& link = node.link[m];
    const std::size_t U = targetUnitOf(link.unit);
    const std::size_t f = link.from;
    const bool isDouble = link.from2 != 0;
    const bool noBreak = noBreakFlag(plan, U);
    const std::size_t slotCount = plan.SlotZahl;
    // Everything starts as impossible, so an unknown unit offers no target, and index 0 and the
    // entries above SlotZahl stay closed.
    buffer.fill(kChainSlotImpossible);
    const TEinheit* ue = plan.unit(U);
    if (!ue)
        return;
    for (std::size_t s = 1; s <= slotCount; ++s)
        buffer[s] = IsTargetSlotAllowed(plan, s) ? 0 : kChainSlotImpossible;
    if (f != 0)
        buffer[f] = kChainSlotImpossible;
    // A double must not move onto a start that overlaps its old place. For a double in periods 3
    // and 4, starting at 4 or at 2 would reuse one of its own halves, so both are closed along
    // with 3 itself.
    if (IsDoubleAtSlot(plan, U, f, noBreak)) {
        if (const std::size_t second = GetDoubleSecondSlot(plan, f, noBreak))
            buffer[second] = kChainSlotImpossible;
        const int period = slots::periodOfSlot(plan, f);
        if (const std::size_t before = period > 1 ? plan.slotAt(plan.SlotTag[f], period - 1) : 0)
            buffer[before] = kChainSlotImpossible;
    }
    auto allImpossible = [&] { std::fill(buffer.begin() + 1, buffer.begin() + slotCount + 1, kChainSlotImpossible); };

    for (std::size_t i = 1; i <= slotCount; ++i) {
        if (buffer[i] != 0)
            continue;
        // For a double, i is the first half and t the second; t = 0 means no double can start at
        // i. For a single, t is also 0 and the tests on the second half drop out.
        const std::size_t t = isDouble ? GetDoubleSecondSlot(plan, i, noBreak) : 0;
        // Related links, time settings and lesson form marks are tested for both halves, but the
        // ban, the chain condition and the afternoon rule only for the start slot.
        // CheckUnitLessonFormMarks returns 0 when it has no objection.
        const bool ok = (!isDouble || t != 0) && !IsSlotUsedByRelatedLink(plan, node, U, i) &&
                        (t == 0 || !IsSlotUsedByRelatedLink(plan, node, U, t)) &&
                        IsSlotAllowedByTimeSetting(plan, U, i) && (t == 0 || IsSlotAllowedByTimeSetting(plan, U, t)) &&
                        !IsChainMoveBanned(plan, U, f, i) && (!p.BedingungenPruefen || CheckChainCondition(plan, U, f, i)) &&
                        (!p.NachmittagVerbot || CheckLongAfternoonRule(plan, U, f, false, i)) &&
                        CheckUnitLessonFormMarks(plan, U, i) == 0 && (t == 0 || CheckUnitLessonFormMarks(plan, U, t) == 0);
        if (!ok)
            buffer[i] = kChainSlotImpossible;
    }

    // Open gaps of the ring's classes minus the slots the remaining links can still fill, carried
    // on from class to class. Two gaps and one single link left give 2 - 1 = 1, so the chain can
    // no longer close them; with a double left the balance is 0.
    int gapBalance = 0;
    TAuswahlMenge seenClasses{};
    TAuswahlMenge ringClasses{};
    bool stop = false;
    ForEachRingUnit(plan, U, [&](std::size_t r) {
        const TEinheit& re = *plan.unit(r);
        const std::size_t c = re.Klasse;
        const std::size_t l = re.Lehrer;
        IncludeSetMember(c, ringClasses);
        // A class may occur several times in a coupling; its gaps and links must enter the balance
        // once.
        if (!IsSetMember(c, seenClasses)) {
            IncludeSetMember(c, seenClasses);
            for (std::size_t g = 1; g <= node.gapCount; ++g)
                gapBalance += node.gaps[g].klasse == static_cast<std::int16_t>(c);
            // Starts at m because the link being placed now can fill a gap too. A double fills two
            // slots and therefore counts 2.
            for (std::size_t k = m; k <= node.links; ++k)
                if (DoesRingContainClass(plan, c, targetUnitOf(node.link[k].unit)))
                    gapBalance -= node.link[k].from2 != 0 ? 2 : 1;
            if (gapBalance > 0) {
                allImpossible();
                stop = true;
                return false;
            }
        }
        // These reasons hold for the unit as a whole and not for single slots, so the entire week
        // is closed and the ring walk ends.
        if (blockSize(plan, r) > 2 || !IsSetMember(c, p.ErlaubteKlassen) ||
            (IsUnitOneBlock(plan, U) && re.Wochenstunden > 2)) {
            allImpossible();
            stop = true;
            return false;
        }
        const tkla2* klasse = plan.schoolClass(c);
        if (!p.NurVormittag && klasse) {
            std::array<bool, kMaxTage + 1> afternoonDay{};
            int afternoons = 0;
            for (std::size_t d = 1; d <= plan.TageZahl; ++d)
                for (std::size_t h = 1; h <= plan.StundenProTag; ++h)
                    if (const std::size_t s = plan.slotAt(d, h);
                        s && isAfternoonPeriod(plan, d, h) && slots::classEntryValue(plan, c, s) > 0 && !afternoonDay[d]) {
                        afternoonDay[d] = true;
                        ++afternoons;
                    }
            // Once the class has used up its afternoons, no further day may gain one, while days
            // that already have one stay open. With a limit of 2 and lessons on two afternoons,
            // the afternoons of the other days are closed. A limit of 0 closes them from the
            // start.
            if (afternoons >= klasse->MaxNachmittage)
                for (std::size_t d = 1; d <= plan.TageZahl; ++d)
                    if (!afternoonDay[d])
                        for (std::size_t h = 1; h <= plan.StundenProTag; ++h)
                            if (const std::size_t s = plan.slotAt(d, h); s && isAfternoonPeriod(plan, d, h))
                                buffer[s] = kChainSlotImpossible;
        }
        for (std::size_t d = 1; d <= plan.TageZahl; ++d) {
            int onDay = 0;
            bool open = true;
            auto closeDay = [&] {
                for (std::size_t h = 1; h <= plan.StundenProTag; ++h)
                    if (const std::size_t s = plan.slotAt(d, h))
                        buffer[s] = kChainSlotImpossible;
            };
            for (std::size_t h = 1; h <= plan.StundenProTag && open; ++h) {
                const std::size_t i = plan.slotAt(d, h);
                if (i == 0)
                    continue;
                const int x = slots::classEntryValue(plan, c, i);
                const int y = slots::teacherEntryValue(plan, l, i);
                const std::size_t t = isDouble ? GetDoubleSecondSlot(plan, i, noBreak) : 0;
                const int x2 = t ? slots::classEntryValue(plan, c, t) : 0;
                const int y2 = t ? slots::teacherEntryValue(plan, l, t) : 0;
                // Must come before the skip of impossible slots: lessons of this coupling count
                // towards the day even where the slot was ruled out earlier.
                if ((x > 0 && AreInSameCoupling(plan, targetUnitOf(x), U)) || (x2 > 0 && AreInSameCoupling(plan, targetUnitOf(x2), U))) {
                    ++onDay;
                    buffer[i] = kChainSlotImpossible;
                    continue;
                }
                if (buffer[i] == kChainSlotImpossible)
                    continue;
                // An empty or blocked cell passes here, since the sign is tested separately. A
                // lesson longer than one period may be displaced only if AuchDoppel is set.
                auto movable = [&](int cell) { return cell <= 0 || blockSize(plan, targetUnitOf(cell)) == 1 || p.AuchDoppel; };
                auto teacherCellOk = [&](int cell) { return cell >= 0 || IsDisplaceableSpecialHour(cell); };
                const std::size_t y2Class = classOfUnit(plan, y2);
                const TEinheit* y2Unit = y2 > 0 ? plan.unit(targetUnitOf(y2)) : nullptr;
                // The class cells must not be negative, whereas a negative teacher cell is
                // accepted if it is a displaceable special hour. The fixing tests for the second
                // half go by the class and teacher of the lesson found there.
                bool stays = x >= 0 && x2 >= 0 && movable(x) && movable(y) && movable(x2) && movable(y2) &&
                             teacherCellOk(y) && teacherCellOk(y2) && !IsClassLessonFixed(plan, c, i) &&
                             (t == 0 || ((x2 <= 0 || !IsClassLessonFixed(plan, classOfUnit(plan, x2), t)) &&
                                         (y2 <= 0 || !IsClassLessonFixed(plan, y2Class, t)))) &&
                             !IsTeacherLessonFixed(plan, l, i) &&
                             (t == 0 || !y2Unit || !IsTeacherLessonFixed(plan, y2Unit->Lehrer, t)) &&
                             (y2 <= 0 || IsSetMember(y2Class, p.ErlaubteKlassen)) &&
                             !HasClassPseudoFlagAtSlot(plan, c, i) &&
                             (t == 0 || x2 <= 0 || !HasClassPseudoFlagAtSlot(plan, classOfUnit(plan, x2), t));
                if (stays && p.WegePruefen)
                    stays = CheckTeacherLocationChanges(plan, l, U, d, static_cast<int>(h), 1, programState().Settings);
                if (stays && plan.ZeitrasterAktiv)
                    stays = CheckTimeGridConflicts(plan, l, static_cast<int>(U), isDouble ? 2 : 1, static_cast<int>(h), d);
                if (!stays) {
                    buffer[i] = kChainSlotImpossible;
                    continue;
                }
                // Set by one occupied class of the ring, so 0 remains only where each ring class
                // is free. Impossible slots were skipped above, which keeps the bit from being
                // mixed into their value.
                if (x > 0 || x2 > 0)
                    buffer[i] |= kChainSlotOccupied;
                // A colliding subject rules out the whole day, including earlier periods already
                // accepted, so the scan of this day stops here.
                if (p.DoppelZahl && x > 0 && DoUnitSubjectsCollide(plan, targetUnitOf(x), U)) {
                    closeDay();
                    open = false;
                }
            }
            if (open && onDay > 0 && p.DoppelZahl) {
                // Lessons there plus the new one, and one more for a double: one lesson and an
                // arriving double need 1 + 1 + 1 = 3, which closes the day at a MaxProTag of 2. A
                // MaxProTag of 0 sets no limit. With MaxDoppelstunden 0 a day that already has a
                // lesson is closed anyway.
                const int needed = onDay + 1 + (isDouble ? 1 : 0);
                if ((re.MaxProTag != 0 && needed > re.MaxProTag) || re.MaxDoppelstunden == 0) {
                    // A second single on the same day is accepted only where it finds a partner
                    // slot and so forms a double with the lesson already there.
                    closeDay();
                } else if (blockSize(plan, r) == 1 && !(re.Setzflags & 8) && !p.DoppelGetrennt && re.MaxProTag <= 2) {
                    for (std::size_t h = 1; h <= plan.StundenProTag; ++h)
                        if (const std::size_t s = plan.slotAt(d, h);
                            s && buffer[s] != kChainSlotImpossible && FindDoubleLessonPartnerSlot(plan, U, s, noBreak) == 0)
                            buffer[s] = kChainSlotImpossible;
                }
            }
        }
        return true;
    });
    // A negative balance means more slots to fill than gaps, so the link may still use other free
    // slots.
    if (stop || gapBalance != 0)
        return;
    // As many open gaps as links left: every free slot taken must be one of those gaps.
    for (std::size_t i = 1; i <= slotCount; ++i) {
        // Occupied slots stay open as targets: the lesson displaced there passes the task of
        // filling a gap to a later link.
        if (buffer[i] != 0)
            continue;
        bool gap = false;
        // Raises a negative class to 0 before the unsigned conversion, which would otherwise give
        // a huge set index.
        for (std::size_t g = 1; g <= node.gapCount && !gap; ++g)
            gap = node.gaps[g].slot == i && IsSetMember(static_cast<std::size_t>(std::max<std::int16_t>(node.gaps[g].klasse, 0)), ringClasses);
        if (!gap)
            buffer[i] = kChainSlotImpossible;
    }
}

// Collects the objections at the target as bits and appends a readable line for most of them, each
// ended by \r. Note the parameter order: target2 comes before target, and 0 there means a single
// lesson. An unknown unit or a target of 0 gives KlasseAusgeschlossen at once.
std::uint32_t CheckMoveTarget(const tdaten2& plan, std::size_t unit, std::size_t from, std::string& text,
                              std::size_t target2, std::size_t target)
{
    using namespace MoveRequest;
    std::uint32_t bits = 0;
    const TEinheit* e = plan.unit(unit);
    if (!e || target == 0)
        return KlasseAusgeschlossen;
    const std::size_t day = plan.SlotTag[target];
    // A move within one day leaves the number of lessons on it unchanged, so the daily limit
    // matters only for a new day or a unit not yet placed.
    if (from == 0 || plan.SlotTag[from] != day) {
        int count = 0;
        for (std::size_t h = 1; h <= plan.StundenProTag; ++h)
            if (const std::size_t s = plan.slotAt(day, h)) {
                const int cell = slots::teacherEntryValue(plan, e->Lehrer, s);
                count += cell > 0 && AreInSameCoupling(plan, targetUnitOf(cell), unit);
            }
        // Compares with >= because the arriving lesson is not yet counted. With a limit of 2 and
        // one lesson there, a single passes (1 < 2), but a double is refused (1 + 1 = 2).
        if (e->MaxProTag != 0 && count + (target2 != 0 ? 1 : 0) >= e->MaxProTag) {
            bits |= TagVoll;
            text += "Einheit " + FormatUnitText(plan, static_cast<int>(unit)) + "  bereits " + std::to_string(count) +
                    "  Mal am " + std::string(plan.Tage[day].Name) + " verplant\r";
        }
    }
    TAuswahlMenge teachers{}, classes{};
    ForEachRingUnit(plan, unit, [&](std::size_t r) {
        const TEinheit& re = *plan.unit(r);
        // Each teacher is examined once, however many ring units they have. The bit tests below
        // also limit each kind of teacher message to one, so the text names the first teacher
        // affected and not the later ones.
        if (!IsSetMember(re.Lehrer, teachers)) {
            IncludeSetMember(re.Lehrer, teachers);
            const TLehrer* l = plan.teacher(re.Lehrer);
            const std::string name = l ? std::string(l->Kuerzel) : std::string();
            for (const std::size_t s : {target, target2}) {
                if (s == 0)
                    continue;
                const int cell = slots::teacherEntryValue(plan, re.Lehrer, s);
                if (cell <= 0)
                    continue;
                const TEinheit* ce = plan.unit(targetUnitOf(cell));
                const tkla2* ck = ce ? plan.schoolClass(ce->Klasse) : nullptr;
                if (blockSize(plan, targetUnitOf(cell)) > 2 && !(bits & LehrerBlock)) {
                    bits |= LehrerBlock;
                    text += name + ": Zielstunde ist mit Blockeinheit belegt\r";
                }
                if (ck && (ck->Klassenflags & ClassFlag::Pseudo) && !(bits & LehrerPseudo)) {
                    bits |= LehrerPseudo;
                    text += name + ": Zielstunde ist mit Pseudoklasse belegt\r";
                }
                if (IsTeacherLessonFixed(plan, re.Lehrer, s) && !(bits & LehrerFixiert)) {
                    bits |= LehrerFixiert;
                    text += name + ": Zielstunde ist fixiert\r";
                }
            }
        }
        if (!IsSetMember(re.Klasse, classes)) {
            IncludeSetMember(re.Klasse, classes);
            const tkla2* k = plan.schoolClass(re.Klasse);
            const std::string name = k ? std::string(k->Kuerzel) : std::string();
            if (k && (k->Klassenflags & ClassFlag::Pseudo)) {
                bits |= KlassePseudo;
                text += name + "  ist Pseudoklasse\r";
            }
            for (const std::size_t s : {target, target2}) {
                if (s == 0)
                    continue;
                const int cell = slots::classEntryValue(plan, re.Klasse, s);
                // Unlike the teacher's cells above, where negative values are skipped, a negative
                // class cell is reported as a blocked slot.
                if (cell < 0 && !(bits & KlasseGesperrt)) {
                    bits |= KlasseGesperrt;
                    // The byte FC is the u umlaut in Latin-1, so the text is not UTF-8. The escape
                    // ends before the g, which is no hexadecimal digit.
                    text += name + ": Zielstunde nicht verf\xFCgbar\r";
                }
                if (cell > 0 && blockSize(plan, targetUnitOf(cell)) > 2 && !(bits & KlasseBlock)) {
                    bits |= KlasseBlock;
                    text += name + ": Zielstunde ist mit Blockeinheit belegt\r";
                }
                if (cell > 0 && IsClassLessonFixed(plan, re.Klasse, s) && !(bits & KlasseFixiert)) {
                    bits |= KlasseFixiert;
                    text += name + ": Zielstunde ist fixiert\r";
                }
            }
        }
        return true;
    });
    return bits;
}

// Returns 0 if nothing speaks against the move, otherwise the reasons as bits. An unknown unit or
// a long block ends the check at once; other reasons add up. With target 0 only the start side and
// the general rules are tested. The second halves come back in from2 and to2, and texts and
// classNames are appended to, not cleared. The plan is not const because the room test changes it
// for a while.
std::uint32_t CheckMoveRequest(tdaten2& plan, std::size_t unit, std::size_t from, std::string& texts,
                               std::string& classNames, std::uint8_t& from2, std::uint8_t& to2, std::size_t target)
{
    using namespace MoveRequest;
    const TVerschiebeParameter& p = moveChainSearch().Verschiebeparameter;
    from2 = 0;
    to2 = 0;
    const TEinheit* e = plan.unit(unit);
    if (!e)
        return KeineEinheit;
    if (blockSize(plan, unit) > 2)
        return Blockeinheit;
    std::uint32_t bits = 0;
    const bool noBreak = noBreakFlag(plan, unit);
    // A target equal to the start is no move: the general target tests below still run, but not
    // those on the lessons and rooms found there.
    const bool moving = target != 0 && target != from;
    if (IsDoubleAtSlot(plan, unit, from, noBreak)) {
        // The partner search can give a negative result; without the lower bound, -1 would be
        // stored as slot 255.
        from2 = static_cast<std::uint8_t>(std::max(FindDoubleLessonPartnerSlot(plan, unit, from, noBreak), 0));
        if (target != 0)
            to2 = static_cast<std::uint8_t>(GetDoubleSecondSlot(plan, target, noBreak));
        if (moving && from2 == 0)
            bits |= StartDoppel;
        if (moving && to2 == 0)
            bits |= ZielDoppel;
    }
    if (from != 0 && (IsUnitFixedAtSlot(plan, unit, from) || (from2 != 0 && IsUnitFixedAtSlot(plan, unit, from2))))
        bits |= StartFixiert;
    const tkla2* k = plan.schoolClass(e->Klasse);
    if (k && (k->Klassenflags & ClassFlag::Pseudo))
        bits |= Pseudoklasse;
    if (IsSetMember(unit, moveChainSearch().VerboteneEinheiten))
        bits |= Verboten;
    bool pseudo = IsPseudoUnit(plan, unit);
    // Slot 0 marks a missing start, target or second half and must be skipped.
    for (const std::size_t s : {from, std::size_t{from2}, target, std::size_t{to2}})
        pseudo = pseudo || (s != 0 && HasClassPseudoFlagAtSlot(plan, e->Klasse, s));
    if (pseudo)
        bits |= Pseudoeinheit;
    // Each class of the coupling needs at least one free slot; those without one are added to the
    // comma-separated list for the message.
    if (p.KStartFrei) {
        ForEachRingUnit(plan, unit, [&](std::size_t r) {
            const std::size_t c = plan.unit(r)->Klasse;
            if (!ClassHasFreeSlot(plan, c)) {
                bits |= KlasseVoll;
                const tkla2* ck = plan.schoolClass(c);
                if (!classNames.empty())
                    classNames += ", ";
                classNames += ck ? std::string(ck->Kuerzel) : std::string();
            }
        });
    }
    if (plan.ZeitrasterAktiv && target != 0) {
        const std::size_t day = plan.SlotTag[target];
        const int period = slots::periodOfSlot(plan, target);
        bool clash = false;
        ForEachRingUnit(plan, unit, [&](std::size_t r) {
            // Overwritten per teacher, so the walk must end at the first clash or a later teacher
            // without one would hide it.
            clash = !CheckTimeGridConflicts(plan, plan.unit(r)->Lehrer, static_cast<int>(unit), to2 ? 2 : 1, period, day);
            return !clash;
        });
        if (clash)
            bits |= Zeitraster;
    }
    if (!IsSetMember(e->Klasse, p.ErlaubteKlassen))
        bits |= KlasseAusgeschlossen;
    if (target != 0) {
        if (!IsSlotAllowedByTimeSetting(plan, unit, target))
            bits |= Zeitvorgabe;
        if (p.NachmittagVerbot && !CheckLongAfternoonRule(plan, unit, from, false, target))
            bits |= Nachmittag;
        if (CheckUnitLessonFormMarks(plan, unit, target) != 0)
            bits |= Stundenform;
        if (p.WegePruefen) {
            bool far = false;
            ForEachRingUnit(plan, unit, [&](std::size_t r) {
                far = !CheckTeacherLocationChanges(plan, plan.unit(r)->Lehrer, unit, plan.SlotTag[target],
                                                   slots::periodOfSlot(plan, target), 1, programState().Settings);
                return !far;
            });
            if (far)
                bits |= Wege;
        }
    }
    if (moving) {
        // One teacher of the ring with a lesson of the same coupling at the target is enough.
        bool there = false;
        ForEachRingUnit(plan, unit, [&](std::size_t r) {
            const int cell = slots::teacherEntryValue(plan, plan.unit(r)->Lehrer, target);
            there = cell > 0 && AreInSameCoupling(plan, targetUnitOf(cell), unit);
            return !there;
        });
        if (there)
            bits |= SchonAmZiel;
        // Rooms: whichever kind of room problem is not allowed, the coupling's need for it is
        // tested, fixed rooms included.
        int mask = 0;
        // Each kind of room fault that is not tolerated adds its bit: if only
        // FachraumFehlerErlaubt is set, the mask is 1 + 4 = 5. If all three are tolerated it stays
        // 0 and the room test is left out.
        if (!p.FixraumFehlerErlaubt)
            mask |= 1;
        if (!p.FachraumFehlerErlaubt)
            mask |= 2;
        if (!p.LehrerraumFehlerErlaubt)
            mask |= 4;
        if (mask != 0 && HasCouplingRoomRequirement(plan, unit, mask, programState().Settings)) {
            TSetzProbleme problems = 0;
            TDynIntArr2 entries;
            // The rooms are first tested as they stand. The trial with cleared rooms is needed
            // only if that finds a problem.
            if (CollectPlacementProblems(plan, 7, target, problems, entries, unit, programState().Settings) != 0) {
                // Would the rooms do once the lessons there gave theirs up? Every room entry of
                // the slot is saved first and written back afterwards, undo ring or not.
                chain_journal::Journal& journal = chain_journal::current();
                const std::size_t mark = journal.mark();
                // Saving has to be finished before the first ClearRoomAtSlot, since the rollback
                // can restore only values recorded after the mark.
                for (std::size_t t = 1; t <= plan.LehrerZahl; ++t)
                    journal.save(slots::teacherRooms(plan, t, target));
                for (std::size_t r = 1; r <= plan.RaeumeZahl; ++r)
                    journal.save(slots::roomOccupation(plan, r, target));
                ForEachRingUnit(plan, unit, [&](std::size_t r) {
                    const std::size_t l = plan.unit(r)->Lehrer;
                    // Counts down from the last room, so the numbers still to come remain valid
                    // even if clearing one moves up those behind it.
                    for (int n = GetTeacherRoomCount(plan, l, target); n >= 1; --n)
                        ClearRoomAtSlot(plan, static_cast<std::size_t>(GetTeacherRoom(plan, l, target, n)), target, true, 0);
                    // The lesson the class now has at the target would be displaced, so its
                    // teacher's rooms are given up as well.
                    const int cell = slots::classEntryValue(plan, plan.unit(r)->Klasse, target);
                    if (const TEinheit* ce = cell > 0 ? plan.unit(targetUnitOf(cell)) : nullptr)
                        for (int n = GetTeacherRoomCount(plan, ce->Lehrer, target); n >= 1; --n)
                            ClearRoomAtSlot(plan, static_cast<std::size_t>(GetTeacherRoom(plan, ce->Lehrer, target, n)),
                                            target, true, 0);
                });
                // Empties the findings of the first test, so the second starts afresh.
                problems = 0;
                entries.clear();
                const bool remain = CollectPlacementProblems(plan, 7, target, problems, entries, unit, programState().Settings) != 0;
                // Must follow the second test, which needs the cleared rooms, and precede
                // everything after it, which expects the real plan.
                journal.rollback(mark);
                if (remain)
                    bits |= KeinRaum;
            }
        }
        // KlasseAusgeschlossen is masked out because CheckMoveTarget uses it for a missing unit or
        // target; the verdict on the class was already reached above from ErlaubteKlassen.
        bits |= CheckMoveTarget(plan, unit, from, texts, to2, target) & ~KlasseAusgeschlossen;
    }
    return bits;
}

} // namespace korva
