/*
 * Drives PlaceUnit through its outcomes: placed, refused because the unit is full, declined by the
 * user, or placed after displacing something. The helper place() calls it for the class of a unit,
 * while scripted dialogs stand in for the user and record what was asked. Most tests copy the plan
 * first, compare it after a refusal or an undo, and so show that a placing is either taken back
 * whole or leaves no trace. Settings and placement services are shared state, which tests change
 * before the call they want to influence.
 */
#include "placement/place_unit.h"

#include "placement/undo_dialog_logic.h"
#include "placement/placement_services.h"
#include "placement/plan_removal.h"

#include "plandata/entity_texts.h"
#include "plandata/plan_changes.h"
#include "plandata/week_grid.h"

#include "placing_fixture.h"
#include "support/scripted_dialogs.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace korva;
using placing_testing::PlacingTest;
using placing_testing::PlanInconsistencies;
using testing_support::CopyOf;
using testing_support::PlanDifferences;
using testing_support::ScriptedDialogs;

namespace {

// A (5a) and B (5b) teach the coupled sport lesson with fixed rooms; C teaches maths in 5a.
class PlaceUnitTest : public PlacingTest {
protected:
    // The sport units are coupled and carry one fixed room each, so placing either of them has to
    // fill two class plans, two teacher plans and two rooms.
    void SetUp() override
    {
        PlacingTest::SetUp();
        a = f.teacher("A");
        b = f.teacher("B");
        c = f.teacher("C");
        k5a = f.klasse("5a", 5);
        k5b = f.klasse("5b", 5);
        gym1 = f.room("H1");
        gym2 = f.room("H2");
        const std::size_t sport = f.subject("Sp");
        const std::size_t maths = f.subject("M");
        ua = f.unit(a, k5a, sport);
        ub = f.unit(b, k5b, sport);
        f.couple({ua, ub});
        unit(ua).Raum = static_cast<std::uint16_t>(gym1);
        unit(ub).Raum = static_cast<std::uint16_t>(gym2);
        m = f.unit(c, k5a, maths, 4);
    }
    // Places through the class plan (kind 1) of the unit's own class. The settings are read at the
    // moment of the call, so a test may change them beforehand.
    bool place(std::size_t u, std::size_t s, bool refuseFull = true)
    {
        return PlaceUnit(plan(), static_cast<std::int16_t>(unit(u).Klasse), 1, static_cast<std::int32_t>(u),
                         static_cast<std::uint8_t>(s), refuseFull, 0, programState().Settings);
    }
    // The conflict dialog: its content is kept, the answer given.
    void answerConflicts(ScriptedDialogs& dialogs, bool goAhead)
    {
        // Copies the dialog's content into shown during the callback, so that a test can examine
        // it after PlaceUnit has returned. The result 1 means go ahead and 0 means decline.
        dialogs.answerModal(kUndoDialogName, [this, goAhead](void* window) {
            shown = *static_cast<UndoDialogContent*>(window);
            return goAhead ? 1 : 0;
        });
    }

    UndoDialogContent shown;
    std::size_t a = 0, b = 0, c = 0, k5a = 0, k5b = 0, gym1 = 0, gym2 = 0, ua = 0, ub = 0, m = 0;
};

TEST_F(PlaceUnitTest, ACoupledUnitGoesIntoEveryPlanOfItsCouplingAsOneUndoAction)
{
    const auto before = CopyOf(plan());
    ScriptedDialogs dialogs;

    // Only B's unit is named here; A's unit, its class and its room must follow through the
    // coupling.
    ASSERT_TRUE(place(ub, slot(1, 2)));

    const std::size_t s = slot(1, 2);
    EXPECT_EQ(teacherEntry(a, s), static_cast<int>(ua));
    EXPECT_EQ(teacherEntry(b, s), static_cast<int>(ub));
    EXPECT_EQ(classEntry(k5a, s), static_cast<int>(ua));
    EXPECT_EQ(classEntry(k5b, s), static_cast<int>(ub));
    EXPECT_EQ(unit(ua).Verplant, 1);
    EXPECT_EQ(unit(ub).Verplant, 1);
    // Raum counts from 1, so index 1 is the first room of the slot.
    EXPECT_EQ(plan().teacher(a)->Raeume[s].Raum[1], gym1) << "the fixed rooms are booked";
    EXPECT_EQ(plan().teacher(b)->Raeume[s].Raum[1], gym2);
    EXPECT_EQ(PlanInconsistencies(plan()), "");
    EXPECT_TRUE(dialogs.messages().empty());

    UndoLastStep(plan(), -1);
    EXPECT_EQ(PlanDifferences(plan(), *before), "") << "one undo takes the lessons and their rooms back";
}

TEST_F(PlaceUnitTest, AFullyPlacedUnitIsRefusedUnlessPlacingTooOftenIsAllowed)
{
    // These two placings use up the weekly hours of the sport lesson, so a third one at (3,1) is
    // one too many.
    ASSERT_TRUE(PlaceCouplingBlockWithUndo(plan(), ua, slot(1, 1), 1));
    ASSERT_TRUE(PlaceCouplingBlockWithUndo(plan(), ua, slot(2, 1), 1));
    struct Case {
        bool tooOften;
        bool refuseFull;
        bool placed;
    };
    // The placing is refused only when refuseFull is set and Zuoft is not; either of the two
    // turned the other way lets it through.
    for (const Case& k : {Case{false, true, false}, Case{true, true, true}, Case{false, false, true}}) {
        SCOPED_TRACE(std::to_string(k.tooOften) + std::to_string(k.refuseFull));
        programState().Settings.Zuoft = k.tooOften;
        const auto before = CopyOf(plan());
        ScriptedDialogs dialogs;
        if (!k.placed)
            dialogs.answer(platform::Button::Ok, "ist bereits\rvollst\xE4ndig verplant !");
        EXPECT_EQ(place(ua, slot(3, 1), k.refuseFull), k.placed);
        // Undoes only after a successful placing. After a refusal the newest action is one of the
        // two setup lessons, and an undo would remove that instead.
        if (k.placed)
            UndoLastStep(plan(), -1);
        EXPECT_EQ(PlanDifferences(plan(), *before), "");
    }
}

TEST_F(PlaceUnitTest, TheBlockIsLimitedToTheOpenHours)
{
    // Two weekly hours against a block of three: the block is cut to 2, so periods 1 and 2 are
    // filled and period 3 stays empty.
    unit(m).Wochenstunden = 2;
    unit(m).Blockgroesse = 3;
    ASSERT_TRUE(place(m, slot(2, 1)));
    EXPECT_EQ(teacherEntry(c, slot(2, 1)), static_cast<int>(m));
    EXPECT_EQ(teacherEntry(c, slot(2, 2)), static_cast<int>(m));
    EXPECT_EQ(teacherEntry(c, slot(2, 3)), 0);
    EXPECT_EQ(unit(m).Verplant, 2);
    // The two hours wrote two records, the older one directly before the current position.
    // Subtracting 1 works as long as the pair does not straddle the end of the ring.
    const TUndoEintrag& first = programState().UndoRing->record(programState().UndoPosition - 1);
    const TUndoEintrag& last = programState().UndoRing->record(programState().UndoPosition);
    // The first record opens the group and carries the closing mark of the action, while the last
    // one carries just the end flag.
    EXPECT_EQ(first.Uinfo & (kUndoStart | kUndoEnde | kUndoAbschluss), kUndoStart | kUndoAbschluss);
    EXPECT_EQ(last.Uinfo & (kUndoStart | kUndoEnde | kUndoAbschluss), kUndoEnde);
}

TEST_F(PlaceUnitTest, TheUserDecidesOnceAboutADisplacedLesson)
{
    ASSERT_TRUE(place(m, slot(1, 3)));
    // No comes first on purpose of order: it must leave the maths lesson in place, so that the Yes
    // round still has something to displace.
    for (bool agree : {false, true}) {
        SCOPED_TRACE(agree ? "Ja" : "Nein");
        const auto before = CopyOf(plan());
        ScriptedDialogs dialogs;
        // The question names the lesson that would go, here the maths lesson of 5a, because the
        // sport lesson needs the same class at that slot.
        dialogs.answer(agree ? platform::Button::Yes : platform::Button::No,
                       FormatUnitText(plan(), static_cast<int>(m)) + "\r\nwirklich l\xF6schen (\xE4ndern)?");

        EXPECT_EQ(place(ua, slot(1, 3)), agree);

        // The lesson the user agreed to remove is not put to them a second time.
        EXPECT_TRUE(dialogs.modals().empty());
        if (!agree) {
            EXPECT_EQ(PlanDifferences(plan(), *before), "") << "nothing changed";
            continue;
        }
        EXPECT_EQ(classEntry(k5a, slot(1, 3)), static_cast<int>(ua));
        EXPECT_EQ(unit(m).Verplant, 0);
        EXPECT_EQ(PlanInconsistencies(plan()), "");
        UndoLastStep(plan(), -1);
        EXPECT_EQ(PlanDifferences(plan(), *before), "") << "the displaced lesson comes back with the same undo";
    }
}

TEST_F(PlaceUnitTest, WithTheLessonStackOpenDisplacedLessonsGoWithoutQuestions)
{
    ASSERT_TRUE(place(m, slot(1, 3)));
    // With this flag set no answer is scripted, and the test expects neither a message nor a
    // dialog, although the maths lesson is displaced.
    placementServices().StapelAktiv = true;
    ScriptedDialogs dialogs;
    EXPECT_TRUE(place(ua, slot(1, 3)));
    EXPECT_TRUE(dialogs.messages().empty());
    EXPECT_TRUE(dialogs.modals().empty());
    EXPECT_EQ(unit(m).Verplant, 0);
}

TEST_F(PlaceUnitTest, PlacingOnAFreeDayRemovesTheDaysMarksAndUndoRestoresThem)
{
    // Puts -8 into A's plan for day 2. A placing in period 2 must clear the mark from the whole
    // day, as the loop over the ten periods checks, and the undo must bring it back everywhere.
    MarkTeacherFreeDay(plan(), a, 2, false, false);
    ASSERT_EQ(teacherEntry(a, slot(2, 5)), -8);
    const auto before = CopyOf(plan());
    ScriptedDialogs dialogs;
    dialogs.answer(platform::Button::Yes, "wirklich l\xF6schen (\xE4ndern)?");

    ASSERT_TRUE(place(ua, slot(2, 2)));
    EXPECT_TRUE(dialogs.modals().empty()) << "the free-day mark was agreed to and is not listed again";
    for (int p = 1; p <= 10; ++p)
        EXPECT_NE(teacherEntry(a, slot(2, p)), -8) << "period " << p;
    EXPECT_EQ(teacherEntry(a, slot(2, 2)), static_cast<int>(ua));

    UndoLastStep(plan(), -1);
    EXPECT_EQ(PlanDifferences(plan(), *before), "");
}

TEST_F(PlaceUnitTest, WhenOnlyTheNeededFreeDaysAreLeftTheyMayBeLocked)
{
    plan().teacher(c)->FreieTage = 1;
    // With five weekly hours, the three lessons here and the fourth below still leave one open.
    unit(m).Wochenstunden = 5;
    for (int day : {1, 2, 3})
        ASSERT_TRUE(PlaceCouplingBlockWithUndo(plan(), m, slot(day, 1), 1));
    ScriptedDialogs dialogs;
    dialogs.answer(platform::Button::Yes, "Die freien Tage sind nun festgelegt\r\nTag(e) sperren?");

    // Lessons on days 1 to 3 leave two days open for one free day. The one on day 4 leaves just
    // Friday, so the question comes up, and Yes fills Friday with -8 while the rest of Thursday
    // stays free.
    ASSERT_TRUE(place(m, slot(4, 1)));
    for (int p = 1; p <= 10; ++p)
        EXPECT_EQ(teacherEntry(c, slot(5, p)), -8) << "Friday, period " << p;
    EXPECT_EQ(teacherEntry(c, slot(4, 2)), 0);
}

TEST_F(PlaceUnitTest, TheFreeDaysOfATeacher)
{
    struct Case {
        const char* name;
        std::vector<int> lessonDays;
        int needed;
        bool fridayLocked;
        std::uint8_t expected;
    };
    // Result 1 means that as many days are left as are needed, 2 that there are too few, and 0
    // that nothing has to be settled. With one day needed, lessons on three days leave two (0), on
    // four days one (1) and on five days none (2).
    const std::vector<Case> cases = {
        {"free days needed none", {1, 2, 3, 4}, 0, false, 0},
        {"still a choice", {1, 2, 3}, 1, false, 0},
        {"exactly the needed ones left", {1, 2, 3, 4}, 1, false, 1},
        {"none left", {1, 2, 3, 4, 5}, 1, false, 2},
        {"the locked day is the free day already", {1, 2, 3, 4}, 1, true, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Wipes the five days, so that lessons and locks of the previous case do not count in this
        // one. The entries are written straight into the plan, without the placing functions.
        for (int d = 1; d <= 5; ++d)
            for (int p = 1; p <= 10; ++p)
                plan().teacher(c)->Plan[slot(d, p)] = 0;
        for (int d : k.lessonDays)
            plan().teacher(c)->Plan[slot(d, 1)] = static_cast<std::int16_t>(m);
        if (k.fridayLocked)
            for (int p = 1; p <= 10; ++p)
                plan().teacher(c)->Plan[slot(5, p)] = -1;
        plan().teacher(c)->FreieTage = static_cast<std::uint8_t>(k.needed);
        TAuswahlMenge days;
        EXPECT_EQ(CheckTeacherFreeDays(plan(), c, days), k.expected);
        // Friday is in the set when a free day is needed and Friday has neither lessons nor a
        // lock. That includes the case that still has a choice, where the result is 0 but the set
        // is not empty.
        EXPECT_EQ(IsSetMember(5, days), k.needed > 0 && !k.fridayLocked && k.expected != 2) << "the free days without lessons";
    }
}

TEST_F(PlaceUnitTest, ASpecialEntryReplacesTheLessonOfAClassSlot)
{
    ASSERT_TRUE(place(m, slot(1, 4)));
    const auto before = CopyOf(plan());
    ScriptedDialogs dialogs;
    dialogs.answer(platform::Button::Yes, "wirklich l\xF6schen (\xE4ndern)?");

    // A special entry goes in the place of the unit number. It concerns the class alone, yet the
    // displaced lesson must also leave C's plan.
    ASSERT_TRUE(PlaceUnit(plan(), static_cast<std::int16_t>(k5a), 1, kEintragBlockiert, slot8(1, 4), true, 0, programState().Settings));
    EXPECT_EQ(classEntry(k5a, slot(1, 4)), kEintragBlockiert);
    EXPECT_EQ(teacherEntry(c, slot(1, 4)), 0);
    EXPECT_EQ(PlanInconsistencies(plan()), "");
    UndoLastStep(plan(), -1);
    EXPECT_EQ(PlanDifferences(plan(), *before), "");
}

TEST_F(PlaceUnitTest, RuleProblemsAfterPlacingCanBeDeclined)
{
    ASSERT_TRUE(place(m, slot(1, 1)));
    // Switched on after the first lesson is placed, so that the rule check applies to the placings
    // that follow.
    placementServices().RegelnNachSetzen = true;
    placementServices().RegelMeldung = 2;
    const auto before = CopyOf(plan());
    ScriptedDialogs dialogs;
    answerConflicts(dialogs, false);

    // A second maths lesson on day 1 breaks the daily limit. The scripted answer declines, and the
    // plan must then look as it did before the placing.
    EXPECT_FALSE(place(m, slot(1, 3)));
    EXPECT_EQ(shown.caption, "Konflikte beim Verplanen von " + FormatUnitText(plan(), static_cast<int>(m)) + "  " +
                                 FormatSlotLabel(plan(), slot(1, 3)));
    EXPECT_EQ(shown.okCaption, "Dennoch ausf\xFChren");
    EXPECT_EQ(shown.cancelCaption, "Nicht ausf\xFChren");
    EXPECT_NE(std::find(shown.lines.begin(), shown.lines.end(), "Zuviele Stunden am Tag"), shown.lines.end());
    EXPECT_EQ(PlanDifferences(plan(), *before), "");

    // The script would still decline, so a conflict dialog would make this placing fail; success
    // shows that none appeared.
    EXPECT_TRUE(place(m, slot(2, 3))) << "no new problem: no question";
}

} // namespace
