#pragma once
// Whether the open plan holds changes that no file has. The plan is compared by the text it
// would be saved as, so every change counts, whichever window or command made it, and a change
// taken back by undo counts as none.

namespace korva {

struct tdaten2;

// The plan as it stands now is the one on disk: after a load, a successful save, or a new
// empty plan.
void MarkPlanUnchanged(const tdaten2& plan);
// True when the plan differs from what it was at the last MarkPlanUnchanged.
bool PlanHasChanges(const tdaten2& plan);

} // namespace korva
