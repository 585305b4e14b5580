/*
 * Checks which records are collected for the loop levels pushed onto a PrintRun, how they are
 * sorted and when a record passes the levels. A test pushes its levels with the sets of admitted
 * members, prepares the key text, collects with that same text and reads the list from item 1 to
 * Count. One group of tests works on an example plan loaded once and shared, so none of them may
 * change it. The others build small plans of their own, where the expected units, rooms and slots
 * can be named exactly.
 */
#include "printing/record_collection.h"
#include "printing/text_expansion.h"

#include "coupled_plan_fixture.h"
#include "layout_fixture.h"
#include "planfile/plan_loading.h"
#include "printing/selection_types.h"
#include "plandata/plan_entries.h"
#include "plandata/tdaten2.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

using namespace korva;

// Holds the example plan in a static member, read from file once for the whole suite and released
// after its last test. What the tests expect is worked out from the loaded plan, not written down
// as fixed numbers.
class ExampleSchoolRecords : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        plan = std::make_unique<tdaten2>();
        std::vector<std::string> messages;
        ASSERT_TRUE(ReadPlanFile(*plan, std::filesystem::path(testing_support::fixturesDir()) / ".." / ".." / "examples" / "Lindenpark.BAL", &messages));
    }
    static void TearDownTestSuite() { plan.reset(); }
    static inline std::unique_ptr<tdaten2> plan;

    // The key has to be prepared on the run before records are collected with it. The list is the
    // caller's and may be used again, as each collection replaces what it held.
    void collect(PrintRun& run, const std::string& key, TLoopRecordList& list)
    {
        PrepareTextEvaluation(run, key);
        CollectLoopRecords(run, key, list);
    }
};

TEST_F(ExampleSchoolRecords, OneTeacherLoopGivesOneMemberPerAdmittedTeacher)
{
    PrintRun run{*plan};
    TAuswahlMenge all;
    FillSet(all);
    ExcludeSetMember(2, all);
    ASSERT_TRUE(run.push('l', true, &all));
    TLoopRecordList list;
    collect(run, "{yx}{lk}", list);
    // One teacher is excluded, hence the count less one, and a list holds no more than
    // kMaxLoopRecords. With teacher 2 left out, item 2 is teacher 3.
    ASSERT_EQ(list.Count, std::min<int>(plan->LehrerZahl - 1, kMaxLoopRecords));
    EXPECT_EQ(list.item(1).Value, 1);
    EXPECT_EQ(list.item(2).Value, 3); // teacher 2 is not admitted
    EXPECT_EQ(list.item(1).Letter, 'l');
    EXPECT_EQ(list.item(1).Kind, kRecordMember);
}

TEST_F(ExampleSchoolRecords, KeyTextDecidesWhatCountsAsTheSameRecord)
{
    PrintRun run{*plan};
    TAuswahlMenge all;
    FillSet(all);
    ASSERT_TRUE(run.push('k', true, &all));
    TLoopRecordList list;
    collect(run, "{yEgleich}", list);
    EXPECT_EQ(list.Count, 1); // every record prints the same: only the first is kept
    // The list still holds one record from the collection above, so a count of 0 also shows that
    // collecting starts afresh.
    collect(run, "{kX}", list);
    EXPECT_EQ(list.Count, 0); // nothing printed: nothing kept
}

// Rows over teachers, columns over slots, the cell prints the subject.
TEST_F(ExampleSchoolRecords, TeacherBySlotCellHoldsTheTaughtUnit)
{
    // Finds the first lesson in the plan. Setting teacher ends both loops, as both test it, and
    // slot is set in the same statement; teacher 0 means that no lesson was found.
    std::size_t teacher = 0, slot = 0;
    for (std::size_t t = 1; t <= plan->LehrerZahl && !teacher; ++t)
        for (std::size_t s = 1; s <= plan->SlotZahl && !teacher; ++s)
            if (GetTeacherUnitAt(*plan, t, s) > 0)
                teacher = t, slot = s;
    ASSERT_NE(teacher, 0u);
    // Stays 0 when the teacher has a lesson in every slot, and the check on an empty cell is then
    // skipped.
    std::size_t freeSlot = 0;
    for (std::size_t s = 1; s <= plan->SlotZahl && !freeSlot; ++s)
        if (GetTeacherUnitAt(*plan, teacher, s) == 0)
            freeSlot = s;
    PrintRun run{*plan};
    // Members of a set for the level 'S' are chronological positions, not slot numbers, so the
    // slot is converted here. The record collected carries the slot number again.
    TAuswahlMenge rows, columns;
    IncludeSetMember(teacher, rows);
    IncludeSetMember(static_cast<std::size_t>(ChronologicalPosition(*plan, slot)), columns);
    ASSERT_TRUE(run.push('l', true, &rows));
    ASSERT_TRUE(run.push('S', true, &columns));
    TLoopRecordList list;
    collect(run, "{fk}", list);
    ASSERT_GE(list.Count, 1);
    EXPECT_EQ(list.item(1).Slot, slot);
    EXPECT_EQ(plan->unit(static_cast<std::size_t>(list.item(1).Value))->Lehrer, teacher);
    if (freeSlot) {
        // The level was pushed with a pointer to this set, so changing the set is enough and
        // nothing is pushed again. For the same reason a set must live as long as the run uses it.
        ClearSet(columns);
        IncludeSetMember(static_cast<std::size_t>(ChronologicalPosition(*plan, freeSlot)), columns);
        collect(run, "{fk}", list);
        EXPECT_EQ(list.Count, 0);
    }
}

TEST_F(ExampleSchoolRecords, UnitsSortByClassAndTeacher)
{
    TLoopRecordList list;
    const int n = std::min<int>(plan->EinheitenZahl, kMaxLoopRecords);
    ASSERT_GE(n, 2);
    // Items count from 1, so Count is raised before it is used as an index. The units go in from
    // the highest number down, which keeps the list from starting out in numeric order.
    for (int u = n; u >= 1; --u)
        list.item(++list.Count).Value = u;
    for (const char letter : {'k', 'l'}) {
        // Only neighbours are compared, and each check asks that the later one does not belong
        // before the earlier. Records with equal keys pass in both directions.
        SortLoopRecords(*plan, list, letter, true);
        for (int i = 1; i < list.Count; ++i)
            EXPECT_FALSE(LoopRecordLess(*plan, list.item(i + 1), list.item(i), letter)) << letter << i;
        SortLoopRecords(*plan, list, letter, false);
        for (int i = 1; i < list.Count; ++i)
            EXPECT_FALSE(LoopRecordLess(*plan, list.item(i), list.item(i + 1), letter)) << letter << i;
    }
    // Class-based records sort by the class in the high half, teacher-based ones by the teacher.
    TLoopRecordList classes;
    // The classes go in as 3, 1, 2. MakeSecond puts its first argument into the high half, which
    // high() reads back after sorting.
    for (std::uint32_t c : {3u, 1u, 2u}) {
        TLoopRecord& r = classes.item(++classes.Count);
        r.Kind = kRecordClassSlot;
        r.Second = MakeSecond(c, 0);
    }
    SortLoopRecords(*plan, classes, 'k', true);
    EXPECT_EQ(classes.item(1).high(), 1);
    EXPECT_EQ(classes.item(3).high(), 3);
    SortLoopRecords(*plan, classes, 'k', false);
    EXPECT_EQ(classes.item(1).high(), 3);
}

TEST(RecordSorting, DescendingTakesTheLastOfEqualKeysFirst)
{
    tdaten2 plan;
    TLoopRecordList list;
    // All three records have teacher 5 in the high half and differ only in the low half, 1 to 3,
    // which shows where each one ended up.
    for (int i = 1; i <= 3; ++i) {
        TLoopRecord& r = list.item(++list.Count);
        r.Kind = kRecordTeacherSlot;
        r.Second = MakeSecond(5, static_cast<std::uint32_t>(i)); // equal key, told apart by the room
    }
    SortLoopRecords(plan, list, 'l', false);
    EXPECT_EQ(list.item(1).low(), 3);
    // This sorts the list as the descending sort left it, with room 3 in front, not the order in
    // which the records were filled in.
    SortLoopRecords(plan, list, 'l', true);
    EXPECT_EQ(list.item(1).low(), 3); // ascending keeps the first of equals in place
}

// Records with equal keys follow their printed names, whichever order they were collected in:
// two units of one teacher, class and subject whose plans name them differently.
TEST(RecordSorting, EqualKeysAreOrderedByTheirPrintedName)
{
    testing_support::CoupledPlan f;
    const std::size_t teacher = f.teacher("A"), klasse = f.klasse("5a"), subject = f.subject("D");
    // The unit that is to sort last is created first, so going by the order of creation would give
    // the wrong result.
    const std::size_t later = f.unit(teacher, klasse, subject);
    const std::size_t earlier = f.unit(teacher, klasse, subject);
    tdaten2& plan = f.plan();
    // All three names are set on each unit because the loop below sorts by teacher, class and
    // subject in turn. "Erst" comes before "Zweit" under every letter.
    for (const std::size_t u : {later, earlier}) {
        TEinheit& e = *plan.Einheiten[u];
        const char* name = u == later ? "Zweit" : "Erst";
        e.LehrerBezeichner = name;
        e.KlassenBezeichner = name;
        e.FachBezeichner = name;
    }
    for (const char letter : {'l', 'k', 'f'}) {
        // Both starting orders must end the same way. A sort that merely left equal keys where
        // they were would pass one of them and fail the other.
        for (const bool reversed : {false, true}) {
            SCOPED_TRACE(std::string(1, letter) + (reversed ? " reversed" : ""));
            TLoopRecordList list;
            list.item(++list.Count).Value = static_cast<std::int32_t>(reversed ? earlier : later);
            list.item(++list.Count).Value = static_cast<std::int32_t>(reversed ? later : earlier);
            SortLoopRecords(plan, list, letter, true);
            EXPECT_EQ(list.item(1).Value, static_cast<std::int32_t>(earlier));
            SortLoopRecords(plan, list, letter, false);
            EXPECT_EQ(list.item(1).Value, static_cast<std::int32_t>(later));
        }
    }
}

TEST(RecordCollection, AbortIsNoticedEveryFiveHundredCollections)
{
    tdaten2 plan;
    PrintRun run{plan};
    int asked = 0;
    // Counts how often it is asked and always wants to stop, so the test sees both when the
    // question is put and what follows from it.
    run.abortRequested = [&] { ++asked; return true; };
    TLoopRecordList list(1);
    // After 499 collections the run is not yet aborted; the 500th puts the question once and sets
    // abort. The next collection returns an empty list without asking again.
    for (int i = 0; i < 499; ++i)
        CollectLoopRecords(run, "", list);
    EXPECT_FALSE(run.abort);
    CollectLoopRecords(run, "", list);
    EXPECT_TRUE(run.abort);
    EXPECT_EQ(asked, 1);
    CollectLoopRecords(run, "", list);
    EXPECT_EQ(list.Count, 0);
    EXPECT_EQ(asked, 1);
}

// Two teachers sharing a room, a third without lessons, and three rooms.
class SmallPlanRecords : public ::testing::Test {
protected:
    // At s1 teacher A has u1 in R1 and B has u2 in R2. At s2 A has u3 in R1 while B has u2 in R3
    // and R1 as well. Nothing is placed at s3, and C has no lesson at all. The expected records of
    // the tests below all follow from this table.
    void SetUp() override
    {
        A = f.teacher("A");
        B = f.teacher("B");
        C = f.teacher("C");
        const std::size_t k5a = f.klasse("5a"), k5b = f.klasse("5b");
        const std::size_t deutsch = f.subject("D"), mathe = f.subject("M");
        R1 = f.room("R1");
        R2 = f.room("R2");
        R3 = f.room("R3");
        s1 = f.slot(1, 1);
        s2 = f.slot(1, 2);
        s3 = f.slot(1, 3);
        u1 = f.unit(A, k5a, deutsch);
        u2 = f.unit(B, k5b, mathe);
        u3 = f.unit(A, k5b, mathe);
        layout_fixture::Place(plan(), u1, s1, R1);
        layout_fixture::Place(plan(), u2, s1, R2);
        layout_fixture::Place(plan(), u3, s2, R1);
        // At s2 teacher B teaches in R3 and uses R1 as a second room, where A is the occupant.
        layout_fixture::Place(plan(), u2, s2, R3);
        ASSERT_EQ(AssignRoomAtSlot(plan(), R1, B, s2, kRoomModeAdd, 0), 2);
    }
    tdaten2& plan() { return f.plan(); }
    // Turns a slot number into the member that a set for the level 'S' needs.
    int position(std::size_t slot) { return ChronologicalPosition(plan(), slot); }
    // Collects into a new list with whatever levels the run holds, so a test pushes them first.
    TLoopRecordList collect(PrintRun& run, const std::string& key)
    {
        TLoopRecordList list;
        PrepareTextEvaluation(run, key);
        CollectLoopRecords(run, key, list);
        return list;
    }
    // Builds a set from its members. Tests keep the result in a variable of their own, because the
    // level gets only its address.
    static TAuswahlMenge Set(std::initializer_list<int> members)
    {
        TAuswahlMenge set;
        for (const int m : members)
            IncludeSetMember(static_cast<std::size_t>(m), set);
        return set;
    }

    testing_support::CoupledPlan f;
    std::size_t A = 0, B = 0, C = 0, R1 = 0, R2 = 0, R3 = 0, s1 = 0, s2 = 0, s3 = 0, u1 = 0, u2 = 0, u3 = 0;
};

// Over a room and a slot, every teacher using the room gives the unit taught there, also the
// one for whom the room is only a second room.
TEST_F(SmallPlanRecords, RoomOccupancyTakesEveryUserOfTheRoom)
{
    PrintRun run{plan()};
    // R1 at s2 is used by A, who teaches u3 there, and by B, whose u2 is placed in R3. Two records
    // are expected, and both carry R1 in the low half, also the one for u2.
    TAuswahlMenge rooms = Set({static_cast<int>(R1)}), slots = Set({position(s2)});
    ASSERT_TRUE(run.push('r', true, &rooms));
    ASSERT_TRUE(run.push('S', true, &slots));
    const TLoopRecordList list = collect(run, "{vlk}");
    ASSERT_EQ(list.Count, 2);
    EXPECT_EQ(list.item(1).Value, static_cast<int>(u3));
    EXPECT_EQ(list.item(2).Value, static_cast<int>(u2));
    for (int i = 1; i <= 2; ++i) {
        EXPECT_EQ(list.item(i).low(), R1);
        EXPECT_EQ(list.item(i).Slot, s2);
        EXPECT_EQ(list.item(i).Kind, kRecordUnit);
    }
}

// Without a room loop a room field lists every room at the slot, occupied or not.
TEST_F(SmallPlanRecords, RoomFieldWithoutRoomLoopListsEveryRoom)
{
    PrintRun run{plan()};
    // Day 1 and period 1 together are s1, where R1 and R2 are occupied and R3 is not. All three
    // records still have Value 0: they stand for rooms, not for the units taught in them.
    TAuswahlMenge days = Set({1}), periods = Set({1});
    ASSERT_TRUE(run.push('t', true, &days));
    ASSERT_TRUE(run.push('s', true, &periods));
    const TLoopRecordList list = collect(run, "{rk}");
    ASSERT_EQ(list.Count, 3);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(list.item(i).low(), i);
        EXPECT_EQ(list.item(i).Value, 0);
        EXPECT_EQ(list.item(i).Slot, s1);
    }
}

// A teacher field over slots also prints the teachers who are free there.
TEST_F(SmallPlanRecords, TeacherFieldGivesTheFreeTeachersTheirSlotRecord)
{
    PrintRun run{plan()};
    // At s1 A and B teach u1 and u2, so their records are units. C is free and gets a record
    // without a unit, with the teacher in the high half.
    TAuswahlMenge days = Set({1}), periods = Set({1});
    ASSERT_TRUE(run.push('t', true, &days));
    ASSERT_TRUE(run.push('s', true, &periods));
    const TLoopRecordList list = collect(run, "{lk}");
    ASSERT_EQ(list.Count, 3);
    EXPECT_EQ(list.item(1).Value, static_cast<int>(u1));
    EXPECT_EQ(list.item(2).Value, static_cast<int>(u2));
    EXPECT_EQ(list.item(3).Kind, kRecordTeacherSlot);
    EXPECT_EQ(list.item(3).Value, 0);
    EXPECT_EQ(list.item(3).high(), C);
    EXPECT_EQ(list.item(3).Slot, s1);
}

// A teacher loop collects the lessons and free slots; the teacher's duties attach to them one
// each, and a duty left over becomes a record of its own.
TEST_F(SmallPlanRecords, DutiesAttachToTheRecordsCollectedBeforeThem)
{
    // Each duty is entered twice, in the plan's duty table and in the teacher's own list. All
    // three belong to A and lie at s1.
    plan().AufsichtenZahl = 3;
    for (std::size_t d = 1; d <= 3; ++d) {
        plan().Aufsichten[d].Lehrer = static_cast<std::uint16_t>(A);
        plan().Aufsichten[d].Slot = static_cast<std::uint8_t>(s1);
        plan().teacher(A)->Aufsichten[d] = static_cast<std::uint16_t>(d);
    }
    PrintRun run{plan()};
    TAuswahlMenge teachers = Set({static_cast<int>(A)}), slots = Set({position(s1), position(s3)}), all;
    FillSet(all);
    ASSERT_TRUE(run.push('l', true, &teachers));
    ASSERT_TRUE(run.push('S', true, &slots));
    ASSERT_TRUE(run.push('x', false, &all)); // free slots and special hours wanted
    const TLoopRecordList list = collect(run, "{tk}{sk}{alk}");
    // A has u1 at s1 and is free at s3, which gives two records. Duty 1 joins the first and duty 2
    // the second, although that record's slot is s3 and the duty lies at s1. Duty 3 finds no
    // record left and becomes the third.
    ASSERT_EQ(list.Count, 3);
    EXPECT_EQ(list.item(1).Value, static_cast<int>(u1));
    // Kind is a set of flags, so a unit with a duty attached carries both.
    EXPECT_EQ(list.item(1).Kind, kRecordUnit | kRecordDuty);
    EXPECT_EQ(list.item(1).Duty, 1);
    EXPECT_EQ(list.item(2).Kind, kRecordTeacherSlot | kRecordDuty);
    EXPECT_EQ(list.item(2).Slot, s3);
    EXPECT_EQ(list.item(2).Duty, 2);
    EXPECT_EQ(list.item(3).Kind, kRecordDuty);
    EXPECT_EQ(list.item(3).Duty, 3);
}

// A date level lets a slot through when an admitted day of the output date range falls on
// its weekday.
TEST_F(SmallPlanRecords, DateLevelAdmitsTheWeekdaysOfItsDays)
{
    // Stands in for the substitution data with a date range of seven days from the given first
    // day. A first day of 0 means no range, and the count for 'V' is then 0 too.
    class Range final : public SubstitutionSelectionData {
    public:
        explicit Range(std::int32_t first) : first_(first) {}
        int EntityCount(char letter) const override { return letter == 'V' && first_ ? 7 : 0; }
        std::string EntityName(char, int) const override { return {}; }
        std::int32_t FirstDayOfDateRange() const override { return first_; }

    private:
        std::int32_t first_;
    };
    // 6000 whole weeks after a Monday is a Monday again, so member 3 of the 'V' set, the third day
    // of the range, is a Wednesday.
    const Range fromMonday(2 + 7 * 6000); // day 2 was Monday, 1.1.1900
    SetSubstitutionSelectionData(&fromMonday);
    PrintRun run{plan()};
    TAuswahlMenge wednesday = Set({3});
    ASSERT_TRUE(run.push('V', false, &wednesday));
    TLoopRecord record;
    record.Value = static_cast<int>(u1);
    struct Case {
        std::size_t slot;
        bool passes;
    };
    // The slot on day 3 falls on the admitted Wednesday and passes, while s1 on Monday does not. A
    // record with slot 0 has no weekday to compare and is let through.
    for (const Case c : {Case{f.slot(3, 1), true}, Case{s1, false}, Case{0, true}}) {
        record.Slot = static_cast<std::uint8_t>(c.slot);
        EXPECT_EQ(MatchesLoopLevels(run, record, 0, kNoLoopLetter), c.passes) << c.slot;
    }
    const Range none(0);
    SetSubstitutionSelectionData(&none);
    // The same Wednesday slot that passed above, so the missing range alone makes the difference.
    record.Slot = static_cast<std::uint8_t>(f.slot(3, 1));
    EXPECT_FALSE(MatchesLoopLevels(run, record, 0, kNoLoopLetter)); // no range: no day falls on it
    // The data is registered by address and both objects are local to this test, so the pointer is
    // taken back before they go out of scope.
    SetSubstitutionSelectionData(nullptr);
}

} // namespace
