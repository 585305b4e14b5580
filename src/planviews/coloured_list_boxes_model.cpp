/*
 * Keeps item texts, integer tags and colour records side by side under one index. The texts decide
 * the count; the tag vector grows on demand and may be shorter than the texts, and the colour
 * array has a fixed length. Clearing, resetting, adding and sorting report to the widget through
 * itemsChanged, while storing colours or a tag alone does not.
 */
#include "planviews/coloured_list_boxes_model.h"

#include <utility>

namespace korva {

namespace {

// Gives Text something with static lifetime to refer to when the index is out of range.
const std::string kNoText;

} // namespace

// The records start as the reset colours: zero would be black text on black.
ColouredItemList::ColouredItemList()
{
    m_colors.fill(TItemColors{});
}

const std::string& ColouredItemList::Text(int index) const
{
    return index >= 0 && index < Count() ? m_texts[static_cast<std::size_t>(index)] : kNoText;
}

void ColouredItemList::ClearItems()
{
    m_texts.clear();
    m_tags.clear();
    itemsChanged(0);
}

void ColouredItemList::ClearAll()
{
    ClearItems();
    ResetItemColors();
}

void ColouredItemList::ResetItemColors()
{
    for (int i = 0; i < kColourRecords - 1; ++i)
        m_colors[static_cast<std::size_t>(i)] = TItemColors{};
    itemsChanged(Count());
}

void ColouredItemList::SetItemColors(int index, Color text, Color background, Color frame, std::uint8_t frameFlag)
{
    if (index < 0 || index >= kColourRecords)
        return;
    TItemColors& c = m_colors[static_cast<std::size_t>(index)];
    if (text != 0)
        c.text = text;
    if (background != 0)
        c.background = background;
    if (frame != 0)
        c.frame = frame;
    c.frameFlag = frameFlag;
}

TItemColors ColouredItemList::ItemColors(int index) const
{
    return index >= 0 && index < kColourRecords ? m_colors[static_cast<std::size_t>(index)] : TItemColors{};
}

int ColouredItemList::AddColoredItem(const std::string& text, Color textColor, Color background, Color frame,
                                     std::uint8_t frameFlag)
{
    m_texts.push_back(text);
    const int index = Count() - 1;
    SetItemColors(index, textColor, background, frame, frameFlag);
    itemsChanged(index);
    return index;
}

int ColouredItemList::AddTaggedItem(const std::string& text, std::int32_t tag, Color textColor, Color background,
                                    Color frame, std::uint8_t frameFlag)
{
    const int index = AddColoredItem(text, textColor, background, frame, frameFlag);
    // Items added without a tag leave the tag vector short. After three untagged items the fourth
    // one resizes it to 4, which gives the first three tag 0.
    m_tags.resize(static_cast<std::size_t>(Count()), 0);
    SetItemTag(index, tag);
    return index;
}

void ColouredItemList::SetItemTag(int index, std::int32_t tag)
{
    if (index < 0)
        return;
    if (index >= TagCount())
        m_tags.resize(static_cast<std::size_t>(index) + 1, 0);
    m_tags[static_cast<std::size_t>(index)] = tag;
}

std::int32_t ColouredItemList::GetItemTag(int index) const
{
    return index >= 0 && index < TagCount() ? m_tags[static_cast<std::size_t>(index)] : 0;
}

void ColouredItemList::SortFrom(int start)
{
    const int count = Count();
    if (start < 0 || start > count - 2)
        return;
    // The swaps below index the tags by item, so there must be one for each text.
    if (TagCount() < count)
        m_tags.resize(static_cast<std::size_t>(count), 0);
    // Selection sort; equal texts may change their order. From b, b, a the first step swaps items
    // 0 and 2, which puts the first b behind the second.
    for (int i = start; i <= count - 2; ++i) {
        int m = i;
        for (int j = i + 1; j <= count - 1; ++j)
            if (m_texts[static_cast<std::size_t>(j)] < m_texts[static_cast<std::size_t>(m)])
                m = j;
        if (m == i)
            continue;
        std::swap(m_texts[static_cast<std::size_t>(i)], m_texts[static_cast<std::size_t>(m)]);
        std::swap(m_tags[static_cast<std::size_t>(i)], m_tags[static_cast<std::size_t>(m)]);
        // m is greater than i here, so this one check covers both records.
        if (m < kColourRecords)
            std::swap(m_colors[static_cast<std::size_t>(i)], m_colors[static_cast<std::size_t>(m)]);
    }
    itemsChanged(start);
}

} // namespace korva
