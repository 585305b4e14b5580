#pragma once
// Chains of couplings: couplings that share a class or a teacher can never be taught at the same
// time, so a set of pairwise colliding couplings (a maximal clique of the collision relation)
// needs as many distinct week slots as the sum of their hours. The largest chains show where the
// coupling structure makes a plan tight or impossible; the improvement list names the teachers
// whose removal from one coupling would split a chain. Everything here only reads the plan.

#include "plandata/auswahlmenge.h"
#include "plandata/tdaten2.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace korva {

// One coupling of the analysis, named by its lead unit.
struct TCCRec {
    std::uint32_t unit = 0;
    std::uint8_t hours = 0;
    std::uint16_t collisions = 0;   // records colliding with this one, itself included
    std::uint16_t teacherGroup = 0; // 0 for a coupling with at most one teacher
    std::uint16_t teacherCount = 0;
    std::uint16_t classCount = 0;
    TAuswahlMenge teachers;
    TAuswahlMenge classes;
    TAuswahlMenge collisionSet;
};

// Records 1..count(); record 0 stays empty and collides with nothing, so record numbers can
// live in the same sets as everything else. teacherGroups[g] is the first record of teacher
// group g (element 0 unused).
struct CouplingRecords {
    std::vector<TCCRec> records = std::vector<TCCRec>(1);
    std::vector<std::uint16_t> teacherGroups = std::vector<std::uint16_t>(1);
    std::size_t count() const { return records.size() - 1; }
    std::size_t groupCount() const { return teacherGroups.size() - 1; }
};

// The analysis window takes up to 299 couplings, the chain window of the main window up to 99.
inline constexpr std::size_t kMaxCouplingRecords = 299;
inline constexpr std::size_t kMaxChainWindowCouplings = 99;

struct CouplingRecordFilter {
    const TAuswahlMenge* classes = nullptr;  // null: every class
    const TAuswahlMenge* subjects = nullptr; // null: every subject
    bool includeCourseClasses = false;       // couplings led by a class flagged K
    std::size_t maxRecords = kMaxCouplingRecords;
};

// One record per coupled lead unit 1..LeiteinheitenZahl that passes the filter (only the lead
// unit's class and subject decide), with the teachers and classes of its whole ring and its
// teacher group; the collision sets are filled too. Couplings beyond maxRecords are ignored.
CouplingRecords BuildCouplingRecords(const tdaten2& plan, const CouplingRecordFilter& filter);
bool DoCouplingsCollide(const CouplingRecords& records, std::size_t a, std::size_t b);
void BuildCCRecCollisionSets(CouplingRecords& records);

struct TKettenEintrag {
    std::uint16_t hours = 0; // 0: empty place
    std::uint16_t count = 0;
    TAuswahlMenge members;
    std::vector<std::uint16_t> order; // the members in the order the search took them
};

// The search runs on the user-interface thread: `pending` lets window messages through now and
// then, and `aborted` (asked at the same moments) ends it early with what was found so far.
struct ChainSearchHooks {
    std::function<void()> pending;
    std::function<bool()> aborted;
    std::size_t stepsBetweenCalls = 4096;
};

enum class ChainSearchResult { Complete, Aborted };

// Fills `chains` with the `places` largest maximal chains among the records of `start`,
// largest hour sum first; of equal sums the one found later ranks first, and a chain no larger
// than the last place is not taken. Empty places have hours 0.
ChainSearchResult FindLargestChains(const CouplingRecords& records, const TAuswahlMenge& start,
                                    std::size_t places, std::vector<TKettenEintrag>& chains,
                                    const ChainSearchHooks& hooks = {});

// Every record of the start set.
TAuswahlMenge AllCouplingRecords(const CouplingRecords& records);

// The teachers whose removal from one coupling of the chain would let another member of the
// chain be taught at the same time: coupling name, unit text, "-hours" and the teacher.
std::vector<std::string> ListChainImprovements(const tdaten2& plan, const CouplingRecords& records,
                                               const TKettenEintrag& chain);

// The chain's line: hour sum + ": " and the member numbers in the order they were taken.
std::string FormatChainLine(const TKettenEintrag& chain);

} // namespace korva
