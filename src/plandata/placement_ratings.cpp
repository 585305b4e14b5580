/*
 * Rates how good it is to put a unit into a slot and tests whether class lessons can move.
 * RateUnitPlacement joins a distribution value with a teacher value, which comes from
 * TeacherFillLevel and GetWorstTeacherPlanChange. Teacher ratings work by trial: the lesson is
 * written into the teacher's plan, EvaluateTeacherPlan runs, and the old state is put back, which
 * is why these functions take a writable plan and must restore each field they touch. The
 * remaining functions only read the plan, for adjacent subjects, day load, time wishes, gaps and
 * room needs. Coupled units are covered by walking the ring.
 */
#include "plandata/placement_ratings.h"

#include "plandata/coupling_rings.h"
#include "plandata/plan_entries.h"
#include "plandata/predicates.h"
#include "plandata/program_settings.h"
#include "plandata/program_state.h"
#include "plandata/slot_access.h"
#include "plandata/tdaten2.h"
#include "plandata/teacher_evaluation.h"
#include "plandata/time_wishes.h"
#include "plandata/week_distribution.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <climits>
#include <cstdlib>

namespace korva {

using slots::slotOf;

namespace {

// Kind codes handed to GetTimeWish.
constexpr int kKindClass = 1;
constexpr int kKindTeacher = 2;
constexpr int kKindSubject = 4;
// Teachers with more weekly hours than this are not evaluated by trial; their change counts as 0.
constexpr int kMaxRatedWeeklyHours = 170;

// Null stands for "no cell here". RateTeacherMoveChange relies on it to tell a new or removed
// lesson from a moved one.
std::int16_t* cellAt(tdaten2& plan, SlotArray<std::int16_t>& entries, std::size_t slot)
{
    return plan.isValidSlot(slot) && slot < entries.size() ? &entries[slot] : nullptr;
}

std::int16_t classEntry(const tdaten2& plan, const tkla2& k, std::size_t slot)
{
    // A slot outside the plan reads as 0, the same as a free one.
    return plan.isValidSlot(slot) && slot < k.Plan.size() ? k.Plan[slot] : std::int16_t{0};
}

int subjectRatingOf(const tdaten2& plan, std::size_t subject)
{
    const TFach* f = plan.subject(subject);
    return f ? f->Fachflags & 3 : 0;
}

} // namespace

// The distribution value enters squared with its sign kept, so large values weigh more than in
// proportion. With faktor_v 2, v -3, l 50, faktor_d 10 and faktor_l 3 the result is -18 + 15 = -3.
// The division comes first and truncates: an l of 9 with faktor_d 10 adds nothing.
std::int32_t CombinePlacementRatings(std::int32_t v, std::int32_t l, const ProgramSettings& settings)
{
    const std::int64_t divisor = std::max<std::int64_t>(1, settings.faktor_d);
    const std::int64_t combined =
        std::int64_t{settings.faktor_v} * v * std::abs(std::int64_t{v}) + (l / divisor) * settings.faktor_l;
    // The sum is formed in 64 bits and clamped, so a large rating stays at the limit instead of
    // changing sign.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(combined, INT32_MIN, INT32_MAX));
}

std::int32_t RateUnitPlacement(tdaten2& plan, std::size_t unit, std::size_t slot, std::int32_t& distributionValue,
                               std::int32_t& teacherValue, bool& neighbourDays, bool& longAfternoon,
                               std::int32_t slotWish, bool forceTeacherRating, bool recompute,
                               const ProgramSettings& settings)
{
    if (settings.mitvbew) {
        // distributionValue is input as well as output: its magnitude on entry is passed on as the
        // old grade, so it must be read before it is overwritten.
        std::int32_t oldGrade = std::abs(distributionValue);
        distributionValue =
            RateUnitInsertDistribution(plan, unit, slot, recompute, longAfternoon, neighbourDays, oldGrade, settings);
        if (slotWish < 0)
            distributionValue -= std::min(2, -slotWish / 10);
    } else {
        distributionValue = 0;
        neighbourDays = false;
        longAfternoon = false;
    }
    // With mitlbew off, teacherValue is not written, and the value the caller passed in goes into
    // the combination.
    if (settings.mitlbew) {
        const std::int32_t fill = TeacherFillLevel(plan, unit);
        // The fill level weights the change in tenths: at level 5, a change of -12 counts as -6.
        teacherValue = forceTeacherRating || fill > 0
                           ? GetWorstTeacherPlanChange(plan, unit, slot, false, settings) * std::max(0, fill) / 10
                           : 0;
    }
    return CombinePlacementRatings(distributionValue, teacherValue, settings);
}

// Takes the highest level among the ring's teachers. It rises from 0 at one third of the weekly
// hours placed to 10 at two thirds: with 24 hours, 8 placed give 0, 12 give 5 and 16 give 10.
// Starting at -1 means that emptier teachers, or none at all, give -1.
std::int32_t TeacherFillLevel(const tdaten2& plan, std::size_t unit)
{
    std::int32_t level = -1;
    ForEachRingUnit(plan, unit, [&](std::size_t r) {
        const TLehrer* t = plan.teacher(plan.unit(r)->Lehrer);
        // A teacher without weekly hours has no fill level.
        if (!t || t->Wochenstunden == 0)
            return;
        const std::int32_t hours = t->Wochenstunden;
        level = std::max(level, std::min(10, (3 * std::int32_t{t->VerplanteStunden} - hours) * 10 / hours));
    });
    return level;
}

// Tries the slot for each teacher of the ring once and returns the largest rise with its sign
// turned, so a worse plan gives a negative number. Rises of 30 and -10 return -30. The rise is
// measured against the stored Planbewertung, which is not recalculated here.
std::int32_t GetWorstTeacherPlanChange(tdaten2& plan, std::size_t unit, std::size_t slot, bool unscaled,
                                       const ProgramSettings& settings)
{
    if (!plan.unit(unit) || slot == 0)
        return 0;
    std::bitset<kMaxLehrer + 1> seen;
    std::int32_t largest = INT32_MIN;
    ForEachRingUnit(plan, unit, [&](std::size_t r) {
        const std::size_t teacher = plan.unit(r)->Lehrer;
        const TLehrer* t = plan.teacher(teacher);
        if (!t || seen.test(teacher))
            return;
        seen.set(teacher);
        const std::int64_t rise =
            std::int64_t{EvaluateTeacherPlanWithUnit(plan, teacher, r, unscaled, slot, settings)} - t->Planbewertung;
        // The lower limit is -INT32_MAX, so INT32_MIN stays free to mean "no teacher found" and
        // the negation below cannot overflow.
        largest = std::max(largest, static_cast<std::int32_t>(std::clamp<std::int64_t>(rise, -INT32_MAX, INT32_MAX)));
    });
    return largest == INT32_MIN ? 0 : -largest;
}

// Places the whole block in the teacher's plan for the time of one evaluation. There must be no
// return between the first write and the restoring lines, or the trial lesson would stay in the
// plan.
std::int32_t EvaluateTeacherPlanWithUnit(tdaten2& plan, std::size_t teacher, std::size_t unit, bool unscaled,
                                         std::size_t slot, const ProgramSettings& settings)
{
    TLehrer* t = plan.teacher(teacher);
    TEinheit* u = plan.unit(unit);
    if (!t || !u || !plan.isValidSlot(slot) || slot >= t->Plan.size() || t->Wochenstunden > kMaxRatedWeeklyHours)
        return 0;

    // A block of 3 at slot 5 covers slots 5 to 7, cut off at the last slot of the plan or of the
    // teacher's table.
    const std::size_t last = std::min<std::size_t>(
        {slot + std::max<std::size_t>(1, u->Blockgroesse) - 1, plan.SlotZahl, t->Plan.size() - 1});
    std::array<std::int16_t, kMaxSlots + 1> saved{};
    const std::uint16_t savedPlacedHours = t->VerplanteStunden;
    const std::uint8_t savedUnitPlaced = u->Verplant;
    for (std::size_t s = slot; s <= last; ++s) {
        saved[s] = t->Plan[s];
        // Replacing an existing lesson does not add an hour, so only free cells raise the
        // counters.
        if (t->Plan[s] <= 0) {
            ++t->VerplanteStunden;
            ++u->Verplant;
        }
        t->Plan[s] = static_cast<std::int16_t>(unit);
    }

    std::int32_t v = EvaluateTeacherPlan(plan, teacher, settings);
    // Plays down the value for a plan with a stored rating of 0 or with less than half of its
    // hours placed. The trial hours are still in VerplanteStunden, so the block is subtracted and
    // this must run before the restore. Division comes first: 10 becomes 10 / 3 * 2 = 6.
    if (!unscaled) {
        if (t->Planbewertung == 0)
            v /= 4;
        else if (2 * (int{t->VerplanteStunden} - int{u->Blockgroesse}) < int{t->Wochenstunden})
            v = v / 3 * 2;
    }

    for (std::size_t s = slot; s <= last; ++s)
        t->Plan[s] = saved[s];
    // The counters are set back from copies because they rose only for cells that were free.
    t->VerplanteStunden = savedPlacedHours;
    u->Verplant = savedUnitPlaced;
    return v;
}

// Evaluates the teacher's plan before and after the change and returns the difference, positive
// when the evaluation rises. If `from` has no cell, a lesson is added; if `to` has none, it is
// removed.
std::int32_t RateTeacherMoveChange(tdaten2& plan, std::size_t teacher, std::size_t from, std::size_t to,
                                   const ProgramSettings& settings)
{
    TLehrer* t = plan.teacher(teacher);
    if (!t || t->Wochenstunden > kMaxRatedWeeklyHours || from == to)
        return 0;
    std::int16_t* source = cellAt(plan, t->Plan, from);
    std::int16_t* target = cellAt(plan, t->Plan, to);
    if (!source && !target)
        return 0;

    const std::int32_t before = EvaluateTeacherPlan(plan, teacher, settings);
    const std::int16_t savedSource = source ? *source : 0;
    const std::int16_t savedTarget = target ? *target : 0;
    const std::uint16_t savedPlacedHours = t->VerplanteStunden;
    // A new lesson is stood for by unit 1.
    const std::int16_t moved = source ? *source : 1;
    if (target)
        *target = moved;
    if (source)
        *source = 0;
    // A move between two cells leaves the hours unchanged; only an added or removed lesson alters
    // them. The test for > 0 keeps the unsigned counter from wrapping.
    if (target && !source)
        ++t->VerplanteStunden;
    else if (source && !target && t->VerplanteStunden > 0)
        --t->VerplanteStunden;

    const std::int32_t after = EvaluateTeacherPlan(plan, teacher, settings);
    if (source)
        *source = savedSource;
    if (target)
        *target = savedTarget;
    t->VerplanteStunden = savedPlacedHours;
    return after - before;
}

// Turns the change into a score around 25, between 20 and 29. A change of 37 gives 22, 80 gives
// 20, -25 gives 27 and -90 gives 29. Passing 0 as `from` has the lesson treated as new.
std::int32_t ScoreTeacherPlanChange(tdaten2& plan, std::size_t unit, std::size_t slot, const ProgramSettings& settings)
{
    const TEinheit* u = plan.unit(unit);
    if (!u)
        return 25;
    const std::int32_t change = RateTeacherMoveChange(plan, u->Lehrer, 0, slot, settings);
    if (change > 0)
        return 25 - std::min(5, change / 10);
    if (change < 0)
        return 25 + std::min(4, -change / 10);
    return 25;
}

std::int32_t RateAdjacentSubjects(const tdaten2& plan, std::size_t unit, std::size_t slot)
{
    const TEinheit* u = plan.unit(unit);
    const TFach* subject = u ? plan.subject(u->Fach) : nullptr;
    const tkla2* k = u ? plan.schoolClass(u->Klasse) : nullptr;
    if (!subject || subject->Merkmal == 0 || !k || !plan.isValidSlot(slot))
        return 0;
    const std::size_t day = plan.SlotTag[slot];
    const std::size_t p = plan.SlotStunde[slot];
    // A day outside the table gets a morning end of 0, so neither neighbour is judged.
    const std::size_t morningEnd = day <= kMaxTage ? plan.Tage[day].Vormittagsende : 0;
    const int rating = subject->Fachflags & 3;
    std::int32_t penalty = 0;
    auto judge = [&](std::size_t period) {
        const int entry = classEntry(plan, *k, slotOf(plan, day, period));
        // Units of the same coupling are not compared with each other.
        if (entry <= 0 || AreInSameCoupling(plan, static_cast<std::size_t>(entry), unit))
            return;
        const TEinheit* other = plan.unit(static_cast<std::size_t>(entry));
        const TFach* otherSubject = other ? plan.subject(other->Fach) : nullptr;
        if (!otherSubject)
            return;
        // Equal Merkmal costs 8, equal rating costs the rating plus 1. A neighbour matching in
        // both with rating 2 costs 11, so two such neighbours give -22. The own Merkmal is not 0
        // here, so two subjects without one do not match.
        if (otherSubject->Merkmal == subject->Merkmal)
            penalty -= 8;
        if ((otherSubject->Fachflags & 3) == rating)
            penalty -= rating + 1;
    };
    if (p >= 2 && p <= morningEnd)
        judge(p - 1);
    if (p < morningEnd)
        judge(p + 1);
    return penalty;
}

// Compares the day's load `a` with what its `b` lessons would carry at the class's weekly average,
// in hundredths. With 30 weekly hours, a Konzentrationslast of 45, five lessons and a rating sum
// of 10 in the morning: (10 * 30 - 5 * 45) * 100 / 30 = 250, that is 2.5 above the average load of
// 7.5.
std::int32_t RateClassDayLoad(const tdaten2& plan, std::size_t klasse, std::size_t day)
{
    const tkla2* k = plan.schoolClass(klasse);
    if (!k || day < 1 || day > kMaxTage)
        return 0;
    std::int64_t a = 0;
    std::int64_t b = 0;
    const std::size_t periods = std::min<std::size_t>(plan.StundenProTag, kMaxStunden);
    for (std::size_t p = 1; p <= periods; ++p) {
        const std::size_t s = slotOf(plan, day, p);
        if (s == 0)
            continue;
        const int entry = classEntry(plan, *k, s);
        if (entry >= 0 && (plan.Stundenart[day][p] & kStundenartVormittag) == 0)
            ++a;
        if (entry > 0) {
            ++b;
            const TEinheit* u = plan.unit(static_cast<std::size_t>(entry));
            a += u ? subjectRatingOf(plan, u->Fach) : 0;
        }
    }
    const std::int64_t hours = k->Wochenstunden;
    // The divisor is at least 1, so a class without weekly hours does not divide by zero.
    return static_cast<std::int32_t>((a * hours - b * k->Konzentrationslast) * 100 / std::max<std::int64_t>(1, hours));
}

std::int32_t SumCouplingTimeWishes(const tdaten2& plan, std::size_t unit, std::size_t slot, CouplingTimeWishes& sums)
{
    // Reset before the checks, so the caller gets zeros even for an invalid unit or slot.
    sums = CouplingTimeWishes{};
    if (!plan.unit(unit) || !plan.isValidSlot(slot))
        return 0;
    const std::size_t day = plan.SlotTag[slot];
    const std::size_t period = plan.SlotStunde[slot];
    std::bitset<kMaxKlassen + 1> classes;
    std::bitset<kMaxLehrer + 1> teachers;
    std::bitset<kMaxFaecher + 1> subjects;
    ForEachRingUnit(plan, unit, [&](std::size_t r) {
        const TEinheit* u = plan.unit(r);
        // The range test must come first, because bitset::test throws for an index outside the
        // set. The set makes a class shared by several ring units count once; teachers and
        // subjects are handled alike.
        if (u->Klasse <= kMaxKlassen && !classes.test(u->Klasse)) {
            classes.set(u->Klasse);
            sums.classes += GetTimeWish(plan, kKindClass, u->Klasse, period, day);
        }
        if (u->Lehrer <= kMaxLehrer && !teachers.test(u->Lehrer)) {
            teachers.set(u->Lehrer);
            sums.teachers += GetTimeWish(plan, kKindTeacher, u->Lehrer, period, day);
        }
        if (u->Fach <= kMaxFaecher && !subjects.test(u->Fach)) {
            subjects.set(u->Fach);
            sums.subjects += GetTimeWish(plan, kKindSubject, u->Fach, period, day);
        }
    });
    // `sums` keeps the plain totals; only the returned value is weighted. Classes -3, teachers 2
    // and subjects 1 give -6 + 4 + 1 = -1.
    return 2 * sums.classes + 2 * sums.teachers + sums.subjects;
}

bool CanMoveClassLessonWithoutGap(const tdaten2& plan, std::size_t klasse, std::size_t from, std::size_t to)
{
    const tkla2* k = plan.schoolClass(klasse);
    if (!k)
        return true;
    const std::int16_t moved = classEntry(plan, *k, from);
    // With an occupied target, nothing to move or a pseudo class there is no gap to judge, so the
    // answer is true. Past this line `from` holds a lesson and is a valid slot.
    if (classEntry(plan, *k, to) > 0 || moved <= 0 || (k->Klassenflags & ClassFlag::Pseudo))
        return true;
    // Periods below Kernstundengrenze must stay filled, so their lessons may not leave.
    if (plan.SlotStunde[from] < programState().Kernstundengrenze)
        return false;

    // The class plan as it would be after the move, read without writing it.
    auto lessonAfterMove = [&](std::size_t s) {
        if (s == from)
            return false;
        if (s == to)
            return true;
        return classEntry(plan, *k, s) > 0;
    };
    auto sameDay = [&](std::size_t a, std::size_t b) {
        return plan.isValidSlot(a) && plan.isValidSlot(b) && plan.SlotTag[a] == plan.SlotTag[b];
    };
    const std::size_t morningSlots = plan.MorgenSlotZahl;
    // In the morning a lesson may leave only if none follows it directly: with lessons in periods
    // 1 to 4, only the fourth can go.
    if (from < morningSlots && sameDay(from, from + 1) && lessonAfterMove(from + 1))
        return false;
    // Afternoon lessons may also leave from either end of a run; only one with lessons on both
    // sides would leave a gap.
    if (from > morningSlots && from < plan.SlotZahl && sameDay(from, from - 1) && sameDay(from, from + 1) &&
        lessonAfterMove(from - 1) && lessonAfterMove(from + 1))
        return false;
    // A morning target must follow a lesson directly, unless it is the first slot of its day. The
    // state after the move counts, so the vacated slot does not serve as that lesson.
    if (to >= 2 && to <= morningSlots && sameDay(to, to - 1) && !lessonAfterMove(to - 1))
        return false;
    return true;
}

// Fixing is looked up at the source slot, the time setting at the target, and the pseudo flag of
// the class at both.
bool CanMoveSingleHourUnit(const tdaten2& plan, std::size_t unit, std::size_t from, std::size_t to)
{
    const TEinheit* u = plan.unit(unit);
    if (!u || u->Blockgroesse != 1 || IsPseudoUnit(plan, unit))
        return false;
    if (HasClassPseudoFlagAtSlot(plan, u->Klasse, from) || HasClassPseudoFlagAtSlot(plan, u->Klasse, to))
        return false;
    if (IsUnitFixedAtSlot(plan, unit, from))
        return false;
    const tkla2* k = plan.schoolClass(u->Klasse);
    if (k && (k->Klassenflags & ClassFlag::Pseudo))
        return false;
    return IsSlotAllowedByTimeSetting(plan, unit, to);
}

// A gap is a free slot with a lesson somewhere before and after it in the same half of the same
// day. With lesson, free, free, lesson in one morning both middle slots are gaps; lessons on
// either side of the lunch break make none.
bool IsClassGapAt(const tdaten2& plan, std::size_t klasse, std::size_t slot)
{
    const tkla2* k = plan.schoolClass(klasse);
    if (!k || !plan.isValidSlot(slot) || classEntry(plan, *k, slot) > 0)
        return false;
    const bool morning = slot <= plan.MorgenSlotZahl;
    auto inRun = [&](std::size_t s) {
        return plan.isValidSlot(s) && (s <= plan.MorgenSlotZahl) == morning && plan.SlotTag[s] == plan.SlotTag[slot];
    };
    bool before = false;
    for (std::size_t s = slot - 1; !before && inRun(s); --s)
        before = classEntry(plan, *k, s) > 0;
    if (!before)
        return false;
    for (std::size_t s = slot + 1; inRun(s); ++s)
        if (classEntry(plan, *k, s) > 0)
            return true;
    return false;
}

bool HasClassGaps(const tdaten2& plan, std::size_t klasse)
{
    const tkla2* k = plan.schoolClass(klasse);
    if (!k)
        return false;
    for (std::size_t s = 1; s <= plan.SlotZahl; ++s) {
        // A free period below Kernstundengrenze counts as a gap even at the start of the day. Only
        // 0 counts here, while IsClassGapAt treats negative entries as free too.
        if (plan.SlotStunde[s] < programState().Kernstundengrenze && classEntry(plan, *k, s) == 0)
            return true;
        if (IsClassGapAt(plan, klasse, s))
            return true;
    }
    return false;
}

// Mask bit 1 asks for a unit's Raum, 2 for its Fachraumgruppe and 4 for the room or room group of
// its teacher. Bit 4 also needs LRaumfix and the flag on the class of the named unit, and it is
// tried only for ring units without a Fachraumgruppe.
bool HasCouplingRoomRequirement(const tdaten2& plan, std::size_t unit, int mask, const ProgramSettings& settings)
{
    const TEinheit* named = plan.unit(unit);
    if (!named)
        return false;
    const tkla2* k = plan.schoolClass(named->Klasse);
    const bool teacherRooms =
        settings.LRaumfix != 0 && (mask & 4) && k && (k->Klassenflags & ClassFlag::TeacherRooms);
    bool required = false;
    ForEachRingUnit(plan, unit, [&](std::size_t r) {
        const TEinheit* u = plan.unit(r);
        if ((mask & 1) && u->Raum != 0)
            required = true;
        else if ((mask & 2) && u->Fachraumgruppe != 0)
            required = true;
        else if (teacherRooms && u->Fachraumgruppe == 0) {
            const TLehrer* t = plan.teacher(u->Lehrer);
            required = t && (t->Lehrerraum != 0 || t->Raumgruppe != 0);
        }
        // The walk has to end at the first hit, since the teacher branch assigns `required`
        // outright and could reset it.
        return !required;
    });
    return required;
}

} // namespace korva
