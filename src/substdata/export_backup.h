#pragma once
// The backup of a school year's substitution data in one text file: the timetable list and the
// calendar settings, the sections of the statistics file, the exam file and every day file.
// It is read back optionally shifted by a number of days and optionally into a sandbox folder.

#include "plandata/auswahlmenge.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace korva {

struct TSchuljahr;
struct tstundenplaninfo;
class SubstContext;

// What a backup holds besides the settings: the day plans and permanent plans, whether the
// statistics file and the exam file were there.
struct BackupContents {
    std::size_t days = 0;
    std::size_t permanentPlans = 0;
    bool statistics = false;
    bool exam = false;
};

// Writes the backup; every failure is listed in `failures` ("Fehler:" and one line each) and,
// when `show`, shown as a warning. False when anything failed. With `storedOnly` the days and
// permanent plans come from their files alone, never from the records in memory (a
// workstation without the write right backs up what is stored, not its unsaved view).
bool ExportDataBackup(SubstContext& ctx, const std::filesystem::path& file, std::string* failures = nullptr,
                      bool show = true, bool storedOnly = false, BackupContents* contents = nullptr);
// The text of the backup, built from memory (unless `storedOnly`) and the data folder;
// `failures` collects what could not be read.
std::string BuildDataBackupText(SubstContext& ctx, std::vector<std::string>& failures, bool storedOnly = false,
                                BackupContents* contents = nullptr);
// Said when the backup is written: the file and what it holds; with `storedOnly`, that the
// edits made here without the write right are not in it.
std::string BackupWrittenText(const std::filesystem::path& file, const BackupContents& contents, bool storedOnly);

struct BackupImportResult {
    int version = -1; // the format version read; -1 when the import stopped early
    std::string message; // every failure and refusal, line by line
    std::vector<std::string> imported; // day files written
    std::vector<std::string> kept; // existing day files of the active timetables' periods
    std::vector<std::string> foreign; // existing day files outside them
};
// Asked once before the import writes into its folder: whether this workstation may write
// there (the substitution planner takes that folder's lock). None allows every folder.
using BackupFolderClaim = std::function<bool(const std::filesystem::path& folder)>;
inline constexpr const char* kBackupFolderRefused =
    "Die Daten werden gerade an einem anderen Arbeitsplatz bearbeitet.\r\nDaten konnten nicht importiert werden.";
BackupImportResult ImportDataBackup(SubstContext& ctx, const std::filesystem::path& file, bool intoSandbox,
                                    std::int32_t dayOffset, const BackupFolderClaim& claimFolder = {});

// Whether two active timetables overlap; with `repair` later ones are moved behind earlier ones
// or switched off, and one timetable is kept active.
bool ResolveTimetableOverlaps(std::vector<tstundenplaninfo>& table, bool repair, std::uint32_t& active);
// A phase-days text read with every date moved by the offset.
void ParsePhaseDaysTextShifted(const TSchuljahr& year, std::string_view text, std::int32_t offset,
                               TAuswahlMenge& days);
// Moves the from and to dates of a permanent-plan entry line (fields 2 and 3) by the offset,
// when they are dates from 6 July 2009 to 21 November 2036.
void ShiftPermanentEntryDates(const SubstContext& ctx, std::string& line, std::int32_t offset);
// Asks for a replacement when the plan file does not exist; false (and the file noted in
// `message`) when none was chosen.
bool AskForReplacementTimetable(SubstContext& ctx, std::string& fileName, std::string& message);

} // namespace korva
