/*
 * Fills slots that still lack standby teachers, working on the plan's entries and on the counters
 * that SetPresence and RemovePresence keep. Each round rebuilds the candidate lists, turns them
 * into one urgency per slot and gives the most urgent slot to the first free teacher in its list.
 * The slot lists must exist before the teacher lists, which are regrouped copies of them, and both
 * must exist before a slot's urgency is rated. Once the filling ends, hours move from fully loaded
 * teachers to lightly loaded ones, and badly rated hours are exchanged between pairs of teachers.
 */
#include "rooms/presence_assignment.h"

#include "rooms/supervisions.h"
#include "rooms/presence_hours.h"

#include "plandata/auswahlmenge.h"
#include "plandata/tdaten2.h"

#include <algorithm>
#include <utility>

namespace korva {

namespace {

std::size_t slotCount(const tdaten2& plan)
{
    return std::min<std::size_t>(plan.SlotZahl, kMaxSlots);
}

int recordedWeightOf(const tdaten2& plan, std::size_t teacher)
{
    // Reads the running total only, so RecountPresences has to come first; a teacher beyond the
    // table counts as 0.
    return teacher < roomsServices().TeacherPresenceWeight.size() ? roomsServices().TeacherPresenceWeight[teacher] : 0;
}

void sizeLists(const tdaten2& plan, PresencePlanningLists& lists)
{
    lists.bySlot.assign(slotCount(plan) + 1, {});
    lists.byTeacher.assign(std::size_t{plan.LehrerZahl} + 1, {});
    lists.urgency.assign(slotCount(plan) + 1, 0);
}

} // namespace

// Regroups copies of the slot entries by teacher, so later changes to a slot list do not reach
// these. The slot lists must be filled already.
void BuildTeacherPresenceLists(const tdaten2& plan, PresencePlanningLists& lists)
{
    lists.byTeacher.assign(std::size_t{plan.LehrerZahl} + 1, {});
    for (std::size_t s = 1; s < lists.bySlot.size(); ++s)
        for (const PresenceCandidate& c : lists.bySlot[s])
            if (c.teacher >= 1 && c.teacher < lists.byTeacher.size())
                lists.byTeacher[c.teacher].push_back(c);
    for (auto& list : lists.byTeacher) {
        std::stable_sort(list.begin(), list.end(),
                         [](const PresenceCandidate& a, const PresenceCandidate& b) { return a.rating > b.rating; });
        for (std::size_t i = 0; i < list.size(); ++i) {
            int alike = 0;
            // The list is sorted downwards, so only later entries need the 5-point test. The
            // position is then added: ratings 30, 27, 20 give extra 0+1=1, 1+0=1 and 2+0=2. A low
            // value therefore marks a slot that is among the teacher's best and has few equals.
            for (std::size_t j = i + 1; j < list.size(); ++j)
                alike += list[j].rating >= list[i].rating - 5 ? 1 : 0;
            list[i].extra = static_cast<int>(i) + alike;
        }
    }
}

void BuildAllPresenceLists(tdaten2& plan, PresencePlanningLists& lists, int minimum)
{
    sizeLists(plan, lists);
    for (std::size_t s = 1; s <= slotCount(plan); ++s)
        lists.bySlot[s] = CollectPresenceCandidates(plan, s, minimum);
    BuildTeacherPresenceLists(plan, lists);
}

// Works on the slot's list in place: it overwrites each counted candidate's extra and reorders the
// list, and the assignment then takes teachers in that order. A slot out of range returns the
// default result and leaves lists.urgency untouched.
PresenceUrgency RatePresenceSlotUrgency(tdaten2& plan, PresencePlanningLists& lists, std::size_t slot, int minimum)
{
    PresenceUrgency result;
    if (slot < 1 || slot >= lists.bySlot.size() || slot > slotCount(plan))
        return result;
    const TSlotVorgabe& v = plan.SlotVorgaben[slot];
    if (v.Zaehler >= v.Bedarf) {
        lists.urgency[slot] = -10000;
        return result;
    }
    std::vector<PresenceCandidate>& list = lists.bySlot[slot];
    // Must be taken before the sort below, while the list is in the order it was collected. Fewer
    // than two candidates count as the widest lead, 200.
    const int spread = list.size() < 2 ? 200 : list[0].rating - list[1].rating;
    int n = 0;
    int best = -10000;
    for (PresenceCandidate& c : list) {
        const TLehrer* l = plan.teacher(c.teacher);
        if (!l || c.rating < minimum)
            continue;
        // Room left after taking this slot: with a maximum of 4, a recorded weight of 3 and a slot
        // weight of 1 it is 0, which still passes; a slot weight of 2 gives -1 and the teacher is
        // not counted.
        int room = l->MaxVerfuegungsstunden - recordedWeightOf(plan, c.teacher) - v.Gewicht;
        if (roomsServices().SupervisionSettings.together)
            room += l->MaxAufsichten - SumTeacherSupervisionCount(plan, c.teacher, 0);
        if (room < 0)
            continue;
        ++n;
        int alternatives = 0;
        for (const PresenceCandidate& own : lists.byTeacher[c.teacher])
            if (own.slot == slot)
                alternatives = own.extra;
        // Few good alternatives and much free weight make the value large: alternatives 1 and 3
        // left give 3*3*4 = 36. From 4 alternatives on it is 0.
        c.extra = std::max(0, 4 - alternatives) * (l->MaxVerfuegungsstunden - recordedWeightOf(plan, c.teacher)) * 4;
        best = std::max(best, c.extra);
    }
    // Equal ratings: the teacher with less room left goes first, keeping the others for later.
    std::stable_sort(list.begin(), list.end(), [&plan](const PresenceCandidate& a, const PresenceCandidate& b) {
        if (a.rating != b.rating)
            return a.rating > b.rating;
        return GetPresenceCapacity(plan, a.teacher) < GetPresenceCapacity(plan, b.teacher);
    });
    const int missing = v.Bedarf - v.Zaehler;
    // With 2 usable candidates and 1 teacher missing, scarcity is 20*(3-1) = 40 and fewCandidates
    // 10*(10-2) = 80. With nobody usable, best is still -10000 and bestShare is held at -5.
    result.scarcity = 20 * std::max(0, 3 - (n - missing));
    result.bestShare = std::max(-5, best);
    result.fewCandidates = 10 * std::max(0, 10 - n);
    const bool edge = plan.SlotStunde[slot] == 1 || slot > plan.MorgenSlotZahl;
    // A first hour of the day or a slot after the morning slots gets 20 extra. With scarcity 40,
    // share 36, few candidates 80 and a spread of 10, such a slot reaches 20+40+36+80+20 = 196.
    result.urgency = (edge ? 20 : 0) + result.scarcity + result.bestShare + result.fewCandidates + 2 * spread;
    lists.urgency[slot] = result.urgency;
    return result;
}

void AssignPresencesAutomatically(tdaten2& plan)
{
    if (roomsServices().SupervisionSettings.together)
        return;
    // The urgency and the levelling below read the recorded weights and slot counters, so these
    // must match the plan before the first round.
    RecountPresences(plan);
    std::vector<int> maxima(std::size_t{plan.LehrerZahl} + 1, 0);
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t)
        if (TLehrer* l = plan.teacher(t)) {
            maxima[t] = l->MaxVerfuegungsstunden;
            // The lowered maximum acts through the overload term of the rating and the room test
            // of the urgency. A maximum of 0 stays 0, and maxima keeps the real values for
            // restoreMaxima.
            if (l->MaxVerfuegungsstunden > 0)
                l->MaxVerfuegungsstunden = 1;
        }
    auto restoreMaxima = [&] {
        for (std::size_t t = 1; t <= plan.LehrerZahl; ++t)
            if (TLehrer* l = plan.teacher(t))
                l->MaxVerfuegungsstunden = static_cast<std::uint8_t>(maxima[t]);
    };

    // First everyone takes at most one hour at a fair rating, then the real maxima count.
    PresencePlanningLists lists;
    // Even -500 keeps out the -10000 that a day without lessons is rated.
    for (const int minimum : {-20, -500}) {
        if (minimum == -500)
            restoreMaxima();
        // Every round gives one hour, and no slot takes more than it needs: the rounds end.
        for (;;) {
            // Every hour given changes loads, same-day ratings and free entries, so the lists are
            // built anew each round.
            BuildAllPresenceLists(plan, lists, minimum);
            std::fill(lists.urgency.begin(), lists.urgency.end(), 0);
            BuildTeacherPresenceLists(plan, lists);
            std::size_t chosen = 0;
            // Lies above the -10000 of a slot that has all it needs. When every slot is full,
            // chosen stays 0 and the pass ends.
            int highest = -9000;
            for (std::size_t s = 1; s <= slotCount(plan); ++s) {
                // The bound of -5 holds in both passes: candidates rated lower stay in the list
                // but do not count as usable, which makes their slot look scarcer.
                const int u = RatePresenceSlotUrgency(plan, lists, s, -5).urgency;
                if (u > highest) {
                    highest = u;
                    chosen = s;
                }
            }
            if (chosen == 0 || lists.bySlot[chosen].empty())
                break;
            bool given = false;
            for (const PresenceCandidate& c : lists.bySlot[chosen])
                if (const TLehrer* l = plan.teacher(c.teacher); l && l->Plan[chosen] == 0) {
                    given = SetPresence(plan, c.teacher, chosen);
                    break;
                }
            if (!given)
                break;
        }
    }
    restoreMaxima();

    // Hours move from the most loaded teachers to those with room for two more.
    TAuswahlMenge handled{};
    for (std::size_t pass = 0; pass < 2 * std::size_t{plan.LehrerZahl}; ++pass) {
        TAuswahlMenge under{};
        std::size_t x = 0;
        int most = 0;
        for (std::size_t t = 1; t <= plan.LehrerZahl; ++t) {
            const TLehrer* l = plan.teacher(t);
            if (!l || l->MaxVerfuegungsstunden == 0)
                continue;
            const int load = recordedWeightOf(plan, t), maximum = l->MaxVerfuegungsstunden;
            // With a maximum of 4, a load of 2 may receive hours and a load of 4 may give them; a
            // load of 3 does neither.
            if (load <= maximum - 2)
                IncludeSetMember(t, under);
            if (load >= maximum && !IsSetMember(t, handled) && (x == 0 || load - maximum > most)) {
                x = t;
                most = load - maximum;
            }
        }
        if (x == 0)
            break;
        // Marked first and unmarked only after a successful move, so a teacher who can pass
        // nothing on is not picked again, while one who could may give another hour in a later
        // pass.
        IncludeSetMember(x, handled);
        for (std::size_t s = 1; s <= slotCount(plan); ++s) {
            if (plan.Lehrer[x]->Plan[s] != roomsServices().PresenceSpecialHour)
                continue;
            const std::size_t y = FindBestPresenceTeacher(plan, s, under, -50);
            if (y != 0 && y != x) {
                SetPresence(plan, y, s);
                RemovePresence(plan, x, s);
                ExcludeSetMember(x, handled);
                break;
            }
        }
    }

    // The worst-rated hours are exchanged while an exchange helps; each hour is tried once.
    std::vector<std::pair<std::size_t, std::size_t>> tried;
    for (int round = 0; round < 100000; ++round) {
        std::size_t worstTeacher = 0, worstSlot = 0;
        int worst = 0;
        for (std::size_t t = 1; t <= plan.LehrerZahl; ++t)
            for (std::size_t s = 1; plan.teacher(t) && s <= slotCount(plan); ++s) {
                if (plan.Lehrer[t]->Plan[s] != roomsServices().PresenceSpecialHour ||
                    std::find(tried.begin(), tried.end(), std::pair{t, s}) != tried.end())
                    continue;
                if (const int r = RatePresence(plan, t, s); r < worst) {
                    worst = r;
                    worstTeacher = t;
                    worstSlot = s;
                }
            }
        // Starting from 0, worst records negative ratings only, and an hour rated -20 or better is
        // left where it is.
        if (worstTeacher == 0 || worst >= -20)
            break;
        const std::vector<PresenceExchange> exchanges = CollectPresenceExchanges(plan, worstTeacher, worstSlot);
        if (!exchanges.empty()) {
            const PresenceExchange& e = exchanges.front();
            // Teacher A must gain; teacher B must gain too, or the sum must rise by more than 5.
            // With A going from -30 to 10 and B from 20 to 0, 10+0 exceeds -30+20+5 = -5, so the
            // exchange is made although B loses.
            if (e.teacherB != e.teacherA && e.slotT >= 1 && e.aAtT > e.aAtS &&
                (e.bAtS > e.bAtT || e.aAtT + e.bAtS > e.aAtS + e.bAtT + 5)) {
                SetPresence(plan, e.teacherB, e.slotS);
                RemovePresence(plan, e.teacherA, e.slotS);
                SetPresence(plan, e.teacherA, e.slotT);
                RemovePresence(plan, e.teacherB, e.slotT);
            }
        }
        // Recorded whether or not an exchange took place, so the same pair of teacher and slot
        // never comes up twice and the loop runs out of pairs.
        tried.emplace_back(worstTeacher, worstSlot);
    }
}

} // namespace korva
