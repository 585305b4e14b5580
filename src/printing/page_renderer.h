#pragma once
// Drawing a layout sheet by sheet. Each call of `RenderFormatPage` draws one sheet and says
// whether the whole layout has been output; what continues on the next sheet is kept in the
// elements' run-time words (`Zustand`, `Zaehler`), so a loop that did not fit goes on where it
// stopped. Elements are placed inside their mother, relative to its edges or to the end of the
// previous sister, clipped to it, and draw background, text, daughters and borders.
//
// Lists and tables are drawn by the renderer's grid output, the sheet grids of grid_renderer
// unless another is installed (`SetGridOutput`). With none installed they are not drawn: they
// count as finished and `skippedGrids` says how many were left out.

#include "printing/html_output.h"
#include "printing/print_canvas.h"
#include "printing/print_run.h"
#include "printing/printing_services.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace korva {

struct tdruckformat2;
struct HtmlOutput;
class PageRenderer;

inline constexpr std::uint32_t kNoColor = 0x2000000;

// The colour of the subject, class or teacher of the first record that names one; kNoColor
// when none does or its colour is 0.
std::uint32_t RecordSubjectColor(const tdaten2& plan, const TLoopRecordList& records);
std::uint32_t RecordClassColor(const tdaten2& plan, const TLoopRecordList& records);
std::uint32_t RecordTeacherColor(const tdaten2& plan, const TLoopRecordList& records);

// One call of the element walk: where the mother lies, the flow cursor shared by the sisters
// (Left: where the next sister may start on the line, Top: below), the scales and whether
// anything is painted (false in a measuring pass).
struct RenderCall {
    int element = 0;
    CanvasRect mother;
    CanvasRect* cursor = nullptr;
    double scaleY = 1.0;
    double scaleX = 1.0;
    bool draw = true;
    const TLoopRecordList* records = nullptr;
};

class GridOutput {
public:
    virtual ~GridOutput() = default;
    // Draws a list or table (and its heads and cells); the result as `RenderElement`'s.
    virtual bool RenderGrid(PageRenderer& renderer, const RenderCall& call) = 0;
};

// The grid output for sheets (grid_renderer).
std::unique_ptr<GridOutput> MakeSheetGridOutput();

// Shown when a list or table cannot show even its first row on an empty sheet.
inline constexpr const char* kGridTooLargeMessage =
    "Eine Zeile oder Spalte der Liste passt nicht auf eine leere Seite. Die Ausgabe wurde beendet.";

// Shown when a sheet drew nothing or only the sheet before once more, so that the output
// would never end.
inline constexpr const char* kRepeatedSheetMessage =
    "Die Seite gleicht der Seite davor: ein Element des Druckformats ist zu klein f\xFCr seinen Inhalt "
    "und w\xFCrde ohne Ende wiederholt. Die Ausgabe wurde beendet. Das Druckformat im Druckformateditor pr\xFC" "fen.";

class PageRenderer {
public:
    PageRenderer(PrintRun& run, PrintCanvas& canvas, tdruckformat2& layout);

    // Distance between the sheet's edge and the printable area, taken off the document's place.
    int pageOffsetX = 0;
    int pageOffsetY = 0;
    // Multiplies every font size; 1 on the 1/10 mm canvases.
    double fontScale = 1.0;
    // The change-highlight setting: 0x2000000 fills, 0x4000000 bold, 0x8000000 the colour in the
    // low 24 bits.
    std::uint32_t highlight = printingServices().ChangeHighlight;

    // Set when a grid cell printed something during the current page copy.
    bool gridCellPrinted = false;
    int skippedGrids = 0;
    // The grid that could not show its first row even on an empty sheet; the output then ends
    // (`RenderFormatPage` reports it finished) instead of running on with blank sheets, and the
    // caller shows `kGridTooLargeMessage`.
    int oversizedGrid = 0;
    // Texts drawn into a box of no width or height, and the first element that had one.
    int textsWithoutRoom = 0;
    int firstTextWithoutRoom = 0;

    void SetGridOutput(GridOutput* grids) { grids_ = grids; }

    // Draws the next sheet; true (also in `finished`) when every top-level element is finished.
    bool RenderFormatPage(bool& finished);
    bool RenderElement(const RenderCall& call);

    bool DrawElementText(int index, const CanvasRect& box, const std::string& text, const TLoopRecord& record,
                         double scaleY, bool draw);
    // A short note of the renderer's own (how many entries a cell left out) in the element's
    // font, at the right end of the box and no higher than it.
    void DrawNoteText(int index, const CanvasRect& box, const std::string& text, double scaleY);
    // Edge mask: 1 left, 2 bottom, 4 right, 8 top.
    void DrawElementBorders(int index, const CanvasRect& box, int mask);
    bool NeedsBackgroundPass(int index, const TLoopRecordList& records) const;
    void FillElementBackground(int index, const CanvasRect& box, const TLoopRecordList* records);

    // The whole layout as an HTML page or semicolon-separated text (`out.html`), in one walk
    // with the same continuation rules as the sheets; `frame` adds the document's start and end.
    // The plan's values are escaped in HTML. True when the walk ran; `finished` says whether
    // everything was output.
    bool RenderFormatToHtml(HtmlOutput& out, bool frame, bool& finished);
    // The text output of the walk in progress; none while drawing sheets.
    HtmlOutput* html() { return html_; }

    PrintRun& run() { return run_; }
    PrintCanvas& canvas() { return canvas_; }
    tdruckformat2& layout() { return layout_; }

private:
    bool renderSeite(const RenderCall& call);
    bool renderSortierung(const RenderCall& call);
    bool renderTextfeld(const RenderCall& call);
    bool renderFilter(const RenderCall& call);
    bool renderBand(const RenderCall& call);
    bool htmlSeite(const RenderCall& call);
    bool htmlFlat(const RenderCall& call);
    // Renders the daughters of `index` in order while the previous one returned true; true
    // when any did.
    bool renderDaughters(int index, const CanvasRect& mother, CanvasRect& cursor, const RenderCall& call, bool draw,
                         const TLoopRecordList& records);
    // Finished daughters with "Wiederh., falls Mutter" start again; true when one did. Only
    // the kinds in the mask (bit per kind) are set back.
    bool restartRepeatingDaughters(int index, unsigned kinds);
    bool daughtersFinished(int index) const;
    bool daughterInProgress(int index) const;

    PrintRun& run_;
    PrintCanvas& canvas_;
    tdruckformat2& layout_;
    std::unique_ptr<GridOutput> ownGrids_;
    GridOutput* grids_ = nullptr;
    HtmlOutput* html_ = nullptr;
};

// What a whole output of sheets came to.
struct SheetOutputResult {
    int sheets = 0;
    bool finished = false; // every element was output
    bool aborted = false;  // the user stopped it, or the canvas refused a new sheet
    std::string message;   // German, for the caller to show; empty when all went well
};

// "Das Element „Seite (2)“ des Druckformats ist 0 cm breit und lässt seinem Inhalt keinen Platz.":
// the words for a box without room (`FindElementWithoutRoom`), for the print and the preview.
struct ElementWithoutRoom;
std::string ElementWithoutRoomText(const tdruckformat2& layout, const ElementWithoutRoom& cramped);
// Gets the layout ready for output and fits its sizes; the message that refuses the output when
// a box is left without room, else empty. `OutputLayoutSheets` asks it first; a print job asks
// before the printer is opened, so that no empty sheet comes out.
std::string CheckLayoutRoomForOutput(const tdaten2& plan, tdruckformat2& layout);

// Gets a layout ready for a fresh run: every element's run-time words 0, and for output into a
// file every maximum size at least its minimum.
void PrepareLayoutForOutput(tdruckformat2& layout, bool raiseMaxima);

// Draws the layout sheet by sheet onto the canvas (a new sheet between two), with the page
// offsets of the current page metrics, until it is finished, the user aborts or `maxSheets`
// are drawn. A grid that never fits ends the output with `kGridTooLargeMessage`. `beforeSheet`,
// when given, is called with the number of each sheet before it is drawn (the print-job dialog
// shows it and lets its cancel button be served there).
SheetOutputResult OutputLayoutSheets(PrintRun& run, PrintCanvas& canvas, tdruckformat2& layout, int maxSheets,
                                     const std::function<void(int)>& beforeSheet = {});

} // namespace korva
