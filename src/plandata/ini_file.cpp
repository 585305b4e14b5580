/*
 * Keeps an ini file as a list of text lines and answers reads and writes by searching and editing
 * that list. Loading fills the lines in one go, lookups go from a section header to a key line
 * through a lazily built index of headers, and saving joins the lines again with CR LF. The index
 * holds line numbers, so code that moves lines or may add a header must drop or update it. Damaged
 * lines are carried along, and a copy of the damaged file is made before the first save over it.
 * The destructor writes pending changes, so the object's lifetime decides when the disk is
 * touched.
 */
#include "plandata/ini_file.h"

#include "plandata/basic_helpers.h"
#include "plandata/message_boxes.h"
#include "platform/cp1252.h"
#include "platform/events.h"
#include "platform/text_lines.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <system_error>

namespace fs = std::filesystem;

namespace korva {
namespace {

// The limit is checked after a try, not during it, so one that starts just before the two seconds
// are over still runs to its end.
constexpr auto kRetryBudget = std::chrono::seconds(2);
constexpr int kRetryStepMs = 10;
// More lines than this is no settings file; it would only eat memory.
constexpr size_t kMaxLines = 1u << 20;

// Case-blind comparison of Windows-1252 letters, as section names are matched.
unsigned char foldCase(unsigned char c)
{
    if (c >= 'a' && c <= 'z')
        return static_cast<unsigned char>(c - 32);
    // Capitals lie 32 below the small letters here, so 0xE4 (ä) becomes 0xC4 (Ä). 0xF7 is the
    // division sign and no letter, and 0xFF has its capital elsewhere, in the switch below.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return static_cast<unsigned char>(c - 32);
    switch (c) {
    case 0x9A: return 0x8A; // š
    case 0x9C: return 0x8C; // œ
    case 0x9E: return 0x8E; // ž
    case 0xFF: return 0x9F; // ÿ
    default: return c;
    }
}

// Makes the lookup key of the section index. FindSection must fold both the stored headers and the
// searched name with it, or equal names would miss each other.
std::string foldedText(std::string_view text)
{
    std::string folded(text);
    for (char& c : folded)
        c = static_cast<char>(foldCase(static_cast<unsigned char>(c)));
    return folded;
}

bool sameText(std::string_view a, std::string_view b)
{
    // Folding maps one byte to one byte, so texts of different length can never be equal.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (foldCase(static_cast<unsigned char>(a[i])) != foldCase(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// A line holding a NUL byte cannot be a text of the program's own: it is never read as a key or
// a section name, but kept in its place and written back as it was.
bool isUnreadable(std::string_view line)
{
    return line.find('\0') != std::string_view::npos;
}

bool keyMatches(std::string_view line, std::string_view key)
{
    // The length test comes first because it makes the access at key.size() valid. For the key
    // "Farbe" the line "FARBE=3" passes, while "Farbe =3" fails at the blank.
    if (line.size() <= key.size() || line[key.size()] != '=' || isUnreadable(line))
        return false;
    for (size_t i = 0; i < key.size(); ++i) {
        if (UpperCaseGermanChar(line[i]) != UpperCaseGermanChar(key[i]))
            return false;
    }
    return true;
}

// Only the first character decides: " [A]" is no header, but "[A" without its closing bracket is
// one and ends the section above it.
bool isHeaderStart(const std::string& line)
{
    return !line.empty() && line.front() == '[';
}

// Replaces byte for byte, so a CR LF inside a value becomes two blanks. Without it a value could
// add lines or headers, or make its own line unreadable at the next load.
std::string oneLine(std::string text)
{
    for (char& c : text) {
        if (c == '\r' || c == '\n' || c == '\0')
            c = ' ';
    }
    return text;
}

std::string displayName(const fs::path& path)
{
    return platform::cp1252::fromUtf8(path.string());
}

// The object may save under another spelling of the name it was loaded from (or after
// forgetting that name); a copy is due for the file itself.
bool sameFile(const fs::path& a, const fs::path& b)
{
    // The comparison by spelling needs no disk access. The second test asks the file system, and
    // an error there counts as "not the same file".
    if (a.lexically_normal() == b.lexically_normal())
        return true;
    std::error_code ec;
    return fs::equivalent(a, b, ec);
}

// The outcome of one try at loading or saving. worthRetrying matters only when ok is false; it
// separates passing trouble, such as a locked file, from failures that waiting cannot mend.
struct Attempt {
    bool ok = false;
    bool worthRetrying = false;
    std::string error;
};

// Runs the try at least once and returns the last outcome, be it success, a final failure or the
// failure at which the time ran out. Pending events are handled between tries, so other program
// code may run before this returns.
template <class Try>
Attempt retryForAWhile(Try attempt)
{
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        Attempt a = attempt();
        if (a.ok || !a.worthRetrying || std::chrono::steady_clock::now() - start >= kRetryBudget)
            return a;
        platform::sleepMs(kRetryStepMs);
        platform::processPendingEvents();
    }
}

Attempt readLines(const fs::path& path, std::vector<std::string>& lines)
{
    Attempt a;
    std::error_code ec;
    // A failed status query is not reported here: it counts neither as a directory nor as
    // existing, so control falls through to the read, which delivers the error text and may be
    // retried.
    const fs::file_status st = fs::status(path, ec);
    if (fs::is_directory(st)) {
        a.error = platform::describeErrno(EISDIR);
        return a;
    }
    if (fs::exists(st) && !fs::is_regular_file(st)) {
        a.error = "Die Datei ist keine gew\xF6hnliche Datei";
        return a;
    }
    if (fs::exists(st)) {
        // Checked before reading, so that an oversized file is turned down without loading it. An
        // error of the size query is passed over, because the read below gets the same limit.
        const std::uintmax_t size = fs::file_size(path, ec);
        if (!ec && size > tnewinifile::kMaxFileBytes) {
            a.error = "Die Datei ist zu gro\xDF";
            return a;
        }
    }
    std::string error;
    const std::optional<std::string> data = platform::readWholeFile(path, tnewinifile::kMaxFileBytes, &error);
    if (!data) {
        // A file of a shared folder may be locked or replaced for a moment.
        a.error = error;
        // Too large a file stays too large, so that error is final; other read errors are tried
        // again.
        a.worthRetrying = error != platform::describeErrno(EFBIG);
        return a;
    }
    // CR and LF are counted separately, so a CR LF line counts twice: 524,288 such lines reach the
    // limit of 1,048,576 and still pass. Counting first avoids building a huge list only to reject
    // it.
    const size_t breaks = static_cast<size_t>(std::count(data->begin(), data->end(), '\n'))
        + static_cast<size_t>(std::count(data->begin(), data->end(), '\r'));
    if (breaks > kMaxLines) {
        a.error = "Die Datei hat zu viele Zeilen";
        return a;
    }
    const std::vector<std::string_view> views = platform::splitLines(*data);
    // The views point into data, which goes at the end of this function, so the lines are copied
    // into strings of their own.
    lines.assign(views.begin(), views.end());
    a.ok = true;
    return a;
}

} // namespace

tnewinifile::tnewinifile(fs::path fileName)
    : m_fileName(std::move(fileName))
{
    std::error_code ec;
    // A missing file is no error: the object stays empty with no loadError. The argument is a copy
    // because LoadFromFile assigns m_fileName and goes on using its parameter afterwards.
    if (!m_fileName.empty() && fs::exists(m_fileName, ec))
        LoadFromFile(fs::path(m_fileName));
}

// m_loadedFrom stays empty and no copy is due, so saving replaces a file of that name without
// keeping its old content.
tnewinifile::tnewinifile(fs::path fileName, EmptyTag)
    : m_fileName(std::move(fileName))
{
}

std::unique_ptr<tnewinifile> tnewinifile::CreateEmpty(fs::path fileName)
{
    return std::unique_ptr<tnewinifile>(new tnewinifile(std::move(fileName), EmptyTag{}));
}

tnewinifile::~tnewinifile()
{
    // Nothing is written for an object that was only read, or whose name was cleared by
    // ForgetFileName.
    if (!m_changed || m_fileName.empty())
        return;
    const platform::FileResult result = SaveToFile(m_fileName);
    if (!result)
        ShowWarning("Die Datei " + displayName(m_fileName) + " konnte nicht gespeichert werden:\r" + result.error);
}

void tnewinifile::voidCache() const
{
    m_sectionLines.clear();
    m_sectionLinesValid = false;
}

// Returns the index of the header line or -1. The whole line is compared, so it must read exactly
// "[name]" apart from case. With repeated headers the first wins, because emplace leaves an
// existing entry alone.
int tnewinifile::FindSection(const std::string& section) const
{
    // Layouts read dozens of keys from each of hundreds of sections: one index instead of a scan
    // of the whole file for every key.
    if (!m_sectionLinesValid) {
        m_sectionLines.clear();
        for (int i = 0; i < static_cast<int>(m_lines.size()); ++i) {
            if (isHeaderStart(m_lines[i]) && !isUnreadable(m_lines[i]))
                m_sectionLines.emplace(foldedText(m_lines[i]), i);
        }
        m_sectionLinesValid = true;
    }
    const auto found = m_sectionLines.find(foldedText("[" + section + "]"));
    return found == m_sectionLines.end() ? -1 : found->second;
}

// Gives the first header after the given line, a negative line meaning a search from the top, or
// -1. Unreadable headers count too, so lines below a damaged header are not taken for part of the
// section above.
int tnewinifile::NextSectionStart(int line) const
{
    const int count = static_cast<int>(m_lines.size());
    for (int i = line < 0 ? 0 : line + 1; i < count; ++i) {
        if (isHeaderStart(m_lines[i]))
            return i;
    }
    return -1;
}

// The result is the last line that belongs to the section, not the one after it. With headers at 3
// and 7 it is 6; with headers at 3 and 4 it is 3, so loops starting at header + 1 do not run.
int tnewinifile::SectionEnd(int headerLine) const
{
    const int next = NextSectionStart(headerLine);
    return next < 0 ? static_cast<int>(m_lines.size()) - 1 : next - 1;
}

// Returns the line index of the first match, -1 when the section is missing and -2 when only the
// key is. Callers must therefore test for a negative value, not for -1.
int tnewinifile::FindKey(const std::string& section, const std::string& key) const
{
    const int header = FindSection(section);
    if (header < 0)
        return -1;
    // One pass to the key or the next header: a found key ends it early.
    const int count = static_cast<int>(m_lines.size());
    for (int i = header + 1; i < count && !isHeaderStart(m_lines[i]); ++i) {
        if (keyMatches(m_lines[i], key))
            return i;
    }
    return -2;
}

int tnewinifile::UnreadableKeyLine(const std::string& section, const std::string& key) const
{
    // A key that can be read makes any damaged twin irrelevant.
    if (FindKey(section, key) >= 0)
        return 0;
    const std::string header = "[" + section + "]";
    bool inSection = false;
    bool headerDamaged = false;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        std::string text = m_lines[i];
        const bool damaged = isUnreadable(text);
        // The NUL bytes are removed from a copy only, so "Far\0be=3" is compared as "Farbe=3"
        // while the stored line keeps its bytes.
        std::erase(text, '\0');
        if (isHeaderStart(text)) {
            inSection = sameText(text, header);
            headerDamaged = damaged;
            continue;
        }
        // Either the line or its header must be damaged. Unlike FindKey, this walk also covers
        // later sections with the same name.
        if (inSection && (damaged || headerDamaged) && keyMatches(text, key))
            return static_cast<int>(i) + 1;
    }
    return 0;
}

std::string tnewinifile::ReadString(const std::string& section, const std::string& key, const std::string& def) const
{
    const int line = FindKey(section, key);
    if (line < 0)
        return def;
    // keyMatches has ensured that "=" stands at key.size(), so the value starts one further on.
    // Blanks belong to it: "Farbe= rot" yields " rot".
    return m_lines[line].substr(key.size() + 1);
}

int32_t tnewinifile::ReadInteger(const std::string& section, const std::string& key, int32_t def) const
{
    // The default goes in twice: as the text for a missing key, and as the fallback handed to
    // ParseInteger along with a text that is present.
    return ParseInteger(ReadString(section, key, std::to_string(def)), def);
}

bool tnewinifile::ReadBool(const std::string& section, const std::string& key, bool def) const
{
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void tnewinifile::ReadSection(const std::string& section, std::vector<std::string>& list) const
{
    list.clear();
    const int header = FindSection(section);
    if (header < 0)
        return;
    const int last = SectionEnd(header);
    for (int i = header + 1; i <= last; ++i) {
        if (isUnreadable(m_lines[i]))
            continue;
        const size_t eq = m_lines[i].find('=');
        // A line starting with "=" has no name and is left out. Comment lines are not recognised
        // as such, so ";a=b" is listed as ";a", and repeated keys appear repeatedly.
        if (eq != std::string::npos && eq > 0)
            list.push_back(m_lines[i].substr(0, eq));
    }
}

void tnewinifile::ReadSections(std::vector<std::string>& list) const
{
    list.clear();
    for (const std::string& line : m_lines) {
        if (!isHeaderStart(line) || isUnreadable(line))
            continue;
        // The name ends at the first closing bracket, and a header without one is skipped. Names
        // keep their spelling, and repeated sections are listed each time.
        const size_t close = line.find(']', 1);
        if (close != std::string::npos)
            list.push_back(line.substr(1, close - 1));
    }
}

void tnewinifile::ReadSectionValues(const std::string& section, std::vector<std::string>& list) const
{
    list.clear();
    const int header = FindSection(section);
    if (header < 0)
        return;
    const int last = SectionEnd(header);
    for (int i = header + 1; i <= last; ++i) {
        if (!m_lines[i].empty() && !isUnreadable(m_lines[i]))
            list.push_back(m_lines[i]);
    }
}

bool tnewinifile::SectionExists(const std::string& section) const
{
    return FindSection(section) >= 0;
}

int tnewinifile::CountSectionKeys(const std::string& section) const
{
    std::vector<std::string> keys;
    ReadSection(section, keys);
    return static_cast<int>(keys.size());
}

// Replaces the first line of the key, otherwise adds one to the section, otherwise appends a new
// section. The texts are cleaned before the search, so a key is looked up in the form in which it
// is stored.
void tnewinifile::WriteString(const std::string& section, const std::string& key, const std::string& value)
{
    m_changed = true;
    const std::string sect = oneLine(section);
    const std::string name = oneLine(key);
    std::string keyLine = name + "=" + oneLine(value);
    // A key line that begins like a header counts as one in a later scan; so does the index.
    const bool headerLike = isHeaderStart(keyLine);

    const int existing = FindKey(sect, name);
    if (existing >= 0) {
        m_lines[existing] = std::move(keyLine);
    } else if (const int header = FindSection(sect); header >= 0) {
        // A new key goes into the first empty line of the section, or before the next header.
        size_t pos = static_cast<size_t>(header) + 1;
        while (pos < m_lines.size() && !m_lines[pos].empty() && !isHeaderStart(m_lines[pos]))
            ++pos;
        if (pos >= m_lines.size()) {
            // Appending moves no header, so the index stays valid.
            m_lines.push_back(std::move(keyLine));
        } else if (m_lines[pos].empty()) {
            m_lines[pos] = std::move(keyLine);
        } else {
            m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(pos), std::move(keyLine));
            voidCache();
        }
    } else {
        m_lines.push_back("[" + sect + "]");
        // Entering the header by hand spares a rebuild of the index for each new section. It has
        // to happen before the key line is appended, while the header is still the last line.
        if (m_sectionLinesValid && !isUnreadable(m_lines.back()))
            m_sectionLines.emplace(foldedText(m_lines.back()), static_cast<int>(m_lines.size()) - 1);
        m_lines.push_back(std::move(keyLine));
    }
    if (headerLike)
        voidCache();
}

void tnewinifile::WriteInteger(const std::string& section, const std::string& key, int32_t value)
{
    WriteString(section, key, std::to_string(value));
}

void tnewinifile::WriteBool(const std::string& section, const std::string& key, bool value)
{
    WriteString(section, key, value ? "1" : "0");
}

void tnewinifile::EraseSection(const std::string& section)
{
    const int header = FindSection(section);
    // The header index found above stays usable, because only the cache is dropped here and the
    // lines have not moved yet.
    voidCache();
    if (header < 0)
        return;
    m_changed = true;
    const int last = SectionEnd(header);
    // SectionEnd is inclusive, hence the + 1 for the end of the range. Only the first section of
    // that name goes; a later one with the same name is found from then on.
    m_lines.erase(m_lines.begin() + header, m_lines.begin() + last + 1);
}

void tnewinifile::DeleteKey(const std::string& section, const std::string& key)
{
    const int line = FindKey(section, key);
    if (line < 0)
        return;
    // Removes the first match only, so a repeated key further down in the section then supplies
    // the value.
    m_lines.erase(m_lines.begin() + line);
    voidCache();
    m_changed = true;
}

void tnewinifile::ReplaceSection(const std::string& section, const std::vector<std::string>& lines)
{
    const std::string sect = oneLine(section);
    // The section's unreadable lines are no value the caller knows: they stay with the section.
    std::vector<std::string> kept;
    // The unreadable lines must be collected before EraseSection, which removes them with the
    // rest.
    if (const int header = FindSection(sect); header >= 0) {
        const int last = SectionEnd(header);
        for (int i = header + 1; i <= last; ++i)
            if (isUnreadable(m_lines[i]))
                kept.push_back(m_lines[i]);
    }
    EraseSection(sect);
    m_lines.push_back("[" + sect + "]");
    // EraseSection sets the flag only if the section existed, so it is set here for a new one as
    // well.
    m_changed = true;
    for (const std::string& line : lines)
        m_lines.push_back(oneLine(line));
    for (std::string& line : kept)
        m_lines.push_back(std::move(line));
    voidCache();
}

bool tnewinifile::LoadFromFile(const fs::path& fileName)
{
    voidCache();
    m_lines.clear();
    m_unreadableLines.clear();
    m_fileName = fileName;
    m_loadedFrom = fileName;
    std::vector<std::string> lines;
    // Reads into a local list, so a failed load leaves m_lines empty.
    const Attempt result = retryForAWhile([&] { return readLines(fileName, lines); });
    if (!result.ok) {
        m_loadError = result.error.empty() ? std::string("Unbekannter Fehler") : result.error;
        // Whatever the file holds, it is kept before the defaults are written over it.
        std::error_code ec;
        // Only an existing regular file can be copied; for a missing file or a folder no copy is
        // due.
        m_copyBeforeSave = fs::is_regular_file(fileName, ec);
        return false;
    }
    m_lines = std::move(lines);
    for (size_t i = 0; i < m_lines.size(); ++i) {
        if (isUnreadable(m_lines[i]))
            m_unreadableLines.push_back(static_cast<int>(i) + 1);
    }
    m_copyBeforeSave = !m_unreadableLines.empty();
    m_changed = false;
    m_loadError.clear();
    return true;
}

fs::path tnewinifile::damagedCopyName() const
{
    fs::path name = m_loadedFrom;
    // Appends to the full name instead of replacing the extension: "a.ini" becomes "a.ini.defekt".
    name += ".defekt";
    return name;
}

// Reads the file again from disk, because the line list no longer holds its exact bytes, such as
// the kind of line breaks. Success also covers a copy that already exists.
platform::FileResult tnewinifile::keepDamagedCopy()
{
    const fs::path copy = damagedCopyName();
    std::string error;
    int errorNumber = 0;
    const std::optional<std::string> data = platform::readWholeFile(m_loadedFrom, kMaxFileBytes, &error, &errorNumber);
    if (!data)
        return platform::FileResult{false, error, errorNumber};
    // The first copy holds the file as it was first found damaged; later saves keep its lines anyway.
    const platform::FileResult created = platform::createFileExclusively(copy, *data);
    if (created || created.errorNumber == EEXIST)
        return {};
    std::error_code ec;
    fs::remove(copy, ec); // half a copy would pass for the kept one next time
    return created;
}

platform::FileResult tnewinifile::SaveToFile(const fs::path& fileName)
{
    if (fileName.empty())
        return platform::FileResult::failure("Kein Dateiname angegeben");
    // No folder is ever created: a name without an existing folder is refused.
    const fs::path folder = fileName.parent_path();
    std::error_code ec;
    // A bare name such as "a.ini" has no parent path and is refused, while "./a.ini" names its
    // folder.
    if (folder.empty())
        return platform::FileResult::failure("Der Dateiname nennt keinen Ordner");
    if (!fs::is_directory(folder, ec))
        return platform::FileResult::failure("Der Ordner " + displayName(folder) + " existiert nicht");
    // The copy must come before the write, which replaces the damaged original. Saving to a
    // different file leaves the flag set, so the copy is still made when the loaded file's turn
    // comes.
    if (m_copyBeforeSave && sameFile(fileName, m_loadedFrom)) {
        const platform::FileResult copied = keepDamagedCopy();
        if (!copied)
            return platform::FileResult::failure("Die Kopie " + displayName(damagedCopyName())
                                                 + " der nicht lesbaren Datei konnte nicht angelegt werden: "
                                                 + copied.error);
        m_copyBeforeSave = false;
    }

    std::string data;
    size_t size = 0;
    for (const std::string& line : m_lines)
        size += line.size() + 2;
    data.reserve(size);
    for (const std::string& line : m_lines) {
        data += line;
        data += "\r\n";
    }
    // Every write failure is treated as passing and tried again until the time is up; the text is
    // built once beforehand.
    const Attempt result = retryForAWhile([&] {
        const platform::FileResult written = platform::writeFileAtomically(fileName, data);
        return Attempt{written.ok, true, written.error};
    });
    if (!result.ok)
        return platform::FileResult::failure(result.error);
    // Compared by spelling alone: after a save under another name the object still counts as
    // changed, and the destructor writes its own file too.
    if (fileName == m_fileName)
        m_changed = false;
    return {};
}

platform::FileResult tnewinifile::Save()
{
    return SaveToFile(m_fileName);
}

std::string tnewinifile::damageReport(std::string_view fileKind, bool settings) const
{
    const std::string kind(fileKind);
    // The literal is split after \xE4 because the following "c" would otherwise be read as another
    // hex digit of the escape.
    const std::string copy = "Vor dem n\xE4" "chsten Speichern wird die Datei unver\xE4ndert als "
        + displayName(damagedCopyName()) + " gesichert.";
    if (!m_loadError.empty()) {
        std::string text = kind + " " + displayName(m_loadedFrom) + " konnte nicht gelesen werden:\r" + m_loadError
            + (settings ? "\rEs werden die Voreinstellungen verwendet." : "\rIhr Inhalt wird nicht verwendet.");
        if (m_copyBeforeSave)
            text += "\r" + copy;
        return text;
    }
    if (m_unreadableLines.empty())
        return {};
    std::string numbers;
    constexpr size_t kShownLines = 10;
    for (size_t i = 0; i < m_unreadableLines.size() && i < kShownLines; ++i)
        numbers += (i ? ", " : "") + std::to_string(m_unreadableLines[i]);
    // With 12 unreadable lines the message lists the first ten numbers and then ", ...".
    if (m_unreadableLines.size() > kShownLines)
        numbers += ", ...";
    std::string text = kind + " " + displayName(m_loadedFrom) + " enth\xE4lt unlesbare Zeilen (Zeile " + numbers
        + ").\r"
        + (settings ? "Alle \xFC" "brigen Einstellungen werden verwendet, f\xFCr die unlesbaren die Voreinstellungen."
                    : "Alle \xFC" "brigen Zeilen werden verwendet.")
        + " Die unlesbaren Zeilen bleiben unver\xE4ndert in der Datei.";
    if (m_copyBeforeSave)
        text += "\r" + copy;
    return text;
}

std::string tnewinifile::wholeTextError() const
{
    // Covers two cases at once: a load error is returned as it is, and without unreadable lines
    // the empty m_loadError says that the text is whole.
    if (!m_loadError.empty() || m_unreadableLines.empty())
        return m_loadError;
    return "Die Datei ist keine Textdatei (Zeile " + std::to_string(m_unreadableLines.front()) + ")";
}

bool tnewinifile::warnIfLoadFailed() const
{
    const std::string text = damageReport();
    if (text.empty())
        return false;
    ShowWarning(text);
    return true;
}

} // namespace korva
