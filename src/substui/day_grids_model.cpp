#include "substui/day_grids_model.h"
#include "substui/day_grid_commands.h"

#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/supervision_duties.h"
#include "plandata/basic_helpers.h"
#include "plandata/message_boxes.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/tdaten2.h"
#include "plandata/week_grid.h"
#include "substdata/absence_processing.h"
#include "substdata/day_numbers.h"
#include "substdata/day_records.h"
#include "substdata/entry_maintenance.h"
#include "substdata/entry_tests.h"
#include "substdata/extra_work.h"
#include "substdata/grid_columns.h"
#include "substdata/day_lessons.h"
#include "substdata/option_lists.h"
#include "substdata/presence_tests.h"
#include "substdata/relocation_chains.h"
#include "substdata/slot_status.h"
#include "substdata/substitute_assignment.h"
#include "substdata/subst_context.h"
#include "substdata/timetables.h"
#include "substdata/undo_journal.h"

#include <algorithm>
#include <optional>

namespace korva {

namespace {

using F = std::uint32_t;

bool valid(const TTagesplan& day, std::size_t entry) { return entry >= 1 && entry <= day.EintragZahl; }

void journal(SubstContext& ctx, TTagesplan& day, const TVertretungseintrag& previous, std::size_t entry)
{
    if (ctx.Journal && valid(day, entry) && !(previous == day.Eintraege[entry])) {
        ctx.Journal->JournalChangedEntry(day, previous, entry, false);
        ctx.Journal->CloseUndoGroup();
    }
    if (valid(day, entry) && !(previous == day.Eintraege[entry]))
        day.Geaendert = 1;
}

std::string shortName(const tdaten2* plan, TKLRArt kind, std::size_t index)
{
    return plan && index ? GetEntityShortName(*plan, kind, index) : std::string();
}

std::string teacherName(const tdaten2* plan, std::size_t teacher)
{
    return plan && teacher ? GetEntityShortName(*plan, EntityKind::Teachers, teacher, true) : std::string();
}

std::string upper(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = UpperCaseGermanChar(c);
    return out;
}

const char* kindWord(TKLRArt kind)
{
    return kind == EntityKind::Classes ? "Klasse" : kind == EntityKind::Teachers ? "Lehrkraft" : "Raum";
}

// A typed name that names nothing: the planner picks from the selection window; without one the
// name is refused with a warning, since the entry must never hold a guess.
bool chooseInstead(TKLRArt kind, std::string_view text, std::uint16_t& found, SubstituteAsk* ask,
                   TKLRArt windowKind = 0)
{
    found = 0;
    if (ask && ask->canChoose()) {
        std::uint16_t chosen = 0;
        if (ask->chooseOne(windowKind ? windowKind : kind, chosen) && chosen) {
            found = chosen;
            return true;
        }
        return false;
    }
    const char* word = kind == EntityKind::Subjects ? "Fach" : kind == EntityKind::Periods ? "Stunde" : kindWord(kind);
    ShowWarning(std::string(word) + " \"" + std::string(text) + "\" gibt es im Stundenplan nicht.");
    return false;
}

// Looks a typed short name up; false when it names nothing and nothing was chosen instead.
bool lookUp(const tdaten2& plan, TKLRArt kind, std::string_view text, std::uint16_t& found,
            SubstituteAsk* ask = nullptr)
{
    found = 0;
    if (text.empty())
        return true;
    found = FindEntityByShortName(plan, kind, text);
    return found || chooseInstead(kind, text, found, ask);
}

std::string periodName(const tdaten2& plan, std::size_t slot)
{
    std::string label = FormatSlotLabel(plan, slot);
    const std::size_t blank = label.find(' ');
    return blank == std::string::npos ? label : label.substr(blank + 1);
}

void warnOverlaps(const SubstContext& ctx, TTagesplan& day, std::size_t entry, bool teacher, bool klasse, bool room)
{
    const tdaten2* plan = day.Plan;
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
    return reason >= 1 && reason <= ctx.Listen.FehlgrundZahl ? ctx.Listen.Fehlgruende[reason].Zeichen : '\0';
}

// The reason whose letter occurs last in the typed text (upper-cased), 0 when none.
std::uint16_t reasonFromText(const SubstContext& ctx, std::string_view text)
{
    const std::string up = upper(text);
    std::uint16_t found = 0;
    for (std::uint16_t i = 0; i <= ctx.Listen.FehlgrundZahl; ++i) {
        const char c = UpperCaseGermanChar(ctx.Listen.Fehlgruende[i].Zeichen);
        if (c && up.find(c) != std::string::npos)
            found = i;
    }
    return found;
}

const char kModeLetters[4] = {'0', 'g', 'D', 'd'};

} // namespace

// --- navigation ---

DayTarget FindTargetDay(const SubstContext& ctx, const tdaten2& plan, DayStep step, std::int32_t current,
                        std::int32_t startDate, std::int32_t given)
{
    DayTarget target{current, {}};
    std::int32_t d = current;
    switch (step) {
    case DayStep::Next:
        do
            NextTimetableWeekday(ctx, plan, d);
        while (d <= ctx.Schuljahr.bis && !IsSchoolDay(ctx, d));
        if (d > ctx.Schuljahr.bis)
            target.message = "Ende des Schuljahrs erreicht";
        else
            target.date = d;
        break;
    case DayStep::Previous:
        do
            PreviousTimetableWeekday(ctx, plan, d);
        while (d >= ctx.Schuljahr.von && !IsSchoolDay(ctx, d));
        if (d < ctx.Schuljahr.von)
            target.message = "Beginn des Schuljahrs erreicht";
        else
            target.date = d;
        break;
    case DayStep::Given:
        d = given;
        // A day that is no timetable weekday moves on to the next one.
        PreviousTimetableWeekday(ctx, plan, d);
        NextTimetableWeekday(ctx, plan, d);
        if (given < ctx.Schuljahr.von || given > ctx.Schuljahr.bis) {
            // Outside the school year the calendar knows no holidays, and the day could not be
            // opened: the planner is told which days he can open, and the day shown stays.
            target.message = "Dies ist kein Schultag im laufenden Schuljahr.\r\nDer " + FormatLongDate(given) +
                             " liegt au\xDF" "erhalb des Schuljahrs vom " + FormatLongDate(ctx.Schuljahr.von) +
                             " bis zum " + FormatLongDate(ctx.Schuljahr.bis) + "; es bleibt beim " +
                             FormatLongDate(current) + ".";
        } else if (!IsSchoolDay(ctx, d))
            target.message = "Dies ist kein Schultag im laufenden Schuljahr.";
        else
            target.date = d;
        break;
    case DayStep::Today:
        d = startDate;
        PreviousTimetableWeekday(ctx, plan, d);
        NextSchoolDay(ctx, plan, d);
        target.date = d;
        break;
    }
    return target;
}

void TidyDay(SubstContext& ctx, TTagesplan& day)
{
    // A blank entry is never written, so taking it away leaves the day's file as it is: a day
    // only looked at (its grids' spare rows) stays unchanged.
    for (std::size_t i = 1; i <= day.EintragZahl;) {
        const bool used = day.Eintraege[i].isAbsence() ? IsAbsenceEntryUsed(day, i) : IsSubstitutionEntryUsed(day, i);
        if (used)
            ++i;
        else
            DeleteDayEntry(ctx, day, i);
    }
    for (std::size_t k = day.MehrarbeitZahl; k >= 1; --k)
        if (day.Mehrarbeit[k].Flags < 16)
            RemoveExtraWorkRecord(ctx, day, k);
}

// --- absence grid ---

std::vector<std::size_t> AbsenceRows(SubstContext& ctx, TTagesplan& day)
{
    std::vector<std::size_t> rows;
    for (std::size_t e = 1; e <= day.EintragZahl; ++e)
        if (day.Eintraege[e].isAbsence())
            rows.push_back(e);
    if (rows.empty() || IsAbsenceEntryUsed(day, rows.back())) {
        std::size_t position = rows.empty() ? 1 : rows.back() + 1;
        if (InsertAbsenceEntry(ctx, day, position))
            rows.push_back(position);
    }
    return rows;
}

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
        return date != 0 && IsPermanentPlan(ctx, day) ? FormatDottedDate(date) : std::string();
    }
    case 'n':
        return e.has(EntryFlag::Nachtrag) ? "n" : ".";
    case 'i':
        return e.has(EntryFlag::Info) ? "i" : ".";
    case 'd':
        return e.has(EntryFlag::NotPrinted) ? "." : "d";
    case 'g':
    case 'G':
    case 'M': {
        std::string out;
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

int AbsenceCellLock(const SubstContext& ctx, const TTagesplan& day, std::size_t entry, char code)
{
    if (!valid(day, entry) || !day.Eintraege[entry].isAbsence())
        return 9;
    const TVertretungseintrag& e = day.Eintraege[entry];
    const bool keyColumn = code == 'A' || code == 'E' || code == 'U';
    if (!e.Klasse && !e.Lehrer && !e.Raum && !e.has(EntryFlag::WholeSchool) &&
        (code == 'T' || code == 'Z' || code == 'd' || code == 'n'))
        return 4;
    if (e.has(EntryFlag::WholeSchool) && keyColumn)
        return 7;
    if (!IsPermanentPlan(ctx, day) && e.has(EntryFlag::FromPermanentPlan) && (keyColumn || code == 'S'))
        return 2;
    if (e.has(EntryFlag::Exam))
        return 8;
    // Dates belong to the permanent plan; the fine reason is only picked from its list (the
    // window keeps the cell from being typed into).
    if (((code == 'v' || code == 'b') && !IsPermanentPlan(ctx, day)) || code == 'i')
        return 9;
    return std::string_view("AEUSndgGMFTZvb").find(code) == std::string_view::npos ? 9 : 0;
}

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
        warnOverlaps(ctx, day, entry, false, false, true);
        break;
    case 'S': {
        std::uint32_t mask = 0;
        if (!ParsePeriodMaskText(plan, text, mask)) {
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
            if (t > e.BisDatum)
                e.BisDatum = t;
            e.VonDatum = t;
        } else {
            if (t < e.VonDatum)
                return; // a last day before the first is not taken
            e.BisDatum = t;
        }
        e.VonDatum = std::clamp(e.VonDatum, from, to);
        e.BisDatum = std::clamp(e.BisDatum, e.VonDatum, std::max(e.VonDatum, to));
        break;
    }
    case 'd':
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
            for (std::uint16_t m = 0; m < 4; ++m)
                if (!text.empty() && text.front() == kModeLetters[m])
                    mode = m;
            if (static_cast<std::uint16_t>(mode << 8) != e.Vertreter) {
                e.Vertreter = static_cast<std::uint16_t>(mode << 8);
                e.Flags |= EntryFlag::Nachtrag;
            }
            if (e.Klasse && !rest.empty())
                rest.remove_prefix(1);
        }
        if (code != 'M' && e.Lehrer) {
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
    std::size_t position = std::max<std::size_t>(before, 1);
    return InsertAbsenceEntry(ctx, day, position) ? position : 0;
}

void TakeOverAbsences(SubstContext& ctx, TTagesplan& day)
{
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

// --- substitution grid ---

std::size_t CountAbsenceRows(const TTagesplan& day)
{
    std::size_t n = 0;
    while (n < day.EintragZahl && day.Eintraege[n + 1].isAbsence())
        ++n;
    return n;
}

std::vector<std::size_t> SubstitutionRows(SubstContext& ctx, TTagesplan& day)
{
    std::vector<std::size_t> rows;
    for (std::size_t e = CountAbsenceRows(day) + 1; e <= day.EintragZahl; ++e)
        if (!day.Eintraege[e].isAbsence())
            rows.push_back(e);
    if ((day.EintragZahl == 0 || IsSubstitutionEntryUsed(day, day.EintragZahl) ||
         day.Eintraege[day.EintragZahl].isAbsence()) &&
        InsertDayEntry(ctx, day, day.EintragZahl + 1u))
        rows.push_back(day.EintragZahl);
    return rows;
}

std::string SubstitutionCellText(const SubstContext& ctx, const TTagesplan& day, std::size_t entry, char code)
{
    if (!valid(day, entry) || !day.Plan)
        return {};
    const TVertretungseintrag& e = day.Eintraege[entry];
    const tdaten2& plan = *day.Plan;
    const bool supervision = e.has(EntryFlag::Supervision);
    switch (code) {
    case 's':
        return e.Slot ? periodName(plan, e.Slot) : std::string();
    case 't':
        return e.Slot ? FormatSlotLabel(plan, e.Slot) : std::string();
    case 'K':
    case 'k': {
        if (supervision)
            return {};
        std::string text = FormatEntryLessonText(ctx, day, entry, code == 'k');
        return text.empty() ? shortName(&plan, EntityKind::Classes, e.Klasse) : text;
    }
    case 'L':
        return shortName(&plan, EntityKind::Teachers, e.Lehrer);
    case 'R':
        return shortName(&plan, EntityKind::Rooms, e.Raum);
    case 'X': {
        if (e.has(EntryFlag::Exam))
            return e.Stundenmaske >= 1 ? std::to_string(e.Stundenmaske) + ". Pr\xFC" "fungsaufsicht"
                                       : std::string("Pr\xFC" "fungsaufsicht");
        if (supervision)
            return "Aufsicht";
        const F k = e.kind();
        const bool plain = k == 0 || k == 1 || k == 5 || k == 6 || k == 7 || k == 9 || k == 11 || k == 13;
        return e.Slot && e.Lehrer && plain ? std::string("vertreten durch") : std::string();
    }
    case 'l':
        return shortName(&plan, EntityKind::Teachers, e.Vertreter);
    case 'r':
        return shortName(&plan, EntityKind::Rooms, e.Vertretungsraum);
    case 'f':
        return shortName(&plan, EntityKind::Subjects, e.Fach);
    case 'm':
        return e.has(EntryFlag::ExtraWork) ? "M" : "";
    case 'T':
        return FormatEntryComment(ctx, day, entry);
    case 'Z':
        return std::string(e.Kommentar2.view());
    case 'n':
        return e.has(EntryFlag::Nachtrag) ? "n" : ".";
    case 'i':
        return e.has(EntryFlag::Info) ? "i" : ".";
    case 'd':
        return e.has(EntryFlag::NotPrinted) ? "." : "d";
    case 'g':
        return e.Fehlgrund >= 1 && e.Fehlgrund <= ctx.Listen.FehlgrundZahl
                   ? std::string(1, ctx.Listen.Fehlgruende[e.Fehlgrund].Zeichen)
                   : std::string();
    case 'u':
        return e.Kategorie >= 1 && e.Kategorie <= 3 ? std::string(1, Vertretungskategorien[e.Kategorie].Zeichen)
                                                    : std::string();
    case 'a':
        return e.Art >= 1 && e.Art <= 7 ? std::string(1, Vertretungsarten[e.Art].Zeichen) : std::string();
    case 'F':
        return std::string(e.Feingrund.view());
    case 'v':
    case 'b': {
        const std::int32_t date = code == 'v' ? e.VonDatum : e.BisDatum;
        return date != 0 && IsPermanentPlan(ctx, day) ? FormatDottedDate(date) : std::string();
    }
    default:
        return {};
    }
}

int SubstitutionCellLock(const SubstContext& ctx, const TTagesplan& day, std::size_t entry, char code)
{
    if (!valid(day, entry))
        return 9;
    const TVertretungseintrag& e = day.Eintraege[entry];
    auto in = [code](std::string_view codes) { return codes.find(code) != std::string_view::npos; };
    if (e.has(EntryFlag::Exam) && in("KLRXfkmrst"))
        return 8;
    if (code == 'X' && !e.has(EntryFlag::Supervision))
        return 9;
    if ((e.has(EntryFlag::TeacherAbsent) || e.has(EntryFlag::RoomAbsent)) && in("KLRXbkstv"))
        return 1;
    if (e.has(EntryFlag::FromPermanentPlan) && in("KLRXkst"))
        return 2;
    if (e.VerlegtNach && in("KLRXkst"))
        return 3;
    if (!IsSubstitutionEntryUsed(day, entry) && in("flmr"))
        return 4;
    if (e.has(EntryFlag::Supervision) && in("KLRTXbfkmrstv"))
        return 5;
    if (e.has(EntryFlag::SpecialHour) && in("KLRXbfkmstv"))
        return 5;
    if (e.Vertreter == 0 && code == 'm')
        return 6;
    if (in("vb") && !IsPermanentPlan(ctx, day))
        return 9;
    if (code == 's' && IsPermanentPlan(ctx, day))
        return 9;
    if (code == 't' && !IsPermanentPlan(ctx, day))
        return 9;
    // The fine reason is chosen from its list; a typed text there is ignored.
    return in("KkLRstflrTZnidguamvbF") ? 0 : 9;
}

void PutInSubstitute(SubstContext& ctx, TTagesplan& day, std::size_t entry, std::size_t teacher)
{
    if (!valid(day, entry))
        return;
    const TVertretungseintrag previous = day.Eintraege[entry];
    BookEntryExtraWork(ctx, day, entry, false, true);
    TVertretungseintrag& e = day.Eintraege[entry];
    e.Vertreter = static_cast<std::uint16_t>(teacher);
    e.Flags |= EntryFlag::Nachtrag;
    e.Flags &= ~EntryFlag::SubstituteFromPermanent;
    if (teacher && teacher != e.Lehrer && !(e.Flags & (EntryFlag::Absence | EntryFlag::Exam))) {
        const F k = e.kind();
        const char letter = k <= kMaxKommentare ? ctx.Listen.KommentarTabelle[k].Artzeichen : '0';
        if (k == 0 || letter == 'm' || letter == '0') {
            e.Flags |= EntryFlag::ExtraWork;
            SetEntrySubstitutionType(day, entry, 'm', false);
        }
    } else {
        e.Flags &= ~EntryFlag::ExtraWork;
    }
    BookEntryExtraWork(ctx, day, entry, true, true);
    DeriveSubstituteCategory(ctx, day, entry, false);
    journal(ctx, day, previous, entry);
}

namespace {

// The teacher and room of a class's lesson in a slot (0 when the class has none there).
std::uint16_t teacherOfClassLesson(const SubstContext& ctx, const TTagesplan& day, std::size_t klasse, std::size_t slot)
{
    const int unit = slot && klasse ? FindClassLessonInSlot(ctx, day, klasse, slot) : 0;
    const TEinheit* u = unit > 0 && day.Plan ? day.Plan->unit(static_cast<std::size_t>(unit)) : nullptr;
    return u ? u->Lehrer : 0;
}

std::uint16_t classOfTeacherLesson(const SubstContext& ctx, const TTagesplan& day, std::size_t teacher, std::size_t slot)
{
    const int unit = slot && teacher ? FindTeacherLessonInSlot(ctx, day, teacher, slot) : 0;
    const TEinheit* u = unit > 0 && day.Plan ? day.Plan->unit(static_cast<std::size_t>(unit)) : nullptr;
    return u ? u->Klasse : 0;
}

std::uint16_t roomOfTeacher(const TTagesplan& day, std::size_t teacher, std::size_t slot)
{
    if (!day.Plan || !teacher || !slot || slot > kMaxSlots)
        return 0;
    const int room = GetTeacherRoom(*day.Plan, teacher, slot, 1);
    return room > 0 ? static_cast<std::uint16_t>(room) : 0;
}

struct KeyValues {
    std::uint16_t slot = 0;
    std::uint16_t klasse = 0;
    std::uint16_t teacher = 0;
    std::uint16_t room = 0;
};

enum class KeySetter { Slot, Teacher, Class, Room };

// Puts new key values (slot, class, absent teacher, room) into a typed entry. The old
// substitute, substitute room and relocation belonged to the old lesson, so they go first;
// a change that would make the entry a second copy of another substitution is refused.
bool applyKeyValues(SubstContext& ctx, TTagesplan& day, std::size_t& entry, const KeyValues& next, KeySetter setter,
                    bool nonZero)
{
    if (IsDuplicateSubstitution(ctx, day, entry, next.slot, true, day.Eintraege[entry].Flags, next.room, next.klasse,
                                next.teacher))
        return false;
    if (setter != KeySetter::Room || nonZero)
        DissolveRelocation(ctx, day, entry, true);
    RemoveSubstituteRoom(ctx, day, entry, true);
    if (entry && (setter != KeySetter::Room || nonZero))
        RemoveSubstituteTeacher(ctx, day, entry, true);
    if (entry && setter == KeySetter::Teacher)
        RemoveCancelledLessonRecord(ctx, day, entry);
    if (!entry)
        return false;
    const TVertretungseintrag previous = day.Eintraege[entry];
    TVertretungseintrag& e = day.Eintraege[entry];
    e.Slot = next.slot;
    e.Klasse = next.klasse;
    e.Lehrer = next.teacher;
    e.Raum = next.room;
    e.Flags = (e.Flags & ~EntryFlag::FromPermanentPlan) | EntryFlag::Nachtrag;
    if (setter == KeySetter::Room && nonZero && e.Slot && e.Lehrer) {
        e.Vertreter = e.Lehrer;
        if (e.kind() == 0) {
            e.Flags |= 11u;
            e.Kommentar = "Raum\xE4nderung";
        }
    }
    if (setter == KeySetter::Teacher)
        BookTeacherMinusHour(ctx, day, entry);
    if (setter != KeySetter::Room && e.Raum && GetRoomStatusForEntry(ctx, day, e.Raum, entry) < 2)
        e.Vertretungsraum = e.Raum;
    e.Einheit = static_cast<std::uint16_t>(FindEntryLessonUnit(ctx, day, entry));
    if (CanLessonBeCancelled(ctx, day, entry))
        e.Flags |= EntryFlag::NoClassAbsence;
    journal(ctx, day, previous, entry);
    day.Geaendert = 1;
    return true;
}

// A period typed by its name or number.
std::uint16_t periodFromText(const tdaten2& plan, std::string_view text)
{
    if (const std::uint16_t p = FindEntityByShortName(plan, EntityKind::Periods, text))
        return p;
    int number = 0;
    for (char c : text) {
        if (c < '0' || c > '9' || number > 1000)
            return 0;
        number = number * 10 + (c - '0');
    }
    return number >= 1 && number <= plan.StundenProTag && number <= static_cast<int>(kMaxStunden)
               ? static_cast<std::uint16_t>(number)
               : 0;
}

} // namespace

bool SetEntrySlot(SubstContext& ctx, TTagesplan& day, std::size_t& entry, std::uint16_t value)
{
    if (!valid(day, entry) || !day.Plan)
        return false;
    const tdaten2& plan = *day.Plan;
    std::uint16_t slot = value;
    if (!IsPermanentPlan(ctx, day)) {
        const std::size_t w = day.Wochentag;
        slot = w >= 1 && w <= plan.TageZahl && w <= kMaxTage && value <= kMaxStunden ? plan.SlotNummer[w][value] : 0;
    }
    const TVertretungseintrag& e = day.Eintraege[entry];
    if (slot == e.Slot)
        return true;
    KeyValues next{slot, e.Klasse, e.Lehrer, 0};
    if (next.teacher == 0)
        next.teacher = teacherOfClassLesson(ctx, day, next.klasse, slot);
    else if (slot)
        next.klasse = classOfTeacherLesson(ctx, day, next.teacher, slot);
    if (next.teacher && slot && FindTeacherLessonInSlot(ctx, day, next.teacher, slot) != 0)
        next.room = roomOfTeacher(day, next.teacher, slot);
    return applyKeyValues(ctx, day, entry, next, KeySetter::Slot, value != 0);
}

bool SetEntryAbsentTeacher(SubstContext& ctx, TTagesplan& day, std::size_t& entry, std::uint16_t value)
{
    if (!valid(day, entry) || !day.Plan)
        return false;
    const TVertretungseintrag& e = day.Eintraege[entry];
    if (value == e.Lehrer)
        return true;
    KeyValues next{e.Slot, e.Klasse, value, 0};
    if (e.Slot && value) {
        next.klasse = classOfTeacherLesson(ctx, day, value, e.Slot);
        if (FindTeacherLessonInSlot(ctx, day, value, e.Slot) != 0)
            next.room = roomOfTeacher(day, value, e.Slot);
    }
    return applyKeyValues(ctx, day, entry, next, KeySetter::Teacher, value != 0);
}

bool SetEntryClass(SubstContext& ctx, TTagesplan& day, std::size_t& entry, std::uint16_t value)
{
    if (!valid(day, entry) || !day.Plan)
        return false;
    const TVertretungseintrag& e = day.Eintraege[entry];
    if (value == e.Klasse)
        return true;
    KeyValues next{e.Slot, value, e.Lehrer, 0};
    if (e.Slot && value) {
        next.teacher = teacherOfClassLesson(ctx, day, value, e.Slot);
        next.room = roomOfTeacher(day, next.teacher, e.Slot);
    }
    return applyKeyValues(ctx, day, entry, next, KeySetter::Class, value != 0);
}

bool SetEntryRoom(SubstContext& ctx, TTagesplan& day, std::size_t& entry, std::uint16_t value)
{
    if (!valid(day, entry) || !day.Plan)
        return false;
    const TVertretungseintrag& e = day.Eintraege[entry];
    if (value == e.Raum)
        return true;
    KeyValues next{e.Slot, e.Klasse, e.Lehrer, value};
    if (e.Slot && value && e.Slot <= kMaxSlots) {
        const int occupant = GetRoomOccupant(*day.Plan, value, e.Slot, 1);
        if (occupant > 0) {
            next.teacher = static_cast<std::uint16_t>(occupant);
            next.klasse = classOfTeacherLesson(ctx, day, next.teacher, e.Slot);
        }
    }
    return applyKeyValues(ctx, day, entry, next, KeySetter::Room, value != 0);
}

namespace {

// A typed class, absent teacher, room or period. A text that names nothing leaves the entry as
// it was; a class cell that still shows the lesson's own text keeps its class.
void commitKeyCell(SubstContext& ctx, TTagesplan& day, std::size_t entry, char code, std::string_view text,
                   SubstituteAsk& ask)
{
    const tdaten2& plan = *day.Plan;
    if (day.Eintraege[entry].Flags & (EntryFlag::Supervision | EntryFlag::Absence | EntryFlag::TeacherAbsent))
        return;
    std::uint16_t found = 0;
    switch (code) {
    case 'K':
    case 'k': {
        found = text.empty() ? 0 : FindEntityByShortName(plan, EntityKind::Classes, text);
        if (!found && code == 'k' && text.find('(') != std::string_view::npos) {
            std::string_view before = text.substr(0, text.find('('));
            while (!before.empty() && before.back() == ' ')
                before.remove_suffix(1);
            found = FindEntityByShortName(plan, EntityKind::Classes, before);
        }
        if (!found && !text.empty()) {
            if (text == FormatEntryLessonText(ctx, day, entry, code == 'k'))
                return;
            if (!chooseInstead(EntityKind::Classes, text, found, &ask))
                return;
        }
        if (!SetEntryClass(ctx, day, entry, found))
            ShowWarning("Klasse schon vorhanden");
        return;
    }
    case 'L':
        if (lookUp(plan, EntityKind::Teachers, text, found, &ask) && !SetEntryAbsentTeacher(ctx, day, entry, found))
            ShowWarning("Lehrkraft schon vorhanden");
        return;
    case 'R':
        if (lookUp(plan, EntityKind::Rooms, text, found, &ask) && !SetEntryRoom(ctx, day, entry, found))
            ShowWarning("Raum schon vorhanden");
        return;
    case 's':
    case 't': {
        const bool permanent = IsPermanentPlan(ctx, day);
        if ((code == 't') != permanent)
            return;
        if (!text.empty()) {
            found = permanent ? FindEntityByShortName(plan, EntityKind::Slots, text) : periodFromText(plan, text);
            if (!found && !chooseInstead(EntityKind::Periods, text, found, &ask,
                                         permanent ? EntityKind::SlotsChronological : EntityKind::Periods))
                return;
        }
        if (!SetEntrySlot(ctx, day, entry, found))
            ShowWarning("Stunde schon vorhanden");
        return;
    }
    default:
        return;
    }
}

} // namespace

void CommitSubstitutionCell(SubstContext& ctx, TTagesplan& day, std::size_t entry, char code, std::string_view text,
                            SubstituteAsk& ask)
{
    if (!valid(day, entry) || !day.Plan || SubstitutionCellLock(ctx, day, entry, code) != 0)
        return;
    const tdaten2& plan = *day.Plan;
    TVertretungseintrag& e = day.Eintraege[entry];
    const TVertretungseintrag previous = e;
    std::uint16_t found = 0;
    switch (code) {
    case 'l': {
        if (!lookUp(plan, EntityKind::Teachers, text, found, &ask) || found == e.Vertreter)
            return;
        if (found == 0) {
            std::size_t index = entry;
            RemoveSubstituteTeacher(ctx, day, index, true);
            if (ctx.Journal)
                ctx.Journal->CloseUndoGroup();
            day.Geaendert = 1;
            return;
        }
        if (!IsTeacherAllowedForEntryClass(day, entry, found) &&
            !ConfirmYesNo("Lehrkraft " + teacherName(&plan, found) + " unterrichtet nicht an der betreffenden Schule." +
                          "\r\n" + "Dennoch einsetzen?"))
            return;
        std::size_t other = 0;
        if (TeacherStateForEntry(ctx, day, entry, found, other) == 0) {
            PutInSubstitute(ctx, day, entry, found);
        } else {
            if (!ResolveTeacherConflict(ctx, day, entry, found, ask))
                return;
        }
        // Whoever has nothing before, or was away the day before, may need telling.
        if (valid(day, entry) && day.Eintraege[entry].Vertreter == found && day.Eintraege[entry].Slot) {
            const TVertretungseintrag& now = day.Eintraege[entry];
            const bool noneBefore = HasNoLessonBeforeSlot(ctx, day, found, now.Slot, now.VonDatum, now.BisDatum);
            const bool awayBefore = GetTeacherPreviousDayStatus(ctx, day, entry, found) > 2;
            const char* text = noneBefore && awayBefore
                                   ? "ist am Vortag abwesend und hat vor der Vertretung keinen Unterricht."
                               : noneBefore ? "hat vor der Vertretung keinen Unterricht."
                                            : "ist am Vortag abwesend.";
            if (ctx.Optionen.MitWarnungen && (noneBefore || awayBefore))
                ShowWarning(teacherName(&plan, found) + "\r\n" + text + "\r\n" + "Gegebenenfalls benachrichtigen !!");
        }
        return;
    }
    case 'r': {
        if (!lookUp(plan, EntityKind::Rooms, text, found, &ask) || found == e.Vertretungsraum)
            return;
        SetEntrySubstituteRoom(ctx, day, entry, found, ask);
        return;
    }
    case 'K':
    case 'k':
    case 'L':
    case 'R':
    case 's':
    case 't':
        commitKeyCell(ctx, day, entry, code, text, ask);
        return;
    case 'f': {
        if (e.Flags & (EntryFlag::Supervision | EntryFlag::SpecialHour))
            return;
        if (!lookUp(plan, EntityKind::Subjects, text, found, &ask) || found == e.Fach)
            return;
        e.Fach = found;
        e.Flags |= EntryFlag::Nachtrag;
        break;
    }
    case 'v':
    case 'b': {
        if (!IsPermanentPlan(ctx, day))
            return;
        const std::int32_t date = ParseDateText(ctx, text);
        if (date <= 0) {
            ShowWarning("Ung\xFCltiges Datum");
            return;
        }
        (code == 'v' ? e.VonDatum : e.BisDatum) = date;
        // A relocated permanent lesson keeps its partners on the same days.
        SyncRelocationPartnerDates(day, entry);
        break;
    }
    case 'T':
        if (text != FormatEntryComment(ctx, day, entry))
            StoreComment(ctx, day, entry, text, 'T', &ask);
        return;
    case 'Z':
        StoreComment(ctx, day, entry, text, 'Z');
        return;
    case 'n':
    case 'i':
    case 'd': {
        const F bit = code == 'n' ? EntryFlag::Nachtrag : code == 'i' ? EntryFlag::Info : EntryFlag::NotPrinted;
        const bool letter = text.size() == 1 && UpperCaseGermanChar(text[0]) == UpperCaseGermanChar(code);
        if (letter != (code == 'd'))
            e.Flags |= bit;
        else
            e.Flags &= ~bit;
        break;
    }
    case 'm': {
        BookEntryExtraWork(ctx, day, entry, false, true);
        if ((text == "m" || text == "M") && day.Eintraege[entry].Vertreter)
            day.Eintraege[entry].Flags |= EntryFlag::ExtraWork;
        else
            day.Eintraege[entry].Flags &= ~EntryFlag::ExtraWork;
        BookEntryExtraWork(ctx, day, entry, true, true);
        break;
    }
    case 'a':
        SetEntrySubstitutionType(day, entry, text.empty() ? '0' : text.front(), true);
        break;
    case 'u':
        SetEntrySubstituteCategory(day, entry, text.empty() ? '0' : text.front(), true);
        break;
    case 'g':
        SetEntryAbsenceReason(ctx, day, entry, text.empty() ? '0' : text.front(), true, true);
        if (ctx.Journal)
            ctx.Journal->CloseUndoGroup();
        return;
    default:
        return;
    }
    journal(ctx, day, previous, entry);
}

ReasonChoices ReasonPickList(const SubstContext& ctx, const TTagesplan& day, std::size_t entry, char code)
{
    ReasonChoices choices;
    if (!valid(day, entry))
        return choices;
    const TVertretungseintrag& e = day.Eintraege[entry];
    std::size_t value = 0;
    switch (code) {
    case 'g':
        for (std::size_t i = 0; i <= ctx.Listen.FehlgrundZahl && i <= kMaxFehlgruende; ++i) {
            const std::string_view text = ctx.Listen.Fehlgruende[i].Text.view();
            choices.texts.emplace_back(i == 0 && text.empty() ? std::string_view("(keine Angabe)") : text);
        }
        value = e.Fehlgrund;
        break;
    case 'u':
        for (const TCodeEintrag& c : Vertretungskategorien)
            choices.texts.emplace_back(c.Text.view());
        value = e.Kategorie;
        break;
    case 'a':
        for (const TCodeEintrag& c : Vertretungsarten)
            choices.texts.emplace_back(c.Text.view());
        value = e.Art;
        break;
    case 'F': {
        const tfeingruende& fine = ctx.Listen.Feingruende;
        const std::size_t count = static_cast<std::size_t>(std::clamp(fine.Zahl, 0, 32));
        for (std::size_t i = 0; i <= count; ++i)
            choices.texts.push_back(i == 0 && fine.Eintraege[i].Text.empty() ? std::string("(keine Angabe)")
                                                                              : fine.Eintraege[i].Text);
        const std::size_t found = e.Feingrund.view().empty() ? 0 : FindFineReason(fine, e.Feingrund.view());
        choices.selected = e.Feingrund.view().empty() ? 0 : found >= 1 && found <= count ? static_cast<int>(found) : -1;
        return choices;
    }
    default:
        return choices;
    }
    choices.selected = value < choices.texts.size() ? static_cast<int>(value) : 0;
    return choices;
}

void ApplyReasonChoice(SubstContext& ctx, TTagesplan& day, std::size_t entry, char code, int index)
{
    if (!valid(day, entry) || index < 0)
        return;
    const std::size_t i = static_cast<std::size_t>(index);
    const TVertretungseintrag previous = day.Eintraege[entry];
    switch (code) {
    case 'g':
        if (i > ctx.Listen.FehlgrundZahl || i > kMaxFehlgruende)
            return;
        SetEntryAbsenceReason(ctx, day, entry, i == 0 ? '0' : ctx.Listen.Fehlgruende[i].Zeichen, true, true);
        if (ctx.Journal)
            ctx.Journal->CloseUndoGroup();
        if (!(previous == day.Eintraege[entry]))
            day.Geaendert = 1;
        return;
    case 'u':
        if (i >= Vertretungskategorien.size())
            return;
        SetEntrySubstituteCategory(day, entry, Vertretungskategorien[i].Zeichen, true);
        break;
    case 'a':
        if (i >= Vertretungsarten.size())
            return;
        SetEntrySubstitutionType(day, entry, Vertretungsarten[i].Zeichen, true);
        break;
    case 'F': {
        const tfeingruende& fine = ctx.Listen.Feingruende;
        if (static_cast<int>(i) > fine.Zahl || i >= fine.Eintraege.size())
            return;
        const std::string_view reason = i == 0 ? std::string_view() : fine.Eintraege[i].Code.view();
        SetEntryFineReason(ctx, day, entry, reason.substr(0, 5), false, true);
        break;
    }
    default:
        return;
    }
    journal(ctx, day, previous, entry);
}

// --- sorting and addenda ---

std::size_t SortSubstitutions(SubstContext& ctx, TTagesplan& day, int order, std::size_t current)
{
    if (day.EintragZahl > 0 && !day.Eintraege[day.EintragZahl].isAbsence() &&
        !IsSubstitutionEntryUsed(day, day.EintragZahl)) {
        if (current == day.EintragZahl)
            current = 0;
        RemoveLastDayEntry(ctx, day);
    }
    const bool known = valid(day, current);
    const TVertretungseintrag remembered = known ? day.Eintraege[current] : TVertretungseintrag{};
    SortDayEntries(day, order >= 1 && order <= 6 ? order : 1);
    return known ? FindMatchingEntry(day, remembered) : 0;
}

void ResetAddendumMarks(TTagesplan& day)
{
    bool changed = false;
    for (std::size_t i = 1; i <= day.EintragZahl; ++i) {
        changed = changed || day.Eintraege[i].has(EntryFlag::Nachtrag);
        day.Eintraege[i].Flags &= ~EntryFlag::Nachtrag;
    }
    // The cleared marks must reach the day file even when nothing else changed.
    if (changed)
        day.Geaendert = 1;
}

std::string OnlyAddendaHint(bool on)
{
    return on ? "Nur die Nachtr\xE4ge werden gedruckt" : "Alles wird gedruckt";
}

std::string HighlightAddendaHint(bool on)
{
    return on ? "Nachtr\xE4ge werden beim Druck hervorgehoben" : "Nachtr\xE4ge werden beim Druck nicht hervorgehoben";
}

// --- free texts ---

const std::vector<std::string>& FreeTextLines(TTagesplan& day, int which)
{
    std::optional<std::vector<std::string>>& text = which == 2 ? day.Freitext2 : day.Freitext;
    if (!text)
        text.emplace();
    return *text;
}

bool StoreFreeText(TTagesplan& day, int which, const std::vector<std::string>& lines)
{
    std::optional<std::vector<std::string>>& text = which == 2 ? day.Freitext2 : day.Freitext;
    // An empty text on a day that had none is no change worth saving.
    if ((text && *text == lines) || (!text && lines.empty()))
        return false;
    text = lines;
    day.Geaendert = 1;
    return true;
}

// --- deleting rows ---

RowDeletion PrepareRowDeletion(SubstContext& ctx, const TTagesplan& day, std::size_t entry)
{
    RowDeletion d;
    if (!valid(day, entry) || !day.Plan)
        return d;
    const TVertretungseintrag& e = day.Eintraege[entry];
    const tdaten2& plan = *day.Plan;
    const char* const permanent = "Kann nicht gel\xF6scht werden.\r\nSiehe Dauervertretungen!";
    auto named = [&plan](TKLRArt kind, std::size_t index) {
        return index ? GetEntityShortName(plan, kind, index) + " " : std::string();
    };
    if (e.isAbsence()) {
        if (e.has(EntryFlag::FromPermanentPlan)) {
            d.refusal = permanent;
            return d;
        }
        const std::string what = e.has(EntryFlag::WholeSchool)
                                     ? std::string("Ganze Schule ")
                                     : named(EntityKind::Teachers, e.Lehrer) + named(EntityKind::Classes, e.Klasse) +
                                           named(EntityKind::Rooms, e.Raum);
        if (!what.empty())
            d.question = what + "l\xF6schen?";
        return d;
    }
    if (e.has(EntryFlag::TeacherAbsent) || e.has(EntryFlag::RoomAbsent)) {
        d.refusal = "Kann nicht gel\xF6scht werden.\r\nSiehe Fehlende!";
        return d;
    }
    if (e.has(EntryFlag::FromPermanentPlan)) {
        d.refusal = permanent;
        return d;
    }
    if (e.VerlegtNach && HasRelocationCounterpart(ctx, day, entry)) {
        d.refusal = "Stunde kann nicht gel\xF6scht werden,\r\nweil sie auf " + FormatSlotReference(ctx, day, e.VerlegtNach) +
                    " verlegt wurde.\r\n\xC4ndern Sie stattdessen den Kommentar in der Quellstunde.";
        return d;
    }
    std::string what = named(EntityKind::Teachers, e.Lehrer);
    if (e.has(EntryFlag::Supervision)) {
        what += FormatSupervisionText(plan, e.Klasse);
    } else {
        const int unit = e.Lehrer && e.Slot ? FindTeacherLessonInSlot(ctx, day, e.Lehrer, e.Slot) : 0;
        what += unit > 0 ? FormatUnitClasses(plan, unit) + " " : named(EntityKind::Classes, e.Klasse);
        what += named(EntityKind::Rooms, e.Raum);
    }
    if (e.Slot && !what.empty())
        d.question = what + "\r\nwirklich l\xF6schen?";
    return d;
}

namespace {

// The lesson generated for the absence that is gone and for no other: what the next refresh of
// the day would take out.
bool isLeftWithoutCause(const SubstContext& ctx, const TTagesplan& day, const TVertretungseintrag& absence,
                        std::size_t index)
{
    const TVertretungseintrag& e = day.Eintraege[index];
    return !e.isAbsence() && (e.has(EntryFlag::TeacherAbsent) || e.has(EntryFlag::RoomAbsent)) &&
           e.kind() != EntryKind::VerlegtAuf && !e.has(EntryFlag::Exam) &&
           IsEntryCoveredByAbsence(ctx, day, absence, e) && GetDayAbsenceCause(ctx, day, index) == 0;
}

// An absence goes in one undo step together with the lessons that existed only for it, their
// substitutes included. Left to the next refresh, they would go past the journal, and undo
// would bring the absence back with its lessons generated afresh: the substitutes lost.
void deleteAbsenceWithItsLessons(SubstContext& ctx, TTagesplan& day, std::size_t entry)
{
    const TVertretungseintrag absence = day.Eintraege[entry];
    if (ctx.Journal)
        ctx.Journal->JournalAddedOrRemovedEntry(day, absence, UndoKind::Removed);
    RemoveDayEntry(ctx, day, entry);
    // Taking a substitute out may remove further entries, so the scan starts afresh each time.
    for (std::size_t guard = 0; guard <= kMaxPermanentEntries; ++guard) {
        std::size_t found = 0;
        for (std::size_t i = day.EintragZahl; i >= 1 && !found; --i)
            if (isLeftWithoutCause(ctx, day, absence, i))
                found = i;
        if (!found)
            break;
        std::size_t k = found;
        RemoveSubstituteTeacher(ctx, day, k, true);
        RemoveSubstituteRoom(ctx, day, k, true);
        if (k == 0)
            continue;
        if (ctx.Journal)
            ctx.Journal->JournalAddedOrRemovedEntry(day, day.Eintraege[k], UndoKind::Removed);
        RemoveDayEntry(ctx, day, k);
    }
    if (ctx.Journal)
        ctx.Journal->CloseUndoGroup();
    day.Geaendert = 1;
}

} // namespace

void DeleteDayRow(SubstContext& ctx, TTagesplan& day, std::size_t entry)
{
    if (!valid(day, entry))
        return;
    // An absence of the permanent plan comes back into the day with the next refresh, and its
    // lessons stay; the permanent plan itself is refreshed from all of its dates.
    const TVertretungseintrag& row = day.Eintraege[entry];
    if (row.isAbsence() && !row.has(EntryFlag::FromPermanentPlan) && !IsPermanentPlan(ctx, day)) {
        deleteAbsenceWithItsLessons(ctx, day, entry);
        return;
    }
    if (!day.Eintraege[entry].isAbsence() && day.Eintraege[entry].kind() == EntryKind::Statt) {
        std::size_t index = entry;
        SyncRelocationCounterpart(ctx, day, index, false, true);
        entry = index;
        if (!valid(day, entry))
            return;
    }
    if (ctx.Journal) {
        ctx.Journal->JournalAddedOrRemovedEntry(day, day.Eintraege[entry], 1);
        ctx.Journal->CloseUndoGroup();
    }
    RemoveDayEntry(ctx, day, entry);
    day.Geaendert = 1;
}

// --- comments ---

int MatchCommentKind(const SubstContext& ctx, std::string_view text)
{
    const std::size_t last = std::min<std::size_t>(ctx.Listen.KommentarMax, kMaxKommentare);
    for (std::size_t k = last; k >= 1; --k) {
        const std::string_view t = ctx.Listen.KommentarTabelle[k].Text.view();
        // The whole comment text must begin the typed text: "Prüfun" is no "Prüfung".
        if (!t.empty() && text.size() >= t.size() && text.substr(0, t.size()) == t)
            return static_cast<int>(k);
    }
    return 0;
}

namespace {

// Puts a substitute back after his entry lost the kind that tied him to it; a busy one goes
// through the conflict question, and without anyone to ask he stays out.
void putSubstituteBack(SubstContext& ctx, TTagesplan& day, std::size_t entry, std::size_t teacher, SubstituteAsk* ask)
{
    std::size_t other = 0;
    if (TeacherStateForEntry(ctx, day, entry, teacher, other) == 0) {
        PutInSubstitute(ctx, day, entry, teacher);
        return;
    }
    if (ask)
        ResolveTeacherConflict(ctx, day, entry, teacher, *ask);
}

bool typeIs(const TVertretungseintrag& e, char letter)
{
    return e.Art < Vertretungsarten.size() && Vertretungsarten[e.Art].Zeichen == letter;
}

} // namespace

bool StoreComment(SubstContext& ctx, TTagesplan& day, std::size_t entry, std::string_view text, char code,
                  SubstituteAsk* ask)
{
    if (!valid(day, entry))
        return false;
    const TVertretungseintrag previous = day.Eintraege[entry];
    if (code == 'Z') {
        if (text != day.Eintraege[entry].Kommentar2.view()) {
            day.Eintraege[entry].Kommentar2 = text.substr(0, 60);
            day.Eintraege[entry].Flags |= EntryFlag::Nachtrag;
        }
        journal(ctx, day, previous, entry);
        return true;
    }
    const F oldKind = day.Eintraege[entry].kind();
    F newKind = static_cast<F>(MatchCommentKind(ctx, text));
    // The classes of the lesson an "anstelle" entry gives up; part of its stored comment.
    std::string lessonText;
    std::uint16_t insteadReference = 0;
    if (newKind != oldKind || newKind == 0) {
        day.Eintraege[entry].Kommentar = text.substr(0, 60);
        // Leaving the old kind undoes what it had set up.
        if ((oldKind == 10 || oldKind == 12) && newKind != 10 && newKind != 12) {
            if (typeIs(day.Eintraege[entry], 'e'))
                SetEntrySubstitutionType(day, entry, '0', false);
        } else if (oldKind == EntryKind::ZusammenMit && newKind != oldKind) {
            const std::size_t teacher = day.Eintraege[entry].Vertreter;
            std::size_t index = entry;
            RemoveSubstituteTeacher(ctx, day, index, true);
            if (!index) {
                if (ctx.Journal)
                    ctx.Journal->CloseUndoGroup();
                return false;
            }
            entry = index;
            if (teacher)
                putSubstituteBack(ctx, day, entry, teacher, ask);
        } else if (oldKind == 5 && newKind != oldKind) {
            const TVertretungseintrag& e = day.Eintraege[entry];
            if (ctx.Optionen.MitMeMinus && e.Vertreter) {
                TMehrarbeitseintrag record;
                record.Lehrer = e.Vertreter;
                record.Klasse = e.Klasse;
                record.Slot = static_cast<std::uint8_t>(e.Slot);
                record.Flags = 0x50;
                if (const std::size_t found = FindExtraWorkRecord(ctx, day, record))
                    RemoveExtraWorkRecord(ctx, day, found);
            }
            SetEntrySubstitutionType(day, entry, '0', false);
        } else if (oldKind == EntryKind::Statt && newKind != oldKind) {
            std::size_t index = entry;
            SyncRelocationCounterpart(ctx, day, index, false, true);
            if (!index)
                return false;
            entry = index;
        }
        TVertretungseintrag& e = day.Eintraege[entry];
        const tdaten2* plan = day.Plan;
        const bool placed = e.Slot && e.Vertreter && plan;
        if (newKind == 5) {
            int balance = 0;
            const std::size_t freed = placed ? FindFreedLessonOfTeacher(ctx, day, entry, e.Vertreter, balance, false) : 0;
            const int unit = freed ? FindTeacherLessonInSlot(ctx, day, e.Vertreter, freed) : 0;
            if (freed && unit != 0) {
                lessonText = FormatUnitClasses(*plan, unit) + " (" + periodName(*plan, freed) + ". Std.)";
                e.Kommentar = ("anstelle Klasse " + lessonText).substr(0, 60);
                if (ctx.Optionen.MitMeMinus) {
                    TMehrarbeitseintrag record;
                    record.Lehrer = e.Vertreter;
                    record.Klasse = e.Klasse;
                    record.Slot = static_cast<std::uint8_t>(e.Slot);
                    record.Flags = 0x50;
                    AddExtraWorkRecord(ctx, day, record, true);
                }
                SetEntrySubstitutionType(day, entry, 'a', false);
            } else {
                ShowWarning("Anstelle nicht m\xF6glich!");
                newKind = 0;
                day.Eintraege[entry].Kommentar = "";
            }
        } else if (newKind == EntryKind::ZusammenMit) {
            std::string joined;
            const int own = placed ? FindTeacherLessonInSlot(ctx, day, e.Vertreter, e.Slot) : 0;
            if (own > 0) {
                joined = "zusammen mit " +
                         FormatLessonClassesText(ctx, day, static_cast<std::size_t>(own), e.Slot, e.BisDatum,
                                                 e.VonDatum) +
                         "(" + GetUnitSubjectPrintName(*plan, static_cast<std::size_t>(own)) + ")";
            } else if (placed) {
                for (std::size_t j = 1; j <= day.EintragZahl; ++j) {
                    const TVertretungseintrag& o = day.Eintraege[j];
                    if (j != entry && o.Slot == e.Slot && o.Vertreter == e.Vertreter && o.Klasse &&
                        !(o.Flags & (EntryFlag::Absence | EntryFlag::Supervision)))
                        joined = ("zusammen mit " + shortName(plan, EntityKind::Classes, o.Klasse)).substr(0, 25);
                }
            }
            if (!joined.empty()) {
                e.Kommentar = joined.substr(0, 60);
                SetEntrySubstitutionType(day, entry, 'z', false);
            } else {
                ShowWarning("Zusammenlegen nicht m\xF6glich!");
                newKind = 0;
                e.Kommentar = "";
            }
        } else if (newKind == EntryKind::Statt) {
            std::uint32_t flags = 0;
            const std::uint16_t reference =
                placed ? FindInsteadLessonForTeacher(ctx, day, entry, e.Vertreter, flags) : std::uint16_t{0};
            TVertretungseintrag& x = day.Eintraege[entry];
            if (reference) {
                SetEntrySubstitutionType(day, entry, 'e', false);
                if (flags & InsteadLessonFlag::AnyLesson)
                    ShowWarning("Stattstunde ist keine Randstunde!");
                insteadReference = reference;
            } else {
                ShowWarning("Stattstunde nicht m\xF6glich!");
                newKind = 0;
                x.Kommentar = "";
            }
        }
        if (newKind == 3 || newKind == 8 || newKind == 10 || newKind == 12 || newKind == 14) {
            std::size_t index = entry;
            RemoveSubstituteRoom(ctx, day, index, true);
            RemoveSubstituteTeacher(ctx, day, index, true);
            if (index != entry)
                return false;
            SetEntrySubstitutionType(day, entry, 'e', false);
        }
        const char letter = ctx.Listen.KommentarTabelle[newKind].Artzeichen;
        const bool userKind = newKind > 15;
        TVertretungseintrag& x = day.Eintraege[entry];
        if (userKind && letter != '0' && letter != 'm')
            SetEntrySubstitutionType(day, entry, letter, false);
        BookEntryExtraWork(ctx, day, entry, false, true);
        if (newKind != 0 && newKind != 11 && letter != '0' && letter != 'm') {
            x.Flags &= ~EntryFlag::ExtraWork;
            if (typeIs(x, 'm'))
                SetEntrySubstitutionType(day, entry, '0', false);
        }
        if ((newKind == 0 || letter == 'm') && x.Vertreter && x.Vertreter != x.Lehrer &&
            !(x.Flags & (EntryFlag::Absence | EntryFlag::Exam))) {
            x.Flags |= EntryFlag::ExtraWork;
            SetEntrySubstitutionType(day, entry, 'm', false);
        }
        x.Flags = (x.Flags & ~EntryFlag::KindMask) | (userKind ? 0 : newKind) | EntryFlag::Nachtrag;
        x.VerlegtVon = insteadReference;
        if (newKind == EntryKind::Statt) {
            std::size_t index = entry;
            SyncRelocationCounterpart(ctx, day, index, true, true);
            if (!index)
                return false;
            entry = index;
        }
        BookEntryExtraWork(ctx, day, entry, true, true);
    }
    // The built-in beginnings of these kinds are kept exactly; the rest is the planner's text.
    // The slot references of "verlegt auf " and "statt " are shown from the entry, not stored.
    TVertretungseintrag& x = day.Eintraege[entry];
    const F stored = x.kind();
    std::string begin;
    std::string keep;
    if (stored == EntryKind::VerlegtAuf) {
        keep = "verlegt auf ";
        begin = keep + FormatSlotReference(ctx, day, x.VerlegtNach);
    } else if (stored == EntryKind::Statt) {
        keep = "statt ";
        begin = keep + FormatSlotReference(ctx, day, x.VerlegtVon);
    } else if (stored == 5) {
        begin = keep = "anstelle Klasse " + lessonText;
    } else if (stored == 3 || stored == 10 || stored == 12 || stored == 14) {
        begin = keep = std::string(ctx.Listen.KommentarTabelle[stored].Text.view());
    }
    if (!keep.empty()) {
        const std::string_view rest = text.size() > begin.size() ? text.substr(begin.size(), 40) : std::string_view();
        x.Kommentar = (keep + std::string(rest)).substr(0, 60);
    }
    journal(ctx, day, previous, entry);
    return true;
}

CommentChoices CommentPickList(const SubstContext& ctx, const TTagesplan& day, std::size_t entry, char code)
{
    CommentChoices choices;
    if (!valid(day, entry))
        return choices;
    const TVertretungseintrag& e = day.Eintraege[entry];
    const std::size_t last = std::min<std::size_t>(ctx.Listen.KommentarMax, kMaxKommentare);
    for (std::size_t b = 0; b <= last; ++b) {
        if (!IsCommentApplicable(ctx, day, entry, b, code))
            continue;
        const std::string_view text = ctx.Listen.KommentarTabelle[b].Text.view();
        const bool chosen = code == 'T' ? (b == e.kind() || text == e.Kommentar.view())
                                        : e.Kommentar2.view().substr(0, text.size()) == text;
        if (chosen)
            choices.selected = static_cast<int>(choices.texts.size());
        choices.texts.emplace_back(text);
    }
    return choices;
}

ListPlace PlaceCommentList(int cellTop, int cellHeight, int windowHeight)
{
    ListPlace place;
    place.height = windowHeight / 2 - cellHeight;
    place.top = cellTop > place.height ? cellTop - place.height : cellTop + cellHeight;
    return place;
}

// --- teacher conflicts ---

int TeacherStateForEntry(const SubstContext& ctx, const TTagesplan& day, std::size_t entry, std::size_t teacher,
                         std::size_t& otherEntry)
{
    otherEntry = 0;
    if (!valid(day, entry) || teacher == 0)
        return 0;
    // His own substitution of this entry is no conflict.
    TTagesplan& d = const_cast<TTagesplan&>(day);
    const std::uint16_t kept = d.Eintraege[entry].Vertreter;
    d.Eintraege[entry].Vertreter = 0;
    const int status = GetTeacherStatusForEntry(ctx, day, GetEntryTimeGrid(day, entry), entry, otherEntry, teacher);
    d.Eintraege[entry].Vertreter = kept;
    return status == TeacherStatus::SupervisingUnit || status == 13 || status == 14 ? 0 : status;
}

namespace {

std::string specialHourName(const tdaten2& plan, std::size_t n)
{
    if (n >= plan.Sonderstunden.size())
        return {};
    const TSonderstunde& h = plan.Sonderstunden[n];
    return h.Name.view().empty() ? std::string(h.Kuerzel.view()) : std::string(h.Name.view());
}

// The break duty of the teacher that the entry keeps him from: by the entry's clock times
// under time grids, else at the entry's slot in the break before, in or after it.
std::size_t dutyLeftForEntry(const TTagesplan& day, std::size_t entry, std::size_t teacher)
{
    const tdaten2& plan = *day.Plan;
    const TVertretungseintrag& e = day.Eintraege[entry];
    if (plan.ZeitrasterAktiv != 0) {
        const std::size_t weekday = e.Slot <= kMaxSlots ? plan.SlotTag[e.Slot] : 0;
        return FindTeacherSupervisionInTimeWindow(plan, teacher, weekday, GetEntryTimeSpan(day, entry));
    }
    int position = 1;
    if (e.has(EntryFlag::Supervision))
        position = e.Klasse >= 1 && e.Klasse <= kMaxAufsichten ? plan.Aufsichten[e.Klasse].Lage : 1;
    else if (e.has(EntryFlag::BreakBeforeExcluded))
        position = 0;
    else if (e.has(EntryFlag::BreakAfterExcluded))
        position = 2;
    return FindTeacherSupervision(plan, teacher, e.Slot, position);
}

// The classes of the absent teacher's lesson that the entry covers.
TKlassenliste entryClasses(const SubstContext& ctx, const TTagesplan& day, std::size_t entry)
{
    TKlassenliste list;
    const TVertretungseintrag& e = day.Eintraege[entry];
    const int unit = e.Lehrer && e.Slot ? FindTeacherLessonInSlot(ctx, day, e.Lehrer, e.Slot) : 0;
    if (unit > 0)
        CollectLessonClasses(ctx, day, static_cast<std::size_t>(unit), list, e.has(EntryFlag::SplitLesson), e.BisDatum,
                             e.VonDatum, e.Slot);
    else if (e.Klasse && list.Anzahl < list.Klassen.size() - 1)
        list.Klassen[++list.Anzahl] = e.Klasse;
    return list;
}

} // namespace

TeacherConflict BuildTeacherConflict(const SubstContext& ctx, const TTagesplan& day, std::size_t entry,
                                     std::size_t teacher)
{
    TeacherConflict c;
    c.entry = entry;
    c.teacher = teacher;
    c.status = TeacherStateForEntry(ctx, day, entry, teacher, c.otherEntry);
    const std::string name = teacherName(day.Plan, teacher);
    std::string reason;
    const char* const anyway = "soll die Vertretung dennoch halten.";
    c.items = {"wird nicht herangezogen.", anyway};
    c.caption = name;
    auto dropAnyway = [&c] { c.items.resize(1); };
    const TVertretungseintrag& e = day.Eintraege[entry];
    const bool exam = e.has(EntryFlag::Exam);
    const int own = day.Plan && e.Slot ? FindTeacherLessonInSlot(ctx, day, teacher, e.Slot) : 0;
    c.ownLesson = own;
    switch (c.status) {
    case TeacherStatus::SpecialHour:
    case TeacherStatus::SpecialHourToSubstitute: {
        const std::string hour = own < 0 && day.Plan ? specialHourName(*day.Plan, static_cast<std::size_t>(-own))
                                                     : std::string("eine Sonderstunde");
        reason = " hat " + hour + " .";
        // A special hour that is itself substituted can be handed over to someone else.
        if (c.status == TeacherStatus::SpecialHourToSubstitute && own < 0) {
            c.items[1] = "wird in " + hour + " vertreten.";
            c.otherText = hour;
        }
        break;
    }
    case TeacherStatus::Teaches:
    case TeacherStatus::TeachesVertFach: {
        if (own <= 0) {
            reason = " hat Unterricht in zeitlich \xFC" "berlappender Stunde.";
            dropAnyway();
            break;
        }
        const std::size_t unit = static_cast<std::size_t>(own);
        std::string text = FormatLessonClassesText(ctx, day, unit, e.Slot, e.BisDatum, e.VonDatum).substr(0, 20);
        reason = " unterrichtet in der Klasse " + text + " .";
        dropAnyway();
        if (!exam) {
            TKlassenliste mine;
            CollectLessonClasses(ctx, day, unit, mine, false, e.BisDatum, e.VonDatum, e.Slot);
            if (IsClassListSubset(mine, entryClasses(ctx, day, entry))) {
                text = (text + "(" + GetUnitSubjectPrintName(*day.Plan, unit) + ")").substr(0, 20);
                c.items.push_back("unterrichtet zusammen mit Klasse " + text + " .");
            } else {
                c.items.push_back("h\xE4lt Vertretung zusammen mit Klasse " + text + " .");
            }
            c.items.push_back("wird in Klasse " + text + " vertreten.");
        }
        c.otherText = text;
        break;
    }
    case TeacherStatus::Absent:
        reason = " ist abwesend.";
        break;
    case TeacherStatus::Substitutes:
    case TeacherStatus::SubstitutesDuty:
    case TeacherStatus::SubstitutesBreakDuty:
        if (valid(day, c.otherEntry)) {
            const std::string other = SubstitutionCellText(ctx, day, c.otherEntry, 'K').substr(0, 20);
            c.otherText = other;
            reason = c.status == TeacherStatus::Substitutes ? " hat schon Vertretung in Klasse " + other + " ."
                                                            : std::string(" hat bereits Vertretung.");
            dropAnyway();
            if (c.status == TeacherStatus::Substitutes && !exam) {
                TKlassenliste mine;
                const TVertretungseintrag& o = day.Eintraege[c.otherEntry];
                const int unit = o.Lehrer && o.Slot ? FindTeacherLessonInSlot(ctx, day, o.Lehrer, o.Slot) : 0;
                const bool part = unit > 0 && own > 0 &&
                                  (CollectLessonClasses(ctx, day, static_cast<std::size_t>(own), mine, false, e.BisDatum,
                                                        e.VonDatum, e.Slot),
                                   IsClassListSubset(mine, entryClasses(ctx, day, c.otherEntry)));
                c.items.push_back(part ? "h\xE4lt Vertretung zusammen mit anderer Teilklasse " + other + " ."
                                       : "h\xE4lt Vertretung zusammen mit Klasse " + other + " .");
            }
            c.items.push_back(c.status == TeacherStatus::Substitutes
                                  ? "wird aus der Vertretung in Klasse " + other + " entfernt."
                                  : "wird aus Vertretung von " + other + " entfernt.");
        } else {
            reason = " hat Vertretung in zeitlich \xFC" "berlappender Stunde.";
            dropAnyway();
        }
        break;
    case TeacherStatus::OwnDuty: {
        reason = " hat Pausenaufsicht.";
        // His duty can go to someone else when the entry takes in a break or only the entry's
        // times (not its slot) meet the duty.
        std::size_t slotOther = 0;
        const int slotStatus = GetTeacherSlotStatusForEntry(ctx, day, entry, teacher, slotOther);
        if (e.has(EntryFlag::BreakBeforeExcluded) || e.has(EntryFlag::BreakAfterExcluded) ||
            slotStatus != TeacherStatus::OwnDuty)
            c.items[1] = "wird in der Pausenaufsicht vertreten.";
        break;
    }
    case TeacherStatus::ExamSupervision:
        reason = " hat Pr\xFC" "fungsaufsicht.";
        dropAnyway();
        break;
    default:
        break;
    }
    c.text = DescribeSubstitutionEntry(ctx, day, entry) + "\r\n" + name + reason + "\r\n" +
             "W\xE4hlen Sie eine der folgenden L\xF6sungen:";
    return c;
}

bool ApplyTeacherConflictChoice(SubstContext& ctx, TTagesplan& day, const TeacherConflict& conflict, int item)
{
    if (item <= 0 || static_cast<std::size_t>(item) >= conflict.items.size() || !valid(day, conflict.entry))
        return false;
    const std::string& choice = conflict.items[static_cast<std::size_t>(item)];
    std::size_t entry = conflict.entry;
    if (choice.find("entfernt") != std::string::npos && valid(day, conflict.otherEntry)) {
        // First without touching the other substitution: a choice that would not free him leaves
        // both entries as they are.
        {
            TVertretungseintrag& o = day.Eintraege[conflict.otherEntry];
            const std::uint16_t kept = o.Vertreter;
            o.Vertreter = 0;
            std::size_t still = 0;
            const int status = TeacherStateForEntry(ctx, day, entry, conflict.teacher, still);
            o.Vertreter = kept;
            if (status != 0) {
                ShowWarning(teacherName(day.Plan, conflict.teacher) + " ist auch danach nicht frei.");
                return false;
            }
        }
        const TVertretungseintrag wanted = day.Eintraege[entry];
        std::size_t other = conflict.otherEntry;
        RemoveSubstituteTeacher(ctx, day, other, true);
        entry = FindMatchingEntry(day, wanted);
        if (!valid(day, entry))
            return false;
        std::size_t still = 0;
        if (TeacherStateForEntry(ctx, day, entry, conflict.teacher, still) != 0) {
            ShowWarning(teacherName(day.Plan, conflict.teacher) + " ist auch danach nicht frei.");
            return false;
        }
        PutInSubstitute(ctx, day, entry, conflict.teacher);
        return true;
    }
    if (choice.find("zusammen") != std::string::npos) {
        std::size_t index = entry;
        if (day.Eintraege[index].Vertreter)
            RemoveSubstituteTeacher(ctx, day, index, true);
        if (!valid(day, index))
            return false;
        entry = index;
        const TVertretungseintrag previous = day.Eintraege[entry];
        BookEntryExtraWork(ctx, day, entry, false, true);
        TVertretungseintrag& e = day.Eintraege[entry];
        e.Vertreter = static_cast<std::uint16_t>(conflict.teacher);
        e.Flags = ((e.Flags & ~EntryFlag::KindMask) | EntryKind::ZusammenMit | EntryFlag::Nachtrag) &
                  ~EntryFlag::ExtraWork;
        e.Kommentar = ("zusammen mit " + conflict.otherText.substr(0, 40)).substr(0, 60);
        SetEntrySubstitutionType(day, entry, 'z', false);
        DeriveSubstituteCategory(ctx, day, entry, false);
        if (ctx.Journal)
            ctx.Journal->JournalChangedEntry(day, previous, entry, false);
        // He keeps his own room: the joined class comes to him.
        if (!(e.Flags & (EntryFlag::Supervision | EntryFlag::SpecialHour)) && conflict.ownLesson > 0)
            AssignRoomToEntry(ctx, day, entry, static_cast<std::size_t>(conflict.ownLesson), true);
        if (ctx.Journal)
            ctx.Journal->CloseUndoGroup();
        day.Geaendert = 1;
        return true;
    }
    if (choice.find("vertreten") != std::string::npos) {
        std::size_t index = entry;
        if (day.Eintraege[index].Vertreter)
            RemoveSubstituteTeacher(ctx, day, index, true);
        if (!valid(day, index))
            return false;
        entry = index;
        const TVertretungseintrag previous = day.Eintraege[entry];
        const std::size_t before = day.EintragZahl;
        const bool breakDuty = conflict.status == TeacherStatus::OwnDuty;
        const std::size_t duty = breakDuty ? dutyLeftForEntry(day, entry, conflict.teacher) : 0;
        if (breakDuty && duty == 0) {
            ShowWarning(teacherName(day.Plan, conflict.teacher) + " ist auch danach nicht frei.");
            return false;
        }
        // His own lesson, special hour or break duty becomes an entry of its own, to be covered
        // in turn.
        if (!AppendDayEntry(ctx, day))
            return false;
        const std::size_t added = day.EintragZahl;
        {
            const TVertretungseintrag& w = day.Eintraege[entry];
            TVertretungseintrag& d = day.Eintraege[added];
            d.Slot = w.Slot;
            d.VonDatum = w.VonDatum;
            d.BisDatum = w.BisDatum;
            d.Lehrer = static_cast<std::uint16_t>(conflict.teacher);
            d.Flags = EntryFlag::Nachtrag | EntryFlag::TeacherAbsent;
            if (breakDuty) {
                d.Flags |= EntryFlag::Supervision;
                d.Klasse = static_cast<std::uint16_t>(duty);
            } else if (conflict.ownLesson > 0) {
                const TEinheit* u = day.Plan->unit(static_cast<std::size_t>(conflict.ownLesson));
                d.Einheit = static_cast<std::uint16_t>(conflict.ownLesson);
                d.Klasse = u ? u->Klasse : 0;
                d.Fach = u ? u->Fach : 0;
                d.Raum = d.Vertretungsraum = roomOfTeacher(day, conflict.teacher, w.Slot);
            } else if (conflict.ownLesson < 0) {
                d.Klasse = static_cast<std::uint16_t>(-conflict.ownLesson);
                d.Flags |= EntryFlag::SpecialHour;
            }
        }
        BookEntryExtraWork(ctx, day, entry, false, true);
        TVertretungseintrag& e = day.Eintraege[entry];
        e.Vertreter = static_cast<std::uint16_t>(conflict.teacher);
        if (!e.has(EntryFlag::Exam) && !breakDuty) {
            e.Flags |= EntryFlag::Nachtrag;
            if (conflict.ownLesson > 0) {
                e.Flags = ((e.Flags & ~EntryFlag::KindMask) | 5u) & ~EntryFlag::ExtraWork;
                e.Kommentar = ("anstelle Klasse " + conflict.otherText).substr(0, 60);
                SetEntrySubstitutionType(day, entry, 'a', false);
            } else if (!(e.Flags & (EntryFlag::Supervision | EntryFlag::SpecialHour))) {
                const F k = e.kind();
                if ((k >= 4 && k <= 7) || k == 9 || k == 10 || (k >= 12 && k <= 15)) {
                    e.Flags &= ~EntryFlag::KindMask;
                    e.Kommentar = "";
                }
                e.Flags |= EntryFlag::ExtraWork;
                SetEntrySubstitutionType(day, entry, 'm', false);
            }
        }
        // The choice must leave him free for the entry; otherwise nothing of it stays.
        std::size_t still = 0;
        const int status = TeacherStateForEntry(ctx, day, entry, conflict.teacher, still);
        if (status != 0 && status != TeacherStatus::SpecialHourToSubstitute) {
            day.Eintraege[entry] = previous;
            while (day.EintragZahl > before)
                RemoveLastDayEntry(ctx, day);
            ShowWarning(teacherName(day.Plan, conflict.teacher) + " ist auch danach nicht frei.");
            return false;
        }
        BookEntryExtraWork(ctx, day, entry, true, true);
        DeriveSubstituteCategory(ctx, day, entry, false);
        if (!breakDuty)
            day.Eintraege[added].Einheit = static_cast<std::uint16_t>(FindEntryLessonUnit(ctx, day, added));
        if (ctx.Journal) {
            ctx.Journal->JournalChangedEntry(day, previous, entry, false);
            ctx.Journal->JournalAddedOrRemovedEntry(day, day.Eintraege[added], 2);
            ctx.Journal->CloseUndoGroup();
        }
        day.Geaendert = 1;
        return true;
    }
    if (choice.find("dennoch") != std::string::npos) {
        const TVertretungseintrag previous = day.Eintraege[entry];
        BookEntryExtraWork(ctx, day, entry, false, true);
        TVertretungseintrag& e = day.Eintraege[entry];
        e.Vertreter = static_cast<std::uint16_t>(conflict.teacher);
        e.Flags = (e.Flags | EntryFlag::Nachtrag) & ~EntryFlag::ExtraWork;
        const F k = e.kind();
        if ((k >= 4 && k <= 7) || k == 9 || k == 10 || (k >= 12 && k <= 15)) {
            e.Flags &= ~EntryFlag::KindMask;
            e.Kommentar = "";
        }
        if (conflict.status == TeacherStatus::Absent)
            e.Flags |= EntryFlag::KeptDespiteConflict;
        BookEntryExtraWork(ctx, day, entry, true, true);
        DeriveSubstituteCategory(ctx, day, entry, false);
        journal(ctx, day, previous, entry);
        return true;
    }
    ShowWarning("Das sollte nicht sein");
    return false;
}

bool ResolveTeacherConflict(SubstContext& ctx, TTagesplan& day, std::size_t entry, std::size_t teacher,
                            SubstituteAsk& ask)
{
    for (int round = 0; round < 5; ++round) {
        if (!valid(day, entry))
            return false;
        const TeacherConflict conflict = BuildTeacherConflict(ctx, day, entry, teacher);
        const int item = ask.chooseConflictSolution(conflict);
        if (item <= 0)
            return false;
        if (ApplyTeacherConflictChoice(ctx, day, conflict, item))
            return true;
    }
    return false;
}

} // namespace korva
