/*
 * Turns a selected day entry of a coupled lesson into a teacher-by-class table and works out what
 * may be done with a clicked cell or grid entry. BuildCouplingPanel follows the ring of units from
 * the entry's own unit and fills the table; the cell functions then translate row and column back
 * into an entry through the lists stored in that panel, so a panel must be used with the day it
 * was built from. The Prepare functions only read and return menu state, while the remaining
 * functions change the day and close the journal's undo group where they write to it. Entry
 * numbers start at 1, and 0 stands for no entry.
 */
#include "substdialogs/coupling_panel_model.h"

#include "plandata/entity_kinds.h"
#include "plandata/tdaten2.h"
#include "plandata/week_grid.h"
#include "substdata/day_records.h"
#include "substdata/entry_maintenance.h"
#include "substdata/day_lessons.h"
#include "substdata/presence_tests.h"
#include "substdata/slot_status.h"
#include "substdata/subst_context.h"
#include "substdata/substitute_candidates.h"
#include "substui/day_grids_model.h"

#include <algorithm>
#include <set>

namespace korva {

namespace F = EntryFlag;

namespace {

constexpr std::uint32_t kNotALessonOfTheRing = F::Absence | F::WholeSchool | F::Supervision | F::SpecialHour;

// Tests the plan pointer as well as the range, so a caller that passes this test may dereference
// day.Plan.
bool validEntry(const TTagesplan& day, std::size_t i) { return day.Plan && i >= 1 && i <= day.EintragZahl; }

// The units of the ring once around, starting with `start`.
std::vector<std::size_t> ringOf(const tdaten2& plan, std::size_t start)
{
    std::vector<std::size_t> units;
    std::size_t u = start;
    // Units 4 -> 7 -> 9 -> 4 give {4, 7, 9}. The walk also ends at successor 0 or at a number
    // without a unit, keeping what it has gathered. The guard bounds it for a chain that loops
    // without coming back to start, which would otherwise never end.
    for (std::size_t guard = 0; u && guard <= plan.EinheitenZahl; ++guard) {
        const TEinheit* unit = plan.unit(u);
        if (!unit)
            break;
        units.push_back(u);
        u = unit->Ringnachfolger;
        if (u == start)
            break;
    }
    return units;
}

} // namespace

CouplingPanel BuildCouplingPanel(const SubstContext& ctx, const TTagesplan& day, std::size_t entry, bool option)
{
    CouplingPanel panel;
    if (!option || !validEntry(day, entry) || (day.Eintraege[entry].Flags & kUnmarkableEntry))
        return panel;
    const tdaten2& plan = *day.Plan;
    const TVertretungseintrag& e = day.Eintraege[entry];
    const std::size_t unit = FindEntryLessonUnit(ctx, day, entry);
    const TEinheit* u = plan.unit(unit);
    // A unit with no successor, or one that is its own successor, is coupled to nothing, so the
    // returned panel keeps entry 0.
    if (!u || u->Ringnachfolger == 0 || u->Ringnachfolger == unit)
        return panel;
    const std::vector<std::size_t> ring = ringOf(plan, unit);
    // Sets drop duplicates and sort by index: a teacher with two units in the ring still gets one
    // row. The resulting order fixes what a row or column number means for the cell functions.
    std::set<std::size_t> teachers;
    std::set<std::size_t> classes;
    for (std::size_t r : ring) {
        const TEinheit* x = plan.unit(r);
        // A teacher gets a row even when the unit is outside its active phase, but a class needs
        // an active unit to get a column. The pointer needs no test because ringOf returns only
        // numbers that plan.unit resolved.
        if (x->Lehrer)
            teachers.insert(x->Lehrer);
        if (x->Klasse && IsUnitInActivePhase(day, r))
            classes.insert(x->Klasse);
    }
    panel.entry = entry;
    panel.teachers.assign(teachers.begin(), teachers.end());
    panel.classes.assign(classes.begin(), classes.end());
    panel.corner = FormatSlotLabel(plan, e.Slot);
    for (std::size_t k : panel.classes)
        panel.columnHeads.push_back(GetEntityShortName(plan, EntityKind::Classes, k));
    for (std::size_t t : panel.teachers) {
        // With several active units of one teacher the last in ring order names the subject. It
        // stays 0 when none is active, and the row head is then the bare teacher name.
        std::size_t subject = 0;
        for (std::size_t r : ring)
            if (plan.unit(r)->Lehrer == t && IsUnitInActivePhase(day, r))
                subject = plan.unit(r)->Fach;
        std::string head = GetEntityShortName(plan, EntityKind::Teachers, t);
        if (subject)
            head += "(" + GetEntityShortName(plan, EntityKind::Subjects, subject) + ")";
        panel.rowHeads.push_back(head);
    }
    panel.cells.assign(panel.teachers.size(), std::vector<CouplingCell>(panel.classes.size()));
    for (std::size_t row = 0; row < panel.teachers.size(); ++row)
        for (std::size_t col = 0; col < panel.classes.size(); ++col) {
            const std::size_t t = panel.teachers[row];
            const std::size_t k = panel.classes[col];
            CouplingCell& cell = panel.cells[row][col];
            // Not every teacher teaches every class of the ring; where no active unit joins the
            // two, the cell keeps its defaults and stays empty.
            std::size_t found = 0;
            for (std::size_t r : ring)
                if (plan.unit(r)->Lehrer == t && plan.unit(r)->Klasse == k && IsUnitInActivePhase(day, r))
                    found = r;
            if (!found)
                continue;
            const TEinheit& x = *plan.unit(found);
            cell.hasUnit = true;
            cell.available = !IsClassAbsentInSlot(ctx, day, k, e.Slot, e.BisDatum, e.VonDatum);
            cell.text = GetEntityShortName(plan, EntityKind::Subjects, x.Fach);
            cell.greyText = (x.Flags & 0x100) != 0;
            // Looks for entries that concern this cell's teacher in the period of the selected
            // entry. Later matches overwrite the text of earlier ones, whereas one marked match is
            // enough to mark the cell.
            for (std::size_t i = 1; i <= day.EintragZahl; ++i) {
                const TVertretungseintrag& s = day.Eintraege[i];
                if ((s.Flags & (kNotALessonOfTheRing | F::WholeSchool)) || s.Slot != e.Slot || s.Lehrer != t)
                    continue;
                // A split entry counts for its own class only, while an unsplit one shows in each
                // column where the teacher has an active unit.
                if (s.has(F::SplitLesson) && s.Klasse != k)
                    continue;
                cell.substituted = true;
                cell.text = s.Vertreter ? GetEntityShortName(plan, EntityKind::Teachers, s.Vertreter) : "----";
                if (IsEntryMarked(day, i))
                    cell.marked = true;
            }
            // The pupil count is appended last, so it follows the subject, the substitute or the
            // dashes alike: 24 pupils without a substitute read "----(24)".
            cell.text += "(" + std::to_string(x.Schuelerzahl) + ")";
        }
    return panel;
}

std::size_t EntryForCouplingCell(const SubstContext&, const TTagesplan& day, const CouplingPanel& panel, int row,
                                 int column)
{
    // Negative values are ruled out before the casts, because -1 as std::size_t would be a huge
    // number.
    if (!validEntry(day, panel.entry) || row < 0 || column < 0 ||
        static_cast<std::size_t>(row) >= panel.teachers.size() ||
        static_cast<std::size_t>(column) >= panel.classes.size())
        return 0;
    // The search pattern is a copy of the panel's entry with teacher and class exchanged, so its
    // other fields still have to fit and the day itself is not touched.
    TVertretungseintrag pattern = day.Eintraege[panel.entry];
    pattern.Lehrer = static_cast<std::uint16_t>(panel.teachers[static_cast<std::size_t>(row)]);
    pattern.Klasse = static_cast<std::uint16_t>(panel.classes[static_cast<std::size_t>(column)]);
    pattern.Flags &= ~F::SplitLesson;
    std::size_t found = FindMatchingEntry(day, pattern);
    // The first search runs without the split flag. When it hits a split entry, the search is
    // repeated with the flag set, and that second result counts even if it is 0.
    if (found && day.Eintraege[found].has(F::SplitLesson)) {
        pattern.Flags |= F::SplitLesson;
        found = FindMatchingEntry(day, pattern);
    }
    return found;
}

CouplingMenu PrepareCouplingMenu(const SubstContext& ctx, const TTagesplan& day, const CouplingPanel& panel, int row,
                                 int column)
{
    CouplingMenu menu;
    menu.entry = EntryForCouplingCell(ctx, day, panel, row, column);
    const std::size_t e = menu.entry;
    menu.markVisible = menu.splitVisible = e > 0;
    menu.markCaption = e && IsEntryMarked(day, e) ? "Markierung aufheben" : "Markieren";
    menu.splitCaption = e && day.Eintraege[e].has(F::SplitLesson) ? "Einheit wieder zusammenf\xFChren" : "Einheit splitten";
    // A substitute already shown in the cell takes precedence. Otherwise the row's teacher is
    // offered if present for the period and dates of the panel's entry. Only the row is tested
    // here, so a row head with column -1 can still offer its teacher.
    if (e && day.Eintraege[e].Vertreter) {
        menu.teacherToCouple = day.Eintraege[e].Vertreter;
    } else if (validEntry(day, panel.entry) && row >= 0 && static_cast<std::size_t>(row) < panel.teachers.size()) {
        const std::size_t t = panel.teachers[static_cast<std::size_t>(row)];
        const TVertretungseintrag& shown = day.Eintraege[panel.entry];
        if (IsTeacherPresentInSlot(ctx, day, t, shown.Slot, shown.VonDatum, shown.BisDatum))
            menu.teacherToCouple = t;
    }
    bool anyMarked = false;
    for (std::size_t i = 1; i <= day.EintragZahl; ++i)
        if (IsEntryMarked(day, i)) {
            anyMarked = true;
            // Marks in another period cannot share one substitute.
            if (validEntry(day, panel.entry) && day.Eintraege[i].Slot != day.Eintraege[panel.entry].Slot)
                menu.teacherToCouple = 0;
        }
    // Needs both a mark somewhere in the day and a teacher that survived the loop: with the panel
    // in slot 12, a single mark in slot 13 hides the item.
    menu.coupleVisible = anyMarked && menu.teacherToCouple != 0;
    return menu;
}

bool ToggleEntryMark(TTagesplan& day, std::size_t entry)
{
    if (!validEntry(day, entry) || !IsSubstitutionEntryUsed(day, entry) ||
        (day.Eintraege[entry].Flags & kUnmarkableEntry))
        return false;
    SetEntryMarked(day, entry, !IsEntryMarked(day, entry));
    return true;
}

void SplitOrMergeEntry(SubstContext& ctx, TTagesplan& day, std::size_t entry)
{
    if (!validEntry(day, entry) || !IsSubstitutionEntryUsed(day, entry))
        return;
    if (day.Eintraege[entry].has(F::SplitLesson))
        MergeSplitEntries(ctx, day, entry, true);
    else
        SplitEntryByCoupling(ctx, day, entry, true);
    // Closed after the split or merge is complete, so that its journalled changes are undone
    // together.
    if (ctx.Journal)
        ctx.Journal->CloseUndoGroup();
}

bool CoupleMarkedEntries(SubstContext& ctx, TTagesplan& day, std::size_t teacher, bool cellHasEntry,
                         SubstitutionWarnings& warnings)
{
    if (teacher == 0)
        return false;
    TVertretungskandidat candidate;
    candidate.Lehrer = static_cast<std::uint16_t>(teacher);
    candidate.Merkmale = CandidateFlag::Joined | (cellHasEntry ? CandidateFlag::AlreadySubstitutes : 0u);
    // Must come before the search for the first mark, since tidying may move entries and an index
    // found earlier could then point to another one.
    TidyDay(ctx, day);
    std::size_t first = 0;
    for (std::size_t i = 1; i <= day.EintragZahl && !first; ++i)
        if (IsEntryMarked(day, i))
            first = i;
    bool assigned = false;
    // Only the first marked entry is passed on. The marks of the others are still set during the
    // call, which is why they are cleared after it and not before.
    if (first)
        assigned = AssignSubstituteTeacher(ctx, day, first, candidate, warnings);
    if (ctx.Journal)
        ctx.Journal->CloseUndoGroup();
    // Runs whether or not the assignment succeeded, so a failed attempt also leaves no marks
    // behind.
    ClearEntryMarks(day);
    return assigned;
}

SubstitutionPopup PrepareSubstitutionPopup(const TTagesplan& day, std::size_t entry)
{
    SubstitutionPopup p;
    if (!validEntry(day, entry))
        return p;
    const TVertretungseintrag& e = day.Eintraege[entry];
    if (IsSubstitutionEntryUsed(day, entry)) {
        const bool marked = IsEntryMarked(day, entry);
        p.markVisible = !marked && !(e.Flags & kUnmarkableEntry);
        p.unmarkVisible = marked;
        // Splitting is offered only for an unsplit lesson with both a class and a teacher that is
        // not excluded.
        p.splitVisible = !(e.Flags & (kNotALessonOfTheRing | F::Excluded | F::SplitLesson)) && e.Klasse && e.Lehrer;
        p.mergeVisible = e.has(F::SplitLesson);
    }
    // All three bits are compared at once: an entry that carries Supervision together with Absence
    // or TeacherAbsent does not count as a supervision here.
    const bool supervision = (e.Flags & (F::Supervision | F::Absence | F::TeacherAbsent)) == F::Supervision;
    p.supervisionVisible = supervision || (e.Slot == 0 && e.Klasse == 0 && e.Raum == 0);
    p.supervisionCaption = supervision ? "&Aufsicht ver\xE4ndern" : "&Aufsicht einsetzen";
    return p;
}

AbsencePopup PrepareAbsencePopup(const TTagesplan& day, std::size_t entry, char code)
{
    AbsencePopup p;
    if (code != 'S' || entry < 1 || entry > day.EintragZahl)
        return p;
    const TVertretungseintrag& e = day.Eintraege[entry];
    p.breakItemsVisible = true;
    // The flags store the exclusion, so a cleared bit means that the break is taken in and the
    // item is checked.
    p.breakBeforeChecked = !e.has(F::BreakBeforeExcluded);
    p.breakAfterChecked = !e.has(F::BreakAfterExcluded);
    return p;
}

void ToggleAbsenceBreak(SubstContext& ctx, TTagesplan& day, std::size_t entry, bool before)
{
    if (entry < 1 || entry > day.EintragZahl)
        return;
    // The journal needs the entry as it was, so the copy has to be taken before the flags are
    // toggled.
    const TVertretungseintrag previous = day.Eintraege[entry];
    TVertretungseintrag& e = day.Eintraege[entry];
    e.Flags ^= before ? F::BreakBeforeExcluded : F::BreakAfterExcluded;
    if (IsAbsenceEntryUsed(day, entry))
        e.Flags |= F::Nachtrag;
    day.Geaendert = 1;
    if (ctx.Journal) {
        ctx.Journal->JournalChangedEntry(day, previous, entry, false);
        ctx.Journal->CloseUndoGroup();
    }
}

} // namespace korva
