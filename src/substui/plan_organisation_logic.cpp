/*
 * Edits the list of timetables with their validity periods on a row copy and later applies it,
 * together with the school year, to the context and its files. CopyPlanList takes the copy, the
 * row functions change it and refuse overlapping periods, and removals are only noted in a bit
 * mask. ApplyOrganisation then carries everything out: backup first, then deletions, the new plan,
 * a final overlap repair and the saves. A row's position is its plan slot throughout, so rows are
 * blanked and never erased. The remaining functions handle holidays, phase days, statistics limits
 * and column widths.
 */
#include "substui/plan_organisation_logic.h"

#include "plandata/program_state.h"
#include "plandata/ini_file.h"
#include "plandata/basic_helpers.h"
#include "plandata/message_boxes.h"
#include "substdata/day_files.h"
#include "substdata/day_numbers.h"
#include "substdata/export_backup.h"
#include "substdata/day_lessons.h"
#include "substdata/option_lists.h"
#include "substdata/plan_slots.h"
#include "substdata/statistics_file.h"
#include "substdata/subst_context.h"
#include "substdata/timetable_settings.h"
#include "substui/timetable_change_logic.h"

#include <algorithm>
#include <chrono>
#include <system_error>

namespace fs = std::filesystem;

namespace korva {

// The active state comes from the bit mask AktivePlaene, not from the Aktiv field of each slot.
// Rows without a slot behind them stay at their defaults, so the result has a fixed length.
std::vector<PlanListRow> CopyPlanList(const SubstContext& ctx)
{
    std::vector<PlanListRow> rows(kPlanListRows);
    for (std::size_t i = 0; i < kPlanListRows && i < ctx.Stundenplaene.size(); ++i) {
        const tstundenplaninfo& t = ctx.Stundenplaene[i];
        rows[i] = {t.Dateiname, t.Von, t.Bis, (ctx.AktivePlaene >> i & 1u) != 0};
    }
    return rows;
}

// Periods include both end days, and only active rows are compared. The result is true when an
// overlap was found, even if it has been repaired; without repair the rows stay unchanged. Pairs
// are handled in list order, so later pairs see dates that earlier ones have moved.
bool CheckPlanOverlaps(std::vector<PlanListRow>& rows, bool repair)
{
    bool overlapped = false;
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (std::size_t j = i + 1; j < rows.size(); ++j) {
            PlanListRow& a = rows[i];
            PlanListRow& b = rows[j];
            if (!a.aktiv || !b.aktiv)
                continue;
            if (a.von <= b.von && b.von <= a.bis) {
                overlapped = true;
                if (repair) {
                    // No day is left after an open end, so the other row can only be deactivated.
                    if (a.bis == kOpenEnd) {
                        b.aktiv = false;
                    } else {
                        // The later plan is moved behind the earlier one. With a = 100..200, b =
                        // 150..300 becomes 201..300, and b = 150..180 becomes the single day
                        // 201..201, because its end may not fall before its start.
                        b.von = a.bis + 1;
                        b.bis = std::max(b.bis, a.bis + 1);
                    }
                }
            } else if (a.von >= b.von && a.von <= b.bis) {
                overlapped = true;
                if (repair) {
                    if (b.bis == kOpenEnd) {
                        a.aktiv = false;
                    } else {
                        a.von = b.bis + 1;
                        a.bis = std::max(a.bis, b.bis + 1);
                    }
                }
            }
        }
    // Repair must not leave the list without an active plan. The first row with a file is chosen,
    // or the first row if none has one.
    if (repair && !rows.empty() && std::none_of(rows.begin(), rows.end(), [](const PlanListRow& r) { return r.aktiv; })) {
        auto first = std::find_if(rows.begin(), rows.end(), [](const PlanListRow& r) { return !r.file.empty(); });
        (first == rows.end() ? rows.front() : *first).aktiv = true;
    }
    return overlapped;
}

// A date below 10 means no limit: 0 for the start, kOpenEnd for the end. A start after the end is
// pulled back to the end, and the reverse. An empty result means the date was accepted.
std::string SetPlanRowDate(std::vector<PlanListRow>& rows, std::size_t row, bool from, std::int32_t date)
{
    if (row >= rows.size())
        return {};
    PlanListRow& r = rows[row];
    const PlanListRow before = r;
    if (from) {
        r.von = date < 10 ? 0 : date;
        if (r.von > r.bis)
            r.von = r.bis;
    } else {
        r.bis = date < 10 ? kOpenEnd : date;
        if (r.bis < r.von)
            r.bis = r.von;
    }
    std::vector<PlanListRow> check = rows;
    if (CheckPlanOverlaps(check, false)) {
        // The overlap test needs the new date in place, so the row is restored only after it
        // fails.
        r = before;
        return kOverlapDateRefused;
    }
    return {};
}

std::string SetPlanRowActive(std::vector<PlanListRow>& rows, std::size_t row, bool on)
{
    if (row >= rows.size())
        return {};
    rows[row].aktiv = on;
    std::vector<PlanListRow> check = rows;
    // Only switching on can create an overlap, so switching off is accepted without a test.
    if (on && CheckPlanOverlaps(check, false)) {
        rows[row].aktiv = false;
        return kOverlapActivationRefused;
    }
    return {};
}

// Deletes no files. The bit is kept for ApplyOrganisation, which removes the day files once the
// backup has been made. The limit of 32 is the width of the mask.
void RemovePlanRow(std::vector<PlanListRow>& rows, std::size_t row, std::uint32_t& removed)
{
    if (row >= rows.size() || row >= 32)
        return;
    removed |= 1u << row;
    rows[row] = PlanListRow{};
}

void RemoveAllPlanRows(std::vector<PlanListRow>& rows, std::uint32_t& removed)
{
    for (std::size_t i = 0; i < rows.size() && i < 32; ++i)
        RemovePlanRow(rows, i, removed);
}

// Moves the end along when the new start lies behind it, so a period never ends before it begins.
// SetHolidayTo does the same in the other direction.
void SetHolidayFrom(TSchuljahr& year, std::size_t period, std::int32_t date)
{
    if (period < 1 || period > 31)
        return;
    year.Fvon[period] = date;
    if (year.Fbis[period] < date)
        year.Fbis[period] = date;
}

void SetHolidayTo(TSchuljahr& year, std::size_t period, std::int32_t date)
{
    if (period < 1 || period > 31)
        return;
    // A date below 1 leaves the period open at its end.
    year.Fbis[period] = date < 1 ? kOpenEnd : date;
    if (year.Fvon[period] > year.Fbis[period])
        year.Fvon[period] = year.Fbis[period];
}

// Returns the last day of the seventh month back, counted from the month of firstDay. Any day in
// August 2024 gives month 2 and so 31 January 2024; March 2024 gives 3 - 6 = -3, hence month 9 of
// 2023 and 31 August 2023. A date that cannot be converted gives 0.
std::int32_t SixMonthStatisticsLimit(std::int32_t firstDay)
{
    const auto civil = DecodeDayNumber(firstDay);
    if (!civil)
        return 0;
    int month = civil->month - 6;
    int yearNo = civil->year;
    if (month < 1) {
        month += 12;
        --yearNo;
    }
    return EncodeDayNumber(yearNo, month, 1).value_or(1) - 1;
}

std::string OrganisationBackupName(const fs::path& folder, int mode, std::int32_t today)
{
    return NumberedBackupName(folder,
                              mode == OrganisationMode::NewSchoolYear ? kBackupOldSchoolYear : kBackupBeforeReorganisation,
                              today);
}

// Members are day positions within the phase, starting at 1 for Phasenbeginn, as in
// FillPhaseDayLabels. A phase from 100 to 104 toggles 1 to 5; an end before the beginning toggles
// nothing.
void InvertPhaseDays(const TSchuljahr& year, TAuswahlMenge& days)
{
    const std::int32_t count = year.Phasenende - year.Phasenbeginn + 1;
    for (std::int32_t n = 1; n <= count && n < 2048; ++n)
        ToggleSetMember(static_cast<std::size_t>(n), days);
}

namespace {

// The "*.vt" files of "mehrsic" up to a date (0: all).
void deleteStatisticsCopies(const SubstContext& ctx, std::int32_t limit)
{
    std::error_code ec;
    const fs::path folder = ctx.Optionen.vtpfad / "mehrsic";
    // A folder that is missing or cannot be read sets ec, and the loop ends without deleting
    // anything.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec) || it->path().extension() != ".vt")
            continue;
        if (limit > 0) {
            // A file whose time cannot be read is kept. The error does not end the loop, since a
            // successful increment clears it.
            const auto written = fs::last_write_time(it->path(), ec);
            if (ec)
                continue;
            // The file's age carried over to the system clock.
            const auto system = std::chrono::system_clock::now() -
                                std::chrono::duration_cast<std::chrono::system_clock::duration>(
                                    fs::file_time_type::clock::now() - written);
            // The limit itself is still deleted: with limit 45322, which is 31 January 2024, a
            // file of 1 February gives 19754 + 25569 = 45323 and stays.
            const auto days = std::chrono::floor<std::chrono::days>(system).time_since_epoch().count();
            // Day numbers count from 30.12.1899, 25569 days before 1.1.1970.
            if (days + 25569 > limit)
                continue;
        }
        // Has its own error variable so that a file that cannot be removed does not stop the loop
        // through ec.
        std::error_code removeError;
        fs::remove(it->path(), removeError);
    }
}

// Sets the Aktiv fields but not the mask AktivePlaene. Until the caller updates the mask,
// CopyPlanList still reports the old active states.
void toContext(SubstContext& ctx, const std::vector<PlanListRow>& rows)
{
    for (std::size_t i = 0; i < rows.size() && i < ctx.Stundenplaene.size(); ++i) {
        tstundenplaninfo& t = ctx.Stundenplaene[i];
        t.Dateiname = rows[i].file;
        t.Von = rows[i].von;
        t.Bis = rows[i].bis;
        t.Aktiv = rows[i].aktiv ? 1 : 0;
    }
}

} // namespace

void FillPhaseDayLabels(const TSchuljahr& year, TAdHocNameList& list)
{
    list.Anzahl = 0;
    // Labels start at index 1, so one element fewer than the array's size is usable.
    const std::size_t capacity = list.Namen.size() - 1;
    for (std::int32_t d = year.Phasenbeginn; d <= year.Phasenende && list.Anzahl < capacity; ++d) {
        const auto c = DecodeDayNumber(d);
        if (!c)
            break;
        list.Namen[++list.Anzahl] = FormatDayMonth(std::chrono::year_month_day(
            std::chrono::year(c->year), std::chrono::month(static_cast<unsigned>(c->month)),
            std::chrono::day(static_cast<unsigned>(c->day))));
    }
}

// Shares are relative: 1, 1, 2 in 400 give 100, 100, 200. Negative shares count as 0. Division
// rounds down, so 1, 1, 1 in 100 give 33 each and one unit is left over.
std::vector<int> ColumnWidthsFromShares(const std::vector<std::int16_t>& shares, std::size_t columns, int available)
{
    std::vector<int> widths(columns, 0);
    long sum = 0;
    for (std::size_t i = 0; i < columns && i < shares.size(); ++i)
        sum += std::max<int>(shares[i], 0);
    if (sum <= 0 || available <= 0)
        return widths;
    for (std::size_t i = 0; i < columns && i < shares.size(); ++i)
        widths[i] = static_cast<int>(std::max<int>(shares[i], 0) * static_cast<long>(available) / sum);
    return widths;
}

// The reverse of ColumnWidthsFromShares. The old sum of shares is kept as the scale, so shares 10,
// 30 with widths 100, 100 become (100 * 40 + 100) / 200 = 20 each. Adding half the total rounds to
// the nearest value.
void StoreColumnShares(std::vector<std::int16_t>& shares, const std::vector<int>& widths)
{
    long scale = 0, total = 0;
    for (std::size_t i = 0; i < widths.size() && i < shares.size(); ++i) {
        scale += std::max<int>(shares[i], 0);
        total += std::max(widths[i], 0);
    }
    // Without any width there is nothing to divide by, and the stored shares survive.
    if (total <= 0)
        return;
    if (scale <= 0)
        scale = 100;
    for (std::size_t i = 0; i < widths.size() && i < shares.size(); ++i)
        shares[i] = static_cast<std::int16_t>(
            std::clamp<long>((std::max(widths[i], 0) * scale + total / 2) / total, 0, 32767));
}

// Refusals return before the context's plan list is touched, with done still false and a message
// set. After the backup step the function runs through to the end and reports done.
OrganisationResult ApplyOrganisation(SubstContext& ctx, tnewinifile& statisticsFile, TMehrarbeitsstatistik& statistics,
                                     const OrganisationRequest& request)
{
    OrganisationResult result;
    if (!ctx.MayWriteSharedData()) {
        // The literal is split after \xFC because the following b is a hex digit and would be read
        // as part of the escape.
        result.message = "Die Vertretungsdaten werden an einem anderen Arbeitsplatz bearbeitet.\r\nDie \xC4nderungen "
                         "wurden nicht \xFC" "bernommen.";
        return result;
    }
    std::vector<PlanListRow> rows = request.rows;
    rows.resize(kPlanListRows);
    const bool newYear = request.mode == OrganisationMode::NewSchoolYear;
    if (newYear && request.newPlanFile.empty()) {
        result.message = "Eine Stundenplandatei muss angegeben werden!";
        return result;
    }
    // The backup comes before anything is deleted; a new year without it changes nothing.
    if (!request.backupFile.empty()) {
        if (newYear) {
            // The plan of the working date is opened if needed, so that it is loaded when the
            // backup runs.
            const std::size_t current = GetPlanIndexForDate(ctx, ctx.Arbeitsdatum);
            if (!ctx.planOf(current))
                OpenTimetableSlot(ctx, current);
        }
        std::string failures;
        // Without the backup the old year could not be brought back: the user decides.
        if (!ExportDataBackup(ctx, request.backupFile, &failures, false) && newYear &&
            !ConfirmYesNo("Die Sicherung " + request.backupFile.string() + " konnte nicht vollst\xE4ndig erstellt "
                          "werden.\r\n" + failures + "\r\nSoll das neue Schuljahr trotzdem angelegt werden?")) {
            result.message = "Das neue Schuljahr wurde nicht angelegt.";
            return result;
        }
        if (newYear)
            CloseAllTimetables(ctx);
    }

    if (newYear) {
        if (request.deleteAllStatistics) {
            DeleteStatisticsDetails(ctx, statisticsFile, 100, 1000000);
            DeleteStatisticsMonths(ctx, statistics, statisticsFile, 100, 1000000);
            deleteStatisticsCopies(ctx, 0);
        } else if (request.deleteOldStatistics && request.year.von > 30000) {
            const std::int32_t limit = SixMonthStatisticsLimit(request.year.von);
            DeleteStatisticsDetails(ctx, statisticsFile, 100, limit);
            DeleteStatisticsMonths(ctx, statistics, statisticsFile, 100, limit);
            deleteStatisticsCopies(ctx, limit);
        }
        if (request.cleanPlanList) {
            // Starts with each slot marked unused. A section whose name begins with 'v' and whose
            // second character decodes to 3 clears bit 3, so slot 3 keeps its files and its row.
            std::uint32_t unused = 0xFFFFFFFFu;
            std::vector<std::string> sections;
            statisticsFile.ReadSections(sections);
            for (const std::string& s : sections)
                if (s.size() > 2 && s[0] == 'v') {
                    const int d = DecodePlanDigit(s[1]);
                    if (d >= 0 && d < 32)
                        unused &= ~(1u << d);
                }
            for (std::size_t i = 0; i < 32; ++i)
                if (unused >> i & 1u) {
                    DeletePlanDayFiles(ctx, i);
                    rows[i] = PlanListRow{};
                }
        }
        // FindFreePlanSlot searches the context, so the rows must be written there first for
        // removed plans to count as free.
        toContext(ctx, rows);
        const std::size_t slot = FindFreePlanSlot(ctx, kPlanListRows);
        rows = CopyPlanList(ctx);
        // CopyPlanList has just read the old mask, so the active states are taken from the Aktiv
        // fields that toContext wrote.
        for (std::size_t i = 0; i < rows.size(); ++i)
            rows[i].aktiv = ctx.Stundenplaene[i].Aktiv != 0;
        PlanListRow& fresh = rows[slot];
        fresh.file = fs::absolute(fs::path(request.newPlanFile)).lexically_normal().string();
        fresh.von = request.year.von;
        fresh.bis = request.year.bis;
        fresh.aktiv = true;
        // Plans sharing a day with the new year are deactivated here. Otherwise the repair further
        // down could move the dates of the new plan to make room for an old one.
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (i != slot && rows[i].aktiv && !(rows[i].bis < fresh.von || rows[i].von > fresh.bis))
                rows[i].aktiv = false;
        result.newTimetable = static_cast<int>(slot);
        ctx.Listen.WunschZahl = 0;
    }

    for (std::size_t i = 0; i < 32; ++i)
        if (request.removed >> i & 1u)
            DeletePlanDayFiles(ctx, i);
    // Runs before the rows are stored, so the saved list is free of the overlaps it repairs and
    // has at least one active plan.
    CheckPlanOverlaps(rows, true);
    toContext(ctx, rows);
    TSchuljahr year = request.year;
    if (newYear)
        year.PlanMehrarbeitZahl = 0;
    // Built from the repaired rows, since the repair may have switched plans on or off. It must be
    // set before the plan list is saved.
    std::uint32_t mask = 0;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].aktiv)
            mask |= 1u << i;
    ctx.AktivePlaene = mask;
    CheckPlanValidityAgainstSchoolYear(ctx, year, mask);
    SavePlanListToSettings(ctx);
    SavePlanInfoFile(ctx);
    // Assigned before the holiday set is built and saved, because those calls read the year from
    // the context.
    ctx.Schuljahr = year;
    BuildHolidaySet(ctx.Schuljahr);
    SaveSchoolYear(ctx);
    SavePlannedExtraWorkList(ctx);
    // Matches the reset of WunschZahl above, so the old wishes are dropped from the settings as
    // well as from memory.
    if (newYear && ctx.VertretIni)
        ctx.VertretIni->EraseSection("Wunschliste");
    result.done = true;
    return result;
}

} // namespace korva
