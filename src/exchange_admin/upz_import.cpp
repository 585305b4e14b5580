// Teaching obligations from the WinLD reports or the ASV export into the plan's teachers.

#include "exchange_admin/upz_import.h"

#include "exchange_admin/exchange_encoding.h"
#include "platform/files.h"
#include "plandata/csv_line.h"
#include "plandata/entity_kinds.h"
#include "plandata/basic_helpers.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/program_settings.h"
#include "plandata/tdaten2.h"
#include "platform/files.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <optional>

namespace korva::exchange {

namespace {

constexpr std::uintmax_t kMaxReportBytes = 16u << 20;
// Bits of the teacher's Flags field; TransferUpzRows changes these two and leaves the others as
// they are.
constexpr std::uint16_t kFlagReducible = 2;
constexpr std::uint16_t kFlagPartTime = 4;

// Removes blanks only, not tabs or other white space. A text of nothing but blanks becomes empty.
std::string trim(std::string_view s)
{
    const std::size_t a = s.find_first_not_of(' ');
    if (a == std::string_view::npos)
        return {};
    const std::size_t b = s.find_last_not_of(' ');
    return std::string(s.substr(a, b - a + 1));
}

// Columns from..to (1-based, inclusive) of a line; what the line does not reach is missing.
std::string_view columns(std::string_view line, long from, long to)
{
    // Asking for columns 4 to 8 of "ABCDE" gives "DE"; a start beyond the end, or below 1, gives
    // an empty view. The result points into the line and must not outlive it.
    if (from < 1 || to < from || static_cast<std::size_t>(from) > line.size())
        return {};
    const std::size_t start = static_cast<std::size_t>(from - 1);
    return line.substr(start, std::min<std::size_t>(static_cast<std::size_t>(to - from + 1), line.size() - start));
}

// Leading blanks are allowed, nothing may follow the digits; anything else reads as 0.
std::int32_t number(std::string_view s)
{
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    // A trailing blank counts as something after the digits: " 7" reads as 7, but "7 " as 0. A
    // minus sign is accepted, a plus sign is not, and a value too large for 32 bits also gives 0.
    std::int32_t v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size())
        return 0;
    return v;
}

std::int32_t obligationOf(std::string_view text)
{
    // A value in brackets takes precedence: "27(24)" gives 24, plain "27" gives 27. Without a
    // complete pair of brackets the whole text must be a number, so a cut-off "27(24" gives 0.
    const std::string t = trim(text);
    const std::size_t open = t.find('(');
    const std::size_t close = t.find(')');
    if (open != std::string::npos && close != std::string::npos && close > open)
        return number(std::string_view(t).substr(open + 1, close - open - 1));
    return number(t);
}

// `start` is an index from 0, but the result is a line number from 1, so that 0 can mean "not
// found". The number sits in the three columns that end two before the short name's column, and
// must be right-aligned there because of how number() treats trailing blanks.
std::size_t findTeacherBlock(const std::vector<std::string>& lines, long x, int n, std::size_t start)
{
    for (std::size_t i = start; i < lines.size(); ++i) {
        const std::string_view c = columns(lines[i], x - 4, x - 2);
        if (!c.empty() && number(c) == n && c.find_first_not_of(' ') != std::string_view::npos)
            return i + 1;
    }
    return 0;
}

// Cuts fixed columns relative to `x` from the block's lines. `first` is the line number that
// findTeacherBlock returned, counted from 1.
void readTeacherBlock(const std::vector<std::string>& lines, long x, std::size_t first, UpzImportRow& row)
{
    // `k` counts from the block's first line. Past the end of the report the line is empty, so a
    // block cut short gives empty texts and zeros rather than an access out of range.
    auto line = [&](std::size_t k) -> std::string_view {
        const std::size_t i = first - 1 + k;
        return i < lines.size() ? std::string_view(lines[i]) : std::string_view();
    };
    row.Erm = row.Anr = row.Mehr = row.Mind = 0;
    row.Name = trim(columns(line(0), x, x + 17));
    row.Kuerzel = trim(columns(line(1), x, x + 3));
    const std::string_view l2 = line(2);
    row.UPZ = obligationOf(columns(l2, x, x + 5));
    if (static_cast<long>(l2.size()) >= x + 6)
        row.Mehr = number(columns(l2, x + 6, x + 7));
    if (static_cast<long>(l2.size()) >= x + 10)
        row.Mind = number(columns(l2, x + 10, x + 11));
    // The line at offset 3 is not used. Here the letters A and B each introduce a single digit,
    // and both digits add up to Erm; without its letter a digit is ignored.
    const std::string_view l4 = line(4);
    if (columns(l4, x + 6, x + 6) == "A")
        row.Erm += number(columns(l4, x + 7, x + 7));
    if (columns(l4, x + 10, x + 10) == "B")
        row.Erm += number(columns(l4, x + 11, x + 11));
    // Blanks are removed first, then the text is cut into groups of four whose last two characters
    // are the value. "AB02CD11" gives 2 + 11 = 13, and a rest of fewer than four characters is
    // ignored.
    std::string credits;
    for (char c : columns(l4, x + 24, x + 123))
        if (c != ' ')
            credits += c;
    for (std::size_t g = 0; g + 4 <= credits.size(); g += 4)
        row.Anr += number(std::string_view(credits).substr(g + 2, 2));
    row.ErmAnr = row.Erm + row.Anr;
}

std::vector<std::string> trimmedLines(const std::vector<std::string>& lines)
{
    std::vector<std::string> out;
    out.reserve(lines.size());
    for (const std::string& l : lines)
        out.push_back(trim(l));
    return out;
}

// Gives nullopt when the file yields no content, which callers turn into their own message.
// Through `undecodable` come the lines that could not be decoded, numbered from 1, as
// ParseAsvUpzExport expects them.
std::optional<std::vector<std::string>> loadLines(const std::filesystem::path& path, TextEncoding encoding,
                                                  std::vector<std::size_t>* undecodable = nullptr)
{
    auto bytes = platform::readWholeFile(path, kMaxReportBytes);
    if (!bytes)
        return std::nullopt;
    std::vector<std::size_t> bad;
    auto lines = DecodeLines(*bytes, encoding, bad);
    if (undecodable)
        *undecodable = std::move(bad);
    return lines;
}

void addUpzWarning(UpzReadResult& result, const std::string& text)
{
    // Several warnings share one text, separated by carriage returns, with none before the first.
    result.warning += (result.warning.empty() ? "" : "\r") + text;
}

// A row whose short name holds a control character is left out, with the reason.
bool refusedUpzShortName(UpzReadResult& result, std::size_t line, std::string_view shortName)
{
    const std::string problem = ControlCharacterProblem(shortName);
    if (problem.empty())
        return false;
    // The literal is split after \xFC because the following "b" is a hex digit and would otherwise
    // be read as part of the escape. The same applies to the other split umlauts in these
    // messages.
    addUpzWarning(result, "Zeile " + std::to_string(line) + ": " + problem + " und wird nicht \xFC" "bernommen. Das K\xFCrzel "
                          "im anderen Programm berichtigen und neu exportieren.");
    return true;
}

// The rows of a report or export beyond the table: named once with the first line left out.
std::string tooManyRowsText(std::size_t line)
{
    return "Zeile " + std::to_string(line) + ": Es werden h\xF6" "chstens " + std::to_string(kUpzMaxRows)
         + " Lehrkr\xE4" "fte \xFC" "bernommen; diese und alle weiteren fehlen. Die Datei auf die Lehrkr\xE4" "fte des "
           "Stundenplans beschr\xE4nken.";
}

} // namespace

// Finds the short-name column from the heading, then reads the numbered teacher blocks one after
// another, and finally adds the working time accounts from the second report if there is one.
UpzReadResult ParseLunte3(const std::vector<std::string>& rawLunte, const std::vector<std::string>* rawLupz)
{
    UpzReadResult result;
    // Column positions count on the trimmed lines. The heading, the blocks and the search must all
    // use this same list, or the columns would not match.
    const std::vector<std::string> lines = trimmedLines(rawLunte);
    long x = 0;
    for (const std::string& l : lines) {
        const std::size_t p = l.find("K\xFCrzel");
        if (p != std::string::npos) {
            // Turns the position into a column counted from 1. A heading that starts at the sixth
            // character gives x = 6: numbers are then looked for in columns 2 to 4 and short names
            // in columns 6 to 9.
            x = static_cast<long>(p) + 1;
            break;
        }
    }
    if (x < 4) {
        result.error = "Fehler im LD-Bericht: keine Spalte \"K\xFCrzel\" ab der 4. Stelle einer Zeile gefunden; der Bericht "
                       "wird nicht eingelesen. Den Lehrerbericht LUNTE3.TXT in WinLD neu erstellen.";
        return result;
    }
    std::size_t start = 2;
    // Blocks must be numbered 1, 2, 3 and so on. The first number not found ends the reading, so a
    // gap in the numbering also ends it. A refused row still uses up its number.
    for (int n = 1;; ++n) {
        const std::size_t first = findTeacherBlock(lines, x, n, start);
        if (first == 0)
            break;
        // Tested only after another block was found, so a report that fills the table exactly
        // gives no warning.
        if (result.rows.size() >= kUpzMaxRows) {
            addUpzWarning(result, tooManyRowsText(first + 1));
            break;
        }
        UpzImportRow row;
        readTeacherBlock(lines, x, first, row);
        // The short name stands in the block's second line.
        if (!refusedUpzShortName(result, first + 1, row.Kuerzel.view()))
            result.rows.push_back(row);
        start = first + 1; // two lines after the block's first line, counted from 1
    }
    if (rawLupz) {
        const std::vector<std::string> lupz = trimmedLines(*rawLupz);
        for (UpzImportRow& row : result.rows) {
            // The second report has 15 columns for the name, while the block reader takes up to
            // 18. The name is therefore cut to 15 and trimmed again before comparing, or long
            // names would never match.
            const std::string name = trim(row.Name.view().substr(0, std::min<std::size_t>(15, row.Name.size())));
            std::string shortName;
            for (char c : row.Kuerzel.view())
                if (c != ' ')
                    shortName += c;
            // Skips the first line. Name and short name must both agree, the short name without
            // its blanks. The first match wins, and a row without a match keeps the AZK it had.
            for (std::size_t i = 1; i < lupz.size(); ++i) {
                std::string lineShort;
                for (char c : columns(lupz[i], 72, 75))
                    if (c != ' ')
                        lineShort += c;
                if (trim(columns(lupz[i], 7, 21)) == name && lineShort == shortName) {
                    row.AZK = number(columns(lupz[i], 42, 43));
                    break;
                }
            }
        }
    }
    return result;
}

// LUNTE3.TXT is required, LUPZ.TXT is optional. File names are matched without regard to case.
UpzReadResult ReadWinLdUpzReports(const std::filesystem::path& folder)
{
    UpzReadResult result;
    const auto lunte = loadLines(platform::findFileIgnoringCase(folder, "LUNTE3.TXT"), TextEncoding::Windows1252);
    if (!lunte) {
        result.error = "Die Datei LUNTE3.TXT wurde nicht gefunden! Den Lehrerbericht aus WinLD in den gew\xE4hlten Ordner "
                       "exportieren oder den Ordner mit dem Bericht w\xE4hlen.";
        return result;
    }
    const auto lupz = loadLines(platform::findFileIgnoringCase(folder, "LUPZ.TXT"), TextEncoding::Windows1252);
    result = ParseLunte3(*lunte, lupz ? &*lupz : nullptr);
    // Added after parsing, because the assignment above replaces the whole result, and left out
    // when parsing failed, so that the error stands alone.
    if (!lupz && result.error.empty())
        addUpzWarning(result, "Die Arbeitszeitkontodaten konnten nicht geladen werden! LUPZ.TXT fehlt im Ordner von "
                              "LUNTE3.TXT; die Arbeitszeitkonten bleiben 0. Den Bericht LUPZ.TXT aus WinLD in denselben "
                              "Ordner exportieren.");
    return result;
}

// Judges the format by the first line, then reads the lines into rows. `undecodable` holds line
// numbers from 1 that are to be left out.
UpzReadResult ParseAsvUpzExport(const std::vector<std::string>& lines, const std::vector<std::size_t>& undecodable)
{
    UpzReadResult result;
    CsvFieldList f;
    int count = 0;
    SplitQuotedCsvLine(lines.empty() ? std::string_view() : std::string_view(lines.front()), f, count);
    // Fewer than 14 fields refuses the whole file. From 14 to 16 fields it is read with a warning
    // about the old format.
    if (count < 14) {
        result.error = "Zuwenig Felder:" + (lines.empty() ? std::string() : lines.front()) + "\r" +
                       "Sie verwenden vermutlich ein falsches Exportformat: die erste Zeile hat " + std::to_string(count)
                       + " Felder, der UPZ-Export hat mindestens 14. Die Datei wird nicht eingelesen; den UPZ-Export in "
                         "der ASV neu erstellen.";
        return result;
    }
    if (count < 17)
        result.warning = "Sie verwenden vermutlich das alte Exportformat.\rBeachten Sie die Werte der Spalte "
                         "SollUs_neu\rIm Downloadbereich (Rubrik Hilfsmittel)  finden Sie das neue Format.";
    // Starts at 0, so the line that settled the format is also read as a row.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (result.rows.size() >= kUpzMaxRows) {
            addUpzWarning(result, tooManyRowsText(i + 1));
            break;
        }
        // Skipped without a word here, because ReadAsvUpzExportFile names these lines in its own
        // message.
        if (std::find(undecodable.begin(), undecodable.end(), i + 1) != undecodable.end())
            continue;
        // `count` now belongs to this line, so the checks below decide line by line which of the
        // later fields are taken over.
        SplitQuotedCsvLine(lines[i], f, count);
        UpzImportRow row;
        if (refusedUpzShortName(result, i + 1, trim(f[1])))
            continue;
        row.Kuerzel = trim(f[1]);
        row.Name = f[2];
        row.Erm = number(f[4]);
        row.Anr = number(f[5]);
        row.AZK = number(f[6]);
        row.UPZ = number(f[7]);
        row.UPZmin = number(f[8]);
        row.UPZmax = number(f[9]);
        row.UPZvorl = number(f[10]);
        row.Mind = number(f[11]);
        row.Mehr = number(f[12]);
        row.Mehrarbeit = number(f[13]);
        // Only the exact text "ja" means full time; anything else makes TransferUpzRows set the
        // part-time flag.
        row.Vollzeit = f[14] == "ja";
        if (count >= 16) {
            row.Abord = number(f[16]);
            row.AndGes = number(f[17]);
            row.AndWiss = number(f[18]);
        }
        if (count >= 19)
            row.Ausf = number(f[19]);
        if (count >= 20)
            row.SollUs = number(f[20]);
        // No field of the export is read for this. Unless the row is changed before the transfer,
        // TransferUpzRows clears the reducible flag for part-time teachers and sets it for
        // full-time ones.
        row.Reduzierbar = false;
        row.ErmAnr = row.Erm + row.Anr;
        result.rows.push_back(row);
    }
    return result;
}

// Ends in one of three ways: all lines parsed, the file refused, or the readable lines parsed with
// a warning that names the others.
UpzReadResult ReadAsvUpzExportFile(const std::filesystem::path& path)
{
    std::vector<std::size_t> undecodable;
    const auto lines = loadLines(path, TextEncoding::Utf8, &undecodable);
    const std::string name = SettingsTextFromPath(path.filename());
    if (!lines) {
        UpzReadResult result;
        result.error = "Die Datei " + name + " kann nicht gelesen werden. Die Datei und ihren Ordner pr\xFC" "fen oder den "
                       "UPZ-Export in der ASV neu erstellen.";
        return result;
    }
    if (undecodable.empty())
        return ParseAsvUpzExport(*lines);
    const std::string decoding = UndecodableLinesMessage(name, undecodable, TextEncoding::Utf8) +
                                 "\rSpeichern Sie die Datei in UTF-8 oder exportieren Sie sie erneut aus der ASV.";
    // Without its first line the format cannot be told.
    if (undecodable.front() == 1) {
        UpzReadResult result;
        result.error = decoding;
        return result;
    }
    UpzReadResult result = ParseAsvUpzExport(*lines, undecodable);
    // The decoding message goes first, with an empty line before the parser's own warnings. If
    // parsing failed, the error stays without it.
    if (result.error.empty())
        result.warning = decoding + (result.warning.empty() ? "" : "\r\r" + result.warning);
    return result;
}

// Has to run before CountUnmatched, AddMissingTeachers and TransferUpzRows, which all go by
// Planlehrer and take 0 as "no teacher in the plan".
void MatchPlanTeachers(const tdaten2& plan, std::vector<UpzImportRow>& rows)
{
    for (UpzImportRow& row : rows)
        row.Planlehrer = FindEntityByShortName(plan, EntityKind::Teachers, row.Kuerzel.view());
}

// Compares both ways: rows without a plan teacher and plan teachers without a row.
// UpzTransferQuestion turns the two lists into its text.
UpzUnmatched CountUnmatched(const tdaten2& plan, const std::vector<UpzImportRow>& rows)
{
    UpzUnmatched u;
    for (const UpzImportRow& row : rows)
        if (row.Planlehrer == 0)
            u.rowsWithoutTeacher.push_back(row.Kuerzel.str());
    for (std::uint16_t t = 1; t <= plan.LehrerZahl; ++t) {
        const bool referred = std::any_of(rows.begin(), rows.end(), [&](const UpzImportRow& r) { return r.Planlehrer == t; });
        if (!referred)
            u.teachersWithoutRow.push_back(GetEntityShortName(plan, EntityKind::Teachers, t));
    }
    return u;
}

int AddMissingTeachers(tdaten2& plan, std::vector<UpzImportRow>& rows)
{
    int added = 0;
    for (UpzImportRow& row : rows) {
        // Rows already matched never reach AddTeacher, so a second call does not add them again. A
        // row that AddTeacher refuses keeps 0 and is later passed over by TransferUpzRows.
        if (row.Planlehrer != 0 || !AddTeacher(plan, row.Kuerzel.view()))
            continue;
        // Relies on AddTeacher putting the new teacher at the end, so that LehrerZahl is its
        // number.
        TLehrer* t = plan.Lehrer[plan.LehrerZahl];
        if (t)
            t->Name = row.Name.view();
        row.Planlehrer = plan.LehrerZahl;
        ++added;
    }
    return added;
}

// Overwrites the matched teachers' values and returns the number of rows applied. If two rows
// point to the same teacher, the later one wins and both are counted.
int TransferUpzRows(tdaten2& plan, const std::vector<UpzImportRow>& rows, const UpzTransferOptions& options)
{
    int count = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const UpzImportRow& row = rows[i];
        // The selection counts rows from 1 by their place in the list, so the rows must not be
        // reordered between selecting and transferring. Without a selection all rows are taken.
        if (options.selection && !IsSetMember(i + 1, *options.selection))
            continue;
        TLehrer* t = row.Planlehrer != 0 ? plan.Lehrer[row.Planlehrer] : nullptr;
        if (!t)
            continue;
        t->UPZ = row.UPZ;
        t->Ermaessigungen = row.Erm;
        t->Anrechnungen = row.Anr;
        t->Arbeitszeitkonto = row.AZK;
        t->AbzugSumme = row.ErmAnr;
        t->Mehrung = row.Mehr;
        // Drops the sign: a reduction of -2 and one of 2 are both stored as 2.
        t->Minderung = std::abs(row.Mind);
        if (options.mode == UpzMode::WinLd) {
            // WinLD rows only ever set this flag. A teacher who already has it keeps it, even with
            // another obligation.
            if (options.reducibleAt27Or28 && (row.UPZ == 27 || row.UPZ == 28))
                t->Flags |= kFlagReducible;
        } else {
            t->SollUsNeu = static_cast<float>(row.UPZmax);
            // Has to come before the full-time branch, which sets the flag whatever Reduzierbar
            // says. Full time with flags 4 stays 4 here and then becomes 2; part time with flags 2
            // becomes 0 here and then 4.
            t->Flags = static_cast<std::uint16_t>(row.Reduzierbar ? (t->Flags | kFlagReducible) : (t->Flags & ~kFlagReducible));
            if (row.Vollzeit) {
                // Replaces the UPZ written above, so a full-time teacher gets the row's maximum
                // and not its UPZ value.
                t->UPZ = row.UPZmax;
                t->Flags = static_cast<std::uint16_t>((t->Flags & ~kFlagPartTime) | kFlagReducible);
            } else {
                t->Flags |= kFlagPartTime;
            }
            // The credits are taken off the target hours: 27 - 3 gives 24. With 2 - 5 the clamp
            // gives 0, where the 16-bit cast alone would turn -3 into 65533.
            if (options.takeTargetHours)
                t->SollStunden = static_cast<std::uint16_t>(std::clamp(row.SollUs - row.Anr, 0, 65535));
        }
        ++count;
    }
    return count;
}

// An empty text means that both sides match and there is nothing to ask. Otherwise each list gets
// its own paragraph, and the closing question covers both.
std::string UpzTransferQuestion(const UpzUnmatched& u)
{
    if (u.rowsWithoutTeacher.empty() && u.teachersWithoutRow.empty())
        return {};
    auto list = [](const std::vector<std::string>& names) {
        std::string s;
        for (const std::string& n : names)
            s += n + " ";
        return s;
    };
    std::string q = "Hinweise:\r";
    if (!u.rowsWithoutTeacher.empty())
        q += "\r" + std::to_string(u.rowsWithoutTeacher.size()) + " Lehrer des Exports existieren im Stundenplan noch nicht:" +
             "\r" + list(u.rowsWithoutTeacher) + "\rIhre Daten werden nicht \xFC" "bertragen; die Lehrkr\xE4" "fte in den "
             "Stammdaten anlegen oder ihre K\xFCrzel angleichen.\r";
    if (!u.teachersWithoutRow.empty())
        q += "\r" "F\xFCr " + std::to_string(u.teachersWithoutRow.size()) +
             " Lehrer der Stundenplandatei k\xF6nnen keine Daten aus der ASV importiert werden:" + "\r" +
             list(u.teachersWithoutRow) + "\rIhre Werte bleiben, wie sie sind; die K\xFCrzel im Export pr\xFC" "fen.\r";
    return q + "\r" + "Dennoch \xFC" "bertragen?";
}

std::string UpzTransferDoneMessage(int count)
{
    return "Die UPZ-Daten von " + std::to_string(count) + " Lehrkr\xE4" "ften wurden \xFC" "bernommen.";
}

} // namespace korva::exchange
