// The automatic placement works from what it is given: it weighs and tests by the rules given
// when the pool is built (a small school comes out the same whatever the program's own settings
// say meanwhile), and it reports to its monitor and stops when the monitor says so.

#include "pool_fixture.h"

#include "automatic/automatic_rules.h"
#include "automatic/automatic_run.h"
#include "automatic/completion_search.h"
#include "automatic/pool_entry_points.h"

#include "plantool/placed_plan_check.h"

#include "plandata/slot_access.h"

#include <algorithm>
#include <functional>
#include <tuple>
#include <vector>

using namespace korva;
using namespace pool_testing;

namespace {

// Two classes of 16 hours each on five days of four morning periods, four teachers who teach
// in both classes, and nothing placed.
class RulesOnly : public PoolTest {
protected:
    void SetUp() override
    {
        PoolTest::SetUp();
        school(f);
        school(g);
    }

    static void school(testing_support::CoupledPlan& f)
    {
        tdaten2& p = f.plan();
        UseSmallWeek(p, 5, 4);
        const std::size_t c7a = f.klasse("7a", 7);
        const std::size_t c7b = f.klasse("7b", 7);
        const std::size_t ahr = f.teacher("Ahr");
        const std::size_t bau = f.teacher("Bau");
        const std::size_t cor = f.teacher("Cor");
        const std::size_t dre = f.teacher("Dre");
        const std::size_t d = f.subject("D");
        const std::size_t m = f.subject("M");
        const std::size_t e = f.subject("E");
        const std::size_t ku = f.subject("Ku");
        for (const auto& [teacher, klasse, subject, hours] : std::vector<std::tuple<std::size_t, std::size_t, std::size_t, int>>{
                 {ahr, c7a, d, 5}, {bau, c7a, m, 5}, {cor, c7a, e, 4}, {dre, c7a, ku, 2},
                 {bau, c7b, d, 5}, {ahr, c7b, m, 5}, {dre, c7b, e, 4}, {cor, c7b, ku, 2}})
            f.unit(teacher, klasse, subject, hours);
        ReorderUnitsByCoupling(p);
        RecountAllHours(p);
    }

    // Builds the pool of every unit from `rules` alone and runs the automatic to its end; the
    // class plans afterwards, slot by slot.
    std::vector<std::int16_t> placeWith(tdaten2& p, const AutomaticRules& rules, bool scrambled = false)
    {
        TAuswahlMenge units;
        for (std::size_t u = 1; u <= p.LeiteinheitenZahl; ++u)
            IncludeSetMember(u, units);
        bool problems = false;
        EXPECT_TRUE(pool.BuildPool(p, units, problems, 0, 2, TAuswahlMenge{}, rules));
        // The pool passes its tests on to the plan windows; the run must not read them back.
        if (scrambled)
            programState().PoolSetzTests = 0;
        {
            TAutomatikLauf run(pool);
            run.SetSearchLimits(7, 30);
            run.StartRun(kErsterStart);
            EXPECT_EQ(run.State(), automatik::Komplett);
        }
        std::vector<std::int16_t> classPlans;
        for (std::size_t k = 1; k <= p.KlassenZahl; ++k)
            for (std::size_t s = 1; s <= p.SlotZahl; ++s)
                classPlans.push_back(slots::classEntryValue(p, k, s));
        return classPlans;
    }

    static int openHours(const tdaten2& p)
    {
        int open = 0;
        for (std::size_t u = 1; u <= p.LeiteinheitenZahl; ++u)
            open += p.Einheiten[u]->Wochenstunden - p.Einheiten[u]->Verplant;
        return open;
    }

    static void expectWithoutCollision(const tdaten2& p)
    {
        const plantool::PlacedPlanReport report = plantool::CheckPlacedPlan(p);
        EXPECT_TRUE(report.problems.empty()) << plantool::FormatPlacedPlanReport(p, report);
    }

    // The same school twice: one plan for each run.
    testing_support::CoupledPlan f;
    testing_support::CoupledPlan g;
};

// What a rules value holds by default is what the program's settings hold at their start.
TEST_F(RulesOnly, TheDefaultRulesAreTheSettingsAtTheirStart)
{
    EXPECT_TRUE(AutomaticRulesOf(programState()) == AutomaticRules{});
    programState().Settings.RP_doppel = 40;
    programState().PoolSetzTests = SetzTest::Klassen;
    const AutomaticRules taken = AutomaticRulesOf(programState());
    EXPECT_EQ(taken.RP_doppel, 40);
    EXPECT_EQ(taken.PoolSetzTests, std::uint32_t{SetzTest::Klassen});
    EXPECT_FALSE(taken == AutomaticRules{});
}

// The same rules and seed give the same plan, placed completely and without a collision, even
// when the program's settings test nothing and weigh everything differently in between.
TEST_F(RulesOnly, TheRunPlacesBySeedAndRulesAloneWhateverTheSettingsSay)
{
    AutomaticRules rules;
    rules.mitlbew = false;
    rules.Mittagstest = false;
    rules.RP_doppel = 25;

    const std::vector<std::int16_t> first = placeWith(f.plan(), rules);
    EXPECT_EQ(openHours(f.plan()), 0);
    expectWithoutCollision(f.plan());
    pool.Automatikzustand = 0;
    ASSERT_TRUE(pool.ClosePool());
    ASSERT_EQ(openHours(g.plan()), 32);

    ProgramSettings& s = programState().Settings;
    s.mitlbew = true;
    s.mitvbew = false;
    s.Mittagstest = true;
    s.ZweiTage = 0;
    s.RP_doppel = -50;
    s.RP_vormbonus = 90;
    s.dring_faktor = 0;
    s.verdr_faktor = 9;
    s.Konfl_std = 20;
    s.divZWunsch = 1;
    programState().SetzTests = 0;
    programState().PoolSetzTests = 0;
    programState().Kernstundengrenze = 1;
    const std::vector<std::int16_t> second = placeWith(g.plan(), rules, true);
    EXPECT_EQ(openHours(g.plan()), 0);
    EXPECT_EQ(second, first);
    expectWithoutCollision(g.plan());
    // The rules test the hours per day: no subject twice on a day.
    const tdaten2& p = g.plan();
    for (std::size_t k = 1; k <= p.KlassenZahl; ++k)
        for (std::size_t d = 1; d <= 5; ++d) {
            std::vector<std::int16_t> day;
            for (int period = 1; period <= 4; ++period)
                if (const std::int16_t u = slots::classEntryValue(p, k, slots::slotOf(p, d, period)); u > 0)
                    day.push_back(u);
            std::sort(day.begin(), day.end());
            EXPECT_EQ(std::adjacent_find(day.begin(), day.end()), day.end()) << "class " << k << " day " << d;
        }
}

// The example school's open hours: placing, the slot test, the room check and the ratings go by
// the rules too, so the program's settings changed after the pool was built do not reach the
// run, while a rule changed in the rules does (the subject rooms given out, here).
TEST_F(RulesOnly, TheExampleSchoolIsPlacedByTheRulesWhateverThePlacingSettingsSayMeanwhile)
{
    const auto place = [&](const AutomaticRules& rules, const std::function<void(ProgramSettings&)>& meanwhile) {
        const std::unique_ptr<tdaten2> p = LoadExampleSchool();
        bool problems = false;
        EXPECT_TRUE(pool.BuildPool(*p, OpenPoolUnits(*p), problems, 0, 2, TAuswahlMenge{}, rules));
        meanwhile(programState().Settings);
        {
            TAutomatikLauf run(pool);
            run.SetSearchLimits(7, 30);
            run.StartRun(kErsterStart);
            EXPECT_EQ(run.State(), automatik::Komplett);
        }
        EXPECT_EQ(openHours(*p), 0);
        // The plan check judges by the program's settings, which give out subject rooms.
        if (rules.mitfachraum)
            expectWithoutCollision(*p);
        std::vector<std::int16_t> classPlans;
        for (std::size_t k = 1; k <= p->KlassenZahl; ++k)
            for (std::size_t s = 1; s <= p->SlotZahl; ++s)
                classPlans.push_back(slots::classEntryValue(*p, k, s));
        pool.Automatikzustand = 0;
        EXPECT_TRUE(pool.ClosePool());
        programState().Settings = ProgramSettings();
        return classPlans;
    };
    const auto unchanged = [](ProgramSettings&) {};
    const std::vector<std::int16_t> byDefault = place(AutomaticRules{}, unchanged);
    const std::vector<std::int16_t> scrambled = place(AutomaticRules{}, [](ProgramSettings& s) {
        s.Zuoft = true;
        s.Schuelerkoll = true;
        s.MitSchuelerzahl = false;
        s.LRaumfix = 0;
        s.mitfachraum = false;
        s.auchklzpruefen = true;
        s.LangerNachmittag = 5;
        s.LangerNachmittagWS = 1;
        s.Lagegrenze1 = 1;
        s.ZweifachErlaubt = true;
        s.AlteLPlanbewertung = true;
        s.LB_nachmittag = false;
        s.FGBew = true;
        s.faktor_v = 9;
        s.mitvbew = false;
        s.mitlbew = false;
    });
    EXPECT_EQ(scrambled, byDefault);
    AutomaticRules withoutSubjectRooms;
    withoutSubjectRooms.mitfachraum = false;
    EXPECT_NE(place(withoutSubjectRooms, unchanged), byDefault);
}

// Reports until `stopAfter` of them were made (0: never stops).
class CountingMonitor : public RunMonitor {
public:
    explicit CountingMonitor(int stopAfter) : m_stopAfter(stopAfter) {}
    void Report(const TAutomatikLauf& run) override
    {
        ++reports;
        placedAtLastReport = run.Progress().placedHours;
    }
    bool StopRequested() const override { return m_stopAfter != 0 && reports >= m_stopAfter; }
    int reports = 0;
    int placedAtLastReport = -1;

private:
    int m_stopAfter;
};

TEST_F(RulesOnly, TheRunReportsToItsMonitorAndStopsAtOnceWhenItSaysSo)
{
    struct Case {
        int stopAfter;
        std::uint8_t state;
    };
    for (const Case c : {Case{0, automatik::Komplett}, Case{1, automatik::Unterbrochen}}) {
        SCOPED_TRACE(c.stopAfter);
        tdaten2& p = c.stopAfter == 0 ? f.plan() : g.plan();
        TAuswahlMenge units;
        for (std::size_t u = 1; u <= p.LeiteinheitenZahl; ++u)
            IncludeSetMember(u, units);
        bool problems = false;
        ASSERT_TRUE(pool.BuildPool(p, units, problems, 0, 2, TAuswahlMenge{}, AutomaticRules{}));
        CountingMonitor monitor(c.stopAfter);
        {
            // Every step is due for a report.
            TAutomatikLauf run(pool, &monitor, std::chrono::milliseconds(0));
            run.StartRun(kErsterStart);
            EXPECT_EQ(run.State(), c.state);
        }
        EXPECT_GE(monitor.reports, 1);
        if (c.stopAfter != 0) {
            // Not a report more after the stop, and the hours placed by then stay placed.
            EXPECT_EQ(monitor.reports, c.stopAfter);
            EXPECT_GE(monitor.placedAtLastReport, 0);
            EXPECT_GE(32 - openHours(p), monitor.placedAtLastReport);
        } else {
            EXPECT_EQ(openHours(p), 0);
        }
        pool.Automatikzustand = 0;
        ASSERT_TRUE(pool.ClosePool());
    }
}

} // namespace
