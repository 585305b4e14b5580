// The substitute-teacher choice waits for the planner without using the processor: nothing it
// does while shown, painting included, may ask for more work once the window has settled.
// CMake runs these cases a second time under a real X server (xcb), where a paint that asks for
// another paint keeps a core busy.

#include "substdialogs/qt_substitute_teacher_choice.h"

#include "dialog_fixture.h"

#include "substui/substitution_settings.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QSplitter>
#include <QTimer>

#include <sys/resource.h>


using namespace korva;

namespace {

// Processor time of the whole process, all threads, user and system.
double ProcessCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Runs the event loop for the span, as an idle program does, and returns the processor time spent.
double CpuOfEventLoop(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    const double before = ProcessCpuSeconds();
    loop.exec();
    return ProcessCpuSeconds() - before;
}

class ChoiceIdle : public ::testing::Test, public subst_dialog_tests::ExampleDay {
protected:
    SubstitutionSettings& settings() { return session->settings(); }
};

} // namespace

TEST_F(ChoiceIdle, AShownChoiceUsesNoProcessorWhileNothingHappens)
{
    const std::size_t entry = lessonOf("Bau", "Mo 3");
    ASSERT_NE(entry, 0u);
    struct Case {
        const char* what;
        int width, height, split; // as remembered; 0 keeps the first opening's defaults
    } const cases[] = {
        {"first opening", 0, 0, 0},
        {"remembered small", 600, 450, 70},
        {"remembered at 1280 x 800", 1240, 740, 520},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.width) {
            settings().setValue("VLehrer", "Breite", c.width);
            settings().setValue("VLehrer", "H\xF6he", c.height);
            settings().setValue("VLehrer", "Split1", c.split);
        }
        Tvertleh dialog(nullptr, ctx(), day(), entry, false, settings(), &session->settingsFile());
        ASSERT_TRUE(dialog.valid());
        dialog.show();
        // Showing, laying out and the first paints may take their time; after that it waits.
        CpuOfEventLoop(500);
        EXPECT_LT(CpuOfEventLoop(2000), 0.1) << "processor seconds in 2 s of waiting";
        // A splitter the planner moved fits the columns again, and then waits as well.
        if (auto* split = dialog.findChild<QSplitter*>(); split && split->count() == 2) {
            split->setSizes({split->sizes()[0] + 40, std::max(40, split->sizes()[1] - 40)});
            CpuOfEventLoop(500);
            EXPECT_LT(CpuOfEventLoop(2000), 0.1) << "after moving the splitter";
        }
        dialog.reject();
    }
}
