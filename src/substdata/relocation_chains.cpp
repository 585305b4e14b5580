#include "substdata/relocation_chains.h"

#include "plandata/tdaten2.h"
#include "substdata/day_records.h"
#include "substdata/entry_maintenance.h"
#include "substdata/entry_tests.h"
#include "substdata/extra_work.h"
#include "substdata/kv_vtu1.h"
#include "substdata/presence_tests.h"
#include "substdata/slot_status.h"
#include "substdata/subst_context.h"
#include "substdata/substitute_candidates.h"
#include "substdata/timetables.h"

#include <algorithm>

namespace korva {
namespace {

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

    bool full() const { return chains.Zahl >= kMaxChains; }

    bool uses(std::size_t slot, std::size_t teacher) const
    {
        for (std::size_t i = 1; i <= work.Schritte; ++i)
            if (work.Schritt[i].Slot == slot || work.Schritt[i].Lehrer == teacher)
                return true;
        return false;
    }

    void extend(std::size_t gap)
    {
        const tdaten2& plan = *day.Plan;
        const TVertretungseintrag& e = day.Eintraege[entry];
        const std::size_t w = plan.SlotTag[e.Slot];
        for (std::size_t p = 1; p <= plan.StundenProTag && p <= kMaxStunden && !full() && !stopped; ++p) {
            if (poll && !poll()) {
                stopped = true;
                return;
            }
            const std::size_t c = plan.SlotNummer[w][p];
            if (c == 0 || c == e.Slot || c == gap)
                continue;
            const int m = FindClassLessonInSlot(ctx, day, e.Klasse, c);
            const TEinheit* u = m > 0 ? plan.unit(static_cast<std::size_t>(m)) : nullptr;
            if (!u || uses(c, u->Lehrer) || (swap && u->Lehrer == e.Lehrer))
                continue;
            const std::size_t t = u->Lehrer;
            std::size_t covered = 0;
            if (GetTeacherStatusByTimes(ctx, day, grid, t, covered, e.VonDatum, e.BisDatum, gap) >= 2)
                continue;
            if (!DoesTeacherTeachClassesInSlot(ctx, day, t, c, classes, e.VonDatum, e.BisDatum))
                continue;
            TKettenschritt& step = work.Schritt[++work.Schritte];
            step = TKettenschritt{static_cast<std::uint16_t>(t), static_cast<std::uint16_t>(c), 0,
                                  work.Schritte == 1 ? e.Lehrer : work.Schritt[work.Schritte - 1].Lehrer};
            if (swap) {
                extendSwap(c, m);
                work.Schritt[work.Schritte--] = TKettenschritt{};
                continue;
            }
            if (IsLessonAtEdgeOfClassDay(ctx, day, entry, c, classes, 0)) {
                chains.Ketten.push_back(work);
                ++chains.Zahl;
            } else if (work.Schritte < maxLength) {
                extend(c);
            }
            work.Schritt[work.Schritte--] = TKettenschritt{};
        }
    }

    // After a step into slot c (lesson m): the chain is complete when the absent teacher is free
    // there; longer chains are tried either way.
    void extendSwap(std::size_t c, int m)
    {
        const TVertretungseintrag& e = day.Eintraege[entry];
        std::size_t covered = 0;
        const int lessonGrid = lessonGridOf(m);
        if (GetTeacherStatusByTimes(ctx, day, lessonGrid, e.Lehrer, covered, e.VonDatum, e.BisDatum, c) < 2 &&
            work.Schritte < 5) {
            TKette done = work;
            done.Schritt[++done.Schritte] =
                TKettenschritt{e.Lehrer, e.Slot, 0, work.Schritt[work.Schritte].Lehrer};
            chains.Ketten.push_back(done);
            ++chains.Zahl;
        }
        if (work.Schritte + 1 < maxLength && !full())
            extend(c);
    }

    int lessonGridOf(int m) const
    {
        const TEinheit* u = m > 0 ? day.Plan->unit(static_cast<std::size_t>(m)) : nullptr;
        const tkla2* k = u ? day.Plan->schoolClass(u->Klasse) : nullptr;
        return k && k->Zeitraster <= kMaxZeitraster ? k->Zeitraster : 0;
    }
};

void rate(const SubstContext& ctx, const TTagesplan& day, std::size_t entry, TKette& k)
{
    const CandidateWeights w = ReadCandidateWeights(ctx);
    const TVertretungseintrag& e = day.Eintraege[entry];
    int total = 0;
    for (std::size_t i = 1; i <= k.Schritte; ++i) {
        TKettenschritt& s = k.Schritt[i];
        const std::size_t gap = i == 1 ? e.Slot : k.Schritt[i - 1].Slot;
        int busy = 0;
        s.Flags = RateTeacherDayPosition(ctx, day, 0, gap, s.Lehrer, e.VonDatum, e.BisDatum, busy);
        int score = 0;
        if (s.Flags & CandidateFlag::Gap) score += w.Loch - w.Rand;
        if (s.Flags & CandidateFlag::Edge) score += w.Rand;
        if (s.Flags & CandidateFlag::FreeDay) score += w.FreierTag;
        switch (FindTeacherLessonInSlot(ctx, day, s.Lehrer, gap)) {
        case -12: score += w.Verf; s.Flags |= CandidateFlag::Available; break;
        case -6: case -7: score = 0; s.Flags |= CandidateFlag::Council; break;
        case -5: score += w.Praes; s.Flags |= CandidateFlag::Presence; break;
        case -4: score = std::max(0, score - w.Sprech); s.Flags |= CandidateFlag::OfficeHour; break;
        default: break;
        }
        total += score;
    }
    const std::size_t last = k.Schritt[k.Schritte].Slot;
    const bool early = day.Plan->SlotStunde[last] <= 3;
    k.Bewertung = total / static_cast<int>(k.Schritte) + (early ? w.Statt11 : w.Statt16) - static_cast<int>(k.Schritte);
}

void journalAdded(SubstContext& ctx, TTagesplan& day)
{
    if (ctx.Journal)
        ctx.Journal->JournalAddedOrRemovedEntry(day, day.Eintraege[day.EintragZahl], 2);
}

} // namespace

namespace {

bool searchChains(SubstContext& ctx, TTagesplan& day, std::size_t entry, std::size_t maxLength, TKettenliste& chains,
                  const ChainSearchPoll& poll, bool swap)
{
    chains.Zahl = 0;
    chains.Ketten.assign(1, TKette{});
    if (!day.Plan || entry < 1 || entry > day.EintragZahl)
        return true;
    TVertretungseintrag& e = day.Eintraege[entry];
    const std::size_t unit = FindEntryLessonUnit(ctx, day, entry);
    if (unit == 0 || e.Slot == 0 || e.Slot > kMaxSlots)
        return true;
    Search s{ctx, day, entry, std::clamp<std::size_t>(maxLength, 1, 5), chains, poll, {}, GetEntryTimeGrid(day, entry),
             {}, false, swap};
    CollectLessonClasses(ctx, day, unit, s.classes, e.has(EntryFlag::SplitLesson), e.BisDatum, e.VonDatum, e.Slot);
    // The entry's own substitute must not block the teachers the chain would move.
    const std::uint16_t substitute = e.Vertreter;
    e.Vertreter = 0;
    s.extend(e.Slot);
    day.Eintraege[entry].Vertreter = substitute;
    for (std::size_t i = 1; i <= chains.Zahl; ++i)
        rate(ctx, day, entry, chains.Ketten[i]);
    std::stable_sort(chains.Ketten.begin() + 1, chains.Ketten.end(),
                     [](const TKette& a, const TKette& b) { return a.Bewertung > b.Bewertung; });
    return !s.stopped;
}

} // namespace

bool SearchRelocationChains(SubstContext& ctx, TTagesplan& day, std::size_t entry, std::size_t maxLength,
                            TKettenliste& chains, const ChainSearchPoll& poll)
{
    return searchChains(ctx, day, entry, maxLength, chains, poll, false);
}

bool SearchSwapChains(SubstContext& ctx, TTagesplan& day, std::size_t entry, std::size_t maxLength,
                      TKettenliste& chains, const ChainSearchPoll& poll)
{
    return searchChains(ctx, day, entry, maxLength, chains, poll, true);
}

bool ExecuteRelocationChain(SubstContext& ctx, TTagesplan& day, std::size_t& entry, const TKettenliste& chains,
                            std::size_t chain)
{
    if (!day.Plan || chain < 1 || chain > chains.Zahl || chain >= chains.Ketten.size() || entry < 1 ||
        entry > day.EintragZahl)
        return false;
    const TKette& k = chains.Ketten[chain];
    const std::size_t n = k.Schritte;
    if (n == 0 || n > 5 || day.EintragZahl + n > kMaxDayEntries)
        return false;
    RemoveSubstituteTeacher(ctx, day, entry, true);
    if (entry == 0)
        return false;
    TVertretungseintrag& e = day.Eintraege[entry];
    const TVertretungseintrag previous = e;
    const std::uint32_t clear = EntryFlag::KindMask | EntryFlag::ExtraWork | EntryFlag::SubstituteFromPermanent;
    e.Vertreter = k.Schritt[1].Lehrer;
    e.Flags = (e.Flags & ~clear) | EntryKind::Statt | EntryFlag::Nachtrag;
    e.Kommentar = "statt ";
    e.VerlegtVon = k.Schritt[1].Slot;
    if (const int m = FindTeacherLessonInSlot(ctx, day, e.Vertreter, e.VerlegtVon); m > 0)
        e.Fach = day.Plan->unit(static_cast<std::size_t>(m))->Fach;
    SetEntrySubstitutionType(day, entry, 'e', true);
    if (ctx.Journal)
        ctx.Journal->JournalChangedEntry(day, previous, entry, false);
    day.Geaendert = 1;
    const TVertretungseintrag base = day.Eintraege[entry];
    auto append = [&](std::size_t i, bool last) {
        const std::size_t slot = k.Schritt[i].Slot;
        const std::size_t wentTo = i == 1 ? base.Slot : k.Schritt[i - 1].Slot;
        TVertretungseintrag x;
        ResetDayEntry(ctx, x);
        x.Klasse = base.Klasse;
        x.Lehrer = k.Schritt[i].Lehrer;
        x.VonDatum = base.VonDatum;
        x.BisDatum = base.BisDatum;
        x.Slot = static_cast<std::uint16_t>(slot);
        x.VerlegtNach = static_cast<std::uint16_t>(wentTo);
        if (last) {
            x.Flags = EntryKind::VerlegtAuf | EntryFlag::Nachtrag;
            x.Kommentar = "verlegt auf ";
        } else {
            x.Vertreter = k.Schritt[i + 1].Lehrer;
            x.VerlegtVon = k.Schritt[i + 1].Slot;
            x.Flags = EntryKind::Statt | EntryFlag::Nachtrag;
            x.Kommentar = "statt ";
        }
        if (!AddSubstitutionEntry(ctx, day, x))
            return false;
        day.Eintraege[day.EintragZahl].Einheit = static_cast<std::uint16_t>(FindEntryLessonUnit(ctx, day, day.EintragZahl));
        SetEntrySubstitutionType(day, day.EintragZahl, 'v', true);
        journalAdded(ctx, day);
        return true;
    };
    for (std::size_t i = 1; i <= n; ++i) {
        if (!append(i, i == n)) {
            RemoveSubstituteTeacher(ctx, day, entry, true);
            if (ctx.Journal)
                ctx.Journal->CloseUndoGroup();
            return false;
        }
    }
    BookEntryExtraWork(ctx, day, entry, true, true);
    if (ctx.Journal)
        ctx.Journal->CloseUndoGroup();
    return true;
}

bool ExecuteSwapChain(SubstContext& ctx, TTagesplan& day, std::size_t& entry, const TKettenliste& chains,
                      std::size_t chain)
{
    if (!day.Plan || chain < 1 || chain > chains.Zahl || chain >= chains.Ketten.size() || entry < 1 ||
        entry > day.EintragZahl)
        return false;
    const TKette& k = chains.Ketten[chain];
    const std::size_t n = k.Schritte;
    if (n < 2 || n > 5 || day.EintragZahl + n > kMaxDayEntries)
        return false;
    RemoveSubstituteTeacher(ctx, day, entry, true);
    if (entry == 0)
        return false;
    TVertretungseintrag& e = day.Eintraege[entry];
    const TVertretungseintrag previous = e;
    const std::uint32_t clear = EntryFlag::KindMask | EntryFlag::ExtraWork | EntryFlag::SubstituteFromPermanent;
    const std::uint32_t kind = EntryKind::Statt | EntryFlag::Nachtrag | EntryFlag::Swap;
    e.Vertreter = k.Schritt[1].Lehrer;
    e.Flags = (e.Flags & ~clear) | kind;
    e.Kommentar = "statt ";
    e.VerlegtVon = k.Schritt[1].Slot;
    // The absent teacher's own lesson goes to the last freed slot.
    e.VerlegtNach = k.Schritt[n - 1].Slot;
    if (const int m = FindTeacherLessonInSlot(ctx, day, e.Vertreter, e.VerlegtVon); m > 0)
        e.Fach = day.Plan->unit(static_cast<std::size_t>(m))->Fach;
    SetEntrySubstitutionType(day, entry, 'v', true);
    if (ctx.Journal)
        ctx.Journal->JournalChangedEntry(day, previous, entry, false);
    day.Geaendert = 1;
    const TVertretungseintrag base = day.Eintraege[entry];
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
        x.Slot = k.Schritt[i - 1].Slot;
        x.VerlegtNach = static_cast<std::uint16_t>(i == 2 ? base.Slot : k.Schritt[i - 2].Slot);
        if (const int m = FindTeacherLessonInSlot(ctx, day, x.Vertreter, x.VerlegtVon); m > 0)
            x.Fach = day.Plan->unit(static_cast<std::size_t>(m))->Fach;
        if (!AddSubstitutionEntry(ctx, day, x)) {
            RemoveSubstituteTeacher(ctx, day, entry, true);
            if (ctx.Journal)
                ctx.Journal->CloseUndoGroup();
            return false;
        }
        day.Eintraege[day.EintragZahl].Einheit = static_cast<std::uint16_t>(FindEntryLessonUnit(ctx, day, day.EintragZahl));
        SetEntrySubstitutionType(day, day.EintragZahl, 'v', true);
        journalAdded(ctx, day);
    }
    BookEntryExtraWork(ctx, day, entry, true, true);
    if (ctx.Journal)
        ctx.Journal->CloseUndoGroup();
    return true;
}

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
    if ((flags & (SameDay | Early)) != SameDay && teacher != e.Lehrer && !permanent) {
        std::uint16_t fallback = result;
        std::int32_t date = day.Datum;
        std::size_t schoolDays = 0;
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
            if (fallback == 0)
                fallback = static_cast<std::uint16_t>(offset + slot);
            if (!early(slot)) {
                flags &= ~(SameDay | Early);
                result = static_cast<std::uint16_t>(offset + slot);
                break;
            }
            flags |= Early;
        }
        if ((flags & (LaterDay | Early)) != LaterDay)
            result = fallback;
    }
    if (flags == 0) {
        // Any lesson of the teacher with exactly these classes, from the entry's day on.
        std::int32_t date = day.Datum;
        std::size_t schoolDays = 0;
        const std::size_t weekday0 = plan.SlotTag[e.Slot];
        for (std::size_t i = 0; i <= 3 * days && schoolDays <= days && result == 0; ++i) {
            if (i > 0 && !permanent)
                NextTimetableWeekday(ctx, plan, date);
            if (!permanent && !IsSchoolDay(ctx, date))
                continue;
            const std::size_t weekday = permanent ? (weekday0 - 1 + i) % days + 1 : static_cast<std::size_t>(date - GetWeekMonday(date) + 1);
            const std::size_t offset = permanent ? i : schoolDays;
            ++schoolDays;
            for (std::size_t p = 1; p <= plan.StundenProTag && p <= kMaxStunden; ++p) {
                const std::size_t c = plan.slotAt(weekday, p);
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
