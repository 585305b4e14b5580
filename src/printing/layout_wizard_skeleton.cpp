// The layout wizard's four standard layouts: their skeletons built and completed for the chosen
// axes, their roles found again in a layout, and their root fitted to the page and the printer.
#include "printing/layout_wizard_logic.h"
#include "printing/layout_wizard_parts.h"

#include "printing/element_tree.h"
#include "printing/selection_types.h"

#include <algorithm>
#include <cmath>

namespace korva {

using namespace layout_wizard;

namespace {

// Plans layouts sort by one of these three letters, and AnalyseWizardLayout uses the same test to
// tell a collective plan from a table. The test is case-sensitive, so 'K' fails it.
bool isPlanLetter(char c) { return c == 'k' || c == 'l' || c == 'r'; }

// DrawElementBorders skips a line whose Width is 0, so a positive width is what makes the border
// appear.
void blackLine(Rahmenlinie& b, int width)
{
    b.Width = s16(width);
    b.Color = 0;
    b.Style = 0;
}

// The Inhalt that stands for the element: its first text field's, or its own without one.
std::string& textOf(tdruckformat2& layout, int index)
{
    // Index 0 is the root and can never be a daughter, so any result not above 0 means there is no
    // text field.
    const int field = FindChildElement(layout, index, index, kArtTextfeld);
    return layout.element(field > 0 ? field : index)->Inhalt;
}

// Null and "" differ for all three text functions: CompleteWizardSkeleton leaves the existing text
// alone on null but overwrites it with "".
const char* planText(char letter)
{
    switch (letter) {
    case 'k': return "{kk}";
    case 'l': return "{lk}";
    case 'r': return "{rk}";
    default: return nullptr;
    }
}

// Upper and lower case of k, l and r share one text. 'G' deliberately gives an empty text, while
// offered letters such as 'a', 't', 's' and 'i' give null and keep what the row header already
// holds.
const char* listText(char letter)
{
    switch (letter) {
    case 'k': case 'K': return "{kk}";
    case 'l': case 'L': return "{lk}";
    case 'r': case 'R': return "{rk}";
    case 'f': return "{fk}";
    case 'x': return "{xk}";
    case 'o': return "{vo}";
    case 'G': return "";
    default: return nullptr;
    }
}

// 'f' and 'g' print the same field, and 'S' joins the texts of 't' and 's'. 'O', 'z' and 'Z' can
// be chosen for a table but have no text here.
const char* tableText(char letter)
{
    switch (letter) {
    case 'k': return "{kk}";
    case 'l': return "{lk}";
    case 'r': return "{rk}";
    case 'f': case 'g': return "{fk}";
    case 'x': return "{xk}";
    case 'o': return "{vo}";
    case 't': return "{tk}";
    case 's': return "{sk}";
    case 'S': return "{tk}{sk}";
    case 'u': return "{ku}";
    case 'a': return "{an}";
    default: return nullptr;
    }
}

} // namespace

// The order matters: WizardAxisNames lists its names in the same order, so position i in one
// belongs to position i in the other. A new letter may also need an entry in the text function of
// its kind.
const char* WizardAxisLetters(WizardKind kind)
{
    switch (kind) {
    case WizardKind::Plans: return "klr";
    case WizardKind::List: return "klrfxoatsKLRGi";
    case WizardKind::Collective: return "klr";
    case WizardKind::Table: return "tsSklrfxguoaOzZ";
    default: return "";
    }
}

const char* WizardAxisLabel(WizardKind kind)
{
    switch (kind) {
    case WizardKind::Plans: return "W\xE4hlen Sie die Art der Pl\xE4ne:";
    case WizardKind::List: return "W\xE4hlen Sie die Art der Liste:";
    case WizardKind::Collective: return "W\xE4hlen Sie die Art des Sammelplans:";
    case WizardKind::Table: return "W\xE4hlen Sie die Achsen f\xFCr die Tabelle:";
    default: return "";
    }
}

std::vector<std::string> WizardAxisNames(WizardKind kind)
{
    std::vector<std::string> names;
    // An unknown kind has the letters "", so the loop ends at once and the list stays empty.
    for (const char* c = WizardAxisLetters(kind); *c != 0; ++c)
        names.push_back(SelectionTypeName(SelectionTypeTable(), *c));
    return names;
}

// Inserts twelve elements in index order: eight structural ones, then one text field each for the
// grid, the two headers and the cell. Sizes are set last, from the outer element inwards. The
// roles are only meaningful when the result is true; after a failed insertion the layout is back
// to its bare root.
bool BuildWizardSkeleton(tdruckformat2& layout, WizardKind kind, WizardRoles& roles)
{
    // Tested before anything is cleared, so a refused call leaves the existing layout untouched.
    if (kind == WizardKind::None || layout.element(0) == nullptr)
        return false;
    ClearPrintLayoutKeepRoot(layout);
    roles = WizardRoles{};
    const bool plans = kind == WizardKind::Plans;
    const bool list = kind == WizardKind::List;
    // Row n of the table (counted from 1) becomes element n, so a mother must stand in an earlier
    // row. The roles set after the loop rely on these positions: reordering the rows means
    // changing both.
    struct Row {
        std::uint8_t kind;
        int mother;
        char sort;
    };
    // The rows of the header and cell text fields name their mothers by role, filled below.
    const std::array<Row, 8> rows = {{
        {plans ? kArtSortierung : kArtSeite, 0, '-'},
        {kArtSeite, 1, '-'},
        {kArtSeite, 1, '-'},
        {kArtSeite, 1, '-'},
        {list ? kArtListe : kArtTabelle, 3, '-'},
        {plans ? kArtSpaltenkopf : kArtZeilenkopf, 5, plans ? 't' : (kind == WizardKind::Collective ? 'S' : '-')},
        {plans ? kArtZeilenkopf : kArtSpaltenkopf, 5, plans ? 's' : '-'},
        {kArtTabellenfeld, list ? 7 : 5, '-'},
    }};
    // Runs on through both loops: 1 to 8 for the rows, then 9 to 12 for the text fields. Every
    // insertion is therefore at the end and moves no earlier element.
    int index = 0;
    for (const Row& r : rows) {
        ++index;
        if (insertAt(layout, index, r.kind, r.mother) < 0) {
            ClearPrintLayoutKeepRoot(layout);
            return false;
        }
        layout.element(index)->Sort = r.sort;
    }
    roles.outer = 1;
    roles.head = 2;
    roles.main = 3;
    roles.tail = 4;
    roles.grid = 5;
    // Plans insert the column header before the row header, the other kinds the reverse, so the
    // two roles swap between 6 and 7.
    roles.columnHeader = plans ? 6 : 7;
    roles.rowHeader = plans ? 7 : 6;
    roles.cell = 8;
    // The plans and the collective plan have fixed header texts here because their header axes are
    // not chosen by the user; the empty ones are filled by CompleteWizardSkeleton where a text
    // exists.
    const std::array<std::pair<int, const char*>, 4> texts = {{
        {roles.grid, ""},
        {roles.rowHeader, plans ? "{sk}" : (kind == WizardKind::Collective ? "{tk}{sk}" : "")},
        {roles.columnHeader, plans ? "{tn}" : ""},
        {roles.cell, ""},
    }};
    for (const auto& [mother, text] : texts) {
        ++index;
        if (insertAt(layout, index, kArtTextfeld, mother) < 0) {
            ClearPrintLayoutKeepRoot(layout);
            return false;
        }
        tvformatelement2& t = *layout.element(index);
        const tvformatelement2& m = *layout.element(mother);
        t.Inhalt = text;
        // Leaves 5 units free on either side: in a mother 200 wide the field is 190 wide and runs
        // from 5 to 195.
        t.XPos = 5;
        t.YPos = 0;
        t.XBezug = t.YBezug = kBezugVonAnfang;
        // 10 is 8 + 2, which DrawElementText reads as centred vertically (8) and horizontally (2).
        t.PosBezug = 10;
        setSize(t, m.XSizeMax - 10, m.YSizeMax);
    }
    // Only a list can have several column headers; the other kinds store their single one, so that
    // listColumns is filled for every kind.
    if (list)
        CollectWizardListColumns(layout, roles);
    else
        roles.listColumns = {roles.columnHeader};

    const tvformatelement2& root = *layout.element(0);
    tvformatelement2& outer = *layout.element(roles.outer);
    // Two plans share the height of the root: with a root of 2740 each outer element is 1370 high.
    setSize(outer, root.XSizeMax, plans ? root.YSizeMax / 2 : root.YSizeMax);
    // With kWartNurFallsVorgaengerFertig, RenderElement holds the element back until all earlier
    // sisters are finished.
    outer.W_art |= kWartNurFallsVollstaendig | kWartNurFallsVorgaengerFertig;
    setSize(*layout.element(roles.head), outer.XSizeMax, 100);
    setSize(*layout.element(roles.tail), outer.XSizeMax, 100);
    // Head, main and tail together must fill the outer height: 1370 less 100 and 100 leaves 1170
    // for the main page.
    setSize(*layout.element(roles.main), outer.XSizeMax, outer.YSizeMax - 200);
    tvformatelement2& grid = *layout.element(roles.grid);
    for (Rahmenlinie* b : {&grid.Links, &grid.Rechts, &grid.Oben, &grid.Unten})
        blackLine(*b, 3);
    tvformatelement2& rowHeader = *layout.element(roles.rowHeader);
    // The row header gets only horizontal lines and the column header only vertical ones, both
    // thinner than the grid's frame of 3.
    blackLine(rowHeader.Oben, 1);
    blackLine(rowHeader.Unten, 1);
    tvformatelement2& columnHeader = *layout.element(roles.columnHeader);
    blackLine(columnHeader.Links, 1);
    blackLine(columnHeader.Rechts, 1);
    return true;
}

// Puts the chosen axis letters into Sort and the matching field texts into the skeleton. `column`
// counts for tables only. The roles must belong to this layout, because the elements that receive
// a Sort are used without a check.
void CompleteWizardSkeleton(tdruckformat2& layout, const WizardRoles& roles, WizardKind kind, char row, char column)
{
    const auto write = [&layout](int element, const char* text) {
        // A role of 0 means that the element does not exist, and a null text means that the letter
        // has none; both leave the layout as it is.
        if (element > 0 && text != nullptr)
            textOf(layout, element) = text;
    };
    switch (kind) {
    case WizardKind::Plans:
        // The chosen letter repeats the whole plan for each member, while the headers inside keep
        // the 't' and 's' from the skeleton.
        layout.element(roles.outer)->Sort = row;
        write(roles.grid, planText(row));
        break;
    case WizardKind::List:
        layout.element(roles.rowHeader)->Sort = row;
        write(roles.rowHeader, listText(row));
        break;
    case WizardKind::Collective:
        // The choice goes to the column header here, since the row header of a collective plan
        // already has 'S' and its text from the skeleton.
        layout.element(roles.columnHeader)->Sort = row;
        write(roles.columnHeader, planText(row));
        break;
    case WizardKind::Table:
        layout.element(roles.columnHeader)->Sort = column;
        layout.element(roles.rowHeader)->Sort = row;
        write(roles.rowHeader, tableText(row));
        write(roles.columnHeader, tableText(column));
        break;
    default: break;
    }
}

void CollectWizardListColumns(const tdruckformat2& layout, WizardRoles& roles)
{
    roles.listColumns = CollectColumnHeaders(layout, roles.grid);
    // Columns beyond the capacity stay in the layout; they are only left out of the roles.
    if (roles.listColumns.size() > static_cast<std::size_t>(kWizardColumnCapacity))
        roles.listColumns.resize(kWizardColumnCapacity);
}

// Finds the outer element, then head, main, tail and grid among its daughters, and finally the
// headers and the cell. Missing pages are inserted and page widths set on the way, so the layout
// and the roles may have changed even when the result is false; kindOut is written only on
// success.
bool AnalyseWizardLayout(tdruckformat2& layout, WizardRoles& roles, WizardKind& kindOut)
{
    roles = WizardRoles{};
    if (layout.Count < 1)
        return false;
    int candidate = 1;
    // Filters around the layout are passed by going down to the first daughter that can be an
    // outer element or another filter. `next` always lies above `candidate`, so the walk ends.
    while (layout.element(candidate)->Art == kArtFilter) {
        int next = 0;
        for (int i = candidate + 1; i <= layout.Count && next == 0; ++i) {
            const tvformatelement2& e = *layout.element(i);
            if (e.Mutter == candidate && (e.Art == kArtSeite || e.Art == kArtSortierung || e.Art == kArtFilter))
                next = i;
        }
        if (next == 0)
            return false;
        candidate = next;
    }
    roles.outer = candidate;
    const std::uint8_t outerKind = layout.element(candidate)->Art;
    // 1 plans, 2 list, 8 some table, 9 not yet known
    int kind = outerKind == kArtSortierung ? 1 : (outerKind == kArtSeite ? 9 : 0);
    if (kind == 0)
        return false;
    const auto outerWidth = [&] { return layout.element(roles.outer)->XSizeMax; };
    const auto outerHeight = [&] { return layout.element(roles.outer)->YSizeMax; };
    // Every role at or after an inserted position moves one place up.
    const auto shift = [&roles](int position) {
        // The outer element is left out because insertions happen behind it. Roles not yet found
        // are 0 and stay so, as every position is above 0.
        for (int* r : {&roles.head, &roles.main, &roles.tail, &roles.grid})
            if (*r >= position)
                ++*r;
    };
    const auto newPage = [&](int position, int height) {
        if (insertAt(layout, position, kArtSeite, roles.outer) < 0)
            return false;
        shift(position);
        setSize(*layout.element(position), outerWidth(), height);
        return true;
    };
    // Count is read anew in each round because newPage makes the layout longer while the loop
    // runs.
    for (int i = roles.outer + 1; i <= layout.Count; ++i) {
        tvformatelement2* e = layout.element(i);
        if (e->Mutter != roles.outer)
            continue;
        if (e->Art == kArtSeite) {
            if (roles.grid == 0) {
                int grid = FindChildElement(layout, i, i, kArtTabelle);
                bool isList = false;
                // A list is looked for only while the kind is open; under a Sortierung only a
                // table can be the grid.
                if (grid < 0 && kind == 9) {
                    grid = FindChildElement(layout, i, i, kArtListe);
                    isList = grid > 0;
                }
                if (grid > 0) {
                    if (kind == 9)
                        kind = isList ? 2 : 8;
                    roles.main = i;
                    roles.grid = grid;
                    // The main page needs a head in front of it, so an empty one of height 0 takes
                    // its place. With main at 2 and grid at 3, the insertion gives head 2, main 3
                    // and grid 4; shift can do this because both roles were set beforehand.
                    if (roles.head == 0) {
                        if (!newPage(i, 0))
                            return false;
                        roles.head = i;
                        ++i; // the main page moved on by one
                    }
                }
            }
            e = layout.element(i);
            // The first page without a grid becomes the head. The next page that is neither head
            // nor main becomes the tail, even if it stands before the grid; further pages get no
            // role.
            if (roles.grid == 0 && roles.head == 0)
                roles.head = i;
            else if (roles.tail == 0 && i != roles.main && i != roles.head)
                roles.tail = i;
            e->XSizeMax = e->XSizeMin = s16(outerWidth());
        } else if ((e->Art == kArtTabelle || e->Art == kArtListe) && roles.grid == 0) {
            const bool isList = e->Art == kArtListe;
            if (isList && kind == 1)
                return false;
            if (kind == 9)
                kind = isList ? 2 : 8;
            // The grid lies directly under the outer element, so up to two pages are put in front
            // of it. For a grid at 2 without a head: head 2, main 3, grid 4.
            if (roles.head == 0) {
                if (!newPage(i, 0))
                    return false;
                roles.head = i;
                ++i;
            }
            const int headHeight = layout.element(roles.head)->YSizeMax;
            if (!newPage(i, outerHeight() - headHeight))
                return false;
            roles.main = i;
            // roles.grid was still 0 during the insertions and was not shifted, so it is set by
            // hand; the grid is then hung under its new main page.
            roles.grid = i + 1;
            layout.element(roles.grid)->Mutter = s16(roles.main);
            ++i;
        }
    }
    if (roles.main == 0 || roles.grid == 0 || kind == 9)
        return false;
    if (roles.tail == 0) {
        // Appended at the end, so no index already found moves and no shift is needed.
        const int position = layout.Count + 1;
        if (insertAt(layout, position, kArtSeite, roles.outer) < 0)
            return false;
        setSize(*layout.element(position), outerWidth(), 0);
        roles.tail = position;
    }
    roles.rowHeader = FindChildElement(layout, roles.grid, roles.grid, kArtZeilenkopf);
    roles.columnHeader = FindChildElement(layout, roles.grid, roles.grid, kArtSpaltenkopf);
    if (roles.rowHeader <= 0 || roles.columnHeader <= 0)
        return false;
    const char rowLetter = layout.element(roles.rowHeader)->Sort;
    const char columnLetter = layout.element(roles.columnHeader)->Sort;
    // A row header with 'S' and a column header with 'k' give 3, the collective plan; 'S' with 'f'
    // gives 4, an ordinary table. The numbers are cast to WizardKind at the end and must match its
    // values.
    if (kind == 8)
        kind = rowLetter == 'S' && isPlanLetter(columnLetter) ? 3 : 4;
    if (kind == 1) {
        // The two headers must be 't' and 's', in either order; the skeleton itself gives "st".
        const std::string letters{rowLetter, columnLetter};
        if (!isPlanLetter(layout.element(roles.outer)->Sort) || (letters != "ts" && letters != "st"))
            return false;
    }
    if (kind == 2) {
        CollectWizardListColumns(layout, roles);
        if (roles.listColumns.empty())
            return false;
        // In a list the cells hang under the column headers, so the first column stands for all
        // and its cell is measured.
        roles.columnHeader = roles.listColumns.front();
        roles.cell = FindChildElement(layout, roles.columnHeader, roles.columnHeader, kArtTabellenfeld);
    } else {
        roles.listColumns = {roles.columnHeader};
        roles.cell = FindChildElement(layout, roles.grid, roles.grid, kArtTabellenfeld);
    }
    if (roles.cell <= 0)
        return false;
    // The cell's size is the divisor below, so zero or negative extents are refused.
    const tvformatelement2& cell = *layout.element(roles.cell);
    if (cell.XSizeMax <= 0 || cell.YSizeMax <= 0)
        return false;
    const tvformatelement2& rh = *layout.element(roles.rowHeader);
    const tvformatelement2& ch = *layout.element(roles.columnHeader);
    // Whole cells that fit into the header: a height of 1170 with cells of 130 gives 9 rows. The
    // maxima are at least 1, while the minima may be 0.
    roles.rowsMax = std::max(1, rh.YSizeMax / cell.YSizeMax);
    roles.columnsMax = std::max(1, ch.XSizeMax / cell.XSizeMax);
    roles.rowsMin = rh.YSizeMin / cell.YSizeMax;
    roles.columnsMin = ch.XSizeMin / cell.XSizeMax;
    kindOut = static_cast<WizardKind>(kind);
    return true;
}

// Divides the paper evenly among n plans. The part of the paper that the root leaves free becomes
// the gap after each plan, and n below 1 counts as 1.
void SetPlansPerPage(tdruckformat2& layout, const WizardRoles& roles, int n, int paperHeight)
{
    tvformatelement2& root = *layout.element(0);
    tvformatelement2& outer = *layout.element(roles.outer);
    outer.YPos = 0;
    outer.YNach = s16(paperHeight - root.YSizeMax);
    // With paper 2970, root 2740 and n = 2 the gap is 230 and the height 1485 - 230 = 1255; two
    // plans and one gap then give exactly 2740.
    const int height = std::max(1, paperHeight / std::max(1, n) - outer.YNach);
    outer.YSizeMin = outer.YSizeMax = s16(height);
    tvformatelement2& main = *layout.element(roles.main);
    // Head and tail keep their heights, so the main page takes up the whole change.
    main.YSizeMin = main.YSizeMax = s16(height - layout.element(roles.head)->YSizeMax - layout.element(roles.tail)->YSizeMax);
    ConstrainElementHeights(layout, roles.outer);
    ConstrainElementHeights(layout, roles.main);
}

// Works from the outside in, since each level is limited by the one around it: root, outer
// element, then the three pages. The outer element is only ever made smaller. Without a valid
// outer role nothing happens.
void FitWizardSkeletonToRoot(tdruckformat2& layout, const WizardRoles& roles)
{
    if (roles.outer <= 0 || roles.outer > layout.Count)
        return;
    ConstrainElementHeights(layout, 0);
    ConstrainElementWidths(layout, 0);
    const tvformatelement2& root = *layout.element(0);
    tvformatelement2& outer = *layout.element(roles.outer);
    setSize(outer, std::min(outer.XSizeMax, root.XSizeMax), std::min(outer.YSizeMax, root.YSizeMax));
    ConstrainElementHeights(layout, roles.outer);
    ConstrainElementWidths(layout, roles.outer);
    tvformatelement2& main = *layout.element(roles.main);
    main.YSizeMin = main.YSizeMax =
        s16(outer.YSizeMax - layout.element(roles.tail)->YSizeMax - layout.element(roles.head)->YSizeMax);
    ConstrainElementHeights(layout, roles.main);
    for (int page : {roles.head, roles.tail, roles.main}) {
        tvformatelement2& p = *layout.element(page);
        p.XSizeMin = p.XSizeMax = outer.XSizeMax;
        ConstrainElementWidths(layout, page);
    }
}

// Keeps the root's margins to the paper edges when the printer or its orientation changes, then
// cuts the root to the printable area. `turned` swaps the roles of x and y between the old and the
// new page.
void AdjustRootToPrinter(tvformatelement2& r, const PageMetricsRecord& before, const PageMetricsRecord& m, bool turned)
{
    // Copied first, because the position is overwritten before the old margins are worked out.
    const int oldX = r.XPos, oldY = r.YPos, oldW = r.XSizeMax, oldH = r.YSizeMax;
    // The position stays at least 100 units before the far printable edge. The lower limit is
    // applied last, so the printer's offset wins on a very narrow page.
    r.XPos = s16(std::max(std::min(turned ? oldY : oldX, m.OffsetX + m.PrintableWidth - 100), static_cast<int>(m.OffsetX)));
    r.YPos = s16(std::max(std::min(turned ? oldX : oldY, m.OffsetY + m.PrintableHeight - 100), static_cast<int>(m.OffsetY)));
    const int right = turned ? before.PaperHeight - oldH - oldY : before.PaperWidth - oldW - oldX;
    const int bottom = turned ? before.PaperWidth - oldW - oldX : before.PaperHeight - oldH - oldY;
    // Turning a 2100 x 2970 page with a root at 50, 100 of 2000 x 2740 gives a right margin of
    // 2970 - 2740 - 100 = 130. On the new width of 2970, with XPos at 100, the root becomes 2740
    // wide unless the printable area ends earlier.
    r.XSizeMax = s16(std::min(m.PaperWidth - r.XPos - right, m.PrintableWidth + m.OffsetX - r.XPos));
    r.YSizeMax = s16(std::min(m.PaperHeight - r.YPos - bottom, m.PrintableHeight + m.OffsetY - r.YPos));
    r.XSizeMin = r.XSizeMax;
    r.YSizeMin = r.YSizeMax;
}

} // namespace korva
