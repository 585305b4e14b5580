/*
 * Compares, room by room, the last planned use with the last real use on a dated day, once for the
 * morning and once for the periods after it, and turns the differences into a text table. Data
 * flows one way: CollectChangedLastRooms fills records through findLastUse,
 * DescribeChangedLastRoom turns one record into five columns, and BuildChangedLastRoomsReport
 * frames the rows with a title and an end line. AppendChangedRoomsToFreeText uses those two lines
 * to find an earlier report. Records hold numbers from the day and its timetable, entry indexes
 * included, so they must be described against the same, unaltered day they were collected from.
 */
#include "substdata/changed_rooms.h"

#include "plandata/entity_texts.h"
#include "plandata/basic_helpers.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/tdaten2.h"
#include "substdata/day_records.h"
#include "substdata/day_lessons.h"
#include "substdata/slot_status.h"

#include <algorithm>

namespace korva {
namespace {

// Both this line and the end line are matched whole and byte for byte in the free text; after a
// change of wording, a report already stored is no longer found and a second one is appended.
constexpr const char* kReportTitle = "Folgende R\xE4ume haben in der letzten Vormittagsstunde eine andere Belegung:";
// Two blanks, not an empty line, so that an empty line inside the text is not taken for the end.
// Trimming trailing blanks would lose the marker.
constexpr const char* kReportEnd = "  ";

// Zero means "none found" in each field. The planned and actual halves may come from different
// periods, so the two teachers need not belong to the same slot.
struct LastUse {
    std::size_t plannedSlot = 0;
    std::size_t plannedTeacher = 0;
    std::size_t actualSlot = 0;
    std::size_t actualTeacher = 0;
    std::size_t entry = 0;
};

// Walks the periods from `top` down to `bottom` for the last planned and the last real use.
LastUse findLastUse(const SubstContext& ctx, const TTagesplan& day, std::size_t room, std::size_t top,
                    std::size_t bottom)
{
    const tdaten2& plan = *day.Plan;
    LastUse use;
    // The test against 1 ends the walk when `bottom` is 0; the unsigned counter would otherwise
    // wrap below zero. With `top` 0 nothing is walked and the result stays empty.
    for (std::size_t p = top; p >= bottom && p >= 1; --p) {
        const std::size_t s = plan.slotAt(day.Wochentag, p);
        if (s == 0)
            continue;
        const int occupant = GetRoomOccupant(plan, room, s, 1);
        // Walking downwards, the first hit is the latest period, so each half is set once and then
        // left alone.
        if (use.plannedSlot == 0 && occupant > 0) {
            use.plannedSlot = s;
            use.plannedTeacher = static_cast<std::size_t>(occupant);
        }
        if (use.actualSlot == 0) {
            std::size_t entry = 0;
            const int status = GetRoomSlotStatus(ctx, day, room, 0, entry, 0, 0, s);
            if (status == RoomStatus::Occupied || status == RoomStatus::GivenAway ||
                status == RoomStatus::SpecialHour) {
                use.actualSlot = s;
                // The entry counts only for a room given away; its substitute is then the actual
                // teacher. If teacher 4 is planned and the entry names 7, the result is 7; for the
                // other statuses it stays 4.
                use.entry = status == RoomStatus::GivenAway ? entry : 0;
                use.actualTeacher = use.entry != 0 ? day.Eintraege[use.entry].Vertreter
                                                   : static_cast<std::size_t>(std::max(occupant, 0));
            }
        }
        if (use.plannedSlot != 0 && use.actualSlot != 0)
            break;
    }
    return use;
}

bool addRecord(ChangedRoomList& records, std::size_t& count, std::size_t room, const LastUse& use,
               std::int32_t flags)
{
    if (count >= kMaxChangedRooms)
        return false;
    // Incremented first: records start at index 1, and `count` is also the index of the last one.
    TGeaenderterRaum& r = records[++count];
    r.Raum = static_cast<std::uint16_t>(room);
    r.PlanLehrer = static_cast<std::uint16_t>(use.plannedTeacher);
    r.IstLehrer = static_cast<std::uint16_t>(use.actualTeacher);
    r.Eintrag = static_cast<std::uint16_t>(use.entry);
    r.PlanSlot = static_cast<std::uint8_t>(use.plannedSlot);
    r.IstSlot = static_cast<std::uint8_t>(use.actualSlot);
    r.Aenderung = flags;
    return true;
}

std::string orBlank(std::string text) { return text.empty() ? std::string(" ") : text; }

} // namespace

void CollectChangedLastRooms(const SubstContext& ctx, const TTagesplan& day, ChangedRoomList& records,
                             std::size_t& count)
{
    count = 0;
    if (!day.Plan || IsPermanentPlan(ctx, day) || day.Wochentag < 1 || day.Wochentag > day.Plan->TageZahl ||
        day.Wochentag > kMaxTage)
        return;
    const tdaten2& plan = *day.Plan;
    // Capped by the periods of a day. With a morning end of 6 and 10 periods, the morning walk
    // covers 6 to 1 and the later one 10 to 7.
    const std::size_t lastMorning = std::min<std::size_t>(plan.Tage[day.Wochentag].Vormittagsende, plan.StundenProTag);
    auto teacherChanged = [](const LastUse& u) {
        return u.actualTeacher != 0 && u.actualTeacher != u.plannedTeacher;
    };
    for (std::size_t room = 1; room <= plan.RaeumeZahl; ++room) {
        const LastUse use = findLastUse(ctx, day, room, lastMorning, 1);
        // A room with no real use all morning gets no record, even if a lesson was planned there;
        // only the second pass reports such a room.
        if (use.actualSlot == 0)
            continue;
        // If period 6 with teacher 4 was planned last but the real last use is period 5 with
        // teacher 7, both bits are set: 1 | 2 = 3.
        if (use.actualSlot != use.plannedSlot || (use.entry != 0 && use.actualTeacher != use.plannedTeacher)) {
            const std::int32_t flags = (use.actualSlot != use.plannedSlot ? ChangedRoom::OtherPeriod : 0) |
                                       (teacherChanged(use) ? ChangedRoom::OtherTeacher : 0);
            if (!addRecord(records, count, room, use, flags))
                return;
        }
    }
    if (plan.StundenProTag <= lastMorning)
        return;
    for (std::size_t room = 1; room <= plan.RaeumeZahl; ++room) {
        const LastUse use = findLastUse(ctx, day, room, plan.StundenProTag, lastMorning + 1);
        const bool slotChanged = (use.plannedSlot != 0 || use.actualSlot != 0) && use.plannedSlot != use.actualSlot;
        if (!slotChanged && !(use.entry != 0 && use.actualTeacher != use.plannedTeacher))
            continue;
        // No real use leaves the actual teacher at 0, so NoAfternoonLesson is never joined by
        // OtherTeacher.
        std::int32_t flags = use.actualSlot == 0 ? ChangedRoom::NoAfternoonLesson
                                                 : (slotChanged ? ChangedRoom::OtherPeriod : 0);
        if (teacherChanged(use))
            flags |= ChangedRoom::OtherTeacher;
        if (!addRecord(records, count, room, use, flags))
            return;
    }
}

std::vector<std::string> DescribeChangedLastRoom(const SubstContext& ctx, const TTagesplan& day,
                                                 const TGeaenderterRaum& record)
{
    std::vector<std::string> columns(5, " ");
    if (!day.Plan)
        return columns;
    const tdaten2& plan = *day.Plan;
    if (const TRaum* r = plan.room(record.Raum))
        columns[0] = orBlank(r->Kuerzel.str());
    // Slot 0 marks a room left unused after the morning; period, class and teacher then stay
    // blank.
    const std::size_t slot = record.IstSlot;
    if (slot != 0 && plan.SlotStunde[slot] <= kMaxStunden)
        columns[1] = orBlank(plan.Stunden[plan.SlotStunde[slot]].Kuerzel.str());
    // The entry decides the class when there is one, since the substitute's own timetable need not
    // show this lesson; without one, the actual teacher's lesson in the slot is looked up.
    if (record.Eintrag >= 1 && record.Eintrag <= day.EintragZahl) {
        const TVertretungseintrag& e = day.Eintraege[record.Eintrag];
        if (e.Einheit != 0)
            columns[2] = orBlank(FormatLessonClassesText(ctx, day, e.Einheit, e.Slot, e.BisDatum, e.VonDatum));
        else if (const tkla2* c = plan.schoolClass(e.Klasse))
            columns[2] = orBlank(c->Kuerzel.str());
    } else if (record.IstLehrer != 0 && slot != 0) {
        const int u = FindTeacherLessonInSlot(ctx, day, record.IstLehrer, slot);
        if (u > 0)
            columns[2] = orBlank(GetUnitClassPrintName(plan, static_cast<std::size_t>(u)));
    }
    if (record.IstLehrer != 0)
        columns[3] = orBlank(FormatTeacherName(day, record.IstLehrer, 2));
    std::string comment;
    if (record.Aenderung & ChangedRoom::OtherPeriod)
        comment += "andere Stunde  ";
    if (record.Aenderung & ChangedRoom::OtherTeacher)
        comment += "andere Lehrkraft  ";
    if (record.Aenderung & ChangedRoom::NoAfternoonLesson)
        comment += "kein Nachmittagsunterricht";
    columns[4] = orBlank(comment);
    return columns;
}

void BuildChangedLastRoomsReport(const SubstContext& ctx, const TTagesplan& day, const ChangedRoomList& records,
                                 std::size_t count, std::vector<std::string>& lines)
{
    // Lines are appended to whatever `lines` holds. With no records, the title, a blank line, the
    // headings and the end line are still written.
    lines.push_back(kReportTitle);
    lines.push_back("");
    lines.push_back("Raum  Stunde  Klasse  Lehrkraft           Kommentar");
    // The first two widths add up to 14, where the class heading starts; teacher and comment
    // follow at 22 and 42, as in the heading line.
    static constexpr int kWidths[5] = {8, 6, 8, 20, 31};
    for (std::size_t i = 1; i <= count && i <= kMaxChangedRooms; ++i) {
        const std::vector<std::string> columns = DescribeChangedLastRoom(ctx, day, records[i]);
        std::string line;
        for (std::size_t c = 0; c < 5; ++c)
            line += PadToWidth(columns[c], -kWidths[c]);
        lines.push_back(line);
    }
    lines.push_back(kReportEnd);
}

void AppendChangedRoomsToFreeText(const SubstContext& ctx, TTagesplan& day, const ChangedRoomList& records,
                                  std::size_t count)
{
    std::vector<std::string> report;
    BuildChangedLastRoomsReport(ctx, day, records, count, report);
    day.Geaendert = 1;
    if (!day.Freitext) {
        day.Freitext = std::move(report);
        return;
    }
    std::vector<std::string>& text = *day.Freitext;
    const auto first = std::find(text.begin(), text.end(), kReportTitle);
    if (first == text.end()) {
        text.insert(text.end(), report.begin(), report.end());
        return;
    }
    // Searching from the title on skips a matching line in earlier text. Without an end line,
    // everything from the title to the end of the text is replaced.
    auto end = std::find(first, text.end(), kReportEnd);
    if (end != text.end())
        ++end;
    // The new report goes in where the old one stood, so text before and after it keeps its order.
    const auto at = text.erase(first, end);
    text.insert(at, report.begin(), report.end());
}

} // namespace korva
