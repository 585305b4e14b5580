#pragma once
// The one place every plan test writes to: a result with its title, its lines and the number of
// findings, and the protocol the user collects results into. The plan tests window shows a
// result, the printing subsystem prints its lines, and the protocol is saved as a text file.

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace korva {

// How a result ends: a test list says "no defect", a comparison "no differences".
enum class ResultKind { TestList, Comparison };

struct TestResult {
    std::string title;
    std::vector<std::string> lines;
    std::size_t count = 0; // finding lines; headings and blank lines do not count
    // A result shown as a grid (the gap statistics): the heading row, then one row per entry.
    std::vector<std::vector<std::string>> grid;

    void finding(std::string line)
    {
        lines.push_back(std::move(line));
        ++count;
    }
    void text(std::string line) { lines.push_back(std::move(line)); }
    void clear()
    {
        title.clear();
        lines.clear();
        grid.clear();
        count = 0;
    }
};

// A finding in the program's established words, then what to do about it as a sentence of its
// own: users and the manual quote the finding, so the advice never replaces it.
std::string FindingWithAdvice(const std::string& finding, const std::string& advice);

// "== kein Mangel gefunden ==" (or "== keine Unterschiede gefunden ==" for a comparison),
// "== 1 Eintrag ==", "== n Einträge ==".
std::string FormatResultSummary(std::size_t count, ResultKind kind);
// The result's lines followed by its summary line.
std::vector<std::string> ResultLinesWithSummary(const TestResult& result, ResultKind kind);

class TestProtocol {
public:
    // The title, then the lines.
    void append(const std::string& title, const std::vector<std::string>& lines);
    void clear() { m_lines.clear(); }
    const std::vector<std::string>& lines() const { return m_lines; }
    // All lines joined by CR LF.
    std::string text() const;
    // Writes the protocol whole (Windows-1252, CR LF). On failure `error` gets the German
    // message naming the file and the cause.
    bool save(const std::filesystem::path& file, std::string& error) const;

private:
    std::vector<std::string> m_lines;
};

// Text cut or padded with blanks to the width (for grid rows turned into lines).
std::string FitToWidth(const std::string& text, std::size_t width);
// A grid row as one line: the first cell fitted to `first` characters, every further cell to
// `others`.
std::string GridRowLine(const std::vector<std::string>& row, std::size_t first, std::size_t others);
// Text padded with blanks to at least the width.
std::string PadRight(const std::string& text, std::size_t width);

} // namespace korva
