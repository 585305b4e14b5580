#pragma once
// The timetable planner's top layer: its own values (the program folder, the working area, the
// open base-data editor, the developer tools, the main plan window) are members of
// plannerServices() (plannerui_services.h). The left edge and width of the main window strip
// are MainWindowLeft and MainWindowWidth of plandata/form_placement.h; whether the start-up
// load may ask about file errors is FileErrorQuestion of plandata/file_io_check.h; an open unit
// pool is PoolAktiv.

#include "plandata/program_state.h" // MoveSearchActive, set by the searches

namespace korva {

struct tdaten2;

// The current plan file's name while the open plan has no file.
inline constexpr const char* kNoPlanFile = "(-)";

// A plan is usable with at least one class, one teacher and one subject.
bool IsPlanUsable(const tdaten2& plan);

// The planner's services and the move-search switch back to their start values (for tests).
void ResetPlannerState();

} // namespace korva
