#pragma once
// Class leaders: how many hours a teacher teaches in a class group, the teachers who could lead
// each class, and exchange chains of leaderships (a teacher takes over a class, the class he led
// gets another teacher, and so on) with their automatic use.

#include "distribution/teacher_exchange_search.h"
#include "plandata/auswahlmenge.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace korva {

struct tdaten2;

// The selection of the class-leader page, the candidate tables and the chains found live in
// distributionServices() (distribution_services.h).

struct ClassLeaderCandidate {
    std::uint16_t entity = 0; // the teacher in a class's list, the class in a teacher's list
    std::uint16_t hours = 0;
};
inline constexpr std::size_t kMaxCandidateEntries = 79;

bool TeacherHoursInClass(const tdaten2& plan, std::size_t teacher, std::size_t klasse, const TAuswahlMenge& subjects,
                         int& hours);
bool GetMinTeacherHoursInClassGroup(const tdaten2& plan, std::size_t teacher, std::size_t klasse,
                                    const TAuswahlMenge& subjects, int& minimum);
bool GetMinClassLeaderHours(const tdaten2& plan, std::size_t teacher, std::size_t klasse, int& minimum);
void BuildClassLeaderCandidates(const tdaten2& plan, int minimumHours);
void SortClassLeaderCandidates(const tdaten2& plan);
std::string GetClassLeaderShortName(const tdaten2& plan, std::size_t klasse, int kind);
std::string DescribeTeacherUnitsInClass(const tdaten2& plan, std::string_view className, std::string_view teacherName);

struct TKLKettenschritt {
    std::int32_t Klasse = 0;
    std::int32_t Lehrer = 0;    // the new leader
    std::int32_t Differenz = 0; // his hours minus the old leader's in the class group
    std::uint8_t Art = 0;       // 1 first leader, 2 second leader
};
using TKLKette = std::vector<TKLKettenschritt>;  // steps from 1, element 0 empty
using TKLKetten = std::vector<TKLKette>;         // chains from 1, element 0 empty

// A first-leader step weighs twice.
int ClassLeaderChainValue(const TKLKette& chain);
std::size_t ClassLeaderChainCount();
void SearchClassLeaderChains(const tdaten2& plan, int kind, std::size_t startClass, int goodHours, int minimumHours,
                             std::vector<std::string>* lines, int maximumDepth, bool reset, int minimumValue,
                             SearchEvents events = {});
void ApplyClassLeaderChains(tdaten2& plan, int kind, SearchEvents events = {});

} // namespace korva
