// Placing the rings of make_example_school with the program's own slot and room tests: a greedy
// search, lessons in the way moved elsewhere, and rings that still find no place taken out whole.

#include "example_school.h"

#include "placement/place_unit.h"
#include "placement/slot_test.h"

#include "plandata/lesson_forms.h"
#include "plandata/plan_entries.h"
#include "plandata/predicates.h"
#include "plandata/program_state.h"
#include "plandata/undo_ring.h"

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <vector>

using namespace korva;

namespace example_school {
namespace {

// Random share of a slot's score.
constexpr int kNoise = 7;

// The periods lessons go into: the mornings 1 to 6 and the afternoons 8 and 9 (7 is the lunch
// break); Friday afternoons stay free.
bool usablePeriod(std::size_t day, std::size_t period)
{
    return period >= 1 && period <= 9 && period != 7 && !(day == 5 && period >= 8);
}

// Places by the program's own tests: the pool's (classes, teachers, rooms, hours per day, double
// periods) and those of placing by hand, which the placed-plan check applies. Every lesson the
// generator places is one the automatic could have placed there itself, and the rooms are those
// the program books.
class Placer {
public:
    // pushSteps: how long rings without a place may push others out (0: not at all).
    Placer(tdaten2& plan, std::uint32_t seed, std::size_t pushSteps) : m_plan(plan), m_rng(seed), m_pushSteps(pushSteps) {}

    // Places every ring's hours; a ring that cannot be placed whole is taken out again, whole.
    // Returns the hours of the rings taken out.
    int placeAll(std::vector<Ring> rings);

private:
    std::size_t lead(const Ring& r) const { return r.units.front(); }
    // As placing by hand does, the last block is limited to the open hours (7 in blocks of 3: 3 + 3 + 1).
    int blockOf(const Ring& r) const
    {
        const int block = std::max(1, static_cast<int>(m_plan.Einheiten[lead(r)]->Blockgroesse));
        const int open = r.hours - placedHours(r);
        return open > 0 ? std::min(block, open) : block;
    }
    int placedHours(const Ring& r) const { return m_plan.Einheiten[lead(r)]->Verplant; }
    bool fits(const Ring& r, std::size_t slot) const;
    // Every lesson of the ring passes the slot test where it stands, as the placed-plan check asks.
    bool standsClean(const Ring& r);
    bool placeThreeTriples(const Ring& r);
    bool place(const Ring& r, std::size_t slot);
    // The ring's lessons of that day taken out; returns their slots.
    std::vector<std::size_t> takeOutDay(const Ring& r, std::size_t day);
    void takeOutAll(const Ring& r);
    int score(const Ring& r, std::size_t day, std::size_t period) const;
    // The best slot for the ring's next lesson, 0 when none fits.
    std::size_t choose(const Ring& r) const;
    // One more lesson of the ring; false when none fits.
    bool placeOnce(const Ring& r);
    // Open lessons get a place where one other ring's lesson moves elsewhere; returns the hours
    // placed.
    int repair(const std::vector<Ring>& rings);
    // Rings without a place push the lessons in their way out at the slot where least is in the
    // way; what was pushed out looks for a place in turn. Returns the hours still open.
    int pushOut(const std::vector<Ring>& rings, std::size_t limit);
    bool isLower(const Ring& r) const { return m_plan.Klassen[m_plan.Einheiten[lead(r)]->Klasse]->Jahrgangsstufe <= 7; }

    tdaten2& m_plan;
    mutable std::mt19937 m_rng;
    std::size_t m_pushSteps = 0;
};

bool Placer::fits(const Ring& r, std::size_t slot) const
{
    const std::size_t day = m_plan.SlotTag[slot];
    const std::size_t period = m_plan.SlotStunde[slot];
    for (int i = 0; i < blockOf(r); ++i)
        if (!usablePeriod(day, period + static_cast<std::size_t>(i)))
            return false;
    const std::uint32_t tests = (programState().PoolSetzTests | programState().SetzTests | SetzTest::Klassen | SetzTest::Lehrer) & ~SetzTest::Bedingungen;
    return CanPlaceUnitAtSlot(m_plan, tests, static_cast<std::int32_t>(lead(r)), static_cast<std::uint8_t>(slot), programState().Settings);
}

bool Placer::standsClean(const Ring& r)
{
    if (m_plan.Einheiten[lead(r)]->MinDoppelstunden == 0 || blockOf(r) > 1)
        return true;
    std::vector<std::size_t> slots;
    for (std::size_t slot = 1; slot <= m_plan.SlotZahl; ++slot)
        if (IsUnitPlacedAt(m_plan, lead(r), slot))
            slots.push_back(slot);
    const std::uint32_t tests = (programState().PoolSetzTests | programState().SetzTests | SetzTest::Klassen | SetzTest::Lehrer) & ~SetzTest::Bedingungen;
    bool clean = true;
    for (std::size_t slot : slots) {
        RemoveUnitFromSlot(m_plan, lead(r), slot);
        clean = clean && CanPlaceUnitAtSlot(m_plan, tests, static_cast<std::int32_t>(lead(r)), static_cast<std::uint8_t>(slot), programState().Settings);
        PlaceUnitBlock(m_plan, lead(r), slot, 1, programState().UndoPosition, kPlacePool, false, programState().Settings);
    }
    return clean;
}

bool Placer::placeThreeTriples(const Ring& r)
{
    const std::size_t days = std::min<std::size_t>(m_plan.TageZahl, 5);
    for (std::size_t shift = 0; shift < days; ++shift)
        for (std::size_t first = 1; first <= 4; ++first)
            for (std::size_t single = 1; single <= 6; ++single) {
                bool ok = true;
                for (std::size_t i = 0; i < days && ok; ++i) {
                    const std::size_t day = (i + shift) % days + 1;
                    const std::size_t count = i < 3 ? 3 : 1;
                    for (std::size_t k = 0; k < count && ok; ++k) {
                        const std::size_t slot = m_plan.slotAt(day, count == 3 ? first + k : single);
                        ok = slot != 0 && fits(r, slot) && place(r, slot);
                    }
                }
                if (ok && standsClean(r))
                    return true;
                takeOutAll(r);
            }
    return false;
}

bool Placer::place(const Ring& r, std::size_t slot)
{
    return PlaceUnitBlock(m_plan, lead(r), slot, static_cast<std::uint8_t>(blockOf(r)), programState().UndoPosition, kPlacePool, false, programState().Settings);
}

std::vector<std::size_t> Placer::takeOutDay(const Ring& r, std::size_t day)
{
    std::vector<std::size_t> slots;
    for (std::size_t period = 1; period <= m_plan.StundenProTag; ++period)
        if (const std::size_t slot = m_plan.slotAt(day, period); slot && IsUnitPlacedAt(m_plan, lead(r), slot))
            slots.push_back(slot);
    for (std::size_t slot : slots)
        RemoveUnitFromSlot(m_plan, lead(r), slot);
    return slots;
}

void Placer::takeOutAll(const Ring& r)
{
    for (std::size_t day = 1; day <= m_plan.TageZahl; ++day)
        takeOutDay(r, day);
}

int Placer::score(const Ring& r, std::size_t day, std::size_t period) const
{
    int s = static_cast<int>(m_rng() % kNoise);
    if (r.afternoonPreferred)
        s += period >= 8 ? 0 : 80;
    else if (period >= 8)
        s += r.afternoonsOk ? 25 : 70;
    if (isLower(r) && period >= 8)
        s += 30;
    s += static_cast<int>(period) * 2;
    // A unit that needs days of several hours builds them next to its own lessons.
    if (const TEinheit& e = *m_plan.Einheiten[lead(r)]; e.MinDoppelstunden > 0 && e.Blockgroesse <= 1 &&
                                                        IsUnitPlacedNextTo(m_plan, m_plan.slotAt(day, period), lead(r)))
        s -= 20;
    // Keep the classes' mornings without gaps.
    for (std::uint16_t u : r.units) {
        const tkla2& k = *m_plan.Klassen[m_plan.Einheiten[u]->Klasse];
        if (period <= 6)
            for (std::size_t p = 1; p < period; ++p)
                if (k.Plan[m_plan.slotAt(day, p)] == 0)
                    s += 4;
    }
    return s;
}

std::size_t Placer::choose(const Ring& r) const
{
    int bestScore = 1 << 30;
    std::size_t best = 0;
    for (std::size_t day = 1; day <= m_plan.TageZahl; ++day)
        for (std::size_t period = 1; period <= m_plan.StundenProTag; ++period) {
            const std::size_t slot = m_plan.slotAt(day, period);
            if (!slot || !fits(r, slot))
                continue;
            if (const int s = score(r, day, period); s < bestScore) {
                bestScore = s;
                best = slot;
            }
        }
    return best;
}

bool Placer::placeOnce(const Ring& r)
{
    const std::size_t slot = choose(r);
    return slot != 0 && place(r, slot);
}

int Placer::repair(const std::vector<Ring>& rings)
{
    std::map<std::size_t, std::size_t> ringOfUnit;
    for (std::size_t i = 0; i < rings.size(); ++i)
        for (std::uint16_t u : rings[i].units)
            ringOfUnit[u] = i;
    int repaired = 0;
    for (std::size_t i = 0; i < rings.size(); ++i) {
        const Ring& ring = rings[i];
        for (std::size_t day = 1; day <= m_plan.TageZahl && placedHours(ring) < ring.hours; ++day)
            for (std::size_t period = 1; period <= m_plan.StundenProTag && placedHours(ring) < ring.hours; ++period) {
                const std::size_t slot = m_plan.slotAt(day, period);
                if (!slot || !usablePeriod(day, period + static_cast<std::size_t>(blockOf(ring)) - 1))
                    continue;
                // The one other ring whose lessons hold a teacher or class of this one there.
                std::set<std::size_t> blockers;
                for (int b = 0; b < blockOf(ring); ++b) {
                    const std::size_t t = m_plan.slotAt(day, period + static_cast<std::size_t>(b));
                    for (std::uint16_t u : ring.units) {
                        const TEinheit& e = *m_plan.Einheiten[u];
                        for (std::int16_t entry : {m_plan.Lehrer[e.Lehrer]->Plan[t], m_plan.Klassen[e.Klasse]->Plan[t]})
                            if (entry > 0 && ringOfUnit.count(static_cast<std::size_t>(entry)))
                                blockers.insert(ringOfUnit[static_cast<std::size_t>(entry)]);
                    }
                }
                if (blockers.size() != 1 || *blockers.begin() == i)
                    continue;
                const Ring& other = rings[*blockers.begin()];
                const std::vector<std::size_t> old = takeOutDay(other, day);
                auto putBack = [&] {
                    for (std::size_t k = 0; k < old.size(); k += static_cast<std::size_t>(blockOf(other)))
                        place(other, old[k]);
                };
                if (!fits(ring, slot) || !place(ring, slot)) {
                    putBack();
                    continue;
                }
                // The other ring's lesson goes to another day.
                std::vector<std::size_t> moved;
                bool ok = true;
                while (ok && moved.size() < old.size()) {
                    const std::size_t to = choose(other);
                    ok = to != 0 && m_plan.SlotTag[to] != day && place(other, to);
                    if (ok)
                        for (int b = 0; b < blockOf(other); ++b)
                            moved.push_back(to);
                }
                if (ok) {
                    repaired += blockOf(ring);
                    continue;
                }
                // Back as it was.
                for (std::size_t k = 0; k < moved.size(); k += static_cast<std::size_t>(blockOf(other)))
                    takeOutDay(other, m_plan.SlotTag[moved[k]]);
                takeOutDay(ring, day);
                putBack();
            }
    }
    return repaired;
}

int Placer::pushOut(const std::vector<Ring>& rings, std::size_t limit)
{
    std::map<std::size_t, std::size_t> ringOfUnit;
    for (std::size_t i = 0; i < rings.size(); ++i)
        for (std::uint16_t u : rings[i].units)
            ringOfUnit[u] = i;
    const std::uint32_t all = (programState().PoolSetzTests | programState().SetzTests | SetzTest::Klassen | SetzTest::Lehrer) & ~SetzTest::Bedingungen;
    const std::uint32_t rules = all & ~(SetzTest::Klassen | SetzTest::Lehrer | SetzTest::Raeume | SetzTest::PseudoBelegt);
    std::vector<std::size_t> queue;
    for (std::size_t i = 0; i < rings.size(); ++i)
        if (placedHours(rings[i]) < rings[i].hours)
            queue.push_back(i);
    // When a ring last pushed another out, so that two rings do not push each other forever.
    std::vector<std::size_t> pushedAt(rings.size(), 0);
    for (std::size_t step = 1; step <= limit && !queue.empty(); ++step) {
        const std::size_t i = queue[m_rng() % queue.size()];
        const Ring& ring = rings[i];
        if (placedHours(ring) >= ring.hours) {
            queue.erase(std::find(queue.begin(), queue.end(), i));
            continue;
        }
        if (placeOnce(ring))
            continue;
        // The slot where the fewest lessons are in the way and the ring's own rules hold.
        const int length = blockOf(ring);
        std::size_t bestSlot = 0;
        int bestCost = 1 << 30;
        std::set<std::size_t> bestBlockers;
        for (std::size_t day = 1; day <= m_plan.TageZahl; ++day)
            for (std::size_t period = 1; period <= m_plan.StundenProTag; ++period) {
                const std::size_t slot = m_plan.slotAt(day, period);
                if (!slot || !usablePeriod(day, period + static_cast<std::size_t>(length) - 1) || !usablePeriod(day, period))
                    continue;
                if (!CanPlaceUnitAtSlot(m_plan, rules, static_cast<std::int32_t>(lead(ring)), static_cast<std::uint8_t>(slot), programState().Settings))
                    continue;
                std::set<std::size_t> blockers;
                bool fixed = false;
                for (int b = 0; b < length; ++b) {
                    const std::size_t t = m_plan.slotAt(day, period + static_cast<std::size_t>(b));
                    for (std::uint16_t u : ring.units) {
                        const TEinheit& e = *m_plan.Einheiten[u];
                        for (std::int16_t entry : {m_plan.Lehrer[e.Lehrer]->Plan[t], m_plan.Klassen[e.Klasse]->Plan[t]}) {
                            if (entry < 0)
                                fixed = true;
                            else if (entry > 0 && ringOfUnit.count(static_cast<std::size_t>(entry)))
                                blockers.insert(ringOfUnit[static_cast<std::size_t>(entry)]);
                        }
                    }
                }
                if (fixed || blockers.count(i))
                    continue;
                int cost = static_cast<int>(m_rng() % 3) + score(ring, day, period) / 10;
                for (std::size_t b : blockers) {
                    cost += 10 * blockOf(rings[b]) + (rings[b].afternoonPreferred ? 50 : 0);
                    if (pushedAt[b] + 20 > step && pushedAt[b] != 0)
                        cost += 40;
                }
                if (cost < bestCost) {
                    bestCost = cost;
                    bestSlot = slot;
                    bestBlockers = blockers;
                }
            }
        if (!bestSlot)
            continue;
        const std::size_t day = m_plan.SlotTag[bestSlot];
        for (std::size_t b : bestBlockers) {
            takeOutDay(rings[b], day);
            pushedAt[b] = step;
            if (std::find(queue.begin(), queue.end(), b) == queue.end())
                queue.push_back(b);
        }
        if (fits(ring, bestSlot)) {
            place(ring, bestSlot);
            continue;
        }
        // The rooms are still taken: one lesson holding a room of the subject's group goes too.
        const std::uint8_t group = m_plan.Einheiten[lead(ring)]->Fachraumgruppe;
        if (group == 0 || group > m_plan.FachraumgruppenZahl)
            continue;
        const TFachraumgruppe& rooms = *m_plan.Fachraumgruppen[group];
        std::vector<std::size_t> holders;
        for (std::size_t k = 1; k <= rooms.Anzahl; ++k)
            for (int b = 0; b < length; ++b) {
                const std::size_t t = m_plan.slotAt(day, m_plan.SlotStunde[bestSlot] + static_cast<std::size_t>(b));
                const int teacher = m_plan.Raeume[rooms.Raeume[k]]->Belegung[t].Lehrer;
                if (teacher > 0)
                    if (const int entry = m_plan.Lehrer[static_cast<std::size_t>(teacher)]->Plan[t];
                        entry > 0 && ringOfUnit.count(static_cast<std::size_t>(entry)) && ringOfUnit[static_cast<std::size_t>(entry)] != i)
                        holders.push_back(ringOfUnit[static_cast<std::size_t>(entry)]);
            }
        if (holders.empty())
            continue;
        const std::size_t b = holders[m_rng() % holders.size()];
        takeOutDay(rings[b], day);
        pushedAt[b] = step;
        if (std::find(queue.begin(), queue.end(), b) == queue.end())
            queue.push_back(b);
        if (fits(ring, bestSlot))
            place(ring, bestSlot);
    }
    int open = 0;
    for (const Ring& ring : rings)
        open += ring.hours - placedHours(ring);
    return open;
}

int Placer::placeAll(std::vector<Ring> rings)
{
    // The biggest couplings first, the blocks before the singles.
    std::stable_sort(rings.begin(), rings.end(), [](const Ring& a, const Ring& b) {
        const std::size_t wa = a.units.size() * 10 + a.hours + (a.doubles ? 5 : 0);
        const std::size_t wb = b.units.size() * 10 + b.hours + (b.doubles ? 5 : 0);
        return wa > wb;
    });
    // Units of 11 hours with exactly three days of several hours, at most 3 a day, first and in
    // their one form: three days of three periods in a row, two days of one.
    for (const Ring& ring : rings)
        if (ring.hours == 11 && m_plan.Einheiten[lead(ring)]->MinDoppelstunden == 3 && blockOf(ring) == 1)
            placeThreeTriples(ring);
    for (const Ring& ring : rings)
        while (placedHours(ring) < ring.hours && placeOnce(ring)) {
        }
    for (int round = 0; round < 4 && repair(rings) > 0; ++round) {
    }
    if (m_pushSteps > 0)
        pushOut(rings, m_pushSteps);
    // Moving lessons about can leave a unit's other lessons breaking a rule of the unit's week
    // (too few doubles): such a ring is placed again from the start, once.
    for (const Ring& ring : rings)
        if (placedHours(ring) == ring.hours && !standsClean(ring)) {
            takeOutAll(ring);
            while (placedHours(ring) < ring.hours && placeOnce(ring)) {
            }
            if (!standsClean(ring))
                takeOutAll(ring);
        }
    int open = 0;
    for (const Ring& ring : rings)
        if (placedHours(ring) < ring.hours) {
            open += ring.hours;
            takeOutAll(ring);
        }
    return open;
}

} // namespace

int placeRings(tdaten2& plan, std::uint32_t seed, std::size_t pushSteps, std::vector<Ring> rings)
{
    return Placer(plan, seed, pushSteps).placeAll(std::move(rings));
}

// The larger schools: some teachers keep two periods of one day free (blocked cells).
void prepareGymnasium(tdaten2& plan)
{
    for (std::size_t t = 7; t <= plan.LehrerZahl; t += 7) {
        const std::size_t day = t % 5 + 1;
        for (std::size_t period : {1u, 2u})
            if (const std::size_t slot = plan.slotAt(day, period))
                plan.Lehrer[t]->Plan[slot] = -1;
    }
    // In the school of real size every sixth teacher keeps a whole day free.
    const auto blockDay = [&](std::size_t t, std::size_t day) {
        for (std::size_t period = 1; period <= plan.StundenProTag; ++period)
            if (const std::size_t slot = plan.slotAt(day, period); slot && plan.Lehrer[t]->Plan[slot] == 0)
                plan.Lehrer[t]->Plan[slot] = -1;
    };
    for (std::size_t t = 6; gLarge && t <= plan.LehrerZahl; t += 6)
        blockDay(t, (t / 6) % 5 + 1);
    // The hard school: twelve periods of the week away for everyone, two days for part-timers.
    std::mt19937 rng(29);
    for (std::size_t t = 1; gHard && t <= plan.LehrerZahl; ++t) {
        if (plan.Lehrer[t]->SollStunden < 20) {
            blockDay(t, t % 5 + 1);
            blockDay(t, (t + 2) % 5 + 1);
        }
        for (int n = 0; n < 12;) {
            const std::size_t slot = plan.slotAt(rng() % 5 + 1, rng() % 6 + 1);
            if (slot && plan.Lehrer[t]->Plan[slot] == 0) {
                plan.Lehrer[t]->Plan[slot] = -1;
                ++n;
            }
        }
    }
}

// The rings placed as doubles with an even number of hours get double-period settings: all
// their hours in doubles. The plan's load passes make such units blocks of two, and so does the
// generator before it places, so that the plan in memory is the plan the file gives.
void setDoubleSettings(tdaten2& plan, const std::vector<Ring>& rings)
{
    for (const Ring& r : rings) {
        if (!r.doubles || r.hours < 2 || r.hours % 2 != 0)
            continue;
        for (std::uint16_t u : r.units) {
            TEinheit& e = *plan.Einheiten[u];
            e.MinDoppelstunden = static_cast<std::uint8_t>(r.hours / 2);
            e.MaxDoppelstunden = static_cast<std::uint8_t>(r.hours / 2);
            e.MaxProTag = 2;
        }
    }
    NormalizeUnitBlockSettings(plan);
}

} // namespace example_school
