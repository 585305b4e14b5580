#pragma once
// The course overviews of the upper-school course programs: the course report, the block
// report and the timetable reports read into a course and a block table, and what is made of
// them on a working copy of the plan: units, couplings of year halves and of blocks, placed
// lessons, pupil numbers, the deletion of upper-grade units and the comparison with the plan.

#include "plandata/auswahlmenge.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace korva {
struct tdaten2;
}

namespace korva::exchange {

inline constexpr int kCourseModeG8 = 0;
inline constexpr int kCourseModeG9 = 1;

struct TKdKurs {
    std::string name, typeText, teacherText, subjectText;
    int pupils = 0;
    int hours = 0;
    int yearCode = 5; // 1..3 the year 11..13 the type names, 5 none
    std::uint16_t klasse = 0, teacher = 0, subject = 0;
    bool unitExisted = false, unitCreated = false, duplicate = false;
    bool unitFailed = false; // the last "create units" could not make its unit (plan full)
    std::uint16_t unit = 0;
    int partner = -1; // 1-based course number of the other year half
    TSlotSet slotSet{};
    int blockCount = 0;
    std::set<int> blocks;
    int group = 0;
};

struct TKDBlock {
    std::string name;
    std::vector<int> courses; // at most 20, 1-based course numbers
};

struct CourseClassRow {
    std::string label;
    std::vector<std::uint16_t> classes; // at most 10
};

// The text of the first page and how many upper-grade units (and placed hours of them) the plan
// already holds; with any, the window offers to delete them.
struct CourseImportHints {
    std::string text;
    int units = 0;
    int placedHours = 0;
};

inline constexpr std::size_t kCourseBlocksMax = 150;
inline constexpr std::size_t kCourseBlockCoursesMax = 20;

class CourseOverview {
public:
    CourseOverview(tdaten2& copy, int mode);

    int mode;
    std::vector<CourseClassRow> classRows;
    std::array<int, 15> periodMap{}; // course-program period -> plan period
    std::vector<std::string> translationLines; // "course subject=plan subject"
    std::vector<std::string> courseLines, blockLines, timetableLines1, timetableLines2;

    std::vector<TKdKurs> courses;
    std::vector<TKDBlock> blocks;
    std::vector<std::string> unknownCourseNames;
    std::vector<std::string> blockNames;
    std::vector<std::string> protocol;

    TKdKurs& course(int n) { return courses[static_cast<std::size_t>(n - 1)]; }
    const TKdKurs& course(int n) const { return courses[static_cast<std::size_t>(n - 1)]; }
    int courseCount() const { return static_cast<int>(courses.size()); }

    // The class rows from the plan's classes of the upper grades.
    void fillClassAssignment();
    // The default translations of the settings, completed by equal short names.
    void loadDefaultTranslations();
    // Section "F\xE4" "cher" of a translation file replaces the lines; on failure the German reason
    // and the lines stay as they were.
    std::string loadTranslationFile(const std::filesystem::path& file);
    CourseImportHints importHints() const;
    // One row per block: its name, then the names of its courses.
    std::vector<std::vector<std::string>> blockTable() const;
    // Reads every report; false (with the message) when a class row is empty.
    bool evaluate();

    std::uint16_t findCourseSubject(const std::string& text) const;
    std::uint16_t findCourseUnit(TKdKurs& c) const;
    void markDuplicateCourses();
    // A cell of the course table typed over: columns 5, 6, 7 class, teacher and subject by short
    // name (an unknown name changes nothing), 8 hours and 9 pupils (a non-number neither). The
    // unit is looked up again after a change of class, teacher or subject.
    void editCourse(int course, int column, const std::string& text);
    void refindCourseUnit(int course);
    // Class (column 5), teacher (6) or subject (7) as chosen from the list; the unit is looked up again.
    void chooseCourseEntity(int course, int column, std::uint16_t number);
    void setCourseSlots(int course, const TSlotSet& slotSet);
    int findCourseByName(const std::string& name) const;
    std::string courseLabel(const TKdKurs& c, bool full) const;

    // Creating what the courses need.
    bool addMissingTeachers();
    void addMissingSubjects();
    // False when the user stopped at the question.
    bool createUnits();
    void coupleCoursePairs();
    // The coupling groups of the blocks: one list of course numbers per group.
    std::vector<std::vector<int>> formBlockGroups();
    std::string describeGroupProblems(int group) const;
    // Couples the checked groups (1-based flags, index 0 unused); the notes of each.
    std::string coupleGroups(std::vector<bool>& checked);
    void placeUnits();

    // Pupil numbers, deletion and comparison.
    void transferPupilNumbers();
    // choice: G9 ignores it (year 13); G8 1 year 11, 2 year 12, 3 both, 0 none chosen.
    int deleteUpperGradeUnits(int choice);
    void compare(bool onlyDifferences);
    std::vector<std::string> statistics() const;

    tdaten2& plan() { return m_plan; }

private:
    // Lines without a plan subject get the plan subject of the same short name.
    void completeTranslations();
    std::uint16_t assignCourseClass(const std::string& typeText) const;
    void readBlockReport();
    void readTimetable(const std::vector<std::string>& lines);
    std::uint16_t createCourseUnit(const TKdKurs& c);
    bool canShareCoupling(const TKDBlock& block, std::size_t m, std::size_t n,
                          const std::set<std::uint16_t>& teachers) const;
    TAuswahlMenge groupUnits(int group, std::uint16_t& lead) const;
    void refindUnits();

    tdaten2& m_plan;
    std::vector<std::vector<int>> m_groups;
};

// One new class (kind 1), teacher (2) or subject (4) named by the first 5 characters of the
// text; the message that says what happened.
std::string CreateCourseEntity(tdaten2& plan, int kind, const std::string& text);

// Bits where two units differ: 0x8000 hours, 1/2 double periods, 4 block flags, 8 block size,
// 0x1000 time setting, 0x2000 conditions.
std::uint16_t CompareTwoUnits(const tdaten2& plan, std::size_t u, std::size_t v);

} // namespace korva::exchange
