#pragma once
// The exam supervision plan: the exam days of an exam period, the exam rooms of each day with
// the courses written there and the state of their supervisor positions, the extra rooms that
// exist only for exams, and the file "pruefung.vt" of the substitution data folder that holds it.

#include "plandata/auswahlmenge.h"
#include "plandata/short_string.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace korva {

struct tdaten2;
class SubstContext;

inline constexpr std::size_t kMaxExamDays = 43;
inline constexpr std::size_t kMaxExamsPerDay = 250;
inline constexpr std::size_t kMaxExtraExamRooms = 6;
inline constexpr std::size_t kMaxExamTeacherNames = 250;
inline constexpr std::size_t kExamPeriods = 24;
inline constexpr std::size_t kExamPositions = 10;

// Supervisor table cell bits.
namespace ExamPosition {
inline constexpr std::int16_t Exists = 1;
inline constexpr std::int16_t OwnTeacher = 2;
inline constexpr std::int16_t SubjectTeacher = 4;
inline constexpr std::int16_t Assigned = 8;
} // namespace ExamPosition

struct TPruefungseintrag {
    std::int32_t Raum = 0; // room of the day's timetable; identifies the exam within the day
    std::int32_t Datum = 0;
    std::int32_t Aufsichtszahl = 0; // supervisor positions in use
    TAuswahlMenge Einheiten; // the courses written in the room
    TAuswahlMenge Lehrer; // derived from the units
    TAuswahlMenge Faecher; // derived from the units
    std::array<std::array<std::int16_t, kExamPositions + 1>, kExamPeriods + 1> Aufsichten{}; // [period][position]
    std::string Text; // at most 50 characters
};

struct TPruefungstag {
    std::int32_t Datum = 0;
    std::int32_t AufsichtenProRaum = 0;
    std::int32_t Pruefungsstunden = 0; // bit p: period p is an exam period
    std::int32_t PauseVor = 0; // bit p: the supervision of period p includes the break before it
    std::int32_t PauseNach = 0;
    std::int32_t PlanIndex = -1; // the timetable valid on the date
    TAuswahlMenge FreieKlassen;
    TAuswahlMenge OhneAufsicht; // teachers of the day's timetable without supervisions
    std::vector<std::unique_ptr<TPruefungseintrag>> Pruefungen; // at most 250
    std::array<std::int32_t, kMaxExamTeacherNames + 1> Namenszuordnung{}; // teacher -> name position
};

struct TZusatzraum {
    ShortStr<5> Kuerzel;
    ShortStr<7> Planname;
    ShortStr<30> Langname;
};

struct tpruefung {
    std::int32_t Von = 0;
    std::int32_t Bis = 0;
    std::int32_t AufsichtenProRaum = 2;
    tdaten2* Plan = nullptr; // the timetable the plan-wide sets are resolved against
    std::string FreieKlassenText;
    std::string OhneAufsichtText;
    TAuswahlMenge FreieKlassen;
    TAuswahlMenge OhneAufsicht; // positions in the name list
    std::vector<std::unique_ptr<TPruefungstag>> Tage; // at most 43
    std::vector<TZusatzraum> Zusatzraeume; // at most 6
    std::vector<std::string> Namen; // teacher short names across timetables, at most 250
};

std::unique_ptr<tpruefung> NewExamPlan(const SubstContext& ctx, tdaten2* timetable);
std::unique_ptr<TPruefungstag> NewExamDay(const tpruefung& plan);
std::unique_ptr<TPruefungseintrag> NewExamEntry(const TPruefungstag& day);

// Position (1-based) of the short name in the name list, appended when asked; 0 if none.
std::size_t FindOrAddExamTeacherName(tpruefung& plan, std::string_view shortName, bool add);
// 1-based index of the last exam day with the date; 0 if none.
std::size_t FindExamDay(const tpruefung& plan, std::int32_t date);
std::size_t FindExamInDay(const TPruefungstag& day, std::int32_t room);
void CollectExamTeachersAndSubjects(const tdaten2& timetable, TPruefungseintrag& exam);
// Makes extra room n (1-based) a room of the timetable.
bool AddExtraRoomToTimetable(const tpruefung& plan, tdaten2& timetable, std::size_t n);
// Rebuilds the supervisor tables of the exam day of the date from its day record.
void RefreshExamSupervisors(SubstContext& ctx, tpruefung& plan, std::int32_t date);

// The file: "pruefung.vt" of the data folder, else of the program folder.
std::filesystem::path ExamFilePath(const SubstContext& ctx);
std::string BuildExamFileText(const SubstContext& ctx, const tpruefung& plan);
// What shows a read exam file plainly damaged (a NUL byte, a last line without its line
// break), as German words after the file's name; empty for a whole or empty file.
std::string ExamFileDamage(std::string_view text);
// Reads the lines into the plan; a missing file reads as empty. False when it cannot be read.
// `damage` gets ExamFileDamage of the text read.
bool LoadExamFile(SubstContext& ctx, tpruefung& plan, const std::filesystem::path& file,
                  std::string* damage = nullptr);
void ParseExamFileText(SubstContext& ctx, tpruefung& plan, std::string_view text);
// Writes the file whole (the old one stays until the new one is complete); false with the
// German cause in `error` when it fails. A damaged file in its place is first kept in the
// backup copies folder (said in a warning); without that copy it is not replaced.
bool SaveExamFile(const SubstContext& ctx, const tpruefung& plan, const std::filesystem::path& file,
                  std::string* error = nullptr);

} // namespace korva
