#pragma once
// The absence-day statistics: the days on which a teacher was away for the whole day, gathered
// from the day records by month, with the list of teachers (group, sex, whether they count), the
// survey period with its survey days, the counts by reason, duration, sex and group, and the
// file "fehltagestatistik.txt" that holds it.
//
// The records are health-related personal data. The optional scrambling of the file only
// obscures them (anyone with this program reads them back); the file is therefore always written
// readable by its owner alone.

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

class SubstContext;
struct TTagesplan;
struct tdaten2;

inline constexpr std::size_t kMaxAbsenceMonths = 36;
inline constexpr std::size_t kMaxAbsenceRecordsPerMonth = 1000;
inline constexpr std::size_t kMaxAbsenceTeachers = 500;
inline constexpr std::size_t kMaxSurveyDays = 2047;
// Longer texts would not survive the scrambler, which keeps at most 255 characters a line.
inline constexpr std::size_t kMaxAbsenceNameLength = 80;
inline constexpr std::size_t kMaxAbsenceGroupLength = 60;

namespace AbsenceDayValue {
inline constexpr std::int32_t Counts = 1;
inline constexpr std::int32_t NothingAffected = 2; // no lesson was substituted or cancelled
} // namespace AbsenceDayValue

namespace AbsenceTeacherFlag {
inline constexpr std::int32_t Counts = 1;
inline constexpr std::int32_t Male = 2;
inline constexpr std::int32_t Female = 4;
inline constexpr std::int32_t InCurrentPlan = 16;
inline constexpr std::int32_t HasRecords = 32;
} // namespace AbsenceTeacherFlag

struct tfehltag {
    std::int32_t Datum = 0;
    std::int32_t Wert = AbsenceDayValue::Counts;
    char Grund = '0';
    char Dauer = 'k';
    ShortStr<7> Lehrer;
    bool operator==(const tfehltag&) const = default;
};

struct tfehlmonat {
    std::int32_t Schluessel = 0; // the first day of the month
    std::size_t Zahl = 0;
    std::array<tfehltag, kMaxAbsenceRecordsPerMonth + 1> Tage{}; // [1..1000]
};

struct tflehrer {
    ShortStr<7> Kuerzel;
    std::string Name;
    std::string Gruppe;
    std::int32_t Flags = AbsenceTeacherFlag::Counts;
};

struct terfassung {
    std::int32_t Von = 0;
    std::int32_t Bis = 0;
    TAuswahlMenge Tage; // bit (date - Von + 1)
};

class tfehltage {
public:
    // `ctx` gives the school year's holidays, the absence reasons and the start date.
    tfehltage(SubstContext& ctx, std::int32_t startDate);

    void Reset();
    terfassung InitSurveyPeriod() const;
    void RemoveHolidays(terfassung& period) const;

    // 1-based block number; -1 when none (when 36 blocks exist).
    int FindMonth(std::int32_t date) const;
    int FindOrAddMonth(std::int32_t date);
    int FindRecord(int block, std::int32_t date, std::string_view code) const;
    bool StoreRecord(std::int32_t date, std::string_view code, std::int32_t value, char duration, char reason);
    void DeleteDate(std::int32_t date);
    // Gathers the whole-day absences of teachers of one day record.
    void CollectDay(const TTagesplan& day);

    int FindOrAddTeacher(std::string_view code);
    int FindTeacher(std::string_view code) const;
    void RemoveTeacher(std::string_view code, bool withRecords);
    void SortTeachers();
    void MarkTeachersWithRecords();
    // Marks the teachers of the timetable (normally that of the start date's day record).
    void MarkTeachersInPlan(const tdaten2* plan);
    // The same for the timetable of the start date's day record, when there is one.
    void MarkTeachersInCurrentPlan();
    bool IsTeacherInUse(std::size_t n) const;

    bool IsSurveyDay(std::int32_t date) const;
    void SetSurveyDay(std::int32_t date, bool on);
    std::int32_t FirstRecordDate() const;
    std::int32_t LastRecordDate() const;
    // sex: AbsenceTeacherFlag::Male or ::Female.
    int CountAbsenceDays(char reason, char duration, std::int32_t sex, std::string_view group);
    int CountStaff(const tdaten2& plan, std::string_view group, std::int32_t sex);
    std::vector<std::string> BuildGroupList() const;

    // The file text; `scrambled` obscures the teacher and record lines.
    std::string BuildFileText(bool scrambled) const;
    // Reads the text into the emptied store; false when lines had to be skipped.
    bool ParseFileText(std::string_view text, bool scrambled);
    // Writes the file whole and readable by its owner only; false with the German cause.
    bool SaveToFile(const std::filesystem::path& file, bool scrambled, std::string* error = nullptr);
    bool LoadFromFile(const std::filesystem::path& file, bool scrambled, std::string* error = nullptr);

    std::size_t monthCount() const { return m_monthCount; }
    const tfehlmonat& month(std::size_t n) const { return (*m_months)[n]; }
    std::size_t teacherCount() const { return m_teachers.size(); }
    tflehrer& teacher(std::size_t n) { return m_teachers.at(n - 1); }
    const tflehrer& teacher(std::size_t n) const { return m_teachers.at(n - 1); }
    terfassung& survey() { return m_survey; }
    const terfassung& survey() const { return m_survey; }
    bool changed() const { return m_changed; }
    void markChanged() { m_changed = true; }
    // What was just derived from the timetable (its teachers, their marks) is no edit to save.
    void clearChanged() { m_changed = false; }
    std::int32_t startDate() const { return m_startDate; }

private:
    SubstContext& m_ctx;
    std::int32_t m_startDate;
    std::unique_ptr<std::array<tfehlmonat, kMaxAbsenceMonths + 1>> m_months; // [1..36]
    std::size_t m_monthCount = 0;
    std::vector<tflehrer> m_teachers; // at most 500
    terfassung m_survey;
    bool m_changed = false;
};

// The records of one teacher whose reason is one of `reasons` (reason numbers), at most 1000,
// sorted by date.
std::vector<tfehltag> CollectTeacherRecords(const SubstContext& ctx, const tfehltage& store, std::string_view code,
                                            const TAuswahlMenge& reasons);

// One line of double-quoted fields; a quote inside a value is written twice. Lines of the older
// form (no quotes inside values) read the same.
std::string JoinAbsenceFields(const std::vector<std::string>& fields);
std::vector<std::string> SplitAbsenceFields(std::string_view line);

} // namespace korva
