/*
 * Answers questions about a teacher's day: where a double lesson continues, which free periods are
 * gaps, and whether a change of location fits between two lessons. Lookups go from day and period
 * to a slot, where 0 means there is none, and then to the teacher's entry, which is a unit number
 * when positive and a special hour when negative. Gap counting runs gapPass over stretches of a
 * day, and ComputeSwapGapChange compares two such counts. UpdateLocationCheckFlag has to run
 * before CheckTeacherLocationChanges, which accepts everything while the shared flag is off.
 */
#include "plandata/teacher_day.h"

#include "plandata/plan_entries.h"
#include "plandata/program_settings.h"
#include "plandata/slot_access.h"
#include "plandata/tdaten2.h"
#include "plandata/time_grid_overlaps.h"

#include <algorithm>
#include <cstdlib>

namespace korva {

namespace {

constexpr std::uint16_t kCountsAsGap = 0x40;
constexpr std::uint16_t kCountsAsLesson = 0x80;
constexpr std::uint16_t kTeacherNoonCounts = 1;

int periodCount(const tdaten2& plan) { return static_cast<int>(std::min<std::size_t>(plan.StundenProTag, kMaxStunden)); }

// A day outside 1..kMaxTage gives 0, so loops over its morning do not run at all.
int morningEnd(const tdaten2& plan, std::size_t day)
{
    return day >= 1 && day <= kMaxTage ? plan.Tage[day].Vormittagsende : 0;
}

bool teacherHasLessonAt(const tdaten2& plan, std::size_t teacher, std::size_t day, int period)
{
    const std::size_t s = plan.slotAt(day, static_cast<std::size_t>(period));
    return s != 0 && slots::teacherEntryValue(plan, teacher, s) > 0;
}

enum class GapKind { Neutral, FreeLike, LessonLike };

// A positive entry whose unit is unknown counts like a lesson. For the rest the negated entry is
// the index into Sonderstunden, so an empty period (0) takes its kind from the flags of element 0.
GapKind classify(const tdaten2& plan, int entry)
{
    if (entry > 0) {
        const TEinheit* e = plan.unit(static_cast<std::size_t>(entry));
        return e && e->BewertungIgnorieren ? GapKind::FreeLike : GapKind::LessonLike;
    }
    const auto hour = static_cast<std::size_t>(-entry);
    if (hour > kMaxSonderstunden)
        return GapKind::Neutral;
    // The two bits cancel each other: with both set or neither set, no comparison below matches
    // and the hour is neutral.
    const std::uint16_t flags = plan.Sonderstunden[hour].Flags & (kCountsAsGap | kCountsAsLesson);
    if (flags == kCountsAsGap)
        return GapKind::FreeLike;
    if (flags == kCountsAsLesson)
        return GapKind::LessonLike;
    return GapKind::Neutral;
}

// Saturates at 255, because a plain 8-bit sum would wrap round and make a bad plan look good.
void add(std::uint8_t& count, int n) { count = static_cast<std::uint8_t>(std::min(255, count + n)); }

// A gap is booked when the lesson that ends it is reached, so free periods after the last lesson
// drop out. With 8 periods, lessons in 2 and 5 and free periods between them, run is 2 at period 5
// and adds one double and two gap periods. A neutral period neither lengthens nor ends a run.
void gapPass(const tdaten2& plan, std::size_t teacher, std::size_t day, int from, int to, TeacherGapCounts& counts)
{
    const int periods = periodCount(plan);
    int run = periods; // free periods before the first lesson never count
    for (int p = std::max(from, 1); p <= std::min(to, periods); ++p) {
        const std::size_t s = plan.slotAt(day, static_cast<std::size_t>(p));
        if (s == 0)
            continue;
        switch (classify(plan, slots::teacherEntryValue(plan, teacher, s))) {
        case GapKind::Neutral:
            break;
        case GapKind::FreeLike:
            ++run;
            break;
        case GapKind::LessonLike:
            if (run == 1) {
                add(counts.single, 1);
                add(counts.periods, 1);
            } else if (run == 2) {
                add(counts.doubles, 1);
                add(counts.periods, 2);
            } else if (run > 2 && run < periods - 1) {
                add(counts.longer, 1);
                add(counts.periods, run);
            }
            run = 0;
            break;
        }
    }
}

// Expects earlier < later and rising limits. Below Lagegrenze1 the change is free, below
// Lagegrenze2 it needs a break, below Lagegrenze3 a whole period between (periods 3 and 5 pass, 3
// and 4 fail), and from there on it is refused.
bool isLocationChangeAcceptable(const tdaten2& plan, std::size_t day, int earlier, int later, std::size_t other, int d,
                                const ProgramSettings& settings)
{
    if (d < settings.Lagegrenze1)
        return true;
    if (d < settings.Lagegrenze2)
        return HasBreakBetween(plan, day, earlier, later, 1, static_cast<int>(other));
    if (d < settings.Lagegrenze3)
        return later - earlier > 1;
    return false;
}

} // namespace

bool HasMainGridBreakBetween(const tdaten2& plan, std::size_t day, int periodA, int periodB)
{
    if (periodA == periodB || day < 1 || day > kMaxTage)
        return false;
    // Bit p stands for the break after period p, so periods 3 and 5 test bits 3 and 4. The cap at
    // 32 keeps the shift below 32.
    const int low = std::max(std::min(periodA, periodB), 0);
    const int high = std::min(std::max(periodA, periodB), 32);
    for (int bit = low; bit < high; ++bit)
        if (plan.Tage[day].Pausen >> bit & 1u)
            return true;
    return false;
}

// Does not test whether the unit is placed at the given slot itself. With testBreaks, a neighbour
// across a break is no partner.
int FindDoubleLessonPartnerSlot(const tdaten2& plan, std::size_t unit, std::size_t slot, bool testBreaks)
{
    if (!plan.unit(unit) || !plan.isValidSlot(slot))
        return 0;
    const int p = slots::periodOfSlot(plan, slot);
    const std::size_t d = static_cast<std::size_t>(slots::dayOfSlot(plan, slot));
    const int u = static_cast<int>(unit);
    if (p > 1) {
        const std::size_t s = plan.slotAt(d, static_cast<std::size_t>(p - 1));
        if (s != 0 && IsUnitPlacedAt(plan, unit, s) && (!testBreaks || !HasBreakBetween(plan, d, p - 1, p, 0, u)))
            return static_cast<int>(s);
    }
    if (p < static_cast<int>(kMaxStunden)) {
        const std::size_t s = plan.slotAt(d, static_cast<std::size_t>(p + 1));
        if (s != 0 && IsUnitPlacedAt(plan, unit, s) && (!testBreaks || !HasBreakBetween(plan, d, p, p + 1, 0, u)))
            return static_cast<int>(s);
    }
    return 0;
}

// Judges morning and afternoon separately, split at MorgenStundenMax. With a split at 6 and
// lessons in 2 and 5, period 3 is a gap; with lessons in 5 and 9, period 8 is not, since nothing
// lies before it in the afternoon. A special hour in the slot does not prevent a gap.
bool IsTeacherGapAtSlot(const tdaten2& plan, std::size_t teacher, std::size_t slot)
{
    if (!plan.teacher(teacher) || !plan.isValidSlot(slot))
        return false;
    const int c = slots::periodOfSlot(plan, slot);
    const std::size_t d = static_cast<std::size_t>(slots::dayOfSlot(plan, slot));
    const int m = plan.MorgenStundenMax;
    // Periods at the edge of a half day cannot lie between two lessons of that half.
    if (c == 1 || c == m || c == m + 1 || c == morningEnd(plan, d))
        return false;
    if (slots::teacherEntryValue(plan, teacher, slot) > 0)
        return false;
    int from = 0, to = -1;
    if (c < m) {
        from = 1;
        to = m;
    } else if (c > m + 1) {
        from = m + 1;
        to = periodCount(plan);
    }
    bool before = false, after = false;
    for (int p = from; p <= to; ++p) {
        if (p == c || !teacherHasLessonAt(plan, teacher, d, p))
            continue;
        (p < c ? before : after) = true;
    }
    return before && after;
}

TeacherGapCounts ComputeTeacherGapCounts(const tdaten2& plan, std::size_t teacher)
{
    TeacherGapCounts counts;
    const TLehrer* t = plan.teacher(teacher);
    if (!t)
        return counts;
    const int periods = periodCount(plan);
    for (std::size_t day = 1; day <= std::min<std::size_t>(plan.TageZahl, kMaxTage); ++day) {
        // With the flag set, the day is one stretch and free periods over noon count as gaps.
        // Otherwise the second pass starts a new run after the morning, and the noon gap is left
        // out.
        if (t->Flags & kTeacherNoonCounts) {
            gapPass(plan, teacher, day, 1, periods, counts);
        } else {
            gapPass(plan, teacher, day, 1, morningEnd(plan, day), counts);
            gapPass(plan, teacher, day, morningEnd(plan, day) + 1, periods, counts);
        }
    }
    return counts;
}

// A negative result means fewer gap periods. The entries are really exchanged in the plan while
// counting, so nothing else may read it meanwhile. Both totals stop at 255, which hides changes
// above that.
int ComputeSwapGapChange(tdaten2& plan, std::size_t teacher, std::size_t slotA, std::size_t slotB)
{
    std::int16_t* a = slots::teacherEntry(plan, teacher, slotA);
    std::int16_t* b = slots::teacherEntry(plan, teacher, slotB);
    if (!a || !b)
        return 0;
    const int before = ComputeTeacherGapCounts(plan, teacher).periods;
    std::swap(*a, *b);
    const int after = ComputeTeacherGapCounts(plan, teacher).periods;
    std::swap(*a, *b);
    return after - before;
}

// Searches only up to Vormittagsende, so a teacher with afternoon lessons alone gets 0.
int FindTeacherFirstPeriodOfDay(const tdaten2& plan, std::size_t teacher, std::size_t day)
{
    for (int p = 1; p <= morningEnd(plan, day); ++p)
        if (teacherHasLessonAt(plan, teacher, day, p))
            return p;
    return 0;
}

int FindTeacherLastPeriodOfDay(const tdaten2& plan, std::size_t teacher, std::size_t day)
{
    for (int p = morningEnd(plan, day); p >= 1; --p)
        if (teacherHasLessonAt(plan, teacher, day, p))
            return p;
    return 0;
}

// An unknown class, a missing home room and a location of 0 all give 0, which
// CheckTeacherLocationChanges takes as no location for the class being placed.
int GetClassHomeRoomLocation(const tdaten2& plan, std::size_t klasse)
{
    const tkla2* k = plan.schoolClass(klasse);
    const TRaum* room = k ? plan.room(k->Klassenraum) : nullptr;
    return room ? room->Lage : 0;
}

// Writes the shared program state although the plan is const. Call it again after home rooms,
// their locations or Lagegrenze1 change, or the flag goes stale.
void UpdateLocationCheckFlag(const tdaten2& plan)
{
    // Both start at 0, so 0 always belongs to the range compared with the limit.
    int highest = 0, lowest = 0;
    for (std::size_t k = 1; k <= plan.KlassenZahl; ++k) {
        const int location = GetClassHomeRoomLocation(plan, k);
        highest = std::max(highest, location);
        lowest = std::min(lowest, location);
    }
    programState().LocationChecksActive = highest - lowest >= programState().Settings.Lagegrenze1;
}

bool CheckRoomLocationDistance(const tdaten2& plan, std::size_t roomA, std::size_t roomB, std::size_t day,
                               int periodA, int periodB, const ProgramSettings& settings)
{
    const TRaum* a = plan.room(roomA);
    const TRaum* b = plan.room(roomB);
    // Without two known locations there is nothing to compare, and the change is accepted.
    if (!a || !b || a->Lage == 0 || b->Lage == 0)
        return true;
    const int d = std::abs(a->Lage - b->Lage);
    if (d < settings.Lagegrenze1)
        return true;
    if (d < settings.Lagegrenze2)
        return HasMainGridBreakBetween(plan, day, periodA, periodB);
    if (d >= settings.Lagegrenze3)
        return false;
    return std::abs(periodA - periodB) > 1;
}

// A coupled class without a home room enters with location 0, so its distance is then the room's
// own location value.
int GetMaxCouplingLocationDistance(const tdaten2& plan, std::size_t room, std::size_t unit)
{
    const TRaum* r = plan.room(room);
    if (!r || !plan.unit(unit))
        return 0;
    int largest = 0;
    slots::forEachRingUnit(plan, unit, [&](std::size_t, const TEinheit& v) {
        largest = std::max(largest, std::abs(r->Lage - GetClassHomeRoomLocation(plan, v.Klasse)));
        return true;
    });
    return largest;
}

// Compares the home rooms of the classes, not rooms booked for the lessons. A unit with a
// Fachraumgruppe is accepted unchecked.
bool CheckTeacherLocationChanges(const tdaten2& plan, std::size_t teacher, std::size_t unit, std::size_t day,
                                 int start, int length, const ProgramSettings& settings)
{
    const TEinheit* e = plan.unit(unit);
    if (!programState().LocationChecksActive || !e || e->Fachraumgruppe != 0)
        return true;
    const int a = GetClassHomeRoomLocation(plan, e->Klasse);
    if (a == 0)
        return true;
    // Free periods and special hours have no class to compare and are accepted. The flag tells
    // which side of the block q lies on, so that the periods are passed on in rising order.
    auto acceptable = [&](int q, bool earlier) {
        const std::size_t s = plan.slotAt(day, static_cast<std::size_t>(q));
        const int other = s ? slots::teacherEntryValue(plan, teacher, s) : 0;
        if (other <= 0 || !plan.unit(static_cast<std::size_t>(other)))
            return true;
        const int d = std::abs(GetClassHomeRoomLocation(plan, plan.unit(static_cast<std::size_t>(other))->Klasse) - a);
        return earlier ? isLocationChangeAcceptable(plan, day, q, start, static_cast<std::size_t>(other), d, settings)
                       : isLocationChangeAcceptable(plan, day, start, q, static_cast<std::size_t>(other), d, settings);
    };
    for (int q = std::min(start - 1, periodCount(plan)); q >= 1; --q)
        if (!acceptable(q, true))
            return false;
    for (int q = std::max(start + length, 1); q <= periodCount(plan); ++q)
        if (!acceptable(q, false))
            return false;
    return true;
}

// Slot 0 and unit numbers above EinheitenZahl read as free.
TeacherPeriodKind KindOfTeacherPeriod(const tdaten2& plan, std::size_t teacher, std::size_t slot)
{
    const int e = slot != 0 ? slots::teacherEntryValue(plan, teacher, slot) : 0;
    if (e > 0 && e <= static_cast<int>(plan.EinheitenZahl))
        return plan.unit(static_cast<std::size_t>(e))->BewertungIgnorieren == 0 ? TeacherPeriodKind::Occupied
                                                                               : TeacherPeriodKind::Free;
    if (e < 0 && -e <= static_cast<int>(kMaxSonderstunden)) {
        const std::uint16_t flags = plan.Sonderstunden[static_cast<std::size_t>(-e)].Flags;
        // Tested first, so a special hour with both flags is occupied here, while classifyCurrent
        // in teacher_evaluation.cpp calls it neutral.
        if (flags & kSonderU)
            return TeacherPeriodKind::Occupied;
        return (flags & kSonderH) ? TeacherPeriodKind::Free : TeacherPeriodKind::Neutral;
    }
    return TeacherPeriodKind::Free;
}

} // namespace korva
