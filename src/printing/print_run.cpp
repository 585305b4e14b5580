/*
 * Decides which plan records and which candidate numbers the nested loops of a print run let
 * through. Every open loop is a level on the run's stack with a letter and a set of admitted
 * members. SetLoopSourceSwitches derives from the stack which kinds of data the loops touch, and
 * MatchesLoopLevels tests a record or candidate against all levels. It reads one of those
 * switches, so they have to be set after the levels are pushed and before records are matched.
 * Records of day data are put to the current DayDataSource, where there is one.
 */
#include "printing/print_run.h"

#include "printing/day_data_source.h"

#include "plandata/groups_schools.h"
#include "plandata/tdaten2.h"
#include "printing/print_layout.h"
#include "printing/selection_types.h"

#include <chrono>
#include <cstring>

namespace korva {

// The capacity is brought into 1..kMaxLoopRecords, and Items has one place more so that indexes 1
// to Capacity can be used. Items is sized from the corrected Capacity, so that member has to be
// declared first.
TLoopRecordList::TLoopRecordList(int capacity)
    : Capacity(capacity < 1 ? 1 : (capacity > kMaxLoopRecords ? kMaxLoopRecords : capacity)),
      Items(static_cast<std::size_t>(Capacity) + 1)
{
}

bool PrintRun::push(char letter, bool iterating, const TAuswahlMenge* members)
{
    // A full stack is left unchanged and reported with false. Levels count from 1. The level keeps
    // the pointer to the member set, not a copy, so the set must live as long as the level is in
    // use.
    if (levelCount >= kMaxLoopLevels)
        return false;
    ++levelCount;
    levels[static_cast<std::size_t>(levelCount)] = TLoopLevel{letter, iterating, members};
    return true;
}

void SetRunClockNow(PrintRun& run)
{
    using namespace std::chrono;
    // The clock is read once for both results, so that the day and the seconds belong together
    // even at midnight.
    const auto now = floor<seconds>(system_clock::now());
    const auto day = floor<days>(now);
    // Days are counted from 30.12.1899, which lies 25569 days before 1.1.1970; that day itself
    // would give 25569.
    constexpr auto epochOffset = sys_days{year{1970} / January / 1} - sys_days{year{1899} / December / 30};
    run.today = static_cast<std::int32_t>((day.time_since_epoch() + epochOffset).count());
    run.secondsOfDay = static_cast<std::int32_t>((now - day).count());
}

std::size_t ChronologicalSlot(const tdaten2& plan, int position)
{
    // Zero means no slot, and ChronologicalPosition gives zero back for it, so a missing slot
    // passes through both conversions.
    if (position < 1 || position > plan.SlotZahl)
        return 0;
    return plan.SlotChronologisch[static_cast<std::size_t>(position)];
}

int ChronologicalPosition(const tdaten2& plan, std::size_t slot)
{
    if (slot == 0)
        return 0;
    // The order table is stored one way only, so the reverse direction is a search. A slot that is
    // not in the order gives 0.
    for (int p = 1; p <= plan.SlotZahl; ++p)
        if (plan.SlotChronologisch[static_cast<std::size_t>(p)] == slot)
            return p;
    return 0;
}

void SetLoopSourceSwitches(PrintRun& run)
{
    // Switches are only turned on here. Ones set earlier remain, while iteratingCount is counted
    // anew.
    CollectionSwitches& s = run.switches;
    run.iteratingCount = 0;
    for (int i = 1; i <= run.levelCount; ++i) {
        const TLoopLevel& level = run.levels[static_cast<std::size_t>(i)];
        const char l = level.Letter;
        // These two tests come before the check for iterating because a level that merely
        // restricts the records counts for them as well.
        if (l == 'S' || l == 's' || l == 't')
            s.slotField = true;
        if (l == 'x')
            s.specialHours = true;
        if (!level.Iterating)
            continue;
        ++run.iteratingCount;
        switch (l) {
        case 'M': case 'k': case 'u': case 'K': s.classLoop = true; break;
        case 'l': case 'L': s.teacherLoop = true; break;
        case 'f': case 'g': s.subjectLoop = true; break;
        case 'r': case 'R': s.roomLoop = true; break;
        case 't': s.weekdayLoop = true; break;
        case 's': s.periodLoop = true; break;
        case 'S': s.slotLoop = true; break;
        case 'o': s.couplingLoop = true; break;
        case 'x': s.specialHourLoop = true; break;
        case 'G': s.allClassesLoop = true; break;
        case 'T': s.monthLoop = true; break;
        case 'c': s.pupilLoop = true; break;
        case 'V': s.dateLoop = true; break;
        default: break;
        }
        // This is a second switch because a letter can need settings from both: 'K' turns on
        // classLoop above and dayData and absences here, and 'G' turns on allClassesLoop and
        // absences.
        switch (l) {
        case 'a': case 'z': case 'Z': case 'O':
            s.supervisions = true;
            s.supervisionLoop = true;
            if (l == 'z') s.timeLoop = true;
            if (l == 'Z') s.weekTimeLoop = true;
            if (l == 'O') s.placeLoop = true;
            break;
        case 'K': case 'L': case 'R': case 'N': case 'P': case 'p':
            s.dayData = true;
            if (l == 'K' || l == 'L' || l == 'R') s.absences = true;
            if (l == 'N' || l == 'P' || l == 'p') s.examLoop = true;
            break;
        case 'G': s.absences = true; break;
        default: break;
        }
    }
}

namespace {

// A missing set admits nothing. Negative numbers are stopped before the cast, which would turn
// them into huge indexes.
bool InSet(const TAuswahlMenge* set, long long n)
{
    return set && n >= 0 && IsSetMember(static_cast<std::size_t>(n), *set);
}

// The set holds group numbers, while x is a teacher, class or room. If group 2 is selected and
// contains 5 and 7, then x = 7 passes and x = 6 does not, unless another selected group contains
// it.
bool InAnyGroup(const tdaten2& plan, char letter, long long x, const TAuswahlMenge* set)
{
    const auto table = [&](std::size_t g) -> const TKLRGruppe* {
        switch (letter) {
        case 'h': return plan.teacherGroup(g);
        case 'n': return plan.classGroup(g);
        default: return plan.roomGroup(g);
        }
    };
    const std::size_t count = letter == 'h' ? plan.LehrergruppenZahl
                              : letter == 'n' ? plan.KlassengruppenZahl : plan.RaumgruppenZahl;
    for (std::size_t g = 1; g <= count; ++g)
        if (InSet(set, static_cast<long long>(g)))
            if (const TKLRGruppe* group = table(g); group && InSet(&group->Menge, x))
                return true;
    return false;
}

// Day and period count from 1, so 0 stands for an invalid slot.
int RunSlotDay(const tdaten2& plan, std::size_t slot) { return plan.isValidSlot(slot) ? plan.SlotTag[slot] : 0; }
int RunSlotPeriod(const tdaten2& plan, std::size_t slot) { return plan.isValidSlot(slot) ? plan.SlotStunde[slot] : 0; }

// Day 0 (30.12.1899) was a Saturday; Monday is 1.
int IsoWeekday(std::int32_t day) { return static_cast<int>(((day % 7) + 7 + 5) % 7) + 1; }

const TAufsicht* DutyOf(const tdaten2& plan, long long d)
{
    return d >= 1 && d <= plan.AufsichtenZahl ? &plan.Aufsichten[static_cast<std::size_t>(d)] : nullptr;
}

long long DutyWeekTime(const tdaten2& plan, const TAufsicht& duty)
{
    // The negative result makes MatchesLoopLevels reject a duty that has no time. Otherwise the
    // times are numbered through the week: with 6 times a day, time 3 on day 2 is (2 - 1) * 6 + 3
    // = 9.
    if (duty.Zeit == 0)
        return -1;
    return static_cast<long long>(RunSlotDay(plan, duty.Slot) - 1) * plan.AufsichtszeitenZahl + duty.Zeit;
}

// The value a plan record gives for a level's letter; `reject` when the letter rejects it
// without a value.
long long RecordValue(const PrintRun& run, const TLoopRecord& r, char letter, const TAuswahlMenge* members, bool& reject)
{
    // The result has three meanings for the callers: a positive number is looked up in the level's
    // set, 0 means the record has nothing to say about this letter and passes, and a negative
    // number rejects it. A case that needs another verdict sets reject and returns 0.
    const tdaten2& plan = run.plan;
    const TEinheit* unit = r.Value >= 1 ? plan.unit(static_cast<std::size_t>(r.Value)) : nullptr;
    // A duty record is answered from its duty alone. Letters that do not apply to a duty give 0
    // and so do not restrict it.
    if ((r.Kind & kRecordDuty) && r.Duty >= 1) {
        const TAufsicht* d = DutyOf(plan, r.Duty);
        if (!d)
            return 0;
        switch (letter) {
        case 'O': return d->Ort;
        case 'S': return ChronologicalPosition(plan, d->Slot);
        case 'Z': return DutyWeekTime(plan, *d);
        case 'a': return r.Duty;
        case 'l': return d->Lehrer;
        case 's': return RunSlotPeriod(plan, d->Slot);
        case 't': return RunSlotDay(plan, d->Slot);
        case 'z': return d->Zeit;
        default: return 0;
        }
    }
    if (r.Kind > 3)
        return 0; // day-data and statistics shapes belong to the substitution planner's source
    switch (letter) {
    case 'M':
        // Records of a class with a slot carry the class number in high() and need no unit. The
        // teacher and room shapes further down work the same way.
        if (r.Kind == kRecordClassSlot)
            return r.high();
        return unit ? static_cast<long long>(GetMainClass(plan, unit->Klasse)) : 0;
    case 'S': return ChronologicalPosition(plan, r.Slot);
    case 'c': {
        // A unit has many pupils, so no single number can be returned. The two sets are compared
        // word by word, and one common bit is enough; a unit without a pupil list, or a level
        // without a set, is rejected. The level's set must have at least as many words as the
        // list.
        const TPersonenliste* list = unit ? plan.personList(unit->Schuelerliste) : nullptr;
        bool shared = false;
        if (list && members)
            for (std::size_t w = 0; w < list->Menge.words.size() && !shared; ++w)
                shared = (list->Menge.words[w] & members->words[w]) != 0;
        reject = !shared;
        return 0;
    }
    case 'V': {
        // A slot passes when an admitted day of the output date range falls on its weekday.
        if (r.Slot == 0)
            return 0;
        const SubstitutionSelectionData* data = CurrentSubstitutionSelectionData();
        const int days = SelectionTypeCount(plan, 'V');
        const std::int32_t first = data ? data->FirstDayOfDateRange() : 0;
        const int weekday = RunSlotDay(plan, r.Slot);
        bool falls = false;
        // Member i stands for the date first + i - 1. If the range begins on a Monday, member 3 is
        // a Wednesday and admits slots of weekday 3. Without a first day the loop does not run and
        // the slot is rejected.
        for (int i = 1; i <= days && !falls && first > 0; ++i)
            falls = InSet(members, i) && IsoWeekday(first + i - 1) == weekday;
        reject = !falls;
        return 0;
    }
    case 'f': return unit ? unit->Fach : 0;
    case 'g': return unit ? static_cast<long long>(GetSubjectGroup(plan, unit->Fach)) : 0;
    case 'k':
        if (r.Kind == kRecordClassSlot)
            return r.high();
        return unit ? unit->Klasse : 0;
    case 'l':
        if (r.Kind == kRecordTeacherSlot)
            return r.high();
        return unit ? unit->Lehrer : 0;
    // For 'h' and 'n' the plain teacher or class is returned, although the level's set holds
    // groups; MatchesLoopLevels makes the step through the groups.
    case 'h': return unit ? unit->Lehrer : 0;
    case 'n': return unit ? unit->Klasse : 0;
    case 'm': case 'r':
        if (r.Kind == kRecordRoomSlot)
            return r.high();
        // A record without a room gives -1 and not 0, since 0 would let it pass a room level.
        return r.low() == 0 ? -1 : r.low();
    case 'o':
        if (!unit)
            return 0;
        // A unit outside any coupling is rejected in the same way, while a record without a unit
        // passes.
        return unit->Kopplung == 0 ? -1 : unit->Kopplung;
    case 's': return RunSlotPeriod(plan, r.Slot);
    case 't': return RunSlotDay(plan, r.Slot);
    case 'u':
        if (unit) {
            const tkla2* c = plan.schoolClass(unit->Klasse);
            // One is added so that Jahrgangsstufe 0 does not become the 0 that means no
            // restriction. The same shift is used wherever a 'u' set is tested.
            return c ? c->Jahrgangsstufe + 1 : 0;
        }
        if (r.Kind == kRecordClassSlot)
            if (const tkla2* c = plan.schoolClass(r.high()))
                return c->Jahrgangsstufe + 1;
        return 0;
    // Zero and negative values are numbered upwards from 1: 0 gives 1, -1 gives 2, -4 gives 5.
    // Ordinary units have positive values and are not restricted by this letter.
    case 'x': return r.Value <= 0 ? 1 - static_cast<long long>(r.Value) : 0;
    default: return 0;
    }
}

bool CandidatePasses(const tdaten2& plan, const TLoopLevel& level, int v, char c)
{
    const char L = level.Letter;
    const TAuswahlMenge* M = level.Members;
    // With equal letters the number is looked up directly. For 'M' it must also be a main class,
    // since class numbers that are not main classes occur in the same range.
    if (L == c)
        return InSet(M, v) && (c != 'M' || IsMainClass(plan, static_cast<std::size_t>(v)));
    if (c == 'k' && L == 'u') {
        const tkla2* k = plan.schoolClass(static_cast<std::size_t>(v));
        return k && InSet(M, k->Jahrgangsstufe + 1);
    }
    if (c == 'k' && L == 'M')
        return InSet(M, static_cast<long long>(GetMainClass(plan, static_cast<std::size_t>(v))));
    // A candidate year passes as soon as one admitted class belongs to it: a class with
    // Jahrgangsstufe 4 lets v = 5 through.
    if (c == 'u' && L == 'k') {
        for (std::size_t k = 1; k <= plan.KlassenZahl; ++k)
            if (InSet(M, static_cast<long long>(k)) && plan.Klassen[k] && plan.Klassen[k]->Jahrgangsstufe + 1 == v)
                return true;
        return false;
    }
    if (c == 'S' && (L == 't' || L == 's')) {
        // The candidate is a chronological position and has to become a slot before its day or
        // period can be read. A position without a valid slot fails here, whereas a record without
        // a value passes its level.
        const std::size_t slot = ChronologicalSlot(plan, v);
        const int x = L == 't' ? RunSlotDay(plan, slot) : RunSlotPeriod(plan, slot);
        return x != 0 && InSet(M, x);
    }
    if (c == 'f' && L == 'g')
        return InSet(M, static_cast<long long>(GetSubjectGroup(plan, static_cast<std::size_t>(v))));
    if (c == 'a' && (L == 'Z' || L == 'z')) {
        // A number that names no duty passes a 'Z' level, but passes a 'z' level only if the set
        // contains 0. The test for Zeit 0 has to come first, because DutyWeekTime would give -1,
        // which InSet refuses.
        const TAufsicht* d = DutyOf(plan, v);
        if (!d)
            return L == 'Z' ? true : InSet(M, 0);
        if (L == 'Z')
            return d->Zeit == 0 || InSet(M, DutyWeekTime(plan, *d));
        return InSet(M, d->Zeit);
    }
    if ((c == 'k' && L == 'n') || (c == 'l' && L == 'h') || (c == 'r' && L == 'm'))
        return InAnyGroup(plan, L, v, M);
    // Pairs of letters with no rule above do not restrict each other.
    return true;
}

} // namespace

bool MatchesLoopLevels(const PrintRun& run, const TLoopRecord& record, int candidate, char letter)
{
    for (int i = 1; i <= run.levelCount; ++i) {
        const TLoopLevel& level = run.levels[static_cast<std::size_t>(i)];
        // With a loop letter the candidate number is tested and the record's own values are not
        // read; with kNoLoopLetter it is the record that counts. In both cases one failing level
        // is enough to refuse.
        if (letter != kNoLoopLetter) {
            if (!CandidatePasses(run.plan, level, candidate, letter))
                return false;
            continue;
        }
        if ((record.Kind & kRecordDayData) && !((record.Kind & kRecordDuty) && record.Duty >= 1)) {
            bool passes = true;
            // levelPasses returns whether the source could judge this level, and the verdict
            // itself arrives in passes. If it could not, the level is tested below like that of a
            // plan record.
            if (DayDataSource* source = CurrentDayDataSource(); source && source->levelPasses(run, record, level, passes)) {
                if (!passes)
                    return false;
                continue;
            }
        }
        bool reject = false;
        const long long x = RecordValue(run, record, level.Letter, level.Members, reject);
        if (reject || x < 0)
            return false;
        if (x == 0)
            continue;
        const char L = level.Letter;
        // The sets of these three letters hold group numbers, so x cannot be looked up in them
        // directly.
        const bool passes = (L == 'h' || L == 'm' || L == 'n') ? InAnyGroup(run.plan, L, x, level.Members)
                                                               : InSet(level.Members, x);
        if (!passes)
            return false;
    }
    // Day-data records, and the members of loops over day data, pass only where the day holds
    // something for them.
    const bool dayMember = record.Kind == kRecordMember && letter != kNoLoopLetter && letter != '\0'
                           && std::strchr("GKLRMkNSsapr", letter) != nullptr;
    // The source has the last word, but only after all levels have passed and only while it has a
    // current day; otherwise the record is accepted. The zero letter is excluded above because
    // strchr would find it at the end of the string.
    if (run.switches.dayData && ((record.Kind & kRecordDayData) || dayMember))
        if (DayDataSource* source = CurrentDayDataSource(); source && source->hasCurrentDay())
            return source->acceptsRecord(run, letter == kNoLoopLetter ? record.Value : candidate, letter);
    return true;
}

bool SlotPassesLoopLevels(const PrintRun& run, std::size_t slot)
{
    TLoopRecord record;
    // An otherwise blank record carries the slot, so that RecordValue can be used for the three
    // slot letters. The slot number has to fit into 8 bits.
    record.Slot = static_cast<std::uint8_t>(slot);
    for (int i = 1; i <= run.levelCount; ++i) {
        const TLoopLevel& level = run.levels[static_cast<std::size_t>(i)];
        if (level.Letter != 't' && level.Letter != 's' && level.Letter != 'S')
            continue;
        bool reject = false;
        const long long x = RecordValue(run, record, level.Letter, level.Members, reject);
        if (reject || x < 0)
            return false;
        // As with records, 0 does not restrict: slot 0 has no day, period or position and passes
        // all three letters.
        if (x != 0 && !InSet(level.Members, x))
            return false;
    }
    return true;
}

} // namespace korva
