// The move-chain search on the example school with the settings the move-search dialog starts
// with: one search per lesson that is not placed yet, one per lesson dropped on another slot
// (nodes per second, time to the first proposal), and the worst case, a search that fills the
// node store and then keeps working with it full. Every search gives up after the argument's
// milliseconds, as a planner would click "Abbrechen".
//
// The example's classes are full (every morning slot taken, the afternoons blocked), so no
// chain can place its open lessons: those searches run to the time limit and show the cost of
// a fruitless search; the dropped lessons show the time to a proposal.

#include "placement/move_chain_search.h"

#include "planfile/plan_loading.h"
#include "plandata/file_io_check.h"
#include "plandata/hour_counts.h"
#include "plandata/plan_entries.h"
#include "plandata/predicates.h"
#include "plandata/program_state.h"
#include "plandata/tdaten2.h"

#include "platform/events.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <memory>
#include <vector>

// Counts the allocations made while search steps run: there should be none.
namespace {
long stepAllocations = 0;
bool countAllocations = false;
} // namespace

void* operator new(std::size_t n)
{
    if (countAllocations)
        ++stepAllocations;
    if (void* p = std::malloc(n != 0 ? n : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace korva;
using Clock = std::chrono::steady_clock;

tdaten2& examplePlan()
{
    static std::unique_ptr<tdaten2> plan = [] {
        auto p = std::make_unique<tdaten2>();
        programState().FileErrorQuestion = false;
        if (!ReadPlanFile(*p, KORVA_EXAMPLES "/Lindenpark.BAL", nullptr))
            std::fprintf(stderr, "Lindenpark.BAL could not be read\n");
        // As the program does after loading: the teacher ratings need current hour counts.
        RecountAllHours(*p);
        BuildTimeSettingSlotSets(*p);
        return p;
    }();
    return *plan;
}

// Lead units with hours left to place, one entry per coupling.
std::vector<std::size_t> unplacedUnits(const tdaten2& plan)
{
    std::vector<std::size_t> out;
    for (std::size_t u = 1; u <= plan.LeiteinheitenZahl; ++u) {
        const TEinheit* e = plan.unit(u);
        if (e && e->Verplant < e->Wochenstunden && GetUnitBlockSize(plan, u) <= 2)
            out.push_back(u);
    }
    return out;
}

// A user who gives up after this long: the pending-events hook aborts the search.
Clock::time_point deadline;
void abortAfterDeadline()
{
    if (Clock::now() >= deadline)
        moveChainSearch().SucheAbbrechen = true;
}

void prepareSearch(tdaten2& plan)
{
    moveChainSearch().Verschiebeparameter = TVerschiebeParameter{};
    LoadMoveSearchSets(plan);
    BuildTargetSlotSet(plan, false);
    moveChainSearch().NachrichtenTakt = 20;
    platform::setPendingEventsHandler(abortAfterDeadline);
}

struct Request {
    std::size_t unit, from, from2, target;
};

// Lessons of every seventh lead unit, each dropped on the morning slot 13 further on, when the
// move-request check lets the search start.
std::vector<Request> moveRequests(tdaten2& plan)
{
    std::vector<Request> out;
    for (std::size_t u = 1; u <= plan.LeiteinheitenZahl && out.size() < 25; u += 7) {
        const int from = FindFirstSlotOfUnit(plan, u);
        if (from <= 0 || !IsUnitPlacedAt(plan, u, static_cast<std::size_t>(from)))
            continue;
        const std::size_t target = (static_cast<std::size_t>(from) + 13) % plan.MorgenSlotZahl + 1;
        std::string texts, classes;
        std::uint8_t from2 = 0, to2 = 0;
        const std::uint32_t questionsOnly = MoveRequest::Nachmittag | MoveRequest::Stundenform | MoveRequest::Wege;
        if ((CheckMoveRequest(plan, u, static_cast<std::size_t>(from), texts, classes, from2, to2, target) &
             ~questionsOnly) == 0)
            out.push_back({u, static_cast<std::size_t>(from), from2, target});
    }
    return out;
}

void runSearches(benchmark::State& state, const std::vector<Request>& requests)
{
    tdaten2& plan = examplePlan();
    std::int64_t nodes = 0, found = 0, searches = 0;
    double firstProposalSeconds = 0, searchSeconds = 0;
    TKettenknoten work{};
    for (auto _ : state) {
        for (const Request& r : requests) {
            const auto start = Clock::now();
            deadline = start + std::chrono::milliseconds(state.range(0));
            InitMoveChainSearch(plan);
            moveChainSearch().KnotenZahl = 1;
            InitMoveChainRoot(plan, 1, r.unit, r.from, r.from2, r.target);
            const bool proposal = RunMoveChainLoop(plan, work, 0, 20, 150, 0);
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            searchSeconds += seconds;
            if (proposal) {
                ++found;
                firstProposalSeconds += seconds;
            }
            nodes += moveChainSearch().KnotenNummer;
            ++searches;
            FreeMoveChainSearch();
        }
    }
    platform::setPendingEventsHandler(nullptr);
    state.counters["lessons"] = static_cast<double>(requests.size());
    state.counters["found"] = static_cast<double>(found) / static_cast<double>(state.iterations());
    state.counters["nodes/s"] = static_cast<double>(nodes) / searchSeconds;
    state.counters["ms_to_proposal"] = found ? 1000.0 * firstProposalSeconds / static_cast<double>(found) : 0.0;
    state.counters["ms_per_search"] = 1000.0 * searchSeconds / static_cast<double>(searches);
}
void BM_ChainSearchPerUnplacedLesson(benchmark::State& state)
{
    tdaten2& plan = examplePlan();
    prepareSearch(plan);
    std::vector<Request> requests;
    for (const std::size_t u : unplacedUnits(plan))
        requests.push_back({u, 0, 0, 0});
    runSearches(state, requests);
}
BENCHMARK(BM_ChainSearchPerUnplacedLesson)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The second argument is the weight of the teacher term: with the start weight 5 the search
// follows chains that lift lessons out of poorly rated teacher plans and seldom closes one
// within the time; without it the shortest chains come first.
void BM_ChainSearchPerDroppedLesson(benchmark::State& state)
{
    tdaten2& plan = examplePlan();
    prepareSearch(plan);
    moveChainSearch().Verschiebeparameter.LPlanGewicht = static_cast<std::uint8_t>(state.range(1));
    runSearches(state, moveRequests(plan));
}
BENCHMARK(BM_ChainSearchPerDroppedLesson)
    ->Args({2000, 5})
    ->Args({2000, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Ten open lessons searched in best-proposal mode with the longest chains and no gap rule, the
// widest search there is: the store fills, and from then on every child competes with the
// worst queued node.
void BM_ChainSearchFillingTheStore(benchmark::State& state)
{
    tdaten2& plan = examplePlan();
    prepareSearch(plan);
    std::vector<std::size_t> units = unplacedUnits(plan);
    if (units.empty())
        for (std::size_t u = 1; u <= plan.LeiteinheitenZahl && units.size() < 10; ++u)
            units.push_back(u);
    units.resize(std::min<std::size_t>(units.size(), 10));
    moveChainSearch().Verschiebeparameter.MaxStufen = 30;
    moveChainSearch().Verschiebeparameter.LueckenErlaubt = 1;
    TKettenknoten work{};
    std::int64_t nodes = 0, fullSteps = 0;
    double seconds = 0, fillSeconds = 0;
    for (auto _ : state) {
        for (const std::size_t u : units) {
            const auto start = Clock::now();
            deadline = start + std::chrono::milliseconds(state.range(0));
            InitMoveChainSearch(plan);
            moveChainSearch().KnotenZahl = 1;
            InitMoveChainRoot(plan, 1, u, 0, 0, 0);
            bool filled = false;
            moveChainSearch().SucheAbbrechen = false;
            while (!moveChainSearch().SucheAbbrechen && moveChainSearch().KnotenZahl > 0) {
                countAllocations = true;
                StepMoveChainSearch(plan, work, 1, 20, 150);
                countAllocations = false;
                abortAfterDeadline();
                // An expansion pass removes the nodes it expanded, so "full" is within one pass.
                if (moveChainSearch().KnotenZahl + 10 >= moveChainSearch().KnotenUntergrenze) {
                    if (!filled)
                        fillSeconds += std::chrono::duration<double>(Clock::now() - start).count();
                    filled = true;
                    ++fullSteps;
                }
            }
            seconds += std::chrono::duration<double>(Clock::now() - start).count();
            nodes += moveChainSearch().KnotenNummer;
            FreeMoveChainSearch();
        }
    }
    platform::setPendingEventsHandler(nullptr);
    state.counters["nodes/s"] = static_cast<double>(nodes) / seconds;
    state.counters["steps_full"] = static_cast<double>(fullSteps) / static_cast<double>(units.size());
    state.counters["ms_to_fill"] = 1000.0 * fillSeconds / static_cast<double>(units.size());
    state.counters["allocations"] = static_cast<double>(stepAllocations);
}
BENCHMARK(BM_ChainSearchFillingTheStore)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
