// The word tables of layout fields. Each table ends with an entry whose word is the single
// character 255. Texts are Windows-1252.
#include "printing/field_codes.h"

namespace korva {

namespace {

// Holds the vocabulary that turns field codes such as "kln" into words such as
// "Klasse:Klassenleiter:Name" and back. Each table is one state of a small state machine: an entry
// pairs a word with its one-letter code and names the state in which the rest of the code is read.
// Translation starts in state 0, follows that third column from table to table through
// FieldWordTable, and stops at a number that has no table, such as 255. A letter has a meaning
// only within its table, and the kEnd entry is what stops a scan.
constexpr char kEnd = static_cast<char>(255);

// Start state. "Wenn:" leads back to 0, so a condition is followed by a complete field: "?ko"
// reads as "Wenn:Klasse:istOberst.". Literals such as "Pr\xFC" "fungstag:" are split because a hex
// escape swallows all hex digits behind it, and the "f" would otherwise become part of the
// character.
const SelectionWord kState0[] = {
    {"Gleich:", '=', 255, 14},
    {"Kleiner:", '<', 255, 14},
    {"Groesser:", '>', 255, 14},
    {"Und:", '*', 255, 14},
    {"Oder:", '+', 255, 14},
    {"Klasse:", 'k', 1, 15},
    {"Lehrer:", 'l', 2, 15},
    {"Fach:", 'f', 3, 7},
    {"Raum:", 'r', 4, 15},
    {"Wochentag:", 't', 13, 5},
    {"Stunde:", 's', 12, 15},
    {"Unteinheit:", 'v', 5, 7},
    {"Sonderstunde:", 'x', 6, 5},
    {"Aufsicht:", 'a', 10, 15},
    {"Aufsicht-Zeit:", 'Z', 11, 15},
    {"Aufsicht-Ort", 'O', 255, 15},
    {"System:", 'y', 7, 13},
    {"Sch\xFCler:", 'c', 26, 15},
    {"Vertretung:", 'V', 9, 11},
    {"Statistik:", 'T', 14, 11},
    {"Pr\xFC" "f.aufs.nr.", 'N', 255, 9},
    {"Pr\xFC" "fungstag:", 'P', 8, 9},
    {"Abwesenheitsgrund:", 'A', 27, 9},
    {"VertretungsartU:", 'e', 27, 9},
    {"VertretungsartL:", 'E', 27, 9},
    {"Teilschule:", 'i', 28, 13},
    {"Wenn:", '?', 0, 32},
    {"Sonst", '/', 255, 32},
    {"Ende", '!', 255, 32},
    {"Bed.Ende", '|', 255, 32},
    {"2.Term", '~', 255, 32},
    {"\xFF", kEnd, 255, 0},
};

// Words are matched as prefixes in table order, so a word that begins another one must stand after
// it. "Klassenleiter:" and "Klassenleiter2:" may stand in either order because the colon and the 2
// tell them apart. Letters above 127 need the cast: a braced initialiser rejects a constant that a
// signed char cannot hold.
const SelectionWord kState1[] = {
    {"K\xFCrzel", 'k', 255, 13},
    {"Kurzname", 'K', 255, 13},
    {"Langname", 'n', 255, 13},
    {"ASVBez", 'A', 255, 13},
    {"Klassenleiter:", 'l', 2, 15},
    {"Klassenleiter2:", 'L', 2, 15},
    {"Klassenraum:", 'r', 4, 15},
    {"Stammklasse:", 'M', 1, 15},
    {"Ausf\xE4lle:", 'a', 22, 9},
    {"Sch\xFClerzahl", 'z', 16, 13},
    {"Weiblich", 'w', 16, 13},
    {"M\xE4nnlich", 'm', 16, 13},
    {"Katholisch", 'R', 16, 13},
    {"Evangelisch", 'E', 16, 13},
    {"Sonstige", 'S', 16, 13},
    {"Fahrsch\xFCler", 'F', 16, 13},
    {"Deputat", 'D', 16, 5},
    {"Sollstundenzahl", 's', 16, 5},
    {"Hatstundenzahl", 'h', 16, 5},
    {"Klassenstufe", 'u', 16, 5},
    {"Schultyp", 't', 255, 13},
    {"Bemerkung1", 'B', 255, 13},
    {"Bemerkung2", 'C', 255, 13},
    {"istOberst.", 'o', 255, 14},
    {"istPseudokl.", 'p', 255, 14},
    {"istL\xFC" "ckenklasse", static_cast<char>(0xFC), 255, 14},
    {"istIntens.kl.", 'I', 255, 14},
    {"istWahlkursKl.", 'W', 255, 14},
    {"hatfrei", '0', 255, 6},
    {"Teilschule:", 'i', 28, 13},
    {"\xFF", kEnd, 255, 0},
};

// Letters must stay unique within a table, case included, because the way from code to words has
// only the letter to go by: "lm" is "Lehrer:Mehrarbeit/Monat", "lM" is "Lehrer:Unt.ausfall/Monat".
// The next values 254 and 200 have no word table in FieldWordTable.
const SelectionWord kState2[] = {
    {"K\xFCrzel", 'k', 255, 13},
    {"Kurzname", 'K', 255, 13},
    {"Name", 'n', 255, 13},
    {"Vorname", 'v', 255, 13},
    {"Anrede", 't', 255, 13},
    {"Deputat", 'D', 16, 5},
    {"UPZ", 'u', 17, 13},
    {"Arbeitszeitkonto", 'O', 17, 13},
    {"Mehrung", '+', 17, 13},
    {"Minderung", '-', 17, 13},
    {"Wissensch.", 'W', 17, 13},
    {"Nichtwiss.", 'N', 17, 13},
    {"Klassleiterstd.", 'q', 17, 13},
    {"NichtKLeiterstd.", 'Q', 17, 13},
    {"Sollstundenzahl", 's', 16, 5},
    {"Hatstundenzahl", 'h', 16, 5},
    {"Aufsichtenzahl", 'a', 16, 5},
    {"Max. Aufsichtenzahl", 'A', 16, 5},
    {"Gewicht-L\xFC" "cken", static_cast<char>(0xFC), 16, 5},
    {"Gewicht-Doppell\xFC.", 'o', 16, 5},
    {"Gewicht-Bl\xF6" "cke", 'b', 16, 5},
    {"Gewicht-Gleichvert.", 'g', 16, 5},
    {"Gewicht-Fr\xFCh-", 'f', 16, 5},
    {"Gewicht-Sp\xE4t-", static_cast<char>(0xE4), 16, 5},
    {"Sprechstunde:", 'S', 29, 13},
    {"FesterRaum:", 'U', 4, 15},
    {"Mehrarbeit/Jahr", 'j', 16, 9},
    {"Unt.ausfall/Jahr", 'J', 16, 9},
    {"Aufsichtvert./Jahr", 'Y', 16, 9},
    {"Mehrarbeit/Monat", 'm', 16, 9},
    {"Unt.ausfall/Monat", 'M', 16, 9},
    {"Aufsichtvert./Monat", 'y', 16, 9},
    {"unbezahlte", 'x', 16, 9},
    {"Saldo/Monat", '1', 16, 9},
    {"SaldoMitAusgl.", '2', 16, 9},
    {"AusgleichText", 'G', 255, 9},
    {"abrechenbareStunden", '3', 16, 9},
    {"Abwesenheit:", 'X', 23, 9},
    {"istDirektor", 'd', 255, 14},
    {"istPers.rat", 'p', 255, 14},
    {"istSeminarlehrer", 'I', 255, 14},
    {"istReferendar", 'z', 255, 14},
    {"Frei-Tage-Zahl", 'F', 16, 5},
    {"hatfrei", '0', 255, 6},
    {"hatHohlstd.", 'H', 255, 6},
    {"hatRandfrei", 'R', 255, 6},
    {"Bemerkung1", 'B', 255, 13},
    {"Bemerkung2", 'C', 255, 13},
    {"Schl\xFCsselwert:", 'w', 254, 13},
    {"Schl\xFCssel:", static_cast<char>(0xDC), 200, 13},
    {"Klassenleitung", 'l', 255, 13},
    {"Klassenleitg.:", 'L', 1, 15},
    {"Teilschule:", 'i', 28, 13},
    {"AlleR\xE4ume", 'r', 255, 13},
    {"\xFF", kEnd, 255, 0},
};

// "Fachgruppe:" leads back into this same table, so "fgn" reads as "Fach:Fachgruppe:Name" and the
// step can be repeated.
const SelectionWord kState3[] = {
    {"K\xFCrzel", 'k', 255, 13},
    {"Kurzname", 'K', 255, 13},
    {"Name", 'n', 255, 13},
    {"Konzentration", 'z', 16, 5},
    {"istDoppelst.fach", 'd', 255, 6},
    {"istWissenschaftl.", 'w', 255, 6},
    {"Fachgruppe:", 'g', 3, 15},
    {"\xFF", kEnd, 255, 0},
};

// The class has the letter 'z' here because 'k' is taken by the short name. "rzk" therefore reads
// as "Raum:Klasse:K\xFCrzel".
const SelectionWord kState4[] = {
    {"K\xFCrzel", 'k', 255, 13},
    {"Kurzname", 'K', 255, 13},
    {"Langname", 'n', 255, 13},
    {"ZusatzInfo", 'i', 255, 13},
    {"Gr\xF6\xDF" "e", 'g', 16, 13},
    {"Klasse:", 'z', 1, 13},
    {"Lage", 'a', 16, 5},
    {"ab JGS", 'v', 16, 5},
    {"bis JGS", 'b', 16, 5},
    {"istFachraum", 'f', 255, 14},
    {"istKolleg.raum", 'o', 255, 14},
    {"istSonderraum", 's', 255, 14},
    {"istfrei", '0', 255, 6},
    {"Kommentar", 'T', 255, 9},
    {"\xFF", kEnd, 255, 0},
};

// The capitals K, L and F end the code, while k, l and f go on into the tables of class, teacher
// and subject. The standard contents in field_codes.cpp use "{vK}", "{vF}" and "{vL}", so changing
// these three letters breaks them.
const SelectionWord kState5[] = {
    {"Klasse:", 'k', 1, 15},
    {"Lehrer:", 'l', 2, 15},
    {"Fach:", 'f', 3, 15},
    {"Klassenbez.", 'K', 255, 13},
    {"Lehrerbez.", 'L', 255, 13},
    {"Fachbez.", 'F', 255, 13},
    {"Kopplungsbez.", 'o', 19, 13},
    {"Sch\xFClerzahl", 'S', 16, 13},
    {"Gesamtsch\xFClerzahl", 's', 16, 13},
    {"SollStundenzahl", 'z', 16, 5},
    {"HatStundenzahl", 'Z', 16, 5},
    {"Stammraum:", 'r', 4, 7},
    {"Min. Doppelst.z.", 'd', 16, 5},
    {"Max. Doppelst.z.", 'D', 16, 5},
    {"keine Raumverg.", 'R', 255, 6},
    {"istPseudoeinh.", 'p', 255, 6},
    {"wirdbetreut", 'b', 255, 6},
    {"betreut", 'B', 255, 6},
    {"Betr. Unt.einheit:", 'u', 5, 15},
    {"Stundenschnitt", 'Q', 255, 13},
    {"StundenzahlL", 'e', 16, 5},
    {"StundenzahlK", 'a', 16, 5},
    {"Unterrichtsphase", 'P', 255, 13},
    {"\xFF", kEnd, 255, 0},
};

// A final state: each entry has the next value 255, so nothing after the letter is translated. The
// standard content "{xn}" depends on 'n'.
const SelectionWord kState6[] = {
    {"K\xFCrzel", 'k', 255, 13},
    {"Langname", 'n', 255, 13},
    {"f\xFCr Klasse", 'K', 255, 14},
    {"f\xFCr Lehrkraft", 'L', 255, 14},
    {"f\xFCr Raum", 'R', 255, 14},
    {"f\xFCr Direktorat", 'D', 255, 14},
    {"f\xFCr Personalrat", 'P', 255, 14},
    {"\xFF", kEnd, 255, 0},
};

// 'E' is the one system field followed by free text: TranslateFieldCode tests for this letter and
// appends what is left of the code unchanged. The four date fields share state 8, so "yzd" and
// "yad" differ only in which date they name.
const SelectionWord kState7[] = {
    {"Datum:", 'z', 8, 13},
    {"Uhrzeit:", 'u', 15, 13},
    {"Vertr.Datum:", 'Z', 8, 9},
    {"Schulname", 'N', 255, 13},
    {"Titel1", 't', 255, 13},
    {"Titel2", 'T', 255, 13},
    {"Planbeschreibung", 'B', 255, 13},
    {"Schulnummer", 'n', 255, 13},
    {"Dateiname", 'D', 255, 13},
    {"Druckformatname", 'd', 255, 13},
    {"Eingebbarer Text", 'E', 255, 13},
    {"Laufende Nummer", '0', 16, 15},
    {"Nummer", '1', 16, 15},
    {"Statistik_ab:", 'a', 8, 9},
    {"Statistik_bis:", 'b', 8, 9},
    {"Freitextzeile1", 'F', 255, 9},
    {"Freitextzeile2", 'X', 255, 9},
    {"KM-Statistik:", 'M', 43, 9},
    {"\xFF", kEnd, 255, 0},
};

// Shared by all date fields. "Wochentag:" needs one more letter from state 13, so a full code is
// "yztk", which reads as "System:Datum:Wochentag:kurz".
const SelectionWord kState8[] = {
    {"Standarddatum", 'x', 255, 13},
    {"Tag", 'd', 16, 13},
    {"Monat", 'm', 16, 13},
    {"Jahr", 'j', 16, 13},
    {"Wochentag:", 't', 13, 13},
    {"Kalenderwoche", 'w', 16, 13},
    {"Phasen", 'p', 255, 9},
    {"\xFF", kEnd, 255, 0},
};

// "abDatum" and "bisDatum" go on to the date table although they have no colon. Prefix matching
// needs no separator, so "VAd" becomes "Vertretung:abDatumTag" and is still read back as the same
// code.
const SelectionWord kState9[] = {
    {"Stunde:", 's', 12, 9},
    {"Abw. Lehrer:", 'l', 2, 11},
    {"Vertr.lehrer:", 'L', 2, 11},
    {"Klasse:", 'k', 1, 11},
    {"Klassenbez.", 'K', 255, 9},
    {"Raum:", 'r', 4, 11},
    {"Vertr.raum:", 'R', 4, 11},
    {"Vertr.fach:", 'F', 3, 11},
    {"Abw. Stunden", 'S', 255, 9},
    {"Kommentar", 'T', 255, 9},
    {"Zusatzkomm.", 'Z', 255, 9},
    {"Quellstunde", 'q', 255, 9},
    {"Zielstunde", 'z', 255, 9},
    {"Ausf. Unt.ein.:", 'u', 5, 11},
    {"Aufsicht:", 'a', 10, 11},
    {"Sonderstunde:", 'x', 6, 11},
    {"istneu", 'n', 255, 10},
    {"istMehrarbeit", static_cast<char>(0xFC), 255, 10},
    {"keineMehrarbeit", static_cast<char>(0xDC), 255, 10},
    {"mitInfo", 'i', 255, 10},
    {"istTausch", 't', 255, 10},
    {"istverlegtvon", 'v', 255, 10},
    {"istverlegtnach", 'V', 255, 10},
    {"istAnstelle", 'I', 255, 10},
    {"hatSprechstd", 'p', 255, 10},
    {"lAnwesend", 'w', 255, 10},
    {"Abwesenheitsgrund:", 'X', 27, 9},
    {"VertretungsartU:", 'e', 27, 9},
    {"VertretungsartL:", 'E', 27, 9},
    {"istPr\xFC" "f.aufsicht", 'P', 255, 10},
    {"Aufs.Nummer", 'N', 16, 9},
    {"abDatum", 'A', 8, 9},
    {"bisDatum", 'B', 8, 9},
    {"\xFF", kEnd, 255, 0},
};

// Entered with 'a' from state 0 and from state 9. Weekday and lesson continue in states 13 and 12,
// so "atk" reads as "Aufsicht:Wochentag:kurz".
const SelectionWord kState10[] = {
    {"Wochentag:", 't', 13, 13},
    {"Stunde:", 's', 12, 13},
    {"Ortsbezeichnung", 'o', 255, 13},
    {"Zeitbezeichnung", 'z', 255, 13},
    {"Lehrkraft:", 'l', 2, 15},
    {"Gewicht", 'g', 16, 13},
    {"istVor", 'v', 255, 14},
    {"istNach", 'a', 255, 14},
    {"istW\xE4hrend", 'w', 255, 14},
    {"\xFF", kEnd, 255, 0},
};

// Shares letters with state 10 where the words are the same, but has no 'o', 'l' or 'g'. A code
// that uses one of those here matches nothing and is discarded as a whole.
const SelectionWord kState11[] = {
    {"Wochentag:", 't', 13, 13},
    {"Stunde:", 's', 12, 13},
    {"Zeitbezeichnung", 'z', 255, 13},
    {"istVor", 'v', 255, 14},
    {"istNach", 'a', 255, 14},
    {"istW\xE4hrend", 'w', 255, 14},
    {"Beginn", 'B', 18, 13},
    {"Ende", 'E', 18, 13},
    {"\xFF", kEnd, 255, 0},
};

// The standard contents "{sk}" and "{sn}" rely on 'k' and 'n'. Several states lead here, so a
// changed letter affects codes that start with a lesson, a duty, a substitution or a statistic.
const SelectionWord kState12[] = {
    {"kurz", 'k', 255, 13},
    {"lang", 'n', 255, 13},
    {"Beginn", 'B', 18, 13},
    {"Ende", 'E', 18, 13},
    {"istVormittag", 'v', 255, 14},
    {"istMittagspause", 'm', 255, 14},
    {"istNachmittag", 'a', 255, 14},
    {"\xFF", kEnd, 255, 0},
};

// Both entries end the code. A weekday field without this last letter, such as "t", still
// translates, but only to "Wochentag:".
const SelectionWord kState13[] = {
    {"kurz", 'k', 255, 13},
    {"lang", 'n', 255, 13},
    {"\xFF", kEnd, 255, 0},
};

// The class is 'K' because 'k' already stands for the short month name; the date is 'Z' because
// 'z' is a count. "TZd" reads as "Statistik:Datum:Tag".
const SelectionWord kState14[] = {
    {"Monat_kurz", 'k', 255, 9},
    {"Monat_name", 'n', 255, 9},
    {"Zahl_Mehrarbeit", 'z', 255, 9},
    {"Zahl_Mehrar._eff.", 'e', 255, 9},
    {"Zahl_Unt.ausfall", 'y', 255, 9},
    {"Zahl_Aufsichtvert.", 'A', 255, 9},
    {"Datum:", 'Z', 8, 9},
    {"Lehrkraft:", 'l', 2, 11},
    {"Klasse:", 'K', 1, 11},
    {"Wochentag:", 't', 13, 9},
    {"Stunde:", 's', 12, 9},
    {"istMehrarb.", 'm', 255, 10},
    {"istMinderarb.", 'M', 255, 10},
    {"istAnstelle", 'a', 255, 10},
    {"\xFF", kEnd, 255, 0},
};

// Reached only through the system field "Uhrzeit:", for example "yuh" for "System:Uhrzeit:Stunde".
const SelectionWord kState15[] = {
    {"Standarduhrzeit", 'x', 255, 13},
    {"Stunde", 'h', 16, 13},
    {"Minute", 'm', 16, 13},
    {"Sekunde", 's', 16, 13},
    {"\xFF", kEnd, 255, 0},
};

// Reached only from the class table with 'a'. 'K' and 'k' are separate counts: "kaK" is
// "Klasse:Ausf\xE4lle:K_Abwesend", "kak" is "Klasse:Ausf\xE4lle:Vert_K_Lehr".
const SelectionWord kState22[] = {
    {"Monat_kurz", 'm', 255, 9},
    {"Monat_name", 'n', 255, 9},
    {"K_Abwesend", 'K', 16, 9},
    {"Entf_L_Abw", 'L', 16, 9},
    {"Vert_K_Lehr", 'k', 16, 9},
    {"Vert_Fach", 'f', 16, 9},
    {"Vert_Sonst", 'x', 16, 9},
    {"\xFF", kEnd, 255, 0},
};

// Reached only from the teacher table with 'X', so "lXg" reads as "Lehrer:Abwesenheit:Grund_kurz".
const SelectionWord kState23[] = {
    {"Datum:", 'Z', 8, 9},
    {"Abw. Stunden", 'S', 255, 9},
    {"Grund_kurz", 'g', 255, 9},
    {"Grund_lang", 'G', 255, 9},
    {"\xFF", kEnd, 255, 0},
};

// 'k' goes on to the class table, which makes "ckk" read as "Sch\xFCler:Klasse:K\xFCrzel".
const SelectionWord kState26[] = {
    {"Name", 'n', 255, 13},
    {"Vorname", 'v', 255, 13},
    {"Klasse:", 'k', 1, 11},
    {"\xFF", kEnd, 255, 0},
};

// Shared by the absence reason and both "Vertretungsart" fields, from state 0 as well as from
// state 9. A change here alters six entries at once.
const SelectionWord kState27[] = {
    {"Anzahl", 'z', 16, 9},
    {"Grund_kurz", 'g', 255, 9},
    {"Grund_lang", 'G', 255, 9},
    {"\xFF", kEnd, 255, 0},
};

// Entered with 'i' from the start, class and teacher tables. Within this table 'i' is the school
// number, so "ii" is a valid code for "Teilschule:Schulnummer".
const SelectionWord kState28[] = {
    {"Symbol", 's', 255, 13},
    {"Kurz", 'k', 1, 13},
    {"Name", 'n', 255, 13},
    {"Schulnummer", 'i', 255, 13},
    {"\xFF", kEnd, 255, 0},
};

// Reached only from the teacher table. It holds no final field of its own, so a complete code
// needs a further letter: "lStk" reads as "Lehrer:Sprechstunde:Wochentag:kurz".
const SelectionWord kState29[] = {
    {"Wochentag:", 't', 13, 13},
    {"Stunde:", 's', 12, 13},
    {"\xFF", kEnd, 255, 0},
};

// Both ends of the period use the date table, so "yMvd" reads as
// "System:KM-Statistik:ZeitraumVon:Tag".
const SelectionWord kState43[] = {
    {"ZeitraumVon:", 'v', 8, 9},
    {"ZeitraumBis:", 'b', 8, 9},
    {"GesamtStundenzahl", 'z', 16, 9},
    {"\xFF", kEnd, 255, 0},
};

// No entry in any table names 44 as its next state. TranslateFieldCode sets it itself once it has
// read the digits of a key number.
const SelectionWord kState44[] = {
    {"Name", 'n', 255, 13},
    {"Wert", 'w', 255, 13},
    {"\xFF", kEnd, 255, 0},
};

} // namespace

// The link between the state numbers in the third column and the tables. The result points to
// static data that lives as long as the program, so callers neither free it nor copy it.
const SelectionWord* FieldWordTable(int state)
{
    // The case numbers must equal the next values used in the tables. A table added without its
    // case here is never entered, because nullptr ends the translation at that point and later
    // letters are lost.
    switch (state) {
    case 0: return kState0;
    case 1: return kState1;
    case 2: return kState2;
    case 3: return kState3;
    case 4: return kState4;
    case 5: return kState5;
    case 6: return kState6;
    case 7: return kState7;
    case 8: return kState8;
    case 9: return kState9;
    case 10: return kState10;
    case 11: return kState11;
    case 12: return kState12;
    case 13: return kState13;
    case 14: return kState14;
    case 15: return kState15;
    case 22: return kState22;
    case 23: return kState23;
    case 26: return kState26;
    case 27: return kState27;
    case 28: return kState28;
    case 29: return kState29;
    case 43: return kState43;
    case 44: return kState44;
    default: return nullptr;
    }
}

} // namespace korva
