// The import frame: protocol, lines and fields, key tables, replacement names and the order of
// the reading steps.

#include "exchange_timetable/supervision_copy.h"
#include "exchange_timetable/untis_import.h"

#include "exchange_admin/exchange_encoding.h"
#include "platform/files.h"
#include "plandata/entity_kinds.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/program_settings.h"
#include "plandata/record_defaults.h"
#include "plandata/supervision_duties.h"
#include "plandata/tdaten2.h"
#include "plandata/time_grid.h"
#include "plandata/unit_counts.h"
#include "platform/files.h"
#include "platform/text_lines.h"

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <filesystem>

namespace korva::exchange {

namespace {

// loadBytes holds the file size against this limit before reading and passes it on to the read
// itself. The message computes its 64 MB from it, so a change here reaches the text too.
constexpr std::uintmax_t kMaxUntisFileBytes = 64u * 1024u * 1024u;

std::string untisTooLargeText()
{
    return "Die Datei ist gr\xF6\xDF" "er als " + std::to_string(kMaxUntisFileBytes / (1024u * 1024u)) + " MB";
}

// Strips blanks and tabs at both ends, and at the end also the CR that a line cut at LF keeps. The
// result is a view into s and copies nothing.
std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

} // namespace

// Keeps m_entries in ascending order of the keys. The three texts are cut first, the key and the
// extra to 5 characters and the name from the file to 10, so "Mathematik" is found under "Mathe"
// as well.
void UntisKeyTable::add(std::string_view key, std::uint16_t index, std::string_view untisName, std::string_view extra)
{
    UntisKeyEntry e;
    e.key = std::string(key.substr(0, 5));
    e.extra = std::string(extra.substr(0, 5));
    e.index = index;
    e.untisName = std::string(untisName.substr(0, 10));
    // Finds the first entry whose key is not smaller. "Me" therefore goes between "Ma" and "Mu",
    // and a key that exists already is placed before its older twin.
    const auto at = std::find_if(m_entries.begin(), m_entries.end(), [&](const UntisKeyEntry& x) { return !(x.key < e.key); });
    m_entries.insert(at, std::move(e));
}

std::uint16_t UntisKeyTable::find(std::string_view text) const
{
    // Needed because replacement subjects are entered with an empty untisName, which an empty text
    // would otherwise match.
    if (text.empty())
        return 0;
    // The file's own name wins: of two names with the same first five characters the second
    // got a replacement key, and its lessons must reach it, not the entry whose key it matches.
    for (const UntisKeyEntry& e : m_entries)
        if (e.untisName == text)
            return e.index;
    // The second pass covers short names and replacement keys. The text is compared as it was
    // passed, so a name longer than ten characters matches in neither pass.
    for (const UntisKeyEntry& e : m_entries)
        if (e.key == text)
            return e.index;
    return 0;
}

// Counts from 1, so that 0 can say that there is no entry. The entries are sorted by key and not
// by index, hence the walk through all of them.
std::size_t UntisKeyTable::positionOf(std::uint16_t index) const
{
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].index == index)
            return i + 1;
    return 0;
}

// Follows the removal of an entity from the plan, after which the later ones move up by one:
// without index 3, 4 becomes 3 and 5 becomes 4. It must be called for each removal, or the table
// leads to the wrong entities. The keys do not change, so the order stays valid.
void UntisKeyTable::removeIndex(std::uint16_t index)
{
    std::erase_if(m_entries, [&](const UntisKeyEntry& e) { return e.index == index; });
    for (UntisKeyEntry& e : m_entries)
        if (e.index > index)
            --e.index;
}

// Cuts at commas and gives at least one field, even for an empty line: "a,,b" has three fields,
// the middle one empty. Quotation marks are left in the fields.
std::vector<std::string> SplitUntisFields(std::string_view line)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = line.find(',', start);
        if (comma == std::string_view::npos) {
            fields.emplace_back(line.substr(start));
            break;
        }
        fields.emplace_back(line.substr(start, comma - start));
        start = comma + 1;
        // A comma at the very end opens no further field: "a,b," has two.
        if (start >= line.size())
            break;
    }
    return fields;
}

std::vector<std::string> UntisLineFields(std::string_view line)
{
    std::vector<std::string> fields = SplitUntisFields(line);
    // Quotation marks are taken out only when the line was really cut into fields; a line of one
    // field comes back as it stands.
    if (fields.size() >= 2)
        for (std::string& f : fields)
            std::erase(f, '"');
    return fields;
}

// Returns def unless the whole text is a number after trimming: " 12 " gives 12, while "", "12a"
// and "99999999999" give def. Callers choose a def outside their valid range when they have to
// notice a failure.
int ParseUntisInt(std::string_view text, int def)
{
    text = trim(text);
    // from_chars accepts a minus sign but no plus sign, so the plus is taken off first.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return def;
    return value;
}

// value counts only when the result is true; for "12x" it has been set to 12 although the text is
// refused. The decimal sign is the point whatever the locale, so "23,5" is refused too.
bool ParseUntisDecimal(std::string_view text, double& value)
{
    text = trim(text);
    if (text.empty())
        return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars also reads "inf" and "nan" as numbers; isfinite turns them away.
    return ec == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

// The digits 1 to 6 run from -3 to 3 without the 0. Any other character, a blank included, means
// no wish.
int UntisWishDigit(char c)
{
    switch (c) {
    case '1': return -3;
    case '2': return -2;
    case '3': return -1;
    case '4': return 1;
    case '5': return 2;
    case '6': return 3;
    default: return 0;
    }
}

// Moves the negative steps down by one: -1 becomes -2 and -2 becomes -3. Anything below gives 0,
// and 0 and the positive values pass unchanged.
int ConvertUntisWish(int value)
{
    if (value >= 0)
        return value;
    if (value == -1)
        return -2;
    if (value == -2)
        return -3;
    return 0;
}

// Looks for the Windows-1252 bytes of the German umlauts, or a question mark. One such character
// in any line decides for the whole file.
bool IsUntisTextAnsi(const std::vector<std::string>& lines)
{
    for (const std::string& l : lines)
        for (const char c : l) {
            // char may be signed, in which case the byte 228 would read as -28 and never equal the
            // numbers below.
            const auto b = static_cast<unsigned char>(c);
            if (b == 228 || b == 196 || b == 246 || b == 214 || b == 252 || b == 220 || b == '?')
                return true;
        }
    return false;
}

// The words for one kind of entity, from which the message functions below build their sentences.
// German needs other articles and endings for each kind, so whole phrases are kept. The maximum is
// the same constant that the readers test before they add an entity.
const UntisKindWords kUntisRoomWords{"Raumk\xFCrzel", "dem Raum", "der Raum", "R\xE4ume", kMaxRaeume,
                                     "Kein weiterer Raum m\xF6glich", "Unbekannter Raum"};
const UntisKindWords kUntisSubjectWords{"Fachk\xFCrzel", "dem Fach", "das Fach", "F\xE4" "cher", kMaxFaecher,
                                        "Kein weiteres Fach m\xF6glich", "Unbekanntes Fach"};
const UntisKindWords kUntisTeacherWords{"Lehrerk\xFCrzel", "der Lehrkraft", "die Lehrkraft", "Lehrkr\xE4" "fte", kMaxLehrer,
                                        "Keine weitere Lehrkraft m\xF6glich", "Unbekannter Lehrer"};
const UntisKindWords kUntisClassWords{"Klassenk\xFCrzel", "der Klasse", "die Klasse", "Klassen", kMaxKlassen,
                                      "Keine weitere Klasse m\xF6glich", "Unbekannte Klasse"};

// An empty replacement means that no free one was found, and the text then says that the entry
// keeps its duplicate name. A given word takes the place of the short-name word of the kind.
std::string UntisDuplicateText(const UntisKindWords& w, std::string_view name, std::string_view replacement,
                               std::string_view word)
{
    const std::string head = "Doppeltes " + std::string(word.empty() ? std::string_view(w.shortNameWord) : word) + " "
                           + std::string(name);
    std::string text;
    if (replacement.empty())
        text = head + ". Es ist kein Ersatzk\xFCrzel frei, " + std::string(w.entry) + " beh\xE4lt das doppelte K\xFCrzel.";
    else
        text = head + " wird ersetzt durch " + std::string(replacement) + ".";
    return text + " K\xFCrzel z\xE4hlen bis zum 5. Zeichen: die K\xFCrzel in UNTIS in den ersten 5 Zeichen verschieden machen "
                  "oder den Eintrag nach dem Einlesen in den Stammdaten umbenennen.";
}

std::string UntisTableFullText(const UntisKindWords& w, std::string_view name)
{
    return std::string(w.fullText) + " " + std::string(name) + ". Die Stammdaten fassen h\xF6" "chstens "
         + std::to_string(w.max) + " " + w.plural + "; das Einlesen endet hier. In UNTIS nicht benutzte " + w.plural
         + " l\xF6schen und neu exportieren.";
}

std::string UntisMissingNameText(const UntisKindWords& w, std::string_view name, std::string_view word)
{
    return "Ung\xFCltiges " + std::string(word.empty() ? std::string_view(w.shortNameWord) : word)
         + (name.empty() ? std::string() : " " + std::string(name)) + ". Das Einlesen endet hier; in UNTIS " + w.dative + " ein K\xFCrzel geben und neu exportieren.";
}

// The outcome is a clause that tells what the import does instead; it becomes a sentence here with
// a capital first letter. A given head replaces the opening that belongs to the kind.
std::string UntisUnknownText(const UntisKindWords& w, std::string_view name, std::string_view outcome, std::string_view head)
{
    std::string sentence(outcome);
    if (!sentence.empty() && sentence[0] >= 'a' && sentence[0] <= 'z')
        sentence[0] = static_cast<char>(sentence[0] - 'a' + 'A');
    return std::string(head.empty() ? std::string_view(w.unknownText) : head) + " " + std::string(name) + ". " + sentence
         + "; den Eintrag in UNTIS anlegen oder im Unterricht berichtigen und neu exportieren.";
}

// The two hours are fixed in the text, so a caller that reports this must set just that value.
std::string UntisBadHoursText(std::string_view value)
{
    return "Ung\xFCltige Stundenzahl" + (value.empty() ? std::string() : " " + std::string(value))
         + "! Wird abge\xE4ndert in 2 WS. Die Stundenzahl in UNTIS oder nach dem Einlesen an der Einheit berichtigen.";
}

// All three numbers must name existing records, as the pointers are used without a test.
// createCsvLessonUnit refuses 0 before it comes here.
std::string UntisNoUnitText(const tdaten2& plan, std::uint16_t teacher, std::uint16_t klasse, std::uint16_t subject)
{
    return "Die Einheit f\xFCr Lehrkraft " + std::string(plan.teacher(teacher)->Kuerzel.view()) + ", Klasse "
         + std::string(plan.schoolClass(klasse)->Kuerzel.view()) + " und Fach " + std::string(plan.subject(subject)->Kuerzel.view())
         + " kann nicht angelegt werden: der Plan fasst h\xF6" "chstens " + std::to_string(kMaxEinheiten)
         + " Einheiten; der Unterricht wird nicht \xFC" "bernommen. In UNTIS Unterrichte zusammenfassen oder nicht benutzte "
           "l\xF6schen und neu exportieren.";
}

std::string UntisNoGradeText(std::string_view klasse)
{
    return "Klasse " + std::string(klasse) + "   Klassenstufe ist 0. Weder die Datei noch das K\xFCrzel nennt sie; die "
           "Klassenstufe in UNTIS oder nach dem Einlesen in den Klassendaten eintragen.";
}

// An index of 0 means no line at all here, so the first line of a file cannot be named this way.
// run() writes "Zeile 1: " into the text itself for that case.
void UntisImport::addLine(int level, std::size_t lineIndex, int lessonNumber, std::string_view text)
{
    addProtocolLine(level, lineIndex == 0 ? std::nullopt : std::optional<std::size_t>(lineIndex), lessonNumber, text);
}

// For CSV files the index 0 is a real line and is shown as Zeile 1.
void UntisImport::addCsvLine(int level, std::size_t lineIndex, int lessonNumber, std::string_view text)
{
    addProtocolLine(level, lineIndex, lessonNumber, text);
}

// Puts level, line, lesson and text together. A warning for index 4 and lesson 12 reads "
// Warnung: Zeile 5 :  Unterricht 12  " followed by the text. Without a protocol nothing is
// written, so callers need not test for one.
void UntisImport::addProtocolLine(int level, std::optional<std::size_t> lineIndex, int lessonNumber, std::string_view text)
{
    if (!m_protocol)
        return;
    std::string line;
    switch (level) {
    case kUntisNote: line = "     Hinweis:"; break;
    case kUntisWarning: line = "   Warnung:"; break;
    case kUntisError: line = "!!! FEHLER !!! "; break;
    case kUntisCheck: line = "PR\xDC" "FEN: "; break;
    default: break;
    }
    if (lineIndex)
        line += " Zeile " + std::to_string(*lineIndex + 1) + " : ";
    // 0 stands for a message that belongs to no lesson.
    if (lessonNumber > 0)
        line += " Unterricht " + std::to_string(lessonNumber);
    line += "  ";
    line += text;
    m_protocol->push_back(std::move(line));
}

// Adds the text as it is, without level or line number; the CSV readers use it for messages that
// bring a line head of their own.
void UntisImport::addText(std::string_view text)
{
    if (m_protocol)
        m_protocol->emplace_back(text);
}

// Fetches the bytes of a file, from fileSource when that is set and otherwise from disk. nullopt
// means failure, with the reason in m_readError; an empty file is a success with an empty string.
std::optional<std::string> UntisImport::loadBytes(const std::filesystem::path& path)
{
    // Cleared first, so that a reason left by an earlier file cannot turn up in the message for
    // this one.
    m_readError.clear();
    if (fileSource) {
        std::string bytes;
        if (!fileSource(path.string(), bytes)) {
            m_readError = "Die Datei kann nicht ge\xF6" "ffnet werden";
            return std::nullopt;
        }
        return bytes;
    }
    // Refused before reading, so that an oversized export costs no memory.
    std::error_code ec;
    // When the size cannot be determined, the read below is still tried and supplies the reason
    // itself.
    if (const auto size = std::filesystem::file_size(path, ec); !ec && size > kMaxUntisFileBytes) {
        m_readError = untisTooLargeText();
        return std::nullopt;
    }
    int errorNumber = 0;
    auto bytes = platform::readWholeFile(path, kMaxUntisFileBytes, &m_readError, &errorNumber);
    // The limit is applied again while reading, for a file that has grown since or whose size was
    // not known. That case gets the same text as the test before.
    if (!bytes && errorNumber == EFBIG)
        m_readError = untisTooLargeText();
    return bytes;
}

namespace {

// The fields of UTF-8 lines in which a character became its nearest letter or '?', as they
// read now, with their line numbers: the names the protocol lists as changed.
std::string adjustedNamesText(std::string_view bytes, const std::vector<std::size_t>& adjusted)
{
    if (adjusted.empty())
        return {};
    // The names are taken from the raw bytes, as the decoded lines no longer show what was
    // replaced. The splitting must count lines as DecodeLines does, because adjusted holds line
    // numbers counted from 1.
    const std::vector<std::string_view> raw =
        platform::splitLines(StripUtf8Bom(bytes), platform::LineEnds::Any, platform::EmptyLastLine::Keep);
    std::string names;
    std::size_t listed = 0, more = 0;
    for (const std::size_t line : adjusted) {
        if (line == 0 || line > raw.size())
            continue;
        for (const std::string& field : SplitUntisFields(raw[line - 1])) {
            bool changed = false;
            // Each field is converted on its own, which shows the one that changed; the other
            // names of the line are not listed.
            std::string now = Utf8LineToCp1252(field, &changed);
            if (!changed)
                continue;
            now.erase(std::remove(now.begin(), now.end(), '"'), now.end());
            // Twenty names are listed and the rest only counted: 23 changed fields end in " und 3
            // weitere".
            if (listed == 20) {
                ++more;
                continue;
            }
            names += (listed++ == 0 ? "" : ", ") + now + " (Zeile " + std::to_string(line) + ")";
        }
    }
    if (more > 0)
        names += " und " + std::to_string(more) + " weitere";
    return "Zeichen, die Windows-1252 nicht kennt, wurden durch den n\xE4" "chsten Buchstaben (sonst \"?\") ersetzt: " + names
         + ". Die Namen nach dem Einlesen in den Stammdaten pr\xFC" "fen.";
}

// A CSV export cut by another character than the comma reads as one field per line.
std::string csvSeparatorProblem(const std::vector<std::string>& lines, std::size_t expected)
{
    // lines.size() means that no line with content has been met yet. A single line with enough
    // fields clears the whole file, so short records among full ones are no reason to refuse it.
    std::size_t first = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].empty())
            continue;
        if (first == lines.size())
            first = i;
        if (SplitUntisFields(lines[i]).size() >= expected)
            return {};
    }
    // A file without any content has no wrong separator; what that means is left to the reader of
    // the file.
    if (first == lines.size())
        return {};
    const std::string& line = lines[first];
    // A file of bare names is a poor export but a readable one; a lesson or time-wish line is
    // never that short.
    const bool otherSeparator = line.find(';') != std::string::npos || line.find('\t') != std::string::npos;
    if (expected <= 2 && !otherSeparator)
        return {};
    // A lesson line "12;4;;5a;Me;Ma;R1" contains no comma and counts as one field, so the text
    // says that it has 1 Feld where at least 7 are expected.
    const std::size_t have = SplitUntisFields(line).size();
    std::string text = "keine Zeile hat die erwarteten Felder: Zeile " + std::to_string(first + 1) + " hat "
                     + std::to_string(have) + (have == 1 ? " Feld" : " Felder") + ", erwartet werden mindestens "
                     + std::to_string(expected) + " durch Kommas getrennte Felder";
    if (line.find(';') != std::string::npos)
        text += "; die Datei ist mit Semikolons getrennt";
    else if (line.find('\t') != std::string::npos)
        text += "; die Datei ist mit Tabulatoren getrennt";
    return text;
}

// The fewest fields a record of each CSV file has: the name and what follows it, and for the
// lessons the class, teacher and subject in fields 5 to 7.
std::size_t csvExpectedFields(int n)
{
    // A time-wish record needs five: kind, name, day, period and value. The base-data files need
    // two, which csvSeparatorProblem treats more mildly.
    switch (n) {
    case 2: return 7;
    case 16: return 5;
    default: return 2;
    }
}

} // namespace

// Loads the main file into m_lines. m_format must be set before, as the notes for GPN files depend
// on it. On failure m_lines is empty and m_readError gives the reason.
bool UntisImport::readFileLines(const std::string& fileName, bool utf8)
{
    m_lines.clear();
    const std::filesystem::path path(fileName);
    const auto bytes = loadBytes(path);
    if (!bytes)
        return false;
    // readCsvFile looks for the CSV files in this folder, so the main file has to be read first.
    m_folder = path.parent_path().string();
    // A byte-order mark says UTF-8 whatever the option says; it is no part of the first record.
    const bool asUtf8 = utf8 || HasUtf8Bom(*bytes);
    std::vector<std::size_t> undecodable, adjusted;
    m_lines = DecodeLines(*bytes, asUtf8 ? TextEncoding::Utf8 : TextEncoding::Windows1252, undecodable, adjusted);
    // The mark overrules an option that was not set. m_utf8 is switched on for the rest of the
    // run, and the protocol tells the user why the file is read differently from the choice made.
    if (asUtf8 && !utf8 && m_format == kUntisFormatGpn) {
        m_utf8 = true;
        addLine(kUntisNote, 0, 0,
                "Die Datei beginnt mit der Kennung f\xFCr UTF-8 (Byte Order Mark) und wird als UTF-8 gelesen.");
    }
    if (m_format == kUntisFormatGpn)
        if (const std::string names = adjustedNamesText(*bytes, adjusted); !names.empty())
            addLine(kUntisNote, 0, 0, names);
    return true;
}

// Replaces m_lines with the records of one CSV file next to the main file. False leaves the reason
// in m_readError, which the readers put into their message. Without a byte-order mark, UTF-8 is
// used only if the option is set, no line looks like ANSI and every line can be decoded.
bool UntisImport::readCsvFile(int n)
{
    // The number is filled up to three digits: 4 gives GPU004.TXT and 16 gives GPU016.TXT.
    const std::string name = (n < 10 ? "GPU00" : "GPU0") + std::to_string(n) + ".TXT";
    // Exports copied from a share or unpacked on Linux often come in lower case.
    const std::filesystem::path path = platform::findFileIgnoringCase(m_folder, name);
    const auto bytes = loadBytes(path);
    if (!bytes)
        return false;
    std::vector<std::size_t> undecodable, adjusted;
    if (HasUtf8Bom(*bytes)) {
        // The mark says UTF-8; it is no part of the first name.
        m_lines = DecodeLines(*bytes, TextEncoding::Utf8, undecodable, adjusted);
    } else {
        // Read as Windows-1252 first, both as the result to fall back on and as the text that
        // IsUntisTextAnsi examines.
        m_lines = DecodeLines(*bytes, TextEncoding::Windows1252);
        // A file that is plainly in the ANSI code page stays as it is even with the UTF-8 option.
        if (m_utf8 && !IsUntisTextAnsi(m_lines)) {
            std::vector<std::size_t> notUtf8;
            std::vector<std::string> decoded = DecodeLines(*bytes, TextEncoding::Utf8, notUtf8, adjusted);
            // Accepted as a whole or not at all: one line that is no valid UTF-8 is enough to keep
            // the Windows-1252 reading for the file.
            if (notUtf8.empty()) {
                m_lines = std::move(decoded);
            } else {
                // Decoded, those lines would be empty and the records in them lost: the file is
                // read as Windows-1252, and the protocol says why.
                adjusted.clear();
                addLine(kUntisWarning, 0, 0,
                        name + " ist nicht in UTF-8 geschrieben (Zeile " + std::to_string(notUtf8.front())
                            + " ist kein g\xFCltiges UTF-8) und wird als Windows-1252 (ANSI) gelesen.");
            }
        }
    }
    if (const std::string names = adjustedNamesText(*bytes, adjusted); !names.empty())
        addLine(kUntisNote, 0, 0, name + ": " + names);
    // Tested last, on the lines as finally decoded. They are cleared on failure, so that no caller
    // takes records that were not cut for data.
    if (const std::string problem = csvSeparatorProblem(m_lines, csvExpectedFields(n)); !problem.empty()) {
        m_readError = problem;
        m_lines.clear();
        return false;
    }
    return true;
}

// Lines of other kinds are ignored, so a web page or a picture read as a GPN file would give an
// empty school; a file holding none of the format's records is refused instead.
bool UntisImport::holdsGpnRecords() const
{
    static const char* const kTags[] = {"00F", "00L", "00K", "00R", "00H", "0U", "AA1", "AA51"};
    // One line that starts with one of the tags is enough. The tag must stand at the very
    // beginning, so the same letters further along in a text do not count.
    return std::any_of(m_lines.begin(), m_lines.end(), [](const std::string& line) {
        return std::any_of(std::begin(kTags), std::end(kTags), [&](const char* tag) { return line.starts_with(tag); });
    });
}

// Gives the index of the first matching line from start on, or -1. A line shorter than the prefix
// does not match, as the piece compared is then shorter too.
int UntisImport::findLine(std::string_view prefix, std::size_t start) const
{
    for (std::size_t i = start; i < m_lines.size(); ++i)
        if (std::string_view(m_lines[i]).substr(0, prefix.size()) == prefix)
            return static_cast<int>(i);
    return -1;
}

// An index past the end gives one empty field, so callers can look at the first field without
// testing the size.
std::vector<std::string> UntisImport::lineFields(std::size_t index) const
{
    if (index >= m_lines.size())
        return {std::string()};
    return UntisLineFields(m_lines[index]);
}

namespace {

// Tries the first two characters of the name with a counter until find reports a free one: "Mathe"
// gives "Ma?1", then "Ma?2". Subjects and teachers get the question mark and stop at 99, classes
// and rooms go without it up to 900. Either way the result has at most 5 characters and fits a key
// uncut. It is empty when all are taken.
template <class Find>
std::string makeReplacement(std::string_view name, bool question, int last, Find find)
{
    const std::string head(name.substr(0, 2));
    for (int i = 1; i <= last; ++i) {
        std::string candidate = head + (question ? "?" : "") + std::to_string(i);
        if (find(candidate) == 0)
            return candidate;
    }
    return {};
}

} // namespace

std::string UntisImport::makeTeacherReplacement(std::string_view name) const
{
    return makeReplacement(name, true, 99, [&](std::string_view s) { return teachers.find(s); });
}

std::string UntisImport::makeSubjectReplacement(std::string_view name) const
{
    return makeReplacement(name, true, 99, [&](std::string_view s) { return subjects.find(s); });
}

std::string UntisImport::makeClassReplacement(std::string_view name) const
{
    return makeReplacement(name, false, 900, [&](std::string_view s) { return classes.find(s); });
}

std::string UntisImport::makeRoomReplacement(std::string_view name) const
{
    return makeReplacement(name, false, 900, [&](std::string_view s) { return rooms.find(s); });
}

std::string UntisImport::createReplacementSubject(std::string_view name)
{
    const std::string s = makeSubjectReplacement(name);
    if (s.empty() || m_plan->FaecherZahl >= kMaxFaecher || !AddSubject(*m_plan, s))
        return {};
    // The empty name from the file makes this subject reachable by its key alone. AddSubject has
    // raised the count, which is thus the number of the new subject.
    subjects.add(s, m_plan->FaecherZahl, "");
    return s;
}

// Makes a class for lessons that name none the import can use. The first one is called "K?1", from
// the two characters of "K?" and the counter. An empty result means that no name was free or the
// class could not be added.
std::string UntisImport::createReplacementClass()
{
    const std::string s = makeClassReplacement("K?");
    if (s.empty() || m_plan->KlassenZahl >= kMaxKlassen || !AddClass(*m_plan, s))
        return {};
    const std::uint16_t n = m_plan->KlassenZahl;
    tkla2& k = *m_plan->schoolClass(n);
    k.Kuerzel = s;
    k.Planname = s;
    k.Langname = "Ersatzklasse";
    k.Jahrgangsstufe = 14;
    std::fill(k.Plan.begin(), k.Plan.end(), std::int16_t{0});
    classes.add(s, n, s);
    return s;
}

std::string UntisImport::createReplacementTeacher()
{
    const std::string s = makeTeacherReplacement("L?");
    if (s.empty() || m_plan->LehrerZahl >= kMaxLehrer || !AddTeacher(*m_plan, s))
        return {};
    const std::uint16_t n = m_plan->LehrerZahl;
    TLehrer& t = *m_plan->teacher(n);
    t.Kuerzel = s;
    t.Planname = s;
    t.Name = "ErsatzLehrer";
    std::fill(t.Plan.begin(), t.Plan.end(), std::int16_t{0});
    teachers.add(s, n, s);
    return s;
}

// All three numbers must agree, and the first entry recorded wins. 0 means that no unit is known
// for them.
std::uint16_t UntisImport::findLessonTriple(std::uint16_t teacher, std::uint16_t klasse, std::uint16_t subject) const
{
    for (const LessonKey& k : m_lessonKeys)
        if (k.teacher == teacher && k.klasse == klasse && k.subject == subject)
            return k.unit;
    return 0;
}

void UntisImport::addLessonTriple(std::uint16_t teacher, std::uint16_t klasse, std::uint16_t subject,
                                  std::uint16_t lessonNumber, std::uint16_t unit)
{
    // The unit comes before the lesson number here, the reverse of the parameters. Both have 16
    // bits, so an exchange would compile and findLessonTriple would return lesson numbers as
    // units.
    m_lessonKeys.push_back({teacher, klasse, subject, unit, lessonNumber});
}

// Not made with the step macro below, as the grid has no CSV part and needs work after the
// reading: both XML formats take it from the XML file.
bool UntisImport::readTimeGrid()
{
    bool ok = false;
    switch (m_format) {
    case kUntisFormatGpn: ok = readGpnTimeGrid(); break;
    case kUntisFormatXml:
    case kUntisFormatXmlCsv: ok = readXmlTimeGrid(); break;
    default: return false;
    }
    // The main grid was made from the default week before the file was read; it takes the
    // file's periods and breaks, or it would keep 8:00-8:45 beside the periods' own times.
    return ok && CreateTimeGrid(*m_plan, 0);
}

// Defines one reading step that picks the reader by format. The CSV reader runs after the XML
// reader has succeeded, because it completes the entities entered there; false from either one
// ends the run.
#define KORVA_UNTIS_STEP(name, gpn, xml, csv)                                                                          \
    bool UntisImport::name()                                                                                           \
    {                                                                                                                  \
        switch (m_format) {                                                                                            \
        case kUntisFormatGpn: return gpn();                                                                            \
        case kUntisFormatXml: return xml();                                                                            \
        case kUntisFormatXmlCsv: return xml() && csv();                                                                \
        default: return false;                                                                                         \
        }                                                                                                              \
    }

KORVA_UNTIS_STEP(readRooms, readGpnRooms, readXmlRooms, readCsvRooms)
KORVA_UNTIS_STEP(readSubjects, readGpnSubjects, readXmlSubjects, readCsvSubjects)
KORVA_UNTIS_STEP(readTeachers, readGpnTeachers, readXmlTeachers, readCsvTeachers)
KORVA_UNTIS_STEP(readClasses, readGpnClasses, readXmlClasses, readCsvClasses)
#undef KORVA_UNTIS_STEP

bool UntisImport::readLessons()
{
    switch (m_format) {
    case kUntisFormatGpn: {
        // readGpnLesson returns the index at which to go on, as a lesson can take more than one
        // line. It must lie beyond i, or the loop would not end.
        std::size_t i = 0;
        while (i < m_lines.size()) {
            if (m_lines[i].starts_with("0U"))
                i = readGpnLesson(i);
            else
                ++i;
        }
        return true;
    }
    case kUntisFormatXml:
        (void)readXmlLessons();
        return true;
    // A failure in the lessons does not end the run: the CSV settings are skipped when the XML
    // lessons failed, and true is returned in each case. What was read remains in the plan.
    case kUntisFormatXmlCsv:
        if (readXmlLessons())
            (void)readCsvLessons();
        return true;
    default: return false;
    }
}

// Gives false for the XML formats too. run() takes false as an error and therefore asks for the
// GPN format before calling.
bool UntisImport::readSupervisions()
{
    return m_format == kUntisFormatGpn && readGpnSupervisionPlaces();
}

// Takes the supervisions from another plan instead of the file. False means that there is no such
// plan or the copy failed; supervisions that had to do without their teacher still count as
// success and are reported with their number.
bool UntisImport::copySupervisions(bool withTeachers)
{
    // The plan being filled cannot be its own source, as run() has emptied it before this step.
    if (!sourcePlan || sourcePlan == m_plan)
        return false;
    int missing = 0;
    if (!CopySupervisionsFromPlan(*sourcePlan, *m_plan, withTeachers, missing))
        return false;
    if (missing > 0)
        addLine(kUntisWarning, 0, 0,
                "F\xFCr " + std::to_string(missing) + " Aufsichten konnten die Lehrkr\xE4" "fte nicht \xFC" "bernommen werden! "
                "Ihre Lehrkraft fehlt in der Datei oder kann die Aufsicht zu der Zeit nicht halten; diese Aufsichten "
                "werden ohne Lehrkraft \xFC" "bernommen. Die Lehrkr\xE4" "fte nach dem Einlesen im Aufsichtsplan eintragen "
                "oder \"ohne Lehrkraft \xFC" "bernehmen\" w\xE4hlen.");
    return true;
}

namespace {

constexpr const char* kCutFileAdvice = " Vermutlich wurde sie beim Kopieren oder Speichern abgeschnitten. "
                                       "Die GPN-Datei in UNTIS neu exportieren und unver\xE4ndert einlesen.";

} // namespace

// Empties the plan and fills it from the file, step by step. False can leave a partly filled plan,
// with the reason in the protocol. messageBox may be null and is set only for errors that concern
// the file as a whole. The object can be used again, as the state of the previous run is reset
// first.
bool UntisImport::run(tdaten2& plan, const std::string& fileName, std::vector<std::string>* protocol, int format,
                      bool utf8, bool classGroups, std::string* messageBox)
{
    m_plan = &plan;
    m_protocol = protocol;
    placeholderUses[0] = placeholderUses[1] = placeholderUses[2] = 0;
    m_utf8 = utf8;
    teachers.clear();
    classes.clear();
    subjects.clear();
    rooms.clear();
    m_lessonKeys.clear();
    m_classGroups.clear();
    m_xml = XmlElement{};
    m_xmlLoaded = false;
    m_fileName = fileName;
    m_incomplete.clear();

    FreePlanData(plan);
    InitPlanData(plan);
    // A first grid from the default week, so that the plan has its main grid before anything is
    // read; readTimeGrid makes it anew from the periods of the file.
    if (!CreateTimeGrid(plan, 0)) {
        addText("Hauptzeitraster kann nicht angelegt werden");
        return false;
    }
    // Set before the file is read, because readFileLines decides by m_format whether to write its
    // notes.
    m_format = format;
    // Placeholders exist before the entities are read, so they take the first numbers; those not
    // used are removed at the end.
    if (format == kUntisFormatXml || format == kUntisFormatXmlCsv)
        createPlaceholders();
    if (!readFileLines(fileName, utf8)) {
        // The box and the protocol say the same, so the window never reports a clean run.
        std::string text = "Fehler beim Lesen der Datei " + fileName;
        if (!m_readError.empty())
            text += ": " + m_readError;
        addLine(kUntisError, 0, 0, text);
        if (messageBox)
            *messageBox = text;
        return false;
    }
    // Writes the error and returns false, so that a step can report and leave in one statement.
    const auto fail = [&](std::string_view text) {
        addLine(kUntisError, 0, 0, text);
        return false;
    };
    const auto failIncomplete = [&](std::string text) {
        text += kCutFileAdvice;
        if (messageBox)
            *messageBox = text;
        return fail(text);
    };
    // Tested before any step runs, since the GPN readers pass over lines they do not know and
    // would report nothing wrong.
    if (format == kUntisFormatGpn && !holdsGpnRecords()) {
        const std::string text =
            "Die Datei " + SettingsTextFromPath(std::filesystem::path(fileName).filename()) +
            " ist keine GPN-Datei von UNTIS: sie enth\xE4lt keinen ihrer Datens\xE4tze (00F, 00L, 00K, 00R, 0U, AA1). "
            "Erwartet wird die GPN-Datei von UNTIS; w\xE4hlen Sie diese Datei oder das passende Dateiformat.";
        if (messageBox)
            *messageBox = text;
        return fail(text);
    }
    if (format == kUntisFormatGpn) {
        // A file cut off while copying or saving ends inside a quoted name: it would give a
        // school with half a name and without its lessons that looks whole, so nothing is built
        // on it. A quote left open earlier harms only its own line, which is read as it stands.
        const std::string name = SettingsTextFromPath(std::filesystem::path(fileName).filename());
        // last becomes the number of lines up to the final one with content. Blank lines and the
        // old DOS end mark 0x1A at the end are left out, or they would hide that the line before
        // them was cut off.
        std::size_t last = m_lines.size();
        while (last > 0 && m_lines[last - 1].find_first_not_of(" \t\r\x1A") == std::string::npos)
            --last;
        for (std::size_t i = 0; i < last; ++i) {
            // An odd number of quotation marks means that one was not closed. In the last line
            // with content this stops the import, in an earlier one it gives a warning.
            if (std::count(m_lines[i].begin(), m_lines[i].end(), '"') % 2 == 0)
                continue;
            if (i + 1 == last)
                return failIncomplete("Die Datei " + name + " ist unvollst\xE4ndig: in Zeile " + std::to_string(i + 1)
                                      + ", ihrer letzten, wird ein Anf\xFChrungszeichen nicht geschlossen.");
            // The protocol names a line from the second on; the first is named in the text.
            addLine(kUntisWarning, i, 0,
                    std::string(i == 0 ? "Zeile 1: " : "") + "In der Zeile wird ein Anf\xFChrungszeichen nicht "
                    "geschlossen; sie wird gelesen, wie sie steht. Die Zeile in UNTIS pr\xFC" "fen.");
        }
    }
    // From here the order matters: rooms and subjects come before the teachers, these before the
    // classes and all of them before the lessons, because a later record refers to earlier ones by
    // number. A class, for instance, stores its room and its teacher.
    if (!readTimeGrid())
        return fail("Fehler beim Einlesen des Zeitrasters");
    if (!readRooms())
        return fail("Fehler beim Einlesen der R\xE4ume");
    if (!readSubjects())
        return fail("Fehler beim Einlesen der F\xE4" "cher");
    // Stands between the subjects and the lessons: a new unit copies the room group of its
    // subject, which must be settled by then.
    readSubjectRoomGroups();
    if (!readTeachers())
        return fail("Fehler beim Einlesen der Lehrkr\xE4" "fte");
    if (!readClasses())
        return fail("Fehler beim Einlesen der Klassen");
    if (!readLessons())
        return fail("Fehler beim Einlesen der Unterrichte");
    // Only formats with the bit 4 have time wishes. They come after the lessons, so blocking a
    // slot can take account of what is already entered there.
    if ((format & 4) != 0 && !readTimeWishes())
        return fail("Fehler beim Einlesen der Unterrichte");
    // Choice 0 reads the supervisions from the file, 1 copies them from the source plan without
    // teachers and 2 with them. A failure in reading ends the run, while the result of the copy is
    // ignored.
    if (format == kUntisFormatGpn && supervisionChoice == 0 && !readSupervisions())
        return fail("Fehler beim Einlesen der Aufsichten");
    if (format == kUntisFormatGpn && (supervisionChoice == 1 || supervisionChoice == 2))
        (void)copySupervisions(supervisionChoice == 2);
    if (classGroups && format == kUntisFormatGpn) {
        readClassGroups();
        // The groups are numbered from 1, so the loop includes the size itself.
        for (std::size_t g = 1; g <= m_classGroups.size(); ++g)
            convertClassGroup(g);
    }
    // The lessons stand at the end of the file: without any, the file was cut before them. The
    // base data read stay to be looked at; the window offers nothing for adoption.
    if (format == kUntisFormatGpn && findLine("0U", 0) < 0)
        m_incomplete = "Die Datei " + SettingsTextFromPath(std::filesystem::path(fileName).filename())
                       + " ist unvollst\xE4ndig: sie enth\xE4lt keinen Unterricht (0U)." + kCutFileAdvice;
    // Released only now, as the search for lesson records just above still needs the lines.
    m_lines.clear();
    // After the lessons, because only then is it known which placeholders they use.
    if (format == kUntisFormatXml || format == kUntisFormatXmlCsv)
        removeUnusedPlaceholders();
    // Comes last, when no step adds or removes units any more, so the counts fit the finished
    // plan.
    RecountPlacedHours(plan);
    return true;
}

} // namespace korva::exchange
