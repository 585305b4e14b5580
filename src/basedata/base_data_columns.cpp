/*
 * Defines what the sheets of the base-data editor show and turns the user's column widths and
 * visibility into text for the settings file and back. kSheets ties this together: for each
 * SheetKind it gives the slice of the one settings array, the settings key and the default text.
 * ReadEditorSettings passes each stored text to ColumnSettings::parse, toggle then changes
 * visibility, and WriteEditorSettings stores what format returns. The tables are constant and only
 * ColumnSettings holds state; an index into a definition table is also the index into that sheet's
 * block, so both must keep the same order and length.
 */
#include "basedata/base_data_columns.h"

#include "plandata/ini_file.h"

#include <algorithm>

namespace korva {

namespace {

using C = ColumnDefinition;

// The stored width text goes by position, so a definition put in the middle would shift the saved
// widths of those behind it. Umlauts are single-byte hex escapes; a literal is split after one
// when the next letter is itself a hex digit, as in "L\xFC" "cken", because the escape would
// otherwise swallow the c.
constexpr std::array<C, 30> kClassColumns = {{
    {' ', -1, "Nr", "", ""},
    {'k', -1, "K\xFCrzel", "K\xFCrzel", "Eindeutiges Klassenk\xFCrzel"},
    {'K', -1, "Kurzname", "Kurzname", "Klassenkurzname (Beim Drucken)"},
    {'N', 0, "Name", "Langname", "Klassen-Langname"},
    {'J', -1, "Stufe", "Klassenstufe", "Jahrgangsstufe (0..255) 0=Sonstiges"},
    {'p', -1, "Pseudoklasse", "Pseudoklasse", "P=Pseudoklasse (Mehrfachbel. m\xF6glich)"},
    {'a', 0, "Klassenart", "Klassenart", "K=Kursstufe W=Wahlkursklasse I=Intensivierungsklasse +=Pluskursklasse"},
    {'s', 0, "Stammklasse", "Stammklasse", "Stammklasse"},
    {'h', 0, "L\xFC" "cken", "L\xFC" "cken", "L\xFC" "cken im Klassenplan (L=generell,V=vormitags,N=nachmittags) erlaubt"},
    {'r', 0, "Raum", "Klassenraum", "Stammraum der Klasse (Auswahl nach Doppelklick)"},
    {'R', 0, "L.raum", "Lehrerraumprinzip", "L = Raumvergabe nach dem Lehrerraumprinzip"},
    {'l', -1, "Leiter", "Klassenleitung", "Klassenleiter/in (Auswahl nach Doppelklick)"},
    {'L', 0, "Leiter 2", "Zweitklassenleitung", "Zweitklassenleiter/in (Auswahl nach Doppelklick)"},
    {'S', -1, "Sch\xFCler", "Sch\xFClerzahl", "Sch\xFClerzahl gesamt"},
    {'w', 0, "weiblich", "Sch\xFClerzahl weiblich", "Sch\xFClerzahl weiblich (m\xE4nnlich)"},
    {'d', 0, "Deputat", "Zieldeputat", "Zieldeputat der Klasse"},
    {'v', 0, "verplant/von", "verplant/von", "Verplante Stunden/Zu verplanende Stunden"},
    {'z', 0, "Zeitraster", "Zeitraster", "Nummer des zugeordneten Zeitrasters (0..5)"},
    {'t', 0, "Schultyp", "Schultyp", "Zuordnung zu einem Schultyp (Bearbeitung mit Doppelklick)"},
    {'u', 0, "Schulen", "Schulen", "Zuordnung zu einer Schule"},
    {'m', 0, "Mittagspause", "Mittagspause", "Mittagspausenl\xE4nge (minimal;maximal)"},
    {'n', 0, "Nachmittage", "Nachmittage", "Maximale Anzahl an Nachmittagen"},
    {'C', 1, "RK", "Sch\xFClerzahl RK", "Sch\xFClerzahl r\xF6m.kath"},
    {'e', 1, "Ev", "Sch\xFClerzahl Ev", "Sch\xFClerzahl evangelisch"},
    {'o', 1, "So", "Sch\xFClerzahl Sonst", "Sch\xFClerzahl Sonstige Rel.zugeh\xF6rigkeit"},
    {'f', 1, "Fahr.", "Anzahl Fahrsch\xFCler", "Anzahl Fahrsch\xFCler"},
    {'c', 0, "Farbe", "Klassenfarbe", "Farbe (kann in Pl\xE4nen verwendet werden)"},
    {'B', 0, "Bemerkung", "Bemerkung", "Bemerkung zur Klasse"},
    {'I', 0, "Zusatzinfo", "Zusatzinfo", "Zusatzinformation zur Klasse"},
    {'A', 0, "ASVBez", "ASV-Klassenbez.", "Klassenbezeichner in der ASV"},
}};

// Group numbers count only inside one table: here the two free-day columns form group 1, the six
// planning weights (l, D, b, g, F, S) group 2 and the two room columns group 3. Key letters are
// local too: z is the weekly target of a teacher but the time grid number of a class, so a key has
// a meaning only together with its sheet.
constexpr std::array<C, 31> kTeacherColumns = {{
    {' ', -1, "Nr", "", ""},
    {'k', -1, "K\xFCrzel", "Lehrkraftk\xFCrzel", "Eindeutiges Lehrerk\xFCrzel"},
    {'K', -1, "Kurzname", "Kurzname", "Kurzname (Beim Drucken)"},
    {'N', -1, "Name", "Familienname", "Familienname"},
    {'V', 0, "Vorname", "Vorname", "Vorname (Optional)"},
    {'A', 0, "Anrede", "Anrede", "f=Frau h=Herr"},
    {'x', 0, "Funktion", "Funktion", "D=Direktorat P=Personalrat S=Seminarlehrer R=Referendar"},
    {'t', 1, "freie", "Freie Tage", "Anzahl an freien Tagen (Soll)"},
    {'T', 1, "Tage", "Freie Tage", "Feste freie Tage (Wochentagsk\xFCrzel)"},
    {'l', 2, "L\xFC" "cken", "L\xFC" "ckengewicht", "Gewicht der L\xFC" "ckenzahl in der Planbewertung"},
    {'D', 2, "Doppel", "Doppell\xFC" "ckengewicht",
     "Gewicht Doppell\xFC" "cke besser als 2 Einzell\xFC" "cken (negativ -> schlechter)"},
    {'b', 2, "Block", "Blockgewicht", "Block: Negativgewichtung gr\xF6\xDF" "erer Unterrichtbl\xF6" "cke"},
    {'g', 2, "Verteilung", "Verteilungsgewicht", "Gewicht Gleichm\xE4\xDFige Verteilung"},
    {'F', 2, "-Fr\xFCh", "Gewicht Fr\xFCher Anfang", "-Fr\xFCh: Gewicht Fr\xFCher Unterrichtsbeginn ist unerw\xFCnscht"},
    {'S', 2, "-Sp\xE4t", "Gewicht Sp\xE4tes Ende", "-Sp\xE4t: Gewicht Sp\xE4tes Unterrichtsende ist unerw\xFCnscht"},
    {'h', 0, "Hohlstunden", "Hohlstundenzahl", "H\xF6" "chstzahl an Hohlstunden"},
    {'m', 0, "Bew. Nachmittag", "Beachtung Mittagspause",
     "N = Hohlstunden zwischen Vor- und Nachmittag bei Planbewertung ber\xFC" "cksichtigen"},
    {'a', 0, "Aufsichten", "Aufsichtenzahl", "H\xF6" "chstzahl an Aufsichten"},
    {'p', 0, "Verf.stunden", "Verf\xFCgungsstundenzahl",
     "H\xF6" "chstzahl an Verf\xFCgungsstunden unter Beachtung der Gewichte"},
    {'s', 0, "max. Stunden", "Stunden pro Tag", "Maximale Stundenzahl am Tag"},
    {'n', 0, "max. Nachmittage", "Anzahl Nachmittage", "Maximale Zahl an Nachmittagen"},
    {'v', 0, "verplant/von", "verplant/von", "Verplante Stunden/Zu verplanende Stunden"},
    {'L', 0, "Kl.leitung", "Klassenleitung", "Klassenleitung (Zweitklassenleitung), Bearbeitung in der Klassenliste"},
    {'r', 3, "L.raum", "Fester Lehrerraum", "Fester Lehrerraum (Lehrerraumprinzip), Auswahl mit Doppelklick"},
    {'R', 3, "Raumgruppe", "Raumgruppe", "Bevorzugte Raumgruppe (Auswahl mit Doppelklick)"},
    {'z', 0, "SollWs", "Sollwochenstunden", "Sollwochenstundenzahl (Doppelklick:UPZ,Anrechnung, usw.)"},
    {'f', 0, "F\xE4" "cher", "Unterrichtete F\xE4" "cher", "Unterrichtete F\xE4" "cher (Fakultas), Bearbeitung mit Doppelklick"},
    {'u', 0, "Schulen", "Schulen", "Zuordnung zu einer oder mehreren Schule(n)"},
    {'c', 0, "Farbe", "Farbe", "Farbe (kann in Pl\xE4nen verwendet werden)"},
    {'B', 0, "Bemerkung", "Bemerkung", "Bemerkung zur Lehrkraft (Dialog mit Doppelklick \xF6" "ffnen)"},
    {'I', 0, "Zusatzinfo", "Zusatzinfo", "Zusatzinformation zur Lehrkraft (Dialog mit Doppelklick \xF6" "ffnen)"},
}};

// No definition here has a group above 0, so toggle switches the optional columns one by one,
// while the seven with -1 cannot be hidden by it.
constexpr std::array<C, 16> kSubjectColumns = {{
    {' ', -1, "Nr", "", ""},
    {'k', -1, "K\xFCrzel", "K\xFCrzel", "Eindeutiges F\xE4" "cherk\xFCrzel"},
    {'K', -1, "Kurzname", "Kurzname", "Fachkurzname (Beim Drucken)"},
    {'N', -1, "Name", "Langname", "Fach-Langname"},
    {'d', -1, "Doppelstd", "Doppelstundenfach", "d = Wird als Doppelstunde verplant"},
    {'g', 0, "Gruppe", "Fachgruppe", "Fachgruppe (Doppelklick zur Auswahl)"},
    {'b', -1, "Bewertung", "Bewertung", "Bewertung des Konzentrationsbedarfs (0=gering .. 3=maximal)"},
    {'R', -1, "Raumgruppe", "Raumgruppe", "Fachraumgruppe (Auswahl nach Doppelklick)"},
    {'m', 0, "Merkmal", "Fachmerkmal", "Fachmerkmal (1...15) z.B. Sprachen, Naturw."},
    {'w', 0, "Wissenschaftlich", "Wissenschaftliches Fach", "W = Wissenschaftliches Fach"},
    {'i', 0, "Ignorieren", "Ignorieren", "i = Fach wird bei der Poolverplanung ignoriert"},
    {'M', 0, "KM-Fach", "KM-Fach", "Zugeh\xF6riges KM-Fach (ASV)"},
    {'z', 0, "Zeitvorgabe", "Zeitvorgabe", "Zeitvorgabe (Bearbeitung nach Doppelklick)"},
    {'F', 0, "Fach-Kollision", "Fach-Kollision", "F\xE4" "cher, die nicht am gleichen Tag verplant werden soll"},
    {'l', 0, "Fakultas", "Lehrkr\xE4" "fte mit Fach",
     "Lehrkr\xE4" "fte, die das Fach unterrichten d\xFCrfen (Bearbeitung nach Doppelklick)"},
    {'c', 0, "Farbe", "Fachfarbe", "Farbe (kann in Pl\xE4nen verwendet werden)"},
}};

// Only the row number, the two short names and the capacity are fixed; the remaining seven can be
// hidden singly.
constexpr std::array<C, 11> kRoomColumns = {{
    {' ', -1, "Nr", "", ""},
    {'k', -1, "K\xFCrzel", "K\xFCrzel", "Eindeutiges Raumk\xFCrzel"},
    {'K', -1, "Kurzname", "Kurzname", "Raumkurzname (Beim Drucken)"},
    {'N', 0, "Name", "Langname", "Raum-Langname"},
    {'g', -1, "Platzzahl", "Zahl der Pl\xE4tze", "Maximale Sch\xFClerzahl f\xFCr den Raum"},
    {'l', 0, "Lage", "Lage", "Lage des Raums, z.B. Stockwerk"},
    {'V', 0, "Verwendung", "Verwendung", "k=Kursstufe f=Fachraum s=Sonstiges"},
    {'u', 0, "Schulen", "Schulen", "Schulen, f\xFCr welche der Raum vorgesehen ist"},
    {'v', 0, "VonJGS", "Von Jahrg.stufe", "Vorgesehen ab Jahrgangstufe"},
    {'b', 0, "BisJGS", "Bis Jahrg.stufe", "Vorgesehen bis Jahrgangstufe"},
    {'I', 0, "Info", "Info", "Informationstext zum Raum"},
}};

// All nine definitions carry -1, so toggle refuses each of them and parse makes them visible
// whatever the stored text says. Their block is the last in the settings array, behind that of the
// lesson units, although this table stands before theirs.
constexpr std::array<C, 9> kSpecialHourColumns = {{
    {' ', -1, "Nr", "", ""},
    {'k', -1, "Kurzname", "Kurzname", "Eindeutiges Sonderstundenk\xFCrzel"},
    {'N', -1, "Name", "Bezeichnung", "Lang-Bezeichnung"},
    {'K', -1, "Klasse", "Verwendung Klassen", "k : Wird im Klassenplan verwendet"},
    {'L', -1, "Lehrkraft", "Verwendung Lehrkr.", "l : Wird im Lehrerplan verwendet"},
    {'R', -1, "Raum", "Verwendung R\xE4ume", "r : Wird im Raumplan verwendet"},
    {'D', -1, "Direktorat", "Direktorat", "d : Wird f\xFCr Direktoratsmitglieder verwendet"},
    {'P', -1, "Personalrat", "Personalrat", "p : Wird f\xFCr Personalratsmitglieder verwendet"},
    {'H', -1, "Hohlstunde", "im Lehrerplan wie Hohlstunde", "H : z\xE4hlt im L.plan wie Hohlstunde, U: z\xE4hlt wie Unterr."},
}};

// Group 1 joins the six columns on blocks and multiple lessons (b, m, M, t, g, p), group 2 the two
// workload values and group 3 the two ASV codes. Hiding m therefore hides b, M, t, g and p with
// it.
constexpr std::array<C, 29> kUnitColumns = {{
    {' ', -1, "markiert", "", ""},
    {'k', -1, "Klasse", "Klassenk\xFCrzel", "Klassenk\xFCrzel (Rechte Maustaste zur Auswahl)"},
    {'l', -1, "Lehrkraft", "Lehrerk\xFCrzel", "Lehrkraftk\xFCrzel (Rechte Maustaste zur Auswahl)"},
    {'f', -1, "Fach", "Fachk\xFCrzel", "Fachk\xFCrzel (Rechte Maustaste zur Auswahl)"},
    {'K', 0, "D-Klasse", "Klassen-Druckerk\xFCrzel", "Klassenbezeichnung beim Ausdruck"},
    {'L', 0, "D-Lehrkraft", "Lehrer-Druckerk\xFCrzel", "Lehrkraftbezeichnung beim Ausdruck"},
    {'F', 0, "D-Fach", "Fach-Druckerk\xFCrzel", "Fachbezeichnung beim Ausdruck"},
    {'s', -1, "Stundenzahl", "Stundenzahl", "Vorgesehene Stundenzahl"},
    {'S', 0, "Sch\xFClerzahl", "Sch\xFClerzahl", "Sch\xFClerzahl"},
    {'b', 1, "Blockgr\xF6\xDF" "e", "Blockgr\xF6\xDF" "e", "Gr\xF6\xDF" "e der Verplanungsbl\xF6" "cke (Schutz mit rechter Maustaste)"},
    {'m', 1, "Min", "Minimalzahl an Bl\xF6" "cken", "Minimalzahl an Bl\xF6" "cken (Schutz mit rechter Maustaste)"},
    {'M', 1, "Max", "Maximalzahl an Bl\xF6" "cken", "Maximalzahl an Bl\xF6" "cken (Schutz mit rechter Maustaste)"},
    {'t', 1, "MaxproTag", "Maximale Stundenzahl pro Tag", "Maximale Stundenzahl pro Tag"},
    {'g', 1, "getrennt", "getrennte Mehrfachverplanungen", "G = Getrennte Mehrfachstunden erlaubt"},
    {'p', 1, "Pause", "Mehrfachverplanungen \xFC" "ber Pause", "P = Pause zwischen Mehrfachstunden verboten"},
    {'z', 0, "Zeitfilter", "Zeitvorgabe", "Zeitvorgabe (Doppelklick zur Bearbeitung)"},
    {'r', 0, "Raum", "Fester Raum", "Bestimmter Raum als Vorgabe (Doppelklick zur Bearbeitung)"},
    {'R', 0, "Fachraum", "Fachraumgruppe", "Fachraumgruppe (Doppelklick zur Auswahl, Schutz mit rechter Maustaste)"},
    {'o', 0, "keinRaum", "Kein Raumbedarf", "K = keine Raumverplanung ben\xF6tigt"},
    {'B', 0, "Bedingung", "Bedingung", "Bedingung zwischen Einheiten (Doppelklick zur Bearbeitung)"},
    {'P', 0, "Pseudoeinheit", "Pseudoeinheit", "P = Pseudoeinheit"},
    {'d', 2, "KDeputat", "Wertung im Klassendeputat", "Wertung im Klassendeputat"},
    {'D', 2, "LDeputat", "Wertung im Lehrerdeputat", "Wertung im Deputat der Lehrkraft"},
    {'h', 0, "Periode", "Unterrichtsperiode", "Unterrichtsperiode/-phase A, B, ... J"},
    {'T', 0, "Folgetage", "Gewicht von Folgetagen", "Gewicht von Folgetagen 0=unwichtig bis 3=verboten"},
    {'i', 0, "Ignorieren", "Bei der Poolverplanung ignorieren", "i = In Poolverplanung ignorieren; b = In der Lehrerplanbewertung ignorieren"},
    {'x', 0, "Kopplungsname", "Kopplungsbezeichner", "Kopplungsbezeichner"},
    {'a', 3, "ASV-Uart", "ASV-Unterrichtsart", "ASV-Unterrichtsart (vgl. ASV-Dokumentation)"},
    {'A', 3, "ASV-Ber.", "ASV-Bereich", "ASV-Bereich (vgl. ASV-Dokumentation)"},
}};

// One row per sheet: offset and count cut the sheet's part out of ColumnSettings::m_entries. count
// must equal the size of the sheet's definition table, because parse and toggle run over the table
// but write into a block of count entries, and defaults holds one number per definition.
struct SheetFacts {
    std::size_t offset;
    std::size_t count;
    const char* key;
    const char* defaults;
};

// The rows stand in the order of SheetKind, whose number is the index. Each offset is the sum of
// the counts before it: 30, 30 + 31 = 61, 61 + 16 = 77, 77 + 11 = 88, 88 + 29 = 117, and 117 + 9 =
// 126 gives kColumnSettingsTotal. A new definition means raising its count, the offsets below it
// and the total, and lengthening the default text.
constexpr std::array<SheetFacts, 6> kSheets = {{
    {0, 30, "K_Spalten", "30 40 40 60 20 12 12 12 40 40 20 30 30 48 20 40 30 -20 30 30 12 12 12 12 20 20 20 80 80 20"},
    {30, 31, "L_Spalten", "30 40 40 140 100 30 20 20 24 20 20 20 20 20 20 20 20 20 20 20 20 20 48 40 40 20 20 20 20 80 80"},
    {61, 16, "F_Spalten", "30 40 40 140 20 40 20 24 20 20 20 20 30 50 50 30"},
    {77, 11, "R_Spalten", "30 40 40 140 20 24 20 20 20 20 60"},
    {88, 29, "V_Spalten", "30 40 40 40 40 40 40 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 10 10"},
    {117, 9, "S_Spalten", "30 40 140 20 20 20 20 20 20"},
}};

// sheet has to be one of the six enumerators, since its number goes straight into the array as
// index.
const SheetFacts& facts(SheetKind sheet)
{
    return kSheets[static_cast<std::size_t>(sheet)];
}

// Entry n - 1 belongs to page number n, so the order must follow EditorPage: SubjectRooms is 5 and
// takes the fifth entry, the one with k_fachraum.html.
constexpr std::array<EditorPageInfo, kEditorPageCount> kPages = {{
    {"Klassen", "k_klassen.html", "Klasse &l\xF6schen", "Klasse &einf\xFCgen"},
    {"Lehrkr\xE4" "fte", "k_lehrer.html", "Lehrkraft &l\xF6schen", "Lehrkraft &einf\xFCgen"},
    {"F\xE4" "cher", "k_faecher.html", "Fach &l\xF6schen", "Fach &einf\xFCgen"},
    {"R\xE4ume", "k_raeume.html", "Raum &l\xF6schen", "Raum &einf\xFCgen"},
    {"Fachr\xE4ume", "k_fachraum.html", "&l\xF6schen", "Raum &einf\xFCgen"},
    {"Unterrichtsverteilung", "k_uvt_liste.html", "&L\xF6schen", "&Einf\xFCgen"},
    {"Sonderstunden", "k_sonderstunden.html", "Sonderstunde &l\xF6schen", "Sonderstunde &einf\xFCgen"},
    {"Schultypen / Stundentafeln", "k_stundentafeln.html", "&L\xF6schen", "&Einf\xFCgen"},
    {"Kopplungsliste", "k_kopplungsliste.html", "&L\xF6schen", "&Einf\xFCgen"},
}};

} // namespace

// The span points to static data and stays valid for the whole run. A value outside the
// enumeration falls through the switch and gives an empty span.
std::span<const ColumnDefinition> ColumnTable(SheetKind sheet)
{
    switch (sheet) {
    case SheetKind::Classes: return kClassColumns;
    case SheetKind::Teachers: return kTeacherColumns;
    case SheetKind::Subjects: return kSubjectColumns;
    case SheetKind::Rooms: return kRoomColumns;
    case SheetKind::SpecialHours: return kSpecialHourColumns;
    case SheetKind::Units: return kUnitColumns;
    }
    return {};
}

// Taken from kSheets and not from the definition table, so it is by construction the length of the
// sheet's block.
std::size_t ColumnCount(SheetKind sheet)
{
    return facts(sheet).count;
}

std::string_view ColumnSettingsKey(SheetKind sheet)
{
    return facts(sheet).key;
}

// The same text serves twice: the constructor parses it, and ReadEditorSettings hands it to
// ReadString as the default.
std::string_view DefaultColumnWidths(SheetKind sheet)
{
    return facts(sheet).defaults;
}

// Sends the default texts through parse, so a new object can be used before a settings file was
// read and already obeys the rules that hold for stored widths.
ColumnSettings::ColumnSettings()
{
    for (std::size_t s = 0; s < kSheets.size(); ++s)
        parse(static_cast<SheetKind>(s), kSheets[s].defaults);
}

// Returns a view into m_entries, not a copy: writing through it changes the settings at once, past
// the rules of parse and toggle, and the view must not outlive the object. For the teachers it
// covers entries 30 to 60.
std::span<ColumnDef> ColumnSettings::block(SheetKind sheet)
{
    return std::span<ColumnDef>(m_entries).subspan(facts(sheet).offset, facts(sheet).count);
}

std::span<const ColumnDef> ColumnSettings::block(SheetKind sheet) const
{
    return std::span<const ColumnDef>(m_entries).subspan(facts(sheet).offset, facts(sheet).count);
}

// The order matters: the text is taken over first and the fixed rules are laid on top, so that a
// stored text cannot hide a column that toggle would then refuse to bring back.
void ColumnSettings::parse(SheetKind sheet, std::string_view text)
{
    std::span<ColumnDef> columns = block(sheet);
    ParseColumnWidths(text, columns);
    // Column 0 of the lesson units is their mark column, always shown like every row number.
    const std::span<const ColumnDefinition> table = ColumnTable(sheet);
    // Only visibility is corrected here; the width of a fixed column stays as ParseColumnWidths
    // left it.
    for (std::size_t i = 0; i < table.size(); ++i)
        if (table[i].group == -1)
            columns[i].visible = true;
    columns[0].visible = true;
    // A width of 10 becomes 24 and one of 300 becomes 120. The limit applies to this column alone.
    columns[0].width = std::clamp<std::int32_t>(columns[0].width, 24, 120);
}

// Hands over the whole block, hidden definitions included, so that the text describes the same
// entries in the same order as the one parse takes.
std::string ColumnSettings::format(SheetKind sheet) const
{
    return FormatColumnWidths(block(sheet));
}

// The row-number column is counted as well. For the special hours the result after parse is 9,
// because all their definitions are fixed.
int ColumnSettings::visibleCount(SheetKind sheet) const
{
    const std::span<const ColumnDef> columns = block(sheet);
    return static_cast<int>(std::count_if(columns.begin(), columns.end(), [](const ColumnDef& c) { return c.visible; }));
}

// Hidden definitions take no column in the grid, so column and definition numbers drift apart
// behind the first hidden one. The result is the index to use with ColumnTable, block and toggle;
// after a toggle the columns have to be mapped anew.
int ColumnSettings::definitionOfColumn(SheetKind sheet, int column) const
{
    return MapVisibleColumn(block(sheet), column);
}

// The given definition decides for its whole group. If teacher definition 7 (t) is visible and 8
// (T) is hidden, toggling 7 hides both, and toggling it again shows both.
bool ColumnSettings::toggle(SheetKind sheet, int definition)
{
    const std::span<const ColumnDefinition> table = ColumnTable(sheet);
    // The test below 1 turns away the row-number column and negative numbers before the cast to an
    // unsigned index, and the upper bound is tested before the table is read.
    if (definition < 1 || static_cast<std::size_t>(definition) >= table.size() || table[definition].group == -1)
        return false;
    std::span<ColumnDef> columns = block(sheet);
    // The new state is worked out once, before the loop. Flipping each member by itself would only
    // exchange the states of a group whose columns differ.
    const bool visible = !columns[definition].visible;
    const std::int32_t group = table[definition].group;
    // The test group > 0 keeps the columns of group 0 independent; without it, toggling one of
    // them would switch all the others that stand on their own.
    for (std::size_t i = 0; i < table.size(); ++i)
        if (static_cast<int>(i) == definition || (group > 0 && table[i].group == group))
            columns[i].visible = visible;
    return true;
}

// Accepts any number, as the page may come straight from the settings file: 0 or less gives the
// classes page, 10 or more the coupling list.
const EditorPageInfo& PageInfo(EditorPage page)
{
    const int n = std::clamp(static_cast<int>(page), 1, kEditorPageCount);
    return kPages[static_cast<std::size_t>(n - 1)];
}

// Fills every field of settings. Each key is read with a default, and the width texts pass through
// parse, so the rules on fixed columns hold afterwards.
void ReadEditorSettings(const tnewinifile& ini, EditorSettings& settings)
{
    for (std::size_t s = 0; s < kSheets.size(); ++s)
        settings.columns.parse(static_cast<SheetKind>(s), ini.ReadString(kEditorSection, kSheets[s].key, kSheets[s].defaults));
    // The number is kept as stored; PageInfo brings it into the range 1 to 9 when the page is
    // looked up.
    settings.page = ini.ReadInteger(kEditorSection, "Seite", 1);
    // This default and those below repeat the initial values in EditorSettings. They have to be
    // changed together, or a new object would differ from one read with no stored values.
    settings.couplingPanelWidth = ini.ReadInteger(kEditorSection, "P6_W", 240);
    settings.curriculumGrades = ini.ReadString(kEditorSection, "StundentafelStunden", "5|6|7|8|9|10|11|12|13");
    settings.curriculumSubjects = ini.ReadString(kEditorSection, "StundentafelFaecher", "@");
    settings.matrixSubjects = ini.ReadString(kEditorSection, "UV_Matrix_F", "");
    settings.matrixClasses = ini.ReadString(kEditorSection, "UV_Matrix_K", "");
}

// The two matrix selections are read by ReadEditorSettings but not written here, so this call
// leaves their entries in the file alone. Keys and section must match those used for reading.
void WriteEditorSettings(tnewinifile& ini, const EditorSettings& settings)
{
    ini.WriteInteger(kEditorSection, "Seite", settings.page);
    // The key comes from the same kSheets row that reading uses, so a sheet's text returns to the
    // sheet it came from.
    for (std::size_t s = 0; s < kSheets.size(); ++s)
        ini.WriteString(kEditorSection, kSheets[s].key, settings.columns.format(static_cast<SheetKind>(s)));
    ini.WriteInteger(kEditorSection, "P6_W", settings.couplingPanelWidth);
    ini.WriteString(kEditorSection, "StundentafelStunden", settings.curriculumGrades);
    ini.WriteString(kEditorSection, "StundentafelFaecher", settings.curriculumSubjects);
}

// matrixShown matters for the lesson units only. Subject rooms, school types and the coupling list
// give an empty view, as does a number outside the enumeration, which is not clamped here as it is
// in PageInfo; a caller has to test for empty before opening a layout.
std::string_view ListLayoutOfPage(EditorPage page, bool matrixShown)
{
    switch (page) {
    case EditorPage::Classes: return "kliste.ft";
    case EditorPage::Teachers: return "lliste.ft";
    case EditorPage::Subjects: return "fliste.ft";
    case EditorPage::Rooms: return "rliste.ft";
    case EditorPage::Units: return matrixShown ? "uvt.ft" : "uliste.ft";
    case EditorPage::SpecialHours: return "sliste.ft";
    default: return {};
    }
}

} // namespace korva
