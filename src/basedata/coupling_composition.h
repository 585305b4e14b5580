#pragma once
// The composition of a coupling at a glance: the classes of a unit's coupling ring against its
// teachers, each cell naming the subject that teacher gives that class. The teaching
// distribution shows it in a small panel beside the list or the matrix.

#include <cstddef>
#include <string>
#include <vector>

namespace korva {

struct tdaten2;

struct CouplingComposition {
    std::vector<std::size_t> classes;  // ascending numbers, the rows
    std::vector<std::size_t> teachers; // ascending numbers, the columns
    // cells[row][column] the subject's short name, empty where the ring has no such unit
    std::vector<std::vector<std::string>> cells;
};

// An uncoupled unit forms a ring of its own: one class, one teacher. Empty for a unit not in
// the plan. Where two units of the ring share teacher and class, the later one wins.
CouplingComposition BuildCouplingComposition(const tdaten2& plan, std::size_t unit);

} // namespace korva
