/*
 * Pins down the rules for who may hold a supervision duty and the operations that rest on them.
 * GetSupervisionTeacherFlags reports objections and measures for a duty and a teacher; further
 * tests cover rating, candidate lists, assignment, user messages and the check of the whole plan.
 * The fixture writes lessons and duties straight into the plan, so a test can also build states
 * that the rules would refuse. Settings are global and are put back both before and after each
 * test, because several tests change them.
 */
#include "rooms/supervisions.h"

#include "plandata/program_state.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/supervision_duties.h"
#include "plandata/tdaten2.h"

#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

using namespace korva;

namespace {

// The position of a duty relative to its period, as stored in Lage: 0 before, 1 during, 2 after.
constexpr std::uint8_t kVor = 0, kIn = 1, kNach = 2;

// Two teachers (MUE with at most two duties, SCH), a class, two rooms and three places.
class SupervisionRulesTest : public ::testing::Test {
protected:
    // Numbers follow the order of insertion: MUE is teacher 1 and SCH teacher 2. The three places
    // are named Ort1 to Ort3, which the test of place names relies on.
    void SetUp() override
    {
        ResetProgramState();
        roomsServices().SupervisionSettings = SupervisionRules{};
        for (const char* t : {"MUE", "SCH"})
            ASSERT_TRUE(AddTeacher(p, t));
        ASSERT_TRUE(AddClass(p, "5a"));
        for (const char* r : {"R1", "R2"})
            ASSERT_TRUE(AddRoom(p, r));
        p.Lehrer[1]->MaxAufsichten = 2;
        p.Lehrer[2]->MaxAufsichten = 2;
        for (std::size_t i = 1; i <= 3; ++i)
            ASSERT_TRUE(InsertSupervisionPlace(p, i));
    }
    void TearDown() override
    {
        // The settings outlive the plan, so a changed together or withZeroMaximum would otherwise
        // reach tests of other suites in the same program.
        roomsServices().SupervisionSettings = SupervisionRules{};
        ResetProgramState();
    }
    std::size_t slot(std::size_t day, std::size_t period) const { return p.slotAt(day, period); }
    std::size_t duty(std::size_t s, std::uint8_t position, std::uint16_t place = 1)
    {
        // Appends at count + 1, so the count afterwards is the new duty's number. The duty has no
        // teacher and no time yet, and weighs 1 unless a test sets Anzahl.
        EXPECT_TRUE(InsertSupervisionDuty(p, std::size_t{p.AufsichtenZahl} + 1, nullptr));
        TAufsicht& a = p.Aufsichten[p.AufsichtenZahl];
        a.Slot = static_cast<std::uint8_t>(s);
        a.Lage = position;
        a.Ort = place;
        return p.AufsichtenZahl;
    }
    // Enters a lesson directly in the teacher's plan, without any check. Room 0 means no room, and
    // such a lesson yields no distance to the place of a duty.
    void lesson(std::size_t teacher, std::size_t s, std::size_t room = 0)
    {
        p.Lehrer[teacher]->Plan[s] = 1;
        if (room)
            AssignRoomAtSlot(p, room, teacher, s, 0, 0);
    }
    // Each call starts with fresh measures, and the caller's copy is overwritten only when a
    // pointer is passed. Calls without out therefore leave earlier measures standing.
    std::uint16_t flags(std::size_t d, std::size_t t, SupervisionMeasures* out = nullptr) const
    {
        SupervisionMeasures m;
        const std::uint16_t f = GetSupervisionTeacherFlags(p, d, t, m);
        if (out)
            *out = m;
        return f;
    }

    // Answers message boxes from a script, so the checks that ask the user run unattended.
    testing_support::ScriptedDialogs dialogs;
    // Must stay above p, which is bound to this object when the members are initialised in order.
    std::unique_ptr<tdaten2> plan = std::make_unique<tdaten2>();
    tdaten2& p = *plan;
};

} // namespace

TEST_F(SupervisionRulesTest, PlacesAreNamedAfterTheFirstFreeNumberAndDeletingRenumbersDuties)
{
    // Renaming place 2 frees the name Ort2, which the place inserted next then receives.
    p.Aufsichtsorte[2]->Name = "Hof";
    ASSERT_TRUE(InsertSupervisionPlace(p, 2));
    EXPECT_EQ(p.Aufsichtsorte[2]->Name.str(), "Ort2") << "Ort1 and Ort3 exist";
    EXPECT_EQ(p.Aufsichtsorte[3]->Name.str(), "Hof");

    // The insertion moved Hof from 2 to 3 and Ort3 from 3 to 4, so these duties name the places by
    // their new numbers.
    const std::size_t atHof = duty(slot(1, 2), kNach, 3);
    const std::size_t atOrt3 = duty(slot(1, 3), kNach, 4);
    // Hof goes and Ort3 moves from 4 to 3. A duty that kept number 4 would point past the three
    // remaining places.
    DeleteSupervisionPlace(p, 3);
    EXPECT_EQ(p.Aufsichten[atHof].Ort, 0) << "duties at the deleted place lose it";
    EXPECT_EQ(p.Aufsichten[atOrt3].Ort, 3) << "duties at later places follow them";
    EXPECT_EQ(p.AufsichtsorteZahl, 3);
    EXPECT_FALSE(IsSupervisionDutyComplete(p, atHof)) << "no place and no time";
}

TEST_F(SupervisionRulesTest, BreaksCoincideAcrossOnePeriodBoundaryOnOneDay)
{
    // After period 3 and before period 4 are the same break, although the two duties have
    // different slots and positions.
    const std::size_t after3 = duty(slot(1, 3), kNach);
    const std::size_t before4 = duty(slot(1, 4), kVor);
    const std::size_t before4Tuesday = duty(slot(2, 4), kVor);
    const std::size_t during3 = duty(slot(1, 3), kIn);
    const std::size_t after3Again = duty(slot(1, 3), kNach);
    struct Case {
        std::size_t a, b;
        bool coincide;
    };
    // The pair is tested in both orders because the relation must be symmetric. During period 3
    // does not meet the break that follows it, two duties with equal slot and position do, and the
    // unknown number 99 meets nothing.
    for (const Case c : {Case{after3, before4, true}, Case{before4, after3, true}, Case{after3, before4Tuesday, false},
                         Case{during3, after3, false}, Case{after3, after3Again, true}, Case{after3, 99, false}})
        EXPECT_EQ(SupervisionsCoincide(p, c.a, c.b), c.coincide) << c.a << " " << c.b;
}

TEST_F(SupervisionRulesTest, TeacherRuleFindsLessonsNeighboursAndTooManyDuties)
{
    const std::size_t d = duty(slot(1, 2), kNach, 1);
    // This value comes back as the distance once the teacher has a lesson in a room of location 0.
    p.Aufsichtsorte[1]->Wert = 10;
    SupervisionMeasures m;
    // Without a lesson near the duty, before reads -3; a lesson in the period just ahead of the
    // break brings it to 0 and removes the objection.
    EXPECT_EQ(flags(d, 1, &m), kSupNoTeacher | kSupNoLessonAround);
    EXPECT_EQ(m.before, -3);

    lesson(1, slot(1, 2), 1); // a lesson right before, in a room of location 0
    EXPECT_EQ(flags(d, 1, &m), kSupNoTeacher);
    EXPECT_EQ(m.before, 0);
    EXPECT_EQ(m.distance, 10);
    lesson(2, slot(1, 3)); // a lesson right after, without room
    // Called only for its measures; the flags are not needed here.
    flags(d, 2, &m);
    EXPECT_EQ(m.after, -1);
    EXPECT_EQ(m.distance, 0) << "a lesson without room gives no distance";

    const std::size_t during = duty(slot(1, 3), kIn);
    EXPECT_TRUE(flags(during, 2) & kSupLesson) << "SCH teaches during the duty";
    const std::size_t after3 = duty(slot(1, 3), kNach);
    ASSERT_TRUE(TryAssignSupervision(p, after3, 2));
    // The duty before period 4 is created inside the call. SCH already holds the one after period
    // 3, which is the same break, so taking both would mean two duties at once.
    EXPECT_EQ(flags(duty(slot(1, 4), kVor), 2) & kSupOtherDuty, kSupOtherDuty)
        << "the break before period 4 is the one SCH already supervises";

    // With a maximum of 0 even a single duty of weight 1 is too many. Turning withZeroMaximum off
    // makes that a refusal, shown by bit 0x8000.
    p.Lehrer[1]->MaxAufsichten = 0;
    EXPECT_TRUE(flags(d, 1) & kSupTooMany);
    roomsServices().SupervisionSettings.withZeroMaximum = false;
    EXPECT_EQ(flags(d, 1) & 0x8000, 0x8000);
    // A refused teacher gets the lowest 16-bit value and so ranks behind any other rating. The
    // measures in m are still those of the earlier call for SCH.
    EXPECT_EQ(RateSupervisionTeacher(flags(d, 1), m), -32768);
}

TEST_F(SupervisionRulesTest, ABreakDutyIsImpossibleOnlyWhenTheTeacherIsBlockedBeforeAndAfter)
{
    // A break lies between two periods: after period 2 and before period 3 both touch periods 2
    // and 3. One blocked side still leaves the teacher a way to be there; only both together rule
    // the duty out.
    struct Case {
        std::uint8_t position;
        int period;
        int blockedBefore, blockedAfter; // periods of MUE's day blocked, 0 none
        bool impossible;
    } const cases[] = {
        {kNach, 2, 0, 0, false}, {kNach, 2, 2, 0, false}, {kNach, 2, 0, 3, false}, {kNach, 2, 2, 3, true},
        {kVor, 3, 2, 0, false},  {kVor, 3, 0, 3, false},  {kVor, 3, 2, 3, true},
        {kIn, 2, 1, 3, false}, // a duty during a period has no break around it to be blocked
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "position " << int{c.position} << " period " << c.period << " blocked "
                                        << c.blockedBefore << " and " << c.blockedAfter);
        // The plan carries over from case to case, so periods 1 to 4 are opened again before the
        // blocks of this case are set.
        for (int period = 1; period <= 4; ++period)
            p.Lehrer[1]->Plan[slot(1, static_cast<std::size_t>(period))] = kEintragFrei;
        // 0 stands for no block and is skipped, as periods count from 1.
        for (int period : {c.blockedBefore, c.blockedAfter})
            if (period > 0)
                p.Lehrer[1]->Plan[slot(1, static_cast<std::size_t>(period))] = kEintragBlockiert;
        const std::size_t d = duty(slot(1, static_cast<std::size_t>(c.period)), c.position);
        // The masked value is compared with the whole constant, not just with zero, so a partial
        // match does not count as blocked on both sides.
        EXPECT_EQ((flags(d, 1) & kSupBlockedAround) == kSupBlockedAround, c.impossible);
    }
}

TEST_F(SupervisionRulesTest, ADutyThatExactlyFillsTheMaximumIsNotTooMany)
{
    // MUE may take two duties' weight, and one presence hour more when both share a maximum.
    p.Lehrer[1]->MaxVerfuegungsstunden = 1;
    struct Case {
        const char* what;
        int others;   // weight of the duties MUE already holds
        int weight;   // of the duty asked about
        bool holds;   // MUE holds it already
        bool together;
        int presence; // weight of MUE's presence hours
        bool tooMany;
    };
    const Case cases[] = {
        {"the duty alone fills the maximum", 0, 2, false, false, 0, false},
        {"the duty alone exceeds it", 0, 3, false, false, 0, true},
        {"with the others it fills the maximum", 1, 1, false, false, 0, false},
        {"with the others it exceeds it", 1, 2, false, false, 0, true},
        {"held already, it does not count twice", 2, 1, true, false, 0, false},
        {"presence hours count only when shared", 1, 1, false, false, 1, false},
        {"shared: duties and presence fill both maxima", 1, 1, false, true, 1, false},
        {"shared: one more exceeds them", 1, 2, false, true, 1, true},
    };
    // Wednesday, away from the duties on Monday and Tuesday, so the presence hour cannot collide
    // with them.
    const std::size_t presenceSlot = slot(3, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TLehrer& mue = *p.Lehrer[1];
        // MUE's list is emptied for each case. Duties of earlier cases stay in the plan but no
        // longer count for MUE.
        mue.Aufsichten = {};
        mue.Plan[presenceSlot] = c.presence > 0 ? roomsServices().PresenceSpecialHour : 0;
        // The weight is kept at 1 or more. Without presence hours the plan entry above is 0, so
        // this weight then counts for nothing.
        p.SlotVorgaben[presenceSlot].Gewicht = static_cast<std::uint16_t>(std::max(c.presence, 1));
        roomsServices().SupervisionSettings.together = c.together;
        if (c.others > 0) {
            const std::size_t other = duty(slot(2, 2), kNach);
            p.Aufsichten[other].Anzahl = static_cast<std::uint8_t>(c.others);
            // Written straight into MUE's list, so no assignment rule has a say in the set-up.
            mue.Aufsichten[1] = static_cast<std::uint16_t>(other);
        }
        const std::size_t asked = duty(slot(1, 2), kNach);
        p.Aufsichten[asked].Anzahl = static_cast<std::uint8_t>(c.weight);
        // The asked duty takes the next position: 2 when another duty fills position 1, otherwise
        // 1.
        if (c.holds)
            mue.Aufsichten[c.others > 0 ? 2 : 1] = static_cast<std::uint16_t>(asked);
        EXPECT_EQ((flags(asked, 1) & kSupTooMany) != 0, c.tooMany);
    }
}

TEST_F(SupervisionRulesTest, AssigningMarksThePeriodAndARefusalLeavesEverythingAsItWas)
{
    const std::size_t during = duty(slot(1, 1), kIn);
    // A duty during a period occupies the teacher, so it leaves a presence mark in the plan as
    // well as an entry in the duty list.
    ASSERT_TRUE(TryAssignSupervision(p, during, 1));
    EXPECT_EQ(p.Lehrer[1]->Plan[slot(1, 1)], kEintragPraesenz);
    EXPECT_EQ(p.Aufsichten[during].Lehrer, 1);
    // Repeating the assignment succeeds without adding a second entry, so position 2 stays empty.
    EXPECT_TRUE(TryAssignSupervision(p, during, 1)) << "again to the same teacher";
    EXPECT_EQ(p.Lehrer[1]->Aufsichten[2], 0);

    lesson(2, slot(1, 2));
    const std::size_t taken = duty(slot(1, 2), kIn);
    // A full copy, so the comparison after the refusal covers the plan, the duty list and the rest
    // of the teacher's data at once.
    const TLehrer before = *p.Lehrer[2];
    EXPECT_FALSE(TryAssignSupervision(p, taken, 2)) << "SCH teaches then";
    EXPECT_EQ(*p.Lehrer[2], before);
    EXPECT_EQ(p.Aufsichten[taken].Lehrer, 0);

    // The duty is withdrawn from its holder too. The duty behind it moves up, so the number in
    // taken is no longer valid after this line.
    DeleteSupervisionDuty(p, during, nullptr);
    EXPECT_EQ(p.Lehrer[1]->Plan[slot(1, 1)], 0) << "deleting the duty frees the period";
    EXPECT_EQ(p.Lehrer[1]->Aufsichten[1], 0);
    EXPECT_EQ(p.AufsichtenZahl, 1);
}

TEST_F(SupervisionRulesTest, MessagesRefuseOrAsk)
{
    const std::size_t d = duty(slot(1, 2), kNach);
    // The answer is scripted before the call that opens the box. A duty with no lesson near it is
    // only doubtful, so the user decides: No sets bit 0x8000, Yes leaves it clear.
    dialogs.answer(platform::Button::No, "Die Zuteilung der Aufsicht ist problematisch:");
    EXPECT_EQ(CheckSupervisionTeacher(p, d, 1, true) & 0x8000, 0x8000) << "no lesson around; the user said no";
    dialogs.answer(platform::Button::Yes, "MUE hat vorher und nachher keinen Unterricht");
    EXPECT_EQ(CheckSupervisionTeacher(p, d, 1, true) & 0x8000, 0);

    lesson(1, slot(1, 3));
    const std::size_t during = duty(slot(1, 3), kIn);
    // A lesson during the duty is no matter of choice: the box has only Ok, and the refusal bit is
    // set anyway.
    dialogs.answer(platform::Button::Ok, "MUE hat Unterricht");
    EXPECT_TRUE(CheckSupervisionTeacher(p, during, 1, true) & 0x8000);
}

TEST_F(SupervisionRulesTest, CandidatesAreTheTeachersWhoMayTakeTheDutyBestFirst)
{
    const std::size_t d = duty(slot(1, 2), kNach);
    // MUE gets no lesson, which lowers its rating but does not exclude it, so both teachers are
    // listed.
    lesson(2, slot(1, 2)); // SCH teaches right before the break
    const std::vector<SupervisionCandidate> list = ListSupervisionCandidates(p, d);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].teacher, 2u);
    EXPECT_GT(list[0].rating, list[1].rating);
    EXPECT_EQ(SumTeacherSupervisionCount(p, 2, 0), 0);
    ASSERT_TRUE(TryAssignSupervision(p, d, 2));
    // The last argument picks the day: the Monday duty counts for day 1 and not for day 2.
    EXPECT_EQ(SumTeacherSupervisionCount(p, 2, 1), 1);
    EXPECT_EQ(SumTeacherSupervisionCount(p, 2, 2), 0);
}

TEST_F(SupervisionRulesTest, CheckingAllDutiesDropsIncompleteOnesAndTeachersWhoCannotHoldThem)
{
    ASSERT_TRUE(InsertSupervisionTime(p, 1));
    // The time lies in period 2, while the duties below are created in periods 1 and 3. The check
    // has to bring their slots into line with the time.
    p.Aufsichtszeiten[1]->Stunde = 2;
    p.Aufsichtszeiten[1]->Lage = kIn;
    duty(slot(1, 1), kVor); // no time
    const std::size_t during = duty(slot(2, 1), kIn);
    p.Aufsichten[during].Zeit = 1;
    // Assigned while the duty is still in period 1, so the presence mark sits there and has to
    // move with the duty later.
    ASSERT_TRUE(TryAssignSupervision(p, during, 1));
    const std::size_t other = duty(slot(1, 3), kIn);
    p.Aufsichten[other].Zeit = 1;
    ASSERT_TRUE(TryAssignSupervision(p, other, 2));
    // The lesson is entered after the assignment. SCH was free in period 3, but the corrected duty
    // falls into period 2, where it now teaches.
    lesson(2, slot(1, 2)); // SCH teaches in period 2 of Monday, where the time puts the duty

    // true lets the check change the plan. The duty without time was number 1, so the other two
    // move from 2 and 3 to 1 and 2, which is how they are addressed below.
    CheckAllSupervisions(p, true, nullptr);
    ASSERT_EQ(p.AufsichtenZahl, 2) << "the duty without time is gone";
    EXPECT_EQ(p.Aufsichten[1].Slot, slot(2, 2)) << "the duty follows its time's period";
    EXPECT_EQ(p.Aufsichten[1].Lehrer, 1);
    EXPECT_EQ(p.Lehrer[1]->Plan[slot(2, 2)], kEintragPraesenz) << "the period mark moves along";
    EXPECT_EQ(p.Lehrer[1]->Plan[slot(2, 1)], 0);
    EXPECT_EQ(p.Aufsichten[2].Slot, slot(1, 2));
    EXPECT_EQ(p.Aufsichten[2].Lehrer, 0) << "SCH has a lesson during the duty";
    EXPECT_EQ(p.Lehrer[2]->Plan[slot(1, 2)], 1) << "the lesson stays";
    EXPECT_EQ(p.Lehrer[2]->Plan[slot(1, 3)], 0) << "the old mark is gone";
}

TEST_F(SupervisionRulesTest, DemandIsTheOpenWeightAndCapacityWhatTeachersCanStillTake)
{
    const std::size_t a = duty(slot(1, 1), kVor);
    const std::size_t b = duty(slot(1, 3), kVor);
    p.Aufsichten[b].Anzahl = 2;
    duty(slot(2, 3), kVor);
    ASSERT_TRUE(TryAssignSupervision(p, a, 1));
    p.Lehrer[2]->MaxAufsichten = 0;
    const SupervisionDemand demand = GetSupervisionDemandAndCapacity(p);
    // Open are b with weight 2 and the Tuesday duty with weight 1; a is taken and does not count.
    // For capacity, MUE has 2 - 1 = 1 left.
    EXPECT_EQ(demand.openDemand, 3);
    EXPECT_EQ(demand.capacity, 1) << "MUE can take one more; SCH none and never less than none";
}

TEST_F(SupervisionRulesTest, TimeCollisionsAreRepairedOnlyWhenTheRecomputedTimeHelps)
{
    // Minutes since midnight, 480 being 8:00. The break before period 2 runs from 525 to 530 and
    // the one after it from 575 to 590.
    const std::pair<int, int> periods[] = {{480, 525}, {530, 575}, {590, 635}};
    for (std::size_t i = 0; i < 3; ++i) {
        p.Stunden[i + 1].Beginn = static_cast<std::uint16_t>(periods[i].first);
        p.Stunden[i + 1].Ende = static_cast<std::uint16_t>(periods[i].second);
    }
    // Time 1 "before period 2" with a wrong clock over the break after period 2 (time 2); time 3
    // is another "after period 2" that clashes with time 2 whatever its clock.
    for (std::size_t z = 1; z <= 3; ++z)
        ASSERT_TRUE(InsertSupervisionTime(p, z));
    auto setTime = [&](std::size_t z, std::uint8_t position, int begin, int end) {
        TAufsichtszeit& t = *p.Aufsichtszeiten[z];
        t.Lage = position;
        t.Stunde = 2;
        t.Beginn = static_cast<std::uint16_t>(begin);
        t.Ende = static_cast<std::uint16_t>(end);
    };
    // 560 to 600 overlaps 575 to 590. Recomputed, this time becomes 525 to 530 and is clear of
    // both others, so the new clock is kept. Time 3 would become 575 to 590, exactly time 2, so it
    // stays unchanged.
    setTime(1, kVor, 560, 600);
    setTime(2, kNach, 575, 590);
    setTime(3, kNach, 570, 600);
    // Three duties would exceed the maximum of 2 from SetUp; with 4, only the clocks are left to
    // object.
    p.Lehrer[1]->MaxAufsichten = 4;
    // Ends up as the duty with time 3, the later of the two that still clash.
    std::size_t third = 0;
    for (std::uint16_t z = 1; z <= 3; ++z) {
        third = duty(slot(1, 2), z == 1 ? kVor : kNach);
        p.Aufsichten[third].Zeit = z;
        ASSERT_TRUE(AssignSupervision(p, third, 1)); // MUE holds all three duties
    }
    p.ZeitrasterAktiv = 1;

    RepairSupervisionTimeCollisions(p);
    EXPECT_EQ(p.Aufsichtszeiten[1]->Beginn, 525) << "recomputed from period 2";
    EXPECT_EQ(p.Aufsichtszeiten[1]->Ende, 530);
    EXPECT_EQ(p.Aufsichtszeiten[3]->Beginn, 570) << "recomputing would still clash: kept as it was";
    EXPECT_EQ(p.Aufsichtszeiten[3]->Ende, 600);

    std::vector<std::string> report;
    // With false the check only reports, one line for each of the two clashing duties. The next
    // call, with true, takes the teacher off the later one.
    CheckAllSupervisions(p, false, &report);
    ASSERT_EQ(report.size(), 2u) << "the duties of times 2 and 3 still clash";
    EXPECT_EQ(p.Aufsichten[third].Lehrer, 1) << "listing mode changes no teacher";
    CheckAllSupervisions(p, true, nullptr);
    EXPECT_EQ(p.Aufsichten[third].Lehrer, 0);
}
