/*
 * Fills a ColourGridModel with the week plan of one class, teacher, room or pupil, with days as
 * columns and periods as rows. LoadCellEntries first resolves the plan data into a TPlanZelle per
 * cell; texts, colours and markers are then derived from these entries, so the entries have to be
 * loaded first. The row bytes link rows to periods and serve the lookups between slots and cells.
 * AttachPlanData sets up the plan, the kind and the rows, SetKLR chooses the entity, and
 * UpdateView runs the stages named by its flags in a fixed order.
 */
#include "planviews/week_plan_grid_model.h"

#include "plandata/teacher_evaluation.h"

#include "planviews/view_services.h"
#include "plandata/coupling_rings.h"
#include "plandata/display_colors.h"
#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/form_messages.h"
#include "plandata/program_state.h"
#include "plandata/groups_schools.h"
#include "plandata/plan_entries.h"
#include "plandata/program_settings.h"
#include "plandata/pupils.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/tdaten2.h"

#include <algorithm>

namespace korva {

int NextCellDisplayMode(int mode)
{
    // The cycle is 1, 2, 3, 5 and back to 1. Modes 4, 6 and 7 are not reached from here and lead
    // back to 1.
    switch (mode) {
    case 1: return 2;
    case 2: return 3;
    case 3: return 5;
    default: return 1;
    }
}

namespace {

constexpr std::uint16_t AllPhases = 0xFFFF;
constexpr Color MainPlanGreen = 0x00FF00;
constexpr char Sep = CellTextSeparator;

// Entry() returns a reference, so the empty cell it hands out for positions outside the table must
// outlive the call.
const TPlanZelle NoEntry{};

std::string joined(std::initializer_list<std::string> parts)
{
    std::string text;
    bool first = true;
    for (const std::string& p : parts) {
        // The separator depends on the position and not on the content, so an empty part keeps its
        // place: a missing middle part leaves two separators in a row and the third part stays
        // third.
        if (!first)
            text += Sep;
        text += p;
        first = false;
    }
    return text;
}

// Two short names: the first with its separator at most 6 characters, the whole at most 11.
std::string shortPair(const std::string& first, const std::string& second)
{
    // The separator is cut off with the rest: "Mathe" and its separator fill the six characters
    // exactly, while "Deutsch" becomes "Deutsc" and the second name follows directly.
    std::string text = (first + Sep).substr(0, 6) + second;
    return text.substr(0, 11);
}

std::string specialHourName(const tdaten2& plan, int n)
{
    return n >= 0 && n <= static_cast<int>(kMaxSonderstunden) ? std::string(plan.Sonderstunden[n].Kuerzel) : std::string();
}

PlanCellColors planCellColors()
{
    return PlanCellColors{programState().Colors.pcRand, programState().Colors.pcBackM, programState().Colors.pcBackN, programState().Colors.pcBackV};
}

} // namespace

WeekPlanModel::WeekPlanModel(ColourGridModel& grid) : m_grid(grid)
{
    m_phaseMasks.fill(AllPhases);
    // Until a plan is attached the grid stands at a header column with five days and a header row
    // with ten periods. The entry table is sized last because it copies these counts.
    m_grid.SetColCount(6);
    m_grid.SetRowCount(11);
    m_grid.SetTextParts(2);
    m_grid.SetFixedColor(programState().Colors.pcRand);
    resizeEntries();
}

tdaten2* WeekPlanModel::PlanOfColumn(int column) const
{
    // Index 0 holds the plan that supplies the structure, that is rows, counts and slot positions;
    // 1 to 6 are the plans of the single days.
    return column >= 0 && column <= 6 ? m_plans[column] : nullptr;
}

void WeekPlanModel::SetDayPlanData(int column, tdaten2* plan)
{
    // Counts of classes, teachers, rooms, special hours, subjects and slots, and the slot layout.
    constexpr int StructureBits = 0xD55;
    if (!plan || !m_plans[0])
        return;
    const bool differs = (ComparePlanStructure(m_plans[0], plan) & StructureBits) != 0;
    // A single day accepts a plan of the same structure and ignores another one, because the rows
    // and slot positions of all columns come from plan 0.
    if (column >= 1 && column <= 6) {
        if (!differs)
            m_plans[column] = plan;
        return;
    }
    const std::uint16_t shown = m_klr;
    // A different structure needs new rows and headers. With the same structure it is enough to
    // exchange the pointers in all columns.
    if (differs)
        AttachPlanData(plan, m_art, m_breakMode, shown);
    else
        m_plans.fill(plan);
    // SetKLR merely repaints when the number has not changed, so the old number has to be
    // forgotten before it is set again.
    m_klr = 0; // shown anew from the new plan
    SetKLR(shown);
}

void WeekPlanModel::ShowNextEntityWrap()
{
    if (!m_plans[0])
        return;
    const int count = CountEntitiesOfKind(*m_plans[0], m_art);
    // With no entities the 1 is clamped to 0 by SetKLR, which then does nothing.
    SetKLR(m_klr >= count ? 1 : m_klr + 1);
}

void WeekPlanModel::ShowPreviousEntityWrap()
{
    if (!m_plans[0])
        return;
    const int count = CountEntitiesOfKind(*m_plans[0], m_art);
    // A current number of 0 also goes to the last entity.
    SetKLR(m_klr <= 1 ? count : m_klr - 1);
}

void WeekPlanModel::resizeEntries()
{
    const int cols = m_grid.GetColCount();
    const int rows = m_grid.GetRowCount();
    if (cols == m_entryCols && rows == m_entryRows)
        return;
    // Cells lie column by column, so a new row count moves them: cell 2,3 is at index 25 with 11
    // rows and at 27 with 12. The overlap is therefore copied cell by cell, and new cells start
    // empty.
    std::vector<TPlanZelle> fresh(static_cast<size_t>(cols) * rows);
    for (int c = 0; c < std::min(cols, m_entryCols); ++c)
        for (int r = 0; r < std::min(rows, m_entryRows); ++r)
            fresh[static_cast<size_t>(c) * rows + r] = m_entries[static_cast<size_t>(c) * m_entryRows + r];
    m_entries = std::move(fresh);
    m_entryCols = cols;
    m_entryRows = rows;
    m_rowBytes.resize(rows, 0);
}

const TPlanZelle& WeekPlanModel::Entry(int col, int row) const
{
    // Callers may ask for any position here, unlike in entryAt, which expects indices they have
    // already checked.
    if (col < 0 || row < 0 || col >= m_entryCols || row >= m_entryRows)
        return NoEntry;
    return m_entries[static_cast<size_t>(col) * m_entryRows + row];
}

TPlanZelle& WeekPlanModel::entryAt(int col, int row)
{
    return m_entries[static_cast<size_t>(col) * m_entryRows + row];
}

std::uint8_t WeekPlanModel::RowByte(int row) const
{
    return row >= 0 && row < static_cast<int>(m_rowBytes.size()) ? m_rowBytes[row] : 0;
}

int WeekPlanModel::measureWidth(std::string_view text) const
{
    return m_grid.host() ? m_grid.host()->textWidth(0, text) : 0;
}

int WeekPlanModel::measureHeight(int fontIndex) const
{
    return m_grid.host() ? m_grid.host()->textHeight(fontIndex) : 0;
}

bool WeekPlanModel::hasValidEntity() const
{
    const tdaten2* plan = m_plans[0];
    return plan && m_klr >= 1 && m_klr <= CountEntitiesOfKind(*plan, m_art);
}

void WeekPlanModel::AttachPlanData(tdaten2* plan, std::uint8_t kind, std::uint8_t breakDisplayMode, int number)
{
    // Plans given to single days earlier are replaced as well.
    m_plans.fill(plan);
    // Setart also sets the shown number to 0, so the SetKLR call at the end loads the entries even
    // if the number is the same as before.
    Setart(kind);
    m_breakMode = breakDisplayMode;
    if (plan) {
        m_grid.SetColCount(plan->TageZahl + 1);
        // The rows depend on the break mode stored above, and the header cells below depend on the
        // rows.
        BuildPeriodRows();
        m_grid.ClearGrid(false);
        m_grid.ClearRowColLines();
        for (int r = 1; r < m_grid.GetRowCount(); ++r)
            m_grid.SetCells(0, r, IsSpacerRow(r) ? std::string() : std::string(plan->Stunden[RowByte(r)].Kuerzel));
        for (int c = 1; c <= plan->TageZahl; ++c)
            m_grid.SetCells(c, 0, plan->Tage[c].Kuerzel);
        // In this mode breaks appear as lines at the period rows, not as rows of their own. Day 1
        // decides for the whole week, since a line crosses all days.
        if (m_breakMode == 1) {
            for (int k = 1; k <= plan->StundenProTag; ++k) {
                const int row = RowOfPeriod(k);
                if (row == 0)
                    continue;
                // Bit k - 1 belongs to period k, so period 3 is tested with the value 4.
                bool line = programState().Settings.Pausenmark && (plan->Tage[1].Pausen & (1u << (k - 1)));
                if (programState().Settings.Mittagmark) {
                    const std::uint8_t kindK = plan->Stundenart[1][k];
                    if (kindK & kStundenartMittagspause)
                        line = true;
                    // The change of kind from the period before is required, so a run of equal
                    // afternoon periods gets one line at its start.
                    if (k > 1 && (kindK & kStundenartNachmittag) && kindK != plan->Stundenart[1][k - 1])
                        line = true;
                }
                if (line)
                    m_grid.SetRowLine(row, 2, programState().Colors.pcLinien);
            }
        }
    } else {
        m_grid.ClearGrid(false);
    }
    AssignRowFonts();
    AdjustRowHeights();
    SetKLR(number);
}

void WeekPlanModel::SetKLR(int number)
{
    const tdaten2* plan = m_plans[0];
    if (!plan)
        return;
    // Numbers beyond the end show the last entity. Zero, negative numbers and an empty kind end in
    // 0 and leave the display as it is.
    const int n = std::clamp(number, 0, static_cast<int>(CountEntitiesOfKind(*plan, m_art)));
    if (n == 0)
        return;
    if (n == m_klr) {
        UpdateView(refresh::Repaint);
        return;
    }
    m_klr = static_cast<std::uint16_t>(n);
    // The main plan publishes its class or teacher for the other windows before the view is
    // updated; the message goes out only while this grid carries the main plan mark.
    if (m_planTyp.contains(TPlanTypen::PlHaupt)) {
        if (m_art == plankind::Class)
            viewServices().HauptplanKlasse = m_klr;
        else if (m_art == plankind::Teacher)
            viewServices().HauptplanLehrer = m_klr;
        if (m_mainPlanMark)
            BroadcastFormMessage(MsgEinheitenliste, 1, 0);
    }
    UpdateView(refresh::AllButFonts);
}

void WeekPlanModel::Setart(std::uint8_t kind)
{
    m_art = kind;
    m_klr = 0;
}

void WeekPlanModel::SetModus(int mode)
{
    if (mode < 1 || mode > 7 || mode == m_modus)
        return;
    m_modus = static_cast<std::uint8_t>(mode);
    // Modes 4 and 7 produce three text parts in unitText, the others two. The loaded entries do
    // not depend on the mode, so new texts are enough.
    m_grid.SetTextParts(mode == 4 || mode == 7 ? 3 : 2);
    RefreshTexts();
}

void WeekPlanModel::SetPhaseMask(int column, std::uint16_t mask)
{
    // A column outside 1 to 6 addresses the whole week, including index 0.
    if (column < 1 || column > 6)
        m_phaseMasks.fill(mask);
    else
        m_phaseMasks[column] = mask;
}

std::uint16_t WeekPlanModel::PhaseMask(int column) const
{
    return column >= 0 && column <= 6 ? m_phaseMasks[column] : AllPhases;
}

void WeekPlanModel::SetMainPlanMark(bool on)
{
    m_mainPlanMark = on;
    // The present frame width is passed back so that the background alone changes; the slot
    // setters below do the same.
    m_grid.SetCellColors(0, 0, m_grid.GetCellColors(0, 0).frameWidth, KeepColor, on ? MainPlanGreen : m_grid.FixedColor(),
                         KeepColor);
}

void WeekPlanModel::BuildPeriodRows()
{
    const tdaten2* plan = m_plans[0];
    if (!plan)
        return;
    // Bit p - 1 stands for a break before period p, gathered over all days because a row runs
    // through the whole week.
    std::uint32_t breaks = 0;
    for (int d = 1; d <= plan->TageZahl && d <= static_cast<int>(kMaxTage); ++d)
        breaks |= plan->Tage[d].Pausen;
    for (std::size_t t = 1; t <= plan->AufsichtszeitenZahl; ++t) {
        const TAufsichtszeit* time = plan->supervisionTime(t);
        // The limit of 31 keeps the shifts below inside the 32 bits.
        if (!time || time->Stunde < 1 || time->Stunde > 31)
            continue;
        // A time before its period marks that period, and a time after it marks the next one:
        // period 3 with position 2 sets bit 3, the break before period 4. Position 1 lies within
        // the lesson and needs no row.
        if (time->Lage == 0)
            breaks |= 1u << (time->Stunde - 1);
        else if (time->Lage == 2 && time->Stunde < 31)
            breaks |= 1u << time->Stunde;
    }
    const int periods = std::min<int>(plan->StundenProTag, kMaxStunden);
    // The first byte belongs to the header row, so that a byte's index equals its grid row.
    std::vector<std::uint8_t> bytes{0};
    for (int p = 1; p <= periods; ++p) {
        // A spacer row carries the number of the period below it with the high bit set. A break
        // before period 4 gives 0x84 and then 4.
        if (m_breakMode == 2 && (breaks & (1u << (p - 1))))
            bytes.push_back(static_cast<std::uint8_t>(p | 0x80));
        bytes.push_back(static_cast<std::uint8_t>(p));
    }
    m_grid.SetRowCount(static_cast<int>(bytes.size()));
    resizeEntries();
    // resizeEntries has fitted the old bytes to the new row count; they are replaced as a whole
    // because a spacer shifts all rows after it.
    m_rowBytes = bytes;
}

void WeekPlanModel::AssignRowFonts()
{
    for (int r = 0; r < m_grid.GetRowCount(); ++r)
        for (int c = 0; c < m_grid.GetColCount(); ++c)
            m_grid.SetCellFont(c, r, IsSpacerRow(r) ? 2 : 1);
}

void WeekPlanModel::AdjustRowHeights()
{
    const int g = m_grid.GridLineWidth();
    m_grid.SetDefaultRowHeight(measureHeight(1) + 2);
    // The sum is one grid line per row plus two more: 11 rows of 20 pixels with a line of 1 give 2
    // + 11 * 21 = 233.
    int height = 2 * g;
    for (int r = 0; r < m_grid.GetRowCount(); ++r) {
        if (IsSpacerRow(r))
            m_grid.SetRowHeight(r, measureHeight(2));
        height += g + m_grid.RowHeight(r);
    }
    if (m_grid.host())
        m_grid.host()->setClientHeight(height);
    FitColumnsToWidth();
}

int WeekPlanModel::MeasureHeaderColumn() const
{
    const int width = m_grid.host() ? m_grid.host()->clientWidth() : 0;
    int need = 0;
    if (const tdaten2* plan = m_plans[0]) {
        // The corner cell shows the short name for these three kinds, so the names of all entities
        // are measured and the column need not change when another one is chosen.
        if (m_art >= 1 && m_art <= 3)
            for (std::size_t i = 1, n = CountEntitiesOfKind(*plan, m_art); i <= n; ++i)
                need = std::max(need, measureWidth(GetEntityShortName(*plan, m_art, i)) + 2);
        for (int p = 1; p <= plan->StundenProTag && p <= static_cast<int>(kMaxStunden); ++p)
            need = std::max(need, measureWidth(std::string(plan->Stunden[p].Kuerzel)) + 2);
    }
    // The lower bound comes before the upper one, so the quarter wins in a narrow window. A width
    // of 600 allows 40 to 150; a width of 60 gives 15 although the lower bound is 20.
    need = std::max(need, std::max(20, width / 15));
    return std::min(need, width / 4);
}

void WeekPlanModel::FitColumnsToWidth()
{
    const tdaten2* plan = m_plans[0];
    const int days = plan ? plan->TageZahl : 0;
    const int cols = days + 1;
    const int width = m_grid.host() ? m_grid.host()->clientWidth() : 0;
    const int g = m_grid.GridLineWidth();
    const int need = MeasureHeaderColumn();
    // The division drops a remainder, which column 0 takes up below. Width 600, need 40, five days
    // and a line of 1 give day columns of 111 and a first column of 39: 5 * 112 + 40 = 600.
    const int w = days > 0 ? (width - need) / days - g : 20;
    for (int c = 1; c < cols && c < m_grid.GetColCount(); ++c)
        m_grid.SetColWidth(c, w);
    m_grid.SetColWidth(0, w + width - cols * (w + g));
}

void WeekPlanModel::FitRowsToHeight()
{
    const tdaten2* plan = m_plans[0];
    if (!plan)
        return;
    const int height = m_grid.host() ? m_grid.host()->clientHeight() : 0;
    const int g = m_grid.GridLineWidth();
    const int minimum = measureHeight(1);
    // Spacer rows keep their height; the period rows share what is left.
    int periodRows = 0;
    int spacerSpace = 0;
    for (int r = 1; r < m_grid.GetRowCount(); ++r) {
        if (IsSpacerRow(r))
            spacerSpace += m_grid.RowHeight(r) + g;
        else
            ++periodRows;
    }
    // This avoids a division by zero when the grid has no period rows.
    if (periodRows == 0)
        return;
    const int space = height - spacerSpace;
    // One minimum height is held back for the header row, which then takes the remainder. Height
    // 305, minimum 20, ten periods, a line of 1 and no spacers give rows of 27 and a header of 24.
    // If the minimum takes effect, the rows may need more than the available height.
    const int h = std::max(minimum, (space - minimum) / periodRows - g);
    for (int r = 1; r < m_grid.GetRowCount(); ++r)
        if (!IsSpacerRow(r))
            m_grid.SetRowHeight(r, h);
    m_grid.SetRowHeight(0, std::max(minimum, h + space - (periodRows + 1) * (h + g)));
}

int WeekPlanModel::SmallestWholeHeight() const
{
    const int g = m_grid.GridLineWidth();
    const int minimum = measureHeight(1);
    int height = 2 * g;
    // This is the sum from AdjustRowHeights with the header and period rows at the height of their
    // font, while spacer rows count with their present height.
    for (int r = 0; r < m_grid.GetRowCount(); ++r)
        height += g + (r > 0 && IsSpacerRow(r) ? m_grid.RowHeight(r) : minimum);
    return height;
}

GridCell WeekPlanModel::CellOfSlot(int slot) const
{
    const tdaten2* plan = m_plans[0];
    if (!plan || slot < 1 || slot > plan->SlotZahl)
        return {};
    const int row = RowOfPeriod(plan->SlotStunde[slot]);
    const int col = plan->SlotTag[slot];
    // Column 0 in the result means that the slot has no cell; the callers test for just that.
    if (row == 0 || col < 1 || col >= m_grid.GetColCount())
        return {};
    return GridCell{col, row};
}

int WeekPlanModel::SlotOfCell(int col, int row) const
{
    const tdaten2* plan = m_plans[0];
    if (!plan || col < 1 || col > plan->TageZahl || row < 1 || row >= static_cast<int>(m_rowBytes.size()))
        return 0;
    // The mask removes the spacer bit, so a click on the spacer row 0x84 yields the slot of period
    // 4 below it.
    const int period = RowByte(row) & 0x7F;
    if (period < 1 || period > plan->StundenProTag)
        return 0;
    return plan->slotAt(col, period);
}

int WeekPlanModel::RowOfPeriod(int period) const
{
    if (period < 1)
        return 0;
    // The whole byte is compared, spacer bit included, so period 4 finds its lesson row and not
    // the spacer 0x84 above it.
    for (int r = 1; r < static_cast<int>(m_rowBytes.size()); ++r)
        if (m_rowBytes[r] == period)
            return r;
    return 0;
}

int WeekPlanModel::GetSlotUnit(int slot) const
{
    const GridCell cell = CellOfSlot(slot);
    // The result can be negative, since special hours are stored as negative entries.
    return cell.col ? Entry(cell.col, cell.row).entry : 0;
}

void WeekPlanModel::SetSlotEntry(int slot, int kind, int value)
{
    const GridCell cell = CellOfSlot(slot);
    if (!cell.col)
        return;
    // This changes the displayed entry and not the plan, and the next LoadCellEntries overwrites
    // it.
    TPlanZelle& e = entryAt(cell.col, cell.row);
    // Any other kind leaves the cell's present kind in place.
    if (kind >= 1 && kind <= 4)
        e.kind = kind;
    if (kind == 4) {
        e.duty = value;
        e.entry = 0;
    } else {
        // A value of -3 is kept as the entry and also stored as special hour 3, from which
        // GetCellText takes the name.
        e.entry = value;
        if (value < 0)
            e.specialHour = -value;
    }
    m_grid.SetCells(cell.col, cell.row, GetCellText(cell.col, cell.row));
}

void WeekPlanModel::SetSlotText(int slot, std::string text)
{
    const GridCell cell = CellOfSlot(slot);
    // The text lasts until the next RefreshTexts, which builds it again from the entry.
    if (cell.col)
        m_grid.SetCells(cell.col, cell.row, std::move(text));
}

void WeekPlanModel::SetSlotBackground(int slot, Color color)
{
    const GridCell cell = CellOfSlot(slot);
    if (cell.col && color != KeepColor)
        m_grid.SetCellColors(cell.col, cell.row, m_grid.GetCellColors(cell.col, cell.row).frameWidth, KeepColor, color,
                             KeepColor);
}

void WeekPlanModel::SetSlotTextColor(int slot, Color color)
{
    const GridCell cell = CellOfSlot(slot);
    if (cell.col && color != KeepColor)
        m_grid.SetCellColors(cell.col, cell.row, m_grid.GetCellColors(cell.col, cell.row).frameWidth, KeepColor,
                             KeepColor, color);
}

Color WeekPlanModel::GetSlotTextColor(int slot) const
{
    const GridCell cell = CellOfSlot(slot);
    // KeepColor stands for a slot without a cell. SetSlotTextColor ignores that value, so a colour
    // read here can be handed back without a check.
    return cell.col ? m_grid.GetCellColors(cell.col, cell.row).textColor : KeepColor;
}

void WeekPlanModel::SetSlotColors(int slot, Color textColor, std::uint8_t frameWidth, Color frameColor,
                                  Color background)
{
    const GridCell cell = CellOfSlot(slot);
    if (cell.col)
        m_grid.SetCellColors(cell.col, cell.row, frameWidth, frameColor, background, textColor);
}

void WeekPlanModel::SetSlotFrame(int slot, Color color, std::uint8_t width)
{
    const GridCell cell = CellOfSlot(slot);
    if (cell.col)
        m_grid.SetCellColors(cell.col, cell.row, width, color, KeepColor, KeepColor);
}

void WeekPlanModel::LoadCellEntry(int col, int row)
{
    if (col < 1 || row < 1 || col >= m_entryCols || row >= m_entryRows)
        return;
    TPlanZelle& e = entryAt(col, row);
    // The cell is emptied first. Where no slot or no entity is found it keeps kind 0, which
    // GetCellText shows as slashes.
    e = TPlanZelle{};
    // The contents come from the plan of this day, which may differ from plan 0.
    const tdaten2* plan = PlanOfColumn(col);
    if (!plan)
        return;
    const bool spacer = IsSpacerRow(row);
    const int period = RowByte(row) & 0x7F;
    const int slot = plan->slotAt(col, period);
    const std::uint16_t mask = PhaseMask(col);
    // Blocked entries count as free unless the setting asks for them to be shown.
    auto blockedAsFree = [&](int entry) { return entry == kEintragBlockiert && !programState().Settings.MitSperrungen ? 0 : entry; };

    switch (m_art) {
    case plankind::Class:
        if (plan->schoolClass(m_klr) && !spacer && slot) {
            e.kind = 1;
            e.entry = blockedAsFree(GetClassUnitInWeek(*plan, m_klr, slot, mask));
        }
        break;
    case plankind::Teacher: {
        const TLehrer* teacher = plan->teacher(m_klr);
        if (!teacher)
            break;
        // The last duty of the teacher in list order that fits the row.
        auto lastDuty = [&](auto fits) {
            int found = 0;
            // The list ends at the first 0 or after ten places. A later match replaces an earlier
            // one, and numbers above the plan's count are skipped.
            for (int i = 1; i <= 10 && teacher->Aufsichten[i] != 0; ++i) {
                const int d = teacher->Aufsichten[i];
                if (d > plan->AufsichtenZahl)
                    continue;
                const TAufsicht& duty = plan->Aufsichten[d];
                if (duty.Slot >= 1 && duty.Slot <= plan->SlotZahl && plan->SlotTag[duty.Slot] == col &&
                    fits(duty, plan->SlotStunde[duty.Slot]))
                    found = d;
            }
            return found;
        };
        if (spacer) {
            // The spacer has kind 4 even without a duty; its duty is then 0 and its text empty.
            e.kind = 4;
            e.duty = lastDuty([&](const TAufsicht& duty, int dutyPeriod) {
                // The row before period 4 takes duties before period 4 and duties after period 3.
                return (duty.Lage == 0 && dutyPeriod == period) || (duty.Lage == 2 && dutyPeriod == period - 1);
            });
        } else if (slot) {
            e.kind = 2;
            e.entry = blockedAsFree(GetTeacherUnitInWeek(*plan, m_klr, slot, mask));
            if (e.entry != 0)
                e.second = GetTeacherRoom(*plan, m_klr, slot, 1);
            const int during = lastDuty(
                [&](const TAufsicht& duty, int dutyPeriod) { return duty.Lage == 1 && dutyPeriod == period; });
            // A duty during the lesson takes over the display by changing the kind, while the
            // entry loaded above stays in the cell.
            if (during) {
                e.kind = 4;
                e.duty = during;
            }
        }
        break;
    }
    case plankind::Room:
        if (plan->room(m_klr) && !spacer && slot) {
            e.kind = 3;
            const int occupant = GetRoomOccupant(*plan, m_klr, slot, 1);
            // A negative occupant is a special hour, a positive one the number of a teacher, whose
            // unit is then looked up.
            if (occupant < 0) {
                e.specialHour = -occupant;
            } else if (occupant > 0) {
                e.second = occupant;
                e.entry = GetTeacherUnitInWeek(*plan, occupant, slot, mask);
                // If the teacher has no unit in the selected weeks, the teacher is removed too and
                // the room appears free.
                if (e.entry == 0)
                    e.second = 0;
            }
        }
        break;
    case plankind::Pupil:
        if (plan->pupil(m_klr) && !spacer && slot) {
            // Pupils use the class kind and so share its texts.
            e.kind = 1;
            e.entry = static_cast<std::int32_t>(FindPupilUnitAt(*plan, m_klr, slot, mask));
        }
        break;
    default: break;
    }
    if ((e.kind == 1 || e.kind == 2) && e.entry < 0)
        e.specialHour = -e.entry;
    // Here `second` becomes the room of the unit's teacher; in room plans it holds the teacher
    // instead. unitText reads 0 as having no room to show.
    if ((m_art == plankind::Class || m_art == plankind::Pupil) && e.entry > 0)
        if (const TEinheit* unit = plan->unit(e.entry))
            e.second = GetTeacherRoom(*plan, unit->Lehrer, slot, 1);
}

void WeekPlanModel::LoadCellEntries()
{
    // The grid may have changed its size since the last load, and LoadCellEntry ignores cells
    // outside the entry table.
    resizeEntries();
    for (int c = 1; c < m_entryCols; ++c)
        for (int r = 1; r < m_entryRows; ++r)
            LoadCellEntry(c, r);
    // The labels are rebuilt from the plan starting at index 1, so labels added by hand are lost
    // here. Index 0 is not a duty but holds the default look.
    m_labelCount = 0;
    const tdaten2* plan = m_plans[0];
    const TLehrer* teacher = plan && m_art == plankind::Teacher ? plan->teacher(m_klr) : nullptr;
    if (!teacher)
        return;
    for (int i = 1; i <= 10 && teacher->Aufsichten[i] != 0; ++i) {
        const int d = teacher->Aufsichten[i];
        if (d > plan->AufsichtenZahl)
            continue;
        const TAufsicht& duty = plan->Aufsichten[d];
        taufsichtp& label = m_labels[++m_labelCount];
        label.slot = duty.Slot;
        label.position = duty.Lage;
        const TAufsichtsort* place = plan->supervisionPlace(duty.Ort);
        label.text = place ? std::string(place->Name) : std::string();
        label.duty = static_cast<std::uint16_t>(d);
    }
}

std::string WeekPlanModel::unitText(const TPlanZelle& e, int col, int slot) const
{
    // The plan and the unit are dereferenced without a check; GetCellText calls this after it has
    // found both.
    const tdaten2& plan = *PlanOfColumn(col);
    const TEinheit& unit = *plan.unit(e.entry);
    const std::uint16_t mask = PhaseMask(col);
    auto shortName = [&](TKLRArt kind, std::size_t n) { return GetEntityShortName(plan, kind, n); };
    const std::string subject = shortName(EntityKind::Subjects, unit.Fach);
    const std::string teacher = shortName(EntityKind::Teachers, unit.Lehrer);
    const std::string klasse = shortName(EntityKind::Classes, unit.Klasse);
    const bool coupled = CouplingOfUnit(plan, e.entry) != 0;
    const std::string coupling = coupled ? GetCouplingName(plan, unit.Kopplung) : std::string();
    const std::string subjectLabel = GetUnitSubjectPrintName(plan, e.entry);
    const std::string teacherLabel = GetUnitTeacherPrintName(plan, e.entry);
    const std::string classLabel = GetUnitClassPrintNameForPeriods(plan, e.entry, mask);
    // In a teacher plan the rooms are those of the shown teacher, who need not be the teacher of
    // the unit.
    const std::size_t roomTeacher = e.kind == 2 ? m_klr : unit.Lehrer;
    // Without a room a blank fills the part.
    const std::string rooms = e.second != 0 ? FormatTeacherRoomsAtSlot(plan, roomTeacher, slot, false) : " ";
    int mode = m_modus;
    // Uncoupled units have no coupling name to show and fall back to the texts of mode 1.
    if (mode == 3 && !coupled)
        mode = 1;
    switch (e.kind) {
    case 1:
        switch (mode) {
        case 1: return shortPair(subject, teacher);
        case 2: return shortPair(teacher, rooms);
        case 3: return shortPair(coupling, teacher);
        case 4: return joined({subject, teacher, rooms});
        case 5: return joined({subjectLabel, teacherLabel});
        case 6: return joined({teacherLabel, rooms});
        // Mode 7 ends up here, as it does in the other two defaults.
        default: return joined({subjectLabel, teacherLabel, rooms});
        }
    case 2:
        switch (mode) {
        case 1: return shortPair(klasse, subject);
        case 2: return shortPair(subject, rooms);
        case 3: return shortPair(coupling, subject);
        case 4: return joined({klasse, subject, rooms});
        case 5: return joined({classLabel, subjectLabel});
        case 6: return joined({subjectLabel, rooms});
        default: return joined({classLabel, subjectLabel, rooms});
        }
    // This branch serves the room plan. Its texts leave out the room, which is the same for the
    // whole grid.
    default:
        switch (mode) {
        case 1: return shortPair(teacher, subject);
        case 2:
        case 3: return shortPair(teacher, klasse);
        case 4: return joined({teacher, klasse, subject});
        case 5: return joined({teacherLabel, subjectLabel});
        case 6: return joined({teacherLabel, classLabel});
        default: return joined({teacherLabel, classLabel, subjectLabel});
        }
    }
}

std::string WeekPlanModel::GetCellText(int col, int row)
{
    const TPlanZelle& e = Entry(col, row);
    // The cell may have shown a duty before and still have the small font of a label, so asking
    // for the text also restores the lesson font.
    if (e.kind != 4)
        m_grid.SetCellFont(col, row, 1);
    const tdaten2* plan = PlanOfColumn(col);
    if (!plan)
        return {};
    const int slot = plan->slotAt(col, RowByte(row) & 0x7F);
    // A positive entry without a unit record is treated as no unit, which protects unitText.
    const bool hasUnit = e.entry > 0 && plan->unit(e.entry) != nullptr;
    switch (e.kind) {
    case 0: return " /// ";
    case 1:
    case 2: {
        if (hasUnit)
            return unitText(e, col, slot);
        if (e.specialHour <= 0)
            return {};
        std::string text = specialHourName(*plan, e.specialHour);
        if (e.kind == 2) {
            // Three-part modes need an empty middle part, so that the room added below lands in
            // the third part and not in the second.
            if (m_modus == 4 || m_modus == 7)
                text += Sep;
            if ((m_modus == 2 || m_modus == 4 || m_modus == 6 || m_modus == 7) && e.second != 0)
                text += Sep + GetEntityShortName(*plan, EntityKind::Rooms, e.second);
        }
        return text;
    }
    case 3: {
        std::string text;
        if (hasUnit)
            text = unitText(e, col, slot);
        else if (e.second > 0)
            text = GetEntityShortName(*plan, EntityKind::Teachers, e.second) + Sep;
        if (e.specialHour > 0)
            text += specialHourName(*plan, e.specialHour);
        // The mark at the front tells that more than one occupant shares the room in this slot,
        // although the cell names one.
        if (GetRoomOccupantCount(*plan, m_klr, slot) > 1)
            text = "#" + text;
        return text;
    }
    case 4: {
        if (e.duty <= 0 || e.duty > plan->AufsichtenZahl)
            return {};
        const TAufsichtsort* place = plan->supervisionPlace(plan->Aufsichten[e.duty].Ort);
        return place ? std::string(place->Name) : std::string();
    }
    default: return {};
    }
}

void WeekPlanModel::RefreshTexts()
{
    // The smaller of both sizes is used because the grid can be resized before the entry table
    // follows.
    for (int c = 1; c < std::min(m_grid.GetColCount(), m_entryCols); ++c)
        for (int r = 1; r < std::min(m_grid.GetRowCount(), m_entryRows); ++r)
            m_grid.SetCells(c, r, GetCellText(c, r));
    const tdaten2* plan = m_plans[0];
    if (!plan || m_klr == 0)
        return;
    const int days = std::min<int>(plan->TageZahl, m_grid.GetColCount() - 1);
    // The day names are written anew before anything is appended. The code below reads the cells
    // back and adds to them, so without this step the figures would pile up with each refresh.
    for (int c = 1; c <= days; ++c)
        m_grid.SetCells(c, 0, plan->Tage[c].Kuerzel);
    m_grid.SetCells(0, 0, m_art >= 1 && m_art <= 3 ? GetEntityShortName(*plan, m_art, m_klr) : std::string());
    if (programState().ProgrammArt != 1 || days < 1)
        return;
    // The evaluation goes into the last day but one, because the last header is used for the hours
    // below; hence at least two days are needed.
    if (programState().Settings.LBew_anzeige && m_art == plankind::Teacher && days >= 2 && plan->teacher(m_klr))
        m_grid.SetCells(days - 1, 0,
                        m_grid.Cells(days - 1, 0) + " " +
                            std::to_string(EvaluateTeacherPlan(*plan, m_klr, programState().Settings)));
    if (m_planTyp.contains(TPlanTypen::PLEinfach) || !programState().Settings.HabSoll2)
        return;
    int placed = 0, weekly = 0, target = 0;
    if (m_art == plankind::Class && plan->schoolClass(m_klr)) {
        const tkla2& k = *plan->schoolClass(m_klr);
        placed = k.VerplanteStunden;
        weekly = k.Wochenstunden;
        target = k.Zieldeputat;
    } else if (m_art == plankind::Teacher && plan->teacher(m_klr)) {
        const TLehrer& t = *plan->teacher(m_klr);
        placed = t.VerplanteStunden;
        weekly = t.Wochenstunden;
        target = t.SollStunden;
    } else {
        return;
    }
    // With 22 placed hours, 25 weekly hours and a target of 24, a header "Fr" becomes "Fr 22/25
    // (24)". The bracket is left out when target and weekly hours agree.
    std::string header = m_grid.Cells(days, 0) + " " + std::to_string(placed) + "/" + std::to_string(weekly);
    if (programState().Settings.Deputat && target != weekly)
        header += " (" + std::to_string(target) + ")";
    m_grid.SetCells(days, 0, header);
}

Color WeekPlanModel::periodBackground(int col, int row) const
{
    const tdaten2* plan = PlanOfColumn(col);
    if (!plan)
        return programState().Colors.pcBackV;
    return GetPlanCellBackColor(*plan, col, RowByte(row) & 0x7F, planCellColors());
}

void WeekPlanModel::ResetColors()
{
    m_grid.SetFixedColor(programState().Colors.pcRand);
    // Unlike ApplyColors, this discards all cell colours and markers, so AddEntryMarkers has to
    // run afterwards.
    m_grid.ResetCellColors();
    m_grid.ClearAllMarkers();
    if (m_mainPlanMark)
        m_grid.SetCellColors(0, 0, 0, KeepColor, MainPlanGreen, KeepColor);
    // Index 0 is included, and with it the default look that AddEntryMarkers gives to duty cells.
    for (taufsichtp& label : m_labels)
        label.look = TZellFarben{programState().Colors.pcAufsicht, programState().Colors.pcAufback, programState().Colors.pcAufback, 0, 2};
    for (int c = 1; c < m_grid.GetColCount(); ++c)
        m_grid.SetCellColors(c, 0, 0, KeepColor, KeepColor, programState().Colors.pcRandSchrift);
    for (int r = 1; r < m_grid.GetRowCount(); ++r) {
        for (int c = 1; c < m_grid.GetColCount(); ++c) {
            if (IsSpacerRow(r))
                m_grid.SetCellColors(c, r, 0, KeepColor, programState().Colors.pcBackM, KeepColor);
            else
                m_grid.SetCellColors(c, r, 0, KeepColor, periodBackground(c, r), programState().Colors.pcText);
        }
    }
    for (int r = 0; r < m_grid.GetRowCount(); ++r)
        m_grid.SetCellColors(0, r, 0, KeepColor, KeepColor, programState().Colors.pcRandSchrift);
}

void WeekPlanModel::ApplyColors(std::uint32_t flags)
{
    if (flags & refresh::Backgrounds) {
        m_grid.SetFixedColor(programState().Colors.pcRand);
        m_grid.SetFixedArea(m_grid.FixedCols(), m_grid.FixedRows(), KeepColor);
    }
    if (flags & refresh::Frames)
        m_grid.ClearCellFrames();
    const TZellFarben corner = m_grid.GetCellColors(0, 0);
    // The corner is coloured whatever the flags say, so a change of the main plan mark shows at
    // the next colour update.
    m_grid.SetCellColors(0, 0, corner.frameWidth, KeepColor, m_mainPlanMark ? programState().Colors.pcaktiverplan : programState().Colors.pcRand,
                         KeepColor);
    // Only the stored looks change here; AddEntryMarkers copies them into the grid.
    for (taufsichtp& label : m_labels) {
        label.look.fontIndex = 2;
        if (flags & refresh::TextColors)
            label.look.textColor = programState().Colors.pcAufsicht;
        if (flags & (refresh::Backgrounds | refresh::Frames))
            label.look.background = programState().Colors.pcAufback;
        if (flags & refresh::Frames)
            label.look.frameWidth = 0;
    }
    // Entry colours are used in main and single plans; elsewhere the mode stays 0 and the plain
    // period colours remain.
    std::int32_t colourMode = 0;
    if (m_planTyp.contains(TPlanTypen::PlHaupt) || m_planTyp.contains(TPlanTypen::PlEinzel)) {
        if (m_art == plankind::Class)
            colourMode = programState().Settings.kFarbmodus;
        else if (m_art == plankind::Teacher)
            colourMode = programState().Settings.LFarbmodus;
        else if (m_art == plankind::Room)
            colourMode = programState().Settings.rFarbmodus;
    }
    for (int r = 1; r < m_grid.GetRowCount(); ++r) {
        for (int c = 1; c < m_grid.GetColCount(); ++c) {
            const TZellFarben look = m_grid.GetCellColors(c, r);
            if (IsSpacerRow(r)) {
                if (flags & refresh::Backgrounds)
                    m_grid.SetCellColors(c, r, look.frameWidth, KeepColor, programState().Colors.pcBackM, KeepColor);
                continue;
            }
            const bool supervision = Entry(c, r).kind == 4;
            Color background = KeepColor, text = KeepColor;
            if (flags & refresh::Backgrounds)
                background = supervision ? programState().Colors.pcAufback : periodBackground(c, r);
            if (flags & refresh::TextColors)
                text = supervision ? programState().Colors.pcAufsicht : programState().Colors.pcText;
            // Modes 1 to 10 colour the background and higher ones the text. The colour worked out
            // so far is passed in as the default for entries without a colour of their own.
            if (colourMode > 0 && SlotOfCell(c, r) != 0) {
                if (colourMode <= 10 && (flags & refresh::Backgrounds))
                    background = GetEntryColor(c, r, background, false);
                else if (colourMode > 10 && (flags & refresh::TextColors))
                    text = GetEntryColor(c, r, text, true);
            }
            // With both values at KeepColor there is nothing to set.
            if (background != KeepColor || text != KeepColor)
                m_grid.SetCellColors(c, r, look.frameWidth, KeepColor, background, text);
        }
    }
    if (flags & refresh::TextColors) {
        for (int c = 1; c < m_grid.GetColCount(); ++c)
            m_grid.SetCellColors(c, 0, m_grid.GetCellColors(c, 0).frameWidth, KeepColor, KeepColor,
                                 programState().Colors.pcRandSchrift);
        for (int r = 0; r < m_grid.GetRowCount(); ++r)
            m_grid.SetCellColors(0, r, m_grid.GetCellColors(0, r).frameWidth, KeepColor, KeepColor,
                                 programState().Colors.pcRandSchrift);
    }
}

Color WeekPlanModel::GetEntryColor(int col, int row, Color defaultColor, bool textMode) const
{
    const tdaten2* plan = PlanOfColumn(col);
    if (!plan || SlotOfCell(col, row) == 0)
        return defaultColor;
    const TPlanZelle& e = Entry(col, row);
    std::int32_t mode = 0;
    switch (e.kind) {
    case 1: mode = programState().Settings.kFarbmodus; break;
    case 2: mode = programState().Settings.LFarbmodus; break;
    case 3: mode = programState().Settings.rFarbmodus; break;
    default: return defaultColor;
    }
    // Text modes lie ten above the background modes, so 12 becomes 2, the colour of the teacher.
    if (textMode)
        mode -= 10;
    Color color = 0;
    if (const TEinheit* unit = e.entry > 0 ? plan->unit(e.entry) : nullptr) {
        if (mode == 1 && plan->subject(unit->Fach))
            color = plan->subject(unit->Fach)->Farbe;
        else if (mode == 2 && plan->teacher(unit->Lehrer))
            color = plan->teacher(unit->Lehrer)->Farbe;
        else if (mode == 3 && plan->schoolClass(unit->Klasse))
            color = plan->schoolClass(unit->Klasse)->Farbe;
    } else if (e.kind == 3 && e.second > 0 && mode == 2 && plan->teacher(e.second)) {
        color = plan->teacher(e.second)->Farbe;
    }
    // A stored colour of 0 counts as not set, so pure black cannot serve as an entry colour.
    return color == 0 || color == KeepColor ? defaultColor : color;
}

void WeekPlanModel::copyLabelLook(int index)
{
    const taufsichtp& label = m_labels[index];
    const GridCell cell = GetSupervisionCell(label.slot, label.position);
    // Duties before or after a lesson have no cell when the grid shows no spacer rows; the label
    // then keeps its look without displaying it.
    if (!cell.col)
        return;
    m_grid.SetCellColors(cell.col, cell.row, label.look.frameWidth, label.look.frameColor, label.look.background,
                         label.look.textColor);
    m_grid.SetCellFont(cell.col, cell.row, label.look.fontIndex);
}

void WeekPlanModel::AddEntryMarkers()
{
    const TZellFarben& defaultLook = m_labels[0].look;
    auto takeDefaultLook = [&](int c, int r) {
        m_grid.SetCellColors(c, r, defaultLook.frameWidth, defaultLook.frameColor, defaultLook.background,
                             defaultLook.textColor);
        m_grid.SetCellFont(c, r, defaultLook.fontIndex);
    };
    const bool mainOrSingle = m_planTyp.contains(TPlanTypen::PlHaupt) || m_planTyp.contains(TPlanTypen::PlEinzel);
    for (int c = 1; c < std::min(m_grid.GetColCount(), m_entryCols); ++c) {
        const tdaten2* plan = PlanOfColumn(c);
        if (!plan)
            continue;
        for (int r = 1; r < std::min(m_grid.GetRowCount(), m_entryRows); ++r) {
            const TPlanZelle& e = Entry(c, r);
            if (e.kind == 4) {
                // Duty cells first get the default look; the loop over the labels at the end then
                // replaces it with their own, such as a frame set by MarkSupervisionSlot. The
                // reverse order would wipe out those frames.
                takeDefaultLook(c, r);
                continue;
            }
            // Coupling and pseudo markers need a real unit, so special hours and room plans are
            // left out.
            if (IsSpacerRow(r) || (e.kind != 1 && e.kind != 2) || e.entry <= 0 || !plan->unit(e.entry))
                continue;
            if (CouplingOfUnit(*plan, e.entry) != 0)
                m_grid.AddCellMarker(c, r, true, GetCouplingColor(*plan, false, e.entry, true), KeepColor, KeepColor, 0,
                                     0, 0, marker::TopLeft, marker::Layer4);
            const int slot = SlotOfCell(c, r);
            if (mainOrSingle && m_art == plankind::Class && HasClassPseudoFlagAtSlot(*plan, m_klr, slot))
                m_grid.AddCellMarker(c, r, true, KeepColor, programState().Colors.pcPseudo, KeepColor, 0, 0, 4, marker::TopRight,
                                     marker::Layer2);
        }
    }
    for (int i = 1; i <= m_labelCount; ++i)
        copyLabelLook(i);
}

GridCell WeekPlanModel::GetSupervisionCell(int slot, int position) const
{
    const tdaten2* plan = m_plans[0];
    if (!plan || slot < 1 || slot > plan->SlotZahl)
        return {};
    // Duties before or after a period need spacer rows, which exist in break mode 2; duties during
    // a lesson have a cell in any mode.
    if (position != 1 && m_breakMode != 2)
        return {};
    const int row = RowOfPeriod(plan->SlotStunde[slot]);
    if (row == 0)
        return {};
    // Position 0 takes the row above the lesson and 2 the row below. If period 4 is in row 6,
    // these are rows 5 and 7.
    const int target = position == 0 ? row - 1 : position == 2 ? row + 1 : row;
    if (target < 1 || target >= m_grid.GetRowCount())
        return {};
    return GridCell{plan->SlotTag[slot], target};
}

void WeekPlanModel::MarkSupervisionSlot(int slot, int position, int kind)
{
    // Slot 0 addresses all labels at once and can do no more than remove their frames. The cells
    // follow when the labels are next copied to the grid.
    if (slot == 0) {
        if (kind == 0)
            for (int i = 1; i <= m_labelCount; ++i) {
                m_labels[i].look.frameWidth = 0;
                m_labels[i].look.frameColor = programState().Colors.pcAufback;
            }
        return;
    }
    const Color frame = kind == 1 ? programState().Colors.pcMarkRahmen : kind == 2 ? programState().Colors.vcStart : programState().Colors.vcZiel;
    bool matched = false;
    for (int i = 1; i <= m_labelCount; ++i) {
        taufsichtp& label = m_labels[i];
        if (label.slot != slot || label.position != position)
            continue;
        matched = true;
        if (kind == 0) {
            label.look.frameWidth = 0;
            label.look.frameColor = programState().Colors.pcAufback;
            // An empty label at the end of the list is a leftover of the marking below and is
            // removed with its frame. Since it is the last one, the loop ends there.
            if (i == m_labelCount && label.text.empty())
                --m_labelCount;
        } else {
            label.look.frameWidth = 2;
            label.look.frameColor = frame;
            copyLabelLook(i);
        }
    }
    // Marking a place without a duty creates a label without text, as long as one of the ten
    // places is free.
    if (matched || kind == 0 || m_labelCount >= 10)
        return;
    taufsichtp& label = m_labels[++m_labelCount];
    label.slot = static_cast<std::uint8_t>(slot);
    label.position = static_cast<std::uint8_t>(position);
    label.text.clear();
    label.duty = 0;
    label.look.frameWidth = 2;
    label.look.frameColor = frame;
    copyLabelLook(m_labelCount);
}

bool WeekPlanModel::AddSupervisionLabel(int slot, int position, std::string text, const TZellFarben& look,
                                        std::uint16_t duty)
{
    // A slot is stored in one byte, hence the limit of 255. The result tells whether the label was
    // stored, not whether it has a cell in the grid.
    if (m_labelCount >= 10 || slot < 1 || slot > 255 || position < 0 || position > 2)
        return false;
    taufsichtp& label = m_labels[++m_labelCount];
    label.slot = static_cast<std::uint8_t>(slot);
    label.position = static_cast<std::uint8_t>(position);
    label.text = std::move(text);
    label.duty = duty;
    label.look = look;
    copyLabelLook(m_labelCount);
    return true;
}

void WeekPlanModel::SetSupervisionLabel(int index, std::string text, const TZellFarben& look)
{
    if (index < 1 || index > m_labelCount)
        return;
    m_labels[index].text = std::move(text);
    m_labels[index].look = look;
    copyLabelLook(index);
}

void WeekPlanModel::Setvakt(std::int32_t entry)
{
    auto recolour = [&](std::int32_t unit, Color color) {
        for (int c = 1; c < std::min(m_grid.GetColCount(), m_entryCols); ++c) {
            const tdaten2* plan = PlanOfColumn(c);
            if (!plan)
                continue;
            for (int r = 1; r < std::min(m_grid.GetRowCount(), m_entryRows); ++r) {
                const TPlanZelle& e = Entry(c, r);
                // The whole coupling is coloured, so the lessons held together with the active one
                // stand out as well.
                if ((e.kind == 1 || e.kind == 2) && e.entry > 0 &&
                    (e.entry == unit || AreInSameCoupling(*plan, e.entry, unit)))
                    m_grid.SetCellColors(c, r, m_grid.GetCellColors(c, r).frameWidth, KeepColor, KeepColor, color);
            }
        }
    };
    // The old unit is reset before the new one is highlighted. If both belong to one coupling, the
    // reverse order would erase the new highlight. Free slots and special hours have no positive
    // entry and colour nothing.
    if (m_vakt >= 1)
        recolour(m_vakt, programState().Colors.pcText);
    m_vakt = entry;
    // The active entry is remembered in target-slot mode too, but not highlighted.
    if (entry >= 1 && !viewServices().ZielstundenModus)
        recolour(entry, programState().Colors.pcAktV);
}

void WeekPlanModel::UpdateView(std::uint32_t flags)
{
    if (!m_plans[0])
        return;
    // Fonts come first because they also set the row heights and column widths.
    if (flags & refresh::Fonts) {
        AssignRowFonts();
        AdjustRowHeights();
    }
    const bool shown = m_klr != 0;
    // Entries must be loaded before colours and texts, both of which depend on the kind of the
    // cell.
    if ((flags & refresh::Entries) && shown)
        LoadCellEntries();
    constexpr std::uint32_t colourFlags = refresh::TextColors | refresh::Backgrounds | refresh::Frames;
    if (flags & colourFlags)
        ApplyColors(flags);
    if (shown) {
        if (flags & refresh::Texts) {
            RefreshTexts();
            // Old markers belong to the previous texts and are removed even if the setting allows
            // no new ones. The markers follow ApplyColors, which would otherwise paint over the
            // looks of the duty labels.
            m_grid.ClearAllMarkers();
            if (programState().Settings.MitKopplMark)
                AddEntryMarkers();
        }
        // The selected slot can hold another lesson after loading, so the active entry is looked
        // up again, in the plan of its day. This follows ApplyColors, whose text colours would
        // cover the highlight.
        if ((flags & refresh::Entries) && tsakt != 0) {
            const GridCell cell = CellOfSlot(tsakt);
            const tdaten2* plan = cell.col ? PlanOfColumn(cell.col) : m_plans[0];
            Setvakt(GetEntityEntryAtSlot(*plan, tsakt, m_art, m_klr));
        }
        if (flags & colourFlags)
            ApplyStandardColors(flags);
    }
    // Painting is requested once at the end, when all cells are up to date.
    if ((flags & refresh::Repaint) && m_grid.host())
        m_grid.host()->repaintCells();
}

void WeekPlanModel::RebuildPlan()
{
    if (!m_plans[0] || m_klr == 0)
        return;
    LoadCellEntries();
    // ResetColors clears the markers and the label looks, so it has to precede AddEntryMarkers and
    // the highlight. In contrast to UpdateView, row heights are left alone and the host is not
    // asked to repaint.
    ResetColors();
    AssignRowFonts();
    RefreshTexts();
    if (programState().Settings.MitKopplMark)
        AddEntryMarkers();
    if (tsakt != 0)
        Setvakt(GetEntityEntryAtSlot(*m_plans[0], tsakt, m_art, m_klr));
}

} // namespace korva
