/*
 * Trial runs over the plan data find out how much room lists and tables need, and the counts are
 * then turned into positions that fit a page. The measuring functions push loop levels on the run,
 * narrow their sets to one member at a time and count the records that come back. Their counts
 * land as bytes in run.grid, indexed by print position, so a table must be measured before its
 * columns or rows are fitted. Fitting resumes after the position kept in the head's Zustand, which
 * lets one table continue over several spans. Balancing the copies of a list works separately,
 * from row heights alone.
 */
#include "printing/grid_measuring.h"

#include "plandata/tdaten2.h"
#include "printing/element_tree.h"
#include "printing/layout_fitting.h"
#include "printing/print_layout.h"
#include "printing/record_collection.h"
#include "printing/selection_types.h"
#include "printing/text_expansion.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

namespace korva {

namespace {

// Pushes a level for the lifetime of the object; `ok` is false when the stack was full.
class PushedLevel {
public:
    // The set goes in by address and the measuring functions change it after the push. It must
    // therefore be declared before the level, so that it outlives it.
    PushedLevel(PrintRun& run, char letter, const TAuswahlMenge* members)
        : run_(run), ok(run.push(letter, true, members))
    {
    }
    // Levels declared one after the other are destroyed in reverse, so the column level is popped
    // before the row level. A failed push must not pop somebody else's level.
    ~PushedLevel()
    {
        if (ok)
            run_.pop();
    }
    // A copy would pop the same level a second time.
    PushedLevel(const PushedLevel&) = delete;
    PushedLevel& operator=(const PushedLevel&) = delete;

private:
    PrintRun& run_;

public:
    const bool ok;
};

// The zero-as-empty switch is off again whichever way the measuring ends, so that it never
// leaks into the output of the texts.
class ZeroAsEmptyOff {
public:
    // The destructor writes false and does not bring back an earlier value, so a caller that had
    // the switch on finds it off afterwards.
    explicit ZeroAsEmptyOff(PrintRun& run) : run_(run) {}
    ~ZeroAsEmptyOff() { run_.zeroAsEmpty = false; }
    ZeroAsEmptyOff(const ZeroAsEmptyOff&) = delete;
    ZeroAsEmptyOff& operator=(const ZeroAsEmptyOff&) = delete;

private:
    PrintRun& run_;
};

// Running out of memory becomes a null pointer, which callers answer by leaving the element
// unmeasured or reporting it as not empty.
std::unique_ptr<TLoopRecordList> TakeRecordList(int capacity)
{
    try {
        return std::make_unique<TLoopRecordList>(capacity);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// When given, index receives the search result even on failure, where it is negative.
const tvformatelement2* Child(const tdruckformat2& layout, int mother, std::uint8_t kind, int* index = nullptr)
{
    const int i = FindChildElement(layout, mother, mother, kind);
    if (index)
        *index = i;
    return i >= 0 ? layout.element(i) : nullptr;
}

void Only(TAuswahlMenge& set, int member)
{
    ClearSet(set);
    IncludeSetMember(static_cast<std::size_t>(member), set);
}

// The step through 16 bits keeps a negative Zaehler from being sign-extended: -1 becomes 65535.
// Value is left for the caller to set per member.
TLoopRecord MemberRecord(const tvformatelement2& head)
{
    TLoopRecord r;
    r.Second = static_cast<std::uint32_t>(static_cast<std::uint16_t>(head.Zaehler));
    r.Kind = kRecordMember;
    r.Letter = head.Sort;
    return r;
}

// The field parts of the first cell below each column head of a list: what tells its records
// apart.
std::string ListKeyText(const tdruckformat2& layout, int list)
{
    // A head without a cell adds nothing, so the key can end up empty.
    std::string key;
    for (const int h : CollectColumnHeaders(layout, list)) {
        int cell = -1;
        if (Child(layout, h, kArtTabellenfeld, &cell))
            CollectSubtreeFieldText(layout, cell, key);
    }
    return key;
}

// It is the divisor that is raised to one, not the result: 5 by 0 gives 5, but 5 by 10 gives 0.
// Callers that need at least one clamp again.
int DivAtLeastOne(int a, int b) { return a / std::max(1, b); }
// Saturates instead of wrapping, so 300 entries are stored as 255 and not as 44.
std::uint8_t Byte(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }
int Round(double v) { return static_cast<int>(std::lround(v)); }

// Slot 0 is unused and stays in place; with count 3, the slots 1 to 3 holding 4, 0, 2 become 2, 0,
// 4.
template <std::size_t N>
void Reverse(std::array<std::uint8_t, N>& a, int count)
{
    std::reverse(a.begin() + 1, a.begin() + 1 + std::clamp(count, 0, static_cast<int>(N) - 1));
}

// The sign is tested before the cast, which would turn a negative index into a huge one.
bool InFilter(const tvformatelement2& f, int i) { return i >= 0 && IsSetMember(static_cast<std::size_t>(i), f.Filter); }

} // namespace

// Searches depth first in storage order, so a table inside an earlier page wins over a later
// direct child. The element at index itself is not tested, and children must be stored behind
// their mother to be found. Returns -1 when there is none.
int FindFirstListOrTable(const tdruckformat2& layout, int index)
{
    for (int j = index + 1; j <= layout.Count; ++j) {
        const tvformatelement2* e = layout.element(j);
        if (!e || e->Mutter != index)
            continue;
        if (e->Art == kArtListe || e->Art == kArtTabelle)
            return j;
        if (e->Art == kArtSeite || e->Art == kArtSortierung || e->Art == kArtFilter)
            if (const int found = FindFirstListOrTable(layout, j); found >= 0)
                return found;
    }
    return -1;
}

// Whatever prevents a decision, such as a missing head, a full level stack or no memory, yields
// false. A list also counts as empty when no member passes the loop levels.
bool IsLayoutElementEmpty(PrintRun& run, const tdruckformat2& layout, int index)
{
    const ZeroAsEmptyOff off(run);
    const tvformatelement2* e = layout.element(index);
    if (!e || (e->Art != kArtListe && e->Art != kArtTabelle))
        return false;
    run.zeroAsEmpty = true;
    // One slot is enough, since the question is whether there is a record, not how many.
    const auto list = TakeRecordList(1);
    if (!list)
        return false;
    if (e->Art == kArtTabelle) {
        int cell = -1;
        const tvformatelement2* c = Child(layout, index, kArtTabellenfeld, &cell);
        const tvformatelement2* r = Child(layout, index, kArtZeilenkopf);
        const tvformatelement2* h = Child(layout, index, kArtSpaltenkopf);
        if (!c || !r || !h)
            return false;
        TAuswahlMenge rows, columns;
        // With both sets full, a single collection covers the whole table and no loop over pairs
        // of members is needed.
        FillSet(rows);
        FillSet(columns);
        const PushedLevel rowLevel(run, r->Sort, &rows);
        const PushedLevel columnLevel(run, h->Sort, &columns);
        if (!rowLevel.ok || !columnLevel.ok)
            return false;
        std::string key;
        CollectSubtreeFieldText(layout, cell, key);
        PrepareTextEvaluation(run, key);
        if (key.empty())
            return false;
        CollectLoopRecords(run, key, *list);
        return list->Count == 0;
    }
    const tvformatelement2* r = Child(layout, index, kArtZeilenkopf);
    if (!r)
        return false;
    TAuswahlMenge rows;
    const PushedLevel rowLevel(run, r->Sort, &rows);
    if (!rowLevel.ok)
        return false;
    const std::string key = ListKeyText(layout, index);
    PrepareTextEvaluation(run, key);
    const int count = SelectionTypeCount(run.plan, r->Sort);
    for (int m = 1; m <= count; ++m) {
        Only(rows, m);
        TLoopRecord candidate = MemberRecord(*r);
        candidate.Value = m;
        if (!MatchesLoopLevels(run, candidate, m, r->Sort))
            continue;
        // Without field text there are no records to look for, so the first member that passes the
        // levels already makes the list non-empty.
        if (key.empty())
            return false;
        list->item(1) = candidate;
        CollectLoopRecords(run, key, *list);
        if (list->Count >= 1)
            return false;
    }
    return true;
}

void MeasureListRows(PrintRun& run, const tdruckformat2& layout, int index)
{
    GridMeasure& grid = run.grid;
    // Cleared first and set again once the memory and the level are secured, so after an early
    // return older counts are not taken for those of this element.
    grid.preparedElement = 0;
    const tvformatelement2* e = layout.element(index);
    const tvformatelement2* r = e && e->Art == kArtListe ? Child(layout, index, kArtZeilenkopf) : nullptr;
    if (!r)
        return;
    const std::vector<int> heads = CollectColumnHeaders(layout, index);
    const auto list = TakeRecordList(kMaxLoopRecords);
    if (!list)
        return;
    const ZeroAsEmptyOff off(run);
    TAuswahlMenge rows;
    const PushedLevel rowLevel(run, r->Sort, &rows);
    if (!rowLevel.ok)
        return;
    grid.preparedElement = index;
    const std::string key = ListKeyText(layout, index);
    PrepareTextEvaluation(run, key);

    // These defaults stay when the list has no column head or no cell below the first one; a
    // matching member then gets at least one line.
    int capacity = 1;
    int minimumLines = 1;
    int cellIndex = -1;
    if (const tvformatelement2* c = heads.empty() ? nullptr : Child(layout, heads.front(), kArtTabellenfeld, &cellIndex)) {
        // Entries whose text may shrink may take down to half their height, so a row holds
        // twice as many of them.
        const int shrink = CellEntriesMayShrink(layout, cellIndex) ? 2 : 1;
        // A row of at most 100 over cells of at least 20 holds 5 entries, or 10 when they may
        // shrink. A cell that adapts its height is bounded by the record limit alone.
        capacity = (c->W_art & kWartHoeheAnpassen)
                       ? kMaxLoopRecords
                       : std::min(kMaxLoopRecords, DivAtLeastOne(r->YSizeMax * shrink, c->YSizeMin));
        if (r->W_art & kWartUnterdrueckenFallsUnnoetig) {
            // With no minimum, a row without records measures zero lines.
            minimumLines = 0;
            run.zeroAsEmpty = true;
        } else {
            // A minimum row height of 50 over cells of 20 reserves 2 lines even when no record is
            // found.
            minimumLines = DivAtLeastOne(r->YSizeMin, c->YSizeMin);
        }
    }
    list->Capacity = std::clamp(capacity, 0, kMaxLoopRecords);

    const int count = SelectionTypeCount(run.plan, r->Sort);
    // Members count from 1 and index rowLines directly, so their number must not exceed
    // kMaxGridPositions.
    for (int m = 1; m <= count; ++m) {
        Only(rows, m);
        TLoopRecord member = MemberRecord(*r);
        member.Value = m;
        // Stays zero for a member the loop levels reject; the minimum applies to accepted members
        // alone.
        int lines = 0;
        if (MatchesLoopLevels(run, member, m, r->Sort)) {
            list->item(1) = member;
            CollectLoopRecords(run, key, *list);
            lines = std::max(minimumLines, list->Count);
        }
        grid.rowLines[static_cast<std::size_t>(m)] = Byte(lines);
    }
    // Counting went by member; for a descending head the counts are mirrored so that the index
    // becomes the print position.
    if (!r->Aufsteigend)
        Reverse(grid.rowLines, count);
    // A list column is one cell wide. Positions above 32 are not touched and keep their former
    // values.
    for (int j = 1; j <= 32; ++j)
        grid.columnCells[static_cast<std::size_t>(j)] = j <= static_cast<int>(heads.size()) ? 1 : 0;
}

void MeasureTableCells(PrintRun& run, const tdruckformat2& layout, int index)
{
    GridMeasure& grid = run.grid;
    grid.preparedElement = 0;
    const tvformatelement2* e = layout.element(index);
    if (!e || e->Art != kArtTabelle)
        return;
    int cell = -1;
    const tvformatelement2* r = Child(layout, index, kArtZeilenkopf);
    const tvformatelement2* h = Child(layout, index, kArtSpaltenkopf);
    const tvformatelement2* c = Child(layout, index, kArtTabellenfeld, &cell);
    if (!r || !h || !c)
        return;
    const auto list = TakeRecordList(kMaxLoopRecords);
    if (!list)
        return;
    const ZeroAsEmptyOff off(run);
    TAuswahlMenge rows, columns;
    const PushedLevel rowLevel(run, r->Sort, &rows);
    const PushedLevel columnLevel(run, h->Sort, &columns);
    if (!rowLevel.ok || !columnLevel.ok)
        return;
    grid.preparedElement = index;
    const int C = SelectionTypeCount(run.plan, h->Sort);
    const int R = SelectionTypeCount(run.plan, r->Sort);

    // Measured from the left edge of the cell to the furthest right edge of the head: 0 + 60 - 10
    // over 25 gives 2 entries side by side. It is later used as a divisor and so must not be zero.
    const int perWidth = std::max(1, DivAtLeastOne(h->XPos + h->XSizeMax - c->XPos, c->XSizeMin));
    const int shrink = CellEntriesMayShrink(layout, cell) ? 2 : 1;
    int perHeight = std::max(1, DivAtLeastOne((r->YPos + r->YSizeMax - c->YPos) * shrink, c->YSizeMin));
    // Entries printed over one another need no extra height, so the height sets no limit.
    if (c->W_art & kWartEintraegeUeberlagern)
        perHeight = kMaxLoopRecords;
    const int minCells = (h->W_art & kWartUnterdrueckenFallsUnnoetig)
                             ? 0
                             : std::max(0, DivAtLeastOne(h->XPos + h->XSizeMin - c->XPos, c->XSizeMin));
    int minLines = 0;
    if (r->W_art & kWartUnterdrueckenFallsUnnoetig)
        run.zeroAsEmpty = true;
    else
        minLines = std::max(0, DivAtLeastOne(r->YPos + r->YSizeMin - c->YPos, c->YSizeMin));

    TLoopRecord rowMember = MemberRecord(*r);
    TLoopRecord columnMember = MemberRecord(*h);
    // 2 entries across and 3 down make 6 per cell. A cell that adapts in either direction may take
    // as many as the record limit allows.
    const int capacity = (c->W_art & (kWartBreiteAnpassen | kWartHoeheAnpassen)) ? kMaxLoopRecords
                                                                                   : std::min(perWidth * perHeight, kMaxLoopRecords);
    list->Capacity = capacity;

    // Counted in full here and cut to the byte arrays at the end.
    std::vector<int> lines(static_cast<std::size_t>(R) + 1, 0), cells(static_cast<std::size_t>(C) + 1, 0);
    // The minimum is entered beforehand because the loop over pairs only raises the values. It is
    // held in entries, not lines: 2 lines of 3 across are 6, and the rounding at the end gives 2
    // lines again.
    for (int m = 1; m <= R; ++m) {
        Only(rows, m);
        rowMember.Value = m;
        if (!(r->W_art & kWartUnterdrueckenFallsUnnoetig) && MatchesLoopLevels(run, rowMember, m, r->Sort))
            lines[static_cast<std::size_t>(m)] = minLines * perWidth;
    }
    std::string key;
    CollectSubtreeFieldText(layout, cell, key);
    PrepareTextEvaluation(run, key);
    // An abort ends both loops, but what was counted up to then is still written to the grid.
    for (int j = 1; j <= C && !run.abort; ++j) {
        Only(columns, j);
        columnMember.Value = j;
        int& cellsOfColumn = cells[static_cast<std::size_t>(j)];
        // A rejected column gets no cells, not even the minimum, and its pairs add nothing to the
        // rows.
        if (!MatchesLoopLevels(run, columnMember, j, h->Sort)) {
            cellsOfColumn = 0;
            continue;
        }
        cellsOfColumn = minCells;
        for (int m = 1; m <= R && !run.abort; ++m) {
            int& linesOfRow = lines[static_cast<std::size_t>(m)];
            // Once a column and a row are both full, their pair cannot change anything.
            if (cellsOfColumn >= capacity && linesOfRow >= capacity)
                continue;
            Only(rows, m);
            rowMember.Value = m;
            if (!MatchesLoopLevels(run, rowMember, m, r->Sort))
                continue;
            list->item(1) = rowMember;
            CollectLoopRecords(run, key, *list);
            // The fullest cell decides for its column and for its row: cells with 3 and 5 entries
            // give their row 5.
            cellsOfColumn = std::max(cellsOfColumn, list->Count);
            linesOfRow = std::max(linesOfRow, list->Count);
        }
    }
    // Entries beyond the width do not widen the column; they become further lines below.
    for (int j = 1; j <= C; ++j)
        grid.columnCells[static_cast<std::size_t>(j)] = Byte(std::min(perWidth, cells[static_cast<std::size_t>(j)]));
    for (int m = 1; m <= R; ++m) {
        const int n = lines[static_cast<std::size_t>(m)];
        // Rounded up, so 5 entries with 2 across need 3 lines.
        grid.rowLines[static_cast<std::size_t>(m)] = Byte(std::min(perHeight, (n + perWidth - 1) / perWidth));
    }
    // Mirroring has to wait until here, because the loops above index by member.
    if (!r->Aufsteigend)
        Reverse(grid.rowLines, R);
    if (!h->Aufsteigend)
        Reverse(grid.columnCells, C);
}

// Takes heads in order from the first with Zustand 0 for as long as they end within the limit.
// From 0 with heads of 40 and a limit of 100, two fit and end is 80. If last is below first, none
// fits.
FittingSpan CountFittingColumnHeaders(const tdruckformat2& layout, const std::vector<int>& heads, int limit,
                                      int start, double scale)
{
    const int K = static_cast<int>(heads.size());
    // Preset for the case that no head is open: first lies behind the last head and the span is
    // empty.
    FittingSpan span{start, K + 1, K};
    for (int p = 1; p <= K; ++p)
        if (const tvformatelement2* h = layout.element(heads[static_cast<std::size_t>(p - 1)]); h && h->Zustand == 0) {
            span.first = p;
            break;
        }
    span.last = span.first - 1;
    int x = start;
    for (int p = span.first; p <= K; ++p) {
        const tvformatelement2* h = layout.element(heads[static_cast<std::size_t>(p - 1)]);
        if (!h)
            break;
        x += Round(h->XSizeMin * scale) + Round(scale * h->XPos);
        // Reaching the limit exactly still fits. End is moved after this test, so it excludes the
        // head that went over.
        if (x > limit)
            break;
        span.end = x;
        span.last = p;
    }
    return span;
}

namespace {

// Columns and rows of a table are fitted alike; only the axis differs.
FittingSpan CountFittingAlong(const std::array<std::uint8_t, kMaxGridPositions + 1>& sizes, tdruckformat2& layout,
                              int count, int headIndex, int limit, int start, double s, int cellIndex, bool across)
{
    // Returned unchanged, as an empty span, when the head or the cell is missing.
    FittingSpan span{start, 1, 0};
    tvformatelement2* h = layout.element(headIndex);
    const tvformatelement2* c = layout.element(cellIndex);
    if (!h || !c)
        return span;
    count = std::clamp(count, 0, kMaxGridPositions);
    const auto size = [across](const tvformatelement2& e) { return across ? e.XSizeMin : e.YSizeMin; };
    const auto pos = [across](const tvformatelement2& e) { return across ? e.XPos : e.YPos; };
    const auto sizeMax = [across](const tvformatelement2& e) { return across ? e.XSizeMax : e.YSizeMax; };
    std::vector<const tvformatelement2*> separators;
    // Gathered once, since the search runs through all later elements of the layout.
    for (int j = headIndex + 1; j <= layout.Count; ++j)
        if (const tvformatelement2* f = layout.element(j); f && f->Mutter == headIndex && f->Art == kArtZeilenSpaltenfilter)
            separators.push_back(f);

    // Zustand holds the last position already dealt with; a negative value starts at the
    // beginning.
    int i = std::max(0, static_cast<int>(h->Zustand)) + 1;
    // Leading empty positions are marked as dealt with in the layout itself: with sizes 0, 0, 3
    // and Zustand 0, Zustand becomes 2 and the span starts at 3. If nothing is left, first is
    // count + 1.
    while (i <= count && sizes[static_cast<std::size_t>(i)] == 0) {
        h->Zustand = static_cast<std::int16_t>(i);
        ++i;
    }
    span.first = i;
    span.last = i - 1;
    int x = start;
    for (; i <= count; ++i) {
        const int n = sizes[static_cast<std::size_t>(i)];
        if (n > 0) {
            // Bands belong to the member of the row or column, whichever way the head sorts.
            const int member = MirrorIndex(i, count, h->Aufsteigend);
            // A member found in several bands is charged for each of them.
            for (const tvformatelement2* f : separators)
                if (InFilter(*f, member))
                    x += Round(size(*f) * s);
            // The cells decide the size, but at least the head's minimum and at most its maximum.
            // With scale 1 and no offsets, 3 cells of 20 need 60, which a head of 30 to 50 cuts to
            // 50.
            x += std::min(Round(s * sizeMax(*h)) + Round(s * pos(*h)),
                          std::max(Round(s * size(*c)) * n + Round(s * pos(*c)), Round(s * size(*h)) + Round(s * pos(*h))));
            if (x > limit)
                break;
            span.end = x;
        }
        // Empty positions after the first filled one cost no room and are taken into the span.
        span.last = i;
    }
    return span;
}

} // namespace

// The layout is not const because skipping empty columns advances the head's Zustand. The grid
// must hold the measure of this same table.
FittingSpan CountFittingTableColumns(const GridMeasure& grid, tdruckformat2& layout, int columnCount, int head,
                                     int limit, int start, double scale, int cell)
{
    return CountFittingAlong(grid.columnCells, layout, columnCount, head, limit, start, scale, cell, true);
}

// Works on line counts and the vertical sizes, and likewise moves the Zustand of the row head.
FittingSpan CountFittingTableRows(const GridMeasure& grid, tdruckformat2& layout, int rowCount, int head, int limit,
                                  int start, double scale, int cell)
{
    return CountFittingAlong(grid.rowLines, layout, rowCount, head, limit, start, scale, cell, false);
}

// Finds the lowest common height at which the rows, kept in order, fit into the copies side by
// side. Six rows of 10 in two copies without a head start at 60 / 2 = 30 and fit at once, three in
// each.
ListColumnBalance BalanceListColumns(int availableWidth, int copyWidth, int xNach, int availableHeight, int yPos,
                                     const std::vector<int>& rowHeights, int headHeight, bool repeatHead,
                                     bool startsAtTop)
{
    ListColumnBalance balance;
    const long width = std::max(1, copyWidth);
    // xNach is added once to the available width: 210 plus 10 over copies of 55 gives 4, where 210
    // alone would give 3.
    balance.copies = static_cast<int>(std::clamp<long>((static_cast<long>(availableWidth) + xNach) / width, 1, 20));
    if (balance.copies == 1 || rowHeights.empty())
        return balance;
    // The total shared evenly is the lower bound at which the search starts, so heads must be
    // included as often as they will be printed.
    long total = 0;
    for (const int h : rowHeights)
        total += std::max(0, h);
    if (repeatHead)
        total += static_cast<long>(headHeight) * balance.copies;
    else if (startsAtTop)
        total += headHeight;
    const long room = static_cast<long>(availableHeight) - yPos;
    // Raised in steps of 0.1 mm; bounded by the available height, where the search gives up.
    for (long target = (total + balance.copies - 1) / balance.copies;; ++target) {
        if (target > room)
            return balance; // the copies use the full height
        std::vector<long> column(static_cast<std::size_t>(balance.copies), 0);
        std::vector<int> rowsIn(static_cast<std::size_t>(balance.copies), 0);
        std::size_t c = 0;
        // The head takes up room in each copy when it repeats, otherwise in the first one and only
        // if the list starts at its top.
        const auto head = [&](std::size_t k) { return repeatHead || (k == 0 && startsAtTop) ? headHeight : 0; };
        column[0] = head(0);
        for (const int h : rowHeights) {
            // Moves on only from a copy that already holds a row, so none is left empty in
            // between. The last copy takes all remaining rows, even beyond the target.
            while (c + 1 < column.size() && rowsIn[c] > 0 && column[c] + h > target) {
                ++c;
                column[c] = head(c);
            }
            // Raising the last copy above the target makes the test below fail, as that test looks
            // at no other copy.
            if (c + 1 < column.size() && rowsIn[c] == 0 && column[c] + h > target) {
                // Even alone the row is too high for this target: a higher target is needed.
                column.back() = target + 1;
                break;
            }
            column[c] += h;
            ++rowsIn[c];
        }
        // Earlier copies accept a row only within the target, so an overflow can show up in the
        // last one alone.
        if (column.back() <= target) {
            balance.height = static_cast<int>(yPos + target);
            // Unused copies at the end are dropped, but not below two. Two rows of 50 without
            // heads in four copies first fit at a height of 50 and leave two copies.
            while (balance.copies > 2 && rowsIn[static_cast<std::size_t>(balance.copies - 1)] == 0)
                --balance.copies;
            return balance;
        }
    }
}

} // namespace korva
