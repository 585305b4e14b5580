#pragma once
// Plan equality for the file tests: names every member (and every table element) in which two
// plans differ, so that a failed round trip says where.

#include "plandata/tdaten2.h"

#include <string>

namespace planfile_tests {

// "" when the plans agree in every member.
std::string DescribePlanDifferences(const korva::tdaten2& a, const korva::tdaten2& b);

} // namespace planfile_tests
