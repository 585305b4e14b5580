/*
 * Rates teachers as exam supervisors, proposes and assigns them, and counts supervisions for the
 * statistics. The core is rateExamCandidate, which turns one teacher, exam, position and period
 * into points and flags; collect runs it over the teachers of the day's timetable and sorts the
 * result. The state lies in two places that have to agree: the Aufsichten cells of the exam and
 * the exam entries of the day record, looked up by slot, room and position. Days, exams, periods
 * and positions count from 1, and candidate lists keep an unused element 0 so that they do too.
 */
#include "substdata/exam_supervisors.h"

#include "plandata/auswahlmenge.h"
#include "plandata/entity_kinds.h"
#include "plandata/ini_file.h"
#include "plandata/tdaten2.h"
#include "substdata/day_records.h"
#include "substdata/entry_maintenance.h"
#include "substdata/exam_days.h"
#include "substdata/exam_file.h"
#include "substdata/day_lessons.h"
#include "substdata/presence_tests.h"
#include "substdata/slot_status.h"
#include "substdata/statistics.h"
#include "substdata/subst_context.h"
#include "substdata/substitute_assignment.h"
#include "substdata/timetables.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <random>

namespace korva {
namespace {

// Joined to the flag bits of the entries AssignExamSupervisor makes, next to the comment text
// below.
constexpr std::uint32_t kExamCommentKind = 15;
// AssignExamSupervisor tries no position above this one, although the table has a column 10.
constexpr std::size_t kMaxPositionsPerEntry = 9;
// Start value when the best position of an exam is sought. A value has to exceed it to become a
// proposal, so -30000 or less counts as no result.
constexpr int kBest = -30000;
// The byte FC is the u umlaut in Latin-1. The literal is split because a hex escape swallows all
// hex digits that follow it, and the f of the next letters is one.
const char* const kExamCommentText = "Pr\xFC" "fung";

// Takes a 1-based number, so the 0 that FindExamDay returns for no match gives null, as does a
// number past the end.
TPruefungstag* examDayAt(const tpruefung& plan, std::size_t day)
{
    return day >= 1 && day <= plan.Tage.size() ? plan.Tage[day - 1].get() : nullptr;
}

// A result other than null implies that the day exists too, which is why callers use the day
// without a further test once they have the exam.
TPruefungseintrag* examAt(const tpruefung& plan, std::size_t day, std::size_t exam)
{
    TPruefungstag* d = examDayAt(plan, day);
    if (!d || exam < 1 || exam > d->Pruefungen.size())
        return nullptr;
    return d->Pruefungen[exam - 1].get();
}

// The sign is tested before the cast, since a PlanIndex of -1 would turn into a huge unsigned
// index.
const tdaten2* timetableOf(const SubstContext& ctx, const TPruefungstag& day)
{
    return day.PlanIndex >= 0 ? ctx.planOf(static_cast<std::size_t>(day.PlanIndex)) : nullptr;
}

// Points are kept in 16 bits; the limit makes 40000 into 32767, where a plain cast would wrap to a
// negative score.
std::int16_t clampScore(long long v)
{
    return static_cast<std::int16_t>(std::clamp<long long>(v, std::numeric_limits<std::int16_t>::min(),
                                                           std::numeric_limits<std::int16_t>::max()));
}

// The pattern of the exam-supervision entry of one position.
TVertretungseintrag positionPattern(const SubstContext& ctx, const TPruefungseintrag& exam, std::size_t slot,
                                    std::size_t position)
{
    TVertretungseintrag pattern;
    ResetDayEntry(ctx, pattern);
    pattern.Flags = EntryFlag::Exam;
    pattern.Slot = static_cast<std::uint16_t>(slot);
    // Exam entries carry the exam's room in Vertretungsraum and the position in Stundenmaske.
    // CollectExamEntryCandidates reads both back in the same way, so the two must stay in step.
    pattern.Vertretungsraum = static_cast<std::uint16_t>(exam.Raum);
    pattern.Stundenmaske = static_cast<std::uint32_t>(position);
    return pattern;
}

// A cell of 1 (Exists) is open, 9 (Exists and Assigned) is taken, and 0 means there is no such
// position in the period.
bool isOpen(std::int16_t cell)
{
    return cell != 0 && !(cell & ExamPosition::Assigned);
}

// Looks at all ten columns, whatever Aufsichtszahl says. The period is not checked here and must
// lie within the table.
std::size_t openPositions(const TPruefungseintrag& exam, std::size_t period)
{
    std::size_t n = 0;
    for (std::size_t k = 1; k <= kExamPositions; ++k)
        if (isOpen(exam.Aufsichten[period][k]))
            ++n;
    return n;
}

// The number of exam supervisions the teacher holds on the day besides entry `except`.
int otherSupervisionsOfDay(const TTagesplan& day, std::size_t teacher, std::size_t except)
{
    int n = 0;
    for (std::size_t i = 1; i <= day.EintragZahl; ++i) {
        const TVertretungseintrag& e = day.Eintraege[i];
        if (i != except && e.has(EntryFlag::Exam) && !e.isAbsence() && e.Vertreter == teacher)
            ++n;
    }
    return n;
}

// Rates one teacher for one position and leaves points and flags in the candidate. Two sums are
// kept apart: base is the long-term balance of lost lessons, supervisions and weekly hours, which
// Gleichverteilung scales at the end, while score collects what speaks for or against him on this
// day. Without a usable day record only the base and the flags from MarkExamCandidateFlags count.
int rateExamCandidate(SubstContext& ctx, const tpruefung& plan, std::size_t d, std::size_t e,
                      TVertretungskandidat& cand, std::size_t position, std::size_t period, const ExamWeights& w)
{
    // Cleared first because everything below only adds flag bits; a candidate rated twice would
    // otherwise keep the old ones.
    cand.Punkte = 0;
    cand.Merkmale = 0;
    long long score = 0;
    long long base = 0;
    MarkExamCandidateFlags(ctx, plan, d, e, cand);
    const TPruefungstag* examDay = examDayAt(plan, d);
    const tdaten2* timetable = examDay ? timetableOf(ctx, *examDay) : plan.Plan;
    const TLehrer* teacher = timetable && cand.Lehrer != 0 ? timetable->teacher(cand.Lehrer) : nullptr;
    if (cand.Lehrer != 0) {
        // The teacher's own short name finds his statistics row, so several timetables agree.
        if (ctx.Statistik && teacher) {
            if (const std::size_t row = FindOrAddStatisticsTeacher(*ctx.Statistik, teacher->Kuerzel.str()); row != 0) {
                // Lost lessons raise the base and supervisions already held lower it. With an
                // Ausfall weight of 10, three lost lessons and two supervisions give 3 * 10 * 2 -
                // 2 * 20 = 20.
                const TStatistikLehrer& r = ctx.Statistik->Lehrer[row];
                base = static_cast<long long>(r.PruefungAusfall) * w.Ausfall * 2 - r.PruefungAufsichten * 20LL;
            }
        }
        // A teacher without a record in the timetable is rated as if he had 20 weekly hours.
        base += teacher ? static_cast<long long>(w.Zahlpl) * teacher->Wochenstunden : w.Zahlpl * 20LL;
    }

    const TPruefungseintrag* exam = examAt(plan, d, e);
    if (exam && examDay && period >= 1 && period <= kExamPeriods && position >= 1) {
        DayHandle held = GetDayPlan(ctx, examDay->Datum);
        if (held && held->Plan && held->Wochentag >= 1 && held->Wochentag <= held->Plan->TageZahl) {
            TTagesplan& day = *held;
            const std::size_t slot = day.Plan->slotAt(day.Wochentag, period);
            // Stays 0 when the period has no slot or the day record no entry for the position; the
            // points that depend on an entry are then left out.
            const std::size_t i = slot ? FindEntryByPattern(day, positionPattern(ctx, *exam, slot, position)) : 0;
            if (i != 0) {
                int busy = 0;
                if (cand.Lehrer != 0)
                    cand.Merkmale |= RateTeacherDayPosition(ctx, day, i, slot, cand.Lehrer, day.Datum, day.Datum, busy);
                // A position held by someone else is only flagged and costs no points, so callers
                // can tell that a choice would replace a supervisor.
                const std::uint16_t holder = day.Eintraege[i].Vertreter;
                if (holder == 0)
                    score += w.OhneLehrer;
                else if (holder == cand.Lehrer)
                    base -= 20;
                else
                    cand.Merkmale |= ExamCandidateFlag::OtherSupervisor;
            }
            int status = 0;
            if (cand.Lehrer != 0 && slot != 0) {
                std::size_t found = 0;
                status = i != 0 ? GetTeacherSlotStatusForEntry(ctx, day, i, cand.Lehrer, found)
                                : GetTeacherSlotStatus(ctx, day, cand.Lehrer, slot, found, day.Datum, day.Datum);
                // Holding this very position keeps him a candidate for it.
                if (i != 0 && found == i)
                    status = 0;
            }
            if (status != 0 && status != 14)
                cand.Merkmale |= ExamCandidateFlag::NotAvailable;
            if (status == 1 && FindTeacherLessonInSlot(ctx, day, cand.Lehrer, slot) == -4)
                cand.Merkmale |= ExamCandidateFlag::OfficeHour;

            const CandidateWeights g = ReadCandidateWeights(ctx);
            // Copied only now, after the last flag has been set; a flag added further down would
            // not reach the points.
            const std::uint32_t f = cand.Merkmale;
            // The bits 0x20 and 0x40 are read as a pair: 0x40 alone earns Rand, both together earn
            // Loch, and 0x20 alone earns nothing.
            if ((f & 0x60) == 0x40)
                score += g.Rand;
            if ((f & 0x60) == 0x60)
                score += g.Loch;
            if (f & ExamCandidateFlag::OfficeHour)
                score -= g.Sprech;
            if (f & CandidateFlag::FreeDay)
                score += g.FreierTag;
            if (f & ExamCandidateFlag::TeachesSubject)
                score += w.Fach;
            if (f & ExamCandidateFlag::CourseLeader)
                score += w.Kursleiter;
            // Lowers the rank but does not exclude. Callers that must not offer such a teacher
            // have to test the flag themselves.
            if (f & ExamCandidateFlag::NotAvailable)
                score -= 200;
            // Several exam supervisions on one day are a burden of their own.
            if (cand.Lehrer != 0)
                score -= static_cast<long long>(w.AufsichtenAmTag) * otherSupervisionsOfDay(day, cand.Lehrer, i);
        }
    }
    // Integer division truncating towards zero, as the score always was computed.
    score = (static_cast<long long>(w.Gleichverteilung) * base + 10) / 20 + score;
    // For the balance just added: with Gleichverteilung 10, a base of 60 gives (600 + 10) / 20 =
    // 30 points, and a base of -60 gives -590 / 20 = -29.
    cand.Punkte = clampScore(score);
    return cand.Punkte;
}

// Rates every teacher of the day's timetable for one position and puts the best first. The result
// always holds element 0, so size() - 1 is the number of candidates, and a list of size 1 means
// there are none.
CandidateList collect(SubstContext& ctx, const tpruefung& plan, std::size_t d, std::size_t e, std::size_t position,
                      std::size_t period, const ExamWeights& w, const CandidateRandom& random)
{
    CandidateList list(1);
    const TPruefungstag* examDay = examDayAt(plan, d);
    const TPruefungseintrag* exam = examAt(plan, d, e);
    const tdaten2* timetable = examDay ? timetableOf(ctx, *examDay) : nullptr;
    if (!exam || !timetable || period < 1 || period > kExamPeriods)
        return list;
    {
        // The inner block gives up this handle before the rating starts, which fetches the day
        // anew for each teacher.
        DayHandle held = GetDayPlan(ctx, examDay->Datum);
        if (!held || !held->Plan || held->Wochentag < 1 || held->Wochentag > held->Plan->TageZahl)
            return list;
        const std::size_t slot = held->Plan->slotAt(held->Wochentag, period);
        // The day record must already hold an entry for the position. A cell in the exam's table
        // alone yields no candidates.
        if (slot == 0 || FindEntryByPattern(*held, positionPattern(ctx, *exam, slot, position)) == 0)
            return list;
    }
    // Teachers who are not available stay in the list with their flag and their lowered points.
    for (std::size_t t = 1; t <= timetable->LehrerZahl; ++t) {
        TVertretungskandidat cand;
        cand.Lehrer = static_cast<std::uint16_t>(t);
        rateExamCandidate(ctx, plan, d, e, cand, position, period, w);
        list.push_back(cand);
    }
    SortCandidates(list, list.size() - 1, 1, random);
    return list;
}

// Supplies the random choice for callers that pass none, seeded from the clock so that ties fall
// differently from run to run.
CandidateRandom clockRandom()
{
    // Held by a shared pointer so that copies of the returned function draw from one sequence
    // instead of each repeating it.
    auto engine = std::make_shared<std::mt19937>(
        static_cast<std::mt19937::result_type>(std::chrono::steady_clock::now().time_since_epoch().count()));
    // Returns 0 to n - 1. Without the test, n = 0 would make n - 1 wrap to the largest unsigned
    // value.
    return [engine](std::size_t n) { return n <= 1 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(*engine); };
}

} // namespace

// Without an ini file the defaults of ExamWeights hold; with one, they serve as fallback for each
// missing key.
ExamWeights ReadExamWeights(const SubstContext& ctx)
{
    ExamWeights w;
    if (!ctx.VertretIni)
        return w;
    auto byte = [&](const char* key, int fallback) {
        // Only the low byte of the number is kept, so weights run from 0 to 255: an entry of 300
        // is read as 44 and -1 as 255.
        return static_cast<int>(static_cast<std::uint8_t>(ctx.VertretIni->ReadInteger("Pruefung", key, fallback)));
    };
    w.Zahlpl = byte("Zahlpl", w.Zahlpl);
    w.Kursleiter = byte("G_Kursleiter", w.Kursleiter);
    w.Fach = byte("G_Fach", w.Fach);
    w.Ausfall = byte("G_Ausfall", w.Ausfall);
    w.Gleichverteilung = byte("G_Gleichverteilung", w.Gleichverteilung);
    w.OhneLehrer = byte("G_OhneLehrer", w.OhneLehrer);
    w.AufsichtenAmTag = byte("G_AufsichtenAmTag", w.AufsichtenAmTag);
    return w;
}

// Gives the value for a cell of Aufsichten: 0 for a negative teacher (no position), 1 for teacher
// 0 (a position nobody holds), and otherwise a sum of the ExamPosition bits.
int GetExamTeacherRole(const tdaten2& timetable, const TAuswahlMenge& teachers, const TAuswahlMenge& subjects,
                       int teacher)
{
    if (teacher < 0)
        return 0;
    if (teacher == 0)
        return 1;
    // 9 is Exists plus Assigned and 11 has OwnTeacher as well. The 4 for SubjectTeacher comes on
    // top once for any matching subject, so the results are 9, 11, 13 or 15.
    int role = IsSetMember(static_cast<std::size_t>(teacher), teachers) ? 11 : 9;
    for (std::size_t f = 1; f <= timetable.FaecherZahl; ++f)
        if (IsSetMember(f, subjects) && DoesTeacherTeachSubject(timetable, static_cast<std::size_t>(teacher), f))
            return role + 4;
    return role;
}

// Teacher 0 teaches nothing, so callers can pass the Vertreter of an entry without a supervisor as
// it stands.
bool DoesTeacherTeachSubject(const tdaten2& timetable, std::size_t teacher, std::size_t subject)
{
    return teacher != 0 && subject != 0 && FindNextLessonUnit(timetable, teacher, 0, subject, 1) != 0;
}

// Asks the entries of the day record, not the cells of the exam, so it sees who is actually
// entered. Any problem with the day, the period or the slot counts as not supervised.
bool IsSubjectSupervisedInPeriod(SubstContext& ctx, const tpruefung& plan, std::size_t d, std::size_t e,
                                 std::size_t subject, std::size_t period)
{
    const TPruefungstag* examDay = examDayAt(plan, d);
    const TPruefungseintrag* exam = examAt(plan, d, e);
    if (!exam || period < 1 || period > kExamPeriods)
        return false;
    DayHandle held = GetDayPlan(ctx, examDay->Datum);
    if (!held || !held->Plan || held->Wochentag < 1 || held->Wochentag > held->Plan->TageZahl)
        return false;
    const TTagesplan& day = *held;
    const std::size_t slot = day.Plan->slotAt(day.Wochentag, period);
    if (slot == 0)
        return false;
    // A negative Aufsichtszahl is raised to 0 before the cast, which would otherwise make it a
    // huge count.
    const std::size_t positions = std::min<std::size_t>(static_cast<std::size_t>(std::max(exam->Aufsichtszahl, 0)),
                                                        kMaxPositionsPerEntry);
    for (std::size_t k = 1; k <= positions; ++k) {
        const std::size_t i = FindEntryByPattern(day, positionPattern(ctx, *exam, slot, k));
        if (i != 0 && DoesTeacherTeachSubject(*day.Plan, day.Eintraege[i].Vertreter, subject))
            return true;
    }
    return false;
}

// Sets the flags that follow from the plan and the timetable alone, without the day record. It
// only adds bits, so the caller has to clear Merkmale beforehand.
void MarkExamCandidateFlags(const SubstContext& ctx, const tpruefung& plan, std::size_t d, std::size_t e,
                            TVertretungskandidat& cand)
{
    const TPruefungstag* examDay = examDayAt(plan, d);
    const TPruefungseintrag* exam = examAt(plan, d, e);
    if (!exam || cand.Lehrer == 0)
        return;
    const tdaten2* timetable = timetableOf(ctx, *examDay);
    if (timetable) {
        for (std::size_t u = 1; u <= timetable->EinheitenZahl; ++u) {
            const TEinheit* unit = timetable->unit(u);
            if (unit && unit->Lehrer == cand.Lehrer && IsSetMember(u, exam->Einheiten)) {
                cand.Merkmale |= ExamCandidateFlag::CourseLeader;
                break;
            }
        }
    }
    // OhneAufsicht of the plan holds positions in the name list, not teacher numbers, because
    // teacher numbers differ between timetables. The number is therefore translated first, and one
    // beyond the map's size counts as not mapped.
    std::size_t name = cand.Lehrer <= kMaxExamTeacherNames ? static_cast<std::size_t>(examDay->Namenszuordnung[cand.Lehrer]) : 0;
    if (name == 0 && timetable) {
        // A day whose name map was never filled still knows its teachers by short name.
        if (const TLehrer* t = timetable->teacher(cand.Lehrer)) {
            // Searched from the end, so if a name stands in the list twice the later position
            // wins.
            for (std::size_t n = plan.Namen.size(); n >= 1; --n)
                if (plan.Namen[n - 1] == t->Kuerzel.str()) {
                    name = n;
                    break;
                }
        }
    }
    if (name != 0 && IsSetMember(name, plan.OhneAufsicht))
        cand.Merkmale |= ExamCandidateFlag::NotAvailable;
    // One matching subject is enough. The flag does not tell which subject it was, which is why
    // AssignExamSupervisor tests the single subject again.
    if (timetable) {
        for (std::size_t f = 1; f <= timetable->FaecherZahl; ++f)
            if (IsSetMember(f, exam->Faecher) && DoesTeacherTeachSubject(*timetable, cand.Lehrer, f)) {
                cand.Merkmale |= ExamCandidateFlag::TeachesSubject;
                break;
            }
    }
}

// Reads the weights from the ini file on each call; for many teachers at once
// CollectExamCandidates reads them a single time.
int RateExamSupervisor(SubstContext& ctx, const tpruefung& plan, std::size_t day, std::size_t exam,
                       TVertretungskandidat& candidate, std::size_t position, std::size_t period)
{
    return rateExamCandidate(ctx, plan, day, exam, candidate, position, period, ReadExamWeights(ctx));
}

CandidateList CollectExamCandidates(SubstContext& ctx, const tpruefung& plan, std::size_t day, std::size_t exam,
                                    std::size_t position, std::size_t period, const CandidateRandom& random)
{
    return collect(ctx, plan, day, exam, position, period, ReadExamWeights(ctx), random);
}

// Works back from an entry of a day record to the exam, period and position it stands for and
// offers the teachers who could take it. If any of these cannot be found, the list has no
// candidates.
CandidateList CollectExamEntryCandidates(SubstContext& ctx, const TTagesplan& day, std::size_t entry,
                                         const CandidateRandom& random, const tpruefung* given)
{
    CandidateList free(1);
    if (!day.Plan || entry < 1 || entry > day.EintragZahl)
        return free;
    const TVertretungseintrag& e = day.Eintraege[entry];
    // Passes only entries that have the exam flag and not the absence flag.
    if ((e.Flags & (EntryFlag::Exam | EntryFlag::Absence)) != EntryFlag::Exam)
        return free;
    // Owns a plan read here until the function returns, since `given` then merely points into it.
    std::unique_ptr<tpruefung> loaded;
    if (!given) {
        loaded = NewExamPlan(ctx, day.Plan);
        if (!loaded || !LoadExamFile(ctx, *loaded, ExamFilePath(ctx)))
            return free;
        given = loaded.get();
    }
    const std::size_t examDay = FindExamDay(*given, day.Datum);
    if (examDay == 0)
        return free;
    const std::size_t exam = FindExamInDay(*given->Tage[examDay - 1], static_cast<std::int32_t>(e.Vertretungsraum));
    std::size_t period = 0;
    // Finds the period from the slot, the reverse of what the other functions do. The search ends
    // at the first period with that slot, and 0 means that none has it.
    for (std::size_t p = 1; p <= day.Plan->StundenProTag && p <= kExamPeriods && period == 0; ++p)
        if (day.Plan->slotAt(day.Wochentag, p) == e.Slot)
            period = p;
    if (exam == 0 || period == 0)
        return free;
    // Teachers who are away or may not supervise are rated too, but never offered.
    const CandidateList all =
        CollectExamCandidates(ctx, *given, examDay, exam, static_cast<std::size_t>(e.Stundenmaske), period, random);
    // Copying in order keeps the ranking made by CollectExamCandidates.
    for (std::size_t c = 1; c < all.size(); ++c)
        if (!(all[c].Merkmale & ExamCandidateFlag::NotAvailable))
            free.push_back(all[c]);
    return free;
}

// Measures how much an open position calls for a supervisor: few usable candidates for many open
// positions raise the value, and so do high points of those candidates.
std::int32_t GetExamSupervisorStatus(SubstContext& ctx, const tpruefung& plan, std::size_t d, std::size_t e,
                                     std::size_t position, std::size_t period, const CandidateRandom& random)
{
    const TPruefungstag* examDay = examDayAt(plan, d);
    const TPruefungseintrag* exam = examAt(plan, d, e);
    if (!exam || period < 1 || period > kExamPeriods || position < 1 || position > kExamPositions)
        return kNoExamStatus;
    if (openPositions(*exam, period) == 0)
        return kNoExamStatus;
    const CandidateList list = CollectExamCandidates(ctx, plan, d, e, position, period, random);
    // The list is sorted best first, so dropping negative points from the end leaves exactly the
    // candidates with 0 or more in 1 to n.
    std::size_t n = list.size() - 1;
    while (n > 0 && list[n].Punkte < 0)
        --n;
    long long sum = 0;
    for (std::size_t c = 1; c <= n; ++c)
        sum += list[c].Punkte;
    // Counted over all exams of the day in this period, because they draw on the same teachers.
    std::size_t open = 0;
    for (const auto& other : examDay->Pruefungen)
        open += openPositions(*other, period);
    // Six candidates with 300 points in all and two open positions give -60 / 3 + 300 / 10 = 10.
    return static_cast<std::int32_t>((-10LL * static_cast<long long>(n)) / static_cast<long long>(open + 1) + sum / 10);
}

// Lists at most one proposal per exam and period, its best position. With a name position the
// value is that teacher's rating; with one outside the name list, such as 0, it is the status of
// the open position from GetExamSupervisorStatus.
std::vector<TPruefungsvorschlag> ProposeExamSupervisors(SubstContext& ctx, const tpruefung& plan,
                                                        std::size_t namePosition, const CandidateRandom& random)
{
    std::vector<TPruefungsvorschlag> list;
    const ExamWeights w = ReadExamWeights(ctx);
    const std::string* name =
        namePosition >= 1 && namePosition <= plan.Namen.size() ? &plan.Namen[namePosition - 1] : nullptr;
    for (std::size_t d = 1; d <= plan.Tage.size(); ++d) {
        const TPruefungstag* examDay = examDayAt(plan, d);
        const tdaten2* timetable = examDay ? timetableOf(ctx, *examDay) : nullptr;
        if (!timetable)
            continue;
        std::size_t t = 0;
        // The name is looked up in each day's timetable anew, since the same teacher can have
        // another number there.
        if (name) {
            t = FindEntityByShortName(*timetable, 2, *name);
            // A teacher who does not belong to this day's timetable has no proposals there.
            if (t == 0)
                continue;
        }
        const std::size_t periods = std::min<std::size_t>(timetable->StundenProTag, kExamPeriods);
        for (std::size_t p = 1; p <= periods; ++p) {
            // The limit takes effect while collecting, in the order of day, period and exam, so it
            // applies before the sorting by value.
            for (std::size_t e = 1; e <= examDay->Pruefungen.size() && list.size() < kMaxExamProposals; ++e) {
                const TPruefungseintrag& exam = *examDay->Pruefungen[e - 1];
                long long best = kBest;
                std::size_t bestPosition = 0;
                std::uint32_t bestFlags = 0;
                if (t != 0) {
                    const std::size_t positions =
                        std::min<std::size_t>(static_cast<std::size_t>(std::max(exam.Aufsichtszahl, 0)), kExamPositions);
                    for (std::size_t k = 1; k <= positions; ++k) {
                        // For a named teacher positions that are already taken count too; the
                        // OtherSupervisor flag in the proposal then shows it.
                        if (exam.Aufsichten[p][k] == 0)
                            continue;
                        TVertretungskandidat cand;
                        cand.Lehrer = static_cast<std::uint16_t>(t);
                        const int score = rateExamCandidate(ctx, plan, d, e, cand, k, p, w);
                        // The strict comparison keeps the lowest position among equal ones.
                        if (score > best && !(cand.Merkmale & ExamCandidateFlag::NotAvailable)) {
                            best = score;
                            bestPosition = k;
                            bestFlags = cand.Merkmale;
                        }
                    }
                } else {
                    for (std::size_t k = 1; k <= kExamPositions; ++k) {
                        if (!isOpen(exam.Aufsichten[p][k]))
                            continue;
                        const std::int32_t v = GetExamSupervisorStatus(ctx, plan, d, e, k, p, random);
                        if (v > best) {
                            best = v;
                            bestPosition = k;
                            bestFlags = 0;
                        }
                    }
                }
                if (best > kBest) {
                    TPruefungsvorschlag v;
                    v.Tag = static_cast<std::uint16_t>(d);
                    v.Pruefung = static_cast<std::uint16_t>(e);
                    v.Stunde = static_cast<std::uint16_t>(p);
                    v.Position = static_cast<std::uint16_t>(bestPosition);
                    v.Merkmale = bestFlags;
                    v.Wert = clampScore(best);
                    list.push_back(v);
                }
            }
        }
    }
    // Best first; among equal values each is equally likely to come first.
    for (std::size_t k = 0; k + 1 < list.size(); ++k) {
        std::size_t pick = k;
        std::size_t ties = 1;
        for (std::size_t m = k + 1; m < list.size(); ++m) {
            if (list[m].Wert > list[pick].Wert) {
                pick = m;
                ties = 1;
            } else if (list[m].Wert == list[pick].Wert) {
                // Of three equal values the second replaces the first with chance 1/2 and the
                // third replaces the survivor with chance 1/3, so each ends up chosen with 1/3.
                // This needs random(n) to be uniform over 0 to n - 1.
                ++ties;
                if (random(ties) == 0)
                    pick = m;
            }
        }
        std::swap(list[k], list[pick]);
    }
    return list;
}

std::vector<TPruefungsvorschlag> ProposeExamSupervisors(SubstContext& ctx, const tpruefung& plan,
                                                        std::size_t namePosition)
{
    return ProposeExamSupervisors(ctx, plan, namePosition, clockRandom());
}

// Seeks, for each subject of the exam that has no supervisor teaching it in this period, a
// position and a teacher of that subject. False means that at least one subject could not be
// served or the exam, period or day was unusable; other subjects may still have been assigned.
// `changed` reports only that the exam got an additional position.
bool AssignExamSupervisor(SubstContext& ctx, tpruefung& plan, std::size_t d, std::size_t e, bool& changed,
                          SubstitutionWarnings& warnings, std::size_t period, const CandidateRandom& random)
{
    changed = false;
    TPruefungstag* examDay = examDayAt(plan, d);
    TPruefungseintrag* exam = examAt(plan, d, e);
    if (!exam || period < 1 || period > kExamPeriods)
        return false;
    DayHandle held = GetDayPlan(ctx, examDay->Datum);
    if (!held || !held->Plan)
        return false;
    TTagesplan& day = *held;
    bool result = true;
    // While subject teachers are sought, teaching the subject outweighs everything else.
    ExamWeights w = ReadExamWeights(ctx);
    w.Fach = 200;
    if (day.Wochentag >= 1 && day.Wochentag <= day.Plan->TageZahl) {
        const tdaten2& timetable = *day.Plan;
        const std::size_t slot = timetable.slotAt(day.Wochentag, period);
        // A template with position 0; the copies made for each subject below fill in the real
        // position.
        TVertretungseintrag pattern = positionPattern(ctx, *exam, slot, 0);
        pattern.Flags = EntryFlag::Exam | EntryFlag::NotPrinted | EntryFlag::Nachtrag | kExamCommentKind;
        if (static_cast<std::uint32_t>(examDay->PauseVor) >> period & 1u)
            pattern.Flags |= EntryFlag::BreakBeforeExcluded;
        if (static_cast<std::uint32_t>(examDay->PauseNach) >> period & 1u)
            pattern.Flags |= EntryFlag::BreakAfterExcluded;
        pattern.Kommentar = kExamCommentText;
        pattern.Kommentar2 = exam->Text;
        for (std::size_t f = 1; f <= timetable.FaecherZahl && slot != 0; ++f) {
            // Asked anew for each subject, so a teacher assigned for an earlier one who also
            // teaches this subject spares a second supervisor.
            if (!IsSetMember(f, exam->Faecher) || IsSubjectSupervisedInPeriod(ctx, plan, d, e, f, period))
                continue;
            std::size_t n = 1;
            // Passes over positions held by the exam's own or subject teachers and stops at the
            // first that has no entry, lies beyond Aufsichtszahl or has neither mark. With cells
            // 11, 13 and 9, all with entries, it stops at 3, whose supervisor is then replaced.
            for (; n <= kMaxPositionsPerEntry; ++n) {
                TVertretungseintrag at = pattern;
                at.Stundenmaske = static_cast<std::uint32_t>(n);
                const std::int16_t cell = exam->Aufsichten[period][n];
                if (FindEntryByPattern(day, at) == 0 || n > static_cast<std::size_t>(std::max(exam->Aufsichtszahl, 0)) ||
                    !(cell & (ExamPosition::OwnTeacher | ExamPosition::SubjectTeacher)))
                    break;
            }
            if (n > kMaxPositionsPerEntry) {
                result = false;
                continue;
            }
            // The position found lies past those in use, so the exam is extended by it.
            if (n > static_cast<std::size_t>(std::max(exam->Aufsichtszahl, 0))) {
                exam->Aufsichtszahl = static_cast<std::int32_t>(n);
                exam->Aufsichten[period][n] = ExamPosition::Exists;
                changed = true;
            }
            TVertretungseintrag at = pattern;
            at.Stundenmaske = static_cast<std::uint32_t>(n);
            std::size_t i = FindEntryByPattern(day, at);
            if (i == 0) {
                AddSubstitutionEntry(ctx, day, at);
            } else {
                RemoveSubstituteTeacher(ctx, day, i, true);
            }
            // Looked up again, as the entry may have just been added or have moved when its
            // substitute was taken out.
            i = FindEntryByPattern(day, at);
            if (i == 0) {
                result = false;
                continue;
            }
            CandidateList list = collect(ctx, plan, d, e, n, period, w, random);
            const std::size_t count = list.size() - 1;
            // The rating gave the flag for any subject of the exam. Whoever does not teach this
            // one loses the flag and the 200 points that w.Fach gave for it, which makes the
            // second sorting necessary.
            for (std::size_t c = 1; c <= count; ++c)
                if ((list[c].Merkmale & ExamCandidateFlag::TeachesSubject) &&
                    !DoesTeacherTeachSubject(timetable, list[c].Lehrer, f)) {
                    list[c].Merkmale &= ~ExamCandidateFlag::TeachesSubject;
                    list[c].Punkte = clampScore(list[c].Punkte - 200LL);
                }
            SortCandidates(list, count, 1, random);
            // Nobody who may not supervise there is made supervisor, however well he teaches.
            if (count >= 1 && (list[1].Merkmale & ExamCandidateFlag::TeachesSubject) &&
                !(list[1].Merkmale & ExamCandidateFlag::NotAvailable) &&
                AssignSubstituteTeacher(ctx, day, i, list[1], warnings)) {
                // Written only after the assignment succeeded, so the cell gets the marks of the
                // teacher who is now in the day record.
                exam->Aufsichten[period][n] = static_cast<std::int16_t>(
                    GetExamTeacherRole(timetable, exam->Lehrer, exam->Faecher, list[1].Lehrer));
            } else {
                result = false;
            }
        }
    }
    held.markChanged();
    return result;
}

// Rebuilds both exam counts of the statistics from the day records of the period. They feed the
// base in rateExamCandidate, so ratings follow the counts as they last stood.
void CountExamSupervisions(SubstContext& ctx, const tpruefung& plan)
{
    if (!ctx.Statistik)
        return;
    TMehrarbeitsstatistik& stat = *ctx.Statistik;
    // Clearing comes before the checks, so a repeated call does not count twice and a plan without
    // a valid period leaves zeros.
    for (TStatistikLehrer& row : stat.Lehrer) {
        row.PruefungAusfall = 0;
        row.PruefungAufsichten = 0;
    }
    // Also stops when the last date is more than 100 after the first, which bounds the loop to 101
    // days.
    if (plan.Von == 0 || plan.Bis == 0 || plan.Bis < plan.Von || plan.Bis - plan.Von > 100 || !plan.Plan)
        return;
    for (std::int32_t date = plan.Von; date <= plan.Bis; ++date) {
        DayHandle held = GetDayPlan(ctx, date);
        if (!held || !held->Plan || held->Wochentag < 1 || held->Wochentag > plan.Plan->TageZahl ||
            held->EintragZahl == 0)
            continue;
        const TTagesplan& day = *held;
        const tdaten2& timetable = *day.Plan;
        // Goes by short name, since teacher numbers belong to one timetable while the rows span
        // several. The lookup may add a row, so the pointer is used at once and not kept.
        auto rowOf = [&](std::size_t teacher) -> TStatistikLehrer* {
            const TLehrer* t = timetable.teacher(teacher);
            const std::size_t row = t ? FindOrAddStatisticsTeacher(stat, t->Kuerzel.str()) : 0;
            return row ? &stat.Lehrer[row] : nullptr;
        };
        for (std::size_t i = 1; i <= day.EintragZahl; ++i) {
            const TVertretungseintrag& e = day.Eintraege[i];
            if (e.has(EntryFlag::Exam) && !e.isAbsence() && e.Vertreter != 0)
                if (TStatistikLehrer* row = rowOf(e.Vertreter))
                    ++row->PruefungAufsichten;
        }
        for (std::size_t t = 1; t <= timetable.LehrerZahl; ++t) {
            for (std::size_t p = 1; p <= timetable.StundenProTag; ++p) {
                const std::size_t slot = timetable.slotAt(day.Wochentag, p);
                if (slot == 0)
                    continue;
                const int u = FindTeacherLessonInSlot(ctx, day, t, slot);
                // Values of 0 or below name no lesson unit and are passed over.
                const TEinheit* unit = u > 0 ? timetable.unit(static_cast<std::size_t>(u)) : nullptr;
                // A lesson counts as lost only if its class is among the plan's FreieKlassen and
                // all classes of the lesson are absent on that date. Each such period counts once,
                // so a double lesson adds 2.
                if (unit && IsSetMember(unit->Klasse, plan.FreieKlassen) &&
                    AreAllLessonClassesAbsent(ctx, day, static_cast<std::size_t>(u), slot, date, date))
                    if (TStatistikLehrer* row = rowOf(t))
                        ++row->PruefungAusfall;
            }
        }
    }
}

} // namespace korva
