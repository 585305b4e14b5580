/*
 * Hands the days from a given date on to a new timetable by moving them to another plan index.
 * ChangeTimetable works in a fixed order: checks, backup, choice of the index, day files,
 * statistics sections, plan list, second folder, permanent plan. Until the statistics are saved a
 * failure returns with done unset, and renames and section moves made so far are undone. Once the
 * plan list is changed done is true, and later trouble is only added to the message. The smaller
 * public functions supply validity wording, backup names and the search for an unused index.
 */
#include "substui/timetable_change_logic.h"

#include "plandata/ini_file.h"
#include "platform/files.h"
#include "substdata/day_files.h"
#include "substdata/day_numbers.h"
#include "substdata/day_records.h"
#include "substdata/export_backup.h"
#include "substdata/day_lessons.h"
#include "substdata/plan_slots.h"
#include "substdata/subst_context.h"
#include "substdata/timetable_settings.h"
#include "substdata/timetables.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

namespace fs = std::filesystem;

namespace korva {
namespace {

std::string two(int n)
{
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%02d", n % 100);
    return buffer;
}

// The date of a day-file name "yv" + digit + ddmmyy + ".vt" or of a statistics section
// "v" + digit + ddmmyy + ".vt" (`offset` 1 for the leading "y"); 0 for the permanent plan or a
// name that does not read.
std::int32_t dateOfName(const SubstContext& ctx, const std::string& name, std::size_t offset)
{
    // With offset 1 the name yv3050324.vt has 12 characters and the digits start at position 3;
    // with offset 0 the section v3050324.vt has 11 and they start at 2.
    if (name.size() != offset + 11 || !name.ends_with(".vt"))
        return 0;
    const std::string digits = name.substr(offset + 2, 6);
    if (digits == "000000" || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    return ParseDateText(ctx, digits);
}

struct Move {
    fs::path from;
    fs::path to;
};

// Puts back the renames made so far, newest first.
void undoMoves(const std::vector<Move>& done, const FileRename& rename)
{
    for (auto it = done.rbegin(); it != done.rend(); ++it)
        rename(it->to, it->from);
}

struct SectionMove {
    std::string from;
    std::string to;
    std::vector<std::string> lines;
};

// Backward use swaps the two names; the lines kept in each move are enough to restore the section
// without reading the file.
void applySections(tnewinifile& statistics, const std::vector<SectionMove>& moves, bool forward)
{
    for (const SectionMove& m : moves) {
        statistics.EraseSection(forward ? m.from : m.to);
        statistics.ReplaceSection(forward ? m.to : m.from, m.lines);
    }
}

// Removes entry i of a permanent plan without booking anything: its entries carry no extra
// work of their own.
void dropEntry(const SubstContext& ctx, TTagesplan& day, std::size_t i)
{
    // Entries count from 1. Dropping entry 2 of 3 copies entry 3 over it, and the last one, now a
    // duplicate, is then removed.
    for (std::size_t j = i; j < day.EintragZahl; ++j)
        day.Eintraege[j] = day.Eintraege[j + 1];
    RemoveLastDayEntry(ctx, day);
}

} // namespace

std::string FormatYyMmDd(std::int32_t date)
{
    const auto civil = DecodeDayNumber(date);
    if (!civil)
        return "000000";
    return two(civil->year) + two(civil->month) + two(civil->day);
}

fs::path ReorganisationBackupFolder(const fs::path& exportFile, const fs::path& dataFolder)
{
    std::error_code ec;
    const fs::path folder = exportFile.parent_path();
    // The error code keeps an unreadable folder from throwing; it then counts as absent and the
    // data folder is used.
    if (!folder.empty() && fs::is_directory(folder, ec))
        return folder / "";
    return dataFolder;
}

std::string NumberedBackupName(const fs::path& folder, const std::string& stem, std::int32_t today)
{
    const std::string base = stem + FormatYyMmDd(today);
    std::error_code ec;
    if (!fs::exists(folder / (base + ".txt"), ec))
        return base + ".txt";
    // The first name has no number, the next ones end in 1, 2 and so on. Nothing reserves the
    // name, so it holds only until another file takes it.
    for (int n = 1;; ++n) {
        const std::string name = base + std::to_string(n) + ".txt";
        if (!fs::exists(folder / name, ec))
            return name;
    }
}

std::string TimetableChangeBackupName(std::int32_t today)
{
    return std::string(kBackupBeforeTimetableChange) + FormatYyMmDd(today) + ".txt";
}

std::string DescribeValidity(const tstundenplaninfo& entry)
{
    std::string text;
    // A start of 9 or less is not worded as a date, so an entry with such a start and an open end
    // reads as universal.
    if (entry.Von > 9)
        text += "von " + FormatLongDate(entry.Von) + " ";
    if (entry.Bis != kOpenEnd)
        text += "bis " + FormatLongDate(entry.Bis);
    if (text.empty())
        return "g\xFCltig universell";
    return "g\xFCltig " + text;
}

std::string DescribeOldEnd(const tstundenplaninfo& entry)
{
    return entry.Bis == kOpenEnd ? std::string() : "bis " + FormatLongDate(entry.Bis);
}

bool CanChangeTimetable(const tstundenplaninfo& old, std::int32_t date, const std::string& newFile)
{
    // Both limits are strict, so the old plan keeps at least one day and the new one gets at least
    // two: for 100 to 200, date 101 leaves day 100 to the old plan, and 199 gives 199 and 200 to
    // the new one.
    return date > old.Von && date < old.Bis && !newFile.empty();
}

int FindUnusedPlanKey(const SubstContext& ctx, const tnewinifile* settings, std::size_t old)
{
    for (std::size_t i = 0; i < 32 && i < ctx.Stundenplaene.size(); ++i) {
        if (i == old)
            continue;
        const std::string key(1, EncodePlanDigit(static_cast<int>(i)));
        // With a settings object its keys decide, not the list in memory, so an index named only
        // there counts as taken.
        const std::string file =
            settings ? settings->ReadString("Stundenplaene", key, "") : ctx.Stundenplaene[i].Dateiname;
        if (file.empty())
            return static_cast<int>(i);
    }
    return -1;
}

bool RenameFile(const fs::path& from, const fs::path& to)
{
    std::error_code ec;
    fs::rename(from, to, ec);
    return !ec;
}

TimetableChangeResult ChangeTimetable(SubstContext& ctx, tnewinifile& statistics, const TimetableChangeRequest& request,
                                      const FileRename& rename)
{
    TimetableChangeResult result;
    const std::size_t old = request.oldIndex;
    tstundenplaninfo* oldEntry = ctx.timetable(old);
    if (!oldEntry || old >= 32 || !CanChangeTimetable(*oldEntry, request.date, request.newFile)) {
        result.message = "Das Datum des Planwechsels muss innerhalb der G\xFCltigkeit des bisherigen Stundenplans "
                         "liegen,\r\nund ein neuer Stundenplan muss angegeben werden.";
        return result;
    }
    if (!ctx.MayWriteSharedData()) {
        result.message = "Die Vertretungsdaten werden an einem anderen Arbeitsplatz bearbeitet.\r\nDer Planwechsel "
                         "wurde nicht vorgenommen.";
        return result;
    }
    const std::int32_t date = request.date;
    // Kept now because the old entry's end is cut later, while the new entry inherits the original
    // one.
    const std::int32_t oldEnd = oldEntry->Bis;

    int freeKey = FindUnusedPlanKey(ctx, ctx.VertretIni, old);
    // The backup comes before anything is deleted or moved; without it nothing changes.
    if (!request.backupFile.empty()) {
        std::string failures;
        if (!ExportDataBackup(ctx, request.backupFile, &failures, false)) {
            result.message = "Die Sicherung " + request.backupFile.string() +
                             " konnte nicht erstellt werden.\r\nDer Planwechsel wurde nicht vorgenommen.\r\n" +
                             failures;
            return result;
        }
    }
    std::size_t fresh = 0;
    if (freeKey < 0) {
        LoadPlanListFromSettings(ctx);
        // Reloading may replace the list entries, so the pointer is fetched anew.
        oldEntry = ctx.timetable(old);
        fresh = FindFreePlanSlot(ctx, old);
    } else {
        fresh = static_cast<std::size_t>(freeKey);
    }
    // The old index must not pass: the next step deletes the day files of the chosen one.
    if (fresh == old || fresh >= 32 || fresh >= ctx.Stundenplaene.size()) {
        result.message = "Es konnte kein freier Platz in der Stundenplanliste gefunden werden.";
        return result;
    }
    // Leftovers of an index nobody uses any more: they would mix with the moved days.
    DeletePlanDayFiles(ctx, fresh);

    // The day files of the later dates, checked all before the first is renamed.
    const char oldDigit = EncodePlanDigit(static_cast<int>(old));
    std::vector<Move> moves;
    std::error_code ec;
    // Iteration stops at the first error, and the test after the loop refuses a partial listing,
    // so no later day is left behind unseen.
    for (fs::directory_iterator it(ctx.Optionen.vtpfad, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() < 3 || name[0] != 'y' || name[1] != 'v' || name[2] != oldDigit)
            continue;
        const std::int32_t day = dateOfName(ctx, name, 1);
        // The permanent plan and names that do not read give 0, which lies before a real date, so
        // they stay where they are.
        if (day < date)
            continue;
        moves.push_back({it->path(), ctx.Optionen.vtpfad / ("y" + BuildDayFileName(ctx, fresh, day))});
    }
    if (ec) {
        result.message = "Der Ordner der Vertretungsdaten konnte nicht gelesen werden.\r\nDer Planwechsel wurde nicht "
                         "vorgenommen.";
        return result;
    }
    std::sort(moves.begin(), moves.end(), [](const Move& a, const Move& b) { return a.from < b.from; });
    for (const Move& m : moves) {
        // A rename can replace an existing file silently, so each target must be free before the
        // first move.
        if (fs::exists(m.to, ec)) {
            result.message = "Die Datei " + m.to.filename().string() +
                             " ist schon vorhanden.\r\nDer Planwechsel wurde nicht vorgenommen.";
            return result;
        }
    }
    std::vector<Move> done;
    for (const Move& m : moves) {
        if (!rename(m.from, m.to)) {
            undoMoves(done, rename);
            result.message = "Die Datei " + m.from.filename().string() + " konnte nicht in " +
                             m.to.filename().string() +
                             " umbenannt werden.\r\nDer Planwechsel wurde nicht vorgenommen; alle Dateien sind "
                             "unver\xE4ndert.";
            return result;
        }
        done.push_back(m);
    }

    // The statistics sections of the same dates, then the file at once, so that it never
    // names days under another index than their files.
    std::vector<SectionMove> sectionMoves;
    {
        std::vector<std::string> sections;
        statistics.ReadSections(sections);
        for (const std::string& s : sections) {
            if (s.size() < 2 || s[0] != 'v' || s[1] != oldDigit)
                continue;
            const std::int32_t day = dateOfName(ctx, s, 0);
            if (day < date)
                continue;
            SectionMove m{s, BuildDayFileName(ctx, fresh, day), {}};
            statistics.ReadSectionValues(s, m.lines);
            sectionMoves.push_back(std::move(m));
        }
    }
    applySections(statistics, sectionMoves, true);
    const fs::path statisticsPath = ctx.Optionen.vtpfad / "mehr.vt";
    const bool statisticsWritten =
        (sectionMoves.empty() && !fs::exists(statisticsPath, ec)) || statistics.SaveToFile(statisticsPath);
    if (!statisticsWritten) {
        // The sections in memory must go back as well, or a later save of the object would name
        // the new index for files that kept the old one.
        applySections(statistics, sectionMoves, false);
        undoMoves(done, rename);
        result.message = "Die Statistikdatei konnte nicht geschrieben werden.\r\nDer Planwechsel wurde nicht "
                         "vorgenommen; alle Dateien sind unver\xE4ndert.";
        return result;
    }

    // The timetable list: the old entry ends the day before, the new one takes the rest.
    tstundenplaninfo& neu = ctx.Stundenplaene[fresh];
    // In memory the name is whole, as the settings reader expands it; the key keeps it as entered.
    fs::path newFile = fs::path(request.newFile);
    if (newFile.is_relative() && !ctx.Programmordner.empty())
        newFile = (ctx.Programmordner / newFile).lexically_normal();
    neu.Dateiname = newFile.string();
    neu.Von = date;
    neu.Bis = oldEnd;
    neu.Aktiv = 1;
    // With date 150 and an old end of 200 the old plan ends at 149 and the new one runs from 150
    // to 200, without gap or overlap.
    oldEntry->Bis = date - 1;
    ctx.AktivePlaene |= 1u << fresh;
    for (const Move& m : done)
        result.moved.push_back(m.to.filename().string());
    result.newIndex = fresh;
    result.done = true;
    // Must precede the WriteString below, which replaces the file name of the new key with the
    // text as entered.
    SavePlanListToSettings(ctx);
    if (ctx.VertretIni) // the file as entered, not made relative
        ctx.VertretIni->WriteString("Stundenplaene", std::string(1, EncodePlanDigit(static_cast<int>(fresh))), request.newFile);
    SavePlanInfoFile(ctx);

    // The second folder follows as far as it can; it is a copy, its faults are only reported.
    if (ctx.Optionen.Mitsicherung && !ctx.Sandkastenmodus) {
        for (const Move& m : done) {
            const fs::path from = ctx.Optionen.vtpfadsic / m.from.filename();
            const fs::path to = ctx.Optionen.vtpfadsic / m.to.filename();
            // A day missing from the second folder is passed over; an existing target is reported
            // and not overwritten.
            if (fs::exists(from, ec) && (fs::exists(to, ec) || !rename(from, to)))
                result.message += "Im Sicherungspfad konnte " + from.filename().string() +
                                  " nicht umbenannt werden.\r\n";
        }
    }

    // The permanent plan: its standing substitutions up to the day before stay with the old
    // timetable, those from the date on go to the new one. The new one is written in the old
    // timetable's names, which the new plan file resolves when it is loaded.
    if (!oldEntry->Plan && !LoadPlanTimetable(ctx, old)) {
        result.message += "Der Dauervertretungsplan konnte nicht aufgeteilt werden (Stundenplan nicht geladen).\r\n";
        return result;
    }
    // A plan index in place of a date asks for the permanent plan; the copy's Datum and its file
    // name follow the same convention.
    DayHandle permanent = GetDayPlan(ctx, static_cast<std::int32_t>(old));
    if (!permanent) {
        result.message += "Der Dauervertretungsplan konnte nicht aufgeteilt werden.\r\n";
        return result;
    }
    TTagesplan copy = *permanent;
    copy.Datum = static_cast<std::int32_t>(fresh);
    copy.PlanIndex = static_cast<std::uint16_t>(fresh);
    copy.Referenzen = 0;
    // Counting down matters: dropEntry moves later entries forward, and an upward loop would skip
    // the one that slips into place i.
    for (std::size_t i = copy.EintragZahl; i >= 1; --i) {
        TVertretungseintrag& e = copy.Eintraege[i];
        if (e.VonDatum < date)
            e.VonDatum = date;
        // At date 150 an entry from 100 to 180 becomes 150 to 180 here; one ending at 120 would
        // run from 150 to 120 and is dropped.
        if (e.BisDatum < e.VonDatum)
            dropEntry(ctx, copy, i);
    }
    const std::string freshName = "y" + BuildDayFileName(ctx, fresh, static_cast<std::int32_t>(fresh));
    const std::string text = BuildDayFileText(ctx, copy);
    // The new plan is on disk before the old one is trimmed, so a failure here loses no standing
    // substitution.
    if (!platform::writeFileAtomically(ctx.Optionen.vtpfad / freshName, text)) {
        result.message += "Der Dauervertretungsplan des neuen Stundenplans konnte nicht geschrieben werden; der "
                          "bisherige bleibt unver\xE4ndert.\r\n";
        return result;
    }
    if (ctx.Optionen.Mitsicherung && !ctx.Sandkastenmodus &&
        !platform::writeFileAtomically(ctx.Optionen.vtpfadsic / freshName, text))
        result.message += "Im Sicherungspfad konnte " + freshName + " nicht geschrieben werden.\r\n";
    // This is the day behind the handle, not a copy, so trimming changes the loaded plan itself.
    // The entry from 100 to 180 ends at 149 here, and one starting at 160 is dropped.
    TTagesplan& kept = *permanent;
    for (std::size_t i = kept.EintragZahl; i >= 1; --i) {
        TVertretungseintrag& e = kept.Eintraege[i];
        if (e.BisDatum > date - 1)
            e.BisDatum = date - 1;
        if (e.BisDatum < e.VonDatum)
            dropEntry(ctx, kept, i);
    }
    kept.Geaendert = 1;
    // The low byte of the result signals failure; the changed mark then stays set, so the day
    // still counts as unsaved.
    if ((SaveDayPlan(ctx, kept) & 0xFF) != 0)
        result.message += "Der Dauervertretungsplan des bisherigen Stundenplans konnte nicht gespeichert werden.\r\n";
    else
        kept.Geaendert = 0;
    return result;
}

} // namespace korva
