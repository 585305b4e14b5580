#pragma once
// The diagnostic list of the undo ring: every used record with its flag names, its text and
// the teachers and rooms it holds.

#include <string>
#include <vector>

namespace korva {

struct tdaten2;

// "UND0=NIL" alone without a ring; else "upo=" and the position, then per used record its
// lines, oldest number first.
std::vector<std::string> UndoRingDebugLines(const tdaten2& plan);

} // namespace korva
