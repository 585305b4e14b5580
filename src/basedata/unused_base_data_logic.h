#pragma once
// The base data that no lesson unit uses, for the dialog that deletes it: classes and teachers
// without lessons, subjects of no unit, user special hours found in no plan. Other uses
// (supervisions, groups, class leaderships, curriculum tables, parent classes) do not count:
// the dialog exists to clear out what a new school year left behind.

#include <cstddef>
#include <string>
#include <vector>

namespace korva {

struct tdaten2;

// The kinds the dialog lists.
inline constexpr int kUnusedClasses = 1;
inline constexpr int kUnusedTeachers = 2;
inline constexpr int kUnusedSubjects = 4;
inline constexpr int kUnusedSpecialHours = 8;

struct UnusedCandidate {
    std::size_t number = 0;
    std::string line; // Windows-1252
};

// The caption by kind; empty for any other kind.
std::string UnusedBaseDataCaption(int kind);
// The candidates in ascending number; empty for any other kind.
std::vector<UnusedCandidate> CollectUnusedBaseData(const tdaten2& plan, int kind);
// Deletes the numbers (each one a candidate shown) from the highest down, so that the
// renumbering of one deletion never shifts a number still to come. A number that meanwhile is
// used or out of range is left alone. Returns how many were deleted.
std::size_t DeleteUnusedBaseData(tdaten2& plan, int kind, std::vector<std::size_t> numbers);

} // namespace korva
