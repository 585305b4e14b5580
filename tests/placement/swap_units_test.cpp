/*
 * Exchanges two slots in the timetable of a class or a teacher and checks that coupled lessons
 * move together and that one undo restores the plan. A copy of the plan made before the exchange
 * is the reference, and PlanDifferences compares against it after UndoLastStep. The set-up places
 * only sport on day 1 period 1 and religion on day 1 period 3; maths stays unplaced until a test
 * needs it. Where a test asks CanSwapLessons first, SwapTwoLessons follows only on a yes.
 */
#include "placement/swap_units.h"

#include "plandata/plan_changes.h"
#include "plandata/rooms_at_slots.h"

#include "placing_fixture.h"
#include "support/scripted_dialogs.h"

#include <functional>
#include <string>
#include <vector>

using namespace korva;
using placing_testing::TwoClassSchoolTest;
using placing_testing::PlanInconsistencies;
using testing_support::CopyOf;
using testing_support::PlanDifferences;
using testing_support::ScriptedDialogs;

namespace {

// Sport of 5a (A) and 5b (B) is coupled with fixed rooms, and so is religion (C in 5a, D in 5b);
// A also teaches maths in 5a.
class SwapUnitsTest : public TwoClassSchoolTest {
protected:
    void SetUp() override
    {
        // The base set-up has to come first, since the teachers a to d and the classes k5a and k5b
        // used below are not set here.
        TwoClassSchoolTest::SetUp();
        h1 = f.room("H1");
        h2 = f.room("H2");
        const std::size_t sport = f.subject("Sp");
        const std::size_t religion = f.subject("Re");
        const std::size_t maths = f.subject("M");
        sa = f.unit(a, k5a, sport);
        sb = f.unit(b, k5b, sport);
        // Coupling comes before placing, so that placing sa also puts sb into the plan of 5b.
        f.couple({sa, sb});
        unit(sa).Raum = static_cast<std::uint16_t>(h1);
        unit(sb).Raum = static_cast<std::uint16_t>(h2);
        ra = f.unit(c, k5a, religion);
        rb = f.unit(d, k5b, religion);
        f.couple({ra, rb});
        m = f.unit(a, k5a, maths, 4);
        place(sa, slot(1, 1));
        // The rooms are entered at the slot itself, because the first test reads them back from
        // teacher A's slot entries after the exchange.
        AssignRoomAtSlot(plan(), h1, a, slot(1, 1), 0, 0);
        AssignRoomAtSlot(plan(), h2, b, slot(1, 1), 0, 0);
        place(ra, slot(1, 3));
    }
    std::size_t h1 = 0, h2 = 0, sa = 0, sb = 0, ra = 0, rb = 0, m = 0;
};

TEST_F(SwapUnitsTest, TwoCoupledLessonsTradePlacesInEveryPlanAsOneUndoAction)
{
    const auto before = CopyOf(plan());
    ScriptedDialogs dialogs;

    // Kind 1 names a class plan, here that of 5a. The call mentions neither 5b nor its teachers,
    // yet their entries have to follow through the couplings.
    ASSERT_TRUE(SwapTwoLessons(plan(), 1, k5a, slot(1, 1), slot(1, 3)));

    for (std::size_t k : {k5a, k5b}) {
        EXPECT_EQ(classEntry(k, slot(1, 3)), static_cast<int>(k == k5a ? sa : sb));
        EXPECT_EQ(classEntry(k, slot(1, 1)), static_cast<int>(k == k5a ? ra : rb));
    }
    EXPECT_EQ(teacherEntry(b, slot(1, 3)), static_cast<int>(sb));
    EXPECT_EQ(teacherEntry(d, slot(1, 1)), static_cast<int>(rb));
    EXPECT_EQ(plan().teacher(a)->Raeume[slot(1, 3)].Raum[1], h1) << "the rooms go with the lesson";
    // A no longer teaches in period 1, so no room entry may remain there.
    EXPECT_EQ(plan().teacher(a)->Raeume[slot(1, 1)].Anzahl, 0);
    EXPECT_EQ(PlanInconsistencies(plan()), "");
    EXPECT_TRUE(dialogs.messages().empty());
    EXPECT_TRUE(dialogs.modals().empty());

    UndoLastStep(plan(), -1);
    EXPECT_EQ(PlanDifferences(plan(), *before), "") << "one undo takes the whole exchange back";
}

TEST_F(SwapUnitsTest, WhichExchangesTheSwapTestAllows)
{
    struct Case {
        const char* name;
        // The arrange step and the index are functions, not values, because the set-up runs again
        // for each case and they must see the handles it has just filled.
        std::function<void()> arrange;
        std::uint8_t kind;
        std::function<std::size_t()> index;
        int dayA, periodA, dayB, periodB;
        bool expected;
    };
    // In the busy-teacher case 5a itself could trade, but sport takes B along, and B already
    // teaches 6a in period 3.
    const std::vector<Case> cases = {
        {"two empty slots", [] {}, 1, [&] { return k5a; }, 2, 1, 2, 2, false},
        {"a slot with itself", [] {}, 1, [&] { return k5a; }, 1, 1, 1, 1, false},
        {"a lesson into a free slot", [] {}, 1, [&] { return k5a; }, 1, 1, 2, 2, true},
        {"two lessons of one teacher", [&] { place(m, slot(2, 4)); }, 2, [&] { return a; }, 1, 1, 2, 4, true},
        {"the coupled class's teacher is busy at the other slot",
         [&] { place(f.unit(b, f.klasse("6a"), 1), slot(1, 3)); }, 1, [&] { return k5a; }, 1, 1, 1, 3, false},
        {"an hours-per-day limit within one day",
         [&] {
             // With one maths hour allowed per day, moving it from period 1 to 5 of day 2 leaves
             // that day's count at 1.
             unit(m).MaxProTag = 1;
             place(m, slot(2, 1));
             plan().schoolClass(k5a)->Plan[slot(2, 2)] = 0;
         },
         1, [&] { return k5a; }, 2, 1, 2, 5, true},
        {"an hours-per-day limit across days",
         [&] {
             // Day 3 already has its one maths hour; a second one coming from day 2 would make two
             // against a limit of 1.
             unit(m).MaxProTag = 1;
             place(m, slot(2, 1));
             place(m, slot(3, 1));
         },
         1, [&] { return k5a; }, 2, 1, 3, 5, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // A fresh plan keeps lessons of the previous case out. It must be in place before SetUp
        // fills it, and arrange runs last because it uses the new handles.
        f = testing_support::CoupledPlan();
        SetUp();
        k.arrange();
        const std::size_t sa_ = slot(k.dayA, k.periodA), sb_ = slot(k.dayB, k.periodB);
        const std::int32_t atA = k.kind == 1 ? classEntry(k.index(), sa_) : teacherEntry(k.index(), sa_);
        EXPECT_EQ(CanSwapLessons(plan(), k.kind, k.index(), sa_, sb_, atA), k.expected);
        if (!k.expected)
            continue;
        const auto before = CopyOf(plan());
        ScriptedDialogs dialogs;
        ASSERT_TRUE(SwapTwoLessons(plan(), k.kind, k.index(), sa_, sb_));
        EXPECT_EQ(PlanInconsistencies(plan()), "");
        UndoLastStep(plan(), -1);
        EXPECT_EQ(PlanDifferences(plan(), *before), "");
    }
}

TEST_F(SwapUnitsTest, ADoubleMeetingASingleTakesTheFollowingLessonAlong)
{
    // The block size is set before placing, so the lesson fills periods 1 and 2 of day 2. The
    // singles g and h fill the same periods of day 3, so two periods have to move each way
    // although the call names only the first of each.
    unit(m).Blockgroesse = 2;
    place(m, slot(2, 1), 2);
    const std::size_t e = f.teacher("E");
    const std::size_t g = f.unit(e, k5a, 1);
    const std::size_t h = f.unit(f.teacher("F"), k5a, 1);
    place(g, slot(3, 1));
    place(h, slot(3, 2));
    ASSERT_TRUE(CanSwapLessons(plan(), 1, k5a, slot(2, 1), slot(3, 1), static_cast<std::int32_t>(m)));
    const auto before = CopyOf(plan());

    ASSERT_TRUE(SwapTwoLessons(plan(), 1, k5a, slot(2, 1), slot(3, 1)));
    EXPECT_EQ(classEntry(k5a, slot(3, 1)), static_cast<int>(m));
    EXPECT_EQ(classEntry(k5a, slot(3, 2)), static_cast<int>(m));
    EXPECT_EQ(classEntry(k5a, slot(2, 1)), static_cast<int>(g));
    EXPECT_EQ(classEntry(k5a, slot(2, 2)), static_cast<int>(h)) << "the lesson after the single one is not lost";
    EXPECT_EQ(PlanInconsistencies(plan()), "");
    UndoLastStep(plan(), -1);
    EXPECT_EQ(PlanDifferences(plan(), *before), "");
}

} // namespace
