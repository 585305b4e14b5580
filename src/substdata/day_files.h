#pragma once
// Day files: one text file per day record and per permanent plan in the substitution data
// folder ("yv" + plan digit + "ddmmyy" + ".vt", "000000" for a permanent plan), with sections
// "-Vertretungen-", "-Mehrarbeit-", "-Freitext-" and "-Freitext2-", fields joined by "|".

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace korva {

class SubstContext;
struct TTagesplan;

// Error bits of SaveDayPlan.
namespace DaySaveError {
inline constexpr int NoList = 1;
inline constexpr int BuildFailed = 2;
inline constexpr int DataFolder = 4;
inline constexpr int BackupFolder = 0x100;
// The day's file could not be read when the day was loaded; it is not overwritten.
inline constexpr int UnreadableFile = 0x200;
} // namespace DaySaveError

// Day files larger than this are not read (a full permanent plan stays below 1 MB).
inline constexpr std::uintmax_t kMaxDayFileBytes = 4u << 20;

// "v" + plan digit + "ddmmyy" (or "000000" for a permanent-plan value) + ".vt".
std::string BuildDayFileName(const SubstContext& ctx, std::size_t planIndex, std::int32_t date);
// The file name of a record, with the leading "y": a day takes the digit of the timetable valid
// on its date, a permanent plan that of its own timetable.
std::string DayFileName(SubstContext& ctx, const TTagesplan& day);

// Empties the record and reads its file; false when the timetable cannot be loaded or the file
// exists but cannot be read (the record is then marked `DayState::Unreadable`).
// How a day is read: for the planner's work (the permanent plan's bookings are made, the day
// is written when they were), or only for what another day counts (nothing booked or written).
enum class DayRead { ForWork, ForCounts };
bool LoadDayPlan(SubstContext& ctx, TTagesplan& day, std::size_t planIndex, DayRead read = DayRead::ForWork);
// Writes the record's file (and the backup copy) while this workstation may write; error bits
// (DataFolder when it may not).
// A record whose text is still the one read is not written, nor one of a timetable read
// incomplete that the planner did not agree to work on. A file read damaged (lines dropped,
// cut short, empty) is first copied into the backup copies folder ("mehrsic", name + "." + date and time).
int SaveDayPlan(SubstContext& ctx, TTagesplan& day);
// Copies a shared file as it is into the backup copies folder ("mehrsic", name + "." + date and
// time), before what reading could not take is lost by writing it again; the copy's path, or
// empty when it could not be made.
std::filesystem::path KeepCopyInBackupFolder(const SubstContext& ctx, const std::filesystem::path& file,
                                             const std::string& name);
// The warning for a record whose file could not be read, naming the file and the cause.
std::string UnreadableDayFileText(SubstContext& ctx, const TTagesplan& day);
// The warning for a record read from a damaged file (`readDamaged()`): lines dropped, cut short
// or empty, naming the file and where its copy goes before the day is saved.
std::string DamagedDayFileText(SubstContext& ctx, const TTagesplan& day);
void SaveChangedDaysStatistics(SubstContext& ctx);

// The file text (CR LF lines) of a record, built from memory.
std::string BuildDayFileText(const SubstContext& ctx, TTagesplan& day);
// Reads the sections of a file text into an emptied record whose plan is set; the number of
// non-empty lines it dropped or read without a name the timetable lacks.
std::size_t ParseDayFileText(SubstContext& ctx, TTagesplan& day, std::string_view text);
// The section line that a file written by this program always holds and the text lacks
// ("-Mehrarbeit-" only in a day), or a free-text section line followed by no text (written
// only with text); empty when none is missing. Such a file was cut at a line end.
std::string MissingDayFileSection(std::string_view text, bool permanent);
std::string FormatEntryLine(const SubstContext& ctx, const TTagesplan& day, std::size_t index);
// Parses a line into entry `index` (already appended); false when the line is refused.
// `namesLost` is set when the line names a teacher, class, room or subject the timetable lacks.
bool ParseEntryLine(SubstContext& ctx, TTagesplan& day, std::size_t index, std::string_view line,
                    bool* namesLost = nullptr);
std::string FormatExtraWorkLine(const TTagesplan& day, std::size_t record);
bool ParseExtraWorkLine(TTagesplan& day, std::size_t record, std::string_view line, bool* namesLost = nullptr);

void DeleteOldDayFiles(SubstContext& ctx);
void DeletePlanDayFiles(SubstContext& ctx, std::size_t planIndex);
void ClearHolidayDayPlans(SubstContext& ctx);
bool ListHolidayDaysWithData(SubstContext& ctx, std::string& text);

} // namespace korva
