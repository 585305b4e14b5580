/*
 * Turns the open plan into the table's grid and answers questions about single cells for the menus
 * and the status line. Build chooses the rows and slot columns, FillGrid reads the plan for them
 * and writes texts, cell values and attribute bits, and setColours derives the base colours from
 * those bits. Crosshair, row mark and cell marks are painted over that base, so they have to be
 * drawn again after it is repainted. Rows and columns are kept as plain numbers, and the code here
 * reads the plan without writing to it. Whatever changes rows, columns or display mode leaves the
 * grid as it was, so FillGrid has to follow.
 */
#include "plannerui/plan_table_model.h"

#include "placement/undo_commands.h"

#include "plandata/coupling_rings.h"
#include "plandata/display_colors.h"
#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/ini_file.h"
#include "plandata/plain_message.h"
#include "plandata/plan_entries.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/tdaten2.h"
#include "plandata/week_grid.h"

#include <algorithm>

namespace korva {

namespace {

// These numbers are stored in rows and marks and are cast to TKLRArt for the name lookup, so they
// have to agree with that enumeration.
constexpr std::uint8_t ClassRowKind = 1, TeacherRowKind = 2, RoomRowKind = 3;
constexpr Color CaptionText = 0xFF000009u;

std::string entityShortName(const tdaten2& plan, int kind, int entity)
{
    return GetEntityShortName(plan, static_cast<TKLRArt>(kind), static_cast<std::size_t>(entity));
}

// Callers pass the negated plan entry, so an entry of -3 asks for special hour 3. A number outside
// the array gives an empty string instead of an index past its end.
std::string specialHourName(const tdaten2& plan, int n)
{
    return n >= 1 && n <= static_cast<int>(kMaxSonderstunden) ? std::string(plan.Sonderstunden[static_cast<std::size_t>(n)].Kuerzel)
                                            : std::string();
}

// Coupled units form a ring through Ringnachfolger. A successor of 0 or the unit itself means a
// ring of one, which counts as not coupled, as does a missing record.
bool isCoupled(const tdaten2& plan, int unit)
{
    const TEinheit* u = plan.unit(static_cast<std::size_t>(unit));
    return u && u->Ringnachfolger != 0 && u->Ringnachfolger != unit;
}

// An unknown kind counts 0, so AddRows adds nothing for it and RowsValid rejects a row that
// carries it.
std::size_t countOf(const tdaten2& plan, std::uint8_t kind)
{
    return kind == ClassRowKind ? plan.KlassenZahl : kind == TeacherRowKind ? plan.LehrerZahl : kind == RoomRowKind ? plan.RaeumeZahl : 0;
}

} // namespace

// A rebuild with fresh off keeps the undo start, display mode and periods per day, while the marks
// are dropped and the adjusting switch goes back on either way. BuildColumns runs last because it
// needs the final m_periodsPerDay.
void PlanTableModel::Build(int kind, const TAuswahlMenge& classes, const TAuswahlMenge& teachers,
                           const TAuswahlMenge& rooms, bool fresh)
{
    m_classes = classes;
    m_teachers = teachers;
    m_rooms = rooms;
    m_rows.clear();
    m_adjusting = true;
    if (fresh)
        m_undoStart = UndoPositionNow();
    switch (kind) {
    case 1: AddRows(ClassRowKind, classes); break;
    case 2: AddRows(TeacherRowKind, teachers); break;
    case 3: AddRows(RoomRowKind, rooms); break;
    // The teachers go in first here because FillGrid compares the class rows with the first row,
    // which has to be the teacher. The default order, classes first, serves kind 4 in the same
    // way.
    case 5:
        AddRows(TeacherRowKind, teachers);
        AddRows(ClassRowKind, classes);
        break;
    default:
        AddRows(ClassRowKind, classes);
        AddRows(TeacherRowKind, teachers);
        break;
    }
    m_kind = kind;
    if (fresh) {
        if (m_symbolMode < 1 || m_symbolMode > 4)
            m_symbolMode = 1;
        // Starts with at most 6 periods and at least 1: a plan with 8 periods gives 6, one with 4
        // gives 4, one with 0 gives 1.
        m_periodsPerDay = std::min<int>(6, std::max<int>(1, plan().StundenProTag));
    }
    // The marked row is an index into m_rows and would point at a different row after the rebuild.
    m_marks.clear();
    m_markedRow = 0;
    BuildColumns();
}

// The limit covers the whole table, not one call. With 300 classes added first, 199 of 250
// teachers still fit up to 499 rows, and the last 51 are left out without a message.
void PlanTableModel::AddRows(std::uint8_t kind, const TAuswahlMenge& set)
{
    const std::size_t count = countOf(plan(), kind);
    for (std::size_t n = 1; n <= count && m_rows.size() < kPlanTableMaxRows; ++n)
        if (IsSetMember(n, set))
            m_rows.push_back({static_cast<std::uint16_t>(n), kind});
}

// A day and period for which slotAt gives 0 gets no column. Since 0 is therefore never stored,
// SlotOfColumn can use it to mean "no slot".
void PlanTableModel::BuildColumns()
{
    m_columns.clear();
    const tdaten2& p = plan();
    for (int day = 1; day <= p.TageZahl; ++day)
        for (int period = 1; period <= m_periodsPerDay; ++period)
            if (const std::uint8_t s = p.slotAt(static_cast<std::size_t>(day), static_cast<std::size_t>(period)))
                m_columns.push_back(s);
}

// The columns are rebuilt here, but the grid and m_attributes keep their old extent until the next
// FillGrid.
bool PlanTableModel::MorePeriods()
{
    if (m_periodsPerDay >= plan().StundenProTag)
        return false;
    ++m_periodsPerDay;
    BuildColumns();
    return true;
}

bool PlanTableModel::FewerPeriods()
{
    if (m_periodsPerDay <= 1)
        return false;
    --m_periodsPerDay;
    BuildColumns();
    return true;
}

bool PlanTableModel::SetSymbolMode(int mode)
{
    // Clamped before the comparison, so asking for 9 while mode 4 is on reports no change.
    mode = std::clamp(mode, 1, 4);
    if (mode == m_symbolMode)
        return false;
    m_symbolMode = mode;
    return true;
}

bool PlanTableModel::SetBelow(bool below)
{
    if (below == m_below)
        return false;
    m_below = below;
    return true;
}

int PlanTableModel::SlotOfColumn(int col) const
{
    return col >= 1 && col <= ColumnCount() ? m_columns[static_cast<std::size_t>(col - 1)] : 0;
}

// Gives 0 for a slot without a column, for example one whose period was hidden by FewerPeriods;
// DrawMarks relies on this.
int PlanTableModel::ColumnOfSlot(int slot) const
{
    for (std::size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i] == slot)
            return static_cast<int>(i) + 1;
    return 0;
}

// Two header rows come first, so grid row 2 is m_rows[0]. The pointer goes into the vector and
// must not be kept across Build or RemoveMarkedRow.
const PlanTableRow* PlanTableModel::RowOfGridRow(int gridRow) const
{
    return gridRow >= 2 && gridRow <= RowCount() + 1 ? &m_rows[static_cast<std::size_t>(gridRow - 2)] : nullptr;
}

// Number and kind are both needed, because a class and a teacher in the same table can carry the
// same number.
int PlanTableModel::GridRowOf(int entity, int kind) const
{
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].entity == entity && m_rows[i].kind == kind)
            return static_cast<int>(i) + 2;
    return 0;
}

// The three outputs are written even when the result is false, with 0 for a missing part, so a
// caller must not expect its old values to survive.
bool PlanTableModel::EvaluateCell(int col, int gridRow, int& slot, int& kind, int& entity) const
{
    const PlanTableRow* row = RowOfGridRow(gridRow);
    slot = SlotOfColumn(col);
    kind = row ? row->kind : 0;
    entity = row ? row->entity : 0;
    return slot != 0 && kind != 0 && entity != 0;
}

std::vector<int> PlanTableModel::DayLineColumns() const
{
    std::vector<int> cols;
    // Counts m_periodsPerDay columns for a day: 5 days of 6 periods give lines at columns 7, 13,
    // 19 and 25. The first day needs none.
    for (int day = 2; day <= plan().TageZahl; ++day)
        cols.push_back((day - 1) * m_periodsPerDay + 1);
    return cols;
}

// A table without rows counts as valid.
bool PlanTableModel::RowsValid() const
{
    for (const PlanTableRow& row : m_rows)
        if (row.entity == 0 || row.entity > countOf(plan(), row.kind))
            return false;
    return true;
}

// Blocked entries are tested first, then the sign decides: negative is a special hour, 0 an empty
// cell, positive a unit number. Room rows do not come here, since their cell value is a teacher
// and not a unit; roomText handles them.
std::string PlanTableModel::lessonText(const PlanTableRow& row, int slot, int entry, char separator) const
{
    const tdaten2& p = plan();
    const auto s = static_cast<std::size_t>(slot);
    if (entry == kEintragBlockiert)
        return m_symbolMode == 1 ? "-" : "----";
    if (entry < 0)
        return m_symbolMode == 1 ? "s" : specialHourName(p, -entry);
    if (entry == 0)
        return {};
    const TEinheit* u = p.unit(static_cast<std::size_t>(entry));
    if (!u)
        return "?";
    const bool coupled = isCoupled(p, entry);
    if (m_symbolMode == 1)
        return coupled ? "X" : "x";
    // The row's own name already stands in column 0, so the cell names the other side: the teacher
    // in a class row, the classes in a teacher row.
    const std::string own = row.kind == ClassRowKind ? entityShortName(p, TeacherRowKind, u->Lehrer)
                                                     : GetUnitClassPrintName(p, static_cast<std::size_t>(entry));
    const std::string base = (coupled ? "*" : "") + own;
    const std::string subject = entityShortName(p, EntityKind::Subjects, u->Fach);
    if (m_symbolMode == 2)
        return base;
    if (m_symbolMode == 3)
        return base + separator + subject;
    // A lesson without a room ends with its subject, not with a separator before nothing.
    const std::string rooms = FormatTeacherRoomsAtSlot(p, u->Lehrer, s, false);
    const std::string roomPart = rooms.empty() ? std::string() : separator + rooms;
    if (row.kind == ClassRowKind)
        return base + separator + subject + roomPart;
    return own + separator + GetUnitSubjectPrintName(p, static_cast<std::size_t>(entry)) + roomPart;
}

// A positive occupant is a teacher number, and the lesson is looked up through that teacher's
// plan. A teacher without a lesson at the slot gives unit 0, and modes 3 and 4 then show just the
// name.
std::string PlanTableModel::roomText(int room, int slot, int occupant, char separator) const
{
    const tdaten2& p = plan();
    const auto s = static_cast<std::size_t>(slot);
    const int unit = occupant > 0 ? GetTeacherUnitAt(p, static_cast<std::size_t>(occupant), s) : 0;
    std::string base = occupant > 0 ? entityShortName(p, TeacherRowKind, occupant)
                       : occupant < 0 ? specialHourName(p, -occupant)
                                      : std::string();
    std::string text;
    switch (m_symbolMode) {
    // A room distinguishes -1, shown as "-", from lower values, shown as "s".
    case 1: text = occupant > 0 ? "X" : occupant == -1 ? "-" : occupant < -1 ? "s" : ""; break;
    case 2: text = base; break;
    case 3: text = unit > 0 ? base + separator + GetUnitSubjectPrintName(p, static_cast<std::size_t>(unit)) : base; break;
    default:
        if (unit > 0) {
            const TEinheit* u = p.unit(static_cast<std::size_t>(unit));
            text = base + separator + GetUnitSubjectPrintName(p, static_cast<std::size_t>(unit)) + separator +
                   (u ? entityShortName(p, ClassRowKind, u->Klasse) : std::string());
        } else {
            text = base;
        }
        break;
    }
    // The star for more than one occupant is added in any mode, so a shared room reads "X*" in
    // mode 1. In lessonText a star stands in front and means a coupling instead.
    if (GetRoomOccupantCount(p, static_cast<std::size_t>(room), s) > 1)
        text += '*';
    return text;
}

// The old cell values are saved before the resize clears them, and the colours come last because
// they are derived from the attributes set on the way.
void PlanTableModel::FillGrid(ColourGridModel& grid, bool refresh)
{
    const tdaten2& p = plan();
    const int cols = ColumnCount();
    const int gridRows = RowCount() + 2;
    // A room cell keeps its shown teacher across a fill without refresh.
    std::vector<std::int32_t> shown;
    if (!refresh && grid.GetColCount() == cols + 1 && grid.GetRowCount() == gridRows)
        for (int r = 2; r < gridRows; ++r)
            for (int c = 1; c <= cols; ++c)
                shown.push_back(grid.GetCellValue(c, r));
    grid.SetFixedCols(0);
    grid.SetFixedRows(0);
    grid.ResizeAndClear(cols + 1, gridRows, true);
    grid.SetFixedRows(std::min(2, gridRows));
    grid.SetFixedCols(1);
        grid.SetTextLines(m_below ? LinesOfMode(m_symbolMode) : 1);
    grid.SetCenterText(m_below);
    grid.ClearRowColLines();
    for (int col : DayLineColumns())
        grid.SetColLine(col, 2, 0);
    // Column-major with gridRows as the stride, the same formula as in Attribute. Starting from 0
    // keeps bits of an earlier fill from showing through.
    m_attributes.assign(static_cast<std::size_t>((cols + 1) * gridRows), 0);

    for (int c = 1; c <= cols; ++c) {
        const auto s = static_cast<std::size_t>(SlotOfColumn(c));
        grid.SetCells(c, 0, std::string(p.Tage[p.SlotTag[s]].Kuerzel));
        grid.SetCells(c, 1, std::string(p.Stunden[p.SlotStunde[s]].Kuerzel));
    }
    // Parts that stand one below the other are joined by CellTextSeparator, parts on one line by a
    // blank.
    const char separator = m_below ? CellTextSeparator : ' ';
    const PlanTableRow* first = m_rows.empty() ? nullptr : &m_rows.front();
    // Runs in step with the saved values, which were collected row by row over the same cells. It
    // is advanced in the loop header, so it also counts lesson cells and survives the continue of
    // the room branch.
    std::size_t shownAt = 0;
    for (int r = 2; r < gridRows; ++r) {
        const PlanTableRow& row = m_rows[static_cast<std::size_t>(r - 2)];
        grid.SetCells(0, r, entityShortName(p, row.kind, row.entity));
        for (int c = 1; c <= cols; ++c, ++shownAt) {
            const int s = SlotOfColumn(c);
            std::int16_t& attr = m_attributes[static_cast<std::size_t>(c * gridRows + r)];
            if (row.kind == RoomRowKind) {
                std::int32_t occupant = GetRoomOccupant(p, row.entity, static_cast<std::size_t>(s), 1);
                // The teacher chosen by "Nächste Lehrkraft anzeigen" stays while it still uses the room.
                if (!refresh && shownAt < shown.size() && shown[shownAt] > 0 &&
                    IsRoomOfTeacherAtSlot(p, static_cast<std::size_t>(shown[shownAt]), static_cast<std::size_t>(s), row.entity))
                    occupant = shown[shownAt];
                grid.SetCellValue(c, r, occupant);
                grid.SetCells(c, r, roomText(row.entity, s, occupant, separator));
                continue;
            }
            // From here on the row is a class or a teacher, and a positive value is a unit number.
            const int entry = GetEntityEntryAtSlot(p, static_cast<std::size_t>(s), row.kind, row.entity);
            grid.SetCellValue(c, r, entry);
            // Set on the whole first row of kind 4, empty cells included. The shared-lesson tests
            // below start at the third grid row, so the two low bits never meet in one cell;
            // setColours compares them for equality and would match neither if they did.
            if (m_kind == 4 && r == 2)
                attr = pltabattr::FirstRow;
            // The ring tests need a unit number, so empty, blocked and special-hour cells are left
            // out.
            if (entry > 0 && first && r > 2) {
                if (m_kind == 5 && first->kind == TeacherRowKind && row.kind == ClassRowKind &&
                    DoesRingContainTeacher(p, first->entity, static_cast<std::size_t>(entry)))
                    attr = pltabattr::SharedLesson;
                if (m_kind == 4 && first->kind == ClassRowKind && row.kind == TeacherRowKind &&
                    DoesRingContainClass(p, first->entity, static_cast<std::size_t>(entry)))
                    attr = pltabattr::SharedLesson;
            }
            const bool fixed = row.kind == ClassRowKind ? IsClassLessonFixed(p, row.entity, static_cast<std::size_t>(s))
                                                        : IsTeacherLessonFixed(p, row.entity, static_cast<std::size_t>(s));
            // Added by "or" so that a shared lesson keeps its bit: 1 and 4 give 5. A fixed special
            // hour or blocked slot gets no mark.
            if (entry > 0 && fixed)
                attr |= pltabattr::Fixed;
            grid.SetCells(c, r, lessonText(row, s, entry, separator));
        }
    }
    setColours(grid);
}

// The second check, against the vector's size, covers calls before the first fill and after
// columns were added, when the bounds already allow a cell that has no attribute yet.
std::int16_t PlanTableModel::Attribute(int col, int gridRow) const
{
    const int gridRows = RowCount() + 2;
    if (col < 0 || col > ColumnCount() || gridRow < 0 || gridRow >= gridRows)
        return 0;
    const auto at = static_cast<std::size_t>(col * gridRows + gridRow);
    return at < m_attributes.size() ? m_attributes[at] : 0;
}

// Repaints each cell of the table, which is also how a crosshair or row mark is wiped off. Cell
// marks lose their frame as well and need DrawMarks again.
void PlanTableModel::setColours(ColourGridModel& grid) const
{
    const int gridRows = RowCount() + 2;
    for (int c = 0; c <= ColumnCount(); ++c)
        for (int r = 0; r < gridRows; ++r) {
            if (c == 0 || r < 2) {
                // Kinds 4 and 5 are built around their first row, so its name gets a colour of its
                // own.
                const bool firstName = c == 0 && r == 2 && (m_kind == 4 || m_kind == 5);
                grid.SetCellColors(c, r, 0, syscolor::BtnFace, firstName ? programState().Colors.pcPlTabZeile1 : syscolor::BtnFace,
                                   syscolor::WindowText);
                continue;
            }
            const std::int16_t attr = Attribute(c, r);
            Color text = syscolor::WindowText;
            Color back = syscolor::Window;
            std::uint8_t frame = 0;
            Color frameColour = syscolor::BtnFace;
            if ((attr & pltabattr::LowBits) == pltabattr::SharedLesson)
                text = programState().Colors.pcAktV;
            if ((attr & pltabattr::LowBits) == pltabattr::FirstRow) {
                frame = 2;
                frameColour = programState().Colors.pcPlTabZeile1;
            }
            // Fixed changes the background while a shared lesson changes the text colour, so a
            // cell can show both.
            if (attr & pltabattr::Fixed)
                back = programState().Colors.pcFix;
            grid.SetCellColors(c, r, frame, frameColour, back, text);
        }
}

// Painting goes from general to special: base colours, row, column, then the cell itself, which
// lies in both and would otherwise be covered. The frame width is read back and passed on, and
// KeepColor leaves the other colours, so the first row's frame stays visible. The colour of a
// marked row is wiped although m_markedRow still holds it.
void PlanTableModel::ShowCrosshair(ColourGridModel& grid, int col, int gridRow) const
{
    setColours(grid);
    const int gridRows = RowCount() + 2;
    if (gridRow >= 2 && gridRow < gridRows)
        for (int c = 1; c <= ColumnCount(); ++c)
            grid.SetCellColors(c, gridRow, grid.GetCellColors(c, gridRow).frameWidth, KeepColor,
                               programState().Colors.pcPlTabAktuell, KeepColor);
    if (col >= 1 && col <= ColumnCount())
        for (int r = 2; r < gridRows; ++r)
            grid.SetCellColors(col, r, grid.GetCellColors(col, r).frameWidth, KeepColor, programState().Colors.pcPlTabAktuell, KeepColor);
    if (col >= 1 && col <= ColumnCount() && gridRow >= 2 && gridRow < gridRows)
        grid.SetCellColors(col, gridRow, grid.GetCellColors(col, gridRow).frameWidth, KeepColor, syscolor::ActiveCaption,
                           CaptionText);
}

void PlanTableModel::MarkRow(ColourGridModel& grid, int gridRow)
{
    // While a row is marked, a click on any row just takes the mark away; marking another row
    // needs a second click.
    if (m_markedRow != 0) {
        m_markedRow = 0;
        setColours(grid);
        return;
    }
    if (gridRow < 2 || gridRow > RowCount() + 1)
        return;
    // The mark counts table rows from 1, so grid row 2 becomes 1 and 0 stays free for "none".
    m_markedRow = gridRow - 1;
    for (int c = 0; c <= ColumnCount(); ++c)
        grid.SetCellColors(c, gridRow, 0, KeepColor, programState().Colors.pcPlTabMark, KeepColor);
}

// Takes the row out of the display and leaves the plan alone. The attribute stride depends on the
// number of rows, so Attribute reads wrong positions until FillGrid has run.
bool PlanTableModel::RemoveMarkedRow()
{
    if (m_markedRow < 1 || m_markedRow > RowCount()) {
        ShowPlainMessage("Sie m\xFCssen zuerst eine Zeile durch einen\rKlick mit der rechten Maustaste auf die 1.Spalte "
                         "markieren");
        return false;
    }
    m_rows.erase(m_rows.begin() + (m_markedRow - 1));
    m_markedRow = 0;
    // A mark may name the removed row, and it would still count for MaySwapRooms.
    m_marks.clear();
    return true;
}

void PlanTableModel::ToggleMark(int entity, int slot, int kind)
{
    // A cell mark replaces the row mark. No grid is at hand here, so the row keeps its colour
    // until setColours next runs.
    m_markedRow = 0;
    const auto same = [&](const PlanTableMark& m) { return m.entity == entity && m.slot == slot; };
    const PlanTableMark mark{static_cast<std::int16_t>(entity), static_cast<std::uint8_t>(slot),
                             static_cast<std::uint8_t>(kind)};
    if (m_marks.empty()) {
        m_marks.push_back(mark);
    } else if (m_marks.size() == 1) {
        if (same(m_marks[0]))
            m_marks.clear();
        else
            m_marks.push_back(mark);
    } else if (same(m_marks[1])) {
        // With two cells marked, a click on a third one or on the first changes nothing; the
        // second has to be taken off first.
        m_marks.pop_back();
    }
}

// The two rooms are sure to differ, because ToggleMark removes a mark instead of adding the same
// number and slot twice.
bool PlanTableModel::MaySwapRooms() const
{
    return m_marks.size() == 2 && m_marks[0].kind == RoomRowKind && m_marks[1].kind == RoomRowKind &&
           m_marks[0].slot == m_marks[1].slot;
}

// A mark whose slot or row is not shown at present is passed over but stays in the list. Just the
// frame is set, so texts and backgrounds keep their colours.
void PlanTableModel::DrawMarks(ColourGridModel& grid) const
{
    for (const PlanTableMark& m : m_marks) {
        const int col = ColumnOfSlot(m.slot);
        const int row = GridRowOf(m.entity, m.kind);
        if (col > 0 && row > 1)
            grid.SetCellColors(col, row, 2, programState().Colors.pcPlTabMark, KeepColor, KeepColor);
    }
}

const char* PlanTableModel::ColumnSample(int mode) const
{
    // With the parts stacked, the widest line is a single part, so modes 3 and 4 need no more
    // width than mode 2.
    if (m_below && mode > 2)
        mode = 2;
    switch (mode) {
    case 1: return "Wm";
    case 2: return "WWW";
    case 3: return "WWWWWi";
    default: return "WWWWWWWW";
    }
}

int PlanTableModel::LinesOfMode(int mode) const
{
    return mode <= 2 ? 1 : mode == 3 ? 2 : 3;
}

// What value means depends on the kind: a unit number for a class or teacher, a teacher number for
// a room. The slot matters for rooms alone; any other kind gives an empty menu.
std::vector<PlanTableModel::MenuItem> PlanTableModel::SetMenu(int kind, int entity, int slot) const
{
    const tdaten2& p = plan();
    std::vector<MenuItem> items;
    if (kind == ClassRowKind || kind == TeacherRowKind) {
        for (std::size_t u = 1; u <= p.LeiteinheitenZahl && u <= p.EinheitenZahl; ++u) {
            const bool member = kind == ClassRowKind ? DoesRingContainClass(p, static_cast<std::size_t>(entity), u)
                                                     : DoesRingContainTeacher(p, static_cast<std::size_t>(entity), u);
            if (!member)
                continue;
            const TEinheit* unit = p.unit(u);
            // Ends with Verplant and Wochenstunden of the unit, so 3 of 4 reads "(3/4)".
            items.push_back({static_cast<std::int32_t>(u), FormatUnitText(p, static_cast<int>(u)) + " (" +
                                                               std::to_string(unit->Verplant) + "/" +
                                                               std::to_string(unit->Wochenstunden) + ")"});
        }
    } else if (kind == RoomRowKind) {
        for (std::size_t t = 1; t <= p.LehrerZahl; ++t)
            if (GetTeacherUnitAt(p, t, static_cast<std::size_t>(slot)) > 0)
                items.push_back({static_cast<std::int32_t>(t), entityShortName(p, TeacherRowKind, static_cast<int>(t))});
    }
    return items;
}

std::vector<PlanTableModel::MenuItem> PlanTableModel::SpecialHourMenu() const
{
    const tdaten2& p = plan();
    std::vector<MenuItem> items;
    // Items carry the negated number, the form a special hour has as a plan entry: number 3 gives
    // -3. Those without bit 2 in Flags are left out.
    for (int n = 1; n <= p.SonderstundenMax && n <= static_cast<int>(kMaxSonderstunden); ++n)
        if (p.Sonderstunden[static_cast<std::size_t>(n)].Flags & 2)
            items.push_back({-n, specialHourName(p, n)});
    return items;
}

int PlanTableModel::NextRoomUser(int room, int slot, int shown) const
{
    const tdaten2& p = plan();
    const int teachers = p.LehrerZahl;
    // The range check also guarantees that the loop below ends, since it stops on coming back to
    // shown, and a number outside 1 to teachers would never be reached.
    if (shown <= 0 || shown > teachers || GetRoomOccupantCount(p, static_cast<std::size_t>(room), static_cast<std::size_t>(slot)) <= 1)
        return shown;
    // Steps round in number order: with 5 teachers, 5 % 5 + 1 leads from 5 to 1, and 2 % 5 + 1
    // leads from 2 to 3.
    for (int c = shown % teachers + 1; c != shown; c = c % teachers + 1)
        if (IsRoomOfTeacherAtSlot(p, static_cast<std::size_t>(c), static_cast<std::size_t>(slot), static_cast<std::size_t>(room)))
            return c;
    return shown;
}

std::string PlanTableModel::CellPlaceText(int kind, int entity, int slot) const
{
    return entityShortName(plan(), kind, entity) + "    " + FormatSlotShortLabel(plan(), static_cast<std::size_t>(slot));
}

// A positive entry is a unit in a class or teacher row but a teacher in a room row, hence the two
// branches. Negative entries end up at the special hour's full name, and empty cells give an empty
// text.
std::string PlanTableModel::CellContentText(int kind, int entity, int slot) const
{
    const tdaten2& p = plan();
    const auto s = static_cast<std::size_t>(slot);
    const int e = GetEntityEntryAtSlot(p, s, kind, static_cast<std::size_t>(entity));
    if (e > 0 && kind != RoomRowKind) {
        const TEinheit* u = p.unit(static_cast<std::size_t>(e));
        if (!u)
            return {};
        // Rooms are booked by teacher, so a class cell has to go through the teacher of its unit.
        const std::size_t teacher = kind == ClassRowKind ? u->Lehrer : static_cast<std::size_t>(entity);
        std::string text = FormatUnitText(p, e) + "    " + FormatTeacherRoomsAtSlot(p, teacher, s, false);
        if (const std::uint16_t c = CouplingOfUnit(p, static_cast<std::size_t>(e)))
            text += "  Koppl.: " + GetCouplingName(p, c);
        return text;
    }
    if (e > 0) {
        const auto occupantText = [&](std::size_t t) {
            const int x = GetTeacherUnitAt(p, t, s);
            // A teacher can hold the room without a lesson at the slot. The unit text then names
            // nobody, so the teacher's short name is put in front.
            return x <= 0 ? entityShortName(p, TeacherRowKind, static_cast<int>(t)) + " " + FormatUnitText(p, x)
                          : FormatUnitText(p, x);
        };
        std::string text = entityShortName(p, RoomRowKind, entity) + " : " + occupantText(static_cast<std::size_t>(e));
        // The first occupant is already in the text and is skipped here; the others follow in
        // number order, separated by " | ".
        if (GetRoomOccupantCount(p, static_cast<std::size_t>(entity), s) > 1)
            for (std::size_t t = 1; t <= p.LehrerZahl; ++t)
                if (t != static_cast<std::size_t>(e) && IsRoomOfTeacherAtSlot(p, t, s, static_cast<std::size_t>(entity)))
                    text += " | " + occupantText(t);
        return text;
    }
    // Checked against both the plan's own maximum and the array size, so an entry beyond either
    // gives an empty text.
    if (e < 0 && -e <= p.SonderstundenMax && -e <= static_cast<int>(kMaxSonderstunden))
        return std::string(p.Sonderstunden[static_cast<std::size_t>(-e)].Name);
    return {};
}

void PlanTableModel::LoadSettings(const tnewinifile& ini)
{
    // Bit 7 is the stacked display and the lower seven bits the mode: 131 is 128 + 3, mode 3 with
    // the parts one below the other. A stored mode of 0 becomes 1, and anything above 4 becomes 4.
    const auto v = static_cast<std::uint8_t>(ini.ReadInteger(kPlanTableSection, "Symbole", 2));
    m_below = (v & 0x80) != 0;
    m_symbolMode = std::clamp(v & 0x7F, 1, 4);
}

void PlanTableModel::SaveSettings(tnewinifile& ini) const
{
    // The mode is at most 4, so adding 128 cannot run into it, and LoadSettings gets both parts
    // back.
    ini.WriteInteger(kPlanTableSection, "Symbole", m_symbolMode + (m_below ? 128 : 0));
}

} // namespace korva
