#include "planviews/qt_manual_window.h"
#include "plannerui/qt_korva_program.h"
#include "platform/files.h"
#include "platform/qt_locale.h"
#include "substdata/day_numbers.h"
#include "substlayouts/planner_day_data.h"

#include <QCoreApplication>

namespace {

// Qt reads the system locale (the dates of its file dialog) while it makes the application
// object; right after that the environment is put back.
platform::GermanSystemDates* g_germanDates = nullptr;

void restoreEnvironmentAfterLocaleRead()
{
    delete g_germanDates;
    g_germanDates = nullptr;
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(restoreEnvironmentAfterLocaleRead)

int main(int argc, char** argv)
{
    g_germanDates = new platform::GermanSystemDates();
    // The manual falls back on its own window when the desktop's browser does not start.
    korva::SetManualBrowserLauncher(korva::LaunchInDesktopBrowser);
    // Substitution lists print the substitution planner's day of today, when it is installed here.
    korva::InstallPlannerDayData(platform::programFolder(), korva::SystemToday);
    return korva::RunKorva2(argc, argv);
}
