/*
 * Ties the colours and fonts in the program state to their keys in the settings file through
 * constant tables. Loading, saving and resetting are loops over these tables, so a new colour or
 * font mostly needs a new row rather than new code. Group colours are reached by pointers into the
 * program state, while fonts and substitution colours use member pointers. The placement scale is
 * not stored: it is computed from pcSetzMoegl and has to be rebuilt whenever that colour changes.
 * Loading comes before saving, as saving writes whatever the program state holds at that moment.
 */
#include "plandata/display_colors.h"

#include "plandata/program_state.h"
#include "plandata/ini_file.h"

namespace korva {

namespace {

using namespace colors;
// Stands in the reset column of a row whose colour resetGroup must leave alone.
constexpr std::optional<Color> Unchanged = std::nullopt;

// The target addresses are taken once, when the table is initialised, so the program state must
// stay at the same address for the whole run. Load default and reset value are separate columns
// and may differ: pcfraum1 loads as Olive but resets to MoneyGreen, and pcfraum2 the other way
// round. The row with empty keys is neither read nor written, so its colour is set here only by a
// reset. A literal such as "L\xFC" "cken" is split because the c would otherwise be read as a
// further hex digit.
const ColorEntry kPlanColors[] = {
    {"pcText", "pcText", "Schrift", WindowText, WindowText, &programState().Colors.pcText},
    {"pcBackV", "pcBackV", "Hintergrund Vormittag", WindowBackground, WindowBackground, &programState().Colors.pcBackV},
    {"pcBackM", "pcBackM", "Hintergrund Mittagspause", WindowBackground, WindowBackground, &programState().Colors.pcBackM},
    {"pcBackN", "pcBackN", "Hintergrund Nachmittag", WindowBackground, WindowBackground, &programState().Colors.pcBackN},
    {"pcRandSchrift", "pcRandSchrift", "Randleistenschrift", WindowText, WindowText, &programState().Colors.pcRandSchrift},
    {"pcRand", "pcRand", "Randleisten", Silver, Silver, &programState().Colors.pcRand},
    {"pcMarkRahmen", "pcMarkRahmen", "Aktive Stunde (Rahmen)", Blue, Blue, &programState().Colors.pcMarkRahmen},
    {"pcAktV", "pcAktV", "Aktive Einheit", Red, Red, &programState().Colors.pcAktV},
    {"pcLinien", "pcLinien", "Markierung der Pausen", Silver, Silver, &programState().Colors.pcLinien},
    {"pcKopplung", "pcKopplung", "Kopplungssymbol", Silver, Silver, &programState().pcKopplung},
    {"pcLuecken", "pcLuecken", "L\xFC" "ckenmarkierung", Green, Green, &programState().Colors.pcLuecken},
    {"pcFix", "pcFix", "fixierte Stunde", Teal, Teal, &programState().Colors.pcFix},
    {"pcPseudo", "pcPseudo", "Pseudoeinheit", Navy, Navy, &programState().Colors.pcPseudo},
    {"pcAufsicht", "pcAufsicht", "Aufsichten Textfarbe", Green, Green, &programState().Colors.pcAufsicht},
    {"pcAufback", "pcAufback", "Aufsichten Hintergrund", Silver, Silver, &programState().Colors.pcAufback},
    {"pcEingabeAktiv", "pcEingabeAktiv", "Rahmen bei aktiver Eingabe", Green, Green, &programState().Colors.pcEingabeAktiv},
    {"pcVPanelBack", "pcVPanelBack", "Hintergrund des Setzrechtecks 1", Blue, Blue, &programState().Colors.pcVPanelBack},
    {"", "", "Hintergrund des Setzrechtecks 2", Black, Green, &programState().Colors.pcVPanelBack2},
    {"pcVPanelText", "pcVPanelText", "Textfarbe des Setzrechtecks", Yellow, Yellow, &programState().Colors.pcVPanelText},
    {"pcSetzMoegl", "pcSetzMoegl", "Verplanungsm\xF6glichkeiten", Yellow, Yellow, &programState().Colors.pcSetzMoegl},
    {"pcTauschMoegl", "pcTauschMoegl", "Tauschm\xF6glichkeiten", Green, Green, &programState().Colors.pcTauschMoegl},
    {"pcaktiverplan", "pcaktiverplan", "Markieren des aktiven Plans", Lime, Lime, &programState().Colors.pcaktiverplan},
    {"pcPlTabMark", "pcPlTabMark", "Plantabelle markierte Zellen", Fuchsia, Fuchsia, &programState().Colors.pcPlTabMark},
    {"pcPlTabZeile1", "pcPlTabZeile1", "Plantabelle Rahmen 1.Zeile", Green, Green, &programState().Colors.pcPlTabZeile1},
    {"pcPlTabAktuell", "pcPlTabAktuell", "Plantabelle aktuelle Zeile/Spalte", Aqua, Aqua, &programState().Colors.pcPlTabAktuell},
    {"pcPlBetreut", "pcPlBetreut", "Betreuter Unterricht", Grey, Grey, &programState().Colors.pcPlBetreut},
    {"pcLTausch", "pcLTausch", "Markierte Lehrkraft", Red, Red, &programState().Colors.pcLTausch},
    {"pcfraum1", "pcfraum1", "Fachraum verf\xFC" "gbar 1", Olive, MoneyGreen, &programState().Colors.pcfraum1},
    {"pcfraum2", "pcfraum2", "Fachraum verf\xFC" "gbar 2", MoneyGreen, Olive, &programState().Colors.pcfraum2},
};

// A reset does not always give the load default: vcRaum loads as Yellow but resets to Purple,
// vcStufe as Green but resets to Navy, and vcPfeil keeps the value it has.
const ColorEntry kMoveViewColors[] = {
    {"vcForm", "vcForm", "Formular", ButtonFace, ButtonFace, &programState().Colors.vcForm},
    {"vcFormText", "vcFormText", "Formulartext", WindowText, WindowText, &programState().Colors.vcFormText},
    {"vcStart", "vcStart", "Verlegungsstart", Teal, Teal, &programState().Colors.vcStart},
    {"vcZiel", "vcZiel", "Verlegungsziel", Fuchsia, Fuchsia, &programState().Colors.vcZiel},
    {"vcPfeil", "vcPfeil", "Pfeile", Black, Unchanged, &programState().Colors.vcPfeil},
    {"vcText", "vcText", "Gittertextfarbe", WindowText, WindowText, &programState().Colors.vcText},
    {"vcBack", "vcBack", "Gitterhintergrund", WindowBackground, WindowBackground, &programState().Colors.vcBack},
    {"vcRaum", "vcRaum", "Raumprobleme", Yellow, Purple, &programState().Colors.vcRaum},
    {"vcStufe", "vcStufe", "Stufenmarkierung #", Green, Navy, &programState().Colors.vcStufe},
    {"vcDoppel", "vcDoppel", "Doppelstundenproblem", Aqua, Aqua, &programState().Colors.vcDoppel},
};

// vgcmarkiert loads as Yellow when no value is stored, but a reset keeps the user's choice; the
// other rows reset to their load default.
const ColorEntry kSelectionColors[] = {
    {"vgcFenster", "vgcFenster", "Farbe des Fensters", ButtonFace, ButtonFace, &programState().Colors.vgcFenster},
    {"vgcGewaehlt", "vgcGewaehlt", "Ausgew\xE4hlte Zellen", Red, Red, &programState().Colors.vgcGewaehlt},
    {"vgcexaktgesetzt", "vgcexaktgesetzt", "Vollst\xE4ndig verplante Einheiten", Grey, Grey, &programState().Colors.vgcexaktgesetzt},
    {"vgczuviel", "vgczuviel", "Zu oft verplante Einheiten", Red, Red, &programState().Colors.vgczuviel},
    {"vgczuwenig", "vgczuwenig", "noch nicht voll verplante Einh.", WindowText, WindowText, &programState().Colors.vgczuwenig},
    {"vgcmarkiert", "vgcmarkiert", "Hintergrund der markierten Felder", Yellow, Unchanged, &programState().Colors.vgcmarkiert},
};

// The last row is written with a small v and read with a capital V, which finds the same entry
// only because keys ignore case.
const ColorEntry kOverviewColors[] = {
    {"ubcPool", "ubcPool", "Pooleinheiten", Blue, Blue, &programState().Colors.ubcPool},
    {"ubcNichtPool", "ubcNichtPool", "Nicht-PoolEinheiten", Teal, Teal, &programState().Colors.ubcNichtPool},
    {"ubcVerplantbc", "ubcVerplantbc", "Verplant    (Hintergrund)", Grey, Grey, &programState().Colors.ubcVerplantbc},
    {"ubcverplanttc", "ubcverplanttc", "Verplant   (Schrift)", WindowBackground, WindowBackground,
     &programState().Colors.ubcverplanttc},
    {"ubcVorschlag", "ubcvorschlag", "N\xE4" "chster Pool-Vorschlag", Aqua, Aqua, &programState().Colors.ubcVorschlag},
};

// For wc2 and wc3 the reset moves to another colour than the load default: Purple becomes Maroon,
// and Maroon becomes Fuchsia.
const ColorEntry kQualityColors[] = {
    {"wc0", "wc0", "Ohne Probleme", WindowText, WindowText, &programState().Colors.wc0},
    {"wc1", "wc1", "Stundenqualit\xE4t -1", Teal, Teal, &programState().Colors.wc1},
    {"wc2", "wc2", "Stundenqualit\xE4t -2", Purple, Maroon, &programState().Colors.wc2},
    {"wc3", "wc3", "Stundenqualit\xE4t -3", Maroon, Fuchsia, &programState().Colors.wc3},
    {"wc4", "wc4", "Stundenqualit\xE4t -4", Red, Red, &programState().Colors.wc4},
    {"wc5", "wc5", "Aufeinanderfolgende Tage", Fuchsia, Fuchsia, &programState().Colors.wc5},
};

const ColorEntry kPoolColors[] = {
    {"PoolUe", "PoolUe", "Pooleinheiten", Blue, Blue, &programState().Colors.PoolUe},
    {"PoolMgl", "PoolMgl", "Setzm\xF6glichkeit", Aqua, Aqua, &programState().Colors.PoolMgl},
    {"PoolMglNr", "PoolMglNr", "Nummer der Setzm\xF6gl.", Blue, Blue, &programState().Colors.PoolMglNr},
    {"PoolAktuell", "PoolAktuell", "aktuelle Vorschlagsverplanung", Lime, Lime, &programState().Colors.PoolAktuell},
    {"PoolZwang", "PoolZwang", "Erzwungene Verplanung", Green, Green, &programState().Colors.PoolZwang},
};

const ColorEntry kRoomColors[] = {
    {"RaumAlle", "RaumAlle", "F\xFCr alle Stunden verf\xFC" "gbar", Lime, Lime, &programState().Colors.RaumAlle},
    {"RaumOffen", "RaumOffen", "F\xFCr alle offenen Stunden", Green, Green, &programState().Colors.RaumOffen},
    {"RaumEinzel", "RaumEinzel", "Nur f\xFCr Einzelstunde", Teal, Teal, &programState().Colors.RaumEinzel},
    {"RaumFremd", "RaumFremd", "Rahmen bei Fremdraumbelegung", Teal, Teal, &programState().Colors.RaumFremd},
    {"aktRaum", "aktRaum", "Rahmen:Aktuell gew\xE4hlter Raum", Fuchsia, Fuchsia, &programState().Colors.aktRaum},
};

// Loading and saving walk this list, so a group added to the enum must be entered here as well as
// in ColorGroupEntries, or its colours are neither read nor stored.
constexpr ColorGroup kAllGroups[] = {ColorGroup::Plan,          ColorGroup::MoveView, ColorGroup::SelectionWindow,
                                     ColorGroup::Overview,      ColorGroup::LessonQuality, ColorGroup::Pool,
                                     ColorGroup::RoomWindow};

// Changes the program state only; the settings file keeps the old colours until they are saved.
// Anything derived from the group's colours is left to the caller.
void resetGroup(ColorGroup group)
{
    for (const ColorEntry& e : ColorGroupEntries(group)) {
        if (e.reset)
            *e.target = *e.reset;
    }
}

// Settings hold signed 32-bit numbers, so system colours, whose top bit is set, appear there as
// negative values: WindowText 0xFF000008 is -16777208. Casting back to the unsigned type restores
// the same bits.
Color readColor(const tnewinifile& ini, const std::string& section, const char* key, Color def)
{
    return static_cast<Color>(ini.ReadInteger(section, key, static_cast<std::int32_t>(def)));
}

void writeColor(tnewinifile& ini, const std::string& section, const char* key, Color value)
{
    ini.WriteInteger(section, key, static_cast<std::int32_t>(value));
}

// Fonts: member, name key, size key (as read), the keys as written, load default.
struct FontEntry {
    // A member pointer instead of an address, so the font is looked up in the program state at the
    // time of loading or saving.
    DisplayFont DisplayFonts::*member;
    const char* nameKey;
    const char* sizeKey;
    // Separate from the read keys because the spelling may differ, as in StatBoxFtyp and
    // StatboxFtyp. They must differ in case alone, or a saved font would not be found again.
    const char* writtenNameKey;
    const char* writtenSizeKey;
    // Used when the settings lack the key. It is independent of the font set by
    // CreateDisplayFonts: plF starts as Arial 9 but loads as Courier New 9.
    DisplayFont load;
};

// freitextF, beschriftungF and spare have no row here, so after LoadFontSettings they still hold
// what they held before.
const FontEntry kPlannerFonts[] = {
    {&DisplayFonts::plF, "plFtyp", "plFsize", "plFtyp", "plFsize", {"Courier New", 9}},
    {&DisplayFonts::EplF, "EplFtyp", "EplFsize", "EplFtyp", "EplFsize", {"Courier New", 9}},
    {&DisplayFonts::mplF, "mplFtyp", "mplFsize", "mplFtyp", "mplFsize", {"Small Fonts", 7}},
    {&DisplayFonts::StatBoxF, "StatBoxFtyp", "StatBoxFsize", "StatboxFtyp", "StatboxFsize", {"Arial", 9}},
    {&DisplayFonts::DynamBoxF, "DynamBoxFtyp", "DynamBoxFsize", "DynamboxFtyp", "DynamboxFsize",
     {"Small Fonts", 7}},
    {&DisplayFonts::AuswahlF, "AuswahlFtyp", "AuswahlFsize", "AuswahlFtyp", "AuswahlFsize", {"Arial", 10}},
    {&DisplayFonts::aufF, "aufFtyp", "aufFsize", "aufFtyp", "aufFsize", {"Small Fonts", 7}},
    {&DisplayFonts::grundF, "grundFtyp", "grundFsize", "grundFtyp", "grundFsize", {"Arial", 11}},
    {&DisplayFonts::ueberF, "ueberFtyp", "ueberFsize", "ueberFtyp", "ueberFsize", {"Arial", 10}},
    {&DisplayFonts::pltab, "pltabtyp", "pltabsize", "pltabtyp", "pltabsize", {"Arial", 9}},
};

// Rows that also occur in kPlannerFonts use the same keys and the same defaults, and they fill the
// same members. A change to one of these rows belongs in both tables, or the two programs would
// disagree on a shared font.
const FontEntry kSubstitutionFonts[] = {
    {&DisplayFonts::plF, "plFtyp", "plFsize", "plFtyp", "plFsize", {"Courier New", 9}},
    {&DisplayFonts::EplF, "EplFtyp", "EplFsize", "EplFtyp", "EplFsize", {"Courier New", 9}},
    {&DisplayFonts::mplF, "mplFtyp", "mplFsize", "mplFtyp", "mplFsize", {"Small Fonts", 7}},
    {&DisplayFonts::aufF, "aufFtyp", "aufFsize", "aufFtyp", "aufFsize", {"Small Fonts", 7}},
    {&DisplayFonts::grundF, "grundFtyp", "grundFsize", "grundFtyp", "grundFsize", {"Arial", 11}},
    {&DisplayFonts::freitextF, "freitextFtyp", "freitextFsize", "freitextFtyp", "freitextFsize",
     {"Courier New", 11}},
    {&DisplayFonts::beschriftungF, "beschriftungFtyp", "beschriftungFsize", "beschriftungFtyp",
     "beschriftungFsize", {"MS Sans Serif", 10}},
    {&DisplayFonts::AuswahlF, "AuswahlFtyp", "AuswahlFsize", "AuswahlFtyp", "AuswahlFsize", {"Arial", 10}},
};

// Name and size are looked up separately, so a font with only one of its keys stored takes the
// other from the load default.
void loadFonts(const tnewinifile& ini, std::span<const FontEntry> entries)
{
    for (const FontEntry& e : entries) {
        DisplayFont& f = programState().Fonts.*e.member;
        f.size = ini.ReadInteger("Fonts", e.sizeKey, e.load.size);
        f.name = ini.ReadString("Fonts", e.nameKey, e.load.name);
    }
}

void saveFonts(tnewinifile& ini, std::span<const FontEntry> entries)
{
    for (const FontEntry& e : entries) {
        const DisplayFont& f = programState().Fonts.*e.member;
        ini.WriteString("Fonts", e.writtenNameKey, f.name);
        ini.WriteInteger("Fonts", e.writtenSizeKey, f.size);
    }
}

using S = SubstitutionColors;
// These colours have neither caption nor reset value, and one key serves for reading and writing.
struct SubstColorEntry {
    const char* key;
    Color load;
    Color SubstitutionColors::*member;
};

// The keys share the section "Farben" with the colour groups, so a new one must not match a group
// key, even in different case. Plain numbers have blue in the high byte and red in the low one:
// 0x80C0FF is red 255, green 192, blue 128, a light orange, and 0xFF4040 is a blue.
const SubstColorEntry kSubstColors[] = {
    {"Edittext", Black, &S::Edittext},
    {"Edittext2", Grey, &S::Edittext2},
    {"Editback", White, &S::Editback},
    {"Editbackd", Yellow, &S::Editbackd},
    {"Kopplungsfenster", 0xD0C080, &S::Kopplungsfenster},
    {"Markiert", 0x80C0FF, &S::Markiert},
    {"Markiert2", 0x80FFFF, &S::Markiert2},
    {"Plantext", Black, &S::Plantext},
    {"Planback", White, &S::Planback},
    {"PlanLinien", Silver, &S::PlanLinien},
    {"PlanRand", Silver, &S::PlanRand},
    {"PlanBetr", Black, &S::PlanBetr},
    {"Planaktiv", Fuchsia, &S::Planaktiv},
    {"Aufsichttext", Black, &S::Aufsichttext},
    {"Aufsichtback", Silver, &S::Aufsichtback},
    {"Ausfall", Silver, &S::Ausfall},
    {"Vertretung", Red, &S::Vertretung},
    {"Ansttext", Yellow, &S::Ansttext},
    {"Anstback", Maroon, &S::Anstback},
    {"Inklasse", Teal, &S::Inklasse},
    {"Statt", Lime, &S::Statt},
    {"Raumaenderung", 0x80FFFF, &S::Raumaenderung},
    {"Abi", Fuchsia, &S::Abi},
    {"PAKursleiter", 0xFF4040, &S::PAKursleiter},
    {"PAFachlehrer", Aqua, &S::PAFachlehrer},
};

// Only the colour bits are inverted: inverting the whole value would turn black into a
// system colour number.
void keepVisible(Color& text, Color background)
{
    // Only exact equality counts. Black on black becomes 0xFFFFFF and white on white becomes
    // 0x000000. A system colour turns into a plain one, since its top byte is masked off:
    // 0xFF000008 becomes 0xFFFFF7.
    if (text == background)
        text = ~text & 0x00FFFFFF;
}

} // namespace

// The span refers to a static table and stays valid for the whole run. Entries are constant, but
// the colour behind target can be written, which is how loading and resetting work.
std::span<const ColorEntry> ColorGroupEntries(ColorGroup group)
{
    switch (group) {
    case ColorGroup::Plan: return kPlanColors;
    case ColorGroup::MoveView: return kMoveViewColors;
    case ColorGroup::SelectionWindow: return kSelectionColors;
    case ColorGroup::Overview: return kOverviewColors;
    case ColorGroup::LessonQuality: return kQualityColors;
    case ColorGroup::Pool: return kPoolColors;
    case ColorGroup::RoomWindow: return kRoomColors;
    }
    // Reached only for a value outside the enum; the empty span makes callers' loops do nothing.
    return {};
}

// Captions are Windows-1252 bytes, not UTF-8, so they need converting before use in a UTF-8
// interface. The split after \xDC keeps the following b from being read as a hex digit.
const char* ColorGroupCaption(ColorGroup group)
{
    switch (group) {
    case ColorGroup::Plan: return "Planfarben";
    case ColorGroup::MoveView: return "Verschieben";
    case ColorGroup::SelectionWindow: return "Auswahlfenster";
    case ColorGroup::Overview: return "\xDC" "berblicksfenster";
    case ColorGroup::LessonQuality: return "Stundenqualit\xE4t";
    case ColorGroup::Pool: return "Pooleinheiten";
    case ColorGroup::RoomWindow: return "Raumvergabefenster";
    }
    return "";
}

void LoadColorSettings(const tnewinifile& ini)
{
    for (ColorGroup g : kAllGroups) {
        for (const ColorEntry& e : ColorGroupEntries(g)) {
            // Without a key there is nothing to look up, and the colour keeps its present value;
            // the load default of such a row is not applied.
            if (*e.key)
                *e.target = readColor(ini, "Farben", e.key, e.load);
        }
    }
    // Must follow the loop, because the scale is computed from the pcSetzMoegl just read.
    BuildPlacementColorScale();
}

// The placement scale is left out, since loading computes it anew.
void SaveColorSettings(tnewinifile& ini)
{
    for (ColorGroup g : kAllGroups) {
        for (const ColorEntry& e : ColorGroupEntries(g)) {
            if (*e.writtenKey)
                writeColor(ini, "Farben", e.writtenKey, *e.target);
        }
    }
}

// The plan group contains pcSetzMoegl, which goes back to Yellow here, so the rebuilt scale is the
// graded one and not a single colour.
void ResetPlanColors()
{
    resetGroup(ColorGroup::Plan);
    BuildPlacementColorScale();
}

// This reset and the ones below need no rebuilding of the scale, because pcSetzMoegl belongs to
// the plan group alone.
void ResetSwapViewColors() { resetGroup(ColorGroup::MoveView); }
void ResetComparisonColors() { resetGroup(ColorGroup::SelectionWindow); }
void ResetUnitListColors() { resetGroup(ColorGroup::Overview); }
void ResetWishColors() { resetGroup(ColorGroup::LessonQuality); }
void ResetPoolColors() { resetGroup(ColorGroup::Pool); }
void ResetRoomColors() { resetGroup(ColorGroup::RoomWindow); }

// Call this after any change to pcSetzMoegl; otherwise the scale still shows the former colour.
void BuildPlacementColorScale()
{
    // Gives all ten steps the base colour. Index 5, a score of 25 for no change, keeps it in
    // either case, as neither loop below touches it.
    programState().Colors.PlacementScale.fill(programState().Colors.pcSetzMoegl);
    // Shades are worked out for pure yellow only; with any other colour the scale stays uniform.
    // In the graded case indices 6 to 9 lower green by 6 a step, from 249 to 231, with red at 255
    // and blue at 0, so index 6 is 0x00F9FF.
    if (programState().Colors.pcSetzMoegl != Yellow)
        return;
    // Pale yellow for improvements, yellow for no change, towards orange for worsenings.
    for (int i = 6; i <= 9; ++i)
        programState().Colors.PlacementScale[i] = 0xFF | static_cast<Color>(255 - 6 * (i - 5)) << 8;
    // Red and green stay at 255 while blue sets the paleness. For i = 0 to 4 it is 190, 196, 180,
    // 142 and 82, so index 0 is 0xBEFFFF and index 4, nearest to no change, is the strongest
    // yellow of the five. These values are all below 256, so the modulo does not alter them.
    for (int i = 0; i <= 4; ++i)
        programState().Colors.PlacementScale[i] = 0xFFFF | static_cast<Color>(((5 - i) * (11 * i + 38)) % 256) << 16;
}

// Gives every font a usable name and size even if no settings are read. A later load overwrites
// the fonts in its own table, and the rest keep these values.
void CreateDisplayFonts()
{
    programState().Fonts.plF = {"Arial", 9};
    programState().Fonts.EplF = {"Arial", 9};
    programState().Fonts.mplF = {"Arial", 8};
    programState().Fonts.StatBoxF = {"Arial", 9};
    programState().Fonts.DynamBoxF = {"Arial", 7};
    programState().Fonts.AuswahlF = {"Arial", 8};
    programState().Fonts.aufF = {"Arial", 7};
    programState().Fonts.grundF = {"Arial", 11};
    programState().Fonts.ueberF = {"Arial", 10};
    programState().Fonts.pltab = {"Arial", 9};
    programState().Fonts.freitextF = {"Courier New", 10};
    programState().Fonts.beschriftungF = {"MS Sans Serif", 10};
    programState().Fonts.spare = {"Arial", 9};
}

// Leaves empty names and size 0, so CreateDisplayFonts has to run again before anything draws with
// these fonts.
void FreeDisplayFonts()
{
    programState().Fonts = DisplayFonts{};
}

void LoadFontSettings(const tnewinifile& ini)
{
    loadFonts(ini, kPlannerFonts);
}

void SaveFontSettings(tnewinifile& ini)
{
    saveFonts(ini, kPlannerFonts);
}

// All colours are read before the first comparison, because a text colour can only be checked
// against its final background. Both edit text colours are tested against the same Editback. A
// replaced colour stays in the program state, so the next save stores the inverse rather than the
// value that was read.
void LoadSubstitutionColorSettings(const tnewinifile& ini)
{
    for (const SubstColorEntry& e : kSubstColors)
        programState().SubstColors.*e.member = readColor(ini, "Farben", e.key, e.load);
    keepVisible(programState().SubstColors.Edittext, programState().SubstColors.Editback);
    keepVisible(programState().SubstColors.Edittext2, programState().SubstColors.Editback);
    keepVisible(programState().SubstColors.Plantext, programState().SubstColors.Planback);
    keepVisible(programState().SubstColors.Aufsichttext, programState().SubstColors.Aufsichtback);
}

void SaveSubstitutionColorSettings(tnewinifile& ini)
{
    for (const SubstColorEntry& e : kSubstColors)
        writeColor(ini, "Farben", e.key, programState().SubstColors.*e.member);
}

// Writes into the same font members as LoadFontSettings, so where both run, the later call decides
// the shared fonts.
void LoadSubstitutionFontSettings(const tnewinifile& ini)
{
    loadFonts(ini, kSubstitutionFonts);
}

// Fonts outside the substitution table, such as StatBoxF, are not written by this call.
void SaveSubstitutionFontSettings(tnewinifile& ini)
{
    saveFonts(ini, kSubstitutionFonts);
}

} // namespace korva
