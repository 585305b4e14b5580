#pragma once
// The supervision places, times and duties of the open plan copied into an imported one, with
// or without their teachers (found again by short name, each one tested against the times).

namespace korva {

struct tdaten2;

// False when a place or time could not be allocated; `missing` counts the duties whose teacher
// the imported plan lacks or cannot take at that time.
bool CopySupervisionsFromPlan(const tdaten2& from, tdaten2& plan, bool withTeachers, int& missing);

} // namespace korva
