/*
 * Checks the dialog that asks what to do when a teacher is to get a room somebody else already
 * holds. The fixture builds a small plan with that clash. ask() queues a script with
 * ScriptedDialogs and then calls AskRoomConflict, which opens the form, lets the script press its
 * buttons and hands back the answer. The last test takes the other way in, through the question
 * hook in placementServices() that InstallRoomConflictDialog fills.
 */
#include "rooms/qt_room_conflict_dialog.h"

#include "placement/placement_services.h"
#include "plandata/program_state.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/tdaten2.h"

#include "support/scripted_dialogs.h"

#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <memory>

using namespace korva;

namespace {

// MUE holds R1 at slot 1, SCH wants it: both sides have something to decide.
class RoomConflictDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetProgramState();
        ResetPlacementServices();
        for (const char* t : {"MUE", "SCH"})
            ASSERT_TRUE(AddTeacher(p, t));
        for (const char* r : {"R1", "R2"})
            ASSERT_TRUE(AddRoom(p, r));
        p.Lehrer[1]->Plan[1] = -4;
        p.Lehrer[2]->Plan[1] = -4;
        // The arguments run room, teacher, slot: MUE gets R1 and SCH gets R2, both at slot 1.
        AssignRoomAtSlot(p, 1, 1, 1, 0, 0);
        AssignRoomAtSlot(p, 2, 2, 1, 0, 0);
    }
    void TearDown() override
    {
        ResetPlacementServices();
        ResetProgramState();
    }
    // Plays the user: picks the items, then presses "Ausführen" (or not), and returns what
    // the caller gets.
    int ask(std::function<int(Traumdlgform&)> play)
    {
        // Queued before the call, because AskRoomConflict returns only after the dialog has ended.
        dialogs.answerModal(kRoomConflictDialogName, [play](void* w) { return play(*static_cast<Traumdlgform*>(w)); });
        return AskRoomConflict(p, "Kopf", "", "", "", 2, 1, 1);
    }
    testing_support::ScriptedDialogs dialogs;
    // plan must stay above p: members are initialised in this order, and p binds to the object
    // plan owns.
    std::unique_ptr<tdaten2> plan = std::make_unique<tdaten2>();
    tdaten2& p = *plan;
};

} // namespace

TEST_F(RoomConflictDialog, EachChoiceGivesItsFlagsAndEveryOtherEndCancels)
{
    struct Case {
        bool keepRoom, keepTeacher;
        int flags;
    };
    // Keeping the room's occupants counts 1 and keeping the teacher's own room counts 2, so both
    // give 3 and neither gives 0.
    for (const Case c : {Case{false, false, 0}, Case{true, false, 1}, Case{false, true, 2}, Case{true, true, 3}}) {
        const int result = ask([c](Traumdlgform& d) {
            EXPECT_TRUE(d.RadioGroupR->isEnabled());
            EXPECT_TRUE(d.RadioGroupL->isEnabled());
            EXPECT_EQ(d.ListBoxR->count(), 1);
            EXPECT_EQ(d.ListBoxL->count(), 1);
            (c.keepRoom ? d.RoomKeep : d.RoomFree)->setChecked(true);
            (c.keepTeacher ? d.TeacherKeep : d.TeacherFree)->setChecked(true);
            d.BitBtn1->click();
            return d.result();
        });
        EXPECT_EQ(result, c.flags);
    }
    // With BitBtn1 this choice would return 1; BitBtn2 has to discard it.
    EXPECT_EQ(ask([](Traumdlgform& d) {
                  d.RoomKeep->setChecked(true);
                  d.BitBtn2->click();
                  return d.result();
              }),
              kConflictCancelled);
    // Ends the dialog without either button.
    EXPECT_EQ(ask([](Traumdlgform& d) {
                  d.reject();
                  return d.result();
              }),
              kConflictCancelled);
}

TEST_F(RoomConflictDialog, FreeRoomAndRoomlessTeacherOfferNoChoice)
{
    // Now R1 has no occupant and SCH has no other room, so neither group has anything to decide.
    RemoveTeacherRoomsAtSlot(p, 1, 1, 0);
    RemoveTeacherRoomsAtSlot(p, 2, 1, 0);
    const int result = ask([](Traumdlgform& d) {
        EXPECT_FALSE(d.RadioGroupR->isEnabled());
        EXPECT_FALSE(d.RadioGroupL->isEnabled());
        EXPECT_TRUE(d.RoomFree->text().isEmpty());
        d.BitBtn1->click();
        return d.result();
    });
    EXPECT_EQ(result, 0);
}

TEST_F(RoomConflictDialog, PlacingAsksThroughTheInstalledDialog)
{
    InstallRoomConflictDialog();
    dialogs.answerModal(kRoomConflictDialogName, [](void* w) {
        auto& d = *static_cast<Traumdlgform*>(w);
        d.RoomKeep->setChecked(true);
        d.BitBtn1->click();
        return d.result();
    });
    // An ASSERT, because the next line calls through the hook.
    ASSERT_NE(placementServices().roomConflictQuestion, nullptr);
    EXPECT_EQ(placementServices().roomConflictQuestion(p, "Kopf", "", 2, 1, 1), kConflictKeepRoomOccupants);
    EXPECT_EQ(dialogs.pending(), 0u);
}
