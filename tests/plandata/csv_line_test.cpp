/*
 * Checks reading and writing of CSV lines whose values stand in double quotes. The library's field
 * list is used from index 1, so the helpers split and join convert between it and ordinary
 * vectors, which lets the cases list their fields plainly. Text outside quotes is no value, and
 * lines are limited to kMaxCsvFields fields.
 */
#include "plandata/csv_line.h"

#include <gtest/gtest.h>

#include <vector>

using namespace korva;

namespace {

// The list is filled with "stale" and the count set to -1 beforehand, so anything the reader fails
// to set shows up. Fields after the count must come back empty.
std::vector<std::string> split(const std::string& line)
{
    CsvFieldList fields;
    fields.fill("stale");
    int count = -1;
    SplitQuotedCsvLine(line, fields, count);
    for (int k = count + 1; k <= kMaxCsvFields; ++k)
        EXPECT_EQ(fields[k], "") << "field " << k << " of " << line;
    return std::vector<std::string>(fields.begin() + 1, fields.begin() + 1 + count);
}

// texts may hold at most kMaxCsvFields entries, since they fill the list from index 1.
std::string join(const std::vector<std::string>& texts)
{
    CsvFieldList fields;
    for (size_t k = 0; k < texts.size(); ++k)
        fields[k + 1] = texts[k];
    return JoinQuotedCsvLine(fields, static_cast<int>(texts.size()));
}

using Fields = std::vector<std::string>;

} // namespace

TEST(QuotedCsvLine, SplitFollowsTheQuotesOnly)
{
    struct Case {
        const char* line;
        Fields fields;
    } cases[] = {
        {"\"LB\",\"abc\",\"5\"", {"LB", "abc", "5"}},
        {"\"a\",\"\",\"c\"", {"a", "", "c"}},
        {"\"a\",,\"c\"", {"a", "", "c"}},
        {"\"a\",\"b\",", {"a", "b"}},                // a final comma adds no field
        {"\"a\",x y,\"c\"", {"a", "", "c"}},          // unquoted text is no value
        {"\"a\"junk,\"b\"", {"a", "b"}},              // after the closing quote up to the comma
        {"\"a\"b\"c\",\"d\"", {"a", "d"}},            // a quote ends the value
        {",\"b\"", {"", "b"}},
        {"\"abc", {"abc"}},                           // lone quote: value runs to the end
        {"\"", {""}},
        {"", {}},
        {",", {}},
        {"plain text", {}},
        {"\"a\" ,\"b\"", {"a", "b"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(split(c.line), c.fields) << c.line;
}

// An inner empty field keeps its comma, so "c" stays third, but a leading one is lost and "b"
// would read back as the first field.
TEST(QuotedCsvLine, JoinDropsTrailingEmptiesAndWritesEmptyFieldsAsNothing)
{
    struct Case {
        Fields fields;
        const char* line;
    } cases[] = {
        {{"a", "", "c"}, "\"a\",,\"c\""},
        {{"a", "b", ""}, "\"a\",\"b\""},
        {{"", "b"}, "\"b\""}, // an empty first field leaves no trace
        {{"", ""}, ""},
        {{}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(join(c.fields), c.line);
}

TEST(QuotedCsvLine, WrittenLinesReadBackUnchanged)
{
    // First and last field hold text and the empty ones lie between, as outer empty fields would
    // not survive the round trip.
    const Fields fields{"UE", "12", "", "M\xE4" "dchen, Jungen", "", "x"};
    EXPECT_EQ(split(join(fields)), fields);
}

TEST(QuotedCsvLine, AtMostFiftyFieldsAreReadOrWritten)
{
    std::string line;
    for (int k = 1; k <= 5000; ++k)
        line += "\"" + std::to_string(k) + "\",";
    const Fields fields = split(line);
    ASSERT_EQ(fields.size(), 50u);
    EXPECT_EQ(fields[49], "50");

    CsvFieldList all;
    for (int k = 1; k <= kMaxCsvFields; ++k)
        all[k] = "v";
    // The count of 1000 is cut to 50: fifty fields of three characters, quotes included, and 49
    // commas make 199.
    EXPECT_EQ(JoinQuotedCsvLine(all, 1000).size(), 50u * 3 + 49);
}

TEST(QuotedCsvLine, LongHostileLinesDoNotBreakTheReader)
{
    EXPECT_EQ(split(std::string(200000, ',')).size(), 50u);
    EXPECT_EQ(split("\"" + std::string(200000, 'x')), Fields{std::string(200000, 'x')});
    // The second quote closes an empty value, and with no comma after it the rest is skipped,
    // which leaves one field.
    EXPECT_EQ(split(std::string(200000, '"')).size(), 1u); // "" then a closing quote at the end
}
