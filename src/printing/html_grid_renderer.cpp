// Lists and tables in the HTML or text form of a layout: the corner, the heads and one row per
// member of the row loop written in the form's fragments, each cell with its records; the sheet's
// positions, sizes and lines do not apply.

#include "printing/grid_renderer_parts.h"

#include "printing/grid_measuring.h"
#include "printing/html_output.h"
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

// Writes the head's own text expanded for the first record in the call, or for a default record
// when the list is empty, then renders its daughters in layout order. Only direct daughters of the
// two kinds tested here take part. call.records is dereferenced unchecked, so callers must pass a
// list, even if it is empty.
bool SheetGridOutput::htmlHead(const RenderCall& call)
{
    tdruckformat2& layout = r_->layout();
    const tvformatelement2& e = *layout.element(call.element);
    const TLoopRecord record = call.records->Count >= 1 ? call.records->item(1) : TLoopRecord{};
    HtmlEncodeText(*r_->html(), ExpandFieldText(r_->run(), record, kExpandNormal, e.Inhalt), true, false);
    for (int j = call.element + 1; j <= layout.Count; ++j) {
        tvformatelement2* d = layout.element(j);
        if (!d || d->Mutter != call.element || (d->Art != kArtSeite && d->Art != kArtTextfeld))
            continue;
        // A head is rendered once per member, so a repeating daughter that an earlier head left at
        // -1 is set back to 0. Without this it would appear in the first head only.
        if (d->Zustand == -1 && (d->W_art & kWartWiederholtFallsMutter))
            d->Zustand = 0;
        if (d->Zustand < 0)
            continue;
        if (!r_->RenderElement(RenderCall{j, call.mother, call.cursor, call.scaleY, call.scaleX, true, call.records}))
            break;
    }
    return true;
}

// Writes one cell, with its records laid out over lines and columns. RenderCall has no room for
// those two counts, so htmlList and htmlTable leave them in cellLines_ and cellColumns_ just
// before they render the cell. Repeating daughters are rendered once per record, the others once
// for the whole cell.
bool SheetGridOutput::htmlCell(const RenderCall& call)
{
    tdruckformat2& layout = r_->layout();
    HtmlOutput& out = *r_->html();
    const tvformatelement2& e = *layout.element(call.element);
    const TLoopRecordList& records = *call.records;
    int columns = std::max(1, cellColumns_), lines = std::max(1, cellLines_);
    double s1 = 1, s2 = 1;
    if (e.W_art & (kWartBreiteAnpassen | kWartHoeheAnpassen))
        FitCellGridCount(e, columns, lines, s1, s2, records.Count);
    // Daughters keep state between calls, and the same cell element serves each row and column, so
    // they start afresh here.
    for (int j = call.element + 1; j <= layout.Count; ++j)
        if (const tvformatelement2* d = layout.element(j); d && d->Mutter == call.element)
            ResetElementRunState(layout, j);
    if (recordTables_)
        HtmlElementText(out, layout, call.element, 23);
    // Counts positions, not records: 2 lines of 3 columns give 6 passes even if the cell holds 4
    // records. The upper bound keeps large measured counts from running away.
    const int total = std::min(columns * lines, kMaxLoopRecords * 2);
    for (int v = 1; v <= total && !r_->run().abort; ++v) {
        if (recordTables_) {
            // Positions fill line by line. With 3 columns, v = 1 and 4 start a line here, and v =
            // 3 and 6 end one below.
            if ((v - 1) % columns == 0)
                HtmlElementText(out, layout, call.element, 25);
            HtmlElementText(out, layout, call.element, 27);
        }
        // Positions past the last record get no text, but in a record table their opening and
        // closing fragments are still written, which keeps the lines equally long.
        if (v <= records.Count) {
            const TLoopRecord& record = records.item(v);
            HtmlEncodeText(out, ExpandFieldText(r_->run(), record, kExpandNormal, e.Inhalt), true, record.Mark == 1);
            // A repeating daughter is given just the record at this position, not the whole list
            // of the cell.
            const TLoopRecordList single = OneRecord(record);
            for (int j = call.element + 1; j <= layout.Count; ++j) {
                tvformatelement2* d = layout.element(j);
                if (!d || d->Mutter != call.element || !(d->W_art & kWartWiederholtFallsMutter))
                    continue;
                // The daughter was already rendered for the previous record, so its run state is
                // cleared again before each one.
                ResetElementRunState(layout, j);
                d->Zustand = 0;
                if (!r_->RenderElement(RenderCall{j, call.mother, call.cursor, call.scaleY, call.scaleX, true, &single}))
                    break;
            }
        }
        if (recordTables_) {
            HtmlElementText(out, layout, call.element, 28);
            if (v % columns == 0)
                HtmlElementText(out, layout, call.element, 26);
        }
    }
    if (recordTables_)
        HtmlElementText(out, layout, call.element, 24);
    // The remaining daughters follow once, after the records, and see the complete list. A cell
    // without records leaves them out.
    if (records.Count > 0)
        for (int j = call.element + 1; j <= layout.Count; ++j) {
            tvformatelement2* d = layout.element(j);
            if (!d || d->Mutter != call.element || (d->W_art & kWartWiederholtFallsMutter))
                continue;
            d->Zustand = 0;
            if (!r_->RenderElement(RenderCall{j, call.mother, call.cursor, call.scaleY, call.scaleX, true, &records}))
                break;
        }
    return true;
}

// Chooses the list or table form and lends it one record list, allocated once at full size. Both
// forms reuse it for each row or cell and only change its Capacity.
bool SheetGridOutput::htmlGrid(Grid& g, const RenderCall& call)
{
    std::unique_ptr<TLoopRecordList> records;
    try {
        records = std::make_unique<TLoopRecordList>(kMaxLoopRecords);
    } catch (const std::bad_alloc&) {
        // With no memory for the records nothing of the grid is written, yet the call still
        // returns true, the same result as after normal output.
        return true;
    }
    const ShownHeads shown = headsToShow(g, r_->layout());
    if (g.table)
        htmlTable(g, call, shown, *records);
    else
        htmlList(g, call, shown, *records);
    return true;
}

// The corner text and its daughters.
void SheetGridOutput::htmlCorner(const Grid& g, const RenderCall& call)
{
    PrintRun& run = r_->run();
    tdruckformat2& layout = r_->layout();
    const TLoopRecordList& incoming = *call.records;
    const TLoopRecord incomingRecord = incoming.Count >= 1 ? incoming.item(1) : TLoopRecord{};
    // Positions mean nothing in this form, so the daughters get default rectangles and a scale of
    // 1.
    CanvasRect nowhere;
    CanvasRect cursor;
    HtmlEncodeText(*r_->html(), ExpandFieldText(run, incomingRecord, kExpandNormal, g.e->Inhalt), true, false);
    for (int j = g.index + 1; j <= layout.Count; ++j) {
        tvformatelement2* d = layout.element(j);
        if (!d || d->Mutter != g.index || (d->Art != kArtTextfeld && d->Art != kArtFilter))
            continue;
        if (d->Zustand == -1 && (d->W_art & kWartWiederholtFallsMutter))
            d->Zustand = 0;
        if (d->Zustand >= 0 && !r_->RenderElement(RenderCall{j, nowhere, &cursor, 1.0, 1.0, true, &incoming}))
            break;
    }
}

// Writes the head row, then each member of the row loop that has measured lines. It relies on
// run.grid being measured already, with rowLines indexed by output position from 1. Afterwards the
// elements are marked as done.
void SheetGridOutput::htmlList(Grid& g, const RenderCall& call, const ShownHeads& shown, TLoopRecordList& records)
{
    PrintRun& run = r_->run();
    tdruckformat2& layout = r_->layout();
    HtmlOutput& out = *r_->html();
    const GridMeasure& measure = run.grid;
    tvformatelement2& e = *g.e;
    tvformatelement2& r = *g.r;
    const TLoopRecordList& incoming = *call.records;
    CanvasRect nowhere;
    CanvasRect cursor;
    TLoopRecord rowRecord = HeadCountingRecord(r);
    std::string key;

    // The corner is the crossing of both heads, so here it and its surrounding fragments are
    // written only if both are shown.
    if (shown.rowHead && shown.headRow) {
        HtmlElementText(out, layout, g.index, 7);
        htmlCorner(g, call);
        HtmlElementText(out, layout, g.index, 8);
    }
    for (std::size_t k = 0; k < g.heads.size(); ++k) {
        tvformatelement2& head = *layout.element(g.heads[k]);
        // The Zustand test is repeated for the cells further down, so a column dropped here loses
        // its cells too. The other two conditions hide just the head.
        if (head.Zustand != 0 || !shown.headRow || e.YSizeMax <= 0)
            continue;
        HtmlElementText(out, layout, g.heads[k], 10);
        r_->RenderElement(RenderCall{g.heads[k], nowhere, &cursor, 1.0, 1.0, true, &incoming});
        HtmlElementText(out, layout, g.heads[k], 21);
    }
    HtmlElementText(out, layout, g.index, 11);
    TAuswahlMenge rowSet;
    // The run is given the address of rowSet, which each row then refills. That is how
    // CollectLoopRecords, which receives only the run, key and list, is narrowed to the current
    // member.
    const bool pushed = run.push(r.Sort, true, &rowSet);
    // The field text of all cells is gathered into one key, because a row collects its records
    // once and shares them among its columns.
    for (const int c : g.headCells)
        if (c >= 0)
            CollectSubtreeFieldText(layout, c, key);
    PrepareTextEvaluation(run, key);
    // A list spreads several records over lines of the row instead, and an earlier table may have
    // left this flag set.
    recordTables_ = false;
    // Output resumes after the rows already done: a Zustand of -1 or 0 starts at row 1, a Zustand
    // of 3 at row 4.
    for (int p = std::max(0, static_cast<int>(r.Zustand)) + 1; p <= g.rows && !run.abort; ++p) {
        const int lines = static_cast<int>(measure.rowLines[static_cast<std::size_t>(p)]);
        if (lines == 0)
            continue;
        // p is the output position and indexes the measure; member is the loop index it stands
        // for, which depends on the sort direction. The two must not be swapped.
        const int member = MirrorIndex(p, g.rows, r.Aufsteigend);
        ClearSet(rowSet);
        IncludeSetMember(static_cast<std::size_t>(member), rowSet);
        // Counted after the skip above, so rows without lines leave no gap in the numbering.
        ++rowRecord.Second;
        rowRecord.Value = member;
        HtmlElementText(out, layout, g.rowHead, 29, lines);
        if (shown.rowHead) {
            const TLoopRecordList list = OneRecord(rowRecord);
            r_->RenderElement(RenderCall{g.rowHead, nowhere, &cursor, 1.0, 1.0, true, &list});
        }
        HtmlElementText(out, layout, g.rowHead, 13);
        records.Capacity = std::clamp(lines, 1, kMaxLoopRecords);
        records.item(1) = rowRecord;
        CollectLoopRecords(run, key, records);
        // All columns share one record order, taken from the cell under the first head. If that
        // head has no cell (-1), the collected order stays.
        if (!g.headCells.empty() && g.headCells.front() >= 0)
            SortLoopRecords(run.plan, records, layout.element(g.headCells.front())->Sort,
                            layout.element(g.headCells.front())->Aufsteigend);
        for (int line = 1; line <= lines; ++line) {
            if (line > 1) {
                HtmlElementText(out, layout, g.rowHead, 30);
                if (!out.html)
                    HtmlElementText(out, layout, g.rowHead, 13);
            }
            // Each line shows one record. With 3 lines and 2 records the third line passes an
            // empty list, so its cells are still written but stay blank.
            TLoopRecordList one(1);
            if (line <= records.Count) {
                one.Count = 1;
                one.item(1) = records.item(line);
            }
            const TLoopRecordList& cellRecords = lines == 1 ? records : one;
            for (std::size_t k = 0; k < g.heads.size(); ++k) {
                const int c = g.headCells[k];
                if (c < 0 || layout.element(g.heads[k])->Zustand != 0)
                    continue;
                HtmlElementText(out, layout, c, 14);
                cellLines_ = 1;
                cellColumns_ = 1;
                r_->RenderElement(RenderCall{c, nowhere, &cursor, 1.0, 1.0, true, &cellRecords});
                HtmlElementText(out, layout, c, 22);
            }
        }
        HtmlElementText(out, layout, g.rowHead, 15);
    }
    // Pop only what was really pushed, otherwise an enclosing level would lose its set.
    if (pushed)
        run.pop();
    // Everything is output in one go, so heads, grid and row head are marked finished, and the row
    // counter returns to 0 for the next use.
    for (const int head : g.heads)
        layout.element(head)->Zustand = -1;
    e.Zustand = -1;
    r.Zustand = -1;
    r.Zaehler = 0;
    HtmlElementText(out, layout, g.index, 9);
}

// Writes the column heads, then each row with a cell per column. Row and column sets are both on
// the run while a cell collects, so its records belong to that pair of members. As in the list,
// the measure must be ready beforehand.
void SheetGridOutput::htmlTable(Grid& g, const RenderCall& call, const ShownHeads& shown, TLoopRecordList& records)
{
    PrintRun& run = r_->run();
    tdruckformat2& layout = r_->layout();
    HtmlOutput& out = *r_->html();
    const GridMeasure& measure = run.grid;
    tvformatelement2& e = *g.e;
    tvformatelement2& r = *g.r;
    const TLoopRecordList& incoming = *call.records;
    const TLoopRecord incomingRecord = incoming.Count >= 1 ? incoming.item(1) : TLoopRecord{};
    const auto rowLines = [&](int p) { return static_cast<int>(measure.rowLines[static_cast<std::size_t>(p)]); };
    const auto columnCells = [&](int p) { return static_cast<int>(measure.columnCells[static_cast<std::size_t>(p)]); };
    const auto columnMember = [&](int p) { return MirrorIndex(p, g.columns, g.h->Aufsteigend); };
    CanvasRect nowhere;
    CanvasRect cursor;
    TLoopRecord rowRecord = HeadCountingRecord(r);
    std::string key;

    // Record tables in the cells as soon as one cell holds more than one record.
    recordTables_ = false;
    // The choice holds for the whole table: a single column with 2 cells puts record tables into
    // all cells, including those with one record.
    for (int p = 1; p <= g.rows && !recordTables_; ++p)
        recordTables_ = rowLines(p) > 1;
    for (int p = 1; p <= g.columns && !recordTables_; ++p)
        recordTables_ = columnCells(p) > 1;
    TAuswahlMenge rowSet, columnSet;
    const bool pushedRows = run.push(r.Sort, true, &rowSet);
    const bool pushedColumns = run.push(g.h->Sort, true, &columnSet);
    // Heads and cells both start from this column and skip the same empty ones, which keeps them
    // aligned.
    const int firstColumn = std::max(0, static_cast<int>(g.h->Zustand)) + 1;
    HtmlElementText(out, layout, g.index, 7);
    if (shown.rowHead && shown.headRow)
        htmlCorner(g, call);
    HtmlElementText(out, layout, g.index, 8);
    TLoopRecord columnRecord = HeadCountingRecord(*g.h);
    for (int p = firstColumn; p <= g.columns; ++p) {
        if (columnCells(p) == 0)
            continue;
        // The set is narrowed before the head is rendered, so anything evaluated in the head sees
        // this column's member.
        ClearSet(columnSet);
        IncludeSetMember(static_cast<std::size_t>(columnMember(p)), columnSet);
        ++columnRecord.Second;
        columnRecord.Value = columnMember(p);
        if (shown.headRow) {
            HtmlElementText(out, layout, g.heads.front(), 10);
            // A head whose Sort is '-' gets the record the grid was called with instead of a
            // counting one; the row heads below do the same.
            const TLoopRecordList list = OneRecord(g.h->Sort == '-' ? incomingRecord : columnRecord);
            r_->RenderElement(RenderCall{g.heads.front(), nowhere, &cursor, 1.0, 1.0, true, &list});
            HtmlElementText(out, layout, g.heads.front(), 21);
        }
    }
    HtmlElementText(out, layout, g.index, 11);
    CollectSubtreeFieldText(layout, g.cell, key);
    PrepareTextEvaluation(run, key);
    const tvformatelement2& cell = *layout.element(g.cell);
    for (int p = std::max(0, static_cast<int>(r.Zustand)) + 1; p <= g.rows && !run.abort; ++p) {
        if (rowLines(p) == 0)
            continue;
        const int member = MirrorIndex(p, g.rows, r.Aufsteigend);
        ClearSet(rowSet);
        IncludeSetMember(static_cast<std::size_t>(member), rowSet);
        ++rowRecord.Second;
        rowRecord.Value = member;
        HtmlElementText(out, layout, g.index, 12);
        if (shown.rowHead) {
            const TLoopRecordList list = OneRecord(r.Sort == '-' ? incomingRecord : rowRecord);
            r_->RenderElement(RenderCall{g.rowHead, nowhere, &cursor, 1.0, 1.0, true, &list});
        }
        HtmlElementText(out, layout, g.rowHead, 13);
        for (int q = firstColumn; q <= g.columns && !run.abort; ++q) {
            if (columnCells(q) == 0)
                continue;
            ClearSet(columnSet);
            IncludeSetMember(static_cast<std::size_t>(columnMember(q)), columnSet);
            HtmlElementText(out, layout, g.cell, 14);
            // A cell that adapts its size takes as many records as the list can hold, since
            // htmlCell fits its grid to their count. Otherwise the measured grid is the limit: 2
            // lines by 3 cells allow 6 records.
            records.Capacity = (cell.W_art & (kWartBreiteAnpassen | kWartHoeheAnpassen))
                                   ? kMaxLoopRecords
                                   : std::clamp(rowLines(p) * columnCells(q), 1, kMaxLoopRecords);
            records.item(1) = rowRecord;
            CollectLoopRecords(run, key, records);
            SortLoopRecords(run.plan, records, cell.Sort, cell.Aufsteigend);
            // Must be set before each RenderElement call, as htmlCell reads them from the object.
            cellLines_ = rowLines(p);
            cellColumns_ = columnCells(q);
            r_->RenderElement(RenderCall{g.cell, nowhere, &cursor, 1.0, 1.0, true, &records});
            HtmlElementText(out, layout, g.cell, 22);
        }
        HtmlElementText(out, layout, g.rowHead, 15);
    }
    HtmlElementText(out, layout, g.index, 9);
    // Sets come off in reverse order of pushing, columns before rows, and before the local sets go
    // out of scope.
    if (pushedColumns)
        run.pop();
    if (pushedRows)
        run.pop();
    e.Zustand = -1;
}

} // namespace korva::grid_output
