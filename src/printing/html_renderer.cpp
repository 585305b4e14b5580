// The walk of the page renderer that writes text instead of drawing: the layout as one HTML
// page or as semicolon-separated text. Loops, records and continuation are those of the
// sheets; placement, sizes and borders do not apply.

#include "printing/grid_measuring.h"
#include "printing/html_output.h"
#include "printing/layout_fitting.h"
#include "printing/page_renderer.h"
#include "printing/print_layout.h"
#include "printing/text_expansion.h"

#include "plandata/tdaten2.h"

namespace korva {

namespace {

// The masks for restartRepeatingDaughters hold one bit per kind, so a kind must stay below the
// width of unsigned.
constexpr unsigned Bit(std::uint8_t kind) { return 1u << kind; }

} // namespace

bool PageRenderer::RenderFormatToHtml(HtmlOutput& out, bool frame, bool& finished)
{
    // Has to come before the first fragment, because HtmlElementText reads the element sizes to
    // choose widths and head cells.
    FitLayoutSizes(run_.plan, layout_);
    html_ = &out;
    // The hook belongs to run_ and outlasts this walk, so the previous one is put back at the end.
    // Only HTML replaces it; the text form keeps the caller's escaping.
    auto escape = run_.fieldValueEscape;
    if (out.html)
        run_.fieldValueEscape = HtmlFieldValueEscape;
    // Without the frame the existing text is kept and added to, so several layouts can share one
    // output.
    if (frame) {
        out.text.clear();
        HtmlElementText(out, layout_, 0, 0);
    }
    tvformatelement2& root = *layout_.element(0);
    finished = true;
    run_.levelCount = 0;
    if (root.Sort != '-')
        run_.push(root.Sort, false, &root.Filter);
    ++root.Zustand;
    // The top elements receive a single member record made from the root's Zaehler. The step
    // through 16 bits prevents sign extension: -1 arrives as 65535, not as 0xFFFFFFFF.
    TLoopRecordList records(1);
    records.Count = 1;
    records.item(1).Second = static_cast<std::uint32_t>(static_cast<std::uint16_t>(root.Zaehler));
    records.item(1).Kind = kRecordMember;
    run_.abort = false;
    CanvasRect nowhere;
    CanvasRect cursor;
    for (int i = 1; i <= layout_.Count; ++i) {
        tvformatelement2* e = layout_.element(i);
        if (!e || e->Mutter != 0)
            continue;
        // State -1 means done; an element that repeats with its mother starts again at 0. Once a
        // call returns false, finished stays false and the loop below is skipped for the later top
        // elements too.
        if (e->Zustand == -1 && (e->W_art & kWartWiederholtFallsMutter))
            e->Zustand = 0;
        // An element that goes on without writing anything new would go on for ever.
        for (int calls = 0; finished && e->Zustand >= 0 && calls <= kMaxGridPositions; ++calls) {
            const std::size_t before = out.text.size();
            finished = RenderElement(RenderCall{i, nowhere, &cursor, 1.0, 1.0, true, &records});
            if (finished && out.text.size() == before)
                break;
        }
    }
    // The result is taken afresh from the states, because the loop can also end through its call
    // limit or a call without output. One top element not at -1 makes the layout unfinished.
    run_.levelCount = 0;
    finished = true;
    for (int i = 1; i <= layout_.Count; ++i)
        if (const tvformatelement2* e = layout_.element(i); e && e->Mutter == 0 && e->Zustand != -1)
            finished = false;
    if (frame)
        HtmlElementText(out, layout_, 0, 1);
    run_.fieldValueEscape = escape;
    html_ = nullptr;
    return true;
}

bool PageRenderer::htmlSeite(const RenderCall& call)
{
    tvformatelement2& e = *layout_.element(call.element);
    const int grid = FindFirstListOrTable(layout_, call.element);
    if ((e.W_art & kWartUnterdrueckenFallsUnnoetig) && grid >= 0 && IsLayoutElementEmpty(run_, layout_, grid)) {
        e.Zustand = -1;
        return true;
    }
    constexpr unsigned boxes = Bit(kArtSeite) | Bit(kArtSortierung) | Bit(kArtTextfeld) | Bit(kArtFilter);
    bool result = false;
    for (;;) {
        HtmlElementText(*html_, layout_, call.element, 4);
        bool output = !restartRepeatingDaughters(call.element, boxes);
        const bool any = renderDaughters(call.element, call.mother, *call.cursor, call, true, *call.records);
        output = output || any;
        HtmlElementText(*html_, layout_, call.element, 5);
        const bool unfinished = !daughtersFinished(call.element);
        // Without the repeat flag one pass completes the element even if daughters are left over.
        // With it, the state counts up from 0 to 1 and so on, until a pass leaves no daughter
        // unfinished and has output.
        if ((!unfinished && output) || !(e.W_art & kWartWiederholtFallsZuKlein))
            e.Zustand = -1;
        else
            ++e.Zustand;
        result = result || output;
        // Another paragraph follows only if this pass rendered something; otherwise unfinished
        // daughters that write nothing would keep the loop running.
        if (!(unfinished && any && (e.W_art & kWartWiederholtFallsZuKlein) && !run_.abort))
            break;
    }
    if (!(e.W_art & kWartWiederholtFallsZuKlein))
        run_.grid.preparedElement = 0;
    return result;
}

bool PageRenderer::htmlFlat(const RenderCall& call)
{
    tvformatelement2& e = *layout_.element(call.element);
    const TLoopRecordList& records = *call.records;
    switch (e.Art) {
    case kArtTextfeld: {
        // An empty record list still prints the field, using a default record. The daughters
        // follow the text and precede the blank of fragment 18.
        const TLoopRecord record = records.Count >= 1 ? records.item(1) : TLoopRecord{};
        const std::string text = ExpandFieldText(run_, record, kExpandNormal, e.Inhalt);
        HtmlElementText(*html_, layout_, call.element, 17);
        HtmlEncodeText(*html_, text, true, record.Mark == 1);
        restartRepeatingDaughters(call.element, ~0u);
        renderDaughters(call.element, call.mother, *call.cursor, call, true, records);
        HtmlElementText(*html_, layout_, call.element, 18);
        return true;
    }
    case kArtFilter: {
        // A push may be refused, and then there must be no pop, or a level of an outer element
        // would be removed.
        const bool pushed = run_.push(e.Sort, false, &e.Filter);
        restartRepeatingDaughters(call.element, Bit(kArtSeite) | Bit(kArtSortierung) | Bit(kArtTextfeld) | Bit(kArtFilter));
        HtmlElementText(*html_, layout_, call.element, 19);
        const bool any = renderDaughters(call.element, call.mother, *call.cursor, call, true, records);
        HtmlElementText(*html_, layout_, call.element, 20);
        if (pushed)
            run_.pop();
        return any;
    }
    default: // a band: its text fields
        // Text fields already done are skipped, and the first one that returns false ends the
        // band's loop; the band itself still returns true.
        restartRepeatingDaughters(call.element, Bit(kArtTextfeld));
        for (int j = call.element + 1; j <= layout_.Count; ++j) {
            const tvformatelement2* d = layout_.element(j);
            if (!d || d->Mutter != call.element || d->Zustand < 0 || d->Art != kArtTextfeld)
                continue;
            if (!RenderElement(RenderCall{j, call.mother, call.cursor, call.scaleY, call.scaleX, true, &records}))
                break;
        }
        return true;
    }
}

} // namespace korva
