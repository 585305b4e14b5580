/*
 * Analyses a day for entries with problems, proposes a substitute, a cancellation or a room for
 * each, and carries out the chosen proposals. analyze gathers rows with their candidates, then
 * resolveProposals ranks them by urgency and hands out teachers and rooms so that overlapping rows
 * do not lead with the same one; the display order is applied last. The rows refer to entries by
 * index, so they hold only as long as the day's entries keep their places. applySelected therefore
 * finds each entry again by its contents and analyses anew at the end. Row numbers in the
 * selection and apply methods start at 1.
 */
#include "substdialogs/diagnosis_logic.h"

#include "plandata/supervision_duties.h"

#include "plandata/entity_kinds.h"
#include "plandata/tdaten2.h"
#include "plandata/week_grid.h"
#include "substdata/day_records.h"
#include "substdata/entry_maintenance.h"
#include "substdata/entry_tests.h"
#include "substdata/day_lessons.h"
#include "substdata/presence_tests.h"
#include "substdata/subst_context.h"
#include "substdata/substitute_assignment.h"
#include "substdata/undo_journal.h"

#include <algorithm>
#include <cstdlib>

namespace korva {

namespace F = EntryFlag;
namespace P = EntryProblem;

namespace {

// An entry whose problems are confined to these two gets no row; beside another problem they are
// still kept in the row's Mangel.
constexpr std::uint32_t kListedProblems = ~(P::NoTeacherLesson | P::NoClass);

bool validIndex(const TTagesplan& day, std::size_t i) { return i >= 1 && i <= day.EintragZahl; }

// The chain weight is put to 0 while the day is analysed, so that no chain search runs for
// every defective entry; it is restored however the analysis ends.
class ChainWeightOff {
public:
    explicit ChainWeightOff(SubstContext& ctx)
        : m_ctx(ctx)
    {
        const auto it = ctx.Gewichte.find("G_KETTE");
        // Whether the key existed is remembered apart from its value, so the destructor can erase
        // a key that was not there instead of leaving a 0 behind.
        m_had = it != ctx.Gewichte.end();
        if (m_had)
            m_value = it->second;
        ctx.Gewichte["G_KETTE"] = 0;
    }
    ~ChainWeightOff()
    {
        if (m_had)
            m_ctx.Gewichte["G_KETTE"] = m_value;
        else
            m_ctx.Gewichte.erase("G_KETTE");
    }
    ChainWeightOff(const ChainWeightOff&) = delete;
    ChainWeightOff& operator=(const ChainWeightOff&) = delete;

private:
    SubstContext& m_ctx;
    bool m_had = false;
    std::int32_t m_value = 0;
};

std::string shortName(const tdaten2& plan, TKLRArt kind, std::size_t index)
{
    // Index 0 means that nothing is set and yields an empty text, which saves the callers a test.
    return index ? GetEntityShortName(plan, kind, index) : std::string{};
}

} // namespace

bool TDiagnosezeile::lacksSubstitute() const { return Mangel & P::NoSubstitute; }

DayDiagnosis::DayDiagnosis(SubstContext& ctx, TTagesplan& day, CandidateRandom random)
    : m_ctx(ctx)
    , m_day(day)
    , m_random(std::move(random))
{
    if (!m_random) {
        // Ties between equal candidates are broken at random, as in the teacher choice; the draws
        // start afresh with each analysis, so a day that did not change is proposed alike.
        m_random = [this](std::size_t n) { return n ? static_cast<std::size_t>(m_draws()) % n : 0; };
    }
    analyze();
}

void DayDiagnosis::analyze()
{
    // The seed depends on the date alone, so repeated analyses of one day start from the same
    // sequence. It has no effect on a random source passed in by the caller.
    m_draws.seed(static_cast<std::uint_fast32_t>(m_day.Datum) + 1u);
    // resolveProposals sets m_mode to 0 for its own ranking, so the display order chosen before is
    // kept here and applied again at the end.
    const int mode = m_mode;
    m_rows.clear();
    if (!m_day.Plan)
        return;
    // Lives to the end of the function and so also covers the room checks that resolveProposals
    // repeats.
    ChainWeightOff off(m_ctx);
    for (std::size_t i = 1; i <= m_day.EintragZahl && m_rows.size() < kMaxDiagnosisRows; ++i) {
        const std::uint32_t problems = GetEntryProblemFlags(m_ctx, m_day, i);
        if (!(problems & kListedProblems))
            continue;
        TDiagnosezeile row;
        row.Eintrag = static_cast<std::uint16_t>(i);
        row.Mangel = static_cast<std::uint16_t>(problems);
        if (problems & (P::NoSubstitute | P::MayNotDrop)) {
            if (CanLessonBeCancelled(m_ctx, m_day, i)) {
                row.Kandidaten.push_back(TVertretungskandidat{0, 0, kProposalCancel, 0});
                row.Ordnung = DiagnosisOrder::Cancel;
            } else {
                CandidateList list;
                std::size_t found = 0;
                CollectSubstituteCandidates(m_ctx, m_day, i, list, found, true, false, m_random);
                // Gefunden keeps the full number found, although at most kMaxHeldCandidates are
                // stored. computeUrgency uses the difference to tell a shortage of stored
                // candidates from a real one.
                row.Gefunden = static_cast<std::uint16_t>(found);
                // The candidate list is read from index 1, and its size is checked besides found.
                for (std::size_t k = 1; k <= found && k < list.size() && row.Kandidaten.size() < kMaxHeldCandidates;
                     ++k)
                    row.Kandidaten.push_back(list[k]);
            }
        }
        proposeRoom(row);
        m_rows.push_back(std::move(row));
    }
    resolveProposals();
    if (mode != 0)
        sort(mode);
}

void DayDiagnosis::proposeRoom(TDiagnosezeile& row)
{
    const TVertretungseintrag& e = m_day.Eintraege[row.Eintrag];
    // Supervisions, exam entries and lessons to be cancelled get no room proposal.
    if (e.Flags & (F::Supervision | F::Exam) || row.cancels())
        return;
    const tdaten2& plan = *m_day.Plan;
    std::size_t unit = 0;
    // The teacher who would give the lesson decides which unit is used: the first candidate, or
    // the present substitute if none is lacking. With neither it is 0, and the entry's own unit
    // serves.
    const std::uint16_t teacher = !row.Kandidaten.empty() ? row.Kandidaten.front().Lehrer
                                  : !row.lacksSubstitute() ? e.Vertreter
                                                           : 0;
    if (teacher)
        unit = FindNextLessonUnit(plan, teacher, e.Klasse, 0, 1);
    if (!unit)
        unit = FindEntryLessonUnit(m_ctx, m_day, row.Eintrag);
    const TEinheit* u = unit ? plan.unit(unit) : nullptr;
    // Rooms are sought only when the entry has a room problem or the unit has a Fachraumgruppe;
    // otherwise the row is left as it is.
    if (!(row.Mangel & (P::NoSubstituteRoom | P::RoomTooSmall)) && !(u && u->Fachraumgruppe))
        return;
    std::size_t total = 0;
    std::size_t freeCount = 0;
    row.Raeume.clear();
    row.ZuKleineRaeume = 0;
    CollectRoomCandidates(m_ctx, m_day, row.Eintrag, unit, total, freeCount, row.Raeume);
    // A room the diagnosis would call too small, or the one the entry has already, remedies
    // nothing: proposed, it came back as "Raum zu klein" after every "Übernehmen".
    std::erase_if(row.Raeume, [&](const RoomCandidate& c) {
        // The tests run from cheap to costly, and tooSmallFor, which briefly alters the entry, is
        // reached only for a room that is free and not already in use by it.
        const bool useless = c.room == e.Vertretungsraum ||
                             GetRoomStatusForEntry(m_ctx, m_day, c.room, row.Eintrag) != RoomStatus::Free ||
                             tooSmallFor(row.Eintrag, c.room);
        if (useless && c.room != e.Vertretungsraum)
            ++row.ZuKleineRaeume;
        return useless;
    });
    // Cut down only after the useless rooms are gone, so that they cannot take up places that
    // usable ones further down need.
    if (row.Raeume.size() > kMaxHeldCandidates)
        row.Raeume.resize(kMaxHeldCandidates);
    row.FreieRaeume = static_cast<std::uint16_t>(freeCount);
}

bool DayDiagnosis::tooSmallFor(std::size_t entry, std::uint16_t room)
{
    TVertretungseintrag& e = m_day.Eintraege[entry];
    const std::uint16_t kept = e.Vertretungsraum;
    // The problem check reads the room from the day itself, so the room is entered for the length
    // of one call and the former one put back before returning.
    e.Vertretungsraum = room;
    const bool small = (GetEntryProblemFlags(m_ctx, m_day, entry) & P::RoomTooSmall) != 0;
    e.Vertretungsraum = kept;
    return small;
}

void DayDiagnosis::resolveProposals()
{
    // Competitors: rows without substitute at the same time, whose first choice this row's
    // candidates must not take away silently.
    for (TDiagnosezeile& row : m_rows) {
        // Only rows that need a teacher compete; a lesson that can be cancelled needs none.
        if (!row.lacksSubstitute() || row.cancels())
            continue;
        row.Ordnung |= DiagnosisOrder::NoSubstitute;
        row.Konkurrenten = 0;
        for (const TDiagnosezeile& other : m_rows) {
            if (&other == &row || !other.lacksSubstitute() ||
                !DoEntriesOverlapInTime(m_day, row.Eintrag, other.Eintrag))
                continue;
            // Counted before the next test, so an overlapping row without candidates adds to the
            // competition too; it merely has no first choice to mark.
            ++row.Konkurrenten;
            if (other.Kandidaten.empty() || other.cancels())
                continue;
            for (TVertretungskandidat& c : row.Kandidaten)
                if (c.Lehrer == other.Kandidaten.front().Lehrer)
                    c.Merkmale |= kCompetedFor;
        }
    }
    m_mode = 0;
    // The hand-out below gives earlier rows the first pick, so the most urgent ones have to stand
    // in front before it starts.
    sort(0);
    // Teachers, then rooms, in that order: each row takes its best candidate that no earlier
    // row at the same time has taken.
    for (std::size_t r = 0; r < m_rows.size(); ++r) {
        TDiagnosezeile& row = m_rows[r];
        if (!row.lacksSubstitute() || row.cancels() || row.Kandidaten.empty())
            continue;
        std::size_t take = 0;
        // Steps over leading candidates that an earlier overlapping row already proposes. If two
        // rows both list teachers 7 and 9, the first keeps 7 and the second moves on to 9. Rows
        // before r are settled, so their front candidate is the one they take.
        for (; take < row.Kandidaten.size(); ++take) {
            bool taken = false;
            for (std::size_t q = 0; q < r && !taken; ++q) {
                const TDiagnosezeile& earlier = m_rows[q];
                taken = !earlier.Kandidaten.empty() && !earlier.cancels() &&
                        earlier.Kandidaten.front().Lehrer == row.Kandidaten[take].Lehrer &&
                        DoEntriesOverlapInTime(m_day, row.Eintrag, earlier.Eintrag);
            }
            if (!taken)
                break;
        }
        // Drops only the leading candidates that were taken, so the front is the proposal again.
        // If all were taken the list becomes empty and the row has nobody to propose.
        row.Kandidaten.erase(row.Kandidaten.begin(), row.Kandidaten.begin() + static_cast<std::ptrdiff_t>(take));
        // The first candidate may have changed, and with it the unit on which the room search
        // depends.
        proposeRoom(row);
    }
    // A separate pass, because the teacher pass can replace a row's room list; the rooms are
    // shared out only once the lists are final.
    for (std::size_t r = 0; r < m_rows.size(); ++r) {
        TDiagnosezeile& row = m_rows[r];
        if (!(row.Mangel & (P::NoSubstitute | P::NoSubstituteRoom | P::RoomTooSmall)) || row.cancels() ||
            row.Raeume.empty())
            continue;
        std::size_t take = 0;
        for (; take < row.Raeume.size(); ++take) {
            bool taken = false;
            for (std::size_t q = 0; q < r && !taken; ++q) {
                const TDiagnosezeile& earlier = m_rows[q];
                // An earlier row holds its front room even if it was itself passed over by the
                // filter above, so its proposal is respected as well.
                taken = !earlier.Raeume.empty() && earlier.Raeume.front().room == row.Raeume[take].room &&
                        DoEntriesOverlapInTime(m_day, row.Eintrag, earlier.Eintrag);
            }
            if (!taken)
                break;
        }
        // As with the teachers, the first remaining room becomes the proposal, and the list may
        // end up empty.
        row.Raeume.erase(row.Raeume.begin(), row.Raeume.begin() + static_cast<std::ptrdiff_t>(take));
    }
}

void DayDiagnosis::computeUrgency()
{
    for (TDiagnosezeile& row : m_rows) {
        if (!row.lacksSubstitute())
            continue;
        const std::size_t held = row.Kandidaten.size();
        int u = 0;
        // u first estimates what is left for this row if each competitor takes one candidate. No
        // fewer competitors than candidates found gives -100, no fewer than those stored gives
        // -50. Otherwise it is the score of the candidate at that position, whose index is then
        // within the list.
        if (row.Konkurrenten >= row.Gefunden)
            u = -100;
        else if (row.Konkurrenten >= held)
            u = -50;
        else
            u = row.Kandidaten[row.Konkurrenten].Punkte;
        if (held && !row.cancels())
            u = 2 * row.Kandidaten.front().Punkte - u;
        else
            u = 100;
        // The urgency fills the low byte and leaves the high byte untouched. Without the clamp a
        // large or negative value would spill into the order bits there and outweigh them.
        row.Ordnung = static_cast<std::uint16_t>((row.Ordnung & 0xFF00) | std::clamp(u, 0, 255));
    }
}

bool DayDiagnosis::less(const TDiagnosezeile& a, const TDiagnosezeile& b) const
{
    const TVertretungseintrag& x = m_day.Eintraege[a.Eintrag];
    const TVertretungseintrag& y = m_day.Eintraege[b.Eintrag];
    auto classKey = [](const TVertretungseintrag& e) {
        // Adding 400 moves supervisions and special hours behind classes with lower numbers: a
        // supervision with Klasse 5 sorts as 405.
        return e.Klasse + ((e.Flags & (F::Supervision | F::SpecialHour)) ? 400 : 0);
    };
    switch (m_mode) {
    case 1:
        return std::pair(x.Slot, x.Lehrer) < std::pair(y.Slot, y.Lehrer);
    case 2:
        return std::pair(classKey(x), x.Slot) < std::pair(classKey(y), y.Slot);
    case 3:
        return std::pair(x.Lehrer, x.Slot) < std::pair(y.Lehrer, y.Slot);
    default:
        // The greatest Ordnung comes first, so the high byte decides and the urgency only orders
        // rows within it.
        return a.Ordnung > b.Ordnung;
    }
}

void DayDiagnosis::sort(int mode)
{
    // Set before sorting because less reads it; values outside 0 to 3 are brought to the nearest
    // valid mode.
    m_mode = std::clamp(mode, 0, 3);
    computeUrgency();
    // Stable, so rows with equal keys keep the order they had before.
    std::stable_sort(m_rows.begin(), m_rows.end(),
                     [this](const TDiagnosezeile& a, const TDiagnosezeile& b) { return less(a, b); });
}

std::vector<std::string> DayDiagnosis::headerTexts()
{
    return {"Std.", "Klasse", "Lehrkr.", "Raum", "Mangel", "Vorschlag"};
}

std::string DayDiagnosis::problemText(std::uint32_t problems, bool exam)
{
    std::string text;
    if (problems & P::NoSubstitute)
        text += exam ? "keine Pr\xFC" "fungsaufsicht " : "keine Vertretungslehrkraft ";
    // Each phrase ends in a blank, so several problems can be joined without a separator. Problems
    // without a phrase here add nothing to the text.
    if (problems & P::NoSubstituteRoom)
        text += "kein Vertretungsraum ";
    if (problems & P::MayNotDrop)
        text += "kann nicht entfallen ";
    if (problems & P::WrongComment)
        text += exam ? "falscher Kommentar " : "Raum\xE4nderungskommentar? ";
    if (problems & P::RoomTooSmall)
        text += "Raum zu klein ";
    return text;
}

std::vector<std::string> DayDiagnosis::rowTexts(std::size_t r) const
{
    const TDiagnosezeile& row = this->row(r);
    const TVertretungseintrag& e = m_day.Eintraege[row.Eintrag];
    const tdaten2& plan = *m_day.Plan;
    // The exam's class and room absences carry the exam flag too; only its positions are supervisions.
    const bool exam = e.has(F::Exam) && !e.isAbsence();
    // The six cells follow the order of headerTexts, so a change to one needs the same change in
    // the other.
    std::vector<std::string> cells(6);
    // The period gets the full slot label in the permanent plan and just the short name of its
    // hour in a dated day. An invalid slot gives an empty text instead of an access outside the
    // slot table.
    std::string period = plan.isValidSlot(e.Slot)
                             ? (IsPermanentPlan(m_ctx, m_day) ? FormatSlotLabel(plan, e.Slot)
                                                              : std::string(plan.Stunden[plan.SlotStunde[e.Slot]].Kuerzel))
                             : std::string{};
    if (e.has(F::Supervision) || exam) {
        cells[0] = period;
        cells[1] = exam ? "Pr\xFC" "fungsaufs." : "Aufsicht";
        // An exam position keeps its exam room as its substitute room; a break duty is named by
        // its break and its place.
        if (exam) {
            cells[3] = shortName(plan, EntityKind::Rooms, e.Vertretungsraum);
        } else if (e.Klasse >= 1 && e.Klasse <= plan.AufsichtenZahl && e.Klasse < plan.Aufsichten.size()) {
            cells[0] = GetSupervisionPositionText(plan.Aufsichten[e.Klasse].Lage) + " " + period;
            cells[3] = GetSupervisionPlaceName(plan, e.Klasse);
        }
    } else {
        cells[0] = period;
        const std::size_t unit = FindEntryLessonUnit(m_ctx, m_day, row.Eintrag);
        // A split entry stands for one class, so its own is shown; an unsplit one lists the
        // classes of the whole lesson. Without a unit the entry's class is all there is, and for a
        // special hour the cell stays empty.
        if (e.Flags & F::SplitLesson || !unit)
            cells[1] = (e.Flags & F::SpecialHour) ? std::string{} : shortName(plan, EntityKind::Classes, e.Klasse);
        else
            cells[1] = FormatLessonClassesText(m_ctx, m_day, unit, e.Slot, m_day.Datum, m_day.Datum);
        cells[3] = shortName(plan, EntityKind::Rooms, e.Raum);
        // The arrow appears only for a real change: rooms 12 and 15 read "12->15", while a
        // substitute room equal to the original is shown once.
        if (e.Vertretungsraum && e.Vertretungsraum != e.Raum)
            cells[3] += "->" + shortName(plan, EntityKind::Rooms, e.Vertretungsraum);
    }
    cells[2] = shortName(plan, EntityKind::Teachers, e.Lehrer);
    if (e.Vertreter && e.Vertreter != e.Lehrer)
        cells[2] += "->" + shortName(plan, EntityKind::Teachers, e.Vertreter);
    cells[4] = problemText(row.Mangel, exam);
    if (row.cancels()) {
        cells[5] = "entf\xE4llt";
        return cells;
    }
    if (!row.Kandidaten.empty()) {
        const TVertretungskandidat& c = row.Kandidaten.front();
        // kCompetedFor is masked out so that the mark set by resolveProposals is not passed on to
        // the annotation text.
        cells[5] = shortName(plan, EntityKind::Teachers, c.Lehrer) + " " +
                   FormatCandidateAnnotations(c.Merkmale & ~kCompetedFor,
                                              FormatTeacherSlotText(m_ctx, m_day, c.Lehrer, e.Slot)) +
                   "  ";
    } else if (row.lacksSubstitute()) {
        // Nobody to propose: the row says so rather than standing there without a word.
        cells[5] = exam ? "keine Aufsicht frei  " : "keine Lehrkraft frei  ";
    }
    if (!row.Raeume.empty()) {
        const std::uint16_t room = row.Raeume.front().room;
        if (GetRoomStatusForEntry(m_ctx, m_day, room, row.Eintrag) != 0)
            cells[5] += "(" + shortName(plan, EntityKind::Rooms, room) + " zu klein)";
        else
            cells[5] += shortName(plan, EntityKind::Rooms, room);
    } else if ((row.Mangel & (P::NoSubstituteRoom | P::RoomTooSmall)) && !exam && !e.has(F::Supervision)) {
        // What the row lacks cannot be proposed: said once, instead of a proposal that fails.
        cells[5] += row.ZuKleineRaeume ? "kein freier Raum mit genug Pl\xE4tzen" : "kein Raum frei";
    }
    return cells;
}

// A row number outside the list throws std::out_of_range here, including 0, which wraps to a huge
// index.
void DayDiagnosis::select(std::size_t r, bool on) { m_rows.at(r - 1).Markiert = on; }

void DayDiagnosis::selectOnly(std::size_t r)
{
    for (auto& row : m_rows)
        row.Markiert = false;
    // A number outside the list is accepted and simply leaves no row selected.
    if (r >= 1 && r <= m_rows.size())
        m_rows[r - 1].Markiert = true;
}

void DayDiagnosis::selectRange(std::size_t from, std::size_t to)
{
    // The bounds may come in either order: 4 and 2 select rows 2, 3 and 4, and all others are
    // deselected.
    if (from > to)
        std::swap(from, to);
    for (std::size_t r = 1; r <= m_rows.size(); ++r)
        m_rows[r - 1].Markiert = r >= from && r <= to;
}

void DayDiagnosis::selectAll()
{
    for (auto& row : m_rows)
        row.Markiert = true;
}

bool DayDiagnosis::applyProposal(std::size_t r, SubstitutionWarnings& warnings)
{
    if (r < 1 || r > m_rows.size())
        return false;
    // Copied, so the proposal stays the same while the calls below change the day.
    const TDiagnosezeile row = m_rows[r - 1];
    std::size_t index = row.Eintrag;
    if (!validIndex(m_day, index))
        return false;
    bool done = false;
    if (row.cancels()) {
        RemoveSubstituteRoom(m_ctx, m_day, index, true);
        // Removing the room works on the day, so the index is tested again before the entry is
        // touched.
        if (validIndex(m_day, index)) {
            const TVertretungseintrag previous = m_day.Eintraege[index];
            TVertretungseintrag& e = m_day.Eintraege[index];
            e.Vertreter = 0;
            // The old kind has to be cleared before the new one is set, since the bits of both
            // would otherwise mix.
            e.Flags = (e.Flags & ~(F::KindMask | F::SubstituteFromPermanent)) | kindBits(EntryKind::Entfaellt);
            e.Kommentar = "entf\xE4llt";
            SetEntrySubstitutionType(m_day, index, 'e', false);
            // Journalled only if the entry really differs from the copy taken before the changes,
            // so cancelling an already cancelled lesson adds no record.
            if (m_ctx.Journal && !(previous == m_day.Eintraege[index]))
                m_ctx.Journal->JournalChangedEntry(m_day, previous, index, false);
            done = true;
            // A dropped lesson before the class's afternoon lessons leaves the pupils waiting.
            const TVertretungseintrag& x = m_day.Eintraege[index];
            // Each warning is a line of its own with period and classes, appended to the text so
            // that several cancelled lessons can gather in it.
            if (!(x.Flags & (F::Supervision | F::SpecialHour)) && x.Klasse != 0 &&
                m_ctx.Optionen.MitNachmittagsWarnung && !CheckEntryLessonClasses(m_ctx, m_day, index))
                warnings.FreeBeforeAfternoon += FormatSlotReference(m_ctx, m_day, x.Slot) + " : " +
                                                FormatLessonClassesText(m_ctx, m_day, x.Einheit, x.Slot, x.BisDatum,
                                                                        x.VonDatum) +
                                                "\r\n";
        }
    } else {
        if (!row.Kandidaten.empty()) {
            done = AssignSubstituteTeacher(m_ctx, m_day, index, row.Kandidaten.front(), warnings);
            if (done && validIndex(m_day, index) && (m_day.Eintraege[index].Flags & F::SubstituteFromPermanent)) {
                // The change is journalled as a removal of the old content and an insertion of the
                // new, so the first call has to come before the flag is cleared and the second
                // after it.
                if (m_ctx.Journal)
                    m_ctx.Journal->JournalAddedOrRemovedEntry(m_day, m_day.Eintraege[index], UndoKind::Removed);
                m_day.Eintraege[index].Flags &= ~F::SubstituteFromPermanent;
                if (m_ctx.Journal)
                    m_ctx.Journal->JournalAddedOrRemovedEntry(m_day, m_day.Eintraege[index], UndoKind::Inserted);
            }
        }
        // The room is handled even if the teacher could not be assigned, and done is then still
        // true. A room the entry already has is left alone, so no empty change is journalled.
        if (!row.Raeume.empty() && validIndex(m_day, index) &&
            m_day.Eintraege[index].Vertretungsraum != row.Raeume.front().room) {
            if (m_ctx.Journal)
                m_ctx.Journal->JournalAddedOrRemovedEntry(m_day, m_day.Eintraege[index], UndoKind::Removed);
            m_day.Eintraege[index].Vertretungsraum = row.Raeume.front().room;
            if (m_ctx.Journal)
                m_ctx.Journal->JournalAddedOrRemovedEntry(m_day, m_day.Eintraege[index], UndoKind::Inserted);
            done = true;
        }
    }
    // Closed once at the end, so teacher and room of one proposal are undone together.
    if (m_ctx.Journal)
        m_ctx.Journal->CloseUndoGroup();
    return done;
}

SubstitutionWarnings DayDiagnosis::applySelected()
{
    SubstitutionWarnings warnings;
    // Entries may move while proposals are carried out, so the rows are taken by their entries'
    // contents first and found again before each step.
    std::vector<TVertretungseintrag> chosen;
    std::vector<TDiagnosezeile> rows;
    for (const auto& row : m_rows)
        if (row.Markiert) {
            chosen.push_back(m_day.Eintraege[row.Eintrag]);
            rows.push_back(row);
        }
    for (std::size_t k = 0; k < rows.size(); ++k) {
        std::size_t at = 0;
        // Compares whole entries and takes the first equal one. An entry that an earlier step
        // changed or removed no longer matches its copy and is passed over.
        for (std::size_t i = 1; i <= m_day.EintragZahl && !at; ++i)
            if (m_day.Eintraege[i] == chosen[k])
                at = i;
        if (!at)
            continue;
        // applyProposal reads from m_rows, so the list is replaced by this one row with its entry
        // number brought up to date. The other rows are lost by this, but the copies in rows carry
        // the loop.
        m_rows.assign(1, rows[k]);
        m_rows[0].Eintrag = static_cast<std::uint16_t>(at);
        applyProposal(1, warnings);
    }
    // Rebuilds the rows from the changed day in the display order still held in m_mode; the former
    // selection is gone.
    analyze();
    return warnings;
}

} // namespace korva
