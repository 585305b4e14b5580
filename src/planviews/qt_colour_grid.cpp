/*
 * Draws a scrollable grid of cells with Qt and turns mouse and keyboard input into cell moves,
 * range selection, column and row sizing and in-place editing. Cell contents, colours, sizes and
 * the current cell are reached through inherited calls, while this code keeps the scroll position,
 * fonts, timers and editor. Scrolling runs through the scroll bars: setters change a bar's value,
 * and scrollContentsBy turns it into the first visible row and column. CellRect and paintEvent
 * both build on that pair, so they have to agree on the layout: fixed cells first, then the
 * scrolled ones, with a line after each. Size changes must reach updateScrollBars before the next
 * paint.
 */
#include "planviews/qt_colour_grid.h"

#include "platform/qt_colors.h"
#include "platform/qt_text.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QPolygon>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace korva {

namespace {

constexpr Color BodyLineColor = 0xC0C0C0;
constexpr Color FixedLineColor = 0x808080;
// Reach in pixels on either side of a cell edge, so an edge at 100 can be grabbed from 97 to 103.
constexpr int SizingMargin = 3;

// The cell editor: Escape drops the input, Enter keeps it.
class CellEditor final : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    // Runs at most once per editor: finish empties it before the call, and HideEditor clears it as
    // well.
    std::function<void(bool commit)> done;

protected:
    // Both keys return without the base call, so they stay accepted. Passed on unhandled, Enter
    // could climb to the grid, where it opens the editor.
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape) {
            finish(false);
            return;
        }
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            finish(true);
            return;
        }
        QLineEdit::keyPressEvent(event);
    }
    // Leaving the editor counts as Enter. Hiding the editor can also take its focus away, but by
    // then the callback is empty and nothing is stored twice.
    void focusOutEvent(QFocusEvent* event) override
    {
        QLineEdit::focusOutEvent(event);
        finish(true);
    }

private:
    void finish(bool commit)
    {
        if (done) {
            // The callback moves to a local first, because it leads to HideEditor, which assigns
            // the member again. A function object must not be replaced while it is running.
            auto callback = std::move(done);
            done = nullptr;
            callback(commit);
        }
    }
};

// The right and bottom of a GridRect lie just outside the cell, whereas QRect's own right and
// bottom are inclusive, so width and height are passed instead of corners.
QRect toQRect(const GridRect& r)
{
    return QRect(r.left, r.top, r.width(), r.height());
}

// x2 is exclusive: 2 to 5 paints pixels 2, 3 and 4. An empty or reversed span paints nothing.
void hline(QPainter& p, int x1, int x2, int y, const QColor& color)
{
    if (x2 > x1)
        p.fillRect(QRect(x1, y, x2 - x1, 1), color);
}

void vline(QPainter& p, int x, int y1, int y2, const QColor& color)
{
    if (y2 > y1)
        p.fillRect(QRect(x, y1, 1, y2 - y1), color);
}

} // namespace

TFarbGrid_dyn::TFarbGrid_dyn(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer clears the viewport before painting, so paintEvent has to cover the whole area
    // itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // Move events must arrive without a pressed button, or the sizing cursor could not appear
    // while hovering over an edge.
    viewport()->setMouseTracking(true);
    m_extraFonts = {font(), font()};
    setHost(this);
    updateScrollBars();
}

TFarbGrid_dyn::~TFarbGrid_dyn()
{
    // Done while this object is still whole, so the host is not left pointing at a widget being
    // destroyed.
    setHost(nullptr);
}

void TFarbGrid_dyn::SetOptions(unsigned options)
{
    m_options = options;
    if (options & RowSelect)
        SetCurrentCell(Col(), Row());
    viewport()->update();
}

// Indices 1 and 2 are valid, others are ignored. A null font copies the widget's font as it is
// now; a later change of that font does not carry over to the copy.
void TFarbGrid_dyn::SetExtraFont(int index, const QFont* font)
{
    if (index != 1 && index != 2)
        return;
    m_extraFonts[index - 1] = font ? *font : this->font();
    fontsChanged();
}

const QFont& TFarbGrid_dyn::ExtraFont(int index) const
{
    return m_extraFonts[index == 2 ? 1 : 0];
}

// Index 1 or 2 picks an extra font, and any other index falls back to the widget's own font.
const QFont& TFarbGrid_dyn::FontOf(int fontIndex) const
{
    return fontIndex == 1 || fontIndex == 2 ? m_extraFonts[fontIndex - 1] : font();
}

// Metrics are built on first use, one slot per font, with unknown indices sharing slot 0. The
// returned reference is valid only until fontsChanged empties the slots.
const QFontMetrics& TFarbGrid_dyn::metricsOf(int fontIndex) const
{
    const int slot = fontIndex == 1 || fontIndex == 2 ? fontIndex : 0;
    if (!m_metrics[slot])
        m_metrics[slot].emplace(FontOf(slot));
    return *m_metrics[slot];
}

// Has to run after every font change, since cached metrics would otherwise keep measuring the old
// font. It does not resize columns or rows; Repaint does that.
void TFarbGrid_dyn::fontsChanged()
{
    for (auto& m : m_metrics)
        m.reset();
    viewport()->update();
}

void TFarbGrid_dyn::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        fontsChanged();
    QAbstractScrollArea::changeEvent(event);
}

int TFarbGrid_dyn::textWidth(int fontIndex, std::string_view text) const
{
    return text.empty() ? 0 : metricsOf(fontIndex).horizontalAdvance(platform::toQString(text));
}

int TFarbGrid_dyn::textHeight(int fontIndex) const
{
    return metricsOf(fontIndex).height();
}

void TFarbGrid_dyn::cellsChanged()
{
    viewport()->update();
}

void TFarbGrid_dyn::geometryChanged()
{
    // Scroll ranges follow from row and column sizes, so they are recomputed before the repaint is
    // requested.
    updateScrollBars();
    viewport()->update();
}

// Slots are 1 and 2. An interval of zero or less removes the timer; otherwise it is created once,
// reused, and started or stopped by the flag.
void TFarbGrid_dyn::setBlinkTimer(int slot, int interval, bool enabled)
{
    if (slot < 1 || slot > 2)
        return;
    // A reference to the stored pointer, so the assignments below update the slot itself.
    QTimer*& timer = m_blinkTimers[slot - 1];
    if (interval <= 0) {
        if (timer) {
            timer->stop();
            // Deleted later because this call may come from the timer's own timeout through
            // BlinkTick.
            timer->deleteLater();
            timer = nullptr;
        }
        return;
    }
    if (!timer) {
        timer = new QTimer(this);
        // Connected only on creation; connecting on each call would make one timeout tick several
        // times.
        connect(timer, &QTimer::timeout, this, [this, slot] { BlinkTick(slot); });
    }
    timer->setInterval(interval);
    if (enabled)
        timer->start();
    else
        timer->stop();
}

void TFarbGrid_dyn::ensureLaidOut() const
{
    // Before the grid is shown, Qt has not yet fitted the viewport into a new size; the
    // client area must be right already, since windows size columns and rows before showing.
    // A shown grid is laid out by Qt itself; forcing it from here (paints ask for the client
    // area) would make every paint resize the grid and ask for the next paint.
    if (isVisible() && !testAttribute(Qt::WA_PendingResizeEvent))
        return;
    if (testAttribute(Qt::WA_PendingResizeEvent) || viewport()->size() != contentsRect().size()) {
        auto* self = const_cast<TFarbGrid_dyn*>(this);
        // The resize event can lead back here, because the scroll bar update asks for the client
        // size. The flag ends that loop.
        if (self->m_layingOut)
            return;
        self->m_layingOut = true;
        // Old and new size are equal: the event is only meant to make the scroll area fit its
        // viewport now.
        QResizeEvent event(size(), size());
        QCoreApplication::sendEvent(self, &event);
        self->m_layingOut = false;
    }
}

int TFarbGrid_dyn::ClientWidth() const
{
    ensureLaidOut();
    return viewport()->width();
}

int TFarbGrid_dyn::ClientHeight() const
{
    ensureLaidOut();
    return viewport()->height();
}

void TFarbGrid_dyn::SetClientHeight(int height)
{
    ensureLaidOut();
    // What the frame and a visible horizontal scroll bar take up. With a widget of 200 and a
    // viewport of 183 it is 17, so a request for 100 resizes to 117.
    const int extra = this->height() - viewport()->height();
    resize(width(), std::max(0, height) + extra);
}

int TFarbGrid_dyn::fixedWidth() const
{
    int w = 0;
    for (int c = 0; c < FixedCols(); ++c)
        w += ColWidth(c) + GridLineWidth();
    return w;
}

int TFarbGrid_dyn::fixedHeight() const
{
    int h = 0;
    for (int r = 0; r < FixedRows(); ++r)
        h += RowHeight(r) + GridLineWidth();
    return h;
}

// Finds the first row from which all rows to the end fit, by adding heights from the last row
// upward. Ten rows of 20 with a line of 1 and 100 pixels free: four take 84, the fifth makes 105,
// so the loop stops at row 5 and the result is 6. If even the last row is too tall, that row is
// returned. The clamp needs at least one non-fixed row.
int TFarbGrid_dyn::maxTopRow() const
{
    const int avail = ClientHeight() - fixedHeight();
    int sum = 0;
    int r = GetRowCount() - 1;
    for (; r >= FixedRows(); --r) {
        sum += RowHeight(r) + GridLineWidth();
        if (sum > avail)
            break;
    }
    return std::clamp(r + 1, FixedRows(), GetRowCount() - 1);
}

// Same search as maxTopRow, going left from the last column; it too needs at least one non-fixed
// column.
int TFarbGrid_dyn::maxLeftCol() const
{
    const int avail = ClientWidth() - fixedWidth();
    int sum = 0;
    int c = GetColCount() - 1;
    for (; c >= FixedCols(); --c) {
        sum += ColWidth(c) + GridLineWidth();
        if (sum > avail)
            break;
    }
    return std::clamp(c + 1, FixedCols(), GetColCount() - 1);
}

void TFarbGrid_dyn::updateScrollBars()
{
    // The relayout below resizes the viewport, which comes back here; held for the whole
    // update, the guard turns that into one more pass instead of a recursion that never ends.
    if (m_updatingScrollBars) {
        m_scrollBarsAgain = true;
        return;
    }
    m_updatingScrollBars = true;
    // An upper limit, since showing one bar takes room and may make the other necessary.
    constexpr int passes = 3;
    for (int pass = 0; pass < passes; ++pass) {
        m_scrollBarsAgain = false;
        const int maxTop = maxTopRow();
        const int maxLeft = maxLeftCol();
        // Bar value 0 stands for the first non-fixed row, so values and row numbers differ by
        // FixedRows.
        verticalScrollBar()->setRange(0, maxTop - FixedRows());
        // The number of rows from the last possible top row to the end: with 10 rows and a maximum
        // top row of 6, a page is 4.
        verticalScrollBar()->setPageStep(std::max(1, GetRowCount() - maxTop));
        horizontalScrollBar()->setRange(0, maxLeft - FixedCols());
        horizontalScrollBar()->setPageStep(std::max(1, GetColCount() - maxLeft));
        // Clamped before the bars are set. scrollContentsBy ignores changes made under the guard,
        // so the position has to be corrected here, and topLeftChanged is not emitted for it.
        m_topRow = std::clamp(m_topRow, FixedRows(), maxTop);
        m_leftCol = std::clamp(m_leftCol, FixedCols(), maxLeft);
        verticalScrollBar()->setValue(m_topRow - FixedRows());
        horizontalScrollBar()->setValue(m_leftCol - FixedCols());
        // No pass follows to use a new client size, so the last one does not start another
        // relayout.
        if (pass + 1 == passes)
            break;
        // A hidden grid does not show or hide its scroll bars by itself; the client area it
        // reports must not keep room for a bar that is not needed.
        const bool vertical = maxTop > FixedRows(), horizontal = maxLeft > FixedCols();
        if (verticalScrollBar()->isVisibleTo(this) != vertical || horizontalScrollBar()->isVisibleTo(this) != horizontal) {
            QEvent relayout(QEvent::LayoutRequest);
            QCoreApplication::sendEvent(this, &relayout);
        }
        if (!m_scrollBarsAgain)
            break;
    }
    m_updatingScrollBars = false;
}

// The deltas are ignored because Qt gives them in bar units, here rows and columns. The new
// position is read from the bars instead.
void TFarbGrid_dyn::scrollContentsBy(int, int)
{
    if (m_updatingScrollBars)
        return;
    const int top = FixedRows() + verticalScrollBar()->value();
    const int left = FixedCols() + horizontalScrollBar()->value();
    if (top == m_topRow && left == m_leftCol)
        return;
    // The editor sits at fixed viewport coordinates and would cover a different cell after the
    // scroll, so its text is stored and it is closed first.
    if (m_editor)
        HideEditor(true);
    m_topRow = top;
    m_leftCol = left;
    viewport()->update();
    emit topLeftChanged();
}

// Only moves the bar; scrollContentsBy then stores the row, repaints and emits the signal. Rows
// outside the range are clamped.
void TFarbGrid_dyn::SetTopRow(int row)
{
    verticalScrollBar()->setValue(std::clamp(row, FixedRows(), maxTopRow()) - FixedRows());
}

void TFarbGrid_dyn::SetLeftCol(int col)
{
    horizontalScrollBar()->setValue(std::clamp(col, FixedCols(), maxLeftCol()) - FixedCols());
}

// Scrolls as little as needed. A current cell before the first visible one becomes the first;
// otherwise the start moves on until the cell fits. With rows of 21 including the line, 100 pixels
// free, top row 1 and current row 6, the spans are 126, 105 and 84, so the top row becomes 3. A
// row taller than the area ends up on top.
void TFarbGrid_dyn::ScrollToCurrent()
{
    if (Row() < m_topRow)
        SetTopRow(Row());
    else {
        const int avail = ClientHeight() - fixedHeight();
        int top = m_topRow;
        auto span = [&] {
            int sum = 0;
            for (int r = top; r <= Row(); ++r)
                sum += RowHeight(r) + GridLineWidth();
            return sum;
        };
        while (top < Row() && span() > avail)
            ++top;
        SetTopRow(top);
    }
    if (Col() < m_leftCol)
        SetLeftCol(Col());
    else {
        const int avail = ClientWidth() - fixedWidth();
        int left = m_leftCol;
        auto span = [&] {
            int sum = 0;
            for (int c = left; c <= Col(); ++c)
                sum += ColWidth(c) + GridLineWidth();
            return sum;
        };
        while (left < Col() && span() > avail)
            ++left;
        SetLeftCol(left);
    }
}

// Returns an empty rectangle for an invalid cell, one scrolled out at the left or top, or one
// starting beyond the client area. Otherwise the rectangle excludes the grid line and may reach
// past the right or bottom edge.
GridRect TFarbGrid_dyn::CellRect(int col, int row) const
{
    if (!IsCell(col, row))
        return {};
    const int g = GridLineWidth();
    int x = 0;
    if (col < FixedCols()) {
        for (int c = 0; c < col; ++c)
            x += ColWidth(c) + g;
    } else {
        if (col < m_leftCol)
            return {};
        x = fixedWidth();
        // Stops once x has left the client area, so a column far to the right does not cost a walk
        // over all columns before it.
        for (int c = m_leftCol; c < col && x < ClientWidth(); ++c)
            x += ColWidth(c) + g;
    }
    int y = 0;
    if (row < FixedRows()) {
        for (int r = 0; r < row; ++r)
            y += RowHeight(r) + g;
    } else {
        if (row < m_topRow)
            return {};
        y = fixedHeight();
        for (int r = m_topRow; r < row && y < ClientHeight(); ++r)
            y += RowHeight(r) + g;
    }
    if (x >= ClientWidth() || y >= ClientHeight())
        return {};
    return GridRect{x, y, x + ColWidth(col), y + RowHeight(row)};
}

// The line after a cell counts as part of it, so there are no dead pixels between cells. A missed
// direction stays -1, and the result is true only if both were found.
bool TFarbGrid_dyn::MouseToCell(int x, int y, int& col, int& row) const
{
    col = row = -1;
    const int g = GridLineWidth();
    int pos = 0;
    for (int c = 0; c < GetColCount() && pos < ClientWidth(); ++c) {
        // Jumps from the last fixed column to the first visible one, skipping those scrolled out;
        // the rows below do the same.
        if (c >= FixedCols() && c < m_leftCol)
            c = m_leftCol;
        if (x >= pos && x < pos + ColWidth(c) + g) {
            col = c;
            break;
        }
        pos += ColWidth(c) + g;
    }
    pos = 0;
    for (int r = 0; r < GetRowCount() && pos < ClientHeight(); ++r) {
        if (r >= FixedRows() && r < m_topRow)
            r = m_topRow;
        if (y >= pos && y < pos + RowHeight(r) + g) {
            row = r;
            break;
        }
        pos += RowHeight(r) + g;
    }
    return col >= 0 && row >= 0;
}

// Drops all overlays, so they must be added again after this call.
void TFarbGrid_dyn::Repaint()
{
    m_overlays.clear();
    AutoSizeColumns();
    AutoSizeRows();
    viewport()->update();
}

// The function paints in viewport coordinates on top of all cells, at every paint until Repaint
// clears it.
void TFarbGrid_dyn::AddOverlay(std::function<void(QPainter&)> draw)
{
    m_overlays.push_back(std::move(draw));
    viewport()->update();
}

void TFarbGrid_dyn::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void TFarbGrid_dyn::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    const int cw = ClientWidth();
    const int ch = ClientHeight();
    const int g = GridLineWidth();
    p.fillRect(QRect(0, 0, cw, ch), platform::toQColor(GridColor()));

    std::vector<std::pair<int, int>> cols; // column, x
    int x = 0;
    for (int c = 0; c < FixedCols() && x < cw; ++c) {
        cols.emplace_back(c, x);
        x += ColWidth(c) + g;
    }
    const int fixedRight = x;
    // Continues at the x where the fixed columns ended, the same layout CellRect calculates.
    for (int c = m_leftCol; c < GetColCount() && x < cw; ++c) {
        cols.emplace_back(c, x);
        x += ColWidth(c) + g;
    }
    const int right = std::min(x, cw);
    std::vector<std::pair<int, int>> rows; // row, y
    int y = 0;
    for (int r = 0; r < FixedRows() && y < ch; ++r) {
        rows.emplace_back(r, y);
        y += RowHeight(r) + g;
    }
    const int fixedBottom = y;
    for (int r = m_topRow; r < GetRowCount() && y < ch; ++r) {
        rows.emplace_back(r, y);
        y += RowHeight(r) + g;
    }
    const int bottom = std::min(y, ch);

    if (g > 0) {
        // Grid lines are painted as a background that the cells leave uncovered: a 50 pixel column
        // at x 0 with a line of 1 puts the next cell at 51, and pixel 50 stays grey. The strips of
        // the fixed cells come afterwards and replace the body colour there.
        p.fillRect(QRect(0, 0, right, bottom), platform::toQColor(BodyLineColor));
        p.fillRect(QRect(0, 0, std::min(fixedRight, right), bottom), platform::toQColor(FixedLineColor));
        p.fillRect(QRect(0, 0, right, std::min(fixedBottom, bottom)), platform::toQColor(FixedLineColor));
    }
    for (const auto& [r, ry] : rows)
        for (const auto& [c, cx] : cols)
            DrawCell(p, c, r, GridRect{cx, ry, cx + ColWidth(c), ry + RowHeight(r)});

    for (const auto& draw : m_overlays) {
        p.save();
        draw(p);
        p.restore();
    }

    // An open editor marks the cell itself, and with RowSelect the row is what is marked.
    if (hasFocus() && !(m_options & RowSelect) && !m_editor) {
        const GridRect cur = CellRect(Col(), Row());
        // Also false for the empty rectangle of a current cell that is scrolled out of view.
        if (cur.width() > 2 && cur.height() > 2) {
            QPen pen(platform::toQColor(syscolor::WindowText), 1, Qt::DotLine);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            // A one pixel pen paints one pixel more than the given width and height, hence the
            // minus one.
            p.drawRect(QRect(cur.left, cur.top, cur.width() - 1, cur.height() - 1));
        }
    }
}

// Paints from the bottom up: background, text, markers, then lines and frame, so that later layers
// cover earlier ones.
void TFarbGrid_dyn::DrawCell(QPainter& p, int col, int row, const GridRect& rect)
{
    if (!IsCell(col, row))
        return;
    const TZellFarben look = GetCellColors(col, row);
    const int fontIndex = FontIndexOf(col, row);
    const QColor background = platform::toQColor(look.background);
    const bool selectable = (m_options & (RangeSelect | RowSelect)) != 0 && hasFocus();
    // The current cell is left out of the highlight so that it stands apart from the rest of the
    // range. Without focus no range is shown.
    const bool inSelection = selectable && !IsFixedCell(col, row) && Selection().contains(col, row) &&
                             !(col == Col() && row == Row());
    const QColor band = inSelection ? platform::toQColor(syscolor::Highlight) : background;

    p.fillRect(toQRect(rect), background);
    const GridRect textRect = GetTextRect(col, row, rect);
    const std::vector<TextSpan> spans = LayoutCellText(col, row, textRect);
    const QFontMetrics& metrics = metricsOf(fontIndex);
    p.setFont(FontOf(fontIndex));
    p.setPen(platform::toQColor(look.textColor));
    for (const TextSpan& span : spans) {
        const QRect spanRect = toQRect(span.span);
        if (spanRect.isEmpty())
            continue;
        // The highlight fills the text spans, not the whole cell, and includes spans without text.
        if (band != background)
            p.fillRect(spanRect, band);
        if (span.text.empty())
            continue;
        p.save();
        p.setClipRect(spanRect, Qt::IntersectClip);
        // drawText expects the baseline: a span top of 4 with an ascent of 12 draws at 16.
        p.drawText(span.textX, span.textY + metrics.ascent(), platform::toQString(span.text));
        p.restore();
    }
    if (GetCellMarkers(col, row).bits & (marker::Layer1 | marker::Layer2 | marker::Layer4))
        DrawCellMarkers(p, col, row, rect);
    DrawCellLines(p, col, row, rect, look.frameWidth, look.frameColor);
}

// Layer 1 draws lines along the edges, layer 2 squares and layer 4 triangles in the corners. Where
// they overlap, the later layer covers the earlier.
void TFarbGrid_dyn::DrawCellMarkers(QPainter& p, int col, int row, const GridRect& rect)
{
    const TZellMarker m = GetCellMarkers(col, row);
    const QColor background = platform::toQColor(GetCellColors(col, row).background);
    const int L = rect.left, T = rect.top, R = rect.right, B = rect.bottom;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);

    if (m.bits & marker::Layer1) {
        const MarkerLayout l = GetMarkerLayout(col, row, 1);
        const int w = l.width;
        const int o = l.offset;
        const QColor color = platform::toQColor(m.color1);
        const bool styled = (m.bits & (marker::Dotted | marker::Dashed)) != 0;
        QPen pen(color, w, Qt::SolidLine, Qt::FlatCap);
        // Qt measures dash patterns in pen widths, so the pixel lengths are divided by w, which
        // must not be zero. At w = 2 a dash is 3.5 and 2 units, that is 7 and 4 pixels. Dotted
        // wins if both bits are set.
        if (m.bits & marker::Dotted)
            pen.setDashPattern({1.0, 3.0 / w});
        else if (m.bits & marker::Dashed)
            pen.setDashPattern({7.0 / w, 4.0 / w});
        p.setPen(pen);
        // The size is a percentage of the edge length; 0 also means the whole edge.
        const bool full = l.size == 0 || l.size >= 100;
        auto line = [&](int x1, int y1, int x2, int y2) { p.drawLine(QLineF(x1, y1, x2, y2)); };
        if (full) {
            if (styled) {
                if (l.positions & marker::Top)
                    line(L + 1, T + o + w, R - 1, T + o + w);
                if (l.positions & marker::Left)
                    line(L + o + w, T + 1, L + o + w, B - 1);
                if (l.positions & marker::Bottom)
                    line(L + 1, B - o - w, R - 1, B - o - w);
                if (l.positions & marker::Right)
                    line(R - o - w, T + 1, R - o - w, B - 1);
            } else {
                if (l.positions & marker::Top)
                    p.fillRect(QRect(L + 1, T + o, R - L - 2, w), color);
                if (l.positions & marker::Left)
                    p.fillRect(QRect(L + o, T + 1, w, B - T - 2), color);
                if (l.positions & marker::Bottom)
                    p.fillRect(QRect(L + 1, B - o - w, R - L - 2, w), color);
                if (l.positions & marker::Right)
                    p.fillRect(QRect(R - o - w, T + 1, w, B - T - 2), color);
            }
        } else {
            // The percentage applies to the edge without its two end pixels: a cell 102 wide at
            // size 50 gives 50. Partial lines begin at the left or top end.
            const int nx = l.size * (R - L - 2) / 100;
            const int ny = l.size * (B - T - 2) / 100;
            if (l.positions & marker::Top)
                line(L + 1, T + o + w, L + nx, T + o + w);
            if (l.positions & marker::Left)
                line(L + o + w, T + 1, L + o + w, T + 1 + ny);
            if (l.positions & marker::Bottom)
                line(L + 1, B - o - w, L + 1 + nx, B - o - w);
            if (l.positions & marker::Right)
                line(R - o - w, T + 1, R - o - w, T + 1 + ny);
        }
    }

    const bool outline = (m.bits & marker::Outline) != 0;
    if (m.bits & marker::Layer2) {
        const MarkerLayout l = GetMarkerLayout(col, row, 2);
        const int z = l.size;
        const int d = l.offset;
        const QColor color = platform::toQColor(m.color2);
        // The outline form is filled with the cell background, so text or edge lines beneath do
        // not show through.
        auto square = [&](int x, int y) {
            if (outline) {
                p.setPen(QPen(color, l.width));
                p.setBrush(background);
                p.drawRect(QRect(x, y, z - 1, z - 1));
            } else {
                p.fillRect(QRect(x, y, z, z), color);
            }
        };
        if (l.positions & marker::TopLeft)
            square(L + d, T + d);
        if (l.positions & marker::BottomLeft)
            square(L + d, B - d - z);
        if (l.positions & marker::TopRight)
            square(R - d - z, T + d);
        if (l.positions & marker::BottomRight)
            square(R - d - z, B - d - z);
    }

    if (m.bits & marker::Layer4) {
        const MarkerLayout l = GetMarkerLayout(col, row, 4);
        const int z = l.size;
        const int d = l.offset;
        const QColor color = platform::toQColor(m.color4);
        if (outline) {
            p.setPen(QPen(color, l.width));
            p.setBrush(background);
        } else {
            p.setPen(Qt::NoPen);
            p.setBrush(color);
        }
        // The right angle lies d pixels inside the cell corner, with legs of length z along both
        // edges.
        auto triangle = [&](QPoint a, QPoint b, QPoint c) { p.drawPolygon(QPolygon({a, b, c})); };
        if (l.positions & marker::TopLeft)
            triangle({L + d, T + d}, {L + d, T + d + z}, {L + d + z, T + d});
        if (l.positions & marker::BottomLeft)
            triangle({L + d, B - d}, {L + d, B - d - z}, {L + d + z, B - d});
        if (l.positions & marker::TopRight)
            triangle({R - d, T + d}, {R - d, T + d + z}, {R - d - z, T + d});
        if (l.positions & marker::BottomRight)
            triangle({R - d, B - d}, {R - d, B - d - z}, {R - d - z, B - d});
    }
    p.restore();
}

// Lines lie in the gaps around the cell, so this paints outside rect by up to the gap width.
void TFarbGrid_dyn::DrawCellLines(QPainter& p, int col, int row, const GridRect& rect, int frameWidth,
                                  Color frameColor)
{
    const int g = GridLineWidth();
    const int L = rect.left, T = rect.top, R = rect.right, B = rect.bottom;
    const GridLine own = RowLine(row);
    // A row line is shared by two cells: the lower one draws width / 2 pixels, the upper one
    // (width - 1) / 2 + 1. For a width of 3 that is 1 and 2. Thus a part reaching into a cell is
    // drawn after that cell's own background and is not painted over.
    for (int i = 0; i < own.width / 2; ++i)
        hline(p, L - g, R + g, T - g / 2 + i, platform::toQColor(own.color));
    if (row + 1 < GetRowCount()) {
        const GridLine next = RowLine(row + 1);
        if (next.width > 0)
            for (int i = 0; i < (next.width - 1) / 2 + 1; ++i)
                hline(p, L - g, R + g, B + (g - 1) / 2 - i, platform::toQColor(next.color));
    }
    const GridLine column = ColLine(col);
    // Starts at the left end of the gap before the column; a line wider than the gap runs on into
    // the cell.
    for (int i = 0; i < column.width; ++i)
        vline(p, L - g + i, T - g, B + g, platform::toQColor(column.color));
    const QColor frame = platform::toQColor(frameColor);
    for (int i = 0; i < frameWidth; ++i) {
        const int l = L + i, t = T + i, r = R - i - 1, b = B - i - 1;
        // Ends when the frame has met itself in the middle: a cell 5 wide takes at most three
        // rings.
        if (r < l || b < t)
            break;
        hline(p, l, r + 1, t, frame);
        hline(p, l, r + 1, b, frame);
        vline(p, l, t, b + 1, frame);
        vline(p, r, t, b + 1, frame);
    }
}

// Without a canSelectCell function every cell may be selected.
bool TFarbGrid_dyn::SelectCell(int col, int row)
{
    return !canSelectCell || canSelectCell(col, row);
}

void TFarbGrid_dyn::Click()
{
    emit clicked();
}

void TFarbGrid_dyn::DblClick()
{
    emit doubleClicked();
}

// The one route for clicks and keys to a new current cell. The target is clamped to the non-fixed
// cells first; if SelectCell refuses it, nothing changes and an open editor stays open.
bool TFarbGrid_dyn::MoveCurrent(int col, int row, bool extend)
{
    col = std::clamp(col, FixedCols(), GetColCount() - 1);
    row = std::clamp(row, FixedRows(), GetRowCount() - 1);
    if (!SelectCell(col, row))
        return false;
    if (m_editor)
        HideEditor(true);
    // Shift extends the selection only if ranges are allowed; otherwise the move starts afresh.
    SetCurrentCell(col, row, extend && (m_options & RangeSelect));
    if (m_options & RowSelect) {
        const Range s = Selection();
        // Widens the selection to all non-fixed columns. This has to follow SetCurrentCell, as it
        // builds on the rows selected there.
        SetSelection(Range{FixedCols(), s.top, GetColCount() - 1, s.bottom});
    }
    ScrollToCurrent();
    emit currentCellChanged(col, row);
    // Runs for keyboard moves too, so clicked() does not imply a mouse click.
    Click();
    return true;
}

// Sizing works only within the fixed rows, so without any it is off. The last matching edge wins:
// with edges at 100 and 102, x = 101 takes the second column, which keeps a very narrow column
// reachable.
int TFarbGrid_dyn::sizingColumnAt(int x, int y) const
{
    if (!(m_options & ColSizing) || y >= fixedHeight())
        return -1;
    int col = -1;
    for (int c = 0; c < GetColCount(); ++c) {
        const GridRect r = CellRect(c, 0);
        if (r.width() > 0 && std::abs(x - r.right) <= SizingMargin)
            col = c;
    }
    return col;
}

// The counterpart for rows, which are grabbed within the fixed columns.
int TFarbGrid_dyn::sizingRowAt(int x, int y) const
{
    if (!(m_options & RowSizing) || x >= fixedWidth())
        return -1;
    int found = -1;
    for (int r = 0; r < GetRowCount(); ++r) {
        const GridRect rect = CellRect(0, r);
        if (rect.height() > 0 && std::abs(y - rect.bottom) <= SizingMargin)
            found = r;
    }
    return found;
}

void TFarbGrid_dyn::mousePressEvent(QMouseEvent* event)
{
    // Taking the focus also makes an open editor store its text, before the click is evaluated.
    setFocus(Qt::MouseFocusReason);
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        // Sizing is tested before cell selection, as the grab zone overlaps the cells.
        if ((m_sizingCol = sizingColumnAt(pos.x(), pos.y())) >= 0) {
            m_sizingStart = pos.x();
            m_sizingOriginal = ColWidth(m_sizingCol);
            return;
        }
        if ((m_sizingRow = sizingRowAt(pos.x(), pos.y())) >= 0) {
            m_sizingStart = pos.y();
            m_sizingOriginal = RowHeight(m_sizingRow);
            return;
        }
    }
    int col = 0, row = 0;
    if (event->button() == Qt::LeftButton && MouseToCell(pos.x(), pos.y(), col, row) && !IsFixedCell(col, row)) {
        // A refused move must not start a drag selection.
        if (MoveCurrent(col, row, (event->modifiers() & Qt::ShiftModifier) != 0))
            m_selecting = (m_options & RangeSelect) != 0;
    }
}

void TFarbGrid_dyn::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (m_sizingCol >= 0) {
        // Measured from the press, not from the last move, so rounding at the limit does not add
        // up: 80 wide, pressed at 200 and now at 230 gives 110. The minimum of 1 keeps the edge
        // available for grabbing.
        SetColWidth(m_sizingCol, std::max(1, m_sizingOriginal + pos.x() - m_sizingStart));
        return;
    }
    if (m_sizingRow >= 0) {
        SetRowHeight(m_sizingRow, std::max(1, m_sizingOriginal + pos.y() - m_sizingStart));
        return;
    }
    if (m_selecting && (event->buttons() & Qt::LeftButton)) {
        int col = 0, row = 0;
        if (MouseToCell(pos.x(), pos.y(), col, row) && !IsFixedCell(col, row) && (col != Col() || row != Row())) {
            // Extends the range directly instead of through MoveCurrent, so Click does not run for
            // each cell the drag crosses.
            SetCurrentCell(col, row, true);
            if (m_options & RowSelect) {
                const Range s = Selection();
                SetSelection(Range{FixedCols(), s.top, GetColCount() - 1, s.bottom});
            }
        }
        return;
    }
    if (m_options & (ColSizing | RowSizing)) {
        if (sizingColumnAt(pos.x(), pos.y()) >= 0)
            viewport()->setCursor(Qt::SplitHCursor);
        else if (sizingRowAt(pos.x(), pos.y()) >= 0)
            viewport()->setCursor(Qt::SplitVCursor);
        else
            viewport()->unsetCursor();
    }
}

void TFarbGrid_dyn::mouseReleaseEvent(QMouseEvent*)
{
    m_sizingCol = m_sizingRow = -1;
    m_selecting = false;
}

void TFarbGrid_dyn::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    int col = 0, row = 0;
    const bool onBody = MouseToCell(pos.x(), pos.y(), col, row) && !IsFixedCell(col, row);
    DblClick();
    // The first press has normally made this cell current. If that move was refused, the cells
    // differ and no editor opens.
    if (onBody && (m_options & Editing) && col == Col() && row == Row())
        ShowEditor();
}

void TFarbGrid_dyn::keyPressEvent(QKeyEvent* event)
{
    const bool shift = (event->modifiers() & Qt::ShiftModifier) != 0;
    const bool ctrl = (event->modifiers() & Qt::ControlModifier) != 0;
    int col = Col();
    int row = Row();
    // If all rows fit, a page is the whole row count, so that PageUp and PageDown reach the first
    // or last row.
    const int page = std::max(1, maxTopRow() == FixedRows() ? GetRowCount() : verticalScrollBar()->pageStep());
    switch (event->key()) {
    case Qt::Key_Up: --row; break;
    case Qt::Key_Down: ++row; break;
    case Qt::Key_Left: --col; break;
    case Qt::Key_Right: ++col; break;
    case Qt::Key_PageUp: row -= page; break;
    case Qt::Key_PageDown: row += page; break;
    case Qt::Key_Home:
        col = FixedCols();
        if (ctrl)
            row = FixedRows();
        break;
    case Qt::Key_End:
        col = GetColCount() - 1;
        if (ctrl)
            row = GetRowCount() - 1;
        break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (!(m_options & Tabs)) {
            QAbstractScrollArea::keyPressEvent(event);
            return;
        }
        if (event->key() == Qt::Key_Backtab || shift) {
            if (--col < FixedCols()) {
                col = GetColCount() - 1;
                --row;
            }
        } else if (++col >= GetColCount()) {
            // Wraps to the next row. After the last cell the row is clamped in MoveCurrent, which
            // leads to the first non-fixed column of the last row.
            col = FixedCols();
            ++row;
        }
        MoveCurrent(col, row, false);
        return;
    case Qt::Key_F2:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_options & Editing) {
            ShowEditor();
            return;
        }
        QAbstractScrollArea::keyPressEvent(event);
        return;
    default:
        if ((m_options & Editing) && !event->text().isEmpty() && event->text().at(0).isPrint() && !ctrl) {
            ShowEditor();
            // The typed character replaces the old text, and since setText drops the selection,
            // the next key appends. ShowEditor may have opened nothing, hence the test.
            if (m_editor)
                m_editor->setText(event->text());
            return;
        }
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    col = std::clamp(col, FixedCols(), GetColCount() - 1);
    row = std::clamp(row, FixedRows(), GetRowCount() - 1);
    // A key that leads nowhere, such as Up in the first row, emits no signals and leaves an open
    // range as it is.
    if (col != Col() || row != Row())
        MoveCurrent(col, row, shift);
}

void TFarbGrid_dyn::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    // The focus frame and the range highlight depend on the focus, so gaining it needs a repaint,
    // as does losing it below.
    viewport()->update();
}

void TFarbGrid_dyn::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

bool TFarbGrid_dyn::event(QEvent* e)
{
    // Tab belongs to the grid when it moves between cells.
    if (e->type() == QEvent::KeyPress && (m_options & Tabs)) {
        // The base class would use Tab to move the focus to another widget before keyPressEvent
        // saw it.
        auto* key = static_cast<QKeyEvent*>(e);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return QAbstractScrollArea::event(e);
}

void TFarbGrid_dyn::ShowEditor()
{
    if (m_editor || !(m_options & Editing))
        return;
    // Must come before the rectangle is taken, because a cell scrolled out of view has an empty
    // one.
    ScrollToCurrent();
    const GridRect rect = CellRect(Col(), Row());
    if (rect.width() <= 0)
        return;
    auto* editor = new CellEditor(viewport());
    editor->setFrame(false);
    editor->setFont(FontOf(FontIndexOf(Col(), Row())));
    editor->setText(platform::toQString(Cells(Col(), Row())));
    editor->setGeometry(toQRect(rect));
    m_editor = editor;
    // The edited cell is remembered, as the current cell may have changed by the time the text is
    // stored.
    m_editCol = Col();
    m_editRow = Row();
    editor->done = [this](bool commit) { HideEditor(commit); };
    editor->show();
    editor->setFocus();
    editor->selectAll();
}

// Closes the editor and, on commit, stores its text. Without an editor it does nothing.
void TFarbGrid_dyn::HideEditor(bool commit)
{
    if (!m_editor)
        return;
    QLineEdit* editor = m_editor;
    // Cleared before anything else, so that calls coming back through focus changes, SetCells or a
    // cellEdited slot find no editor and return.
    m_editor = nullptr;
    static_cast<CellEditor*>(editor)->done = nullptr;
    if (commit) {
        const std::string text = platform::fromQString(editor->text());
        // Unchanged text is not written and emits no signal.
        if (text != Cells(m_editCol, m_editRow)) {
            SetCells(m_editCol, m_editRow, text);
            emit cellEdited(m_editCol, m_editRow);
        }
    }
    editor->hide();
    // Deleted later, since this often runs inside the editor's own key or focus handler.
    editor->deleteLater();
    setFocus();
    viewport()->update();
}

} // namespace korva
