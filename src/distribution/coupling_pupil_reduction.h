#pragma once
// Pupil totals of couplings that grew beyond a real group size (units coupled afterwards): the
// list of the teachers whose total within a coupling exceeds a maximum, and cutting those totals
// down to the maximum, spread evenly over the teacher's units of the coupling. Works on the plan
// it is given, at once.

#include <cstddef>
#include <string>
#include <vector>

namespace korva {

struct tdaten2;

struct OversizedCouplings {
    std::vector<std::string> lines; // one per teacher of an affected coupling: unit text + "  SZ:" + total
    std::size_t count = 0;
};

// Every teacher of a coupling whose total exceeds the maximum, met at his first unit.
OversizedCouplings ListOversizedCouplings(const tdaten2& plan, int maximum);
// Asks first; true when it reduced. Each affected teacher's units of the coupling then hold the
// maximum in total, the lowest-numbered unit taking the remainder of the even split.
bool ReduceCouplingPupilTotals(tdaten2& plan, int maximum);

} // namespace korva
