/*
 * Writes a school's substitution data into one text file and reads such a file back. The text is a
 * run of blocks headed by lines starting with "---": settings, statistics, exam plan, then
 * permanent plans and day plans. The import walks the lines with one shared index, so its steps
 * depend on this block order and on running in sequence. Plans held in memory take precedence over
 * their files on disk unless just the stored state is wanted. On the way in, dates can be moved by
 * an offset, and the target folder is claimed before the first file is written there.
 */
#include "substdata/export_backup.h"

#include "plandata/ini_file.h"
#include "plandata/basic_helpers.h"
#include "plandata/message_boxes.h"
#include "platform/dialog_service.h"
#include "platform/cp1252.h"
#include "platform/files.h"
#include "platform/text_lines.h"
#include "substdata/day_files.h"
#include "substdata/day_numbers.h"
#include "substdata/day_records.h"
#include "substdata/exam_file.h"
#include "substdata/day_lessons.h"
#include "substdata/option_lists.h"
#include "substdata/subst_context.h"
#include "substdata/timetable_settings.h"
#include "substdata/timetables.h"

#include <algorithm>
#include <map>
#include <optional>

namespace korva {
namespace {

namespace fs = std::filesystem;

// 256 MiB, the read limit for the backup itself and for the exam file that goes into it.
constexpr std::uintmax_t kMaxBackupBytes = 256u << 20;
constexpr const char* kStatisticsFile = "mehr.vt";
constexpr const char* kUnreadable = "Importdatei konnte nicht gelesen werden.";
// Plans are numbered 0 to 31, so that each has its own bit in the 32-bit mask of active plans.
constexpr std::size_t kPlanDigits = 32;

// Gives the program folder with a closing slash, as the base that stored paths are made relative
// to. An empty folder stays empty rather than turning into the root "/".
std::string backupBaseFolder(const SubstContext& ctx)
{
    std::string base = ctx.Programmordner.string();
    if (!base.empty() && base.back() != '/')
        base += '/';
    return base;
}

// Undoes the relative paths of the export: a relative name is taken from the program folder, an
// absolute one is kept. An empty name means the program folder itself. Dots such as "../" are
// resolved in the text alone, so the path need not exist.
fs::path expand(const SubstContext& ctx, const std::string& name)
{
    if (name.empty())
        return ctx.Programmordner;
    const fs::path p(name);
    return p.is_relative() ? (ctx.Programmordner / p).lexically_normal() : p.lexically_normal();
}

// Empty text counts as no number, which lets callers test the rest of a key such as "Phase" or
// "Mon" without a length check.
bool isDigits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "ddmmyy" as a day number; -1 when it is no date. Two-digit years are 2000-2099 below 80.
std::int32_t parseDdMmYy(std::string_view text)
{
    // The digit test has to come before the arithmetic below, which subtracts '0' unchecked.
    // "150324" gives day 15, month 3, year 24 and so 2024; "150385" would be 1985.
    if (text.size() != 6 || !isDigits(text))
        return -1;
    const int d = (text[0] - '0') * 10 + (text[1] - '0');
    const int m = (text[2] - '0') * 10 + (text[3] - '0');
    const int y = (text[4] - '0') * 10 + (text[5] - '0');
    const auto date = EncodeDayNumber(y < 80 ? 2000 + y : 1900 + y, m, d);
    return date ? *date : -1;
}

// A day file of the data folder: "v", the plan digit, "ddmmyy" or "000000", ".vt".
struct BackupDayFile {
    // Stays -1 for a name that is no day file. The date can then hold a failed parse, so test this
    // field before using the others.
    int plan = -1;
    bool permanent = false;
    std::int32_t date = 0;
};
// A day file on disk is "y" + its day name; other files of the folder give no plan.
BackupDayFile decodeDayFile(std::string_view file);

BackupDayFile decodeDayFileName(std::string_view name)
{
    // The length 11 is one letter, one plan digit, six date digits and ".vt"; checking it first
    // keeps the fixed positions below within the name.
    BackupDayFile result;
    if (name.size() != 11 || name[0] != 'v' || name.substr(8) != ".vt")
        return result;
    const int digit = DecodePlanDigit(name[1]);
    if (digit < 0 || digit >= static_cast<int>(kPlanDigits))
        return result;
    const std::string_view date = name.substr(2, 6);
    // Six zeros mark the permanent plan. They must be caught before the date parse, which would
    // reject day 0 and lose the plan; the date field stays 0.
    if (date == "000000") {
        result.plan = digit;
        result.permanent = true;
        return result;
    }
    // The plan is filled in after the date has proved readable, so "v3990024.vt" yields no plan
    // although its digit is fine.
    result.date = parseDdMmYy(date);
    if (result.date > 0)
        result.plan = digit;
    return result;
}

BackupDayFile decodeDayFile(std::string_view file)
{
    // "yv3150324.vt" becomes "v3150324.vt" for the decoder; a lone "y" or another first letter
    // gives the default result with plan -1.
    return file.size() > 1 && file[0] == 'y' ? decodeDayFileName(file.substr(1)) : BackupDayFile{};
}

void appendLines(std::string& out, std::string_view text)
{
    // Each line is closed with CR LF, so the next block header starts on a line of its own even
    // when the text had no final line break.
    for (const std::string_view line : platform::splitLines(text, platform::LineEnds::Lf)) {
        out += line;
        out += "\r\n";
    }
}

// Section lines of the statistics file the backup may carry: "Mon" + a day number holds class
// and teacher counters, a day detail section ("v", plan digit, "ddmmyy", ".vt") its records.
bool isStatisticsSectionName(std::string_view name)
{
    // At most seven digits may follow "Mon", and at least one must.
    if (name.substr(0, 3) == "Mon")
        return isDigits(name.substr(3)) && name.size() <= 10;
    // The statistics know no section for a permanent plan, so the name with six zeros is refused
    // here although it decodes to a plan.
    return decodeDayFileName(name).plan >= 0 && !decodeDayFileName(name).permanent;
}

// Accepts whole numbers with an optional minus, parted by exactly one blank: "12 -3 0" passes,
// while "12  3" and a lone "-" fail because an empty piece is no number.
bool isCounterList(std::string_view value)
{
    if (value.empty())
        return false;
    std::size_t pos = 0;
    // The comparison includes the end position so that a trailing blank is noticed: for "12 " the
    // next round starts at 3, finds an empty piece and refuses the list.
    while (pos <= value.size()) {
        std::size_t end = value.find(' ', pos);
        if (end == std::string_view::npos)
            end = value.size();
        std::string_view n = value.substr(pos, end - pos);
        if (!n.empty() && n[0] == '-')
            n.remove_prefix(1);
        if (!isDigits(n))
            return false;
        pos = end + 1;
    }
    return true;
}

// Only key=value lines of the forms the section is written in are taken over; anything else
// (a section header, a stray line) would change the statistics file beyond that section.
bool isStatisticsLine(std::string_view section, std::string_view line)
{
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos || eq == 0)
        return false;
    const std::string_view key = line.substr(0, eq);
    const std::string_view value = line.substr(eq + 1);
    if (key.find_first_of("[]\r\n") != std::string_view::npos || value.find_first_of("\r\n") != std::string_view::npos)
        return false;
    // Counter sections take keys of two to six characters starting with K or L, and the value must
    // be a pure number list. The day sections below check the key alone, since their values are
    // not all counters.
    if (section.substr(0, 3) == "Mon")
        return (key[0] == 'K' || key[0] == 'L') && key.size() >= 2 && key.size() <= 6 && isCounterList(value);
    static const char* const named[] = {"Fehlgrund",  "Vertretungsartl",  "Vertretungsartu",  "Stundenzahl",
                                        "Fehlgrundx", "Vertretungsartlx", "Vertretungsartux", "Stundenzahlx"};
    if (isDigits(key) || key[0] == 'K' || key[0] == 'J' || key[0] == 'A')
        return true;
    return std::find(std::begin(named), std::end(named), key) != std::end(named);
}

fs::path statisticsFile(const SubstContext& ctx) { return ctx.Optionen.vtpfad / kStatisticsFile; }

// Tells the export that a plan has already been written from memory, so that its possibly older
// file is not added as a second block for the same day.
bool isInMemory(SubstContext& ctx, const BackupDayFile& f)
{
    if (f.permanent) {
        const tstundenplaninfo* t = ctx.timetable(static_cast<std::size_t>(f.plan));
        return t && t->Dauerplan;
    }
    // A day read only for another day's counts is not the planner's: its file is the day.
    const TTagesplan* day = IsDayInCache(ctx, f.date) ? PeekDayPlan(ctx, f.date) : nullptr;
    return day && !(day->Zustand & DayState::ReadForCounts);
}

// Moves a date written as six digits; with an offset of 7, "280224" becomes "060324". Text that is
// no date comes back unchanged, so callers may pass in doubtful pieces.
std::string shiftDdMmYy(std::string_view text, std::int32_t offset)
{
    const std::int32_t date = parseDdMmYy(text);
    return date > 0 ? FormatDdMmYy(date + offset) : std::string(text);
}

} // namespace

std::string BuildDataBackupText(SubstContext& ctx, std::vector<std::string>& failures, bool storedOnly,
                                BackupContents* contents)
{
    BackupContents counted;
    // The version stands first because the import accepts the school year, phase, holiday and
    // extra work keys just after it has read a version of 1 or more.
    std::string out = "---Inidaten---\r\nVersion=1\r\n";
    // Bit d stands for plan d: with plans 0 and 2 active the value is 5.
    std::uint32_t active = 0;
    for (std::size_t d = 0; d < kPlanDigits && d < ctx.Stundenplaene.size(); ++d)
        if (ctx.Stundenplaene[d].Aktiv)
            active |= 1u << d;
    out += "Aktuelleplaene=" + std::to_string(active) + "\r\n";
    const tdaten2* firstPlan = nullptr;
    for (std::size_t d = 0; d < kPlanDigits && d < ctx.Stundenplaene.size(); ++d) {
        const tstundenplaninfo& t = ctx.Stundenplaene[d];
        if (!t.Aktiv)
            continue;
        // Keeps looking until an active timetable with a loaded plan turns up; if none is loaded
        // the pointer stays null and is handed on like that.
        if (!firstPlan)
            firstPlan = t.Plan.get();
        // One character per plan number keeps these keys at a fixed length, which the import
        // relies on to tell them from other keys with the same beginning.
        const char digit = EncodePlanDigit(static_cast<int>(d));
        // Stored relative to the program folder, so that the backup still finds the timetable when
        // the whole installation lies elsewhere; expand() turns it back.
        out += std::string("Plan") + digit + "=" + MakeRelativePath(t.Dateiname, backupBaseFolder(ctx)) + "\r\n";
        out += std::string("Von") + digit + "=" + std::to_string(t.Von) + "\r\n";
        out += std::string("Bis") + digit + "=" + std::to_string(t.Bis) + "\r\n";
    }
    out += "Vertretungspfad=" + MakeRelativePath(ctx.Optionen.vtpfad.string(), backupBaseFolder(ctx)) + "\r\n";
    const TSchuljahr& year = ctx.Schuljahr;
    out += "Svon=" + std::to_string(year.von) + "\r\nSbis=" + std::to_string(year.bis) + "\r\n";
    for (std::size_t n = 0; n < 16; ++n) {
        const std::string text = FormatPhaseDaysText(firstPlan, year, year.Phasentage[n]);
        // The text "@" can be left out because the import presets all sixteen phases with it.
        if (text != "@")
            out += "Phase" + std::to_string(n) + "=" + text + "\r\n";
    }
    // Holiday ranges count from 1, and one without a start is left out together with its end.
    for (std::size_t d = 1; d <= 31; ++d)
        if (year.Fvon[d] > 0) {
            const char digit = EncodePlanDigit(static_cast<int>(d));
            out += std::string("Fvon") + digit + "=" + std::to_string(year.Fvon[d]) + "\r\n";
            out += std::string("Fbis") + digit + "=" + std::to_string(year.Fbis[d]) + "\r\n";
        }
    // The list starts at index 1. The second bound guards against a stored count larger than the
    // list.
    for (std::int32_t n = 1; n <= year.PlanMehrarbeitZahl && n < static_cast<std::int32_t>(year.PlanMehrarbeitListe.size()); ++n)
        out += "PM" + std::to_string(n) + "=" + FormatPlannedExtraWorkLine(year.PlanMehrarbeitListe[n]) + "\r\n";

    // Written even without a statistics file: the import takes running out of lines after the
    // settings as a damaged backup, and this header prevents that.
    out += "---Statistik---\r\n";
    std::error_code ec;
    if (fs::exists(statisticsFile(ctx), ec)) {
        counted.statistics = true;
        tnewinifile stat(statisticsFile(ctx));
        // These two lines must stay directly below the header, dates first, because the import
        // looks for them by position and not by searching.
        out += "VonDatum=" + std::to_string(stat.ReadInteger("Statistik", "VonDatum", 0)) + "\r\n";
        out += "BisDatum=" + std::to_string(stat.ReadInteger("Statistik", "BisDatum", 0)) + "\r\n";
        std::vector<std::string> sections;
        stat.ReadSections(sections);
        for (const std::string& name : sections) {
            // Other sections stay behind. The dates from section "Statistik" are already in the
            // two lines above.
            if (name.substr(0, 3) != "Mon" && name.substr(0, 1) != "v")
                continue;
            std::vector<std::string> lines;
            stat.ReadSectionValues(name, lines);
            if (lines.empty())
                continue;
            // Two dashes mark a section inside the block. Three would end the statistics block for
            // the import.
            out += "--" + name + "--\r\n";
            for (const std::string& line : lines)
                out += line + "\r\n";
        }
    }

    const fs::path exam = ExamFilePath(ctx);
    if (fs::exists(exam, ec)) {
        // The literal is split behind \xFC because a hexadecimal escape takes in as many hex
        // digits as follow, and the "f" of "fung" is one.
        out += "---Pr\xFC" "fung---\r\n";
        if (const auto text = platform::readWholeFile(exam, kMaxBackupBytes)) {
            appendLines(out, *text);
            counted.exam = true;
        }
        else
            failures.push_back("Pr\xFC" "fungsdatei konnte nicht gelesen werden.");
    }

    // Plans in memory go first and carry changes not yet saved. With storedOnly nothing comes from
    // memory, and the file loop below delivers these plans instead.
    for (std::size_t d = 0; !storedOnly && d < kPlanDigits && d < ctx.Stundenplaene.size(); ++d)
        if (TTagesplan* p = ctx.Stundenplaene[d].Dauerplan.get()) {
            out += std::string("---Dauerplan") + EncodePlanDigit(static_cast<int>(d)) + "---\r\n";
            appendLines(out, BuildDayFileText(ctx, *p));
            ++counted.permanentPlans;
        }
    // Days without a timetable and days read just for counting are passed over here; the file loop
    // can still pick up the latter from disk.
    for (auto& day : ctx.Tagescache.Tage)
        if (!storedOnly && day && day->Datum > 30000 && day->Plan && !(day->Zustand & DayState::ReadForCounts)) {
            out += "---Tagesplan" + FormatDdMmYy(day->Datum) + "---\r\n";
            appendLines(out, BuildDayFileText(ctx, *day));
            ++counted.days;
        }

    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(ctx.Optionen.vtpfad, ec))
        names.push_back(item.path().filename().string());
    // The order in which a folder lists its files is unspecified; sorting makes the same data give
    // the same text.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const BackupDayFile f = decodeDayFile(name);
        const tstundenplaninfo* t = f.plan >= 0 ? ctx.timetable(static_cast<std::size_t>(f.plan)) : nullptr;
        // Drops foreign files, plans that are not active and days already written from memory.
        // With storedOnly the memory test is skipped, as no memory block was written.
        if (!t || !t->Aktiv || (!storedOnly && isInMemory(ctx, f)))
            continue;
        // A day outside its timetable's period is left out. Permanent plans have no date to
        // compare.
        if (!f.permanent && (f.date < t->Von || f.date > t->Bis))
            continue;
        const auto text = platform::readWholeFile(ctx.Optionen.vtpfad / name, kMaxDayFileBytes);
        if (!text) {
            // After a file that could not be read the backup is incomplete anyway.
            failures.push_back("Nicht alle Dateien wurden richtig eingelesen.");
            break;
        }
        // In a file name such as "yv3000000.vt" position 2 is the plan digit, which goes into the
        // header as it is.
        out += f.permanent ? std::string("---Dauerplan") + name[2] + "---\r\n"
                           : "---Tagesplan" + FormatDdMmYy(f.date) + "---\r\n";
        appendLines(out, *text);
        ++(f.permanent ? counted.permanentPlans : counted.days);
    }
    if (contents)
        *contents = counted;
    return out;
}

// Words the success message from the counts gathered during the export. Zero takes the plural
// form, as in "0 Dauerpläne".
std::string BackupWrittenText(const fs::path& file, const BackupContents& contents, bool storedOnly)
{
    auto count = [](std::size_t n, const char* one, const char* many) {
        return std::to_string(n) + " " + (n == 1 ? one : many);
    };
    std::string held = "die Stundenplanliste und das Schuljahr";
    if (contents.statistics)
        held += ", die Mehrarbeitsstatistik";
    if (contents.exam)
        held += ", die Pr\xFC" "fungsaufsichten";
    held += ", " + count(contents.permanentPlans, "Dauerplan", "Dauerpl\xE4ne") + " und " +
            count(contents.days, "Tagesplan", "Tagespl\xE4ne");
    // The other texts are cp1252 bytes, so the UTF-8 path has to be converted before it is joined
    // to them.
    std::string text = "Die Sicherung wurde in die Datei\r\n" + platform::cp1252::fromUtf8(file.string()) +
                       "\r\ngeschrieben. Sie enth\xE4lt " + held + ".";
    if (storedOnly)
        text += "\r\nSie enth\xE4lt die gespeicherten Vertretungsdaten: \xC4nderungen, die an diesem Arbeitsplatz "
                "ohne Schreibrechte vorgenommen wurden, sind nicht darin.";
    return text;
}

// Writes the file even when some source could not be read, and still returns false then: false
// means missing or incomplete. The caller's failure text is set in that case alone and otherwise
// keeps its old content.
bool ExportDataBackup(SubstContext& ctx, const fs::path& file, std::string* failures, bool show, bool storedOnly,
                      BackupContents* contents)
{
    std::vector<std::string> problems;
    const std::string text = BuildDataBackupText(ctx, problems, storedOnly, contents);
    if (!platform::writeFileAtomically(file, text))
        problems.insert(problems.begin(), "Sicherungsdatei konnte nicht geschrieben werden.");
    if (problems.empty())
        return true;
    std::string message = "Fehler:";
    for (const std::string& p : problems)
        message += "\r\n" + p;
    if (failures)
        *failures = message;
    if (show)
        ShowWarning(message);
    return false;
}

// Finds active timetables whose periods overlap and, with repair, moves or switches them off. The
// mask is input and output: bit i belongs to table entry i, and the Aktiv fields are left to the
// caller. The result is true as soon as an overlap was met, also when repair dealt with it;
// without repair neither table nor mask changes.
bool ResolveTimetableOverlaps(std::vector<tstundenplaninfo>& table, bool repair, std::uint32_t& active)
{
    const std::size_t count = std::min(table.size(), kPlanDigits);
    auto isActive = [&](std::size_t i) { return (active >> i & 1u) != 0; };
    // A period that ends before it starts is switched off first, so it takes no part in the pair
    // comparison.
    for (std::size_t i = 0; i < count; ++i)
        if (isActive(i) && table[i].Bis < table[i].Von && repair)
            active &= ~(1u << i);
    bool overlapped = false;
    for (std::size_t i = 0; i < count; ++i)
        for (std::size_t j = i + 1; j < count; ++j) {
            // Tested anew for each pair because an earlier pair may have switched one of the two
            // off.
            if (!isActive(i) || !isActive(j))
                continue;
            tstundenplaninfo& a = table[i];
            tstundenplaninfo& b = table[j];
            if (AreRangesDisjoint(a.Von, a.Bis, b.Von, b.Bis))
                continue;
            overlapped = true;
            if (!repair)
                continue;
            // The later starting timetable moves behind the other one.
            auto moveBehind = [&](tstundenplaninfo& later, std::size_t laterIndex, const tstundenplaninfo& earlier) {
                // Nothing can follow a timetable with an open end, so the later one is switched
                // off instead of moved.
                if (earlier.Bis >= kOpenEnd) {
                    active &= ~(1u << laterIndex);
                    return;
                }
                // With an earlier period 100 to 200, a later one of 150 to 300 becomes 201 to 300.
                // One of 150 to 180 lies wholly inside and shrinks to the single day 201.
                later.Von = earlier.Bis + 1;
                later.Bis = std::max(later.Bis, later.Von);
            };
            // With equal starts the timetable with the higher index gives way.
            if (b.Von >= a.Von)
                moveBehind(b, j, a);
            else
                moveBehind(a, i, b);
        }
    // Keeps the program from being left without a timetable: the first entry with a file name is
    // switched on when the mask has become empty.
    if (repair && active == 0)
        for (std::size_t i = 0; i < count; ++i)
            if (!table[i].Dateiname.empty()) {
                active |= 1u << i;
                break;
            }
    return overlapped;
}

// Moves the dates in a phase text before handing it to the normal parser. Pieces between bars that
// are six characters long are treated as dates, the rest is copied: with offset 7, "010324|A"
// becomes "080324|A".
void ParsePhaseDaysTextShifted(const TSchuljahr& year, std::string_view text, std::int32_t offset,
                               TAuswahlMenge& days)
{
    if (offset == 0 || text == "@") {
        ParsePhaseDaysText(year, text, days);
        return;
    }
    std::string shifted;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t bar = text.find('|', pos);
        if (bar == std::string_view::npos)
            bar = text.size();
        const std::string_view token = text.substr(pos, bar - pos);
        shifted += token.size() == 6 ? shiftDdMmYy(token, offset) : std::string(token);
        // The bar is put back just where one stood, so a trailing bar survives and no new one
        // appears.
        if (bar < text.size())
            shifted += '|';
        pos = bar + 1;
    }
    ParsePhaseDaysText(year, shifted, days);
}

// Moves the dates inside one line of a permanent plan, which unlike a day plan carries dates in
// its entries. The line is changed in place, and stays as it is when neither field holds a date in
// the accepted range.
void ShiftPermanentEntryDates(const SubstContext& ctx, std::string& line, std::int32_t offset)
{
    if (offset == 0)
        return;
    std::vector<std::string> fields;
    std::size_t pos = 0;
    // The loop ends after storing a field, not before, so that empty fields, the last one
    // included, keep their place when the line is joined again.
    while (true) {
        const std::size_t bar = line.find('|', pos);
        fields.push_back(line.substr(pos, bar == std::string::npos ? std::string::npos : bar - pos));
        if (bar == std::string::npos)
            break;
        pos = bar + 1;
    }
    bool changed = false;
    // Index 0 is the first field, so these are the second and third; shorter lines simply offer
    // fewer.
    for (std::size_t k = 1; k <= 2 && k < fields.size(); ++k) {
        const std::int32_t date = ParseDateText(ctx, fields[k]);
        // The range filters out fields that do not parse to a plausible day number, which would be
        // spoiled by the offset.
        if (date >= 40000 && date <= 50000) {
            fields[k] = FormatDottedDate(date + offset);
            changed = true;
        }
    }
    if (!changed)
        return;
    line.clear();
    for (std::size_t k = 0; k < fields.size(); ++k)
        line += (k ? "|" : "") + fields[k];
}

bool AskForReplacementTimetable(SubstContext& ctx, std::string& fileName, std::string& message)
{
    std::error_code ec;
    if (fs::exists(fileName, ec))
        return true;
    ShowWarning("Die Stundenplandatei\r\n" + fileName +
                "\r\n wurde nicht gefunden. W\xE4hlen Sie daf\xFCr einen Ersatzstundenplan aus.");
    const std::string chosen = ctx.Hooks->ChooseTimetableFile(ctx, fileName);
    if (chosen.empty()) {
        message += fileName + " nicht vorhanden\r\n";
        return false;
    }
    fileName = chosen;
    return true;
}

namespace {

// One import of a backup file: the lines read so far and what they set, step by step. Each step
// returns false when the import stops; the reason is in the message by then.
struct BackupImportRun {
    SubstContext& ctx;
    // Views into the file content held by ImportDataBackup, which must outlive this run.
    const std::vector<std::string_view>& lines;
    const bool intoSandbox;
    const std::int32_t offset;
    const BackupFolderClaim& claimFolder;
    BackupImportResult& result;

    // The next line to read. Each step leaves it on the header of the following block, where the
    // next step expects it.
    std::size_t i = 0;
    // Collected here and copied into the context by storeSchoolYear, so an import that stops
    // earlier leaves the program's school year alone.
    TSchuljahr year;
    // Kept as text because parsing needs the finished school year.
    std::array<std::string, 16> phases;
    std::uint32_t active = 0;
    int version = 0;
    std::string dataFolder;
    // Separates a missing folder line from an empty one: the empty value stands for the program
    // folder.
    bool folderGiven = false;
    std::vector<TPlanMehrarbeit> planned;
    // Where this import writes. It becomes the program's data folder in storeSchoolYear.
    fs::path folder;
    // Empty until the folder was asked for; afterwards it holds the answer, so a refusal is
    // remembered as well.
    std::optional<bool> claimed;
    // Names of the day files written successfully, used later to tell them from files that were
    // there before.
    std::vector<std::string> imported;

    BackupImportRun(SubstContext& context, const std::vector<std::string_view>& backupLines, bool sandbox,
                    std::int32_t dayOffset, const BackupFolderClaim& claim, BackupImportResult& importResult)
        : ctx(context), lines(backupLines), intoSandbox(sandbox), offset(dayOffset), claimFolder(claim), result(importResult)
    {
    }

    void note(const std::string& text) { result.message += text + "\r\n"; }
    std::vector<tstundenplaninfo>& table() { return ctx.Stundenplaene; }
    std::int32_t shifted(std::int32_t value) const
    {
        // Moves real dates alone: values up to the plan number limit and values from kOpenEnd on
        // pass unchanged, so an open end stays open.
        return value > ctx.PlanZahlGrenze() && value < kOpenEnd ? value + offset : value;
    }
    // The folder is claimed once, right before the first file is written into it, so that an
    // import that stops before leaves the lock where it was.
    bool mayWrite()
    {
        // Without a claim function writing is allowed.
        if (!claimed)
            claimed = !claimFolder || claimFolder(folder);
        return *claimed;
    }

    bool readSettings();
    void readSetting(const std::string& key, const std::string& value);
    bool chooseFolder();
    bool activateTimetables();
    bool readStatistics();
    bool storeSchoolYear();
    void readExamsAndPhases();
    void writeDayFiles();
    void sortExistingFiles();
};

bool BackupImportRun::readSettings()
{
    // A backup may begin with another block; then no setting is taken over and the version stays
    // 0.
    if (lines[i] != "---Inidaten---")
        return true;
    for (++i; i < lines.size() && lines[i].substr(0, 3) != "---"; ++i) {
        const std::string_view line = lines[i];
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos)
            continue;
        readSetting(std::string(line.substr(0, eq)), std::string(line.substr(eq + 1)));
    }
    // The export puts a statistics header behind the settings, so reaching the end here means the
    // file is cut off.
    if (i == lines.size()) {
        note(kUnreadable);
        return false;
    }
    return true;
}

void BackupImportRun::readSetting(const std::string& key, const std::string& value)
{
    // Parsed once for all keys. A numeric key whose value is no number matches no branch and is
    // ignored.
    const auto number = TryParseInteger(value);
    // Gives the plan number at the end of a key, or -1 unless exactly one character follows the
    // prefix and the table has that entry. "Von3" gives 3, "Von12" gives -1.
    auto planDigit = [&](std::size_t prefix) -> int {
        if (key.size() != prefix + 1)
            return -1;
        const int d = DecodePlanDigit(key[prefix]);
        return d >= 0 && d < static_cast<int>(kPlanDigits) && static_cast<std::size_t>(d) < table().size() ? d : -1;
    };
    if (key == "Version" && number) {
        version = *number;
    } else if (key == "Aktuelleplaene" && number) {
        active = static_cast<std::uint32_t>(*number);
    } else if (key == "Vertretungspfad") {
        dataFolder = value;
        folderGiven = true;
    } else if (key.rfind("Plan", 0) == 0 && planDigit(4) >= 0) {
        table()[static_cast<std::size_t>(planDigit(4))].Dateiname = expand(ctx, value).string();
    } else if (key.rfind("Von", 0) == 0 && planDigit(3) >= 0 && number) {
        table()[static_cast<std::size_t>(planDigit(3))].Von = shifted(*number);
    } else if (key.rfind("Bis", 0) == 0 && planDigit(3) >= 0 && number) {
        table()[static_cast<std::size_t>(planDigit(3))].Bis = shifted(*number);
    } else if (version >= 1 && key == "Svon" && number) {
        // Depends on the version line having come earlier, as in the export.
        year.von = shifted(*number);
    } else if (version >= 1 && key == "Sbis" && number) {
        year.bis = shifted(*number);
    } else if (version >= 1 && key.rfind("Phase", 0) == 0 && isDigits(key.substr(5))) {
        const auto n = TryParseInteger(key.substr(5));
        if (n && *n >= 0 && *n < 16)
            phases[static_cast<std::size_t>(*n)] = value;
    } else if (version >= 1 && (key.rfind("Fvon", 0) == 0 || key.rfind("Fbis", 0) == 0) && key.size() == 5 && number) {
        const int d = DecodePlanDigit(key[4]);
        // Fvon and Fbis have the same length and differ at position 1, which picks the table to
        // fill.
        if (d >= 1 && d <= 31)
            (key[1] == 'v' ? year.Fvon : year.Fbis)[static_cast<std::size_t>(d)] = shifted(*number);
    } else if (version >= 1 && key.rfind("PM", 0) == 0 && key.size() <= 6 && isDigits(key.substr(2))) {
        TPlanMehrarbeit entry = ParsePlannedExtraWorkLine(value);
        // Entries without a teacher or a lesson are dropped. The limit of 400 bounds the slots
        // that storeSchoolYear fills, which run from 1. The number in the key is not used: entries
        // follow the file's order.
        if (!entry.Lehrer.empty() && !entry.Stunde.empty() && planned.size() < 400) {
            entry.VonDatum = shifted(entry.VonDatum);
            entry.BisDatum = shifted(entry.BisDatum);
            planned.push_back(entry);
        }
    }
}

// The data folder the file names is the real one only after the user agreed to it: the
// file may come from another school or another machine.
bool BackupImportRun::chooseFolder()
{
    folder = ctx.Optionen.vtpfad;
    if (intoSandbox) {
        // The sandbox ignores the folder named in the backup and asks nothing.
        folder = ctx.Sandkastenpfad.empty() ? ctx.Optionen.vtpfad : ctx.Sandkastenpfad;
        return true;
    }
    if (!folderGiven)
        return true;
    const fs::path named = expand(ctx, dataFolder);
    std::error_code ec;
    // Both sides are normalised, so a different spelling of the current folder raises no question.
    if (named != ctx.Optionen.vtpfad.lexically_normal()) {
        platform::Message ask;
        ask.text = "Die Sicherungsdatei nennt als Ordner der Vertretungsdaten\r\n" + named.string() +
                   "\r\nSoll dieser Ordner \xFC" "bernommen werden? Bei Nein werden die Daten in den "
                   "bisherigen Ordner\r\n" +
                   ctx.Optionen.vtpfad.string() + "\r\neingelesen.";
        ask.icon = platform::MessageIcon::Question;
        ask.buttons = {platform::Button::Yes, platform::Button::No, platform::Button::Cancel};
        const platform::Button answer = platform::dialogs().message(ask);
        if (answer == platform::Button::Cancel) {
            note("Import abgebrochen.");
            return false;
        }
        if (answer == platform::Button::Yes)
            folder = named;
    }
    // Checks whichever folder was settled on, the current one too. Cancelling the choice stops the
    // import before a file has been written.
    if (!fs::is_directory(folder, ec)) {
        ShowWarning("Der angegebene Ordner zum Speichern der Vertretungsdaten existiert nicht.\r\n"
                    "W\xE4hlen Sie einen neuen Ordner aus.");
        const std::string chosen = ctx.Hooks->ChooseDataFolder(ctx);
        if (chosen.empty()) {
            note("Import abgebrochen.");
            return false;
        }
        folder = chosen;
    }
    return true;
}

// The timetables the backup names as active, each with its file or a replacement for it.
bool BackupImportRun::activateTimetables()
{
    std::vector<tstundenplaninfo>& plans = table();
    for (std::size_t d = 0; d < kPlanDigits && d < plans.size(); ++d) {
        if (!(active >> d & 1u))
            continue;
        // Works on a copy so the table keeps its name when no replacement is chosen.
        std::string name = plans[d].Dateiname;
        if (name.empty() || !AskForReplacementTimetable(ctx, name, result.message))
            active &= ~(1u << d);
        else
            plans[d].Dateiname = name;
    }
    // Runs after the missing timetables were switched off, so that they cannot push others aside.
    // Any overlap stops the import, before the Aktiv fields or the stored list are touched.
    if (ResolveTimetableOverlaps(plans, true, active)) {
        note("Fehler in der Stundenplanzuordnung\r\nDaten konnten nicht importiert werden.");
        return false;
    }
    for (std::size_t d = 0; d < kPlanDigits && d < plans.size(); ++d)
        plans[d].Aktiv = (active >> d & 1u) ? 1 : 0;
    ctx.AktivePlaene = active;
    SavePlanListToSettings(ctx);
    return true;
}

bool BackupImportRun::readStatistics()
{
    if (i >= lines.size() || lines[i] != "---Statistik---")
        return true;
    ++i;
    // A missing, unreadable or negative date is -1.
    std::int32_t fromDay = -1, toDay = -1;
    if (i < lines.size() && lines[i].rfind("VonDatum=", 0) == 0)
        fromDay = TryParseInteger(lines[i].substr(9)).value_or(-1);
    if (i + 1 < lines.size() && lines[i + 1].rfind("BisDatum=", 0) == 0)
        toDay = TryParseInteger(lines[i + 1].substr(9)).value_or(-1);
    // A backup made without a statistics file has the next block header right here; the step then
    // succeeds and leaves the existing statistics as they are.
    const bool anyStatistics = i < lines.size() && lines[i].substr(0, 3) != "---";
    if (!anyStatistics)
        return true;
    if (fromDay < 0 || toDay < 0) {
        note("Von- oder Bis-Datum in Statistik fehlerhaft");
        return false;
    }
    if (!mayWrite()) {
        note(kBackupFolderRefused);
        return false;
    }
    // Both dates were found at their places by now, so skipping two lines is certain to stay
    // within the list.
    i += 2;
    const fs::path statPath = folder / kStatisticsFile;
    std::unique_ptr<tnewinifile> stat;
    if (intoSandbox) {
        // The sandbox starts from an empty file. Otherwise the existing one is opened, and
        // sections that the backup does not name remain in it.
        stat = tnewinifile::CreateEmpty(statPath);
        stat->WriteInteger("Statistik", "Version", 23);
    } else {
        stat = std::make_unique<tnewinifile>(statPath);
    }
    std::string section;
    std::vector<std::string> sectionLines;
    // Stores the section gathered so far under its name. It has to run at each new section header
    // and once more after the loop, or the last section would be lost.
    auto flush = [&] {
        if (!section.empty())
            stat->ReplaceSection(section, sectionLines);
        section.clear();
        sectionLines.clear();
    };
    bool skipping = false;
    for (; i < lines.size() && lines[i].substr(0, 3) != "---"; ++i) {
        const std::string_view line = lines[i];
        if (line.rfind("--Mon", 0) == 0 || line.rfind("--v", 0) == 0) {
            // Comes before the name check, so that the lines of a refused section cannot end up in
            // the section before it.
            flush();
            std::string name(line);
            // Strips the frame: "--v3150324.vt--" becomes "v3150324.vt".
            name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
            if (!isStatisticsSectionName(name)) {
                note("Ung\xFCltiger Statistikabschnitt \xFC" "bergangen: " + std::string(line));
                skipping = true;
                continue;
            }
            skipping = false;
            if (name[0] == 'v' && offset != 0)
                name = name.substr(0, 2) + shiftDdMmYy(name.substr(2, 6), offset) + ".vt";
            section = name;
            continue;
        }
        if (skipping || section.empty() || line.empty())
            continue;
        if (!isStatisticsLine(section, line)) {
            note("Ung\xFCltige Statistikzeile \xFC" "bergangen: " + std::string(line));
            continue;
        }
        sectionLines.emplace_back(line);
    }
    flush();
    const std::int32_t von = shifted(fromDay), bis = shifted(toDay);
    stat->WriteInteger("Statistik", "VonDatum", von);
    stat->WriteInteger("Statistik", "BisDatum", bis);
    // A failed save is reported but does not stop the import; the plans that follow are still
    // read.
    if (!stat->SaveToFile(statPath))
        note(std::string(kStatisticsFile) + " konnte nicht geschrieben werden.");
    return true;
}

// The data folder, the school year and the planned extra work become the program's own.
bool BackupImportRun::storeSchoolYear()
{
    // Asks for the claim if the statistics step had nothing to write; otherwise the remembered
    // answer is used.
    if (!mayWrite()) {
        note(kBackupFolderRefused);
        return false;
    }
    ctx.Optionen.vtpfad = folder;
    // The sandbox folder applies to the running program but is not written to the settings.
    if (!intoSandbox && ctx.VertretIni)
        ctx.VertretIni->WriteString("Optionen", "vtpfad", folder.string());
    // A backup without a version brings no school year, so the program keeps its own.
    if (version >= 1) {
        year.PlanMehrarbeitZahl = static_cast<std::int32_t>(planned.size());
        // Shifted by one because the list starts at index 1, as the export reads it.
        for (std::size_t n = 0; n < planned.size(); ++n)
            year.PlanMehrarbeitListe[n + 1] = planned[n];
        // The year has to be in the context before the calls below, which work on the context.
        ctx.Schuljahr = year;
        BuildHolidaySet(ctx.Schuljahr);
        SavePlannedExtraWorkList(ctx);
        if (!intoSandbox)
            SaveSchoolYear(ctx);
    }
    return true;
}

// Unlike the steps before, this one cannot stop the import: a failed write becomes a message line.
// Without an exam block an existing exam file is left alone.
void BackupImportRun::readExamsAndPhases()
{
    if (i < lines.size() && lines[i] == "---Pr\xFC" "fung---") {
        std::string text;
        for (++i; i < lines.size() && lines[i].substr(0, 3) != "---"; ++i)
            text += std::string(lines[i]) + "\r\n";
        if (!platform::writeFileAtomically(folder / "pruefung.vt", text))
            note("Die Pr\xFC" "fungsdatei konnte nicht geschrieben werden.");
    }
    if (version >= 1) {
        // The base date is set before the phase texts are parsed against the new school year.
        // Phases missing in the backup are parsed as "@".
        SetPhaseBaseDate(ctx, ctx.Schuljahr);
        for (std::size_t n = 0; n < 16; ++n)
            ParsePhaseDaysTextShifted(ctx.Schuljahr, phases[n], offset, ctx.Schuljahr.Phasentage[n]);
    }
}

// Every permanent plan and day plan block becomes a file in the data folder.
void BackupImportRun::writeDayFiles()
{
    while (i < lines.size()) {
        // The header is consumed whether or not it is understood, so the loop moves on and the
        // body of an unknown block is read past.
        const std::string_view header = lines[i++];
        std::string name;
        bool permanent = false;
        // Twelve characters of "---Dauerplan", one digit and three dashes make 16; the day header
        // below has six date digits instead and so 21.
        if (header.size() == 16 && header.rfind("---Dauerplan", 0) == 0 && header.substr(13) == "---") {
            const int d = DecodePlanDigit(header[12]);
            if (d >= 0 && d < static_cast<int>(kPlanDigits)) {
                name = BuildDayFileName(ctx, static_cast<std::size_t>(d), d);
                permanent = true;
            }
        } else if (header.size() == 21 && header.rfind("---Tagesplan", 0) == 0 && header.substr(18) == "---") {
            std::int32_t date = parseDdMmYy(header.substr(12, 6));
            if (date > 0) {
                date += offset;
                if (intoSandbox) {
                    // Stretches the school year so that the imported day lies within it.
                    ctx.Schuljahr.von = std::min(ctx.Schuljahr.von, date);
                    ctx.Schuljahr.bis = std::max(ctx.Schuljahr.bis, date);
                }
                // The header holds no plan digit, so the timetable is looked up from the moved
                // date. This needs the active timetables to be settled already.
                name = BuildDayFileName(ctx, GetPlanIndexForDate(ctx, date), date);
            }
        }
        std::string text;
        for (; i < lines.size() && lines[i].substr(0, 3) != "---"; ++i) {
            std::string line(lines[i]);
            // Day plans are moved through their file name, while permanent plans hold dates inside
            // their lines.
            if (permanent)
                ShiftPermanentEntryDates(ctx, line, offset);
            text += line + "\r\n";
        }
        if (name.empty())
            continue; // a block without a readable date or digit
        name = "y" + name;
        if (!platform::writeFileAtomically(folder / name, text)) {
            note(name + " konnte nicht geschrieben werden.");
            continue;
        }
        // A file that could not be written is not listed, so an older one of that name is sorted
        // with the existing files afterwards.
        imported.push_back(name);
    }
    result.imported = imported;
}

// The day files already in the folder that the backup did not bring: kept when they belong to
// an active timetable, otherwise foreign.
void BackupImportRun::sortExistingFiles()
{
    // Sorts names into the result lists and changes nothing on disk; what happens to foreign files
    // is left to the caller.
    std::error_code ec;
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(folder, ec))
        names.push_back(item.path().filename().string());
    if (ec)
        note("Fehler bei Testung vorhandener Daten");
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const BackupDayFile f = decodeDayFile(name);
        if (f.plan < 0 || std::find(imported.begin(), imported.end(), name) != imported.end())
            continue;
        const tstundenplaninfo* t = ctx.timetable(static_cast<std::size_t>(f.plan));
        // A permanent plan needs just an active timetable, a day must also fall within its period,
        // both ends included.
        const bool belongs = t && t->Aktiv && (f.permanent || (f.date >= t->Von && f.date <= t->Bis));
        (belongs ? result.kept : result.foreign).push_back(name);
    }
}

} // namespace

BackupImportResult ImportDataBackup(SubstContext& ctx, const fs::path& file, bool intoSandbox, std::int32_t offset,
                                    const BackupFolderClaim& claimFolder)
{
    BackupImportResult result;
    const fs::path source = file.is_relative() ? ctx.Programmordner / file : file;
    const auto content = platform::readWholeFile(source, kMaxBackupBytes);
    if (!content) {
        result.message += std::string(kUnreadable) + "\r\n";
        return result;
    }
    // The lines point into the content read above, which therefore has to live until the end of
    // this function.
    const std::vector<std::string_view> lines = platform::splitLines(*content, platform::LineEnds::Lf);
    BackupImportRun run(ctx, lines, intoSandbox, offset, claimFolder, result);
    // Supplies start values for a backup that does not name the school year's limits.
    GuessSchoolYear(ctx, run.year);
    run.phases.fill("@");
    // Text ahead of the first block header is skipped; a file without any header is refused.
    while (run.i < lines.size() && lines[run.i].substr(0, 3) != "---")
        ++run.i;
    if (run.i == lines.size()) {
        run.note(kUnreadable);
        return result;
    }
    // Loaded before the settings are read, because the backup then overwrites single entries of
    // this table.
    LoadPlanListFromSettings(ctx);
    // The chain stops at the first step that fails, and the order matters: the folder must be
    // known before the statistics are written, and the timetables settled before day files get
    // their names.
    if (!run.readSettings() || !run.chooseFolder() || !run.activateTimetables() || !run.readStatistics()
        || !run.storeSchoolYear())
        return result;
    run.readExamsAndPhases();
    run.writeDayFiles();
    if (!intoSandbox)
        run.sortExistingFiles();
    // Set after the steps have run through; an import that stopped returns the result's initial
    // version.
    result.version = run.version;
    return result;
}

} // namespace korva
