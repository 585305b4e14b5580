/*
 * Turns a chosen set of lesson units into a coloured table of their placement, and answers
 * questions about that table. BuildUnitList collects and sorts the units for the current mode.
 * FillGrid then sizes the grid from that list and has fillRow write the texts, the colours and one
 * flag byte per row and per cell. StatusText and PrintLines read back the grid's texts together
 * with these flags and column positions, so they need the grid of the latest FillGrid.
 * ApplyExtraColors stands apart: it paints subject colours into a class's week plan and uses no
 * table data except the mode.
 */
#include "planviews/placement_overview_model.h"

#include "planviews/plan_grid_pool.h"
#include "planviews/week_plan_grid_model.h"

#include "plandata/coupling_rings.h"
#include "plandata/display_colors.h"
#include "plandata/entity_texts.h"
#include "plandata/basic_helpers.h"
#include "plandata/lesson_forms.h"
#include "plandata/placement_ratings.h"
#include "plandata/plain_message.h"
#include "plandata/plan_entries.h"
#include "plandata/predicates.h"
#include "plandata/program_settings.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/tdaten2.h"
#include "plandata/week_distribution.h"
#include "plandata/week_grid.h"

#include <algorithm>
#include <cstdio>

namespace korva {

namespace {

// Colours hold blue in the high byte and red in the low one, so 0x0000FF is red and 0xFFFF00 is
// aqua.
constexpr Color DarkRed = 0x000080;
constexpr Color Fuchsia = 0xFF00FF;
constexpr Color Yellow = 0x00FFFF;
constexpr Color LessonFormColour = 0x866CFF;
constexpr Color Red = 0x0000FF;
constexpr Color Aqua = 0xFFFF00;

// Backgrounds of the subject features 1..10.
constexpr std::array<Color, 11> FeatureColours{0,        0x00FF00, 0xFFFF00, 0x00FFFF, 0x008080, 0x800080,
                                               0xFF0000, 0x008000, 0xFF00FF, 0x808000, 0x000080};
// Backgrounds of the concentration ratings 0..3.
constexpr std::array<Color, 4> RatingColours{syscolor::Window, 0xC0C0C0, 0x00FF00, 0xFF00FF};

// Relies on the numbering of the slots: morning slots come first, so with MorgenSlotZahl at 30,
// slot 30 is morning and slot 31 is afternoon.
bool isAfternoonSlot(const tdaten2& plan, int slot)
{
    return slot > plan.MorgenSlotZahl;
}

} // namespace

// Has to run before FillGrid and again after a change of mode, class or filter. A null pool is
// accepted and gives an empty list in mode 2.
void PlacementOverviewModel::BuildUnitList(const PlanGridPool* pool)
{
    const tdaten2& p = plan();
    // In mode 1 the afternoon days depend on the shown class alone, so one calculation serves all
    // rows; in modes 2 and 3 fillRow works them out per unit.
    if (m_mode == 1)
        m_afternoonDays = AfternoonDays(0);
    m_units.clear();
    // Unit numbers start at 1, and the walk ends at the first number without a record.
    for (std::size_t u = 1; u <= p.LeiteinheitenZahl && p.unit(u); ++u) {
        bool take = false;
        if (m_mode == 1)
            take = DoesRingContainClass(p, static_cast<std::size_t>(m_shownClass), u);
        else if (m_mode == 2)
            take = pool && pool->IsUnitInPool(static_cast<int>(u), 2);
        else if (m_mode == 3)
            take = IsSetMember(u, m_filter);
        // The collecting limit of 95 lies above the display limit of 92, so that an overlong list
        // can still be recognised below. With 200 matching units, the first 95 by number are
        // collected, the message appears and 92 remain.
        if (take && static_cast<int>(m_units.size()) < kOverviewMaxUnits)
            m_units.push_back(static_cast<int>(u));
    }
    // Each position against every later one, as the list was always sorted.
    for (std::size_t i = 0; i < m_units.size(); ++i)
        for (std::size_t j = i + 1; j < m_units.size(); ++j)
            if (p.unit(static_cast<std::size_t>(m_units[j]))->Fach < p.unit(static_cast<std::size_t>(m_units[i]))->Fach)
                std::swap(m_units[i], m_units[j]);
    // The list is ordered by subject number, not by subject name, so the cut drops the units with
    // the highest subject numbers among those collected.
    if (static_cast<int>(m_units.size()) > kOverviewShownUnits) {
        ShowPlainMessage("Es k\xF6nnen maximal " + std::to_string(kOverviewShownUnits) + " Einheit angezeigt werden");
        m_units.resize(kOverviewShownUnits);
    }
}

// Index 0 of the result stays false, because days count from 1. Unit 0 stands for the shown class
// and is not looked up as a unit.
std::array<bool, 7> PlacementOverviewModel::AfternoonDays(int unit) const
{
    const tdaten2& p = plan();
    std::vector<std::size_t> classes;
    if (unit == 0)
        classes.push_back(static_cast<std::size_t>(m_shownClass));
    else
        ForEachRingUnit(p, static_cast<std::size_t>(unit), [&](std::size_t v) { classes.push_back(p.unit(v)->Klasse); });
    std::array<bool, 7> days{};
    // The second limit keeps d inside the array of seven.
    for (int d = 1; d <= p.TageZahl && d <= 6; ++d) {
        for (std::size_t klasse : classes) {
            const tkla2* k = p.schoolClass(klasse);
            if (!k)
                continue;
            // The loop ends with the first afternoon lesson found, so a later free period cannot
            // set the day back to false.
            for (int period = 1; period <= p.StundenProTag && !days[static_cast<std::size_t>(d)]; ++period) {
                const int s = p.slotAt(static_cast<std::size_t>(d), static_cast<std::size_t>(period));
                // Slot 0 means that this day and period has no slot, and a plan entry above 0
                // counts as a lesson.
                days[static_cast<std::size_t>(d)] = s != 0 && isAfternoonSlot(p, s) && k->Plan[static_cast<std::size_t>(s)] > 0;
            }
            // One class with an afternoon lesson settles the day for the whole coupling.
            if (days[static_cast<std::size_t>(d)])
                break;
        }
    }
    return days;
}

// Goes through the units coupled with this one and compares the room each teacher has at the slot
// with the room the unit asks for. A coupling without a room requirement has no problem by
// definition.
bool PlacementOverviewModel::HasRoomProblemAt(int unit, int slot) const
{
    const tdaten2& p = plan();
    if (unit == 0 || slot == 0 || !p.unit(static_cast<std::size_t>(unit)) ||
        !HasCouplingRoomRequirement(p, static_cast<std::size_t>(unit), 255, programState().Settings))
        return false;
    bool problem = false;
    ForEachRingUnit(p, static_cast<std::size_t>(unit), [&](std::size_t v) {
        const TEinheit& e = *p.unit(v);
        // Units that name neither a room nor a room group, or carry one of these two flag bits,
        // are passed over and the walk goes on.
        if ((e.Raum == 0 && e.Fachraumgruppe == 0) || (e.Flags & (0x1 | 0x100)))
            return true;
        const int room = GetTeacherRoom(p, e.Lehrer, static_cast<std::size_t>(slot), 1);
        // A fixed room takes precedence over the room group. With Raum 12 and the teacher in room
        // 14 there is a problem even if 14 belongs to the group; with Raum 0, room 14 is accepted
        // when the group contains it.
        problem = room <= 0 || (e.Raum != 0 && room != e.Raum) ||
                  (e.Raum == 0 && !IsRoomInUnitRoomGroup(p, static_cast<std::size_t>(room), v));
        // Each checked unit overwrites the result, so the walk has to end at the first problem,
        // which the false return asks for. Otherwise a later unit in its right room would clear
        // it.
        return !problem;
    });
    return problem;
}

// The unit must exist, as its record is dereferenced without a test; BuildUnitList lists existing
// units only.
std::string PlacementOverviewModel::unitLabel(int unit) const
{
    const tdaten2& p = plan();
    const TEinheit& e = *p.unit(static_cast<std::size_t>(unit));
    std::string text;
    if (m_mode == 1) {
        const TFach* subject = p.subject(e.Fach);
        const TLehrer* teacher = p.teacher(e.Lehrer);
        // Subject and space are cut to 6 characters and the whole label to 11. Subject "Ma" and
        // teacher "Mul" give "Ma Mul", while a subject of six or more letters loses the space. A
        // missing subject or teacher leaves its part empty.
        text = (std::string(subject ? std::string(subject->Kuerzel) : std::string()) + " ").substr(0, 6);
        text = (text + (teacher ? std::string(teacher->Kuerzel) : std::string())).substr(0, 11);
    } else {
        text = FormatUnitText(p, unit);
    }
    // A successor of 0 or the unit itself means a ring of one; another successor marks a coupled
    // unit with a star.
    if (e.Ringnachfolger != 0 && e.Ringnachfolger != unit)
        text += " *";
    return text;
}

// Rebuilds the whole grid from the current unit list and plan, so the flags and column positions
// change along with it.
void PlacementOverviewModel::FillGrid(ColourGridModel& grid)
{
    const tdaten2& p = plan();
    m_mostHours = 0;
    for (int u : m_units)
        m_mostHours = std::max<int>(m_mostHours, p.unit(static_cast<std::size_t>(u))->Wochenstunden);
    const bool average = programState().Settings.Durchschnitt;
    // The three extra columns are the unit, the hours and the double periods. With 5 weekly hours
    // at most there are 8 columns: slots in 2 to 6, doubles in 7. The average setting adds column
    // 8.
    const int cols = std::min(kOverviewMaxColumns, m_mostHours + 3) + (average ? 1 : 0);
    // An empty list still gives one blank row, for which UnitOfRow returns 0.
    const int rows = std::max<int>(1, static_cast<int>(m_units.size()));
    grid.SetFixedRows(0);
    grid.SetFixedCols(1);
    grid.ResizeAndClear(cols, rows, true);
    // 0 can stand for "no average column" because column 0 is always taken by the unit.
    m_averageCol = average ? cols - 1 : 0;
    m_doubleCol = average ? cols - 2 : cols - 1;
    grid.SetColWidth(0, 80);
    grid.SetColWidth(1, 35);
    for (int c = 2; c < m_doubleCol; ++c)
        grid.SetColWidth(c, 35);
    grid.SetColWidth(m_doubleCol, 70);
    if (average)
        grid.SetColWidth(m_averageCol, 35);
    // Both flag tables must have their full size before fillRow runs, as it takes references into
    // them.
    m_rowFlags.assign(static_cast<std::size_t>(rows), 0);
    m_cellFlags.assign(static_cast<std::size_t>(rows), std::vector<std::uint8_t>(static_cast<std::size_t>(cols), 0));
    for (std::size_t r = 0; r < m_units.size(); ++r)
        fillRow(grid, static_cast<int>(r), m_units[r]);
}

// Writes one row from left to right. Problems go both into the colours and into the flag bytes,
// from which StatusText later builds its wording.
void PlacementOverviewModel::fillRow(ColourGridModel& grid, int row, int unit)
{
    const tdaten2& p = plan();
    const TEinheit& e = *p.unit(static_cast<std::size_t>(unit));
    // The mark for lessons after an afternoon applies to units of 2 or 3 weekly hours, so for
    // other units the days are cleared rather than left over from the previous row.
    if (m_mode == 2 || m_mode == 3) {
        if (e.Wochenstunden == 2 || e.Wochenstunden == 3)
            m_afternoonDays = AfternoonDays(unit);
        else
            m_afternoonDays.fill(false);
    }
    std::uint8_t& flags = m_rowFlags[static_cast<std::size_t>(row)];
    std::vector<std::uint8_t>& cells = m_cellFlags[static_cast<std::size_t>(row)];
    flags = 0;
    std::fill(cells.begin(), cells.end(), 0);

    grid.SetCells(0, row, unitLabel(unit));
    const UnitDistributionGrade grade =
        GradeUnitWeekDistribution(p, static_cast<std::size_t>(unit), false, programState().Settings);
    // The clamp keeps the grade within both the colour table and the three flag bits of GradeMask.
    const int g = std::clamp(grade.grade, 0, 4);
    flags |= static_cast<std::uint8_t>(g);
    const std::array<Color, 5> gradeColours{0, programState().Colors.wc1, programState().Colors.wc2, programState().Colors.wc3, programState().Colors.wc4};
    // The colours after the frame width are frame, background and text. Grade 0 takes the neutral
    // button face, so entry 0 of the table is not used.
    if (g >= 1)
        grid.SetCellColors(0, row, 0, KeepColor, gradeColours[static_cast<std::size_t>(g)], syscolor::Window);
    else
        grid.SetCellColors(0, row, 0, KeepColor, syscolor::BtnFace, syscolor::WindowText);

    grid.SetCells(1, row, std::to_string(e.Verplant) + "/" + std::to_string(e.Wochenstunden));
    Color placedColour = programState().Colors.vgcexaktgesetzt;
    if (e.Verplant > e.Wochenstunden) {
        flags |= overviewrow::TooOften;
        placedColour = programState().Colors.vgczuviel;
    } else if (e.Verplant < e.Wochenstunden) {
        flags |= overviewrow::TooFew;
        placedColour = programState().Colors.vgczuwenig;
    }
    // A colour setting of 0 leaves the text colour as it is; the flag is set all the same.
    if (placedColour != 0)
        grid.SetCellColors(1, row, 0, KeepColor, KeepColor, placedColour);
    // This follows the text colour because that call passes a frame width of 0, whereas the dark
    // red frame needs its width of 2.
    if (grade.neighbourDays) {
        flags |= overviewrow::ConsecutiveDays;
        grid.SetCellColors(1, row, 2, DarkRed, KeepColor, KeepColor);
    }

    const bool demanding = !HasNoConcentrationDemand(p, static_cast<std::size_t>(unit));
    int col = 2;
    int previous = 0;
    // Going by day and then period yields the slots in time order, which the comparison with the
    // previous slot relies on.
    for (int d = 1; d <= p.TageZahl && d <= 6; ++d) {
        for (int period = 1; period <= p.StundenProTag; ++period) {
            const int s = p.slotAt(static_cast<std::size_t>(d), static_cast<std::size_t>(period));
            if (s == 0 || !IsUnitPlacedAt(p, static_cast<std::size_t>(unit), static_cast<std::size_t>(s)))
                continue;
            // A unit placed at more slots than columns remain loses the labels of its last slots.
            if (col < grid.GetColCount()) {
                grid.SetCells(col, row, FormatSlotShortLabel(p, static_cast<std::size_t>(s)));
                std::uint8_t& cell = cells[static_cast<std::size_t>(col)];
                // The first placed slot has no predecessor to compare with.
                if (previous != 0) {
                    const int previousDay = p.SlotTag[static_cast<std::size_t>(previous)];
                    // All conditions must hold together. If the unit is placed on day 1 and that
                    // day has an afternoon lesson, a slot on day 2 is marked, but one on day 3 is
                    // not, since 3 is not 1 + 1.
                    if (m_afternoonDays[static_cast<std::size_t>(previousDay)] &&
                        (e.Wochenstunden == 2 || e.Wochenstunden == 3) && demanding && d == previousDay + 1) {
                        cell |= overviewcell::AfterAfternoon;
                        grid.SetCellColors(col, row, 2, Fuchsia, KeepColor, KeepColor);
                    }
                }
                // Read after the frame may have been set, so that the calls below hand its width
                // on instead of resetting it.
                const TZellFarben look = grid.GetCellColors(col, row);
                if (!IsSlotAllowedByTimeSetting(p, static_cast<std::size_t>(unit), static_cast<std::size_t>(s))) {
                    cell |= overviewcell::TimeSetting;
                    grid.SetCellColors(col, row, look.frameWidth, KeepColor, Yellow, KeepColor);
                }
                // This background replaces the yellow of a broken time setting. Both flags stay
                // set, so the status line still names both.
                if (ViolatesLessonFormMark(p, static_cast<std::size_t>(unit), static_cast<std::size_t>(s))) {
                    cell |= overviewcell::LessonForm;
                    grid.SetCellColors(col, row, look.frameWidth, KeepColor, LessonFormColour, KeepColor);
                }
                // A room problem changes the text colour and therefore stays visible on top of
                // either background.
                if (HasRoomProblemAt(unit, s)) {
                    cell |= overviewcell::RoomProblem;
                    grid.SetCellColors(col, row, look.frameWidth, KeepColor, KeepColor, Red);
                }
            }
            // Both values advance even when the label no longer fits.
            previous = s;
            ++col;
        }
    }
    // The check returns false for a wrong number of double periods and fills in the count shown
    // here, for example "Doppel 2".
    UnitBlockCheck blocks;
    if (!CheckUnitBlocks(p, static_cast<std::size_t>(unit), blocks)) {
        flags |= overviewrow::WrongDoubles;
        grid.SetCells(m_doubleCol, row, "Doppel " + std::to_string(blocks.daysWithSeveralHours));
        grid.SetCellColors(m_doubleCol, row, 0, KeepColor, Aqua, KeepColor);
    }
    if (m_averageCol != 0) {
        char text[32];
        std::snprintf(text, sizeof text, "%5.2f", ComputeUnitAverageHour(p, static_cast<std::size_t>(unit)));
        grid.SetCells(m_averageCol, row, text);
    }
}

// A row outside the table has no marks, so callers need not test the index first.
std::uint8_t PlacementOverviewModel::RowFlags(int row) const
{
    return row >= 0 && row < static_cast<int>(m_rowFlags.size()) ? m_rowFlags[static_cast<std::size_t>(row)] : 0;
}

std::uint8_t PlacementOverviewModel::CellFlags(int col, int row) const
{
    if (row < 0 || row >= static_cast<int>(m_cellFlags.size()))
        return 0;
    const std::vector<std::uint8_t>& cells = m_cellFlags[static_cast<std::size_t>(row)];
    return col >= 0 && col < static_cast<int>(cells.size()) ? cells[static_cast<std::size_t>(col)] : 0;
}

// 0 is free to mean "no unit" because unit numbers start at 1.
int PlacementOverviewModel::UnitOfRow(int row) const
{
    return row >= 0 && row < static_cast<int>(m_units.size()) ? m_units[static_cast<std::size_t>(row)] : 0;
}

// Explains a cell in words; a row without a unit gives an empty text.
std::string PlacementOverviewModel::StatusText(const ColourGridModel& grid, int col, int row) const
{
    if (UnitOfRow(row) == 0)
        return {};
    std::string text = grid.Cells(0, row);
    const std::uint8_t flags = RowFlags(row);
    // Grade 3 appears as -3, and grade 0 adds nothing to the label.
    if (col == 0) {
        if (flags & overviewrow::GradeMask)
            text += " Qualit\xE4tsstufe -" + std::to_string(flags & overviewrow::GradeMask);
    } else if (col == 1) {
        if (flags & overviewrow::TooFew)
            text += " zu wenig verplant";
        if (flags & overviewrow::TooOften)
            text += " zu oft verplant";
        if (flags & overviewrow::ConsecutiveDays)
            text += "   Aufeinanderfolgende Tage";
    } else if (col == m_doubleCol) {
        if (flags & overviewrow::WrongDoubles)
            text += "    Falsche Zahl an Doppelstunden";
    } else {
        // The average column also ends up in this branch and shows its number after the label.
        const std::uint8_t cell = CellFlags(col, row);
        text += "  " + grid.Cells(col, row);
        if (cell & overviewcell::TimeSetting)
            text += "  widerspricht der Zeitvorgabe";
        if (cell & overviewcell::RoomProblem)
            text += "     Raumproblem";
        if (cell & overviewcell::AfterAfternoon)
            text += "  Unterricht nach Nachmittagsunterricht";
        if (cell & overviewcell::LessonForm)
            text += "  widerspricht Doppel/Einzel-vorgabe";
    }
    return text;
}

// Needs the filled grid, as the cell texts are taken from there and not calculated again.
std::vector<std::string> PlacementOverviewModel::PrintLines(const ColourGridModel& grid) const
{
    std::vector<std::string> lines;
    lines.push_back(std::string("Unterr.einh.     ") + (m_averageCol ? "Mittel" : "") + "   Stundenverteilung");
    for (std::size_t r = 0; r < m_units.size(); ++r) {
        const int row = static_cast<int>(r);
        std::string line = PadToWidth(grid.Cells(0, row), -12) + PadToWidth(grid.Cells(1, row), -5);
        // On paper the average follows the hours, although it is the last column of the grid.
        if (m_averageCol)
            line += PadToWidth(grid.Cells(m_averageCol, row), -7);
        // The range includes the column of the double periods.
        for (int c = 2; c <= m_doubleCol; ++c)
            line += PadToWidth(grid.Cells(c, row), -5);
        lines.push_back(line);
    }
    lines.emplace_back();
    return lines;
}

// Acts on a view of kind 1 with a class chosen, while the overview itself is in class mode;
// otherwise the view stays untouched.
void PlacementOverviewModel::ApplyExtraColors(WeekPlanModel& view, int colourMode) const
{
    const tdaten2* p = view.GetPlanData();
    if (!p || m_mode != 1 || view.art() != 1 || view.KLR() == 0)
        return;
    // The view is refreshed first and the backgrounds are laid on afterwards. With a colour mode
    // other than 1 or 2, the refresh is all that happens.
    view.UpdateView(0x08);
    const tkla2* k = p->schoolClass(view.KLR());
    if (!k)
        return;
    for (int s = 1; s <= p->SlotZahl; ++s) {
        // Entries of 0 or below name no unit, so such slots keep their background.
        const int entry = k->Plan[static_cast<std::size_t>(s)];
        const TEinheit* unit = entry > 0 ? p->unit(static_cast<std::size_t>(entry)) : nullptr;
        const TFach* subject = unit ? p->subject(unit->Fach) : nullptr;
        if (!subject)
            continue;
        // Feature 3 picks 0x00FFFF, yellow; a feature of 0 or above 10 changes nothing. In mode 2
        // the mask limits the rating to 0 to 3, so the table index always fits.
        if (colourMode == 1 && subject->Merkmal >= 1 && subject->Merkmal <= 10)
            view.SetSlotBackground(s, FeatureColours[subject->Merkmal]);
        else if (colourMode == 2)
            view.SetSlotBackground(s, RatingColours[subject->Fachflags & 0x3]);
    }
}

} // namespace korva
