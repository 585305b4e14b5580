#pragma once
// A print layout in memory: `tdruckformat2` holds up to 401 elements `tvformatelement2` in one
// array. Element 0 is the root (kind Dokument); every other element names its mother by index,
// and a mother always stands before its daughters, so one pass from the start visits mothers
// first and the daughters of an element are found by scanning the indices after it.

#include "plandata/auswahlmenge.h"
#include "plandata/fixed_table.h"
#include "plandata/short_string.h"

#include <cstdint>
#include <string>

namespace korva {

struct tdaten2;

// Highest element index; a layout holds elements 0..400.
inline constexpr int kMaxFormatElements = 400;

// Element kinds (`Art`).
inline constexpr std::uint8_t kArtDokument = 0;
inline constexpr std::uint8_t kArtSeite = 1;
inline constexpr std::uint8_t kArtSortierung = 2;
inline constexpr std::uint8_t kArtListe = 3;
inline constexpr std::uint8_t kArtTabelle = 4;
inline constexpr std::uint8_t kArtSpaltenkopf = 5;
inline constexpr std::uint8_t kArtZeilenkopf = 6;
inline constexpr std::uint8_t kArtTabellenfeld = 7;
inline constexpr std::uint8_t kArtTextfeld = 8;
inline constexpr std::uint8_t kArtFilter = 9;
inline constexpr std::uint8_t kArtZeilenSpaltenfilter = 10;
inline constexpr std::uint8_t kArtHighest = 10;

// Output flags (`W_art`).
inline constexpr std::uint16_t kWartWiederholtFallsZuKlein = 1;
inline constexpr std::uint16_t kWartWiederholtFallsMutter = 2;
inline constexpr std::uint16_t kWartFortsetzenFallsMutter = 4;
inline constexpr std::uint16_t kWartNurFallsVollstaendig = 8;
inline constexpr std::uint16_t kWartUnterdrueckenFallsUnnoetig = 16;
inline constexpr std::uint16_t kWartBegrenzungMissachten = 32;
inline constexpr std::uint16_t kWartTextgroesseVerringern = 64;
inline constexpr std::uint16_t kWartNurFallsVorgaengerFertig = 128;
inline constexpr std::uint16_t kWartMehrspaltig = 256;
inline constexpr std::uint16_t kWartSchriftfarbeFachfarbe = 0x1000;
inline constexpr std::uint16_t kWartEintraegeUeberlagern = 0x2000;
inline constexpr std::uint16_t kWartBreiteAnpassen = 0x4000;
inline constexpr std::uint16_t kWartHoeheAnpassen = 0x8000;

// Position references (`XBezug`, `YBezug`).
inline constexpr std::uint8_t kBezugVonAnfang = 0;   // "von links" / "von oben"
inline constexpr std::uint8_t kBezugVorgaenger = 1;  // "vom Vorgänger"
inline constexpr std::uint8_t kBezugGesamt = 2;      // "Gesamtbreite" / "Gesamthöhe"
inline constexpr std::uint8_t kBezugVonEnde = 3;     // "von rechts" / "von unten"

// Font style bits (`FontStyle`).
inline constexpr std::uint8_t kFontBold = 1;
inline constexpr std::uint8_t kFontItalic = 2;
inline constexpr std::uint8_t kFontUnderline = 4;
inline constexpr std::uint8_t kFontStrikeOut = 8;

// Background styles (`BackStyle`): solid, none, then the six hatch patterns.
inline constexpr std::uint8_t kBackSolid = 0;
inline constexpr std::uint8_t kBackNone = 1;

// Special background colours; anything else is an RGB value (0x00BBGGRR).
inline constexpr std::uint32_t kBackColorSubject = 0x1000000;
inline constexpr std::uint32_t kBackColorNoFill = 0x2000000;
inline constexpr std::uint32_t kBackColorClass = 0x4000000;
inline constexpr std::uint32_t kBackColorTeacher = 0x8000000;
inline constexpr std::uint32_t kColorWhite = 0xFFFFFF;

// Special filters of filter elements, kept in `YNach`.
inline constexpr std::int16_t kFilterKlassenstufe = 1;
inline constexpr std::int16_t kFilterPause = 2;
inline constexpr std::int16_t kFilterMittagspause = 4;
inline constexpr std::int16_t kFilterTageswechsel = 8;

// One border line; Width 0 draws nothing.
struct Rahmenlinie {
    std::uint32_t Color = 0;
    std::int16_t Width = 0; // 1/10 mm
    std::uint8_t Style = 0; // pen style 0..6
    bool operator==(const Rahmenlinie&) const = default;
};

struct tvformatelement2 {
    std::uint8_t Art = kArtDokument;
    char Sort = '-';
    std::uint16_t W_art = 0;
    std::int16_t Zustand = 0; // run-time output state, not stored
    std::int16_t Zaehler = 0; // run-time counter, not stored
    std::int16_t XPos = 0;
    std::int16_t YPos = 0;
    std::int16_t XNach = 0;
    std::int16_t YNach = 0; // special-filter bits on filter elements
    std::int16_t XSizeMin = 0;
    std::int16_t YSizeMin = 0;
    std::int16_t XSizeMax = 0;
    std::int16_t YSizeMax = 0;
    std::uint8_t XBezug = 0;
    std::uint8_t YBezug = 0;
    std::uint16_t PosBezug = 0; // bits 0-1 horizontal, 2-3 vertical alignment
    ShortStr<32> FontName;
    std::int16_t FontSize = 12;
    std::uint8_t FontStyle = 0;
    std::uint32_t FontColor = 0;
    std::uint8_t BackStyle = kBackNone;
    std::uint32_t BackColor = kColorWhite;
    std::int16_t Mutter = 0;
    bool Aufsteigend = true;
    Rahmenlinie Links;
    Rahmenlinie Rechts;
    Rahmenlinie Oben;
    Rahmenlinie Unten;
    // Box geometry of the layout editor's diagram, in pixels; recomputed on every redraw.
    std::int16_t BildX = 0;
    std::int16_t BildY = 0;
    std::int16_t BildBreite = 0;
    std::int16_t BildHoehe = 0;
    std::int16_t BildInnenX = 0;
    std::int16_t BildInnenY = 0;
    std::string Inhalt; // text in code form
    TAuswahlMenge Filter;

    // Compares what a layout keeps; the run-time and diagram words are left out.
    bool operator==(const tvformatelement2& other) const;
};

using FormatElementTable = FixedTable<tvformatelement2, kMaxFormatElements, true>;

struct tdruckformat2 {
    std::string Name;
    std::int32_t Count = 0; // highest index in use
    FormatElementTable Elements;

    tvformatelement2* element(int index) { return index >= 0 ? Elements[static_cast<std::size_t>(index)] : nullptr; }
    const tvformatelement2* element(int index) const
    {
        return index >= 0 ? Elements[static_cast<std::size_t>(index)] : nullptr;
    }
    bool operator==(const tdruckformat2& other) const = default;
};

// Name shown in the editors for a kind ("Dokument", "Seite", ...); empty for other values.
std::string ElementKindName(int kind);

void InitPrintLayout(tdruckformat2& layout);
// Frees every element and creates a fresh root; false (and no root) when memory runs out.
bool NewPrintLayout(tdruckformat2& layout);
void FreePrintLayout(tdruckformat2& layout);
void ClearPrintLayoutKeepRoot(tdruckformat2& layout);

// A new element of the kind in the slot; false (slot unchanged) when memory runs out.
bool NewFormatElement(tdruckformat2& layout, int slot, std::uint8_t kind);
void FreeFormatElement(tdruckformat2& layout, int slot);
// The defaults of a new element of the kind; a root takes the current page metrics.
void InitFormatElement(tvformatelement2& element, std::uint8_t kind);
void InitBorder(Rahmenlinie& border);

// Raises every negative size to 0 and gives the number of elements changed. A box of negative
// extent never takes its content, and one that repeats when too small would be continued on
// sheet after sheet; a size of 0 is a box that takes the size of what it holds.
int RaiseNegativeElementSizes(tdruckformat2& layout);

// Copies font face, size, style and colour; nothing when the source index is 0 or below.
void CopyElementFont(int source, int target, tdruckformat2& layout);

// The nesting rules: may an element of the kind stand under the mother? `anew` is true when it
// comes from elsewhere (a new element, or one dragged from another mother).
bool CanPlaceElementKind(const tdruckformat2& layout, int mother, std::uint8_t kind, bool anew);

// The subject's group subject ("Fachgruppe") when it has one, else the subject; 0 gives 0.
std::size_t GetSubjectGroup(const tdaten2& plan, std::size_t subject);

} // namespace korva
