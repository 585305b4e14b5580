#pragma once
// Splitting and joining the record lines of the plan file: double-quoted fields separated by
// commas, no escaping, at most 50 fields. The split form points into the line (no copies), so
// reading a whole plan does not allocate per field.

#include <array>
#include <string>
#include <string_view>

namespace korva {

constexpr int kMaxLineFields = 50;

struct LineFields {
    std::array<std::string_view, kMaxLineFields + 1> field{}; // 1-based; [0] unused
    int count = 0;

    // Field n, or "" when the line has fewer fields.
    std::string_view operator[](int n) const
    {
        return n >= 1 && n <= count ? field[static_cast<size_t>(n)] : std::string_view{};
    }
};

// Same rules as the quoted CSV line split: a quote inside a value ends it, text outside quotes
// reads as an empty field, a trailing comma adds no field, fields after the 50th are dropped.
void SplitLineFields(std::string_view line, LineFields& out);

// Appends a field's text as the file can hold it: a double quote becomes an apostrophe, a
// line break a blank.
void appendFieldText(std::string& out, std::string_view text);

// Builds record lines into one output text. Fields are set by number; `finish(n)` joins fields
// 1..n (trailing empty fields dropped, empty fields written as nothing between commas), appends
// CR LF and clears the fields for the next line. Field buffers are reused from line to line.
class LineWriter {
public:
    explicit LineWriter(std::string& out) : m_out(out) {}

    std::string& operator[](int n) { return m_fields[static_cast<size_t>(n)]; }
    void set(int n, std::string_view text) { m_fields[static_cast<size_t>(n)].assign(text); }
    void setInt(int n, long long value);
    // "" for 0.
    void setIntOrEmpty(int n, long long value);

    void finish(int n);
    // Appends a line as it stands (header, person lists).
    void raw(std::string_view line);

private:
    std::string& m_out;
    std::array<std::string, kMaxLineFields + 1> m_fields;
};

} // namespace korva
