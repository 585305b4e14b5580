#pragma once
// Records stored as lines of double-quoted fields separated by commas (plan file, pupil file
// and other text files). There is no escaping: a quote always ends a value, and text outside
// quotes is no value. Reader and writer keep to exactly these rules so lines read back unchanged.

#include <array>
#include <string>
#include <string_view>

namespace korva {

constexpr int kMaxCsvFields = 50;

// Fields 1..kMaxCsvFields; element 0 is unused.
using CsvFieldList = std::array<std::string, kMaxCsvFields + 1>;

// Splits `line` into at most 50 fields; `count` receives their number. Fields after the last
// one read are cleared, so nothing of an earlier line survives.
void SplitQuotedCsvLine(std::string_view line, CsvFieldList& fields, int& count);

// Joins fields 1..n: trailing empty fields are dropped, each non-empty field is written in
// quotes, an empty one as nothing, with commas between. n is limited to 0..50.
std::string JoinQuotedCsvLine(const CsvFieldList& fields, int n);

} // namespace korva
