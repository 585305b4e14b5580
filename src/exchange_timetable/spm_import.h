#pragma once
// Reading the other timetable program's SPM folder into a fresh plan record: the token lines
// its .spm files share, the name tables that map its names onto the plan entries made from
// them, its planning units, and the run that turns them into lesson units and couplings, places
// its timetable and resolves or lists the clashes.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace korva {
struct tdaten2;
}

namespace korva::exchange {

inline constexpr std::size_t kSpmTokensMax = 80;
inline constexpr std::size_t kSpmTokenLength = 40;

// One line of an .spm file: tokens separated by blanks and control characters, a comment after
// "//" (a second "//" inside it starts a second comment), "." ending the data of a line.
struct TSpmLine {
    std::string comment1, comment2;
    std::vector<std::string> tokens; // at most 80 of at most 40 characters
    bool terminated = false;
    std::size_t count() const { return tokens.size(); }
    // 1-based; empty beyond the count.
    const std::string& token(std::size_t n) const;
};

TSpmLine TokenizeSpmLine(std::string_view line);
// Leading blanks dropped; a quoted start gives the quoted text, else trailing blanks go too.
std::string TrimSpmComment(std::string_view text);
// Splits "|" off tokens that start or end with it ("5a|" gives "5a" and "|").
void SplitBarTokens(TSpmLine& line);

struct TSpmName {
    std::string name;
    int plan = 0;
};

// One of the SPM name tables, with an index on the names: the readers look a name up for each
// token of a line, and walking the table for it made a damaged file of 2 MB take minutes.
// Entries are numbered from 0 through the vector-like accessors and from 1 by `find`.
class SpmNameTable {
public:
    void push_back(TSpmName entry);
    void clear();
    std::size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    const TSpmName& operator[](std::size_t i) const { return m_entries[i]; }
    const TSpmName& back() const { return m_entries.back(); }
    std::vector<TSpmName>::const_iterator begin() const { return m_entries.begin(); }
    std::vector<TSpmName>::const_iterator end() const { return m_entries.end(); }
    // Names stay as added; the plan record an entry stands for may change (a class split).
    void setPlan(std::size_t i, int plan) { m_entries[i].plan = plan; }
    // The last entry of that name, 1-based; 0 when none.
    int find(std::string_view name) const;

private:
    std::vector<TSpmName> m_entries;
    std::map<std::string, int, std::less<>> m_last;
};

struct TSpmClassGroup {
    std::string name;
    std::vector<int> entries; // class name entries
};

struct TSpmClassSplit {
    int baseClass = 0; // 0 once the class was split
    std::vector<int> entries;
};

inline constexpr std::uint8_t kSpmClassGroupRef = 0x20;
inline constexpr std::uint8_t kSpmRoomGroupRef = 0x40;
inline constexpr std::uint8_t kSpmSpecial = 0x80;

// A planning unit of the other program.
struct TSpmUnit {
    std::string id;
    std::uint8_t flags = 0;
    std::uint8_t length = 0;
    std::uint8_t timeCode = 0;
    std::int32_t specialOrUnit = 0; // special entry: the negative special-hour number; else the unit
    int teacher = 0, klasse = 0, subject = 0, room = 0;
    int mergedInto = 0;
    int group = 0;
};

struct TSpmPlacement {
    int unit = 0, slot = 0, room = 0;
};

inline constexpr int kSpmTeacherConflict = 0x1;
inline constexpr int kSpmClassConflict = 0x2;
inline constexpr int kSpmCouplingPossible = 0x100;
inline constexpr int kSpmSplitPossible = 0x200;
inline constexpr int kSpmSplitRecommended = 0x400;
inline constexpr int kSpmResolved = 0x8000;

struct TSpmProblem {
    int placement = 0;
    int flags = 0;
    int link = 0;
    int count = 1;
    std::set<int> occupantUnits, ringUnits, ownClasses, occupantClasses;
};

inline constexpr std::size_t kSpmClassNamesMax = 8000;
inline constexpr std::size_t kSpmClassGroupsMax = 400;
inline constexpr std::size_t kSpmClassSplitsMax = 400;
inline constexpr std::size_t kSpmGroupEntriesMax = 40;
inline constexpr std::size_t kSpmUnitsMax = 16376;
inline constexpr std::size_t kSpmPlacementsMax = 65504;

class SpmImport {
public:
    explicit SpmImport(tdaten2& plan) : m_plan(plan) {}

    // Where the files are: the folder, or the given files by name (tests, fuzz targets).
    std::filesystem::path folder;
    std::optional<std::map<std::string, std::string>> memoryFiles;
    std::string timetableFile = "Zuord999.spm";
    bool utf8 = false;
    // The plan whose supervisions may be taken over.
    const tdaten2* openPlan = nullptr;
    int supervisionChoice = 0; // 0 none, 1 without, 2 with teachers
    // Called after each memo line, so that a window can repaint.
    std::function<void()> progress;

    // Lines of a file of the folder (its name in any case); nothing when it does not exist or
    // cannot be read. Lines that are no UTF-8 under the UTF-8 option, a UTF-8 file read without
    // it and a last line cut off in the middle are named in `messages`.
    std::optional<std::vector<std::string>> readLines(const std::string& name);
    // Set when a file read without the UTF-8 option is UTF-8 with letters beyond ASCII: its
    // umlauts came in as two characters each.
    bool utf8Suspected() const { return m_utf8Suspected; }
    bool fileExists(const std::string& name) const;

    // The readers, in calling order.
    bool readTimeFrame();
    bool readSubjects();
    bool readRooms();
    bool readClasses();
    bool readTeachers();
    bool readLessons();

    // Line handlers.
    void addSubject(const TSpmLine& line);
    void applySubjectOptions(const TSpmLine& line);
    void addRoom(const TSpmLine& line);
    void addClass(TSpmLine line);
    void addClassGroup(const TSpmLine& line);
    void addTeacher(const TSpmLine& line);
    void applyTeacherWeights(const TSpmLine& line);
    void parseLessonEntry(const TSpmLine& line);
    void applySimultaneousLine(const TSpmLine& line);

    // The run: every step, with the memo lines. The plan is emptied first. False, with the
    // reason in the memo, when a file of the folder is plainly no SPM file (a web page, a
    // picture): the run stops there and its plan must not be taken over.
    bool run(std::vector<std::string>& memo);
    // Why the run was refused; empty when it was not.
    const std::string& refusal() const { return m_refusal; }

    // Steps of the run.
    void mergeLikePlanningUnits();
    void createLessonUnits();
    void buildCouplingRings();
    void deleteUnusedSubjects();
    int resolveMultipleUnits();
    // False when the copies ran out of memory; `missing` counts duties whose teacher is absent.
    bool transferSupervisions(bool withTeachers, int& missing);

    // The timetable and its problems.
    bool readTimetable();
    void placeTimetableLine(const TSpmLine& line);
    void resolveProblems();
    std::vector<std::string> reportProblems() const;
    bool retryPlacement(int placement);
    void coupleAtProblem(int problem);
    void splitClassIntoParts(int split);

    // Lookups, each the last entry of that name; 0 when none.
    int findSubjectName(std::string_view name) const { return subjectNames.find(name); }
    int findClassName(std::string_view name) const { return classNames.find(name); }
    int findTeacherName(std::string_view name) const { return teacherNames.find(name); }
    int findRoomName(std::string_view name) const { return roomNames.find(name); }
    int findRoomGroupName(std::string_view name) const { return roomGroupNames.find(name); }
    int findClassGroup(std::string_view name) const;
    int findUnit(std::string_view id) const;
    int findClassSplit(int classEntry) const;

    // Import tables, 1-based through the accessors.
    SpmNameTable subjectNames, classNames, teacherNames, roomNames, roomGroupNames;
    std::vector<TSpmClassGroup> classGroups;
    std::vector<TSpmClassSplit> classSplits;
    std::vector<TSpmUnit> units;
    std::vector<TSpmPlacement> placements;
    std::vector<TSpmProblem> problems;
    int wuClass = 0, wuEntry = 0;
    int groupCounter = 0;
    int roomUse = 0;
    int multipleUnitsResolved = 0;
    int supervisionTeachersMissing = 0;
    // What the readers lost or refused (undecodable lines, names with control characters),
    // German; the run moves them into the memo after each reading step.
    std::vector<std::string> messages;

    TSpmUnit* unit(int n) { return n >= 1 && static_cast<std::size_t>(n) <= units.size() ? &units[n - 1] : nullptr; }
    const TSpmUnit* unit(int n) const
    {
        return n >= 1 && static_cast<std::size_t>(n) <= units.size() ? &units[n - 1] : nullptr;
    }
    tdaten2& plan() { return m_plan; }

private:
    // The planning units of that id (1-based, ascending), from an index kept up with `units`.
    const std::vector<int>* unitsWithId(std::string_view id) const;
    // True, with a message, when the name a line gives an entity holds a control character.
    bool refusedName(std::string_view name, const char* what);
    // True, with one message per table, when a table has no room for the entry the line gives.
    bool tableFull(bool full, const char* entry, std::string_view name, std::size_t max, const char* plural);
    std::string uniqueShortName(int kind, std::string_view name, std::size_t self) const;
    int planningUnitOf(std::size_t lessonUnit) const;
    int lessonUnitOfPlacement(int placement) const;
    int findPlacementOfCoupling(std::size_t unit, int slot) const;
    int findUnitPlacement(std::size_t unit, int slot) const;
    void addRingToSet(std::size_t unit, std::set<int>& set) const;
    void classEntriesOf(const TSpmUnit& u, std::set<int>& set) const;
    int findOrAddSpecialHour(std::string_view shortName);
    void assignRoom(std::size_t room, std::size_t teacher, std::size_t slot, bool replace);
    void newProblem(int flag);
    void addMemo(std::vector<std::string>& memo, std::string line);

    tdaten2& m_plan;
    std::string m_readingFile; // file and line (1-based) the line handlers work on, for messages
    std::size_t m_readingLine = 0;
    std::set<std::string> m_fullTables; // tables already reported full
    // A file of the folder that is plainly no SPM file (a web page, a picture): why, else empty.
    std::string m_refusal;
    bool m_utf8Suspected = false;
    // Slots by their labels, built per run: a lesson line looks one up for each token.
    std::map<std::string, int, std::less<>> m_slotLabels;
    mutable std::map<std::string, std::vector<int>, std::less<>> m_unitIds;
    mutable std::size_t m_unitsIndexed = 0;
};

} // namespace korva::exchange
