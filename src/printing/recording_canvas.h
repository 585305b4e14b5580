#pragma once
// A canvas that draws nothing and keeps every call, so tests can check what a renderer did.
// Text is measured with a fixed-pitch rule: each character is half as wide as the font is
// high, and a line is one font height (points converted to 1/10 mm).

#include "printing/page_metrics.h"
#include "printing/print_canvas.h"

#include <vector>

namespace korva {

struct CanvasOperation {
    enum class Kind { Mapping, Font, Text, Fill, Line, NewPage };
    Kind kind = Kind::Text;
    CanvasRect rect;       // Fill: the rectangle; Text: the clip; Line: the two end points
    std::int32_t x = 0;    // Text: position
    std::int32_t y = 0;
    std::int32_t width = 0; // Line: pen width
    std::uint32_t color = 0;
    std::uint8_t style = 0; // Fill: brush style; Line: pen style
    std::string text;
    CanvasFont font;        // Font, and the font in force for Text
    OutputMappingRecord mapping;
};

class RecordingCanvas final : public PrintCanvas {
public:
    void SetMapping(const OutputMappingRecord& mapping) override;
    void SetFont(const CanvasFont& font) override;
    CanvasSize TextExtent(const std::string& text) override;
    void DrawText(std::int32_t x, std::int32_t y, const std::string& text, const CanvasRect& clip) override;
    void FillRect(const CanvasRect& rect, std::uint32_t color, BrushStyle style) override;
    void DrawLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t width,
                  std::uint32_t color, PenStyle style) override;
    bool NewPage() override;

    const std::vector<CanvasOperation>& operations() const { return m_operations; }
    int pageCount() const { return m_pages; }
    // The texts drawn, in order.
    std::vector<std::string> texts() const;
    void clear();

private:
    std::vector<CanvasOperation> m_operations;
    CanvasFont m_font;
    int m_pages = 1;
};

} // namespace korva
