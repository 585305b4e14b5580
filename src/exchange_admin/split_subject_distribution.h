#pragma once
// The pupils of split subjects: where one subject of a class is taught by several teachers of a
// coupling at once, how many of the class's ASV pupils go to each unit, so that every teacher's
// total over the coupling's classes is as even as possible, each unit taking a consecutive
// alphabetical range of pupils.

#include "exchange_admin/asv_pupil_import_logic.h"

#include <cstdint>
#include <string>
#include <vector>

namespace korva::exchange {

using TVerteilung = std::vector<std::int32_t>;

// capacity[k][0] pupils of class k (1..classes), capacity[k][t] 0 when teacher t (1..teachers)
// may take pupils of class k, -1 when not. result[k][t] receives the pupils given.
void BalancePupilDistribution(int classes, int teachers, const std::vector<TVerteilung>& capacity,
                              std::vector<TVerteilung>& result);

struct SplitSubjectEntry {
    std::string text; // "7a   Sp    (MUE,SCH)"
    std::size_t unit = 0;
};
// One entry per split subject of a coupling, under the first chosen class that has it; only
// subjects of the subject set.
std::vector<SplitSubjectEntry> ListSplitSubjects(const AsvPupilImport& import);

inline constexpr int kSplitListText = 1;
inline constexpr int kSplitListCsv = 3;

// Appends the distribution of the unit's subject over its coupling; with `store` the group sizes
// become the units' pupil counts. False when a class or the subject has no ASV counterpart.
// `warnings` collects the boxes to show.
bool DistributeSplitSubject(AsvPupilImport& import, std::size_t unit, std::vector<std::string>& lines, int format,
                            bool store, std::vector<std::string>* warnings = nullptr);
// Every split subject of the chosen classes (whatever the subject set), one block each.
std::vector<std::string> DistributeAllSplitSubjects(AsvPupilImport& import, int format, bool store,
                                                    std::vector<std::string>* warnings = nullptr);

} // namespace korva::exchange
