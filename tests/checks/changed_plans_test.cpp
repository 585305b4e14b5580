/*
 * Compares a small school's plan with an earlier copy of itself and checks what the comparison
 * reports and marks. SetUp places two lessons and keeps the copy in old; a test then changes the
 * plan, and run matches the two plans and lists the changed class, teacher or room plans. The
 * comparison writes its marks into the live plan's own entries, so the tests also check that the
 * marks can be cleared and stay out of a saved file. Two plain tests at the end cover the
 * highlight bits and the choice of a layout file.
 */
#include "checks/changed_plans.h"

#include "checks_fixture.h"

#include "planfile/plan_loading.h"
#include "planfile/plan_text_writer.h"
#include "plandata/entity_texts.h"
#include "plandata/hour_counts.h"
#include "plandata/plan_entries.h"
#include "plandata/plan_changes.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/time_wishes.h"
#include "plandata/week_grid.h"
#include "support/temp_dir.h"

#include <gmock/gmock.h>

namespace checks_testing {
namespace {

using ::testing::ElementsAre;

class ChangedPlansTest : public ChecksTest {
protected:
    void SetUp() override
    {
        ChecksTest::SetUp();
        r1 = f.room("R1");
        r2 = f.room("R2");
        ASSERT_TRUE(PlaceCouplingBlockWithUndo(plan(), 1, f.slot(1, 1), 1)); // A 7a M at Mo1
        AssignRoomAtSlot(plan(), r1, tA, f.slot(1, 1), 0, 0);
        ASSERT_TRUE(PlaceCouplingBlockWithUndo(plan(), 2, f.slot(1, 2), 1)); // B 7a D at Mo2
        RecountAllHours(plan());
        // The copy is taken last, once lessons, room and recounted hours are in place, so what a
        // test changes afterwards is the whole difference between the two plans.
        old = testing_support::CopyOf(plan());
    }
    // Returns a reference to the fixture's result, which the next call overwrites. The set
    // changed, the titles and the marks in the plan are left behind for the test to inspect.
    const TestResult& run(int kind)
    {
        c.open = &plan();
        c.comparison = old.get();
        c.comparisonFile = "alt.bal";
        MatchComparisonPlan(c);
        ChangedPlansRun job;
        job.kind = kind;
        for (std::size_t n = 1; n < 300; ++n)
            IncludeSetMember(n, job.selected);
        job.progress = [this](const std::string& title) { titles.push_back(title); };
        ListChangedPlans(plan(), c, job, changed, result);
        return result;
    }
    std::string at(int d, int p) { return FormatSlotShortLabel(plan(), f.slot(d, p)); }

    std::unique_ptr<tdaten2> old;
    PlanComparison c;
    TestResult result;
    TAuswahlMenge changed{};
    std::vector<std::string> titles;
    std::size_t r1 = 0, r2 = 0;
};

TEST_F(ChangedPlansTest, UnchangedPlansGiveNoLine)
{
    EXPECT_EQ(run(kChangedClassPlans).count, 0u);
    // The literal is split after \xFC because b and e are hex digits and would otherwise be read
    // as part of the escape.
    EXPECT_EQ(result.title, "Ge\xE4nderte Klassenpl\xE4ne gegen\xFC" "ber alt.bal");
    EXPECT_THAT(titles, ElementsAre("Planvergleich:  7a", "Planvergleich:  7b"));
}

TEST_F(ChangedPlansTest, AMovedLessonMarksBothSlotsAndShowsTheEmptiedOne)
{
    RemoveUnitFromSlot(plan(), 1, f.slot(1, 1));
    ASSERT_TRUE(PlaceCouplingBlockWithUndo(plan(), 1, f.slot(2, 2), 1));
    EXPECT_THAT(run(kChangedClassPlans).lines, ElementsAre("7a : " + at(1, 1) + " " + at(2, 2)));
    EXPECT_TRUE(IsSetMember(k7a, changed));
    EXPECT_FALSE(IsSetMember(k7b, changed));
    EXPECT_TRUE(IsSlotMarked(plan(), 1, k7a, 1, 1));
    EXPECT_TRUE(IsSlotMarked(plan(), 1, k7a, 2, 2));
    // The period comes before the day here, as the reload test passes SlotStunde before SlotTag.
    // So this asks about Mo2, where B's lesson did not change.
    EXPECT_FALSE(IsSlotMarked(plan(), 1, k7a, 2, 1));
    // The emptied slot has no lesson to carry a mark, so the mark is an entry of its own; clearing
    // must turn it back into 0.
    EXPECT_EQ(plan().schoolClass(k7a)->Plan[f.slot(1, 1)], kTemporaryMarkEntry);

    ClearSlotMarks(plan());
    EXPECT_EQ(plan().schoolClass(k7a)->Plan[f.slot(1, 1)], 0);
    EXPECT_FALSE(IsSlotMarked(plan(), 1, k7a, 1, 1));
}

TEST_F(ChangedPlansTest, AChangedRoomChangesTheTeacherPlan)
{
    AssignRoomAtSlot(plan(), r2, tA, f.slot(1, 1), 0, 0);
    // The lesson itself did not move: a different room at the same slot is enough to list the
    // teacher's plan.
    EXPECT_THAT(run(kChangedTeacherPlans).lines, ElementsAre(GetTeacherFullName(plan(), tA) + " : " + at(1, 1)));
    // In the room plans R1 lost the lesson and R2 gained it.
    EXPECT_EQ(run(kChangedRoomPlans).count, 2u);
    EXPECT_EQ(plan().room(r1)->Belegung[f.slot(1, 1)].Lehrer, kTemporaryMarkEntry);
}

// The marks are for the screen and the printout: a plan saved while they are set holds none.
TEST_F(ChangedPlansTest, APlanSavedWithMarksKeepsThemOutOfTheFile)
{
    RemoveUnitFromSlot(plan(), 1, f.slot(1, 1));
    ASSERT_TRUE(PlaceCouplingBlockWithUndo(plan(), 1, f.slot(2, 2), 1));
    run(kChangedClassPlans);
    run(kChangedTeacherPlans);
    // Makes sure both runs really left a mark at Mo1; without marks in the plan the checks on the
    // file would prove nothing.
    ASSERT_EQ(plan().teacher(tA)->Plan[f.slot(1, 1)], kTemporaryMarkEntry);
    ASSERT_EQ(plan().schoolClass(k7a)->Plan[f.slot(1, 1)], kTemporaryMarkEntry);

    testing_support::TempDir dir;
    ASSERT_TRUE(WritePlanTextFile(plan(), dir / "plan.BAL"));
    // No placed entry names the special hour of the mark.
    const std::string text = testing_support::readFile(dir / "plan.BAL");
    const std::string mark = "\"" + plan().Sonderstunden[14].Kuerzel.str() + "\"";
    for (std::size_t pos = text.find(mark); pos != std::string::npos; pos = text.find(mark, pos + 1)) {
        // On the first line rfind finds no newline and returns npos; adding 1 wraps to 0, the
        // start of the text.
        const std::size_t lineStart = text.rfind('\n', pos) + 1;
        EXPECT_EQ(text.compare(lineStart, 4, "\"X14"), 0) << text.substr(lineStart, text.find('\n', pos) - lineStart);
    }

    auto back = std::make_unique<tdaten2>();
    ASSERT_TRUE(ReadPlanFile(*back, dir / "plan.BAL", nullptr));
    for (std::size_t s = 1; s <= back->SlotZahl; ++s) {
        EXPECT_NE(back->teacher(tA)->Plan[s], kTemporaryMarkEntry) << s;
        EXPECT_NE(back->schoolClass(k7a)->Plan[s], kTemporaryMarkEntry) << s;
        EXPECT_FALSE(IsSlotMarked(*back, 1, k7a, back->SlotStunde[s], back->SlotTag[s])) << s;
    }
    // What was really planned is in the file.
    EXPECT_EQ(back->teacher(tA)->Plan[f.slot(2, 2)], 1);
}

// The print panel's switches: text colour and background exclude each other, a colour keeps
// the switches, bold stands apart.
TEST(ChangeHighlightTest, SwitchesAndColour)
{
    constexpr std::uint32_t bold = 0x4000000, background = 0x2000000, text = 0x8000000;
    EXPECT_EQ(WithHighlightTextColour(bold | background | 0xFF, true), bold | text | 0xFF);
    EXPECT_EQ(WithHighlightBackground(bold | text | 0xFF, true), bold | background | 0xFF);
    EXPECT_EQ(WithHighlightTextColour(text | background, false), background);
    EXPECT_EQ(WithHighlightBackground(text | background, false), text);
    EXPECT_EQ(WithHighlightBold(bold | text, false), text);
    EXPECT_EQ(WithHighlightBold(text, true), bold | text);
    // The new colour gives its low 24 bits only: the top byte of 0xFF0000AB is dropped, so it
    // cannot disturb the switch bits.
    EXPECT_EQ(WithHighlightColour(bold | text | 0x123456, 0xFF0000AB), bold | text | 0xAB);
}

TEST(ChangedPlansLayoutTest, ThePrintMenuEntryOfTheKindsLetterElseTheStandardFile)
{
    // The letter after the tilde picks the entry, k for class plans and l for teacher plans. Of
    // two entries with k the first wins, and room plans find no entry here, so they fall back to
    // rplan.ft.
    const std::vector<std::string> menu = {"klassen.ft~k", "lehrer.ft~l", "zweit.ft~k", "ohne.ft", "leer.ft~"};
    EXPECT_EQ(ChangedPlansLayoutFile(menu, kChangedClassPlans), "klassen.ft");
    EXPECT_EQ(ChangedPlansLayoutFile(menu, kChangedTeacherPlans), "lehrer.ft");
    EXPECT_EQ(ChangedPlansLayoutFile(menu, kChangedRoomPlans), "rplan.ft");
    EXPECT_EQ(ChangedPlansLayoutFile({}, kChangedClassPlans), "kplan.ft");
    // The first letter after the tilde decides, so kx still counts as k, and the path before the
    // tilde is kept whole.
    EXPECT_EQ(ChangedPlansLayoutFile({"C:\\formate\\lk.ft~kx"}, kChangedClassPlans), "C:\\formate\\lk.ft");
}

} // namespace
} // namespace checks_testing
