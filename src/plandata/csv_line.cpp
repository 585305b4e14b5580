#include "plandata/csv_line.h"

namespace korva {

void SplitQuotedCsvLine(std::string_view line, CsvFieldList& fields, int& count)
{
    // Positions count from 1 as in the file description: i scans, j marks the last closing
    // quote. Every character is passed a bounded number of times.
    const size_t len = line.size();
    auto at = [&](size_t pos) { return line[pos - 1]; };
    size_t i = 0;
    size_t j = 0;
    count = 0;
    while (count < kMaxCsvFields && j < len && i <= len) {
        ++i;
        while (i <= len && at(i) != '"' && at(i) != ',')
            ++i;
        if (i > len)
            break;
        if (at(i) == ',') {
            // A comma that ends the line adds no field.
            if (i < len)
                fields[++count].clear();
            continue;
        }
        j = i + 1;
        while (j <= len && at(j) != '"')
            ++j;
        fields[++count].assign(line.substr(i, j - i - 1));
        i = j;
        while (i <= len && at(i) != ',')
            ++i;
    }
    for (int k = count + 1; k <= kMaxCsvFields; ++k)
        fields[k].clear();
}

std::string JoinQuotedCsvLine(const CsvFieldList& fields, int n)
{
    if (n > kMaxCsvFields)
        n = kMaxCsvFields;
    while (n > 0 && fields[n].empty())
        --n;
    std::string line;
    for (int k = 1; k <= n; ++k) {
        if (!line.empty())
            line += ',';
        if (!fields[k].empty()) {
            line += '"';
            line += fields[k];
            line += '"';
        }
    }
    return line;
}

} // namespace korva
