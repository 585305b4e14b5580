/*
 * Draws lesson units as coloured bars in a list widget. The model holds the lines and the widget
 * one item for each, so the two must stay in step: SetPlan and ClearUnits clear the items along
 * with their model call, and AddUnit adds an item only after the model has taken the unit. The
 * delegate finds a line by its row number and takes text, colours, width and ticks from the model,
 * not from the item.
 */
#include "distribution/qt_unit_list_box.h"

#include "platform/qt_text.h"

#include <QPainter>
#include <QStyledItemDelegate>

namespace korva {

namespace {

// The lowest byte is red, then green, then blue: 0x0000FF gives pure red, 0xFF0000 pure blue. Bits
// above the third byte are ignored.
QColor listBoxColourOf(std::uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// Paints a line as its bar; the part right of the bar stays unpainted.
class BarDelegate : public QStyledItemDelegate {
public:
    BarDelegate(const UnitListBoxModel& model, QObject* parent) : QStyledItemDelegate(parent), m_model(model) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const std::size_t row = static_cast<std::size_t>(index.row());
        if (row >= m_model.lines().size())
            return;
        const UnitListLine& line = m_model.lines()[row];
        const UnitBar bar = m_model.barOf(row);
        const QRect r(option.rect.left(), option.rect.top(), bar.width, option.rect.height());
        if (bar.width <= 0)
            return;
        painter->save();
        painter->fillRect(r, listBoxColourOf(line.background));
        // Text longer than the bar is cut at the bar's right edge.
        painter->setClipRect(r);
        painter->setPen(listBoxColourOf(line.textColour));
        painter->drawText(r.adjusted(1, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop, platform::toQString(line.text));
        painter->setClipping(false);
        painter->setPen(option.palette.color(QPalette::WindowText));
        for (int x : bar.ticks)
            painter->drawLine(r.left() + x, r.top(), r.left() + x, r.top() + 2);
        // drawRect draws one pixel beyond the given width and height, so the rectangle is shrunk
        // to keep the frame inside the bar.
        painter->drawRect(r.adjusted(0, 0, -1, -1));
        painter->restore();
    }

private:
    const UnitListBoxModel& m_model;
};

} // namespace

TUVListbox::TUVListbox(QWidget* parent) : QListWidget(parent)
{
    setObjectName(QStringLiteral("TUVListbox"));
    setItemDelegate(new BarDelegate(m_model, this));
}

void TUVListbox::SetPlan(const tdaten2* plan, int cellWidth)
{
    m_model.setPlan(plan, cellWidth);
    clear();
}

void TUVListbox::ClearUnits()
{
    m_model.clearUnits();
    clear();
}

bool TUVListbox::AddUnit(std::size_t unit, std::uint32_t textColour, std::uint32_t background, std::uint32_t further,
                         std::uint8_t flag)
{
    if (!m_model.addUnit(unit, textColour, background, further, flag))
        return false;
    addItem(platform::toQString(m_model.lines().back().text));
    return true;
}

void TUVListbox::SetLineColors(int line, std::uint32_t textColour, std::uint8_t flag, std::uint32_t further,
                               std::uint32_t background)
{
    if (line < 0)
        return;
    m_model.setLineColours(static_cast<std::size_t>(line), textColour, flag, further, background);
    // The colours live only in the model and the item does not change, so the repaint has to be
    // requested here.
    viewport()->update();
}

std::size_t TUVListbox::unitOfLine(int line) const
{
    return line >= 0 && static_cast<std::size_t>(line) < m_model.lines().size() ? m_model.lines()[static_cast<std::size_t>(line)].unit : 0;
}

} // namespace korva
