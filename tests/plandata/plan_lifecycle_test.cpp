/*
 * Pins down how a plan record is created, filled to its limits, copied, moved, replaced and freed,
 * and how its special hours, teacher values and time grids are set. The fixture supplies a fresh
 * plan and resets the shared program state around each test. Many tests copy a plan into a
 * reference, run the operation and compare the whole records afterwards. AllocationFailure makes
 * memory run out during a copy, to show that the target stays whole. The copy tests lean on
 * FillEveryTable and ChangeEveryTable, called in that order.
 */
#include "plandata/plan_lifecycle.h"

#include "plandata/program_state.h"
#include "plandata/tdaten2.h"
#include "plandata/time_grid.h"

#include "failing_new.h"
#include "plan_fixtures.h"
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace korva;
using plan_fixtures::ChangeEveryTable;
using plan_fixtures::FillEveryTable;

namespace {

// Views a plan as its PlanRecordFields part, so that == compares the data. The reference points
// into the argument, so a temporary plan may be used only within the same expression.
const PlanRecordFields& fields(const tdaten2& plan) { return plan; }

// The member plan is constructed before SetUp runs, so it is the reset in the previous TearDown
// that keeps one test's program state out of the next test's plan.
class PlanLifecycle : public ::testing::Test {
protected:
    void SetUp() override { ResetProgramState(); }
    void TearDown() override { ResetProgramState(); }
    std::unique_ptr<tdaten2> plan = std::make_unique<tdaten2>();
};

} // namespace

TEST_F(PlanLifecycle, AFreshPlanHoldsTheDefaultWeekTheSpecialHoursAndCouplingZeroOnly)
{
    EXPECT_EQ(plan->TageZahl, 5);
    EXPECT_EQ(plan->StundenProTag, 10);
    EXPECT_EQ(plan->MorgenStundenMax, 6);
    // 5 days with 10 periods give 50 slots; the 6 morning periods of each day give the 30 morning
    // slots.
    EXPECT_EQ(plan->SlotZahl, 50);
    EXPECT_EQ(plan->MorgenSlotZahl, 30);
    EXPECT_EQ(plan->SonderstundenMax, 20);
    EXPECT_EQ(plan->Sonderstunden[1].Kuerzel, " ----");
    EXPECT_EQ(plan->Sonderstunden[5].Name, "Pr\xE4senz");
    EXPECT_EQ(plan->Sonderstunden[20].Kuerzel, "Res.");
    EXPECT_TRUE(plan->Sonderstunden[21].Kuerzel.empty());
    ASSERT_NE(plan->Kopplungen[0], nullptr);
    EXPECT_EQ(*plan->Kopplungen[0], TKopplung{});
    // The value is the highest grid number, not a count; as 0 is a valid grid, -1 stands for none.
    EXPECT_EQ(plan->ZeitrasterMax, -1);
    for (std::uint16_t count : {plan->KlassenZahl, plan->LehrerZahl, plan->FaecherZahl, plan->RaeumeZahl,
                                plan->EinheitenZahl, plan->KopplungenZahl, plan->PersonenlistenZahl,
                                plan->SchuelerZahl, plan->BedingungenZahl, plan->LehrergruppenZahl})
        EXPECT_EQ(count, 0);
    // Nothing else is allocated anywhere: clearing coupling 0 leaves an empty record block.
    PlanRecordFields rest = fields(*plan);
    // rest is a copy, so dropping coupling 0 here leaves the fixture's plan as it is.
    rest.Kopplungen.reset(0);
    const PlanRecordFields empty;
    EXPECT_TRUE(rest.Klassen == empty.Klassen && rest.Lehrer == empty.Lehrer && rest.Faecher == empty.Faecher
                && rest.Raeume == empty.Raeume && rest.Einheiten == empty.Einheiten
                && rest.Kopplungen == empty.Kopplungen && rest.Fachraumgruppen == empty.Fachraumgruppen
                && rest.Personenlisten == empty.Personenlisten && rest.Schueler == empty.Schueler
                && rest.Bedingungen == empty.Bedingungen && rest.Schultypen == empty.Schultypen
                && rest.Lehrergruppen == empty.Lehrergruppen && rest.Klassengruppen == empty.Klassengruppen
                && rest.Raumgruppen == empty.Raumgruppen && rest.Zeitraster == empty.Zeitraster
                && rest.Aufsichtsorte == empty.Aufsichtsorte && rest.Aufsichtszeiten == empty.Aufsichtszeiten);
    EXPECT_TRUE(rest.Zeitwunschtabellen == empty.Zeitwunschtabellen);
}

TEST_F(PlanLifecycle, TablesTakeTheirCapacityAndRefuseTheNextWithoutAMessage)
{
    struct Case {
        const char* table;
        std::size_t capacity;
        std::function<bool(tdaten2&)> add;
        std::function<std::uint16_t(const tdaten2&)> count;
    };
    // The adders report success in different ways, which the lambdas turn into a bool:
    // AppendLessonUnit gives the new number or 0, while AddCoupling gives 1 and passes the number
    // back through its argument.
    const Case cases[] = {
        {"classes", 400, [](tdaten2& p) { return AddClass(p, "K"); }, [](const tdaten2& p) { return p.KlassenZahl; }},
        {"teachers", 250, [](tdaten2& p) { return AddTeacher(p, "L"); }, [](const tdaten2& p) { return p.LehrerZahl; }},
        {"subjects", 500, [](tdaten2& p) { return AddSubject(p, "F"); }, [](const tdaten2& p) { return p.FaecherZahl; }},
        {"rooms", 250, [](tdaten2& p) { return AddRoom(p, "R"); }, [](const tdaten2& p) { return p.RaeumeZahl; }},
        {"units", 2047, [](tdaten2& p) { return AppendLessonUnit(p) != 0; },
         [](const tdaten2& p) { return p.EinheitenZahl; }},
        {"couplings", 511, [](tdaten2& p) { std::uint16_t n; return AddCoupling(p, n) == 1; },
         [](const tdaten2& p) { return p.KopplungenZahl; }},
    };
    // No answer is scripted; the check after the loop wants the message list empty, so a full
    // table has to refuse silently.
    testing_support::ScriptedDialogs dialogs;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        auto p = std::make_unique<tdaten2>();
        for (std::size_t i = 1; i <= c.capacity; ++i)
            ASSERT_TRUE(c.add(*p)) << "element " << i;
        EXPECT_EQ(c.count(*p), c.capacity);
        EXPECT_FALSE(c.add(*p));
        // A refused element must not raise the counter, or it would point past the last record.
        EXPECT_EQ(c.count(*p), c.capacity);
    }
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(PlanLifecycle, TheLastClassAndUnitAreValidAndNothingBeyond)
{
    for (int i = 0; i < 400; ++i)
        AddClass(*plan, "K");
    for (int i = 0; i < 2047; ++i)
        AppendLessonUnit(*plan);
    EXPECT_NE(plan->schoolClass(400), nullptr);
    EXPECT_NE(plan->unit(2047), nullptr);
    // A unit without a coupling is a ring of one and names itself as successor, so following a
    // ring from it comes back at once.
    EXPECT_EQ(plan->unit(2047)->Ringnachfolger, 2047);
    EXPECT_EQ(plan->schoolClass(401), nullptr);
    EXPECT_EQ(plan->unit(2048), nullptr);
    EXPECT_FALSE(AllocClass(*plan, 401));
    EXPECT_FALSE(AllocUnit(*plan, 2048));
}

TEST_F(PlanLifecycle, AddersNameTheRecordFromTheTextCutToEachField)
{
    ASSERT_TRUE(AddTeacher(*plan, "Mustermann-Schulze"));
    const TLehrer& t = *plan->teacher(1);
    // The short name keeps 5 characters and the plan name 7, while the full name takes the whole
    // text.
    EXPECT_EQ(t.Kuerzel, "Muste");
    EXPECT_EQ(t.Planname, "Musterm");
    EXPECT_EQ(t.Name, "Mustermann-Schulze");
    EXPECT_EQ(t.Lueckengewicht, 3) << "defaults first";
    ASSERT_TRUE(AddClass(*plan, "Klasse 10b Sport"));
    const tkla2& k = *plan->schoolClass(1);
    EXPECT_EQ(k.Kuerzel, "Klass");
    // The cut counts characters only: the seventh one of "Klasse 10b Sport" is the space, and it
    // is kept.
    EXPECT_EQ(k.Planname, "Klasse ");
    EXPECT_EQ(k.ASVName, "Klasse 10b Sport");
    EXPECT_EQ(k.Plan.size(), plan->SlotZahl + 1u) << "one entry per slot, indexed from 1";
    ASSERT_TRUE(AddRoom(*plan, "Physiksaal"));
    EXPECT_EQ(plan->room(1)->Kuerzel, "Physi");
    EXPECT_EQ(plan->room(1)->Planname, "Physiks");
    // 50 slots plus the unused index 0.
    EXPECT_EQ(plan->room(1)->Belegung.size(), 51u);
}

TEST_F(PlanLifecycle, ANewCouplingGetsTheCouplingColourAndTheNextNumber)
{
    // Set before the calls, because a coupling takes its colour when it is added.
    programState().pcKopplung = 0x123456;
    // Counter and records are set up by hand to start just below the limit of 511: two more
    // couplings fit, and the third call gives 0 and sets number back to 0.
    plan->KopplungenZahl = 509;
    for (std::size_t n = 1; n <= 509; ++n)
        plan->Kopplungen.alloc(n);
    std::uint16_t number = 0;
    EXPECT_EQ(AddCoupling(*plan, number), 1);
    EXPECT_EQ(number, 510);
    EXPECT_EQ(AddCoupling(*plan, number), 1);
    EXPECT_EQ(number, 511);
    EXPECT_EQ(plan->coupling(511)->Farbe, 0x123456u);
    EXPECT_EQ(AddCoupling(*plan, number), 0);
    EXPECT_EQ(number, 0);
    EXPECT_EQ(plan->KopplungenZahl, 511);
}

TEST_F(PlanLifecycle, ACopyChangedInEveryTableLeavesItsSourceUntouched)
{
    FillEveryTable(*plan);
    // The reference is taken before anything changes; plan could not otherwise be compared with
    // its own earlier state.
    auto reference = std::make_unique<tdaten2>();
    ASSERT_TRUE(CopyPlanData(*plan, *reference));
    ASSERT_TRUE(fields(*reference) == fields(*plan));

    auto copy = std::make_unique<tdaten2>();
    AddTeacher(*copy, "ALT"); // whatever the target held goes
    ASSERT_TRUE(CopyPlanData(*plan, *copy));
    EXPECT_TRUE(fields(*copy) == fields(*plan));
    EXPECT_NE(copy->Klassen[1], plan->Klassen[1]);
    EXPECT_NE(copy->Kopplungen[0], plan->Kopplungen[0]);
    // The record pointers already differ; this also checks that the slot array inside the record
    // has its own memory.
    EXPECT_NE(copy->Klassen[1]->Plan.data(), plan->Klassen[1]->Plan.data());

    ChangeEveryTable(*copy);
    EXPECT_TRUE(fields(*plan) == fields(*reference));
    // Guards the check above: if the changes had no effect, or == saw no difference, the test
    // would pass for nothing.
    EXPECT_FALSE(fields(*copy) == fields(*plan));
}

TEST_F(PlanLifecycle, CopyingAnEmptyPlanGivesCouplingZeroAndNoTimeGrid)
{
    auto copy = std::make_unique<tdaten2>();
    // The target starts out full so that leftovers of its old content would show up after the
    // copy.
    FillEveryTable(*copy);
    ASSERT_TRUE(CopyPlanData(*plan, *copy));
    EXPECT_NE(copy->Kopplungen[0], nullptr);
    EXPECT_EQ(copy->Kopplungen[1], nullptr);
    EXPECT_EQ(copy->ZeitrasterMax, -1);
    EXPECT_EQ(copy->Zeitraster[0], nullptr);
}

TEST_F(PlanLifecycle, FreeingReturnsThePlanToItsInitialState)
{
    const auto fresh = std::make_unique<tdaten2>();
    FillEveryTable(*plan);
    // Changes the hour kinds and the special hour limit as well, which FillEveryTable does not
    // touch, so that freeing has to restore these defaults too.
    plan->Stundenart[1][1] = kStundenartUnbenutzt;
    plan->SonderstundenMax = 40;
    FreePlanData(*plan);
    EXPECT_TRUE(fields(*plan) == fields(*fresh));
    // Initializing a plan that is already in its initial state must change nothing.
    InitPlanData(*plan);
    EXPECT_TRUE(fields(*plan) == fields(*fresh));
}

TEST_F(PlanLifecycle, MovingAPlanLeavesTheSourceEmpty)
{
    FillEveryTable(*plan);
    auto reference = std::make_unique<tdaten2>();
    ASSERT_TRUE(CopyPlanData(*plan, *reference));
    auto target = std::make_unique<tdaten2>();
    MovePlanData(*plan, *target);
    EXPECT_TRUE(fields(*target) == fields(*reference));
    // Empty here means equal to a newly constructed plan, which still holds coupling 0 and the
    // default week.
    EXPECT_TRUE(fields(*plan) == fields(tdaten2{}));
}

TEST_F(PlanLifecycle, ACopyThatRunsOutOfMemoryLeavesTheTargetAsItWas)
{
    FillEveryTable(*plan);
    auto target = std::make_unique<tdaten2>();
    AddTeacher(*target, "ALT");
    auto reference = std::make_unique<tdaten2>();
    ASSERT_TRUE(CopyPlanData(*target, *reference));
    // The numbers make memory run out at different points, from the very start to well into the
    // copy. A filled plan needs more than 20 allocations, so all four attempts have to fail.
    for (std::size_t allocations : {0, 1, 5, 20}) {
        bool copied = true;
        {
            // The inner scope ends the failure before the checks run, since gtest may need memory
            // itself.
            testing_support::AllocationFailure failure(allocations);
            copied = CopyPlanData(*plan, *target);
        }
        EXPECT_FALSE(copied) << allocations;
        EXPECT_TRUE(fields(*target) == fields(*reference)) << allocations;
    }
}

// A dialog's edited copy replaces the plan only once the new state is complete: running out of
// memory on the way leaves the plan whole, and the copy shares nothing with the source.
TEST_F(PlanLifecycle, ReplacingAPlanWithACopyNeverLeavesItHalfFreed)
{
    FillEveryTable(*plan);
    auto open = std::make_unique<tdaten2>();
    AddTeacher(*open, "ALT");
    auto reference = std::make_unique<tdaten2>();
    ASSERT_TRUE(CopyPlanData(*open, *reference));
    for (std::size_t allocations : {0, 1, 5, 20}) {
        bool replaced = true;
        {
            testing_support::AllocationFailure failure(allocations);
            replaced = ReplacePlanWithCopy(*open, *plan);
        }
        EXPECT_FALSE(replaced) << allocations;
        EXPECT_TRUE(fields(*open) == fields(*reference)) << allocations;
    }
    // After the failed attempts the same call has to work once memory is back.
    ASSERT_TRUE(ReplacePlanWithCopy(*open, *plan));
    EXPECT_TRUE(fields(*open) == fields(*plan));
    // Writes to the source after replacing. The open plan must keep teacher 1 in this unit, which
    // shows that the two share no record.
    plan->Einheiten[1]->Lehrer = 77;
    EXPECT_NE(open->Einheiten[1]->Lehrer, 77);
}

TEST_F(PlanLifecycle, ATrialCopyReportsLackOfMemory)
{
    FillEveryTable(*plan);
    {
        auto trial = MakeTrialCopy(*plan);
        ASSERT_NE(trial, nullptr);
        EXPECT_TRUE(fields(*trial) == fields(*plan));
    }
    testing_support::ScriptedDialogs dialogs;
    dialogs.answer(platform::Button::Ok, "Zu wenig Arbeitsspeicher!");
    // Declared outside the scope of the failure, so the result can be checked once allocations
    // work again.
    std::unique_ptr<tdaten2> trial;
    {
        testing_support::AllocationFailure failure(3);
        trial = MakeTrialCopy(*plan);
    }
    EXPECT_EQ(trial, nullptr);
    EXPECT_EQ(dialogs.transcript(), "Zu wenig Arbeitsspeicher!");
}

TEST_F(PlanLifecycle, SpecialHoursKeepTheUsersChoicesAfterAPlanFile)
{
    for (std::size_t n = 0; n <= 30; ++n) {
        plan->Sonderstunden[n].Name = "eigen";
        // Each entry starts with U and R set, so the flags checked below show which bits were
        // kept, dropped or added.
        plan->Sonderstunden[n].Flags = kSonderU | kSonderR;
    }
    plan->Sonderstunden[16].Kuerzel = "Chor";
    plan->SonderstundenMax = 30;
    // With true the entries are treated one by one: 4 loses R, gains L and keeps U and its name, 8
    // ends with H alone, 2 stays as it is, and 16 is reset in full. Entry 21 and the limit of 30
    // lie above the 20 defaults and stay.
    SetDefaultSpecialHours(*plan, true);
    const auto& h = plan->Sonderstunden;
    EXPECT_EQ(h[4].Kuerzel, "Spr.st");
    EXPECT_EQ(h[4].Name, "eigen");
    EXPECT_EQ(h[4].Flags, kSonderU | kSonderL) << "U kept, L set";
    EXPECT_EQ(h[6].Flags, kSonderU | kSonderP);
    EXPECT_EQ(h[7].Flags, kSonderU | kSonderD);
    EXPECT_EQ(h[8].Flags, kSonderH);
    EXPECT_EQ(h[2].Flags, kSonderU | kSonderR) << "left as it was";
    EXPECT_EQ(h[16].Kuerzel, "Res.");
    EXPECT_TRUE(h[16].Name.empty());
    EXPECT_EQ(h[21].Name, "eigen");
    EXPECT_EQ(plan->SonderstundenMax, 30);

    // With false nothing of the user's survives: names and flags go back to the defaults, entry 21
    // is emptied and the limit returns to 20.
    SetDefaultSpecialHours(*plan, false);
    EXPECT_EQ(h[4].Name, "Sprechstunde");
    EXPECT_EQ(h[4].Flags, kSonderL | kSonderH);
    EXPECT_TRUE(h[21].Name.empty());
    EXPECT_EQ(plan->SonderstundenMax, 20);
}

TEST_F(PlanLifecycle, TeacherHourValuesAreScaledForTheFileAndBack)
{
    AddTeacher(*plan, "A");
    TLehrer& t = *plan->teacher(1);
    t.UPZ = 27;
    t.Minderung = -3;
    // 3000000 times 1000 is 3000000000, more than a 32-bit signed int can hold, so the result has
    // to stop at 2147483647 instead of wrapping to a negative number.
    t.AbzugSumme = 3000000;
    ScaleTeacherValuesForFile(*plan, 1);
    EXPECT_EQ(t.UPZ, 27000);
    EXPECT_EQ(t.Minderung, -3000);
    EXPECT_EQ(t.AbzugSumme, 2147483647) << "kept at the limit";
    t.EchtesDeputat = 1999;
    // -1 divides by 1000 and drops the remainder: 1999 becomes 1, not 2.
    ScaleTeacherValuesForFile(*plan, -1);
    EXPECT_EQ(t.UPZ, 27);
    EXPECT_EQ(t.Minderung, -3);
    EXPECT_EQ(t.EchtesDeputat, 1);
}

TEST_F(PlanLifecycle, TimeGridsTakeTheTimesOfTheSlotsPeriods)
{
    // Set before the grid is created, because the grid takes over the breaks of each day at that
    // moment.
    plan->Tage[2].Pausen = 0x4;
    ASSERT_TRUE(CreateTimeGrid(*plan, 2));
    EXPECT_EQ(plan->ZeitrasterMax, 2);
    const TZeitraster& grid = *plan->timeGrid(2);
    EXPECT_EQ(grid.Farbe, 32768u);
    // Slots are numbered through all mornings first, day by day, and then through the afternoons.
    // Tuesday period 1 follows Monday's 6 morning slots and is 7; Monday period 7 follows all 30
    // morning slots and is 31.
    EXPECT_EQ(grid.Slots[7].Beginn, 480) << "Tuesday period 1";
    EXPECT_EQ(grid.Slots[31].Beginn, 750) << "Monday period 7";
    EXPECT_EQ(grid.Slots[31].Ende, 795);
    EXPECT_EQ(grid.Pausen[2], 0x4u);
    EXPECT_EQ(plan->timeGrid(1), nullptr);
    EXPECT_FALSE(CreateTimeGrid(*plan, 6));
    EXPECT_FALSE(CreateTimeGrid(*plan, -1));
    ASSERT_TRUE(CreateTimeGrid(*plan, 0));
    // Creating a lower grid later must not pull the highest number down from 2 to 0.
    EXPECT_EQ(plan->ZeitrasterMax, 2);
}
