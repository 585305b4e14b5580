#pragma once
// A grid of text cells as plain code sees it, so that column helpers need no toolkit. The
// Qt side adapts its table widgets to it.

#include <string>
#include <string_view>

namespace platform {

class TextGrid {
public:
    virtual ~TextGrid() = default;
    virtual int columnCount() const = 0;
    virtual int rowCount() const = 0;
    virtual std::string cellText(int column, int row) const = 0; // Windows-1252
    // -1 for a hidden column.
    virtual int columnWidth(int column) const = 0;
    // A negative width hides the column.
    virtual void setColumnWidth(int column, int width) = 0;
    virtual int clientWidth() const = 0;
    virtual int gridLineWidth() const = 0;
    // Width in pixels of a text in the grid's font.
    virtual int textWidth(std::string_view text) const = 0;
};

} // namespace platform
