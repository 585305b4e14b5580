/*
 * Rates the teachers who could take over one or more marked entries of a substitution day and
 * formats what the choice window shows about them. The marks on the day's entries are the input:
 * the entries are summed up, a list of possible teachers is gathered, each gets feature flags and
 * from these and the configured weights a score, and the list is sorted. While this runs, the day
 * itself is changed for a time (marks, exclusion flags, extra work bookings, weekday, substitute)
 * and put back at the end, so the steps must stay paired. Candidate lists, chains and most other
 * tables are counted from 1, with row 0 unused. The remaining functions turn flags, chain steps
 * and extra work statistics into short texts for the columns.
 */
#include "substdata/substitute_candidates.h"

#include "plandata/auswahlmenge.h"
#include "plandata/coupling_rings.h"
#include "plandata/entity_kinds.h"
#include "plandata/tdaten2.h"
#include "plandata/week_grid.h"
#include "substdata/grid_columns.h"
#include "substdata/day_records.h"
#include "substdata/entry_maintenance.h"
#include "substdata/entry_tests.h"
#include "substdata/exam_supervisors.h"
#include "substdata/extra_work.h"
#include "substdata/day_lessons.h"
#include "substdata/presence_tests.h"
#include "substdata/relocation_chains.h"
#include "substdata/slot_status.h"
#include "substdata/statistics.h"
#include "substdata/subst_context.h"
#include "substdata/timetables.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

namespace korva {

namespace F = CandidateFlag;

// Each field's initial value is handed to the lookup together with its key, so the initialisers of
// CandidateWeights supply the fallback argument. The result is converted to int.
CandidateWeights ReadCandidateWeights(const SubstContext& ctx)
{
    CandidateWeights w;
    auto rd = [&](const char* key, int& v) { v = static_cast<int>(ctx.weight(key, v)); };
    rd("G_SPRECH", w.Sprech);
    rd("G_PRAES", w.Praes);
    rd("G_VERF", w.Verf);
    rd("G_INKL", w.InKl);
    rd("G_INGKL", w.InGKl);
    rd("G_ANSTELLE", w.Anstelle);
    rd("G_LOCH", w.Loch);
    rd("G_RAND", w.Rand);
    rd("G_LAST", w.Last);
    rd("G_STATT11", w.Statt11);
    rd("G_STATT16", w.Statt16);
    rd("G_STATT01", w.Statt01);
    rd("G_STATT06", w.Statt06);
    rd("G_FACH", w.Fach);
    rd("G_VIERTE", w.Vierte);
    rd("G_KETTE", w.Kette);
    rd("G_MEHR", w.Mehr);
    rd("G_UNTERRICHT", w.Unterricht);
    rd("G_FREIERTAG", w.FreierTag);
    rd("G_KEINFACHRAUM", w.KeinFachraum);
    rd("G_MITTAG", w.Mittag);
    return w;
}

// Rows are tested in order; `Any` 0 means no such condition.
const std::array<CandidateAnnotation, 24> CandidateAnnotations = {{
    {F::CourseLeader, 0, 0, " Kursleiter"},
    {F::AlreadyGiven, 0, 0, " (vergeben)"},
    {F::AlreadySubstitutes | F::Presence, 0, 0, " Pr\xE4" "senz-Vertretung"},
    {F::AlreadySubstitutes, F::Presence, 0, " Vertretung!"},
    {F::BoundByLesson, 0, 0, " (Unterricht)"},
    {F::NoExtraWork, 0, 0, " KeineMehrarb."},
    {F::Wish, 0, 0, " Wunsch"},
    {F::Joined, 0, 0, " zusammen"},
    {F::Supervising, 0, 0, " Betreuung"},
    {F::BeforeAfternoon, 0, F::InsteadSameDay | F::InsteadLaterDay, " (statt vor Nachm.)"},
    {0, F::BeforeAfternoon, F::InsteadSameDay | F::InsteadLaterDay, " statt"},
    {F::InPlaceOfClass, 0, 0, " anstelle"},
    {F::TeachesClass | F::TeachesWholeClass, 0, 0, " Klasse"},
    {F::TeachesClass, F::TeachesWholeClass, 0, " (Klasse)"},
    {F::Gap, 0, 0, " Loch"},
    {F::Edge, F::Gap, 0, " Rand"},
    {F::TeachesSubject, 0, 0, " Fach"},
    {F::Presence, F::AlreadySubstitutes, 0, " Pr\xE4" "senz"},
    {F::Available, 0, 0, " Verf\xFC" "gung"},
    {F::OfficeHour, 0, 0, " Sprechs."},
    {F::Billable, 0, 0, " abrechenbar"},
    {F::Chain, 0, 0, " Kette"},
    {F::FreeDay, 0, 0, " Freier Tag"},
    {F::NoSubjectRoom, 0, 0, " KeinFachraum"},
}};

// Every matching row adds its text, in table order, so rows that must not appear together shut
// each other out through Without. A candidate with AlreadySubstitutes and Presence gets only the
// combined presence text: the plain substitution row refuses Presence, and the plain presence row
// refuses AlreadySubstitutes.
std::string FormatCandidateAnnotations(std::uint32_t flags, std::string_view lessonText)
{
    std::string text;
    for (const CandidateAnnotation& a : CandidateAnnotations) {
        // A row applies when all bits of Flags are set, no bit of Without is set, and at least one
        // bit of Any is set unless Any is 0.
        if ((flags & a.Flags) != a.Flags || (flags & a.Without) != 0 || (a.Any != 0 && (flags & a.Any) == 0))
            continue;
        // The lesson's own text replaces the general word when the caller knows it, so the reader
        // sees which lesson binds the teacher.
        if (a.Flags == F::BoundByLesson && !lessonText.empty())
            text += " (" + std::string(lessonText) + ")";
        else
            text += a.Text;
    }
    return text;
}

bool IsCandidateBusyInSlot(const TVertretungskandidat& candidate)
{
    // Taking over a presence duty, or taking the pupils into the lesson he holds, leaves him free.
    return (candidate.Merkmale & F::AlreadySubstitutes) && !(candidate.Merkmale & (F::Presence | F::Joined));
}

// Sorts rows 1 to count by repeated selection: mode 0 by ascending teacher number, mode 1 by
// descending rank with ties broken at random; another mode leaves the order alone. The random
// function must return a value from 0 to n-1 for the n it is given.
void SortCandidates(CandidateList& list, std::size_t count, int mode, const CandidateRandom& random)
{
    // Row 0 is not a candidate, so a list of size 5 holds at most 4; a larger count is cut to
    // that, and an empty list gives 0 instead of wrapping around.
    count = std::min(count, list.empty() ? 0 : list.size() - 1);
    if (mode != 0 && mode != 1)
        return;
    // By score, a teacher who already covers another lesson then comes after every free one:
    // taking him would only open a gap elsewhere.
    auto rank = [&](std::size_t k) { return std::pair(IsCandidateBusyInSlot(list[k]) ? 0 : 1, int(list[k].Punkte)); };
    // The last remaining row is in place by itself, so the loop stops before count; with 0 or 1
    // candidates nothing is done.
    for (std::size_t i = 1; i < count; ++i) {
        std::size_t choice = i;
        std::size_t ties = 1;
        for (std::size_t j = i + 1; j <= count; ++j) {
            if (mode == 0) {
                if (list[j].Lehrer < list[choice].Lehrer)
                    choice = j;
            } else if (rank(j) > rank(choice)) {
                choice = j;
                // A better rank starts a new group of equals, so the tie count begins again at
                // this one row.
                ties = 1;
            } else if (rank(j) == rank(choice)) {
                ++ties;
                // Keeps a fair draw without collecting the equals first: the n-th equal row
                // replaces the choice with a chance of 1 in n. With three equals the third wins in
                // 1/3 of the cases, and the first two share the other 2/3 evenly.
                if (random(ties) == 0)
                    choice = j;
            }
        }
        std::swap(list[i], list[choice]);
    }
}

// Sorts with a random source of its own, one engine for each thread, seeded once. The distribution
// includes both ends, hence n - 1 as its upper limit.
void SortCandidates(CandidateList& list, std::size_t count, int mode)
{
    static thread_local std::mt19937 engine{std::random_device{}()};
    SortCandidates(list, count, mode, [](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(engine);
    });
}

// Gives the special hour's short name or "class/subject" for what the teacher has in the slot;
// empty without a teacher, slot or plan. The class takes at most 5 characters and the whole text
// 11, so at least 5 remain for the subject.
std::string FormatTeacherSlotText(const SubstContext& ctx, const TTagesplan& day, std::size_t teacher,
                                  std::size_t slot)
{
    if (teacher == 0 || slot == 0 || !day.Plan)
        return {};
    const int u = FindTeacherLessonInSlot(ctx, day, teacher, slot);
    const tdaten2& plan = *day.Plan;
    if (u < 0) {
        // A negative result is a special hour whose number is the value without its sign; a
        // positive one is a lesson unit.
        const std::size_t s = static_cast<std::size_t>(-u);
        return s < plan.Sonderstunden.size() ? std::string(plan.Sonderstunden[s].Kuerzel.view()) : std::string();
    }
    const TEinheit* unit = plan.unit(static_cast<std::size_t>(u));
    if (!unit)
        return {};
    std::string text;
    if (const tkla2* k = plan.schoolClass(unit->Klasse))
        text = std::string(k->Kuerzel.view()).substr(0, 5);
    text += "/";
    if (const TFach* f = plan.subject(unit->Fach))
        text += f->Kuerzel.view();
    return text.substr(0, 11);
}

// Describes one step of a chain as "teacher, source slot -> target slot" followed by the
// annotations. Chain, step and entry numbers start at 1, and a number outside its range gives an
// empty text.
std::string FormatChainStepText(const SubstContext& ctx, const TTagesplan& day, std::size_t entry,
                                const TKettenliste& chains, std::size_t chain, std::size_t step)
{
    if (!day.Plan || chain < 1 || chain > chains.Zahl || chain >= chains.Ketten.size() || entry < 1 ||
        entry > day.EintragZahl)
        return {};
    const TKette& k = chains.Ketten[chain];
    if (step < 1 || step > k.Schritte || step >= k.Schritt.size())
        return {};
    const tdaten2& plan = *day.Plan;
    const TKettenschritt& s = k.Schritt[step];
    const TLehrer* t = plan.teacher(s.Lehrer);
    // The blank is added before cutting to 6 characters, so a short name of up to 5 characters
    // keeps its separator.
    std::string text = ((t ? t->Kuerzel.str() : std::string()) + " ").substr(0, 6);
    // The first step fills the entry's own slot; every later step fills the slot that the step
    // before it has left empty. If step 1 moves a lesson from slot 9, step 2 has slot 9 as its
    // target.
    const std::size_t target =
        step == 1 ? day.Eintraege[entry].Slot : RelocationReference::slotOf(k.Schritt[step - 1].Slot);
    const std::size_t source = RelocationReference::slotOf(s.Slot);
    text += FormatSlotLabel(plan, source) + " -> " + FormatSlotLabel(plan, target) + "   ";
    text += FormatCandidateAnnotations(s.Flags, FormatTeacherSlotText(ctx, day, s.VorLehrer, day.Eintraege[entry].Slot));
    return text;
}

// The code, not the position, identifies a column. In the ranges 11 to 18, 21 to 28 and 31 to 37
// the last digit picks the same kind of figure, which FormatCandidateStatisticsCell relies on when
// it subtracts 10, 20 or 30; code 30 stands apart as the priority. The literals are split after a
// hex escape because such an escape swallows all hex digits that follow: "\xDF" and "er" written
// together would take the e into the character code.
const std::array<CandidateColumn, 37> CandidateColumns = {{
    {0, "", "(keine Anzeige)", "Keine Anzeige in dieser Spalte"},
    {21, "J+", "Schuljahr: Mehrarbeit", "Anzahl der Mehrarbeiten im ganzen Schuljahr"},
    {22, "J-", "Schuljahr: Gegenzurechnende", "Anzahl der gegenzurechnenden Stunden im ganzen Schuljahr"},
    {23, "J+-", "Schuljahr: Mehrarbeit-Gegenzurechnende", "Anzahl der Mehrarbeiten und Gegenrechnungen im ganzen Schuljahr"},
    {24, "Jahr", "Schuljahr: Effektive Mehrarbeit", "Anzahl der Mehrarbeiten-Gegenrechnungen im ganzen Schuljahr"},
    {25, "J+", "Schuljahr: Mehrarbeit relativ", "Anzahl der Mehrarbeiten pro Deputatsstunde im ganzen Schuljahr"},
    {26, "J-", "Schuljahr: Gegenzurechnende relativ", "Anzahl der gegenzurechnenden Stunden pro Deputatsstunde im ganzen Schuljahr"},
    {27, "Jahr", "Schuljahr: Effektive Mehrarbeit relativ", "Anzahl der Mehrarbeiten-Gegenrechnungen pro Deputatsstunde im ganzen Schuljahr"},
    {31, "A+", "Bis jetzt: Mehrarbeit", "Anzahl der Mehrarbeiten bis zum aktuellen Tag"},
    {32, "A-", "Bis jetzt: Gegenzurechnende", "Anzahl der gegenzurechnenden Stunden bis zum aktuellen Tag"},
    {33, "A+-", "Bis jetzt: Mehrarbeit-Gegenzurechnende", "Anzahl der Mehrarbeiten und Gegenrechnungen bis zum aktuellen Tag"},
    {34, "Akt", "Bis jetzt: Effektive Mehrarbeit", "Anzahl der Mehrarbeiten-Gegenrechnungen bis zum aktuellen Tag"},
    {35, "A+", "Bis jetzt: Mehrarbeit relativ", "Anzahl der Mehrarbeiten pro Deputatsstunde bis zum aktuellen Tag"},
    {36, "A-", "Bis jetzt: Gegenzurechnende relativ", "Anzahl der gegenzurechnenden Stunden pro Deputatsstunde bis zum aktuellen Tag"},
    {37, "Akt", "Bis jetzt: Effektive Mehrarbeit relativ", "Anzahl der Mehrarbeiten-Gegenrechnungen pro Deputatsstunde bis zum aktuellen Tag"},
    {28, "JAufs", "Schuljahr: Aufsichtenvertretungen", "Anzahl der Aufsichtenvertretungen im ganzen Schuljahr"},
    {11, "M+", "Monat: Mehrarbeit", "Anzahl der Mehrarbeiten im aktuellen Monat"},
    {12, "M-", "Monat: Gegenzurechnende", "Anzahl der gegenzurechnenden Stunden im aktuellen Monat"},
    {13, "M+-", "Monat: Mehrarbeit-Gegenzurechnende", "Anzahl der Mehrarbeiten und Gegenrechnungen im aktuellen Monat"},
    {14, "Monat", "Monat: Effektive Mehrarbeit", "Anzahl der Mehrarbeiten-Gegenrechnungen im aktuellen Monat"},
    {15, "M+", "Monat: Mehrarbeit relativ", "Anzahl der Mehrarbeiten pro Deputatsstunde im aktuellen Monat"},
    {16, "M-", "Monat: Gegenzurechnende relativ", "Anzahl der gegenzurechnenden Stunden pro Deputatsstunde im aktuellen Monat"},
    {17, "Monat", "Monat: Effektive Mehrarbeit relativ", "Anzahl der Mehrarbeiten-Gegenrechnungen pro Deputatsstunde im aktuellen Monat"},
    {18, "MAufs", "Monat: Aufsichtenvertretungen", "Anzahl der Aufsichtenvertretungen im aktuellen Monat"},
    {1, "W+", "Woche: Mehrarbeit", "Anzahl der Mehrarbeiten in der aktuellen Woche"},
    {2, "W-", "Woche: Gegenzurechnende", "Anzahl der gegenzurechnenden Stunden in der aktuellen Woche"},
    {3, "W+-", "Woche: Mehrarbeit-Gegenzurechnende", "Anzahl der Mehrarbeiten und Gegenrechnungen in der aktuellen Woche"},
    {4, "Woche", "Woche: Effektive Mehrarbeit", "Anzahl der Mehrarbeiten-Gegenrechnungen in der aktuellen Woche"},
    {5, "W+Anst", "Woche: Mehrarbeit und Anstelle", "Anzahl der Mehrarbeiten und Anstelle-Vertretungen in der aktuellen Woche"},
    {9, "W+Aufs", "Woche: Mehrarbeit, Anstelle, Aufsichten", "Anzahl der Mehrarbeiten und Anstelle-Vertretungen einschlie\xDF" "lich Aufsichten in der aktuellen Woche"},
    {6, "Woche", "Woche: au\xDF" "er Verlegung,Raum\xE4" "nderung", "Anzahl der Vertretungen in der aktuellen Woche au\xDF" "er Stundenverlegungen und Raum\xE4" "nderungen"},
    {8, "Woche", "Woche: mit Aufs. au\xDF" "er Verleg.,Raum\xE4" "nd.", "Anzahl der Vertretungen einschlie\xDF" "lich Aufsichten in der aktuellen Woche au\xDF" "er Stundenverlegungen und Raum\xE4" "nderungen"},
    {7, "Woche", "Woche: Alles", "Anzahl der Vertretungsf\xE4" "lle in der aktuellen Woche"},
    {30, "Prior.", "Priorit\xE4" "t", "Punktwert f\xFC" "r die Ermittlung der Pr\xE4" "ferenz"},
    {101, "Aufs.", "Pr\xFC" "fungsaufsichten", "Anzahl der bereits vergebenen Pr\xFC" "fungsaufsichten"},
    {102, "Ausf.", "Ausf\xE4" "lle im Pr\xFC" "fungszeitraum", "Anzahl der im Pr\xFC" "fungszeitraum entfallenden Stunden"},
    {103, "Gesamt", "Aufsichten-Ausf\xE4" "lle im Pr\xFC" "fungszeitraum", "Anzahl der vergebenen Pr\xFC" "fungsaufsichten - im Pr\xFC" "fungszeitraum entfallenden Stunden"},
}};

// Returns the row number counted from 1, so that 0 can mean "not found": code 0 gives 1, code 21
// gives 2, code 10 gives 0. Callers subtract 1 before indexing.
std::size_t FindCandidateColumnByCode(int code)
{
    std::size_t found = 0;
    for (std::size_t i = 0; i < CandidateColumns.size(); ++i)
        if (CandidateColumns[i].Code == code)
            found = i + 1;
    return found;
}

namespace {

// The weekday for the slot. A permanent plan, or a day without a weekday of its own, covers
// several weekdays, so there the slot decides; 0 when the plan is missing or the slot is out of
// range.
std::size_t weekdayOf(const SubstContext& ctx, const TTagesplan& day, std::size_t slot)
{
    if (IsPermanentPlan(ctx, day) || day.Wochentag == 0)
        return day.Plan && slot <= kMaxSlots ? day.Plan->SlotTag[slot] : 0;
    return day.Wochentag;
}

// These status codes fill the period but do not add to the day's load count;
// RateTeacherDayPosition needs the two groups apart.
bool isBusyCode(int s) { return s == 1 || s == 7 || s == 13; }
// These status codes fill the period and also add to the load count, from which the score deducts
// once it exceeds 4.
bool isLoadCode(int s) { return s == 3 || s == 5 || s == 6 || s == 12; }

} // namespace

// Builds a picture of the teacher's occupied periods on the slot's weekday and derives Edge, Gap
// and FreeDay from it. busyCount is set to 0 first, so it is valid on the early returns too.
std::uint32_t RateTeacherDayPosition(const SubstContext& ctx, const TTagesplan& day, std::size_t entry,
                                     std::size_t slot, std::size_t teacher, std::int32_t from, std::int32_t to,
                                     int& busyCount)
{
    busyCount = 0;
    if (!day.Plan || slot == 0 || slot > kMaxSlots)
        return 0;
    const tdaten2& plan = *day.Plan;
    const std::size_t w = weekdayOf(ctx, day, slot);
    const std::size_t own = plan.SlotStunde[slot];
    if (w == 0 || w > kMaxTage)
        return 0;
    const std::size_t periods = std::min<std::size_t>(plan.StundenProTag, kMaxStunden);
    std::array<bool, kMaxStunden + 3> busy{};
    bool any = false;
    for (std::size_t p = 1; p <= periods; ++p) {
        const std::size_t t = plan.SlotNummer[w][p];
        // A period without a slot on this weekday stays free in the picture.
        if (t == 0)
            continue;
        std::size_t covered = 0;
        const int s = GetTeacherSlotStatus(ctx, day, teacher, t, covered, from, to);
        if (isBusyCode(s)) {
            busy[p] = true;
        } else if (isLoadCode(s)) {
            busy[p] = true;
            // The entry being rated is not counted as load when the teacher already covers it, yet
            // its period stays marked as busy. An entry of 0 means there is no such exception.
            if (!(entry != 0 && covered == entry))
                ++busyCount;
        }
        any = any || busy[p];
    }
    // Neighbours by period of the same day, so a slot at the start of a day never leans on the
    // last period of the day before.
    auto at = [&](std::size_t p, int d) {
        // Signed arithmetic, because two periods before period 1 is -1 and would wrap around as an
        // unsigned number.
        const long q = static_cast<long>(p) + d;
        return q >= 1 && q <= static_cast<long>(periods) && busy[static_cast<std::size_t>(q)];
    };
    const bool before = at(own, -1), twoBefore = at(own, -2), after = at(own, 1), twoAfter = at(own, 2);
    std::uint32_t flags = 0;
    // Edge needs a busy period directly beside the slot, on either side.
    if (before || after)
        flags |= F::Edge;
    // Gap means the slot closes a hole between busy periods, where the hole may be one period
    // wider than the slot on one side. For slot period 3, busy periods 2 and 4, 2 and 5, or 1 and
    // 4 qualify; 1 and 5 do not. Each case includes a direct neighbour, so Gap never comes without
    // Edge.
    if ((before && (after || twoAfter)) || (after && twoBefore))
        flags |= F::Gap;
    // The slot's own period counts here as well: a teacher who is busy only in that period does
    // not have a free day.
    if (!any)
        flags |= F::FreeDay;
    return flags;
}

namespace {

// The flags that rate() must not clear: they were put on the candidate before the rating, and no
// step of the rating would set AlreadyGiven, Joined or BoundByLesson again.
constexpr std::uint32_t kKeptOnReset = F::AlreadySubstitutes | F::Joined | F::AlreadyGiven | F::BoundByLesson;

// Keeps the score inside 16 bits, since it is stored as std::int16_t; without it a large sum would
// change its sign.
int clampCandidateScore(int v) { return std::clamp(v, -32768, 32767); }

// The marked entries taken together. Several entries are rated as one task: the last one supplies
// the slot and dates, while subject, pupils and supervisor are drawn from all of them.
struct MarkedEntries {
    std::vector<std::size_t> indices;
    std::size_t below = 0; // the last marked entry
    int subject = 0; // common subject, -1 when they differ
    int pupils = 0;
    int supervisor = 0; // the supervising teacher of the entries' supervised lesson, -1 when none or several
};

// The teacher of the supervising unit that a supervised unit (flag 0x200) is coupled with; -1
// when there is none.
int supervisorOfUnit(const tdaten2& plan, std::size_t unit)
{
    const TEinheit* u = plan.unit(unit);
    // Only a supervised unit leads to a supervisor; for other units the coupling is not searched.
    if (!u || !(u->Flags & 0x200))
        return -1;
    int teacher = -1;
    ForEachRingUnit(plan, unit, [&](std::size_t other) {
        const TEinheit* o = plan.unit(other);
        // The first supervising unit with a teacher wins, because the search only accepts one
        // while none has been found.
        if (teacher < 0 && other != unit && o && (o->Flags & 0x100) && o->Lehrer != 0)
            teacher = o->Lehrer;
    });
    return teacher;
}

// Walks the day's entries upwards and leaves absences out, so `below` ends on the highest marked
// index. An empty index list tells the caller that there is nothing to rate.
MarkedEntries collectMarked(const SubstContext& ctx, const TTagesplan& day)
{
    MarkedEntries m;
    bool first = true;
    for (std::size_t i = 1; i <= day.EintragZahl; ++i) {
        const TVertretungseintrag& e = day.Eintraege[i];
        if (!e.has(EntryFlag::Marked) || e.isAbsence())
            continue;
        m.indices.push_back(i);
        m.below = i;
        const TEinheit* u = day.Plan ? day.Plan->unit(e.Einheit) : nullptr;
        const int subject = u ? u->Fach : -1;
        const int supervisor = u ? supervisorOfUnit(*day.Plan, e.Einheit) : -1;
        // The first entry sets the common values and later ones can only break them. Once -1 is
        // reached it stays: subjects 5, 5, 7, 7 become -1 at the third entry, and the fourth
        // cannot bring back 7.
        if (first) {
            m.subject = subject;
            m.supervisor = supervisor;
        } else {
            if (m.subject != subject)
                m.subject = -1;
            if (m.supervisor != supervisor)
                m.supervisor = -1;
        }
        first = false;
        m.pupils += CountEntryPupils(ctx, day, i);
    }
    // From here on 0 stands for "no common supervisor", so the rating can simply test for a value
    // above 0.
    if (m.supervisor < 0)
        m.supervisor = 0;
    return m;
}

// The restriction sets of the timetable: no duties for some teachers, others only in their
// own classes.
bool allowedBySets(const SubstContext& ctx, const TTagesplan& day, const TVertretungseintrag& e, std::size_t teacher,
                   const TKlassenliste& classes)
{
    // Without a timetable record or plan there are no restriction sets, and every teacher is
    // allowed.
    const tstundenplaninfo* info = ctx.timetable(day.PlanIndex);
    if (!info || !day.Plan)
        return true;
    // Members of this set are refused for supervisions and special hours only; lessons stay open
    // to them.
    if ((e.Flags & (EntryFlag::Supervision | EntryFlag::SpecialHour)) &&
        IsSetMember(teacher, info->Listen[ListSet::KeineAufsichten]))
        return false;
    // The own-classes rule below does not apply to these kinds of entry, so they are let through
    // before it is tested.
    if (e.Flags & (EntryFlag::Absence | EntryFlag::Supervision | EntryFlag::SpecialHour | EntryFlag::Exam))
        return true;
    if (!IsSetMember(teacher, info->Listen[ListSet::NurEigene]))
        return true;
    // One shared class is enough. A restricted teacher is refused when the entry has no classes at
    // all.
    for (std::size_t k = 1; k <= classes.Anzahl; ++k)
        if (DoesTeacherTeachClass(*day.Plan, teacher, classes.Klassen[k]))
            return true;
    return false;
}

// Looks for a unit the teacher holds with exactly the entry's classes, neither more nor fewer, and
// returns the first one or 0. This unit is the precondition for instead lessons and chains, since
// only then can the same group of pupils be given one of his lessons in exchange.
std::size_t findWholeClassUnit(const SubstContext& ctx, const TTagesplan& day, std::size_t teacher,
                               const TKlassenliste& classes, const TVertretungseintrag& e)
{
    if (classes.Anzahl == 0 || !day.Plan)
        return 0;
    // The search runs over his units in the first class of the list and resumes at u + 1, so each
    // unit is looked at once.
    for (std::size_t u = FindNextLessonUnit(*day.Plan, teacher, classes.Klassen[1], 0, 1); u != 0;
         u = FindNextLessonUnit(*day.Plan, teacher, classes.Klassen[1], 0, u + 1)) {
        TKlassenliste own;
        CollectLessonClasses(ctx, day, u, own, false, e.BisDatum, e.VonDatum, 0);
        if (AreClassListsEqual(own, classes))
            return u;
    }
    return 0;
}

} // namespace

// Follows the lessons that were moved to fill the entry, step by step back to their sources, and
// sets Excluded on the entries they left behind, or clears it when `include` is true.
// evaluateCandidates calls it in both directions around the rating, so both runs must walk the
// same path. Does nothing for an entry that was not filled by a move.
void SetRelocationChainExcluded(SubstContext& ctx, TTagesplan& day, std::size_t entry, bool include)
{
    if (!day.Plan || entry < 1 || entry > day.EintragZahl || day.Eintraege[entry].VerlegtVon == 0)
        return;
    // The start entry is marked so that a chain leading back to it ends there instead of running
    // in circles. The mark has to be removed again on every way out of the loop.
    day.Eintraege[entry].Flags |= EntryFlag::Visited;
    std::uint16_t reference = day.Eintraege[entry].VerlegtVon;
    std::uint16_t teacher = day.Eintraege[entry].Vertreter;
    std::int32_t date = day.Datum;
    const bool permanent = IsPermanentPlan(ctx, day);
    std::vector<std::pair<TTagesplan*, std::size_t>> visited;
    // At most 16 steps are followed, which also ends a circle that does not pass through the start
    // entry.
    for (int guard = 0; reference != 0 && teacher != 0 && guard < 16; ++guard) {
        const int offset = RelocationReference::dayOffsetOf(reference);
        // Keeps a loaded day alive while `source` points into it; it is released at the end of the
        // step.
        DayHandle held;
        TTagesplan* source = &day;
        // A permanent plan holds all weekdays in one day object, so only a dated plan has to load
        // another day for a reference with a day offset.
        if (offset != 0 && !permanent) {
            ShiftDateBySchoolDays(ctx, *day.Plan, date, reference);
            held = GetDayPlan(ctx, date);
            // Leaves the loop rather than the function, so that the Visited mark is still cleared
            // below.
            if (!held || !held->Plan)
                break;
            source = held.get();
        }
        const std::size_t slot = RelocationReference::slotOf(reference);
        // The reference is used up; unless an entry of this day supplies a new one, the loop ends
        // after this step.
        reference = 0;
        for (std::size_t i = 1; i <= source->EintragZahl; ++i) {
            TVertretungseintrag& x = source->Eintraege[i];
            if (!x.movedAwayFrom(slot, teacher, offset))
                continue;
            if (include)
                x.Flags &= ~EntryFlag::Excluded;
            else
                x.Flags |= EntryFlag::Excluded;
            // When the left slot was itself filled by a moved lesson, the chain goes on from
            // there. Only the first such entry is followed, while the flag is changed on every
            // entry that matches.
            if (reference == 0 && x.VerlegtVon != 0 && x.Vertreter != 0 && !x.has(EntryFlag::Visited)) {
                reference = x.VerlegtVon;
                teacher = x.Vertreter;
            }
        }
    }
    day.Eintraege[entry].Flags &= ~EntryFlag::Visited;
}

// Returns the weight of the teacher's first wish that fits the entry's classes, or 0. Later wishes
// are not compared, so their order in the list matters; the caller treats only a weight above 0 as
// a wish.
int FindSubstitutionWishWeight(const SubstContext& ctx, const TTagesplan& day, const TKlassenliste& classes,
                               std::size_t entry, std::size_t teacher)
{
    if (!day.Plan || entry < 1 || entry > day.EintragZahl || teacher == 0)
        return 0;
    const tdaten2& plan = *day.Plan;
    const TVertretungseintrag& e = day.Eintraege[entry];
    const OptionLists& l = ctx.Listen;
    for (std::int32_t i = 1; i <= l.WunschZahl && i <= static_cast<std::int32_t>(kMaxWuensche); ++i) {
        const TVertretungswunsch& w = l.Vertretungswuensche[static_cast<std::size_t>(i)];
        if (w.Lehrer != teacher)
            continue;
        // A wish may name a unit directly. If it names none, or one the plan does not have, the
        // unit is looked up by teacher, class and subject.
        std::size_t unit = w.Einheit;
        if (unit == 0 || !plan.unit(unit))
            unit = FindNextLessonUnit(plan, teacher, w.Klasse, w.Fach, 1);
        bool match = false;
        // With no unit to take the classes from, the wish fits only an entry with exactly the one
        // class it names.
        if (unit == 0) {
            match = classes.Anzahl == 1 && classes.Klassen[1] == w.Klasse;
        } else {
            TKlassenliste own;
            CollectLessonClasses(ctx, day, unit, own, false, e.BisDatum, e.VonDatum, e.Slot);
            match = AreClassListsEqual(own, classes);
        }
        if (match)
            return w.Gewicht;
    }
    return 0;
}

// Tells whether the unit's subject finds a free room of its kind at the entry's time. True as well
// when the unit has no subject or the subject needs no special room group, because then nothing
// stands in the way.
bool HasFreeSubjectRoom(const SubstContext& ctx, const TTagesplan& day, int grid, std::size_t unit, std::int32_t from,
                        std::int32_t to, std::size_t slot)
{
    const TEinheit* u = day.Plan && unit != 0 ? day.Plan->unit(unit) : nullptr;
    const TFach* subject = u && u->Fach != 0 ? day.Plan->subject(u->Fach) : nullptr;
    if (!subject || subject->Fachraumgruppe == 0 || subject->Fachraumgruppe > day.Plan->FachraumgruppenZahl)
        return true;
    const TFachraumgruppe* group = day.Plan->Fachraumgruppen[subject->Fachraumgruppe];
    if (!group)
        return true;
    // Room positions start at 1; the second condition keeps a stored count from running past the
    // array, and empty positions are skipped.
    for (std::size_t r = 1; r <= group->Anzahl && r < group->Raeume.size(); ++r) {
        std::size_t covered = 0;
        if (group->Raeume[r] != 0 &&
            GetRoomSlotStatusByTimes(ctx, day, grid, group->Raeume[r], covered, from, to, slot, unit) == 0)
            return true;
    }
    return false;
}

namespace {

// In a supervision entry the field Klasse holds the number of the duty, not a class. Returns null
// for other entries and for numbers the plan does not have.
const TAufsicht* entryDuty(const tdaten2& plan, const TVertretungseintrag& e)
{
    return e.has(EntryFlag::Supervision) && e.Klasse >= 1 && e.Klasse <= plan.AufsichtenZahl &&
                   e.Klasse < plan.Aufsichten.size()
               ? &plan.Aufsichten[e.Klasse]
               : nullptr;
}

// Used before treating two neighbouring slot numbers as neighbouring periods: the last slot of one
// weekday and the first of the next also differ by 1.
bool sameDaySlots(const tdaten2& plan, std::size_t a, std::size_t b)
{
    return a >= 1 && b >= 1 && a <= kMaxSlots && b <= kMaxSlots && plan.SlotTag[a] == plan.SlotTag[b];
}

// Whether the teacher could take the supervision entry: free at its time, and not already on
// a duty of the same break, be it his own standing duty, another handed-over duty he covers, or
// a lesson substitution that was arranged to take the break before or after its period too.
bool isAvailableForSupervision(const SubstContext& ctx, const TTagesplan& day, std::size_t index, std::size_t teacher,
                               int& status)
{
    const tdaten2& plan = *day.Plan;
    const TVertretungseintrag& entry = day.Eintraege[index];
    const TAufsicht* d = entryDuty(plan, entry);
    const std::size_t slot = entry.Slot;
    bool available = false;
    // The caller reads the status in every case, so it starts as free and keeps that value when
    // the decision below is left to IsTeacherAvailableForEntry.
    status = TeacherStatus::Free;
    if (d && (plan.ZeitrasterAktiv != 0 || d->Lage == 1)) {
        std::size_t covered = 0;
        // With time grids active the duty's own times count, passed on as the negative duty
        // number; otherwise the grid is 0.
        const int grid = plan.ZeitrasterAktiv != 0 ? -static_cast<int>(entry.Klasse) : 0;
        status = GetTeacherStatusByTimes(ctx, day, grid, teacher, covered, entry.VonDatum, entry.BisDatum, slot);
        // A special hour blocks the duty unless it is the kind with code -4, which markOwnSlot
        // marks as an office hour.
        available = status == TeacherStatus::Free || status == TeacherStatus::CallableSpecialHour ||
                    status == TeacherStatus::SupervisingUnit || status == TeacherStatus::SubstitutesDuty ||
                    (status == TeacherStatus::SpecialHour && FindTeacherLessonInSlot(ctx, day, teacher, slot) == -4);
    } else {
        available = IsTeacherAvailableForEntry(ctx, day, teacher, index);
    }
    // The remaining tests compare breaks and need the duty's position; a special entry without a
    // duty record is decided already.
    if (!available || !d)
        return available;
    const int kind = d->Lage;
    // His standing duties: a list of up to 10 numbers that ends at the first 0. One with the same
    // slot and the same position rules him out.
    if (const TLehrer* l = plan.teacher(teacher))
        for (std::size_t k = 1; k <= 10 && l->Aufsichten[k] != 0; ++k) {
            const std::size_t n = l->Aufsichten[k];
            if (n <= plan.AufsichtenZahl && n < plan.Aufsichten.size() && plan.Aufsichten[n].Slot == slot &&
                plan.Aufsichten[n].Lage == kind)
                return false;
        }
    for (std::size_t j = 1; j <= day.EintragZahl; ++j) {
        if (j == index)
            continue;
        const TVertretungseintrag& x = day.Eintraege[j];
        if (x.Vertreter != teacher || x.isAbsence())
            continue;
        if (x.has(EntryFlag::Supervision)) {
            const TAufsicht* other = entryDuty(plan, x);
            if (other && x.Slot == slot && other->Lage == kind)
                return false;
            continue;
        }
        // The break before a period is the same as the break after the previous one, so both
        // spellings are tested. A substitution in slot 5 that takes the break before it blocks a
        // duty of kind 0 at slot 5 and one of kind 2 at slot 4, the latter only if both slots lie
        // on the same weekday.
        if (x.has(EntryFlag::BreakBeforeExcluded) &&
            ((kind == 0 && x.Slot == slot) || (kind == 2 && x.Slot == slot + 1 && sameDaySlots(plan, slot, x.Slot))))
            return false;
        // The mirror case: a substitution in slot 4 that takes the break after it blocks a duty of
        // kind 2 at slot 4 and one of kind 0 at slot 5 of the same weekday.
        if (x.has(EntryFlag::BreakAfterExcluded) &&
            ((kind == 2 && x.Slot == slot) || (kind == 0 && slot == x.Slot + 1u && sameDaySlots(plan, slot, x.Slot))))
            return false;
    }
    return true;
}

// What one rating of the marked entries reads everywhere: the day, the entry below the marks,
// its classes, the weights and the timetable.
struct CandidateRating {
    SubstContext& ctx;
    TTagesplan& day;
    // Bound to the day's plan in the constructor, so a day without a plan must be turned away
    // before a rating is built.
    const tdaten2& plan;
    const MarkedEntries& marked;
    // May be null; then no candidate is given the Chain flag.
    const TKettenliste* chains;
    bool single = false;
    CandidateWeights w;
    std::size_t index = 0;
    // A copy of the entry at `index`, so later changes to the day's entry do not reach the rating.
    TVertretungseintrag entry;
    std::size_t slot = 0;
    int grid = 0;
    bool permanent = false;
    TKlassenliste classes;
    const tstundenplaninfo* info = nullptr;
    bool lessonEntry = false;
    bool dutyEntry = false;

    // Only takes over references and the mode. evaluateCandidates fills the other fields, and must
    // do so before the candidates are collected, because the class and restriction tests read
    // them.
    CandidateRating(SubstContext& context, TTagesplan& rated, const MarkedEntries& marks, const TKettenliste* chainList,
                    bool singleEntry)
        : ctx(context), day(rated), plan(*rated.Plan), marked(marks), chains(chainList), single(singleEntry)
    {
    }

    void collectCandidates(CandidateList& list, bool sharing);
    void markInsteadSameDay(TVertretungskandidat& c, bool joinedOnly);
    void markInsteadLaterDay(TVertretungskandidat& c);
    int markLessonFeatures(TVertretungskandidat& c, bool joinedOnly);
    int markOwnSlot(TVertretungskandidat& c);
    int points(TVertretungskandidat& c, int busy, int wish);
    void rate(TVertretungskandidat& c);
};

// The teachers who may take the entry: free, already substituting when sharing, or joining the
// pupils into their own lesson.
void CandidateRating::collectCandidates(CandidateList& list, bool sharing)
{
    const std::size_t teachers = plan.LehrerZahl;
    list.reserve(teachers + 1);
    for (std::size_t t = 1; t <= teachers; ++t) {
        std::size_t covered = 0;
        int s = 0;
        bool available = false;
        // A supervision is tested by its break rules; other entries go by the teacher's status at
        // the entry's time.
        if (entry.has(EntryFlag::Supervision)) {
            available = isAvailableForSupervision(ctx, day, index, t, s);
        } else {
            s = GetTeacherStatusByTimes(ctx, day, grid, t, covered, entry.VonDatum, entry.BisDatum, slot);
            available = s == 0 || s == 1 || s == 6 || s == 7 || s == 12 || s == 13 || s == 14;
        }
        bool already = false;
        // When sharing, a teacher who already covers another entry is offered too, with the flag
        // that shows it.
        if (sharing && s == TeacherStatus::Substitutes && covered >= 1 && covered <= day.EintragZahl) {
            const TVertretungseintrag& x = day.Eintraege[covered];
            // He is not offered as shared if he holds that entry as its own teacher, through a
            // swap, or with a lesson that is moved on elsewhere.
            if (x.Lehrer == x.Vertreter || x.has(EntryFlag::Swap) || x.VerlegtNach != 0) {
                s = TeacherStatus::Teaches;
            } else {
                available = true;
                already = true;
            }
        }
        // Joining: the candidate takes the pupils into his own lesson (or the one he already
        // substitutes) of the same year level, as long as the room holds them all.
        bool joined = false;
        if (ctx.Optionen.MitZusammen && entry.Klasse != 0 &&
            !(entry.Flags & (EntryFlag::Supervision | EntryFlag::SpecialHour | EntryFlag::Exam)) &&
            (s == TeacherStatus::Substitutes || s == 3)) {
            const tkla2* own = plan.schoolClass(entry.Klasse);
            // Counts the pupils he has in the slot plus those of all marked entries. The limit is
            // strict: with a maximum of 30, a total of 29 is accepted and 30 is not.
            const int pupils = CountTeacherPupilsInSlot(ctx, day, index, t, slot) + marked.pupils;
            // The class to compare comes from the entry he substitutes or from his own lesson. It
            // stays 0 when neither yields one, and joining then needs a class record that number 0
            // would have to supply.
            std::size_t klasse = 0;
            if (s == TeacherStatus::Substitutes && covered >= 1 && covered <= day.EintragZahl)
                klasse = day.Eintraege[covered].Klasse;
            else if (const int u = FindTeacherLessonInSlot(ctx, day, t, slot); s == 3 && u > 0 && plan.unit(static_cast<std::size_t>(u)))
                klasse = plan.unit(static_cast<std::size_t>(u))->Klasse;
            const tkla2* other = plan.schoolClass(klasse);
            if (own && other && pupils < ctx.Optionen.MaxSchZahl && other->Jahrgangsstufe == own->Jahrgangsstufe) {
                available = true;
                joined = true;
            }
        }
        // Both restriction tests apply on every path, so joining or sharing does not get round
        // them.
        if (!available || !IsTeacherAllowedForEntryClass(day, index, t) || !allowedBySets(ctx, day, entry, t, classes))
            continue;
        TVertretungskandidat c;
        c.Lehrer = static_cast<std::uint16_t>(t);
        // Joined takes the place of BoundByLesson, because he keeps his lesson and gives it to
        // both groups.
        if (joined)
            c.Merkmale = F::Joined;
        else if (s == 12 || s == 13)
            c.Merkmale = F::BoundByLesson;
        // Can come on top of Joined. rate() tells the two cases apart: only Joined without this
        // flag limits him to joining.
        if (s == 7 || already)
            c.Merkmale |= F::AlreadySubstitutes;
        list.push_back(c);
    }
}

// A lesson of the candidate in the same classes later this day that he could give instead.
void CandidateRating::markInsteadSameDay(TVertretungskandidat& c, bool joinedOnly)
{
    const std::size_t t = c.Lehrer;
    std::uint32_t& f = c.Merkmale;
    // The entry's own teacher, a teacher who merely joins the pupils in, and one bound by a lesson
    // have nothing to move into the slot.
    if (t == entry.Lehrer || joinedOnly || (f & F::BoundByLesson))
        return;
    std::size_t source = 0;
    bool gap = false;
    // Offset 0 asks for the entry's own day. The call supplies the slot of the lesson and whether
    // moving it leaves a gap before afternoon lessons.
    if (!FindInsteadLessonOnDay(ctx, day, index, 0, classes, w.Statt16, w.Statt11, source, t, gap) || source == 0 ||
        source > kMaxSlots)
        return;
    f |= F::InsteadSameDay;
    c.Bezug = static_cast<std::uint16_t>(source);
    const std::size_t period = plan.SlotStunde[source];
    // Periods 1 to 3 count as early. An early lesson is usable only if its weight Statt11 is not
    // 0; otherwise the find is taken back completely, including the reference.
    if (period >= 1 && period <= 3) {
        if (w.Statt11 != 0) {
            f |= F::EarlyPeriod;
        } else {
            f &= ~F::InsteadSameDay;
            c.Bezug = 0;
        }
    }
    if ((f & F::InsteadSameDay) && gap)
        f |= F::BeforeAfternoon;
}

// A lesson of a later school day, unless the same day offers a plain late one.
void CandidateRating::markInsteadLaterDay(TVertretungskandidat& c)
{
    const std::size_t t = c.Lehrer;
    std::uint32_t& f = c.Merkmale;
    std::int32_t date = day.Datum;
    std::uint16_t fallback = 0;
    int schoolDays = 0;
    // A permanent plan holds each weekday once: its other days are the only later ones.
    const int steps = permanent ? plan.TageZahl - 1 : 3 * plan.TageZahl;
    // The step number goes into the high byte of the reference, which is read back as a signed
    // byte, so it must not exceed 127.
    for (int k = 1; k <= steps && k <= 127 && schoolDays < plan.TageZahl; ++k) {
        if (!permanent) {
            // The date moves on every step, also over days without school, so k counts timetable
            // weekdays and not school days.
            NextTimetableWeekday(ctx, plan, date);
            if (!IsSchoolDay(ctx, date))
                continue;
        }
        ++schoolDays;
        std::size_t source = 0;
        bool gap = false;
        const auto offset = static_cast<std::uint16_t>(k << 8);
        if (!FindInsteadLessonOnDay(ctx, day, index, offset, classes, w.Statt06, w.Statt01, source, t, gap) ||
            source == 0 || source > kMaxSlots)
            continue;
        // Day offset in the high byte, slot in the low byte: offset 2 and slot 14 give 2 * 256 +
        // 14 = 526.
        const auto reference = static_cast<std::uint16_t>(offset | source);
        if (plan.SlotStunde[source] >= 4) {
            const bool none = !(f & (F::InsteadSameDay | F::InsteadLaterDay));
            // A lesson from period 4 on is taken when there is none yet, when the present one is
            // early, or when the present one leaves a gap before the afternoon and this one does
            // not. The features of the replaced lesson are cleared with it.
            if (none || (f & F::EarlyPeriod) || ((f & F::BeforeAfternoon) && !gap)) {
                f = (f | F::InsteadLaterDay) & ~(F::InsteadSameDay | F::EarlyPeriod | F::BeforeAfternoon);
                if (gap)
                    f |= F::BeforeAfternoon;
                c.Bezug = reference;
            }
        } else if (w.Statt01 != 0 && !(f & (F::InsteadSameDay | F::BeforeAfternoon))) {
            // An early lesson is only the fallback: a late one of a later day beats it.
            if (!(f & F::InsteadLaterDay))
                f |= F::InsteadLaterDay | F::EarlyPeriod;
            // Only the nearest early lesson is remembered; the reference itself is filled in after
            // the loop, if no late lesson has set one.
            if (fallback == 0)
                fallback = reference;
        }
        // A late lesson without an afternoon gap cannot be improved on, so the nearest such day
        // ends the search.
        if ((f & F::InsteadLaterDay) && !(f & (F::EarlyPeriod | F::BeforeAfternoon)))
            break;
    }
    if (c.Bezug == 0 && (f & F::InsteadLaterDay))
        c.Bezug = fallback;
}

// What the candidate has to do with the classes of a lesson entry: teaching them, a lesson to
// give instead, a chain, the subject room, wishes, freed lessons, billable hours. Returns the
// weight of a wish.
int CandidateRating::markLessonFeatures(TVertretungskandidat& c, bool joinedOnly)
{
    // The order of the steps matters: the search for a later day depends on the same-day result,
    // the chain and the room test on both.
    const std::size_t t = c.Lehrer;
    std::uint32_t& f = c.Merkmale;
    for (std::size_t i = 1; i <= classes.Anzahl; ++i)
        if (DoesTeacherTeachClass(plan, t, classes.Klassen[i])) {
            f |= F::TeachesClass;
            break;
        }
    std::size_t unit = 0;
    // A whole-class unit is sought only if the entry concerns entire classes or groups of pupils;
    // without it `unit` stays 0 and the steps for instead lessons and chains are passed over.
    if ((f & F::TeachesClass) && (classes.GanzeKlassen || classes.Schuelergruppen)) {
        unit = findWholeClassUnit(ctx, day, t, classes, entry);
        if (unit)
            f |= F::TeachesWholeClass;
    }
    if (unit)
        markInsteadSameDay(c, joinedOnly);
    // Skipped when the same day already gives a late lesson with no afternoon gap, which shows as
    // InsteadSameDay alone among these three flags.
    if (unit && (f & (F::BeforeAfternoon | F::EarlyPeriod | F::InsteadSameDay)) != F::InsteadSameDay &&
        t != entry.Lehrer && !joinedOnly && !(f & F::BoundByLesson) && plan.TageZahl > 0)
        markInsteadLaterDay(c);
    // A chain is the last resort: it is considered only for a whole-class teacher without an
    // instead lesson, and when its weight is above 0.
    if (unit && chains && (f & (F::TeachesWholeClass | F::InsteadSameDay | F::InsteadLaterDay)) == F::TeachesWholeClass &&
        !joinedOnly && w.Kette > 0 && !(f & F::BoundByLesson) && t != entry.Lehrer)
        for (std::size_t n = 1; n <= chains->Zahl && n < chains->Ketten.size(); ++n)
            if (chains->Ketten[n].Schritte >= 1 && chains->Ketten[n].Schritt[1].Lehrer == t) {
                f |= F::Chain;
                // For a chain, Bezug holds the chain's number in the list and not a slot
                // reference, so a reader must look at the Chain flag first.
                c.Bezug = static_cast<std::uint16_t>(n);
                break;
            }
    // Tests the room for the lesson he would bring along, not for the one that is dropped.
    if (unit && (f & (F::InsteadSameDay | F::InsteadLaterDay)) &&
        !HasFreeSubjectRoom(ctx, day, grid, unit, entry.VonDatum, entry.BisDatum, slot))
        f |= F::NoSubjectRoom;
    const int wish = FindSubstitutionWishWeight(ctx, day, classes, index, t);
    if (wish > 0)
        f |= F::Wish;
    if (!(f & F::BoundByLesson)) {
        int balance = 0;
        if (FindFreedLessonOfTeacher(ctx, day, index, t, balance, false) != 0)
            f |= F::InPlaceOfClass;
    }
    if (!permanent && ctx.Statistik && info && info->StatistikVerknuepft && t < info->Lehrerzeilen.size()) {
        TMehrarbeitsstatistik& stat = *ctx.Statistik;
        const std::size_t row = info->Lehrerzeilen[t];
        // Billable compares this month's balance with the teacher's threshold: 5 hours plus and 1
        // minus reach a threshold of 4. It needs linked statistics and a dated plan, and is not
        // set if the month has no column.
        const std::size_t column = GetStatisticsMonthColumn(stat, day.Datum, true);
        if (row >= 1 && row <= stat.LehrerZahl && column != 0) {
            const TStatistikLehrer& r = stat.Lehrer[row];
            if (r.Plus[column] - r.Minus[column] >= r.Schwelle)
                f |= F::Billable;
        }
    }
    return wish;
}

// What the candidate does in the slot himself and where it lies in his day; returns how busy
// his day is.
int CandidateRating::markOwnSlot(TVertretungskandidat& c)
{
    const std::size_t t = c.Lehrer;
    std::uint32_t& f = c.Merkmale;
    // A duty in the break before or after the period does not touch his lesson or special
    // hour of that period, so neither counts for or against him.
    const TAufsicht* breakDuty = entry.has(EntryFlag::Supervision) ? entryDuty(plan, entry) : nullptr;
    const bool cellCounts = !entry.has(EntryFlag::Supervision) || (breakDuty && breakDuty->Lage == 1);
    const int own = cellCounts ? FindTeacherLessonInSlot(ctx, day, t, slot) : 0;
    // In the single rating a teacher taken from another entry gets no credit here for presence or
    // availability, since that time is already in use; points() handles a presence duty he
    // substitutes.
    const bool takenOver = single && (f & F::AlreadySubstitutes);
    if (own == -5 && !takenOver)
        f |= F::Presence;
    else if (own == -4)
        f |= F::OfficeHour;
    else if (own == -6 || own == -7)
        f |= F::Council;
    else if (own == -12 && !takenOver)
        f |= F::Available;
    else if (own > 0)
        if (const TEinheit* u = plan.unit(static_cast<std::size_t>(own)); u && (u->Flags & 0x100))
            f |= F::Supervising;
    // Counts only when all marked entries share one subject; a mixed set is -1 and fails the test.
    // Any unit of his in that subject will do, whatever the class.
    if (cellCounts && marked.subject > 0 &&
        FindNextLessonUnit(plan, t, 0, static_cast<std::size_t>(marked.subject), 1) != 0)
        f |= F::TeachesSubject;
    // Any of these shows that taking him would be no ordinary extra hour, so a teacher listed as
    // doing no extra work is not marked down for it.
    constexpr std::uint32_t kNotExtraWork = F::InsteadSameDay | F::InsteadLaterDay | F::InPlaceOfClass |
                                            F::Presence | F::Billable | F::Available | F::Supervising | F::Wish;
    if (info && !dutyEntry && IsSetMember(t, info->Listen[ListSet::KeineMehrarbeit]) && !(f & kNotExtraWork))
        f |= F::NoExtraWork;
    int busy = 0;
    f |= RateTeacherDayPosition(ctx, day, index, slot, t, entry.VonDatum, entry.BisDatum, busy);
    // A lesson he gives instead of another cancels the billable mark, which was set from the
    // monthly balance alone.
    if (f & (F::InsteadSameDay | F::InsteadLaterDay | F::InPlaceOfClass))
        f &= ~F::Billable;
    return busy;
}

// The candidate's points from his features and weights.
int CandidateRating::points(TVertretungskandidat& c, int busy, int wish)
{
    // Must run after the feature steps, as it reads their flags. It also sets Presence itself in
    // one case, which changes how the candidate is labelled and sorted.
    const std::size_t t = c.Lehrer;
    std::uint32_t& f = c.Merkmale;
    int p = 0;
    const bool early = (f & F::EarlyPeriod) != 0;
    if (f & F::TeachesClass) p += w.InKl;
    if (f & F::TeachesWholeClass) p += w.InGKl;
    {
        // A candidate has at most one kind of instead lesson, so one of the four weights applies:
        // same day or later day, each late or early.
        int statt = 0;
        if ((f & F::InsteadSameDay) && !early) statt += w.Statt16;
        if ((f & F::InsteadLaterDay) && !early) statt += w.Statt06;
        if ((f & F::InsteadSameDay) && early) statt += w.Statt11;
        if ((f & F::InsteadLaterDay) && early) statt += w.Statt01;
        if (single && (f & F::BeforeAfternoon))
            statt = std::max(0, statt - w.Mittag);
        p += statt;
    }
    if (f & F::InPlaceOfClass) p += w.Anstelle;
    // Gap always comes with Edge, whose weight is added in the next line, so subtracting it here
    // leaves exactly Loch for a gap.
    if (f & F::Gap) p += w.Loch - w.Rand;
    if (f & F::Edge) p += w.Rand;
    if (f & F::TeachesSubject) p += w.Fach;
    if (f & F::Presence) p += w.Praes;
    if (f & F::Billable) p += w.Vierte;
    if (f & F::Chain) p += w.Kette;
    if (f & F::Available) p += w.Verf;
    if (f & F::BoundByLesson) p += w.Unterricht;
    if (f & F::FreeDay) p += w.FreierTag;
    if (f & F::AlreadySubstitutes) {
        std::size_t covered = 0;
        const int s = GetTeacherStatusByTimes(ctx, day, grid, t, covered, entry.VonDatum, entry.BisDatum, slot);
        if (s == TeacherStatus::SubstitutesDuty) {
            // Taking over a presence duty does not count as busy, so with this flag SortCandidates
            // no longer puts him behind the free teachers.
            f |= F::Presence;
            p += w.Praes;
        } else if (covered >= 1 && covered <= day.EintragZahl && day.Eintraege[covered].VerlegtVon != 0) {
            // Taking him away there would undo a relocation that was rated when it was made.
            const std::uint16_t from = day.Eintraege[covered].VerlegtVon;
            const std::size_t source = from & 0xFF;
            const bool earlySource = source <= kMaxSlots && plan.SlotStunde[source] <= 3;
            // The high byte of the reference is the day offset, 0 for the same day. In the single
            // rating the weight for a same-day or a later-day move is taken back; the other rating
            // uses the later-day weights throughout.
            if (single && static_cast<std::int8_t>(from >> 8) == 0)
                p -= earlySource ? w.Statt11 : w.Statt16;
            else
                p -= earlySource ? w.Statt01 : w.Statt06;
        }
    }
    // The teacher who supervises the marked lesson anyway is strongly preferred; one who
    // supervises something else loses a little.
    if (f & F::Supervising) p += marked.supervisor > 0 && t == static_cast<std::size_t>(marked.supervisor) ? 100 : -10;
    const std::uint32_t instead = f & (F::InsteadSameDay | F::InsteadLaterDay | F::EarlyPeriod);
    // Load costs points from the fifth lesson on: 6 counted lessons cost twice the weight Last.
    if (busy > 4 && instead != 4 && instead != 8 && instead != 12)
        p -= (busy - 4) * w.Last;
    if (f & F::OfficeHour) p -= w.Sprech;
    if (f & F::NoExtraWork) p -= 100;
    const TLehrer* l = plan.teacher(t);
    // The balance term needs weekly hours, a weight above 0 and linked statistics. It is left out
    // for instead lessons and chains, which only shift lessons.
    if (!(f & (F::InsteadSameDay | F::InsteadLaterDay | F::Chain)) && l && l->Wochenstunden > 0 && w.Mehr > 0 &&
        ctx.Statistik && info && info->StatistikVerknuepft && t < info->Lehrerzeilen.size()) {
        const TMehrarbeitsstatistik& stat = *ctx.Statistik;
        const std::size_t row = info->Lehrerzeilen[t];
        if (row >= 1 && row <= stat.LehrerZahl) {
            const double target = single && l->SollStunden != 0 ? l->SollStunden : l->Wochenstunden;
            const double x = static_cast<double>(SumPlusHoursToDate(ctx, stat, row) -
                                                  SumMinusHoursToDate(ctx, stat, row)) /
                             target;
            // A floor for the spread: when all teachers have nearly the same balance, dividing by
            // it would fail or blow up the term.
            const double spread = std::max(0.01, stat.MehrarbeitStreuung);
            // Measures how far the balance per target hour lies from the mean, in units of the
            // spread. A balance of 10 at 20 hours is 0.5; with mean 0.25, spread 0.125 and weight
            // 10 this gives 0.25 * 10 / 0.125 = 20 points to deduct. A balance below the mean adds
            // points.
            const double raw = (x - stat.MehrarbeitMittel) * w.Mehr / spread;
            const double term = single ? std::nearbyint(raw) : std::trunc(raw);
            // Limits the whole score so far to the range from -1000 to 1000, not just the term.
            // Wish, council and subject room are applied afterwards and can still go beyond it.
            p = static_cast<int>(std::clamp(p - term, -1000.0, 1000.0));
        }
    }
    if (f & F::Wish) p += wish;
    if (f & F::Council) p -= 5;
    if (single && (f & F::NoSubjectRoom)) p -= w.KeinFachraum;
    return p;
}

// Rates one candidate from scratch. The features come first, then his own slot, whose test for
// extra work reads them, and the points last.
void CandidateRating::rate(TVertretungskandidat& c)
{
    std::uint32_t& f = c.Merkmale;
    f &= kKeptOnReset;
    c.Punkte = 0;
    const bool joinedOnly = (f & F::Joined) && !(f & F::AlreadySubstitutes);
    int wish = 0;
    if (marked.supervisor > 0 && c.Lehrer == static_cast<std::size_t>(marked.supervisor))
        f |= F::Supervising;
    if (lessonEntry)
        wish = markLessonFeatures(c, joinedOnly);
    const int busy = markOwnSlot(c);
    c.Punkte = static_cast<std::int16_t>(clampCandidateScore(points(c, busy, wish)));
}

// The rating of the marked entries; `single` applies the rules of the single-entry rating: an
// instead lesson before afternoon lessons earns less ("G_MITTAG"), a missing subject room costs
// "G_KEINFACHRAUM", taking a teacher from a moved lesson costs what that move earned on its day,
// and the balance term is rounded, measured against the teacher's target hours.
void evaluateCandidates(SubstContext& ctx, TTagesplan& day, CandidateList& list, std::size_t& count, bool sharing,
                        const CandidateRandom& random, const TKettenliste* chains, bool single)
{
    // The result is set to "no candidates" before any early return. Row 0 is a placeholder, so the
    // candidates start at 1.
    count = 0;
    list.assign(1, TVertretungskandidat{});
    if (!day.Plan)
        return;
    const MarkedEntries marked = collectMarked(ctx, day);
    if (marked.indices.empty())
        return;
    // The marked entries' own bookings must not make their present substitute look loaded, nor
    // the lessons moved away for them make their teachers look absent.
    for (std::size_t i : marked.indices) {
        SetRelocationChainExcluded(ctx, day, i, false);
        BookEntryExtraWork(ctx, day, i, false, true);
    }

    CandidateRating rating(ctx, day, marked, chains, single);
    const tdaten2& plan = rating.plan;
    rating.w = ReadCandidateWeights(ctx);
    rating.index = marked.below;
    rating.entry = day.Eintraege[rating.index];
    rating.slot = rating.entry.Slot;
    rating.grid = GetEntryTimeGrid(day, rating.index);
    rating.permanent = IsPermanentPlan(ctx, day);
    const std::uint16_t savedWeekday = day.Wochentag;
    // In a permanent plan the day has no fixed weekday, so the one of the entry's slot is set for
    // the functions called below. The old value is put back before the bookings are restored.
    if (rating.permanent && rating.slot <= kMaxSlots)
        day.Wochentag = plan.SlotTag[rating.slot];
    // Has to precede collecting, because the own-classes rule compares each teacher with this
    // list.
    CollectMarkedEntryClasses(ctx, day, rating.classes);

    rating.collectCandidates(list, sharing);
    count = list.size() - 1;

    rating.info = ctx.timetable(day.PlanIndex);
    rating.lessonEntry = (rating.entry.Flags & (EntryFlag::Supervision | EntryFlag::SpecialHour | EntryFlag::Exam)) == 0;
    rating.dutyEntry = (rating.entry.Flags & (EntryFlag::Supervision | EntryFlag::Exam)) != 0;
    for (std::size_t k = 1; k <= count; ++k)
        rating.rate(list[k]);

    if (rating.permanent)
        day.Wochentag = savedWeekday;
    SortCandidates(list, count, 1, random);
    for (std::size_t i : marked.indices) {
        BookEntryExtraWork(ctx, day, i, true, true);
        SetRelocationChainExcluded(ctx, day, i, true);
    }
}

} // namespace

// Rates all entries marked by the caller as one task, without the special rules of the
// single-entry rating.
void EvaluateSubstituteCandidates(SubstContext& ctx, TTagesplan& day, CandidateList& list, std::size_t& count,
                                  bool sharing, const CandidateRandom& random, const TKettenliste* chains)
{
    evaluateCandidates(ctx, day, list, count, sharing, random, chains, false);
}

// Builds the choice list for one entry with the single-entry rules. With `rate` false the same
// teachers come back without points, in order of their number. Marks and substitute of the day are
// as before on return.
void CollectSubstituteCandidates(SubstContext& ctx, TTagesplan& day, std::size_t entry, CandidateList& list,
                                 std::size_t& count, bool rate, bool sharing, const CandidateRandom& random,
                                 TKettenliste* chains)
{
    count = 0;
    list.assign(1, TVertretungskandidat{});
    if (!day.Plan || entry < 1 || entry > day.EintragZahl)
        return;
    if (day.Eintraege[entry].has(EntryFlag::Exam)) {
        // Exam supervisors are weighed from the exam plan by rules of their own.
        list = CollectExamEntryCandidates(ctx, day, entry, random);
        count = list.size() - 1;
        // Leaves before the chain search and the sorting step, so for an exam `rate` has no
        // influence and a given chain list stays as it was.
        return;
    }
    if (chains) {
        // Chains of the entry's day, moving lessons forward only, as the chain window's
        // defaults do; a wider search would slow every opening of the choice.
        if (ReadCandidateWeights(ctx).Kette > 0)
            SearchRelocationChains(ctx, day, entry, ChainWindow{0, 0, true, true}, 4, *chains);
        else
            *chains = TKettenliste{};
    }
    // The rating works on whatever is marked, so other marks are set aside and the entry is marked
    // alone.
    std::vector<std::size_t> wasMarked;
    for (std::size_t i = 1; i <= day.EintragZahl; ++i)
        if (IsEntryMarked(day, i)) {
            wasMarked.push_back(i);
            SetEntryMarked(day, i, false);
        }
    // The entry's own substitute is no obstacle to anyone while it is reconsidered.
    const std::uint16_t substitute = day.Eintraege[entry].Vertreter;
    // Restored below; the entry must not be rewritten from elsewhere in between.
    day.Eintraege[entry].Vertreter = 0;
    SetEntryMarked(day, entry, true);
    evaluateCandidates(ctx, day, list, count, sharing, random, chains, true);
    SetEntryMarked(day, entry, false);
    day.Eintraege[entry].Vertreter = substitute;
    for (std::size_t i : wasMarked)
        SetEntryMarked(day, i, true);
    if (!rate) {
        for (std::size_t k = 1; k <= count; ++k) {
            // Keeps only what says how the teacher is available. Bezug is cleared too, since
            // without the instead and chain flags nothing would tell what it refers to.
            list[k].Merkmale &= F::AlreadySubstitutes | F::Joined | F::BoundByLesson;
            list[k].Punkte = 0;
            list[k].Bezug = 0;
        }
        SortCandidates(list, count, 0, random);
    }
}

void EvaluateSubstituteCandidates(SubstContext& ctx, TTagesplan& day, CandidateList& list, std::size_t& count,
                                  bool sharing)
{
    static thread_local std::mt19937 engine{std::random_device{}()};
    EvaluateSubstituteCandidates(ctx, day, list, count, sharing, [](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(engine);
    });
}

// Rates a single entry by the rules for marked groups. Unlike CollectSubstituteCandidates it
// leaves the present substitute in place and has no separate path for exams.
void CollectEntryCandidates(SubstContext& ctx, TTagesplan& day, std::size_t entry, CandidateList& list,
                            std::size_t& count, bool sharing, const CandidateRandom& random, TKettenliste* chains)
{
    count = 0;
    list.assign(1, TVertretungskandidat{});
    if (entry < 1 || entry > day.EintragZahl)
        return;
    if (chains) {
        if (ReadCandidateWeights(ctx).Kette > 0)
            SearchRelocationChains(ctx, day, entry, ChainWindow{0, 0, true, true}, 4, *chains);
        else
            *chains = TKettenliste{};
    }
    std::vector<std::size_t> wasMarked;
    for (std::size_t i = 1; i <= day.EintragZahl; ++i)
        if (IsEntryMarked(day, i)) {
            wasMarked.push_back(i);
            SetEntryMarked(day, i, false);
        }
    SetEntryMarked(day, entry, true);
    EvaluateSubstituteCandidates(ctx, day, list, count, sharing, random, chains);
    SetEntryMarked(day, entry, false);
    for (std::size_t i : wasMarked)
        SetEntryMarked(day, i, true);
}

// The low four bits of `mode` choose what is counted. Modes 1, 2 and 6 count extra work bookings;
// 3 to 5 count entries, each wider than the one before: without moved-in lessons, with them, and
// also entries he keeps as their own teacher. Bit 0x10 adds supervisions and special hours, so
// 0x12 gives the bookings of mode 2 plus duties. Mode 6 ignores that bit. `excluded` leaves out an
// entry but not a booking.
int CountTeacherDaySubstitutions(const TTagesplan& day, std::size_t excluded, std::size_t teacher, int mode)
{
    const int k = mode & 0xF;
    const bool duties = (mode & 0x10) != 0;
    int n = 0;
    if (k == 1 || k == 2 || k == 6)
        for (std::size_t i = 1; i <= day.MehrarbeitZahl; ++i) {
            const TMehrarbeitseintrag& r = day.Mehrarbeit[i];
            const std::uint32_t bits = k == 1 ? ExtraWorkFlag::Plus
                                     : k == 2 ? ExtraWorkFlag::Plus | ExtraWorkFlag::InsteadOfClass
                                              : ExtraWorkFlag::Minus;
            if (r.Lehrer == teacher && (r.Flags & bits))
                ++n;
        }
    // Modes 1 and 2 also run through the entries, but only duties can add to them here.
    if (k >= 1 && k <= 5)
        for (std::size_t i = 1; i <= day.EintragZahl; ++i) {
            const TVertretungseintrag& e = day.Eintraege[i];
            if (i == excluded || e.Vertreter != teacher || e.isAbsence() || e.has(EntryFlag::WholeSchool))
                continue;
            if (e.Flags & (EntryFlag::Supervision | EntryFlag::SpecialHour)) {
                // His own duties count in mode 5 only; in the other modes someone else's must have
                // passed to him.
                if (duties && (k == 5 || e.Lehrer != teacher))
                    ++n;
                continue;
            }
            if ((k == 3 && e.Lehrer != e.Vertreter && e.VerlegtVon == 0) || (k == 4 && e.Lehrer != e.Vertreter) ||
                k == 5)
                ++n;
        }
    return n;
}

// Adds the other days of the timetable week to the day's count. Returns 0 for a permanent plan,
// which has no calendar week, and for mode 0 or an unknown teacher.
int CountTeacherWeekSubstitutions(SubstContext& ctx, const TTagesplan& day, std::size_t excluded,
                                  std::size_t teacher, int mode)
{
    if (IsPermanentPlan(ctx, day) || teacher < 1 || mode == 0 || !day.Plan)
        return 0;
    const tdaten2& plan = *day.Plan;
    const TLehrer* own = plan.teacher(teacher);
    if (!own)
        return 0;
    // The excluded entry belongs to this day only, so the other days are counted with 0.
    int n = CountTeacherDaySubstitutions(day, excluded, teacher, mode);
    auto countOn = [&](std::int32_t date) {
        DayHandle other = GetDayPlanToRead(ctx, date);
        if (!other || !other->Plan)
            return;
        std::size_t t = teacher;
        if (!ArePlansCompatible(ctx, other->PlanIndex, day.PlanIndex)) {
            // Another timetable numbers its teachers differently: find him by his short name.
            t = 0;
            for (std::size_t j = 1; j <= other->Plan->LehrerZahl && t == 0; ++j)
                if (other->Plan->teacher(j)->Kuerzel == own->Kuerzel)
                    t = j;
            // A teacher who does not appear in the other timetable adds nothing for that day.
            if (t == 0)
                return;
        }
        n += CountTeacherDaySubstitutions(*other, 0, t, mode);
    };
    std::int32_t date = day.Datum;
    // Steps back to the first weekday and then, from the day again, forward to the last. On day 3
    // of 5 that makes two days each way.
    for (std::size_t i = 1; i < day.Wochentag; ++i) {
        PreviousTimetableWeekday(ctx, plan, date);
        countOn(date);
    }
    date = day.Datum;
    for (std::size_t w = day.Wochentag + 1; w <= plan.TageZahl; ++w) {
        NextTimetableWeekday(ctx, plan, date);
        countOn(date);
    }
    return n;
}

// Keeps the text short for a narrow column: 3.14 becomes "3,1", 12.4 becomes "12,0" and 150
// becomes "1,5E+02". The limits 9.95 and 99.5 lie where rounding to two digits would reach 10 and
// 100.
std::string FormatStatisticsRatio(double value)
{
    char buffer[40];
    if (std::fabs(value) >= 99.5) {
        std::snprintf(buffer, sizeof buffer, "%.1E", value);
    } else {
        // Two significant digits, shown with one decimal.
        const double magnitude = std::fabs(value) >= 9.95 ? 1.0 : 10.0;
        const double rounded = std::round(value * magnitude) / magnitude;
        std::snprintf(buffer, sizeof buffer, "%.1f", rounded);
    }
    std::string text(buffer);
    std::replace(text.begin(), text.end(), '.', ',');
    return text;
}

// A teacher below 1 asks for the column's heading instead of a value. Without statistics every
// cell is empty, the heading and the priority included.
std::string FormatCandidateStatisticsCell(SubstContext& ctx, const TTagesplan& day, std::size_t excluded,
                                          int teacher, int priority, int code)
{
    TMehrarbeitsstatistik* stat = ctx.Statistik;
    if (!stat)
        return {};
    if (teacher < 1) {
        const std::size_t row = FindCandidateColumnByCode(code);
        return row ? CandidateColumns[row - 1].Kurz : "";
    }
    const auto t = static_cast<std::size_t>(teacher);
    // Counting a week reads the other days' plans, so it is done only in the branch that needs it.
    auto week = [&](int mode) { return CountTeacherWeekSubstitutions(ctx, day, excluded, t, mode); };
    auto joined = [](int a, int b) { return std::to_string(a) + "-" + std::to_string(b); };
    switch (code) {
    case 1: return std::to_string(week(1));
    // Minus hours are shown with a negative sign, here and in the other columns of this kind.
    case 2: return std::to_string(-week(6));
    case 3: return joined(week(1), week(6));
    case 4: return std::to_string(week(1) - week(6));
    case 5: return std::to_string(week(2));
    case 6: return std::to_string(week(3));
    case 7: return std::to_string(week(5 + 0x10));
    case 8: return std::to_string(week(3 + 0x10));
    case 9: return std::to_string(week(2 + 0x10));
    case 30: return std::to_string(priority);
    default: break;
    }
    const tstundenplaninfo* info = ctx.timetable(day.PlanIndex);
    const TLehrer* l = day.Plan ? day.Plan->teacher(t) : nullptr;
    if (!info || !l || t >= info->Lehrerzeilen.size())
        return {};
    // The statistics number their teachers on their own; the timetable's table translates, and a
    // row outside the range means he is not linked.
    const std::size_t row = info->Lehrerzeilen[t];
    if (row < 1 || row > stat->LehrerZahl)
        return {};
    const TStatistikLehrer& r = stat->Lehrer[row];
    // The divisor for the relative columns; the fixed value avoids dividing by 0 when no target
    // hours are entered.
    const double h = l->SollStunden != 0 ? l->SollStunden : 24.0;
    // The last digit of the code selects the figure for month, year and to-date columns alike;
    // only the sums passed in differ. Code 14 and code 24 both arrive as 4 and show plus less
    // minus.
    auto sums = [&](int plus, int minus, int supervisions, int which) -> std::string {
        switch (which) {
        case 1: return std::to_string(plus);
        case 2: return std::to_string(-minus);
        case 3: return joined(plus, minus);
        case 4: return std::to_string(plus - minus);
        case 5: return FormatStatisticsRatio(plus / h);
        case 6: return FormatStatisticsRatio(-minus / h);
        case 7: return FormatStatisticsRatio((plus - minus) / h);
        case 8: return std::to_string(supervisions);
        default: return {};
        }
    };
    if (code >= 11 && code <= 18) {
        const std::size_t m = GetStatisticsMonthColumn(ctx, *stat, day.Datum, true);
        if (m == 0)
            return {};
        return sums(r.Plus[m], r.Minus[m], r.Aufsichten[m], code - 10);
    }
    if (code >= 21 && code <= 28)
        return sums(r.Plus[0], r.Minus[0], r.Aufsichten[0], code - 20);
    if (code >= 31 && code <= 37)
        return sums(SumPlusHoursToDate(ctx, *stat, row), SumMinusHoursToDate(ctx, *stat, row), 0, code - 30);
    switch (code) {
    case 101: return std::to_string(r.Pruefung1);
    case 102: return std::to_string(-r.Pruefung2);
    case 103: return joined(r.Pruefung1, r.Pruefung2);
    default: return {};
    }
}

} // namespace korva
