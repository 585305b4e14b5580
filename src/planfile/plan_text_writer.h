#pragma once
// The writer of the plan file: a whole plan as one text of tagged lines (Windows-1252, CR LF),
// written to disk in one piece so that a failed write never leaves half a plan.

#include "planfile/plan_text_format.h"

#include <filesystem>
#include <string>

namespace korva {

struct tdaten2;

// True when every line was built and the file was written (replacing the old one atomically).
// The scrambling and pupil settings and `Kernstundengrenze` come from the program settings.
// The plan is not changed.
bool WritePlanTextFile(const tdaten2& plan, const std::filesystem::path& file);
bool WritePlanTextFile(const tdaten2& plan, const std::filesystem::path& file, const PlanFileSettings& settings);
// The same; empty when written, else the German cause (Windows-1252).
std::string WritePlanTextFileCause(const tdaten2& plan, const std::filesystem::path& file,
                                   const PlanFileSettings& settings);

// The settings of the file from the program settings.
PlanFileSettings CurrentPlanFileSettings();

// The file's contents.
std::string BuildPlanText(const tdaten2& plan, const PlanFileSettings& settings);
// The "CT" and "C" lines of the school types and their curriculum tables alone; empty when the
// plan has no school type.
std::string BuildCurriculumText(const tdaten2& plan);

} // namespace korva
