// Days a planner works through in the main window, saved with "Alles speichern" and the program
// ended: a new start on the same folder opens every day with the extra work it was saved with,
// and the month counters in "mehr.vt" do not move.
#include "random_planner_operations.h"
#include "statistics_comparison.h"

#include "../substui/session_fixture.h"

#include "plandata/ini_file.h"
#include "substdata/day_files.h"
#include "substdata/day_numbers.h"
#include "substdata/statistics.h"
#include "substdata/statistics_file.h"
#include "substdata/timetables.h"
#include "substui/qt_day_grids.h"
#include "substui/qt_substitution_main_window.h"

#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTabWidget>

#include <map>
#include <random>

using namespace korva;
using namespace subst_dialog_tests;
namespace fs = std::filesystem;

namespace {

class NewStartExtraWork : public ::testing::Test {
protected:
    NewStartExtraWork()
    {
        // The planner answers every question yes and picks any of the solutions a conflict
        // dialog offers (the first item leaves the teacher out); other windows are cancelled.
        dialogs.otherwise([](const platform::Message&) { return platform::Button::Yes; },
                          [this](const platform::ModalRequest& request) {
                              auto pickOf = [&](auto* dialog) {
                                  const int n = static_cast<int>(dialog->items().size());
                                  dialog->choose(std::uniform_int_distribution<int>(0, std::max(0, n - 1))(answers));
                                  return int(QDialog::Accepted);
                              };
                              if (request.name == "Tvertkonflikt")
                                  return pickOf(static_cast<Tvertkonflikt*>(request.window));
                              if (request.name == "Traumkonflikt")
                                  return pickOf(static_cast<Traumkonflikt*>(request.window));
                              return 0;
                          });
    }
    std::unique_ptr<TDremola2Haupt> start(const fs::path& folder)
    {
        auto form = std::make_unique<TDremola2Haupt>(
            folder, subst_ui_tests::EnvironmentFor(folder, subst_ui_tests::Date(2026, 12, 14), &clock));
        form->RunStartStep();
        form->show();
        QApplication::processEvents();
        return form;
    }
    static void showPage(TDremola2Haupt& form, int page)
    {
        form.pages()->setCurrentIndex(page);
        QApplication::processEvents();
    }
    // The extra-work records of a day, one line each, as its file holds them.
    static std::string extraWorkOf(const TTagesplan& day)
    {
        std::string lines;
        for (std::size_t k = 1; k <= day.MehrarbeitZahl; ++k)
            lines += FormatExtraWorkLine(day, k) + "\n";
        return lines;
    }
    // The statistics as "mehr.vt" holds them now.
    static TMehrarbeitsstatistik statisticsFile(SubstContext& ctx, const fs::path& folder, std::size_t planIndex)
    {
        TMehrarbeitsstatistik read;
        tnewinifile file(folder / "daten" / "mehr.vt");
        EXPECT_GE(LoadStatisticsMonths(ctx, read, file), 1);
        LoadStatistics(ctx, read, file, planIndex);
        return read;
    }

    void workSaveAndStartAgain(unsigned seed);

    std::mt19937 answers;

    LockTime clock{46000, 30000};
    testing_support::ScriptedDialogs dialogs;
};

} // namespace

// Twenty school days from Monday 14.12.26 on, each worked as a planner works it: absences typed
// on their page, substitutions on theirs, now and then extra work typed, and some days left on
// the absence page right after more absences; once, in the middle, a standing absence of Fis
// typed into the permanent plan, which the days already worked take in when the view goes back
// to them. "Alles speichern", "Beenden", a new start: stepping through the same days gives every
// day's extra-work records as they were saved, and the counters (plus, minus, supervisions of
// every month per teacher, class losses) in memory and, after saving again, in "mehr.vt" stay as
// the first save wrote them. Each run on a fresh copy of the example data.
void NewStartExtraWork::workSaveAndStartAgain(unsigned seed)
{
    testing_support::TempDir folder;
    subst_ui_tests::CopyExampleData(folder.path());
    answers.seed(seed);
    std::vector<std::int32_t> dates;
    std::map<std::int32_t, std::string> saved;
    TMehrarbeitsstatistik counts;
    std::size_t planIndex = 0;
    {
        auto form = start(folder.path());
        Dremola2Session& session = form->session();
        SubstContext& ctx = session.context();
        RandomPlannerOperations operations(seed);
        for (int round = 0; round < 20; ++round) {
            if (round > 0)
                form->nextDayAction()->trigger();
            TTagesplan* day = session.openDay();
            ASSERT_NE(day, nullptr);
            ASSERT_FALSE(IsPermanentPlan(ctx, *day));
            if (!dates.empty() && day->Datum == dates.back())
                break;
            dates.push_back(day->Datum);
            SCOPED_TRACE(FormatDottedDate(day->Datum));
            showPage(*form, MainPage::Absences);
            operations.absences(ctx, *day);
            showPage(*form, MainPage::Substitutions);
            operations.substitutions(ctx, *day);
            if (operations.pick(2)) {
                showPage(*form, MainPage::ExtraWork);
                operations.extraWork(ctx, *day);
            }
            if (operations.pick(3) == 0) {
                showPage(*form, MainPage::Absences);
                operations.absences(ctx, *day);
                showPage(*form, MainPage::Substitutions);
                operations.substitutions(ctx, *day, 10);
                showPage(*form, MainPage::Absences);
                operations.absences(ctx, *day);
            }
            if (round == 10) {
                form->permanentAction()->trigger();
                TTagesplan* permanent = session.openDay();
                ASSERT_TRUE(permanent && IsPermanentPlan(ctx, *permanent));
                showPage(*form, MainPage::Absences);
                const std::size_t row = BlankAbsenceRow(ctx, *permanent);
                CommitAbsenceCell(ctx, *permanent, row, 'E', GetEntityShortName(*permanent->Plan, EntityKind::Teachers, 3),
                                  nullptr);
                CommitAbsenceCell(ctx, *permanent, row, 'v', "14.12.26", nullptr);
                CommitAbsenceCell(ctx, *permanent, row, 'b', "29.01.27", nullptr);
                showPage(*form, MainPage::Substitutions);
                form->dailyAction()->trigger();
                ASSERT_EQ(session.openDay()->Datum, dates.back());
            }
        }
        ASSERT_GE(dates.size(), 15u);
        showPage(*form, MainPage::FreeText);
        form->saveAllAction()->trigger();
        planIndex = session.openDay()->PlanIndex;
        for (const std::int32_t date : dates) {
            DayHandle day = GetDayPlan(ctx, date);
            ASSERT_TRUE(day);
            saved[date] = extraWorkOf(*day);
        }
        {
            // The first day was worked long before the standing absence was typed; it holds it now.
            DayHandle first = GetDayPlan(ctx, dates.front());
            bool standing = false;
            for (std::size_t i = 1; i <= first->EintragZahl; ++i)
                standing = standing || (first->Eintraege[i].isAbsence() && first->Eintraege[i].Lehrer == 3 &&
                                        first->Eintraege[i].has(EntryFlag::FromPermanentPlan));
            EXPECT_TRUE(standing);
        }
        counts = session.statistics();
        bool anyCount = false, anyExam = false;
        ExpectSameStatistics(counts, statisticsFile(ctx, folder.path(), planIndex), anyCount, anyExam);
        EXPECT_TRUE(anyCount);
        form->close();
    }

    // The new start shows the page the program ended on; stepping on from the free text commits
    // nothing but the tidying and the extra work of each day left.
    auto form = start(folder.path());
    ASSERT_EQ(form->pages()->currentIndex(), MainPage::FreeText);
    Dremola2Session& session = form->session();
    SubstContext& ctx = session.context();
    std::size_t withExtraWork = 0;
    for (std::size_t k = 0; k < dates.size(); ++k) {
        if (k > 0)
            form->nextDayAction()->trigger();
        ASSERT_NE(session.openDay(), nullptr);
        ASSERT_EQ(session.openDay()->Datum, dates[k]);
        EXPECT_EQ(extraWorkOf(*session.openDay()), saved[dates[k]]) << FormatDottedDate(dates[k]);
        withExtraWork += !saved[dates[k]].empty();
    }
    EXPECT_GE(withExtraWork, dates.size() / 2);
    bool anyCount = false, anyExam = false;
    ExpectSameStatistics(counts, session.statistics(), anyCount, anyExam);
    form->saveAllAction()->trigger();
    ExpectSameStatistics(counts, statisticsFile(ctx, folder.path(), planIndex), anyCount, anyExam);
    form->close();
}

// A few random runs, each its own school term of work.
TEST_F(NewStartExtraWork, SavedDaysOpenWithTheirExtraWorkAndTheMonthCountersStayAsSaved)
{
    for (const unsigned seed : {2612u, 1u, 5u, 22u, 43u, 209u}) {
        SCOPED_TRACE(seed);
        workSaveAndStartAgain(seed);
        if (HasFailure())
            break;
    }
}
