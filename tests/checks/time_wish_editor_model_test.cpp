/*
 * Tests the model behind the time wish editor, which paints wishes and locks into the week grid of
 * a class, teacher, room, subject or unit. A test picks the entity with setKind and the value with
 * setTool; click then changes one cell and asks or tells through the prompts it is given. The
 * wishes of units live in numbered tables that a coupling has in common and that further units can
 * share, so several tests follow these numbers. Locks of teachers and classes are entries in the
 * plan itself, so the tests also read and write the plan directly.
 */
#include "checks_fixture.h"

#include "checks/time_wish_editor_model.h"

#include "placement/slot_test.h"
#include "plandata/entity_texts.h"
#include "plandata/predicates.h"
#include "plandata/slot_access.h"
#include "plandata/week_grid.h"

#include <string>
#include <vector>

namespace checks_testing {
namespace {

class TimeWishEditorTest : public ChecksTest {
protected:
    // Answers every question with `yes` and records what was asked and told.
    TimeWishPrompts prompts(bool yes)
    {
        // The first callback answers questions, the second takes messages. Both hold this, so the
        // prompts may be used only while the test object lives.
        return {[this, yes](const std::string& q) {
                    asked.push_back(q);
                    return yes;
                },
                [this](const std::string& m) { told.push_back(m); }};
    }
    // Refers to the plan's own entry, so a test can check it or overwrite it without going through
    // the model. A unit stands there as its positive number, a special hour as a negative one, and
    // 0 is an empty slot.
    std::int16_t& teacherEntry(std::size_t t, int d, int p) { return *slots::teacherEntry(plan(), t, f.slot(d, p)); }
    std::int16_t& classEntry(std::size_t k, int d, int p) { return *slots::classEntry(plan(), k, f.slot(d, p)); }
    // Writes what a placed lesson leaves behind: the unit's number with both teacher and class,
    // and one more planned hour. With only one of the two entries, a test could not see whether
    // removing the lesson empties both plans.
    void placeUnit1At(int d, int p)
    {
        teacherEntry(tA, d, p) = 1;
        classEntry(k7a, d, p) = 1;
        ++unit(1).Verplant;
    }

    std::vector<std::string> asked, told;
};

// The cases paint the same cell one after another. Tool 20 is clamped to 12 where 12 already
// stands, and click still returns true, so true means that the paint was accepted and not that the
// value changed.
TEST_F(TimeWishEditorTest, PaintedValuesAreStoredAsThePlanFileCarriesThem)
{
    TimeWishEditorModel m(plan());
    m.setKind(2, tB);
    ASSERT_EQ(m.entity(), tB);
    // The tool value as painted, and what the teacher's entry then holds: -3..12, the plan
    // file's range, with anything beyond clamped.
    struct Case {
        int tool, stored;
        const char* text;
    } cases[] = {{3, 3, "+3"}, {-3, -3, "-3"}, {0, 0, ""}, {7, 7, "+7"}, {12, 12, "+12"}, {20, 12, "+12"}, {-9, -3, "-3"}};
    for (const Case& c : cases) {
        m.setTool(c.tool);
        EXPECT_TRUE(m.click(2, 3, prompts(true)));
        // GetTimeWish takes the period before the day, the other way round from click, value and
        // look: cell (2, 3) is the third period of Tuesday and is read back with 3, 2.
        EXPECT_EQ(GetTimeWish(plan(), 2, tB, 3, 2), c.stored) << c.tool;
        EXPECT_EQ(m.value(2, 3), c.stored) << c.tool;
        EXPECT_EQ(m.look(2, 3, false).text, c.text) << c.tool;
    }
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(GetTimeWish(plan(), 2, tA, 3, 2), 0) << "another teacher is untouched";
}

TEST_F(TimeWishEditorTest, CellsShowWishColoursLocksAndPeriodsWithoutSlot)
{
    TimeWishEditorModel m(plan());
    m.setKind(1, k7a);
    m.setTool(-2);
    m.click(1, 1, prompts(true));
    m.setTool(1);
    m.click(1, 2, prompts(true));
    classEntry(k7a, 1, 3) = kEintragBlockiert;
    // The lock was written straight into the plan, so the model has to read the grid again before
    // look can show it.
    m.reload();
    EXPECT_EQ(m.look(1, 1, false).background, 0x5B34F8u);
    EXPECT_EQ(m.look(1, 2, false).background, 0x51FDA3u);
    EXPECT_EQ(m.look(1, 3, false).text, "--");
    EXPECT_EQ(m.look(1, 3, false).background, 0x000080u);
    EXPECT_TRUE(m.look(1, 4, false).windowColour);
    // The slot number is looked up at each call, so this change shows without a reload.
    plan().SlotNummer[1][4] = 0; // a period without slot is grey whatever it holds
    EXPECT_TRUE(m.look(1, 4, false).noSlot);
    EXPECT_FALSE(m.click(1, 4, prompts(true)));
}

// A positive entry is a unit's number, so locking the slot drops a lesson and needs a Yes. No
// leaves the lesson and makes click return false. After Yes the lesson also has to leave the
// class's plan, or 7a would keep an hour its teacher no longer gives.
TEST_F(TimeWishEditorTest, ALockOnALessonAsksAndThenEmptiesTheSlot)
{
    placeUnit1At(1, 2);
    TimeWishEditorModel m(plan());
    m.setKind(2, tA);
    m.setTool(kTimeWishBlocked);
    EXPECT_FALSE(m.click(1, 2, prompts(false)));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "Die Stunde " + FormatSlotLabel(plan(), f.slot(1, 2)) + " ist im Lehrerplan A mit " +
                            FormatUnitText(plan(), 1) +
                            " belegt.\r\nSoll die Stunde wirklich gel\xF6scht und der Plan gesperrt werden?");
    EXPECT_EQ(teacherEntry(tA, 1, 2), 1) << "No keeps the lesson";
    EXPECT_TRUE(m.click(1, 2, prompts(true)));
    EXPECT_EQ(teacherEntry(tA, 1, 2), kEintragBlockiert);
    EXPECT_EQ(classEntry(k7a, 1, 2), 0);
    EXPECT_EQ(m.value(1, 2), kTimeWishBlocked);
    // A special hour gives way without a question.
    teacherEntry(tA, 2, 2) = -3;
    asked.clear();
    // These prompts would answer No, so the lock can get through only if no question is asked.
    EXPECT_TRUE(m.click(2, 2, prompts(false)));
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(teacherEntry(tA, 2, 2), kEintragBlockiert);
}

// The lock is a plan entry and the wish a separate value, so one click with Yes changes both: the
// entry goes back to 0 and the wish 2 is stored. With No the lock stays and click returns false.
TEST_F(TimeWishEditorTest, AWishOnALockedSlotReplacesTheLockOnlyAfterYes)
{
    teacherEntry(tA, 3, 1) = kEintragBlockiert;
    TimeWishEditorModel m(plan());
    m.setKind(2, tA);
    m.setTool(kTimeWishBlocked);
    EXPECT_FALSE(m.click(3, 1, prompts(true))) << "locking a lock does nothing";
    EXPECT_TRUE(asked.empty());
    m.setTool(2);
    EXPECT_FALSE(m.click(3, 1, prompts(false)));
    EXPECT_EQ(teacherEntry(tA, 3, 1), kEintragBlockiert);
    EXPECT_TRUE(m.click(3, 1, prompts(true)));
    EXPECT_EQ(teacherEntry(tA, 3, 1), 0);
    EXPECT_EQ(GetTimeWish(plan(), 2, tA, 1, 3), 2);
}

// The results are masked with the teacher bit, so other problems at this slot cannot disturb the
// comparison. The lock reaches the placement test through the teacher's plan entry.
TEST_F(TimeWishEditorTest, TheSlotTestSeesTheTeachersLock)
{
    const std::size_t slot = f.slot(4, 2);
    EXPECT_EQ(SlotTestProblems(plan(), 1, SetzTest::Lehrer, 1, static_cast<int>(slot), programState().Settings) & SetzTest::Lehrer, 0);
    TimeWishEditorModel m(plan());
    m.setKind(2, tA);
    m.setTool(kTimeWishBlocked);
    ASSERT_TRUE(m.click(4, 2, prompts(true)));
    EXPECT_NE(SlotTestProblems(plan(), 1, SetzTest::Lehrer, 1, static_cast<int>(slot), programState().Settings) & SetzTest::Lehrer, 0);
    // The neutral value 0 takes the lock off again, after which the teacher bit is clear as it was
    // at the start.
    m.setTool(0);
    ASSERT_TRUE(m.click(4, 2, prompts(true)));
    EXPECT_EQ(SlotTestProblems(plan(), 1, SetzTest::Lehrer, 1, static_cast<int>(slot), programState().Settings) & SetzTest::Lehrer, 0);
}

// Units 6 and 7 form a coupling. Tables are numbered from 1 and 0 means none, so a wish read
// without a table is 0, and the first painted wish creates table 1 for the whole ring.
TEST_F(TimeWishEditorTest, AUnitGetsATableOnItsFirstWishAndLosesItWhenClearedOrNeutral)
{
    TimeWishEditorModel m(plan());
    m.setKind(5, 6);
    EXPECT_EQ(m.value(1, 1), 0);
    m.setTool(3);
    ASSERT_TRUE(m.click(1, 1, prompts(true)));
    ASSERT_EQ(plan().ZeitwunschtabellenZahl, 1);
    EXPECT_EQ(unit(6).Zeitwunschtabelle, 1);
    EXPECT_EQ(unit(7).Zeitwunschtabelle, 1) << "the coupled unit shares it";
    EXPECT_EQ(GetTimeWish(plan(), 5, 7, 1, 1), 3);
    EXPECT_EQ(GetTimeWish(plan(), 5, 7, 2, 1), 0);
    // Painting back to 0 leaves a table of neutral values, which finish() removes. clearGrid()
    // further down removes its table at once, without waiting for finish().
    m.setTool(0);
    m.click(1, 1, prompts(true));
    m.finish();
    EXPECT_EQ(plan().ZeitwunschtabellenZahl, 0) << "a table of neutral values goes on closing";
    EXPECT_EQ(unit(6).Zeitwunschtabelle, 0);

    m.setTool(-1);
    m.click(2, 2, prompts(true));
    ASSERT_EQ(plan().ZeitwunschtabellenZahl, 1);
    m.clearGrid();
    EXPECT_EQ(plan().ZeitwunschtabellenZahl, 0);
    EXPECT_EQ(unit(7).Zeitwunschtabelle, 0);
}

// Clearing the grids of chosen entities: each kind's chosen ones lose their wishes, the others
// keep theirs, and locks stay where they are.
TEST_F(TimeWishEditorTest, ClearingTheGridsOfChosenEntitiesLeavesTheOthersAndTheLocks)
{
    const std::size_t r1 = f.room("R1"), r2 = f.room("R2");
    struct Case {
        int kind;
        std::size_t chosen, other;
        const char* names;
    } cases[] = {{1, k7b, k7a, "7b"}, {2, tA, tB, "A"}, {3, r2, r1, "R2"}, {4, sD, sM, "D"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // The chosen entity gets wishes on two different days, so clearing just one cell or one
        // day would not pass. The other entity has its wish in the same cell as the first of them
        // and must keep it.
        SetTimeWish(plan(), c.kind, c.chosen, 2, 1, 3);
        SetTimeWish(plan(), c.kind, c.chosen, 4, 3, -2);
        SetTimeWish(plan(), c.kind, c.other, 2, 1, 1);
        TimeWishEditorModel m(plan());
        EXPECT_EQ(m.clearGridsQuestion(c.kind, setOf({c.chosen})),
                  std::string("Folgende Zeitwunschraster l\xF6schen?\r\n") + c.names);
        // An empty choice gives an empty question.
        EXPECT_EQ(m.clearGridsQuestion(c.kind, setOf({})), "");
        m.clearGridsOf(c.kind, setOf({c.chosen}));
        EXPECT_EQ(GetTimeWish(plan(), c.kind, c.chosen, 2, 1), 0);
        EXPECT_EQ(GetTimeWish(plan(), c.kind, c.chosen, 4, 3), 0);
        EXPECT_EQ(GetTimeWish(plan(), c.kind, c.other, 2, 1), 1);
    }
    // A teacher's lock is a plan entry and survives the clearing.
    teacherEntry(tB, 2, 2) = kEintragBlockiert;
    TimeWishEditorModel m(plan());
    m.clearGridsOf(2, setOf({tB}));
    EXPECT_EQ(teacherEntry(tB, 2, 2), kEintragBlockiert);
}

// Units lose their tables with their rings; a table still used by a unit not chosen stays, the
// others go, and the table numbers left are renumbered without a gap.
TEST_F(TimeWishEditorTest, ClearingTheGridsOfChosenUnitsDeletesTheTablesNoUnitUses)
{
    TimeWishEditorModel m(plan());
    m.setTool(2);
    // The tool stays set while setKind changes the unit, so units 1, 2 and 6 each get wish 2 at
    // Mo1 and with it tables 1, 2 and 3.
    for (std::size_t u : {1u, 2u, 6u}) {
        m.setKind(5, u);
        ASSERT_TRUE(m.click(1, 1, prompts(true)));
    }
    ASSERT_EQ(plan().ZeitwunschtabellenZahl, 3);
    // Unit 3 shares unit 2's table.
    m.setKind(5, 2);
    ASSERT_TRUE(m.shareGridWith(setOf({3})));
    const std::size_t shared = unit(2).Zeitwunschtabelle;
    ASSERT_EQ(unit(3).Zeitwunschtabelle, shared);
    // Painting through unit 3 changes the table it shares with unit 2, so that table now holds
    // both wishes checked at the end.
    m.setKind(5, 3);
    m.setTool(-3);
    ASSERT_TRUE(m.click(2, 2, prompts(true)));

    EXPECT_NE(m.clearGridsQuestion(5, setOf({1, 2, 6})).find(FormatUnitText(plan(), 6)), std::string::npos);
    // The tables of units 1 and 6 lose their last user and go. Unit 3 still uses the second one,
    // which moves down to number 1, and unit 3's reference must follow or it would point to a
    // table that is gone. Unit 7 is not chosen but loses its table along with its ring partner 6.
    m.clearGridsOf(5, setOf({1, 2, 6}));
    for (std::size_t u : {1u, 2u, 6u, 7u})
        EXPECT_EQ(unit(u).Zeitwunschtabelle, 0) << "unit " << u;
    ASSERT_EQ(plan().ZeitwunschtabellenZahl, 1);
    EXPECT_EQ(unit(3).Zeitwunschtabelle, 1);
    EXPECT_EQ(GetTimeWish(plan(), 5, 3, 1, 1), 2);
    EXPECT_EQ(GetTimeWish(plan(), 5, 3, 2, 2), -3);
}

// This lock comes from the unit's own setting and not from a plan entry, so a click cannot lift it
// even when the prompts say Yes. It gives a message instead of a question, and no table is created
// for the refused wish.
TEST_F(TimeWishEditorTest, AUnitsTimeSettingShowsAsLockAndCannotBePaintedAway)
{
    unit(1).Zeitvorgabe = kZeitTage;
    unit(1).ZeitvorgabeWert = 1; // Mondays only
    TimeWishEditorModel m(plan());
    m.setKind(5, 1);
    EXPECT_EQ(m.value(2, 1), kTimeWishBlocked);
    EXPECT_NE(m.value(1, 1), kTimeWishBlocked);
    m.setTool(2);
    EXPECT_FALSE(m.click(2, 1, prompts(true)));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("Feste Zeitvorgaben"), std::string::npos);
    EXPECT_EQ(plan().ZeitwunschtabellenZahl, 0);
}

// Teacher A has wish 2 at Mo1 and Mo2 and a lock at Mo3. B is locked at Mo2, so only the wish for
// Mo1 arrives there. C receives both wishes and keeps its own -2 at Mo3, because A has only a lock
// in that slot.
TEST_F(TimeWishEditorTest, TransferLeavesLockedSlotsOfSourceAndTargetAlone)
{
    TimeWishEditorModel m(plan());
    m.setKind(2, tA);
    m.setTool(2);
    m.click(1, 1, prompts(true));
    m.click(1, 2, prompts(true));
    teacherEntry(tA, 1, 3) = kEintragBlockiert;
    teacherEntry(tB, 1, 2) = kEintragBlockiert;
    SetTimeWish(plan(), 2, tC, 3, 1, -2);
    m.reload();
    m.transferTo(setOf({tB, tC}));
    EXPECT_EQ(GetTimeWish(plan(), 2, tB, 1, 1), 2);
    // The effective wish takes the lock in the teacher's plan into account, so it can show that
    // B's slot is still closed.
    EXPECT_EQ(GetEffectiveTimeWish(plan(), 2, tB, 2, 1), kTimeWishBlocked);
    EXPECT_EQ(GetTimeWish(plan(), 2, tC, 2, 1), 2);
    EXPECT_EQ(GetTimeWish(plan(), 2, tC, 3, 1), -2) << "the source's lock is no wish to copy";
    EXPECT_EQ(m.transferQuestion(setOf({tB, tC})), "Das Zeitwunschraster \r\nauf folgende Ziele \xFC" "bertragen?\r\nB, C");
}

// Sharing hands on the table number and makes no copy, so units 1, 2 and 6 all end with table 1.
// Unit 7 gets it as well, as the ring partner of 6, without being chosen.
TEST_F(TimeWishEditorTest, SharingAUnitsTableGivesItToTheChosenRings)
{
    TimeWishEditorModel m(plan());
    m.setKind(5, 1);
    EXPECT_FALSE(m.shareGridWith(setOf({2}))) << "nothing to share without a table";
    m.setTool(1);
    m.click(1, 1, prompts(true));
    EXPECT_TRUE(m.shareGridWith(setOf({2, 6})));
    for (std::size_t u : {1, 2, 6, 7})
        EXPECT_EQ(unit(u).Zeitwunschtabelle, 1) << u;
    EXPECT_TRUE(IsTimeWishGridShared(plan(), 1));
}

// Units 1, 2, 3 and 6 start on table 1, and 7 with its partner 6. Unit 2 then gets a copy as table
// 2, and 3 and 6 move together to table 3, taking 7 along. That leaves unit 1 alone on table 1.
TEST_F(TimeWishEditorTest, UnitsSharingATableGetTheirOwnCopiesOrOneForTheirGroup)
{
    TimeWishEditorModel m(plan());
    m.setKind(5, 1);
    m.setTool(2);
    m.click(1, 1, prompts(true));
    m.shareGridWith(setOf({2, 3, 6}));
    // The list leaves out unit 1, whose grid is shown, and names the ring of 6 and 7 by its lead
    // unit only.
    EXPECT_EQ(m.unitsSharingGrid(), (std::vector<std::size_t>{2, 3, 6}));
    EXPECT_FALSE(m.groupIntoNewGrid(setOf({}), prompts(true)));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], "Keine Einheit ausgew\xE4hlt!");

    EXPECT_TRUE(m.giveOwnGrids(setOf({2}), prompts(true)));
    EXPECT_EQ(plan().ZeitwunschtabellenZahl, 2);
    EXPECT_EQ(unit(2).Zeitwunschtabelle, 2);
    EXPECT_EQ(GetTimeWish(plan(), 5, 2, 1, 1), 2) << "a copy of the values";
    EXPECT_TRUE(m.groupIntoNewGrid(setOf({3, 6}), prompts(true)));
    for (std::size_t u : {3, 6, 7})
        EXPECT_EQ(unit(u).Zeitwunschtabelle, 3) << u;
    EXPECT_EQ(unit(1).Zeitwunschtabelle, 1);
    EXPECT_TRUE(m.unitsSharingGrid().empty());

    // At the limit no table is made and the units keep theirs.
    m.setEntity(3);
    // Raising just the count makes the list look full without creating all the tables.
    plan().ZeitwunschtabellenZahl = kMaxZeitwunschtabellen;
    told.clear();
    EXPECT_FALSE(m.giveOwnGrids(setOf({6}), prompts(true)));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], "Zuviele Zeitwunschraster!");
    EXPECT_EQ(unit(6).Zeitwunschtabelle, 3);
}

// Fixed free days are bits counted from Monday, so 0x8 is day 4, Thursday. Going from two free
// days to one keeps the earlier bit 0x1 and drops 0x8, and the -8 entries that held Thursday give
// way to empty slots. The refused 6 leaves the old number in place.
TEST_F(TimeWishEditorTest, FewerFreeDaysReleaseTheLaterFixedOnes)
{
    TLehrer& a = *plan().teacher(tA);
    a.FreieTage = 2;
    a.FesteFreieTage = 0x1 | 0x8; // Monday and Thursday
    for (int p = 1; p <= 6; ++p)
        teacherEntry(tA, 4, p) = -8;
    TimeWishEditorModel m(plan());
    m.setKind(2, tA);
    EXPECT_FALSE(m.setFreeDays(6)) << "more free days than the week has";
    EXPECT_EQ(a.FreieTage, 2);
    EXPECT_TRUE(m.setFreeDays(1));
    EXPECT_EQ(a.FreieTage, 1);
    EXPECT_EQ(a.FesteFreieTage, 0x1);
    EXPECT_EQ(teacherEntry(tA, 4, 1), 0);
}

// A new form replaces the old one and is not combined with it: Mo2 gets 2 and then 8 and ends as
// 8, not 10. Only Mo1 is therefore still found for form 2.
TEST_F(TimeWishEditorTest, LessonFormsGoToTheChosenSlotsAndClasses)
{
    TimeWishEditorModel m(plan());
    m.setKind(1, k7a);
    m.setLessonForm(slotsOf({{1, 1}, {1, 2}}), 2);
    m.setLessonForm(slotsOf({{1, 2}}), 8);
    EXPECT_EQ(m.lessonForm(1, 1), 2u);
    EXPECT_EQ(m.lessonForm(1, 2), 8u);
    EXPECT_EQ(m.slotsWithLessonForm(2), slotsOf({{1, 1}}));
    EXPECT_EQ(TimeWishEditorModel::LessonFormText(8), " D");
    m.copyLessonFormsTo(setOf({k7b}));
    EXPECT_EQ(plan().schoolClass(k7b)->Stundenformen[1][2], 8u);
}

// Units are offered by their leads: 1 to 5 and 6 make six entries, and asking for 7 selects 6.
// offerUnits maps its choice the same way, so 7 and 3 become 3 and 6 in ascending order. Number 0
// in setKind selects the first entity, here teacher A.
TEST_F(TimeWishEditorTest, KindsOfferTheirEntitiesAndCaptions)
{
    TimeWishEditorModel m(plan());
    m.setKind(5, 7);
    EXPECT_EQ(m.entities().size(), 6u) << "the lead units";
    EXPECT_EQ(m.entity(), 6u) << "a coupled unit shows as its lead unit";
    EXPECT_EQ(m.transferCaption(), "Auch f\xFCr andere Unterrichte \xFC" "bernehmen ...");
    EXPECT_EQ(membersOf(m.CoupledLeadUnits()), std::vector<std::size_t>{6});
    m.offerUnits(setOf({7, 3}));
    EXPECT_EQ(m.entities(), (std::vector<std::size_t>{3, 6}));
    m.setKind(2, 0);
    EXPECT_EQ(m.entity(), tA);
    EXPECT_EQ(m.entityNames().size(), 3u);
    EXPECT_EQ(TimeWishEditorModel::ToolText(kTimeWishBlocked), "- -");
}

} // namespace
} // namespace checks_testing
