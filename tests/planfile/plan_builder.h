#pragma once
// Plans built in code for the plan file tests, and small helpers to read texts of lines.

#include "plandata/tdaten2.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace planfile_tests {

// A plan with something in every table and every line kind of the file, built the way the
// reader leaves a plan (rings in descending order, derived values recounted), so that a plan
// read back from its file must equal it.
void BuildFullPlan(korva::tdaten2& plan);

// The header line, then the given lines, each ended by CR LF.
std::string PlanFileText(std::initializer_list<std::string> lines);

struct ReadResult {
    bool ok = false;
    std::vector<std::string> messages;
    std::string joined() const;
};
// Reads the header and the lines. They are a piece of a plan file, not a whole one, so the
// notice that the file ends before the writer's closing AV, PKS and PRS tables is dropped.
ReadResult ReadLines(korva::tdaten2& plan, std::initializer_list<std::string> lines);
void DropEndOfFileNotice(std::vector<std::string>& messages);

} // namespace planfile_tests
