/*
 * Checks the building blocks under the plan file's reader and writer: cutting a line into fields,
 * putting fields together into a line, and the tables that turn names into numbers. Splitting and
 * writing are tested apart and then against each other, so a written line must give back its
 * fields. Fields and table entries are numbered from 1, which leaves 0 free to mean "not found" or
 * "no room left". The tables have a fixed capacity, and the tests fill them up to see that further
 * entries are turned away.
 */
#include "planfile/plan_text_fields.h"
#include "planfile/plan_text_tables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korva {
namespace {

// Copies the fields into strings of their own, so the result outlives the local LineFields and can
// be compared as a whole.
std::vector<std::string> split(std::string_view line)
{
    LineFields fields;
    SplitLineFields(line, fields);
    std::vector<std::string> out;
    for (int n = 1; n <= fields.count; ++n)
        out.emplace_back(fields[n]);
    return out;
}

TEST(PlanTextFields, SplitFollowsTheQuotedFieldRules)
{
    struct Case {
        const char* line;
        std::vector<std::string> fields;
    };
    // Only text inside quotes counts. In "a"b","c" the value ends at the second quote, the rest up
    // to the comma is dropped, and c follows as the next field. A comma at the very end adds no
    // field, and an open quote runs to the end of the line.
    const Case cases[] = {
        {R"("L1","Ab","")", {"L1", "Ab", ""}},
        {R"("L1",,"x")", {"L1", "", "x"}},
        {R"("L1","x",)", {"L1", "x"}},
        {R"("L1",bare,"x")", {"L1", "", "x"}},
        {R"("L1","a"junk,"b")", {"L1", "a", "b"}},
        {R"("L1","a"b","c")", {"L1", "a", "c"}}, // a quote ends the value
        {R"("L1","open)", {"L1", "open"}},
        {R"(,"x")", {"", "x"}},
        {"", {}},
        {"no quotes at all", {}},
        {R"("T1","Mo","Montag","VVVVVVNNNN","...P","8:00-8:45|")",
         {"T1", "Mo", "Montag", "VVVVVVNNNN", "...P", "8:00-8:45|"}},
        {R"("FesteFreieTage","Mo,Di,")", {"FesteFreieTage", "Mo,Di,"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(split(c.line), c.fields) << c.line;
}

TEST(PlanTextFields, SplitReadsAtMostFiftyFields)
{
    std::string line;
    for (int n = 1; n <= 60; ++n)
        line += (n > 1 ? ",\"" : "\"") + std::to_string(n) + "\"";
    // Fields 51 to 60 are dropped, not joined to the last one, which stays "50".
    auto fields = split(line);
    ASSERT_EQ(fields.size(), 50u);
    EXPECT_EQ(fields.back(), "50");
}

TEST(PlanTextFields, WriterDropsTrailingEmptiesAndWritesEmptyFieldsAsNothing)
{
    std::string out;
    LineWriter w(out);
    w.set(1, "U3");
    w.set(2, "Ab");
    w.set(4, "5a");
    // Field 3 was never set and is written as nothing between two commas, while fields 5 to 31
    // vanish because no value follows them. The raw line further down keeps its empty last field.
    w.finish(31);
    w.set(1, "MP");
    w.setInt(2, 5);
    w.setIntOrEmpty(3, 0);
    w.setIntOrEmpty(4, 0);
    w.finish(4);
    w.raw(R"("VS1","")");
    EXPECT_EQ(out, "\"U3\",\"Ab\",,\"5a\"\r\n\"MP\",\"5\"\r\n\"VS1\",\"\"\r\n");
}

TEST(PlanTextFields, WrittenLinesSplitBackIntoTheirFields)
{
    std::string out;
    LineWriter w(out);
    const std::vector<std::string> fields{"K7", "", "7a", "", "", "Raum|", "\xE4\xF6\xFC\xDF"};
    for (size_t n = 0; n < fields.size(); ++n)
        w.set(static_cast<int>(n + 1), fields[n]);
    // The last field must not be empty here, as the writer would drop it and the lists would
    // differ in length.
    w.finish(static_cast<int>(fields.size()));
    ASSERT_GE(out.size(), 2u);
    EXPECT_EQ(split(std::string_view(out).substr(0, out.size() - 2)), fields);
}

TEST(PlanTextTables, ShortNamesAreFoundExactlyAndOnlyOnce)
{
    SortedNameTable table(4);
    EXPECT_TRUE(table.insert("Mei", 1));
    EXPECT_TRUE(table.insert("Ab", 2));
    EXPECT_TRUE(table.insert("Zz", 3));
    EXPECT_FALSE(table.insert("Ab", 4)) << "a name cannot be used twice";
    EXPECT_FALSE(table.insert("", 4));
    EXPECT_FALSE(table.insert("abcdef", 4)) << "longer than a short name";
    EXPECT_TRUE(table.insert("ab", 4)) << "case-sensitive";
    // The three refused names took up no place: "ab" still became the fourth entry, and only now
    // is the table full.
    EXPECT_FALSE(table.insert("Q", 5)) << "full";
    EXPECT_EQ(table.find("Mei"), 1);
    EXPECT_EQ(table.find("Ab"), 2);
    EXPECT_EQ(table.find("Zz"), 3);
    EXPECT_EQ(table.find("ab"), 4);
    EXPECT_EQ(table.find("AB"), 0);
    EXPECT_EQ(table.find("Me"), 0);
    EXPECT_EQ(table.find(""), 0);
}

TEST(PlanTextTables, UnitsAreKeyedByTeacherClassAndSubject)
{
    UnitKeyTable units(3);
    EXPECT_TRUE(units.insert(2, 1, 5, 1));
    EXPECT_TRUE(units.insert(1, 9, 9, 2));
    EXPECT_FALSE(units.insert(2, 1, 5, 3));
    // The same numbers in another order make another key.
    EXPECT_TRUE(units.insert(2, 5, 1, 3));
    EXPECT_FALSE(units.insert(3, 3, 3, 4)) << "full";
    EXPECT_EQ(units.find(2, 1, 5), 1);
    EXPECT_EQ(units.find(1, 9, 9), 2);
    EXPECT_EQ(units.find(2, 5, 1), 3);
    EXPECT_EQ(units.find(5, 1, 2), 0);
}

TEST(PlanTextTables, ForwardReferencesReuseEqualEntriesAndStopWhenFull)
{
    ForwardReferences refs;
    const uint16_t a = refs.defer(3, "R1");
    EXPECT_EQ(a, 1);
    EXPECT_EQ(refs.defer(3, "R1"), a);
    EXPECT_EQ(refs.defer(2, "R1"), 2) << "another kind is another entry";
    refs.entry(a).resolved = 17;
    // With the flag set the number is looked up among the entries, and one that was never handed
    // out gives 0. Without the flag it is already final and passes through, as 12 does.
    EXPECT_EQ(refs.resolve(uint16_t(ForwardReferences::kDeferredFlag | a)), 17);
    EXPECT_EQ(refs.resolve(uint16_t(ForwardReferences::kDeferredFlag | 999)), 0);
    EXPECT_EQ(refs.resolve(12), 12);
    // Every name is new, since an equal one would reuse its entry and the table would never fill
    // up.
    for (size_t n = refs.size(); n < ForwardReferences::kCapacity; ++n)
        refs.defer(7, "u" + std::to_string(n));
    EXPECT_EQ(refs.defer(7, "one more"), 0);
    EXPECT_EQ(refs.defer(3, "R1"), a);
}

} // namespace
} // namespace korva
