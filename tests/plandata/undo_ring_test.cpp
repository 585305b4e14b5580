/*
 * Checks the undo ring, a cycle of 1000 records kept in the global program state along with the
 * position of the record written last. Starting a record advances the position, which empties the
 * old action found there, and then fills the record. Committing an action marks its first record,
 * and undo walks back from the position to such a mark or to a given stop. As the ring is global,
 * the fixture creates it before a test and frees it afterwards.
 */
#include "plandata/undo_ring.h"

#include "coupled_plan_fixture.h"

#include <gtest/gtest.h>

#include <vector>

using namespace korva;
using testing_support::CoupledPlan;

namespace {

// Records whose low bits are 0 occupy the ring without changing the plan when taken back.
constexpr std::uint16_t kInertRecord = kUndoStart;

class UndoRingTest : public ::testing::Test {
protected:
    // A fatal failure here keeps GoogleTest from running the test body, which matters because
    // uinfo() reads through the ring pointer.
    void SetUp() override { ASSERT_TRUE(CreateUndoRing()); }
    void TearDown() override { FreeUndoRing(); }

    // One action of n records, marked on its first record as every writer does.
    void writeAction(int n)
    {
        // The action has to be opened before its first record, since commit() marks the record
        // that follows the position held at this point.
        const UndoAction action;
        for (int i = 0; i < n; ++i)
            StartUndoRecord(kInertRecord);
        action.commit();
    }
    std::uint16_t uinfo(int n) const { return programState().UndoRing->record(n).Uinfo; }

    CoupledPlan fixture;
};

TEST_F(UndoRingTest, PositionsWrapFromOneThousandToOne)
{
    EXPECT_EQ(programState().UndoPosition, 1000) << "a cleared ring stands at 1000";
    StartUndoRecord(kInertRecord);
    EXPECT_EQ(programState().UndoPosition, 1) << "so that the first record written is record 1";

    programState().UndoPosition = 1000;
    AdvanceUndoRing();
    EXPECT_EQ(programState().UndoPosition, 1);

    // A mark is combined with the bits already in the record, so the exact comparison below needs
    // an empty record 1.
    ClearUndoRing();
    MarkUndoGroupEnd(1000);
    EXPECT_EQ(uinfo(1), kUndoAbschluss) << "the mark after position 1000 lands on record 1";
}

TEST_F(UndoRingTest, TheMarkLandsOnTheFirstRecordOfEachAction)
{
    writeAction(3);
    writeAction(1);
    EXPECT_EQ(uinfo(1), kInertRecord | kUndoAbschluss);
    EXPECT_EQ(uinfo(2), kInertRecord);
    EXPECT_EQ(uinfo(3), kInertRecord);
    EXPECT_EQ(uinfo(4), kInertRecord | kUndoAbschluss);

    const std::int32_t before = programState().UndoPosition;
    writeAction(0);
    EXPECT_EQ(programState().UndoPosition, before) << "an action without records leaves the position";
    EXPECT_EQ(uinfo(5), 0) << "and sets no mark";
}

TEST_F(UndoRingTest, AdvancingIntoAnOldActionFreesThatWholeAction)
{
    struct Case {
        const char* name;
        std::vector<int> actions; // sizes, filling the ring exactly
        int freed;                // records emptied by the next advance
    };
    const std::vector<Case> cases = {
        {"five records, then single ones", {5, 995}, 5},
        {"three records followed by a marked record", {3, 1, 996}, 3},
        {"a single record", {1, 999}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearUndoRing();
        writeAction(c.actions[0]);
        // From the second entry on, a number counts single-record actions: {3, 1, 996} writes one
        // action of 3 records and then 997 marked records, 1000 in all.
        for (std::size_t i = 1; i < c.actions.size(); ++i)
            for (int n = 0; n < c.actions[i]; ++n)
                writeAction(1);
        ASSERT_EQ(programState().UndoPosition, 1000);
        const TUndoEintrag nextAction = programState().UndoRing->record(c.freed + 1);

        AdvanceUndoRing();
        EXPECT_EQ(programState().UndoPosition, 1);
        for (int n = 1; n <= c.freed; ++n)
            EXPECT_EQ(uinfo(n), 0) << "record " << n;
        EXPECT_EQ(programState().UndoRing->record(c.freed + 1), nextAction) << "the next action keeps its first record";
        EXPECT_GE(uinfo(c.freed + 1), kUndoAbschluss);
    }
}

TEST_F(UndoRingTest, AMarkThatNobodyWroteCountsAsUsedUntilTheNextAdvance)
{
    // The position is 1000, so the mark lands on record 1 before anything is written there. The
    // next advance wipes it, which is why commit() has to follow the records.
    MarkUndoGroupEnd(programState().UndoPosition);
    EXPECT_EQ(uinfo(1), kUndoAbschluss);
    StartUndoRecord(kInertRecord);
    EXPECT_EQ(uinfo(1), kInertRecord) << "the advance emptied it and the writer filled it";
}

TEST_F(UndoRingTest, UndoTakesBackOneWholeActionAndStopsAtItsFirstRecord)
{
    // The actions fill records 1-2 and 3-6. With stop -1 the first undo empties 6 down to 3, the
    // second empties 2 and 1 and wraps to 1000.
    writeAction(2);
    writeAction(4);
    EXPECT_EQ(CountUndoActionRecords(), 4);

    UndoLastStep(fixture.plan(), -1);
    EXPECT_EQ(programState().UndoPosition, 2);
    for (int n = 3; n <= 6; ++n)
        EXPECT_EQ(uinfo(n), 0);
    EXPECT_EQ(uinfo(1), kInertRecord | kUndoAbschluss) << "the older action stays";
    EXPECT_EQ(CountUndoActionRecords(), 2);

    UndoLastStep(fixture.plan(), -1);
    EXPECT_EQ(programState().UndoPosition, 1000);
    EXPECT_EQ(CountUndoActionRecords(), 0);

    UndoLastStep(fixture.plan(), -1);
    EXPECT_EQ(programState().UndoPosition, 999) << "an empty record only moves the position back by one";
}

TEST_F(UndoRingTest, UndoToAPositionTakesBackEverythingWrittenAfterIt)
{
    writeAction(1);
    const std::int32_t p0 = programState().UndoPosition;
    for (int i = 0; i < 3; ++i)
        StartUndoRecord(kInertRecord);

    UndoLastStep(fixture.plan(), programState().UndoPosition);
    EXPECT_EQ(programState().UndoPosition, p0 + 3) << "the current position as stop does nothing";

    // Records 2 to 4 were written outside an action and carry no mark, so here the stop position
    // p0 = 1 bounds the undo.
    UndoLastStep(fixture.plan(), p0);
    EXPECT_EQ(programState().UndoPosition, p0);
    EXPECT_EQ(uinfo(1), kInertRecord | kUndoAbschluss);
}

TEST(UndoRingAbsent, WritersSkipTheirRecordsAndUndoDoesNothing)
{
    // The fixture is not used because its SetUp would create a ring.
    FreeUndoRing();
    ClearUndoRing();
    EXPECT_EQ(StartUndoRecord(kUndoVerplant), nullptr);
    EXPECT_EQ(CountUndoActionRecords(), 0);
    CoupledPlan fixture;
    UndoLastStep(fixture.plan(), -1);
    MarkUndoGroupEnd(5);
    EXPECT_EQ(programState().UndoPosition, 1000);
}

TEST_F(UndoRingTest, ADamagedPositionStaysInsideTheRing)
{
    // Only the range is checked, not which record is chosen.
    programState().UndoPosition = -7;
    StartUndoRecord(kInertRecord);
    EXPECT_GE(programState().UndoPosition, 1);
    EXPECT_LE(programState().UndoPosition, 1000);
    EXPECT_EQ(&programState().UndoRing->record(0), &programState().UndoRing->record(1000));
    EXPECT_EQ(&programState().UndoRing->record(1001), &programState().UndoRing->record(1));
}

} // namespace
