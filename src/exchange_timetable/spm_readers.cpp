// The files of an SPM folder: the token lines they share and one reader per file, each making
// plan records in the import plan and keeping the other program's names beside them.

#include "exchange_timetable/spm_import.h"

#include "exchange_admin/exchange_encoding.h"
#include "exchange_admin/foreign_file_kind.h"
#include "plandata/basic_helpers.h"
#include "plandata/program_state.h"
#include "plandata/entity_kinds.h"
#include "plandata/plan_entries.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/record_defaults.h"
#include "plandata/tdaten2.h"
#include "plandata/week_grid.h"
#include "platform/cp1252.h"
#include "platform/files.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <system_error>

namespace korva::exchange {

namespace {

// 64 * 2^20 bytes, so 64 MiB, is the limit handed to readWholeFile. Files held in memory do not
// pass through it.
constexpr std::size_t kFileLimit = 64u << 20;

// Counts bytes, not words or letters; a text shorter than n comes back whole.
std::string cut(std::string_view s, std::size_t n) { return std::string(s.substr(0, std::min(n, s.size()))); }

// The cast matters: where char is signed, an umlaut such as \xE4 is negative and would otherwise
// count as a separator. Tabs, CR and the other control characters separate just like a blank.
bool isSeparator(char c) { return static_cast<unsigned char>(c) <= 32; }

// A whole number, or nothing.
std::optional<int> wholeNumber(std::string_view text)
{
    int v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text must be used up, so "12a" gives nothing, and so does a number too large for
    // int. from_chars takes no leading blank or plus sign; "-3" is accepted, so callers check the
    // range themselves.
    if (ec != std::errc{} || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return v;
}

// A number with a decimal comma or point.
std::optional<double> decimalNumber(std::string_view text)
{
    std::string t(text);
    // strtod expects a point in the C locale, so "1,5" is turned into "1.5" first.
    std::replace(t.begin(), t.end(), ',', '.');
    if (t.empty())
        return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    // Anything left over after the number, as in "1.5x", makes the whole text invalid.
    if (end != t.c_str() + t.size())
        return std::nullopt;
    return v;
}

// The number of characters from..to (1-based) of the text, else the default.
int numberOfChars(std::string_view text, std::size_t from, std::size_t to, int def)
{
    // With from 2 and to 4, "*12" gives 12 and "*1234" gives 123. A lone "*" is too short and
    // gives the default, as does "*x".
    if (text.size() < from)
        return def;
    return wholeNumber(text.substr(from - 1, to - from + 1)).value_or(def);
}

// The last character replaced by the next character code (U12 gives U13).
std::string nextId(std::string id)
{
    // Steps by character code without a carry: U9 is followed by "U:", not by U10. An empty id
    // stays empty.
    if (!id.empty())
        id.back() = static_cast<char>(static_cast<unsigned char>(id.back()) + 1);
    return id;
}

} // namespace

// Tokens count from 1. Any other number, 0 included, gives one shared empty string, so callers may
// ask for a token without checking count() first.
const std::string& TSpmLine::token(std::size_t n) const
{
    static const std::string empty;
    return n >= 1 && n <= tokens.size() ? tokens[n - 1] : empty;
}

// Strips blanks (not tabs) in front. A text that then starts with a quote yields what stands
// between the quotes, and whatever follows the closing quote is dropped; otherwise the blanks at
// the end go too.
std::string TrimSpmComment(std::string_view text)
{
    std::size_t a = 0;
    while (a < text.size() && text[a] == ' ')
        ++a;
    text.remove_prefix(a);
    if (!text.empty() && text.front() == '"') {
        const std::size_t close = text.find('"', 1);
        // In "Raum A" with its quotes the closing one is at 7, so 6 characters from position 1 are
        // taken. Without a closing quote the rest of the text is taken, blanks at the end
        // included.
        return std::string(text.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
    }
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return std::string(text);
}

// Walks the line once with i at the next unread character. Each round reads a quoted token, a lone
// period or a plain word; a "//" ends the walk and fills the comments. Malformed input is no
// error: the result simply holds what could be read.
TSpmLine TokenizeSpmLine(std::string_view line)
{
    TSpmLine r;
    std::size_t i = 0;
    const std::size_t n = line.size();
    // Expects the position of a "//". A further "//" splits the text: "// Physik // Neubau" gives
    // comment1 "Physik" and comment2 "Neubau".
    const auto comment = [&](std::size_t at) {
        std::size_t p = at + 2;
        while (p < n && isSeparator(line[p]))
            ++p;
        const std::string_view rest = line.substr(std::min(p, n));
        const std::size_t second = rest.find("//");
        if (second == std::string_view::npos) {
            r.comment1 = cut(TrimSpmComment(rest), 255);
        } else {
            r.comment1 = cut(TrimSpmComment(rest.substr(0, second)), 255);
            r.comment2 = cut(TrimSpmComment(rest.substr(second + 2)), 255);
        }
    };
    // After a terminator only a comment may follow.
    const auto skipToSlash = [&](std::size_t from) {
        // Text between the terminator and the next slash is ignored. The caller still checks that
        // this slash begins a "//"; a single one starts no comment.
        const std::size_t slash = line.find('/', from);
        return slash == std::string_view::npos ? n : slash;
    };
    while (true) {
        while (i < n && isSeparator(line[i]))
            ++i;
        if (i >= n)
            break;
        if (line.substr(i, 2) == "//") {
            comment(i);
            break;
        }
        if (line[i] == '"') {
            const std::size_t close = line.find('"', i + 1);
            // An unclosed quote runs to the end of the line. Two quotes in a row give an empty
            // token, which still counts and keeps the later tokens in their places.
            const std::size_t end = close == std::string_view::npos ? n : close;
            r.tokens.push_back(cut(line.substr(i + 1, end - i - 1), kSpmTokenLength));
            i = end == n ? n : end + 2; // the character after the closing quote separates
        } else if (line[i] == '.' && (i + 1 >= n || isSeparator(line[i + 1]))) {
            // A period standing alone ends the entry without adding a token.
            r.terminated = true;
            i = skipToSlash(i + 1);
            if (line.substr(i, 2) == "//") {
                comment(i);
                break;
            }
            i = n;
        } else {
            std::size_t end = i;
            // A "//" ends a word even without a blank before it, while a single slash stays in it,
            // as in "5/6".
            while (end < n && !isSeparator(line[end]) && line.substr(end, 2) != "//")
                ++end;
            std::string_view word = line.substr(i, end - i);
            // A period at the end of a word is the terminator and not part of the name: "9A."
            // gives the token 9A and sets terminated.
            if (word.size() > 1 && word.back() == '.') {
                r.terminated = true;
                r.tokens.push_back(cut(word.substr(0, word.size() - 1), kSpmTokenLength));
                i = skipToSlash(end);
                if (line.substr(i, 2) == "//")
                    comment(i);
                break;
            }
            r.tokens.push_back(cut(word, kSpmTokenLength));
            i = end;
            if (line.substr(i, 2) == "//") {
                comment(i);
                break;
            }
        }
        // After a quoted token at the end of the line i may be n + 1, and substr would throw on
        // that in the next round. Once the token limit is reached, the walk also stops, and a
        // terminator or comment further on is not read.
        if (i >= n || r.tokens.size() >= kSpmTokensMax)
            break;
    }
    return r;
}

// Gives bars at the edge of a token a token of their own, since addClass compares whole tokens
// with "|": "|9Aa" becomes "|" and "9Aa". A bar inside a word stays where it is.
void SplitBarTokens(TSpmLine& line)
{
    std::vector<std::string> out;
    for (const std::string& t : line.tokens) {
        std::string rest = t;
        // The size test keeps a lone "|" as it is instead of leaving an empty token beside it.
        const bool front = rest.size() > 1 && rest.front() == '|';
        if (front)
            rest.erase(0, 1);
        const bool back = rest.size() > 1 && rest.back() == '|';
        if (back)
            rest.pop_back();
        if (front)
            out.push_back("|");
        out.push_back(rest);
        if (back)
            out.push_back("|");
    }
    // One token can become three, so the limit kept by TokenizeSpmLine has to be applied again.
    if (out.size() > kSpmTokensMax)
        out.resize(kSpmTokensMax);
    line.tokens = std::move(out);
}

void SpmNameTable::push_back(TSpmName entry)
{
    m_entries.push_back(std::move(entry));
    // The name is read back from the stored entry because the parameter has been moved from. The
    // size after the append is the 1-based number, and a repeated name points to its latest entry.
    m_last.insert_or_assign(m_entries.back().name, static_cast<int>(m_entries.size()));
}

void SpmNameTable::clear()
{
    m_entries.clear();
    m_last.clear();
}

// Gives the 1-based position in the table, not the number in the plan; 0 means not found. Callers
// use entry e - 1 and take its plan member from there.
int SpmNameTable::find(std::string_view name) const
{
    const auto it = m_last.find(name);
    return it == m_last.end() ? 0 : it->second;
}

int SpmImport::findClassGroup(std::string_view name) const
{
    // Searched from the back so that the last of several groups with one name wins, as in
    // SpmNameTable.
    for (std::size_t i = classGroups.size(); i >= 1; --i)
        if (classGroups[i - 1].name == name)
            return static_cast<int>(i);
    return 0;
}

// Gives the 1-based numbers of all units with this id, or null. The index is filled on demand:
// m_unitsIndexed tells how many units it already covers. The id of a unit must therefore not
// change once it has been indexed.
const std::vector<int>* SpmImport::unitsWithId(std::string_view id) const
{
    // Units are only ever appended, or all cleared for a new reading.
    if (m_unitsIndexed > units.size()) {
        m_unitIds.clear();
        m_unitsIndexed = 0;
    }
    // After a first call with 3 units and 2 more appended, only numbers 4 and 5 are added. The
    // numbers under each id thus stay in ascending order.
    for (; m_unitsIndexed < units.size(); ++m_unitsIndexed)
        m_unitIds[units[m_unitsIndexed].id].push_back(static_cast<int>(m_unitsIndexed + 1));
    const auto it = m_unitIds.find(id);
    return it == m_unitIds.end() ? nullptr : &it->second;
}

int SpmImport::findUnit(std::string_view id) const
{
    const std::vector<int>* found = unitsWithId(id);
    // The numbers ascend, so the last one is the unit read latest.
    return found ? found->back() : 0;
}

// Takes a number from classNames and gives the 1-based number of the split that lists it. 0 means
// the entry is in no split, as for the class itself.
int SpmImport::findClassSplit(int classEntry) const
{
    for (std::size_t i = 0; i < classSplits.size(); ++i)
        if (std::find(classSplits[i].entries.begin(), classSplits[i].entries.end(), classEntry) !=
            classSplits[i].entries.end())
            return static_cast<int>(i + 1);
    return 0;
}

bool SpmImport::fileExists(const std::string& name) const
{
    if (memoryFiles)
        return memoryFiles->count(name) != 0;
    std::error_code ec;
    // With the error code overload a missing or unreadable folder counts as "no file" instead of
    // throwing.
    return std::filesystem::is_regular_file(platform::findFileIgnoringCase(folder, name), ec);
}

// Gives nothing both for a file that cannot be had and for one of a foreign kind; only the latter
// also sets m_refusal. On success the position used in messages starts afresh, and the caller's
// loop counts the lines.
std::optional<std::vector<std::string>> SpmImport::readLines(const std::string& name)
{
    std::optional<std::string> bytes;
    if (memoryFiles) {
        const auto it = memoryFiles->find(name);
        if (it != memoryFiles->end())
            bytes = it->second;
    } else if (fileExists(name)) {
        bytes = platform::readWholeFile(platform::findFileIgnoringCase(folder, name), kFileLimit);
    }
    if (!bytes)
        return std::nullopt;
    if (const std::string kind = ForeignFileKind(*bytes); !kind.empty()) {
        // The first refusal stays; a later foreign file does not replace its text.
        if (m_refusal.empty())
            m_refusal = "Die Datei " + name + " ist keine SPM-Datei, sondern " + kind +
                        ". Das Einlesen wird abgebrochen; der ge\xF6" "ffnete Plan bleibt unver\xE4ndert. W\xE4hlen Sie "
                        "den Ordner, in den SPM seine Daten exportiert hat.";
        return std::nullopt;
    }
    std::vector<std::size_t> undecodable;
    auto lines = DecodeLines(*bytes, utf8 ? TextEncoding::Utf8 : TextEncoding::Windows1252, undecodable);
    if (!undecodable.empty())
        messages.push_back(UndecodableLinesMessage(name, undecodable, TextEncoding::Utf8) +
                           " Lesen Sie die SPM-Dateien ohne die Option UTF-8 ein.");
    // Read as ANSI, a UTF-8 file gives "M\xC3\xBCller" for "M\xFCller": said once, with the box that helps.
    if (!utf8 && !m_utf8Suspected && std::any_of(bytes->begin(), bytes->end(), [](char c) { return (c & 0x80) != 0; })
        && platform::cp1252::isValidUtf8(*bytes)) {
        // Pure ASCII is valid UTF-8 as well and reads the same either way, so the test above also
        // asks for at least one byte with the high bit set.
        m_utf8Suspected = true;
        messages.push_back("Die Datei " + name + " ist UTF-8-codiert, die Option \"SPM-Daten UTF8-codiert\" ist aber aus: "
                           "Umlaute kommen als zwei Zeichen an (aus \"\xFC\" wird \"\xC3\xBC\"). Setzen Sie das H\xE4kchen bei "
                           "\"SPM-Daten UTF8-codiert\" und lesen Sie die SPM-Daten neu ein.");
    }
    // A file cut while it was copied ends in the middle of a line: that line is read as it
    // stands, and named.
    if (!bytes->empty() && bytes->back() != '\n' && !lines.empty()
        && lines.back().find_first_not_of(" \t\r\x1A") != std::string::npos)
        messages.push_back(name + ", Zeile " + std::to_string(lines.size()) + ": die Zeile \"" + lines.back()
                           + "\" endet ohne Zeilenende; die Datei ist vermutlich mitten in dieser Zeile abgeschnitten. "
                             "Die Zeile wird gelesen, wie sie steht. Die SPM-Daten vollst\xE4ndig neu exportieren.");
    m_readingFile = name;
    // Callers raise this before they handle a line, so the first line is reported as 1.
    m_readingLine = 0;
    return lines;
}

// True means the caller has to drop the entry; the message has been added by then.
bool SpmImport::refusedName(std::string_view name, const char* what)
{
    const std::string problem = ControlCharacterProblem(name, what);
    if (problem.empty())
        return false;
    messages.push_back(m_readingFile + ", Zeile " + std::to_string(m_readingLine) + ": " + problem +
                       " und wird nicht \xFC" "bernommen. Den Namen in den SPM-Daten berichtigen und neu einlesen.");
    return true;
}

// The caller works out "full", usually as the count limit or a failed Alloc call. Because || stops
// early, Alloc is not tried for a number beyond the limit.
bool SpmImport::tableFull(bool full, const char* entry, std::string_view name, std::size_t max, const char* plural)
{
    if (!full)
        return false;
    // insert reports true only for a plural not yet in the set, so one full table gives one
    // message however many entries follow. The answer to the caller stays true for each of them.
    if (m_fullTables.insert(plural).second)
        messages.push_back(m_readingFile + ", Zeile " + std::to_string(m_readingLine) + ": Kein Platz f\xFCr " + entry + " "
                           + std::string(name) + ": es gibt h\xF6" "chstens " + std::to_string(max) + " " + plural
                           + "; dieser Eintrag und alle weiteren " + plural + " der Datei werden nicht \xFC" "bernommen, "
                             "und was auf sie verweist, fehlt im Plan. In den SPM-Daten nicht benutzte " + plural
                           + " l\xF6schen und neu einlesen.");
    return true;
}

// Tries the first five characters, then the first two with a running number. If "Mathe" is taken,
// "Mathe2" becomes "Ma0", and the next such name "Ma1". self is the number of the record being
// named and goes into each search.
std::string SpmImport::uniqueShortName(int kind, std::string_view name, std::size_t self) const
{
    const std::string first = cut(name, 5);
    if (FindEntityByShortName(m_plan, static_cast<TKLRArt>(kind), first, self) == 0)
        return first;
    const std::string stem = cut(name, 2);
    for (int n = 0;; ++n) {
        const std::string candidate = stem + std::to_string(n);
        if (FindEntityByShortName(m_plan, static_cast<TKLRArt>(kind), candidate, self) == 0)
            return candidate;
    }
}

// Looks for a head line with "=" as its second token, followed by a line whose comment lists the
// weekdays, and then reads one period per line. Gives true only if at least one day and one period
// result.
bool SpmImport::readTimeFrame()
{
    tdaten2& plan = m_plan;
    // Done before the file is opened, so that a missing Zeit.spm leaves the default week in the
    // plan.
    SetDefaultWeek(plan);
    const auto lines = readLines("Zeit.spm");
    if (!lines)
        return false;
    // Only the periods start from nothing. The days of the default week stay, and the file can
    // merely add to them.
    plan.StundenProTag = 0;
    std::size_t i = 0;
    while (i < lines->size()) {
        const TSpmLine head = TokenizeSpmLine((*lines)[i]);
        ++i;
        if (head.count() < 2 || head.token(2) != "=" || i >= lines->size())
            continue;
        // The names stand in the comment, which is split into words by the same tokenizer: "// Mo
        // Di Mi Do Fr Sa" gives six days.
        const TSpmLine days = TokenizeSpmLine(TokenizeSpmLine((*lines)[i]).comment1);
        static const char* const kWeek[] = {"Mo", "Di", "Mi", "Do", "Fr"};
        // The first five words must be exactly Monday to Friday in this order; further days may
        // follow.
        bool week = days.count() >= 5;
        for (std::size_t k = 0; week && k < 5; ++k)
            week = days.token(k + 1) == kWeek[k];
        // i still stands on the line after the head, so that line is next tried as a head itself.
        if (!week)
            continue;
        ++i;
        // A day already known by its short name is not added again, so with Mo to Fr in the plan
        // only a day such as Sa gets a new number.
        for (const std::string& name : days.tokens)
            if (plan.TageZahl < kMaxTage && FindEntityByShortName(plan, EntityKind::Days, name) == 0) {
                const std::size_t d = ++plan.TageZahl;
                plan.Tage[d].Kuerzel = name;
                plan.Tage[d].Name = name;
                plan.Tage[d].Pausen = 0;
            }
        for (; i < lines->size(); ++i) {
            const TSpmLine period = TokenizeSpmLine((*lines)[i]);
            const TSpmLine words = TokenizeSpmLine(period.comment1);
            // The first word of the comment names the period. Lines without one, and names already
            // used, add nothing but may still end the block.
            if (plan.StundenProTag < kMaxStunden && words.count() >= 1 &&
                FindEntityByShortName(plan, EntityKind::Periods, cut(words.token(1), 7)) == 0) {
                const std::size_t p = ++plan.StundenProTag;
                plan.Stunden[p].Kuerzel = cut(words.token(1), 7);
                plan.Stunden[p].Name = cut(words.token(1), 20);
                plan.Stunden[p].Beginn = plan.Stunden[p].Ende = 0;
                // Only cells still unused get a kind: periods 1 to 6 become morning, later ones
                // afternoon. Whatever the default week has set stays.
                for (std::size_t d = 1; d <= plan.TageZahl; ++d)
                    if (plan.Stundenart[d][p] == kStundenartUnbenutzt)
                        plan.Stundenart[d][p] = p <= 6 ? kStundenartVormittag : kStundenartNachmittag;
            }
            // Checked after the period was added, because the terminated line is itself the last
            // period of the block.
            if (period.terminated) {
                ++i;
                break;
            }
        }
    }
    if (plan.StundenProTag >= 1 && plan.TageZahl >= 1) {
        // The default week may reach beyond the days and periods found, so all cells outside them
        // are set to unused.
        for (std::size_t d = 1; d <= kMaxTage; ++d)
            for (std::size_t p = 1; p <= kMaxStunden; ++p)
                if (d > plan.TageZahl || p > plan.StundenProTag)
                    plan.Stundenart[d][p] = kStundenartUnbenutzt;
        // Slots are numbered only once every cell has its final kind; readLessons later builds its
        // slot labels from these numbers.
        RenumberSlots(plan);
        UpdateMorningHours(plan);
        return true;
    }
    return false;
}

// Makes one subject from one line: the first token gives the names, the first comment the long
// name. Blank lines, refused names and repeated subjects are left out, so the first entry of a
// name counts.
void SpmImport::addSubject(const TSpmLine& line)
{
    tdaten2& plan = m_plan;
    if (line.count() < 1 || refusedName(line.token(1), "Fach") || findSubjectName(line.token(1)) != 0 ||
        tableFull(plan.FaecherZahl >= kMaxFaecher || subjectNames.size() >= kMaxFaecher ||
                      !AllocSubject(plan, plan.FaecherZahl + 1u),
                  "das Fach", line.token(1), kMaxFaecher, "F\xE4" "cher"))
        return;
    // The count rises only after AllocSubject has succeeded for this number, so a failed
    // allocation leaves no counted subject without a record.
    const std::size_t n = ++plan.FaecherZahl;
    InitSubject(plan, n);
    // Ties the name in the file to the plan number. Lessons look up the full name here, since the
    // short name may have been changed to keep it unique.
    subjectNames.push_back({cut(line.token(1), 80), static_cast<int>(n)});
    TFach& f = *plan.subject(n);
    f.Kuerzel = uniqueShortName(EntityKind::Subjects, line.token(1), n);
    f.Planname = cut(line.token(1), 7);
    f.Langname = cut(line.comment1, 30);
}

// Raises Fachflags according to the number after "-fs". Lines for unknown subjects, and values
// that are no number, are passed over.
void SpmImport::applySubjectOptions(const TSpmLine& line)
{
    if (line.count() < 3)
        return;
    const int e = findSubjectName(line.token(1));
    TFach* f = e ? m_plan.subject(static_cast<std::size_t>(subjectNames[e - 1].plan)) : nullptr;
    if (!f)
        return;
    for (std::size_t t = 2; t < line.count(); ++t) {
        if (line.token(t) != "-fs")
            continue;
        const std::optional<double> v = decimalNumber(line.token(t + 1));
        if (!v)
            continue;
        // Smaller values give higher levels: 4 gives 3, "4,4" gives 2, 4.5 gives 1 and 5 gives 0.
        const int at = *v <= 4 ? 3 : *v <= 4.4 ? 2 : *v <= 4.8 ? 1 : 0;
        // The maximum means that a repeated option can raise the value but not lower it.
        f->Fachflags = std::max<std::uint16_t>(f->Fachflags, static_cast<std::uint16_t>(at));
    }
}

bool SpmImport::readSubjects()
{
    subjectNames.clear();
    const auto lines = readLines("Fach.spm");
    if (!lines)
        return false;
    for (const std::string& l : *lines) {
        ++m_readingLine;
        addSubject(TokenizeSpmLine(l));
    }
    // Options refer to subjects by name, so they come after all subjects. The file is optional:
    // without it the subjects still count as read.
    if (const auto options = readLines("FSOpt.spm"))
        for (const std::string& l : *options)
            applySubjectOptions(TokenizeSpmLine(l));
    return true;
}

// A line is one of three things: a comment alone, which may be a heading that sets the use of the
// rooms below it; a room group with "=" as its second token; or a single room.
void SpmImport::addRoom(const TSpmLine& line)
{
    tdaten2& plan = m_plan;
    if (line.count() == 0) {
        if (line.comment1.empty())
            return;
        // Other comments leave roomUse as it is, so a remark between two rooms does not end the
        // section.
        if (line.comment1.find("Klassenr\xE4ume") != std::string::npos)
            roomUse = 0;
        else if (line.comment1.find("Besondere R\xE4ume") != std::string::npos)
            roomUse = 8;
        else if (line.comment1.find("Fachr\xE4ume") != std::string::npos)
            roomUse = 4;
        return;
    }
    if (line.count() >= 2 && line.token(2) == "=") {
        const std::size_t g = std::size_t{plan.FachraumgruppenZahl} + 1;
        if (tableFull(plan.FachraumgruppenZahl >= kMaxFachraumgruppen || !AllocSubjectRoomGroup(plan, g), "die Raumgruppe",
                      line.token(1), kMaxFachraumgruppen, "Fachraumgruppen"))
            return;
        plan.FachraumgruppenZahl = static_cast<std::uint16_t>(g);
        roomGroupNames.push_back({cut(line.token(1), 80), static_cast<int>(g)});
        TFachraumgruppe& group = *plan.subjectRoomGroup(g);
        group.Anzahl = 0;
        // Only rooms read before this line can be found; unknown names are left out. The list
        // holds at most 16 rooms and counts from 1, hence the increment before the store.
        for (std::size_t t = 3; t <= line.count(); ++t)
            if (const int r = findRoomName(line.token(t)); r != 0 && group.Anzahl < 16)
                group.Raeume[++group.Anzahl] = static_cast<std::uint16_t>(roomNames[r - 1].plan);
        return;
    }
    // A room listed a second time is skipped silently, and the first entry stays.
    if (refusedName(line.token(1), "Raum") || findRoomName(line.token(1)) != 0 ||
        tableFull(plan.RaeumeZahl >= kMaxRaeume || !AllocRoom(plan, plan.RaeumeZahl + 1u), "den Raum", line.token(1),
                  kMaxRaeume, "R\xE4ume"))
        return;
    const std::size_t n = ++plan.RaeumeZahl;
    InitRoom(plan, n);
    roomNames.push_back({cut(line.token(1), 80), static_cast<int>(n)});
    TRaum& r = *plan.room(n);
    r.Kuerzel = uniqueShortName(EntityKind::Rooms, line.token(1), n);
    r.Planname = cut(line.token(1), 7);
    // The long name comes from the second comment, as the first may begin with a mark for the
    // room's use.
    r.Langname = cut(line.comment2, 30);
    // A "*" or "#" at the start of the first comment overrides the heading for this room alone;
    // roomUse itself stays for the next one.
    int use = roomUse;
    if (line.comment1.starts_with("*"))
        use = 0;
    else if (line.comment1.starts_with("#"))
        use = 4;
    r.Verwendung = static_cast<std::uint16_t>(use);
}

bool SpmImport::readRooms()
{
    roomNames.clear();
    roomGroupNames.clear();
    // Without this reset the last heading of an earlier reading would apply to the first rooms of
    // the new one.
    roomUse = 0;
    const auto lines = readLines("Raum.spm");
    if (!lines)
        return false;
    for (const std::string& l : *lines) {
        ++m_readingLine;
        addRoom(TokenizeSpmLine(l));
    }
    return true;
}

// Makes one class and enters it and its parts in classNames, all pointing to the same plan number.
// In empty tables "9A = 9Aa 9Ab | 9Ac 9Ad" gives entries 1 to 5 and the splits {2, 3} and {4, 5}.
void SpmImport::addClass(TSpmLine line)
{
    tdaten2& plan = m_plan;
    SplitBarTokens(line);
    if (line.count() < 1 || refusedName(line.token(1), "Klasse") ||
        tableFull(classNames.size() >= kSpmClassNamesMax, "die Klasse", line.token(1), kSpmClassNamesMax,
                  "Klassen und Klassenteile") ||
        tableFull(plan.KlassenZahl >= kMaxKlassen || !AllocClass(plan, plan.KlassenZahl + 1u), "die Klasse", line.token(1),
                  kMaxKlassen, "Klassen"))
        return;
    const std::size_t n = ++plan.KlassenZahl;
    InitClass(plan, n);
    tkla2& k = *plan.schoolClass(n);
    std::fill(k.Plan.begin(), k.Plan.end(), std::int16_t{0});
    classNames.push_back({cut(line.token(1), 80), static_cast<int>(n)});
    k.Kuerzel = uniqueShortName(EntityKind::Classes, line.token(1), n);
    k.Planname = cut(line.token(1), 7);
    k.Langname = cut(line.token(1), 30);
    k.ASVName = k.Kuerzel.str();
    k.Jahrgangsstufe = GetGradeFromClassName(plan, n);
    // Points into classSplits, where an append may move the elements. It is therefore set anew
    // after each append; while it is null, parts get an entry but belong to no split.
    TSpmClassSplit* open = nullptr;
    for (std::size_t t = 2; t <= line.count(); ++t) {
        const std::string& tok = line.token(t);
        if (tok == "|" || tok == "=") {
            if (!tableFull(classSplits.size() >= kSpmClassSplitsMax, "die Teilung der Klasse", line.token(1),
                           kSpmClassSplitsMax, "Klassenteilungen")) {
                classSplits.push_back({static_cast<int>(n), {}});
                open = &classSplits.back();
            } else {
                // Without room for the split its parts must not fall into the previous one.
                open = nullptr;
            }
            continue;
        }
        if (tableFull(classNames.size() >= kSpmClassNamesMax, "den Klassenteil", tok, kSpmClassNamesMax,
                      "Klassen und Klassenteile"))
            continue;
        classNames.push_back({cut(tok, 80), static_cast<int>(n)});
        // The size just after the append is the part's own 1-based number in classNames.
        if (open && open->entries.size() < kSpmGroupEntriesMax)
            open->entries.push_back(static_cast<int>(classNames.size()));
    }
    // The count covers all tokens, separators included. A "12" or "13" anywhere in the short name
    // is enough for the flag.
    if (line.count() > 30 || k.Kuerzel.view().find("12") != std::string_view::npos ||
        k.Kuerzel.view().find("13") != std::string_view::npos)
        k.Klassenflags |= ClassFlag::Pseudo;
    // Finds the class's room in the comment; the longest name wins, so "P10" is not taken for a
    // room P1. Names of one character are ignored, as they would turn up inside ordinary words.
    // The rooms must have been read before the classes.
    std::size_t best = 0;
    int home = 0;
    for (const TSpmName& r : roomNames)
        if (r.name.size() >= 2 && r.name.size() > best && line.comment1.find(r.name) != std::string::npos) {
            best = r.name.size();
            home = r.plan;
        }
    if (home != 0)
        k.Klassenraum = static_cast<std::uint16_t>(home);
}

// Expects a name, "=" and at least one member. Members may be classes or parts of classes; unknown
// names are left out, and the group is kept even if none was found.
void SpmImport::addClassGroup(const TSpmLine& line)
{
    if (line.count() < 3 || line.token(2) != "=" ||
        tableFull(classGroups.size() >= kSpmClassGroupsMax, "die Klassengruppe", line.token(1), kSpmClassGroupsMax,
                  "Klassengruppen"))
        return;
    TSpmClassGroup g{cut(line.token(1), 80), {}};
    for (std::size_t t = 3; t <= line.count() && g.entries.size() < kSpmGroupEntriesMax; ++t)
        if (const int e = findClassName(line.token(t)); e != 0)
            g.entries.push_back(e);
    classGroups.push_back(std::move(g));
}

bool SpmImport::readClasses()
{
    tdaten2& plan = m_plan;
    classNames.clear();
    classGroups.clear();
    classSplits.clear();
    // 0 means that no class for elective lessons exists, which is what parseLessonEntry tests.
    wuClass = wuEntry = 0;
    const auto lines = readLines("Klasse.spm");
    if (!lines)
        return false;
    for (const std::string& l : *lines) {
        ++m_readingLine;
        addClass(TokenizeSpmLine(l));
    }
    // The group file is optional. Only when it can be read is the extra class for elective lessons
    // made.
    if (const auto groups = readLines("Klassenb.spm")) {
        for (const std::string& l : *groups) {
            ++m_readingLine;
            addClassGroup(TokenizeSpmLine(l));
        }
        // When there is no room, the class is left out without a message, and wuEntry stays 0.
        if (plan.KlassenZahl < kMaxKlassen && classNames.size() < kSpmClassNamesMax &&
            AllocClass(plan, plan.KlassenZahl + 1u)) {
            const std::size_t n = ++plan.KlassenZahl;
            InitClass(plan, n);
            tkla2& k = *plan.schoolClass(n);
            std::fill(k.Plan.begin(), k.Plan.end(), std::int16_t{0});
            // Takes the first free short name out of WU0, WU1 and so on, as the school may have
            // such a class already.
            for (int i = 0;; ++i)
                if (FindEntityByShortName(plan, EntityKind::Classes, "WU" + std::to_string(i), n) == 0) {
                    k.Kuerzel = "WU" + std::to_string(i);
                    break;
                }
            k.Planname = "WU";
            k.Langname = "Wahlunterricht";
            k.ASVName = k.Kuerzel.str();
            k.Klassenflags |= ClassFlag::Pseudo;
            classNames.push_back({"", static_cast<int>(n)});
            wuClass = static_cast<int>(n);
            // Lessons refer to the entry in classNames, not to the plan number, so both are kept.
            wuEntry = static_cast<int>(classNames.size());
        }
    }
    return true;
}

// Makes one teacher from the name, an optional class in the second token and options. The classes
// must have been read before, or no class teacher can be set.
void SpmImport::addTeacher(const TSpmLine& line)
{
    tdaten2& plan = m_plan;
    if (line.count() < 1 || refusedName(line.token(1), "Lehrkraft") ||
        tableFull(plan.LehrerZahl >= kMaxLehrer || teacherNames.size() >= kMaxLehrer ||
                      !AllocTeacher(plan, plan.LehrerZahl + 1u),
                  "die Lehrkraft", line.token(1), kMaxLehrer, "Lehrkr\xE4" "fte"))
        return;
    const std::size_t n = ++plan.LehrerZahl;
    InitTeacher(plan, n);
    teacherNames.push_back({cut(line.token(1), 80), static_cast<int>(n)});
    TLehrer& t = *plan.teacher(n);
    t.Planname = cut(line.token(1), 7);
    // The comment serves as the full name, and the token stands in if there is none; a later "-n"
    // replaces either.
    t.Name = cut(line.comment1.empty() ? line.token(1) : line.comment1, 40);
    t.Kuerzel = uniqueShortName(EntityKind::Teachers, line.token(1), n);
    // Parts of a class are in classNames too, so naming a part makes the teacher class teacher of
    // the whole class. If several teachers name one class, the last stays.
    if (line.count() >= 2)
        for (const TSpmName& c : classNames)
            if (c.name == line.token(2))
                if (tkla2* k = plan.schoolClass(static_cast<std::size_t>(c.plan)))
                    k->Klassenleiter = static_cast<std::uint16_t>(n);
    // Starts at the second token because the class may be missing and an option stand in its
    // place.
    for (std::size_t o = 2; o < line.count(); ++o) {
        const std::string& opt = line.token(o);
        if (opt == "-n")
            t.Name = cut(line.token(o + 1), 40);
        else if (opt == "-n2")
            t.Vorname = cut(line.token(o + 1), 40);
        else if (opt == "-w")
            t.Anrede = 1;
        else if (opt == "-m")
            t.Anrede = 2;
    }
}

// Turns the weights of the other program into the plan's own scales. Teachers not found by name
// are passed over.
void SpmImport::applyTeacherWeights(const TSpmLine& line)
{
    if (line.count() < 3)
        return;
    const int e = findTeacherName(line.token(1));
    TLehrer* t = e ? m_plan.teacher(static_cast<std::size_t>(teacherNames[e - 1].plan)) : nullptr;
    if (!t)
        return;
    // The scale runs the other way round: 0 gives 5, 1 gives 4, 2 gives 3, 3 and 4 give 2, 5 gives
    // 1, and more gives 0. Negative numbers change nothing.
    if (const std::optional<int> v = wholeNumber(line.token(3)); v && *v >= 0)
        t->Lueckengewicht = static_cast<std::uint8_t>(*v > 5 ? 0 : *v == 5 ? 1 : *v >= 3 ? 2 : *v == 2 ? 3 : *v == 1 ? 4 : 5);
    for (std::size_t o = 4; o < line.count(); ++o) {
        if (line.token(o) != "-bl")
            continue;
        const std::optional<double> w = decimalNumber(line.token(o + 1));
        if (!w)
            continue;
        // A factor near 1 is neutral: "1,2" gives -1, 1.0 gives 0, 0.8 gives 1, and 0.7 or less
        // gives 2.
        t->Doppellueckengewicht = static_cast<std::int8_t>(*w > 1.3 ? -2 : *w > 1.15 ? -1 : *w > 0.85 ? 0 : *w > 0.7 ? 1 : 2);
        t->Zusatzgewicht = 0;
    }
}

namespace {

// "Hohl*.spm" whatever the case of its letters: folders copied from a Windows share often come
// as HOHL01.SPM.
bool isSpmWeightFile(std::string name)
{
    // The parameter is an unsigned char because tolower is undefined for negative values, which
    // umlauts would give where char is signed.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name.starts_with("hohl") && name.ends_with(".spm");
}

} // namespace

// Reads the teachers first and the weights after them, since weights are matched by teacher name.
// A missing weight file is no failure.
bool SpmImport::readTeachers()
{
    teacherNames.clear();
    const auto lines = readLines("Lehrer.spm");
    if (!lines)
        return false;
    for (const std::string& l : *lines) {
        ++m_readingLine;
        addTeacher(TokenizeSpmLine(l));
    }
    // Of the weight files the newest counts.
    std::string newest;
    // Files in memory carry no time, so the first match is taken.
    if (memoryFiles) {
        for (const auto& [name, bytes] : *memoryFiles)
            if (isSpmWeightFile(name)) {
                newest = name;
                break;
            }
    } else {
        std::error_code ec;
        std::filesystem::file_time_type best{};
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
            const std::string name = entry.path().filename().string();
            if (!isSpmWeightFile(name))
                continue;
            // If the time cannot be read, the smallest possible time comes back, so such a file
            // loses against any file with a real time.
            const auto time = entry.last_write_time(ec);
            // The first match is taken whatever its time: best starts at the clock's epoch, which
            // may lie later than the file's date.
            if (newest.empty() || time > best) {
                newest = name;
                best = time;
            }
        }
    }
    if (!newest.empty())
        if (const auto weights = readLines(newest))
            for (const std::string& l : *weights)
                applyTeacherWeights(TokenizeSpmLine(l));
    return true;
}

// Makes a unit from one line. Apart from the id the tokens have no fixed places: each goes to the
// first field still empty that recognises it, in the order of the tests below. If a teacher and a
// subject share a name, its first occurrence is the teacher, the second the subject. Tokens nobody
// recognises are ignored.
void SpmImport::parseLessonEntry(const TSpmLine& line)
{
    tdaten2& plan = m_plan;
    if (line.count() < 4 ||
        tableFull(units.size() >= kSpmUnitsMax, "die Verplanungseinheit", line.token(1), kSpmUnitsMax, "Verplanungseinheiten"))
        return;
    TSpmUnit u;
    u.id = cut(line.token(1), 20);
    int repeat = 1;
    for (std::size_t t = 2; t <= line.count(); ++t) {
        const std::string& tok = line.token(t);
        // Numbers outside 1 to 15, and any number after the length is set, fall through to the
        // names, so a room called 101 can still be found.
        if (u.length == 0)
            if (const std::optional<int> v = wholeNumber(tok); v && *v >= 1 && *v <= 15) {
                u.length = static_cast<std::uint8_t>(*v);
                continue;
            }
        // The token must be folded exactly as readLessons folded the labels. Slots above 255 do
        // not fit the 8-bit time code and are passed over.
        if (u.timeCode == 0)
            if (const auto s = m_slotLabels.find(programState().Grossklein ? tok : UpperCaseGerman(tok));
                s != m_slotLabels.end() && s->second <= 255) {
                u.timeCode = static_cast<std::uint8_t>(s->second);
                continue;
            }
        if (u.teacher == 0)
            if (const int e = findTeacherName(tok)) {
                u.teacher = e;
                continue;
            }
        // Classes and their parts come before groups. With kSpmClassGroupRef set, klasse is a
        // number in classGroups; without it, one in classNames.
        if (u.klasse == 0) {
            if (const int e = findClassName(tok)) {
                u.klasse = e;
                continue;
            }
            if (const int g = findClassGroup(tok)) {
                u.klasse = g;
                u.flags |= kSpmClassGroupRef;
                continue;
            }
        }
        if (u.subject == 0)
            if (const int e = findSubjectName(tok)) {
                u.subject = e;
                continue;
            }
        // As with the class, a single room wins over a group, and kSpmRoomGroupRef tells which
        // table the number belongs to.
        if (u.room == 0) {
            if (const int e = findRoomName(tok)) {
                u.room = e;
                continue;
            }
            if (const int g = findRoomGroupName(tok)) {
                u.room = g;
                u.flags |= kSpmRoomGroupRef;
                continue;
            }
        }
        // "*3" asks for three units in all; at most three digits are read.
        if (repeat == 1 && tok.starts_with("*"))
            repeat = numberOfChars(tok, 2, 4, 1);
    }
    // Special hours named in a text: consultation, free period, directorate, staff council.
    const auto special = [&](std::string_view text, bool shortConsultation) -> int {
        // The tests respect case and the first hit decides. The number returned is stored negated
        // in specialOrUnit, and 0 means nothing special.
        if (text.find("Spre") != std::string_view::npos ||
            (shortConsultation && text.find("Spr") != std::string_view::npos))
            return 4;
        if (text.find("Pr\xE4s") != std::string_view::npos)
            return 12;
        if (text.find("Dir") != std::string_view::npos)
            return 7;
        if (text.find("Pers") != std::string_view::npos)
            return 6;
        return 0;
    };
    TLehrer* teacher = u.teacher ? plan.teacher(static_cast<std::size_t>(teacherNames[u.teacher - 1].plan)) : nullptr;
    const auto markTeacher = [&](int number) {
        if (!teacher)
            return;
        if (number == 7)
            teacher->Funktion |= 1;
        else if (number == 6)
            teacher->Funktion |= 2;
    };
    bool isSpecial = false;
    // A teacher and a subject without a class are either a special hour, told by the subject's
    // name, or an elective lesson, which gets the WU class and so counts as an ordinary lesson
    // below.
    if (u.teacher && u.subject && !u.klasse) {
        if (const int s = special(subjectNames[u.subject - 1].name, true)) {
            u.flags |= kSpmSpecial;
            u.specialOrUnit = -s;
            markTeacher(s);
            isSpecial = true;
        } else if (wuEntry != 0) {
            u.klasse = wuEntry;
        }
    }
    // An ordinary lesson needs teacher, class and subject; without a stated length it lasts one
    // period.
    if (!isSpecial && u.teacher && u.klasse && u.subject) {
        if (u.length == 0)
            u.length = 1;
    } else if (!isSpecial) {
        // Whatever lacks one of the three is kept as a special unit with -1, unless its id names
        // something more exact.
        u.flags |= kSpmSpecial;
        u.specialOrUnit = -1;
        if (u.teacher && !u.subject) {
            // In an id only the longer "Spre" names a consultation hour.
            if (const int s = special(u.id, false)) {
                u.specialOrUnit = -s;
                markTeacher(s);
            }
            // A unit without a subject that fills the whole day is a day off: with 6 periods a
            // day, one of length 6.
            if (teacher && u.length == plan.StundenProTag) {
                ++teacher->FreieTage;
                // If the time is known too, the day off is fixed. Day 3 sets bit 2, which is the
                // value 4. The check against SlotZahl keeps the index within the numbered slots.
                if (u.timeCode != 0 && u.timeCode <= plan.SlotZahl) {
                    const std::uint8_t day = plan.SlotTag[u.timeCode];
                    if (day >= 1 && day <= kMaxTage)
                        teacher->FesteFreieTage |= static_cast<std::uint8_t>(1u << (day - 1));
                }
            }
        }
    }
    // Incomplete units are stored as well, so that Gleich.spm can refer to them by id.
    units.push_back(u);
    // U1 with "*3" also gives U2 and U3, alike in all but the id. At the limit the remaining
    // copies are left out.
    for (int r = 1; r < repeat && units.size() < kSpmUnitsMax; ++r) {
        TSpmUnit copy = units.back();
        copy.id = nextId(copy.id);
        units.push_back(copy);
    }
}

// Puts the units named in one line into a common group. "*3 U1 V1" makes three groups: U1 with V1,
// U2 with V2, and U3 with V3.
void SpmImport::applySimultaneousLine(const TSpmLine& line)
{
    if (line.count() < 2)
        return;
    std::vector<std::string> ids = line.tokens;
    int repeat = 1;
    if (ids.front().starts_with("*")) {
        // With the repeat in front, three tokens are needed for the same minimum of two ids.
        if (line.count() < 3)
            return;
        repeat = numberOfChars(ids.front(), 2, 5, 1);
        ids.erase(ids.begin());
    }
    // A negative repeat becomes 0 and makes no group; the upper bound keeps a huge number from
    // running on without use.
    repeat = std::clamp(repeat, 0, static_cast<int>(kSpmUnitsMax));
    for (int r = 0; r < repeat; ++r) {
        ++groupCounter;
        for (std::string& id : ids) {
            // Several units may share an id, and all of them join. A unit already in a group keeps
            // it, so the earlier line wins.
            if (const std::vector<int>* same = unitsWithId(id))
                for (const int n : *same)
                    if (TSpmUnit& u = *unit(n); u.group == 0)
                        u.group = groupCounter;
            // The ids are advanced in place, ready for the next round.
            id = nextId(id);
        }
    }
}

// Comes last of the readers: the tokens are told apart by the names of teachers, classes, subjects
// and rooms, and by the slots of the time frame.
bool SpmImport::readLessons()
{
    units.clear();
    // Emptied together with units; otherwise the index would hold numbers of units that are gone.
    m_unitIds.clear();
    m_unitsIndexed = 0;
    // 0 marks a unit without a group, so the first group gets 1.
    groupCounter = 0;
    // The slots as FindEntityByShortName finds them (the first slot of a label wins), made once.
    m_slotLabels.clear();
    const bool fold = !programState().Grossklein;
    for (std::size_t s = 1; s <= m_plan.SlotZahl; ++s)
        for (const std::string& label : {FormatSlotLabel(m_plan, s), FormatSlotShortLabel(m_plan, s)})
            m_slotLabels.emplace(fold ? UpperCaseGerman(label) : label, static_cast<int>(s));
    const auto lines = readLines("Unter.spm");
    if (!lines)
        return false;
    for (const std::string& l : *lines) {
        ++m_readingLine;
        parseLessonEntry(TokenizeSpmLine(l));
    }
    // Groups refer to units by id, so all units must be in place first. Without this file the
    // lessons still count as read.
    if (const auto same = readLines("Gleich.spm"))
        for (const std::string& l : *same)
            applySimultaneousLine(TokenizeSpmLine(l));
    return true;
}

} // namespace korva::exchange
