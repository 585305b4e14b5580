// The class leaders, creating lessons and settings pages of the teaching-load window and the
// commands of its unit list, offscreen on the example school.

#include "distribution/distribution_services.h"
#include "distribution/qt_class_leaders_page.h"
#include "distribution/qt_coupling_assistant.h"
#include "distribution/qt_teaching_load_window.h"
#include "distribution/qt_unit_list_box.h"
#include "distribution/qt_analysis_window.h"
#include "distribution/qt_index_card.h"
#include "distribution/qt_lesson_creation_page.h"
#include "distribution/teacher_assignment.h"
#include "plandata/entity_texts.h"
#include "plandata/form_messages.h"
#include "plandata/ini_file.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/selection_sets.h"
#include "plandata/program_settings.h"

#include "planfile/plan_loading.h"
#include "plandata/tdaten2.h"
#include "plandata/undo_ring.h"
#include "planviews/qt_selection_window.h"

#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QSpinBox>
#include "platform/form_registry.h"
#include <QLabel>
#include <QHeaderView>
#include <QImage>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include "example_school_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace korva;

// Drives the pages of a TDeputatform built on the fixture's plan by calling page methods or
// clicking widgets, then checks both the plan record and what the widgets show. The answer to a
// modal dialog is queued before the action that opens it, because its callback runs in place of
// the user while that action is still under way. Popups are filled into a fresh QMenu, so that
// their captions and enabled states belong to the current choice. Settings, the main ini file and
// the class-leader sets live outside the window in programState() and distributionServices(); the
// tests that swap the ini file or the wish file put the former one back at their end.
class TeachingLoadPages : public distribution_testing::ExampleSchoolTest {
protected:
    // Searches by object name, because a caption such as "AB in 5a als 2. Klassenleiter setzen"
    // changes with the chosen teacher and class. Submenus are not searched, and the result is null
    // when the name is absent, so a caller that triggers it directly relies on the popup having
    // that command.
    static QAction* action(QMenu& menu, const char* name)
    {
        for (QAction* a : menu.actions())
            if (a->objectName() == QString::fromLatin1(name))
                return a;
        return nullptr;
    }
};

TEST_F(TeachingLoadPages, ClassLeadersAreSetChosenAndDeletedThroughThePopup)
{
    // The window has no parent and lives on the stack, so it is gone before the fixture takes its
    // plan down.
    TDeputatform w(nullptr, plan);
    ASSERT_TRUE(w.Pages->isTabEnabled(3));
    w.Pages->setCurrentIndex(3);
    ClassLeadersPage& page = *w.LeadersPage;
    ASSERT_GT(page.ClassGrid->rowCount(), 0);

    // The first class with a candidate column: press on the candidate.
    int row = -1;
    // Column 3 has an item just where a class has a candidate; elsewhere item() is null. The loop
    // ends as soon as row is no longer negative, which leaves the first such class.
    for (int r = 0; r < page.ClassGrid->rowCount() && row < 0; ++r)
        if (page.ClassGrid->item(r, 3))
            row = r;
    ASSERT_GE(row, 0) << "the example school has candidates";
    // Table rows count from 0 but PressClassCell counts from 1, the first row being 1, hence row +
    // 1. The column is passed unchanged.
    page.PressClassCell(row + 1, 3);
    // Both numbers are copied here, because later presses change the page's choice while the
    // checks still concern this pair. Zero would mean that nothing was chosen.
    const std::size_t klasse = page.ChosenClass;
    const std::size_t teacher = page.ChosenTeacher;
    ASSERT_NE(klasse, 0u);
    ASSERT_NE(teacher, 0u);
    EXPECT_EQ(page.ClassGrid->item(row, 3)->text(), QString::fromStdString(plan.teacher(teacher)->Kuerzel.str()));
    // Just the first letter of the name is compared, which leaves the rest of the info text free
    // in its layout.
    EXPECT_TRUE(page.TeacherInfo->text().startsWith(QString::fromStdString(plan.teacher(teacher)->Name.str()).left(1)));
    EXPECT_FALSE(page.UnitsStatus->text().isEmpty()) << "the units of the teacher in the class";

    {
        // The menu takes its captions and enabled states from the choice made by the press above,
        // so it has to be filled after that press.
        QMenu menu;
        page.FillPopup(menu);
        QAction* set2 = action(menu, "k2_setzen");
        ASSERT_NE(set2, nullptr);
        EXPECT_TRUE(set2->isEnabled());
        EXPECT_EQ(set2->text(), QString::fromStdString(plan.teacher(teacher)->Kuerzel.str() + " in " +
                                                       plan.schoolClass(klasse)->Kuerzel.str() +
                                                       " als 2. Klassenleiter setzen"));
        // The command runs inside trigger(), so the plan can be checked on the next line without
        // an event loop.
        set2->trigger();
    }
    EXPECT_EQ(plan.schoolClass(klasse)->Klassenleiter2, teacher);
    // The class's second leader now stands in the yellow column.
    bool shown = false;
    // The class is found by the number in the user data of column 0 and not by its old row, so the
    // check holds even if the command refilled the grid in another order.
    for (int r = 0; r < page.ClassGrid->rowCount(); ++r)
        if (page.ClassGrid->item(r, 0)->data(Qt::UserRole).toULongLong() == klasse)
            shown = page.ClassGrid->item(r, 2)->text() == QString::fromStdString(plan.teacher(teacher)->Kuerzel.str());
    EXPECT_TRUE(shown);

    // Choosing with the list: cancelled sets nothing, a choice sets the first leader.
    const std::uint16_t firstBefore = plan.schoolClass(klasse)->Klassenleiter;
    // Returning 0 equals QDialog::Rejected, so the page sees a cancelled choice and must leave the
    // first leader as it was.
    dialogs.answerModal("TKLR_ein", [](void*) { return 0; });
    {
        QMenu menu;
        page.FillPopup(menu);
        action(menu, "k1_auswahl")->trigger();
    }
    EXPECT_EQ(plan.schoolClass(klasse)->Klassenleiter, firstBefore);
    dialogs.answerModal("TKLR_ein", [](void* window) {
        auto& choice = *static_cast<TKLR_ein*>(window);
        // The double click picks the first position and closes the dialog with its own result.
        // That result is handed on, since a fixed 0 would again count as cancelling. The teacher
        // expected afterwards is number 1.
        choice.DoubleClickPosition(1, 1);
        return choice.result();
    });
    {
        QMenu menu;
        page.FillPopup(menu);
        action(menu, "k1_auswahl")->trigger();
    }
    EXPECT_EQ(plan.schoolClass(klasse)->Klassenleiter, 1);

    {
        QMenu menu;
        page.FillPopup(menu);
        action(menu, "K1_loeschen")->trigger();
        // The second command gets a new menu filled after the first deletion, so it reflects a
        // class that has lost its first leader.
        QMenu again;
        page.FillPopup(again);
        action(again, "K2_loeschen")->trigger();
    }
    EXPECT_EQ(plan.schoolClass(klasse)->Klassenleiter, 0);
    EXPECT_EQ(plan.schoolClass(klasse)->Klassenleiter2, 0);

    // A press on the class name chooses the class alone: only the class commands are enabled.
    page.PressClassCell(row + 1, 0);
    // The row is the one used at the start, but column 0 carries no teacher. Setting a leader
    // needs both a class and a teacher and is disabled; choosing from the list needs the class
    // alone.
    QMenu menu;
    page.FillPopup(menu);
    EXPECT_FALSE(action(menu, "k1_setzen")->isEnabled());
    EXPECT_TRUE(action(menu, "K2_auswahl")->isEnabled());
}

TEST_F(TeachingLoadPages, ClassLeaderChainSearchesNeedAClassAndTheirPanelApplies)
{
    TDeputatform w(nullptr, plan);
    ClassLeadersPage& page = *w.LeadersPage;
    // Class numbers start at 1, so 0 stands for no class chosen.
    page.ChosenClass = 0;
    {
        QMenu menu;
        page.FillPopup(menu);
        action(menu, "KlassenleiterberTauschkettesuchen1")->trigger();
    }
    // isHidden() asks about the panel's own state. isVisible() would be false here in either case,
    // because the window itself is not shown.
    EXPECT_TRUE(page.ChainPanel->isHidden()) << "no class: nothing searched";

    page.PressClassCell(1, 0);
    ASSERT_NE(page.ChosenClass, 0u);
    {
        QMenu menu;
        page.FillPopup(menu);
        action(menu, "N2KlassenleiterberTauschkettesuchen1")->trigger();
    }
    EXPECT_FALSE(page.ChainPanel->isHidden());
    // The umlaut is written as two UTF-8 bytes because fromStdString decodes UTF-8. The title
    // names the class, which shows that the second-leader search ran for the chosen one.
    EXPECT_EQ(page.ChainTitle->text(),
              QString::fromStdString("Tauschketten f\xC3\xBCr 2. Klassenleitung in Klasse " +
                                     plan.schoolClass(page.ChosenClass)->Kuerzel.str()));
    // The list is compared with the model's lines and not with a fixed count, so a search that
    // finds no chain also passes.
    EXPECT_EQ(page.ChainList->count(), static_cast<int>(page.model().ChainLines.size()));
    page.HideChainButton->click();
    // Hiding the panel also empties its list, so lines of an old search cannot reappear for
    // another class.
    EXPECT_TRUE(page.ChainPanel->isHidden());
    EXPECT_EQ(page.ChainList->count(), 0);
}

TEST_F(TeachingLoadPages, AutomaticSearchFillsTheOpenSecondLeaderships)
{
    TDeputatform w(nullptr, plan);
    ClassLeadersPage& page = *w.LeadersPage;
    // Clearing first makes the count after the search meaningful: the classes in K2Klassen start
    // without a second leader.
    page.DeleteAllButton->click();
    for (std::size_t k = 1; k <= plan.KlassenZahl; ++k)
        if (IsSetMember(k, distributionServices().K2Klassen)) {
            ASSERT_EQ(plan.schoolClass(k)->Klassenleiter2, 0);
        }
    // The example school may refuse (a class without candidate); then its report names it.
    dialogs.answer(platform::Button::Ok, "");
    // The whole search runs within the click. Afterwards the button carries its start caption
    // again and Running is false, so the page is ready for another run.
    page.AutomaticButton->click();
    EXPECT_EQ(page.AutomaticButton->text(), QStringLiteral("Automatik starten"));
    EXPECT_FALSE(page.model().Running);
    const std::string said = dialogs.transcript();
    std::size_t filled = 0;
    for (std::size_t k = 1; k <= plan.KlassenZahl; ++k)
        filled += plan.schoolClass(k)->Klassenleiter2 != 0 ? 1 : 0;
    // These messages are Latin-1, one byte for each umlaut, unlike the UTF-8 titles above. The
    // literal is split after \xE4 because a hex escape takes in following hex digits, and the "f"
    // of "fte" is one. Unless one of the two refusals was reported, at least one class must have a
    // second leader.
    if (said.find("Kein m\xF6glicher Klassenleiter") == std::string::npos &&
        said.find("verf\xFCgbare Lehrkr\xE4" "fte") == std::string::npos) {
        EXPECT_GT(filled, 0u) << said;
    }
}


TEST_F(TeachingLoadPages, CreatingLessonsKeepsTheCursorOnALetterAndRefusesHoursBeyondTheWeek)
{
    TDeputatform w(nullptr, plan);
    ASSERT_TRUE(w.Pages->isTabEnabled(4));
    w.Pages->setCurrentIndex(4);
    LessonCreationPage& page = *w.CreationPage;
    // The matrix has a row for each class up to 400 and a column for each subject up to 500: 30
    // classes give 30 rows, 450 would give 400.
    ASSERT_EQ(page.Matrix->rowCount(), static_cast<int>(std::min<std::size_t>(plan.KlassenZahl, 400)));
    ASSERT_EQ(page.Matrix->columnCount(), static_cast<int>(std::min<std::size_t>(plan.FaecherZahl, 500)));
    EXPECT_GT(page.SchoolTypes->count(), 0);

    // A cell whose class has no unit of the subject.
    int row = -1, col = -1;
    // The column limit is one short of the end, because the test also needs the cell to the right.
    // Rows and columns are turned into class and subject numbers through the model's lists. A
    // count of 0 makes sure that creating a unit there does not meet an existing one.
    for (int r = 0; r < page.Matrix->rowCount() && row < 0; ++r)
        for (int c = 0; c + 1 < page.Matrix->columnCount() && row < 0; ++c) {
            TAuswahlMenge units;
            if (CountClassSubjectUnits(plan, page.model().Classes()[static_cast<std::size_t>(r)],
                                       page.model().Subjects()[static_cast<std::size_t>(c)], units) == 0) {
                row = r;
                col = c;
            }
        }
    ASSERT_GE(row, 0);
    // Every cell is emptied, so the creation below works on the typed cells alone. The expected
    // message of exactly one new unit depends on this.
    for (int r = 0; r < page.Matrix->rowCount(); ++r)
        for (int c = 0; c < page.Matrix->columnCount(); ++c)
            page.Matrix->item(r, c)->setText(QString());
    page.Matrix->setCurrentCell(row, col);
    page.Matrix->item(row, col)->setText(QStringLiteral("x"));
    // The move to the right is requested but must not last: "x" is no number of hours, so the
    // cursor returns to the cell that needs correcting.
    page.Matrix->setCurrentCell(row, col + 1);
    EXPECT_EQ(page.Matrix->currentColumn(), col) << "a letter keeps the cursor";
    page.Matrix->item(row, col)->setText(QStringLiteral("2"));
    // With "2" in the cell the same move is accepted, which shows that it was the text that held
    // the cursor back.
    page.MoveToNextCell();
    EXPECT_EQ(page.Matrix->currentColumn(), col + 1);

    const std::size_t before = plan.EinheitenZahl;
    // The valid "2" still stands in the neighbouring cell. The unit count must nevertheless stay
    // the same, so one value out of range stops the whole run and not just its own cell.
    page.Matrix->item(row, col + 1)->setText(QStringLiteral("999"));
    dialogs.answer(platform::Button::Ok, "au\xDF" "erhalb des erlaubten Bereichs");
    page.CreateButton->click();
    EXPECT_EQ(plan.EinheitenZahl, before);
    // The refused value is removed, leaving "2" as the single filled cell.
    page.Matrix->item(row, col + 1)->setText(QString());

    dialogs.answer(platform::Button::Ok, "Einheiten erzeugt!");
    page.CreateButton->click();
    // The typed number is the hours of a unit and not a number of units: the cell with "2" yields
    // one unit, so the plan grows by 1.
    EXPECT_EQ(dialogs.messages().back().text, "Es wurden 1 Einheiten erzeugt!\r\n0 Einheiten haben bereits existiert!");
    EXPECT_EQ(plan.EinheitenZahl, before + 1);
    EXPECT_EQ(page.Matrix->item(row, col)->background().color(), QColor(0, 255, 255)) << "the class now has one";
    EXPECT_TRUE(page.PatienceLabel->isHidden());

    // The matrix goes to a file and comes back into an emptied matrix.
    testing_support::TempDir dir;
    const auto file = dir / "Einheitengitter.txt";
    // One dialog name serves saving and loading, so the callback checks the accept mode to tell
    // them apart. The file and the flag are captured by value because the callback runs later,
    // when the parameters of pick are gone.
    auto pick = [&](bool save) {
        dialogs.answerModal(kLessonCreationFileDialogName, [file, save](void* d) {
            auto* chooser = static_cast<QFileDialog*>(d);
            EXPECT_EQ(chooser->acceptMode(), save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
            chooser->selectFile(QString::fromStdString(file.string()));
            return static_cast<int>(QDialog::Accepted);
        });
    };
    pick(true);
    page.SaveButton->click();
    ASSERT_TRUE(std::filesystem::exists(file));
    // The cell is emptied before loading, so the "2" found afterwards must have come from the
    // file.
    page.Matrix->item(row, col)->setText(QString());
    pick(false);
    page.LoadButton->click();
    EXPECT_EQ(page.Matrix->item(row, col)->text(), QStringLiteral("2"));
    // No queued answer may be left over; one left would mean that an expected dialog did not open.
    EXPECT_EQ(dialogs.pending(), 0u);
}

TEST_F(TeachingLoadPages, SettingsPageSetsTheWidthTheWishFileAndTheReleaseOption)
{
    const std::string wishFile = programState().Settings.Wunschdatei;
    // The setting is changed before the window is built, because the labels are checked as they
    // stand after opening. The path splits behind the last slash: "/schule/plan/" goes to the
    // label and "wuensche.txt" to the edit field.
    programState().Settings.Wunschdatei = "/schule/plan/wuensche.txt";
    TDeputatform w(nullptr, plan);
    ASSERT_TRUE(w.Pages->isTabEnabled(5));
    w.Pages->setCurrentIndex(5);
    EXPECT_EQ(w.WishFolderLabel->text(), QStringLiteral("/schule/plan/"));
    EXPECT_EQ(w.WishFileEdit->text(), QStringLiteral("wuensche.txt"));
    // Timetable information is on after creation; the box hides and shows the plan views.
    ASSERT_TRUE(w.PlanInfoBox->isEnabled());
    EXPECT_TRUE(w.PlanInfoBox->isChecked());
    EXPECT_TRUE(w.PlanInfoAnzeigen);
    EXPECT_FALSE(w.PlanViewsPanel->isHidden());
    w.PlanInfoBox->setChecked(false);
    EXPECT_FALSE(w.PlanInfoAnzeigen);
    EXPECT_TRUE(w.PlanViewsPanel->isHidden());
    w.PlanInfoBox->setChecked(true);
    EXPECT_FALSE(w.PlanViewsPanel->isHidden());

    // The row count is remembered because applying a new hour width must redraw the matrix without
    // losing or adding teachers.
    const int rows = w.page().grid().Zeilenzahl();
    w.ColumnWidthSpin->setValue(33);
    w.ApplyWidthButton->click();
    EXPECT_EQ(w.page().grid().Stundenbreite, 33);
    EXPECT_EQ(w.page().grid().Zeilenzahl(), rows);

    // The box is set to the opposite of the current option, so the check sees a real change
    // whichever state the option started in.
    w.RemoveFromPlanBox->setChecked(!w.page().StundenAusPlanLoeschen);
    EXPECT_EQ(w.page().StundenAusPlanLoeschen, w.RemoveFromPlanBox->isChecked());

    testing_support::TempDir dir;
    // Nothing creates this file: the button stores the chosen path and the check needs no content.
    // The edit field then holds the full path, not just the name as after opening.
    const auto chosen = dir / "LW.TXT";
    dialogs.answerModal(kTeachingLoadWishFileDialogName, [chosen](void* d) {
        static_cast<QFileDialog*>(d)->selectFile(QString::fromStdString(chosen.string()));
        return static_cast<int>(QDialog::Accepted);
    });
    w.WishFileButton->click();
    EXPECT_EQ(programState().Settings.Wunschdatei, chosen.string());
    EXPECT_EQ(w.WishFileEdit->text(), QString::fromStdString(chosen.string()));
    programState().Settings.Wunschdatei = wishFile;
}

// Each unit of the list is a bar as long as its hours on the matrix's hour scale, in its
// subject's colour, with a tick at each hour; right of the bar the line stays unpainted.
TEST_F(TeachingLoadPages, TheUnitListDrawsEachUnitAsABarOfItsHours)
{
    TDeputatform w(nullptr, plan);
    w.resize(1280, 800);
    // The window has to be shown, as the test reads painted pixels and positions from the laid-out
    // list.
    w.show();
    w.ListModeGroup->button(1)->click();
    w.AlsoAssignedBox->setChecked(true);
    ASSERT_GT(w.UnitList->count(), 0);
    // List, header and matrix share this hour width, so a bar can be compared by eye with the
    // columns of the matrix.
    const int hourWidth = w.page().grid().Stundenbreite;
    EXPECT_EQ(w.UnitList->model().cellWidth(), hourWidth);
    EXPECT_EQ(w.UnitListHeader->sectionSize(0), hourWidth);
    // The first line of a unit of three hours or more, with a colour the frame is not.
    int line = -1;
    for (int i = 0; i < w.UnitList->count() && line < 0; ++i) {
        // Three hours leave room for inner ticks to the right of the text. Black and white are
        // passed over because the pixel checks below need a fill that differs from the frame and
        // from the empty background.
        const UnitListLine& l = w.UnitList->model().lines()[static_cast<std::size_t>(i)];
        if (l.hours >= 3 && l.background != 0 && l.background != 0xFFFFFF)
            line = i;
    }
    ASSERT_GE(line, 0) << "the example school has such units";
    const UnitListLine& l = w.UnitList->model().lines()[static_cast<std::size_t>(line)];
    const std::size_t unit = static_cast<std::size_t>(w.UnitList->item(line)->data(Qt::UserRole).toULongLong());
    EXPECT_EQ(unit, l.unit);
    EXPECT_EQ(l.text, GetUnitClassPrintName(plan, unit) + " " + GetUnitSubjectPrintName(plan, unit));
    // The line is scrolled into view and the events are handled before its rectangle is read;
    // otherwise the rectangle and the picture could belong to different scroll positions.
    w.UnitList->scrollToItem(w.UnitList->item(line));
    QApplication::processEvents();
    const QRect r = w.UnitList->visualItemRect(w.UnitList->item(line));
    const QImage picture = w.UnitList->viewport()->grab().toImage();
    // The colour number holds red in its lowest byte, then green, then blue: 0x0000FF is red, and
    // 65280, which is 0x00FF00, is green.
    const QColor fill(static_cast<int>(l.background & 0xFF), static_cast<int>((l.background >> 8) & 0xFF),
                      static_cast<int>((l.background >> 16) & 0xFF));
    const int bottom = r.bottom() - 1;
    // With the left edge at 0, an hour width of 20 and 3 hours, the bar ends at 60. The points
    // tested are 50 inside the last hour, 59 on the frame and 70 beyond it; the last tick stands
    // at 40.
    const int barEnd = r.left() + l.hours * hourWidth;
    EXPECT_EQ(picture.pixelColor(barEnd - hourWidth / 2, bottom), fill) << "inside the last hour";
    EXPECT_NE(picture.pixelColor(barEnd - 1, bottom), fill) << "the frame";
    EXPECT_NE(picture.pixelColor(barEnd + hourWidth / 2, bottom), fill) << "right of the bar";
    // The last tick, right of the text: at the top edge, and no deeper than 3 pixels.
    const int tick = r.left() + (l.hours - 1) * hourWidth;
    EXPECT_NE(picture.pixelColor(tick, r.top() + 1), fill) << "the tick before the last hour";
    EXPECT_EQ(picture.pixelColor(tick, bottom), fill) << "a tick is 3 pixels long";
}

TEST_F(TeachingLoadPages, UnitPopupOnAnEmptyLineOnlyRefreshesAndDeletesAWholeLesson)
{
    TDeputatform w(nullptr, plan);
    w.ListModeGroup->button(1)->click();
    w.AlsoAssignedBox->setChecked(true);
    ASSERT_GT(w.UnitList->count(), 0);
    const std::size_t count = plan.EinheitenZahl;

    // A press with line -1 stands for the empty part of the list and leaves the popup without a
    // unit.
    w.PressUnitList(-1);
    {
        QMenu menu;
        w.FillUnitPopup(menu);
        EXPECT_EQ(action(menu, "unt_einheit")->text(), QStringLiteral("???"));
        for (const char* name : {"unt_loeschen", "unt_bearbeiten", "unt_kartei"})
            action(menu, name)->trigger(); // no window opens, nothing is deleted
    }
    EXPECT_EQ(plan.EinheitenZahl, count);

    w.PressUnitList(0);
    // The number is kept because the popup commands below may change what the window remembers.
    const std::size_t unit = w.PopupUnit;
    ASSERT_NE(unit, 0u);
    {
        QMenu menu;
        w.FillUnitPopup(menu);
        EXPECT_EQ(action(menu, "unt_einheit")->text(), w.UnitList->item(0)->text());
        // The answer must be queued before the trigger, since the index card opens inside it; 0
        // closes it without accepting.
        dialogs.answerModal(kIndexCardName, [](void*) { return 0; });
        action(menu, "unt_kartei")->trigger();
    }
    std::size_t ring = 0;
    // Deleting removes the unit and those coupled with it. Units coupled together share a Kopplung
    // other than 0; the test for 0 is needed because uncoupled units would otherwise all match
    // each other. If units 4 and 9 both carry 7, ring is 2; for an uncoupled unit it is 1. The
    // count is taken before the deletion, while the unit still exists.
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u)
        ring += u == unit || (plan.unit(unit)->Kopplung != 0 && plan.unit(u)->Kopplung == plan.unit(unit)->Kopplung);
    // The line is pressed again so that the popup belongs to it when the deletion runs, whatever
    // the index card did in between.
    w.PressUnitList(0);
    {
        QMenu menu;
        w.FillUnitPopup(menu);
        action(menu, "unt_loeschen")->trigger();
    }
    EXPECT_EQ(plan.EinheitenZahl, count - ring);
    EXPECT_TRUE(w.windowTitle().contains(QStringLiteral("           Deputatsverteilung       ")));
    EXPECT_TRUE(w.windowTitle().endsWith(QString::number(w.page().Gesamtstunden()) + QStringLiteral(" Stunden")));
}

// Records the evaluation requests the window sends to the analysis window.
struct AnalysisListener : platform::Form {
    std::vector<std::pair<std::uint32_t, std::int32_t>> received;
    void formMessage(platform::FormMessage& m) override
    {
        // Other form messages are dropped, so back() in the test is the latest evaluation request,
        // as a pair of wparam and lparam.
        if (m.number == MsgUVAnalyse)
            received.emplace_back(m.wparam, m.lparam);
    }
};

TEST_F(TeachingLoadPages, EvaluationsOpenTheAnalysisWindowAndNameTheEvaluation)
{
    // The analysis window is looked up anew at each call by its object name among the top-level
    // widgets, so no pointer is kept to a window that may have been closed.
    auto analysisWindow = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QString::fromLatin1(kTeachingAnalysisWindowName))
                return w;
        return static_cast<QWidget*>(nullptr);
    };
    TDeputatform w(nullptr, plan);
    AnalysisListener listener;
    // The example school names no wish-list file, which the wish evaluation says.
    testing_support::ScriptedDialogs dialogs;
    dialogs.answer(platform::Button::Ok, "Wunschlistendatei");
    ASSERT_TRUE(w.EvaluationsMenu->isEnabled());
    // The order matters. The closing command comes first, while no analysis window exists, and
    // must not open one. The entries after it expect the window to be there, and it stays open
    // from one to the next.
    const struct {
        const char* name;
        std::pair<std::uint32_t, std::int32_t> codes;
        bool opens;
    } items[] = {{"UvAnalyseCloseMP", {1, 255}, false}, {"AlleLWMp", {1, 11}, true}, {"Leiter2MP", {1, 19}, true},
                 {"LKoppMp", {3, 31}, true}};
    for (const auto& item : items) {
        QAction* a = nullptr;
        for (QAction* candidate : w.findChildren<QAction*>())
            if (candidate->objectName() == QString::fromLatin1(item.name))
                a = candidate;
        ASSERT_NE(a, nullptr) << item.name;
        a->trigger();
        ASSERT_FALSE(listener.received.empty()) << item.name;
        EXPECT_EQ(listener.received.back(), item.codes) << item.name;
        EXPECT_EQ(analysisWindow() != nullptr, item.opens) << item.name << ": closing opens no window first";
    }
    // Deleted by hand so that it does not remain among the top-level widgets, where a later search
    // by name would find it. With no window found this deletes null, which does nothing.
    delete analysisWindow();
}


// A school of some 360 classes: their long list takes what the column leaves, and the fields and
// controls below it keep their height in a window of a screen of 1280 x 800.
TEST_F(TeachingLoadPages, ALongClassListSqueezesNoFieldOfTheClassLeaderColumn)
{
    // The current count goes into the name, so each added class gets another number: with 30
    // classes the next is "X30", then "X31". The window is built afterwards and so starts with the
    // long list.
    while (plan.KlassenZahl < 360)
        ASSERT_TRUE(AddClass(plan, "X" + std::to_string(plan.KlassenZahl)));
    TDeputatform w(nullptr, plan);
    w.resize(1280, 760);
    w.show();
    w.Pages->setCurrentIndex(3);
    QApplication::processEvents();
    ClassLeadersPage& page = *w.LeadersPage;
    // The least height is one line of text plus the frame above and below: a line spacing of 16
    // and a frame of 1 need 18 pixels. The trace names the field in a failure, as the three share
    // one check.
    for (QLabel* field : {page.SubjectLabel, page.ClassLabel, page.TeacherLabel}) {
        SCOPED_TRACE(field->objectName().toStdString());
        EXPECT_GE(field->height(), field->fontMetrics().lineSpacing() + 2 * field->frameWidth()) << "one whole line";
    }
    EXPECT_EQ(page.TeacherLabel->text(), QStringLiteral("A l l e"));
    for (QWidget* control : std::initializer_list<QWidget*>{page.AllTeachersButton, page.HideFirstBox}) {
        SCOPED_TRACE(control->objectName().toStdString());
        EXPECT_GE(control->height(), control->minimumSizeHint().height());
    }
}

TEST_F(TeachingLoadPages, TheClassLeaderSetsAreKeptInTheSettingsFromOneWindowToTheNext)
{
    testing_support::TempDir dir;
    tnewinifile ini(dir / "korva.ini");
    // programState() keeps a bare pointer to the local ini object, so the former pointer must be
    // back before this test returns and the object is destroyed.
    tnewinifile* previous = programState().MainIniFile;
    programState().MainIniFile = &ini;
    ASSERT_GE(plan.KlassenZahl, 2u);
    const std::size_t k1 = 1;
    const std::size_t k2 = 2;
    {
        TDeputatform w(nullptr, plan);
        // The sets are written directly, one class and one teacher, without going through the
        // page's controls. Storing is left to the closing of the window.
        ClearSet(distributionServices().K2Klassen);
        IncludeSetMember(k1, distributionServices().K2Klassen);
        ClearSet(w.LeadersPage->model().Teachers);
        IncludeSetMember(1, w.LeadersPage->model().Teachers);
        w.reject(); // closing stores the sets
    }
    EXPECT_FALSE(ini.ReadString("Klassenleiter", "K2_Klassen", "").empty());
    // The shared set is filled completely, so that class 2 can be missing afterwards only if the
    // next window really read the stored set.
    FillSet(distributionServices().K2Klassen);
    {
        TDeputatform w(nullptr, plan);
        EXPECT_TRUE(IsSetMember(k1, distributionServices().K2Klassen));
        EXPECT_FALSE(IsSetMember(k2, distributionServices().K2Klassen));
        EXPECT_TRUE(IsSetMember(1, w.LeadersPage->model().Teachers));
        EXPECT_FALSE(IsSetMember(2, w.LeadersPage->model().Teachers));
        // The grid lists the classes of the set, so the one stored class gives one row. The title
        // likewise counts the one stored teacher.
        EXPECT_EQ(w.LeadersPage->ClassGrid->rowCount(), 1);
        EXPECT_EQ(w.LeadersPage->TeacherGroup->title(),
                  QString::fromLatin1("Lehrkr\xE4" "fte (noch 1 einsetzbar)"));
    }
    programState().MainIniFile = previous;
}

} // namespace

namespace {

TEST_F(TeachingLoadPages, AStoredEmptyClassLeaderSetStaysEmptyAndAMissingKeyKeepsTheStartState)
{
    testing_support::TempDir dir;
    tnewinifile ini(dir / "korva.ini");
    tnewinifile* previous = programState().MainIniFile;
    programState().MainIniFile = &ini;
    {
        // The new ini file has no entries, so this window shows the state used when a key is
        // missing.
        TDeputatform w(nullptr, plan);
        // Nothing stored yet: every subject counts.
        for (std::size_t s = 1; s <= plan.FaecherZahl; ++s)
            EXPECT_TRUE(IsSetMember(s, distributionServices().K2Faecher)) << s;
        // An empty set is a valid choice and must be stored as such. If it were treated like a
        // missing key, the next window would start with every subject again.
        ClearSet(distributionServices().K2Faecher);
        w.reject();
    }
    {
        // The second window reads the same ini file. Here the key exists with an empty set, so no
        // subject may be a member.
        TDeputatform w(nullptr, plan);
        for (std::size_t s = 1; s <= plan.FaecherZahl; ++s)
            EXPECT_FALSE(IsSetMember(s, distributionServices().K2Faecher)) << s;
    }
    programState().MainIniFile = previous;
}

} // namespace
