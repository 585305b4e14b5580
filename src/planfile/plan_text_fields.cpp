#include "planfile/plan_text_fields.h"

#include <charconv>

namespace korva {

void SplitLineFields(std::string_view line, LineFields& out)
{
    // Positions as in the field rules: i scans, j is the last closing quote, both 1-based.
    const size_t length = line.size();
    size_t i = 0;
    size_t j = 0;
    int count = 0;
    auto at = [&](size_t pos) { return line[pos - 1]; };
    while (count < kMaxLineFields && j < length && i <= length) {
        ++i;
        while (i <= length && at(i) != '"' && at(i) != ',')
            ++i;
        if (i > length)
            break;
        if (at(i) == ',') {
            if (i < length)
                out.field[static_cast<size_t>(++count)] = {};
            continue;
        }
        j = i + 1;
        while (j <= length && at(j) != '"')
            ++j;
        out.field[static_cast<size_t>(++count)] = line.substr(i, j - i - 1);
        i = j;
        while (i <= length && at(i) != ',')
            ++i;
    }
    out.count = count;
}

void appendFieldText(std::string& out, std::string_view text)
{
    // The format has no escape: a quote would end the field early and shift every field after
    // it, a line break would split the record. They are written as an apostrophe and a blank.
    const size_t start = out.size();
    out += text;
    for (size_t i = start; i < out.size(); ++i) {
        char& c = out[i];
        if (c == '"')
            c = '\'';
        else if (c == '\r' || c == '\n')
            c = ' ';
    }
}

void LineWriter::setInt(int n, long long value)
{
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    m_fields[static_cast<size_t>(n)].assign(buffer, result.ptr);
}

void LineWriter::setIntOrEmpty(int n, long long value)
{
    if (value == 0)
        m_fields[static_cast<size_t>(n)].clear();
    else
        setInt(n, value);
}

void LineWriter::finish(int n)
{
    if (n > kMaxLineFields)
        n = kMaxLineFields;
    int last = n;
    while (last > 0 && m_fields[static_cast<size_t>(last)].empty())
        --last;
    const size_t start = m_out.size();
    for (int k = 1; k <= last; ++k) {
        std::string& f = m_fields[static_cast<size_t>(k)];
        if (m_out.size() > start)
            m_out += ',';
        if (!f.empty()) {
            m_out += '"';
            appendFieldText(m_out, f);
            m_out += '"';
        }
    }
    m_out += "\r\n";
    for (std::string& f : m_fields)
        f.clear();
}

void LineWriter::raw(std::string_view line)
{
    m_out += line;
    m_out += "\r\n";
}

} // namespace korva
