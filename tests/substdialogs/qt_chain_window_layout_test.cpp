// The chains window keeps its teacher plan readable beside the class plan: shown again after a
// chain without a teacher, and opened again after it was closed with the teacher plan hidden.

#include "substdialogs/qt_relocation_chain_window.h"

#include "dialog_fixture.h"

#include "plandata/ini_file.h"
#include "planviews/qt_week_plan_grid.h"
#include "substdialogs/relocation_chain_logic.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QSplitter>

using namespace korva;

namespace {

class ChainWindowLayout : public ::testing::Test, public subst_dialog_tests::ExampleDay {
protected:
    tnewinifile& ini() { return session->settingsFile(); }
    // The share of the plans' splitter the teacher plan has.
    static double teacherShare(Tkettenfenster& window)
    {
        const QList<int> sizes = window.planSplitter()->sizes();
        const int total = sizes.value(0) + sizes.value(1);
        return total > 0 ? static_cast<double>(sizes.value(1)) / total : 0.0;
    }
};

} // namespace

TEST_F(ChainWindowLayout, TheTeacherPlanComesBackInItsShare)
{
    // A lesson of the absent teachers for which a chain with a teacher's step is found.
    std::size_t entry = 0;
    for (std::size_t e = 1; e <= day().EintragZahl && !entry; ++e) {
        const TVertretungseintrag& x = day().Eintraege[e];
        if (x.isAbsence() || !x.Slot || !x.Lehrer)
            continue;
        Tkettenfenster probe(nullptr, ctx(), day(), e, nullptr);
        probe.show();
        QApplication::processEvents();
        if (probe.valid() && probe.stepList()->count() > 0 && probe.teacherPlan()->isVisible())
            entry = e;
        probe.hide();
    }
    ASSERT_NE(entry, 0u) << "the example Monday has lessons that a chain covers";
    struct Case {
        const char* what;
        int storedSplit; // the class plan's width as stored; 0 leaves the default
    } const cases[] = {
        {"default", 0},
        // What closing with the teacher plan hidden used to store: the whole width.
        {"class plan stored as wide as the window", 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ini().EraseSection(kChainSection);
        ini().WriteInteger(kChainSection, "Breite", 900);
        if (c.storedSplit)
            ini().WriteInteger(kChainSection, "Split2", c.storedSplit);
        Tkettenfenster window(nullptr, ctx(), day(), entry, &ini());
        ASSERT_TRUE(window.valid());
        window.show();
        QApplication::processEvents();
        ASSERT_GT(window.chainList()->count(), 0);
        window.chainList()->setCurrentRow(0);
        QApplication::processEvents();
        ASSERT_TRUE(window.teacherPlan()->isVisible());
        EXPECT_GE(teacherShare(window), 0.25);
        // A step without a teacher hides it; the next one with a teacher shows it as wide again.
        const double before = teacherShare(window);
        window.stepList()->setCurrentRow(-1);
        QApplication::processEvents();
        EXPECT_FALSE(window.teacherPlan()->isVisible());
        window.stepList()->setCurrentRow(0);
        QApplication::processEvents();
        ASSERT_TRUE(window.teacherPlan()->isVisible());
        EXPECT_NEAR(teacherShare(window), before, 0.02);
        // Closed while it is hidden, the class plan's width stored is not the whole width.
        window.stepList()->setCurrentRow(-1);
        QApplication::processEvents();
        window.reject();
        EXPECT_LT(ini().ReadInteger(kChainSection, "Split2", 0), 900 * 3 / 4);
    }
}
