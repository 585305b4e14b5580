#pragma once
// The German texts of the room problems and of the rule problems that the placing dialogs and
// the main plan window show. Lines are joined with CR into one text; when a list is given the
// lines also go into it.

#include "placement/slot_test.h"

#include <string>
#include <vector>

namespace korva {

struct tdaten2;

// For each entry with problems: the unit with its pupil count, then one line per room problem.
void DescribeRoomProblems(const tdaten2& plan, const TDynIntArr2& entries, std::vector<std::string>* lines,
                          std::string& text);
// One line per rule problem; with subtract the problems already in `before` are left out.
void DescribeProblemBits(const tdaten2& plan, bool subtract, std::vector<std::string>* lines, std::string& text,
                         TSetzProbleme problems, TSetzProbleme before);
// The same as a value.
std::string DescribeProblemBits(TSetzProbleme problems);

} // namespace korva
