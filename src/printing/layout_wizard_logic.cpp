#include "printing/layout_wizard_logic.h"

#include "printing/element_tree.h"
#include "printing/field_codes.h"
#include "printing/layout_file.h"
#include "printing/layout_fitting.h"
#include "printing/selection_types.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace korva {

namespace {

std::int16_t s16(long v) { return static_cast<std::int16_t>(std::clamp<long>(v, -32768, 32767)); }
int cmToTenths(double cm) { return static_cast<int>(std::lround(cm * 100.0)); }

bool isPlanLetter(char c) { return c == 'k' || c == 'l' || c == 'r'; }

// Inserted with the kind's defaults under the mother; -1 when refused.
int insertAt(tdruckformat2& layout, int position, std::uint8_t kind, int mother)
{
    if (!InsertFormatElement(layout, position, kind))
        return -1;
    layout.element(position)->Mutter = s16(mother);
    return position;
}

void setSize(tvformatelement2& e, int width, int height)
{
    e.XSizeMin = e.XSizeMax = s16(width);
    e.YSizeMin = e.YSizeMax = s16(height);
}

void blackLine(Rahmenlinie& b, int width)
{
    b.Width = s16(width);
    b.Color = 0;
    b.Style = 0;
}

// The Inhalt that stands for the element: its first text field's, or its own without one.
std::string& textOf(tdruckformat2& layout, int index)
{
    const int field = FindChildElement(layout, index, index, kArtTextfeld);
    return layout.element(field > 0 ? field : index)->Inhalt;
}

const char* planText(char letter)
{
    switch (letter) {
    case 'k': return "{kk}";
    case 'l': return "{lk}";
    case 'r': return "{rk}";
    default: return nullptr;
    }
}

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

// The daughters of a header that draw a separator before entry n.
int separatorSum(const tdruckformat2& layout, int header, int n, bool widths, int scale)
{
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
    for (const char* c = WizardAxisLetters(kind); *c != 0; ++c)
        names.push_back(SelectionTypeName(SelectionTypeTable(), *c));
    return names;
}

bool BuildWizardSkeleton(tdruckformat2& layout, WizardKind kind, WizardRoles& roles)
{
    if (kind == WizardKind::None || layout.element(0) == nullptr)
        return false;
    ClearPrintLayoutKeepRoot(layout);
    roles = WizardRoles{};
    const bool plans = kind == WizardKind::Plans;
    const bool list = kind == WizardKind::List;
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
    roles.columnHeader = plans ? 6 : 7;
    roles.rowHeader = plans ? 7 : 6;
    roles.cell = 8;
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
        t.XPos = 5;
        t.YPos = 0;
        t.XBezug = t.YBezug = kBezugVonAnfang;
        t.PosBezug = 10;
        setSize(t, m.XSizeMax - 10, m.YSizeMax);
    }
    if (list)
        CollectWizardListColumns(layout, roles);
    else
        roles.listColumns = {roles.columnHeader};

    const tvformatelement2& root = *layout.element(0);
    tvformatelement2& outer = *layout.element(roles.outer);
    setSize(outer, root.XSizeMax, plans ? root.YSizeMax / 2 : root.YSizeMax);
    outer.W_art |= kWartNurFallsVollstaendig | kWartNurFallsVorgaengerFertig;
    setSize(*layout.element(roles.head), outer.XSizeMax, 100);
    setSize(*layout.element(roles.tail), outer.XSizeMax, 100);
    setSize(*layout.element(roles.main), outer.XSizeMax, outer.YSizeMax - 200);
    tvformatelement2& grid = *layout.element(roles.grid);
    for (Rahmenlinie* b : {&grid.Links, &grid.Rechts, &grid.Oben, &grid.Unten})
        blackLine(*b, 3);
    tvformatelement2& rowHeader = *layout.element(roles.rowHeader);
    blackLine(rowHeader.Oben, 1);
    blackLine(rowHeader.Unten, 1);
    tvformatelement2& columnHeader = *layout.element(roles.columnHeader);
    blackLine(columnHeader.Links, 1);
    blackLine(columnHeader.Rechts, 1);
    return true;
}

void CompleteWizardSkeleton(tdruckformat2& layout, const WizardRoles& roles, WizardKind kind, char row, char column)
{
    const auto write = [&layout](int element, const char* text) {
        if (element > 0 && text != nullptr)
            textOf(layout, element) = text;
    };
    switch (kind) {
    case WizardKind::Plans:
        layout.element(roles.outer)->Sort = row;
        write(roles.grid, planText(row));
        break;
    case WizardKind::List:
        layout.element(roles.rowHeader)->Sort = row;
        write(roles.rowHeader, listText(row));
        break;
    case WizardKind::Collective:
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
    if (roles.listColumns.size() > static_cast<std::size_t>(kWizardColumnCapacity))
        roles.listColumns.resize(kWizardColumnCapacity);
}

bool AnalyseWizardLayout(tdruckformat2& layout, WizardRoles& roles, WizardKind& kindOut)
{
    roles = WizardRoles{};
    if (layout.Count < 1)
        return false;
    int candidate = 1;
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
    for (int i = roles.outer + 1; i <= layout.Count; ++i) {
        tvformatelement2* e = layout.element(i);
        if (e->Mutter != roles.outer)
            continue;
        if (e->Art == kArtSeite) {
            if (roles.grid == 0) {
                int grid = FindChildElement(layout, i, i, kArtTabelle);
                bool isList = false;
                if (grid < 0 && kind == 9) {
                    grid = FindChildElement(layout, i, i, kArtListe);
                    isList = grid > 0;
                }
                if (grid > 0) {
                    if (kind == 9)
                        kind = isList ? 2 : 8;
                    roles.main = i;
                    roles.grid = grid;
                    if (roles.head == 0) {
                        if (!newPage(i, 0))
                            return false;
                        roles.head = i;
                        ++i; // the main page moved on by one
                    }
                }
            }
            e = layout.element(i);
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
            roles.grid = i + 1;
            layout.element(roles.grid)->Mutter = s16(roles.main);
            ++i;
        }
    }
    if (roles.main == 0 || roles.grid == 0 || kind == 9)
        return false;
    if (roles.tail == 0) {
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
    if (kind == 8)
        kind = rowLetter == 'S' && isPlanLetter(columnLetter) ? 3 : 4;
    if (kind == 1) {
        const std::string letters{rowLetter, columnLetter};
        if (!isPlanLetter(layout.element(roles.outer)->Sort) || (letters != "ts" && letters != "st"))
            return false;
    }
    if (kind == 2) {
        CollectWizardListColumns(layout, roles);
        if (roles.listColumns.empty())
            return false;
        roles.columnHeader = roles.listColumns.front();
        roles.cell = FindChildElement(layout, roles.columnHeader, roles.columnHeader, kArtTabellenfeld);
    } else {
        roles.listColumns = {roles.columnHeader};
        roles.cell = FindChildElement(layout, roles.grid, roles.grid, kArtTabellenfeld);
    }
    if (roles.cell <= 0)
        return false;
    const tvformatelement2& cell = *layout.element(roles.cell);
    if (cell.XSizeMax <= 0 || cell.YSizeMax <= 0)
        return false;
    const tvformatelement2& rh = *layout.element(roles.rowHeader);
    const tvformatelement2& ch = *layout.element(roles.columnHeader);
    roles.rowsMax = std::max(1, rh.YSizeMax / cell.YSizeMax);
    roles.columnsMax = std::max(1, ch.XSizeMax / cell.XSizeMax);
    roles.rowsMin = rh.YSizeMin / cell.YSizeMax;
    roles.columnsMin = ch.XSizeMin / cell.XSizeMax;
    kindOut = static_cast<WizardKind>(kind);
    return true;
}

void SetPlansPerPage(tdruckformat2& layout, const WizardRoles& roles, int n, int paperHeight)
{
    tvformatelement2& root = *layout.element(0);
    tvformatelement2& outer = *layout.element(roles.outer);
    outer.YPos = 0;
    outer.YNach = s16(paperHeight - root.YSizeMax);
    const int height = std::max(1, paperHeight / std::max(1, n) - outer.YNach);
    outer.YSizeMin = outer.YSizeMax = s16(height);
    tvformatelement2& main = *layout.element(roles.main);
    main.YSizeMin = main.YSizeMax = s16(height - layout.element(roles.head)->YSizeMax - layout.element(roles.tail)->YSizeMax);
    ConstrainElementHeights(layout, roles.outer);
    ConstrainElementHeights(layout, roles.main);
}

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

void AdjustRootToPrinter(tvformatelement2& r, const PageMetricsRecord& before, const PageMetricsRecord& m, bool turned)
{
    const int oldX = r.XPos, oldY = r.YPos, oldW = r.XSizeMax, oldH = r.YSizeMax;
    r.XPos = s16(std::max(std::min(turned ? oldY : oldX, m.OffsetX + m.PrintableWidth - 100), static_cast<int>(m.OffsetX)));
    r.YPos = s16(std::max(std::min(turned ? oldX : oldY, m.OffsetY + m.PrintableHeight - 100), static_cast<int>(m.OffsetY)));
    const int right = turned ? before.PaperHeight - oldH - oldY : before.PaperWidth - oldW - oldX;
    const int bottom = turned ? before.PaperWidth - oldW - oldX : before.PaperHeight - oldH - oldY;
    r.XSizeMax = s16(std::min(m.PaperWidth - r.XPos - right, m.PrintableWidth + m.OffsetX - r.XPos));
    r.YSizeMax = s16(std::min(m.PaperHeight - r.YPos - bottom, m.PrintableHeight + m.OffsetY - r.YPos));
    r.XSizeMin = r.XSizeMax;
    r.YSizeMin = r.YSizeMax;
}

// ---------------------------------------------------------------------------------------------

LayoutWizardLogic::LayoutWizardLogic(const tdaten2& plan) : m_plan(plan)
{
    InitPrintLayout(m_layout);
    NewPrintLayout(m_layout);
}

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
    return true;
}

void LayoutWizardLogic::chooseAxes(char row, char column)
{
    CompleteWizardSkeleton(m_layout, m_roles, m_kind, row, column);
    m_state = 2;
    m_modified = true;
}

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

void LayoutWizardLogic::newLayout()
{
    if (m_layout.element(0) == nullptr)
        NewPrintLayout(m_layout);
    ClearPrintLayoutKeepRoot(m_layout);
    m_roles = WizardRoles{};
    m_kind = WizardKind::None;
    m_state = 0;
    m_separator = 0;
    m_modified = false;
    CurrentLayoutFileName.clear();
}

bool LayoutWizardLogic::open(const std::filesystem::path& file)
{
    m_separator = 0;
    m_state = 0;
    if (LoadPrintLayout(m_plan, m_layout, file) && AnalyseWizardLayout(m_layout, m_roles, m_kind)) {
        CurrentLayoutFileName = file.string();
        m_state = 2;
        m_modified = false;
        return true;
    }
    newLayout();
    return false;
}

bool LayoutWizardLogic::save(const std::filesystem::path& file)
{
    if (!SavePrintLayout(m_plan, m_layout, file))
        return false;
    CurrentLayoutFileName = file.string();
    m_modified = false;
    return true;
}

void LayoutWizardLogic::reanalyse()
{
    WizardKind kind = m_kind;
    if (AnalyseWizardLayout(m_layout, m_roles, kind))
        m_kind = kind;
}

std::vector<std::string> LayoutWizardLogic::contentTabs() const
{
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

int LayoutWizardLogic::firstCell(int mother) const { return std::max(0, FindChildElement(m_layout, mother, mother, kArtTabellenfeld)); }

int LayoutWizardLogic::listColumnOfTab(int tab) const
{
    const std::size_t n = static_cast<std::size_t>(std::max(1, tab - 3));
    return n <= m_roles.listColumns.size() ? m_roles.listColumns[n - 1] : 0;
}

WizardSizePage LayoutWizardLogic::sizePage(int tab) const
{
    WizardSizePage page;
    if (!hasSkeleton() || m_roles.outer == 0)
        return page;
    const auto h = [this](int i) { return m_layout.element(i)->YSizeMax; };
    const auto w = [this](int i) { return m_layout.element(i)->XSizeMax; };
    const tvformatelement2& root = *m_layout.element(0);
    const bool plansLike = m_kind == WizardKind::Plans || m_kind == WizardKind::Collective;
    const bool list = m_kind == WizardKind::List;
    switch (std::min(tab, 4)) {
    case 0:
        page.element = m_roles.outer;
        page.title = plansLike ? "Ma\xDF" "e des Gesamtplans (einschl. Kopf-/Fu\xDF" "bereich)"
                     : list    ? "Ma\xDF" "e der Liste (einschl. Kopf-/Fu\xDF" "bereich)"
                               : "Ma\xDF" "e der Tabelle (einschl. Kopf-/Fu\xDF" "bereich)";
        page.height = {true, h(m_roles.outer) / 100.0, (h(m_roles.head) + h(m_roles.tail)) / 100.0 + 0.1, root.YSizeMax / 100.0};
        // Narrower than the grid's head field the plan cannot be.
        page.width = {true, w(m_roles.outer) / 100.0, w(m_roles.grid) / 100.0 + 0.1, root.XSizeMax / 100.0};
        page.left = {true, root.XPos / 100.0, 0, PageMetrics.PaperWidth / 100.0};
        page.top = {true, root.YPos / 100.0, 0, PageMetrics.PaperHeight / 100.0};
        page.plansButtons = m_kind == WizardKind::Plans;
        break;
    case 1:
    case 2: {
        const int area = tab == 1 ? m_roles.head : m_roles.tail;
        const int other = tab == 1 ? m_roles.tail : m_roles.head;
        page.element = area;
        page.title = tab == 1 ? "Kopfbereich" : "Fu\xDF" "bereich";
        page.hideBox = true;
        page.hidden = h(area) == 0;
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

void LayoutWizardLogic::applyWidth(int tab, double cm)
{
    if (!hasSkeleton())
        return;
    const int v = cmToTenths(cm);
    m_modified = true;
    if (tab == 0) {
        for (int e : {m_roles.outer, m_roles.head, m_roles.tail, m_roles.main})
            setWidth(e, v);
        for (int e : {m_roles.outer, m_roles.head, m_roles.tail, m_roles.main})
            ConstrainElementWidths(m_layout, e);
    } else if (tab == 3) {
        setWidth(m_roles.grid, v);
        setWidth(m_roles.rowHeader, v);
        ConstrainElementWidths(m_layout, m_roles.grid);
        ConstrainElementWidths(m_layout, m_roles.rowHeader);
    } else if (tab >= 4 && m_kind == WizardKind::List) {
        const int column = listColumnOfTab(tab);
        const int cell = firstCell(column);
        if (cell == 0)
            return;
        setWidth(cell, v);
        m_roles.cell = cell;
        setWidth(column, v);
        ConstrainElementWidths(m_layout, cell);
        ConstrainElementWidths(m_layout, column);
    } else if (tab >= 4) {
        setWidth(m_roles.cell, v);
        tvformatelement2& ch = *m_layout.element(m_roles.columnHeader);
        ch.XSizeMin = s16(v * m_roles.columnsMin);
        ch.XSizeMax = s16(v * m_roles.columnsMax);
        ConstrainElementWidths(m_layout, m_roles.cell);
        ConstrainElementWidths(m_layout, m_roles.columnHeader);
    }
}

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
        setHeight(m_roles.main, h(m_roles.outer) - h(m_roles.tail) - h(m_roles.head));
        ConstrainElementHeights(m_layout, e);
        ConstrainElementHeights(m_layout, m_roles.main);
    } else if (tab == 3) {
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
        const int cellHeight = h(m_roles.cell);
        tvformatelement2& rh = *m_layout.element(m_roles.rowHeader);
        rh.YSizeMin = s16(cellHeight * m_roles.rowsMin);
        rh.YSizeMax = s16(cellHeight * m_roles.rowsMax);
        ConstrainElementHeights(m_layout, m_roles.rowHeader);
    }
}

void LayoutWizardLogic::applyLeftMargin(double cm)
{
    tvformatelement2& root = *m_layout.element(0);
    root.XPos = s16(cmToTenths(cm));
    root.XSizeMin = root.XSizeMax = s16(std::max(1, PageMetrics.PaperWidth - root.XPos));
    m_modified = true;
    FitWizardSkeletonToRoot(m_layout, m_roles);
}

void LayoutWizardLogic::applyTopMargin(double cm)
{
    tvformatelement2& root = *m_layout.element(0);
    root.YPos = s16(cmToTenths(cm));
    root.YSizeMin = root.YSizeMax = s16(std::max(1, PageMetrics.PaperHeight - root.YPos));
    m_modified = true;
    FitWizardSkeletonToRoot(m_layout, m_roles);
}

void LayoutWizardLogic::setPlansPerPage(int n)
{
    if (!hasSkeleton() || m_kind != WizardKind::Plans)
        return;
    SetPlansPerPage(m_layout, m_roles, n, PageMetrics.PaperHeight);
    m_modified = true;
}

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
    setHeight(m_roles.main, h(m_roles.outer) - h(m_roles.tail) - h(m_roles.head));
    ConstrainElementHeights(m_layout, area);
    ConstrainElementHeights(m_layout, m_roles.main);
    m_modified = true;
}

void LayoutWizardLogic::setCellCounts(int rowsMin, int rowsMax, int columnsMin, int columnsMax)
{
    if (!hasSkeleton() || m_kind == WizardKind::List)
        return;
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
    case WizardLineTab::Columns: return m_kind == WizardKind::List && !m_roles.listColumns.empty() ? m_roles.listColumns.front() : m_roles.columnHeader;
    case WizardLineTab::Entries:
        return m_kind == WizardKind::List && !m_roles.listColumns.empty() ? firstCell(m_roles.listColumns.front()) : firstCell(m_roles.grid);
    }
    return 0;
}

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
    const auto all = [&](int index) {
        if (tvformatelement2* e = m_layout.element(index); e != nullptr && index > 0)
            e->Links = e->Rechts = e->Oben = e->Unten = line;
    };
    switch (tab) {
    case WizardLineTab::Whole: all(m_roles.outer); break;
    case WizardLineTab::Grid: all(m_roles.grid); break;
    case WizardLineTab::Rows: {
        tvformatelement2& e = *m_layout.element(m_separator > 0 ? m_separator : m_roles.rowHeader);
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

int LayoutWizardLogic::nextSeparator(WizardLineTab tab)
{
    const bool rows = tab == WizardLineTab::Rows;
    if (!hasSkeleton() || (!rows && (tab != WizardLineTab::Columns || m_kind == WizardKind::List)))
        return 0;
    if (m_separator > 0) {
        const tvformatelement2& current = *m_layout.element(m_separator);
        if (IsSetEmpty(current.Filter))
            return m_separator; // nothing chosen yet for this one
    }
    const int mother = rows ? m_roles.rowHeader : m_roles.columnHeader;
    const int next = FindChildElement(m_layout, mother, m_separator > 0 ? m_separator : mother, kArtZeilenSpaltenfilter);
    if (next > 0) {
        m_separator = next;
        return next;
    }
    const int position = m_layout.Count + 1;
    if (insertAt(m_layout, position, kArtZeilenSpaltenfilter, mother) < 0) {
        m_separator = 0;
        return 0;
    }
    tvformatelement2& s = *m_layout.element(position);
    ClearSet(s.Filter);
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
    const int v = static_cast<int>(std::lround(std::clamp(mm, 0.0, 100.0) * 10.0));
    if (tab == WizardLineTab::Rows)
        s.YSizeMin = s16(v);
    else
        s.XSizeMin = s16(v);
    m_modified = true;
}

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
    s.YNach = on ? static_cast<std::int16_t>(s.YNach | bit) : static_cast<std::int16_t>(s.YNach & ~bit);
    if (s.YNach != before)
        m_modified = true;
    BuildAutomaticFilterSet(m_plan, m_layout, m_separator);
}

// --- contents --------------------------------------------------------------------------------

int LayoutWizardLogic::contentArea(int tab) const
{
    if (!hasSkeleton())
        return 0;
    int column = 0;
    if (m_kind == WizardKind::List && tab >= 4) {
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

int LayoutWizardLogic::newTextField(int area, int after)
{
    tvformatelement2* a = m_layout.element(area);
    if (a == nullptr || area <= 0 || textFields(area).size() >= static_cast<std::size_t>(kWizardTextFieldCapacity)
        || m_layout.Count >= kMaxFormatElements)
        return 0;
    const int position = after > 0 ? after + 1 : m_layout.Count + 1;
    if (insertAt(m_layout, position, kArtTextfeld, area) < 0)
        return 0;
    a = m_layout.element(area);
    tvformatelement2& t = *m_layout.element(position);
    t.XBezug = t.YBezug = kBezugVonAnfang;
    t.XPos = 5;
    t.XSizeMin = t.XSizeMax = s16(a->XSizeMax - 10);
    t.YSizeMin = t.YSizeMax = a->YSizeMax;
    m_modified = true;
    reanalyse();
    return position;
}

void LayoutWizardLogic::deleteTextField(int field)
{
    const tvformatelement2* f = m_layout.element(field);
    if (field <= 0 || f == nullptr || f->Art != kArtTextfeld)
        return;
    DeleteElementSubtree(m_layout, field);
    m_modified = true;
    reanalyse();
}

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
            w = (W - 10) / n; h = H; x = w * (i - 1) + 5; y = 0;
        } else if (mode == -2) {
            w = W - 10; h = H / 2; x = 5; y = h * (i - 1);
        } else {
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
    if (field <= 0 || f == nullptr || f->Inhalt == codeText)
        return;
    f->Inhalt = codeText;
    m_modified = true;
}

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
    const int firstColumn = m_roles.listColumns.front() >= h1 ? m_roles.listColumns.front() + 1 : m_roles.listColumns.front();
    const int rowHeaderHeight = m_layout.element(m_roles.rowHeader < h1 ? m_roles.rowHeader : m_roles.rowHeader + 1)->YSizeMax;
    for (std::uint8_t kind : {kArtTabellenfeld, kArtTextfeld, kArtTextfeld})
        if (insertAt(m_layout, m_layout.Count + 1, kind, h1) < 0)
            break;
    const int n = m_layout.Count;
    tvformatelement2& head = *m_layout.element(h1);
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
        cellText.Mutter = s16(n - 2);
        setSize(cellText, field.XSizeMax - 10, rowHeaderHeight);
        cellText.XPos = 5;
        cellText.XBezug = cellText.YBezug = kBezugVonAnfang;
        CopyElementFont(n - 2, n, m_layout);
    }
    reanalyse();
    return h1;
}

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

bool LayoutWizardLogic::deleteColumn(int current)
{
    if (m_kind != WizardKind::List || m_roles.listColumns.size() < 2)
        return false;
    int e = current;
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
    if (m_roles.tail > 0 && m_layout.element(m_roles.tail)->YSizeMax == 0)
        DeleteElementSubtree(m_layout, m_roles.tail);
    if (m_roles.head > 0 && m_layout.element(m_roles.head)->YSizeMax == 0)
        DeleteElementSubtree(m_layout, m_roles.head);
    for (int i = m_layout.Count; i >= 1; --i)
        if (m_layout.element(i)->Art == kArtFilter && IsSetEmpty(m_layout.element(i)->Filter))
            DeleteFormatElement(m_layout, i); // what it held stays, under its mother
    m_roles = WizardRoles{}; // the layout is no longer a full skeleton
}

bool LayoutWizardLogic::handOver(WizardHandover how, tdruckformat2& caller, int target)
{
    if (!hasSkeleton() || caller.element(0) == nullptr)
        return false;
    const auto replaceAll = [&] {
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
        tdruckformat2 trial = caller;
        DeleteElementSubtree(trial, target);
        if (trial.Count + m_layout.Count > kMaxFormatElements || !CopyElementSubtree(m_layout, 1, trial, mother, target))
            return false;
        caller = std::move(trial);
        return true;
    }
    if (caller.Count + m_layout.Count > kMaxFormatElements)
        return false;
    int position = target;
    if (how == WizardHandover::InsertAfter) {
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

// --- overview --------------------------------------------------------------------------------

std::vector<WizardPreviewBox> LayoutWizardLogic::layoutPreview(int S) const
{
    S = std::max(1, S);
    const tdruckformat2& L = m_layout;
    std::vector<WizardPreviewBox> box(static_cast<std::size_t>(std::max(0, L.Count) + 1));
    if (L.element(0) == nullptr)
        return box;
    const auto B = [&box](int i) -> WizardPreviewBox& { return box[static_cast<std::size_t>(i)]; };
    const tvformatelement2& root = *L.element(0);
    B(0).left = root.XPos / S;
    B(0).top = root.YPos / S;
    B(0).right = B(0).left + root.XSizeMax / S;
    B(0).bottom = B(0).top + root.YSizeMax / S;
    const auto previousPlaced = [&L](int i) {
        const int m = L.element(i)->Mutter;
        for (int j = i - 1; j > m; --j) {
            const tvformatelement2& e = *L.element(j);
            if (e.Mutter == m && e.Art != kArtZeilenkopf && e.Art != kArtFilter && e.Art != kArtZeilenSpaltenfilter)
                return j;
        }
        return 0;
    };
    const auto previousColumnHeader = [&L](int i) {
        const int m = L.element(i)->Mutter;
        for (int j = i - 1; j > m; --j)
            if (L.element(j)->Mutter == m && L.element(j)->Art == kArtSpaltenkopf)
                return j;
        return 0;
    };
    for (int i = 1; i <= L.Count; ++i) {
        const tvformatelement2& e = *L.element(i);
        WizardPreviewBox& b = B(i);
        const int m = GetEffectiveMother(L, i);
        const WizardPreviewBox& M = B(std::clamp(m, 0, i - 1));
        const tvformatelement2& me = *L.element(std::clamp(m, 0, i - 1));
        // left
        if (e.Art == kArtSpaltenkopf) {
            const int prev = previousColumnHeader(i);
            b.left = e.XPos / S + (prev > 0 ? B(prev).right : M.splitX);
            b.splitX = me.Art == kArtTabelle ? separatorSum(L, i, 1, true, S) : 0;
        } else if (e.Art == kArtTabellenfeld) {
            if (me.Art == kArtTabelle) {
                b.left = e.XPos / S + M.splitX;
                const int first = FindChildElement(L, m, m, kArtSpaltenkopf);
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
            case kBezugVonEnde: b.left = M.right - e.XPos / S; break;
            default: b.left = M.left + e.XPos / S; break;
            }
        }
        // top
        if (e.Art == kArtZeilenkopf) {
            b.top = e.YPos / S + M.splitY;
            b.splitY = separatorSum(L, i, 1, false, S);
            b.splitX = M.splitX;
        } else if (e.Art == kArtTabellenfeld) {
            b.top = e.YPos / S + M.splitY;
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
            b.right = b.splitX = b.left + e.XSizeMax / S;
            if (e.Art == kArtTabelle) {
                const int H = FindChildElement(L, i, i, kArtSpaltenkopf);
                if (H > 0) {
                    const int n = SelectionTypeCount(m_plan, L.element(H)->Sort);
                    int edge = b.splitX, placed = 0;
                    while (placed < n) {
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
            b.right = M.right;
            b.splitX = M.splitX;
            b.bottom = b.top + e.YSizeMax / S;
            break;
        case kArtSpaltenkopf:
            b.bottom = M.bottom;
            b.splitY = M.splitY;
            b.right = b.left + e.XSizeMax / S;
            break;
        case kArtFilter:
            b.left = M.left;
            b.right = M.right;
            b.top = M.top;
            b.bottom = M.bottom;
            break;
        case kArtZeilenSpaltenfilter:
            b.left = M.left;
            b.top = M.top;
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
    const auto B = [&boxes](int i) { return i >= 0 && static_cast<std::size_t>(i) < boxes.size() ? boxes[static_cast<std::size_t>(i)] : WizardPreviewBox{}; };
    const WizardPreviewBox root = B(0);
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

std::pair<int, int> LayoutWizardLogic::detailHit(const std::vector<int>& fields, int current, double s, int x, int y) const
{
    if (fields.empty() || s <= 0)
        return {0, 0};
    const std::size_t n = fields.size();
    std::size_t start = 0;
    for (std::size_t k = 0; k < n; ++k)
        if (fields[k] == current)
            start = k;
    struct Px {
        int l, r, t, b;
    };
    const auto bounds = [&](int f) {
        const tvformatelement2& e = *m_layout.element(f);
        return Px{static_cast<int>(std::lround(e.XPos / s)), static_cast<int>(std::lround((e.XPos + e.XSizeMax) / s)),
                  static_cast<int>(std::lround(e.YPos / s)), static_cast<int>(std::lround((e.YPos + e.YSizeMax) / s))};
    };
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
        e->XSizeMax = e->XSizeMin = s16(std::max(0, e->XSizeMax + e->XPos - newX));
        e->XPos = s16(newX);
    } else if (mode == kGrabRight && x > 0 && x <= width) {
        // A right edge dragged over the left one leaves no width rather than a negative one.
        e->XSizeMax = e->XSizeMin = s16(std::max(0, r(x) - e->XPos));
    } else if (mode == kGrabTop && y >= 0 && y < height) {
        const int newY = r(y);
        e->YSizeMax = e->YSizeMin = s16(std::max(0, e->YSizeMax + e->YPos - newY));
        e->YPos = s16(newY);
    } else if (mode == kGrabBottom && y > 0 && y <= height) {
        e->YSizeMax = e->YSizeMin = s16(std::max(0, r(y) - e->YPos));
    } else {
        return;
    }
    m_modified = true;
}

} // namespace korva
