/*
 * Edits a layout kept as one flat list, whose tree is given by Mutter, the index of each element's
 * mother, and works out sizes and diagram boxes on it. Inserting, deleting and moving shift
 * positions and correct the Mutter indices with them; searches and recursions rely on mothers
 * standing before their daughters. The size rules run through the same code for either axis, with
 * fit and constrain calling each other down the tree. The diagram part sizes daughters before
 * their mother's box and writes only the Bild fields. Indices held by a caller can be out of date
 * after an insertion, deletion or move.
 */
#include "printing/element_tree.h"

#include "printing/printing_services.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace korva {

namespace {

// The room reported for elements that ignore limits.
constexpr int kUnbounded = 10000;

// Saturates instead of wrapping: 40000 becomes 32767. Positions and sizes are stored in 16 bits,
// while the sums here are formed in wider types.
std::int16_t clamp16(long long value)
{
    return static_cast<std::int16_t>(std::clamp<long long>(value, -32768, 32767));
}

// Halves go to the even neighbour.
int roundEven(double value) { return static_cast<int>(std::nearbyint(std::clamp(value, -1e9, 1e9))); }

bool ignoresLimits(const tvformatelement2& e) { return (e.W_art & kWartBegrenzungMissachten) != 0; }

// Kinds that are laid out in their mother's box: pages, sortings, lists, tables, texts, filters.
bool isBoxKind(std::uint8_t kind)
{
    return (kind >= kArtSeite && kind <= kArtTabelle) || (kind >= kArtTextfeld && kind <= kArtZeilenSpaltenfilter);
}

int kindAt(const tdruckformat2& layout, int index)
{
    const tvformatelement2* e = layout.element(index);
    return e != nullptr ? e->Art : -1;
}

// Lists direct daughters only, in ascending order. The indices are a snapshot and do not follow
// later insertions or deletions.
std::vector<int> daughters(const tdruckformat2& layout, int mother)
{
    std::vector<int> result;
    for (int i = std::max(mother, 0) + 1; i <= layout.Count; ++i) {
        const tvformatelement2* e = layout.element(i);
        if (e != nullptr && e->Mutter == mother)
            result.push_back(i);
    }
    return result;
}

} // namespace

// Opens a gap at p by swapping the slot behind the last element down to p, then fills it. Valid
// positions run from 0 to Count + 1; 0 serves only for a missing root and leaves Count as it is.
// With 4 elements and p = 2, elements 2 to 4 become 3 to 5 and a Mutter of 2 or more rises by one.
// After false the layout has its old order and count.
bool InsertFormatElement(tdruckformat2& layout, int p, std::uint8_t kind)
{
    if ((kind == kArtDokument && p != 0) || kind > kArtHighest)
        return false;
    if (layout.Count >= kMaxFormatElements || p < 0 || p > layout.Count + 1)
        return false;
    if (p == 0 && layout.element(0) != nullptr)
        return false;
    // This element is thrown away: it tries the initialisation first, so that running out of
    // memory shows before anything has moved.
    tvformatelement2 fresh;
    try {
        InitFormatElement(fresh, kind);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (p > 0) {
        // Make room first, so that a failed allocation below leaves a gap we can close again.
        for (int i = layout.Count; i >= p; --i) {
            layout.Elements.swapElements(static_cast<std::size_t>(i), static_cast<std::size_t>(i + 1));
            tvformatelement2* moved = layout.element(i + 1);
            if (moved != nullptr && moved->Mutter >= p)
                ++moved->Mutter;
        }
        ++layout.Count;
    }
    if (!NewFormatElement(layout, p, kind)) {
        if (p > 0) {
            // Exact reverse of the shift above: no element names p at this point, and the indices
            // raised there are now all greater than p.
            for (int i = p; i < layout.Count; ++i) {
                layout.Elements.swapElements(static_cast<std::size_t>(i), static_cast<std::size_t>(i + 1));
                tvformatelement2* moved = layout.element(i);
                if (moved != nullptr && moved->Mutter > p)
                    --moved->Mutter;
            }
            --layout.Count;
        }
        return false;
    }
    // The new element hangs on the root until the caller names another mother.
    layout.element(p)->Mutter = 0;
    return true;
}

// Swaps the freed slot down to the end and returns the count afterwards; a p outside 1 to Count
// changes nothing. Mother indices above p fall by one, while the grandmother's index stays right
// because she stands before p.
int DeleteFormatElement(tdruckformat2& layout, int p)
{
    if (p < 1 || p > layout.Count)
        return layout.Count;
    // Daughters go to the removed element's mother: left naming p, the element moving into p
    // would become its own mother.
    const int grandmother = layout.element(p) != nullptr ? layout.element(p)->Mutter : 0;
    FreeFormatElement(layout, p);
    for (int i = p; i < layout.Count; ++i) {
        layout.Elements.swapElements(static_cast<std::size_t>(i), static_cast<std::size_t>(i + 1));
        tvformatelement2* moved = layout.element(i);
        if (moved == nullptr)
            continue;
        if (moved->Mutter == p)
            moved->Mutter = clamp16(grandmother);
        else if (moved->Mutter > p)
            --moved->Mutter;
    }
    FreeFormatElement(layout, layout.Count);
    --layout.Count;
    return layout.Count;
}

// Removes the daughters before p itself, since DeleteFormatElement would hand them to p's mother
// and they would survive. Daughters need not follow p directly; other elements are stepped over.
// With 3 and 5 under 2, and 4 under 3, the call for 3 removes 4 and then 3, the old 5 now stands
// at 3 and goes next, and 2 goes last.
void DeleteElementSubtree(tdruckformat2& layout, int p)
{
    if (p < 1 || p > layout.Count)
        return;
    int i = p;
    while (i < layout.Count) {
        const tvformatelement2* next = layout.element(i + 1);
        if (next != nullptr && next->Mutter == p)
            DeleteElementSubtree(layout, i + 1); // later elements move down: look at i + 1 again
        else
            ++i;
    }
    DeleteFormatElement(layout, p);
}

bool IsElementDescendant(const tdruckformat2& layout, int a, int c)
{
    if (c <= a || c > layout.Count)
        return false;
    // Mothers stand before their daughters, so the chain of mothers from c falls until it
    // reaches a or passes it.
    int k = c;
    while (k > a) {
        const tvformatelement2* e = layout.element(k);
        // A mother index that does not fall could keep the loop running for ever, so it ends the
        // search with false.
        if (e == nullptr || e->Mutter >= k || e->Mutter < 0)
            return false;
        k = e->Mutter;
        if (k == a)
            return true;
    }
    return false;
}

// Gives the last index of the unbroken run of descendants behind `index`, or `index` itself when
// the next element is none. Descendants standing behind a stranger are not counted; copying can
// leave such gaps, as it appends them at the end of the layout.
int ElementSubtreeEnd(const tdruckformat2& layout, int index)
{
    int end = index;
    for (int i = index + 1; i <= layout.Count; ++i) {
        if (!IsElementDescendant(layout, index, i))
            break;
        end = i;
    }
    return end;
}

// Looks at direct daughters strictly behind `start`. Passing the mother as `start` finds the first
// one, passing the last hit finds the next, and -1 ends the series. Element 0 is never returned,
// whatever `start` is.
int FindChildElement(const tdruckformat2& layout, int mother, int start, std::uint8_t kind)
{
    for (int i = std::max(start, -1) + 1; i <= layout.Count; ++i) {
        const tvformatelement2* e = layout.element(i);
        if (e != nullptr && i > 0 && e->Art == kind && e->Mutter == mother)
            return i;
    }
    return -1;
}

// The flag on the cell itself is enough; without it, one direct text daughter carrying the flag
// decides.
bool CellEntriesMayShrink(const tdruckformat2& layout, int cell)
{
    const tvformatelement2* c = layout.element(cell);
    if (!c)
        return false;
    if (c->W_art & kWartTextgroesseVerringern)
        return true;
    for (int t = FindChildElement(layout, cell, cell, kArtTextfeld); t >= 0; t = FindChildElement(layout, cell, t, kArtTextfeld))
        if (layout.element(t)->W_art & kWartTextgroesseVerringern)
            return true;
    return false;
}

// Gives each element a sort key, sorts by it and rebuilds the mother indices; p then returns the
// new position of e. With p = e or p = e + 1 the order stays as it is. Example with 4 elements, 2
// being the daughter of 1, and e = 1, p = 4: the keys are 7, 4, 6, 8, the daughter's 4 becomes 11,
// and the new order is 3, 1, 4, 2 with p = 2.
void MoveFormatElement(tdruckformat2& layout, int e, int& p)
{
    const int count = layout.Count;
    if (e < 1 || e > count || layout.element(e) == nullptr)
        return;
    // Sort keys: every element 2k, the moved one just before the element now at p.
    std::vector<int> key(static_cast<std::size_t>(count) + 1, 0);
    std::vector<int> oldIndex(static_cast<std::size_t>(count) + 1, 0);
    for (int k = 1; k <= count; ++k) {
        key[static_cast<std::size_t>(k)] = 2 * k;
        oldIndex[static_cast<std::size_t>(k)] = k;
    }
    key[static_cast<std::size_t>(e)] = 2 * p - 1;
    // With p up to count + 1 the highest other key is 2 * count + 1, so keys from this counter
    // sort last and daughters that get one land at the end, in the order they are met.
    int counter = 2 * count + 3;
    // Daughters that would now sort before their mother go behind it, and theirs behind them.
    auto rekey = [&](auto& self, int mother) -> void {
        for (int d = mother + 1; d <= count; ++d) {
            const tvformatelement2* el = layout.element(d);
            if (el != nullptr && el->Mutter == mother && key[static_cast<std::size_t>(d)] < key[static_cast<std::size_t>(mother)]) {
                key[static_cast<std::size_t>(d)] = counter++;
                self(self, d);
            }
        }
    };
    // Only the key of e has changed, so only its branch can be out of order. A daughter still
    // sorting behind her mother keeps her key, and her own branch needs no look.
    rekey(rekey, e);
    for (int k = 1; k <= count; ++k) {
        layout.element(k)->BildX = clamp16(key[static_cast<std::size_t>(k)]);
        layout.element(k)->BildY = clamp16(oldIndex[static_cast<std::size_t>(k)]);
    }
    // Selection sort by key, carrying the keys and old indices along.
    for (int i = 1; i < count; ++i) {
        int best = i;
        for (int j = i + 1; j <= count; ++j)
            if (key[static_cast<std::size_t>(j)] < key[static_cast<std::size_t>(best)])
                best = j;
        if (best != i) {
            layout.Elements.swapElements(static_cast<std::size_t>(i), static_cast<std::size_t>(best));
            std::swap(key[static_cast<std::size_t>(i)], key[static_cast<std::size_t>(best)]);
            std::swap(oldIndex[static_cast<std::size_t>(i)], oldIndex[static_cast<std::size_t>(best)]);
        }
    }
    // Each mother is found again by its old index among the positions before the element.
    for (int j = 1; j <= count; ++j) {
        tvformatelement2* el = layout.element(j);
        // The swaps carried Mutter along unchanged, so it still holds an index from before the
        // move. Searching only before j keeps mothers ahead of daughters: an element moved in
        // front of its own mother finds none and falls to 0.
        const int oldMother = el->Mutter;
        int newMother = 0;
        for (int k = j - 1; k >= 1; --k) {
            if (oldIndex[static_cast<std::size_t>(k)] == oldMother) {
                newMother = k;
                break;
            }
        }
        el->Mutter = clamp16(newMother);
        if (oldIndex[static_cast<std::size_t>(j)] == e)
            p = j;
    }
}

namespace {

// Copies one element to `position`, then its daughters with their branches to the end of the
// target, where they leave c valid during the recursion. `mother` is an index in the target and is
// not adjusted for the insertion, so it must lie before `position`. On false a partial copy may
// remain, which the caller takes out.
bool copySubtree(const tdruckformat2& s, int index, tdruckformat2& t, int mother, int position)
{
    const tvformatelement2* from = s.element(index);
    if (from == nullptr)
        return false;
    const int c = position > t.Count + 1 ? t.Count + 1 : position;
    // The kind is a placeholder, since the insertion refuses the document kind behind position 0;
    // the assignment below replaces it with the real one.
    if (!InsertFormatElement(t, c, kArtSeite))
        return false;
    tvformatelement2* to = t.element(c);
    *to = *from;
    to->Mutter = clamp16(mother);
    for (int d : daughters(s, index))
        if (!copySubtree(s, d, t, c, t.Count + 1))
            return false;
    return true;
}

} // namespace

bool CopyElementSubtree(const tdruckformat2& source, int index, tdruckformat2& target, int mother, int position)
{
    // The same limit as in copySubtree, taken before the count grows, so that `first` names the
    // copied top element if it has to be removed.
    const int first = position > target.Count + 1 ? target.Count + 1 : position;
    // Shows later whether anything was inserted. If the very first insertion fails, `first` may
    // still name an old element, which must not be deleted.
    const int countBefore = target.Count;
    bool copied;
    if (&source == &target) {
        // Inserting into the source itself would shift the elements still to be copied.
        const tdruckformat2 copy = source;
        copied = copySubtree(copy, index, target, mother, position);
    } else {
        copied = copySubtree(source, index, target, mother, position);
    }
    // A subtree that did not fit is taken out again: its elements are the copy at `first` and
    // the descendants appended below it.
    if (!copied && target.Count > countBefore)
        DeleteElementSubtree(target, first);
    return copied;
}

// Climbs past filters to the element whose box bounds this one: a text in a filter on a page gets
// the page. A filter whose own mother index is not smaller stops the climb and is returned itself,
// so the loop ends.
int GetEffectiveMother(const tdruckformat2& layout, int index)
{
    const tvformatelement2* e = layout.element(index);
    int k = e != nullptr ? e->Mutter : 0;
    while (k != 0) {
        const tvformatelement2* m = layout.element(k);
        if (m == nullptr || m->Art != kArtFilter || m->Mutter >= k)
            break;
        k = m->Mutter;
    }
    return k;
}

// Goes from hit to hit, so the heads come in ascending order. Heads after the 32nd are left out,
// and with them their cells wherever a caller walks this list.
std::vector<int> CollectColumnHeaders(const tdruckformat2& layout, int index)
{
    std::vector<int> heads;
    int last = index;
    while (heads.size() < 32) {
        last = FindChildElement(layout, index, last, kArtSpaltenkopf);
        if (last < 0)
            break;
        heads.push_back(last);
    }
    return heads;
}

namespace {

// One axis of the size rules: widths use the column heads, heights the row heads.
struct Axis {
    bool horizontal;
    std::int16_t& pos(tvformatelement2& e) const { return horizontal ? e.XPos : e.YPos; }
    std::int16_t pos(const tvformatelement2& e) const { return horizontal ? e.XPos : e.YPos; }
    std::int16_t& sizeMax(tvformatelement2& e) const { return horizontal ? e.XSizeMax : e.YSizeMax; }
    std::int16_t sizeMax(const tvformatelement2& e) const { return horizontal ? e.XSizeMax : e.YSizeMax; }
    std::int16_t& sizeMin(tvformatelement2& e) const { return horizontal ? e.XSizeMin : e.YSizeMin; }
    std::uint8_t head() const { return horizontal ? kArtSpaltenkopf : kArtZeilenkopf; }
    // The far edge, measured from the same origin as the position: at 10 with a largest size of 40
    // it is 50.
    int far(const tvformatelement2& e) const { return pos(e) + sizeMax(e); }
};

// Finds the room an element may take along one axis. The base is the largest size of the effective
// mother; parts of tables and lists are bound by heads instead. The recursion goes to smaller
// indices, and `depth` cuts it off in any case.
int maxExtent(const tdruckformat2& layout, int index, const Axis& axis, int depth)
{
    const tvformatelement2* e = layout.element(index);
    if (e == nullptr)
        return 0;
    if (ignoresLimits(*e))
        return kUnbounded;
    const int mIndex = GetEffectiveMother(layout, index);
    const tvformatelement2* m = layout.element(mIndex);
    if (m == nullptr)
        return 0;
    if (depth > kMaxFormatElements + 1)
        return axis.sizeMax(*m);
    int result = axis.sizeMax(*m);
    if (m->Art == kArtTabelle && e->Art == kArtTabellenfeld) {
        // The cell of a table lies in line with its head, so the head's far edge is the bound: a
        // column head at 10 with a width of 40 gives 50.
        const int h = FindChildElement(layout, mIndex, mIndex, axis.head());
        if (h > 0)
            result = axis.far(*layout.element(h));
    } else if ((m->Art == kArtTabelle || m->Art == kArtListe) && e->Art == axis.head() && m->Mutter < mIndex) {
        // Starts from the room of the mother of the table or list and takes off the far edge of
        // the table or list: 200 less 60 leaves 140.
        result = maxExtent(layout, m->Mutter, axis, depth + 1) - axis.far(*m);
    } else if (!axis.horizontal && m->Art == kArtSpaltenkopf && e->Art == kArtTabellenfeld) {
        // In a list the cells hang on the column heads, but the row head hangs on the list itself;
        // its far edge bounds the cell's height.
        const tvformatelement2* list = layout.element(m->Mutter);
        if (list != nullptr && m->Mutter > 0 && list->Art == kArtListe) {
            const int z = FindChildElement(layout, m->Mutter, m->Mutter, kArtZeilenkopf);
            if (z > 0)
                result = axis.far(*layout.element(z));
        }
    }
    if (e->Art == kArtListe || e->Art == kArtTabelle) {
        // Lists and tables share their room with their first head, so its far edge is taken off:
        // 200 less a head ending at 50 leaves 150. This replaces the value found above.
        const int h = FindChildElement(layout, index, index, axis.head());
        if (h > 0 && mIndex < index)
            result = maxExtent(layout, mIndex, axis, depth + 1) - axis.far(*layout.element(h));
    }
    return result;
}

void constrain(tdruckformat2& layout, int index, const Axis& axis, int depth);

// Scales the element so that its far edge falls on `extent`, upwards as well as downwards, then
// has constrain adapt its branch. At position 20 with size 80 and extent 50 the ratio is 0.5, so
// the size becomes 40 and the position 10.
void fit(tdruckformat2& layout, int index, int extent, const Axis& axis, int depth)
{
    tvformatelement2* e = layout.element(index);
    if (e == nullptr || ignoresLimits(*e) || depth > kMaxFormatElements + 1)
        return;
    const int far = axis.far(*e);
    int newSize;
    if (far == 0) {
        // There is no far edge to form a ratio with, so the element takes the whole extent.
        newSize = std::max(1, extent);
    } else {
        const float r = static_cast<float>(extent) / static_cast<float>(far);
        newSize = std::max(1, roundEven(static_cast<double>(static_cast<float>(axis.sizeMax(*e)) * r)));
    }
    // A mother without extent leaves none to its daughters: 1 would place them at -1, outside it.
    newSize = std::min(newSize, std::max(extent, 0));
    axis.sizeMax(*e) = clamp16(newSize);
    // The position is the remainder and not a scaled value, so rounding the size cannot push the
    // far edge past the extent.
    axis.pos(*e) = clamp16(std::max(0LL, static_cast<long long>(extent) - axis.sizeMax(*e)));
    if (axis.sizeMin(*e) > axis.sizeMax(*e))
        axis.sizeMin(*e) = axis.sizeMax(*e);
    constrain(layout, index, axis, depth + 1);
}

// Shrinks only: an element that already ends within `extent` keeps its size and place, and its
// branch is not visited.
void fitWhenBeyond(tdruckformat2& layout, int index, int extent, const Axis& axis, int depth)
{
    const tvformatelement2* e = layout.element(index);
    if (e != nullptr && axis.far(*e) > extent)
        fit(layout, index, extent, axis, depth);
}

// Carries the limits of an element down, first to heads and cells according to the kind of grid,
// then to the box daughters. One that sticks out is shrunk by fit, which calls back here for her
// branch. An element that ignores limits skips the grid and filter rules but still bounds its box
// daughters.
void constrain(tdruckformat2& layout, int index, const Axis& axis, int depth)
{
    tvformatelement2* e = layout.element(index);
    if (e == nullptr || depth > kMaxFormatElements + 1)
        return;
    if (!ignoresLimits(*e)) {
        const int mother = e->Mutter;
        const int motherKind = index == 0 ? -1 : kindAt(layout, mother);
        if (axis.horizontal) {
            if (e->Art == kArtListe || e->Art == kArtTabelle) {
                const int z = FindChildElement(layout, index, index, kArtZeilenkopf);
                if (z > 0)
                    fitWhenBeyond(layout, z, e->XSizeMax, axis, depth);
            } else if (e->Art == kArtSpaltenkopf) {
                // In a table the cell is a sister of the column head, in a list it is her
                // daughter, so the search starts at whichever holds it.
                const int owner = motherKind == kArtTabelle ? mother : index;
                const int f = FindChildElement(layout, owner, owner, kArtTabellenfeld);
                if (f > 0)
                    fitWhenBeyond(layout, f, axis.far(*e), axis, depth);
            }
        } else {
            if (e->Art == kArtListe && index != 0) {
                for (int h : CollectColumnHeaders(layout, index))
                    fitWhenBeyond(layout, h, e->YSizeMax, axis, depth);
            } else if (e->Art == kArtTabelle) {
                const int h = FindChildElement(layout, index, index, kArtSpaltenkopf);
                if (h > 0)
                    fitWhenBeyond(layout, h, e->YSizeMax, axis, depth);
            } else if (e->Art == kArtZeilenkopf) {
                // The row head sets the height of its row, which is one cell in a table but one
                // cell under each column head in a list.
                const int extent = axis.far(*e);
                if (motherKind == kArtTabelle) {
                    const int f = FindChildElement(layout, mother, mother, kArtTabellenfeld);
                    if (f > 0)
                        fitWhenBeyond(layout, f, extent, axis, depth);
                } else {
                    for (int h : CollectColumnHeaders(layout, mother)) {
                        const int f = FindChildElement(layout, h, h, kArtTabellenfeld);
                        if (f > 0)
                            fitWhenBeyond(layout, f, extent, axis, depth);
                    }
                }
            }
        }
        e = layout.element(index);
        // A filter fills the room of its effective mother, from position 0 and with least and
        // largest size equal. This must come before `limit` is read below, so that the daughters
        // are measured against the new size.
        if (e->Art == kArtFilter) {
            const std::int16_t available = clamp16(maxExtent(layout, index, axis, 0));
            axis.sizeMax(*e) = available;
            axis.sizeMin(*e) = available;
            axis.pos(*e) = 0;
            if (axis.horizontal)
                e->XNach = 0;
        }
    }
    const int limit = axis.sizeMax(*layout.element(index));
    for (int d : daughters(layout, index))
        if (isBoxKind(layout.element(d)->Art))
            fitWhenBeyond(layout, d, limit, axis, depth);
}

constexpr Axis kWidths{true};
constexpr Axis kHeights{false};

} // namespace

int MaxElementWidth(const tdruckformat2& layout, int index) { return maxExtent(layout, index, kWidths, 0); }
int MaxElementHeight(const tdruckformat2& layout, int index) { return maxExtent(layout, index, kHeights, 0); }
void FitElementWidth(tdruckformat2& layout, int index, int width) { fit(layout, index, width, kWidths, 0); }
void FitElementHeight(tdruckformat2& layout, int index, int height) { fit(layout, index, height, kHeights, 0); }
void ConstrainElementWidths(tdruckformat2& layout, int index) { constrain(layout, index, kWidths, 0); }
void ConstrainElementHeights(tdruckformat2& layout, int index) { constrain(layout, index, kHeights, 0); }

// Reports the first element from `from` on that has text or daughters but no extent to show them
// in; the flag in the result is false for the width and true for the height. An axis set to
// kBezugGesamt is not tested. Starting again at the found index + 1 gives the next one.
ElementWithoutRoom FindElementWithoutRoom(const tdruckformat2& layout, int from)
{
    for (int i = std::max(from, 1); i <= layout.Count; ++i) {
        const tvformatelement2* e = layout.element(i);
        if (e == nullptr || ignoresLimits(*e) || e->Art < kArtSeite || e->Art > kArtTextfeld)
            continue;
        // Lists, tables and row heads may be 0 wide, lists, tables and column heads 0 high:
        // their grid gives them their extent. A cell is as large as its minimum.
        const bool cell = e->Art == kArtTabellenfeld;
        const int width = cell ? e->XSizeMin : e->XSizeMax;
        const int height = cell ? e->YSizeMin : e->YSizeMax;
        const bool widthFromGrid = e->Art == kArtListe || e->Art == kArtTabelle || e->Art == kArtZeilenkopf;
        const bool heightFromGrid = e->Art == kArtListe || e->Art == kArtTabelle || e->Art == kArtSpaltenkopf;
        const bool holds = !e->Inhalt.empty() || !daughters(layout, i).empty();
        if (!holds)
            continue;
        if (width <= 0 && !widthFromGrid && e->XBezug != kBezugGesamt)
            return {i, false};
        if (height <= 0 && !heightFromGrid && e->YBezug != kBezugGesamt)
            return {i, true};
    }
    return {};
}

// An index without an element gets the name of kind 0, so a text comes out either way.
std::string QuotedElementName(const tdruckformat2& layout, int index)
{
    const tvformatelement2* e = layout.element(index);
    return "\x84" + ElementKindName(e != nullptr ? e->Art : 0) + " (" + std::to_string(index) + ")\x93";
}

// The cells of a list share one row although each hangs on its own column head, so for one of them
// the height rules run over the first cell of each head. Other elements are treated alone.
void ConstrainRelatedHeights(tdruckformat2& layout, int index)
{
    const tvformatelement2* e = layout.element(index);
    if (e == nullptr)
        return;
    const tvformatelement2* head = layout.element(e->Mutter);
    if (e->Art == kArtTabellenfeld && e->Mutter > 0 && head != nullptr && head->Art == kArtSpaltenkopf) {
        const int list = head->Mutter;
        for (int h : CollectColumnHeaders(layout, list)) {
            const int f = FindChildElement(layout, h, h, kArtTabellenfeld);
            if (f > 0)
                ConstrainElementHeights(layout, f);
        }
        return;
    }
    ConstrainElementHeights(layout, index);
}

namespace {

int zoomed(int length) { return roundEven(printingServices().DiagramZoom * length); }

int rightEdge(const tvformatelement2& e) { return e.BildX + e.BildBreite; }
int bottomEdge(const tvformatelement2& e) { return e.BildY + e.BildHoehe; }

void layoutAndPlace(tdruckformat2& layout, int index)
{
    int right = 0;
    int bottom = 0;
    LayoutDiagramSubtree(layout, index, right, bottom);
    PlaceDiagramBox(layout, index);
}

} // namespace

// A distance counted from the end is turned into one from the start: a mother 200 wide and an XPos
// of 30 give 170, and at a zoom of 0.5 the box stands at 85. The least values 8 and 10 keep the
// box off the mother's edge.
void PlaceDiagramBox(tdruckformat2& layout, int index)
{
    tvformatelement2* e = layout.element(index);
    if (e == nullptr)
        return;
    const tvformatelement2* m = index > 0 ? layout.element(e->Mutter) : nullptr;
    const int x = e->XBezug == kBezugVonEnde && m != nullptr ? m->XSizeMax - e->XPos : e->XPos;
    const int y = e->YBezug == kBezugVonEnde && m != nullptr ? m->YSizeMax - e->YPos : e->YPos;
    e->BildX = clamp16(std::max(8, zoomed(x)));
    e->BildY = clamp16(std::max(10, zoomed(y)));
}

// Lays out the daughters in index order with shared running extents; their outermost edges plus
// margins of 8 and 10 give the least size. If they end at 50 and the element is 100 wide at a zoom
// of 0.5, the box gets 58 and not 50. `right` and `bottom` are results only and stay untouched
// when the element is missing.
void LayoutDiagramSubtree(tdruckformat2& layout, int index, int& right, int& bottom)
{
    tvformatelement2* e = layout.element(index);
    if (e == nullptr)
        return;
    int rightExtent = 0;
    int followX = 0;
    int followY = 0;
    int bottomExtent = 0;
    for (int d : daughters(layout, index))
        if (isBoxKind(layout.element(d)->Art))
            LayoutDiagramElement(layout, d, rightExtent, followX, followY, bottomExtent);
    right = std::max(rightExtent + 8, 30);
    bottom = std::max(bottomExtent + 10, 20);
    e->BildBreite = clamp16(std::max(right, zoomed(e->XSizeMax)));
    e->BildHoehe = clamp16(std::max(bottom, zoomed(e->YSizeMax)));
    // Holds the least size, or 0 when it equals the largest. For tables and lists
    // LayoutDiagramElement can replace it with the line between heads and cells.
    e->BildInnenX = clamp16(e->XSizeMin == e->XSizeMax ? 0 : zoomed(e->XSizeMin));
    e->BildInnenY = clamp16(e->YSizeMin == e->YSizeMax ? 0 : zoomed(e->YSizeMin));
}

void LayoutDiagramSubtree(tdruckformat2& layout, int index)
{
    int right = 0;
    int bottom = 0;
    LayoutDiagramSubtree(layout, index, right, bottom);
}

// Lays out one daughter with her branch and moves the running values on for the next sister:
// `right` and `bottom` are the outermost edges so far, followX and followY the start for elements
// placed after their predecessor. Tables and lists arrange their grid first, because its size
// decides how far the sisters move.
void LayoutDiagramElement(tdruckformat2& layout, int index, int& right, int& followX, int& followY, int& bottom)
{
    if (layout.element(index) == nullptr)
        return;
    layoutAndPlace(layout, index);
    tvformatelement2& d = *layout.element(index);

    if (d.Art == kArtTabelle) {
        const int zi = FindChildElement(layout, index, index, kArtZeilenkopf);
        const int si = FindChildElement(layout, index, index, kArtSpaltenkopf);
        const int fi = FindChildElement(layout, index, index, kArtTabellenfeld);
        // A table lacking one of the three parts keeps the box of a plain element.
        if (zi > 0 && si > 0 && fi > 0) {
            // Own content top left, the column head to its right, the row head below, the cell
            // at the crossing.
            layoutAndPlace(layout, zi);
            layoutAndPlace(layout, si);
            layoutAndPlace(layout, fi);
            tvformatelement2& z = *layout.element(zi);
            tvformatelement2& s = *layout.element(si);
            tvformatelement2& f = *layout.element(fi);
            // The crossing of the grid, clear of the own content and both heads. With an own width
            // of 60 and a row head ending at 40 it lies at 60, so a column head placed at 8 moves
            // to 68.
            d.BildInnenX = clamp16(std::max<int>(d.BildBreite, rightEdge(z)));
            d.BildInnenY = clamp16(std::max<int>(d.BildHoehe, bottomEdge(s)));
            // The heads grow to cover the cell while all three are still measured from the same
            // corner, hence before the shifts below.
            s.BildBreite = clamp16(std::max(static_cast<int>(s.BildBreite), rightEdge(f) - s.BildX));
            z.BildHoehe = clamp16(std::max(static_cast<int>(z.BildHoehe), bottomEdge(f) - z.BildY));
            s.BildX = clamp16(s.BildX + d.BildInnenX);
            f.BildX = clamp16(f.BildX + d.BildInnenX);
            z.BildY = clamp16(z.BildY + d.BildInnenY);
            f.BildY = clamp16(f.BildY + d.BildInnenY);
            d.BildBreite = clamp16(rightEdge(s) + 30);
            d.BildHoehe = clamp16(bottomEdge(z) + 20);
        }
    } else if (d.Art == kArtListe) {
        // Column heads side by side right of the list's own content, each with its cell below;
        // the row head below them.
        const int zi = FindChildElement(layout, index, index, kArtZeilenkopf);
        if (zi > 0) {
            layoutAndPlace(layout, zi);
            d.BildInnenX = clamp16(std::max<int>(d.BildBreite, rightEdge(*layout.element(zi))));
            // In the loop below BildBreite is the running right edge, so this makes the column
            // heads start beyond the row head as well.
            d.BildBreite = d.BildInnenX;
        }
        d.BildInnenY = d.BildHoehe;
        for (int si : CollectColumnHeaders(layout, index)) {
            layoutAndPlace(layout, si);
            tvformatelement2& s = *layout.element(si);
            const int fi = FindChildElement(layout, si, si, kArtTabellenfeld);
            if (fi > 0) {
                layoutAndPlace(layout, fi);
                tvformatelement2& f = *layout.element(fi);
                // Unlike in a table, the cell is placed within its column head: it is not shifted
                // right, and the head grows around it.
                s.BildBreite = clamp16(std::max(static_cast<int>(s.BildBreite), rightEdge(f) + 8));
                // Taken before the head grows by its cell, this is the height of the head's own
                // part; the cell goes below it.
                s.BildInnenY = s.BildHoehe;
                d.BildInnenY = clamp16(std::max(static_cast<int>(d.BildInnenY), s.BildY + s.BildInnenY));
                f.BildY = clamp16(f.BildY + s.BildInnenY);
                s.BildHoehe = clamp16(bottomEdge(f) + 10);
            } else {
                s.BildInnenY = s.BildHoehe;
                d.BildInnenY = clamp16(std::max(static_cast<int>(d.BildInnenY), s.BildY + s.BildInnenY));
            }
            d.BildHoehe = clamp16(std::max(static_cast<int>(d.BildHoehe), bottomEdge(s)));
            // Each head follows the right edge of the one before: from a width of 60, a first head
            // at 8 and 50 wide goes to 68 and ends at 118, and a second one at 8 goes to 126.
            s.BildX = clamp16(s.BildX + d.BildBreite);
            d.BildBreite = clamp16(rightEdge(s));
        }
        // The row head moves down only now, because BildInnenY reaches the tallest head at the end
        // of the loop.
        if (zi > 0) {
            tvformatelement2& z = *layout.element(zi);
            z.BildY = clamp16(z.BildY + d.BildInnenY);
            d.BildHoehe = clamp16(std::max(static_cast<int>(d.BildHoehe), bottomEdge(z)));
        }
        d.BildHoehe = clamp16(d.BildHoehe + 20);
        d.BildBreite = clamp16(d.BildBreite + 8);
    }

    if (d.XBezug == kBezugVorgaenger)
        d.BildX = clamp16(d.BildX + followX);
    if (d.YBezug == kBezugVorgaenger)
        d.BildY = clamp16(d.BildY + followY);
    const bool xFixed = d.XBezug == kBezugVonAnfang || d.XBezug == kBezugVonEnde;
    const bool yFixed = d.YBezug == kBezugVonAnfang || d.YBezug == kBezugVonEnde;
    if (xFixed && yFixed) {
        AvoidDiagramOverlap(layout, index);
        // A box that ends inside the area already used is stretched until it sticks out by 8 and
        // 10. With an area of 100 by 60, a box at 16, 20 sized 30 by 20 becomes 92 by 50.
        if (rightEdge(d) < right + 8 && bottomEdge(d) < bottom + 10) {
            d.BildBreite = clamp16(right + 8 - d.BildX);
            d.BildHoehe = clamp16(bottom + 10 - d.BildY);
        }
    }
    right = std::max(right, rightEdge(d));
    // An element measured from the end does not itself push followers on, but its edge counts in
    // `right` and takes effect with the next element that does.
    if (d.XBezug != kBezugVonEnde)
        followX = right;
    bottom = std::max(bottom, bottomEdge(d));
    if (d.YBezug != kBezugVonEnde)
        followY = bottom;
}

// Compares the box with earlier sisters only, as later ones have no place yet. It stays if it
// starts right of all of them or below all of them; otherwise it goes 8 right and 10 down of their
// farthest corner, never back. A box at 8, 10 that meets a sister there of 100 by 50 goes to 16,
// 20.
void AvoidDiagramOverlap(tdruckformat2& layout, int index)
{
    tvformatelement2* d = layout.element(index);
    if (d == nullptr)
        return;
    int x = d->BildX;
    int y = d->BildY;
    bool rightOfAll = true;
    bool belowAll = true;
    for (int c = 1; c < index; ++c) {
        const tvformatelement2* s = layout.element(c);
        if (s == nullptr || s->Mutter != d->Mutter || !isBoxKind(s->Art))
            continue;
        x = std::max(x, s->BildX + 8);
        y = std::max(y, s->BildY + 10);
        if (d->BildX - s->BildX < s->BildBreite)
            rightOfAll = false;
        if (d->BildY - s->BildY < s->BildHoehe)
            belowAll = false;
    }
    if (!rightOfAll && !belowAll) {
        d->BildX = clamp16(x);
        d->BildY = clamp16(y);
    }
}

} // namespace korva
