#pragma once
// Program-wide values of the timetable planner that its main window sets and owns. The left
// edge and width of the main window strip are MainWindowLeft and MainWindowWidth of
// plandata/form_placement.h; whether the start-up load may ask about file errors is
// FileErrorQuestion of plandata/file_io_check.h; an open unit pool is PoolAktiv.

#include "plandata/program_state.h" // MoveSearchActive, set by the searches

#include <cstdint>
#include <filesystem>
#include <string>

namespace korva {

struct tdaten2;

// The current plan file's name while the open plan has no file.
inline constexpr const char* kNoPlanFile = "(-)";

// The folder of the program file; the main window makes it the current folder.
extern std::filesystem::path Programmordner;
// Bottom of the working area under the main window strip, in pixels.
extern std::int32_t ArbeitsflaecheUnten;
// The base-data editor is open.
extern bool GrundformOffen;
// Started with --entwickler: the developer menu "Privat" is shown and its tools work.
extern bool DeveloperToolsEnabled;

// A plan is usable with at least one class, one teacher and one subject.
bool IsPlanUsable(const tdaten2& plan);

// Every value above back to its start value (for tests).
void ResetPlannerState();

} // namespace korva
