#pragma once
// What the analysis window decides: the table of its pages (which filter edits which set, which
// filters are editable, which plans are shown and which computation runs), the filter sets it
// starts with and the lines of its text files. The window itself only shows the controls.

#include "plandata/auswahlmenge.h"
#include "plandata/entity_kinds.h"
#include "plandata/tdaten2.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korva {

struct StatisticsSets;

// The pages the table knows; the main pages 1..5 are evaluations, plannability, couplings,
// parameters and statistics.
enum class AnalysisPage {
    Evaluations,      // AuswertenTab
    Plannability,     // VerplanbarkeitTab
    Couplings,        // KopplungenTab
    Parameters,       // ParameterTab
    Statistics,       // StatistikTab
    TeacherHours,     // LStatTab
    SubjectHours,     // FaecherStuTab
    LessonsPerSlot,   // SzStatTab
    Rooms,            // RaumStatTab
    TeachersInCouplings, // LKoppTab
    CouplingChains,   // KopKettenTab
    PossibleSubjects, // MglFaecherTab
    UrgentUnits,      // DringendTab
};
inline constexpr std::size_t kAnalysisPageCount = 13;

// Filter states: bit 0 the box is shown, bit 1 it can be edited.
inline constexpr std::uint16_t kFilterShown = 1;
inline constexpr std::uint16_t kFilterEditable = 3;

struct AnalysisPageRecord {
    AnalysisPage page;
    int groupCode;
    const char* name;
    std::array<std::uint16_t, 6> states; // classes, teachers, subjects, rooms, slots, couplings
    std::uint8_t planDisplay;            // bit 0 class plan, bit 1 teacher plan
    const char* action;                  // "" for none
};
const std::array<AnalysisPageRecord, kAnalysisPageCount>& AnalysisPageTable();
// Looked up by name without regard to case; nullptr for a name the table lacks.
const AnalysisPageRecord* FindAnalysisPage(std::string_view name);
const AnalysisPageRecord& AnalysisPageRecordOf(AnalysisPage page);
// Main page 1..5 to its page; anything else gives the evaluations.
AnalysisPage MainAnalysisPage(int number);

// The six filters in their order, with their entity kinds and box captions.
inline constexpr std::array<TKLRArt, 6> kAnalysisFilterKinds = {EntityKind::Classes, EntityKind::Teachers,
                                                                 EntityKind::Subjects, EntityKind::Rooms,
                                                                 EntityKind::Slots, EntityKind::Couplings};
extern const std::array<const char*, 6> kAnalysisFilterCaptions;

struct AnalysisSets {
    // the default sets: classes, teachers, subjects, rooms, slots, couplings
    std::array<TAuswahlMenge, 6> defaults{};
    // statistics: teachers, classes, subjects, rooms, slots
    TAuswahlMenge statTeachers, statClasses, statSubjects, statRooms, statSlots;
    TAuswahlMenge evalTeachers, evalClasses, evalSubjects;
    TAuswahlMenge plannabilityClasses;
    TAuswahlMenge chainClasses, chainTeachers, chainSubjects;
    // The class and subject choice of the teachers-in-couplings editor: the editor owns that
    // one pair and the window points these at it, so its filters edit the editor's own sets.
    // Unset, that page's filters fall back to the default sets.
    TAuswahlMenge* sharedClasses = nullptr;
    TAuswahlMenge* sharedSubjects = nullptr;
};
// Every set filled; the shared pair is left unset.
AnalysisSets InitialAnalysisSets();
// The set each of the six filters edits under the page record's group code.
std::array<TAuswahlMenge*, 6> AnalysisFilterSets(AnalysisSets& sets, int groupCode);

// The statistics sets of the window (its slot set as a selection of slot numbers). Windows
// reach them through here: a member of the statistics sets is named like a Qt keyword, so a
// window file includes checks/plan_statistics.h before any Qt header and never names it.
StatisticsSets StatisticsSetsOf(const tdaten2& plan, const AnalysisSets& sets, bool countSupervised);

// A text file of a grid: one line per row, every cell followed by ";"; no rows, no lines.
std::vector<std::string> GridTextLines(const std::vector<std::vector<std::string>>& rows);

} // namespace korva
