/*
 * Exercises bulk removal of lesson units, room assignments, supervision duties, teacher remarks
 * and time wishes. SetUp creates the undo ring before it builds the school, and TearDown frees it
 * again. The tests pass a set of entity numbers to the operation and then check two sides: the
 * chosen entries are gone, and the neighbours left out of the set keep theirs. Units close up
 * after a deletion, so surviving units are recognised by Fremdnummer and not by their old number.
 */
#include "school_fixture.h"

#include "basedata/bulk_deletion.h"

#include "plandata/rooms_at_slots.h"
#include "plandata/supervision_duties.h"
#include "plandata/time_wishes.h"
#include "plandata/undo_ring.h"

namespace basedata_testing {
namespace {

class BulkDeletionTest : public SchoolTest {
protected:
    void SetUp() override
    {
        // A failed assertion here ends SetUp and GoogleTest skips the test body, but TearDown
        // still runs.
        ASSERT_TRUE(CreateUndoRing());
        a = f.teacher("A");
        b = f.teacher("B");
        k5a = f.klasse("5a", 5);
        k5b = f.klasse("5b", 5);
        sD = f.subject("D");
        sE = f.subject("E");
        r1 = f.room("R1");
        r2 = f.room("R2");
    }
    void TearDown() override { FreeUndoRing(); }

    // An empty list yields an empty set, and the order of the numbers does not matter.
    static TAuswahlMenge setOf(std::initializer_list<std::size_t> members)
    {
        TAuswahlMenge set;
        for (std::size_t m : members)
            IncludeSetMember(m, set);
        return set;
    }

    std::size_t sD = 0, sE = 0, r1 = 0, r2 = 0;
};

TEST_F(BulkDeletionTest, QuestionsNameWhatIsDeleted)
{
    EXPECT_EQ(UnitDeletionQuestion(UnitDeletionChoice::Chosen), "Wirklich die ausgew\xE4hlten Unterrichtseinheiten l\xF6schen?");
    EXPECT_EQ(UnitDeletionQuestion(UnitDeletionChoice::All), "Wirklich alle Unterrichtseinheiten l\xF6schen?");
    EXPECT_EQ(UnitDeletionQuestion(UnitDeletionChoice::Supervised), "Wirklich die betreuten Unterrichtseinheiten l\xF6schen?");
    // The literal is split after \xE4 because a hex escape swallows every following hex digit, and
    // the "f" of "fte" is one. The "c" of "cher" forces the same split below.
    EXPECT_EQ(TimeWishDeletionQuestion(2), "Sollen die Zeitwunschraster f\xFCr die ausgew\xE4hlten Lehrkr\xE4" "fte gel\xF6scht werden?");
    EXPECT_EQ(TimeWishDeletionQuestion(4), "Sollen die Zeitwunschraster f\xFCr die ausgew\xE4hlten F\xE4" "cher gel\xF6scht werden?");
}

TEST_F(BulkDeletionTest, DeletingUnitsTakesTheirLessonsOutAndKeepsTheOthers)
{
    const std::size_t keep = addUnit(a, k5a, sD);
    const std::size_t gone = addUnit(b, k5b, sE);
    place(keep, 2);
    place(gone, 3);
    // Fills the ring with a real record first; without it the closing check for zero records would
    // pass even if the deletion never touched the ring.
    ASSERT_TRUE(AssignRoomAtSlot(plan(), r1, b, 3, 0, kRoomUndoRecord | kRoomUndoAdvance));
    ASSERT_GT(programState().UndoPosition, 0);

    DeleteLessonUnits(plan(), setOf({gone}));

    ASSERT_EQ(plan().EinheitenZahl, 1);
    // Unit numbers shift on deletion while Fremdnummer travels with the unit, so 100 + keep proves
    // which one survived.
    EXPECT_EQ(unit(1).Fremdnummer, 100 + keep);
    EXPECT_EQ(teacherEntry(a, 2), 1);
    EXPECT_EQ(teacherEntry(b, 3), 0);
    EXPECT_EQ(classEntry(k5b, 3), 0);
    // The ring's records named units that have moved.
    EXPECT_EQ(CountUndoActionRecords(), 0);
}

TEST_F(BulkDeletionTest, SupervisedChoiceTakesOnlyFlaggedUnits)
{
    const std::size_t plain = addUnit(a, k5a, sD);
    const std::size_t supervised = addUnit(b, k5b, sE);
    unit(supervised).Flags |= 0x200;
    const TAuswahlMenge chosen = UnitsForDeletion(plan(), UnitDeletionChoice::Supervised);
    EXPECT_FALSE(IsSetMember(plain, chosen));
    EXPECT_TRUE(IsSetMember(supervised, chosen));
    // Both units are counted, with and without the flag, and no number beyond the existing units
    // is included.
    EXPECT_EQ(CountSetMembers(UnitsForDeletion(plan(), UnitDeletionChoice::All), 1, 2047), 2u);

    // With the flag gone the choice is an empty set, and deleting an empty set must leave both
    // units in place.
    unit(supervised).Flags = 0;
    DeleteLessonUnits(plan(), UnitsForDeletion(plan(), UnitDeletionChoice::Supervised));
    EXPECT_EQ(plan().EinheitenZahl, 2);
}

TEST_F(BulkDeletionTest, DeletingCoupledUnitsLeavesTheRestOfTheCoupling)
{
    const std::size_t x = addUnit(a, k5a, sD);
    const std::size_t y = addUnit(b, k5b, sD);
    f.couple({x, y});
    place(x, 4);
    DeleteLessonUnits(plan(), setOf({x}));
    ASSERT_EQ(plan().EinheitenZahl, 1);
    // y was added as unit 2 and moves down to number 1, yet still carries Fremdnummer 102.
    EXPECT_EQ(unit(1).Fremdnummer, 100 + y);
    EXPECT_EQ(teacherEntry(a, 4), 0);
    // One remaining unit is no coupling, so its link is reset to 0.
    EXPECT_EQ(unit(1).Kopplung, 0);
}

TEST_F(BulkDeletionTest, RoomStaysWhileAnUnchosenUnitOfTheSameTeacherSharesIt)
{
    // Teacher A teaches two units of one coupling at slot 5; only one of them is chosen.
    const std::size_t x = addUnit(a, k5a, sD);
    const std::size_t y = addUnit(a, k5b, sD);
    const std::size_t z = addUnit(b, k5b, sE);
    f.couple({x, y});
    place(x, 5);
    place(z, 6);
    // Flags of 0 leave out the record and advance bits, so the position saved below reflects none
    // of this set-up.
    ASSERT_TRUE(AssignRoomAtSlot(plan(), r1, a, 5, 0, 0));
    ASSERT_TRUE(AssignRoomAtSlot(plan(), r2, b, 6, 0, 0));
    const std::int32_t before = programState().UndoPosition;

    // Two units are chosen but one room is freed: y is not in the set and still needs r1 at slot
    // 5, while nobody else holds r2 at slot 6.
    EXPECT_EQ(ClearRoomAssignments(plan(), setOf({x, z})), 1u);
    EXPECT_TRUE(IsRoomOfTeacherAtSlot(plan(), a, 5, r1));
    EXPECT_FALSE(IsRoomOfTeacherAtSlot(plan(), b, 6, r2));
    EXPECT_NE(programState().UndoPosition, before);

    // The freeing is one undo action.
    UndoLastStep(plan(), before);
    EXPECT_TRUE(IsRoomOfTeacherAtSlot(plan(), b, 6, r2));

    // With x and y both chosen nobody is left to hold r1. The result is 1 because the shared
    // assignment counts once, not once per unit.
    EXPECT_EQ(ClearRoomAssignments(plan(), setOf({x, y})), 1u);
    EXPECT_FALSE(IsRoomOfTeacherAtSlot(plan(), a, 5, r1));
}

TEST_F(BulkDeletionTest, TeachersLoseAllDutiesAndRemarksOnlyWhenChosen)
{
    for (std::size_t d = 1; d <= 3; ++d)
        InitSupervision(plan(), d);
    plan().AufsichtenZahl = 3;
    ASSERT_TRUE(AssignSupervision(plan(), 1, a));
    ASSERT_TRUE(AssignSupervision(plan(), 2, a));
    ASSERT_TRUE(AssignSupervision(plan(), 3, b));
    // A list entry whose duty names another teacher must not stop the clearing.
    plan().teacher(a)->Aufsichten[3] = 3;
    plan().teacher(a)->Bemerkung = "Teilzeit";
    plan().teacher(a)->Zusatzinfo = "Mo frei";
    plan().teacher(b)->Bemerkung = "bleibt";

    RemoveSupervisionsOfTeachers(plan(), setOf({a}));
    ClearTeacherRemarks(plan(), setOf({a}));

    EXPECT_EQ(plan().teacher(a)->Aufsichten[1], 0);
    EXPECT_EQ(plan().Aufsichten[1].Lehrer, 0);
    EXPECT_EQ(plan().Aufsichten[2].Lehrer, 0);
    // The planted entry in A's list points at duty 3, but that duty names B, so it must stay with
    // B.
    EXPECT_EQ(plan().Aufsichten[3].Lehrer, b);
    EXPECT_EQ(plan().teacher(b)->Aufsichten[1], 3);
    EXPECT_EQ(plan().teacher(a)->Bemerkung, "");
    EXPECT_EQ(plan().teacher(a)->Zusatzinfo, "");
    EXPECT_EQ(plan().teacher(b)->Bemerkung, "bleibt");
}

TEST_F(BulkDeletionTest, TimeWishesOfChosenEntitiesAreCleared)
{
    struct Case { int kind; std::size_t chosen; std::size_t other; };
    // The kinds run 1 for classes, 2 for teachers, 3 for rooms and 4 for subjects.
    for (const Case c : {Case{1, k5a, k5b}, Case{2, a, b}, Case{3, r1, r2}, Case{4, sD, sE}}) {
        SCOPED_TRACE(c.kind);
        SetTimeWish(plan(), c.kind, c.chosen, 2, 1, 3);
        // A second cell with a negative value shows that clearing covers more than one cell and
        // both signs.
        SetTimeWish(plan(), c.kind, c.chosen, 10, 5, -2);
        SetTimeWish(plan(), c.kind, c.other, 2, 1, 3);
        ClearTimeWishes(plan(), c.kind, setOf({c.chosen}));
        EXPECT_EQ(GetTimeWish(plan(), c.kind, c.chosen, 2, 1), 0);
        EXPECT_EQ(GetTimeWish(plan(), c.kind, c.chosen, 10, 5), 0);
        EXPECT_EQ(GetTimeWish(plan(), c.kind, c.other, 2, 1), 3);
    }
}

} // namespace
} // namespace basedata_testing
