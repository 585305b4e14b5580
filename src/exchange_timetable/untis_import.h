#pragma once
// Reading the timetable program's exchange files into a plan record of the conversion window:
// the one-file GPN format, the XML export and the CSV exports that complete it. One import runs
// at a time on a `UntisImport` object, which owns the file's lines, the protocol, and the key
// tables that map the other program's names onto the plan entries made from them.

#include "exchange_admin/xml_tree.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korva {
struct tdaten2;
}

namespace korva::exchange {

inline constexpr int kUntisFormatGpn = 1;
inline constexpr int kUntisFormatXml = 2;
inline constexpr int kUntisFormatXmlCsv = 6; // bit 4: the time wishes of the CSV export as well

enum UntisProtocolLevel { kUntisPlain = 0, kUntisNote = 1, kUntisWarning = 2, kUntisError = 3, kUntisCheck = 4 };

struct UntisKeyEntry {
    std::string key;       // the short name the plan entry got
    std::string extra;     // subject's room, room's alternative room, class's room text
    std::uint16_t index = 0;
    std::string untisName; // the name in the file, or the XML identifier
};

// Names of one entity kind. Kept in key order; a lookup compares every entry exactly, so a
// name is found wherever it stands (a key match wins over a match of the other program's name).
class UntisKeyTable {
public:
    void clear() { m_entries.clear(); }
    void add(std::string_view key, std::uint16_t index, std::string_view untisName, std::string_view extra = {});
    std::uint16_t find(std::string_view text) const;
    // 1-based position of the entry of that plan index, 0 when there is none.
    std::size_t positionOf(std::uint16_t index) const;
    const UntisKeyEntry& at(std::size_t position) const { return m_entries[position - 1]; }
    UntisKeyEntry& at(std::size_t position) { return m_entries[position - 1]; }
    std::size_t size() const { return m_entries.size(); }
    // Drops the entry of the plan index and renumbers the later ones, as deleting it from
    // the plan does.
    void removeIndex(std::uint16_t index);

private:
    std::vector<UntisKeyEntry> m_entries;
};

// The fields of one comma-separated line: cut at every comma (quotes do not protect), a trailing
// comma adds no field, an empty line is one empty field.
std::vector<std::string> SplitUntisFields(std::string_view line);
// As above with every double quote removed when the line has two or more fields.
std::vector<std::string> UntisLineFields(std::string_view line);
// Blanks trimmed, a whole number, else the default.
int ParseUntisInt(std::string_view text, int def);
// A decimal number with "." as separator; false when the text is none.
bool ParseUntisDecimal(std::string_view text, double& value);
// The wish digit of a GPN wish string: 1..6 give -3,-2,-1,1,2,3; anything else 0.
int UntisWishDigit(char c);
// How a GPN wish value is stored: values >= 0 stay, -1 -> -2, -2 -> -3, else 0.
int ConvertUntisWish(int value);
// True when the Windows-1252 text holds one of the German umlauts or a "?".
bool IsUntisTextAnsi(const std::vector<std::string>& lines);

// The words of one base-data kind for the protocol: the short name's word of the duplicate
// and invalid-name lines, the line of a full table and of an unknown name, and for the sentence
// that follows them, e.g. {"Raumk\xFCrzel", "dem Raum", "der Raum", "R\xE4ume", kMaxRaeume,
// "Kein weiterer Raum m\xF6glich", "Unbekannter Raum"}.
struct UntisKindWords {
    const char* shortNameWord;
    const char* dative;
    const char* entry;
    const char* plural;
    std::size_t max;
    const char* fullText;
    const char* unknownText;
};
extern const UntisKindWords kUntisRoomWords, kUntisSubjectWords, kUntisTeacherWords, kUntisClassWords;
// A short name taken already: "Doppeltes Lehrerk\xFCrzel MUELLERS wird ersetzt durch MU?1", then what
// to do. An empty replacement: none was free. `word` replaces the kind's short-name word where a
// reader has its own ("F\xE4" "cherk\xFCrzel" in the GPN file).
std::string UntisDuplicateText(const UntisKindWords& w, std::string_view name, std::string_view replacement,
                               std::string_view word = {});
// No room for one more entry of the kind ("Keine weitere Lehrkraft m\xF6glich MEIER"): the import ends there.
std::string UntisTableFullText(const UntisKindWords& w, std::string_view name);
// An entry without a short name or with an unusable one ("Ung\xFCltiges Raumk\xFCrzel ..."): the import
// ends there.
std::string UntisMissingNameText(const UntisKindWords& w, std::string_view name, std::string_view word = {});
// A name of a lesson that the file's base data lack ("Unbekanntes Fach X"), and what became of the
// lesson. `head` replaces the kind's words where a reader has its own.
std::string UntisUnknownText(const UntisKindWords& w, std::string_view name, std::string_view outcome,
                             std::string_view head = {});
inline constexpr std::string_view kUntisLessonRefused = "der Unterricht wird nicht \xFC" "bernommen";
// A lesson's weekly hours that are no positive number: "Ung\xFCltige Stundenzahl! Wird abge\xE4ndert in
// 2 WS", with the value of the file after "Stundenzahl" when the reader has one.
std::string UntisBadHoursText(std::string_view value);
// No room for one more unit (teacher, class, subject) in the plan.
std::string UntisNoUnitText(const tdaten2& plan, std::uint16_t teacher, std::uint16_t klasse, std::uint16_t subject);
// A class whose grade neither the file nor its short name gives.
std::string UntisNoGradeText(std::string_view klasse);

// One lesson of the other program, read from a GPN lesson record or from the XML export.
struct UntisLesson {
    struct Element {
        std::uint16_t teacher = 0, klasse = 0, subject = 0, room = 0;
    };
    struct Time {
        std::uint8_t day = 0, period = 0;
        bool fixed = false, classCollision = false;
        std::vector<std::uint16_t> rooms; // per teacher position 1.., index 0 unused
    };
    std::uint32_t number = 0;
    bool ok = true;
    bool pseudo = false;
    int hours = 0, minDoubles = 0, maxDoubles = 0, blockSize = 0;
    std::vector<std::uint16_t> teachers, classes, subjects, rooms; // plan indices
    std::vector<Element> elements;
    std::vector<Time> times;
    std::vector<std::string> refusals;       // why the lesson cannot be taken over
    std::vector<std::string> unknownClasses; // left out of a lesson that is taken over
};

// A class group of the other program: classes that share lessons, each with its role in the
// group (1 the master).
struct UntisClassGroup {
    struct Member {
        std::uint16_t klasse = 0;
        int role = 0;
    };
    int masters = 0;
    std::vector<Member> members;
};

inline constexpr std::size_t kUntisClassGroupsMax = 100;
inline constexpr std::size_t kUntisClassGroupMembersMax = 20;

inline constexpr std::size_t kUntisLessonListMax = 100;
inline constexpr std::size_t kUntisLessonTimesMax = 30;

using UntisXmlLoader = std::function<bool(const std::string& path, XmlElement& root, std::string& error)>;

class UntisImport {
public:
    // Settings the window sets before the import.
    bool pseudoUnits = false;
    int supervisionChoice = 0;
    const tdaten2* sourcePlan = nullptr;
    UntisXmlLoader xmlLoader; // the XML formats need one
    // Where the lines of a file come from; unset, the files are read from disk. The CSV
    // readers ask for their file's path in the chosen file's folder.
    std::function<bool(const std::string& path, std::string& bytes)> fileSource;

    // Runs one import into `plan` (emptied first). `messageBox` receives the text of a message
    // box the window shows (an unreadable file). False when a step failed; the plan keeps what
    // was read up to there.
    bool run(tdaten2& plan, const std::string& fileName, std::vector<std::string>* protocol, int format, bool utf8,
             bool classGroups, std::string* messageBox = nullptr);
    // After a run that read a GPN file without any lesson: why the file is incomplete. The plan
    // holds its base data but is no school to take over. Empty otherwise.
    const std::string& incomplete() const { return m_incomplete; }

    // Protocol.
    void addLine(int level, std::size_t lineIndex, int lessonNumber, std::string_view text);
    // As addLine, for a line of a CSV file: its first line (index 0) is named as well.
    void addCsvLine(int level, std::size_t lineIndex, int lessonNumber, std::string_view text);
    void addText(std::string_view text);

    // Lines of the file being read.
    bool readFileLines(const std::string& fileName, bool utf8);
    bool readCsvFile(int n);
    // Why the last file could not be read ("" when it was).
    const std::string& readError() const { return m_readError; }
    bool holdsGpnRecords() const;
    int findLine(std::string_view prefix, std::size_t start) const;
    std::vector<std::string> lineFields(std::size_t index) const;
    const std::vector<std::string>& lines() const { return m_lines; }
    void setLines(std::vector<std::string> lines) { m_lines = std::move(lines); }

    // Key tables.
    UntisKeyTable teachers, classes, subjects, rooms;
    std::uint16_t findTeacher(std::string_view text) const { return teachers.find(text); }
    std::uint16_t findClass(std::string_view text) const { return classes.find(text); }
    std::uint16_t findSubject(std::string_view text) const { return subjects.find(text); }
    std::uint16_t findRoom(std::string_view text) const { return rooms.find(text); }
    std::string makeTeacherReplacement(std::string_view name) const;
    std::string makeSubjectReplacement(std::string_view name) const;
    std::string makeClassReplacement(std::string_view name) const;
    std::string makeRoomReplacement(std::string_view name) const;
    std::string createReplacementSubject(std::string_view name);
    std::string createReplacementClass();
    std::string createReplacementTeacher();

    // Units made from lessons: (teacher, class, subject) -> unit.
    std::uint16_t findLessonTriple(std::uint16_t teacher, std::uint16_t klasse, std::uint16_t subject) const;
    void addLessonTriple(std::uint16_t teacher, std::uint16_t klasse, std::uint16_t subject, std::uint16_t lessonNumber,
                         std::uint16_t unit);

    // Step readers, by format.
    bool readTimeGrid();
    bool readRooms();
    bool readSubjects();
    void readSubjectRoomGroups();
    bool readTeachers();
    bool readClasses();
    bool readLessons();
    bool readTimeWishes();
    bool readSupervisions();
    // The open plan's supervision places, times and duties, with or without their teachers.
    bool copySupervisions(bool withTeachers);
    // Class groups (GPN only): found through the class records, then each turned into one master
    // class with partial classes.
    void readClassGroups();
    void readGpnClassGroups();
    void convertClassGroup(std::size_t group);
    const std::vector<UntisClassGroup>& classGroups() const { return m_classGroups; }

    // GPN readers.
    bool readGpnTimeGrid();
    bool readGpnRooms();
    bool readGpnSubjects();
    bool readGpnTeachers();
    bool readGpnClasses();
    std::size_t readGpnLesson(std::size_t index);
    bool readGpnSupervisionPlaces();

    // XML readers (on the loaded document).
    bool loadXml();
    // One protocol line per kind of data of the XML export the plan does not take.
    void reportXmlLeftOut();
    bool readXmlTimeGrid();
    bool readXmlRooms();
    bool readXmlSubjects();
    bool readXmlTeachers();
    bool readXmlClasses();
    bool readXmlLessons();
    void createPlaceholders();
    void removeUnusedPlaceholders();

    // CSV readers.
    bool readCsvRooms();
    bool readCsvSubjects();
    bool readCsvTeachers();
    bool readCsvClasses();
    bool readCsvLessons();
    bool createCsvLessonUnit(std::uint16_t teacher, std::uint16_t klasse, std::uint16_t subject, int lessonNumber,
                             int hours);

    // Lessons into units.
    bool buildLessonUnits(UntisLesson& lesson);
    void placeLessonTimes(UntisLesson& lesson);
    // Builds and places a lesson that may be taken over; says which lesson is not, and why.
    void finishLesson(UntisLesson& lesson);

    tdaten2* plan() { return m_plan; }
    void setPlanForTests(tdaten2* plan, int format) { m_plan = plan; m_format = format; }
    void setProtocolForTests(std::vector<std::string>* protocol) { m_protocol = protocol; }
    void setFolderForTests(std::string folder) { m_folder = std::move(folder); }
    int placeholderUses[3] = {0, 0, 0}; // teacher, class, subject

private:
    struct LessonKey {
        std::uint16_t teacher, klasse, subject, unit, lessonNumber;
    };
    // The file's bytes; on failure `m_readError` says why.
    void addProtocolLine(int level, std::optional<std::size_t> lineIndex, int lessonNumber, std::string_view text);
    std::optional<std::string> loadBytes(const std::filesystem::path& path);
    void applyGpnWishes(int kind, std::uint16_t index, std::size_t recordLine);
    void applyWish(int kind, std::uint16_t index, int day, int period, int value);
    void markLessonPseudo(UntisLesson& lesson);
    struct GroupUnit {
        std::uint16_t unit = 0, teacher = 0, subject = 0;
        std::vector<bool> copy; // per member position, 0-based
        bool move = true;
    };
    std::vector<GroupUnit> collectClassGroupUnits(std::uint16_t klasse, bool allUnits, std::size_t members) const;
    std::uint16_t copyUnitForClass(std::uint16_t unit, std::uint16_t klasse);
    void moveClassGroupLessons(std::size_t group, std::uint16_t master, std::uint16_t second,
                               const std::vector<GroupUnit>& units);

    tdaten2* m_plan = nullptr;
    std::vector<std::string>* m_protocol = nullptr;
    std::vector<std::string> m_lines;
    std::string m_fileName;
    std::string m_incomplete;
    std::string m_folder;
    std::string m_readError;
    int m_format = 0;
    bool m_utf8 = false;
    std::vector<LessonKey> m_lessonKeys;
    std::vector<UntisClassGroup> m_classGroups;
    XmlElement m_xml;
    bool m_xmlLoaded = false;
};

} // namespace korva::exchange
