/*
 * Builds the wording and layout of test output: a finding joined with its advice, the closing
 * summary line, and grid rows flattened to fixed-width columns. The protocol gathers titles and
 * lines in memory as they are appended; save writes exactly what text() builds and hands a failure
 * back as a message.
 */
#include "checks/test_report.h"

#include "platform/files.h"

namespace korva {

std::string FindingWithAdvice(const std::string& finding, const std::string& advice)
{
    if (advice.empty())
        return finding;
    std::string line = finding;
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    // A finding with nothing left after trimming counts as ended, so no stray full stop is put
    // before the advice. "Raum A  " with "Verlegen." becomes "Raum A. Verlegen."
    const char last = line.empty() ? '.' : line.back();
    const bool ended = last == '.' || last == '!' || last == '?';
    return line + (ended ? " " : ". ") + advice;
}

std::string FormatResultSummary(std::size_t count, ResultKind kind)
{
    if (count == 0)
        return kind == ResultKind::Comparison ? "== keine Unterschiede gefunden ==" : "== kein Mangel gefunden ==";
    if (count == 1)
        return "== 1 Eintrag ==";
    return "== " + std::to_string(count) + " Eintr\xE4ge ==";
}

std::vector<std::string> ResultLinesWithSummary(const TestResult& result, ResultKind kind)
{
    std::vector<std::string> lines = result.lines;
    lines.push_back(FormatResultSummary(result.count, kind));
    return lines;
}

void TestProtocol::append(const std::string& title, const std::vector<std::string>& lines)
{
    m_lines.push_back(title);
    m_lines.insert(m_lines.end(), lines.begin(), lines.end());
}

std::string TestProtocol::text() const
{
    std::string out;
    for (const std::string& line : m_lines) {
        out += line;
        out += "\r\n";
    }
    return out;
}

bool TestProtocol::save(const std::filesystem::path& file, std::string& error) const
{
    // The line ends are already CR LF in the text passed on.
    const platform::FileResult written = platform::writeFileAtomically(file, text());
    if (written)
        return true;
    error = "Das Protokoll konnte nicht in die Datei " + file.string() + " geschrieben werden: " + written.error;
    return false;
}

std::string FitToWidth(const std::string& text, std::size_t width)
{
    // Cutting comes first, so resize can only add blanks: "Montag" at width 3 gives "Mon", "Mo"
    // gives "Mo ".
    std::string out = text.substr(0, width);
    out.resize(width, ' ');
    return out;
}

std::string GridRowLine(const std::vector<std::string>& row, std::size_t first, std::size_t others)
{
    std::string line;
    for (std::size_t i = 0; i < row.size(); ++i)
        line += FitToWidth(row[i], i == 0 ? first : others);
    return line;
}

// Unlike FitToWidth this never cuts, so a longer text pushes the columns after it to the right.
std::string PadRight(const std::string& text, std::size_t width)
{
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

} // namespace korva
