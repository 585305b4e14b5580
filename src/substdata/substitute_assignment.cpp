#include "substdata/substitute_assignment.h"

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

namespace korva {
namespace {

namespace F = CandidateFlag;

bool busy(int s) { return s == TeacherStatus::Substitutes || s == TeacherStatus::SubstitutesDuty; }

// Kinds that describe the previous handling of the lesson and give way to a plain substitution.
bool isReplaceableKind(std::uint32_t k) { return (k >= 4 && k <= 7) || k == 9 || k == 10 || (k >= 12 && k <= 15); }

void journalChange(SubstContext& ctx, TTagesplan& day, const TVertretungseintrag& previous, std::size_t index)
{
    if (ctx.Journal)
        ctx.Journal->JournalChangedEntry(day, previous, index, false);
    day.Geaendert = 1;
}

void setKind(TVertretungseintrag& e, std::uint32_t kind)
{
    e.Flags = (e.Flags & ~(EntryFlag::KindMask | EntryFlag::ExtraWork)) | kind | EntryFlag::Nachtrag;
}

bool hasNoLessonBefore(const SubstContext& ctx, const TTagesplan& day, std::size_t teacher,
                       const TVertretungseintrag& e)
{
    if (!day.Plan || e.Slot == 0 || e.Slot > kMaxSlots)
        return false;
    const tdaten2& plan = *day.Plan;
    const std::size_t w = plan.SlotTag[e.Slot];
    const std::size_t own = plan.SlotStunde[e.Slot];
    for (std::size_t p = 1; p < own && p <= kMaxStunden; ++p) {
        const std::size_t s = plan.SlotNummer[w][p];
        if (s == 0)
            continue;
        std::size_t covered = 0;
        switch (GetTeacherSlotStatus(ctx, day, teacher, s, covered, e.VonDatum, e.BisDatum)) {
        case 1: case 3: case 5: case 7: case 8: case 10: case 12: case 13: case 15:
            return false;
        default:
            break;
        }
    }
    return true;
}

} // namespace

bool AssignSubstituteTeacher(SubstContext& ctx, TTagesplan& day, std::size_t& index,
                             const TVertretungskandidat& candidate, SubstitutionWarnings& warnings)
{
    if (index < 1 || index > day.EintragZahl || !day.Plan)
        return false;
    TVertretungskandidat c = candidate;
    const std::size_t t = c.Lehrer;
    const int grid = GetEntryTimeGrid(day, index);
    std::size_t covered = 0;
    int s = GetTeacherStatusForEntry(ctx, day, grid, index, covered, t);

    const bool joined = (c.Merkmale & F::Joined) != 0;
    if ((c.Merkmale & F::AlreadySubstitutes) &&
        (!joined || (c.Merkmale & (F::InsteadSameDay | F::InsteadLaterDay | F::Chain)))) {
        for (int guard = 0; covered != 0 && busy(s) && guard < 16; ++guard) {
            const TVertretungseintrag wanted = day.Eintraege[index];
            RemoveSubstituteTeacher(ctx, day, covered, true);
            index = FindMatchingEntry(day, wanted);
            if (index == 0)
                return false;
            const TVertretungseintrag& e = day.Eintraege[index];
            covered = 0;
            s = GetTeacherStatusByTimes(ctx, day, grid, t, covered, e.VonDatum, e.BisDatum, e.Slot);
        }
        c.Merkmale &= ~F::Joined;
    }
    if (busy(s))
        return false;
    if (t == 0)
        return false;

    bool bookAtEnd = true;
    TVertretungseintrag& e = day.Eintraege[index];
    const TVertretungseintrag previous = e;
    e.Vertreter = static_cast<std::uint16_t>(t);
    const bool exam = e.has(EntryFlag::Exam);
    const bool plainLesson = !(e.Flags & (EntryFlag::Supervision | EntryFlag::SpecialHour));

    if (e.kind() == EntryKind::Schulaufgabe) {
        e.Flags |= EntryFlag::Nachtrag;
        journalChange(ctx, day, previous, index);
    } else if ((c.Merkmale & (F::InsteadSameDay | F::InsteadLaterDay)) && c.Bezug != 0 &&
               !(c.Merkmale & (F::Wish | F::SecondTeacher)) && !exam) {
        e.VerlegtVon = c.Bezug;
        setKind(e, EntryKind::Statt);
        e.Kommentar = "statt ";
        SetEntrySubstitutionType(day, index, 'e', true);
        journalChange(ctx, day, previous, index);
        SyncRelocationCounterpart(ctx, day, index, true, true);
        if (index == 0)
            return false;
    } else if ((c.Merkmale & F::InPlaceOfClass) && !exam) {
        e.Flags &= ~(EntryFlag::KindMask | EntryFlag::ExtraWork | EntryFlag::Nachtrag);
        e.Kommentar = "";
        int balance = 0;
        const std::size_t freed = FindFreedLessonOfTeacher(ctx, day, index, t, balance, false);
        TMehrarbeitseintrag record{static_cast<std::uint16_t>(t), e.Klasse, static_cast<std::uint8_t>(e.Slot),
                                   ExtraWorkFlag::Plus | ExtraWorkFlag::KindSubstitute};
        if (freed != 0 && freed <= kMaxSlots) {
            e.Flags |= EntryFlag::Nachtrag | 5;
            const int own = FindTeacherLessonInSlot(ctx, day, t, freed);
            std::string text = "anstelle Klasse ";
            if (own > 0)
                text += FormatLessonClassesText(ctx, day, static_cast<std::size_t>(own), freed, e.BisDatum, e.VonDatum);
            text += " (" + std::string(day.Plan->Stunden[day.Plan->SlotStunde[freed]].Kuerzel.view()) + ". Std.)";
            e.Kommentar = text.substr(0, 60);
            SetEntrySubstitutionType(day, index, 'a', true);
            record.Flags |= ExtraWorkFlag::InsteadOfClass;
        } else {
            e.Flags |= EntryFlag::Nachtrag | EntryFlag::ExtraWork;
            SetEntrySubstitutionType(day, index, 'm', true);
        }
        if (ctx.Optionen.MitMeMinus) {
            AddExtraWorkRecord(ctx, day, record, true);
            bookAtEnd = false;
        }
        journalChange(ctx, day, previous, index);
    } else if (!exam) {
        if (isReplaceableKind(e.kind())) {
            e.Flags &= ~EntryFlag::KindMask;
            e.Kommentar = "";
        }
        e.Flags |= EntryFlag::Nachtrag;
        if (plainLesson && t != e.Lehrer) {
            e.Flags |= EntryFlag::ExtraWork;
            SetEntrySubstitutionType(day, index, 'm', true);
        }
        journalChange(ctx, day, previous, index);
    }

    TVertretungseintrag& now = day.Eintraege[index];
    if (plainLesson && !exam && hasNoLessonBefore(ctx, day, t, now))
        warnings.NoLessonBefore += FormatTeacherName(day, static_cast<int>(t), 2) + "\r\n";
    BookEntryExtraWork(ctx, day, index, true, bookAtEnd);
    DeriveSubstituteCategory(ctx, day, index, true);
    if (ctx.Journal)
        ctx.Journal->CloseUndoGroup();
    return true;
}

std::string FormatSubstitutionWarnings(const SubstitutionWarnings& w)
{
    auto single = [](const std::string& list) {
        const std::size_t first = list.find("\r\n");
        return first == std::string::npos || first + 2 >= list.size();
    };
    std::string message;
    if (!w.NoLessonBefore.empty())
        message += w.NoLessonBefore +
                   (single(w.NoLessonBefore) ? "hat vor der Vertretung keinen Unterricht." : "haben vor der Vertretung keinen Unterricht.") +
                   "\r\n\r\n";
    if (!w.AwayDayBefore.empty())
        message += w.AwayDayBefore +
                   (single(w.AwayDayBefore) ? "ist am Vortag abwesend." : "sind am Vortag abwesend.") + "\r\n\r\n";
    if (!message.empty())
        message += "Gegebenenfalls benachrichtigen !!\r\n\r\n";
    if (!w.FreeBeforeAfternoon.empty())
        message += w.FreeBeforeAfternoon + "\r\n" +
                   (single(w.FreeBeforeAfternoon) ? "hat vor dem Nachmittagsunterricht eine Freistunde bekommen."
                                                  : "haben vor dem Nachmittagsunterricht eine Freistunde bekommen.") +
                   "\r\n\r\nGegebenenfalls \xFC" "berpr\xFC" "fen !!";
    return message;
}

} // namespace korva
