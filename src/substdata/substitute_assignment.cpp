/*
 * Puts a chosen substitute into an entry of a day's list and carries out what follows from it:
 * clashing substitutions are taken back, kind, comment and room are set, extra work is booked and
 * warnings are gathered. AssignSubstituteTeacher runs the steps of one SubstituteAssignment in a
 * fixed order, all on the entry named by the shared index. Removing entries or rooms can move that
 * entry, so index is passed by reference, and 0 means it was lost. Changes go to the undo journal
 * with the state before them, and the last step closes their group. The tests for free periods,
 * the previous day and rooms can also be used on their own.
 */
#include "substdata/substitute_assignment.h"

#include "plandata/tdaten2.h"
#include "substdata/day_records.h"
#include "substdata/entry_maintenance.h"
#include "substdata/entry_tests.h"
#include "substdata/extra_work.h"
#include "substdata/day_lessons.h"
#include "substdata/presence_tests.h"
#include "substdata/slot_status.h"
#include "substdata/relocation_chains.h"
#include "substdata/subst_context.h"
#include "substdata/timetables.h"
#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/rooms_at_slots.h"

#include <algorithm>
#include <vector>
#include "substdata/substitute_candidates.h"

namespace korva {
namespace {

namespace F = CandidateFlag;

bool busy(int s) { return s == TeacherStatus::Substitutes || s == TeacherStatus::SubstitutesDuty; }

// Whether special hour n is one that needs a substitute; the set holds special hour n as
// member n + 1, as every set of special hours does.
bool needsSubstitute(const tstundenplaninfo* info, int special)
{
    // Numbers of 0 or below are turned down before the cast, which would make a huge member number
    // of a negative one.
    return info && special > 0 && IsSetMember(static_cast<std::size_t>(special) + 1, info->Listen[ListSet::Sonderstunden]);
}

// Kinds that describe the previous handling of the lesson and give way to a plain substitution.
bool isReplaceableKind(EntryKind k)
{
    // Both ranges rely on the order of the enumerators: a kind inserted between their ends in
    // EntryKind becomes replaceable too.
    return (k >= EntryKind::VerlegtAuf && k <= EntryKind::Schulaufgabe) || k == EntryKind::FindetStatt ||
           k == EntryKind::Entfaellt || (k >= EntryKind::EntfaelltInfo && k <= EntryKind::Pruefung);
}

void journalChange(SubstContext& ctx, TTagesplan& day, const TVertretungseintrag& previous, std::size_t index)
{
    if (ctx.Journal)
        ctx.Journal->JournalChangedEntry(day, previous, index, false);
    // Set with or without a journal, so a change reported here always marks the day.
    day.Geaendert = 1;
}

void setKind(TVertretungseintrag& e, EntryKind kind)
{
    // The old kind bits must go first, or the OR would blend two kinds into another. ExtraWork is
    // dropped as well, so a caller that wants it has to set it afterwards; other flags such as
    // Marked stay.
    e.Flags = (e.Flags & ~(EntryFlag::KindMask | EntryFlag::ExtraWork)) | kindBits(kind) | EntryFlag::Nachtrag;
}

bool isStatusBusyBefore(int s)
{
    // Shared by the test for lessons before the slot and the one for the previous day, so a change
    // to this list alters both warnings.
    switch (s) {
    case 1: case 3: case 5: case 7: case 8: case 10: case 12: case 13: case 15:
        return true;
    default:
        return false;
    }
}

// The lesson text of what the teacher holds in the slot: the classes of his own lesson there,
// else the lesson of the entry he covers (with its subject when asked).
std::string joinedLessonText(const SubstContext& ctx, const TTagesplan& day, std::size_t index, std::size_t teacher,
                             std::uint16_t& room, bool withSubject, bool self)
{
    const TVertretungseintrag& e = day.Eintraege[index];
    const tdaten2& plan = *day.Plan;
    // Reset first, so that the early return below leaves 0, which joinLesson takes as no room to
    // copy.
    room = 0;
    const int own = FindTeacherLessonInSlot(ctx, day, teacher, e.Slot);
    if (own > 0) {
        // A result below 0 becomes 0, because the cast to 16 bits would turn it into a large room
        // number.
        room = static_cast<std::uint16_t>(std::max(0, GetTeacherRoom(plan, teacher, e.Slot, 1)));
        std::string text = FormatLessonClassesText(ctx, day, static_cast<std::size_t>(own), e.Slot, e.BisDatum, e.VonDatum);
        if (withSubject)
            if (const TEinheit* u = plan.unit(static_cast<std::size_t>(own)); u && plan.subject(u->Fach))
                text += "(" + std::string(plan.subject(u->Fach)->Kuerzel.view()) + ")";
        return text;
    }
    std::size_t covered = 0;
    GetTeacherStatusByTimes(ctx, day, GetEntryTimeGrid(day, index), teacher, covered, e.VonDatum, e.BisDatum, e.Slot);
    // The substitute already stands in the entry when this runs, so the search can come back with
    // the entry itself. joinLesson passes self as false to rule that out; joinOtherMarkedEntries
    // passes true, since there the entry itself is the lesson the others join.
    if (covered < 1 || covered > day.EintragZahl || (covered == index && !self))
        return {};
    const TVertretungseintrag& x = day.Eintraege[covered];
    room = x.Vertretungsraum;
    // Without a usable unit, or for a split lesson, only the short name of the class can be given,
    // and the subject is left out even when asked for.
    if (x.has(EntryFlag::SplitLesson) || x.Einheit == 0 || !plan.unit(x.Einheit)) {
        const tkla2* k = plan.schoolClass(x.Klasse);
        return k ? std::string(k->Kuerzel.view()) : std::string();
    }
    return FormatEntryLessonText(ctx, day, covered, withSubject);
}

} // namespace

bool HasNoLessonBeforeSlot(const SubstContext& ctx, const TTagesplan& day, std::size_t teacher, std::size_t slot,
                           std::int32_t from, std::int32_t to)
{
    // Input that cannot be judged answers false, so it raises no warning.
    if (!day.Plan || slot == 0 || slot > kMaxSlots)
        return false;
    const tdaten2& plan = *day.Plan;
    // A permanent plan holds the whole week, so the weekday comes from the slot; a dated day has
    // one weekday for all its slots.
    const std::size_t w = IsPermanentPlan(ctx, day) ? plan.SlotTag[slot] : day.Wochentag;
    if (w == 0 || w > plan.TageZahl)
        return true;
    const std::size_t own = plan.SlotStunde[slot];
    // Looks only at earlier periods of the same weekday: for a slot in period 4 these are 1 to 3,
    // and for period 1 the loop does not run and the answer is true.
    for (std::size_t p = 1; p < own && p <= kMaxStunden; ++p) {
        const std::size_t s = plan.SlotNummer[w][p];
        std::size_t covered = 0;
        // Slot number 0 means the timetable has no slot at that weekday and period. The first busy
        // period settles the answer.
        if (s != 0 && isStatusBusyBefore(GetTeacherSlotStatus(ctx, day, teacher, s, covered, from, to)))
            return false;
    }
    return true;
}

// Tells how the teacher stands on the school day before the entry: 0 when he is busy then or
// nothing can be read, 1 when he is free in a permanent plan, 2 when he is free but that day is
// already past or well under way, 3 when it still lies ahead. CollectSubstituteWarnings warns only
// at 3.
int GetTeacherPreviousDayStatus(SubstContext& ctx, const TTagesplan& day, std::size_t index, std::size_t teacher)
{
    if (!day.Plan || index < 1 || index > day.EintragZahl || teacher == 0)
        return 0;
    const tdaten2& plan = *day.Plan;
    const TVertretungseintrag& e = day.Eintraege[index];
    const bool permanent = IsPermanentPlan(ctx, day);
    auto busyOn = [&](const TTagesplan& other, std::size_t weekday, std::size_t who) {
        // Days, periods and slot numbers come from the other day's own plan, since its timetable
        // may be laid out differently.
        const tdaten2& op = *other.Plan;
        if (who == 0 || weekday == 0 || weekday > op.TageZahl)
            return false;
        for (std::size_t p = 1; p <= op.StundenProTag && p <= kMaxStunden; ++p) {
            const std::size_t s = op.SlotNummer[weekday][p];
            std::size_t covered = 0;
            if (s != 0 && isStatusBusyBefore(GetTeacherSlotStatus(ctx, other, who, s, covered, e.VonDatum, e.BisDatum)))
                return true;
        }
        return false;
    };
    if (permanent) {
        if (e.Slot == 0 || e.Slot > kMaxSlots || plan.TageZahl == 0)
            return 0;
        const std::size_t w = plan.SlotTag[e.Slot];
        // The week wraps round in a permanent plan: with 5 days, day 1 looks at day 5 and day 3 at
        // day 2.
        const std::size_t before = w <= 1 ? plan.TageZahl : w - 1;
        return busyOn(day, before, teacher) ? 0 : 1;
    }
    // A working copy that the next call moves back; the day read and the comparison with today
    // both use the moved date.
    std::int32_t date = day.Datum;
    PreviousTimetableWeekday(ctx, plan, date);
    DayHandle previous = GetDayPlanToRead(ctx, date);
    if (!previous || !previous->Plan)
        return 0;
    std::size_t who = teacher;
    // Teacher numbers hold only within one plan, so they can be used directly only when both days
    // share the same plan object.
    if (previous->Plan != day.Plan) {
        // Another timetable: the same teacher by his short name.
        who = 0;
        const std::string_view name = plan.teacher(teacher)->Kuerzel.view();
        for (std::size_t t = 1; t <= previous->Plan->LehrerZahl; ++t)
            if (previous->Plan->teacher(t)->Kuerzel.view() == name)
                who = t;
    }
    // A teacher whose short name is not in the other plan has number 0 here and counts as not
    // busy, so the result becomes 2 or 3.
    if (who != 0 && busyOn(*previous, previous->Wochentag, who))
        return 0;
    const std::int32_t today = ctx.Tagesdatum();
    // When the previous school day is today, the hour decides: at 12 the result is 3, from 13 on
    // it is 2. Without an hour clock, today counts as still ahead.
    if (date < today || (date == today && ctx.hourClock && ctx.hourClock() >= 13))
        return 2;
    return 3;
}

// Tests the slot the lesson was moved away from: the classes come from the entry's unit on this
// day, the gap test runs on the source day. Whatever cannot be judged, such as no relocation, an
// unreadable day or no classes, answers true, so that CollectAfternoonGapWarning stays silent.
bool LeavesNoGapAtRelocationSource(SubstContext& ctx, const TTagesplan& day, std::size_t index)
{
    if (!day.Plan || index < 1 || index > day.EintragZahl)
        return true;
    const TVertretungseintrag& e = day.Eintraege[index];
    if (e.VerlegtVon == 0)
        return true;
    const std::size_t slot = RelocationReference::slotOf(e.VerlegtVon);
    // Declared outside the branch so that the other day stays held while source points to it.
    DayHandle held;
    const TTagesplan* source = &day;
    // VerlegtVon carries both a slot and a day offset. Offset 0 means the same day, and a
    // permanent plan has no dates to shift, so both keep the day at hand.
    if (RelocationReference::dayOffsetOf(e.VerlegtVon) != 0 && !IsPermanentPlan(ctx, day)) {
        std::int32_t date = day.Datum;
        ShiftDateBySchoolDays(ctx, *day.Plan, date, e.VerlegtVon);
        held = GetDayPlanToRead(ctx, date);
        if (!held || !held->Plan)
            return true;
        source = held.get();
    }
    TKlassenliste classes;
    if (e.Einheit != 0)
        CollectLessonClasses(ctx, day, e.Einheit, classes, false, e.BisDatum, e.VonDatum, 0);
    if (classes.Anzahl == 0)
        return true;
    return LeavesNoGapForClasses(ctx, *source, classes, slot);
}

// The same gap test as for a relocation source, but on the entry's own day and slot. An entry
// without unit, slot or classes passes.
bool CheckEntryLessonClasses(const SubstContext& ctx, const TTagesplan& day, std::size_t index)
{
    if (!day.Plan || index < 1 || index > day.EintragZahl)
        return true;
    const TVertretungseintrag& e = day.Eintraege[index];
    if (e.Einheit == 0 || e.Slot == 0)
        return true;
    TKlassenliste classes;
    CollectLessonClasses(ctx, day, e.Einheit, classes, false, e.BisDatum, e.VonDatum, 0);
    return classes.Anzahl == 0 || LeavesNoGapForClasses(ctx, day, classes, e.Slot);
}

// Only searches; AssignRoomToEntry does the writing. A joined lesson first tries rooms with enough
// seats for all pupils. Then come the unit's room, the substitute's own room, and one room group:
// the unit's subject rooms if it has such a group, otherwise the substitute's group. The classroom
// of the unit's class is the last resort, and 0 means nothing was found.
std::size_t FindRoomForEntry(const SubstContext& ctx, const TTagesplan& day, std::size_t index, std::size_t unit)
{
    if (!day.Plan || index < 1 || index > day.EintragZahl)
        return 0;
    const tdaten2& plan = *day.Plan;
    const TVertretungseintrag& e = day.Eintraege[index];
    // Only status 0 counts as free. The number test comes first, so an unset room field of 0 is
    // never looked up.
    auto freeFor = [&](std::size_t room) { return room != 0 && plan.room(room) && GetRoomStatusForEntry(ctx, day, room, index) == 0; };
    std::size_t d = 0;
    int pupils = 0;
    if (e.kind() == EntryKind::ZusammenMit && e.Vertreter != 0) {
        const std::size_t v = e.Vertreter;
        // Stays 0 for entries that are not joined lessons, so the seat test at the end asks
        // nothing of them. For 40 pupils a room with 40 seats is enough, one with 39 is not.
        pupils = CountTeacherPupilsInSlot(ctx, day, index, v, e.Slot);
        const int own = GetTeacherRoom(plan, v, e.Slot, 1);
        // Not tested for being free, because it is the substitute's own lesson that takes up this
        // room.
        if (own > 0 && plan.room(static_cast<std::size_t>(own)) && plan.room(static_cast<std::size_t>(own))->Platzzahl >= pupils)
            d = static_cast<std::size_t>(own);
        // Another entry that he covers in the same slot wins over his own room, as its room is
        // returned at once.
        for (std::size_t i = 1; i <= day.EintragZahl; ++i) {
            const TVertretungseintrag& x = day.Eintraege[i];
            if (i == index || x.Slot != e.Slot || x.Vertreter != v || x.isAbsence() ||
                (x.Flags & (EntryFlag::WholeSchool | EntryFlag::Supervision | EntryFlag::SpecialHour)))
                continue;
            if (const TRaum* r = plan.room(x.Vertretungsraum); r && r->Platzzahl >= pupils)
                return x.Vertretungsraum;
        }
    }
    // The unit comes from the caller and may differ from the entry's own. If it does not exist,
    // only the substitute's rooms can still be found.
    const TEinheit* u = plan.unit(unit);
    if (d == 0) {
        const TLehrer* v = plan.teacher(e.Vertreter);
        if (u && freeFor(u->Raum)) {
            d = u->Raum;
        } else if (v && freeFor(v->Lehrerraum)) {
            d = v->Lehrerraum;
        } else if (u && u->Fachraumgruppe != 0) {
            // Room lists start at 1, hence the check against the array size as well as the count.
            // The first free room in the group's order is taken.
            if (const TFachraumgruppe* g = u->Fachraumgruppe <= plan.FachraumgruppenZahl ? plan.Fachraumgruppen[u->Fachraumgruppe] : nullptr)
                for (std::size_t r = 1; r <= g->Anzahl && r < g->Raeume.size() && d == 0; ++r)
                    if (freeFor(g->Raeume[r]))
                        d = g->Raeume[r];
        } else if (v && v->Raumgruppe != 0 && v->Raumgruppe <= plan.RaumgruppenZahl) {
            // This group is a set of room numbers, not a list, so all rooms are tried in rising
            // order and the lowest free member wins.
            if (const TKLRGruppe* g = plan.Raumgruppen[v->Raumgruppe])
                for (std::size_t r = 1; r <= plan.RaeumeZahl && d == 0; ++r)
                    if (IsSetMember(r, g->Menge) && freeFor(r))
                        d = r;
        }
    }
    if (d != 0)
        return d;
    const tkla2* k = u ? plan.schoolClass(u->Klasse) : nullptr;
    if (k && freeFor(k->Klassenraum) && plan.room(k->Klassenraum)->Platzzahl >= pupils)
        return k->Klassenraum;
    return 0;
}

// True when the entry has a substitute room at the end, which includes an earlier one that stays
// because the search found nothing. The index is by reference, since taking out the old room can
// move the entry or drop it.
bool AssignRoomToEntry(SubstContext& ctx, TTagesplan& day, std::size_t& index, std::size_t unit, bool journal)
{
    if (index < 1 || index > day.EintragZahl)
        return false;
    const std::size_t r = FindRoomForEntry(ctx, day, index, unit);
    if (r != 0 && r != day.Eintraege[index].Vertretungsraum) {
        if (day.Eintraege[index].has(EntryFlag::RoomFromPermanent)) {
            // Clearing the mark is journaled as a change of its own, before the room itself is
            // touched.
            const TVertretungseintrag previous = day.Eintraege[index];
            day.Eintraege[index].Flags &= ~EntryFlag::RoomFromPermanent;
            if (journal)
                journalChange(ctx, day, previous, index);
        }
        if (day.Eintraege[index].Vertretungsraum != 0)
            RemoveSubstituteRoom(ctx, day, index, journal);
        if (index == 0)
            return false;
        // Copied again after the removal, so the journal gets the entry as it stands now, at its
        // present index.
        const TVertretungseintrag previous = day.Eintraege[index];
        day.Eintraege[index].Vertretungsraum = static_cast<std::uint16_t>(r);
        if (journal)
            journalChange(ctx, day, previous, index);
    }
    return day.Eintraege[index].Vertretungsraum != 0;
}

bool AssignSubstituteTeacher(SubstContext& ctx, TTagesplan& day, std::size_t& index,
                             const TVertretungskandidat& candidate, SubstitutionWarnings& warnings)
{
    // The short form searches no room and passes no chains. A candidate marked Chain then skips
    // the chain branch in takeEntry and is handled by a later one that fits.
    return AssignSubstituteTeacher(ctx, day, index, candidate, warnings, false, nullptr);
}

namespace {

// One assignment of a substitute to an entry, step by step. `index` follows the entry when the
// steps move it in the day's list; 0 means it was lost.
struct SubstituteAssignment {
    SubstContext& ctx;
    TTagesplan& day;
    std::size_t& index;
    // A copy, because the steps drop and add features (Joined, BoundByLesson) that the caller's
    // candidate must not see changed.
    TVertretungskandidat c;
    SubstitutionWarnings& warnings;
    const tdaten2& plan;
    std::size_t t = 0;
    int grid = 0;
    // The entry before the substitute went in; the steps hand it to the journal as the state to
    // return to.
    TVertretungseintrag previous;
    bool exam = false;
    bool plainLesson = false;
    // What the substitute himself has in the slot: above 0 a unit, below 0 a special hour with its
    // sign turned, 0 nothing.
    int own = 0;
    const tstundenplaninfo* info = nullptr;
    // Cleared by the steps that have already booked the extra work, so that finish does not book
    // it again.
    bool bookAtEnd = true;
    bool warned = false; // the chain carried out warned of its own substitutes
    // Positions of the marked entries that joined the lesson; the two room steps treat them along
    // with the main entry.
    std::vector<std::size_t> others;
    const TKettenliste* chainsGiven = nullptr;

    // Reads the day's plan at once, so the caller must have checked that there is one.
    SubstituteAssignment(SubstContext& context, TTagesplan& plans, std::size_t& entry, const TVertretungskandidat& candidate,
                         SubstitutionWarnings& found)
        : ctx(context), day(plans), index(entry), c(candidate), warnings(found), plan(*plans.Plan), t(candidate.Lehrer)
    {
    }

    // takeEntry picks at most one of the steps from giveUpOwnLesson to plainSubstitution; the
    // remaining ones run in the order given here.
    bool freeTheSubstitute();
    bool takeEntry();
    void giveUpOwnLesson();
    bool relocateLesson();
    void replaceFreedLesson();
    void joinLesson();
    void plainSubstitution();
    void joinOtherMarkedEntries();
    void dropUnusableRooms();
    bool findRoom();
    void finish();
};

// A candidate who substitutes elsewhere in the slot is taken away there first, unless he only
// joins the pupils into that lesson. False when he stays busy.
bool SubstituteAssignment::freeTheSubstitute()
{
    std::size_t covered = 0;
    int s = GetTeacherStatusForEntry(ctx, day, grid, index, covered, t);
    const bool joinedAsked = (c.Merkmale & F::Joined) != 0;
    // Joined alone leaves his other substitution in place, as that is the lesson to join. Together
    // with InsteadSameDay, InsteadLaterDay or Chain it does not, because he then has to be free.
    if ((c.Merkmale & F::AlreadySubstitutes) &&
        (!joinedAsked || (c.Merkmale & (F::InsteadSameDay | F::InsteadLaterDay | F::Chain)))) {
        // He may cover several entries in the slot, so this repeats until none is left. The guard
        // stops after 16 rounds in case a removal does not change his status.
        for (int guard = 0; covered != 0 && busy(s) && guard < 16; ++guard) {
            // Removing him elsewhere can shift the list, so the entry is remembered by content and
            // looked up again.
            const TVertretungseintrag wanted = day.Eintraege[index];
            RemoveSubstituteTeacher(ctx, day, covered, true);
            index = FindMatchingEntry(day, wanted);
            if (index == 0)
                return false;
            const TVertretungseintrag& e = day.Eintraege[index];
            covered = 0;
            s = GetTeacherStatusByTimes(ctx, day, grid, t, covered, e.VonDatum, e.BisDatum, e.Slot);
        }
        // The lesson he could have joined is gone, so takeEntry must not choose joinLesson any
        // more.
        c.Merkmale &= ~F::Joined;
    }
    // A joined lesson shares the slot with what the substitute holds there already.
    return !(busy(s) && !(c.Merkmale & F::Joined)) && t != 0;
}

// The substitute goes into the entry (or a copy of it for a second teacher), and the entry
// becomes what his features say. False when the entry could not be taken.
bool SubstituteAssignment::takeEntry()
{
    if (c.Merkmale & F::SecondTeacher) {
        const std::size_t before = day.EintragZahl;
        AddSecondSubstituteEntry(ctx, day, index, t);
        // A full day gets no copy, and the choice must not land on some other entry instead.
        if (day.EintragZahl == before)
            return false;
        index = day.EintragZahl;
    }
    // Has to be taken before the substitute is written in, or undo would bring him back as well.
    previous = day.Eintraege[index];
    day.Eintraege[index].Vertreter = static_cast<std::uint16_t>(t);
    const TVertretungseintrag snapshot = day.Eintraege[index];
    exam = snapshot.has(EntryFlag::Exam);
    plainLesson = !(snapshot.Flags & (EntryFlag::Supervision | EntryFlag::SpecialHour));
    own = FindTeacherLessonInSlot(ctx, day, t, snapshot.Slot);
    info = ctx.timetable(day.PlanIndex);
    // A duty before or after the period leaves his special hour to him; a duty during it does not.
    const bool duringPeriod = !snapshot.has(EntryFlag::Supervision) ||
                              (snapshot.Klasse >= 1 && snapshot.Klasse <= plan.AufsichtenZahl &&
                               plan.Aufsichten[snapshot.Klasse].Lage == 1);
    // With own at -3, special hour 3 is looked up. The feature is added here even if the candidate
    // came without it, which leads to giveUpOwnLesson below.
    if (duringPeriod && own < 0 && needsSubstitute(info, -own))
        c.Merkmale |= F::BoundByLesson;

    // A wish, a second teacher or an exam moves no lessons: such choices pass over relocation and
    // chain and fall to a later branch.
    const bool plainChoice = !(c.Merkmale & (F::Wish | F::SecondTeacher)) && !exam;
    // The first branch that fits wins, so the order matters: a Schulaufgabe keeps its kind
    // whatever the features say, and an own lesson to give up goes before relocation, chain and
    // joining.
    if (snapshot.kind() == EntryKind::Schulaufgabe) {
        day.Eintraege[index].Flags |= EntryFlag::Nachtrag;
        journalChange(ctx, day, previous, index);
    } else if (c.Merkmale & F::BoundByLesson) {
        giveUpOwnLesson();
    } else if ((c.Merkmale & (F::InsteadSameDay | F::InsteadLaterDay)) && c.Bezug != 0 && plainChoice) {
        return relocateLesson();
    } else if ((c.Merkmale & F::Chain) && chainsGiven && c.Bezug >= 1 && c.Bezug <= chainsGiven->Zahl && plainChoice) {
        // The chain books its own entries; the entry's state before stays the undo's.
        day.Eintraege[index] = previous;
        if (!ExecuteRelocationChain(ctx, day, index, *chainsGiven, c.Bezug, warnings))
            return false;
        bookAtEnd = false;
        // finish then leaves out its own warnings, which would repeat those of the chain.
        warned = true;
    } else if ((c.Merkmale & F::InPlaceOfClass) && !exam) {
        replaceFreedLesson();
    } else if (c.Merkmale & F::Joined) {
        joinLesson();
    } else if (!exam) {
        plainSubstitution();
    }
    return true;
}

// The substitute gives up his own lesson or special hour: it gets an entry of its own.
void SubstituteAssignment::giveUpOwnLesson()
{
    const TVertretungseintrag snapshot = day.Eintraege[index];
    TVertretungseintrag mine;
    ResetDayEntry(ctx, mine);
    mine.Lehrer = static_cast<std::uint16_t>(t);
    mine.Slot = snapshot.Slot;
    mine.Flags = EntryFlag::Nachtrag | EntryFlag::TeacherAbsent;
    if (own > 0 && plan.unit(static_cast<std::size_t>(own))) {
        mine.Einheit = static_cast<std::uint16_t>(own);
        mine.Klasse = plan.unit(static_cast<std::size_t>(own))->Klasse;
        mine.Fach = plan.unit(static_cast<std::size_t>(own))->Fach;
    } else if (own < 0) {
        // A special hour stores its number in the class field: own at -4 gives class 4 with the
        // SpecialHour flag.
        mine.Klasse = static_cast<std::uint16_t>(-own);
        mine.Flags |= EntryFlag::SpecialHour;
    }
    mine.Raum = mine.Vertretungsraum = static_cast<std::uint16_t>(std::max(0, GetTeacherRoom(plan, t, snapshot.Slot, 1)));
    const bool ownLesson = own > 0 || (own < 0 && needsSubstitute(info, -own));
    // The order of the tests matters: an entry that already exists is not added twice, and the
    // journal is asked last so that the insertion happens without one too. The new entry is then
    // read from the end of the list.
    if (ownLesson && FindMatchingEntry(day, mine) == 0 && AddSubstitutionEntry(ctx, day, mine) && ctx.Journal)
        ctx.Journal->JournalAddedOrRemovedEntry(day, day.Eintraege[day.EintragZahl], 2);
    // Fetched only after the insertion, so it does not depend on the list having stayed in place.
    TVertretungseintrag& e = day.Eintraege[index];
    // With no unit given up, the substitution counts as extra work, except for supervisions and
    // special hours. With one, the entry names the classes he leaves instead, and setKind takes
    // the extra-work mark away.
    if (own <= 0) {
        if (isReplaceableKind(e.kind())) {
            e.Flags &= ~EntryFlag::KindMask;
            e.Kommentar = "";
        }
        e.Flags |= EntryFlag::Nachtrag;
        if (plainLesson) {
            e.Flags |= EntryFlag::ExtraWork;
            SetEntrySubstitutionType(day, index, 'm', true);
        }
    } else {
        setKind(e, EntryKind::AnstelleKlasse);
        // Comments are cut to 60 characters including the prefix: "anstelle Klasse " takes 16,
        // which leaves 44 for the classes.
        e.Kommentar = ("anstelle Klasse " + FormatLessonClassesText(ctx, day, static_cast<std::size_t>(own), e.Slot,
                                                                   e.BisDatum, e.VonDatum)).substr(0, 60);
        SetEntrySubstitutionType(day, index, 'a', true);
    }
    journalChange(ctx, day, previous, index);
}

// The substitute gives a lesson of his own from another slot instead ("statt"); a gap it leaves
// before afternoon lessons is warned of. False when the entry was lost.
bool SubstituteAssignment::relocateLesson()
{
    TVertretungseintrag& e = day.Eintraege[index];
    e.VerlegtVon = c.Bezug;
    setKind(e, EntryKind::Statt);
    e.Kommentar = "statt ";
    SetEntrySubstitutionType(day, index, 'e', true);
    journalChange(ctx, day, previous, index);
    // The counterpart is synced after the entry is complete and journaled, because the call can
    // move or lose the entry. The reference e must not be used after it.
    SyncRelocationCounterpart(ctx, day, index, true, true);
    if (index == 0)
        return false;
    // Needs VerlegtVon set above and the index as updated by the sync.
    if (!(c.Merkmale & F::EarlyPeriod))
        CollectAfternoonGapWarning(ctx, day, index, warnings);
    return true;
}

// The substitute's class is away, so he takes the entry in place of its lesson.
void SubstituteAssignment::replaceFreedLesson()
{
    TVertretungseintrag& e = day.Eintraege[index];
    e.Flags &= ~(EntryFlag::KindMask | EntryFlag::ExtraWork | EntryFlag::Nachtrag);
    e.Kommentar = "";
    int balance = 0;
    const std::size_t freed = FindFreedLessonOfTeacher(ctx, day, index, t, balance, false);
    // Starts as plain extra work for the substitute; InsteadOfClass is added only when a freed
    // lesson turns up.
    TMehrarbeitseintrag record{static_cast<std::uint16_t>(t), e.Klasse, static_cast<std::uint8_t>(e.Slot),
                               ExtraWorkFlag::Plus | ExtraWorkFlag::KindSubstitute};
    // The result is a slot number, with 0 for none. It may lie in another period than the entry,
    // which is why the comment names the period.
    if (freed != 0 && freed <= kMaxSlots) {
        e.Flags |= EntryFlag::Nachtrag | 5;
        const int freedUnit = FindTeacherLessonInSlot(ctx, day, t, freed);
        // The freed lesson's classes are away just then, so they are named as the lesson has them.
        std::string text = "anstelle Klasse ";
        if (freedUnit > 0)
            text += GetUnitClassPrintName(plan, static_cast<std::size_t>(freedUnit));
        // A period with the short name 3 gives " (3. Std.)".
        text += " (" + std::string(plan.Stunden[plan.SlotStunde[freed]].Kuerzel.view()) + ". Std.)";
        e.Kommentar = text.substr(0, 60);
        SetEntrySubstitutionType(day, index, 'a', true);
        record.Flags |= ExtraWorkFlag::InsteadOfClass;
    } else {
        e.Flags |= EntryFlag::Nachtrag | EntryFlag::ExtraWork;
        SetEntrySubstitutionType(day, index, 'm', true);
    }
    // The record is written here directly, so booking at the end is switched off. Without this
    // option the usual booking in finish applies.
    if (ctx.Optionen.MitMeMinus) {
        AddExtraWorkRecord(ctx, day, record, true);
        bookAtEnd = false;
    }
    journalChange(ctx, day, previous, index);
}

void SubstituteAssignment::joinLesson()
{
    std::uint16_t room = 0;
    const std::string text = joinedLessonText(ctx, day, index, t, room, false, false);
    TVertretungseintrag& e = day.Eintraege[index];
    // Without a known room the entry keeps the one it has; findRoom may still find another.
    if (room != 0)
        e.Vertretungsraum = room;
    setKind(e, EntryKind::ZusammenMit);
    // "zusammen mit " takes 13 of the 60 characters, leaving 47 for the lesson.
    e.Kommentar = ("zusammen mit " + text).substr(0, 60);
    SetEntrySubstitutionType(day, index, 'z', true);
    journalChange(ctx, day, previous, index);
}

void SubstituteAssignment::plainSubstitution()
{
    TVertretungseintrag& e = day.Eintraege[index];
    // Kinds outside the replaceable ones keep their bits and their comment.
    if (isReplaceableKind(e.kind())) {
        e.Flags &= ~EntryFlag::KindMask;
        e.Kommentar = "";
    }
    e.Flags |= EntryFlag::Nachtrag;
    // A teacher put back into his own lesson earns no extra work, nor does a supervision or
    // special hour.
    if (plainLesson && t != e.Lehrer) {
        e.Flags |= EntryFlag::ExtraWork;
        SetEntrySubstitutionType(day, index, 'm', true);
    }
    journalChange(ctx, day, previous, index);
}

// Several marked entries: the others join the lesson the substitute now holds.
void SubstituteAssignment::joinOtherMarkedEntries()
{
    if (!day.Eintraege[index].has(EntryFlag::Marked))
        return;
    std::uint16_t room = 0;
    // Built once, before the loop, from the main entry as the steps before have left it, this time
    // with the subject.
    const std::string text = joinedLessonText(ctx, day, index, t, room, true, true);
    for (std::size_t i = 1; i <= day.EintragZahl; ++i) {
        if (i == index || !day.Eintraege[i].has(EntryFlag::Marked) || day.Eintraege[i].isAbsence())
            continue;
        // Each joined entry needs its own copy for the journal, since previous belongs to the main
        // entry alone.
        const TVertretungseintrag before = day.Eintraege[i];
        TVertretungseintrag& m = day.Eintraege[i];
        m.Vertreter = static_cast<std::uint16_t>(t);
        setKind(m, EntryKind::ZusammenMit);
        m.Kommentar = ("zusammen mit " + text).substr(0, 60);
        m.Fach = day.Eintraege[index].Fach;
        SetEntrySubstitutionType(day, i, 'z', true);
        journalChange(ctx, day, before, i);
        others.push_back(i);
    }
}

// A substitute room that is no longer usable goes.
void SubstituteAssignment::dropUnusableRooms()
{
    // Has to run before the room search: AssignRoomToEntry keeps an existing room when it finds no
    // other, so an unusable one would stay.
    std::vector<std::size_t> all{index};
    all.insert(all.end(), others.begin(), others.end());
    for (std::size_t i : all) {
        TVertretungseintrag& x = day.Eintraege[i];
        // Exam entries keep their room whatever its status.
        if (x.Vertretungsraum == 0 || x.has(EntryFlag::Exam))
            continue;
        const int rs = GetRoomStatusForEntry(ctx, day, x.Vertretungsraum, i);
        if (rs >= 3 && rs <= 6) {
            const TVertretungseintrag before = x;
            x.Vertretungsraum = 0;
            journalChange(ctx, day, before, i);
        }
    }
}

// A room for the lesson: the unit's, else the class's own room when free; the joined entries
// take the same. False when the entry was lost.
bool SubstituteAssignment::findRoom()
{
    if (day.Eintraege[index].Flags & (EntryFlag::Supervision | EntryFlag::SpecialHour | EntryFlag::Exam))
        return true;
    const TVertretungseintrag& e = day.Eintraege[index];
    // The search goes by the unit actually taught: his own lesson in the slot, else, if he teaches
    // the whole class, a unit he has with it. With 0 only rooms tied to the substitute come into
    // question.
    std::size_t unit = own > 0 ? static_cast<std::size_t>(own) : 0;
    if (unit == 0 && (c.Merkmale & F::TeachesWholeClass) && e.kind() != EntryKind::Schulaufgabe)
        unit = FindNextLessonUnit(plan, t, e.Klasse, 0, 1);
    // The entry's own class gives the last chance here. FindRoomForEntry looks only at the class
    // of the unit, which may be another or none.
    if (!AssignRoomToEntry(ctx, day, index, unit, true) && index != 0) {
        TVertretungseintrag& x = day.Eintraege[index];
        const tkla2* k = plan.schoolClass(x.Klasse);
        if (k && x.Vertretungsraum == 0 && k->Klassenraum != 0 &&
            GetRoomStatusForEntry(ctx, day, k->Klassenraum, index) == 0) {
            const TVertretungseintrag before = x;
            x.Vertretungsraum = k->Klassenraum;
            journalChange(ctx, day, before, index);
        }
    }
    if (index == 0)
        return false;
    const std::uint16_t room = day.Eintraege[index].Vertretungsraum;
    // No room found leaves the joined entries as they are.
    if (room != 0)
        for (std::size_t i : others)
            if (i <= day.EintragZahl && day.Eintraege[i].Vertretungsraum != room) {
                const TVertretungseintrag before = day.Eintraege[i];
                day.Eintraege[i].Vertretungsraum = room;
                journalChange(ctx, day, before, i);
            }
    return true;
}

// The warnings on the substitute's day, the extra work booked, the category, the undo group.
void SubstituteAssignment::finish()
{
    if (!warned)
        CollectSubstituteWarnings(ctx, day, index, t, warnings);
    // Runs even when the booking is already done; bookAtEnd tells it which case applies.
    BookEntryExtraWork(ctx, day, index, true, bookAtEnd);
    DeriveSubstituteCategory(ctx, day, index, true);
    // Must stay last, so that all changes journaled above are undone in one go.
    if (ctx.Journal)
        ctx.Journal->CloseUndoGroup();
}

} // namespace

bool AssignSubstituteTeacher(SubstContext& ctx, TTagesplan& day, std::size_t& index,
                             const TVertretungskandidat& candidate, SubstitutionWarnings& warnings, bool searchRoom,
                             const TKettenliste* chains)
{
    // Checked before the object is built, as its constructor follows the plan pointer.
    if (index < 1 || index > day.EintragZahl || !day.Plan)
        return false;
    SubstituteAssignment a(ctx, day, index, candidate, warnings);
    // Chains and time grid must be set before the first step, because freeTheSubstitute and
    // takeEntry read them.
    a.chainsGiven = chains;
    a.grid = GetEntryTimeGrid(day, index);
    // The entry is taken only once the substitute is free; a failure in either ends the
    // assignment.
    if (!a.freeTheSubstitute() || !a.takeEntry())
        return false;
    a.joinOtherMarkedEntries();
    a.dropUnusableRooms();
    if (searchRoom && !a.findRoom())
        return false;
    a.finish();
    return true;
}

void CollectSubstituteWarnings(SubstContext& ctx, const TTagesplan& day, std::size_t index, std::size_t teacher,
                               SubstitutionWarnings& warnings)
{
    if (!ctx.Optionen.MitWarnungen || !day.Plan || index < 1 || index > day.EintragZahl || teacher == 0)
        return;
    const TVertretungseintrag& e = day.Eintraege[index];
    // Each name ends its own line, which FormatSubstitutionWarnings relies on to tell one teacher
    // from several.
    const std::string name = FormatTeacherName(day, static_cast<int>(teacher), 2) + "\r\n";
    if (HasNoLessonBeforeSlot(ctx, day, teacher, e.Slot, e.VonDatum, e.BisDatum))
        warnings.NoLessonBefore += name;
    // Only result 3 passes: for a day already past or under way a warning would come too late.
    if (GetTeacherPreviousDayStatus(ctx, day, index, teacher) > 2)
        warnings.AwayDayBefore += name;
}

void CollectAfternoonGapWarning(SubstContext& ctx, const TTagesplan& day, std::size_t index,
                                SubstitutionWarnings& warnings)
{
    if (index < 1 || index > day.EintragZahl || !day.Plan)
        return;
    const TVertretungseintrag& x = day.Eintraege[index];
    // The gap test stands last because it may have to load another day.
    if (x.Klasse != 0 && ctx.Optionen.MitNachmittagsWarnung && !LeavesNoGapAtRelocationSource(ctx, day, index))
        warnings.FreeBeforeAfternoon += FormatSlotReference(ctx, day, x.VerlegtVon) + " : " +
                                        FormatLessonClassesText(ctx, day, x.Einheit, x.Slot, x.BisDatum, x.VonDatum) +
                                        "\r\n";
}

std::string FormatSubstitutionWarnings(const SubstitutionWarnings& w)
{
    // Chooses singular or plural by what follows the first line end. "AB\r\n" has it at 2, and 2 +
    // 2 reaches the length 4, so it is single; "AB\r\nCD\r\n" has length 8 and counts as several.
    // Text without a line end is single too.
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
    // Belongs to the two warnings above only; the afternoon warning brings its own closing line.
    if (!message.empty())
        message += "Gegebenenfalls benachrichtigen !!\r\n\r\n";
    if (!w.FreeBeforeAfternoon.empty())
        message += w.FreeBeforeAfternoon + "\r\n" +
                   (single(w.FreeBeforeAfternoon) ? "hat vor dem Nachmittagsunterricht eine Freistunde bekommen."
                                                  : "haben vor dem Nachmittagsunterricht eine Freistunde bekommen.") +
                   "\r\n\r\nGegebenenfalls \xFC" "berpr\xFC" "fen !!";
    // Empty when there was nothing to warn of.
    return message;
}

} // namespace korva
