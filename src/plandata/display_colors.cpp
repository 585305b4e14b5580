#include "plandata/display_colors.h"

#include "plandata/program_state.h"
#include "plandata/ini_file.h"

namespace korva {

namespace {

using namespace colors;
constexpr std::optional<Color> Unchanged = std::nullopt;

const ColorEntry kPlanColors[] = {
    {"pcText", "pcText", "Schrift", WindowText, WindowText, &Colors.pcText},
    {"pcBackV", "pcBackV", "Hintergrund Vormittag", WindowBackground, WindowBackground, &Colors.pcBackV},
    {"pcBackM", "pcBackM", "Hintergrund Mittagspause", WindowBackground, WindowBackground, &Colors.pcBackM},
    {"pcBackN", "pcBackN", "Hintergrund Nachmittag", WindowBackground, WindowBackground, &Colors.pcBackN},
    {"pcRandSchrift", "pcRandSchrift", "Randleistenschrift", WindowText, WindowText, &Colors.pcRandSchrift},
    {"pcRand", "pcRand", "Randleisten", Silver, Silver, &Colors.pcRand},
    {"pcMarkRahmen", "pcMarkRahmen", "Aktive Stunde (Rahmen)", Blue, Blue, &Colors.pcMarkRahmen},
    {"pcAktV", "pcAktV", "Aktive Einheit", Red, Red, &Colors.pcAktV},
    {"pcLinien", "pcLinien", "Markierung der Pausen", Silver, Silver, &Colors.pcLinien},
    {"pcKopplung", "pcKopplung", "Kopplungssymbol", Silver, Silver, &pcKopplung},
    {"pcLuecken", "pcLuecken", "L\xFC" "ckenmarkierung", Green, Green, &Colors.pcLuecken},
    {"pcFix", "pcFix", "fixierte Stunde", Teal, Teal, &Colors.pcFix},
    {"pcPseudo", "pcPseudo", "Pseudoeinheit", Navy, Navy, &Colors.pcPseudo},
    {"pcAufsicht", "pcAufsicht", "Aufsichten Textfarbe", Green, Green, &Colors.pcAufsicht},
    {"pcAufback", "pcAufback", "Aufsichten Hintergrund", Silver, Silver, &Colors.pcAufback},
    {"pcEingabeAktiv", "pcEingabeAktiv", "Rahmen bei aktiver Eingabe", Green, Green, &Colors.pcEingabeAktiv},
    {"pcVPanelBack", "pcVPanelBack", "Hintergrund des Setzrechtecks 1", Blue, Blue, &Colors.pcVPanelBack},
    {"", "", "Hintergrund des Setzrechtecks 2", Black, Green, &Colors.pcVPanelBack2},
    {"pcVPanelText", "pcVPanelText", "Textfarbe des Setzrechtecks", Yellow, Yellow, &Colors.pcVPanelText},
    {"pcSetzMoegl", "pcSetzMoegl", "Verplanungsm\xF6glichkeiten", Yellow, Yellow, &Colors.pcSetzMoegl},
    {"pcTauschMoegl", "pcTauschMoegl", "Tauschm\xF6glichkeiten", Green, Green, &Colors.pcTauschMoegl},
    {"pcaktiverplan", "pcaktiverplan", "Markieren des aktiven Plans", Lime, Lime, &Colors.pcaktiverplan},
    {"pcPlTabMark", "pcPlTabMark", "Plantabelle markierte Zellen", Fuchsia, Fuchsia, &Colors.pcPlTabMark},
    {"pcPlTabZeile1", "pcPlTabZeile1", "Plantabelle Rahmen 1.Zeile", Green, Green, &Colors.pcPlTabZeile1},
    {"pcPlTabAktuell", "pcPlTabAktuell", "Plantabelle aktuelle Zeile/Spalte", Aqua, Aqua, &Colors.pcPlTabAktuell},
    {"pcPlBetreut", "pcPlBetreut", "Betreuter Unterricht", Grey, Grey, &Colors.pcPlBetreut},
    {"pcLTausch", "pcLTausch", "Markierte Lehrkraft", Red, Red, &Colors.pcLTausch},
    {"pcfraum1", "pcfraum1", "Fachraum verf\xFC" "gbar 1", Olive, MoneyGreen, &Colors.pcfraum1},
    {"pcfraum2", "pcfraum2", "Fachraum verf\xFC" "gbar 2", MoneyGreen, Olive, &Colors.pcfraum2},
};

const ColorEntry kMoveViewColors[] = {
    {"vcForm", "vcForm", "Formular", ButtonFace, ButtonFace, &Colors.vcForm},
    {"vcFormText", "vcFormText", "Formulartext", WindowText, WindowText, &Colors.vcFormText},
    {"vcStart", "vcStart", "Verlegungsstart", Teal, Teal, &Colors.vcStart},
    {"vcZiel", "vcZiel", "Verlegungsziel", Fuchsia, Fuchsia, &Colors.vcZiel},
    {"vcPfeil", "vcPfeil", "Pfeile", Black, Unchanged, &Colors.vcPfeil},
    {"vcText", "vcText", "Gittertextfarbe", WindowText, WindowText, &Colors.vcText},
    {"vcBack", "vcBack", "Gitterhintergrund", WindowBackground, WindowBackground, &Colors.vcBack},
    {"vcRaum", "vcRaum", "Raumprobleme", Yellow, Purple, &Colors.vcRaum},
    {"vcStufe", "vcStufe", "Stufenmarkierung #", Green, Navy, &Colors.vcStufe},
    {"vcDoppel", "vcDoppel", "Doppelstundenproblem", Aqua, Aqua, &Colors.vcDoppel},
};

const ColorEntry kSelectionColors[] = {
    {"vgcFenster", "vgcFenster", "Farbe des Fensters", ButtonFace, ButtonFace, &Colors.vgcFenster},
    {"vgcGewaehlt", "vgcGewaehlt", "Ausgew\xE4hlte Zellen", Red, Red, &Colors.vgcGewaehlt},
    {"vgcexaktgesetzt", "vgcexaktgesetzt", "Vollst\xE4ndig verplante Einheiten", Grey, Grey, &Colors.vgcexaktgesetzt},
    {"vgczuviel", "vgczuviel", "Zu oft verplante Einheiten", Red, Red, &Colors.vgczuviel},
    {"vgczuwenig", "vgczuwenig", "noch nicht voll verplante Einh.", WindowText, WindowText, &Colors.vgczuwenig},
    {"vgcmarkiert", "vgcmarkiert", "Hintergrund der markierten Felder", Yellow, Unchanged, &Colors.vgcmarkiert},
};

const ColorEntry kOverviewColors[] = {
    {"ubcPool", "ubcPool", "Pooleinheiten", Blue, Blue, &Colors.ubcPool},
    {"ubcNichtPool", "ubcNichtPool", "Nicht-PoolEinheiten", Teal, Teal, &Colors.ubcNichtPool},
    {"ubcVerplantbc", "ubcVerplantbc", "Verplant    (Hintergrund)", Grey, Grey, &Colors.ubcVerplantbc},
    {"ubcverplanttc", "ubcverplanttc", "Verplant   (Schrift)", WindowBackground, WindowBackground,
     &Colors.ubcverplanttc},
    {"ubcVorschlag", "ubcvorschlag", "N\xE4" "chster Pool-Vorschlag", Aqua, Aqua, &Colors.ubcVorschlag},
};

const ColorEntry kQualityColors[] = {
    {"wc0", "wc0", "Ohne Probleme", WindowText, WindowText, &Colors.wc0},
    {"wc1", "wc1", "Stundenqualit\xE4t -1", Teal, Teal, &Colors.wc1},
    {"wc2", "wc2", "Stundenqualit\xE4t -2", Purple, Maroon, &Colors.wc2},
    {"wc3", "wc3", "Stundenqualit\xE4t -3", Maroon, Fuchsia, &Colors.wc3},
    {"wc4", "wc4", "Stundenqualit\xE4t -4", Red, Red, &Colors.wc4},
    {"wc5", "wc5", "Aufeinanderfolgende Tage", Fuchsia, Fuchsia, &Colors.wc5},
};

const ColorEntry kPoolColors[] = {
    {"PoolUe", "PoolUe", "Pooleinheiten", Blue, Blue, &Colors.PoolUe},
    {"PoolMgl", "PoolMgl", "Setzm\xF6glichkeit", Aqua, Aqua, &Colors.PoolMgl},
    {"PoolMglNr", "PoolMglNr", "Nummer der Setzm\xF6gl.", Blue, Blue, &Colors.PoolMglNr},
    {"PoolAktuell", "PoolAktuell", "aktuelle Vorschlagsverplanung", Lime, Lime, &Colors.PoolAktuell},
    {"PoolZwang", "PoolZwang", "Erzwungene Verplanung", Green, Green, &Colors.PoolZwang},
};

const ColorEntry kRoomColors[] = {
    {"RaumAlle", "RaumAlle", "F\xFCr alle Stunden verf\xFC" "gbar", Lime, Lime, &Colors.RaumAlle},
    {"RaumOffen", "RaumOffen", "F\xFCr alle offenen Stunden", Green, Green, &Colors.RaumOffen},
    {"RaumEinzel", "RaumEinzel", "Nur f\xFCr Einzelstunde", Teal, Teal, &Colors.RaumEinzel},
    {"RaumFremd", "RaumFremd", "Rahmen bei Fremdraumbelegung", Teal, Teal, &Colors.RaumFremd},
    {"aktRaum", "aktRaum", "Rahmen:Aktuell gew\xE4hlter Raum", Fuchsia, Fuchsia, &Colors.aktRaum},
};

constexpr ColorGroup kAllGroups[] = {ColorGroup::Plan,          ColorGroup::MoveView, ColorGroup::SelectionWindow,
                                     ColorGroup::Overview,      ColorGroup::LessonQuality, ColorGroup::Pool,
                                     ColorGroup::RoomWindow};

void resetGroup(ColorGroup group)
{
    for (const ColorEntry& e : ColorGroupEntries(group)) {
        if (e.reset)
            *e.target = *e.reset;
    }
}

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
    DisplayFont DisplayFonts::*member;
    const char* nameKey;
    const char* sizeKey;
    const char* writtenNameKey;
    const char* writtenSizeKey;
    DisplayFont load;
};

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

void loadFonts(const tnewinifile& ini, std::span<const FontEntry> entries)
{
    for (const FontEntry& e : entries) {
        DisplayFont& f = Fonts.*e.member;
        f.size = ini.ReadInteger("Fonts", e.sizeKey, e.load.size);
        f.name = ini.ReadString("Fonts", e.nameKey, e.load.name);
    }
}

void saveFonts(tnewinifile& ini, std::span<const FontEntry> entries)
{
    for (const FontEntry& e : entries) {
        const DisplayFont& f = Fonts.*e.member;
        ini.WriteString("Fonts", e.writtenNameKey, f.name);
        ini.WriteInteger("Fonts", e.writtenSizeKey, f.size);
    }
}

using S = SubstitutionColors;
struct SubstColorEntry {
    const char* key;
    Color load;
    Color SubstitutionColors::*member;
};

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
    if (text == background)
        text = ~text & 0x00FFFFFF;
}

} // namespace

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
    return {};
}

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
            if (*e.key)
                *e.target = readColor(ini, "Farben", e.key, e.load);
        }
    }
    BuildPlacementColorScale();
}

void SaveColorSettings(tnewinifile& ini)
{
    for (ColorGroup g : kAllGroups) {
        for (const ColorEntry& e : ColorGroupEntries(g)) {
            if (*e.writtenKey)
                writeColor(ini, "Farben", e.writtenKey, *e.target);
        }
    }
}

void ResetPlanColors()
{
    resetGroup(ColorGroup::Plan);
    BuildPlacementColorScale();
}

void ResetSwapViewColors() { resetGroup(ColorGroup::MoveView); }
void ResetComparisonColors() { resetGroup(ColorGroup::SelectionWindow); }
void ResetUnitListColors() { resetGroup(ColorGroup::Overview); }
void ResetWishColors() { resetGroup(ColorGroup::LessonQuality); }
void ResetPoolColors() { resetGroup(ColorGroup::Pool); }
void ResetRoomColors() { resetGroup(ColorGroup::RoomWindow); }

void BuildPlacementColorScale()
{
    Colors.PlacementScale.fill(Colors.pcSetzMoegl);
    if (Colors.pcSetzMoegl != Yellow)
        return;
    // Pale yellow for improvements, yellow for no change, towards orange for worsenings.
    for (int i = 6; i <= 9; ++i)
        Colors.PlacementScale[i] = 0xFF | static_cast<Color>(255 - 6 * (i - 5)) << 8;
    for (int i = 0; i <= 4; ++i)
        Colors.PlacementScale[i] = 0xFFFF | static_cast<Color>(((5 - i) * (11 * i + 38)) % 256) << 16;
}

void CreateDisplayFonts()
{
    Fonts.plF = {"Arial", 9};
    Fonts.EplF = {"Arial", 9};
    Fonts.mplF = {"Arial", 8};
    Fonts.StatBoxF = {"Arial", 9};
    Fonts.DynamBoxF = {"Arial", 7};
    Fonts.AuswahlF = {"Arial", 8};
    Fonts.aufF = {"Arial", 7};
    Fonts.grundF = {"Arial", 11};
    Fonts.ueberF = {"Arial", 10};
    Fonts.pltab = {"Arial", 9};
    Fonts.freitextF = {"Courier New", 10};
    Fonts.beschriftungF = {"MS Sans Serif", 10};
    Fonts.spare = {"Arial", 9};
}

void FreeDisplayFonts()
{
    Fonts = DisplayFonts{};
}

void LoadFontSettings(const tnewinifile& ini)
{
    loadFonts(ini, kPlannerFonts);
}

void SaveFontSettings(tnewinifile& ini)
{
    saveFonts(ini, kPlannerFonts);
}

void LoadSubstitutionColorSettings(const tnewinifile& ini)
{
    for (const SubstColorEntry& e : kSubstColors)
        SubstColors.*e.member = readColor(ini, "Farben", e.key, e.load);
    keepVisible(SubstColors.Edittext, SubstColors.Editback);
    keepVisible(SubstColors.Edittext2, SubstColors.Editback);
    keepVisible(SubstColors.Plantext, SubstColors.Planback);
    keepVisible(SubstColors.Aufsichttext, SubstColors.Aufsichtback);
}

void SaveSubstitutionColorSettings(tnewinifile& ini)
{
    for (const SubstColorEntry& e : kSubstColors)
        writeColor(ini, "Farben", e.key, SubstColors.*e.member);
}

void LoadSubstitutionFontSettings(const tnewinifile& ini)
{
    loadFonts(ini, kSubstitutionFonts);
}

void SaveSubstitutionFontSettings(tnewinifile& ini)
{
    saveFonts(ini, kSubstitutionFonts);
}

} // namespace korva
