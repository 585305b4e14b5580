/*
 * Makes the choice of a substitute for one entry of a day, or for its marked entries together, and
 * carries it out. The constructor settles the entry, has the candidates rated and sorted, and
 * works out the classes concerned and whether the lesson may be dropped; without a valid entry it
 * stops early. The text methods turn candidate rows into table cells, while choose and
 * cancelLesson change the day through the removal and assignment calls. Entries and candidate rows
 * count from 1, and 0 stands for none. An entry number does not outlast a removal, so choose looks
 * its entry up again by content.
 */
#include "substdialogs/substitute_teacher_logic.h"

#include "plandata/entity_kinds.h"
#include "plandata/basic_helpers.h"
#include "plandata/tdaten2.h"
#include "substdata/day_numbers.h"
#include "substdata/day_records.h"
#include "substdata/entry_maintenance.h"
#include "substdata/entry_tests.h"
#include "substdata/exam_file.h"
#include "substdata/exam_supervisors.h"
#include "substdata/presence_tests.h"
#include "substdata/slot_status.h"
#include "substdata/subst_context.h"
#include "substdata/timetables.h"
#include "substdata/undo_journal.h"

#include <algorithm>
#include <chrono>

namespace korva {

namespace F = EntryFlag;

// Form n stands at index n - 1. The umlaut is a single byte, as in the other texts here.
const std::array<const char*, 6> kTeacherDisplayForms = {
    "Lehrerk\xFCrzel", "Lehrername", "Name, Vorname", "Vorname Name", "Anrede Name", "Anrede Vorname Name"};

namespace {

// Bit of an entry that says the lesson may be dropped without substitute; the dialog rewrites it
// on opening so "Entfällt" follows the day as it is now.
constexpr std::uint32_t kMayBeCancelled = 0x20;

// EintragZahl is itself the highest valid number, not one past it.
bool validEntryNumber(const TTagesplan& day, std::size_t i) { return i >= 1 && i <= day.EintragZahl; }

// Expects the entry as it was before the change and compares it with the one now at index; an
// unchanged entry leaves no undo step. Works without a journal too.
void journalChange(SubstContext& ctx, TTagesplan& day, const TVertretungseintrag& previous, std::size_t index)
{
    if (ctx.Journal && validEntryNumber(day, index) && !(previous == day.Eintraege[index]))
        ctx.Journal->JournalChangedEntry(day, previous, index, false);
}

void closeGroup(SubstContext& ctx)
{
    if (ctx.Journal)
        ctx.Journal->CloseUndoGroup();
}

std::string cutTo(std::string text, std::size_t length)
{
    if (text.size() > length)
        text.resize(length);
    return text;
}

} // namespace

// In marked mode the entry passed in is ignored and the first marked one takes its place. If no
// entry or no plan results, m_entry stays 0 and the day is left untouched.
SubstituteTeacherChoice::SubstituteTeacherChoice(SubstContext& ctx, TTagesplan& day, std::size_t entry,
                                                 bool several, int sortMode, CandidateRandom random)
    : m_ctx(ctx)
    , m_day(day)
    , m_several(several)
    , m_sortMode(sortMode == 0 ? 0 : 1)
    , m_random(std::move(random))
{
    // A caller may supply its own source, for instance to get a repeatable order. The default
    // returns 0 for n = 0, which keeps the modulo from dividing by zero.
    if (!m_random) {
        // The list's ties are broken at random for fairness between equal teachers.
        m_random = [](std::size_t n) { return n ? static_cast<std::size_t>(std::rand()) % n : 0; };
    }
    if (m_several) {
        entry = 0;
        for (std::size_t i = 1; i <= day.EintragZahl; ++i)
            if (IsEntryMarked(day, i)) {
                entry = i;
                break;
            }
    }
    if (!validEntryNumber(day, entry) || !day.Plan)
        return;
    m_entry = entry;
    // Index 0 is a filler so that row numbers can serve directly as indexes; the list therefore
    // needs at least m_count + 1 elements, which is ensured again after the rating.
    m_candidates.assign(2, TVertretungskandidat{});
    if (m_several)
        EvaluateSubstituteCandidates(ctx, day, m_candidates, m_count, true, m_random);
    else
        CollectSubstituteCandidates(ctx, day, entry, m_candidates, m_count, true, true, m_random, &m_chains);
    // Guarantees that index m_count exists, since the sort and the loops below run up to and
    // including it.
    if (m_candidates.size() < m_count + 1)
        m_candidates.resize(m_count + 1);
    SortCandidates(m_candidates, m_count, m_sortMode, m_random);

    const TVertretungseintrag& e = day.Eintraege[m_entry];
    // In special hours and supervisions Klasse holds the number of the special hour or the duty,
    // not a class. Such entries leave m_classes empty, which hides the class plan.
    const bool special = e.has(F::SpecialHour) && e.Klasse >= 1 && e.Klasse <= day.Plan->SonderstundenMax;
    const bool supervision = e.has(F::Supervision) && e.Klasse != 0;
    if (!special && !supervision) {
        // Three sources in falling order: the classes of the marked entries, those of the lesson
        // unit the entry belongs to, and, if no unit is found, the class named in the entry
        // itself.
        if (m_several) {
            CollectMarkedEntryClasses(ctx, day, m_classes);
        } else if (const std::size_t unit = FindEntryLessonUnit(ctx, day, m_entry)) {
            CollectLessonClasses(ctx, day, unit, m_classes, e.has(F::SplitLesson), e.BisDatum, e.VonDatum, e.Slot);
        } else if (e.Klasse >= 1 && e.Klasse <= day.Plan->KlassenZahl) {
            m_classes.Anzahl = 1;
            m_classes.Klassen[1] = e.Klasse;
        }
    }
    // The verdict is kept for the button and also written into the entry's flag, so opening the
    // choice already alters the day. This write does not go through the journal.
    m_canCancel = CanLessonBeCancelled(ctx, day, m_entry);
    if (m_canCancel)
        day.Eintraege[m_entry].Flags |= kMayBeCancelled;
    else
        day.Eintraege[m_entry].Flags &= ~kMayBeCancelled;
}

// Reorders the rated list without rating it anew. Row numbers taken before the call may name other
// teachers afterwards.
void SubstituteTeacherChoice::sort(int mode)
{
    m_sortMode = mode == 0 ? 0 : 1;
    SortCandidates(m_candidates, m_count, m_sortMode, m_random);
}

// m_entry is tested first in these three queries, so that element 0 is never asked for its flags.
bool SubstituteTeacherChoice::isExamSupervision() const
{
    return m_entry && m_day.Eintraege[m_entry].has(F::Exam);
}
bool SubstituteTeacherChoice::isSupervision() const
{
    return m_entry && m_day.Eintraege[m_entry].has(F::Supervision);
}
bool SubstituteTeacherChoice::isSpecialHour() const
{
    return m_entry && m_day.Eintraege[m_entry].has(F::SpecialHour);
}

std::size_t SubstituteTeacherChoice::initialRow() const
{
    if (m_count == 0)
        return 0;
    // An entry without a substitute has 0 here; the test on current keeps it from matching, and
    // row 1 is selected.
    const std::uint16_t current = m_day.Eintraege[m_entry].Vertreter;
    for (std::size_t i = 1; i <= m_count; ++i)
        if (current && m_candidates[i].Lehrer == current)
            return i;
    return 1;
}

TeacherChoiceColumns SubstituteTeacherChoice::openingColumns(const TeacherChoiceColumns& stored) const
{
    // Works on a copy, so the stored settings keep their own second column. A stored form outside
    // 1 to 6 is pulled to the nearer end: 0 becomes 1 and 9 becomes 6.
    TeacherChoiceColumns c = stored;
    c.nameForm = std::clamp(c.nameForm, 1, 6);
    if (isExamSupervision())
        c.codes[1] = 103;
    return c;
}

std::vector<std::string> SubstituteTeacherChoice::headerTexts(const TeacherChoiceColumns& columns) const
{
    std::vector<std::string> out;
    out.push_back(FormatTeacherName(m_day, 0, columns.nameForm));
    for (int code : columns.codes) {
        // The lookup gives a position counted from 1 and 0 for an unknown code, hence the - 1 and
        // the empty heading. The heading is added even then, so that the columns stay aligned with
        // those of rowTexts.
        const std::size_t row = FindCandidateColumnByCode(code);
        out.push_back(row ? CandidateColumns[row - 1].Kurz : "");
    }
    out.push_back("Kriterien");
    return out;
}

// Gives as many texts as headerTexts, in the same order, or an empty vector for a row outside the
// list. For an exam supervision, a teacher "Abel" with NoExtraWork and 12 points shows as
// "(Abel)/12": the brackets are set before the points are added.
std::vector<std::string> SubstituteTeacherChoice::rowTexts(std::size_t row, const TeacherChoiceColumns& columns)
{
    std::vector<std::string> out;
    if (row < 1 || row > m_count)
        return out;
    const TVertretungskandidat& c = m_candidates[row];
    std::string name = FormatTeacherName(m_day, c.Lehrer, columns.nameForm);
    if (c.Merkmale & CandidateFlag::NoExtraWork)
        name = "(" + name + ")";
    if (isExamSupervision())
        name += "/" + std::to_string(c.Punkte);
    out.push_back(name);
    // Code 0 marks an unused column and yields an empty cell. In marked mode entry 0 is passed, as
    // the figures then belong to no single entry.
    for (int code : columns.codes)
        out.push_back(code ? FormatCandidateStatisticsCell(m_ctx, m_day, m_several ? 0 : m_entry, c.Lehrer, c.Punkte,
                                                           code)
                           : std::string());
    const std::uint16_t slot = m_day.Eintraege[m_entry].Slot;
    std::string reasons = FormatCandidateAnnotations(c.Merkmale, FormatTeacherSlotText(m_ctx, m_day, c.Lehrer, slot));
    if (IsCandidateBusyInSlot(c))
        reasons += kBusyCandidateNote;
    out.push_back(reasons);
    return out;
}

// The two booking calls enclose the whole loop and share one condition. They must stay paired: the
// second undoes what the first took out, and without it the day's figures would remain changed
// after a mere display.
std::vector<std::vector<std::string>> SubstituteTeacherChoice::allRowTexts(const TeacherChoiceColumns& columns)
{
    std::vector<std::vector<std::string>> rows;
    // The figures must not count the booking of the choice being reconsidered.
    if (!m_several && m_entry)
        m_ctx.Hooks->BookEntryExtraWork(m_ctx, m_day, m_entry, true);
    for (std::size_t i = 1; i <= m_count; ++i)
        rows.push_back(rowTexts(i, columns));
    if (!m_several && m_entry)
        m_ctx.Hooks->BookEntryExtraWork(m_ctx, m_day, m_entry, false);
    return rows;
}

std::string SubstituteTeacherChoice::caption() const
{
    return m_entry ? DescribeSubstitutionEntry(m_ctx, m_day, m_entry) : std::string();
}

std::string SubstituteTeacherChoice::cancelCaption() const
{
    return isExamSupervision() ? "Keine Aufsicht" : "Entf\xE4llt";
}

// The first reason that applies wins, so the order runs from the kind of entry to the rules of the
// timetable. The last text is what remains when no earlier test explains the refusal.
std::string SubstituteTeacherChoice::cancelRefusal() const
{
    if (m_canCancel || !m_entry)
        return {};
    const TVertretungseintrag& e = m_day.Eintraege[m_entry];
    // The literal is split after \xFC because the following f is a hexadecimal digit and would
    // otherwise be read as part of the escape.
    if (e.has(F::Exam))
        return "Eine Pr\xFC" "fungsaufsicht kann hier nicht gestrichen werden.";
    if (e.Flags & (F::Supervision | F::SpecialHour))
        return "Aufsichten und Sonderstunden entfallen nicht; sie brauchen eine Vertretung.";
    if (e.kind() == EntryKind::Schulaufgabe)
        return "W\xE4hrend einer Schulaufgabe entf\xE4llt die Stunde nicht.";
    if (e.Slot == 0)
        return "Die Vertretung liegt in keiner Stunde des Stundenplans.";
    const tstundenplaninfo* info = m_ctx.timetable(m_day.PlanIndex);
    // Only morning slots can break this rule. The first class found in the list is the one named.
    if (info && m_day.Plan && e.Slot <= m_day.Plan->MorgenSlotZahl)
        for (std::size_t k = 1; k <= m_classes.Anzahl; ++k)
            if (IsSetMember(m_classes.Klassen[k], info->Listen[ListSet::VormittagPflicht]))
                return "Bei der Klasse " + GetEntityName(*m_day.Plan, m_classes.Klassen[k], EntityKind::Classes) +
                       " d\xFC" "rfen keine Vormittagsstunden entfallen (Optionen > Verbote und Vorgaben).";
    return "Nur eine Stunde am Anfang oder Ende des Unterrichtstags der Klasse darf entfallen; "
           "Zwischenstunden erst ab Jahrgangsstufe " +
           std::to_string(m_ctx.Optionen.Entfallgrenze) + " (Optionen > Verbote und Vorgaben).";
}

// Chains are collected by the constructor in single mode only, so marked mode has none to offer.
bool SubstituteTeacherChoice::chainsAllowed() const
{
    return !m_several && m_count > 0 && m_entry &&
           !(m_day.Eintraege[m_entry].Flags & (F::Exam | F::SpecialHour | F::Supervision));
}

// A second teacher needs a first one: the entry must already have a substitute, and the selected
// row must name somebody else.
bool SubstituteTeacherChoice::secondTeacherOffered(std::size_t row) const
{
    if (!m_entry || row < 1 || row > m_count)
        return false;
    const TVertretungseintrag& e = m_day.Eintraege[m_entry];
    return e.Vertreter != 0 && e.Vertreter != m_candidates[row].Lehrer && !e.has(F::Exam);
}

std::vector<std::size_t> SubstituteTeacherChoice::targetEntries() const
{
    std::vector<std::size_t> out;
    if (!m_entry)
        return out;
    if (!m_several) {
        out.push_back(m_entry);
        return out;
    }
    // Counting down means that, should a removal drop an entry, only higher numbers move and those
    // still to be handled keep their place. The loop ends when i reaches 0.
    for (std::size_t i = m_day.EintragZahl; i >= 1; --i)
        if (IsEntryMarked(m_day, i))
            out.push_back(i);
    return out;
}

// True lets the dialog close, even when nothing was to be done, as with an invalid row or the
// teacher already entered. False comes only from the part that takes the teacher out of another
// substitution: either no such entry is found or the removal is not confirmed.
bool SubstituteTeacherChoice::choose(std::size_t row, bool secondTeacher, bool roomSearch,
                                     const std::function<bool(const std::string&)>& askRemoval,
                                     SubstitutionWarnings& warnings)
{
    if (!m_entry || row < 1 || row > m_count || !validEntryNumber(m_day, m_entry))
        return true;
    // A copy, because the SecondTeacher flag may be added below and must not stay in the list.
    TVertretungskandidat c = m_candidates[row];
    const std::size_t teacher = c.Lehrer;
    if (m_day.Eintraege[m_entry].Vertreter == teacher)
        return true;

    // A teacher who already substitutes must leave that entry first, unless he is also flagged
    // Joined, in which case he can do both. Joined does not help if he would come through a chain
    // or an instead-lesson: with AlreadySubstitutes, Joined and Chain set, elsewhere is true;
    // without Chain and the two Instead flags it is false.
    const std::uint32_t shared = c.Merkmale & (CandidateFlag::AlreadySubstitutes | CandidateFlag::Joined);
    const bool elsewhere =
        shared == CandidateFlag::AlreadySubstitutes ||
        (shared == (CandidateFlag::AlreadySubstitutes | CandidateFlag::Joined) &&
         (c.Merkmale & (CandidateFlag::Chain | CandidateFlag::InsteadLaterDay | CandidateFlag::InsteadSameDay)));
    if (elsewhere) {
        const TVertretungseintrag& e = m_day.Eintraege[m_entry];
        std::size_t other = 0;
        GetTeacherStatusByTimes(m_ctx, m_day, GetEntryTimeGrid(m_day, m_entry), teacher, other, e.VonDatum,
                                e.BisDatum, e.Slot);
        if (other == 0)
            return false;
        // A missing callback counts as a refusal. Up to this point the day is unchanged, so
        // returning is harmless to it.
        if (!askRemoval || !askRemoval(RemovalQuestion(FormatTeacherName(m_day, static_cast<int>(teacher), 2))))
            return false;
        // Copied by value: the removals below can renumber the entries, and only the content finds
        // the wanted one again.
        const TVertretungseintrag wanted = m_day.Eintraege[m_entry];
        // Each pass removes the teacher from one entry and then asks whether another still holds
        // him in the same slot. Any status but 5 or 7 ends the loop, and the guard stops it after
        // 32 passes if the status never clears.
        for (int guard = 0; other != 0 && guard < 32; ++guard) {
            m_day.Eintraege[other].Flags &= ~F::SubstituteFromPermanent;
            RemoveSubstituteTeacher(m_ctx, m_day, other, true);
            const std::size_t again = FindMatchingEntry(m_day, wanted);
            if (again == 0)
                break;
            const TVertretungseintrag& w = m_day.Eintraege[again];
            other = 0;
            const int status =
                GetTeacherSlotStatus(m_ctx, m_day, teacher, w.Slot, other, w.VonDatum, w.BisDatum);
            if (status != 5 && status != 7)
                other = 0;
        }
        m_entry = FindMatchingEntry(m_day, wanted);
        if (!m_entry)
            return true;
    }

    // A normal choice first takes out the present substitute; a second teacher joins him, so
    // nothing is removed.
    if (!secondTeacher) {
        if (m_several) {
            const TVertretungseintrag wanted = m_day.Eintraege[m_entry];
            for (std::size_t i : targetEntries()) {
                m_day.Eintraege[i].Flags &= ~F::SubstituteFromPermanent;
                std::size_t k = i;
                RemoveSubstituteTeacher(m_ctx, m_day, k, true);
            }
            m_entry = FindMatchingEntry(m_day, wanted);
            if (!m_entry) {
                // If the first marked entry can no longer be found by content, any entry still
                // marked will do as the starting point; the lowest is taken.
                for (std::size_t i = 1; i <= m_day.EintragZahl && !m_entry; ++i)
                    if (IsEntryMarked(m_day, i))
                        m_entry = i;
            }
        } else {
            RemoveSubstituteTeacher(m_ctx, m_day, m_entry, true);
        }
    }
    // The removals may have left no entry to work on. The assignment is then skipped, but the undo
    // group is still closed.
    if (validEntryNumber(m_day, m_entry)) {
        if (secondTeacher)
            c.Merkmale |= CandidateFlag::SecondTeacher;
        std::size_t index = m_entry;
        // The chains go along only in single mode, where the candidates were rated with them.
        AssignSubstituteTeacher(m_ctx, m_day, index, c, warnings, roomSearch, m_several ? nullptr : &m_chains);
        // Journalled as a removal with the flag still set and an insertion without it. The first
        // record must be written before the flag is cleared, or undo would bring back the wrong
        // state.
        if (validEntryNumber(m_day, index) && m_day.Eintraege[index].has(F::SubstituteFromPermanent)) {
            // A substitute taken over from the permanent plan becomes the day's own choice.
            if (m_ctx.Journal)
                m_ctx.Journal->JournalAddedOrRemovedEntry(m_day, m_day.Eintraege[index], UndoKind::Removed);
            m_day.Eintraege[index].Flags &= ~F::SubstituteFromPermanent;
            if (m_ctx.Journal)
                m_ctx.Journal->JournalAddedOrRemovedEntry(m_day, m_day.Eintraege[index], UndoKind::Inserted);
        }
        if (index)
            m_entry = index;
    }
    closeGroup(m_ctx);
    return true;
}

// The list of targets is drawn up once, before the first removal. For each entry the room goes
// first, then the teacher, and only then is the entry turned into a cancelled one.
void SubstituteTeacherChoice::cancelLesson()
{
    for (std::size_t i : targetEntries()) {
        std::size_t k = i;
        RemoveSubstituteRoom(m_ctx, m_day, k, true);
        // The room removal can set k to 0 when the entry is gone; the check further down catches
        // the same for the teacher removal.
        if (k)
            RemoveSubstituteTeacher(m_ctx, m_day, k, true);
        if (!validEntryNumber(m_day, k))
            continue;
        // Must be taken after the removals and before the edits, so that the journal records just
        // the step to the cancelled state.
        const TVertretungseintrag previous = m_day.Eintraege[k];
        TVertretungseintrag& e = m_day.Eintraege[k];
        e.Vertreter = 0;
        // The old kind is masked out before the new one is added; otherwise the bits of both would
        // mix.
        e.Flags = (e.Flags & ~(F::KindMask | F::SubstituteFromPermanent)) | kindBits(EntryKind::Entfaellt);
        e.Kommentar = "entf\xE4llt";
        SetEntrySubstitutionType(m_day, k, 'e', false);
        journalChange(m_ctx, m_day, previous, k);
    }
    closeGroup(m_ctx);
}

// The first marked entry sets the measure for the later ones. Marked entries in slots 12, 12 and
// 13 fail at the third; two in slot 12 with different time spans fail only while time grids are
// active.
bool MarkedEntriesFitTogether(const TTagesplan& day)
{
    std::uint16_t slot = 0;
    std::size_t first = 0;
    // Classes on different time grids share a period number, not its clock time.
    const bool timeGrids = day.Plan && day.Plan->ZeitrasterAktiv;
    for (std::size_t i = 1; i <= day.EintragZahl; ++i) {
        if (!IsEntryMarked(day, i))
            continue;
        const TVertretungseintrag& e = day.Eintraege[i];
        if (e.Flags & (F::Absence | F::Supervision | F::SpecialHour))
            return false;
        if (slot == 0) {
            slot = e.Slot;
            first = i;
        } else if (e.Slot != slot) {
            return false;
        } else if (timeGrids && GetEntryTimeSpan(day, i) != GetEntryTimeSpan(day, first)) {
            return false;
        }
    }
    return true;
}

// Example: shares 5000, 5000, 10000, needs 60, 20, 100 and 200 pixels. The shares give 50, 50,
// 100; the first column is raised to 60, which makes 210, and the 10 too many come from the
// second, the only one with spare room. The result is 60, 40, 100.
std::vector<int> FitCandidateColumnWidths(std::span<const std::int16_t> shares, std::span<const int> needs,
                                          int available, int lastFloor)
{
    const std::size_t n = std::min(shares.size(), needs.size());
    std::vector<int> widths(n, -1);
    int shareSum = 0;
    int last = -1;
    for (std::size_t c = 0; c < n; ++c)
        if (shares[c] > 0) {
            shareSum += shares[c];
            last = static_cast<int>(c);
        }
    if (last < 0)
        return widths;
    available = std::max(available, 0);
    int total = 0;
    for (std::size_t c = 0; c < n; ++c)
        if (shares[c] > 0) {
            // Multiplied in long long so that a large share times a wide window cannot overflow
            // int. The division rounds down, which is where missing pixels come from: three equal
            // shares of 100 give 33 each, and the last column becomes 34.
            const int base = static_cast<int>(static_cast<long long>(shares[c]) * available / shareSum);
            widths[c] = std::max(base, std::max(needs[c], 0));
            total += widths[c];
        }
    int excess = total - available;
    if (excess < 0) {
        // Rounding left a few pixels: the last column takes them.
        widths[static_cast<std::size_t>(last)] -= excess;
        return widths;
    }
    // Counts what the columns hold beyond their needs, which decides whether the excess can be
    // absorbed without cutting texts.
    int surplus = 0;
    for (std::size_t c = 0; c < n; ++c)
        if (widths[c] > needs[c])
            surplus += widths[c] - std::max(needs[c], 0);
    if (surplus >= excess && surplus > 0) {
        // Each column with room to spare gives in proportion to what it spares.
        int taken = 0;
        for (std::size_t c = 0; c < n; ++c)
            if (widths[c] > needs[c]) {
                const int spare = widths[c] - std::max(needs[c], 0);
                const int give = static_cast<int>(static_cast<long long>(spare) * excess / surplus);
                widths[c] -= give;
                taken += give;
            }
        // The proportional cuts are rounded down and can fall short. With three columns sparing 1
        // pixel each and an excess of 1, each gives 0; this pass then takes the pixel from the
        // rightmost column that can spare it.
        for (std::size_t c = n; c-- > 0 && taken < excess;)
            if (widths[c] > std::max(needs[c], 0)) {
                const int give = std::min(excess - taken, widths[c] - std::max(needs[c], 0));
                widths[c] -= give;
                taken += give;
            }
        return widths;
    }
    for (std::size_t c = 0; c < n; ++c)
        if (widths[c] > needs[c])
            widths[c] = std::max(needs[c], 0);
    excess -= surplus;
    // Even at their needs the columns are too wide, so the last one shrinks, but not below
    // lastFloor. With 60 pixels too many, a width of 100 and a floor of 50, it gives 50 and the
    // list stays 10 pixels too wide. A column already under the floor is left alone.
    int& reasons = widths[static_cast<std::size_t>(last)];
    reasons -= std::max(0, std::min(excess, reasons - std::max(lastFloor, 0)));
    return widths;
}

std::string RemovalQuestion(const std::string& teacherName)
{
    // The front takes 5 characters for "Soll " and leaves 40 for the name. The rest of the
    // question is 40 long, so 45 + 40 fits the 85 exactly and only an overlong name is shortened.
    return cutTo(cutTo("Soll " + teacherName, 45) + " aus anderer Vertretung entfernt werden?", 85);
}

} // namespace korva
