/*
 * Checks the operations that join teaching units into couplings and take them apart again, on a
 * plan with five teachers and three classes of year 5. A coupling is a ring: its units share one
 * Kopplung number, and Ringnachfolger leads from each unit to the next and from the last to the
 * first. A test adds units, joins them with ring_fixtures::Couple or with CoupleUnits itself, runs
 * an operation and reads units, timetable cells and counts. Dialog answers must be queued before
 * the call that asks. Where an operation is refused or cancelled, several tests compare the plan
 * with a copy taken beforehand.
 */
#include "ring_fixtures.h"
#include "school_fixture.h"

#include "basedata/couplings.h"
#include "basedata/coupling_name_logic.h"
#include "basedata/unit_settings.h"

#include "failing_new.h"

#include "plandata/coupling_rings.h"
#include "plandata/hour_counts.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/program_settings.h"
#include "plandata/unit_counts.h"
#include "plandata/week_grid.h"

namespace basedata_testing {
namespace {

class CouplingTest : public SchoolTest {
protected:
    void SetUp() override
    {
        for (const char* name : {"A", "B", "C", "D", "E"})
            f.teacher(name);
        k5a = f.klasse("5a", 5);
        k5b = f.klasse("5b", 5);
        k5c = f.klasse("5c", 5);
        fRe = f.subject("Re");
        fEth = f.subject("Eth");
        // These settings belong to the program and not to the plan, so a value left by one test
        // would reach the next; SetUp therefore sets both of them.
        programState().Settings.ZweifachErlaubt = false;
        programState().Settings.Kopplungsbezeichner = 1;
    }
    void TearDown() override { programState().Settings.ZweifachErlaubt = false; }

    // Serves for unit numbers in CoupleUnits and for coupling numbers in SplitChosenCouplings. The
    // order of the list is lost in the set.
    TAuswahlMenge setOf(std::initializer_list<std::size_t> units)
    {
        TAuswahlMenge set;
        for (std::size_t u : units)
            IncludeSetMember(u, set);
        return set;
    }
    // The user names the new coupling in `Tneukop`.
    void nameCoupling(const std::string& name, bool expectCancelAllowed = true)
    {
        // The lambda runs when the window opens, after nameCoupling has returned, so the name is
        // captured by value. A refused name ends the window with kAbort, which the caller sees as
        // a cancelled naming.
        dialogs.answerModal("Tneukop", [name, expectCancelAllowed](void* window) {
            auto& logic = *static_cast<TneukopLogic*>(window);
            EXPECT_EQ(logic.cancelAllowed(), expectCancelAllowed);
            return logic.commit(name) ? TneukopLogic::kOk : TneukopLogic::kAbort;
        });
    }
    // The derived counts as the operations leave them, so that a refused operation can be
    // compared with a copy taken before.
    void settle()
    {
        RecountAllHours(plan());
        UpdateAllPupilSums(plan());
    }
    void cancelNaming()
    {
        dialogs.answerModal("Tneukop", [](void*) { return TneukopLogic::kAbort; });
    }

    std::size_t k5a = 0, k5b = 0, k5c = 0, fRe = 0, fEth = 0;
};

TEST_F(CouplingTest, UnitsWithDifferentHoursAreNotCoupled)
{
    const std::size_t x = addUnit(1, k5a, fRe, 3);
    const std::size_t y = addUnit(2, k5b, fEth, 4);
    settle();
    auto before = testing_support::CopyOf(plan());
    dialogs.answer(platform::Button::Ok, "Kopplung unm\xF6glich:\r\nVerschiedene Stundenzahlen.\r\n");
    // Of the two flags, the first asks for the room test and the second for an automatic
    // identifier. With both off, the user names a new coupling in the window.
    EXPECT_FALSE(CoupleUnits(plan(), setOf({x, y}), false, false, x));
    EXPECT_EQ(testing_support::PlanDifferences(*before, plan()), "");
}

TEST_F(CouplingTest, EachDifferingSettingIsNamed)
{
    // Each row pairs a message with the one change that causes it. The lambdas capture nothing, so
    // they convert to plain function pointers. Some literals are split after a byte escape because
    // a hex escape takes in all hex digits that follow: in "H\xF6" "ch" the c would otherwise
    // become part of the number.
    struct Case {
        const char* text;
        void (*differ)(TEinheit&);
    } cases[] = {
        {"Verschiedene Mindestzahl an Doppelstunden.", [](TEinheit& e) { e.MinDoppelstunden = 1; }},
        {"Verschiedene H\xF6" "chstzahl an Doppelstunden.", [](TEinheit& e) { e.MaxDoppelstunden = 1; }},
        {"Verschiedene Blockeigenschaften.", [](TEinheit& e) { e.Setzflags = kDoubleNotAcrossBreaks; }},
        {"Verschiedene Blockgr\xF6\xDF" "en.", [](TEinheit& e) { e.Blockgroesse = 2; }},
        {"Verschiedene Zeitvorgaben.", [](TEinheit& e) { e.ZeitvorgabeWert = 3; }},
        {"Verschiedene IGNORE-Eigenschaften", [](TEinheit& e) { e.PoolIgnorieren = 1; }},
        {"Unterschiedliche Deputatwertungen.", [](TEinheit& e) { e.Flags |= UnitFlag::NotCountedForTeacher; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A fresh pair for each case keeps earlier differences out of it. Both units have the same
        // teacher but lie in different classes, so the rule about two subjects in one class does
        // not apply.
        const std::size_t x = addUnit(1, k5a, fRe, 2);
        const std::size_t y = addUnit(1, k5b, fEth, 2);
        c.differ(unit(y));
        dialogs.answer(platform::Button::Ok, c.text);
        EXPECT_FALSE(CoupleUnits(plan(), setOf({x, y}), false, false, x));
        EXPECT_EQ(unit(x).Kopplung, 0);
    }
}

TEST_F(CouplingTest, OneTeacherWithTwoSubjectsInAClassOnlyWhenAllowed)
{
    const std::size_t x = addUnit(1, k5a, fRe, 2);
    const std::size_t y = addUnit(1, k5a, fEth, 2);
    dialogs.answer(platform::Button::Ok, "Lehrkraft mit 2 F\xE4" "chern in gleicher Klasse.");
    EXPECT_FALSE(CoupleUnits(plan(), setOf({x, y}), false, false, x));
    programState().Settings.ZweifachErlaubt = true;
    // Queued only now, since the refused call above ends before a name is asked for.
    nameCoupling("RE5");
    EXPECT_TRUE(CoupleUnits(plan(), setOf({x, y}), false, false, x));
    EXPECT_NE(unit(x).Kopplung, 0);
}

TEST_F(CouplingTest, OneMarkedUnitMakesNoCoupling)
{
    const std::size_t x = addUnit(1, k5a, fRe, 2);
    // This unit exists but is not in the set, so only one unit is marked.
    addUnit(2, k5b, fRe, 2);
    dialogs.answer(platform::Button::Ok, "Markieren Sie zun\xE4" "chst die zu koppelnden Einheiten!");
    EXPECT_FALSE(CoupleUnits(plan(), setOf({x}), false, false, x));
    EXPECT_EQ(plan().KopplungenZahl, 0);
}

TEST_F(CouplingTest, NewCouplingIsNamedAndJoinedInAscendingOrder)
{
    const std::size_t x = addUnit(1, k5a, fRe, 2);
    const std::size_t y = addUnit(2, k5b, fEth, 2);
    const std::size_t z = addUnit(3, k5c, fEth, 2);
    nameCoupling("p1"); // taken by another coupling below
    nameCoupling("REL5");
    const std::size_t v = addUnit(4, k5a, fEth, 2);
    const std::size_t w = addUnit(5, k5b, fRe, 2);
    const std::uint16_t other =
        ring_fixtures::Couple(plan(), {static_cast<std::uint16_t>(v), static_cast<std::uint16_t>(w)});
    SetCouplingName(plan(), other, "p1");
    // The first name is refused; the window stays open in real use, here the script asks again.
    dialogs.answer(platform::Button::Ok, "Die eingegebene Bezeichnung existiert bereits!");
    // The first queued name is p1, which the other coupling holds: commit refuses it, the script
    // aborts and the units stay uncoupled. The second call takes the next queued name, REL5.
    EXPECT_FALSE(CoupleUnits(plan(), setOf({z, y, x}), false, false, 0));
    EXPECT_EQ(unit(x).Kopplung, 0);
    EXPECT_TRUE(CoupleUnits(plan(), setOf({z, y, x}), false, false, 0));
    const std::uint16_t k = unit(x).Kopplung;
    ASSERT_NE(k, 0);
    EXPECT_EQ(GetCouplingName(plan(), k), "REL5");
    // The ring follows ascending unit numbers, not the order z, y, x in which the units were
    // listed, and closes from the last unit back to the first.
    EXPECT_EQ(unit(x).Ringnachfolger, y);
    EXPECT_EQ(unit(y).Ringnachfolger, z);
    EXPECT_EQ(unit(z).Ringnachfolger, x);
    EXPECT_EQ(unit(z).Kopplung, k);
    EXPECT_TRUE(ring_fixtures::RingsAreConsistent(plan()));
}

TEST_F(CouplingTest, CancelledNameLeavesThePlanAsItWas)
{
    const std::size_t x = addUnit(1, k5a, fRe, 2);
    const std::size_t y = addUnit(2, k5b, fEth, 2);
    settle();
    auto before = testing_support::CopyOf(plan());
    // A coupling may not be left behind without a name, so an aborted window must leave no trace
    // of the joining.
    cancelNaming();
    EXPECT_FALSE(CoupleUnits(plan(), setOf({x, y}), false, false, x));
    EXPECT_EQ(testing_support::PlanDifferences(*before, plan()), "");
}

TEST_F(CouplingTest, AutomaticIdentifierNeedsNoWindow)
{
    const std::size_t x = addUnit(1, k5a, fRe, 2);
    const std::size_t y = addUnit(2, k5b, fEth, 2);
    // No window answer is queued; the second flag alone supplies the name, and the test asks only
    // that it is not empty.
    EXPECT_TRUE(CoupleUnits(plan(), setOf({x, y}), false, true, x));
    EXPECT_FALSE(GetCouplingName(plan(), unit(x).Kopplung).empty());
}

TEST_F(CouplingTest, AddingAUnitKeepsTheCouplingAndItsName)
{
    const std::size_t x = addUnit(1, k5a, fRe, 2);
    const std::size_t y = addUnit(2, k5b, fEth, 2);
    const std::uint16_t k = ring_fixtures::Couple(plan(), {static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y)});
    SetCouplingName(plan(), k, "REL");
    const std::size_t z = addUnit(3, k5c, fEth, 2);
    // x and y already share coupling k, so z joins it: number and name stay, and no name is asked
    // for.
    EXPECT_TRUE(CoupleUnits(plan(), setOf({x, y, z}), false, false, x));
    EXPECT_EQ(unit(z).Kopplung, k);
    EXPECT_EQ(GetCouplingName(plan(), k), "REL");
    EXPECT_EQ(plan().KopplungenZahl, 1);
    EXPECT_TRUE(ring_fixtures::RingsAreConsistent(plan()));
}

TEST_F(CouplingTest, LessonsOutsideTheMastersSlotsAreListedAndGoOnYes)
{
    const std::size_t x = addUnit(1, k5a, fRe, 3);
    const std::size_t y = addUnit(2, k5b, fEth, 3);
    for (std::size_t s : {1, 2, 3})
        place(x, s);
    // y has only slot 3 in common with x. Joined to x it needs slots 1, 2 and 3, so its lesson at
    // slot 9 is the one that would have to be deleted.
    place(y, 3);
    place(y, 9);
    settle();
    auto before = testing_support::CopyOf(plan());
    nameCoupling("REL"); // not reached on No
    dialogs.answer(platform::Button::No, "Sollen die Einheiten dennoch gekoppelt werden?");
    EXPECT_FALSE(CoupleUnits(plan(), setOf({x, y}), false, false, x));
    EXPECT_EQ(testing_support::PlanDifferences(*before, plan()), "");
    EXPECT_NE(dialogs.transcript().find("Folgende Unterrichtsstunden m\xFCssten gel\xF6scht werden: \r\n"), std::string::npos);
    EXPECT_NE(dialogs.transcript().find(FormatSlotLabel(plan(), 9)), std::string::npos);

    dialogs.answer(platform::Button::Yes, "Sollen die Einheiten dennoch gekoppelt werden?");
    // The name queued before the first call is still waiting and is used now. y gains slots 1 and
    // 2, keeps 3 and loses 9, so its count goes from 2 to 3.
    EXPECT_TRUE(CoupleUnits(plan(), setOf({x, y}), false, false, x));
    for (std::size_t s : {1, 2, 3}) {
        EXPECT_EQ(teacherEntry(2, s), static_cast<int>(y));
        EXPECT_EQ(classEntry(k5b, s), static_cast<int>(y));
    }
    EXPECT_EQ(teacherEntry(2, 9), 0);
    EXPECT_EQ(classEntry(k5b, 9), 0);
    EXPECT_EQ(unit(x).Verplant, 3);
    EXPECT_EQ(unit(y).Verplant, 3);
}

TEST_F(CouplingTest, NoTrialCopyMeansNoChange)
{
    const std::size_t x = addUnit(1, k5a, fRe, 2);
    const std::size_t y = addUnit(2, k5b, fEth, 2);
    settle();
    auto before = testing_support::CopyOf(plan());
    dialogs.answer(platform::Button::Ok, "Zu wenig Arbeitsspeicher!");
    {
        // The failure lasts for this block only: the copy and the dialog answer are prepared
        // before it, and the comparison runs after it.
        const testing_support::AllocationFailure failure(0);
        EXPECT_FALSE(CoupleUnits(plan(), setOf({x, y}), false, false, x));
    }
    EXPECT_EQ(testing_support::PlanDifferences(*before, plan()), "");
}

TEST_F(CouplingTest, DecouplingTheSecondLastUnitDeletesTheCoupling)
{
    const std::size_t x = addUnit(1, k5a, fRe, 2);
    const std::size_t y = addUnit(2, k5a, fEth, 2);
    ring_fixtures::Couple(plan(), {static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y)});
    place(x, 4);
    // 99 is no unit of this plan, so the check below shows that the call has written the value.
    std::size_t remaining = 99;
    DecoupleUnit(plan(), y, remaining, 0);
    EXPECT_EQ(remaining, x);
    // A ring of one unit is no coupling: taking y out also uncouples x and removes the record.
    EXPECT_EQ(plan().KopplungenZahl, 0);
    EXPECT_EQ(unit(x).Kopplung, 0);
    EXPECT_EQ(unit(y).Ringnachfolger, y);
    // The class keeps its lesson through the partner; the decoupled teacher's cell is empty.
    EXPECT_EQ(classEntry(k5a, 4), static_cast<int>(x));
    EXPECT_EQ(teacherEntry(2, 4), 0);
    EXPECT_EQ(teacherEntry(1, 4), static_cast<int>(x));
    EXPECT_EQ(unit(y).Verplant, 0);
    EXPECT_EQ(unit(x).Verplant, 1);
}

TEST_F(CouplingTest, DecoupledTeacherCellCanKeepASupervisionHour)
{
    const std::size_t x = addUnit(1, k5a, fRe, 2);
    const std::size_t y = addUnit(2, k5a, fEth, 2);
    const std::size_t z = addUnit(3, k5b, fEth, 2);
    ring_fixtures::Couple(plan(), {static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y), static_cast<std::uint16_t>(z)});
    place(x, 4);
    std::size_t remaining = 0;
    // The last argument is what the decoupled teacher's cell holds afterwards: 0 leaves it empty,
    // here it becomes -9. Two units are left in the ring, so this coupling stays.
    DecoupleUnit(plan(), y, remaining, -9);
    EXPECT_EQ(teacherEntry(2, 4), -9);
    EXPECT_EQ(unit(x).Kopplung, unit(z).Kopplung);
    EXPECT_NE(unit(x).Kopplung, 0);
    EXPECT_TRUE(ring_fixtures::RingsAreConsistent(plan()));
    // Nothing happens to an uncoupled unit.
    DecoupleUnit(plan(), y, remaining, 0);
    // An uncoupled unit has no partners left to report, hence 0.
    EXPECT_EQ(remaining, 0u);
}

TEST_F(CouplingTest, TakingATeacherOutOfFiveUnitsMakesTwoNamedCouplings)
{
    const std::size_t u1 = addUnit(1, k5a, fRe, 2);
    const std::size_t u2 = addUnit(2, k5b, fRe, 2);
    const std::size_t u3 = addUnit(1, k5c, fRe, 2);
    const std::size_t u4 = addUnit(3, k5a, fEth, 2);
    const std::size_t u5 = addUnit(4, k5b, fEth, 2);
    const std::uint16_t k = ring_fixtures::Couple(
        plan(), {static_cast<std::uint16_t>(u1), static_cast<std::uint16_t>(u2), static_cast<std::uint16_t>(u3),
                 static_cast<std::uint16_t>(u4), static_cast<std::uint16_t>(u5)});
    SetCouplingName(plan(), k, "REL");
    dialogs.answer(platform::Button::Ok, "Die eingegebene Bezeichnung existiert bereits!");
    dialogs.answerModal("Tneukop", [](void* window) {
        auto& logic = *static_cast<TneukopLogic*>(window);
        // Cancelling is off here, unlike for a coupling newly made from marked units. The window
        // lists the two units that leave, u1 and u3.
        EXPECT_FALSE(logic.cancelAllowed());
        EXPECT_EQ(logic.unitLines().size(), 2u);
        // The window cannot be left with a taken name; the second try names it.
        EXPECT_FALSE(logic.commit("REL"));
        EXPECT_TRUE(logic.commit("REL-A"));
        return TneukopLogic::kOk;
    });
    std::size_t remaining = 0;
    // Teacher 1 has u1 and u3, and passing u1 takes both out. Two units make a coupling again, so
    // they get a new record with its own name, while u2, u4 and u5 keep number k.
    DecoupleTeacherFromCoupling(plan(), u1, false, 0, remaining);
    EXPECT_EQ(plan().KopplungenZahl, 2);
    EXPECT_EQ(unit(u1).Kopplung, unit(u3).Kopplung);
    EXPECT_NE(unit(u1).Kopplung, k);
    EXPECT_EQ(GetCouplingName(plan(), unit(u1).Kopplung), "REL-A");
    EXPECT_EQ(unit(u2).Kopplung, k);
    EXPECT_EQ(unit(u4).Kopplung, k);
    EXPECT_EQ(unit(u5).Kopplung, k);
    EXPECT_EQ(remaining, u5);
    EXPECT_TRUE(ring_fixtures::RingsAreConsistent(plan()));
}

TEST_F(CouplingTest, SplittingACouplingAsksAndLeavesSingleUnits)
{
    const std::size_t x = addUnit(1, k5a, fRe, 2);
    const std::size_t y = addUnit(2, k5b, fEth, 2);
    const std::size_t z = addUnit(3, k5c, fEth, 2);
    const std::uint16_t k = ring_fixtures::Couple(
        plan(), {static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y), static_cast<std::uint16_t>(z)});
    SetCouplingName(plan(), k, "REL");
    dialogs.answer(platform::Button::No, "Die Kopplung \rREL\rwirklich vollst\xE4ndig in Einzeleinheiten zerlegen?");
    SplitCouplingIntoSingleUnits(plan(), x);
    EXPECT_EQ(unit(x).Kopplung, k);
    dialogs.answer(platform::Button::Yes);
    SplitCouplingIntoSingleUnits(plan(), x);
    for (std::size_t n : {x, y, z}) {
        EXPECT_EQ(unit(n).Kopplung, 0);
        // Each unit ends as a ring of its own, pointing to itself.
        EXPECT_EQ(unit(n).Ringnachfolger, n);
    }
    EXPECT_EQ(plan().KopplungenZahl, 0);
}

TEST_F(CouplingTest, ChosenCouplingsAreSplitAfterOneQuestion)
{
    const std::size_t a = addUnit(1, k5a, fRe, 2), b = addUnit(2, k5b, fEth, 2);
    const std::size_t c = addUnit(3, k5a, fEth, 1), d = addUnit(4, k5b, fRe, 1);
    const std::size_t e = addUnit(5, k5c, fRe, 1), g = addUnit(1, k5c, fEth, 1);
    const std::uint16_t first = ring_fixtures::Couple(plan(), {static_cast<std::uint16_t>(a), static_cast<std::uint16_t>(b)});
    ring_fixtures::Couple(plan(), {static_cast<std::uint16_t>(c), static_cast<std::uint16_t>(d)});
    const std::uint16_t third = ring_fixtures::Couple(plan(), {static_cast<std::uint16_t>(e), static_cast<std::uint16_t>(g)});
    // A declined question and a choice without a coupling of units change nothing.
    dialogs.answer(platform::Button::No, "Die 2 gew\xE4hlten Kopplungen wirklich vollst\xE4ndig in Einzeleinheiten zerlegen?");
    // The set holds coupling numbers here, not units. One question covers both couplings, and its
    // text gives their count.
    EXPECT_EQ(SplitChosenCouplings(plan(), setOf({first, third})), 0u);
    EXPECT_EQ(unit(a).Kopplung, first);
    // No answer is queued for this call: an empty choice returns 0 without a question.
    EXPECT_EQ(SplitChosenCouplings(plan(), setOf({})), 0u);
    dialogs.answer(platform::Button::Yes);
    EXPECT_EQ(SplitChosenCouplings(plan(), setOf({first, third})), 2u);
    for (std::size_t n : {a, b, e, g}) {
        EXPECT_EQ(unit(n).Kopplung, 0) << n;
        EXPECT_EQ(unit(n).Ringnachfolger, n) << n;
    }
    // Deleting a coupling can renumber those behind it, so the middle one is checked by its two
    // units still sharing a number, not by a fixed value.
    EXPECT_NE(unit(c).Kopplung, 0);
    EXPECT_EQ(unit(c).Kopplung, unit(d).Kopplung);
    EXPECT_TRUE(ring_fixtures::RingsAreConsistent(plan()));
}

TEST_F(CouplingTest, OnlyTheIncompleteUnitsAtTheEndAreDeleted)
{
    const std::size_t a = addUnit(1, k5a, fRe, 2);
    const std::size_t middle = addUnit(2, k5b, fEth, 2);
    plan().unit(middle)->Lehrer = 0; // incomplete, but a complete unit follows
    addUnit(3, k5c, fEth, 2);
    const std::size_t noClass = addUnit(4, k5a, fRe, 1);
    plan().unit(noClass)->Klasse = 0;
    const std::size_t noSubject = addUnit(5, k5b, fRe, 1);
    plan().unit(noSubject)->Fach = 0;
    // Seen from the end, the last two units lack a subject and a class and go. The complete third
    // unit ends the deletion, so the second stays although it has no teacher.
    EXPECT_EQ(DeleteTrailingIncompleteUnits(plan()), 2u);
    EXPECT_EQ(plan().EinheitenZahl, 3);
    EXPECT_EQ(unit(a).Lehrer, 1);
    EXPECT_EQ(unit(middle).Lehrer, 0);
    EXPECT_EQ(DeleteTrailingIncompleteUnits(plan()), 0u);
}

TEST_F(CouplingTest, CouplingNameWindowShowsTheRingAndTheTakenNames)
{
    const std::size_t x = addUnit(1, k5a, fRe, 2);
    const std::size_t y = addUnit(2, k5b, fEth, 2);
    const std::uint16_t k = ring_fixtures::Couple(plan(), {static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y)});
    std::uint16_t other = 0;
    // This coupling gets no units, yet its name counts as taken in the window.
    AddCoupling(plan(), other);
    SetCouplingName(plan(), other, "ABC");
    // The last argument tells a new coupling from an existing one: true labels the text as a
    // proposal, false as the current identifier.
    TneukopLogic fresh(plan(), x, true);
    EXPECT_EQ(fresh.caption(), "Neue Kopplungsbezeichnung");
    EXPECT_EQ(fresh.editLabel(), "Vorschlag:");
    EXPECT_EQ(fresh.unitLines().size(), 2u);
    EXPECT_EQ(fresh.takenIdentifiers(), std::vector<std::string>{"ABC"});
    dialogs.answer(platform::Button::Ok, "Die eingegebene Bezeichnung existiert bereits!");
    dialogs.answer(platform::Button::Ok, "Die eingegebene Bezeichnung existiert bereits!");
    // An empty name is refused with the same message as a taken one, hence the two answers.
    EXPECT_FALSE(fresh.commit(""));
    EXPECT_FALSE(fresh.commit("ABC"));
    EXPECT_TRUE(fresh.commit("RELIGION"));
    // Eight letters go in and seven are kept, the same limit as in the coupling list.
    EXPECT_EQ(GetCouplingName(plan(), k), "RELIGIO");
    TneukopLogic named(plan(), y, false);
    EXPECT_EQ(named.editLabel(), "Aktueller Bezeichner:");
    EXPECT_EQ(named.initialText(), "RELIGIO");
    named.setNamingMode(2);
    EXPECT_EQ(programState().Settings.Kopplungsbezeichner, 2);
    // The mode is stored in the program settings, so it is put back to the value from SetUp.
    named.setNamingMode(1);
}

TEST_F(CouplingTest, JointPlacementNeedsFreeCells)
{
    const std::size_t x = addUnit(1, k5a, fRe, 2);
    const std::size_t y = addUnit(2, k5b, fEth, 2);
    const TAuswahlMenge both = setOf({x, y});
    int conflicts = 0;
    EXPECT_TRUE(CanPlaceUnitsTogetherAtSlot(plan(), both, 5, false, conflicts));
    // A negative entry is no unit number but still occupies the cell, so slot 5 is closed to the
    // whole set although teacher 1 is free there.
    plan().teacher(2)->Plan[5] = -3;
    EXPECT_FALSE(CanPlaceUnitsTogetherAtSlot(plan(), both, 5, false, conflicts));
    EXPECT_EQ(conflicts, kJointConflictEntry);
    // Each unit is entered in the cells of its own teacher and class; the two need not be coupled
    // for this.
    PlaceUnitsTogetherAtSlot(plan(), both, 6, false, conflicts);
    EXPECT_EQ(teacherEntry(1, 6), static_cast<int>(x));
    EXPECT_EQ(classEntry(k5b, 6), static_cast<int>(y));
    // The master is the unit with the most placed lessons.
    place(y, 7);
    // y now has lessons at slots 6 and 7 and x only at 6, so y is chosen.
    EXPECT_EQ(SelectCouplingMasterUnit(plan(), both), y);
}

TEST_F(CouplingTest, ARingTakesOneConditionAndOneWishTable)
{
    const std::size_t x = addUnit(1, k5a, fRe, 2);
    const std::size_t y = addUnit(2, k5b, fEth, 2);
    const std::size_t z = addUnit(3, k5c, fEth, 2);
    ring_fixtures::Couple(plan(), {static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y), static_cast<std::uint16_t>(z)});
    unit(y).Bedingung = 3;
    // The only condition in the ring spreads to the other units, even though the call starts at x,
    // which has none of its own.
    UnifyCouplingConditions(plan(), x);
    EXPECT_EQ(unit(x).Bedingung, 3);
    EXPECT_EQ(unit(z).Bedingung, 3);
    unit(z).Bedingung = 4;
    dialogs.answer(platform::Button::Ok, "Die Gruppenbedingungen werden in der Kopplung gel\xF6scht");
    // The ring now holds 3, 3 and 4. No single condition can stand for all, so after the message
    // each unit is left with 0.
    UnifyCouplingConditions(plan(), x);
    for (std::size_t n : {x, y, z})
        EXPECT_EQ(unit(n).Bedingung, 0);

    plan().ZeitwunschtabellenZahl = 2;
    for (std::size_t t : {1, 2}) {
        // The grid has to be allocated before a value can be written to Werte.
        AllocTimeWishGrid(plan(), plan().Zeitwunschtabellen[t]);
        plan().Zeitwunschtabellen[t].Werte[1] = 5;
    }
    unit(y).Zeitwunschtabelle = 1;
    unit(z).Zeitwunschtabelle = 2;
    dialogs.answer(platform::Button::Ok, "Den Einheiten wurden unterschiedliche Zeitw\xFCnsche zugeordnet");
    // Differing wish tables are not dropped as conditions are: y has table 1 and z table 2, and
    // after the message all three units have table 1.
    UnifyCouplingWishTables(plan(), x);
    for (std::size_t n : {x, y, z})
        EXPECT_EQ(unit(n).Zeitwunschtabelle, 1);
}

TEST_F(CouplingTest, ADecoupledSupervisedUnitLeavesItsRoomToTheSupervisor)
{
    const std::size_t r1 = f.room("R1");
    const std::size_t lead = addUnit(1, k5a, fRe, 2);
    const std::size_t trainee = addUnit(2, k5b, fRe, 2);
    ring_fixtures::Couple(plan(), {static_cast<std::uint16_t>(lead), static_cast<std::uint16_t>(trainee)});
    unit(lead).Flags |= 0x100;
    // The two units refer to each other, the supervisor to the trainee and the trainee back.
    // Decoupling has to clear both directions, or one unit would still point to a partner it no
    // longer has.
    unit(lead).Betreut[1] = static_cast<std::uint16_t>(trainee);
    unit(trainee).Flags |= 0x200;
    unit(trainee).Betreut[1] = static_cast<std::uint16_t>(lead);
    place(lead, 4);
    // The room is entered for teacher 2, the trainee's. After the decoupling it must have passed
    // to teacher 1, whose lesson at slot 4 goes on.
    AssignRoomAtSlot(plan(), r1, 2, 4, 0, 0);
    const std::size_t empty = addUnit(0, 0, 0, 2); // the editor's empty last unit
    std::size_t remaining = 0;
    DecoupleUnit(plan(), trainee, remaining, 0);
    EXPECT_TRUE(IsRoomOfTeacherAtSlot(plan(), 1, 4, r1));
    EXPECT_EQ(unit(trainee).Betreut[1], 0);
    EXPECT_EQ(unit(lead).Betreut[1], 0);
    // Decoupling also removes the last unit, which has no teacher, class or subject.
    EXPECT_EQ(plan().EinheitenZahl, empty - 1);
}

TEST_F(CouplingTest, ATeacherSharingClassesLeavesTheLessonsToThePartners)
{
    const std::size_t u1 = addUnit(1, k5a, fRe, 2);
    const std::size_t u2 = addUnit(2, k5a, fEth, 2);
    const std::size_t u3 = addUnit(1, k5b, fRe, 2);
    const std::size_t u4 = addUnit(3, k5b, fEth, 2);
    const std::size_t u5 = addUnit(4, k5c, fEth, 2);
    ring_fixtures::Couple(plan(), {static_cast<std::uint16_t>(u1), static_cast<std::uint16_t>(u2), static_cast<std::uint16_t>(u3),
                                   static_cast<std::uint16_t>(u4), static_cast<std::uint16_t>(u5)});
    place(u1, 4);
    // Both class cells are set to units of teacher 1, so that the checks show them passing to the
    // partners: 5a from u1 to u2 and 5b from u3 to u4.
    plan().schoolClass(k5a)->Plan[4] = static_cast<std::int16_t>(u1);
    plan().schoolClass(k5b)->Plan[4] = static_cast<std::int16_t>(u3);
    nameCoupling("RE-L1", false);
    std::size_t remaining = 0;
    DecoupleTeacherFromCoupling(plan(), u1, false, 0, remaining);
    EXPECT_EQ(teacherEntry(1, 4), 0);
    EXPECT_EQ(classEntry(k5a, 4), static_cast<int>(u2));
    EXPECT_EQ(classEntry(k5b, 4), static_cast<int>(u4));
    EXPECT_EQ(teacherEntry(3, 4), static_cast<int>(u4));
    EXPECT_EQ(unit(u1).Kopplung, unit(u3).Kopplung);
    EXPECT_NE(unit(u1).Kopplung, unit(u2).Kopplung);
    // The lesson leaves the count of the unit taken out but stays in that of its former partner.
    EXPECT_EQ(unit(u1).Verplant, 0);
    EXPECT_EQ(unit(u2).Verplant, 1);
    EXPECT_TRUE(ring_fixtures::RingsAreConsistent(plan()));
}

TEST_F(CouplingTest, WithTheRoomTestAJoiningUnitGetsARoomOrLosesTheSlot)
{
    const std::size_t r1 = f.room("R1");
    plan().room(r1)->Platzzahl = 40;
    // The group has R1 as its only room, entered at index 1 because the list counts from 1.
    // Subject and unit y both refer to this group, so R1 is the room y depends on.
    TFachraumgruppe* group = plan().Fachraumgruppen.append(plan().FachraumgruppenZahl);
    group->Anzahl = 1;
    group->Raeume[1] = static_cast<std::uint16_t>(r1);
    plan().subject(fEth)->Fachraumgruppe = 1;
    const std::size_t x = addUnit(1, k5a, fRe, 2);
    const std::size_t y = addUnit(2, k5b, fEth, 2);
    unit(y).Fachraumgruppe = 1;
    const std::size_t z = addUnit(3, k5c, fRe, 1);
    place(x, 1);
    place(x, 2);
    place(z, 2);
    AssignRoomAtSlot(plan(), r1, 3, 2, 0, 0); // R1 is taken at slot 2
    settle();
    nameCoupling("RE");
    dialogs.answer(platform::Button::Yes, " (Raum!)");
    // x brings slots 1 and 2. At slot 1 R1 is free and y gets it; at slot 2 teacher 3 holds it, so
    // the slot is given up for x as well and one placed lesson remains.
    EXPECT_TRUE(CoupleUnits(plan(), setOf({x, y}), true, false, x));
    EXPECT_EQ(teacherEntry(2, 1), static_cast<int>(y));
    EXPECT_TRUE(IsRoomOfTeacherAtSlot(plan(), 2, 1, r1));
    EXPECT_EQ(teacherEntry(1, 2), 0);
    EXPECT_EQ(teacherEntry(2, 2), 0);
    EXPECT_EQ(unit(x).Verplant, 1);
    EXPECT_TRUE(IsRoomOfTeacherAtSlot(plan(), 3, 2, r1));
}

TEST_F(CouplingTest, ATeacherStaysInTheCouplingWhenTheNewPartGetsNoName)
{
    const std::size_t u1 = addUnit(1, k5a, fRe, 2);
    const std::size_t u2 = addUnit(2, k5b, fRe, 2);
    const std::size_t u3 = addUnit(1, k5c, fRe, 2);
    const std::size_t u4 = addUnit(3, k5a, fEth, 2);
    ring_fixtures::Couple(plan(), {static_cast<std::uint16_t>(u1), static_cast<std::uint16_t>(u2), static_cast<std::uint16_t>(u3),
                                   static_cast<std::uint16_t>(u4)});
    place(u1, 4);
    settle();
    auto before = testing_support::CopyOf(plan());
    cancelNaming(); // the window could not be shown
    std::size_t remaining = 9;
    // Without a name the units of teacher 1 cannot become a coupling of their own, so the whole
    // step is undone: the ring and the lesson at slot 4 stay as they were, and remaining goes from
    // 9 to 0.
    DecoupleTeacherFromCoupling(plan(), u1, false, 0, remaining);
    EXPECT_EQ(remaining, 0u);
    EXPECT_EQ(testing_support::PlanDifferences(*before, plan()), "");
}

} // namespace
} // namespace basedata_testing
