// The teaching-load window offscreen on the example school: an obligation changed in its dialog
// and the remarks changed in theirs show in the matrix, the status bar and the free hours; the
// teacher data page refuses a value out of range; a unit goes to the list and back to a teacher.

#include "distribution/distribution_services.h"
#include "distribution/qt_class_leaders_page.h"
#include "distribution/qt_teacher_remarks_dialog.h"
#include "distribution/qt_coupling_assistant.h"
#include "distribution/qt_index_card.h"
#include "distribution/qt_obligation_dialog.h"
#include "distribution/qt_index_card.h"
#include "distribution/qt_teaching_load_window.h"
#include "distribution/qt_unit_list_box.h"
#include "distribution/qt_teacher_wishes_page.h"
#include "distribution/teacher_wishes.h"
#include "distribution/qt_teaching_load_grid.h"
#include "distribution/teacher_assignment.h"
#include "distribution/teaching_load_figures.h"

#include "coupled_plan_fixture.h"
#include "planfile/plan_loading.h"
#include "plandata/hour_counts.h"
#include "planviews/qt_week_plan_grid.h"
#include "plandata/entity_texts.h"
#include "plandata/ini_file.h"
#include "plandata/program_settings.h"
#include "plandata/tdaten2.h"
#include "platform/qt_text.h"
#include "plandata/undo_ring.h"

#include "platform/qt_text.h"

#include "planviews/qt_gui_events.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QToolBar>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>

#include "example_school_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace korva;

// Runs the teaching-load window and the dialogs it opens on the example school and compares three
// things: the plan record, the cells and texts on screen, and the ini entries left after closing.
// Mouse presses, drops and menu choices mostly go straight to the window's methods, while dialogs
// are played by callbacks that must be queued before the step that opens them. Matrix rows,
// teachers, units and classes count from 1 with 0 as none, whereas the Qt lists and tables count
// from 0. The wish list and the program settings outlive a window, so the tests that change them
// clear or restore them afterwards.
class TeachingLoadWindow : public distribution_testing::ExampleSchoolTest {
protected:
    // The first matrix row whose teacher is not reducible, so that his target is plain arithmetic.
    int plainRow(TDeputatform& w) const
    {
        // Row 0 of the matrix is the header, so the search starts at 1 and the result 0 can mean
        // that no row fits.
        for (int r = 1; r <= w.page().grid().Zeilenzahl(); ++r)
            if ((plan.teacher(w.page().grid().TeacherOfRow(r))->Flags & kTeacherReducible) == 0)
                return r;
        return 0;
    }
};

// Opening the window, paging through it and closing it leave the plan as it was saved: closing
// the program then asks nothing.
TEST(TeachingLoadWindowOpening, OpeningAndClosingChangesNothingInThePlan)
{
    // A plain test without the fixture: each pass builds its own dialogs, plan and undo ring, so
    // the two schools do not influence each other.
    for (const char* file : {"examples/Lindenpark.BAL", "bench/automatic/Gymnasium-gross.BAL"}) {
        SCOPED_TRACE(file);
        testing_support::ScriptedDialogs dialogs;
        // These replies serve any message or modal window that opens without a queued answer: a
        // message gets the answer that closing it would give, and a modal window is cancelled with
        // 0. Neither can therefore block the run or agree to a change.
        dialogs.otherwise([](const platform::Message& m) { return platform::closeAnswer(m.buttons); },
                          [](const platform::ModalRequest&) { return 0; });
        tdaten2 plan;
        // The school files lie outside the fixtures folder, so the path climbs two levels from it.
        ASSERT_TRUE(ReadPlanFile(plan, std::filesystem::path(testing_support::fixturesDir()) / ".." / ".." / file, nullptr));
        ASSERT_TRUE(CreateUndoRing());
        RecountAllHours(plan); // as the program does after every load
        StoreComputedTargets(plan);
        // The copy is taken after the recount and the storing of the targets. Taken earlier, it
        // would report those computed values as changes made by the window.
        const auto saved = testing_support::CopyOf(plan);
        {
            TDeputatform w(nullptr, plan);
            w.show();
            // Work the window has put off until the event loop runs is done here and after each
            // page change, so a late write to the plan would also be noticed.
            QApplication::processEvents();
            if (auto* pages = w.findChild<QTabWidget*>()) {
                for (int i = 0; i < pages->count(); ++i) {
                    pages->setCurrentIndex(i);
                    QApplication::processEvents();
                }
                pages->setCurrentIndex(0);
            }
            w.close();
        }
        EXPECT_EQ(testing_support::PlanDifferences(*saved, plan), "");
        // The undo data lies outside the plan and would outlast it. It is freed here, at the end
        // of the pass, before the local plan is destroyed and the next pass creates a new ring.
        ClearTeacherAssignmentUndo();
        FreeUndoRing();
    }
}

TEST_F(TeachingLoadWindow, ObligationAndRemarksChangedInTheirDialogsShowOnTheDistributionPage)
{
    TDeputatform w(nullptr, plan);
    ASSERT_GT(w.page().grid().Zeilenzahl(), 0);
    const int row = plainRow(w);
    ASSERT_NE(row, 0);
    const std::size_t teacher = w.page().grid().TeacherOfRow(row);
    // A reference into the plan, so the values read through it later show what the dialogs have
    // written.
    TLehrer& t = *plan.teacher(teacher);
    const int counted = t.Deputatstunden;
    // A new obligation five hours above the counted hours leaves him five hours open.
    const int upz = std::min(50, counted + t.Ermaessigungen + t.Anrechnungen + t.Minderung - t.Mehrung -
                                     t.Arbeitszeitkonto + 5);
    // The formula solves the target for UPZ: reductions, credits and Minderung lower the target,
    // Mehrung and the working-time account raise it. With 20 counted hours, 2 and 1 to subtract
    // and the rest 0, upz is 20 + 2 + 1 + 5 = 28 and the target 25, five above the counted hours.
    // The cap of 50 is the upper limit of the field.
    ASSERT_GT(upz, 0);

    dialogs.answerModal(kObligationWindowName, [&](void* window) {
        auto& d = *static_cast<Tupz_form*>(window);
        d.spin(ObligationField::UPZ)->setValue(upz);
        // Setting the spin box is followed by taking its value over explicitly. The record already
        // holds the new value at the next line, while the dialog is still open, so closing is not
        // what stores it.
        d.TakeSpin(ObligationField::UPZ);
        EXPECT_EQ(t.UPZ, upz);
        // The remarks dialog opened from here stores what the user typed.
        dialogs.answerModal(kTeacherRemarksWindowName, [&](void* inner) {
            // This callback is queued inside the outer one and runs when the remarks button is
            // clicked below, nested in the still open obligation dialog.
            auto& r = *static_cast<TLBemerkform*>(inner);
            r.Remark1Edit->setText(QStringLiteral("Mo frei"));
            r.Remark2Edit->setText(QStringLiteral("Fachbetreuer"));
            r.CloseButton->click();
            return 0;
        });
        d.RemarksButton->click();
        d.CloseButton->click();
        return 0;
    });
    // The call returns after both dialogs have closed, so everything below sees the finished
    // change.
    w.EditObligationOfRow(row);

    EXPECT_EQ(t.Bemerkung, "Mo frei");
    EXPECT_EQ(t.Zusatzinfo, "Fachbetreuer");
    const int target = TeacherTargetHours(plan, teacher);
    EXPECT_EQ(target - counted, 5);
    // The "Soll" column shows the stored and the new computed target.
    const std::string soll = w.page().grid().cell(1, row).Text;
    // The cell shows a pair when the stored and the computed target differ: 23 stored and 25
    // computed give "23/25". If the new target happens to equal the stored one there is no pair to
    // check.
    if (target != t.SollStunden) {
        EXPECT_EQ(soll, std::to_string(t.SollStunden) + "/" + std::to_string(target));
    }
    // The free hours of the caption follow the change.
    EXPECT_EQ(w.TeacherGroup->title().toStdString(),
              "Lehrerauswahl   " + std::to_string(w.page().grid().FreeTeacherHours()) + " freie Lehrerstunden im Gitter");
    EXPECT_NE(w.StatusPanels[1]->text().toStdString().find("UPZ=" + std::to_string(upz)), std::string::npos);

    // Selecting the row shows the remarks in the status bar and above the list.
    w.SelectMatrixRow(row);
    EXPECT_EQ(w.StatusPanels[2]->text(), QStringLiteral("Fachbetreuer"));
    EXPECT_EQ(w.RemarkLabel->text(), QStringLiteral("Mo frei"));
    // The info box follows the radio group.
    w.InfoModeGroup->button(4)->click();
    EXPECT_EQ(w.InfoBox->count(), static_cast<int>(plan.FaecherZahl));
}

TEST_F(TeachingLoadWindow, FreeHoursFollowAnObligationChange)
{
    TDeputatform w(nullptr, plan);
    const int row = plainRow(w);
    const std::size_t teacher = w.page().grid().TeacherOfRow(row);
    TLehrer& t = *plan.teacher(teacher);
    // Open hours of this teacher before and after, the others unchanged.
    auto open = [&] { return std::max(0, TeacherTargetHours(plan, teacher) - static_cast<int>(t.Deputatstunden)); };
    // The sum without this teacher: 40 free hours in all, 5 of them his, leave 35 for the others.
    // His own part is never negative, because a teacher above his target offers no free hours and
    // must not cancel those of a colleague.
    const int others = w.page().grid().FreeTeacherHours() - open();
    dialogs.answerModal(kObligationWindowName, [&](void* window) {
        auto& d = *static_cast<Tupz_form*>(window);
        // The raise is limited to 30, so a teacher who already has a high Mehrung gets a smaller
        // increase than 7.
        d.spin(ObligationField::Mehrung)->setValue(std::min(30, t.Mehrung + 7));
        d.TakeSpin(ObligationField::Mehrung);
        d.CloseButton->click();
        return 0;
    });
    const int openBefore = open();
    w.EditObligationOfRow(row);
    EXPECT_GT(open(), openBefore);
    // With 35 for the others, a teacher who goes from 5 to 12 open hours must bring the sum to 47.
    // This shows both that the sum is recalculated and that no other row changed.
    EXPECT_EQ(w.page().grid().FreeTeacherHours(), others + open());
    EXPECT_EQ(w.TeacherGroup->title().toStdString(), w.page().FreeHoursCaption());
}

TEST_F(TeachingLoadWindow, TeacherDataPageRefusesValuesOutOfRange)
{
    TDeputatform w(nullptr, plan);
    w.Pages->setCurrentIndex(2);
    // Teacher 1 is row 0 of the table; the checks below rely on this offset of one.
    TLehrer& t = *plan.teacher(1);
    const int upz = t.UPZ;
    dialogs.answer(platform::Button::Ok, "erlaubten Bereichs");
    // Column 4 holds the UPZ. The refusal is reported by a message and a false result, the record
    // keeps its value, the cursor returns to the cell and the cell shows the old number again.
    EXPECT_FALSE(w.CommitTeacherData(1, 4, QStringLiteral("300")));
    EXPECT_EQ(t.UPZ, upz); // not 45
    ASSERT_FALSE(dialogs.messages().empty());
    EXPECT_NE(dialogs.messages().back().text.find("au\xDF" "erhalb des erlaubten Bereichs 0 bis 50"), std::string::npos);
    EXPECT_EQ(w.TeacherData->currentRow(), 0);
    EXPECT_EQ(w.TeacherData->currentColumn(), 4);
    EXPECT_EQ(w.TeacherData->item(0, 4)->text(), QString::number(upz));

    // Typed into the cell, an accepted value goes into the record and the row is rewritten.
    w.TeacherData->item(0, 4)->setText(QStringLiteral("24"));
    // Setting the item's text is enough to commit it, as with a value typed by the user. 24 lies
    // within 0 to 50, so no message is expected.
    EXPECT_EQ(t.UPZ, 24);
    // Column 14 shows the computed target, which depends on the UPZ. It would be out of date if
    // just the edited cell were rewritten.
    EXPECT_EQ(w.TeacherData->item(0, 14)->text(), QString::number(TeacherTargetHours(plan, 1)));
    // The remarks dialog refuses a value that is no number and stays on the teacher.
    dialogs.answerModal(kTeacherRemarksWindowName, [&](void* window) {
        auto& r = *static_cast<TLBemerkform*>(window);
        r.KeyGrid->item(0, 2)->setText(QStringLiteral("zw\u00F6lf"));
        // The answer is queued within the callback, directly before the click on the next-teacher
        // button that checks the key values.
        dialogs.answer(platform::Button::Ok, "Ung\xFCltige Werteingabe");
        r.NextButton->click();
        // The refusal blocks the step to the next teacher, so the user is still on the record that
        // holds the error. The invalid text is cleared from the cell.
        EXPECT_EQ(r.model().Teacher(), 1u);
        EXPECT_EQ(r.KeyGrid->item(0, 2)->text(), QString());
        r.CloseButton->click();
        return 0;
    });
    ShowTeacherRemarks(nullptr, plan, 1);
    // The record is read after the dialog has closed, to make sure that the refused word was not
    // turned into some number on closing either.
    EXPECT_EQ(plan.teacher(1)->Infos[1].Wert, -100001);
}

TEST_F(TeachingLoadWindow, AUnitGoesToTheListAndBackToATeacher)
{
    TDeputatform w(nullptr, plan);
    // With the box off, units that have a teacher stay out of the list, so the unit appears there
    // because it was taken off its teacher.
    w.AlsoAssignedBox->setChecked(false);
    const int row = 1;
    const auto& units = w.page().grid().RowUnits(row);
    ASSERT_FALSE(units.empty());
    std::size_t unit = 0;
    // A unit whose assignment is fixed is passed over, as the test needs one that can be moved.
    // The second condition keeps the first match.
    for (std::uint16_t u : units)
        if (!IsTeacherAssignmentFixed(plan, u) && unit == 0)
            unit = u;
    ASSERT_NE(unit, 0u);
    // The teacher is remembered before the drop, to be compared with the owner after the way back.
    const std::size_t teacher = w.page().grid().TeacherOfRow(row);
    ASSERT_TRUE(w.DropOnUnitList(unit)) << dialogs.transcript();
    // Back in the filtered list ("Fächer-, Klassenfilter").
    w.ListModeGroup->button(1)->click();
    // The line is matched by class and subject and not by the unit number, so a list line that
    // stands for another unit of the same lesson is accepted as well. The number found is the one
    // dropped back.
    std::size_t listed = 0;
    for (int i = 0; i < w.UnitList->count(); ++i) {
        const std::size_t u = static_cast<std::size_t>(w.UnitList->item(i)->data(Qt::UserRole).toULongLong());
        if (plan.unit(u)->Klasse == plan.unit(unit)->Klasse && plan.unit(u)->Fach == plan.unit(unit)->Fach)
            listed = u;
    }
    ASSERT_NE(listed, 0u);
    EXPECT_NE(w.ListTotalLabel->text().indexOf(QStringLiteral("LStd. in Liste")), -1);
    // Dropping on the row of the former teacher restores him as owner. The transcript is printed
    // on failure because a refusal is explained in a message.
    EXPECT_TRUE(w.DropOnMatrix(listed, row, false)) << dialogs.transcript();
    EXPECT_EQ(plan.unit(listed)->Lehrer, teacher);
}

// The unit list's popup opens the coupling assistant on the unit under the mouse; over an empty
// part of the list it names no unit and only refreshes.
TEST_F(TeachingLoadWindow, TheUnitListPopupEditsTheUnitsCouplingInTheAssistant)
{
    TDeputatform w(nullptr, plan);
    // A fixed size and a shown window give the list lines real positions, which the popup needs to
    // find the unit under a point.
    w.resize(1000, 700);
    w.show();
    // A unit taken off its teacher stands in the list of open units.
    w.AlsoAssignedBox->setChecked(false);
    // Units are taken off the first teacher until the list is no longer empty; one open unit is
    // enough for the popup.
    for (std::uint16_t u : w.page().grid().RowUnits(1))
        if (!IsTeacherAssignmentFixed(plan, u) && w.UnitList->count() == 0)
            w.DropOnUnitList(u);
    w.ListModeGroup->button(1)->click();
    ASSERT_GT(w.UnitList->count(), 0);
    const std::size_t listed = static_cast<std::size_t>(w.UnitList->item(0)->data(Qt::UserRole).toULongLong());
    ASSERT_NE(listed, 0u);
    // The point is in the coordinates of the list's viewport, as visualItemRect returns them and
    // itemAt expects them.
    const QPoint onFirst = w.UnitList->visualItemRect(w.UnitList->item(0)).center();
    std::vector<QString> captions;
    // Stands in for the user in front of the open menu: it notes the captions for later checks and
    // returns the command to run. Returning null means that the menu was left without a choice.
    // The captions are cleared first, so they belong to the latest menu.
    const auto pick = [&captions](QMenu& menu) -> QAction* {
        captions.clear();
        QAction* assistant = nullptr;
        for (QAction* a : menu.actions()) {
            captions.push_back(a->text());
            if (a->text() == QStringLiteral("Unterricht mit Kopplungsassistent bearbeiten"))
                assistant = a;
        }
        return assistant;
    };
    dialogs.answerModal(kCouplingAssistantName, [&](void* window) {
        auto& assistant = *static_cast<TVSplitForm*>(window);
        // The assistant must open in the mode that edits an existing coupling and start from the
        // unit under the mouse; both are set before the callback runs.
        EXPECT_EQ(assistant.logic().mode(), AssistantMode::EditCoupling);
        EXPECT_EQ(assistant.logic().startUnit(), listed);
        return 0;
    });
    // The return value names the unit the popup was opened on, which is how the test recognises
    // the right line.
    EXPECT_EQ(w.UnitListPopup(onFirst, pick), listed);
    ASSERT_FALSE(captions.empty());
    EXPECT_EQ(captions[0], w.UnitList->item(0)->text());
    EXPECT_EQ(dialogs.pending(), 0u);

    // "Parameter des Unterrichts ändern": the whole index card of the unit.
    int cardMode = 0;
    std::size_t cardTeacher = 0, cardClass = 0;
    dialogs.answerModal(kIndexCardName, [&](void* card) {
        auto& c = *static_cast<TVParameter*>(card);
        cardMode = c.logic().mode();
        // The card works on its own copy of the plan, so the unit shown is looked up there and not
        // in the real plan.
        cardTeacher = c.logic().copy()->unit(c.logic().shown())->Lehrer;
        cardClass = c.logic().copy()->unit(c.logic().shown())->Klasse;
        return 0;
    });
    const std::size_t carded = w.UnitListPopup(onFirst, [](QMenu& menu) -> QAction* {
        for (QAction* a : menu.actions())
            if (a->text() == QString::fromUtf8("Parameter des Unterrichts \u00E4ndern"))
                return a;
        return nullptr;
    });
    // The comparison uses the number returned by this call and not the earlier one, since the
    // assistant ran in between and the first line may now hold another unit.
    ASSERT_NE(carded, 0u);
    EXPECT_EQ(cardMode, 1);
    EXPECT_EQ(cardTeacher, plan.unit(carded)->Lehrer);
    EXPECT_EQ(cardClass, plan.unit(carded)->Klasse);
    EXPECT_EQ(dialogs.pending(), 0u);

    // A point just above the lower edge of the viewport. If the list is long enough to reach it
    // there is no empty part to click, and the block below is skipped.
    const QPoint belowAll(5, w.UnitList->viewport()->height() - 2);
    if (!w.UnitList->itemAt(belowAll)) {
        EXPECT_EQ(w.UnitListPopup(belowAll, pick), 0u);
        EXPECT_EQ(captions[0], QStringLiteral("???"));
        // The two modal windows are the assistant and the index card from above. A third would
        // mean that the popup had opened something without a unit.
        EXPECT_EQ(dialogs.modals().size(), 2u) << "no assistant without a unit";
    }
}

} // namespace

namespace {

// Compares the whole caption and returns null if no button carries it. Buttons at any depth are
// found, so the page they sit on does not matter.
QPushButton* buttonCaptioned(QWidget& w, const QString& caption)
{
    for (QPushButton* b : w.findChildren<QPushButton*>())
        if (b->text() == caption)
            return b;
    return nullptr;
}

TEST_F(TeachingLoadWindow, GroupCommandsAndTheCurrentTeacherListMode)
{
    TDeputatform w(nullptr, plan);
    w.Pages->setCurrentIndex(2);
    // The record is changed behind the window's back, so the table is still out of date here. The
    // click must therefore rewrite the row, including the "r" in column 2, and not just the plan.
    plan.teacher(1)->Flags |= kTeacherReducible;
    // 27 differs from the 28 of the command, so the check cannot pass without the click having
    // worked.
    plan.teacher(1)->UPZ = 27;
    QPushButton* set28 = buttonCaptioned(w, QStringLiteral("Reduzierte UPZ auf 28 setzen"));
    ASSERT_NE(set28, nullptr);
    set28->click();
    EXPECT_EQ(plan.teacher(1)->UPZ, 28); // what the caption says
    EXPECT_EQ(w.TeacherData->item(0, 4)->text(), QStringLiteral("28"));
    EXPECT_EQ(w.TeacherData->item(0, 2)->text(), QStringLiteral("r"));
    QPushButton* set24 = buttonCaptioned(w, QStringLiteral("Alle UPZ's auf 24 setzen"));
    ASSERT_NE(set24, nullptr);
    // This command applies to every teacher, reducible or not, so the 28 set just before is
    // overwritten as well.
    set24->click();
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t)
        EXPECT_EQ(plan.teacher(t)->UPZ, 24) << t;

    // Following the current teacher needs a row chosen in the matrix.
    w.Pages->setCurrentIndex(0);
    // Row 0 means that no teacher is chosen in the matrix, the case that leads to the message.
    w.page().CurrentRow = 0;
    w.ListModeGroup->button(1)->click();
    dialogs.answer(platform::Button::Ok, "Zuerst einen Lehrer in der Matrix");
    // The message is a hint and not a refusal: the list mode changes to 2 although there is no
    // current teacher yet.
    w.ListModeGroup->button(2)->click();
    EXPECT_EQ(w.page().Listenmodus, 2);
}

TEST_F(TeachingLoadWindow, PartTimeAndReducibleTogetherAreReportedButKept)
{
    // The flags are assigned and not added to, so exactly one is set and the final comparison can
    // ask for the whole value.
    plan.teacher(1)->Flags = kTeacherReducible;
    // The dialog is built directly and not run as a modal window; its boxes work without being
    // shown.
    Tupz_form d(nullptr, plan, 1);
    dialogs.answer(platform::Button::Ok, "Die UPZ einer TZ-Kraft ist nicht reduzierbar");
    // Checking the second box while the first is set triggers the message, but neither box is
    // reset. The contradiction is reported and left for the user to settle.
    d.PartTimeBox->setChecked(true);
    EXPECT_TRUE(d.model().Reducible() && d.model().PartTime());
    // isVisibleTo(&d) tells whether the line would be visible if the dialog were, which works
    // although the dialog itself is not shown. The line appears while both flags are set and goes
    // when one is cleared.
    EXPECT_TRUE(d.IndividualLine->isVisibleTo(&d));
    d.ReducibleBox->setChecked(false);
    EXPECT_FALSE(d.IndividualLine->isVisibleTo(&d));
    // Each click has gone through to the record: the reducible flag is gone and the part-time flag
    // remains.
    EXPECT_EQ(plan.teacher(1)->Flags, kTeacherPartTime);
}

} // namespace

namespace {

// Finds an action anywhere below the widget by its complete text, so menu and toolbar actions are
// reached alike; the result is null if none matches.
QAction* findAction(QWidget& w, const QString& text)
{
    for (QAction* a : w.findChildren<QAction*>())
        if (a->text() == text)
            return a;
    return nullptr;
}

TEST_F(TeachingLoadWindow, AuxiliaryFilesAreReadIntoThePlanAndReadErrorsReported)
{
    TDeputatform w(nullptr, plan);
    testing_support::TempDir dir;
    const std::string subject = plan.subject(1)->Kuerzel.str();
    // The stream is a temporary and is closed at the end of this statement, so the file is
    // complete before the program reads it. Binary mode keeps the line end exactly as written.
    // 65280 is 255 * 256, a full second byte with the others 0.
    std::ofstream(dir / "farben.txt", std::ios::binary) << subject << ",65280\r\n";
    // The file name is captured by value because the callback runs when the command is triggered,
    // after pick has returned.
    auto pick = [&](const std::filesystem::path& file) {
        dialogs.answerModal(kTeachingLoadAuxFileDialogName, [file](void* d) {
            static_cast<QFileDialog*>(d)->selectFile(QString::fromStdString(file.string()));
            return static_cast<int>(QDialog::Accepted);
        });
    };
    QAction* colours = findAction(w, QStringLiteral("F\u00E4cherfarben nachladen"));
    QAction* classes = findAction(w, QStringLiteral("Klasseninformationen nachladen"));
    ASSERT_TRUE(colours && classes);
    EXPECT_TRUE(colours->isEnabled());
    QAction* statistics = findAction(w, QStringLiteral("F\u00E4cherstatistik"));
    ASSERT_TRUE(statistics && statistics->isEnabled());
    // The statistics go into the info box with one line per subject and need no file.
    statistics->trigger();
    ASSERT_EQ(w.InfoBox->count(), static_cast<int>(plan.FaecherZahl));
    EXPECT_TRUE(w.InfoBox->item(0)->text().contains(QStringLiteral(" E=")));
    pick(dir / "farben.txt");
    colours->trigger();
    EXPECT_EQ(plan.subject(1)->Farbe, 65280u);

    // The chosen file does not exist, so reading fails after a normal choice in the dialog. This
    // failure must be reported, while cancelling the dialog would be a different case.
    pick(dir / "fehlt.txt");
    dialogs.answer(platform::Button::Ok, "Klasseninfodatei");
    classes->trigger();
    ASSERT_FALSE(dialogs.messages().empty());
    EXPECT_EQ(dialogs.messages().back().text, "Die Klasseninfodatei wurde nicht geladen");
    EXPECT_EQ(dialogs.pending(), 0u);
}

TEST_F(TeachingLoadWindow, ExcelWritesTheMatrixWhereTheUserChooses)
{
    TDeputatform w(nullptr, plan);
    testing_support::TempDir dir;
    const auto file = dir / "Verteilung.xlsx";
    // The action is looked up by its object name, unlike the menu commands that are found by text.
    QAction* excel = nullptr;
    for (QAction* a : w.findChildren<QAction*>())
        if (a->objectName() == QStringLiteral("excelbutton"))
            excel = a;
    ASSERT_TRUE(excel);
    EXPECT_TRUE(excel->isEnabled());
    dialogs.answerModal(kTeachingLoadExcelDialogName, [file](void* d) {
        auto* chooser = static_cast<QFileDialog*>(d);
        // Writing a workbook needs a dialog for saving; one for opening would refuse a name that
        // does not exist yet.
        EXPECT_EQ(chooser->acceptMode(), QFileDialog::AcceptSave);
        chooser->selectFile(QString::fromStdString(file.string()));
        return static_cast<int>(QDialog::Accepted);
    });
    excel->trigger();
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_GT(std::filesystem::file_size(file), 0u);

    // The teacher data page writes its table; a page without a workbook form asks nothing.
    const auto data = dir / "UPZ.xlsx";
    // The same action writes what belongs to the current page, so changing the page is enough to
    // get the teacher table instead of the matrix.
    w.Pages->setCurrentIndex(2);
    dialogs.answerModal(kTeachingLoadExcelDialogName, [data](void* d) {
        static_cast<QFileDialog*>(d)->selectFile(QString::fromStdString(data.string()));
        return static_cast<int>(QDialog::Accepted);
    });
    excel->trigger();
    EXPECT_TRUE(std::filesystem::exists(data));
    // No answer is queued for this trigger, because the page has no workbook form and the file
    // dialog should not open.
    w.Pages->setCurrentIndex(3);
    excel->trigger();
    EXPECT_EQ(dialogs.pending(), 0u);
}

} // namespace

namespace {

TEST_F(TeachingLoadWindow, WishPageTakesTypedLinesAndReportsAnInvalidLevel)
{
    // The wish list is kept outside the window, so entries of an earlier test would spoil the
    // count below. It is cleared again at the end for the same reason.
    ClearWishList();
    TDeputatform w(nullptr, plan);
    EXPECT_TRUE(w.Pages->isTabEnabled(1));
    w.Pages->setCurrentIndex(1);
    TeacherWishesPage& page = *w.WishesPage;
    const std::string teacher = plan.teacher(1)->Kuerzel.str();
    const std::string klasse = plan.schoolClass(1)->Kuerzel.str();
    const std::string good = "#K,2," + teacher + ",*," + klasse;
    // The "x" stands where a year is expected, which makes this line invalid; the valid line uses
    // a class of the school there.
    const std::string bad = "#J,1," + teacher + ",*,x,-";
    // The blank line between the two is passed over: it becomes no wish and gives no message.
    page.TypedLines->setPlainText(QString::fromStdString(good + "\n\n" + bad));
    dialogs.answer(platform::Button::Ok, "Jahrgangsstufe");
    page.AddTypedLines();
    ASSERT_FALSE(dialogs.messages().empty());
    // The message quotes the refused line in full, followed by the reason, so the user can find it
    // among several typed ones.
    EXPECT_EQ(dialogs.messages().back().text, "Fehlerhafte Wunscheingabe " + bad + "\r\n\r\n\r\nFalsche Jahrgangsstufe");
    EXPECT_EQ(page.TypedLines->toPlainText().toStdString(), bad) << "the refused line stays";
    ASSERT_EQ(page.WishList->count(), 1);
    EXPECT_EQ(page.WishList->item(0)->text().toStdString(), good);

    // A clicked line is edited; an edit with errors changes nothing, deleting empties the list.
    emit page.WishList->itemClicked(page.WishList->item(0));
    // The list row is 0 but wishes count from 1, so the first line is wish 1. This matches the
    // index used in Wunschliste below.
    EXPECT_EQ(page.SelectedWish, 1);
    // The level 7 replaces the 2 of the stored line and is refused as a wish value.
    page.WishEdit->setText(QString::fromStdString("#K,7," + teacher + ",*," + klasse));
    dialogs.answer(platform::Button::Ok, "Wunschwert");
    page.ApplyEditedLine();
    // The stored line is compared in full, to show that a refused edit leaves no part of itself
    // behind.
    EXPECT_EQ(distributionServices().Wunschliste[1].Zeile, good);
    page.DeleteSelected();
    EXPECT_EQ(page.WishList->count(), 0);
    EXPECT_EQ(dialogs.pending(), 0u);
    ClearWishList();
}

} // namespace

namespace {

// The first matrix cell that holds a unit placed in the timetable.
bool findPlacedBlock(TDeputatform& w, const tdaten2& plan, int& col, int& row)
{
    // Searches row by row and hands the cell back through col and row, which are the loop
    // variables themselves. They hold a block just when the result is true; after false they point
    // past the end. Cells without a unit yield 0 and must be tested before the plan is asked, and
    // a unit counts when at least one of its hours is placed.
    const TDepuGridModel& grid = w.page().grid();
    for (row = 1; row <= grid.Zeilenzahl(); ++row)
        for (col = kDepuFirstHourColumn; col < grid.ColCount(); ++col)
            if (const std::size_t u = grid.UnitAtCell(col, row); u != 0 && plan.unit(u)->Verplant > 0)
                return true;
    return false;
}

TEST_F(TeachingLoadWindow, AClickedBlockShowsItsClassAndTeacherAndMarksTheFreeTeachers)
{
    TDeputatform w(nullptr, plan);
    int col = 0, row = 0;
    ASSERT_TRUE(findPlacedBlock(w, plan, col, row));
    const std::size_t unit = w.page().grid().UnitAtCell(col, row);
    const std::size_t teacher = w.page().grid().TeacherOfRow(row);
    // The release handler is called directly with the column first, which is the order of the grid
    // and the reverse of the Qt tables used elsewhere.
    w.Matrix->onRelease(col, row);

    // The header cell above the clicked column is highlighted. One other column is checked as a
    // sample: 5, or 6 if the click was in 5.
    EXPECT_EQ(w.page().grid().cell(col, 0).Farbe, colors::Aqua);
    EXPECT_EQ(w.page().grid().cell(col == 5 ? 6 : 5, 0).Farbe, colors::ButtonFace);
    // The two plan views show the class and the teacher of the unit, and both mark this unit as
    // their current one.
    EXPECT_EQ(w.ClassPlan->KLR(), plan.unit(unit)->Klasse);
    EXPECT_EQ(w.TeacherPlan->KLR(), teacher);
    EXPECT_EQ(w.ClassPlan->Getvakt(), static_cast<std::int32_t>(unit));
    EXPECT_EQ(w.TeacherPlan->Getvakt(), static_cast<std::int32_t>(unit));
    // The unit's own teacher teaches at its slots and is never marked free for it.
    const QString label = w.FreeTeachersLabel->text();
    ASSERT_TRUE(label.startsWith(QStringLiteral("Mgl:")));
    // The first four characters "Mgl:" are cut off and the rest is split at the slashes:
    // "Mgl:AB/CD/" gives AB and CD. Empty parts are skipped, so a slash at the end or an empty
    // list adds no name.
    const QStringList names = label.mid(4).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    EXPECT_FALSE(names.contains(platform::toQString(plan.teacher(teacher)->Kuerzel.str())));
    EXPECT_EQ(w.page().grid().cell(0, row).Farbe, colors::ButtonFace);
    int yellow = 0;
    for (int r = 1; r <= w.page().grid().Zeilenzahl(); ++r)
        yellow += w.page().grid().cell(0, r).Farbe == colors::Yellow ? 1 : 0;
    // Label and matrix report the same result in two ways, so the number of yellow rows must equal
    // the number of names.
    EXPECT_EQ(yellow, static_cast<int>(names.size()));

    // Without timetable information nobody is marked and the views stay where they were.
    w.PlanInfoBox->setChecked(false);
    // The same cell is released again. The old yellow marks must go, not merely fail to be
    // renewed.
    w.Matrix->onRelease(col, row);
    EXPECT_EQ(w.FreeTeachersLabel->text(), QStringLiteral("Mgl:"));
    for (int r = 1; r <= w.page().grid().Zeilenzahl(); ++r)
        EXPECT_NE(w.page().grid().cell(0, r).Farbe, colors::Yellow);
}

TEST_F(TeachingLoadWindow, PanelSizesAreReadAndWrittenBackAndTheHiddenRightPanelKeepsItsWidth)
{
    testing_support::TempDir dir;
    tnewinifile ini(dir / "korva.ini");
    tnewinifile* previous = programState().MainIniFile;
    // The window reads its sizes from this file on opening and writes them on closing. The pointer
    // is put back at the end, because the local file object does not outlive the test.
    programState().MainIniFile = &ini;
    ini.WriteInteger("Deputatsfenster", "Pa3_h", 250);
    ini.WriteInteger("Deputatsfenster", "LListeWunsch", 190);
    {
        TDeputatform w(nullptr, plan);
        EXPECT_EQ(w.Layout.Pa3_h, 250);
        EXPECT_EQ(w.Layout.LListeWunsch, 190);
        // No width was written for this key, so 150 is the value used when the entry is missing.
        EXPECT_EQ(w.Layout.Pa2_w, 150);
        EXPECT_GE(w.LeadersPage->SidePanel()->minimumWidth(), 200);
        w.show();
        w.Pages->setCurrentIndex(1); // the right-hand panel belongs to the distribution page
        w.reject();
    }
    // The right-hand panel was hidden when the window closed, so it had no width of its own to
    // store. The key must stay absent, which the default of -1 shows, because a width of 0 would
    // come back as a vanished panel next time.
    EXPECT_EQ(ini.ReadInteger("Deputatsfenster", "Pa2_w", -1), -1);
    EXPECT_GT(ini.ReadInteger("Deputatsfenster", "LListeWunsch", 0), 0);
    EXPECT_GT(ini.ReadInteger("Deputatsfenster", "Breite6", 0), 0);
    EXPECT_GT(ini.ReadInteger("Deputatsfenster", "Pl0_h", 0), 0);
    {
        // The second window closes on its first page with the panel visible, and now its width is
        // written.
        TDeputatform w(nullptr, plan);
        w.show();
        w.reject();
    }
    EXPECT_GT(ini.ReadInteger("Deputatsfenster", "Pa2_w", -1), 0);
    programState().MainIniFile = previous;
}

// Adds to the window fixture what the wish tests share: an empty wish list, the short names used
// to build wish lines and a temporary folder. The wish file setting is saved and put back, since
// loading a list changes it.
class WishPageWindow : public TeachingLoadWindow {
protected:
    void SetUp() override
    {
        // The base has to be set up first, because the names below are read from its plan.
        TeachingLoadWindow::SetUp();
        savedWishFile = programState().Settings.Wunschdatei;
        ClearWishList();
        teacher = plan.teacher(1)->Kuerzel.str();
        other = plan.teacher(2)->Kuerzel.str();
        klasse = plan.schoolClass(1)->Kuerzel.str();
    }
    void TearDown() override
    {
        programState().Settings.Wunschdatei = savedWishFile;
        ClearWishList();
        // The base comes last, in the reverse of the order in SetUp.
        TeachingLoadWindow::TearDown();
    }
    void pick(const char* dialog, const std::filesystem::path& file)
    {
        // The answer waits until the named file dialog opens; the path is held by value for that
        // time.
        dialogs.answerModal(dialog, [file](void* d) {
            static_cast<QFileDialog*>(d)->selectFile(QString::fromStdString(file.string()));
            return static_cast<int>(QDialog::Accepted);
        });
    }
    std::vector<std::string> shown(TeacherWishesPage& page) const
    {
        // Returns the visible lines from top to bottom, so a test can compare content and order in
        // one step.
        std::vector<std::string> out;
        for (int i = 0; i < page.WishList->count(); ++i)
            out.push_back(platform::fromQString(page.WishList->item(i)->text()));
        return out;
    }
    std::string savedWishFile, teacher, other, klasse;
    testing_support::TempDir dir;
};

TEST_F(WishPageWindow, TheWishFileIsLoadedFilteredByTeacherSavedAndAPopupLineDeleted)
{
    const std::string a = "#K,2," + teacher + ",*," + klasse;
    const std::string b = "#K,-1," + other + ",*," + klasse;
    const std::string bad = "#J,1," + teacher + ",*,x,-";
    const auto file = dir / "wuensche.txt";
    // The third line is invalid on purpose. Lines end with CR and LF, the form in which the list
    // is also expected when saved.
    testing_support::writeFile(file, a + "\r\n" + b + "\r\n" + bad + "\r\n");

    // The file of the settings is read when the window opens, without messages.
    programState().Settings.Wunschdatei = file.string();
    TDeputatform w(nullptr, plan);
    TeacherWishesPage& page = *w.WishesPage;
    // The invalid line counts too: loading keeps what the file holds, unlike typed lines, which
    // are refused.
    EXPECT_EQ(WunschZahl(), 3u);
    EXPECT_EQ(w.StatusPanels[0]->text().toStdString(), file.string() + "  3 Eintr\xC3\xA4ge");

    // Loading through the button reports the invalid line and makes the file the setting.
    const auto other_file = dir / "andere.txt";
    // The valid line a occurs twice, at the start and at the end. Both are kept, which makes 4
    // entries and prepares the deletion of a duplicate below.
    testing_support::writeFile(other_file, a + "\r\n" + b + "\r\n" + bad + "\r\n" + a + "\r\n");
    pick(kWishListLoadDialogName, other_file);
    dialogs.answer(platform::Button::Ok, "Folgende Wunscheintr\xE4ge sind nicht korrekt");
    page.LoadWishList();
    // The loaded file becomes the setting, so it is the one named in the status bar and read at
    // the next opening.
    EXPECT_EQ(programState().Settings.Wunschdatei, other_file.string());
    EXPECT_EQ(WunschZahl(), 4u);
    EXPECT_EQ(w.StatusPanels[0]->text().toStdString(), other_file.string() + "  4 Eintr\xC3\xA4ge");

    // A click on a teacher shows only his wishes and makes him the input teacher.
    w.Pages->setCurrentIndex(1);
    ASSERT_EQ(page.TeacherList->count(), static_cast<int>(plan.LehrerZahl));
    // Row 1 of the list is teacher 2, and the selection below uses the same offset.
    EXPECT_EQ(page.TeacherList->item(1)->text().toStdString(), GetTeacherFullName(plan, 2));
    page.TeacherList->setCurrentRow(1);
    // Of the four lines one names teacher 2. The invalid line names teacher 1 and is filtered out
    // with the rest of his.
    EXPECT_EQ(shown(page), std::vector<std::string>{b});
    EXPECT_EQ(page.DisplayKindGroup->checkedId(), 1);
    // The choice also replaces the teachers for new wishes: teacher 2 is in the set and teacher 1
    // is not.
    EXPECT_TRUE(IsSetMember(2, page.Input.teachers));
    EXPECT_FALSE(IsSetMember(1, page.Input.teachers));

    // Saving writes only the shown lines; the list in memory keeps all of them.
    const auto saved = dir / "gespeichert.txt";
    // Saving a filtered list would lose the hidden lines in the file, so the page asks first. The
    // answers must be queued for both steps, the question and then the file dialog.
    dialogs.answer(platform::Button::Yes, "Fortfahren?");
    pick(kWishListSaveDialogName, saved);
    page.SaveWishList();
    EXPECT_EQ(testing_support::readFile(saved), b + "\r\n");
    EXPECT_EQ(WunschZahl(), 4u);
    // Cancelling the question writes nothing.
    std::filesystem::remove(saved);
    // No file dialog is queued here, because after cancelling the page must not ask for a name.
    // The file was removed before, so its absence shows that nothing was written.
    dialogs.answer(platform::Button::Cancel, "Fortfahren?");
    page.SaveWishList();
    EXPECT_FALSE(std::filesystem::exists(saved));

    // "Alles" shows every wish again; the popup deletes the first of two equal lines.
    page.DisplayKindGroup->button(0)->click();
    std::vector<std::string> all = shown(page);
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0], a);
    EXPECT_EQ(all[1], b);
    EXPECT_EQ(all[3], a);
    // The last line is chosen, which has the same text as the first.
    page.WishList->setCurrentRow(3);
    QMenu menu;
    page.FillWishPopup(menu);
    ASSERT_EQ(menu.actions().size(), 1);
    EXPECT_EQ(platform::fromQString(menu.actions()[0]->text()), a + " l\xF6schen");
    menu.actions()[0]->trigger();
    // The deletion goes by text and meets the first match: a, b, bad, a becomes b, bad, a. The
    // first line is therefore b although the last one was chosen.
    all = shown(page);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0], b);
    EXPECT_EQ(all[2], a);
    EXPECT_EQ(dialogs.pending(), 0u);
}

TEST_F(WishPageWindow, TheControlsSitOnTheInnerTabForEnteringWishes)
{
    TDeputatform w(nullptr, plan);
    TeacherWishesPage& page = *w.WishesPage;
    // A further inner tab would change which widget index 0 stands for, so the number is fixed
    // before the tab is used.
    ASSERT_EQ(page.InputTabs->count(), 1);
    EXPECT_EQ(page.InputTabs->tabText(0), QStringLiteral("Lehrerw\u00FCnsche eingeben"));
    QWidget* tab = page.InputTabs->widget(0);
    // Ancestry is checked and not visibility, so the test does not need to show the window.
    // Controls nested in splitters or groups count as well.
    for (QWidget* control : std::initializer_list<QWidget*>{page.TeacherList, page.WishList, page.ClassesGroup,
                                                           page.TypedLines, page.VerticalSplitter})
        EXPECT_TRUE(tab->isAncestorOf(control)) << control->metaObject()->className();
}

TEST_F(WishPageWindow, TheYearKindsRenameTheClassGroupAndEnableTheSchoolType)
{
    TDeputatform w(nullptr, plan);
    TeacherWishesPage& page = *w.WishesPage;
    // One row of the table: the kind's button number, the title expected for the class group and
    // whether the school type can be chosen.
    struct Case {
        int kind;
        const char* title;
        bool schoolType;
    };
    // The order switches back and forth between the two titles, so each click has to change the
    // title and the school type box and no case passes on the state left by the one before.
    for (const Case& c : {Case{1, "Jahrg.stufen", true}, Case{2, "Klassen", false}, Case{3, "Jahrg.stufen", true},
                          Case{0, "Klassen", false}}) {
        page.KindGroup->button(c.kind)->click();
        EXPECT_EQ(page.ClassesGroup->title().toStdString(), c.title) << c.kind;
        EXPECT_EQ(page.SchoolTypeBox->isEnabled(), c.schoolType) << c.kind;
    }
}

} // namespace

namespace {

TEST_F(TeachingLoadWindow, TheMatrixPopupOpensTheIndexCardOfTheBlockOnly)
{
    TDeputatform w(nullptr, plan);
    int col = 0, row = 0;
    ASSERT_TRUE(findPlacedBlock(w, plan, col, row));
    // Kept to show that opening the card and leaving it without accepting changes no rows of the
    // matrix.
    const int rows = w.page().grid().Zeilenzahl();
    // A figure column holds no unit: nothing opens.
    w.Matrix->CurrentCol = 2;
    // The row is one that does hold a block, so it is the column alone that decides that nothing
    // opens.
    w.Matrix->CurrentRow = row;
    w.EditCurrentUnitParameters();
    EXPECT_TRUE(dialogs.modals().empty());
    w.Matrix->CurrentCol = col;
    dialogs.answerModal(kIndexCardName, [](void*) { return 0; });
    w.EditCurrentUnitParameters();
    // The list holds a single name, so the first call really opened nothing and the second opened
    // the index card once.
    EXPECT_EQ(dialogs.modals(), std::vector<std::string>{kIndexCardName});
    EXPECT_EQ(w.page().grid().Zeilenzahl(), rows);
}

// The plan views follow every press on a list line, the line current already included.
TEST_F(TeachingLoadWindow, PressingTheSameListLineAgainShowsItsUnitAgain)
{
    TDeputatform w(nullptr, plan);
    w.show();
    w.AlsoAssignedBox->setChecked(true);
    w.ListModeGroup->button(1)->click();
    ASSERT_GT(w.UnitList->count(), 0);
    const std::size_t unit = static_cast<std::size_t>(w.UnitList->item(0)->data(Qt::UserRole).toULongLong());
    // The class to be seen in the view after each press.
    const std::size_t klasse = plan.unit(unit)->Klasse;
    int col = 0, row = 0;
    const TDepuGridModel& grid = w.page().grid();
    // A block of a different class is needed to move the view away between two presses. With one
    // of the same class the second press could change nothing that the test would see.
    for (int r = 1; r <= grid.Zeilenzahl() && row == 0; ++r)
        for (int c = kDepuFirstHourColumn; c < grid.ColCount() && row == 0; ++c)
            if (const std::size_t u = grid.UnitAtCell(c, r); u != 0 && plan.unit(u)->Klasse != klasse) {
                col = c;
                row = r;
            }
    ASSERT_NE(row, 0);
    const QPoint line = w.UnitList->visualItemRect(w.UnitList->item(0)).center();
    // The text is computed once beforehand and serves both the status bar and the label above the
    // list.
    const QString status = platform::toQString(w.page().UnitStatusText(unit));
    for (int press = 0; press < 2; ++press) {
        testing_support::pressMouse(w.UnitList->viewport(), line.x(), line.y());
        EXPECT_EQ(w.ClassPlan->KLR(), klasse) << press;
        EXPECT_EQ(w.StatusPanels[1]->text(), status) << press;
        EXPECT_EQ(w.UnitStatusLabel->text(), status) << press;
        w.Matrix->onRelease(col, row); // another class in the view and the status bar
        EXPECT_NE(w.ClassPlan->KLR(), klasse);
    }
    // Below the last line there is no unit.
    const QRect last = w.UnitList->visualItemRect(w.UnitList->item(w.UnitList->count() - 1));
    // If the lines fill the viewport there is no empty part to press, and this check is left out.
    if (last.bottom() + 5 < w.UnitList->viewport()->height()) {
        testing_support::pressMouse(w.UnitList->viewport(), 5, last.bottom() + 5);
        EXPECT_EQ(w.UnitStatusLabel->text(), QStringLiteral("---"));
    }
}

// After a unit changes its teacher, the class view shows the new teacher at its lessons and the
// teacher view no longer shows it at the former teacher's.
TEST_F(TeachingLoadWindow, ThePlanViewsFollowAnAssignmentChange)
{
    TDeputatform w(nullptr, plan);
    int col = 0, row = 0;
    ASSERT_TRUE(findPlacedBlock(w, plan, col, row));
    const std::size_t unit = w.page().grid().UnitAtCell(col, row);
    const std::size_t former = w.page().grid().TeacherOfRow(row);
    w.Matrix->onRelease(col, row);
    int slot = 0;
    // Looks for a lesson that both views can show: the teacher view holds the unit at this slot
    // and the class view has a cell for it. The checks after the change need the same slot in
    // both.
    for (int s = 1; s < 256 && slot == 0; ++s)
        if (w.TeacherPlan->GetSlotUnit(s) == static_cast<int>(unit) && w.ClassPlan->CellOfSlot(s).col > 0)
            slot = s;
    ASSERT_NE(slot, 0);
    const GridCell cell = w.ClassPlan->CellOfSlot(slot);
    const std::string formerName = plan.teacher(former)->Kuerzel.str();
    // A check of the starting state: the former teacher must stand in the cell, or his absence at
    // the end would prove nothing.
    ASSERT_NE(w.ClassPlan->Cells(cell.col, cell.row).find(formerName), std::string::npos);
    // A teacher the marking found free at the unit's lessons takes it.
    int target = 0;
    // A teacher whose short name contains the former one is passed over. If "Ma" gave the unit to
    // "Mai", the search for "Ma" in the cell would still succeed and the last check would fail
    // wrongly.
    for (int r = 1; r <= w.page().grid().Zeilenzahl() && target == 0; ++r)
        if (w.page().grid().cell(0, r).Farbe == colors::Yellow &&
            plan.teacher(w.page().grid().TeacherOfRow(r))->Kuerzel.str().find(formerName) == std::string::npos)
            target = r;
    ASSERT_NE(target, 0) << w.FreeTeachersLabel->text().toStdString();
    // The number of questions asked before the change is left open, so each is answered with yes.
    // The empty second argument gives no reply for modal windows.
    dialogs.otherwise([](const platform::Message&) { return platform::Button::Yes; }, {});
    ASSERT_TRUE(w.DropOnMatrix(unit, target, true)) << dialogs.transcript();
    const std::size_t now = w.page().grid().TeacherOfRow(target);
    ASSERT_EQ(plan.unit(unit)->Lehrer, now);
    // The cell is read again after the drop, because the text checked before is a copy of the old
    // state.
    const std::string shown = w.ClassPlan->Cells(cell.col, cell.row);
    EXPECT_NE(shown.find(plan.teacher(now)->Kuerzel.str()), std::string::npos) << shown;
    EXPECT_EQ(shown.find(formerName), std::string::npos) << shown;
    // The slot stays the same while the unit has left the former teacher, so the view may no
    // longer show it there.
    EXPECT_NE(w.TeacherPlan->GetSlotUnit(slot), static_cast<int>(unit));
}

// The stored sizes come back exactly in every session (none drifts), sizes changed on one page
// survive closing on another, and switching the plan views off and on keeps theirs.
TEST_F(TeachingLoadWindow, PanelSizesComeBackExactlyAndSurviveClosingOnAnotherPage)
{
    testing_support::TempDir dir;
    tnewinifile ini(dir / "korva.ini");
    tnewinifile* previous = programState().MainIniFile;
    programState().MainIniFile = &ini;
    // An ini key with the size stored for it.
    struct Stored {
        const char* key;
        int value;
    };
    // The values all differ, so a size written under the wrong key would be noticed.
    const Stored stored[] = {{"Breite6", 320}, {"Pa2_w", 240}, {"Pa3_h", 230}, {"Pl0_h", 110},
                             {"LListeWunsch", 150}, {"GB4_h", 140}};
    for (const Stored& s : stored)
        ini.WriteInteger("Deputatsfenster", s.key, s.value);
    // Gives the size of the second part of a splitter, the one whose size is stored; value()
    // yields 0 if there is no such part.
    const auto second = [](const QSplitter* s) { return s->sizes().value(1); };
    // Three sessions on one file: a rounding loss of one pixel in each would add up and show in
    // the comparison after the loop.
    for (int session = 0; session < 3; ++session) {
        TDeputatform w(nullptr, plan);
        w.resize(1500, 900); // room for the matrix between the two side panels
        w.show();
        EXPECT_EQ(w.PageSplitter->sizes().value(0), 320) << session;
        EXPECT_EQ(w.PageSplitter->sizes().value(2), 240) << session;
        EXPECT_EQ(second(w.RightSplitter), 230) << session;
        EXPECT_EQ(second(w.PlanSplitter), 110) << session;
        // Hiding and showing again takes the plan views through a size of zero, after which the
        // lower one must get its 110 pixels back.
        w.PlanInfoBox->setChecked(false);
        w.PlanInfoBox->setChecked(true);
        EXPECT_EQ(second(w.PlanSplitter), 110) << session;
        w.Pages->setCurrentIndex(1);
        EXPECT_EQ(w.WishesPage->Splitter->sizes().value(0), 150) << session;
        EXPECT_EQ(second(w.WishesPage->VerticalSplitter), 140) << session;
        // Back to the first page before closing, so that the right-hand panel is visible and its
        // width is written too.
        w.Pages->setCurrentIndex(0);
        w.reject();
    }
    for (const Stored& s : stored)
        EXPECT_EQ(ini.ReadInteger("Deputatsfenster", s.key, -1), s.value) << s.key;

    // The user moves the lower plan view and the wish box, then closes on the teacher data page.
    {
        TDeputatform w(nullptr, plan);
        w.resize(1500, 900);
        w.show();
        const QList<int> plans = w.PlanSplitter->sizes();
        // The sum stays the same, so the splitter can take both numbers exactly: the lower view
        // goes from 110 to 90.
        w.PlanSplitter->setSizes({plans[0] + 20, plans[1] - 20});
        w.Pages->setCurrentIndex(1);
        const QList<int> wish = w.WishesPage->VerticalSplitter->sizes();
        // The lower box gains what the upper part gives up, and 140 becomes 170.
        w.WishesPage->VerticalSplitter->setSizes({wish[0] - 30, wish[1] + 30});
        // Neither changed splitter is on this page. Their new sizes must still be stored on
        // closing, although both are hidden by then.
        w.Pages->setCurrentIndex(2);
        w.reject();
    }
    EXPECT_EQ(ini.ReadInteger("Deputatsfenster", "Pl0_h", -1), 90);
    EXPECT_EQ(ini.ReadInteger("Deputatsfenster", "GB4_h", -1), 170);
    // Sizes that were not moved must be written back unchanged, even from a page that does not
    // show them.
    EXPECT_EQ(ini.ReadInteger("Deputatsfenster", "Pa3_h", -1), 230);
    EXPECT_EQ(ini.ReadInteger("Deputatsfenster", "Breite6", -1), 320);
    // The right-hand panel was hidden on closing: its width is the one stored before.
    EXPECT_EQ(ini.ReadInteger("Deputatsfenster", "Pa2_w", -1), 240);
    programState().MainIniFile = previous;
}

} // namespace
