#pragma once
// The one drawing surface of print output. Every coordinate is in 1/10 mm with y growing
// downwards; (0, 0) is the top left corner of the printable area, moved by the window origin of
// the mapping in force. Backends: the printer, the preview bitmap, PDF and PNG files (Qt), and
// a recording canvas for tests.

#include <cstdint>
#include <string>

namespace korva {

struct OutputMappingRecord;

struct CanvasRect {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 0;
    std::int32_t Bottom = 0;
    std::int32_t width() const { return Right - Left; }
    std::int32_t height() const { return Bottom - Top; }
    bool operator==(const CanvasRect&) const = default;
};

struct CanvasSize {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    bool operator==(const CanvasSize&) const = default;
};

// Pen styles in the order of the border style byte.
enum class PenStyle : std::uint8_t { Solid, Dash, Dot, DashDot, DashDotDot, Clear, InsideFrame };
// Brush styles in the order of the background style byte.
enum class BrushStyle : std::uint8_t { Solid, Clear, Horizontal, Vertical, FDiagonal, BDiagonal, Cross, DiagCross };

PenStyle PenStyleFromByte(std::uint8_t style);
BrushStyle BrushStyleFromByte(std::uint8_t style);

struct CanvasFont {
    std::string Name;      // Windows-1252
    int Size = 12;         // points
    std::uint8_t Style = 0; // 1 bold, 2 italic, 4 underline, 8 strike-out
    std::uint32_t Color = 0; // RGB value 0x00BBGGRR
    bool operator==(const CanvasFont&) const = default;
};

class PrintCanvas {
public:
    virtual ~PrintCanvas() = default;

    // Logical units per inch as the renderer's font scale sees them: 254 on every backend,
    // since the units are tenths of a millimetre.
    static constexpr int kUnitsPerInch = 254;

    virtual void SetMapping(const OutputMappingRecord& mapping) = 0;
    virtual void SetFont(const CanvasFont& font) = 0;
    // Size of one line of text in the current font.
    virtual CanvasSize TextExtent(const std::string& text) = 0;
    // One line of text with its top left corner at (x, y), cut off at the clip rectangle.
    virtual void DrawText(std::int32_t x, std::int32_t y, const std::string& text, const CanvasRect& clip) = 0;
    virtual void FillRect(const CanvasRect& rect, std::uint32_t color, BrushStyle style) = 0;
    // Width 0 draws the thinnest line the device has.
    virtual void DrawLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t width,
                          std::uint32_t color, PenStyle style) = 0;
    // Ends the current sheet and starts the next one; false when the device refuses.
    virtual bool NewPage() = 0;
};

} // namespace korva
