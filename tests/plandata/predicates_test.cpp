/*
 * Checks the questions a plan answers about its units and teachers: whether a slot suits a unit's
 * time setting, how a unit's hours lie in blocks, which units and subjects collide, and which
 * teachers are free. The tests build a plan through CoupledPlan, write the fields in question
 * directly and compare the answers. The morning edge sets live in the shared program state and
 * have to be rebuilt with BuildTimeSettingSlotSets whenever the week changes. Where placed hours
 * matter, lessons are put in with PlaceCouplingBlockWithUndo first.
 */
#include "plandata/predicates.h"

#include "plandata/plan_changes.h"
#include "plandata/week_grid.h"

#include "coupled_plan_fixture.h"

#include <gtest/gtest.h>

using namespace korva;
using testing_support::CoupledPlan;

namespace {

TEST(TimeSetting, AllowsTheSlotsItsFlagsAndValueName)
{
    CoupledPlan f;
    const std::size_t u = f.unit(f.teacher("A"), f.klasse("5a"), f.subject("M"));
    f.plan().ZeitfilterZahl = 1;
    // Filter 1 holds only Tuesday period 2. With ZeitfilterZahl at 1, a setting that names filter
    // 2 lies beyond the plan and allows nothing.
    IncludeSetMember(f.slot(2, 2), f.plan().Zeitfilter[1]);
    BuildTimeSettingSlotSets(f.plan());

    // What value means depends on flags: a set of days, a set of periods, a slot number or a
    // filter number.
    struct Case {
        const char* name;
        std::uint16_t flags;
        std::uint16_t value;
        int day, period;
        bool allowed;
    };
    // Days and periods are bits counted from 0: value 5 has bits 0 and 2 and means days 1 and 3,
    // and 1u << 3 means period 4. Slot 8 is Tuesday period 2, after Monday's 6 morning slots. In
    // the last row slot and filter are asked for together; Thursday period 4 fits neither, yet it
    // is allowed, so this combination sets no limit.
    const std::vector<Case> cases = {
        {"no setting", 0, 0, 3, 9, true},
        {"morning, in the morning", kZeitMorgens, 0, 1, 3, true},
        {"morning, in the afternoon", kZeitMorgens, 0, 1, 8, false},
        {"afternoon", kZeitNachmittags, 0, 4, 8, true},
        {"same day alone allows nothing", kZeitGleicherTag, 0, 1, 1, false},
        {"morning on days 1 and 3: day 3", kZeitMorgens | kZeitTage, 5, 3, 2, true},
        {"morning on days 1 and 3: day 2", kZeitMorgens | kZeitTage, 5, 2, 2, false},
        {"certain days with value 0 allows every day", kZeitTage, 0, 5, 9, true},
        {"certain days", kZeitTage, 2, 2, 9, true},
        {"certain periods", kZeitStunden, 1u << 3, 1, 4, true},
        {"certain periods, another", kZeitStunden, 1u << 3, 1, 5, false},
        {"edge period, first of the morning", kZeitRandstunde, 0, 2, 1, true},
        {"edge period, last of the morning", kZeitRandstunde, 0, 2, 6, true},
        {"edge period, inside", kZeitRandstunde, 0, 2, 3, false},
        {"edge at midday, last of the morning", kZeitRandstundeMittags, 0, 2, 6, true},
        {"edge at midday, first", kZeitRandstundeMittags, 0, 2, 1, false},
        {"fixed slot", kZeitSlot, 8, 2, 2, true},
        {"fixed slot, another", kZeitSlot, 8, 2, 3, false},
        {"time filter", kZeitFilter, 1, 2, 2, true},
        {"time filter, outside", kZeitFilter, 1, 2, 3, false},
        {"a filter beyond the plan's", kZeitFilter, 2, 2, 2, false},
        {"a combination of the value bits", kZeitSlot | kZeitFilter, 8, 4, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same unit serves all cases, so both fields are written anew each round and nothing
        // carries over.
        f.plan().unit(u)->Zeitvorgabe = c.flags;
        f.plan().unit(u)->ZeitvorgabeWert = c.value;
        EXPECT_EQ(IsSlotAllowedByTimeSetting(f.plan(), u, f.slot(c.day, c.period)), c.allowed);
    }
    EXPECT_FALSE(IsSlotAllowedByTimeSetting(f.plan(), 99, 1));
}

TEST(TimeSetting, ADayWithOneMorningSlotHasItInBothEdgeSets)
{
    CoupledPlan f;
    tdaten2& plan = f.plan();
    // Changes the kind of periods 2 to 6, which leaves period 1 as Wednesday's only morning slot.
    for (std::size_t p = 2; p <= 6; ++p)
        plan.Stundenart[3][p] = 2; // Wednesday: one morning period
    // Renumbering has to come first: the sets store slot numbers, and sets built before it would
    // hold the old ones.
    RenumberSlots(plan);
    BuildTimeSettingSlotSets(plan);
    const std::size_t wednesday = plan.slotAt(3, 1);
    // The day's only morning slot is both its first and its last, so it belongs to the set of
    // edges and to the set of morning ends.
    EXPECT_TRUE(IsSetMember(wednesday, programState().MorningEdgeSlots));
    EXPECT_TRUE(IsSetMember(wednesday, programState().MorningEndSlots));
}

TEST(UnitBlocks, NormalizingGivesDoubleLessonUnitsABlockSize)
{
    CoupledPlan f;
    const std::size_t u = f.unit(f.teacher("A"), f.klasse("5a"), f.subject("M"), 4);
    TEinheit& e = *f.plan().unit(u);
    // Two double lessons are demanded while block size and daily limit still say 1. Normalizing
    // has to raise both, or no double lesson would fit on a day.
    e.MinDoppelstunden = 2;
    e.MaxDoppelstunden = 2;
    e.Blockgroesse = 1;
    e.MaxProTag = 1;
    NormalizeUnitBlockSettings(f.plan());
    EXPECT_EQ(e.Blockgroesse, 2);
    EXPECT_GE(e.MaxProTag, 2);
    EXPECT_TRUE(IsBlockUnit(f.plan(), u));
    // 4 weekly hours in blocks of 2 make two blocks, so the unit is a block unit but not a single
    // block.
    EXPECT_FALSE(IsUnitOneBlock(f.plan(), u));
    EXPECT_EQ(GetUnitBlockSize(f.plan(), 999), 1);
}

TEST(UnitBlocks, CheckingReportsDaysWithSeveralHoursAndSeparatedOnes)
{
    CoupledPlan f;
    const std::size_t u = f.unit(f.teacher("A"), f.klasse("5a"), f.subject("M"), 3);
    f.plan().unit(u)->MaxDoppelstunden = 1;
    // The two hours are placed singly in periods 1 and 3, leaving period 2 between them; that gap
    // is what makes them separated.
    ASSERT_TRUE(PlaceCouplingBlockWithUndo(f.plan(), u, f.slot(1, 1), 1));
    ASSERT_TRUE(PlaceCouplingBlockWithUndo(f.plan(), u, f.slot(1, 3), 1));
    UnitBlockCheck check;
    EXPECT_TRUE(CheckUnitBlocks(f.plan(), u, check));
    EXPECT_EQ(check.daysWithSeveralHours, 1);
    EXPECT_EQ(check.mostHoursOnOneDay, 2);
    EXPECT_TRUE(check.separated);
    EXPECT_FALSE(check.breakBetween);

    int first = 0, last = 0;
    // Returns the number of hours on the day and passes the first and last period back through the
    // references.
    EXPECT_EQ(GetUnitDaySpan(f.plan(), u, 1, first, last), 2);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 3);
    EXPECT_FALSE(IsUnitPlacedOnDay(f.plan(), u, 2));
    // Periods 1 and 3 average to (1 + 3) / 2 = 2.0.
    EXPECT_DOUBLE_EQ(ComputeUnitAverageHour(f.plan(), u), 2.0);
    // Only the counter is cleared; the entries stay in the plan, so the function meets hours with
    // a placed count of 0.
    f.plan().unit(u)->Verplant = 0;
    EXPECT_DOUBLE_EQ(ComputeUnitAverageHour(f.plan(), u), 0.0) << "no division by a placed count of 0";
}

TEST(UnitCollisions, SharedPeopleConditionsAndRooms)
{
    CoupledPlan f;
    const std::size_t t1 = f.teacher("A"), t2 = f.teacher("B"), t3 = f.teacher("C");
    const std::size_t k1 = f.klasse("5a"), k2 = f.klasse("5b");
    const std::size_t m = f.subject("M"), d = f.subject("D");
    const std::size_t a = f.unit(t1, k1, m), b = f.unit(t2, k1, d), c = f.unit(t3, k2, d);
    // The last argument picks checks by bits: 1 finds the shared class and 4 the shared fixed
    // room, while a shared condition is found even with 0.
    EXPECT_TRUE(DoUnitsCollide(f.plan(), a, b, 1)) << "same class";
    EXPECT_FALSE(DoUnitsCollide(f.plan(), a, c, 1));
    EXPECT_FALSE(DoUnitsCollide(f.plan(), a, c, 7));
    // Units a and c have no class, teacher or subject in common, so each hit below comes from the
    // field just set. The room goes first, because a shared condition collides whatever the bits
    // say.
    f.plan().unit(a)->Raum = 4;
    f.plan().unit(c)->Raum = 4;
    EXPECT_TRUE(DoUnitsCollide(f.plan(), a, c, 4)) << "same fixed room";
    f.plan().unit(a)->Bedingung = 2;
    f.plan().unit(c)->Bedingung = 2;
    EXPECT_TRUE(DoUnitsCollide(f.plan(), a, c, 0)) << "same condition";
    EXPECT_FALSE(DoUnitsCollide(f.plan(), a, 0, 7));

    // The collision is entered only in the set of M, yet asking with D first has to find it too.
    IncludeSetMember(d, f.plan().subject(m)->Kollisionsfaecher);
    EXPECT_TRUE(DoSubjectsCollide(f.plan(), d, m));
    EXPECT_FALSE(DoSubjectsCollide(f.plan(), m, m));
    EXPECT_TRUE(DoUnitSubjectsCollide(f.plan(), a, c));
}

TEST(FreeTeachers, KeepsTheTeachersFreeAtEverySlotOfTheUnit)
{
    CoupledPlan f;
    const std::size_t own = f.teacher("A"), busy = f.teacher("B"), special = f.teacher("C"), free = f.teacher("D");
    const std::size_t u = f.unit(own, f.klasse("5a"), f.subject("M"));
    const std::size_t s1 = f.slot(1, 1), s2 = f.slot(2, 2);
    // The unit's own teacher is occupied at both slots by this very lesson and still has to count
    // as free.
    ASSERT_TRUE(PlaceCouplingBlockWithUndo(f.plan(), u, s1, 1));
    ASSERT_TRUE(PlaceCouplingBlockWithUndo(f.plan(), u, s2, 1));
    f.plan().teacher(busy)->Plan[s2] = -4;
    f.plan().teacher(special)->Plan[s1] = -12;
    // Members are shifted by one: special hour n is member n + 1, so the entry -12 matches member
    // 13. The -4 of teacher B is not in the set and counts as a conflict.
    TAuswahlMenge ignored;
    IncludeSetMember(13, ignored); // special hour 12 does not count

    TAuswahlMenge result;
    FindTeachersFreeAtUnitSlots(f.plan(), u, ignored, 0, result);
    EXPECT_TRUE(IsSetMember(own, result));
    EXPECT_FALSE(IsSetMember(busy, result));
    EXPECT_TRUE(IsSetMember(special, result));
    EXPECT_TRUE(IsSetMember(free, result));
    // The fourth argument is the number of conflicts tolerated; B has exactly one, at s2.
    FindTeachersFreeAtUnitSlots(f.plan(), u, ignored, 1, result);
    EXPECT_TRUE(IsSetMember(busy, result)) << "one conflict allowed";
    // result still holds the teachers of the call before, so an invalid unit has to empty it
    // rather than leave it alone.
    FindTeachersFreeAtUnitSlots(f.plan(), 0, ignored, 0, result);
    EXPECT_TRUE(IsSetEmpty(result));
}

TEST(FreeTeachers, HoldsOnlyThePlansTeachers)
{
    CoupledPlan f;
    const std::size_t own = f.teacher("A"), busy = f.teacher("B");
    f.teacher("C");
    const std::size_t u = f.unit(own, f.klasse("5a"), f.subject("M"));
    const std::size_t s1 = f.slot(1, 1);
    ASSERT_TRUE(PlaceCouplingBlockWithUndo(f.plan(), u, s1, 1));
    f.plan().teacher(busy)->Plan[s1] = -4;
    const std::size_t teachers = f.plan().LehrerZahl;
    TAuswahlMenge result;
    FindTeachersFreeAtUnitSlots(f.plan(), u, TAuswahlMenge{}, 0, result);
    EXPECT_FALSE(IsSetMember(0, result)) << "0 is no teacher";
    // Counts from 4, one past the three teachers, up to the last number the set can hold.
    EXPECT_EQ(CountSetMembers(result, teachers + 1, TAuswahlMenge::kMembers - 1), 0u)
        << "numbers beyond the plan's teachers";
    // Counting the whole range gives 3 - 1 = 2, which leaves no room for a stray member.
    EXPECT_EQ(CountSetMembers(result, 0, TAuswahlMenge::kMembers - 1), teachers - 1) << "all but the busy one";
}

} // namespace
