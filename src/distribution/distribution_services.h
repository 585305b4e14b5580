#pragma once
// The state the teaching distribution keeps between its windows and searches: the teachers'
// wish list and its check switch, the figures of the open subjects, the class-leader page's
// selection and candidate tables, the class-leader and teacher-exchange chains with their
// cancel flags, and the undo list of teacher changes. One object holds it all;
// ResetDistributionServices() puts every member back to its start value.

#include "distribution/class_leader_candidates.h"
#include "distribution/teacher_assignment.h"
#include "distribution/teacher_exchange_search.h"
#include "distribution/teacher_wishes.h"
#include "distribution/teaching_load_figures.h"
#include "plandata/auswahlmenge.h"

#include <array>
#include <deque>
#include <memory>
#include <vector>

namespace korva {

struct DistributionServices {
    // Entry 0 is a cleared dummy; entries 1..WunschZahl() are the wishes in file order.
    std::vector<TWunsch> Wunschliste = std::vector<TWunsch>(1);
    // Whether a teacher change is checked against the wishes right now.
    bool WunschpruefungAktiv = false;
    // Indexed by subject 1..500.
    std::array<TOffeneFachStatistik, 501> OffeneFachStatistik{};
    // The selection of the class-leader page: classes considered, teachers who may lead,
    // subjects whose hours count.
    TAuswahlMenge K2Klassen;
    TAuswahlMenge K2LehrerFrei;
    TAuswahlMenge K2Faecher;
    // The class-leader candidates, indexed by class and by teacher number.
    std::vector<std::vector<ClassLeaderCandidate>> ClassCandidates;
    std::vector<std::vector<ClassLeaderCandidate>> TeacherClasses;
    // The class-leader chains found (element 0 empty), and the cancel flag the window's button
    // sets and every node of the search reads.
    TKLKetten KLKetten = TKLKetten(1);
    bool KLKettenAbbruch = false;
    // The teacher-exchange chains found, its cancel flag, and whether that search runs now.
    std::vector<TTauschkette> LehrerTauschketten;
    bool TauschkettenAbbruch = false;
    bool exchangeSearchRunning = false;
    // The undo list of the teacher changes, oldest first.
    std::deque<std::shared_ptr<TeacherAssignmentAction::Step>> assignmentSteps;
};

DistributionServices& distributionServices();
// Every member back to its start value (for tests).
void ResetDistributionServices();

} // namespace korva
