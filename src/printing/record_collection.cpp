/*
 * Fills a list with the records that a loop of a print layout runs over, and sorts such a list.
 * CollectLoopRecords builds a Collector, whose steps walk units, rooms, teachers, classes and
 * duties as the run's switches ask; each candidate is tested against the loop levels and against
 * the texts already collected before it is appended. An index of the plan, kept by the run, and
 * candidate lists taken from the levels narrow these walks without deciding the result. The order
 * of the steps matters, because the first record with a given text stays and duties attach to
 * records collected earlier.
 */
#include "printing/record_collection.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_texts.h"
#include "plandata/plan_entries.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/tdaten2.h"
#include "plandata/time_wishes.h"
#include "printing/day_data_source.h"
#include "printing/print_layout.h"
#include "printing/selection_types.h"
#include "printing/text_expansion.h"

#include <algorithm>
#include <bit>
#include <memory>
#include <optional>
#include <climits>
#include <vector>

namespace korva {

// The plan seen from the cells of a print: the units of each class and teacher, and at every
// slot who sits in which room. A cell of one room, teacher or class at one slot then looks at
// its few candidates instead of the whole school.
struct RecordIndex {
    // Both lists are addressed by class or teacher number and hold unit numbers in ascending
    // order, because the constructor visits the units in that order.
    std::vector<std::vector<std::uint16_t>> unitsOfClass, unitsOfTeacher; // [0]: units without one
    // Per slot: (room, teacher) for every room a teacher holds there, by room and teacher.
    std::vector<std::vector<std::pair<std::uint16_t, std::uint16_t>>> roomTeachers;

    // Numbers start at 1, so each list has one entry more than the plan has classes, teachers or
    // slots. Gaps in the plan are skipped, and a unit whose class or teacher number is out of
    // range is left out of that list.
    explicit RecordIndex(const tdaten2& plan)
        : unitsOfClass(std::size_t{plan.KlassenZahl} + 1), unitsOfTeacher(std::size_t{plan.LehrerZahl} + 1),
          roomTeachers(std::size_t{plan.SlotZahl} + 1)
    {
        for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u)
            if (const TEinheit* unit = plan.unit(u)) {
                if (unit->Klasse < unitsOfClass.size())
                    unitsOfClass[unit->Klasse].push_back(static_cast<std::uint16_t>(u));
                if (unit->Lehrer < unitsOfTeacher.size())
                    unitsOfTeacher[unit->Lehrer].push_back(static_cast<std::uint16_t>(u));
            }
        for (std::size_t t = 1; t <= plan.LehrerZahl; ++t) {
            if (!plan.teacher(t))
                continue;
            for (std::size_t slot = 1; slot <= plan.SlotZahl; ++slot)
                for (int n = 1; n <= GetTeacherRoomCount(plan, t, slot); ++n)
                    if (const int room = GetTeacherRoom(plan, t, slot, n); room > 0)
                        roomTeachers[slot].emplace_back(static_cast<std::uint16_t>(room), static_cast<std::uint16_t>(t));
        }
        // The binary searches in teachersInRooms and roomOccupancy need this order. A teacher who
        // names the same room twice at a slot is left with one pair.
        for (auto& list : roomTeachers) {
            std::sort(list.begin(), list.end());
            list.erase(std::unique(list.begin(), list.end()), list.end());
        }
    }
};

namespace {

// The members 1..count of a set, in order, looking only at its words that hold any.
std::vector<int> SetMembers(const TAuswahlMenge* set, int count)
{
    // A missing set gives an empty list, which lets nobody through, unlike a missing level, which
    // restricts nothing.
    std::vector<int> members;
    if (!set)
        return members;
    // Each pass takes the lowest set bit and then clears it with bits & (bits - 1). Bits 1 and 3
    // of word 0 give 1 and 3, bit 0 of word 1 gives 32. Bit 0 of word 0 would be number 0 and is
    // dropped. The result ascends, which candidateTeachers needs for its binary search.
    for (std::size_t w = 0; w < set->words.size() && static_cast<int>(w * 32) <= count; ++w)
        for (std::uint32_t bits = set->words[w]; bits != 0; bits &= bits - 1) {
            const int n = static_cast<int>(w * 32) + std::countr_zero(bits);
            if (n >= 1 && n <= count)
                members.push_back(n);
        }
    return members;
}

void SortUnique(std::vector<int>& v)
{
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
}

// Works for one call of CollectLoopRecords. It holds references to the run, the key text and the
// list, so these must outlive it. The steps propose records, tryAdd and taken decide about them.
class Collector {
public:
    Collector(PrintRun& run, const std::string& key, TLoopRecordList& list)
        : run_(run), plan_(run.plan), key_(key), list_(list), s_(run.switches)
    {
        keys_.reserve(static_cast<std::size_t>(list.Capacity));
        // The first collection of a run builds the index and later ones share it. It is not
        // refreshed, so a change to the plan during the run would not show in it.
        if (!run.recordIndex)
            run.recordIndex = std::make_shared<const RecordIndex>(plan_);
        index_ = run.recordIndex.get();
        // Records are looked for only where the loop levels can let them pass: at their slots,
        // in their rooms, of their classes and teachers.
        for (std::size_t slot = 1; slot <= plan_.SlotZahl; ++slot)
            if (SlotPassesLoopLevels(run, slot))
                slots_.push_back(slot);
        for (int i = 1; i <= run.levelCount; ++i) {
            const TLoopLevel& level = run.levels[static_cast<std::size_t>(i)];
            // The first level of a letter sets the candidates and further levels of the same
            // letter leave them alone. That can only give too many candidates, and
            // MatchesLoopLevels still tests them against the run's levels.
            const auto restrict = [&](std::optional<std::vector<int>>& to, int count) {
                if (!to)
                    to = SetMembers(level.Members, count);
            };
            if (level.Letter == 'r')
                restrict(rooms_, plan_.RaeumeZahl);
            else if (level.Letter == 'l')
                restrict(teachers_, plan_.LehrerZahl);
            else if (level.Letter == 'k')
                restrict(classes_, plan_.KlassenZahl);
        }
    }

    // Duties attach to the items collected before them, one per item; the rest become items.
    bool taken(const TLoopRecord& r)
    {
        // Returning true means that the caller must not append the record. A duty goes to the
        // first item that has none yet; if there is no such item, it goes on below like any other
        // record.
        if (r.Kind == kRecordDuty) {
            for (int i = 1; i <= list_.Count; ++i) {
                TLoopRecord& item = list_.item(i);
                if (!(item.Kind & kRecordDuty)) {
                    item.Kind |= kRecordDuty;
                    item.Duty = r.Duty;
                    return true;
                }
            }
        }
        // A full list drops further records without a message. This test stands before the text is
        // expanded, which saves that work and keeps the append in tryAdd within the capacity.
        if (list_.Count >= list_.Capacity)
            return true;
        // Two records are the same when the key text expands to the same string for both: two
        // units that both print as "Ma" give one item, the first. A record whose text is empty
        // gives none.
        std::string text = ExpandFieldText(run_, r, kExpandNormal, key_);
        if (text.empty())
            return true;
        for (const std::string& k : keys_)
            if (k == text)
                return true;
        // The text is noted here, so a caller that gets false has to append the record; otherwise
        // later records with this text would be lost.
        keys_.push_back(std::move(text));
        return false;
    }

    // The levels are asked first because taken() has effects: it may attach a duty or note a text,
    // which must not happen for a record the levels refuse.
    void tryAdd(const TLoopRecord& r)
    {
        if (MatchesLoopLevels(run_, r, 0, kNoLoopLetter) && !taken(r))
            list_.item(++list_.Count) = r;
    }

    // Tests a bare number under its loop letter with an empty record, so that a whole teacher,
    // class or room can be skipped before its slots are walked.
    bool accepted(int candidate, char letter) { return MatchesLoopLevels(run_, TLoopRecord{}, candidate, letter); }

    // 1..count, or the members of the level that restricts them.
    static std::vector<int> AllOr(const std::optional<std::vector<int>>& members, int count)
    {
        if (members)
            return *members;
        // A count of 3 gives 1, 2, 3; zero or a negative count gives an empty list.
        std::vector<int> all(static_cast<std::size_t>(std::max(0, count)));
        for (int i = 0; i < count; ++i)
            all[static_cast<std::size_t>(i)] = i + 1;
        return all;
    }

    // The teachers who hold one of the rooms of the room level at a slot of the levels.
    std::vector<int> teachersInRooms() const
    {
        std::vector<int> teachers;
        // The room level must be set here, since rooms_ is read without a test; candidateTeachers
        // calls this only after checking it.
        for (const std::size_t slot : slots_) {
            const auto& held = index_->roomTeachers[slot];
            for (const int room : *rooms_) {
                // Pairs are ordered by room, then teacher. Teacher numbers start at 1, so the pair
                // (room, 0) lands on the first teacher of that room, and the walk ends where the
                // room number changes.
                auto it = std::lower_bound(held.begin(), held.end(), std::pair<std::uint16_t, std::uint16_t>(static_cast<std::uint16_t>(room), 0));
                for (; it != held.end() && it->first == room; ++it)
                    teachers.push_back(it->second);
            }
        }
        SortUnique(teachers);
        return teachers;
    }

    // The teachers whose records can pass the levels of teachers and rooms (a slot record
    // without a room never passes a room level).
    std::vector<int> candidateTeachers() const
    {
        if (!rooms_)
            return AllOr(teachers_, plan_.LehrerZahl);
        // With a room level the search starts from the holders of its rooms, and a teacher level
        // then only takes names away from them.
        std::vector<int> teachers = teachersInRooms();
        if (teachers_)
            std::erase_if(teachers, [&](int t) { return !std::binary_search(teachers_->begin(), teachers_->end(), t); });
        return teachers;
    }

    // The units whose records can pass the levels of classes, teachers and rooms; a unit
    // without a class or teacher gives no value for that level and passes it.
    std::vector<int> candidateUnits(bool placed) const
    {
        std::vector<int> units;
        const auto add = [&](const std::vector<std::vector<std::uint16_t>>& of, const std::vector<int>& owners) {
            for (const int owner : owners)
                if (static_cast<std::size_t>(owner) < of.size())
                    units.insert(units.end(), of[static_cast<std::size_t>(owner)].begin(), of[static_cast<std::size_t>(owner)].end());
        };
        // A class level alone picks the units here, even if teachers or rooms are restricted too;
        // tryAdd sorts out the rest. Owner 0 is put in front so that units without a class stay
        // candidates.
        if (classes_) {
            std::vector<int> owners = *classes_;
            owners.insert(owners.begin(), 0);
            add(index_->unitsOfClass, owners);
        } else if (teachers_ || (placed && rooms_)) {
            // Without placement this branch is reached only with a teacher level, so teachers_ may
            // be read. Units without a teacher join through owner 0, except when placed records
            // face a room level, since their room would have to come from a teacher.
            std::vector<int> owners = placed ? candidateTeachers() : *teachers_;
            if (!placed || !rooms_)
                owners.insert(owners.begin(), 0);
            add(index_->unitsOfTeacher, owners);
        } else {
            return AllOr(std::nullopt, plan_.EinheitenZahl);
        }
        // The units were gathered owner by owner. Sorting brings back the order of their numbers,
        // which decides which of two records with equal text is kept.
        SortUnique(units);
        return units;
    }

    // The callers pass kind 1 with a class, 2 with a teacher and 3 with a room. The slot is
    // checked first because it indexes the period and weekday tables.
    bool marked(int kind, std::size_t index, std::size_t slot)
    {
        return plan_.isValidSlot(slot) && IsSlotMarked(plan_, kind, index, plan_.SlotStunde[slot], plan_.SlotTag[slot]);
    }

    // Gives records for lessons: one per unit when neither slot nor room is printed, otherwise one
    // for each slot where the unit takes place, and with a room field one for each further room
    // there.
    void lessonUnits()
    {
        if (s_.supervisionLoop || s_.timeLoop || s_.weekTimeLoop || s_.placeLoop)
            return;
        if (!(s_.classField || s_.classLoop || s_.teacherField || s_.teacherLoop || s_.subjectField
              || s_.subjectLoop || s_.unitField || s_.pupilLoop || s_.pupilField))
            return;
        for (const int candidate : candidateUnits(s_.slotField || s_.roomField)) {
            const std::size_t u = static_cast<std::size_t>(candidate);
            const TEinheit* unit = plan_.unit(u);
            if (!unit)
                continue;
            TLoopRecord r;
            r.Value = static_cast<std::int32_t>(u);
            // The unit is tested once before it has a slot or room, so a unit the levels refuse
            // costs no walk over the slots.
            if (!MatchesLoopLevels(run_, r, 0, kNoLoopLetter))
                continue;
            if (!(s_.slotField || s_.roomField)) {
                tryAdd(r);
                continue;
            }
            const std::size_t teacher = unit->Lehrer;
            for (const std::size_t slot : slots_) {
                const int at = GetTeacherUnitAt(plan_, teacher, slot);
                // The teacher's timetable names one unit per slot, which may stand for a whole
                // coupling. If units 12 and 15 are coupled and the timetable shows 15 at a slot,
                // unit 12 gets its record there as well.
                if (at < 1 || !(static_cast<std::size_t>(at) == u || AreInSameCoupling(plan_, static_cast<std::size_t>(at), u)))
                    continue;
                r.Slot = static_cast<std::uint8_t>(slot);
                const int room = GetTeacherRoom(plan_, teacher, slot, 1);
                // In a unit's record Second is the bare room number, 0 for none, and Key reads it
                // back with low().
                r.Second = static_cast<std::uint32_t>(room > 0 ? room : 0);
                r.Mark = 0;
                if ((s_.teacherLoop && marked(2, teacher, slot)) || (s_.classLoop && marked(1, unit->Klasse, slot))
                    || (s_.roomLoop && room > 0 && marked(3, static_cast<std::size_t>(room), slot)))
                    r.Mark = 1;
                // Inside a room loop a lesson without a room has no place to appear, so it is left
                // out.
                if (room > 0 || !s_.roomLoop)
                    tryAdd(r);
                if (s_.roomField)
                    for (int n = 2; n <= GetTeacherRoomCount(plan_, teacher, slot); ++n) {
                        const int further = GetTeacherRoom(plan_, teacher, slot, n);
                        if (further > 0) {
                            r.Second = static_cast<std::uint32_t>(further);
                            tryAdd(r);
                        }
                    }
            }
        }
    }

    // The units of the ring of `unit` that `teacher` teaches, each tried as the record's value.
    void tryRingOfTeacher(TLoopRecord r, std::size_t unit, std::size_t teacher)
    {
        // The record came in by value, so the caller's Value is still the unit from the timetable
        // after the ring has been walked.
        ForEachRingUnit(plan_, unit, [&](std::size_t u) {
            const TEinheit* e = plan_.unit(u);
            if (e && e->Lehrer == teacher) {
                r.Value = static_cast<std::int32_t>(u);
                tryAdd(r);
            }
        });
    }

    // One occupant of a room at a slot. The first occupant's free record is tried only without
    // the room loop; the further users of the room give theirs in any case.
    void tryRoomOccupant(TLoopRecord r, std::size_t room, std::size_t slot, int teacher, bool first)
    {
        r.Value = 0;
        // The unit is looked up only if a unit field is printed. Without one, or without a
        // teacher, Value stays 0 and the record counts as free below.
        if (s_.unitField && teacher >= 1) {
            const int at = GetTeacherUnitAt(plan_, static_cast<std::size_t>(teacher), slot);
            r.Value = at > 0 ? at : 0;
        }
        r.Slot = static_cast<std::uint8_t>(slot);
        r.Mark = 0;
        if (r.Value >= 1) {
            if (s_.roomLoop && marked(3, room, slot))
                r.Mark = 1;
            tryRingOfTeacher(r, static_cast<std::size_t>(r.Value), static_cast<std::size_t>(teacher));
        } else if (!first || !s_.roomLoop) {
            tryAdd(r);
        }
    }

    // Shared by roomOccupancy and teacherSlots, which stay silent inside these loops. The room
    // loop is not in the list, because both steps handle it themselves.
    bool roomOrTeacherStepsExcluded() const
    {
        return s_.supervisionLoop || s_.timeLoop || s_.weekTimeLoop || s_.placeLoop || s_.classLoop || s_.teacherLoop
               || s_.subjectLoop || s_.couplingLoop;
    }

    // Gives records from the side of the rooms, so a room's use shows even if no unit is named.
    // Nothing is produced unless a slot field is printed, and a room the levels refuse is skipped
    // before its slots.
    void roomOccupancy()
    {
        if (roomOrTeacherStepsExcluded() || !(s_.roomField || s_.roomLoop))
            return;
        for (const int roomNumber : AllOr(rooms_, plan_.RaeumeZahl)) {
            const std::size_t room = static_cast<std::size_t>(roomNumber);
            TLoopRecord r;
            r.Second = static_cast<std::uint32_t>(room);
            if (!plan_.room(room) || !s_.slotField || !MatchesLoopLevels(run_, r, 0, kNoLoopLetter))
                continue;
            for (const std::size_t slot : slots_) {
                const int occupant = GetRoomOccupant(plan_, room, slot, 1);
                tryRoomOccupant(r, room, slot, occupant, true);
                if (GetRoomOccupantCount(plan_, room, slot) <= 1)
                    continue;
                // The further users of the room, in the order of the teachers.
                const auto& held = index_->roomTeachers[slot];
                // With teachers 7 and 9 in a room and 7 as its occupant, 7 was tried above and
                // this walk adds 9. Leaving out the occupant keeps that teacher from being tried
                // twice.
                auto it = std::lower_bound(held.begin(), held.end(),
                                           std::pair<std::uint16_t, std::uint16_t>(static_cast<std::uint16_t>(room), 0));
                for (; it != held.end() && it->first == room; ++it)
                    if (const std::size_t k = it->second; static_cast<int>(k) != occupant && IsRoomOfTeacherAtSlot(plan_, k, slot, room))
                        tryRoomOccupant(r, room, slot, static_cast<int>(k), false);
            }
        }
    }

    // Gives the timetable of each candidate teacher slot by slot, free slots included, with one
    // record per room held there.
    void teacherSlots()
    {
        if (roomOrTeacherStepsExcluded() || !s_.teacherField)
            return;
        for (const int teacher : candidateTeachers()) {
            const std::size_t k = static_cast<std::size_t>(teacher);
            if (!plan_.teacher(k) || !s_.slotField || !accepted(static_cast<int>(k), 'l'))
                continue;
            for (const std::size_t slot : slots_) {
                TLoopRecord r;
                r.Kind = kRecordTeacherSlot;
                r.Value = GetTeacherUnitAt(plan_, k, slot);
                r.Slot = static_cast<std::uint8_t>(slot);
                // A teacher without a room at the slot still gets one pass, with room 0; the room
                // loop then skips it.
                const int rooms = std::max(1, GetTeacherRoomCount(plan_, k, slot));
                for (int n = 1; n <= rooms; ++n) {
                    const int room = std::max(0, GetTeacherRoom(plan_, k, slot, n));
                    // The teacher goes in the first part and the room in the second. Key reads the
                    // first part of such a record with high(), so the order of the arguments must
                    // stay.
                    r.Second = MakeSecond(static_cast<std::uint32_t>(k), static_cast<std::uint32_t>(room));
                    r.Mark = 0;
                    if (room == 0 && s_.roomLoop)
                        continue;
                    if (s_.roomLoop && marked(3, static_cast<std::size_t>(room), slot))
                        r.Mark = 1;
                    // A lesson is tried for each unit of its ring that this teacher gives; a value
                    // below 1 names no unit, and the record goes in as it is.
                    if (r.Value >= 1)
                        tryRingOfTeacher(r, static_cast<std::size_t>(r.Value), k);
                    else
                        tryAdd(r);
                }
            }
        }
    }

    // Free slots and special hours of the teachers of a teacher loop, then their duties, which
    // attach to the records collected before them.
    void teacherFreeSlotsAndDuties()
    {
        if (!s_.teacherLoop)
            return;
        for (const int number : AllOr(teachers_, plan_.LehrerZahl)) {
            const std::size_t k = static_cast<std::size_t>(number);
            const TLehrer* teacher = plan_.teacher(k);
            if (!teacher || !accepted(static_cast<int>(k), 'l'))
                continue;
            if (s_.slotField && s_.specialHours)
                for (const std::size_t slot : slots_) {
                    const int at = GetTeacherUnitAt(plan_, k, slot);
                    if (at >= 1)
                        continue;
                    TLoopRecord r;
                    r.Kind = kRecordTeacherSlot;
                    // A value below 1 is kept as found, because Key sorts by it under 'x': a value
                    // of -3 gives the key 3.
                    r.Value = at;
                    r.Slot = static_cast<std::uint8_t>(slot);
                    const int room = std::max(0, GetTeacherRoom(plan_, k, slot, 1));
                    r.Second = MakeSecond(static_cast<std::uint32_t>(k), static_cast<std::uint32_t>(room));
                    r.Mark = marked(2, k, slot) ? 1 : 0;
                    tryAdd(r);
                }
            if (!s_.supervisions)
                continue;
            // The teacher's duty numbers start at index 1 and end at the first 0. A number beyond
            // the plan's duties is passed over and the walk goes on.
            for (std::size_t d = 1; d < teacher->Aufsichten.size() && teacher->Aufsichten[d] != 0; ++d) {
                const std::size_t duty = teacher->Aufsichten[d];
                if (duty > plan_.AufsichtenZahl)
                    continue;
                TLoopRecord r;
                r.Kind = kRecordDuty;
                r.Duty = static_cast<std::int32_t>(duty);
                r.Slot = plan_.Aufsichten[duty].Slot;
                tryAdd(r);
            }
        }
    }

    // Gives a record for each slot in which a class has no unit, inside a class loop with special
    // hours and a slot field.
    void classFreeSlots()
    {
        if (!(s_.slotField && s_.classLoop && s_.specialHours))
            return;
        for (const int number : AllOr(classes_, plan_.KlassenZahl)) {
            const std::size_t c = static_cast<std::size_t>(number);
            const tkla2* k = plan_.schoolClass(c);
            if (!k || !accepted(static_cast<int>(c), 'k'))
                continue;
            for (const std::size_t slot : slots_) {
                // The slots ascend, so once one lies beyond the class's timetable the later ones
                // do too.
                if (slot >= k->Plan.size())
                    break;
                if (k->Plan[slot] >= 1)
                    continue;
                TLoopRecord r;
                r.Kind = kRecordClassSlot;
                r.Second = MakeSecond(static_cast<std::uint32_t>(c), 0);
                // The entry is below 1 here and travels along, as with the teachers, for the sort
                // by 'x'.
                r.Value = k->Plan[slot];
                r.Slot = static_cast<std::uint8_t>(slot);
                r.Mark = marked(1, c, slot) ? 1 : 0;
                tryAdd(r);
            }
        }
    }

    // The counterpart for rooms: a slot counts as free when the room has no first occupant. Value
    // keeps its default, since a room has no entry of its own to carry.
    void roomFreeSlots()
    {
        if (!(s_.slotField && s_.roomLoop && s_.specialHours))
            return;
        for (const int number : AllOr(rooms_, plan_.RaeumeZahl)) {
            const std::size_t room = static_cast<std::size_t>(number);
            if (!plan_.room(room) || !accepted(static_cast<int>(room), 'r'))
                continue;
            for (const std::size_t slot : slots_) {
                if (GetRoomOccupant(plan_, room, slot, 1) != 0)
                    continue;
                TLoopRecord r;
                r.Kind = kRecordRoomSlot;
                r.Second = MakeSecond(static_cast<std::uint32_t>(room), 0);
                r.Slot = static_cast<std::uint8_t>(slot);
                r.Mark = marked(3, room, slot) ? 1 : 0;
                tryAdd(r);
            }
        }
    }

    // Inside a supervision loop each duty the levels accept is offered. It fills an item that
    // still lacks a duty, or else becomes an item itself.
    void duties()
    {
        if (!s_.supervisionLoop)
            return;
        for (std::size_t d = 1; d <= plan_.AufsichtenZahl; ++d) {
            TLoopRecord r;
            r.Kind = kRecordDuty;
            r.Duty = static_cast<std::int32_t>(d);
            if (accepted(static_cast<int>(d), 'a'))
                tryAdd(r);
        }
    }

    // Serves a loop that iterates over one thing only, and lists the numbers of that thing. The
    // first switch that is on, in the order below, gives the letter: with weekday and class loops
    // both on it is 't'.
    void members(std::uint32_t second)
    {
        const std::pair<bool, char> order[] = {
            {s_.weekdayLoop, 't'}, {s_.periodLoop, 's'}, {s_.slotLoop, 'S'}, {s_.classLoop, 'k'},
            {s_.subjectLoop, 'f'}, {s_.teacherLoop, 'l'}, {s_.roomLoop, 'r'}, {s_.specialHourLoop, 'x'},
            {s_.couplingLoop, 'o'}, {s_.allClassesLoop, 'G'}, {s_.monthLoop, 'T'}, {s_.timeLoop, 'z'},
            {s_.weekTimeLoop, 'Z'}, {s_.pupilLoop, 'c'}, {s_.supervisionLoop, 'a'}, {s_.dateLoop, 'V'}};
        char letter = '-';
        for (const auto& [on, l] : order)
            if (on) {
                letter = l;
                break;
            }
        TLoopRecord r;
        r.Kind = kRecordMember;
        r.Second = second;
        r.Letter = letter;
        const int count = SelectionTypeCount(plan_, letter);
        for (int m = 1; m <= count; ++m) {
            r.Value = m;
            // Here the number is tested under its letter instead of the finished record, so tryAdd
            // is not used; taken() still drops empty and repeated texts.
            if (accepted(m, letter) && !taken(r))
                list_.item(++list_.Count) = r;
        }
    }

private:
    PrintRun& run_;
    const tdaten2& plan_;
    const std::string& key_;
    TLoopRecordList& list_;
    const CollectionSwitches& s_;
    // The expanded key texts of the items so far, compared one by one in taken().
    std::vector<std::string> keys_;
    const RecordIndex* index_ = nullptr;
    // Filled in ascending order, on which the early end in classFreeSlots relies.
    std::vector<std::size_t> slots_; // the slots records may have
    std::optional<std::vector<int>> rooms_, teachers_, classes_; // set by a level of that letter
};

// Gives the number a record sorts by under a letter. A record with nothing to offer mostly gets
// kNone, which puts it last in ascending order. The name is filled only for the teacher, class and
// subject of a unit and breaks ties in LoopRecordLess.
std::int64_t Key(const tdaten2& plan, const TLoopRecord& r, char letter, std::string& name)
{
    constexpr std::int64_t kNone = INT32_MAX;
    name.clear();
    if ((r.Kind & ~kRecordDuty) > 8)
        return kNone;
    // An attached duty answers for its place, time and number whatever the record is otherwise.
    // Under other letters the record sorts by its remaining kind, as if it had no duty.
    if (r.Kind & kRecordDuty) {
        if (letter == 'O' || letter == 'Z' || letter == 'z' || letter == 'a') {
            if (r.Duty <= 0 || r.Duty > plan.AufsichtenZahl)
                return kNone;
            const TAufsicht& d = plan.Aufsichten[static_cast<std::size_t>(r.Duty)];
            return letter == 'O' ? d.Ort : letter == 'a' ? r.Duty : d.Zeit;
        }
    }
    const std::uint8_t shape = r.Kind & ~kRecordDuty;
    if (shape == 8) {
        DayDataSource* source = CurrentDayDataSource();
        return source ? source->sortKey(r, letter) : kNone;
    }
    const std::size_t slot = r.Slot;
    switch (letter) {
    case 'S': { const int p = ChronologicalPosition(plan, slot); return p ? p : kNone; }
    // An invalid slot gives 0 for period and weekday, so such records come first in ascending
    // order, while under 'S' a missing position comes last.
    case 's': return plan.isValidSlot(slot) ? plan.SlotStunde[slot] : 0;
    case 't': return plan.isValidSlot(slot) ? plan.SlotTag[slot] : 0;
    case 'x': return r.Value <= 0 ? -static_cast<std::int64_t>(r.Value) : kNone;
    default: break;
    }
    // Teacher, class and room slots have a key only for the letter of their owner, held in the
    // high part of Second.
    if (shape >= 1 && shape <= 3) {
        const char own = shape == 1 ? 'l' : shape == 2 ? 'k' : 'r';
        if (letter == own)
            return r.high() ? r.high() : kNone;
        return kNone;
    }
    const TEinheit* u = r.Value >= 1 ? plan.unit(static_cast<std::size_t>(r.Value)) : nullptr;
    // The room is answered before the unit is required, because records from roomOccupancy may
    // have a room and no unit.
    if (letter == 'r')
        return r.low() ? r.low() : kNone;
    if (!u)
        return kNone;
    const std::size_t n = static_cast<std::size_t>(r.Value);
    switch (letter) {
    case 'l': name = GetUnitTeacherPrintName(plan, n); return u->Lehrer;
    case 'k': name = GetUnitClassPrintName(plan, n); return u->Klasse;
    case 'f': name = GetUnitSubjectPrintName(plan, n); return u->Fach;
    case 'g': return static_cast<std::int64_t>(GetSubjectGroup(plan, u->Fach));
    case 'o': return u->Kopplung ? u->Kopplung : kNone;
    case 'u': return plan.schoolClass(u->Klasse) ? plan.schoolClass(u->Klasse)->Jahrgangsstufe : kNone;
    default: return u->Perioden;
    }
}

} // namespace

// Replaces the list's content. With several iterating things or a unit field the steps build full
// records; with exactly one, its members are listed; with none the list stays empty.
void CollectLoopRecords(PrintRun& run, const std::string& keyText, TLoopRecordList& list)
{
    // The caller leaves the enclosing value in the first item. It has to be read before records
    // overwrite that item, and members() copies it into each record it makes.
    const std::uint32_t enclosing = list.Capacity >= 1 ? list.item(1).Second : 0;
    list.Count = 0;
    list.item(1).Value = 0;
    if (run.abort)
        return;
    // The abort callback is asked on every 500th call only. Once it has set the flag, later calls
    // return above with an empty list.
    if (++run.pollCounter >= 500) {
        run.pollCounter = 0;
        if (run.abortRequested && run.abortRequested())
            run.abort = true;
    }
    Collector collector(run, keyText, list);
    if (run.switches.dayData) {
        // The day data are the substitution planner's own source; without it there are none.
        if (DayDataSource* source = CurrentDayDataSource())
            source->collectRecords(run, [&](const TLoopRecord& r) { collector.tryAdd(r); });
        return;
    }
    if (run.iteratingCount > 1 || run.switches.unitField) {
        // Lessons come first and free slots later, so if both expand to the same text the lesson's
        // record is the one that stays.
        collector.lessonUnits();
        collector.roomOccupancy();
        collector.teacherSlots();
        collector.teacherFreeSlotsAndDuties();
        collector.classFreeSlots();
        collector.roomFreeSlots();
        collector.duties();
    } else if (run.iteratingCount == 1) {
        collector.members(enclosing);
    }
}

// The names count only when the keys are equal; two records with equal keys and names are neither
// less nor greater, which SortLoopRecords relies on.
bool LoopRecordLess(const tdaten2& plan, const TLoopRecord& a, const TLoopRecord& b, char letter)
{
    std::string nameA, nameB;
    const std::int64_t ka = Key(plan, a, letter, nameA);
    const std::int64_t kb = Key(plan, b, letter, nameB);
    if (ka != kb)
        return ka < kb;
    return nameA < nameB;
}

// A selection sort over items 1 to Count: each pass finds the record for position i and swaps it
// there. Lists with fewer than two items are left as they are.
void SortLoopRecords(const tdaten2& plan, TLoopRecordList& list, char letter, bool ascending)
{
    if (list.Count < 2)
        return;
    for (int i = 1; i < list.Count; ++i) {
        int best = i;
        for (int j = i + 1; j <= list.Count; ++j) {
            const bool less = LoopRecordLess(plan, list.item(j), list.item(best), letter);
            // Ascending, an equal record does not replace the best one, so the earliest of equals
            // is taken; descending, it does, and the last of them is taken. Keys 3, 1, 2 become 1,
            // 3, 2 after the first ascending pass and 1, 2, 3 after the second.
            if (ascending ? less : !less)
                best = j;
        }
        std::swap(list.item(i), list.item(best));
        TLoopRecord& first = list.item(i);
        TLoopRecord& other = list.item(best);
        // Duties stay with the first positions of the list.
        if (!(first.Kind & (kRecordDuty | kRecordDayData)) && (other.Kind & kRecordDuty) && other.Duty != 0) {
            // The duty moves rather than being copied, so it is printed once. If no swap took
            // place, both names mean the same record and the condition cannot hold.
            first.Kind |= kRecordDuty;
            first.Duty = other.Duty;
            other.Kind &= static_cast<std::uint8_t>(~kRecordDuty);
            other.Duty = 0;
        }
    }
}

} // namespace korva
