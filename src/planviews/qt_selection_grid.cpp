/*
 * Paints the cells of SelectionGridModel in a scroll area and reports mouse events as column and
 * row. The class is the view of its model and, through textWidth and textHeight, also the model's
 * source of text sizes. The vertical scroll bar counts rows, not pixels; TopRow reads it, and
 * CellRect and cellAt both calculate from it, so drawing and hit testing agree. After a change of
 * the model's layout, ApplyClientSize has to run to fit the widget and the scroll range.
 */
#include "planviews/qt_selection_grid.h"

#include "planviews/qt_plan_fonts.h"
#include "plandata/display_colors.h"
#include "platform/qt_colors.h"
#include "platform/qt_text.h"

#include <QFontDatabase>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace korva {

namespace {

QFont selectionFont()
{
    if (!programState().Fonts.AuswahlF.name.empty())
        return PlanDisplayFont(programState().Fonts.AuswahlF);
    QFont font(QStringLiteral("Arial"));
    if (!QFontDatabase::hasFamily(font.family()))
        font.setFamily(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    return font;
}

} // namespace

// The model is given only a reference here. The font members are built after the bases, so
// textWidth and textHeight must not be called before the body of this constructor.
TAuswahl::TAuswahl(QWidget* parent)
    : QAbstractScrollArea(parent), SelectionGridModel(static_cast<const SelectionGridMetrics&>(*this)),
      m_font(selectionFont()), m_fontMetrics(m_font)
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    setFrameShape(QFrame::Box);
    setFrameShadow(QFrame::Plain);
    setLineWidth(1);
}

void TAuswahl::UpdateFont()
{
    m_font = selectionFont();
    m_fontMetrics = QFontMetrics(m_font);
}

int TAuswahl::textWidth(std::string_view text) const
{
    return m_fontMetrics.horizontalAdvance(platform::toQString(text));
}

int TAuswahl::textHeight() const
{
    return m_fontMetrics.height();
}

// With a client height of 204 and a row step of 20, (204 - 4) / 20 gives 10 visible rows; 12 rows
// then need the bar, whose width is added so that the cells keep the full client width.
void TAuswahl::ApplyClientSize()
{
    const int frame = 2 * frameWidth();
    const int visibleRows = std::max(1, (ClientHeight() - 4) / (RowHeight() + kLineWidth));
    const bool scrolls = RowCount() > visibleRows;
    const int bar = scrolls ? style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0;
    setFixedSize(ClientWidth() + frame + bar, ClientHeight() + frame);
    // Called directly, because an unchanged size brings no resizeEvent although the number of rows
    // may have changed.
    updateScrollBar();
    viewport()->update();
}

void TAuswahl::updateScrollBar()
{
    const int step = RowHeight() + kLineWidth;
    const int visibleRows = std::max(1, viewport()->height() / std::max(1, step));
    // The last value still fills the view: 12 rows with 10 visible scroll from 0 to 2.
    verticalScrollBar()->setRange(0, std::max(0, RowCount() - visibleRows));
    verticalScrollBar()->setPageStep(visibleRows);
    verticalScrollBar()->setSingleStep(1);
}

int TAuswahl::TopRow() const
{
    return verticalScrollBar()->value();
}

// The rectangle leaves out the lines to its right and below it. Rows above the top row get a
// negative y.
QRect TAuswahl::CellRect(int col, int row) const
{
    const int w = ColWidth() + kLineWidth;
    const int h = RowHeight() + kLineWidth;
    return QRect(col * w, (row - TopRow()) * h, ColWidth(), RowHeight());
}

void TAuswahl::cellAt(const QPoint& point, int& col, int& row) const
{
    col = -1;
    row = -1;
    // Integer division rounds towards zero, so a point just left of or above the grid would
    // otherwise count as column or row 0.
    if (point.x() < 0 || point.y() < 0)
        return;
    const int c = point.x() / (ColWidth() + kLineWidth);
    const int r = point.y() / (RowHeight() + kLineWidth) + TopRow();
    if (c < ColCount() && r < RowCount()) {
        col = c;
        row = r;
    }
}

bool TAuswahl::MouseToCell(const QPoint& point, int& col, int& row) const
{
    cellAt(point, col, row);
    return col >= 0;
}

void TAuswahl::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), platform::toQColor(colors::WindowBackground));
    painter.setFont(m_font);
    const QColor lines = platform::toQColor(0xC0C0C0);
    const int h = RowHeight() + kLineWidth;
    // One row more than fit whole, for the one cut off at the lower edge.
    const int lastRow = std::min(RowCount() - 1, TopRow() + viewport()->height() / std::max(1, h) + 1);
    for (int row = TopRow(); row <= lastRow; ++row) {
        for (int col = 0; col < ColCount(); ++col) {
            const int p = PositionOf(col, row);
            if (p > kPositions)
                continue;
            const QRect r = CellRect(col, row);
            QColor brush = platform::toQColor(Background(p));
            QColor text = platform::toQColor(TextColor(p));
            if (Selection().contains(col, row)) {
                brush = palette().color(QPalette::Highlight);
                // A chosen cell keeps its own text colour under the highlight, so that it can
                // still be told from a cell not chosen.
                text = IsSetMember(static_cast<std::size_t>(p), ChosenSet()) ? platform::toQColor(TextColor(p))
                                                                             : palette().color(QPalette::HighlightedText);
            }
            painter.fillRect(r, brush);
            painter.setPen(text);
            painter.save();
            // A long text ends at its cell instead of running into the next one.
            painter.setClipRect(r);
            painter.drawText(r.left() + 2, r.top() + 1 + m_fontMetrics.ascent(), platform::toQString(CellText(col, row)));
            painter.restore();
            if (HasPseudoMark(p))
                painter.fillRect(QRect(r.right() - 5, r.top() + 1, 5, 4), platform::toQColor(programState().Colors.pcPseudo));
            painter.fillRect(QRect(r.right() + 1, r.top(), kLineWidth, h), lines);
            painter.fillRect(QRect(r.left(), r.bottom() + 1, ColWidth() + kLineWidth, kLineWidth), lines);
        }
    }
}

// Outside the cells col and row are sent as -1, here and in the other mouse signals, so receivers
// have to reckon with that.
void TAuswahl::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    int col, row;
    cellAt(event->position().toPoint(), col, row);
    emit cellPressed(col, row, event->button(), event->globalPosition().toPoint());
}

void TAuswahl::mouseMoveEvent(QMouseEvent* event)
{
    int col, row;
    cellAt(event->position().toPoint(), col, row);
    emit cellMoved(col, row, event->buttons(), event->position().toPoint());
}

void TAuswahl::mouseReleaseEvent(QMouseEvent* event)
{
    int col, row;
    cellAt(event->position().toPoint(), col, row);
    emit cellReleased(col, row, event->button());
}

void TAuswahl::mouseDoubleClickEvent(QMouseEvent* event)
{
    int col, row;
    cellAt(event->position().toPoint(), col, row);
    emit cellDoubleClicked(col, row);
}

void TAuswahl::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    emit gridLeft();
}

void TAuswahl::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBar();
}

} // namespace korva
