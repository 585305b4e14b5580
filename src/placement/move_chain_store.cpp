// The node store of the move-chain search, the choice of nodes, one expansion pass, the search
// loop and the removal of duplicates after a proposal.

#include "placement/move_chain_search.h"

#include "placement/condition_groups.h"
#include "placement/placement_services.h"

#include "plandata/program_settings.h"
#include "plandata/tdaten2.h"
#include "plandata/teacher_evaluation.h"

#include "platform/dialog_service.h"
#include "platform/events.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <new>

namespace korva {

namespace {

// Records count from 1 and the index is not checked. The reference names a place, not a node:
// RemoveChainNode and EnqueueChainNode may put another node there, so copy the record if it is
// needed after such a call.
TKettenknoten& node(std::int32_t i) { return moveChainSearch().Kettenknoten[static_cast<std::size_t>(i)]; }

// Compares the leading VerglichenStufen links, at least one, by exact unit number and not by
// coupling ring. With 3 links compared, a candidate that differs only in its third link does not
// match.
bool beginsLike(const tdaten2&, const TKettenknoten& candidate, const TKettenknoten& proposal)
{
    const std::size_t compared = std::max<std::size_t>(moveChainSearch().VerglichenStufen, 1);
    for (std::size_t k = 1; k <= compared && k <= kChainMaxLinks; ++k) {
        const TKettenglied& a = candidate.link[k];
        const TKettenglied& b = proposal.link[k];
        if (a.unit != b.unit || a.from != b.from || a.to != b.to)
            return false;
    }
    return true;
}

// Nodes already marked as discarded and nodes with a banned move go along with the look-alikes, so
// a ban added during the search reaches nodes queued before it.
bool dropsWithProposal(const tdaten2& plan, std::int32_t i, const TKettenknoten& proposal)
{
    const TKettenknoten& n = node(i);
    return n.cost == kChainDiscarded || beginsLike(plan, n, proposal) ||
           NodeHasBannedMove(plan, static_cast<std::size_t>(i));
}

} // namespace

std::int64_t SteadyChainTicks()
{
    using namespace std::chrono;
    // The steady clock does not jump when the system time is set. Its starting point is arbitrary,
    // so only differences between two readings mean anything.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

MoveChainSearch& moveChainSearch()
{
    std::shared_ptr<MoveChainSearch>& search = placementServices().moveChain;
    // Created on first use. The returned reference holds as long as the services keep this object.
    if (!search)
        search = std::make_shared<MoveChainSearch>();
    return *search;
}

std::int32_t ChainStartRating(std::size_t teacher)
{
    // A number beyond the table reads as rating 0.
    return teacher <= kMaxLehrer ? moveChainSearch().ChainStartRatings[teacher] : 0;
}

bool ChainConditionSatisfiedAtStart(std::size_t group)
{
    return group <= kMaxBedingungen && moveChainSearch().ConditionSatisfiedAtStart[group];
}

// Call it while the plan holds no trial chain, since the ratings and condition states taken here
// are what chains are later compared with. Settings, bans and target slots are left alone; fixed
// links are lost and must be set afterwards.
void InitMoveChainSearch(const tdaten2& plan, std::size_t capacity)
{
    moveChainSearch().KnotenNummer = 0;
    moveChainSearch().PflichtstufenZahl = 0;
    moveChainSearch().ConditionSatisfiedAtStart.fill(false);
    for (std::size_t g = 1; g <= plan.BedingungenZahl; ++g)
        moveChainSearch().ConditionSatisfiedAtStart[g] = IsConditionGroupSatisfied(plan, g);
    moveChainSearch().ChainStartRatings.fill(0);
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t)
        moveChainSearch().ChainStartRatings[t] = EvaluateTeacherPlan(plan, t, programState().Settings);
    // One block for the whole search; when memory is short a smaller store still works.
    std::size_t n = std::min(capacity, kChainStoreMax);
    // The old block is given up before the new one is requested, so that two stores need not fit
    // into memory together.
    moveChainSearch().Kettenknoten.clear();
    moveChainSearch().Kettenknoten.shrink_to_fit();
    while (n > 0) {
        try {
            // One record more than n, because index 0 is not used for nodes.
            moveChainSearch().Kettenknoten.resize(n + 1);
            break;
        } catch (const std::bad_alloc&) {
            // 3000 is followed by 1500, 750 and so on. If even one record fails, n reaches 0 and
            // the loop ends; the store then takes no node, and RunMoveChainLoop finishes at once.
            n /= 2;
        }
    }
    for (std::size_t i = 0; i < moveChainSearch().Kettenknoten.size(); ++i)
        moveChainSearch().Kettenknoten[i].serial = static_cast<std::int32_t>(i);
    moveChainSearch().KnotenMax = static_cast<std::int32_t>(n);
    // Queue and kept proposals share the store: the queue grows up from record 1, proposals grow
    // down from KnotenMax. With KnotenMax 3000 and two proposals kept, KnotenUntergrenze is 2998
    // and they stand in 2999 and 3000. Equal values mean that none is kept.
    moveChainSearch().KnotenUntergrenze = moveChainSearch().KnotenMax;
    moveChainSearch().KnotenZahl = 0;
}

// Kept proposals live in the same block and are lost too, so copy those still needed. The zeroed
// counts keep loops over the queue or the proposals from touching the freed records.
void FreeMoveChainSearch()
{
    moveChainSearch().Kettenknoten.clear();
    moveChainSearch().Kettenknoten.shrink_to_fit();
    moveChainSearch().KnotenZahl = 0;
    moveChainSearch().KnotenUntergrenze = 0;
    moveChainSearch().KnotenMax = 0;
}

// Fills the hole with the last queued node, which costs one copy but changes that node's index;
// loops that remove must allow for it. An index of 0 is ignored, so the result of
// FindWorstChainNode can be passed on for an empty queue.
void RemoveChainNode(std::int32_t i)
{
    if (i < 1 || i > moveChainSearch().KnotenZahl)
        return;
    if (i != moveChainSearch().KnotenZahl)
        node(i) = node(moveChainSearch().KnotenZahl);
    --moveChainSearch().KnotenZahl;
}

std::int32_t FindWorstChainNode()
{
    std::int32_t worst = 0;
    for (std::int32_t i = 1; i <= moveChainSearch().KnotenZahl; ++i) {
        // A discarded node is the first choice for being overwritten, whatever the others cost.
        if (node(i).cost == kChainDiscarded)
            return i;
        if (worst == 0 || node(i).cost > node(worst).cost)
            worst = i;
    }
    return worst;
}

// Also clears discarded nodes out of the queue, so indices taken before the call may be stale.
// Returns 0 when nothing usable is left.
std::int32_t FindBestChainNode()
{
    std::int32_t best = 0;
    for (std::int32_t i = moveChainSearch().KnotenZahl; i >= 1; --i) {
        if (node(i).cost == kChainDiscarded) {
            // Removing record i moves the last node into it, and the best so far may be that node.
            // With 5 records, best 5 and record 3 discarded, the best node moves to 3 and the
            // index must follow.
            const bool bestMoves = best == moveChainSearch().KnotenZahl;
            RemoveChainNode(i);
            if (bestMoves)
                best = i;
            continue;
        }
        if (best == 0 || node(i).cost < node(best).cost)
            best = i;
    }
    return best;
}

void SelectBestChainNodes(std::size_t n, std::array<std::int32_t, 11>& list)
{
    list.fill(0);
    n = std::min<std::size_t>(n, 10);
    // Runs downward so that the node moved into a hole has already been checked. This must finish
    // before indices are collected, since removals would shift them.
    for (std::int32_t i = moveChainSearch().KnotenZahl; i >= 1; --i)
        if (node(i).cost == kChainDiscarded)
            RemoveChainNode(i);
    std::size_t filled = 0;
    for (std::int32_t i = 1; i <= moveChainSearch().KnotenZahl; ++i) {
        const std::int32_t c = node(i).cost;
        // Behind every listed node of equal or lower cost.
        std::size_t pos = filled;
        // Insertion into a sorted list. With n = 3 and costs 50, 30, 30, 10 in records 1 to 4, the
        // list grows from 1 to 2,1 to 2,3,1 and ends as 4,2,3; record 1 drops out. Equal costs
        // keep their record order.
        while (pos > 0 && node(list[pos]).cost > c)
            --pos;
        if (pos >= n)
            continue;
        const std::size_t last = std::min(filled + 1, n);
        for (std::size_t j = last; j > pos + 1; --j)
            list[j] = list[j - 1];
        list[pos + 1] = i;
        filled = last;
    }
}

void EnqueueChainNode(const TKettenknoten& n)
{
    // KnotenUntergrenze, not KnotenMax, limits the queue, so each kept proposal leaves one record
    // less for it.
    if (moveChainSearch().KnotenZahl < moveChainSearch().KnotenUntergrenze) {
        ++moveChainSearch().KnotenZahl;
        node(moveChainSearch().KnotenZahl) = n;
        node(moveChainSearch().KnotenZahl).saved = 0;
        return;
    }
    const std::int32_t worst = FindWorstChainNode();
    // In a full store the new node replaces the costliest one only if it is cheaper; otherwise it
    // is dropped silently. The record overwritten may be one that ExpandBestChainNodes is working
    // on.
    if (worst != 0 && n.cost < node(worst).cost) {
        node(worst) = n;
        node(worst).saved = 0;
    }
}

bool SaveChainProposal(const TKettenknoten& n)
{
    // A full store gives up its costliest queued node for the proposal. The second test still
    // fails only when the queue is empty and every record holds a proposal.
    if (moveChainSearch().KnotenZahl >= moveChainSearch().KnotenUntergrenze)
        RemoveChainNode(FindWorstChainNode());
    if (moveChainSearch().KnotenZahl >= moveChainSearch().KnotenUntergrenze) {
        platform::dialogs().message(
            {"Kann nicht mehr gespeichert werden.", "", platform::MessageIcon::Warning, {platform::Button::Ok}});
        return false;
    }
    // The free record just below the kept ones is filled before the limit moves down. The newest
    // proposal therefore becomes KeptProposal(1), whatever its cost.
    node(moveChainSearch().KnotenUntergrenze) = n;
    node(moveChainSearch().KnotenUntergrenze).saved = 1;
    --moveChainSearch().KnotenUntergrenze;
    return true;
}

std::int32_t KeptProposalCount()
{
    return moveChainSearch().KnotenMax - moveChainSearch().KnotenUntergrenze;
}

const TKettenknoten& KeptProposal(std::int32_t k)
{
    // k is not checked and must lie in 1..KeptProposalCount().
    return node(moveChainSearch().KnotenUntergrenze + k);
}

void InsertBestChainProposal(const TKettenknoten& n, std::size_t keep)
{
    const auto limit = static_cast<std::int32_t>(keep);
    // A queued node is given up for a proposal only while the limit is small against the store:
    // with 10 to keep, KnotenUntergrenze must be above 30.
    if (moveChainSearch().KnotenZahl >= moveChainSearch().KnotenUntergrenze && KeptProposalCount() < limit && 3 * limit < moveChainSearch().KnotenUntergrenze)
        RemoveChainNode(FindWorstChainNode());
    if (KeptProposalCount() < limit && moveChainSearch().KnotenZahl < moveChainSearch().KnotenUntergrenze) {
        --moveChainSearch().KnotenUntergrenze;
        for (std::int32_t r = moveChainSearch().KnotenUntergrenze; r < moveChainSearch().KnotenMax; ++r)
            node(r) = node(r + 1);
        node(moveChainSearch().KnotenMax).cost = kChainDiscarded;
    }
    // The costliest proposal stands in KnotenMax, so one comparison decides whether the new chain
    // gets in. An equal cost does not.
    if (KeptProposalCount() == 0 || n.cost >= node(moveChainSearch().KnotenMax).cost)
        return;
    std::int32_t r = moveChainSearch().KnotenMax;
    // Costlier proposals move up one place and the last falls out. With costs 20, 40, 60 in a full
    // list of three, a new 30 gives 20, 30, 40.
    while (r - 1 > moveChainSearch().KnotenUntergrenze && node(r - 1).cost > n.cost) {
        node(r) = node(r - 1);
        --r;
    }
    node(r) = n;
    node(r).saved = 1;
}

void ExpandBestChainNodes(tdaten2& plan, int mode, std::int32_t threshold, std::size_t keep)
{
    // The number of nodes per pass shrinks as the store fills: 3000 free records give 151, cut to
    // 10; 60 free give 4; none free gives 1.
    const std::size_t n = std::min<std::size_t>(10, static_cast<std::size_t>((moveChainSearch().KnotenUntergrenze - moveChainSearch().KnotenZahl) / 20 + 1));
    std::array<std::int32_t, 11> selected{};
    SelectBestChainNodes(n, selected);
    const TVerschiebeParameter& p = moveChainSearch().Verschiebeparameter;
    TKettenZielpuffer marks{};
    static TKettenRaumErgebnis rooms; // large; the search is single-threaded
    for (std::size_t j = 1; j <= n; ++j) {
        const std::int32_t i = selected[j];
        // Gone, or discarded by a proposal found earlier in this pass.
        if (i < 1 || i > moveChainSearch().KnotenZahl || node(i).cost == kChainDiscarded)
            continue;
        // A copy, because children queued below may overwrite record i when the store is full.
        const TKettenknoten work = node(i);
        if (!work.finished()) {
            // The chain has to stand in the plan while its successors are tried, and has to be out
            // again before the next selected node is written.
            ApplyChainForExpansion(plan, work);
            MarkChainTargetSlots(plan, work, marks);
            for (std::size_t s = 1; s <= plan.SlotZahl; ++s)
                if (marks[s] < 128)
                    ExpandChainAtSlot(plan, work, s);
            RevertChainExpansion(plan, work);
        } else if (mode == 1 && work.gapCount == 0 &&
                   work.cost < work.links * p.KurzGewicht + threshold - 50 * p.SchnellGewicht &&
                   (!p.NurLPlanVerbesserung ||
                    (work.teacherCount > 0 &&
                     work.teachers[1].rating < ChainStartRating(static_cast<std::size_t>(work.teachers[1].teacher))))) {
            // Reached in mode 1 by a finished chain without gaps below the cost limit. With 3
            // links, KurzGewicht 10, threshold 100 and SchnellGewicht 1 the limit is 30 + 100 - 50
            // = 80, so 79 passes and 80 does not. Under NurLPlanVerbesserung the first listed
            // teacher must also be rated below the start value.
            if (CheckChainRooms(plan, work, rooms, true)) {
                InsertBestChainProposal(work, keep);
                moveChainSearch().SuchErgebnis = 2;
            } else {
                // Marks instead of removing, since removals would shift the records that the
                // remaining entries of selected point to.
                MarkNodesLikeProposal(plan, work);
            }
        }
        // With the store full a child may have taken the selected node's record: keep the child.
        const TKettenknoten& now = node(i);
        if (i <= moveChainSearch().KnotenZahl && now.serial == work.serial && now.cost == work.cost && now.links == work.links &&
            now.placed == work.placed)
            node(i).cost = kChainDiscarded;
    }
    // Highest index first, so that no record moved by a removal is passed over.
    std::sort(selected.begin() + 1, selected.begin() + 1 + static_cast<std::ptrdiff_t>(n), std::greater<>());
    for (std::size_t j = 1; j <= n; ++j) {
        const std::int32_t i = selected[j];
        // Skips unfilled places of the list and records that a child has taken over. Marked nodes
        // outside the selection stay until FindBestChainNode or SelectBestChainNodes clears them.
        if (i >= 1 && i <= moveChainSearch().KnotenZahl && node(i).cost == kChainDiscarded)
            RemoveChainNode(i);
    }
}

bool StepMoveChainSearch(tdaten2& plan, TKettenknoten& work, int mode, std::size_t keep, std::int32_t threshold)
{
    // Only an abort that arrives during this step counts; the loop tests the flag before it calls
    // the next one.
    moveChainSearch().SucheAbbrechen = false;
    // At least 1, so that a setting of 0 handles messages at every step instead of dividing by
    // zero.
    const auto period = static_cast<std::uint16_t>(std::max<std::int16_t>(moveChainSearch().NachrichtenTakt, 1));
    moveChainSearch().NachrichtenZaehler = static_cast<std::uint16_t>((moveChainSearch().NachrichtenZaehler + 1) % period);
    if (moveChainSearch().NachrichtenZaehler == 0) {
        platform::processPendingEvents();
        // An abort click stops the search before it does any more work.
        if (moveChainSearch().SucheAbbrechen)
            return false;
    }
    const std::int32_t best = FindBestChainNode();
    moveChainSearch().VorschlagAusgefuehrt = false;
    if (best == 0) {
        moveChainSearch().KnotenZahl = 0;
        return false;
    }
    // The caller receives the chain through this copy; the record itself is removed further down.
    work = node(best);
    if (!work.finished() || mode != 0) {
        ExpandBestChainNodes(plan, mode, threshold, keep);
        return false;
    }
    // Must be set before the look-alikes are dropped, because it makes beginsLike compare the full
    // length of this chain.
    moveChainSearch().VerglichenStufen = work.links;
    static TKettenRaumErgebnis rooms;
    const bool found = work.gapCount == 0 && CheckChainRooms(plan, work, rooms, true);
    RemoveChainNode(best);
    // Happens whether or not the rooms were acceptable, so a continued search does not come back
    // to a chain that starts with the same links.
    DropNodesLikeProposal(plan, work);
    return found;
}

// In mode 1 the result stays false, because a step reports true only in mode 0; the outcome is in
// the kept proposals and SuchErgebnis. Any other mode does nothing.
bool RunMoveChainLoop(tdaten2& plan, TKettenknoten& work, int mode, std::size_t keep, std::int32_t threshold,
                      std::int64_t timeLimitMs)
{
    moveChainSearch().SucheAbbrechen = false;
    moveChainSearch().SucheLaeuft = true;
    bool result = false;
    if (mode == 0) {
        while (!moveChainSearch().SucheAbbrechen && moveChainSearch().KnotenZahl > 0 && !result)
            result = StepMoveChainSearch(plan, work, mode, keep, threshold);
    } else if (mode == 1) {
        const std::int64_t start = moveChainSearch().ChainTicks();
        // The clock is read between steps, so a long step can run past the limit. A limit of 0
        // allows no step at all.
        while (!moveChainSearch().SucheAbbrechen && moveChainSearch().KnotenZahl > 0 && moveChainSearch().ChainTicks() < start + timeLimitMs && !result)
            result = StepMoveChainSearch(plan, work, mode, keep, threshold);
    }
    moveChainSearch().SucheLaeuft = false;
    return result;
}

// The proposal must not be a reference into the queue, because removals copy other nodes over its
// record.
void DropNodesLikeProposal(const tdaten2& plan, const TKettenknoten& proposal)
{
    std::int32_t i = 1;
    while (i <= moveChainSearch().KnotenZahl) {
        if (dropsWithProposal(plan, i, proposal))
            RemoveChainNode(i);
        else
            ++i;
    }
}

// Leaves every node at its index, which ExpandBestChainNodes relies on in the middle of a pass.
void MarkNodesLikeProposal(const tdaten2& plan, const TKettenknoten& proposal)
{
    for (std::int32_t i = 1; i <= moveChainSearch().KnotenZahl; ++i)
        if (dropsWithProposal(plan, i, proposal))
            node(i).cost = kChainDiscarded;
}

} // namespace korva
