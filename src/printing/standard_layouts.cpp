#include "printing/standard_layouts.h"

#include "printing/element_tree.h"
#include "printing/layout_wizard_logic.h"

namespace korva {

namespace {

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

// A text field of the sheet's head, 12 mm high, from `x` on; nullptr when the layout is full.
tvformatelement2* AddHeadText(tdruckformat2& layout, int head, int x, int width, const char* text, int fontSize)
{
    const int index = layout.Count + 1;
    if (!InsertFormatElement(layout, index, kArtTextfeld))
        return nullptr;
    tvformatelement2& t = *layout.element(index);
    t.Mutter = static_cast<std::int16_t>(head);
    t.XBezug = t.YBezug = kBezugVonAnfang;
    t.XPos = static_cast<std::int16_t>(x);
    Size(t, width, 120);
    t.Inhalt = text;
    t.FontSize = static_cast<decltype(t.FontSize)>(fontSize);
    t.PosBezug = 0;
    return &t;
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
    if (!NewPrintLayout(layout))
        return false;
    tvformatelement2& root = *layout.element(0);
    root.XPos = 50;
    root.YPos = 50;
    Size(root, 2870, 2000); // A4 landscape, 5 mm margins

    // The wizard's plan skeleton, so that the wizard can edit the shipped plans.
    WizardRoles roles;
    if (!BuildWizardSkeleton(layout, WizardKind::Plans, roles)) {
        FreePrintLayout(layout);
        return false;
    }
    CompleteWizardSkeleton(layout, roles, WizardKind::Plans, letter, '-');
    // One plan per sheet, headed by its name; no footer.
    tvformatelement2& outer = *layout.element(roles.outer);
    Size(outer, 2870, 2000);
    outer.FontName = ""; // a sorting prints no text of its own; its file keeps no font
    Size(*layout.element(roles.head), 2870, 150);
    Size(*layout.element(roles.tail), 2870, 0);
    Size(*layout.element(roles.main), 2870, 1850);
    tvformatelement2* title = AddHeadText(layout, roles.head, 0, 2870, heading, 20);
    // The school's title ("Titel 1" of the school data) in the right half of the heading.
    if (!title || !AddHeadText(layout, roles.head, 1470, 1400, "{yt}", 12)) {
        FreePrintLayout(layout);
        return false;
    }
    title->FontStyle = kFontBold;

    Size(*layout.element(roles.grid), 300, 100);
    tvformatelement2& rows = *layout.element(roles.rowHeader);
    Size(rows, 300, 150);
    TextOf(layout, roles.rowHeader).FontStyle = kFontBold;
    tvformatelement2& columns = *layout.element(roles.columnHeader);
    Size(columns, 500, 100);
    TextOf(layout, roles.columnHeader).Inhalt = "{tk}";
    TextOf(layout, roles.columnHeader).FontStyle = kFontBold;
    // Two entries of a slot (coupled lessons) one below the other.
    Size(*layout.element(roles.cell), 500, 75);
    for (int e : {roles.grid, roles.rowHeader, roles.columnHeader, roles.cell})
        FitText(layout, e);
    tvformatelement2& c = TextOf(layout, roles.cell);
    c.Inhalt = cellText;
    c.FontSize = 10;
    c.W_art |= kWartTextgroesseVerringern;
    return true;
}

} // namespace korva
