#pragma once
// The items of the coloured list boxes: texts, each with its own text, background and frame
// colour and an optional integer tag (usually the number of the entity behind the item). The
// widgets `TFListbox` and `TFCheckListbox` show them; windows fill them and read the tags back.

#include "plandata/display_colors.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace korva {

struct TItemColors {
    Color text = colors::WindowText;
    Color background = colors::WindowBackground;
    Color frame = colors::WindowBackground;
    std::uint8_t frameFlag = 0; // non-zero: draw a frame in the frame colour
    bool operator==(const TItemColors&) const = default;
};

class ColouredItemList {
public:
    // Colour records exist for the items 0..2048; the resets cover 0..2047.
    static constexpr int kColourRecords = 2049;

    ColouredItemList();
    virtual ~ColouredItemList() = default;

    int Count() const { return static_cast<int>(m_texts.size()); }
    const std::string& Text(int index) const;
    const std::vector<std::string>& Texts() const { return m_texts; }

    // Removes all items and tags; the colour records stay, so new items take the colours of
    // the old ones at the same index.
    void ClearItems();
    void ClearAll();
    void ResetItemColors();
    // A colour given as 0 keeps the stored one; the frame flag is always stored. Indexes
    // beyond the records are ignored.
    void SetItemColors(int index, Color text, Color background, Color frame, std::uint8_t frameFlag);
    // The record of an item; an item beyond the records draws with the reset colours.
    TItemColors ItemColors(int index) const;

    // The index of the new item.
    int AddColoredItem(const std::string& text, Color textColor, Color background, Color frame, std::uint8_t frameFlag);
    int AddTaggedItem(const std::string& text, std::int32_t tag, Color textColor, Color background, Color frame,
                      std::uint8_t frameFlag);
    void SetItemTag(int index, std::int32_t tag);
    // 0 for a negative index or one beyond the tags.
    std::int32_t GetItemTag(int index) const;
    int TagCount() const { return static_cast<int>(m_tags.size()); }

    // Sorts the items from `start` to the end by text (byte-wise), their tags and colours with
    // them. Items without a tag of their own count as tag 0 and keep it.
    void SortFrom(int start);

protected:
    // After a change of the items from `first` on (texts added, replaced or removed).
    virtual void itemsChanged(int first) { (void)first; }

private:
    std::vector<std::string> m_texts;
    std::vector<std::int32_t> m_tags;
    std::array<TItemColors, kColourRecords> m_colors;
};

} // namespace korva
