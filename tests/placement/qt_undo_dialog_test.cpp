/*
 * Checks how the newest undo action is put into words, offered in a question and taken back.
 * Placing and deleting write records into the ring of programState(), and a group end ties the
 * records of one action together. DescribeUndoEntry words a single record, DescribeLastUndoAction
 * a whole action, and ConfirmUndoLastStep shows the lines and returns the answer. It does not undo
 * anything itself: the caller runs UndoLastStep after a yes.
 */
#include "placement/undo_dialog_logic.h"
#include "placement/plan_removal.h"
#include "placement/qt_undo_dialog.h"

#include "plandata/entity_texts.h"
#include "plandata/week_grid.h"

#include "platform/qt_text.h"

#include "placement_fixture.h"
#include "support/scripted_dialogs.h"

#include <QListWidget>
#include <QPushButton>

#include <string>
#include <vector>

using namespace korva;
using placement_testing::PlacementPlanTest;
using testing_support::CopyOf;
using testing_support::PlanDifferences;
using testing_support::ScriptedDialogs;

namespace {

class UndoDialogTest : public PlacementPlanTest {
protected:
    void TearDown() override
    {
        // The presenter is global, and two cases install the Qt dialog; clearing it lets the next
        // case start without one.
        SetUndoDialogPresenter(nullptr);
        PlacementPlanTest::TearDown();
    }

    // Deletes the entry silently as one closed action.
    void deleteAsAction(std::uint8_t kind, std::size_t index, std::size_t slot)
    {
        // Taken before the deletion, so that MarkUndoGroupEnd can close the records written since
        // then as one action and a single undo covers them.
        const std::int32_t p0 = programState().UndoPosition;
        ASSERT_TRUE(DeletePlanEntry(plan(), kind, static_cast<std::int32_t>(index), kRemoveAllRooms, true, true,
                                    static_cast<std::uint8_t>(slot), 0));
        MarkUndoGroupEnd(p0);
    }

    std::string label(std::size_t slot) { return FormatSlotLabel(plan(), slot); }
};

// Gives the rows in list order as UTF-8, the form in which toStdString() returns text.
std::vector<std::string> itemsOf(const QListWidget& list)
{
    std::vector<std::string> items;
    for (int i = 0; i < list.count(); ++i)
        items.push_back(list.item(i)->text().toStdString());
    return items;
}

} // namespace

TEST_F(UndoDialogTest, EachKindOfRecordHasItsLine)
{
    const std::size_t s = f.slot(1, 2);
    placeCouplingWithRooms(s); // records: placement, room for A, room for C
    const std::string coupling = FormatUnitText(plan(), static_cast<int>(u1));
    // UndoPosition stands on the newest record. Of the three just written, the placement is
    // therefore two back and the room for C has no offset.
    EXPECT_EQ(DescribeUndoEntry(plan(), programState().UndoRing->record(programState().UndoPosition - 2)), "Setzen  " + label(s) + " " + coupling + " .. ");
    EXPECT_EQ(DescribeUndoEntry(plan(), programState().UndoRing->record(programState().UndoPosition)), "Raum setzen  " + label(s) + "    R2    C");

    deleteAsAction(kPlanKindClass, k5a, s);
    EXPECT_EQ(DescribeUndoEntry(plan(), programState().UndoRing->record(programState().UndoPosition)),
              "L\xF6schen " + label(s) + " " + coupling + " R1 .. ");

    const std::size_t t = f.slot(1, 3);
    // Written straight into the plan, and the room is assigned without undo flags, so neither
    // leaves a record. The two records looked at below come from the deletion alone.
    plan().teacher(b)->Plan[t] = -4;
    AssignRoomAtSlot(plan(), r3, b, t, 0, 0);
    deleteAsAction(kPlanKindTeacher, b, t);
    // The consultation hour's record, then the record of its room.
    EXPECT_EQ(DescribeUndoEntry(plan(), programState().UndoRing->record(programState().UndoPosition - 1)),
              "L\xF6schen " + label(t) + " B     R3Spr.st ");
    EXPECT_EQ(DescribeUndoEntry(plan(), programState().UndoRing->record(programState().UndoPosition)), "Raum l\xF6schen " + label(t) + "    R3    B");

    // Only the newest record is read, the one for period 10 of the day.
    LockFreeSlotsOfDay(plan(), 5, kPlanKindClass, k5b);
    EXPECT_EQ(DescribeUndoEntry(plan(), programState().UndoRing->record(programState().UndoPosition)),
              "Setzen  " + label(f.slot(5, 10)) + " 5b ----  ");
}

TEST_F(UndoDialogTest, WithoutAnActionNothingIsAsked)
{
    ScriptedDialogs dialogs; // any question would fail the test
    // Two different states must both end without a question: a ring that holds no records, and no
    // ring at all once it has been freed.
    EXPECT_FALSE(ConfirmUndoLastStep(plan())) << "empty ring";
    FreeUndoRing();
    EXPECT_FALSE(ConfirmUndoLastStep(plan())) << "no ring";
    EXPECT_TRUE(DescribeLastUndoAction(plan()).empty());
}

TEST_F(UndoDialogTest, TheQuestionListsTheNewestActionNewestFirst)
{
    placeTwoDoubles();
    // The slot named is the first hour of a double, but the deletion takes both hours. That gives
    // two records, and the question lists the second hour first.
    deleteAsAction(kPlanKindTeacher, d, f.slot(1, 1));
    ScriptedDialogs dialogs;
    UndoDialogContent shown;
    // No Qt dialog is installed here, so the pointer leads to the plain content and not to a
    // TUndoDlg as in the cases further down. It is copied because the checks come after the call.
    dialogs.answerModal(kUndoDialogName, [&](void* window) {
        shown = *static_cast<UndoDialogContent*>(window);
        return 0;
    });

    EXPECT_FALSE(ConfirmUndoLastStep(plan())) << "cancelled";

    // The literal is split after \xFC because a hex escape takes in each hex digit that follows,
    // and the c would count as one.
    EXPECT_EQ(shown.caption, "Letzte Verplanungen oder L\xF6schungen r\xFC" "ckg\xE4ngig machen");
    EXPECT_EQ(shown.okCaption, "R\xFC" "ckg\xE4ngig machen");
    EXPECT_EQ(shown.columns, 1);
    EXPECT_EQ(shown.columnWidth, 0);
    const std::string unit = FormatUnitText(plan(), static_cast<int>(block));
    EXPECT_EQ(shown.lines, (std::vector<std::string>{"L\xF6schen " + label(f.slot(1, 2)) + " " + unit,
                                                     "L\xF6schen " + label(f.slot(1, 1)) + " " + unit}));
}

TEST_F(UndoDialogTest, TheDialogListsTheActionAndTakesItBackOnOk)
{
    InstallUndoDialog();
    const std::size_t s = f.slot(2, 4);
    placeCouplingWithRooms(s);
    // Taken after the placement and before the deletion, since that is the state a single undo has
    // to bring back.
    const auto before = CopyOf(plan());
    deleteAsAction(kPlanKindTeacher, b, s);
    const std::vector<std::string> expected = DescribeLastUndoAction(plan());
    ASSERT_EQ(expected.size(), 1u) << "one record holds the lesson with the rooms it took";

    ScriptedDialogs dialogs;
    dialogs.answerModal(kUndoDialogName, [&](void* window) {
        auto* dialog = static_cast<TUndoDlg*>(window);
        EXPECT_EQ(dialog->windowTitle().toStdString(), "Letzte Verplanungen oder L\xC3\xB6schungen r\xC3\xBC" "ckg\xC3\xA4ngig machen");
        std::vector<std::string> utf8;
        // The described lines hold one byte per umlaut while Qt returns UTF-8, \xF6 against
        // \xC3\xB6, so they pass through toQString before they are compared.
        for (const std::string& line : expected)
            utf8.push_back(platform::toQString(line).toStdString());
        EXPECT_EQ(itemsOf(*dialog->UndoListBox), utf8);
        EXPECT_EQ(dialog->OKBtn->text().toStdString(), "R\xC3\xBC" "ckg\xC3\xA4ngig machen");
        EXPECT_FALSE(dialog->DruckBitBtn->isEnabled());
        EXPECT_FALSE(dialog->UndoListBox->isWrapping()) << "one column";
        dialog->OKBtn->click();
        return dialog->result();
    });

    ASSERT_TRUE(ConfirmUndoLastStep(plan()));
    UndoLastStep(plan(), -1);
    EXPECT_EQ(PlanDifferences(plan(), *before), "");
}

TEST_F(UndoDialogTest, CancelLeavesTheActionAndLongActionsShowInTwoColumns)
{
    InstallUndoDialog();
    const auto before = CopyOf(plan());
    const std::int32_t p0 = programState().UndoPosition;
    // Covers slots 1 to 25 and writes one record for each. That makes 25 lines, enough for a
    // second column, where the single line of the case above stays in one.
    ClearPlanSlots(plan(), kPlanKindTeacher, a, 1, 25, 0, false, true); // 25 locks
    MarkUndoGroupEnd(p0);
    const auto locked = CopyOf(plan());

    ScriptedDialogs dialogs;
    int rows = 0;
    dialogs.answerModal(kUndoDialogName, [&](void* window) {
        auto* dialog = static_cast<TUndoDlg*>(window);
        rows = dialog->UndoListBox->count();
        EXPECT_TRUE(dialog->UndoListBox->isWrapping()) << "two columns";
        // The list must be at least two grid cells wide, or the second column would not fit beside
        // the first.
        EXPECT_GT(dialog->UndoListBox->width(), dialog->UndoListBox->gridSize().width() * 2 - 1);
        dialog->CancelBtn->click();
        return dialog->result();
    });

    EXPECT_FALSE(ConfirmUndoLastStep(plan()));
    EXPECT_EQ(rows, 25);
    EXPECT_EQ(PlanDifferences(plan(), *locked), "");
    // Cancel has kept the action in the ring, so one call still removes the 25 locks together.
    UndoLastStep(plan(), -1);
    EXPECT_EQ(PlanDifferences(plan(), *before), "");
}
