/*
 * Keeps the standby hours in the teachers' plans together with two running totals, the count per
 * slot and the weight per teacher, and rates how well a slot suits a teacher. RecountPresences
 * derives both totals from the plan; SetPresence and RemovePresence then adjust them with each
 * entry they change. The ratings read the teacher's day, the weight total and the configured
 * rating weights. Rating an hour the teacher already holds takes it out of the plan for a moment
 * and puts it back, so that path changes shared state while it runs.
 */
#include "rooms/presence_hours.h"

#include "rooms/supervisions.h"

#include "plandata/ini_file.h"
#include "plandata/plan_entries.h"
#include "plandata/tdaten2.h"

#include <algorithm>

namespace korva {

namespace {

bool validSlot(const tdaten2& plan, std::size_t slot) { return plan.isValidSlot(slot) && slot <= kMaxSlots; }

// Hands out a reference into the shared table, growing it with zeros first if it is too short. A
// later resize would invalidate the reference, so it is for immediate use.
int& weightOf(const tdaten2& plan, std::size_t teacher)
{
    if (roomsServices().TeacherPresenceWeight.size() < std::size_t{plan.LehrerZahl} + 1)
        roomsServices().TeacherPresenceWeight.resize(std::size_t{plan.LehrerZahl} + 1, 0);
    return roomsServices().TeacherPresenceWeight[teacher];
}

int presenceWeightOf(const tdaten2& plan, std::size_t teacher)
{
    // A teacher the table does not cover yet gets the sum from SumTeacherPresenceWeight instead,
    // and the table is not resized.
    return teacher < roomsServices().TeacherPresenceWeight.size() ? roomsServices().TeacherPresenceWeight[teacher] : SumTeacherPresenceWeight(plan, teacher, 0);
}

int cube(int x) { return x * x * x; }

} // namespace

void LoadPresenceWeights(const tnewinifile& ini)
{
    // Starts from a fresh set, not from the current rating, so a key that is absent falls back to
    // the built-in value. The key names must stay the same as in SavePresenceWeights.
    PresenceWeights w;
    const char* s = "Praesenzen";
    w.before = ini.ReadInteger(s, "_abstandV", w.before);
    w.afterMorning = ini.ReadInteger(s, "_abstandN1", w.afterMorning);
    w.afterLate = ini.ReadInteger(s, "_abstandN2", w.afterLate);
    w.gap = ini.ReadInteger(s, "_lueck", w.gap);
    w.fewLessons = ini.ReadInteger(s, "_std3", w.fewLessons);
    w.manyLessons = ini.ReadInteger(s, "_std4", w.manyLessons);
    w.overMaximum = ini.ReadInteger(s, "_maxp", w.overMaximum);
    w.sameDay = ini.ReadInteger(s, "_anzvf", w.sameDay);
    roomsServices().PresenceRating = w;
}

void SavePresenceWeights(tnewinifile& ini)
{
    const PresenceWeights& w = roomsServices().PresenceRating;
    const char* s = "Praesenzen";
    ini.WriteInteger(s, "_abstandV", w.before);
    ini.WriteInteger(s, "_abstandN1", w.afterMorning);
    ini.WriteInteger(s, "_abstandN2", w.afterLate);
    ini.WriteInteger(s, "_lueck", w.gap);
    ini.WriteInteger(s, "_std3", w.fewLessons);
    ini.WriteInteger(s, "_std4", w.manyLessons);
    ini.WriteInteger(s, "_maxp", w.overMaximum);
    ini.WriteInteger(s, "_anzvf", w.sameDay);
}

int GetPresenceWeight(const tdaten2& plan, std::size_t slot)
{
    return validSlot(plan, slot) ? plan.SlotVorgaben[slot].Gewicht : 0;
}

int GetPresenceDemand(const tdaten2& plan, std::size_t slot)
{
    return validSlot(plan, slot) ? plan.SlotVorgaben[slot].Bedarf : 0;
}

// Resets both totals and derives them from the plan entries alone, so it can be called at any time
// and repeated without effect. Teacher numbers without a teacher keep weight 0.
void RecountPresences(tdaten2& plan)
{
    for (std::size_t s = 1; s <= plan.SlotZahl && s <= kMaxSlots; ++s)
        plan.SlotVorgaben[s].Zaehler = 0;
    roomsServices().TeacherPresenceWeight.assign(std::size_t{plan.LehrerZahl} + 1, 0);
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t) {
        const TLehrer* l = plan.teacher(t);
        for (std::size_t s = 1; l && s <= plan.SlotZahl && s <= kMaxSlots; ++s)
            if (l->Plan[s] == roomsServices().PresenceSpecialHour) {
                roomsServices().TeacherPresenceWeight[t] += plan.SlotVorgaben[s].Gewicht;
                ++plan.SlotVorgaben[s].Zaehler;
            }
    }
}

bool SetPresence(tdaten2& plan, std::size_t teacher, std::size_t slot)
{
    TLehrer* l = plan.teacher(teacher);
    if (!l || !validSlot(plan, slot))
        return false;
    if (l->Plan[slot] > 0)
        return false;
    // Setting an hour that is already held succeeds without counting it a second time.
    if (l->Plan[slot] == roomsServices().PresenceSpecialHour)
        return true;
    l->Plan[slot] = roomsServices().PresenceSpecialHour;
    weightOf(plan, teacher) += plan.SlotVorgaben[slot].Gewicht;
    ++plan.SlotVorgaben[slot].Zaehler;
    return true;
}

void RemovePresence(tdaten2& plan, std::size_t teacher, std::size_t slot)
{
    const TLehrer* l = plan.teacher(teacher);
    if (!l || !validSlot(plan, slot) || l->Plan[slot] != roomsServices().PresenceSpecialHour)
        return;
    int& weight = weightOf(plan, teacher);
    // Held at 0 in case the table was not in step with the plan. The entry test above ensures that
    // an hour is subtracted only while it is held.
    weight = std::max(0, weight - plan.SlotVorgaben[slot].Gewicht);
    ClearEntityAtSlot(plan, 2, teacher, slot);
    if (plan.SlotVorgaben[slot].Zaehler > 0)
        --plan.SlotVorgaben[slot].Zaehler;
}

// May be negative for an overloaded teacher. With duties and standby hours rated together, the
// duty maximum and the duties already held enter the same sum.
int GetPresenceCapacity(const tdaten2& plan, std::size_t teacher)
{
    const TLehrer* l = plan.teacher(teacher);
    if (!l)
        return 0;
    int capacity = l->MaxVerfuegungsstunden - presenceWeightOf(plan, teacher);
    if (roomsServices().SupervisionSettings.together)
        capacity += l->MaxAufsichten - SumTeacherSupervisionCount(plan, teacher, 0);
    return capacity;
}

int GetOpenPresenceWeight(const tdaten2& plan)
{
    int open = 0;
    for (std::size_t s = 1; s <= plan.SlotZahl && s <= kMaxSlots; ++s) {
        const TSlotVorgabe& v = plan.SlotVorgaben[s];
        if (v.Bedarf == 0)
            continue;
        // Holders are counted from the plan, not from Zaehler, so no recount is needed first. A
        // demand of 3 with 1 holder and weight 2 adds 4; a slot with too many holders adds nothing
        // and does not offset others.
        int held = 0;
        for (std::size_t t = 1; t <= plan.LehrerZahl; ++t)
            if (const TLehrer* l = plan.teacher(t); l && l->Plan[s] == roomsServices().PresenceSpecialHour)
                ++held;
        if (v.Bedarf > held)
            open += (v.Bedarf - held) * v.Gewicht;
    }
    return open;
}

// Rates the slot as if the teacher took it now: the position relative to the day's lessons comes
// first, then the number of lessons, the load and other standby hours that day. An hour the
// teacher already holds gives -100000, so RatePresence must be used for those.
int RatePresenceSlot(const tdaten2& plan, std::size_t teacher, std::size_t slot)
{
    const TLehrer* l = plan.teacher(teacher);
    if (!l || !validSlot(plan, slot))
        return 0;
    const int entry = l->Plan[slot];
    if (entry > 0 || entry == -8 || entry == roomsServices().PresenceSpecialHour)
        return -100000;
    const std::size_t day = plan.SlotTag[slot];
    const int p = plan.SlotStunde[slot];
    int lessons = 0, first = 0, last = 0, otherPresences = 0, nearestBefore = 0, nearestAfter = 0;
    // A negative entry that passed the test above skips the day's scan, leaves lessons at 0 and
    // ends as -10000.
    if (entry == 0) {
        for (int q = 1; q <= plan.StundenProTag; ++q) {
            const std::size_t s = q == p ? 0 : plan.slotAt(day, static_cast<std::size_t>(q));
            if (!validSlot(plan, s))
                continue;
            const int e = l->Plan[s];
            if (e > 0) {
                ++lessons;
                if (first == 0)
                    first = q;
                last = q;
                if (q < p)
                    nearestBefore = q;
                else if (nearestAfter == 0)
                    nearestAfter = q;
            } else if (e == roomsServices().PresenceSpecialHour) {
                ++otherPresences;
            }
        }
    }
    if (lessons == 0)
        return -10000;
    const PresenceWeights& w = roomsServices().PresenceRating;
    int score = 0;
    if (p < first) {
        // The distance counts by its cube: an hour directly before the first lesson multiplies the
        // weight by 1, two hours before by 8, three by 27.
        score = w.before * cube(first - p);
    } else if (p > last) {
        const int lastMorning = plan.Tage[day].Vormittagsende;
        // The hour equal to Vormittagsende already takes the late weight, since the comparison is
        // strict.
        score = cube(p - last) * (p < lastMorning ? w.afterMorning : w.afterLate);
    } else {
        // The slot is free and lies between first and last, so there is a lesson on both sides.
        // Between lessons 2 and 4, hour 3 touches both and gets 2 times the weight; between 2 and
        // 5 it touches one and gets 1; hour 4 between 2 and 6 touches none and gets -1.
        const int gapBefore = p - 1 - nearestBefore;
        const int gapAfter = nearestAfter - p - 1;
        score = w.gap * ((gapBefore == 0 ? 1 : 0) + (gapAfter == 0 ? 1 : 0) - (gapBefore > 0 && gapAfter > 0 ? 1 : 0));
    }
    // Four lessons are neutral, and so are three, as the factor is then 0. One lesson counts
    // fewLessons twice, six count manyLessons twice.
    if (lessons <= 3)
        score += w.fewLessons * (3 - lessons);
    if (lessons > 4)
        score += w.manyLessons * (lessons - 4);
    // The load includes the slot being rated: a recorded weight of 4 plus a slot weight of 1
    // against a maximum of 4 is one over.
    int load = plan.SlotVorgaben[slot].Gewicht + presenceWeightOf(plan, teacher);
    int cap = l->MaxVerfuegungsstunden;
    if (roomsServices().SupervisionSettings.together) {
        load += SumTeacherSupervisionCount(plan, teacher, 0);
        otherPresences += SumTeacherSupervisionCount(plan, teacher, day);
        cap += l->MaxAufsichten;
    }
    if (load > cap)
        score += w.overMaximum * (load - cap);
    // Applied once, however many other hours fall on that day.
    if (otherPresences > 0)
        score += w.sameDay;
    return score;
}

int RatePresence(tdaten2& plan, std::size_t teacher, std::size_t slot)
{
    const TLehrer* l = plan.teacher(teacher);
    if (!l || !validSlot(plan, slot) || (l->Plan[slot] != 0 && l->Plan[slot] != roomsServices().PresenceSpecialHour))
        return -10000;
    if (l->Plan[slot] != roomsServices().PresenceSpecialHour)
        return RatePresenceSlot(plan, teacher, slot);
    // The teacher's own presence hour is left out of its own rating and put back.
    RemovePresence(plan, teacher, slot);
    const int rating = RatePresenceSlot(plan, teacher, slot);
    SetPresence(plan, teacher, slot);
    return rating;
}

std::size_t FindBestPresenceTeacher(tdaten2& plan, std::size_t slot, const TAuswahlMenge& teachers, int minimum)
{
    std::size_t best = 0;
    int bestRating = 0;
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t) {
        const TLehrer* l = plan.teacher(t);
        if (!l || !IsSetMember(t, teachers) || !validSlot(plan, slot) || l->Plan[slot] != 0)
            continue;
        const int r = RatePresence(plan, t, slot);
        // Cuts off the fixed values for unsuitable slots even when the caller's minimum is lower
        // still.
        if (r <= -1000 || r < minimum)
            continue;
        // The first acceptable teacher is taken even with a negative rating; after that only a
        // strictly better one replaces it, so the lowest number wins a tie.
        if (best == 0 || r > bestRating) {
            best = t;
            bestRating = r;
        }
    }
    return best;
}

} // namespace korva
