/*
 * Computes hour, pupil and room statistics for a selection of teachers, classes, subjects, rooms
 * and slots, and lays them out as grids of text. The selection sets are the common filter, while
 * mode and window choose what is counted and how the grid is built. Lessons per slot take two
 * steps: CountLessonsPerSlot gathers numbers by day and period, and LessonsPerSlotGrid turns them
 * into text. LessonsAtDayPeriod lists the lessons of a single cell. The plan is only read;
 * HideSubjectsWithoutLessons is the one routine that changes the caller's selection.
 */
#include "checks/plan_statistics.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_texts.h"
#include "plandata/hour_counts.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/slot_access.h"

#include <algorithm>
#include <set>

namespace korva {

// Earlier texts are dropped and the widths go back to 64, so callers set contents and widths after
// this call.
void StatGrid::resize(std::size_t r, std::size_t c)
{
    rows = r;
    cols = c;
    cells.assign(r * c, std::string());
    widths.assign(c, 64);
}

StatisticsSets AllStatisticsSets(const tdaten2& plan)
{
    StatisticsSets sets;
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t)
        IncludeSetMember(t, sets.teachers);
    for (std::size_t k = 1; k <= plan.KlassenZahl; ++k)
        IncludeSetMember(k, sets.classes);
    for (std::size_t f = 1; f <= plan.FaecherZahl; ++f)
        IncludeSetMember(f, sets.subjects);
    for (std::size_t r = 1; r <= plan.RaeumeZahl; ++r)
        IncludeSetMember(r, sets.rooms);
    // Slot numbers from kMembers upward do not fit into the slot set and stay unselected.
    // RoomStatisticsGrid stops at the same bound.
    for (std::size_t s = 1; s <= plan.SlotZahl && s < TSlotSet::kMembers; ++s)
        IncludeSetMember(s, sets.slotSet);
    return sets;
}

// The second argument chooses planned (1) or placed (2) hours. countSupervised affects only the
// two teacher sums, since the class sums do not take it.
TotalStatistics ComputeTotalStatistics(const tdaten2& plan, const StatisticsSets& sets)
{
    TotalStatistics t;
    t.teacherPlanned = SumHoursByTeacherSelection(plan, 1, sets.teachers, sets.classes, sets.subjects, sets.countSupervised);
    t.teacherPlaced = SumHoursByTeacherSelection(plan, 2, sets.teachers, sets.classes, sets.subjects, sets.countSupervised);
    t.classPlanned = SumHoursByClassSelection(plan, 1, sets.teachers, sets.classes, sets.subjects);
    t.classPlaced = SumHoursByClassSelection(plan, 2, sets.teachers, sets.classes, sets.subjects);
    return t;
}

StatGrid TotalStatisticsGrid(const TotalStatistics& totals)
{
    StatGrid g;
    g.resize(3, 3);
    g.fixedRows = 1;
    g.fixedCols = 1;
    g.at(1, 0) = "Lehrerstunden";
    g.at(2, 0) = "Klassenstunden";
    g.at(0, 1) = "L.Deputat";
    g.at(0, 2) = "Verplant";
    g.at(1, 1) = std::to_string(totals.teacherPlanned);
    g.at(1, 2) = std::to_string(totals.teacherPlaced);
    g.at(2, 1) = std::to_string(totals.classPlanned);
    g.at(2, 2) = std::to_string(totals.classPlaced);
    return g;
}

namespace {

// Modes 1 and 3 combine subjects into groups. TeacherHoursGrid also uses the mode for its layout:
// 0 and 1 give planned and placed hours, other values give planned hours by year level.
bool groupsSubjects(int mode) { return mode == 1 || mode == 3; }

// The row subjects and each row's subject set: single subjects, or a group's lead subject with
// every subject of its group (the lead gets its row even when it is filtered out itself).
std::vector<std::pair<std::size_t, TAuswahlMenge>> rowSubjects(const tdaten2& plan, const TAuswahlMenge& subjects, int mode)
{
    std::vector<std::pair<std::size_t, TAuswahlMenge>> rows;
    for (std::size_t f = 1; f <= plan.FaecherZahl; ++f) {
        const std::uint16_t group = plan.subject(f)->Fachgruppe;
        TAuswahlMenge set{};
        IncludeSetMember(f, set);
        if (!groupsSubjects(mode)) {
            if (IsSetMember(f, subjects))
                rows.emplace_back(f, set);
            continue;
        }
        const bool lead = group == f;
        // A group member that is not the lead gets no row of its own. If subjects 3, 4 and 5 all
        // have Fachgruppe 3, only subject 3 makes a row, and its set is {3, 4, 5}, whether or not
        // 4 and 5 are selected.
        if (!(lead || (group == 0 && IsSetMember(f, subjects))))
            continue;
        for (std::size_t o = 1; o <= plan.FaecherZahl; ++o) {
            const std::uint16_t g = plan.subject(o)->Fachgruppe;
            // The second condition serves a subject without group that others name as theirs: with
            // Fachgruppe 0 at subject 7 and 7 at subject 8, row 7 covers both.
            if ((group != 0 && g == group) || g == f)
                IncludeSetMember(o, set);
        }
        rows.emplace_back(f, set);
    }
    return rows;
}

std::string subjectLabel(const tdaten2& plan, std::size_t f) { return std::string(plan.subject(f)->Kuerzel.view()); }

} // namespace

// Row 0 holds the headings, row 1 the sums, and the subjects follow from row 2, which is why cells
// are addressed with 2 + i. The sums are added up while the subject rows are filled and written
// afterwards.
StatGrid TeacherHoursGrid(const tdaten2& plan, const StatisticsSets& sets, int mode, StatisticsWindow window)
{
    const bool analysis = window == StatisticsWindow::Analysis;
    const auto rows = rowSubjects(plan, sets.subjects, mode);
    StatGrid g;
    if (mode == 0 || mode == 1) {
        g.resize(2 + rows.size(), 3);
        g.fixedRows = 2;
        g.fixedCols = 1;
        g.widths = {50, analysis ? 70 : 50, analysis ? 70 : 64};
        g.at(0, 1) = "Deputat";
        g.at(0, 2) = "verplant";
        g.at(1, 0) = "SUMME";
        // A subject belongs to the set of at most one row, so adding up the rows counts no hours
        // twice.
        unsigned planned = 0, placed = 0;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const auto& [f, set] = rows[i];
            const unsigned a = SumPlannedHoursByTeacher(plan, sets.teachers, sets.classes, set, sets.countSupervised);
            const unsigned b = SumPlacedHoursByTeacher(plan, sets.teachers, sets.classes, set, sets.countSupervised);
            g.at(2 + i, 0) = subjectLabel(plan, f);
            g.at(2 + i, 1) = std::to_string(a);
            g.at(2 + i, 2) = std::to_string(b);
            planned += a;
            placed += b;
        }
        g.at(1, 1) = std::to_string(planned);
        g.at(1, 2) = std::to_string(placed);
        return g;
    }
    // The ordered set gives each year level once and ascending. Headings, cells and column totals
    // rely on walking it in this same order, with the counter c as column offset.
    std::set<std::uint16_t> levels;
    for (std::size_t k = 1; k <= plan.KlassenZahl; ++k)
        if (IsSetMember(k, sets.classes))
            levels.insert(plan.schoolClass(k)->Jahrgangsstufe);
    // Without a selected class there are no levels; the minimum of 3 still leaves one column
    // beside the two fixed ones.
    g.resize(2 + rows.size(), std::max<std::size_t>(3, 2 + levels.size()));
    g.fixedRows = 2;
    g.fixedCols = 2;
    g.widths.assign(g.cols, analysis ? 35 : 30);
    g.widths[0] = 50;
    g.widths[1] = analysis ? 60 : 50;
    g.at(0, 1) = "Deputat";
    g.at(1, 0) = "SUMME";
    std::vector<unsigned> columnTotals(levels.size(), 0);
    unsigned grand = 0;
    std::size_t c = 0;
    for (std::uint16_t level : levels)
        g.at(0, 2 + c++) = std::to_string(level);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& [f, set] = rows[i];
        g.at(2 + i, 0) = subjectLabel(plan, f);
        unsigned rowTotal = 0;
        c = 0;
        for (std::uint16_t level : levels) {
            // Every selected class falls into exactly one level, so the row total built from the
            // level columns covers the whole class selection. For example, 4 hours in one level
            // and 6 in another give 10 in column 1.
            TAuswahlMenge classes{};
            for (std::size_t k = 1; k <= plan.KlassenZahl; ++k)
                if (IsSetMember(k, sets.classes) && plan.schoolClass(k)->Jahrgangsstufe == level)
                    IncludeSetMember(k, classes);
            const unsigned h = SumPlannedHoursByTeacher(plan, sets.teachers, classes, set, sets.countSupervised);
            g.at(2 + i, 2 + c) = std::to_string(h);
            columnTotals[c] += h;
            rowTotal += h;
            ++c;
        }
        g.at(2 + i, 1) = std::to_string(rowTotal);
        grand += rowTotal;
    }
    g.at(1, 1) = std::to_string(grand);
    for (c = 0; c < columnTotals.size(); ++c)
        g.at(1, 2 + c) = std::to_string(columnTotals[c]);
    return g;
}

// The subject selection is rebuilt from scratch: without hide every subject is selected again,
// whatever was chosen before. With hide the result depends on the current teachers, classes and
// countSupervised, so these must be set first. Only planned hours count, so a subject with planned
// but unplaced lessons stays.
void HideSubjectsWithoutLessons(const tdaten2& plan, StatisticsSets& sets, bool hide)
{
    for (std::size_t f = 1; f <= plan.FaecherZahl; ++f) {
        bool keep = true;
        if (hide) {
            TAuswahlMenge one{};
            IncludeSetMember(f, one);
            keep = SumPlannedHoursByTeacher(plan, sets.teachers, sets.classes, one, sets.countSupervised) > 0;
        }
        AssignSetMember(f, sets.subjects, keep);
    }
}

bool PassesPupilChoice(const TEinheit& unit, int choice)
{
    // Units with neither of the two bits in 0x300 pass under every choice. Values of choice other
    // than 0 and 1 filter nothing.
    if ((unit.Flags & 0x300) == 0)
        return true;
    switch (choice) {
    case 0:
        return unit.Flags != 0x100;
    case 1:
        return unit.Flags != 0x200;
    default:
        return true;
    }
}

// Adds up the pupils of the ring units that have the same teacher as the given unit. If that
// teacher has units with 12 and 15 pupils in the ring and a colleague has one with 20, the result
// is 27. A unit number without a unit gives 0.
std::uint16_t GroupPupilCount(const tdaten2& plan, std::size_t unit)
{
    const TEinheit* e = plan.unit(unit);
    if (!e)
        return 0;
    unsigned sum = 0;
    ForEachRingUnit(plan, unit, [&](std::size_t u) {
        const TEinheit& r = *plan.unit(u);
        if (r.Lehrer == e->Lehrer)
            sum += r.Schuelerzahl;
    });
    // The sum is built in a wider type and capped at 65535, so a large ring cannot wrap around to
    // a small number.
    return static_cast<std::uint16_t>(std::min(sum, 0xFFFFu));
}

namespace {

// The teacher is not tested here, because the callers already loop over the selected teachers
// only.
bool inSets(const TEinheit& e, const StatisticsSets& sets)
{
    return IsSetMember(e.Fach, sets.subjects) && IsSetMember(e.Klasse, sets.classes);
}

} // namespace

// Walks the slots of each selected teacher, so a coupled lesson with two selected teachers counts
// once for each of them. Mode 1 counts lessons, other modes count pupils.
DayPeriodGrid<unsigned> CountLessonsPerSlot(const tdaten2& plan, const StatisticsSets& sets, int mode, int choice,
                                            StatisticsWindow window)
{
    DayPeriodGrid<unsigned> counts{};
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t) {
        if (!IsSetMember(t, sets.teachers))
            continue;
        for (std::size_t s = 1; s <= plan.SlotZahl; ++s) {
            // Only positive entries are used as unit numbers; a free slot or another kind of entry
            // adds nothing.
            const int entry = slots::teacherEntryValue(plan, t, s);
            const TEinheit* e = entry > 0 ? plan.unit(static_cast<std::size_t>(entry)) : nullptr;
            if (!e)
                continue;
            const int day = slots::dayOfSlot(plan, s), period = slots::periodOfSlot(plan, s);
            // Day and period index the result directly, so this test keeps the write inside the
            // grid.
            if (day < 1 || day > static_cast<int>(kMaxTage) || period < 1 || period > static_cast<int>(kMaxStunden))
                continue;
            unsigned& cell = counts[day][period];
            // The analysis window filters each ring unit of the teacher by itself, the other
            // window only the unit entered in the slot. If that unit has 12 pupils of a selected
            // class and the teacher's second ring unit 15 of an unselected one, analysis adds 12
            // and the other window 27.
            if (window == StatisticsWindow::Analysis) {
                unsigned sum = 0;
                ForEachRingUnit(plan, static_cast<std::size_t>(entry), [&](std::size_t u) {
                    const TEinheit& r = *plan.unit(u);
                    if (r.Lehrer == t && inSets(r, sets) && PassesPupilChoice(r, choice))
                        sum += r.Schuelerzahl;
                });
                // A lesson counts here only when its matching units have pupils; units with a
                // pupil count of 0 leave the cell unchanged.
                if (mode == 1)
                    cell += sum > 0 ? 1 : 0;
                else
                    cell += sum;
            } else if (inSets(*e, sets) && PassesPupilChoice(*e, choice)) {
                cell += mode == 1 ? 1u : GroupPupilCount(plan, static_cast<std::size_t>(entry));
            }
        }
    }
    return counts;
}

// Days are rows and periods are columns: column 0 has the day name, column 1 the day total, and
// period p stands in column 1 + p. Totals exist only in mode 1; otherwise column 1 stays empty and
// the sum row is left out.
StatGrid LessonsPerSlotGrid(const tdaten2& plan, const DayPeriodGrid<unsigned>& counts, int mode)
{
    const std::size_t days = std::min<std::size_t>(plan.TageZahl, kMaxTage);
    const std::size_t periods = std::min<std::size_t>(plan.StundenProTag, kMaxStunden);
    StatGrid g;
    g.resize(1 + days + (mode == 1 ? 1 : 0), 2 + periods);
    g.fixedRows = 1;
    g.fixedCols = 2;
    g.widths.assign(g.cols, 28);
    g.widths[0] = 100;
    g.widths[1] = mode == 1 ? 50 : 20;
    for (std::size_t p = 1; p <= periods; ++p)
        g.at(0, 1 + p) = std::string(plan.Stunden[p].Kuerzel.view());
    // One element more than there are periods, so that the period number itself is the index and
    // element 0 stays unused.
    std::vector<unsigned> columnTotals(periods + 1, 0);
    unsigned grand = 0;
    for (std::size_t d = 1; d <= days; ++d) {
        g.at(d, 0) = std::string(plan.Tage[d].Name.view());
        unsigned dayTotal = 0;
        for (std::size_t p = 1; p <= periods; ++p) {
            g.at(d, 1 + p) = std::to_string(counts[d][p]);
            dayTotal += counts[d][p];
            columnTotals[p] += counts[d][p];
        }
        if (mode == 1)
            g.at(d, 1) = std::to_string(dayTotal);
        grand += dayTotal;
    }
    if (mode == 1) {
        const std::size_t sumRow = days + 1;
        g.at(sumRow, 1) = std::to_string(grand);
        for (std::size_t p = 1; p <= periods; ++p)
            g.at(sumRow, 1 + p) = std::to_string(columnTotals[p]);
    }
    return g;
}

// Gives one line per selected teacher, so a coupled lesson can appear several times. Subject and
// class are tested on the unit entered in the slot. Outside mode 1 the pupil choice applies too,
// and the pupil count of the teacher's group follows the text. A day and period without a slot
// give an empty list.
std::vector<std::string> LessonsAtDayPeriod(const tdaten2& plan, const StatisticsSets& sets, int mode, int choice,
                                            std::size_t day, std::size_t period)
{
    std::vector<std::string> lines;
    const std::size_t slot = plan.slotAt(day, period);
    if (slot == 0)
        return lines;
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t) {
        if (!IsSetMember(t, sets.teachers))
            continue;
        const int entry = slots::teacherEntryValue(plan, t, slot);
        const TEinheit* e = entry > 0 ? plan.unit(static_cast<std::size_t>(entry)) : nullptr;
        if (!e || !inSets(*e, sets))
            continue;
        if (mode == 1)
            lines.push_back(FormatUnitText(plan, entry));
        else if (PassesPupilChoice(*e, choice))
            lines.push_back(FormatUnitText(plan, entry) + " " +
                            std::to_string(GroupPupilCount(plan, static_cast<std::size_t>(entry))));
    }
    return lines;
}

StatGrid RoomStatisticsGrid(const tdaten2& plan, const StatisticsSets& sets, StatisticsWindow window)
{
    const bool analysis = window == StatisticsWindow::Analysis;
    const std::size_t n = CountSetMembers(sets.rooms, 1, std::min<std::size_t>(plan.RaeumeZahl, TAuswahlMenge::kMembers - 1));
    std::size_t afternoon = 0, morning = 0;
    // Slots up to and including MorgenSlotZahl are morning: with 30, slot 30 is morning and slot
    // 31 afternoon. The same test below must agree with this one, since these counts become the
    // divisors of the percentages.
    for (std::size_t s = 1; s <= plan.SlotZahl && s < TSlotSet::kMembers; ++s)
        if (IsSetMember(s, sets.slotSet))
            ++(s > plan.MorgenSlotZahl ? afternoon : morning);
    const std::size_t days = std::min<std::size_t>(plan.TageZahl, kMaxTage);
    const std::size_t periods = std::min<std::size_t>(plan.StundenProTag, kMaxStunden);
    StatGrid g;
    // The rows are the heading, the periods, one blank row, the summary lines and a spare row.
    // With 8 periods the summary starts at row 10, and the grid has 13 rows, or 14 with the extra
    // line of the analysis window.
    g.resize(1 + periods + (analysis ? 5 : 4), 1 + days);
    g.fixedRows = 1;
    g.fixedCols = 1;
    // Without a selected room the grid is returned in full size but blank, headings included.
    if (n == 0)
        return g;
    for (std::size_t d = 1; d <= days; ++d)
        g.at(0, d) = std::string(plan.Tage[d].Kuerzel.view());
    for (std::size_t p = 1; p <= periods; ++p)
        g.at(p, 0) = std::string(plan.Stunden[p].Kuerzel.view());
    g.at(0, 0) = analysis ? "frei" : std::to_string(n) + " R.";
    // c collects the free rooms of the afternoon slots and d those of the morning slots.
    std::size_t c = 0, d = 0;
    for (std::size_t s = 1; s <= plan.SlotZahl && s < TSlotSet::kMembers; ++s) {
        if (!IsSetMember(s, sets.slotSet))
            continue;
        std::size_t free = 0;
        for (std::size_t r = 1; r <= plan.RaeumeZahl; ++r)
            if (IsSetMember(r, sets.rooms) && GetRoomOccupant(plan, r, s, 1) == 0)
                ++free;
        const int day = slots::dayOfSlot(plan, s), period = slots::periodOfSlot(plan, s);
        // A slot outside the shown days and periods gets no cell but still enters the free sums,
        // matching the slot counts taken above.
        if (day >= 1 && static_cast<std::size_t>(day) <= days && period >= 1 && static_cast<std::size_t>(period) <= periods)
            g.at(static_cast<std::size_t>(period), static_cast<std::size_t>(day)) = std::to_string(free);
        (s > plan.MorgenSlotZahl ? c : d) += free;
    }
    std::size_t row = periods + 2;
    if (analysis) {
        g.at(row, 0) = "Gesamt";
        // The escape is the single-byte code of the umlaut. It ends there only because the next
        // letter is no hex digit; a letter from a to f would be read as part of it.
        g.at(row, 1) = std::to_string(n) + " R\xE4ume";
        ++row;
    }
    g.at(row, 0) = "Vorm.";
    // The share is taken of rooms times slots and cut to whole percent: 10 rooms in 30 morning
    // slots with 200 free places give 20000 / 300 = 66. The test avoids a division by zero when no
    // morning slot is selected.
    if (n * morning != 0)
        g.at(row, 1) = std::to_string(d * 100 / (n * morning)) + "% frei";
    ++row;
    g.at(row, 0) = "Nachm.";
    if (n * afternoon != 0)
        g.at(row, 1) = std::to_string(c * 100 / (n * afternoon)) + "% frei";
    return g;
}

} // namespace korva
