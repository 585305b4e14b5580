// The layout wizard's overview and detail view: the boxes of the page as printed, what lies under
// the mouse, and the edges of a text field dragged.
#include "printing/layout_wizard_logic.h"
#include "printing/layout_wizard_parts.h"

#include "printing/element_tree.h"
#include "printing/print_run.h"
#include "printing/selection_types.h"
#include "printing/text_expansion.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace korva {

using namespace layout_wizard;

namespace {

// The daughters of a header that draw a separator before entry n.
int separatorSum(const tdruckformat2& layout, int header, int n, bool widths, int scale)
{
    // A mother has a lower index than its daughters, so the scan starts just behind the header.
    // Each separator is scaled and cut to whole pixels before it is added: two of 15 tenths at
    // scale 10 give 1 + 1 = 2 pixels, not 3. An n below 1 matches nothing and gives 0.
    int sum = 0;
    for (int i = header + 1; i <= layout.Count; ++i) {
        const tvformatelement2* e = layout.element(i);
        if (e != nullptr && e->Mutter == header && e->Art == kArtZeilenSpaltenfilter && n >= 1
            && IsSetMember(static_cast<std::size_t>(n), e->Filter))
            sum += (widths ? e->XSizeMin : e->YSizeMin) / scale;
    }
    return sum;
}

} // namespace

// --- overview --------------------------------------------------------------------------------

std::vector<WizardPreviewBox> LayoutWizardLogic::layoutPreview(int S) const
{
    // A scale of zero or less would break every division below, so it is raised to 1.
    S = std::max(1, S);
    const tdruckformat2& L = m_layout;
    // One box per element with the root at 0, so an element index is also a box index. Without a
    // root the boxes go back zeroed.
    std::vector<WizardPreviewBox> box(static_cast<std::size_t>(std::max(0, L.Count) + 1));
    if (L.element(0) == nullptr)
        return box;
    const auto B = [&box](int i) -> WizardPreviewBox& { return box[static_cast<std::size_t>(i)]; };
    const tvformatelement2& root = *L.element(0);
    B(0).left = root.XPos / S;
    B(0).top = root.YPos / S;
    B(0).right = B(0).left + root.XSizeMax / S;
    B(0).bottom = B(0).top + root.YSizeMax / S;
    // Nearest earlier sibling that an element placed "after its predecessor" attaches to; row
    // headers, filters and separators are passed over. 0 means there is none, and the caller then
    // starts at the mother's own edge.
    const auto previousPlaced = [&L](int i) {
        const int m = L.element(i)->Mutter;
        for (int j = i - 1; j > m; --j) {
            const tvformatelement2& e = *L.element(j);
            if (e.Mutter == m && e.Art != kArtZeilenkopf && e.Art != kArtFilter && e.Art != kArtZeilenSpaltenfilter)
                return j;
        }
        return 0;
    };
    // Column headers line up behind one another whatever other siblings lie between them, so this
    // search looks for that kind alone.
    const auto previousColumnHeader = [&L](int i) {
        const int m = L.element(i)->Mutter;
        for (int j = i - 1; j > m; --j)
            if (L.element(j)->Mutter == m && L.element(j)->Art == kArtSpaltenkopf)
                return j;
        return 0;
    };
    // Index order matters: a box is computed from its mother's and its earlier siblings' boxes,
    // which must be finished by then. The one write ahead is a grid storing `repeats` in its
    // header's box, so the header's own pass must leave that field alone.
    for (int i = 1; i <= L.Count; ++i) {
        const tvformatelement2& e = *L.element(i);
        WizardPreviewBox& b = B(i);
        const int m = GetEffectiveMother(L, i);
        // The clamp keeps the mother among the boxes already computed, even if the layout names a
        // later element or a negative one.
        const WizardPreviewBox& M = B(std::clamp(m, 0, i - 1));
        const tvformatelement2& me = *L.element(std::clamp(m, 0, i - 1));
        // left
        if (e.Art == kArtSpaltenkopf) {
            const int prev = previousColumnHeader(i);
            // The first column starts where the grid's head field ends, each later one at the
            // right edge of the column before it, with XPos as an extra gap.
            b.left = e.XPos / S + (prev > 0 ? B(prev).right : M.splitX);
            // Width of the separators in front of entry 1; table cells copy it further down to
            // leave the same room.
            b.splitX = me.Art == kArtTabelle ? separatorSum(L, i, 1, true, S) : 0;
        } else if (e.Art == kArtTabellenfeld) {
            if (me.Art == kArtTabelle) {
                b.left = e.XPos / S + M.splitX;
                const int first = FindChildElement(L, m, m, kArtSpaltenkopf);
                // Only a header stored before the cell has had its separator offset computed.
                b.splitX = first > 0 && first < i ? B(first).splitX : 0;
            } else {
                b.left = e.XPos / S + M.left;
            }
        } else {
            switch (e.XBezug) {
            case kBezugVorgaenger: {
                const int prev = previousPlaced(i);
                b.left = (prev > 0 ? B(prev).right : M.left) + e.XPos / S;
                break;
            }
            case kBezugGesamt: b.left = M.left; break;
            // XPos is the distance from the mother's right edge back to this element's left edge,
            // not to its right one: with the mother ending at 190, XPos 500 and scale 10, the left
            // edge is 190 - 50 = 140.
            case kBezugVonEnde: b.left = M.right - e.XPos / S; break;
            default: b.left = M.left + e.XPos / S; break;
            }
        }
        // top
        if (e.Art == kArtZeilenkopf) {
            // Rows begin below the grid's head row, which ends at the grid's splitY.
            b.top = e.YPos / S + M.splitY;
            b.splitY = separatorSum(L, i, 1, false, S);
            b.splitX = M.splitX;
        } else if (e.Art == kArtTabellenfeld) {
            b.top = e.YPos / S + M.splitY;
            // A list's cell hangs under a column header while the row header hangs under the grid,
            // so the search has to start one level higher.
            int grid = m;
            if (me.Art == kArtSpaltenkopf)
                grid = me.Mutter;
            const int firstRow = FindChildElement(L, grid, grid, kArtZeilenkopf);
            b.splitY = firstRow > 0 && firstRow < i ? B(firstRow).splitY : 0;
        } else {
            switch (e.YBezug) {
            case kBezugVorgaenger: {
                const int prev = previousPlaced(i);
                b.top = (prev > 0 ? B(prev).bottom : M.top) + e.YPos / S;
                break;
            }
            case kBezugGesamt: b.top = M.top; break;
            case kBezugVonEnde: b.top = M.bottom - e.YPos / S; break;
            default: b.top = M.top + e.YPos / S; break;
            }
        }
        // right and bottom
        switch (e.Art) {
        case kArtTabelle:
        case kArtListe: {
            // The grid's own size covers just the head field in its corner. The right and bottom
            // edges then grow by the columns and rows that fit into the mother.
            b.right = b.splitX = b.left + e.XSizeMax / S;
            if (e.Art == kArtTabelle) {
                const int H = FindChildElement(L, i, i, kArtSpaltenkopf);
                if (H > 0) {
                    const int n = SelectionTypeCount(m_plan, L.element(H)->Sort);
                    int edge = b.splitX, placed = 0;
                    while (placed < n) {
                        // Separators can differ from entry to entry, so the step is computed anew
                        // each time. With the head field ending at 30, columns of 25 without
                        // separators and the mother ending at 190, six fit and end at 180; a
                        // seventh would reach 205. A column ending exactly on the mother's edge
                        // still counts.
                        const int next = edge + separatorSum(L, H, placed + 1, true, S)
                                         + (L.element(H)->XPos + L.element(H)->XSizeMax) / S;
                        if (next > M.right)
                            break;
                        edge = next;
                        ++placed;
                    }
                    b.right = edge;
                    B(H).repeats = placed;
                }
            } else {
                int right = b.right;
                // A list shows each column once at its own width. The first one that does not fit
                // ends the row, even if a narrower one follows.
                for (int h : CollectColumnHeaders(L, i)) {
                    if (right + L.element(h)->XSizeMax / S > M.right)
                        break;
                    right += L.element(h)->XSizeMax / S;
                }
                b.right = right;
            }
            b.bottom = b.splitY = b.top + e.YSizeMax / S;
            const int R = FindChildElement(L, i, i, kArtZeilenkopf);
            if (R > 0) {
                const int n = SelectionTypeCount(m_plan, L.element(R)->Sort);
                int edge = b.splitY, placed = 0;
                while (placed < n) {
                    const int next = edge + separatorSum(L, R, placed + 1, false, S)
                                     + (L.element(R)->YPos + L.element(R)->YSizeMax) / S;
                    // A row that would end exactly on the mother's bottom edge is not counted:
                    // from 20 with rows of 15 and a bottom at 65, two rows fit and the grid ends
                    // at 50.
                    if (next >= M.bottom)
                        break;
                    edge = next;
                    ++placed;
                }
                b.bottom = edge;
                B(R).repeats = placed;
            }
            break;
        }
        case kArtZeilenkopf:
            // The grid is the mother and already has its final right edge, so the row header spans
            // the columns that fit.
            b.right = M.right;
            b.splitX = M.splitX;
            b.bottom = b.top + e.YSizeMax / S;
            break;
        case kArtSpaltenkopf:
            b.bottom = M.bottom;
            // Handed on from the grid so that a list's cell, whose mother is this column header,
            // finds the end of the head row there.
            b.splitY = M.splitY;
            b.right = b.left + e.XSizeMax / S;
            break;
        case kArtFilter:
            // A filter has no place of its own: the mother's box replaces the position worked out
            // above.
            b.left = M.left;
            b.right = M.right;
            b.top = M.top;
            b.bottom = M.bottom;
            break;
        case kArtZeilenSpaltenfilter:
            b.left = M.left;
            b.top = M.top;
            // Under a column header the separator is an upright strip as wide as its smallest
            // size, under a row header a flat one as high as that; in the other direction it fills
            // the mother.
            b.right = me.Art == kArtSpaltenkopf ? b.left + e.XSizeMin / S : M.right;
            b.bottom = me.Art == kArtZeilenkopf ? b.top + e.YSizeMin / S : M.bottom;
            break;
        default:
            b.right = b.left + e.XSizeMax / S;
            b.bottom = b.top + e.YSizeMax / S;
            break;
        }
    }
    return box;
}

std::pair<std::string, int> LayoutWizardLogic::overviewHit(const std::vector<WizardPreviewBox>& boxes, int x, int y) const
{
    if (boxes.empty())
        return {};
    // An index outside the boxes yields an empty box, and no point lies inside one because the
    // comparisons are strict.
    const auto B = [&boxes](int i) { return i >= 0 && static_cast<std::size_t>(i) < boxes.size() ? boxes[static_cast<std::size_t>(i)] : WizardPreviewBox{}; };
    const WizardPreviewBox root = B(0);
    // The order of the four tests decides the corners: a point above and left of the page counts
    // as top margin.
    if (y < root.top)
        return {"Oberer Seitenrand", 0};
    if (x < root.left)
        return {"Linker Seitenrand", 0};
    if (y > root.bottom)
        return {"Unterer Seitenrand", 0};
    if (x > root.right)
        return {"Rechter Seitenrand", 0};
    if (!hasSkeleton() || m_roles.grid == 0)
        return {};
    const auto inside = [](const WizardPreviewBox& b, int px, int py) { return b.left < px && px < b.right && b.top < py && py < b.bottom; };
    if (inside(B(m_roles.head), x, y))
        return {"Kopfbereich", m_roles.head};
    if (inside(B(m_roles.tail), x, y))
        return {"Fu\xDF" "bereich", m_roles.tail};
    const WizardPreviewBox g = B(m_roles.grid);
    const bool list = m_kind == WizardKind::List;
    // The head row of the grid: its corner field first, then the column headers. A point on a
    // dividing line belongs to neither side.
    if (g.top < y && y < g.splitY) {
        if (g.left < x && x < g.splitX)
            return {"Tabellenkopf", m_roles.grid};
        if (list) {
            for (std::size_t k = 0; k < m_roles.listColumns.size(); ++k) {
                const WizardPreviewBox c = B(m_roles.listColumns[k]);
                if (c.left < x && x < c.right)
                    return {std::to_string(k + 1) + ". Spaltenkopf", m_roles.listColumns[k]};
            }
        } else if (g.splitX < x && x < g.right) {
            return {"Spaltenkopf", m_roles.columnHeader};
        }
        return {};
    }
    const WizardPreviewBox r = B(m_roles.rowHeader);
    // The row header's box covers the first row only, so the lower limit comes from the grid; that
    // way the repeated rows are hit too and answer with the same elements.
    if (y < g.bottom && y > r.top) {
        if (r.left < x && x < r.splitX)
            return {"Zeilenkopf", m_roles.rowHeader};
        if (list) {
            for (std::size_t k = 0; k < m_roles.listColumns.size(); ++k) {
                const WizardPreviewBox c = B(m_roles.listColumns[k]);
                if (c.left < x && x < c.right)
                    return {std::to_string(k + 1) + ". Tabellenfeld", firstCell(m_roles.listColumns[k])};
            }
        } else if (r.splitX < x && x < r.right) {
            return {"Tabellenfeld", firstCell(m_roles.grid)};
        }
    }
    return {};
}

// --- detail view -----------------------------------------------------------------------------

std::string LayoutWizardLogic::sampleText(int field) const
{
    // Every loop above the field stands on its first member.
    const tvformatelement2* e = m_layout.element(field);
    if (field <= 0 || e == nullptr)
        return {};
    PrintRun run{m_plan};
    SetRunClockNow(run);
    std::vector<int> chain;
    // Climbs from the field to the root and puts each mother in front, so loops are later opened
    // from the outside in. The size limit ends the climb if the mothers form a circle.
    for (int i = field; i > 0 && static_cast<int>(chain.size()) <= m_layout.Count; i = m_layout.element(i)->Mutter)
        chain.insert(chain.begin(), i);
    chain.insert(chain.begin(), 0);
    // The run is given plain pointers to these sets, so they must outlive the loop until the text
    // is expanded; separate allocations keep their addresses fixed while the vector grows.
    std::vector<std::unique_ptr<TAuswahlMenge>> members;
    TLoopRecord record;
    for (int i : chain) {
        const char letter = m_layout.element(i)->Sort;
        // Elements without a loop letter, or whose letter has no members in this plan, add no
        // loop.
        if (letter == '-' || letter == 0 || letter == kNoLoopLetter || SelectionTypeCount(m_plan, letter) == 0)
            continue;
        members.push_back(std::make_unique<TAuswahlMenge>());
        IncludeSetMember(1, *members.back());
        if (!run.push(letter, true, members.back().get()))
            break;
        // Overwritten on each round, so in the end it describes the innermost loop that was
        // opened.
        record = TLoopRecord{};
        record.Value = 1;
        record.Second = 1;
        record.Kind = kRecordMember;
        record.Letter = letter;
    }
    SetLoopSourceSwitches(run);
    return ExpandFieldText(run, record, kExpandNormal, e->Inhalt);
}

std::pair<int, int> LayoutWizardLogic::detailHit(const std::vector<int>& fields, int current, double s, int x, int y) const
{
    if (fields.empty() || s <= 0)
        return {0, 0};
    const std::size_t n = fields.size();
    std::size_t start = 0;
    // A current field that is not in the list leaves the start at the first one.
    for (std::size_t k = 0; k < n; ++k)
        if (fields[k] == current)
            start = k;
    struct Px {
        int l, r, t, b;
    };
    // The far edge is rounded from position plus size, not from a rounded size, so adjoining
    // fields share a pixel: at scale 10 a field from 25 to 75 ends at 8, where one starting at 75
    // begins.
    const auto bounds = [&](int f) {
        const tvformatelement2& e = *m_layout.element(f);
        return Px{static_cast<int>(std::lround(e.XPos / s)), static_cast<int>(std::lround((e.XPos + e.XSizeMax) / s)),
                  static_cast<int>(std::lround(e.YPos / s)), static_cast<int>(std::lround((e.YPos + e.YSizeMax) / s))};
    };
    // Edges go before insides, and the current field's before the others', so an edge shared by
    // two fields goes to the current one. One pixel of tolerance applies either way; near a corner
    // left and right win over top and bottom.
    for (std::size_t k = 0; k < n; ++k) {
        const int f = fields[(start + k) % n];
        const Px p = bounds(f);
        if (std::abs(x - p.l) <= 1 && p.t < y && y < p.b)
            return {f, kGrabLeft};
        if (std::abs(x - p.r) <= 1 && p.t < y && y < p.b)
            return {f, kGrabRight};
        if (std::abs(y - p.t) <= 1 && p.l < x && x < p.r)
            return {f, kGrabTop};
        if (std::abs(y - p.b) <= 1 && p.l < x && x < p.r)
            return {f, kGrabBottom};
    }
    // The current field is tried last, so repeated clicks reach the fields below it.
    for (std::size_t k = 1; k <= n; ++k) {
        const int f = fields[(start + k) % n];
        const Px p = bounds(f);
        if (p.l < x && x < p.r && p.t < y && y < p.b)
            return {f, kGrabInside};
    }
    return {0, 0};
}

void LayoutWizardLogic::dragEdge(int field, int mode, double s, int x, int y, int width, int height)
{
    tvformatelement2* e = m_layout.element(field);
    if (field <= 0 || e == nullptr)
        return;
    const auto r = [s](int v) { return static_cast<int>(std::lround(s * v)); };
    if (mode == kGrabLeft && x >= 0 && x < width) {
        const int newX = r(x);
        // The size must be computed before XPos changes, since the right edge is the old position
        // plus the old size. From 100 with width 300, dragging to 150 gives width 250 and the edge
        // stays at 400. Dragged past that edge, the width becomes 0.
        e->XSizeMax = e->XSizeMin = s16(std::max(0, e->XSizeMax + e->XPos - newX));
        e->XPos = s16(newX);
    } else if (mode == kGrabRight && x > 0 && x <= width) {
        // A right edge dragged over the left one leaves no width rather than a negative one.
        e->XSizeMax = e->XSizeMin = s16(std::max(0, r(x) - e->XPos));
    } else if (mode == kGrabTop && y >= 0 && y < height) {
        const int newY = r(y);
        // As with the left edge: the bottom edge stays put, so the height comes first and the
        // position after it.
        e->YSizeMax = e->YSizeMin = s16(std::max(0, e->YSizeMax + e->YPos - newY));
        e->YPos = s16(newY);
    } else if (mode == kGrabBottom && y > 0 && y <= height) {
        e->YSizeMax = e->YSizeMin = s16(std::max(0, r(y) - e->YPos));
    } else {
        // A point outside the view, or a grab of the inside, changes nothing and leaves the layout
        // unmodified.
        return;
    }
    m_modified = true;
}

} // namespace korva
