#pragma once
// The Qt view of the teaching-load matrix: paints the cells of TDepuGridModel, labels each unit
// block once across its cells, and reports presses, drags and drops to the window. The model
// holds everything it shows.

#include "distribution/teaching_load_grid_model.h"

#include <QPoint>
#include <QWidget>

#include <functional>

namespace korva {

inline constexpr const char* kTeachingLoadUnitMimeType = "application/x-korva-deputat-einheit";
inline constexpr int kDepuRowHeight = 18;

class TDepuGrid : public QWidget {
    Q_OBJECT
public:
    TDepuGrid(QWidget* parent, TDepuGridModel& model);

    TDepuGridModel& model() { return m_model; }
    // Sizes the widget to the model's cells and repaints.
    void Rebuild();
    bool CellAt(const QPoint& at, int& col, int& row) const;
    QRect CellRect(int col, int row) const;

    int CurrentCol = 0;
    int CurrentRow = 0;

    std::function<void(int col, int row, Qt::MouseButton button, const QPoint& global)> onPress;
    std::function<void(int col, int row)> onRelease;
    std::function<void(int col, int row)> onDoubleClick;
    // A unit dropped on a cell; fromMatrix when the drag started in this grid.
    std::function<void(std::size_t unit, int row, bool fromMatrix)> onDrop;
    // Whether a unit may be dragged from the matrix; the window refuses fixed assignments.
    std::function<bool(std::size_t unit)> canDrag;
    std::function<QString(int col, int row)> hintOf;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool event(QEvent* event) override;

private:
    int columnLeft(int col) const;

    TDepuGridModel& m_model;
    QPoint m_pressPoint;
    bool m_pressed = false;
};

} // namespace korva
