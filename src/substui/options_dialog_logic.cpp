/*
 * Describes the options dialog's fields in constant tables and converts between what a control
 * shows and what is stored. The lookups hand out spans and pointers into those tables, so the
 * dialog holds no copy of them. Setters first bring a value into its allowed form (clamped, 0 or
 * 1, sign turned back, line breaks removed) and then store it in the substitution context, the
 * settings or both; a few values are also copied into the global programState(), where they must
 * stay equal to the settings. The selection fields work on the timetable of the context's working
 * date, so the same field can reach another set once that date changes.
 */
#include "substui/options_dialog_logic.h"

#include "plandata/entity_kinds.h"
#include "plandata/ini_file.h"
#include "plandata/basic_helpers.h"
#include "plandata/program_settings.h"
#include "plandata/selection_sets.h"
#include "substdata/subst_context.h"
#include "substdata/timetables.h"
#include "substui/substitution_settings.h"

#include <algorithm>
#include <iterator>

namespace korva {
namespace {

// The row order is the tab order, while the first member is the page's own number:
// "Standardkommentare" is the fourth tab but page 5. Rows can be moved without touching stored
// page numbers.
constexpr OptionsPageInfo kPages[] = {
    {OptionsPage::Weights, "Gewichte", "v_einstellungen_gew.html"},
    {OptionsPage::Fonts, "Zeichens\xE4tze", "v_einstellungen_zei.html"},
    {OptionsPage::Colours, "Farben", "v_einstellungen_farb.html"},
    {OptionsPage::Comments, "Standardkommentare", "v_einstellungen_kom.html"},
    {OptionsPage::Columns, "Spalten", "v_einstellungen_spal.html"},
    {OptionsPage::AbsenceReasons, "Abwesenheitsgr\xFCnde", "v_einstellungen_agrund.html"},
    {OptionsPage::FineReasons, "Feinerhebung B", "v_einstellungen_fein.html"},
    {OptionsPage::ExtraWork, "Mehrarbeit/Vertretungslehrkraft", "v_einstellungen_mehr.html"},
    {OptionsPage::Printing, "Drucken", "v_einstellungen_druck.html"},
    {OptionsPage::Other, "Sonstiges", "v_einstellungen_sons.html"},
    {OptionsPage::Rules, "Verbote und Vorgaben", "v_einstellungen_verb.html"},
};

// The default has the sign of the stored weight, the range that of the shown value. "G_SPRECH"
// defaults to 3 and appears as -3 within -20..0, whereas "G_FREIERTAG" is not negated and is
// itself stored as -20. Captions are split after some \x escapes because a following letter from a
// to f would otherwise be read as part of the escape, as in "L\xFC" "cke".
constexpr WeightField kWeightFields[] = {
    {"&Sprechstunde", "G_SPRECH", 3, -20, 0, true},
    {"&Pr\xE4senz", "G_PRAES", 3, 0, 20, false},
    {"Verf\xFCgungsstunde", "G_VERF", 5, 0, 20, false},
    {"Unterricht in &Klasse", "G_INKL", 1, 0, 20, false},
    {"Unterricht in &ganzer Klasse", "G_INGKL", 2, 0, 20, false},
    {"&Anstelle anderer Klasse", "G_ANSTELLE", 4, 0, 20, false},
    {"&L\xFC" "cke im Lehrerplan", "G_LOCH", 4, 0, 20, false},
    {"&Randstunde im Lehrerplan", "G_RAND", 2, 0, 20, false},
    {"Belastung am gleichen Tag", "G_LAST", 3, -20, 0, true},
    {"Vertretung trotz Unterricht", "G_UNTERRICHT", 0, -20, 20, false},
    {"Freier Tag", "G_FREIERTAG", -20, -100, 0, false},
    {"Verlegung 1. Stunde gleicher Tag", "G_STATT11", 1, 0, 20, false},
    {"Verlegung letzte Stunde gleicher Tag", "G_STATT16", 8, 0, 20, false},
    {"Verlegung 1. Stunde anderer Tag", "G_STATT01", 1, 0, 20, false},
    {"Verlegung letzte Stunde anderer Tag", "G_STATT06", 4, 0, 20, false},
    {"Verlegung verl\xE4ngert Mittagspause", "G_MITTAG", 4, -20, 0, true},
    {"Kein Fachraum verf\xFC" "gbar", "G_KEINFACHRAUM", 1, -20, 0, true},
    {"Unterricht im ausfallenden &Fach", "G_FACH", 2, 0, 20, false},
    {"\xDC" "berstunde abrechenbar", "G_VIERTE", 3, 0, 20, false},
    {"Verlegungskette", "G_KETTE", 0, 0, 20, false},
    {"Bisherige Mehrarbeitsstunden", "G_MEHR", 1, 0, 20, false},
};

// Section and key together identify a row, and FindOptionField returns the first match, so a pair
// may occur only once. Check boxes leave the range at 0..0 because it is not used for them.
// "NachtragsHervorhebung" holds flag bits and a colour, so its range is the whole 32-bit range and
// clamping leaves it unchanged; its minimum is written as a subtraction because 2147483648 does
// not fit an int.
constexpr OptionField kFields[] = {
    {OptionsPage::Weights, "Auch Vertretungsvorschl\xE4ge mit Zusammenlegung", "Optionen", "MitZusammen", true},
    {OptionsPage::Weights, "Maximale Sch\xFClerzahl", "Optionen", "MaxSchZahl", false, 0, 250},
    {OptionsPage::Other, "Aufsichten in Pl\xE4nen anzeigen", "Plan", "Mitaufsicht", true},
    {OptionsPage::Other, "Alte Vertretungsdaten automatisch l\xF6schen", "Optionen", "Autoloesch", true},
    {OptionsPage::Other, "Mehrfachauswahl m\xF6glich", "Optionen", "Mehrfach", true},
    {OptionsPage::Other, "Bei Programmende automatisch Html-Export", "Optionen", "AutoFtp", true},
    {OptionsPage::Other, "Kopplungsanzeige einblenden", "Optionen", "Kopplungspanel", true},
    {OptionsPage::Other, "Anstelle-Fenster anzeigen", "Optionen", "AnstelleFenster", true},
    {OptionsPage::Other, "Warnungen bei vorheriger Abwesenheit einblenden", "Optionen", "MitWarnungen", true},
    {OptionsPage::Other, "Zus\xE4tzlicher Sicherungspfad", "Optionen", "Mitsicherung", true},
    {OptionsPage::ExtraWork, "Ausfallende Unterrichtsstunden werden gegengerechnet", "Optionen", "MitMeMinus", true},
    {OptionsPage::ExtraWork, "Detail - Information wird nach Ablauf von 2 Wochen gel\xF6scht", "Optionen",
     "AutoLoeschMe", true},
    {OptionsPage::Printing, "Hervorhebung der Nachtr\xE4ge beim Druck", "Optionen", "NachtragsHervorhebung", false,
     -2147483647 - 1, 2147483647},
    {OptionsPage::Rules, "Jahrgangsstufe, ab der auch Zwischenstunden entfallen d\xFCrfen", "Optionen",
     "Entfallgrenze", false, 0, 255},
};

// Each row points to a member of DisplayFonts rather than to a font, so the same table serves
// whichever DisplayFonts object the caller applies it to.
constexpr FontRow kFonts[] = {
    {"- Text in Editiertabellen", &DisplayFonts::grundF},
    {"- Text in Pl\xE4nen", &DisplayFonts::EplF},
    {"- Aufsichten in Pl\xE4nen", &DisplayFonts::aufF},
    {"- Text in Mini-Pl\xE4nen", &DisplayFonts::mplF},
    {"- Freier Text (Bildschirmdarstellung)", &DisplayFonts::freitextF},
    {"- Beschriftung in Fenstern", &DisplayFonts::beschriftungF},
    {"- Auswahllisten", &DisplayFonts::AuswahlF},
};

using SC = SubstitutionColors;
// As with the fonts, the last entry selects a member of a SubstitutionColors object. The caption
// can be reworded freely, but the key beside it is a name of its own and must keep its spelling.
constexpr ColourRow kColours[] = {
    {"Schrift (editierbar)", "Edittext", &SC::Edittext},
    {"Schrift (nicht editierbar)", "Edittext2", &SC::Edittext2},
    {"Hintergrund", "Editback", &SC::Editback},
    {"Hintergrund (Dauervert.)", "Editbackd", &SC::Editbackd},
    {"Kopplungsanzeige", "Kopplungsfenster", &SC::Kopplungsfenster},
    {"Markierte Einheiten", "Markiert", &SC::Markiert},
    {"Markierte Einheiten2", "Markiert2", &SC::Markiert2},
    {"Planschrift", "Plantext", &SC::Plantext},
    {"Planhintergrund", "Planback", &SC::Planback},
    {"Linien im Plan", "PlanLinien", &SC::PlanLinien},
    {"Randfelder im Plan", "PlanRand", &SC::PlanRand},
    {"Betreute/-ende Stunde im Plan", "PlanBetr", &SC::PlanBetr},
    {"Rahmen um betroffene Stunde", "Planaktiv", &SC::Planaktiv},
    {"Aufsichtschrift", "Aufsichttext", &SC::Aufsichttext},
    {"Aufsichthintergrund", "Aufsichtback", &SC::Aufsichtback},
    {"Abwesenheit im Plan", "Ausfall", &SC::Ausfall},
    {"Vertretungen im Plan", "Vertretung", &SC::Vertretung},
    {"Entfallende Klasse (Schrift)", "Ansttext", &SC::Ansttext},
    {"Entfallende Klasse (Hintergrund)", "Anstback", &SC::Anstback},
    {"Unterricht in Klasse", "Inklasse", &SC::Inklasse},
    {"Stattstunden m\xF6glich", "Statt", &SC::Statt},
    {"Raum\xE4nderung (Hintergrund)", "Raumaenderung", &SC::Raumaenderung},
    {"Pr\xFC" "fungsaufsicht (Text)", "Abi", &SC::Abi},
    {"Pr\xFC" "fungsaufs.:Kursleiter", "PAKursleiter", &SC::PAKursleiter},
    {"Pr\xFC" "fungsaufs.:Fachlehrer", "PAFachlehrer", &SC::PAFachlehrer},
};

// The settings keep the code, the lists work with the position, and the two are unrelated:
// position 15 holds code 28 and position 16 holds code 11. Rows may be reordered, but a code must
// keep its meaning, or stored columns would show another figure. Code 0 has to stay first, because
// position 0 is the fallback for unknown codes and for positions out of range.
constexpr StatisticColumnChoice kColumns[] = {
    {0, "(keine Anzeige)", "Keine Anzeige in dieser Spalte"},
    {21, "Schuljahr: Mehrarbeit", "Anzahl der Mehrarbeiten im ganzen Schuljahr"},
    {22, "Schuljahr: Gegenzurechnende", "Anzahl der gegenzurechnenden Stunden im ganzen Schuljahr"},
    {23, "Schuljahr: Mehrarbeit-Gegenzurechnende", "Anzahl der Mehrarbeiten und Gegenrechnungen im ganzen Schuljahr"},
    {24, "Schuljahr: Effektive Mehrarbeit", "Anzahl der Mehrarbeiten-Gegenrechnungen im ganzen Schuljahr"},
    {25, "Schuljahr: Mehrarbeit relativ", "Anzahl der Mehrarbeiten pro Deputatsstunde im ganzen Schuljahr"},
    {26, "Schuljahr: Gegenzurechnende relativ",
     "Anzahl der gegenzurechnenden Stunden pro Deputatsstunde im ganzen Schuljahr"},
    {27, "Schuljahr: Effektive Mehrarbeit relativ",
     "Anzahl der Mehrarbeiten-Gegenrechnungen pro Deputatsstunde im ganzen Schuljahr"},
    {31, "Bis jetzt: Mehrarbeit", "Anzahl der Mehrarbeiten bis zum aktuellen Tag"},
    {32, "Bis jetzt: Gegenzurechnende", "Anzahl der gegenzurechnenden Stunden bis zum aktuellen Tag"},
    {33, "Bis jetzt: Mehrarbeit-Gegenzurechnende", "Anzahl der Mehrarbeiten und Gegenrechnungen bis zum aktuellen Tag"},
    {34, "Bis jetzt: Effektive Mehrarbeit", "Anzahl der Mehrarbeiten-Gegenrechnungen bis zum aktuellen Tag"},
    {35, "Bis jetzt: Mehrarbeit relativ", "Anzahl der Mehrarbeiten pro Deputatsstunde bis zum aktuellen Tag"},
    {36, "Bis jetzt: Gegenzurechnende relativ",
     "Anzahl der gegenzurechnenden Stunden pro Deputatsstunde bis zum aktuellen Tag"},
    {37, "Bis jetzt: Effektive Mehrarbeit relativ",
     "Anzahl der Mehrarbeiten-Gegenrechnungen pro Deputatsstunde bis zum aktuellen Tag"},
    {28, "Schuljahr: Aufsichtenvertretungen", "Anzahl der Aufsichtenvertretungen im ganzen Schuljahr"},
    {11, "Monat: Mehrarbeit", "Anzahl der Mehrarbeiten im aktuellen Monat"},
    {12, "Monat: Gegenzurechnende", "Anzahl der gegenzurechnenden Stunden im aktuellen Monat"},
    {13, "Monat: Mehrarbeit-Gegenzurechnende", "Anzahl der Mehrarbeiten und Gegenrechnungen im aktuellen Monat"},
    {14, "Monat: Effektive Mehrarbeit", "Anzahl der Mehrarbeiten-Gegenrechnungen im aktuellen Monat"},
    {15, "Monat: Mehrarbeit relativ", "Anzahl der Mehrarbeiten pro Deputatsstunde im aktuellen Monat"},
    {16, "Monat: Gegenzurechnende relativ", "Anzahl der gegenzurechnenden Stunden pro Deputatsstunde im aktuellen Monat"},
    {17, "Monat: Effektive Mehrarbeit relativ",
     "Anzahl der Mehrarbeiten-Gegenrechnungen pro Deputatsstunde im aktuellen Monat"},
    {18, "Monat: Aufsichtenvertretungen", "Anzahl der Aufsichtenvertretungen im aktuellen Monat"},
    {1, "Woche: Mehrarbeit", "Anzahl der Mehrarbeiten in der aktuellen Woche"},
    {2, "Woche: Gegenzurechnende", "Anzahl der gegenzurechnenden Stunden in der aktuellen Woche"},
    {3, "Woche: Mehrarbeit-Gegenzurechnende", "Anzahl der Mehrarbeiten und Gegenrechnungen in der aktuellen Woche"},
    {4, "Woche: Effektive Mehrarbeit", "Anzahl der Mehrarbeiten-Gegenrechnungen in der aktuellen Woche"},
    {5, "Woche: Mehrarbeit und Anstelle", "Anzahl der Mehrarbeiten und Anstelle-Vertretungen in der aktuellen Woche"},
    {9, "Woche: Mehrarbeit, Anstelle, Aufsichten",
     "Anzahl der Mehrarbeiten und Anstelle-Vertretungen einschlie\xDFlich Aufsichten in der aktuellen Woche"},
    {6, "Woche: au\xDF" "er Verlegung,Raum\xE4nderung",
     "Anzahl der Vertretungen in der aktuellen Woche au\xDF" "er Stundenverlegungen und Raum\xE4nderungen"},
    {8, "Woche: mit Aufs. au\xDF" "er Verleg.,Raum\xE4nd.",
     "Anzahl der Vertretungen einschlie\xDFlich Aufsichten in der aktuellen Woche au\xDF" "er Stundenverlegungen und "
     "Raum\xE4nderungen"},
    {7, "Woche: Alles", "Anzahl der Vertretungsf\xE4lle in der aktuellen Woche"},
    {30, "Priorit\xE4t", "Punktwert f\xFCr die Ermittlung der Pr\xE4" "ferenz"},
};

// Each row ties a key of section "Optionen" to one list of the timetable and to the entity kind
// its members are taken from; set and kind must agree, since the kind is used both to describe and
// to encode the set. The second row has no caption and therefore must directly follow the first.
// Rows without a hint get the default one.
constexpr SelectionField kSelections[] = {
    // Subjects and special hours that allow a substitution share one caption, side by side.
    {"Vertretung m\xF6glich trotz Unterricht in folgenden F\xE4" "chern/Sonderstunden:", "VertFach", ListSet::VertFach,
     EntityKind::Subjects, OptionsPage::Other, "Doppelklick zur Bearbeitung der Fachauswahl"},
    {"", "Sonderstunden2", ListSet::Sonderstunden2, EntityKind::SpecialHours, OptionsPage::Other,
     "Doppelklick zur Bearbeitung der Sonderstundenauswahl"},
    {"Zu vertretende Sonderstunden", "Sonderstunden", ListSet::Sonderstunden, EntityKind::SpecialHours,
     OptionsPage::Other},
    {"Lehrkr\xE4" "fte, die keine Mehrarbeit erhalten sollen", "KeineMehrarbeit", ListSet::KeineMehrarbeit,
     EntityKind::Teachers, OptionsPage::Rules},
    {"Lehrkr\xE4" "fte, die keine Aufsichten vertreten d\xFCrfen", "KeineAufsichten", ListSet::KeineAufsichten,
     EntityKind::Teachers, OptionsPage::Rules},
    {"Lehrkr\xE4" "fte, die nur in eigenen Klassen vertreten d\xFCrfen", "NurEigene", ListSet::NurEigene,
     EntityKind::Teachers, OptionsPage::Rules},
    {"Klassen, bei denen keine Vormittagsstunden entfallen d\xFCrfen", "VormittagPflicht", ListSet::VormittagPflicht,
     EntityKind::Classes, OptionsPage::Rules},
    {"Klassen, f\xFCr die automatisch \"entf\xE4llt\" vorgeschlagen wird", "AutoEntfaelltKlassen",
     ListSet::AutoEntfaelltKlassen, EntityKind::Classes, OptionsPage::Rules},
};

// Wrapping the table's text in a string_view makes this a comparison of contents, exact in length
// and in upper and lower case.
bool is(std::string_view a, const char* b) { return a == std::string_view(b); }

// Drops each CR and LF without putting a space in its place, so "<head>\r\n<meta>" becomes
// "<head><meta>" and two words parted only by a line break run together.
std::string withoutLineBreaks(std::string_view text)
{
    std::string out;
    for (char c : text)
        if (c != '\r' && c != '\n')
            out += c;
    return out;
}

} // namespace

std::span<const OptionsPageInfo> OptionsPagesInTabOrder() { return kPages; }

// The result points into the static table and stays valid for the whole run; a number without a
// page gives null, which the caller has to check.
const OptionsPageInfo* FindOptionsPage(int number)
{
    for (const OptionsPageInfo& p : kPages)
        if (p.number == number)
            return &p;
    return nullptr;
}

// The weights-only dialog ignores the stored page. A stored 0 or 12 opens page 8, the absence
// reasons.
int OptionsStartPage(int stored, bool weightsOnly)
{
    if (weightsOnly)
        return OptionsPage::Weights;
    // The upper limit is the highest number in OptionsPage and has to grow with it, or a new page
    // could never be reopened.
    return stored >= 1 && stored <= 11 ? stored : OptionsPage::AbsenceReasons;
}

std::span<const WeightField> WeightFields() { return kWeightFields; }

// A key that is not stored yields the row's default, which then passes through the same sign
// change and range as a stored weight.
std::int32_t WeightFieldValue(const SubstContext& ctx, const WeightField& field)
{
    const std::int32_t stored = ctx.weight(field.key, field.fallback);
    // The sign is turned before clamping because the range is that of the shown value. For
    // "G_SPRECH" a stored 3 shows as -3 and a stored 25 becomes -25, then -20; clamping first
    // against -20..0 would turn both into 0.
    return ClampInt(field.negated ? -stored : stored, field.low, field.high);
}

// The inverse of WeightFieldValue: clamp the shown value first, then turn the sign back. For
// "G_SPRECH" a shown -30 is limited to -20 and stored as 20.
void SetWeightFieldValue(SubstContext& ctx, const WeightField& field, std::int32_t shown)
{
    const std::int32_t value = ClampInt(shown, field.low, field.high);
    ctx.Gewichte[field.key] = field.negated ? -value : value;
}

std::span<const OptionField> OptionFields() { return kFields; }

// Returns null for a pair that has no row; SetOptionValue relies on this to let such keys through
// without clamping.
const OptionField* FindOptionField(std::string_view section, std::string_view key)
{
    for (const OptionField& f : kFields)
        if (is(section, f.section) && is(key, f.key))
            return &f;
    return nullptr;
}

// Five keys of "Optionen" live only in the context and are answered from there. All others come
// from the settings, including "MitZusammen", "MaxSchZahl" and "MitWarnungen", of which
// SetOptionValue keeps a second copy in the context.
std::int32_t OptionValue(const SubstContext& ctx, const SubstitutionSettings& settings, std::string_view section,
                         std::string_view key)
{
    const SubstOptions& o = ctx.Optionen;
    if (section == "Optionen") {
        if (key == "Autoloesch")
            return o.Autoloesch;
        if (key == "AutoLoeschMe")
            return o.AutoLoeschMe;
        if (key == "MitMeMinus")
            return o.MitMeMinus;
        if (key == "Mitsicherung")
            return o.Mitsicherung;
        if (key == "Entfallgrenze")
            return o.Entfallgrenze;
    }
    return settings.value(section, key);
}

// Normalises the value before choosing where it goes, so that where two copies are kept both
// receive the same number. The keys taken from the context here must match those in OptionValue;
// otherwise a field would read back a value other than the one just set.
void SetOptionValue(SubstContext& ctx, SubstitutionSettings& settings, std::string_view section, std::string_view key,
                    std::int32_t value)
{
    // Any nonzero check box value becomes 1, and a "MaxSchZahl" of 300 becomes 250. A key without
    // a row keeps its value as given.
    if (const OptionField* f = FindOptionField(section, key)) {
        if (f->isCheckBox)
            value = value != 0 ? 1 : 0;
        else
            value = ClampInt(value, f->low, f->high);
    }
    SubstOptions& o = ctx.Optionen;
    if (section == "Optionen") {
        // The branches that return store in the context only and skip the settings, just as
        // OptionValue never asks the settings for these keys.
        if (key == "Autoloesch") {
            o.Autoloesch = value != 0;
            return;
        }
        if (key == "AutoLoeschMe") {
            o.AutoLoeschMe = value != 0;
            return;
        }
        if (key == "MitMeMinus") {
            o.MitMeMinus = value != 0;
            return;
        }
        if (key == "Mitsicherung") {
            o.Mitsicherung = value != 0;
            return;
        }
        if (key == "Entfallgrenze") {
            o.Entfallgrenze = value;
            return;
        }
        // Read by the substitution data as well as kept with the settings.
        if (key == "MitZusammen")
            o.MitZusammen = value != 0;
        else if (key == "MaxSchZahl")
            o.MaxSchZahl = value;
        else if (key == "MitWarnungen")
            o.MitWarnungen = value != 0;
    }
    // Plans read this switch from the program state, so it is set there as well; the call below
    // still stores it in the settings, from which OptionValue reads it.
    if (section == "Plan" && key == "Mitaufsicht")
        programState().Settings.MitAufsicht = value != 0;
    settings.setValue(section, key, value);
}

std::span<const FontRow> FontRows() { return kFonts; }

std::string DescribeFont(const DisplayFont& font) { return font.name + " (" + std::to_string(font.size) + ")"; }

std::span<const ColourRow> ColourRows() { return kColours; }

std::span<const StatisticColumnChoice> StatisticColumnChoices() { return kColumns; }

// Turns a stored code into a list position by linear search. Code 21 gives 1, and an unknown code
// such as 99 gives 0, the entry without a display.
std::size_t StatisticColumnPosition(std::int32_t code)
{
    for (std::size_t i = 0; i < std::size(kColumns); ++i)
        if (kColumns[i].code == code)
            return i;
    return 0;
}

namespace {
// Clamping keeps the index inside the three keys: column 0 is treated as 1 and column 7 as 3.
const char* columnKey(int column)
{
    static const char* const keys[] = {"Spalte1", "Spalte2", "Spalte3"};
    return keys[std::clamp(column, 1, 3) - 1];
}
} // namespace

std::int32_t StatisticColumnCode(const SubstitutionSettings& settings, int column)
{
    return settings.value("VLehrer", columnKey(column));
}

// Stores the code found at the position, not the position itself, so position 15 is stored as 28.
// A position past the end, such as one converted from a list index of -1, selects the first entry
// and thus code 0.
void SetStatisticColumnPosition(SubstitutionSettings& settings, int column, std::size_t position)
{
    if (position >= std::size(kColumns))
        position = 0;
    settings.setValue("VLehrer", columnKey(column), kColumns[position].code);
}

// Changes the one flag and leaves the colour and the other flags alone. The bit work is done
// unsigned so that the sign bit plays no part: 0x20000FF with bold on becomes 0x60000FF.
std::int32_t SetHighlightBold(std::int32_t value, bool on)
{
    std::uint32_t v = static_cast<std::uint32_t>(value);
    v = on ? v | Highlight::Bold : v & ~Highlight::Bold;
    return static_cast<std::int32_t>(v);
}

// Switching the text colouring on clears the background flag in the same step, so 0x20000FF
// becomes 0x80000FF. Switching it off does not bring the background back, so neither may be set.
std::int32_t SetHighlightTextColoured(std::int32_t value, bool on)
{
    std::uint32_t v = static_cast<std::uint32_t>(value);
    v = on ? (v | Highlight::Text) & ~Highlight::Background : v & ~Highlight::Text;
    return static_cast<std::int32_t>(v);
}

// The mirror image of SetHighlightTextColoured: on clears the text flag, off leaves it as it is.
// The colour bits remain even when both flags are off.
std::int32_t SetHighlightBackgroundColoured(std::int32_t value, bool on)
{
    std::uint32_t v = static_cast<std::uint32_t>(value);
    v = on ? (v | Highlight::Background) & ~Highlight::Text : v & ~Highlight::Background;
    return static_cast<std::int32_t>(v);
}

// Both sides are masked, so the flags above the low 24 bits survive and a high byte in the given
// colour cannot set one. A bold value 0x4112233 with colour 0xFF becomes 0x40000FF.
std::int32_t SetHighlightColour(std::int32_t value, Color colour)
{
    const std::uint32_t v = (static_cast<std::uint32_t>(value) & ~Highlight::ColourMask) | (colour & Highlight::ColourMask);
    return static_cast<std::int32_t>(v);
}

// Changes one text of the settings and then copies all three to the program state, so the HTML
// start texts there match the settings after each call, even if another of them had been changed
// in the settings directly.
void SetHtmlText(SubstitutionSettings& settings, HtmlText which, std::string_view text)
{
    std::string clean = withoutLineBreaks(text);
    switch (which) {
    case HtmlText::Doctype: settings.htmlDoctype = std::move(clean); break;
    case HtmlText::Head: settings.htmlKopf = std::move(clean); break;
    case HtmlText::Body: settings.htmlBody = std::move(clean); break;
    }
    programState().HtmlStart.DocType = settings.htmlDoctype;
    programState().HtmlStart.Head = settings.htmlKopf;
    programState().HtmlStart.BodyStart = settings.htmlBody;
}

// Returns a reference into the settings, so a later SetHtmlText for the same text changes what the
// caller sees; copy it to keep the old text.
const std::string& GetHtmlText(const SubstitutionSettings& settings, HtmlText which)
{
    switch (which) {
    case HtmlText::Doctype: return settings.htmlDoctype;
    case HtmlText::Head: return settings.htmlKopf;
    // The body case leaves the switch instead of returning, which gives the function a return on
    // every path.
    case HtmlText::Body: break;
    }
    return settings.htmlBody;
}

// Goes through SetHtmlText rather than assigning the fields, so the default head also loses any
// line breaks and the program state follows.
void ResetHtmlTexts(SubstitutionSettings& settings)
{
    SetHtmlText(settings, HtmlText::Doctype, "<!DOCTYPE html>");
    SetHtmlText(settings, HtmlText::Head, kDefaultHtmlHead);
    SetHtmlText(settings, HtmlText::Body, "<body>");
}

namespace {
// [start, end) of the style block, or none.
std::optional<std::pair<std::size_t, std::size_t>> styleBlock(std::string_view head)
{
    // Looks for the exact lower-case tags, without attributes; a head with only one of them, or
    // with the closing tag first, counts as having no block.
    const std::size_t open = head.find("<style>");
    const std::size_t close = head.find("</style>");
    if (open == std::string_view::npos || close == std::string_view::npos || open > close)
        return std::nullopt;
    // 8 is the length of "</style>", so the end lies just behind the tag. In
    // "<head><style>a{}</style></head>" the tags start at 6 and 16 and the range is [6, 24).
    return std::make_pair(open, close + 8);
}
} // namespace

bool HasStyleBlock(std::string_view head) { return styleBlock(head).has_value(); }

// Cuts out one block per call and returns the text around it joined: the head
// "<head><style>a{}</style></head>" becomes "<head></head>". Without a block the text comes back
// unchanged.
std::string RemoveStyleBlock(std::string_view head)
{
    const auto block = styleBlock(head);
    if (!block)
        return std::string(head);
    std::string text(head);
    text.erase(block->first, block->second - block->first);
    return text;
}

// Does not look for a block already present, so replacing one takes RemoveStyleBlock first;
// otherwise the head ends up with two. The css is inserted as given, without the tags, which are
// added here.
std::optional<std::string> InsertStyleBlock(std::string_view head, std::string_view css)
{
    const std::size_t at = head.find("</head>");
    if (at == std::string_view::npos)
        return std::nullopt;
    std::string text(head);
    text.insert(at, "<style>" + std::string(css) + "</style>");
    return text;
}

// False means that nothing was stored, either in the sandbox or because no folder was chosen. The
// context is only asked for the sandbox mode.
bool SetConfiguredDataFolder(SubstContext& ctx, SubstitutionSettings& settings, const std::string& chosen)
{
    // The test for an empty text must come before the look at the last character below, since an
    // empty string has none.
    if (ctx.Sandkastenmodus || chosen.empty())
        return false;
    std::string folder = chosen;
    // Either kind of slash counts as a separator, and a missing one is added as "/": "D:/plan"
    // becomes "D:/plan/", while "D:\\plan\\" stays as it is.
    if (folder.back() != '/' && folder.back() != '\\')
        folder += '/';
    settings.configuredDataFolder = std::filesystem::path(folder);
    return true;
}

// Follows the same rules as SetConfiguredDataFolder, but stores in the context's options and does
// not report whether it did.
void SetBackupFolder(SubstContext& ctx, const std::string& chosen)
{
    if (ctx.Sandkastenmodus || chosen.empty())
        return;
    std::string folder = chosen;
    if (folder.back() != '/' && folder.back() != '\\')
        folder += '/';
    ctx.Optionen.vtpfadsic = std::filesystem::path(folder);
}

std::span<const SelectionField> SelectionFields() { return kSelections; }

// The pointer leads to the timetable's own list, so a change made through it changes the timetable
// itself. It belongs to the timetable of the current working date and should be fetched again
// after that date changes.
TAuswahlMenge* SelectionSetOf(SubstContext& ctx, const SelectionField& field)
{
    tstundenplaninfo* t = ctx.timetable(GetPlanIndexForDate(ctx, ctx.Arbeitsdatum));
    if (!t || !t->Plan)
        return nullptr;
    return &t->Listen[field.set];
}

// Gives an empty text when the timetable is not loaded, which differs from "Keine" for a set
// without members.
std::string DescribeSelectionField(SubstContext& ctx, const SelectionField& field)
{
    const TAuswahlMenge* set = SelectionSetOf(ctx, field);
    if (!set)
        return {};
    // The timetable and its plan need no further check: SelectionSetOf has just found both for the
    // same working date.
    const tdaten2& plan = *ctx.timetable(GetPlanIndexForDate(ctx, ctx.Arbeitsdatum))->Plan;
    const std::string text = DescribeSelectionSet(plan, field.kind, *set);
    // The plan views space these two words out as a banner; in a field they read as words.
    if (text == "K e i n e")
        return "Keine";
    if (text == "A l l e")
        return "Alle";
    return text;
}

// Writes the set as it stands now, so it has to run after the selection has been changed. Without
// a loaded timetable or an ini object it does nothing, and the text stored earlier remains.
void StoreSelectionField(SubstContext& ctx, const SelectionField& field)
{
    const TAuswahlMenge* set = SelectionSetOf(ctx, field);
    if (!set || !ctx.VertretIni)
        return;
    // The plan comes from the same timetable as the set, because encoding needs the plan to which
    // the set's members refer.
    const tdaten2& plan = *ctx.timetable(GetPlanIndexForDate(ctx, ctx.Arbeitsdatum))->Plan;
    ctx.VertretIni->WriteString("Optionen", field.key, EncodeSelectionSet(plan, *set, field.kind));
}

// The position in this list is the option number kept in the low four bits, so entries must not be
// reordered or removed from the middle.
std::span<const char* const> WeekCountOptions()
{
    static const char* const kOptions[] = {"nicht anzeigen",
                                           "nur Mehrarbeitsstunden",
                                           "Mehrarbeit und Anstelle-Vertretungen",
                                           "alle au\xDF" "er Stundenverlegung und blo\xDF" "en Raum\xE4nderungen",
                                           "alle au\xDF" "er blo\xDF" "en Raum\xE4nderungen",
                                           "alle"};
    return kOptions;
}

// The low four bits can hold 0 to 15 but only 0 to 5 have an entry; higher ones are read as 0. A
// stored 19 (16 + 3) gives option 3 with supervisions.
WeekCountMode DecodeWeekCountMode(std::int32_t vtwmodus)
{
    WeekCountMode mode;
    const int option = vtwmodus & 0xF;
    mode.option = option < static_cast<int>(WeekCountOptions().size()) ? option : 0;
    mode.withSupervisions = (vtwmodus & 16) != 0;
    return mode;
}

// Clears the low five bits, four for the option and one for the supervisions, before filling them
// again. A stored 37 (32 + 5) with option 2 and supervisions becomes 32 + 2 + 16 = 50. An option
// out of range goes to the nearest valid one, so 7 is stored as 5.
std::int32_t EncodeWeekCountMode(std::int32_t stored, const WeekCountMode& mode)
{
    const int option = std::clamp(mode.option, 0, static_cast<int>(WeekCountOptions().size()) - 1);
    return (stored & ~0x1F) | option | (mode.withSupervisions ? 16 : 0);
}

} // namespace korva
