// Lists and tables on sheets: a Liste prints one row per member of its row loop under its
// column heads, a Tabelle one cell per pair of its row and column loops. Both continue over as
// many sheets as they need; a Liste goes down first and prints the columns that did not fit
// afterwards, a Tabelle goes across first. Only one grid is in progress at a time.

#include "printing/grid_renderer_parts.h"

#include "printing/element_tree.h"
#include "printing/grid_measuring.h"
#include "printing/layout_fitting.h"
#include "printing/page_renderer.h"
#include "printing/print_layout.h"
#include "printing/record_collection.h"
#include "printing/render_geometry.h"
#include "printing/selection_types.h"
#include "printing/text_expansion.h"

#include "plandata/tdaten2.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

namespace korva::grid_output {

namespace {

// The same bit is read on the grid, on its row head and on the first column head in headsToShow.
// On texts inside a head it means that they start again with the head.
constexpr std::uint16_t kWartRepeatHeads = kWartWiederholtFallsMutter;

// Collects the filter elements directly below a head, in index order. The order matters for
// placing them: bandsBefore adds up their sizes, and drawCopyLines walks the list backwards from
// the row or column outwards, so the first band in the list lies outermost.
std::vector<int> Bands(const tdruckformat2& layout, int head)
{
    std::vector<int> bands;
    for (int j = head + 1; j <= layout.Count; ++j)
        if (const tvformatelement2* d = layout.element(j); d && d->Mutter == head && d->Art == kArtZeilenSpaltenfilter)
            bands.push_back(j);
    return bands;
}

// A negative member must be turned away before the cast, because as std::size_t it would become a
// huge set index.
bool InBand(const tvformatelement2& band, int member)
{
    return member >= 0 && IsSetMember(static_cast<std::size_t>(member), band.Filter);
}

} // namespace

// Decides from the run states which heads a copy shows, so it has to be asked before startCopy
// moves those states on. fitTableToSheet and startCopy both ask it and must get the same answer,
// or the room reckoned for the corner would differ from the room it takes.
ShownHeads SheetGridOutput::headsToShow(const Grid& g, tdruckformat2& layout)
{
    const tvformatelement2& e = *g.e;
    const tvformatelement2& r = *g.r;
    const tvformatelement2* firstHead = g.heads.empty() ? nullptr : layout.element(g.heads.front());
    const bool firstCall = e.Zustand < 1;
    ShownHeads shown;
    // A list goes down first and its first head keeps state 0 until the rows are through, so the
    // sheets with the first columns show the row heads. A table goes across first, so there it is
    // the column head's state 0 that marks the left edge of the grid.
    shown.rowHead = (e.W_art & kWartRepeatHeads) || firstCall || (r.W_art & kWartRepeatHeads)
                    || (!g.table && (!firstHead || firstHead->Zustand == 0)) || (g.table && g.h->Zustand == 0);
    // State 0 of the row head means that no row has been passed yet, so the copy stands at the top
    // of the grid.
    shown.headRow = (e.W_art & kWartRepeatHeads) || firstCall || r.Zustand == 0
                    || (firstHead && (firstHead->W_art & kWartRepeatHeads));
    return shown;
}

// Entry point for the grid itself and also for its heads and cells, which the copy drawing passes
// to RenderElement one at a time. It stores the renderer in r_ first, since the other methods
// reach the run, the layout and the drawing calls through it.
bool SheetGridOutput::RenderGrid(PageRenderer& renderer, const RenderCall& call)
{
    r_ = &renderer;
    const tvformatelement2* e = renderer.layout().element(call.element);
    const bool html = renderer.html() != nullptr;
    switch (e->Art) {
    case kArtListe: case kArtTabelle: return renderGridElement(call);
    case kArtSpaltenkopf: case kArtZeilenkopf: return html ? htmlHead(call) : renderHead(call);
    case kArtTabellenfeld: return html ? htmlCell(call) : renderCell(call);
    default: return true;
    }
}

// Draws one row or column head: its own text first, then its daughters of the kinds Seite and
// Textfeld. Filters below a head are left out here because drawCopyLines draws them as bands
// across the grid. The result tells only about the head's own text; a daughter that fails ends the
// loop but does not change it.
bool SheetGridOutput::renderHead(const RenderCall& call)
{
    tdruckformat2& layout = r_->layout();
    tvformatelement2& e = *layout.element(call.element);
    CanvasRect box = call.mother;
    box.Top += Scale(e.YPos, call.scaleY);
    box.Left += Scale(e.XPos, call.scaleX);
    bool result = false;
    // The offsets move only the top left corner, so a box smaller than its offsets turns inside
    // out. Such a head prints nothing unless it is set to disregard its limits.
    if ((e.W_art & kWartBegrenzungMissachten) || (box.Right >= box.Left && box.Bottom >= box.Top)) {
        // With no incoming record the text is expanded against an empty record, because item(1)
        // may be read only when Count is at least 1.
        const TLoopRecord record = call.records->Count >= 1 ? call.records->item(1) : TLoopRecord{};
        const std::string text = ExpandFieldText(r_->run(), record, kExpandNormal, e.Inhalt);
        result = r_->DrawElementText(call.element, box, text, record, call.scaleY, call.draw);
        CanvasRect dc = box;
        for (int j = call.element + 1; j <= layout.Count; ++j) {
            tvformatelement2* d = layout.element(j);
            if (!d || d->Mutter != call.element || (d->Art != kArtSeite && d->Art != kArtTextfeld))
                continue;
            // A head is drawn once per row or column: its texts that repeat with it start again.
            if (d->Zustand == -1 && (d->W_art & kWartWiederholtFallsMutter))
                d->Zustand = 0;
            // A negative state means that the daughter is finished. Those that repeat with the
            // head were set back to 0 just above, so only the texts printed once are skipped.
            if (d->Zustand < 0)
                continue;
            if (!r_->RenderElement(RenderCall{j, box, &dc, call.scaleY, call.scaleX, call.draw, call.records}))
                break;
        }
    }
    // The cursor moves to the far corner of the box even when nothing was drawn.
    call.cursor->Top = box.Bottom;
    call.cursor->Left = box.Right;
    return result;
}

// Prints the records of one cell side by side and then line by line. Column and line counts come
// from cellColumns_ and cellLines_, which drawCopyCells sets right before the call. Daughters that
// repeat with their mother are drawn once per record, the others once for the whole cell. The
// result is that of the last entry tried, and an empty cell counts as successful.
bool SheetGridOutput::renderCell(const RenderCall& call)
{
    tdruckformat2& layout = r_->layout();
    tvformatelement2& e = *layout.element(call.element);
    const TLoopRecordList& records = *call.records;
    double sx = call.scaleX, sy = call.scaleY;
    int columns = std::max(1, cellColumns_), lines = std::max(1, cellLines_);
    const int n = records.Count;
    if (e.W_art & (kWartBreiteAnpassen | kWartHoeheAnpassen))
        FitCellGrid(e, call.mother.width(), call.mother.height(), columns, sx, sy, n, lines);
    // A cell of no extent fits no entry side by side: one column and line, never a division by 0.
    columns = std::max(1, columns);
    lines = std::max(1, lines);
    // Entries laid over one another take the place of a single one, so centring must reckon with 1
    // instead of n.
    const int nCentre = (e.W_art & kWartEintraegeUeberlagern) ? 1 : n;
    const int w = Scale(e.XSizeMin, sx);
    int hgt = Scale(e.YSizeMin, sy);
    int y = call.mother.Top + Scale(e.YPos, sy);
    int x = call.mother.Left + Scale(e.XPos, sx);
    // Entries whose text may shrink share the cell's height when they do not fit one below the
    // other: a third lesson of a period is printed smaller instead of left out.
    if (!(e.W_art & kWartEintraegeUeberlagern) && n > 1 && CellEntriesMayShrink(layout, call.element)) {
        // Lines needed, rounded up: 5 entries in 2 columns give (5 + 1) / 2 = 3. With an entry
        // height of 40 and a room of 90 they would need 120, so the height drops to 90 / 3 = 30.
        const int rowsNeeded = (std::min(n, columns * lines) + columns - 1) / columns;
        const int room = call.mother.Bottom - y;
        if (rowsNeeded > 0 && hgt * rowsNeeded > room && room > 0)
            hgt = room / rowsNeeded;
    }
    // Centres the entries across, as if they stood in one line, and only when they are narrower
    // than the room. From x = 0 to 100, three entries of width 20 start at (0 + 100 - 60) / 2 =
    // 20.
    if ((e.PosBezug & 3) == 2 && w * nCentre < call.mother.Right - x)
        x = (x + call.mother.Right - w * nCentre) / 2;
    // Centres down the cell by the number of lines, rounded up. Three entries in 2 columns take 2
    // lines; at a height of 10 in a room from 0 to 60 they start at (60 - 20) / 2 = 20.
    if ((e.PosBezug & 12) == 8)
        y = (y + call.mother.Bottom - hgt * ((nCentre + columns - 1) / std::max(1, columns))) / 2;
    // The same cell element serves the whole grid, so its daughters still carry the states of the
    // cell drawn before and must be reset.
    for (int j = call.element + 1; j <= layout.Count; ++j)
        if (const tvformatelement2* d = layout.element(j); d && d->Mutter == call.element)
            ResetElementRunState(layout, j);
    // Starting with true and an empty box at the cell's start lets a cell without records succeed
    // and leave the cursor at that point.
    bool last = true;
    CanvasRect lastBox{x, y, x, y};
    // Records beyond the places available are not tried; the note after the loop reports them.
    const int shown = std::min(n, columns * lines);
    for (int v = 1; v <= shown && !r_->run().abort; ++v) {
        CanvasRect box;
        if (e.W_art & kWartEintraegeUeberlagern) {
            box = CanvasRect{x, y, x + w, y + hgt};
        } else {
            box.Left = x + w * ((v - 1) % columns);
            box.Top = y + hgt * ((v - 1) / columns);
            box.Right = box.Left + w;
            box.Bottom = box.Top + hgt;
        }
        // An entry that fails here does not end the loop: the next one is still tried and
        // overwrites the flag.
        last = ClipBox(e, call.mother, box, sx, sy);
        if (last) {
            const TLoopRecord& record = records.item(v);
            const std::string text = ExpandFieldText(r_->run(), record, kExpandNormal, e.Inhalt);
            last = r_->DrawElementText(call.element, box, text, record, sy, call.draw);
            if (last && call.draw)
                r_->DrawElementBorders(call.element, box, 15);
            if (last) {
                // The daughters of one entry see only its record, so their texts speak of this
                // entry and not of the whole cell. They are reset for each entry because the same
                // elements are drawn again in the next box.
                const TLoopRecordList single = OneRecord(record);
                CanvasRect dc = box;
                for (int j = call.element + 1; j <= layout.Count; ++j) {
                    tvformatelement2* d = layout.element(j);
                    if (!d || d->Mutter != call.element || !(d->W_art & kWartWiederholtFallsMutter))
                        continue;
                    ResetElementRunState(layout, j);
                    d->Zustand = 0;
                    if (!r_->RenderElement(RenderCall{j, box, &dc, sy, sx, call.draw, &single}))
                        break;
                }
            }
        }
        lastBox = box;
    }
    // Entries the cell has no room for are never left out without a word: the last box shown
    // ends with how many more there are.
    if (call.draw && shown > 0 && std::max(n, cellRecordTotal_) > shown && !(e.W_art & kWartEintraegeUeberlagern)
        && lastBox.Right > lastBox.Left && lastBox.Bottom > lastBox.Top) {
        // The note is written in the manner of the cell's first text field, or of the cell itself
        // when it has none. drawCopyCells may have cut the list already, so the total comes from
        // cellRecordTotal_: 5 records cut to 3 places give "+2".
        const int text = FindChildElement(layout, call.element, call.element, kArtTextfeld);
        r_->DrawNoteText(text >= 0 ? text : call.element, lastBox, "+" + std::to_string(std::max(n, cellRecordTotal_) - shown), sy);
    }
    // Daughters that do not repeat belong to the cell as a whole, so they get the mother's box and
    // the full record list. They are left out when the cell is empty or its last entry failed.
    if (n > 0 && last) {
        CanvasRect dc = call.mother;
        for (int j = call.element + 1; j <= layout.Count; ++j) {
            tvformatelement2* d = layout.element(j);
            if (!d || d->Mutter != call.element || (d->W_art & kWartWiederholtFallsMutter))
                continue;
            d->Zustand = 0;
            if (!r_->RenderElement(RenderCall{j, call.mother, &dc, sy, sx, call.draw, &records}))
                break;
        }
    }
    call.cursor->Top = lastBox.Bottom;
    call.cursor->Left = lastBox.Right;
    return last;
}

// Carries a grid through one call: find its parts, measure it if that has not been done, place it,
// and print one or more copies side by side. What is left is kept in the Zustand fields of the
// grid and its heads, where the next call picks it up; -1 on the grid means finished. Measurements
// stay in run.grid as long as the grid is in progress.
bool SheetGridOutput::renderGridElement(const RenderCall& call)
{
    PrintRun& run = r_->run();
    tdruckformat2& layout = r_->layout();
    Grid g;
    g.index = call.element;
    g.e = layout.element(call.element);
    g.table = g.e->Art == kArtTabelle;
    tvformatelement2& e = *g.e;
    GridMeasure& measure = run.grid;

    if (measure.preparedElement != 0 && measure.preparedElement != g.index)
        if (const tvformatelement2* other = layout.element(measure.preparedElement); other && other->Zustand > 0) {
            measure.preparedElement = 0;
            return false; // one grid at a time: this one waits for the next sheet
        }
    g.rowHead = FindChildElement(layout, g.index, g.index, kArtZeilenkopf);
    g.r = layout.element(g.rowHead);
    if (g.table) {
        const int head = FindChildElement(layout, g.index, g.index, kArtSpaltenkopf);
        g.cell = FindChildElement(layout, g.index, g.index, kArtTabellenfeld);
        if (!g.r || head < 0 || g.cell < 0) {
            e.Zustand = -1;
            return true; // a table without its three parts prints nothing
        }
        g.heads = {head};
        g.h = layout.element(head);
    } else {
        // The list check comes before the column heads are gathered, since the code below relies
        // on the row head being there.
        if (!g.r) {
            // Without a row head a list has no rows: it prints nothing rather than waiting
            // on every sheet.
            e.Zustand = -1;
            return true;
        }
        g.heads = CollectColumnHeaders(layout, g.index);
        for (const int head : g.heads)
            g.headCells.push_back(FindChildElement(layout, head, head, kArtTabellenfeld));
        // Row heights of a list are reckoned from the cell under its first column head. Without
        // such a cell the row head itself stands in, so g.cell is a valid element in both cases.
        g.cell = !g.headCells.empty() && g.headCells.front() >= 0 ? g.headCells.front() : g.rowHead;
    }
    // A grid continuing on a later sheet finds its own index here and keeps its measurements.
    // Measuring again is needed only for a new grid or after another one has taken over run.grid.
    if (measure.preparedElement != g.index) {
        if (g.table)
            MeasureTableCells(run, layout, g.index);
        else
            MeasureListRows(run, layout, g.index);
    }
    // Measuring did not succeed, so rowLines and columnCells must not be read. The state is left
    // alone and the call reports that nothing was printed.
    if (measure.preparedElement != g.index || !g.r)
        return false;
    // Rows and columns are counted as positions from 1 up to these numbers, including those that
    // print nothing. Only the measured counts tell which of them are empty.
    g.rows = SelectionTypeCount(run.plan, g.r->Sort);
    g.columns = g.table ? SelectionTypeCount(run.plan, g.h->Sort) : static_cast<int>(g.heads.size());
    g.rowBands = Bands(layout, g.rowHead);
    if (g.table)
        g.columnBands = Bands(layout, g.heads.front());

    // The corner sets the row-head column's width and the head row's height.
    e.XSizeMax = e.XSizeMin;
    // With minimum and maximum made equal the corner has a fixed size. The row head takes over
    // only the width, so that the row height can still grow between its own YSizeMin and YSizeMax.
    e.YSizeMax = e.YSizeMin;
    g.r->XSizeMin = g.r->XSizeMax = e.XSizeMin;
    for (const int head : g.heads) {
        layout.element(head)->YSizeMin = e.YSizeMin;
        layout.element(head)->YSizeMax = e.YSizeMin;
    }
    // A grid that has not started yet clears what an earlier printing left in its parts. For a
    // table the reset begins at the grid element itself, so its state is saved and put back; for a
    // list it begins below the grid, at the row head and the column heads.
    if (e.Zustand < 1) {
        if (g.table) {
            const std::int16_t state = e.Zustand;
            ResetElementRunState(layout, g.index);
            e.Zustand = state;
        } else {
            ResetElementRunState(layout, g.rowHead);
            for (const int head : g.heads)
                ResetElementRunState(layout, head);
        }
    }
    // HTML output takes its own path without copies or coordinates, but a finished grid has to
    // release the measurements here as well.
    if (r_->html()) {
        const bool result = htmlGrid(g, call);
        if (e.Zustand == -1)
            measure.preparedElement = 0;
        return result;
    }
    CanvasRect mother = call.mother;
    CanvasRect& C = *call.cursor;
    const double sx = call.scaleX, sy = call.scaleY;
    int y0 = mother.Top + Scale(e.YPos, sy);
    // A grid placed after its predecessor starts at the cursor plus its offset, one placed by
    // kBezugGesamt starts at the cursor without it. The top limit moves along. mother is a local
    // copy, so the caller's box keeps its limits.
    if (e.YBezug == kBezugVorgaenger) y0 = C.Top + Scale(e.YPos, sy), mother.Top = C.Top;
    else if (e.YBezug == kBezugGesamt) y0 = C.Top, mother.Top = C.Top;
    int x0 = mother.Left + Scale(e.XPos, sx);
    if (e.XBezug == kBezugVorgaenger) x0 = C.Left + Scale(e.XPos, sx), mother.Left = C.Left;
    else if (e.XBezug == kBezugGesamt) x0 = C.Left, mother.Left = C.Left;

    TAuswahlMenge rowSet, columnSet;
    bool pushedRows = false, pushedColumns = false;
    // A table keeps its row and column loops pushed while the copies are printed; the drawing
    // steps put one member at a time into these sets. The sets are local to this call, so the
    // loops must be popped before it ends.
    if (g.table) {
        pushedRows = run.push(g.r->Sort, true, &rowSet);
        pushedColumns = run.push(g.h->Sort, true, &columnSet);
        g.rowSet = &rowSet;
        g.columnSet = &columnSet;
    }
    int copies = 1;
    if (e.W_art & kWartMehrspaltig) {
        // Balancing lowers the bottom limit so that the rows spread over the copies instead of
        // filling the first one. The height counts from the top before the offset, hence YPos is
        // taken off y0 again, and std::min keeps it from reaching past the mother.
        const ListColumnBalance balance = balanceCopies(g, call, mother, x0, y0);
        copies = balance.copies;
        if (balance.height >= 0)
            mother.Bottom = std::min(mother.Bottom, y0 - Scale(e.YPos, sy) + balance.height);
    }
    bool result = false;
    int x = x0;
    for (int k = 0; k < copies; ++k) {
        if (k > 0 && !rowsRemain(g)) {
            // The rows ran out before the copies did: the grid ends as a single copy would.
            finishCopies(g);
            break;
        }
        // The last argument announces a further copy on this sheet, which makes advanceGrid keep
        // the row position even when this copy took the last rows.
        const bool printed = renderCopy(g, call, mother, x, y0, k + 1 < copies);
        result = result || printed;
        // A copy that printed nothing would fail the same way further right, where there is less
        // room.
        if (!printed)
            break;
        // The next copy starts behind the real right edge of this one. With an edge at 400, an
        // XNach of 10 and an XPos of 5 it starts at 415.
        x = copyRight_ + Scale(e.XNach, sx) + Scale(e.XPos, sx);
    }
    // Popped in the reverse order of pushing, and only what was really pushed.
    if (pushedColumns)
        run.pop();
    if (pushedRows)
        run.pop();
    // Counts up once per call, however many copies were printed, so that the table no longer
    // passes for one on its first call. Lists do their own counting in advanceGrid.
    if (g.table && e.Zustand != -1)
        ++e.Zustand;
    // Giving up the measurements lets the next grid measure itself.
    if (e.Zustand == -1)
        measure.preparedElement = 0;
    return result;
}

// One copy of a grid on its way to the sheet: where it stands, what it shows and how far it got.
struct SheetGridOutput::Copy {
    // A row as placed by drawCopyRowHeads: its position in print order, the loop member behind
    // that position, its edges on the sheet and its running number. Cells and lines read these, so
    // they meet the row heads exactly.
    struct PrintedRow {
        int position, member, top, bottom;
        std::uint32_t second;
    };

    // The copy only borrows the grid, the call and the mother, and lives no longer than renderCopy
    // does.
    Grid& g;
    const RenderCall& call;
    CanvasRect& M;
    const GridMeasure& measure;
    tdruckformat2& layout;
    const tvformatelement2& cell;
    int x0 = 0, y0 = 0;
    // The copy's own scales. fitTableToSheet may shrink them, and the later steps must use these
    // and not those of the call.
    double sx = 1.0, sy = 1.0;
    bool showRowHead = false, showHeadRow = false;
    int cornerW = 0, cornerH = 0;
    CanvasRect corner;
    // Positions count from 1, and a last one smaller than the first means that nothing was taken.
    // printedRight is the right edge reached so far.
    int firstRow = 1, firstColumn = 1, lastRow = 0, lastColumn = 0, printedRight = 0;
    TLoopRecord incomingRecord, columnRecord, rowRecord;
    // Indexed by position minus firstColumn; columns that print nothing keep the pair 0, 0.
    std::vector<std::pair<int, int>> columnX;  // left and right edge of each printed column
    std::vector<PrintedRow> printedRows;
    bool rowsLeft = false, columnsLeft = false;

    Copy(Grid& grid, const RenderCall& renderCall, CanvasRect& mother, const GridMeasure& gridMeasure, tdruckformat2& printLayout,
         const tvformatelement2& gridCell)
        : g(grid), call(renderCall), M(mother), measure(gridMeasure), layout(printLayout), cell(gridCell)
    {
    }

    // Takes a position from 1 to g.rows; 0 lines mean that the row is not printed.
    int rowLines(int p) const { return static_cast<int>(measure.rowLines[static_cast<std::size_t>(p)]); }
    int columnCells(int p) const { return static_cast<int>(measure.columnCells[static_cast<std::size_t>(p)]); }
    // Measurements go by print position while sets and records need the loop member. MirrorIndex
    // turns one into the other by the sort direction, so the two must not be mixed.
    int rowMember(int p) const { return MirrorIndex(p, g.rows, g.r->Aufsteigend); }
    // The columns of a list are its heads in element order, so nothing is mirrored there.
    int columnMember(int p) const { return g.table ? MirrorIndex(p, g.columns, g.h->Aufsteigend) : p; }
    // The height follows the cell's lines but stays between the row head's minimum and maximum.
    // With a minimum of 20, a maximum of 50, cells of 15 and no offsets, 1 line gives 20, 2 lines
    // give 30 and 4 lines give 50 instead of 60.
    int rowHeight(int lines) const
    {
        const tvformatelement2& r = *g.r;
        return std::min(Scale(r.YSizeMax, sy) + Scale(r.YPos, sy),
                        std::max(Scale(cell.YSizeMin, sy) * lines + Scale(cell.YPos, sy), Scale(r.YSizeMin, sy) + Scale(r.YPos, sy)));
    }
    // A list column has the fixed width of its head. A table column follows the same rule as
    // rowHeight, with the records side by side in place of the lines.
    int columnWidth(int p) const
    {
        if (!g.table) {
            const tvformatelement2& head = *layout.element(g.heads[static_cast<std::size_t>(p - 1)]);
            return Scale(head.XPos, sx) + Scale(head.XSizeMin, sx);
        }
        return std::min(Scale(g.h->XSizeMax, sx) + Scale(g.h->XPos, sx),
                        std::max(Scale(cell.XSizeMin, sx) * columnCells(p) + Scale(cell.XPos, sx),
                                 Scale(g.h->XSizeMin, sx) + Scale(g.h->XPos, sx)));
    }
    // Room that the bands take in front of a row or column: the sizes of the filters that contain
    // this member, 0 when none does.
    int bandsBefore(const std::vector<int>& bands, int member, bool across) const
    {
        int size = 0;
        for (const int b : bands)
            if (InBand(*layout.element(b), member))
                size += across ? Scale(layout.element(b)->XSizeMin, sx) : Scale(layout.element(b)->YSizeMin, sy);
        return size;
    }
    // advanceGrid sets a list head to -1 once its column has been printed down to the last row;
    // any state other than 0 counts as done.
    bool listHeadDone(int p) const { return layout.element(g.heads[static_cast<std::size_t>(p - 1)])->Zustand != 0; }
};

// Prints one copy in steps that build on each other. The scales must be settled before startCopy
// measures the corner. Column and row heads fix the edges that the cells and lines use. Lines come
// after the cells so that backgrounds do not cover them. The states move on last, because
// listHeadDone and the search for remaining columns still read the old ones.
bool SheetGridOutput::renderCopy(Grid& g, const RenderCall& call, CanvasRect& M, int x0, int y0, bool moreCopies)
{
    tdruckformat2& layout = r_->layout();
    Copy c(g, call, M, r_->run().grid, layout, *layout.element(g.cell));
    c.x0 = x0;
    c.y0 = y0;
    c.sx = call.scaleX;
    c.sy = call.scaleY;
    fitTableToSheet(c);
    startCopy(c);
    // Nothing has been drawn up to here and the positions stay where they were, so the same row
    // and column are tried again next time.
    if (!copyFits(c))
        return false;
    measureCopy(c);
    const bool printed = drawCopyCorner(c);
    drawCopyColumnHeads(c);
    drawCopyRowHeads(c);
    drawCopyCells(c);
    findCopyRemains(c);
    drawCopyLines(c);
    // Kept beyond the copy for renderGridElement, which places the next copy by the right edge,
    // and for finishCopies, which marks these columns as done.
    copyFirstColumn_ = c.firstColumn;
    copyLastColumn_ = c.lastColumn;
    copyRight_ = c.printedRight;
    return advanceGrid(c, printed, moreCopies);
}

// A table with "Höhe anpassen" lowers its rows, and the texts in them, so that the rows still to
// print fit the rest of the sheet; with "Breite anpassen" its columns likewise fit the width.
// So a school's whole week is on one sheet however many periods its day has.
void SheetGridOutput::fitTableToSheet(Copy& c)
{
    const Grid& g = c.g;
    const tvformatelement2& e = *g.e;
    // Lists are not shrunk, and a grid that disregards its limits has nothing to be fitted to.
    if (!g.table || !(e.W_art & (kWartBreiteAnpassen | kWartHoeheAnpassen)) || (e.W_art & kWartBegrenzungMissachten))
        return;
    const ShownHeads shown = headsToShow(g, c.layout);
    // The scale comes in by reference and extent() reads the same variable, so each round measures
    // the grid at its new size.
    const auto fit = [](double& scale, int room, const auto& extent) {
        if (room <= 0)
            return;
        // Each length is cut to whole tenths of a millimetre, so the first guess may still be
        // a little too large.
        for (int step = 0; step < 8; ++step) {
            const long total = extent();
            if (total <= room || total <= 0)
                return;
            // The factor is the share of the length that fits: 1000 needed and 900 available give
            // 0.9. If rounding then leaves 901, the ratio 0.9989 is used; a ratio closer to 1 is
            // held at 0.999 so that each round really shrinks.
            scale *= std::min(0.999, static_cast<double>(room) / static_cast<double>(total));
        }
    };
    if (e.W_art & kWartHoeheAnpassen)
        fit(c.sy, c.M.Bottom - c.y0, [&] {
            long total = shown.headRow ? Scale(e.YSizeMin, c.sy) : 0;
            // Adds up only the rows still to print, with bands and height as drawCopyRowHeads
            // stacks them. If one changes, the other must follow, or the last row will no longer
            // fit.
            for (int p = std::max(0, static_cast<int>(g.r->Zustand)) + 1; p <= g.rows; ++p)
                if (c.rowLines(p) > 0)
                    total += c.bandsBefore(g.rowBands, c.rowMember(p), false) + c.rowHeight(c.rowLines(p));
            return total;
        });
    if (e.W_art & kWartBreiteAnpassen)
        fit(c.sx, c.M.Right - c.x0, [&] {
            long total = shown.rowHead ? Scale(e.XSizeMin, c.sx) : 0;
            // The same sum across, matching the way drawCopyColumnHeads places bands and columns.
            for (int p = std::max(0, static_cast<int>(g.h->Zustand)) + 1; p <= g.columns; ++p)
                if (c.columnCells(p) > 0)
                    total += c.bandsBefore(g.columnBands, c.columnMember(p), true) + c.columnWidth(p);
            return total;
        });
}

// Which heads the copy repeats and the first row and column still to print.
void SheetGridOutput::startCopy(Copy& c)
{
    Grid& g = c.g;
    const tvformatelement2& e = *g.e;
    tvformatelement2& r = *g.r;
    const ShownHeads shown = headsToShow(g, c.layout);
    c.showRowHead = shown.rowHead;
    c.showHeadRow = shown.headRow;
    // A head that is not shown takes no room, so the cells then begin directly at x0 or y0.
    c.cornerW = c.showRowHead ? Scale(e.XSizeMin, c.sx) : 0;
    c.cornerH = c.showHeadRow ? Scale(e.YSizeMin, c.sy) : 0;
    c.corner = CanvasRect{c.x0, c.y0, c.x0 + c.cornerW, c.y0 + c.cornerH};

    // Zustand holds the last position already passed, so 4 means going on with row 5, and a
    // finished -1 is treated like 0. Rows without lines are skipped; if none is left, firstRow
    // ends up as g.rows + 1.
    c.firstRow = std::max(0, static_cast<int>(r.Zustand)) + 1;
    while (c.firstRow <= g.rows && c.rowLines(c.firstRow) == 0)
        ++c.firstRow;
    c.firstColumn = 1;
    if (g.table) {
        c.firstColumn = std::max(0, static_cast<int>(g.h->Zustand)) + 1;
        while (c.firstColumn <= g.columns && c.columnCells(c.firstColumn) == 0)
            ++c.firstColumn;
        // The skipped positions are written back because the count of fitting columns starts from
        // the head's state, not from firstColumn. This has to happen before measureCopy.
        r.Zustand = static_cast<std::int16_t>(c.firstRow - 1);
        g.h->Zustand = static_cast<std::int16_t>(c.firstColumn - 1);
    } else {
        // A list marks its heads one by one instead of counting a position, so the first head not
        // yet done is searched for.
        while (c.firstColumn <= g.columns && c.listHeadDone(c.firstColumn))
            ++c.firstColumn;
    }
}

// Whether the corner and the first row and column fit in the mother; a failure is noted so
// that a grid too big for any sheet is found.
bool SheetGridOutput::copyFits(Copy& c)
{
    Grid& g = c.g;
    const tvformatelement2& e = *g.e;
    const tvformatelement2& cell = c.cell;
    tdruckformat2& layout = c.layout;
    if (e.W_art & kWartBegrenzungMissachten)
        return true;
    bool fits = c.corner.Bottom <= c.M.Bottom && c.corner.Right <= c.M.Right;
    // One full row must fit below the corner. When no row is left the test is passed over, and
    // likewise for the columns, so that a grid with nothing but its heads can still be printed.
    if (c.firstRow <= g.rows)
        fits = fits && c.corner.Bottom + Scale(cell.YSizeMin, c.sy) * c.rowLines(c.firstRow) + Scale(cell.YPos, c.sy) <= c.M.Bottom;
    if (c.firstColumn <= g.columns) {
        if (g.table) {
            fits = fits && c.corner.Right + Scale(cell.XSizeMin, c.sx) * c.columnCells(c.firstColumn) + Scale(cell.XPos, c.sx) <= c.M.Right;
        } else {
            const tvformatelement2& head = *layout.element(g.heads[static_cast<std::size_t>(c.firstColumn - 1)]);
            fits = fits && c.corner.Right + Scale(head.XSizeMin, c.sx) + Scale(head.XPos, c.sx) <= c.M.Right;
        }
    }
    if (fits)
        return true;
    // Failing again on the next sheet at the same place and from the same row and
    // column, the grid would wait for ever and every sheet would come out blank.
    GridMeasure& measure = r_->run().grid;
    // The state of element 0 serves as the number of the sheet here.
    const int sheet = layout.element(0)->Zustand;
    // Only a failure on two sheets in a row under the same conditions counts. Failing on sheet 3
    // and again on sheet 4, with the same top, row and column, marks the grid as oversized; with a
    // different top the next sheet still gets its chance.
    if (measure.failedGrid == g.index && measure.failedSheet == sheet - 1 && measure.failedTop == c.y0
        && measure.failedRow == c.firstRow && measure.failedColumn == c.firstColumn)
        r_->oversizedGrid = g.index;
    measure.failedGrid = g.index;
    measure.failedSheet = sheet;
    measure.failedTop = c.y0;
    measure.failedRow = c.firstRow;
    measure.failedColumn = c.firstColumn;
    return false;
}

// How many columns and rows fit, and the records the heads start from.
void SheetGridOutput::measureCopy(Copy& c)
{
    Grid& g = c.g;
    GridMeasure& measure = r_->run().grid;
    c.lastColumn = c.firstColumn - 1;
    c.printedRight = c.corner.Right;
    const FittingSpan span = g.table ? CountFittingTableColumns(measure, c.layout, g.columns, g.heads.front(), c.M.Right,
                                                                c.corner.Right, c.sx, g.cell)
                                     : CountFittingColumnHeaders(c.layout, g.heads, c.M.Right, c.corner.Right, c.sx);
    c.lastColumn = span.last;
    c.printedRight = span.end;
    // This last row is provisional: drawCopyRowHeads stops by the real heights and corrects it.
    const FittingSpan rowSpan = CountFittingTableRows(measure, c.layout, g.rows, g.rowHead, c.M.Bottom, c.corner.Bottom, c.sy, g.cell);
    c.lastRow = rowSpan.last;

    const TLoopRecordList& incoming = *c.call.records;
    c.incomingRecord = incoming.Count >= 1 ? incoming.item(1) : TLoopRecord{};
    c.columnRecord = TLoopRecord{};
    c.columnRecord.Kind = kRecordMember;
    if (g.table)
        c.columnRecord = HeadCountingRecord(*g.h);
    // Its Second carries the running row number. drawCopyRowHeads counts it up and advanceGrid
    // stores it in Zaehler for the following copy or sheet.
    c.rowRecord = HeadCountingRecord(*g.r);
}

// The corner text and its daughters; true when something was printed.
bool SheetGridOutput::drawCopyCorner(Copy& c)
{
    // The corner lies where head row and row-head column cross, so it exists only when both are
    // shown.
    if (!c.showRowHead || !c.showHeadRow)
        return false;
    const Grid& g = c.g;
    const RenderCall& call = c.call;
    const TLoopRecordList& incoming = *call.records;
    tdruckformat2& layout = c.layout;
    // The background goes first, otherwise it would cover the text.
    if (call.draw && r_->NeedsBackgroundPass(g.index, incoming))
        r_->FillElementBackground(g.index, c.corner, &incoming);
    const std::string text = ExpandFieldText(r_->run(), c.incomingRecord, kExpandNormal, g.e->Inhalt);
    bool printed = r_->DrawElementText(g.index, c.corner, text, c.incomingRecord, c.sy, call.draw);
    CanvasRect dc = c.corner;
    for (int j = g.index + 1; j <= layout.Count; ++j) {
        tvformatelement2* d = layout.element(j);
        if (!d || d->Mutter != g.index || (d->Art != kArtTextfeld && d->Art != kArtFilter))
            continue;
        // A corner text that was finished on an earlier sheet starts again if it repeats with its
        // mother; one that does not is skipped by the next test.
        if (d->Zustand == -1 && (d->W_art & kWartWiederholtFallsMutter))
            d->Zustand = 0;
        if (d->Zustand < 0)
            continue;
        if (!r_->RenderElement(RenderCall{j, c.corner, &dc, c.sy, c.sx, call.draw, &incoming}))
            break;
        // One daughter printed is enough for the corner to count as printed, even when its own
        // text was empty.
        printed = true;
    }
    if (call.draw && printed)
        r_->DrawElementBorders(g.index, c.corner, 6);
    return printed;
}

// Places the columns from left to right and draws their heads where the head row is shown. The
// edges in columnX are filled in either case, because cells and lines depend on them.
void SheetGridOutput::drawCopyColumnHeads(Copy& c)
{
    const Grid& g = c.g;
    const RenderCall& call = c.call;
    const TLoopRecordList& incoming = *call.records;
    tdruckformat2& layout = c.layout;
    // One place per position, printed or not: columns 3 to 5 give three entries, and column 4 is
    // found at index 1.
    c.columnX.assign(static_cast<std::size_t>(std::max(0, c.lastColumn - c.firstColumn + 1)), {0, 0});
    int x = c.corner.Right;
    for (int p = c.firstColumn; p <= c.lastColumn; ++p) {
        if (g.table && c.columnCells(p) == 0)
            continue;
        // The bands stand in front of their column, so they push its left edge to the right. They
        // are drawn later, when the bottom of the grid is known.
        if (g.table)
            x += c.bandsBefore(g.columnBands, c.columnMember(p), true);
        const int w = c.columnWidth(p);
        const CanvasRect headCell{x, c.y0, x + w, c.y0 + c.cornerH};
        c.columnX[static_cast<std::size_t>(p - c.firstColumn)] = {x, x + w};
        if (c.showHeadRow) {
            if (!g.table) {
                const int head = g.heads[static_cast<std::size_t>(p - 1)];
                if (call.draw && layout.element(head)->BackStyle != kBackNone)
                    r_->FillElementBackground(head, headCell, &incoming);
                CanvasRect dc = headCell;
                r_->RenderElement(RenderCall{head, headCell, &dc, c.sy, c.sx, call.draw, &incoming});
            } else {
                const int member = c.columnMember(p);
                // Narrows the column loop to this one member, so that whatever the head evaluates
                // applies to its own column.
                ClearSet(*g.columnSet);
                IncludeSetMember(static_cast<std::size_t>(member), *g.columnSet);
                TLoopRecord rec = c.columnRecord;
                rec.Value = member;
                ++rec.Second;
                // A head whose Sort is '-' gets the incoming record in place of one for a member
                // of its own.
                const TLoopRecordList list = OneRecord(g.h->Sort == '-' ? c.incomingRecord : rec);
                if (call.draw && g.h->BackStyle != kBackNone)
                    r_->FillElementBackground(g.heads.front(), headCell, &list);
                CanvasRect dc = headCell;
                r_->RenderElement(RenderCall{g.heads.front(), headCell, &dc, c.sy, c.sx, call.draw, &list});
            }
        }
        x += w;
        // Replaces the estimate from measureCopy with the edge really reached.
        c.printedRight = x;
    }
}

// The row heads down to the last row that fits; they fix the rows the cells are drawn in.
void SheetGridOutput::drawCopyRowHeads(Copy& c)
{
    const Grid& g = c.g;
    const tvformatelement2& r = *g.r;
    const RenderCall& call = c.call;
    int y = c.corner.Bottom;
    for (int p = c.firstRow; p <= c.lastRow; ++p) {
        if (c.rowLines(p) == 0)
            continue;
        const int member = c.rowMember(p);
        y += c.bandsBefore(g.rowBands, member, false);
        const int hgt = c.rowHeight(c.rowLines(p));
        // Ends before the row is counted or recorded, so a row that does not fit keeps its number
        // and comes first in the next copy.
        if (y + hgt > c.M.Bottom)
            break;
        ++c.rowRecord.Second;
        c.rowRecord.Value = member;
        if (c.showRowHead) {
            const CanvasRect headCell{c.x0, y, c.x0 + c.cornerW, y + hgt};
            // As with the column heads, a table's row head with the Sort '-' shows the incoming
            // record. In a list the row's own record is used regardless.
            const TLoopRecordList list = OneRecord(g.table && r.Sort == '-' ? c.incomingRecord : c.rowRecord);
            if (call.draw && r.BackStyle != kBackNone)
                r_->FillElementBackground(g.rowHead, headCell, &list);
            CanvasRect dc = headCell;
            r_->RenderElement(RenderCall{g.rowHead, headCell, &dc, c.sy, c.sx, call.draw, &list});
        }
        // Recorded even when the row heads are not shown, since the cells need the edges all the
        // same.
        c.printedRows.push_back({p, member, y, y + hgt, c.rowRecord.Second});
        y += hgt;
    }
    // From here on lastRow is the last row really placed, or firstRow - 1 when there was none,
    // which findCopyRemains and advanceGrid rely on.
    c.lastRow = c.printedRows.empty() ? c.firstRow - 1 : c.printedRows.back().position;
}

// Fills the cells of the rows that drawCopyRowHeads placed. For each row, and in a table for each
// column too, the loops are narrowed to one member, the matching records are collected, cut to the
// room measured, sorted and passed to the cell element. A list collects once per row and shows the
// same records in its columns.
void SheetGridOutput::drawCopyCells(Copy& c)
{
    PrintRun& run = r_->run();
    Grid& g = c.g;
    const tvformatelement2& r = *g.r;
    const tvformatelement2& cell = c.cell;
    const RenderCall& call = c.call;
    tdruckformat2& layout = c.layout;
    TAuswahlMenge* rowSet = g.rowSet;
    TAuswahlMenge listRows;
    bool pushedListRow = false;
    if (!g.table) {
        // The table's loops were pushed by renderGridElement. A list pushes its row loop only
        // here, on a set that ends with this method.
        pushedListRow = run.push(r.Sort, true, &listRows);
        rowSet = &listRows;
    }
    // The field texts from the cells' subtrees form the key for collecting records. For a list the
    // texts of its column cells go into one key, since one collection serves the whole row.
    std::string key;
    if (g.table) {
        CollectSubtreeFieldText(layout, g.cell, key);
    } else {
        for (const int hc : g.headCells)
            if (hc >= 0)
                CollectSubtreeFieldText(layout, hc, key);
    }
    PrepareTextEvaluation(run, key);
    // One list is allocated and used again for each cell. If memory runs out the pointer stays
    // empty and the loop below ends at once, but the loops are still popped properly.
    std::unique_ptr<TLoopRecordList> records;
    try {
        records = std::make_unique<TLoopRecordList>(kMaxLoopRecords);
    } catch (const std::bad_alloc&) {
        records.reset();
    }
    bool anyRecord = false;
    for (const Copy::PrintedRow& row : c.printedRows) {
        if (!records || run.abort)
            break;
        // The set must hold exactly this row's member, so the one from the row before is cleared
        // first.
        ClearSet(*rowSet);
        IncludeSetMember(static_cast<std::size_t>(row.member), *rowSet);
        TLoopRecord rec = c.rowRecord;
        rec.Value = row.member;
        rec.Second = row.second;
        if (!g.table) {
            records->Capacity = kMaxLoopRecords;
            // Collecting starts from the record in first place. Since the list is used again,
            // capacity and first record are set anew before each collection.
            records->item(1) = rec;
            CollectLoopRecords(run, key, *records);
            cellRecordTotal_ = records->Count;
            // The full count is noted before the cut, so that renderCell can say how many are
            // missing: 5 records in a row of 2 lines leave Count at 2 and the total at 5, which
            // gives "+3".
            records->Count = std::min(records->Count, std::clamp(c.rowLines(row.position), 1, kMaxLoopRecords));
            anyRecord = anyRecord || records->Count > 0;
            // Without a cell under the first column head there is nothing to sort by, and the row
            // alone already counts as printed.
            if (g.headCells.empty() || g.headCells.front() < 0)
                r_->gridCellPrinted = true;
            else
                SortLoopRecords(run.plan, *records, layout.element(g.headCells.front())->Sort,
                                layout.element(g.headCells.front())->Aufsteigend);
            for (int p = c.firstColumn; p <= c.lastColumn; ++p) {
                const int hc = g.headCells[static_cast<std::size_t>(p - 1)];
                // A head without a cell leaves its column empty, and columns finished earlier are
                // not printed again.
                if (hc < 0 || c.listHeadDone(p))
                    continue;
                const auto [left, right] = c.columnX[static_cast<std::size_t>(p - c.firstColumn)];
                const CanvasRect box{left, row.top, right, row.bottom};
                if (call.draw && r_->NeedsBackgroundPass(hc, *records))
                    r_->FillElementBackground(hc, box, records.get());
                // renderCell takes its grid from these two members, so they must be set right
                // before the call. In a list the records stand one below the other, hence one
                // column.
                cellLines_ = c.rowLines(row.position);
                cellColumns_ = 1;
                CanvasRect dc = box;
                if (r_->RenderElement(RenderCall{hc, box, &dc, c.sy, c.sx, call.draw, records.get()}))
                    r_->gridCellPrinted = true;
            }
        } else {
            for (int p = c.firstColumn; p <= c.lastColumn && !run.abort; ++p) {
                if (c.columnCells(p) == 0)
                    continue;
                ClearSet(*g.columnSet);
                IncludeSetMember(static_cast<std::size_t>(c.columnMember(p)), *g.columnSet);
                records->Capacity = kMaxLoopRecords;
                records->item(1) = rec;
                CollectLoopRecords(run, key, *records);
                cellRecordTotal_ = records->Count;
                // A cell that adapts its size keeps its records uncut, because renderCell fits the
                // grid to their number. Otherwise the places measured are the limit: 2 lines of 3
                // columns hold 6.
                if (!(cell.W_art & (kWartBreiteAnpassen | kWartHoeheAnpassen)))
                    records->Count = std::min(records->Count,
                                              std::clamp(c.rowLines(row.position) * c.columnCells(p), 1, kMaxLoopRecords));
                anyRecord = anyRecord || records->Count > 0;
                SortLoopRecords(run.plan, *records, cell.Sort, cell.Aufsteigend);
                const auto [left, right] = c.columnX[static_cast<std::size_t>(p - c.firstColumn)];
                const CanvasRect box{left, row.top, right, row.bottom};
                if (call.draw && r_->NeedsBackgroundPass(g.cell, *records))
                    r_->FillElementBackground(g.cell, box, records.get());
                cellLines_ = c.rowLines(row.position);
                cellColumns_ = c.columnCells(p);
                CanvasRect dc = box;
                if (r_->RenderElement(RenderCall{g.cell, box, &dc, c.sy, c.sx, call.draw, records.get()}))
                    r_->gridCellPrinted = true;
            }
        }
    }
    // Cleared so that a cell drawn later without a total of its own does not show a stale "+"
    // note.
    cellRecordTotal_ = 0;
    // A table for which no record was found sets the same flag as one with printed cells.
    if (g.table && !anyRecord)
        r_->gridCellPrinted = true;
    if (pushedListRow)
        run.pop();
}

// Whether rows or columns are left for a later copy or sheet.
void SheetGridOutput::findCopyRemains(Copy& c)
{
    // Rows and columns that print nothing do not count as left, so empty ones at the end do not
    // call for another sheet. This must run after drawCopyRowHeads has corrected lastRow and
    // before advanceGrid marks the heads as done.
    const Grid& g = c.g;
    c.rowsLeft = false;
    for (int p = c.lastRow + 1; p <= g.rows && !c.rowsLeft; ++p)
        c.rowsLeft = c.rowLines(p) != 0;
    c.columnsLeft = false;
    for (int p = c.lastColumn + 1; p <= g.columns && !c.columnsLeft; ++p)
        c.columnsLeft = g.table ? c.columnCells(p) != 0 : !c.listHeadDone(p);
}

// Lines: head row, row-head column, columns, rows, outer frame.
void SheetGridOutput::drawCopyLines(Copy& c)
{
    const Grid& g = c.g;
    const tvformatelement2& r = *g.r;
    const RenderCall& call = c.call;
    tdruckformat2& layout = c.layout;
    const CanvasRect& corner = c.corner;
    const bool newColumns = c.lastColumn >= c.firstColumn;
    const bool newRows = !c.printedRows.empty();
    // Skipped when only measuring, after an abort, or when the copy placed neither a row nor a
    // column.
    if (!call.draw || r_->run().abort || !(newRows || newColumns))
        return;
    // Without rows the grid ends at the bottom of the corner, so the head row still gets its
    // frame.
    const int gridBottom = newRows ? c.printedRows.back().bottom : corner.Bottom;
    const CanvasRect whole{corner.Left, corner.Top, c.printedRight, gridBottom};
    if (c.showHeadRow)
        r_->DrawElementBorders(g.index, CanvasRect{corner.Left, corner.Top, c.printedRight, corner.Bottom}, 2);
    if (c.showRowHead)
        r_->DrawElementBorders(g.index, CanvasRect{corner.Left, corner.Top, corner.Right, gridBottom}, 4);
    const int printedColumns = c.lastColumn - c.firstColumn + 1;
    for (int p = c.firstColumn; p <= c.lastColumn; ++p) {
        if (g.table && c.columnCells(p) == 0)
            continue;
        const auto [left, right] = c.columnX[static_cast<std::size_t>(p - c.firstColumn)];
        int head = g.heads.front();
        int mask = 5;
        if (!g.table) {
            head = g.heads[static_cast<std::size_t>(p - 1)];
            const bool first = p == c.firstColumn, last = p == c.lastColumn;
            // A list draws only the lines between its columns and leaves the outside to the frame:
            // three columns get the masks 4, 5 and 1, a single one gets none.
            mask = printedColumns == 1 ? 0 : first ? 4 : last ? 1 : 5;
        } else {
            const int member = c.columnMember(p);
            TLoopRecord rec = c.columnRecord;
            rec.Value = member;
            const TLoopRecordList list = OneRecord(rec);
            int bx = left;
            // Goes backwards from the column's left edge. With the column at 300 and bands of 20
            // and 30 in index order, the second covers 270 to 300 and the first 250 to 270, which
            // fills the room left by bandsBefore.
            for (auto it = g.columnBands.rbegin(); it != g.columnBands.rend(); ++it)
                if (InBand(*layout.element(*it), member)) {
                    const int bw = Scale(layout.element(*it)->XSizeMin, c.sx);
                    CanvasRect band{bx - bw, corner.Top, bx, gridBottom};
                    CanvasRect dc = band;
                    r_->RenderElement(RenderCall{*it, band, &dc, c.sy, c.sx, call.draw, &list});
                    bx -= bw;
                }
        }
        if (mask)
            r_->DrawElementBorders(head, CanvasRect{left, corner.Top, right, gridBottom}, mask);
    }
    for (const Copy::PrintedRow& row : c.printedRows) {
        TLoopRecord rec = c.rowRecord;
        rec.Value = row.member;
        rec.Second = row.second;
        const TLoopRecordList list = OneRecord(rec);
        int by = row.top;
        // The row bands are stacked upwards from the row's top in the same way and run across the
        // whole printed width.
        for (auto it = g.rowBands.rbegin(); it != g.rowBands.rend(); ++it)
            if (InBand(*layout.element(*it), row.member)) {
                const int bh = Scale(layout.element(*it)->YSizeMin, c.sy);
                CanvasRect band{corner.Left, by - bh, c.printedRight, by};
                CanvasRect dc = band;
                r_->RenderElement(RenderCall{*it, band, &dc, c.sy, c.sx, call.draw, &list});
                by -= bh;
            }
        r_->DrawElementBorders(g.rowHead, CanvasRect{corner.Left, row.top, c.printedRight, row.bottom}, 10);
    }
    const tvformatelement2* firstHead = g.heads.empty() ? nullptr : layout.element(g.heads.front());
    // As used here, bit 1 is the left edge, 2 the bottom, 4 the right and 8 the top. Edges without
    // a head beside them are dropped first.
    int frame = 15;
    if (!c.showRowHead)
        frame &= ~1;
    if (!c.showHeadRow)
        frame &= ~8;
    // A grid that goes on below or to the right is left open on that side, provided the head
    // concerned is set to repeat when the room is too small.
    if (c.rowsLeft && firstHead && (firstHead->W_art & kWartWiederholtFallsZuKlein))
        frame &= ~2;
    if (c.columnsLeft && (r.W_art & kWartWiederholtFallsZuKlein))
        frame &= ~4;
    r_->DrawElementBorders(g.index, whole, frame);
}

// Where the grid stands after the copy, and the cursor below and right of it; true when the
// copy printed something.
bool SheetGridOutput::advanceGrid(Copy& c, bool printed, bool moreCopies)
{
    Grid& g = c.g;
    tvformatelement2& e = *g.e;
    tvformatelement2& r = *g.r;
    const bool newColumns = c.lastColumn >= c.firstColumn;
    const bool newRows = !c.printedRows.empty();
    bool result = printed || newRows;
    if (!g.table) {
        // A list that may continue counts up, while one without that flag is finished after this
        // call. This does not hinder further copies on the sheet, since rowsRemain looks only at
        // the row head.
        e.Zustand = (e.W_art & kWartWiederholtFallsZuKlein) ? static_cast<std::int16_t>(std::max<int>(e.Zustand, 0) + 1) : -1;
        if (c.rowsLeft || moreCopies) {
            // The next copy or sheet goes on with the row after lastRow and with the running
            // number reached.
            r.Zustand = static_cast<std::int16_t>(c.lastRow);
            r.Zaehler = static_cast<std::int16_t>(c.rowRecord.Second);
            // A copy that placed no row counts as not printed, which also ends the loop over the
            // copies.
            if (!newRows)
                result = false;
        } else {
            // The rows are through for these columns, so their heads are done. If 4 of 6 heads
            // fitted, heads 5 and 6 follow on the next sheet, again from the first row.
            for (int p = c.firstColumn; p <= c.lastColumn; ++p)
                c.layout.element(g.heads[static_cast<std::size_t>(p - 1)])->Zustand = -1;
            if (!c.columnsLeft || r.Zustand == -1) {
                e.Zustand = -1;
                r.Zustand = -1;
                r.Zaehler = 0;
                result = true;
            } else {
                r.Zustand = 0;
                r.Zaehler = 0;
            }
        }
    } else {
        result = newColumns || newRows;
        // Across first: if 5 of 8 columns fitted, the state becomes 5 and the next sheet prints
        // columns 6 to 8 for the same rows, because the row state is touched only once no columns
        // are left.
        g.h->Zustand = static_cast<std::int16_t>(c.lastColumn);
        g.h->Zaehler = static_cast<std::int16_t>(c.columnRecord.Second + std::max(0, c.lastColumn - c.firstColumn + 1));
        if (!c.columnsLeft) {
            r.Zustand = static_cast<std::int16_t>(c.lastRow);
            r.Zaehler = static_cast<std::int16_t>(c.rowRecord.Second);
            if (c.rowsLeft || moreCopies) {
                // The columns start again from the left for the next group of rows.
                g.h->Zustand = 0;
                g.h->Zaehler = 0;
            } else {
                e.Zustand = -1;
            }
        }
        // A table that may not continue ends here, whatever is left of it.
        if (!(e.W_art & kWartWiederholtFallsZuKlein))
            e.Zustand = -1;
    }
    if (result) {
        const int gridBottom = newRows ? c.printedRows.back().bottom : c.corner.Bottom;
        CanvasRect& C = *c.call.cursor;
        // The cursor only moves outwards, so a small grid does not pull it back behind something
        // placed earlier.
        C.Top = std::max(C.Top, gridBottom + Scale(e.YNach, c.sy));
        C.Left = std::max(C.Left, c.printedRight + Scale(e.XNach, c.sx));
    }
    return result;
}

// Tells whether another copy has something to print. A negative row state means finished, and rows
// measured with 0 lines do not count.
bool SheetGridOutput::rowsRemain(const Grid& g) const
{
    const GridMeasure& measure = r_->run().grid;
    if (g.r->Zustand < 0)
        return false;
    for (int p = g.r->Zustand + 1; p <= g.rows; ++p)
        if (measure.rowLines[static_cast<std::size_t>(p)] != 0)
            return true;
    return false;
}

// Ends a grid whose last copies found no rows left, as the state update of a last copy does.
void SheetGridOutput::finishCopies(Grid& g)
{
    tdruckformat2& layout = r_->layout();
    tvformatelement2& e = *g.e;
    tvformatelement2& r = *g.r;
    if (!g.table) {
        // These are the columns of the copy printed last; it left them unmarked because a further
        // copy had been announced.
        for (int p = copyFirstColumn_; p <= copyLastColumn_; ++p)
            layout.element(g.heads[static_cast<std::size_t>(p - 1)])->Zustand = -1;
        bool columnsRemain = false;
        for (int p = copyLastColumn_ + 1; p <= g.columns && !columnsRemain; ++p)
            columnsRemain = layout.element(g.heads[static_cast<std::size_t>(p - 1)])->Zustand == 0;
        if (!columnsRemain || r.Zustand == -1) {
            e.Zustand = -1;
            r.Zustand = -1;
        } else {
            // Columns that did not fit are still to come, so the rows start again from the top for
            // them.
            r.Zustand = 0;
        }
        r.Zaehler = 0;
    } else {
        e.Zustand = -1;
    }
}

// Works out the width of one complete copy and the heights of the rows still to print, and leaves
// the distribution to BalanceListColumns. It runs before a Copy exists and therefore repeats the
// rules of rowHeight, columnWidth and bandsBefore; a change to those has to be made here too.
ListColumnBalance SheetGridOutput::balanceCopies(Grid& g, const RenderCall& call, const CanvasRect& M, int x0, int y0)
{
    tdruckformat2& layout = r_->layout();
    const GridMeasure& measure = r_->run().grid;
    const tvformatelement2& e = *g.e;
    const tvformatelement2& r = *g.r;
    const tvformatelement2& cell = *layout.element(g.cell);
    const double sx = call.scaleX, sy = call.scaleY;
    const auto rowLines = [&](int p) { return static_cast<int>(measure.rowLines[static_cast<std::size_t>(p)]); };
    const auto bands = [&](const std::vector<int>& list, int member, bool across) {
        int size = 0;
        for (const int b : list)
            if (InBand(*layout.element(b), member))
                size += across ? Scale(layout.element(b)->XSizeMin, sx) : Scale(layout.element(b)->YSizeMin, sy);
        return size;
    };
    // The distance XNach is part of the copy's width and is also passed on separately below.
    int width = Scale(e.XPos, sx) + Scale(e.XSizeMax, sx) + Scale(e.XNach, sx);
    if (!g.table) {
        for (const int head : g.heads)
            width += Scale(layout.element(head)->XPos, sx) + Scale(layout.element(head)->XSizeMax, sx);
    } else {
        for (int p = 1; p <= g.columns; ++p) {
            const int cells = measure.columnCells[static_cast<std::size_t>(p)];
            if (cells == 0)
                continue;
            width += bands(g.columnBands, MirrorIndex(p, g.columns, g.h->Aufsteigend), true);
            width += std::min(Scale(g.h->XSizeMax, sx) + Scale(g.h->XPos, sx),
                              std::max(Scale(cell.XSizeMin, sx) * cells + Scale(cell.XPos, sx),
                                       Scale(g.h->XSizeMin, sx) + Scale(g.h->XPos, sx)));
        }
    }
    std::vector<int> heights;
    // Only rows not yet passed are balanced, so the last sheet of a long grid spreads just its
    // remainder over the copies.
    for (int p = std::max(0, static_cast<int>(r.Zustand)) + 1; p <= g.rows; ++p) {
        if (rowLines(p) == 0)
            continue;
        const int rowHeight = std::min(Scale(r.YSizeMax, sy) + Scale(r.YPos, sy),
                                       std::max(Scale(cell.YSizeMin, sy) * rowLines(p) + Scale(cell.YPos, sy),
                                                Scale(r.YSizeMin, sy) + Scale(r.YPos, sy)));
        heights.push_back(bands(g.rowBands, MirrorIndex(p, g.rows, r.Aufsteigend), false) + rowHeight);
    }
    // Takes the offsets off again: the copy width already contains XPos, and YPos is handed over
    // as a value of its own.
    const int left = x0 - Scale(e.XPos, sx), top = y0 - Scale(e.YPos, sy);
    return BalanceListColumns(M.Right - left, width, Scale(e.XNach, sx), M.Bottom - top, Scale(e.YPos, sy), heights,
                              Scale(e.YSizeMin, sy), (e.W_art & kWartRepeatHeads) != 0, r.Zustand <= 0);
}

} // namespace korva::grid_output

namespace korva {

// The caller owns the object. It has no renderer until RenderGrid is called, which sets it anew on
// each call.
std::unique_ptr<GridOutput> MakeSheetGridOutput() { return std::make_unique<grid_output::SheetGridOutput>(); }

} // namespace korva
