#pragma once
// `plantool auto`: the automatic placement without a display. A pool of every open unit, the
// same run loop as the automatic window, to the end or a time limit; the plan is written out.

#include <iosfwd>
#include <string>
#include <vector>

namespace korva::plantool {

// args: IN OUT [--seconds N] [--seed N] [--improve]. One result line on `out`; the engine's
// messages go to `err`. With --improve a plan complete early takes the rest of the time for
// better teacher plans. The engine is deterministic: the same file gives the same plan, whatever the seed.
int RunAutomatic(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace korva::plantool
