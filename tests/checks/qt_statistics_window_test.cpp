/*
 * Tests the statistics window: hours, lessons per slot, rooms, the sports index and the export of
 * the shown grid. open() queues a lambda as the answer to the modal window and then requests it,
 * so the expectations run while the window is up. One test compares the grids with totals counted
 * straight from an example plan, and the others use the small fixture plan, whose figures can be
 * checked by hand. Nested windows such as the unit filter need their answer queued before the
 * click that opens them.
 */
#include "checks_fixture.h"

#include "checks/qt_statistics_window.h"
#include "checks/qt_unit_filter_dialog.h"

#include "planfile/plan_loading.h"
#include "planviews/qt_selection_window.h"
#include "plandata/file_io_check.h"
#include "plandata/hour_counts.h"
#include "plandata/plan_entries.h"
#include "platform/qt_text.h"

#include "support/temp_dir.h"
#include "support/test_paths.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include <filesystem>
#include <functional>
#include <memory>

namespace checks_testing {
namespace {

// A position without an item reads as empty text, so a test can expect an empty string where the
// grid has nothing to show.
QString cell(const QTableWidget* grid, int row, int column)
{
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
}

class StatisticsWindowTest : public ChecksTest {
protected:
    // Opens the window, lets the user act and closes it.
    void open(tdaten2& p, std::function<void(TStatistikform&)> user)
    {
        // The lambda keeps its own copy of user and runs during ShowStatistics(), so locals that a
        // test captures by reference are still alive.
        dialogs.answerModal(kStatisticsWindowName, [user](void* w) {
            auto& window = *static_cast<TStatistikform*>(w);
            window.show();
            QApplication::processEvents();
            user(window);
            window.SchliessenButton->click();
            return window.result();
        });
        ShowStatistics(nullptr, p);
    }
    // The unit filter answers with the units of the subject (or is cancelled with 0).
    void answerUnitsOfSubject(std::size_t subject)
    {
        dialogs.answerModal(kUnitFilterWindowName, [this, subject](void* w) {
            auto& filter = *static_cast<TUeFilterForm*>(w);
            if (subject == 0)
                return 0;
            // Classes and teachers are opened up completely, so that the subject alone decides
            // which units pass the filter.
            for (QPushButton* all : {filter.AlleKlassenBtn, filter.AlleLehrerBtn})
                all->click();
            filter.setFilterSet(4, setOf({subject}));
            filter.OkBtn->click();
            return filter.result();
        });
    }
};

// The example school in the window: the grids show what an independent count of the plan gives.
TEST_F(StatisticsWindowTest, TheExampleSchoolsHoursAndLessonsPerSlotMatchACountOfThePlan)
{
    auto school = std::make_unique<tdaten2>();
    // Remembers the setting while the file is read with the question switched off. Otherwise the
    // reading could stop at a dialog.
    const bool asked = programState().FileErrorQuestion;
    programState().FileErrorQuestion = false;
    ASSERT_TRUE(ReadPlanFile(*school, std::filesystem::path(testing_support::examplesDir()) / "Lindenpark.BAL", nullptr));
    programState().FileErrorQuestion = asked;
    // Brings the derived hour totals up to date before the window uses them.
    RecountAllHours(*school);
    const tdaten2& p = *school;

    unsigned teacherHours = 0;
    // Units, slots and teachers are numbered from 1, so these loops include the upper bound. Units
    // with flag 0x200 stay out of the sum.
    for (std::size_t u = 1; u <= p.EinheitenZahl; ++u)
        if (CountsForTeacher(p, u) && !(p.unit(u)->Flags & 0x200))
            teacherHours += p.unit(u)->LehrerDeputat;
    // The braces set each counter to zero before the counting starts.
    DayPeriodGrid<unsigned> lessons{};
    unsigned placed = 0;
    // Counts teacher entries, not couplings: two teachers busy in the same slot add 2 to its day
    // and period.
    for (std::size_t s = 1; s <= p.SlotZahl; ++s)
        for (std::size_t t = 1; t <= p.LehrerZahl; ++t)
            if (GetEntityEntryAtSlot(p, s, 2, t) > 0) {
                ++lessons[p.SlotTag[s]][p.SlotStunde[s]];
                ++placed;
            }
    // Without a single placed lesson the comparison below would hold for a grid of zeros and prove
    // nothing.
    ASSERT_GT(placed, 0u);

    open(*school, [&](TStatistikform& w) {
        EXPECT_EQ(w.Pages->currentIndex(), 0);
        // Page 1 has no visible tab as long as page 0 is shown.
        EXPECT_FALSE(w.Pages->isTabVisible(1));
        EXPECT_TRUE(w.KriterienGroup->isVisibleTo(&w));
        EXPECT_EQ(cell(w.GesamtGrid, 1, 1), QString::number(teacherHours));
        EXPECT_EQ(cell(w.LehrerGrid, 1, 0), QStringLiteral("SUMME"));
        EXPECT_EQ(cell(w.LehrerGrid, 1, 1), QString::number(teacherHours));

        w.showPage(StatisticsPage::LessonsPerSlot);
        EXPECT_FALSE(w.KriterienGroup->isVisibleTo(&w));
        const int days = static_cast<int>(p.TageZahl);
        // Row 0 and columns 0 and 1 are not day and period cells. Day 1, period 1 is therefore at
        // row 1, column 2, and period 3 of day 2 at row 2, column 4.
        for (int d = 1; d <= days; ++d)
            for (int period = 1; period <= static_cast<int>(p.StundenProTag); ++period)
                EXPECT_EQ(cell(w.SlotGrid, d, 1 + period), QString::number(lessons[d][period])) << d << "/" << period;
        // The sum row follows the last day, with the total in column 1.
        EXPECT_EQ(cell(w.SlotGrid, days + 1, 1), QString::number(placed));
        EXPECT_TRUE(w.HinweisLabel->isVisibleTo(&w));
        EXPECT_EQ(w.SchuelerBox->title(), QStringLiteral("Stunden "));

        // The click on Monday's first period lists one line per teacher with a lesson there.
        w.lessonsCellClicked(1, 2);
        // The clicked cell (1, 2) stands for day 1, period 1, so the list must have as many lines
        // as that counter.
        EXPECT_EQ(static_cast<unsigned>(w.SlotList->count()), lessons[1][1]);

        // Pupils: the note goes and the group is retitled.
        w.SlotModeGroup->button(2)->click();
        EXPECT_FALSE(w.HinweisLabel->isVisibleTo(&w));
        EXPECT_EQ(w.SchuelerBox->title(), QString::fromUtf8("Schüler "));
        // The heading row plus one row per day: with 5 days that is 6 rows, where the teacher view
        // also has a sum row at index 6.
        EXPECT_EQ(w.SlotGrid->rowCount(), days + 1) << "no sum row for pupils";
    });
}

TEST_F(StatisticsWindowTest, ChoicesNarrowTheGridsAndTheRoomCaptionCountsTheRooms)
{
    f.room("R1");
    f.room("R2");
    // The teaching load is set equal to the weekly hours, so that the expected sums can be added
    // up from the units.
    for (std::size_t u = 1; u <= plan().EinheitenZahl; ++u)
        unit(u).LehrerDeputat = unit(u).Wochenstunden;
    RecountAllHours(plan());
    open(plan(), [&](TStatistikform& w) {
        // Teacher A only: M 4 + 4, Sp 2.
        w.setChosen(2, setOf({tA}));
        EXPECT_EQ(cell(w.GesamtGrid, 1, 1), QStringLiteral("10"));
        EXPECT_EQ(cell(w.LehrerGrid, 1, 1), QStringLiteral("10"));
        EXPECT_NE(w.LehrerLabel->text(), QString());

        // Hiding subjects without lessons of A leaves M and Sp.
        w.AusblendenCheck->setChecked(true);
        // Two fixed rows, the heading and "SUMME", plus one row each for M and Sp.
        EXPECT_EQ(w.LehrerGrid->rowCount(), 2 + 2);
        // Hiding changes the chosen set itself and not just the rows, and clearing the box brings
        // the subject back.
        EXPECT_FALSE(IsSetMember(sD, w.sets().subjects));
        w.AusblendenCheck->setChecked(false);
        EXPECT_TRUE(IsSetMember(sD, w.sets().subjects));

        // Year levels: one level column for 7.
        w.AnzeigeGroup->button(2)->click();
        // Column 1 holds the total, so the first year level is in column 2.
        EXPECT_EQ(cell(w.LehrerGrid, 0, 2), QStringLiteral("7"));

        w.showPage(StatisticsPage::Rooms);
        EXPECT_EQ(cell(w.RaumGrid, 0, 0), QStringLiteral("2 R."));
        w.setChosen(3, setOf({1}));
        EXPECT_EQ(w.RaumGroup->title(), QString::fromUtf8("Raumauswahl  (1 Räume ausgewählt )"));
        EXPECT_EQ(cell(w.RaumGrid, 0, 0), QStringLiteral("1 R."));
        w.setChosen(3, TAuswahlMenge{});
        EXPECT_EQ(cell(w.RaumGrid, 0, 0), QString()) << "no rooms, no grid";

        // The selection window opens on a double click target and a cancel changes nothing.
        dialogs.answerModal("TKLR_ein", [](void*) { return 0; });
        w.chooseSet(1);
        // Both classes of the small plan are still chosen after the cancel.
        EXPECT_EQ(CountSetMembers(w.sets().classes, 1, 100), 2u);
    });
}

TEST_F(StatisticsWindowTest, SportsIndexFromChosenUnits)
{
    open(plan(), [&](TStatistikform& w) {
        w.showPage(StatisticsPage::SportsIndex);
        // Additional hours before any basic run have no index.
        answerUnitsOfSubject(sSp);
        w.ZusatzButton->click();
        EXPECT_EQ(w.DiffsportLabel->text(), QString::fromUtf8("4 zusätzliche Sportstunden"));
        EXPECT_EQ(w.IndexLabel->text(), QStringLiteral("---"));
        // The sports coupling: two teachers, two groups.
        answerUnitsOfSubject(sSp);
        w.BasisButton->click();
        EXPECT_EQ(w.BasissportLabel->text(), QStringLiteral("2 Sportklassen  4 Stunden"));
        // The index is shown with a decimal comma and two places.
        EXPECT_EQ(w.IndexLabel->text(), QStringLiteral("4,00"));
        // A cancelled choice counts nothing and leaves the index as it was.
        answerUnitsOfSubject(0);
        w.BasisButton->click();
        EXPECT_EQ(w.BasissportLabel->text(), QStringLiteral("0 Sportklassen  0 Stunden"));
        EXPECT_EQ(w.IndexLabel->text(), QStringLiteral("4,00"));
        // No grid on this page: printing and exporting ask for nothing.
        EXPECT_EQ(w.shownGrid().rows, 0u);
        w.DruckenButton->click();
        w.AusfuehrenButton->click();
    });
}

TEST_F(StatisticsWindowTest, SavingTheShownGridAsAWorkbook)
{
    // Lives outside the lambda, so the folder still exists when the file is looked for after the
    // window has closed.
    testing_support::TempDir dir;
    const auto file = dir / "raeume.xlsx";
    open(plan(), [&](TStatistikform& w) {
        w.showPage(StatisticsPage::Rooms);
        w.ExcelBox->setCurrentIndex(2);
        std::string suggested;
        dialogs.answerModal("ExcelExportDatei", [&](void* d) {
            auto* dialog = static_cast<QFileDialog*>(d);
            // The suggested name has to be read before selectFile() replaces it with the path in
            // the temporary folder.
            if (!dialog->selectedFiles().isEmpty())
                suggested = platform::fromQString(dialog->selectedFiles().first());
            dialog->selectFile(QString::fromStdString(file.string()));
            return static_cast<int>(QDialog::Accepted);
        });
        w.AusfuehrenButton->click();
        EXPECT_NE(suggested.find("korvaraumstatistik.xlsx"), std::string::npos) << suggested;
    });
    // The accepted dialog alone does not prove that anything was written, so the file itself is
    // checked.
    EXPECT_TRUE(std::filesystem::exists(file));
}

} // namespace
} // namespace checks_testing
