#include "printing/standard_layouts.h"

#include "printing/element_tree.h"
#include "printing/layout_wizard_logic.h"

#include <array>

namespace korva {

namespace {

// A4 landscape inside 5 mm margins, headed by a band of 15 mm.
constexpr int kSheetWidth = 2870;
constexpr int kSheetHeight = 2000;
constexpr int kHeadHeight = 150;
constexpr int kMainHeight = kSheetHeight - kHeadHeight;

void Size(tvformatelement2& e, int width, int height)
{
    e.XSizeMin = e.XSizeMax = static_cast<std::int16_t>(width);
    e.YSizeMin = e.YSizeMax = static_cast<std::int16_t>(height);
}

// The text field that stands for the element: its first one.
tvformatelement2& TextOf(tdruckformat2& layout, int index)
{
    return *layout.element(FindChildElement(layout, index, index, kArtTextfeld));
}

void FitText(tdruckformat2& layout, int index)
{
    const tvformatelement2& m = *layout.element(index);
    tvformatelement2& t = TextOf(layout, index);
    Size(t, m.XSizeMax - 10, m.YSizeMax);
}

// A text field of the sheet's head, `height` high (12 mm unless told), from `x` and `y` on;
// nullptr when the layout is full.
tvformatelement2* AddHeadText(tdruckformat2& layout, int head, int x, int width, const char* text, int fontSize,
                              int y = 0, int height = 120)
{
    const int index = layout.Count + 1;
    if (!InsertFormatElement(layout, index, kArtTextfeld))
        return nullptr;
    tvformatelement2& t = *layout.element(index);
    t.Mutter = static_cast<std::int16_t>(head);
    t.XBezug = t.YBezug = kBezugVonAnfang;
    t.XPos = static_cast<std::int16_t>(x);
    t.YPos = static_cast<std::int16_t>(y);
    Size(t, width, height);
    t.Inhalt = text;
    t.FontSize = static_cast<decltype(t.FontSize)>(fontSize);
    t.PosBezug = 0;
    return &t;
}

// The wizard's skeleton of the kind with its axis letters on a landscape sheet: the outer
// element fills the sheet (one plan per sheet), the head takes the heading band and there is
// no footer. The wizard can edit the layout as if it had made it.
bool StartSheetLayout(tdruckformat2& layout, WizardKind kind, char row, char column, WizardRoles& roles)
{
    if (!NewPrintLayout(layout))
        return false;
    tvformatelement2& root = *layout.element(0);
    root.XPos = 50;
    root.YPos = 50;
    Size(root, kSheetWidth, kSheetHeight);
    if (!BuildWizardSkeleton(layout, kind, roles)) {
        FreePrintLayout(layout);
        return false;
    }
    CompleteWizardSkeleton(layout, roles, kind, row, column);
    tvformatelement2& outer = *layout.element(roles.outer);
    Size(outer, kSheetWidth, kSheetHeight);
    if (outer.Art == kArtSortierung)
        outer.FontName = ""; // a sorting prints no text of its own; its file keeps no font
    Size(*layout.element(roles.head), kSheetWidth, kHeadHeight);
    Size(*layout.element(roles.tail), kSheetWidth, 0);
    Size(*layout.element(roles.main), kSheetWidth, kMainHeight);
    return true;
}

// The heading in bold on the left, the school's two titles ("Titel 1", the school, above
// "Titel 2", the school year, of the school data) in the right half. False (and the layout
// freed) when the layout is full.
bool AddHeading(tdruckformat2& layout, const WizardRoles& roles, const char* heading)
{
    tvformatelement2* title = AddHeadText(layout, roles.head, 0, kSheetWidth, heading, 20);
    if (!title || !AddHeadText(layout, roles.head, 1470, 1400, "{yt}", 12, 0, 70)
        || !AddHeadText(layout, roles.head, 1470, 1400, "{yT}", 10, 70, 70)) {
        FreePrintLayout(layout);
        return false;
    }
    title->FontStyle = kFontBold;
    return true;
}

// Sizes of a table's parts: the head field (width of the row heads, height of the head
// row), one row, one column and one entry of a cell; the texts fill their parts.
struct GridSizes {
    int cornerWidth, cornerHeight;
    int rowHeight, columnWidth;
    int entryWidth, entryHeight;
};

void SizeGrid(tdruckformat2& layout, const WizardRoles& roles, const GridSizes& s)
{
    Size(*layout.element(roles.grid), s.cornerWidth, s.cornerHeight);
    Size(*layout.element(roles.rowHeader), s.cornerWidth, s.rowHeight);
    Size(*layout.element(roles.columnHeader), s.columnWidth, s.cornerHeight);
    Size(*layout.element(roles.cell), s.entryWidth, s.entryHeight);
    for (int e : {roles.grid, roles.rowHeader, roles.columnHeader, roles.cell})
        FitText(layout, e);
}

// The entries of a cell: their text, smaller where more entries meet in a cell than it holds
// at full size, and beyond that side by side and smaller still (the cell fits its grid of
// entries to their number), so that none is left out.
void SetCellText(tdruckformat2& layout, const WizardRoles& roles, const char* text, int fontSize)
{
    tvformatelement2& c = TextOf(layout, roles.cell);
    c.Inhalt = text;
    c.FontSize = static_cast<decltype(c.FontSize)>(fontSize);
    c.W_art |= kWartTextgroesseVerringern;
    layout.element(roles.cell)->W_art |= kWartBreiteAnpassen | kWartHoeheAnpassen;
}

// A week on one sheet: the rows of the table become lower where the school's day has more
// periods than the sheet holds at full height.
void FitRowsToSheet(tdruckformat2& layout, const WizardRoles& roles)
{
    layout.element(roles.grid)->W_art |= kWartHoeheAnpassen;
}

// A head's text in bold, made smaller rather than cut where a long name meets a narrow head.
tvformatelement2& SetHeadText(tdruckformat2& layout, int head, const char* text, int fontSize)
{
    tvformatelement2& t = TextOf(layout, head);
    if (text)
        t.Inhalt = text;
    t.FontSize = static_cast<decltype(t.FontSize)>(fontSize);
    t.FontStyle = kFontBold;
    t.W_art |= kWartTextgroesseVerringern;
    return t;
}

// A line of 0.6 mm before the first slot of every day (above it in rows, left of it in
// columns), so that the week reads by days.
bool AddDayLines(tdruckformat2& layout, int head)
{
    const int index = layout.Count + 1;
    if (!InsertFormatElement(layout, index, kArtZeilenSpaltenfilter))
        return false;
    tvformatelement2& band = *layout.element(index);
    band.Mutter = static_cast<std::int16_t>(head);
    band.Sort = layout.element(head)->Sort;
    band.YNach = kFilterTageswechsel;
    Size(band, 0, 0);
    band.FontName = ""; // a band prints no text of its own; its file keeps no font
    Rahmenlinie& line = layout.element(head)->Art == kArtZeilenkopf ? band.Oben : band.Links;
    line.Width = 6;
    line.Color = 0;
    return true;
}

} // namespace

bool MakeStandardPlanLayout(char letter, tdruckformat2& layout)
{
    const char* heading = nullptr;
    const char* cellText = nullptr;
    switch (letter) {
    case 'k': heading = "Klasse {kk}"; cellText = "{fk} {lk}"; break;
    case 'l': heading = "{lv} {ln}"; cellText = "{fk} {kk}"; break;
    case 'r': heading = "Raum {rk}"; cellText = "{fk} {kk} {lk}"; break;
    default: return false;
    }
    WizardRoles roles;
    if (!StartSheetLayout(layout, WizardKind::Plans, letter, '-', roles) || !AddHeading(layout, roles, heading))
        return false;
    // Two entries of a slot (coupled lessons) one below the other.
    SizeGrid(layout, roles, {300, 100, 150, 500, 500, 75});
    TextOf(layout, roles.rowHeader).FontStyle = kFontBold;
    TextOf(layout, roles.columnHeader).Inhalt = "{tk}";
    TextOf(layout, roles.columnHeader).FontStyle = kFontBold;
    // 12 points read well from a wall; a third entry and more make the text smaller.
    SetCellText(layout, roles, cellText, 12);
    FitRowsToSheet(layout, roles);
    return true;
}

bool MakeGradePlanLayout(tdruckformat2& layout)
{
    WizardRoles roles;
    if (!StartSheetLayout(layout, WizardKind::Plans, 'u', '-', roles)
        || !AddHeading(layout, roles, "Jahrgangsstufe {ku}"))
        return false;
    // Grades without a single lesson (most of the 255 the letter counts) print no sheet.
    layout.element(roles.outer)->W_art |= kWartUnterdrueckenFallsUnnoetig;
    // Ten periods of 17 mm: eight entries of 3.5 mm, two side by side, before they shrink.
    SizeGrid(layout, roles, {300, 100, 170, 510, 255, 35});
    SetHeadText(layout, roles.rowHeader, nullptr, 12);
    SetHeadText(layout, roles.columnHeader, "{tk}", 12);
    // The classes of a teacher's coupled lesson in one entry ("5ab"), so that a lesson shared
    // by several classes of the grade is listed once.
    SetCellText(layout, roles, "{vK} {fk} {lk} {rk}", 8);
    layout.element(roles.cell)->Sort = 'k'; // the lessons of a period by class
    FitRowsToSheet(layout, roles);
    return true;
}

bool MakeCollectivePlanLayout(char letter, tdruckformat2& layout)
{
    const char* heading = nullptr;
    const char* cellText = nullptr;
    // Teachers and classes: 25 columns of 11 mm a sheet; rooms, fewer and with longer
    // entries, 15 of 18 mm.
    int columnWidth = 110;
    switch (letter) {
    case 'k':
        heading = "Klassensammelplan";
        // The courses of a coupled lesson do not fit a class's column: it shows the
        // coupling's name once.
        cellText = "{?=}{vo}{~}{|}{fk} {lk}{/}{vo}{!}";
        break;
    case 'l': heading = "Lehrersammelplan"; cellText = "{vK} {fk}"; break;
    case 'r': heading = "Raumsammelplan"; cellText = "{vK} {lk}"; columnWidth = 180; break;
    default: return false;
    }
    WizardRoles roles;
    if (!StartSheetLayout(layout, WizardKind::Collective, letter, '-', roles) || !AddHeading(layout, roles, heading))
        return false;
    // Fifty slots of 3.5 mm fit one sheet's height.
    SizeGrid(layout, roles, {120, 60, 35, columnWidth, columnWidth, 35});
    SetHeadText(layout, roles.rowHeader, nullptr, 8);
    SetHeadText(layout, roles.columnHeader, nullptr, 8);
    SetCellText(layout, roles, cellText, 7);
    if (!AddDayLines(layout, roles.rowHeader)) {
        FreePrintLayout(layout);
        return false;
    }
    return true;
}

bool MakeSupervisionPlanLayout(tdruckformat2& layout)
{
    WizardRoles roles;
    if (!StartSheetLayout(layout, WizardKind::Table, 'O', 'Z', roles) || !AddHeading(layout, roles, "Aufsichtsplan"))
        return false;
    // Places down (as in the supervision window's grid), day and time across: fifteen
    // columns of 16 mm and twelve places a sheet, each row for two teachers of one duty.
    SizeGrid(layout, roles, {400, 120, 140, 160, 160, 70});
    for (int head : {roles.rowHeader, roles.columnHeader})
        layout.element(head)->W_art |= kWartUnterdrueckenFallsUnnoetig;
    SetHeadText(layout, roles.rowHeader, "{O}", 12);
    // The day above the supervision time in the column head.
    const int index = layout.Count + 1;
    if (!InsertFormatElement(layout, index, kArtTextfeld)) {
        FreePrintLayout(layout);
        return false;
    }
    tvformatelement2& day = SetHeadText(layout, roles.columnHeader, "{Ztk}", 10);
    day.YSizeMin = day.YSizeMax = 60;
    tvformatelement2& time = *layout.element(index);
    time = day;
    time.Inhalt = "{Zz}";
    time.FontStyle = 0;
    time.YPos = 60;
    SetCellText(layout, roles, "{alk}", 12);
    if (!AddDayLines(layout, roles.columnHeader)) {
        FreePrintLayout(layout);
        return false;
    }
    return true;
}

bool MakeExamSupervisionLayout(tdruckformat2& layout)
{
    WizardRoles roles;
    if (!StartSheetLayout(layout, WizardKind::Plans, 'P', '-', roles)
        || !AddHeading(layout, roles, "Pr\xFC" "fungsaufsichten am {yZtn}, {yZx}"))
        return false;
    // The long heading stays clear of the school's titles in the right half.
    TextOf(layout, roles.head).FontSize = 14;
    // An exam day without supervisions prints no sheet.
    layout.element(roles.outer)->W_art |= kWartUnterdrueckenFallsUnnoetig;
    // Exam rooms across instead of the days: only those with supervisions in the day's periods.
    layout.element(roles.columnHeader)->Sort = 'p';
    for (int head : {roles.rowHeader, roles.columnHeader})
        layout.element(head)->W_art |= kWartUnterdrueckenFallsUnnoetig;
    SizeGrid(layout, roles, {300, 100, 150, 400, 400, 75});
    SetHeadText(layout, roles.rowHeader, nullptr, 12);
    SetHeadText(layout, roles.columnHeader, "{rk}", 12);
    // The supervisors of the room in the period, one below the other.
    SetCellText(layout, roles, "{VLk}", 12);
    FitRowsToSheet(layout, roles);
    return true;
}

namespace {

constexpr std::array<ShippedLayout, 8> kShippedLayouts = {{
    {"Kplan.ft", "Klassenplan.ft", [](tdruckformat2& l) { return MakeStandardPlanLayout('k', l); }},
    {"Lplan.ft", "Lehrerplan.ft", [](tdruckformat2& l) { return MakeStandardPlanLayout('l', l); }},
    {"Rplan.ft", "Raumplan.ft", [](tdruckformat2& l) { return MakeStandardPlanLayout('r', l); }},
    {"Koplan.ft", "Oberstufenplan.ft", MakeGradePlanLayout},
    {"lsammel.ft", "Lehrersammelplan.ft", [](tdruckformat2& l) { return MakeCollectivePlanLayout('l', l); }},
    {"ksammel.ft", "Klassensammelplan.ft", [](tdruckformat2& l) { return MakeCollectivePlanLayout('k', l); }},
    {"rsammel.ft", "Raumsammelplan.ft", [](tdruckformat2& l) { return MakeCollectivePlanLayout('r', l); }},
    {"aufsicht.ft", "Aufsichtsplan.ft", MakeSupervisionPlanLayout},
}};

} // namespace

std::span<const ShippedLayout> ShippedLayouts() { return kShippedLayouts; }

bool MakeShippedLayout(std::string_view menuFile, tdruckformat2& layout)
{
    for (const ShippedLayout& shipped : kShippedLayouts)
        if (menuFile == shipped.menuFile)
            return shipped.make(layout);
    return false;
}

} // namespace korva
