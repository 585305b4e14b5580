/*
 * Checks the storage types of the plan record: short texts that are cut to a fixed length, tables
 * that own their elements and are addressed by number, and lookups in the record itself. A number
 * without an element yields a null pointer instead of an invalid access, and callers can rely on
 * that. Copies are independent of their source, and equality goes by content.
 */
#include "plandata/tdaten2.h"

#include <gtest/gtest.h>

#include <memory>

using namespace korva;

TEST(ShortStr, CutsLongerTextsToItsLengthWhenStored)
{
    ShortStr<5> kuerzel = "Mathematik";
    EXPECT_EQ(kuerzel, "Mathe");
    EXPECT_EQ(kuerzel.size(), 5u);
    // The shorter text replaces the old one completely; nothing of "Mathe" may remain behind its
    // two characters.
    kuerzel = std::string("M\xFC");
    EXPECT_EQ(kuerzel, std::string("M\xFC"));
    kuerzel = "";
    EXPECT_TRUE(kuerzel.empty());
}

TEST(ShortStr, ReadsLikeAStringAndJoinsWithTexts)
{
    ShortStr<7> planname = "5a";
    ShortStr<5> other = "5a";
    std::string text = planname;
    std::string_view view = planname;
    EXPECT_EQ(text, "5a");
    EXPECT_EQ(view, "5a");
    // The two types differ in capacity, yet comparison looks at the text alone.
    EXPECT_TRUE(planname == other);
    EXPECT_EQ("Klasse " + planname + " frei", "Klasse 5a frei");
    EXPECT_EQ(planname + other, "5a5a");
    text += planname;
    EXPECT_EQ(text, "5a5a");
    EXPECT_FALSE(planname == "5b");
}

TEST(FixedTable, NumbersElementsFromOneAndTreatsOtherNumbersAsNone)
{
    FixedTable<int, 3> table;
    std::uint16_t count = 0;
    // append raises the count it is given and creates the element at that new number. When the
    // table is full it returns null and leaves the count alone.
    for (int i = 1; i <= 3; ++i)
        ASSERT_NE(table.append(count), nullptr);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(table.append(count), nullptr) << "a full table refuses";
    EXPECT_EQ(count, 3);
    EXPECT_EQ(table[0], nullptr);
    EXPECT_EQ(table[4], nullptr);
    // -1 turns into the largest size_t value, so the upper bound check has to catch it.
    EXPECT_EQ(table[static_cast<std::size_t>(-1)], nullptr);
    EXPECT_NE(table[3], nullptr);
}

TEST(FixedTable, CopiesItsElementsDeeply)
{
    // With true as the third argument position 0 is usable as well. Position 1 is left empty on
    // purpose, since a copy has to keep gaps.
    FixedTable<int, 2, true> table;
    *table.alloc(0) = 7;
    *table.alloc(2) = 9;
    FixedTable<int, 2, true> copy = table;
    *copy[2] = 10;
    EXPECT_EQ(*table[2], 9);
    EXPECT_EQ(*copy[0], 7);
    EXPECT_EQ(copy[1], nullptr);
    EXPECT_FALSE(copy == table);
    *copy[2] = 9;
    // The elements lie at different addresses, so equality must compare their values, not the
    // pointers.
    EXPECT_TRUE(copy == table);
}

TEST(FixedTable, MovingSwappingAndClearingKeepEveryElementUpToTheLastPosition)
{
    // The last position of the table is where a sloppy bound loses an element.
    using Table = FixedTable<int, 5>;
    const Table empty;
    Table table;
    *table.alloc(1) = 1;
    *table.alloc(2) = 2;
    // Swapping with an empty position amounts to a move: 5 receives the element and 2 becomes
    // empty.
    table.swapElements(2, 5); // element 2 moves to the last position
    EXPECT_EQ(table[2], nullptr);
    ASSERT_NE(table[5], nullptr);

    Table copy = table;
    ASSERT_NE(copy[5], nullptr);
    EXPECT_EQ(*copy[5], 2);
    EXPECT_TRUE(copy == table);
    *copy[5] = 3;
    EXPECT_FALSE(copy == table) << "the last position is compared";

    Table moved = std::move(copy);
    ASSERT_NE(moved[5], nullptr);
    EXPECT_EQ(*moved[5], 3);
    // The table is read after the move on purpose: its elements have changed owner, and it must
    // compare equal to an empty one.
    EXPECT_EQ(copy[5], nullptr) << "the moved-from table is empty";
    EXPECT_TRUE(copy == empty);

    Table other;
    *other.alloc(4) = 4;
    other.swap(moved);
    EXPECT_EQ(*other[5], 3);
    EXPECT_EQ(other[4], nullptr);
    EXPECT_EQ(*moved[4], 4);
    EXPECT_EQ(moved[5], nullptr);

    moved = Table{};
    EXPECT_EQ(moved[4], nullptr) << "assigning an empty table empties it";
    other.clear();
    EXPECT_TRUE(other == empty);
    *other.alloc(5) = 5;
    EXPECT_EQ(*other[5], 5) << "a cleared table takes elements again";
    EXPECT_FALSE(other == empty);
}

TEST(PlanRecord, AReferenceBeyondTheCountIsNone)
{
    auto plan = std::make_unique<tdaten2>();
    plan->Lehrer.alloc(1);
    // The element exists, but the count of 1 decides, so teacher(2) still gives null.
    plan->Lehrer.alloc(2); // stray element above the count
    plan->LehrerZahl = 1;
    EXPECT_NE(plan->teacher(1), nullptr);
    EXPECT_EQ(plan->teacher(0), nullptr);
    EXPECT_EQ(plan->teacher(2), nullptr);
    EXPECT_EQ(plan->unit(static_cast<std::size_t>(-1)), nullptr);
    EXPECT_NE(plan->coupling(0), nullptr) << "coupling 0 is always there";
    EXPECT_EQ(plan->coupling(1), nullptr);
}
