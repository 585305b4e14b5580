/*
 * Turns each drawing call into a CanvasOperation appended to one list, so the list holds the calls
 * in the order they came. SetFont also keeps the font as state, which TextExtent measures with and
 * DrawText copies into its record, so it has to be set before either.
 */
#include "printing/recording_canvas.h"

namespace korva {

void RecordingCanvas::SetMapping(const OutputMappingRecord& mapping)
{
    CanvasOperation op;
    op.kind = CanvasOperation::Kind::Mapping;
    op.mapping = mapping;
    m_operations.push_back(op);
}

void RecordingCanvas::SetFont(const CanvasFont& font)
{
    m_font = font;
    CanvasOperation op;
    op.kind = CanvasOperation::Kind::Font;
    op.font = font;
    m_operations.push_back(op);
}

CanvasSize RecordingCanvas::TextExtent(const std::string& text)
{
    // A point is 254/72 tenths of a millimetre.
    const std::int32_t height = static_cast<std::int32_t>(m_font.Size * 254 / 72);
    // Both divisions drop the fraction: a font of 10 points is 35 high, a character then counts
    // 17, and a text of four characters is 68 wide.
    return {static_cast<std::int32_t>(text.size()) * (height / 2), height};
}

void RecordingCanvas::DrawText(std::int32_t x, std::int32_t y, const std::string& text, const CanvasRect& clip)
{
    CanvasOperation op;
    op.kind = CanvasOperation::Kind::Text;
    op.x = x;
    op.y = y;
    op.text = text;
    op.rect = clip;
    op.font = m_font;
    op.color = m_font.Color;
    m_operations.push_back(op);
}

void RecordingCanvas::FillRect(const CanvasRect& rect, std::uint32_t color, BrushStyle style)
{
    CanvasOperation op;
    op.kind = CanvasOperation::Kind::Fill;
    op.rect = rect;
    op.color = color;
    op.style = static_cast<std::uint8_t>(style);
    m_operations.push_back(op);
}

void RecordingCanvas::DrawLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                               std::int32_t width, std::uint32_t color, PenStyle style)
{
    CanvasOperation op;
    op.kind = CanvasOperation::Kind::Line;
    op.rect = {x1, y1, x2, y2};
    op.width = width;
    op.color = color;
    op.style = static_cast<std::uint8_t>(style);
    m_operations.push_back(op);
}

bool RecordingCanvas::NewPage()
{
    CanvasOperation op;
    op.kind = CanvasOperation::Kind::NewPage;
    m_operations.push_back(op);
    // The count starts at 1 for the page already open, so two calls give three pages.
    ++m_pages;
    return true;
}

std::vector<std::string> RecordingCanvas::texts() const
{
    std::vector<std::string> result;
    for (const CanvasOperation& op : m_operations)
        if (op.kind == CanvasOperation::Kind::Text)
            result.push_back(op.text);
    return result;
}

void RecordingCanvas::clear()
{
    // The font stays in force: text measured or drawn after clearing still uses the last one set.
    m_operations.clear();
    m_pages = 1;
}

} // namespace korva
