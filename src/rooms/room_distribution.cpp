/*
 * Runs one stage of room booking over a set of units. Each unit with placed hours becomes an entry
 * with its candidate rooms; some stages then empty rooms, hours are filled from a room the entry
 * already uses, and passes choose rooms by score. Bookings and clearings go straight into the
 * plan, so every later test sees them and the counts kept in the entries must be refreshed from
 * it. Rooms taken on the way are journalled and offered back after the last pass.
 */
#include "rooms/room_distribution.h"

#include "rooms/room_suitability.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/plain_message.h"
#include "plandata/plan_entries.h"
#include "plandata/predicates.h"
#include "plandata/program_settings.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/tdaten2.h"
#include "plandata/week_grid.h"
#include "plandata/teacher_day.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace korva {

namespace {

// One lesson hour of an entry; blockStart and blockEnd are inclusive indices into Entry::hours,
// not slots.
struct Hour {
    std::size_t slot = 0;
    std::size_t blockStart = 0; // hour indices of the block the hour belongs to
    std::size_t blockEnd = 0;
};

// TRaumVerteilEintrag: one unit of the run.
struct Entry {
    std::size_t teacher = 0;
    std::size_t unit = 0;
    // In ascending slot order, which the block computation relies on.
    std::vector<Hour> hours;
    // A snapshot that goes stale when another entry books for the same teacher; recount refreshes
    // it.
    int roomless = 0;
    // Length of the longest block that has a roomless hour, at least 1.
    int openBlock = 1;
    // The order matters: when scores tie, the earlier candidate normally stays chosen.
    std::vector<std::size_t> candidates;
    // Runs parallel to candidates, with 0 where there is no companion, so both must be swapped
    // together.
    std::vector<std::size_t> companions; // stage 2: the ring unit whose class has the room as home room
    std::size_t commonRoom = 0;
    int averageHomeLocation = 0;
};

// Room 0 means that no room was found; hours is then empty.
struct Choice {
    std::size_t room = 0;
    std::vector<std::size_t> hours; // hour indices the room can serve
};

// Keeps references to the plan, the sets and the line list, so these must outlive the run. An
// object is meant for a single run, as entries and journal are not reset.
class StagedRun {
public:
    StagedRun(tdaten2& plan, const TAuswahlMenge& units, const TAuswahlMenge& rooms, const TAuswahlMenge& preferred,
              const TAuswahlMenge& excluded, std::uint16_t options, int stage, std::vector<std::string>& lines)
        : m_plan(plan), m_units(units), m_roomSet(rooms), m_preferred(preferred), m_excluded(excluded),
          m_options(options), m_stage(stage), m_lines(lines)
    {
    }

    void run()
    {
        buildEntries();
        buildRoomList();
        // Nothing has been taken from the plan yet, so leaving here needs no restoring.
        if (m_entries.empty() || m_roomList.empty())
            return;
        // Candidates must be known before the clearing steps, which use them to decide which rooms
        // to empty and which to leave.
        for (Entry& e : m_entries)
            collectCandidates(e);
        clearingSteps();
        // Read after clearing, so that a room just taken away does not count as the common one.
        for (Entry& e : m_entries)
            readCommonRoom(e);
        if (m_stage != 5)
            for (Entry& e : m_entries)
                fillCommonRoom(e);
        // The sort compares roomless and openBlock, so both must reflect the bookings made just
        // before.
        computeOpenBlocks();
        sortEntries();
        if (m_stage == 6)
            subjectRoomPasses();
        else
            classPasses();
        // Comes last: given back earlier, the rooms would be occupied again before the passes
        // could use them.
        RestoreTakenRooms(m_plan, m_taken, m_roomSet);
    }

private:
    bool option(std::uint16_t bit) const { return (m_options & bit) != 0; }
    const TEinheit& unitOf(const Entry& e) const { return *m_plan.unit(e.unit); }
    int seats(std::size_t room) const { return m_plan.room(room) ? m_plan.room(room)->Platzzahl : 0; }
    int pupils(const Entry& e) const { return unitOf(e).Schuelerzahl; }
    bool hasRoom(const Entry& e, const Hour& h) const { return GetTeacherRoomCount(m_plan, e.teacher, h.slot) > 0; }
    bool isCandidate(const Entry& e, std::size_t room) const
    {
        return std::find(e.candidates.begin(), e.candidates.end(), room) != e.candidates.end();
    }
    std::size_t homeRoomOf(std::size_t klasse) const
    {
        const tkla2* k = m_plan.schoolClass(klasse);
        return k ? k->Klassenraum : 0;
    }

    // True for the unit itself and for another unit of its coupling that this teacher gives at the
    // slot. Two entries with the same teacher can therefore share hours.
    bool teachesCouplingAt(std::size_t teacher, std::size_t unit, std::size_t slot) const
    {
        const int entry = GetTeacherUnitAt(m_plan, teacher, slot);
        return entry > 0 &&
               (static_cast<std::size_t>(entry) == unit || AreInSameCoupling(m_plan, static_cast<std::size_t>(entry), unit));
    }

    void buildEntries()
    {
        bool reported = false;
        for (std::size_t u = 1; u <= m_plan.EinheitenZahl; ++u) {
            const TEinheit* unit = m_plan.unit(u);
            if (!unit || !IsSetMember(u, m_units) || (unit->Flags & UnitFlag::WithoutOwnRoom) ||
                !m_plan.teacher(unit->Lehrer))
                continue;
            Entry e;
            e.teacher = unit->Lehrer;
            e.unit = u;
            for (std::size_t s = 1; s <= m_plan.SlotZahl; ++s)
                if (teachesCouplingAt(e.teacher, u, s))
                    e.hours.push_back({s, 0, 0});
            // One message per run: a plan whose counts disagree would otherwise raise one box per unit.
            if (e.hours.size() != unit->Verplant && !reported) {
                ShowPlainMessage("Fehler:i<>verplant");
                reported = true;
            }
            // A count mismatch only raises the message; the unit goes on with the hours found, and
            // is dropped only when there are none.
            if (e.hours.empty())
                continue;
            // Forward pass: an hour continues a block when it is on the same day and one period
            // later. Periods 1, 2 and 4 of a day get blockStart 0, 0, 2.
            for (std::size_t k = 0; k < e.hours.size(); ++k) {
                Hour& h = e.hours[k];
                const bool continues = k > 0 && m_plan.SlotTag[h.slot] == m_plan.SlotTag[e.hours[k - 1].slot] &&
                                       m_plan.SlotStunde[h.slot] == m_plan.SlotStunde[e.hours[k - 1].slot] + 1;
                h.blockStart = continues ? e.hours[k - 1].blockStart : k;
            }
            // The backward pass carries each block's last index to its start, giving blockEnd 1,
            // 1, 2 in that example.
            for (std::size_t k = e.hours.size(); k-- > 0;) {
                Hour& h = e.hours[k];
                h.blockEnd = k + 1 < e.hours.size() && e.hours[k + 1].blockStart == h.blockStart ? e.hours[k + 1].blockEnd : k;
            }
            // Integer mean over the ring's classes that have a home room, leaving out course-level
            // classes and units without own room: locations 10 and 13 give 11. Stage 3 sorts rooms
            // by their distance from it.
            int sum = 0, count = 0;
            ForEachRingUnit(m_plan, u, [&](std::size_t ru) {
                const TEinheit& r = *m_plan.unit(ru);
                if (r.Flags & UnitFlag::WithoutOwnRoom || IsCourseLevelClass(m_plan, r.Klasse))
                    return;
                if (const TRaum* home = m_plan.room(homeRoomOf(r.Klasse))) {
                    sum += home->Lage;
                    ++count;
                }
            });
            e.averageHomeLocation = count > 0 ? sum / count : 0;
            m_entries.push_back(std::move(e));
        }
    }

    // Sorted by seats, smallest first. Candidates are collected in this order, so small rooms are
    // tried before large ones in the stages that do not sort them again.
    void buildRoomList()
    {
        for (std::size_t r = 1; r <= m_plan.RaeumeZahl; ++r)
            if (m_plan.room(r) && IsSetMember(r, m_roomSet))
                m_roomList.push_back(r);
        for (std::size_t i = 0; i + 1 < m_roomList.size(); ++i)
            for (std::size_t j = i + 1; j < m_roomList.size(); ++j)
                if (seats(m_roomList[j]) < seats(m_roomList[i]))
                    std::swap(m_roomList[i], m_roomList[j]);
    }

    // Stage 1 skips both tests, so a class may use its home room whatever its seats or year range
    // say.
    bool passesStageTests(const Entry& e, std::size_t room) const
    {
        if (m_stage == 1)
            return true;
        const TRaum& r = *m_plan.room(room);
        if (option(kDistSeats) && r.Platzzahl < pupils(e))
            return false;
        if (option(kDistYearLevels)) {
            // The unit's own class decides, not the others of its ring. Without a class the year
            // is 0, which fails wherever VonJahrgang is above 0.
            const tkla2* k = m_plan.schoolClass(unitOf(e).Klasse);
            const int year = k ? k->Jahrgangsstufe : 0;
            if (year > 255 || year < r.VonJahrgang || year > r.BisJahrgang)
                return false;
        }
        return true;
    }

    void addCandidate(Entry& e, std::size_t room, std::size_t companion = 0)
    {
        e.candidates.push_back(room);
        e.companions.push_back(companion);
    }

    // The room set on the unit itself comes first and needs neither pool membership nor the stage
    // tests. Stage 6 adds rooms of the unit's subject room group, stage 1 the class's home room,
    // stage 2 home rooms of ring classes, and stages 3 to 5 rooms within the location limit.
    void collectCandidates(Entry& e)
    {
        const TEinheit& unit = unitOf(e);
        const std::size_t fixed = m_plan.room(unit.Raum) ? unit.Raum : 0;
        if (fixed)
            addCandidate(e, fixed);
        if (m_stage == 6) {
            // The group's rooms are counted from 1 and at most 16 are read. They are not checked
            // against the room pool.
            if (const TFachraumgruppe* g = m_plan.subjectRoomGroup(unit.Fachraumgruppe))
                for (std::size_t i = 1; i <= std::min<std::size_t>(g->Anzahl, 16); ++i) {
                    const std::size_t room = g->Raeume[i];
                    if (m_plan.room(room) && !isCandidate(e, room) && (!option(kDistSeats) || seats(room) >= pupils(e)))
                        addCandidate(e, room);
                }
        } else {
            for (std::size_t room : m_roomList) {
                if (room == fixed || !passesStageTests(e, room))
                    continue;
                if (m_stage == 1) {
                    if (homeRoomOf(unit.Klasse) == room)
                        addCandidate(e, room);
                } else if (m_stage == 2) {
                    // The companion must be taught by the entry's own teacher; the home room of a
                    // class that a colleague teaches in the same ring does not qualify.
                    std::size_t companion = 0;
                    ForEachRingUnit(m_plan, e.unit, [&](std::size_t ru) {
                        const TEinheit& r = *m_plan.unit(ru);
                        if (r.Lehrer == e.teacher && homeRoomOf(r.Klasse) == room)
                            companion = ru;
                        return companion == 0;
                    });
                    if (companion)
                        addCandidate(e, room, companion);
                } else if (GetMaxCouplingLocationDistance(m_plan, room, e.unit) <= programState().Settings.Raumlagegrenze) {
                    addCandidate(e, room);
                }
            }
        }
        // Stages 1, 4 and 5 keep the collected order: the unit's own room, then the others by
        // seats.
        if (m_stage != 2 && m_stage != 3 && m_stage != 6)
            return;
        for (std::size_t i = 0; i + 1 < e.candidates.size(); ++i)
            for (std::size_t j = i + 1; j < e.candidates.size(); ++j)
                if (prefers(e, j, i, fixed)) {
                    std::swap(e.candidates[i], e.candidates[j]);
                    std::swap(e.companions[i], e.companions[j]);
                }
    }

    // PrefersCandidateRoom: candidate j before candidate i.
    bool prefers(const Entry& e, std::size_t j, std::size_t i, std::size_t fixed) const
    {
        const std::size_t a = e.candidates[i];
        const std::size_t b = e.candidates[j];
        // In stage 6 only the teacher's own room moves forward, even ahead of the room set on the
        // unit.
        if (m_stage == 6) {
            const TLehrer* t = m_plan.teacher(e.teacher);
            const std::size_t own = t ? t->Lehrerraum : 0;
            return own != 0 && b == own && a != own;
        }
        // Past stage 6, the unit's own room goes ahead of every other candidate.
        if (fixed != 0 && a == fixed)
            return false;
        if (fixed != 0 && b == fixed)
            return true;
        if (m_stage == 2) {
            auto companionPupils = [&](std::size_t k) {
                const TEinheit* c = m_plan.unit(e.companions[k]);
                return c ? int{c->Schuelerzahl} : 0;
            };
            // A larger companion class wins only if its room can seat it: 28 pupils go before 24
            // when their room has 30 seats, but not when it has 26.
            return companionPupils(j) > companionPupils(i) && seats(b) >= companionPupils(j);
        }
        // The nearer room wins: with an average of 12, location 14 (distance 2) goes before 9
        // (distance 3).
        auto distance = [&](std::size_t room) { return std::abs(int{m_plan.room(room)->Lage} - e.averageHomeLocation); };
        return distance(b) < distance(a);
    }

    // Frees the room at the slot for all its users and notes each teacher who lost it.
    void takeRoom(std::size_t room, std::size_t slot)
    {
        // The holders must be noted before the clearing, because afterwards the plan no longer
        // shows who had the room. A room shared by two teachers gives two records.
        for (std::size_t t = 1; t <= m_plan.LehrerZahl; ++t)
            if (IsRoomOfTeacherAtSlot(m_plan, t, slot, room))
                m_taken.push_back({t, slot, room});
        ClearRoomAtSlot(m_plan, room, slot, true, 0);
    }

    // A lesson keeps its room when the room is meant for it.
    bool isTied(const Entry& e, std::size_t room, std::size_t slot, std::size_t occupant) const
    {
        const int lesson = GetTeacherUnitAt(m_plan, occupant, slot);
        const TEinheit* other = lesson > 0 ? m_plan.unit(static_cast<std::size_t>(lesson)) : nullptr;
        // An occupant without a regular unit at this slot has nothing that ties the room, so it
        // may be taken.
        if (!other)
            return false;
        const std::size_t u = static_cast<std::size_t>(lesson);
        if (m_stage == 4)
            // Upper-school rooms are cleared only of lessons that are no courses.
            return IsCourseLevelClass(m_plan, other->Klasse) || !(m_plan.room(room)->Verwendung & kRoomUpperSchool);
        // A lesson is tied if the room is set on its unit, if it belongs to the entry's own unit
        // or coupling, or if the room is its class's home room.
        return other->Raum == room || u == e.unit || AreInSameCoupling(m_plan, u, e.unit) ||
               homeRoomOf(other->Klasse) == room;
    }

    // Empties candidate rooms at the hours of the entries. Only a teacher as first occupant is
    // considered; special lessons, which have negative numbers, stay where they are.
    void displaceForeignLessons()
    {
        for (const Entry& e : m_entries)
            for (const Hour& h : e.hours)
                for (std::size_t room : e.candidates) {
                    const int occupant = GetRoomOccupant(m_plan, room, h.slot, 1);
                    if (occupant > 0 && !isTied(e, room, h.slot, static_cast<std::size_t>(occupant)))
                        takeRoom(room, h.slot);
                }
    }

    // Looks at the teacher's first room at each hour and takes it if the stage does not accept it,
    // so that the hour is roomless and open to the passes. takeRoom clears the room for everyone
    // there, so others sharing it lose it too and are journalled.
    void takeUnitsOutOfOtherRooms()
    {
        for (const Entry& e : m_entries) {
            const TEinheit& unit = unitOf(e);
            for (const Hour& h : e.hours) {
                const int held = GetTeacherRoom(m_plan, e.teacher, h.slot, 1);
                const TRaum* r = held > 0 ? m_plan.room(static_cast<std::size_t>(held)) : nullptr;
                if (!r)
                    continue;
                const std::size_t room = static_cast<std::size_t>(held);
                bool take = false;
                // The unit's own room, its candidates, excluded rooms and subject rooms stay.
                if (m_stage == 1 || m_stage == 2)
                    take = room != unit.Raum && !isCandidate(e, room) && !IsSetMember(room, m_excluded) &&
                           !(r->Verwendung & kRoomSubject);
                else if (m_stage == 4)
                    take = !(r->Verwendung & (kRoomUpperSchool | kRoomSubject));
                else if (m_stage == 6)
                    take = room != unit.Raum && !IsSetMember(room, m_excluded) &&
                           !IsRoomInUnitRoomGroup(m_plan, room, e.unit);
                if (take)
                    takeRoom(room, h.slot);
            }
        }
    }

    // Each clearing step needs its option bit. Stages 3 and 5 empty nothing, and stage 6 does not
    // displace foreign lessons.
    void clearingSteps()
    {
        if (m_stage == 1 || m_stage == 2) {
            if (option(kDistDisplaceForeign))
                displaceForeignLessons();
            if (option(kDistTakeBackHome))
                takeUnitsOutOfOtherRooms();
        } else if (m_stage == 4) {
            if (option(kDistClearUpperSchoolRooms))
                displaceForeignLessons();
            if (option(kDistTakeBackCourses))
                takeUnitsOutOfOtherRooms();
        } else if (m_stage == 6 && option(kDistTakeIntoSubjectRoom)) {
            takeUnitsOutOfOtherRooms();
        }
    }

    // The room all roomed hours share; none when they use different rooms.
    void readCommonRoom(Entry& e)
    {
        // Stage 6 aims for the room set on the unit and ignores where the hours are held now.
        if (m_stage == 6) {
            e.commonRoom = unitOf(e).Raum;
            return;
        }
        e.commonRoom = 0;
        for (const Hour& h : e.hours) {
            const int room = GetTeacherRoom(m_plan, e.teacher, h.slot, 1);
            if (room <= 0)
                continue;
            // Hours without a room are skipped: none, 12, 12 gives 12, while 12 and 15 give 0.
            if (e.commonRoom != 0 && e.commonRoom != static_cast<std::size_t>(room)) {
                e.commonRoom = 0;
                return;
            }
            e.commonRoom = static_cast<std::size_t>(room);
        }
    }

    // The caller must have checked that the hour is roomless and the room free, and must have a
    // current roomless count, since it is only counted down here. The line names the unit the
    // teacher has at the slot, which may be another one of the coupling.
    void assignStageRoom(Entry& e, const Hour& h, std::size_t room)
    {
        AssignRoomAtSlot(m_plan, room, e.teacher, h.slot, 0, 0);
        --e.roomless;
        const TRaum* r = m_plan.room(room);
        m_lines.push_back(FormatUnitText(m_plan, GetTeacherUnitAt(m_plan, e.teacher, h.slot)) + "  " +
                          FormatSlotShortLabel(m_plan, h.slot) + " --> " + (r ? r->Kuerzel.str() : std::string{}));
    }

    void fillCommonRoom(Entry& e)
    {
        // A shared room that is no candidate is not spread to further hours.
        if (e.commonRoom == 0 || !isCandidate(e, e.commonRoom))
            return;
        recount(e);
        for (const Hour& h : e.hours)
            if (!hasRoom(e, h) && GetRoomOccupant(m_plan, e.commonRoom, h.slot, 1) == 0)
                assignStageRoom(e, h, e.commonRoom);
    }

    // Counts from the plan instead of trusting the running number, because another entry of the
    // same coupling may have booked shared hours.
    void recount(Entry& e) const
    {
        e.roomless = 0;
        for (const Hour& h : e.hours)
            if (!hasRoom(e, h))
                ++e.roomless;
    }

    // One roomless hour is enough for its whole block to count: a block of three with a single
    // open hour gives openBlock 3.
    void computeOpenBlocks()
    {
        for (Entry& e : m_entries) {
            recount(e);
            e.openBlock = 1;
            for (const Hour& h : e.hours)
                if (!hasRoom(e, h))
                    e.openBlock = std::max(e.openBlock, static_cast<int>(h.blockEnd - h.blockStart + 1));
        }
    }

    // Entry b comes before entry a.
    bool comesFirst(const Entry& b, const Entry& a) const
    {
        // A strict order in which equal entries return false, so they are not swapped with each
        // other. Entries sorted first get first pick of the rooms.
        switch (m_stage) {
        case 2: {
            // Couplings with the fewest candidate rooms go first, because they have the fewest
            // ways out once a room is gone.
            if (b.candidates.size() != a.candidates.size())
                return b.candidates.size() < a.candidates.size();
            const bool pb = IsSetMember(unitOf(b).Fach, m_preferred);
            const bool pa = IsSetMember(unitOf(a).Fach, m_preferred);
            if (pb != pa)
                return pb;
            return pupils(b) > pupils(a);
        }
        case 3:
        case 4:
        case 5:
            // Larger units go first, then longer open blocks, then more roomless hours.
            if (pupils(b) != pupils(a))
                return pupils(b) > pupils(a);
            if (b.openBlock != a.openBlock)
                return b.openBlock > a.openBlock;
            return b.roomless > a.roomless;
        case 6: {
            // Roomless hours as a whole percentage of the placed ones: 2 of 6 gives 33. Without a
            // Verplant count the number of hours is used, and max keeps the divisor above zero.
            auto share = [&](const Entry& e) {
                const int placed = unitOf(e).Verplant > 0 ? unitOf(e).Verplant : static_cast<int>(e.hours.size());
                return e.roomless * 100 / std::max(placed, 1);
            };
            if (share(b) != share(a))
                return share(b) > share(a);
            if (b.openBlock != a.openBlock)
                return b.openBlock > a.openBlock;
            return pupils(b) > pupils(a);
        }
        default:
            return false;
        }
    }

    void sortEntries()
    {
        // Stage 1 works through the entries in unit order.
        if (m_stage == 1)
            return;
        for (std::size_t i = 0; i + 1 < m_entries.size(); ++i)
            for (std::size_t j = i + 1; j < m_entries.size(); ++j)
                if (comesFirst(m_entries[j], m_entries[i]))
                    std::swap(m_entries[i], m_entries[j]);
    }

    // Returns 0 for a period before the first or one without a slot, which matches no room in
    // neighbourBonus.
    int teacherRoomAt(std::size_t teacher, std::size_t day, int period) const
    {
        const std::size_t s = period >= 1 ? m_plan.slotAt(day, static_cast<std::size_t>(period)) : 0;
        return s ? GetTeacherRoom(m_plan, teacher, s, 1) : 0;
    }

    // The room of the class's lesson (its teacher's first room) at a period of the day.
    int classRoomAt(std::size_t klasse, std::size_t day, int period) const
    {
        const std::size_t s = period >= 1 ? m_plan.slotAt(day, static_cast<std::size_t>(period)) : 0;
        const tkla2* k = m_plan.schoolClass(klasse);
        if (!s || !k)
            return 0;
        const int lesson = k->Plan[s];
        const TEinheit* u = lesson > 0 ? m_plan.unit(static_cast<std::size_t>(lesson)) : nullptr;
        return u ? GetTeacherRoom(m_plan, u->Lehrer, s, 1) : 0;
    }

    // Rooms next to the block that the teacher or the class use there: the lesson stays put.
    int neighbourBonus(const Entry& e, const Hour& first, const Hour& last, std::size_t room) const
    {
        const std::size_t day = m_plan.SlotTag[first.slot];
        const int before = m_plan.SlotStunde[first.slot] - 1;
        const int after = m_plan.SlotStunde[last.slot] + 1;
        const std::size_t klasse = unitOf(e).Klasse;
        int bonus = 0;
        const int r = static_cast<int>(room);
        // A neighbouring period counts only if no break of the main grid lies between it and the
        // block.
        if (before >= 1 && !HasMainGridBreakBetween(m_plan, day, before, before + 1)) {
            // Teacher and class score separately, 3 each. If the class has this same teacher in
            // the room the hour before, that side gives 6, so both sides together give at most 12.
            bonus += teacherRoomAt(e.teacher, day, before) == r ? 3 : 0;
            bonus += classRoomAt(klasse, day, before) == r ? 3 : 0;
        }
        if (after <= m_plan.StundenProTag && !HasMainGridBreakBetween(m_plan, day, after - 1, after)) {
            bonus += teacherRoomAt(e.teacher, day, after) == r ? 3 : 0;
            bonus += classRoomAt(klasse, day, after) == r ? 3 : 0;
        }
        return bonus;
    }

    // CountServableHours: the blocks whose first hour lacks a room and at all of whose slots the
    // room is free.
    int countServable(const Entry& e, std::size_t room, int passType, std::size_t atSlot,
                      std::vector<std::size_t>& hours) const
    {
        // The score is the number of hours in servable blocks, and hours collects their indices in
        // ascending order. Blocks are served whole or not at all.
        int score = 0;
        for (std::size_t k = 0; k < e.hours.size(); ++k) {
            const Hour& h = e.hours[k];
            // Looking at first hours only makes each block count once; a block whose first hour
            // already has a room is passed over.
            if (h.blockStart != k || hasRoom(e, h))
                continue;
            const std::size_t length = h.blockEnd - h.blockStart + 1;
            // Pass type 4 takes blocks of two or more hours, type 5 only the block that starts at
            // atSlot.
            if ((passType == 4 && length < 2) || (passType == 5 && h.slot != atSlot))
                continue;
            bool free = true;
            for (std::size_t b = h.blockStart; free && b <= h.blockEnd; ++b)
                free = GetRoomOccupant(m_plan, room, e.hours[b].slot, 1) == 0;
            if (!free)
                continue;
            // The full length counts, even if a later hour of the block already has a room
            // elsewhere.
            score += static_cast<int>(length);
            for (std::size_t b = h.blockStart; b <= h.blockEnd; ++b)
                hours.push_back(b);
        }
        return score;
    }

    // Picks the candidate with the highest score. Pass type 1 wants one room for all roomless
    // hours, type 2 for more than half, type 3 takes the best there is, and types 4 and 5 restrict
    // the blocks as in countServable. The entry's roomless count must be current for types 1 and
    // 2.
    Choice chooseRoomForEntry(const Entry& e, int passType, std::size_t atSlot = 0) const
    {
        // A unit with its own room gets no preference for smaller rooms, which could otherwise
        // draw it away.
        const bool fixed = unitOf(e).Raum != 0;
        Choice best;
        int bestScore = 0;
        for (std::size_t room : e.candidates) {
            // Applies to the unit's own room as well, which collectCandidates adds without a seat
            // test.
            if (m_stage >= 2 && option(kDistSeats) && seats(room) < pupils(e))
                continue;
            std::vector<std::size_t> hours;
            int score = countServable(e, room, passType, atSlot, hours);
            if (score == 0)
                continue;
            // Type 5 yields a single block, so front and back are its first and last hour. The
            // bonus comes after the zero test, so it cannot make an unusable room eligible.
            if (passType == 5)
                score += neighbourBonus(e, e.hours[hours.front()], e.hours[hours.back()], room);
            // A smaller room than the best so far may score one less and still win: 4 + 2 beats 5.
            // The raised score is then the one to beat.
            if ((passType == 4 || passType == 5) && option(kDistSmallSubjectRooms) && best.room != 0 &&
                seats(best.room) > seats(room) && !fixed)
                score += 2;
            bool better = best.room == 0 || score > bestScore;
            // On equal scores the smaller room wins in types 1 to 3 if seats matter; otherwise the
            // earlier candidate stays.
            if (!better && passType <= 3 && score == bestScore && option(kDistSeats) && !fixed &&
                seats(room) < seats(best.room))
                better = true;
            if (better) {
                best = {room, std::move(hours)};
                bestScore = score;
            }
        }
        if (best.room == 0)
            return {};
        if (passType == 1 && bestScore != e.roomless)
            return {};
        // With 5 roomless hours a score of 2 is refused and 3 accepted, as 5 / 2 is 2; with 4
        // hours it also takes 3.
        if (passType == 2 && bestScore <= e.roomless / 2)
            return {};
        return best;
    }

    // Books the chosen room at the chosen hours that still lack one; true when any was booked.
    bool book(Entry& e, const Choice& c)
    {
        // The roomless test is needed because countServable checks only the first hour of a block;
        // a later hour may already have a room and must keep it.
        bool booked = false;
        for (std::size_t k : c.hours)
            if (!hasRoom(e, e.hours[k]) && GetRoomOccupant(m_plan, c.room, e.hours[k].slot, 1) == 0) {
                assignStageRoom(e, e.hours[k], c.room);
                booked = true;
            }
        return booked;
    }

    // Tries to keep a unit together before splitting it. The first sweep books a room for all or
    // most of its open hours, the second adds one best room per entry, and the third goes on until
    // the entry is full or nothing fits.
    void classPasses()
    {
        for (Entry& e : m_entries) {
            recount(e);
            if (e.roomless <= 0)
                continue;
            Choice c = chooseRoomForEntry(e, 1);
            if (c.room == 0)
                c = chooseRoomForEntry(e, 2);
            if (c.room != 0)
                book(e, c);
        }
        for (Entry& e : m_entries) {
            recount(e);
            if (e.roomless > 0)
                book(e, chooseRoomForEntry(e, 3));
        }
        for (Entry& e : m_entries) {
            for (recount(e); e.roomless > 0; recount(e)) {
                const Choice c = chooseRoomForEntry(e, 3);
                // Stopping when nothing was booked keeps the loop from repeating the same choice
                // forever.
                if (c.room == 0 || !book(e, c))
                    break;
            }
        }
    }

    // Places blocks of two or more hours first, while rooms are still free over several periods in
    // a row, then the rest slot by slot.
    void subjectRoomPasses()
    {
        // Each entry gets one room per round, so units take turns. It ends because every further
        // round needs a booking, and each booking uses up a roomless hour.
        for (bool booked = true; booked;) {
            booked = false;
            for (Entry& e : m_entries) {
                recount(e);
                if (e.roomless <= 0)
                    continue;
                const Choice c = chooseRoomForEntry(e, 4);
                if (c.room != 0 && book(e, c))
                    booked = true;
            }
        }
        computeOpenBlocks();
        // Indexed by slot number; element 0 stays unused as slots start at 1.
        std::vector<int> open(m_plan.SlotZahl + 1u, 0);
        for (const Entry& e : m_entries)
            for (const Hour& h : e.hours)
                if (!hasRoom(e, h) && h.slot < open.size())
                    ++open[h.slot];
        // The slot order is fixed here and not recomputed as bookings reduce the counts.
        for (std::size_t slot : OrderSlotsByOpenHours(open)) {
            for (Entry& e : m_entries) {
                if (GetTeacherRoomCount(m_plan, e.teacher, slot) > 0 || !teachesCouplingAt(e.teacher, e.unit, slot))
                    continue;
                recount(e);
                // If the slot lies inside a block rather than at its start, no room is found here;
                // the block is handled at its first slot.
                const Choice c = chooseRoomForEntry(e, 5, slot);
                if (c.room != 0)
                    book(e, c);
            }
            // Bookings change the roomless shares, so the entries are ranked anew for the next
            // slot.
            computeOpenBlocks();
            sortEntries();
        }
        computeOpenBlocks();
        sortEntries();
    }

    tdaten2& m_plan;
    const TAuswahlMenge& m_units;
    const TAuswahlMenge& m_roomSet;
    // Holds subjects, not rooms, and serves only as a tie-break in the stage 2 order.
    const TAuswahlMenge& m_preferred;
    // Rooms that takeUnitsOutOfOtherRooms leaves alone in stages 1, 2 and 6.
    const TAuswahlMenge& m_excluded;
    std::uint16_t m_options;
    int m_stage;
    // The caller's list; lines are appended and earlier ones stay.
    std::vector<std::string>& m_lines;
    std::vector<Entry> m_entries;
    std::vector<std::size_t> m_roomList;
    // In the order of taking, which is also the order in which rooms are given back.
    std::vector<TakenRoom> m_taken;
};

} // namespace

// Picks the largest remaining count again and again. Counts {0, 2, 5, 2} give slots 2, 1, 3; index
// 0 and counts of zero or less are left out.
std::vector<std::size_t> OrderSlotsByOpenHours(const std::vector<int>& openHoursPerSlot)
{
    std::vector<std::size_t> order;
    std::vector<int> counts = openHoursPerSlot;
    for (;;) {
        std::size_t best = 0;
        // The strict comparison lets the lower slot win a tie.
        for (std::size_t s = 1; s < counts.size(); ++s)
            if (counts[s] > 0 && (best == 0 || counts[s] > counts[best]))
                best = s;
        if (best == 0)
            return order;
        order.push_back(best);
        // Clearing the count takes the slot out of the search, so the loop ends after the last
        // open slot.
        counts[best] = 0;
    }
}

// Works through the records in order against the current plan. If two of them name the same room
// and slot, the first one restored occupies the room and the second is skipped.
int RestoreTakenRooms(tdaten2& plan, const std::vector<TakenRoom>& taken, const TAuswahlMenge& rooms)
{
    int restored = 0;
    for (const TakenRoom& t : taken) {
        // A bad slot is reported and skipped before it reaches the plan lookups; the remaining
        // records are still handled.
        if (!plan.isValidSlot(t.slot)) {
            ShowPlainMessage("Programmfehler R0_3");
            continue;
        }
        if (!plan.room(t.room) || !plan.teacher(t.teacher) || !IsSetMember(t.room, rooms))
            continue;
        if (GetRoomOccupant(plan, t.room, t.slot, 1) != 0 || GetTeacherRoomCount(plan, t.teacher, t.slot) > 0)
            continue;
        AssignRoomAtSlot(plan, t.room, t.teacher, t.slot, 0, 0);
        ++restored;
    }
    return restored;
}

// A stage outside 1 to 6 returns without a message and leaves plan and lines untouched. The
// journal of taken rooms lives only as long as this one call.
void DistributeRoomsStaged(tdaten2& plan, const TAuswahlMenge& units, const TAuswahlMenge& rooms,
                           const TAuswahlMenge& preferredSubjects, const TAuswahlMenge& excludedRooms,
                           std::uint16_t options, int stage, std::vector<std::string>& lines)
{
    if (stage < 1 || stage > 6)
        return;
    StagedRun(plan, units, rooms, preferredSubjects, excludedRooms, options, stage, lines).run();
}

} // namespace korva
