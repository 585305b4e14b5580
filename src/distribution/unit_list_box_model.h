#pragma once
// What the lesson-unit list box `TUVListbox` shows: one line per unit as a bar as long as its
// weekly hours, one cell of fixed width per hour, with tick marks at the hour boundaries, in the
// colours stored per line.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace korva {

struct tdaten2;

inline constexpr std::size_t kUnitListBoxLines = 2048;
// Colours as 0x00BBGGRR; 0 given to a setter keeps the stored colour.
inline constexpr std::uint32_t kUnitListDefaultText = 0x000000;
inline constexpr std::uint32_t kUnitListDefaultBackground = 0xFFFFFF;

struct UnitListLine {
    std::size_t unit = 0;
    int hours = 0;
    std::string text;
    std::uint32_t textColour = kUnitListDefaultText;
    std::uint32_t background = kUnitListDefaultBackground;
    std::uint32_t further = kUnitListDefaultBackground; // kept, not drawn
    std::uint8_t flag = 0;                             // kept, not drawn
};

// The bar of a line: its width in pixels and the x positions of its ticks.
struct UnitBar {
    int width = 0;
    std::vector<int> ticks;
};
UnitBar UnitBarOf(int hours, int cellWidth);

class UnitListBoxModel {
public:
    // Stores both and clears the list.
    void setPlan(const tdaten2* plan, int cellWidth);
    void clearUnits();
    // False when the plan has no such unit or 2048 lines exist.
    bool addUnit(std::size_t unit, std::uint32_t textColour, std::uint32_t background, std::uint32_t further, std::uint8_t flag);
    void setLineColours(std::size_t line, std::uint32_t textColour, std::uint8_t flag, std::uint32_t further, std::uint32_t background);

    const std::vector<UnitListLine>& lines() const { return m_lines; }
    int cellWidth() const { return m_cellWidth; }
    UnitBar barOf(std::size_t line) const;

private:
    const tdaten2* m_plan = nullptr;
    int m_cellWidth = 12;
    std::vector<UnitListLine> m_lines;
};

} // namespace korva
