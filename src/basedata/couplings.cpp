/*
 * Joins lesson units into couplings and takes them apart again, keeping teacher plans, class
 * plans, rooms and counters in step. A coupling is a ring of units chained through Ringnachfolger
 * that share one Kopplung number; a unit on its own points to itself and carries 0. CoupleUnits
 * and DecoupleTeacherFromCoupling do their work on a trial copy and move it into the plan only
 * once no check or answer has refused it. DecoupleUnit and the two split functions change the plan
 * directly. Lessons and old coupling numbers must be read before the rings are relinked, because
 * the tests for a common coupling depend on the old rings.
 */
#include "basedata/couplings.h"

#include "basedata/coupling_name_logic.h"
#include "basedata/renumbering.h"
#include "basedata/ring_helpers.h"
#include "basedata/unit_settings.h"

#include "placement/placement_check.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_texts.h"
#include "plandata/hour_counts.h"
#include "plandata/message_boxes.h"
#include "plandata/plain_message.h"
#include "plandata/plan_entries.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/placement_ratings.h"
#include "plandata/predicates.h"
#include "plandata/program_settings.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/tdaten2.h"
#include "plandata/time_grid_overlaps.h"
#include "plandata/time_wishes.h"
#include "plandata/unit_counts.h"
#include "plandata/week_grid.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace korva {

namespace {

constexpr const char* kCrLf = "\r\n";

// Numbers in the set without an existing unit are dropped, so callers may dereference plan.unit()
// for each result. The order is ascending, which also fixes the order of a newly linked ring.
std::vector<std::size_t> membersOf(const tdaten2& plan, const TAuswahlMenge& units)
{
    std::vector<std::size_t> members;
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u)
        if (IsSetMember(u, units) && plan.unit(u))
            members.push_back(u);
    return members;
}

// A snapshot of the ring, so that callers can rewrite Ringnachfolger while they loop over the
// result.
std::vector<std::size_t> ringOf(const tdaten2& plan, std::size_t unit)
{
    std::vector<std::size_t> ring;
    ForEachRingUnit(plan, unit, [&](std::size_t u) { ring.push_back(u); });
    return ring;
}

// A missing unit and a successor that does not exist count as alone too, so callers stop at a
// broken link instead of following it.
bool isAlone(const tdaten2& plan, std::size_t unit)
{
    const TEinheit* e = plan.unit(unit);
    return !e || e->Ringnachfolger == unit || !plan.unit(e->Ringnachfolger);
}

// Takes every unit of the unit's ring out of its coupling, one after the other.
void splitRing(tdaten2& plan, std::size_t unit)
{
    std::size_t current = unit;
    // DecoupleUnit hands back the predecessor of the unit it took out, which still belongs to the
    // rest of the ring. For 3→5→8→3 starting at 3, unit 3 leaves and yields 8, then 8 leaves and
    // yields 5, which is alone and ends the loop. The guard bounds the loop by the number of units
    // should a ring be damaged.
    for (std::size_t guard = 0; guard <= plan.EinheitenZahl && current != 0 && !isAlone(plan, current); ++guard) {
        std::size_t next = 0;
        DecoupleUnit(plan, current, next, 0);
        current = next;
    }
}



// Links the units into one ring in the given order; the coupling number goes to each.
void linkRing(tdaten2& plan, const std::vector<std::size_t>& ring, std::uint16_t coupling)
{
    // The modulo closes the ring: {3, 5, 8} becomes 3→5, 5→8, 8→3. A list of one links the unit to
    // itself and sets its number to 0, whatever coupling was passed. The units must exist, since
    // they are dereferenced unchecked.
    for (std::size_t i = 0; i < ring.size(); ++i) {
        TEinheit& e = *plan.unit(ring[i]);
        e.Ringnachfolger = static_cast<std::uint16_t>(ring[(i + 1) % ring.size()]);
        e.Kopplung = ring.size() > 1 ? coupling : 0;
    }
}

// The units of the set leave their old rings first, so that the units of those rings that are
// not in the set keep a closed ring of their own; such a ring of one loses its number.
void detachMembersFromForeignRings(tdaten2& plan, const TAuswahlMenge& units, const std::vector<std::size_t>& members,
                                   std::uint16_t target)
{
    // With ring 2→4→6→9 and units 4 and 6 marked, the pass for 4 links 2 and 9 into their own ring
    // and points 4 and 6 at themselves. The pass for 6 then finds a ring of one and skips it. The
    // marked units keep their old Kopplung here; the caller's linkRing must overwrite it
    // afterwards.
    for (std::size_t u : members) {
        const std::vector<std::size_t> ring = ringOf(plan, u);
        std::vector<std::size_t> others;
        for (std::size_t r : ring)
            if (!IsSetMember(r, units))
                others.push_back(r);
        // The whole ring is marked, so nobody is left behind, and the old links can stand until
        // the caller links the members anew.
        if (others.empty())
            continue;
        // AddCoupling writes the number of the new record into its argument, so on success the
        // remaining units are linked under that one. A single remaining unit needs no record, as
        // linkRing gives it 0.
        std::uint16_t number = plan.unit(others.front())->Kopplung;
        // The marked units take the number they share with the rest of their old ring; the rest
        // then needs a number of its own (or falls apart into single units when none is left).
        if (number == target && others.size() > 1 && AddCoupling(plan, number) == 0) {
            for (std::size_t r : others)
                linkRing(plan, {r}, 0);
        } else {
            linkRing(plan, others, number);
        }
        for (std::size_t r : ring)
            if (IsSetMember(r, units)) {
                plan.unit(r)->Ringnachfolger = static_cast<std::uint16_t>(r);
            }
    }
}

bool isCouplingCarried(const tdaten2& plan, std::size_t coupling)
{
    // Callers pass a number above 0; with 0 this would match any uncoupled unit.
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u)
        if (const TEinheit* e = plan.unit(u); e && e->Kopplung == coupling)
            return true;
    return false;
}

// Couplings left without identifier and without units are leftovers of a coupling whose units
// all joined another one. A coupling that units still carry stays, named or not.
void removeEmptyUnusedCouplings(tdaten2& plan)
{
    // Going from the highest number down keeps the loop right even if a deletion moves later
    // records up, because those have been checked already.
    for (std::size_t k = plan.KopplungenZahl; k >= 1; --k)
        if (GetCouplingName(plan, k).empty() && !isCouplingCarried(plan, k))
            DeleteCoupling(plan, k);
}

std::string reasonText(std::uint16_t reasons)
{
    // Each line tests its own bits, and the Deputat line covers two, so it appears once even when
    // both are set. Literals are split after escapes such as \xE4 because a following c or e would
    // otherwise be read as a further hex digit.
    const std::pair<std::uint16_t, const char*> lines[] = {
        {SettingDifference::Wochenstunden, "Verschiedene Stundenzahlen.\r\n"},
        {SettingDifference::SameTeacherAndClass, "Lehrkraft mit 2 F\xE4" "chern in gleicher Klasse.\r\n"},
        {SettingDifference::TeacherDeputatFlag | SettingDifference::ClassDeputatFlag,
         "Unterschiedliche Deputatwertungen.\r\n"},
        {SettingDifference::MinDoppelstunden, "Verschiedene Mindestzahl an Doppelstunden.\r\n"},
        {SettingDifference::MaxDoppelstunden, "Verschiedene H\xF6" "chstzahl an Doppelstunden.\r\n"},
        {SettingDifference::Setzflags, "Verschiedene Blockeigenschaften.\r\n"},
        {SettingDifference::Blockgroesse, "Verschiedene Blockgr\xF6\xDF" "en.\r\n"},
        {SettingDifference::Zeitvorgabe, "Verschiedene Zeitvorgaben.\r\n"},
        {SettingDifference::Bedingung, "Verschiedene Gruppenbedingungen"},
        {SettingDifference::PoolIgnorieren, "Verschiedene IGNORE-Eigenschaften"},
    };
    std::string text = "Kopplung unm\xF6glich:\r\n";
    for (const auto& [bits, line] : lines)
        if (reasons & bits)
            text += line;
    return text;
}

void removeLessonsOutsideMasterSlots(tdaten2& plan, const std::vector<std::size_t>& members, std::size_t master,
                                     std::string& lost)
{
    // Must run before the rings are relinked: afterwards AreInSameCoupling would hold for all
    // members and nothing would be removed. It also relies on the master's slots being final. If
    // the master lies in slots 3 and 10 and another unit in 3 and 17, only 17 is removed and added
    // to the list of lost lessons.
    const std::size_t masterTeacher = plan.unit(master)->Lehrer;
    for (std::size_t u : members) {
        // Units already in the master's ring share its lessons and have nothing outside its slots.
        if (AreInSameCoupling(plan, u, master))
            continue;
        const std::size_t teacher = plan.unit(u)->Lehrer;
        for (std::size_t s = 1; s <= plan.SlotZahl; ++s) {
            if (!ring::teacherHoldsCoupling(plan, teacher, u, s) || ring::teacherHoldsCoupling(plan, masterTeacher, master, s))
                continue;
            RemoveUnitFromSlot(plan, u, s);
            lost += FormatUnitText(plan, static_cast<int>(u)) + " " + FormatSlotLabel(plan, s) + kCrLf;
        }
    }
}

void afterCoupling(tdaten2& plan, std::size_t unit)
{
    // CoupleUnits calls this on the real plan after a refusal as well as after success. The
    // records whose names were emptied during coupling disappear here.
    removeEmptyUnusedCouplings(plan);
    UpdateCouplingPlacedCount(plan, unit);
    UnifyCouplingWishTables(plan, unit);
    UpdateCouplingPupilSums(plan, unit);
}

} // namespace

// --- lookups ---

std::size_t FindCoupledUnitOfSameTeacher(const tdaten2& plan, std::size_t unit)
{
    const TEinheit* e = plan.unit(unit);
    if (!e)
        return 0;
    std::size_t found = 0;
    // Returning false from the visitor ends the walk at the first match; 0 as the result means
    // that there is none.
    ForEachRingUnit(plan, unit, [&](std::size_t u) {
        if (u != unit && plan.unit(u)->Lehrer == e->Lehrer) {
            found = u;
            return false;
        }
        return true;
    });
    return found;
}

std::size_t FindCoupledUnitOfSameClass(const tdaten2& plan, std::size_t unit, std::size_t teacher)
{
    const TEinheit* e = plan.unit(unit);
    if (!e)
        return 0;
    std::size_t found = 0;
    ForEachRingUnit(plan, unit, [&](std::size_t u) {
        const TEinheit& r = *plan.unit(u);
        // With teacher 0 any other unit of the class will do. DecoupleTeacherFromCoupling passes
        // the leaving teacher instead, because a partner that leaves too could not take over the
        // class's lesson.
        if (u != unit && r.Klasse == e->Klasse && (teacher == 0 || r.Lehrer != teacher)) {
            found = u;
            return false;
        }
        return true;
    });
    return found;
}

std::size_t FindFirstUnitOfCoupling(const tdaten2& plan, std::size_t coupling)
{
    // Uncoupled units carry 0, so without this test the first of them would be returned as a
    // member of a coupling.
    if (coupling == 0)
        return 0;
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u)
        if (const TEinheit* e = plan.unit(u); e && e->Kopplung == coupling)
            return u;
    return 0;
}

void UpdateCouplingPlacedCount(tdaten2& plan, std::size_t unit)
{
    if (!IsUnitComplete(plan, unit))
        return;
    // The slots are counted once, from this unit's teacher, and the result goes to the whole ring,
    // since coupled units are taught in the same slots.
    const std::size_t teacher = plan.unit(unit)->Lehrer;
    int placed = 0;
    for (std::size_t s = 1; s <= plan.SlotZahl; ++s)
        if (ring::teacherHoldsCoupling(plan, teacher, unit, s))
            ++placed;
    ForEachRingUnit(plan, unit, [&](std::size_t u) {
        TEinheit& e = *plan.unit(u);
        // Verplant is a single byte; uncapped, 256 slots would be stored as 0. It is set before
        // the recounts for the class and the teacher of the same unit.
        e.Verplant = static_cast<std::uint8_t>(std::min(placed, 255));
        RecountClassPlacedHours(plan, e.Klasse);
        RecountClassPlannedHours(plan, e.Klasse);
        RecountTeacherPlacedHours(plan, e.Lehrer);
        RecountTeacherPlannedHours(plan, e.Lehrer);
    });
}

// --- joint placement ---

std::size_t SelectCouplingMasterUnit(const tdaten2& plan, const TAuswahlMenge& units)
{
    std::size_t master = 0;
    int best = -1;
    for (std::size_t u : membersOf(plan, units)) {
        // Placed hours weigh ten times as much as ring size: a single unit with 4 placed hours
        // scores 41, a ring of three with 2 scores 23. A big ring can still win, as 12 units with
        // 1 hour score 22 against 21 for a single unit with 2. On a tie the lowest unit number
        // stays, and a set without units yields 0.
        const int value = static_cast<int>(ringOf(plan, u).size()) + 10 * plan.unit(u)->Verplant;
        if (value > best) {
            best = value;
            master = u;
        }
    }
    return master;
}

bool CanPlaceUnitsTogetherAtSlot(const tdaten2& plan, const TAuswahlMenge& units, std::size_t slot, bool roomTest,
                                 int& conflicts)
{
    // All members are checked even after a first conflict, so that the caller learns each kind of
    // conflict that applies, entry or room.
    conflicts = 0;
    // Only positive entries are unit numbers. A negative entry is therefore never a member's
    // lesson and blocks the slot for teacher and class alike.
    auto isMemberEntry = [&](int entry) { return entry > 0 && IsSetMember(static_cast<std::size_t>(entry), units); };
    for (std::size_t u : membersOf(plan, units)) {
        const TEinheit& e = *plan.unit(u);
        const int te = GetTeacherUnitAt(plan, e.Lehrer, slot);
        if (te != 0 && !isMemberEntry(te))
            conflicts |= kJointConflictEntry;
        const tkla2* k = plan.schoolClass(e.Klasse);
        const int ce = k && slot < k->Plan.size() ? k->Plan[slot] : 0;
        // A pseudo unit may share a class slot with a lesson from outside the set, but not with a
        // negative entry. A slot beyond the class plan is read as 0 and does not block.
        if (ce < 0 || (ce > 0 && !isMemberEntry(ce) && !IsPseudoUnit(plan, u)))
            conflicts |= kJointConflictEntry;
        if (roomTest && GetTeacherSlotState(plan, e.Lehrer, static_cast<int>(u), slot) == 0 &&
            HasCouplingRoomRequirement(plan, u, 255, programState().Settings)) {
            TSetzProbleme problems{};
            TDynIntArr2 entries;
            if (CollectPlacementProblems(plan, kRoomCheckTest, slot, problems, entries, u, programState().Settings) != TSetzProbleme{})
                conflicts |= kJointConflictRoom;
        }
    }
    return conflicts == 0;
}

void PlaceUnitsTogetherAtSlot(tdaten2& plan, const TAuswahlMenge& units, std::size_t slot, bool roomTest,
                              int& conflicts)
{
    conflicts = 0;
    const std::vector<std::size_t> members = membersOf(plan, units);
    // Only units whose teacher was free until now are remembered, because only they need a room
    // booked. A second unit of the same teacher finds the slot filled by the first and gets no
    // further room.
    std::vector<std::size_t> placed;
    for (std::size_t u : members) {
        const TEinheit& e = *plan.unit(u);
        if (TLehrer* t = plan.teacher(e.Lehrer); t && slot < t->Plan.size() && t->Plan[slot] == 0) {
            t->Plan[slot] = static_cast<std::int16_t>(u);
            placed.push_back(u);
        }
        if (tkla2* k = plan.schoolClass(e.Klasse); k && slot < k->Plan.size()) {
            // The first member of a class takes the slot and later ones leave it, while the pseudo
            // flag is set even if another unit holds the entry.
            if (k->Plan[slot] == 0)
                k->Plan[slot] = static_cast<std::int16_t>(u);
            if (IsPseudoUnit(plan, u) && slot < k->Slotflags.size())
                k->Slotflags[slot] |= kSlotflagPseudo;
        }
    }
    if (roomTest) {
        for (std::size_t u : placed) {
            if (!HasCouplingRoomRequirement(plan, u, 2, programState().Settings))
                continue;
            const TEinheit& e = *plan.unit(u);
            // A unit with a room of its own gets that room or a conflict; the subject's room group
            // is not tried as a substitute.
            if (e.Raum != 0) {
                if (GetRoomOccupantCount(plan, e.Raum, slot) == 0 && GetRoomOccupant(plan, e.Raum, slot, 1) == 0)
                    AssignRoomAtSlot(plan, e.Raum, e.Lehrer, slot, 0, 0);
                else
                    conflicts |= kJointConflictRoom;
                continue;
            }
            const TFach* subject = plan.subject(e.Fach);
            const TFachraumgruppe* group = subject ? plan.subjectRoomGroup(subject->Fachraumgruppe) : nullptr;
            bool booked = false;
            // Room groups are counted from 1, and both Anzahl and the real length of the list
            // bound the index. The first free room wins. With MitSchuelerzahl set it must also be
            // big enough, so 24 places are passed over for 28 pupils. Without a group the loop
            // does not run and a room conflict is reported.
            for (std::size_t i = 1; group && i <= group->Anzahl && i < group->Raeume.size() && !booked; ++i) {
                const std::size_t room = group->Raeume[i];
                const TRaum* r = plan.room(room);
                if (!r || GetRoomOccupantCount(plan, room, slot) != 0 || GetRoomOccupant(plan, room, slot, 1) != 0)
                    continue;
                if (programState().Settings.MitSchuelerzahl && r->Platzzahl < e.Schuelersumme)
                    continue;
                AssignRoomAtSlot(plan, room, e.Lehrer, slot, 0, 0);
                booked = true;
            }
            // Entries and rooms already set stay in place on a conflict; the caller has to clear
            // the slot with UnplaceUnitsAtSlot.
            if (!booked)
                conflicts |= kJointConflictRoom;
        }
    }
    // One fixed class lesson fixes the lesson for all teachers of the set. All members are looked
    // at first, because the fixed class may belong to the last of them.
    bool fixed = false;
    for (std::size_t u : members)
        fixed = fixed || IsClassLessonFixed(plan, plan.unit(u)->Klasse, slot);
    if (fixed)
        for (std::size_t u : members)
            FixTeacherLessonAtSlot(plan, plan.unit(u)->Lehrer, slot);
}

void UnplaceUnitsAtSlot(tdaten2& plan, const TAuswahlMenge& units, std::size_t slot)
{
    // Takes out the lessons of all members, including one that lay in the slot before the joint
    // placement was tried. That is why CoupleUnits lists the master's lesson as lost.
    for (std::size_t u : membersOf(plan, units))
        RemoveUnitFromSlot(plan, u, slot);
}

// --- ring settings ---

void UnifyCouplingConditions(tdaten2& plan, std::size_t unit)
{
    std::uint16_t condition = 0;
    bool differ = false;
    ForEachRingUnit(plan, unit, [&](std::size_t u) {
        const std::uint16_t c = plan.unit(u)->Bedingung;
        // Units without a condition do not count as different; they inherit the one found.
        // Conditions 0, 3, 0 become 3 everywhere, while 3 and 5 are reported and cleared to 0 for
        // the whole ring.
        if (c == 0)
            return;
        if (condition == 0)
            condition = c;
        else if (c != condition)
            differ = true;
    });
    if (condition == 0)
        return;
    if (differ) {
        ShowPlainMessage("Unterschiedliche Gruppenbedingungen innerhalb der Kopplung\r"
                         "Die Gruppenbedingungen werden in der Kopplung gel\xF6scht");
        condition = 0;
    }
    ForEachRingUnit(plan, unit, [&](std::size_t u) { plan.unit(u)->Bedingung = condition; });
}

void UnifyCouplingWishTables(tdaten2& plan, std::size_t unit)
{
    std::size_t first = 0;
    std::uint16_t table = 0;
    bool differ = false;
    ForEachRingUnit(plan, unit, [&](std::size_t u) {
        const std::uint16_t t = plan.unit(u)->Zeitwunschtabelle;
        if (t == 0)
            return;
        // Unlike the conditions, differing tables are not cleared: the first one met on the walk
        // wins, and its unit is kept for the message. Tables 0, 4, 7 all become 4.
        if (table == 0) {
            table = t;
            first = u;
        } else if (t != table) {
            differ = true;
        }
    });
    if (table == 0)
        return;
    ForEachRingUnit(plan, unit, [&](std::size_t u) { plan.unit(u)->Zeitwunschtabelle = table; });
    if (differ) {
        ShowPlainMessage("Den Einheiten wurden unterschiedliche Zeitw\xFCnsche zugeordnet\r"
                         "Es werden die Zeitw\xFCnsche der Einheit " +
                         FormatUnitText(plan, static_cast<int>(first)) + " \xFC" "bernommen.");
        // Comes after the ring has been switched to the common table, since only then can a
        // replaced table be without users.
        PurgeTimeWishGrids(plan);
    }
}

void HandOverSupervisedUnitRooms(tdaten2& plan, std::size_t unit)
{
    const TEinheit* e = plan.unit(unit);
    if (!e || !(e->Flags & UnitFlag::SupervisedSecond))
        return;
    // The base-data editor keeps an empty unit at the end of its list; it must not be handed rooms.
    const std::size_t last = plan.EinheitenZahl;
    if (last != unit && !IsUnitComplete(plan, last))
        DeleteLessonUnit(plan, last, false);
    // Fetched again because deleting the last unit may have moved the unit records and left the
    // earlier pointer stale.
    e = plan.unit(unit);
    const std::size_t supervising = e ? e->Betreut[1] : 0;
    const TEinheit* s = plan.unit(supervising);
    if (!s)
        return;
    const std::size_t teacher = e->Lehrer;
    const std::size_t supervisor = s->Lehrer;
    for (std::size_t slot = 1; slot <= plan.SlotZahl; ++slot) {
        // Only slots where the supervisor really teaches the supervising coupling receive rooms.
        // DecoupleUnit must call this before it removes the teacher's rooms, or there would be
        // nothing left to hand over.
        if (!ring::teacherHoldsCoupling(plan, supervisor, supervising, slot))
            continue;
        const int count = GetTeacherRoomCount(plan, teacher, slot);
        for (int i = 1; i <= count && i <= 4; ++i) {
            const int room = GetTeacherRoom(plan, teacher, slot, i);
            // A teacher holds at most four rooms in a slot. Rooms the supervisor already has are
            // skipped, and once four are reached the rest are not handed over.
            if (room <= 0 || IsRoomOfTeacherAtSlot(plan, supervisor, slot, static_cast<std::size_t>(room)) ||
                GetTeacherRoomCount(plan, supervisor, slot) >= 4)
                continue;
            AssignRoomAtSlot(plan, static_cast<std::size_t>(room), supervisor, slot, kRoomModeAdd, 0);
        }
    }
}

// --- naming ---

bool AskCouplingIdentifier(tdaten2& plan, std::size_t unit, bool automatic, bool cancelAllowed)
{
    // Without a unit there is nothing to name, and true keeps the caller from treating this as a
    // cancel.
    if (!plan.unit(unit))
        return true;
    // If no name can be generated, the window opens even in automatic mode.
    if (automatic && AssignGeneratedCouplingName(plan, 1, CouplingOfUnit(plan, unit), unit))
        return true;
    return ShowTneukop(plan, unit, cancelAllowed);
}

// --- making a coupling ---

bool CoupleUnits(tdaten2& plan, const TAuswahlMenge& units, bool roomTest, bool automaticIdentifier,
                 std::size_t currentUnit)
{
    std::uint16_t coupling = 0;
    std::size_t met = 0;
    // A coupled current unit decides which number survives when several couplings are merged.
    // Otherwise it is the number of the lowest marked unit that has one, and 0 means that a new
    // record is needed.
    if (IsUnitComplete(plan, currentUnit) && IsSetMember(currentUnit, units) && plan.unit(currentUnit)->Kopplung != 0) {
        coupling = plan.unit(currentUnit)->Kopplung;
    } else {
        // The loop stops at the first coupled unit, so met is no total; marked is counted
        // separately below for that reason.
        for (std::size_t u = 1; u <= plan.EinheitenZahl && coupling == 0; ++u)
            if (IsSetMember(u, units)) {
                ++met;
                coupling = plan.unit(u)->Kopplung;
            }
    }
    std::size_t lowest = 0;
    std::size_t marked = 0;
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u)
        if (IsSetMember(u, units)) {
            lowest = lowest ? lowest : u;
            ++marked;
        }
    // One marked unit makes no coupling, whatever number it carries.
    if ((coupling == 0 && met < 2) || marked < 2) {
        ShowWarning("Markieren Sie zun\xE4" "chst die zu koppelnden Einheiten!");
        afterCoupling(plan, currentUnit);
        return false;
    }

    // Nothing is allocated before the trial copy, so that a lack of memory shows here.
    std::unique_ptr<tdaten2> copy = MakeTrialCopy(plan);
    if (!copy)
        return false;
    tdaten2& trial = *copy;
    const std::vector<std::size_t> members = membersOf(trial, units);

    bool result = true;
    if (const std::uint16_t reasons = CompareUnitSettings(trial, units, programState().Settings); reasons != 0) {
        ShowWarning(reasonText(reasons));
        result = false;
    }
    // Only a newly made coupling is given an identifier later. Its record is added to the trial
    // copy, so it vanishes with the copy if the user declines.
    bool newCoupling = false;
    if (result && coupling == 0) {
        if (AddCoupling(trial, coupling) == 0) {
            ShowWarning("Keine weitere Kopplung m\xF6glich");
            result = false;
        } else {
            newCoupling = true;
        }
    }
    // What follows only matters when the coupling may still be made: a refused copy is dropped.
    if (result) {
        // Has to be chosen while the old rings still stand, because their sizes enter the score.
        const std::size_t master = SelectCouplingMasterUnit(trial, units);
        const std::size_t masterTeacher = trial.unit(master)->Lehrer;
        std::string lost;
        // The slots are collected first because the next loop adds and removes lessons in the very
        // plans this test reads.
        std::vector<std::size_t> masterSlots;
        for (std::size_t s = 1; s <= trial.SlotZahl; ++s)
            if (ring::teacherHoldsCoupling(trial, masterTeacher, master, s))
                masterSlots.push_back(s);
        for (std::size_t s : masterSlots) {
            int conflicts = 0;
            if (CanPlaceUnitsTogetherAtSlot(trial, units, s, roomTest, conflicts))
                PlaceUnitsTogetherAtSlot(trial, units, s, roomTest, conflicts);
            // Conflicts can come from the check or from booking the rooms. Either way the slot is
            // given up for the whole set: if the master lies in 5 and 12 and a member's teacher is
            // busy in 12, only 5 remains and 12 is listed as lost.
            if (conflicts != 0) {
                UnplaceUnitsAtSlot(trial, units, s);
                lost += FormatUnitText(trial, static_cast<int>(master)) + " " + FormatSlotLabel(trial, s) +
                        ((conflicts & kJointConflictRoom) ? " (Raum!)" : "") + kCrLf;
            }
        }
        removeLessonsOutsideMasterSlots(trial, members, master, lost);

        // Join the ring in ascending order.
        std::vector<std::uint16_t> oldCouplings;
        for (std::size_t u : members)
            if (const std::uint16_t k = trial.unit(u)->Kopplung; k != 0 && k != coupling)
                oldCouplings.push_back(k);
        detachMembersFromForeignRings(trial, units, members, coupling);
        linkRing(trial, members, coupling);
        // An old coupling without units loses its name so that removeEmptyUnusedCouplings will
        // delete the record after the copy has been taken over. One still carried by unmarked
        // units keeps its name.
        for (std::uint16_t k : oldCouplings)
            if (!isCouplingCarried(trial, k))
                SetCouplingName(trial, k, "");

        if (!lost.empty())
            result = ConfirmYesNo("Folgende Unterrichtsstunden m\xFCssten gel\xF6scht werden: \r\n" + lost +
                                  "Sollen die Einheiten dennoch gekoppelt werden?");
        // Asked last, so that nobody has to name a coupling that was just declined. Cancelling the
        // window drops the whole trial copy.
        if (result && newCoupling)
            result = AskCouplingIdentifier(trial, lowest, automaticIdentifier, true);
        if (result) {
            UnifyCouplingConditions(trial, lowest);
            // The only point at which the coupling reaches the real plan. The trial copy must not
            // be used after it.
            MovePlanData(trial, plan);
        }
    }
    afterCoupling(plan, lowest);
    return result;
}

bool CheckCouplingCompatible(const tdaten2& plan, std::size_t a, std::size_t b)
{
    if (!plan.unit(a) || !plan.unit(b))
        return false;
    // Compares just the two given units, not the rings they belong to.
    TAuswahlMenge pair{};
    IncludeSetMember(a, pair);
    IncludeSetMember(b, pair);
    const std::uint16_t reasons = CompareUnitSettings(plan, pair, programState().Settings);
    if (reasons == 0)
        return true;
    ShowWarning(reasonText(reasons));
    return false;
}

bool CoupleUnitRings(tdaten2& plan, std::size_t a, std::size_t b)
{
    if (!plan.unit(a) || !plan.unit(b))
        return false;
    TAuswahlMenge units{};
    ForEachRingUnit(plan, a, [&](std::size_t u) { IncludeSetMember(u, units); });
    ForEachRingUnit(plan, b, [&](std::size_t u) { IncludeSetMember(u, units); });
    // Passing b as the current unit lets its coupling number survive if it is complete and
    // coupled. A new coupling is named through the window, as no automatic identifier is
    // requested.
    return CoupleUnits(plan, units, true, false, b);
}

bool RingsShareTeacher(const tdaten2& plan, std::size_t a, std::size_t b)
{
    bool shared = false;
    ForEachRingUnit(plan, a, [&](std::size_t u) {
        shared = shared || DoesRingContainTeacher(plan, plan.unit(u)->Lehrer, b);
    });
    return shared;
}

// --- taking units out ---

void DecoupleUnit(tdaten2& plan, std::size_t unit, std::size_t& remaining, int teacherEntry)
{
    remaining = 0;
    if (!plan.unit(unit))
        return;
    HandOverSupervisedUnitRooms(plan, unit);
    // Tested again because handing over the rooms may have deleted a unit. A unit without partners
    // ends here with remaining still 0, which also stops splitRing.
    if (!plan.unit(unit) || isAlone(plan, unit))
        return;
    const TEinheit& e = *plan.unit(unit);
    const std::size_t teacher = e.Lehrer;
    const std::size_t klasse = e.Klasse;
    const std::size_t classPartner = FindCoupledUnitOfSameClass(plan, unit, 0);
    // From 0 upwards the passed value is only a signal: it is replaced by another unit of the same
    // teacher in the ring, or 0 if there is none. A negative value is kept and written into the
    // teacher plan as it is.
    if (teacherEntry >= 0)
        teacherEntry = static_cast<int>(FindCoupledUnitOfSameTeacher(plan, unit));
    // Lessons are rewritten only if the teacher or the class also belongs to a unit that stays, as
    // neither can be in two couplings at once. Otherwise the unit leaves with its lessons and
    // rooms untouched.
    if (teacherEntry > 0 || (classPartner != 0 && !IsPseudoUnit(plan, unit))) {
        const auto held = static_cast<std::int16_t>(unit);
        if (TLehrer* t = plan.teacher(teacher))
            for (std::size_t s = 1; s < t->Plan.size(); ++s) {
                if (t->Plan[s] != held)
                    continue;
                t->Plan[s] = static_cast<std::int16_t>(teacherEntry);
                // With a positive entry the teacher goes on teaching the coupling in this slot, so
                // fixing and rooms stay. Otherwise the lesson is gone and both must go with it.
                if (teacherEntry <= 0) {
                    UnfixTeacherLessonAtSlot(plan, teacher, s);
                    RemoveTeacherRoomsAtSlot(plan, teacher, s, 0);
                }
            }
        if (tkla2* k = plan.schoolClass(klasse))
            for (std::size_t s = 1; s < k->Plan.size(); ++s) {
                if (k->Plan[s] != held)
                    continue;
                k->Plan[s] = static_cast<std::int16_t>(classPartner);
                // Without a partner of the same class in the ring, the slot is 0 for the moment,
                // and the refill looks for a unit to show there.
                if (classPartner == 0)
                    RefillClassSlotFromRings(plan, klasse, unit, s);
            }
    }
    // Must be read before the unlinking, which breaks the link that leads to this unit. The
    // predecessor then stands for the rest of the ring.
    const std::size_t predecessor = ring::predecessor(plan, unit);
    UnlinkUnitFromCoupling(plan, unit);
    remaining = predecessor;
    // The unit and the rest are now separate rings, so both need their counts and pupil sums
    // renewed.
    UpdateCouplingPlacedCount(plan, unit);
    UpdateCouplingPupilSums(plan, unit);
    UpdateCouplingPlacedCount(plan, remaining);
    UpdateCouplingPupilSums(plan, remaining);
}

namespace {

// False when nothing changed or the change must not be kept (no coupling record left, or the
// new coupling got no identifier).
bool decoupleTeacher(tdaten2& plan, std::size_t unit, bool automaticIdentifier, int teacherEntry,
                     std::size_t& remaining)
{
    const std::size_t teacher = plan.unit(unit)->Lehrer;
    std::vector<std::size_t> own;
    std::vector<std::size_t> others;
    std::vector<std::pair<std::size_t, std::size_t>> partners; // own unit, its class partner
    bool classesShared = false;
    ForEachRingUnit(plan, unit, [&](std::size_t u) {
        if (plan.unit(u)->Lehrer == teacher) {
            const std::size_t partner = FindCoupledUnitOfSameClass(plan, u, teacher);
            if (partner != 0 && !IsPseudoUnit(plan, u))
                classesShared = true;
            partners.emplace_back(u, partner);
            own.push_back(u);
        } else {
            others.push_back(u);
        }
    });
    // The whole ring belongs to this teacher, so there is no coupling to leave.
    if (others.empty())
        return false;
    if (own.size() == 1) {
        DecoupleUnit(plan, unit, remaining, teacherEntry);
        return true;
    }
    std::uint16_t newCoupling = 0;
    // A second number is needed only if both parts remain couplings. With two own units and one
    // other, the own units keep the old number and the other becomes a single unit; with three
    // others, those keep the old number and the own units take the new one.
    if (others.size() >= 2 && AddCoupling(plan, newCoupling) == 0) {
        ShowWarning("Eine weitere Kopplung kann nicht erzeugt werden.");
        return false;
    }
    HandOverSupervisedUnitRooms(plan, unit);
    const std::uint16_t oldCoupling = plan.unit(unit)->Kopplung;
    // If no own unit shares a class with the units that stay, both parts can keep their lessons in
    // the same slots and the plans are left alone.
    if (classesShared) {
        // All units of the teacher leave together, so none can take over the lesson: a positive
        // value becomes 0, and a negative one stays.
        const int entry = std::min(teacherEntry, 0);
        for (const auto& [u, partner] : partners) {
            const std::size_t klasse = plan.unit(u)->Klasse;
            if (tkla2* k = plan.schoolClass(klasse))
                for (std::size_t s = 1; s < k->Plan.size(); ++s) {
                    if (k->Plan[s] != static_cast<std::int16_t>(u))
                        continue;
                    k->Plan[s] = static_cast<std::int16_t>(partner);
                    if (partner == 0)
                        RefillClassSlotFromRings(plan, klasse, u, s);
                }
        }
        if (TLehrer* t = plan.teacher(teacher))
            for (std::size_t s = 1; s < t->Plan.size(); ++s) {
                // Relies on the ring still being whole, since the slot may hold any of the
                // teacher's units; the relinking therefore comes later.
                if (!ring::teacherHoldsCoupling(plan, teacher, unit, s))
                    continue;
                plan.teacher(teacher)->Plan[s] = static_cast<std::int16_t>(entry);
                if (entry == 0)
                    UnfixTeacherLessonAtSlot(plan, teacher, s);
                if (GetTeacherRoomCount(plan, teacher, s) > 0)
                    RemoveTeacherRoomsAtSlot(plan, teacher, s, 0);
            }
    }
    for (std::size_t u : own)
        UnlinkAllBetreutUnits(plan, u);
    remaining = others.back();
    if (others.size() == 1) {
        linkRing(plan, own, oldCoupling);
        linkRing(plan, others, 0);
    } else {
        linkRing(plan, own, newCoupling);
        linkRing(plan, others, oldCoupling);
        // The window may not be cancelled here. If no identifier results all the same, false makes
        // the caller discard the trial copy with the split ring.
        if (!AskCouplingIdentifier(plan, unit, automaticIdentifier, false))
            return false;
    }
    UpdateCouplingPlacedCount(plan, unit);
    UpdateCouplingPupilSums(plan, unit);
    UpdateCouplingPlacedCount(plan, remaining);
    UpdateCouplingPupilSums(plan, remaining);
    return true;
}

} // namespace

// Works on a trial copy: the new coupling's identifier is asked for after the ring was split,
// and a coupling without identifier must not be left behind.
void DecoupleTeacherFromCoupling(tdaten2& plan, std::size_t unit, bool automaticIdentifier, int teacherEntry,
                                 std::size_t& remaining)
{
    remaining = 0;
    if (!plan.unit(unit) || isAlone(plan, unit))
        return;
    std::unique_ptr<tdaten2> copy = MakeTrialCopy(plan);
    if (!copy)
        return;
    // The result is held back in a local variable, so remaining stays 0 unless the change really
    // reaches the plan.
    std::size_t out = 0;
    if (!decoupleTeacher(*copy, unit, automaticIdentifier, teacherEntry, out))
        return;
    MovePlanData(*copy, plan);
    remaining = out;
}

void SplitCouplingIntoSingleUnits(tdaten2& plan, std::size_t unit)
{
    const TEinheit* e = plan.unit(unit);
    if (!e || e->Kopplung == 0)
        return;
    if (!ConfirmYesNo("Die Kopplung \r" + GetCouplingName(plan, e->Kopplung) + "\r" +
                      "wirklich vollst\xE4ndig in Einzeleinheiten zerlegen?" + "\r" +
                      "Es m\xFCssen eventuell Stunden gel\xF6scht werden!"))
        return;
    splitRing(plan, unit);
}

std::size_t DeleteTrailingIncompleteUnits(tdaten2& plan)
{
    std::size_t deleted = 0;
    // Works from the end and stops at the first complete unit. If 4, 9 and 10 of ten units are
    // incomplete, 10 and 9 go and 4 stays.
    while (plan.EinheitenZahl > 0 && !IsUnitComplete(plan, plan.EinheitenZahl)) {
        const std::size_t before = plan.EinheitenZahl;
        DeleteLessonUnit(plan, before, true);
        if (plan.EinheitenZahl >= before)
            break; // the unit could not go: stop rather than loop
        ++deleted;
    }
    return deleted;
}

std::size_t SplitChosenCouplings(tdaten2& plan, const TAuswahlMenge& couplings)
{
    // One unit per chosen coupling, found before anything changes: splitting one coupling may
    // free its record, and unit numbers stay while couplings are taken apart.
    std::vector<std::size_t> units;
    for (std::size_t c = 1; c <= plan.KopplungenZahl; ++c) {
        if (!IsSetMember(c, couplings))
            continue;
        for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u)
            if (const TEinheit* e = plan.unit(u); e && e->Kopplung == c && !isAlone(plan, u)) {
                units.push_back(u);
                break;
            }
    }
    if (units.empty())
        return 0;
    if (!ConfirmYesNo(std::string(units.size() == 1 ? "Die gew\xE4hlte Kopplung" : "Die " + std::to_string(units.size()) +
                                                                                   " gew\xE4hlten Kopplungen") +
                      " wirklich vollst\xE4ndig in Einzeleinheiten zerlegen?\rEs m\xFCssen eventuell Stunden gel\xF6scht werden!"))
        return 0;
    for (std::size_t u : units)
        splitRing(plan, u);
    // Counts couplings, not units. 0 stands both for nothing to split and for a declined question.
    return units.size();
}

} // namespace korva
