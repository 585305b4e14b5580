/*
 * Loads and closes the timetables of the context, hands out day plans and answers calendar
 * questions. GetPlanIndexForDate leads from a date to a timetable; fetchDayPlan delivers the day
 * from a small cache, reading it into the least recently used free record when it is absent.
 * Numbers below 100 mean the permanent plan of a timetable instead. A filled DayHandle holds one
 * reference, and releasing it notes changes, which are saved at the latest when fetchDayPlan
 * reuses the record. The calendar part works on sets of day positions, so BuildHolidaySet has to
 * run again after the year's dates change.
 */
#include "substdata/timetables.h"

#include "plandata/entity_kinds.h"
#include "plandata/groups_schools.h"
#include "plandata/hour_counts.h"
#include "plandata/ini_file.h"
#include "plandata/message_boxes.h"
#include "plandata/selection_sets.h"
#include "plandata/tdaten2.h"
#include "planfile/plan_loading.h"
#include "substdata/day_files.h"
#include "substdata/day_numbers.h"
#include "substdata/extra_work.h"
#include "substdata/day_lessons.h"
#include "substdata/plan_slots.h"
#include "substdata/subst_context.h"

#include <climits>
#include <new>
#include <system_error>

namespace korva {

// Defaulted here, where tdaten2 is a complete type, because destroying or replacing the owned Plan
// needs its full definition.
tstundenplaninfo::tstundenplaninfo() = default;
tstundenplaninfo::~tstundenplaninfo() = default;
tstundenplaninfo::tstundenplaninfo(tstundenplaninfo&&) noexcept = default;
tstundenplaninfo& tstundenplaninfo::operator=(tstundenplaninfo&&) noexcept = default;

// Starts without restrictions: every day is a school day and belongs to all phases. The open end
// marks a holiday slot as unused, and SaveSchoolYear skips such slots.
TSchuljahr::TSchuljahr()
{
    Fbis.fill(kOpenEnd);
    FillSet(Schultage);
    for (auto& set : Phasentage)
        FillSet(set);
}

DayHandle& DayHandle::operator=(DayHandle&& other) noexcept
{
    // The day held so far is given back before the other one is taken over, and the source is
    // emptied so that its reference is returned only once. Without the self check, release would
    // drop the very day to be kept.
    if (this != &other) {
        release();
        m_ctx = other.m_ctx;
        m_day = other.m_day;
        m_changed = other.m_changed;
        other.m_ctx = nullptr;
        other.m_day = nullptr;
        other.m_changed = false;
    }
    return *this;
}

// Clearing the pointers makes a second call do nothing, so the reference count cannot be lowered
// twice for one handle.
void DayHandle::release(bool changed)
{
    if (m_ctx && m_day)
        ReleaseDayPlan(*m_ctx, m_day, m_changed || changed);
    m_ctx = nullptr;
    m_day = nullptr;
    m_changed = false;
}

// --- timetables ---

std::size_t GetPlanIndexForDate(SubstContext& ctx, std::int32_t date)
{
    // Date 0 stands for the working date.
    if (date == 0)
        date = ctx.Arbeitsdatum;
    int result = -1;
    std::int32_t latestEnd = INT_MIN;
    std::int32_t earliestStart = INT_MAX;
    for (std::size_t i = 0; i < ctx.Stundenplaene.size(); ++i) {
        const tstundenplaninfo& t = ctx.Stundenplaene[i];
        if (!t.Aktiv)
            continue;
        // Both ends belong to the period. Where active periods overlap, the lowest index wins.
        if (t.Von <= date && date <= t.Bis)
            return i;
        if (t.Bis < date && t.Bis > latestEnd) {
            latestEnd = t.Bis;
            result = static_cast<int>(i);
        }
        if (t.Von > date && t.Von < earliestStart) {
            earliestStart = t.Von;
            result = static_cast<int>(i);
        }
    }
    // With no active timetable the answer is 0 as well, so the result alone does not prove that
    // slot 0 holds a plan.
    if (result < 0)
        return 0;
    // The nearest timetable grows to the date; the list file keeps the wider period.
    tstundenplaninfo& t = ctx.Stundenplaene[static_cast<std::size_t>(result)];
    // A lookup can therefore change the table: a period 500 to 600 that is chosen for date 610
    // ends at 610 afterwards, and a later call for 605 finds it directly.
    if (t.Von > date)
        t.Von = date;
    if (t.Bis < date)
        t.Bis = date;
    return static_cast<std::size_t>(result);
}

bool ArePlansCompatible(const SubstContext& ctx, std::size_t a, std::size_t b)
{
    if (a == b)
        return true;
    const tdaten2* pa = ctx.planOf(a);
    const tdaten2* pb = ctx.planOf(b);
    if (!pa || !pb)
        return false;
    if (pa->KlassenZahl != pb->KlassenZahl || pa->LehrerZahl != pb->LehrerZahl || pa->RaeumeZahl != pb->RaeumeZahl ||
        pa->SonderstundenMax != pb->SonderstundenMax)
        return false;
    // Names are compared position by position, not as sets: the same classes in another order make
    // the plans incompatible, since an index would then mean different classes in them.
    for (TKLRArt kind : {EntityKind::Classes, EntityKind::Teachers, EntityKind::Rooms}) {
        const std::size_t n = CountEntitiesOfKind(*pa, kind);
        for (std::size_t i = 1; i <= n; ++i)
            if (GetEntityShortName(*pa, kind, i) != GetEntityShortName(*pb, kind, i))
                return false;
    }
    for (std::size_t s = 1; s <= pa->SonderstundenMax && s <= kMaxSonderstunden; ++s)
        if (!(pa->Sonderstunden[s].Kuerzel == pb->Sonderstunden[s].Kuerzel))
            return false;
    return true;
}

int CompareTimetableStructure(const SubstContext& ctx, std::size_t a, std::size_t b)
{
    if (a == b)
        return 0;
    const tdaten2* pa = ctx.planOf(a);
    const tdaten2* pb = ctx.planOf(b);
    // -1 tells that at least one of the plans is not loaded, so nothing was compared.
    if (!pa || !pb)
        return -1;
    return ComparePlanStructure(pa, pb);
}

void ClearPlanTable(SubstContext& ctx)
{
    // Assigning an empty record also destroys the loaded plan and permanent plan of the slot;
    // pointers to them end here.
    for (auto& t : ctx.Stundenplaene)
        t = tstundenplaninfo{};
}

bool LoadPlanTimetable(SubstContext& ctx, std::size_t index)
{
    tstundenplaninfo* t = ctx.timetable(index);
    if (!t)
        return false;
    std::error_code ec;
    if (t->Dateiname.empty() || !std::filesystem::is_regular_file(t->Dateiname, ec))
        return false;
    // A record of its own: loading a timetable for substitution days never touches the plan
    // that the timetable planner has open.
    std::unique_ptr<tdaten2> plan(new (std::nothrow) tdaten2);
    if (!plan)
        return false;
    const PlanReadResult read = ReadPlanFileResult(*plan, t->Dateiname);
    // Kept for failed reads too, as TimetableLoadFailure adds it to its message. A plan loaded
    // earlier stays in the slot until the new one has been read completely.
    t->refusal = read.refusal;
    if (!read.ok)
        return false;
    t->incomplete = read.incomplete;
    // Acceptance of an incomplete plan holds for one load only and has to be given again after the
    // next.
    t->incompleteAccepted = false;
    RecountAllHours(*plan);
    t->Plan = std::move(plan);
    // Comes after the plan is in its slot, because the call gets only the index and has to find
    // the plan there.
    ResolveTimetableLists(ctx, index);
    return true;
}

std::string TimetableLoadFailure(const SubstContext& ctx, std::size_t index)
{
    const tstundenplaninfo* t = ctx.timetable(index);
    if (!t || t->Dateiname.empty())
        return {};
    std::error_code ec;
    if (!std::filesystem::is_regular_file(t->Dateiname, ec))
        return t->Dateiname + " nicht vorhanden";
    return t->Dateiname + " ist defekt!" + (t->refusal.empty() ? std::string() : " " + t->refusal + ".");
}

bool IsAutoCancelClass(const SubstContext& ctx, std::size_t timetable, std::size_t klasse)
{
    const tstundenplaninfo* t = ctx.timetable(timetable);
    return t && IsSetMember(klasse, t->Listen[ListSet::AutoEntfaelltKlassen]);
}

void FillDayCache(SubstContext& ctx)
{
    auto& days = ctx.Tagescache.Tage;
    while (days.size() < kDayCacheSize) {
        // A failed allocation just leaves the cache smaller. The records start without a plan;
        // fetchDayPlan gives them a date and reads them.
        auto day = AllocDayPlan(ctx, nullptr, false);
        if (!day)
            break;
        days.push_back(std::move(day));
    }
}

bool OpenTimetableSlot(SubstContext& ctx, std::size_t index)
{
    // Cached days are dropped without being saved, so changed ones must be written before this
    // call.
    ctx.Tagescache.Tage.clear();
    ctx.Tagescache.Nutzungszaehler = 0;
    tstundenplaninfo* t = ctx.timetable(index);
    if (!t)
        return false;
    if (!t->Plan) {
        if (!LoadPlanTimetable(ctx, index))
            return false;
        // Statistics are linked only when the plan has just been loaded; a slot that is opened
        // again keeps its earlier state.
        if (ctx.isSubstitutionPlanner())
            t->StatistikVerknuepft = ctx.Hooks->LoadStatistics(ctx, index) ? 1 : 0;
    }
    t->Dauerplan = AllocDayPlan(ctx, t->Plan.get(), true);
    if (t->Dauerplan) {
        // In a permanent plan, Datum holds the timetable index instead of a date. If the
        // allocation fails, the slot still opens, and fetchDayPlan tries again when the plan is
        // asked for.
        t->Dauerplan->Datum = static_cast<std::int32_t>(index);
        LoadDayPlan(ctx, *t->Dauerplan, index);
    }
    FillDayCache(ctx);
    return true;
}

void CloseAllTimetables(SubstContext& ctx)
{
    ctx.Tagescache.Tage.clear();
    for (auto& t : ctx.Stundenplaene) {
        // The permanent plan was allocated for Plan and therefore goes first. File name and period
        // stay, so the slot can be loaded again.
        t.Dauerplan.reset();
        t.Plan.reset();
        t.Aktiv = 0;
        t.StatistikVerknuepft = 0;
    }
}

// --- day cache ---

namespace {

// The counter only rises here, so the smallest Nutzung marks the record whose last use lies
// furthest back.
void renew(SubstContext& ctx, TTagesplan& day) { day.Nutzung = ++ctx.Tagescache.Nutzungszaehler; }

TTagesplan* findCached(SubstContext& ctx, std::int32_t date)
{
    for (auto& day : ctx.Tagescache.Tage)
        if (day->Datum == date)
            return day.get();
    return nullptr;
}

} // namespace

namespace {

DayHandle fetchDayPlan(SubstContext& ctx, std::int32_t date, DayRead read)
{
    TTagesplan* record = nullptr;
    if (date >= 100) {
        if (ctx.Tagescache.Tage.empty())
            FillDayCache(ctx);
        record = findCached(ctx, date);
        if (record) {
            renew(ctx, *record);
            // Read for another day's counts only, the day is read again for work, with its bookings.
            if (read == DayRead::ForWork && (record->Zustand & DayState::ReadForCounts))
                LoadDayPlan(ctx, *record, GetPlanIndexForDate(ctx, date));
        } else {
            std::vector<TTagesplan*> kept; // changed records whose writing failed
            for (;;) {
                TTagesplan* victim = nullptr;
                // Records in use are passed over, and so are those that could not be saved; the
                // latter also lets the loop end. With free records at Nutzung 4, 9 and 7 the one
                // with 4 is taken, and if saving it fails, the one with 7 is next.
                for (auto& day : ctx.Tagescache.Tage)
                    if (day->Referenzen == 0 && std::find(kept.begin(), kept.end(), day.get()) == kept.end() &&
                        (!victim || day->Nutzung < victim->Nutzung))
                        victim = day.get();
                if (!victim) {
                    // If writing failed, the user has been told already. The caller gets an empty
                    // handle and has to check for it.
                    if (kept.empty())
                        ShowWarning("Speicherprobleme?");
                    return {};
                }
                if (victim->Geaendert && ctx.isSubstitutionPlanner()) {
                    const int errors = SaveDayPlan(ctx, *victim);
                    if (errors != 0) {
                        // Losing the changes silently would be worse than a full cache.
                        ShowWarning("Die \xC4nderungen am Tagesplan " +
                                    FormatDateWithWeekday(victim->Datum, victim->Wochentag) +
                                    " konnten nicht gespeichert werden.\r\nDer Tag bleibt im Speicher.");
                        kept.push_back(victim);
                        continue;
                    }
                }
                record = victim;
                break;
            }
            // Bookings of its read that no written file holds go with the day it held.
            TakeBackLoadBookings(ctx, *record);
            record->Freitext.reset();
            record->Freitext2.reset();
            // LoadDayPlan gets no date as a parameter, so Datum must be set first.
            record->Datum = date;
            LoadDayPlan(ctx, *record, GetPlanIndexForDate(ctx, date), read);
        }
    } else {
        tstundenplaninfo* t = date >= 0 ? ctx.timetable(static_cast<std::size_t>(date)) : nullptr;
        if (!t)
            return {};
        if (!t->Dauerplan) {
            t->Dauerplan = AllocDayPlan(ctx, t->Plan.get(), true);
            if (!t->Dauerplan) {
                ShowWarning("Speicherprobleme?");
                return {};
            }
            t->Dauerplan->Datum = date;
        }
        record = t->Dauerplan.get();
        // Nutzung 0 means that the permanent plan has not been handed out yet, so it is read now;
        // renew then makes the number non-zero, and later requests skip the reading.
        if (record->Nutzung == 0)
            LoadDayPlan(ctx, *record, static_cast<std::size_t>(date));
        renew(ctx, *record);
    }
    // Protects the record from being reused for another day until ReleaseDayPlan takes the
    // reference back.
    ++record->Referenzen;
    return DayHandle(ctx, record);
}

} // namespace

DayHandle GetDayPlan(SubstContext& ctx, std::int32_t date) { return fetchDayPlan(ctx, date, DayRead::ForWork); }

// A day already cached for work is returned as it is; only the opposite case, counts first and
// work later, reads it again.
DayHandle GetDayPlanToRead(SubstContext& ctx, std::int32_t date) { return fetchDayPlan(ctx, date, DayRead::ForCounts); }

void ReleaseDayPlan(SubstContext& ctx, TTagesplan* day, bool changed)
{
    if (!day)
        return;
    // The pointer is only compared, not followed, until it is found among the living records.
    // OpenTimetableSlot and CloseAllTimetables destroy records even while a handle still points to
    // them, and such a late release must do nothing.
    bool known = false;
    for (auto& t : ctx.Stundenplaene)
        known = known || t.Dauerplan.get() == day;
    for (auto& d : ctx.Tagescache.Tage)
        known = known || d.get() == day;
    if (!known)
        return;
    renew(ctx, *day);
    // A release without changes leaves the mark alone, since an earlier user may have set it.
    if (changed)
        day->Geaendert = 1;
    if (day->Referenzen > 0)
        --day->Referenzen;
}

bool IsDayInCache(const SubstContext& ctx, std::int32_t date)
{
    for (const auto& day : ctx.Tagescache.Tage)
        if (day->Datum == date)
            return true;
    return false;
}

TTagesplan* PeekDayPlan(SubstContext& ctx, std::int32_t date)
{
    // Looks only at what is in memory: nothing is read and no reference is taken, so the pointer
    // holds only until the record is reused or destroyed.
    if (date <= ctx.PlanZahlGrenze()) {
        tstundenplaninfo* t = date >= 0 ? ctx.timetable(static_cast<std::size_t>(date)) : nullptr;
        return t ? t->Dauerplan.get() : nullptr;
    }
    TTagesplan* found = nullptr;
    for (auto& day : ctx.Tagescache.Tage)
        if (day->Datum == date)
            found = day.get();
    return found;
}

void ReloadAllDayPlans(SubstContext& ctx)
{
    for (std::size_t i = 0; i < ctx.Stundenplaene.size(); ++i)
        if (ctx.Stundenplaene[i].Dauerplan)
            LoadDayPlan(ctx, *ctx.Stundenplaene[i].Dauerplan, i);
    for (auto& day : ctx.Tagescache.Tage)
        if (day->Datum > ctx.PlanZahlGrenze())
            LoadDayPlan(ctx, *day, day->PlanIndex,
                        (day->Zustand & DayState::ReadForCounts) ? DayRead::ForCounts : DayRead::ForWork);
}

// --- calendar ---

void BuildHolidaySet(TSchuljahr& year)
{
    FillSet(year.Schultage);
    // Without a start of the year there is no position to count from, and every day stays a school
    // day.
    if (year.von <= 0)
        return;
    for (std::size_t i = 1; i <= 31; ++i) {
        const std::int32_t from = year.Fvon[i], to = year.Fbis[i];
        // The length limit also bounds the loop below when the ini holds absurd dates.
        if (from <= 0 || to < from || static_cast<std::int64_t>(to) - from >= 2048)
            continue;
        for (std::int32_t d = from; d <= to; ++d)
            if (d >= year.von && d <= year.bis && d - year.von < 2048)
                ExcludeSetMember(static_cast<std::size_t>(d - year.von), year.Schultage);
    }
}

void GuessSchoolYear(const SubstContext& ctx, TSchuljahr& year)
{
    const std::int32_t today = ctx.Tagesdatum();
    const CivilDate c = DecodeDayNumber(today).value_or(CivilDate{2000, 9, 1});
    int startYear = c.year;
    // In January and February the running year is meant, from March on the coming one: 10 February
    // 2025 gives 1 September 2024 to 31 July 2025, 10 May 2025 gives 1 August 2025 to 31 July
    // 2026.
    if (c.month <= 2) {
        year.von = EncodeDayNumber(c.year - 1, 9, 1).value_or(0);
        startYear = c.year - 1;
    } else if (c.month <= 7) {
        year.von = EncodeDayNumber(c.year, 8, 1).value_or(0);
    } else if (c.month <= 9) {
        year.von = today;
    } else {
        year.von = EncodeDayNumber(c.year, 9, 1).value_or(0);
    }
    year.bis = EncodeDayNumber(startYear + 1, 7, 31).value_or(kOpenEnd);
    FillSet(year.Schultage);
    for (auto& set : year.Phasentage)
        FillSet(set);
    year.Fvon.fill(0);
    year.Fbis.fill(kOpenEnd);
    year.PlanMehrarbeitZahl = 0;
}

bool IsSchoolDay(const SubstContext& ctx, std::int32_t date)
{
    const TSchuljahr& s = ctx.Schuljahr;
    // Plan numbers, a year without a start and days beyond the 2048 positions of the set cannot be
    // looked up and count as school days.
    if (date <= ctx.PlanZahlGrenze() || s.von <= 0 || static_cast<std::int64_t>(date) - s.von >= 2048)
        return true;
    // Has to precede the lookup, where a date before von would turn into a huge position.
    if (date < s.von || date > s.bis)
        return false;
    return IsSetMember(static_cast<std::size_t>(date - s.von), s.Schultage);
}

void NextSchoolDay(const SubstContext& ctx, const tdaten2& plan, std::int32_t& date)
{
    if (date <= ctx.PlanZahlGrenze())
        return;
    // Moves at least one day, even from a school day. The search ends once the date is past the
    // year, so the result can lie after bis and the caller has to check.
    do
        NextTimetableWeekday(ctx, plan, date);
    while (date <= ctx.Schuljahr.bis && !IsSchoolDay(ctx, date));
}

void PreviousSchoolDay(const SubstContext& ctx, const tdaten2& plan, std::int32_t& date)
{
    if (date <= ctx.PlanZahlGrenze())
        return;
    // The second bound keeps the date from sinking into the plan numbers when the year has no
    // usable start.
    do
        PreviousTimetableWeekday(ctx, plan, date);
    while (date > ctx.Schuljahr.von && date > ctx.PlanZahlGrenze() + 1 && !IsSchoolDay(ctx, date));
}

bool IsSchoolDayOfPlan(const SubstContext& ctx, const tdaten2& plan, std::int32_t date)
{
    return DayOfWeek(date) <= plan.TageZahl && IsSchoolDay(ctx, date);
}

std::uint16_t GetDatePhases(const SubstContext& ctx, std::int32_t date)
{
    // Bit k of the result stands for phase k, so a day in phases 0 and 3 gives 9.
    const std::uint16_t index = static_cast<std::uint16_t>(date - ctx.Schuljahr.Phasenbeginn + 1);
    std::uint16_t phases = 0;
    for (std::size_t k = 0; k < 16; ++k)
        if (IsSetMember(index, ctx.Schuljahr.Phasentage[k]))
            phases = static_cast<std::uint16_t>(phases | (1u << k));
    return phases;
}

void SetPhaseBaseDate(const SubstContext& ctx, TSchuljahr& year)
{
    const std::int32_t current = ctx.Arbeitsdatum;
    year.Phasenbeginn = year.von;
    // The start of the year serves as base unless the working date lies more than 30 days before
    // or 500 days after it. Then 1 August of the school year around that date is used: 10 March
    // 2025 gives 1 August 2024. Positions in Phasentage count from this base, so phases read
    // earlier would mean other days after it moves.
    if (current < year.von - 30 || current > year.von + 500) {
        const CivilDate c = DecodeDayNumber(current).value_or(CivilDate{2000, 9, 1});
        year.Phasenbeginn = EncodeDayNumber(c.month >= 8 ? c.year : c.year - 1, 8, 1).value_or(year.von);
    }
    year.Phasenende = year.bis;
    // An end before the base or more than 500 days after it is replaced, which keeps the phase
    // period to a bounded length.
    if (year.Phasenende < year.Phasenbeginn || year.Phasenende > year.Phasenbeginn + 500)
        year.Phasenende = year.Phasenbeginn + 366;
}

} // namespace korva
