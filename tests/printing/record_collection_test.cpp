#include "printing/record_collection.h"
#include "printing/text_expansion.h"

#include "planfile/plan_loading.h"
#include "plandata/plan_entries.h"
#include "plandata/tdaten2.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

using namespace korva;

class ExampleSchoolRecords : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        plan = std::make_unique<tdaten2>();
        std::vector<std::string> messages;
        ASSERT_TRUE(ReadPlanFile(*plan, std::filesystem::path(KORVA_FIXTURES) / ".." / ".." / "examples" / "Lindenpark.BAL", &messages));
    }
    static void TearDownTestSuite() { plan.reset(); }
    static inline std::unique_ptr<tdaten2> plan;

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
    collect(run, "{kX}", list);
    EXPECT_EQ(list.Count, 0); // nothing printed: nothing kept
}

// Rows over teachers, columns over slots, the cell prints the subject.
TEST_F(ExampleSchoolRecords, TeacherBySlotCellHoldsTheTaughtUnit)
{
    std::size_t teacher = 0, slot = 0;
    for (std::size_t t = 1; t <= plan->LehrerZahl && !teacher; ++t)
        for (std::size_t s = 1; s <= plan->SlotZahl && !teacher; ++s)
            if (GetTeacherUnitAt(*plan, t, s) > 0)
                teacher = t, slot = s;
    ASSERT_NE(teacher, 0u);
    std::size_t freeSlot = 0;
    for (std::size_t s = 1; s <= plan->SlotZahl && !freeSlot; ++s)
        if (GetTeacherUnitAt(*plan, teacher, s) == 0)
            freeSlot = s;
    PrintRun run{*plan};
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
    for (int u = n; u >= 1; --u)
        list.item(++list.Count).Value = u;
    for (const char letter : {'k', 'l'}) {
        SortLoopRecords(*plan, list, letter, true);
        for (int i = 1; i < list.Count; ++i)
            EXPECT_FALSE(LoopRecordLess(*plan, list.item(i + 1), list.item(i), letter)) << letter << i;
        SortLoopRecords(*plan, list, letter, false);
        for (int i = 1; i < list.Count; ++i)
            EXPECT_FALSE(LoopRecordLess(*plan, list.item(i), list.item(i + 1), letter)) << letter << i;
    }
    // Class-based records sort by the class in the high half, teacher-based ones by the teacher.
    TLoopRecordList classes;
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
    for (int i = 1; i <= 3; ++i) {
        TLoopRecord& r = list.item(++list.Count);
        r.Kind = kRecordTeacherSlot;
        r.Second = MakeSecond(5, static_cast<std::uint32_t>(i)); // equal key, told apart by the room
    }
    SortLoopRecords(plan, list, 'l', false);
    EXPECT_EQ(list.item(1).low(), 3);
    SortLoopRecords(plan, list, 'l', true);
    EXPECT_EQ(list.item(1).low(), 3); // ascending keeps the first of equals in place
}

TEST(RecordCollection, AbortIsNoticedEveryFiveHundredCollections)
{
    tdaten2 plan;
    PrintRun run{plan};
    int asked = 0;
    run.abortRequested = [&] { ++asked; return true; };
    TLoopRecordList list(1);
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

} // namespace
