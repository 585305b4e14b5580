// Writing GPN records.

#include "exchange_timetable/gpn_writer.h"

#include "plandata/plan_entries.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/slot_access.h"
#include "plandata/tdaten2.h"

#include <algorithm>

namespace korva::exchange {

namespace {

// Limit for the distinct subjects, teachers and classes gathered for one lesson. Those met after
// the fortieth are left out of the name lines, and a teacher left out this way gets no "Uz" line
// and no room field.
constexpr std::size_t kGpnListMax = 40;

// Joins tag, two blanks, short name, quoted long name, field 4, print name and six closing commas,
// as in 00R  ,R1,"Physik",,P1,,,,,, for a room.
std::string baseLine(const char* tag, std::string_view shortName, std::string_view longName, std::string_view printName,
                     bool capped, std::string_view field4 = {})
{
    std::string head = std::string(tag) + "  ," + std::string(shortName) + ",\"" + std::string(longName) + "\"";
    // The cap counts the tag, commas and quotes too. A head of 43 and an empty field 4 make 45
    // with the two commas, so the second cap at 53 leaves eight characters for the print name. The
    // closing commas come after both caps.
    if (capped && head.size() > 43)
        head = head.substr(0, 43);
    std::string line = head + "," + std::string(field4) + "," + std::string(printName);
    if (capped && line.size() > 53)
        line = line.substr(0, 53);
    return line + ",,,,,,";
}

// The position counts from 1, and 0 means not found, so the result serves both as a test while
// lists are gathered and as the number written into the "Uz" line.
std::size_t positionIn(const std::vector<std::uint16_t>& list, std::uint16_t value)
{
    const auto it = std::find(list.begin(), list.end(), value);
    return it == list.end() ? 0 : static_cast<std::size_t>(it - list.begin()) + 1;
}

} // namespace

std::string MakeBlanks(std::size_t n) { return std::string(n, ' '); }

std::string PadIntRight(long long value, std::size_t width)
{
    std::string s = std::to_string(value);
    // The test also keeps the unsigned difference from wrapping round when the number is wider
    // than the field.
    if (s.size() < width)
        s += MakeBlanks(width - s.size());
    return s;
}

void WriteGpnSubjectLine(const tdaten2& plan, std::size_t index, std::vector<std::string>& lines)
{
    if (const TFach* s = plan.subject(index)) {
        // The subject's room: the first of its subject-room group, from which the reader makes
        // the group again.
        std::string_view room;
        // The group's rooms are read from index 1. Without a group, an entry or a room behind it,
        // field 4 stays empty and the subject is still written.
        if (const TFachraumgruppe* g = plan.subjectRoomGroup(s->Fachraumgruppe); g && g->Anzahl > 0)
            if (const TRaum* r = plan.room(g->Raeume[1]))
                room = r->Kuerzel.view();
        lines.push_back(baseLine("00F", s->Kuerzel.view(), s->Langname.view(), s->Planname.view(), false, room));
    }
}

void WriteGpnTeacherLine(const tdaten2& plan, std::size_t index, std::vector<std::string>& lines)
{
    if (const TLehrer* t = plan.teacher(index))
        lines.push_back(baseLine("00L", t->Kuerzel.view(), t->Name.view(), t->Planname.view(), false));
}

void WriteGpnClassLine(const tdaten2& plan, std::size_t index, std::vector<std::string>& lines)
{
    if (const tkla2* k = plan.schoolClass(index))
        lines.push_back(baseLine("00K", k->Kuerzel.view(), k->Langname.view(), k->Planname.view(), true));
}

void WriteGpnRoomLine(const tdaten2& plan, std::size_t index, std::vector<std::string>& lines)
{
    if (const TRaum* r = plan.room(index))
        lines.push_back(baseLine("00R", r->Kuerzel.view(), r->Langname.view(), r->Planname.view(), true));
}

// Gathers the ring's subjects, classes and teachers in the order they are first met and writes
// them as name lines. The later lines refer to these lists by place: "Uz" gives class and subject
// positions, and "UZ" gives one room field per teacher. The order of the three lists must
// therefore not change between the steps. A missing lead unit writes nothing.
void WriteGpnLessonLines(const tdaten2& plan, std::size_t leadUnit, std::size_t lessonNumber, std::vector<std::string>& lines)
{
    const TEinheit* lead = plan.unit(leadUnit);
    if (!lead)
        return;
    lines.push_back("0U ," + std::to_string(lessonNumber) + ",");
    // Each number takes two columns, left-aligned: 4 weekly hours, doubles 1 to 2 and block size 0
    // give "UN4 1 2 0 4 " and 26 blanks. The weekly hours stand at both ends.
    lines.push_back("UN" + PadIntRight(lead->Wochenstunden, 2) + PadIntRight(lead->MinDoppelstunden, 2) +
                    PadIntRight(lead->MaxDoppelstunden, 2) + PadIntRight(lead->Blockgroesse, 2) +
                    PadIntRight(lead->Wochenstunden, 2) + MakeBlanks(26));
    std::vector<std::uint16_t> ring, subjects, teachers, classes;
    slots::forEachRingUnit(plan, leadUnit, [&](std::size_t w, const TEinheit& e) {
        ring.push_back(static_cast<std::uint16_t>(w));
        if (subjects.size() < kGpnListMax && !positionIn(subjects, e.Fach))
            subjects.push_back(e.Fach);
        if (teachers.size() < kGpnListMax && !positionIn(teachers, e.Lehrer))
            teachers.push_back(e.Lehrer);
        if (classes.size() < kGpnListMax && !positionIn(classes, e.Klasse))
            classes.push_back(e.Klasse);
        return true;
    });
    // A number without an entity still gets its empty field, so that the positions used in the
    // "Uz" lines stay right. Subjects M and D give "Uf ,,M,,D,".
    const auto names = [&](const char* tag, const std::vector<std::uint16_t>& list, auto name) {
        std::string line = std::string(tag) + " ,";
        for (const std::uint16_t n : list)
            line += "," + name(n) + ",";
        lines.push_back(line);
    };
    names("Uf", subjects, [&](std::uint16_t n) { return plan.subject(n) ? std::string(plan.subject(n)->Kuerzel.view()) : std::string(); });
    names("Uk", classes, [&](std::uint16_t n) { return plan.schoolClass(n) ? std::string(plan.schoolClass(n)->Kuerzel.view()) : std::string(); });
    names("Ul", teachers, [&](std::uint16_t n) { return plan.teacher(n) ? std::string(plan.teacher(n)->Kuerzel.view()) : std::string(); });
    for (std::size_t l = 1; l <= teachers.size(); ++l) {
        const std::uint16_t t = teachers[l - 1];
        // Indexed by class position from 1, like the numbers written; element 0 is unused.
        std::vector<bool> marked(classes.size() + 1, false);
        std::uint16_t subject = 0;
        for (std::size_t c = 1; c <= classes.size(); ++c)
            for (const std::uint16_t w : ring) {
                const TEinheit& e = *plan.unit(w);
                if (e.Lehrer == t && e.Klasse == classes[c - 1]) {
                    marked[c] = true;
                    // Only one subject fits the line: that of the teacher's first unit, in the
                    // order of the class list.
                    if (subject == 0)
                        subject = e.Fach;
                }
            }
        // Looks for a gap in the marked positions. Classes 2, 3 and 4 give first 2, last 4 and no
        // gap; with 1 and 3, last + 1 is 2 when 3 comes, so the run is broken.
        std::size_t first = 0, last = 0;
        bool unbroken = true;
        for (std::size_t c = 1; c <= classes.size(); ++c)
            if (marked[c]) {
                if (first == 0)
                    first = c;
                else if (last + 1 != c)
                    unbroken = false;
                last = c;
            }
        std::string line = "Uz" + PadIntRight(static_cast<long long>(l), 2);
        line += unbroken && first != 0 ? PadIntRight(static_cast<long long>(first), 2) + PadIntRight(static_cast<long long>(last), 2)
                                       : MakeBlanks(4);
        line += PadIntRight(static_cast<long long>(positionIn(subjects, subject)), 2) + MakeBlanks(2) + " " +
                PadIntRight(lead->Schuelerzahl, 4) + "n";
        // A broken run leaves the range columns blank and lists its positions after the commas
        // instead, so classes 1 and 3 end the line with ",1,3".
        if (!(unbroken && first != 0)) {
            line += ",,,,,,,";
            for (std::size_t c = 1; c <= classes.size(); ++c)
                if (marked[c])
                    line += "," + std::to_string(c);
        }
        lines.push_back(line);
    }
    for (std::size_t s = 1; s <= plan.SlotZahl; ++s) {
        // The lead's teacher alone decides whether the lesson lies in a slot; the entry may belong
        // to another unit of the same coupling.
        const int entry = slots::teacherEntryValue(plan, lead->Lehrer, s);
        if (entry <= 0 || !slots::sameCoupling(plan, static_cast<std::size_t>(entry), leadUnit))
            continue;
        std::string line = std::string("UZ") + (IsUnitFixedAtSlot(plan, leadUnit, s) ? "1" : " ");
        line += " ," + std::to_string(slots::dayOfSlot(plan, s)) + "/" + std::to_string(slots::periodOfSlot(plan, s)) + ",";
        // A teacher without a room keeps an empty field, so the fields stay in step with the "Ul"
        // line.
        for (const std::uint16_t t : teachers) {
            line += ",";
            const int room = GetTeacherRoom(plan, t, s, 1);
            if (const TRaum* r = room > 0 ? plan.room(static_cast<std::size_t>(room)) : nullptr)
                line += r->Kuerzel.view();
        }
        lines.push_back(line);
    }
}

void UntisGpnWrite(const tdaten2& plan, std::vector<std::string>& lines)
{
    for (std::size_t i = 1; i <= plan.FaecherZahl; ++i)
        WriteGpnSubjectLine(plan, i, lines);
    for (std::size_t i = 1; i <= plan.KlassenZahl; ++i)
        WriteGpnClassLine(plan, i, lines);
    for (std::size_t i = 1; i <= plan.LehrerZahl; ++i)
        WriteGpnTeacherLine(plan, i, lines);
    for (std::size_t i = 1; i <= plan.RaeumeZahl; ++i)
        WriteGpnRoomLine(plan, i, lines);
    // The index is both lead unit and lesson number, so a missing unit leaves a gap in the
    // numbering.
    for (std::size_t i = 1; i <= plan.LeiteinheitenZahl; ++i)
        WriteGpnLessonLines(plan, i, i, lines);
}

namespace {

std::string twoDigits(int value)
{
    const int v = std::clamp(value, 0, 99);
    return std::string(1, static_cast<char>('0' + v / 10)) + static_cast<char>('0' + v % 10);
}

std::string gpnHhmm(int minutes)
{
    // Minutes count from midnight: 475 gives "0755", and values outside the day become "0000" or
    // "2359".
    const int m = std::clamp(minutes, 0, 24 * 60 - 1);
    return twoDigits(m / 60) + twoDigits(m % 60);
}

bool isGpnTimeGridLine(const std::string& line)
{
    // Covers just the records GpnTimeGridLines can write, days 1 to 6 and the times; other "AA"
    // records do not match.
    return line.starts_with("AA51") || (line.size() >= 4 && line.starts_with("AA1") && line[3] >= '1' && line[3] <= '6');
}

} // namespace

std::vector<std::string> GpnTimeGridLines(const tdaten2& plan)
{
    std::vector<std::string> lines;
    const int periods = std::min<int>(plan.StundenProTag, 24);
    for (int d = 1; d <= std::min<int>(plan.TageZahl, 6); ++d) {
        const auto& kinds = plan.Stundenart[static_cast<std::size_t>(d)];
        // Last morning, first afternoon and last afternoon period; 0 means none and is written
        // "00". With periods 1 to 6 morning, 7 lunch break and 8 to 9 afternoon, day 1 becomes
        // "AA11   06 0809".
        int a = 0, b = 0, c = 0;
        for (int p = 1; p <= periods; ++p) {
            const std::uint8_t k = kinds[static_cast<std::size_t>(p)];
            if (k == kStundenartUnbenutzt)
                continue;
            if ((k & 3) == 1 && b == 0)
                a = p;
            else if ((k & 3) == 2 && k != kStundenartNachmittagMP) {
                if (b == 0)
                    b = p;
                c = p;
            }
        }
        // Afternoons of lunch-break periods only: they count as the afternoon.
        if (b == 0)
            for (int p = a + 1; p <= periods; ++p)
                if ((kinds[static_cast<std::size_t>(p)] & 3) == 2 && kinds[static_cast<std::size_t>(p)] != kStundenartUnbenutzt) {
                    if (b == 0)
                        b = p;
                    c = p;
                }
        lines.push_back("AA1" + std::to_string(d) + MakeBlanks(3) + twoDigits(a) + " " + twoDigits(b) + twoDigits(c));
    }
    if (lines.empty())
        return lines;
    std::string times = "AA51";
    for (int p = 1; p <= periods; ++p)
        times += gpnHhmm(plan.Stunden[static_cast<std::size_t>(p)].Beginn) + " " + gpnHhmm(plan.Stunden[static_cast<std::size_t>(p)].Ende) + " ";
    lines.push_back(times);
    return lines;
}

void PutGpnTimeGrid(const tdaten2& plan, std::vector<std::string>& preamble)
{
    std::vector<std::string> grid = GpnTimeGridLines(plan);
    if (grid.empty())
        return;
    // Old records go before the new ones are inserted, since the test would match the new ones as
    // well.
    std::erase_if(preamble, isGpnTimeGridLine);
    preamble.insert(preamble.begin(), grid.begin(), grid.end());
}

} // namespace korva::exchange
