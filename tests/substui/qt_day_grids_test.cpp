/*
 * Plays a planner's work in the absence and substitution grids of the main window, on a real
 * session over a copy of the example school. An absence typed on the first page produces lessons
 * to cover, which stand on the substitution page once it is shown; text typed there goes through
 * the grid into the entries of the open day. Cells are addressed by the code letter of their
 * column, because the layout decides where a column stands. Grid rows and day entries are numbered
 * separately, and entryOfRow and rowOfEntry translate between them. Conflict and choice dialogs
 * are answered by handlers registered before the step that opens them.
 */
#include "substui/qt_day_grids.h"

#include "session_fixture.h"

#include "plandata/entity_kinds.h"
#include "plandata/supervision_duties.h"
#include "plandata/tdaten2.h"
#include "plandata/display_colors.h"
#include "platform/qt_colors.h"
#include "platform/qt_text.h"
#include "substdata/day_records.h"
#include "substdata/grid_columns.h"
#include "planviews/qt_selection_window.h"
#include "substdata/slot_status.h"
#include "substdata/day_lessons.h"
#include "substdata/undo_journal.h"
#include "substdialogs/qt_grid_cell_texts.h"
#include "substui/qt_absence_copy.h"
#include "substui/substitution_settings.h"
#include "substui/qt_substitution_main_window.h"

#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "plandata/ini_file.h"
#include "substpublish/qt_day_mail.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QComboBox>
#include <QDialog>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>

#include <map>
#include <QTabWidget>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>

using namespace korva;
using namespace subst_ui_tests;
namespace fs = std::filesystem;

namespace {

// The example school on Thursday 17.12.26, a day without a day file; Mey and Wag were absent
// all Wednesday.
class DayGridWindow : public ::testing::Test {
protected:
    // Just the data is laid out here. The tests open the program themselves, so one of them can
    // open it twice on the same folder and see what was saved.
    DayGridWindow() { CopyExampleData(folder.path()); }
    // Starts the program as the user finds it: the start step first, because it gives the session
    // its day, then the absence page, then the window. The events are run so that the grid is
    // filled and laid out on return.
    std::unique_ptr<TDremola2Haupt> open()
    {
        auto form = std::make_unique<TDremola2Haupt>(folder.path(),
                                                     EnvironmentFor(folder.path(), Date(2026, 12, 17), &clock));
        form->RunStartStep();
        form->pages()->setCurrentIndex(MainPage::Absences);
        form->show();
        QApplication::processEvents();
        return form;
    }
    // The program with the teacher entered absent and his lessons on the substitution page.
    std::unique_ptr<TDremola2Haupt> openWithAbsent(const char* teacher)
    {
        auto form = open();
        // The absence goes in while the absence page is in front; changing the page afterwards
        // brings its lessons into the substitution grid.
        enterAbsent(form->absenceGrid(), teacher);
        form->pages()->setCurrentIndex(MainPage::Substitutions);
        QApplication::processEvents();
        return form;
    }
    // A code the layout does not contain gives a negative column, for which the table has no item.
    // Such a cell reads as empty, the same as a blank one.
    static QString cell(DayGrid* grid, int row, char code)
    {
        const QTableWidgetItem* item = grid->item(row, grid->columnOfCode(code));
        return item ? item->text() : QString();
    }
    // Goes through the grid's own entry point for typed text, conflict dialogs included, and then
    // runs the events so that rows rebuilt later are in place.
    static void type(DayGrid* grid, int row, char code, const QString& text)
    {
        grid->typeIntoCell(row, code, text);
        QApplication::processEvents();
    }
    // The last row is the blank one kept for new entries. Typing into it makes an absence and a
    // new blank row, so a second call lands below the first.
    static void enterAbsent(DayGrid* grid, const char* name) { type(grid, grid->rowCount() - 1, 'E', name); }
    // Rows of the teacher's lessons from top to bottom. Rows without a period are left out. The
    // result can be empty, so front() needs a teacher who has lessons that day.
    static std::vector<int> rowsOf(DayGrid* grid, const char* teacher)
    {
        std::vector<int> rows;
        for (int r = 0; r < grid->rowCount(); ++r)
            if (cell(grid, r, 'L') == QString::fromLatin1(teacher) && !cell(grid, r, 's').isEmpty())
                rows.push_back(r);
        return rows;
    }
    // A teacher free for the entry shown in the row.
    static std::string freeTeacherFor(TDremola2Haupt& form, int row)
    {
        TTagesplan& day = *form.session().openDay();
        // The state is asked for the entry behind the row, since teachers are judged against that
        // entry's slot and not against a grid row.
        const std::size_t e = form.substitutionGrid()->entryOfRow(row);
        // Teachers are numbered from 1 up to and including LehrerZahl; 0 stands for no teacher.
        for (std::size_t t = 1; t <= day.Plan->LehrerZahl; ++t) {
            // Required as an output by the state query; the search has no use for it.
            std::size_t other = 0;
            if (t != day.Eintraege[e].Lehrer && TeacherStateForEntry(form.session().context(), day, e, t, other) == 0)
                return GetEntityShortName(*day.Plan, EntityKind::Teachers, t);
        }
        // No free teacher gives an empty name, which the callers assert against before typing it.
        return {};
    }

    // The folder is declared first and so removed last. The windows are locals of the tests and
    // are gone before it.
    testing_support::TempDir folder;
    LockTime clock{46000, 30000};
};

} // namespace

// Two absences, a substitute and a comment have to survive a step to the next day and back, and
// then a save and a new start of the program.
TEST_F(DayGridWindow, AMorningsWorkSurvivesSteppingSavingAndARestart)
{
    // Kept outside the block, because the first window is destroyed at its end and the second one
    // is compared with these values.
    std::string substitute;
    QString period;
    {
        auto form = open();
        // The hint about the substitute's day before is tested on its own.
        form->session().context().Optionen.MitWarnungen = false;
        DayGrid* absences = form->absenceGrid();
        ASSERT_EQ(absences->rowCount(), 1); // the blank row of a day without absences
        enterAbsent(absences, "Bau");
        enterAbsent(absences, "Web");
        EXPECT_EQ(cell(absences, 0, 'E'), "Bau");
        EXPECT_EQ(cell(absences, 1, 'E'), "Web");
        // Two absences and the blank row that moved down behind them.
        EXPECT_EQ(absences->rowCount(), 3);

        form->pages()->setCurrentIndex(MainPage::Substitutions);
        QApplication::processEvents();
        DayGrid* grid = form->substitutionGrid();
        const std::vector<int> bau = rowsOf(grid, "Bau");
        ASSERT_FALSE(bau.empty());
        EXPECT_FALSE(rowsOf(grid, "Web").empty());
        const int row = bau.front();
        // The period serves as the key for finding the lesson again after the restart, when its
        // row number may be another.
        period = cell(grid, row, 's');
        // The key cells of a generated entry cannot be typed into.
        EXPECT_FALSE(grid->item(row, grid->columnOfCode('L'))->flags() & Qt::ItemIsEditable);

        // A free teacher is needed here: a busy or absent one would open the conflict dialog, and
        // no answer is prepared for it.
        substitute = freeTeacherFor(*form, row);
        ASSERT_FALSE(substitute.empty());
        type(grid, row, 'l', platform::toQString(substitute));
        EXPECT_EQ(cell(grid, row, 'l'), platform::toQString(substitute));
        // Entering a substitute also fills the mode column, which nobody typed into.
        EXPECT_EQ(cell(grid, row, 'm'), "M");
        type(grid, row, 'T', QStringLiteral("Arbeitsblatt Seite 12"));
        EXPECT_EQ(cell(grid, row, 'T'), "Arbeitsblatt Seite 12");

        // Nothing has been saved yet, so after stepping away and back the entries must come from
        // what the session kept.
        form->nextDayAction()->trigger();
        EXPECT_TRUE(form->windowTitle().startsWith(QString::fromUtf8("Vertretungsplan für Fr 18.12.26")));
        form->previousDayAction()->trigger();
        EXPECT_TRUE(form->windowTitle().startsWith(QString::fromUtf8("Vertretungsplan für Do 17.12.26")));
        EXPECT_EQ(cell(form->absenceGrid(), 1, 'E'), "Web");
        form->saveAllAction()->trigger();
        form->close();
    }
    // The day got its own file in the data folder, with the date 17.12.26 as the digits 171226 in
    // its name.
    EXPECT_TRUE(fs::exists(folder / "daten" / "yv0171226.vt"));

    auto form = open();
    EXPECT_EQ(cell(form->absenceGrid(), 0, 'E'), "Bau");
    EXPECT_EQ(cell(form->absenceGrid(), 1, 'E'), "Web");
    form->pages()->setCurrentIndex(MainPage::Substitutions);
    QApplication::processEvents();
    DayGrid* grid = form->substitutionGrid();
    // Without this flag a missing row would skip the checks in the loop, and the test would pass.
    bool found = false;
    for (int r : rowsOf(grid, "Bau"))
        if (cell(grid, r, 's') == period) {
            found = true;
            EXPECT_EQ(cell(grid, r, 'l'), platform::toQString(substitute));
            EXPECT_EQ(cell(grid, r, 'T'), "Arbeitsblatt Seite 12");
        }
    EXPECT_TRUE(found);
    form->close();
}

// Choosing a teacher who is absent himself raises the conflict dialog. Its second solution keeps
// him as the substitute in spite of it.
TEST_F(DayGridWindow, AnAbsentSubstituteIsShownAsAConflictAndKeptWhenChosen)
{
    auto form = open();
    // The hint about the substitute's day before is tested on its own.
    form->session().context().Optionen.MitWarnungen = false;
    enterAbsent(form->absenceGrid(), "Bau");
    // The later substitute is made absent too, which is the conflict the test needs.
    enterAbsent(form->absenceGrid(), "Web");
    form->pages()->setCurrentIndex(MainPage::Substitutions);
    QApplication::processEvents();
    DayGrid* grid = form->substitutionGrid();
    const int row = rowsOf(grid, "Bau").front();

    testing_support::ScriptedDialogs dialogs;
    QString text;
    QStringList items;
    // The first solution is preselected and would leave him out. The handler records text and
    // items for the checks after the dialog and takes the second one.
    dialogs.answerModal("Tvertkonflikt", [&](void* window) {
        auto* dialog = static_cast<Tvertkonflikt*>(window);
        text = dialog->text();
        items = dialog->items();
        EXPECT_EQ(dialog->windowTitle(), "Konflikt bei Lehrkraftauswahl");
        EXPECT_EQ(dialog->chosenItem(), 0);
        dialog->choose(1);
        return int(QDialog::Accepted);
    });
    type(grid, row, 'l', QStringLiteral("Web"));
    // The name in front of this text is left open; the line break inside the dialog text is CR and
    // LF.
    EXPECT_TRUE(text.contains(QStringLiteral(" ist abwesend.\r\n"))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QString::fromUtf8("Wählen Sie eine der folgenden Lösungen:")));
    EXPECT_EQ(items, (QStringList{QStringLiteral("wird nicht herangezogen."),
                                  QStringLiteral("soll die Vertretung dennoch halten.")}));
    EXPECT_EQ(cell(grid, row, 'l'), "Web");
    form->close();
}

// Mey and Wag were both absent the day before. With Mey entered by hand first, the copy dialog has
// to offer Wag alone.
TEST_F(DayGridWindow, YesterdaysAbsencesAreCopiedAsTicked)
{
    auto form = open();
    enterAbsent(form->absenceGrid(), "Mey");
    testing_support::ScriptedDialogs dialogs;
    dialogs.answerModal("Tkopierform", [&](void* window) {
        auto* dialog = static_cast<Tkopierform*>(window);
        EXPECT_EQ(dialog->windowTitle(), "Abwesende vom Vortag kopieren");
        EXPECT_EQ(dialog->caption(), QString::fromUtf8("Die folgenden Einträge vom Mi 16.12.26 können zum Do "
                                                       "17.12.26 kopiert werden:"));
        // Mey is entered already; Wag is offered.
        EXPECT_EQ(dialog->list()->count(), 1);
        // The expectation above does not stop the handler, so the item is touched only if the list
        // has one.
        if (dialog->list()->count() > 0) {
            EXPECT_TRUE(dialog->list()->item(0)->text().startsWith(QStringLiteral("Wag  ")));
        }
        dialog->tickAll(true);
        // Inserting closes the dialog with its own result, which the handler passes on in place of
        // a fixed one.
        dialog->insertChosen();
        return dialog->result();
    });
    form->copyAbsencesAction()->trigger();
    DayGrid* absences = form->absenceGrid();
    QStringList teachers;
    // The names are gathered over every row, since the test does not care where the copied absence
    // is inserted.
    for (int r = 0; r < absences->rowCount(); ++r)
        teachers << cell(absences, r, 'E');
    EXPECT_TRUE(teachers.contains("Mey"));
    EXPECT_TRUE(teachers.contains("Wag"));
    form->close();
}

TEST_F(DayGridWindow, ADeletedAbsenceIsAskedForAndComesBackByUndo)
{
    auto form = open();
    DayGrid* absences = form->absenceGrid();
    enterAbsent(absences, "Bau");
    // The delete action works on the current row, so the cursor has to stand on the absence first.
    absences->setCurrentCell(0, absences->columnOfCode('E'));
    {
        testing_support::ScriptedDialogs dialogs;
        // The question names the teacher. The text is Latin-1, and the escape ends at the s, which
        // is no hex digit.
        dialogs.answer(platform::Button::No, "Bau l\xF6schen?");
        // Answered with No, the row must stay; the same action is triggered again with Yes below.
        form->deleteRowAction()->trigger();
        EXPECT_EQ(cell(absences, 0, 'E'), "Bau");
        dialogs.answer(platform::Button::Yes, "Bau l\xF6schen?");
        form->deleteRowAction()->trigger();
    }
    // Only the blank row for new entries is left.
    EXPECT_EQ(absences->rowCount(), 1);
    EXPECT_TRUE(cell(absences, 0, 'E').isEmpty());
    ASSERT_TRUE(form->undoAction()->isEnabled());
    // One undo brings the deleted absence back into its old row.
    form->undoAction()->trigger();
    EXPECT_EQ(cell(absences, 0, 'E'), "Bau");
    form->close();
}

// The permanent plan reuses the same window and grids with other layouts. Switching back must
// restore title, actions and columns of the daily plan.
TEST_F(DayGridWindow, ThePermanentPlanHasItsOwnLayoutAndNoDayStepping)
{
    auto form = open();
    form->permanentAction()->trigger();
    EXPECT_TRUE(form->windowTitle().startsWith(QStringLiteral("Langzeitvertretungen (")));
    EXPECT_FALSE(form->nextDayAction()->isVisible());
    EXPECT_FALSE(form->lastRoomsAction()->isVisible());
    // The action of the plan in force is disabled and the one leading to the other plan enabled.
    EXPECT_FALSE(form->permanentAction()->isEnabled());
    EXPECT_TRUE(form->dailyAction()->isEnabled());
    // The permanent layouts show first and last day of an absence.
    EXPECT_GE(form->absenceGrid()->columnOfCode('v'), 0);
    EXPECT_GE(form->substitutionGrid()->columnOfCode('t'), 0);
    form->dailyAction()->trigger();
    EXPECT_TRUE(form->windowTitle().startsWith(QString::fromUtf8("Vertretungsplan für Do 17.12.26")));
    EXPECT_TRUE(form->nextDayAction()->isVisible());
    EXPECT_TRUE(form->lastRoomsAction()->isVisible());
    // The daily layout has no such column, and a missing code is reported as a negative number.
    EXPECT_LT(form->absenceGrid()->columnOfCode('v'), 0);
    form->close();
}

// Picking a comment sets two things: the text of the cell and, through its meaning, the kind of
// the substitution.
TEST_F(DayGridWindow, ACommentIsPickedFromTheList)
{
    auto form = openWithAbsent("Bau");
    DayGrid* grid = form->substitutionGrid();
    const int row = rowsOf(grid, "Bau").front();
    grid->showCommentPickList(row, 'T');
    QListWidget* list = grid->commentPickList();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    // An exact match, so that a longer comment containing the word is not taken in its place.
    const auto found = list->findItems(QString::fromUtf8("entfällt"), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    list->setCurrentItem(found.front());
    // Making an item current chooses nothing yet. The activation, as Enter or a double click gives
    // it, writes the comment and hides the list.
    emit list->itemActivated(found.front());
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(cell(grid, row, 'T'), QString::fromUtf8("entfällt"));
    EXPECT_EQ(cell(grid, row, 'a'), "e");
    form->close();
}

// A teacher with a lesson of his own in the slot takes Bau's class along ("zusammen mit"). A
// comment of another kind, typed or picked from the list, puts him in again as a plain
// substitute, which he cannot be: the conflict dialog asks, and one undo brings the entry back
// as it was.
TEST_F(DayGridWindow, ACommentPickedOverAZusammenMitAsksAsATypedOneDoes)
{
    for (const bool picked : {false, true}) {
        SCOPED_TRACE(picked ? "picked" : "typed");
        // Each pass gets a school folder of its own, so the picked run does not start from the day
        // the typed run has changed.
        testing_support::TempDir own;
        CopyExampleData(own.path());
        TDremola2Haupt form(own.path(), EnvironmentFor(own.path(), Date(2026, 12, 17), &clock));
        form.RunStartStep();
        form.pages()->setCurrentIndex(MainPage::Absences);
        form.show();
        QApplication::processEvents();
        form.session().context().Optionen.MitWarnungen = false;
        enterAbsent(form.absenceGrid(), "Bau");
        form.pages()->setCurrentIndex(MainPage::Substitutions);
        QApplication::processEvents();
        DayGrid* grid = form.substitutionGrid();
        SubstContext& ctx = form.session().context();
        TTagesplan& day = *form.session().openDay();
        const int row = rowsOf(grid, "Bau").front();
        const std::size_t e = grid->entryOfRow(row);
        // Finds the first teacher with a lesson of his own in the entry's slot; the loop condition
        // ends the search as soon as one is found.
        std::uint16_t busy = 0;
        for (std::uint16_t t = 1; t <= day.Plan->LehrerZahl && !busy; ++t)
            if (t != day.Eintraege[e].Lehrer && FindTeacherLessonInSlot(ctx, day, t, day.Eintraege[e].Slot) > 0)
                busy = t;
        ASSERT_NE(busy, 0);
        // Written directly into the entry, so no conflict dialog comes up while the starting state
        // is built.
        day.Eintraege[e].Vertreter = busy;
        // Storing the comment is what turns the entry into a "zusammen mit", as the next assertion
        // confirms.
        ASSERT_TRUE(StoreComment(ctx, day, e, "zusammen mit ", 'T'));
        ASSERT_EQ(day.Eintraege[e].kind(), EntryKind::ZusammenMit);
        // Ends the undo step of the preparation. Without it, the undo below could take back the
        // prepared state together with the comment under test.
        if (ctx.Journal)
            ctx.Journal->CloseUndoGroup();
        // The grid knows nothing of entries changed behind its back and has to be filled again.
        grid->rebuild();
        // A full copy of the entry, used both to find it again and to compare every step of the
        // undo with it.
        const TVertretungseintrag joined = day.Eintraege[e];

        testing_support::ScriptedDialogs dialogs;
        int asked = 0;
        // Turning the dialog down leaves the substitute out; the counter shows that it came up
        // once and not twice.
        dialogs.answerModal("Tvertkonflikt", [&](void*) {
            ++asked;
            return int(QDialog::Rejected);
        });
        const QString comment = QStringLiteral("Lehrfahrt");
        if (picked) {
            grid->showCommentPickList(row, 'T');
            QListWidget* list = grid->commentPickList();
            ASSERT_NE(list, nullptr);
            const auto found = list->findItems(comment, Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1);
            list->setCurrentItem(found.front());
            emit list->itemActivated(found.front());
        } else {
            type(grid, row, 'T', comment);
        }
        EXPECT_EQ(asked, 1) << "the busy substitute goes through the conflict dialog";
        // The entry is looked up afresh, because the number it had before the edit need not be its
        // number afterwards.
        const std::size_t now = FindMatchingEntry(day, joined);
        ASSERT_NE(now, 0u);
        // The comment is stored although the substitute was declined: text and kind follow the new
        // comment, and the substitute is empty.
        EXPECT_EQ(day.Eintraege[now].Vertreter, 0) << "declined in the dialog";
        EXPECT_EQ(day.Eintraege[now].Kommentar.view(), "Lehrfahrt");
        EXPECT_EQ(day.Eintraege[now].kind(), EntryKind::Lehrfahrt);

        ASSERT_TRUE(form.undoAction()->isEnabled());
        form.undoAction()->trigger();
        QApplication::processEvents();
        const std::size_t back = FindMatchingEntry(day, joined);
        ASSERT_NE(back, 0u);
        // Compares the whole entry and not single fields, since an undo that restores just the
        // comment would leave kind or category behind.
        EXPECT_TRUE(day.Eintraege[back] == joined)
            << "comment " << day.Eintraege[back].Kommentar.str() << ", type " << int(day.Eintraege[back].Art)
            << " for " << int(joined.Art) << ", category " << int(day.Eintraege[back].Kategorie) << " for "
            << int(joined.Kategorie);
        form.close();
    }
}

// "Raumänderung" picked over a "zusammen mit" row whose substitute teaches his own class then:
// answered with "zusammen mit" again, the row is what it shows, kind and type included.
TEST_F(DayGridWindow, ARoomChangePickedOverAZusammenMitAnsweredTogetherKeepsTheZusammenMit)
{
    // The same starting state as in the test above, but the dialog is now answered with the
    // solution that keeps the teacher together with his class.
    auto form = openWithAbsent("Bau");
    form->session().context().Optionen.MitWarnungen = false;
    DayGrid* grid = form->substitutionGrid();
    SubstContext& ctx = form->session().context();
    TTagesplan& day = *form->session().openDay();
    const int row = rowsOf(grid, "Bau").front();
    const std::size_t e = grid->entryOfRow(row);
    // Again the first teacher who has a lesson of his own at that time; 0 would mean that nobody
    // teaches then.
    std::uint16_t busy = 0;
    for (std::uint16_t t = 1; t <= day.Plan->LehrerZahl && !busy; ++t)
        if (t != day.Eintraege[e].Lehrer && FindTeacherLessonInSlot(ctx, day, t, day.Eintraege[e].Slot) > 0)
            busy = t;
    ASSERT_NE(busy, 0);
    day.Eintraege[e].Vertreter = busy;
    ASSERT_TRUE(StoreComment(ctx, day, e, "zusammen mit ", 'T'));
    ASSERT_EQ(day.Eintraege[e].kind(), EntryKind::ZusammenMit);
    // The text as stored, which can carry a subject in brackets behind the classes; the comparison
    // below uses the part before the bracket.
    const QString joinedText = platform::toQString(day.Eintraege[e].Kommentar.str());
    grid->rebuild();
    const TVertretungseintrag joined = day.Eintraege[e];

    testing_support::ScriptedDialogs dialogs;
    QStringList items;
    // Looks for the solution by its wording and not by its position, because the list depends on
    // the conflict. The items are kept to prove that the dialog was shown.
    dialogs.answerModal("Tvertkonflikt", [&](void* window) {
        auto* dialog = static_cast<Tvertkonflikt*>(window);
        items = dialog->items();
        for (int i = 0; i < items.size(); ++i)
            if (items[i].contains(QStringLiteral("zusammen mit")))
                dialog->choose(i);
        return int(QDialog::Accepted);
    });
    grid->showCommentPickList(row, 'T');
    QListWidget* list = grid->commentPickList();
    ASSERT_NE(list, nullptr);
    const auto found = list->findItems(QString::fromUtf8("Raumänderung"), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    list->setCurrentItem(found.front());
    emit list->itemActivated(found.front());
    // The items are filled by the handler alone, so an empty list means that no dialog came up.
    ASSERT_FALSE(items.isEmpty()) << "the busy substitute goes through the conflict dialog";

    const std::size_t now = FindMatchingEntry(day, joined);
    ASSERT_NE(now, 0u);
    // The row is worked out again from the entry found, as the grid may have been rebuilt in
    // another order.
    const int shown = grid->rowOfEntry(now);
    EXPECT_EQ(day.Eintraege[now].Vertreter, busy);
    // The dialog names his classes without the subject the typed comment added.
    EXPECT_TRUE(cell(grid, shown, 'T').startsWith(joinedText.left(joinedText.indexOf('('))))
        << cell(grid, shown, 'T').toStdString();
    // What the grid shows and what the entry holds must be the same text, not the picked
    // "Raumänderung" in one and the old comment in the other.
    EXPECT_EQ(cell(grid, shown, 'T'), platform::toQString(day.Eintraege[now].Kommentar.str()));
    EXPECT_EQ(day.Eintraege[now].kind(), EntryKind::ZusammenMit) << "the kind the row shows, not the picked one";
    EXPECT_EQ(cell(grid, shown, 'a'), "z");
    form->close();
}

// An inserted row goes above the current one and is empty. The whole-school action turns an empty
// row into an absence of everybody, but leaves a filled one alone.
TEST_F(DayGridWindow, AnEmptyRowBecomesTheWholeSchoolAndRowsAreInsertedAbove)
{
    auto form = open();
    DayGrid* absences = form->absenceGrid();
    enterAbsent(absences, "Bau");
    absences->setCurrentCell(0, absences->columnOfCode('E'));
    form->insertRowAction()->trigger();
    // The inserted row, Bau and the blank last row.
    EXPECT_EQ(absences->rowCount(), 3);
    EXPECT_TRUE(cell(absences, 0, 'E').isEmpty());
    EXPECT_EQ(cell(absences, 1, 'E'), "Bau");
    form->wholeSchoolAction()->trigger();
    // The cursor was on row 0, now the inserted empty row, so that is the one filled, in both the
    // class and the teacher column.
    EXPECT_EQ(cell(absences, 0, 'A'), "Alle Klassen");
    EXPECT_EQ(cell(absences, 0, 'E'), "Alle");
    // Its class, teacher and room cells are grey now.
    EXPECT_FALSE(absences->item(0, absences->columnOfCode('E'))->flags() & Qt::ItemIsEditable);
    // A row that names someone stays as it is.
    absences->setCurrentCell(1, 0);
    form->wholeSchoolAction()->trigger();
    EXPECT_EQ(cell(absences, 1, 'E'), "Bau");
    form->close();
}

// The code cell offers its values in a drop-down list, and the blank last row starts a new lesson
// from a typed period.
TEST_F(DayGridWindow, ACodeCellOpensItsListAndAPeriodAndClassTypeANewLesson)
{
    auto form = openWithAbsent("Bau");
    DayGrid* grid = form->substitutionGrid();
    const int row = rowsOf(grid, "Bau").front();
    // The column can be missing from the layout; the list is tried only where there is one.
    if (grid->columnOfCode('a') >= 0) {
        grid->doubleClickCell(row, 'a');
        QComboBox* list = grid->reasonList();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->objectName(), QStringLiteral("Grundboxv"));
        EXPECT_EQ(list->count(), 8);
        // Signals the choice by hand, since opening the list and setting an index are no choice by
        // the user. Item 1 belongs to entry 1 of Vertretungsarten, whose letter the cell must then
        // show.
        emit list->activated(1);
        QApplication::processEvents();
        EXPECT_FALSE(list->isVisible());
        EXPECT_EQ(cell(grid, row, 'a'), QString(QChar::fromLatin1(Vertretungsarten[1].Zeichen)));
    }

    // The blank last row takes a new lesson: the period first, then the class.
    const int blank = grid->rowCount() - 1;
    type(grid, blank, 's', QStringLiteral("1"));
    EXPECT_FALSE(cell(grid, blank, 's').isEmpty());
    form->close();
}

// Two absent teachers are entered, so that there is something to group when the rows are sorted by
// teacher.
TEST_F(DayGridWindow, SortingAndResettingTheNewMarksWorkOnTheSubstitutionPage)
{
    auto form = open();
    enterAbsent(form->absenceGrid(), "Bau");
    enterAbsent(form->absenceGrid(), "Web");
    form->pages()->setCurrentIndex(MainPage::Substitutions);
    QApplication::processEvents();
    DayGrid* grid = form->substitutionGrid();
    ASSERT_GE(grid->rowCount(), 3);
    const QList<QAction*> orders = form->sortMenu()->actions();
    // The orders are picked by position below, so an order added or removed has to show up here
    // first.
    ASSERT_EQ(orders.size(), 6);
    orders[2]->trigger(); // by absent teachers
    QApplication::processEvents();
    const int column = grid->columnOfCode('L');
    ASSERT_GE(column, 0);
    QStringList teachers;
    // Stops before the blank last row. If the first teacher's rows stand together, his last index
    // plus one equals his count: Bau, Bau, Web gives 1 + 1 = 2, while Bau, Web, Bau gives 2 + 1 =
    // 3 against a count of 2.
    for (int r = 0; r + 1 < grid->rowCount(); ++r)
        teachers << grid->item(r, column)->text();
    // The lessons of each absent teacher now stand together.
    EXPECT_EQ(teachers.lastIndexOf(teachers.first()) + 1, static_cast<int>(teachers.count(teachers.first())));

    // The menu action resets the marks at once, without a question; the tool button tested further
    // down asks first.
    form->resetAddendaAction()->trigger();
    QApplication::processEvents();
    const int neu = grid->columnOfCode('n');
    // The column of the marks depends on the layout, so the rows are checked only if it is shown.
    if (neu >= 0) {
        for (int r = 0; r < grid->rowCount(); ++r)
            EXPECT_EQ(grid->item(r, neu)->text(), QStringLiteral(".")) << r;
    }
    // The action is a switch that stays pressed, and its hint changes with it to say what will be
    // printed.
    form->onlyAdditionsAction()->trigger();
    EXPECT_TRUE(form->onlyAdditionsAction()->isChecked());
    EXPECT_EQ(form->onlyAdditionsAction()->toolTip(), QString::fromUtf8("Nur die Nachträge werden gedruckt"));
    form->close();
}

TEST_F(DayGridWindow, TheDayKeysAreUniqueSoThatTheyFireOnEveryPage)
{
    auto form = open();
    // Two actions on one key make the key ambiguous, and then neither fires.
    std::map<QString, QString> seen;
    // Searches the whole tree below the window, so actions of menus and pages count too. Those
    // without a key cannot clash.
    for (QAction* a : form->findChildren<QAction*>()) {
        if (a->shortcut().isEmpty())
            continue;
        const QString key = a->shortcut().toString();
        // Emplacing does not overwrite: with a key already present `fresh` is false and `it`
        // points at the first action that had it, so the message names both.
        const auto [it, fresh] = seen.emplace(key, a->text());
        EXPECT_TRUE(fresh) << key.toStdString() << ": " << it->second.toStdString() << " / " << a->text().toStdString();
    }
    // The keys for stepping between days and for undo are expected with Alt, apart from plain
    // typing in a cell.
    for (QAction* a : {form->previousDayAction(), form->nextDayAction(), form->todayAction(), form->undoAction()})
        EXPECT_TRUE(a->shortcut().toString().startsWith(QStringLiteral("Alt+"))) << a->text().toStdString();
    form->close();
}

// Both free texts are kept per day. Stepping on has to put the typed texts away and show those of
// the next day, and stepping back has to bring them out again.
TEST_F(DayGridWindow, TheFreeTextsBelongToTheirDay)
{
    auto form = open();
    form->pages()->setCurrentIndex(MainPage::FreeText);
    QApplication::processEvents();
    // The same edit field serves every day, so the pointer stays good and its content changes with
    // the day.
    QPlainTextEdit* memo = form->freeTextEdit();
    ASSERT_TRUE(memo->isVisible());
    EXPECT_TRUE(memo->toPlainText().isEmpty());
    // A line break, umlauts' neighbours such as the long dash and plain text together check that
    // the text comes back unaltered.
    memo->setPlainText(QString::fromUtf8("Elternsprechtag ab 14 Uhr\nRaum 12 gesperrt – Wasserschaden"));
    form->pages()->setCurrentIndex(MainPage::SecondText);
    QApplication::processEvents();
    form->secondTextEdit()->setPlainText(QStringLiteral("Nur Aushang"));

    form->nextDayAction()->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(form->secondTextEdit()->toPlainText().isEmpty()); // the next day has its own texts
    form->previousDayAction()->trigger();
    QApplication::processEvents();
    EXPECT_EQ(form->secondTextEdit()->toPlainText(), QStringLiteral("Nur Aushang"));
    form->pages()->setCurrentIndex(MainPage::FreeText);
    QApplication::processEvents();
    EXPECT_EQ(memo->toPlainText(), QString::fromUtf8("Elternsprechtag ab 14 Uhr\nRaum 12 gesperrt – Wasserschaden"));
    form->close();
}

namespace {

// Plays the planner in the selection window: `act` works on it, then OK.
std::function<int(void*)> chooseIn(std::function<void(TKLR_ein&)> act)
{
    // `act` is captured by value, because the returned handler runs long after this function has
    // ended.
    return [act](void* w) {
        TKLR_ein& window = *static_cast<TKLR_ein*>(w);
        act(window);
        if (auto* ok = window.findChild<QPushButton*>(QStringLiteral("OKBtn")))
            ok->click();
        // Read after the click, so the dialog is answered with what its own OK button has set.
        return window.result();
    };
}

} // namespace

// Follows an absence through its helpers: the selection window, the drop-down of a mode cell and
// the break marks in the context menu. The rows made by the first step are used by those after it.
TEST_F(DayGridWindow, DoubleClicksOpenTheChoiceTheListAndTheBreakMarksOfAnAbsence)
{
    auto form = open();
    DayGrid* absences = form->absenceGrid();
    {
        // "Mehrfach" is on: three classes chosen at once become three absences.
        testing_support::ScriptedDialogs dialogs;
        dialogs.answerModal("TKLR_ein", chooseIn([](TKLR_ein& w) {
            for (int p = 1; p <= 3; ++p)
                w.DragPositions(p, p); // each click adds one
        }));
        absences->doubleClickCell(0, 'A');
    }
    // Three classes and the blank row behind them.
    ASSERT_EQ(absences->rowCount(), 4);
    // Every new row must name a class, and all three share the periods of the first.
    for (int r = 0; r < 3; ++r) {
        EXPECT_FALSE(cell(absences, r, 'A').isEmpty()) << r;
        EXPECT_EQ(cell(absences, r, 'S'), cell(absences, 0, 'S')) << r;
    }
    EXPECT_NE(cell(absences, 0, 'A'), cell(absences, 1, 'A'));

    // The mode column of a class absence drops down its four modes.
    absences->doubleClickCell(0, 'M');
    QComboBox* list = absences->reasonList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->objectName(), QStringLiteral("Grundbox"));
    EXPECT_EQ(list->count(), 4);
    // The list opens on the value the cell has now, not on its first item.
    EXPECT_EQ(list->currentIndex(), 1);
    emit list->activated(2);
    QApplication::processEvents();
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(cell(absences, 0, 'M'), "D");

    // The break marks live in the period column's context menu.
    QMenu* menu = absences->absencePopup(0, absences->columnOfCode('S'));
    // The menu is made ready for the cell given, here the period column, and its entries are found
    // by their object names.
    ASSERT_NE(menu, nullptr);
    QAction* before = menu->findChild<QAction*>(QStringLiteral("pauvor1"));
    ASSERT_NE(before, nullptr);
    EXPECT_TRUE(before->isVisible());
    EXPECT_TRUE(before->isChecked());
    before->trigger();
    // Asked for again after the change, because the ticks are set for the cell when the menu is
    // called up.
    menu = absences->absencePopup(0, absences->columnOfCode('S'));
    EXPECT_FALSE(menu->findChild<QAction*>(QStringLiteral("pauvor1"))->isChecked());
    // Taking away the mark before the period must leave the one after it alone.
    EXPECT_TRUE(menu->findChild<QAction*>(QStringLiteral("paunach1"))->isChecked());
    // In the teacher column the same entry still exists but is hidden, so visibility is tested and
    // not presence.
    menu = absences->absencePopup(0, absences->columnOfCode('E'));
    EXPECT_FALSE(menu->findChild<QAction*>(QStringLiteral("pauvor1"))->isVisible());

    // A teacher cell with "Mehrfach" off: the single choice replaces the teacher.
    form->session().settings().setValue("Optionen", "Mehrfach", 0);
    {
        testing_support::ScriptedDialogs dialogs;
        dialogs.answerModal("TKLR_ein", chooseIn([](TKLR_ein& w) { w.ClickPosition(1, 2); }));
        // Row 3 is the blank one behind the three class absences.
        absences->doubleClickCell(3, 'E');
    }
    EXPECT_FALSE(cell(absences, 3, 'E').isEmpty());
    form->close();
}

TEST_F(DayGridWindow, ADraggedColumnStaysInTheLayout)
{
    auto form = open();
    DayGrid* absences = form->absenceGrid();
    // Copied as a string, because the drag rewrites the layout in the settings.
    const std::string before = form->session().settings().layouts[LayoutKind::DailyAbsences].codes;
    ASSERT_GE(before.size(), 3u);
    // Moves the first column to the third place, as dragging its header would.
    absences->horizontalHeader()->moveSection(0, 2);
    QApplication::processEvents();
    const std::string after = form->session().settings().layouts[LayoutKind::DailyAbsences].codes;
    // The two codes after the first move up and the first follows them: ABCD becomes BC + A + D,
    // that is BCAD. The part from index 3 on stays.
    EXPECT_EQ(after, before.substr(1, 2) + before[0] + before.substr(3));
    EXPECT_EQ(absences->codeOfColumn(2), before[0]);
    // The header shows the layout's own order again, not a second, visual one.
    EXPECT_EQ(absences->horizontalHeader()->visualIndex(0), 0);
    form->close();
}

// In the permanent plan an absence has dates of its own, entered through a calendar that opens
// over the cell.
TEST_F(DayGridWindow, ThePermanentPlansDatesComeFromTheCalendar)
{
    auto form = open();
    form->permanentAction()->trigger();
    DayGrid* absences = form->absenceGrid();
    enterAbsent(absences, "Bau");
    // The permanent plan's cells stand on their own background colour.
    EXPECT_EQ(absences->item(0, 0)->background().color(), platform::toQColor(programState().SubstColors.Editbackd));
    // A double click on the date column opens the calendar in place of a plain editor.
    absences->doubleClickCell(0, 'b');
    QCalendarWidget* calendar = absences->calendar();
    ASSERT_NE(calendar, nullptr);
    EXPECT_TRUE(calendar->isVisible());
    EXPECT_EQ(calendar->verticalHeaderFormat(), QCalendarWidget::NoVerticalHeader);
    calendar->setSelectedDate(QDate(2027, 1, 15));
    // Selecting a date does not end the choice; the activation does, and so it is emitted by hand.
    emit calendar->activated(QDate(2027, 1, 15));
    QApplication::processEvents();
    EXPECT_FALSE(calendar->isVisible());
    // The chosen day is shown with a year of two digits.
    EXPECT_EQ(cell(absences, 0, 'b'), QStringLiteral("15.01.27"));
    form->close();
}

TEST_F(DayGridWindow, ABusySubstituteRoomGoesThroughTheRoomConflict)
{
    auto form = openWithAbsent("Bau");
    DayGrid* grid = form->substitutionGrid();
    const int row = rowsOf(grid, "Bau").front();
    TTagesplan& day = *form->session().openDay();
    SubstContext& ctx = form->session().context();
    const std::size_t e = grid->entryOfRow(row);
    // A room that is not free for the entry.
    std::string room;
    // Takes the first room whose status for the entry is Occupied or beyond, leaving out the
    // entry's own room. The loop ends once a name is found.
    for (std::size_t r = 1; r <= day.Plan->RaeumeZahl && room.empty(); ++r)
        if (r != day.Eintraege[e].Raum && GetRoomStatusForEntry(ctx, day, r, e) >= RoomStatus::Occupied)
            room = GetEntityShortName(*day.Plan, EntityKind::Rooms, r);
    // An empty name would clear the room cell and raise no conflict.
    ASSERT_FALSE(room.empty());
    testing_support::ScriptedDialogs dialogs;
    QString title;
    QStringList items;
    // The first solution, not using the room, is preselected; the handler asks for the second one
    // instead.
    dialogs.answerModal("Traumkonflikt", [&](void* window) {
        auto* dialog = static_cast<Traumkonflikt*>(window);
        title = dialog->windowTitle();
        items = dialog->items();
        EXPECT_EQ(dialog->chosenItem(), 0);
        dialog->choose(1);
        return int(QDialog::Accepted);
    });
    type(grid, row, 'r', platform::toQString(room));
    EXPECT_EQ(title, QStringLiteral("Konflikt bei Raumauswahl"));
    ASSERT_GE(items.size(), 1);
    EXPECT_EQ(items.front(), QStringLiteral("wird nicht verwendet"));
    // How many solutions there are depends on the conflict. The typed room can be kept only if a
    // second one was offered.
    if (items.size() > 1) {
        EXPECT_EQ(cell(grid, grid->rowOfEntry(e), 'r'), platform::toQString(room));
    }
    form->close();
}

// A conflict already stored in the day is found when the substitution page is shown, not just when
// somebody types a name.
TEST_F(DayGridWindow, ShowingTheSubstitutionsChecksTheSubstitutesAgain)
{
    auto form = openWithAbsent("Bau");
    DayGrid* grid = form->substitutionGrid();
    const int row = rowsOf(grid, "Bau").front();
    TTagesplan& day = *form->session().openDay();
    SubstContext& ctx = form->session().context();
    const std::size_t e = grid->entryOfRow(row);
    // A substitute who teaches himself at that time, as an older day file may hold it.
    std::uint16_t busy = 0;
    // Looks for a teacher whose state for this entry is Teaches; other hindrances would lead to
    // other solutions in the dialog.
    for (std::uint16_t t = 1; t <= day.Plan->LehrerZahl && !busy; ++t) {
        std::size_t other = 0;
        if (t != day.Eintraege[e].Lehrer && TeacherStateForEntry(ctx, day, e, t, other) == TeacherStatus::Teaches)
            busy = t;
    }
    ASSERT_NE(busy, 0);
    // Set past the grid and its conflict dialog, which is how the entry comes to hold a substitute
    // who is busy.
    day.Eintraege[e].Vertreter = busy;
    testing_support::ScriptedDialogs dialogs;
    int asked = 0;
    dialogs.answerModal("Tvertkonflikt", [&](void* window) {
        ++asked;
        // The solutions are captioned with the teacher's name.
        const auto* box = static_cast<QDialog*>(window)->findChild<QGroupBox*>(QStringLiteral("RadioGroup1"));
        EXPECT_TRUE(box && !box->title().isEmpty());
        // Accepting without a choice takes the preselected first solution, which removes the
        // substitute.
        return int(QDialog::Accepted); // the first item: not taken
    });
    form->pages()->setCurrentIndex(MainPage::Absences);
    QApplication::processEvents();
    EXPECT_EQ(asked, 0); // leaving the substitutions checks nothing
    // Leaving the absences and showing the substitutions check; the second finds nothing left.
    form->pages()->setCurrentIndex(MainPage::Substitutions);
    QApplication::processEvents();
    // Once and not twice: the first check has taken the substitute out, so the second one has no
    // conflict to ask about.
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(cell(grid, grid->rowOfEntry(e), 'l').isEmpty());
    form->close();
}

TEST_F(DayGridWindow, TheToolButtonsSortAskBeforeResettingAndSummariseTheWarnings)
{
    auto form = open();
    // On the absence page the sort buttons have nothing to sort and stay hidden; the same buttons
    // are visible after the page change below.
    for (QAction* a : form->sortButtons())
        EXPECT_FALSE(a->isVisible());
    enterAbsent(form->absenceGrid(), "Bau");
    enterAbsent(form->absenceGrid(), "Web");
    form->pages()->setCurrentIndex(MainPage::Substitutions);
    QApplication::processEvents();
    ASSERT_EQ(form->sortButtons().size(), 3);
    for (QAction* a : form->sortButtons())
        EXPECT_TRUE(a->isVisible());
    DayGrid* grid = form->substitutionGrid();
    form->sortButtons()[2]->trigger(); // by absent teachers
    const int column = grid->columnOfCode('L');
    QStringList teachers;
    // Grouping is tested as for the menu: the last index of the first teacher plus one must equal
    // the number of his rows. The blank row is left out.
    for (int r = 0; r + 1 < grid->rowCount(); ++r)
        teachers << grid->item(r, column)->text();
    EXPECT_EQ(teachers.lastIndexOf(teachers.first()) + 1, static_cast<int>(teachers.count(teachers.first())));

    const int neu = grid->columnOfCode('n');
    ASSERT_GE(neu, 0);
    {
        // "R" asks first; No keeps the marks.
        EXPECT_EQ(form->resetAddendaButton()->toolTip(),
                  QString::fromUtf8("\"Neu\"markierungen werden zurückgesetzt"));
        testing_support::ScriptedDialogs dialogs;
        // No comes first, so the mark can be seen unchanged before the second question is answered
        // with Yes.
        dialogs.answer(platform::Button::No, "Sollen wirklich alle");
        form->resetAddendaButton()->trigger();
        // The entries were made from absences added just now and carry the mark "n"; a reset one
        // shows a dot.
        EXPECT_EQ(grid->item(0, neu)->text(), QStringLiteral("n"));
        dialogs.answer(platform::Button::Yes, "Sollen wirklich alle");
        form->resetAddendaButton()->trigger();
        EXPECT_EQ(grid->item(0, neu)->text(), QStringLiteral("."));
    }
    // Split and merge follow the row; outside the substitutions they are hidden.
    EXPECT_TRUE(form->splitAction()->isVisible());
    form->pages()->setCurrentIndex(MainPage::Absences);
    QApplication::processEvents();
    EXPECT_FALSE(form->splitAction()->isVisible());
    {
        testing_support::ScriptedDialogs dialogs;
        // The warnings are gathered into one message, confirmed with a single OK.
        dialogs.answer(platform::Button::Ok, "Sprechstunde");
        form->warningsAction()->trigger();
    }
    form->close();
}

// Key presses go to the grid with no editor open, so these are the grid's own keys and not those
// of a text field.
TEST_F(DayGridWindow, KeysPickACommentEmptyACellAndOpenTheCommentList)
{
    auto form = openWithAbsent("Bau");
    DayGrid* grid = form->substitutionGrid();
    const int row = rowsOf(grid, "Bau").front();
    const auto press = [grid](int key, Qt::KeyboardModifiers mods) {
        QKeyEvent event(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(grid, &event);
        QApplication::processEvents();
    };
    // The keys act on the current cell, so the cursor is put on the comment first.
    grid->setCurrentCell(row, grid->columnOfCode('T'));
    // Ctrl and a letter enter a ready comment directly, without opening the list.
    press(Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(cell(grid, row, 'T'), QString::fromUtf8("entfällt"));
    // Delete empties the comment again; the entry is a plain lesson to cover once more.
    press(Qt::Key_Delete, Qt::NoModifier);
    EXPECT_TRUE(cell(grid, row, 'T').isEmpty());
    // The kind had followed the comment to "e" and has to leave it again together with the text.
    EXPECT_NE(cell(grid, row, 'a'), "e");
    press(Qt::Key_K, Qt::AltModifier);
    ASSERT_NE(grid->commentPickList(), nullptr);
    EXPECT_TRUE(grid->commentPickList()->isVisible());
    form->close();
}

// Inserting must shift the rows below and not overwrite the first one, and it leaves the cursor in
// the new row, ready for typing.
TEST_F(DayGridWindow, InsertingOnTheSubstitutionPageOpensABlankRowAboveTheCurrentOne)
{
    auto form = openWithAbsent("Bau");
    DayGrid* grid = form->substitutionGrid();
    ASSERT_TRUE(form->insertRowAction()->isEnabled());
    const int rows = grid->rowCount();
    // The period of the first row identifies it after the insertion, when it must be found one row
    // lower.
    const QString first = cell(grid, 0, 's');
    ASSERT_FALSE(first.isEmpty());
    grid->setCurrentCell(0, grid->columnOfCode('s'));
    form->insertRowAction()->trigger();
    EXPECT_EQ(grid->rowCount(), rows + 1);
    EXPECT_TRUE(cell(grid, 0, 's').isEmpty());
    EXPECT_EQ(cell(grid, 1, 's'), first);
    EXPECT_EQ(grid->currentRow(), 0);
    form->close();
}

// Layouts keep widths from older settings: no column is narrower than its title, not even
// when dragged, and a cell that its column cuts shows its whole text under the mouse.
TEST_F(DayGridWindow, NoColumnCutsItsTitleAndACutCellShowsItsText)
{
    auto form = openWithAbsent("Bau");
    DayGrid* grid = form->substitutionGrid();
    const GridLayout& layout = form->session().settings().layouts[LayoutKind::DailySubstitutions];
    // Gives every column a stored width of 8, standing in for a layout that is far too narrow.
    // There has to be one width for each column code.
    grid->setDay(&form->session().context(), form->session().openDay(), layout.codes,
                 std::vector<std::int16_t>(layout.codes.size(), 8));
    QApplication::processEvents();
    for (int c = 0; c < grid->columnCount(); ++c)
        EXPECT_GE(grid->columnWidth(c), HeaderTextWidth(*grid, c)) << grid->horizontalHeaderItem(c)->text().toStdString();
    const int teacher = grid->columnOfCode('L');
    ASSERT_GE(teacher, 0);
    const int title = HeaderTextWidth(*grid, teacher);
    // The title must be wider than the stored 8, otherwise the widths above would prove nothing
    // about the minimum.
    ASSERT_GT(title, 8);
    // Dragging to 3 has to end at the title's width.
    grid->horizontalHeader()->resizeSection(teacher, 3);
    EXPECT_EQ(grid->columnWidth(teacher), title);

    // A comment wider than its column's title, cut and then shown whole.
    const std::vector<int> bau = rowsOf(grid, "Bau");
    ASSERT_FALSE(bau.empty());
    type(grid, bau.front(), 'T', QStringLiteral("Arbeitsauftrag liegt im Lehrerzimmer bereit"));
    const int comment = grid->columnOfCode('T');
    ASSERT_GE(comment, 0);
    const QTableWidgetItem* item = grid->item(bau.front(), comment);
    ASSERT_NE(item, nullptr);
    // The comment must be wider than the title by more than 4. Then a column 2 short of the
    // comment is still above the title's minimum, which would otherwise widen it again: title + 5
    // - 2 is title + 3.
    ASSERT_GT(CellTextWidth(*grid, *item), HeaderTextWidth(*grid, comment) + 4) << item->text().toStdString();
    // Two pixels too few cut the text, and the hint with the whole text must appear; at the exact
    // width it must go away again.
    grid->setColumnWidth(item->column(), CellTextWidth(*grid, *item) - 2);
    EXPECT_EQ(item->toolTip(), item->text());
    grid->setColumnWidth(item->column(), CellTextWidth(*grid, *item));
    EXPECT_TRUE(item->toolTip().isEmpty());
    form->close();
}

// An exam supervision's kind shows on one line in the substitution grid, whatever width the
// stored layout gave its column.
TEST_F(DayGridWindow, AnExamSupervisionShowsItsKindWhole)
{
    auto form = openWithAbsent("Bau");
    DayGrid* grid = form->substitutionGrid();
    TTagesplan& day = *form->session().openDay();
    const std::vector<int> bau = rowsOf(grid, "Bau");
    ASSERT_FALSE(bau.empty());
    // A reference into the day, so the changes reach the entry that the grid is filled from
    // afterwards.
    TVertretungseintrag& e = day.Eintraege[grid->entryOfRow(bau.front())];
    // Replaces the flags as a whole, so nothing of the generated absence lesson remains beside the
    // exam.
    e.Flags = EntryFlag::Exam;
    // With this mask the entry is shown as the first supervision, the "1." in the expected text.
    e.Stundenmaske = 1;
    const GridLayout& layout = form->session().settings().layouts[LayoutKind::DailySubstitutions];
    // Fills the grid again from the changed entry, with widths of 8 that the kind column has to
    // overcome.
    grid->setDay(&form->session().context(), &day, layout.codes, std::vector<std::int16_t>(layout.codes.size(), 8));
    QApplication::processEvents();
    const int kind = grid->columnOfCode('X');
    ASSERT_GE(kind, 0);
    int row = -1;
    // The row is searched by its text, as the changed entry may stand elsewhere now. The bytes are
    // the UTF-8 form of ü, and the literal is split because f would continue the hex escape.
    for (int r = 0; r < grid->rowCount(); ++r)
        if (cell(grid, r, 'X') == QString::fromUtf8("1. Pr\xC3\xBC" "fungsaufsicht"))
            row = r;
    ASSERT_GE(row, 0);
    EXPECT_GE(grid->columnWidth(kind), CellTextWidth(*grid, *grid->item(row, kind)))
        << "\"1. Pr\xC3\xBC" "fungsaufsicht\" breaks in its cell";
    form->close();
}

TEST_F(DayGridWindow, ColumnWidthsSetByHandAreKeptWhenThePageIsLeft)
{
    auto form = open();
    DayGrid* absences = form->absenceGrid();
    // Sets the width as a drag of the header does; no save is triggered by hand.
    absences->setColumnWidth(1, 123);
    // Leaving the page is what carries the widths into the layout.
    form->pages()->setCurrentIndex(MainPage::Substitutions);
    QApplication::processEvents();
    const std::vector<std::int16_t>& widths = form->session().settings().layouts[LayoutKind::DailyAbsences].widths;
    // The element is read next, so the list must be long enough first.
    ASSERT_GT(widths.size(), 1u);
    EXPECT_EQ(widths[1], 123);
    // The permanent plan keeps its own.
    form->permanentAction()->trigger();
    form->pages()->setCurrentIndex(MainPage::Absences);
    QApplication::processEvents();
    // The permanent layout is another one, so the width of 123 must not show up in its second
    // column.
    EXPECT_NE(form->absenceGrid()->columnWidth(1), 123);
    form->close();
}

// "Mailversand" in the substitution grid's popup stands only on a teacher column of a teacher
// with an address; a message that cannot go out opens the mail dialog for that teacher.
TEST_F(DayGridWindow, ThePopupMailsTheTeacherOfTheColumn)
{
    auto form = openWithAbsent("Bau");
    DayGrid* grid = form->substitutionGrid();
    const std::vector<int> bau = rowsOf(grid, "Bau");
    ASSERT_FALSE(bau.empty());
    // Calls the popup up anew for each check, since its entries depend on the current cell. No
    // popup counts as no mail entry.
    const auto hasMail = [&] {
        QMenu* menu = form->substitutionPopup();
        if (!menu)
            return false;
        for (QAction* a : menu->actions())
            if (a->text() == QStringLiteral("Mailversand"))
                return true;
        return false;
    };
    grid->setCurrentCell(bau.front(), grid->columnOfCode('L'));
    EXPECT_FALSE(hasMail()) << "no address yet";
    tnewinifile& ini = form->session().settingsFile();
    // Addresses are filed under the teacher's short name. The settings are read at the next popup,
    // so the entry appears without a restart.
    ini.WriteString("Mailadressen", "Bau", "bau@schule.test");
    EXPECT_TRUE(hasMail());
    grid->setCurrentCell(bau.front(), grid->columnOfCode('s'));
    // The row is still Bau's, but the period column names no teacher to write to.
    EXPECT_FALSE(hasMail());
    grid->setCurrentCell(bau.front(), grid->columnOfCode('L'));
    // Nothing listens there: the sending fails at once and the dialog shows Bau's message.
    ini.WriteString("Mail", "Servername", "127.0.0.1");
    ini.WriteInteger("Mail", "Port", 1);
    testing_support::ScriptedDialogs dialogs;
    QString shortName;
    // The handler notes the short name shown in the dialog, which proves that the message was made
    // for the teacher of the current cell.
    dialogs.answerModal("TEPost2", [&](void* window) {
        shortName = static_cast<TEPost2*>(window)->edit("Edit_lk")->text();
        return int(QDialog::Rejected);
    });
    form->mailFromSubstitutionRow();
    EXPECT_EQ(shortName, QStringLiteral("Bau"));
}

// Down in an open editor takes the text over before the cursor moves on, also in the last
// row, where the cursor cannot move and only the commit makes the new row.
TEST_F(DayGridWindow, DownInTheEditorTakesTheCellOver)
{
    auto form = open();
    enterAbsent(form->absenceGrid(), "Bau");
    struct Case {
        const char* what;
        bool absences;
        bool lastRow;
        char code;
        const char* text;
    };
    // All cases run in one window. The second adds an absence for Web, so the third looks for
    // Bau's lesson by name and not by a fixed row.
    const Case cases[] = {
        {"comment of an absence", true, false, 'T', "Fortbildung"},
        {"teacher typed into the blank last row", true, true, 'E', "Web"},
        {"comment of a lesson to cover", false, false, 'T', "Arbeitsblatt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        form->pages()->setCurrentIndex(c.absences ? MainPage::Absences : MainPage::Substitutions);
        QApplication::processEvents();
        DayGrid* grid = c.absences ? form->absenceGrid() : form->substitutionGrid();
        // The last row is the blank one; otherwise row 0 holds Bau's absence, and on the
        // substitution page it is his first lesson.
        const int row = c.lastRow ? grid->rowCount() - 1 : c.absences ? 0 : rowsOf(grid, "Bau").front();
        const int column = grid->columnOfCode(c.code);
        ASSERT_GE(column, 0);
        grid->setFocus();
        grid->setCurrentCell(row, column);
        // Opens the real cell editor, because the key under test is handled there and not in the
        // grid.
        grid->editItem(grid->item(row, column));
        QApplication::processEvents();
        // Committing may delete the editor. The guarded pointer then turns null, so it can still
        // be asked about afterwards.
        QPointer<QLineEdit> editor = grid->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(editor->isVisible());
        editor->setText(QString::fromLatin1(c.text));
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        // Sent to the editor, which has to hand its text over before the cursor leaves the cell.
        QApplication::sendEvent(editor, &down);
        QApplication::processEvents();
        EXPECT_TRUE(!editor || !editor->isVisible()) << "the editor is closed";
        EXPECT_EQ(cell(grid, row, c.code), QString::fromLatin1(c.text));
        // Looked up after the commit, because the blank row gets its teacher only then.
        const std::size_t e = grid->entryOfRow(row);
        const TVertretungseintrag& entry = form->session().openDay()->Eintraege[e];
        if (c.code == 'T') {
            EXPECT_EQ(std::string(entry.Kommentar.view()), c.text);
        } else {
            EXPECT_NE(entry.Lehrer, 0);
        }
        // The row count is read after the commit. Typing Web into row 1 of two rows makes a third,
        // so the cursor goes to min(2, 2) = 2, the new blank row. Without a new row it would stay
        // on the last one.
        EXPECT_EQ(grid->currentRow(), std::min(row + 1, grid->rowCount() - 1));
    }
    form->close();
}

// The header's short names are explained by the long name of the column under the mouse, in
// the daily and in the permanent layouts; the data cells carry no hint.
TEST_F(DayGridWindow, TheColumnHeadersHintTheirLongNames)
{
    auto form = open();
    for (const bool permanent : {false, true}) {
        SCOPED_TRACE(permanent ? "permanent plan" : "daily");
        if (permanent)
            form->permanentAction()->trigger();
        for (DayGrid* grid : {form->absenceGrid(), form->substitutionGrid()}) {
            ASSERT_GT(grid->columnCount(), 0);
            for (int c = 0; c < grid->columnCount(); ++c) {
                // The code of the shown column leads to its description, so the check follows
                // whatever order the layout has.
                const TSpaltencode& kind = Spaltencodes[FindColumnByCode(grid->codeOfColumn(c))];
                // The long title is given as the hint and the short one as the visible text, both
                // by the header of the same column.
                EXPECT_EQ(grid->model()->headerData(c, Qt::Horizontal, Qt::ToolTipRole).toString(),
                          platform::toQString(kind.Titel.view()))
                    << grid->codeOfColumn(c);
                EXPECT_EQ(grid->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(),
                          platform::toQString(kind.Kurztitel.view()));
            }
            ASSERT_GT(grid->rowCount(), 0);
            // A cell would show a hint if its column cut the text, so an empty one is expected
            // where the text fits.
            EXPECT_TRUE(grid->item(0, 0)->toolTip().isEmpty());
        }
    }
    form->close();
}

// An instead lesson's comment: a double click on its text opens the comment list to change
// the text, one right of the text opens the instead-lesson dialog.
TEST_F(DayGridWindow, WhereTheMouseIsReleasedDecidesBetweenCommentListAndInsteadLesson)
{
    auto form = openWithAbsent("Bau");
    DayGrid* grid = form->substitutionGrid();
    const int row = rowsOf(grid, "Bau").front();
    const std::string substitute = freeTeacherFor(*form, row);
    ASSERT_FALSE(substitute.empty());
    TTagesplan& day = *form->session().openDay();
    TVertretungseintrag& entry = day.Eintraege[grid->entryOfRow(row)];
    // The lesson is set up directly in the day: substitute, kind and comment together make an
    // instead lesson without its dialog being opened.
    entry.Vertreter = FindEntityByShortName(*day.Plan, EntityKind::Teachers, substitute);
    // Clears the bits of the old kind before setting the new ones and leaves the other flags
    // alone; setting alone would mix two kinds.
    entry.Flags = (entry.Flags & ~EntryFlag::KindMask) | kindBits(EntryKind::Statt);
    entry.Kommentar = "statt Mo 2";
    grid->rebuild();
    const int column = grid->columnOfCode('T');
    const QRect rect = grid->visualRect(grid->model()->index(row, column));
    // Measured in the grid's own font, so the two click points fall on the text and beside it
    // whatever font is in use.
    const int textWidth = grid->fontMetrics().horizontalAdvance(cell(grid, row, 'T'));
    // The second click lies 15 to the right of the text and has to land in the same cell still.
    ASSERT_LT(textWidth + 20, rect.width()) << "the cell leaves room right of its text";
    const auto doubleClickAt = [grid](QPoint at) {
        // The sequence Qt delivers for a real double click: the second press arrives as a
        // double-click event and is followed by a release of its own.
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                        QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
            // On a release the button is no longer held, so the event names it as the cause but
            // not as pressed.
            const bool down = type != QEvent::MouseButtonRelease;
            QMouseEvent event(type, at, grid->viewport()->mapToGlobal(at), Qt::LeftButton,
                              down ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(grid->viewport(), &event);
        }
        QApplication::processEvents();
    };
    struct Case {
        const char* what;
        int x;
        bool dialog;
    };
    const Case cases[] = {
        {"on the text", rect.left() + 4, false},
        {"right of the text", rect.left() + textWidth + 15, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::ScriptedDialogs dialogs;
        // Registered only for the click beside the text; for the other one the number of modal
        // dialogs has to stay 0.
        if (c.dialog)
            dialogs.answerModal("TStattstunde", [](void*) { return int(QDialog::Rejected); });
        doubleClickAt(QPoint(c.x, rect.center().y()));
        EXPECT_EQ(dialogs.modals().size(), c.dialog ? 1u : 0u);
        // The list may not exist before it is first opened, hence the pointer is tested before its
        // visibility.
        const bool listShown = grid->commentPickList() && grid->commentPickList()->isVisible();
        EXPECT_EQ(listShown, !c.dialog);
        // Hidden again, so that a list left open by the first click is not taken for a result of
        // the second.
        if (grid->commentPickList())
            grid->commentPickList()->hide();
    }
    form->close();
}

// A substitute whose break duty falls into the entry's break can hand the duty on: the duty
// becomes an entry of its own, with him as the absent teacher.
TEST_F(DayGridWindow, ASubstituteWithABreakDutyHasItCoveredInTurn)
{
    auto form = openWithAbsent("Bau");
    form->session().context().Optionen.MitWarnungen = false;
    DayGrid* grid = form->substitutionGrid();
    TTagesplan& day = *form->session().openDay();
    const tdaten2& plan = *day.Plan;
    // An entry of Bau's and a teacher with a duty in the break before its period, free otherwise.
    int row = -1;
    std::size_t teacher = 0, duty = 0;
    for (int r : rowsOf(grid, "Bau")) {
        const std::size_t e = grid->entryOfRow(r);
        // The flags are kept, because the search changes them for each lesson it tries and must
        // undo that where nobody fits.
        const std::uint32_t flags = day.Eintraege[e].Flags;
        // With this flag the break before the period belongs to what the substitute has to cover,
        // so a duty in that break becomes a conflict.
        day.Eintraege[e].Flags |= EntryFlag::BreakBeforeExcluded;
        for (std::size_t t = 1; t <= plan.LehrerZahl && teacher == 0; ++t) {
            std::size_t other = 0;
            // Gives the number of the teacher's duty in the break before the slot, or 0 if he has
            // none.
            const std::size_t d = FindTeacherSupervision(plan, t, day.Eintraege[e].Slot, 0);
            // Having the duty is not enough: his state must be OwnDuty, so that the duty is what
            // hinders him and not a lesson or an absence. The absent teacher himself is left out.
            if (d != 0 && t != day.Eintraege[e].Lehrer &&
                TeacherStateForEntry(form->session().context(), day, e, t, other) == TeacherStatus::OwnDuty) {
                teacher = t;
                duty = d;
                row = r;
            }
        }
        if (teacher != 0)
            break;
        // Reached only if no teacher fitted; the lesson that is used keeps the flag.
        day.Eintraege[e].Flags = flags;
    }
    ASSERT_NE(teacher, 0u);
    const std::size_t entry = grid->entryOfRow(row);
    // The count before the change, so that entries added later can be told from the old ones by
    // their number.
    const std::size_t before = day.EintragZahl;

    testing_support::ScriptedDialogs dialogs;
    QStringList items;
    QString text;
    dialogs.answerModal("Tvertkonflikt", [&](void* window) {
        auto* dialog = static_cast<Tvertkonflikt*>(window);
        items = dialog->items();
        text = dialog->text();
        // The second solution keeps him as the substitute and hands his duty on.
        dialog->choose(1);
        return int(QDialog::Accepted);
    });
    const std::string name = GetEntityShortName(plan, EntityKind::Teachers, teacher);
    type(grid, row, 'l', platform::toQString(name));
    EXPECT_TRUE(text.contains(QStringLiteral(" hat Pausenaufsicht."))) << text.toStdString();
    EXPECT_EQ(items, (QStringList{QStringLiteral("wird nicht herangezogen."),
                                  QStringLiteral("wird in der Pausenaufsicht vertreten.")}));
    // He is entered for the lesson itself, and his duty is what needs somebody new.
    EXPECT_EQ(day.Eintraege[entry].Vertreter, teacher);
    // One new entry (the grid may keep a blank one for typing behind it).
    std::size_t found = 0, count = 0;
    // New entries stand behind the old count. One without teacher and flags is the blank row's and
    // is not counted.
    for (std::size_t i = before + 1; i <= day.EintragZahl; ++i)
        if (day.Eintraege[i].Lehrer != 0 || day.Eintraege[i].Flags != 0) {
            found = i;
            ++count;
        }
    ASSERT_EQ(count, 1u);
    const TVertretungseintrag& added = day.Eintraege[found];
    EXPECT_TRUE(added.has(EntryFlag::Supervision));
    EXPECT_TRUE(added.has(EntryFlag::TeacherAbsent));
    EXPECT_TRUE(added.has(EntryFlag::Nachtrag));
    EXPECT_EQ(added.Lehrer, teacher);
    // In a supervision entry this field holds the number of the duty and not a class.
    EXPECT_EQ(added.Klasse, duty);
    EXPECT_EQ(added.Slot, day.Eintraege[entry].Slot);
    // Nobody has been found for the duty yet, so it stands as an open entry for the planner to
    // fill.
    EXPECT_EQ(added.Vertreter, 0);
    // The duty is handed over now: he is free for the entry.
    std::size_t other = 0;
    // The query that called him hindered before has to give 0 now, since the new entry has taken
    // the duty from him.
    EXPECT_EQ(TeacherStateForEntry(form->session().context(), day, entry, teacher, other), 0);
    form->close();
}
