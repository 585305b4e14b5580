// The chains window keeps its teacher plan readable beside the class plan (shown again after a
// chain without a teacher, opened again after it was closed with the teacher plan hidden), and
// its plans and chain lines on the screen.

#include "substdialogs/qt_relocation_chain_window.h"

#include "dialog_fixture.h"

#include "plandata/ini_file.h"
#include "planviews/qt_week_plan_grid.h"
#include "platform/qt_text.h"
#include "substdialogs/relocation_chain_logic.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QElapsedTimer>
#include <QScreen>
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
    // Short names as long and wide as they may be, as a large school's: the chain lines grow
    // long, and the window with them.
    void widenShortNames()
    {
        for (std::size_t t = 1; t <= day().Plan->LehrerZahl; ++t)
            if (TLehrer* teacher = day().Plan->teacher(t))
                teacher->Kuerzel = "WM" + std::to_string(100 + t);
    }
    // Events for a while: the window is kept on the screen from the event loop, and the plans
    // are refitted by a timer.
    static void settle()
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 250)
            QApplication::processEvents();
    }
    // How far the plan's last column reaches past the nearest of the plan's own right edge, the
    // window's and the screen's: 0 when it is visible.
    static int lastColumnCut(const teinfachplan3& plan)
    {
        int right = 0;
        for (int c = 0; c < plan.GetColCount(); ++c)
            right += plan.ColWidth(c) + plan.GridLineWidth();
        const int lastX = plan.viewport()->mapToGlobal(QPoint(right - 1, 0)).x();
        const QWidget& window = *plan.window();
        const int edge = std::min({plan.viewport()->mapToGlobal(QPoint(plan.viewport()->width() - 1, 0)).x(),
                                   window.mapToGlobal(QPoint(window.width() - 1, 0)).x(),
                                   window.screen()->availableGeometry().right()});
        return std::max(0, lastX - edge);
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

// The plans and the chain lines show whole on the screen: a window stored as wide as the
// screen, or opened at its right edge and grown for its chain lines, is kept on it.
TEST_F(ChainWindowLayout, ThePlansLastColumnsAndTheChainLinesLieOnTheScreen)
{
    widenShortNames();
    // The lesson whose chains have the most steps: its lines are the longest.
    std::size_t entry = 0, longest = 0;
    for (std::size_t e = 1; e <= day().EintragZahl; ++e) {
        RelocationChainSearch search(ctx(), day(), e);
        if (!search.valid() || (search.search(ReadChainParameters(ini(), kChainSection)), search.count() < 2))
            continue;
        const std::size_t steps = search.chains().Ketten[static_cast<int>(search.count())].Schritte;
        if (steps > longest) {
            longest = steps;
            entry = e;
        }
    }
    ASSERT_NE(entry, 0u);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char* what;
        int width, height; // the stored size
        bool atRightEdge;  // else at the area's top left
    } const cases[] = {
        {"stored as large as the screen", area.width(), area.height(), false},
        {"stored as large as the screen, at its right edge", area.width(), area.height(), true},
        {"the default size at the screen's right edge", 600, 460, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ini().EraseSection(kChainSection);
        ini().WriteInteger(kChainSection, "Breite", c.width);
        ini().WriteInteger(kChainSection, "H\xF6he", c.height);
        Tkettenfenster window(nullptr, ctx(), day(), entry, &ini());
        ASSERT_TRUE(window.valid());
        window.move(c.atRightEdge ? area.right() - window.width() : area.left(), area.top());
        window.show();
        settle();
        const QRect frame = window.frameGeometry();
        EXPECT_TRUE(area.contains(frame)) << "frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                          << frame.height();
        QListWidget* chains = window.chainList();
        ASSERT_GT(chains->count(), 1);
        const QRect list(chains->viewport()->mapToGlobal(QPoint(0, 0)), chains->viewport()->size());
        for (int r = 0; r < chains->count(); ++r) {
            const int need = chains->fontMetrics().horizontalAdvance(chains->item(r)->text());
            EXPECT_LE(need, list.width()) << chains->item(r)->text().toStdString() << " is cut at the right";
            EXPECT_LE(list.left() + need, area.right()) << chains->item(r)->text().toStdString() << " runs off the screen";
        }
        // With the teacher plan beside it and alone.
        ASSERT_TRUE(window.teacherPlan()->isVisible());
        EXPECT_EQ(lastColumnCut(*window.classPlan()), 0) << "beside the teacher plan";
        EXPECT_EQ(lastColumnCut(*window.teacherPlan()), 0);
        window.stepList()->setCurrentRow(-1);
        settle();
        ASSERT_FALSE(window.teacherPlan()->isVisible());
        EXPECT_EQ(lastColumnCut(*window.classPlan()), 0) << "alone";
        window.reject();
    }
}

// The swap window grows for its chain lines as the chain window does, and stays on the screen.
TEST_F(ChainWindowLayout, TheSwapWindowGrownForItsLinesStaysOnTheScreen)
{
    widenShortNames();
    // A class and period of the day with several swaps.
    std::string klasse, period;
    const tdaten2& plan = *day().Plan;
    for (std::size_t s = 1; s <= plan.SlotZahl && klasse.empty(); ++s) {
        if (plan.SlotTag[s] != day().Wochentag)
            continue;
        for (std::size_t k = 1; k <= plan.KlassenZahl && klasse.empty(); ++k) {
            LessonSwap probe(ctx(), day(), 0);
            probe.setClassIndex(k);
            probe.setSlot(s);
            if (probe.validate() == 0 && (probe.search(ReadChainParameters(ini(), kSwapSection)), probe.count() > 1)) {
                klasse = probe.classText();
                period = probe.periodText();
            }
            probe.close(false);
        }
    }
    ASSERT_FALSE(klasse.empty()) << "the example day offers swaps";
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    ini().EraseSection(kSwapSection);
    TStdTausch window(nullptr, ctx(), day(), 0, &ini());
    ASSERT_TRUE(window.valid());
    window.move(area.right() - window.width(), area.top());
    window.show();
    settle();
    window.classEdit()->setText(platform::toQString(klasse));
    window.periodEdit()->setText(platform::toQString(period));
    window.takeInput();
    window.pages()->setCurrentIndex(1);
    settle();
    const QRect frame = window.frameGeometry();
    EXPECT_TRUE(area.contains(frame)) << "frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                      << frame.height();
    QListWidget* chains = window.chainList();
    ASSERT_GT(chains->count(), 1);
    for (int r = 0; r < chains->count(); ++r)
        EXPECT_LE(chains->fontMetrics().horizontalAdvance(chains->item(r)->text()), chains->viewport()->width())
            << chains->item(r)->text().toStdString() << " is cut at the right";
    EXPECT_EQ(lastColumnCut(*window.classPlan()), 0);
    if (window.teacherPlan()->isVisible()) {
        EXPECT_EQ(lastColumnCut(*window.teacherPlan()), 0);
    }
    window.reject();
}
