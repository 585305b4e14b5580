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
#include <climits>
#include <vector>

namespace korva {

namespace {

class Collector {
public:
    Collector(PrintRun& run, const std::string& key, TLoopRecordList& list)
        : run_(run), plan_(run.plan), key_(key), list_(list), s_(run.switches)
    {
        keys_.reserve(static_cast<std::size_t>(list.Capacity));
    }

    // Duties attach to the items collected before them, one per item; the rest become items.
    bool taken(const TLoopRecord& r)
    {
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
        if (list_.Count >= list_.Capacity)
            return true;
        std::string text = ExpandFieldText(run_, r, kExpandNormal, key_);
        if (text.empty())
            return true;
        for (const std::string& k : keys_)
            if (k == text)
                return true;
        keys_.push_back(std::move(text));
        return false;
    }

    void tryAdd(const TLoopRecord& r)
    {
        if (MatchesLoopLevels(run_, r, 0, kNoLoopLetter) && !taken(r))
            list_.item(++list_.Count) = r;
    }

    bool accepted(int candidate, char letter) { return MatchesLoopLevels(run_, TLoopRecord{}, candidate, letter); }

    bool marked(int kind, std::size_t index, std::size_t slot)
    {
        return plan_.isValidSlot(slot) && IsSlotMarked(plan_, kind, index, plan_.SlotStunde[slot], plan_.SlotTag[slot]);
    }

    void lessonUnits()
    {
        if (s_.supervisionLoop || s_.timeLoop || s_.weekTimeLoop || s_.placeLoop)
            return;
        if (!(s_.classField || s_.classLoop || s_.teacherField || s_.teacherLoop || s_.subjectField
              || s_.subjectLoop || s_.unitField || s_.pupilLoop || s_.pupilField))
            return;
        for (std::size_t u = 1; u <= plan_.EinheitenZahl; ++u) {
            const TEinheit* unit = plan_.unit(u);
            if (!unit)
                continue;
            TLoopRecord r;
            r.Value = static_cast<std::int32_t>(u);
            if (!MatchesLoopLevels(run_, r, 0, kNoLoopLetter))
                continue;
            if (!(s_.slotField || s_.roomField)) {
                tryAdd(r);
                continue;
            }
            const std::size_t teacher = unit->Lehrer;
            for (std::size_t slot = 1; slot <= plan_.SlotZahl; ++slot) {
                const int at = GetTeacherUnitAt(plan_, teacher, slot);
                if (at < 1 || !(static_cast<std::size_t>(at) == u || AreInSameCoupling(plan_, static_cast<std::size_t>(at), u)))
                    continue;
                r.Slot = static_cast<std::uint8_t>(slot);
                const int room = GetTeacherRoom(plan_, teacher, slot, 1);
                r.Second = static_cast<std::uint32_t>(room > 0 ? room : 0);
                r.Mark = 0;
                if ((s_.teacherLoop && marked(2, teacher, slot)) || (s_.classLoop && marked(1, unit->Klasse, slot))
                    || (s_.roomLoop && room > 0 && marked(3, static_cast<std::size_t>(room), slot)))
                    r.Mark = 1;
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

    bool roomOrTeacherStepsExcluded() const
    {
        return s_.supervisionLoop || s_.timeLoop || s_.weekTimeLoop || s_.placeLoop || s_.classLoop || s_.teacherLoop
               || s_.subjectLoop || s_.couplingLoop;
    }

    void roomOccupancy()
    {
        if (roomOrTeacherStepsExcluded() || !(s_.roomField || s_.roomLoop))
            return;
        for (std::size_t room = 1; room <= plan_.RaeumeZahl; ++room) {
            TLoopRecord r;
            r.Second = static_cast<std::uint32_t>(room);
            if (!plan_.room(room) || !s_.slotField || !MatchesLoopLevels(run_, r, 0, kNoLoopLetter))
                continue;
            for (std::size_t slot = 1; slot <= plan_.SlotZahl; ++slot) {
                const int occupant = GetRoomOccupant(plan_, room, slot, 1);
                tryRoomOccupant(r, room, slot, occupant, true);
                if (GetRoomOccupantCount(plan_, room, slot) <= 1)
                    continue;
                for (std::size_t k = 1; k <= plan_.LehrerZahl; ++k)
                    if (static_cast<int>(k) != occupant && IsRoomOfTeacherAtSlot(plan_, k, slot, room))
                        tryRoomOccupant(r, room, slot, static_cast<int>(k), false);
            }
        }
    }

    void teacherSlots()
    {
        if (roomOrTeacherStepsExcluded() || !s_.teacherField)
            return;
        for (std::size_t k = 1; k <= plan_.LehrerZahl; ++k) {
            if (!plan_.teacher(k) || !s_.slotField || !accepted(static_cast<int>(k), 'l'))
                continue;
            for (std::size_t slot = 1; slot <= plan_.SlotZahl; ++slot) {
                TLoopRecord r;
                r.Kind = kRecordTeacherSlot;
                r.Value = GetTeacherUnitAt(plan_, k, slot);
                r.Slot = static_cast<std::uint8_t>(slot);
                const int rooms = std::max(1, GetTeacherRoomCount(plan_, k, slot));
                for (int n = 1; n <= rooms; ++n) {
                    const int room = std::max(0, GetTeacherRoom(plan_, k, slot, n));
                    r.Second = MakeSecond(static_cast<std::uint32_t>(k), static_cast<std::uint32_t>(room));
                    r.Mark = 0;
                    if (room == 0 && s_.roomLoop)
                        continue;
                    if (s_.roomLoop && marked(3, static_cast<std::size_t>(room), slot))
                        r.Mark = 1;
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
        for (std::size_t k = 1; k <= plan_.LehrerZahl; ++k) {
            const TLehrer* teacher = plan_.teacher(k);
            if (!teacher || !accepted(static_cast<int>(k), 'l'))
                continue;
            if (s_.slotField && s_.specialHours)
                for (std::size_t slot = 1; slot <= plan_.SlotZahl; ++slot) {
                    const int at = GetTeacherUnitAt(plan_, k, slot);
                    if (at >= 1)
                        continue;
                    TLoopRecord r;
                    r.Kind = kRecordTeacherSlot;
                    r.Value = at;
                    r.Slot = static_cast<std::uint8_t>(slot);
                    const int room = std::max(0, GetTeacherRoom(plan_, k, slot, 1));
                    r.Second = MakeSecond(static_cast<std::uint32_t>(k), static_cast<std::uint32_t>(room));
                    r.Mark = marked(2, k, slot) ? 1 : 0;
                    tryAdd(r);
                }
            if (!s_.supervisions)
                continue;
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

    void classFreeSlots()
    {
        if (!(s_.slotField && s_.classLoop && s_.specialHours))
            return;
        for (std::size_t c = 1; c <= plan_.KlassenZahl; ++c) {
            const tkla2* k = plan_.schoolClass(c);
            if (!k || !accepted(static_cast<int>(c), 'k'))
                continue;
            for (std::size_t slot = 1; slot <= plan_.SlotZahl && slot < k->Plan.size(); ++slot) {
                if (k->Plan[slot] >= 1)
                    continue;
                TLoopRecord r;
                r.Kind = kRecordClassSlot;
                r.Second = MakeSecond(static_cast<std::uint32_t>(c), 0);
                r.Value = k->Plan[slot];
                r.Slot = static_cast<std::uint8_t>(slot);
                r.Mark = marked(1, c, slot) ? 1 : 0;
                tryAdd(r);
            }
        }
    }

    void roomFreeSlots()
    {
        if (!(s_.slotField && s_.roomLoop && s_.specialHours))
            return;
        for (std::size_t room = 1; room <= plan_.RaeumeZahl; ++room) {
            if (!plan_.room(room) || !accepted(static_cast<int>(room), 'r'))
                continue;
            for (std::size_t slot = 1; slot <= plan_.SlotZahl; ++slot) {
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
    std::vector<std::string> keys_;
};

std::int64_t Key(const tdaten2& plan, const TLoopRecord& r, char letter, std::string& name)
{
    constexpr std::int64_t kNone = INT32_MAX;
    name.clear();
    if ((r.Kind & ~kRecordDuty) > 8)
        return kNone;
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
    case 's': return plan.isValidSlot(slot) ? plan.SlotStunde[slot] : 0;
    case 't': return plan.isValidSlot(slot) ? plan.SlotTag[slot] : 0;
    case 'x': return r.Value <= 0 ? -static_cast<std::int64_t>(r.Value) : kNone;
    default: break;
    }
    if (shape >= 1 && shape <= 3) {
        const char own = shape == 1 ? 'l' : shape == 2 ? 'k' : 'r';
        if (letter == own)
            return r.high() ? r.high() : kNone;
        return kNone;
    }
    const TEinheit* u = r.Value >= 1 ? plan.unit(static_cast<std::size_t>(r.Value)) : nullptr;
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

void CollectLoopRecords(PrintRun& run, const std::string& keyText, TLoopRecordList& list)
{
    const std::uint32_t enclosing = list.Capacity >= 1 ? list.item(1).Second : 0;
    list.Count = 0;
    list.item(1).Value = 0;
    if (run.abort)
        return;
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

bool LoopRecordLess(const tdaten2& plan, const TLoopRecord& a, const TLoopRecord& b, char letter)
{
    std::string nameA, nameB;
    const std::int64_t ka = Key(plan, a, letter, nameA);
    const std::int64_t kb = Key(plan, b, letter, nameB);
    if (ka != kb)
        return ka < kb;
    return nameA < nameB;
}

void SortLoopRecords(const tdaten2& plan, TLoopRecordList& list, char letter, bool ascending)
{
    if (list.Count < 2)
        return;
    for (int i = 1; i < list.Count; ++i) {
        int best = i;
        for (int j = i + 1; j <= list.Count; ++j) {
            const bool less = LoopRecordLess(plan, list.item(j), list.item(best), letter);
            if (ascending ? less : !less)
                best = j;
        }
        std::swap(list.item(i), list.item(best));
        TLoopRecord& first = list.item(i);
        TLoopRecord& other = list.item(best);
        // Duties stay with the first positions of the list.
        if (!(first.Kind & (kRecordDuty | kRecordDayData)) && (other.Kind & kRecordDuty) && other.Duty != 0) {
            first.Kind |= kRecordDuty;
            first.Duty = other.Duty;
            other.Kind &= static_cast<std::uint8_t>(~kRecordDuty);
            other.Duty = 0;
        }
    }
}

} // namespace korva
