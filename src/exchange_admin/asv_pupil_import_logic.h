#pragma once
// The ASV pupil file (one line per pupil with class, class group, gender, year level and subject
// choices) read into the tables of the pupil-number window: ASV classes and subjects mapped to
// plan classes and subjects, partial classes merged by rewriting lines, the pupils of a lesson
// unit, and the pupil numbers written into the window's working plan.

#include "plandata/auswahlmenge.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace korva {
struct tdaten2;
}

namespace korva::exchange {

inline constexpr std::size_t kMaxAsvClassRows = 199;
inline constexpr std::size_t kMaxAsvSubjectRows = 100;
// Pupils are members of selection sets, which hold 1..2047.
inline constexpr std::size_t kMaxAsvPupils = 2047;

struct TASV_Schueler {
    struct Subject {
        std::int32_t row = 0; // row of the subject table, 0 none
        std::uint8_t from = 0, to = 13;
    };
    std::string name, name2, gender;
    std::string klasse; // up to 12 characters
    std::string gruppe; // up to 5 characters
    std::uint8_t grade = 0;
    std::int32_t classRow = 0;
    std::array<Subject, 6> subjects{};
};

struct AsvClassRow {
    std::string key, klasse, gruppe;
    std::int32_t planClass = 0;
    std::int32_t pupils = 0, boys = 0, girls = 0;
    std::int32_t grade = 0;
};

struct AsvSubjectRow {
    std::string code;
    std::int32_t planSubject = 0;
};

struct AsvUnitListEntry {
    std::string text;
    std::size_t unit = 0;
};

struct AsvPartialClassEntry {
    std::string text;   // "7a (1,2 )"
    std::string klasse; // the ASV class
};

// The field of a pupil line (1-based): the text between the separators with every double quote
// removed; "" beyond the last.
std::string PupilLineField(const std::string& line, int n);
// The fields of a line between pairs of double quotes (at most 50); and back, each quoted.
std::vector<std::string> SplitQuotedFields(const std::string& line);
std::string JoinQuotedFields(const std::vector<std::string>& fields);
// A line in Windows-1252: decoded when it is valid UTF-8, else kept byte for byte.
std::string DecodePupilLine(const std::string& raw);

class AsvPupilImport {
public:
    // The working plan the window edits; it must outlive this object.
    explicit AsvPupilImport(tdaten2& work);

    tdaten2& work() { return m_work; }
    const tdaten2& work() const { return m_work; }

    // Year levels (member n = level n-1, levels 5 to 11 at the start), classes (those of a
    // selected level) and subjects (all).
    TAuswahlMenge grades{}, classes{}, subjects{};
    void SetDefaultSelections();
    void SelectClassesOfGrades();

    std::vector<std::string> lines;
    std::vector<AsvClassRow> classRows;     // [0] unused
    std::vector<AsvSubjectRow> subjectRows; // [0] unused
    std::vector<TASV_Schueler> pupils;      // [0] unused
    TAuswahlMenge mappedSubjects{};

    std::size_t classRowCount() const { return classRows.size() - 1; }
    std::size_t subjectRowCount() const { return subjectRows.size() - 1; }
    std::size_t pupilCount() const { return pupils.size() - 1; }

    // Takes the raw lines of a file: decodes them, keeps those of a selected year level, and
    // rebuilds the tables. False with a German reason (tables unchanged) when more pupils
    // remain than a selection set can hold.
    bool Load(const std::vector<std::string>& rawLines, std::string& error);
    void RebuildFromLines();

    std::int32_t MatchPlanSubject(const std::string& code) const;
    bool HasClassesWithGroups() const;
    void FillMappedSubjects();
    std::vector<AsvUnitListEntry> UnitList() const;

    // Merging partial classes by rewriting the lines, then rebuilding.
    std::vector<AsvPartialClassEntry> PartialClasses() const;
    void MergeAllGroupsOf(const std::vector<std::string>& asvClasses);
    // For each row with a new name: its pupils go to that class with group "1".
    void RenameClassGroups(const std::vector<std::pair<std::size_t, std::string>>& newNames);

    bool PupilTakesSubject(const TASV_Schueler& pupil, std::int32_t subjectRow) const;
    // The ASV pupils of the unit's class who take its subject; false when the class or the
    // subject has no ASV counterpart (then, with a class, the set holds the whole class).
    bool CollectUnitPupils(std::size_t unit, TAuswahlMenge& set) const;
    std::size_t AsvPupilCountOfUnit(std::size_t unit) const;
    // A coupled unit that shares its class and subject with another unit of its ring that is
    // not its supervised-lesson partner.
    bool IsSplitSubjectUnit(std::size_t unit) const;

    // The message when two class rows name one plan class; empty when none does.
    std::string CheckClassMappingUnique() const;
    // Writes class strengths and unit pupil counts into the working plan; the protocol lines.
    // `open` is the plan the working plan was copied from (its old counts are shown).
    std::vector<std::string> TransferPupilNumbers(const tdaten2& open, bool onlyChanges);

    // The lines as they stand now, for "Geänderten Import neu abspeichern".
    std::string LinesText() const;

private:
    void buildClassRows();
    void buildSubjectRows();
    void readPupilRows();
    void countClassPupils();
    std::int32_t classRowOf(const std::string& klasse, const std::string& gruppe) const;
    std::int32_t subjectRowOf(const std::string& code) const;

    tdaten2& m_work;
};

} // namespace korva::exchange
