#pragma once
// `TAuswahl`, the grid inside the selection window: it paints the cells of its model and
// reports the mouse by cell; the selection window decides what a press, a move or a release
// means.

#include "planviews/selection_grid_model.h"

#include <QAbstractScrollArea>
#include <QFont>
#include <QFontMetrics>

namespace korva {

class TAuswahl : public QAbstractScrollArea, private SelectionGridMetrics, public SelectionGridModel {
    Q_OBJECT
public:
    explicit TAuswahl(QWidget* parent = nullptr);

    // The grid font: the shared selection font when the settings name one.
    const QFont& GridFont() const { return m_font; }
    void UpdateFont();

    // Sizes the widget to the model's client size (plus the scroll bar when rows are hidden).
    void ApplyClientSize();
    // Column and row under a viewport point; false outside the cells.
    bool MouseToCell(const QPoint& point, int& col, int& row) const;
    // The cell's rectangle in viewport pixels.
    QRect CellRect(int col, int row) const;
    int TopRow() const;

signals:
    void cellPressed(int col, int row, Qt::MouseButton button, QPoint globalPos);
    void cellMoved(int col, int row, Qt::MouseButtons buttons, QPoint pos);
    void cellReleased(int col, int row, Qt::MouseButton button);
    void cellDoubleClicked(int col, int row);
    void gridLeft();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int textWidth(std::string_view text) const override;
    int textHeight() const override;
    void updateScrollBar();
    void cellAt(const QPoint& point, int& col, int& row) const;

    QFont m_font;
    QFontMetrics m_fontMetrics;
};

} // namespace korva
