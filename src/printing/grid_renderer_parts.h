#pragma once
// What the two halves of the grid output share: the class that prints lists and tables on sheets
// (grid_renderer) and writes them into the HTML or text form (html_grid_renderer), with the parts
// of the grid being output.

#include "printing/grid_measuring.h"
#include "printing/page_renderer.h"
#include "printing/print_layout.h"
#include "printing/record_collection.h"
#include "printing/render_geometry.h"

#include "plandata/auswahlmenge.h"

#include <cstdint>
#include <vector>

namespace korva::grid_output {

// Which heads a grid shows on this call: the row heads and the head row.
struct ShownHeads {
    bool rowHead = false;
    bool headRow = false;
};

class SheetGridOutput final : public GridOutput {
public:
    bool RenderGrid(PageRenderer& renderer, const RenderCall& call) override;

private:
    struct Grid;
    struct Copy;
    static ShownHeads headsToShow(const Grid& g, tdruckformat2& layout);
    bool renderGridElement(const RenderCall& call);
    bool renderHead(const RenderCall& call);
    bool renderCell(const RenderCall& call);
    bool renderCopy(Grid& g, const RenderCall& call, CanvasRect& mother, int x0, int y0, bool moreCopies);
    void fitTableToSheet(Copy& c);
    void startCopy(Copy& c);
    bool copyFits(Copy& c);
    void measureCopy(Copy& c);
    bool drawCopyCorner(Copy& c);
    void drawCopyColumnHeads(Copy& c);
    void drawCopyRowHeads(Copy& c);
    void drawCopyCells(Copy& c);
    void findCopyRemains(Copy& c);
    void drawCopyLines(Copy& c);
    bool advanceGrid(Copy& c, bool printed, bool moreCopies);
    ListColumnBalance balanceCopies(Grid& g, const RenderCall& call, const CanvasRect& mother, int x0, int y0);
    bool rowsRemain(const Grid& g) const;
    void finishCopies(Grid& g);
    bool htmlGrid(Grid& g, const RenderCall& call);
    void htmlCorner(const Grid& g, const RenderCall& call);
    void htmlList(Grid& g, const RenderCall& call, const ShownHeads& shown, TLoopRecordList& records);
    void htmlTable(Grid& g, const RenderCall& call, const ShownHeads& shown, TLoopRecordList& records);
    bool htmlHead(const RenderCall& call);
    bool htmlCell(const RenderCall& call);

    PageRenderer* r_ = nullptr;
    // The lines and record columns of the cell being drawn.
    int cellLines_ = 1;
    int cellColumns_ = 1;
    // How many records the cell being drawn has in all, beyond those it was given when they
    // do not all fit: the last entry shown then says how many are left out.
    int cellRecordTotal_ = 0;
    bool recordTables_ = false;
    // What the last copy of a grid reached: its first and last column and its right edge.
    int copyFirstColumn_ = 0;
    int copyLastColumn_ = -1;
    int copyRight_ = 0;
};

// The parts and sizes of the grid being output.
struct SheetGridOutput::Grid {
    int index = 0;
    tvformatelement2* e = nullptr;
    bool table = false;
    int rowHead = -1;
    tvformatelement2* r = nullptr;
    std::vector<int> heads;      // Liste: column heads; Tabelle: the one column head
    std::vector<int> headCells;  // Liste: the cell below each head (-1 none)
    int cell = -1;               // Tabelle: the cell; Liste: the cell that sets the row height
    tvformatelement2* h = nullptr;
    int rows = 0, columns = 0;
    std::vector<int> rowBands, columnBands;
    TAuswahlMenge* rowSet = nullptr;    // the working sets of the table's levels
    TAuswahlMenge* columnSet = nullptr;
};

inline TLoopRecordList OneRecord(const TLoopRecord& record)
{
    TLoopRecordList list(1);
    list.Count = 1;
    list.item(1) = record;
    return list;
}

// The record a row or column head starts counting its members from.
inline TLoopRecord HeadCountingRecord(const tvformatelement2& head)
{
    TLoopRecord record;
    record.Kind = kRecordMember;
    record.Second = static_cast<std::uint32_t>(static_cast<std::uint16_t>(head.Zaehler));
    record.Letter = head.Sort;
    return record;
}

} // namespace korva::grid_output
