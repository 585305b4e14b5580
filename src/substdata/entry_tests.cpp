/*
 * Answers questions about single entries of a day plan, such as who may substitute, when an entry
 * takes place and what clashes with it, and makes small repairs to the entry list. Entries are
 * addressed by position starting at 1, and a position of 0 as a result means none. For a
 * supervision, Klasse holds the number of the supervision instead of a class, so the flags must be
 * tested before that field is used. Clash tests go from the entry's time grid to a packed time
 * span and then to a plain interval comparison. Doubling an entry for a second substitute marks
 * both copies with one flag, by which the tidying pass later finds the pair.
 */
#include "substdata/entry_tests.h"

#include "plandata/ini_file.h"
#include "plandata/plan_entries.h"
#include "plandata/tdaten2.h"
#include "plandata/time_grid_overlaps.h"
#include "substdata/day_records.h"
#include "substdata/day_lessons.h"
#include "substdata/presence_tests.h"
#include "substdata/slot_status.h"
#include "substdata/subst_context.h"

#include <array>

namespace korva {
namespace {

// The position is the kind number that FindCommentKindByText returns and
// SyncAbsenceKindsWithComments puts into the flags, so reordering changes what flags already set
// mean. Some literals are broken after a hex escape because the escape would otherwise swallow a
// following f as another hex digit.
const std::array<const char*, 16> kCommentTexts = {
    "",          "Lehrfahrt",        "Fortbildung",     "Selbstbesch\xE4" "ftigung", "verlegt auf ",
    "anstelle Klasse ", "statt ",     "Schulaufgabe",    "Hitzefrei",               "findet statt",
    "entf\xE4llt", "Raum\xE4nderung", "entf\xE4llt (Info)", "zusammen mit ",        "Bibliotheksarbeit",
    "Pr\xFC" "fung",
};

const TVertretungseintrag* entryAt(const TTagesplan& day, std::size_t index)
{
    // Tests the entry count as well as the container size, because the two are kept separately.
    // Position 0 gives null, so callers can pass on a "none" result without testing it first.
    return index >= 1 && index <= day.EintragZahl && index < day.Eintraege.size() ? &day.Eintraege[index] : nullptr;
}

// The first other absence naming the same person (by `field`) in a shared period.
template <class Field> std::size_t findOverlap(const SubstContext& ctx, const TTagesplan& day, std::size_t index, Field field)
{
    const TVertretungseintrag* e = entryAt(day, index);
    // A field of 0 names nobody; without this test, two absences that both leave it empty would
    // match each other.
    if (!e || !e->isAbsence() || field(*e) == 0 || IsPermanentPlan(ctx, day))
        return 0;
    for (std::size_t j = 1; j <= day.EintragZahl; ++j) {
        const TVertretungseintrag& o = day.Eintraege[j];
        // The masks hold one bit per period: 0b0110 and 0b0100 share a bit and match, 0b0110 and
        // 0b1000 do not. The lowest matching position wins.
        if (j != index && o.isAbsence() && field(o) == field(*e) && (o.Stundenmaske & e->Stundenmaske) != 0)
            return j;
    }
    return 0;
}

} // namespace

// Compares bit masks of schools. The entry's side comes from the class of its unit, else from its
// own class, else from the absent teacher. With index 0 there is no entry to compare with, so any
// nonzero teacher number passes.
bool IsTeacherAllowedForEntryClass(const TTagesplan& day, std::size_t index, std::size_t teacher)
{
    if (index < 1)
        return teacher > 0;
    const TVertretungseintrag* e = index < day.Eintraege.size() ? &day.Eintraege[index] : nullptr;
    if (!e || !day.Plan)
        return false;
    const tdaten2& plan = *day.Plan;
    const TLehrer* t = plan.teacher(teacher);
    if (!t)
        return false;
    std::uint8_t schools = 0;
    // Klasse is not a class number in a supervision, so looking it up as one would yield the
    // schools of an unrelated class.
    const bool byClass = !e->has(EntryFlag::Supervision) && !e->has(EntryFlag::SpecialHour);
    if (const TEinheit* u = byClass ? plan.unit(e->Einheit) : nullptr; u && plan.schoolClass(u->Klasse))
        schools = plan.schoolClass(u->Klasse)->Schulen;
    else if (const tkla2* c = byClass ? plan.schoolClass(e->Klasse) : nullptr)
        schools = c->Schulen;
    else if (const TLehrer* absent = plan.teacher(e->Lehrer))
        schools = absent->Schulen;
    // An entry whose schools are unknown restricts nobody on its side, hence all bits set.
    if (schools == 0)
        schools = 0xFF;
    // One common school is enough: 0x02 for the class and 0x03 for the teacher share 0x02, while
    // 0x02 and 0x01 share nothing.
    return (t->Schulen & schools) != 0;
}

bool HasTeacherMailAddress(const SubstContext& ctx, const tdaten2& plan, std::size_t teacher)
{
    const TLehrer* t = plan.teacher(teacher);
    // The addresses are keyed by the teacher's Kuerzel, so the answer depends on that text
    // matching the key. Without a loaded ini file the answer is false.
    return t && ctx.VertretIni && !ctx.VertretIni->ReadString("Mailadressen", t->Kuerzel.str(), "").empty();
}

std::size_t FindOverlappingTeacherAbsence(const SubstContext& ctx, const TTagesplan& day, std::size_t index)
{
    return findOverlap(ctx, day, index, [](const TVertretungseintrag& e) { return e.Lehrer; });
}
std::size_t FindOverlappingRoomAbsence(const SubstContext& ctx, const TTagesplan& day, std::size_t index)
{
    return findOverlap(ctx, day, index, [](const TVertretungseintrag& e) { return e.Raum; });
}
std::size_t FindOverlappingClassAbsence(const SubstContext& ctx, const TTagesplan& day, std::size_t index)
{
    return findOverlap(ctx, day, index, [](const TVertretungseintrag& e) { return e.Klasse; });
}

// Grid 0 serves as the fallback as well as being a grid of its own: it is returned for invalid
// entries, for kinds not tied to a class's grid and for a grid number above kMaxZeitraster.
// Callers cannot tell these cases apart.
int GetEntryTimeGrid(const TTagesplan& day, std::size_t index)
{
    const TVertretungseintrag* e = entryAt(day, index);
    if (!e || !day.Plan || e->isAbsence() || e->has(EntryFlag::Supervision) || e->has(EntryFlag::SpecialHour) ||
        e->has(EntryFlag::Exam))
        return 0;
    const tkla2* c = day.Plan->schoolClass(e->Klasse);
    return c && c->Zeitraster <= kMaxZeitraster ? c->Zeitraster : 0;
}

// Packs the start into the low 16 bits and the end into the high 16 bits. A lesson from 480 to 525
// gives 525 * 65536 + 480 = 34406880; with both break flags set it runs from 475 to 530. The
// result is 0 when no span can be found.
std::uint32_t GetEntryTimeSpan(const TTagesplan& day, std::size_t index)
{
    const TVertretungseintrag* e = entryAt(day, index);
    if (!e || !day.Plan || e->isAbsence())
        return 0;
    const tdaten2& plan = *day.Plan;
    std::int32_t start = 0, end = 0;
    if (e->has(EntryFlag::Supervision)) {
        if (e->Klasse == 0 || e->Klasse > plan.AufsichtenZahl || e->Klasse >= plan.Aufsichten.size())
            return 0;
        const TAufsichtszeit* z = plan.Aufsichtszeiten[plan.Aufsichten[e->Klasse].Zeit];
        if (plan.Aufsichten[e->Klasse].Zeit == 0 || plan.Aufsichten[e->Klasse].Zeit > plan.AufsichtszeitenZahl || !z)
            return 0;
        start = z->Beginn;
        end = z->Ende;
    } else {
        const TZeitraster* grid = plan.timeGrid(GetEntryTimeGrid(day, index));
        if (!grid || e->Slot < 1 || e->Slot > kMaxSlots)
            return 0;
        start = grid->Slots[e->Slot].Beginn;
        end = grid->Slots[e->Slot].Ende;
        if (e->has(EntryFlag::BreakBeforeExcluded))
            start -= 5;
        if (e->has(EntryFlag::BreakAfterExcluded))
            end += 5;
    }
    // A start of 3 moved back by 5 would be -2, which the 16-bit mask below would turn into 65534,
    // far behind the end.
    start = std::max(start, 0);
    return static_cast<std::uint32_t>(start & 0xFFFF) | static_cast<std::uint32_t>(end & 0xFFFF) << 16;
}

bool DoIntervalsOverlap(std::int32_t startA, std::int32_t endA, std::int32_t startB, std::int32_t endB)
{
    // Both comparisons are strict, so intervals that only touch do not overlap: 480 to 525 and 525
    // to 570 fail on 525 < 525.
    return startA < endB && startB < endA;
}

bool DoEntriesOverlapInTime(const TTagesplan& day, std::size_t a, std::size_t b)
{
    const TVertretungseintrag* x = entryAt(day, a);
    const TVertretungseintrag* y = entryAt(day, b);
    if (!x || !y || !day.Plan || x->isAbsence() || y->isAbsence())
        return false;
    // A supervision takes its weekday from the slot stored with the supervision itself, not from
    // the entry's Slot. An unusable slot gives -1.
    auto dayOf = [&](const TVertretungseintrag& e) -> int {
        std::size_t slot = e.Slot;
        if (e.has(EntryFlag::Supervision) && e.Klasse >= 1 && e.Klasse < day.Plan->Aufsichten.size())
            slot = day.Plan->Aufsichten[e.Klasse].Slot;
        return slot >= 1 && slot <= kMaxSlots ? day.Plan->SlotTag[slot] : -1;
    };
    // Spans hold only times of day, so the weekdays must agree first. The test for -1 keeps two
    // entries with unknown days from counting as the same day.
    if (dayOf(*x) < 0 || dayOf(*x) != dayOf(*y))
        return false;
    const std::uint32_t s = GetEntryTimeSpan(day, a), t = GetEntryTimeSpan(day, b);
    // A missing span unpacks to 0 and 0 and overlaps nothing, because the other start is never
    // below 0.
    return DoIntervalsOverlap(static_cast<std::int32_t>(s & 0xFFFF), static_cast<std::int32_t>(s >> 16),
                              static_cast<std::int32_t>(t & 0xFFFF), static_cast<std::int32_t>(t >> 16));
}

bool DoSlotsCollide(const tdaten2& plan, std::size_t slotA, int gridA, std::size_t slotB, int gridB)
{
    // The same slot number collides whatever the grids are; only different slots need the grid
    // comparison. Note that the call takes both grids between the two slots.
    return slotA == slotB || DoTimeGridSlotsOverlap(plan, slotA, gridA, gridB, slotB);
}

std::string FormatEntryLessonText(const SubstContext& ctx, const TTagesplan& day, std::size_t index, bool withSubject)
{
    const TVertretungseintrag* e = index >= 1 && index < day.Eintraege.size() ? &day.Eintraege[index] : nullptr;
    if (!e || !day.Plan || e->Lehrer == 0 || e->Slot == 0)
        return {};
    const tdaten2& plan = *day.Plan;
    // The sign tells what was found: a positive number is a unit, a negative one is a special hour
    // under its absolute value, so -3 leads to Sonderstunden[3].
    const int u = FindTeacherLessonInSlot(ctx, day, e->Lehrer, e->Slot);
    if (u <= 0 || e->has(EntryFlag::Supervision) || e->has(EntryFlag::SpecialHour)) {
        if (e->has(EntryFlag::SpecialHour))
            return u >= 0 ? std::string("Sond.") : plan.Sonderstunden[static_cast<std::size_t>(-u) % plan.Sonderstunden.size()].Kuerzel.str();
        if (e->has(EntryFlag::Supervision) && e->Klasse >= 1 && e->Klasse <= plan.AufsichtenZahl &&
            plan.Aufsichten[e->Klasse].Lage == 2)
            if (const TAufsichtsort* o = plan.Aufsichtsorte[plan.Aufsichten[e->Klasse].Ort])
                return o->Name.str();
        return {};
    }
    const std::size_t unit = static_cast<std::size_t>(u);
    const bool coupled = IsTeacherClassInCoupling(plan, e->Klasse, e->Lehrer, unit);
    std::string text;
    // A coupled lesson names all its classes unless the entry was split, in which case it stands
    // for its own class alone. The subject is added only for a coupled lesson, giving for example
    // "5a(M)".
    if (!e->has(EntryFlag::SplitLesson) && coupled)
        text = FormatLessonClassesText(ctx, day, unit, e->Slot, e->BisDatum, e->VonDatum);
    else if (const tkla2* c = plan.schoolClass(e->Klasse))
        text = c->Kuerzel.str();
    if (withSubject && coupled)
        if (const TEinheit* eu = plan.unit(unit); eu && plan.subject(eu->Fach))
            text += "(" + plan.subject(eu->Fach)->Kuerzel.str() + ")";
    return text;
}

void AddSecondSubstituteEntry(SubstContext& ctx, TTagesplan& day, std::size_t index, std::size_t teacher)
{
    if (teacher < 1 || index < 1 || index > day.EintragZahl)
        return;
    // Must come before any reference into the entries is taken, since making room may move them.
    // On failure the original is left without the flag.
    if (!ReserveDayEntry(ctx, day))
        return;
    // Set before copying so that both entries carry it; TidyMultiSubstituteEntries recognises a
    // pair only when both do.
    day.Eintraege[index].Flags |= EntryFlag::SeveralSubstitutes;
    TVertretungseintrag& copy = day.Eintraege[day.EintragZahl];
    copy = day.Eintraege[index];
    copy.Vertreter = static_cast<std::uint16_t>(teacher);
    copy.Flags &= ~(EntryFlag::ExtraWork | EntryFlag::Nachtrag);
    copy.Flags |= EntryFlag::Nachtrag;
    copy.Art = 0;
    if (ctx.Journal)
        ctx.Journal->JournalAddedOrRemovedEntry(day, copy, 2);
}

// A flagged entry without a partner becomes an ordinary one, and one with a partner but no
// substitute is removed. Of two flagged entries without substitutes, the first is removed and the
// second then finds no partner and stays as a plain entry, so the lesson keeps an entry.
void TidyMultiSubstituteEntries(SubstContext& ctx, TTagesplan& day)
{
    constexpr std::uint32_t kKind = EntryFlag::Supervision | EntryFlag::SpecialHour;
    std::size_t i = 1;
    while (i <= day.EintragZahl) {
        TVertretungseintrag& e = day.Eintraege[i];
        if (!e.has(EntryFlag::SeveralSubstitutes)) {
            ++i;
            continue;
        }
        bool partner = false;
        for (std::size_t j = 1; j <= day.EintragZahl && !partner; ++j) {
            const TVertretungseintrag& o = day.Eintraege[j];
            partner = j != i && o.has(EntryFlag::SeveralSubstitutes) && o.Slot == e.Slot && o.Lehrer == e.Lehrer &&
                      o.Klasse == e.Klasse && (o.Flags & kKind) == (e.Flags & kKind);
        }
        if (!partner) {
            e.Flags &= ~EntryFlag::SeveralSubstitutes;
            ++i;
        } else if (e.Vertreter == 0) {
            RemoveDayEntry(ctx, day, i); // the next entry moves up into this position
        } else {
            ++i;
        }
    }
}

std::uint32_t FindCommentKindByText(std::string_view text)
{
    // Runs downwards because one text can begin another: "entfällt (Info)" is kind 12 but also
    // begins like kind 10, which would win in an upward search. Stopping at 1 keeps the empty text
    // at 0 from matching everything.
    for (std::uint32_t k = 15; k >= 1; --k) {
        std::string_view t = kCommentTexts[k];
        // Dropping the last character lets "verlegt auf" match even when its trailing blank is
        // missing.
        t.remove_suffix(1);
        if (text.substr(0, t.size()) == t && text.size() >= t.size())
            return k;
    }
    return 0;
}

void SyncAbsenceKindsWithComments(TTagesplan& day)
{
    for (std::size_t i = 1; i <= day.EintragZahl && i < day.Eintraege.size(); ++i) {
        TVertretungseintrag& e = day.Eintraege[i];
        const EntryKind kind = e.kind();
        if (!e.isAbsence() || kind == EntryKind::None || kind == EntryKind::LastUserComment)
            continue;
        // A comment that matches no text gives 0, which clears the kind bits; the other flags stay
        // as they are.
        e.Flags = (e.Flags & ~EntryFlag::KindMask) | FindCommentKindByText(e.Kommentar.view());
    }
}

bool IsTeacherConcernedOnDay(const SubstContext& ctx, const TTagesplan& day, std::size_t teacher)
{
    if (teacher == 0)
        return false;
    for (std::size_t i = 1; i <= day.EintragZahl; ++i) {
        const TVertretungseintrag& e = day.Eintraege[i];
        if (e.isAbsence() || (e.Lehrer != teacher && e.Vertreter != teacher))
            continue;
        // Being named is not enough: the teacher must also count as present in that slot for the
        // entry's dates, and the first such entry decides.
        if (IsTeacherPresentInSlot(ctx, day, teacher, e.Slot, e.VonDatum, e.BisDatum))
            return true;
    }
    return false;
}

// Returns whether at least one class of the lesson is absent. With 5a and 5b in the lesson, an
// absence of 5a alone gives true with allAbsent false; both absent in mode 2 sets allAbsent as
// well, but a single mode 3 absence among them keeps it false.
bool GetLessonClassAbsenceState(const SubstContext& ctx, const TTagesplan& day, std::size_t teacher,
                                std::size_t slot, bool& allAbsent)
{
    allAbsent = false;
    if (!day.Plan || IsPermanentPlan(ctx, day))
        return false;
    const int u = FindTeacherLessonInSlot(ctx, day, teacher, slot);
    if (u <= 0)
        return false;
    TKlassenliste list;
    CollectLessonClasses(ctx, day, static_cast<std::size_t>(u), list, false, 0, 0, 0);
    const std::size_t period = slot <= kMaxSlots ? day.Plan->SlotStunde[slot] : 0;
    bool any = false, all = list.Anzahl > 0, mode3 = false;
    for (std::size_t k = 1; k <= list.Anzahl; ++k) {
        bool covered = false;
        for (std::size_t i = 1; i <= day.EintragZahl; ++i) {
            const TVertretungseintrag& a = day.Eintraege[i];
            if (!a.isAbsence() || a.has(EntryFlag::Excluded))
                continue;
            if (a.Klasse != list.Klassen[k] && !a.has(EntryFlag::WholeSchool))
                continue;
            const unsigned mode = a.classAbsenceMode();
            if ((mode != 2 && mode != 3) || !IsMaskedPeriodOnDay(day, period, a.Stundenmaske))
                continue;
            covered = true;
            // The search goes on after the first hit, because a later absence of the same class
            // may be in mode 3 and that changes allAbsent.
            mode3 = mode3 || mode == 3;
        }
        any = any || covered;
        all = all && covered;
    }
    allAbsent = any && all && !mode3;
    return any;
}

// Fills one column of the table, or every column when period is 0. If the day has no usable plan
// or weekday, the table keeps its old contents.
void ComputeTeachersFreedByClassAbsence(const SubstContext& ctx, const TTagesplan& day, std::size_t period,
                                        FreedTeacherTable& table)
{
    if (!day.Plan || IsPermanentPlan(ctx, day) || day.Wochentag < 1 || day.Wochentag > day.Plan->TageZahl)
        return;
    const tdaten2& plan = *day.Plan;
    auto one = [&](std::size_t p) {
        // The column is cleared before the period and slot are checked, so a period the day does
        // not have reads 0 instead of an earlier result.
        for (std::size_t t = 1; t <= FreedTeacherTable::kTeachers; ++t)
            table.Werte[t][p] = 0;
        if (p > plan.StundenProTag)
            return;
        const std::size_t slot = plan.slotAt(day.Wochentag, p);
        if (slot == 0)
            return;
        for (std::size_t t = 1; t <= plan.LehrerZahl && t <= FreedTeacherTable::kTeachers; ++t) {
            if (GetTeacherUnitAt(plan, t, slot) <= 0)
                continue;
            std::size_t entry = 0;
            if (GetTeacherSlotStatus(ctx, day, t, slot, entry, 0, 0) == TeacherStatus::Free)
                table.Werte[t][p] = 1;
            int balance = 0;
            // Runs after the status test, so a 2 replaces a 1 written just above.
            if (FindFreedLessonOfTeacher(ctx, day, 0, t, balance, true) == 0)
                table.Werte[t][p] = 2;
        }
    };
    if (period == 0)
        for (std::size_t p = 1; p <= FreedTeacherTable::kPeriods; ++p)
            one(p);
    else if (period <= FreedTeacherTable::kPeriods)
        one(period);
}

} // namespace korva
