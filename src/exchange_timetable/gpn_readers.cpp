// The GPN readers: time grid, base data with their sub-records and time wishes, supervision
// places, and the subject-room groups built from the subjects' and rooms' key entries.

#include "exchange_timetable/untis_import.h"

#include "exchange_admin/exchange_encoding.h"

#include "placement/plan_removal.h"
#include "plandata/entity_kinds.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/program_settings.h"
#include "plandata/record_defaults.h"
#include "plandata/settings_helpers.h"
#include "plandata/slot_access.h"
#include "plandata/tdaten2.h"
#include "plandata/time_wishes.h"
#include "plandata/week_grid.h"

#include <algorithm>

namespace korva::exchange {

namespace {

// Reads the lines of a GPN export into the plan, one kind of record per method. A base record is a
// line starting with "00" and a letter; its sub-records follow until the next line that starts
// with 0. The time grid has to come first, because wishes and free days are read by its days and
// periods. Teachers come before classes, which look up their class teacher, and the room groups
// come after rooms and subjects. The methods share the lines, the plan and the name lists; a false
// result ends the reading of that kind.
std::string_view gpnCut(std::string_view s, std::size_t n) { return s.substr(0, std::min(n, s.size())); }

// The number at 1-based positions pos..pos+len-1 of the text, blanks trimmed.
int numberAt(std::string_view text, std::size_t pos, std::size_t len, int def)
{
    // A position behind the end gives the default; without this test substr would throw for a
    // short line. A number that is only partly inside the line is read from what is there.
    if (pos < 1 || pos > text.size())
        return def;
    return ParseUntisInt(text.substr(pos - 1, len), def);
}

// Positions count from 1. Behind the end the result is a zero character, so short wish strings can
// be read without checking their length.
char charAt(std::string_view text, std::size_t pos) { return pos >= 1 && pos <= text.size() ? text[pos - 1] : '\0'; }

const std::string& field(const std::vector<std::string>& f, std::size_t n)
{
    // The empty string is static so that the returned reference stays valid for a missing field. A
    // reference to a present field lives only as long as the vector passed in.
    static const std::string empty;
    return n >= 1 && n <= f.size() ? f[n - 1] : empty;
}

// Sub-records such as "ZA" or "RA" start with a letter and empty lines do not end a record either,
// so only the next line with a leading 0 does.
bool isBaseRecordEnd(const std::string& line) { return !line.empty() && line.front() == '0'; }

// Lines that are no UTF-8 read as empty; a teacher or lesson record among them would be
// missing from the plan without a word.
void reportUndecodableGpnLines(UntisImport& import, std::string_view bytes, const std::string& fileName)
{
    // Only the numbers of the failed lines are wanted here, so the decoded text is dropped. All of
    // them go into one error line, and the import goes on.
    std::vector<std::size_t> undecodable;
    (void)DecodeLines(bytes, TextEncoding::Utf8, undecodable);
    if (undecodable.empty())
        return;
    import.addLine(kUntisError, 0, 0,
                   UndecodableLinesMessage(SettingsTextFromPath(std::filesystem::path(fileName).filename()), undecodable,
                                           TextEncoding::Utf8) +
                       " Lesen Sie die Datei ohne die Option UTF-8 ein.");
}

// A short name with a control character is refused like an invalid one: it would reach the
// plan file and the grids unseen.
bool refusedGpnShortName(UntisImport& import, std::size_t lineIndex, std::string_view name, const char* what)
{
    // An empty text means that there is no problem. Otherwise the line is reported and true is
    // returned, upon which the callers stop reading their kind of record.
    const std::string problem = ControlCharacterProblem(name, what);
    if (problem.empty())
        return false;
    import.addLine(kUntisError, lineIndex, 0, problem);
    return true;
}

} // namespace

// Takes the days and their kinds of periods from the lines AA11 to AA16, the clock times from
// AA51, and derives the breaks from those times. Missing lines are no error: the method returns
// true in any case.
bool UntisImport::readGpnTimeGrid()
{
    // The first step of a GPN import: the place to say which lines the UTF-8 option lost.
    if (m_utf8 && !m_fileName.empty())
        if (const auto bytes = loadBytes(std::filesystem::path(m_fileName)))
            reportUndecodableGpnLines(*this, *bytes, m_fileName);
    tdaten2& plan = *m_plan;
    // The default week supplies the values for whatever the file leaves out. The counts are then
    // set to 0, so that only days found in the file raise them.
    SetDefaultWeek(plan);
    plan.TageZahl = 0;
    plan.StundenProTag = 0;
    int lastA = 0, lastB = 0, lastC = 0;
    bool any = false;
    for (int d = 1; d <= 6; ++d) {
        const std::string tag = "AA1" + std::to_string(d);
        const int at = findLine(tag, 0);
        if (at < 0)
            continue;
        any = true;
        // The day count is the highest day found, not the number of lines: with AA11 and AA13
        // alone it is 3.
        plan.TageZahl = static_cast<std::uint16_t>(std::max<int>(plan.TageZahl, d));
        plan.Tage[d].Kuerzel = gpnCut(GetWeekdayAbbreviation(static_cast<std::uint8_t>(d)), 7);
        const std::string& line = m_lines[static_cast<std::size_t>(at)];
        // a is the last morning period, b the first and c the last afternoon period. All three are
        // held within 0..24, the range of periods that the loops below write.
        const int a = std::clamp(numberAt(line, 8, 2, 0), 0, 24);
        const int b = std::clamp(numberAt(line, 11, 2, 0), 0, 24);
        const int c = std::clamp(numberAt(line, 13, 2, 0), 0, 24);
        auto& kinds = plan.Stundenart[d];
        for (int p = 1; p <= a; ++p)
            kinds[p] = kStundenartVormittag;
        // Fills the gap between morning and afternoon. With a = 6, b = 8 and c = 10 it marks 7 and
        // 8, then the afternoon loop takes 8 to 10, so only 7 stays a midday period and 11 to 24
        // are unused.
        if (b > a + 1)
            for (int p = a + 1; p <= b; ++p)
                kinds[p] = kStundenartNachmittagMP;
        if (b > 0 && c > 0) {
            for (int p = b; p <= c; ++p)
                kinds[p] = kStundenartNachmittag;
            for (int p = c + 1; p <= 24; ++p)
                kinds[p] = kStundenartUnbenutzt;
        } else {
            // Without a complete afternoon everything after the morning is unused, including
            // periods the gap loop has just marked.
            for (int p = a + 1; p <= 24; ++p)
                kinds[p] = kStundenartUnbenutzt;
        }
        lastA = a;
        lastB = b;
        lastC = c;
    }
    plan.StundenProTag = any ? static_cast<std::uint16_t>(std::max({lastA, lastB, lastC})) : 0;
    // Days beyond the last one found would otherwise keep the kinds of the default week.
    for (int d = plan.TageZahl + 1; d <= 6; ++d)
        for (int p = 1; p <= 24; ++p)
            plan.Stundenart[d][p] = kStundenartUnbenutzt;
    for (int p = 1; p <= 24; ++p) {
        plan.Stunden[p].Kuerzel = std::to_string(p);
        plan.Stunden[p].Name = std::to_string(p);
    }
    // If the line is missing, the times of the default week remain and the breaks are worked out
    // from them.
    if (const int at = findLine("AA51", 0); at >= 0) {
        const std::string& line = m_lines[static_cast<std::size_t>(at)];
        for (int p = 1; p <= plan.StundenProTag; ++p) {
            // Each period takes ten characters: the first starts at column 5 and ends at column
            // 10, the second has columns 15 and 20. Hours and minutes are two digits each.
            const std::size_t base = 10u * static_cast<std::size_t>(p - 1);
            const int sh = numberAt(line, base + 5, 2, 0), sm = numberAt(line, base + 7, 2, 0);
            const int eh = numberAt(line, base + 10, 2, 0), em = numberAt(line, base + 12, 2, 0);
            // Times are minutes after midnight, so 0800 becomes 480, with 1440 as the upper limit.
            int start = std::clamp(sh * 60 + sm, 0, 24 * 60);
            const int end = std::clamp(eh * 60 + em, 0, 24 * 60);
            // A period must not end before it begins: a start of 480 with an unreadable end of 0
            // is stored as 0 to 0.
            if (start > end)
                start = end;
            plan.Stunden[p].Beginn = static_cast<std::uint16_t>(start);
            plan.Stunden[p].Ende = static_cast<std::uint16_t>(end);
        }
    }
    std::uint32_t mask = 0;
    for (int p = 1; p < plan.StundenProTag; ++p) {
        // Calculated as a signed number, so overlapping periods give a negative gap and no break.
        // An end at 565 and a next start at 585 leave 20 minutes and set the bit of the earlier
        // period; 45 minutes or more count as no break.
        const int gap = plan.Stunden[p + 1].Beginn - plan.Stunden[p].Ende;
        if (gap > 0 && gap < 45)
            mask |= 1u << p;
    }
    // The file has one row of times for all days, so every day gets the same breaks.
    for (int d = 1; d <= plan.TageZahl; ++d)
        plan.Tage[d].Pausen = mask;
    // Comes after the kinds of periods and the day and period counts are settled. applyWish later
    // finds its slots by day and period.
    RenumberSlots(plan);
    return true;
}

// Enters one wish for a teacher (kind 2), a class (kind 1) or a room (kind 3). Days and periods
// outside the grid are dropped without a message, since a wish string need not match the grid.
void UntisImport::applyWish(int kind, std::uint16_t index, int day, int period, int value)
{
    tdaten2& plan = *m_plan;
    if (day < 1 || day > plan.TageZahl || period < 1 || period > plan.StundenProTag)
        return;
    const std::size_t s = slots::slotOf(plan, static_cast<std::size_t>(day), period);
    if (s == 0)
        return;
    // -3 is a lock, not a graded wish. For teachers and classes it is written into their timetable
    // as a blocked entry, for the remaining kind it is set as a special entry.
    if (value == -3) {
        if (kind == 2) {
            if (std::int16_t* e = slots::teacherEntry(plan, index, s))
                *e = kEintragBlockiert;
        } else if (kind == 1) {
            if (std::int16_t* e = slots::classEntry(plan, index, s))
                *e = kEintragBlockiert;
        } else {
            (void)SetSpecialEntry(plan, static_cast<std::uint8_t>(s), 3, false, -1, index);
        }
        return;
    }
    // This call takes the period before the day, the reverse of applyWish's own parameters.
    SetTimeWish(plan, kind, index, static_cast<std::size_t>(period), static_cast<std::size_t>(day),
                ConvertUntisWish(value));
}

// "ZA" and "ZT" below the base-data record at recordLine, for the entity just appended.
void UntisImport::applyGpnWishes(int kind, std::uint16_t index, std::size_t recordLine)
{
    tdaten2& plan = *m_plan;
    // Starts on the line below the record and stops at the next base record, so the wishes of the
    // following entity are not picked up.
    for (std::size_t i = recordLine + 1; i < m_lines.size() && !isBaseRecordEnd(m_lines[i]); ++i) {
        const std::string& line = m_lines[i];
        if (line.starts_with("ZA")) {
            const auto f = UntisLineFields(line);
            const std::string& week = field(f, 2);
            // The string runs through the week day by day: with 10 periods a day, period 3 of day
            // 2 is character 13. A wrong period count would therefore shift every wish after the
            // first day.
            for (int d = 1; d <= plan.TageZahl; ++d)
                for (int p = 1; p <= plan.StundenProTag; ++p)
                    applyWish(kind, index, d, p,
                              UntisWishDigit(charAt(week, static_cast<std::size_t>(plan.StundenProTag * (d - 1) + p))));
        } else if (line.starts_with("ZT")) {
            const auto f = UntisLineFields(line);
            // Only teachers have free days. They are one digit at column 5 of the first field,
            // limited to 0..6.
            if (kind == 2)
                if (TLehrer* t = plan.teacher(index))
                    t->FreieTage = static_cast<std::uint8_t>(std::clamp(numberAt(field(f, 1), 5, 1, 0), 0, 6));
            // Day 1 is in the second field, day 2 in the third. A day whose field is missing reads
            // as an empty text.
            for (int d = 1; d <= plan.TageZahl && static_cast<std::size_t>(d) <= f.size(); ++d) {
                const std::string& t = field(f, static_cast<std::size_t>(d) + 1);
                const int whole = UntisWishDigit(charAt(t, 3));
                const int morningEnd = plan.Tage[d].Vormittagsende;
                // The third character stands for the whole day and, when set, outweighs the two
                // half days.
                if (whole != 0) {
                    for (int p = 1; p <= plan.StundenProTag; ++p)
                        applyWish(kind, index, d, p, whole);
                    continue;
                }
                // The first character covers the periods up to the end of the morning, the second
                // those after it: with an end of 6, period 6 takes the first and period 7 the
                // second.
                const int morning = UntisWishDigit(charAt(t, 1)), afternoon = UntisWishDigit(charAt(t, 2));
                for (int p = 1; p <= plan.StundenProTag; ++p)
                    applyWish(kind, index, d, p, p <= morningEnd ? morning : afternoon);
            }
        }
    }
}

namespace {

struct GpnKindTexts {
    const char* tag;
    const char* invalid;
    const char* duplicate;
    const char* full;
};

} // namespace

// Reads each "00R" record with its seats and wishes. It stops at the first record that cannot be
// taken over; the rooms read before it stay in the plan.
bool UntisImport::readGpnRooms()
{
    tdaten2& plan = *m_plan;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        if (!m_lines[i].starts_with("00R"))
            continue;
        const auto f = UntisLineFields(m_lines[i]);
        const std::string& name = field(f, 2);
        if (f.size() < 2 || name.empty()) {
            addLine(kUntisError, i, 0, UntisMissingNameText(kUntisRoomWords, name));
            return false;
        }
        if (refusedGpnShortName(*this, i, name, "Raumk\xFCrzel"))
            return false;
        std::string shortName(gpnCut(name, 5));
        // Short names are compared after the cut, so "Physik1" and "Physik2" both become "Physi",
        // and the second one needs a replacement. The plan name still keeps seven characters of
        // the original.
        if (rooms.find(shortName) != 0) {
            const std::string r = makeRoomReplacement(name);
            addLine(kUntisWarning, i, 0, UntisDuplicateText(kUntisRoomWords, name, r));
            if (!r.empty())
                shortName = r;
        }
        // The count is tested before AddRoom, so a full table adds nothing; a failed AddRoom ends
        // in the same message.
        if (plan.RaeumeZahl >= kMaxRaeume || !AddRoom(plan, shortName)) {
            addLine(kUntisError, i, 0, UntisTableFullText(kUntisRoomWords, name));
            return false;
        }
        const std::uint16_t n = plan.RaeumeZahl;
        // The new room is the last one, hence the count as its number. The defaults are set before
        // the fields of the file, which they could otherwise overwrite.
        InitRoom(plan, n);
        TRaum& r = *plan.room(n);
        r.Kuerzel = shortName;
        r.Planname = gpnCut(name, 7);
        r.Langname = gpnCut(field(f, 3), 30);
        // The fourth field is kept with the name because readSubjectRoomGroups follows it from
        // room to room.
        rooms.add(shortName, n, name, field(f, 4));
        // The number of seats is at columns 3 to 6 of the "RA" line; 33 is used when it is missing
        // or unreadable there.
        for (std::size_t j = i + 1; j < m_lines.size() && !isBaseRecordEnd(m_lines[j]); ++j)
            if (m_lines[j].starts_with("RA"))
                r.Platzzahl = static_cast<std::uint16_t>(std::clamp(numberAt(m_lines[j], 3, 4, 33), 0, 65535));
        applyGpnWishes(3, n, i);
    }
    return true;
}

// Reads each "00F" record. No wishes or sub-records are read for subjects; their fourth field
// names the room from which readSubjectRoomGroups starts.
bool UntisImport::readGpnSubjects()
{
    tdaten2& plan = *m_plan;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        if (!m_lines[i].starts_with("00F"))
            continue;
        const auto f = UntisLineFields(m_lines[i]);
        const std::string& name = field(f, 2);
        if (f.size() < 2 || name.empty()) {
            addLine(kUntisError, i, 0, UntisMissingNameText(kUntisSubjectWords, name));
            return false;
        }
        if (refusedGpnShortName(*this, i, name, "Fachk\xFCrzel"))
            return false;
        std::string shortName(gpnCut(name, 5));
        if (subjects.find(shortName) != 0) {
            const std::string r = makeSubjectReplacement(name);
            addLine(kUntisWarning, i, 0, UntisDuplicateText(kUntisSubjectWords, name, r, "F\xE4" "cherk\xFC" "rzel"));
            if (!r.empty())
                shortName = r;
        }
        if (plan.FaecherZahl >= kMaxFaecher || !AddSubject(plan, shortName)) {
            addLine(kUntisError, i, 0, UntisTableFullText(kUntisSubjectWords, name));
            return false;
        }
        const std::uint16_t n = plan.FaecherZahl;
        InitSubject(plan, n);
        TFach& s = *plan.subject(n);
        s.Kuerzel = shortName;
        s.Planname = gpnCut(name, 7);
        s.Langname = gpnCut(field(f, 3), 30);
        // The H in field 12 counts only on lines with at least 15 fields; a shorter line makes an
        // ordinary subject.
        const bool main = f.size() >= 15 && field(f, 12).find('H') != std::string::npos;
        // The new bits are added to the defaults from InitSubject: 3 for a main subject, 2 for the
        // others.
        s.Fachflags = static_cast<std::uint16_t>(s.Fachflags | (main ? 3 : 2));
        subjects.add(shortName, n, name, field(f, 4));
    }
    return true;
}

// Reads each "00L" record, then its first name and free days, and the wishes last. The time grid
// must be complete, because the period count decides whether an "LK" line applies.
bool UntisImport::readGpnTeachers()
{
    tdaten2& plan = *m_plan;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        if (!m_lines[i].starts_with("00L"))
            continue;
        const auto f = UntisLineFields(m_lines[i]);
        const std::string& name = field(f, 2);
        if (f.size() < 2 || name.empty()) {
            addLine(kUntisError, i, 0, UntisMissingNameText(kUntisTeacherWords, name));
            return false;
        }
        if (refusedGpnShortName(*this, i, name, "Lehrerk\xFCrzel"))
            return false;
        std::string shortName(gpnCut(name, 5));
        if (teachers.find(shortName) != 0) {
            const std::string r = makeTeacherReplacement(name);
            addLine(kUntisWarning, i, 0, UntisDuplicateText(kUntisTeacherWords, name, r));
            if (!r.empty())
                shortName = r;
        }
        if (plan.LehrerZahl >= kMaxLehrer || !AddTeacher(plan, shortName)) {
            addLine(kUntisError, i, 0, UntisTableFullText(kUntisTeacherWords, name));
            return false;
        }
        const std::uint16_t n = plan.LehrerZahl;
        InitTeacher(plan, n);
        TLehrer& t = *plan.teacher(n);
        t.Kuerzel = shortName;
        t.Planname = gpnCut(name, 7);
        t.Name = gpnCut(field(f, 3), 40);
        teachers.add(shortName, n, name);
        // The tags differ in upper and lower case: "Le" holds the first name, "LK" a rule with a
        // range of periods.
        for (std::size_t j = i + 1; j < m_lines.size() && !isBaseRecordEnd(m_lines[j]); ++j) {
            const std::string& sub = m_lines[j];
            if (sub.starts_with("Le")) {
                const auto g = UntisLineFields(sub);
                if (g.size() >= 6)
                    t.Vorname = gpnCut(field(g, 6), 40);
            } else if (sub.starts_with("LK")) {
                // The number counts as free days only if the rule spans the whole day, from period
                // 1 to the last one. With 10 periods a day, a rule for 1 to 6 is passed over.
                if (numberAt(sub, 11, 2, 0) == 1 && numberAt(sub, 13, 2, 0) == plan.StundenProTag)
                    t.FreieTage = static_cast<std::uint8_t>(std::clamp(numberAt(sub, 15, 2, 0), 0, 6));
            }
        }
        // Runs after the sub-records, so free days given in a "ZT" line replace those from an "LK"
        // line.
        applyGpnWishes(2, n, i);
    }
    return true;
}

// Reads each "00K" record. Unlike the other kinds, a class without a short name is not refused but
// gets a replacement; reading ends only when none can be found.
bool UntisImport::readGpnClasses()
{
    tdaten2& plan = *m_plan;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        if (!m_lines[i].starts_with("00K"))
            continue;
        const auto f = UntisLineFields(m_lines[i]);
        const std::string& name = field(f, 2);
        if (refusedGpnShortName(*this, i, name, "Klassenk\xFCrzel"))
            return false;
        std::string shortName(gpnCut(name, 5));
        if (name.empty()) {
            const std::string r = makeClassReplacement(name);
            if (r.empty()) {
                addLine(kUntisError, i, 0,
                        "Fehlendes Klassenk\xFCrzel Ersatz gescheitert! " + UntisMissingNameText(kUntisClassWords, name));
                return false;
            }
            addLine(kUntisWarning, i, 0,
                    "Fehlendes Klassenk\xFCrzel wird erg\xE4nzt durch " + r + ". Der Klasseneintrag hat kein Klassenk\xFCrzel; "
                    "die Klasse wird als " + r + " \xFC" "bernommen. In UNTIS "
                    "der Klasse ein K\xFCrzel geben oder " + r + " nach dem Einlesen in den Stammdaten umbenennen.");
            // From here on the replacement is used like a name from the file. It also becomes the
            // plan name below, because the record's own name is empty.
            shortName = r;
        } else if (classes.find(shortName) != 0) {
            // Without a free replacement the reading stops here, so two classes do not end up with
            // the same short name.
            const std::string r = makeClassReplacement(name);
            if (r.empty()) {
                addLine(kUntisError, i, 0,
                        "Doppeltes Klassenk\xFCrzel " + name + ". Das Klassenk\xFCrzel ist schon vergeben, und es ist kein "
                        "Ersatzk\xFCrzel frei. Das "
                        "Einlesen endet hier; die Klassenk\xFCrzel in UNTIS verschieden machen und neu exportieren.");
                return false;
            }
            addLine(kUntisWarning, i, 0, UntisDuplicateText(kUntisClassWords, name, r));
            shortName = r;
        }
        if (plan.KlassenZahl >= kMaxKlassen || !AddClass(plan, shortName)) {
            addLine(kUntisError, i, 0, UntisTableFullText(kUntisClassWords, name));
            return false;
        }
        const std::uint16_t n = plan.KlassenZahl;
        InitClass(plan, n);
        tkla2& k = *plan.schoolClass(n);
        k.Kuerzel = shortName;
        k.Planname = name.empty() ? std::string_view(shortName) : gpnCut(name, 7);
        k.Langname = gpnCut(field(f, 3), 30);
        // The timetable is emptied before applyGpnWishes, which writes blocked entries into it;
        // clearing it later would remove them.
        std::fill(k.Plan.begin(), k.Plan.end(), std::int16_t{0});
        k.ASVName = shortName;
        classes.add(shortName, n, name, field(f, 4));
        for (std::size_t j = i + 1; j < m_lines.size() && !isBaseRecordEnd(m_lines[j]); ++j) {
            const std::string& sub = m_lines[j];
            // "KL" and "Kl" are two different records: the first has pupil numbers and grade, the
            // second the class teacher.
            if (sub.starts_with("KL")) {
                // Three digits each for boys and girls; an unreadable number counts as 15, so a
                // line without either gives a class of 30.
                k.SchuelerzahlMaennlich = static_cast<std::uint16_t>(std::clamp(numberAt(sub, 3, 3, 15), 0, 999));
                k.SchuelerzahlWeiblich = static_cast<std::uint16_t>(std::clamp(numberAt(sub, 6, 3, 15), 0, 999));
                k.Schuelerzahl = static_cast<std::uint16_t>(k.SchuelerzahlMaennlich + k.SchuelerzahlWeiblich);
                k.Jahrgangsstufe = static_cast<std::uint16_t>(std::clamp(numberAt(sub, 14, 2, 0), 0, 99));
                // A grade of 0 means that the file names none. It is then worked out from the
                // class name, and if that fails too, a note is written and the class is kept.
                if (k.Jahrgangsstufe == 0)
                    k.Jahrgangsstufe = GetGradeFromClassName(plan, n);
                if (k.Jahrgangsstufe == 0)
                    addLine(kUntisNote, j, 0, UntisNoGradeText(shortName));
            } else if (sub.starts_with("Kl")) {
                const auto g = UntisLineFields(sub);
                if (g.size() >= 6)
                    k.Klassenleiter = findTeacher(gpnCut(field(g, 6), 5));
            }
        }
        applyGpnWishes(1, n, i);
    }
    return true;
}

// Reads each "00H" record as a supervision place. Problems are warnings here, yet they still end
// the reading of these records; the places made so far remain.
bool UntisImport::readGpnSupervisionPlaces()
{
    tdaten2& plan = *m_plan;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        if (!m_lines[i].starts_with("00H"))
            continue;
        const auto f = UntisLineFields(m_lines[i]);
        // Field 2 follows the line's words; an empty one adds no blank before the full stop.
        const auto withField2 = [&](std::string words) {
            return field(f, 2).empty() ? words : words + " " + field(f, 2);
        };
        std::string name;
        // The long name in field 3 is preferred and field 2 steps in when it is empty; either is
        // cut to 20 characters.
        if (f.size() >= 3 && !field(f, 3).empty())
            name = gpnCut(field(f, 3), 20);
        else if (f.size() >= 2 && !field(f, 2).empty())
            name = gpnCut(field(f, 2), 20);
        else {
            addLine(kUntisWarning, i, 0,
                    withField2(" Ung\xFCltiger Aufsichtsort (Gang)")
                        + ". Der Gang hat weder K\xFCrzel noch Namen; das Einlesen der Aufsichtsorte endet hier. In UNTIS dem "
                          "Gang einen Namen geben oder im Importfenster die Aufsichten aus dem bisherigen Plan \xFC" "bernehmen.");
            return false;
        }
        const std::size_t n = std::size_t{plan.AufsichtsorteZahl} + 1;
        if (plan.AufsichtsorteZahl >= kMaxAufsichtsorte || !AllocSupervisionPlace(plan, n)) {
            addLine(kUntisWarning, i, 0,
                    withField2(" Kein weiterer Aufsichtsort m\xF6glich") + ". F\xFCr den Aufsichtsort " + name
                        + " ist kein Platz: der Plan fasst h\xF6" "chstens " + std::to_string(kMaxAufsichtsorte)
                        + " Aufsichtsorte; das Einlesen der Aufsichtsorte endet hier. In UNTIS nicht benutzte G\xE4nge "
                          "l\xF6schen oder die Aufsichten aus dem bisherigen Plan \xFC" "bernehmen.");
            return false;
        }
        // The count is raised only after the place has been allocated, so it does not cover a
        // place that is missing.
        plan.AufsichtsorteZahl = static_cast<std::uint16_t>(n);
        plan.Aufsichtsorte[n]->Name = name;
        plan.Aufsichtsorte[n]->Wert = 0;
    }
    return true;
}

// Builds one group per subject that names a known room: that room first, then the rooms reached by
// following each room's own entry. Subjects without such a room keep no group from here, and two
// subjects naming the same room get a group each.
void UntisImport::readSubjectRoomGroups()
{
    tdaten2& plan = *m_plan;
    for (std::uint16_t i = 1; i <= plan.FaecherZahl; ++i) {
        const std::size_t pos = subjects.positionOf(i);
        if (pos == 0 || subjects.at(pos).extra.empty())
            continue;
        std::vector<std::uint16_t> set, list;
        std::uint16_t r = findRoom(subjects.at(pos).extra);
        if (r == 0)
            continue;
        set.push_back(r);
        list.push_back(r);
        // The chain ends at a room without an entry, at an unknown name or at a room already
        // visited. A chain R1, R2, R3 that leads back to R1 gives exactly these three rooms
        // instead of running on forever.
        for (;;) {
            const std::size_t rp = rooms.positionOf(r);
            if (rp == 0 || rooms.at(rp).extra.empty())
                break;
            const std::uint16_t r2 = findRoom(rooms.at(rp).extra);
            if (r2 == 0 || std::find(set.begin(), set.end(), r2) != set.end())
                break;
            // A group takes at most 16 rooms. The walk still goes on and remembers every room in
            // set, so a circle longer than that is noticed as well.
            if (list.size() < 16)
                list.push_back(r2);
            set.push_back(r2);
            r = r2;
        }
        const std::size_t g = std::size_t{plan.FachraumgruppenZahl} + 1;
        if (plan.FachraumgruppenZahl >= kMaxFachraumgruppen || !AllocSubjectRoomGroup(plan, g)) {
            // Said once for the first subject left without its group, not once per subject.
            addLine(kUntisWarning, 0, 0,
                    "Keine weitere Fachraumgruppe m\xF6glich. Das Fach " + std::string(plan.subject(i)->Kuerzel.view()) + " und die folgenden F\xE4" "cher mit "
                    "Fachraum erhalten keine Fachraumgruppe: es gibt h\xF6" "chstens " + std::to_string(kMaxFachraumgruppen)
                    + " Fachraumgruppen. Nach dem Einlesen die Fachraumgruppen in den Stammdaten zusammenfassen und den "
                    "F\xE4" "chern zuordnen.");
            // Groups made for earlier subjects stay; with the table full, trying the later
            // subjects would only repeat the message.
            return;
        }
        plan.FachraumgruppenZahl = static_cast<std::uint16_t>(g);
        TFachraumgruppe& group = *plan.subjectRoomGroup(g);
        // The rooms are stored from index 1: the count is raised first and then used as the index,
        // so it ends as the number of rooms.
        group.Anzahl = 0;
        for (const std::uint16_t room : list)
            group.Raeume[++group.Anzahl] = room;
        plan.subject(i)->Fachraumgruppe = static_cast<std::uint8_t>(g);
    }
}

} // namespace korva::exchange
