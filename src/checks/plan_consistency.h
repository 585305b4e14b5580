#pragma once
// Finds broken links inside one plan record and mends each at once: units without teacher,
// class or subject, broken coupling rings and identifiers, teacher plans that disagree with
// class plans or with their units, room occupations, supervision duties, duplicate coupling
// identifiers and subject-room groups. Every finding is one German line appended to the
// caller's list and counted; nothing is recorded for undo.

#include <cstdint>
#include <string>
#include <vector>

namespace korva {

struct tdaten2;

// Interactive runs show the boxes a few checks raise and may ask for a coupling identifier.
// A quiet run (the check of a throw-away copy) shows nothing and asks nothing, so that no box
// announces a repair that is discarded with the copy.
enum class CheckMode { Interactive, Quiet };

struct CheckReport {
    std::vector<std::string>& lines;
    std::uint16_t& findings; // raised by one per line, never reset here
    CheckMode mode = CheckMode::Interactive;
};

// Each check returns true when it found nothing to report.
bool CheckLessonUnits(tdaten2& plan, const CheckReport& report);
bool CheckCouplingChains(tdaten2& plan, const CheckReport& report);
bool CheckTeacherClassPlans(tdaten2& plan, const CheckReport& report);
// Also recounts the room user counts of the open plan (`AktuellerPlan`), whichever plan is
// examined; that recount does not change the result.
bool CheckRoomOccupancy(tdaten2& plan, const CheckReport& report);
bool CheckSupervisions(tdaten2& plan, const CheckReport& report);
// A duplicate that gets a new coupling of its own counts as mended (true); false only when
// no coupling could be added.
bool CheckDuplicateCouplingNames(tdaten2& plan, const CheckReport& report);
bool CheckSubjectRoomGroups(tdaten2& plan, const CheckReport& report);

// All seven checks, always all, in the order above; the AND of their results.
bool CheckPlanData(tdaten2& plan, const CheckReport& report);

// The save check of the planner (installed with SetPlanSaveCheck): checks a deep copy quietly; when it is damaged, shows the box "Wichtig!" that
// asks the user to save under a new name and repair through the plan tests, and returns false.
// True otherwise, also when no copy could be made ("Zu wenig Arbeitsspeicher!").
bool CheckPlanDataBeforeSave(const tdaten2& plan);

// The box text of CheckPlanDataBeforeSave.
std::string DamagedPlanWarningText();

} // namespace korva
