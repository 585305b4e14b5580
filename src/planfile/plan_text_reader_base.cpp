// Readers of the lines before the placed plan: plan header, week, time grids, schools, base
// data, special hours, filters, supervisions, couplings, lesson units, conditions, lists.
#include "planfile/plan_text_format.h"
#include "planfile/plan_text_letters.h"
#include "planfile/plan_text_reader_impl.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_kinds.h"
#include "plandata/groups_schools.h"
#include "plandata/basic_helpers.h"
#include "plandata/lesson_forms.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/record_defaults.h"
#include "plandata/scrambler.h"
#include "plandata/supervision_duties.h"
#include "plandata/time_grid.h"
#include "plandata/time_wishes.h"
#include "plandata/week_grid.h"

#include <algorithm>

namespace korva {

namespace {

// Lengths count bytes. A shorter text comes back whole, and the result is a view into the field,
// so it must be copied into the plan before the line's bytes go away.
std::string_view cut(std::string_view text, std::size_t length) { return text.substr(0, length); }

// An integer field; a text that is no integer (also an empty or missing field) gives `fallback`.
int number(const LineFields& f, int n, int fallback) { return ParseInteger(f[n], fallback); }

// The fallback runs through the same clamp as a value that was read, so a fallback outside the
// range turns into the nearest bound: readUnit passes fallback 0 with low 1, and a unit without
// weekly hours gets 1. The caller must pick bounds that fit T, because the cast itself checks
// nothing.
template <class T>
T clamped(const LineFields& f, int n, int fallback, int low, int high)
{
    return static_cast<T>(ClampInt(number(f, n, fallback), low, high));
}

// The number that follows the letters of a tag; -1 when there is none.
int tagNumber(std::string_view tag, std::size_t letters)
{
    // A tag made of its letters alone has no number. Callers test the result against their own
    // range, so -1 ends in their error branch: with one letter, "X12" gives 12, while "X" and "Xa"
    // give -1.
    if (tag.size() <= letters)
        return -1;
    return ParseInteger(tag.substr(letters), -1);
}

std::uint16_t clockTime(std::string_view text)
{
    // The clamp comes before the cast, so a negative result of the parser becomes 0 instead of
    // wrapping round to a large unsigned time.
    return static_cast<std::uint16_t>(ClampInt(ParseClockTime(text), 0, kMaxClockMinutes));
}

// Upper-casing first makes the test independent of case. VOR is tested before NACH, so a text that
// contains both counts as 0, and a text with neither, even an empty one, gives 1.
std::uint8_t supervisionPosition(std::string_view text)
{
    const std::string upper = UpperCaseGerman(text);
    if (upper.find("VOR") != std::string::npos)
        return 0;
    if (upper.find("NACH") != std::string::npos)
        return 2;
    return 1;
}

std::uint16_t specialHourFlags(std::string_view text)
{
    // The letter list supplies the ordinary flags; H and U are handled apart because they exclude
    // each other here. When both occur, H wins and kSonderU is not added by this branch.
    const std::string upper = UpperCaseGerman(text);
    std::uint16_t flags = ParseFlagLetters(upper, letters::kSpecialHourFlags);
    if (upper.find('H') != std::string::npos)
        flags |= kSonderH;
    else if (upper.find('U') != std::string::npos)
        flags |= kSonderU;
    return flags;
}

} // namespace

// --- plan header, week, time grids, schools ---

void PlanTextReader::readTitles(const LineFields& f)
{
    m_plan.PlanTitel1 = cut(f[3], 80);
    m_plan.PlanTitel2 = cut(f[4], 80);
    m_plan.PlanText = std::string(cut(f[5], 80));
}

// Both flags change how later lines are understood: readRemarks asks m_remarksScrambled for each
// text it stores. The line must therefore be read before the remarks it describes. A value other
// than 1, or none at all, clears the flag.
void PlanTextReader::readScrambleFlags(const LineFields& f)
{
    m_remarksScrambled = TryParseInteger(f[2]) == 1;
    m_pupilNamesScrambled = TryParseInteger(f[3]) == 1;
}

void PlanTextReader::readPlanInfo(const LineFields& f)
{
    m_plan.PlanInfo = cut(f[2], 255);
}

// The day's place comes from the number in the tag and not from the order of the lines. Days count
// from 1. An empty short name is reported, but the rest of the line is still stored.
void PlanTextReader::readDay(const LineFields& f)
{
    const int d = tagNumber(m_tag, 1);
    if (d < 1 || d > static_cast<int>(kMaxTage)) {
        reportLine(" Ung\xFCltige Tagnummer");
        return;
    }
    TTag& day = m_plan.Tage[static_cast<std::size_t>(d)];
    if (f[2].empty())
        reportLine("Leeres Tagk\xFCrzel " + std::string(f[2]) + " wird ignoriert");
    day.Kuerzel = cut(f[2], 7);
    day.Name = cut(f[3], 20);
    const std::string_view kinds = f[4];
    // The loop runs over every possible period, not just over the letters present, so that periods
    // behind the end of the text and those with an unknown letter are set to unused. "VVN" makes
    // periods 1 and 2 morning, period 3 afternoon and the rest unused.
    for (std::size_t per = 1; per <= kMaxStunden; ++per) {
        std::uint8_t kind = kStundenartUnbenutzt;
        if (per <= kinds.size()) {
            switch (kinds[per - 1]) {
            case 'V': kind = kStundenartVormittag; break;
            case 'N': kind = kStundenartNachmittag; break;
            case 'v': kind = kStundenartVormittagMP; break;
            case 'n': kind = kStundenartNachmittagMP; break;
            }
        }
        m_plan.Stundenart[static_cast<std::size_t>(d)][per] = kind;
    }
    day.Pausen = ParseBreakMarks(f[5]);
    // The times of grid 0 are kept as text per day; this method does not decode them.
    m_grid0Times[static_cast<std::size_t>(d)] = std::string(f[6]);
    // The count is the highest day number seen, so lines may come in any order: days 5 and then 2
    // leave it at 5. Later readers use it as the upper bound for days.
    m_plan.TageZahl = std::max<std::uint16_t>(m_plan.TageZahl, static_cast<std::uint16_t>(d));
}

void PlanTextReader::readPeriod(const LineFields& f)
{
    const int n = tagNumber(m_tag, 1);
    if (n < 1 || n > static_cast<int>(kMaxStunden)) {
        reportLine(" Ung\xFCltige Stundennummer");
        return;
    }
    TStunde& period = m_plan.Stunden[static_cast<std::size_t>(n)];
    if (f[2].empty())
        reportLine(" Leeres Stundenk\xFCrzel " + std::string(f[2]) + " unbedingt eingeben!");
    period.Kuerzel = cut(f[2], 7);
    period.Name = cut(f[3], 20);
    period.Beginn = clockTime(f[4]);
    period.Ende = clockTime(f[5]);
    // A period must end after it begins. Otherwise it gets 45 minutes: begin 480 and end 480
    // become 480 to 525, and two times of 0 become 0 to 45. The sum is formed as int and capped
    // before the cast, so it cannot wrap.
    if (period.Beginn >= period.Ende)
        period.Ende = static_cast<std::uint16_t>(std::min(period.Beginn + 45, 0xFFFF));
    m_plan.StundenProTag = std::max<std::uint16_t>(m_plan.StundenProTag, static_cast<std::uint16_t>(n));
}

// Day and grid are one character each, the third and fourth of the tag: a tag ending in "31" after
// its two letters means day 3, grid 1. A tag that is too short gives -1 and is reported. Grid 0 is
// accepted, day 0 is not.
void PlanTextReader::readTimeGridDay(const LineFields& f)
{
    const int d = m_tag.size() > 2 ? m_tag[2] - '0' : -1;
    if (d < 1 || d > static_cast<int>(kMaxTage)) {
        reportLine(" Ung\xFCltige Tagnummer");
        return;
    }
    const int g = m_tag.size() > 3 ? m_tag[3] - '0' : -1;
    if (g < 0 || g > static_cast<int>(kMaxZeitraster)) {
        reportLine(" Ung\xFCltige Zeitrasternummer");
        return;
    }
    // The first line that names a grid creates it, and lines for its other days find it already
    // there. The dereference below relies on this check.
    if (!m_plan.timeGrid(g) && !CreateTimeGrid(m_plan, g)) {
        reportLine(" Zeitraster kann nicht angelegt werden");
        return;
    }
    m_plan.Zeitraster[static_cast<std::size_t>(g)]->Pausen[static_cast<std::size_t>(d)] = ParseBreakMarks(f[2]);
    ApplyTimeGridDayTimes(m_plan, f[3], d, g);
}

void PlanTextReader::readWishTable(const LineFields& f)
{
    // The name is shortened before the search, so two names that agree in their first 7 bytes
    // count as the same table and the second is refused.
    const std::string_view name = cut(f[2], 7);
    if (f.count < 2 || FindEntityByShortName(m_plan, EntityKind::TimeWishTables, name)) {
        reportLine(" Ung\xFCltiges Planrasterk\xFCrzel " + std::string(f[2]));
        return;
    }
    if (m_plan.ZeitwunschtabellenZahl >= kMaxZeitwunschtabellen) {
        reportLine(" Kein weiteres Planraster m\xF6glich");
        return;
    }
    // The table behind the current count is filled first, and the count goes up only once its grid
    // is allocated. A failed allocation thus leaves no counted table without values.
    TZeitwunschtabelle& table = m_plan.Zeitwunschtabellen[m_plan.ZeitwunschtabellenZahl + 1u];
    if (!AllocTimeWishGrid(m_plan, table)) {
        reportLine(" Kein weiteres Planraster m\xF6glich");
        return;
    }
    ++m_plan.ZeitwunschtabellenZahl;
    table.Name = name;
    // Field 3 holds day 1, field 4 day 2 and so on, one character per period. The loop ends at the
    // last field or the last possible day, whichever comes first.
    for (int field = 3; field <= f.count && field - 2 <= static_cast<int>(kMaxTage); ++field) {
        const std::size_t d = static_cast<std::size_t>(field - 2);
        const std::string_view values = f[field];
        for (std::size_t per = 1; per <= std::min(values.size(), kMaxStunden); ++per) {
            // Slot 0 means that the plan has no such day and period. The size test also keeps the
            // write inside this table's own grid.
            const std::size_t slot = m_plan.slotAt(d, per);
            if (!slot || slot >= table.Werte.size())
                continue;
            const char c = values[per - 1];
            table.Werte[slot] = static_cast<std::uint8_t>(c >= '0' && c <= '9' ? c - '0' : 0);
        }
    }
}

void PlanTextReader::readNoon(const LineFields& f)
{
    // A missing or unreadable limit becomes 5.
    m_coreHourLimit = ClampInt(number(f, 2, 5), 0, 255);
    // Noon bounds are period numbers.
    const int noonMax = static_cast<int>(kMaxStunden);
    // An empty bound and an unreadable one differ: an empty field gives 0, while a text that is no
    // integer falls back to 6 here and to 7 for the upper bound. Larger numbers are cut to the
    // last possible period.
    m_plan.MittagspauseMin = f[3].empty() ? 0 : clamped<std::uint16_t>(f, 3, 6, 0, noonMax);
    m_plan.MittagspauseMax = f[4].empty() ? 0 : clamped<std::uint16_t>(f, 4, 7, 0, noonMax);
}

void PlanTextReader::readSchool(const LineFields& f)
{
    const int n = tagNumber(m_tag, 1);
    if (n < 1 || n > static_cast<int>(kMaxSchulen)) {
        reportLine(" Ung\xFCltige Schulnummer");
        return;
    }
    // The entry is cleared before the fields are checked, so a line without a symbol leaves an
    // empty school and does not touch the number of schools.
    ClearSchoolEntry(m_plan, static_cast<std::size_t>(n));
    if (f.count < 2) {
        reportLine(" Kein Schulsymbol");
        return;
    }
    TSchule& school = m_plan.Schulen[static_cast<std::size_t>(n)];
    school.Zeichen = cut(f[2], 1);
    school.Kuerzel = cut(f[3], 7);
    school.Name = cut(f[4], 40);
    school.Nummer = cut(f[5], 6);
    // A number of schools above 0 makes the teacher, room and class readers replace the default
    // school assignment by the symbols in their lines. School lines must therefore come before
    // those.
    m_plan.SchulenZahl = static_cast<std::uint8_t>(n);
}

// --- teachers, rooms, subjects, school types, classes ---

void PlanTextReader::readTeacher(const LineFields& f)
{
    const std::string_view name = cut(f[2], 5);
    if (f.count < 2 || name.empty() || m_teachers.find(name)) {
        reportLine(" Ung\xFCltiges Lehrerk\xFCrzel " + std::string(f[2]));
        return;
    }
    // AddTeacher is asked only while there is capacity. After it succeeds, LehrerZahl is the index
    // of the new teacher, and the code below relies on that.
    if (m_plan.LehrerZahl >= kMaxLehrer || !AddTeacher(m_plan, name)) {
        reportLine(" Keine weitere Lehrkraft m\xF6glich");
        return;
    }
    const std::size_t n = m_plan.LehrerZahl;
    // The name goes into the index at once, because the duplicate check above and the later lines
    // that name a teacher search m_teachers.
    m_teachers.insert(name, static_cast<std::uint16_t>(n));
    TLehrer& t = *m_plan.Lehrer[n];
    // The tests on the field count separate a missing field from an empty one: a missing field
    // keeps the value set by AddTeacher, an empty one overwrites it with an empty text.
    if (f.count >= 3)
        t.Planname = cut(f[3], 7);
    if (f.count >= 4)
        t.Name = cut(f[4], 40);
    if (f.count >= 5)
        t.Vorname = cut(f[5], 40);
    const std::string salutation = UpperCaseGerman(f[6]);
    t.Anrede = salutation == "HERR" ? 2 : salutation == "FRAU" ? 1 : 0;
    t.UPZ = ParseThousandths(f[7]);
    t.Ermaessigungen = ParseThousandths(f[8]);
    t.Anrechnungen = ParseThousandths(f[9]);
    t.EchtesDeputat = ParseThousandths(f[10]);
    t.Arbeitszeitkonto = ParseThousandths(f[11]);
    // The number of slots is the upper limit here, so the lines that build the week must already
    // have been read.
    t.SollStunden = clamped<std::uint16_t>(f, 12, t.SollStunden, 0, m_plan.SlotZahl);
    // The flag fields replace the defaults, so that a flag cleared in the file stays cleared.
    if (f.count >= 13)
        t.Flags = static_cast<std::uint16_t>((t.Flags & ~0x0Eu) | ParseFlagLetters(f[13], letters::kTeacherFlags));
    // Bit 0x01 has a field of its own. The mask 0x0E above leaves it alone, so a line with 13 to
    // 23 fields keeps this bit's default.
    if (f.count >= 24)
        t.Flags = static_cast<std::uint16_t>((t.Flags & ~0x01u) | (f[24].find('N') != std::string_view::npos ? 1u : 0u));
    t.Funktion = ParseTeacherGroupFlags(f[14]);
    t.Lueckengewicht = clamped<std::uint8_t>(f, 15, t.Lueckengewicht, 0, 20);
    t.Doppellueckengewicht = clamped<std::int8_t>(f, 16, t.Doppellueckengewicht, -20, 20);
    // The extra weight is folded into the double-gap weight and then set to 0, so that it is not
    // held twice: 5 with an extra weight of 3 becomes 2. The lowest result is -20 - 20 = -40,
    // which still fits the signed byte. A missing field folds in the default extra weight.
    const int extra = ClampInt(number(f, 17, t.Zusatzgewicht), 0, 20);
    t.Doppellueckengewicht = static_cast<std::int8_t>(t.Doppellueckengewicht - extra);
    t.Zusatzgewicht = 0;
    t.Blockgewicht = clamped<std::uint8_t>(f, 18, t.Blockgewicht, 0, 20);
    t.Verteilungsgewicht = clamped<std::uint8_t>(f, 19, t.Verteilungsgewicht, 0, 20);
    t.Fruehgewicht = clamped<std::int8_t>(f, 20, t.Fruehgewicht, -20, 20);
    t.Spaetgewicht = clamped<std::int8_t>(f, 21, t.Spaetgewicht, -20, 20);
    t.MaxHohlstunden = clamped<std::uint8_t>(f, 22, t.MaxHohlstunden, 0, 50);
    t.MaxAufsichten = clamped<std::uint8_t>(f, 23, t.MaxAufsichten, 0, 10);
    int fixedFreeDays = 0;
    t.FesteFreieTage = 0;
    // Each day's short name is searched for anywhere in the field, so the day lines must have been
    // read before. Days without a short name are skipped, because an empty text is found in every
    // string. Day d sets bit d - 1: days 1 and 3 give 1 + 4 = 5 and a count of 2.
    for (std::size_t d = 1; d <= std::min<std::size_t>(m_plan.TageZahl, kMaxTage); ++d) {
        const std::string_view day = m_plan.Tage[d].Kuerzel;
        if (!day.empty() && f[25].find(day) != std::string_view::npos) {
            t.FesteFreieTage = static_cast<std::uint8_t>(t.FesteFreieTage | (1u << (d - 1)));
            ++fixedFreeDays;
        }
    }
    // The number of free days is never below the number of fixed ones: a field of 1 with two fixed
    // days gives 2.
    t.FreieTage = static_cast<std::uint8_t>(
        std::max(ClampInt(number(f, 26, 0), 0, m_plan.TageZahl), fixedFreeDays));
    t.Farbe = static_cast<std::uint32_t>(number(f, 27, 0));
    // Without schools in the plan the assignment that AddTeacher made stays. With schools it is
    // emptied first, so that only the symbols in the line count.
    if (m_plan.SchulenZahl > 0) {
        t.Schulen = 0;
        ParseSchoolSymbols(m_plan, f[28], EntityKind::Teachers, n);
    }
    t.MaxStundenProTag = clamped<std::uint8_t>(f, 29, 6, 0, 255);
    t.MaxVerfuegungsstunden = clamped<std::uint8_t>(f, 30, 0, 0, 255);
    t.Raumgruppe = clamped<std::uint16_t>(f, 31, 0, 0, kMaxGruppen);
    t.Mehrung = ParseThousandths(f[32]);
    t.Minderung = ParseThousandths(f[33]);
    t.MaxNachmittage = clamped<std::uint8_t>(f, 34, 3, 0, 255);
    // The teacher's room is noted by name and not resolved in this method.
    m_teacherRooms[n] = cut(f[35], 5);
    double target = 0;
    t.SollUsNeu = ParseDecimalComma(f[36], target) ? static_cast<float>(target) : 0.0f;
    // Lines with fewer than 37 fields do not carry the sum, so it is derived from the two values
    // read above: 1500 and 500 give 2000.
    t.AbzugSumme = f.count >= 37 ? ParseThousandths(f[37]) : t.Ermaessigungen + t.Anrechnungen;
}

// Only teachers and classes are meant: any kind other than Teachers is treated as a class. A name
// that is not known is passed over without a message, so the line of its owner must come first.
void PlanTextReader::readRemarks(const LineFields& f, TKLRArt kind)
{
    if (f.count < 3)
        return;
    const std::uint16_t n = findName(kind, f[2]);
    if (!n)
        return;
    // Both text fields go through the same switch, which the scramble line has set for the whole
    // file.
    auto text = [&](std::string_view field) {
        return m_remarksScrambled ? UnscrambleText(0, 1, field) : std::string(field);
    };
    if (kind == EntityKind::Teachers) {
        TLehrer& t = *m_plan.Lehrer[n];
        t.Bemerkung = text(f[3]);
        t.Zusatzinfo = text(f[4]);
    } else {
        tkla2& k = *m_plan.Klassen[n];
        k.Bemerkung = text(f[3]);
        k.Zusatzinfo = text(f[4]);
    }
}

void PlanTextReader::readTeacherInfos(const LineFields& f)
{
    if (f.count < 3)
        return;
    const std::uint16_t n = m_teachers.find(f[2]);
    if (!n)
        return;
    TLehrer& t = *m_plan.Lehrer[n];
    // Fields 3 to 6 fill entries 1 to 4. Entries whose field is missing stay as they were.
    for (int i = 1; i <= 4 && i + 2 <= f.count; ++i) {
        const std::string_view field = f[i + 2];
        TLehrerInfo& info = t.Infos[static_cast<std::size_t>(i)];
        // The first bar separates key and number: "Bus|12" gives key "Bus" and 12. With no bar, or
        // with no integer behind it, the value becomes -100001, so the key survives without a
        // usable number.
        const size_t bar = field.find('|');
        if (bar == std::string_view::npos) {
            info.Schluessel = cut(field, 30);
            info.Wert = -100001;
        } else {
            info.Schluessel = cut(field.substr(0, bar), 30);
            info.Wert = ParseInteger(field.substr(bar + 1), -100001);
        }
    }
}

void PlanTextReader::readTimeWishes(const LineFields& f, TKLRArt kind)
{
    if (f.count < 3)
        return;
    const std::uint16_t n = findName(kind, f[2]);
    if (!n)
        return;
    // As in the wish tables, field 3 is day 1 and each character is one period. Characters beyond
    // the last possible period are ignored.
    for (int field = 3; field <= f.count && field - 2 <= static_cast<int>(kMaxTage); ++field) {
        const std::string_view digits = f[field];
        for (std::size_t per = 1; per <= std::min(digits.size(), kMaxStunden); ++per) {
            const char c = digits[per - 1];
            // The digit is stored shifted by 3, so that wishes can be negative: '0' gives -3, '3'
            // gives 0 and '5' gives 2. A character that is no digit counts as '0' and so gives -3.
            const int wish = (c >= '0' && c <= '9' ? c - '0' : 0) - 3;
            // The period comes before the day here, the reverse of slotAt. Swapping them would
            // compile without complaint.
            SetTimeWish(m_plan, kind, n, per, static_cast<std::size_t>(field - 2), wish);
        }
    }
}

// One method serves teacher, room and class groups; `kind` selects table, counter and message. A
// class group with a number out of range is skipped without a message.
void PlanTextReader::readGroup(const LineFields& f, TKLRArt kind)
{
    const int n = tagNumber(m_tag, 2);
    const bool teachers = kind == EntityKind::Teachers;
    const bool rooms = kind == EntityKind::Rooms;
    if (n < 1 || n > static_cast<int>(kMaxGruppen)) {
        if (teachers)
            reportLine(" Ung\xFCltige Lehrergruppennummer");
        else if (rooms)
            reportLine(" Ung\xFCltige Raumgruppennummer");
        return;
    }
    auto& table = teachers ? m_plan.Lehrergruppen : rooms ? m_plan.Raumgruppen : m_plan.Klassengruppen;
    std::uint16_t& count = teachers ? m_plan.LehrergruppenZahl : rooms ? m_plan.RaumgruppenZahl : m_plan.KlassengruppenZahl;
    // Groups below the number that the file skipped exist too, empty, so that 1..count hold one.
    for (std::size_t g = 1; g <= static_cast<std::size_t>(n); ++g) {
        if (table[g])
            continue;
        TKLRGruppe* group = table.alloc(g);
        group->Art = kind;
        // Position 0 is a placeholder, so that members count from 1. The insertion and the
        // counting below both depend on it.
        group->Mitglieder.assign(1, 0);
    }
    count = std::max<std::uint16_t>(count, static_cast<std::uint16_t>(n));
    TKLRGruppe& group = *table[static_cast<std::size_t>(n)];
    // A group too large for one line continues in further lines of the same number.
    auto& seen = m_groupsSeen[kind];
    // Only the first line of a number sets name, flags and an empty member list. Later lines with
    // that number skip this block and just add members; resetting again would lose those already
    // read. The marks are kept per kind, so teacher group 1 and room group 1 do not disturb each
    // other.
    if (!seen[static_cast<std::size_t>(n)]) {
        seen[static_cast<std::size_t>(n)] = true;
        group.Name = cut(f[2], 25);
        group.Art = kind;
        group.Flags = f[4].find('s') != std::string_view::npos ? 2 : 0;
        group.Wert = 0;
        group.Anzahl = 0;
        ClearSet(group.Menge);
        group.Mitglieder.assign(1, 0);
    }
    // Members start at field 6. An unknown name is reported and skipped, and the remaining names
    // still count.
    for (int field = 6; field <= f.count; ++field) {
        if (f[field].empty())
            continue;
        const std::uint16_t member = findName(kind, cut(f[field], 5));
        if (!member) {
            reportLine((teachers ? " Ung\xFCltiges Lehrerk\xFCrzel " : rooms ? " Ung\xFCltiges Raumk\xFCrzel "
                                                                         : " Ung\xFCltiges Klassenk\xFCrzel ")
                       + std::string(f[field]));
            continue;
        }
        // The set answers at once whether the member is already in the group, so a name listed
        // twice is stored once. Set and list must be changed together.
        if (IsSetMember(member, group.Menge))
            continue;
        IncludeSetMember(member, group.Menge);
        // Members are kept in ascending order.
        group.Mitglieder.insert(std::upper_bound(group.Mitglieder.begin() + 1, group.Mitglieder.end(), member), member);
        // The placeholder is not counted: inserting 7 into {0, 4, 9} gives {0, 4, 7, 9} and a
        // count of 3.
        group.Anzahl = static_cast<std::uint16_t>(group.Mitglieder.size() - 1);
    }
}

void PlanTextReader::readRoom(const LineFields& f)
{
    const std::string_view name = cut(f[2], 5);
    if (f.count < 2 || name.empty() || m_rooms.find(name)) {
        reportLine(" Ung\xFCltiges Raumk\xFCrzel " + std::string(f[2]));
        return;
    }
    if (m_plan.RaeumeZahl >= kMaxRaeume || !AddRoom(m_plan, name)) {
        reportLine(" Kein weiterer Raum m\xF6glich");
        return;
    }
    const std::size_t n = m_plan.RaeumeZahl;
    m_rooms.insert(name, static_cast<std::uint16_t>(n));
    TRaum& r = *m_plan.Raeume[n];
    // The long name starts as the short name and keeps it when the line has fewer than 4 fields.
    r.Langname = name;
    if (f.count >= 3)
        r.Planname = cut(f[3], 7);
    if (f.count >= 4)
        r.Langname = cut(f[4], 30);
    r.Platzzahl = clamped<std::uint16_t>(f, 5, r.Platzzahl, 0, 0xFFFF);
    r.VonJahrgang = clamped<std::uint8_t>(f, 6, r.VonJahrgang, 0, 255);
    r.BisJahrgang = clamped<std::uint8_t>(f, 7, r.BisJahrgang, 0, 255);
    r.Lage = clamped<std::uint16_t>(f, 8, r.Lage, 0, 255);
    if (f.count >= 9)
        r.Verwendung = ParseFlagLetters(UpperCaseGerman(f[9]), letters::kRoomUse);
    // The same rule as for teachers: the school symbols replace the default only when the plan has
    // schools.
    if (m_plan.SchulenZahl > 0) {
        r.Schulen = 0;
        ParseSchoolSymbols(m_plan, f[10], EntityKind::Rooms, n);
    }
    r.Info = cut(f[11], 50);
}

void PlanTextReader::readSubjectRoomGroup(const LineFields& f)
{
    const int n = tagNumber(m_tag, 1);
    if (n < 1 || n > static_cast<int>(kMaxFachraumgruppen)) {
        reportLine(" Ung\xFCltige Raumgruppennummer");
        return;
    }
    // Skipped lower numbers are allocated too, so that 1 up to the count all exist. When an
    // allocation fails, the method leaves before raising the count.
    for (std::size_t g = 1; g <= static_cast<std::size_t>(n); ++g)
        if (!m_plan.Fachraumgruppen[g] && !AllocSubjectRoomGroup(m_plan, g)) {
            reportLine(" Keine weitere Raumgruppe m\xF6glich");
            return;
        }
    m_plan.FachraumgruppenZahl = std::max<std::uint16_t>(m_plan.FachraumgruppenZahl, static_cast<std::uint16_t>(n));
    TFachraumgruppe& group = *m_plan.Fachraumgruppen[static_cast<std::size_t>(n)];
    // Unlike the groups above, a second line with the same number does not continue the first: it
    // starts the group again from empty.
    group = TFachraumgruppe{};
    // A group takes 16 rooms at most, and the increment before the write puts the first at
    // position 1. Empty and rejected fields use up no place.
    for (int field = 2; field <= f.count && group.Anzahl < 16; ++field) {
        if (f[field].empty())
            continue;
        // The room may be named before its own line is read, so the stored value can be a note to
        // be resolved later instead of a room number. Only 0 is rejected.
        const std::uint16_t room = findOrDefer(EntityKind::Rooms, f[field]);
        if (!room) {
            reportLine(" Ung\xFCltiges Raumk\xFCrzel " + std::string(f[field]));
            continue;
        }
        group.Raeume[++group.Anzahl] = room;
    }
}

void PlanTextReader::readSubject(const LineFields& f)
{
    const std::string_view name = cut(f[2], 5);
    if (f.count < 2 || name.empty() || m_subjects.find(name)) {
        reportLine(" Ung\xFCltiges Fachk\xFCrzel " + std::string(f[2]));
        return;
    }
    if (m_plan.FaecherZahl >= kMaxFaecher || !AddSubject(m_plan, name)) {
        reportLine(" Kein weiteres Fach m\xF6glich");
        return;
    }
    const std::size_t n = m_plan.FaecherZahl;
    m_subjects.insert(name, static_cast<std::uint16_t>(n));
    TFach& s = *m_plan.Faecher[n];
    s.Langname = name;
    if (f.count >= 3)
        s.Planname = cut(f[3], 7);
    if (f.count >= 4)
        s.Langname = cut(f[4], 30);
    s.Merkmal = clamped<std::uint8_t>(f, 5, 0, 0, 255);
    const std::string marks = UpperCaseGerman(f[6]);
    if (marks.find('D') != std::string::npos)
        s.Fachflags |= 0x40;
    s.Ignorieren = marks.find('I') != std::string::npos ? 1 : 0;
    // The number 0 to 3 fills the two lowest bits and is joined to the flags already set: D with 2
    // gives 0x42 when no other flag is set.
    s.Fachflags = static_cast<std::uint16_t>(s.Fachflags | ClampInt(number(f, 7, 0), 0, 3));
    s.Wissenschaftlich = !f[8].empty() && f[8][0] == 'W' ? 1 : 0;
    // The subject named here may stand further down in the file, hence the deferred lookup.
    s.Fachgruppe = findOrDefer(EntityKind::Subjects, f[9]);
    s.Fachraumgruppe = clamped<std::uint8_t>(f, 10, 0, 0, kMaxFachraumgruppen);
    s.Farbe = static_cast<std::uint32_t>(number(f, 11, 0));
    s.Fakultas = clamped<std::uint16_t>(f, 12, 0, 0, kMaxPersonenlisten);
    ParseTimeSetting(m_plan, f[13], f[14], s.Zeitvorgabe, s.ZeitvorgabeWert);
    // Collision subjects may name subjects further down: decoded once all are known.
    m_collisionSubjects[n] = std::string(f[15]);
    s.KMFach = cut(f[16], 7);
}

void PlanTextReader::readSchoolTypes(const LineFields& f)
{
    // A second CT line starts the school types afresh.
    m_plan.Schultypen.clear();
    m_plan.SchultypenZahl = 0;
    if (f.count < 2) {
        reportLine(" Fehler in Schultypen");
        return;
    }
    for (int field = 2; field <= f.count; ++field) {
        // Blanks are removed before the cut to 10 bytes, so leading blanks do not use up the
        // length. An empty, repeated or surplus name is reported and the next field is tried.
        const std::string name(cut(TrimBlanks(f[field]), 10));
        if (name.empty() || FindSchoolTypeByName(m_plan, name) || m_plan.SchultypenZahl >= kMaxSchultypen) {
            reportLine(" Fehler in Schultypen");
            continue;
        }
        // The type is created at the next free number and counted only after that succeeded. A
        // failure here ends the whole line, unlike a bad name.
        if (!NewSchoolType(m_plan, m_plan.SchultypenZahl + 1u, UpperCaseGerman(name))) {
            reportLine(std::string(f[field]) + " Kein Speicherplatz f\xFCr Stundentafel");
            return;
        }
        ++m_plan.SchultypenZahl;
    }
}

void PlanTextReader::readCurriculum(const LineFields& f)
{
    // The lookup goes by name, so the line with the school types and the subject lines must
    // precede the curricula. A name not found leaves 0, which the check below is there to catch.
    const std::uint16_t type = f.count >= 2 && !f[2].empty() ? FindSchoolTypeByName(m_plan, cut(f[2], 10)) : 0;
    TSchultyp* schoolType = m_plan.schoolType(type);
    if (!schoolType) {
        reportLine(" Ung\xFCltiger Schultyp in Stundentafel " + std::string(f[2]));
        return;
    }
    const std::uint16_t subject = f.count >= 3 ? m_subjects.find(cut(f[3], 5)) : 0;
    if (!subject) {
        reportLine(" Ung\xFCltiges Fachk\xFCrzel " + std::string(f[3]) + " in Stundentafel " + std::string(f[2]));
        return;
    }
    std::string_view items = f[4];
    auto& hours = schoolType->Stunden[subject];
    // Each value is taken only when a bar follows it: "5|4|" sets the first two entries, whereas
    // "5|4" sets the first alone. Surplus values are ignored.
    for (std::size_t i = 0; i < hours.size(); ++i) {
        const size_t bar = items.find('|');
        if (bar == std::string_view::npos)
            break;
        const int value = ClampInt(ParseInteger(items.substr(0, bar), 0), 0, 0xFFFF);
        items.remove_prefix(bar + 1);
        // A 0 does not overwrite, so an entry already filled keeps its hours; it still uses up its
        // position in the row.
        if (value != 0)
            hours[i] = static_cast<std::uint16_t>(value);
    }
}

void PlanTextReader::readClass(const LineFields& f)
{
    const std::string_view name = cut(f[2], 5);
    if (f.count < 2 || name.empty() || m_classes.find(name)) {
        reportLine(" Ung\xFCltiges Klassenk\xFCrzel " + std::string(f[2]));
        return;
    }
    if (m_plan.KlassenZahl >= kMaxKlassen || !AddClass(m_plan, name)) {
        reportLine(" Keine weitere Klasse m\xF6glich");
        return;
    }
    const std::size_t n = m_plan.KlassenZahl;
    m_classes.insert(name, static_cast<std::uint16_t>(n));
    tkla2& k = *m_plan.Klassen[n];
    // A new class starts with its afternoons blocked; in a file the special-hour lines say
    // where the class is blocked, so its plan starts free.
    std::fill(k.Plan.begin(), k.Plan.end(), std::int16_t{0});
    k.Langname = name;
    // The grade derived from the class name is only the fallback; the grade field further below
    // replaces it when it holds a number.
    k.Jahrgangsstufe = GetGradeFromClassName(m_plan, n);
    if (f.count >= 3)
        k.Planname = cut(f[3], 7);
    if (f.count >= 4)
        k.Langname = cut(f[4], 30);
    // Room, class teachers and home class may refer to names not read yet. These fields can
    // therefore hold deferred entries until the references are resolved and must not be used as
    // indexes before that.
    k.Klassenraum = findOrDefer(EntityKind::Rooms, f[5]);
    k.Klassenleiter = findOrDefer(EntityKind::Teachers, f[6]);
    k.Klassenleiter2 = findOrDefer(EntityKind::Teachers, f[7]);
    k.Zieldeputat = clamped<std::uint16_t>(f, 8, k.Zieldeputat, 0, 255);
    k.Schuelerzahl = clamped<std::uint16_t>(f, 9, k.Schuelerzahl, 0, 255);
    // The number of girls is capped by the total, so that the subtraction in the next line cannot
    // go below 0: a total of 25 with 30 girls gives 25 and 0. The total must be set first.
    k.SchuelerzahlWeiblich = std::min(clamped<std::uint16_t>(f, 10, k.SchuelerzahlWeiblich, 0, 255), k.Schuelerzahl);
    k.SchuelerzahlMaennlich = static_cast<std::uint16_t>(k.Schuelerzahl - k.SchuelerzahlWeiblich);
    k.Jahrgangsstufe = clamped<std::uint16_t>(f, 11, k.Jahrgangsstufe, 0, 255);
    if (f.count >= 12) {
        const std::string flags = UpperCaseGerman(f[12]);
        k.Klassenflags = ParseFlagLetters(flags, letters::kClassFlags);
        // The letter L is handled apart from the letter list and adds its flag to those just
        // parsed. As the text is in upper case, a small l counts too.
        if (flags.find('L') != std::string::npos)
            k.Klassenflags |= ClassFlag::GapsAllDay;
    }
    k.Schultyp = static_cast<std::uint8_t>(f[13].empty() ? 0 : FindSchoolTypeByName(m_plan, cut(f[13], 10)));
    k.Farbe = static_cast<std::uint32_t>(number(f, 14, 0));
    k.Stammklasse = findOrDefer(EntityKind::Classes, f[15]);
    k.MittagspauseMin = clamped<std::uint8_t>(f, 16, 1, 0, 255);
    k.MittagspauseMax = clamped<std::uint8_t>(f, 17, 1, 0, 255);
    k.MaxNachmittage = clamped<std::uint8_t>(f, 18, 1, 0, 255);
    if (m_plan.SchulenZahl > 0) {
        k.Schulen = 0;
        ParseSchoolSymbols(m_plan, f[19], EntityKind::Classes, n);
    }
    k.SchuelerzahlRK = clamped<std::uint16_t>(f, 20, 0, 0, 0xFFFF);
    k.SchuelerzahlEv = clamped<std::uint16_t>(f, 21, 0, 0, 0xFFFF);
    k.SchuelerzahlSonst = clamped<std::uint16_t>(f, 22, 0, 0, 0xFFFF);
    k.Fahrschueler = clamped<std::uint16_t>(f, 23, 0, 0, 0xFFFF);
    k.Zeitraster = clamped<std::uint16_t>(f, 24, 0, 0, kMaxZeitraster);
    // An empty field takes over the class's short name.
    k.ASVName = f[25].empty() ? std::string(k.Kuerzel) : std::string(f[25]);
}

void PlanTextReader::readLessonForms(const LineFields& f)
{
    if (f.count < 3)
        return;
    const std::uint16_t n = m_classes.find(f[2]);
    if (!n)
        return;
    tkla2& k = *m_plan.Klassen[n];
    // Field 3 is day 1 again, with one letter per period. Capital and small letters are different
    // marks here, so the text must not be upper-cased.
    for (int field = 3; field <= f.count && field - 2 <= static_cast<int>(kMaxTage); ++field) {
        const std::size_t d = static_cast<std::size_t>(field - 2);
        const std::string_view marks = f[field];
        for (std::size_t per = 1; per <= std::min(marks.size(), kMaxStunden); ++per) {
            if (!m_plan.slotAt(d, per))
                continue;
            std::uint32_t mark = 0;
            switch (marks[per - 1]) {
            case 'D': mark = kFormDoppel; break;
            case 'E': mark = kFormEinzel; break;
            case 'd': mark = kFormDoppelKlein; break;
            case 'e': mark = kFormEinzelKlein; break;
            // This continues the loop over the periods: an unknown letter leaves the mark already
            // stored instead of clearing it.
            default: continue;
            }
            // Only the mark bits are replaced; other bits of the same entry stay.
            k.Stundenformen[d][per] = (k.Stundenformen[d][per] & ~kFormMarkMask) | mark;
        }
    }
}

// --- special hours, filters, supervisions, couplings, units, conditions, lists ---

void PlanTextReader::readSpecialHour(const LineFields& f)
{
    const int n = tagNumber(m_tag, 1);
    // Numbers 0 to 20 address existing entries and need no free place. Higher numbers append an
    // entry, so only they are tested against the capacity.
    if (n < 0 || (n > 20 && m_plan.SonderstundenMax >= kMaxSonderstunden)) {
        reportLine(" Ung\xFCltige Sonderstundennummer");
        return;
    }
    if (f.count < 2 || f[2].empty()) {
        reportLine(" Ung\xFCltiges Sonderstundenk\xFCrzel");
        return;
    }
    if (n > 20) {
        const std::string_view name = cut(f[2], 6);
        if (FindEntityByShortName(m_plan, EntityKind::SpecialHours, name)) {
            reportLine(" Sonderstunde " + std::string(f[2]) + " bereits vorhanden");
            return;
        }
        // The number in the tag is not kept for appended hours; they follow one another in the
        // order of the lines. A tag with 35 lands at 21 when SonderstundenMax is 20. Later lines
        // have to find such an hour by its short name.
        TSonderstunde& hour = m_plan.Sonderstunden[++m_plan.SonderstundenMax];
        hour.Kuerzel = name;
        hour.Name = cut(f[3], 30);
        hour.Flags = specialHourFlags(f[4]);
        return;
    }
    // For the numbers up to 20 the short name must be present but is not stored: the entry keeps
    // its own, and just the long name is replaced.
    TSonderstunde& hour = m_plan.Sonderstunden[static_cast<std::size_t>(n)];
    hour.Name = cut(f[3], 30);
    // Flags from the file are accepted for these six numbers only. The other entries keep the
    // flags they already have.
    switch (n) {
    case 4: case 5: case 6: case 7: case 9: case 12: hour.Flags = specialHourFlags(f[4]); break;
    }
}

void PlanTextReader::readTimeFilter(const LineFields& f)
{
    const int n = tagNumber(m_tag, 1);
    if (n < 1 || n > static_cast<int>(kMaxZeitfilter) || m_plan.ZeitfilterZahl >= kMaxZeitfilter) {
        reportLine(" Ung\xFCltige Zeitfilternummer");
        return;
    }
    // Filters are stored without gaps in the order read, and m_filterNumbers translates the file's
    // number: lines with 7 and then 3 get the indexes 1 and 2. References by file number must go
    // through that table.
    const std::uint16_t index = ++m_plan.ZeitfilterZahl;
    m_filterNumbers[static_cast<std::size_t>(n)] = index;
    TSlotSet& filter = m_plan.Zeitfilter[index];
    // Word i stands in field i + 2, and a missing word becomes 0. The cast keeps the bit pattern,
    // so a word written as -1 has all 32 bits set.
    for (std::size_t i = 0; i < filter.words.size(); ++i)
        filter.words[i] = static_cast<std::uint32_t>(number(f, static_cast<int>(i + 2), 0));
}

void PlanTextReader::readSupervisionPlace(const LineFields& f)
{
    const std::string_view name = cut(f[2], 31);
    if (f.count < 2 || name.empty() || FindEntityByShortName(m_plan, EntityKind::SupervisionPlaces, name)) {
        reportLine(" Ung\xFCltige Ortsbezeichnung " + std::string(f[2]));
        return;
    }
    // The place is allocated at the next number and counted only after that succeeded, so every
    // counted place can be dereferenced.
    const std::size_t n = m_plan.AufsichtsorteZahl + 1u;
    if (!AllocSupervisionPlace(m_plan, n)) {
        reportLine(" Kein weiterer Aufsichtsort m\xF6glich");
        return;
    }
    ++m_plan.AufsichtsorteZahl;
    TAufsichtsort& place = *m_plan.Aufsichtsorte[n];
    place.Name = name;
    place.Wert = clamped<std::uint16_t>(f, 3, 0, 0, 255);
}

void PlanTextReader::readSupervisionTime(const LineFields& f)
{
    const std::string_view name = cut(f[2], 31);
    if (f.count < 2 || name.empty() || FindEntityByShortName(m_plan, EntityKind::SupervisionTimes, name)) {
        reportLine(" Ung\xFCltige Zeitbezeichnung " + std::string(f[2]));
        return;
    }
    const std::size_t n = m_plan.AufsichtszeitenZahl + 1u;
    if (!AllocSupervisionTime(m_plan, n)) {
        reportLine(" Keine weitere Aufsichtszeit m\xF6glich");
        return;
    }
    ++m_plan.AufsichtszeitenZahl;
    TAufsichtszeit& time = *m_plan.Aufsichtszeiten[n];
    time.Name = name;
    // A missing field gives 0, while a field that is present but holds neither word gives 1.
    time.Lage = f.count >= 3 ? supervisionPosition(f[3]) : 0;
    // The period is given by its short name, so the period lines must come first. An unknown name
    // ends as 0 and is corrected to 1 below, because readSupervision derives slots from this
    // period.
    time.Stunde = static_cast<std::uint8_t>(f[4].empty() ? 0 : FindEntityByShortName(m_plan, EntityKind::Periods, f[4]));
    if (time.Stunde == 0) {
        reportLine(" Fehlerhafte Stunde wird zu 1 korrigiert");
        time.Stunde = 1;
    }
    time.Beginn = clockTime(f[5]);
    time.Ende = clockTime(f[6]);
}

void PlanTextReader::readSupervision(const LineFields& f)
{
    if (m_plan.AufsichtenZahl >= kMaxAufsichten) {
        reportLine(" Keine weitere Aufsicht m\xF6glich");
        return;
    }
    const std::size_t n = ++m_plan.AufsichtenZahl;
    InitSupervision(m_plan, n);
    TAufsicht& duty = m_plan.Aufsichten[n];
    // Place and time are looked up by name, so their lines must come before the supervisions. An
    // empty name is stored as 0 without a search.
    duty.Ort = f[2].empty() ? 0 : FindEntityByShortName(m_plan, EntityKind::SupervisionPlaces, f[2]);
    duty.Zeit = f[3].empty() ? 0 : FindEntityByShortName(m_plan, EntityKind::SupervisionTimes, f[3]);
    const std::uint16_t teacher = m_teachers.find(f[4]);
    duty.Anzahl = clamped<std::uint8_t>(f, 5, 1, 0, 5);
    std::size_t slot = findSlot(f[7]);
    // A known time decides position and period, while the slot field then supplies only the day: a
    // slot on day 2, period 2, with a time at period 4 moves to day 2, period 4. Without a slot,
    // day 1 is used. A time without a period takes the period of the slot.
    if (TAufsichtszeit* time = m_plan.supervisionTime(duty.Zeit)) {
        duty.Lage = time->Lage;
        const std::size_t period = time->Stunde;
        if (slot && period)
            slot = m_plan.slotAt(m_plan.SlotTag[slot], period);
        else if (period)
            slot = m_plan.slotAt(1, period);
        else if (slot)
            time->Stunde = m_plan.SlotStunde[slot];
    } else if (f.count >= 6) {
        // The position field counts only when no time was found; otherwise the position of the
        // time has been taken over already.
        duty.Lage = supervisionPosition(f[6]);
    }
    if (!slot) {
        reportLine(" Fehlerhafte Stunde wird zu Mo 1 korrigiert");
        // At the time's period of the first day that has it, so that slot and time agree.
        const TAufsichtszeit* time = m_plan.supervisionTime(duty.Zeit);
        for (std::size_t d = 1; d <= kMaxTage && !slot && time; ++d)
            slot = m_plan.slotAt(d, time->Stunde);
        // Last resort when there is no time, or when no day has a slot at its period.
        if (!slot)
            slot = 1;
    }
    duty.Slot = static_cast<std::uint8_t>(slot);
    // Slot, time and position must be stored before this call, because it gets just the number of
    // the duty. If the teacher is refused, the duty stays in the plan without one, and the message
    // says so.
    if (teacher && !AssignSupervisionWithTimeCheck(m_plan, n, teacher)) {
        duty.Lehrer = 0;
        reportLine(" Lehrkraft " + std::string(f[4]) + " kann nicht in Aufsicht gesetzt werden");
    }
}

void PlanTextReader::readPresencePresets(const LineFields& f)
{
    const int d = m_tag.size() > 2 ? m_tag[2] - '0' : -1;
    // Days beyond those defined are skipped without a message, so the day lines must have been
    // read before.
    if (d < 1 || d > std::min<int>(m_plan.TageZahl, kMaxTage))
        return;
    // The day is marked even when its line holds no values, so it is known that a line for it was
    // there.
    m_presetDays.set(static_cast<std::size_t>(d));
    for (int field = 2; field <= f.count && field - 1 <= static_cast<int>(kMaxStunden); ++field) {
        const std::size_t slot = m_plan.slotAt(static_cast<std::size_t>(d), static_cast<std::size_t>(field - 1));
        if (!slot)
            continue;
        TSlotVorgabe& preset = m_plan.SlotVorgaben[slot];
        const std::string_view value = f[field];
        // "3:2" means demand 3 with weight 2, and a plain "3" gets weight 1. At most two
        // characters are read behind the colon, so "4:123" gives weight 12. Unreadable parts
        // become demand 0 and weight 1.
        const size_t colon = value.find(':');
        if (colon == std::string_view::npos) {
            preset.Bedarf = static_cast<std::uint16_t>(ClampInt(ParseInteger(value, 0), 0, 0xFFFF));
            preset.Gewicht = 1;
        } else {
            preset.Bedarf = static_cast<std::uint16_t>(ClampInt(ParseInteger(value.substr(0, colon), 0), 0, 0xFFFF));
            preset.Gewicht = static_cast<std::uint16_t>(ClampInt(ParseInteger(value.substr(colon + 1, 2), 1), 0, 0xFFFF));
        }
    }
}

void PlanTextReader::readCoupling(const LineFields& f)
{
    if (f.count < 2) {
        reportLine(" Ung\xFCltige Kopplung " + std::string(f[2]));
        return;
    }
    const std::string_view name = cut(f[2], 7);
    // A name already known is updated rather than reported, because a coupling may have been
    // created before. An empty name is not searched for and gets a new coupling each time.
    std::uint16_t n = name.empty() ? 0 : FindEntityByShortName(m_plan, EntityKind::Couplings, name);
    if (!n) {
        if (!AddCoupling(m_plan, n)) {
            reportLine(" Kopplung kann nicht angelegt werden " + std::string(f[2]));
            return;
        }
        m_plan.Kopplungen[n]->Name = name;
    }
    TKopplung& coupling = *m_plan.Kopplungen[n];
    coupling.Wert = number(f, 3, 0);
    // The colour is touched only when the field is present, so a shorter line leaves it alone.
    if (f.count >= 4)
        coupling.Farbe = static_cast<std::uint32_t>(number(f, 4, 0));
}

void PlanTextReader::readUnit(const LineFields& f)
{
    // Teacher, subject and class are not deferred: their lines must come before the units, or the
    // unit is reported and dropped.
    const std::uint16_t teacher = m_teachers.find(f[2]);
    const std::uint16_t subject = m_subjects.find(f[3]);
    const std::uint16_t klasse = m_classes.find(f[4]);
    const std::string names = std::string(f[2]) + "/" + std::string(f[3]) + "/" + std::string(f[4]);
    if (f.count < 4 || !teacher || !subject || !klasse) {
        reportLine(" Unvollst\xE4ndige Unterrichtseinheit " + names);
        return;
    }
    // A unit is identified by teacher, class and subject together; the same three a second time
    // are refused. The argument order here, class before subject, differs from the order of the
    // fields and must match the insertion below.
    if (m_units.find(teacher, klasse, subject)) {
        reportLine(" Unterrichtseinheit " + names + " existiert bereits");
        return;
    }
    const std::uint16_t n = m_plan.EinheitenZahl < kMaxEinheiten ? AppendLessonUnit(m_plan) : 0;
    if (!n) {
        reportLine(" Keine weitere Unterrichtseinheit m\xF6glich");
        return;
    }
    // The unit is indexed at once, so that a repeated line is recognised.
    m_units.insert(teacher, klasse, subject, n);
    TEinheit& e = *m_plan.Einheiten[n];
    e.Lehrer = teacher;
    e.Fach = subject;
    e.Klasse = klasse;
    // A coupling that has no line of its own is created here under its name. If that fails, the
    // problem is reported and the unit is still kept.
    if (const std::string_view coupling = cut(f[5], 7); !coupling.empty()) {
        std::uint16_t c = FindEntityByShortName(m_plan, EntityKind::Couplings, coupling);
        if (!c) {
            if (AddCoupling(m_plan, c))
                m_plan.Kopplungen[c]->Name = coupling;
            else
                reportLine(" Weitere Kopplung " + std::string(coupling) + " kann nicht angelegt werden");
        }
        e.Kopplung = c;
    }
    // A unit has at least one weekly hour, even when the field is missing. The limits below depend
    // on it: with 0 hours the ranges from 1 to `hours` would be empty.
    e.Wochenstunden = clamped<std::uint8_t>(f, 6, 0, 1, 255);
    const int hours = e.Wochenstunden;
    // Without fields of their own, the hours counted for class and teacher equal the weekly hours.
    e.KlassenDeputat = clamped<std::uint8_t>(f, 7, hours, 0, 255);
    e.LehrerDeputat = clamped<std::uint8_t>(f, 8, hours, 0, 255);
    e.Raumanzahl = clamped<std::uint8_t>(f, 9, 0, 0, 255);
    e.Schuelerzahl = clamped<std::uint8_t>(f, 10, 0, 0, 255);
    const std::string_view flags = f[11];
    e.Flags = ParseFlagLetters(flags, letters::kUnitFlags);
    auto hasAny = [&](std::string_view letters_) { return flags.find_first_of(letters_) != std::string_view::npos; };
    e.PoolIgnorieren = hasAny("Ii") ? 1 : 0;
    e.DeputatFixiert = hasAny("Ff") ? 1 : 0;
    e.BewertungIgnorieren = hasAny("L") ? 1 : 0;
    // A label equal to the plan name is stored as empty, so the unit holds only labels that
    // differ. The same is done for the subject in the next two lines.
    const std::string_view teacherLabel = cut(f[12], 7);
    e.LehrerBezeichner = teacherLabel == m_plan.Lehrer[teacher]->Planname.view() ? std::string_view{} : teacherLabel;
    const std::string_view subjectLabel = cut(f[13], 7);
    e.FachBezeichner = subjectLabel == m_plan.Faecher[subject]->Planname.view() ? std::string_view{} : subjectLabel;
    e.KlassenBezeichner = cut(f[14], 7);
    e.Fachraumgruppe = clamped<std::uint8_t>(f, 15, 0, 0, kMaxFachraumgruppen);
    // The room is looked up directly, without deferring, so a room that has not been read yet
    // gives 0.
    e.Raum = m_rooms.find(f[16]);
    // Two hours make a double lesson, so 5 weekly hours allow 2 at most. The minimum is set first
    // because it is the lower bound of the maximum: a minimum of 3 with 5 hours becomes 2, and the
    // maximum can then only be 2.
    e.MinDoppelstunden = clamped<std::uint8_t>(f, 17, 0, 0, hours / 2);
    e.MaxDoppelstunden = clamped<std::uint8_t>(f, 18, 0, e.MinDoppelstunden, hours / 2);
    e.Blockgroesse = clamped<std::uint8_t>(f, 19, 0, 1, hours);
    e.MaxProTag = clamped<std::uint8_t>(f, 20, 0, 1, hours);
    e.Setzflags = static_cast<std::uint8_t>(ParseFlagLetters(f[21], letters::kPlacementFlags));
    parseSupervisedUnits(f[22], e);
    ParseTimeSetting(m_plan, f[23], f[24], e.Zeitvorgabe, e.ZeitvorgabeWert);
    if (const std::string_view condition = cut(f[25], 7); !condition.empty()) {
        // The condition is noted by name for later, and the flag marks the stored number as an
        // entry in that list rather than a condition. Conditions are filed under
        // EntityKind::Pupils, here and in readCondition, so both must use the same kind.
        const std::uint16_t entry = m_refs.defer(EntityKind::Pupils, condition);
        e.Bedingung = entry ? static_cast<std::uint16_t>(ForwardReferences::kDeferredFlag | entry) : 0;
    }
    e.Schuelerliste = clamped<std::uint16_t>(f, 26, 0, 0, kMaxPersonenlisten);
    e.Zeitwunschtabelle = clamped<std::uint16_t>(f, 27, 0, 0, kMaxZeitwunschtabellen);
    e.Perioden = ParseWeekLetters(f[28]);
    e.Folgetage = clamped<std::uint8_t>(f, 29, 1, 0, 3);
    if (!f[30].empty())
        e.ASVUntart = f[30][0];
    e.ASVBereich = cut(f[31], 2);
}

void PlanTextReader::readCondition(const LineFields& f)
{
    const std::string_view name = cut(f[2], 7);
    if (f.count < 2 || name.empty() || FindEntityByShortName(m_plan, EntityKind::Pupils, name)) {
        reportLine(" Ung\xFCltiger Bedingungsname " + std::string(f[2]));
        return;
    }
    const std::size_t n = m_plan.BedingungenZahl + 1u;
    // The capacity is checked before the allocation, and the count follows only after success.
    if (n > kMaxBedingungen || !AllocCondition(m_plan, n)) {
        reportLine(" Keine weitere Bedingung m\xF6glich");
        return;
    }
    ++m_plan.BedingungenZahl;
    TBedingung& b = *m_plan.Bedingungen[n];
    b = TBedingung{};
    b.Name = name;
    b.Art = 0;
    // The kind is the position of the letter in the list, counted from 1: the first letter gives
    // 1. An unknown letter or an empty field leaves 0.
    if (!f[3].empty())
        for (std::size_t i = 0; i < std::size(letters::kConditionKinds); ++i)
            if (f[3][0] == letters::kConditionKinds[i])
                b.Art = static_cast<std::uint16_t>(i + 1);
    b.Gewicht = ClampInt(number(f, 4, 0), -3, 3);
    // Entries 1 to 6 come from fields 5 to 10. An empty field leaves its entry at 0 and does not
    // move the later ones up.
    for (std::size_t i = 1; i <= 6; ++i) {
        const std::string_view triple = f[static_cast<int>(i + 4)];
        if (triple.empty())
            continue;
        // The unit is searched for at once. If it is not found, its text is noted and the flagged
        // entry number stored instead, so that it can be resolved after further units have been
        // read.
        std::uint16_t unit = parseUnitTriple(triple);
        if (!unit) {
            const std::uint16_t entry = m_refs.defer(EntityKind::Units, cut(triple, 20));
            unit = entry ? static_cast<std::uint16_t>(ForwardReferences::kDeferredFlag | entry) : 0;
        }
        b.Einheiten[i] = unit;
    }
}

void PlanTextReader::readPersonList(std::string_view raw)
{
    // Taken from the raw line: the tag between the first two quotes, the members between the
    // third and the fourth.
    std::string_view quoted[2];
    std::size_t pos = 0;
    // Each pass takes the text between two quotes and sets `pos` behind the closing one, so the
    // second pass starts at the third quote: "xS12","a,b" gives xS12 and a,b. If the closing quote
    // is missing, the rest of the line is taken and the search ends.
    for (auto& part : quoted) {
        const size_t open = raw.find('"', pos);
        if (open == std::string_view::npos)
            break;
        const size_t close = raw.find('"', open + 1);
        part = raw.substr(open + 1, close == std::string_view::npos ? std::string_view::npos : close - open - 1);
        if (close == std::string_view::npos)
            break;
        pos = close + 1;
    }
    const std::string_view tag = cut(quoted[0], 6);
    if (tag.size() < 3)
        return;
    // The second character is the kind, and the digits start at the third. The tag was cut to 6
    // bytes, so four characters at most belong to the number. A bad number or kind drops the line
    // without a message.
    const int number = ParseInteger(tag.substr(2), -1);
    const char kind = tag[1];
    if (number < 1 || number > static_cast<int>(kMaxPersonenlisten) || m_plan.PersonenlistenZahl >= kMaxPersonenlisten
        || (kind != 'S' && kind != 'L'))
        return;
    const std::size_t n = m_plan.PersonenlistenZahl + 1u;
    if (!AllocPersonList(m_plan, n))
        return;
    ++m_plan.PersonenlistenZahl;
    // Lists are stored without gaps in the order read; this table translates the file's number
    // into the list's index, as for the time filters.
    m_listNumbers[static_cast<std::size_t>(number)] = static_cast<std::uint16_t>(n);
    TPersonenliste& list = *m_plan.Personenlisten[n];
    list.Art = kind == 'S' ? 1 : 2;
    list.Wert = 0;
    // The members are copied as undecoded text together with the index of their list. The copy is
    // needed because `quoted` only points into the raw line.
    m_listMembers.emplace_back(static_cast<std::uint16_t>(n), std::string(quoted[1]));
}

} // namespace korva
