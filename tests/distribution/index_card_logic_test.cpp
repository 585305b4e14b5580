/*
 * Drives the index card logic, which edits a working copy of the plan and hands the edits over
 * when the card is accepted. The tests open a card on a unit of the fixture, call its setters and
 * then look at the copy, at the view built for the window, or at the plan itself. Opening a card
 * on unit 5 or 6 brings in the coupling, so many edits are checked on both ring members. Where a
 * setter puts up a question, the answer has to be scripted before the call.
 */
#include "distribution_fixture.h"

#include "distribution/index_card_logic.h"

#include "plandata/entity_kinds.h"

#include "basedata/unit_settings.h"

#include "plandata/plan_lifecycle.h"
#include "plandata/predicates.h"
#include "plandata/rooms_at_slots.h"

namespace distribution_testing {
namespace {

using testing_support::PlanDifferences;

class IndexCardLogicTest : public DistributionTest {};

TEST_F(IndexCardLogicTest, ChangesStayInTheCopyUntilOkAndReachTheWholeCoupling)
{
    // A snapshot of the whole plan, so the comparison after cancelling also catches changes
    // outside the two edited fields.
    const auto before = testing_support::CopyOf(plan());
    {
        IndexCardLogic card(plan(), 5, 1, false);
        ASSERT_TRUE(card.hasCopy());
        EXPECT_TRUE(card.setHours(4));
        card.setTimeSetting({kZeitMorgens, 0});
        EXPECT_EQ(card.copy()->unit(6)->Wochenstunden, 4);
        EXPECT_EQ(card.copy()->unit(6)->Zeitvorgabe, kZeitMorgens);
        // Cancel: the card goes without taking anything over.
    }
    EXPECT_EQ(PlanDifferences(*before, plan()), "");

    // The same two edits on a fresh card: the passes differ just in accept(), so whatever reaches
    // the plan now comes from that call.
    IndexCardLogic card(plan(), 5, 1, false);
    card.setHours(4);
    card.setTimeSetting({kZeitMorgens, 0});
    ASSERT_TRUE(card.accept());
    for (std::size_t u : {5u, 6u}) {
        EXPECT_EQ(unit(u).Wochenstunden, 4) << u;
        EXPECT_EQ(unit(u).Zeitvorgabe, kZeitMorgens) << u;
        EXPECT_EQ(unit(u).Kopplung, unit(5).Kopplung);
    }
    // The two-unit ring must still close after the takeover, 5 to 6 and 6 back to 5, because walks
    // over a coupling follow these links.
    EXPECT_EQ(unit(5).Ringnachfolger, 6);
    EXPECT_EQ(unit(6).Ringnachfolger, 5);
    // Unit 1 lies outside the coupling and keeps the 3 hours it got in SetUp.
    EXPECT_EQ(unit(1).Wochenstunden, 3);
}

TEST_F(IndexCardLogicTest, ViewOfACoupledUnitAndItsList)
{
    IndexCardLogic card(plan(), 6, 1, false);
    const IndexCardView v = card.view();
    // The unit number is padded to six characters: "6" and five spaces.
    EXPECT_EQ(v.caption.substr(0, 6), "6     ");
    EXPECT_TRUE(v.coupled);
    EXPECT_EQ(v.teacher, "G");
    EXPECT_EQ(v.klasse, "7b");
    EXPECT_TRUE(v.blockPageShown);
    const IndexCardCouplingList list = card.couplingList();
    // Sorted by teacher: E before G, whichever unit the ring starts from.
    EXPECT_EQ(list.lines, (std::vector<std::string>{"7a E Sp", "7b G Sp"}));
    // The index counts from 0: the card was opened on unit 6, whose line "7b G Sp" comes second
    // after sorting.
    EXPECT_EQ(list.selected, 1);
    EXPECT_NE(list.memo.find("\r\n"), std::string::npos);
}

TEST_F(IndexCardLogicTest, ALongCouplingListsNinetyNineUnitsAndUsw)
{
    const std::size_t k = f.klasse("8a", 8);
    const std::size_t s = f.subject("Ku");
    std::vector<std::size_t> units;
    for (int i = 0; i < 120; ++i)
        units.push_back(f.unit(f.teacher("T" + std::to_string(i)), k, s, 2));
    std::uint16_t number = 0;
    ASSERT_EQ(AddCoupling(plan(), number), 1);
    // Builds the ring by hand. The modulo closes it: the unit at index 119 gets (119 + 1) % 120 =
    // 0 and so points back to the first one.
    for (std::size_t i = 0; i < units.size(); ++i) {
        unit(units[i]).Kopplung = number;
        unit(units[i]).Ringnachfolger = static_cast<std::uint16_t>(units[(i + 1) % units.size()]);
    }
    IndexCardLogic card(plan(), units.front(), 1, false);
    const IndexCardCouplingList list = card.couplingList();
    // There is one line more than there are units: the closing "usw" has no unit behind it, so a
    // line index must be checked before it is used in units.
    EXPECT_EQ(list.units.size(), 99u);
    ASSERT_EQ(list.lines.size(), 100u);
    EXPECT_EQ(list.lines.back(), "usw");
}

TEST_F(IndexCardLogicTest, BlockOptionsOfACoupling)
{
    IndexCardLogic card(plan(), 5, 1, false);
    card.setHours(4);
    // An empty return means there is nothing to tell the user. With 4 hours the single block
    // becomes size 4, and minimum and maximum are both 1, on each ring member.
    EXPECT_EQ(card.setAllInOneBlock(true), "");
    for (std::size_t u : {5u, 6u}) {
        const TEinheit& e = *card.copy()->unit(u);
        EXPECT_EQ(e.Blockgroesse, 4) << u;
        EXPECT_EQ(e.MinDoppelstunden, 1) << u;
        EXPECT_EQ(e.MaxDoppelstunden, 1) << u;
        EXPECT_TRUE(e.Setzflags & kDoubleOnlyBlocks) << u;
    }
    EXPECT_TRUE(card.view().allInOneBlock);
    // The call returns the caption text, here in single-byte characters. The literal is split
    // because the "e" after \xDF is a hex digit and would otherwise be read as part of the escape.
    EXPECT_EQ(card.setOnlyBlocks(false), "Blockgr\xF6\xDF" "e beachten");
    EXPECT_FALSE(card.view().onlyBlocks);
    EXPECT_FALSE(card.copy()->unit(6)->Setzflags & kDoubleOnlyBlocks);
    // A refused block size also drops "only in blocks".
    card.setOnlyBlocks(true);
    // The answer must be scripted first, since setBlockSize asks during the call. Size 3 is
    // refused for this four-hour unit.
    dialogs.answer(platform::Button::Ok, "ungeeigneten");
    EXPECT_FALSE(card.setBlockSize(3));
    EXPECT_FALSE(card.view().onlyBlocks);
}

TEST_F(IndexCardLogicTest, OneHourUnitHasNoBlockPage)
{
    IndexCardLogic card(plan(), 1, 1, false);
    // SetUp gave this unit 3 hours. Reduced to a single hour it has nothing to join into blocks or
    // to put twice on a day.
    card.setHours(1);
    const IndexCardView v = card.view();
    EXPECT_FALSE(v.blockPageShown);
    EXPECT_FALSE(v.sameDayAllowed);
}

TEST_F(IndexCardLogicTest, LoadsAndFlags)
{
    IndexCardLogic card(plan(), 5, 1, false);
    card.setTeacherLoad(0);
    EXPECT_TRUE(card.copy()->unit(5)->Flags & UnitFlag::NotCountedForTeacher);
    // The other unit of the coupling is in another class and keeps its flag.
    EXPECT_FALSE(card.copy()->unit(6)->Flags & UnitFlag::NotCountedForTeacher);
    // A load above zero takes the flag away again, so the flag follows the load in both
    // directions.
    card.setTeacherLoad(2);
    EXPECT_FALSE(card.copy()->unit(5)->Flags & UnitFlag::NotCountedForTeacher);
    // Input that does not fit is adjusted rather than refused: 300 pupils become 254, "ab" is
    // raised to "AB" and "xyz" is cut to two characters.
    card.setPupils(300);
    EXPECT_EQ(card.copy()->unit(5)->Schuelerzahl, 254);
    card.setFollowingDays(2);
    card.setWeeks("ab");
    card.setAsvArea("xyz");
    const IndexCardView v = card.view();
    EXPECT_EQ(v.followingDays, 2);
    EXPECT_EQ(v.weeks, "AB");
    EXPECT_EQ(v.asvArea, "xy");
}

TEST_F(IndexCardLogicTest, NoRoomNeededAsksBeforeTheRoomsOfPlacedLessonsGo)
{
    const std::size_t r = f.room("R1");
    place(1, 1, 1);
    const std::size_t slot = f.slot(1, 1);
    ASSERT_EQ(AssignRoomAtSlot(plan(), r, unit(1).Lehrer, slot, 0, 0), 1);
    // Each pass opens a new card on the same plan and never accepts it, so the room booking is
    // still there for the second answer. Both answers clear the fixed room and set the flag; the
    // answer decides just whether the booking at the slot stays (1) or goes (0) in the copy.
    for (const platform::Button answer : {platform::Button::No, platform::Button::Yes}) {
        IndexCardLogic card(plan(), 1, 1, false);
        card.setFixedRoom(r);
        dialogs.answer(answer, "Raumbelegungen");
        card.setNoRoom(true);
        EXPECT_EQ(card.copy()->unit(1)->Raum, 0);
        EXPECT_TRUE(card.copy()->unit(1)->Flags & UnitFlag::NoRoom);
        EXPECT_EQ(GetTeacherRoomCount(*card.copy(), unit(1).Lehrer, slot), answer == platform::Button::Yes ? 0 : 1);
    }
}

TEST_F(IndexCardLogicTest, SubjectModeEditsOnlyTheSubjectsTimeSetting)
{
    // In this mode the second argument is a subject number, not a unit number.
    IndexCardLogic card(plan(), unit(1).Fach, 2, true);
    EXPECT_EQ(card.view().caption, "Zeitvorgabe f\xFCr das Fach   M");
    card.setTimeSetting({kZeitNachmittags, 0});
    ASSERT_TRUE(card.accept());
    EXPECT_EQ(plan().subject(unit(1).Fach)->Zeitvorgabe, kZeitNachmittags);
    // Unit 1 teaches that subject and still keeps 0: the subject's setting is not written down
    // into its units.
    EXPECT_EQ(unit(1).Zeitvorgabe, 0);
}

TEST_F(IndexCardLogicTest, SameDayAdjustsTheDoublePeriodsOfTheCoupling)
{
    IndexCardLogic card(plan(), 5, 1, false);
    // The units have 2 hours each, and a limit of 2 per day lets both fall on the same day.
    EXPECT_EQ(card.tickSameDay(true), "Die Doppelstundenparameter wurden entsprechend angepasst!");
    for (std::size_t u : {5u, 6u}) {
        EXPECT_TRUE(card.copy()->unit(u)->Zeitvorgabe & kZeitGleicherTag) << u;
        EXPECT_EQ(card.copy()->unit(u)->MaxProTag, 2) << u;
    }
}

} // namespace
} // namespace distribution_testing
