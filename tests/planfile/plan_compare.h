#pragma once
// Names the parts in which two plan records differ ("teacher 2", "week", ...), so that a
// failed comparison of whole plans says where to look; empty when they are equal.

#include "plandata/tdaten2.h"

#include <string>

namespace plan_compare {

std::string DescribeDifferences(const korva::tdaten2& expected, const korva::tdaten2& actual);

} // namespace plan_compare
