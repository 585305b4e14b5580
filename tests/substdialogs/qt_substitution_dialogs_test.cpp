/*
 * Works the real main window on one example Monday and checks the windows opened from it: the
 * choices of a substitute, a room, a supervision and an instead lesson, the plan windows, the
 * coupling panel and the extra-work page. The fixture builds a fresh window on its own copy of the
 * example data for each test. A test that needs a modal window queues a callback under the
 * window's name first, then opens the window; the callback plays the user while the window is up
 * and returns its result. Afterwards the tests read the outcome from the grid cells, the open
 * day's entries and the extra-work page, and many of them undo the step and compare with the state
 * before. Entry, slot and candidate numbers count from 1, grid rows from 0.
 */
#include "substdialogs/qt_freed_teachers_window.h"
#include "substdialogs/qt_coupling_panel.h"
#include "substdialogs/qt_extra_work_page.h"
#include "substdialogs/qt_grid_cell_texts.h"
#include "substdialogs/plan_window_logic.h"
#include "substdialogs/qt_extra_plan_window.h"
#include "substdialogs/qt_instead_lesson_dialog.h"
#include "substdialogs/qt_supervision_choice.h"
#include "substdialogs/qt_substitute_teacher_choice.h"
#include "substdialogs/qt_substitute_room_choice.h"

#include "../substui/session_fixture.h"
#include "dialog_fixture.h"

#include "plandata/display_colors.h"
#include "plandata/entity_kinds.h"
#include "plandata/tdaten2.h"
#include "plandata/week_grid.h"
#include "planviews/qt_week_plan_grid.h"
#include "platform/qt_colors.h"
#include "platform/qt_text.h"
#include "substdata/day_records.h"
#include "substdata/extra_work.h"
#include "substui/options_dialog_logic.h"
#include "substui/qt_day_grids.h"
#include "substui/qt_substitution_main_window.h"

#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <QLineEdit>

#include <QAction>
#include <QApplication>
#include <QAbstractItemDelegate>
#include <QCheckBox>
#include <QImage>
#include <QPainter>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTableWidget>

using namespace korva;
using namespace subst_ui_tests;
using subst_dialog_tests::AddBreakDuty;

namespace {

// The main window on Monday 14.12.26 of the example school, when Bau and Web are away all day.
class SubstitutionDialogs : public ::testing::Test {
protected:
    // The order matters: the example data must lie in the folder before the window is built on it,
    // and the start step must have run before a test asks for the open day. The last step turns to
    // the substitution page, because nearly every helper below reads its grid.
    SubstitutionDialogs()
    {
        CopyExampleData(folder.path());
        form = std::make_unique<TDremola2Haupt>(folder.path(), EnvironmentFor(folder.path(), Date(2026, 12, 14), &clock));
        form->RunStartStep();
        form->show();
        form->pages()->setCurrentIndex(MainPage::Substitutions);
        // Lets events queued by showing the window and turning the page be handled before a test
        // reads the grid.
        QApplication::processEvents();
    }
    // Closes the window while the folder and the clock it was given still exist; the members are
    // destroyed only after this body has run.
    ~SubstitutionDialogs() override
    {
        form->close();
    }
    // Asks the session anew on each call, so a test does not keep a reference to a day across a
    // step that might open another one.
    TTagesplan& day() { return *form->session().openDay(); }
    DayGrid* grid() { return form->substitutionGrid(); }
    QString cell(int row, char code)
    {
        // A cell without an item and a cell with empty text both come back as an empty string, so
        // an isEmpty() check in a test covers the two alike.
        const QTableWidgetItem* item = grid()->item(row, grid()->columnOfCode(code));
        return item ? item->text() : QString();
    }
    // The grid row of the absent teacher's lesson in the slot ("Mo 3"); -1 when none.
    int rowOf(const char* absent, const char* slot)
    {
        for (int r = 0; r < grid()->rowCount(); ++r) {
            // Entry numbers start at 1, and 0 means that the row has no entry. The reference below
            // is bound before that is known, so the test of e has to stay first in the condition,
            // ahead of any field of x.
            const std::size_t e = grid()->entryOfRow(r);
            const TVertretungseintrag& x = day().Eintraege[e];
            if (e && !x.isAbsence() && x.Lehrer == teacher(absent) && x.Slot &&
                FormatSlotLabel(*day().Plan, x.Slot) == slot)
                return r;
        }
        return -1;
    }
    // Turns a label such as "Mo 3" into the plan's slot number by comparing it with the formatted
    // label of slots 1 to SlotZahl. An unknown label gives 0, which callers hand on unchecked, so
    // a test must name a slot the example plan has.
    std::size_t slotOf(const char* label)
    {
        for (std::size_t s = 1; s <= day().Plan->SlotZahl; ++s)
            if (FormatSlotLabel(*day().Plan, s) == label)
                return s;
        return 0;
    }
    std::size_t teacher(const char* name)
    {
        return FindEntityByShortName(*day().Plan, EntityKind::Teachers, name);
    }
    // The extra-work records of the day as "teacher slot +-" lines.
    QStringList extraWorkRows()
    {
        QStringList rows;
        QTableWidget* page = form->extraWorkPage();
        for (int r = 0; r < page->rowCount(); ++r) {
            QString line;
            // A bar follows each cell, even an empty one, so field n of a line is column n. The
            // test of the ranked list relies on this: it reads the short name from field 1 and the
            // "+" from field 3.
            for (int c = 0; c < 5; ++c)
                line += (page->item(r, c) ? page->item(r, c)->text() : QString()) + QStringLiteral("|");
            // Five empty cells give exactly five bars. That is the blank row for typing, which is
            // no record and would otherwise show up in the comparisons before and after undo.
            if (line != QStringLiteral("|||||"))
                rows << line;
        }
        return rows;
    }
    // The extra-work page shows the day's records as they are now, one row each and the spare row.
    void expectExtraWorkPageShowsDay(const char* when)
    {
        ExtraWorkPage* page = form->extraWorkPage();
        // In a helper an ASSERT leaves only the helper, not the test that called it. It still has
        // to come before the loop, which reads items without checking that they exist.
        ASSERT_EQ(page->rowCount(), static_cast<int>(ExtraWorkRowCount(day()))) << when;
        // Record numbers are one ahead of the rows: row 0 shows record 1, hence the "+ 1" below.
        // The spare row after the last record is not compared.
        for (int r = 0; r < static_cast<int>(day().MehrarbeitZahl); ++r)
            for (int c = 0; c < ExtraWorkColumn::Count; ++c)
                EXPECT_EQ(page->item(r, c)->text(),
                          platform::toQString(ExtraWorkCellText(day(), static_cast<std::size_t>(r) + 1, c)))
                    << when << " row " << r << " column " << c;
    }
    // Takes back one step of the journal through the same action the user has. A test that made
    // two choices calls it twice, the latest choice going first.
    void undo()
    {
        form->undoAction()->trigger();
        QApplication::processEvents();
    }

    // The order of these three members carries meaning. They are destroyed from the bottom up, so
    // the window goes first, then the clock whose address it was given, and the folder it works on
    // last.
    testing_support::TempDir folder;
    LockTime clock{46000, 30000};
    std::unique_ptr<TDremola2Haupt> form;
};

} // namespace

TEST_F(SubstitutionDialogs, TheClassColumnShowsEveryClassWhole)
{
    form->resize(1280, 800);
    QApplication::processEvents();
    // columnOfCode finds a column by its one-letter code and gives a negative number when the grid
    // does not show it, so the result is checked before it is used as a column.
    const int column = grid()->columnOfCode('k');
    ASSERT_GE(column, 0);
    // With hardly any rows the loop below could pass without having looked at a class; more than
    // three rows are asked for first.
    ASSERT_GT(grid()->rowCount(), 3);
    for (int r = 0; r < grid()->rowCount(); ++r)
        if (const QTableWidgetItem* it = grid()->item(r, column); it && !it->text().isEmpty()) {
            EXPECT_FALSE(IsCellTextCut(*grid(), *it)) << "\"" << it->text().toStdString() << "\" is cut";
        }
}

TEST_F(SubstitutionDialogs, TheRankedListChoosesASubstituteThatShowsEverywhereAndIsUndone)
{
    const int row = rowOf("Bau", "Mo 3");
    ASSERT_GE(row, 0);
    // Taken before the choice, so that the comparison at the end shows that undo removed the
    // booked hour as well as the substitute.
    const QStringList extraBefore = extraWorkRows();
    testing_support::ScriptedDialogs dialogs;
    QString chosen;
    QString annotation;
    // The callback runs inside the double click below, while the choice is open. It has to be
    // queued beforehand, and the cast must fit the window name it is queued under.
    dialogs.answerModal("Tvertleh", [&](void* window) {
        auto* dialog = static_cast<Tvertleh*>(window);
        EXPECT_EQ(dialog->grid()->horizontalHeaderItem(4)->text(), "Kriterien");
        EXPECT_GT(dialog->grid()->rowCount(), 1);
        EXPECT_FALSE(dialog->noCandidateLabel()->isVisible());
        // The best candidate comes first and is selected; his plan is shown beside the list.
        EXPECT_EQ(dialog->selectedRow(), 1u);
        // Candidates count from 1 and grid rows from 0, so candidate 1 stands in grid row 0, where
        // its name and reasons are read a few lines down.
        EXPECT_EQ(dialog->teacherPlan()->KLR(), dialog->choice().candidate(1).Lehrer);
        EXPECT_FALSE(dialog->weekPanel()->text().isEmpty());
        EXPECT_EQ(dialog->chainsButton()->isEnabled(), dialog->choice().chainsAllowed());
        // The texts are copied out while the dialog is open; the window is not touched again once
        // the callback has returned.
        chosen = dialog->grid()->item(0, 0)->text();
        annotation = dialog->grid()->item(0, 4)->text();
        // This test has scripted the teacher choice alone, so the search for a room is switched
        // off before OK.
        dialog->roomSearchBox()->setChecked(false);
        // Whether there are warnings is known after the click. An OK for the message is queued
        // only in that case, so that no unused answer stays behind for a later message.
        dialog->okbuttClick();
        if (!dialog->warningsText().empty())
            dialogs.answer(platform::Button::Ok);
        return dialog->result();
    });
    grid()->doubleClickCell(row, 'l');
    QApplication::processEvents();
    ASSERT_FALSE(chosen.isEmpty());
    EXPECT_FALSE(annotation.isEmpty());
    // The row is looked up again instead of reusing the old number, because taking a choice may
    // fill the grid anew and move the lesson.
    const int now = rowOf("Bau", "Mo 3");
    ASSERT_GE(now, 0);
    const std::size_t substitute = day().Eintraege[grid()->entryOfRow(now)].Vertreter;
    ASSERT_NE(substitute, 0u);
    EXPECT_EQ(cell(now, 'l'), platform::toQString(GetEntityShortName(*day().Plan, EntityKind::Teachers, substitute)));
    // The extra hour of the substitute is on the extra-work page.
    const QString shortName = cell(now, 'l');
    bool booked = false;
    // One line must carry both the substitute's short name and the plus sign. Looking for them
    // separately would also accept a name from one record and a plus from another.
    for (const QString& line : extraWorkRows())
        booked = booked || (line.section('|', 1, 1) == shortName && line.section('|', 3, 3) == "+");
    EXPECT_TRUE(booked) << extraWorkRows().join("\n").toStdString();

    // A single undo has to take back the substitute and the hour booked for him; the two checks
    // below look at one each.
    undo();
    const int back = rowOf("Bau", "Mo 3");
    ASSERT_GE(back, 0);
    EXPECT_TRUE(cell(back, 'l').isEmpty());
    EXPECT_EQ(extraWorkRows(), extraBefore);
}

TEST_F(SubstitutionDialogs, ARoomIsChosenFromTheCellsAndUndone)
{
    const int row = rowOf("Web", "Mo 2");
    ASSERT_GE(row, 0);
    testing_support::ScriptedDialogs dialogs;
    QString room;
    // Plays the user in the room choice. Its cells are numbered from 1 to total(), so cell total()
    // + 1 is the first one that must be refused, and cell 1 is the grid item in row 0, column 0.
    dialogs.answerModal("Tvtraum", [&](void* window) {
        auto* dialog = static_cast<Tvtraum*>(window);
        EXPECT_GT(dialog->choice().total(), 0u);
        EXPECT_TRUE(dialog->statusText(0).startsWith(QStringLiteral("Raum ")));
        // Cells after the last candidate cannot be chosen.
        EXPECT_FALSE(dialog->selectCell(dialog->choice().total() + 1));
        EXPECT_TRUE(dialog->selectCell(1));
        room = dialog->grid()->item(0, 0)->text();
        dialog->okbuttClick();
        return dialog->result();
    });
    grid()->doubleClickCell(row, 'r');
    QApplication::processEvents();
    ASSERT_FALSE(room.isEmpty());
    EXPECT_EQ(cell(rowOf("Web", "Mo 2"), 'r'), room);
    // A room changes nobody's hours, yet the page is compared with the day after the choice and
    // again after undo, so a page left behind by either step would be noticed.
    expectExtraWorkPageShowsDay("after the room choice");
    undo();
    EXPECT_TRUE(cell(rowOf("Web", "Mo 2"), 'r').isEmpty());
    expectExtraWorkPageShowsDay("after undo");
}

// Opens the room choice twice for one entry. The first round gives it a room, the second confirms
// that same room, and neither the entry nor the undo hint may change through the second.
TEST_F(SubstitutionDialogs, ChoosingTheRoomTheEntryHasJournalsNothing)
{
    const int row = rowOf("Web", "Mo 2");
    ASSERT_GE(row, 0);
    const std::size_t e = grid()->entryOfRow(row);
    testing_support::ScriptedDialogs dialogs;
    dialogs.answerModal("Tvtraum", [&](void* window) {
        auto* dialog = static_cast<Tvtraum*>(window);
        dialog->selectCell(1);
        dialog->okbuttClick();
        return dialog->result();
    });
    form->vtr_fenster(e);
    // Read after the first choice, so it names that step. If the second OK were journaled as a
    // step of its own, the hint would be expected to differ at the end.
    const std::string hint = form->session().undoHint();
    // A copy, not a reference: the comparison at the end needs the entry as it was before the
    // second choice, and a reference would compare the entry with itself.
    const TVertretungseintrag chosen = day().Eintraege[e];
    dialogs.answerModal("Tvtraum", [&](void* window) {
        auto* dialog = static_cast<Tvtraum*>(window);
        // Finds the cell by the room it stands for, since the room already taken need not be in
        // cell 1 when the window opens again.
        for (std::size_t c = 1; c <= dialog->choice().total(); ++c)
            if (dialog->choice().roomOfCell(c) == chosen.Vertretungsraum)
                dialog->selectCell(c);
        dialog->okbuttClick();
        return dialog->result();
    });
    form->vtr_fenster(e);
    EXPECT_EQ(day().Eintraege[e], chosen);
    EXPECT_EQ(form->session().undoHint(), hint);
}

TEST_F(SubstitutionDialogs, AnInsteadLessonKeepsItsSourceAndIsUndone)
{
    // A substitute who holds one of his own lessons of the class instead: an absent teacher's
    // lesson that another teacher, free then, can give instead of the class's last one.
    subst_ui_tests::InsteadCase instead;
    ASSERT_NE(subst_dialog_tests::ArrangeInsteadCase(form->session().context(), day(), instead), 0u)
        << "a lesson of an absent teacher can be held instead of a later one";
    // The case was arranged in the day's data and not through the window, so the substitution page
    // is left and entered again before its grid is asked for the lesson.
    form->pages()->setCurrentIndex(MainPage::Absences);
    QApplication::processEvents();
    form->pages()->setCurrentIndex(MainPage::Substitutions);
    QApplication::processEvents();
    // Kept as strings of their own because rowOf takes plain character pointers; absent.c_str()
    // and slot.c_str() stay valid for the many lookups below.
    const std::string absent = GetEntityShortName(*day().Plan, EntityKind::Teachers, instead.absent);
    const std::string slot = FormatSlotLabel(*day().Plan, instead.slot);
    const int row = rowOf(absent.c_str(), slot.c_str());
    ASSERT_GE(row, 0);
    std::size_t e = grid()->entryOfRow(row);
    testing_support::ScriptedDialogs dialogs;
    bool found = false;
    dialogs.answerModal("Tvertleh", [&](void* window) {
        auto* dialog = static_cast<Tvertleh*>(window);
        // Stops at the first candidate marked as giving the lesson instead of one on the same day
        // or on a later day. The two flags are joined with "or", so either is enough.
        for (std::size_t i = 1; i <= dialog->choice().count() && !found; ++i)
            if (dialog->choice().candidate(i).Merkmale & (CandidateFlag::InsteadSameDay | CandidateFlag::InsteadLaterDay)) {
                dialog->selectRow(i);
                found = true;
            }
        // Without such a candidate the dialog is left unconfirmed. An OK would take whoever is
        // selected, and the test would then fail further down for a misleading reason; this way
        // the check of "found" reports it.
        if (!found)
            return int(QDialog::Rejected);
        dialog->roomSearchBox()->setChecked(false);
        dialog->okbuttClick();
        if (!dialog->warningsText().empty())
            dialogs.answer(platform::Button::Ok);
        return dialog->result();
    });
    form->vtl_fenster(e);
    ASSERT_TRUE(found) << "the teacher choice offers the instead lesson";
    // The entry number is fetched again through the grid, as the choice may have changed the order
    // of the entries.
    e = grid()->entryOfRow(rowOf(absent.c_str(), slot.c_str()));
    ASSERT_EQ(day().Eintraege[e].kind(), EntryKind::Statt);
    const TVertretungseintrag chosen = day().Eintraege[e];
    ASSERT_NE(chosen.VerlegtVon, 0);

    QString status;
    dialogs.answerModal("TStattstunde", [&](void* window) {
        auto* dialog = static_cast<TStattstunde*>(window);
        status = dialog->statusText();
        // The window must open on the lesson the entry already refers to. It is then confirmed
        // without a change, so VerlegtVon and the substitute have to come out of it as they went
        // in.
        EXPECT_EQ(dialog->choice().reference(), chosen.VerlegtVon);
        dialog->okbuttClick();
        return dialog->result();
    });
    grid()->doubleClickCell(rowOf(absent.c_str(), slot.c_str()), 'T');
    EXPECT_TRUE(status.startsWith(QStringLiteral("von "))) << status.toStdString();
    const std::size_t after = grid()->entryOfRow(rowOf(absent.c_str(), slot.c_str()));
    EXPECT_EQ(day().Eintraege[after].VerlegtVon, chosen.VerlegtVon);
    EXPECT_EQ(day().Eintraege[after].Vertreter, chosen.Vertreter);
    EXPECT_EQ(cell(rowOf(absent.c_str(), slot.c_str()), 'l'),
              platform::toQString(GetEntityShortName(*day().Plan, EntityKind::Teachers, chosen.Vertreter)));
    expectExtraWorkPageShowsDay("with the instead lesson");

    undo(); // the instead-lesson dialog
    undo(); // the choice of the substitute
    const std::size_t back = grid()->entryOfRow(rowOf(absent.c_str(), slot.c_str()));
    EXPECT_EQ(day().Eintraege[back].Vertreter, 0);
    EXPECT_NE(day().Eintraege[back].kind(), EntryKind::Statt);
    expectExtraWorkPageShowsDay("after undo");
}

// A row typed for an absent teacher becomes one of his supervisions through "Aufsicht
// einsetzen"; afterwards a double click on its comment or its "vertreten durch" cell opens the
// window again with his duties of the day, and the duty chosen there is taken.
TEST_F(SubstitutionDialogs, AnAbsentTeachersSupervisionRowOpensItsWindowOnADoubleClick)
{
    // The duties are cleared first so that the two added here get the numbers 1 and 2, and so that
    // the window lists exactly two rows for Bau.
    subst_dialog_tests::ClearBreakDuties(*day().Plan);
    ASSERT_EQ(AddBreakDuty(*day().Plan, teacher("Bau"), slotOf("Mo 3")), 1u);
    ASSERT_EQ(AddBreakDuty(*day().Plan, teacher("Bau"), slotOf("Mo 5")), 2u);
    // The last grid row is the blank one. Typing a teacher into its 'L' column makes an entry for
    // him, which the next lines read from the same row.
    const int row = grid()->rowCount() - 1;
    grid()->typeIntoCell(row, 'L', QStringLiteral("Bau"));
    QApplication::processEvents();
    const std::size_t e = grid()->entryOfRow(row);
    ASSERT_EQ(day().Eintraege[e].Lehrer, teacher("Bau"));
    testing_support::ScriptedDialogs dialogs;
    int listed = 0;
    // Queues one answer for the supervision window. The row to choose is captured by value because
    // the callback runs after this lambda has returned, when its parameter is gone; "listed" and
    // "dialogs" belong to the test and may be held by reference.
    const auto pick = [&](int choice) {
        dialogs.answerModal("Tvaufsicht", [&, choice](void* window) {
            auto* dialog = static_cast<Tvaufsicht*>(window);
            listed = dialog->grid()->rowCount();
            dialog->selectRow(choice);
            dialog->BitBtn1Click();
            return dialog->result();
        });
    };
    pick(1);
    // The supervision action works on the current row, so the row is made current before it is
    // triggered.
    grid()->setCurrentCell(row, 0);
    form->supervisionAction()->trigger();
    QApplication::processEvents();
    EXPECT_EQ(listed, 2) << "Bau's two duties of the day";
    int supervisionRow = -1;
    for (int r = 0; r < grid()->rowCount(); ++r)
        if (const TVertretungseintrag& x = day().Eintraege[grid()->entryOfRow(r)];
            x.has(EntryFlag::Supervision) && x.Lehrer == teacher("Bau"))
            supervisionRow = r;
    ASSERT_GE(supervisionRow, 0);
    const std::size_t s = grid()->entryOfRow(supervisionRow);
    // For a supervision entry this field changes with the duty chosen, which is how the end of the
    // test can tell the second duty from the first.
    const std::uint16_t first = day().Eintraege[s].Klasse;
    for (const char code : {'T', 'X'}) {
        SCOPED_TRACE(code);
        // A column the grid does not show cannot be double-clicked. It is skipped before an answer
        // is queued, since nothing would use that answer up.
        if (grid()->columnOfCode(code) < 0)
            continue;
        // Reset before each round; otherwise the 2 left over from the round before would satisfy
        // the check even if the window had not opened.
        listed = 0;
        pick(2);
        grid()->doubleClickCell(grid()->rowOfEntry(s), code);
        QApplication::processEvents();
        EXPECT_EQ(listed, 2);
        // No answer left means that the double click really opened the window and used up the
        // callback.
        EXPECT_EQ(dialogs.pending(), 0u);
    }
    EXPECT_NE(day().Eintraege[s].Klasse, first) << "the other duty was chosen";
}

TEST_F(SubstitutionDialogs, AnEmptyRowBecomesASupervisionSubstitute)
{
    // The example school plans no duties; Bau gets a break duty before Monday's third period.
    subst_dialog_tests::ClearBreakDuties(*day().Plan);
    ASSERT_EQ(AddBreakDuty(*day().Plan, teacher("Bau"), slotOf("Mo 3")), 1u);
    // The blank row at the end of the grid stands for an additional supervision.
    const int row = grid()->rowCount() - 1;
    // The blank row already has an entry number, although nothing has been typed into it.
    const std::size_t e = grid()->entryOfRow(row);
    ASSERT_NE(e, 0u);
    testing_support::ScriptedDialogs dialogs;
    QString place;
    dialogs.answerModal("Tvaufsicht", [&](void* window) {
        auto* dialog = static_cast<Tvaufsicht*>(window);
        EXPECT_EQ(dialog->grid()->horizontalHeaderItem(0)->text(), "Aufsicht-Zeit");
        // With no duty to choose, the window is rejected and "place" stays empty, so the check
        // after the action fails there and not at a row that does not exist.
        if (dialog->grid()->rowCount() == 0)
            return int(QDialog::Rejected);
        EXPECT_FALSE(dialog->noneLabel()->isVisible());
        dialog->selectRow(1);
        place = dialog->grid()->item(0, 1)->text();
        dialog->BitBtn1Click();
        return dialog->result();
    });
    grid()->setCurrentCell(row, 0);
    form->supervisionAction()->trigger();
    QApplication::processEvents();
    ASSERT_FALSE(place.isEmpty());
    // Searches the whole grid for the supervision flag instead of trusting the old row number,
    // because setting the supervision may reorder the rows.
    int supervisionRow = -1;
    for (int r = 0; r < grid()->rowCount(); ++r)
        if (day().Eintraege[grid()->entryOfRow(r)].has(EntryFlag::Supervision))
            supervisionRow = r;
    ASSERT_GE(supervisionRow, 0);
    const std::size_t s = grid()->entryOfRow(supervisionRow);

    // Its substitute comes from the teacher choice like any other.
    dialogs.answerModal("Tvertleh", [&](void* window) {
        auto* dialog = static_cast<Tvertleh*>(window);
        EXPECT_FALSE(dialog->classPlan()->isVisible());
        if (dialog->choice().count() == 0)
            return int(QDialog::Rejected);
        // No row is selected by the test: OK takes the candidate the window itself selected on
        // opening.
        dialog->okbuttClick();
        if (!dialog->warningsText().empty())
            dialogs.answer(platform::Button::Ok);
        return dialog->result();
    });
    form->vtl_fenster(s);
    EXPECT_NE(day().Eintraege[s].Vertreter, 0);
    EXPECT_FALSE(cell(supervisionRow, 'l').isEmpty());
    expectExtraWorkPageShowsDay("with the supervision substitute");

    // Two steps were made, so two undos follow. The first removes the substitute and leaves the
    // supervision entry in place; the second removes the supervision, after which no entry of the
    // day may carry the flag.
    undo();
    EXPECT_EQ(day().Eintraege[s].Vertreter, 0);
    undo();
    bool any = false;
    for (std::size_t i = 1; i <= day().EintragZahl; ++i)
        any = any || day().Eintraege[i].has(EntryFlag::Supervision);
    EXPECT_FALSE(any);
    expectExtraWorkPageShowsDay("after undo");
}

TEST_F(SubstitutionDialogs, EntfaelltCancelsTheLessonInTheGrid)
{
    const int row = rowOf("Bau", "Mo 5");
    ASSERT_GE(row, 0);
    // Lessons of the class's year may be dropped: the limit of the options is put down to it.
    const tkla2* klasse = day().Plan->schoolClass(day().Eintraege[grid()->entryOfRow(row)].Klasse);
    ASSERT_NE(klasse, nullptr);
    SetOptionValue(form->session().context(), form->session().settings(), "Optionen", "Entfallgrenze",
                   klasse->Jahrgangsstufe);
    testing_support::ScriptedDialogs dialogs;
    bool enabled = false;
    dialogs.answerModal("Tvertleh", [&](void* window) {
        auto* dialog = static_cast<Tvertleh*>(window);
        // The state of the button is remembered for the check after the window is gone. The click
        // is made only when the button is enabled, as a user could not press it otherwise.
        enabled = dialog->cancelLessonButton()->isEnabled();
        if (enabled)
            dialog->entfaelltClick();
        return dialog->result();
    });
    // A QAction that was disabled ignores trigger(), in which case the scripted window would not
    // open; the action is therefore enabled by hand first.
    form->chooseTeacherAction()->setEnabled(true);
    grid()->setCurrentCell(row, 0);
    form->chooseTeacherAction()->trigger();
    ASSERT_TRUE(enabled) << "the lesson may be dropped";
    EXPECT_EQ(day().Eintraege[grid()->entryOfRow(rowOf("Bau", "Mo 5"))].kind(), EntryKind::Entfaellt);
    undo();
    EXPECT_NE(day().Eintraege[grid()->entryOfRow(rowOf("Bau", "Mo 5"))].kind(), EntryKind::Entfaellt);
}

TEST_F(SubstitutionDialogs, UnsuitableMarkedEntriesGiveTheTimedWarningThatClosesByItself)
{
    // A timer the test drives by hand.
    struct HandTimer : WarningTimer {
        // Points to the test's own "tick". The window owns the timer, so the test reaches the
        // stored callback through its own variable and not through the timer object.
        std::function<void()>* slot;
        explicit HandTimer(std::function<void()>* s) : slot(s) { }
        // Nothing is scheduled. The callback is put where the test can call it, so the warning
        // runs through its whole time without any real waiting.
        void start(int interval, std::function<void()> tick) override
        {
            EXPECT_EQ(interval, 500);
            *slot = std::move(tick);
        }
        void stop() override { }
    };
    std::function<void()> tick;
    // Must be set before the warning opens, since the window gets its timer from this factory.
    SetWarningTimerFactory([&tick](QObject*) { return std::make_unique<HandTimer>(&tick); });
    const std::size_t a = grid()->entryOfRow(rowOf("Bau", "Mo 1"));
    const std::size_t b = grid()->entryOfRow(rowOf("Web", "Mo 2"));
    // Marks two lessons of different teachers in different periods, a selection the teacher choice
    // is expected to turn down with the warning.
    SetEntryMarked(day(), a, true);
    SetEntryMarked(day(), b, true);
    testing_support::ScriptedDialogs dialogs;
    int ticks = 0;
    QString text;
    dialogs.answerModal("TAnzeige", [&](void* window) {
        auto* notice = static_cast<TAnzeige*>(window);
        text = notice->message()->text();
        notice->show();
        // Each pass stands for one interval. The limit of 100 keeps the test from running forever
        // should the window not close by itself; the count expected below is well under it.
        while (notice->isVisible() && ticks < 100) {
            tick();
            ++ticks;
        }
        return notice->result();
    });
    form->vtl_fenster(a);
    // The factory holds a reference to the local "tick", so it is replaced before the test ends
    // and cannot reach later tests with a dangling reference.
    SetWarningTimerFactory({});
    EXPECT_EQ(text, QStringLiteral("Die markierten Vertretungseinheiten sind ungeeignet."));
    // 30 ticks of 500 ms each: the warning stands for 15 seconds and then closes without a click.
    EXPECT_EQ(ticks, 30);
}

TEST_F(SubstitutionDialogs, TheFreedTeacherWindowFollowsOptionPageAndDay)
{
    EXPECT_FALSE(form->freedTeachersWindow()->isVisible());
    // The option is written straight into the settings, past the options dialog, so the window has
    // to be told to look at it again by the call below.
    form->session().settings().setValue("Optionen", "AnstelleFenster", 1);
    form->updateFreedTeachers();
    EXPECT_TRUE(form->freedTeachersWindow()->isVisible());
    QTableWidget* table = form->freedTeachersWindow()->grid();
    // One row for each period of a school day, whether or not a teacher is free in it.
    EXPECT_EQ(table->rowCount(), day().Plan->StundenProTag);
    EXPECT_EQ(table->horizontalHeaderItem(1)->text(), QString::fromUtf8("Lehrkräfte"));
    form->pages()->setCurrentIndex(MainPage::Absences);
    QApplication::processEvents();
    EXPECT_FALSE(form->freedTeachersWindow()->isVisible());
}

TEST_F(SubstitutionDialogs, ExtraPlanWindowsStayOpenWhenThePageChanges)
{
    form->session().settings().setValue("Optionen", "AnstelleFenster", 1);
    const int row = rowOf("Bau", "Mo 3");
    ASSERT_GE(row, 0);
    grid()->setCurrentCell(row, grid()->columnOfCode('L'));
    // Opens a plan in a further window; as none is open yet, it takes slot 1.
    form->Plan1Click(PlanCommand::Further);
    Tplan_v* window = form->planWindow(1);
    ASSERT_NE(window, nullptr);
    // Leaving the substitution page hides the freed teachers but keeps the plans.
    form->pages()->setCurrentIndex(MainPage::Absences);
    QApplication::processEvents();
    EXPECT_FALSE(form->freedTeachersWindow()->isVisible());
    // Compares the pointer, not just whether some window exists: closing the plan and opening a
    // new one in its slot would also leave slot 1 filled.
    EXPECT_EQ(form->planWindow(1), window);
    EXPECT_TRUE(window->isVisible());
    form->pages()->setCurrentIndex(MainPage::Substitutions);
    QApplication::processEvents();
    EXPECT_TRUE(form->freedTeachersWindow()->isVisible());
    EXPECT_EQ(form->planWindow(1), window);
}

TEST_F(SubstitutionDialogs, TheAbsenceGridMenuOffersTheBreaksInThePeriodColumn)
{
    form->pages()->setCurrentIndex(MainPage::Absences);
    QApplication::processEvents();
    DayGrid* absences = form->absenceGrid();
    const int row = absences->rowOfEntry(1);
    ASSERT_GE(row, 0);
    ASSERT_GE(absences->columnOfCode('S'), 0);
    absences->setCurrentCell(row, absences->columnOfCode('E'));
    // The popup depends on the column of the current cell, so the same row is tried first in 'E'
    // and then in 'S'.
    EXPECT_EQ(form->absencePopup(), nullptr) << "no item outside the period column";
    absences->setCurrentCell(row, absences->columnOfCode('S'));
    QMenu* menu = form->absencePopup();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), QString::fromUtf8("einschließlich Pause davor"));
    EXPECT_TRUE(menu->actions()[0]->isChecked());
    // The flag says that the break is excluded while the item says that it is included. The item
    // starts out checked with the flag clear, and triggering it sets the flag and takes the check
    // away.
    menu->actions()[0]->trigger();
    EXPECT_TRUE(day().Eintraege[1].has(EntryFlag::BreakBeforeExcluded));
    // The popup is fetched again because its check marks are to show the entry as it is now. The
    // second item, for the other break, must still be checked.
    EXPECT_FALSE(form->absencePopup()->actions()[0]->isChecked());
    EXPECT_TRUE(form->absencePopup()->actions()[1]->isChecked());
    undo();
    EXPECT_FALSE(day().Eintraege[1].has(EntryFlag::BreakBeforeExcluded));
}

TEST_F(SubstitutionDialogs, F7MarksTheRowAndShiftF7ClearsAllMarks)
{
    const int row = rowOf("Bau", "Mo 3");
    ASSERT_GE(row, 0);
    const std::size_t e = grid()->entryOfRow(row);
    // Finds a shortcut of the grid by its keys. The cast on the last return is needed because all
    // returns of a lambda with a deduced type must have the same type, and a bare nullptr has
    // another.
    auto key = [&](QKeySequence sequence) {
        for (QShortcut* s : grid()->findChildren<QShortcut*>())
            if (s->key() == sequence)
                return s;
        return static_cast<QShortcut*>(nullptr);
    };
    QShortcut* mark = key(QKeySequence(Qt::Key_F7));
    QShortcut* clear = key(QKeySequence(Qt::SHIFT | Qt::Key_F7));
    ASSERT_NE(mark, nullptr);
    ASSERT_NE(clear, nullptr);
    grid()->setCurrentCell(row, 0);
    // Emits the signal itself instead of sending a key press, so the outcome does not depend on
    // which widget has the focus.
    emit mark->activated();
    EXPECT_TRUE(IsEntryMarked(day(), e));
    // A second row of another teacher is marked too, so that the loop at the end shows Shift+F7
    // clearing several marks and not just that of the current row.
    const int other = rowOf("Web", "Mo 2");
    ASSERT_GE(other, 0);
    grid()->setCurrentCell(other, 0);
    emit mark->activated();
    EXPECT_TRUE(IsEntryMarked(day(), grid()->entryOfRow(other)));
    emit clear->activated();
    for (std::size_t i = 1; i <= day().EintragZahl; ++i)
        EXPECT_FALSE(IsEntryMarked(day(), i)) << i;
}

TEST_F(SubstitutionDialogs, AnExtraHourTypedIntoTheSpareRowIsCounted)
{
    form->pages()->setCurrentIndex(MainPage::ExtraWork);
    QApplication::processEvents();
    ExtraWorkPage* page = form->extraWorkPage();
    // The last row is the spare one. Once something is typed into it, this same row number belongs
    // to the new record, so the later steps can go on using it.
    const int spare = page->rowCount() - 1;
    const std::size_t records = day().MehrarbeitZahl;
    page->typeIntoCell(spare, ExtraWorkColumn::Teacher, QStringLiteral("Mey"));
    QApplication::processEvents();
    page->typeIntoCell(spare, ExtraWorkColumn::Period, QStringLiteral("2"));
    QApplication::processEvents();
    EXPECT_EQ(day().MehrarbeitZahl, records + 1);
    // The page had spare + 1 rows, and the new record adds a fresh spare row. With 4 records, for
    // example, spare is 4 and there are 5 rows; afterwards there are 5 records and 6 rows. Typing
    // two cells must still count as one record.
    EXPECT_EQ(page->rowCount(), spare + 2);
    page->toggleCell(spare, ExtraWorkColumn::Plus);
    EXPECT_EQ(page->item(spare, ExtraWorkColumn::Plus)->text(), "+");
    EXPECT_EQ(page->item(spare, ExtraWorkColumn::Teacher)->text(), "Mey");
    // The comment column is never typed into.
    EXPECT_FALSE(page->item(spare, ExtraWorkColumn::Comment)->flags() & Qt::ItemIsEditable);
}

TEST_F(SubstitutionDialogs, PlanWindowsOpenBesideTheGridAndKeepTheirSlots)
{
    const int row = rowOf("Bau", "Mo 3");
    ASSERT_GE(row, 0);
    grid()->setCurrentCell(row, grid()->columnOfCode('L'));
    // Called on the spot to pick the menu by its caption, ampersand included. If no menu has that
    // caption the list is empty, and the size check below stops the test before the list is
    // indexed.
    const QList<QAction*> planMenu = [&] {
        for (QAction* menu : form->fullMenu()->actions())
            if (menu->text() == QStringLiteral("&Plan"))
                return menu->menu()->actions();
        return QList<QAction*>{};
    }();
    ASSERT_EQ(planMenu.size(), 5);
    planMenu[1]->trigger(); // "in &weiteres Fenster"
    Tplan_v* first = form->planWindow(1);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    // Kind 2 stands for a teacher's plan, so the number checked next is a teacher number.
    EXPECT_EQ(first->shownKind(), 2);
    EXPECT_EQ(first->shownNumber(), teacher("Bau"));
    EXPECT_FALSE(first->datePanel()->text().isEmpty());
    // Every button of the window has a caption, and the name field says what it takes.
    for (const QPushButton* b : first->findChildren<QPushButton*>()) {
        // Asks whether a button would show inside the window; buttons hidden on purpose may go
        // without a caption.
        if (b->isVisibleTo(first)) {
            EXPECT_FALSE(b->text().trimmed().isEmpty()) << b->objectName().toStdString();
        }
    }
    const auto* name = first->findChild<QLineEdit*>(QStringLiteral("klr_edit"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->placeholderText(), QStringLiteral("Kürzel"));
    EXPECT_GE(name->width(), name->fontMetrics().horizontalAdvance(name->placeholderText()));
    // Bau is away: his lesson of the day stands in parentheses.
    const GridCell lesson = first->plan()->CellOfSlot(static_cast<int>(slotOf("Mo 3")));
    // rfind with position 0 can match at the very start alone, so this asks whether the text
    // begins with the parenthesis.
    EXPECT_TRUE(first->plan()->GridCells().Cells(lesson.col, lesson.row).rfind("(", 0) == 0)
        << first->plan()->GridCells().Cells(lesson.col, lesson.row);

    // The week moves at most three weeks back and five forward.
    const std::int32_t monday = first->weekStart();
    for (int i = 0; i < 10; ++i)
        first->stepWeek(false);
    // Week starts are day numbers. Ten steps back would be 70 days, but the window stops after 21,
    // three weeks before the Monday it opened on.
    EXPECT_EQ(first->weekStart(), monday - 21);
    for (int i = 0; i < 20; ++i)
        first->stepWeek(true);
    // Starting from monday - 21, twenty free steps would lead to monday + 119. The window stops at
    // monday + 42, six weeks after the Monday it opened on.
    EXPECT_EQ(first->weekStart(), monday + 42);

    planMenu[4]->trigger(); // "Alle Klassen der Lehrkraft"
    Tplan_v* second = form->planWindow(2);
    ASSERT_NE(second, nullptr);
    EXPECT_GT(second->tabs().size(), 1u);
    EXPECT_EQ(form->lastPlanSlot(), 2);

    second->close();
    // The closing is given the chance to finish before slot 2 is expected to be empty.
    QApplication::processEvents();
    EXPECT_EQ(form->planWindow(2), nullptr);
    planMenu[0]->trigger(); // "in &bisheriges Fenster": the last one is gone, a free slot is taken
    // Slot 1 still holds the first window, so the free slot the command takes is number 2 again.
    EXPECT_NE(form->planWindow(2), nullptr);
}

TEST_F(SubstitutionDialogs, PlanWindowsShowTheSubstituteInTheWeekOfTheDay)
{
    const int row = rowOf("Web", "Mo 2");
    ASSERT_GE(row, 0);
    const std::size_t e = grid()->entryOfRow(row);
    testing_support::ScriptedDialogs dialogs;
    std::size_t substitute = 0;
    dialogs.answerModal("Tvertleh", [&](void* window) {
        auto* dialog = static_cast<Tvertleh*>(window);
        EXPECT_TRUE(dialog->planButton()->isEnabled());
        dialog->planClick();
        // selectedRow() counts from 1 as candidate() does, so it can be passed on unchanged. The
        // number is read before OK, while the choice is still open.
        substitute = dialog->choice().candidate(dialog->selectedRow()).Lehrer;
        dialog->roomSearchBox()->setChecked(false);
        dialog->okbuttClick();
        if (!dialog->warningsText().empty())
            dialogs.answer(platform::Button::Ok);
        return dialog->result();
    });
    form->vtl_fenster(e);
    QApplication::processEvents();
    Tplan_v* window = form->planWindow(1);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->shownKind(), 2);
    EXPECT_EQ(window->shownNumber(), substitute);
    // The substitution taken: the teacher's plan holds the lesson of the absent teacher now.
    window->RefreshPlan();
    const std::size_t slot = day().Eintraege[grid()->entryOfRow(rowOf("Web", "Mo 2"))].Slot;
    const GridCell cell = window->plan()->CellOfSlot(static_cast<int>(slot));
    // A cell of the plan carries the number of the day's entry behind it. A value above 0 shows
    // that the lesson in the substitute's plan comes from the day's substitutions.
    EXPECT_GT(window->plan()->Entry(cell.col, cell.row).entry, 0);
}

TEST_F(SubstitutionDialogs, TheCouplingPanelFollowsTheSelectedRowAndMarksFromItsMenu)
{
    // A teacher of a coupled lesson is typed in as absent, so that the lesson is missed.
    const subst_dialog_tests::CoupledLesson lesson = subst_dialog_tests::FindCoupledLessonToMiss(day());
    ASSERT_NE(lesson.teacher, 0u) << "a lesson of the day is coupled";
    form->pages()->setCurrentIndex(MainPage::Absences);
    QApplication::processEvents();
    form->absenceGrid()->typeIntoCell(form->absenceGrid()->rowCount() - 1, 'E',
                                      platform::toQString(GetEntityShortName(*day().Plan, EntityKind::Teachers, lesson.teacher)));
    form->pages()->setCurrentIndex(MainPage::Substitutions);
    QApplication::processEvents();
    // Gives the entry that stands for the coupled lesson on the day, or 0; the loop below tests
    // for 0 so that a row without an entry is not taken for it.
    const std::size_t missed = subst_dialog_tests::CoupledEntryOf(form->session().context(), day(), lesson);
    int coupled = -1;
    for (int r = 0; r < grid()->rowCount() && coupled < 0; ++r)
        if (missed && grid()->entryOfRow(r) == missed)
            coupled = r;
    ASSERT_GE(coupled, 0) << "the coupled lesson is missed";
    // Another row is made current first. Qt reports a change of the current cell only when it
    // really changes, so without this step selecting the coupled row might give the panel nothing
    // to follow.
    grid()->setCurrentCell(rowOf("Bau", "Mo 3") >= 0 ? rowOf("Bau", "Mo 3") : 0, 0);
    grid()->setCurrentCell(coupled, 0);
    CouplingPanelWidget* panel = form->couplingPanel();
    ASSERT_TRUE(panel->isVisible());
    const std::size_t e = grid()->entryOfRow(coupled);
    EXPECT_EQ(panel->panel().entry, e);
    // The panel's grid has one row more than the lesson has teachers.
    EXPECT_EQ(panel->grid()->rowCount(), static_cast<int>(panel->panel().teachers.size()) + 1);
    const TVertretungseintrag& x = day().Eintraege[e];
    int row = -1, column = -1;
    // menuFor takes positions in the panel's lists of teachers and classes, not the numbers of the
    // entities. The two loops translate the entry's teacher and class into such positions; -1
    // remains when one is not found.
    for (std::size_t r = 0; r < panel->panel().teachers.size(); ++r)
        if (panel->panel().teachers[r] == x.Lehrer)
            row = static_cast<int>(r);
    for (std::size_t c = 0; c < panel->panel().classes.size(); ++c)
        if (panel->panel().classes[c] == x.Klasse)
            column = static_cast<int>(c);
    QMenu* menu = panel->menuFor(row, column);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().front()->text(), QStringLiteral("Markieren"));
    menu->actions().front()->trigger();
    EXPECT_TRUE(IsEntryMarked(day(), e));
    // The grid's own menu now offers to take the mark away.
    QStringList items;
    for (QAction* a : form->substitutionPopup()->actions())
        items << a->text();
    EXPECT_TRUE(items.contains(QStringLiteral("Markierung aufheben"))) << items.join(",").toStdString();
    // Fetched again after the mark was set, because the menu is made for the state of the entry at
    // the time of the call.
    menu = panel->menuFor(row, column);
    menu->actions().back()->trigger(); // "Kopplungsanzeige ausblenden"
    EXPECT_FALSE(panel->isVisible());
    // Hiding the panel from its menu also clears the option, so this is more than closing it for
    // the moment.
    EXPECT_FALSE(form->session().settings().flag("Optionen", "Kopplungspanel"));
}

TEST_F(SubstitutionDialogs, TheTeacherChoiceSortsCyclesClassesAndStopsItsWeeks)
{
    const int row = rowOf("Web", "Mo 3");
    ASSERT_GE(row, 0);
    testing_support::ScriptedDialogs dialogs;
    dialogs.answerModal("Tvertleh", [&](void* window) {
        auto* dialog = static_cast<Tvertleh*>(window);
        const std::size_t count = dialog->choice().count();
        // Column 0 sorts by teacher number. The strict comparison also shows that no teacher is
        // listed twice. Both loops start at 2 because they look back at candidate i - 1.
        dialog->sortBy(0);
        for (std::size_t i = 2; i <= count; ++i)
            EXPECT_LT(dialog->choice().candidate(i - 1).Lehrer, dialog->choice().candidate(i).Lehrer);
        // Column 1 sorts by points with the highest first; equal points are allowed next to each
        // other, hence the weaker comparison.
        dialog->sortBy(1);
        for (std::size_t i = 2; i <= count; ++i)
            EXPECT_GE(dialog->choice().candidate(i - 1).Punkte, dialog->choice().candidate(i).Punkte);
        // The classes of the lesson take turns in the lower plan.
        const std::size_t classes = dialog->choice().classes().Anzahl;
        EXPECT_EQ(dialog->nextClassButton()->isVisibleTo(dialog), classes >= 2);
        if (classes > 0) {
            const int first = dialog->classPlan()->KLR();
            // Steps on as many times as the lesson has classes, which must lead back to the start:
            // with three classes the plan shows the second, the third and the first again. With
            // one class it stays where it is.
            for (std::size_t i = 0; i < classes; ++i)
                dialog->nextClass();
            EXPECT_EQ(dialog->classPlan()->KLR(), first);
        }
        const std::int32_t monday = dialog->weekStart();
        for (int i = 0; i < 10; ++i)
            dialog->stepWeek(true);
        // Ten steps would be 70 days; the dialog stops at 42, the same limit forward as in the
        // plan windows.
        EXPECT_EQ(dialog->weekStart(), monday + 42);
        return int(QDialog::Rejected);
    });
    grid()->doubleClickCell(row, 'l');
    EXPECT_TRUE(cell(rowOf("Web", "Mo 3"), 'l').isEmpty()) << "cancelled: nothing chosen";
    // "&Aufsicht" follows the row: a lesson row is no supervision.
    grid()->setCurrentCell(row, 0);
    EXPECT_FALSE(form->supervisionAction()->isEnabled());
    // The last row is the blank one, which may become a supervision, so the action is enabled
    // there and not on the lesson row.
    grid()->setCurrentCell(grid()->rowCount() - 1, 0);
    EXPECT_TRUE(form->supervisionAction()->isEnabled());
    EXPECT_EQ(form->supervisionAction()->text(), QStringLiteral("&Aufsicht einsetzen"));
}

TEST_F(SubstitutionDialogs, MovingThroughTheExtraWorkPageRestartsItsQuietTimer)
{
    struct HandTimer : WarningTimer {
        std::function<void()>* slot;
        int* starts;
        HandTimer(std::function<void()>* s, int* n) : slot(s), starts(n) { }
        void start(int interval, std::function<void()> tick) override
        {
            EXPECT_EQ(interval, ExtraWorkPage::kQuietIntervalMs);
            // Counts the starts, so that a restart can be told from a timer that simply kept
            // running.
            ++*starts;
            *slot = std::move(tick);
        }
        void stop() override { }
    };
    form->pages()->setCurrentIndex(MainPage::ExtraWork);
    QApplication::processEvents();
    ExtraWorkPage* page = form->extraWorkPage();
    std::function<void()> tick;
    int starts = 0;
    // The page takes over the timer object, while the callback and the counter stay with the test.
    page->setTimer1(std::make_unique<HandTimer>(&tick, &starts));
    ASSERT_GE(page->rowCount(), 1);
    EXPECT_FALSE(page->quietTimerRunning());
    page->setCurrentCell(0, ExtraWorkColumn::Teacher);
    EXPECT_TRUE(page->quietTimerRunning());
    page->setCurrentCell(0, ExtraWorkColumn::Class);
    // Two moves, two starts: the second move comes while the timer is already running and must
    // start it again all the same.
    EXPECT_EQ(starts, 2) << "every move starts it again";
    ASSERT_TRUE(tick);
    tick();
    // The hand-driven timer does nothing on stop(), so what is checked is the page's own record of
    // whether the timer runs.
    EXPECT_FALSE(page->quietTimerRunning()) << "its tick only stops it";
}

TEST_F(SubstitutionDialogs, TheFocusedExtraWorkCellIsFramedByItsLock)
{
    form->pages()->setCurrentIndex(MainPage::ExtraWork);
    QApplication::processEvents();
    ExtraWorkPage* page = form->extraWorkPage();
    const int spare = page->rowCount() - 1;
    ASSERT_GE(spare, 0);
    const QColor navy(0, 0, 128);
    const QColor locked = platform::toQColor(programState().SubstColors.Edittext2);
    struct Case {
        const char* what;
        int column;
        bool focused;
        // An invalid colour marks the case in which no focus frame is expected.
        QColor frame;
    };
    const Case cases[] = {
        {"an open cell", ExtraWorkColumn::Teacher, true, navy},
        {"a locked cell", ExtraWorkColumn::Comment, true, locked},
        {"a cell without focus", ExtraWorkColumn::Teacher, false, QColor()},
    };
    for (const Case& c : cases) {
        QImage image(60, 20, QImage::Format_RGB32);
        image.fill(Qt::white);
        QStyleOptionViewItem option;
        option.initFrom(page->viewport());
        // Set after initFrom, which fills in the rectangle and the state from the widget and would
        // overwrite both. Setting the state by hand lets the test paint a focused cell without
        // giving the page the real focus.
        option.rect = image.rect();
        option.state = QStyle::State_Enabled | (c.focused ? QStyle::State_HasFocus : QStyle::State_None);
        {
            // The painter lives in a block of its own so that it has finished with the image
            // before a pixel is read from it.
            QPainter painter(&image);
            page->itemDelegate()->paint(&painter, option, page->model()->index(spare, c.column));
        }
        // The image is 20 pixels high, so this is the middle of its left edge, where a frame
        // around the cell has to show and the cell's text does not get in the way.
        const QColor left = image.pixelColor(0, 10);
        if (c.frame.isValid()) {
            EXPECT_EQ(left, c.frame) << c.what;
        } else {
            // Without focus nothing is said about the exact colour, just that the navy of the
            // frame is missing.
            EXPECT_NE(left, navy) << c.what;
        }
    }
}
