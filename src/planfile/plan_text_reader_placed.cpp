// Readers of the placed plan (PL, PLS, PKS, PRS) and of the pupils (D).
#include "planfile/plan_text_format.h"
#include "planfile/plan_text_reader.h"
#include "planfile/pupil_file.h"
#include "planfile/plan_text_reader_impl.h"

#include "plandata/entity_texts.h"
#include "plandata/basic_helpers.h"
#include "plandata/plan_entries.h"
#include "plandata/pupils.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/scrambler.h"
#include "plandata/week_grid.h"

#include <algorithm>

namespace korva {

namespace {

std::string_view cutPlacedField(std::string_view text, std::size_t length) { return text.substr(0, length); }

// A teacher without a record and a slot past the end of Plan both read as 0, the value of an empty
// slot. Units are entered as positive numbers and special hours as negative ones, so callers test
// the sign.
std::int16_t teacherEntryAt(const tdaten2& plan, std::size_t teacher, std::size_t slot)
{
    const TLehrer* t = plan.teacher(teacher);
    return t && slot < t->Plan.size() ? t->Plan[slot] : 0;
}

// Calls item(period, text) for every "|"-separated item of one day of a PKS or PRS line.
template <class Item>
void forEachDayItem(std::string_view text, std::size_t periods, Item&& item)
{
    // An item's position is its period, so empty items in between are passed on too: "A||B" gives
    // (1, A), (2, empty) and (3, B). Items beyond the last period are ignored.
    for (std::size_t per = 1; per <= periods && !text.empty(); ++per) {
        const size_t bar = text.find('|');
        item(per, text.substr(0, bar));
        // Without this stop, npos + 1 would wrap to 0, nothing would be removed, and the last item
        // would repeat for every remaining period.
        if (bar == std::string_view::npos)
            break;
        text.remove_prefix(bar + 1);
    }
}

} // namespace

// Places the entry first, then fixes it, then adds the rooms, since the last two steps go by what
// the teacher's plan holds at the slot. Field 4 names a class on a unit line and a special hour on
// a PLS line.
void PlanTextReader::readTeacherSlot(const LineFields& f)
{
    const std::uint16_t teacher = m_teachers.find(f[3]);
    if (!teacher) {
        report(std::string(f[1]) + " Ung\xFCltiges Lehrerk\xFCrzel " + std::string(f[3]));
        return;
    }
    const std::uint16_t slot = findSlot(f[2]);
    if (!slot) {
        report(std::string(f[1]) + " Ung\xFCltiges TagStundenk\xFCrzel " + std::string(f[2]));
        return;
    }
    const TRaumliste rooms = parseRoomList(f[6]);
    const std::string prefix = std::string(f[1]) + " " + std::string(f[3]) + " " + std::string(f[2]);
    const bool specialHour = m_tag.size() > 2 && m_tag[2] == 'S';

    // 0 means nothing to place; special hour 7 becomes -7.
    int entry = 0;
    if (!specialHour && f.count >= 5) {
        entry = m_units.find(teacher, m_classes.find(f[4]), m_subjects.find(f[5]));
        // The writer places only units it has written: one missing here was lost from the file.
        if (entry == 0)
            reportIncomplete("Zeile " + std::to_string(m_lineNumber) + " (" + prefix + ") verplant die Unterrichtseinheit " +
                             std::string(f[3]) + " " + std::string(f[4]) + " " + std::string(f[5]) +
                             ", die in der Datei fehlt.");
    }
    else if (specialHour && f.count >= 4)
        entry = -static_cast<int>(findSpecialHour(f[4]));
    // A failed placement is reported but does not end the line: the slot may already hold an
    // entry, and the steps below work with that.
    if (entry != 0 && PlacePlanEntryFromFile(m_plan, entry, slot, teacher, 1) == 2) {
        if (specialHour)
            report(prefix + " Sonderstunde " + std::string(m_plan.Sonderstunden[static_cast<std::size_t>(-entry)].Kuerzel)
                   + " konnte nicht verplant werden");
        else
            report(prefix + " Unterrichtseinheit " + FormatUnitShortText(m_plan, entry) + " konnte nicht verplant werden");
    }
    if (!specialHour && f[7] == "fix" && teacherEntryAt(m_plan, teacher, slot) > 0)
        FixTeacherLessonAtSlot(m_plan, teacher, slot);

    if (teacherEntryAt(m_plan, teacher, slot) == 0)
        return;
    for (std::size_t i = 1; i <= rooms.Anzahl; ++i) {
        // The count is taken again for every room because the previous pass may have added one. A
        // slot takes four rooms; each further room gets its own message while the loop goes on.
        if (GetTeacherRoomCount(m_plan, teacher, slot) >= 4) {
            report(prefix + " " + std::string(f[6]) + " Raumvergabeproblem");
            continue;
        }
        AssignRoomAtSlot(m_plan, rooms.Raum[i], teacher, slot, kRoomModeAdd, 0);
    }
}

void PlanTextReader::readClassSpecialHours(const LineFields& f)
{
    const std::uint16_t klasse = m_classes.find(f[2]);
    if (!klasse) {
        report("Falsches Klassenk\xFCrzel " + std::string(f[2]));
        return;
    }
    // Marked before the items are looked at, so a class whose days are all empty still counts as
    // having its line when the end of the tables is checked.
    m_classesWithLine[klasse] = true;
    const std::size_t periods = std::min<std::size_t>(m_plan.StundenProTag, kMaxStunden);
    for (int field = 3; field <= f.count && field - 2 <= static_cast<int>(kMaxTage); ++field) {
        const std::size_t d = static_cast<std::size_t>(field - 2);
        forEachDayItem(f[field], periods, [&](std::size_t per, std::string_view item) {
            const std::size_t slot = m_plan.slotAt(d, per);
            const std::uint16_t hour = item.empty() ? 0 : findSpecialHour(item);
            // Unknown special hours are passed over without a message, just like empty periods.
            if (!slot || !hour)
                return;
            if (PlacePlanEntryFromFile(m_plan, -static_cast<int>(hour), slot, klasse, 2) == 2)
                report(FormatSlotLabel(m_plan, slot) + " " + std::string(f[2]) + " Sonderstunde "
                       + std::string(m_plan.Sonderstunden[hour].Kuerzel) + " konnte nicht verplant werden");
        });
    }
}

// Teacher items are checked against the rooms already assigned at the slot, so the PL and PLS
// lines have to be read before this one; otherwise a teacher's name would only be tried as a
// special hour.
void PlanTextReader::readRoomOccupants(const LineFields& f)
{
    const std::uint16_t room = m_rooms.find(f[2]);
    if (!room) {
        report("Falsches Raumk\xFCrzel " + std::string(f[2]));
        return;
    }
    m_roomsWithLine[room] = true;
    const std::size_t periods = std::min<std::size_t>(m_plan.StundenProTag, kMaxStunden);
    for (int field = 3; field <= f.count && field - 2 <= static_cast<int>(kMaxTage); ++field) {
        const std::size_t d = static_cast<std::size_t>(field - 2);
        forEachDayItem(f[field], periods, [&](std::size_t per, std::string_view item) {
            const std::size_t slot = m_plan.slotAt(d, per);
            if (!slot || item.empty())
                return;
            std::uint16_t teacher = m_teachers.find(item);
            const std::uint16_t hour = findSpecialHour(item);
            const bool usesRoom = teacher && IsRoomOfTeacherAtSlot(m_plan, teacher, slot, room);
            // The name fits both a teacher and a special hour, and the room assignment decides: a
            // teacher who has this room at the slot wins, otherwise it is the special hour. The
            // notices are gathered in one string.
            if (teacher && hour) {
                std::string& notice = m_ambiguityNotice;
                notice.append(1, '\r').append(FormatSlotShortLabel(m_plan, slot)).append(" Raumplan ");
                notice.append(f[2]).append(": ").append(item).append(" kann Lehrkraft oder Sonderstunde sein.");
                notice.append(usesRoom ? " Wird als Lehrkraft eingetragen." : " Wird als Sonderstunde eingetragen.");
            }
            // A known teacher who does not have this room here is dropped; if the name is no
            // special hour either, the item is skipped silently.
            if (!usesRoom)
                teacher = 0;
            if (teacher) {
                if (TRaumbelegung* b = slot < m_plan.Raeume[room]->Belegung.size() ? &m_plan.Raeume[room]->Belegung[slot]
                                                                                   : nullptr)
                    b->Lehrer = static_cast<std::int16_t>(teacher);
                return;
            }
            if (hour && PlacePlanEntryFromFile(m_plan, -static_cast<int>(hour), slot, room, 3) == 2)
                report(FormatSlotLabel(m_plan, slot) + " " + std::string(f[2]) + " Sonderstunde "
                       + std::string(m_plan.Sonderstunden[hour].Kuerzel) + " konnte nicht verplant werden");
        });
    }
}

void PlanTextReader::readPupil(const LineFields& f)
{
    // The number comes from the tag itself: D12 is pupil 12. A tag of one letter gives -1 and
    // fails the range check.
    const int n = m_tag.size() > 1 ? ParseInteger(m_tag.substr(1), -1) : -1;
    if (n < 1 || n > static_cast<int>(kMaxSchueler)) {
        report(std::string(f[1]) + " Ung\xFCltige  Sch\xFClernummer ");
        return;
    }
    if (m_plan.Schueler[static_cast<std::size_t>(n)]) {
        report(std::string(f[1]) + " Doppelter  Sch\xFCler ");
        return;
    }
    if (TrimBlanks(f[2]).empty()) {
        report(std::string(f[1]) + " Ung\xFCltiger  Sch\xFClername ");
        return;
    }
    if (!NewPupil(m_plan, static_cast<std::size_t>(n)))
        return;
    // Counts the pupils read, not the highest number: after pupils 1, 2 and 5 it is 3.
    ++m_plan.SchuelerZahl;
    TSchueler& pupil = *m_plan.Schueler[static_cast<std::size_t>(n)];
    auto name = [&](std::string_view field) {
        return m_pupilNamesScrambled ? UnscrambleText(0, 1, field) : std::string(field);
    };
    pupil.Name = name(f[2]);
    pupil.Vorname = name(f[3]);
    pupil.Klasse = cutPlacedField(f[4], 5);
    // Clamped before the cast, which would otherwise wrap: 300 becomes 255, not 44.
    pupil.Jahrgang = static_cast<std::uint8_t>(ClampInt(ParseInteger(f[5], 0), 0, 255));
    // Field 6 fills two members. M gives 1 and anything else 2, even an empty field; a line with
    // fewer fields leaves both as they were.
    if (f.count >= 6) {
        pupil.Kurse[2] = cutPlacedField(f[6], 12);
        pupil.Geschlecht = UpperCaseGerman(f[6]) == "M" ? 1 : 2;
    }
    pupil.Kurse[3] = cutPlacedField(f[7], 12);
    pupil.Kurse[4] = cutPlacedField(f[8], 12);
    // Items keep their positions: "Ma||Bio" in field 9 sets Kurse[5] and Kurse[7] and leaves
    // Kurse[6] alone. Items beyond the last position are dropped.
    auto courses = [&](int field, std::size_t first, std::size_t last) {
        std::string_view text = f[field];
        for (std::size_t i = first; i <= last && !text.empty(); ++i) {
            const size_t bar = text.find('|');
            const std::string_view item = text.substr(0, bar);
            text = bar == std::string_view::npos ? std::string_view{} : text.substr(bar + 1);
            if (!TrimBlanks(item).empty())
                pupil.Kurse[i] = cutPlacedField(item, 12);
        }
    };
    courses(9, 5, 8);
    courses(10, 9, 11);
    courses(11, 12, 13);
    decodeSet(f[12], EntityKind::Subjects, pupil.Faecher);
}

void PlanTextReader::decodePersonLists()
{
    // The pupils come after the lists in the file; pupil numbers count only up to the pupils
    // read, so the lists are decoded now, with every number the file used.
    tdaten2& p = m_plan;
    const std::uint16_t pupils = p.SchuelerZahl;
    // Looks down from the top for the highest number in use. With pupils 1, 2 and 5 the count goes
    // from 3 to 5 while the lists are decoded and returns to 3 afterwards.
    for (std::size_t n = kMaxSchueler; n > p.SchuelerZahl; --n)
        if (p.Schueler[n]) {
            p.SchuelerZahl = static_cast<std::uint16_t>(n);
            break;
        }
    for (const auto& [list, text] : m_listMembers)
        if (TPersonenliste* l = p.personList(list))
            decodeSet(text, l->Art == 1 ? EntityKind::Pupils : EntityKind::Teachers, l->Menge);
    p.SchuelerZahl = pupils;
}

// Has to run after decodePersonLists, because the stored list texts still use the file's numbers.
void PlanTextReader::closePupilGaps()
{
    // Pupils are numbered 1..SchuelerZahl without gaps everywhere else; a file with gaps in
    // its pupil numbers has them closed, and the pupil lists follow the new numbers.
    ClosePupilNumberGaps(m_plan);
}

} // namespace korva
