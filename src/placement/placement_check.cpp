/*
 * Judges a lesson unit at a slot in two separate ways, both answering with problem bits: a room
 * search for the whole coupling, and a set of distribution rules. The search gathers at most one
 * entry per teacher of the ring, serves the largest groups first and turns each entry's outcome
 * into bits. Given a writable plan it books rooms as it goes, with undo records; otherwise its
 * choices live in a table that ends with the check. The rules only read the plan as it stands, so
 * hours of the unit count once they are entered there.
 */
#include "placement/placement_check.h"

#include "placement/condition_groups.h"
#include "placement/problem_texts.h"
#include "placement/pupil_slots.h"
#include "plandata/entity_kinds.h"
#include "plandata/lesson_forms.h"
#include "plandata/plan_entries.h"
#include "plandata/predicates.h"
#include "plandata/program_settings.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/slot_access.h"
#include "plandata/tdaten2.h"
#include "plandata/teacher_day.h"
#include "plandata/time_grid_overlaps.h"
#include "plandata/unit_counts.h"

#include <algorithm>
#include <array>

namespace korva {

using slots::slotOf;

namespace {

// Size of the fixed entry table. Collecting stops at the 41st different teacher of a ring, so the
// table cannot overflow.
constexpr std::size_t kMaxEntries = 40;
constexpr TSetzProbleme kSubjectGroupTooSmall = SetzProblem::KeinFachraum | SetzProblem::GruppeZuKlein;
constexpr TSetzProbleme kTeacherGroupTooSmall = SetzProblem::KeinLehrerraum | SetzProblem::GruppeZuKlein;

// Entries of zero or below are no lesson units. They must be sorted out before the cast, which
// would turn a negative value into a huge index.
bool checkOfCoupling(const tdaten2& plan, int entry, std::size_t unit)
{
    return entry > 0 && slots::sameCoupling(plan, static_cast<std::size_t>(entry), unit);
}

bool isTestMode(std::uint8_t mode) { return mode == kRoomCheckTest || mode == kRoomCheckSwapTest; }

// Looks only at the periods directly before and after, and only in the class of the unit itself,
// not in the other classes of the coupling.
bool hasCouplingNeighbourInClass(const tdaten2& plan, std::size_t unit, std::size_t day, int period)
{
    const TEinheit* e = plan.unit(unit);
    return e && (checkOfCoupling(plan, slots::classEntryValue(plan, e->Klasse, slotOf(plan, day, period - 1)), unit) ||
                 checkOfCoupling(plan, slots::classEntryValue(plan, e->Klasse, slotOf(plan, day, period + 1)), unit));
}

// The walk over the ring stops at the first unit with another teacher, because returning false
// from the visitor ends it.
bool isCouplingOfOneTeacher(const tdaten2& plan, std::size_t unit)
{
    const TEinheit* e = plan.unit(unit);
    bool one = true;
    slots::forEachRingUnit(plan, unit, [&](std::size_t, const TEinheit& v) {
        one = v.Lehrer == e->Lehrer;
        return one;
    });
    return e && one;
}

// One room search over the slots of a block. In a test mode the rooms chosen live only in the
// table, so that the entries of one check see each other's choices; otherwise each choice is
// booked at once with its undo record.
class RoomCheck {
public:
    // Fixes the slots to be searched. A length of 0 counts as 1. With length 2 at period 3 the
    // range is periods 3 and 4.
    RoomCheck(const tdaten2& plan, tdaten2* booking, std::size_t unit, std::size_t slot, int length, std::uint8_t mode,
              const ProgramSettings& settings)
        : m_plan(plan), m_settings(settings), m_booking(booking), m_unit(unit), m_mode(mode)
    {
        const std::size_t d = plan.SlotTag[slot];
        const int p = plan.SlotStunde[slot];
        int lastPeriod = p + std::max(1, length) - 1;
        // A single hour next to an hour of the same coupling is searched together with its
        // partner, so that both can get one room. The partner may lie earlier: for period 3 with
        // the partner at period 2, lastPeriod becomes 2 and the loop below runs from 2 to 3.
        if (length <= 1 && hasCouplingNeighbourInClass(plan, unit, d, p)) {
            const int partner = FindDoubleLessonPartnerSlot(plan, unit, slot, false);
            lastPeriod = partner > 0 ? plan.SlotStunde[static_cast<std::size_t>(partner)] : p;
        }
        // Periods without a slot are left out, so m_range has no gaps and an index into it is not
        // a period offset.
        for (int i = std::min(p, lastPeriod); i <= std::max(p, lastPeriod); ++i)
            if (const std::size_t t = slotOf(plan, d, i))
                m_range[m_slotCount++] = t;
    }

    // Runs the whole check once: entries, search, result. The collected entries are kept in the
    // object, so a second run needs a new RoomCheck.
    bool run(TDynIntArr2& entries, std::string* text)
    {
        collectEntries();
        // In modes 4 and 10 one entry whose room group is too small stops the search for the whole
        // coupling, so nothing gets booked. In other modes only the entries with such a problem
        // are passed over.
        if (!(m_wholeTooSmall && (m_mode == 4 || m_mode == 10)))
            for (std::size_t i = 0; i < m_entryCount; ++i)
                if (m_entries[i].problems == 0)
                    search(i);
        entries.clear();
        bool failed = false;
        for (std::size_t i = 0; i < m_entryCount; ++i) {
            entries.push_back({static_cast<std::int64_t>(m_entries[i].unit), m_entries[i].problems});
            const TSetzProbleme p = m_entries[i].problems;
            // Only bits 0 to 39 count as failure. An entry that carries nothing but higher bits is
            // still reported in entries, yet does not make the check fail.
            failed |= (p & 0xFFFFFFFFu) != 0 || ((p >> 32) & 0xFF) != 0;
        }
        // Here the result comes from the bits alone. Outside the test modes, with a text given,
        // the described text decides instead: the check passes exactly when there is nothing to
        // tell.
        if (isTestMode(m_mode) || !text)
            return !failed;
        DescribeRoomProblems(m_plan, entries, nullptr, *text);
        return text->empty();
    }

private:
    struct Entry {
        std::size_t unit = 0;
        std::size_t teacher = 0;
        int pupils = 0;
        // Set before the search only when a room group is too small; such an entry is not
        // searched.
        TSetzProbleme problems = 0;
        std::array<std::uint16_t, kMaxStunden> rooms{}; // chosen in this check, per slot of the range
    };

    // Served replaces the entry's problems. NotApplicable and Failed both add the bits gathered so
    // far, which for NotApplicable are none.
    enum class Outcome { NotApplicable, Served, Failed };

    // Gives a teacher one entry even when several units of the ring are theirs. The first such
    // unit that needs a room supplies the pupil number, the fixed room and the subject room group.
    void collectEntries()
    {
        slots::forEachRingUnit(m_plan, m_unit, [&](std::size_t n, const TEinheit& v) {
            if (v.Flags & (UnitFlag::NoRoom | UnitFlag::SupervisedFirst))
                return true;
            for (std::size_t i = 0; i < m_entryCount; ++i)
                if (m_entries[i].teacher == v.Lehrer)
                    return true;
            if (m_entryCount >= kMaxEntries)
                return false;
            Entry& e = m_entries[m_entryCount++];
            e.unit = n;
            e.teacher = v.Lehrer;
            e.pupils = v.Schuelerzahl;
            // Room sizes only matter while pupil numbers are respected.
            if (m_settings.MitSchuelerzahl) {
                if (IsSubjectRoomGroupTooSmall(m_plan, n))
                    e.problems = kSubjectGroupTooSmall;
                else if (IsTeacherRoomGroupTooSmall(m_plan, n))
                    e.problems = kTeacherGroupTooSmall;
                // Remembered for the whole coupling, since run may drop the search for every entry
                // because of this one.
                m_wholeTooSmall |= e.problems != 0;
            }
            return true;
        });
        // Large groups choose first, as fewer rooms can hold them. The sort is stable, so groups
        // of equal size keep their ring order and the result stays repeatable.
        std::stable_sort(m_entries.begin(), m_entries.begin() + static_cast<std::ptrdiff_t>(m_entryCount),
                         [](const Entry& a, const Entry& b) { return a.pupils > b.pupils; });
    }

    // The room the entry's teacher holds at slot i of the range for this coupling, 0 if none.
    std::size_t roomAt(const Entry& e, std::size_t i) const
    {
        // A choice of this check goes before the plan. In a test mode it is the only place where
        // the choice can be seen.
        if (e.rooms[i] != 0)
            return e.rooms[i];
        const std::size_t t = m_range[i];
        // A room the teacher holds for some other lesson at this slot does not count.
        if (!checkOfCoupling(m_plan, slots::teacherEntryValue(m_plan, e.teacher, t), m_unit))
            return 0;
        return static_cast<std::size_t>(std::max(0, GetTeacherRoom(m_plan, e.teacher, t, 1)));
    }

    // Keeps two teachers of one coupling out of the same room at the same slot, even when nothing
    // has been booked in the plan yet.
    bool chosenByOther(std::size_t room, std::size_t i, const Entry& self) const
    {
        for (std::size_t k = 0; k < m_entryCount; ++k)
            if (&m_entries[k] != &self && m_entries[k].rooms[i] == room)
                return true;
        return false;
    }

    bool isFree(std::size_t room, std::size_t i, const Entry& e) const
    {
        const std::size_t t = m_range[i];
        const TRaumbelegung* occ = slots::roomOccupation(m_plan, room, t);
        if (!occ || chosenByOther(room, i, e))
            return false;
        // A room already occupied by this same teacher counts as free for them, but only after the
        // test that no other entry has chosen it.
        if (occ->Lehrer == static_cast<std::int16_t>(e.teacher))
            return true;
        return GetRoomSlotState(m_plan, room, static_cast<int>(e.unit), t) == 0;
    }

    // Looks only at slots where the teacher has no room yet; slots already served are no obstacle.
    bool freeWhereLacking(std::size_t room, const Entry& e) const
    {
        for (std::size_t i = 0; i < m_slotCount; ++i)
            if (roomAt(e, i) == 0 && !isFree(room, i, e))
                return false;
        return true;
    }

    // Stricter than freeWhereLacking: the room must also be free at slots where the teacher holds
    // a different one. This finds a room that could serve the whole block.
    bool freeEverywhere(std::size_t room, const Entry& e) const
    {
        for (std::size_t i = 0; i < m_slotCount; ++i)
            if (roomAt(e, i) != room && !isFree(room, i, e))
                return false;
        return true;
    }

    // While pupil numbers are ignored, every existing room is large enough.
    bool seats(std::size_t room, const Entry& e) const
    {
        const TRaum* r = m_plan.room(room);
        return r && (!m_settings.MitSchuelerzahl || r->Platzzahl >= e.pupils);
    }

    // The table is filled in both kinds of run, so roomAt and chosenByOther answer alike whether
    // or not the plan is written.
    void book(Entry& e, std::size_t room, std::size_t i)
    {
        e.rooms[i] = static_cast<std::uint16_t>(room);
        if (m_booking)
            AssignRoomAtSlot(*m_booking, room, e.teacher, m_range[i], 0, kRoomUndoRecord | kRoomUndoAdvance);
    }

    // Books the room at every slot still without one; false (booking nothing) when it is not free there.
    bool bookWhereLacking(Entry& e, std::size_t room)
    {
        // All slots are tested before the first booking, so a refusal never leaves a partly booked
        // block behind. With no slot lacking a room this succeeds without booking.
        if (!freeWhereLacking(room, e))
            return false;
        for (std::size_t i = 0; i < m_slotCount; ++i)
            if (roomAt(e, i) == 0)
                book(e, room, i);
        return true;
    }

    bool holdsRoomEverywhere(const Entry& e) const
    {
        for (std::size_t i = 0; i < m_slotCount; ++i)
            if (roomAt(e, i) == 0)
                return false;
        return true;
    }

    // Tries the kinds of room in a fixed order, a to g, and ends at the first that serves the
    // entry or rules out the later ones. Steps d and e only note their bits when they fail and let
    // the search go on.
    void search(std::size_t index)
    {
        Entry& e = m_entries[index];
        const TEinheit& u = *m_plan.unit(e.unit);
        const TLehrer* teacher = m_plan.teacher(e.teacher);
        if (!teacher || m_slotCount == 0)
            return;
        TSetzProbleme bits = 0;
        bool lacksOne = false;
        // Success drops the bits of steps that failed on the way: an occupied teacher's room is
        // not reported when a room of the group was found. Only the lack of one common room is
        // kept.
        auto finish = [&](Outcome outcome) {
            if (outcome == Outcome::Served)
                e.problems = lacksOne ? SetzProblem::KeinEinheitlicherRaum : 0;
            else
                e.problems |= bits;
        };

        // a. the rooms the teacher already holds for this coupling
        std::size_t candidate = 0;
        // Sums up the rooms held. Over three slots with rooms 12, none, 12 the candidate is 12,
        // oneRoom stays true and lacking is set, so step b tries 12 for the middle slot. With 12,
        // 14, 12 nothing is lacking and the entry is served, but marked as having no single room.
        bool oneRoom = true;
        bool lacking = false;
        for (std::size_t i = 0; i < m_slotCount; ++i) {
            const std::size_t r = roomAt(e, i);
            if (r == 0) {
                lacking = true;
                continue;
            }
            if (candidate == 0)
                candidate = r;
            else if (r != candidate)
                oneRoom = false;
        }
        // In mode 10 rooms already held do not end the search, so the later steps run as well.
        // They too fill only slots without a room.
        if (m_mode != 10) {
            if (candidate != 0 && !lacking) {
                lacksOne = !oneRoom;
                return finish(Outcome::Served);
            }
            // b. that room for the rest of the block
            if (candidate != 0 && oneRoom && seats(candidate, e) && bookWhereLacking(e, candidate))
                return finish(Outcome::Served);
        }
        // c. the unit's fixed room
        if (u.Raum != 0) {
            // The fixed room is final: when it is occupied no other kind of room is tried. It is
            // booked slot by slot, so the free slots of the block get it even if another slot
            // fails, and its size is not tested.
            bool ok = true;
            for (std::size_t i = 0; i < m_slotCount; ++i) {
                if (roomAt(e, i) != 0)
                    continue;
                if (isFree(u.Raum, i, e))
                    book(e, u.Raum, i);
                else
                    ok = false;
            }
            if (!ok)
                bits |= SetzProblem::FixraumBelegt;
            return finish(ok ? Outcome::Served : Outcome::Failed);
        }
        // Steps d and e apply only to units without a subject room group whose class has the flag.
        const bool teacherRoomPrinciple = u.Fachraumgruppe == 0 && TestUnitClassFlagR(m_plan, e.unit);
        // d. the teacher's own room
        if ((m_settings.LRaumfix & 1) && teacher->Lehrerraum != 0 && teacherRoomPrinciple) {
            if (bookWhereLacking(e, teacher->Lehrerraum))
                return finish(Outcome::Served);
            bits |= SetzProblem::LehrerraumBelegt;
        }
        // e. a room of the teacher's room group
        if ((m_settings.LRaumfix & 2) && teacherRoomPrinciple) {
            if (const TKLRGruppe* group = m_plan.roomGroup(teacher->Raumgruppe)) {
                bool tooSmall = false;
                // Member lists count from 1, index 0 is not used. The first room that is free for
                // the whole block and large enough is taken.
                for (std::size_t k = 1; k <= group->Anzahl && k < group->Mitglieder.size(); ++k) {
                    const std::size_t room = group->Mitglieder[k];
                    if (!m_plan.room(room) || !freeEverywhere(room, e))
                        continue;
                    if (!seats(room, e)) {
                        // Remembered so that the report can tell a free but too small room from no
                        // free room.
                        tooSmall = true;
                        continue;
                    }
                    bookWhereLacking(e, room);
                    return finish(Outcome::Served);
                }
                bits |= SetzProblem::KeinLehrerraum;
                if (tooSmall)
                    bits |= SetzProblem::FreierRaumZuKlein;
            }
        }
        // f. a subject room
        if (const TFachraumgruppe* group = m_plan.subjectRoomGroup(u.Fachraumgruppe)) {
            // With subject rooms switched off this step neither books nor adds a problem bit, and
            // the home room of step g is not reached.
            if (!m_settings.mitfachraum)
                return finish(holdsRoomEverywhere(e) ? Outcome::Served : Outcome::Failed);
            const std::size_t own = teacher->Lehrerraum;
            // Capped by the real size of the list, which also keeps the iterator range of the find
            // further down within bounds.
            const std::size_t count = std::min<std::size_t>(group->Anzahl, group->Raeume.size() - 1);
            std::size_t chosen = 0;
            bool tooSmall = false;
            for (std::size_t k = 1; k <= count; ++k) {
                // Without an own room of the teacher the first fitting room wins. With one the
                // loop goes on, and each later fitting room replaces the choice until the own room
                // is met. For rooms 3, 5, 7, all free and large enough, and own room 5, the choice
                // goes from 3 to 5 and 7 is not looked at.
                if (chosen != 0 && !(own != 0 && own != chosen))
                    break;
                const std::size_t room = group->Raeume[k];
                if (!m_plan.room(room) || !(freeEverywhere(room, e) || room == own))
                    continue;
                if (seats(room, e))
                    chosen = room;
                else
                    tooSmall = true;
            }
            if (chosen != 0) {
                for (std::size_t i = 0; i < m_slotCount; ++i)
                    if (roomAt(e, i) == 0)
                        book(e, chosen, i);
                return finish(Outcome::Served);
            }
            if (m_slotCount > 1) {
                // No one room for the whole block: each period takes a room of its own.
                bool ok = true;
                // Ends at the first period without a room. Rooms booked for earlier periods are
                // not taken back here.
                for (std::size_t i = 0; i < m_slotCount && ok; ++i) {
                    if (roomAt(e, i) != 0)
                        continue;
                    std::size_t room = 0;
                    for (std::size_t k = 1; k <= count && room == 0; ++k)
                        if (m_plan.room(group->Raeume[k]) && isFree(group->Raeume[k], i, e) && seats(group->Raeume[k], e))
                            room = group->Raeume[k];
                    // The own room goes before the first free room of the group, but only if it
                    // belongs to the group, is free in this period and is large enough.
                    if (own != 0 && room != 0 && own != room && isFree(own, i, e) && seats(own, e) &&
                        std::find(group->Raeume.begin() + 1, group->Raeume.begin() + 1 + static_cast<std::ptrdiff_t>(count),
                                  own) != group->Raeume.begin() + 1 + static_cast<std::ptrdiff_t>(count))
                        room = own;
                    if (room == 0)
                        ok = false;
                    else
                        book(e, room, i);
                }
                if (ok) {
                    // The entry is served, but the change of rooms within the block is still
                    // reported.
                    lacksOne = true;
                    return finish(Outcome::Served);
                }
            }
            bits |= SetzProblem::KeinFachraum;
            if (tooSmall)
                bits |= SetzProblem::FreierRaumZuKlein;
            return finish(Outcome::Failed);
        }
        // g. the class's home room
        if (m_settings.auchklzpruefen) {
            const tkla2* k = m_plan.schoolClass(u.Klasse);
            // The home room is used only when one teacher holds the whole coupling; several
            // teachers could not share it.
            if (k && k->Klassenraum != 0 && isCouplingOfOneTeacher(m_plan, e.unit)) {
                if (bookWhereLacking(e, k->Klassenraum))
                    return finish(Outcome::Served);
                bits |= SetzProblem::StammraumBelegt;
                return finish(Outcome::Failed);
            }
        }
        // Bits left by steps d and e make this a failure. Without them no kind of room applied,
        // and the entry stays without a problem.
        finish(bits ? Outcome::Failed : Outcome::NotApplicable);
    }

    // Plan and settings are held by reference and must outlive the check. When m_booking is set it
    // points to the same plan, so reads through m_plan see the bookings just made.
    const tdaten2& m_plan;
    const ProgramSettings& m_settings;
    tdaten2* m_booking;
    std::size_t m_unit;
    std::uint8_t m_mode;
    std::array<std::size_t, kMaxStunden> m_range{};
    std::size_t m_slotCount = 0;
    std::array<Entry, kMaxEntries> m_entries{};
    std::size_t m_entryCount = 0;
    bool m_wholeTooSmall = false;
};

TSetzProbleme unionOf(const TDynIntArr2& entries)
{
    TSetzProbleme all = 0;
    for (const TProblemEintrag& e : entries)
        all |= e.Probleme;
    return all;
}

// Takes a signed day so that callers may ask for the day before the first or after the last; both
// answer false before the cast.
bool checkIsDayPlaced(const tdaten2& plan, std::size_t unit, int day)
{
    return day >= 1 && day <= static_cast<int>(plan.TageZahl) && IsUnitPlacedOnDay(plan, unit, static_cast<std::size_t>(day));
}

// The days a rule looks at: the slot's day, or every day for slot 0.
template <class Visit>
void forEachRuleDay(const tdaten2& plan, std::size_t slot, Visit visit)
{
    if (slot > 0) {
        // A slot outside the grid visits no day, so the rule finds nothing.
        if (plan.isValidSlot(slot))
            visit(static_cast<int>(plan.SlotTag[slot]));
        return;
    }
    for (int d = 1; d <= static_cast<int>(std::min<std::size_t>(plan.TageZahl, kMaxTage)); ++d)
        visit(d);
}

// Looks at the unit's whole week. The unit must exist, which CheckUnitDistributionRules makes sure
// of.
TSetzProbleme getUnitWeekRuleProblems(const tdaten2& plan, std::size_t unit)
{
    const TEinheit& e = *plan.unit(unit);
    UnitBlockCheck c;
    CheckUnitBlocks(plan, unit, c);
    TSetzProbleme r = 0;
    if (c.mostHoursOnOneDay > e.MaxProTag)
        r |= SetzTest::StundenProTag;
    if (c.daysWithSeveralHours > e.MaxDoppelstunden)
        r |= SetzTest::ZuvieleDoppel;
    // Too few double lessons are reported only once all weekly hours are placed, since earlier the
    // missing ones can still come. With 4 weekly hours, a minimum of 2 and one such day, 2 placed
    // hours give no problem, 4 placed hours do.
    if (e.Verplant >= e.Wochenstunden && c.daysWithSeveralHours < e.MinDoppelstunden)
        r |= SetzTest::ZuwenigDoppel;
    // Flag 8 permits separated hours, whereas flag 2 below works the other way round and switches
    // the break rule on.
    if (c.separated && !(e.Setzflags & 8))
        r |= SetzTest::GetrennteDoppel;
    if (c.breakBetween && (e.Setzflags & 2))
        r |= SetzTest::DoppelUeberPause;
    return r;
}

TSetzProbleme checkExclusiveSubjects(const tdaten2& plan, std::size_t unit, std::size_t slot)
{
    TSetzProbleme r = 0;
    forEachRuleDay(plan, slot, [&](int d) {
        int first = 0, last = 0;
        // The visitor cannot stop the day loop, so after a hit the remaining days are passed over
        // here. Days without the unit are passed over too.
        if (r || GetUnitDaySpan(plan, unit, static_cast<std::size_t>(d), first, last) == 0)
            return;
        const int periods = static_cast<int>(std::min<std::size_t>(plan.StundenProTag, kMaxStunden));
        for (int i = 1; i <= periods && !r; ++i) {
            const std::size_t t = slotOf(plan, static_cast<std::size_t>(d), i);
            // Periods inside the unit's own span are left out. With a span of periods 2 to 3 in a
            // day of six, periods 1, 4, 5 and 6 are tested.
            if (t != 0 && (i < first || i > last) && HasSubjectCollisionAtSlot(plan, unit, t))
                r = SetzTest::Ausschlussfaecher;
        }
    });
    return r;
}

TSetzProbleme checkConditionGroup(const tdaten2& plan, std::size_t unit)
{
    const TEinheit& e = *plan.unit(unit);
    const TBedingung* c = plan.condition(e.Bedingung);
    // The sign of the weight does not matter here; weights of -1, 0 and 1 never raise a problem.
    if (c && std::abs(c->Gewicht) >= 2 && !IsConditionGroupSatisfied(plan, e.Bedingung))
        return SetzTest::Bedingungen;
    return 0;
}

TSetzProbleme checkFollowingDayRule(const tdaten2& plan, std::size_t unit, std::size_t slot, const ProgramSettings& settings)
{
    const TEinheit& e = *plan.unit(unit);
    const TFach* f = plan.subject(e.Fach);
    // The rule needs at least two weekly hours and at most LangerNachmittagWS, and a subject whose
    // lowest three flag bits reach the threshold of the settings.
    if (!IsGradeClass(plan, e.Klasse) || e.Wochenstunden <= 1 || e.Wochenstunden > settings.LangerNachmittagWS || !f ||
        (f->Fachflags & 7) < settings.LangerNachmittagKonz)
        return 0;
    TSetzProbleme r = 0;
    forEachRuleDay(plan, slot, [&](int d) {
        if (r || !checkIsDayPlaced(plan, unit, d))
            return;
        // Of two neighbouring days the earlier one is always tested for the long afternoon. With
        // the unit on days 2 and 3, day 2 is tested whether the rule looks at day 2 or at day 3.
        if ((checkIsDayPlaced(plan, unit, d - 1) &&
             AreCouplingClassesBusyFrom(plan, unit, static_cast<std::size_t>(d - 1), settings.LangerNachmittag)) ||
            (checkIsDayPlaced(plan, unit, d + 1) &&
             AreCouplingClassesBusyFrom(plan, unit, static_cast<std::size_t>(d), settings.LangerNachmittag)))
            r = SetzProblem::Folgetag;
    });
    return r;
}

TSetzProbleme checkSingleDoubleMarks(const tdaten2& plan, std::size_t unit)
{
    // Searches every slot of the week, whichever slot is being judged, and stops at the first
    // violation.
    for (std::size_t s = 1; s <= plan.SlotZahl; ++s)
        if (IsUnitPlacedAt(plan, unit, s) && ViolatesLessonFormMark(plan, unit, s))
            return SetzProblem::EinzelDoppel;
    return 0;
}

TSetzProbleme checkLocation(const tdaten2& plan, std::size_t unit, std::size_t slot, const ProgramSettings& settings)
{
    // Must run before the flag is read below. The flag lives in the program state, not in the
    // plan, which is why this works with a const plan.
    UpdateLocationCheckFlag(plan);
    if (slot == 0 || !plan.isValidSlot(slot) || !programState().LocationChecksActive)
        return 0;
    const TEinheit& e = *plan.unit(unit);
    // Only the teacher of this unit is tested, over the length of its block; other teachers of the
    // coupling need a call with their own unit.
    if (!CheckTeacherLocationChanges(plan, e.Lehrer, unit, plan.SlotTag[slot], plan.SlotStunde[slot],
                                     std::max(1, GetUnitBlockSize(plan, unit)), settings))
        return SetzProblem::Lage;
    return 0;
}

TSetzProbleme checkPupilCollisions(const tdaten2& plan, std::size_t unit, std::size_t slot)
{
    if (slot == 0 || !plan.isValidSlot(slot))
        return 0;
    TAuswahlMenge coupling;
    CollectCouplingPupils(plan, unit, coupling);
    if (IsSetEmpty(coupling))
        return 0;
    const TEinheit& e = *plan.unit(unit);
    const tkla2* k = plan.schoolClass(e.Klasse);
    const bool courseOrPseudo = k && (k->Klassenflags & (ClassFlag::CourseLevel | ClassFlag::Pseudo));
    // The grade is passed on only for course-level and pseudo classes; for other classes it is 0.
    const std::uint16_t grade = courseOrPseudo ? k->Jahrgangsstufe : 0;
    const std::size_t d = plan.SlotTag[slot];
    const int p = plan.SlotStunde[slot];
    // Tests each period of the block, so a block of two at period 5 looks at 5 and 6. The set of
    // busy pupils starts empty for every period.
    for (int i = p; i < p + std::max(1, GetUnitBlockSize(plan, unit)); ++i) {
        const std::size_t t = slotOf(plan, d, i);
        if (t == 0)
            continue;
        TAuswahlMenge busy;
        CollectPupilsBusyAtSlot(plan, t, busy, grade, unit);
        if (!AreSetsDisjoint(busy, coupling))
            return SetzProblem::Schueler;
    }
    return 0;
}

} // namespace

bool CheckPlacementRooms(tdaten2& plan, std::size_t unit, std::size_t slot, TDynIntArr2& entries, std::string& text,
                         std::uint8_t mode, std::uint8_t blockLength, const ProgramSettings& settings)
{
    text.clear();
    entries.clear();
    // An unknown unit or slot counts as passed, with empty text and entries, so the result alone
    // does not show that something was checked.
    if (!plan.unit(unit) || !plan.isValidSlot(slot))
        return true;
    // Withholding the writable plan is what keeps the test modes from booking.
    RoomCheck check(plan, isTestMode(mode) ? nullptr : &plan, unit, slot, blockLength, mode, settings);
    return check.run(entries, &text);
}

bool TestPlacementRooms(const tdaten2& plan, std::size_t unit, std::size_t slot, TDynIntArr2& entries,
                        std::uint8_t blockLength, const ProgramSettings& settings)
{
    entries.clear();
    if (!plan.unit(unit) || !plan.isValidSlot(slot))
        return true;
    RoomCheck check(plan, nullptr, unit, slot, blockLength, kRoomCheckTest, settings);
    // No text is asked for, so the problem bits alone decide.
    return check.run(entries, nullptr);
}

TSetzProbleme CollectPlacementProblems(tdaten2& plan, std::uint8_t mode, std::size_t slot, TSetzProbleme& problems,
                                       TDynIntArr2& entries, std::size_t unit, const ProgramSettings& settings)
{
    problems = 0;
    // Only mode 10 goes on with the writable plan. The cast picks the const overload; without it
    // the call would come back to this function without end.
    if (mode != 10)
        return CollectPlacementProblems(static_cast<const tdaten2&>(plan), mode, slot, problems, entries, unit, settings);
    entries.clear();
    if (unit == 0 || !plan.unit(unit))
        return 0;
    std::string text;
    const auto length = static_cast<std::uint8_t>(std::max(1, GetUnitBlockSize(plan, unit)));
    // Bits are gathered only when the check fails. After a pass problems stays 0, although single
    // entries may still carry a bit that does not count as failure.
    if (!CheckPlacementRooms(plan, unit, slot, entries, text, 10, length, settings))
        problems = unionOf(entries);
    return problems;
}

TSetzProbleme CollectPlacementProblems(const tdaten2& plan, std::uint8_t, std::size_t slot, TSetzProbleme& problems,
                                       TDynIntArr2& entries, std::size_t unit, const ProgramSettings& settings)
{
    problems = 0;
    entries.clear();
    if (unit == 0 || !plan.unit(unit))
        return 0;
    const auto length = static_cast<std::uint8_t>(std::max(1, GetUnitBlockSize(plan, unit)));
    if (!TestPlacementRooms(plan, unit, slot, entries, length, settings))
        problems = unionOf(entries);
    return problems;
}

// No group gives 0, as there is nothing to be too small. A group without any existing room gives
// 1.
int IsSubjectRoomGroupTooSmall(const tdaten2& plan, std::size_t unit)
{
    const TEinheit* e = plan.unit(unit);
    const TFachraumgruppe* g = e ? plan.subjectRoomGroup(e->Fachraumgruppe) : nullptr;
    if (!g)
        return 0;
    for (std::size_t k = 1; k <= g->Anzahl && k < g->Raeume.size(); ++k)
        if (const TRaum* r = plan.room(g->Raeume[k]); r && r->Platzzahl >= e->Schuelerzahl)
            return 0;
    return 1;
}

// The same test for the teacher's room group; a missing teacher or group gives false.
bool IsTeacherRoomGroupTooSmall(const tdaten2& plan, std::size_t unit)
{
    const TEinheit* e = plan.unit(unit);
    const TLehrer* t = e ? plan.teacher(e->Lehrer) : nullptr;
    const TKLRGruppe* g = t ? plan.roomGroup(t->Raumgruppe) : nullptr;
    if (!g)
        return false;
    for (std::size_t k = 1; k <= g->Anzahl && k < g->Mitglieder.size(); ++k)
        if (const TRaum* r = plan.room(g->Mitglieder[k]); r && r->Platzzahl >= e->Schuelerzahl)
            return false;
    return true;
}

TSetzProbleme CheckUnitDistributionRules(const tdaten2& plan, std::size_t unit, std::size_t slot,
                                         const ProgramSettings& settings)
{
    if (!plan.unit(unit))
        return 0;
    // The bitwise or runs every check, so all broken rules are reported together. For slot 0 the
    // rules bound to a day look at the whole week, while the location and pupil checks give
    // nothing.
    return getUnitWeekRuleProblems(plan, unit) | checkExclusiveSubjects(plan, unit, slot) |
           checkConditionGroup(plan, unit) | checkFollowingDayRule(plan, unit, slot, settings) |
           checkSingleDoubleMarks(plan, unit) | checkLocation(plan, unit, slot, settings) | checkPupilCollisions(plan, unit, slot);
}

} // namespace korva
