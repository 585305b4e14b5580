/*
 * Creates, resets and checks the elements of a print layout. NewPrintLayout empties the table and
 * goes through NewFormatElement to InitFormatElement, which fills in the defaults of the kind and,
 * for a root, reads the shared page metrics; these must be set before a root is made. Creating or
 * freeing a single element leaves Count alone, so callers keep it at the highest index in use.
 * CanPlaceElementKind only reads the tree and can be asked before an element is placed or moved.
 */
#include "printing/print_layout.h"

#include "plandata/tdaten2.h"
#include "printing/page_metrics.h"
#include "printing/printing_services.h"

#include <algorithm>
#include <array>
#include <new>

namespace korva {

bool tvformatelement2::operator==(const tvformatelement2& o) const
{
    // Written out by hand because some fields are excluded; a new field that belongs to the stored
    // layout has to be added here, or a change to it goes unnoticed.
    return Art == o.Art && Sort == o.Sort && W_art == o.W_art && XPos == o.XPos && YPos == o.YPos
        && XNach == o.XNach && YNach == o.YNach && XSizeMin == o.XSizeMin && YSizeMin == o.YSizeMin
        && XSizeMax == o.XSizeMax && YSizeMax == o.YSizeMax && XBezug == o.XBezug && YBezug == o.YBezug
        && PosBezug == o.PosBezug && FontName == o.FontName && FontSize == o.FontSize && FontStyle == o.FontStyle
        && FontColor == o.FontColor && BackStyle == o.BackStyle && BackColor == o.BackColor && Mutter == o.Mutter
        && Aufsteigend == o.Aufsteigend && Links == o.Links && Rechts == o.Rechts && Oben == o.Oben
        && Unten == o.Unten && Inhalt == o.Inhalt && Filter == o.Filter;
}

std::string ElementKindName(int kind)
{
    // Indexed by the kind value, so the order follows the kArt constants, and a new highest kind
    // needs a name here too.
    static const std::array<const char*, 11> names = {
        "Dokument", "Seite", "Sortierung", "Liste", "Tabelle", "Spaltenkopf",
        "Zeilenkopf", "Tabellenfeld", "Textfeld", "Filter", "Zeilen/Spaltenfilter"};
    return kind >= 0 && kind <= kArtHighest ? names[static_cast<std::size_t>(kind)] : "";
}

void InitPrintLayout(tdruckformat2& layout)
{
    layout.Name.clear();
    layout.Count = 0;
    layout.Elements.clear();
}

void FreePrintLayout(tdruckformat2& layout)
{
    layout.Elements.clear();
    layout.Count = 0;
    layout.Name.clear();
}

void ClearPrintLayoutKeepRoot(tdruckformat2& layout)
{
    // Runs to the highest possible slot rather than to Count, so elements beyond Count are
    // released as well.
    for (int i = 1; i <= kMaxFormatElements; ++i)
        layout.Elements.reset(static_cast<std::size_t>(i));
    layout.Count = 0;
    layout.Name.clear();
}

bool NewPrintLayout(tdruckformat2& layout)
{
    layout.Elements.clear();
    // Count is the highest index, not a number of elements, so 0 is right for a layout holding
    // just its root. The layout's name is kept.
    layout.Count = 0;
    return NewFormatElement(layout, 0, kArtDokument);
}

bool NewFormatElement(tdruckformat2& layout, int slot, std::uint8_t kind)
{
    if (slot < 0 || slot > kMaxFormatElements)
        return false;
    try {
        // Filled completely before the slot is touched: if memory runs out while the defaults are
        // set, the old element is still in place.
        auto element = tvformatelement2{};
        InitFormatElement(element, kind);
        tvformatelement2* stored = layout.Elements.alloc(static_cast<std::size_t>(slot));
        *stored = std::move(element);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void FreeFormatElement(tdruckformat2& layout, int slot)
{
    // Daughters keep their Mutter index and Count stays as it is; the caller has to put both in
    // order.
    if (slot >= 0)
        layout.Elements.reset(static_cast<std::size_t>(slot));
}

void InitBorder(Rahmenlinie& border)
{
    border.Color = 0;
    border.Width = 0;
    border.Style = 0;
}

int RaiseNegativeElementSizes(tdruckformat2& layout)
{
    int changed = 0;
    // Inclusive, since Count is itself an index in use; empty slots are skipped.
    for (int i = 0; i <= layout.Count; ++i) {
        tvformatelement2* e = layout.element(i);
        if (e == nullptr || (e->XSizeMin >= 0 && e->XSizeMax >= 0 && e->YSizeMin >= 0 && e->YSizeMax >= 0))
            continue;
        for (std::int16_t* size : {&e->XSizeMin, &e->XSizeMax, &e->YSizeMin, &e->YSizeMax})
            *size = std::max<std::int16_t>(*size, 0);
        // Counts elements, not fields: one with XSizeMin -5 and YSizeMax -1 gets two zeros but
        // adds 1.
        ++changed;
    }
    return changed;
}

void InitFormatElement(tvformatelement2& e, std::uint8_t kind)
{
    e.Art = kind;
    e.Sort = '-';
    e.Aufsteigend = true;
    e.XNach = 0;
    e.YNach = 0;
    e.FontName = "Arial";
    e.FontSize = 12;
    e.FontStyle = 0;
    e.FontColor = 0;
    e.BackStyle = kBackNone;
    e.BackColor = kColorWhite;
    e.Mutter = 0;
    e.Zustand = 0;
    e.Zaehler = 0;
    InitBorder(e.Links);
    InitBorder(e.Rechts);
    InitBorder(e.Oben);
    InitBorder(e.Unten);
    e.Inhalt.clear();
    ClearSet(e.Filter);
    e.XPos = 0;
    e.YPos = 0;
    // The three reference values set here last only for unknown kinds; the table below replaces
    // them for the others.
    e.XBezug = 0;
    e.YBezug = 1;
    e.PosBezug = 0;

    struct KindDefaults {
        std::uint16_t wart;
        std::int16_t width;
        std::int16_t height;
        std::uint8_t xBezug;
        std::uint8_t yBezug;
        std::uint16_t posBezug;
        bool fullFilter;
    };
    // One row per kind, in the order of the kArt constants, because the kind is the index. W_art
    // and posBezug are bit sums: 11 is 8 + 2 + 1, and a posBezug of 10 is binary 1010, which puts
    // 2 in both the horizontal and the vertical alignment bits, while 8 sets the vertical ones
    // alone.
    static constexpr std::array<KindDefaults, 11> defaults = {{
        {128, 0, 0, 0, 0, 0, false},     // Dokument: sizes from the page metrics
        {11, 1000, 1000, 0, 1, 0, false}, // Seite
        {7, 1000, 1000, 0, 1, 0, true},   // Sortierung
        {7, 200, 60, 0, 1, 0, false},     // Liste
        {7, 200, 60, 0, 1, 0, false},     // Tabelle
        {0, 200, 60, 1, 0, 2, false},     // Spaltenkopf
        {0, 200, 60, 0, 1, 8, false},     // Zeilenkopf
        {0, 200, 60, 0, 0, 10, false},    // Tabellenfeld
        {3, 200, 60, 1, 0, 10, false},    // Textfeld
        {5, 0, 0, 0, 1, 0, true},         // Filter
        {4, 0, 0, 0, 0, 0, false},        // Zeilen/Spaltenfilter
    }};
    if (kind > kArtHighest) {
        // Kinds the program does not know keep the common defaults only.
        e.W_art = 0;
        e.XSizeMin = e.XSizeMax = 0;
        e.YSizeMin = e.YSizeMax = 0;
        return;
    }
    const KindDefaults& d = defaults[kind];
    e.W_art = d.wart;
    e.XBezug = d.xBezug;
    e.YBezug = d.yBezug;
    e.PosBezug = d.posBezug;
    if (d.fullFilter)
        FillSet(e.Filter);
    // The root ignores the zero sizes of its row: it spans the whole paper and starts at the
    // printer's offset.
    if (kind == kArtDokument) {
        e.XSizeMin = e.XSizeMax = printingServices().PageMetrics.PaperWidth;
        e.YSizeMin = e.YSizeMax = printingServices().PageMetrics.PaperHeight;
        e.XPos = printingServices().PageMetrics.OffsetX;
        e.YPos = printingServices().PageMetrics.OffsetY;
    } else {
        e.XSizeMin = e.XSizeMax = d.width;
        e.YSizeMin = e.YSizeMax = d.height;
    }
}

void CopyElementFont(int source, int target, tdruckformat2& layout)
{
    if (source <= 0)
        return;
    const tvformatelement2* from = layout.element(source);
    tvformatelement2* to = layout.element(target);
    if (from == nullptr || to == nullptr)
        return;
    to->FontName = from->FontName;
    to->FontSize = from->FontSize;
    to->FontStyle = from->FontStyle;
    to->FontColor = from->FontColor;
}

namespace {

int printLayoutKindAt(const tdruckformat2& layout, int index)
{
    // Index 0 and below count as the root without a look at the table, so a mother of 0 passes as
    // Dokument even when slot 0 is empty. An empty slot above 0 gives -1, which no nesting rule
    // accepts.
    if (index <= 0)
        return kArtDokument;
    const tvformatelement2* e = layout.element(index);
    return e != nullptr ? e->Art : -1;
}

// The direct mother of the element at the index, or -1.
int motherOf(const tdruckformat2& layout, int index)
{
    const tvformatelement2* e = layout.element(index);
    return e != nullptr ? e->Mutter : -1;
}

} // namespace

bool CanPlaceElementKind(const tdruckformat2& layout, int mother, std::uint8_t kind, bool anew)
{
    // Filters are looked through: what counts is the nearest mother that is not a filter.
    int m = mother;
    for (int guard = 0; m > 0 && guard <= kMaxFormatElements && printLayoutKindAt(layout, m) == kArtFilter; ++guard) {
        const int up = motherOf(layout, m);
        // A mother must have a lower index than its daughter. Stopping otherwise prevents endless
        // circling in a damaged tree; m then still points at a filter, under which only a Textfeld
        // is accepted. In a sound tree, filter 7 under filter 3 under Seite 1 is judged as Seite.
        if (up < 0 || up >= m)
            break;
        m = up;
    }
    const int mk = printLayoutKindAt(layout, m);
    // A Spaltenkopf behaves differently by its own direct mother: under a Liste it can take a
    // Tabellenfeld, under a Tabelle a Zeilen/Spaltenfilter.
    const int headMother = mk == kArtSpaltenkopf ? printLayoutKindAt(layout, motherOf(layout, m)) : -1;
    switch (kind) {
    case kArtSeite:
    case kArtSortierung:
    case kArtListe:
    case kArtTabelle:
        return mk == kArtDokument || mk == kArtSeite || mk == kArtSortierung;
    case kArtSpaltenkopf:
        // A Tabelle keeps a Spaltenkopf it already has but takes none from elsewhere; Zeilenkopf
        // and Tabellenfeld are likewise refused whenever anew is set.
        return mk == kArtListe || (mk == kArtTabelle && !anew);
    case kArtZeilenkopf:
        return !anew && (mk == kArtListe || mk == kArtTabelle);
    case kArtTabellenfeld:
        return !anew && (mk == kArtTabelle || (mk == kArtSpaltenkopf && headMother == kArtListe));
    case kArtTextfeld:
        return mk >= 0 && mk != kArtZeilenSpaltenfilter;
    case kArtFilter:
        return mk == kArtDokument || mk == kArtSeite || mk == kArtSortierung || mk == kArtTextfeld;
    case kArtZeilenSpaltenfilter:
        return mk == kArtZeilenkopf || (mk == kArtSpaltenkopf && headMother == kArtTabelle);
    default:
        return false;
    }
}

std::size_t GetSubjectGroup(const tdaten2& plan, std::size_t subject)
{
    if (subject == 0)
        return 0;
    const TFach* fach = plan.subject(subject);
    // Just one step is taken: a group that names a further group is not followed. A number without
    // a subject record comes back unchanged.
    if (fach != nullptr && fach->Fachgruppe != 0)
        return fach->Fachgruppe;
    return subject;
}

} // namespace korva
