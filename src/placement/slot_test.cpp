#include "placement/slot_test.h"

#include "placement/placement_check.h"
#include "placement/pupil_slots.h"
#include "plandata/message_boxes.h"
#include "plandata/lesson_forms.h"
#include "plandata/placement_ratings.h"
#include "plandata/predicates.h"
#include "plandata/program_settings.h"
#include "plandata/slot_access.h"
#include "plandata/tdaten2.h"
#include "plandata/teacher_day.h"
#include "plandata/time_grid_overlaps.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace korva {

// Neighbouring periods are always found through the day and period, never as slot + 1: slot
// numbers run through all mornings first, so slot + 1 after a day's last morning period is the
// next day's first period.
using slots::slotOf;

namespace {

constexpr std::uint8_t kNoDoubleOverBreak = 2; // `Setzflags` P
constexpr std::uint8_t kSeparatedAllowed = 8;  // `Setzflags` T
constexpr std::uint16_t kTimeOneDay = 8;       // `Zeitvorgabe`: all hours on one day

int periodsPerDay(const tdaten2& plan) { return static_cast<int>(std::min<std::size_t>(plan.StundenProTag, kMaxStunden)); }

// Whether the plan entry is a unit of the unit's coupling.
bool ofCoupling(const tdaten2& plan, int entry, std::size_t unit)
{
    return entry > 0 && slots::sameCoupling(plan, static_cast<std::size_t>(entry), unit);
}

int blockSizeOf(const tdaten2& plan, std::size_t unit) { return std::max(1, GetUnitBlockSize(plan, unit)); }

// The block the next placement of the unit writes: placing limits the block size to the open
// hours (a unit of 7 hours in blocks of 3 ends with a single), so the test judges that block.
int nextBlockOf(const tdaten2& plan, std::size_t unit, const ProgramSettings& settings)
{
    const int L = blockSizeOf(plan, unit);
    const TEinheit* e = plan.unit(unit);
    if (!e || settings.Zuoft)
        return L;
    const int open = e->Wochenstunden - e->Verplant;
    return open > 0 ? std::min(L, open) : L;
}

// Can the unit still have its minimum of days with several hours once `hours` more stand on
// `day`? With k days of several hours in the end, the open hours must at least raise the
// missing days (a single day takes one more hour, an empty day two) and at most fill the
// several days to the hours per day, leaving the other days single. A unit that may not
// have two hours a day is left to the hours-per-day rule.
bool canStillReachMinimumDoubles(const tdaten2& plan, std::size_t unit, std::size_t day, int hours)
{
    const TEinheit* e = plan.unit(unit);
    if (!e || e->MinDoppelstunden == 0 || e->MaxProTag < 2)
        return true;
    const int most = e->MaxProTag;
    int several = 0;
    int singles = 0;
    int empty = 0;
    int room = 0; // hours the several days can still take
    for (std::size_t d = 1; d <= std::min<std::size_t>(plan.TageZahl, kMaxTage); ++d) {
        const int n = CountUnitHoursOnDay(plan, d, static_cast<int>(unit)) + (d == day ? hours : 0);
        if (n >= 2) {
            ++several;
            room += std::max(0, most - n);
        }
        singles += n == 1;
        empty += n == 0;
    }
    const int rest = std::max(0, e->Wochenstunden - e->Verplant - hours);
    const int minimum = e->MinDoppelstunden;
    const int maximum = std::max<int>(minimum, e->MaxDoppelstunden);
    for (int k = std::max(minimum, several); k <= std::min(maximum, several + singles + empty); ++k) {
        const int raised = k - several;
        const int least = std::min(raised, singles) + 2 * std::max(0, raised - singles);
        const int largest = room + empty + raised * (most - 1);
        if (least <= rest && rest <= largest)
            return true;
    }
    // Too many doubles is a rule of its own, and a week without enough days cannot be helped.
    return several > maximum || several + singles + empty < minimum;
}

std::uint32_t classCode(const tdaten2& plan, std::size_t klasse, std::size_t day, int period)
{
    const tkla2* k = plan.schoolClass(klasse);
    if (!k || day < 1 || day > kMaxTage || period < 1 || period > static_cast<int>(kMaxStunden))
        return 0;
    return k->Stundenformen[day][static_cast<std::size_t>(period)];
}

// The single/double settings of the ring's classes at (day, period): D when some class demands
// a double there (problems then also carry SetzProblem::EinzelDoppel), and whether the unit
// breaks them.
struct LessonFormResult {
    bool doubleDemanded = false;
    bool violated = false;
};

LessonFormResult testLessonForms(const tdaten2& plan, std::size_t unit, std::size_t slot, std::size_t d, int p, int L)
{
    LessonFormResult r;
    bool singleDemanded = false;
    slots::forEachRingUnit(plan, unit, [&](std::size_t, const TEinheit& v) {
        const std::uint32_t code = classCode(plan, v.Klasse, d, p) & kFormMarkMask;
        r.doubleDemanded |= code == kFormDoppel;
        singleDemanded |= code == kFormEinzel;
        return true;
    });
    if (!r.doubleDemanded && !singleDemanded) {
        // Without a demand at the slot only the neighbour marks can object; most classes have none.
        bool anyMark = false;
        slots::forEachRingUnit(plan, unit, [&](std::size_t, const TEinheit& v) {
            anyMark = (classCode(plan, v.Klasse, d, p) & kFormNeighbourMask) != 0 ||
                      (classCode(plan, v.Klasse, d, p + 1) & kFormMarkMask) == kFormDoppel;
            return !anyMark;
        });
        if (!anyMark)
            return r;
    }
    const TEinheit& e = *plan.unit(unit);
    const std::size_t prev = slotOf(plan, d, p - 1);
    const std::size_t next = slotOf(plan, d, p + 1);
    const bool placedNext = IsUnitPlacedNextTo(plan, slot, unit);
    bool reason = false;
    if (r.doubleDemanded) {
        reason = e.MaxDoppelstunden == 0 || CountDaysWithSeveralHours(plan, 0, unit) >= e.MaxDoppelstunden ||
                 CountUnitHoursOnDay(plan, d, static_cast<int>(unit)) > L;
        if (!reason && !placedNext) {
            slots::forEachRingUnit(plan, unit, [&](std::size_t, const TEinheit& v) {
                const std::uint32_t code = classCode(plan, v.Klasse, d, p);
                if (code & kFormPairStart) {
                    const int te = next ? slots::teacherEntryValue(plan, v.Lehrer, next) : 0;
                    const int ce = next ? slots::classEntryValue(plan, v.Klasse, next) : 0;
                    reason = !ofCoupling(plan, te, unit) && (te != 0 || ce != 0);
                } else if (code & kFormPairEnd) {
                    const int te = prev ? slots::teacherEntryValue(plan, v.Lehrer, prev) : 0;
                    const int ce = prev ? slots::classEntryValue(plan, v.Klasse, prev) : 0;
                    reason = (!ofCoupling(plan, te, unit) && (te != 0 || ce != 0)) || L > 1;
                } else if (code & kFormAfterSingle) {
                    reason = prev && ofCoupling(plan, slots::teacherEntryValue(plan, v.Lehrer, prev), unit);
                } else if (code & kFormBeforeSingle) {
                    reason = next && ofCoupling(plan, slots::teacherEntryValue(plan, v.Lehrer, next), unit);
                }
                return !reason;
            });
        }
    }
    if (!reason) {
        slots::forEachRingUnit(plan, unit, [&](std::size_t, const TEinheit& v) {
            const std::uint32_t code = classCode(plan, v.Klasse, d, p);
            if (p > 1 && (code & kFormAfterSingle) && prev &&
                ofCoupling(plan, slots::teacherEntryValue(plan, v.Lehrer, prev), unit))
                reason = true;
            else if (next && L > 1 && (classCode(plan, v.Klasse, d, p + 1) & kFormMarkMask) == kFormDoppel &&
                     !(code & kFormPairStart))
                reason = true;
            else if (next && (code & kFormBeforeSingle) &&
                     ofCoupling(plan, slots::teacherEntryValue(plan, v.Lehrer, next), unit))
                reason = true;
            else if (singleDemanded && (L > 1 || placedNext))
                reason = true;
            return !reason;
        });
    }
    r.violated = reason;
    return r;
}

// CountDaysWithSeveralHours in one pass over the teacher's week, for the inner loop of the grids.
int countOtherDaysWithSeveralHours(const tdaten2& plan, std::size_t unit, std::size_t skipDay)
{
    const TEinheit& e = *plan.unit(unit);
    const TLehrer* teacher = plan.teacher(e.Lehrer);
    if (!teacher || teacher->Plan.empty() || !plan.schoolClass(e.Klasse) || !plan.subject(e.Fach))
        return 0;
    std::array<int, kMaxTage + 1> perDay{};
    const std::size_t last = std::min<std::size_t>({plan.SlotZahl, kMaxSlots, teacher->Plan.size() - 1});
    for (std::size_t s = 1; s <= last; ++s)
        if (ofCoupling(plan, teacher->Plan[s], unit))
            ++perDay[plan.SlotTag[s]];
    int days = 0;
    for (std::size_t d = 1; d <= std::min<std::size_t>(plan.TageZahl, kMaxTage); ++d)
        days += d != skipDay && perDay[d] > 1;
    return days;
}

bool isDayPlaced(const tdaten2& plan, std::size_t unit, int day)
{
    return day >= 1 && day <= static_cast<int>(plan.TageZahl) && IsUnitPlacedOnDay(plan, unit, static_cast<std::size_t>(day));
}

// --- conditions between units ---

struct ConditionMembers {
    std::array<std::size_t, 64> units{};
    int count = 0;
    int own = 0; // position (1-based) of the unit's own coupling, 0 when it is not listed
};

bool placedAtSlot(const tdaten2& plan, std::size_t unit, std::size_t slot)
{
    return slot != 0 && ofCoupling(plan, slots::teacherEntryValue(plan, plan.unit(unit)->Lehrer, slot), unit);
}

bool canPlaceMember(const tdaten2& plan, TSetzTestFlags tests, std::size_t member, std::size_t unit, std::size_t slot,
                    std::size_t ownSlot, const ProgramSettings& settings)
{
    if (slot == 0)
        return false;
    if (slots::sameCoupling(plan, member, unit))
        return slot == ownSlot;
    return placedAtSlot(plan, member, slot) ||
           CanPlaceUnitAtSlot(plan, tests & ~SetzTest::Bedingungen, static_cast<std::int32_t>(member),
                              static_cast<std::uint8_t>(slot), settings);
}

// Can the members take distinct periods of `periods` (one each), the own coupling at ownSlot?
bool assignMembers(const tdaten2& plan, TSetzTestFlags tests, const ConditionMembers& m, std::size_t unit,
                   std::size_t ownSlot, const std::size_t* periodSlots, int periodCount, int next, std::uint32_t used,
                   const ProgramSettings& settings)
{
    if (next > m.count)
        return true;
    const std::size_t member = m.units[static_cast<std::size_t>(next)];
    for (int i = 0; i < periodCount; ++i) {
        if (used & (1u << i))
            continue;
        if (!canPlaceMember(plan, tests, member, unit, periodSlots[i], ownSlot, settings))
            continue;
        if (assignMembers(plan, tests, m, unit, ownSlot, periodSlots, periodCount, next + 1, used | (1u << i), settings))
            return true;
    }
    return false;
}

void collectConditionMembers(const tdaten2& plan, const TBedingung& c, std::size_t conditionNumber, std::size_t unit,
                             ConditionMembers& m)
{
    auto add = [&](std::size_t member) {
        if (m.count + 1 >= static_cast<int>(m.units.size()))
            return;
        m.units[static_cast<std::size_t>(++m.count)] = member;
        if (m.own == 0 && slots::sameCoupling(plan, member, unit))
            m.own = m.count;
    };
    if (c.Art == 2 || c.Art == 3) {
        for (std::size_t i = 1; i <= 3; ++i)
            add(c.Einheiten[i]);
        while (m.count > 0 && m.units[static_cast<std::size_t>(m.count)] == 0)
            --m.count;
        return;
    }
    // The lead units of the group: one unit per coupling.
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u) {
        const TEinheit* e = plan.unit(u);
        if (!e || e->Bedingung != conditionNumber)
            continue;
        bool seen = false;
        for (int i = 1; i <= m.count && !seen; ++i)
            seen = slots::sameCoupling(plan, m.units[static_cast<std::size_t>(i)], u);
        if (!seen)
            add(u);
    }
}

} // namespace

bool CheckConsecutiveDays(const tdaten2& plan, std::size_t unit, std::size_t day)
{
    const TEinheit* e = plan.unit(unit);
    if (!e || e->Verplant == 0 || e->Folgetage == 0)
        return true;
    const int L = blockSizeOf(plan, unit);
    int n = e->Wochenstunden / L;
    if (e->MinDoppelstunden > 0 && L == 1)
        n = std::max(1, n - e->MinDoppelstunden);
    const int days = plan.TageZahl;
    const int d = static_cast<int>(day);
    if (n == 2) {
        const int after = d >= days ? 1 : d + 1;
        const int before = d <= 1 ? days : d - 1;
        return !isDayPlaced(plan, unit, after) && !isDayPlaced(plan, unit, before);
    }
    if (n == 3) {
        if (d + 2 <= days && isDayPlaced(plan, unit, d + 1) && isDayPlaced(plan, unit, d + 2))
            return false;
        if (d > 2 && isDayPlaced(plan, unit, d - 1) && isDayPlaced(plan, unit, d - 2))
            return false;
        if (d > 1 && d < days && isDayPlaced(plan, unit, d - 1) && isDayPlaced(plan, unit, d + 1))
            return false;
    }
    return true;
}

TSetzProbleme TestUnitDayRules(const tdaten2& plan, bool stopAtFirst, TSetzTestFlags tests, std::size_t unit,
                               std::size_t slot, const ProgramSettings& settings)
{
    const TEinheit* e = plan.unit(unit);
    if (!e || !plan.isValidSlot(slot))
        return 0;
    const std::size_t d = plan.SlotTag[slot];
    const int p = plan.SlotStunde[slot];
    const int L = nextBlockOf(plan, unit, settings);
    TSetzProbleme result = 0;

    if ((tests & SetzTest::ZuwenigDoppel) && e->MinDoppelstunden > 0) {
        const int b = CountDaysWithSeveralHours(plan, d, unit);
        // Besides the last chance (the open hours just make the missing doubles), any lesson
        // after which the open hours can no longer make them is too few doubles.
        if ((b < e->MinDoppelstunden && e->Wochenstunden - e->Verplant == e->MinDoppelstunden - b &&
             !IsUnitPlacedNextTo(plan, slot, unit)) ||
            !canStillReachMinimumDoubles(plan, unit, d, L)) {
            result |= SetzTest::ZuwenigDoppel;
            if (stopAtFirst)
                return result;
        }
    }
    constexpr TSetzTestFlags kPlacedDayTests = SetzTest::StundenProTag | SetzTest::DoppelVormittagsende |
                                               SetzTest::ZuvieleDoppel | SetzTest::GetrennteDoppel |
                                               SetzTest::DoppelUeberPause | SetzTest::Ausschlussfaecher;
    if (!(tests & kPlacedDayTests))
        return result;
    const int morningEnd = plan.Tage[d].Vormittagsende;
    int severalDays = -1; // other days with several hours, counted when first needed
    int j = 0;
    for (int i = 1; i <= periodsPerDay(plan); ++i) {
        const std::size_t t = slotOf(plan, d, i);
        if (t == 0)
            continue;
        TSetzProbleme found = 0;
        if (ofCoupling(plan, slots::classEntryValue(plan, e->Klasse, t), unit)) {
            ++j;
            if ((tests & SetzTest::StundenProTag) && j >= e->MaxProTag - L + 1)
                found |= SetzTest::StundenProTag;
            if ((tests & SetzTest::DoppelVormittagsende) && e->MaxProTag <= 2 &&
                ((i == morningEnd && p == morningEnd - 1) || (i == morningEnd - 1 && p == morningEnd)) &&
                !HasNoConcentrationDemand(plan, unit))
                found |= SetzTest::DoppelVormittagsende;
            if (tests & SetzTest::ZuvieleDoppel) {
                if (e->MaxDoppelstunden != 0 && severalDays < 0)
                    severalDays = countOtherDaysWithSeveralHours(plan, unit, d);
                if (e->MaxDoppelstunden == 0 || severalDays >= e->MaxDoppelstunden)
                    found |= SetzTest::ZuvieleDoppel;
            }
            if ((tests & SetzTest::GetrennteDoppel) && !(e->Setzflags & kSeparatedAllowed) && e->MaxProTag <= 2 &&
                std::abs(i - p) != 1)
                found |= SetzTest::GetrennteDoppel;
            if ((tests & SetzTest::DoppelUeberPause) && e->MaxProTag <= 2 && (e->Setzflags & kNoDoubleOverBreak) &&
                HasBreakBetween(plan, d, i, p, 0, static_cast<int>(unit)))
                found |= SetzTest::DoppelUeberPause;
        } else if ((tests & SetzTest::Ausschlussfaecher) && HasSubjectCollisionAtSlot(plan, unit, t)) {
            // (The collision needs a lesson of a ring class at the slot, so it implies that test.)
            found |= SetzTest::Ausschlussfaecher;
        }
        result |= found;
        if (found && stopAtFirst)
            return result;
    }
    return result;
}

namespace {

// What one run of the slot test has found so far, and where it notes the involved classes,
// teachers and pupils (nowhere for a yes-or-no question).
struct SlotTestRun {
    const tdaten2& plan;
    TSetzTestFlags tests;
    bool stopAtFirst;
    TProblemFeld* sets;
    TSetzProbleme result = 0;

    // Adds the bits; true when the test ends here.
    bool found(TSetzProbleme bits)
    {
        result |= bits;
        return stopAtFirst;
    }
    void note(TAuswahlMenge TProblemFeld::*set, std::size_t member) const
    {
        if (sets)
            IncludeSetMember(member, sets->*set);
    }
};

// The tests of the ring's unit `vn` at the slot `t`, one period of the block of L periods that
// starts at (d, p): its class and teacher free there, the teacher's fixed free days and, once per
// block (testLocation), the teacher's changes between buildings. True when the test ends here.
bool ringUnitEndsSlotTest(SlotTestRun& run, std::size_t vn, const TEinheit& v, std::size_t t, std::size_t d, int p,
                          int L, TSetzProbleme formBit, bool testLocation, const ProgramSettings& settings)
{
    const tdaten2& plan = run.plan;
    const TSetzTestFlags tests = run.tests;
    const tkla2* k = plan.schoolClass(v.Klasse);
    const int ce = slots::classEntryValue(plan, v.Klasse, t);
    if (ce == kEintragBlockiert) {
        run.note(&TProblemFeld::Klassen, v.Klasse);
        if (run.found(SetzTest::Klassen | formBit))
            return true;
    }
    if ((tests & SetzTest::Klassen) && ce != 0) {
        bool busy = ce < 0;
        if (ce > 0) {
            const bool lessonCounts = (tests & SetzTest::PseudoBelegt) || !IsPseudoUnit(plan, static_cast<std::size_t>(ce));
            busy = lessonCounts && !IsPseudoUnit(plan, vn) && !(k && (k->Klassenflags & ClassFlag::Pseudo));
        }
        if (busy) {
            run.note(&TProblemFeld::Klassen, v.Klasse);
            if (run.found(SetzTest::Klassen))
                return true;
        }
    }
    if ((tests & SetzTest::FreieTage) && plan.teacher(v.Lehrer) &&
        (plan.teacher(v.Lehrer)->FesteFreieTage >> (d - 1) & 1u) && run.found(SetzTest::FreieTage))
        return true;
    if (tests & SetzTest::Lehrer) {
        // A real-time overlap with another of the teacher's lessons makes the teacher as
        // busy as a lesson at the slot itself.
        const int state = GetTeacherSlotState(plan, v.Lehrer, static_cast<int>(vn), t);
        if (state != 0) {
            run.note(&TProblemFeld::Lehrer, v.Lehrer);
            TSetzProbleme bits = SetzTest::Lehrer | formBit;
            if (state & 2)
                bits |= SetzProblem::Echtzeit;
            if (run.found(bits))
                return true;
        }
    }
    return tests != 0 && testLocation && !CheckTeacherLocationChanges(plan, v.Lehrer, vn, d, p, L, settings) &&
           run.found(SetzProblem::Lage);
}

// The slot test; without sets (a yes-or-no question) the involved classes, teachers and pupils
// are not collected, which spares the grids clearing four sets per call.
TSetzProbleme testUnitAtSlot(const tdaten2& plan, bool stopAtFirst, TSetzTestFlags tests, std::int32_t unit,
                             std::uint8_t slot, TDynIntArr2& entries, TProblemFeld* sets, bool replacingClassEntry,
                             const ProgramSettings& settings)
{
    entries.clear();
    if (unit < 1 || slot == 0 || !plan.unit(static_cast<std::size_t>(unit)) || !plan.isValidSlot(slot))
        return kInvalidSlotTest;
    const std::size_t u = static_cast<std::size_t>(unit);
    const TEinheit& e = *plan.unit(u);
    const std::size_t d = plan.SlotTag[slot];
    const int p = plan.SlotStunde[slot];
    const int L = nextBlockOf(plan, u, settings);
    SlotTestRun run{plan, tests, stopAtFirst, sets};

    if ((tests & SetzTest::Wochenstunden) && e.Verplant >= e.Wochenstunden && run.found(SetzTest::Wochenstunden))
        return run.result;
    if ((tests & SetzTest::EinTag) && (e.Zeitvorgabe & kTimeOneDay) && e.Verplant >= 1 &&
        !IsUnitPlacedOnDay(plan, u, d) && run.found(SetzTest::EinTag))
        return run.result;
    if ((e.Folgetage == 3 || (e.Folgetage != 0 && (tests & SetzTest::Folgetage))) && !CheckConsecutiveDays(plan, u, d) &&
        run.found(SetzTest::Folgetage))
        return run.result;

    const LessonFormResult forms = testLessonForms(plan, u, slot, d, p, L);
    const TSetzProbleme formBit = forms.doubleDemanded ? SetzProblem::EinzelDoppel : 0;
    if (forms.violated && run.found(SetzProblem::EinzelDoppel))
        return run.result;

    const int morningEnd = plan.Tage[d].Vormittagsende;
    bool blockBroken = morningEnd >= p && morningEnd <= p + L - 2;
    for (int i = p; i < p + L && !blockBroken; ++i)
        blockBroken = slotOf(plan, d, i) == 0;
    if (blockBroken && run.found(SetzTest::Block))
        return run.result;

    bool locationTested = false;
    for (int i = p; i < p + L; ++i) {
        const std::size_t t = slotOf(plan, d, i);
        if (t == 0)
            continue;
        if ((tests & SetzTest::Zeitvorgabe) && !IsSlotAllowedByTimeSetting(plan, u, t) &&
            run.found(SetzTest::Zeitvorgabe))
            return run.result;
        if ((tests & SetzTest::DoppelUeberPause) && L == 2 && (e.Setzflags & kNoDoubleOverBreak) &&
            HasBreakBetween(plan, d, i, p, 0, unit) && run.found(SetzTest::DoppelUeberPause))
            return run.result;
        bool stop = false;
        slots::forEachRingUnit(plan, u, [&](std::size_t vn, const TEinheit& v) {
            stop = ringUnitEndsSlotTest(run, vn, v, t, d, p, L, formBit, !locationTested, settings);
            return !stop;
        });
        locationTested = true;
        if (stop)
            return run.result;
    }

    if ((tests & SetzTest::Raeume) && HasCouplingRoomRequirement(plan, u, 255, settings)) {
        TSetzProbleme roomProblems = 0;
        const TSetzProbleme rooms = CollectPlacementProblems(plan, 12, slot, roomProblems, entries, u, settings);
        if (rooms != 0 && run.found(SetzTest::Raeume | rooms))
            return run.result;
    }

    if (const TSetzProbleme dayRules = TestUnitDayRules(plan, stopAtFirst, tests, u, slot, settings);
        dayRules != 0 && run.found(dayRules))
        return run.result;

    if (settings.Schuelerkoll) {
        TAuswahlMenge coupling;
        CollectCouplingPupils(plan, u, coupling);
        if (!IsSetEmpty(coupling)) {
            const tkla2* k = plan.schoolClass(e.Klasse);
            const bool courseClass = k && (k->Klassenflags & (ClassFlag::CourseLevel | ClassFlag::Pseudo));
            for (int i = p; i < p + L; ++i) {
                const std::size_t t = slotOf(plan, d, i);
                if (t == 0)
                    continue;
                std::size_t leftOut = u;
                std::uint16_t grade = 0;
                if (courseClass) {
                    grade = k->Jahrgangsstufe;
                    if (const int own = slots::classEntryValue(plan, e.Klasse, t); replacingClassEntry && own > 0)
                        leftOut = static_cast<std::size_t>(own);
                }
                TAuswahlMenge busy;
                CollectPupilsBusyAtSlot(plan, t, busy, grade, leftOut);
                IntersectSets(busy, coupling, busy);
                if (!IsSetEmpty(busy)) {
                    if (sets)
                        UniteSets(sets->Schueler, busy, sets->Schueler);
                    if (run.found(SetzProblem::Schueler))
                        return run.result;
                }
            }
        }
    }

    if ((tests & SetzTest::Bedingungen) && !CheckUnitConditionAtSlot(plan, tests, unit, 3, slot, settings))
        run.result |= SetzTest::Bedingungen;
    return run.result;
}

} // namespace

TSetzProbleme TestUnitAtSlot(const tdaten2& plan, bool stopAtFirst, TSetzTestFlags tests, std::int32_t unit,
                             std::uint8_t slot, TProblemFeld& feld, bool replacingClassEntry,
                             const ProgramSettings& settings)
{
    ClearSet(feld.Klassen);
    ClearSet(feld.Lehrer);
    ClearSet(feld.Weitere);
    ClearSet(feld.Schueler);
    return testUnitAtSlot(plan, stopAtFirst, tests, unit, slot, feld.Eintraege, &feld, replacingClassEntry, settings);
}

std::int64_t SlotTestProblems(const tdaten2& plan, int complete, std::uint32_t tests, int unit, int slot,
                              const ProgramSettings& settings)
{
    if (slot < 0 || slot > 255)
        return -1;
    TProblemFeld feld;
    return static_cast<std::int64_t>(TestUnitAtSlot(plan, complete == 0, tests, unit, static_cast<std::uint8_t>(slot), feld, false,
                                                     settings));
}

bool CanPlaceUnitAtSlot(const tdaten2& plan, TSetzTestFlags tests, std::int32_t unit, std::uint8_t slot,
                        const ProgramSettings& settings)
{
    // One list of room entries per depth: the condition test calls back into the slot test for
    // the other members.
    thread_local std::array<TDynIntArr2, 4> entries;
    thread_local int depth = 0;
    if (depth >= static_cast<int>(entries.size())) {
        TDynIntArr2 own;
        return testUnitAtSlot(plan, true, tests, unit, slot, own, nullptr, false, settings) == 0;
    }
    ++depth;
    const bool ok = testUnitAtSlot(plan, true, tests, unit, slot, entries[static_cast<std::size_t>(depth - 1)], nullptr,
                                   false, settings) == 0;
    --depth;
    return ok;
}

bool CheckUnitConditionAtSlot(const tdaten2& plan, TSetzTestFlags tests, std::int32_t unit, int minimumWeight,
                              std::uint8_t slot, const ProgramSettings& settings)
{
    const TEinheit* e = unit > 0 ? plan.unit(static_cast<std::size_t>(unit)) : nullptr;
    const TBedingung* c = e ? plan.condition(e->Bedingung) : nullptr;
    if (!c || std::abs(c->Gewicht) < minimumWeight || !plan.isValidSlot(slot))
        return true;
    const std::size_t u = static_cast<std::size_t>(unit);
    const std::size_t d = plan.SlotTag[slot];
    const int p = plan.SlotStunde[slot];
    ConditionMembers m;
    collectConditionMembers(plan, *c, e->Bedingung, u, m);

    switch (c->Art) {
    case 2: {
        if (m.own == 0) {
            ShowWarning("Programmfehler VBEDING1");
            return false;
        }
        for (int i = 1; i <= m.count; ++i) {
            const std::size_t member = m.units[static_cast<std::size_t>(i)];
            if (member == 0) {
                ShowWarning("Programmfehler VBEDING2");
                return false;
            }
            const std::size_t t = slotOf(plan, d, p + i - m.own);
            if (!canPlaceMember(plan, tests, member, u, t, slot, settings))
                return false;
        }
        return true;
    }
    case 3:
    case 4: {
        if (m.count == 0)
            return true;
        if (m.own == 0) {
            // The unit's own coupling is not listed: it takes its slot beside the members.
            m.units[static_cast<std::size_t>(++m.count)] = u;
            m.own = m.count;
        }
        std::array<std::size_t, kMaxStunden> periodSlots{};
        if (c->Art == 4) {
            int n = 0;
            for (int i = 1; i <= periodsPerDay(plan); ++i)
                if (const std::size_t t = slotOf(plan, d, i))
                    periodSlots[static_cast<std::size_t>(n++)] = t;
            return n <= 32 && assignMembers(plan, tests, m, u, slot, periodSlots.data(), n, 1, 0, settings);
        }
        // The run of consecutive periods with a slot around p, at most the group size either side.
        int first = p;
        while (first > 1 && first > p - m.count && slotOf(plan, d, first - 1) != 0)
            --first;
        int last = p;
        while (last < p + m.count && slotOf(plan, d, last + 1) != 0)
            ++last;
        for (int start = std::max(first, p - m.count + 1); start <= p && start + m.count - 1 <= last; ++start) {
            for (int i = 0; i < m.count; ++i)
                periodSlots[static_cast<std::size_t>(i)] = slotOf(plan, d, start + i);
            if (assignMembers(plan, tests, m, u, slot, periodSlots.data(), m.count, 1, 0, settings))
                return true;
        }
        return false;
    }
    case 5:
    case 7:
    case 8: {
        for (int i = 1; i <= m.count; ++i) {
            const std::size_t member = m.units[static_cast<std::size_t>(i)];
            if (member == 0 || slots::sameCoupling(plan, member, u))
                continue;
            if (c->Art == 5 && placedAtSlot(plan, member, slot))
                return false;
            if (c->Art == 7 && IsUnitPlacedOnDay(plan, member, d))
                return false;
            if (c->Art == 8 && m.count == 2 &&
                (isDayPlaced(plan, member, static_cast<int>(d) - 1) || isDayPlaced(plan, member, static_cast<int>(d) + 1)))
                return false;
        }
        return true;
    }
    default:
        return true;
    }
}

} // namespace korva
