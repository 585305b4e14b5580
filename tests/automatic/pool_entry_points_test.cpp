// The pool commands of the main windows on the example school: unit sets of each kind,
// proposals taken as steps, the step hints and closing after asking.

#include "automatic/automatic_rules.h"
#include "automatic/pool_entry_points.h"

#include "pool_fixture.h"
#include "support/scripted_dialogs.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_texts.h"
#include "plandata/predicates.h"

namespace {

using namespace korva;
using namespace pool_testing;

std::size_t members(const TAuswahlMenge& set, std::size_t last)
{
    std::size_t n = 0;
    for (std::size_t u = 1; u <= last; ++u)
        n += IsSetMember(u, set) ? 1 : 0;
    return n;
}

TAuswahlMenge only(std::size_t n)
{
    TAuswahlMenge set;
    IncludeSetMember(n, set);
    return set;
}

TEST_F(PoolTest, UnitSetsFollowTheChoiceAndSkipWhatPoolsLeaveOut)
{
    auto plan = LoadExampleSchool();
    tdaten2& p = *plan;
    const TAuswahlMenge open = OpenPoolUnits(p);
    ASSERT_GT(members(open, p.LeiteinheitenZahl), 0u);
    for (std::size_t u = 1; u <= p.LeiteinheitenZahl; ++u)
        if (IsSetMember(u, open)) {
            EXPECT_LT(p.Einheiten[u]->Verplant, p.Einheiten[u]->Wochenstunden) << u;
        }
    // A unit ignored in pools stays out of a class pool, and a class outside pools out of the
    // pool of open units.
    const std::size_t u = [&] {
        for (std::size_t n = 1; n <= p.LeiteinheitenZahl; ++n)
            if (IsSetMember(n, open))
                return n;
        return std::size_t{0};
    }();
    const std::size_t klasse = p.Einheiten[u]->Klasse;
    EXPECT_TRUE(IsSetMember(u, ClassPoolUnits(p, only(klasse))));
    p.Einheiten[u]->PoolIgnorieren = 1;
    EXPECT_FALSE(IsSetMember(u, ClassPoolUnits(p, only(klasse))));
    p.Klassen[klasse]->Klassenflags |= 0x8000;
    EXPECT_FALSE(IsSetMember(u, OpenPoolUnits(p)));
    // The lessons of a pseudo class stay outside it too: they may lie parallel to others.
    p.Klassen[klasse]->Klassenflags = static_cast<std::uint16_t>((p.Klassen[klasse]->Klassenflags & ~0x8000) | 0x80);
    EXPECT_FALSE(IsSetMember(u, OpenPoolUnits(p)));
    p.Klassen[klasse]->Klassenflags &= static_cast<std::uint16_t>(~0x80);
    EXPECT_TRUE(IsSetMember(u, OpenPoolUnits(p)));
    // A teacher's pool holds exactly the lead units whose ring contains the teacher.
    const std::size_t teacher = p.Einheiten[u]->Lehrer;
    const TAuswahlMenge ofTeacher = TeacherPoolUnits(p, only(teacher));
    for (std::size_t n = 1; n <= p.LeiteinheitenZahl; ++n)
        EXPECT_EQ(IsSetMember(n, ofTeacher), DoesRingContainTeacher(p, teacher, n)) << n;
    // Nothing chosen, nothing in the pool.
    EXPECT_EQ(members(SubjectGroupPoolUnits(p, TAuswahlMenge{}, only(klasse)), p.LeiteinheitenZahl), 0u);
}

TEST_F(PoolTest, ProposalsBecomeStepsAndTheHintsNameThem)
{
    auto plan = LoadExampleSchool();
    tdaten2& p = *plan;
    InstallPoolEngine(&pool);
    {
        testing_support::ScriptedDialogs dialogs;
        // A stack of nothing: both backtracking buttons are off and say so.
        ASSERT_TRUE(BuildPoolOfUnits(pool, p, OpenPoolUnits(p), poolart::AlleOffenen, TAuswahlMenge{}, AutomaticRulesOf(programState())));
        const PoolStepHints empty = MakePoolStepHints(pool, p);
        EXPECT_FALSE(empty.backtrackingEnabled);
        EXPECT_NE(empty.sameLevel.find("Nicht m\xF6glich"), std::string::npos);
        EXPECT_NE(empty.back.find("Nicht m\xF6glich"), std::string::npos);
        EXPECT_EQ(placementServices().PoolOptionen & 1, 0);
        // Class 0 shown: nothing happens.
        EXPECT_FALSE(TakeNextProposal(pool, 0));
        const auto firstOpen = [&] {
            for (std::size_t n = 1; n <= p.LeiteinheitenZahl; ++n)
                if (IsSetMember(n, OpenPoolUnits(p)))
                    return n;
            return std::size_t{1};
        };
        const std::size_t klasse = p.Einheiten[firstOpen()]->Klasse;
        ASSERT_TRUE(TakeNextProposal(pool, static_cast<std::uint16_t>(klasse)));
        ASSERT_TRUE(TakeNextProposal(pool, static_cast<std::uint16_t>(klasse)));
        EXPECT_GE(pool.StackDepth(), 2);
        const PoolStepHints two = MakePoolStepHints(pool, p);
        EXPECT_TRUE(two.backtrackingEnabled);
        const TStufe& top = pool.StackEntry(pool.StackDepth());
        EXPECT_NE(two.sameLevel.find("statt:" + FormatUnitText(p, top.Einheit)), std::string::npos);
        const TStufe& below = pool.StackEntry(pool.StackDepth() - 1);
        EXPECT_NE(two.back.find("statt:" + FormatUnitText(p, below.Einheit)), std::string::npos);
        // Undoing the last step puts its hours back among the open ones.
        const TAuswahlMenge units = pool.ChosenUnits();
        const int open = OpenHoursOfUnits(p, units);
        pool.UndoStepAndRefresh(p, static_cast<std::uint16_t>(klasse));
        EXPECT_GT(OpenHoursOfUnits(p, units), open);
    }
    // "Nein" keeps the pool; "Ja" closes it; a running automatic refuses at once.
    {
        testing_support::ScriptedDialogs dialogs;
        dialogs.answer(platform::Button::No, "Den Einheiten-Pool wirklich leeren ?");
        EXPECT_FALSE(ClosePoolWithConfirmation(pool));
        EXPECT_TRUE(programState().PoolAktiv);
        pool.Automatikzustand = 2;
        dialogs.answer(platform::Button::Ok, "Zuerst die Automatik beenden");
        EXPECT_FALSE(ClosePoolWithConfirmation(pool));
        pool.Automatikzustand = 0;
        dialogs.answer(platform::Button::Yes, "Den Einheiten-Pool wirklich leeren ?");
        EXPECT_TRUE(ClosePoolWithConfirmation(pool));
        EXPECT_FALSE(programState().PoolAktiv);
    }
    InstallPoolEngine(nullptr);
}

TEST_F(PoolTest, AClassPoolRefusesProposalsForAClassOutsideIt)
{
    auto plan = LoadExampleSchool();
    tdaten2& p = *plan;
    ASSERT_GE(p.KlassenZahl, 2);
    InstallPoolEngine(&pool);
    testing_support::ScriptedDialogs dialogs;
    // The example's first class has more lessons than free slots: the build says so.
    dialogs.answer(platform::Button::Ok, "zu wenig Platz");
    dialogs.answer(platform::Button::Ok, "Probleme beim Setzen");
    ASSERT_TRUE(BuildPoolOfUnits(pool, p, ClassPoolUnits(p, only(1)), poolart::Klassen, only(1), AutomaticRulesOf(programState())));
    EXPECT_EQ(placementServices().PoolOptionen & 1, 1);
    // The message names the class on its own line, then the free and the open hours, then what to do.
    const std::string lack = dialogs.messages().at(0).text;
    EXPECT_EQ(lack.rfind("Klasse " + std::string(p.Klassen[1]->Kuerzel) +
                             "\rIm Plan ist zu wenig Platz f\xFCr das Klassendeputat\rfreie Stunden: ",
                         0),
              0u)
        << lack;
    EXPECT_NE(lack.find("   noch zu setzen: "), std::string::npos) << lack;
    EXPECT_NE(lack.find("\rSperrzeiten der Klasse lockern"), std::string::npos) << lack;
    dialogs.answer(platform::Button::Ok, std::string("F\xFCr die Klasse ") + std::string(p.Klassen[2]->Kuerzel) +
                                             " ist kein Klassenpool angelegt!");
    EXPECT_FALSE(TakeNextProposal(pool, 2));
    EXPECT_EQ(pool.StackDepth(), 0);
    pool.ClosePool();
    InstallPoolEngine(nullptr);
}

// A pool of one open unit: its hours go in step by step, and the step after the last one says
// that nothing is left instead of doing nothing.
TEST_F(PoolTest, TheNextProposalSaysSoWhenNothingIsLeftToPlace)
{
    auto plan = LoadExampleSchool();
    tdaten2& p = *plan;
    InstallPoolEngine(&pool);
    const TAuswahlMenge open = OpenPoolUnits(p);
    std::size_t u = 0;
    for (std::size_t n = 1; n <= p.LeiteinheitenZahl && u == 0; ++n)
        if (IsSetMember(n, open))
            u = n;
    ASSERT_NE(u, 0u);
    testing_support::ScriptedDialogs dialogs;
    dialogs.otherwise([](const platform::Message&) { return platform::Button::Ok; }, {});
    ASSERT_TRUE(BuildPoolOfUnits(pool, p, only(u), poolart::AlleOffenen, TAuswahlMenge{}, AutomaticRulesOf(programState())));
    const auto klasse = static_cast<std::uint16_t>(p.Einheiten[u]->Klasse);
    int steps = 0;
    while (steps <= p.Einheiten[u]->Wochenstunden && TakeNextProposal(pool, klasse))
        ++steps;
    EXPECT_LE(steps, p.Einheiten[u]->Wochenstunden);
    const std::string said = dialogs.messages().empty() ? std::string() : dialogs.messages().back().text;
    EXPECT_EQ(said, "Kein Vorschlag: keine Einheit des Pools l\xE4sst sich noch setzen.");
    pool.ClosePool();
    InstallPoolEngine(nullptr);
}

// The pool selection menu chooses couplings, units of the filter and teachers without pseudo
// lessons; a unit numbered above the lead units brings in the lead unit of its coupling.
TEST_F(PoolTest, SelectionMenuSetsReachTheLeadUnitsOfTheirCouplings)
{
    auto plan = LoadExampleSchool();
    tdaten2& p = *plan;
    std::size_t coupled = 0;
    for (std::size_t u = p.LeiteinheitenZahl + 1; u <= p.EinheitenZahl && coupled == 0; ++u)
        if (CouplingOfUnit(p, u) != 0)
            coupled = u;
    ASSERT_NE(coupled, 0u);
    const std::size_t lead = FindCouplingLeadUnit(p, coupled);
    ASSERT_GE(lead, 1u);
    ASSERT_LE(lead, p.LeiteinheitenZahl);

    // A coupling stands for its first lead unit and nothing else.
    const TAuswahlMenge ofCoupling = CouplingPoolUnits(p, only(CouplingOfUnit(p, coupled)));
    EXPECT_EQ(members(ofCoupling, p.EinheitenZahl), 1u);
    EXPECT_TRUE(IsSetMember(lead, ofCoupling));

    // The drop-down keeps the chosen unit and adds its lead unit; a filter pool replaces it.
    TAuswahlMenge added = only(coupled);
    AddLeadUnitsOfCoupledUnits(p, added);
    EXPECT_TRUE(IsSetMember(coupled, added));
    EXPECT_TRUE(IsSetMember(lead, added));
    const TAuswahlMenge replaced = FilterPoolUnits(p, only(coupled));
    EXPECT_FALSE(IsSetMember(coupled, replaced));
    EXPECT_TRUE(IsSetMember(lead, replaced));
    EXPECT_EQ(members(replaced, p.EinheitenZahl), 1u);

    // The teacher filter leaves out a pseudo lesson that the teacher pool keeps.
    const std::size_t teacher = p.Einheiten[lead]->Lehrer;
    ASSERT_TRUE(IsSetMember(lead, TeacherFilterPoolUnits(p, only(teacher))));
    p.Einheiten[lead]->Flags |= 0x80;
    ASSERT_TRUE(IsPseudoUnit(p, lead));
    EXPECT_TRUE(IsSetMember(lead, TeacherPoolUnits(p, only(teacher))));
    EXPECT_FALSE(IsSetMember(lead, TeacherFilterPoolUnits(p, only(teacher))));
}

} // namespace
