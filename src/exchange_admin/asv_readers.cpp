// The single-table exports of ASV, in their text and XML forms.
#include "exchange_admin/asv_data.h"

#include "exchange_admin/exchange_encoding.h"
#include "exchange_admin/foreign_file_kind.h"
#include "exchange_admin/xml_tree.h"
#include "plandata/csv_line.h"
#include "plandata/program_settings.h"
#include "platform/files.h"

#include <algorithm>
#include <cctype>

namespace korva::exchange {

namespace {

// Exports of a whole school stay far below this; a larger file is no export.
constexpr std::uintmax_t kMaxExportBytes = 64u * 1024u * 1024u;

enum class Form { Text, Xml, Unknown };

// The extension alone decides, without regard to case: "plan.TXT" gives Text, "plan.csv" or a path
// without a dot gives Unknown. What the file really holds is looked at later, in readLines and
// LoadXml.
Form formOf(const std::string& path)
{
    const auto dot = path.find_last_of('.');
    if (dot == std::string::npos)
        return Form::Unknown;
    std::string ext = path.substr(dot);
    // std::tolower is defined for unsigned char values and EOF. A plain char above 0x7F can be
    // negative, hence the parameter type.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext == ".txt")
        return Form::Text;
    if (ext == ".xml")
        return Form::Xml;
    return Form::Unknown;
}

// One split line of a text export. Fields are counted from 1, as in the column numbers used by the
// readers below, and `count` is what the splitter reports for the line.
struct Fields {
    CsvFieldList f;
    int count = 0;
    explicit Fields(const std::string& line) { SplitQuotedCsvLine(line, f, count); }
    const std::string& operator[](int n) const
    {
        // operator[] returns a reference, so the empty string has to outlive the call. Because a
        // column number out of range yields it, the readers can ask for column 20 without checking
        // the number first.
        static const std::string empty;
        return n >= 1 && n <= kMaxCsvFields ? f[static_cast<std::size_t>(n)] : empty;
    }
};

// Unlike CheckedNumber this neither checks a range nor adds a message.
std::int32_t numberOr(const std::string& text, std::int32_t def) { return ParseWholeNumber(text, def); }

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Teacher rows give the sex as a letter in either case, pupil rows as a digit (see pupilSex). Both
// map to 1 or 2, with "w" as 1 and "m" as 2 here, and anything else, an empty field included, to
// 0.
std::uint8_t teacherSex(const std::string& text)
{
    const std::string l = lower(text);
    return l == "m" ? 2 : l == "w" ? 1 : 0;
}

std::uint8_t pupilSex(const std::string& text) { return text == "1" ? 1 : text == "2" ? 2 : 0; }

// Joins the parts with single spaces and leaves out an empty title or prefix: "Dr.", "von", "Berg"
// become "Dr. von Berg". The result is cut to 40 bytes after each step, so a long title takes room
// from the family name.
std::string teacherName(const std::string& title, const std::string& prefix, const std::string& family)
{
    std::string name;
    if (!title.empty())
        name = (title + " ").substr(0, 40);
    if (!prefix.empty())
        name = (name + prefix + " ").substr(0, 40);
    return (name + family).substr(0, 40);
}

// Calls f for the direct children of root whose element name is in the list; deeper elements are
// not visited and the names must match in case. Several names let one reader take its columns from
// rows of another table, as the subject and teacher readers do with "klas".
template <class F>
void forRows(const XmlElement& root, std::initializer_list<std::string_view> names, F f)
{
    for (const auto& row : root.children)
        if (std::find(names.begin(), names.end(), row.name) != names.end())
            f(row);
}

} // namespace

std::string tasvdaten::LinePlace() const
{
    std::string place = m_file;
    if (m_line != 0)
        place += (place.empty() ? "" : ", ") + std::string("Zeile ") + std::to_string(m_line);
    return place.empty() ? place : place + ": ";
}

// Both limits belong to the range. With 0 to 99 and the default 2, "120" adds a message and
// returns 2. When ParseWholeNumber itself falls back to def, that value passes the test without a
// message as long as def lies in the range.
std::int32_t tasvdaten::CheckedNumber(const std::string& text, std::int32_t def, std::int32_t low, std::int32_t high,
                                      const char* what)
{
    const std::int32_t value = ParseWholeNumber(text, def);
    if (value >= low && value <= high)
        return value;
    Meldungen.push_back(LinePlace() + what + " \"" + text + "\" liegt nicht zwischen " + std::to_string(low) + " und " +
                        std::to_string(high) + "; stattdessen gilt " + std::to_string(def) + ". Den Wert in der ASV "
                        "berichtigen und neu exportieren.");
    return def;
}

// Returns true when the identifier must not be used; the reason is then already in Meldungen, so
// the caller has just to skip the entry. An empty text from ControlCharacterProblem means there is
// nothing to object to.
bool tasvdaten::RefusedIdentifier(std::string_view identifier, const char* what)
{
    const std::string problem = ControlCharacterProblem(identifier, what);
    if (problem.empty())
        return false;
    // The literal is split after \xFC because the following "b" is a hexadecimal digit and would
    // be read as part of the escape. The same holds for the other split literals in these
    // messages.
    Meldungen.push_back(LinePlace() + problem + " und wird nicht \xFC" "bernommen. Den Namen in der ASV berichtigen und "
                        "neu exportieren.");
    return true;
}

// Hands `full` back to the caller and, on the way, reports a full table. The message names the
// first entry that found no room; later ones for the same table add nothing, since it already says
// that all further entries are missing.
bool tasvdaten::TableFull(bool full, const char* entry, std::string_view name, std::size_t max, const char* plural)
{
    if (!full)
        return false;
    // The mark is both a part of the message and the key by which an earlier one is found. It
    // holds the limit and the plural, so two tables with different plurals are reported
    // separately. Were it missing from the message text, a large export would add one message per
    // surplus row.
    const std::string mark = "es gibt h\xF6" "chstens " + std::to_string(max) + " " + plural + ";";
    if (std::none_of(Meldungen.begin(), Meldungen.end(), [&](const std::string& m) { return m.find(mark) != std::string::npos; }))
        Meldungen.push_back(LinePlace() + "Kein Platz f\xFCr " + entry + " " + std::string(name) + ": " + mark
                            + " dieser Eintrag und alle weiteren " + plural + " werden nicht \xFC" "bernommen, und was auf "
                              "sie verweist, fehlt. Den Export in der ASV auf die Schule des Stundenplans beschr\xE4nken.");
    return true;
}

namespace {

// Messages show the file name without its directory.
std::string shownFileName(const std::string& path) { return SettingsTextFromPath(std::filesystem::path(path).filename()); }

// A file that is plainly something else (a web page, a picture) is named as such: read as an
// export it would give no rows and the conversion an empty school.
std::string foreignKindText(const std::string& path, const std::string& kind)
{
    return "Die Datei " + shownFileName(path) + " ist keine Exportdatei der ASV, sondern " + kind +
           ". Sie wird nicht eingelesen; w\xE4hlen Sie die Exportdatei der ASV.";
}

} // namespace

// Fills root from the file. On false a message has been added and the caller must not read rows
// from root. The loader is supplied from outside through GetXmlLoader; while none is set, XML
// exports are refused with a message of their own.
bool tasvdaten::LoadXml(const std::string& path, XmlElement& root)
{
    std::string error;
    const XmlLoader& loader = GetXmlLoader();
    if (!loader) {
        Meldungen.push_back("Die XML-Datei " + path + " kann in diesem Programm nicht gelesen werden.");
        return false;
    }
    if (!loader(path, root, error)) {
        // The loader words its own failure, and its text goes to the user unchanged.
        Meldungen.push_back(error);
        return false;
    }
    // A web page written as XHTML parses well and would read as an export without rows.
    if (lower(root.name) == "html") {
        Meldungen.push_back(foreignKindText(path, kHtmlPageKind));
        // The parsed page is thrown away so that the caller is left with an empty tree and not
        // with the elements of a web page.
        root = XmlElement{};
        return false;
    }
    return true;
}

namespace {

// A file cut while it was copied ends in the middle of its last row: without a line end, with a
// quote left open or fewer fields than the row before. That row is named and left out.
void dropCutLastLine(const std::string& path, const std::string& data, std::vector<std::string>& lines,
                     std::vector<std::string>& messages)
{
    // A line end after the last row shows that the row is complete, however few fields it has. An
    // empty last line, which is also how an undecodable one reads, has no fields to compare.
    if (data.empty() || data.back() == '\n' || lines.empty() || lines.back().empty())
        return;
    // A reference into `lines`: it must not be used after the pop_back at the end.
    const std::string& last = lines.back();
    const int have = Fields(last).count;
    int before = 0;
    // The decrement in the condition makes the search start at the line before the last and go
    // backwards to the nearest line that is not empty: with 5 lines it looks at indices 3, 2, 1,
    // 0. If there is none, `before` stays 0 and an open quote alone can condemn the last line.
    for (std::size_t i = lines.size() - 1; i-- > 0 && before == 0;)
        if (!lines[i].empty())
            before = Fields(lines[i]).count;
    // A quote doubled inside a field adds two to the count, so an odd number means that one was
    // opened and not closed.
    const bool openQuote = std::count(last.begin(), last.end(), '"') % 2 != 0;
    // With 20 fields in the row before, a last row of 20 or more is kept and one of 13 is dropped.
    // Export files may lack the final line end, so its absence alone is no reason to drop the row.
    if (!openQuote && have >= before)
        return;
    // The line number is the size of `lines`, so the message has to be built before the row is
    // removed.
    messages.push_back("Die Datei " + shownFileName(path) + ", Zeile " + std::to_string(lines.size())
                       + ": die Zeile endet ohne Zeilenende mitten in ihren Feldern ("
                       + (openQuote ? std::string("ein Anf\xFChrungszeichen wird nicht geschlossen")
                                    : std::to_string(have) + " statt " + std::to_string(before) + " Felder")
                       + "); die Datei ist vermutlich abgeschnitten. Die Zeile wird nicht \xFC" "bernommen; exportieren "
                         "Sie die Datei aus der ASV erneut.");
    lines.pop_back();
}

// Reads a text export: the lines decoded from UTF-8 (a byte-order mark is skipped). Lines that
// are no UTF-8 read as empty and are named, since they are lost rows.
bool readLines(const std::string& path, std::vector<std::string>& lines, std::vector<std::string>& messages)
{
    // False means that the file was refused and a message added. True with no usable rows is
    // possible too: a file of nothing but empty lines counts as an empty export.
    std::string error;
    auto data = platform::readWholeFile(path, kMaxExportBytes, &error);
    if (!data) {
        messages.push_back("Die Datei " + SettingsTextFromPath(path) + " kann nicht gelesen werden: " + error);
        return false;
    }
    // This looks at the raw bytes before any decoding, since a picture or a web page would
    // otherwise be reported as a badly encoded or badly separated export.
    if (const std::string kind = ForeignFileKind(*data); !kind.empty()) {
        messages.push_back(foreignKindText(path, kind));
        return false;
    }
    // Lines that cannot be decoded keep their place as empty entries, so the line numbers in later
    // messages still match the file. The message does not stop the reading.
    std::vector<std::size_t> undecodable;
    lines = DecodeLines(*data, TextEncoding::Utf8, undecodable);
    if (!undecodable.empty())
        messages.push_back(UndecodableLinesMessage(shownFileName(path), undecodable, TextEncoding::Utf8) +
                           " Die Exporte der ASV sind UTF-8: speichern Sie die Datei in UTF-8 oder exportieren Sie sie "
                           "erneut.");
    // A file cut by semicolons or tabs reads as one field per line: every row would be dropped
    // and the conversion would still report success, so such a file is refused.
    constexpr int kExpectedFields = 3;
    // lines.size() serves as the mark for "no line with content seen yet"; it is no valid index,
    // so it cannot be confused with a real first line.
    std::size_t first = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].empty())
            continue;
        if (first == lines.size())
            first = i;
        // One line with three fields is enough to accept the whole file. The cut-off check comes
        // after this decision, so that a wrongly separated file is reported as such and not as
        // truncated. It needs the raw data as well, because `lines` no longer shows whether the
        // last line had a line end.
        if (Fields(lines[i]).count >= kExpectedFields) {
            dropCutLastLine(path, *data, lines, messages);
            return true;
        }
    }
    if (first == lines.size())
        return true;
    const int have = Fields(lines[first]).count;
    std::string text = "Die Datei " + shownFileName(path) + " hat keine Zeile mit den erwarteten Feldern: Zeile "
                     + std::to_string(first + 1) + " hat " + std::to_string(have) + (have == 1 ? " Feld" : " Felder")
                     + ", erwartet werden mindestens " + std::to_string(kExpectedFields) + " durch Kommas getrennte Felder";
    // The separator is guessed from the first line with content alone, and just for the wording;
    // the file is refused either way.
    if (lines[first].find(';') != std::string::npos)
        text += "; die Datei ist mit Semikolons getrennt";
    else if (lines[first].find('\t') != std::string::npos)
        text += "; die Datei ist mit Tabulatoren getrennt";
    messages.push_back(text + ". Sie wird nicht eingelesen; exportieren Sie sie aus der ASV erneut, mit Kommas getrennt.");
    lines.clear();
    return false;
}

// Only the text and XML exports of the ASV are read; any other file is named as such, not as
// one that cannot be found.
std::string otherKindText(const std::string& path)
{
    return "Die Datei " + shownFileName(path) + " ist keine Exportdatei der ASV: erwartet wird ein Text-Export (.txt) "
           "oder ein XML-Export (.xml). W\xE4hlen Sie die Exportdatei der ASV.";
}

// Messages name the file being read while it is read.
class ReadingFile {
public:
    // Keeps references to m_file and m_line of the reader object, which LinePlace uses. While the
    // guard lives, messages carry the file name, and the line number as soon as a reader sets it.
    ReadingFile(std::string& file, std::size_t& line, const std::string& path) : m_file(file), m_lineOfFile(line)
    {
        m_file = shownFileName(path);
        m_lineOfFile = 0;
    }
    // Runs on each way out of a reader, early returns included, so that messages added later do
    // not name a file that is no longer being read.
    ~ReadingFile()
    {
        m_file.clear();
        m_lineOfFile = 0;
    }
    // A copy would clear the file name in its destructor while the original is still in use.
    ReadingFile(const ReadingFile&) = delete;
    ReadingFile& operator=(const ReadingFile&) = delete;

private:
    std::string& m_file;
    std::size_t& m_lineOfFile;
};

} // namespace

// Forms the whole body of a Read method that has a parameter named `path`. TEXT and XML are pasted
// into the branch where `lines` or `root` exists, which is why this is a macro and not a function.
// The last `return false` has no semicolon; the line using the macro supplies it. A true result
// means the file could be read, not that any of its rows was taken.
#define KORVA_ASV_DISPATCH(TEXT, XML)                                                                 \
    const ReadingFile reading(m_file, m_line, path);                                                  \
    switch (formOf(path)) {                                                                           \
    case Form::Text: {                                                                                \
        std::vector<std::string> lines;                                                               \
        if (!readLines(path, lines, Meldungen))                                                       \
            return false;                                                                             \
        TEXT;                                                                                         \
        return true;                                                                                  \
    }                                                                                                 \
    case Form::Xml: {                                                                                 \
        XmlElement root;                                                                              \
        if (!LoadXml(path, root))                                                                     \
            return false;                                                                             \
        XML;                                                                                          \
        return true;                                                                                  \
    }                                                                                                 \
    case Form::Unknown:                                                                               \
        Meldungen.push_back(otherKindText(path));                                                     \
        break;                                                                                        \
    }                                                                                                 \
    return false

bool tasvdaten::ReadSubjects(const std::string& path, bool add)
{
    KORVA_ASV_DISPATCH(ReadSubjectsText(lines, add), ReadSubjectsXml(root, add));
}
bool tasvdaten::ReadClasses(const std::string& path, bool add)
{
    KORVA_ASV_DISPATCH(ReadClassesText(lines, add), ReadClassesXml(root, add));
}
bool tasvdaten::ReadTeachers(const std::string& path, bool add)
{
    KORVA_ASV_DISPATCH(ReadTeachersText(lines, add), ReadTeachersXml(root, add));
}
// Pupils are appended to Schueler without emptying it first. ReadPupilCourses looks its pupils up
// there, so this file has to be read before that one.
bool tasvdaten::ReadPupils(const std::string& path)
{
    KORVA_ASV_DISPATCH(ReadPupilsText(lines), ReadPupilsXml(root));
}
bool tasvdaten::ReadPupilCourses(const std::string& path)
{
    // The participants of all elements are emptied before the file is opened, so a refused file
    // leaves the sets empty and repeated reading does not mix two exports. Elements count from 1.
    // The plan must have been read already, since the rows are attached to its elements.
    for (std::size_t i = 1; i <= Elemente.count; ++i)
        ClearSet(Elemente[i].Teilnehmer);
    KORVA_ASV_DISPATCH(ReadPupilCoursesText(lines), ReadPupilCoursesXml(root));
}
// Rails are appended to those already in Schienen. They have to be there before
// ReadCourseRailLinks, which finds them by the key built here.
bool tasvdaten::ReadCourseRails(const std::string& path)
{
    KORVA_ASV_DISPATCH(ReadCourseRailsText(lines), ReadCourseRailsXml(root));
}
bool tasvdaten::ReadCourseRailLinks(const std::string& path)
{
    // As with the participants, the links are emptied before the file is opened. Rows are then
    // matched against Schienen and Elemente, so rails and plan must both be loaded.
    for (std::size_t i = 1; i <= Schienen.count; ++i)
        ClearSet(Schienen[i].Elemente);
    KORVA_ASV_DISPATCH(ReadCourseRailLinksText(lines), ReadCourseRailLinksXml(root));
}

bool tasvdaten::ReadPlan(const std::string& path)
{
    // The old plan is gone from here on, even if the file then turns out to be unreadable. The
    // dispatch macro does not fit this method because a successful read is followed by two more
    // passes.
    Elemente.count = 0;
    bool read = false;
    const ReadingFile reading(m_file, m_line, path);
    switch (formOf(path)) {
    case Form::Text: {
        std::vector<std::string> lines;
        if (readLines(path, lines, Meldungen)) {
            ReadPlanLines(lines);
            read = true;
        }
        break;
    }
    case Form::Xml: {
        XmlElement root;
        if (LoadXml(path, root)) {
            ReadPlanXml(root);
            read = true;
        }
        break;
    }
    case Form::Unknown:
        Meldungen.push_back(otherKindText(path));
        break;
    }
    if (!read)
        return false;
    // The passes work on the complete element table and so wait until the last row is in. The
    // second does not run if the first fails, and a failure of either makes the whole read fail.
    return SplitPlaceholderTeachers() && SplitTwinElements();
}

#undef KORVA_ASV_DISPATCH

// ---- text forms ----

void tasvdaten::ReadSubjectsText(const std::vector<std::string>& lines, bool add)
{
    m_line = 0;
    for (const auto& line : lines) {
        // Counted before any row is skipped, so that m_line stays the line number in the file.
        ++m_line;
        const Fields c(line);
        // The header is known by its first column, wherever it stands in the file.
        if (c[1] == "Kennung")
            continue;
        // A result of 0 means that there is no entry to fill, and the row is passed over. `add`
        // decides whether an unknown subject may be created or just known ones are completed.
        const std::int32_t s = FindOrAddSubject(c[4], c[5], c[4], add);
        if (s == 0)
            continue;
        tufach& f = Faecher[s];
        // One subject can come in several rows, for instance one per school. School numbers and
        // school types are therefore added to the lists already there, while the remaining fields
        // take the values of the last row.
        f.Schulnummern = AddToListField(f.Schulnummern.view(), c[2]);
        f.Schularten = AddToListField(f.Schularten.view(), c[3]);
        f.Bezeichnung = c[4];
        f.Fachgruppe = c[5];
        // Column 9 stands in when the name in column 6 is empty; the XML reader does the same with
        // Fachname and KMName.
        f.Name = c[6].empty() ? c[9] : c[6];
    }
}

void tasvdaten::ReadClassesText(const std::vector<std::string>& lines, bool add)
{
    m_line = 0;
    for (const auto& line : lines) {
        ++m_line;
        const Fields c(line);
        if (c[1] == "Kennung")
            continue;
        const std::int32_t k = FindOrAddClass(c[4], c[5], c[3], c[2], add);
        if (k == 0)
            continue;
        tuklasse& kl = Klassen[k];
        const std::int32_t grade = CheckedNumber(c[6], 0, 0, 254, "Jahrgang");
        kl.Jahrgang = static_cast<std::uint16_t>(grade);
        kl.Klassenleitung = c[8];
        kl.Stellvertretung = c[9];
        // This column corresponds to Abiturjahr in the XML form: its being filled is what counts,
        // not its value. An empty one leaves Klassenart as it was.
        if (!c[10].empty())
            kl.Klassenart = 85;
        // addPlanRow can put lessons into classes named after this one with "W" or "P" added. Such
        // classes get the grade here if they have none: for "Q11" with grade 11 these are "Q11W"
        // and "Q11P". The last argument false means they are looked up and not created.
        if (grade > 10) {
            for (const char* suffix : {"W", "P"}) {
                const std::int32_t s = FindOrAddClass(c[4] + suffix, "", c[3], c[2], false);
                if (s != 0 && Klassen[s].Jahrgang == 0)
                    Klassen[s].Jahrgang = static_cast<std::uint16_t>(grade);
            }
        }
    }
}

void tasvdaten::ReadTeachersText(const std::vector<std::string>& lines, bool add)
{
    m_line = 0;
    for (const auto& line : lines) {
        ++m_line;
        const Fields c(line);
        if (c[1] == "Kennung")
            continue;
        const std::int32_t t = FindOrAddTeacher(c[4], add);
        if (t == 0)
            continue;
        tulehrer& l = Lehrer[t];
        l.Schulnummern = AddToListField(l.Schulnummern.view(), c[2]);
        l.Schularten = AddToListField(l.Schularten.view(), c[3]);
        // Title, prefix and family name stand in columns 8, 9 and 5.
        l.Name = teacherName(c[8], c[9], c[5]);
        l.Rufname = c[6];
        l.Geschlecht = teacherSex(c[10]);
        l.Sollwochenstunden = CheckedNumber(c[11], 0, 0, 99, "Sollwochenstunden");
    }
}

void tasvdaten::ReadPupilsText(const std::vector<std::string>& lines)
{
    m_line = 0;
    for (const auto& line : lines) {
        ++m_line;
        const Fields c(line);
        // A pupil without the identifier in column 8 is left out, because ReadPupilCourses finds
        // pupils by it.
        if (c[1] == "Kuerzel" || c[8].empty())
            continue;
        tuschueler p;
        p.ID = c[8];
        p.Vornamen = c[2];
        p.Familienname = c[3];
        p.Klasse = c[4];
        p.Gruppe = c[5];
        p.Geschlecht = pupilSex(c[6]);
        // A 0 from append ends the reading, so the pupils taken are the first ones of the file.
        if (Schueler.append(std::move(p)) == 0)
            break;
    }
}

void tasvdaten::ReadPupilCoursesText(const std::vector<std::string>& lines)
{
    m_line = 0;
    for (const auto& line : lines) {
        ++m_line;
        const Fields c(line);
        if (c[1].empty() || c[13].empty())
            continue;
        const std::int32_t p = FindPupilById(c[1]);
        std::int32_t e = FindElementByCourse(c[13]);
        if (p != 0) {
            // The pupil's own class narrows the search: if two classes have a course of the same
            // name, the pupil lands in the one of his class. The class is looked up and not
            // created.
            const std::int32_t k = FindOrAddClass(Schueler[p].Klasse.view(), Schueler[p].Gruppe.view(), "-", "", false);
            e = FindElementByClassAndCourse(k, c[13]);
        }
        // The set holds the pupil's number in Schueler, not the identifier from the export, so the
        // order of Schueler must not change afterwards.
        if (p != 0 && e != 0)
            IncludeSetMember(static_cast<std::size_t>(p), Elemente[e].Teilnehmer);
    }
}

void tasvdaten::ReadCourseRailsText(const std::vector<std::string>& lines)
{
    m_line = 0;
    for (const auto& line : lines) {
        ++m_line;
        const Fields c(line);
        if (c[1] == "Kennung" || c[4].empty())
            continue;
        // Hours outside 0 to 99 are reported and become 0, and a rail without hours is then
        // skipped: "120" leaves a message and no rail.
        const std::int32_t hours = CheckedNumber(c[6], 0, 0, 99, "Stunden");
        if (hours < 1 || Schienen.full())
            continue;
        tuschiene r;
        // The key must be built exactly as in the two link readers, or no link finds its rail. The
        // bar keeps the parts apart: without it "1" with "23" and "12" with "3" would give the
        // same key.
        r.Schluessel = c[4] + "|" + c[7];
        r.Bezeichnung = c[5];
        r.Stunden = hours;
        Schienen.append(std::move(r));
    }
}

void tasvdaten::ReadCourseRailLinksText(const std::vector<std::string>& lines)
{
    m_line = 0;
    for (const auto& line : lines) {
        ++m_line;
        const Fields c(line);
        if (c[1] == "Kennung" || c[4].empty())
            continue;
        // The second part of the key stands in column 11 here, and in column 7 of the rail file.
        const std::int32_t r = FindCourseRail(c[4] + "|" + c[11]);
        const std::int32_t k = FindOrAddClass(c[5], "", c[3], "", false);
        // The text form names the class, so the element is found by class and course together. A
        // row whose rail or element is unknown is passed over without a message.
        const std::int32_t e = FindElementByClassAndCourse(k, c[10]);
        if (r != 0 && e != 0)
            IncludeSetMember(static_cast<std::size_t>(e), Schienen[r].Elemente);
    }
}

void tasvdaten::ReadPlanLines(const std::vector<std::string>& lines)
{
    // The first line is the header, whatever it holds.
    for (std::size_t i = 1; i < lines.size(); ++i) {
        m_line = i + 1;
        ParsePlanLine(lines[i]);
    }
}

namespace {

// One row of the lesson distribution, whichever form it came in.
struct PlanRow {
    // Both plan readers fill this and hand it to addPlanRow, so that the rules for a lesson exist
    // once. The class named in the row is a separate argument there, as it may be replaced by a
    // collective one.
    std::string Schulnummer, Schulart, Klasse, Klassengruppe, Fach, Fachgruppe, Lehrkraft;
    std::string Unterrichtsart, Koppel, Kursbezeichner, Wissenschaftlich, Bereich;
    // The hours as written in the file. The total of hours without a teacher is taken from this
    // text with 0 as the default, whereas Stunden uses 2.
    std::string StundenText;
    std::int32_t Stunden = 2;
    std::int32_t Schuelerzahl = 0;
    std::int32_t Parallelkurs = 0;
};

} // namespace

namespace {
// Turns one row into an element, creating the teacher, class, subject and coupling it names if
// needed. The references are numbers in the tables of d, and a row that lacks a required one is
// not added.
void addPlanRow(tasvdaten& d, PlanRow row, const std::string& klasse)
{
    // An empty class is also how the callers drop a kind of lesson whose option is off. The last
    // element is taken at a count of kAsvMaxElemente - 2, so at most kAsvMaxElemente - 1 come in
    // this way.
    if (klasse.empty() || row.Fach.empty() || d.Elemente.count >= kAsvMaxElemente - 1)
        return;
    std::string teacher = row.Lehrkraft;
    if (teacher.empty()) {
        // Lessons without a teacher get a common placeholder teacher, since an element needs one.
        // ReadPlan runs SplitPlaceholderTeachers once all rows are in.
        teacher = "??1";
        ++d.OhneLehrkraftZahl;
        d.OhneLehrkraftStunden = static_cast<std::uint16_t>(d.OhneLehrkraftStunden + ParseWholeNumber(row.StundenText, 0));
    }
    tuelement e;
    e.Lehrer = d.FindOrAddTeacher(teacher, true);
    // Looks up the class under its plain name, without creating it, before a suffix is added. It
    // is the source for the copied fields below.
    const std::int32_t named = d.FindOrAddClass(klasse, row.Klassengruppe, row.Schulart, row.Schulnummer, false);
    std::string name = klasse;
    const std::string area = row.Bereich.substr(0, 2);
    // With this option, seminar lessons go to a class of their own: a row of "Q11" whose area
    // begins with "WS" goes to "Q11W", one with "PS" to "Q11P".
    if (d.OptSeminarklassen) {
        if (area == "WS")
            name += "W";
        else if (area == "PS")
            name += "P";
    }
    e.Klasse = d.FindOrAddClass(name, row.Klassengruppe, row.Schulart, row.Schulnummer, true);
    // The numbers differ when a suffix led to another class. It takes grade and leaders from the
    // plain class, provided that one is known; otherwise ReadClassesText can still supply the
    // grade.
    if (named != 0 && e.Klasse != 0 && named != e.Klasse) {
        d.Klassen[e.Klasse].Jahrgang = d.Klassen[named].Jahrgang;
        d.Klassen[e.Klasse].Klassenleitung = d.Klassen[named].Klassenleitung;
        d.Klassen[e.Klasse].Stellvertretung = d.Klassen[named].Stellvertretung;
    }
    e.Fach = d.FindOrAddSubject(row.Fach, row.Fachgruppe, row.Fach, true);
    e.Koppel = d.FindOrAddCoupling(row.Koppel, true);
    // Class, subject and teacher must have been found, with 0 as the sign of failure. For the
    // coupling the sign is -1, so 0 is accepted here.
    if (e.Klasse == 0 || e.Fach == 0 || e.Lehrer == 0 || e.Koppel == -1)
        return;
    e.Stunden = row.Stunden;
    e.Schuelerzahl = row.Schuelerzahl;
    tuklasse& k = d.Klassen[e.Klasse];
    // The class size is the largest number of pupils in any of its rows: rows with 12, 28 and 24
    // give 28. Small groups therefore do not shrink the class.
    if (row.Schuelerzahl > k.Schuelerzahl)
        k.Schuelerzahl = static_cast<std::uint16_t>(std::min<std::int32_t>(row.Schuelerzahl, 65535));
    e.Kurs = row.Kursbezeichner;
    e.Wissenschaftlich = row.Wissenschaftlich;
    e.Bereich = area;
    e.Art = row.Unterrichtsart.substr(0, 1);
    e.Parallelkurs = row.Parallelkurs;
    d.Elemente.append(std::move(e));
}
} // namespace

void tasvdaten::ParsePlanLine(const std::string& line)
{
    const Fields c(line);
    PlanRow row;
    row.Schulnummer = c[2];
    row.Schulart = c[3];
    row.Klassengruppe = c[5];
    row.Fach = c[6];
    row.Fachgruppe = c[7];
    row.Lehrkraft = c[8];
    row.StundenText = c[9];
    // A value outside 0 to 99 counts as 2 hours and is reported.
    row.Stunden = CheckedNumber(c[9], 2, 0, 99, "Stunden");
    row.Unterrichtsart = c[11];
    row.Koppel = c[12];
    row.Kursbezeichner = c[13];
    row.Wissenschaftlich = c[14];
    row.Bereich = c[17];
    row.Schuelerzahl = CheckedNumber(c[18], 0, 0, 9999, "Sch\xFClerzahl");
    row.Parallelkurs = numberOr(c[20], 0);
    std::string klasse = c[4];
    // Lessons without a class are gathered in collective classes chosen by the kind in column 11.
    // If the option for that kind is off the class stays empty and addPlanRow drops the row; "+"
    // depends on no option. A "p" counts as its own kind just with the subject "IF": with "D" it
    // ends up in "Sons", if OptSonstiges is set.
    if (klasse.empty()) {
        const std::string& art = c[11];
        if (art == "+")
            klasse = "Plus";
        else if (art == "f")
            klasse = OptFoerder ? "Foer" : "";
        else if (art == "o")
            klasse = OptOberstufe ? "Q" : "";
        else if (art == "p" && c[6] == "IF")
            klasse = OptIntensivierung ? "Int" : "";
        else if (art == "w")
            klasse = OptWahlkurs ? "Wku" : "";
        else
            klasse = OptSonstiges ? "Sons" : "";
    }
    addPlanRow(*this, std::move(row), klasse);
}

// ---- XML forms ----

void tasvdaten::ReadSubjectsXml(const XmlElement& root, bool add)
{
    // Class rows are accepted as well, since they can carry the subject columns too. Rows in which
    // no subject is found or created are skipped.
    forRows(root, {"fach", "klas"}, [&](const XmlElement& r) {
        m_line = static_cast<std::size_t>(r.line);
        const std::string fach = ValueAsText(r, "Fach");
        const std::int32_t s = FindOrAddSubject(fach, ValueAsText(r, "Fachgruppe"), fach, add);
        if (s == 0)
            return;
        tufach& f = Faecher[s];
        const std::string name = ValueAsText(r, "Fachname");
        f.Name = name.empty() ? ValueAsText(r, "KMName") : name;
        f.Fachgruppe = ValueAsText(r, "Fachgruppe");
        f.Schulnummern = AddToListField(f.Schulnummern.view(), ValueAsText(r, "Schulnummer"));
        f.Schularten = AddToListField(f.Schularten.view(), ValueAsText(r, "Schulart"));
    });
}

void tasvdaten::ReadClassesXml(const XmlElement& root, bool add)
{
    forRows(root, {"klas"}, [&](const XmlElement& r) {
        m_line = static_cast<std::size_t>(r.line);
        const std::int32_t k = FindOrAddClass(ValueAsText(r, "Klasse"), ValueAsText(r, "Klassengruppe"),
                                              ValueAsText(r, "Schulart"), ValueAsText(r, "Schulnummer"), add);
        if (k == 0)
            return;
        tuklasse& kl = Klassen[k];
        kl.Klassenleitung = ValueAsText(r, "Klassenleitung");
        kl.Stellvertretung = ValueAsText(r, "Stellvertretende");
        // Same limits and default as in the text form, so a grade is judged alike in both.
        kl.Jahrgang = static_cast<std::uint16_t>(CheckedNumber(ValueAsText(r, "Jahrgang"), 0, 0, 254, "Jahrgang"));
        if (!ValueAsText(r, "Abiturjahr").empty())
            kl.Klassenart = 85;
    });
}

void tasvdaten::ReadTeachersXml(const XmlElement& root, bool add)
{
    forRows(root, {"lehr", "klas"}, [&](const XmlElement& r) {
        m_line = static_cast<std::size_t>(r.line);
        const std::int32_t t = FindOrAddTeacher(ValueAsText(r, "Lehrkraft"), add);
        if (t == 0)
            return;
        tulehrer& l = Lehrer[t];
        l.Name = teacherName(ValueAsText(r, "Titel"), ValueAsText(r, "vorangestellterNamensbestandteil"),
                             ValueAsText(r, "Familienname"));
        l.Rufname = ValueAsText(r, "Rufname");
        l.Schulnummern = AddToListField(l.Schulnummern.view(), ValueAsText(r, "Schulnummer"));
        l.Schularten = AddToListField(l.Schularten.view(), ValueAsText(r, "Schulart"));
        l.Geschlecht = teacherSex(ValueAsText(r, "Geschlecht"));
        l.Sollwochenstunden = ValueAsInteger(r, "Sollwochenstunden", 0);
    });
}

void tasvdaten::ReadPupilsXml(const XmlElement& root)
{
    forRows(root, {"schu"}, [&](const XmlElement& r) {
        tuschueler p;
        p.ID = ValueAsText(r, "ID");
        // The check is made on the stored field, before the other values are fetched; a pupil
        // without an identifier could not be matched to courses.
        if (p.ID.empty())
            return;
        p.Vornamen = ValueAsText(r, "Vornamen");
        p.Familienname = ValueAsText(r, "Familienname");
        p.Klasse = ValueAsText(r, "Klasse");
        p.Gruppe = ValueAsText(r, "Klassengruppe");
        p.Geschlecht = pupilSex(ValueAsText(r, "Geschlecht"));
        Schueler.append(std::move(p));
    });
}

void tasvdaten::ReadPupilCoursesXml(const XmlElement& root)
{
    forRows(root, {"schufach"}, [&](const XmlElement& r) {
        const std::string id = ValueAsText(r, "ID");
        const std::string course = ValueAsText(r, "Kursbezeichner");
        if (id.empty() || course.empty())
            return;
        const std::int32_t p = FindPupilById(id);
        // Here the element is found by the course name alone; the text form also uses the pupil's
        // class.
        const std::int32_t e = FindElementByCourse(course);
        if (p != 0 && e != 0)
            IncludeSetMember(static_cast<std::size_t>(p), Elemente[e].Teilnehmer);
    });
}

void tasvdaten::ReadCourseRailsXml(const XmlElement& root)
{
    forRows(root, {"schie"}, [&](const XmlElement& r) {
        m_line = static_cast<std::size_t>(r.line);
        // More than 99 hours become 0, and the rail is then skipped as in the text form, but
        // without a message.
        const std::int32_t hours = ValueAsWholeNumber(r, "Stunden", 0) > 99 ? 0 : ValueAsWholeNumber(r, "Stunden", 0);
        if (hours <= 0 || Schienen.full())
            return;
        tuschiene rail;
        rail.Schluessel = ValueAsText(r, "Schienennummer") + "|" + ValueAsText(r, "Abiturjahr");
        rail.Stunden = hours;
        rail.Bezeichnung = ValueAsText(r, "Schienenbezeichnung");
        Schienen.append(std::move(rail));
    });
}

void tasvdaten::ReadCourseRailLinksXml(const XmlElement& root)
{
    forRows(root, {"kursschie"}, [&](const XmlElement& r) {
        const std::string course = ValueAsText(r, "Kursbezeichnung");
        if (course.empty())
            return;
        // Must give the same key as ReadCourseRailsXml: Schienennummer, a bar, Abiturjahr.
        const std::int32_t rail = FindCourseRail(ValueAsText(r, "Schienennummer") + "|" + ValueAsText(r, "Abiturjahr"));
        const std::int32_t e = FindElementByCourse(course);
        if (rail != 0 && e != 0)
            IncludeSetMember(static_cast<std::size_t>(e), Schienen[rail].Elemente);
    });
}

void tasvdaten::ReadPlanXml(const XmlElement& root)
{
    forRows(root, {"plan"}, [&](const XmlElement& r) { ReadPlanElement(r); });
}

void tasvdaten::ReadPlanElement(const XmlElement& r)
{
    // The parser's line number takes the place of the counter used by the text readers, so that
    // messages from CheckedNumber point into the XML file.
    m_line = static_cast<std::size_t>(r.line);
    PlanRow row;
    row.Schulnummer = ValueAsText(r, "Schulnummer");
    row.Schulart = ValueAsText(r, "Schulart");
    row.Klassengruppe = ValueAsText(r, "Klassengruppe");
    row.Fach = ValueAsText(r, "Fach");
    row.Fachgruppe = ValueAsText(r, "Fachgruppe");
    row.Lehrkraft = ValueAsText(r, "Lehrkraft");
    row.StundenText = ValueAsText(r, "Stunden");
    row.Stunden = CheckedNumber(ValueAsText(r, "Stunden"), 2, 0, 99, "Stunden");
    row.Unterrichtsart = ValueAsText(r, "Unterrichtsart");
    row.Koppel = ValueAsText(r, "Koppel");
    row.Kursbezeichner = ValueAsText(r, "Kursbezeichner");
    row.Wissenschaftlich = ValueAsText(r, "Wissenschaftlich");
    row.Bereich = ValueAsText(r, "Bereich");
    row.Schuelerzahl = CheckedNumber(ValueAsText(r, "Schuelerzahl"), 0, 0, 9999, "Sch\xFClerzahl");
    row.Parallelkurs = ValueAsInteger(r, "Parallelkursnummer", 0);
    std::string klasse = ValueAsText(r, "Klasse");
    if (klasse.empty()) {
        // The XML form has no case of its own for "+": it falls under the other kinds.
        const std::string& art = row.Unterrichtsart;
        if (art == "f")
            klasse = OptFoerder ? "Foer" : "";
        else if (art == "o")
            klasse = OptOberstufe ? "Q" : "";
        else if (art == "p" && row.Fach == "IF")
            klasse = OptIntensivierung ? "Int" : "";
        else if (art == "w")
            klasse = OptWahlkurs ? "Wku" : "";
        else
            klasse = OptSonstiges ? "Sons" : "";
    }
    addPlanRow(*this, std::move(row), klasse);
}

} // namespace korva::exchange
