#pragma once
// Whether two plans would be written alike: the plan file's text holds everything a plan keeps,
// so a window that edits a copy can tell whether the planner changed anything.

namespace korva {

struct tdaten2;

// Pupils included and nothing scrambled, so that only real differences count.
bool PlansWriteAlike(const tdaten2& a, const tdaten2& b);

} // namespace korva
