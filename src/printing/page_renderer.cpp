/*
 * Renders a layout sheet by sheet: OutputLayoutSheets checks it and then calls RenderFormatPage
 * until all elements are finished. RenderElement sends each element to the method for its kind,
 * which places a box, renders the daughters in it and moves the cursor shared with its sisters.
 * Progress between sheets is kept in each element's Zustand: -1 is finished, 0 not begun, above 0
 * under way. Where a background needs the final size first, the content is rendered once to
 * measure and once to draw, and the element state is restored in between.
 */
#include "printing/page_renderer.h"

#include "printing/day_data_source.h"
#include "printing/element_tree.h"

#include "plandata/tdaten2.h"
#include "printing/grid_measuring.h"
#include "printing/html_output.h"
#include "printing/layout_fitting.h"
#include "printing/page_metrics.h"
#include "printing/print_layout.h"
#include "printing/printing_services.h"
#include "printing/render_geometry.h"
#include "printing/record_collection.h"
#include "printing/selection_types.h"
#include "printing/text_expansion.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <new>
#include <vector>

namespace korva {

namespace {

// Gives each kind its own bit, so that a set of kinds can be tested with one AND.
constexpr unsigned KindBit(std::uint8_t kind) { return 1u << kind; }
constexpr unsigned kBoxKinds = KindBit(kArtSeite) | KindBit(kArtSortierung) | KindBit(kArtTextfeld) | KindBit(kArtFilter);


// The first record that names an entity decides, even if that entity has no colour; later records
// are then not asked. A stored colour of 0 means none and becomes kNoColor.
template <class Colour>
std::uint32_t FirstColour(const tdaten2& plan, const TLoopRecordList& records, char letter, Colour colour)
{
    for (int i = 1; i <= records.Count; ++i) {
        const TLoopRecord& r = records.item(i);
        std::size_t entity = 0;
        // A member record of the wanted letter carries the entity number itself. Otherwise, when
        // the bits under 0x0B are 0 or 1, Value is taken as a unit number and the subject, class
        // or teacher is read from that unit.
        if (r.Kind == kRecordMember && r.Letter == letter && r.Value > 0)
            entity = static_cast<std::size_t>(r.Value);
        else if ((r.Kind & 0x0B) < 2 && r.Value > 0)
            if (const TEinheit* u = plan.unit(static_cast<std::size_t>(r.Value)))
                entity = letter == 'f' ? u->Fach : letter == 'k' ? u->Klasse : u->Lehrer;
        if (entity == 0)
            continue;
        const std::uint32_t c = colour(entity);
        return c == 0 ? kNoColor : c;
    }
    return kNoColor;
}

// Records are counted from 1, and Count has to be set besides the capacity given to the
// constructor.
TLoopRecordList SingleRecord(const TLoopRecord& record)
{
    TLoopRecordList list(1);
    list.Count = 1;
    list.item(1) = record;
    return list;
}

// The box of an element placed by its references; `wrap` lets a flowing box (both references
// "vom Vorgänger") start a new line when it passes the mother's right edge.
struct Placement {
    CanvasRect box;
    bool wrapped = false;
};

} // namespace

// A subject number unknown to the plan gives 0 and so ends as kNoColor; the class and teacher
// versions work the same way.
std::uint32_t RecordSubjectColor(const tdaten2& plan, const TLoopRecordList& records)
{
    return FirstColour(plan, records, 'f', [&](std::size_t n) { return plan.subject(n) ? plan.subject(n)->Farbe : 0u; });
}

std::uint32_t RecordClassColor(const tdaten2& plan, const TLoopRecordList& records)
{
    return FirstColour(plan, records, 'k', [&](std::size_t n) { return plan.schoolClass(n) ? plan.schoolClass(n)->Farbe : 0u; });
}

std::uint32_t RecordTeacherColor(const tdaten2& plan, const TLoopRecordList& records)
{
    return FirstColour(plan, records, 'l', [&](std::size_t n) { return plan.teacher(n) ? plan.teacher(n)->Farbe : 0u; });
}

// Run, canvas and layout are held by reference and must outlive the renderer. grids_ starts out
// pointing at the object that ownGrids_ owns, so ownGrids_ has to be initialised first.
PageRenderer::PageRenderer(PrintRun& run, PrintCanvas& canvas, tdruckformat2& layout)
    : run_(run), canvas_(canvas), layout_(layout), ownGrids_(MakeSheetGridOutput()), grids_(ownGrids_.get())
{
}

// Renders one sheet from where the last one stopped. During the loop `finished` serves as a gate:
// once a top element returns false, the later ones wait for another sheet. Its final value is then
// worked out afresh from the states of the root's daughters.
bool PageRenderer::RenderFormatPage(bool& finished)
{
    FitLayoutSizes(run_.plan, layout_);
    tvformatelement2& root = *layout_.element(0);
    CanvasRect sheet;
    // The root is placed from the paper's edge, the canvas counts from the printable area: an XPos
    // of 50 with an offset of 50 gives 0.
    sheet.Left = root.XPos - pageOffsetX;
    sheet.Top = root.YPos - pageOffsetY;
    sheet.Right = sheet.Left + root.XSizeMax;
    sheet.Bottom = sheet.Top + root.YSizeMax;
    CanvasRect cursor = sheet;
    finished = true;
    // Each sheet starts with an empty level stack, holding only the root's own letter if it has
    // one.
    run_.levelCount = 0;
    if (root.Sort != '-')
        run_.push(root.Sort, false, &root.Filter);
    ++root.Zustand;
    TLoopRecord first;
    // Goes through uint16 so that a negative int16 is not sign-extended: -1 becomes 65535, not
    // 4294967295.
    first.Second = static_cast<std::uint32_t>(static_cast<std::uint16_t>(root.Zaehler));
    first.Kind = kRecordMember;
    const TLoopRecordList records = SingleRecord(first);
    run_.abort = false;
    for (int i = 1; i <= layout_.Count; ++i) {
        tvformatelement2* e = layout_.element(i);
        if (!e || e->Mutter != 0)
            continue;
        // Elements that repeat with their mother start again on every sheet, even after they have
        // finished.
        if (e->Zustand == -1 && (e->W_art & kWartWiederholtFallsMutter))
            e->Zustand = 0;
        if (e->Zustand >= 0 && finished)
            finished = RenderElement(RenderCall{i, sheet, &cursor, 1.0, 1.0, true, &records});
    }
    run_.levelCount = 0;
    finished = true;
    // Reported as finished so that no further sheet is begun; OutputLayoutSheets looks at
    // oversizedGrid before it looks at this result.
    if (oversizedGrid)
        return finished;
    for (int i = 1; i <= layout_.Count; ++i)
        if (const tvformatelement2* e = layout_.element(i); e && e->Mutter == 0 && e->Zustand != -1)
            finished = false;
    return finished;
}

// Dispatches by kind and then applies the end rule for the flat kinds. A false result also stops
// the caller from rendering the later sisters, so cases with nothing to do return true.
bool PageRenderer::RenderElement(const RenderCall& call)
{
    if (run_.abort)
        return false;
    run_.zeroAsEmpty = false;
    tvformatelement2* e = layout_.element(call.element);
    if (!e || !call.cursor || !call.records)
        return true;
    // Only Left and Top carry progress from one sister to the next; the far edges are set back to
    // the mother's each time.
    call.cursor->Right = call.mother.Right;
    call.cursor->Bottom = call.mother.Bottom;
    const std::uint8_t kind = e->Art;
    constexpr unsigned waiting = KindBit(kArtSeite) | KindBit(kArtSortierung) | KindBit(kArtListe) | KindBit(kArtTabelle)
                                 | KindBit(kArtTextfeld) | KindBit(kArtFilter);
    // An element that must wait for its predecessors returns false while any earlier sister is
    // unfinished, which holds back the sisters after it as well. Headers, cells and bands are not
    // subject to this.
    if ((waiting & KindBit(kind)) && (e->W_art & kWartNurFallsVorgaengerFertig))
        for (int j = e->Mutter + 1; j < call.element; ++j)
            if (const tvformatelement2* s = layout_.element(j); s && s->Mutter == e->Mutter && s->Zustand != -1)
                return false;
    bool result = true;
    // With HTML output these four kinds bypass the canvas methods. Pages return directly, while
    // the others still pass through the end rule below.
    if (html_ && (kind == kArtSeite || kind == kArtTextfeld || kind == kArtFilter || kind == kArtZeilenSpaltenfilter)) {
        if (kind == kArtSeite)
            return htmlSeite(call);
        result = htmlFlat(call);
    } else switch (kind) {
    // Pages and Sortierung elements set their own Zustand, including the continuation on a later
    // sheet, so they must not reach the end rule.
    case kArtSeite: return renderSeite(call);
    case kArtSortierung: return renderSortierung(call);
    case kArtTextfeld: result = renderTextfeld(call); break;
    case kArtFilter: result = renderFilter(call); break;
    case kArtZeilenSpaltenfilter: result = renderBand(call); break;
    case kArtListe: case kArtTabelle: case kArtSpaltenkopf: case kArtZeilenkopf: case kArtTabellenfeld:
        if (grids_) {
            result = grids_->RenderGrid(*this, call);
        } else {
            // Only the list or table itself is counted, not its headers and cells. Marking the
            // element finished lets the sheets come to an end without a grid output.
            if (kind == kArtListe || kind == kArtTabelle)
                ++skippedGrids;
            e->Zustand = -1;
            return true;
        }
        // Grids and heads keep their own continuation state.
        if (kind != kArtTabellenfeld)
            return result;
        break;
    default: return true;
    }
    // The end rule of the flat kinds: finished once output with all daughters finished, else
    // counted on when they repeat, else given up.
    if (result && daughtersFinished(call.element))
        e->Zustand = -1;
    else if (e->W_art & kWartWiederholtFallsZuKlein)
        ++e->Zustand;
    else
        e->Zustand = -1;
    return result;
}

// Looks at direct daughters only, which stand behind their mother in the layout. Without daughters
// the result is true.
bool PageRenderer::daughtersFinished(int index) const
{
    for (int j = index + 1; j <= layout_.Count; ++j)
        if (const tvformatelement2* d = layout_.element(j); d && d->Mutter == index && d->Zustand != -1)
            return false;
    return true;
}

// A Zustand above 0 means begun but not finished; renderSortierung then stays with the current
// member instead of going on to the next.
bool PageRenderer::daughterInProgress(int index) const
{
    for (int j = index + 1; j <= layout_.Count; ++j)
        if (const tvformatelement2* d = layout_.element(j); d && d->Mutter == index && d->Zustand > 0)
            return true;
    return false;
}

// Sets finished daughters of the given kinds back to 0 if they repeat with their mother.
// renderSeite uses the result to wait for real output from the restarted ones.
bool PageRenderer::restartRepeatingDaughters(int index, unsigned kinds)
{
    bool any = false;
    for (int j = index + 1; j <= layout_.Count; ++j) {
        tvformatelement2* d = layout_.element(j);
        if (d && d->Mutter == index && d->Zustand == -1 && (d->W_art & kWartWiederholtFallsMutter) && (kinds & KindBit(d->Art))) {
            d->Zustand = 0;
            any = true;
        }
    }
    return any;
}

// Renders the unfinished daughters in layout order and stops at the first that returns false. The
// result is whether at least one succeeded, so it is false when all had already finished.
bool PageRenderer::renderDaughters(int index, const CanvasRect& mother, CanvasRect& cursor, const RenderCall& call,
                                   bool draw, const TLoopRecordList& records)
{
    bool any = false;
    for (int j = index + 1; j <= layout_.Count; ++j) {
        const tvformatelement2* d = layout_.element(j);
        if (!d || d->Mutter != index || d->Zustand < 0)
            continue;
        if (!RenderElement(RenderCall{j, mother, &cursor, call.scaleY, call.scaleX, draw, &records}))
            return any;
        any = true;
    }
    return any;
}


// Renders a text and its daughters in one box. With a background the first pass only measures, and
// the second fills the shrunk box and draws into it. The result depends on the text alone: a
// daughter that fails only stops the daughters after it.
bool PageRenderer::renderTextfeld(const RenderCall& call)
{
    tvformatelement2& e = *layout_.element(call.element);
    CanvasRect& C = *call.cursor;
    const double sx = call.scaleX, sy = call.scaleY;
    CanvasRect box = PlaceBox(e, call.mother, C, sx, sy);
    const CanvasRect placed = box;
    // The cursor moves on by the unclipped box even when there is no room, and false then holds
    // back the later sisters.
    if (!ClipBox(e, call.mother, box, sx, sy)) {
        AdvanceCursor(e, C, placed, sx, sy);
        return false;
    }
    const TLoopRecordList& records = *call.records;
    const TLoopRecord record = records.Count >= 1 ? records.item(1) : TLoopRecord{};
    const std::string text = ExpandFieldText(run_, record, kExpandNormal, e.Inhalt);
    std::vector<std::int16_t> saved;
    int passes = 1;
    // An empty text gets no second pass and therefore no background.
    if (call.draw && !text.empty() && NeedsBackgroundPass(call.element, records)) {
        try {
            // The measuring pass changes the daughters' Zustand, so their state is saved here and
            // put back before drawing; otherwise the second pass would find them finished.
            SaveElementPositions(layout_, saved);
            passes = 2;
        } catch (const std::bad_alloc&) {
            passes = 1; // drawn once, without the background under it
        }
    }
    bool output = false;
    CanvasRect area = box;
    for (int pass = 1; pass <= passes; ++pass) {
        // With two passes only the second draws; a single pass follows the caller.
        const bool draw = passes == 2 ? pass == 2 : call.draw;
        if (pass == 2) {
            RestoreElementPositions(layout_, saved);
            // The text was refused while measuring, so neither background nor text is drawn.
            if (!output)
                break;
            FillElementBackground(call.element, area, &records);
        }
        // In the second pass this is the box already shrunk in the first, so the text is aligned
        // within the filled area.
        CanvasRect within = area;
        output = DrawElementText(call.element, within, text, record, sy, draw);
        CanvasRect dc = within;
        // All kinds may repeat inside a text field, unlike in pages and filters.
        restartRepeatingDaughters(call.element, ~0u);
        bool previous = true;
        for (int j = call.element + 1; j <= layout_.Count && previous; ++j) {
            const tvformatelement2* d = layout_.element(j);
            if (!d || d->Mutter != call.element || d->Zustand < 0)
                continue;
            previous = RenderElement(RenderCall{j, within, &dc, sy, sx, draw, &records});
        }
        CanvasRect shrunk = within;
        ShrinkToContent(e, shrunk, dc.Top, dc.Left, sx, sy);
        // 15 stands for all four sides; see the bits in DrawElementBorders.
        if (draw && output)
            DrawElementBorders(call.element, shrunk, 15);
        area = shrunk;
    }
    AdvanceCursor(e, C, area, sx, sy);
    return output;
}

// A filter has no box of its own: its daughters use the mother's box and the caller's cursor, so
// they flow together with the filter's sisters. The filter's level is on the stack only while they
// are rendered.
bool PageRenderer::renderFilter(const RenderCall& call)
{
    tvformatelement2& e = *layout_.element(call.element);
    const bool pushed = run_.push(e.Sort, false, &e.Filter);
    if (call.draw)
        DrawElementBorders(call.element, call.mother, 15);
    restartRepeatingDaughters(call.element, kBoxKinds);
    const bool any = renderDaughters(call.element, call.mother, *call.cursor, call, call.draw, *call.records);
    // Popped only if push added a level, otherwise a level of an outer element would be lost.
    if (pushed)
        run_.pop();
    return any;
}

// The daughters start from the mother's whole box, not from the caller's cursor, and the cursor
// they leave replaces the caller's. The result is true even if none of them was rendered.
bool PageRenderer::renderBand(const RenderCall& call)
{
    if (call.draw)
        DrawElementBorders(call.element, call.mother, 15);
    restartRepeatingDaughters(call.element, KindBit(kArtTextfeld));
    CanvasRect dc = call.mother;
    renderDaughters(call.element, call.mother, dc, call, call.draw, *call.records);
    *call.cursor = dc;
    return true;
}

// Renders a page and, if it repeats and flows, further copies of it in the same mother until its
// daughters are finished or there is no room. Each copy is placed, clipped, measured if needed and
// drawn. Content extents are gathered over all copies, and at the end the cursor is moved beyond
// the furthest of them.
bool PageRenderer::renderSeite(const RenderCall& call)
{
    tvformatelement2& e = *layout_.element(call.element);
    const CanvasRect& M = call.mother;
    CanvasRect& C = *call.cursor;
    const double sx = call.scaleX, sy = call.scaleY;
    const TLoopRecordList& records = *call.records;
    const int grid = FindFirstListOrTable(layout_, call.element);
    const bool gridEmpty = grid >= 0 && IsLayoutElementEmpty(run_, layout_, grid);
    const bool suppress = (e.W_art & kWartUnterdrueckenFallsUnnoetig) != 0;
    // A page marked as unnecessary without content finishes at once and takes no room; true lets
    // the sisters go on.
    if (suppress && gridEmpty) {
        e.Zustand = -1;
        return true;
    }
    const bool flowing = e.XBezug == kBezugVorgaenger && e.YBezug == kBezugVorgaenger;
    const int W = Scale(e.XSizeMax, sx), H = Scale(e.YSizeMax, sy);
    const int x0 = Scale(e.XPos, sx), y0 = Scale(e.YPos, sy);
    bool result = false, firstCopy = true;
    // The top and bottom of the current line, so that later copies stand level with the first copy
    // in it.
    int lineTop = 0, lineBottom = 0;
    int lowest = C.Top, rightmost = C.Left;
    int contentBottom = 0, contentRight = 0; // over all copies of this call
    for (;;) {
        CanvasRect box = PlaceBox(e, M, C, sx, sy);
        if (flowing) {
            box.Left = C.Left + x0;
            // Wraps before the mother's right edge: with a mother from 0 to 2000, a width of 700
            // and the cursor at 1400, the copy would end at 2100 and so goes back to the left
            // edge, below at C.Top.
            if (box.Left + W > M.Right) {
                box.Left = M.Left + x0;
                box.Top = C.Top + y0;
                box.Bottom = std::min(C.Bottom, box.Top + H);
            } else if (!firstCopy) {
                box.Top = lineTop;
                box.Bottom = lineBottom;
            }
            box.Right = std::min(C.Right, box.Left + W);
        }
        // The low two bits of PosBezug align the box horizontally: 1 right, 2 centred. With Left
        // 0, a mother ending at 2000 and W 600, centring gives 700 to 1300.
        if ((e.PosBezug & 3) == 1)
            box.Left = M.Right - W, box.Right = box.Left + W;
        else if ((e.PosBezug & 3) == 2)
            box.Left = (box.Left + M.Right - W) / 2, box.Right = box.Left + W;
        // Bits 4 and 8 do the same vertically: 4 puts the box at the bottom, 8 in the middle.
        if ((e.PosBezug & 12) == 4)
            box.Top = M.Bottom - H, box.Bottom = box.Top + H;
        else if ((e.PosBezug & 12) == 8)
            box.Top = (box.Top + M.Bottom - H) / 2, box.Bottom = box.Top + H;
        lineTop = box.Top;
        lineBottom = box.Bottom;
        firstCopy = false;
        const bool placed = ClipBox(e, M, box, sx, sy);
        bool output = false, anyDaughter = false;
        if (placed) {
            std::vector<std::int16_t> saved;
            int passes = 1;
            // Besides a background, a page that may be suppressed needs the measuring pass too,
            // because only that pass shows whether a grid cell gets printed.
            if (call.draw && (suppress || e.BackStyle != kBackNone)) {
                try {
                    SaveElementPositions(layout_, saved);
                    passes = 2;
                } catch (const std::bad_alloc&) {
                    passes = 1;
                }
            }
            // Cleared once per copy and not per pass, so that the second pass still sees what the
            // first one found.
            gridCellPrinted = false;
            CanvasRect dc = box;
            for (int pass = 1; pass <= passes; ++pass) {
                const bool draw = passes == 2 ? pass == 2 : call.draw;
                if (pass == 2) {
                    RestoreElementPositions(layout_, saved);
                    if (!gridCellPrinted && suppress)
                        break;
                    CanvasRect back = box;
                    // The background reaches over the content measured now and that of the earlier
                    // copies, whichever extends further.
                    ShrinkToContent(e, back, std::max(contentBottom, dc.Top), std::max(contentRight, dc.Left), sx, sy);
                    FillElementBackground(call.element, back, &records);
                }
                dc = box;
                // Without a filled grid the page counts as output from the start. With one, only a
                // printed cell counts, so headers alone are not taken for progress.
                output = grid < 0 || gridEmpty;
                // Once daughters have been restarted, at least one must actually succeed before
                // the copy counts as output.
                if (restartRepeatingDaughters(call.element, kBoxKinds))
                    output = false;
                anyDaughter = false;
                bool previous = true;
                for (int j = call.element + 1; j <= layout_.Count && previous; ++j) {
                    const tvformatelement2* d = layout_.element(j);
                    if (!d || d->Mutter != call.element || d->Zustand < 0)
                        continue;
                    previous = RenderElement(RenderCall{j, box, &dc, sy, sx, draw, &records});
                    if (previous) {
                        anyDaughter = true;
                        if (grid < 0 || gridEmpty || gridCellPrinted)
                            output = true;
                        // Kept over all copies, so a later copy without output cannot undo it.
                        if (gridCellPrinted)
                            result = true;
                    }
                }
            }
            contentBottom = std::max(contentBottom, dc.Top);
            contentRight = std::max(contentRight, dc.Left);
            ShrinkToContent(e, box, contentBottom, contentRight, sx, sy);
            if (call.draw && output)
                DrawElementBorders(call.element, box, 15);
            AdvanceCursor(e, C, box, sx, sy);
            // Includes the distance after the element, so the final cursor leaves that gap below
            // the lowest copy.
            lowest = std::max(lowest, box.Bottom + Scale(e.YNach, sy));
            rightmost = std::max(rightmost, box.Right + Scale(e.XNach, sx));
        }
        result = result || output;
        const bool unfinished = !daughtersFinished(call.element);
        // The next copy must land elsewhere: it needs a reference to the predecessor in a
        // direction where the box has an extent. Otherwise the copies would lie on top of one
        // another.
        const bool flows = (e.XBezug == kBezugVorgaenger && W > 0) || (e.YBezug == kBezugVorgaenger && H > 0);
        // A copy that was not placed or had no successful daughter would only recur unchanged, so
        // the loop ends there; an abort ends it too.
        const bool repeat = placed && anyDaughter && (e.W_art & kWartWiederholtFallsZuKlein) && flows
                            && !(suppress && grid >= 0 && !gridEmpty && !gridCellPrinted) && unfinished && !run_.abort;
        // Done when everything was output or when the page may not repeat; otherwise the state is
        // counted on, once for each copy.
        if ((!unfinished && output) || !(e.W_art & kWartWiederholtFallsZuKlein))
            e.Zustand = -1;
        else
            ++e.Zustand;
        if (!repeat)
            break;
    }
    // max keeps the cursor from going back above or to the left of where it stood before.
    C.Top = std::max(C.Top, lowest);
    C.Left = std::max(C.Left, rightmost);
    if (!(e.W_art & kWartWiederholtFallsZuKlein))
        run_.grid.preparedElement = 0;
    return result;
}

// Repeats its daughters once for each member of a selection type. Zustand holds the number of the
// last member handled and Zaehler the running count of printed ones, so the next sheet can go on
// from there. Each member is checked against filter, levels and day data, placed, and rendered in
// one or two passes. One that finds no room is taken back for the next sheet.
bool PageRenderer::renderSortierung(const RenderCall& call)
{
    tvformatelement2& e = *layout_.element(call.element);
    const CanvasRect& M = call.mother;
    CanvasRect& C = *call.cursor;
    const double sx = call.scaleX, sy = call.scaleY;
    TAuswahlMenge working;
    // The level is pushed with the address of `working`, which the loop refills with one member at
    // a time. `working` must therefore live until the level is popped, which `done` takes care of
    // on every way out.
    const bool pushed = run_.push(e.Sort, true, &working);
    const auto done = [&](bool r) {
        if (pushed)
            run_.pop();
        return r;
    };
    int v = e.Zustand;
    if (v < 0)
        return done(true);
    const int old = v;
    TLoopRecordList records(1);
    TLoopRecord member;
    member.Second = static_cast<std::uint32_t>(static_cast<std::uint16_t>(e.Zaehler));
    member.Kind = kRecordMember;
    member.Letter = e.Sort;
    const int count = SelectionTypeCount(run_.plan, e.Sort);
    const int W = Scale(e.XSizeMax, sx), H = Scale(e.YSizeMax, sy);
    const int x0 = Scale(e.XPos, sx), y0 = Scale(e.YPos, sy);
    int top = M.Top + y0;
    int bottom = std::min(C.Bottom, top + H);
    int left = M.Left + x0, right = left + W;
    bool anyOutput = false, stop = false, lastAdvanced = false, lastOutput = true, firstMember = true;
    std::string key;
    // The field texts of the whole subtree tell CollectLoopRecords what the daughters will print,
    // so they are gathered once before the loop.
    CollectSubtreeFieldText(layout_, call.element, key);
    while (v <= count && !stop && !run_.abort) {
        // A member whose daughters are still under way is continued. With Zustand 3 the next sheet
        // goes on with member 3 if a daughter is in progress, otherwise with member 4.
        const bool advanced = !daughterInProgress(call.element);
        if (advanced)
            ++v;
        ClearSet(working);
        if (v >= 1)
            IncludeSetMember(static_cast<std::size_t>(v), working);
        member.Value = v;
        // Members that the filter or the outer levels do not admit are passed over without taking
        // room or a running number.
        if (v < 1 || v > count || !IsSetMember(static_cast<std::size_t>(v), e.Filter)
            || !MatchesLoopLevels(run_, member, v, e.Sort))
            continue;
        // Each day of the range prints that day's records.
        if (e.Sort == 'V')
            if (DayDataSource* days = CurrentDayDataSource(); days && !days->showDateMember(v))
                continue;
        // Each exam day prints the supervisions of its own day.
        if (e.Sort == 'P')
            if (DayDataSource* days = CurrentDayDataSource(); days && !days->showExamDayMember(v))
                continue;
        // A member whose list or table would be empty is left out altogether.
        if (e.W_art & kWartUnterdrueckenFallsUnnoetig) {
            const int g = FindFirstListOrTable(layout_, call.element);
            if (g >= 0 && IsLayoutElementEmpty(run_, layout_, g))
                continue;
        }
        // Counted only after all checks, so the running numbers have no gaps, and a continued
        // member keeps its number.
        if (advanced)
            ++member.Second;
        // Placement: the references 0 to 2, flowing members wrap at the mother's right edge;
        // "von rechts"/"von unten" keep the previous member's values.
        if (e.XBezug == kBezugVorgaenger && e.YBezug == kBezugVorgaenger) {
            // Same line logic as in renderSeite: a member that would pass the right edge starts a
            // new line at C.Top. The others keep the top that the previous member left.
            left = C.Left + x0;
            if (!firstMember && left + W > M.Right) {
                left = M.Left + x0;
                top = C.Top + y0;
                bottom = std::min(C.Bottom, top + H);
            } else if (firstMember) {
                top = M.Top + y0;
                bottom = std::min(C.Bottom, top + H);
            }
            right = std::min(C.Right, left + W);
        } else {
            if (e.XBezug == kBezugVonAnfang) left = M.Left + x0, right = left + W;
            else if (e.XBezug == kBezugVorgaenger) left = C.Left + x0, right = std::min(C.Right, left + W);
            else if (e.XBezug == kBezugGesamt) left = C.Left, right = C.Right;
            if (e.YBezug == kBezugVonAnfang) top = M.Top + y0, bottom = top + H;
            else if (e.YBezug == kBezugVorgaenger) top = C.Top + y0, bottom = std::min(C.Bottom, top + H);
            else if (e.YBezug == kBezugGesamt) top = C.Top, bottom = C.Bottom;
        }
        firstMember = false;
        CanvasRect box{left, top, right, bottom};
        const CanvasRect placed = box;
        lastAdvanced = advanced;
        // No room for this member. Leaving the loop with lastOutput false lets the code below take
        // it back if it was newly begun.
        if (!html_ && !ClipBox(e, M, box, sx, sy)) {
            lastOutput = false;
            break;
        }
        // A new member starts with fresh daughters; a continued one must keep their state or it
        // would print from its beginning again.
        if (advanced)
            for (int j = call.element + 1; j <= layout_.Count; ++j)
                if (const tvformatelement2* d = layout_.element(j); d && d->Mutter == call.element)
                    ResetElementRunState(layout_, j);
        PrepareTextEvaluation(run_, std::string());
        // Any field beginning with "{T" switches statistics on before the records are collected.
        if (key.find("{T") != std::string::npos)
            run_.switches.statistics = true;
        records.item(1) = member;
        CollectLoopRecords(run_, key, records);
        if (html_) {
            // In the text forms a member is its daughters' text between two fragments.
            HtmlElementText(*html_, layout_, call.element, 2);
            lastOutput = renderDaughters(call.element, M, C, call, true, records);
            HtmlElementText(*html_, layout_, call.element, 3);
            if (!lastOutput)
                break;
            anyOutput = true;
            if (e.XBezug != kBezugVorgaenger && e.YBezug != kBezugVorgaenger)
                stop = true;
            continue;
        }
        std::vector<std::int16_t> saved;
        int passes = 1;
        if (call.draw && NeedsBackgroundPass(call.element, records)) {
            try {
                // Saved after the daughters' reset, so both passes start from the same state.
                SaveElementPositions(layout_, saved);
                passes = 2;
            } catch (const std::bad_alloc&) {
                passes = 1;
            }
        }
        bool output = false;
        CanvasRect dc = placed;
        CanvasRect shrunk = box;
        for (int pass = 1; pass <= passes; ++pass) {
            const bool draw = passes == 2 ? pass == 2 : call.draw;
            if (pass == 2) {
                RestoreElementPositions(layout_, saved);
                if (!output)
                    break;
                FillElementBackground(call.element, shrunk, &records);
            }
            // Each pass starts with its own cursor; without this the drawing pass would begin
            // where the measuring pass ended.
            dc = placed;
            output = renderDaughters(call.element, box, dc, call, draw, records);
            shrunk = box;
            if (output)
                ShrinkToContent(e, shrunk, dc.Top, dc.Left, sx, sy);
        }
        lastOutput = output;
        if (output) {
            anyOutput = true;
            if (call.draw)
                DrawElementBorders(call.element, shrunk, 15);
            AdvanceCursor(e, C, shrunk, sx, sy);
            // The next member stands level with this one's actual top unless it wraps.
            if (e.XBezug == kBezugVorgaenger && e.YBezug == kBezugVorgaenger) {
                top = shrunk.Top;
                bottom = std::min(C.Bottom, top + H);
            }
        } else {
            break;
        }
        // If neither reference is to the predecessor, the next member would land on the same spot,
        // so only one is printed per call.
        if (e.XBezug != kBezugVorgaenger && e.YBezug != kBezugVorgaenger)
            stop = true;
    }
    // Applies only to a member begun in this round: if 5 was begun and failed, 4 is stored and the
    // next sheet starts with 5 again. A member continued from an earlier sheet keeps its place and
    // its daughters' state.
    if (lastAdvanced && !lastOutput) {
        // The member did not fit: it starts afresh on the next sheet.
        --v;
        --member.Second;
        for (int j = call.element + 1; j <= layout_.Count; ++j)
            if (const tvformatelement2* d = layout_.element(j); d && d->Mutter == call.element)
                ResetElementRunState(layout_, j);
    }
    // No member left that the filter and the levels admit: done now, rather than on a blank
    // sheet of its own.
    bool further = false;
    // Looks ahead for another admitted member; `working` can be reused because the daughters are
    // done with it. The day data and empty grids are not asked here.
    for (int w = std::max(v, 0) + 1; w <= count && !further; ++w) {
        ClearSet(working);
        IncludeSetMember(static_cast<std::size_t>(w), working);
        member.Value = w;
        further = IsSetMember(static_cast<std::size_t>(w), e.Filter) && MatchesLoopLevels(run_, member, w, e.Sort);
    }
    const bool idle = (v >= count || !further) && !daughterInProgress(call.element);
    // Moving past members counts as progress even if nothing was printed for them.
    const bool result = anyOutput || v != old;
    if (idle) {
        e.Zustand = -1;
        e.Zaehler = 0;
    } else if (e.W_art & kWartWiederholtFallsZuKlein) {
        e.Zustand = static_cast<std::int16_t>(v);
        // The low 16 bits survive the cast, and the start of the method reads them back without
        // sign.
        e.Zaehler = static_cast<std::int16_t>(member.Second);
    } else {
        e.Zustand = -1;
        e.Zaehler = 0;
    }
    return done(result);
}

// Sets the font, fits the text into the box and draws it if asked. The measuring pass calls it
// too, so the result must not depend on `draw`. False comes only when the text is too large,
// cannot be shrunk and must be shown in full.
bool PageRenderer::DrawElementText(int index, const CanvasRect& box, const std::string& text, const TLoopRecord& record,
                                   double scaleY, bool draw)
{
    const tvformatelement2& e = *layout_.element(index);
    CanvasFont font;
    font.Name = e.FontName.str();
    font.Style = e.FontStyle;
    font.Color = e.FontColor;
    if (e.W_art & kWartSchriftfarbeFachfarbe) {
        const std::uint32_t c = RecordSubjectColor(run_.plan, SingleRecord(record));
        if (c != kNoColor)
            font.Color = c;
    }
    const double base = scaleY * fontScale * e.FontSize;
    font.Size = static_cast<int>(std::lround(base));
    // The low 24 bits of `highlight` are a colour, and higher bits choose its use for marked
    // records: 0x4000000 bold, 0x8000000 font colour, 0x2000000 background.
    if (record.Mark == 1) {
        if (highlight & 0x4000000)
            font.Style |= kFontBold;
        if (highlight & 0x8000000)
            font.Color = highlight & 0xFFFFFF;
    }
    canvas_.SetFont(font);
    const int bw = box.width(), bh = box.height();
    // A box of no extent shows nothing of its text: counted for the message after the output.
    if (draw && !text.empty() && (bw <= 0 || bh <= 0)) {
        // Counted only while drawing, so the measuring pass adds nothing. Returning true lets the
        // output go on, and the first such element is named in the final message.
        if (textsWithoutRoom++ == 0)
            firstTextWithoutRoom = index;
        return true;
    }
    CanvasSize size = canvas_.TextExtent(text);
    if (size.Width > bw || size.Height > bh) {
        if ((e.W_art & kWartTextgroesseVerringern) && size.Width > 0 && size.Height > 0) {
            // Takes the smaller of the two ratios, compared by cross-multiplying. Box 300 x 40 and
            // text 400 x 50: 40 * 400 = 16000 is not below 300 * 50 = 15000, so the width decides
            // with 0.75.
            const double factor = static_cast<double>(bh) * size.Width < static_cast<double>(bw) * size.Height
                                      ? static_cast<double>(bh) / size.Height
                                      : static_cast<double>(bw) / size.Width;
            // Cut off rather than rounded, so that the text does not come out larger than the
            // factor allows: a base of 10 with 0.75 gives 7.
            font.Size = static_cast<int>(base * factor);
            canvas_.SetFont(font);
            size = canvas_.TextExtent(text);
        } else if (e.W_art & kWartNurFallsVollstaendig) {
            return false;
        }
    }
    int x = box.Left, y = box.Top;
    // The same bits that align a page in renderSeite, here for the text in its box. A text 40 high
    // in a box from 100 to 200 is centred at y = 130.
    if ((e.PosBezug & 12) == 4)
        y = box.Bottom - size.Height;
    else if ((e.PosBezug & 12) == 8)
        y = (box.Top + box.Bottom - size.Height) / 2;
    if ((e.PosBezug & 3) == 1)
        x = box.Right - size.Width;
    else if ((e.PosBezug & 3) == 2)
        x = (box.Right + box.Left - size.Width) / 2;
    if (draw && !text.empty())
        canvas_.DrawText(x, y, text, box);
    return true;
}

// Draws a bold note at the upper right of the box. Unlike DrawElementText it shrinks by height
// only, never below size 1, and has no case in which it refuses the text.
void PageRenderer::DrawNoteText(int index, const CanvasRect& box, const std::string& text, double scaleY)
{
    const tvformatelement2& e = *layout_.element(index);
    CanvasFont font;
    font.Name = e.FontName.str();
    font.Style = kFontBold;
    font.Color = e.FontColor;
    const double base = scaleY * fontScale * e.FontSize;
    font.Size = std::max(1, static_cast<int>(std::lround(base)));
    canvas_.SetFont(font);
    CanvasSize size = canvas_.TextExtent(text);
    if (size.Height > box.height() && size.Height > 0) {
        font.Size = std::max(1, static_cast<int>(base * box.height() / size.Height));
        canvas_.SetFont(font);
        size = canvas_.TextExtent(text);
    }
    // A text wider than the box starts at the left edge, so its beginning stays visible and its
    // end is what runs over.
    canvas_.DrawText(std::max(box.Left, box.Right - size.Width), box.Top, text, box);
}

// The mask picks the sides: 1 left, 2 bottom, 4 right, 8 top. Lines of width 0 are not drawn.
void PageRenderer::DrawElementBorders(int index, const CanvasRect& b, int mask)
{
    const tvformatelement2& e = *layout_.element(index);
    const auto line = [&](const Rahmenlinie& border, int x1, int y1, int x2, int y2) {
        if (border.Width > 0)
            canvas_.DrawLine(x1, y1, x2, y2, border.Width, border.Color, PenStyle::Solid);
    };
    if (mask & 1) line(e.Links, b.Left, b.Top, b.Left, b.Bottom);
    if (mask & 2) line(e.Unten, b.Left, b.Bottom, b.Right, b.Bottom);
    if (mask & 4) line(e.Rechts, b.Right, b.Bottom, b.Right, b.Top);
    if (mask & 8) line(e.Oben, b.Right, b.Top, b.Left, b.Top);
}

// True when the element has a background of its own or a marked record is to be highlighted by
// one. Callers then measure first, since the fill must lie under the text and fit its final box.
bool PageRenderer::NeedsBackgroundPass(int index, const TLoopRecordList& records) const
{
    const tvformatelement2& e = *layout_.element(index);
    if (e.BackStyle != kBackNone)
        return true;
    if (highlight & 0x2000000)
        for (int i = 1; i <= records.Count; ++i)
            if (records.item(i).Mark == 1)
                return true;
    return false;
}

void PageRenderer::FillElementBackground(int index, const CanvasRect& box, const TLoopRecordList* records)
{
    const tvformatelement2& e = *layout_.element(index);
    // Highlighting a marked record takes precedence over the element's own background, even if the
    // element has none.
    if (records && records->Count >= 1 && records->item(1).Mark == 1 && (highlight & 0x2000000)) {
        canvas_.FillRect(box, highlight & 0xFFFFFF, BrushStyle::Solid);
        return;
    }
    if (e.BackStyle == kBackNone)
        return;
    std::uint32_t colour = e.BackColor;
    const TLoopRecordList none(1);
    const TLoopRecordList& list = records ? *records : none;
    // These three values of BackColor are not colours but stand for the colour of the record's
    // subject, class or teacher. Without records they give kNoColor and nothing is filled.
    if (colour == kBackColorSubject) colour = RecordSubjectColor(run_.plan, list);
    else if (colour == kBackColorClass) colour = RecordClassColor(run_.plan, list);
    else if (colour == kBackColorTeacher) colour = RecordTeacherColor(run_.plan, list);
    if (colour != kNoColor)
        canvas_.FillRect(box, colour, BrushStyleFromByte(e.BackStyle));
}

// Has to run before every output: elements still at -1 from an earlier one would count as finished
// and print nothing. The loop starts at 0 so that the root's sheet count is reset too.
void PrepareLayoutForOutput(tdruckformat2& layout, bool raiseMaxima)
{
    // A box of negative extent never takes its content, and its sheets would never end.
    RaiseNegativeElementSizes(layout);
    for (int i = 0; i <= layout.Count; ++i)
        if (tvformatelement2* e = layout.element(i)) {
            e->Zustand = 0;
            e->Zaehler = 0;
            if (raiseMaxima) {
                e->XSizeMax = std::max(e->XSizeMax, e->XSizeMin);
                e->YSizeMax = std::max(e->YSizeMax, e->YSizeMin);
            }
        }
}

namespace {

// Passes every call on and keeps a fingerprint of what the current sheet draws, so that a
// sheet that only repeats the one before is noticed.
class SheetFingerprintCanvas final : public PrintCanvas {
public:
    explicit SheetFingerprintCanvas(PrintCanvas& inner) : m_inner(inner) {}
    void SetMapping(const OutputMappingRecord& mapping) override { m_inner.SetMapping(mapping); }
    // A font enters the fingerprint but not the drawn count, since measuring passes set fonts
    // without putting anything on the sheet.
    void SetFont(const CanvasFont& font) override
    {
        add(font.Size, font.Style, static_cast<std::int32_t>(font.Color), 1);
        m_hash = mix(m_hash, std::hash<std::string>{}(font.Name));
        m_inner.SetFont(font);
    }
    // Measuring leaves no trace on the sheet, so it touches neither fingerprint nor count.
    CanvasSize TextExtent(const std::string& text) override { return m_inner.TextExtent(text); }
    void DrawText(std::int32_t x, std::int32_t y, const std::string& text, const CanvasRect& clip) override
    {
        add(x, y, clip.Left, clip.Top, clip.Right, clip.Bottom);
        m_hash = mix(m_hash, std::hash<std::string>{}(text));
        ++m_drawn;
        m_inner.DrawText(x, y, text, clip);
    }
    void FillRect(const CanvasRect& rect, std::uint32_t color, BrushStyle style) override
    {
        add(rect.Left, rect.Top, rect.Right, rect.Bottom, static_cast<std::int32_t>(color), static_cast<int>(style));
        ++m_drawn;
        m_inner.FillRect(rect, color, style);
    }
    void DrawLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t width,
                  std::uint32_t color, PenStyle style) override
    {
        add(x1, y1, x2, y2, width, static_cast<std::int32_t>(color) ^ static_cast<int>(style));
        ++m_drawn;
        m_inner.DrawLine(x1, y1, x2, y2, width, color, style);
    }
    bool NewPage() override { return m_inner.NewPage(); }

    // Must be called at the start of each sheet; NewPage does not do it, and the first sheet has
    // no NewPage.
    void startSheet()
    {
        m_hash = 0x9E3779B97F4A7C15ull;
        m_drawn = 0;
    }
    std::size_t fingerprint() const { return m_hash; }
    int drawn() const { return m_drawn; }

private:
    // Depends on the order of the values, so the same items drawn in a different sequence also
    // give a different fingerprint.
    static std::size_t mix(std::size_t h, std::size_t v) { return (h ^ v) * 0x100000001B3ull + (h >> 29); }
    // The fold runs from left to right. Widening through int64 gives negative coordinates one
    // fixed representation.
    template <class... T>
    void add(T... values)
    {
        ((m_hash = mix(m_hash, static_cast<std::size_t>(static_cast<std::int64_t>(values)))), ...);
    }
    PrintCanvas& m_inner;
    std::size_t m_hash = 0;
    int m_drawn = 0;
};

std::string NoRoomMessage(const tdruckformat2& layout, const ElementWithoutRoom& cramped)
{
    // The literal is split because the 'f' of the next syllable is a hex digit and would otherwise
    // be read as part of the \xFC escape.
    return ElementWithoutRoomText(layout, cramped) + " Die Ausgabe wurde nicht begonnen. "
                                                     "Das Druckformat im Druckformateditor pr\xFC" "fen.";
}

} // namespace

std::string ElementWithoutRoomText(const tdruckformat2& layout, const ElementWithoutRoom& cramped)
{
    return "Das Element " + QuotedElementName(layout, cramped.index) + " des Druckformats ist 0 cm "
           + (cramped.vertical ? "hoch" : "breit") + " und l\xE4sst seinem Inhalt keinen Platz.";
}

// Returns the message, or an empty text when all is well or there is no root. It is more than a
// check: it resets the run state and fits the sizes, and OutputLayoutSheets relies on that.
std::string CheckLayoutRoomForOutput(const tdaten2& plan, tdruckformat2& layout)
{
    if (!layout.element(0))
        return {};
    PrepareLayoutForOutput(layout, true);
    // A box without room would print nothing of what it holds, or the same sheet without end.
    FitLayoutSizes(plan, layout);
    const ElementWithoutRoom cramped = FindElementWithoutRoom(layout);
    return cramped.index > 0 ? NoRoomMessage(layout, cramped) : std::string();
}

// Prints sheets until the layout is finished, the run is aborted, the output cannot get any
// further or maxSheets is reached. In that last case neither `finished`, `aborted` nor a message
// for the stop is set.
SheetOutputResult OutputLayoutSheets(PrintRun& run, PrintCanvas& target, tdruckformat2& layout, int maxSheets,
                                     const std::function<void(int)>& beforeSheet)
{
    SheetOutputResult result;
    if (!layout.element(0))
        return result;
    result.message = CheckLayoutRoomForOutput(run.plan, layout);
    if (!result.message.empty())
        return result;
    // Grid measurements left from an earlier output would not fit this layout.
    run.grid = GridMeasure{};
    run.abort = false;
    SheetFingerprintCanvas canvas(target);
    PageRenderer renderer(run, canvas, layout);
    renderer.pageOffsetX = printingServices().PageMetrics.OffsetX;
    renderer.pageOffsetY = printingServices().PageMetrics.OffsetY;
    std::size_t previous = 0;
    while (result.sheets < maxSheets) {
        // The target is already on its first page, so a new one is asked for only from the second
        // sheet on.
        if (result.sheets > 0 && !canvas.NewPage()) {
            result.aborted = true;
            break;
        }
        ++result.sheets;
        if (beforeSheet) {
            // The callback can stop the output through run.abort; the sheet it was called for is
            // already counted by then.
            beforeSheet(result.sheets);
            if (run.abort) {
                result.aborted = true;
                break;
            }
        }
        canvas.startSheet();
        bool finished = false;
        renderer.RenderFormatPage(finished);
        // Asked before `finished`, which RenderFormatPage also sets for an oversized grid; the
        // other order would report success.
        if (renderer.oversizedGrid) {
            result.message = kGridTooLargeMessage;
            break;
        }
        if (run.abort) {
            result.aborted = true;
            break;
        }
        if (finished) {
            result.finished = true;
            break;
        }
        // Nothing drawn, or the sheet before once more: the next sheets would be the same.
        if (canvas.drawn() == 0 || (result.sheets > 1 && canvas.fingerprint() == previous)) {
            result.message = kRepeatedSheetMessage;
            break;
        }
        // Kept for the comparison with the next sheet, which only takes place from the second
        // sheet on.
        previous = canvas.fingerprint();
    }
    // Added only when nothing more serious was reported, because the result holds a single
    // message. The wording follows the count: one missing entry or several.
    if (result.message.empty() && renderer.textsWithoutRoom > 0)
        result.message = "Das Element " + QuotedElementName(layout, renderer.firstTextWithoutRoom)
                         + " des Druckformats ist zu klein f\xFCr seinen Text; " + std::to_string(renderer.textsWithoutRoom)
                         + (renderer.textsWithoutRoom == 1 ? " Eintrag fehlt" : " Eintr\xE4ge fehlen")
                         + " in der Ausgabe. Das Druckformat im Druckformateditor pr\xFC" "fen.";
    return result;
}

} // namespace korva
