#include "printing/standard_layouts.h"

#include "printing/element_tree.h"

namespace korva {

namespace {

int Add(tdruckformat2& layout, std::uint8_t kind, int mother)
{
    const int index = layout.Count + 1;
    if (!InsertFormatElement(layout, index, kind))
        return -1;
    tvformatelement2& e = *layout.element(index);
    e.Mutter = static_cast<std::int16_t>(mother);
    e.XBezug = kBezugVonAnfang;
    e.YBezug = kBezugVonAnfang;
    e.W_art = 0;
    e.XPos = e.YPos = 0;
    e.PosBezug = 0;
    return index;
}

void Box(tvformatelement2& e, int x, int y, int width, int height)
{
    e.XPos = static_cast<std::int16_t>(x);
    e.YPos = static_cast<std::int16_t>(y);
    e.XSizeMin = e.XSizeMax = static_cast<std::int16_t>(width);
    e.YSizeMin = e.YSizeMax = static_cast<std::int16_t>(height);
}

void Line(Rahmenlinie& border, int width)
{
    border.Width = static_cast<std::int16_t>(width);
    border.Color = 0;
    border.Style = 0;
}

} // namespace

bool MakeStandardPlanLayout(char letter, tdruckformat2& layout)
{
    const char* heading = nullptr;
    const char* cellText = nullptr;
    switch (letter) {
    case 'k': heading = "Klasse {kk}"; cellText = "{fk} {lk}"; break;
    case 'l': heading = "Lehrer {lk}"; cellText = "{fk} {kk}"; break;
    case 'r': heading = "Raum {rk}"; cellText = "{fk} {kk} {lk}"; break;
    default: return false;
    }
    if (!NewPrintLayout(layout))
        return false;
    tvformatelement2& root = *layout.element(0);
    root.XPos = 50;
    root.YPos = 50;
    root.XSizeMin = root.XSizeMax = 2870; // A4 landscape, 5 mm margins
    root.YSizeMin = root.YSizeMax = 2000;

    // One member per sheet: the sorting does not flow and goes on at the next call.
    const int sorting = Add(layout, kArtSortierung, 0);
    const int title = sorting > 0 ? Add(layout, kArtTextfeld, sorting) : -1;
    const int table = title > 0 ? Add(layout, kArtTabelle, sorting) : -1;
    const int rows = table > 0 ? Add(layout, kArtZeilenkopf, table) : -1;
    const int columns = rows > 0 ? Add(layout, kArtSpaltenkopf, table) : -1;
    const int cell = columns > 0 ? Add(layout, kArtTabellenfeld, table) : -1;
    if (cell < 0) {
        FreePrintLayout(layout);
        return false;
    }
    tvformatelement2& s = *layout.element(sorting);
    Box(s, 0, 0, 2870, 2000);
    s.Sort = letter;
    s.W_art = kWartWiederholtFallsZuKlein;
    s.FontName = ""; // a sorting prints no text of its own; its file keeps no font
    FillSet(s.Filter);

    tvformatelement2& t = *layout.element(title);
    Box(t, 0, 0, 2870, 120);
    t.Inhalt = heading;
    t.FontSize = 20;
    t.FontStyle = kFontBold;

    tvformatelement2& g = *layout.element(table);
    Box(g, 0, 150, 300, 100);
    g.W_art = kWartWiederholtFallsZuKlein | kWartWiederholtFallsMutter;
    for (Rahmenlinie* b : {&g.Links, &g.Rechts, &g.Oben, &g.Unten})
        Line(*b, 4);

    tvformatelement2& r = *layout.element(rows);
    Box(r, 0, 0, 300, 150);
    r.Sort = 's';
    r.Inhalt = "{sk}";
    r.PosBezug = 2 | 8;
    r.FontStyle = kFontBold;
    Line(r.Oben, 1);
    Line(r.Unten, 1);

    tvformatelement2& h = *layout.element(columns);
    Box(h, 0, 0, 500, 100);
    h.Sort = 't';
    h.Inhalt = "{tk}";
    h.PosBezug = 2 | 8;
    h.FontStyle = kFontBold;
    Line(h.Links, 1);
    Line(h.Rechts, 1);

    tvformatelement2& c = *layout.element(cell);
    Box(c, 10, 5, 480, 70);
    c.Inhalt = cellText;
    c.FontSize = 10;
    c.PosBezug = 0;
    c.W_art = kWartHoeheAnpassen;
    return true;
}

} // namespace korva
