/*
 * Finds and carries out chains of moved lessons that fill the slot of an entry: a teacher of the
 * same class gives his own lesson there, and the slot he leaves is the next gap. A search walks
 * the days and periods depth first, and the finished chains are then rated and sorted best first.
 * A plain chain ends at a lesson on the edge of the classes' day; a swap ends when the absent
 * teacher can take the last freed slot. Execution rewrites the starting entry and puts linked rows
 * on the days concerned, taking everything back when one cannot be placed. Step days are stored
 * relative to the gap filled, so they must be summed to reach a real day.
 */
#include "substdata/relocation_chains.h"

#include "plandata/tdaten2.h"
#include "substdata/day_records.h"
#include "substdata/entry_maintenance.h"
#include "substdata/entry_tests.h"
#include "substdata/extra_work.h"
#include "substdata/day_lessons.h"
#include "substdata/presence_tests.h"
#include "substdata/slot_status.h"
#include "substdata/subst_context.h"
#include "substdata/substitute_assignment.h"
#include "substdata/substitute_candidates.h"
#include "substdata/timetables.h"
#include "plandata/rooms_at_slots.h"

#include <algorithm>
#include <array>
#include <functional>

namespace korva {
namespace {

// The day `offset` timetable weekdays from the entry's day (the day itself for 0 and for a
// permanent plan, which holds every weekday); empty when it is missing or its timetable does
// not fit the entry's.
TTagesplan* dayAt(SubstContext& ctx, TTagesplan& day, int offset, DayHandle& held)
{
    // The returned pointer may point into `held`, so the caller must keep the handle as long as it
    // uses the day. For the entry's own day the handle stays empty, which placeEntry relies on.
    held = DayHandle();
    if (offset == 0 || IsPermanentPlan(ctx, day))
        return &day;
    std::int32_t date = day.Datum;
    // The shift takes its day count in the packed form of a relocation reference, here with slot
    // 0.
    ShiftDateBySchoolDays(ctx, *day.Plan, date, RelocationReference::make(offset, 0));
    held = GetDayPlan(ctx, date);
    if (!held || !held->Plan || !ArePlansCompatible(ctx, held->PlanIndex, day.PlanIndex))
        return nullptr;
    return held.get();
}

// State of one depth-first search. `work` is the chain being built, and each level of extend adds
// one step and takes it off again. `offsets` runs parallel to work.Schritt from index 1, so its
// six places allow at most five steps, the limit to which searchChains clamps maxLength.
struct Search {
    SubstContext& ctx;
    TTagesplan& day;
    std::size_t entry;
    std::size_t maxLength;
    TKettenliste& chains;
    const ChainSearchPoll& poll;
    TKlassenliste classes;
    int grid = 0;
    TKette work;
    bool stopped = false;
    bool swap = false;
    int back = 0; // days before the entry's day
    int forward = 0; // days after it
    bool onlyForward = true;
    std::array<int, 6> offsets{}; // absolute day offset of each step's source

    // Zahl counts from 1 and leaves out the placeholder at index 0 of the list.
    bool full() const { return chains.Zahl >= kMaxChains; }

    // Keeps a chain free of loops: a slot of a given day can be emptied once, and a teacher can be
    // moved once. The slot is compared together with its absolute day, the teacher on his own.
    bool uses(int offset, std::size_t slot, std::size_t teacher) const
    {
        for (std::size_t i = 1; i <= work.Schritte; ++i)
            if ((offsets[i] == offset && RelocationReference::slotOf(work.Schritt[i].Slot) == slot) ||
                work.Schritt[i].Lehrer == teacher)
                return true;
        return false;
    }

    // Takes the time grid from the class of lesson m. Without a unit or class, or with a grid
    // number above the limit, the grid of the entry stands in.
    int lessonGridOf(const tdaten2& plan, int m) const
    {
        const TEinheit* u = m > 0 ? plan.unit(static_cast<std::size_t>(m)) : nullptr;
        const tkla2* k = u ? plan.schoolClass(u->Klasse) : nullptr;
        return k && k->Zeitraster <= kMaxZeitraster ? k->Zeitraster : grid;
    }

    // Tries to fill the gap in slot `gap` of day `g` with a lesson of the entry's class from
    // another slot. Each fitting lesson becomes a step; then the chain is recorded, or the search
    // goes on with the lesson's slot as the new gap. Both days are absolute offsets from the
    // entry's day.
    void extend(int g, std::size_t gap)
    {
        const TVertretungseintrag e = day.Eintraege[entry];
        const bool permanent = IsPermanentPlan(ctx, day);
        DayHandle gapHeld;
        TTagesplan* gapDay = dayAt(ctx, day, g, gapHeld);
        if (!gapDay)
            return;
        // A plain search that only looks forward starts at the day of the gap: with the gap on day
        // 2 and forward 4 it visits days 2, 3 and 4. A swap, or a search allowed to look back,
        // goes through the whole window at each level.
        const int from = swap || !onlyForward ? -back : g;
        for (int off = from; off <= forward && !full() && !stopped; ++off) {
            DayHandle sourceHeld;
            TTagesplan* source = dayAt(ctx, day, off, sourceHeld);
            if (!source || !ArePlansCompatible(ctx, source->PlanIndex, gapDay->PlanIndex))
                continue;
            const tdaten2& plan = *source->Plan;
            const int days = plan.TageZahl;
            std::size_t w = source->Wochentag;
            // A permanent plan is one object for the whole week, so the weekday is counted on from
            // that of the entry's slot and wraps. With 5 days, weekday 4 and off 3 give 6 % 5 + 1
            // = 2. Adding `days` before the second remainder keeps negative offsets in range:
            // weekday 1 and off -2 give 4.
            if (permanent && days > 0)
                w = static_cast<std::size_t>(((static_cast<int>(plan.SlotTag[e.Slot]) + off - 1) % days + days) % days + 1);
            if (w == 0 || w > static_cast<std::size_t>(days) || (!permanent && !IsSchoolDay(ctx, source->Datum)))
                continue;
            for (std::size_t p = 1; p <= plan.StundenProTag && p <= kMaxStunden && !full() && !stopped; ++p) {
                // Asked once per period so that a long search can be broken off. `stopped` ends
                // the loops of all levels, and each of them still takes back its own step on the
                // way out.
                if (poll && !poll()) {
                    stopped = true;
                    return;
                }
                // A slot number stands for one weekday and period, so the same number on another
                // day means the same period in another week. The entry's own slot is left out on
                // all days, the current gap on all days for a plain chain but only on its own day
                // for a swap.
                const std::size_t c = plan.SlotNummer[w][p];
                // The gap itself is no source; a swap may take the same slot of another day.
                if (c == 0 || c == e.Slot || (c == gap && (!swap || off == g)))
                    continue;
                const int m = FindClassLessonInSlot(ctx, *source, e.Klasse, c);
                const TEinheit* u = m > 0 ? plan.unit(static_cast<std::size_t>(m)) : nullptr;
                // In a swap the absent teacher is added as the closing step by extendSwap, so he
                // may not appear as a step in between.
                if (!u || uses(off, c, u->Lehrer) || (swap && u->Lehrer == e.Lehrer))
                    continue;
                const std::size_t t = u->Lehrer;
                std::size_t covered = 0;
                // The teacher has to be able to come to the gap: a status of 2 or more rules him
                // out. The times are compared in the grid of his own lesson's class, which may
                // differ from the grid of the entry.
                if (GetTeacherStatusByTimes(ctx, *gapDay, lessonGridOf(plan, m), t, covered, e.VonDatum, e.BisDatum,
                                            gap) >= 2)
                    continue;
                if (!DoesTeacherTeachClassesInSlot(ctx, *source, t, c, classes, e.VonDatum, e.BisDatum))
                    continue;
                // The step holds the day relative to the gap and `offsets` the absolute one: a gap
                // on day 1 filled from day 3 stores 2 in the step and 3 in `offsets`. The last
                // field is the teacher whose place is taken, the absent one for the first step and
                // otherwise the teacher moved just before.
                const std::size_t n = ++work.Schritte;
                work.Schritt[n] = TKettenschritt{static_cast<std::uint16_t>(t), RelocationReference::make(off - g, c),
                                                 0, n == 1 ? e.Lehrer : work.Schritt[n - 1].Lehrer};
                offsets[n] = off;
                if (swap) {
                    // A swap does not care about the edge of the day, since its last freed slot is
                    // filled again.
                    extendSwap(*source, off, c, m);
                } else if (IsLessonAtEdgeOfClassDay(ctx, *source, source == &day ? entry : 0, c, classes, off)) {
                    // Taking a lesson from the edge of the classes' day leaves no hole, so the
                    // chain is complete and is not made longer. Any other source leaves a new gap
                    // and needs a further step.
                    chains.Ketten.push_back(work);
                    ++chains.Zahl;
                } else if (n < maxLength) {
                    extend(off, c);
                }
                // Takes the step back before the next period is tried. The index uses the old
                // count, so the entry cleared is the one just left.
                work.Schritt[work.Schritte--] = TKettenschritt{};
            }
        }
    }

    // After a step into slot c of the day `off` (lesson m): the chain is complete when the
    // absent teacher is free there; his lesson then moves from the entry's day into it. Longer
    // chains are tried either way.
    void extendSwap(const TTagesplan& source, int off, std::size_t c, int m)
    {
        const TVertretungseintrag& e = day.Eintraege[entry];
        std::size_t covered = 0;
        // The closing step needs a free place, hence the test for fewer than five steps. The
        // absent teacher must have a status below 2 at the freed slot, by the same measure as the
        // others.
        if (work.Schritte < 5 &&
            GetTeacherStatusByTimes(ctx, source, lessonGridOf(*source.Plan, m), e.Lehrer, covered, e.VonDatum,
                                    e.BisDatum, c) < 2) {
            // The closing step goes onto a copy, because `work` is still needed for longer chains.
            // Its day leads back from `off` to the entry's day, so the relative days of a finished
            // swap add up to 0: a lesson fetched from day 2 gives +2 and then -2.
            TKette done = work;
            done.Schritt[++done.Schritte] = TKettenschritt{e.Lehrer, RelocationReference::make(-off, e.Slot), 0,
                                                           work.Schritt[work.Schritte].Lehrer};
            chains.Ketten.push_back(done);
            ++chains.Zahl;
        }
        // One place is kept for the closing step. With maxLength 3 a chain of one step is extended
        // (2 < 3), giving two steps and the closing one; a chain of two is not.
        if (std::size_t{work.Schritte} + 1 < maxLength && !full())
            extend(off, c);
    }
};

// Sets the flags of each step and the rating of the chain. Every step is judged by what filling
// its gap means for the moved teacher's day; the sum is averaged over the steps, then a bonus for
// the source of the last step is added and the number of steps taken off. Needs at least one step,
// as it divides by their number.
void rate(SubstContext& ctx, TTagesplan& day, std::size_t entry, TKette& k)
{
    const CandidateWeights w = ReadCandidateWeights(ctx);
    const TVertretungseintrag e = day.Eintraege[entry];
    const int grid = GetEntryTimeGrid(day, entry);
    int total = 0;
    int offset = 0; // of the gap
    bool sameDay = true;
    for (std::size_t i = 1; i <= k.Schritte; ++i) {
        TKettenschritt& s = k.Schritt[i];
        // The first gap is the entry's slot, each later one the slot the previous step emptied.
        const std::size_t gap = i == 1 ? e.Slot : RelocationReference::slotOf(k.Schritt[i - 1].Slot);
        DayHandle held;
        TTagesplan* gapDay = dayAt(ctx, day, offset, held);
        const int sourceOffset = offset + RelocationReference::dayOffsetOf(s.Slot);
        sameDay = sameDay && RelocationReference::dayOffsetOf(s.Slot) == 0;
        s.Flags = 0;
        // A step whose gap day cannot be had adds nothing to the sum, but the offset must still
        // move on, because the next step counts its days from here.
        if (!gapDay) {
            offset = sourceOffset;
            continue;
        }
        int busy = 0;
        s.Flags = RateTeacherDayPosition(ctx, *gapDay, 0, gap, s.Lehrer, e.VonDatum, e.BisDatum, busy);
        int score = 0;
        // Gap and edge are weighed so that a step with both flags ends up with Loch alone: Loch -
        // Rand + Rand.
        if (s.Flags & CandidateFlag::Gap) score += w.Loch - w.Rand;
        if (s.Flags & CandidateFlag::Edge) score += w.Rand;
        if (s.Flags & CandidateFlag::FreeDay) score += w.FreierTag;
        // Negative results are duties other than a lesson. A council sets the points of the step
        // to 0 whatever its position gave, and an office hour cannot push them below 0: 3 points
        // less a weight of 5 count as 0.
        switch (FindTeacherLessonInSlot(ctx, *gapDay, s.Lehrer, gap)) {
        case -12: score += w.Verf; s.Flags |= CandidateFlag::Available; break;
        case -6: case -7: score = 0; s.Flags |= CandidateFlag::Council; break;
        case -5: score += w.Praes; s.Flags |= CandidateFlag::Presence; break;
        case -4: score = std::max(0, score - w.Sprech); s.Flags |= CandidateFlag::OfficeHour; break;
        default: break;
        }
        total += score;
        // The moved lesson needs its subject room at the gap as well.
        DayHandle sourceHeld;
        if (TTagesplan* source = dayAt(ctx, day, sourceOffset, sourceHeld)) {
            const int moved = FindTeacherLessonInSlot(ctx, *source, s.Lehrer, RelocationReference::slotOf(s.Slot));
            // A missing subject room is only flagged on the step; its points are already in the
            // sum and stay as they are. Results that are not a unit have no subject room to look
            // for.
            if (moved > 0 && !HasFreeSubjectRoom(ctx, *gapDay, grid, static_cast<std::size_t>(moved), e.VonDatum,
                                                 e.BisDatum, gap))
                s.Flags |= CandidateFlag::NoSubjectRoom;
        }
        offset = sourceOffset;
    }
    // For a swap the last step is the absent teacher's, so this is the entry's own slot.
    const std::size_t last = RelocationReference::slotOf(k.Schritt[k.Schritte].Slot);
    const bool early = day.Plan->SlotStunde[last] <= 3;
    const int bonus = sameDay ? (early ? w.Statt11 : w.Statt16) : (early ? w.Statt01 : w.Statt06);
    // The average is an integer division. A sum of 14 over 3 steps with a bonus of 5 gives 4 + 5 -
    // 3 = 6, so of two chains with equal average and bonus the shorter one ranks higher.
    k.Bewertung = total / static_cast<int>(k.Schritte) + bonus - static_cast<int>(k.Schritte);
}

// Takes the last entry of the day to be the new one, so it must run straight after the append and
// before anything that may add or remove entries.
void journalAdded(SubstContext& ctx, TTagesplan& day)
{
    if (ctx.Journal)
        ctx.Journal->JournalAddedOrRemovedEntry(day, day.Eintraege[day.EintragZahl], 2);
}

// Common body of the plain and the swap search. Checks the entry, sets up the window and the
// classes, runs the search from the entry's slot, then rates and sorts. False means only that
// `poll` stopped it, and the chains found until then are kept; an entry that cannot be searched
// gives true and no chains.
bool searchChains(SubstContext& ctx, TTagesplan& day, std::size_t entry, const ChainWindow& window,
                  std::size_t maxLength, TKettenliste& chains, const ChainSearchPoll& poll, bool swap)
{
    chains.Zahl = 0;
    // Index 0 holds an empty placeholder, so chains are numbered 1 to Zahl.
    chains.Ketten.assign(1, TKette{});
    if (!day.Plan || entry < 1 || entry > day.EintragZahl)
        return true;
    TVertretungseintrag& e = day.Eintraege[entry];
    const std::size_t unit = FindEntryLessonUnit(ctx, day, entry);
    if (unit == 0 || e.Slot == 0 || e.Slot > kMaxSlots)
        return true;
    Search s{ctx, day, entry, std::clamp<std::size_t>(maxLength, 1, 5), chains, poll, {}, GetEntryTimeGrid(day, entry),
             {}, false, swap};
    s.back = static_cast<int>(std::min<std::size_t>(window.daysBack, 20));
    s.forward = static_cast<int>(std::min<std::size_t>(window.daysForward, 20));
    s.onlyForward = window.onlyForward;
    if (window.withinWeek) {
        const tdaten2& plan = *day.Plan;
        const int w = IsPermanentPlan(ctx, day) ? plan.SlotTag[e.Slot] : day.Wochentag;
        // Cuts the window to the week of the entry. On weekday 4 of 5 at most 3 days back and 1
        // day forward remain.
        s.back = std::max(0, std::min(s.back, w - 1));
        s.forward = std::max(0, std::min(s.forward, static_cast<int>(plan.TageZahl) - w));
    }
    CollectLessonClasses(ctx, day, unit, s.classes, e.has(EntryFlag::SplitLesson), e.BisDatum, e.VonDatum, e.Slot);
    // The entry's own substitute must not block the teachers the chain would move, nor the
    // lessons moved away for it count as absences.
    SetRelocationChainExcluded(ctx, day, entry, false);
    // The day is changed for the time of the search and put back right after it, also when `poll`
    // stops it. A return added between here and the restoring lines would leave the entry without
    // its substitute.
    const std::uint16_t substitute = e.Vertreter;
    e.Vertreter = 0;
    s.extend(0, e.Slot);
    day.Eintraege[entry].Vertreter = substitute;
    SetRelocationChainExcluded(ctx, day, entry, true);
    // Rating comes after the restoring, so it sees the day with the entry's substitute in place.
    for (std::size_t i = 1; i <= chains.Zahl; ++i)
        rate(ctx, day, entry, chains.Ketten[i]);
    // The sort skips the placeholder, and being stable it leaves chains of equal rating in the
    // order in which the search met them.
    std::stable_sort(chains.Ketten.begin() + 1, chains.Ketten.end(),
                     [](const TKette& a, const TKette& b) { return a.Bewertung > b.Bewertung; });
    return !s.stopped;
}

// The absolute day offsets of the sources of a chain's steps ([0] the entry's day).
std::array<int, 7> stepOffsets(const TKette& k)
{
    std::array<int, 7> off{};
    // Adds up the relative days: steps of +2 and -1 give the offsets 0, 2, 1.
    for (std::size_t i = 1; i <= k.Schritte && i < off.size(); ++i)
        off[i] = off[i - 1] + RelocationReference::dayOffsetOf(k.Schritt[i].Slot);
    return off;
}

// Whether chain `chain` of the list can start at `entry`: it exists, has `minSteps` to five
// steps, and its new entries fit into the day.
bool chainFits(const TTagesplan& day, std::size_t entry, const TKettenliste& chains, std::size_t chain,
               std::size_t minSteps)
{
    if (!day.Plan || chain < 1 || chain > chains.Zahl || chain >= chains.Ketten.size() || entry < 1 ||
        entry > day.EintragZahl)
        return false;
    const std::size_t n = chains.Ketten[chain].Schritte;
    // Counts as if all n steps needed a new row on the entry's own day, the most that can happen
    // there. Room on other days shows only when placeEntry appends.
    return n >= minSteps && n <= 5 && day.EintragZahl + n <= kMaxDayEntries;
}

// A step that cannot be placed takes the whole chain back: removing the substitute of the
// starting entry (`base`, found again) removes the entries made for it.
bool abandonChain(SubstContext& ctx, TTagesplan& day, std::size_t& entry, const TVertretungseintrag& base)
{
    // `entry` is set to where the starting entry stands now, or to 0 when it is gone. The result
    // is always false, so callers can return it directly.
    entry = FindMatchingEntry(day, base);
    if (entry != 0)
        RemoveSubstituteTeacher(ctx, day, entry, true);
    if (ctx.Journal)
        ctx.Journal->CloseUndoGroup();
    return false;
}

bool finishChain(SubstContext& ctx, TTagesplan& day, std::size_t& entry, const TVertretungseintrag& base)
{
    entry = FindMatchingEntry(day, base);
    if (entry == 0)
        return false;
    // Extra work is booked once all rows are in place and before the undo group is closed.
    BookEntryExtraWork(ctx, day, entry, true, true);
    if (ctx.Journal)
        ctx.Journal->CloseUndoGroup();
    return true;
}

// What a substitute of a chain row gets besides the row, as in a plain substitution: a room for
// the lesson he brings along and the warnings about his day.
using SettleRow = std::function<void(TTagesplan&, std::size_t&)>;
void settleSubstitute(SubstContext& ctx, TTagesplan& d, std::size_t& index, int movedUnit,
                      SubstitutionWarnings& warnings)
{
    if (index < 1 || index > d.EintragZahl)
        return;
    // The teacher is read first, because assigning the room can change `index`; a 0 afterwards
    // means there is no entry left to warn about.
    const std::size_t teacher = d.Eintraege[index].Vertreter;
    AssignRoomToEntry(ctx, d, index, movedUnit > 0 ? static_cast<std::size_t>(movedUnit) : 0, true);
    if (index != 0)
        CollectSubstituteWarnings(ctx, d, index, teacher, warnings);
}

// Puts an entry on the day `offset` from the entry's day: an equal one found there loses its
// substitute and takes the new content, else it is appended; `settle` then completes it there.
// False when that day is missing or full.
// Swap rows get their category as they are made: it then belongs to the swap's undo step, and
// reopening an unchanged swap finds nothing left to derive.
bool placeEntry(SubstContext& ctx, TTagesplan& day, int offset, const TVertretungseintrag& x, bool deriveCategory,
                const SettleRow& settle)
{
    DayHandle held;
    TTagesplan* target = dayAt(ctx, day, offset, held);
    if (!target)
        return false;
    // The handle is filled only for a day other than the entry's own, and such a day has to be
    // marked as changed through it.
    if (held)
        held.markChanged();
    std::size_t found = FindMatchingEntry(*target, x);
    if (found != 0) {
        if (target->Eintraege[found].Vertreter != 0)
            RemoveSubstituteTeacher(ctx, *target, found, true);
        // Removing the substitute may take the found entry away as well and set `found` to 0; the
        // content is then appended below like a new one.
        if (found != 0) {
            const TVertretungseintrag previous = target->Eintraege[found];
            target->Eintraege[found] = x;
            // The unit is looked up from the stored entry by its index, so the new content must be
            // written first.
            target->Eintraege[found].Einheit = static_cast<std::uint16_t>(FindEntryLessonUnit(ctx, *target, found));
            if (deriveCategory)
                DeriveSubstituteCategory(ctx, *target, found, false);
            // Journaled before `settle`, with unit and category already final, against the state
            // left after the old substitute was removed.
            if (ctx.Journal)
                ctx.Journal->JournalChangedEntry(*target, previous, found, false);
            target->Geaendert = 1;
            if (settle)
                settle(*target, found);
            return true;
        }
    }
    if (!AddSubstitutionEntry(ctx, *target, x))
        return false;
    // The new entry is the last of its day. Its unit, type and category are set before it is
    // journaled, and `settle` runs last because it may move or remove the entry.
    std::size_t added = target->EintragZahl;
    target->Eintraege[added].Einheit = static_cast<std::uint16_t>(FindEntryLessonUnit(ctx, *target, added));
    SetEntrySubstitutionType(*target, added, x.Art != 0 ? Vertretungsarten[x.Art].Zeichen : 'v', true);
    if (deriveCategory)
        DeriveSubstituteCategory(ctx, *target, added, false);
    journalAdded(ctx, *target);
    if (settle)
        settle(*target, added);
    return true;
}

// The lesson the teacher gives at the slot of the day `offset` from the entry's day (a unit,
// -n for special hour n, 0 none).
int movedLesson(SubstContext& ctx, TTagesplan& day, int offset, std::size_t teacher, std::size_t slot)
{
    DayHandle held;
    TTagesplan* d = dayAt(ctx, day, offset, held);
    return d ? FindTeacherLessonInSlot(ctx, *d, teacher, slot) : 0;
}

std::uint16_t subjectOf(const tdaten2& plan, int lesson)
{
    // Special hours (negative) and no lesson (0) have no unit and give subject 0, which callers
    // rewriting an existing entry take as a sign to keep its subject.
    const TEinheit* u = lesson > 0 ? plan.unit(static_cast<std::size_t>(lesson)) : nullptr;
    return u ? u->Fach : 0;
}

std::uint16_t teacherRoom(const tdaten2& plan, std::size_t teacher, std::size_t slot)
{
    // A negative room is raised to 0 before the cast; otherwise -1 would become room 65535.
    return static_cast<std::uint16_t>(std::max(0, GetTeacherRoom(plan, teacher, slot, 1)));
}

} // namespace

bool SearchRelocationChains(SubstContext& ctx, TTagesplan& day, std::size_t entry, std::size_t maxLength,
                            TKettenliste& chains, const ChainSearchPoll& poll)
{
    // Runs with the default window; the last argument chooses between plain chains (false) and
    // swaps (true).
    return searchChains(ctx, day, entry, ChainWindow{}, maxLength, chains, poll, false);
}

bool SearchRelocationChains(SubstContext& ctx, TTagesplan& day, std::size_t entry, const ChainWindow& window,
                            std::size_t maxLength, TKettenliste& chains, const ChainSearchPoll& poll)
{
    return searchChains(ctx, day, entry, window, maxLength, chains, poll, false);
}

bool SearchSwapChains(SubstContext& ctx, TTagesplan& day, std::size_t entry, std::size_t maxLength,
                      TKettenliste& chains, const ChainSearchPoll& poll)
{
    return searchChains(ctx, day, entry, ChainWindow{}, maxLength, chains, poll, true);
}

bool SearchSwapChains(SubstContext& ctx, TTagesplan& day, std::size_t entry, const ChainWindow& window,
                      std::size_t maxLength, TKettenliste& chains, const ChainSearchPoll& poll)
{
    return searchChains(ctx, day, entry, window, maxLength, chains, poll, true);
}

// Turns a found chain into entries. Say A is absent in slot 10, B comes from 14 and C from 17. The
// entry gets B instead of his lesson in 14; a new row in 14 has C for B, from 17, moved to 10; a
// last row in 17 notes that C's lesson moved to 14. A chain of n steps thus gives n rows besides
// the entry.
bool ExecuteRelocationChain(SubstContext& ctx, TTagesplan& day, std::size_t& entry, const TKettenliste& chains,
                            std::size_t chain, SubstitutionWarnings& warnings)
{
    if (!chainFits(day, entry, chains, chain, 1))
        return false;
    const TKette k = chains.Ketten[chain];
    const std::size_t n = k.Schritte;
    const std::array<int, 7> off = stepOffsets(k);
    const tdaten2& plan = *day.Plan;
    // An earlier substitute goes first, together with what was entered for him. This can move the
    // entry or remove it, so `entry` is tested before it is used again.
    RemoveSubstituteTeacher(ctx, day, entry, true);
    if (entry == 0)
        return false;
    TVertretungseintrag& e = day.Eintraege[entry];
    const TVertretungseintrag previous = e;
    // The old kind has to be cleared as a whole before the new one is set, or bits of both would
    // mix.
    const std::uint32_t clear = EntryFlag::KindMask | EntryFlag::ExtraWork | EntryFlag::SubstituteFromPermanent;
    e.Vertreter = k.Schritt[1].Lehrer;
    e.Flags = (e.Flags & ~clear) | kindBits(EntryKind::Statt) | EntryFlag::Nachtrag;
    e.Kommentar = "statt ";
    e.VerlegtVon = k.Schritt[1].Slot;
    const int firstLesson =
        movedLesson(ctx, day, off[1], e.Vertreter, RelocationReference::slotOf(k.Schritt[1].Slot));
    // The entry takes the subject of the lesson brought along; without one it keeps its own.
    if (const std::uint16_t f = subjectOf(plan, firstLesson); f > 0)
        day.Eintraege[entry].Fach = f;
    SetEntrySubstitutionType(day, entry, 'e', true);
    if (ctx.Journal)
        ctx.Journal->JournalChangedEntry(day, previous, entry, false);
    day.Geaendert = 1;
    // Taken once the entry has its new content: the rows below copy class and dates from it, and
    // finishChain and abandonChain use it to find the entry again when its index has shifted.
    const TVertretungseintrag base = day.Eintraege[entry];
    // The last instead row is where the last moved lesson comes from: a gap it leaves before the
    // afternoon lessons is reported, as for a single instead lesson.
    auto warnLastSource = [&](TTagesplan& d, std::size_t index) {
        if (!(k.Schritt[n].Flags & CandidateFlag::EarlyPeriod) && base.Klasse != 0)
            CollectAfternoonGapWarning(ctx, d, index, warnings);
    };
    settleSubstitute(ctx, day, entry, firstLesson, warnings);
    if (entry == 0)
        return abandonChain(ctx, day, entry, base);
    // With a single step the entry itself is the last instead row; in longer chains it is row n -
    // 1, handled in the loop.
    if (n == 1)
        warnLastSource(day, entry);
    // Step i's lesson leaves its source (day off[i], its slot) for the gap it fills (day off[i-1]).
    for (std::size_t i = 1; i <= n; ++i) {
        const bool last = i == n;
        const std::size_t slot = RelocationReference::slotOf(k.Schritt[i].Slot);
        const std::size_t wentTo = i == 1 ? base.Slot : RelocationReference::slotOf(k.Schritt[i - 1].Slot);
        TVertretungseintrag x;
        ResetDayEntry(ctx, x);
        x.Klasse = base.Klasse;
        x.Lehrer = k.Schritt[i].Lehrer;
        x.VonDatum = base.VonDatum;
        x.BisDatum = base.BisDatum;
        x.Slot = static_cast<std::uint16_t>(slot);
        x.Raum = teacherRoom(plan, x.Lehrer, slot);
        // Day and slot the lesson went to, counted from this row's own day: a lesson taken from
        // day 3 for a gap on day 1 gets -2.
        x.VerlegtNach = RelocationReference::make(off[i - 1] - off[i], wentTo);
        int brought = 0;
        if (last) {
            x.Flags = kindBits(EntryKind::VerlegtAuf) | EntryFlag::Nachtrag;
            x.Kommentar = "verlegt auf ";
        } else {
            // The slot emptied by step i is filled by the teacher of step i + 1, who brings his
            // lesson from there. Only the last source stays empty and therefore has no substitute.
            x.Vertreter = k.Schritt[i + 1].Lehrer;
            x.VerlegtVon = k.Schritt[i + 1].Slot;
            x.Flags = kindBits(EntryKind::Statt) | EntryFlag::Nachtrag;
            x.Kommentar = "statt ";
            brought = movedLesson(ctx, day, off[i + 1], x.Vertreter, RelocationReference::slotOf(x.VerlegtVon));
            x.Fach = subjectOf(plan, brought);
        }
        x.Art = CodeIndexOfLetter(Vertretungsarten.data(), Vertretungsarten.size(), 'v');
        // `brought` and `i` are captured by value, the rest by reference, which holds because
        // placeEntry calls the function before this turn of the loop ends.
        const SettleRow settle = last ? SettleRow{} : SettleRow([&, brought, i](TTagesplan& d, std::size_t& index) {
            settleSubstitute(ctx, d, index, brought, warnings);
            if (index != 0 && i + 1 == n)
                warnLastSource(d, index);
        });
        if (!placeEntry(ctx, day, off[i], x, false, settle))
            return abandonChain(ctx, day, entry, base);
    }
    return finishChain(ctx, day, entry, base);
}

// Like ExecuteRelocationChain, but no slot stays empty, so all rows are instead rows and n steps
// need only n - 1 new ones. Say A is absent in slot 10 and B comes from 14: the entry gets B, from
// 14 and moved to 14, and one row in 14 has A for B, from 10 and moved to 10.
bool ExecuteSwapChain(SubstContext& ctx, TTagesplan& day, std::size_t& entry, const TKettenliste& chains,
                      std::size_t chain, SubstitutionWarnings& warnings)
{
    if (!chainFits(day, entry, chains, chain, 2))
        return false;
    const TKette k = chains.Ketten[chain];
    const std::size_t n = k.Schritte;
    const std::array<int, 7> off = stepOffsets(k);
    const tdaten2& plan = *day.Plan;
    RemoveSubstituteTeacher(ctx, day, entry, true);
    if (entry == 0)
        return false;
    TVertretungseintrag& e = day.Eintraege[entry];
    const TVertretungseintrag previous = e;
    const std::uint32_t clear = EntryFlag::KindMask | EntryFlag::ExtraWork | EntryFlag::SubstituteFromPermanent;
    const std::uint32_t kind = kindBits(EntryKind::Statt) | EntryFlag::Nachtrag | EntryFlag::Swap;
    e.Vertreter = k.Schritt[1].Lehrer;
    e.Flags = (e.Flags & ~clear) | kind;
    e.Kommentar = "statt ";
    e.VerlegtVon = k.Schritt[1].Slot;
    // The absent teacher's own lesson goes to the last freed slot.
    e.VerlegtNach = RelocationReference::make(-RelocationReference::dayOffsetOf(k.Schritt[n].Slot),
                                              RelocationReference::slotOf(k.Schritt[n - 1].Slot));
    const int firstLesson =
        movedLesson(ctx, day, off[1], e.Vertreter, RelocationReference::slotOf(k.Schritt[1].Slot));
    if (const std::uint16_t f = subjectOf(plan, firstLesson); f > 0)
        day.Eintraege[entry].Fach = f;
    SetEntrySubstitutionType(day, entry, 'v', true);
    DeriveSubstituteCategory(ctx, day, entry, false);
    if (ctx.Journal)
        ctx.Journal->JournalChangedEntry(day, previous, entry, false);
    day.Geaendert = 1;
    const TVertretungseintrag base = day.Eintraege[entry];
    settleSubstitute(ctx, day, entry, firstLesson, warnings);
    if (entry == 0)
        return abandonChain(ctx, day, entry, base);
    // Row i stands in the slot that step i - 1 emptied and has the teacher of step i as
    // substitute. In the last row that is the absent teacher himself, with his lesson from the
    // entry's slot.
    for (std::size_t i = 2; i <= n; ++i) {
        TVertretungseintrag x;
        ResetDayEntry(ctx, x);
        x.Klasse = base.Klasse;
        x.Lehrer = k.Schritt[i - 1].Lehrer;
        x.Vertreter = k.Schritt[i].Lehrer;
        x.VonDatum = base.VonDatum;
        x.BisDatum = base.BisDatum;
        x.Flags = kind;
        x.Kommentar = "statt ";
        x.VerlegtVon = k.Schritt[i].Slot;
        x.Slot = static_cast<std::uint16_t>(RelocationReference::slotOf(k.Schritt[i - 1].Slot));
        x.Raum = teacherRoom(plan, x.Lehrer, x.Slot);
        // The lesson of step i - 1 went to the gap before it: the entry's slot for the first row,
        // otherwise the source of step i - 2.
        x.VerlegtNach = RelocationReference::make(
            off[i - 2] - off[i - 1], i == 2 ? base.Slot : RelocationReference::slotOf(k.Schritt[i - 2].Slot));
        const int brought = movedLesson(ctx, day, off[i], x.Vertreter, RelocationReference::slotOf(x.VerlegtVon));
        x.Fach = subjectOf(plan, brought);
        x.Art = CodeIndexOfLetter(Vertretungsarten.data(), Vertretungsarten.size(), 'v');
        const SettleRow settle = [&, brought](TTagesplan& d, std::size_t& index) {
            settleSubstitute(ctx, d, index, brought, warnings);
        };
        if (!placeEntry(ctx, day, off[i - 1], x, true, settle))
            return abandonChain(ctx, day, entry, base);
    }
    return finishChain(ctx, day, entry, base);
}

// Looks for a lesson that `teacher` can give instead of the entry, in three stages: at the edge of
// the classes' day on the same day, then on later school days, then any lesson with these classes.
// The result packs the day into the high byte and the slot into the low one, so day 2 and slot 17
// give 529; 0 means none. `flags` tells which stage found it.
std::uint16_t FindInsteadLessonForTeacher(SubstContext& ctx, TTagesplan& day, std::size_t entry, std::size_t teacher,
                                          std::uint32_t& flags)
{
    using namespace InsteadLessonFlag;
    flags = 0;
    if (!day.Plan || entry < 1 || entry > day.EintragZahl || teacher == 0)
        return 0;
    const tdaten2& plan = *day.Plan;
    const TVertretungseintrag e = day.Eintraege[entry];
    if (e.Slot == 0 || e.Slot > kMaxSlots || plan.TageZahl == 0)
        return 0;
    TKlassenliste classes;
    // The classes come from the absent teacher's lesson; if he has none there, the class of the
    // entry alone stands in as a whole class.
    if (const int u = FindTeacherLessonInSlot(ctx, day, e.Lehrer, e.Slot); u > 0) {
        CollectLessonClasses(ctx, day, static_cast<std::size_t>(u), classes, e.has(EntryFlag::SplitLesson), e.BisDatum,
                             e.VonDatum, e.Slot);
    } else if (e.Klasse != 0) {
        classes.Klassen[1] = e.Klasse;
        classes.Anzahl = 1;
        classes.GanzeKlassen = 1;
    }
    if (classes.Anzahl == 0)
        return 0;
    const bool permanent = IsPermanentPlan(ctx, day);
    // A permanent plan holds all weekdays, so the day is set to the weekday of the entry's slot
    // while searching. The old value is put back at the end, and a return in between would skip
    // that.
    const std::uint16_t savedWeekday = day.Wochentag;
    if (permanent)
        day.Wochentag = plan.SlotTag[e.Slot];
    const CandidateWeights w = ReadCandidateWeights(ctx);
    const std::size_t days = plan.TageZahl;
    auto early = [&](std::size_t slot) { return plan.SlotStunde[slot] >= 1 && plan.SlotStunde[slot] <= 3; };
    std::uint16_t result = 0;

    if (teacher != e.Lehrer) {
        std::size_t slot = 0;
        bool gap = false;
        if (FindInsteadLessonOnDay(ctx, day, entry, 0, classes, w.Statt11, w.Statt16, slot, teacher, gap) && slot) {
            flags |= SameDay;
            if (early(slot))
                flags |= Early;
            result = static_cast<std::uint16_t>(slot);
        }
    }
    // A same-day lesson after the third period is good enough to stop here. An early one is kept
    // as a fallback while a better one is looked for on later days.
    if ((flags & (SameDay | Early)) != SameDay && teacher != e.Lehrer && !permanent) {
        std::uint16_t fallback = result;
        std::int32_t date = day.Datum;
        std::size_t schoolDays = 0;
        // Looks at no more than `days` school days, and the limit of 3 * days steps ends the
        // search in a long stretch without school: 5 school days within 15 weekdays for a five-day
        // week.
        for (std::size_t step = 1; step <= 3 * days && schoolDays < days; ++step) {
            NextTimetableWeekday(ctx, plan, date);
            if (!IsSchoolDay(ctx, date))
                continue;
            ++schoolDays;
            std::size_t slot = 0;
            bool gap = false;
            const auto offset = static_cast<std::uint16_t>(schoolDays << 8);
            if (!FindInsteadLessonOnDay(ctx, day, entry, offset, classes, w.Statt01, w.Statt06, slot, teacher, gap) ||
                slot == 0)
                continue;
            flags |= LaterDay;
            // The first early lesson found is remembered, and one on the same day goes before
            // those of later days.
            if (fallback == 0)
                fallback = static_cast<std::uint16_t>(offset + slot);
            if (!early(slot)) {
                // The first lesson after period 3 wins over the fallback, so the flags are reduced
                // to those describing it.
                flags &= ~(SameDay | Early);
                result = static_cast<std::uint16_t>(offset + slot);
                break;
            }
            flags |= Early;
        }
        // Anything but LaterDay alone means that only early lessons, or none, were found.
        if ((flags & (LaterDay | Early)) != LaterDay)
            result = fallback;
    }
    if (flags == 0) {
        // Any lesson of the teacher with exactly these classes, from the entry's day on.
        std::int32_t date = day.Datum;
        std::size_t schoolDays = 0;
        const std::size_t weekday0 = plan.SlotTag[e.Slot];
        // Begins with the entry's own day (i = 0), unlike the stage before. Both the count of
        // school days and the number of steps are limited, and the first hit ends the search.
        for (std::size_t i = 0; i <= 3 * days && schoolDays <= days && result == 0; ++i) {
            if (i > 0 && !permanent)
                NextTimetableWeekday(ctx, plan, date);
            if (!permanent && !IsSchoolDay(ctx, date))
                continue;
            // In a permanent plan the weekday wraps round the week: weekday 4 and i = 3 with 5
            // days give (3 + 3) % 5 + 1 = 2. In a dated one it is the distance from Monday plus 1,
            // so a Wednesday is 3.
            const std::size_t weekday = permanent ? (weekday0 - 1 + i) % days + 1 : static_cast<std::size_t>(date - GetWeekMonday(date) + 1);
            const std::size_t offset = permanent ? i : schoolDays;
            ++schoolDays;
            for (std::size_t p = 1; p <= plan.StundenProTag && p <= kMaxStunden; ++p) {
                const std::size_t c = plan.slotAt(weekday, p);
                // The entry's own lesson is no lesson held instead of it.
                if (offset == 0 && c == e.Slot)
                    continue;
                if (c != 0 && DoesTeacherTeachClassesInSlot(ctx, day, teacher, c, classes, e.VonDatum, e.BisDatum)) {
                    result = static_cast<std::uint16_t>((offset << 8) + c);
                    flags = AnyLesson | (offset == 0 ? SameDay : LaterDay);
                    break;
                }
            }
        }
    }
    if (permanent)
        day.Wochentag = savedWeekday;
    return result;
}

} // namespace korva
