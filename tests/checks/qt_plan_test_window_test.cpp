#include "checks_fixture.h"
#include "checks/qt_kn_test.h"

#include "planfile/plan_text_writer.h"
#include "planviews/qt_klr_ein.h"
#include "planviews/view_services.h"
#include "plandata/hour_counts.h"
#include "plandata/program_settings.h"
#include "platform/qt_text.h"
#include "support/temp_dir.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>

#include <gmock/gmock.h>

namespace checks_testing {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;

class PlanTestWindowTest : public ChecksTest {
protected:
    void SetUp() override
    {
        ChecksTest::SetUp();
        RecountAllHours(plan());
    }
    void TearDown() override { delete PlanTestWindow(); }
    TTestform& open()
    {
        ShowPlanTestWindow(nullptr, plan());
        return *PlanTestWindow();
    }
    // The selection window takes every entity offered.
    void acceptSelection()
    {
        dialogs.answerModal("TKLR_ein", [](void* w) {
            static_cast<TKLR_ein*>(w)->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
            return 1;
        });
    }

    testing_support::TempDir dir;
};

TEST_F(PlanTestWindowTest, ASoundPlanShowsNothingWhenTheWindowOpens)
{
    TTestform& w = open();
    EXPECT_TRUE(w.testlistbox->isHidden());
    EXPECT_TRUE(w.buttonpanel->isHidden());
    EXPECT_TRUE(w.Label1->text().isEmpty());
    EXPECT_FALSE(w.TimeGridMenu->isEnabled()); // the plan uses no time grids
}

TEST_F(PlanTestWindowTest, ADamagedPlanIsRepairedAndReportedWhenTheWindowOpens)
{
    unit(2).Klasse = 0;
    const std::size_t units = plan().EinheitenZahl;
    TTestform& w = open();
    EXPECT_FALSE(w.testlistbox->isHidden());
    EXPECT_EQ(platform::fromQString(w.Label1->text()), "Konsistenztest, hier sollten eigentlich keine M\xE4ngel auftreten!");
    EXPECT_THAT(w.listLines(), Contains(HasSubstr("Ung\xFCltige Einheit Nr. 2 ")));
    EXPECT_EQ(w.listLines().back(), "== 1 Eintrag ==");
    EXPECT_EQ(plan().EinheitenZahl, units - 1);
}

TEST_F(PlanTestWindowTest, ATestWithASelectionGoesIntoTheProtocolOnce)
{
    TTestform& w = open();
    acceptSelection();
    w.planTestCommand(PlanTest::TeacherPlanComplete);
    EXPECT_EQ(w.result().count, 7u); // no unit is placed
    EXPECT_EQ(w.listLines().back(), "== 7 Eintr\xE4ge ==");
    w.ProtokollierenButton->click();
    EXPECT_FALSE(w.ProtokollierenButton->isEnabled());
    ASSERT_EQ(w.protocol().lines().size(), w.listLines().size() + 1);
    EXPECT_EQ(w.protocol().lines()[0], "Pl\xE4ne der ausgew\xE4hlten Lehrkr\xE4" "fte vollst\xE4ndig?");

    // The next test enables it again.
    w.planTestCommand(PlanTest::BlockSettings);
    EXPECT_TRUE(w.ProtokollierenButton->isEnabled());
    EXPECT_EQ(w.listLines().back(), "== kein Mangel gefunden ==");
}

TEST_F(PlanTestWindowTest, TheGapStatisticsAreAGridThatPrintsAsLines)
{
    TTestform& w = open();
    acceptSelection();
    w.planTestCommand(PlanTest::GapStatistics);
    EXPECT_FALSE(w.lgrid->isHidden());
    EXPECT_TRUE(w.testlistbox->isHidden());
    EXPECT_EQ(w.lgrid->rowCount(), 4);
    EXPECT_FALSE(w.ZwischenablageButton->isEnabled());
    EXPECT_FALSE(w.GitterDruckenButton->isHidden());
    std::vector<std::string> printed;
    viewServices().printProtocol = [&](const std::vector<std::string>& lines) { printed = lines; };
    w.SofortDruckenButton->click();
    viewServices().printProtocol = nullptr;
    ASSERT_EQ(printed.size(), 4u);
    EXPECT_EQ(printed[0].substr(0, 30), "Lehrkraft                L\xFC" "cke");
    EXPECT_EQ(w.listLines(), printed);
    w.protocolCommand();
    EXPECT_EQ(w.protocol().lines().size(), 5u);
    EXPECT_EQ(w.protocol().lines()[1].size(), 25u + 10u * 7u);
}

TEST_F(PlanTestWindowTest, SavingTheProtocolReportsAFailedWrite)
{
    TTestform& w = open();
    w.planTestCommand(PlanTest::BlockSettings);
    w.protocolCommand();
    const std::string good = (dir / "protokoll.txt").string();
    EXPECT_TRUE(w.saveProtocolTo(good));
    EXPECT_EQ(testing_support::readFile(good), "Blocktest\r\n== kein Mangel gefunden ==\r\n");

    dialogs.answer(platform::Button::Ok, "Das Protokoll konnte nicht");
    EXPECT_FALSE(w.saveProtocolTo((dir / "fehlt" / "protokoll.txt").string()));
}

TEST_F(PlanTestWindowTest, ThePlanComparedWithItsOwnFileHasNoDifferences)
{
    const std::string file = (dir / "plan.BAL").string();
    ASSERT_TRUE(WritePlanTextFile(plan(), file));
    TTestform& w = open();
    EXPECT_FALSE(w.hasComparisonPlan());
    EXPECT_FALSE(w.openComparisonPlan((dir / "fehlt.BAL").string()));
    ASSERT_TRUE(w.openComparisonPlan(file));
    EXPECT_EQ(platform::fromQString(w.Label2->text()), "Vergleichsplan: " + file);
    for (int n = 1; n <= kComparisonListCount; ++n) {
        w.comparisonCommand(static_cast<ComparisonList>(n));
        EXPECT_EQ(w.listLines().back(), "== keine Unterschiede gefunden ==") << n;
    }
    acceptSelection();
    w.changedPlansCommand(kChangedClassPlans);
    EXPECT_EQ(w.listLines().back(), "== keine Unterschiede gefunden ==");

    // Closing drops the comparison plan; opened again, the comparison commands are off.
    w.close();
    TTestform& again = open();
    EXPECT_FALSE(again.hasComparisonPlan());
    EXPECT_TRUE(again.Label2->text().isEmpty());
}

TEST_F(PlanTestWindowTest, AChangedHourCountIsListed)
{
    const std::string file = (dir / "alt.BAL").string();
    ASSERT_TRUE(WritePlanTextFile(plan(), file));
    unit(2).Wochenstunden = 4;
    RecountAllHours(plan());
    TTestform& w = open();
    ASSERT_TRUE(w.openComparisonPlan(file));
    w.comparisonCommand(ComparisonList::ChangedHours);
    EXPECT_THAT(w.listLines(), Contains("7a   D    B       Neu: 4     (Alt: 3 )"));
    EXPECT_EQ(w.listLines().back(), "== 1 Eintrag ==");
}

} // namespace
} // namespace checks_testing
