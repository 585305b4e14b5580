// A morning of the substitution planner on a school of real size (36 classes, 110 teachers,
// some 1,900 teacher hours): teachers away, each of their first lessons given a substitute
// through the choice browsed by keys and clicks, a room chosen, the diagnosis opened; nothing
// crashes and what was chosen is in the grid.

#include "substdialogs/qt_diagnosis_window.h"
#include "substdialogs/qt_substitute_teacher_choice.h"
#include "substdialogs/qt_substitute_room_choice.h"

#include "../substui/session_fixture.h"
#include "dialog_fixture.h"
#include "qt_list_browsing.h"

#include "plandata/tdaten2.h"
#include "planviews/qt_week_plan_grid.h"
#include "substui/qt_day_grids.h"
#include "substui/qt_substitution_main_window.h"

#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTabWidget>
#include <QTableWidget>

using namespace korva;
using namespace subst_ui_tests;

namespace {

// The example substitution data with the large school as its timetable and no days recorded yet.
void MakeLargeSchool(const std::filesystem::path& folder)
{
    namespace fs = std::filesystem;
    CopyExampleData(folder);
    // The recorded days of the example belong to its own timetable, whose teachers and lessons are
    // not those of the large school, so the files starting with yv are removed.
    for (const fs::directory_entry& f : fs::directory_iterator(folder / "daten"))
        if (f.path().filename().string().starts_with("yv"))
            fs::remove(f.path());
    // The large school takes the file name of the example's timetable, so the rest of the data
    // needs no change. Without overwrite_existing, copy_file would report an error if that name is
    // already taken.
    fs::copy_file(fs::path(testing_support::sourceDir()) / "bench" / "automatic" / "Gymnasium-gross.BAL",
                  folder / "Lindenpark.BAL", fs::copy_options::overwrite_existing);
}

} // namespace

TEST(LargeSchoolMorning, EveryChoiceIsBrowsedAndTakenWithoutACrash)
{
    testing_support::TempDir folder;
    MakeLargeSchool(folder.path());
    LockTime clock{46000, 30000};
    testing_support::ScriptedDialogs dialogs;
    // Questions (taking a teacher from another substitution) are answered yes, warnings OK.
    dialogs.otherwise([](const platform::Message& m) { return m.buttons.empty() ? platform::Button::Ok : m.buttons.front(); },
                      [](const platform::ModalRequest&) { return int(QDialog::Rejected); });
    // Built after the scripted dialogs, so a question asked during the start is already answered
    // by them.
    auto form = std::make_unique<TDremola2Haupt>(folder.path(), EnvironmentFor(folder.path(), Date(2026, 12, 14), &clock));
    form->RunStartStep();
    form->resize(1280, 800);
    form->show();
    QApplication::processEvents();
    TTagesplan* day = form->session().openDay();
    ASSERT_NE(day, nullptr);
    // Shows that the large timetable was really loaded and also keeps the teacher numbers used
    // below, up to 42, in range.
    ASSERT_GE(day->Plan->LehrerZahl, 100u);
    SubstContext& ctx = form->session().context();
    form->pages()->setCurrentIndex(MainPage::Absences);
    QApplication::processEvents();
    // Teachers 7, 14, 21, 28, 35 and 42 are made absent.
    for (std::size_t t = 1; t <= 6; ++t)
        subst_dialog_tests::MakeTeacherAbsent(ctx, *day, t * 7);
    form->pages()->setCurrentIndex(MainPage::Substitutions);
    QApplication::processEvents();
    // The rows are read only after the absences are entered, the page is switched and the events
    // are processed, so they include the lessons left to cover.
    DayGrid* grid = form->substitutionGrid();
    std::vector<std::size_t> lessons;
    for (int r = 0; r < grid->rowCount(); ++r) {
        // A row without an entry gives 0 and is passed over. What is kept is the entry's number in
        // the day, not the row, because vtl_fenster and vtr_fenster take entries.
        const std::size_t e = grid->entryOfRow(r);
        if (e && !day->Eintraege[e].isAbsence() && day->Eintraege[e].Slot && day->Eintraege[e].Lehrer)
            lessons.push_back(e);
    }
    ASSERT_GE(lessons.size(), 10u) << "six teachers away leave lessons to cover";

    int taken = 0;
    for (std::size_t i = 0; i < 6 && i < lessons.size(); ++i) {
        SCOPED_TRACE("entry " + std::to_string(lessons[i]));
        // Stays 0 if the dialog offers too few candidates, which then leaves this lesson out of
        // the count below.
        std::size_t chosen = 0;
        // Only registers the answer; it runs while vtl_fenster has the dialog open. It is
        // registered anew for each lesson because it writes to that round's own variable.
        dialogs.answerModal("Tvertleh", [&](void* w) {
            auto* dialog = static_cast<Tvertleh*>(w);
            dialog->resize(1250, 720);
            QApplication::processEvents();
            QTableWidget& list = *dialog->grid();
            if (list.rowCount() < 3)
                return int(QDialog::Rejected);
            // Long lists are browsed for their first 25 rows only. Rows count from 0 and
            // candidates from 1, so with row 0 highlighted the plan beside the list must show
            // candidate 1.
            testing_support::BrowseEveryRow(list, std::min(list.rowCount(), 25), [&](int r) {
                EXPECT_EQ(dialog->teacherPlan()->KLR(), dialog->choice().candidate(r + 1).Lehrer);
            });
            // Row 2 is candidate 3. The teacher is noted before the double click, since the choice
            // is made by it and the dialog's result is returned right after.
            chosen = dialog->choice().candidate(3).Lehrer;
            testing_support::DoubleClickRow(list, 2);
            return dialog->result();
        });
        form->vtl_fenster(lessons[i]);
        QApplication::processEvents();
        if (chosen) {
            ++taken;
            bool found = false;
            // Searches the whole day instead of looking only at the entry that was opened, and
            // accepts any entry with a slot that has the chosen teacher as its substitute.
            for (std::size_t e = 1; e <= day->EintragZahl; ++e)
                found = found || (day->Eintraege[e].Vertreter == chosen && day->Eintraege[e].Slot);
            EXPECT_TRUE(found) << "the third candidate holds a lesson now";
        }
    }
    EXPECT_GE(taken, 3);

    // A room for the next lesson, then the diagnosis of the day.
    dialogs.answerModal("Tvtraum", [&](void* w) {
        auto* dialog = static_cast<Tvtraum*>(w);
        if (dialog->choice().total() >= 1)
            dialog->selectCell(1);
        dialog->okbuttClick();
        return dialog->result();
    });
    // With at least ten lessons, the last one is not among the six that were given a teacher
    // above.
    form->vtr_fenster(lessons.back());
    // Set by the handler, so the test also fails if the command opens no diagnosis at all.
    bool diagnosed = false;
    dialogs.answerModal("TDiagnose", [&](void* w) {
        auto* window = static_cast<TDiagnose*>(w);
        diagnosed = true;
        window->show();
        QApplication::processEvents();
        return int(QDialog::Accepted);
    });
    form->diagnosisAction()->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(diagnosed);
    form->close();
}
