#pragma once
// What the WinLD import wizard decides: the explanation of each step, the trial plan (the work
// plan without the parts the user does not keep), reading the WinLD files with the status
// texts, and the build, whose result replaces the work plan only when it is complete.

#include "exchange_admin/asv_interface_logic.h"
#include "exchange_admin/winld_data.h"

#include <memory>
#include <string>
#include <vector>

namespace korva {
struct tdaten2;
}

namespace korva::exchange {

inline constexpr int kWinLdWizardSteps = 7;

// The explanation text of a step (empty for steps 6 and 7).
std::string WinLdWizardExplanation(int step);
std::string WinLdWizardStepLabel(int step);

// The work plan minus the parts not kept; nullptr when memory ran out.
std::unique_ptr<tdaten2> MakeWinLdTrialPlan(const tdaten2& work, const KeptElements& kept);

// The WinLD file names of a wizard.
struct WinLdFiles {
    std::string plan, teachers, subjects, classes, names;
};
// stdplan.txt expanded in the folder when it exists there, the other three as bare names when
// they exist, vergleich.ini in the program folder.
WinLdFiles DefaultWinLdFiles(const std::filesystem::path& currentFolder, const std::filesystem::path& programFolder);
// The teacher, subject and class files beside a chosen stdplan.txt (none when missing).
void DeriveWinLdFiles(WinLdFiles& files);

// Which extra files are read, and whether teachers without lessons are added.
struct WinLdExtraFiles {
    bool teachers = true, subjects = false, classes = false, allTeachers = false;
};

struct WinLdReadStatus {
    bool ok = false;
    std::string text;
};
// Step 3: stdplan.txt read into fresh tables; `withTeacherless` adds the two lines on the lines
// without a teacher.
WinLdReadStatus ReadWinLdPlanStatus(TWinLdDaten& d, const std::string& file, bool withTeacherless);
// Step 4: the checked extra files that exist, read into the tables, with their status lines.
std::string ReadWinLdExtraFiles(TWinLdDaten& d, const WinLdFiles& files, const WinLdExtraFiles& extra);
// Leaving step 4: stdplan.txt again into fresh tables, then the checked extra files.
void ReloadWinLdFiles(TWinLdDaten& d, const WinLdFiles& files, const WinLdExtraFiles& extra);
// Step 5: the identifier table read against the work plan, or emptied when not used.
std::string ReadWinLdNameMapStatus(const tdaten2& work, TWinLdDaten& d, const std::string& file, bool used);

struct WinLdBuildResult {
    bool built = false;
    std::string status;
    std::string repeatedMessage; // "Doppelte Einheiten:" ..., empty when none
};
// Builds into the trial plan. Only a complete build replaces the work plan (hours recounted,
// coupling leaders first, zero totals filled); a failed one leaves the work plan as it was.
// The trial plan is used up either way.
WinLdBuildResult BuildWinLdWorkPlan(tdaten2& work, std::unique_ptr<tdaten2>& trial, TWinLdDaten& d);

inline constexpr const char* kWinLdBuildFailed =
    "Die Datenintegration aus der WinLD ist misslungen. \xDC" "berschreitung der Maximalzahlen oder Speichermangel";

} // namespace korva::exchange
