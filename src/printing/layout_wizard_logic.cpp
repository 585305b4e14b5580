/*
 * Keeps one layout as an indexed element list with element 0 as its root, and a set of roles that
 * hold the indexes of the outer area, head, foot, grid, headers and cells. chooseKind and
 * chooseAxes build a skeleton, while takeLayout and open find the roles in an existing layout; the
 * size, line, text, column, filter and background calls then work through those roles. Inserting
 * or deleting shifts the indexes behind it, so text field, column and filter changes end in
 * reanalyse. handOver finally copies the result into the caller's layout.
 */
#include "printing/layout_wizard_logic.h"
#include "printing/layout_wizard_parts.h"

#include "printing/element_tree.h"
#include "printing/field_codes.h"
#include "printing/layout_file.h"
#include "printing/layout_fitting.h"
#include "printing/printing_services.h"
#include "printing/selection_types.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <new>

namespace korva {

using namespace layout_wizard;

LayoutWizardLogic::LayoutWizardLogic(const tdaten2& plan) : m_plan(plan)
{
    // The layout must have its root from the start: methods such as applyLeftMargin dereference
    // element 0 without a test.
    InitPrintLayout(m_layout);
    NewPrintLayout(m_layout);
}

// First step of a new layout: builds the skeleton for the kind and sets the state to 1. None is
// refused before anything changes. If the skeleton cannot be built, the roles are emptied so that
// no index into a half-built layout stays in use.
bool LayoutWizardLogic::chooseKind(WizardKind kind)
{
    if (kind == WizardKind::None)
        return false;
    if (!BuildWizardSkeleton(m_layout, kind, m_roles)) {
        m_roles = WizardRoles{};
        return false;
    }
    m_kind = kind;
    m_state = 1;
    m_modified = true;
    if (kind == WizardKind::Plans)
        spreadDayColumns();
    return true;
}

// Runs from chooseKind for plans, once the skeleton has given the roles their indexes. It gives up
// without a change when a role has no element or the plan has no entry for the column header's
// selection letter, which also keeps the division below from dividing by zero.
void LayoutWizardLogic::spreadDayColumns()
{
    // The days share the width beside the head column, so that a cell holds subject, class and
    // room of a lesson rather than cutting them; never narrower than the standard cell.
    tvformatelement2* outer = m_layout.element(m_roles.outer);
    tvformatelement2* grid = m_layout.element(m_roles.grid);
    tvformatelement2* header = m_layout.element(m_roles.columnHeader);
    tvformatelement2* cell = m_layout.element(m_roles.cell);
    if (outer == nullptr || grid == nullptr || header == nullptr || cell == nullptr)
        return;
    const int days = SelectionTypeCount(m_plan, header->Sort);
    if (days < 1)
        return;
    // Example: an outer width of 1900, a grid at position 0 that is 200 wide and 5 days give (1900
    // - 0 - 200) / 5 = 340. A standard cell of 400 would win over that, and the columns together
    // would then be wider than the space left.
    const int width = std::max<int>(cell->XSizeMax, (outer->XSizeMax - grid->XPos - grid->XSizeMax) / days);
    header->XSizeMin = header->XSizeMax = s16(width);
    cell->XSizeMin = cell->XSizeMax = s16(width);
    // The text stays 10 units narrower than its field, which leaves 5 on either side when it
    // starts at 5, as newTextField places it.
    for (int f : textFields(m_roles.columnHeader))
        m_layout.element(f)->XSizeMin = m_layout.element(f)->XSizeMax = s16(width - 10);
    for (int f : textFields(m_roles.cell))
        m_layout.element(f)->XSizeMin = m_layout.element(f)->XSizeMax = s16(width - 10);
}

// Second step: completes the skeleton with the selection letters for rows and columns, using the
// roles and the kind that chooseKind stored. State 2 is the one takeLayout and open reach
// directly.
void LayoutWizardLogic::chooseAxes(char row, char column)
{
    CompleteWizardSkeleton(m_layout, m_roles, m_kind, row, column);
    m_state = 2;
    m_modified = true;
}

// Copies the subtree at `index` of the source under this layout's root and looks for the wizard's
// roles in it. What was here before is cleared first, so a false means that the old content is
// gone too and the wizard is back at state 0 with no kind.
bool LayoutWizardLogic::takeLayout(const tdruckformat2& source, int index)
{
    ClearPrintLayoutKeepRoot(m_layout);
    if (!CopyElementSubtree(source, index, m_layout, 0, 1) || !AnalyseWizardLayout(m_layout, m_roles, m_kind)) {
        ClearPrintLayoutKeepRoot(m_layout);
        m_roles = WizardRoles{};
        m_kind = WizardKind::None;
        m_state = 0;
        return false;
    }
    m_state = 2;
    m_modified = false;
    return true;
}

// Back to the empty start, with the shared current file name cleared as well, so that the new
// layout is not taken for the file opened or saved before.
void LayoutWizardLogic::newLayout()
{
    // Clearing keeps the root, so there has to be one to keep; without it a fresh layout is made
    // first.
    if (m_layout.element(0) == nullptr)
        NewPrintLayout(m_layout);
    ClearPrintLayoutKeepRoot(m_layout);
    m_roles = WizardRoles{};
    m_kind = WizardKind::None;
    m_state = 0;
    m_separator = 0;
    m_modified = false;
    printingServices().CurrentLayoutFileName.clear();
}

// Loads straight into the wizard's own layout. A file that loads but does not fit the wizard's
// pattern counts as a failure as well, and newLayout then throws away what was loaded; the
// previous layout does not come back.
bool LayoutWizardLogic::open(const std::filesystem::path& file)
{
    // The separator is an index into the layout about to be replaced and means nothing in the next
    // one.
    m_separator = 0;
    m_state = 0;
    if (LoadPrintLayout(m_plan, m_layout, file) && AnalyseWizardLayout(m_layout, m_roles, m_kind)) {
        printingServices().CurrentLayoutFileName = file.string();
        m_state = 2;
        m_modified = false;
        return true;
    }
    newLayout();
    return false;
}

// The file name and the modified flag change after a successful write and not before, so a failed
// save still counts as unsaved work under the old name.
bool LayoutWizardLogic::save(const std::filesystem::path& file)
{
    if (!SavePrintLayout(m_plan, m_layout, file))
        return false;
    printingServices().CurrentLayoutFileName = file.string();
    m_modified = false;
    return true;
}

// Finds the roles again after elements were inserted or deleted, since the stored indexes may then
// point to other elements. The kind goes through a local copy, so m_kind keeps its value when the
// layout is not recognised.
void LayoutWizardLogic::reanalyse()
{
    WizardKind kind = m_kind;
    if (AnalyseWizardLayout(m_layout, m_roles, kind))
        m_kind = kind;
}

// The position in this list is the tab number that contentArea and contentAreaWord take. A list
// has two tabs per column from 4 on: 4 and 5 belong to column 1, 6 and 7 to column 2. Other kinds
// end at tab 5.
std::vector<std::string> LayoutWizardLogic::contentTabs() const
{
    // The literal is split after \xDF because the following b is a hex digit and would otherwise
    // be read as part of the escape. The same goes for the e in the size titles.
    std::vector<std::string> tabs = {"Kopfbereich", "Fu\xDF" "bereich", "Tabellenkopf", "Zeilenkopf"};
    if (m_kind == WizardKind::List) {
        for (std::size_t n = 1; n <= m_roles.listColumns.size(); ++n) {
            tabs.push_back(std::to_string(n) + ". Spaltenkopf");
            tabs.push_back(std::to_string(n) + ". Tabellenfeld");
        }
    } else {
        tabs.push_back("Spaltenkopf");
        tabs.push_back("Tabellenfeld");
    }
    return tabs;
}

// Numbered differently from contentTabs: tab 0 is the whole plan, and a list has one tab per
// column from 4 on. sizePage, applyWidth and applyHeight expect these numbers.
std::vector<std::string> LayoutWizardLogic::sizeTabs() const
{
    std::vector<std::string> tabs = {"Plan", "Kopfbereich", "Fu\xDF" "bereich", "Tabellenkopf"};
    if (m_kind == WizardKind::List) {
        for (std::size_t n = 1; n <= m_roles.listColumns.size(); ++n)
            tabs.push_back(std::to_string(n) + ". Tabellenfeld");
    } else {
        tabs.push_back("Tabellenfeld");
    }
    return tabs;
}

// Sets least and greatest width alike, which makes the width fixed. Index 0 is left alone: it is
// the root, and it also stands for a role that was not found.
void LayoutWizardLogic::setWidth(int index, int value)
{
    if (tvformatelement2* e = m_layout.element(index); e != nullptr && index > 0)
        e->XSizeMin = e->XSizeMax = s16(value);
}

void LayoutWizardLogic::setHeight(int index, int value)
{
    if (tvformatelement2* e = m_layout.element(index); e != nullptr && index > 0)
        e->YSizeMin = e->YSizeMax = s16(value);
}

// Turns a negative search result into 0, so callers can test for "no cell" with a single
// comparison.
int LayoutWizardLogic::firstCell(int mother) const { return std::max(0, FindChildElement(m_layout, mother, mother, kArtTabellenfeld)); }

// Size tab 4 is column 1, tab 5 column 2 and so on. Tabs below 4 also give column 1, and a tab
// past the last column gives 0.
int LayoutWizardLogic::listColumnOfTab(int tab) const
{
    const std::size_t n = static_cast<std::size_t>(std::max(1, tab - 3));
    return n <= m_roles.listColumns.size() ? m_roles.listColumns[n - 1] : 0;
}

// Collects what a size tab shows: the element, its title, the present measures in centimetres and
// their limits. Without a skeleton or an outer area the page stays at its defaults; the lambdas
// below dereference their elements, so this test has to come first.
WizardSizePage LayoutWizardLogic::sizePage(int tab) const
{
    WizardSizePage page;
    if (!hasSkeleton() || m_roles.outer == 0)
        return page;
    // Elements store hundredths of a centimetre, so a stored 250 is shown as 2.5.
    const auto h = [this](int i) { return m_layout.element(i)->YSizeMax; };
    const auto w = [this](int i) { return m_layout.element(i)->XSizeMax; };
    const tvformatelement2& root = *m_layout.element(0);
    const bool plansLike = m_kind == WizardKind::Plans || m_kind == WizardKind::Collective;
    const bool list = m_kind == WizardKind::List;
    // Tabs from 4 on share one case; the real tab number is still needed there to find the list
    // column.
    switch (std::min(tab, 4)) {
    case 0:
        page.element = m_roles.outer;
        page.title = plansLike ? "Ma\xDF" "e des Gesamtplans (einschl. Kopf-/Fu\xDF" "bereich)"
                     : list    ? "Ma\xDF" "e der Liste (einschl. Kopf-/Fu\xDF" "bereich)"
                               : "Ma\xDF" "e der Tabelle (einschl. Kopf-/Fu\xDF" "bereich)";
        // The plan must stay higher than head and foot together by at least 0.1 cm. With a head of
        // 200 and a foot of 100 the lower limit is 3.1 cm; the upper one is the root's height.
        page.height = {true, h(m_roles.outer) / 100.0, (h(m_roles.head) + h(m_roles.tail)) / 100.0 + 0.1, root.YSizeMax / 100.0};
        // Narrower than the grid's head field the plan cannot be.
        page.width = {true, w(m_roles.outer) / 100.0, w(m_roles.grid) / 100.0 + 0.1, root.XSizeMax / 100.0};
        page.left = {true, root.XPos / 100.0, 0, printingServices().PageMetrics.PaperWidth / 100.0};
        page.top = {true, root.YPos / 100.0, 0, printingServices().PageMetrics.PaperHeight / 100.0};
        page.plansButtons = m_kind == WizardKind::Plans;
        break;
    case 1:
    case 2: {
        const int area = tab == 1 ? m_roles.head : m_roles.tail;
        const int other = tab == 1 ? m_roles.tail : m_roles.head;
        page.element = area;
        page.title = tab == 1 ? "Kopfbereich" : "Fu\xDF" "bereich";
        page.hideBox = true;
        // A height of 0 is the mark for a hidden area; setAreaHidden writes it and prepareHandover
        // removes areas that carry it.
        page.hidden = h(area) == 0;
        // The area may grow until the other area and the grid's head field fill the rest: an outer
        // height of 2000, another area of 100 and a grid of 150 allow 17.5 cm.
        page.height = {!page.hidden, h(area) / 100.0, 0.01, (h(m_roles.outer) - h(other) - h(m_roles.grid)) / 100.0};
        break;
    }
    case 3:
        page.element = m_roles.grid;
        page.title = plansLike ? "Ma\xDF" "e des Plankopffelds (links oben)"
                     : list    ? "Ma\xDF" "e des Listenkopffelds (links oben)"
                               : "Ma\xDF" "e des Tabellenkopffelds (links oben)";
        page.height = {true, h(m_roles.grid) / 100.0, 0, h(m_roles.main) / 100.0};
        page.width = {true, w(m_roles.grid) / 100.0, 0, w(m_roles.main) / 100.0};
        break;
    default: {
        const int cell = list ? firstCell(listColumnOfTab(tab)) : firstCell(m_roles.grid);
        page.element = cell;
        page.title = plansLike ? "Ma\xDF" "e eines Planeintrags"
                     : list    ? "Ma\xDF" "e des " + std::to_string(tab - 3) + ". Listenfelds"
                               : "Ma\xDF" "e eines Tabelleneintrags";
        // Without a cell, index 0 would read the root's size, so both measures then stay at their
        // defaults.
        if (cell > 0) {
            page.height = {true, h(cell) / 100.0, 0.01, h(m_roles.main) / 100.0};
            page.width = {true, w(cell) / 100.0, 0.01, w(m_roles.main) / 100.0};
        }
        page.multiple = !list;
        break;
    }
    }
    return page;
}

// Takes a width in centimetres for a tab numbered as in sizeTabs and carries it to the elements
// that must follow. Tabs 1 and 2 change no element here, as head and foot take their width from
// the whole plan in tab 0.
void LayoutWizardLogic::applyWidth(int tab, double cm)
{
    if (!hasSkeleton())
        return;
    const int v = cmToTenths(cm);
    m_modified = true;
    if (tab == 0) {
        // The outer area, head, foot and main part share one width. All four are written before
        // the first is constrained, so no constraint runs while the others still hold the old
        // value.
        for (int e : {m_roles.outer, m_roles.head, m_roles.tail, m_roles.main})
            setWidth(e, v);
        for (int e : {m_roles.outer, m_roles.head, m_roles.tail, m_roles.main})
            ConstrainElementWidths(m_layout, e);
    } else if (tab == 3) {
        // The grid's head field and the row headers form the same left column, so they change
        // together.
        setWidth(m_roles.grid, v);
        setWidth(m_roles.rowHeader, v);
        ConstrainElementWidths(m_layout, m_roles.grid);
        ConstrainElementWidths(m_layout, m_roles.rowHeader);
    } else if (tab >= 4 && m_kind == WizardKind::List) {
        const int column = listColumnOfTab(tab);
        const int cell = firstCell(column);
        if (cell == 0)
            return;
        // In a list a column header has one cell below it, so both get the same width, and the
        // other columns stay as they are.
        setWidth(cell, v);
        m_roles.cell = cell;
        setWidth(column, v);
        ConstrainElementWidths(m_layout, cell);
        ConstrainElementWidths(m_layout, column);
    } else if (tab >= 4) {
        setWidth(m_roles.cell, v);
        tvformatelement2& ch = *m_layout.element(m_roles.columnHeader);
        // The header spans the repeated cells, so its limits are the cell width times the column
        // counts: a width of 300 with 1 to 5 columns gives 300 to 1500.
        ch.XSizeMin = s16(v * m_roles.columnsMin);
        ch.XSizeMax = s16(v * m_roles.columnsMax);
        ConstrainElementWidths(m_layout, m_roles.cell);
        ConstrainElementWidths(m_layout, m_roles.columnHeader);
    }
}

// Counterpart of applyWidth for heights, with the same tab numbers. Here tabs 1 and 2 do have an
// effect, and for a list the column tabs all act on the whole row.
void LayoutWizardLogic::applyHeight(int tab, double cm)
{
    if (!hasSkeleton())
        return;
    const int v = cmToTenths(cm);
    m_modified = true;
    const auto h = [this](int i) { return m_layout.element(i)->YSizeMax; };
    if (tab <= 2) {
        const int e = tab == 0 ? m_roles.outer : (tab == 1 ? m_roles.head : m_roles.tail);
        setHeight(e, v);
        // The main part gets what head and foot leave over: 2000 - 100 - 200 = 1700. It has to be
        // worked out after the new height is stored, because the lambda reads the elements as they
        // now are.
        setHeight(m_roles.main, h(m_roles.outer) - h(m_roles.tail) - h(m_roles.head));
        ConstrainElementHeights(m_layout, e);
        ConstrainElementHeights(m_layout, m_roles.main);
    } else if (tab == 3) {
        // The grid's head field and the column headers form the top row and share its height; in a
        // list this holds for each column's header.
        setHeight(m_roles.grid, v);
        if (m_kind == WizardKind::List) {
            for (int c : m_roles.listColumns) {
                setHeight(c, v);
                ConstrainElementHeights(m_layout, c);
            }
        } else {
            setHeight(m_roles.columnHeader, v);
            ConstrainElementHeights(m_layout, m_roles.grid);
            ConstrainElementHeights(m_layout, m_roles.columnHeader);
        }
    } else {
        if (m_kind == WizardKind::List) {
            // All list cells share one height.
            for (int c : m_roles.listColumns)
                if (const int cell = firstCell(c); cell > 0) {
                    setHeight(cell, v);
                    ConstrainElementHeights(m_layout, cell);
                    m_roles.cell = cell;
                }
        } else {
            m_roles.cell = firstCell(m_roles.grid);
            setHeight(m_roles.cell, v);
            ConstrainElementHeights(m_layout, m_roles.cell);
        }
        // Read back from the element instead of taking `v`, so the row header is built on the
        // height the cell has after it was constrained.
        const int cellHeight = h(m_roles.cell);
        tvformatelement2& rh = *m_layout.element(m_roles.rowHeader);
        // As with the columns in applyWidth, the row header spans the repeated rows: a height of
        // 100 with 5 to 10 rows gives 500 to 1000.
        rh.YSizeMin = s16(cellHeight * m_roles.rowsMin);
        rh.YSizeMax = s16(cellHeight * m_roles.rowsMax);
        ConstrainElementHeights(m_layout, m_roles.rowHeader);
    }
}

// The root begins at the margin and reaches to the right edge of the paper. Paper 2100 wide with a
// margin of 1.5 cm gives position 150 and width 1950. The lower bound of 1 keeps a margin as wide
// as the paper from giving an empty or negative width.
void LayoutWizardLogic::applyLeftMargin(double cm)
{
    tvformatelement2& root = *m_layout.element(0);
    root.XPos = s16(cmToTenths(cm));
    root.XSizeMin = root.XSizeMax = s16(std::max(1, printingServices().PageMetrics.PaperWidth - root.XPos));
    m_modified = true;
    // The skeleton was laid out for the old root, so it is fitted once the new root size is in
    // place.
    FitWizardSkeletonToRoot(m_layout, m_roles);
}

void LayoutWizardLogic::applyTopMargin(double cm)
{
    tvformatelement2& root = *m_layout.element(0);
    root.YPos = s16(cmToTenths(cm));
    root.YSizeMin = root.YSizeMax = s16(std::max(1, printingServices().PageMetrics.PaperHeight - root.YPos));
    m_modified = true;
    FitWizardSkeletonToRoot(m_layout, m_roles);
}

void LayoutWizardLogic::setPlansPerPage(int n)
{
    if (!hasSkeleton() || m_kind != WizardKind::Plans)
        return;
    SetPlansPerPage(m_layout, m_roles, n, printingServices().PageMetrics.PaperHeight);
    m_modified = true;
}

// Hides or shows the head (tab 1) or foot (tab 2) through its height. Showing an area again does
// not restore its earlier height: that was overwritten with 0, so the area starts at 1, the
// smallest value that does not count as hidden.
void LayoutWizardLogic::setAreaHidden(int tab, bool hidden)
{
    if (!hasSkeleton() || (tab != 1 && tab != 2))
        return;
    const int area = tab == 1 ? m_roles.head : m_roles.tail;
    tvformatelement2& a = *m_layout.element(area);
    if (hidden)
        a.YSizeMax = 0;
    else if (a.YSizeMax == 0)
        a.YSizeMax = 1;
    a.YSizeMin = a.YSizeMax;
    const auto h = [this](int i) { return m_layout.element(i)->YSizeMax; };
    // The main part takes over the space of a hidden area, or gives back the one unit of an area
    // shown again.
    setHeight(m_roles.main, h(m_roles.outer) - h(m_roles.tail) - h(m_roles.head));
    ConstrainElementHeights(m_layout, area);
    ConstrainElementHeights(m_layout, m_roles.main);
    m_modified = true;
}

// Sets how many rows and columns a plan or table may have and sizes the headers to match. Lists
// are left out, as their columns are separate elements and not repeats of one cell.
void LayoutWizardLogic::setCellCounts(int rowsMin, int rowsMax, int columnsMin, int columnsMax)
{
    if (!hasSkeleton() || m_kind == WizardKind::List)
        return;
    // The upper counts are settled first because the lower ones are clamped to them: 8 to 5 rows
    // becomes 5 to 5. A lower count of 0 is allowed, an upper one is at least 1.
    m_roles.rowsMax = std::clamp(rowsMax, 1, 200);
    m_roles.columnsMax = std::clamp(columnsMax, 1, 200);
    m_roles.rowsMin = std::clamp(rowsMin, 0, m_roles.rowsMax);
    m_roles.columnsMin = std::clamp(columnsMin, 0, m_roles.columnsMax);
    tvformatelement2& cell = *m_layout.element(m_roles.cell);
    tvformatelement2& rh = *m_layout.element(m_roles.rowHeader);
    tvformatelement2& ch = *m_layout.element(m_roles.columnHeader);
    rh.YSizeMin = s16(cell.YSizeMax * m_roles.rowsMin);
    rh.YSizeMax = s16(cell.YSizeMax * m_roles.rowsMax);
    ch.XSizeMin = s16(cell.XSizeMax * m_roles.columnsMin);
    ch.XSizeMax = s16(cell.XSizeMax * m_roles.columnsMax);
    // With a single row and a single column the entries are set to overlay one another; any other
    // count takes the bit away again and leaves the cell's other bits as they were.
    if (m_roles.rowsMax == 1 && m_roles.columnsMax == 1)
        cell.W_art |= kWartEintraegeUeberlagern;
    else
        cell.W_art &= static_cast<std::uint16_t>(~kWartEintraegeUeberlagern);
    m_modified = true;
}

// --- lines -----------------------------------------------------------------------------------

int LayoutWizardLogic::lineElement(WizardLineTab tab) const
{
    switch (tab) {
    case WizardLineTab::Whole: return m_roles.outer;
    case WizardLineTab::Grid: return m_roles.grid;
    case WizardLineTab::Rows: return m_roles.rowHeader;
    // In a list the first column stands for all of them when a line is read.
    case WizardLineTab::Columns: return m_kind == WizardKind::List && !m_roles.listColumns.empty() ? m_roles.listColumns.front() : m_roles.columnHeader;
    case WizardLineTab::Entries:
        return m_kind == WizardKind::List && !m_roles.listColumns.empty() ? firstCell(m_roles.listColumns.front()) : firstCell(m_roles.grid);
    }
    return 0;
}

// Gives the line to show for a tab. Rows are read from the top side and the other tabs from the
// left; applyLine writes the opposite side alike, so one side is enough. A chosen separator takes
// the place of the header.
Rahmenlinie LayoutWizardLogic::readLine(WizardLineTab tab) const
{
    if (!hasSkeleton())
        return {};
    if (tab == WizardLineTab::Rows)
        return m_layout.element(m_separator > 0 ? m_separator : m_roles.rowHeader)->Oben;
    if (tab == WizardLineTab::Columns && m_separator > 0)
        return m_layout.element(m_separator)->Links;
    const tvformatelement2* e = m_layout.element(lineElement(tab));
    return e != nullptr ? e->Links : Rahmenlinie{};
}

void LayoutWizardLogic::applyLine(WizardLineTab tab, const Rahmenlinie& line)
{
    if (!hasSkeleton())
        return;
    // Index 0 is skipped, so a role without an element does not draw a frame round the root.
    const auto all = [&](int index) {
        if (tvformatelement2* e = m_layout.element(index); e != nullptr && index > 0)
            e->Links = e->Rechts = e->Oben = e->Unten = line;
    };
    switch (tab) {
    case WizardLineTab::Whole: all(m_roles.outer); break;
    case WizardLineTab::Grid: all(m_roles.grid); break;
    case WizardLineTab::Rows: {
        tvformatelement2& e = *m_layout.element(m_separator > 0 ? m_separator : m_roles.rowHeader);
        // Rows get lines above and below and leave the sides alone; columns do the reverse. That
        // way the two tabs do not overwrite each other's lines.
        e.Oben = e.Unten = line;
        break;
    }
    case WizardLineTab::Columns:
        if (m_kind == WizardKind::List) {
            for (int c : m_roles.listColumns)
                m_layout.element(c)->Links = m_layout.element(c)->Rechts = line;
        } else {
            tvformatelement2& e = *m_layout.element(m_separator > 0 ? m_separator : m_roles.columnHeader);
            e.Links = e.Rechts = line;
        }
        break;
    case WizardLineTab::Entries:
        m_roles.cell = lineElement(tab);
        all(m_roles.cell);
        break;
    }
    m_modified = true;
}

// Steps to the next separator below the row or column header and makes a new one when there is
// none left. Returns its index, or 0 when the tab has no separators or none could be added. Lists
// have them for rows but not for columns.
int LayoutWizardLogic::nextSeparator(WizardLineTab tab)
{
    const bool rows = tab == WizardLineTab::Rows;
    if (!hasSkeleton() || (!rows && (tab != WizardLineTab::Columns || m_kind == WizardKind::List)))
        return 0;
    if (m_separator > 0) {
        const tvformatelement2& current = *m_layout.element(m_separator);
        // As long as the current separator selects nothing, it is offered again. Otherwise
        // repeated calls would pile up empty separators.
        if (IsSetEmpty(current.Filter))
            return m_separator; // nothing chosen yet for this one
    }
    const int mother = rows ? m_roles.rowHeader : m_roles.columnHeader;
    // The search goes on behind the current separator, or starts at the header when none is chosen
    // yet.
    const int next = FindChildElement(m_layout, mother, m_separator > 0 ? m_separator : mother, kArtZeilenSpaltenfilter);
    if (next > 0) {
        m_separator = next;
        return next;
    }
    // Added at the end, which leaves the existing indexes and so the roles as they are; no
    // reanalyse is needed.
    const int position = m_layout.Count + 1;
    if (insertAt(m_layout, position, kArtZeilenSpaltenfilter, mother) < 0) {
        m_separator = 0;
        return 0;
    }
    tvformatelement2& s = *m_layout.element(position);
    ClearSet(s.Filter);
    // The separator takes the header's selection letter, so its filter picks from the same kind of
    // entries. separatorSpecialFilters chooses by this letter.
    s.Sort = m_layout.element(mother)->Sort;
    m_separator = position;
    m_modified = true;
    return position;
}

void LayoutWizardLogic::setSeparatorGap(WizardLineTab tab, double mm)
{
    if (m_separator <= 0)
        return;
    tvformatelement2& s = *m_layout.element(m_separator);
    // Millimetres to tenths: 2.5 becomes 25, and input is held between 0 and 100 mm. The gap is
    // stored as the separator's least size, as a height between rows and a width between columns.
    const int v = static_cast<int>(std::lround(std::clamp(mm, 0.0, 100.0) * 10.0));
    if (tab == WizardLineTab::Rows)
        s.YSizeMin = s16(v);
    else
        s.XSizeMin = s16(v);
    m_modified = true;
}

// Which special filters can be offered depends on the letter the separator copied from its header.
// An empty list means that there are none, either for this letter or because no separator is
// chosen.
std::vector<std::int16_t> LayoutWizardLogic::separatorSpecialFilters() const
{
    if (m_separator <= 0)
        return {};
    switch (m_layout.element(m_separator)->Sort) {
    case 'k': return {kFilterKlassenstufe};
    case 's': return {kFilterPause, kFilterMittagspause};
    case 'S': return {kFilterPause, kFilterMittagspause, kFilterTageswechsel};
    default: return {};
    }
}

void LayoutWizardLogic::setSeparatorSpecialFilter(std::int16_t bit, bool on)
{
    if (m_separator <= 0)
        return;
    tvformatelement2& s = *m_layout.element(m_separator);
    const std::int16_t before = s.YNach;
    // The special filters are single bits kept in YNach of a separator, so switching one leaves
    // the others as they are.
    s.YNach = on ? static_cast<std::int16_t>(s.YNach | bit) : static_cast<std::int16_t>(s.YNach & ~bit);
    if (s.YNach != before)
        m_modified = true;
    // Built again even when the bit did not change; the modified flag depends on the bit alone.
    BuildAutomaticFilterSet(m_plan, m_layout, m_separator);
}

// --- contents --------------------------------------------------------------------------------

int LayoutWizardLogic::contentArea(int tab) const
{
    if (!hasSkeleton())
        return 0;
    int column = 0;
    if (m_kind == WizardKind::List && tab >= 4) {
        // For list tabs, tab / 2 - 1 gives the column: 4 and 5 give 1, 6 and 7 give 2. The tab is
        // then reduced to 4 for a header or 5 for a cell, so that the switch below serves all
        // kinds.
        const std::size_t k = static_cast<std::size_t>(tab / 2 - 1);
        column = k >= 1 && k <= m_roles.listColumns.size() ? m_roles.listColumns[k - 1] : 0;
        tab = tab % 2 == 0 ? 4 : 5;
    }
    switch (tab) {
    case 0: return m_roles.head;
    case 1: return m_roles.tail;
    case 2: return m_roles.grid;
    case 3: return m_roles.rowHeader;
    case 4: return m_kind == WizardKind::List ? column : m_roles.columnHeader;
    case 5: return firstCell(m_kind == WizardKind::List ? column : m_roles.grid);
    default: return 0;
    }
}

std::string LayoutWizardLogic::contentAreaWord(int tab) const
{
    const bool list = m_kind == WizardKind::List;
    const int k = tab / 2 - 1;
    switch (list && tab >= 4 ? (tab % 2 == 0 ? 4 : 5) : tab) {
    case 0: return "Kopfbereich";
    case 1: return "Fu\xDF" "bereich";
    case 2: return "Tabellenkopf";
    case 3: return "Zeilenkopf";
    case 4: return list ? std::to_string(k) + ". Spaltenkopf" : "Spaltenkopf";
    case 5: return list ? "Feld der " + std::to_string(k) + ". Spalte" : "Tabellenfeld";
    default: return {};
    }
}

// Lists the direct text children of an area in index order. The scan starts behind the area
// because children stand after their mother, and it stops at the wizard's capacity. An area of 0
// gives none.
std::vector<int> LayoutWizardLogic::textFields(int area) const
{
    std::vector<int> fields;
    if (area <= 0)
        return fields;
    for (int i = area + 1; i <= m_layout.Count && fields.size() < static_cast<std::size_t>(kWizardTextFieldCapacity); ++i) {
        const tvformatelement2& e = *m_layout.element(i);
        if (e.Mutter == area && e.Art == kArtTextfeld)
            fields.push_back(i);
    }
    return fields;
}

// Adds a text field to an area, right behind `after` or at the end when that is 0, and returns its
// index, or 0 if there is no room. Elements from that position on move up by one, so a caller must
// not go on using indexes it noted for them.
int LayoutWizardLogic::newTextField(int area, int after)
{
    tvformatelement2* a = m_layout.element(area);
    if (a == nullptr || area <= 0 || textFields(area).size() >= static_cast<std::size_t>(kWizardTextFieldCapacity)
        || m_layout.Count >= kMaxFormatElements)
        return 0;
    const int position = after > 0 ? after + 1 : m_layout.Count + 1;
    if (insertAt(m_layout, position, kArtTextfeld, area) < 0)
        return 0;
    // Fetched again, since the insertion may have moved the elements in memory.
    a = m_layout.element(area);
    tvformatelement2& t = *m_layout.element(position);
    t.XBezug = t.YBezug = kBezugVonAnfang;
    t.XPos = 5;
    // Fills the area except for 5 units on the left and right.
    t.XSizeMin = t.XSizeMax = s16(a->XSizeMax - 10);
    t.YSizeMin = t.YSizeMax = a->YSizeMax;
    m_modified = true;
    reanalyse();
    return position;
}

// Indexes behind the deleted field are no longer valid for the caller; the wizard's own roles are
// found again by reanalyse.
void LayoutWizardLogic::deleteTextField(int field)
{
    const tvformatelement2* f = m_layout.element(field);
    if (field <= 0 || f == nullptr || f->Art != kArtTextfeld)
        return;
    DeleteElementSubtree(m_layout, field);
    m_modified = true;
    reanalyse();
}

// Arranges the first text fields of an area: mode 2 or 3 side by side, -2 as two stacked halves, 4
// as two rows of two. Missing fields are created first. If that fails the result is false, and
// fields already added stay. Fields beyond the number needed are not moved.
bool LayoutWizardLogic::arrangeTextFields(int area, int mode)
{
    const int n = mode == -2 ? 2 : mode;
    if (area <= 0 || n < 2 || n > 4)
        return false;
    while (textFields(area).size() < static_cast<std::size_t>(n))
        if (newTextField(area, 0) == 0)
            return false;
    const std::vector<int> fields = textFields(area);
    const tvformatelement2* a = m_layout.element(area);
    if (a == nullptr)
        return false;
    const int W = a->XSizeMax, H = a->YSizeMax;
    for (int i = 1; i <= n; ++i) {
        tvformatelement2* field = m_layout.element(fields[static_cast<std::size_t>(i - 1)]);
        if (field == nullptr)
            continue;
        tvformatelement2& f = *field;
        int w, h, x, y;
        if (mode == 2 || mode == 3) {
            // Example for mode 3 with an area 810 wide: (810 - 10) / 3 = 266, so the fields start
            // at 5, 271 and 537. The division drops the remainder, here 2 units at the right.
            w = (W - 10) / n; h = H; x = w * (i - 1) + 5; y = 0;
        } else if (mode == -2) {
            w = W - 10; h = H / 2; x = 5; y = h * (i - 1);
        } else {
            // Example for mode 4 with an area of 810 by 100: fields are 400 by 50, and the fourth
            // one lies at x = 1 * 400 + 5 = 405, y = 1 * 50 = 50.
            w = (W - 10) / 2; h = H / 2; x = ((i - 1) % 2) * w + 5; y = ((i - 1) / 2) * h;
        }
        f.XPos = s16(x);
        f.YPos = s16(y);
        setSize(f, w, h);
        f.XBezug = f.YBezug = kBezugVonAnfang;
    }
    m_modified = true;
    return true;
}

void LayoutWizardLogic::fillAreaWidth(int field)
{
    tvformatelement2* f = m_layout.element(field);
    if (field <= 0 || f == nullptr)
        return;
    const tvformatelement2& m = *m_layout.element(f->Mutter);
    f->XPos = 5;
    f->YPos = 0;
    f->XBezug = f->YBezug = kBezugVonAnfang;
    setSize(*f, m.XSizeMin - 10, m.YSizeMin);
    m_modified = true;
}

// Bits 0 and 1 of PosBezug hold the horizontal alignment, bits 2 and 3 the vertical one. A
// negative argument leaves its part unchanged: horizontal 1 with vertical 2 gives 1 + 8 = 9, while
// -1 with 2 changes the vertical bits alone.
void LayoutWizardLogic::setAlignment(int field, int horizontal, int vertical)
{
    tvformatelement2* f = m_layout.element(field);
    if (field <= 0 || f == nullptr)
        return;
    std::uint16_t v = f->PosBezug;
    if (horizontal >= 0)
        v = static_cast<std::uint16_t>((v & ~3u) | static_cast<unsigned>(horizontal & 3));
    if (vertical >= 0)
        v = static_cast<std::uint16_t>((v & ~12u) | static_cast<unsigned>((vertical & 3) << 2));
    if (v != f->PosBezug) {
        f->PosBezug = v;
        m_modified = true;
    }
}

void LayoutWizardLogic::setText(int field, const std::string& codeText)
{
    tvformatelement2* f = m_layout.element(field);
    // Setting the same text again is no change and must not mark the layout as modified.
    if (field <= 0 || f == nullptr || f->Inhalt == codeText)
        return;
    f->Inhalt = codeText;
    m_modified = true;
}

// True when the flag is set, but also when the field already sticks out: at x 50 and 460 wide it
// ends at 510, beyond an area of 500. Clearing the flag alone therefore does not make this false
// for such a field.
bool LayoutWizardLogic::fieldMayLeaveArea(int field) const
{
    const tvformatelement2* e = m_layout.element(field);
    if (field <= 0 || e == nullptr)
        return false;
    const tvformatelement2& a = *m_layout.element(e->Mutter);
    return e->XPos < 0 || e->YPos < 0 || (e->W_art & kWartBegrenzungMissachten) != 0 || a.XSizeMax < e->XSizeMax + e->XPos
           || a.YSizeMax < e->YSizeMax + e->YPos;
}

void LayoutWizardLogic::setFieldMayLeaveArea(int field, bool on)
{
    tvformatelement2* e = m_layout.element(field);
    if (field <= 0 || e == nullptr)
        return;
    if (on)
        e->W_art |= kWartBegrenzungMissachten;
    else
        e->W_art &= static_cast<std::uint16_t>(~kWartBegrenzungMissachten);
}

// Corrects a position in place so that it fits its area and returns the limits for further input.
// The limits depend on each other: a larger size leaves less room to move, and a position further
// in leaves less room to grow.
WizardPositionRanges NarrowFieldPosition(double areaWidth, double areaHeight, bool mayLeave, WizardFieldPosition& v)
{
    WizardPositionRanges r;
    if (mayLeave) {
        r = {-100.0, 100.0, -100.0, 100.0, 100.0, 100.0};
    } else {
        const auto narrow = [](double area, double& position, double& size, double& positionMax, double& sizeMax) {
            area = std::max(0.0, area);
            // The size is held to the area first and the position then to what is left. In an area
            // of 10, position 8 with size 5 moves to position 5, and the size may then be 5 at
            // most.
            size = std::clamp(size, 0.0, area);
            positionMax = area - size;
            position = std::clamp(position, 0.0, positionMax);
            sizeMax = area - position;
        };
        narrow(areaWidth, v.x, v.width, r.xMax, r.widthMax);
        narrow(areaHeight, v.y, v.height, r.yMax, r.heightMax);
    }
    // For a field that may leave its area nothing has been narrowed so far, so these clamps are
    // what holds it to the fixed range.
    v.x = std::clamp(v.x, r.xMin, r.xMax);
    v.y = std::clamp(v.y, r.yMin, r.yMax);
    v.width = std::clamp(v.width, 0.0, r.widthMax);
    v.height = std::clamp(v.height, 0.0, r.heightMax);
    return r;
}

void LayoutWizardLogic::setFieldPosition(int field, const WizardFieldPosition& v)
{
    tvformatelement2* e = m_layout.element(field);
    if (field <= 0 || e == nullptr)
        return;
    // Converted before comparing, so that a value which differs merely by less than the stored
    // precision does not count as a change.
    const std::array<std::int16_t, 4> now = {s16(cmToTenths(v.x)), s16(cmToTenths(v.y)), s16(cmToTenths(v.width)),
                                             s16(cmToTenths(v.height))};
    if (e->XPos == now[0] && e->YPos == now[1] && e->XSizeMax == now[2] && e->YSizeMax == now[3])
        return;
    e->XPos = now[0];
    e->YPos = now[1];
    // Just the greatest sizes are written here; commitFieldPosition brings the least sizes into
    // line.
    e->XSizeMax = now[2];
    e->YSizeMax = now[3];
    m_modified = true;
}

// Takes over the whole input for a field. Position and size count for tabs 0, 1 and 5; for the
// other tabs the alignment alone is stored.
void LayoutWizardLogic::commitFieldPosition(int field, int tab, const WizardFieldPosition& v, int horizontal,
                                            int vertical)
{
    tvformatelement2* e = m_layout.element(field);
    if (field <= 0 || e == nullptr)
        return;
    if (tab == 0 || tab == 1 || tab == 5) {
        setFieldPosition(field, v);
        e->XSizeMin = e->XSizeMax;
        e->YSizeMin = e->YSizeMax;
    }
    // The same bit layout as in setAlignment, but the whole value is replaced: horizontal 2 and
    // vertical 1 give 2 + 4 = 6.
    const auto bits = static_cast<std::uint16_t>(std::clamp(horizontal, 0, 2) + 4 * std::clamp(vertical, 0, 2));
    if (e->PosBezug != bits) {
        e->PosBezug = bits;
        m_modified = true;
    }
}

// Offers the names of standard contents that suit the place of the field, judged by the loop
// context it stands in. The table is counted from 1, which lets applyStandardField treat 0 as not
// found.
std::vector<std::string> LayoutWizardLogic::standardFields(int field) const
{
    std::vector<std::string> names;
    if (field <= 0 || field > m_layout.Count)
        return names;
    const std::string code = GetLoopContextCode(m_layout, field);
    for (int i = 1; i <= kStandardContentCount; ++i)
        if (StandardContentFits(StandardContentAt(i), code))
            names.emplace_back(StandardContentAt(i).name);
    return names;
}

bool LayoutWizardLogic::applyStandardField(int field, const std::string& name)
{
    const int position = FindStandardContent(name);
    if (position <= 0 || field <= 0 || field > m_layout.Count)
        return false;
    m_layout.element(field)->Inhalt = StandardContentAt(position).content;
    m_modified = true;
    return true;
}

// --- list columns ----------------------------------------------------------------------------

int LayoutWizardLogic::insertColumnAfter(int header)
{
    if (m_kind != WizardKind::List || m_roles.listColumns.size() >= static_cast<std::size_t>(kWizardColumnCapacity)
        || m_layout.Count >= kMaxFormatElements - 3 || header <= 0)
        return 0;
    const int h1 = header + 1;
    if (insertAt(m_layout, h1, kArtSpaltenkopf, m_roles.grid) < 0)
        return 0;
    // The roles still hold the indexes from before the insertion. Whatever stood at h1 or later
    // has moved up by one, so first column and row header are corrected by hand until reanalyse
    // runs.
    const int firstColumn = m_roles.listColumns.front() >= h1 ? m_roles.listColumns.front() + 1 : m_roles.listColumns.front();
    const int rowHeaderHeight = m_layout.element(m_roles.rowHeader < h1 ? m_roles.rowHeader : m_roles.rowHeader + 1)->YSizeMax;
    for (std::uint8_t kind : {kArtTabellenfeld, kArtTextfeld, kArtTextfeld})
        if (insertAt(m_layout, m_layout.Count + 1, kind, h1) < 0)
            break;
    // The three additions are the last elements: cell at n - 2, header text at n - 1, cell text at
    // n. With 20 elements before and h1 = 7, the cell is 22 and the texts are 23 and 24.
    const int n = m_layout.Count;
    tvformatelement2& head = *m_layout.element(h1);
    // The new header takes size, lines and font from the first column but not its content.
    head = *m_layout.element(firstColumn);
    head.Inhalt.clear();
    m_modified = true;
    if (n - 2 > h1 && m_layout.element(n - 2)->Art == kArtTabellenfeld) {
        tvformatelement2& field = *m_layout.element(n - 2);
        field.Mutter = s16(h1);
        setSize(field, head.XSizeMax, rowHeaderHeight);
        CopyElementFont(h1, n - 2, m_layout);
        tvformatelement2& headText = *m_layout.element(n - 1);
        headText.Mutter = s16(h1);
        setSize(headText, head.XSizeMax - 10, head.YSizeMax);
        headText.XPos = 5;
        headText.XBezug = headText.YBezug = kBezugVonAnfang;
        CopyElementFont(h1, n - 1, m_layout);
        tvformatelement2& cellText = *m_layout.element(n);
        // All three were inserted below the header; the second text belongs into the cell, so its
        // mother is changed here.
        cellText.Mutter = s16(n - 2);
        setSize(cellText, field.XSizeMax - 10, rowHeaderHeight);
        cellText.XPos = 5;
        cellText.XBezug = cellText.YBezug = kBezugVonAnfang;
        CopyElementFont(n - 2, n, m_layout);
    }
    reanalyse();
    return h1;
}

// Adds a column at the end with header and cell but without text fields, so two free elements are
// enough. Insertion at the end moves nothing, and the roles can be used without correction.
int LayoutWizardLogic::appendColumn()
{
    if (m_kind != WizardKind::List || m_roles.listColumns.size() >= static_cast<std::size_t>(kWizardColumnCapacity)
        || m_layout.Count >= kMaxFormatElements - 1)
        return 0;
    const int h = m_layout.Count + 1;
    if (insertAt(m_layout, h, kArtSpaltenkopf, m_roles.grid) < 0)
        return 0;
    tvformatelement2& head = *m_layout.element(h);
    head = *m_layout.element(m_roles.listColumns.front());
    head.Inhalt.clear();
    m_modified = true;
    if (insertAt(m_layout, h + 1, kArtTabellenfeld, h) > 0) {
        setSize(*m_layout.element(h + 1), head.XSizeMax, m_layout.element(m_roles.rowHeader)->YSizeMax);
        CopyElementFont(h, h + 1, m_layout);
    }
    reanalyse();
    return h;
}

// Deletes the column that `current` lies in. The last remaining column cannot be deleted, because
// other methods take the first entry of listColumns for granted.
bool LayoutWizardLogic::deleteColumn(int current)
{
    if (m_kind != WizardKind::List || m_roles.listColumns.size() < 2)
        return false;
    int e = current;
    // Climbs from a text, filter or cell to its mother until another kind of element is reached,
    // which inside a column is its header. If that leads to no column of the list, the last column
    // is the one deleted.
    while (e > 0 && e <= m_layout.Count) {
        const std::uint8_t kind = m_layout.element(e)->Art;
        if (kind != kArtTabellenfeld && kind != kArtTextfeld && kind != kArtFilter && kind != kArtZeilenSpaltenfilter)
            break;
        e = m_layout.element(e)->Mutter;
    }
    int column = m_roles.listColumns.back();
    for (int c : m_roles.listColumns)
        if (c == e || (e > 0 && firstCell(c) == e))
            column = c;
    DeleteElementSubtree(m_layout, column);
    m_modified = true;
    reanalyse();
    return true;
}

// --- filters ---------------------------------------------------------------------------------

std::vector<int> LayoutWizardLogic::filters() const
{
    std::vector<int> chain;
    int current = 0;
    for (;;) {
        int next = 0;
        for (int i = current + 1; i <= m_layout.Count && next == 0; ++i)
            if (m_layout.element(i)->Art == kArtFilter && m_layout.element(i)->Mutter == current)
                next = i;
        if (next == 0)
            break;
        chain.push_back(next);
        current = next;
    }
    return chain;
}

bool LayoutWizardLogic::newFilter()
{
    if (!hasSkeleton() || filters().size() >= static_cast<std::size_t>(kWizardFilterCapacity))
        return false;
    if (insertAt(m_layout, 1, kArtFilter, 0) < 0)
        return false;
    // The new filter took index 1 and pushed the former first element to 2. Hanging that one below
    // the filter puts all it holds under the filter too, so the newest filter is the outermost.
    m_layout.element(2)->Mutter = 1;
    const tvformatelement2& root = *m_layout.element(0);
    setSize(*m_layout.element(1), root.XSizeMax, root.YSizeMax);
    m_modified = true;
    reanalyse();
    return true;
}

bool LayoutWizardLogic::deleteFilter(int number)
{
    const std::vector<int> chain = filters();
    if (number < 1 || static_cast<std::size_t>(number) > chain.size())
        return false;
    DeleteFormatElement(m_layout, chain[static_cast<std::size_t>(number - 1)]);
    m_modified = true;
    reanalyse();
    return true;
}

void LayoutWizardLogic::setFilterLetter(int number, char letter)
{
    const std::vector<int> chain = filters();
    if (number < 1 || static_cast<std::size_t>(number) > chain.size())
        return;
    m_layout.element(chain[static_cast<std::size_t>(number - 1)])->Sort = letter;
    m_modified = true;
}

// --- backgrounds -----------------------------------------------------------------------------

int LayoutWizardLogic::backgroundElement(WizardBackTab tab) const
{
    const bool list = m_kind == WizardKind::List && !m_roles.listColumns.empty();
    switch (tab) {
    case WizardBackTab::Plan: return m_roles.outer;
    case WizardBackTab::Head: return m_roles.head;
    case WizardBackTab::Tail: return m_roles.tail;
    case WizardBackTab::GridHead: return m_roles.grid;
    case WizardBackTab::RowHeader: return m_roles.rowHeader;
    case WizardBackTab::ColumnHeader: return list ? m_roles.listColumns.front() : m_roles.columnHeader;
    case WizardBackTab::Cell: return firstCell(list ? m_roles.listColumns.front() : m_roles.grid);
    }
    return 0;
}

std::string LayoutWizardLogic::backgroundTitle(WizardBackTab tab) const
{
    const bool plansLike = m_kind == WizardKind::Plans || m_kind == WizardKind::Collective;
    const bool list = m_kind == WizardKind::List;
    switch (tab) {
    case WizardBackTab::Plan:
        return plansLike ? "Hintergrund des Gesamtplans (einschl. Kopf-/Fu\xDF" "bereich)"
               : list    ? "Hintergrund der Liste (einschl. Kopf-/Fu\xDF" "bereich)"
                         : "Hintergrund der Tabelle (einschl. Kopf-/Fu\xDF" "bereich)";
    case WizardBackTab::Head: return "Hintergrund des Kopfbereichs";
    case WizardBackTab::Tail: return "Hintergrund des Fu\xDF" "bereichs";
    case WizardBackTab::GridHead:
        return plansLike ? "Hintergrund des Plankopffelds (links oben)"
               : list    ? "Hintergrund des Listenkopffelds (links oben)"
                         : "Hintergrund des Tabellenkopffelds (links oben)";
    case WizardBackTab::RowHeader: return "Hintergrund der Zeilenkopffelder (links)";
    case WizardBackTab::ColumnHeader: return "Hintergrund der Spaltenkopffelder (oben)";
    case WizardBackTab::Cell:
        return plansLike ? "Hintergrund eines Planeintrags" : list ? "Hintergrund der Listeneintr\xE4ge" : "Hintergrund eines Tabelleneintrags";
    }
    return {};
}

void LayoutWizardLogic::setFieldBackground(int field, bool none, std::uint32_t color)
{
    tvformatelement2* e = m_layout.element(field);
    if (field <= 0 || e == nullptr)
        return;
    // Without a background the colour goes back to white, so no earlier colour stays behind in the
    // element.
    e->BackStyle = none ? kBackNone : kBackSolid;
    e->BackColor = none ? kColorWhite : color;
    m_modified = true;
}

void LayoutWizardLogic::setBackground(WizardBackTab tab, bool none, std::uint32_t color)
{
    const int element = backgroundElement(tab);
    if (element <= 0)
        return;
    setFieldBackground(element, none, color);
    m_roles.cell = tab == WizardBackTab::Cell ? element : m_roles.cell;
    // The headers and cells of a list's other columns follow the first column.
    if (m_kind == WizardKind::List && (tab == WizardBackTab::ColumnHeader || tab == WizardBackTab::Cell))
        for (std::size_t k = 1; k < m_roles.listColumns.size(); ++k) {
            const int target = tab == WizardBackTab::ColumnHeader ? m_roles.listColumns[k] : firstCell(m_roles.listColumns[k]);
            if (target > 0)
                setFieldBackground(target, none, color);
        }
}

// --- handing over ----------------------------------------------------------------------------

void LayoutWizardLogic::prepareHandover()
{
    if (!hasSkeleton())
        return;
    // The foot goes before the head because a deletion shifts the indexes behind it; the role of
    // the head, which stands earlier, stays valid for the second deletion.
    if (m_roles.tail > 0 && m_layout.element(m_roles.tail)->YSizeMax == 0)
        DeleteElementSubtree(m_layout, m_roles.tail);
    if (m_roles.head > 0 && m_layout.element(m_roles.head)->YSizeMax == 0)
        DeleteElementSubtree(m_layout, m_roles.head);
    // Runs backwards so that a deletion moves just elements that were already looked at.
    for (int i = m_layout.Count; i >= 1; --i)
        if (m_layout.element(i)->Art == kArtFilter && IsSetEmpty(m_layout.element(i)->Filter))
            DeleteFormatElement(m_layout, i); // what it held stays, under its mother
    m_roles = WizardRoles{}; // the layout is no longer a full skeleton
}

// Puts the finished page into the caller's layout: in place of everything, in place of the page at
// `target`, or before or after it. Replacing a page without a target, or inserting into an empty
// layout, becomes a full replacement.
bool LayoutWizardLogic::handOver(WizardHandover how, tdruckformat2& caller, int target)
{
    if (!hasSkeleton() || caller.element(0) == nullptr)
        return false;
    const auto replaceAll = [&] {
        // The root is copied as well, so margins and page size come from the wizard. The other
        // ways keep the caller's root.
        ClearPrintLayoutKeepRoot(caller);
        *caller.element(0) = *m_layout.element(0);
        prepareHandover();
        return CopyElementSubtree(m_layout, 1, caller, 0, 1);
    };
    if (how == WizardHandover::ReplaceAll || (how == WizardHandover::ReplacePage && target <= 0)
        || ((how == WizardHandover::InsertBefore || how == WizardHandover::InsertAfter) && caller.Count < 1))
        return replaceAll();
    if (target < 1 || target > caller.Count)
        return false;
    const int mother = caller.element(target)->Mutter;
    if (how == WizardHandover::ReplacePage) {
        // The old page goes only when the new one is sure to fit in its place.
        prepareHandover();
        // Works on a copy that replaces the caller's layout at the very end; a false on the way
        // leaves the caller's layout as it was.
        tdruckformat2 trial = caller;
        DeleteElementSubtree(trial, target);
        if (trial.Count + m_layout.Count > kMaxFormatElements || !CopyElementSubtree(m_layout, 1, trial, mother, target))
            return false;
        caller = std::move(trial);
        return true;
    }
    // Counted before prepareHandover, which can only make the page smaller, so the test errs on
    // the strict side.
    if (caller.Count + m_layout.Count > kMaxFormatElements)
        return false;
    int position = target;
    if (how == WizardHandover::InsertAfter) {
        // Behind the target come its own children, so the new page goes in front of the next
        // element with the same mother: with target 3, children 4 to 6 and a sibling at 7 the
        // position is 7. Without a sibling it goes to the end.
        position = caller.Count + 1;
        for (int i = target + 1; i <= caller.Count; ++i)
            if (caller.element(i)->Mutter == mother) {
                position = i;
                break;
            }
    }
    prepareHandover();
    return CopyElementSubtree(m_layout, 1, caller, mother, position);
}

} // namespace korva
