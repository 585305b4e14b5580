// The absence grid as logic: its rows, cell texts and grey cells, typed cells with the
// overlap warnings, the whole-school absence, a blank absence inserted, and the absences
// turned into the day's entries.
#include "substui/day_grids_model.h"
#include "substui/day_grids_model_parts.h"

#include "plandata/entity_kinds.h"
#include "plandata/basic_helpers.h"
#include "plandata/message_boxes.h"
#include "plandata/tdaten2.h"
#include "substdata/absence_processing.h"
#include "substdata/day_numbers.h"
#include "substdata/day_records.h"
#include "substdata/entry_tests.h"
#include "substdata/extra_work.h"
#include "substdata/day_lessons.h"
#include "substdata/subst_context.h"
#include "substdata/timetables.h"
#include "substdata/undo_journal.h"

#include <algorithm>

namespace korva {

using namespace day_grids;

namespace {

// Returns an upper-cased copy. UpperCaseGermanChar works on single bytes, so the text is taken as
// one byte per character, umlauts included.
std::string upper(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = UpperCaseGermanChar(c);
    return out;
}

// Shows at most one warning for each of teacher, class and room, as the three flags ask. The
// searches read the entry as stored, so callers write the new teacher, class, room or periods
// first. They return an entry index, and 0 means no overlap, because day entries count from 1.
// Only the room part can change the entry.
void warnOverlaps(const SubstContext& ctx, TTagesplan& day, std::size_t entry, bool teacher, bool klasse, bool room)
{
    const tdaten2* plan = day.Plan;
    // The literal is split after \xFC because a hex escape takes in every hex digit that follows:
    // the "be" of "berschneidet" would otherwise become part of the character code.
    const std::string lead = "Abwesenheit \xFC" "berschneidet sich mit anderem Eintrag:\r\n";
    if (teacher && day.Eintraege[entry].Lehrer)
        if (const std::size_t o = FindOverlappingTeacherAbsence(ctx, day, entry))
            ShowWarning(lead + teacherName(plan, day.Eintraege[o].Lehrer) + "  " +
                        FormatPeriodMaskText(ctx, day, day.Eintraege[o].Stundenmaske, true));
    if (klasse && day.Eintraege[entry].Klasse)
        if (const std::size_t o = FindOverlappingClassAbsence(ctx, day, entry))
            ShowWarning(lead + shortName(plan, EntityKind::Classes, day.Eintraege[o].Klasse) + "  " +
                        FormatPeriodMaskText(ctx, day, day.Eintraege[o].Stundenmaske, true));
    if (room && day.Eintraege[entry].Raum) {
        // Where the other entry is an exam, its periods are cut out of the typed mask after the
        // warning. With typed bits 1, 2 and 3 and an exam on bits 1 and 2, only bit 3 stays.
        // Callers must therefore not rely on a mask they read before this call.
        if (const std::size_t o = FindOverlappingRoomAbsence(ctx, day, entry)) {
            ShowWarning("Nichtverf\xFC" "gbarkeit \xFC" "berschneidet sich mit anderem Eintrag:\r\n" +
                        shortName(plan, EntityKind::Rooms, day.Eintraege[o].Raum) + "  " +
                        FormatPeriodMaskText(ctx, day, day.Eintraege[o].Stundenmaske, true));
            // An exam room is reserved for its periods; the typed absence keeps the rest.
            if (day.Eintraege[o].has(EntryFlag::Exam))
                day.Eintraege[entry].Stundenmaske &= ~day.Eintraege[o].Stundenmaske;
        }
    }
}

char letterOf(const SubstContext& ctx, std::uint16_t reason)
{
    // Reason 0 and numbers beyond the list give '\0', which the cell text leaves out, so an entry
    // with an outdated reason number can still be drawn.
    return reason >= 1 && reason <= ctx.Listen.FehlgrundZahl ? ctx.Listen.Fehlgruende[reason].Zeichen : '\0';
}

// The reason whose letter occurs last in the typed text (upper-cased), 0 when none.
std::uint16_t reasonFromText(const SubstContext& ctx, std::string_view text)
{
    // Both sides are upper-cased, so case doesn't matter. What decides between several letters is
    // the place in the reason list, not in the text: with reason 1 as 'K' and reason 2 as 'F',
    // both "FK" and "KF" give 2, as the later hit overwrites the earlier one.
    const std::string up = upper(text);
    std::uint16_t found = 0;
    for (std::uint16_t i = 0; i <= ctx.Listen.FehlgrundZahl; ++i) {
        const char c = UpperCaseGermanChar(ctx.Listen.Fehlgruende[i].Zeichen);
        if (c && up.find(c) != std::string::npos)
            found = i;
    }
    return found;
}

// The index is the class absence mode, which a typed cell stores as mode << 8 in Vertreter: 'g' is
// 1 and becomes 0x100. 'D' and 'd' are different modes, so these letters must be compared with
// their case.
const char kModeLetters[4] = {'0', 'g', 'D', 'd'};

} // namespace

// --- absence grid ---

std::vector<std::size_t> AbsenceRows(SubstContext& ctx, TTagesplan& day)
{
    // Collects day entry indices, not copies. They hold only until entries are inserted, removed
    // or sorted, after which the rows have to be fetched again.
    std::vector<std::size_t> rows;
    for (std::size_t e = 1; e <= day.EintragZahl; ++e)
        if (day.Eintraege[e].isAbsence())
            rows.push_back(e);
    // Keeps one spare row at the end for typing: a blank absence is added only when there is none
    // yet or the last one is in use, so repeated calls don't pile up blanks. Testing for empty
    // first also protects rows.back(). If the insertion fails, the grid simply has no spare row.
    if (rows.empty() || IsAbsenceEntryUsed(day, rows.back())) {
        std::size_t position = rows.empty() ? 1 : rows.back() + 1;
        if (InsertAbsenceEntry(ctx, day, position))
            rows.push_back(position);
    }
    return rows;
}

// The column is chosen by its code letter, and upper and lower case are different columns. An
// invalid entry or an unknown code gives an empty text.
std::string AbsenceCellText(const SubstContext& ctx, const TTagesplan& day, std::size_t entry, char code)
{
    if (!valid(day, entry))
        return {};
    const TVertretungseintrag& e = day.Eintraege[entry];
    const tdaten2* plan = day.Plan;
    const bool whole = e.has(EntryFlag::WholeSchool);
    const std::uint16_t mode = e.classAbsenceMode();
    switch (code) {
    case 'A':
        return whole ? std::string("Alle Klassen") : shortName(plan, EntityKind::Classes, e.Klasse);
    case 'E':
        return whole ? std::string("Alle") : shortName(plan, EntityKind::Teachers, e.Lehrer);
    case 'U':
        return shortName(plan, EntityKind::Rooms, e.Raum);
    case 'S':
        return FormatPeriodList(ctx, day, e.Stundenmaske);
    case 'v':
    case 'b': {
        const std::int32_t date = code == 'v' ? e.VonDatum : e.BisDatum;
        // Dates are shown only in the permanent plan, and a date of 0 counts as not set and stays
        // blank.
        return date != 0 && IsPermanentPlan(ctx, day) ? FormatDottedDate(date) : std::string();
    }
    case 'n':
        return e.has(EntryFlag::Nachtrag) ? "n" : ".";
    case 'i':
        return e.has(EntryFlag::Info) ? "i" : ".";
    case 'd':
        // The flag is stored the other way round from what the cell shows: "d" stands for an entry
        // without NotPrinted.
        return e.has(EntryFlag::NotPrinted) ? "." : "d";
    case 'g':
    case 'G':
    case 'M': {
        std::string out;
        // Three columns share this code: 'M' shows the mode, 'g' the teacher's reason, and 'G'
        // both. With mode 1 and a reason letter 'K' they show "g", "K" and "gK". Mode 0 has no
        // visible letter.
        if (code != 'g' && (whole || e.Klasse) && mode >= 1 && mode <= 3)
            out += kModeLetters[mode];
        if (code != 'M' && e.Lehrer)
            if (const char c = letterOf(ctx, e.Fehlgrund))
                out += c;
        return out;
    }
    case 'F':
        return std::string(e.Feingrund.view());
    case 'T':
        return FormatEntryComment(ctx, day, entry);
    case 'Z':
        return std::string(e.Kommentar2.view());
    default:
        return {};
    }
}

// Returns 0 when the cell may be typed into, otherwise a number for the kind of lock. The first
// test that applies wins, so their order decides which number is reported. CommitAbsenceCell asks
// here as well, which keeps the rules in force whoever calls it.
int AbsenceCellLock(const SubstContext& ctx, const TTagesplan& day, std::size_t entry, char code)
{
    if (!valid(day, entry) || !day.Eintraege[entry].isAbsence())
        return 9;
    const TVertretungseintrag& e = day.Eintraege[entry];
    const bool keyColumn = code == 'A' || code == 'E' || code == 'U';
    // A blank absence names nobody yet, so its comments and marks stay locked until a teacher,
    // class or room is entered. Its key columns and periods remain open.
    if (!e.Klasse && !e.Lehrer && !e.Raum && !e.has(EntryFlag::WholeSchool) &&
        (code == 'T' || code == 'Z' || code == 'd' || code == 'n'))
        return 4;
    if (e.has(EntryFlag::WholeSchool) && keyColumn)
        return 7;
    // In an ordinary day, an absence taken from the permanent plan keeps its key and periods; its
    // comments and marks can still be edited.
    if (!IsPermanentPlan(ctx, day) && e.has(EntryFlag::FromPermanentPlan) && (keyColumn || code == 'S'))
        return 2;
    if (e.has(EntryFlag::Exam))
        return 8;
    // Dates belong to the permanent plan; the fine reason is only picked from its list (the
    // window keeps the cell from being typed into).
    if (((code == 'v' || code == 'b') && !IsPermanentPlan(ctx, day)) || code == 'i')
        return 9;
    // Any code outside this list is locked, so a new column stays read-only until its letter is
    // added here.
    return std::string_view("AEUSndgGMFTZvb").find(code) == std::string_view::npos ? 9 : 0;
}

// Translates bit p of the mask into set member p, lets the planner choose, and translates back. A
// mask of 6 thus opens with members 1 and 2 selected. On cancel the result is false and the
// caller's mask is untouched, because the choice is gathered in a separate variable first.
bool ChooseEntryPeriods(SubstituteAsk& ask, std::uint32_t& mask)
{
    TAuswahlMenge set{};
    for (std::size_t p = 0; p < 32; ++p)
        AssignSetMember(p, set, (mask >> p & 1u) != 0);
    if (!ask.chooseSet(EntityKind::Periods, set))
        return false;
    std::uint32_t chosen = 0;
    for (std::size_t p = 0; p < 32; ++p)
        if (IsSetMember(p, set))
            chosen |= 1u << p;
    mask = chosen;
    return true;
}

// Takes one typed cell into the entry. A locked cell, a failed lookup or a rejected value returns
// early and leaves the entry as it was, with nothing journalled. Cases that break go on to the
// shared journal call at the end, which gets the copy taken before the first change.
void CommitAbsenceCell(SubstContext& ctx, TTagesplan& day, std::size_t entry, char code, std::string_view text,
                       SubstituteAsk* ask)
{
    if (!valid(day, entry) || !day.Plan || AbsenceCellLock(ctx, day, entry, code) != 0)
        return;
    const tdaten2& plan = *day.Plan;
    TVertretungseintrag& e = day.Eintraege[entry];
    const TVertretungseintrag previous = e;
    std::uint16_t found = 0;
    switch (code) {
    case 'A':
        if (!lookUp(plan, EntityKind::Classes, text, found, ask))
            return;
        // In an absence Vertreter holds the class mode, not a teacher. Emptying the class takes
        // out the bit of mode "g", and the other modes' bits stay. Replacing one class by another
        // keeps the mode, since the bit is set only when there was no class before.
        if (found == 0)
            e.Vertreter &= static_cast<std::uint16_t>(~0x100u);
        if (found != e.Klasse) {
            if (e.Klasse == 0)
                e.Vertreter |= 0x100; // a new class absence counts the lessons it frees
            e.Klasse = found;
            e.Flags = (e.Flags & ~EntryFlag::FromPermanentPlan) | EntryFlag::Nachtrag;
            warnOverlaps(ctx, day, entry, false, true, false);
        }
        break;
    case 'E':
        if (!lookUp(plan, EntityKind::Teachers, text, found, ask))
            return;
        if (found != e.Lehrer) {
            e.Lehrer = found;
            e.Flags = (e.Flags & ~EntryFlag::FromPermanentPlan) | EntryFlag::Nachtrag;
            warnOverlaps(ctx, day, entry, true, false, false);
        }
        // A reason belongs to a teacher, so it goes when the teacher is removed.
        if (e.Lehrer == 0)
            e.Fehlgrund = 0;
        break;
    case 'U':
        if (!lookUp(plan, EntityKind::Rooms, text, found, ask))
            return;
        if (found != e.Raum) {
            e.Raum = found;
            e.Flags = (e.Flags & ~EntryFlag::FromPermanentPlan) | EntryFlag::Nachtrag;
        }
        // Runs even when the room is unchanged, so confirming the cell again repeats the warning
        // and cuts out exam periods again.
        warnOverlaps(ctx, day, entry, false, false, true);
        break;
    case 'S': {
        std::uint32_t mask = 0;
        if (!ParsePeriodMaskText(plan, text, mask)) {
            // Text that can't be read as a period list opens the choice with the entry's present
            // periods selected. Without someone to ask, it is refused with a warning.
            mask = e.Stundenmaske;
            if (!ask || !ask->canChoose()) {
                ShowWarning("Die Stunden \"" + std::string(text) + "\" sind keine g\xFCltige Stundenliste.");
                return;
            }
            if (!ChooseEntryPeriods(*ask, mask))
                return;
        }
        if (mask != e.Stundenmaske) {
            e.Stundenmaske = mask;
            e.Flags = (e.Flags & ~EntryFlag::FromPermanentPlan) | EntryFlag::Nachtrag;
            warnOverlaps(ctx, day, entry, true, false, false);
        }
        // Class and room are checked even for an unchanged mask, the teacher only after a change.
        // The room check may still take exam periods out of the mask just stored.
        warnOverlaps(ctx, day, entry, false, true, true);
        break;
    }
    case 'v':
    case 'b': {
        const std::int32_t t = ParseDateText(ctx, text);
        if (t <= 0) {
            ShowWarning("Ung\xFCltiges Datum");
            return;
        }
        // A permanent absence stays inside the validity of its timetable.
        const tstundenplaninfo* info = ctx.timetable(day.PlanIndex);
        const std::int32_t from = info ? info->Von : 0;
        const std::int32_t to = info ? info->Bis : kOpenEnd;
        if (code == 'v') {
            // A first day after the last one pulls the last day along: with 10 to 20 stored,
            // typing 25 gives 25 to 25. If the timetable ends at 22, the clamping below turns that
            // into 22 to 22.
            if (t > e.BisDatum)
                e.BisDatum = t;
            e.VonDatum = t;
        } else {
            if (t < e.VonDatum)
                return; // a last day before the first is not taken
            e.BisDatum = t;
        }
        // The first day is clamped before the last because it is the lower bound for the second
        // clamp. std::clamp needs a lower bound no greater than the upper, hence the std::max; for
        // the first clamp the timetable's own Von must not lie after its Bis.
        e.VonDatum = std::clamp(e.VonDatum, from, to);
        e.BisDatum = std::clamp(e.BisDatum, e.VonDatum, std::max(e.VonDatum, to));
        break;
    }
    case 'd':
        // Only "d" or "D" switches printing on. Anything else, an empty cell included, marks the
        // entry as not printed.
        if (text == "d" || text == "D")
            e.Flags &= ~EntryFlag::NotPrinted;
        else
            e.Flags |= EntryFlag::NotPrinted;
        break;
    case 'n':
        if (text == "n" || text == "N")
            e.Flags |= EntryFlag::Nachtrag;
        else
            e.Flags &= ~EntryFlag::Nachtrag;
        break;
    case 'g':
    case 'G':
    case 'M': {
        std::string_view rest = text;
        if (code != 'g' && (e.Klasse || e.has(EntryFlag::WholeSchool))) {
            std::uint16_t mode = 0;
            // The first character alone decides the mode, and one that is no mode letter, or an
            // empty text, gives mode 0.
            for (std::uint16_t m = 0; m < 4; ++m)
                if (!text.empty() && text.front() == kModeLetters[m])
                    mode = m;
            if (static_cast<std::uint16_t>(mode << 8) != e.Vertreter) {
                e.Vertreter = static_cast<std::uint16_t>(mode << 8);
                e.Flags |= EntryFlag::Nachtrag;
            }
            // With a class, the first character has been used up as the mode: "gK" stores 0x100
            // and leaves "K" for the reason search.
            if (e.Klasse && !rest.empty())
                rest.remove_prefix(1);
        }
        if (code != 'M' && e.Lehrer) {
            // A text without a known reason letter gives 0, so clearing the cell also clears the
            // reason.
            const std::uint16_t reason = reasonFromText(ctx, rest);
            if (reason != e.Fehlgrund) {
                e.Fehlgrund = reason;
                e.Flags |= EntryFlag::Nachtrag;
            }
        }
        break;
    }
    case 'T':
        if (text != e.Kommentar.view()) {
            // The absence grid keeps every typed text; its kind is recognised afterwards.
            e.Kommentar = text.substr(0, 60);
            e.Flags |= EntryFlag::Nachtrag;
            StoreComment(ctx, day, entry, text, 'T');
        }
        break;
    case 'Z':
        StoreComment(ctx, day, entry, text, 'Z');
        // StoreComment has already journalled this change, so the shared journal call is skipped.
        return;
    default:
        return;
    }
    journal(ctx, day, previous, entry);
}

bool MakeWholeSchoolAbsence(SubstContext& ctx, TTagesplan& day, std::size_t entry)
{
    if (!valid(day, entry) || !day.Eintraege[entry].isAbsence())
        return false;
    TVertretungseintrag& e = day.Eintraege[entry];
    // Only an entry that names nobody can be turned into a whole-school absence, so a teacher,
    // class or room already entered is never overwritten.
    if (e.Lehrer || e.Klasse || e.Raum || e.has(EntryFlag::WholeSchool))
        return false;
    e.Flags |= EntryFlag::WholeSchool | EntryFlag::Absence | EntryFlag::Nachtrag;
    day.Geaendert = 1;
    if (ctx.Journal) {
        ctx.Journal->JournalAddedOrRemovedEntry(day, e, 2);
        ctx.Journal->CloseUndoGroup();
    }
    return true;
}

std::size_t InsertBlankAbsence(SubstContext& ctx, TTagesplan& day, std::size_t before)
{
    // Entries count from 1, so a request for position 0 becomes 1. The return value 0 is then free
    // to mean that nothing was inserted.
    std::size_t position = std::max<std::size_t>(before, 1);
    return InsertAbsenceEntry(ctx, day, position) ? position : 0;
}

void TakeOverAbsences(SubstContext& ctx, TTagesplan& day)
{
    // Blank rows go first, so the grid's spare row doesn't take part in generating entries. Then
    // one of three ways is taken: the permanent plan generates its own entries, a day whose
    // timetable has a permanent plan gets that applied, and any other day is refreshed from its
    // absences alone.
    TidyDay(ctx, day);
    std::string message;
    if (IsPermanentPlan(ctx, day)) {
        GenerateAbsenceEntries(ctx, day);
    } else if (tstundenplaninfo* t = ctx.timetable(day.PlanIndex); t && t->Dauerplan) {
        ApplyPermanentPlanToDay(ctx, *t->Dauerplan, day, message);
    } else {
        RefreshDayFromAbsences(ctx, day, message);
    }
    // An absence's comment kind follows its text again, as the comment may have been edited.
    SyncAbsenceKindsWithComments(day);
    // Absences decide which lessons fall away: a class away in mode "g" leaves its teachers a
    // minus hour, a class back again takes it away; the records and counters follow at once.
    RebuildDayExtraWork(ctx, day, true);
}

} // namespace korva
