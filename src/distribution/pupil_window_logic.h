#pragma once
// What the pupil window decides, on the window's own copy of the plan: which pupils a choice of
// classes selects, one pupil's fields and units, the unit lists under the class, teacher and
// subject filters, the bulk changes of selected pupils, the status of the import page, the
// tests for units without pupils and pupils without units, the collision matrix of a set of
// units and the groups of one coupling with the moves of pupils between them. Nothing here
// shows a window.

#include "plandata/auswahlmenge.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace korva {

struct tdaten2;

// ---- selection of pupils ----

// Tags of the class check list: a class number, 1000 + grade for "K11".."K13" and "Sonst"
// (grade 0), and -1 for the pupils whose class text names no class.
inline constexpr int kTagNoClass = -1;
inline constexpr int kTagGradeBase = 1000;

struct PupilWindowLine {
    std::string text;
    int tag = 0;
};

// Every class that is neither a course class nor a pseudo class, then K11, K12, K13 and Sonst.
std::vector<PupilWindowLine> PupilClassEntries(const tdaten2& plan);
// The pupils of one tag.
bool PupilHasTag(const tdaten2& plan, std::size_t pupil, int tag);
// The union over the tags, in pupil-number order.
std::vector<std::size_t> PupilsOfTags(const tdaten2& plan, const std::vector<int>& tags);
// "n Name Vorname 7a" for the pupil list.
std::string PupilListLine(const tdaten2& plan, std::size_t pupil);

// ---- one pupil ----

struct PupilFields {
    std::string name;
    std::string firstNames;
    std::string klasse;
    bool k11 = false, k12 = false, k13 = false;
    int grade = 0;
    int sex = -1; // 0 male, 1 female, -1 no choice
};

PupilFields ReadPupilFields(const tdaten2& plan, std::size_t pupil);
// Stores the fields as pupil `number` (a new record when there is none yet). The German refusal,
// or empty when stored.
std::string StorePupilFields(tdaten2& plan, std::size_t number, const PupilFields& fields);
// The number a new pupil gets; 0 with the refusal text when the table is full.
std::size_t NextPupilNumber(const tdaten2& plan, std::string& refusal);

// The units the pupil belongs to, one line per coupling group, sorted; the tag is the unit.
std::vector<PupilWindowLine> AssignedUnitLines(const tdaten2& plan, std::size_t pupil);
// The units of the pupil's class (for the upper school: of a class of its grade) it does not
// belong to, sorted.
std::vector<PupilWindowLine> PossibleUnitLines(const tdaten2& plan, std::size_t pupil);

// ---- unit lists ----

// All units ordered by class, then subject.
std::vector<std::size_t> BuildUnitIndexTable(const tdaten2& plan);
// The units of the index whose class, teacher and subject are in the filter sets: "teacher
// class subject" and " (coupling)" for a coupled unit.
std::vector<PupilWindowLine> FilteredUnitLines(const tdaten2& plan, const std::vector<std::size_t>& index,
                                          const TAuswahlMenge& classes, const TAuswahlMenge& teachers,
                                          const TAuswahlMenge& subjects);
// The unit's pupils, by number.
std::vector<std::size_t> PupilsOfUnit(const tdaten2& plan, std::size_t unit);

// ---- bulk changes ----

void AddPupilsToUnits(tdaten2& plan, const std::vector<std::size_t>& pupils, const std::vector<std::size_t>& units);
void RemovePupilsFromUnit(tdaten2& plan, const std::vector<std::size_t>& pupils, std::size_t unit);
// Every unit loses its pupil list (a list no other unit uses is deleted); the pupils stay.
void DetachUnitPupilLists(tdaten2& plan, const std::vector<std::size_t>& units);
// Each pupil whose class text names a class joins, in every coupling ring with a unit of that
// class, one unit of it: the first after the lead unit whose subject no other unit of the class
// in the ring shares, else the last one of the walk.
void AssignPupilsToClassUnits(tdaten2& plan, const std::vector<std::size_t>& pupils);
void RemovePupilsFromAllUnits(tdaten2& plan, const std::vector<std::size_t>& pupils);
void MovePupilsToClass(tdaten2& plan, const std::vector<std::size_t>& pupils, std::size_t klasse);
void SetPupilsGrade(tdaten2& plan, const std::vector<std::size_t>& pupils, int grade);
// Pupils whose class text names a class take its year level; an empty list means every pupil.
void DeriveGradesFromClass(tdaten2& plan, const std::vector<std::size_t>& pupils);
// Family name "Schüler<n>", first name "V.".
void ReplacePupilNamesByNumbers(tdaten2& plan);
// The pupil numbers of the units from their lists, then the pupil sums of every unit.
void RecountPupilNumbers(tdaten2& plan, const std::vector<std::size_t>& units);

// ---- import page ----

// Every year level a class of the plan has (grade g as member g + 1).
TAuswahlMenge PlanGrades(const tdaten2& plan);
std::vector<std::string> ImportStatusLines(const tdaten2& plan);
// Two lines per pupil number up to the larger of the count and the highest listed number.
std::vector<std::string> PupilDetailLines(const tdaten2& plan);

// ---- tests ----

// Units of the classes whose list holds none of the plan's pupils; "Kein Eintrag" when none.
std::vector<std::string> UnitsWithoutPupils(const tdaten2& plan, const TAuswahlMenge& classes);
// Pupils no unit holds, by number.
std::vector<std::size_t> PupilsWithoutUnits(const tdaten2& plan);

// ---- collision matrix ----

struct CollisionMatrix {
    std::vector<std::size_t> units;
    // counts[i * n + j]: common pupils of units i and j; the diagonal holds the group pupil count.
    std::vector<std::uint16_t> counts;
    std::uint16_t at(std::size_t i, std::size_t j) const { return counts[i * units.size() + j]; }
};

// The pupils of the unit's coupling group (the units of its ring with its teacher); its own
// pupils for an uncoupled unit.
TAuswahlMenge GroupPupils(const tdaten2& plan, std::size_t unit);
CollisionMatrix BuildCollisionMatrix(const tdaten2& plan, const std::vector<std::size_t>& units);
// The pupils units a and b share (none for two units of one group).
std::vector<std::size_t> CommonPupils(const tdaten2& plan, std::size_t a, std::size_t b);
// The text grid of the matrix: max(4, n + 3) rows and columns, the labels in the first three.
std::vector<std::vector<std::string>> CollisionMatrixCells(const tdaten2& plan, const CollisionMatrix& m);

// ---- coupling groups ----

struct CouplingGroup {
    std::uint16_t teacher = 0;
    std::size_t unit = 0; // the group's first unit
    std::vector<std::size_t> pupils;
};

struct CouplingGroups {
    std::size_t unit = 0; // the lowest-numbered unit of the coupling
    std::vector<std::size_t> ringUnits; // in unit order
    std::vector<CouplingGroup> groups;
    std::vector<std::size_t> notDistributed;
};

CouplingGroups BuildCouplingGroups(const tdaten2& plan, std::size_t coupling);
// "Kopplung  <identifier>", at most 17 characters; "Kopplung" without a coupling.
std::string CouplingCaption(const tdaten2& plan, std::size_t coupling);
// Moves the pupils from the group of `fromTeacher` (0: from no group) to that of `toTeacher`
// (0: to no group) within the ring of `unit`. Returns the pupils not moved because the target
// group has no unit of their class.
std::vector<std::size_t> MovePupilsBetweenGroups(tdaten2& plan, std::size_t unit, std::uint16_t fromTeacher,
                                                 std::uint16_t toTeacher, const std::vector<std::size_t>& pupils);
// The message naming the pupils that stayed.
std::string NotMovedMessage(const tdaten2& plan, const std::vector<std::size_t>& pupils);

} // namespace korva
