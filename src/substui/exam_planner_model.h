#pragma once
// What the exam supervision planner decides, without its window: the exam period with its
// length limit, the school days to choose exam days from (a day whose timetable does not fit
// the other exam days is refused), extra exam rooms, classes kept free and teachers without
// supervision; per exam day its rooms, periods and supervisor positions with the supervision
// grid; the proposals of the hardest open positions, the teacher ranking and the teacher list;
// where one teacher could supervise. The exam plan and the day records are changed together.

#include "plandata/auswahlmenge.h"
#include "substdata/exam_file.h"
#include "substdata/exam_supervisors.h"
#include "substdata/substitute_candidates.h"
#include "substdata/timetables.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace korva {

class SubstContext;
struct SubstituteAsk;
struct tdaten2;
class tnewinifile;

// One column of the supervision grid: exam day, exam room and supervisor position (1-based).
struct ExamGridColumn {
    std::size_t day = 0;
    std::size_t exam = 0;
    std::size_t position = 0;
};

enum class ExamCellLook { NotNeeded, Open, Teacher, CourseLeader, SubjectTeacher };

struct ExamGridCell {
    std::string text;
    ExamCellLook look = ExamCellLook::Open;
};

// The open positions of one exam day and period.
struct ExamProposal {
    std::size_t day = 0;
    std::size_t period = 0;
    std::vector<std::size_t> exams; // from the first room that needs the period on
    std::size_t open = 0;
    std::vector<std::uint16_t> candidates; // teachers of the day's timetable who are free
    std::int32_t value = 0;
};

struct ExamTeacherRow {
    std::size_t name = 0; // position in the plan's teacher registry
    std::int16_t rating = 0;
};

// One supervision of a teacher, as the teacher list shows it.
struct ExamSupervision {
    std::size_t day = 0;
    std::size_t exam = 0;
    std::size_t period = 0;
    std::size_t position = 0;
    std::string text;
    bool operator==(const ExamSupervision&) const = default;
};

// What a teacher's week plan beside the planner shows: the day record whose changes fill it,
// the entry framed in it (0 none), the teacher in that record's timetable, the Monday the week
// starts on and the week as "14.12. bis 18.12." (Monday to the last school weekday).
struct ExamWeekPlan {
    DayHandle record;
    std::size_t entry = 0;
    std::size_t teacher = 0;
    std::int32_t monday = 0;
    std::string dates;
    std::string calendarDates; // Monday to Monday + weekdays - 1, holidays counted
};

// The choice of the dialog that removes supervisors: which ones stay.
struct ExamRemovalChoice {
    bool keepCourseLeaders = false;
    bool keepSubjectTeachers = false;
    bool keepFirst = false;
    bool keepLast = false;
};

inline constexpr std::size_t kMaxSchoolDayNames = 2047;
inline constexpr std::size_t kMaxTeacherListSupervisions = 20;

class ExamPlannerModel {
public:
    // The plan starts on the timetable of the open day; the exam file is read from the data
    // folder (else the program folder). Messages of the opening (an unreadable file, timetables
    // of the exam days that do not fit together) are in `openingMessages`.
    ExamPlannerModel(SubstContext& ctx, tdaten2* timetable, CandidateRandom random = {});
    ~ExamPlannerModel();
    ExamPlannerModel(const ExamPlannerModel&) = delete;
    ExamPlannerModel& operator=(const ExamPlannerModel&) = delete;

    tpruefung& plan() { return *m_plan; }
    const tpruefung& plan() const { return *m_plan; }
    SubstContext& context() { return m_ctx; }
    const std::vector<std::string>& openingMessages() const { return m_openingMessages; }
    // Whether the exam days' timetables fit together; while not, only the general page works.
    bool compatible() const;
    // The pages of the exam days and of the teacher list are shown only with a period and days.
    bool examPagesVisible() const;

    // --- period and exam days ---
    // 301 days divided by the school days of a week (60 for five days).
    int periodLimit() const;
    // Sets the first (last) day of the period; a span beyond the limit with exam days beyond it
    // is confirmed first. Exam days that would fall outside are named with their supervisions
    // and deleted with their day records' entries only on Yes; on No the period stays as it
    // was. Messages of the corrections go to `messages`.
    void SetFrom(std::int32_t from, std::vector<std::string>& messages);
    void SetTo(std::int32_t to, std::vector<std::string>& messages);
    // The exam days that moving the period from oldFrom .. oldTo to the present one deletes,
    // and the question that names them with their supervisors before they go.
    std::vector<std::int32_t> ExamDaysDroppedBy(std::int32_t oldFrom, std::int32_t oldTo) const;
    std::string DroppedExamDaysQuestion(const std::vector<std::int32_t>& dates);
    // The school days of the period ("d.m.yy"), at most 2047.
    std::vector<std::int32_t> SchoolDays() const;
    // Makes the chosen dates the exam days (at most 43, in list order). A date whose timetable
    // does not fit the other exam days' timetables is refused with a German message in
    // `refusals`; room corrections go to `messages`.
    void ChooseExamDays(const std::vector<std::int32_t>& dates, std::vector<std::string>& refusals,
                        std::vector<std::string>& messages);
    std::string ExamDaysText() const;
    // Deletes every exam day of the period and the period itself.
    void DeleteAllExamData();

    // --- extra rooms, free classes, teachers without supervision ---
    // Applies a typed cell of the extra-room grid (row 1..6; column 1 short name, 2 plan name,
    // 3 name); the German warning or refusal when there is one.
    std::string EditExtraRoom(std::size_t row, int column, const std::string& text);
    void SetFreeClasses(const TAuswahlMenge& classes, std::vector<std::string>& messages);
    // Positions in the teacher registry.
    void SetTeachersWithoutSupervision(const TAuswahlMenge& names);
    std::string TeachersWithoutSupervisionText() const; // short names separated by blanks

    // --- one exam day ---
    std::vector<std::string> DayTabs() const; // without "Alle Tage"
    // The exam day shown (0: all days) and its room (0: all rooms).
    void SelectDay(std::size_t day);
    void SelectExam(std::size_t exam);
    std::size_t currentDay() const { return m_day; }
    std::size_t currentExam() const { return m_exam; }
    TPruefungstag* examDay(std::size_t day) const;
    const tdaten2* timetableOfDay(std::size_t day) const;
    void SetExamRooms(const TAuswahlMenge& rooms, std::vector<std::string>& messages);
    void SetPeriods(std::int32_t periods, std::int32_t breakBefore, std::int32_t breakAfter,
                    std::vector<std::string>& messages);
    void SetPositionsPerRoom(int count);
    void SetPositionsOfExam(int count);
    void SetDayFreeClasses(const TAuswahlMenge& classes);
    void SetCourses(const TAuswahlMenge& units);
    void SetComment(const std::string& text);
    // Lesson units of the day's timetable whose class is free that day.
    TAuswahlMenge CourseOffer() const;

    // --- the supervision grid ---
    std::vector<std::size_t> GridPeriods() const;
    std::vector<ExamGridColumn> GridColumns() const;
    ExamGridCell Cell(const ExamGridColumn& column, std::size_t period) const;
    // Takes a typed teacher short name into the position; " ----" (special hour 1) deletes the
    // position for the period, an unknown text clears the supervisor. `ask` decides a teacher
    // who is not free.
    void CommitCell(const ExamGridColumn& column, std::size_t period, const std::string& text, SubstituteAsk& ask);
    // The day record and the supervision entry of a needed cell, for the substitute-teacher
    // choice; the exam file is written first, because the candidate services read the exam
    // data from it. An empty handle when the cell is not needed or has no entry yet, or when
    // saving failed (`error` then says why).
    DayHandle EntryOfCell(const ExamGridColumn& column, std::size_t period, std::size_t& entry, std::string& error);
    // A position marked as not needed for the period is open again; false when the cell names
    // no position of an exam day.
    bool ReopenCell(const ExamGridColumn& column, std::size_t period);
    // After the choice: the cell takes the role of whoever now supervises there.
    void TakeCellTeacherFromEntry(const ExamGridColumn& column, std::size_t period);
    // The teachers of the day's timetable who teach an examined subject of the cell's room.
    std::string CellHint(const ExamGridColumn& column, std::size_t period) const;
    // Puts the course leaders of the current room (all rooms of the day) into the period, adding
    // positions up to 9; a leader busy elsewhere is taken out there, one who teaches leaves his
    // lesson to be substituted, one on a break duty or absent is not placed. The texts to show;
    // `grown` tells whether positions were added.
    std::vector<std::string> CourseLeadersInPeriod(std::size_t period, bool& grown);
    // Gives every examined subject without a subject teacher among the supervisors of the
    // current room (all rooms of the day) in the period the best subject teacher; the warnings.
    std::vector<std::string> AssignSubjectTeachers(std::size_t period);
    void RemoveSupervisors(const ExamRemovalChoice& choice);
    // Whether the exam supervisions appear in the printed substitution plan.
    void SetPrintedInSubstitutionPlan(bool printed);

    // --- proposals and teachers ---
    std::vector<ExamProposal> ComputeProposals();
    // Fills the open positions of the proposal with its best candidates; the texts to show.
    std::vector<std::string> ApplyProposal(const ExamProposal& proposal);
    // The teachers of the registry without those who get no supervision, rated; sorted by
    // rating (equal ratings in random order) when asked, else in registry order.
    std::vector<ExamTeacherRow> RankTeachers(bool byRating);
    std::string TeacherName(std::size_t name) const;
    // Every supervision of the teacher (exam day by exam day, in entry order).
    std::vector<ExamSupervision> SupervisionsOf(std::size_t name) const;
    // The week plan of the teacher supervising a grid cell; false when nobody supervises there.
    bool WeekPlanOfCell(const ExamGridColumn& column, std::size_t period, ExamWeekPlan& plan);
    // The week plan of a registry teacher at one of his supervisions (or at a position he could
    // take: the first entry of that room and period is framed); without one at his first
    // supervision when `first` (else, and when he has none, in the week the period starts).
    bool WeekPlanOfTeacher(std::size_t name, const ExamSupervision* at, bool first, ExamWeekPlan& plan);
    // The teacher's freed lessons and exam supervisions of the statistics table.
    std::pair<int, int> TeacherCounts(std::size_t name);

    // --- one teacher's supervisions ---
    // Where the teacher could supervise; `current` counts as free.
    std::vector<TPruefungsvorschlag> PossibleSupervisions(std::size_t name, const ExamSupervision* current);
    // Moves the teacher from `current` (if any) to the chosen position.
    void ChooseSupervision(std::size_t name, const ExamSupervision* current, const TPruefungsvorschlag& chosen,
                           SubstituteAsk& ask);
    void RemoveSupervision(std::size_t name, const ExamSupervision& supervision);

    // Writes "pruefung.vt" to the data folder (and, with backups on, to the backup folder);
    // false with the German cause.
    bool Save(std::string& error) const;

private:
    bool confirmDroppedExamDays(std::int32_t oldFrom, std::int32_t oldTo);
    void refreshPlanSets();
    std::size_t teacherInDay(std::size_t day, std::size_t name) const;
    void applyDay(std::size_t day, std::vector<std::string>* messages);
    void setPositions(TPruefungstag& day, TPruefungseintrag& exam, int count);
    void enterTeacher(std::size_t day, std::size_t exam, std::size_t period, std::size_t position, int teacher,
                      SubstituteAsk& ask);

    SubstContext& m_ctx;
    std::unique_ptr<tpruefung> m_plan;
    tdaten2* m_timetable;
    CandidateRandom m_random;
    std::vector<std::string> m_openingMessages;
    std::size_t m_day = 0;
    std::size_t m_exam = 0;
};

// The six panel sizes of the planner kept in section "Pruefung", each clamped when read.
enum class ExamSplitter { General, TeacherList, TeacherPlan, Proposals, ProposalList, DayPanel };
struct ExamSplitterSetting {
    const char* key;
    int fallback;
    int low;
    int high;
};
const ExamSplitterSetting& ExamSplitterSettingOf(ExamSplitter which);
int ReadExamSplitter(const tnewinifile& ini, ExamSplitter which);
void WriteExamSplitter(tnewinifile& ini, ExamSplitter which, int value);

// The German text of the refusal of an exam day whose timetable does not fit.
std::string IncompatibleExamDayText(std::int32_t date);

} // namespace korva
