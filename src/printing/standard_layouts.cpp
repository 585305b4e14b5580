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
    const int title = layout.Count + 1;
    if (!InsertFormatElement(layout, title, kArtTextfeld)) {
        FreePrintLayout(layout);
        return false;
    }
    tvformatelement2& t = *layout.element(title);
    t.Mutter = static_cast<std::int16_t>(roles.head);
    t.XBezug = t.YBezug = kBezugVonAnfang;
    t.XPos = 0;
    Size(t, 2870, 120);
    t.Inhalt = heading;
    t.FontSize = 20;
    t.FontStyle = kFontBold;
    t.PosBezug = 0;
    // The school's title ("Titel 1" of the school data) in the right half of the heading.
    const int school = layout.Count + 1;
    if (!InsertFormatElement(layout, school, kArtTextfeld)) {
        FreePrintLayout(layout);
        return false;
    }
    tvformatelement2& st = *layout.element(school);
    st.Mutter = static_cast<std::int16_t>(roles.head);
    st.XBezug = st.YBezug = kBezugVonAnfang;
    st.XPos = 1470; // the right half of the sheet's width
    Size(st, 1400, 120);
    st.Inhalt = "{yt}";
    st.FontSize = 12;
    st.PosBezug = 0;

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
