#pragma once
// The check of a placed plan: every placed lesson is taken out of a working copy and the slot
// test asks whether it could be placed where it stands; what it finds in the way (a class,
// teacher or room that is taken or blocked, a broken rule) is a problem of that lesson. Rooms
// that two lessons use at once are found directly, since the slot test may find another room.

#include "placement/slot_test.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace korva {

struct tdaten2;

namespace plantool {

// What the slot test breaks are collisions: a class, teacher or pupil taken twice or blocked,
// a lesson without a room it may use. Everything else it finds is a rule problem.
inline constexpr TSetzProbleme kRoomProblemBits =
    SetzTest::Raeume | SetzProblem::FixraumBelegt | SetzProblem::LehrerraumBelegt | SetzProblem::FreierRaumZuKlein |
    SetzProblem::GruppeZuKlein | SetzProblem::KeinFachraum | SetzProblem::KeinLehrerraum |
    SetzProblem::StammraumBelegt | SetzProblem::KeinEinheitlicherRaum;
inline constexpr TSetzProbleme kCollisionBits = SetzTest::Klassen | SetzTest::Lehrer | SetzTest::PseudoBelegt |
                                                SetzProblem::Schueler | SetzProblem::Echtzeit | kRoomProblemBits;

struct PlacedProblem {
    std::size_t slot = 0; // the lesson's first slot (of its block)
    std::size_t unit = 0; // a unit of the lesson's coupling ring
    TSetzProbleme problems = 0;
    TDynIntArr2 roomEntries; // the room problems per teacher, when the room test found any
    // A room that the lesson uses while another lesson (otherUnit) or a blocked or special
    // entry (otherUnit 0) holds it.
    std::size_t room = 0;
    std::size_t otherUnit = 0;

    bool isCollision() const { return (problems & kCollisionBits) != 0 || room != 0; }
    bool isRuleProblem() const { return (problems & ~kCollisionBits) != 0; }
};

// Hours and problem counts of one class or teacher; a problem counts for every class and teacher
// of the lesson's coupling ring, a room taken twice also for those of the other lesson.
struct EntityLine {
    std::size_t number = 0;
    int wanted = 0; // `Wochenstunden`
    int placed = 0; // `VerplanteStunden`
    int collisions = 0;
    int ruleProblems = 0;
};

struct PlacedPlanReport {
    std::vector<EntityLine> classes;
    std::vector<EntityLine> teachers;
    std::vector<PlacedProblem> problems; // by slot, then unit
    // Gaps in the plans of grade classes whose gap settings allow none there: (class, slot).
    std::vector<std::pair<std::size_t, std::size_t>> classGaps;
};

// The slot tests used: those of placing by hand, with classes and teachers always tested.
TSetzTestFlags PlacedPlanTests();

// The plan's hour totals must be current (RecountAllHours). The plan is not changed.
PlacedPlanReport CheckPlacedPlan(const tdaten2& plan);

// The two tables and the list of problems, Windows-1252, lines ending in "\n".
std::string FormatPlacedPlanReport(const tdaten2& plan, const PlacedPlanReport& report);

// A working copy in which one placed lesson after the other is taken out for the slot test and
// put back exactly as it was, without copying the whole plan for each lesson.
class PlacedLessonTester {
public:
    // False when the copy could not be made (out of memory).
    bool start(const tdaten2& plan);
    // The slot test's problems of the lesson of the unit's ring in the given slots (the first
    // is where the test places it); the room problems go into `roomEntries`. With
    // `asPlaced`, a lesson shorter than the unit's block is tested over the periods it holds
    // (the slot test would look at periods beyond it) and reported as a broken block.
    TSetzProbleme test(std::size_t unit, const std::vector<std::size_t>& blockSlots, TDynIntArr2& roomEntries,
                       bool asPlaced = false);
    const tdaten2& working() const;

    PlacedLessonTester();
    ~PlacedLessonTester();
    PlacedLessonTester(const PlacedLessonTester&) = delete;
    PlacedLessonTester& operator=(const PlacedLessonTester&) = delete;

private:
    const tdaten2* m_plan = nullptr;
    std::unique_ptr<tdaten2> m_work;
};

} // namespace plantool
} // namespace korva
