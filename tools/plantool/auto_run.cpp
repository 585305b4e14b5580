#include "plantool/auto_run.h"

#include "plantool/plan_tool.h"

#include "automatic/completion_search.h"
#include "automatic/automatic_run.h"

#include "planfile/plan_loading.h"
#include "planfile/plan_text_writer.h"

#include "placement/pool_settings.h"

#include "plandata/hour_counts.h"
#include "plandata/predicates.h"
#include "plandata/program_state.h"
#include "plandata/tdaten2.h"
#include "plandata/undo_ring.h"

#include "platform/cp1252.h"

#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <ostream>
#include <sstream>

namespace korva::plantool {

namespace {

std::string runUtf8(const std::string& cp1252) { return platform::cp1252::toUtf8(cp1252); }

// The units of "Alle nicht verplanten Einheiten".
TAuswahlMenge openUnits(const tdaten2& plan)
{
    TAuswahlMenge set;
    for (std::size_t u = 1; u <= plan.LeiteinheitenZahl; ++u) {
        const TEinheit& e = *plan.Einheiten[u];
        const tkla2* k = plan.schoolClass(e.Klasse);
        if (e.Verplant < e.Wochenstunden && !IsPseudoUnit(plan, u) && k && (k->Klassenflags & 0x8000) == 0)
            IncludeSetMember(u, set);
    }
    return set;
}

// Open hours of the pool's units: every coupling counts once, with its lead unit's hours.
int openHours(const tdaten2& plan, const TAuswahlMenge& units)
{
    int hours = 0;
    for (std::size_t u = 1; u <= plan.LeiteinheitenZahl; ++u)
        if (IsSetMember(u, units))
            hours += std::max(0, plan.Einheiten[u]->Wochenstunden - plan.Einheiten[u]->Verplant);
    return hours;
}

// The engine and the placing layer share program-wide state; the tool leaves it as it found it.
struct EngineSession {
    explicit EngineSession(Tpool& pool)
    {
        ResetProgramState();
        CreateUndoRing();
        InstallPoolEngine(&pool);
    }
    ~EngineSession()
    {
        InstallPoolEngine(nullptr);
        FreeUndoRing();
        programState().PoolAktiv = false;
    }
};

// The headless run shows nothing; it stops once the time given is over.
class TimeLimit : public RunMonitor {
public:
    TimeLimit(std::chrono::steady_clock::time_point started, double seconds) : m_started(started), m_seconds(seconds) {}
    void Report(const TAutomatikLauf&) override {}
    bool StopRequested() const override
    {
        const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - m_started;
        return m_seconds > 0 && spent.count() >= m_seconds;
    }

private:
    std::chrono::steady_clock::time_point m_started;
    double m_seconds;
};

} // namespace

int RunAutomatic(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    // The options follow IN and OUT, each with its value, in any order, each at most once.
    double limit = 0;
    bool haveLimit = false;
    std::uint64_t seed = 1;
    bool haveSeed = false;
    bool improve = false;
    const char* const usage = "plantool auto: erwartet EIN AUS [--seconds N] [--seed N] [--improve].\n";
    if (args.size() < 2) {
        err << usage;
        return kExitNotLoaded;
    }
    for (std::size_t i = 2; i < args.size(); i += 2) {
        const std::string& option = args[i];
        if (option == "--improve" && !improve) {
            improve = true;
            --i; // a switch without a value
            continue;
        }
        if (i + 1 >= args.size()) {
            err << usage;
            return kExitNotLoaded;
        }
        const std::string& value = args[i + 1];
        if (option == "--seconds" && !haveLimit) {
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), limit);
            if (ec != std::errc() || end != value.data() + value.size() || !(limit > 0)) {
                err << "plantool auto: --seconds erwartet eine positive Zahl.\n";
                return kExitNotLoaded;
            }
            haveLimit = true;
        } else if (option == "--seed" && !haveSeed) {
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), seed);
            if (ec != std::errc() || end != value.data() + value.size()) {
                err << "plantool auto: --seed erwartet eine ganze Zahl ab 0.\n";
                return kExitNotLoaded;
            }
            haveSeed = true;
        } else {
            err << usage;
            return kExitNotLoaded;
        }
    }
    auto plan = std::make_unique<tdaten2>();
    // The reader's messages go with the engine's to err: out holds the one result line.
    if (LoadPlan(args[0], *plan, err, err) == kExitNotLoaded)
        return kExitNotLoaded;
    PrintingDialogs boxes([&](const std::string& line) { err << runUtf8(line) << '\n'; });
    Tpool pool;
    EngineSession session(pool);
    const TAuswahlMenge units = openUnits(*plan);
    const int wanted = openHours(*plan, units);
    const auto started = std::chrono::steady_clock::now();
    bool problems = false;
    std::size_t steps = 0;
    std::size_t backtracks = 0;
    if (pool.BuildPool(*plan, units, problems, placementServices().PoolOptionen, 2, TAuswahlMenge{}, AutomaticRulesOf(programState()))) {
        pool.ClearCounters();
        TimeLimit monitor(started, limit);
        TAutomatikLauf run(pool, &monitor);
        run.SetSearchLimits(seed, haveLimit ? limit : 60.0);
        run.SetImproveTeacherPlans(improve);
        run.StartRun(kErsterStart);
        // A run without a complete placement takes the pool back to its start: the result
        // written is its best state, which the replay list holds.
        if (run.State() == automatik::Leerlauf && run.ReplayListIsBestState())
            run.RunReplayList();
        // The end message names every unit left, the reasons of the first ones only: the
        // reasons of the others, as the window's protocol holds them.
        const std::vector<std::string> lines = DescribeCompletion(*plan, run.LastCompletion());
        if (run.LastCompletion().improved)
            err << runUtf8(lines[1]) << '\n';
        if (lines.size() > 16) {
            err << runUtf8("Gr\xFCnde f\xFCr die weiteren nicht gesetzten Einheiten:") << '\n';
            for (std::size_t i = 16; i < lines.size(); ++i)
                err << runUtf8(lines[i]) << '\n';
        }
        steps = pool.StepCount();
        backtracks = pool.BacktrackCount();
    }
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - started;
    pool.Automatikzustand = 0;
    pool.ClosePool();
    const int left = openHours(*plan, units);
    const PlanSummary summary = SummarizePlan(*plan);
    if (const std::string cause = WritePlanTextFileCause(*plan, std::filesystem::path(args[1]), CurrentPlanFileSettings());
        !cause.empty()) {
        err << "Die Datei " << args[1] << runUtf8(" konnte nicht fehlerfrei gespeichert werden: " + cause + ".") << '\n';
        return kExitNotWritten;
    }
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.2f", spent.count());
    out << (wanted - left) << " von " << wanted << " offenen Stunden gesetzt (" << summary.hoursPlaced << " von "
        << summary.hoursWanted << " verplant), " << seconds << " s, " << steps << " Schritte, " << backtracks
        << runUtf8(" R\xFC" "cksetzungen") << '\n';
    return left == 0 ? kExitClean : kExitMessages;
}

} // namespace korva::plantool
