/*
 * Checks how a coloured item list keeps texts, tags and colours together while items are added,
 * recoloured, cleared and sorted. Each test builds its own list, changes it through the list's
 * methods and reads it back by index. The sort tests rely on tags as identities: whatever position
 * a text ends up in, its tag and colour must have gone with it.
 */
#include "planviews/coloured_list_boxes_model.h"

#include <gtest/gtest.h>

#include <vector>

using namespace korva;

namespace {

constexpr Color Red = 0x0000FF, Green = 0x008000, Blue = 0xFF0000, Yellow = 0x00FFFF;

std::vector<std::int32_t> tagsOf(const ColouredItemList& list)
{
    // Reads through GetItemTag for every item rather than from tag storage, so items without a tag
    // show up as 0.
    std::vector<std::int32_t> tags;
    for (int i = 0; i < list.Count(); ++i)
        tags.push_back(list.GetItemTag(i));
    return tags;
}

} // namespace

TEST(ColouredItemList, AZeroColourKeepsTheStoredOneAndTheFrameFlagIsAlwaysStored)
{
    ColouredItemList list;
    list.AddColoredItem("a", Red, Green, Blue, 1);
    struct Case {
        Color text, background, frame;
        std::uint8_t flag;
        TItemColors expected;
    } cases[] = {
        {0, 0, 0, 0, {Red, Green, Blue, 0}},
        {Yellow, 0, 0, 1, {Yellow, Green, Blue, 1}},
        {0, Red, 0, 0, {Yellow, Red, Blue, 0}},
    };
    // The rows build on one another because they all recolour item 0 of one list. The third row
    // passes text 0 and still expects Yellow, which the second row stored, while its flag 0
    // replaces the earlier 1.
    for (const Case& c : cases) {
        list.SetItemColors(0, c.text, c.background, c.frame, c.flag);
        EXPECT_EQ(list.ItemColors(0), c.expected);
    }
}

TEST(ColouredItemList, NewRecordsAreReadableAndClearingTheItemsKeepsTheirColours)
{
    ColouredItemList list;
    EXPECT_EQ(list.ItemColors(0), TItemColors{}) << "not black on black";
    list.AddColoredItem("a", Red, Green, 0, 0);
    list.ClearItems();
    // Colour 0 means "keep what is stored", so "b" reads Red from the record that "a" left at
    // index 0.
    list.AddColoredItem("b", 0, 0, 0, 0);
    EXPECT_EQ(list.ItemColors(0).text, Red);
    list.ClearAll();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.ItemColors(0), TItemColors{});
}

TEST(ColouredItemList, TagsOfItemsAddedWithoutOneReadAsZero)
{
    ColouredItemList list;
    list.AddTaggedItem("a", 11, 0, 0, 0, 0);
    list.AddTaggedItem("b", 12, 0, 0, 0, 0);
    list.AddColoredItem("c", 0, 0, 0, 0);
    EXPECT_EQ(tagsOf(list), (std::vector<std::int32_t>{11, 12, 0}));
    EXPECT_EQ(list.GetItemTag(-1), 0);
    // Index 5 lies beyond the three items; the gap before it must read 0.
    list.SetItemTag(5, 7);
    EXPECT_EQ(list.GetItemTag(5), 7);
    EXPECT_EQ(list.GetItemTag(4), 0);
}

TEST(ColouredItemList, SortingFromAnIndexMovesTagsAndColoursWithTheirTexts)
{
    struct Case {
        int start;
        std::vector<std::string> texts;
        std::vector<std::int32_t> tags;
    } cases[] = {
        {0, {"Apfel", "Birne", "birne", "\xC4pfel"}, {2, 3, 4, 1}},
        {1, {"\xC4pfel", "Apfel", "Birne", "birne"}, {1, 2, 3, 4}},
        {3, {"\xC4pfel", "birne", "Apfel", "Birne"}, {1, 4, 2, 3}}, // at the last item: nothing
        {9, {"\xC4pfel", "birne", "Apfel", "Birne"}, {1, 4, 2, 3}},
    };
    for (const Case& c : cases) {
        ColouredItemList list;
        list.AddTaggedItem("\xC4pfel", 1, Red, 0, 0, 0);
        list.AddTaggedItem("birne", 4, Green, 0, 0, 0);
        list.AddTaggedItem("Apfel", 2, Blue, 0, 0, 0);
        list.AddTaggedItem("Birne", 3, Yellow, 0, 0, 0);
        // The expected order follows unsigned byte values: "B" (0x42) before "b" (0x62), and \xC4
        // last.
        list.SortFrom(c.start);
        EXPECT_EQ(list.Texts(), c.texts) << c.start;
        EXPECT_EQ(tagsOf(list), c.tags) << c.start;
        // Indexed by tag, with entry 0 as filler because no item here has tag 0.
        const Color colourOfTag[] = {0, Red, Blue, Yellow, Green};
        for (int i = 0; i < list.Count(); ++i)
            EXPECT_EQ(list.ItemColors(i).text, colourOfTag[list.GetItemTag(i)]) << c.start << " item " << i;
    }
}

TEST(ColouredItemList, SortingAListWithFewerTagsThanItemsKeepsEveryItemsTag)
{
    ColouredItemList list;
    list.AddTaggedItem("c", 3, 0, 0, 0, 0);
    list.AddColoredItem("b", 0, 0, 0, 0);
    list.AddColoredItem("a", 0, 0, 0, 0);
    // Moves "c" from index 0 to 2, where no tag was given before; its 3 must arrive there.
    list.SortFrom(0);
    EXPECT_EQ(list.Texts(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(tagsOf(list), (std::vector<std::int32_t>{0, 0, 3}));
}

TEST(ColouredItemList, ItemsBeyondTheColourRecordsDrawWithTheResetColours)
{
    ColouredItemList list;
    // The count of 2051 puts kColourRecords at 2049, so index 2048 still has a record and 2050 has
    // none.
    for (int i = 0; i < ColouredItemList::kColourRecords + 2; ++i)
        list.AddColoredItem("x", Red, Green, 0, 1);
    EXPECT_EQ(list.ItemColors(2048).text, Red);
    EXPECT_EQ(list.ItemColors(2050), TItemColors{});
    EXPECT_EQ(list.Count(), 2051);
}
