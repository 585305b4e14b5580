/*
 * Draws the matrix held by a TDepuGridModel and turns mouse and drag events into cell positions
 * for the callbacks its host sets. Painting, hit testing and the widget's size share one geometry,
 * in which each cell is followed by a one-pixel gap. A press is remembered, a move past a small
 * threshold turns it into a drag carrying the unit number, and a drop decodes that number and
 * passes it on. Once the model's rows or column widths change, Rebuild has to run so that the
 * widget size fits again.
 */
#include "distribution/qt_teaching_load_grid.h"

#include "platform/qt_colors.h"
#include "platform/qt_text.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHelpEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace korva {

namespace {

// Matrix drags carry the unit and whether they started in the matrix.
QByteArray encodeDrag(std::size_t unit, bool fromMatrix)
{
    // Unit 17 becomes 17:m when dragged from the matrix and 17:l otherwise; dropEvent splits at
    // the colon and ignores data that does not give exactly two parts.
    return QByteArray::number(static_cast<qulonglong>(unit)) + (fromMatrix ? ":m" : ":l");
}

} // namespace

TDepuGrid::TDepuGrid(QWidget* parent, TDepuGridModel& model) : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("DepuGrid"));
    setAcceptDrops(true);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(11);
    setFont(f);
    setMouseTracking(false);
    Rebuild();
}

// Widths of 60 and 20 put column 2 at x = 82, gaps included. With col equal to the column count
// the result is the full width, which Rebuild and CellAt rely on.
int TDepuGrid::columnLeft(int col) const
{
    int x = 0;
    for (int c = 0; c < col; ++c)
        x += m_model.ColWidth(c) + 1;
    return x;
}

QRect TDepuGrid::CellRect(int col, int row) const
{
    return QRect(columnLeft(col), row * (kDepuRowHeight + 1), m_model.ColWidth(col), kDepuRowHeight);
}

void TDepuGrid::Rebuild()
{
    const int width = columnLeft(m_model.ColCount());
    setFixedSize(std::max(width, 10), m_model.RowCount() * (kDepuRowHeight + 1));
    update();
}

// Both outputs count only when the result is true, since row is written before the checks. A gap
// belongs to the cell before it: y = 18 is still row 0, y = 19 is row 1.
bool TDepuGrid::CellAt(const QPoint& at, int& col, int& row) const
{
    row = at.y() / (kDepuRowHeight + 1);
    // Integer division rounds toward zero, so y = -5 would pass as row 0 without the separate
    // test.
    if (at.y() < 0 || row >= m_model.RowCount())
        return false;
    for (int c = 0; c < m_model.ColCount(); ++c)
        if (at.x() >= columnLeft(c) && at.x() < columnLeft(c + 1)) {
            col = c;
            return true;
        }
    return false;
}

void TDepuGrid::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // This fill stays visible in the gaps and so forms the grid lines.
    p.fillRect(rect(), palette().color(QPalette::Mid));
    for (int r = 0; r < m_model.RowCount(); ++r)
        for (int c = 0; c < m_model.ColCount(); ++c) {
            const TDepuZelle& z = m_model.cell(c, r);
            QRect cr = CellRect(c, r);
            QColor back = platform::toQColor(z.Farbe);
            if (c == 0 && r >= 1 && r == m_model.AktiveZeile)
                back = platform::toQColor(colors::Aqua);
            // Widening by one pixel covers the gap line on that side and joins the cell to its
            // neighbour.
            cr.adjust(z.RandLinks < 0 ? -1 : 0, 0, z.RandRechts > 0 ? 1 : 0, 0);
            p.fillRect(cr, back);
            p.setPen(platform::toQColor(z.Schriftfarbe));
            if (!z.Text.empty())
                p.drawText(cr.adjusted(2, 1, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, platform::toQString(z.Text));
            if (z.Einheit != 0 && z.Position == 1) {
                // The label runs once across the whole block.
                QRect block = CellRect(z.ErsteSpalte, r).united(CellRect(z.LetzteSpalte, r)).adjusted(2, 0, -2, 0);
                p.save();
                p.setClipRect(block);
                p.setPen(Qt::black);
                p.drawText(block, Qt::AlignCenter, platform::toQString(m_model.BlockLabel(c, r)));
                p.restore();
            }
        }
}

void TDepuGrid::mousePressEvent(QMouseEvent* event)
{
    int col = 0, row = 0;
    if (!CellAt(event->position().toPoint(), col, row))
        return;
    // Stored before onPress runs, so the handler can already read the current cell.
    CurrentCol = col;
    CurrentRow = row;
    m_pressPoint = event->position().toPoint();
    m_pressed = event->button() == Qt::LeftButton;
    if (onPress)
        onPress(col, row, event->button(), event->globalPosition().toPoint());
}

void TDepuGrid::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressed || !(event->buttons() & Qt::LeftButton))
        return;
    const QPoint d = event->position().toPoint() - m_pressPoint;
    if (std::abs(d.x()) <= 3 && std::abs(d.y()) <= 3)
        return;
    // One press gives at most one drag attempt, even if the cell turns out not to be draggable.
    m_pressed = false;
    // The unit is taken from the press point, because the pointer may already be over another
    // cell.
    int col = 0, row = 0;
    if (!CellAt(m_pressPoint, col, row) || col < kDepuFirstHourColumn || row < 1)
        return;
    const std::size_t unit = m_model.UnitAtCell(col, row);
    if (unit == 0 || (canDrag && !canDrag(unit)))
        return;
    // The drag takes ownership of the mime data, and Qt disposes of the drag itself; exec returns
    // when the drag has ended.
    auto* drag = new QDrag(this);
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kTeachingLoadUnitMimeType), encodeDrag(unit, true));
    drag->setMimeData(data);
    drag->exec(Qt::MoveAction);
}

void TDepuGrid::mouseReleaseEvent(QMouseEvent* event)
{
    m_pressed = false;
    int col = 0, row = 0;
    if (CellAt(event->position().toPoint(), col, row) && onRelease)
        onRelease(col, row);
}

void TDepuGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    int col = 0, row = 0;
    if (CellAt(event->position().toPoint(), col, row) && onDoubleClick)
        onDoubleClick(col, row);
}

void TDepuGrid::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasFormat(QString::fromLatin1(kTeachingLoadUnitMimeType)))
        event->acceptProposedAction();
}

void TDepuGrid::dragMoveEvent(QDragMoveEvent* event) { event->acceptProposedAction(); }

void TDepuGrid::dropEvent(QDropEvent* event)
{
    const QByteArray data = event->mimeData()->data(QString::fromLatin1(kTeachingLoadUnitMimeType));
    const QList<QByteArray> parts = data.split(':');
    int col = 0, row = 0;
    // Row 0 takes no drop. The column is not passed on, but the point must still lie on a cell.
    if (parts.size() != 2 || !CellAt(event->position().toPoint(), col, row) || row < 1)
        return;
    event->acceptProposedAction();
    if (onDrop)
        onDrop(static_cast<std::size_t>(parts[0].toULongLong()), row, parts[1] == "m");
}

bool TDepuGrid::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip && hintOf) {
        auto* help = static_cast<QHelpEvent*>(event);
        int col = 0, row = 0;
        if (CellAt(help->pos(), col, row)) {
            const QString hint = hintOf(col, row);
            if (!hint.isEmpty())
                QToolTip::showText(help->globalPos() + QPoint(7, 0), hint, this, {},
                                   (col >= 1 && col <= 3 && row >= 1) ? 8000 : 3000);
            else
                QToolTip::hideText();
        }
        // Handled even without a hint, so QWidget's own tool tip code does not run.
        return true;
    }
    return QWidget::event(event);
}

} // namespace korva
