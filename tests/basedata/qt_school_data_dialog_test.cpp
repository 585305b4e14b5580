// The school data dialog as the planner uses it: its buttons change the trial copy, OK takes it
// over, cancelling leaves the plan, and the tables show what was stored.

#include "school_fixture.h"

#include "basedata/qt_school_data_dialog.h"

#include "planviews/qt_text_input_dialog.h"

#include "plandata/time_grid.h"
#include "platform/qt_text.h"
#include "plandata/time_grid_overlaps.h"
#include "plandata/undo_ring.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>

#include <functional>

namespace basedata_testing {
namespace {

using platform::Button;
using testing_support::CopyOf;
using testing_support::PlanDifferences;

class SchoolDataDialogTest : public SchoolTest {
protected:
    void SetUp() override
    {
        // The time grid has to exist before its overlaps are computed. If creating it fails, the
        // assertion ends SetUp and the test body isn't run.
        buildSchool();
        ASSERT_TRUE(CreateTimeGrid(plan(), 0));
        ComputeTimeGridOverlaps(plan());
    }
    // Opens the dialog; `user` plays the planner and returns the dialog's result.
    bool run(const std::function<void(TSchuldaten&)>& user)
    {
        // The handler is registered first because execute() doesn't return until the dialog is
        // closed. For the same reason it can hold `user` by reference. The form's result is
        // whatever its OK or Cancel button has set.
        dialogs.answerModal(kSchoolDataFormName, [&](void* w) {
            auto& form = *static_cast<TSchuldaten*>(w);
            form.show();
            user(form);
            return form.result();
        });
        return TSchuldaten::execute(plan(), nullptr);
    }
    // Expected texts with umlauts are written as cp1252 bytes, such as \xF6 in "l\xF6schen". A hex
    // escape runs on through following hex digits, so a letter from a to f right after one would
    // be read as part of it.
    static QString text(const std::string& cp1252) { return platform::toQString(cp1252); }
};

TEST_F(SchoolDataDialogTest, APeriodKindChangedByItsButtonIsTakenOverOnOk)
{
    ASSERT_TRUE(CreateUndoRing());
    const bool ok = run([&](TSchuldaten& form) {
        EXPECT_EQ(form.windowTitle().toStdString(), "Schuldaten");
        EXPECT_FALSE(form.EditBox->isVisibleTo(&form));
        // Period p has its column at 2p, so period 7 is column 14. Emitting the signal runs the
        // form's handler directly, without a mouse position.
        emit form.zgrid->cellClicked(2, 14); // Monday, period 7
        EXPECT_EQ(form.EditBox->title(), text("Mo 7 bearbeiten"));
        EXPECT_TRUE(form.VBtn->isVisibleTo(&form));
        EXPECT_FALSE(form.InsBtn->isVisibleTo(&form));
        form.VBtn->click();
        EXPECT_EQ(form.zgrid->item(2, 14)->text(), QStringLiteral(" V"));
        form.OkBtn->click();
    });
    EXPECT_TRUE(ok);
    // Slots are numbered on from one day to the next: Monday's period 7 is slot 7 and the second
    // day starts at 8. The last check looks its lesson up by day and period, so it holds whatever
    // slot number that place now has.
    EXPECT_EQ(plan().slotAt(1, 7), 7);
    EXPECT_EQ(plan().slotAt(2, 1), 8);
    EXPECT_EQ(teacherEntry(e, plan().slotAt(4, 2)), static_cast<int>(u10));
}

TEST_F(SchoolDataDialogTest, CancellingLeavesThePlanWhateverWasChanged)
{
    // A full copy lets the last check cover the whole plan, not just the fields touched here.
    const auto before = CopyOf(plan());
    const bool ok = run([&](TSchuldaten& form) {
        emit form.zgrid->cellClicked(0, 6); // heading of period 3
        EXPECT_EQ(form.DelBtn->text(), text("Stunde 3 l\xF6schen"));
        dialogs.answer(Button::Yes, "mal verwendet");
        form.DelBtn->click();
        // Two columns for each of the remaining nine periods and one in front make 19.
        EXPECT_EQ(form.zgrid->columnCount(), 19);
        // Switches the edit box from periods to days; the same InsBtn then gets a caption for
        // adding a day.
        form.NewDayBtn->click();
        EXPECT_EQ(form.EditBox->title(), QStringLiteral("Tage bearbeiten"));
        EXPECT_EQ(form.InsBtn->text(), text("Neuen Tag hinzuf\xFCgen"));
        EXPECT_FALSE(form.NewDayBtn->isVisibleTo(&form));
        form.Title1->setText(QStringLiteral("Neu"));
        form.CancelBtn->click();
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(PlanDifferences(*before, plan()), "");
}

TEST_F(SchoolDataDialogTest, TablesShowTheStoredValuesAfterAnEdit)
{
    const bool ok = run([&](TSchuldaten& form) {
        form.PageControl1->setCurrentIndex(1);
        EXPECT_EQ(form.manualTopic(), "k_schuldaten.html#tagstu");
        // A bare hour is completed to a full time, so "9" is shown as 9:00. After OK it is stored
        // as minutes since midnight, 9 * 60 = 540.
        form.PeriodGrid->item(0, 3)->setText(QStringLiteral("9"));
        EXPECT_EQ(form.PeriodGrid->item(0, 3)->text(), QStringLiteral("9:00"));
        form.DayGrid->item(1, 2)->setText(QStringLiteral("Dienstag"));

        form.PageControl1->setCurrentIndex(4);
        form.GridSpin->setValue(0);
        // Row 3 of the table is period 2 (row 0 the pause before the first period).
        form.TimeTable->item(3, 3)->setText(QStringLiteral("7:50"));
        EXPECT_EQ(form.TimeTable->item(3, 3)->text(), QStringLiteral("9:45"));
        dialogs.answer(Button::Ok, "Kein Zeitformat Stunde:Minuten");
        // Text that is no time brings the message, and the cell shows a valid time afterwards.
        form.TimeTable->item(3, 4)->setText(QStringLiteral("zehn"));
        EXPECT_EQ(form.TimeTable->item(3, 4)->text(), QStringLiteral("9:46"));
        // The argument is one higher than the table row, so 5 changes row 4. The day's Pausen then
        // has bit 2 set, the number of the period before the pause.
        form.togglePauseRow(5); // the pause after period 2
        EXPECT_EQ(form.TimeTable->item(4, 3)->text(), QStringLiteral("P"));
        form.AddGridBtn->click();
        // Grids are numbered from 0, so a maximum of 1 means two grids. Both are checked on OK,
        // which is why two answers are scripted, in grid order.
        EXPECT_EQ(form.GridSpin->maximum(), 1);
        // Period 1 now overlaps period 2 in both grids; the planner keeps the times.
        dialogs.answer(Button::No, "Zeitraster 0 weist Fehler auf:").answer(Button::No, "Zeitraster 1 weist Fehler auf:");
        form.OkBtn->click();
    });
    ASSERT_TRUE(ok);
    EXPECT_EQ(plan().Stunden[1].Beginn, 540);
    EXPECT_EQ(plan().ZeitrasterMax, 1);
    EXPECT_EQ(plan().Tage[1].Pausen, 1u << 2);
}

TEST_F(SchoolDataDialogTest, SchoolsAreAddedThroughTheInputBox)
{
    const bool ok = run([&](TSchuldaten& form) {
        // This dialog opens while the school data dialog is still running, so its handler is
        // registered inside the outer one, before the button is clicked. The typed "g" is stored
        // as a capital.
        dialogs.answerModal("TEingabeform", [](void* w) {
            auto& input = *static_cast<TEingabeform*>(w);
            input.Edit1()->setText(QStringLiteral("g"));
            input.OkButton()->click();
            return input.result();
        });
        form.PageControl1->setCurrentIndex(3);
        EXPECT_FALSE(form.SchoolGrid->isVisibleTo(&form));
        form.AddSchoolBtn->click();
        ASSERT_EQ(form.SchoolGrid->rowCount(), 1);
        EXPECT_EQ(form.SchoolGrid->item(0, 0)->text(), QStringLiteral("G"));
        // The caption of the delete button follows the long name as soon as that is edited.
        form.SchoolGrid->item(0, 2)->setText(QStringLiteral("Gymnasium"));
        EXPECT_EQ(form.DeleteSchoolBtn->text(), text("Gymnasium l\xF6schen"));
        dialogs.answer(Button::Ok, "Ung\xFCltige Eingabe!");
        // A blank short name is refused with a message, and the cell goes back to "G".
        form.SchoolGrid->item(0, 0)->setText(QStringLiteral(" "));
        EXPECT_EQ(form.SchoolGrid->item(0, 0)->text(), QStringLiteral("G"));
        EXPECT_EQ(form.MemberList(EntityKind::Teachers)->count(), 5); // new teachers belong to every school
        form.OkBtn->click();
    });
    ASSERT_TRUE(ok);
    EXPECT_EQ(plan().SchulenZahl, 1);
    EXPECT_EQ(plan().Schulen[1].Name, "Gymnasium");
}

TEST(SchoolDataDialogEmptyPlanTest, ANewPlanGetsItsWeekShaped)
{
    // Uses no fixture, because the plan has to be empty; the test therefore brings its own
    // scripted dialogs.
    testing_support::ScriptedDialogs dialogs;
    auto plan = std::make_unique<tdaten2>();
    dialogs.answerModal(kSchoolDataFormName, [](void* w) {
        auto& form = *static_cast<TSchuldaten*>(w);
        form.show();
        form.NewPeriodBtn->click();
        form.NewDayBtn->click();
        form.OkBtn->click();
        return form.result();
    });
    ASSERT_TRUE(TSchuldaten::execute(*plan, nullptr));
    EXPECT_EQ(plan->StundenProTag, 11);
    EXPECT_EQ(plan->TageZahl, 6);
    // Every period of every day counts as a slot here: 11 * 6 = 66.
    EXPECT_EQ(plan->SlotZahl, 66);
}

} // namespace
} // namespace basedata_testing
