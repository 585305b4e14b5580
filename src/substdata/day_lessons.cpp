/*
 * Answers questions about one day record or permanent plan: which lesson a teacher or class has in
 * a slot, whether an absence entry takes a class or teacher away, and how dates, periods and slot
 * references are read and written as text. Lesson lookups start from the timetable's plan entry
 * and walk its coupling ring until a unit matches and runs in the day's phases. Entries are
 * numbered from 1 to EintragZahl, and 0 stands for no unit, teacher or class. For a permanent plan
 * the class and teacher absence checks compare date ranges, for a day they test period masks.
 * Nothing is kept between calls; results leave as return values or through reference parameters.
 */
#include "substdata/day_lessons.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/basic_helpers.h"
#include "plandata/plan_entries.h"
#include "plandata/predicates.h"
#include "plandata/settings_helpers.h"
#include "plandata/tdaten2.h"
#include "substdata/day_numbers.h"
#include "substdata/day_records.h"
#include "substdata/subst_context.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace korva {
namespace {

// Class flag: absence entries that name a teacher do not make such a class absent, and
// FindSubstituteOwnLesson finds no lesson for it.
constexpr std::uint16_t kClassFlagNoTeacherAbsence = 0x8000;

// Perioden 0 means the unit is not tied to a phase. Otherwise one common bit is enough: Perioden
// 0b011 fits phases 0b010 but not 0b100.
bool fitsPhases(const TEinheit& unit, std::uint16_t phases)
{
    return unit.Perioden == 0 || (unit.Perioden & phases) != 0;
}

// The bound keeps slot numbers taken from file or entry data inside the table; a slot above
// kMaxSlots gives period 0.
std::size_t periodOfSlot(const tdaten2& plan, std::size_t slot)
{
    return slot <= kMaxSlots ? plan.SlotStunde[slot] : 0;
}
std::size_t dayOfSlot(const tdaten2& plan, std::size_t slot) { return slot <= kMaxSlots ? plan.SlotTag[slot] : 0; }

// Gives 0 for an unknown class or a slot beyond its plan, which callers treat like a free slot.
int classPlanEntry(const tdaten2& plan, std::size_t klasse, std::size_t slot)
{
    const tkla2* c = plan.schoolClass(klasse);
    if (!c || slot >= c->Plan.size())
        return 0;
    return c->Plan[slot];
}

// Searches the ring of a plan entry for the first unit that matches and fits the day's phases.
template <class Match> int lessonInRing(const SubstContext& ctx, const TTagesplan& day, int entry, Match match)
{
    // A permanent plan is not filtered by phase, and an entry of 0 or below names no unit, so both
    // pass through unchanged.
    if (IsPermanentPlan(ctx, day) || entry <= 0 || !day.Plan)
        return entry;
    const tdaten2& plan = *day.Plan;
    const TEinheit* first = plan.unit(static_cast<std::size_t>(entry));
    // When the entry's own unit runs in all phases it is returned at once, without asking `match`;
    // the ring is searched only for phase-bound lessons.
    if (!first || first->Perioden == 0)
        return entry;
    int found = 0;
    ForEachRingUnit(plan, static_cast<std::size_t>(entry), [&](std::size_t u) {
        const TEinheit& unit = *plan.unit(u);
        if (match(unit) && fitsPhases(unit, day.Phasen)) {
            found = static_cast<int>(u);
            return false;
        }
        return true;
    });
    // Still 0 when no matching unit of the ring runs in the day's phases: the timetable has an
    // entry here, but the lesson does not take place on this day.
    return found;
}

// Whether an absence entry makes the class absent in the slot. `ignoredModes` holds bit m for
// every class-absence mode m that does not count.
bool classAbsence(const SubstContext& ctx, const TTagesplan& day, std::size_t klasse, std::size_t slot, std::int32_t to,
                  std::int32_t from, bool ignoreKind7, unsigned ignoredModes)
{
    if (!day.Plan)
        return false;
    const tdaten2& plan = *day.Plan;
    const tkla2* c = plan.schoolClass(klasse);
    const bool noTeacherAbsences = c && (c->Klassenflags & kClassFlagNoTeacherAbsence);
    const bool permanent = IsPermanentPlan(ctx, day);
    for (std::size_t i = 1; i <= day.EintragZahl; ++i) {
        const TVertretungseintrag& a = day.Eintraege[i];
        if (!a.isAbsence() || a.has(EntryFlag::NoClassAbsence) || a.has(EntryFlag::Excluded))
            continue;
        // A whole-school absence counts for each class, whatever its own Klasse field holds.
        if (a.Klasse != klasse && !a.has(EntryFlag::WholeSchool))
            continue;
        if (ignoreKind7 && a.kind() == EntryKind::Schulaufgabe)
            continue;
        // The test against 8 keeps the shift within the mask's range of modes, so a mode of 8 or
        // more cannot be ignored. With 0b1100, modes 2 and 3 are skipped.
        const unsigned mode = a.classAbsenceMode();
        if (mode < 8 && (ignoredModes >> mode & 1u))
            continue;
        if (noTeacherAbsences && a.Lehrer != 0)
            continue;
        // In a permanent plan the absence must have exactly the same date range; an overlap is not
        // enough. On a day `from` and `to` play no part, and only the period of `slot` is used,
        // with the weekday taken from the record.
        const bool covers = permanent ? (a.VonDatum == from && a.BisDatum == to)
                                      : IsMaskedPeriodOnDay(day, periodOfSlot(plan, slot), a.Stundenmaske);
        if (covers)
            return true;
    }
    return false;
}

} // namespace

// --- lookups ---

bool IsTeacherClassInCoupling(const tdaten2& plan, std::size_t klasse, std::size_t teacher, std::size_t unit)
{
    return FindCouplingUnit(plan, klasse, teacher, unit) != 0;
}

// Class and teacher must match in the same unit; a ring where one unit has the class and another
// the teacher gives 0. The first match in ring order wins.
std::size_t FindCouplingUnit(const tdaten2& plan, std::size_t klasse, std::size_t teacher, std::size_t unit)
{
    std::size_t found = 0;
    ForEachRingUnit(plan, unit, [&](std::size_t u) {
        const TEinheit& e = *plan.unit(u);
        if (e.Klasse == klasse && e.Lehrer == teacher) {
            found = u;
            return false;
        }
        return true;
    });
    return found;
}

// A set bit is not enough: the timetable must also have a slot for this period on the record's
// weekday, so a full mask still excludes periods the day lacks. The test against 32 must come
// first, since a shift by 32 or more is undefined.
bool IsMaskedPeriodOnDay(const TTagesplan& day, std::size_t period, std::uint32_t mask)
{
    return period < 32 && (mask >> period & 1u) != 0 && day.Plan && day.Plan->slotAt(day.Wochentag, period) != 0;
}

// The plan entry stands for the whole ring, so on a day the unit returned may be another one of
// the same teacher that runs in the current phase.
int FindTeacherLessonInSlot(const SubstContext& ctx, const TTagesplan& day, std::size_t teacher, std::size_t slot)
{
    if (!day.Plan)
        return 0;
    const int entry = GetTeacherUnitAt(*day.Plan, teacher, slot);
    return lessonInRing(ctx, day, entry, [&](const TEinheit& u) { return u.Lehrer == teacher; });
}

int FindClassLessonInSlot(const SubstContext& ctx, const TTagesplan& day, std::size_t klasse, std::size_t slot)
{
    if (!day.Plan)
        return 0;
    const int entry = classPlanEntry(*day.Plan, klasse, slot);
    return lessonInRing(ctx, day, entry, [&](const TEinheit& u) { return u.Klasse == klasse; });
}

bool IsUnitInActivePhase(const TTagesplan& day, std::size_t unit)
{
    const TEinheit* u = day.Plan ? day.Plan->unit(unit) : nullptr;
    return u && fitsPhases(*u, day.Phasen);
}

// Bit 0 gives 'A' and bit 15 gives 'P', so Phasen 0b101 becomes "AC". The text is empty unless the
// context is a substitution planner.
std::string GetActivePhaseLetters(const SubstContext& ctx, const TTagesplan& day)
{
    std::string letters;
    if (!ctx.isSubstitutionPlanner())
        return letters;
    for (int k = 0; k < 16; ++k)
        if (day.Phasen >> k & 1u)
            letters += static_cast<char>('A' + k);
    return letters;
}

// Finds the timetable unit that a substitution entry replaces, looked up through the absent
// teacher and the slot. It gives 0 for entries that stand for no lesson.
std::size_t FindEntryLessonUnit(const SubstContext& ctx, const TTagesplan& day, std::size_t index)
{
    if (!day.Plan || index < 1 || index > day.EintragZahl)
        return 0;
    const tdaten2& plan = *day.Plan;
    const TVertretungseintrag& e = day.Eintraege[index];
    if (e.Flags & (EntryFlag::Absence | EntryFlag::WholeSchool | EntryFlag::Supervision | EntryFlag::Excluded))
        return 0;
    if (e.Slot == 0 || e.Lehrer == 0)
        return 0;
    const int entry = GetTeacherUnitAt(plan, e.Lehrer, e.Slot);
    if (entry <= 0)
        return 0;
    std::size_t found = 0;
    ForEachRingUnit(plan, static_cast<std::size_t>(entry), [&](std::size_t u) {
        const TEinheit& unit = *plan.unit(u);
        if (unit.Lehrer != e.Lehrer || !fitsPhases(unit, day.Phasen))
            return true;
        // With a class in the entry only that class fits. Without one, the first class still
        // present is taken, so a coupling whose first class is away yields the unit of a later
        // class.
        const bool classFits = e.Klasse != 0
                                   ? unit.Klasse == e.Klasse
                                   : !IsClassAbsentInSlot(ctx, day, unit.Klasse, e.Slot, e.BisDatum, e.VonDatum);
        if (classFits) {
            found = u;
            return false;
        }
        return true;
    });
    return found;
}

// Looks for a lesson that the substitute gives to the same class in the same subject. Absences,
// supervisions, special hours and exams are left out before the timetable is asked.
std::size_t FindSubstituteOwnLesson(const TTagesplan& day, std::size_t index)
{
    if (!day.Plan || index < 1 || index > day.EintragZahl)
        return 0;
    const TVertretungseintrag& e = day.Eintraege[index];
    if (e.Vertreter == 0 ||
        (e.Flags & (EntryFlag::Absence | EntryFlag::Supervision | EntryFlag::SpecialHour | EntryFlag::Exam)))
        return 0;
    const tkla2* c = day.Plan->schoolClass(e.Klasse);
    if (c && (c->Klassenflags & kClassFlagNoTeacherAbsence))
        return 0;
    return FindNextLessonUnit(*day.Plan, e.Vertreter, e.Klasse, e.Fach, 1);
}

bool ArePairsEqual(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) { return a == c && b == d; }
// Both ranges include their end days, so 1 to 5 and 5 to 9 are not disjoint, while 1 to 5 and 6 to
// 9 are. Each pair must be given in ascending order.
bool AreRangesDisjoint(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) { return b < c || d < a; }

// The end date comes before the start date in the parameters, here and in the two functions below;
// swapping them breaks the exact range comparison for permanent plans. Absence modes 2 and 3 do
// not count.
bool IsClassAbsentInSlot(const SubstContext& ctx, const TTagesplan& day, std::size_t klasse, std::size_t slot,
                         std::int32_t to, std::int32_t from)
{
    return classAbsence(ctx, day, klasse, slot, to, from, false, 0b1100);
}

// Leaves out absences of kind Schulaufgabe as well, so a class that is away only for one of these
// still counts as taking part in its lesson.
bool IsClassAbsentInSlotExceptKind7(const SubstContext& ctx, const TTagesplan& day, std::size_t klasse,
                                    std::size_t slot, std::int32_t to, std::int32_t from)
{
    return classAbsence(ctx, day, klasse, slot, to, from, true, 0b1100);
}

// Not simply the opposite of IsClassAbsentInSlot: mode 2 counts as absence here and only mode 3 is
// ignored, while Schulaufgabe entries are skipped. A class with a mode 2 absence is therefore
// neither absent there nor present here.
bool IsClassPresentInSlot(const SubstContext& ctx, const TTagesplan& day, std::size_t klasse, std::size_t slot,
                          std::int32_t to, std::int32_t from)
{
    return !classAbsence(ctx, day, klasse, slot, to, from, true, 0b1000);
}

// Gathers the classes that the unit's teacher has in this lesson, from one unit or the whole ring.
// Slot 0 switches off the phase and absence filters and gives the full timetable list. The list is
// emptied first, so an unknown unit leaves it empty.
void CollectLessonClasses(const SubstContext& ctx, const TTagesplan& day, std::size_t unit, TKlassenliste& list,
                          bool onlyThisUnit, std::int32_t to, std::int32_t from, std::size_t slot)
{
    list = TKlassenliste{};
    if (!day.Plan || !day.Plan->unit(unit))
        return;
    const tdaten2& plan = *day.Plan;
    const std::size_t teacher = plan.unit(unit)->Lehrer;
    const bool permanent = IsPermanentPlan(ctx, day);
    // Absences of a day record say nothing about a slot on another weekday, so they are applied
    // only when the slot lies on the record's own day.
    const bool slotOnDay = slot != 0 && (permanent || dayOfSlot(plan, slot) == day.Wochentag);
    auto listed = [&](std::size_t klasse) {
        return std::find(list.Klassen.begin() + 1, list.Klassen.begin() + 1 + list.Anzahl, klasse) !=
               list.Klassen.begin() + 1 + list.Anzahl;
    };
    auto contribute = [&](std::size_t u) {
        const TEinheit& e = *plan.unit(u);
        if (e.Lehrer != teacher)
            return;
        if (slot != 0 && !fitsPhases(e, day.Phasen))
            return;
        // Classes fill indices 1 to Anzahl, so the limit is checked before the increment. A class
        // already listed is left as it is, and the pupil list of its second unit is not merged.
        if (listed(e.Klasse) || list.Anzahl >= kMaxKlassen)
            return;
        if (slotOnDay && IsClassAbsentInSlotExceptKind7(ctx, day, e.Klasse, slot, to, from))
            return;
        list.Klassen[++list.Anzahl] = e.Klasse;
        if (const TPersonenliste* pupils = plan.personList(e.Schuelerliste)) {
            UniteSets(list.Gruppenmenge, pupils->Menge, list.Gruppenmenge);
            list.Schuelergruppen = 1;
        }
    };
    if (onlyThisUnit)
        contribute(unit);
    else
        ForEachRingUnit(plan, unit, contribute);
    // Needs the finished list, so it cannot be merged into the first pass. It walks the whole ring
    // even with `onlyThisUnit`: when another teacher has a listed class in the same coupling, that
    // class is split and the lesson does not hold whole classes.
    ForEachRingUnit(plan, unit, [&](std::size_t u) {
        const TEinheit& e = *plan.unit(u);
        if ((e.Lehrer == teacher && IsPseudoUnit(plan, u)) ||
            (e.Lehrer != teacher && !(e.Flags & 0x100) && listed(e.Klasse)))
            list.GanzeKlassen = 0;
    });
}

bool IsEntryCoveredByAbsence(const SubstContext& ctx, const TTagesplan& day, const TVertretungseintrag& absence,
                             const TVertretungseintrag& entry)
{
    // Periods do not apply to a permanent plan; the caller has to compare the date ranges itself,
    // as IsTeacherAvailableForEntry does.
    if (IsPermanentPlan(ctx, day))
        return true;
    if (!day.Plan)
        return false;
    const tdaten2& plan = *day.Plan;
    // The low byte holds the slot number; the high byte can carry a day offset.
    const std::size_t slot = entry.Slot & 0xFF;
    if (dayOfSlot(plan, slot) != day.Wochentag)
        return false;
    const std::uint32_t mask = absence.Stundenmaske;
    // A full mask means the whole day, so break duties at its edges are covered without looking at
    // the break flags.
    if (mask == 0xFFFFFFFFu)
        return true;
    // Refusing period 0 and 32 upwards also makes the neighbour tests below valid at the edges:
    // for period 1, `p - 1` is 0 and simply does not hold.
    auto holds = [&](std::size_t period) { return period >= 1 && period < 32 && (mask >> period & 1u) != 0; };
    if (!entry.has(EntryFlag::Supervision))
        return holds(periodOfSlot(plan, slot));
    // In a supervision entry Klasse is not a class but the number of the duty in Aufsichten, hence
    // the range check.
    if (entry.Klasse < 1 || entry.Klasse > kMaxAufsichten)
        return false;
    const TAufsicht& duty = plan.Aufsichten[entry.Klasse];
    const std::size_t p = periodOfSlot(plan, duty.Slot);
    const bool breakBefore = absence.has(EntryFlag::BreakBeforeExcluded);
    const bool breakAfter = absence.has(EntryFlag::BreakAfterExcluded);
    switch (duty.Lage) {
    case 1: return holds(p);
    // The duty lies in the break between periods p - 1 and p. With p = 3, an absence starting in
    // period 3 covers it unless BreakBeforeExcluded is set, and one ending with period 2 covers it
    // unless BreakAfterExcluded is set. An absence in both periods covers it regardless.
    case 0: {
        const bool now = holds(p), before = holds(p - 1);
        if (now && before)
            return true;
        if (now)
            return !breakBefore;
        if (before)
            return !breakAfter;
        return false;
    }
    // The same rule one break later, between p and p + 1: with p = 3, an absence from period 4 on
    // depends on BreakBeforeExcluded, one ending with period 3 on BreakAfterExcluded.
    case 2: {
        const bool now = holds(p), after = holds(p + 1);
        if (now && after)
            return true;
        if (after)
            return !breakBefore;
        if (now)
            return !breakAfter;
        return false;
    }
    default: return false;
    }
}

bool IsTeacherAvailableForEntry(const SubstContext& ctx, const TTagesplan& day, std::size_t teacher,
                                std::size_t entryIndex)
{
    // The limit is the size of the array, not EintragZahl, so an entry placed behind the counted
    // ones can be tested too. An index outside the array restricts nobody.
    if (entryIndex < 1 || entryIndex >= day.Eintraege.size())
        return true;
    const TVertretungseintrag& entry = day.Eintraege[entryIndex];
    const bool permanent = IsPermanentPlan(ctx, day);
    for (std::size_t i = 1; i <= day.EintragZahl; ++i) {
        const TVertretungseintrag& a = day.Eintraege[i];
        if (!a.isAbsence() || a.has(EntryFlag::Excluded))
            continue;
        // A whole-school absence also takes the teacher away, but only when its Vertreter field is
        // 0.
        if (a.Lehrer != teacher && !(a.has(EntryFlag::WholeSchool) && a.Vertreter == 0))
            continue;
        // Here an overlap of the date ranges is enough, unlike the exact match used for classes.
        // Whole-school absences do not count in a permanent plan.
        const bool covers = permanent ? (!a.has(EntryFlag::WholeSchool) &&
                                         !AreRangesDisjoint(a.VonDatum, a.BisDatum, entry.VonDatum, entry.BisDatum))
                                      : IsEntryCoveredByAbsence(ctx, day, a, entry);
        if (!covers)
            continue;
        if (a.kind() != EntryKind::Schulaufgabe)
            return false;
        // An absence of kind Schulaufgabe leaves the teacher free unless a later entry of that
        // kind has the teacher standing in for themselves in the same slot. Only entries behind
        // the absence are searched, so their order matters.
        for (std::size_t j = i + 1; j <= day.EintragZahl; ++j) {
            const TVertretungseintrag& t = day.Eintraege[j];
            if (t.kind() == EntryKind::Schulaufgabe && !t.isAbsence() && t.Slot == entry.Slot && t.Lehrer == teacher &&
                t.Vertreter == teacher)
                return false;
        }
    }
    return true;
}

// --- date stepping ---

namespace {

// Monday is weekday 1, so with TageZahl 5 a Saturday, weekday 6, is refused.
bool isTimetableWeekday(const tdaten2& plan, std::int32_t date) { return DayOfWeek(date) <= plan.TageZahl; }

} // namespace

// With a five-day timetable a Friday moves over the weekend to Monday. Values up to PlanZahlGrenze
// denote permanent plans, not dates, and stay unchanged.
void NextTimetableWeekday(const SubstContext& ctx, const tdaten2& plan, std::int32_t& date)
{
    if (date <= ctx.PlanZahlGrenze())
        return;
    // A plan without days has no weekday to reach; one day forward keeps callers moving.
    ++date;
    for (int guard = 0; guard < 7 && plan.TageZahl >= 1 && !isTimetableWeekday(plan, date); ++guard)
        ++date;
}

void PreviousTimetableWeekday(const SubstContext& ctx, const tdaten2& plan, std::int32_t& date)
{
    if (date <= ctx.PlanZahlGrenze())
        return;
    --date;
    for (int guard = 0; guard < 7 && plan.TageZahl >= 1 && !isTimetableWeekday(plan, date); ++guard)
        --date;
}

// The high byte of the reference is a signed number of school days and the low byte is ignored:
// 0x0203 moves two days forward, 0xFF03 one day back. At most one of the two loops runs.
void ShiftDateBySchoolDays(const SubstContext& ctx, const tdaten2& plan, std::int32_t& date, std::uint16_t reference)
{
    const int offset = static_cast<std::int8_t>(reference >> 8);
    for (int i = 0; i < offset; ++i)
        NextTimetableWeekday(ctx, plan, date);
    for (int i = 0; i > offset; --i)
        PreviousTimetableWeekday(ctx, plan, date);
}

// The counterpart of ShiftDateBySchoolDays, with the slot byte left 0 for the caller to fill:
// Friday to Monday in a five-day week gives 0x0100, the way back 0xFF00.
std::uint16_t CountSchoolDaysBetween(const SubstContext& ctx, const tdaten2& plan, std::int32_t from, std::int32_t to)
{
    int steps = 0;
    std::int32_t d = from;
    // An offset is one signed byte; further steps could not be stored anyway.
    while (d < to && steps < 127) {
        NextTimetableWeekday(ctx, plan, d);
        ++steps;
    }
    // Also corrects a forward step that went past a target without lessons: from Friday to
    // Saturday the first loop lands on Monday with 1 step, this one returns to Friday, and the
    // result is 0.
    while (d > to && steps > -128) {
        PreviousTimetableWeekday(ctx, plan, d);
        --steps;
    }
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(static_cast<std::int8_t>(steps)) << 8);
}

std::int32_t GetWeekMonday(std::int32_t date) { return date - (DayOfWeek(date) - 1); }

// Accepts day, month and year separated by comma, dot or slash, or one run of digits; missing
// parts come from the working date. The result is -1 for empty text or a date that does not exist.
std::int32_t ParseDateText(const SubstContext& ctx, std::string_view text)
{
    const std::string trimmed = TrimBlanks(text);
    if (trimmed.empty())
        return -1;
    std::vector<std::string> parts(1);
    for (char ch : trimmed) {
        if (ch == ',' || ch == '.' || ch == '/')
            parts.emplace_back();
        else
            parts.back() += ch;
    }
    auto number = [](const std::string& part, int fallback) {
        const std::string t = TrimBlanks(part);
        if (t.empty())
            return fallback;
        // At most nine digits are accepted, which keeps std::stoi within the range of int, so it
        // cannot throw.
        bool digits = t.size() <= 9 && std::all_of(t.begin(), t.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
        return digits ? std::stoi(t) : fallback;
    };
    const auto current = DecodeDayNumber(ctx.Arbeitsdatum).value_or(CivilDate{2000, 1, 1});
    int day = number(parts[0], 0);
    int month = parts.size() > 1 ? number(parts[1], 0) : 0;
    const bool hasYearPart = parts.size() > 2 && !TrimBlanks(parts[2]).empty();
    int year = hasYearPart ? number(parts[2], -1) : -1;
    bool twoDigitYear = hasYearPart && TrimBlanks(parts[2]).size() <= 2 && year >= 0;
    // The size of the number decides how it is split: 5 is a day of the current month, 512 is 5
    // December of the current year, 51224 adds a two-digit year and 5122024 a full one. Numbers
    // between these ranges are refused.
    if (parts.size() == 1) {
        const int n = day;
        if (n < 32) {
            month = current.month;
            year = current.year;
        } else if (n >= 101 && n <= 3112) {
            day = n / 100;
            month = n % 100;
            year = current.year;
        } else if (n >= 10100 && n <= 311299) {
            day = n / 10000;
            month = n / 100 % 100;
            year = n % 100;
            twoDigitYear = true;
        } else if (n >= 1011900) {
            day = n / 1000000;
            month = n / 10000 % 100;
            year = n % 10000;
        } else {
            return -1;
        }
    } else if (year < 0) {
        year = current.year; // missing or unreadable
    }
    // Only a blank month, as in "5.", takes the current one; a month that is present but
    // unreadable stays 0.
    if (month == 0 && parts.size() > 1 && TrimBlanks(parts[1]).empty())
        month = current.month;
    // Puts the year into the hundred years that begin 50 before the working year. For 2000 that is
    // 1950 to 2049: 50 becomes 1950, while 49 first gives 1949 and is moved to 2049.
    if (twoDigitYear) {
        const int low = current.year - 50;
        int candidate = low - ((low % 100 + 100) % 100) + year;
        if (candidate < low)
            candidate += 100;
        year = candidate;
    }
    return EncodeDayNumber(year, month, day).value_or(-1);
}

// --- texts ---

namespace {

std::string periodName(const tdaten2& plan, std::size_t period)
{
    return period <= kMaxStunden ? plan.Stunden[period].Kuerzel.str() : std::string();
}

} // namespace

// Joins neighbouring periods into ranges: with periods named by their numbers, 1, 2, 3 and 5 give
// "1.-3. 5.". A full mask gives empty text unless `always` is set, since it restricts nothing.
std::string FormatPeriodMaskText(const SubstContext& ctx, const TTagesplan& day, std::uint32_t mask, bool always)
{
    if ((!always && mask == 0xFFFFFFFFu) || IsPermanentPlan(ctx, day) || !day.Plan)
        return {};
    const tdaten2& plan = *day.Plan;
    const std::size_t n = std::min<std::size_t>(plan.StundenProTag, 31);
    std::string text;
    std::size_t p = 1;
    while (p <= n) {
        if (!IsMaskedPeriodOnDay(day, p, mask)) {
            ++p;
            continue;
        }
        std::size_t last = p;
        while (last + 1 <= n && IsMaskedPeriodOnDay(day, last + 1, mask))
            ++last;
        text += periodName(plan, p) + ".";
        if (last > p)
            text += "-" + periodName(plan, last) + ". ";
        p = last + 1;
    }
    return text;
}

std::string FormatPeriodList(const SubstContext& ctx, const TTagesplan& day, std::uint32_t mask)
{
    return FormatPeriodMaskText(ctx, day, mask, true);
}

// Reads what FormatPeriodMaskText writes; separators between groups are optional. "1.-3. 5." sets
// bits 1, 2, 3 and 5, which is 0x2E. Empty text is accepted and gives 0.
bool ParsePeriodMaskText(const tdaten2& plan, std::string_view text, std::uint32_t& mask)
{
    std::uint32_t result = 0;
    std::size_t i = 0;
    auto skipBlanks = [&] {
        while (i < text.size() && text[i] == ' ')
            ++i;
    };
    auto skipDot = [&] {
        skipBlanks();
        if (i < text.size() && text[i] == '.')
            ++i;
        skipBlanks();
    };
    // Takes the longest period name that fits at this place; otherwise a name "1" would swallow
    // the start of "10". Without a match the position stays and 0 is returned.
    auto takePeriod = [&]() -> std::size_t {
        std::size_t best = 0, bestLength = 0;
        for (std::size_t p = 1; p <= plan.StundenProTag && p < 32; ++p) {
            const std::string_view name = plan.Stunden[p].Kuerzel.view();
            if (!name.empty() && name.size() > bestLength && text.substr(i, name.size()) == name) {
                best = p;
                bestLength = name.size();
            }
        }
        i += bestLength;
        return best;
    };
    for (;;) {
        skipBlanks();
        if (i >= text.size())
            break;
        std::size_t first = takePeriod();
        if (first == 0)
            return false;
        skipDot();
        std::size_t last = first;
        if (i < text.size() && text[i] == '-') {
            ++i;
            skipBlanks();
            last = takePeriod();
            if (last == 0)
                return false;
            skipDot();
        }
        // "5-3" means the periods from 3 to 5, not none at all.
        if (last < first)
            std::swap(first, last);
        for (std::size_t p = first; p <= last; ++p)
            result |= 1u << p;
        if (i < text.size() && (text[i] == ',' || text[i] == ';'))
            ++i;
    }
    // Assigned only after the whole text was understood, so the caller's mask is untouched when
    // parsing fails.
    mask = result;
    return true;
}

std::string FormatSlotReference(const SubstContext& ctx, const TTagesplan& day, std::uint16_t reference)
{
    if (reference == 0 || !day.Plan)
        return {};
    const tdaten2& plan = *day.Plan;
    const std::size_t slot = reference & 0xFF;
    std::string text;
    // A value of 256 or more has a day offset in the high byte, so the day is named too, as in
    // "Mo(5.12.) 3.St."; negative offsets also land here. Without an offset only the period is
    // written.
    if (reference >= 256) {
        const std::string dayName = plan.Tage[std::min<std::size_t>(dayOfSlot(plan, slot), kMaxTage)].Kuerzel.str();
        if (IsPermanentPlan(ctx, day)) {
            text = (dayName + " ").substr(0, 8);
        } else {
            std::int32_t date = day.Datum;
            ShiftDateBySchoolDays(ctx, plan, date, reference);
            std::string dm;
            if (const auto c = DecodeDayNumber(date))
                dm = std::to_string(c->day) + "." + std::to_string(c->month) + ".";
            text = dayName + "(" + dm + ") ";
        }
    }
    return text + periodName(plan, periodOfSlot(plan, slot)) + ".St.";
}

std::string FormatEntryComment(const SubstContext& ctx, const TTagesplan& day, std::size_t index)
{
    if (index < 1 || index >= day.Eintraege.size())
        return {};
    const TVertretungseintrag& e = day.Eintraege[index];
    const std::string comment = e.Kommentar.str();
    // The numbers passed in are the lengths of the keywords, 11 for "verlegt auf" and 5 for
    // "statt". The stored keyword is replaced by one with the current slot reference, and up to 40
    // characters after it are kept.
    auto rest = [&](std::size_t from) { return comment.size() > from ? comment.substr(from, 40) : std::string(); };
    switch (e.kind()) {
    case EntryKind::VerlegtAuf: return "verlegt auf " + FormatSlotReference(ctx, day, e.VerlegtNach) + rest(11);
    case EntryKind::Statt: return "statt " + FormatSlotReference(ctx, day, e.VerlegtVon) + rest(5);
    default: return comment;
    }
}

std::string FormatLessonClassesText(const SubstContext& ctx, const TTagesplan& day, std::size_t unit, std::size_t slot,
                                    std::int32_t to, std::int32_t from)
{
    if (unit == 0 || !day.Plan || !day.Plan->unit(unit))
        return {};
    const tdaten2& plan = *day.Plan;
    TKlassenliste all, present;
    CollectLessonClasses(ctx, day, unit, all, false, to, from, 0);
    CollectLessonClasses(ctx, day, unit, present, false, to, from, slot);
    // Slot 0 gave all classes and the real slot those taking part. With equal counts nobody is
    // missing, and the usual print name of the unit is used.
    if (all.Anzahl == present.Anzahl)
        return GetUnitClassPrintName(plan, unit);
    std::sort(present.Klassen.begin() + 1, present.Klassen.begin() + 1 + present.Anzahl);
    std::string text;
    for (std::size_t i = 1; i <= present.Anzahl; ++i) {
        const tkla2* c = plan.schoolClass(present.Klassen[i]);
        const std::string name = c ? c->Kuerzel.str() : std::string();
        // Leaves out the beginning a name shares with the text so far: 5a, 5b and 5c become
        // "5abc", and a following 6a shares nothing and is added in full. At most 5 characters are
        // added per class.
        std::size_t shared = 0;
        while (shared < name.size() && shared < text.size() && name[shared] == text[shared])
            ++shared;
        text += name.substr(shared, 5);
    }
    return text;
}

// A number below 1 gives a general caption for the form, an unknown teacher gives empty text.
// Forms 2 to 6 build on the surname, or on Kuerzel when that is empty; other forms give Kuerzel
// alone.
std::string FormatTeacherName(const TTagesplan& day, int teacher, int form)
{
    static const char* const kCaptions[] = {"", "Lk", "Lehrkraft", "Lehrkraft", "Lehrkraft", "Lehrkraft", "Lehrkraft"};
    if (teacher < 1)
        return form >= 1 && form <= 6 ? kCaptions[form] : "";
    const TLehrer* t = day.Plan ? day.Plan->teacher(static_cast<std::size_t>(teacher)) : nullptr;
    if (!t)
        return {};
    const std::string name = t->Name.empty() ? t->Kuerzel.str() : t->Name.str();
    const std::string first = t->Vorname.str();
    auto form4 = [&] { return first.empty() ? name : first + " " + name; };
    auto salutation = [&]() -> std::string { return t->Anrede == 1 ? "Frau " : t->Anrede == 2 ? "Herr " : ""; };
    switch (form) {
    case 2: return name;
    case 3: return first.empty() ? name : name + ", " + first;
    case 4: return form4();
    case 5: return salutation() + name;
    case 6: return salutation() + form4();
    default: return t->Kuerzel.str();
    }
}

// The weekday is not worked out from the date but taken from the caller; 0 leaves it out.
std::string FormatDateWithWeekday(std::int32_t date, int weekday)
{
    const std::string text = FormatShortDayDate(date);
    if (weekday == 0)
        return text;
    return GetWeekdayAbbreviation(static_cast<std::uint8_t>(weekday)) + " " + text;
}

// The number and the first text are required. Both are checked before anything is stored, so a
// refused line leaves `info` unchanged.
bool ParseExtraWorkInfoLine(tmehrinfotext& info, std::string_view line)
{
    const auto number = TryParseInteger(GetDelimitedField(line, 1, false, "|"));
    const std::string text1 = GetDelimitedField(line, 2, false, "|");
    if (!number || text1.empty())
        return false;
    info.Nummer = *number;
    info.Text1 = text1;
    info.Text2 = GetDelimitedField(line, 3, false, "|");
    info.Text3 = GetDelimitedField(line, 4, false, "|");
    return true;
}

// Tries right of the cell, then left, then the middle of the screen, and separately below, above,
// middle. With a cell from 800 to 900, a screen from 0 to 1000 and width 200, the right side would
// reach 1100, so x becomes 600.
ScreenPoint PlaceDialogBesideCell(const ScreenRect& cell, const ScreenRect& screen, int width, int height)
{
    ScreenPoint at;
    if (cell.right + width < screen.right)
        at.x = cell.right;
    else if (cell.left - width > screen.left)
        at.x = cell.left - width;
    else
        at.x = screen.left + (screen.right - screen.left - width) / 2;
    if (cell.bottom + height < screen.bottom)
        at.y = cell.bottom;
    else if (cell.top - height > screen.top)
        at.y = cell.top - height;
    else
        at.y = screen.top + (screen.bottom - screen.top - height) / 2;
    return at;
}

// Plans 10 to 31 become 'a' to 'v', which keeps the number to one character in day file names. An
// index outside 0 to 31 gives '*', which DecodePlanDigit turns into -1.
char EncodePlanDigit(int index)
{
    if (index >= 0 && index <= 9)
        return static_cast<char>('0' + index);
    if (index >= 10 && index <= 31)
        return static_cast<char>('a' + index - 10);
    return '*';
}

// Accepts letters up to 'z', which is 35 and more than EncodePlanDigit produces, so a result above
// 31 has to be expected as well as -1.
int DecodePlanDigit(char digit)
{
    if (digit >= '0' && digit <= '9')
        return digit - '0';
    if (digit >= 'a' && digit <= 'z')
        return digit - 'a' + 10;
    return -1;
}

} // namespace korva
