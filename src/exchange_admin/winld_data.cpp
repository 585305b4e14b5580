// Reading the WinLD export files and keeping the identifier table of vergleich.ini.

#include "exchange_admin/winld_data.h"

#include "exchange_admin/exchange_encoding.h"
#include "plandata/entity_kinds.h"
#include "plandata/ini_file.h"
#include "plandata/basic_helpers.h"
#include "plandata/program_settings.h"
#include "plandata/tdaten2.h"
#include "platform/files.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <unordered_set>

namespace korva::exchange {

namespace {

// Export files of a school stay far below this; anything larger is not a WinLD file.
constexpr std::uintmax_t kMaxFileBytes = 16u << 20;

// Counts bytes and does not fail on a short text: "Mathe1" cut to 5 is "Mathe", "D" stays "D".
std::string_view cutToWidth(std::string_view text, std::size_t width) { return text.substr(0, std::min(text.size(), width)); }

// A decimal integer with optional leading blanks and sign and nothing after the digits.
std::optional<long> parseNumber(std::string_view text)
{
    // from_chars accepts neither leading blanks nor a plus sign, so both are removed first. " +12"
    // gives 12, while "12 " and "12a" give nothing because the end of the number must be the end
    // of the text.
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// For fields where unreadable or empty text has a fixed meaning; the caller chooses that meaning
// through the fallback.
long parsedNumberOr(std::string_view text, long fallback) { return parseNumber(text).value_or(fallback); }

// Values outside the 16-bit range stick to its ends instead of wrapping round: -3 becomes 0 and
// 70000 becomes 65535.
std::uint16_t clamp16(long v) { return static_cast<std::uint16_t>(std::clamp<long>(v, 0, 65535)); }

// Entries are numbered from 1 to count, so 0 is free to mean "not found". The functions of this
// file and the references inside a lesson line rely on that.
template <class Table, class Key>
std::uint16_t findFirst(const Table& table, Key key)
{
    for (std::uint16_t i = 1; i <= table.count; ++i)
        if (key(table[i]))
            return i;
    return 0;
}

// Searches from the end, so with equal short names the entry added last is the one found. Returns
// 0 when there is none, like findFirst.
template <class Table, class Key>
std::uint16_t findLast(const Table& table, Key key)
{
    for (std::uint16_t i = table.count; i >= 1; --i)
        if (key(table[i]))
            return i;
    return 0;
}

// Line numbers count from 1; 0 stands for a message that belongs to no particular line and gets no
// prefix.
std::string lineRef(std::size_t lineNumber)
{
    return lineNumber == 0 ? std::string() : "Zeile " + std::to_string(lineNumber) + ": ";
}

// A line whose short name (or another name the line hands on) holds a control character is
// refused as a whole, before any of its names reaches a table.
bool refusedWinLdLine(TWinLdDaten& d, std::size_t lineNumber, std::initializer_list<std::pair<const std::string*, const char*>> names)
{
    for (const auto& [name, what] : names) {
        const std::string problem = ControlCharacterProblem(*name, what);
        if (!problem.empty()) {
            d.Meldungen.push_back(lineRef(lineNumber) + problem + "; die Zeile wird nicht \xFC" "bernommen. Den Namen in "
                                  "WinLD berichtigen und neu exportieren.");
            return true;
        }
    }
    return false;
}

// A table of the file that is full keeps the line out; said once per table, at its first line.
void winLdTableFull(TWinLdDaten& d, std::size_t lineNumber, std::string_view entry, std::string_view name, std::size_t max,
                    const char* plural)
{
    // This part of the message names the limit and the table but neither line nor entry, so it
    // serves to recognise an earlier message about the same table. The search looks for it inside
    // the text because the words around it differ from line to line.
    const std::string mark = std::string("es gibt h\xF6" "chstens ") + std::to_string(max) + " " + plural + ";";
    for (const std::string& m : d.Meldungen)
        if (m.find(mark) != std::string::npos)
            return;
    d.Meldungen.push_back(lineRef(lineNumber) + "Kein Platz f\xFCr " + std::string(entry) + " " + std::string(name) + ": " + mark
                          + " diese und alle weiteren Zeilen, die neue " + plural + " nennen, werden nicht \xFC" "bernommen. "
                            "Den Export in WinLD auf die Klassen des Stundenplans beschr\xE4nken.");
}

// The messages a file reader added name its file.
void nameFileInMessages(TWinLdDaten& d, std::size_t first, const std::filesystem::path& path)
{
    // Messages before `first` belong to files read earlier and already carry a name; prefixing
    // them again would name the wrong file.
    const std::string name = SettingsTextFromPath(path.filename());
    for (std::size_t i = first; i < d.Meldungen.size(); ++i)
        d.Meldungen[i] = name + ", " + d.Meldungen[i];
}

// An export line is a list of quoted fields separated by commas; a file without one such line is
// some other kind of file (a web page, a picture) and would import as nonsense.
bool isWinLdRecordLine(std::string_view line)
{
    // Two quoted fields with nothing but a comma between them are needed: "a","b" passes even
    // after leading blanks or tabs, a single "a" does not.
    const std::size_t first = line.find_first_not_of(" \t");
    return first != std::string_view::npos && line[first] == '"' && line.find("\",\"", first) != std::string_view::npos;
}

// A file cut while it was copied ends inside a quoted field: the fields before the cut are read
// as they stand, and the line is named.
void nameCutLines(TWinLdDaten& d, const std::vector<std::string>& lines)
{
    // Complete fields bring quotes in pairs, so an odd number means that one is left open: "a","b
    // without its last quote has three.
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (std::count(lines[i].begin(), lines[i].end(), '"') % 2 != 0)
            d.Meldungen.push_back(lineRef(i + 1) + "die Zeile ist mitten in einem Feld abgeschnitten (ein "
                                  "Anf\xFChrungszeichen wird nicht geschlossen); die Datei ist vermutlich unvollst\xE4ndig. "
                                  "Gelesen werden nur die Felder davor. Die Dateien in WinLD vollst\xE4ndig neu exportieren.");
}

std::optional<std::vector<std::string>> readExportLines(TWinLdDaten& d, const std::filesystem::path& path,
                                                        const char* expected)
{
    // Cleared at the start so that a text from an earlier file cannot survive. A failure with an
    // empty Lesefehler means that no path was given or the file could not be read; with a text it
    // means that the content is not an export.
    d.Lesefehler.clear();
    if (path.empty())
        return std::nullopt;
    auto bytes = platform::readWholeFile(path, kMaxFileBytes);
    if (!bytes)
        return std::nullopt;
    auto lines = DecodeLines(*bytes, TextEncoding::Windows1252);
    // One line with quoted fields is enough for the file to be accepted; other lines are left to
    // the parsers, which take from them what they can.
    if (std::none_of(lines.begin(), lines.end(), [](const std::string& l) { return isWinLdRecordLine(l); })) {
        d.Lesefehler = SettingsTextFromPath(path.filename()) + " ist keine WinLD-Exportdatei (" + expected +
                       "): sie enth\xE4lt keine Zeile mit Feldern in Anf\xFChrungszeichen. "
                       "Die Datei in WinLD neu exportieren und die richtige Datei w\xE4hlen.";
        return std::nullopt;
    }
    return lines;
}

// Gives lines without a class name a substitute chosen by the code in field 8: "3" gives "WP3" and
// "w" gives "Wku". The comparison is case sensitive. An unknown or empty code returns an empty
// text, and the plan line is then passed over for lack of a class.
std::string_view pseudoClassOf(std::string_view code)
{
    if (code.size() == 1 && code[0] >= '1' && code[0] <= '7') {
        static const char* names[] = {"WP1", "WP2", "WP3", "WP4", "WP5", "WP6", "WP7"};
        return names[code[0] - '1'];
    }
    if (code == "w")
        return "Wku";
    if (code == "e")
        return "WEr";
    if (code == "f" || code == "g" || code == "h")
        return "WF\xF6";
    if (code == "n" || code == "a")
        return "WAr";
    return {};
}

} // namespace

// Takes the text between pairs of quotes, whatever stands between the pairs. Fields count from 1
// as in the export, so index 0 stays empty: "a","b" puts a into fields[1] and b into fields[2].
// Fields that are missing or not closed stay empty, which lets callers read any index up to
// kWinLdFieldCount without checking the length of the line.
std::array<std::string, kWinLdFieldCount + 1> SplitWinLdLine(std::string_view line)
{
    std::array<std::string, kWinLdFieldCount + 1> fields;
    std::size_t pos = 0;
    for (std::size_t k = 1; k <= kWinLdFieldCount; ++k) {
        const std::size_t open = line.find('"', pos);
        if (open == std::string_view::npos)
            break;
        const std::size_t close = line.find('"', open + 1);
        if (close == std::string_view::npos)
            break;
        fields[k] = std::string(cutToWidth(line.substr(open + 1, close - open - 1), 40));
        pos = close + 1;
    }
    return fields;
}

// Finds or adds the class and returns its entry number in `number`; false means that the table is
// full. Name and key together identify a class, so one name with two keys gives two entries, which
// MakeWinLdClassNamesUnique later tells apart by name.
bool AddWinLdClass(TWinLdDaten& d, std::string_view name, std::string_view yearText, std::uint16_t& number,
                   std::string_view key)
{
    // Only the part before the first "_" is the name: "10a_x" becomes "10a". Without a "_" find
    // returns npos, and the minimum then keeps the whole name. Cutting has to come before the
    // search, as the table holds cut names.
    name = cutToWidth(name.substr(0, std::min(name.size(), name.find('_'))), 5);
    key = cutToWidth(key, 5);
    number = findFirst(d.Klassen, [&](const TWinLdKlasse& k) { return k.Name == name && k.Schluessel == key; });
    if (number == 0) {
        number = d.Klassen.append();
        if (number == 0)
            return false;
        d.Klassen[number].Name = name;
        d.Klassen[number].Schluessel = key;
    }
    // The first line with a usable year sets it; later lines for the same class do not change it.
    // Unreadable text counts as 0, which leaves the year open for the next line.
    if (d.Klassen[number].Jahrgang == 0)
        d.Klassen[number].Jahrgang = clamp16(parsedNumberOr(yearText, 0));
    return true;
}

namespace {

// Shared by subjects, teachers, couplings and rooms, which differ in width and in whether an empty
// name means "none". `field` picks the member that holds the name, both for comparing and for
// storing.
template <class Table, class Field>
bool addNamed(Table& table, std::string_view name, std::size_t width, bool emptyIsNone, std::uint16_t& number, Field field)
{
    number = 0;
    // An empty coupling or room is a valid answer: the number stays 0, nothing is added and the
    // result is true. A caller therefore tells "none" from "table full" by the return value, not
    // by the number.
    if (emptyIsNone && name.empty())
        return true;
    // Cut before the search: names that agree in their first `width` bytes share one entry, and
    // searching for the uncut name would add a new entry each time.
    name = cutToWidth(name, width);
    number = findFirst(table, [&](const auto& e) { return field(e) == name; });
    if (number != 0)
        return true;
    number = table.append();
    if (number == 0)
        return false;
    field(table[number]) = name;
    return true;
}

} // namespace

bool AddWinLdSubject(TWinLdDaten& d, std::string_view name, std::uint16_t& number)
{
    return addNamed(d.Faecher, name, 5, false, number, [](auto& e) -> auto& { return e.Kuerzel; });
}

bool AddWinLdTeacher(TWinLdDaten& d, std::string_view name, std::uint16_t& number)
{
    return addNamed(d.Lehrer, name, 5, false, number, [](auto& e) -> auto& { return e.Kuerzel; });
}

bool AddWinLdCoupling(TWinLdDaten& d, std::string_view name, std::uint16_t& number)
{
    return addNamed(d.Kopplungen, name, 7, true, number, [](auto& e) -> auto& { return e.Kennung; });
}

bool AddWinLdRoom(TWinLdDaten& d, std::string_view name, std::uint16_t& number)
{
    return addNamed(d.Raeume, name, 5, true, number, [](auto& e) -> auto& { return e.Kuerzel; });
}

// Compares the whole name and does not cut it. Returns the number of the first match, or 0 for an
// unknown name or a kind outside the four.
std::uint16_t FindWinLdName(const TWinLdDaten& d, int kind, std::string_view name)
{
    switch (kind) {
    case kWinLdKlassen: return findFirst(d.Klassen, [&](const TWinLdKlasse& e) { return e.Name == name; });
    case kWinLdLehrer: return findFirst(d.Lehrer, [&](const TWinLdLehrer& e) { return e.Kuerzel == name; });
    case kWinLdRaeume: return findFirst(d.Raeume, [&](const TWinLdRaum& e) { return e.Kuerzel == name; });
    case kWinLdFaecher: return findFirst(d.Faecher, [&](const TWinLdFach& e) { return e.Kuerzel == name; });
    default: return 0;
    }
}

// Turns one line of the plan export into at most one lesson line. Fields used: 2 class, 3 subject,
// 4 teacher, 5 weekly hours, 6 coupling, 7 room, 8 code for a substitute class, 9 year, 11 class
// key and 14 number of pupils.
void ParseWinLdPlanLine(TWinLdDaten& d, std::string_view line, std::size_t lineNumber)
{
    auto f = SplitWinLdLine(line);
    if (f[2].empty())
        f[2] = std::string(pseudoClassOf(f[8]));
    // The class is what remains before the key separator; "_x" alone names no class.
    if (f[2].substr(0, f[2].find('_')).empty() || f[3].empty())
        return;
    // Tested before any name is added, so a line that finds no room leaves the other tables as
    // they were. It also guarantees that the entry written at the end of the function exists.
    if (d.Zeilen.count >= kWinLdMaxZeilen) {
        winLdTableFull(d, lineNumber, "die Zeile der Klasse", f[2], kWinLdMaxZeilen, "Unterrichtszeilen");
        return;
    }
    if (refusedWinLdLine(d, lineNumber,
                         {{&f[2], "Klasse"}, {&f[3], "Fach"}, {&f[4], "Lehrkraft"}, {&f[6], "Kopplung"}, {&f[7], "Raum"}}))
        return;
    // The entry after the last kept line is filled in place; it counts only with hours above 0.
    TWinLdUnterricht u;
    // The names enter their tables one after another. If one table is full the lesson line is
    // dropped, but names added before that point stay in theirs.
    if (!AddWinLdClass(d, f[2], f[9], u.Klasse, f[11]))
        return winLdTableFull(d, lineNumber, "die Klasse", f[2], kWinLdMaxKlassen, "Klassen");
    if (!AddWinLdSubject(d, f[3], u.Fach))
        return winLdTableFull(d, lineNumber, "das Fach", f[3], kWinLdMaxFaecher, "F\xE4" "cher");
    if (f[4].empty()) {
        f[4] = "??1";
        d.OhneLehrerZeilen = static_cast<std::uint16_t>(d.OhneLehrerZeilen + 1);
        d.OhneLehrerStunden = static_cast<std::uint16_t>(d.OhneLehrerStunden + std::clamp<long>(parsedNumberOr(f[5], 0), 0, 255));
    }
    if (!AddWinLdTeacher(d, f[4], u.Lehrer))
        return winLdTableFull(d, lineNumber, "die Lehrkraft", f[4], kWinLdMaxLehrer, "Lehrkr\xE4" "fte");
    // Hours outside 0..255 do not fit the lesson line; negative ones keep the line out.
    const long hours = parsedNumberOr(f[5], 2);
    // Text that is not a number counts as 2 hours through the fallback above. "300" gives 255 with
    // a message and "-1" gives 0 with a message; a plain "0" keeps the line out silently.
    u.Wochenstunden = static_cast<std::uint8_t>(std::clamp<long>(hours, 0, 255));
    if (hours > 255)
        d.Meldungen.push_back(lineRef(lineNumber) + "Wochenstunden \"" + f[5] + "\" sind mehr als 255; stattdessen gelten 255. "
                              "Die Stundenzahl in WinLD berichtigen.");
    else if (hours < 0)
        d.Meldungen.push_back(lineRef(lineNumber) + "Wochenstunden \"" + f[5] + "\" sind negativ; die Zeile wird nicht \xFC" "bernommen. "
                              "Die Stundenzahl in WinLD berichtigen.");
    if (!AddWinLdCoupling(d, f[6], u.Kopplung))
        return winLdTableFull(d, lineNumber, "die Kopplung", f[6], kWinLdMaxKopplungen, "Kopplungen");
    if (!AddWinLdRoom(d, f[7], u.Raum))
        return winLdTableFull(d, lineNumber, "den Raum", f[7], kWinLdMaxRaeume, "R\xE4ume");
    // The uncapped value up to 65535 is stored here; the message below only announces the limit of
    // the lesson unit. An empty or unreadable field gives 0.
    u.Schuelerzahl = clamp16(parsedNumberOr(f[14], 0));
    // A lesson unit holds at most 255 pupils.
    if (u.Wochenstunden > 0 && u.Schuelerzahl > 255)
        d.Meldungen.push_back(lineRef(lineNumber) + "Sch\xFClerzahl \"" + f[14] + "\" ist gr\xF6\xDF" "er als 255; die Unterrichtseinheit erh\xE4lt 255. "
                              "Die Gruppe in WinLD teilen, wenn die Zahl stimmt.");
    u.Einheit = 0;
    if (u.Wochenstunden > 0) {
        // Entries count from 1, so the raised count is also the number of the new entry. A line
        // with 0 hours never gets here, though its class, subject, teacher, coupling and room stay
        // in the tables.
        ++d.Zeilen.count;
        d.Zeilen[d.Zeilen.count] = u;
    }
}

// Starts the data afresh, messages included, so the plan export has to be read before the teacher,
// subject and class files, whose readers add to what is there. The identifier table is left
// untouched.
void ReadWinLdPlanLines(TWinLdDaten& d, const std::vector<std::string>& lines)
{
    d.Klassen.count = 0;
    d.Lehrer.count = 0;
    d.Raeume.count = 0;
    d.Zeilen.count = 0;
    d.Faecher.count = 0;
    d.Kopplungen.count = 0;
    d.OhneLehrerZeilen = 0;
    d.OhneLehrerStunden = 0;
    d.Meldungen.clear();
    for (std::size_t i = 0; i < lines.size(); ++i)
        ParseWinLdPlanLine(d, lines[i], i + 1);
    // These passes need all lines, since they compare them with each other. Placeholder teachers
    // are split before subjects are renamed: equal lines without a teacher then already differ and
    // can keep their subject.
    MakeWinLdClassNamesUnique(d);
    SplitPlaceholderTeachers(d);
    RenameRepeatedWinLdSubjects(d);
}

// Adds full names to the teachers found by short name. With addNew false, teachers that the tables
// do not know are passed over; with addNew true they are appended as long as there is room.
void ReadWinLdTeacherLines(TWinLdDaten& d, const std::vector<std::string>& lines, bool addNew)
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto f = SplitWinLdLine(lines[i]);
        if (refusedWinLdLine(d, i + 1, {{&f[1], "Lehrerk\xFCrzel"}}))
            continue;
        // Cut to the width used by AddWinLdTeacher; otherwise a longer short name would not match
        // its own entry.
        const std::string shortName(cutToWidth(f[1], 5));
        std::uint16_t n = findLast(d.Lehrer, [&](const TWinLdLehrer& e) { return e.Kuerzel == shortName; });
        if (n == 0 && addNew)
            n = d.Lehrer.append();
        if (n == 0)
            continue;
        d.Lehrer[n].Kuerzel = shortName;
        // Field 5 comes first with a blank after it, but only when it is filled, so that names
        // without it do not begin with a blank. Fields 2 and 3 follow.
        std::string name = f[5].empty() ? std::string() : f[5] + " ";
        name += f[2] + " " + f[3];
        d.Lehrer[n].Name = name;
    }
}

// Works like the teacher reader: known subjects get their long name and code, and unknown ones are
// appended only with addNew. If a short name occurs twice in the file, the later line wins.
void ReadWinLdSubjectLines(TWinLdDaten& d, const std::vector<std::string>& lines, bool addNew)
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto f = SplitWinLdLine(lines[i]);
        if (refusedWinLdLine(d, i + 1, {{&f[1], "F\xE4" "cherk\xFCrzel"}}))
            continue;
        const std::string shortName(cutToWidth(f[1], 5));
        std::uint16_t n = findLast(d.Faecher, [&](const TWinLdFach& e) { return e.Kuerzel == shortName; });
        if (n == 0 && addNew)
            n = d.Faecher.append();
        if (n == 0)
            continue;
        d.Faecher[n].Kuerzel = shortName;
        d.Faecher[n].Langname = f[2];
        d.Faecher[n].Code = f[4];
    }
}

void ReadWinLdClassLines(TWinLdDaten& d, const std::vector<std::string>& lines, bool addNew)
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto f = SplitWinLdLine(lines[i]);
        if (refusedWinLdLine(d, i + 1,
                             {{&f[1], "Klasse"}, {&f[2], "Klassenleitung"}, {&f[3], "Klassenleitung"}, {&f[6], "Klassenraum"}}))
            continue;
        const std::string name(cutToWidth(f[1], 5));
        // Shared by the three ways to reach a class: exact name, name split by key, and new entry.
        // For split classes withSecond is false and Code2 keeps its value.
        auto setValues = [&](TWinLdKlasse& k, bool withSecond) {
            k.Klassenleiter1 = f[2];
            k.Klassenleiter2 = f[3];
            k.Code1 = f[4];
            if (withSecond)
                k.Code2 = f[5];
            k.Klassenraum = f[6];
        };
        std::uint16_t found = findLast(d.Klassen, [&](const TWinLdKlasse& k) { return k.Name == name; });
        if (found != 0) {
            setValues(d.Klassen[found], true);
        } else {
            // Classes split by their key carry "_" and a counter after the name of the file.
            for (std::uint16_t i = 1; i <= d.Klassen.count; ++i) {
                // Compares the part before "_" with the name in the file, so the line for "5a"
                // also fills "5a_1". The loop does not stop at the first match because several
                // classes can stem from one name.
                const std::string_view kn = d.Klassen[i].Name.view();
                const std::size_t us = kn.find('_');
                if (us != std::string_view::npos && kn.substr(0, us) == name) {
                    setValues(d.Klassen[i], false);
                    found = i;
                }
            }
        }
        if (found == 0 && addNew && !d.Klassen.full()) {
            std::uint16_t n = 0;
            // A class file line names no year and no key.
            if (AddWinLdClass(d, name, "", n, "")) {
                setValues(d.Klassen[n], true);
                found = n;
            }
        }
        if (found == 0)
            continue;
        TWinLdKlasse& k = d.Klassen[found];
        std::uint16_t room = 0;
        // An empty class room gives number 0 and is no failure. If the room table is full, the
        // name is cleared as well, so that name and number agree that there is no room.
        if (!AddWinLdRoom(d, k.Klassenraum.view(), room))
            k.Klassenraum.clear();
        k.Raumnummer = room;
    }
}

bool ReadWinLdPlanFile(TWinLdDaten& d, const std::filesystem::path& path)
{
    const auto lines = readExportLines(d, path, "stdplan.txt");
    if (!lines)
        return false;
    // Reading the plan lines empties the messages, so the ones present afterwards all belong to
    // this file and the prefix starts at the first.
    const std::size_t first = 0;
    ReadWinLdPlanLines(d, *lines);
    // Has to follow ReadWinLdPlanLines, which would clear these messages, and precede
    // nameFileInMessages, which puts the file name in front of them.
    nameCutLines(d, *lines);
    nameFileInMessages(d, first, path);
    return true;
}

bool ReadWinLdTeacherFile(TWinLdDaten& d, const std::filesystem::path& path, bool addNew)
{
    const auto lines = readExportLines(d, path, "stdlehr.txt");
    if (!lines)
        return false;
    // Remembers where the messages of this file begin; those of files read before stay in the list
    // and must not get this file's name.
    const std::size_t first = d.Meldungen.size();
    ReadWinLdTeacherLines(d, *lines, addNew);
    nameCutLines(d, *lines);
    nameFileInMessages(d, first, path);
    return true;
}

bool ReadWinLdSubjectFile(TWinLdDaten& d, const std::filesystem::path& path, bool addNew)
{
    const auto lines = readExportLines(d, path, "stdfach.txt");
    if (!lines)
        return false;
    const std::size_t first = d.Meldungen.size();
    ReadWinLdSubjectLines(d, *lines, addNew);
    nameCutLines(d, *lines);
    nameFileInMessages(d, first, path);
    return true;
}

bool ReadWinLdClassFile(TWinLdDaten& d, const std::filesystem::path& path, bool addNew)
{
    const auto lines = readExportLines(d, path, "stdklas.txt");
    if (!lines)
        return false;
    const std::size_t first = d.Meldungen.size();
    ReadWinLdClassLines(d, *lines, addNew);
    nameCutLines(d, *lines);
    nameFileInMessages(d, first, path);
    return true;
}

// Gives classes that share a name but not a key different names by adding a counter. With two
// classes "5a" the first becomes "5a_1" and the second keeps "5a", because by then its name is
// free. Entry numbers do not change, so lesson lines still point to the right class.
void MakeWinLdClassNamesUnique(TWinLdDaten& d)
{
    for (std::uint16_t i = 1; i <= d.Klassen.count; ++i) {
        int counter = 0;
        // Looks at the whole table, later entries included; that is why the first of two equal
        // names is the one renamed.
        auto taken = [&] {
            for (std::uint16_t j = 1; j <= d.Klassen.count; ++j)
                if (j != i && d.Klassen[j].Name == d.Klassen[i].Name)
                    return true;
            return false;
        };
        while (taken() && counter < 10000) {
            ++counter;
            const std::string suffix = "_" + std::to_string(counter);
            const std::string current = d.Klassen[i].Name.str();
            // The suffix must fit into the 5 bytes of a class name, so the name gives way: "10abc"
            // keeps 3 bytes and becomes "10a_1".
            const std::size_t keep = suffix.size() >= 5 ? 0 : 5 - suffix.size();
            d.Klassen[i].Name = current.substr(0, std::min(keep, current.size())) + suffix;
        }
    }
}

namespace {

// Packs three 16-bit entry numbers into one value without overlap: class in bits 0 to 15, subject
// from 16, teacher from 32. Two lines have the same value exactly when all three numbers agree.
std::uint64_t tripleOf(const TWinLdUnterricht& u)
{
    return (std::uint64_t{u.Lehrer} << 32) | (std::uint64_t{u.Fach} << 16) | u.Klasse;
}

// What a renaming step tells the walk. Keep leaves the line equal to an earlier one and moves on
// to the next line, Changed has the new names tested again, and EndPass restores the line and ends
// the walk for all lines after it.
enum class Rename { Keep, Changed, EndPass };

std::string lineNames(const TWinLdDaten& d, const TWinLdUnterricht& u)
{
    return "Klasse " + d.Klassen[u.Klasse].Name.str() + ", Fach " + d.Faecher[u.Fach].Kuerzel.str() + ", Lehrkraft " +
           d.Lehrer[u.Lehrer].Kuerzel.str();
}

// A numbered name longer than the short-name width would be cut back onto a name already
// taken; such a renaming has no free name left and stops.
bool fitsShortName(const std::string& name) { return name.size() <= 5; }

// Walks the lines from the second on; as long as an earlier line has the same teacher, subject
// and class as line i, `change` gives it the names of the next counter (2, 3, ...). The set
// holds the lines before i, so each test is one look-up.
template <class Change>
void renameRepeatedLines(TWinLdDaten& d, Change change)
{
    std::unordered_set<std::uint64_t> earlier;
    if (d.Zeilen.count >= 1)
        earlier.insert(tripleOf(d.Zeilen[1]));
    for (std::uint16_t i = 2; i <= d.Zeilen.count; ++i) {
        TWinLdUnterricht& u = d.Zeilen[i];
        // Copied because `change` alters the line on each try; it is needed to restore the line
        // and to build each new name from the one that was read.
        const TWinLdUnterricht original = u;
        // The earlier line counts as number 1, so numbering starts at 2. A new name may itself be
        // taken for this class, hence the test after each change.
        for (int counter = 2; earlier.count(tripleOf(u)) != 0; ++counter) {
            const Rename r = change(u, original, counter);
            if (r == Rename::EndPass) {
                // The line keeps the names it was read with, not a half-made one.
                u = original;
                return;
            }
            if (r == Rename::Keep)
                break;
        }
        earlier.insert(tripleOf(u));
    }
}

} // namespace

void SplitPlaceholderTeachers(TWinLdDaten& d)
{
    // Every line with a placeholder teacher is looked at, also those after lines with real
    // teachers, so that two teacherless lines of one class and subject never merge.
    renameRepeatedLines(d, [&](TWinLdUnterricht& u, const TWinLdUnterricht&, int counter) {
        // Lines with a real teacher are left to RenameRepeatedWinLdSubjects.
        if (!d.Lehrer[u.Lehrer].Kuerzel.view().starts_with("??"))
            return Rename::Keep;
        const std::string name = "??" + std::to_string(counter);
        std::uint16_t n = 0;
        if (!AddWinLdTeacher(d, name, n)) {
            d.Meldungen.push_back("Kein Platz f\xFCr die Lehrkraft " + name + ": es gibt h\xF6" "chstens " +
                                  std::to_string(kWinLdMaxLehrer) + " Lehrkr\xE4" "fte; die gleichen Zeilen ohne "
                                  "Lehrkraft werden nicht weiter getrennt. Die Zeilen in WinLD zusammenfassen.");
            return Rename::EndPass;
        }
        u.Lehrer = n;
        return Rename::Changed;
    });
}

// Gives equal lines different subjects so that each can become a lesson unit of its own; otherwise
// the plan would treat them as one unit.
void RenameRepeatedWinLdSubjects(TWinLdDaten& d)
{
    renameRepeatedLines(d, [&](TWinLdUnterricht& u, const TWinLdUnterricht& original, int counter) {
        const TWinLdFach read = d.Faecher[original.Fach];
        // Always starts from the subject as read, so "D" gives "D2" and "D3" rather than "D22".
        // Three bytes leave two for the counter: "Mathe" runs from "Mat2" to "Mat99", and "Mat100"
        // no longer fits and ends the pass.
        const std::string base(cutToWidth(read.Kuerzel.view(), 3));
        const std::string name = base + std::to_string(counter);
        std::uint16_t n = 0;
        if (!fitsShortName(name)) {
            d.Meldungen.push_back("Kein freier Fachname mehr f\xFCr die gleichen Zeilen " + lineNames(d, original) + " (" +
                                  base + "2 bis " + base + std::to_string(counter - 1) +
                                  " sind vergeben); die \xFC" "brigen gleichen Zeilen bleiben unver\xE4ndert. "
                                  "Die Zeilen in WinLD zusammenfassen.");
            return Rename::EndPass;
        }
        if (!AddWinLdSubject(d, name, n)) {
            d.Meldungen.push_back("Kein Platz f\xFCr das Fach " + name + ": es gibt h\xF6" "chstens " +
                                  std::to_string(kWinLdMaxFaecher) + " F\xE4" "cher; die gleichen Zeilen " +
                                  lineNames(d, original) + " und alle weiteren werden nicht umbenannt. "
                                  "Die Zeilen in WinLD zusammenfassen.");
            return Rename::EndPass;
        }
        d.Faecher[n].Langname = read.Langname;
        u.Fach = n;
        return Rename::Changed;
    });
}

std::string WinLdPlanFileStatus(const TWinLdDaten& d, const std::string& fileName, bool withTeacherless)
{
    std::string s = fileName + " enth\xE4lt";
    s += "\r\n" + std::to_string(d.Klassen.count) + " Klassen";
    s += "\r\n" + std::to_string(d.Lehrer.count) + " Lehrkr\xE4" "fte";
    s += "\r\n" + std::to_string(d.Raeume.count) + " R\xE4ume";
    s += "\r\n" + std::to_string(d.Faecher.count) + " F\xE4" "cher";
    s += "\r\n" + std::to_string(d.Zeilen.count) + " Unterrichtseinheiten";
    // The lines about missing teachers appear only when asked for and when there are some; their
    // counters were gathered while the plan lines were parsed.
    if (withTeacherless && d.OhneLehrerZeilen > 0) {
        s += "\r\ndavon " + std::to_string(d.OhneLehrerZeilen) + " ohne Lehrkraft";
        s += "\r\nmit " + std::to_string(d.OhneLehrerStunden) + " Wochenstunden";
    }
    return s;
}

// Puts a line end in front of each message, so the result can be appended directly to a status
// text and is empty when there are no messages from `first` on.
std::string WinLdMessagesText(const TWinLdDaten& d, std::size_t first)
{
    std::string s;
    for (std::size_t i = first; i < d.Meldungen.size(); ++i)
        s += "\r\n" + d.Meldungen[i];
    return s;
}

// ---- identifier table ----

namespace {

// Ties a kind to its two sections in the file. The import section has the WinLD name as key and
// the plan name as value; the export section has them the other way round.
struct MapSection {
    const char* import;
    const char* exportName;
    std::uint8_t kind;
};

// The order in which the sections are read and written.
constexpr std::array<MapSection, 4> kSections = {{
    {"Klassen", "Klassen_exp", kWinLdKlassen},
    {"Lehrer", "Lehrer_exp", kWinLdLehrer},
    {"F\xE4" "cher", "F\xE4" "cher_exp", kWinLdFaecher},
    {"R\xE4ume", "R\xE4ume_exp", kWinLdRaeume},
}};

bool readSections(TWinLdDaten& d, const std::filesystem::path& path, bool exportSide)
{
    std::error_code ec;
    // The checks come before the table is emptied, so a missing or unreadable file leaves the
    // entries of an earlier read in place.
    if (path.empty() || !std::filesystem::is_regular_file(path, ec))
        return false;
    tnewinifile ini(path);
    if (!ini.wholeTextError().empty())
        return false;
    d.Bezeichner.count = 0;
    for (const MapSection& s : kSections) {
        const std::string section = exportSide ? s.exportName : s.import;
        std::vector<std::string> keys;
        ini.ReadSection(section, keys);
        for (const std::string& key : keys) {
            const std::uint16_t n = d.Bezeichner.append();
            // A full table ends the reading but counts as success: the entries read so far remain
            // usable.
            if (n == 0)
                return true;
            TWinLdBezeichner& e = d.Bezeichner[n];
            // A key for which no value can be read stands for itself, since the key is also the
            // default.
            const std::string value = ini.ReadString(section, key, key);
            e.WinLdName = exportSide ? value : key;
            e.Planname = exportSide ? key : value;
            e.Nummer = 0;
            e.Art = s.kind;
        }
    }
    return true;
}

// Expects the names in upper case already, because only the header is converted here. Leading
// blanks are allowed and text after "]" is ignored.
bool sectionHeaderIs(std::string_view line, const std::vector<std::string>& upperNames)
{
    while (!line.empty() && line.front() == ' ')
        line.remove_prefix(1);
    if (line.size() < 2 || line.front() != '[')
        return false;
    const std::size_t close = line.find(']');
    if (close == std::string_view::npos)
        return false;
    const std::string name = UpperCaseGerman(line.substr(1, close - 1));
    return std::find(upperNames.begin(), upperNames.end(), name) != upperNames.end();
}

bool writeSections(const TWinLdDaten& d, const std::filesystem::path& path, bool exportSide, std::string* error)
{
    // The other direction's sections and any other line of the file stay as they are.
    std::vector<std::string> kept;
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
        std::string cause;
        const auto bytes = platform::readWholeFile(path, kMaxFileBytes, &cause);
        // An existing file that cannot be read ends the saving; writing anyway would lose the
        // lines that are meant to be kept.
        if (!bytes) {
            if (error)
                *error = cause;
            return false;
        }
        std::vector<std::string> ours;
        for (const MapSection& s : kSections)
            ours.push_back(UpperCaseGerman(exportSide ? s.exportName : s.import));
        bool skipping = false;
        for (const std::string& line : DecodeLines(*bytes, TextEncoding::Windows1252)) {
            // Each line that begins with "[" decides anew whether the lines after it are dropped.
            // Lines before the first header are therefore kept.
            if (!line.empty() && line.find_first_not_of(' ') != std::string::npos &&
                line[line.find_first_not_of(' ')] == '[')
                skipping = sectionHeaderIs(line, ours);
            if (!skipping)
                kept.push_back(line);
        }
        // Trailing empty lines are removed because the rewritten sections are appended right after
        // the kept text.
        while (!kept.empty() && kept.back().empty())
            kept.pop_back();
    }
    std::string text;
    for (const std::string& line : kept)
        text += line + "\r\n";
    for (const MapSection& s : kSections) {
        std::string body;
        for (std::uint16_t i = 1; i <= d.Bezeichner.count; ++i) {
            const TWinLdBezeichner& e = d.Bezeichner[i];
            if (e.Art != s.kind)
                continue;
            // Entries whose two names are equal are not written: TranslateWinLdName returns a name
            // without an entry unchanged, so they carry no information. With "Ma" and "M" the
            // import section gets "Ma=M" and the export section "M=Ma".
            const ShortStr<7>& key = exportSide ? e.Planname : e.WinLdName;
            const ShortStr<7>& value = exportSide ? e.WinLdName : e.Planname;
            // Line breaks or "=" in a key would change the file's structure; such names never
            // come from WinLD or the plan and are left out.
            if (key.empty() || key == value || key.view().find_first_of("=\r\n[") != std::string_view::npos ||
                value.view().find_first_of("\r\n") != std::string_view::npos)
                continue;
            body += key.str() + "=" + value.str() + "\r\n";
        }
        // A kind without a line to write gets no header, so its old section disappears from the
        // file.
        if (!body.empty())
            text += "[" + std::string(exportSide ? s.exportName : s.import) + "]\r\n" + body;
    }
    const platform::FileResult result = platform::writeFileAtomically(path, text);
    if (!result && error)
        *error = result.error;
    return result.ok;
}

} // namespace

// Reads the import sections and ties their entries to the given plan. Nummer is the entity's
// number in that plan, so the table has to be read again for another plan.
bool ReadWinLdNameMap(const tdaten2& plan, TWinLdDaten& d, const std::filesystem::path& path)
{
    if (!readSections(d, path, false))
        return false;
    for (std::uint16_t i = 1; i <= d.Bezeichner.count; ++i) {
        TWinLdBezeichner& e = d.Bezeichner[i];
        e.Nummer = FindEntityByShortName(plan, e.Art, e.Planname.view());
        // Takes over the short name as the plan spells it. A name the plan does not know keeps its
        // text from the file and the number 0.
        if (e.Nummer != 0)
            e.Planname = GetEntityShortName(plan, e.Art, e.Nummer);
    }
    return true;
}

// Leaves Nummer at 0 for the entries read, as no plan or WinLD table is consulted here.
bool ReadWinLdExportNameMap(TWinLdDaten& d, const std::filesystem::path& path)
{
    return readSections(d, path, true);
}

bool WriteWinLdNameMap(const TWinLdDaten& d, const std::filesystem::path& path, std::string* error)
{
    return writeSections(d, path, false, error);
}

bool WriteWinLdExportNameMap(const TWinLdDaten& d, const std::filesystem::path& path, std::string* error)
{
    return writeSections(d, path, true, error);
}

namespace {

// Adds a name that translates to itself unless the chosen side already has it for this kind, so
// translations read from the file take precedence. If the table is full the name is left out
// without a message.
void addIdentity(TWinLdDaten& d, std::string_view name, std::uint8_t kind, bool planSide, std::uint16_t number)
{
    for (std::uint16_t i = 1; i <= d.Bezeichner.count; ++i) {
        const TWinLdBezeichner& e = d.Bezeichner[i];
        if (e.Art == kind && (planSide ? e.Planname : e.WinLdName) == name)
            return;
    }
    const std::uint16_t n = d.Bezeichner.append();
    if (n == 0)
        return;
    d.Bezeichner[n].WinLdName = name;
    d.Bezeichner[n].Planname = name;
    d.Bezeichner[n].Nummer = number;
    d.Bezeichner[n].Art = kind;
}

} // namespace

// Gives each class, teacher, room and subject read from WinLD an entry in the identifier table.
// Number 0 marks the added ones as not yet tied to the plan.
void CompleteWinLdNameMap(TWinLdDaten& d)
{
    for (std::uint16_t i = 1; i <= d.Klassen.count; ++i)
        addIdentity(d, d.Klassen[i].Name.view(), kWinLdKlassen, false, 0);
    for (std::uint16_t i = 1; i <= d.Lehrer.count; ++i)
        addIdentity(d, d.Lehrer[i].Kuerzel.view(), kWinLdLehrer, false, 0);
    for (std::uint16_t i = 1; i <= d.Raeume.count; ++i)
        addIdentity(d, d.Raeume[i].Kuerzel.view(), kWinLdRaeume, false, 0);
    for (std::uint16_t i = 1; i <= d.Faecher.count; ++i)
        addIdentity(d, d.Faecher[i].Kuerzel.view(), kWinLdFaecher, false, 0);
}

void AddPlanNamesToExportMap(const tdaten2& plan, TWinLdDaten& d)
{
    const std::array<std::pair<std::uint8_t, std::uint16_t>, 4> kinds = {{
        {kWinLdKlassen, plan.KlassenZahl},
        {kWinLdLehrer, plan.LehrerZahl},
        {kWinLdRaeume, plan.RaeumeZahl},
        {kWinLdFaecher, plan.FaecherZahl},
    }};
    for (const auto& [kind, count] : kinds)
        for (std::uint16_t i = 1; i <= count; ++i) {
            const std::string name = GetEntityShortName(plan, kind, i);
            // Here the number points into the WinLD tables, not into the plan as after
            // ReadWinLdNameMap; 0 means that WinLD has no entry of that name.
            addIdentity(d, name, kind, true, FindWinLdName(d, kind, name));
        }
}

// The first entry with a matching kind and a filled plan name decides. Without one the name comes
// back unchanged, so the caller always has a name to look for.
std::string TranslateWinLdName(const TWinLdDaten& d, std::string_view name, int kind)
{
    for (std::uint16_t i = 1; i <= d.Bezeichner.count; ++i) {
        const TWinLdBezeichner& e = d.Bezeichner[i];
        if (e.Art == kind && e.WinLdName == name && !e.Planname.empty())
            return e.Planname.str();
    }
    return std::string(name);
}

// The kind also selects the side to search: the plain kind compares WinLD names, and the kind plus
// 16 compares plan names. With kWinLdLehrer + 16 the subtraction leads back to kWinLdLehrer and
// Planname is tested. Returns the entry number, or 0 for an empty or unknown name.
std::uint16_t FindWinLdMapEntry(const TWinLdDaten& d, std::string_view name, int kind)
{
    if (name.empty())
        return 0;
    for (std::uint16_t i = 1; i <= d.Bezeichner.count; ++i) {
        const TWinLdBezeichner& e = d.Bezeichner[i];
        if ((e.Art == kind && e.WinLdName == name) || (e.Art == kind - 16 && e.Planname == name))
            return i;
    }
    return 0;
}

} // namespace korva::exchange
