#pragma once
// "Verwaltung des Schuljahres und der Stundenpläne" as plain logic: the dialog's copies of the
// timetable list and of the school year, the checks of its grids, and what OK carries out - in
// the organisation modes a backup on request, the removed timetables' data deleted, overlaps
// repaired; for a new school year the backup first, then the statistics and the old timetables
// cleaned up and the new year's timetable entered.

#include "substdata/timetables.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace korva {

class SubstContext;
class tnewinifile;
struct TMehrarbeitsstatistik;
struct TAdHocNameList;

namespace OrganisationMode {
inline constexpr int Organisation = 0;
inline constexpr int AtStart = 1;
inline constexpr int NewSchoolYear = 2;
} // namespace OrganisationMode

struct PlanListRow {
    std::string file;
    std::int32_t von = 0;
    std::int32_t bis = kOpenEnd;
    bool aktiv = false;
};
inline constexpr std::size_t kPlanListRows = 32;

std::vector<PlanListRow> CopyPlanList(const SubstContext& ctx);
// Every pair of active rows i < j in index order; repairing moves the later-starting one behind
// the other (or deactivates it when the other is open-ended), later pairs seeing the repaired
// values; afterwards one row with a file (row 0 when none has one) is kept active.
bool CheckPlanOverlaps(std::vector<PlanListRow>& rows, bool repair);

inline constexpr const char* kOverlapDateRefused =
    "Die G\xFCltigkeit der aktiven Stundenpl\xE4ne w\xFCrden sich \xFC" "berschneiden.\r\nDas vorhergehende Datum wird "
    "wieder hergestellt.";
inline constexpr const char* kOverlapActivationRefused =
    "Die G\xFCltigkeit der aktiven Stundenpl\xE4ne w\xFCrden sich \xFC" "berschneiden.\r\nDer Stundenplan kann nicht "
    "aktiviert werden.";
// A typed date of the timetable grid ("Von" below 10 becomes 0, "Bis" below 10 open). A date
// that makes active rows overlap is taken back: the text to warn with, empty when taken.
std::string SetPlanRowDate(std::vector<PlanListRow>& rows, std::size_t row, bool from, std::int32_t date);
std::string SetPlanRowActive(std::vector<PlanListRow>& rows, std::size_t row, bool on);
void RemovePlanRow(std::vector<PlanListRow>& rows, std::size_t row, std::uint32_t& removed);
void RemoveAllPlanRows(std::vector<PlanListRow>& rows, std::uint32_t& removed);

// Holiday grid: "Von" raises "Bis" when needed, "Bis" below 1 is open and lowers "Von".
void SetHolidayFrom(TSchuljahr& year, std::size_t period, std::int32_t date);
void SetHolidayTo(TSchuljahr& year, std::size_t period, std::int32_t date);

// The last day of the seventh month before the school year's first month.
std::int32_t SixMonthStatisticsLimit(std::int32_t firstDay);
// The backup file name of OK: "Sicherung_altes_Schuljahr_" for a new year, else
// "Sicherung_vor_Neuorganisation_", with today's date and a counter when taken.
std::string OrganisationBackupName(const std::filesystem::path& folder, int mode, std::int32_t today);

// The phase day set inverted over the phase period (bits 1 .. end - base + 1).
void InvertPhaseDays(const TSchuljahr& year, TAuswahlMenge& days);

// The labels "d.m." of the phase days from the base date to the phase end, one per member of
// the phase day set, for the selection window's multiple choice.
void FillPhaseDayLabels(const TSchuljahr& year, TAdHocNameList& list);

// The grids of the dialog keep their column widths as shares of the width at hand: the widths
// for a grid `available` wide (a missing or negative share counts 0), and the shares back from
// the widths the user left, on the scale of the shares they started from.
std::vector<int> ColumnWidthsFromShares(const std::vector<std::int16_t>& shares, std::size_t columns, int available);
void StoreColumnShares(std::vector<std::int16_t>& shares, const std::vector<int>& widths);

struct OrganisationRequest {
    int mode = OrganisationMode::Organisation;
    TSchuljahr year;
    std::vector<PlanListRow> rows;
    std::uint32_t removed = 0;
    // New school year only.
    std::string newPlanFile;
    bool deleteAllStatistics = true;
    bool deleteOldStatistics = false;
    bool cleanPlanList = true;
    // Written first for a new year, on request otherwise; empty writes none.
    std::filesystem::path backupFile;
};

struct OrganisationResult {
    bool done = false;
    std::string message;
    int newTimetable = -1;
};

// OK. The caller has saved everything and closed the timetables before; afterwards it reopens
// the timetable valid on the working date.
OrganisationResult ApplyOrganisation(SubstContext& ctx, tnewinifile& statisticsFile, TMehrarbeitsstatistik& statistics,
                                     const OrganisationRequest& request);

} // namespace korva
