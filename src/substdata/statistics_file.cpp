/*
 * Moves the extra-work statistics between the table in memory and an ini file, and rebuilds counts
 * from the single days. The file's period fixes the month columns first; each timetable is then
 * loaded on top, linking its teacher and class numbers to table rows that several timetables can
 * share. Saving merges the table into the file and keeps lines of rows it does not know. Files of
 * the older form, with one balance per calendar month, are converted on loading. The recounts take
 * a day either from its plan record or from its detail section, not from both.
 */
#include "substdata/statistics_file.h"

#include "plandata/ini_file.h"
#include "plandata/basic_helpers.h"
#include "plandata/message_boxes.h"
#include "plandata/tdaten2.h"
#include "substdata/day_files.h"
#include "substdata/day_numbers.h"
#include "substdata/day_records.h"
#include "substdata/extra_work.h"
#include "substdata/day_lessons.h"
#include "substdata/statistics.h"
#include "substdata/subst_context.h"
#include "substdata/timetables.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <vector>

namespace korva {
namespace {

constexpr const char* kSection = "Statistik";
// Holds the teachers' thresholds by short name; a teacher with the default threshold has no key
// here.
constexpr const char* kUnpaid = "unbezahlt";
constexpr const char* kExams = "PrStat";

bool hasClassCounts(const TStatistikKlasse& k, std::size_t c)
{
    return std::any_of(k.Werte[c].begin(), k.Werte[c].end(), [](std::int16_t v) { return v != 0; });
}

// The lines of a section without those of rows the table holds (prefix + name as key): the
// lines of timetables not loaded here stay.
std::vector<std::string> foreignLines(const tnewinifile& file, const std::string& section,
                                      const std::set<std::string>& knownKeys)
{
    // A row the table knows loses its old line here even when its counts are now zero, and as no
    // new line is written for it, it disappears from the section. Lines without a key or an equals
    // sign are dropped as well.
    std::vector<std::string> old, lines;
    file.ReadSectionValues(section, old);
    for (const std::string& line : old) {
        const std::size_t eq = line.find('=');
        if (eq == 0 || eq == std::string::npos)
            continue;
        if (knownKeys.count(line.substr(0, eq)))
            continue;
        lines.push_back(line);
    }
    return lines;
}

// Needs the first day of the month: the section name carries that day number, so any other day
// would name a different section.
std::string monthSection(std::int32_t first) { return "Mon" + std::to_string(first); }

// Valid from a first of the month only; from 31 January the same 31 days would end in March.
std::int32_t nextMonth(std::int32_t first) { return GetFirstOfMonth(first + 31); }

bool hasCounts(const TStatistikLehrer& t, std::size_t c) { return t.Plus[c] != 0 || t.Minus[c] != 0 || t.Aufsichten[c] != 0; }

// Refreshes position 0 of the three counters, summing in 32 bits and holding the result to the
// 16-bit range. Saldo is left to BalanceTeacherMonths.
void recomputeTotals(const TMehrarbeitsstatistik& stat, TStatistikLehrer& t)
{
    std::int32_t p = 0, m = 0, a = 0;
    for (std::size_t c = 1; c <= stat.MonatsZahl && c <= kStatisticsMonths; ++c) {
        p += t.Plus[c];
        m += t.Minus[c];
        a += t.Aufsichten[c];
    }
    t.Plus[0] = static_cast<std::int16_t>(std::clamp(p, -32768, 32767));
    t.Minus[0] = static_cast<std::int16_t>(std::clamp(m, -32768, 32767));
    t.Aufsichten[0] = static_cast<std::int16_t>(std::clamp(a, -32768, 32767));
}

} // namespace

// Fills exactly count values, so missing or unreadable fields become 0. Signs are dropped and
// large numbers capped: "3 -2 70000" gives 3, 2 and 32767.
void ParseStatisticsCounts(std::string_view text, std::int16_t* values, std::size_t count)
{
    std::size_t pos = 0;
    for (std::size_t i = 0; i < count; ++i) {
        while (pos < text.size() && text[pos] == ' ')
            ++pos;
        std::size_t end = text.find(' ', pos);
        if (end == std::string_view::npos)
            end = text.size();
        const auto n = TryParseInteger(text.substr(pos, end - pos));
        // Widened to 64 bits first, because the absolute value of the smallest 32-bit integer does
        // not fit in 32 bits.
        const std::int64_t v = n ? std::llabs(static_cast<std::int64_t>(*n)) : 0;
        values[i] = static_cast<std::int16_t>(std::min<std::int64_t>(v, 32767));
        pos = end;
    }
}

// Leaves one column, the working date's month, and no rows. Rows from 1 on keep their old contents
// until FindOrAddStatisticsTeacher or FindOrAddStatisticsClass empties them on reuse; row 0 is not
// handed out that way, so it is emptied here.
void ResetStatisticsTable(const SubstContext& ctx, TMehrarbeitsstatistik& stat)
{
    stat.VonDatum = stat.BisDatum = ctx.Arbeitsdatum;
    stat.LehrerZahl = 0;
    stat.Lehrer[0] = TStatistikLehrer{};
    stat.KlassenZahl = 0;
    stat.Klassen[0] = TStatistikKlasse{};
    stat.Monate = {};
    stat.MonatsZahl = 1;
    stat.Monate[1] = GetFirstOfMonth(ctx.Arbeitsdatum);
    stat.MehrarbeitMittel = 0.0;
    stat.MehrarbeitStreuung = 0.01;
}

// Sets the period and the columns, in ascending order, and answers their number. A period of more
// than 20 months gives -1 and leaves the first 20 in place. Counts of existing rows are not
// touched and stay under their column numbers, so this belongs before the rows are loaded.
int LoadStatisticsMonths(const SubstContext& ctx, TMehrarbeitsstatistik& stat, const tnewinifile& file)
{
    std::int32_t from = file.ReadInteger(kSection, "VonDatum", 0);
    std::int32_t to = file.ReadInteger(kSection, "BisDatum", 0);
    if (!DecodeDayNumber(from) || from <= 0)
        from = ctx.Arbeitsdatum;
    // Comes after the repair of an unreadable start, so outside Sandkastenmodus the start lies
    // within 400 days of the working date whatever the file holds.
    if (!ctx.Sandkastenmodus)
        from = std::clamp(from, ctx.Arbeitsdatum - 400, ctx.Arbeitsdatum + 400);
    if (!DecodeDayNumber(to) || to <= 0)
        to = ctx.Sandkastenmodus ? from : ctx.Tagesdatum();
    // An end before the start is pulled up to it, which gives the walk below at least the start's
    // month.
    to = std::max(to, from);
    stat.VonDatum = from;
    stat.BisDatum = to;
    stat.Monate = {};
    stat.MonatsZahl = 0;
    std::int32_t m = GetFirstOfMonth(from);
    const std::int32_t last = GetFirstOfMonth(to);
    while (m <= last) {
        if (stat.MonatsZahl >= kStatisticsMonths)
            return -1;
        stat.Monate[++stat.MonatsZahl] = m;
        // A date step that does not advance would repeat the same month until the table is full.
        const std::int32_t n = nextMonth(m);
        if (n <= m)
            break;
        m = n;
    }
    if (stat.MonatsZahl == 0)
        stat.Monate[++stat.MonatsZahl] = GetFirstOfMonth(ctx.Arbeitsdatum);
    return static_cast<int>(stat.MonatsZahl);
}

namespace {

// Whether the file is one of an older installation with balances still to take over: no
// version, no month sections, and teacher lines in section "Statistik" (of the file, or of
// the settings where older installations kept it). A file without version that holds none of
// them is read in the present form, so that nothing of it is erased.
bool holdsOldForm(const SubstContext& ctx, const tnewinifile& file)
{
    if (!IsOldStatisticsForm(file))
        return false;
    std::vector<std::string> sections;
    file.ReadSections(sections);
    for (const std::string& s : sections)
        if (s.rfind("Mon", 0) == 0)
            return false;
    const tnewinifile* source = &file;
    // The settings are consulted only when the file itself names no start date and the settings
    // do; ReadOldStatistics picks its source by the same test.
    if (file.ReadInteger(kSection, "VonDatum", 0) == 0 && ctx.VertretIni &&
        ctx.VertretIni->ReadInteger(kSection, "VonDatum", 0) != 0)
        source = ctx.VertretIni;
    std::vector<std::string> lines;
    source->ReadSectionValues(kSection, lines);
    for (const std::string& line : lines) {
        // A line without an equals sign counts as a key in full. Any key other than the two dates
        // is taken for a teacher line.
        const std::string key = UpperCaseGerman(line.substr(0, line.find('=')));
        if (key != "VONDATUM" && key != "BISDATUM")
            return true;
    }
    return false;
}

} // namespace

// Call once per timetable, after LoadStatisticsMonths, since the month sections are looked up
// through Monate. In the present form, false can also mean that no teacher had weekly hours to
// compute a mean from; the rows are loaded and linked all the same.
bool LoadStatistics(SubstContext& ctx, TMehrarbeitsstatistik& stat, tnewinifile& file, std::size_t timetable)
{
    tstundenplaninfo* info = ctx.timetable(timetable);
    const tdaten2* plan = ctx.planOf(timetable);
    if (!ctx.isSubstitutionPlanner() || !info || !plan)
        return false;
    // A file of an older installation keeps one balance per calendar month: taken over (and
    // rewritten in the present form) instead of being read as months without counts.
    if (holdsOldForm(ctx, file))
        return LoadOldStatistics(ctx, stat, file, timetable);
    // Rows up to this number were there before the call and may hold counts booked since they were
    // loaded, so only rows added now are read from the file.
    const std::size_t before = stat.LehrerZahl;
    info->Lehrerzeilen = {};
    // Lehrerzeilen is indexed by teacher number from 1, so a timetable larger than the array is
    // cut off at its last index.
    const std::size_t teachers = std::min<std::size_t>(plan->LehrerZahl, info->Lehrerzeilen.size() - 1);
    for (std::size_t t = 1; t <= teachers; ++t) {
        const std::string name(plan->teacher(t)->Kuerzel.view());
        const std::size_t row = FindOrAddStatisticsTeacher(stat, name);
        info->Lehrerzeilen[t] = static_cast<std::uint16_t>(row);
        if (row == 0 || row <= before)
            continue; // the discard row, or a row another timetable brought in with its counts
        TStatistikLehrer& r = stat.Lehrer[row];
        const std::int32_t threshold = file.ReadInteger(kUnpaid, name, kDefaultUnpaidThreshold);
        // Schwelle is an unsigned byte: a stored 300 becomes 255 and a negative number 0, instead
        // of wrapping.
        r.Schwelle = static_cast<std::uint8_t>(std::clamp(threshold, 0, 255));
        for (std::size_t c = 1; c <= stat.MonatsZahl && c <= kStatisticsMonths; ++c) {
            std::int16_t v[3] = {};
            ParseStatisticsCounts(file.ReadString(monthSection(stat.Monate[c]), "L" + name, "0 0 0"), v, 3);
            r.Plus[c] = v[0];
            r.Minus[c] = v[1];
            r.Aufsichten[c] = v[2];
        }
        std::int16_t exams[2] = {};
        ParseStatisticsCounts(file.ReadString(kExams, "L" + name, "0 0"), exams, 2);
        r.Pruefung1 = exams[0];
        r.Pruefung2 = exams[1];
        // HasNegativeHourBalance reads the totals at position 0, so they must be right without
        // waiting for a balancing run.
        recomputeTotals(stat, r);
    }
    const std::size_t classesBefore = stat.KlassenZahl;
    info->Klassenzeilen = {};
    const std::size_t classes = std::min<std::size_t>(plan->KlassenZahl, info->Klassenzeilen.size() - 1);
    for (std::size_t k = 1; k <= classes; ++k) {
        const std::string name(plan->schoolClass(k)->Kuerzel.view());
        const std::size_t row = FindOrAddStatisticsClass(stat, name);
        info->Klassenzeilen[k] = static_cast<std::uint16_t>(row);
        if (row == 0 || row <= classesBefore)
            continue;
        TStatistikKlasse& r = stat.Klassen[row];
        for (std::size_t c = 1; c <= stat.MonatsZahl && c <= kStatisticsMonths; ++c)
            ParseStatisticsCounts(file.ReadString(monthSection(stat.Monate[c]), "K" + name, "0 0 0 0 0 0"),
                                  r.Werte[c].data(), 6);
    }
    // Set before the mean is worked out, so the links hold even when the function ends with false
    // below.
    info->StatistikVerknuepft = 1;

    // Mean and spread of plus minus minus hours per weekly hour over the school year so far.
    const std::int32_t yearStart = GetFirstOfMonth(ctx.Schuljahr.von);
    const std::int32_t current = GetFirstOfMonth(ctx.Arbeitsdatum);
    double sum = 0.0, squares = 0.0;
    int counted = 0;
    for (std::size_t t = 1; t <= teachers; ++t) {
        const TLehrer* l = plan->teacher(t);
        const std::size_t row = info->Lehrerzeilen[t];
        // Skips teachers without weekly hours, which also keeps the divisor below from being 0,
        // and teachers who found no room in the table.
        if (l->Wochenstunden == 0 || row == 0)
            continue;
        const TStatistikLehrer& r = stat.Lehrer[row];
        double balance = 0.0;
        // The working date's month is included here, unlike in the sums of SumPlusHoursToDate and
        // SumMinusHoursToDate.
        for (std::size_t c = 1; c <= stat.MonatsZahl && c <= kStatisticsMonths; ++c)
            if (stat.Monate[c] >= yearStart && stat.Monate[c] <= current)
                balance += r.Plus[c] - r.Minus[c];
        const double hours = l->SollStunden != 0 ? l->SollStunden : l->Wochenstunden;
        // Dividing by the weekly hours makes part-time and full-time teachers comparable: 4 extra
        // hours are 0.2 at 20 weekly hours and 0.4 at 10. These two give a mean of 0.3 and a
        // spread of 0.1.
        const double q = balance / hours;
        sum += q;
        squares += q * q;
        ++counted;
    }
    stat.MehrarbeitMittel = 0.0;
    stat.MehrarbeitStreuung = 0.01;
    if (counted == 0)
        return false;
    const double mean = sum / counted;
    stat.MehrarbeitMittel = mean;
    // With nearly equal values, rounding can push the difference slightly below zero, where the
    // square root would give no number; hence the absolute value. The lower limit keeps the spread
    // above zero.
    stat.MehrarbeitStreuung = std::max(0.01, std::sqrt(std::fabs(squares / counted - mean * mean)));
    return true;
}

// Writes only months that have a column; sections of other months stay as they are. The prefixes L
// and K keep a teacher and a class of the same name apart within a section.
void SaveStatistics(const TMehrarbeitsstatistik& stat, tnewinifile& file)
{
    std::set<std::string> known, knownTeachers;
    for (std::size_t r = 1; r <= stat.LehrerZahl && r < stat.Lehrer.size(); ++r)
        knownTeachers.insert("L" + std::string(stat.Lehrer[r].Kuerzel.view()));
    // The exam section is merged against the teacher keys alone, so that set is kept apart from
    // the one with the classes.
    known = knownTeachers;
    for (std::size_t r = 1; r <= stat.KlassenZahl && r < stat.Klassen.size(); ++r)
        known.insert("K" + std::string(stat.Klassen[r].Name.view()));
    for (std::size_t c = 1; c <= stat.MonatsZahl && c <= kStatisticsMonths; ++c) {
        const std::string section = monthSection(stat.Monate[c]);
        std::vector<std::string> lines = foreignLines(file, section, known);
        for (std::size_t r = 1; r <= stat.KlassenZahl && r < stat.Klassen.size(); ++r) {
            const TStatistikKlasse& k = stat.Klassen[r];
            if (!hasClassCounts(k, c))
                continue;
            std::string line = "K" + std::string(k.Name.view()) + "=";
            for (std::size_t i = 0; i < 6; ++i)
                line += (i ? " " : "") + std::to_string(k.Werte[c][i]);
            lines.push_back(line);
        }
        for (std::size_t r = 1; r <= stat.LehrerZahl && r < stat.Lehrer.size(); ++r) {
            const TStatistikLehrer& t = stat.Lehrer[r];
            if (hasCounts(t, c))
                lines.push_back("L" + std::string(t.Kuerzel.view()) + "=" + std::to_string(t.Plus[c]) + " " +
                                std::to_string(t.Minus[c]) + " " + std::to_string(t.Aufsichten[c]));
        }
        // An empty month section would still count as a month to code that goes by section names,
        // such as FindStatisticsSectionRange.
        if (lines.empty())
            file.EraseSection(section);
        else
            file.ReplaceSection(section, lines);
    }
    std::vector<std::string> exams = foreignLines(file, kExams, knownTeachers);
    for (std::size_t r = 1; r <= stat.LehrerZahl && r < stat.Lehrer.size(); ++r) {
        const TStatistikLehrer& t = stat.Lehrer[r];
        if (t.Pruefung1 != 0 || t.Pruefung2 != 0)
            exams.push_back("L" + std::string(t.Kuerzel.view()) + "=" + std::to_string(t.Pruefung1) + " " +
                            std::to_string(t.Pruefung2));
    }
    if (exams.empty())
        file.EraseSection(kExams);
    else
        file.ReplaceSection(kExams, exams);
    file.WriteInteger(kSection, "VonDatum", stat.VonDatum);
    file.WriteInteger(kSection, "BisDatum", stat.BisDatum);
    // The version marks the present form: without it IsOldStatisticsForm answers true on the next
    // load.
    file.WriteInteger(kSection, "Version", kStatisticsFileVersion);
    for (std::size_t r = 1; r <= stat.LehrerZahl && r < stat.Lehrer.size(); ++r) {
        const TStatistikLehrer& t = stat.Lehrer[r];
        const std::string name(t.Kuerzel.view());
        if (name.empty())
            continue;
        // The default is stored as a missing key, which LoadStatistics reads back as the same
        // default. A key left from an earlier, different threshold has to go, or it would win
        // again.
        if (t.Schwelle == kDefaultUnpaidThreshold)
            file.DeleteKey(kUnpaid, name);
        else
            file.WriteInteger(kUnpaid, name, t.Schwelle);
    }
}

// Erases the day sections dated from `from` to `to`, both included. The month sections stay, and
// so do names whose date cannot be read.
void DeleteStatisticsDetails(const SubstContext& ctx, tnewinifile& file, std::int32_t from, std::int32_t to)
{
    std::vector<std::string> sections;
    file.ReadSections(sections);
    for (const std::string& name : sections) {
        if (name.size() < 8 || name[0] != 'v')
            continue;
        const std::int32_t date = ParseDateText(ctx, name.substr(2, 6));
        if (date > 0 && date >= from && date <= to)
            file.EraseSection(name);
    }
}

// Removes whole months from the file and the table, then pulls the period in to match. The working
// date's month survives in both.
void DeleteStatisticsMonths(const SubstContext& ctx, TMehrarbeitsstatistik& stat, tnewinifile& file,
                            std::int32_t from, std::int32_t to)
{
    // The period can hold more months than the table has columns. When the range reaches the month
    // in the last column, it is extended to the end of the period so that months beyond the table
    // go too.
    if (stat.MonatsZahl >= kStatisticsMonths && GetFirstOfMonth(to) >= stat.Monate[kStatisticsMonths])
        to = stat.BisDatum;
    const std::int32_t current = GetFirstOfMonth(ctx.Arbeitsdatum);
    const std::int32_t first = GetFirstOfMonth(from);
    // With `to` on 30 April the limit is 1 May and April goes; with 29 April the limit is 1 April
    // and April stays.
    const std::int32_t end = GetFirstOfMonth(to + 1); // a month only partly in the range stays
    auto doomed = [&](std::int32_t month) { return month != current && month >= first && month < end; };

    std::vector<std::string> sections;
    file.ReadSections(sections);
    for (const std::string& name : sections) {
        if (name.size() < 4 || name.compare(0, 3, "Mon") != 0)
            continue;
        const auto n = TryParseInteger(name.substr(3, 6));
        const std::int32_t month = n ? static_cast<std::int32_t>(*n) : 0;
        // A month section whose number cannot be read or is not positive is erased whatever the
        // range.
        if (month <= 0 || doomed(month))
            file.EraseSection(name);
    }
    // Runs downwards because a deletion moves the later columns one place down; going upwards
    // would skip the column that moved in.
    for (std::size_t c = std::min(stat.MonatsZahl, kStatisticsMonths); c >= 1; --c)
        if (doomed(stat.Monate[c]))
            DeleteStatisticsMonthColumn(ctx, stat, c);

    // When the range covers the old start, the period begins on the day after the range, but not
    // later than the working date's month: deleting up to 31 December with a working date in March
    // gives 1 January, deleting up to 30 April gives 1 March.
    if (stat.VonDatum >= from)
        stat.VonDatum = std::max(stat.VonDatum, std::min(current, to + 1));
    // When the range reaches the end of the period, the new end is the first of the month after
    // the working date's, or `from` if that is later.
    if (to >= stat.BisDatum - 1)
        stat.BisDatum = std::max(nextMonth(current), from);
    stat.VonDatum = std::min(stat.VonDatum, stat.BisDatum);
    if (stat.MonatsZahl == 0)
        LoadStatisticsMonths(ctx, stat, file);
    // Deleting a column leaves the totals at position 0 as they were, so they would still include
    // the removed months.
    for (std::size_t r = 1; r <= stat.LehrerZahl && r < stat.Lehrer.size(); ++r)
        recomputeTotals(stat, stat.Lehrer[r]);
}

// Compares the totals of all month columns, without the carry-over and without the offsets between
// months; equal totals give false.
bool HasNegativeHourBalance(const SubstContext& ctx, const TTagesplan& day, std::size_t teacher)
{
    const tstundenplaninfo* info = ctx.timetable(day.PlanIndex);
    const TMehrarbeitsstatistik* stat = ctx.Statistik;
    if (!stat || !info || !info->StatistikVerknuepft || teacher >= info->Lehrerzeilen.size())
        return false;
    const std::size_t row = info->Lehrerzeilen[teacher];
    // Row 0 is the discard row and says nothing about one teacher. The upper limit catches links
    // left from before a table reset.
    if (row < 1 || row > stat->LehrerZahl)
        return false;
    const TStatistikLehrer& t = stat->Lehrer[row];
    return t.Plus[0] < t.Minus[0];
}

// Writes letter, number and bar for each positive count: letters "ab" with counts 3 and 0 give
// "a3|". The array must hold as many counts as there are letters.
std::string FormatCountText(std::string_view letters, const std::int32_t* counts)
{
    std::string text;
    for (std::size_t i = 0; i < letters.size(); ++i)
        if (counts[i] > 0)
            text += std::string(1, letters[i]) + std::to_string(counts[i]) + "|";
    return text;
}

// Reverses FormatCountText. All counts start at 0, so letters missing from the text read as 0, and
// fields with an unknown letter are ignored: "a3|c5|" with letters "ab" gives 3 and 0.
void ParseCountText(std::string_view text, std::string_view letters, std::int32_t* counts)
{
    std::fill(counts, counts + letters.size(), 0);
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('|', pos);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view field = text.substr(pos, end - pos);
        if (!field.empty()) {
            const auto n = TryParseInteger(field.substr(1));
            for (std::size_t i = 0; i < letters.size(); ++i)
                if (letters[i] == field[0])
                    counts[i] = n ? *n : 0;
        }
        pos = end + 1;
    }
}

const char* const kOldStatisticsTooLongQuestion =
    "Die Mehrarbeitsstatistik umfasst jetzt mehr als ein Jahr.\r\nDas ist nicht sinnvoll. Soll sie gel\xF6scht werden?";
// The literal is split after the umlaut because a hex escape takes in every hex digit that
// follows, and the "be" of the next word would be read as part of it.
const char* const kOldStatisticsAcrossYearsQuestion =
    "Die Mehrarbeitsstatistik geht \xFC" "ber den Schuljahreswechsel hinweg.\r\nSoll sie gel\xF6scht werden?";

// True also for a file that merely lacks the version; holdsOldForm adds the tests that tell
// whether there is anything to convert.
bool IsOldStatisticsForm(const tnewinifile& file) { return file.ReadString(kSection, "Version", "").empty(); }

namespace {

// The fallback for an undecodable date is a real month number, which keeps the index into the
// twelve month balances within bounds.
int monthOf(std::int32_t date)
{
    const auto c = DecodeDayNumber(date);
    return c ? c->month : 3;
}

// Mean and spread of the balance per weekly hour over the timetable's teachers with lessons.
void setBalanceSpread(TMehrarbeitsstatistik& stat, const tdaten2& plan,
                      const std::function<std::optional<double>(std::size_t)>& balanceOf)
{
    // Follows the formula of LoadStatistics, with the balance supplied by the caller. A teacher
    // for whom it supplies none is left out of the mean instead of counting as 0.
    double sum = 0.0, squares = 0.0;
    int counted = 0;
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t) {
        const TLehrer* l = plan.teacher(t);
        const std::optional<double> balance = l && l->Wochenstunden != 0 ? balanceOf(t) : std::nullopt;
        if (!balance)
            continue;
        const double q = *balance / (l->SollStunden != 0 ? l->SollStunden : l->Wochenstunden);
        sum += q;
        squares += q * q;
        ++counted;
    }
    stat.MehrarbeitMittel = 0.0;
    stat.MehrarbeitStreuung = 0.01;
    if (counted == 0)
        return;
    const double mean = sum / counted;
    stat.MehrarbeitMittel = mean;
    stat.MehrarbeitStreuung = std::max(0.01, std::sqrt(std::fabs(squares / counted - mean * mean)));
}

} // namespace

// Reads the old lines and sets mean and spread, but adds no rows; that is left to
// ConvertOldStatistics. It gives nothing when the period is unusable or the user agrees to delete
// the statistics.
std::optional<OldStatistics> ReadOldStatistics(SubstContext& ctx, TMehrarbeitsstatistik& stat, tnewinifile& file,
                                               std::size_t timetable)
{
    tnewinifile* source = &file;
    if (file.ReadInteger(kSection, "VonDatum", 0) == 0 && ctx.VertretIni &&
        ctx.VertretIni->ReadInteger(kSection, "VonDatum", 0) != 0)
        source = ctx.VertretIni;
    OldStatistics old;
    old.VonDatum = source->ReadInteger(kSection, "VonDatum", 0);
    old.BisDatum = source->ReadInteger(kSection, "BisDatum", 0);
    // Giving up empties the table and erases the old section at its source, so the same lines are
    // not offered again.
    auto dropAll = [&] {
        ResetStatisticsTable(ctx, stat);
        source->EraseSection(kSection);
        return std::nullopt;
    };
    if (old.VonDatum <= 0 || old.BisDatum <= 0 || old.BisDatum < old.VonDatum || !DecodeDayNumber(old.VonDatum) ||
        !DecodeDayNumber(old.BisDatum))
        return dropAll();
    // Answering no keeps the data and goes on with the conversion.
    if (old.BisDatum - old.VonDatum > 366 && ConfirmYesNo(kOldStatisticsTooLongQuestion))
        return dropAll();
    // Asks when the period starts in January to July and ends in September to December: February
    // to October asks, September to June does not.
    if (monthOf(old.BisDatum) >= 9 && monthOf(old.VonDatum) <= 7 && ConfirmYesNo(kOldStatisticsAcrossYearsQuestion))
        return dropAll();

    std::vector<std::string> keys;
    source->ReadSection(kSection, keys);
    for (const std::string& key : keys) {
        if (key.empty() || key == "VonDatum" || key == "BisDatum" || key == "Version")
            continue;
        // The first twelve values are the balances of January to December, the last two the exam
        // counters.
        std::array<std::int16_t, 14> values{};
        const std::string text = source->ReadString(kSection, key, "");
        std::size_t pos = 0;
        for (std::size_t i = 0; i < values.size(); ++i) {
            while (pos < text.size() && text[pos] == ' ')
                ++pos;
            const std::size_t end = std::min(text.find(' ', pos), text.size());
            const auto n = TryParseInteger(std::string_view(text).substr(pos, end - pos));
            // Here the sign is kept, unlike in ParseStatisticsCounts, because a negative value is
            // a balance of minus hours.
            values[i] = static_cast<std::int16_t>(std::clamp(n.value_or(0), -32768, 32767));
            pos = end;
        }
        // Cut to five characters, the length of the short names it is later compared with.
        old.Lehrer.emplace_back(key.substr(0, 5), values);
    }
    if (const tdaten2* plan = ctx.planOf(timetable))
        setBalanceSpread(stat, *plan, [&](std::size_t t) -> std::optional<double> {
            const std::string_view name = plan->teacher(t)->Kuerzel.view();
            for (const auto& [shortName, values] : old.Lehrer)
                if (shortName == name) {
                    double sum = 0.0;
                    for (std::size_t m = 0; m < 12; ++m)
                        sum += values[m];
                    return sum;
                }
            return std::nullopt;
        });
    // Lines taken from the settings are erased there once read. A section in the statistics file
    // itself stays until ConvertOldStatistics replaces it.
    if (source != &file)
        source->EraseSection(kSection);
    return old;
}

// Links teachers and classes to rows as LoadStatistics does. The month columns must already be
// set, because each column picks its value by its calendar month.
void ConvertOldStatistics(SubstContext& ctx, TMehrarbeitsstatistik& stat, const OldStatistics& old,
                          tnewinifile& file, std::size_t timetable)
{
    tstundenplaninfo* info = ctx.timetable(timetable);
    const tdaten2* plan = ctx.planOf(timetable);
    if (!ctx.isSubstitutionPlanner() || !info || !plan)
        return;
    info->Lehrerzeilen = {};
    const std::size_t teachers = std::min<std::size_t>(plan->LehrerZahl, info->Lehrerzeilen.size() - 1);
    for (std::size_t t = 1; t <= teachers; ++t) {
        const std::string name(plan->teacher(t)->Kuerzel.view());
        const std::size_t row = FindOrAddStatisticsTeacher(stat, name);
        info->Lehrerzeilen[t] = static_cast<std::uint16_t>(row);
        // Teachers without a row, or without a line in the old data, keep their link but take over
        // no counts.
        if (row == 0)
            continue;
        const auto it = std::find_if(old.Lehrer.begin(), old.Lehrer.end(), [&](const auto& l) { return l.first == name; });
        if (it == old.Lehrer.end())
            continue;
        TStatistikLehrer& r = stat.Lehrer[row];
        for (std::size_t c = 1; c <= stat.MonatsZahl && c <= kStatisticsMonths; ++c) {
            // A single balance becomes either plus or minus hours: -4 in third place gives the
            // March column Plus 0 and Minus 4.
            const std::int16_t v = it->second[static_cast<std::size_t>(monthOf(stat.Monate[c]) - 1)];
            r.Plus[c] = v > 0 ? v : 0;
            // Negating -32768 gives 32768, one more than 16 bits can hold, hence the cap.
            r.Minus[c] = v < 0 ? static_cast<std::int16_t>(std::min(-static_cast<int>(v), 32767)) : 0;
            r.Aufsichten[c] = 0;
        }
        r.Pruefung1 = it->second[12];
        r.Pruefung2 = it->second[13];
        recomputeTotals(stat, r);
    }
    info->Klassenzeilen = {};
    const std::size_t classes = std::min<std::size_t>(plan->KlassenZahl, info->Klassenzeilen.size() - 1);
    for (std::size_t k = 1; k <= classes; ++k)
        info->Klassenzeilen[k] =
            static_cast<std::uint16_t>(FindOrAddStatisticsClass(stat, plan->schoolClass(k)->Kuerzel.view()));
    info->StatistikVerknuepft = 1;
    // Writes only the period and the version, without which the file would pass for the old form
    // again; the converted counts reach it through SaveStatistics.
    if (ctx.Schreibrecht) {
        file.EraseSection(kSection);
        file.WriteInteger(kSection, "VonDatum", stat.VonDatum);
        file.WriteInteger(kSection, "BisDatum", stat.BisDatum);
        file.WriteInteger(kSection, "Version", kStatisticsFileVersion);
    }
}

// The order matters: the old lines are read while their section still exists, their period gives
// the columns, and the conversion then fills them.
bool LoadOldStatistics(SubstContext& ctx, TMehrarbeitsstatistik& stat, tnewinifile& file, std::size_t timetable)
{
    if (!ctx.isSubstitutionPlanner())
        return false;
    const std::optional<OldStatistics> old = ReadOldStatistics(ctx, stat, file, timetable);
    if (!old)
        return false;
    // The months come from the period the old form names; the section still holds it here.
    const auto period = tnewinifile::CreateEmpty(file.fileName());
    // LoadStatisticsMonths takes its period from an ini file, while the old one may have come from
    // the settings, so it is passed on in a temporary one.
    period->WriteInteger(kSection, "VonDatum", old->VonDatum);
    period->WriteInteger(kSection, "BisDatum", old->BisDatum);
    LoadStatisticsMonths(ctx, stat, *period);
    ConvertOldStatistics(ctx, stat, *old, file, timetable);
    return true;
}

// Counts one day from its detail section. With `current` set it books into the counters that run
// up to the working date and needs no month column; otherwise into the month's column and the
// total at position 0.
void CountDayDetailsIntoStatistics(SubstContext& ctx, TMehrarbeitsstatistik& stat, const tnewinifile& file,
                                   std::int32_t date, bool current)
{
    if (!ctx.isSubstitutionPlanner() || date <= ctx.PlanZahlGrenze())
        return;
    const std::size_t column = current ? 0 : GetStatisticsMonthColumn(ctx, stat, date, true);
    if (!current && column == 0)
        return;
    // The section has the same name as the day's file, built from the plan index and the date.
    const std::string section = BuildDayFileName(ctx, GetPlanIndexForDate(ctx, date), date);
    std::vector<std::string> keys;
    file.ReadSection(section, keys);
    auto bumpBy = [](std::int16_t& v) { v = static_cast<std::int16_t>(std::min(v + 1, 32767)); };
    for (const std::string& key : keys) {
        const auto n = TryParseInteger(key);
        if (!n || *n <= 0)
            continue;
        // A line starts with the flags and the short name, divided by bars. "48|ABC|" has both 16
        // and 32 set and so counts one plus and one minus hour for ABC. Lines without a bar,
        // readable flags or a name are skipped.
        const std::string line = file.ReadString(section, key, "");
        const std::size_t bar = line.find('|');
        if (bar == std::string::npos)
            continue;
        const auto flags = TryParseInteger(std::string_view(line).substr(0, bar));
        const std::size_t end = std::min(line.find('|', bar + 1), line.size());
        const std::string name = line.substr(bar + 1, end - bar - 1);
        if (!flags || name.empty())
            continue;
        // A full table answers row 0, so the hours land in the discard row instead of with a wrong
        // teacher.
        const std::size_t row = FindOrAddStatisticsTeacher(stat, name);
        TStatistikLehrer& r = stat.Lehrer[row];
        const auto f = static_cast<std::uint32_t>(*flags);
        if (f & 0x10u) {
            bumpBy(current ? r.PlusAktuell : r.Plus[column]);
            if (!current)
                bumpBy(r.Plus[0]);
        }
        if (f & 0x20u) {
            bumpBy(current ? r.MinusAktuell : r.Minus[column]);
            if (!current)
                bumpBy(r.Minus[0]);
        }
    }
}

// Counts the extra-work records of a loaded day into the counters up to the working date. Teachers
// are found through the links of the day's timetable, so those must be set.
void CountCachedDayIntoCurrentMonth(SubstContext& ctx, TMehrarbeitsstatistik& stat, const TTagesplan& day)
{
    const tstundenplaninfo* info = ctx.timetable(day.PlanIndex);
    if (!ctx.isSubstitutionPlanner() || !info || IsPermanentPlan(ctx, day))
        return;
    for (std::size_t i = 1; i <= day.MehrarbeitZahl && i < day.Mehrarbeit.size(); ++i) {
        const TMehrarbeitseintrag& m = day.Mehrarbeit[i];
        if (m.Lehrer == 0 || m.Lehrer >= info->Lehrerzeilen.size())
            continue;
        const std::size_t row = info->Lehrerzeilen[m.Lehrer];
        // Row 0 is let through on purpose of the index check: such a teacher's hours go to the
        // discard row.
        if (row > stat.LehrerZahl)
            continue;
        TStatistikLehrer& r = stat.Lehrer[row];
        if (m.Flags & 0x10u)
            r.PlusAktuell = static_cast<std::int16_t>(std::min(r.PlusAktuell + 1, 32767));
        if (m.Flags & 0x20u)
            r.MinusAktuell = static_cast<std::int16_t>(std::min(r.MinusAktuell + 1, 32767));
    }
}

// Empties the counters up to the working date and fills them again day by day, the working date
// included. A loaded day is counted from its records, which may be newer than the file; other days
// come from the detail sections.
void RecountCurrentMonth(SubstContext& ctx, TMehrarbeitsstatistik& stat, const tnewinifile& file)
{
    if (!ctx.isSubstitutionPlanner())
        return;
    for (std::size_t r = 0; r <= stat.LehrerZahl && r < stat.Lehrer.size(); ++r) {
        stat.Lehrer[r].PlusAktuell = 0;
        stat.Lehrer[r].MinusAktuell = 0;
        stat.Lehrer[r].AufsichtenAktuell = 0;
    }
    // A date no active timetable covers has no day to count; asking for its timetable would
    // stretch the nearest one's period back to it.
    auto covered = [&ctx](std::int32_t d) {
        return std::any_of(ctx.Stundenplaene.begin(), ctx.Stundenplaene.end(),
                           [d](const tstundenplaninfo& t) { return t.Aktiv && t.Von <= d && d <= t.Bis; });
    };
    const std::int32_t first = GetFirstOfMonth(ctx.Arbeitsdatum);
    for (std::int32_t d = first; d <= ctx.Arbeitsdatum && d - first < 31; ++d) {
        if (!covered(d))
            continue;
        // A day read only for another day's counts booked nothing: its details count.
        const TTagesplan* day = IsDayInCache(ctx, d) ? PeekDayPlan(ctx, d) : nullptr;
        if (day && !(day->Zustand & DayState::ReadForCounts))
            CountCachedDayIntoCurrentMonth(ctx, stat, *day);
        else
            CountDayDetailsIntoStatistics(ctx, stat, file, d, true);
    }
}

// Books a day's records into the month counters without clearing anything first, so a second call
// counts the day twice unless the month was emptied in between, as RecountMonthStatistics does.
void CountDayIntoStatistics(SubstContext& ctx, TTagesplan& day, bool withSupervisions, bool markExtraWork)
{
    if (!ctx.isSubstitutionPlanner() || IsPermanentPlan(ctx, day) || !day.Plan)
        return;
    day.Zustand = static_cast<std::uint16_t>(day.Zustand & ~DayState::Frozen);
    const std::uint16_t extraWorkType = CodeIndexOfLetter(Vertretungsarten.data(), Vertretungsarten.size(), 'm');
    // Marks entries of type 'm' that lack the extra-work flag, leaving out absences, special hours
    // and duties. It runs before the pass over the records, so that pass sees the day as the
    // marking leaves it.
    if (markExtraWork)
        for (std::size_t i = 1; i <= day.EintragZahl; ++i) {
            TVertretungseintrag& e = day.Eintraege[i];
            if (e.Art != extraWorkType || e.has(EntryFlag::ExtraWork) ||
                (e.Flags & (EntryFlag::Absence | EntryFlag::SpecialHour | EntryFlag::Supervision)))
                continue;
            e.Flags |= EntryFlag::ExtraWork;
            day.Geaendert = 1;
            BookEntryExtraWork(ctx, day, i, true, false);
        }
    // Plus and minus are tested separately, as one record can carry both.
    for (std::size_t r = 1; r <= day.MehrarbeitZahl && r < day.Mehrarbeit.size(); ++r) {
        const TMehrarbeitseintrag& m = day.Mehrarbeit[r];
        if (m.Flags & ExtraWorkFlag::Plus)
            AdjustTeacherMonthCounter(ctx, day, m.Lehrer, MonthCounter::Plus, true);
        if (m.Flags & ExtraWorkFlag::Minus)
            AdjustTeacherMonthCounter(ctx, day, m.Lehrer, MonthCounter::Minus, true);
    }
    if (withSupervisions)
        for (std::size_t i = 1; i <= day.EintragZahl; ++i) {
            const TVertretungseintrag& e = day.Eintraege[i];
            if (e.has(EntryFlag::Supervision) && !e.isAbsence() && e.Vertreter != 0)
                AdjustTeacherMonthCounter(ctx, day, e.Vertreter, MonthCounter::Supervision, true);
        }
}

// Empties the month's counts and counts its school days anew. With fromDetails a day's detail
// section comes first and its file is used when there is none; without it the file comes first.
// Supervisions are recounted only without fromDetails.
void RecountMonthStatistics(SubstContext& ctx, const tnewinifile& file, std::size_t timetable, std::int32_t date,
                            bool fromDetails, bool markExtraWork)
{
    TMehrarbeitsstatistik* stat = ctx.Statistik;
    const tdaten2* plan = ctx.planOf(timetable);
    if (!ctx.isSubstitutionPlanner() || !stat || !plan || date <= ctx.PlanZahlGrenze())
        return;
    const std::int32_t end = nextMonth(GetFirstOfMonth(date));
    std::int32_t d = GetFirstOfMonth(date);
    PreviousTimetableWeekday(ctx, *plan, d);
    NextSchoolDay(ctx, *plan, d);
    // Fetched before anything is emptied: without a column the function ends with the counts
    // unchanged.
    const std::size_t column = GetStatisticsMonthColumn(ctx, *stat, date, true);
    if (column == 0)
        return;
    // Takes the month out of the total before setting it to 0, so the total stays the sum of the
    // other months: a total of 12 with 5 in this month becomes 7. Counting the days then raises
    // both again.
    auto take = [](std::int16_t& total, std::int16_t& value) {
        total = static_cast<std::int16_t>(std::clamp(total - value, -32768, 32767));
        value = 0;
    };
    for (std::size_t r = 1; r <= stat->LehrerZahl && r < stat->Lehrer.size(); ++r) {
        TStatistikLehrer& t = stat->Lehrer[r];
        take(t.Plus[0], t.Plus[column]);
        take(t.Minus[0], t.Minus[column]);
        // The detail sections carry no supervisions.
        if (!fromDetails)
            take(t.Aufsichten[0], t.Aufsichten[column]);
    }
    // No month has 40 days, so the guard cuts nothing off and ends only a walk that goes wrong.
    for (int guard = 0; d < end && guard < 40; ++guard) {
        const std::string name = BuildDayFileName(ctx, GetPlanIndexForDate(ctx, d), d);
        std::error_code ec;
        // With the error code, a path that cannot be checked counts as a missing file instead of
        // throwing.
        const bool hasFile = std::filesystem::exists(ctx.Optionen.vtpfad / ("y" + name), ec);
        const bool hasDetails = file.SectionExists(name);
        if (fromDetails ? hasDetails : !hasFile) {
            CountDayDetailsIntoStatistics(ctx, *stat, file, d, false);
        } else if (hasFile) {
            // A day read only for counts is read again for work, and books then.
            const TTagesplan* cached = IsDayInCache(ctx, d) ? PeekDayPlan(ctx, d) : nullptr;
            // Must be settled before GetDayPlan, which may load the day and so hide whether this
            // call was the one that read it.
            const bool readHere = !cached || (cached->Zustand & DayState::ReadForCounts);
            // A day from BisDatum on is not counted below unless fromDetails is set, so what its
            // reading booked stays in. With fromDetails the supervision steps stay too, as
            // supervisions are neither emptied above nor counted below.
            if (DayHandle day = GetDayPlan(ctx, d)) {
                // Reading the day booked what its records bring in, and the count below takes
                // them again: the read's steps go out of the counts, kept for its next read.
                if (readHere && (fromDetails || d < stat->BisDatum))
                    for (const DayBooking& b : day->loadBookings)
                        if (!fromDetails || static_cast<MonthCounter>(b.kind) != MonthCounter::Supervision)
                            AdjustTeacherMonthCounter(ctx, *day, b.teacher, static_cast<MonthCounter>(b.kind), !b.add);
                if (fromDetails)
                    CountDayIntoStatistics(ctx, *day, false, false);
                else if (d < stat->BisDatum)
                    CountDayIntoStatistics(ctx, *day, true, markExtraWork);
                day.markChanged();
            }
        }
        // Ends the walk when the next school day does not lie later, which would otherwise count
        // the same day again.
        const std::int32_t before = d;
        NextSchoolDay(ctx, *plan, d);
        if (d <= before)
            break;
    }
}

} // namespace korva
