#pragma once
// Helpers of the pool tests: settings put back after each test, a week of a few morning
// periods, and the example school with open lessons.

#include "automatic/pool_engine.h"

#include "placement/placement_services.h"
#include "placement/pool_settings.h"
#include "placement/slot_test.h"

#include "planfile/plan_loading.h"

#include "plandata/coupling_rings.h"
#include "plandata/hour_counts.h"
#include "plandata/program_settings.h"
#include "plandata/program_state.h"
#include "plandata/tdaten2.h"
#include "plandata/undo_ring.h"
#include "plandata/week_grid.h"

#include "coupled_plan_fixture.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>

namespace pool_testing {

using namespace korva;

inline const std::filesystem::path kExamplePlan =
    std::filesystem::path(testing_support::fixturesDir()) / ".." / ".." / "examples" / "Lindenpark.BAL";

// Every program-wide value a pool reads or writes, back to its start value.
class PoolTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); ASSERT_TRUE(CreateUndoRing()); }
    void TearDown() override
    {
        if (programState().PoolAktiv && pool.Plan())
            pool.ClosePool();
        FreeUndoRing();
        reset();
    }
    static void reset()
    {
        programState().Settings = ProgramSettings();
        ResetProgramState();
        ResetPlacementServices();
        ResetAutomaticServices();
    }

    Tpool pool;
};

// Cuts the default week down to `days` days of `periods` morning periods.
inline void UseSmallWeek(tdaten2& plan, std::size_t days, std::size_t periods)
{
    for (std::size_t d = 1; d <= kMaxTage; ++d)
        for (std::size_t p = 1; p <= kMaxStunden; ++p)
            plan.Stundenart[d][p] = d <= days && p <= periods ? kStundenartVormittag : kStundenartUnbenutzt;
    RenumberSlots(plan);
}

inline std::unique_ptr<tdaten2> LoadExampleSchool()
{
    auto plan = std::make_unique<tdaten2>();
    std::vector<std::string> messages;
    EXPECT_TRUE(ReadPlanFile(*plan, kExamplePlan, &messages));
    return plan;
}

inline TAuswahlMenge setOf(std::initializer_list<std::size_t> members)
{
    TAuswahlMenge set;
    for (std::size_t m : members)
        IncludeSetMember(m, set);
    return set;
}

// One class 5a, five days of two morning periods (slots 1-10, Monday 1 and 2 first), gaps
// allowed; German 4 hours, maths 4 hours, art 1 hour whose teacher is free only on slot 3.
class SmallClass : public PoolTest {
protected:
    void SetUp() override
    {
        PoolTest::SetUp();
        tdaten2& p = f.plan();
        UseSmallWeek(p, 5, 2);
        k = f.klasse("5a");
        p.Klassen[k]->Klassenflags = 0x200;
        d = f.unit(f.teacher("D1"), k, f.subject("D"), 4);
        m = f.unit(f.teacher("M1"), k, f.subject("M"), 4);
        art = f.unit(f.teacher("Ku1"), k, f.subject("Ku"), 1);
        ReorderUnitsByCoupling(p);
        for (std::size_t u = 1; u <= p.LeiteinheitenZahl; ++u) {
            const std::string s = std::string(p.Faecher[p.Einheiten[u]->Fach]->Kuerzel);
            (s == "D" ? d : s == "M" ? m : art) = u;
        }
        const std::size_t artTeacher = p.Einheiten[art]->Lehrer;
        for (std::size_t s = 1; s <= p.SlotZahl; ++s)
            if (s != 3)
                p.Lehrer[artTeacher]->Plan[s] = -1;
        RecountAllHours(p);
        p.Klassen[k]->Zieldeputat = 9;
        programState().PoolSetzTests = SetzTest::Klassen | SetzTest::Lehrer;
        programState().Settings.mitlbew = false;
        programState().Settings.mitvbew = false;
        programState().Settings.Mittagstest = false;
    }

    bool build(std::uint8_t kind)
    {
        bool problems = false;
        TAuswahlMenge classes;
        if (kind == 0)
            classes = setOf({k});
        return pool.BuildPool(f.plan(), setOf({d, m, art}), problems, 0, kind, classes, AutomaticRulesOf(programState()));
    }

    testing_support::CoupledPlan f;
    std::size_t k = 0, d = 0, m = 0, art = 0;
};

// A copy of the plan file in `dir`, with its placements ("PL" lines) taken out when `empty`
// is set, so that the automatic places the whole school.
inline std::filesystem::path CopyPlanFile(const std::filesystem::path& file, const std::filesystem::path& dir, bool empty)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::string kept;
    std::istringstream lines(text.str());
    for (std::string line; std::getline(lines, line);)
        if (!empty || line.rfind("\"PL\",", 0) != 0)
            kept += line + "\n";
    const std::filesystem::path copy = dir / (empty ? "leer.BAL" : file.filename());
    std::ofstream(copy, std::ios::binary) << kept;
    return copy;
}

} // namespace pool_testing
