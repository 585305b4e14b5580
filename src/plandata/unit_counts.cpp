/*
 * Keeps the derived numbers of lesson units in step with the plan and the pupil lists, and
 * maintains the mutual links of supervised units. The pupil and teacher-hour functions build on
 * one helper that narrows a coupling ring to the units sharing a teacher, so that a coupled group
 * is treated as a whole. Counts flow from pupil list to unit count to sum; the distributing
 * functions go back from the stored sum to the counts. Results are stored in the units, so a
 * caller has to recount after changing placements, lists or counts.
 */
#include "plandata/unit_counts.h"

#include "plandata/coupling_rings.h"
#include "plandata/plain_message.h"
#include "plandata/plan_entries.h"
#include "plandata/program_settings.h"
#include "plandata/tdaten2.h"

#include <algorithm>
#include <vector>

namespace korva {

namespace {

// The units of the unit's ring (the unit first) that have the unit's teacher.
std::vector<std::size_t> ringUnitsOfTeacher(const tdaten2& plan, std::size_t unit)
{
    // An unknown unit gives an empty list, so loops over the result simply do nothing. The lambda
    // uses `plan.unit(u)` unchecked and relies on the ring holding only existing units.
    std::vector<std::size_t> units;
    const TEinheit* e = plan.unit(unit);
    if (!e)
        return units;
    ForEachRingUnit(plan, unit, [&](std::size_t u) {
        if (plan.unit(u)->Lehrer == e->Lehrer)
            units.push_back(u);
    });
    return units;
}

std::uint8_t countPlacedSlots(const tdaten2& plan, std::size_t unit)
{
    std::size_t count = 0;
    for (std::size_t s = 1; s <= plan.SlotZahl; ++s)
        if (IsUnitPlacedAt(plan, unit, s))
            ++count;
    // Capped because the result is one byte: 256 slots would otherwise wrap to 0.
    return static_cast<std::uint8_t>(std::min<std::size_t>(count, 255));
}

// A ring counts once per teacher: only its lowest-numbered unit of the teacher counts.
bool countsForTeacher(const tdaten2& plan, std::size_t unit)
{
    // With units 5, 9 and 12 of one teacher in a ring, 5 finds no lower number and counts; 9 and
    // 12 meet a lower one and do not.
    for (std::size_t u : ringUnitsOfTeacher(plan, unit))
        if (u < unit)
            return false;
    return true;
}

std::size_t pupilsInList(const tdaten2& plan, std::size_t list)
{
    // A list that does not exist counts as 0 pupils, and members numbered above `SchuelerZahl` are
    // left out.
    const TPersonenliste* l = plan.personList(list);
    return l ? CountSetMembers(l->Menge, 1, plan.SchuelerZahl) : 0;
}

} // namespace

void RecountPlacedHours(tdaten2& plan)
{
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u) {
        TEinheit* e = plan.unit(u);
        if (!e)
            continue;
        if (!plan.teacher(e->Lehrer)) {
            // Shown once for each unit concerned; the walk then goes on with the next unit.
            ShowPlainMessage("Error lmax");
            continue;
        }
        e->Verplant = countPlacedSlots(plan, u);
    }
}

void RecountUnitPlacedHours(tdaten2& plan, std::size_t unit)
{
    if (!plan.unit(unit))
        return;
    // One count serves the whole ring, which relies on coupled units being placed together.
    const std::uint8_t count = countPlacedSlots(plan, unit);
    ForEachRingUnit(plan, unit, [&](std::size_t u) { plan.unit(u)->Verplant = count; });
}

void UnplaceUnitEverywhere(tdaten2& plan, std::size_t unit)
{
    if (!plan.unit(unit))
        return;
    for (std::size_t s = 1; s <= plan.SlotZahl; ++s)
        if (IsUnitPlacedAt(plan, unit, s))
            RemoveUnitFromSlot(plan, unit, s);
    // Removal takes out the partners as well, so their counts are stale too, not just this unit's.
    RecountPlacedHours(plan);
}

bool HasFixedPlacement(const tdaten2& plan, std::size_t unit)
{
    for (std::size_t s = 1; s <= plan.SlotZahl; ++s)
        if (IsRingFixedAtSlot(plan, unit, s))
            return true;
    return false;
}

int CountUnitPlacements(const tdaten2& plan, std::size_t unit)
{
    const TEinheit* e = plan.unit(unit);
    if (!e)
        return 1;
    const int hours = e->Wochenstunden;
    // A block size of 0 is read as 1, which also keeps the division below from dividing by zero.
    const int block = std::max<int>(1, e->Blockgroesse);
    // For single periods each double lesson saves one placement: 5 hours with 2 doubles need 3.
    // For larger blocks a remainder needs a placement of its own: 5 hours in blocks of 2 also need
    // 3.
    const int placements = block == 1 ? hours - e->MinDoppelstunden : hours / block + (hours % block != 0 ? 1 : 0);
    return std::max(1, placements);
}

bool TestUnitClassFlagR(const tdaten2& plan, std::size_t unit)
{
    const TEinheit* e = plan.unit(unit);
    const tkla2* c = e ? plan.schoolClass(e->Klasse) : nullptr;
    return c && (c->Klassenflags & ClassFlag::TeacherRooms) != 0;
}

void SumCouplingPupilCounts(tdaten2& plan, std::size_t unit)
{
    const std::vector<std::size_t> units = ringUnitsOfTeacher(plan, unit);
    // The sum must be complete before it is stored, hence two loops: units with 20 and 15 pupils
    // both receive 35.
    std::size_t sum = 0;
    for (std::size_t u : units)
        sum += plan.unit(u)->Schuelerzahl;
    for (std::size_t u : units)
        plan.unit(u)->Schuelersumme = static_cast<std::uint16_t>(std::min<std::size_t>(sum, 255));
}

void UpdateCouplingPupilSums(tdaten2& plan, std::size_t unit)
{
    // Summing once for each ring unit reaches every teacher in the ring; a teacher with two units
    // there is summed twice with the same result.
    std::vector<std::size_t> ring;
    ForEachRingUnit(plan, unit, [&](std::size_t u) { ring.push_back(u); });
    for (std::size_t u : ring)
        SumCouplingPupilCounts(plan, u);
}

void UpdateAllPupilSums(tdaten2& plan)
{
    for (std::size_t u = plan.EinheitenZahl; u >= 1; --u)
        SumCouplingPupilCounts(plan, u);
}

void DistributeStudentCount(tdaten2& plan, std::size_t unit)
{
    const std::vector<std::size_t> units = ringUnitsOfTeacher(plan, unit);
    if (units.empty())
        return;
    // The stored sum of this unit is the source, limited so that the share and the remainder both
    // fit into a byte.
    const std::size_t sum = std::min<std::size_t>(plan.unit(unit)->Schuelersumme, 255);
    const std::size_t share = sum / units.size();
    for (std::size_t u : units)
        plan.unit(u)->Schuelerzahl = static_cast<std::uint8_t>(share);
    // This unit takes what the division leaves over: 32 pupils over 3 units give 10, 10 and here
    // 12, so the total stays 32.
    plan.unit(unit)->Schuelerzahl = static_cast<std::uint8_t>(sum - share * (units.size() - 1));
}

void DistributeAllStudentCounts(tdaten2& plan)
{
    // The direction matters: each unit of a ring repeats the distribution with its own sum and
    // takes the remainder, so going downwards leaves the remainder with the lowest-numbered unit.
    for (std::size_t u = plan.EinheitenZahl; u >= 1; --u)
        DistributeStudentCount(plan, u);
}

void UpdateUnitPupilCounts(tdaten2& plan, std::size_t unit)
{
    for (std::size_t u : ringUnitsOfTeacher(plan, unit)) {
        TEinheit* e = plan.unit(u);
        // A unit without a pupil list keeps its count. An empty list still gives 1, as the count
        // is held within 1..255.
        if (plan.personList(e->Schuelerliste))
            e->Schuelerzahl = static_cast<std::uint8_t>(std::clamp<std::size_t>(pupilsInList(plan, e->Schuelerliste), 1, 255));
    }
    SumCouplingPupilCounts(plan, unit);
}

void UpdatePupilCountsForSet(tdaten2& plan, const TAuswahlMenge& units)
{
    TAuswahlMenge done;
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u) {
        // A ring is handled once per teacher. Units outside the set are refreshed too when they
        // share ring and teacher with a member.
        if (!IsSetMember(u, units) || IsSetMember(u, done) || !plan.unit(u))
            continue;
        UpdateUnitPupilCounts(plan, u);
        for (std::size_t r : ringUnitsOfTeacher(plan, u))
            IncludeSetMember(r, done);
        SumCouplingPupilCounts(plan, u);
    }
}

int CountedHoursByLevel(const tdaten2& plan, std::size_t unit, int level)
{
    const TEinheit* e = plan.unit(unit);
    if (!e || !countsForTeacher(plan, unit))
        return 0;
    const TFach* subject = plan.subject(e->Fach);
    const tkla2* klasse = plan.schoolClass(e->Klasse);
    // Only the counting unit's own subject and class decide the level; other units of the ring are
    // not looked at. A missing subject or class merely drops its half of the test.
    const bool upper = (subject && subject->Wissenschaftlich != 0) || (klasse && klasse->Jahrgangsstufe >= programState().Settings.WissJgst);
    // A unit falls under exactly one of the levels 0 and 1, so the two sums of a teacher add up to
    // all his counted hours.
    return (upper ? 1 : 0) == level ? e->LehrerDeputat : 0;
}

int SumTeacherHoursByLevel(const tdaten2& plan, std::size_t teacher, int level)
{
    int sum = 0;
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u)
        if (const TEinheit* e = plan.unit(u); e && e->Lehrer == teacher)
            sum += CountedHoursByLevel(plan, u, level);
    return sum;
}

int CountedHoursInOwnClass(const tdaten2& plan, std::size_t unit, int own)
{
    const TEinheit* e = plan.unit(unit);
    if (!e || !countsForTeacher(plan, unit))
        return 0;
    // One ring unit without a class, or with a class led by someone else, makes the whole ring
    // count as not own.
    bool leadsAll = true;
    for (std::size_t u : ringUnitsOfTeacher(plan, unit)) {
        const tkla2* klasse = plan.schoolClass(plan.unit(u)->Klasse);
        if (!klasse || klasse->Klassenleiter != e->Lehrer)
            leadsAll = false;
    }
    return (leadsAll ? 1 : 0) == own ? e->LehrerDeputat : 0;
}

int SumTeacherHoursInOwnClasses(const tdaten2& plan, std::size_t teacher, int own)
{
    int sum = 0;
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u)
        if (const TEinheit* e = plan.unit(u); e && e->Lehrer == teacher)
            sum += CountedHoursInOwnClass(plan, u, own);
    return sum;
}

bool LinkBetreutUnits(tdaten2& plan, std::size_t a, std::size_t b, int mode)
{
    // Swaps the roles and calls itself once with 256, so the checks below exist for one direction
    // only.
    if (mode == 512)
        return LinkBetreutUnits(plan, b, a, 256);
    TEinheit* first = plan.unit(a);
    TEinheit* second = plan.unit(b);
    // A unit cannot supervise itself.
    if (mode != 256 || !first || !second || a == b)
        return false;
    // Partners fill positions 1 to 4 without gaps, so an entry in position 4 means the list is
    // full.
    if (first->Betreut[4] != 0)
        return false;
    // The second unit may have no partner at all yet, so linking the same pair again also returns
    // false. Position 0 is not used.
    if (std::any_of(second->Betreut.begin() + 1, second->Betreut.end(), [](std::uint16_t p) { return p != 0; }))
        return false;
    // Written only after the checks have passed, so a refused link leaves both units unchanged.
    AddBetreutPartner(plan, a, b);
    AddBetreutPartner(plan, b, a);
    first->Flags |= UnitFlag::SupervisedFirst;
    second->Flags |= UnitFlag::SupervisedSecond;
    return true;
}

void AddBetreutPartner(tdaten2& plan, std::size_t unit, std::size_t partner)
{
    TEinheit* e = plan.unit(unit);
    if (!e)
        return;
    for (std::size_t pos = 1; pos <= 4; ++pos) {
        // A partner already listed is not entered twice; with four others listed the call changes
        // nothing.
        if (e->Betreut[pos] == partner)
            return;
        if (e->Betreut[pos] == 0) {
            e->Betreut[pos] = static_cast<std::uint16_t>(partner);
            return;
        }
    }
}

void RemoveBetreutLink(tdaten2& plan, std::size_t unit, std::size_t partner)
{
    TEinheit* e = plan.unit(unit);
    if (!e)
        return;
    // Rebuilding the list closes the gap: 7, 9, 12 without 9 becomes 7, 12, 0, 0. Other code here
    // tests position 1 for "no partner" and position 4 for "full", which depends on this.
    std::array<std::uint16_t, 5> kept{};
    std::size_t count = 0;
    for (std::size_t pos = 1; pos <= 4; ++pos)
        if (e->Betreut[pos] != partner)
            kept[++count] = e->Betreut[pos];
    e->Betreut = kept;
}

void UnlinkBetreutUnits(tdaten2& plan, std::size_t a, std::size_t b)
{
    RemoveBetreutLink(plan, a, b);
    RemoveBetreutLink(plan, b, a);
    // The flags go only with the last partner, so a first unit that still supervises others keeps
    // its mark.
    for (std::size_t u : {a, b})
        if (TEinheit* e = plan.unit(u); e && e->Betreut[1] == 0)
            e->Flags &= static_cast<std::uint16_t>(~(UnitFlag::SupervisedFirst | UnitFlag::SupervisedSecond));
}

void UnlinkAllBetreutUnits(tdaten2& plan, std::size_t unit)
{
    // Each round takes at least one partner off the list.
    for (int round = 0; round < 4; ++round) {
        const TEinheit* e = plan.unit(unit);
        if (!e || e->Betreut[1] == 0)
            return;
        // The list closes up after each removal, so position 1 holds the next partner until none
        // is left.
        UnlinkBetreutUnits(plan, unit, e->Betreut[1]);
    }
}

void InitCondition(tdaten2& plan, std::size_t condition)
{
    // Resets the condition in place and skips an empty entry; the caller has to pass an index that
    // lies in the table.
    if (TBedingung* b = plan.Bedingungen[condition])
        *b = TBedingung{};
}

void DropInvalidUnitConditions(tdaten2& plan)
{
    // With `BedingungenZahl` 5 a reference to 5 stays and one to 6 becomes 0, meaning no
    // condition.
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u)
        if (TEinheit* e = plan.unit(u); e && e->Bedingung > plan.BedingungenZahl)
            e->Bedingung = 0;
}

} // namespace korva
